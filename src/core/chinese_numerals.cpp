#include "core/chinese_numerals.h"

#include "platform/errors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const QString kDigits = QStringLiteral("零一二三四五六七八九");
// Indexed by how many integer digits follow the digit; 0 is the point.
const QString kUnits = QStringLiteral("点十百千万十百千亿十百千");
constexpr int kMaxIntegerDigits = 12;

[[noreturn]] void throwOutOfRange(double x, const QString& what)
{
    throw EConvertError(QStringLiteral("数值 %1 超出%2的转换范围：整数部分最多12位，小数部分不小于0.00001")
                            .arg(QString::number(x, 'g', 15), what));
}

// The decimal text of |x| in the shortest general form with at most 15
// significant digits, split at the point. Throws where that form would take
// an exponent or the integer part has more digits than the units cover.
void decimalDigits(double x, const QString& what, QString* integerPart, QString* fraction)
{
    if (!std::isfinite(x))
        throwOutOfRange(x, what);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x)); // d.dddddddddddddde±XX
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    QString digits = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, int(e - buf - 2));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (exponent < -5 || exponent >= kMaxIntegerDigits)
        throwOutOfRange(x, what);
    if (exponent >= 0) {
        *integerPart = digits.left(exponent + 1);
        while (integerPart->size() < exponent + 1)
            integerPart->append(QLatin1Char('0'));
        *fraction = digits.mid(exponent + 1);
    } else {
        *integerPart = QStringLiteral("0");
        *fraction = QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
}

QString numberCn(double x, const QString& what)
{
    if (x == 0)
        return QStringLiteral("零");
    QString intDigits, fracDigits;
    decimalDigits(x, what, &intDigits, &fracDigits);

    QString r;
    const int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
        r += kDigits.at(intDigits.at(i).unicode() - '0');
        r += kUnits.at(n - 1 - i);
    }
    static const char* const kTidy[][2] = {
        {"零十零", "零"}, {"零百零", "零"}, {"零千零", "零"}, {"零十", "零"}, {"零百", "零"},
        {"零千", "零"},   {"零万", "万"},   {"零亿", "亿"},   {"亿万", "亿"}, {"零点", "点"},
    };
    for (const auto& t : kTidy)
        r.replace(QString::fromUtf8(t[0]), QString::fromUtf8(t[1]));
    for (const QChar d : fracDigits)
        r += kDigits.at(d.unicode() - '0');
    if (r.endsWith(QChar(u'点')))
        r.chop(1);
    if (r.startsWith(QChar(u'点')))
        r.prepend(QChar(u'零'));
    // The sign stands before the numerals: -0.5 reads -零点五.
    return x < 0 ? QStringLiteral("-") + r : r;
}

QString toCapitals(QString s)
{
    static const QString ordinary = QStringLiteral("一二三四五六七八九十百千");
    static const QString capital = QStringLiteral("壹贰叁肆伍陆柒捌玖拾佰仟");
    for (QChar& c : s) {
        const qsizetype i = ordinary.indexOf(c);
        if (i >= 0)
            c = capital.at(i);
    }
    return s;
}

// x rounded to whole cents, a half to the even neighbour.
double roundToCents(double x)
{
    return std::nearbyint(x * 100.0) / 100.0;
}

} // namespace

QString NumberCn(double x)
{
    return numberCn(x, QStringLiteral("中文数字"));
}

QString NumberCnUP(double x)
{
    if (x == 0)
        return QStringLiteral("零");
    return toCapitals(numberCn(roundToCents(x), QStringLiteral("中文大写数字")));
}

QString MoneyCn(double x)
{
    if (x == 0)
        return QStringLiteral("零");
    QString s = toCapitals(numberCn(roundToCents(x), QStringLiteral("中文大写金额")));
    const qsizetype d = s.indexOf(QChar(u'点'));
    if (d < 0)
        return s + QStringLiteral("圆整");
    s.insert(std::min(d + 3, s.size()), QChar(u'分'));
    s.insert(d + 2, QChar(u'角'));
    s.replace(QChar(u'点'), QChar(u'圆'));
    s.replace(QStringLiteral("角分"), QStringLiteral("角"));
    s.remove(QStringLiteral("零分"));
    s.replace(QStringLiteral("零角"), QStringLiteral("零"));
    s.remove(QStringLiteral("分角"));
    // No yuan: drop the leading 零圆, after the sign of a negative amount too.
    const qsizetype body = s.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (QStringView(s).mid(body).startsWith(QStringLiteral("零圆")))
        s.remove(QStringLiteral("零圆"));
    if (s.endsWith(QChar(u'角')))
        s += QChar(u'整');
    return s;
}
