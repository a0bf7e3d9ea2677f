#pragma once
// Transfer packages: small library-format files (".Pak") that carry rows of
// one installation's node to another. The export writes a new table of a
// package from the current node's data; the import appends a package
// table's rows to the current node through its record events.
#include "exchange/type_map.h"

#include <QString>
#include <QStringList>

class TADOConnection;
class TDataSet;

// Filter of the package dialogs.
extern const char* const kPackageFilter;

// The connection strings tried, in order, to open a package.
QStringList PackageConnectionStrings(const QString& path);
// Closes `connection` and opens the package with the first of those strings
// that connects; false when none does (the connection is then closed).
bool OpenPackage(TADOConnection& connection, const QString& path);
// The package's tables (the engine's own left out).
QStringList PackageTableNames(TADOConnection& connection);
// A chosen file name with ".Pak" appended when it holds no ".".
QString PackageFileName(const QString& chosen);

// What an export writes.
enum class ExportKind { None = -1, CurrentRecord = 0, CurrentContent = 1, CurrentTable = 2 };

// Creates `table` in the package with `columns` and copies the rows of
// `node` (its current record only for ExportKind::CurrentRecord), in one
// transaction of the package. Returns the rows written. Refuses an empty
// node for the current record, a table name that is no name, and columns
// whose type has no column type.
int ExportToPackage(TADOConnection& package, const QString& table, TDataSet& node, const QList<CopyColumn>& columns,
                    ExportKind kind);

// Appends the rows of the package table to `node` (the node's master data
// set), one record at a time through Append and Post, so the node's rules,
// procedures and change log run for each as for a record saved by hand.
// Fields are matched by name without regard to case; auto-number and
// read-only fields of the node are left to it. A row whose post fails (an
// error, or a rule that refuses it) stops the import there: the rows before
// it stay, the refused record is cancelled, and the error says how many were
// imported. Returns the rows imported.
int ImportFromPackage(TADOConnection& package, const QString& table, TDataSet& node, const RowProgress& progress = {});
