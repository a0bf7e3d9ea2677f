/*
 * Runs the GBK, text file, comparison and path helpers on fixed inputs and compares each result
 * with a known answer; the tests share no state.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

TEST(Gbk, ByteLengthsCountTwoBytesPerHanCharacter)
{
    struct Case { const char* text; int bytes; };
    // A Han character counts 2 bytes and an ASCII one 1, so A信B gives 1 + 2 + 1 = 4.
    const Case cases[] = {{"", 0}, {"SELECT 1", 8}, {"信息", 4}, {"A信B", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(GbkByteLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(Gbk, RoundTripAndCutAtCharacterBoundary)
{
    const QString text = QString::fromUtf8("节点ABC信息");
    EXPECT_EQ(FromGbk(ToGbk(text)), text);
    // 5 bytes hold 节点 (4) + A (1); 3 bytes must not split 点.
    EXPECT_EQ(LeftGbkBytes(text, 5), QString::fromUtf8("节点A"));
    EXPECT_EQ(LeftGbkBytes(text, 3), QString::fromUtf8("节"));
}

TEST(Gbk, TextFilesReadAsUtf8ElseGbk)
{
    const QString text = QString::fromUtf8("调用程序");
    EXPECT_EQ(DecodeTextFile(text.toUtf8()), text);
    // These GBK bytes are not valid UTF-8, which lets the function fall back to GBK without being
    // told the encoding.
    EXPECT_EQ(DecodeTextFile(ToGbk(text)), text);
}

TEST(Compare, TrimmedWithoutRegardToCase)
{
    EXPECT_TRUE(SameTextTrimmed(QStringLiteral("  Go "), QStringLiteral("GO")));
    EXPECT_FALSE(SameTextTrimmed(QStringLiteral("GOTO"), QStringLiteral("GO")));
    // The blanks and the case of the list entry are ignored, and the index counts from 0.
    EXPECT_EQ(IndexOfTextTrimmed({QStringLiteral("a"), QStringLiteral(" B ")}, QStringLiteral("b")), 1);
}

TEST(Paths, StoredSeparatorsAndAbsoluteForms)
{
    EXPECT_EQ(NormalizeSeparators(QStringLiteral("sub\\lib.Qel")), QStringLiteral("sub/lib.Qel"));
    EXPECT_TRUE(IsAbsoluteStoredPath(QStringLiteral("/data/a.Qel")));
    EXPECT_TRUE(IsAbsoluteStoredPath(QStringLiteral("C:\\data\\a.Qel")));
    EXPECT_TRUE(IsAbsoluteStoredPath(QStringLiteral("\\\\server\\a.Qel")));
    EXPECT_FALSE(IsAbsoluteStoredPath(QStringLiteral("sub\\lib.Qel")));
}
