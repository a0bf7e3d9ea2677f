/*
 * Turns expression text into a tree once and evaluates that tree against whichever record the
 * context stands on. Parser builds the nodes by recursive descent; eval and call walk them,
 * reading fields and report variables through the context and bound names from the hash. Running
 * totals live inside the aggregate nodes: UpdateAggregates adds the current record, Evaluate just
 * reads the totals and ResetAggregates clears them, so a record must be counted before a total
 * that includes it is evaluated. Parse and evaluation errors travel as EvalError, which the public
 * methods catch.
 */
#include "platform/report/report_expr.h"

#include "platform/grid/grid_format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cmath>
#include <vector>

// One node shape serves all kinds, and `kind` decides which members mean something. Literals use
// `value`; operators, functions and aggregates keep their operands in `args`, in written order.
struct TQRExpression::Node {
    enum Kind { Number, Text, Boolean, Field, Bound, Unary, Binary, Call, Aggregate };
    Kind kind = Number;
    QVariant value;       // literals
    QString name;         // field, bound name, function or operator
    QString qualifier;    // field: data-set name
    std::vector<std::unique_ptr<Node>> args;
    // Aggregate state.
    double sum = 0;
    // Records counted so far: the result of COUNT and the divisor of AVERAGE.
    long long count = 0;
    // Stays invalid until the first non-null value arrives, which is how update knows there is
    // nothing to compare with yet.
    QVariant extreme;     // MAX/MIN so far
};

namespace {

// When the program started (taken when this module is loaded).
const QDateTime kApplicationStart = QDateTime::currentDateTime();
QDateTime applicationStart()
{
    return kApplicationStart;
}

using Node = TQRExpression::Node;

// Carries a message from any depth of the parser or evaluator up to the TQRExpression method that
// started the work.
struct EvalError {
    QString message;
};

// Being noreturn lets parsePrimary and call end in fail without a return value after it.
[[noreturn]] void fail(const QString& message) { throw EvalError{message}; }

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7F; }
bool isIdentPart(QChar c) { return isIdentStart(c) || c.isDigit(); }

// Each precedence level is a method that calls the next tighter one: OR, AND, NOT, comparison, +
// and -, * and /, sign, primary. The position only moves forward, so a parser object reads its
// text once.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    std::unique_ptr<Node> parseAll()
    {
        skipBlanks();
        // Blank text is a valid expression whose value is an empty text, not a parse error.
        if (atEnd())
            return literal(QVariant(QString()), Node::Text);
        auto n = parseOr();
        skipBlanks();
        // Older expressions end with ";" ("SUM(x);").
        if (peek() == QLatin1Char(';')) {
            ++pos_;
            skipBlanks();
        }
        // Anything left over is an error, which also rejects a second ";". The reported position
        // counts from 1.
        if (!atEnd())
            fail(QStringLiteral("Unexpected text at position %1").arg(pos_ + 1));
        return n;
    }

private:
    bool atEnd() const { return pos_ >= s_.size(); }
    // Past the end this gives a null QChar, which equals no character tested for here, so callers
    // can look ahead without checking the length.
    QChar peek(int ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : QChar(); }
    void skipBlanks()
    {
        while (!atEnd() && s_[pos_].isSpace())
            ++pos_;
    }
    // Matches a keyword in any case, but only as a whole word: in "a ORDER" the letters "OR" are
    // followed by an identifier character and are not taken. On a mismatch only blanks have been
    // skipped, so the next alternative can be tried.
    bool takeWord(const char* word)
    {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (s_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        if (pos_ + w.size() < s_.size() && isIdentPart(s_[pos_ + w.size()]))
            return false;
        pos_ += w.size();
        return true;
    }
    // Compares the characters alone, with no check of what follows. Callers must therefore try
    // "<=" before "<".
    bool take(const char* op)
    {
        skipBlanks();
        const QString o = QString::fromLatin1(op);
        if (s_.mid(pos_, o.size()) != o)
            return false;
        pos_ += o.size();
        return true;
    }
    static std::unique_ptr<Node> literal(const QVariant& v, Node::Kind kind)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->value = v;
        return n;
    }
    static std::unique_ptr<Node> binary(const QString& op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->name = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto n = parseAnd();
        while (takeWord("OR"))
            n = binary(QStringLiteral("OR"), std::move(n), parseAnd());
        return n;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto n = parseNot();
        while (takeWord("AND"))
            n = binary(QStringLiteral("AND"), std::move(n), parseNot());
        return n;
    }
    std::unique_ptr<Node> parseNot()
    {
        // NOT binds looser than comparison, so NOT a = b means NOT (a = b). The recursion lets NOT
        // be repeated.
        if (takeWord("NOT")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = QStringLiteral("NOT");
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<Node> parseCompare()
    {
        auto n = parseAdd();
        // The two-character operators come first; otherwise "<" would match the start of "<=" and
        // leave "=" behind. At most one comparison is read per level, so a < b < c ends as
        // unexpected text unless parentheses are used.
        static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops)
            if (take(op))
                return binary(QString::fromLatin1(op), std::move(n), parseAdd());
        return n;
    }
    std::unique_ptr<Node> parseAdd()
    {
        auto n = parseMul();
        // The loop makes the operators group to the left: 10-4-3 becomes (10-4)-3 and gives 3,
        // where recursion on the right side would give 9.
        for (;;) {
            if (take("+"))
                n = binary(QStringLiteral("+"), std::move(n), parseMul());
            else if (take("-"))
                n = binary(QStringLiteral("-"), std::move(n), parseMul());
            else
                return n;
        }
    }
    std::unique_ptr<Node> parseMul()
    {
        auto n = parseUnary();
        for (;;) {
            if (take("*"))
                n = binary(QStringLiteral("*"), std::move(n), parseUnary());
            else if (take("/"))
                n = binary(QStringLiteral("/"), std::move(n), parseUnary());
            else
                return n;
        }
    }
    std::unique_ptr<Node> parseUnary()
    {
        // A sign binds tighter than * and /, so -2*3 is (-2)*3.
        if (take("-")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->name = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return n;
        }
        // A leading plus leaves no node behind, so it does not turn a text into a number as a
        // minus does.
        if (take("+"))
            return parseUnary();
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary()
    {
        skipBlanks();
        if (atEnd())
            fail(QStringLiteral("Unexpected end of expression"));
        const QChar c = s_[pos_];
        // Parentheses restart at the loosest level and leave no node of their own; the grouping
        // survives in the shape of the tree.
        if (c == QLatin1Char('(')) {
            ++pos_;
            auto n = parseOr();
            if (!take(")"))
                fail(QStringLiteral("Missing )"));
            return n;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return parseString(c);
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit()))
            return parseNumber();
        if (c == QLatin1Char('[')) {
            // A bound variable: everything up to the first "]".
            const int close = s_.indexOf(QLatin1Char(']'), pos_ + 1);
            if (close < 0)
                fail(QStringLiteral("Missing ]"));
            auto n = std::make_unique<Node>();
            n->kind = Node::Bound;
            // The name is kept exactly as written, blanks and case included, because the lookup in
            // the bindings is exact.
            n->name = s_.mid(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
            return n;
        }
        if (isIdentStart(c))
            return parseName();
        fail(QStringLiteral("Unexpected character %1").arg(c));
    }
    // Either quote character may open a text, and the same one must close it. Doubling it puts one
    // into the text, so 'it''s' gives it's; the other quote character needs no doubling.
    std::unique_ptr<Node> parseString(QChar quote)
    {
        ++pos_;
        QString out;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("Unterminated text"));
            const QChar ch = s_[pos_++];
            if (ch == quote) {
                if (peek() == quote) {
                    out += quote;
                    ++pos_;
                    continue;
                }
                break;
            }
            out += ch;
        }
        return literal(out, Node::Text);
    }
    std::unique_ptr<Node> parseNumber()
    {
        const int start = pos_;
        while (!atEnd() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
            ++pos_;
        // The exponent is taken only when digits really follow, so in "2e" the number ends at 2
        // and the "e" is left for the caller.
        if (!atEnd() && (s_[pos_] == QLatin1Char('e') || s_[pos_] == QLatin1Char('E')) &&
            (peek(1).isDigit() || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && peek(2).isDigit()))) {
            // Steps over the "e" and the character after it, either the sign or the first digit.
            // The loop then takes the remaining digits, as in 1e+5 or 1e5.
            pos_ += 2;
            while (!atEnd() && s_[pos_].isDigit())
                ++pos_;
        }
        bool ok = false;
        const double v = s_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Bad number"));
        return literal(v, Node::Number);
    }
    std::unique_ptr<Node> parseName()
    {
        const int start = pos_;
        while (!atEnd() && isIdentPart(s_[pos_]))
            ++pos_;
        QString name = s_.mid(start, pos_ - start);
        // A qualified field allows no blanks around the dot. Both parts keep their case, and
        // matching them is left to the context.
        if (peek() == QLatin1Char('.') && isIdentStart(peek(1))) {
            ++pos_;
            const int fs = pos_;
            while (!atEnd() && isIdentPart(s_[pos_]))
                ++pos_;
            auto n = std::make_unique<Node>();
            n->kind = Node::Field;
            n->qualifier = name;
            n->name = s_.mid(fs, pos_ - fs);
            return n;
        }
        // Function and variable names are stored in upper case, which is why call and update can
        // compare them exactly. Field names keep their written form.
        const QString upper = name.toUpper();
        skipBlanks();
        // The parenthesis is tested before the reserved words, so any unqualified name followed by
        // "(" is a function or aggregate, even with blanks between.
        if (peek() == QLatin1Char('(')) {
            ++pos_;
            auto n = std::make_unique<Node>();
            n->name = upper;
            static const QStringList aggregates = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                                   QStringLiteral("MAX"), QStringLiteral("MIN"),
                                                   QStringLiteral("AVERAGE")};
            n->kind = aggregates.contains(upper) ? Node::Aggregate : Node::Call;
            skipBlanks();
            if (!take(")")) {
                for (;;) {
                    n->args.push_back(parseOr());
                    if (take(")"))
                        break;
                    if (!take(","))
                        fail(QStringLiteral("Missing , or )"));
                }
            }
            // Checked while parsing, so a wrong count makes the whole expression invalid. COUNT is
            // exempt because it may stand without an argument. Other functions have their
            // arguments checked when they are evaluated.
            if (n->kind == Node::Aggregate && upper != QLatin1String("COUNT") && n->args.size() != 1)
                fail(QStringLiteral("%1 takes one argument").arg(upper));
            return n;
        }
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
            return literal(upper == QLatin1String("TRUE"), Node::Boolean);
        if (upper == QLatin1String("COUNT")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Aggregate;
            n->name = upper;
            return n;
        }
        // These words are taken before fields. A field with such a name can still be read with its
        // data set in front or in brackets, as in [Date], provided nothing is bound to that name.
        static const QStringList bare = {
            QStringLiteral("DATE"),         QStringLiteral("TIME"),         QStringLiteral("NOW"),
            QStringLiteral("PAGENUMBER"),   QStringLiteral("PARGNUMBER"),   QStringLiteral("COLUMNNUMBER"),
            QStringLiteral("REPORTTITLE"),  QStringLiteral("APPSTARTTIME"), QStringLiteral("APPSTARTDATE"),
            QStringLiteral("APPNAME")};
        if (bare.contains(upper)) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Call;
            n->name = upper == QLatin1String("PARGNUMBER") ? QStringLiteral("PAGENUMBER") : upper;
            return n;
        }
        auto n = std::make_unique<Node>();
        n->kind = Node::Field;
        n->name = name;
        return n;
    }

    QString s_;
    int pos_ = 0;
};

// ---------------------------------------------------------------- values

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Null counts as 0 and a numeric text is converted, with blanks around it ignored. Other texts,
// the empty one included, and date-times raise an error.
double toNumber(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isNumber(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("Not a number: %1").arg(v.toString()));
    return d;
}

// Uses the maskless form of the public function, so texts joined or compared inside an expression
// look the same as printed values.
QString toText(const QVariant& v) { return QRExprValueText(v); }

// A text is true only when it reads "true" in any case; the text '1' is false although the number
// 1 is true.
bool toBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (!v.isValid())
        return false;
    if (isNumber(v))
        return v.toDouble() != 0;
    const QString t = v.toString().trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Field values become expression values: numbers as double, texts as text.
QVariant normalize(const QVariant& v)
{
    // Null and invalid values both become an invalid QVariant, so the rest of the evaluator needs
    // to test only isValid.
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (isNumber(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QDateTime:
        return v;
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time on its own is placed on one fixed day, so two such values compare by their clock
        // time.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    default:
        return v.toString();
    }
}

// The order of the tests matters. Numbers and nulls compare as numbers, with null equal to 0; two
// date-times compare in time; a Boolean on either side makes both Boolean. Everything else
// compares as case-sensitive text, so 10 against '9' is less, since "1" sorts before "9".
int compareValues(const QVariant& a, const QVariant& b)
{
    if ((isNumber(a) || !a.isValid()) && (isNumber(b) || !b.isValid())) {
        const double x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return int(toBool(a)) - int(toBool(b));
    return QString::compare(toText(a), toText(b));
}

// Lowers everything, then raises a letter that starts the text or follows white space: "john
// SMITH-lee" becomes "John Smith-lee".
QString pretty(const QString& s)
{
    QString out = s.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    return out;
}

// Declared ahead because call and eval use each other.
QVariant eval(const Node& n, const QHash<QString, QVariant>& bound, TQRExprContext& ctx);

QVariant fieldValue(const QString& qualifier, const QString& name, TQRExprContext& ctx)
{
    QVariant v;
    if (!ctx.FieldValue(qualifier, name, v))
        fail(QStringLiteral("Unknown field %1").arg(qualifier.isEmpty() ? name : qualifier + QLatin1Char('.') + name));
    return normalize(v);
}

// With no records counted, SUM, COUNT and AVERAGE give 0 while MAX and MIN give null. The test of
// the count keeps AVERAGE from dividing by zero.
QVariant aggregateResult(const Node& n)
{
    if (n.name == QLatin1String("SUM"))
        return n.sum;
    if (n.name == QLatin1String("COUNT"))
        return double(n.count);
    if (n.name == QLatin1String("AVERAGE"))
        return n.count ? n.sum / double(n.count) : 0.0;
    return n.extreme;  // MAX, MIN
}

QVariant call(const Node& n, const QHash<QString, QVariant>& bound, TQRExprContext& ctx)
{
    const QString& f = n.name;
    // Arguments are evaluated on request, not beforehand, so a function controls which of them
    // run.
    auto arg = [&](size_t i) { return eval(*n.args.at(i), bound, ctx); };
    auto need = [&](size_t count) {
        if (n.args.size() != count)
            fail(QStringLiteral("%1 takes %2 argument(s)").arg(f).arg(count));
    };
    if (f == QLatin1String("IF")) {
        need(3);
        // Only the chosen branch is evaluated, so IF(x=0, 0, 10/x) never divides by zero.
        // Aggregates in both branches still accumulate, because update walks all the arguments.
        return toBool(arg(0)) ? arg(1) : arg(2);
    }
    if (f == QLatin1String("DATE"))
        return QDateTime(QDate::currentDate(), QTime(0, 0));
    // The time is a text, whereas DATE and NOW give date-times.
    if (f == QLatin1String("TIME"))
        return QDateTime::currentDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    if (f == QLatin1String("NOW"))
        return QDateTime::currentDateTime();
    if (f == QLatin1String("PAGENUMBER") || f == QLatin1String("COLUMNNUMBER") || f == QLatin1String("REPORTTITLE")) {
        QVariant v;
        if (!ctx.Variable(f, v))
            fail(QStringLiteral("Unknown variable %1").arg(f));
        return normalize(v);
    }
    if (f == QLatin1String("APPSTARTTIME"))
        return applicationStart().time().toString(QStringLiteral("HH:mm:ss"));
    if (f == QLatin1String("APPSTARTDATE"))
        return QDateTime(applicationStart().date(), QTime(0, 0));
    if (f == QLatin1String("APPNAME"))
        return QCoreApplication::applicationName();
    if (f == QLatin1String("TYPEOF")) {
        need(1);
        const QVariant v = arg(0);
        if (!v.isValid())
            return QStringLiteral("NULL");
        if (v.typeId() == QMetaType::Bool)
            return QStringLiteral("BOOLEAN");
        if (v.typeId() == QMetaType::QDateTime)
            return QStringLiteral("DATE");
        // Numbers arrive as doubles, so the value decides and not the stored type: 2.0 is INTEGER
        // and 2.5 is FLOAT.
        if (isNumber(v))
            return toNumber(v) == std::trunc(toNumber(v)) ? QStringLiteral("INTEGER") : QStringLiteral("FLOAT");
        return QStringLiteral("STRING");
    }
    if (f == QLatin1String("STR")) {
        need(1);
        return toText(arg(0));
    }
    if (f == QLatin1String("UPPER")) {
        need(1);
        return toText(arg(0)).toUpper();
    }
    if (f == QLatin1String("LOWER")) {
        need(1);
        return toText(arg(0)).toLower();
    }
    if (f == QLatin1String("PRETTY")) {
        need(1);
        return pretty(toText(arg(0)));
    }
    if (f == QLatin1String("TRIM")) {
        need(1);
        return toText(arg(0)).trimmed();
    }
    if (f == QLatin1String("LEN")) {
        need(1);
        return double(toText(arg(0)).size());
    }
    if (f == QLatin1String("COPY")) {
        need(3);
        const QString s = toText(arg(0));
        // Positions count from 1: COPY('Report', 3, 2) gives "po". A start below 1 or a length of
        // 0 or less gives an empty text, and a length past the end is cut short.
        const int start = int(toNumber(arg(1)));
        const int len = int(toNumber(arg(2)));
        if (start < 1 || len <= 0)
            return QString();
        return s.mid(start - 1, len);
    }
    if (f == QLatin1String("INT")) {
        need(1);
        return std::trunc(toNumber(arg(0)));
    }
    if (f == QLatin1String("FRAC") || f == QLatin1String("FRA")) {
        need(1);
        const double v = toNumber(arg(0));
        // The fraction keeps the sign: -2.75 gives -0.75, matching INT, which cuts toward zero to
        // -2.
        return v - std::trunc(v);
    }
    if (f == QLatin1String("SQRT")) {
        need(1);
        const double v = toNumber(arg(0));
        if (v < 0)
            fail(QStringLiteral("SQRT of a negative number"));
        return std::sqrt(v);
    }
    if (f == QLatin1String("DIV")) {
        need(2);
        // Both operands lose their fraction before dividing, so DIV(7.9, 2.9) is 7/2 cut to 3. A
        // divisor such as 0.5 becomes 0 and is refused.
        const double b = std::trunc(toNumber(arg(1)));
        if (b == 0)
            fail(QStringLiteral("Division by zero"));
        return std::trunc(std::trunc(toNumber(arg(0))) / b);
    }
    if (f == QLatin1String("ROUND")) {
        if (n.args.size() == 1)
            return std::round(toNumber(arg(0)));
        need(2);
        // Shifts the wanted digits before the point, rounds and shifts back: 3.14159 with 2 digits
        // becomes 314.159, then 314, then 3.14. Halves round away from zero, and negative digits
        // round to tens or hundreds.
        const double scale = std::pow(10.0, std::trunc(toNumber(arg(1))));
        return std::round(toNumber(arg(0)) * scale) / scale;
    }
    // The parser has already made "f<n" a comparison node. Its two sides are evaluated separately
    // here as format and number, and the comparison itself never runs.
    if (f == QLatin1String("FORMATNUMBER") || f == QLatin1String("FORMATNUMERIC") || f == QLatin1String("FORMATUNMERIC")) {
        // The older form wrote the format and the number as "f<n".
        if (n.args.size() == 1 && n.args[0]->kind == Node::Binary && n.args[0]->name == QLatin1String("<"))
            return FormatFloat(toText(eval(*n.args[0]->args[0], bound, ctx)), toNumber(eval(*n.args[0]->args[1], bound, ctx)));
        need(2);
        return FormatFloat(toText(arg(0)), toNumber(arg(1)));
    }
    if (f == QLatin1String("ISNULL")) {
        need(1);
        return !arg(0).isValid();
    }
    // An unknown function is noticed only when it is evaluated, so an expression can be valid and
    // still fail here.
    fail(QStringLiteral("Unknown function %1").arg(f));
}

QVariant eval(const Node& n, const QHash<QString, QVariant>& bound, TQRExprContext& ctx)
{
    switch (n.kind) {
    case Node::Number:
    case Node::Text:
    case Node::Boolean:
        return n.value;
    case Node::Field:
        return fieldValue(n.qualifier, n.name, ctx);
    case Node::Bound: {
        // A binding wins over a field of the same name. Without one, the name is split at its
        // first dot: [Orders.Total] reads Total of Orders, and a name without a dot reads the
        // report's own data set.
        auto it = bound.constFind(n.name);
        if (it != bound.constEnd())
            return normalize(it.value());
        const int dot = n.name.indexOf(QLatin1Char('.'));
        return dot < 0 ? fieldValue(QString(), n.name, ctx) : fieldValue(n.name.left(dot), n.name.mid(dot + 1), ctx);
    }
    case Node::Unary: {
        const QVariant v = eval(*n.args[0], bound, ctx);
        if (n.name == QLatin1String("NOT"))
            return !toBool(v);
        return -toNumber(v);
    }
    case Node::Binary: {
        const QString& op = n.name;
        // The right side is skipped when the left one settles the result, so an error in it does
        // not surface then. AND and OR must stay ahead of the lines that evaluate both operands.
        if (op == QLatin1String("AND"))
            return toBool(eval(*n.args[0], bound, ctx)) && toBool(eval(*n.args[1], bound, ctx));
        if (op == QLatin1String("OR"))
            return toBool(eval(*n.args[0], bound, ctx)) || toBool(eval(*n.args[1], bound, ctx));
        const QVariant a = eval(*n.args[0], bound, ctx);
        const QVariant b = eval(*n.args[1], bound, ctx);
        if (op == QLatin1String("+")) {
            // Plus adds only when both sides are numbers or null; otherwise it joins texts. So
            // '5'+2 gives "52" while '5'-2 gives 3.
            if ((isNumber(a) || !a.isValid()) && (isNumber(b) || !b.isValid()))
                return toNumber(a) + toNumber(b);
            return toText(a) + toText(b);
        }
        if (op == QLatin1String("-"))
            return toNumber(a) - toNumber(b);
        if (op == QLatin1String("*"))
            return toNumber(a) * toNumber(b);
        if (op == QLatin1String("/")) {
            const double d = toNumber(b);
            if (d == 0)
                fail(QStringLiteral("Division by zero"));
            return toNumber(a) / d;
        }
        const int c = compareValues(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }
    case Node::Call:
        return call(n, bound, ctx);
    case Node::Aggregate:
        return aggregateResult(n);
    }
    return QVariant();
}

bool hasAggregates(const Node& n)
{
    if (n.kind == Node::Aggregate)
        return true;
    for (const auto& a : n.args)
        if (hasAggregates(*a))
            return true;
    return false;
}

// Descends to each outermost aggregate and counts the current record there. An aggregate's
// argument is evaluated as an ordinary expression, not walked for further totals.
void update(Node& n, const QHash<QString, QVariant>& bound, TQRExprContext& ctx)
{
    if (n.kind != Node::Aggregate) {
        for (auto& a : n.args)
            update(*a, bound, ctx);
        return;
    }
    ++n.count;
    if (n.args.empty())
        return;
    const QVariant v = eval(*n.args[0], bound, ctx);
    if (n.name == QLatin1String("SUM") || n.name == QLatin1String("AVERAGE")) {
        // A null adds 0 here, whereas MAX and MIN pass over nulls.
        n.sum += toNumber(v);
    } else if (v.isValid()) {
        const bool max = n.name == QLatin1String("MAX");
        if (!n.extreme.isValid() || (max ? compareValues(v, n.extreme) > 0 : compareValues(v, n.extreme) < 0))
            n.extreme = v;
    }
}

void reset(Node& n)
{
    n.sum = 0;
    n.count = 0;
    n.extreme = QVariant();
    for (auto& a : n.args)
        reset(*a);
}

QString numberText(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return QString::number(v);
    // Whole numbers below the limit are written through an integer, so large ones show no
    // exponent. The limit also keeps the cast within the range of qint64.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen significant digits hide binary rounding noise: 0.1+0.2 prints as 0.3.
    return QString::number(v, 'g', 15);
}

} // namespace

// A parse error does not leave the constructor. It is kept with an empty tree, and each later
// Evaluate reports it.
TQRExpression::TQRExpression(const QString& text) : text_(text)
{
    try {
        root_ = Parser(text).parseAll();
    } catch (const EvalError& e) {
        error_ = e.message;
        root_.reset();
    }
}

// Defaulted here and not in the header because unique_ptr needs the complete Node type to delete
// it.
TQRExpression::~TQRExpression() = default;
TQRExpression::TQRExpression(TQRExpression&&) noexcept = default;
TQRExpression& TQRExpression::operator=(TQRExpression&&) noexcept = default;

// Changes no totals, so it can be repeated for the same record. `error` is written only on
// failure; a caller reusing the string must clear it first.
QVariant TQRExpression::Evaluate(TQRExprContext& context, QString* error) const
{
    if (!root_) {
        if (error)
            *error = error_;
        return QVariant();
    }
    try {
        return eval(*root_, bound_, context);
    } catch (const EvalError& e) {
        if (error)
            *error = e.message;
        return QVariant();
    }
}

bool TQRExpression::HasAggregates() const { return root_ && hasAggregates(*root_); }

// Call once for each record, while the context stands on it and its bindings are set; a second
// call counts the record again.
void TQRExpression::UpdateAggregates(TQRExprContext& context)
{
    if (!root_)
        return;
    try {
        update(*root_, bound_, context);
    } catch (const EvalError&) {
        // A value that cannot be counted leaves the totals as they were.
    }
}

void TQRExpression::ResetAggregates()
{
    if (root_)
        reset(*root_);
}

// The mask applies to numbers and date-times; Booleans and texts ignore it.
QString QRExprValueText(const QVariant& value, const QString& mask)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumber(value))
        return mask.isEmpty() ? numberText(value.toDouble()) : FormatFloat(mask, value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!mask.isEmpty())
            return FormatDateTimeText(mask, dt);
        // Without a mask, a date-time at exactly midnight prints as a date alone, which is how
        // DATE values appear without a time.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return value.toString();
}
