#pragma once
// Internal: the provider drivers below the data-access layer. One driver
// object per open connection; statements arrive with native placeholders and
// positional values. Nothing above platform/db uses this header.
#include "platform/db/db_types.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <string_view>
#include <vector>

namespace qdb {

struct RowStore;

// What a provider's SQL looks like: read by the translator and the
// write-back code, so no code elsewhere asks which provider it talks to.
struct Dialect {
    enum Kind { SQLite, PostgreSQL, ODBC };
    Kind kind = SQLite;
    QString name;                // provider name for messages
    bool numberedPlaceholders = false;  // "$1" instead of "?"
    bool supportsReturning = true;      // INSERT ... RETURNING
    bool bracketsNative = true;         // accepts [name]
    // Yes/no columns never hold null as far as readers can tell: a stored
    // null reads as false (the embedded library, whose original engine had
    // no null flags). Write-back then matches a false by value or by null.
    bool nullFlagsReadFalse = false;
    QString placeholder(int index) const
    {
        return numberedPlaceholders ? QStringLiteral("$%1").arg(index + 1) : QStringLiteral("?");
    }
    QString quote(const QString& name) const;
};

// Column of a result, with what the layer needs to write rows back.
struct ColumnMeta {
    QString name;
    QString declType;      // declared type as the catalogue reads it
    QString table;         // base table of the column, empty for expressions
    QString origin;        // base column name
    TFieldType type = ftUnknown;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool autoInc = false;
    bool autoIncTakesValues = false;  // see TableColumn
    bool primaryKey = false;
    bool notNull = false;
};

// Where a read of a result's rows into a store stands.
struct LoadProgress {
    std::vector<uint8_t> undecided;  // expression columns whose type the first value decides
    bool anyUndecided = false;
    size_t rows = 0;                 // rows read
    int maxRecords = 0;              // > 0: no more rows than this
    qint64 expectedRows = 0;         // the storage was sized for this many (0: unknown)
    bool done = false;               // every row is read
};
// After the last row: columns no value decided become texts.
void finishRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress);

// Native kind of one value in a result row.
enum class NativeKind : uint8_t { Null, Int, Float, Text, Blob };

// A forward cursor over the rows of a query.
class Result {
public:
    virtual ~Result() = default;
    virtual const std::vector<ColumnMeta>& columns() const = 0;
    virtual bool next() = 0;
    virtual NativeKind kind(int col) = 0;
    virtual qint64 int64(int col) = 0;
    virtual double float64(int col) = 0;
    // UTF-8 text / raw bytes, valid until next().
    virtual std::string_view text(int col) = 0;
    virtual std::string_view blob(int col) = 0;
    // Reads the rows (up to maxRecords when > 0) into the store: beginLoad
    // sets up its columns (`expectedRows` > 0 sizes the storage up front),
    // loadRows reads up to `limit` more rows and returns how many (after the
    // last, progress.done is set); loadAll does both at once.
    virtual void beginLoad(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, int maxRecords,
                           qint64 expectedRows);
    virtual size_t loadRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, size_t limit);
    void loadAll(RowStore& store, std::vector<ColumnMeta>& meta, int maxRecords, qint64 expectedRows);
    // Number of rows when the provider knows it already, else -1.
    virtual qint64 rowCountHint() const { return -1; }
    // Whether the rows after the first may be read on another thread than
    // the one that ran the query (the result reads on a connection of its
    // own, which nothing else uses meanwhile).
    virtual bool readableOnAnotherThread() const { return false; }
};

struct TableColumn {
    QString name;
    QString declType;
    bool primaryKey = false;
    bool autoInc = false;
    // An auto-number that also takes a value written to it (SQLite's row id
    // column without AUTOINCREMENT), so it is not read-only.
    bool autoIncTakesValues = false;
    bool notNull = false;
    QString defaultValue;
};

class Driver {
public:
    virtual ~Driver() = default;
    virtual const Dialect& dialect() const = 0;
    // Runs a query; the statement uses native placeholders.
    virtual std::unique_ptr<Result> query(const QString& sql, const QVariantList& params) = 0;
    // Runs a query whose rows may be read a little at a time while this
    // connection goes on with other statements, writes included: the rows
    // are those of the moment the query ran, and reading them holds back no
    // write of this connection or of the program's other connections.
    // nullptr when the provider cannot do that for this statement (then its
    // rows are read at once with query()).
    virtual std::unique_ptr<Result> snapshotQuery(const QString& sql, const QVariantList& params)
    {
        (void)sql;
        (void)params;
        return nullptr;
    }
    // The state of the data now: two equal stamps mean that nothing changed
    // in between, no row and no table, through this connection or any
    // other. Empty when the provider cannot tell.
    using ChangeStamp = std::array<qint64, 4>;
    virtual std::optional<ChangeStamp> changeStamp() { return std::nullopt; }
    // Runs a command; returns the rows affected (-1 when unknown).
    virtual qint64 exec(const QString& sql, const QVariantList& params) = 0;
    // Runs several statements without parameters (a script).
    virtual void execScript(const QString& sql) = 0;
    // The parameters the database reads in one statement (native placeholders
    // such as "?", "?2", "@name" or "$1"), in the order of their index: the
    // statement is prepared only, nothing runs. A placeholder without a name
    // is named "?" and its index ("?3"). A provider that cannot tell reports
    // none.
    virtual QStringList statementParameters(const QString& sql)
    {
        (void)sql;
        return {};
    }
    virtual QStringList tableNames(bool systemTables) = 0;
    virtual std::vector<TableColumn> tableColumns(const QString& table) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;
    // Begins a write transaction, waiting up to `waitMs` while another user's
    // change holds the database; `waiting` is called now and then during the
    // wait with the milliseconds waited so far. Throws EDatabaseBusy when the
    // wait runs out.
    virtual void beginWaiting(int waitMs, const std::function<void(int elapsedMs)>& waiting)
    {
        (void)waitMs;
        (void)waiting;
        begin();
    }
    // Yes/no columns read a stored null as null from now on (a provider
    // whose flags read null as false reads them as stored).
    virtual void keepNullFlags() {}
    // True when the data can only be read (a read-only library file or folder).
    virtual bool readOnly() const { return false; }
    // Where the data lives, for messages (file path, host/database).
    virtual QString location() const = 0;
    // Whether the server dropped the connection (the next statement makes it
    // again); a commit that failed so may or may not have been kept.
    virtual bool connectionLost() const { return false; }
};

// A failed statement: `message` is what the user is shown (what failed, in
// words); the statement itself goes to the diagnostic log only.
void logFailedStatement(const QString& message, const QString& sql);

// Opens the drivers. Errors are EDatabaseError naming the provider and place.
std::unique_ptr<Driver> openSqlite(const QString& path, bool create, int busyTimeoutMs);
std::unique_ptr<Driver> openPostgres(const QString& host, int port, const QString& database,
                                     const QString& user, const QString& password, int connectTimeout);
std::unique_ptr<Driver> openOdbc(const QString& odbcConnectString, const QString& user, const QString& password);

// Marks the key column a SQLite table numbers itself, from the columns in
// table order and the table's CREATE statement: a lone key column declared
// "INTEGER" is the row id (it numbers new rows and takes values written to
// it), unless the table is WITHOUT ROWID; with AUTOINCREMENT it only numbers.
void MarkSqliteNumberingKey(std::vector<TableColumn>& columns, const QString& tableSql);

// Text form of a date/time for storage in a text-typed provider.
QString dateTimeText(const QVariant& v);
// Reads the date/time forms the providers return (ISO text, OLE day numbers).
QDateTime parseDateTimeText(std::string_view text, bool* ok);

}  // namespace qdb
