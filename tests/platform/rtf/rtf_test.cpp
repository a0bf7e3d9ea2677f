// The RTF reader and writer over QTextDocument: documents written and read
// back keep their text and look; RTF as word processors write it is read;
// damaged or hostile input never fails.
#include "platform/rtf/rtf.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString, for expectations and inserted text with characters beyond
// ASCII.
QString u(const char* s) { return QString::fromUtf8(s); }

// One fragment of a block as text and look, e.g. "粗体[b,14,#ff0000]".
QString describeFragment(const QTextFragment& f)
{
    // A property goes into the list only when it is set, so a missing size, colour or family shows
    // as absent and not as some default value.
    const QTextCharFormat c = f.charFormat();
    QStringList look;
    if (c.fontWeight() >= QFont::DemiBold) look << "b";
    if (c.fontItalic()) look << "i";
    if (c.fontUnderline()) look << "u";
    if (c.fontStrikeOut()) look << "s";
    if (c.fontPointSize() > 0) look << QString::number(c.fontPointSize());
    // A format without a colour of its own has no foreground brush; its colour would read as black
    // and look like an explicit black.
    if (c.foreground().style() != Qt::NoBrush) look << c.foreground().color().name();
    const QStringList families = c.fontFamilies().toStringList();
    if (!families.isEmpty()) look << families.first();
    return f.text() + "[" + look.join(",") + "]";
}

// A block as "<align><list>|left,indent|fragments".
QString describeBlock(const QTextBlock& b)
{
    const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    // Anything but centre, right and justify counts as left, so an unset alignment and an explicit
    // left one describe alike.
    QString s = (a & Qt::AlignHCenter) ? "C" : (a & Qt::AlignRight) ? "R" : (a & Qt::AlignJustify) ? "J" : "L";
    // A disc list shows as "*", a list of another style as "#", and a paragraph outside a list
    // adds nothing.
    if (QTextList* l = b.textList())
        s += l->format().style() == QTextListFormat::ListDisc ? "*" : "#";
    s += QString("|%1,%2|").arg(b.blockFormat().leftMargin()).arg(b.blockFormat().textIndent());
    QStringList frags;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        frags << describeFragment(it.fragment());
    return s + frags.join("");
}

// Describes a document as one string per block, so two documents can be compared in a single check
// and a difference shows which paragraph and which property changed.
QStringList describe(const QTextDocument& d)
{
    QStringList out;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        out << describeBlock(b);
    return out;
}

// Builds a character format with weight, size and family set. An invalid colour, the default,
// leaves the foreground unset, so describeFragment prints no colour.
QTextCharFormat look(bool bold, double size, QColor color = {}, const QString& family = "宋体")
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontPointSize(size);
    f.setFontFamilies({family});
    if (color.isValid())
        f.setForeground(color);
    return f;
}

}  // namespace

TEST(Rtf, WrittenDocumentReadsBackWithItsLook)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // A new document already has its first block, so that one is reformatted here; insertBlock
    // would leave an empty paragraph in front.
    c.setBlockFormat(centred);
    c.insertText(u("节点说明"), look(true, 14, Qt::red));
    c.insertText(" (v2)", look(false, 14));
    QTextBlockFormat plain;
    plain.setAlignment(Qt::AlignLeft);
    plain.setLeftMargin(24);
    plain.setTextIndent(12);
    c.insertBlock(plain);
    QTextCharFormat italic = look(false, 10.5, QColor(0, 0, 128), "Arial");
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    // Tab, braces and backslash have a meaning in RTF, so they survive only if the writer escapes
    // them and the reader undoes it.
    c.insertText(u("第一行\t{括号}\\"), italic);
    c.insertText(QString(QChar(QChar::LineSeparator)) + "next", look(false, 10.5));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // createList turns the current, right-aligned block into the first item and keeps its
    // alignment. The plain insertBlock below copies the block format, list membership included,
    // which makes the second item.
    c.createList(bullets);
    c.insertText(u("要点一"), look(false, 9));
    c.insertBlock();
    // The emoji takes two UTF-16 units, so both halves have to come through and join again.
    c.insertText(u("要点二 😀"), look(true, 9));
    QTextBlockFormat last;
    c.insertBlock(last);
    // A default block format belongs to no list and has no alignment, so the closing paragraph
    // leaves the bullets.
    c.setBlockFormat(last);
    c.insertText(u("结束"), look(false, 12));

    const QByteArray rtf = WriteRtf(doc);
    for (char ch : rtf)
        ASSERT_LT(uchar(ch), 0x80) << "the stored form is ASCII";
    EXPECT_TRUE(IsRtfText(rtf));
    QTextDocument back;
    ReadRtf(rtf, back);
    EXPECT_EQ(describe(back), describe(doc)) << rtf.constData();
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());

    // Written again, the same bytes: nothing drifts between edits.
    EXPECT_EQ(WriteRtf(back), rtf);
}

TEST(Rtf, ReadsWordProcessorOutput)
{
    // Code page 936 text and font names as "\'hh", a generator group, a bullet
    // paragraph with its numbering text, a "\u" character with its fallback,
    // an unknown starred group and a picture.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
        "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\lang2052\\b\\f0\\fs28 "
        "\\'b1\\'ea\\'cc\\'e2\\b0\\par\r\n"
        "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li360"
        "\\cf1\\fs20 red \\cf2 green\\cf0\\par\r\n"
        "{\\pntext\\f1\\'B7\\tab}\\f1 caf\\u233\\'e9 end\\par\r\n"
        "\\pard{\\*\\unknowngroup ignored {nested} text}{\\pict\\wmetafile8 0102ff}tail\\par\r\n}\r\n";
    QTextDocument doc;
    ReadRtf(rtf, doc);
    const QStringList blocks = describe(doc);
    // Stops here on a wrong count because the checks below index the list. The final \par adds no
    // fifth block.
    ASSERT_EQ(blocks.size(), 4) << blocks.join("\n").toStdString();
    EXPECT_EQ(blocks[0], u("C|0,0|标题[b,14,宋体]"));
    // The \fi-360 and \li360 of a bulleted paragraph do not show up as margin or indent: both read
    // 0.
    EXPECT_EQ(blocks[1], u("L*|0,0|red [10,#ff0000,宋体]green[10,#008000,宋体]"));
    EXPECT_EQ(blocks[2], u("L*|0,0|café end[10,Arial]")) << "\\u233 with its fallback byte skipped";
    // \pard resets paragraph properties only, so the text keeps Arial at 10 points from the item
    // before. The unknown starred group is dropped together with the group nested in it.
    EXPECT_EQ(blocks[3], u("L|0,0|tail[10,Arial]"));
    EXPECT_EQ(doc.begin().next().textList(), doc.begin().next().next().textList()) << "one list for both bullets";
}

TEST(Rtf, OddInputIsReadWithoutFailing)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        const char* text;
    };
    const Case cases[] = {
        {"escaped symbols", "{\\rtf1 a\\{b\\}c\\\\d\\~e\\tab f\\line g}", "a{b}c\\d e\tf\ng"},
        {"negative \\u and no fallback", "{\\rtf1\\uc0 \\u-10179\\u-8704 x}", "\U0001F600x"},
        {"two fallback bytes", "{\\rtf1\\ansicpg936\\uc2 \\u20013\\'d6\\'d0!}", "中!"},
        {"binary data skipped", "{\\rtf1 a\\bin3 }}}b}", "ab"},
        {"no closing brace", "{\\rtf1 open {\\b bold", "open bold"},
        {"stray closing braces", "{\\rtf1 x}}}} after", "x"},
        {"empty", "", ""},
        {"no final paragraph mark", "{\\rtf1 one\\par two}", "one\ntwo"},
        {"raw code page bytes", "{\\rtf1\\ansi\\ansicpg936 \xd6\xd0\xce\xc4}", "中文"},
        {"huge numbers", "{\\rtf1\\fs99999999999999999 x\\u99999999999?y}", "x\uFFFDy"},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ReadRtf(c.rtf, doc);
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text)) << c.name;
    }
    // Deep nesting is cut short instead of exhausting the stack.
    QByteArray deep = "{\\rtf1 start";
    for (int i = 0; i < 100000; ++i)
        deep += "{\\b ";
    QTextDocument doc;
    // The groups are left open as well, so this joins depth with a missing end. Only the text
    // before the nesting is checked, as the rest may be cut.
    ReadRtf(deep, doc);
    EXPECT_TRUE(doc.toPlainText().startsWith("start"));
}

TEST(Rtf, StoredValuesAreRtfOrPlainText)
{
    QTextDocument doc;
    // Braces alone do not make a value RTF; without the RTF opening it is shown unchanged.
    LoadRichText(doc, u("普通说明 {not rtf}"));
    EXPECT_EQ(doc.toPlainText(), u("普通说明 {not rtf}"));
    // A value converted to text keeps characters above 0x7F as they stand.
    const QString stored = u("{\\rtf1\\ansi\\ansicpg936 {\\b 粗体} \\'d6\\'d0}");
    EXPECT_EQ(RichTextToPlainText(stored), u("粗体 中"));
    LoadRichText(doc, stored);
    // The load replaces the plain text from above. With no \fs and no font table in the value, the
    // text comes out at 12 points and without a family.
    EXPECT_EQ(describe(doc).value(0), u("L|0,0|粗体[b,12] 中[12]"));
    EXPECT_TRUE(RichTextToHtml(QString()).isEmpty());
    EXPECT_TRUE(RichTextToHtml(u("<b>x</b>")).contains("&lt;b&gt;")) << "plain text is escaped";
}
