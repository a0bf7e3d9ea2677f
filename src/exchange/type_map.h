#pragma once
// The column type map of the exchange subsystem and the copies of whole
// tables between databases that use it: transfer packages, the whole-table
// copy, item backups and restores, and the upsizing.
//
// `SQLTypeMap` gives the column type text, in the system's DDL, with which a
// table is created in another database; the data-access layer translates it
// for the provider (PostgreSQL: boolean flags, numeric(19,4), timestamp,
// bytea, double precision; SQLite keeps the declared types and reads them
// back as the same kinds).
//
// Copies move typed values: NULL stays NULL, blobs byte for byte, numbers
// and dates as values. Auto-number columns keep their values, and the
// target's counter is moved past them afterwards, because AutoIDs are
// referenced by links, menus and pictures.
#include "platform/db/db_types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TADOConnection;
class TDataSet;

// Outward: tables created outside the data library (packages, backups,
// upsizing, "==>>"). Inward: a table the whole-table copy creates inside the
// library ("<<==").
enum class TypeMapForm { Outward, Inward };

// The column type text for a field type and declared size, beginning with a
// blank; empty for a type the map does not know.
QString SQLTypeMap(TFieldType type, int size, TypeMapForm form = TypeMapForm::Outward);

// A column of a table to create: its name, field type and declared size.
struct CopyColumn {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};
// The fields of an open data set, in field order.
QList<CopyColumn> CopyColumnsOf(const TDataSet& dataSet);

// "CREATE TABLE [t] ([a] type,[b] type,...)" with one map form for every
// column. Throws EDatabaseError naming the first column whose type the map
// does not know (nothing would be created), and for an empty column list.
QString CreateTableSql(const QString& table, const QList<CopyColumn>& columns, TypeMapForm form);

// Refuses (EDatabaseError) a table name that cannot be a table's name: empty
// or holding control characters. Every other name is bracketed wherever it
// is used.
void CheckTransferTableName(const QString& name);

// What a copy reports while it runs: rows written so far, rows in all.
using RowProgress = std::function<void(int done, int total)>;

// Appends the rows of `source` (all it yields, first to last, as its filter
// shows them; only the current one when `currentOnly`) to the existing
// table `table` of `target`: each target column takes the typed value of the
// source field of the same name (names compared without regard to case);
// target columns without one are left to their defaults. Auto-numbers keep
// their values; the target's counters are moved past them. Runs in the
// caller's transaction. Returns the rows written.
int AppendRows(TDataSet& source, TADOConnection& target, const QString& table, bool currentOnly = false,
               const RowProgress& progress = {});

// Creates `targetTable` in `target` with the columns of `sourceTable` (types
// by the map in `form`) and copies every row, in one transaction of
// `target`: on failure neither table nor rows are left there. Returns the
// rows copied.
int CopyWholeTable(TADOConnection& source, const QString& sourceTable, TADOConnection& target,
                   const QString& targetTable, TypeMapForm form, const RowProgress& progress = {});

// The table of `names` equal to `name` without regard to case, empty when
// none is.
QString FindTableName(const QStringList& names, const QString& name);

// True when two connection strings reach the same database: the same file
// for the library-file providers, the same host, port and database for a
// server.
bool SameDatabase(const QString& connectionStringA, const QString& connectionStringB);
