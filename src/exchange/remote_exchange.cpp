/*
 * Talks to a data exchange server in request and reply maps encoded as CBOR, and presents a server
 * table or query as a data set. A client must connect, which settles the certificate's
 * fingerprint, and then log in, which yields the token that later calls carry. Requests wait for
 * their reply before returning, so one is under way at a time. The data set loads its rows with a
 * single read request, and its inserts and updates go through the same client, taking back the row
 * the server answers with.
 */
#include "exchange/remote_exchange.h"
#include "exchange/module/tls_socket.h"

#include "platform/program_module.h"

#include <QCborArray>
#include <QDateTime>
#include <QElapsedTimer>

QString RemoteLoginFailedMessage()
{
    return QStringLiteral("认证证错误，请确认用户名和口令正确！");
}

// ---------------------------------------------------------------------------
// The connection
// ---------------------------------------------------------------------------

RemoteExchangeClient::RemoteExchangeClient() = default;
RemoteExchangeClient::~RemoteExchangeClient() { Disconnect(); }

// Both states are needed: a socket can be connected while its TLS handshake is unfinished. Without
// a socket the answer is false.
bool RemoteExchangeClient::Connected() const
{
    return socket_ && socket_->isConnected() && socket_->isEncrypted();
}

// Ends the session as well as the socket: the token and any half-received reply belong to this
// connection and must not reach the next one. Unsent bytes are dropped. Calling it without a
// socket is harmless, and the host and port stay for error messages.
void RemoteExchangeClient::Disconnect()
{
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    buffer_.clear();
    token_.clear();
    fingerprint_.clear();
}

// Either returns with an encrypted connection whose fingerprint was accepted, or throws with
// everything torn down. With a pinned fingerprint the trust callback is not asked; it decides only
// when nothing is pinned.
void RemoteExchangeClient::Connect(const QString& host, int port, const QString& pinned, const TrustNewServer& trust)
{
    Disconnect();
    host_ = host;
    port_ = port;
    // The socket comes from the TLS module, loaded by the first connection.
    QString missing;
    const auto create = ProgramModuleFunction<QelorCreateTlsSocket>("tls", "qelorCreateTlsSocket", &missing);
    if (!create)
        throw ERemoteExchangeError(QStringLiteral("不能连接数据交换服务器 %1:%2：%3").arg(host).arg(port).arg(missing));
    socket_.reset(create());
    // The certificate is checked by its pinned fingerprint below, not by a
    // certificate authority: the exchange server makes its own.
    if (!socket_->connectEncrypted(host, quint16(port), Timeout)) {
        // The text is taken first, because Disconnect destroys the socket that holds it.
        const QString why = socket_->errorString();
        Disconnect();
        throw ERemoteExchangeError(QStringLiteral("不能连接数据交换服务器 %1:%2：%3").arg(host).arg(port).arg(why));
    }
    fingerprint_ = remote::fingerprintText(socket_->peerCertificateDer());
    if (!pinned.isEmpty()) {
        if (fingerprint_.compare(pinned, Qt::CaseInsensitive) != 0) {
            // A copy is needed, since Disconnect clears the member before the message is built.
            const QString shown = fingerprint_;
            Disconnect();
            throw ERemoteExchangeError(
                QStringLiteral("数据交换服务器 %1:%2 的证书与以前记下的不同，连接已停止。\n记下的指纹：%3\n现在的指纹：%4\n"
                               "如果服务器确实换了证书，请向服务器的管理员核对新指纹后，在交换设置中清除记下的指纹。")
                    .arg(host)
                    .arg(port)
                    .arg(pinned, shown));
        }
    } else if (!trust || !trust(host, fingerprint_)) {
        // A missing callback counts as a refusal, so an unknown server is never accepted silently.
        Disconnect();
        throw ERemoteExchangeError(QStringLiteral("没有信任数据交换服务器 %1:%2 的证书，连接已停止。").arg(host).arg(port));
    }
}

// Sends one framed request, then alternates between looking for a complete frame in the buffer and
// waiting for more bytes. A timeout, a lost connection or an oversized reply closes the
// connection; a reply that is not a map throws but leaves it open.
QCborMap RemoteExchangeClient::exchange(const QCborMap& request)
{
    if (!Connected())
        throw ERemoteExchangeError(QStringLiteral("没有连接数据交换服务器。"));
    socket_->write(remote::frame(request));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool tooLarge = false;
        if (std::optional<QByteArray> body = remote::takeFrame(buffer_, remote::kMaxReply, tooLarge)) {
            if (OnReply)
                OnReply(*body);
            const QCborValue reply = QCborValue::fromCbor(*body);
            if (!reply.isMap())
                throw ERemoteExchangeError(QStringLiteral("数据交换服务器的回答无法读取。"));
            return reply.toMap();
        }
        if (tooLarge) {
            Disconnect();
            throw ERemoteExchangeError(QStringLiteral("数据交换服务器的回答太大。"));
        }
        // The limit covers the whole reply, not each wait. With 50 ms left, both waits below are
        // cut to 50 ms instead of 100 and 200.
        const int left = Timeout - int(waited.elapsed());
        if (left <= 0 || !socket_->isConnected()) {
            const QString why = left <= 0 ? QStringLiteral("等待回答超时") : socket_->errorString();
            Disconnect();
            throw ERemoteExchangeError(QStringLiteral("数据交换服务器 %1:%2 的连接中断：%3").arg(host_).arg(port_).arg(why));
        }
        if (socket_->bytesToWrite() > 0)
            socket_->waitForBytesWritten(std::min(left, 100));
        // Bytes may already have come in during the write wait above. Then waitForReadyRead can
        // time out although data is there, so the second test picks it up.
        if (socket_->waitForReadyRead(std::min(left, 200)) || socket_->bytesAvailable() > 0)
            buffer_ += socket_->readAll();
    }
}

// The request is taken by value, so the token goes into a copy and not into the caller's map. A
// reply without "ok" reads as false and throws with the server's error text.
QCborMap RemoteExchangeClient::Call(QCborMap request)
{
    if (!token_.isEmpty())
        request.insert(QStringLiteral("token"), token_);
    const QCborMap reply = exchange(request);
    if (!reply.value(QStringLiteral("ok")).toBool())
        throw ERemoteExchangeError(reply.value(QStringLiteral("error")).toString());
    return reply;
}

// Two round trips: the challenge brings salt, iteration count and nonce, and the login sends a
// proof computed from them and the password, not the password itself. The old token is dropped
// first, so neither request carries it and a failed login leaves none.
void RemoteExchangeClient::Login(const QString& user, const QString& password)
{
    token_.clear();
    const QCborMap challenge = Call({{QStringLiteral("op"), QStringLiteral("challenge")}, {QStringLiteral("user"), user}});
    const QByteArray salt = challenge.value(QStringLiteral("salt")).toByteArray();
    const int iterations = int(challenge.value(QStringLiteral("iterations")).toInteger());
    const QByteArray nonce = challenge.value(QStringLiteral("nonce")).toByteArray();
    // The server asks no more work than a login of the program does.
    if (iterations <= 0 || iterations > 10'000'000 || nonce.size() < 16)
        throw ERemoteExchangeError(QStringLiteral("数据交换服务器的登录要求无效。"));
    try {
        const QCborMap reply = Call({{QStringLiteral("op"), QStringLiteral("login")},
                                     {QStringLiteral("user"), user},
                                     {QStringLiteral("proof"), remote::loginProof(password, salt, iterations, nonce)}});
        token_ = reply.value(QStringLiteral("token")).toByteArray();
        user_ = user;
    } catch (const ERemoteExchangeError&) {
        throw ERemoteExchangeError(RemoteLoginFailedMessage());
    }
}

QStringList RemoteExchangeClient::TableNames()
{
    QStringList out;
    for (const QCborValue& t : Call({{QStringLiteral("op"), QStringLiteral("tables")}}).value(QStringLiteral("tables")).toArray())
        out << t.toString();
    return out;
}

// ---------------------------------------------------------------------------
// The data set
// ---------------------------------------------------------------------------

namespace {
// The rows of a read as a provider result, for the data set's loader.
class WireResult : public qdb::Result {
public:
    WireResult(std::vector<qdb::ColumnMeta> columns, QCborArray rows) : columns_(std::move(columns)), rows_(std::move(rows)) {}
    const std::vector<qdb::ColumnMeta>& columns() const override { return columns_; }
    // The position starts at -1, so the first call lands on row 0. Two rows give true, true,
    // false.
    bool next() override
    {
        if (++at_ >= rows_.size())
            return false;
        row_ = rows_.at(at_).toArray();
        return true;
    }
    qdb::NativeKind kind(int col) override
    {
        // A row shorter than the column list yields Undefined for the missing cells, which is then
        // read as NULL. Booleans count as integers, and int64 below must match that.
        const QCborValue v = row_.at(col);
        switch (v.type()) {
        case QCborValue::Integer: case QCborValue::False: case QCborValue::True: return qdb::NativeKind::Int;
        case QCborValue::Double: return qdb::NativeKind::Float;
        case QCborValue::ByteArray: return qdb::NativeKind::Blob;
        case QCborValue::Null: case QCborValue::Undefined: return qdb::NativeKind::Null;
        default: return qdb::NativeKind::Text;
        }
    }
    qint64 int64(int col) override
    {
        const QCborValue v = row_.at(col);
        // toInteger would return its default of 0 for a boolean, so true is turned into 1 by hand.
        return v.isBool() ? (v.toBool() ? 1 : 0) : v.toInteger();
    }
    double float64(int col) override { return row_.at(col).toDouble(); }
    // The returned view points into bytes_, which text and blob share, so it holds only until the
    // next call of either.
    std::string_view text(int col) override
    {
        const QVariant v = remote::fromWire(row_.at(col));
        if (v.typeId() == QMetaType::QDateTime)
            bytes_ = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        else
            bytes_ = v.toString().toUtf8();
        return {bytes_.constData(), size_t(bytes_.size())};
    }
    std::string_view blob(int col) override
    {
        bytes_ = row_.at(col).toByteArray();
        return {bytes_.constData(), size_t(bytes_.size())};
    }
    qint64 rowCountHint() const override { return rows_.size(); }

private:
    std::vector<qdb::ColumnMeta> columns_;
    QCborArray rows_;
    qsizetype at_ = -1;
    QCborArray row_;
    QByteArray bytes_;
};
}  // namespace

RemoteTableDataSet::RemoteTableDataSet(QObject* owner) : TDataSet(owner) {}

// A table and a statement exclude each other: setting one clears the other, and InternalOpen picks
// the request by whether the table name is empty. An open set is closed first, since its rows
// belong to the old choice.
void RemoteTableDataSet::setTable(const QString& table)
{
    if (Active())
        Close();
    table_ = table;
    sql_.clear();
    params_.clear();
}

void RemoteTableDataSet::setStatement(const QString& sql, const QVariantMap& params)
{
    if (Active())
        Close();
    table_.clear();
    sql_ = sql;
    params_ = params;
}

QString RemoteTableDataSet::CannotModifyReason() const
{
    return QStringLiteral("服务器上的查询语句结果不能修改。");
}

void RemoteTableDataSet::InternalOpen()
{
    if (!client_ || !client_->LoggedIn())
        throw ERemoteExchangeError(QStringLiteral("没有登录数据交换服务器。"));
    QCborMap request{{QStringLiteral("op"), QStringLiteral("read")}};
    if (!table_.isEmpty()) {
        request.insert(QStringLiteral("table"), table_);
    } else {
        request.insert(QStringLiteral("sql"), sql_);
        request.insert(QStringLiteral("params"), remote::toWire(params_));
    }
    const QCborMap reply = client_->Call(request);
    // Kept beside the metadata handed to the loader, because the write methods match values to
    // columns by position in this list. It is replaced only after the read succeeded.
    wireColumns_.clear();
    std::vector<qdb::ColumnMeta> meta;
    for (const QCborValue& c : reply.value(QStringLiteral("columns")).toArray()) {
        const remote::Column col = remote::columnFromWire(c.toMap());
        wireColumns_.push_back(col);
        qdb::ColumnMeta m;
        m.name = col.name;
        m.origin = col.name;
        m.table = table_;
        m.type = TFieldType(col.type);
        m.size = col.size;
        m.autoInc = col.autoInc;
        m.primaryKey = col.primaryKey;
        meta.push_back(m);
    }
    const QCborArray rows = reply.value(QStringLiteral("rows")).toArray();
    // The rows are copied and not moved, because their size is read in the same call and the order
    // of argument evaluation is not fixed.
    beginReading(std::make_unique<WireResult>(std::move(meta), rows), false, 0, rows.size());
}

// Merges the server's row into the local values. A column absent from the reply keeps its value,
// while an explicit null is not Undefined and goes through the conversion. A value the field type
// cannot take is stored unconverted.
void RemoteTableDataSet::takeRow(const QCborMap& row, std::vector<QVariant>& values) const
{
    for (size_t i = 0; i < wireColumns_.size() && i < values.size(); ++i) {
        const QCborValue v = row.value(wireColumns_[i].name);
        if (v.isUndefined())
            continue;
        bool ok = false;
        const QVariant c = qdb::coerceToFieldType(remote::fromWire(v), TFieldType(wireColumns_[i].type), &ok);
        values[i] = ok ? c : remote::fromWire(v);
    }
}

// Auto-number and NULL values are left out of the request. With id automatic, name "A" and note
// NULL, only name is sent; the id arrives through the returned row.
void RemoteTableDataSet::WriteInsert(std::vector<QVariant>& values)
{
    QVariantMap assigned;
    for (size_t i = 0; i < wireColumns_.size() && i < values.size(); ++i)
        if (!wireColumns_[i].autoInc && values[i].isValid() && !values[i].isNull())
            assigned.insert(wireColumns_[i].name, values[i]);
    const QCborMap reply = client_->Call({{QStringLiteral("op"), QStringLiteral("insert")},
                                          {QStringLiteral("table"), table_},
                                          {QStringLiteral("values"), remote::toWire(assigned)}});
    takeRow(reply.value(QStringLiteral("row")).toMap(), values);
}

// The key comes from the old values, so a changed primary key still finds its row: going from 5 to
// 7 sends key 5 and value 7. oldValues must be as long as the columns walked, because the loop
// checks only the length of values.
void RemoteTableDataSet::WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                                     const std::vector<uint8_t>& changed)
{
    QVariantMap key, assigned;
    const bool hasKey = std::any_of(wireColumns_.begin(), wireColumns_.end(), [](const remote::Column& c) { return c.primaryKey; });
    for (size_t i = 0; i < wireColumns_.size() && i < values.size(); ++i) {
        const remote::Column& c = wireColumns_[i];
        // Without a key the row is found by its original values (blobs left out).
        if (hasKey ? c.primaryKey : !IsBlobFieldType(TFieldType(c.type)) && !IsMemoFieldType(TFieldType(c.type)))
            key.insert(c.name, oldValues[i]);
        if (i < changed.size() && changed[i] && !c.autoInc)
            assigned.insert(c.name, values[i]);
    }
    // Nothing is sent when no column changed, or when only auto-number columns did.
    if (assigned.isEmpty())
        return;
    const QCborMap reply = client_->Call({{QStringLiteral("op"), QStringLiteral("update")},
                                          {QStringLiteral("table"), table_},
                                          {QStringLiteral("key"), remote::toWire(key)},
                                          {QStringLiteral("values"), remote::toWire(assigned)}});
    takeRow(reply.value(QStringLiteral("row")).toMap(), values);
}

// Refuses before any request is made, so the server's row stays.
void RemoteTableDataSet::WriteDelete(const std::vector<QVariant>&)
{
    throw ERemoteExchangeError(QStringLiteral("远程交换不删除服务器上的记录。"));
}
