#pragma once
// Remote exchange: rows exchanged with a library served by the exchange
// server (qelor-server, server/exchange_server.h) over TLS.
//
// RemoteExchangeClient is one connection to a server: it checks the server's
// certificate against the fingerprint pinned for the exchange (asking once
// when none is pinned yet), logs in with a proof of the password (the
// password itself never travels) and then reads and writes rows; every call
// waits for the server's answer. RemoteTableDataSet shows a server table or
// statement as a data set, so the runner of local exchanges (RunExchangeRows)
// copies into and out of it: a posted row is sent to the server at once and
// comes back as the server stored it (its identity values included).
#include "exchange/remote_protocol.h"
#include "platform/db/dataset.h"

#include <QCborMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TlsSocket;

// A refusal or failure of the server, or of the connection to it.
QELOR_EXCEPTION(ERemoteExchangeError, EDatabaseError)

// The message of a refused login.
QString RemoteLoginFailedMessage();

class RemoteExchangeClient {
public:
    RemoteExchangeClient();
    ~RemoteExchangeClient();
    RemoteExchangeClient(const RemoteExchangeClient&) = delete;
    RemoteExchangeClient& operator=(const RemoteExchangeClient&) = delete;

    // Asked when the server shows a certificate and no fingerprint is pinned
    // yet: true trusts it (the caller then stores the fingerprint).
    using TrustNewServer = std::function<bool(const QString& host, const QString& fingerprint)>;
    // Connects and checks the certificate: with `pinned` set, its fingerprint
    // must be that one; otherwise `trust` decides. Throws ERemoteExchangeError.
    void Connect(const QString& host, int port, const QString& pinned, const TrustNewServer& trust);
    void Disconnect();
    bool Connected() const;
    QString Host() const { return host_; }
    int Port() const { return port_; }
    // The server certificate's fingerprint (fingerprintText) once connected.
    QString Fingerprint() const { return fingerprint_; }

    // Throws ERemoteExchangeError with RemoteLoginFailedMessage() when the
    // server refuses the name or the password.
    void Login(const QString& user, const QString& password);
    bool LoggedIn() const { return !token_.isEmpty(); }
    QString User() const { return user_; }

    // The server's tables this user may read.
    QStringList TableNames();
    // A request with the session's token; the reply when it is ok, else
    // ERemoteExchangeError with the server's message.
    QCborMap Call(QCborMap request);
    // The bytes of every reply, for those who look at the wire.
    std::function<void(const QByteArray& reply)> OnReply;
    int Timeout = 30000;  // ms per answer

private:
    QCborMap exchange(const QCborMap& request);
    std::unique_ptr<TlsSocket> socket_;
    QByteArray buffer_;
    QString host_;
    int port_ = 0;
    QString fingerprint_;
    QString user_;
    QByteArray token_;
};

// A table of the server (or, to read only, a statement with its values) as
// a data set. Posts are written on the server at once, one row per request:
// an append as an insert, an edit as an update found by the table's key (or,
// without one, by the row's original values). Deletes are not offered.
class RemoteTableDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit RemoteTableDataSet(QObject* owner = nullptr);
    void setClient(RemoteExchangeClient* client) { client_ = client; }
    void setTable(const QString& table);
    void setStatement(const QString& sql, const QVariantMap& params);
    QString Table() const { return table_; }

protected:
    void InternalOpen() override;
    void WriteInsert(std::vector<QVariant>& values) override;
    void WriteUpdate(const std::vector<QVariant>& oldValues, std::vector<QVariant>& values,
                     const std::vector<uint8_t>& changed) override;
    void WriteDelete(const std::vector<QVariant>& oldValues) override;
    bool ProviderCanModify() const override { return !table_.isEmpty(); }
    QString CannotModifyReason() const override;

private:
    void takeRow(const QCborMap& row, std::vector<QVariant>& values) const;
    RemoteExchangeClient* client_ = nullptr;
    QString table_;
    QString sql_;
    QVariantMap params_;
    std::vector<remote::Column> wireColumns_;
};
