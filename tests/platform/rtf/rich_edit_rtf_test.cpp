// Rich text in RTF as the rich edits and report rich texts hold it.
#include "platform/rtf/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Gives one string per paragraph in document order. A QTextDocument keeps at least one block, so
// an empty document yields one empty string, not an empty list.
QStringList blocksOf(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Finds the fragment that covers pos and returns its format; pos counts characters from the start
// of the block. A position past the last fragment gives a default format.
QTextCharFormat formatAt(const QTextDocument& doc, int block, int pos)
{
    QTextBlock b = doc.findBlockByNumber(block);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // Fragment positions count from the start of the document, so the block's own position is
        // taken off first. The end is exclusive: with "bold" at 3 to 6 in the first block below, 7
        // already belongs to the next fragment.
        if (pos >= f.position() - b.position() && pos < f.position() - b.position() + f.length())
            return f.charFormat();
    }
    return {};
}

TEST(RichEditRtf, ReadsTheTextsAndFormatsOfARichEdit)
{
    // As a rich edit of the system writes it: GBK bytes in a font of
    // character set 134, Unicode escapes with a fallback, two paragraphs.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang2052\\f0\\fs18 \\'d6\\'d0\\'ce\\'c4 "
        "{\\b bold}\\cf1  red\\cf0\\par\r\n\\pard\\li300\\f1\\fs24\\i x\\i0 \\u8364?\\{y\\}\\tab z\\line w\\par\r\n}";
    QTextDocument doc;
    ReadRtf(rtf, doc);
    EXPECT_EQ(blocksOf(doc), (QStringList{QStringLiteral("中文 bold red"),
                                          QStringLiteral("x€{y}\tz") + QChar(QChar::LineSeparator) + QStringLiteral("w")}));
    EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \li counts twips, 1440 to the inch: 300 / 1440 * 96 gives 20 pixels.
    EXPECT_NEAR(doc.begin().next().blockFormat().leftMargin(), 20.0, 1e-9);
    EXPECT_EQ(formatAt(doc, 0, 0).fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
    // \fs counts half points, so \fs18 is 9 points.
    EXPECT_EQ(formatAt(doc, 0, 0).fontPointSize(), 9);
    EXPECT_TRUE(formatAt(doc, 0, 3).fontWeight() >= QFont::Bold);
    EXPECT_FALSE(formatAt(doc, 0, 8).fontWeight() >= QFont::Bold);
    // The colour table opens with an empty entry for index 0, which makes \cf1 the red one.
    // Position 9 is the "e" of "red".
    EXPECT_EQ(formatAt(doc, 0, 9).foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(formatAt(doc, 1, 0).fontItalic());
    EXPECT_EQ(formatAt(doc, 1, 0).fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
}

TEST(RichEditRtf, ParagraphMarksAndPlainText)
{
    const struct {
        const char* what;
        QByteArray rtf;
        QStringList blocks;
    } cases[] = {
        {"final mark adds no paragraph", "{\\rtf1 a\\par b\\par }", {"a", "b"}},
        {"a blank line stays", "{\\rtf1 a\\par\\par b}", {"a", "", "b"}},
        {"leading mark", "{\\rtf1\\par a}", {"", "a"}},
        {"skipped destinations", "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\*\\unknown x}{\\pict 0a0b}t}", {"t"}},
        {"plain text is taken as it is", "not rtf\nsecond", {"not rtf", "second"}},
        {"unicode with two fallback bytes", "{\\rtf1\\uc2\\u20013\\'d6\\'d0!}", {"中!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        ReadRtf(c.rtf, doc);
        // The whole lists are compared, so a surplus or lost paragraph fails just as wrong text
        // does.
        EXPECT_EQ(blocksOf(doc), c.blocks);
    }
}

TEST(RichEditRtf, WrittenDocumentsReadBackTheSame)
{
    QTextDocument doc;
    ReadRtf(QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs20 \\'d6\\'d0 {\\b B}\\par "
                             "\\pard\\qr {\\ul u} \\{\\\\\\}\\par}"),
                  doc);
    const QByteArray written = WriteRtf(doc);
    // The cast matters where char is signed: a byte above 0x7F would be negative there and pass
    // the comparison.
    for (const char c : written)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);  // ASCII only
    QTextDocument again;
    ReadRtf(written, again);
    EXPECT_EQ(blocksOf(again), blocksOf(doc));
    // Comparing the two readings alone would miss text lost in both, so the expected text is also
    // spelled out.
    EXPECT_EQ(blocksOf(again), (QStringList{QStringLiteral("中 B"), QStringLiteral("u {\\}")}));
    EXPECT_EQ(again.begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(formatAt(again, 0, 2).fontWeight() >= QFont::Bold);
    EXPECT_TRUE(formatAt(again, 1, 0).fontUnderline());
    EXPECT_EQ(formatAt(again, 0, 0).fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
    EXPECT_EQ(formatAt(again, 0, 0).fontPointSize(), 10);
    // RTF held as text reads its characters beyond ASCII as themselves.
    QTextDocument fromText;
    ReadRtf(QStringLiteral("{\\rtf1 中文\\par x}"), fromText);
    EXPECT_EQ(blocksOf(fromText), (QStringList{QStringLiteral("中文"), QStringLiteral("x")}));
}

// Bulleted paragraphs as rich edits write them ("{\pntext ...}{\*\pn\pnlvlblt ...}")
// are the items of one bullet list; a paragraph without the numbering ends it.
TEST(RichEditRtf, BulletedParagraphsAreListItemsBothWays)
{
    // The \pntext group holds a ready-made bullet and tab for readers without numbering, so it
    // must not end up in the text. The second item carries only that group and still belongs to
    // the list; \pard before "plain" ends the numbering.
    const QByteArray rtf =
        "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset2 Symbol;}}"
        "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720\\f0 one\\par "
        "{\\pntext\\f1\\'b7\\tab}two\\par\\pard plain\\par}";
    QTextDocument doc;
    ReadRtf(rtf, doc);
    EXPECT_EQ(blocksOf(doc), (QStringList{"one", "two", "plain"}));
    const QTextBlock one = doc.begin(), two = one.next(), plain = two.next();
    ASSERT_NE(one.textList(), nullptr);
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDisc);
    // Blocks of one list share one QTextList object, so equal pointers prove that the items were
    // not split into two lists.
    EXPECT_EQ(two.textList(), one.textList());
    EXPECT_EQ(plain.textList(), nullptr);

    // Written and read again: the same items, the same list.
    const QByteArray written = WriteRtf(doc);
    QTextDocument again;
    ReadRtf(written, again);
    EXPECT_EQ(blocksOf(again), blocksOf(doc)) << written.constData();
    ASSERT_NE(again.begin().textList(), nullptr);
    EXPECT_EQ(again.begin().next().textList(), again.begin().textList());
    EXPECT_EQ(again.lastBlock().textList(), nullptr);
}

} // namespace
