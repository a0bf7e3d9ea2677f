#include "platform/db/sql_params.h"

namespace {

bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\'': case '"': case '#': case ',': case ')': case ']': case '\r': case '\n':
    case '%': case '*': case ';': case '=': case ':': case '>': case '<':
        return true;
    default:
        return false;
    }
}

bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString trimControls(const QString& s)
{
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// Length of the raw marker name starting at `from` (just after the colon).
int rawNameLength(const QString& s, int from)
{
    int i = from;
    while (i < s.size() && !isDelimiter(s[i]))
        ++i;
    return i - from;
}

}  // namespace

void ScanSql(const QString& sql, const std::function<void(SqlSegment, const QString&)>& fn)
{
    const int n = int(sql.size());
    int i = 0;
    QString code;
    auto flush = [&] {
        if (!code.isEmpty()) {
            fn(SqlSegment::Code, code);
            code.clear();
        }
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            flush();
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            fn(c == QLatin1Char('\'') ? SqlSegment::SingleQuoted : SqlSegment::DoubleQuoted, sql.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('[')) {
            flush();
            int j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char(']')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char(']')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            fn(SqlSegment::Bracketed, sql.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            flush();
            int j = i;
            while (j < n && sql[j] != QLatin1Char('\n'))
                ++j;
            fn(SqlSegment::LineComment, sql.mid(i, j - i));
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            flush();
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            fn(SqlSegment::BlockComment, sql.mid(i, j - i));
            i = j;
        } else {
            code += c;
            ++i;
        }
    }
    flush();
}

ParsedSql ParseSqlMarkers(const QString& sql, const PlaceholderFn& placeholder, const DigitNameFn& digitNameBound)
{
    auto isMarkerName = [&](const QString& raw) {
        return !allDigits(raw) || (digitNameBound && digitNameBound(raw));
    };
    ParsedSql out;
    auto addMarker = [&](const QString& name, bool quoted) {
        out.text += placeholder(int(out.names.size()));
        out.names << name;
        out.asText << quoted;
    };
    ScanSql(sql, [&](SqlSegment kind, const QString& seg) {
        if (kind == SqlSegment::SingleQuoted || kind == SqlSegment::DoubleQuoted) {
            // ':X' exactly: the whole literal is one text parameter.
            const QChar q = seg[0];
            if (seg.size() >= 3 && seg[1] == QLatin1Char(':') && seg.back() == q) {
                const QString inner = seg.mid(2, seg.size() - 3);
                const int len = rawNameLength(inner, 0);
                if (len == inner.size() && !inner.isEmpty() && isMarkerName(inner)) {
                    const QString name = trimControls(inner);
                    if (!name.isEmpty()) {
                        addMarker(name, true);
                        return;
                    }
                }
            }
            out.text += seg;
            return;
        }
        if (kind != SqlSegment::Code) {
            out.text += seg;
            return;
        }
        const int n = int(seg.size());
        int i = 0;
        while (i < n) {
            const QChar c = seg[i];
            if (c != QLatin1Char(':')) {
                out.text += c;
                ++i;
                continue;
            }
            if (i + 1 < n && seg[i + 1] == QLatin1Char(':')) {  // a cast, "::"
                out.text += QLatin1String("::");
                i += 2;
                continue;
            }
            const int len = rawNameLength(seg, i + 1);
            const QString raw = seg.mid(i + 1, len);
            const QString name = trimControls(raw);
            if (raw.isEmpty() || !isMarkerName(raw) || name.isEmpty()) {
                out.text += c;
                ++i;
                continue;
            }
            addMarker(name, false);
            // Trailing blanks/controls trimmed off the name stay in the text.
            const int keptTail = int(raw.size()) - int(raw.indexOf(name)) - int(name.size());
            out.text += raw.right(keptTail);
            i += 1 + len;
        }
    });
    return out;
}

QStringList SqlMarkerNames(const QString& sql)
{
    const ParsedSql p = ParseSqlMarkers(sql, [](int) { return QStringLiteral("?"); });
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
