#pragma once
// The schema upgrade's target over a SQLite database file, through the
// sqlite3 C API. Stands in until the data-access layer's connection is
// adapted to SchemaTarget.
#include "core/schema.h"
#include "core/schema_sql.h"

struct sqlite3;

class SqliteSchemaTarget : public SchemaTarget {
public:
    // Opens (creating when missing) the database file; throws EDatabaseError.
    explicit SqliteSchemaTarget(const QString& path);
    ~SqliteSchemaTarget() override;
    SqliteSchemaTarget(const SqliteSchemaTarget&) = delete;
    SqliteSchemaTarget& operator=(const SqliteSchemaTarget&) = delete;

    QStringList tableNames() override;
    QList<ColumnInfo> columns(const QString& table) override;
    void execute(const QString& sql, const QVariantList& params = {}) override;
    QueryResult query(const QString& sql, const QVariantList& params = {}) override;
    bool supportsTransactions() const override { return transactionalDdl_; }
    void begin() override;
    void commit() override;
    void rollback() override;

    // Runs native SQLite text as it stands (no translation).
    QueryResult runNative(const QString& sql, const QVariantList& params = {});
    // Makes the target report that schema changes cannot be rolled back, as
    // some providers do; the upgrade then takes its path without transactions.
    void setTransactionalDdl(bool on) { transactionalDdl_ = on; }
    NativeTable nativeTable(const QString& table);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    bool foreignKeysWereOn_ = false;
    bool transactionalDdl_ = true;
    void restoreForeignKeys();
};

// The kind of a SQLite column by its declared type.
FieldKind SqliteFieldKind(const QString& declaredType, bool autoIncrementKey);
