#pragma once
// The exchange server (program qelor-server): serves the tables of one data
// library to the users of its Users table over TLS, for remote exchanges.
//
// Everything is decided here, never by the client: the login (a salted
// challenge checked against the user's stored password with the verifier the
// program's own login uses), the session token, the user's rights on each
// table (read, insert, update, from the rights file) and the right to run
// statements (read-only, in a read-only transaction). Names are checked
// against the library's own tables and columns and then quoted; every value
// is bound. Requests are limited in size and rate; every request is logged
// to standard error without any secret. The system tables are never served,
// and no reply holds a password column.
#include <QHash>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>

class QSslSocket;
class TADOConnection;
class QCborMap;

// What one user may do, from the rights file.
struct ExchangeRights {
    QStringList read, insert, update;  // table names, "*" for every table
    bool statements = false;
    bool mayRead(const QString& table) const;
    bool mayInsert(const QString& table) const;
    bool mayUpdate(const QString& table) const;
};

struct ExchangeServerOptions {
    QString library;        // a library file, or an ADO connection string
    QString listen = QStringLiteral("127.0.0.1");
    int port = 211;
    QString certificate;    // PEM files
    QString key;
    QString rights;         // INI file: a section per user (see README)
    bool open = false;      // a library without Users: serve it anyway (loopback only)
    qint64 maxRequest = 8 * 1024 * 1024;
    int rate = 500;         // requests per second and connection
};

// Parses the command line (without the program name). Returns an error text
// or an empty one.
QString ParseExchangeServerOptions(const QStringList& arguments, ExchangeServerOptions& options, bool& initCertificate);

// Makes a self-signed certificate and its key (PEM) for `host`. Returns an
// error text or an empty one.
QString CreateSelfSignedCertificate(const QString& certificatePath, const QString& keyPath, const QString& host);

class ExchangeServer : public QTcpServer {
    Q_OBJECT
public:
    explicit ExchangeServer(const ExchangeServerOptions& options);
    ~ExchangeServer() override;
    // Opens the library, reads the certificate and the rights, and listens.
    // Returns an error text or an empty one.
    QString start();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Session;
    void readFrom(Session* s);
    QCborMap handle(Session& s, const QCborMap& request);
    QCborMap challenge(Session& s, const QCborMap& request);
    QCborMap login(Session& s, const QCborMap& request);
    QCborMap tables(Session& s);
    QCborMap read(Session& s, const QCborMap& request);
    QCborMap insert(Session& s, const QCborMap& request);
    QCborMap update(Session& s, const QCborMap& request);
    // The library's name of a table the user may reach (system tables never);
    // throws with the refusal otherwise.
    QString servedTable(const QString& requested);
    void log(const Session& s, const QString& op, const QString& what, const QString& outcome) const;
    ExchangeRights rightsOf(const QString& user) const;

    ExchangeServerOptions options_;
    std::unique_ptr<TADOConnection> library_;
    QSslCertificate certificate_;
    QSslKey key_;
    bool hasUsers_ = false;
    QByteArray secret_;  // for the challenges of unknown users
    QHash<QString, ExchangeRights> rights_;
    QSet<Session*> sessions_;
};
