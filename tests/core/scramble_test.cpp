#include "core/connection_file.h"
#include "platform/errors.h"
#include "platform/registry/registry.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Scramble, RoundTripsAndShape)
{
    const QStringList texts = {"a", "sa", "secret password", "口令;带\"引号'", QString(300, QLatin1Char('x')),
                               QStringLiteral("é~ÿ")};
    const QStringList keys = {"Lib", "L", "A.very.long.key.name", ""};
    for (const QString& key : keys) {
        for (const QString& text : texts) {
            const QString s = ScrambleStr(text, key);
            EXPECT_EQ(s.size(), 2 * (text.toUtf8().size() + 1)) << text.toStdString();
            EXPECT_EQ(s, s.toUpper());
            EXPECT_EQ(UnscrambleStr(s, key), text) << text.toStdString() << " / " << key.toStdString();
            EXPECT_EQ(UnscrambleStr(s.toLower(), key), text);
        }
    }
}

TEST(Scramble, KnownValuesFollowTheModulus255Rule)
{
    // Seed 0x10, "A" (0x41), key "Lib": ((0x10 + 0x41) mod 255) xor 'L' = 0x1D.
    EXPECT_EQ(UnscrambleStr("101D", "Lib"), QStringLiteral("A"));
    // Seed 0xFF wraps: (0xFF + 0x41) mod 255 = 0x41, xor 'L' = 0x0D.
    EXPECT_EQ(UnscrambleStr("FF0d", "Lib"), QStringLiteral("A"));
    // The key cycles: the third byte uses 'b', the fourth 'L' again.
    const QString s = ScrambleStr("abcd", "Lib");
    EXPECT_EQ(UnscrambleStr(s, "Lib"), QStringLiteral("abcd"));
    EXPECT_NE(UnscrambleStr(s, "Lic"), QStringLiteral("abcd"));
}

TEST(Scramble, EdgeCases)
{
    // An empty text gives only the seed; unscrambling the seed alone gives the empty text.
    const QString empty = ScrambleStr("", "Lib");
    EXPECT_EQ(empty.size(), 2);
    EXPECT_EQ(UnscrambleStr(empty, "Lib"), QString());
    // One character with the key name Lib.
    EXPECT_EQ(UnscrambleStr(ScrambleStr("z", "Lib"), "Lib"), QStringLiteral("z"));
    // An odd trailing digit is ignored.
    EXPECT_EQ(UnscrambleStr(ScrambleStr("ok", "Lib") + "F", "Lib"), QStringLiteral("ok"));
    // The seed is random: repeated scrambling differs but always unscrambles.
    QSet<QString> seen;
    for (int i = 0; i < 40; ++i) {
        const QString s = ScrambleStr("pw", "Lib");
        EXPECT_EQ(UnscrambleStr(s, "Lib"), QStringLiteral("pw"));
        seen.insert(s);
    }
    EXPECT_GT(seen.size(), 1);
    // Malformed values raise a conversion error.
    EXPECT_THROW(UnscrambleStr("1G2A", "Lib"), EConvertError);
    EXPECT_THROW(UnscrambleStr("A", "Lib"), EConvertError);
    EXPECT_THROW(UnscrambleStr("", "Lib"), EConvertError);
}

TEST(Scramble, EmptyKeyNameUsesTheDefaultKeyWordSetting)
{
    QTemporaryDir dir;
    SetRegistryFileName(dir.filePath("registry.ini"));
    EXPECT_EQ(QString::fromLatin1(kDefaultKeyWord).size(), 11);
    EXPECT_EQ(DefaultKeyWord(), QString::fromLatin1(kDefaultKeyWord));
    // An empty key name is the same as the default key word.
    const QString s = ScrambleStr("pw", "");
    EXPECT_EQ(UnscrambleStr(s, QString::fromLatin1(kDefaultKeyWord)), QStringLiteral("pw"));
    // Another setting value makes old values unreadable.
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("SoftWare\\Qelor\\Connection", true));
        reg.WriteString("DefaultKeyWord", "OtherKey123");
    }
    EXPECT_EQ(DefaultKeyWord(), QStringLiteral("OtherKey123"));
    EXPECT_EQ(UnscrambleStr(ScrambleStr("pw", ""), "OtherKey123"), QStringLiteral("pw"));
    EXPECT_NE(UnscrambleStr(s, ""), QStringLiteral("pw"));
    SetRegistryFileName(QString());
}
