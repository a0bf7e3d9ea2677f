// qelor-server: the exchange server of remote exchanges (see README.md).
//   qelor-server --library Lib.Qel --certificate server.crt --key server.key [--rights rights.ini]
//                [--listen 127.0.0.1] [--port 211] [--max-request BYTES] [--rate N] [--open]
//   qelor-server --init-certificate --certificate server.crt --key server.key [--listen HOST]
#include "exchange/server/exchange_server.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ExchangeServerOptions options;
    bool initCertificate = false;
    const QString error = ParseExchangeServerOptions(app.arguments().mid(1), options, initCertificate);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "qelor-server: %s\n", qPrintable(error));
        return 2;
    }
    if (initCertificate) {
        const QString made = CreateSelfSignedCertificate(options.certificate, options.key, options.listen);
        if (!made.isEmpty()) {
            std::fprintf(stderr, "qelor-server: %s\n", qPrintable(made));
            return 1;
        }
        std::fprintf(stderr, "qelor-server: wrote %s and %s\n", qPrintable(options.certificate), qPrintable(options.key));
        return 0;
    }
    ExchangeServer server(options);
    const QString started = server.start();
    if (!started.isEmpty()) {
        std::fprintf(stderr, "qelor-server: %s\n", qPrintable(started));
        return 1;
    }
    return app.exec();
}
