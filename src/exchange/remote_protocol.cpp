/*
 * Turns values, columns and messages into framed CBOR and back, and derives login proofs and
 * certificate fingerprints. A receiver appends arriving bytes to a buffer, calls takeFrame until
 * it yields nothing and parses each body itself. Both ends of a login meet in hashKey: the client
 * hashes the typed password with the salt and iterations it was given, the server uses the key of
 * the stored hash, and equal keys give equal proofs for a nonce.
 */
#include "exchange/remote_protocol.h"

#include "core/passwords.h"

#include <QCborArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>

namespace remote {
namespace {
// Private tags of dates and times (naive: no time zone).
constexpr quint64 kTagDateTime = 1001;
constexpr quint64 kTagDate = 1002;
constexpr quint64 kTagTime = 1003;
}  // namespace

QCborValue toWire(const QVariant& v)
{
    // Comes before the switch so that a typed null, such as a null integer, travels as Null and
    // not as 0.
    if (!v.isValid() || v.isNull())
        return QCborValue(QCborValue::Null);
    switch (v.typeId()) {
    case QMetaType::Bool: return QCborValue(v.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        return QCborValue(v.toLongLong());
    case QMetaType::ULongLong: return QCborValue(qint64(v.toULongLong()));
    case QMetaType::Double: case QMetaType::Float: return QCborValue(v.toDouble());
    case QMetaType::QByteArray: return QCborValue(v.toByteArray());
    case QMetaType::QDateTime:
        return QCborValue(QCborTag(kTagDateTime), v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    case QMetaType::QDate: return QCborValue(QCborTag(kTagDate), v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime: return QCborValue(QCborTag(kTagTime), v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    default: return QCborValue(v.toString());
    }
}

QVariant fromWire(const QCborValue& v)
{
    switch (v.type()) {
    case QCborValue::Null: case QCborValue::Undefined: return QVariant();
    case QCborValue::False: return false;
    case QCborValue::True: return true;
    // The width is not kept: an Int 5 sent by toWire comes back as a 64-bit 5.
    case QCborValue::Integer: return QVariant(qlonglong(v.toInteger()));
    case QCborValue::Double: return v.toDouble();
    case QCborValue::ByteArray: return v.toByteArray();
    case QCborValue::String: return v.toString();
    case QCborValue::Tag: {
        // Read before the tag is judged, so that an unknown tag still yields its text.
        const QString text = v.taggedValue().toString();
        switch (quint64(v.tag())) {
        case kTagDateTime: return QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        case kTagDate: return QDate::fromString(text, Qt::ISODate);
        case kTagTime: return QTime::fromString(text, QStringLiteral("HH:mm:ss.zzz"));
        default: return text;
        }
    }
    default: return QVariant();
    }
}

QCborMap toWire(const QVariantMap& values)
{
    QCborMap m;
    for (auto it = values.begin(); it != values.end(); ++it)
        m.insert(it.key(), toWire(it.value()));
    return m;
}

QVariantMap fromWire(const QCborMap& values)
{
    QVariantMap m;
    for (auto it = values.begin(); it != values.end(); ++it)
        m.insert(it.key().toString(), fromWire(it.value()));
    return m;
}

QByteArray frame(const QCborMap& message)
{
    const QByteArray body = message.toCborValue().toCbor();
    QByteArray out(4, '\0');
    // The length counts the body without these four bytes: a body of 300 bytes starts with 00 00
    // 01 2C.
    qToBigEndian(quint32(body.size()), out.data());
    return out + body;
}

std::optional<QByteArray> takeFrame(QByteArray& buffer, qint64 limit, bool& tooLarge)
{
    tooLarge = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Judged from the header alone, so an oversized message is reported before its body is
    // collected.
    if (qint64(length) > limit) {
        tooLarge = true;
        return std::nullopt;
    }
    if (buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    // With an announced length of 300 and 310 bytes in the buffer, bytes 4 to 303 are returned and
    // 6 stay for the next call. A length of 0 gives an empty body, which is not the same as
    // nullopt.
    QByteArray body = buffer.mid(4, length);
    buffer.remove(0, 4 + length);
    return body;
}

QCborMap refusal(const QString& message)
{
    return QCborMap{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
}

QCborMap toWire(const Column& c)
{
    return QCborMap{{QStringLiteral("name"), c.name},
                    {QStringLiteral("type"), c.type},
                    {QStringLiteral("size"), c.size},
                    {QStringLiteral("autoInc"), c.autoInc},
                    {QStringLiteral("primaryKey"), c.primaryKey}};
}

Column columnFromWire(const QCborMap& m)
{
    return {m.value(QStringLiteral("name")).toString(), int(m.value(QStringLiteral("type")).toInteger()),
            int(m.value(QStringLiteral("size")).toInteger()), m.value(QStringLiteral("autoInc")).toBool(),
            m.value(QStringLiteral("primaryKey")).toBool()};
}

QByteArray hashKey(const QString& storedHash)
{
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    // The last part is the hash in base64. Fewer than five parts give an empty key.
    return parts.size() >= 5 ? QByteArray::fromBase64(parts.last().toLatin1()) : QByteArray();
}

QByteArray loginProof(const QString& password, const QByteArray& salt, int iterations, const QByteArray& nonce)
{
    // The nonce is the message and the password's hash the key, so a new nonce changes the proof
    // for the same password.
    return HmacSha256(hashKey(HashPassword(password, salt, iterations)), nonce);
}

QString fingerprintText(const QByteArray& der)
{
    // 32 hash bytes make 64 digits and so 32 pairs, 95 characters with the colons. Upper case
    // matters where fingerprints are compared as text.
    const QByteArray hex = QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs << QString::fromLatin1(hex.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

}  // namespace remote
