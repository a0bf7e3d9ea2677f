// The self-signed certificate and key of --init-certificate, made with
// OpenSSL: an RSA key of 3072 bits and a certificate for the host, valid ten
// years. The key file is readable by its owner only.
#include "exchange/server/exchange_server.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {
// Lets unique_ptr call the matching OpenSSL free function, so each early return below releases
// what was made so far.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // Copies the bytes, since data points into memory the BIO owns.
    return QByteArray(data, int(n));
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Set while the file is still empty, before the first byte is written.
    f.setPermissions(permissions);
    return f.write(bytes) == bytes.size();
}
}  // namespace

QString CreateSelfSignedCertificate(const QString& certificatePath, const QString& keyPath, const QString& host)
{
    Key key(EVP_RSA_gen(3072));
    if (!key)
        return QStringLiteral("cannot make an RSA key");
    Cert cert(X509_new());
    // The field counts from zero: 2 stands for X.509 version 3.
    X509_set_version(cert.get(), 2);
    // The shift drops one bit so that the number fits a signed 64-bit integer and is not negative.
    ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), qint64(QRandomGenerator::system()->generate64() >> 1));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // 315,360,000 seconds; leap days are not counted, so it ends a few days short of ten calendar
    // years.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    const QByteArray cn = (host.isEmpty() ? QStringLiteral("qelor-server") : host).toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // Issuer and subject are the same name, as self-signed needs. It has to follow the CN entry,
    // because the name is copied, and precede the signature, which covers it.
    X509_set_issuer_name(cert.get(), name);
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return QStringLiteral("cannot sign the certificate");
    Bio certBio(BIO_new(BIO_s_mem())), keyBio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the key is stored unencrypted.
    if (!PEM_write_bio_X509(certBio.get(), cert.get()) ||
        !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return QStringLiteral("cannot write PEM");
    // The key goes first: if it cannot be written, the certificate file is not touched.
    if (!writeFile(keyPath, bioBytes(keyBio.get()), QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("cannot write %1").arg(keyPath);
    if (!writeFile(certificatePath, bioBytes(certBio.get()),
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return QStringLiteral("cannot write %1").arg(certificatePath);
    return QString();
}
