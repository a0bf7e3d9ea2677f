#pragma once
// Colon markers in statements. The layer finds ":Name" markers itself and
// binds their values positionally, so values never enter statement text.
//
// A marker is a colon followed by a name that runs to the first blank, "'",
// double quote, "#", ",", ")", "]", line break, "%", "*", ";", "=", ":", ">"
// or "<" (then trimmed); an empty or all-digit name is no marker ("12:30").
// Colons inside quoted text, bracketed names and comments are no markers,
// and a doubled colon ("x::int", a PostgreSQL cast) is left as it is. A
// marker written directly between two quotes of one kind (':X' or ":X")
// takes the quotes with it and is bound as text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct ParsedSql {
    QString text;         // the statement with each marker replaced by a placeholder
    QStringList names;    // marker name of each placeholder, in order
    QList<bool> asText;   // per placeholder: written between quotes, bind as text
};

// Renders the placeholder of the i-th (0-based) marker: "?" for SQLite and
// ODBC, "$1", "$2"... for PostgreSQL.
using PlaceholderFn = std::function<QString(int index)>;

// An all-digit name (":1") is no marker unless `digitNameBound` says the
// caller binds a value under that name: the system's runners fill markers
// with such placeholders, which they themselves never take for a marker.
using DigitNameFn = std::function<bool(const QString& name)>;
ParsedSql ParseSqlMarkers(const QString& sql, const PlaceholderFn& placeholder, const DigitNameFn& digitNameBound = {});
// Distinct marker names in order of first appearance (compared without regard to ASCII case).
QStringList SqlMarkerNames(const QString& sql);

// Kinds of text the statement scanner tells apart.
enum class SqlSegment { Code, SingleQuoted, DoubleQuoted, Bracketed, LineComment, BlockComment };
// Walks the statement and calls `fn` for every segment (quotes and brackets included in the text).
void ScanSql(const QString& sql, const std::function<void(SqlSegment, const QString&)>& fn);

// Values of named parameters, matched without regard to ASCII case.
struct SqlParam {
    QString name;
    QVariant value;
};
using SqlParams = QList<SqlParam>;
