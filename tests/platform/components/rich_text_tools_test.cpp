// The rich-text tool-bar commands shared by the hint editor and the input
// window's rich-text editor: character attributes of the selection or of the
// next text, paragraph alignment and bullets over the selected paragraphs.
#include "platform/components/rich_text_tools.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>

namespace {

// An editor over three paragraphs with the first two selected.
struct ThreeParagraphs {
    QTextEdit edit;
    ThreeParagraphs()
    {
        edit.setPlainText(QStringLiteral("one\ntwo\nthree"));
        QTextCursor c(edit.document());
        c.setPosition(1);
        c.setPosition(5, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    QTextBlock block(int i) const { return edit.document()->findBlockByNumber(i); }
};

TEST(RichTextTools, CharacterAttributesGoToTheSelectionOrTheNextText)
{
    ThreeParagraphs t;
    RichEditSetBold(&t.edit, true);
    RichEditSetItalic(&t.edit, true);
    RichEditSetUnderline(&t.edit, true);
    RichEditSetColor(&t.edit, Qt::red);
    RichEditSetFontName(&t.edit, QStringLiteral("Serif"));
    RichEditSetFontSize(&t.edit, 5000);  // kept to the largest size
    auto formatAt = [&](int pos) {
        QTextCursor c(t.edit.document());
        c.setPosition(pos + 1);  // the format of the character before the cursor
        return c.charFormat();
    };
    const QTextCharFormat in = formatAt(2), out = formatAt(10);
    EXPECT_EQ(in.fontWeight(), QFont::Bold);
    EXPECT_TRUE(in.fontItalic());
    EXPECT_TRUE(in.fontUnderline());
    EXPECT_EQ(in.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(in.fontFamilies().toStringList(), QStringList{QStringLiteral("Serif")});
    EXPECT_EQ(in.fontPointSize(), 1638);
    EXPECT_NE(out.fontWeight(), QFont::Bold);
    EXPECT_FALSE(out.fontItalic());
    // Without a selection the text typed next takes the attributes.
    QTextCursor c = t.edit.textCursor();
    c.movePosition(QTextCursor::End);
    t.edit.setTextCursor(c);
    RichEditSetFontSize(&t.edit, 0);
    RichEditSetBold(&t.edit, true);
    t.edit.insertPlainText(QStringLiteral("!"));
    EXPECT_EQ(formatAt(13).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(13).fontPointSize(), 1);
    EXPECT_NE(formatAt(12).fontWeight(), QFont::Bold);
}

TEST(RichTextTools, AlignmentAndBulletsTakeTheSelectedParagraphs)
{
    const struct {
        int tag;
        Qt::Alignment alignment;
    } tags[] = {{0, Qt::AlignLeft}, {1, Qt::AlignRight}, {2, Qt::AlignHCenter}};
    for (const auto& c : tags) {
        ThreeParagraphs t;
        RichEditSetAlignment(&t.edit, RichEditAlignmentOfTag(c.tag));
        EXPECT_EQ(t.block(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment) << c.tag;
        EXPECT_EQ(t.block(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, c.alignment) << c.tag;
        EXPECT_FALSE(t.block(2).blockFormat().hasProperty(QTextFormat::BlockAlignment)) << c.tag;
    }

    ThreeParagraphs t;
    RichEditSetBullets(&t.edit, true);
    ASSERT_NE(t.block(0).textList(), nullptr);
    EXPECT_EQ(t.block(0).textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(t.block(1).textList(), t.block(0).textList());
    EXPECT_EQ(t.block(2).textList(), nullptr);
    // On again changes nothing; off takes every selected paragraph out.
    QTextList* list = t.block(0).textList();
    RichEditSetBullets(&t.edit, true);
    EXPECT_EQ(t.block(0).textList(), list);
    RichEditSetBullets(&t.edit, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.block(i).textList(), nullptr) << i;
        EXPECT_EQ(t.block(i).blockFormat().indent(), 0) << i;
    }
    // Off outside a list changes nothing.
    RichEditSetBullets(&t.edit, false);
    EXPECT_EQ(t.block(0).textList(), nullptr);
}

}  // namespace
