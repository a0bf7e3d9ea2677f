/*
 * Turns a filter text into a tree of conditions and tests texts against LIKE patterns. The parser
 * descends one level at a time, from OR to AND to a single factor to one condition, so AND binds
 * tighter than OR and NOT tighter than both. The levels share one cursor that moves through the
 * text, and a failure throws with the cursor's position. Nodes are joined through the static
 * builders of FilterNode, which also serve code that makes a filter without any text.
 */
#include "platform/db/filter.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QRegularExpression>

FilterNode FilterNode::cond(QString field, FilterOp op, QVariant value)
{
    FilterNode n;
    n.kind = Condition;
    n.condition = {std::move(field), op, std::move(value)};
    return n;
}

FilterNode FilterNode::allOf(std::vector<FilterNode> nodes)
{
    // A single node comes back unwrapped, so the text "a = 1" ends as a plain Condition and not as
    // an And with one child.
    if (nodes.size() == 1)
        return nodes[0];
    FilterNode n;
    // No nodes at all gives Empty instead of an And without children, so isEmpty() holds for the
    // result. Empty nodes inside a longer list are kept as children.
    n.kind = nodes.empty() ? Empty : And;
    n.children = std::move(nodes);
    return n;
}

FilterNode FilterNode::anyOf(std::vector<FilterNode> nodes)
{
    if (nodes.size() == 1)
        return nodes[0];
    FilterNode n;
    n.kind = nodes.empty() ? Empty : Or;
    n.children = std::move(nodes);
    return n;
}

// Walks the tree depth first and keeps the first spelling of each name: "Name = 1 OR NAME = 2"
// gives just "Name".
QStringList FilterNode::fieldNames() const
{
    QStringList out;
    if (kind == Condition)
        out << condition.field;
    for (const auto& c : children)
        for (const QString& f : c.fieldNames())
            if (!out.contains(f, Qt::CaseInsensitive))
                out << f;
    return out;
}

namespace {

class FilterParser {
public:
    explicit FilterParser(const QString& text) : s_(text) {}

    FilterNode parse()
    {
        skip();
        // A blank text is no error: the default node has kind Empty.
        if (i_ >= s_.size())
            return {};
        FilterNode n = parseOr();
        // parseOr stops at the first thing it can't join. For "a = 1 b" it stops at "b", and the
        // leftover is reported at position 7.
        skip();
        if (i_ < s_.size())
            error(QStringLiteral("unexpected text"));
        return n;
    }

private:
    // The position counts from 1 and is where the cursor stands, so callers leave the cursor at
    // the offending place before they call this.
    [[noreturn]] void error(const QString& what) const
    {
        throw EDatabaseError(QStringLiteral("Filter \"%1\": %2 at position %3").arg(s_, what).arg(i_ + 1));
    }
    void skip()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
    }
    // Tries one word without regard to case. Blanks before it are consumed either way, but the
    // word itself only on a match, so callers can try one keyword after another.
    bool keyword(const char* kw)
    {
        skip();
        const QString k = QString::fromLatin1(kw);
        if (s_.mid(i_, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        const int end = i_ + int(k.size());
        // The word must end here, or "ORDER" would be taken for OR followed by "DER".
        if (end < s_.size() && (s_[end].isLetterOrNumber() || s_[end] == QLatin1Char('_')))
            return false;
        i_ = end;
        return true;
    }
    FilterNode parseOr()
    {
        // "a=1 OR b=2 AND c=3" becomes Or(a, And(b, c)), because each part is read by parseAnd. A
        // run of ORs gives one node with many children, not a nested chain.
        std::vector<FilterNode> parts{parseAnd()};
        while (keyword("OR"))
            parts.push_back(parseAnd());
        return FilterNode::anyOf(std::move(parts));
    }
    FilterNode parseAnd()
    {
        std::vector<FilterNode> parts{parseFactor()};
        while (keyword("AND"))
            parts.push_back(parseFactor());
        return FilterNode::allOf(std::move(parts));
    }
    FilterNode parseFactor()
    {
        skip();
        // NOT covers just the next factor: "NOT a=1 AND b=2" is And(Not(a), b). As the keyword is
        // tried first, a field called NOT has to be written in brackets.
        if (keyword("NOT")) {
            FilterNode n;
            n.kind = FilterNode::Not;
            n.children.push_back(parseFactor());
            return n;
        }
        if (i_ < s_.size() && s_[i_] == QLatin1Char('(')) {
            ++i_;
            // Inside parentheses the grammar starts again at its loosest level. The inner node is
            // returned as it is, so the parentheses leave no node of their own.
            FilterNode n = parseOr();
            skip();
            if (i_ >= s_.size() || s_[i_] != QLatin1Char(')'))
                error(QStringLiteral("\")\" expected"));
            ++i_;
            return n;
        }
        return parseCondition();
    }
    QString parseField()
    {
        skip();
        if (i_ >= s_.size())
            error(QStringLiteral("field name expected"));
        if (s_[i_] == QLatin1Char('[')) {
            const int end = s_.indexOf(QLatin1Char(']'), i_ + 1);
            if (end < 0)
                error(QStringLiteral("\"]\" expected"));
            // The name runs to the first "]" and keeps its blanks, as in [Unit Price]; trimming
            // serves just the test for a blank name.
            const QString name = s_.mid(i_ + 1, end - i_ - 1);
            i_ = end + 1;
            if (name.trimmed().isEmpty())
                error(QStringLiteral("field name expected"));
            return name;
        }
        const int start = i_;
        // A dot is part of the name, so "t.Name" is one field. Characters from 0x80 up are
        // accepted whatever their class.
        while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == QLatin1Char('_') || s_[i_] == QLatin1Char('.') ||
                                  s_[i_].unicode() >= 0x80))
            ++i_;
        if (i_ == start)
            error(QStringLiteral("field name expected"));
        return s_.mid(start, i_ - start);
    }
    FilterNode parseCondition()
    {
        const QString field = parseField();
        skip();
        FilterOp op;
        // The null tests return at once, since no value follows them.
        if (keyword("IS")) {
            const bool negate = keyword("NOT");
            if (!keyword("NULL"))
                error(QStringLiteral("NULL expected after IS"));
            return FilterNode::cond(field, negate ? FilterOp::IsNotNull : FilterOp::IsNull, QVariant());
        }
        if (keyword("NOT")) {
            if (!keyword("LIKE"))
                error(QStringLiteral("LIKE expected after NOT"));
            op = FilterOp::NotLike;
        } else if (keyword("LIKE")) {
            op = FilterOp::Like;
        } else {
            // Two-character operators are tested before single ones. Otherwise "<=" would be read
            // as "<" and the "=" left for parseValue, which rejects it.
            const QString two = s_.mid(i_, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("!=")) {
                op = FilterOp::Ne;
                i_ += 2;
            } else if (two == QLatin1String("<=")) {
                op = FilterOp::Le;
                i_ += 2;
            } else if (two == QLatin1String(">=")) {
                op = FilterOp::Ge;
                i_ += 2;
            } else if (i_ < s_.size() && s_[i_] == QLatin1Char('=')) {
                op = FilterOp::Eq;
                ++i_;
            } else if (i_ < s_.size() && s_[i_] == QLatin1Char('<')) {
                op = FilterOp::Lt;
                ++i_;
            } else if (i_ < s_.size() && s_[i_] == QLatin1Char('>')) {
                op = FilterOp::Gt;
                ++i_;
            } else {
                error(QStringLiteral("comparison operator expected after field '%1'").arg(field));
            }
        }
        QVariant value = parseValue();
        // A LIKE pattern is stored as text whatever was written: LIKE 12 gives "12", LIKE 1.50
        // gives "1.5" by way of the number, and LIKE NULL an empty pattern.
        if ((op == FilterOp::Like || op == FilterOp::NotLike) && value.typeId() != QMetaType::QString)
            value = value.toString();
        return FilterNode::cond(field, op, value);
    }
    QVariant parseValue()
    {
        skip();
        if (i_ >= s_.size())
            error(QStringLiteral("value expected"));
        const QChar c = s_[i_];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= s_.size())
                    error(QStringLiteral("closing quote expected"));
                if (s_[i_] == c) {
                    // A doubled quote adds one and goes on, so 'it''s' reads as it's. The other
                    // kind of quote is plain text here.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) {
                        v += c;
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                v += s_[i_++];
            }
            return v;
        }
        if (c == QLatin1Char('#')) {
            const int end = s_.indexOf(QLatin1Char('#'), i_ + 1);
            if (end < 0)
                error(QStringLiteral("closing \"#\" expected"));
            const QString t = s_.mid(i_ + 1, end - i_ - 1).trimmed();
            QDateTime dt;
            // The first format that fits wins. "1/2/2024" fits M/d/yyyy and means January 2; a
            // date without a time gets midnight.
            for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm",
                                  "yyyy-M-d", "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d",
                                  "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy", "yyyy-MM-ddTHH:mm:ss"}) {
                dt = QDateTime::fromString(t, QString::fromLatin1(f));
                if (dt.isValid())
                    break;
            }
            if (!dt.isValid())
                error(QStringLiteral("invalid date #%1#").arg(t));
            i_ = end + 1;
            return dt;
        }
        if (keyword("NULL"))
            return QVariant();
        if (keyword("TRUE"))
            return true;
        if (keyword("FALSE"))
            return false;
        static const QRegularExpression num(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
        const auto m = num.match(QStringView(s_).mid(i_));
        if (m.hasMatch()) {
            const QString t = m.captured(0);
            i_ += int(t.size());
            bool ok = false;
            // Whole numbers stay exact integers. "1.5", "1e3" and values beyond 64 bits fail here
            // and become doubles.
            const qlonglong n = t.toLongLong(&ok);
            if (ok)
                return n;
            return t.toDouble();
        }
        error(QStringLiteral("value expected (text in quotes, a number, #date#, TRUE, FALSE or NULL)"));
    }

    QString s_;
    // Index of the next unread character. It may equal the length of the text, so it is checked
    // before each direct access.
    int i_ = 0;
};

}  // namespace

FilterNode ParseFilter(const QString& text) { return FilterParser(text).parse(); }

bool LikeMatch(const QString& text, const QString& pattern)
{
    // Recursive-free glob with backtracking over one star.
    const QString t = text.toCaseFolded();
    // Both sides are case-folded once, so the loop can compare characters directly. The whole text
    // has to match, not a part of it.
    QString p = pattern.toCaseFolded();
    int ti = 0, pi = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == QLatin1Char('%') || p[pi] == QLatin1Char('*'))) {
            // Remembers the pattern place after the star and lets the star take nothing at first.
            // This test comes before the literal one, so "%" in a pattern is a wildcard even
            // opposite a "%" in the text.
            starP = ++pi;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || p[pi] == QLatin1Char('?') || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP >= 0) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // "aab" against "%ab" fails at the second "a", restarts there and succeeds. Earlier
            // stars need no retry, as the latest one can absorb whatever they would.
            pi = starP;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "ab" fits "ab%"; any other remainder, as in "abc",
    // makes the result false.
    while (pi < p.size() && (p[pi] == QLatin1Char('%') || p[pi] == QLatin1Char('*')))
        ++pi;
    return pi == p.size();
}
