#pragma once
// A real qelor-server process on the loopback for the remote exchange tests:
// its certificate made by the server's own --init-certificate, started on a
// free port of a library with a rights file, its log kept for a look.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class ExchangeServerProcess {
public:
    static QString program() { return QStringLiteral(QELOR_BINARY_DIR "/src/qelor-server"); }

    // Makes a certificate and its key with the server program.
    static void MakeCertificate(const QString& certificate, const QString& key)
    {
        QProcess p;
        p.start(program(), {"--init-certificate", "--certificate", certificate, "--key", key});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    ~ExchangeServerProcess() { Stop(); }

    // Starts the server on `library` (a file or connection string) and
    // reads the port it listens on.
    void Start(const QString& library, const QString& certificate, const QString& key, const QString& rights,
               const QStringList& extra = {})
    {
        ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
        Stop();
        process_ = std::make_unique<QProcess>();
        process_->start(program(), QStringList{"--library", library, "--certificate", certificate, "--key", key,
                                               "--rights", rights, "--port", "0"} +
                                       extra);
        process_->setReadChannel(QProcess::StandardError);
        ASSERT_TRUE(process_->waitForStarted(10000));
        QByteArray started;
        while (!started.contains('\n') && process_->waitForReadyRead(10000))
            started += process_->readAllStandardError();
        log_ += started;
        const QRegularExpressionMatch m =
            QRegularExpression("listening on [0-9.]+:(\\d+)").match(QString::fromUtf8(started));
        ASSERT_TRUE(m.hasMatch()) << started.toStdString();
        port_ = m.captured(1).toInt();
    }

    void Stop()
    {
        if (!process_)
            return;
        process_->kill();
        process_->waitForFinished(5000);
        log_ += process_->readAllStandardError();
        process_.reset();
    }

    int Port() const { return port_; }
    // Everything the server logged so far.
    QByteArray Log()
    {
        if (process_)
            log_ += process_->readAllStandardError();
        return log_;
    }

private:
    std::unique_ptr<QProcess> process_;
    QByteArray log_;
    int port_ = 0;
};
