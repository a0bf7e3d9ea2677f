/*
 * Turns passwords into salted hashes, checks typed ones against stored values and paces repeated
 * login tries. A check first looks at the prefix: a hash is parsed, bounded and recomputed with
 * its own salt and count, while anything else is compared as plain and as scrambled text. The
 * iteration count, the wait function and the failure counter are process-wide state. The count is
 * used for new hashes only, so changing it leaves stored ones verifiable.
 */
#include "core/passwords.h"

#include "platform/registry/registry.h"
#include "platform/text/text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QThread>

const char* const kDefaultPasswordOptionKey = "qelor";

namespace {

const QString kHashPrefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Stored hashes are only accepted in the form this program writes: a 32-byte
// hash part and an iteration count a login can afford (the cap takes about a
// second here), so a forged value cannot make every login try slow.
constexpr int kMinIterations = 1;
constexpr int kMaxIterations = 500000;

int gIterations = 120000;
LoginWaitFunction gWait;

// A stored hash this program would not have written is refused like a wrong
// password and reported once per value (not on every login try). The report
// names what is wrong with it, never the value.
void reportRefusedHash(const QString& stored, const QString& why)
{
    static QMutex mutex;
    static QSet<QByteArray> reported;
    // The set remembers a digest, so the stored value itself is not kept in memory here.
    const QByteArray key = QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256);
    QMutexLocker lock(&mutex);
    if (reported.contains(key))
        return;
    // Caps the memory used: once 1000 values are remembered, a further one is still logged but not
    // added.
    if (reported.size() < 1000)
        reported.insert(key);
    qWarning("passwords: a stored password hash is refused: %s", qPrintable(why));
}

void defaultWait(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        // Keeps timers and repaints going during the wait but holds back keys and clicks; the
        // short sleep below stops the loop from using a whole processor core.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(10);
    }
}

} // namespace

QString PasswordOptionKey()
{
    const QString value =
        ReadCurrentUserString(QStringLiteral("SoftWare\\Qelor\\Users"), QStringLiteral("PasswordOptionKey"));
    return value.isEmpty() ? QString::fromLatin1(kDefaultPasswordOptionKey) : value;
}

QString AdminInitialPassword()
{
    return ReadCurrentUserString(QStringLiteral("SoftWare\\Qelor\\Users"), QStringLiteral("AdminInitialPassword"));
}

QByteArray PasswordOptionBytes(const QByteArray& text, const QByteArray& key)
{
    // The key test also protects the modulo by its length below.
    if (text.isEmpty() || key.isEmpty())
        return text;
    QByteArray out = text;
    const qsizetype length = key.size();
    for (qsizetype i = 0; i < out.size(); ++i) {
        // The key is read one position ahead and wraps round. With the key "abc", byte 0 uses 'b'
        // (98 mod 10 = 8), turning 'A' (0x41) into 'I' (0x49), and byte 2 uses 'a' (97 mod 10 =
        // 7). As k is at most 9, only the low four bits of a byte can change.
        const int k = static_cast<unsigned char>(key.at((i + 1) % length)) % 10;
        out[i] = char(static_cast<unsigned char>(out.at(i)) ^ k);
    }
    return out;
}

QString PasswordOption(const QString& text)
{
    // The scrambled values of older libraries are GBK bytes, a Chinese
    // character being two bytes scrambled one by one.
    return FromGbk(PasswordOptionBytes(ToGbk(text), PasswordOptionKey().toLatin1()));
}

QByteArray HmacSha256(const QByteArray& key, const QByteArray& message)
{
    // Qt takes the message first and the key second, the reverse of this function's order.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    QByteArray derived;
    if (iterations < 1 || keyLength < 1)
        return derived;
    // HMAC with the two padded keys prepared once: H(opad | H(ipad | m)).
    constexpr int kBlock = 64;
    // HMAC needs a key of exactly one 64-byte block: a longer password is replaced by its 32-byte
    // digest, and a shorter one is filled up with zero bytes.
    QByteArray key = password.size() > kBlock ? QCryptographicHash::hash(password, QCryptographicHash::Sha256) : password;
    key.append(QByteArray(kBlock - key.size(), '\0'));
    QByteArray inner(kBlock, '\0');
    QByteArray outer(kBlock, '\0');
    for (int i = 0; i < kBlock; ++i) {
        inner[i] = char(key.at(i) ^ 0x36);
        outer[i] = char(key.at(i) ^ 0x5c);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Both passes share one hash object, so each must start with a reset, and the inner digest has
    // to be taken out before the second one.
    auto hmac = [&](const QByteArray& message) {
        hash.reset();
        hash.addData(inner);
        hash.addData(message);
        const QByteArray innerDigest = hash.result();
        hash.reset();
        hash.addData(outer);
        hash.addData(innerDigest);
        return hash.result();
    };
    // Each round yields 32 bytes, numbered from 1 in four big-endian bytes after the salt. A
    // keyLength of 40 takes two rounds, and the 64 bytes are then cut to 40.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        QByteArray first = salt;
        first.append(char((block >> 24) & 0xff));
        first.append(char((block >> 16) & 0xff));
        first.append(char((block >> 8) & 0xff));
        first.append(char(block & 0xff));
        QByteArray u = hmac(first);
        QByteArray t = u;
        // Starts at 1 because the first HMAC above already counts as an iteration; with a count of
        // 1 the loop does not run.
        for (int i = 1; i < iterations; ++i) {
            u = hmac(u);
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t.at(j) ^ u.at(j));
        }
        derived += t;
    }
    derived.truncate(keyLength);
    return derived;
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the full length instead of returning at the first one, which
    // would reveal how many leading bytes match.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

int PasswordHashIterations()
{
    return gIterations;
}

void SetPasswordHashIterations(int iterations)
{
    // Uses the same bounds as CheckPassword, so a hash made with this setting is never refused for
    // its count: 0 becomes 1 and 900000 becomes 500000.
    gIterations = qBound(kMinIterations, iterations, kMaxIterations);
}

QString HashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    // The count is written as given, without clamping; one outside the accepted range gives a text
    // that CheckPassword refuses.
    const QByteArray hash = Pbkdf2HmacSha256(password.toUtf8(), salt, iterations, kHashBytes);
    return kHashPrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

QString HashPassword(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    // The system generator draws on the operating system's secure random source, and bounded(256)
    // covers every byte value.
    QRandomGenerator* random = QRandomGenerator::system();
    for (qsizetype i = 0; i < salt.size(); ++i)
        salt[i] = char(random->bounded(256));
    return HashPassword(password, salt, gIterations);
}

bool IsPasswordHash(const QString& stored)
{
    // Looks at the prefix alone, so a damaged hash still counts as one and is refused, never
    // compared as an old plain-text password.
    return stored.startsWith(kHashPrefix);
}

PasswordCheck CheckPassword(const QVariant& stored, const QString& typed)
{
    const QString value = (!stored.isValid() || stored.isNull()) ? QString() : stored.toString();
    if (IsPasswordHash(value)) {
        // Base64 does not use '$', so a well-formed value splits into exactly count, salt and
        // hash.
        const QStringList parts = value.mid(kHashPrefix.size()).split(QLatin1Char('$'));
        if (parts.size() != 3) {
            reportRefusedHash(value, QStringLiteral("it does not have three parts"));
            return PasswordCheck::Wrong;
        }
        bool ok = false;
        const int iterations = parts.at(0).toInt(&ok);
        if (!ok || iterations < kMinIterations || iterations > kMaxIterations) {
            reportRefusedHash(value, QStringLiteral("its iteration count is not a number from %1 to %2").arg(kMinIterations).arg(kMaxIterations));
            return PasswordCheck::Wrong;
        }
        // Without the abort option, Qt would skip invalid characters and decode a damaged value to
        // other bytes.
        const auto salt = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const auto hash = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!salt || !hash || hash.decoded.size() != kHashBytes) {
            reportRefusedHash(value, QStringLiteral("its salt or hash part is not base64, or the hash part is not %1 bytes").arg(kHashBytes));
            return PasswordCheck::Wrong;
        }
        // Runs only after the count and sizes have passed, so a refused value never costs an
        // iteration.
        const QByteArray computed = Pbkdf2HmacSha256(typed.toUtf8(), salt.decoded, iterations, kHashBytes);
        return ConstantTimeEquals(computed, hash.decoded) ? PasswordCheck::Accepted : PasswordCheck::Wrong;
    }
    // Older forms: the plain text or its scrambled form (on GBK bytes). Both
    // compares run. A typed text GBK cannot hold (it would turn into '?')
    // has no scrambled form.
    const bool plain = ConstantTimeEquals(value.toUtf8(), typed.toUtf8());
    const QByteArray typedGbk = ToGbk(typed);
    // The round trip shows whether GBK can hold the text: a character turned into '?' does not
    // come back, and the match below is then discarded.
    const bool gbkText = FromGbk(typedGbk) == typed;
    const bool scrambled =
        ConstantTimeEquals(ToGbk(value), PasswordOptionBytes(typedGbk, PasswordOptionKey().toLatin1())) && gbkText;
    // A match with either old form tells the caller to store a hash in its place.
    return (plain || scrambled) ? PasswordCheck::AcceptedOld : PasswordCheck::Wrong;
}

int LoginThrottle::delayBeforeNextTry() const
{
    if (failures_ < 3)
        return 0;
    // The third failure gives 1000 ms, the fourth 2000 and the seventh 16000; from the eighth on
    // the wait stays at 30000. Returning early there also keeps the shift small however high the
    // count grows.
    const int doublings = failures_ - 3;
    if (doublings >= 5)
        return 30000;
    return qMin(1000 << doublings, 30000);
}

LoginThrottle& ProgramLoginThrottle()
{
    // Lives as long as the process, so the count survives closing a login window but starts at
    // zero with each program run.
    static LoginThrottle throttle;
    return throttle;
}

void SetLoginWait(LoginWaitFunction wait)
{
    gWait = std::move(wait);
}

void LoginWait(int milliseconds)
{
    // A zero delay returns at once, so the result of delayBeforeNextTry can be passed in
    // unchecked.
    if (milliseconds <= 0)
        return;
    if (gWait)
        gWait(milliseconds);
    else
        defaultWait(milliseconds);
}
