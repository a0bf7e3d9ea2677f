/*
 * Renders numbers and date-times by stored display formats, rewrites edit masks as QLineEdit
 * masks, and converts stored colour numbers to and from QColor. FormatValue picks the renderer
 * from the variant's type. A number format is split into sections, the value's sign and rounded
 * size choose one, and that section is parsed and then rendered with a non-negative value.
 * Date-time formats are read in one pass from left to right, and compound codes call the same
 * function again. ParseEditMask has to run before MaskedValue, which relies on its per-position
 * map. No state is kept between calls, but the colour functions depend on the current application
 * palette.
 */
#include "platform/grid/grid_format.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QStringList>
#include <cmath>

namespace {

// Splits a format at ';' outside quotes.
QStringList splitSections(const QString& format)
{
    // Quotes stay in the pieces because parseSection reads them again. The last piece is appended
    // even when empty, so callers can rely on sections[0]; "0;;x" gives "0", "" and "x".
    QStringList out;
    QString cur;
    // A null QChar means the scan is outside quotes; otherwise it holds the quote character that
    // must close the text.
    QChar quote;
    for (QChar ch : format) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            cur += ch;
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            cur += ch;
        } else if (ch == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur;
    return out;
}

QString shortestNumber(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    // The 1e15 bound keeps the cast within qlonglong's range. Going through an integer also turns
    // negative zero into a plain "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

// One parsed section of a number format. decZeros counts decimals that are always shown and
// decHashes those dropped when they are trailing zeros; their sum is the rounding precision. A "#"
// before the point only sets hasPlaceholder, because integer digits are printed in full anyway.
struct NumberSection {
    QString prefix, suffix;
    int intZeros = 0;
    int decZeros = 0, decHashes = 0;
    bool thousands = false;
    bool hasPlaceholder = false;
    bool exponent = false;
    bool expAlwaysSign = false;
    QChar expChar = QLatin1Char('E');
    int expDigits = 0;
};

// Reads one section from left to right; branches that only set counters skip the literal handling
// at the bottom. "#,##0.00 'kg'" gives thousands, intZeros 1, decZeros 2 and the suffix " kg".
NumberSection parseSection(const QString& s)
{
    NumberSection sec;
    bool afterPoint = false;
    bool seenLastPlaceholder = false;  // literals after digits go to the suffix
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        QString literal;
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the section as literal text.
            int j = s.indexOf(ch, i + 1);
            if (j < 0)
                j = s.size();
            literal = s.mid(i + 1, j - i - 1);
            i = j;
        } else if (!sec.exponent && (ch == QLatin1Char('0') || ch == QLatin1Char('#'))) {
            sec.hasPlaceholder = true;
            if (afterPoint)
                (ch == QLatin1Char('0') ? sec.decZeros : sec.decHashes)++;
            else if (ch == QLatin1Char('0'))
                sec.intZeros++;
            continue;
        } else if (!sec.exponent && ch == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            continue;
        } else if (!sec.exponent && ch == QLatin1Char(',')) {
            // A comma's exact place does not matter: one anywhere before the point turns grouping
            // on, and one after the point is dropped.
            if (!afterPoint)
                sec.thousands = true;
            continue;
        } else if (sec.hasPlaceholder && !sec.exponent && (ch == QLatin1Char('E') || ch == QLatin1Char('e'))
                   && i + 1 < s.size() && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
            sec.exponent = true;
            sec.expChar = ch;
            sec.expAlwaysSign = s[i + 1] == QLatin1Char('+');
            ++i;
            // Counts the minimum exponent digits, so "E+00" gives expDigits 2. The index stays on
            // the last character used because the for loop advances it.
            while (i + 1 < s.size() && s[i + 1] == QLatin1Char('0')) {
                sec.expDigits++;
                ++i;
            }
            continue;
        } else {
            literal = ch;
        }
        if (sec.hasPlaceholder)
            seenLastPlaceholder = true;
        (seenLastPlaceholder ? sec.suffix : sec.prefix) += literal;
    }
    return sec;
}

// Puts a comma wherever the number of digits still to come is a multiple of three, so "1234567"
// becomes "1,234,567". The input must be bare digits: a minus sign would be counted as one, which
// is why FormatFloat adds the sign afterwards.
QString groupThousands(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Formats a non-negative value by one section.
QString formatSection(const NumberSection& sec, double value)
{
    // A section without digit placeholders shows only its literals, which lets a zero section such
    // as "'none'" replace the number by a word.
    if (!sec.hasPlaceholder)
        return sec.prefix + sec.suffix;
    const int maxDec = sec.decZeros + sec.decHashes;
    int exponent = 0;
    // Zero keeps exponent 0, since its logarithm is minus infinity.
    if (sec.exponent && value != 0) {
        exponent = static_cast<int>(std::floor(std::log10(value)));
        value /= std::pow(10.0, exponent);
        // Rounding may carry the mantissa to 10.
        if (std::round(value * std::pow(10.0, maxDec)) >= 10 * std::pow(10.0, maxDec)) {
            // With two decimals 9.996 rounds to 10.00, so it becomes 0.9996 with exponent 1 and
            // prints as 1.00E+01.
            value /= 10;
            ++exponent;
        }
    }
    QString text = QString::number(value, 'f', maxDec);
    QString intPart = text, frac;
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        intPart = text.left(point);
        frac = text.mid(point + 1);
    }
    // Removes only zeros that stand for "#" places: "0.0##" turns 1.5 into "1.500" and then "1.5",
    // keeping the one required decimal.
    while (frac.size() > sec.decZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without a "0" before the point a lone zero is dropped, so "#.##" shows 0.5 as ".5" and "#"
    // shows zero as empty text.
    if (intPart == QLatin1String("0") && sec.intZeros == 0)
        intPart.clear();
    while (intPart.size() < sec.intZeros)
        intPart.prepend(QLatin1Char('0'));
    // Grouping follows the zero padding so that padded digits are grouped too: "0,000" shows 12 as
    // "0,012".
    if (sec.thousands)
        intPart = groupThousands(intPart);
    QString number = intPart;
    if (!frac.isEmpty())
        number += QLatin1Char('.') + frac;
    if (sec.exponent) {
        QString e = QString::number(std::abs(exponent));
        while (e.size() < sec.expDigits)
            e.prepend(QLatin1Char('0'));
        number += sec.expChar;
        if (exponent < 0)
            number += QLatin1Char('-');
        else if (sec.expAlwaysSign)
            number += QLatin1Char('+');
        number += e;
    }
    return sec.prefix + number + sec.suffix;
}

bool roundsToZero(const NumberSection& sec, double value)
{
    if (sec.exponent || !sec.hasPlaceholder)
        return value == 0;
    const double scale = std::pow(10.0, sec.decZeros + sec.decHashes);
    return std::round(std::fabs(value) * scale) == 0;
}

} // namespace

QString FormatFloat(const QString& format, double value)
{
    if (format.isEmpty() || std::isnan(value) || std::isinf(value))
        return shortestNumber(value);
    const QStringList sections = splitSections(format);
    const NumberSection first = parseSection(sections[0]);
    // The first section's precision decides what counts as zero, even when another section then
    // does the printing.
    const bool zero = roundsToZero(first, value);
    // Zero is tested before the sign, so a tiny negative value gets the zero section. A missing or
    // empty section falls through to the first one.
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(parseSection(sections[2]), 0);
    // The negative section brings its own sign marks and no minus is added: "0;(0)" shows -5 as
    // "(5)".
    if (value < 0 && !zero && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(parseSection(sections[1]), -value);
    if (sections[0].isEmpty())
        return shortestNumber(value);
    const QString body = formatSection(first, std::fabs(value));
    // The minus goes in front of the whole text, prefix included, so "$0" shows -5 as "-$5". A
    // value that rounds to zero gets no minus.
    return (value < 0 && !zero) ? QLatin1Char('-') + body : body;
}

QString FormatDateTimeText(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    if (format.isEmpty()) {
        const bool midnight = value.time() == QTime(0, 0);
        // The nested call passes a non-empty format, so it cannot come back to this branch.
        return FormatDateTimeText(midnight ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm-dd hh:nn:ss"), value);
    }
    // The C locale keeps day and month names in English whatever the user's language is.
    const QLocale c = QLocale::c();
    const QDate d = value.date();
    const QTime t = value.time();
    // The whole format is searched first because the hour code usually stands before the marker
    // that changes it: "h:nn am/pm" shows 13:05 as "1:05 pm".
    const bool twelveHour = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
    QString out;
    // Makes a following "m" or "mm" mean minutes. The hour code sets it and the other date and
    // time codes clear it; quoted texts and am/pm markers leave it as it is.
    bool lastWasHour = false;
    const int n = format.size();
    // The loop header does not advance i, so every branch has to move it past what it used.
    for (int i = 0; i < n;) {
        const QChar ch = format[i];
        const QChar lc = ch.toLower();
        // Measures the run of one letter from i without regard to case. It has to be called before
        // i is moved.
        auto runLength = [&](QChar x) {
            int j = i;
            while (j < n && format[j].toLower() == x)
                ++j;
            return j - i;
        };
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            int j = format.indexOf(ch, i + 1);
            if (j < 0)
                j = n;
            out += format.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        // The am/pm forms are tested before the single-letter codes; otherwise the "a" would be
        // copied as text and the "m" read as a month or minute.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // The case of the marker's first letter decides the case of the output, replacing the
            // two letters just added.
            if (format[i].isUpper())
                out = out.left(out.size() - 2) + (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            QString ap = t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += format[i].isUpper() ? ap.toUpper() : ap;
            i += 3;
            continue;
        }
        if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int len = runLength(lc);
            i += len;
            switch (len) {
            case 1: out += QString::number(d.day()); break;
            case 2: out += pad(d.day(), 2); break;
            case 3: out += c.dayName(d.dayOfWeek(), QLocale::ShortFormat); break;
            case 4: out += c.dayName(d.dayOfWeek(), QLocale::LongFormat); break;
            case 5: out += FormatDateTimeText(QStringLiteral("yyyy-mm-dd"), value); break;
            default: out += FormatDateTimeText(QStringLiteral("yyyy'年'm'月'd'日'"), value); break;
            }
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('m')) {
            const int len = runLength(lc);
            i += len;
            // Only one or two letters can mean minutes; "mmm" after an hour is still the month
            // name.
            if (lastWasHour && len <= 2)
                out += len == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            else if (len == 1)
                out += QString::number(d.month());
            else if (len == 2)
                out += pad(d.month(), 2);
            else if (len == 3)
                out += c.monthName(d.month(), QLocale::ShortFormat);
            else
                out += c.monthName(d.month(), QLocale::LongFormat);
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const int len = runLength(lc);
            i += len;
            out += len <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('h')) {
            const int len = runLength(lc);
            i += len;
            int h = t.hour();
            if (twelveHour) {
                // Hours 0 and 12 both show as 12 on the twelve-hour clock.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += len == 1 ? QString::number(h) : pad(h, 2);
            lastWasHour = true;
            continue;
        }
        if (lc == QLatin1Char('n') || lc == QLatin1Char('s')) {
            const int len = runLength(lc);
            i += len;
            const int v = lc == QLatin1Char('n') ? t.minute() : t.second();
            out += len == 1 ? QString::number(v) : pad(v, 2);
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('z')) {
            const int len = runLength(lc);
            i += len;
            out += len >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            lastWasHour = false;
            continue;
        }
        if (lc == QLatin1Char('t')) {
            const int len = runLength(lc);
            i += len;
            out += FormatDateTimeText(len == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), value);
            lastWasHour = false;
            continue;
        }
        // Takes one letter at a time, unlike the codes above that take a whole run, and inserts
        // the text an empty format would give.
        if (lc == QLatin1Char('c')) {
            ++i;
            out += FormatDateTimeText(QString(), value);
            lastWasHour = false;
            continue;
        }
        // Separators keep a pending hour so "hh:mm" still reads minutes.
        out += ch;
        ++i;
    }
    return out;
}

QString FormatValue(const QString& format, const QVariant& value)
{
    // Null is caught before the type switch, since a null variant can still carry a type and would
    // otherwise be formatted as a value.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return FormatFloat(format, value.toDouble());
    case QMetaType::QDateTime:
        return FormatDateTimeText(format, value.toDateTime());
    case QMetaType::QDate:
        return FormatDateTimeText(format.isEmpty() ? QStringLiteral("yyyy-mm-dd") : format,
                                  QDateTime(value.toDate(), QTime(0, 0)));
    // A time needs its own default, as the general one could add a date. The fixed date is there
    // to make a valid QDateTime and shows only if the format contains date codes.
    case QMetaType::QTime:
        return FormatDateTimeText(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format,
                                  QDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// Translates the mask one character at a time and records in parallel what each displayed position
// is. "!99999;0;_" gives the input mask "00000;_", the positions "IIIII" and saveLiterals false.
EditMaskInfo ParseEditMask(const QString& editMask)
{
    EditMaskInfo info;
    if (editMask.isEmpty())
        return info;
    // The last two ';'-fields are the save-literals flag and the blank character.
    QString mask = editMask;
    QStringList parts;
    int cut = mask.size();
    // Cuts fields off from the end. An escaped ";" belongs to the mask and stops the search, as
    // does one at the very start.
    for (int k = 0; k < 2; ++k) {
        const int semi = mask.lastIndexOf(QLatin1Char(';'), cut - 1);
        if (semi <= 0 || (semi > 0 && mask[semi - 1] == QLatin1Char('\\')))
            break;
        parts.prepend(mask.mid(semi + 1, cut - semi - 1));
        cut = semi;
    }
    mask = mask.left(cut);
    if (parts.size() == 2) {
        info.saveLiterals = parts[0].trimmed() != QLatin1String("0");
        if (!parts[1].isEmpty())
            info.blank = parts[1][0];
    } else if (parts.size() == 1 && parts[0].size() == 1) {
        info.saveLiterals = parts[0] != QLatin1String("0");
    }
    QString qt;
    // Characters with a meaning in a Qt mask; as literals they need a backslash before them.
    const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    for (int i = 0; i < mask.size(); ++i) {
        const QChar ch = mask[i];
        // The backslash goes into the Qt mask only. It takes no place on screen, so exactly one
        // letter is added to the position map and the indexes stay aligned.
        auto literal = [&](QChar lit) {
            if (qtSpecial.contains(lit))
                qt += QLatin1Char('\\');
            qt += lit;
            info.literalPositions += QLatin1Char('L');
        };
        auto input = [&](QChar q) {
            qt += q;
            info.literalPositions += QLatin1Char('I');
        };
        switch (ch.unicode()) {
        // The two digit codes swap: "0" is a required digit here and "9" an optional one, while Qt
        // uses them the other way round.
        case '0': input(QLatin1Char('9')); break;
        case '9': input(QLatin1Char('0')); break;
        case '#': input(QLatin1Char('#')); break;
        case 'L': input(QLatin1Char('A')); break;
        case 'l': input(QLatin1Char('a')); break;
        case 'A': input(QLatin1Char('N')); break;
        case 'a': input(QLatin1Char('n')); break;
        case 'C': input(QLatin1Char('X')); break;
        case 'c': input(QLatin1Char('x')); break;
        case '!': break; // blanks of optional characters: no meaning in a Qt mask
        // Case switches take no place on screen, so they add nothing to the position map.
        case '>': qt += QLatin1Char('>'); break;
        case '<':
            // "<>" ends case conversion, which Qt writes as "!"; the second character is skipped
            // so it is not read as a new switch.
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) {
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += QLatin1Char('<');
            }
            break;
        case '_': literal(QLatin1Char(' ')); break;
        case '\\':
            if (i + 1 < mask.size())
                literal(mask[++i]);
            break;
        default: literal(ch); break;
        }
    }
    // A mask without any position leaves inputMask empty, which MaskedValue treats as no mask.
    if (info.literalPositions.isEmpty())
        return info;
    info.inputMask = qt + QLatin1Char(';') + info.blank;
    return info;
}

// Walks the displayed text beside the position map, so the text must come from an editor using
// this same mask. For "000-0000" the text "123-4567" gives "1234567" when literals are not saved
// and stays whole when they are.
QString MaskedValue(const EditMaskInfo& mask, const QString& displayText)
{
    if (mask.inputMask.isEmpty())
        return displayText;
    QString out;
    bool typed = false;
    for (int i = 0; i < displayText.size(); ++i) {
        const bool literal = i < mask.literalPositions.size() && mask.literalPositions[i] == QLatin1Char('L');
        const QChar ch = displayText[i];
        if (literal) {
            if (mask.saveLiterals)
                out += ch;
        } else if (ch != mask.blank && !ch.isSpace()) {
            // Unfilled places are left out rather than kept as gaps, so "1_3" gives "13". Only
            // characters at input positions count as typed.
            out += ch;
            typed = true;
        }
    }
    // Nothing typed: the value is empty (the field is cleared), not the bare literals.
    if (!typed)
        return {};
    return mask.saveLiterals ? out : out.trimmed();
}

// An invalid QColor stands for both no colour and the default colour, so the two cannot be told
// apart afterwards.
QColor TColorToQColor(qint32 color)
{
    if (color == clNone || color == clDefault)
        return {};
    const quint32 u = static_cast<quint32>(color);
    // A top byte of FF marks a system colour whose low byte is the index: -16777201 is 0xFF00000F,
    // index 15, the button colour. These follow the current palette, and unlisted indexes use the
    // window colour.
    if ((u & 0xFF000000u) == 0xFF000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (u & 0xFFu) {
        case 5: return pal.color(QPalette::Base);                 // window background
        case 8: return pal.color(QPalette::Text);                 // window text
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);              // button face
        case 16: return pal.color(QPalette::Mid);                 // button shadow
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte, the reverse of the usual RGB order, so 255 is pure red.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// Packs blue, green and red from the high byte down, so pure blue gives 16711680; alpha is
// dropped. A colour equal to the palette's button colour is stored as the system colour and
// follows later palette changes, while other palette colours become fixed numbers.
qint32 QColorToTColor(const QColor& color)
{
    if (!color.isValid())
        return clNone;
    if (color == QGuiApplication::palette().color(QPalette::Button))
        return clBtnFace;
    return qint32((color.blue() << 16) | (color.green() << 8) | color.red());
}
