/*
 * Turns the upgrade's schema statements into PostgreSQL ones and runs them over one libpq
 * connection, which the object opens in its constructor and closes in its destructor. execute()
 * and query() translate their text first and leave the running to runNative(), which binds the
 * values, throws on a failed statement and copies the whole result before freeing it. columns()
 * reads the catalogue and sorts column types into the field kinds the upgrade compares, and
 * nativeTable() gives the translation the same list. begin(), commit() and rollback() share
 * depth_, the number of open levels: the outermost is a real transaction, the inner ones are
 * savepoints.
 */
#include "core/schema_target_pg.h"
#include "core/schema_target_common.h"

#include "platform/errors.h"

#include "platform/db/pq_client.h"
#include <vector>

namespace {

// A conninfo value in single quotes, backslashes and quotes escaped.
QString connValue(const QString& v)
{
    QString e = v;
    // Backslashes are doubled first; done after the quotes, this step would also double the
    // backslash that escapes a quote. The value a'b\c becomes 'a\'b\\c', and an empty value still
    // gives a valid pair of quotes.
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    e.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

// Type OIDs of the built-in types read back as typed values.
enum : Oid { BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, Float4Oid = 700, Float8Oid = 701 };

QVariant resultValue(PGresult* r, int row, int col)
{
    // PQgetvalue returns an empty string for NULL too, so this test is what tells NULL from empty
    // text.
    if (qdb::pq().PQgetisnull(r, row, col))
        return QVariant();
    const char* v = qdb::pq().PQgetvalue(r, row, col);
    // runNative() asks for results in text format, so values are parsed from text: a boolean is
    // "t" or "f", an integer is decimal digits. Types without a case, such as numeric and
    // timestamp, stay strings, which keeps all digits of a numeric.
    switch (qdb::pq().PQftype(r, col)) {
    case BoolOid: return QVariant(v[0] == 't');
    case Int2Oid:
    case Int4Oid:
    case Int8Oid: return QVariant(QByteArray(v).toLongLong());
    case Float4Oid:
    case Float8Oid: return QVariant(QByteArray(v).toDouble());
    case ByteaOid: {
        size_t n = 0;
        // libpq allocates the decoded buffer, so it is copied and then given back with PQfreemem.
        // The length comes from n because the data may contain zero bytes.
        unsigned char* bytes = qdb::pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(n));
        qdb::pq().PQfreemem(bytes);
        return QVariant(out);
    }
    default: return QVariant(QString::fromUtf8(v, qdb::pq().PQgetlength(r, row, col)));
    }
}

} // namespace

PgSchemaTarget::PgSchemaTarget(const QString& host, int port, const QString& database, const QString& user,
                               const QString& password)
{
    const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5 client_encoding=UTF8")
                                 .arg(connValue(host))
                                 .arg(port)
                                 .arg(connValue(database), connValue(user), connValue(password));
    conn_ = qdb::pq().PQconnectdb(conninfo.toUtf8().constData());
    // A failed login still leaves a connection object to release, and the destructor does not run
    // when a constructor throws, so it is closed here. The message belongs to that object and is
    // copied before PQfinish.
    if (qdb::pq().PQstatus(conn_) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(qdb::pq().PQerrorMessage(conn_)).trimmed();
        qdb::pq().PQfinish(conn_);
        conn_ = nullptr;
        throw EDatabaseError(QStringLiteral("Cannot connect to database \"%1\" on %2: %3").arg(database, host, msg));
    }
    qdb::pq().PQclear(qdb::pq().PQexec(conn_, "SET client_min_messages TO warning"));
}

PgSchemaTarget::~PgSchemaTarget()
{
    if (conn_)
        qdb::pq().PQfinish(conn_);
}

QueryResult PgSchemaTarget::runNative(const QString& sql, const QVariantList& params)
{
    // values owns the encoded bytes that pointers refers to, so both must live until PQexecParams
    // returns. A null parameter adds an entry to both lists, which keeps $1 at index 0, $2 at
    // index 1 and so on.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    values.reserve(size_t(params.size()));
    for (const QVariant& v : params) {
        // A null pointer is how libpq is told NULL; an empty string has a valid pointer and
        // arrives as empty text.
        if (v.isNull() || !v.isValid()) {
            values.emplace_back();
            pointers.push_back(nullptr);
            continue;
        }
        if (v.typeId() == QMetaType::Bool)
            values.push_back(v.toBool() ? QByteArray("true") : QByteArray("false"));
        else if (v.typeId() == QMetaType::QByteArray)
            values.push_back("\\x" + v.toByteArray().toHex());  // bytea input in hex form
        else
            values.push_back(v.toString().toUtf8());
        pointers.push_back(values.back().constData());
    }
    // No parameter types are passed, so the server infers them from the statement. The final 0
    // asks for text results, which resultValue() depends on.
    PGresult* r = qdb::pq().PQexecParams(conn_, sql.toUtf8().constData(), int(params.size()), nullptr,
                               pointers.empty() ? nullptr : pointers.data(), nullptr, nullptr, 0);
    // libpq reports a null result as a fatal error, so that case also ends in the throw below.
    const ExecStatusType status = qdb::pq().PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString msg = QStringLiteral("%1\n%2").arg(QString::fromUtf8(qdb::pq().PQresultErrorMessage(r)).trimmed(), sql);
        qdb::pq().PQclear(r);
        throw EDatabaseError(msg);
    }
    QueryResult result;
    const int cols = qdb::pq().PQnfields(r), rows = qdb::pq().PQntuples(r);
    for (int c = 0; c < cols; ++c)
        result.columns << QString::fromUtf8(qdb::pq().PQfname(r, c));
    for (int i = 0; i < rows; ++i) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << resultValue(r, i, c);
        result.rows << row;
    }
    qdb::pq().PQclear(r);
    return result;
}

// The catalogue is read directly: information_schema is an order of
// magnitude slower, and the upgrade looks at some twenty tables per opening.
QStringList PgSchemaTarget::tableNames()
{
    QStringList names;
    // Kinds r and p are ordinary and partitioned tables; views, indexes and sequences stay out of
    // the list.
    const QueryResult r = runNative(QStringLiteral(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"));
    for (const QVariantList& row : r.rows)
        names << row.value(0).toString();
    return names;
}

QList<ColumnInfo> PgSchemaTarget::columns(const QString& table)
{
    // A name as the catalogue spells it, else folded to lower case as the
    // data-access layer names tables ("Template" is table template).
    const QString query =
        QStringLiteral("SELECT a.attname, t.typname, a.atttypmod, a.attidentity, pg_get_expr(d.adbin, d.adrelid) "
                       "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
                       "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                       "WHERE n.nspname = current_schema() AND c.relname = $1 AND c.relkind IN ('r', 'p') "
                       "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    QueryResult r = runNative(query, {table});
    const QString folded = FoldIdentifier(SqlBackend::PostgreSQL, table);
    // The second lookup runs only when the exact spelling found nothing and folding changes the
    // name, so a table created with quoted capitals wins over its lower-case namesake.
    if (r.rows.isEmpty() && folded != table)
        r = runNative(query, {folded});
    if (r.rows.isEmpty())
        throw EDatabaseError(QStringLiteral("relation \"%1\" does not exist").arg(table));
    QList<ColumnInfo> cols;
    for (const QVariantList& row : r.rows) {
        ColumnInfo c;
        c.name = row.value(0).toString();
        const QString type = row.value(1).toString();
        // An identity column has a non-empty attidentity, while a serial column has a default that
        // starts with nextval(. Either mark counts, but only the integer types below turn it into
        // AutoInc.
        const bool identity = !row.value(3).toString().isEmpty() ||
                              row.value(4).toString().startsWith(QLatin1String("nextval("));
        if (type == QLatin1String("varchar") || type == QLatin1String("bpchar")) {
            const int typmod = row.value(2).toInt();
            // The catalogue stores the declared length plus 4: varchar(50) has 54, which gives
            // size 50 and dataSize 51. Without a length it stores -1, so the size is 0 and the
            // column counts as a memo.
            c.size = typmod > 4 ? typmod - 4 : 0;
            c.kind = c.size > 0 ? FieldKind::Text : FieldKind::Memo;
            if (c.size > 0)
                c.dataSize = c.size + 1;
        } else if (type == QLatin1String("text")) {
            c.kind = FieldKind::Memo;
        } else if (type == QLatin1String("int4") || type == QLatin1String("int2") || type == QLatin1String("int8")) {
            c.kind = identity ? FieldKind::AutoInc : FieldKind::Integer;
        } else if (type == QLatin1String("bool")) {
            c.kind = FieldKind::Boolean;
        } else if (type == QLatin1String("float8") || type == QLatin1String("float4")) {
            c.kind = FieldKind::Float;
        } else if (type == QLatin1String("numeric") || type == QLatin1String("money")) {
            c.kind = FieldKind::BCD;
        } else if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date") ||
                   type.startsWith(QLatin1String("time"))) {
            c.kind = FieldKind::DateTime;
        } else if (type == QLatin1String("bytea")) {
            c.kind = FieldKind::Blob;
        } else {
            c.kind = FieldKind::Other;
        }
        cols << c;
    }
    return cols;
}

NativeTable PgSchemaTarget::nativeTable(const QString& table)
{
    return NativeTableOfColumns(columns(table));
}

void PgSchemaTarget::execute(const QString& sql, const QVariantList& params)
{
    // The translation is finished, table lookups included, before RunTranslatedChange starts on
    // the result.
    const TranslatedSql tr =
        TranslateSchemaSql(sql, SqlBackend::PostgreSQL, [this](const QString& t) { return nativeTable(t); });
    RunTranslatedChange(*this, sql, tr, params, [this](const QString& s, const QVariantList& p) { runNative(s, p); });
}

QueryResult PgSchemaTarget::query(const QString& sql, const QVariantList& params)
{
    return runNative(TranslatePlainSql(sql, SqlBackend::PostgreSQL), params);
}

void PgSchemaTarget::begin()
{
    // The level number names the savepoint: three nested calls send BEGIN, schema_sp1 and
    // schema_sp2. depth_ grows only after the statement succeeded, so a failed begin() leaves no
    // level to close.
    runNative(depth_ == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT schema_sp%1").arg(depth_));
    ++depth_;
}

void PgSchemaTarget::commit()
{
    if (depth_ <= 0)
        throw EDatabaseError(QStringLiteral("commit without a transaction"));
    // Lowering depth_ first gives the number begin() used for this level: from depth 3 it becomes
    // 2, and schema_sp2 is released.
    --depth_;
    if (depth_ > 0) {
        runNative(QStringLiteral("RELEASE SAVEPOINT schema_sp%1").arg(depth_));
        return;
    }
    try {
        runNative(QStringLiteral("COMMIT"));
    } catch (...) {
        // depth_ is already 0 here, so a rollback() by the caller after this exception returns at
        // once; the session's transaction is therefore ended here.
        qdb::pq().PQclear(qdb::pq().PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

void PgSchemaTarget::rollback()
{
    // Calling this with nothing open does nothing, unlike commit(), which throws.
    if (depth_ <= 0)
        return;
    --depth_;
    if (depth_ > 0) {
        const QByteArray sp = QStringLiteral("schema_sp%1").arg(depth_).toUtf8();
        // ROLLBACK TO undoes the work but keeps the savepoint, so it is released as well. Both go
        // through PQexec rather than runNative(), so a failing statement does not throw over the
        // error that led here.
        qdb::pq().PQclear(qdb::pq().PQexec(conn_, ("ROLLBACK TO SAVEPOINT " + sp).constData()));
        qdb::pq().PQclear(qdb::pq().PQexec(conn_, ("RELEASE SAVEPOINT " + sp).constData()));
        return;
    }
    qdb::pq().PQclear(qdb::pq().PQexec(conn_, "ROLLBACK"));
}
