#pragma once
// The TLS connection of a remote exchange, over Qt Network's QSslSocket. It
// lives in a module of its own (libqelor_tls.so), loaded by the first
// connection, so that a start maps neither Qt Network nor the Kerberos and
// proxy libraries beneath it.
#include <QByteArray>
#include <QString>

class TlsSocket {
public:
    virtual ~TlsSocket() = default;
    // Connects and waits up to `timeout` ms for the encrypted session. The
    // server's certificate is not checked against an authority: the caller
    // checks its fingerprint (peerCertificateDer).
    virtual bool connectEncrypted(const QString& host, quint16 port, int timeout) = 0;
    virtual bool isConnected() const = 0;  // the connection is up
    virtual bool isEncrypted() const = 0;
    virtual QByteArray peerCertificateDer() const = 0;
    virtual QString errorString() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    virtual bool waitForBytesWritten(int timeout) = 0;
    virtual bool waitForReadyRead(int timeout) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray readAll() = 0;
    virtual void abort() = 0;
};

extern "C" {
using QelorCreateTlsSocket = TlsSocket* (*)();
}
