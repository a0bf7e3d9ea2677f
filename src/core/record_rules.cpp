/*
 * Runs the calculation and validation rules of a data set, given as lines of text. For each line
 * the field names are replaced by the current values, longest name first, and the resulting text
 * is evaluated. A calculation line is tried as a field function by ExeFieldFunction before it goes
 * to the parser as arithmetic, and its result is written to the target field. A validation line is
 * split at its comparison operator, both sides are evaluated, and the first one that does not hold
 * stops the run. The master side and the other side differ in how they clean expressions and treat
 * errors.
 */
#include "core/record_rules.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/expr/parser.h"
#include "platform/text/text.h"
#include "core/chinese_numerals.h"
#include "core/pinyin.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// The replacing of NewString ends after an occurrence at this byte or later.
constexpr int kLastReplacedByte = 10240;

// Other types, ftAutoInc among them, do not count as numbers here, so their blank values become an
// empty text instead of "0".
bool isRuleNumber(TFieldType t) { return t == ftInteger || t == ftFloat || t == ftBCD || t == ftFMTBcd; }

QString asciiUpper(const QString& s)
{
    // Only a to z change, one character for one; QString::toUpper() would also alter other letters
    // and turn "ß" into "SS".
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString withoutBlanks(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (!c.isSpace())
            out += c;
    return out;
}

// Gives a leading minus a left operand: "-5+3" becomes "0-5+3".
QString zeroBeforeMinus(const QString& s) { return s.startsWith(QLatin1Char('-')) ? QLatin1Char('0') + s : s; }

// Writes a value into a field, putting its data set into edit state first.
void writeField(TField& field, const QVariant& value)
{
    TDataSet* ds = field.DataSet();
    // Edit state is entered only when a value is really written, so rules that write nothing do
    // not put the row into edit state.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    field.setAsVariant(value);
}

double decimalNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    bool ok = number.match(text).hasMatch();
    const double v = ok ? text.toDouble(&ok) : 0.0;
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的数字").arg(text));
    return v;
}

// A date for the field: a date value for date and time fields, text
// ("yyyy-MM-dd", with " HH:mm:ss" for a date and time) for text fields.
QVariant dateValueFor(const TField& field, bool withTime)
{
    // The clock is read once, so date and time belong to the same moment even around midnight. The
    // milliseconds are dropped.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime value = withTime ? QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))
                                     : QDateTime(now.date(), QTime(0, 0));
    const TFieldType t = field.DataType();
    if (IsTextFieldType(t) || IsMemoFieldType(t))
        return value.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    if (t == ftDate)
        return value.date();
    return value;
}

}  // namespace

QString NewString(const QString& Name, const QString& Value, const QString& Text)
{
    // An empty name would be found at the same place again and again, and the loop would move on
    // only by the length of that name, which is zero.
    if (Name.isEmpty())
        return Text;
    QString out;
    int bytes = 0;  // GBK bytes of `out`
    int from = 0;
    const int valueBytes = GbkByteLength(Value);
    for (;;) {
        const int at = Text.indexOf(Name, from);
        if (at < 0)
            break;
        const QString before = Text.mid(from, at - from);
        out += before;
        bytes += GbkByteLength(before);
        // The occurrence's position in the result, counted from 1: after "ab" it is 3. The
        // occurrence that reaches the limit is still replaced; those behind it stay as they are.
        const int position = bytes + 1;
        out += Value;
        bytes += valueBytes;
        // The search goes on behind the occurrence in the source text, so a value containing the
        // name is not replaced again: "A" by "AA" turns "A+A" into "AA+AA".
        from = at + Name.size();
        if (position >= kLastReplacedByte)
            break;
    }
    out += Text.mid(from);
    return out;
}

QStringList RuleFieldOrder(const TDataSet& dataSet)
{
    QStringList names = dataSet.FieldNames();
    // Long names go first, or a field "Price" would replace the beginning of "PriceTotal" and
    // break that name. The stable sort keeps the reversed order among names of equal byte length,
    // so the later field comes first there.
    std::reverse(names.begin(), names.end());
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return GbkByteLength(a) > GbkByteLength(b); });
    return names;
}

QString RuleValueText(const TField& field, RuleForm form)
{
    // A value of blanks only is treated like a null one. In validation it becomes "Null", the mark
    // by which RunValidRules skips the condition.
    const QString text = field.IsNull() ? QString() : field.AsString().trimmed();
    if (!text.isEmpty())
        return text;
    if (form == RuleForm::Validation)
        return QStringLiteral("Null");
    return isRuleNumber(field.DataType()) ? QStringLiteral("0") : QString();
}

QString SubstituteFieldValues(const TDataSet& dataSet, const QString& text, RuleForm form, bool upperNames)
{
    QString out = text;
    for (const QString& name : RuleFieldOrder(dataSet)) {
        const TField* f = dataSet.FindField(name);
        // Upper-case names are needed for a text that ExeFieldFunction has already upper-cased, as
        // the search is case-sensitive.
        out = NewString(upperNames ? asciiUpper(name) : name, RuleValueText(*f, form), out);
    }
    return out;
}

bool DividesByZero(const QString& text)
{
    // Looks at the characters and calculates nothing: "8/0" is caught and "8/0.5" is not, while
    // "8/(2-2)" goes on to the parser.
    return text.contains(QLatin1String("/0")) && !text.contains(QLatin1String("/0."));
}

bool ExeFieldFunction(const QString& Expression, TField& Field, const RuleContext& context)
{
    // Returns true once a marker is recognised, even if nothing is written, so the caller does not
    // evaluate the text as arithmetic. False means that it is no field function.
    const QString p = asciiUpper(Expression.trimmed());
    const bool isNull = Field.IsNull();
    // The part behind a marker; markers ending in "(" lose the closing bracket.
    auto rest = [&](const QString& marker) {
        // "$^12.5" leaves "12.5", and "@^PYM(ABC)" leaves "ABC".
        QString r = p.mid(marker.size());
        if (marker.endsWith(QLatin1Char('(')) && !r.isEmpty())
            r.chop(1);
        return r;
    };
    auto begins = [&](const char* marker) { return p.startsWith(QLatin1String(marker)); };
    auto equals = [&](const char* marker) { return p == QLatin1String(marker); };

    using Writer = QString (*)(double);
    const struct {
        const char* marker;
        Writer write;
    } numerals[] = {{"$^", MoneyCn}, {"$0^", NumberCnUP}, {"%^", NumberCn}};
    for (const auto& n : numerals) {
        if (!begins(n.marker))
            continue;
        const QString r = rest(QString::fromLatin1(n.marker));
        if (!r.isEmpty())
            writeField(Field, n.write(decimalNumber(r)));
        return true;
    }
    const struct {
        const char* marker;
        bool onlyNull;
        bool withTime;
    } dates[] = {{"#^DATE()", false, false},
                 {"#^NULLDATE()", true, false},
                 {"#^DATETIME()", false, true},
                 {"#^NULLDATETIME()", true, true}};
    for (const auto& d : dates) {
        if (!equals(d.marker))
            continue;
        // The NULL forms fill only a field that is still null; a filled one keeps its value, and
        // the rule still counts as done.
        if (!d.onlyNull || isNull)
            writeField(Field, dateValueFor(Field, d.withTime));
        return true;
    }
    if (begins("@^PYM(")) {
        const QString r = rest(QStringLiteral("@^PYM("));
        if (!r.isEmpty())
            writeField(Field, GetPinyinInitials(r));
        return true;
    }
    const struct {
        const char* marker;
        bool onlyNull;
        QString value;
    } texts[] = {{"@^CURUSER()", false, context.userName},
                 {"@^NULLCURUSER()", true, context.userName},
                 {"@^NULLTRUE", true, QStringLiteral("True")},
                 {"@^NULLFALSE", true, QStringLiteral("False")},
                 {"@^NULLFILL(", true, rest(QStringLiteral("@^NULLFILL("))}};
    // These markers are matched by their beginning. The "@^NULLFILL(" argument in the table is
    // worked out on every pass through here, but used only when that marker matches.
    for (const auto& t : texts) {
        if (!begins(t.marker))
            continue;
        if (!t.onlyNull || isNull)
            writeField(Field, t.value);
        return true;
    }
    if (begins("@^FIELDEXP(")) {
        const QString r = SubstituteFieldValues(*Field.DataSet(), rest(QStringLiteral("@^FIELDEXP(")),
                                                RuleForm::Calculation, true);
        // The field keeps its present value, and the rule counts as handled.
        if (DividesByZero(r))
            return true;
        QString result;
        try {
            // Written as fixed text with 12 decimals: 2.5 gives "2.500000000000".
            result = QString::number(TParser::Evaluate(zeroBeforeMinus(withoutBlanks(r))), 'f', 12);
        } catch (const EParserError&) {
            // What the parser cannot read is taken as plain text and written with its blanks
            // intact.
            result = r;
        }
        writeField(Field, result);
        return true;
    }
    return false;
}

void RunCalcRules(TDataSet& dataSet, const QStringList& lines, const RuleContext& context)
{
    const bool master = context.side == RuleSide::Master;
    for (const QString& line : lines) {
        // A line reads "Target=expression", split at the first "=".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString target = line.left(eq);
        // Values are put in line by line, so a rule sees what earlier ones wrote: after "A=2*3",
        // the line "B=A+1" is evaluated as "6+1".
        QString expression = SubstituteFieldValues(dataSet, line.mid(eq + 1), RuleForm::Calculation);
        if (DividesByZero(expression))
            continue;
        // A negative value behind a plus gives two signs in a row: "5+-3" becomes "5-3".
        if (master)
            expression.replace(QLatin1String("+-"), QLatin1String("-"));
        TField* field = dataSet.FindField(target);
        if (!field)
            continue;
        if (ExeFieldFunction(expression, *field, context))
            continue;
        double value = 0;
        try {
            value = TParser::Evaluate(zeroBeforeMinus(master ? withoutBlanks(expression) : expression));
        } catch (const EParserError& e) {
            if (!master)
                MessageBox(e.message(), QStringLiteral("计算异常"), MB_OK);
            // On both sides a text that is no arithmetic is written as it stands, which lets a
            // rule copy or join texts.
            writeField(*field, expression);
            continue;
        }
        // The master side writes the number into a field of any type, the other side only into
        // number fields.
        if (master || isRuleNumber(field->DataType()))
            writeField(*field, value);
    }
}

void RunValidRules(TDataSet& dataSet, const QStringList& lines, const RuleContext& context)
{
    const bool master = context.side == RuleSide::Master;
    // The two-character operators are tried first; otherwise "5>=3" would be split at "=" and
    // leave "5>" on the left.
    static const QString operators[] = {QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("="),
                                        QStringLiteral(">"), QStringLiteral("<")};
    for (const QString& line : lines) {
        const int dash = line.indexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        // Only the part behind the first "-" is the condition, so a later minus sign belongs to
        // the expression.
        const QString written = line.mid(dash + 1);
        const QString condition = SubstituteFieldValues(dataSet, written, RuleForm::Validation);
        // With a blank field or a zero divisor the condition cannot be decided, so the line is
        // skipped and does not count as failed.
        if (condition.contains(QLatin1String("Null")) || DividesByZero(condition))
            continue;
        QString op;
        int at = -1;
        for (const QString& o : operators) {
            at = condition.indexOf(o);
            if (at >= 0) {
                op = o;
                break;
            }
        }
        if (at < 0)
            continue;
        QString left = condition.left(at);
        QString right = condition.mid(at + op.size());
        if (master) {
            left = withoutBlanks(left);
            right = withoutBlanks(right);
            if (op == QLatin1String(">=")) {
                left = zeroBeforeMinus(left);
                right = zeroBeforeMinus(right);
            }
        }
        const double l = TParser::Evaluate(left);
        const double r = TParser::Evaluate(right);
        // The ordering operators compare exactly; only "=" allows a difference, which grows with
        // the values: at 1000 it is 0.000001.
        bool holds = false;
        if (op == QLatin1String(">="))
            holds = l >= r;
        else if (op == QLatin1String("<="))
            holds = l <= r;
        else if (op == QLatin1String(">"))
            holds = l > r;
        else if (op == QLatin1String("<"))
            holds = l < r;
        else  // equal within a relative tolerance, so 0.1+0.2=0.3 holds
            holds = l == r || std::fabs(l - r) <= 1e-9 * std::max(std::fabs(l), std::fabs(r));
        if (!holds) {
            // The message shows the rule with its field names, not the substituted values.
            MessageBox(QStringLiteral("不符合条件:%1").arg(written), QStringLiteral("验证失败"), MB_OK);
            Abort();
        }
    }
}
