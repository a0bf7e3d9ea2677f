/*
 * Turns colon markers into placeholders and gathers their names in a parallel list. SqlSpans cuts
 * the text first: a closed quoted span may be one whole marker, code spans are walked character by
 * character, and other spans are copied as they are. Each placeholder adds one entry to names and
 * one to asText, so a name used twice takes two positions.
 */
#include "platform/db/sql_params.h"

ParsedSql ParseSqlMarkers(const QString& sql, const PlaceholderFn& placeholder, const DigitNameFn& digitNameBound,
                          SqlScripts scripts)
{
    const QStringView s(sql);
    // An all-digit name needs digitNameBound to accept it; the callback is tested first because
    // calling an empty std::function throws.
    auto isMarker = [&](const SqlMarker& m) {
        return m.hasName() && !m.cast && (!m.digits || (digitNameBound && digitNameBound(m.name(s).toString())));
    };
    ParsedSql out;
    auto addMarker = [&](const SqlMarker& m, bool quoted) {
        // The size is read before the name is appended, so the first marker gets index 0.
        out.text += placeholder(int(out.names.size()));
        out.names << m.name(s).toString();
        out.asText << quoted;
    };
    for (const SqlSpan& sp : SqlSpans(s, scripts)) {
        const QStringView seg = s.mid(sp.begin, sp.end - sp.begin);
        if ((sp.kind == SqlSegment::SingleQuoted || sp.kind == SqlSegment::DoubleQuoted) && sp.closed) {
            // ':X' exactly: the whole literal is one text parameter.
            if (seg.size() >= 3 && seg[1] == u':') {
                const SqlMarker m = SqlMarkerAt(s, sp.begin + 1);
                // In ':Name' the span is [0, 7) and the marker starts at 1 and ends at 6, just
                // before the closing quote. In ':a b' the blank ends the marker early, so the
                // literal is copied whole.
                if (m.end == sp.end - 1 && isMarker(m)) {
                    addMarker(m, true);
                    continue;
                }
            }
            out.text += seg;
            continue;
        }
        if (sp.kind != SqlSegment::Code) {
            out.text += seg;
            continue;
        }
        qsizetype i = sp.begin;
        while (i < sp.end) {
            const QChar c = s[i];
            if (c != u':') {
                out.text += c;
                ++i;
                continue;
            }
            if (i + 1 < sp.end && s[i + 1] == u':') {  // a cast, "::"
                out.text += QLatin1String("::");
                i += 2;
                continue;
            }
            // The raw name ends with the code span at the latest.
            const SqlMarker m = SqlMarkerAt(s.mid(0, sp.end), i);
            // Just the colon is copied here; the loop then copies what follows, so "12:30" comes
            // out intact.
            if (!isMarker(m)) {
                out.text += c;
                ++i;
                continue;
            }
            addMarker(m, false);
            // Blanks trimmed off the end of the name stay in the text.
            out.text += s.mid(m.nameEnd, m.end - m.nameEnd);
            i = m.end;
        }
    }
    return out;
}

QStringList SqlMarkerNames(const QString& sql, SqlScripts scripts)
{
    // The placeholder text is thrown away, and without digitNameBound all-digit names are left
    // out.
    const ParsedSql p = ParseSqlMarkers(sql, [](int) { return QStringLiteral("?"); }, {}, scripts);
    QStringList names;
    for (const QString& n : p.names) {
        bool seen = false;
        for (const QString& m : names)
            if (m.compare(n, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        if (!seen)
            names << n;
    }
    return names;
}
