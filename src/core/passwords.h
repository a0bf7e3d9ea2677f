#pragma once
// User passwords: the stored forms, their check at login and at a password
// change, and the wait after repeated failed logins.
//
// New and changed passwords are stored as salted PBKDF2-HMAC-SHA256 hashes in
// the text form
//     $pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// Values of older libraries are the plain text or the text scrambled by
// `PasswordOption`; they are still accepted and are replaced by a hash on
// the first successful login.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

// ---------------------------------------------------------------------------
// The reversible scrambler of older libraries (TMainForm::PasswordOption)
// ---------------------------------------------------------------------------
// The key: five lower-case ASCII letters, a setting (HKEY_CURRENT_USER
// "SoftWare\Qelor\Users", value "PasswordOptionKey"). Stored passwords of a
// library can only be checked with the key they were written with.
extern const char* const kDefaultPasswordOptionKey;  // the default value
QString PasswordOptionKey();
// Byte i of the text is XORed with (key[(i + 1) mod L] mod 10); applying it
// twice gives the text back. An empty key leaves the bytes unchanged.
QByteArray PasswordOptionBytes(const QByteArray& text, const QByteArray& key);
// The same on the GBK bytes of a text, with the key of the setting.
QString PasswordOption(const QString& text);

// The password "Admin" gets when power management starts: a setting
// (HKEY_CURRENT_USER "SoftWare\Qelor\Users", value "AdminInitialPassword"),
// empty by default. It is stored hashed like every other password.
QString AdminInitialPassword();

// ---------------------------------------------------------------------------
// Hashing
// ---------------------------------------------------------------------------
QByteArray HmacSha256(const QByteArray& key, const QByteArray& message);
// PBKDF2 with HMAC-SHA256 as its pseudo-random function (RFC 8018).
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);
// Equality in time that depends only on the lengths.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

// Iterations for new hashes (default 120000); tests lower it to stay fast.
int PasswordHashIterations();
void SetPasswordHashIterations(int iterations);
// Hashes a password with a fresh random 16-byte salt.
QString HashPassword(const QString& password);
QString HashPassword(const QString& password, const QByteArray& salt, int iterations);
// True when the stored value is in the hash form.
bool IsPasswordHash(const QString& stored);

enum class PasswordCheck {
    Wrong,        // not accepted
    Accepted,     // accepted; the stored value is a hash already
    AcceptedOld,  // accepted from an older form; store a hash in its place
};
// Checks a typed password against the stored `PassWord` value (null reads as
// the empty password). A hash is verified with its own salt and iterations;
// any other value is accepted when it equals the typed text or its
// `PasswordOption` form. A hash not in the form this program writes (a
// 32-byte hash part, an iteration count up to the cap a login can afford)
// is never accepted and costs no time: it is refused as a wrong password
// and reported once (qWarning) without its value.
PasswordCheck CheckPassword(const QVariant& stored, const QString& typed);

// ---------------------------------------------------------------------------
// Wait after failed logins
// ---------------------------------------------------------------------------
// After three failed tries each further try waits first: 1 s, doubling up to
// 30 s. A successful login starts the count again.
class LoginThrottle {
public:
    int failures() const { return failures_; }
    // The wait before the next try is checked, in milliseconds.
    int delayBeforeNextTry() const;
    void recordFailure() { ++failures_; }
    void recordSuccess() { failures_ = 0; }

private:
    int failures_ = 0;
};
// The throttle of the running program.
LoginThrottle& ProgramLoginThrottle();
// How a wait is done: by default the time passes on a monotonic clock while
// window messages other than user input are handled. Tests replace it.
using LoginWaitFunction = std::function<void(int milliseconds)>;
void SetLoginWait(LoginWaitFunction wait);  // empty restores the default
void LoginWait(int milliseconds);
