#include "core/schema_target_connection.h"
#include "core/schema_target_common.h"

#include "platform/db/ado.h"
#include "platform/db/db_driver.h"
#include "platform/db/db_types.h"
#include "platform/errors.h"

namespace {

const QString kParamPrefix = QStringLiteral("qelor_p");

// The upgrade writes positional "?" markers; the connection binds named ones.
// Every "?" outside quotes, brackets and comments becomes ":qelor_pN".
QString namedMarkers(const QString& sql, int& count)
{
    QString out;
    out.reserve(sql.size() + 16);
    ScanSql(sql, [&](SqlSegment kind, const QString& segment) {
        if (kind != SqlSegment::Code) {
            out += segment;
            return;
        }
        for (QChar ch : segment) {
            if (ch == QLatin1Char('?')) {
                // The blank ends the marker's name whatever follows.
                out += QLatin1Char(':') + kParamPrefix + QString::number(++count) + QLatin1Char(' ');
            } else {
                out += ch;
            }
        }
    });
    return out;
}

SqlParams namedValues(const QVariantList& params)
{
    SqlParams out;
    for (int i = 0; i < params.size(); ++i)
        out.append({kParamPrefix + QString::number(i + 1), params[i]});
    return out;
}

bool isPostgresProviderName(const QString& provider)
{
    const QString p = provider.trimmed();
    return p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
           p.startsWith(QLatin1String("PostgreSQL."), Qt::CaseInsensitive) ||
           p.compare(QLatin1String("PGSQL"), Qt::CaseInsensitive) == 0 ||
           p.compare(QLatin1String("PostgreSQL OLE DB Provider"), Qt::CaseInsensitive) == 0;
}

} // namespace

SqlBackend BackendOfConnection(const TADOConnection& connection)
{
    return isPostgresProviderName(connection.Provider()) ? SqlBackend::PostgreSQL : SqlBackend::SQLite;
}

FieldKind FieldKindOf(int fieldType)
{
    switch (TFieldType(fieldType)) {
    case ftString: return FieldKind::Text;
    case ftWideString: return FieldKind::Text;
    case ftFixedChar:
    case ftFixedWideChar: return FieldKind::FixedWideText;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: return FieldKind::Integer;
    case ftBoolean: return FieldKind::Boolean;
    case ftFloat: return FieldKind::Float;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return FieldKind::BCD;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return FieldKind::DateTime;
    case ftAutoInc: return FieldKind::AutoInc;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob: return FieldKind::Blob;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return FieldKind::Memo;
    case ftWideMemo: return FieldKind::WideMemo;
    default: return FieldKind::Other;
    }
}

ConnectionSchemaTarget::ConnectionSchemaTarget(TADOConnection& connection) : c_(connection)
{
    if (!c_.Connected())
        c_.Open();
    backend_ = BackendOfConnection(c_);
}

ConnectionSchemaTarget::~ConnectionSchemaTarget()
{
    // Unfinished transactions roll back, innermost first.
    while (!transactions_.empty())
        transactions_.pop_back();
}

QStringList ConnectionSchemaTarget::tableNames() { return c_.TableNames(); }

namespace {
// A column as the upgrade compares it: a text column without a length holds
// any length, so it is a memo.
ColumnInfo columnInfo(const QString& name, TFieldType type, int size)
{
    ColumnInfo c;
    c.name = name;
    c.kind = FieldKindOf(type);
    if (c.kind == FieldKind::Text || c.kind == FieldKind::FixedWideText) {
        c.size = size;
        if (c.size <= 0)
            c.kind = FieldKind::Memo;
        else
            c.dataSize = c.size + 1;
    }
    return c;
}
}  // namespace

QList<ColumnInfo> QueriedColumns(TADOConnection& connection, const QString& table)
{
    TADOQuery q;
    q.setConnection(&connection);
    q.ParamCheck = false;
    q.SQL.setText(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(QuoteIdentifier(BackendOfConnection(connection), table)));
    q.Open();
    QList<ColumnInfo> cols;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TField* f = q.Fields[i];
        cols << columnInfo(f->FieldName(), f->DataType(), f->Size());
    }
    q.Close();
    return cols;
}

// On SQLite the declared columns, read with a pragma, give the same types as
// a query's fields without opening a data set on the table; the connection
// keeps them for the data sets that open on the same table next.
QList<ColumnInfo> ConnectionSchemaTarget::columns(const QString& table)
{
    if (backend_ != SqlBackend::SQLite)
        return QueriedColumns(c_, table);
    const std::vector<qdb::TableColumn> declared = c_.driver().tableColumns(table);
    if (declared.empty())
        throw EDatabaseError(QStringLiteral("no such table: %1").arg(table));
    QList<ColumnInfo> cols;
    cols.reserve(qsizetype(declared.size()));
    for (const qdb::TableColumn& column : declared) {
        const DeclaredType d = FieldTypeOfDeclared(column.declType);
        cols << columnInfo(column.name, column.autoInc ? ftAutoInc : d.type, d.size);
    }
    return cols;
}

NativeTable ConnectionSchemaTarget::nativeTable(const QString& table)
{
    NativeTable nt = NativeTableOfColumns(columns(table));
    if (backend_ == SqlBackend::SQLite) {
        const QueryResult def = query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table});
        if (def.rows.isEmpty())
            throw EDatabaseError(QStringLiteral("no such table: %1").arg(table));
        nt.createSql = def.rows.first().value(0).toString();
        const QueryResult dep = query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND tbl_name=? "
                           "COLLATE NOCASE AND sql IS NOT NULL"),
            {table});
        for (const QVariantList& row : dep.rows)
            nt.dependentSql << row.value(0).toString();
    }
    return nt;
}

void ConnectionSchemaTarget::runTranslated(const QString& statement, const QVariantList& params)
{
    c_.Execute(statement, namedValues(params));
}

void ConnectionSchemaTarget::runNative(const QString& statement, const QVariantList& params)
{
    // The leading comment tells the layer's DDL translation that the text is
    // already the provider's own SQL.
    c_.Execute(QStringLiteral("/* native */ ") + statement, namedValues(params));
}

void ConnectionSchemaTarget::execute(const QString& sql, const QVariantList& params)
{
    int count = 0;
    const QString named = namedMarkers(sql, count);
    // PostgreSQL: the data-access layer translates the system's DDL itself
    // (bit columns, identities, ALTER COLUMN, SELECT ... INTO), so tables made
    // by the upgrade and by the rest of the system are alike.
    if (backend_ == SqlBackend::PostgreSQL) {
        runTranslated(named, params);
        return;
    }
    // SQLite: the table rebuilds that SQLite needs are done here, and the
    // native statements go to the connection as they are.
    const TranslatedSql tr =
        TranslateSchemaSql(named, backend_, [this](const QString& t) { return nativeTable(t); });
    RunTranslatedChange(*this, sql, tr, params, [this](const QString& s, const QVariantList& p) { runNative(s, p); });
}

QueryResult ConnectionSchemaTarget::query(const QString& sql, const QVariantList& params)
{
    int count = 0;
    const QString named = namedMarkers(sql, count);
    TADOQuery q;
    q.setConnection(&c_);
    q.SQL.setText(TranslatePlainSql(named, backend_));
    for (int i = 0; i < params.size(); ++i)
        q.Parameters.ParamByName(kParamPrefix + QString::number(i + 1))->setValue(params[i]);
    q.Open();
    QueryResult r;
    for (int i = 0; i < q.FieldCount(); ++i)
        r.columns << q.Fields[i]->FieldName();
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        row.reserve(q.FieldCount());
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TField* f = q.Fields[i];
            row << (f->IsNull() ? QVariant() : f->AsVariant());
        }
        r.rows << row;
    }
    q.Close();
    return r;
}

void ConnectionSchemaTarget::begin() { transactions_.push_back(std::make_unique<TransactionGuard>(c_)); }

void ConnectionSchemaTarget::commit()
{
    if (transactions_.empty())
        throw EDatabaseError(QStringLiteral("commit without a transaction"));
    std::unique_ptr<TransactionGuard> t = std::move(transactions_.back());
    transactions_.pop_back();
    t->commit();
}

void ConnectionSchemaTarget::rollback()
{
    if (!transactions_.empty())
        transactions_.pop_back();  // the guard rolls back as it goes
}
