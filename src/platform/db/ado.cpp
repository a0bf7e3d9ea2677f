/*
 * Connects data sets and commands to a database and writes edited records back as SQL. A
 * connection turns its provider text into an opener for SQLite, PostgreSQL or ODBC and holds the
 * resulting driver by shared pointer, so connections marked for sharing can use one session.
 * Statements pass through marker parsing, parameter binding and bracket translation before the
 * driver runs them. Opening a data set also works out which table and key columns its later
 * inserts, updates and deletes go to. Those writes run under TransactionGuard, which nests by
 * savepoint and rolls back unless committed. Closing a connection closes the data sets registered
 * with it.
 */
#include "platform/db/ado.h"
#include "platform/db/db_driver.h"
#include "platform/db/ddl_translator.h"
#include "platform/db/library_file.h"
#include "platform/db/row_loader.h"
#include "platform/dialogs/dialog_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

using qdb::Column;
using qdb::NativeKind;
using qdb::Storage;

// Matches by prefix, so the version at the end does not matter: "Microsoft.Jet.OLEDB.4.0" and
// "microsoft.jet.oledb.3.51" both count. opener() serves these providers with SQLite.
bool IsJetProvider(const QString& provider)
{
    const QString p = provider.trimmed();
    return p.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
           p.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive);
}

namespace {

// The dot in the prefix test lets "PostgreSQL.1" through but not a longer word that merely begins
// the same way. Surrounding blanks are not removed here; opener() trims before it asks.
bool isPostgresProvider(const QString& p)
{
    return p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
           p.startsWith(QLatin1String("PostgreSQL."), Qt::CaseInsensitive) ||
           p.compare(QLatin1String("PGSQL"), Qt::CaseInsensitive) == 0 ||
           p.compare(QLatin1String("PostgreSQL OLE DB Provider"), Qt::CaseInsensitive) == 0;
}

bool isOdbcProvider(const QString& p)
{
    return p.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive);
}

// Gives column `c` as a value of the field type `t`. A null comes back unchanged, and a value that
// cannot be converted is returned as the driver gave it, so odd stored content still reaches the
// data set instead of turning into null.
QVariant readValue(qdb::Result& r, int c, TFieldType t)
{
    const QVariant v = qdb::nativeValueOf(r, c);
    if (v.isNull())
        return v;
    // A database may hand over dates as text. The text is parsed as a full date and time first and
    // then cut to the part the field type holds, so a date field gets a QDate and a time field a
    // QTime.
    if (qdb::storageFor(t) == Storage::DateTime && v.typeId() == QMetaType::QString) {
        const auto s = r.text(c);
        bool ok = false;
        const QDateTime dt = qdb::parseDateTimeText(s, &ok);
        if (ok) {
            if (t == ftDate)
                return dt.date();
            if (t == ftTime)
                return dt.time();
            return dt;
        }
        return v;
    }
    bool ok = false;
    const QVariant c2 = qdb::coerceToFieldType(v, t, &ok);
    return ok ? c2 : v;
}

// Whether a value read now is the value the record had when it was read
// before, as the data set saw both (a date stored without its time, a null
// flag read as false are the same value).
bool sameValueAsRead(const QVariant& now, const QVariant& then, TFieldType type, bool nullFlagsReadFalse)
{
    auto isNull = [](const QVariant& v) { return !v.isValid() || v.isNull(); };
    // Both sides are reduced to true or not true, so null now and false before compare as equal,
    // while null now and true before do not.
    if (type == ftBoolean && nullFlagsReadFalse) {
        const bool a = !isNull(now) && now.toBool();
        const bool b = !isNull(then) && then.toBool();
        return a == b;
    }
    // Two nulls are the same value; a null against anything else is a change, even against an
    // empty text.
    if (isNull(now) || isNull(then))
        return isNull(now) == isNull(then);
    // Bytes are compared directly, because a text form could make different binary contents look
    // alike.
    if (IsBlobFieldType(type) || now.typeId() == QMetaType::QByteArray || then.typeId() == QMetaType::QByteArray)
        return now.toByteArray() == then.toByteArray();
    // Compares the text forms, so two variants of different types that read the same count as
    // unchanged.
    return FieldValueText(now) == FieldValueText(then);
}

// One counter for the whole process, used by BeginTrans and TransactionGuard alike, so savepoint
// names stay distinct even when several connections share one session.
std::atomic<int> savepointCounter{0};

// Every connection of the process, for the sessions that are shared.
std::mutex& connectionsMutex()
{
    // Built on first use, so a connection created during static initialisation already finds it
    // ready. Hold it for every access to allConnections().
    static std::mutex m;
    return m;
}
std::vector<TADOConnection*>& allConnections()
{
    static std::vector<TADOConnection*> v;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- TConnectionProperty

QString TConnectionProperty::Value() const { return c_->PropertyValue(name_); }
void TConnectionProperty::setValue(const QString& value) { c_->setPropertyValue(name_, value); }

// ---------------------------------------------------------------- TADOConnection

TADOConnection::TADOConnection(QObject* owner) : QObject(owner)
{
    std::lock_guard<std::mutex> lock(connectionsMutex());
    allConnections().push_back(this);
}

TADOConnection::~TADOConnection()
{
    // Close runs event handlers and closes data sets, which may throw. An exception leaving a
    // destructor would end the program, so it stops here and the entry in the list is still
    // removed.
    try {
        Close();
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(connectionsMutex());
    auto& all = allConnections();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Finds another connected connection with ShareSession set and exactly the same connection string
// text, and returns its driver. The returned shared pointer keeps the session alive until the last
// connection using it lets go; nullptr means the caller has to open its own.
std::shared_ptr<qdb::Driver> TADOConnection::sharedSession() const
{
    if (!ShareSession)
        return nullptr;
    const QString text = cs_.text();
    std::lock_guard<std::mutex> lock(connectionsMutex());
    for (TADOConnection* c : allConnections())
        if (c != this && c->ShareSession && c->driver_ && c->cs_.text() == text)
            return c->driver_;
    return nullptr;
}

void TADOConnection::setConnectionString(const QString& text)
{
    // Closes before the text changes, so the disconnect handlers and describe() still see the
    // connection that is ending.
    Close();
    cs_.parse(text);
}

void TADOConnection::setProvider(const QString& provider)
{
    Close();
    cs_.setValue(QStringLiteral("Provider"), provider);
}

// Unlike setConnectionString this does not close: an open session goes on as it is, and the new
// value counts when a connection is next opened.
void TADOConnection::setPropertyValue(const QString& name, const QString& value) { cs_.setValue(name, value); }

// Empty for every provider but the Jet family, which finishConnect uses to tell whether there is a
// library file to lock.
QString TADOConnection::jetFilePath() const
{
    if (!IsJetProvider(Provider()))
        return QString();
    return cs_.value(QStringLiteral("Data Source")).trimmed();
}

QString TADOConnection::describe() const
{
    const QString p = Provider();
    if (IsJetProvider(p))
        return QStringLiteral("%1 '%2'").arg(p, jetFilePath());
    if (isPostgresProvider(p))
        return QStringLiteral("PostgreSQL database '%1' on %2").arg(cs_.value(QStringLiteral("Database")),
                                                                    cs_.value(QStringLiteral("Host"), QStringLiteral("localhost")));
    if (isOdbcProvider(p))
        return QStringLiteral("ODBC source '%1'").arg(cs_.value(QStringLiteral("DSN"), cs_.value(QStringLiteral("Driver"))));
    return QStringLiteral("provider '%1'").arg(p);
}

void TADOConnection::Open()
{
    // Connected() settles a background connect that has ended. If that one failed, pending_ is no
    // longer valid and the driver is still missing, so this call goes on and tries again; while it
    // is still running, the call returns at once.
    if (Connected() || pending_.valid())
        return;
    QString user = cs_.value(QStringLiteral("User ID"));
    QString password = cs_.value(QStringLiteral("Password"));
    if (LoginPrompt) {
        bool ok;
        if (OnLogin) {
            ok = OnLogin(this, user, password);
        } else {
            // Cancelling the first question skips the second. Either way the cancel becomes an
            // exception below, so a caller that returns from Open normally was not refused by the
            // user.
            ok = InputQuery(QStringLiteral("数据库登录"), QStringLiteral("用户名:"), user) &&
                 InputQuery(QStringLiteral("数据库登录"), QStringLiteral("密码:"), password, true);
        }
        if (!ok)
            throw EDatabaseError(QStringLiteral("Login cancelled: not connected to %1").arg(describe()));
    }
    connectWith(user, password);
}

void TADOConnection::Open(const QString& user, const QString& password)
{
    if (Connected() || pending_.valid())
        return;
    connectWith(user, password);
}

// Checks the provider and collects the settings now, in the calling thread, and returns a function
// that does the actual opening. The function holds copies and not this object, so connectWith can
// run it in another thread. A missing or unknown provider throws here, before any background work
// starts.
std::function<std::unique_ptr<qdb::Driver>()> TADOConnection::opener(const QString& user, const QString& password) const
{
    const QString provider = Provider().trimmed();
    if (provider.isEmpty())
        throw EDatabaseError(QStringLiteral("Connection%1: no provider given in the connection string")
                                 .arg(objectName().isEmpty() ? QString() : QStringLiteral(" '%1'").arg(objectName())));
    if (IsJetProvider(provider)) {
        const QString path = jetFilePath();
        return [path] { return qdb::openSqlite(path, false, 5000); };
    }
    if (isPostgresProvider(provider)) {
        bool ok = false;
        // A port that is missing or not a number becomes 5432, PostgreSQL's default.
        int port = cs_.value(QStringLiteral("Port")).toInt(&ok);
        if (!ok)
            port = 5432;
        // The server may be given under either key: Host is used when filled, otherwise Data
        // Source.
        QString host = cs_.value(QStringLiteral("Host"));
        if (host.isEmpty())
            host = cs_.value(QStringLiteral("Data Source"));
        const QString database = cs_.value(QStringLiteral("Database"));
        // Copied to a local because naming the member inside the [=] lambda would capture this
        // object along with it.
        const int timeout = ConnectionTimeout;
        return [=] { return qdb::openPostgres(host, port, database, user, password, timeout); };
    }
    if (isOdbcProvider(provider)) {
        ::ConnectionString odbc = cs_;
        // Works on a copy, so cs_ keeps its items. The user and password go to openOdbc
        // separately, and Provider and Persist Security Info are OLE DB items that mean nothing to
        // an ODBC driver.
        odbc.remove(QStringLiteral("Provider"));
        odbc.remove(QStringLiteral("User ID"));
        odbc.remove(QStringLiteral("Password"));
        odbc.remove(QStringLiteral("Persist Security Info"));
        const QString text = odbc.text();
        return [=] { return qdb::openOdbc(text, user, password); };
    }
    throw EDatabaseError(QStringLiteral("Provider '%1' is not supported (known: Microsoft.Jet.OLEDB.4.0, "
                                        "Microsoft.Jet.OLEDB.3.51, PostgreSQL, MSDASQL)").arg(provider));
}

// The common end of every connect: new, shared or from the background. The file lock comes before
// driver_ is set, so if taking it throws, the connection still counts as closed.
void TADOConnection::finishConnect(std::shared_ptr<qdb::Driver> driver)
{
    const QString path = jetFilePath();
    if (!path.isEmpty()) {
        AcquireLibraryLock(path);
        // Remembered separately from the connection string, which setPropertyValue can change
        // while connected; Close then releases the very file that was locked.
        lockedFile_ = path;
    }
    driver_ = std::move(driver);
    if (KeepNullFlags)
        driver_->keepNullFlags();
    // Sent after driver_ is set, so the receivers and AfterConnect can already run statements.
    emit connectedChanged(true);
    if (AfterConnect)
        AfterConnect(this);
}

void TADOConnection::connectWith(const QString& user, const QString& password)
{
    // Runs before the session is looked up and the opener is built, so connection settings changed
    // by the handler take effect in this connect. The user and password were already read by Open.
    if (BeforeConnect)
        BeforeConnect(this);
    // A shared session needs no opening, neither here nor in the background, but it goes through
    // finishConnect like a new one, so this connection takes its own file lock and sends its own
    // events.
    if (std::shared_ptr<qdb::Driver> session = sharedSession()) {
        finishConnect(std::move(session));
        return;
    }
    auto open = opener(user, password);
    // A background connect; ODBC connections (Qt's) must stay in this thread.
    if (ConnectOptions == coAsyncConnect && !isOdbcProvider(Provider().trimmed())) {
        // The thread only opens the driver. An error in it is kept in the future and comes out in
        // settlePending, which also does the rest of the connecting in the thread that calls it.
        pending_ = std::async(std::launch::async, std::move(open));
        return;
    }
    finishConnect(open());
}

// Waits for a background connect, if there is one, and finishes it. A failure is kept in
// lastConnectError_ and not thrown, so callers have to look at driver_ afterwards.
void TADOConnection::settlePending()
{
    if (!pending_.valid())
        return;
    // Taken out of pending_ first: the handlers run by finishConnect may call Connected(), which
    // must not find the same future and settle it a second time.
    auto pending = std::move(pending_);
    try {
        finishConnect(pending.get());
        lastConnectError_.clear();
    } catch (const Exception& e) {
        lastConnectError_ = e.message();
    }
}

// Does not wait: while a background connect is still running the answer is false. Once it has
// ended, this const call finishes it, so AfterConnect may run from here.
bool TADOConnection::Connected() const
{
    if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        const_cast<TADOConnection*>(this)->settlePending();
    return driver_ != nullptr;
}

// Returns with a driver in place or throws. A background connect is waited for; if it failed, the
// connect is repeated in the foreground so its error reaches the caller.
void TADOConnection::ensureConnected()
{
    settlePending();
    if (!driver_) {
        const TConnectOption saved = ConnectOptions;
        // With the asynchronous option left on, Open would return before a driver exists. The
        // option is put back on both ways out, after success and after an error.
        ConnectOptions = coConnectUnspecified;
        try {
            Open();
        } catch (...) {
            ConnectOptions = saved;
            throw;
        }
        ConnectOptions = saved;
    }
}

void TADOConnection::Close()
{
    // The settled connect counts as a normal one, so its events are sent and it is then closed
    // below. If it failed, Connected() is false and there is nothing to close.
    if (pending_.valid())
        settlePending();  // a background connect finishes first
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(this);
    // Data sets on the connection close with it.
    const auto sets = dataSets_;
    // Goes through a copy of the list, because closing a data set can run handlers that register
    // or unregister others. An entry may be null, hence the test.
    for (const auto& ds : sets)
        if (ds && ds->Active())
            ds->Close();
    // A transaction is taken back only with the last connection of its session.
    if (driver_ && driver_.use_count() == 1) {
        // A rollback that fails must not stop the close; the driver is released right after and
        // the rest of the clean-up still has to happen.
        try {
            if (driver_->inTransaction())
                driver_->rollback();
        } catch (...) {
        }
    }
    // The reverse of finishConnect: the hold on the driver ends before the file lock is given
    // back. The savepoint names go too, since a later session would not know them.
    driver_.reset();
    savepoints_.clear();
    if (!lockedFile_.isEmpty()) {
        ReleaseLibraryLock(lockedFile_);
        lockedFile_.clear();
    }
    emit connectedChanged(false);
    if (AfterDisconnect)
        AfterDisconnect(this);
}

// Waits for a background connect but does not start one. Callers that may find the connection
// closed call ensureConnected() first.
qdb::Driver& TADOConnection::driver()
{
    settlePending();
    if (!driver_)
        throw EDatabaseError(QStringLiteral("Not connected to %1").arg(describe()));
    return *driver_;
}

const qdb::Dialect& TADOConnection::dialect() { return driver().dialect(); }

QString TADOConnection::providerSql(const QString& sql) { return qdb::translateBrackets(sql, dialect()); }

// Runs a statement with named values and returns the number of rows touched. Each entry of
// parsed.names is looked up in `params`, and a name without a value stops the call before anything
// is sent to the database.
int TADOConnection::Execute(const QString& sql, const SqlParams& params)
{
    ensureConnected();
    qdb::Driver& d = driver();
    const ParsedSql parsed = ParseSqlMarkers(sql, [&](int i) { return d.dialect().placeholder(i); },
        [&](const QString& name) {
            for (const SqlParam& p : params)
                if (p.name == name)
                    return true;
            return false;
        });
    QVariantList values;
    for (int i = 0; i < parsed.names.size(); ++i) {
        const SqlParam* found = nullptr;
        for (const SqlParam& p : params)
            if (p.name.compare(parsed.names[i], Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        if (!found) {
            const QString message =
                QStringLiteral("%1: no value given for parameter '%2'").arg(describe(), parsed.names[i]);
            qdb::logFailedStatement(message, sql);
            throw EDatabaseError(message);
        }
        // Where the marker asks for text, the number 5 is sent as "5". A null is passed on as
        // null, because toString() would make it an empty text.
        values << (parsed.asText[i] && !found->value.isNull() ? QVariant(found->value.toString()) : found->value);
    }
    const qint64 n = qdb::executeTranslated(d, parsed.text, values);
    return int(n);
}

void TADOConnection::GetTableNames(QStringList& list, bool systemTables)
{
    ensureConnected();
    list = driver().tableNames(systemTables);
}

QStringList TADOConnection::TableNames(bool systemTables)
{
    QStringList l;
    GetTableNames(l, systemTables);
    return l;
}

void TADOConnection::GetFieldNames(const QString& table, QStringList& list)
{
    ensureConnected();
    list.clear();
    for (const auto& c : driver().tableColumns(table))
        list << c.name;
}

QList<TTableColumnInfo> TADOConnection::TableColumns(const QString& table)
{
    ensureConnected();
    QList<TTableColumnInfo> out;
    for (const auto& c : driver().tableColumns(table))
        out.append({c.name, c.declType, c.primaryKey, c.autoInc, c.notNull, c.defaultValue});
    return out;
}

void TADOConnection::MoveAutoNumberPast(const QString& table, const QString& column)
{
    ensureConnected();
    qdb::Driver& d = driver();
    // SQLite's counter of an AUTOINCREMENT key follows explicitly written
    // values by itself; PostgreSQL's identity sequence does not.
    if (d.dialect().kind != qdb::Dialect::PostgreSQL)
        return;
    // A closing bracket inside a name is doubled, so a]b becomes [a]]b] and is read back as one
    // name.
    auto bracketed = [](const QString& n) { return QLatin1Char('[') + QString(n).replace(QLatin1String("]"), QLatin1String("]]")) + QLatin1Char(']'); };
    const QString quotedTable = providerSql(bracketed(table));
    QString storedColumn = providerSql(bracketed(column));
    // pg_get_serial_sequence reads its table argument as a quoted identifier but takes the column
    // name literally. The outer quotes are therefore cut off and doubled inner quotes made single
    // again, so "a""b" becomes a"b.
    storedColumn = storedColumn.mid(1, storedColumn.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    // The false tells setval that the number has not been handed out yet. With 41 as the largest
    // value the sequence is set to 42 and the next record gets 42; in an empty table COALESCE
    // gives 0 and the next record gets 1.
    d.query(QStringLiteral("SELECT setval(pg_get_serial_sequence($1, $2), COALESCE(MAX(%1), 0) + 1, false) FROM %2")
                .arg(providerSql(bracketed(column)), quotedTable),
            {quotedTable, storedColumn});
}

// Returns the nesting depth. On an idle connection the first call begins a real transaction and
// gives 1; a second one sets a savepoint and gives 1 + 1 = 2. Each call needs its own CommitTrans
// or RollbackTrans.
int TADOConnection::BeginTrans()
{
    ensureConnected();
    if (driver().inTransaction()) {
        savepoints_ << QStringLiteral("qelor_sp%1").arg(++savepointCounter);
        driver().savepoint(savepoints_.last());
        return int(savepoints_.size()) + 1;
    }
    driver().begin();
    return 1;
}

void TADOConnection::BeginTransWaiting(int waitMs, const std::function<void(int)>& waiting)
{
    ensureConnected();
    // Waiting applies to beginning a real transaction, so this call does not fall back to a
    // savepoint as BeginTrans does.
    if (driver().inTransaction())
        throw EDatabaseError(QStringLiteral("%1: a transaction is already open").arg(describe()));
    driver().beginWaiting(waitMs, waiting);
}

bool TADOConnection::ReadOnly() const { return driver_ && driver_->readOnly(); }

bool TADOConnection::ConnectionLost() const { return driver_ && driver_->connectionLost(); }

// Ends the innermost level: the latest savepoint while there is one, and the transaction itself
// after that. After two BeginTrans calls on an idle connection, the first CommitTrans releases the
// savepoint and the second commits. RollbackTrans follows the same order.
void TADOConnection::CommitTrans()
{
    if (!savepoints_.isEmpty())
        driver().releaseSavepoint(savepoints_.takeLast());
    else
        driver().commit();
}

void TADOConnection::RollbackTrans()
{
    if (!savepoints_.isEmpty())
        driver().rollbackToSavepoint(savepoints_.takeLast());
    else
        driver().rollback();
}

std::optional<std::array<qint64, 4>> TADOConnection::ChangeStamp()
{
    if (!Connected())
        return std::nullopt;
    return driver().changeStamp();
}

bool TADOConnection::InTransaction() const { return driver_ && driver_->inTransaction(); }

int TADOConnection::DataSetCount() const
{
    int n = 0;
    for (const auto& d : dataSets_)
        if (d && d->Active())
            ++n;
    return n;
}

// The index counts active data sets, in step with DataSetCount. With the entries closed, open,
// open, index 1 gives the third one: the closed entry does not advance n. An index out of range
// gives nullptr.
TDataSet* TADOConnection::DataSets(int i) const
{
    int n = 0;
    for (const auto& d : dataSets_)
        if (d && d->Active() && n++ == i)
            return d;
    return nullptr;
}

// Can be called again for the same data set, as InternalOpen does after setConnection; it is
// listed once. Null entries are dropped on the way.
void TADOConnection::registerDataSet(TDataSet* ds)
{
    dataSets_.removeAll(nullptr);
    if (!dataSets_.contains(ds))
        dataSets_.append(ds);
}

void TADOConnection::unregisterDataSet(TDataSet* ds) { dataSets_.removeAll(ds); }

// ---------------------------------------------------------------- TransactionGuard

TransactionGuard::TransactionGuard(TADOConnection& connection) : c_(connection)
{
    // driver() throws when there is no connection, so the caller connects first, for instance
    // through activeConnection(). Inside an open transaction the guard takes a savepoint, which
    // lets guards nest: an inner failure undoes just the inner part.
    qdb::Driver& d = c_.driver();
    if (d.inTransaction()) {
        savepoint_ = QStringLiteral("qelor_sp%1").arg(++savepointCounter);
        d.savepoint(savepoint_);
    } else {
        d.begin();
    }
}

// Undoes the work unless commit() succeeded. An empty savepoint_ means this guard began the
// transaction itself. Errors are swallowed because the destructor often runs while another
// exception is on its way.
TransactionGuard::~TransactionGuard()
{
    if (done_ || !c_.Connected())
        return;
    try {
        if (savepoint_.isEmpty())
            c_.driver().rollback();
        else
            c_.driver().rollbackToSavepoint(savepoint_);
    } catch (...) {
    }
}

void TransactionGuard::commit()
{
    if (done_)
        return;
    if (savepoint_.isEmpty())
        c_.driver().commit();
    else
        c_.driver().releaseSavepoint(savepoint_);
    // Set after the driver call, so a commit that throws leaves done_ false and the destructor
    // still rolls back.
    done_ = true;
}

// ---------------------------------------------------------------- parameters

TParameter* TParameters::Items(int i) const
{
    if (i < 0 || i >= Count())
        throw EDatabaseError(QStringLiteral("Parameter index %1 out of range (%2 parameters)").arg(i).arg(Count()));
    return items_[size_t(i)].get();
}

TParameter* TParameters::FindParam(const QString& name) const
{
    for (const auto& p : items_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParameter* TParameters::ParamByName(const QString& name) const
{
    if (TParameter* p = FindParam(name))
        return p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// The list owns the parameter. The returned pointer stays good while others are added, since the
// vector holds pointers, and ends when ParseSQL or setReported removes the parameter. An invalid
// `value` is not passed to setValue.
TParameter* TParameters::CreateParameter(const QString& name, TFieldType type, const QVariant& value)
{
    auto p = std::make_unique<TParameter>(name);
    p->DataType = type;
    if (value.isValid())
        p->setValue(value);
    items_.push_back(std::move(p));
    return items_.back().get();
}

// Rebuilds the list in the order of the names in `sql`. A parameter whose name is found again
// keeps its object, and with it its value and type. From A and B, a text naming B and C gives the
// old B and a new C, and A is destroyed.
void TParameters::ParseSQL(const QString& sql)
{
    const QStringList names = SqlMarkerNames(sql);
    std::vector<std::unique_ptr<TParameter>> next;
    for (const QString& n : names) {
        std::unique_ptr<TParameter> kept;
        // Entries already moved to `next` are null here, hence the test of p before its name is
        // read.
        for (auto& p : items_)
            if (p && p->Name.compare(n, Qt::CaseInsensitive) == 0) {
                kept = std::move(p);
                break;
            }
        next.push_back(kept ? std::move(kept) : std::make_unique<TParameter>(n));
    }
    items_ = std::move(next);
}

QList<TParameter*> TParameters::reported() const
{
    QList<TParameter*> list;
    for (const auto& p : items_)
        if (p->Reported)
            list << p.get();
    return list;
}

// Replaces the previously reported parameters, so values assigned to those are lost. Parameters
// that came from the markers stay, and the new ones go behind them in the order given, on which
// bindStatement relies.
void TParameters::setReported(const QStringList& names)
{
    std::erase_if(items_, [](const std::unique_ptr<TParameter>& p) { return p->Reported; });
    for (const QString& n : names)
        CreateParameter(n, ftUnknown, QVariant())->Reported = true;
}

// Asked by the marker parser for a name found in the text. A parameter that exists but has no
// value assigned does not count.
bool TParameters::binds(const QString& name) const
{
    const TParameter* p = FindParam(name);
    return p && p->Assigned();
}

// Returns one value for each entry of parsed.names, in the same order, or throws on the first one
// without a value. As in TADOConnection::Execute, a null stays null even where text is wanted.
QVariantList TParameters::valuesFor(const ParsedSql& parsed, const QString& context) const
{
    QVariantList values;
    for (int i = 0; i < parsed.names.size(); ++i) {
        const TParameter* p = FindParam(parsed.names[i]);
        if (!p || !p->Assigned())
            throw EDatabaseError(QStringLiteral("%1: no value given for parameter '%2'").arg(context, parsed.names[i]));
        QVariant v = p->Value();
        if (parsed.asText[i] && v.isValid() && !v.isNull())
            v = v.toString();
        values << v;
    }
    return values;
}

// ---------------------------------------------------------------- TSQLStrings

void TSQLStrings::Clear()
{
    lines_.clear();
    if (OnChange)
        OnChange();
}

void TSQLStrings::Add(const QString& line)
{
    // One call can add several lines. "\r\n" stands first in the pattern so that it is taken as
    // one break and leaves no empty line between.
    lines_ << line.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (OnChange)
        OnChange();
}

// Every line gets a break, the last one too. setText removes one break at the end, so passing this
// text back gives the same lines.
QString TSQLStrings::Text() const
{
    QString t;
    for (const QString& l : lines_)
        t += l + QStringLiteral("\r\n");
    return t;
}

void TSQLStrings::setText(const QString& text)
{
    lines_.clear();
    if (!text.isEmpty()) {
        // Just one final break is dropped, as it ends the last line and does not start another.
        // "a\r\n" gives one line, and "a\r\n\r\n" gives "a" and an empty line.
        QString t = text;
        if (t.endsWith(QLatin1String("\r\n")))
            t.chop(2);
        else if (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
            t.chop(1);
        // Lines end at "\r\n", "\n" or "\r"; empty lines are kept.
        qsizetype start = 0;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            lines_ << t.mid(start, i - start);
            // Steps over the second half of "\r\n", which would otherwise end another, empty line.
            if (c == QLatin1Char('\r') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        lines_ << t.mid(start);
    }
    if (OnChange)
        OnChange();
}

void TSQLStrings::setStrings(const QStringList& lines)
{
    lines_ = lines;
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------- TCustomADODataSet

TCustomADODataSet::TCustomADODataSet(QObject* owner) : TDataSet(owner) {}

TCustomADODataSet::~TCustomADODataSet()
{
    closeQuietly();
    if (connection_)
        connection_->unregisterDataSet(this);
}

void TCustomADODataSet::setConnection(TADOConnection* connection)
{
    if (Active())
        Close();
    // Unregisters while the old connection still exists: connection_ may point to the one held by
    // ownConnection_, which the next step destroys.
    if (connection_)
        connection_->unregisterDataSet(this);
    ownConnection_.reset();
    connection_ = connection;
    if (connection_)
        connection_->registerDataSet(this);
}

QString TCustomADODataSet::ConnectionString() const { return connection_ ? connection_->ConnectionString() : QString(); }

void TCustomADODataSet::setConnectionString(const QString& text)
{
    if (Active())
        Close();
    if (connection_)
        connection_->unregisterDataSet(this);
    // Makes a private connection that lives as long as this data set or until another is set. The
    // data set is already taken off the old one, which may be destroyed by this assignment.
    ownConnection_ = std::make_unique<TADOConnection>();
    ownConnection_->setConnectionString(text);
    connection_ = ownConnection_.get();
    connection_->registerDataSet(this);
}

void TCustomADODataSet::setCommandText(const QString& text)
{
    if (Active())
        Close();
    commandText_ = text;
    // Uses statementText() and not `text`, so the parameters come from the statement that will
    // really run, after a plain table name has been turned into a SELECT.
    paramsFromText(statementText());
}

void TCustomADODataSet::paramsFromText(const QString& text)
{
    if (ParamCheck)
        Parameters.ParseSQL(text);
}

// The way to a usable connection for reads and writes: it opens a closed one and waits for a
// background connect, so callers can use driver() straight away.
TADOConnection& TCustomADODataSet::activeConnection()
{
    if (!connection_)
        DatabaseError(QStringLiteral("no connection"));
    connection_->ensureConnected();
    return *connection_;
}

namespace {
// A text that does not begin with a statement keyword is a table name.
bool looksLikeTableName(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('(')))
        return false;
    // Compares the whole leading run of letters, so "WITHDRAWALS" is still a table name although
    // it begins with WITH, while "select * from t" is a statement.
    QString first;
    for (QChar c : t) {
        if (!c.isLetter())
            break;
        first += c;
    }
    static const char* const keywords[] = {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER",
                                           "EXEC", "EXECUTE", "TRANSFORM", "VALUES", "PRAGMA", "TABLE", "CALL", "SHOW",
                                           "EXPLAIN", "PARAMETERS"};
    for (const char* k : keywords)
        if (first.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return false;
    return !t.contains(QLatin1Char(';'));
}

// Takes off one surrounding pair of brackets or quotes: "[Order Details]" becomes Order Details.
// Callers put the name into brackets themselves and would otherwise wrap it twice.
QString bareName(const QString& text)
{
    QString t = text.trimmed();
    if ((t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) || (t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))))
        t = t.mid(1, t.size() - 2);
    return t;
}

// Runs `text` on `conn`, its markers bound from `params` when `bind`; the
// rows it touched. An error names `context` and the connection.
// A statement as the provider runs it: native placeholders and their values.
struct ProviderStatement {
    QString text;
    QVariantList values;
};

// The statement's own parameters as the database reads them: each marker is
// given as NULL, so only the placeholders written into the text are counted.
// A statement without any character a placeholder begins with holds none,
// and the database is not asked.
QStringList databaseParameters(qdb::Driver& d, const QString& text, const TParameters& params)
{
    const ParsedSql parsed = ParseSqlMarkers(text, [](int) { return QStringLiteral("NULL"); },
                                             [&](const QString& name) { return params.binds(name); });
    const QString sql = qdb::translateBrackets(parsed.text, d.dialect());
    // Tested after the markers have become NULL, so a placeholder produced by our own binding
    // cannot be counted.
    if (!sql.contains(QLatin1Char('?')) && !sql.contains(QLatin1Char('@')) && !sql.contains(QLatin1Char('$')))
        return {};
    return d.statementParameters(sql);
}

// Binds the markers of `text` from `params`, and with them the reported
// parameters of the database. With reported parameters the markers get
// placeholders of their own beside them: numbered after the database's
// ("$3", "$4" behind "$1", "$2"), or named where the provider numbers
// placeholders by their place; the values then follow the provider's order.
ProviderStatement bindStatement(qdb::Driver& d, const QString& text, const TParameters& params, const QString& context)
{
    const QList<TParameter*> reported = params.reported();
    const bool numbered = d.dialect().numberedPlaceholders;
    static const QString markerPrefix = QStringLiteral("@qelor_marker");
    auto placeholder = [&](int i) {
        if (reported.isEmpty())
            return d.dialect().placeholder(i);
        // With two reported parameters the first marker (i = 0) becomes $3, since 2 + 0 + 1 = 3.
        // In the other case it becomes @qelor_marker1, whose number leads back to its value below.
        return numbered ? QStringLiteral("$%1").arg(reported.size() + i + 1) : markerPrefix + QString::number(i + 1);
    };
    const ParsedSql parsed =
        ParseSqlMarkers(text, placeholder, [&](const QString& name) { return params.binds(name); });
    ProviderStatement out{parsed.text, params.valuesFor(parsed, context)};
    if (reported.isEmpty())
        return out;
    QVariantList own;
    for (const TParameter* p : reported) {
        if (!p->Assigned())
            throw EDatabaseError(QStringLiteral("%1: no value given for parameter '%2'").arg(context, p->Name));
        own << p->Value();
    }
    if (numbered) {
        // The database's own placeholders hold the lowest numbers, so their values come first.
        out.values = own + out.values;
        return out;
    }
    // Asks the database for the order in which it met the placeholders. With own values 1 and 2, a
    // marker value 9 and the marker standing between the two, the order is own, @qelor_marker1,
    // own, and the values become 1, 9, 2. The names of the own placeholders do not matter, just
    // their sequence.
    const QStringList order = d.statementParameters(qdb::translateBrackets(out.text, d.dialect()));
    QVariantList values;
    int next = 0;
    for (const QString& name : order) {
        if (name.startsWith(markerPrefix))
            values << out.values.value(name.mid(markerPrefix.size()).toInt() - 1);
        else
            values << own.value(next++);
    }
    out.values = values;
    return out;
}

int executeWithParameters(TADOConnection& conn, const QString& text, const TParameters& params, bool bind,
                          const QString& context)
{
    qdb::Driver& d = conn.driver();
    ParsedSql parsed;
    QVariantList values;
    if (bind) {
        // Stays outside the try block: its missing-value errors already name the context and would
        // otherwise carry it twice.
        ProviderStatement b = bindStatement(d, text, params, context);
        parsed.text = b.text;
        values = b.values;
    } else {
        parsed.text = text;
    }
    try {
        return int(qdb::executeTranslated(d, parsed.text, values));
    } catch (EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(context, conn.describe(), e.message()));
    }
}
}  // namespace

QString TCustomADODataSet::statementText() const
{
    if (commandType_ == cmdTable || commandType_ == cmdTableDirect ||
        (commandType_ == cmdUnknown && looksLikeTableName(commandText_)))
        return QStringLiteral("SELECT * FROM [%1]").arg(bareName(commandText_).replace(QLatin1String("]"), QLatin1String("]]")));
    return commandText_;
}

void TCustomADODataSet::InternalOpen()
{
    TADOConnection& conn = activeConnection();
    qdb::Driver& d = conn.driver();
    const QString text = statementText();
    if (text.trimmed().isEmpty())
        DatabaseError(QStringLiteral("no statement or table name given"));
    ParsedSql parsed;
    QVariantList values;
    // With ParamCheck off and no parameters the text is not searched for markers, so a colon in it
    // reaches the provider unchanged.
    if (ParamCheck || Parameters.Count() > 0) {
        ProviderStatement b = bindStatement(d, text, Parameters, displayName());
        parsed.text = b.text;
        values = b.values;
    } else {
        parsed.text = text;
    }
    const QString sql = qdb::translateBrackets(parsed.text, d.dialect());
    // Taken before the rows are read: a change in between counts as one.
    openStamp_ = d.changeStamp();
    try {
        // Where the provider can, the rows are read a little at a time from
        // a snapshot of the moment of opening; else all of them now. The
        // storage grows in large blocks (or is sized by the provider's row
        // count), so the read copies nothing it has read.
        std::unique_ptr<qdb::Result> r = d.snapshotQuery(sql, values);
        const bool inBackground = r != nullptr;
        if (!r)
            r = d.query(sql, values);
        beginReading(std::move(r), inBackground, MaxRecords, -1);
    } catch (EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1 (%2): %3").arg(displayName(), conn.describe(), e.message()));
    }
    conn.registerDataSet(this);
    // Where posts and deletes go: the base table of the first column that has one.
    updateTable_.clear();
    keyCols_.clear();
    // In a join the first column with a known table decides. If that is a column of orders, the
    // fields of the other tables can be read, but checkWritable refuses to write them.
    for (const auto& c : columns_)
        if (updateTable_.isEmpty() && !c.table.isEmpty())
            updateTable_ = c.table;
    // Falls back to the table name given by the user when the result does not tell where its
    // columns come from.
    if (updateTable_.isEmpty() &&
        (commandType_ == cmdTable || commandType_ == cmdTableDirect || (commandType_ == cmdUnknown && looksLikeTableName(commandText_))))
        updateTable_ = bareName(commandText_);
    if (!updateTable_.isEmpty()) {
        std::vector<qdb::TableColumn> tcols;
        // If the table's columns cannot be read, the data set still opens. keyCols_ then stays
        // empty and whereClause finds records by all their original values.
        try {
            tcols = d.tableColumns(updateTable_);
        } catch (EDatabaseError&) {
        }
        // Columns of the table: mark keys and auto-numbers by origin name.
        bool allKeysPresent = false;
        int keysInTable = 0;
        for (const auto& tc : tcols)
            if (tc.primaryKey)
                ++keysInTable;
        // The table's columns by name in any letter case (a wide table's
        // columns are not compared with each of the others). Folding every
        // name costs more than the rest of the matching: on SQLite, which
        // refuses two columns whose names differ in letter case only, a
        // column in the table's own place and spelling (all of them in the
        // usual "SELECT *") is matched by position, and the names are folded
        // only for the others. A server may have such columns: there every
        // name is looked up.
        QHash<QString, QVarLengthArray<int, 1>> byName;
        const bool namesUniqueInAnyCase = d.dialect().kind == qdb::Dialect::SQLite;
        const auto matchesOf = [&](size_t i, const QString& origin) -> QVarLengthArray<int, 1> {
            // In a "SELECT *" column 3 of the result is column 3 of the table, so this test
            // succeeds and byName is not even built.
            if (namesUniqueInAnyCase && i < tcols.size() && tcols[i].name == origin)
                return {int(i)};
            if (byName.isEmpty()) {
                byName.reserve(qsizetype(tcols.size()));
                for (size_t t = 0; t < tcols.size(); ++t)
                    byName[tcols[t].name.toCaseFolded()].append(int(t));
            }
            return byName.value(origin.toCaseFolded());
        };
        std::vector<int> keys;
        for (size_t i = 0; i < columns_.size(); ++i) {
            auto& c = columns_[i];
            if (c.table.isEmpty() && (commandType_ == cmdTable || looksLikeTableName(commandText_)))
                c.table = updateTable_;
            if (c.table.compare(updateTable_, Qt::CaseInsensitive) != 0)
                continue;
            const QString origin = c.origin.isEmpty() ? c.name : c.origin;
            for (int t : matchesOf(i, origin)) {
                const auto& tc = tcols[size_t(t)];
                c.primaryKey = tc.primaryKey;
                // Sets the flag but does not clear it, so an auto-number already marked in the
                // result's own column data stays marked.
                if (tc.autoInc) {
                    c.autoInc = true;
                    c.autoIncTakesValues = tc.autoIncTakesValues;
                }
                if (c.autoInc)
                    c.type = ftAutoInc;
                if (tc.primaryKey)
                    keys.push_back(int(i));
            }
        }
        // A key counts only when complete. If the table's key has two columns and one of them was
        // selected, 1 is not 2 and keyCols_ stays empty; half a key could match several records.
        allKeysPresent = keysInTable > 0 && int(keys.size()) == keysInTable;
        if (allKeysPresent)
            keyCols_ = keys;
        // The types may have become ftAutoInc above, and the row storage has to agree with
        // columns_.
        for (size_t i = 0; i < columns_.size(); ++i)
            store_.cols[i].type = columns_[i].type;
    }
}

void TCustomADODataSet::InternalClose() { openStamp_.reset(); }

// True means the database's change stamp is the one taken before the rows were read. Whenever that
// cannot be told, because the set is closed, no stamp was given or the connection is gone, the
// answer is false.
bool TCustomADODataSet::UnchangedSinceOpen()
{
    if (!Active() || !openStamp_ || !connection_ || !connection_->Connected())
        return false;
    return connection_->driver().changeStamp() == openStamp_;
}

bool TCustomADODataSet::WriteConnectionLost() const
{
    const TADOConnection* c = connection_ ? connection_.data() : ownConnection_.get();
    return c && c->ConnectionLost();
}

bool TCustomADODataSet::ProviderCanModify() const
{
    return !updateTable_.isEmpty() && !(connection_ && connection_->ReadOnly());
}

QString TCustomADODataSet::CannotModifyReason() const
{
    if (connection_ && connection_->ReadOnly())
        return ReadOnlyLibraryMessage(connection_->jetFilePath());
    return TDataSet::CannotModifyReason();
}

void TCustomADODataSet::checkWritable(int col) const
{
    const auto& c = columns_[size_t(col)];
    if (c.table.compare(updateTable_, Qt::CaseInsensitive) != 0)
        DatabaseError(QStringLiteral("field '%1' cannot be written: it is not a column of table '%2'").arg(c.name, updateTable_));
}

// Builds the condition that finds one record by its values as read. `placeholder` is both input
// and result: after an UPDATE has used 0 and 1 in its SET part, the first compared value gets 2.
// Values are added to `params` in the same order as their placeholders.
QString TCustomADODataSet::whereClause(const std::vector<QVariant>& oldValues, QVariantList& params, int& placeholder)
{
    const qdb::Dialect& dl = connection_->dialect();
    QStringList parts;
    auto add = [&](int i) {
        const auto& c = columns_[size_t(i)];
        const QString name = dl.quote(c.origin.isEmpty() ? c.name : c.origin);
        const QVariant& v = oldValues[size_t(i)];
        // In SQL "= NULL" is not true even for a null, so a null needs IS NULL, which takes no
        // placeholder and no value.
        if (!v.isValid() || v.isNull()) {
            parts << name + QStringLiteral(" IS NULL");
        } else if (dl.nullFlagsReadFalse && c.type == ftBoolean && !v.toBool()) {
            // A false flag was read from a 0 or from a stored null.
            parts << QStringLiteral("(%1 = %2 OR %1 IS NULL)").arg(name, dl.placeholder(placeholder++));
            params << v;
        } else {
            parts << name + QStringLiteral(" = ") + dl.placeholder(placeholder++);
            params << v;
        }
    };
    if (!keyCols_.empty()) {
        for (int k : keyCols_)
            add(k);
    } else {
        // Without a key all columns of the table are compared except blobs. Two identical records
        // would both match, which writeOne detects by the row count.
        for (size_t i = 0; i < columns_.size(); ++i) {
            const auto& c = columns_[i];
            if (c.table.compare(updateTable_, Qt::CaseInsensitive) != 0 || IsBlobFieldType(c.type))
                continue;
            add(int(i));
        }
    }
    // An empty condition has to stop here, as the statement could not be limited to one record.
    if (parts.isEmpty())
        DatabaseError(QStringLiteral("table '%1': no column identifies the record").arg(updateTable_));
    return parts.join(QStringLiteral(" AND "));
}

// Runs a statement that must touch exactly one record. Any other count throws before the guard is
// committed, so its destructor takes the write back. `action` is the verb used in the messages.
// `returning`, when given, holds the record's values and is updated from the row the database
// sends back.
void TCustomADODataSet::writeOne(const QString& sql, const QVariantList& params, const char* action,
                                 std::vector<QVariant>* returning)
{
    TADOConnection& conn = activeConnection();
    qdb::Driver& d = conn.driver();
    TransactionGuard guard(conn);
    qint64 n;
    try {
        if (returning) {
            auto r = d.query(sql, params);
            n = 0;
            std::vector<qdb::ColumnMeta> rc = r->columns();
            if (r->next()) {
                n = 1;
                // Values the database gave the new row (auto-numbers, defaults).
                for (size_t i = 0; i < rc.size(); ++i) {
                    // Matches returned columns to fields by origin name within the updated table,
                    // so a field of the same name from a joined table keeps its value.
                    for (size_t f = 0; f < columns_.size(); ++f) {
                        const auto& c = columns_[f];
                        if (c.table.compare(updateTable_, Qt::CaseInsensitive) != 0)
                            continue;
                        if ((c.origin.isEmpty() ? c.name : c.origin).compare(rc[i].name, Qt::CaseInsensitive) == 0)
                            (*returning)[f] = readValue(*r, int(i), c.type);
                    }
                }
                // Counts the remaining rows as well, so the check below sees the true number.
                while (r->next())
                    ++n;
            }
        } else {
            n = d.exec(sql, params);
        }
    } catch (EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1: cannot %2 a record of table '%3' (%4): %5")
                                 .arg(displayName(), QLatin1String(action), updateTable_, conn.describe(), e.message()));
    }
    if (n != 1) {
        if (n == 0)
            throw EDatabaseError(QStringLiteral("%1: cannot %2 the record of table '%3': it was not found (changed or "
                                                "deleted by another user); nothing was written")
                                     .arg(displayName(), QLatin1String(action), updateTable_));
        throw EDatabaseError(QStringLiteral("%1: cannot %2 the record of table '%3': %4 rows match it; nothing was written")
                                 .arg(displayName(), QLatin1String(action), updateTable_).arg(n));
    }
    guard.commit();
}

void TCustomADODataSet::WriteInsert(std::vector<QVariant>& values)
{
    const qdb::Dialect& dl = activeConnection().dialect();
    QStringList names, marks;
    QVariantList params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // A null field is left out of the statement, so the database can fill in its default or
        // the next auto-number.
        const QVariant& v = values[i];
        if (!v.isValid() || v.isNull())
            continue;
        checkWritable(int(i));
        const auto& c = columns_[i];
        names << dl.quote(c.origin.isEmpty() ? c.name : c.origin);
        marks << dl.placeholder(int(params.size()));
        params << v;
    }
    QString sql = QStringLiteral("INSERT INTO %1").arg(dl.quote(updateTable_));
    // With every field null there are no names to list, and an empty column list is not valid SQL.
    if (names.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Reads back the whole new row, so `values` then holds the auto-number and defaults as stored.
    // Where the provider cannot do this, `values` stays as it was passed in.
    if (dl.supportsReturning) {
        QStringList ret;
        for (const auto& c : columns_)
            if (c.table.compare(updateTable_, Qt::CaseInsensitive) == 0)
                ret << dl.quote(c.origin.isEmpty() ? c.name : c.origin);
        if (!ret.isEmpty()) {
            sql += QStringLiteral(" RETURNING ") + ret.join(QStringLiteral(", "));
            writeOne(sql, params, "insert", &values);
            return;
        }
    }
    writeOne(sql, params, "insert", nullptr);
}

// Writes just the changed columns, so another user's edits to other fields of the record survive.
// With nothing changed no statement is sent.
void TCustomADODataSet::WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                                    const std::vector<uint8_t>& changed)
{
    const qdb::Dialect& dl = activeConnection().dialect();
    QStringList sets;
    QVariantList params;
    int ph = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!changed[i])
            continue;
        checkWritable(int(i));
        const auto& c = columns_[i];
        sets << dl.quote(c.origin.isEmpty() ? c.name : c.origin) + QStringLiteral(" = ") + dl.placeholder(ph++);
        params << values[i];
    }
    if (sets.isEmpty())
        return;
    // Built after the SET part: `ph` and `params` carry on from there, keeping placeholders and
    // values in step.
    const QString where = whereClause(oldValues, params, ph);
    // Keeps the check and the write in one transaction, so the row lock taken by the check lasts
    // until after the write. The guard inside writeOne becomes a savepoint within this one.
    TransactionGuard guard(activeConnection());
    checkUnchangedSinceRead(oldValues, changed);
    writeOne(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(dl.quote(updateTable_), sets.join(QStringLiteral(", ")), where),
             params, "update", nullptr);
    guard.commit();
}

// Reads the columns about to be written once more and throws if one differs from the value first
// read. A change made elsewhere to a column not being written is no conflict. Has to run inside
// the transaction that also does the write.
void TCustomADODataSet::checkUnchangedSinceRead(const std::vector<QVariant>& oldValues, const std::vector<uint8_t>& columns)
{
    // Without a key the record is found by all its original values already.
    if (keyCols_.empty())
        return;
    TADOConnection& conn = activeConnection();
    const qdb::Dialect& dl = conn.dialect();
    QStringList names;
    std::vector<int> checked;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!columns[i] || columns_[i].table.compare(updateTable_, Qt::CaseInsensitive) != 0)
            continue;
        names << dl.quote(columns_[i].origin.isEmpty() ? columns_[i].name : columns_[i].origin);
        // Position k in `checked` belongs to column k of the result, which is how the comparison
        // below finds the field again.
        checked.push_back(int(i));
    }
    if (names.isEmpty())
        return;
    QVariantList params;
    int ph = 0;
    const QString where = whereClause(oldValues, params, ph);
    // The row is locked until the write's transaction ends, so nobody can
    // change it between this look and the write.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(QStringLiteral(", ")), dl.quote(updateTable_), where);
    // SQLite has no row locks and no such clause.
    if (dl.kind == qdb::Dialect::PostgreSQL)
        sql += QStringLiteral(" FOR UPDATE");
    std::unique_ptr<qdb::Result> r;
    try {
        r = conn.driver().query(sql, params);
    } catch (EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("%1: cannot read the record of table '%2' again before writing it (%3): %4")
                                 .arg(displayName(), updateTable_, conn.describe(), e.message()));
    }
    if (!r->next())
        return;  // the write itself reports the record as not found
    for (size_t k = 0; k < checked.size(); ++k) {
        const int i = checked[k];
        const TFieldType type = columns_[size_t(i)].type;
        // readValue converts with the field's own type, so both sides have the same form, for
        // instance a date against a date.
        if (!sameValueAsRead(readValue(*r, int(k), type), oldValues[size_t(i)], type, dl.nullFlagsReadFalse))
            throw EDatabaseError(QStringLiteral("%1: cannot write the record of table '%2': another user changed its "
                                                "field '%3' since it was read; nothing was written (refresh to see the "
                                                "other user's values)")
                                     .arg(displayName(), updateTable_, columns_[size_t(i)].name));
    }
}

void TCustomADODataSet::WriteDelete(const std::vector<QVariant>& oldValues)
{
    const qdb::Dialect& dl = activeConnection().dialect();
    QVariantList params;
    int ph = 0;
    const QString where = whereClause(oldValues, params, ph);
    // With a key, the key values alone find the record; unlike in WriteUpdate the other fields are
    // not compared again.
    writeOne(QStringLiteral("DELETE FROM %1 WHERE %2").arg(dl.quote(updateTable_), where), params, "delete", nullptr);
}

// Makes a series of writes succeed or fail together. Each write's own guard is a savepoint inside
// this one, and an exception from `writeAll` leaves it uncommitted, so the earlier writes are
// undone too.
void TCustomADODataSet::WriteBatch(const std::function<void()>& writeAll)
{
    TADOConnection& conn = activeConnection();
    TransactionGuard guard(conn);
    writeAll();
    guard.commit();
}

// Asks the database for the placeholders written into the statement. Assign the marker parameters
// first where they matter, since just the assigned ones are recognised as markers. The reported
// ones come back without values.
void TCustomADODataSet::RefreshParameters()
{
    TADOConnection& conn = activeConnection();
    Parameters.setReported(databaseParameters(conn.driver(), statementText(), Parameters));
}

int TCustomADODataSet::execStatement(const QString& text)
{
    rowsAffected_ = executeWithParameters(activeConnection(), text, Parameters, ParamCheck || Parameters.Count() > 0,
                                          displayName());
    return rowsAffected_;
}

// ---------------------------------------------------------------- TADOQuery / TADOTable

TADOQuery::TADOQuery(QObject* owner) : TCustomADODataSet(owner)
{
    setCommandType(cmdText);
    // Any change of the text closes the query, so the rows shown cannot belong to an older
    // statement, and then renews the parameters while keeping the values of names that remain.
    SQL.OnChange = [this] {
        if (Active())
            Close();
        paramsFromText(SQL.Text());
    };
}

// The SQL lines win over the command text as soon as there is one line.
QString TADOQuery::statementText() const { return SQL.Count() > 0 ? SQL.Text() : CommandText(); }

int TADOQuery::ExecSQL()
{
    if (Active())
        Close();
    return execStatement(SQL.Text());
}

TADOTable::TADOTable(QObject* owner) : TCustomADODataSet(owner)
{
    setCommandType(cmdTable);
    // A table name is not a statement, so a colon in it must not be taken for a parameter.
    ParamCheck = false;
}

QString TADOTable::statementText() const
{
    // An empty text lets InternalOpen report that no table was given; wrapping it would produce a
    // SELECT from an empty name.
    if (CommandText().trimmed().isEmpty())
        return QString();
    return QStringLiteral("SELECT * FROM [%1]").arg(bareName(CommandText()).replace(QLatin1String("]"), QLatin1String("]]")));
}

// ---------------------------------------------------------------- TADOCommand

TADOCommand::TADOCommand(QObject* owner) : QObject(owner) {}
TADOCommand::~TADOCommand() = default;

QString TADOCommand::ConnectionString() const { return connection_ ? connection_->ConnectionString() : QString(); }

// Gives the command a private connection, replacing an earlier private one. It is opened on the
// first use through activeConnection().
void TADOCommand::setConnectionString(const QString& text)
{
    ownConnection_ = std::make_unique<TADOConnection>();
    ownConnection_->setConnectionString(text);
    connection_ = ownConnection_.get();
}

void TADOCommand::setCommandText(const QString& text)
{
    commandText_ = text;
    if (ParamCheck)
        Parameters.ParseSQL(text);
}

TADOConnection& TADOCommand::activeConnection()
{
    if (!connection_)
        throw EDatabaseError(QStringLiteral("Command '%1': no connection").arg(objectName()));
    connection_->ensureConnected();
    return *connection_;
}

void TADOCommand::RefreshParameters()
{
    TADOConnection& conn = activeConnection();
    Parameters.setReported(databaseParameters(conn.driver(), commandText_, Parameters));
}

int TADOCommand::Execute()
{
    TADOConnection& conn = activeConnection();
    QString text = commandText_;
    if (CommandType == cmdTable || CommandType == cmdTableDirect)
        text = QStringLiteral("SELECT * FROM [%1]").arg(bareName(text));
    // Parameters that exist are bound even with ParamCheck off, since that switch governs just
    // whether setCommandText collects them from the text.
    rowsAffected_ = executeWithParameters(conn, text, Parameters, ParamCheck || Parameters.Count() > 0,
                                          QStringLiteral("Command '%1'").arg(objectName()));
    return rowsAffected_;
}
