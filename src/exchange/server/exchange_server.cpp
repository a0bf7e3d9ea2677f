/*
 * Serves a library's tables to remote clients over TLS, with one Session per connection and one
 * database connection shared by all of them. Arriving bytes go through readFrom, which cuts out
 * frames and charges the session's budget, to handle, which picks the handler by op. A handler
 * returns its reply or throws, and handle turns the throw into a refusal, so the client still gets
 * an answer. start has to succeed first. A client then needs a challenge, a login and the token it
 * returns before tables, read, insert or update is carried out.
 */
#include "exchange/server/exchange_server.h"

#include "core/passwords.h"
#include "core/schema.h"
#include "exchange/remote_protocol.h"
#include "platform/db/ado.h"
#include "platform/ini_file/ini_file.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>
#include <cstdio>

namespace {
QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    QRandomGenerator* r = QRandomGenerator::system();
    for (int i = 0; i < n; ++i)
        b[i] = char(r->bounded(256));
    return b;
}

// Names match without regard to case and an entry "*" matches every table. An empty list grants
// nothing.
bool listed(const QStringList& tables, const QString& table)
{
    for (const QString& t : tables)
        if (t == QLatin1String("*") || t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Blank entries are dropped: "Orders, ,Items" gives Orders and Items.
QStringList tableList(const QString& text)
{
    QStringList out;
    for (const QString& t : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty())
            out << t.trimmed();
    return out;
}

bool isSystemTable(const QString& name)
{
    for (const QString& s : SystemTableNames())
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return name.compare(QLatin1String(WorkTableName), Qt::CaseInsensitive) == 0;
}

bool isLoopback(const QString& address)
{
    // QHostAddress reads numeric addresses and does not look up names, hence the separate test for
    // localhost.
    const QHostAddress a(address);
    return a.isLoopback() || address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QString connectionStringOf(const QString& library)
{
    // An equals sign marks a connection string. Anything else is taken as a database file, so
    // "data/lib.mdb" becomes an absolute path behind the provider.
    if (library.contains(QLatin1Char('=')))
        return library;
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QFileInfo(library).absoluteFilePath();
}

// A refusal the handler sends as the reply (the request is answered, the
// connection stays).
struct Refused {
    // Shown to the remote user as it stands. The struct is not a std::exception, so handle catches
    // it separately.
    QString message;
};

QString errorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

QCborMap rowOf(TDataSet& ds)
{
    QCborMap row;
    for (int i = 0; i < ds.FieldCount(); ++i)
        row.insert(ds.Fields[i]->FieldName(), remote::toWire(ds.Fields[i]->AsVariant()));
    return row;
}

// One text for an unknown name and for a wrong password, so the answer does not tell which it was.
const QString kAuthFailed = QStringLiteral("认证证错误，请确认用户名和口令正确！");
}  // namespace

// The three rights are separate lists: a user who may insert into a table may not read it unless
// it is listed there too.
bool ExchangeRights::mayRead(const QString& table) const { return listed(read, table); }
bool ExchangeRights::mayInsert(const QString& table) const { return listed(insert, table); }
bool ExchangeRights::mayUpdate(const QString& table) const { return listed(update, table); }

// ---------------------------------------------------------------------------
// Options and certificate
// ---------------------------------------------------------------------------

QString ParseExchangeServerOptions(const QStringList& args, ExchangeServerOptions& o, bool& initCertificate)
{
    initCertificate = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Moves i onto the value so that the loop does not take it for an option: with "--port
        // 211" at 0 and 1, the loop goes on at 2. False when nothing follows.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--init-certificate")) {
            initCertificate = true;
        } else if (a == QLatin1String("--open")) {
            o.open = true;
        } else if (a == QLatin1String("--library")) {
            if (!value(o.library))
                return QStringLiteral("--library needs a file or connection string");
        } else if (a == QLatin1String("--listen")) {
            if (!value(o.listen))
                return QStringLiteral("--listen needs an address");
        } else if (a == QLatin1String("--certificate")) {
            if (!value(o.certificate))
                return QStringLiteral("--certificate needs a file");
        } else if (a == QLatin1String("--key")) {
            if (!value(o.key))
                return QStringLiteral("--key needs a file");
        } else if (a == QLatin1String("--rights")) {
            if (!value(o.rights))
                return QStringLiteral("--rights needs a file");
        } else if (a == QLatin1String("--port") || a == QLatin1String("--max-request") || a == QLatin1String("--rate")) {
            bool ok = false;
            // The order counts: value fills v, the conversion sets ok, and then ok is tested.
            // "abc" converts to 0 and is refused by ok alone; 0 itself passes.
            if (!value(v) || v.toLongLong(&ok) < 0 || !ok)
                return QStringLiteral("%1 needs a number").arg(a);
            if (a == QLatin1String("--port"))
                o.port = v.toInt();
            else if (a == QLatin1String("--max-request"))
                o.maxRequest = v.toLongLong();
            else
                o.rate = v.toInt();
        } else {
            return QStringLiteral("unknown option %1").arg(a);
        }
    }
    if (o.certificate.isEmpty() || o.key.isEmpty())
        return QStringLiteral("--certificate and --key are needed");
    if (!initCertificate && o.library.isEmpty())
        return QStringLiteral("--library is needed");
    return QString();
}

// ---------------------------------------------------------------------------
// The server
// ---------------------------------------------------------------------------

struct ExchangeServer::Session {
    QSslSocket* socket = nullptr;
    QByteArray buffer;
    QString peer;
    QString user;       // after the login
    // Empty until a login succeeds.
    QByteArray token;
    ExchangeRights rights;
    // The pending challenge.
    QString challengeUser;
    // Empty when no challenge is pending; login then refuses.
    QByteArray nonce;
    QList<QByteArray> keys;  // the keys a correct proof may be made with
    // Failures since the last accepted login of this connection.
    int failedLogins = 0;
    bool closing = false;  // refused for good: nothing more is read
    // Rate: a budget refilled with time.
    double budget = 0;
    QElapsedTimer clock;
};

// secret_ is drawn anew for each server object, so the made-up salts of unknown users hold for its
// lifetime.
ExchangeServer::ExchangeServer(const ExchangeServerOptions& options) : options_(options), secret_(randomBytes(32)) {}

ExchangeServer::~ExchangeServer()
{
    for (Session* s : sessions_)
        delete s;
}

// Returns an empty text on success, else the reason. Listening comes last, so no client is
// accepted before certificate, library and rights are loaded.
QString ExchangeServer::start()
{
    QFile cert(options_.certificate), key(options_.key);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the certificate or the key");
    certificate_ = QSslCertificate(&cert, QSsl::Pem);
    key_ = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
    if (certificate_.isNull() || key_.isNull())
        return QStringLiteral("the certificate or the key is not valid PEM");
    try {
        library_ = std::make_unique<TADOConnection>();
        library_->setConnectionString(connectionStringOf(options_.library));
        library_->Open();
        // Whether logins are needed depends on the Users table existing, not on its having rows:
        // an empty one still demands a login, which nobody can then pass.
        hasUsers_ = false;
        for (const QString& t : library_->TableNames())
            if (t.compare(QLatin1String("Users"), Qt::CaseInsensitive) == 0)
                hasUsers_ = true;
    } catch (const std::exception& e) {
        return QStringLiteral("cannot open the library: %1").arg(errorText(e));
    }
    // With no users login accepts any name with the empty password, so this needs both an explicit
    // --open and a loopback address.
    if (!hasUsers_) {
        if (!options_.open)
            return QStringLiteral("the library has no users: start with --open to serve it without logins");
        if (!isLoopback(options_.listen))
            return QStringLiteral("a library without users is served on a loopback address only");
    }
    if (!options_.rights.isEmpty()) {
        // An empty rights_ would grant every table on a library without users, so a named file
        // that is missing ends the start.
        if (!QFileInfo::exists(options_.rights))
            return QStringLiteral("the rights file %1 does not exist").arg(options_.rights);
        const TIniFile ini(options_.rights);
        for (const QString& user : ini.ReadSections()) {
            ExchangeRights r;
            r.read = tableList(ini.ReadString(user, QStringLiteral("read"), QString()));
            r.insert = tableList(ini.ReadString(user, QStringLiteral("insert"), QString()));
            r.update = tableList(ini.ReadString(user, QStringLiteral("update"), QString()));
            r.statements = ini.ReadBool(user, QStringLiteral("statements"), false);
            // Stored in upper case as rightsOf looks names up that way. Of two sections differing
            // only in case the later one stays.
            rights_.insert(user.toUpper(), r);
        }
    }
    if (!listen(QHostAddress(options_.listen == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : options_.listen),
                quint16(options_.port)))
        return QStringLiteral("cannot listen on %1:%2: %3").arg(options_.listen).arg(options_.port).arg(errorString());
    // Prints the address and port in use, which matters with port 0, where the system picks a free
    // one. The flush lets a waiting process see the line at once.
    std::fprintf(stderr, "qelor-server listening on %s:%d\n", qPrintable(serverAddress().toString()), int(serverPort()));
    std::fflush(stderr);
    return QString();
}

ExchangeRights ExchangeServer::rightsOf(const QString& user) const
{
    // The first match counts as a whole and is not merged with "*": a section that lists only read
    // tables grants no insert, even if "*" does.
    if (auto it = rights_.constFind(user.toUpper()); it != rights_.constEnd())
        return *it;
    if (auto it = rights_.constFind(QStringLiteral("*")); it != rights_.constEnd())
        return *it;
    // A library served open without a rights file: its tables, no statements.
    if (!hasUsers_ && rights_.isEmpty())
        return {{QStringLiteral("*")}, {QStringLiteral("*")}, {QStringLiteral("*")}, false};
    // A user without any entry can log in but is refused each table.
    return {};
}

void ExchangeServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    auto* s = new Session;
    s->socket = socket;
    s->peer = socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
    // Starts full, at twice the rate: with a rate of 10 a new client can send 20 requests at once.
    // A rate of 0 counts as 1.
    s->budget = 2.0 * std::max(1, options_.rate);
    s->clock.start();
    // Comes before the connects, because the handlers ignore a session that is not in the set.
    sessions_.insert(s);
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslConfiguration conf = socket->sslConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    socket->setSslConfiguration(conf);
    connect(socket, &QSslSocket::readyRead, this, [this, s] { readFrom(s); });
    // The session goes once the event that ended it is over: a handler
    // that closed the socket may still be using it.
    connect(socket, &QSslSocket::disconnected, this, [this, s] {
        // False when the session has already gone, so a repeated signal does not delete it twice.
        if (!sessions_.remove(s))
            return;
        s->socket->deleteLater();
        QMetaObject::invokeMethod(this, [s] { delete s; }, Qt::QueuedConnection);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError) {
        // The set is asked before s is touched, since s may be deleted by then. Errors after the
        // handshake are left to the disconnected handler.
        if (!sessions_.contains(s) || s->socket->isEncrypted())
            return;
        // No TLS on this connection (a plain client, a failed handshake): it ends.
        log(*s, QStringLiteral("tls"), QString(), QStringLiteral("refused: ") + s->socket->errorString());
        s->socket->abort();
    });
    // Last, so that certificate, protocol and handlers are in place when the handshake begins.
    socket->startServerEncryption();
}

void ExchangeServer::readFrom(Session* s)
{
    if (!sessions_.contains(s))
        return;
    // Read and dropped, so that the bytes do not pile up while the refusal is being sent.
    if (s->closing) {
        s->socket->readAll();
        return;
    }
    // TCP keeps no message borders: a part of a frame waits in the buffer for the next signal, and
    // several frames in one read are served by the loop.
    s->buffer += s->socket->readAll();
    for (;;) {
        bool tooLarge = false;
        const std::optional<QByteArray> body = remote::takeFrame(s->buffer, options_.maxRequest, tooLarge);
        // The stream cannot go on past a frame that is not read, so the connection ends.
        // disconnectFromHost first sends what was written, so the refusal still goes out.
        if (tooLarge) {
            log(*s, QStringLiteral("?"), QString(), QStringLiteral("refused: request too large"));
            s->buffer.clear();
            s->closing = true;
            s->socket->write(remote::frame(remote::refusal(QStringLiteral("请求太大，服务器拒绝处理。"))));
            s->socket->disconnectFromHost();
            return;
        }
        if (!body)
            return;
        // The budget grows by `rate` a second, up to twice that.
        const double rate = std::max(1, options_.rate);
        // restart returns the milliseconds since the last refill and starts again, so no time
        // counts twice. At rate 10 a budget of 0.5 grows to 2.5 after 200 ms and stops at 20.
        s->budget = std::min(2.0 * rate, s->budget + rate * double(s->clock.restart()) / 1000.0);
        QCborMap reply;
        // A refused request costs nothing. Its frame has been taken already, so the next one is
        // found in its place.
        if (s->budget < 1) {
            reply = remote::refusal(QStringLiteral("请求过于频繁，请稍后再试。"));
            log(*s, QStringLiteral("?"), QString(), QStringLiteral("refused: rate"));
        } else {
            s->budget -= 1;
            QCborParserError error;
            const QCborValue message = QCborValue::fromCbor(*body, &error);
            if (error.error != QCborError::NoError || !message.isMap()) {
                reply = remote::refusal(QStringLiteral("请求格式错误。"));
                log(*s, QStringLiteral("?"), QString(), QStringLiteral("refused: malformed"));
            } else {
                reply = handle(*s, message.toMap());
            }
        }
        // One reply per frame, in the order of the requests; replies carry no number to match them
        // by.
        s->socket->write(remote::frame(reply));
    }
}

void ExchangeServer::log(const Session& s, const QString& op, const QString& what, const QString& outcome) const
{
    // One arg call fills all places in a single pass, so a "%1" inside a user or table name is not
    // replaced. The "-" keeps the columns in place when a value is empty.
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::ISODate), s.peer,
                                  s.user.isEmpty() ? QStringLiteral("-") : s.user, op,
                                  what.isEmpty() ? QStringLiteral("-") : what, outcome);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

QCborMap ExchangeServer::handle(Session& s, const QCborMap& request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    QString what = request.value(QStringLiteral("table")).toString();
    if (what.isEmpty() && request.contains(QStringLiteral("sql")))
        what = QStringLiteral("(statement)");
    try {
        QCborMap reply;
        // These two ops run without a token. Below, the session's token is tested for empty first:
        // a request without one gives empty bytes, and those would equal an empty token.
        if (op == QLatin1String("challenge")) {
            reply = challenge(s, request);
        } else if (op == QLatin1String("login")) {
            reply = login(s, request);
        } else {
            // Everything else needs the session of a login (on a library
            // served open the name may be empty).
            if (s.token.isEmpty() ||
                !ConstantTimeEquals(request.value(QStringLiteral("token")).toByteArray(), s.token))
                throw Refused{QStringLiteral("没有登录，服务器拒绝处理请求。")};
            if (op == QLatin1String("tables"))
                reply = tables(s);
            else if (op == QLatin1String("read"))
                reply = read(s, request);
            else if (op == QLatin1String("insert"))
                reply = insert(s, request);
            else if (op == QLatin1String("update"))
                reply = update(s, request);
            else
                throw Refused{QStringLiteral("服务器不认识请求“%1”。").arg(op)};
        }
        // Set here once for every handler, after it returned without a throw.
        reply.insert(QStringLiteral("ok"), true);
        log(s, op, what, QStringLiteral("ok"));
        return reply;
    } catch (const Refused& r) {
        log(s, op, what, QStringLiteral("refused: ") + r.message);
        return remote::refusal(r.message);
    } catch (const std::exception& e) {
        log(s, op, what, QStringLiteral("error: ") + errorText(e));
        return remote::refusal(errorText(e));
    }
}

// ---------------------------------------------------------------------------
// Login
// ---------------------------------------------------------------------------

QCborMap ExchangeServer::challenge(Session& s, const QCborMap& request)
{
    // login needs the nonce made here, so after five failures in a row no further try is possible
    // on this connection.
    if (s.failedLogins >= 5)
        throw Refused{QStringLiteral("登录失败次数太多，连接已被拒绝。")};
    const QString user = request.value(QStringLiteral("user")).toString();
    // A new challenge replaces the pending one. The name is kept because login must come from the
    // same user.
    s.challengeUser = user;
    s.nonce = randomBytes(32);
    s.keys.clear();
    QByteArray salt;
    int iterations = PasswordHashIterations();
    bool found = false;
    QVariant stored;
    if (hasUsers_) {
        TADOQuery q;
        q.setConnection(library_.get());
        q.SQL.setText(QStringLiteral("SELECT [PassWord] FROM [Users] WHERE [UserName]=:U"));
        q.Parameters.ParamByName(QStringLiteral("U"))->setValue(user);
        q.Open();
        if (!q.IsEmpty()) {
            found = true;
            stored = q.Fields[0]->AsVariant();
        }
    }
    const QString value = stored.isNull() ? QString() : stored.toString();
    // The parts are split at "$": the third is the iteration count, the fourth the salt. The
    // client must use these two, or its key would not be the stored one.
    if (found && IsPasswordHash(value)) {
        const QStringList parts = value.split(QLatin1Char('$'));
        if (parts.size() == 5) {
            iterations = parts[2].toInt();
            salt = QByteArray::fromBase64(parts[3].toLatin1());
            s.keys << remote::hashKey(value);
        }
    } else if (found) {
        // An older stored form: the plain text or its scrambled form.
        salt = randomBytes(16);
        // Which of the two forms the stored text has is not known here, so a key is made for each
        // reading and login accepts a proof made with either.
        for (const QString& candidate : {value, PasswordOption(value)})
            s.keys << remote::hashKey(HashPassword(candidate, salt, iterations));
    } else if (!hasUsers_) {
        // Served open: any name, the empty password.
        salt = randomBytes(16);
        s.keys << remote::hashKey(HashPassword(QString(), salt, iterations));
    }
    // Still empty when the name was not found. s.keys is empty as well, so any proof fails, yet
    // the reply has the same three entries as for a known user.
    if (salt.isEmpty())
        // An unknown user gets a salt that looks like any other and stays the same.
        salt = HmacSha256(secret_, user.toUtf8()).left(16);
    return QCborMap{{QStringLiteral("salt"), salt},
                    {QStringLiteral("iterations"), iterations},
                    {QStringLiteral("nonce"), s.nonce}};
}

QCborMap ExchangeServer::login(Session& s, const QCborMap& request)
{
    const QString user = request.value(QStringLiteral("user")).toString();
    const QByteArray proof = request.value(QStringLiteral("proof")).toByteArray();
    bool accepted = false;
    // The comparison stands before "|| accepted", so each key is tried even after a match. With no
    // key the loop does nothing and the login fails.
    if (!s.nonce.isEmpty() && user == s.challengeUser)
        for (const QByteArray& key : s.keys)
            accepted = ConstantTimeEquals(HmacSha256(key, s.nonce), proof) || accepted;
    // A challenge serves one try.
    s.nonce.clear();
    // Cleared before the result is looked at, so a retry needs a new challenge in either case.
    s.keys.clear();
    if (!accepted) {
        ++s.failedLogins;
        throw Refused{kAuthFailed};
    }
    s.failedLogins = 0;
    s.user = user;
    s.token = randomBytes(32);
    s.rights = rightsOf(user);
    return QCborMap{{QStringLiteral("token"), s.token}};
}

// ---------------------------------------------------------------------------
// Tables and rows
// ---------------------------------------------------------------------------

QString ExchangeServer::servedTable(const QString& requested)
{
    // The result is the library's own spelling, so " orders " becomes "Orders" and the client's
    // text does not reach the SQL. System tables get the same answer as missing ones.
    const QString name = requested.trimmed();
    if (!name.isEmpty() && !isSystemTable(name))
        for (const QString& t : library_->TableNames())
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return t;
    throw Refused{QStringLiteral("服务器上没有可以交换的表“%1”。").arg(name)};
}

QCborMap ExchangeServer::tables(Session& s)
{
    QCborArray list;
    // A table the user may insert into but not read is left out.
    for (const QString& t : library_->TableNames())
        if (!isSystemTable(t) && s.rights.mayRead(t))
            list.append(t);
    return QCborMap{{QStringLiteral("tables"), list}};
}

namespace {
QCborMap rowsReply(TDataSet& q)
{
    q.fetchAll();
    QCborArray columns, rows;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TField* f = q.Fields[i];
        columns.append(remote::toWire(remote::Column{f->FieldName(), int(f->DataType()), f->Size(),
                                                     f->DataType() == ftAutoInc, f->IsKeyField()}));
    }
    // Rows go out as arrays in the order of columns, so the names are sent once.
    for (q.First(); !q.Eof(); q.Next()) {
        QCborArray row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row.append(remote::toWire(q.Fields[i]->AsVariant()));
        rows.append(row);
    }
    return QCborMap{{QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
}

// Refuses a result that shows a password column or a column of a system table.
void checkServedColumns(TDataSet& q)
{
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TField* f = q.Fields[i];
        // The part before the first dot is taken as the table: "Orders.ID" gives Orders.
        const QString table = f->Origin().section(QLatin1Char('.'), 0, 0);
        if (f->FieldName().compare(QLatin1String("PassWord"), Qt::CaseInsensitive) == 0 ||
            (!table.isEmpty() && isSystemTable(table)))
            throw Refused{QStringLiteral("查询语句涉及系统表，服务器拒绝处理。")};
    }
}
}  // namespace

QCborMap ExchangeServer::read(Session& s, const QCborMap& request)
{
    if (request.contains(QStringLiteral("sql"))) {
        if (!s.rights.statements)
            throw Refused{QStringLiteral("用户“%1”没有在服务器上执行查询语句的权限。").arg(s.user)};
        const QString sql = request.value(QStringLiteral("sql")).toString();
        // A statement runs in a read-only transaction: it can change nothing.
        TransactionGuard transaction(*library_);
        const bool pg = library_->Provider().compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
        library_->Execute(pg ? QStringLiteral("SET TRANSACTION READ ONLY") : QStringLiteral("PRAGMA query_only=1"));
        struct QueryOnlyOff {
            TADOConnection& c;
            bool sqlite;
            ~QueryOnlyOff()
            {
                // An exception leaving a destructor would end the program, so it is swallowed.
                if (sqlite)
                    try {
                        c.Execute(QStringLiteral("PRAGMA query_only=0"));
                    } catch (...) {
                    }
            }
        } off{*library_, !pg};
        TADOQuery q;
        q.setConnection(library_.get());
        q.SQL.setText(sql);
        const QCborMap params = request.value(QStringLiteral("params")).toMap();
        // Each value is bound to the placeholder of its name (":1" and the
        // like, which a client's filled statement holds).
        for (auto it = params.begin(); it != params.end(); ++it) {
            const QString name = it.key().toString();
            const QVariant value = remote::fromWire(it.value());
            // A value whose name the statement's parameters lack is added as a new parameter
            // rather than refused.
            if (TParameter* p = q.Parameters.FindParam(name))
                p->setValue(value);
            else
                q.Parameters.CreateParameter(name, ftUnknown, value);
        }
        q.Open();
        checkServedColumns(q);
        return rowsReply(q);
    }
    // Resolved first, so that the right is tested against the real table name.
    const QString table = servedTable(request.value(QStringLiteral("table")).toString());
    if (!s.rights.mayRead(table))
        throw Refused{QStringLiteral("用户“%1”没有读取表“%2”的权限。").arg(s.user, table)};
    TADOQuery q;
    q.setConnection(library_.get());
    q.SQL.setText(QStringLiteral("SELECT * FROM %1").arg(BracketName(table)));
    q.Open();
    checkServedColumns(q);
    return rowsReply(q);
}

namespace {
// Sets the named fields; a name the table does not have is refused.
void assign(TDataSet& ds, const QCborMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        TField* f = ds.FindField(it.key().toString());
        // Values set so far are only in the pending record; the throw comes before Post, so
        // nothing is written.
        if (!f)
            throw Refused{QStringLiteral("表中没有字段“%1”。").arg(it.key().toString())};
        // Skipped, not refused, so a client may send its whole row; the number stays the
        // database's own.
        if (f->DataType() == ftAutoInc)
            continue;
        f->setAsVariant(remote::fromWire(it.value()));
    }
}
}  // namespace

QCborMap ExchangeServer::insert(Session& s, const QCborMap& request)
{
    const QString table = servedTable(request.value(QStringLiteral("table")).toString());
    if (!s.rights.mayInsert(table))
        throw Refused{QStringLiteral("用户“%1”没有向表“%2”增加记录的权限。").arg(s.user, table)};
    TADOQuery q;
    q.setConnection(library_.get());
    // The condition is false for each row: the query brings the fields to fill without loading
    // data.
    q.SQL.setText(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(BracketName(table)));
    q.Open();
    checkServedColumns(q);
    q.Append();
    assign(q, request.value(QStringLiteral("values")).toMap());
    q.Post();
    // Read after Post so that the reply can carry values set by the database, such as the
    // identity.
    return QCborMap{{QStringLiteral("row"), rowOf(q)}};
}

QCborMap ExchangeServer::update(Session& s, const QCborMap& request)
{
    const QString table = servedTable(request.value(QStringLiteral("table")).toString());
    if (!s.rights.mayUpdate(table))
        throw Refused{QStringLiteral("用户“%1”没有修改表“%2”的权限。").arg(s.user, table)};
    const QCborMap key = request.value(QStringLiteral("key")).toMap();
    // Without a key the WHERE below would have no condition.
    if (key.isEmpty())
        throw Refused{QStringLiteral("修改记录时没有给出查找记录的字段。")};
    QStringList columns;
    library_->GetFieldNames(table, columns);
    QStringList conditions;
    SqlParams params;
    int n = 0;
    // Turns the key into conditions: {ID: 7, Note: null} gives ID = :K0 AND Note IS NULL, with K0
    // bound to 7. Names are replaced by the table's own spelling, and values are bound, so neither
    // enters the SQL as the client wrote it.
    for (auto it = key.begin(); it != key.end(); ++it) {
        const QString name = it.key().toString();
        QString real;
        for (const QString& c : columns)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                real = c;
        if (real.isEmpty())
            throw Refused{QStringLiteral("表中没有字段“%1”。").arg(name)};
        const QVariant v = remote::fromWire(it.value());
        // In SQL a comparison with NULL is not true even for NULL, so "=" would find no row.
        if (v.isNull()) {
            conditions << QStringLiteral("%1 IS NULL").arg(BracketName(real));
        } else {
            const QString p = QStringLiteral("K%1").arg(n++);
            conditions << QStringLiteral("%1=:%2").arg(BracketName(real), p);
            params.append({p, v});
        }
    }
    TADOQuery q;
    q.setConnection(library_.get());
    q.SQL.setText(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(BracketName(table), conditions.join(QStringLiteral(" AND "))));
    for (const SqlParam& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
    q.Open();
    checkServedColumns(q);
    // Exactly one row must match. With 0 the row was changed or deleted meanwhile or the key is
    // wrong; with 2 the key is not unique. Neither case writes anything.
    if (q.RecordCount() != 1)
        throw Refused{QStringLiteral("要修改的记录在服务器上找到%1条，没有修改。").arg(q.RecordCount())};
    q.Edit();
    assign(q, request.value(QStringLiteral("values")).toMap());
    q.Post();
    return QCborMap{{QStringLiteral("row"), rowOf(q)}};
}
