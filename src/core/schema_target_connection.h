#pragma once
// The schema upgrade's target over an open connection of the data-access
// layer: the library's own connection (DataMdl->ADOConnection), so the
// upgrade runs on the same connection, login and transaction as everything
// else. On SQLite the statements of the system's DDL are translated by
// TranslateSchemaSql (table rebuilds for ALTER COLUMN and added keys); on
// PostgreSQL the layer's own DDL translation runs them. Structure tests read
// the fields of "SELECT * FROM t WHERE 1=2" (QueriedColumns); on SQLite they
// come from the table's declared columns instead, with the same types and
// without opening a query.
#include "core/schema.h"
#include "core/schema_sql.h"

#include <memory>
#include <vector>

class TADOConnection;
class TransactionGuard;

// A table's columns as the fields of "SELECT * FROM t WHERE 1=2" on the
// connection show them; throws EDatabaseError when the table cannot be read.
QList<ColumnInfo> QueriedColumns(TADOConnection& connection, const QString& table);

class ConnectionSchemaTarget : public SchemaTarget {
public:
    // The connection must stay alive while the target is used; it is opened
    // when it is closed.
    explicit ConnectionSchemaTarget(TADOConnection& connection);
    ~ConnectionSchemaTarget() override;
    ConnectionSchemaTarget(const ConnectionSchemaTarget&) = delete;
    ConnectionSchemaTarget& operator=(const ConnectionSchemaTarget&) = delete;

    QStringList tableNames() override;
    QList<ColumnInfo> columns(const QString& table) override;
    void execute(const QString& sql, const QVariantList& params = {}) override;
    QueryResult query(const QString& sql, const QVariantList& params = {}) override;
    bool supportsTransactions() const override { return true; }
    void begin() override;
    void commit() override;
    void rollback() override;

    SqlBackend backend() const { return backend_; }

private:
    NativeTable nativeTable(const QString& table);
    // A statement in the system's DDL, translated by the layer.
    void runTranslated(const QString& statement, const QVariantList& params);
    // A statement already in the provider's SQL.
    void runNative(const QString& statement, const QVariantList& params);

    TADOConnection& c_;
    SqlBackend backend_ = SqlBackend::SQLite;
    std::vector<std::unique_ptr<TransactionGuard>> transactions_;
};

// The back end whose dialect a connection's provider speaks: SQLite for the
// Jet providers (and, as the nearest standard dialect, ODBC sources),
// PostgreSQL for the PostgreSQL provider.
SqlBackend BackendOfConnection(const TADOConnection& connection);

// The kind of field the upgrade sees for a data-access field type.
FieldKind FieldKindOf(int fieldType);
