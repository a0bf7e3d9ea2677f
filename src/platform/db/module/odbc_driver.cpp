// ODBC driver (provider MSDASQL) over Qt's QODBC driver. Statements arrive
// with "?" placeholders, which ODBC binds natively. It lives in a module of
// its own (libqelor_odbc.so) so that a start does not map Qt SQL.
#include "platform/db/module/odbc_driver.h"

#include "platform/db/connection_string.h"
#include "platform/errors.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qdb {

namespace {

// Any type not listed here, QString among them, falls to ftWideString, so a column of an
// unexpected type can still be read as text.
TFieldType typeOfMeta(const QMetaType& t)
{
    switch (t.id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Short: case QMetaType::UShort: return ftSmallint;
    case QMetaType::Int: case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftWideString;
    }
}

// Wraps a query that has already run. The constructor describes the columns, next() steps, and the
// getters read the current row straight from the query. The query belongs to the driver's Qt
// connection, so a result must be destroyed before the OdbcDriver that made it.
class OdbcResult : public Result {
public:
    explicit OdbcResult(QSqlQuery q) : q_(std::move(q))
    {
        // The record is known once the statement has run, before the first next(), so a result
        // without rows still reports its columns.
        const QSqlRecord rec = q_.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnMeta c;
            c.name = f.name();
            c.table = f.tableName();
            c.origin = f.name();
            c.type = typeOfMeta(f.metaType());
            // Only text columns carry a size. Qt gives a length of -1 when it is unknown: a
            // 40-character column gets 40, a text column of unknown length 255, an integer column
            // 0.
            c.size = c.type == ftWideString ? (f.length() > 0 ? f.length() : 255) : 0;
            c.autoInc = f.isAutoValue();
            cols_.push_back(c);
        }
    }
    const std::vector<ColumnMeta>& columns() const override { return cols_; }
    bool next() override
    {
        // Views that text() or blob() returned for the previous row end here, so a caller must
        // copy what it needs before stepping on.
        cache_.clear();
        return q_.next();
    }
    NativeKind kind(int col) override
    {
        const QVariant v = q_.value(col);
        // Tested before the type, because a null QVariant still carries its column's type and
        // would otherwise pass for an Int or Text value. Dates and times have no kind of their own
        // and are reported as Text.
        if (v.isNull())
            return NativeKind::Null;
        switch (v.typeId()) {
        case QMetaType::Bool: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int:
        case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: return NativeKind::Int;
        case QMetaType::Double: case QMetaType::Float: return NativeKind::Float;
        case QMetaType::QByteArray: return NativeKind::Blob;
        default: return NativeKind::Text;
        }
    }
    qint64 int64(int col) override { return q_.value(col).toLongLong(); }
    double float64(int col) override { return q_.value(col).toDouble(); }
    std::string_view text(int col) override
    {
        const QVariant v = q_.value(col);
        // QVariant's own toString() would write a date and time in ISO form with a "T" between
        // them, so the three date types go through dateTimeText() instead.
        QByteArray b = (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime)
                           ? dateTimeText(v).toUtf8()
                           : v.toString().toUtf8();
        cache_.emplace_back(b.constData(), size_t(b.size()));
        return cache_.back();
    }
    std::string_view blob(int col) override
    {
        const QByteArray b = q_.value(col).toByteArray();
        cache_.emplace_back(b.constData(), size_t(b.size()));
        return cache_.back();
    }

private:
    QSqlQuery q_;
    std::vector<ColumnMeta> cols_;
    std::vector<std::string> cache_;
};

// Works on a Qt connection that connect() has already opened and owns it from then on. It keeps
// only the connection's name and fetches a handle for each call, since a QSqlDatabase held as a
// member would still be alive when the destructor removes the connection.
class OdbcDriver : public Driver {
public:
    explicit OdbcDriver(QString name, QString where) : name_(std::move(name)), where_(std::move(where))
    {
        dialect_.kind = Dialect::ODBC;
        dialect_.name = QStringLiteral("ODBC");
        dialect_.numberedPlaceholders = false;
        dialect_.supportsReturning = false;
        dialect_.bracketsNative = false;
    }
    ~OdbcDriver() override
    {
        {
            // The inner block ends the handle's life before removeDatabase(), which must not run
            // while a handle or query still uses the connection. Passing false keeps database()
            // from opening a closed connection again.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    const Dialect& dialect() const override { return dialect_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

    // Every statement of this class, savepoints included, passes through here. Parameters are
    // bound by position, the first to the first "?". A failure in prepare or execute is logged
    // with its SQL and thrown as EDatabaseError, so a returned query has run.
    QSqlQuery run(const QString& sql, const QVariantList& params)
    {
        QSqlQuery q(db());
        // Has to be set before the statement runs. Rows then need not be kept for stepping back,
        // which suits OdbcResult, as it calls only next().
        q.setForwardOnly(true);
        auto fail = [&] {
            const QString message = QStringLiteral("ODBC: %1").arg(q.lastError().text());
            logFailedStatement(message, sql);
            throw EDatabaseError(message);
        };
        if (!q.prepare(sql))
            fail();
        for (const QVariant& v : params)
            q.addBindValue(v);
        if (!q.exec())
            fail();
        return q;
    }
    std::unique_ptr<Result> query(const QString& sql, const QVariantList& params) override
    {
        return std::make_unique<OdbcResult>(run(sql, params));
    }
    qint64 exec(const QString& sql, const QVariantList& params) override
    {
        QSqlQuery q = run(sql, params);
        // Qt returns -1 when the number of rows cannot be determined, so a negative result is no
        // error; errors have already been thrown by run().
        return q.numRowsAffected();
    }
    // The whole text goes out as one statement; whether several statements in it are accepted
    // depends on the ODBC driver of the source.
    void execScript(const QString& sql) override { exec(sql, {}); }
    QStringList tableNames(bool systemTables) override
    {
        // AllTables brings views as well as system tables.
        return db().tables(systemTables ? QSql::AllTables : QSql::Tables);
    }
    std::vector<TableColumn> tableColumns(const QString& table) override
    {
        std::vector<TableColumn> out;
        const QSqlRecord rec = db().record(table);
        const QSqlRecord pk = db().primaryIndex(table);
        for (int i = 0; i < rec.count(); ++i) {
            TableColumn c;
            c.name = rec.fieldName(i);
            // With a key over two columns, both are marked as primary key.
            c.primaryKey = pk.contains(c.name);
            c.autoInc = rec.field(i).isAutoValue();
            out.push_back(c);
        }
        return out;
    }
    void begin() override
    {
        if (!db().transaction())
            throw EDatabaseError(QStringLiteral("ODBC: cannot begin a transaction: %1").arg(db().lastError().text()));
        // Set only once the transaction has really begun. The flag follows begin(), commit() and
        // rollback() alone; a transaction started by SQL text through exec() does not show in
        // inTransaction().
        inTx_ = true;
    }
    void commit() override
    {
        inTx_ = false;
        if (!db().commit())
            throw EDatabaseError(QStringLiteral("ODBC: cannot commit: %1").arg(db().lastError().text()));
    }
    void rollback() override
    {
        inTx_ = false;
        db().rollback();
    }
    bool inTransaction() const override { return inTx_; }
    // The name goes into the SQL unquoted, here and in the two methods below, so it must be a
    // plain identifier. A source that does not know the statement makes run() throw.
    void savepoint(const QString& name) override { exec(QStringLiteral("SAVEPOINT ") + name, {}); }
    void releaseSavepoint(const QString& name) override { exec(QStringLiteral("RELEASE SAVEPOINT ") + name, {}); }
    void rollbackToSavepoint(const QString& name) override { exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, {}); }
    QString location() const override { return where_; }

private:
    QString name_;
    QString where_;
    Dialect dialect_;
    bool inTx_ = false;
};

}  // namespace

namespace {

std::unique_ptr<Driver> connect(const QString& odbcConnectString, const QString& user, const QString& password)
{
    static QAtomicInt counter;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        throw EDatabaseError(QStringLiteral("MSDASQL: the ODBC driver of Qt is not installed"));
    // Qt keeps connections in a table by name for the whole process, and adding a name twice
    // replaces the earlier connection. The counter keeps them apart: qelor_odbc_0, then
    // qelor_odbc_1.
    const QString name = QStringLiteral("qelor_odbc_%1").arg(counter.fetchAndAddRelaxed(1));
    // The place for messages: the source's name, never its credentials.
    const ::ConnectionString parsed(odbcConnectString);
    // The DSN is preferred, then the driver's name, then the fixed text "(ODBC)".
    const QString where =
        parsed.value(QStringLiteral("DSN"), parsed.value(QStringLiteral("Driver"), QStringLiteral("(ODBC)")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(odbcConnectString);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open()) {
            const QString msg = db.lastError().text();
            // The error text is copied first, then the handle is emptied, so that nothing refers
            // to the connection when it is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw EDatabaseError(QStringLiteral("MSDASQL: cannot connect to ODBC source '%1': %2").arg(where, msg));
        }
    }
    return std::make_unique<OdbcDriver>(name, where);
}

}  // namespace

}  // namespace qdb

// Exceptions derived from std::exception are turned into text here instead of leaving the module's
// C entry point. On success the caller owns the returned driver and must delete it. `error` is
// written without a test, so it must point to a string; it is left untouched on success.
extern "C" __attribute__((visibility("default"))) qdb::Driver* qelorOpenOdbc(const QString& odbcConnectString,
                                                                            const QString& user,
                                                                            const QString& password, QString* error)
{
    try {
        return qdb::connect(odbcConnectString, user, password).release();
    } catch (const EDatabaseError& e) {
        *error = e.message();
    } catch (const std::exception& e) {
        *error = QString::fromLocal8Bit(e.what());
    }
    return nullptr;
}
