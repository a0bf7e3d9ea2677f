#include "core/schema_target_sqlite.h"
#include "core/schema_target_common.h"

#include "platform/errors.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace {

QString sqliteError(sqlite3* db, const QString& sql)
{
    // sqlite3_errmsg describes the latest call on the connection, so this has to run before any
    // other call on it.
    return QStringLiteral("%1\n%2").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

void bindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, index);
        return;
    }
    // Booleans are stored as 1 or 0 and the integer types as 64-bit values. Types without a case,
    // dates among them, are bound as the text QVariant makes of them.
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, index, v.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short: sqlite3_bind_int64(st, index, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, index, v.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because b is gone
        // before the statement is stepped. The same holds for the text below.
        sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text64(st, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int i)
{
    // The type comes from the stored value, not from the column's declaration, so one column can
    // give different types in different rows, and a boolean reads back as an integer.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    case SQLITE_NULL: return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    }
}

int declaredLength(const QString& type)
{
    // Takes the first number after an opening parenthesis: VARCHAR(50) gives 50 and DECIMAL(10,2)
    // gives 10. VARCHAR or VARCHAR(MAX) gives 0, which means no length.
    static const QRegularExpression re(QStringLiteral(R"(\(\s*(\d+))"));
    const QRegularExpressionMatch m = re.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

FieldKind SqliteFieldKind(const QString& declaredType, bool autoIncrementKey)
{
    // The tests look for parts of the name, so their order matters: NVARCHAR and NCHAR must come
    // before CHAR, and NTEXT before TEXT, or the wide types would be taken for the narrow ones.
    const QString t = declaredType.trimmed().toUpper();
    if (t.isEmpty())
        return FieldKind::Other;
    if (t.contains(QLatin1String("NVARCHAR")))
        return FieldKind::WideText;
    if (t.contains(QLatin1String("NCHAR")))
        return FieldKind::FixedWideText;
    // Catches CHAR, VARCHAR and CHARACTER alike. VARCHAR(20) is text, while VARCHAR without a
    // length can hold any length and counts as a memo.
    if (t.contains(QLatin1String("CHAR")))
        return declaredLength(t) > 0 ? FieldKind::Text : FieldKind::Memo;
    if (t.contains(QLatin1String("NTEXT")))
        return FieldKind::WideMemo;
    if (t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("MEMO")))
        return FieldKind::Memo;
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return FieldKind::Boolean;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    // The key flag matters for integer types only; with any other declared type it is ignored.
    if (t.contains(QLatin1String("INT")))
        return autoIncrementKey ? FieldKind::AutoInc : FieldKind::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return FieldKind::Float;
    if (t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("MONEY")))
        return FieldKind::BCD;
    if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("IMAGE")))
        return FieldKind::Blob;
    return FieldKind::Other;
}

SqliteSchemaTarget::SqliteSchemaTarget(const QString& path)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed. With
        // no handle there is nothing to ask for a message, and sqlite3_close accepts null.
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw EDatabaseError(QStringLiteral("Cannot open \"%1\": %2").arg(path, msg));
    }
    // A statement that meets another connection's lock keeps trying for up to 5000 milliseconds
    // before it fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // Fails here, not in the middle of the upgrade, when the file is no database.
        runNative(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteSchemaTarget::~SqliteSchemaTarget()
{
    if (db_) {
        // A single ROLLBACK ends the transaction with all its savepoints, whatever the depth.
        if (depth_ > 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
}

QueryResult SqliteSchemaTarget::runNative(const QString& sql, const QVariantList& params)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(sqliteError(db_, sql));
    QueryResult result;
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < params.size(); ++i)
        bindValue(st, i + 1, params[i]);
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i)
        result.columns << QString::fromUtf8(sqlite3_column_name(st, i));
    int rc;
    // Statements without a result, such as DDL, do their work in the first step and give
    // SQLITE_DONE at once, so the same loop serves them with no rows.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(st, i);
        result.rows << row;
    }
    if (rc != SQLITE_DONE) {
        // The message is fetched before sqlite3_finalize, and the statement is finalized before
        // the throw, since one left open would keep sqlite3_close from closing the connection.
        const QString msg = sqliteError(db_, sql);
        sqlite3_finalize(st);
        throw EDatabaseError(msg);
    }
    sqlite3_finalize(st);
    return result;
}

QStringList SqliteSchemaTarget::tableNames()
{
    QStringList names;
    // In LIKE an underscore matches any character, so it is escaped; otherwise a table named
    // sqlitedata would be hidden along with internal ones such as sqlite_sequence.
    const QueryResult r =
        runNative(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (const QVariantList& row : r.rows)
        names << row.value(0).toString();
    return names;
}

NativeTable SqliteSchemaTarget::nativeTable(const QString& table)
{
    NativeTable nt;
    const QueryResult def = runNative(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table});
    if (def.rows.isEmpty())
        throw EDatabaseError(QStringLiteral("no such table: %1").arg(table));
    nt.createSql = def.rows.first().value(0).toString();
    const QueryResult info = runNative(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (const QVariantList& row : info.rows)
        nt.columns << row.value(0).toString();
    // Indexes that SQLite makes for PRIMARY KEY and UNIQUE have a null sql and are skipped; they
    // come back with the table's own CREATE statement.
    const QueryResult dep = runNative(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index','trigger') AND tbl_name=? COLLATE NOCASE "
                       "AND sql IS NOT NULL"),
        {table});
    for (const QVariantList& row : dep.rows)
        nt.dependentSql << row.value(0).toString();
    return nt;
}

QList<ColumnInfo> SqliteSchemaTarget::columns(const QString& table)
{
    const QueryResult def = runNative(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"), {table});
    if (def.rows.isEmpty())
        throw EDatabaseError(QStringLiteral("no such table: %1").arg(table));
    const bool autoInc = def.rows.first().value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    const QueryResult info = runNative(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table});
    int keyColumns = 0;
    // pk is the column's place in the primary key, counted from 1, or 0 outside it. A key over two
    // columns gives 1 and 2, so keyColumns is 2 and neither column can become AutoInc.
    for (const QVariantList& row : info.rows)
        if (row.value(2).toInt() > 0)
            ++keyColumns;
    QList<ColumnInfo> cols;
    for (const QVariantList& row : info.rows) {
        ColumnInfo c;
        c.name = row.value(0).toString();
        const QString type = row.value(1).toString();
        const bool key = row.value(2).toInt() > 0 && keyColumns == 1;
        c.kind = SqliteFieldKind(type, key && autoInc);
        if (c.kind == FieldKind::Text || c.kind == FieldKind::WideText || c.kind == FieldKind::FixedWideText) {
            c.size = declaredLength(type);
            // Wide text counts two bytes a character, terminator included: NVARCHAR(50) has size
            // 50 and dataSize 102, VARCHAR(50) has 51.
            c.dataSize = c.kind == FieldKind::Text ? c.size + 1 : (c.size + 1) * 2;
        }
        cols << c;
    }
    return cols;
}

void SqliteSchemaTarget::execute(const QString& sql, const QVariantList& params)
{
    // The callback reads the table as it stands before the change, because translation ends before
    // RunTranslatedChange begins.
    const TranslatedSql tr =
        TranslateSchemaSql(sql, SqlBackend::SQLite, [this](const QString& t) { return nativeTable(t); });
    RunTranslatedChange(*this, sql, tr, params, [this](const QString& s, const QVariantList& p) { runNative(s, p); });
}

QueryResult SqliteSchemaTarget::query(const QString& sql, const QVariantList& params)
{
    return runNative(TranslatePlainSql(sql, SqlBackend::SQLite), params);
}

void SqliteSchemaTarget::begin()
{
    if (depth_ == 0) {
        // Enforcement cannot change inside a transaction; with it on, dropping
        // a table during a rebuild would fire ON DELETE actions of other tables.
        foreignKeysWereOn_ = runNative(QStringLiteral("PRAGMA foreign_keys")).rows.value(0).value(0).toInt() != 0;
        // Enforcement that was already off is left alone, and commit() then skips its foreign key
        // check.
        if (foreignKeysWereOn_)
            runNative(QStringLiteral("PRAGMA foreign_keys=OFF"));
        // Takes the write lock at once, so two openings of one library wait
        // for each other instead of failing half-way.
        runNative(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        runNative(QStringLiteral("SAVEPOINT schema_sp%1").arg(depth_));
    }
    // Counted only once the statement above has succeeded, so depth_ never includes a level that
    // was not opened.
    ++depth_;
}

void SqliteSchemaTarget::restoreForeignKeys()
{
    if (foreignKeysWereOn_) {
        foreignKeysWereOn_ = false;
        sqlite3_exec(db_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    }
}

void SqliteSchemaTarget::commit()
{
    if (depth_ <= 0)
        throw EDatabaseError(QStringLiteral("commit without a transaction"));
    if (depth_ > 1) {
        // The lowered depth is the number begin() put in the name: from depth 2 it becomes 1, and
        // schema_sp1 is released.
        --depth_;
        runNative(QStringLiteral("RELEASE schema_sp%1").arg(depth_));
        return;
    }
    try {
        // Only a connection that enforces foreign keys is held to them; with
        // enforcement off the library may hold older violations.
        const QueryResult bad =
            foreignKeysWereOn_ ? runNative(QStringLiteral("PRAGMA foreign_key_check")) : QueryResult();
        // Enforcement is off at this point, so violations show up only through this check. It runs
        // before COMMIT so that the change can still be undone; the first column of a reported row
        // is the table holding the reference.
        if (!bad.rows.isEmpty())
            throw EDatabaseError(QStringLiteral("The change breaks foreign keys of table \"%1\"")
                                     .arg(bad.rows.first().value(0).toString()));
        runNative(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that fails as busy leaves the transaction open, so it is ended here. With
        // depth_ at 0, a later rollback() by the caller does nothing.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        depth_ = 0;
        restoreForeignKeys();
        throw;
    }
    depth_ = 0;
    restoreForeignKeys();
}

void SqliteSchemaTarget::rollback()
{
    if (depth_ <= 0)
        return;
    --depth_;
    if (depth_ > 0) {
        const QByteArray sp = QStringLiteral("schema_sp%1").arg(depth_).toUtf8();
        // ROLLBACK TO leaves the savepoint in place, so RELEASE has to follow. sqlite3_exec is
        // used because its errors do not throw, which lets this run while another error is being
        // handled.
        sqlite3_exec(db_, ("ROLLBACK TO " + sp).constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("RELEASE " + sp).constData(), nullptr, nullptr, nullptr);
        return;
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    restoreForeignKeys();
}
