#include "rules/sql_text.h"

#include "params/parameter_table.h"

#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

PlaceholderNumbers::PlaceholderNumbers(const BoundSql& stmt)
{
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
        if (j > i + 1)
            inText_.insert(s.mid(i + 1, j - i - 1).toString());
    }
}

QString PlaceholderNumbers::take()
{
    QString n = QString::number(next_++);
    while (inText_.contains(n))
        n = QString::number(next_++);
    return n;
}

namespace {

const QString kCurUser = QStringLiteral("@^CURUSER()");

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

bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankOrControl(s[b]))
        ++b;
    while (e > b && isBlankOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// End of the raw marker name that starts at `from` (the character after a
// colon): the first delimiter, or the end of the text.
qsizetype rawNameEnd(QStringView s, qsizetype from)
{
    qsizetype j = from;
    while (j < s.size() && !isMarkerDelimiter(s[j]))
        ++j;
    return j;
}

// A marker found at a colon: the colon's index, the end of its raw name and
// the trimmed name. Empty `name` means no marker at this colon.
struct MarkerAt {
    qsizetype colon = -1;
    qsizetype end = -1;
    QStringView name;
};

MarkerAt markerAt(QStringView s, qsizetype colon)
{
    MarkerAt m;
    m.colon = colon;
    m.end = rawNameEnd(s, colon + 1);
    const QStringView raw = s.mid(colon + 1, m.end - colon - 1);
    const bool digits = std::all_of(raw.begin(), raw.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!raw.isEmpty() && !digits)
        m.name = trimBlanks(raw);
    return m;
}

// A quoted literal: the indexes of its opening and closing quote.
struct Literal {
    qsizetype open;
    qsizetype close;
};

// At a "--" comment (to the end of the line) or a "/* */" one (to its end,
// or to the end of the text when never closed): moves `i` past it, true.
bool skipComment(QStringView s, qsizetype& i)
{
    const qsizetype n = s.size();
    if (i + 1 >= n)
        return false;
    if (s[i] == u'-' && s[i + 1] == u'-') {
        while (i < n && s[i] != u'\n' && s[i] != u'\r')
            ++i;
        return true;
    }
    if (s[i] == u'/' && s[i + 1] == u'*') {
        const qsizetype e = s.indexOf(u"*/", i + 2);
        i = e < 0 ? n : e + 2;
        return true;
    }
    return false;
}

// The terminated '...' and "..." literals of a statement, read outside
// comments ("--" to the end of the line, "/* */"), bracketed names and script
// blocks. A doubled quote inside a literal is a quote character. A quote that
// is never closed starts no literal.
QList<Literal> scanLiterals(QStringView s)
{
    QList<Literal> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'<' && sameAscii(s.mid(i, 8), u"<SCRIPT>")) {
            const qsizetype e = indexOfAscii(s, u"</SCRIPT>", i + 8);
            i = e < 0 ? n : e + 9;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j < n) {
                out.append({i, j});
                i = j + 1;
            } else {
                ++i;
            }
        } else if (skipComment(s, i)) {
        } else if (c == u'[') {
            const qsizetype e = s.indexOf(u']', i + 1);
            i = e < 0 ? n : e + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The literal around position `pos`, or nullptr; `lits` is in text order.
const Literal* literalAround(const QList<Literal>& lits, qsizetype pos)
{
    auto it = std::upper_bound(lits.cbegin(), lits.cend(), pos,
                               [](qsizetype p, const Literal& l) { return p < l.open; });
    if (it == lits.cbegin())
        return nullptr;
    --it;
    return (it->open < pos && pos < it->close) ? &*it : nullptr;
}

// True when ":" + digits at `colon` ends there (no further digit).
bool digitsPlaceholderAt(QStringView s, qsizetype colon, QStringView digits)
{
    if (colon + 1 + digits.size() > s.size() || s.mid(colon + 1, digits.size()) != digits)
        return false;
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

// The stretches of a statement list that lie inside script blocks: a
// position is inside when the text up to and including it holds "<SCRIPT>"
// exactly once more often than "</SCRIPT>" (both without regard to case).
class ScriptBlocks {
public:
    explicit ScriptBlocks(QStringView s)
    {
        struct Mark {
            qsizetype pos;
            bool open;
        };
        QList<Mark> marks;
        for (qsizetype i = indexOfAscii(s, u"<SCRIPT>", 0); i >= 0; i = indexOfAscii(s, u"<SCRIPT>", i + 1))
            marks.append({i + 7, true}); // counted from the tag's last character on
        for (qsizetype i = indexOfAscii(s, u"</SCRIPT>", 0); i >= 0; i = indexOfAscii(s, u"</SCRIPT>", i + 1))
            marks.append({i + 8, false});
        std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.pos < b.pos; });
        qsizetype open = 0, close = 0, from = -1;
        for (const Mark& m : marks) {
            const bool was = open == close + 1;
            (m.open ? open : close) += 1;
            const bool is = open == close + 1;
            if (!was && is)
                from = m.pos;
            else if (was && !is)
                ranges_.append({from, m.pos});
        }
        if (open == close + 1)
            ranges_.append({from, s.size()});
    }
    bool contains(qsizetype pos) const
    {
        for (const auto& r : ranges_)
            if (pos >= r.first && pos < r.second)
                return true;
        return false;
    }

private:
    QList<std::pair<qsizetype, qsizetype>> ranges_;
};

// The placeholder text between the characters `before` and `after` (null
// at the ends of the text): a blank is put before it when a word character
// precedes, and after it when the next character would otherwise continue
// its name.
QString placeholderText(QChar before, QChar after, const QString& name)
{
    QString t;
    if (!before.isNull() && isWordChar(before))
        t += u' ';
    t += u':';
    t += name;
    if (!after.isNull() && !isMarkerDelimiter(after))
        t += u' ';
    return t;
}

QChar charAt(QStringView s, qsizetype i)
{
    return i >= 0 && i < s.size() ? s[i] : QChar();
}

QVariant asText(const QVariant& v)
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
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
    for (qsizetype k = 0; k < stmt.literalParts.size(); ++k)
        partIndex.insert(stmt.literalParts[k].name, k);
    const QString src = stmt.sql;
    const QStringView s(src);
    PlaceholderNumbers numbers(stmt);
    QString out;
    qsizetype copied = 0;
    QSet<QString> used;
    for (const Literal& lit : scanLiterals(s)) {
        const QChar quote = s[lit.open];
        const QStringView body = s.mid(lit.open + 1, lit.close - lit.open - 1);
        QString value;
        QStringList parts;
        bool isNull = false, hasMarker = false;
        for (qsizetype i = 0; i < body.size(); ++i) {
            const QChar c = body[i];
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
                if (found != partIndex.constEnd()) {
                    const SqlParam& part = stmt.literalParts[*found];
                    parts.append(part.name);
                    if (part.value.isNull())
                        isNull = true;
                    else
                        value += part.value.toString();
                    i = j - 1;
                    continue;
                }
                if (!markerAt(body, i).name.isEmpty())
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
        stmt.params.append({name, isNull ? QVariant(QMetaType::fromType<QString>()) : QVariant(value)});
        for (const QString& p : parts)
            used.insert(p);
    }
    if (used.isEmpty())
        return;
    out += s.mid(copied);
    stmt.sql = out;
    stmt.literalParts.removeIf([&used](const SqlParam& p) { return used.contains(p.name); });
}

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
    collapseLiterals(stmt);
    return int(spans.size());
}

} // namespace

const SqlParam* BoundSql::param(const QString& name) const
{
    return findParam(params, name);
}

bool IsAllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isMarkerDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'\'': case u'"': case u'#': case u',': case u')': case u']':
    case u'\r': case u'\n': case u'%': case u'*': case u';': case u'=': case u':':
    case u'>': case u'<':
        return true;
    default:
        return false;
    }
}

QString FindParam(const QString& sql, int index)
{
    if (index < 0)
        return {};
    qsizetype from = 0; // start of the text still searched
    for (;;) {
        qsizetype colon = from - 1;
        for (int k = 0; k <= index; ++k) {
            colon = sql.indexOf(u':', colon + 1);
            if (colon < 0)
                return {};
        }
        const MarkerAt m = markerAt(sql, colon);
        const qsizetype rawLen = m.end - colon - 1;
        if (rawLen > 0 && !IsAllDigits(sql.mid(colon + 1, rawLen)))
            return m.name.toString();
        from = colon + 1;
    }
}

QString RepString(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return s;
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = indexOfAscii(s, oldText, 0); i >= 0; i = indexOfAscii(s, oldText, copied)) {
        out += QStringView(s).mid(copied, i - copied);
        out += newText;
        copied = i + oldText.size();
    }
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
    const ScriptBlocks scripts(stmt.sql);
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
    const ScriptBlocks outerScripts(stmt.sql);
    for (qsizetype i = indexOfAscii(stmt.sql, kCurUser, 0); i >= 0;
         i = indexOfAscii(stmt.sql, kCurUser, i + kCurUser.size()))
        if (!outerScripts.contains(i))
            spans.append({i, i + kCurUser.size()});
    bindSpans(stmt, spans, QVariant(userName));
}

int bindMarker(BoundSql& stmt, const QString& name, const QVariant& value)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty() || IsAllDigits(wanted))
        return 0;
    QList<Span> spans;
    const QStringView s(stmt.sql);
    std::optional<ScriptBlocks> scripts;
    for (qsizetype i = s.indexOf(u':'); i >= 0; i = s.indexOf(u':', i + 1)) {
        const MarkerAt m = markerAt(s, i);
        if (!m.name.isEmpty() && sameAscii(m.name, wanted)) {
            // Values never enter script code: markers inside script blocks
            // are left as they are.
            if (!scripts)
                scripts.emplace(s);
            if (!scripts->contains(i))
                spans.append({i, m.end});
            i = m.end - 1;
        }
    }
    return bindSpans(stmt, spans, value);
}

void RepSQLPara(const TParameterTable& table, const QString& dataSetName, BoundSql& stmt)
{
    for (const ParameterEntry& e : table.EntriesOf(dataSetName))
        bindMarker(stmt, e.Name, QVariant(e.Value));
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
        const QString marker = u':' + e.Name.trimmed();
        const QString value = QString::fromLatin1(QUrl::toPercentEncoding(e.Value));
        QString out;
        qsizetype copied = 0;
        for (qsizetype i = indexOfAscii(s, marker, 0); i >= 0; i = indexOfAscii(s, marker, i + 1)) {
            const qsizetype end = i + marker.size();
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

bool IsQueryStatement(const QString& s)
{
    static const char* const kCommandWords[] = {"INTO", "UPDATE", "CREATE", "DROP", "ALTER", "INSERT", "DELETE"};
    const qsizetype n = s.size();
    bool first = true, select = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && !(s[j] == c && !(j + 1 < n && s[j + 1] == c)))
                j += (s[j] == c) ? 2 : 1;
            i = j + 1;
            first = false;
        } else if (c == u'[') {
            const qsizetype e = s.indexOf(u']', i + 1);
            i = e < 0 ? n : e + 1;
            first = false;
        } else if (skipComment(s, i)) {
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s[j]))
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
        } else {
            if (!isBlankOrControl(c))
                first = false;
            ++i;
        }
    }
    return select;
}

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
        TParameter* param = parameters.FindParam(p.name);
        if (!param)
            param = parameters.CreateParameter(p.name, ftUnknown, p.value);
        param->setValue(p.value);
    }
}

void ApplyBoundSql(TADOQuery& query, const BoundSql& bound)
{
    query.SQL.setText(bound.sql);
    ApplyBoundValues(query.Parameters, bound);
}
