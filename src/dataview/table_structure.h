#pragma once
// The table manager's logic: the Chinese type names of columns, and the
// structure change that rebuilds a user table from an edited column list.
//
// A structure change builds the new table as the work table "TempTable"
// (one CREATE with the first 51 columns, then ALTER ... ADD of 51 columns at
// a time), copies the rows of every column that keeps an old name, drops the
// old table and renames the work table in its place, all in one transaction:
// a failure anywhere leaves the old table as it was. Keys, the auto-number,
// the defaults and NOT NULL of kept columns stay wherever their columns
// stand: a key whose columns come after the first CREATE is added by its own
// "ALTER TABLE TempTable ADD PRIMARY KEY (...)" once every column exists.
#include "platform/db/db_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TADOConnection;

// The FieldTypeName of a field type ("文本", "备注", ..., "其他").
QString FieldTypeNameOf(TFieldType type);
// The nine names the structure grid offers, in order ("其他" is not offered).
const QStringList& EditableFieldTypeNames();
// The SQL type written for a type name (beginning with a blank; empty for
// "其他" and unknown names). `length` counts characters of a text column.
QString SqlTypeOfFieldTypeName(const QString& typeName, int length);

// One row of the edited structure (a DocTblStr row).
struct StructureColumn {
    int sortId = 0;
    QString name;        // CurFieldName
    QString type;        // CurType
    int length = 0;      // CurLength
    QString oldName;     // OldFieldName: empty for a new column
    QString oldType;     // OldType
};

// The statements that create the work table from column definitions:
// "CREATE TABLE TempTable (...)" with the first 51, then one
// "ALTER TABLE TempTable ADD ..." per further 51.
QStringList WorkTableStatements(const QStringList& columnDefinitions, const QStringList& tableConstraints = {});

// Called with every statement the structure change runs, before it runs; a
// hook that throws makes the change fail there (tests).
using StructureStatementHook = std::function<void(const QString& statement)>;
void SetStructureStatementHook(StructureStatementHook hook);

// The name of the work table the change builds.
QString StructureWorkTableName();
// True when the library holds a work table left from an earlier run.
bool WorkTableExists(TADOConnection& db);

// Rebuilds `table` with `columns` (taken in sortId order). A work table left
// over is dropped first only when `dropLeftOverWorkTable` is set; otherwise
// its presence stops the change (EDatabaseError). Every error reaches the
// caller after the transaction rolled back.
void ChangeTableStructure(TADOConnection& db, const QString& table, QList<StructureColumn> columns,
                          bool dropLeftOverWorkTable);
