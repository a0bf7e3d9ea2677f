/*
 * Wraps one QSslSocket behind the TlsSocket interface and hands it out through a single exported
 * factory function. A caller connects first, then writes, waits and reads through the blocking
 * calls, which work without an event loop.
 */
#include "exchange/module/tls_socket.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

class Socket final : public TlsSocket {
public:
    bool connectEncrypted(const QString& host, quint16 port, int timeout) override
    {
        // Set before the configuration is read back, so the copy changed below already carries
        // this mode and setting it again does not lose it.
        socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
        QSslConfiguration conf = socket_.sslConfiguration();
        conf.setProtocol(QSsl::TlsV1_2OrLater);
        socket_.setSslConfiguration(conf);
        socket_.connectToHostEncrypted(host, port);
        return socket_.waitForEncrypted(timeout);
    }
    bool isConnected() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool isEncrypted() const override { return socket_.isEncrypted(); }
    QByteArray peerCertificateDer() const override { return socket_.peerCertificate().toDer(); }
    QString errorString() const override { return socket_.errorString(); }
    void write(const QByteArray& bytes) override { socket_.write(bytes); }
    qint64 bytesToWrite() const override { return socket_.bytesToWrite(); }
    bool waitForBytesWritten(int timeout) override { return socket_.waitForBytesWritten(timeout); }
    bool waitForReadyRead(int timeout) override { return socket_.waitForReadyRead(timeout); }
    qint64 bytesAvailable() const override { return socket_.bytesAvailable(); }
    QByteArray readAll() override { return socket_.readAll(); }
    void abort() override { socket_.abort(); }

private:
    QSslSocket socket_;
};

}  // namespace

// C linkage keeps the symbol name unmangled, so a lookup by that plain string finds it. The caller
// owns the returned object.
extern "C" Q_DECL_EXPORT TlsSocket* qelorCreateTlsSocket()
{
    return new Socket;
}
