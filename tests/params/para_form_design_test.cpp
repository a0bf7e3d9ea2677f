// The parameter-window designer over a real library, reached through the
// node menu: each tool places its control, the property panel binds a
// parameter, saving stores the design, and the node then asks with it.
#include "../dataview/node_page_fixture.h"
#include "core/form_options.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "params/form_para_input_design.h"
#include "params/form_para_setup.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "params/para_form.h"
#include "core/parameter_table.h"
#include "platform/editor/code_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStatusBar>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

// Gives tests of the parameter-window designer the means to work inside nested modal dialogs. A
// dialog is opened by triggering a menu item or clicking a button, which returns only after the
// dialog has closed, so its steps are handed over beforehand as a function that runs while it is
// up. Inside such a function, place and control find components on the design panel, pick and type
// imitate user input, and withSettings opens a further dialog on top. Results are checked twice:
// on the live components, and after closing on the blob read back from the database through
// StoredDesign.
class ParaDesignPage : public NodePageFixture {
protected:
    // ParameterTable is no member of the fixture, so what a test leaves in it would outlast the
    // fixture and be met by the next test. It is emptied before the base class tears down the
    // page.
    void TearDown() override
    {
        ParameterTable.Clear();
        NodePageFixture::TearDown();
    }
    // Delivers the focus loss directly, without moving the real focus, so it works even when the
    // window is not active. sendEvent is synchronous: whatever the editor does on leaving is done
    // when this returns.
    static void leave(QWidget* editor)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(editor, &out);
    }
    // Gives null both when the panel has no component of that name and when the component is no
    // TControl, so a caller can use one null check for either.
    static TControl* control(TFormParaInputDesign& w, const QString& name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(name));
    }
    // Chooses the tool and presses on the panel, then compares the component count to see whether
    // anything was added. The new control is taken from the end of the component list; null means
    // the press placed nothing. The tool is clicked on each call because the designer returns to
    // Select after a placement.
    static TControl* place(TFormParaInputDesign& w, TFormParaInputDesign::Tool tool, int x, int y)
    {
        const int before = w.PanelInputDesign->ComponentCount();
        w.ToolButtons[size_t(tool)]->click();
        w.PanelInputDesignMouseDown(x, y);
        return w.PanelInputDesign->ComponentCount() > before
                   ? dynamic_cast<TControl*>(w.PanelInputDesign->Components(w.PanelInputDesign->ComponentCount() - 1))
                   : nullptr;
    }
    // A choice made in a list as a user makes it.
    static void pick(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
        // handlers tied to it would not run without this line.
        emit list->activated(index);
    }
    // Typing into a number field and leaving it.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        // setText clears the modified flag, so it has to be set after the text. A handler that
        // looks at the flag would otherwise take the field as untouched.
        field->setModified(true);
        emit field->editingFinished();
    }
    // The design stored in a blob, read into parts of its own.
    struct StoredDesign {
        explicit StoredDesign(const QVariant& blob)
        {
            // The form has no owner, so the unique_ptr is what frees it. It must exist before the
            // parts, which are created on it, and the parts must exist before the blob is read
            // into them.
            root.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
            parts = CreateParaFormParts(root.get());
            ReadParaFormBlob(blob.toByteArray(), parts);
        }
        TControl* control(const QString& name) const
        {
            return dynamic_cast<TControl*>(parts.PanelInputDesign->FindComponent(name));
        }
        // The pointers in parts belong with this form. A control taken from a StoredDesign must
        // therefore not be used after the StoredDesign is gone.
        std::unique_ptr<TComponent> root;
        ParaFormParts parts;
    };
    // Reads the column from the database instead of asking the page, so it shows what was really
    // written. It is null as long as no design was saved for the node.
    QVariant storedParaForm() { return dbValue(QStringLiteral("SELECT ParaForm FROM Template WHERE ID = %1").arg(int(kQuery))); }
    void openQuery()
    {
        // The script ends with this function, so its allowUnexpected does not weaken the scripts a
        // test sets up afterwards.
        ScriptedDialogs d;
        d.allowUnexpected = true;  // the node asks its value once without a window
        open(kQuery);
    }
    // Opens the node's designer from its menu; `drive` runs while it is shown.
    void withDesigner(const std::function<void(TFormParaInputDesign&)>& drive)
    {
        // Only the designer itself is expected here, not the question about unsaved changes. A
        // drive that changes the design therefore saves it before it returns. Since trigger comes
        // back after the window has closed, drive may capture the test's locals by reference.
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputDesign"), [&](QDialog& dialog) -> int {
            drive(dynamic_cast<TFormParaInputDesign&>(dialog));
            return int(mrOk);
        });
        form->PopMenuParaForm->trigger();
    }
    // Opens the panel settings from the designer's tool button.
    static void withSettings(TFormParaInputDesign& w, const QString& objectName, const std::function<void(TFormParaSetup&)>& drive)
    {
        // A second script on top of the designer's, covering only the settings dialog. The object
        // name is passed in because the node's designer and the start-up designer open the same
        // class under different names.
        ScriptedDialogs d;
        d.expectModal(objectName, [&](QDialog& dialog) -> int {
            auto& s = dynamic_cast<TFormParaSetup&>(dialog);
            EXPECT_EQ(s.windowTitle(), QStringLiteral("面板属性"));
            drive(s);
            // OK is pressed for real, so the dialog's own closing code runs and its result is what
            // the script hands back.
            s.OKBtn->click();
            return s.result();
        });
        w.BitBtnEditControlSetup->click();
        // Both pointers are checked, as this helper serves the node's designer and the start-up
        // one.
        EXPECT_EQ(FormParaSetup, nullptr);  // released when it closed
        EXPECT_EQ(FormStartParaSetup, nullptr);
    }
};

}  // namespace

// Follows one design through its whole life: placing, binding, copying, deleting, saving, and then
// running the node with it. The steps build on each other, so the 5 typed as a caption here is the
// value the run filters by at the end.
TEST_F(ParaDesignPage, EachToolPlacesItsControlAndTheSavedWindowAsksTheNode)
{
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;  // the node asks its value once without a window
        open(kQuery);
    }
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormParaInputDesign"), [](QDialog& dialog) -> int {
        auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("查询窗口设计"));
        // A name is made of the panel's name, the class and a number counted per class. The last
        // row shows this: six controls are already placed, yet the second edit is TEdit1 and not
        // TEdit6.
        const struct {
            TFormParaInputDesign::Tool tool;
            QString name;
        } tools[] = {
            {TFormParaInputDesign::Label, "DPanelInputDesignTLabel0"},
            {TFormParaInputDesign::Shape, "DPanelInputDesignTShape0"},
            {TFormParaInputDesign::Edit, "DPanelInputDesignTEdit0"},
            {TFormParaInputDesign::Memo, "DPanelInputDesignTMemo0"},
            {TFormParaInputDesign::ComboBox, "DPanelInputDesignTComboBox0"},
            {TFormParaInputDesign::DateTimePicker, "DPanelInputDesignTDateTimePicker0"},
            {TFormParaInputDesign::Edit, "DPanelInputDesignTEdit1"},
        };
        int y = 10;
        for (const auto& t : tools) {
            SCOPED_TRACE(t.name.toStdString());
            w.ToolButtons[size_t(t.tool)]->click();
            w.PanelInputDesignMouseDown(40, y);
            TControl* made = control(w, t.name);
            if (!made) {
                ADD_FAILURE() << "not placed";
                continue;
            }
            EXPECT_EQ(made->Left(), 40);
            EXPECT_EQ(made->Top(), y);
            // Controls are disabled while they are being designed. The running window has to
            // enable them again, which is checked on the edit further down.
            EXPECT_FALSE(made->Enabled());
            // The tool is good for one placement, so the loop has to click a tool button each time
            // round.
            EXPECT_EQ(w.CurrentTool(), TFormParaInputDesign::Select);
            // The tops run 10, 50, 90 and on to 250. A tool that places nothing skips this step,
            // so the next one is tried at the same height.
            y += 40;
        }
        // A new edit starts with its own name as its text, so the 5 found later can only come from
        // the caption field.
        EXPECT_EQ(control(w, "DPanelInputDesignTEdit0")->Caption(), QStringLiteral("DPanelInputDesignTEdit0"));
        // The edit is bound to the node statement's parameter.
        w.SelectControl(control(w, "DPanelInputDesignTEdit0"));
        EXPECT_FALSE(w.ComboBoxDataSet->isHidden());
        w.ComboBoxDataSet->setCurrentIndex(0);
        // Choosing the data set is what fills the field list, so this has to come before the field
        // list is looked at. The node's statement has one parameter, hence one entry.
        emit w.ComboBoxDataSet->activated(0);
        EXPECT_EQ(w.ComboBoxDataField->count(), 1);
        EXPECT_EQ(w.ComboBoxDataField->itemText(0), QStringLiteral("MinQty"));
        w.ComboBoxDataField->setCurrentIndex(0);
        emit w.ComboBoxDataField->activated(0);
        w.MaskEditCaption->setText(QStringLiteral("5"));
        // setText does not emit textEdited, which Qt keeps for typing, so the signal is sent by
        // hand for the caption to reach the edit.
        emit w.MaskEditCaption->textEdited(QStringLiteral("5"));
        // The combo box gets a fixed list and a list statement.
        w.SelectControl(control(w, "DPanelInputDesignTComboBox0"));
        EXPECT_FALSE(w.MemoSQL->isHidden());
        w.MemoComboBoxItems->setPlainText(QStringLiteral("a\nb"));
        // The list and the statement are taken over when their editor loses the focus. Without
        // leaving each memo, the text would stay in the editor and the copy made below would have
        // no list to take.
        leave(w.MemoComboBoxItems);
        w.MemoSQL->setPlainText(QStringLiteral("SELECT Name FROM Goods"));
        leave(w.MemoSQL);
        // A copy starts with the list but no statement; a deleted edit frees its name.
        w.SpeedButtonControlCopy->click();
        // The copy takes the next free number of its class, TComboBox1, while the original keeps
        // TComboBox0.
        TControl* copy = control(w, "DPanelInputDesignTComboBox1");
        EXPECT_NE(copy, nullptr);
        // The list statement is kept in the control's Hint, so an empty Hint is the sign that the
        // copy did not take it over.
        EXPECT_TRUE(copy && copy->Hint().isEmpty());
        w.SelectControl(control(w, "DPanelInputDesignTEdit1"));
        w.CurControlDel->click();
        EXPECT_EQ(control(w, "DPanelInputDesignTEdit1"), nullptr);
        // The left field falls back to 0 for a text that is no number.
        w.SelectControl(control(w, "DPanelInputDesignTLabel0"));
        // A label cannot take the focus and has no place in the tab order, which the field shows
        // as -1.
        EXPECT_EQ(w.MaskEditTabOrder->text(), QStringLiteral("-1"));
        w.MaskEditLeft->setText(QStringLiteral("x"));
        w.MaskEditLeft->setModified(true);
        emit w.MaskEditLeft->editingFinished();
        // The label was placed at 40, so a 0 here proves that the bad text was applied as 0 and
        // not ignored.
        EXPECT_EQ(control(w, "DPanelInputDesignTLabel0")->Left(), 0);
        // Checked just before saving, so that the message found after it must come from the save.
        EXPECT_TRUE(w.StatusBar1->currentMessage().isEmpty());
        w.BitBtnSaveDesign->click();
        // Saving clears the flag, which is why the window then closes without the question about
        // unsaved changes.
        EXPECT_FALSE(SystemInfo.DesignModified);
        EXPECT_TRUE(w.StatusBar1->currentMessage().startsWith(QStringLiteral("已保存 "))) << "the save is signed";
        return int(mrOk);
    });
    form->PopMenuParaForm->trigger();
    // The designer is gone once the menu action has returned, and its global pointer must not be
    // left dangling.
    EXPECT_EQ(FormParaInputDesign, nullptr);
    EXPECT_TRUE(SystemInfo.LibModified);

    // The node now asks with the designed window.
    ScriptedDialogs run;
    run.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& w) {
        auto* edit = w.findChild<QLineEdit*>(QStringLiteral("DPanelInputDesignTEdit0"));
        EXPECT_NE(edit, nullptr);
        EXPECT_NE(w.findChild<QComboBox*>(QStringLiteral("DPanelInputDesignTComboBox0")), nullptr);
        // The edit deleted in the designer must not come back from the stored blob.
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("DPanelInputDesignTEdit1")), nullptr);
        if (edit) {
            EXPECT_TRUE(edit->isEnabled());
            EXPECT_EQ(edit->text(), QStringLiteral("5"));
        }
        w.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        return w.result();
    });
    // Asks for the parameter again through the designed window, whose OK passes on the 5 from the
    // edit.
    form->ToolButtonFiltFormClick();
    QStringList names;
    for (doc().First(); !doc().Eof(); doc().Next())
        names << doc().FieldByName(QStringLiteral("Name"))->AsString();
    // With 5 as MinQty the node keeps just these two goods, in this order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pear"), QStringLiteral("Plum")}));
}

// Both answers to the question are tried on the same node, and the database tells whether the
// design was stored.
TEST_F(ParaDesignPage, ClosingAfterAChangeAsksAndNoKeepsTheStoredDesign)
{
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        open(kQuery);
    }
    // The order matters. No comes first and must leave the column null; after Yes it is filled for
    // good and the null check for No could not hold. As No stores nothing, the second pass starts
    // from an empty design again and its label is once more TLabel0.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputDesign"), [](QDialog& dialog) -> int {
            auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
            w.ToolButtons[TFormParaInputDesign::Label]->click();
            w.PanelInputDesignMouseDown(10, 10);
            return int(mrCancel);
        });
        d.expectMessage(QStringLiteral("最新变动尚未保存,是否保存?"), answer);
        form->PopMenuParaForm->trigger();
        EXPECT_EQ(dbValue(QStringLiteral("SELECT ParaForm FROM Template WHERE ID = %1").arg(int(kQuery))).isNull(),
                  answer == IDNO);
    }
    // Opened again without a change: nothing is asked, and the stored label is there.
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormParaInputDesign"), [](QDialog& dialog) -> int {
        auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
        EXPECT_NE(control(w, QStringLiteral("DPanelInputDesignTLabel0")), nullptr);
        return int(mrCancel);
    });
    form->PopMenuParaForm->trigger();
}

// The start-up procedure's window is designed and tried out from within the options dialog. One
// script holds all the windows: the options stay open while the designer, the parameter window and
// the closing message come and go above them.
TEST_F(ParaDesignPage, TheStartUpDesignerStoresTheWindowTheOptionsTestShows)
{
    // The test button really runs the INSERT, so the table has to exist before the options are
    // opened.
    db().Execute("CREATE TABLE Visitors (ID INTEGER PRIMARY KEY, Name varchar(50))");
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormOptions"), [](QDialog& dialog) -> int {
        auto& options = static_cast<TFormOptions&>(dialog);
        // The procedure as edited, not yet saved, gives the parameters.
        options.DBMemoRootProc->setText(QStringLiteral("INSERT INTO Visitors (Name) VALUES (:Name)"));
        // Each click returns when the window it opened has closed, so the design is saved before
        // the procedure is tried with it. Cancelling the options at the end does not undo the
        // design, as the last check of the test shows.
        options.ButtonCreateParaForm->click();
        options.ButtonExeProc->click();
        options.ButtonCancel->click();
        return dialog.result();
    });
    d.expectModal(QStringLiteral("FormStartParaDesign"), [](QDialog& dialog) -> int {
        auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
        EXPECT_TRUE(w.StartUp());
        // These two editors are not created at all in the start-up designer, unlike rows that are
        // merely hidden. Code shared by both designers has to test the pointers before use.
        EXPECT_EQ(w.ComboBoxDataSet, nullptr);
        EXPECT_EQ(w.MemoSQL, nullptr);
        w.ToolButtons[TFormParaInputDesign::Label]->click();
        w.PanelInputDesignMouseDown(10, 10);
        // The same tool makes a different class here: the Label button places a TStaticText, where
        // the node's designer places a TLabel.
        EXPECT_NE(control(w, QStringLiteral("DPanelInputDesignTStaticText0")), nullptr);
        w.ToolButtons[TFormParaInputDesign::Edit]->click();
        w.PanelInputDesignMouseDown(10, 40);
        w.SelectControl(control(w, QStringLiteral("DPanelInputDesignTEdit0")));
        // The one entry is the :Name of the INSERT still being edited in the options dialog.
        EXPECT_EQ(w.ComboBoxDataField->count(), 1);
        w.ComboBoxDataField->setCurrentIndex(0);
        emit w.ComboBoxDataField->activated(0);
        // Cleared first, so that finding it set after the click proves that the save did it.
        SystemInfo.LibModified = false;
        w.BitBtnSaveDesign->click();
        EXPECT_TRUE(SystemInfo.LibModified);
        return int(mrOk);
    });
    d.expectModal(QStringLiteral("FormStartParaForm"), [](QDialog& w) -> int {
        // The apostrophe tests how the value reaches the statement. Pasted in as it stands it
        // would end the SQL text after the D; the row read back at the end must hold the name
        // whole.
        w.findChild<QLineEdit*>(QStringLiteral("DPanelInputDesignTEdit0"))->setText(QStringLiteral("D'Arcy"));
        w.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        return w.result();
    });
    d.expectMessage(QStringLiteral("存储过程测试完毕，执行通过"), IDOK, QStringLiteral("测试存储过程"));
    form->MenuItemOptions->trigger();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Visitors")).toString(), QStringLiteral("D'Arcy"));
    EXPECT_FALSE(dbValue(QStringLiteral("SELECT RootProcParaForm FROM SysOptions")).isNull());
}

// Runs the panel settings twice over one stored design. The first round sets every row to
// something new and checks the blob, and the second reopens the dialog on it, then turns on auto
// size and removes the picture.
TEST_F(ParaDesignPage, PanelSettingsChangeTheStoredDesignAndAreShownAgainAfterReopening)
{
    QTemporaryDir dir;
    const QString pic = dir.filePath("back.png");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic));
    QFont font(QStringLiteral("Courier New"));
    // The size is given in pixels, not points, so the height expected below does not depend on the
    // screen's resolution.
    font.setPixelSize(20);
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        EXPECT_FALSE(SystemInfo.DesignModified);
        withSettings(w, QStringLiteral("FormParaSetup"), [&](TFormParaSetup& s) {
            // Opening the dialog counts as a change; what it does by itself does not.
            EXPECT_TRUE(SystemInfo.DesignModified);
            // Cleared so that the check at the end of this block sees only what the rows and
            // buttons inside the dialog do.
            SystemInfo.DesignModified = false;
            // A node without a stored design starts with a panel of 489 by 273.
            EXPECT_EQ(s.MaskEditPanelWidth->text(), QStringLiteral("489"));
            EXPECT_EQ(s.MaskEditPanelHeight->text(), QStringLiteral("273"));
            EXPECT_EQ(s.ComboBoxBorderType->currentText(), QStringLiteral("单框"));
            EXPECT_EQ(s.ComboBoxBevelOuter->currentText(), QStringLiteral("无"));
            type(s.MaskEditPanelWidth, QStringLiteral("420"));
            type(s.MaskEditPanelHeight, QStringLiteral("300"));
            // The position in the list is the number stored: 2 here is read back from the blob as
            // BevelInner 2, and shown as 凸起 when the dialog is reopened.
            pick(s.ComboBoxBevelInner, 2);
            pick(s.ComboBoxBevelOuter, 1);
            pick(s.ComboBoxBorderType, 0);
            type(s.MaskEditBevelWidth, QStringLiteral("3"));
            type(s.MaskEditBorderWidth, QStringLiteral("2"));
            {
                // A text that is no number is reported and applies nothing.
                ScriptedDialogs d;
                // The rejected text leaves the 3 typed before in force, and that 3 is what the
                // stored BevelWidth is compared with.
                d.expectMessage(QStringLiteral("'4x' is not a valid integer value"));
                type(s.MaskEditBevelWidth, QStringLiteral("4x"));
            }
            ScriptedDialogs d;
            // The answers are queued before the clicks, one for each of the three dialogs the
            // buttons open.
            d.expectColor(QColor(0x12, 0x34, 0x56)).expectFont(font).expectOpenFile(pic);
            s.ButtonPaneColor->click();
            s.ButtonFont->click();
            s.ButtonInsBackPic->click();
            EXPECT_FALSE(SystemInfo.DesignModified);
        });
        EXPECT_EQ(w.PanelInputDesign->Width(), 420);
        EXPECT_FALSE(SubObject<TPicture>(w.InputBackGround, QStringLiteral("Picture"))->IsEmpty());
        TControl* label = place(w, TFormParaInputDesign::Label, 40, 30);
        // ASSERT returns from the enclosing function, so it can be used only in a lambda that
        // returns nothing. It leaves just this lambda; the test itself goes on after withDesigner.
        ASSERT_NE(label, nullptr);
        w.BitBtnSaveDesign->click();
    });
    {
        // Read after the designer has closed, so these values come from the blob alone and not
        // from live components.
        const StoredDesign stored(storedParaForm());
        TControl* panel = stored.parts.PanelInputDesign;
        EXPECT_EQ(panel->Width(), 420);
        EXPECT_EQ(panel->Height(), 300);
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("BevelInner")).toInt(), 2);
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("BevelOuter")).toInt(), 1);
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("BorderStyle")).toInt(), 0);
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("BevelWidth")).toInt(), 3);
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("BorderWidth")).toInt(), 2);
        EXPECT_EQ(ColorToQColor(GetPropValue(panel, QStringLiteral("Color")).toInt()), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("Font.Name")).toString(), QStringLiteral("Courier New"));
        // A negative height is the size of the characters in pixels, so the pixel size of 20 is
        // stored as -20.
        EXPECT_EQ(GetPropValue(panel, QStringLiteral("Font.Height")).toInt(), -20);
        EXPECT_FALSE(SubObject<TPicture>(stored.parts.InputBackGround, QStringLiteral("Picture"))->IsEmpty());
    }
    // Reopened, the dialog shows the stored values; auto size fits the panel
    // to its controls, and cancelling the picture dialog removes the background.
    withDesigner([&](TFormParaInputDesign& w) {
        withSettings(w, QStringLiteral("FormParaSetup"), [&](TFormParaSetup& s) {
            EXPECT_EQ(s.MaskEditPanelWidth->text(), QStringLiteral("420"));
            EXPECT_EQ(s.MaskEditBevelWidth->text(), QStringLiteral("3"));
            EXPECT_EQ(s.ComboBoxBevelInner->currentText(), QStringLiteral("凸起"));
            // A frame value that is the class's default comes back too.
            EXPECT_EQ(s.ComboBoxBorderType->currentText(), QStringLiteral("无"));
            // Turning auto size on takes effect at once, while the dialog is still open, and locks
            // the width field, which from then on only shows the fitted size.
            s.CheckBoxPanelAutoSize->click();
            EXPECT_FALSE(s.MaskEditPanelWidth->isEnabled());
            TControl* label = control(w, QStringLiteral("DPanelInputDesignTLabel0"));
            ASSERT_NE(label, nullptr);
            // Inner and outer bevel are both switched on and 3 wide, so the frame is 2 + 6 = 8. It
            // is added once, for the right side, because the label's Left already covers the
            // distance from the left.
            const int frame = 2 + 3 * 2;  // border width and both bevels
            EXPECT_EQ(w.PanelInputDesign->Width(), label->Left() + label->Width() + frame);
            EXPECT_EQ(s.MaskEditPanelWidth->text(), QString::number(w.PanelInputDesign->Width()));
            ScriptedDialogs d;
            // An empty path stands for a file dialog that was cancelled.
            d.expectOpenFile(QString());
            s.ButtonInsBackPic->click();
        });
        EXPECT_TRUE(SubObject<TPicture>(w.InputBackGround, QStringLiteral("Picture"))->IsEmpty());
        w.BitBtnSaveDesign->click();
    });
    const StoredDesign stored(storedParaForm());
    EXPECT_TRUE(GetPropValue(stored.parts.PanelInputDesign, QStringLiteral("AutoSize")).toBool());
    // The exact width depends on the label's text and font, so it is enough here that the panel
    // has shrunk from the 420 set before.
    EXPECT_LT(stored.parts.PanelInputDesign->Width(), 420);
    EXPECT_TRUE(SubObject<TPicture>(stored.parts.InputBackGround, QStringLiteral("Picture"))->IsEmpty());
}

// A table drives the property panel row by row. Each row is checked on the live control right
// after the action, and all of them again on the saved blob, which also shows that no later row
// disturbed an earlier one.
TEST_F(ParaDesignPage, EachPropertyRowWritesItsPropertyAndTheSavedDesignKeepsIt)
{
    const QColor colour(0x20, 0x40, 0x60);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(18);
    using W = TFormParaInputDesign;
    // The rows are built before a designer exists, so they name its editors by pointer to member
    // and look them up when they run. Everything is captured by value because the functions
    // outlive these calls.
    auto colourOf = [colour](QPushButton* W::*button) {
        return [colour, button](W& w) {
            ScriptedDialogs d;
            d.expectColor(colour);
            (w.*button)->click();
        };
    };
    // The list is an auto parameter because the drop-down lists need not share one class, and a
    // pointer to member fits only its exact type.
    auto choice = [](auto list, int index) { return [list, index](W& w) { pick(w.*list, index); }; };
    auto number = [](QLineEdit* W::*field, const char* text) {
        return [field, text](W& w) { type(w.*field, QLatin1String(text)); };
    };
    const struct {
        const char* control;
        std::function<void(W&)> act;
        const char* property;
        // The value read as a number, so that a yes or no becomes 1 or 0. In the choice rows it
        // equals the position in the list, except for ReadOnly, where position 0 stores 1. No two
        // rows may set the same property of the same control, or the check of the saved design
        // would fail for the first.
        int stored;
    } rows[] = {
        {"DPanelInputDesignTLabel0", choice(&W::ComboBoxAlignment, 2), "Alignment", 2},
        {"DPanelInputDesignTLabel0", choice(&W::ComboBoxAutoSIze, 0), "AutoSize", 0},
        {"DPanelInputDesignTLabel0", choice(&W::ComboBoxTransparent, 1), "Transparent", 1},
        {"DPanelInputDesignTLabel0", choice(&W::ComboBoxWordWrap, 1), "WordWrap", 1},
        {"DPanelInputDesignTLabel0", colourOf(&W::ButtonColor), "Color", DesignColorOf(colour)},
        {"DPanelInputDesignTLabel0",
         [font](W& w) {
             ScriptedDialogs d;
             d.expectFont(font);
             w.ButtonFont->click();
         },
         "Font.Height", -18},
        {"DPanelInputDesignTShape0", colourOf(&W::ButtonBrushColor), "Brush.Color", DesignColorOf(colour)},
        {"DPanelInputDesignTShape0", choice(&W::ComboBoxBrushStyle, 6), "Brush.Style", 6},
        {"DPanelInputDesignTShape0", colourOf(&W::ButtonPenColor), "Pen.Color", DesignColorOf(colour)},
        {"DPanelInputDesignTShape0", choice(&W::ComboBoxPenMode, 14), "Pen.Mode", 14},
        {"DPanelInputDesignTShape0", choice(&W::ComboBoxPenStyle, 2), "Pen.Style", 2},
        {"DPanelInputDesignTShape0", number(&W::MaskEditPenWidth, "3"), "Pen.Width", 3},
        {"DPanelInputDesignTShape0", choice(&W::ComboBoxShape, 4), "Shape", 4},
        {"DPanelInputDesignTEdit0", choice(&W::ComboBoxBorder, 0), "BorderStyle", 0},
        {"DPanelInputDesignTEdit0", choice(&W::ComboBoxReadOnly, 0), "ReadOnly", 1},
        {"DPanelInputDesignTEdit0", choice(&W::ComboBoxAutoSIze, 0), "AutoSize", 0},
        {"DPanelInputDesignTMemo0", choice(&W::ComboBoxScrollBar, 3), "ScrollBars", 3},
        {"DPanelInputDesignTMemo0", number(&W::MaskEditMaxLength, "40"), "MaxLength", 40},
        {"DPanelInputDesignTMemo0", choice(&W::ComboBoxAlignment, 1), "Alignment", 1},
        {"DPanelInputDesignTMemo0", choice(&W::ComboBoxWordWrap, 0), "WordWrap", 0},
        {"DPanelInputDesignTMemo0", choice(&W::ComboBoxBorder, 0), "BorderStyle", 0},
        {"DPanelInputDesignTComboBox0", choice(&W::ComboBoxComboBoxStyle, 2), "Style", 2},
        {"DPanelInputDesignTComboBox0", colourOf(&W::ButtonColor), "Color", DesignColorOf(colour)},
    };
    openQuery();
    withDesigner([&](W& w) {
        int y = 10;
        // One control of each class, so every name ends in 0 as the rows expect. The tops are 10,
        // 100, 190, 280 and 370; the last two lie below the 273 high panel, and are placed all the
        // same because the handler is called directly.
        for (W::Tool tool : {W::Label, W::Shape, W::Edit, W::Memo, W::ComboBox}) {
            ASSERT_NE(place(w, tool, 20, y), nullptr);
            y += 90;
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.control) + " " + row.property);
            // The property rows act on the selected control, so the selection has to come before
            // the action.
            w.SelectControl(control(w, QLatin1String(row.control)));
            row.act(w);
            EXPECT_EQ(GetPropValue(control(w, QLatin1String(row.control)), QLatin1String(row.property)).toInt(), row.stored);
        }
        // The rows of a class, and the colour button whatever is selected.
        w.SelectControl(control(w, QStringLiteral("DPanelInputDesignTShape0")));
        EXPECT_TRUE(w.ComboBoxAlignment->isHidden());
        EXPECT_TRUE(w.ButtonFont->isHidden());
        EXPECT_FALSE(w.ComboBoxPenMode->isHidden());
        EXPECT_FALSE(w.ButtonColor->isHidden());
        // The shape's pen mode was set to position 14 above, and selecting the shape again must
        // bring its name back into the list.
        EXPECT_EQ(w.ComboBoxPenMode->currentText(), QStringLiteral("pmXor"));
        w.SelectControl(control(w, QStringLiteral("DPanelInputDesignTMemo0")));
        EXPECT_TRUE(w.ComboBoxPenMode->isHidden());
        EXPECT_FALSE(w.MaskEditMaxLength->isHidden());
        EXPECT_EQ(w.MaskEditMaxLength->text(), QStringLiteral("40"));
        EXPECT_EQ(w.ComboBoxScrollBar->currentText(), QStringLiteral("二者都有"));
        {
            // A maximum length that is no number is reported and applies nothing.
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("'4o' is not a valid integer value"));
            type(w.MaskEditMaxLength, QStringLiteral("4o"));
        }
        // The live value is still the 40 of the table row, so the bad text was neither applied nor
        // turned into 0 as in the position fields.
        EXPECT_EQ(GetPropValue(control(w, QStringLiteral("DPanelInputDesignTMemo0")), QStringLiteral("MaxLength")).toInt(), 40);
        // Enter in a number field applies it at once; any key there counts as a change.
        SystemInfo.DesignModified = false;
        w.MaskEditMaxLength->setText(QStringLiteral("12"));
        w.MaskEditMaxLength->setModified(true);
        // The event can live on the stack because sendEvent handles it at once and does not take
        // it over, unlike postEvent.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w.MaskEditMaxLength, &enter);
        EXPECT_TRUE(SystemInfo.DesignModified);
        EXPECT_EQ(GetPropValue(control(w, QStringLiteral("DPanelInputDesignTMemo0")), QStringLiteral("MaxLength")).toInt(), 12);
        w.BitBtnSaveDesign->click();
    });
    const StoredDesign stored(storedParaForm());
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.control) + " " + row.property);
        TControl* c = stored.control(QLatin1String(row.control));
        ASSERT_NE(c, nullptr);
        // The table says 40, but Enter set 12 afterwards. The final value is checked after the
        // loop.
        if (QLatin1String(row.property) != QLatin1String("MaxLength")) {
            EXPECT_EQ(GetPropValue(c, QLatin1String(row.property)).toInt(), row.stored);
        }
    }
    EXPECT_EQ(GetPropValue(stored.control(QStringLiteral("DPanelInputDesignTMemo0")), QStringLiteral("MaxLength")).toInt(), 12);
    EXPECT_EQ(GetPropValue(stored.control(QStringLiteral("DPanelInputDesignTLabel0")), QStringLiteral("Font.Name")).toString(),
              QStringLiteral("Courier New"));
}

// The question on closing depends on which property was changed. Both passes end with Cancel and
// save nothing, so the second finds the same stored label as the first.
TEST_F(ParaDesignPage, OnlyTheRowsThatCountMakeClosingAsk)
{
    // Transparency and the text do not count as changes; the alignment does.
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        // The label is saved beforehand, since placing one counts as a change by itself and would
        // bring up the question in both passes.
        place(w, TFormParaInputDesign::Label, 10, 10);
        w.BitBtnSaveDesign->click();
    });
    for (const bool alignment : {false, true}) {
        SCOPED_TRACE(alignment ? "alignment" : "transparency and text");
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputDesign"), [&](QDialog& dialog) -> int {
            auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
            // Dropped down and closed first, as a user would do, so that the list has its entries
            // when findText searches it.
            w.ComboBoxSelectObject->showPopup();
            w.ComboBoxSelectObject->hidePopup();
            // An entry is the parent's name, a dash and the control's name.
            const int at = w.ComboBoxSelectObject->findText(QStringLiteral("PanelInputDesign-DPanelInputDesignTLabel0"));
            EXPECT_GE(at, 0);
            pick(w.ComboBoxSelectObject, at);
            EXPECT_EQ(w.SelectedControl(), control(w, QStringLiteral("DPanelInputDesignTLabel0")));
            if (alignment) {
                pick(w.ComboBoxAlignment, 2);
            } else {
                pick(w.ComboBoxTransparent, 1);
                w.MaskEditCaption->setText(QStringLiteral("名称"));
                emit w.MaskEditCaption->textEdited(QStringLiteral("名称"));
            }
            return int(mrCancel);
        });
        // The question is expected in the alignment pass only. In the other pass it would be a
        // window the script does not know.
        if (alignment)
            d.expectMessage(QStringLiteral("最新变动尚未保存,是否保存?"), IDNO);
        form->PopMenuParaForm->trigger();
    }
}

// A real drag cannot be made here, so the test gives the toolbar the window flags of an undocked
// one and then calls the handler itself.
TEST_F(ParaDesignPage, TheToolBarFloatsWithoutACloseBox)
{
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        EXPECT_EQ(w.ToolBar1->parentWidget(), w.ControlBar1);
        EXPECT_TRUE(w.ToolBar1->isFloatable());
        // Undocked into a window of its own.
        w.ToolBar1->setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        // Qt counts a toolbar as floating when it is a window, so the flags alone are enough to
        // bring it into that state.
        ASSERT_TRUE(w.ToolBar1->isFloating());
        w.ToolBar1EndDock();
        EXPECT_FALSE(w.ToolBar1->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_FALSE(w.ToolBar1->windowFlags() & Qt::WindowCloseButtonHint);
        // Qt hides a widget whenever its window flags are set. The handler has to show the toolbar
        // again after removing the close box, or it would vanish on being undocked.
        EXPECT_FALSE(w.ToolBar1->isHidden());
        // The input-help button is there, never shown.
        auto* help = w.ToolBar1->findChild<QToolButton*>(QStringLiteral("BitBtnInputHelp"));
        ASSERT_NE(help, nullptr);
        // isVisibleTo asks whether the button would show if the toolbar did. Plain isVisible would
        // also be false just because the window is not on the screen.
        EXPECT_FALSE(help->isVisibleTo(w.ToolBar1));
    });
}

// Checks that the background picture of the start-up window stays at its 40 by 30 pixels in the
// top left corner, both in the designer and after reading the design back.
TEST_F(ParaDesignPage, TheStartUpDesignersPanelSettingsKeepThePicturesOwnSizeInTheCorner)
{
    QTemporaryDir dir;
    const QString pic = dir.filePath("corner.png");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(pic));
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormOptions"), [](QDialog& dialog) -> int {
        auto& options = static_cast<TFormOptions&>(dialog);
        options.ButtonCreateParaForm->click();
        options.ButtonCancel->click();
        return dialog.result();
    });
    d.expectModal(QStringLiteral("FormStartParaDesign"), [&](QDialog& dialog) -> int {
        auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
        withSettings(w, QStringLiteral("FormStartParaSetup"), [&](TFormParaSetup& s) {
            // The panel is made much wider than the picture, so a background stretched to the
            // panel could not pass for one that kept its size.
            type(s.MaskEditPanelWidth, QStringLiteral("300"));
            ScriptedDialogs files;
            files.expectOpenFile(pic);
            s.ButtonInsBackPic->click();
        });
        EXPECT_EQ(BoundsOf(w.InputBackGround), (DesignBounds{0, 0, 40, 30}));
        // A static text shows its look rows, without word wrap.
        TControl* text = place(w, TFormParaInputDesign::Label, 60, 60);
        // This lambda returns an int, so ASSERT cannot be used. The failure is recorded and the
        // dialog closed by hand before the null pointer is used.
        if (!text) {
            ADD_FAILURE() << "not placed";
            return int(mrCancel);
        }
        w.SelectControl(text);
        EXPECT_FALSE(w.ComboBoxTransparent->isHidden());
        EXPECT_FALSE(w.ComboBoxAlignment->isHidden());
        // The label of the node's designer does offer word wrap; the static text placed here does
        // not.
        EXPECT_TRUE(w.ComboBoxWordWrap->isHidden());
        pick(w.ComboBoxAlignment, 1);
        EXPECT_EQ(GetPropValue(text, QStringLiteral("Alignment")).toInt(), 1);
        w.BitBtnSaveDesign->click();
        return int(mrOk);
    });
    form->MenuItemOptions->trigger();
    const StoredDesign stored(dbValue(QStringLiteral("SELECT RootProcParaForm FROM SysOptions")));
    EXPECT_EQ(stored.parts.PanelInputDesign->Width(), 300);
    EXPECT_EQ(BoundsOf(stored.parts.InputBackGround), (DesignBounds{0, 0, 40, 30}));
    EXPECT_FALSE(SubObject<TPicture>(stored.parts.InputBackGround, QStringLiteral("Picture"))->IsEmpty());
    TControl* text = stored.control(QStringLiteral("DPanelInputDesignTStaticText0"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetPropValue(text, QStringLiteral("Alignment")).toInt(), 1);
}

// A control follows the panel's font until it gets one of its own. The test compares what is shown
// in the designer, after saving, and in the running window.
TEST_F(ParaDesignPage, ControlsShowThePanelsFontUnlessTheyHaveTheirOwn)
{
    QFont panelFont(QStringLiteral("Courier New"));
    panelFont.setPixelSize(20);
    QFont ownFont(QStringLiteral("DejaVu Serif"));
    ownFont.setPixelSize(15);
    // Looks up the widget by the component's name. A missing one gives an empty family and size 0,
    // which matches neither expected font, so the comparison fails instead of crashing.
    auto family = [](QWidget* root, const char* name) {
        QWidget* view = root->findChild<QWidget*>(QLatin1String(name));
        return view ? std::make_pair(view->font().family(), view->font().pixelSize()) : std::make_pair(QString(), 0);
    };
    // QFont::family gives the name that was asked for, not the font found for it, so the
    // comparison holds even where the fonts are not installed.
    const auto panel = std::make_pair(panelFont.family(), 20);
    const auto own = std::make_pair(ownFont.family(), 15);
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        TControl* label = place(w, TFormParaInputDesign::Label, 10, 10);
        TControl* edit = place(w, TFormParaInputDesign::Edit, 10, 60);
        ASSERT_TRUE(label && edit);
        // Taken before the panel's font changes, to show later that the label has grown.
        const int labelHeight = label->Height();
        {
            ScriptedDialogs d;
            d.expectFont(ownFont);
            w.SelectControl(edit);
            w.ButtonFont->click();
        }
        // The panel's font, set after the controls were placed, reaches
        // those that follow their parent.
        withSettings(w, QStringLiteral("FormParaSetup"), [&](TFormParaSetup& s) {
            ScriptedDialogs d;
            d.expectFont(panelFont);
            s.ButtonFont->click();
        });
        EXPECT_EQ(family(&w, "DPanelInputDesignTLabel0"), panel);
        EXPECT_EQ(family(&w, "DPanelInputDesignTEdit0"), own);
        // The label sizes itself to its text in the larger font.
        EXPECT_GT(label->Height(), labelHeight);
        // Placed after the panel got its font, so it covers a new control taking the font over,
        // while the label covers an existing one being updated.
        TControl* memo = place(w, TFormParaInputDesign::Memo, 10, 100);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(family(&w, "DPanelInputDesignTMemo0"), panel);
        {
            // The font row of a follower starts from the font it shows.
            ScriptedDialogs d;
            // No font stands for a cancelled font dialog.
            d.expectFont(std::nullopt);
            w.SelectControl(memo);
            w.ButtonFont->click();
            // Even though the dialog was cancelled, the memo's Font now reads as the panel's, with
            // the 20 pixels as -20. It was filled in before the dialog opened, so the choice
            // starts from what is on the screen.
            EXPECT_EQ(GetPropValue(memo, QStringLiteral("Font.Name")).toString(), panelFont.family());
            EXPECT_EQ(GetPropValue(memo, QStringLiteral("Font.Height")).toInt(), -20);
        }
        w.BitBtnSaveDesign->click();
        // Read back, the design shows the same.
        EXPECT_EQ(family(&w, "DPanelInputDesignTLabel0"), panel);
        EXPECT_EQ(family(&w, "DPanelInputDesignTEdit0"), own);
    });
    const StoredDesign stored(storedParaForm());
    // Following the panel is stored as ParentFont. Choosing a font for the edit turned it off,
    // which keeps the panel's font away from it when the design is loaded.
    EXPECT_TRUE(GetPropValue(stored.control(QStringLiteral("DPanelInputDesignTLabel0")), QStringLiteral("ParentFont")).toBool());
    EXPECT_FALSE(GetPropValue(stored.control(QStringLiteral("DPanelInputDesignTEdit0")), QStringLiteral("ParentFont")).toBool());

    ScriptedDialogs run;
    run.expectModal(QStringLiteral("FormParaInputForm"), [&](QDialog& w) {
        EXPECT_EQ(family(&w, "DPanelInputDesignTLabel0"), panel);
        EXPECT_EQ(family(&w, "DPanelInputDesignTMemo0"), panel);
        EXPECT_EQ(family(&w, "DPanelInputDesignTEdit0"), own);
        return int(mrCancel);
    });
    form->ToolButtonFiltFormClick();
}

// The list of objects and the selection on the panel have to agree after a press on a control, a
// press beside it and a deletion.
TEST_F(ParaDesignPage, TheObjectListShowsTheControlSelectedOnThePanel)
{
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        TControl* label = place(w, TFormParaInputDesign::Label, 10, 10);
        TControl* shape = place(w, TFormParaInputDesign::Shape, 10, 60);
        ASSERT_TRUE(label && shape);
        // Placing a control does not select it, so the list has no entry yet.
        EXPECT_EQ(w.ComboBoxSelectObject->currentText(), QString());
        // A press and release on a control, as a user selects it.
        auto press = [&](TControl* c) {
            // The press goes to the widget that stands for the component, in that widget's own
            // coordinates, so 2, 2 is just inside its corner.
            QWidget* view = w.Surface->ViewOf(c);
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(2, 2));
        };
        // The shape comes up twice, so the list is seen moving back to an earlier entry and not
        // only on to a new one.
        const struct {
            TControl* pressed;
            const char* shown;
        } presses[] = {
            {shape, "PanelInputDesign-DPanelInputDesignTShape0"},
            {label, "PanelInputDesign-DPanelInputDesignTLabel0"},
            {shape, "PanelInputDesign-DPanelInputDesignTShape0"},
        };
        for (const auto& p : presses) {
            SCOPED_TRACE(p.shown);
            press(p.pressed);
            EXPECT_EQ(w.SelectedControl(), p.pressed);
            EXPECT_EQ(w.ComboBoxSelectObject->currentText(), QLatin1String(p.shown));
        }
        // A press on an empty spot keeps the selection and its entry.
        QTest::mousePress(w.Surface->ViewOf(w.PanelInputDesign), Qt::LeftButton, {}, QPoint(400, 250));
        EXPECT_EQ(w.ComboBoxSelectObject->currentText(), QStringLiteral("PanelInputDesign-DPanelInputDesignTShape0"));
        // The shape list, refilled on dropping down, keeps the shape's kind.
        pick(w.ComboBoxShape, 4);
        // Refilling a list drops its current entry, so the kind has to be put back afterwards. The
        // checks below see both sides: 椭圆形 is still shown, and the shape still holds 4.
        w.ComboBoxShape->showPopup();
        w.ComboBoxShape->hidePopup();
        EXPECT_EQ(w.ComboBoxShape->count(), 6);
        EXPECT_EQ(w.ComboBoxShape->currentText(), QStringLiteral("椭圆形"));
        EXPECT_EQ(w.ComboBoxShape->itemText(0), QStringLiteral("矩形"));
        EXPECT_EQ(GetPropValue(shape, QStringLiteral("Shape")).toInt(), 4);
        // Deleted, nothing is selected and the list shows no entry.
        w.CurControlDel->click();
        EXPECT_EQ(w.SelectedControl(), nullptr);
        EXPECT_EQ(w.ComboBoxSelectObject->currentText(), QString());
        w.BitBtnSaveDesign->click();
    });
}

// The order of the controls on the panel is what the blob keeps. Each of the two buttons is used
// in a designer of its own, so the second starts from the order the first one stored.
TEST_F(ParaDesignPage, FrontAndBackShowTheirPicturesAndSetTheStoredOrder)
{
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        // Both icons are drawn at the same size, so that the comparison tells apart the pictures
        // and not their dimensions.
        const QImage front = w.BitBtnFront->icon().pixmap(16, 16).toImage();
        const QImage back = w.BitBtnBack->icon().pixmap(16, 16).toImage();
        EXPECT_FALSE(front.isNull());
        EXPECT_FALSE(back.isNull());
        EXPECT_NE(front, back);
        EXPECT_EQ(w.BitBtnFront->toolTip(), QStringLiteral("前面"));
        EXPECT_EQ(w.BitBtnBack->toolTip(), QStringLiteral("后面"));
        TControl* first = place(w, TFormParaInputDesign::Edit, 10, 10);
        TControl* second = place(w, TFormParaInputDesign::Edit, 10, 60);
        ASSERT_TRUE(first && second);
        w.SelectControl(second);
        // The back of the order is index 0. The edit placed second moves from 1 to 0, so the
        // stored order becomes TEdit1, TEdit0.
        w.BitBtnBack->click();
        w.BitBtnSaveDesign->click();
    });
    // Reads the blob anew on each call, so the same function serves before and after the second
    // round. Other controls on the panel are left out, as only the order of the two edits matters.
    auto edits = [this] {
        const StoredDesign stored(storedParaForm());
        QStringList names;
        TControl* panel = stored.parts.PanelInputDesign;
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (IsDesignClass(panel->Controls(i), "TEdit"))
                names << panel->Controls(i)->Name();
        return names;
    };
    EXPECT_EQ(edits(), (QStringList{QStringLiteral("DPanelInputDesignTEdit1"), QStringLiteral("DPanelInputDesignTEdit0")}));
    withDesigner([&](TFormParaInputDesign& w) {
        // Looked up by name, because the pointers from the first round belonged to a designer that
        // is closed.
        w.SelectControl(control(w, QStringLiteral("DPanelInputDesignTEdit1")));
        w.BitBtnFront->click();
        w.BitBtnSaveDesign->click();
    });
    EXPECT_EQ(edits(), (QStringList{QStringLiteral("DPanelInputDesignTEdit0"), QStringLiteral("DPanelInputDesignTEdit1")}));
}

// Enter in a property row applies it, in the parameter-window designer as in
// the others, and goes no further: the window stays open and no button of it
// is pressed.
TEST_F(ParaDesignPage, EnterAppliesAPropertyRowAndGoesNoFurther)
{
    openQuery();
    withDesigner([&](TFormParaInputDesign& w) {
        w.show();
        TControl* label = place(w, TFormParaInputDesign::Label, 10, 10);
        ASSERT_NE(label, nullptr);
        w.SelectControl(label);
        // Each entry gives a field, the text to type and a function that reads the result back.
        // The function runs after Enter, so it sees the label as changed and not as it was when
        // the list was made.
        ExpectEnterAppliesRows(w, {
            {w.MaskEditLeft, "33", [&] { return QString::number(label->Left()); }},
            {w.MaskEditCaption, "Name1", [&] { return label->Caption(); }},
            {w.MaskEditWidth, "120", [&] { return QString::number(label->Width()); }},
        });
        w.BitBtnSaveDesign->click();
    });
}

// A control's data set given as a statement is kept in SQLList, written with
// the saved design only: closing without saving leaves no row.
TEST_F(ParaDesignPage, AStatementDataSetIsWrittenWithTheSavedDesignOnly)
{
    openQuery();
    // Counts anew on each call. Only the difference to the count at the start is tested, so rows
    // already in the table do no harm.
    const auto rows = [&] { return dbValue(QStringLiteral("SELECT COUNT(*) FROM SQLList")).toInt(); };
    const int before = rows();
    QString statement;
    // The unsaved pass comes first and must leave the count as it was; the saved one then adds
    // exactly one row. The other way round, the first check would already see the new row.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "closed without saving");
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputDesign"), [&](QDialog& dialog) -> int {
            auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
            TControl* edit = place(w, TFormParaInputDesign::Edit, 10, 10);
            EXPECT_NE(edit, nullptr);
            if (!edit)
                return int(mrCancel);
            w.SelectControl(edit);
            // A detail table named by its statement, as the list offers one.
            statement = QStringLiteral("SELECT MinQty FROM Goods WHERE MinQty > 1");
            w.ComboBoxDataSet->addItem(statement);
            // The statement was added last, so the last position picks it, however many entries
            // the list had before.
            pick(w.ComboBoxDataSet, w.ComboBoxDataSet->count() - 1);
            // Until the design is saved the statement lives in the designer's own tree, where it
            // can be read back while the table still has its old count.
            EXPECT_EQ(GetCurCeditcontrolParaDataSetNode(w.TreeInputHelp, edit->Name(), w.HelpSql()), statement);
            EXPECT_EQ(rows(), before);
            if (save)
                w.BitBtnSaveDesign->click();
            // Both passes leave by Cancel. After a save there is nothing left to ask, so only the
            // unsaved pass meets the question.
            return int(mrCancel);
        });
        if (!save)
            d.expectMessage(QStringLiteral("最新变动尚未保存,是否保存?"), IDNO);
        form->PopMenuParaForm->trigger();
        EXPECT_EQ(rows(), save ? before + 1 : before);
    }
    // The newest row has the highest ID, and it must hold the statement exactly as it was picked.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT SQL FROM SQLList WHERE ID = (SELECT MAX(ID) FROM SQLList)")).toString(),
              statement);
}
