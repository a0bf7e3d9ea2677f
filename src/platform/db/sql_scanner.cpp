/*
 * Cuts SQL text into adjoining spans and reads the name behind a colon. SqlSpans takes script
 * blocks out first when asked to, then scanPiece divides each stretch between them into code,
 * quotes, brackets and comments. Spans carry offsets into the text, so they have meaning only
 * together with the same string. SqlMarkerAt knows nothing of spans: its caller has to choose a
 * colon that stands where a marker may stand.
 */
#include "platform/db/sql_scanner.h"

#include <algorithm>

namespace {

char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Starts of `tag` (ASCII case ignored) in `s`, in order.
QList<qsizetype> tagStarts(QStringView s, QStringView tag)
{
    QList<qsizetype> out;
    const qsizetype n = s.size(), m = tag.size();
    // The bound keeps s[i + k] inside the text, and a text shorter than the tag gives no rounds at
    // all.
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (s[i] != u'<')
            continue;
        qsizetype k = 1;
        // Only the text is folded, so `tag` must be given in upper case.
        while (k < m && asciiUpper(s[i + k].unicode()) == tag[k].unicode())
            ++k;
        if (k == m)
            out.append(i);
    }
    return out;
}

// The end of a quoted text or bracketed name opened at `open` whose closing
// character is `close` (doubled inside: one character); `n` when never closed.
qsizetype closingOf(QStringView s, qsizetype open, QChar close, qsizetype n, bool& closed)
{
    for (qsizetype j = open + 1; j < n; ++j) {
        if (s[j] != close)
            continue;
        // In 'a''b' the quotes at 2 and 3 are a pair and are skipped; the one at 5 closes, and 6
        // is returned. The check against n keeps a pair from reaching past the piece.
        if (j + 1 < n && s[j + 1] == close) {
            ++j;
            continue;
        }
        closed = true;
        return j + 1;
    }
    closed = false;
    return n;
}

// Cuts [from, to) of `s` (no script block inside) into spans.
void scanPiece(QStringView s, qsizetype from, qsizetype to, QList<SqlSpan>& out)
{
    qsizetype code = from;  // start of the code not yet given out
    // Gives out the code waiting before b, if any, and then the span itself, so the spans stay in
    // order and leave no gap. For a'b' that is code [0, 1), then the quoted text [1, 4).
    auto give = [&](SqlSegment kind, qsizetype b, qsizetype e, bool closed) {
        if (code < b)
            out.append({SqlSegment::Code, code, b, true});
        out.append({kind, b, e, closed});
        code = e;
    };
    qsizetype i = from;
    // The first opening character decides. Since i jumps to the end of the span, a "--" inside
    // quotes or a quote inside a comment opens nothing.
    while (i < to) {
        const QChar c = s[i];
        bool closed = true;
        if (c == u'\'' || c == u'"') {
            const qsizetype e = closingOf(s, i, c, to, closed);
            give(c == u'\'' ? SqlSegment::SingleQuoted : SqlSegment::DoubleQuoted, i, e, closed);
            i = e;
        } else if (c == u'[') {
            const qsizetype e = closingOf(s, i, u']', to, closed);
            give(SqlSegment::Bracketed, i, e, closed);
            i = e;
        } else if (c == u'-' && i + 1 < to && s[i + 1] == u'-') {
            qsizetype e = i + 2;
            while (e < to && s[e] != u'\n' && s[e] != u'\r')
                ++e;
            give(SqlSegment::LineComment, i, e, true);
            i = e;
        } else if (c == u'/' && i + 1 < to && s[i + 1] == u'*') {
            qsizetype e = s.mid(0, to).indexOf(u"*/", i + 2);
            closed = e >= 0;
            e = closed ? e + 2 : to;
            give(SqlSegment::BlockComment, i, e, closed);
            i = e;
        } else {
            ++i;
        }
    }
    if (code < to)
        out.append({SqlSegment::Code, code, to, true});
}

}  // namespace

SqlScriptBlocks::SqlScriptBlocks(QStringView s)
{
    // Without an opening tag the opens can never be one ahead of the closes, so there are no
    // blocks.
    const QList<qsizetype> opens = tagStarts(s, u"<SCRIPT>");
    if (opens.isEmpty())
        return;
    const QList<qsizetype> closes = tagStarts(s, u"</SCRIPT>");
    const qsizetype closeLen = 9;
    // Walk the tags in text order; a block is open while the opens counted
    // so far are exactly one more than the closes.
    qsizetype o = 0, c = 0, from = -1;
    while (o < opens.size() || c < closes.size()) {
        // Merges the two sorted lists: the open tag is next when no closes remain or it stands
        // earlier in the text.
        const bool isOpen = c >= closes.size() || (o < opens.size() && opens[o] < closes[c]);
        const qsizetype at = isOpen ? opens[o] : closes[c];
        const bool was = o == c + 1;
        (isOpen ? o : c) += 1;
        // A second open tag inside a block ends it, as the count is then two ahead.
        // "<SCRIPT>a<SCRIPT>b</SCRIPT>c</SCRIPT>" gives [0, 9) and [27, 37): the first range stops
        // before the second open tag, and the next starts behind the first close tag.
        const bool is = o == c + 1;
        if (!was && is)
            from = isOpen ? at : at + closeLen;
        else if (was && !is)
            ranges_.append({from, isOpen ? at : at + closeLen});
    }
    // A block still open at the end of the tags runs to the end of the text.
    if (o == c + 1)
        ranges_.append({from, s.size()});
}

bool SqlScriptBlocks::contains(qsizetype pos) const
{
    for (const auto& r : ranges_)
        if (pos >= r.first && pos < r.second)
            return true;
    return false;
}

QList<SqlSpan> SqlSpans(QStringView sql, SqlScripts scripts)
{
    QList<SqlSpan> out;
    qsizetype from = 0;
    if (scripts == SqlScripts::AreBlocks) {
        const SqlScriptBlocks blocks(sql);
        for (const auto& [b, e] : blocks.ranges()) {
            // Each stretch is scanned from a fresh start, so a quote left open before a block does
            // not reach beyond it. Adjoining blocks leave an empty stretch, which adds no span.
            scanPiece(sql, from, b, out);
            out.append({SqlSegment::Script, b, e, true});
            from = e;
        }
    }
    // Covers what follows the last block, or the whole text when scripts are plain text.
    scanPiece(sql, from, sql.size(), out);
    return out;
}

void ScanSql(const QString& sql, const std::function<void(SqlSegment, const QString&)>& fn, SqlScripts scripts)
{
    for (const SqlSpan& sp : SqlSpans(sql, scripts))
        fn(sp.kind, sql.mid(sp.begin, sp.end - sp.begin));
}

bool IsSqlBlank(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace();
}

QStringView TrimSqlBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsSqlBlank(s[b]))
        ++b;
    while (e > b && IsSqlBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool IsMarkerDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'\'': case u'"': case u'#': case u',': case u')': case u']':
    case u'\r': case u'\n': case u'%': case u'*': case u';': case u'=': case u':':
    case u'>': case u'<':
        return true;
    default:
        return c.unicode() > 0x7F && c.isSpace();
    }
}

bool IsAllDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

SqlMarker SqlMarkerAt(QStringView s, qsizetype colon)
{
    SqlMarker m;
    m.colon = colon;
    qsizetype end = colon + 1;
    while (end < s.size() && !IsMarkerDelimiter(s[end]))
        ++end;
    m.end = end;
    qsizetype b = colon + 1, e = end;
    // A tab does not end the raw name but is trimmed here: in a colon, tab, "Id", tab, comma, the
    // raw name ends at 5 and the name is [2, 4).
    while (b < e && IsSqlBlank(s[b]))
        ++b;
    while (e > b && IsSqlBlank(s[e - 1]))
        --e;
    m.nameBegin = b;
    m.nameEnd = e;
    // Also true for an empty name, so hasName() is what tells the two cases apart.
    m.digits = IsAllDigits(s.mid(b, e - b));
    // Looks to both sides, so either colon of a pair is recognised whichever one the caller
    // passes.
    m.cast = (colon > 0 && s[colon - 1] == u':') || (colon + 1 < s.size() && s[colon + 1] == u':');
    return m;
}
