// Rich-text boxes of the input window and the "Rich编辑器" editor on a library
// file: what opens the editor, how its tool bar changes the text, what reaches
// the record, and that the user's clipboard is never used.
#include "designed_node_fixture.h"

#include "inputwindow/form_rich_text_edit.h"
#include "platform/components/rich_edit_view.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QUrl>
#include <functional>

namespace {

class RichTextField : public DesignedNode {
protected:
    void SetUp() override
    {
        DesignedNode::SetUp();
        if (IsSkipped())
            return;
        installNode("CREATE TABLE Items (ID INTEGER PRIMARY KEY, Name varchar(50), Notes text)",
                    "INSERT INTO Items (Name, Notes) VALUES ('Apple', 'old notes')",
                    {{"TDBRichEdit", "DTDBRichEdit0", "Notes", 10, 10, 300, 200}});
        QApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
        }
        NodePageFixture::TearDown();
    }

    // The window with its rich-text box.
    void withBox(const std::function<void(TFormInput&, TControl*, TDBRichEditView*, ScriptedDialogs&)>& drive)
    {
        withWindow([&](TFormInput& w, ScriptedDialogs& d) {
            TControl* c = control(w, "DTDBRichEdit0");
            auto* box = dynamic_cast<TDBRichEditView*>(w.ViewOf(c));
            ASSERT_NE(box, nullptr);
            drive(w, c, box, d);
        });
    }
    QString notes() { return doc().FieldByName("Notes")->AsString(); }
    // The stored value read as the box reads it.
    std::unique_ptr<QTextDocument> stored()
    {
        auto d = std::make_unique<QTextDocument>();
        LoadRichText(*d, notes());
        return d;
    }
    // What the second paragraph of the edited notes must show: centred,
    // bulleted, italic, 14 points, red, in the chosen font.
    static void expectEditedParagraph(const QTextDocument& d, const QString& family)
    {
        ASSERT_EQ(d.blockCount(), 2);
        EXPECT_EQ(d.toPlainText(), "old notes\nnew line");
        EXPECT_GE(d.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
        const QTextBlock second = d.lastBlock();
        EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_NE(second.textList(), nullptr);
        EXPECT_EQ(d.begin().textList(), nullptr);
        const QTextCharFormat f = second.begin().fragment().charFormat();
        EXPECT_TRUE(f.fontItalic());
        EXPECT_EQ(f.fontPointSize(), 14);
        EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), family);
    }
};

}  // namespace

// The editor starts with the box's formatted content, changes it with its
// tool bar, shows the caret and the modified mark; the formatted text reaches
// the record as RTF and comes back from it with its fonts, bold, alignment
// and bullets.
TEST_F(RichTextField, TheEditorEditsTheBoxsFieldWithItsToolBar)
{
    QString family;
    withBox([&](TFormInput& w, TControl* c, TDBRichEditView* box, ScriptedDialogs& d) {
        EXPECT_EQ(box->toPlainText(), "old notes");
        // Formatting shown in the box (not yet in the record) comes along.
        {
            QTextCursor cur(box->document());
            cur.select(QTextCursor::Document);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cur.mergeCharFormat(bold);
        }
        d.expectModal("FormRichTextEdit", [&](QDialog& dlg) {
            auto& e = static_cast<TFormRichTextEdit&>(dlg);
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Rich编辑器"));
            EXPECT_EQ(doc().State(), dsEdit);
            EXPECT_EQ(e.Editor->toPlainText(), "old notes");
            QTextCursor cur(e.Editor->document());
            cur.movePosition(QTextCursor::NextCharacter);
            EXPECT_EQ(cur.charFormat().fontWeight(), QFont::Bold);
            // The caret stands after the content taken over.
            EXPECT_EQ(e.StatusPanels[0]->text(), QStringLiteral("行:   1   列:  10"));
            EXPECT_EQ(e.StatusPanels[1]->text(), QString());
            EXPECT_EQ(e.Ruler->text(), QStringLiteral("\t|").repeated(100));

            // A second paragraph, typed, centred, in italics, with a bullet.
            QTextCursor end(e.Editor->document());
            end.movePosition(QTextCursor::End);
            e.Editor->setTextCursor(end);
            QTest::keyClick(e.Editor, Qt::Key_Return);
            QTest::keyClicks(e.Editor, "new line");
            EXPECT_EQ(e.StatusPanels[0]->text(), QStringLiteral("行:   2   列:   9"));
            EXPECT_EQ(e.StatusPanels[1]->text(), QStringLiteral("修改"));
            e.CenterAlign->click();
            e.BulletsButton->click();
            QTextCursor sel = e.Editor->textCursor();
            sel.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            e.Editor->setTextCursor(sel);
            e.ItalicButton->click();
            e.FontSize->setValue(14);
            EXPECT_GT(e.FontName->count(), 0);
            family = e.FontName->itemText(e.FontName->count() - 1);
            e.FontName->setCurrentIndex(e.FontName->count() - 1);
            emit e.FontName->textActivated(family);
            const int red = e.ColorBoxFont->findText(QStringLiteral("红色"));
            e.ColorBoxFont->setCurrentIndex(red);
            emit e.ColorBoxFont->activated(red);

            expectEditedParagraph(*e.Editor->document(), family);
            // The tool bar follows the selection.
            e.EditorSelectionChange();
            EXPECT_TRUE(e.ItalicButton->isChecked());
            EXPECT_TRUE(e.CenterAlign->isChecked());
            EXPECT_TRUE(e.BulletsButton->isChecked());
            EXPECT_EQ(stored()->toPlainText(), "old notes");  // nothing written before the editor closes
            e.Button1->click();
            return int(mrOk);
        });
        QTest::mouseDClick(box->viewport(), Qt::LeftButton);
        EXPECT_EQ(w.CurEditControl, c);
        EXPECT_EQ(FormRichTextEdit, nullptr);
        // The record holds the formatted text, and the box shows it.
        EXPECT_TRUE(IsRtfText(notes()));
        expectEditedParagraph(*stored(), family);
        expectEditedParagraph(*box->document(), family);
    });
    doc().Refresh();
    expectEditedParagraph(*stored(), family);
    // Shown again from the record in a new window.
    withBox([&](TFormInput&, TControl*, TDBRichEditView* box, ScriptedDialogs&) {
        expectEditedParagraph(*box->document(), family);
        EXPECT_EQ(doc().State(), dsBrowse);  // showing rewrites nothing
    });
}

// What keeps the editor from opening or from changing the record.
TEST_F(RichTextField, ReadOnlyBoxesEmptyTextAndDroppedFilesChangeNothing)
{
    // A read-only box on a record in browse state opens nothing.
    withBox([&](TFormInput& w, TControl* c, TDBRichEditView*, ScriptedDialogs&) {
        SetPropValue(c, "ReadOnly", true);
        w.DBRichEditDblClick(c);
        EXPECT_EQ(FormRichTextEdit, nullptr);
        EXPECT_EQ(doc().State(), dsBrowse);
    });
    // Emptied text is not stored; a dropped file inserts nothing.
    withBox([&](TFormInput& w, TControl* c, TDBRichEditView*, ScriptedDialogs& d) {
        d.expectModal("FormRichTextEdit", [&](QDialog& dlg) {
            auto& e = static_cast<TFormRichTextEdit&>(dlg);
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile("/tmp/some file.txt")});
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(e.Editor->viewport(), &drop);
            EXPECT_EQ(e.Editor->toPlainText(), "old notes");
            e.Editor->selectAll();
            QTest::keyClick(e.Editor, Qt::Key_Delete);
            QTest::keyClicks(e.Editor, "   ");
            e.Button1->click();
            return int(mrOk);
        });
        w.DBRichEditDblClick(c);
        EXPECT_EQ(notes(), "old notes");
    });
    // Typing in the box itself puts the record into edit and writes as typed.
    withBox([&](TFormInput&, TControl*, TDBRichEditView* box, ScriptedDialogs&) {
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, "!");
        EXPECT_EQ(doc().State(), dsEdit);
        EXPECT_EQ(stored()->toPlainText(), "old notes!");
    });
    doc().Refresh();
    EXPECT_EQ(stored()->toPlainText(), "old notes!");
}
