#pragma once
// The schema upgrade's target over a PostgreSQL database, through libpq.
// Stands in until the data-access layer's connection is adapted to
// SchemaTarget. Tables are looked for in the connection's current schema.
#include "core/schema.h"
#include "core/schema_sql.h"

struct pg_conn;

class PgSchemaTarget : public SchemaTarget {
public:
    // Connects; throws EDatabaseError (the message never holds the password).
    PgSchemaTarget(const QString& host, int port, const QString& database, const QString& user,
                   const QString& password);
    ~PgSchemaTarget() override;
    PgSchemaTarget(const PgSchemaTarget&) = delete;
    PgSchemaTarget& operator=(const PgSchemaTarget&) = delete;

    QStringList tableNames() override;
    QList<ColumnInfo> columns(const QString& table) override;
    void execute(const QString& sql, const QVariantList& params = {}) override;
    QueryResult query(const QString& sql, const QVariantList& params = {}) override;
    bool supportsTransactions() const override { return true; }
    void begin() override;
    void commit() override;
    void rollback() override;

    // Runs native PostgreSQL text as it stands ("$n" markers).
    QueryResult runNative(const QString& sql, const QVariantList& params = {});
    NativeTable nativeTable(const QString& table);

private:
    pg_conn* conn_ = nullptr;
    int depth_ = 0;
};
