#pragma once
// Text routines for the SQL that developers write into a library: finding the
// colon parameters of a statement, replacing text without regard to case,
// filling the current-user constant "@^CURUSER()" and the parameter-window
// values, and telling queries from commands.
//
// Values never enter a statement's text. Routines that fill a value produce a
// BoundSql: the statement with each filled occurrence turned into a
// placeholder, plus the values to bind. A placeholder is a colon followed by
// decimal digits (":1", ":2", ...): FindParam reads no marker there, so the
// runners that ask "which parameter is left?" never see a filled one again,
// and the data-access layer binds each value by its name:
//     query->SQL->Text = b.sql;
//     for (const SqlParam& p : b.params)
//         query->Parameters->ParamByName(p.name)->setValue(p.value);
// Every filled occurrence gets a placeholder (and a value) of its own, so
// binding by name and binding by position both work. Placeholder numbers are
// chosen so that they never equal a colon-and-digits text already in the
// statement (such as the 30 of '10:30'); a blank is put beside a placeholder
// where a neighbouring character would otherwise run into its name.
//
// Comparisons without regard to case fold only the ASCII letters; other
// characters compare as they are. The routines work on characters, so a name
// always ends at a character boundary.
#include "platform/db/sql_params.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

class TParameterTable;

// SqlParam (platform/db/sql_params.h): one value to bind, the placeholder's
// name (without the colon) and its value; a null QVariant binds SQL NULL.

// A statement and the values of its placeholders.
struct BoundSql {
    QString sql;
    QList<SqlParam> params;
    // Values already filled into a quoted literal that still holds an unfilled
    // marker (say '%:A%:B%' after only A was filled). The literal becomes one
    // bound text value as soon as its last marker is filled; until then these
    // values wait here and are not for the database.
    QList<SqlParam> literalParts;

    BoundSql() = default;
    explicit BoundSql(QString text) : sql(std::move(text)) {}
    // The bound value of a placeholder, or nullptr.
    const SqlParam* param(const QString& name) const;
};

// Hands out placeholder names (numbers) that neither a value of the
// statement nor a colon and digits written in its text already use.
class PlaceholderNumbers {
public:
    explicit PlaceholderNumbers(const BoundSql& stmt);
    QString take();

private:
    qlonglong next_ = 1;
    QSet<QString> inText_;
};

// IsAllDigits, IsMarkerDelimiter and the marker rule itself are the SQL
// scanner's (platform/db/sql_scanner.h), as are quotes, brackets, comments
// and script blocks.

// The name of one parameter marker (":" followed by a name), or an empty text
// when none is left. `index` counts colons, not markers: index n looks at the
// (n+1)-th colon; a colon whose name is empty or all digits is no marker and
// the search goes on behind it with the same index. Index 0 always gives the
// first marker. The name is trimmed of blanks (IsSqlBlank).
QString FindParam(const QString& sql, int index);

// `s` with every occurrence of `oldText` (ASCII case ignored) replaced by
// `newText`; the search goes on behind each inserted text, which is never
// searched again. An empty `oldText` leaves `s` as it is.
QString RepString(const QString& s, const QString& oldText, const QString& newText);

// Every "@^CURUSER()" (any case) becomes a placeholder bound to the user name
// as text. Use this on every statement that is run. An occurrence written
// directly between quotes takes the quotes with it, and one inside a longer
// quoted literal turns the literal into one bound text value. Inside a
// script block of a statement list it becomes the quoted text literal of
// the text form, which the script reads as one string.
void UpdateSQLConstValue(BoundSql& stmt, const QString& userName);

// Text form: every "@^CURUSER()" (any case) replaced by the user name as an
// SQL text literal (between single quotes, a quote inside doubled); the text
// comes back unchanged when it holds none. Only for comparing statements as
// names (detail tables named by their statement); never for running one.
QString UpdateSQLConstValueText(const QString& s, const QString& userName);

// Fills every occurrence of the marker `name` (a whole name, ASCII case
// ignored: "A" never takes the start of ":AB") with `value`:
//  - an occurrence in the statement becomes a placeholder bound to `value`
//    as it is (a null value binds SQL NULL);
//  - an occurrence inside a quoted literal ('...' or "..."), including one
//    written directly between quotes (':X', ":X"), makes the whole literal one
//    bound text value once all its markers are filled: ':X' binds the value's
//    text, '%:X%' binds "%" + text + "%". A null value makes it NULL.
// Markers inside a script block of a statement list ("<SCRIPT>" ...
// "</SCRIPT>") are left as they are: values never enter script code.
// Returns the number of occurrences filled. An empty or all-digit name fills
// nothing.
int bindMarker(BoundSql& stmt, const QString& name, const QVariant& value);

// Fills the statement from the parameter-window values: for each entry of
// `table` in table order whose data set is `dataSetName` (trimmed, case
// ignored) and whose name is not empty, bindMarker with the value text.
void RepSQLPara(const TParameterTable& table, const QString& dataSetName, BoundSql& stmt);
BoundSql RepSQLPara(const TParameterTable& table, const QString& dataSetName, const QString& text);

// Web-address form: each whole-name marker ":" + name of the data set's
// entries replaced by the value percent-encoded as a URL component. The name
// ends where a letter, digit or "_" does not follow.
QString RepSQLParaUrl(const TParameterTable& table, const QString& dataSetName, const QString& address);

// True when the statement is to be opened as a query, false when it is to be
// executed as a command. Words are read outside quotes, brackets and
// comments: a query holds the word SELECT and none of the words INTO, UPDATE,
// CREATE, DROP, ALTER, INSERT, DELETE, or begins with the word TRANSFORM. A
// column named CreateDate or Updated is no keyword.
bool IsQueryStatement(const QString& s);

// The part of a bound statement list that `piece` (a statement cut out of
// whole.sql, say by the procedure-list splitter) holds: its text and the
// values of the placeholders it contains.
BoundSql boundSqlPart(const BoundSql& whole, const QString& piece);

class TCustomADODataSet;
class TADOQuery;
class TParameters;
// Sets the bound values on `parameters`, creating the missing ones.
void ApplyBoundValues(TParameters& parameters, const BoundSql& bound);
// Gives a query the statement and its bound values (parameters are created
// for the placeholders as needed).
void ApplyBoundSql(TADOQuery& query, const BoundSql& bound);
