#pragma once
// The wire form of remote exchange, shared by the client (remote_exchange.h)
// and the exchange server (server/exchange_server.h).
//
// Every message is a frame: a 4-byte big-endian length, then that many bytes
// of one CBOR map. A request holds "op" (what to do), "token" (the session,
// from the login on) and the op's own keys; a reply holds "ok" and, when ok
// is false, "error" (the message for the user). Values keep their types:
// integers, doubles, booleans, texts, byte strings and null as CBOR has them;
// dates and times as tagged texts.
//
// Ops: "challenge" {user} -> {salt, iterations, nonce}; "login" {user, proof}
// -> {token}, where proof = HMAC-SHA256(PBKDF2(password, salt, iterations),
// nonce): the password never travels. "tables" -> {tables}; "read" {table} or
// {sql, params} -> {columns, rows}; "insert" {table, values} -> {row};
// "update" {table, key, values} -> {row}.
#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QIODevice;

namespace remote {

// The port the exchange server listens on unless told otherwise.
inline constexpr int kDefaultPort = 211;
// The largest frame a server takes unless started with another limit, and
// the largest reply a client reads.
inline constexpr qint64 kDefaultMaxRequest = 8 * 1024 * 1024;
inline constexpr qint64 kMaxReply = 512 * 1024 * 1024;

// A value as the wire carries it, and back.
QCborValue toWire(const QVariant& value);
QVariant fromWire(const QCborValue& value);
QCborMap toWire(const QVariantMap& values);
QVariantMap fromWire(const QCborMap& values);

// The frame of a message.
QByteArray frame(const QCborMap& message);
// Takes one whole frame off the front of `buffer` when it holds one. Sets
// `tooLarge` (and takes nothing) when the announced length passes `limit`.
std::optional<QByteArray> takeFrame(QByteArray& buffer, qint64 limit, bool& tooLarge);

// A reply that refuses: {ok: false, error: message}.
QCborMap refusal(const QString& message);

// One column of a read, as the client builds its fields from it.
struct Column {
    QString name;
    int type = 0;      // TFieldType
    int size = 0;
    bool autoInc = false;
    bool primaryKey = false;
};
QCborMap toWire(const Column& column);
Column columnFromWire(const QCborMap& map);

// The proof of a password for a challenge.
QByteArray loginProof(const QString& password, const QByteArray& salt, int iterations, const QByteArray& nonce);
// The key a stored salted hash gives for the proof (the hash part itself).
QByteArray hashKey(const QString& storedHash);

// The SHA-256 fingerprint of a certificate in DER form, as hex pairs
// separated by ":" (the form people compare).
QString fingerprintText(const QByteArray& derCertificate);

}  // namespace remote
