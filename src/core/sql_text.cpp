/*
 * Replaces named markers and the user-name constant in SQL text by numbered placeholders whose
 * values travel beside the text, and passes those values to query parameters. bindMarker and
 * UpdateSQLConstValue collect the spans to fill and hand them to bindSpans, which puts values
 * outside quotes into params and values inside quotes into literalParts. collapseLiterals then
 * turns a quoted literal with no marker left into a single parameter. Placeholder numbers must
 * stay unique across the text and both value lists, which is the task of PlaceholderNumbers.
 * Script blocks get no parameters, since script code cannot use them.
 */
#include "core/sql_text.h"

#include "core/parameter_table.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

PlaceholderNumbers::PlaceholderNumbers(const BoundSql& stmt)
{
    // Raises the counter above each numeric name already held: after "3" and "7" it is at least 8.
    // Names that are not numbers are passed over.
    auto bump = [this](const QList<SqlParam>& ps) {
        for (const SqlParam& p : ps) {
            bool ok = false;
            const qlonglong v = p.name.toLongLong(&ok);
            if (ok && v >= next_)
                next_ = v + 1;
        }
    };
    bump(stmt.params);
    bump(stmt.literalParts);
    const QStringView s(stmt.sql);
    for (qsizetype i = s.indexOf(u':'); i >= 0; i = s.indexOf(u':', i + 1)) {
        qsizetype j = i + 1;
        while (j < s.size() && s[j].isDigit())
            ++j;
        // Digits after a colon are noted even when they are no placeholder, so in '12:30' the
        // number 30 is barred from later use.
        if (j > i + 1)
            inText_.insert(s.mid(i + 1, j - i - 1).toString());
    }
}

QString PlaceholderNumbers::take()
{
    QString n = QString::number(next_++);
    // With the counter at 3 and ":3" in the text, 4 is given out. The counter moves on with each
    // try, so a number is not given twice.
    while (inText_.contains(n))
        n = QString::number(next_++);
    return n;
}

namespace {

const QString kCurUser = QStringLiteral("@^CURUSER()");

// Folds one ASCII letter at a time. Upper-casing a whole string can change its length ("ß" becomes
// "SS"), and positions found in it would no longer fit the source.
char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

bool sameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i].unicode()) != asciiUpper(b[i].unicode()))
            return false;
    return true;
}

// Index of `needle` in `hay` from `from`, ASCII case ignored; -1 when none.
qsizetype indexOfAscii(QStringView hay, QStringView needle, qsizetype from)
{
    if (needle.isEmpty())
        return -1;
    const char16_t first = asciiUpper(needle[0].unicode());
    for (qsizetype i = std::max<qsizetype>(from, 0); i + needle.size() <= hay.size(); ++i)
        if (asciiUpper(hay[i].unicode()) == first && sameAscii(hay.mid(i, needle.size()), needle))
            return i;
    return -1;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// A quoted literal: the indexes of its opening and closing quote.
struct Literal {
    qsizetype open;
    qsizetype close;
};

// The closed '...' and "..." literals of a statement, read outside
// comments, bracketed names and script blocks (the SQL scanner's spans).
QList<Literal> scanLiterals(QStringView s)
{
    QList<Literal> out;
    // An unclosed quote is not treated as a literal. The span's end lies one past the closing
    // quote, hence the minus one.
    for (const SqlSpan& sp : SqlSpans(s, SqlScripts::AreBlocks))
        if ((sp.kind == SqlSegment::SingleQuoted || sp.kind == SqlSegment::DoubleQuoted) && sp.closed)
            out.append({sp.begin, sp.end - 1});
    return out;
}

// The literal around position `pos`, or nullptr; `lits` is in text order.
const Literal* literalAround(const QList<Literal>& lits, qsizetype pos)
{
    // Finds the first literal that opens after pos; only the one before it can enclose pos. With
    // literals at 2-6 and 10-14 and pos 12, that is the second.
    auto it = std::upper_bound(lits.cbegin(), lits.cend(), pos,
                               [](qsizetype p, const Literal& l) { return p < l.open; });
    if (it == lits.cbegin())
        return nullptr;
    --it;
    // Both comparisons are strict, so a position on a quote itself is outside.
    return (it->open < pos && pos < it->close) ? &*it : nullptr;
}

// True when ":" + digits at `colon` ends there (no further digit).
bool digitsPlaceholderAt(QStringView s, qsizetype colon, QStringView digits)
{
    if (colon + 1 + digits.size() > s.size() || s.mid(colon + 1, digits.size()) != digits)
        return false;
    // The next character must not be a digit, or ":1" would be found inside ":12".
    const qsizetype after = colon + 1 + digits.size();
    return after >= s.size() || !s[after].isDigit();
}

bool textHoldsPlaceholder(QStringView s, QStringView digits)
{
    for (qsizetype i = s.indexOf(u':'); i >= 0; i = s.indexOf(u':', i + 1))
        if (digitsPlaceholderAt(s, i, digits))
            return true;
    return false;
}

// The placeholder text between the characters `before` and `after` (null
// at the ends of the text): a blank is put before it when a word character
// precedes, and after it when the next character would otherwise continue
// its name.
QString placeholderText(QChar before, QChar after, const QString& name)
{
    // Replacing the literal in LIKE':name' without this blank would glue the keyword to the
    // placeholder; with it the text reads "LIKE :5".
    QString t;
    if (!before.isNull() && isWordChar(before))
        t += u' ';
    t += u':';
    t += name;
    if (!after.isNull() && !IsMarkerDelimiter(after))
        t += u' ';
    return t;
}

QChar charAt(QStringView s, qsizetype i)
{
    return i >= 0 && i < s.size() ? s[i] : QChar();
}

QVariant asText(const QVariant& v)
{
    // The null keeps the string type, so a NULL put into a literal is still bound as text.
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // A date inside a quoted literal is written as the database reads dates.
    if (v.typeId() == QMetaType::QDate)
        return QVariant(v.toDate().toString(Qt::ISODate));
    return QVariant(v.toString());
}

const SqlParam* findParam(const QList<SqlParam>& ps, QStringView name)
{
    for (const SqlParam& p : ps)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Turns every quoted literal that holds waiting values and no unfilled
// marker into one placeholder bound to the literal's text with the values in
// place (NULL when one of them is null).
void collapseLiterals(BoundSql& stmt)
{
    if (stmt.literalParts.isEmpty())
        return;
    QHash<QString, qsizetype> partIndex;
    // Maps a placeholder's digits to its waiting value, so numbers in a literal that are not ours
    // are left as ordinary text.
    for (qsizetype k = 0; k < stmt.literalParts.size(); ++k)
        partIndex.insert(stmt.literalParts[k].name, k);
    const QString src = stmt.sql;
    const QStringView s(src);
    PlaceholderNumbers numbers(stmt);
    QString out;
    qsizetype copied = 0;
    // Names of the values taken into a parameter; they are removed from literalParts at the end.
    QSet<QString> used;
    for (const Literal& lit : scanLiterals(s)) {
        const QChar quote = s[lit.open];
        const QStringView body = s.mid(lit.open + 1, lit.close - lit.open - 1);
        QString value;
        QStringList parts;
        bool isNull = false, hasMarker = false;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QChar c = body[i];
            // A doubled quote stands for one character, since the bound value needs no escaping:
            // 'O''Brien' gives O'Brien.
            if (c == quote && i + 1 < body.size() && body[i + 1] == quote) {
                value += c;
                ++i;
                continue;
            }
            if (c == u':') {
                qsizetype j = i + 1;
                while (j < body.size() && body[j].isDigit())
                    ++j;
                const auto found = j > i + 1 ? partIndex.constFind(body.mid(i + 1, j - i - 1).toString())
                                             : partIndex.constEnd();
                // For '%:2%' with "abc" waiting under 2, value becomes "%abc%" and the whole
                // literal becomes one new placeholder.
                if (found != partIndex.constEnd()) {
                    const SqlParam& part = stmt.literalParts[*found];
                    parts.append(part.name);
                    if (part.value.isNull())
                        isNull = true;
                    else
                        value += part.value.toString();
                    // The loop's own step then lands on the first character after the digits.
                    i = j - 1;
                    continue;
                }
                // An open marker postpones the whole literal: its text and waiting values stay,
                // and a later bindMarker call that fills the marker collapses it.
                if (SqlMarkerAt(body, i).isMarker())
                    hasMarker = true;
            }
            value += c;
        }
        if (parts.isEmpty() || hasMarker)
            continue;
        out += s.mid(copied, lit.open - copied);
        const QString name = numbers.take();
        out += placeholderText(out.isEmpty() ? QChar() : out.back(), charAt(s, lit.close + 1), name);
        copied = lit.close + 1;
        // One null part makes the whole literal NULL, whatever text surrounds it.
        stmt.params.append({name, isNull ? QVariant(QMetaType::fromType<QString>()) : QVariant(value)});
        for (const QString& p : parts)
            used.insert(p);
    }
    if (used.isEmpty())
        return;
    out += s.mid(copied);
    stmt.sql = out;
    // Removing by name is enough because bindSpans gives each occurrence its own number. Values of
    // postponed literals remain.
    stmt.literalParts.removeIf([&used](const SqlParam& p) { return used.contains(p.name); });
}

// A half-open range: end is the first position after the text to replace, unlike Literal::close,
// which is the quote itself.
struct Span {
    qsizetype start;
    qsizetype end;
};

// Fills the given spans of the statement (ascending, not overlapping) with
// `value`, as bindMarker describes.
int bindSpans(BoundSql& stmt, const QList<Span>& spans, const QVariant& value)
{
    if (spans.isEmpty())
        return 0;
    // Literals are located in the unchanged text, the same text the span positions refer to.
    const QList<Literal> lits = scanLiterals(stmt.sql);
    const QString src = stmt.sql;
    QString out;
    out.reserve(src.size());
    qsizetype copied = 0;
    PlaceholderNumbers numbers(stmt);
    // Every occurrence gets a placeholder of its own, so a consumer that
    // binds by name and one that binds by position both see one value per
    // placeholder. New numbers stay clear of the source text (stmt.sql, until
    // it is replaced below) and of the values already held.
    for (const Span& sp : spans) {
        out += QStringView(src).mid(copied, sp.start - copied);
        const QString name = numbers.take();
        // Inside quotes the placeholder gets no extra blanks, because they would become part of
        // the value.
        if (literalAround(lits, sp.start)) {
            stmt.literalParts.append({name, asText(value)});
            out += u':';
            out += name;
        } else {
            stmt.params.append({name, value});
            out += placeholderText(out.isEmpty() ? QChar() : out.back(), charAt(src, sp.end), name);
        }
        copied = sp.end;
    }
    out += QStringView(src).mid(copied);
    stmt.sql = out;
    // Done after each binding, so a literal becomes a parameter as soon as its last marker is
    // filled.
    collapseLiterals(stmt);
    return int(spans.size());
}

} // namespace

const SqlParam* BoundSql::param(const QString& name) const
{
    return findParam(params, name);
}

// The index counts colons, not markers. When the colon reached begins no marker, counting restarts
// behind it with the full index, so index 0 gives the first marker, but higher indexes may pass
// over one. A negative index or too few colons gives an empty name.
QString FindParam(const QString& sql, int index)
{
    if (index < 0)
        return {};
    qsizetype from = 0; // start of the text still searched
    for (;;) {
        // One before the start, so that the first search begins exactly at from.
        qsizetype colon = from - 1;
        for (int k = 0; k <= index; ++k) {
            colon = sql.indexOf(u':', colon + 1);
            if (colon < 0)
                return {};
        }
        const SqlMarker m = SqlMarkerAt(sql, colon);
        if (m.isMarker())
            return m.name(sql).toString();
        from = colon + 1;
    }
}

QString RepString(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return s;
    QString out;
    qsizetype copied = 0;
    // The search goes on behind the replaced text, so inserted text is not replaced again: "aa" to
    // "b" in "aaa" gives "ba".
    for (qsizetype i = indexOfAscii(s, oldText, 0); i >= 0; i = indexOfAscii(s, oldText, copied)) {
        out += QStringView(s).mid(copied, i - copied);
        out += newText;
        copied = i + oldText.size();
    }
    // A match always moves copied past zero because oldText is not empty, so zero means nothing
    // was found.
    if (copied == 0)
        return s;
    out += QStringView(s).mid(copied);
    return out;
}

QString UpdateSQLConstValueText(const QString& s, const QString& userName)
{
    if (indexOfAscii(s, kCurUser, 0) < 0)
        return s;
    QString quoted = userName;
    // Doubling the quotes keeps the name within its literal: O'Neil becomes 'O''Neil'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return RepString(s, kCurUser, u'\'' + quoted + u'\'');
}

void UpdateSQLConstValue(BoundSql& stmt, const QString& userName)
{
    if (indexOfAscii(stmt.sql, kCurUser, 0) < 0)
        return;
    // Inside a script block the constant becomes a quoted text literal, which
    // the script language reads as one string, as it did before.
    QString quoted = userName;
    quoted.replace(u'\'', QStringLiteral("''"));
    quoted = u'\'' + quoted + u'\'';
    QString text;
    qsizetype copied = 0;
    // The new text is gathered apart, so the block positions and search results stay valid during
    // this loop.
    const SqlScriptBlocks scripts(stmt.sql);
    for (qsizetype i = indexOfAscii(stmt.sql, kCurUser, 0); i >= 0;
         i = indexOfAscii(stmt.sql, kCurUser, i + kCurUser.size())) {
        if (!scripts.contains(i))
            continue;
        text += QStringView(stmt.sql).mid(copied, i - copied);
        text += quoted;
        copied = i + kCurUser.size();
    }
    if (copied > 0)
        stmt.sql = text + stmt.sql.mid(copied);
    QList<Span> spans;
    // The blocks are located again because the literals inserted above may have moved them.
    const SqlScriptBlocks outerScripts(stmt.sql);
    for (qsizetype i = indexOfAscii(stmt.sql, kCurUser, 0); i >= 0;
         i = indexOfAscii(stmt.sql, kCurUser, i + kCurUser.size()))
        if (!outerScripts.contains(i))
            spans.append({i, i + kCurUser.size()});
    // Outside scripts the name is bound as it is, without added quotes. A constant inside a quoted
    // literal becomes part of that literal's value.
    bindSpans(stmt, spans, QVariant(userName));
}

int bindMarker(BoundSql& stmt, const QString& name, const QVariant& value)
{
    const QStringView wanted = TrimSqlBlanks(name);
    // A name of digits alone could be one of the numbered placeholders, so it is refused.
    if (wanted.isEmpty() || IsAllDigits(wanted))
        return 0;
    QList<Span> spans;
    const QStringView s(stmt.sql);
    // The blocks are worked out at most once, and only if a matching marker turns up.
    std::optional<SqlScriptBlocks> scripts;
    for (qsizetype i = s.indexOf(u':'); i >= 0; i = s.indexOf(u':', i + 1)) {
        const SqlMarker m = SqlMarkerAt(s, i);
        if (m.isMarker() && sameAscii(m.name(s), wanted)) {
            // Values never enter script code: markers inside script blocks
            // are left as they are.
            if (!scripts)
                scripts.emplace(s);
            if (!scripts->contains(i))
                spans.append({i, m.end});
            // The search resumes right behind the marker, also when it was left alone in a script
            // block.
            i = m.end - 1;
        }
    }
    // The result counts filled occurrences, and 0 tells callers that loop over markers to stop.
    return bindSpans(stmt, spans, value);
}

void RepSQLPara(const TParameterTable& table, const QString& dataSetName, BoundSql& stmt)
{
    // A typed value keeps its type when bound; without one the entry's text is used. Values stay
    // out of the text, so a ":" in one is not read as a marker for a later entry.
    for (const ParameterEntry& e : table.EntriesOf(dataSetName))
        bindMarker(stmt, e.Name, e.Typed.isValid() ? e.Typed : QVariant(e.Value));
}

BoundSql RepSQLPara(const TParameterTable& table, const QString& dataSetName, const QString& text)
{
    BoundSql b(text);
    RepSQLPara(table, dataSetName, b);
    return b;
}

QString RepSQLParaUrl(const TParameterTable& table, const QString& dataSetName, const QString& address)
{
    QString s = address;
    for (const ParameterEntry& e : table.EntriesOf(dataSetName)) {
        if (e.Secret)
            continue;  // a masked value stays out of addresses and their history
        const QString marker = u':' + e.Name.trimmed();
        // Encoding turns ":" into "%3A", so an inserted value cannot be mistaken for the marker of
        // a later entry.
        const QString value = QString::fromLatin1(QUrl::toPercentEncoding(e.Value));
        QString out;
        qsizetype copied = 0;
        for (qsizetype i = indexOfAscii(s, marker, 0); i >= 0; i = indexOfAscii(s, marker, i + 1)) {
            const qsizetype end = i + marker.size();
            // With the entry "ID", the text ":ID2" is passed over and ":ID&" is replaced.
            if (end < s.size() && (s[end].isLetterOrNumber() || s[end] == u'_'))
                continue; // the start of a longer name
            out += QStringView(s).mid(copied, i - copied);
            out += value;
            copied = end;
            i = end - 1;
        }
        out += QStringView(s).mid(copied);
        s = out;
    }
    return s;
}

// Looks at whole words in code only. A leading TRANSFORM makes it a query at once; otherwise a
// command word anywhere outweighs SELECT, so "SELECT * INTO T" is a command while "SELECT
// 'DELETE'" is a query.
bool IsQueryStatement(const QString& s)
{
    static const char* const kCommandWords[] = {"INTO", "UPDATE", "CREATE", "DROP", "ALTER", "INSERT", "DELETE"};
    bool first = true, select = false;
    for (const SqlSpan& sp : SqlSpans(s)) {
        if (sp.kind == SqlSegment::LineComment || sp.kind == SqlSegment::BlockComment)
            continue;
        if (sp.kind != SqlSegment::Code) {
            // Quoted text or a bracketed name ahead of the first word means TRANSFORM can no
            // longer lead the statement.
            first = false;
            continue;
        }
        qsizetype i = sp.begin;
        while (i < sp.end) {
            const QChar c = s[i];
            if (!isWordChar(c)) {
                if (!IsSqlBlank(c))
                    first = false;
                ++i;
                continue;
            }
            qsizetype j = i;
            // The underscore belongs to a word, so a column called UPDATE_DATE is not taken for
            // UPDATE.
            while (j < sp.end && isWordChar(s[j]))
                ++j;
            const QStringView word = QStringView(s).mid(i, j - i);
            if (first && sameAscii(word, u"TRANSFORM"))
                return true;
            first = false;
            if (sameAscii(word, u"SELECT"))
                select = true;
            for (const char* w : kCommandWords)
                if (sameAscii(word, QString::fromLatin1(w)))
                    return false;
            i = j;
        }
    }
    // Text with neither SELECT nor a command word counts as no query, so RunTabledocSQLProc
    // executes it.
    return select;
}

// The piece must be cut from whole.sql as it stands, since values are matched by the placeholder
// numbers in its text. A piece holding ":12" does not receive the value of "1".
BoundSql boundSqlPart(const BoundSql& whole, const QString& piece)
{
    BoundSql part(piece);
    for (const SqlParam& p : whole.params)
        if (textHoldsPlaceholder(piece, p.name))
            part.params.append(p);
    for (const SqlParam& p : whole.literalParts)
        if (textHoldsPlaceholder(piece, p.name))
            part.literalParts.append(p);
    return part;
}

#include "platform/db/ado.h"

void ApplyBoundValues(TParameters& parameters, const BoundSql& bound)
{
    for (const SqlParam& p : bound.params) {
        // A parameter already present under the name is reused, so applying twice does not add a
        // second one.
        TParameter* param = parameters.FindParam(p.name);
        if (!param)
            param = parameters.CreateParameter(p.name, ftUnknown, p.value);
        param->setValue(p.value);
    }
}

void ApplyBoundSql(TADOQuery& query, const BoundSql& bound)
{
    // Parameters from an earlier statement are not removed here; a caller that reuses a query
    // clears them first.
    query.SQL.setText(bound.sql);
    ApplyBoundValues(query.Parameters, bound);
}
