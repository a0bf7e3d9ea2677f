/*
 * Turns sorting and filtering choices into text for the data layer: sort strings, filter
 * expressions and SQL. A quick condition becomes filter text in QuickFilterText and is joined to
 * the filter in force by NarrowedFilter. A parsed filter tree goes through FilterWhereSql, which
 * produces the condition and its bound values side by side. CalculatorUpdate adds that condition
 * to the table and WHERE part that ParsePlainSelect takes from a single-table SELECT. Statements
 * are only built here, not run, and the static data shared between calls is constant.
 */
#include "dataview/node_filters.h"

#include "core/schema.h"
#include "platform/db/row_store.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <QSet>

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------
namespace {
// Both terms are five characters long, hence the trailing blank of the first. termFieldName and
// SortByTitleClick cut and replace by that length, so a change to either term must keep it.
const QString kAscTerm = QStringLiteral(" ASC ");
const QString kDescTerm = QStringLiteral(" DESC");

bool endsWithSortMark(const QString& caption)
{
    return caption.endsWith(kSortMarkAsc) || caption.endsWith(kSortMarkDesc);
}

QString withMark(const QString& caption, const QString& mark)
{
    // The old mark goes first, so repeated clicks do not pile up marks.
    return WithoutSortMark(caption) + mark;
}
}  // namespace

QString WithoutSortMark(const QString& caption)
{
    // Exactly one character is cut, so each mark must be one character long.
    return endsWithSortMark(caption) ? caption.left(caption.size() - 1) : caption;
}

namespace {
// The field name of one term of a sort string: the term without its
// direction (" ASC " or " DESC", or a trailing ASC/DESC word written by
// other code).
QString termFieldName(const QString& term)
{
    // Five is the length of both terms: "Name ASC " has nine characters and leaves "Name".
    if (term.endsWith(kAscTerm) || term.endsWith(kDescTerm))
        return term.left(term.size() - 5).trimmed();
    QString t = term.trimmed();
    // The leading blank belongs to the word, so a field called MyDesc is not cut, while "Name
    // desc" gives "Name".
    for (const QLatin1String word : {QLatin1String(" ASC"), QLatin1String(" DESC")})
        if (t.endsWith(word, Qt::CaseInsensitive))
            return t.left(t.size() - word.size()).trimmed();
    return t;
}
}  // namespace

// Each click on a title flips that field's direction and leaves the other terms alone. For ID the
// sort string goes from empty to "ID ASC ", then "ID DESC", then "ID ASC " again, and the
// caption's mark follows.
SortClickResult SortByTitleClick(const QString& sort, const QString& fieldName, const QString& caption)
{
    if (sort.isEmpty())
        return {fieldName + kAscTerm, withMark(caption, kSortMarkAsc)};
    // The term of exactly this field; a name that merely contains it (ID in
    // CustID) is another field's term.
    QStringList terms = sort.split(QLatin1Char(','));
    for (QString& term : terms) {
        if (termFieldName(term) != fieldName)
            continue;
        // The name may stand behind blanks; they are kept, as the text before it is copied
        // unchanged.
        const int p = int(term.indexOf(fieldName));
        const QString direction = term.mid(p + fieldName.size(), 5);
        const bool ascending = !direction.contains(QStringLiteral("ASC"));
        // The five characters after the name are replaced by the new direction. In "CustID ASC ,ID
        // ASC " a click on ID gives "CustID ASC ,ID DESC". Reading past the end of a short term
        // yields empty text.
        term = term.left(p) + fieldName + (ascending ? kAscTerm : kDescTerm) + term.mid(p + fieldName.size() + 5);
        return {terms.join(QLatin1Char(',')), withMark(caption, ascending ? kSortMarkAsc : kSortMarkDesc)};
    }
    // A field not yet sorted by is added at the end, so the earlier fields keep their precedence.
    return {sort + QLatin1Char(',') + fieldName + kAscTerm, withMark(caption, kSortMarkAsc)};
}

// ---------------------------------------------------------------------------
// Quick filter conditions
// ---------------------------------------------------------------------------
const QStringList& QuickFilterOperators()
{
    // QuickFilterText accepts exactly these spellings, case included: "like" is refused.
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral(">="),
                                    QStringLiteral("<"),  QStringLiteral("<="), QStringLiteral("<>"),
                                    QStringLiteral("Like")};
    return ops;
}

namespace {
bool isPlainFilterWord(const QString& name)
{
    if (name.isEmpty())
        return false;
    // A dot is allowed, so a table.field name stays without brackets. Characters from 0x80 on
    // count as letters.
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c.unicode() >= 0x80))
            return false;
    return true;
}

QString quotedFilterText(QString value)
{
    // An inner quote is doubled so that it does not end the text: O'Brien becomes 'O''Brien'.
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool isPlainNumber(const QString& text)
{
    // The pattern covers the value from start to end: "12", "-1.5", ".5" and "1e3" are numbers,
    // while "1,5" and an empty value are not.
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    return number.match(text).hasMatch();
}
}  // namespace

QString QuickFilterText(const QuickFilterCondition& c)
{
    // The operator goes into the filter unquoted, so anything outside the list raises an error.
    if (!QuickFilterOperators().contains(c.op))
        throw EDatabaseError(QStringLiteral("筛选条件的运算符\"%1\"无效").arg(c.op));
    const QString field = FilterFieldText(c.field);
    // Text fields get a quoted value even when it is all digits, which keeps 007 from turning into
    // 7. With > and 5, a numeric field Qty gives "Qty > 5" and a string field Code gives "Code >
    // '5'".
    const bool stringField = c.fieldType == ftString || c.fieldType == ftWideString || c.fieldType == ftFixedWideChar ||
                             c.fieldType == ftFixedChar;
    // A value the filter would not read as one number is text; so nothing
    // typed can add a condition of its own.
    const bool bare = !stringField && c.op != QLatin1String("Like") && isPlainNumber(c.value);
    return field + QLatin1Char(' ') + c.op + QLatin1Char(' ') + (bare ? c.value : quotedFilterText(c.value));
}

QString FilterFieldText(const QString& field)
{
    if (isPlainFilterWord(field))
        return field;
    // Names with blanks or signs are bracketed: Unit Price becomes [Unit Price]. A closing bracket
    // inside the name would end it early, so such a name is refused, as is a blank one.
    if (!field.trimmed().isEmpty() && !field.contains(QLatin1Char(']')))
        return QLatin1Char('[') + field + QLatin1Char(']');
    throw EDatabaseError(QStringLiteral("字段名\"%1\"不能用于筛选").arg(field));
}

QString NarrowedFilter(const QString& oldFilter, bool filtered, const QString& condition)
{
    // An old filter that is not switched on is dropped, and the new condition stands alone.
    if (filtered && !oldFilter.trimmed().isEmpty()) {
        // An old filter of alternatives is kept whole, so the new condition
        // narrows all of it (AND binds closer than OR).
        bool alternatives = false;
        // "A = 1 Or B = 2" narrowed by "C = 3" gives "(A = 1 Or B = 2) And C = 3". A filter that
        // cannot be parsed raises no error here and is joined as it stands.
        try {
            alternatives = ParseFilter(oldFilter).kind == FilterNode::Or;
        } catch (const EDatabaseError&) {
        }
        const QString old = alternatives ? QLatin1Char('(') + oldFilter + QLatin1Char(')') : oldFilter;
        return old + QStringLiteral(" And ") + condition;
    }
    return condition;
}

// ---------------------------------------------------------------------------
// SQL
// ---------------------------------------------------------------------------
namespace {
// The pattern for "LIKE ... ESCAPE '\'": a backslash stands for itself.
QString likePattern(QString pattern)
{
    // The filter's wildcards become those of SQL: "a*b?" turns into "a%b_". A typed % or _ is
    // passed on and acts as a wildcard too.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern;
}

const char* comparison(FilterOp op)
{
    switch (op) {
    case FilterOp::Eq: return "=";
    case FilterOp::Ne: return "<>";
    case FilterOp::Lt: return "<";
    case FilterOp::Le: return "<=";
    case FilterOp::Gt: return ">";
    case FilterOp::Ge: return ">=";
    // The LIKE and null operators do not get this far, as condition() returns for them first.
    default: return "=";
    }
}

// Builds the text of a condition tree and collects its values along the way. FilterWhereSql fills
// the members by position, so their order matters.
struct WhereBuilder {
    // Held by reference: the builder must not outlive the function it was given.
    const FieldTypeFn& fieldType;
    PlaceholderNumbers names;
    QList<SqlParam> values;

    QString bind(const QVariant& v)
    {
        // The value is stored under the same name that goes into the text, in the order of the
        // placeholders. The blank after the name keeps it apart from whatever follows.
        const QString n = names.take();
        values.append({n, v});
        return QLatin1Char(':') + n + QLatin1Char(' ');
    }

    QString condition(const FilterCondition& c)
    {
        const QString col = BracketName(c.field);
        // Without a type function every field counts as ftUnknown.
        const TFieldType t = fieldType ? fieldType(c.field) : ftUnknown;
        const bool textField = IsTextFieldType(t) || IsMemoFieldType(t);
        const bool isNull = !c.value.isValid() || c.value.isNull();
        switch (c.op) {
        case FilterOp::IsNull: return col + QStringLiteral(" IS NULL");
        case FilterOp::IsNotNull: return col + QStringLiteral(" IS NOT NULL");
        case FilterOp::Like:
        case FilterOp::NotLike: {
            // LIKE needs text, so other columns are cast first. UPPER on both sides makes the
            // match ignore case, and the ESCAPE character must be the one likePattern doubles.
            const QString text = textField ? col : QStringLiteral("CAST(") + col + QStringLiteral(" AS VARCHAR(255))");
            const QString like = QStringLiteral("UPPER(") + text + QStringLiteral(") LIKE UPPER(") +
                                 bind(likePattern(c.value.toString())) + QStringLiteral(") ESCAPE '\\'");
            return c.op == FilterOp::Like ? like : QStringLiteral("NOT (") + like + QLatin1Char(')');
        }
        default: break;
        }
        // In SQL a comparison with NULL is never true, so equal and unequal become null tests. The
        // remaining comparisons, such as Price > null, select no rows through "1=0".
        if (isNull) {
            if (c.op == FilterOp::Eq)
                return col + QStringLiteral(" IS NULL");
            if (c.op == FilterOp::Ne)
                return col + QStringLiteral(" IS NOT NULL");
            return QStringLiteral("1=0");
        }
        const QString op = QString::fromLatin1(comparison(c.op));
        // Text is compared without regard to case. A field of unknown type is treated as text when
        // its value is a string.
        if (textField || (t == ftUnknown && c.value.typeId() == QMetaType::QString))
            return QStringLiteral("UPPER(") + col + QStringLiteral(") ") + op + QStringLiteral(" UPPER(") +
                   bind(c.value.toString()) + QLatin1Char(')');
        QVariant v = c.value;
        // A value for a known type is converted to it before binding, and one that does not
        // convert raises an error. For an unknown type it is bound as it came.
        if (t != ftUnknown) {
            bool ok = false;
            v = qdb::coerceToFieldType(c.value, t, &ok);
            if (!ok)
                throw EDatabaseError(QStringLiteral("筛选值'%1'与字段'%2'的类型不符").arg(c.value.toString(), c.field));
        }
        return col + QLatin1Char(' ') + op + QLatin1Char(' ') + bind(v);
    }

    QString node(const FilterNode& n)
    {
        switch (n.kind) {
        case FilterNode::Empty: return QString();
        case FilterNode::Condition: return condition(n.condition);
        case FilterNode::Not: return QStringLiteral("NOT (") + node(n.children.at(0)) + QLatin1Char(')');
        case FilterNode::And:
        case FilterNode::Or: {
            QStringList parts;
            for (const FilterNode& c : n.children) {
                // Empty children are left out, so no stray AND or OR remains. Each part has its
                // own parentheses: a and b under And give "(a) AND (b)", whatever operators they
                // contain. If nothing is left, the result is empty.
                const QString s = node(c);
                if (!s.isEmpty())
                    parts << QLatin1Char('(') + s + QLatin1Char(')');
            }
            return parts.join(n.kind == FilterNode::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
        }
        }
        return QString();
    }
};

// A word of the statement at the top level (outside quotes, brackets,
// comments and parentheses), upper-cased, with its position.
struct TopWord {
    QString upper;
    int start;
    // One past the last character, so the text after a word starts at this index.
    int end;
};

bool isWordChar(QChar c)
{
    // A dot does not belong to a word here, so dbo.Orders counts as two words.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

// Walks the statement; false when a quote, bracket, comment or parenthesis
// is left open. Top-level semicolons are counted.
bool topLevelWords(const QString& s, QList<TopWord>& words, int& semicolons)
{
    // The depth carries on across spans, because a quoted text may stand inside parentheses.
    int depth = 0;
    semicolons = 0;
    for (const SqlSpan& sp : SqlSpans(s)) {
        if (sp.kind != SqlSegment::Code) {
            if (!sp.closed)
                return false;
            continue;
        }
        int i = int(sp.begin);
        const int n = int(sp.end);
        while (i < n) {
            const QChar c = s.at(i);
            if (c == QLatin1Char('(')) {
                ++depth;
                ++i;
            } else if (c == QLatin1Char(')')) {
                // A closing parenthesis without an opening one ends the walk at once. The words
                // found so far stay in the list, so callers must test the result first.
                if (--depth < 0)
                    return false;
                ++i;
            } else if (c == QLatin1Char(';')) {
                if (depth == 0)
                    ++semicolons;
                ++i;
            } else if (isWordChar(c)) {
                int j = i;
                while (j < n && isWordChar(s.at(j)))
                    ++j;
                // Words inside parentheses are passed over, so the FROM or WHERE of a subquery is
                // not taken for the statement's own.
                if (depth == 0)
                    words.append({s.mid(i, j - i).toUpper(), i, j});
                i = j;
            } else {
                ++i;
            }
        }
    }
    return depth == 0;
}

// The table reference starting at `from` (blanks skipped): a bracketed name
// or a plain (possibly dotted) name; its end in `end`.
QString tableAt(const QString& s, int from, int& end)
{
    int i = from;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    const int start = i;
    if (i < s.size() && s.at(i) == QLatin1Char('[')) {
        for (++i; i < s.size(); ++i)
            if (s.at(i) == QLatin1Char(']')) {
                // A doubled bracket stands for one inside the name, so [a]]b] is read to its last
                // character.
                if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char(']')) {
                    ++i;
                    continue;
                }
                break;
            }
        // No closing bracket was found; `end` is left unset.
        if (i >= s.size())
            return QString();
        end = i + 1;
        return s.mid(start, end - start);
    }
    while (i < s.size() && (isWordChar(s.at(i)) || s.at(i) == QLatin1Char('.')))
        ++i;
    end = i;
    // Empty when something else stands there, such as the parenthesis of a subquery.
    return s.mid(start, i - start);
}
}  // namespace

QString FilterWhereSql(const FilterNode& filter, const FieldTypeFn& fieldType, BoundSql& into)
{
    // The statement so far is read to give out placeholder names; the values are added only after
    // the whole tree is built, so an error on the way adds none. The text is returned, and the
    // caller appends it.
    WhereBuilder b{fieldType, PlaceholderNumbers(into), {}};
    const QString sql = b.node(filter);
    into.params.append(b.values);
    return sql;
}

std::optional<PlainSelect> ParsePlainSelect(const QString& sqlIn)
{
    QString sql = sqlIn.trimmed();
    // Trailing semicolons are dropped, also several with blanks between them. One left in the
    // middle means more than one statement and is refused below.
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    QList<TopWord> words;
    int semicolons = 0;
    if (!topLevelWords(sql, words, semicolons) || semicolons > 0 || words.isEmpty())
        return std::nullopt;
    // The word must open the text, so a statement that begins with a comment is refused as well.
    if (words.first().upper != QLatin1String("SELECT") || words.first().start != 0)
        return std::nullopt;
    static const QSet<QString> refusedInList = {QStringLiteral("DISTINCT"), QStringLiteral("TOP"), QStringLiteral("INTO")};
    // With these words the result is no longer simply the rows of one table that meet a condition,
    // which is what the caller needs.
    static const QSet<QString> refusedAfter = {
        QStringLiteral("GROUP"),  QStringLiteral("HAVING"), QStringLiteral("UNION"),  QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"), QStringLiteral("FETCH"),
        QStringLiteral("JOIN"),   QStringLiteral("INTO"),   QStringLiteral("WINDOW"), QStringLiteral("FOR")};
    int from = -1;
    for (int k = 1; k < words.size(); ++k) {
        if (words[k].upper == QLatin1String("FROM")) {
            from = k;
            break;
        }
        if (refusedInList.contains(words[k].upper))
            return std::nullopt;
    }
    if (from < 0)
        return std::nullopt;
    int tableEnd = 0;
    const QString table = tableAt(sql, words[from].end, tableEnd);
    if (table.isEmpty() || table == QLatin1String("["))
        return std::nullopt;
    // What follows the table: nothing, WHERE ..., ORDER BY ...
    int k = from + 1;
    // Skips the words of the table name itself, such as both halves of dbo.Orders.
    while (k < words.size() && words[k].start < tableEnd)
        ++k;
    // Only blanks may follow the table name. After [dbo].[T] the name ends at the first closing
    // bracket, the rest is found here and the statement is refused.
    const QString between = sql.mid(tableEnd, (k < words.size() ? words[k].start : sql.size()) - tableEnd);
    if (!between.trimmed().isEmpty())
        return std::nullopt;  // an alias, a comma, a parenthesis...
    PlainSelect out;
    out.table = table;
    if (k >= words.size())
        return out;
    // The condition runs to the end of the statement unless a top-level ORDER comes first: "SELECT
    // * FROM T WHERE A=1 ORDER BY B" gives "A=1".
    int whereEnd = int(sql.size());
    if (words[k].upper == QLatin1String("WHERE")) {
        const int whereStart = words[k].end;
        for (++k; k < words.size(); ++k) {
            if (refusedAfter.contains(words[k].upper))
                return std::nullopt;
            if (words[k].upper == QLatin1String("ORDER"))
                break;
        }
        if (k < words.size())
            whereEnd = words[k].start;
        out.where = sql.mid(whereStart, whereEnd - whereStart).trimmed();
        if (out.where.isEmpty())
            return std::nullopt;
    }
    if (k >= words.size())
        return out;
    // Any other word after the table lands here and is refused, such as the alias in FROM Orders
    // O, or a JOIN.
    if (words[k].upper != QLatin1String("ORDER") || k + 1 >= words.size() || words[k + 1].upper != QLatin1String("BY"))
        return std::nullopt;
    // The sort order is checked but not handed back; the result carries only the table and the
    // condition.
    for (++k; k < words.size(); ++k)
        if (refusedAfter.contains(words[k].upper))
            return std::nullopt;
    return out;
}

// For "SELECT * FROM T WHERE A=1 OR B=2" the result is "UPDATE T SET", the assignment, "WHERE (A=1
// OR B=2)" and, if there is a filter, "AND" with the filter in parentheses. The assignment is
// inserted as given. With neither condition nor filter, the update covers the whole table.
BoundSql CalculatorUpdate(const BoundSql& source, const QString& assignment, const FilterNode& filter,
                          const FieldTypeFn& fieldType)
{
    const std::optional<PlainSelect> plain = ParsePlainSelect(source.sql);
    if (!plain)
        throw EDatabaseError(QStringLiteral("计算字段只能用于单表查询的节点（SELECT ... FROM 表 [WHERE ...]）"));
    BoundSql out;
    out.sql = QStringLiteral("UPDATE ") + plain->table + QStringLiteral(" SET ") + assignment;
    // Line breaks end a trailing comment of the source's condition or the assignment.
    if (!plain->where.isEmpty())
        out.sql += QStringLiteral("\n WHERE (") + plain->where + QStringLiteral("\n)");
    // The source's parameters are taken over before the filter is built, as its condition still
    // refers to them and the filter's own values are appended after them.
    out.params = source.params;
    out.literalParts = source.literalParts;
    if (!filter.isEmpty()) {
        if (plain->where.isEmpty())
            out.sql += QStringLiteral("\n WHERE ");
        else
            out.sql += QStringLiteral(" AND ");
        // The allocator sees the whole text so far, the assignment included.
        const QString where = FilterWhereSql(filter, fieldType, out);
        // The parentheses keep a filter of alternatives from loosening the source's condition.
        out.sql += QLatin1Char('(') + where + QLatin1Char(')');
    }
    return out;
}

QString WithoutStatementSemicolons(const QString& statement)
{
    QString inner;
    ScanSql(statement, [&inner](SqlSegment kind, const QString& text) {
        // Only semicolons in code go; those in quotes or comments stay: "SELECT ';' FROM T;"
        // becomes "SELECT ';' FROM T".
        if (kind == SqlSegment::Code) {
            QString t = text;
            t.remove(QLatin1Char(';'));
            inner += t;
        } else {
            inner += text;
        }
    });
    return inner;
}

QString DistinctValuesQuery(const QString& statement, const QString& field, int limit, bool topSyntax)
{
    // The statement becomes a subquery, in which a semicolon would be an error. The line break put
    // after it below ends a trailing comment that would otherwise swallow the closing parenthesis.
    const QString inner = WithoutStatementSemicolons(statement).trimmed();
    const QString col = BracketName(field);
    // Grouping by the column gives each value once. A limit of 0 or less means all values.
    if (limit <= 0)
        return QStringLiteral("Select ") + col + QStringLiteral(" From (") + inner + QStringLiteral("\n) A  Group by ") + col;
    // The limit goes in front as TOP or at the end as LIMIT, depending on the database's syntax.
    // It is filled into its own piece before joining, so a %1 within the statement is left alone.
    if (topSyntax)
        return QStringLiteral("Select top %1 ").arg(limit) + col + QStringLiteral(" From (") + inner +
               QStringLiteral("\n) A  Group by ") + col;
    return QStringLiteral("Select ") + col + QStringLiteral(" From (") + inner + QStringLiteral("\n) A  Group by ") + col +
           QStringLiteral(" LIMIT %1").arg(limit);
}
