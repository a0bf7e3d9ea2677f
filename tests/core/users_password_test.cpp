// Stored passwords: the PBKDF2-HMAC-SHA256 hash form, the older plain and
// scrambled forms, and the wait after repeated failed logins.
#include "core/passwords.h"
#include "platform/text/text.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The length is in bytes, so hex holds twice as many digits: 40 bytes are 80 digits. Password and
// salt are C strings and end at their first zero byte, so a vector with a zero inside would need
// another type.
struct Pbkdf2Case {
    const char* name;
    const char* password;
    const char* salt;
    int iterations;
    int length;
    const char* hex;
};

// RFC 7914 section 11 and the widely published PBKDF2-HMAC-SHA256 vectors.
const Pbkdf2Case kPbkdf2Cases[] = {
    {"rfc7914_one_iteration", "passwd", "salt", 1, 64,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    {"rfc7914_80000_iterations", "Password", "NaCl", 80000, 64,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    {"one_iteration_32", "password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
    {"two_iterations_32", "password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
    {"4096_iterations_32", "password", "salt", 4096, 32,
     "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    {"two_blocks_40", "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
};

class Pbkdf2Vectors : public ::testing::TestWithParam<Pbkdf2Case> {};

TEST_P(Pbkdf2Vectors, DerivesThePublishedKey)
{
    const Pbkdf2Case& c = GetParam();
    // SHA-256 yields 32 bytes a block. The 64-byte cases therefore need two full blocks, and the
    // 40-byte case a full block plus the first 8 bytes of a second.
    const QByteArray key = Pbkdf2HmacSha256(c.password, c.salt, c.iterations, c.length);
    EXPECT_EQ(key.toHex().toStdString(), std::string(c.hex));
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Passwords, Pbkdf2Vectors, ::testing::ValuesIn(kPbkdf2Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the HMAC apart from the key derivation, so a failure here points at the HMAC rather than
// at the iteration loop.
TEST(Passwords, HmacSha256MatchesRfc4231)
{
    // RFC 4231 test case 2.
    EXPECT_EQ(HmacSha256("Jefe", "what do ya want for nothing?").toHex().toStdString(),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Passwords, ScramblerIsItsOwnInverseAndUsesTheKeyFromItsSecondLetter)
{
    const QByteArray key = "abcde";  // codes 97..101: 7 8 9 0 1
    // Byte 0 uses key[1] (8), byte 4 key[0] (7), byte 5 key[1] again.
    const QByteArray text("\x00\x00\x00\x00\x00\x00", 6);
    // Zero bytes let the key stream show through: positions 0 to 5 take key letters 1, 2, 3, 4, 0,
    // 1, whose codes end in 8, 9, 0, 1, 7, 8. The text was built with an explicit length because a
    // plain literal would stop at its first zero.
    EXPECT_EQ(PasswordOptionBytes(text, key).toHex().toStdString(), "080900010708");
    // The samples are shorter and longer than the five-letter key, and one has bytes above 127, so
    // both wrapping and high bytes must survive the round trip.
    for (const QByteArray& t : {QByteArray("secret"), QByteArray("口令密码"), QByteArray("x")})
        EXPECT_EQ(PasswordOptionBytes(PasswordOptionBytes(t, key), key), t);
    EXPECT_TRUE(PasswordOptionBytes(QByteArray(), key).isEmpty());
    EXPECT_EQ(PasswordOption(QString()), QString());
    EXPECT_EQ(PasswordOption(PasswordOption(QStringLiteral("abc123"))), QStringLiteral("abc123"));
    EXPECT_EQ(PasswordOptionKey(), QString::fromLatin1(kDefaultPasswordOptionKey));
    EXPECT_EQ(PasswordOptionKey().size(), 5);
}

TEST(Passwords, HashFormRecordsIterationsAndSaltAndVerifies)
{
    SetPasswordHashIterations(1000);
    // The same password is hashed twice so that the two results can differ only by their salts.
    const QString a = HashPassword(QStringLiteral("s3cret"));
    const QString b = HashPassword(QStringLiteral("s3cret"));
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_TRUE(a.startsWith(QStringLiteral("$pbkdf2-sha256$1000$")));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_FALSE(a.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(CheckPassword(a, QStringLiteral("s3cret")) == PasswordCheck::Accepted);
    // Differs from the right password by the case of one letter.
    EXPECT_TRUE(CheckPassword(a, QStringLiteral("s3creT")) == PasswordCheck::Wrong);
    EXPECT_TRUE(CheckPassword(a, QString()) == PasswordCheck::Wrong);
    // A known salt gives a known value; verification uses the stored count,
    // not the current setting.
    const QString fixed = HashPassword(QStringLiteral("password"), QByteArray("salt"), 1);
    // The parts are scheme, iteration count, salt and key, the last two in base64. c2FsdA== is
    // "salt", and the key is the one_iteration_32 vector above: its first bytes 12 0f b6 become
    // Eg+2.
    EXPECT_EQ(fixed, QStringLiteral("$pbkdf2-sha256$1$c2FsdA==$Eg+2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs="));
    SetPasswordHashIterations(5000);
    EXPECT_TRUE(CheckPassword(fixed, QStringLiteral("password")) == PasswordCheck::Accepted);
    // The setting is global, so it goes back to 120000 for the tests that follow.
    SetPasswordHashIterations(120000);
}

TEST(Passwords, StoredFormsAcceptedAsTheyWere)
{
    struct Case {
        const char* name;
        // A QVariant, so that a database null can be a case of its own.
        QVariant stored;
        QString typed;
        PasswordCheck expected;
    };
    const QString scrambled = PasswordOption(QStringLiteral("abc123"));
    // A Chinese password of an older library was scrambled on its GBK bytes.
    const QString chinese = QStringLiteral("口令");
    // The scrambled bytes are turned back into text as GBK. The two characters are four bytes in
    // GBK and six in UTF-8, so scrambling one encoding does not give the value of the other.
    const QString scrambledGbk =
        FromGbk(PasswordOptionBytes(ToGbk(chinese), QByteArray(kDefaultPasswordOptionKey)));
    // AcceptedOld means the password is right but not stored as a hash. A null column counts as an
    // empty password and refuses any text. The malformed hash is typed exactly as stored, so
    // falling back to a plain comparison would wrongly accept it.
    const Case cases[] = {
        {"plain", QStringLiteral("abc123"), QStringLiteral("abc123"), PasswordCheck::AcceptedOld},
        {"plain_other_case", QStringLiteral("abc123"), QStringLiteral("ABC123"), PasswordCheck::Wrong},
        {"scrambled_clear_text", scrambled, QStringLiteral("abc123"), PasswordCheck::AcceptedOld},
        {"scrambled_wrong", scrambled, QStringLiteral("abc124"), PasswordCheck::Wrong},
        {"scrambled_gbk", scrambledGbk, chinese, PasswordCheck::AcceptedOld},
        {"scrambled_gbk_wrong", scrambledGbk, QStringLiteral("口今"), PasswordCheck::Wrong},
        {"null_is_empty", QVariant(), QString(), PasswordCheck::AcceptedOld},
        {"null_refuses_text", QVariant(), QStringLiteral("x"), PasswordCheck::Wrong},
        {"empty_string", QString(), QString(), PasswordCheck::AcceptedOld},
        {"malformed_hash", QStringLiteral("$pbkdf2-sha256$zz$AA==$AA=="), QStringLiteral("$pbkdf2-sha256$zz$AA==$AA=="),
         PasswordCheck::Wrong},
        {"hash_with_huge_count", QStringLiteral("$pbkdf2-sha256$2000000000$c2FsdA==$AAAA"), QString(),
         PasswordCheck::Wrong},
        {"hash_missing_part", QStringLiteral("$pbkdf2-sha256$1$c2FsdA=="), QString(), PasswordCheck::Wrong},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CheckPassword(c.stored, c.typed) == c.expected) << c.name;
}

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList gWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg) gWarnings << message;
}

// A forged stored hash costs a login try nothing: only the form this program
// writes is verified, any other is refused at once as a wrong password and
// reported once, without the value.
TEST(Passwords, ForgedHashesAreRefusedAtOnceAndReportedOnce)
{
    const QString salt = QString::fromLatin1(QByteArray("salt").toBase64());
    // Makes valid base64 of an exact byte count, so the size is what is wrong and not the
    // encoding. A SHA-256 key has 32 bytes; 31 and 33 sit on either side.
    auto hashPart = [](int bytes) { return QString::fromLatin1(QByteArray(bytes, 'h').toBase64()); };
    const struct {
        const char* name;
        QString stored;
    } cases[] = {
        {"a 64 KiB hash part", QStringLiteral("$pbkdf2-sha256$1000$") + salt + QLatin1Char('$') + hashPart(64 * 1024)},
        {"an iteration count over the cap", QStringLiteral("$pbkdf2-sha256$500001$") + salt + QLatin1Char('$') + hashPart(32)},
        {"the largest iteration count", QStringLiteral("$pbkdf2-sha256$2147483647$") + salt + QLatin1Char('$') + hashPart(32)},
        {"a 31-byte hash part", QStringLiteral("$pbkdf2-sha256$1000$") + salt + QLatin1Char('$') + hashPart(31)},
        {"a 33-byte hash part", QStringLiteral("$pbkdf2-sha256$1000$") + salt + QLatin1Char('$') + hashPart(33)},
    };
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (const auto& c : cases) {
        // Emptied for each case, so the count below belongs to this stored value alone.
        gWarnings.clear();
        QElapsedTimer timer;
        timer.start();
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_TRUE(CheckPassword(c.stored, QStringLiteral("secret")) == PasswordCheck::Wrong) << c.name;
        // The limit covers all three tries together; running 2147483647 iterations would take far
        // longer.
        EXPECT_LT(timer.elapsed(), 1000) << c.name;
        ASSERT_EQ(gWarnings.size(), 1) << c.name;
        // The value starts with '$', so section 0 is empty, 1 is the scheme, 2 the count, 3 the
        // salt and 4 the hash part.
        EXPECT_FALSE(gWarnings[0].contains(c.stored.section(QLatin1Char('$'), 4))) << c.name;
    }
    qInstallMessageHandler(previous);
}

// Covers a difference in the last byte, a shorter array that is a prefix, and two empty arrays. It
// checks the answers, not the timing.
TEST(Passwords, ConstantTimeEqualsComparesWholeArrays)
{
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
    EXPECT_TRUE(ConstantTimeEquals(QByteArray(), QByteArray()));
}

TEST(Passwords, WaitAfterThreeFailuresDoublesUpToThirtySeconds)
{
    // A local throttle, so these failures do not reach the one the program shares.
    LoginThrottle t;
    QList<int> delays;
    for (int i = 0; i < 11; ++i) {
        // Read before the failure is recorded, so entry i is the wait after i failures: 3 give
        // 1000 ms, 7 give 16000, and 8 would double to 32000 but stop at 30000.
        delays << t.delayBeforeNextTry();
        t.recordFailure();
    }
    EXPECT_EQ(delays, (QList<int>{0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    t.recordSuccess();
    EXPECT_EQ(t.delayBeforeNextTry(), 0);
}

} // namespace
