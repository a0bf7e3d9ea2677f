#pragma once
// Colon markers in statements. The layer finds ":Name" markers itself and
// binds their values positionally, so values never enter statement text.
//
// Markers, quotes, brackets and comments are read by the one SQL scanner
// (platform/db/sql_scanner.h): a marker is a colon and a name that runs to
// the first delimiter, trimmed of blanks; an empty or all-digit name is no
// marker ("12:30"). Colons inside quoted text, bracketed names and comments
// are no markers, and a doubled colon ("x::int", a PostgreSQL cast) is left
// as it is. A marker written directly between two quotes of one kind (':X'
// or ":X") takes the quotes with it and is bound as text.
#include "platform/db/sql_scanner.h"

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
// With SqlScripts::AreBlocks, script blocks are copied as they are and their
// colons are no markers.
ParsedSql ParseSqlMarkers(const QString& sql, const PlaceholderFn& placeholder, const DigitNameFn& digitNameBound = {},
                          SqlScripts scripts = SqlScripts::AreText);
// Distinct marker names in order of first appearance (compared without regard to ASCII case).
QStringList SqlMarkerNames(const QString& sql, SqlScripts scripts = SqlScripts::AreText);

// Values of named parameters, matched without regard to ASCII case.
struct SqlParam {
    QString name;
    QVariant value;
};
using SqlParams = QList<SqlParam>;
