// The parameter-window designer over a real library, reached through the
// node menu: each tool places its control, the property panel binds a
// parameter, saving stores the design, and the node then asks with it.
#include "../dataview/node_page_fixture.h"
#include "core/form_options.h"
#include "params/form_para_input_design.h"
#include "params/para_form.h"
#include "params/parameter_table.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <Qsci/qsciscintilla.h>
#include <QToolButton>

namespace {

class ParaDesignPage : public NodePageFixture {
protected:
    void TearDown() override
    {
        ParameterTable.Clear();
        NodePageFixture::TearDown();
    }
    static void leave(QWidget* editor)
    {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(editor, &out);
    }
    static TControl* control(TFormParaInputDesign& w, const QString& name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(name));
    }
};

}  // namespace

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
            EXPECT_FALSE(made->Enabled());
            EXPECT_EQ(w.CurrentTool(), TFormParaInputDesign::Select);
            y += 40;
        }
        EXPECT_EQ(control(w, "DPanelInputDesignTEdit0")->Caption(), QStringLiteral("DPanelInputDesignTEdit0"));
        // The edit is bound to the node statement's parameter.
        w.SelectControl(control(w, "DPanelInputDesignTEdit0"));
        EXPECT_FALSE(w.ComboBoxDataSet->isHidden());
        w.ComboBoxDataSet->setCurrentIndex(0);
        emit w.ComboBoxDataSet->activated(0);
        EXPECT_EQ(w.ComboBoxDataField->count(), 1);
        EXPECT_EQ(w.ComboBoxDataField->itemText(0), QStringLiteral("MinQty"));
        w.ComboBoxDataField->setCurrentIndex(0);
        emit w.ComboBoxDataField->activated(0);
        w.MaskEditCaption->setText(QStringLiteral("5"));
        emit w.MaskEditCaption->textEdited(QStringLiteral("5"));
        // The combo box gets a fixed list and a list statement.
        w.SelectControl(control(w, "DPanelInputDesignTComboBox0"));
        EXPECT_FALSE(w.MemoSQL->isHidden());
        w.MemoComboBoxItems->setPlainText(QStringLiteral("a\nb"));
        leave(w.MemoComboBoxItems);
        w.MemoSQL->setPlainText(QStringLiteral("SELECT Name FROM Goods"));
        leave(w.MemoSQL);
        // A copy starts with the list but no statement; a deleted edit frees its name.
        w.SpeedButtonControlCopy->click();
        TControl* copy = control(w, "DPanelInputDesignTComboBox1");
        EXPECT_NE(copy, nullptr);
        EXPECT_TRUE(copy && copy->Hint().isEmpty());
        w.SelectControl(control(w, "DPanelInputDesignTEdit1"));
        w.CurControlDel->click();
        EXPECT_EQ(control(w, "DPanelInputDesignTEdit1"), nullptr);
        // The left field falls back to 0 for a text that is no number.
        w.SelectControl(control(w, "DPanelInputDesignTLabel0"));
        EXPECT_EQ(w.MaskEditTabOrder->text(), QStringLiteral("-1"));
        w.MaskEditLeft->setText(QStringLiteral("x"));
        w.MaskEditLeft->setModified(true);
        emit w.MaskEditLeft->editingFinished();
        EXPECT_EQ(control(w, "DPanelInputDesignTLabel0")->Left(), 0);
        w.BitBtnSaveDesign->click();
        EXPECT_FALSE(SystemInfo.DesignModified);
        return int(mrOk);
    });
    form->PopMenuParaForm->trigger();
    EXPECT_EQ(FormParaInputDesign, nullptr);
    EXPECT_TRUE(SystemInfo.LibModified);

    // The node now asks with the designed window.
    ScriptedDialogs run;
    run.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& w) {
        auto* edit = w.findChild<QLineEdit*>(QStringLiteral("DPanelInputDesignTEdit0"));
        EXPECT_NE(edit, nullptr);
        EXPECT_NE(w.findChild<QComboBox*>(QStringLiteral("DPanelInputDesignTComboBox0")), nullptr);
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("DPanelInputDesignTEdit1")), nullptr);
        if (edit) {
            EXPECT_TRUE(edit->isEnabled());
            EXPECT_EQ(edit->text(), QStringLiteral("5"));
        }
        w.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        return w.result();
    });
    form->ToolButtonFiltFormClick();
    QStringList names;
    for (doc().First(); !doc().Eof(); doc().Next())
        names << doc().FieldByName(QStringLiteral("Name"))->AsString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Pear"), QStringLiteral("Plum")}));
}

TEST_F(ParaDesignPage, ClosingAfterAChangeAsksAndNoKeepsTheStoredDesign)
{
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        open(kQuery);
    }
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

TEST_F(ParaDesignPage, TheStartUpDesignerStoresTheWindowTheOptionsTestShows)
{
    db().Execute("CREATE TABLE Visitors (ID INTEGER PRIMARY KEY, Name varchar(50))");
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormOptions"), [](QDialog& dialog) -> int {
        auto& options = static_cast<TFormOptions&>(dialog);
        // The procedure as edited, not yet saved, gives the parameters.
        options.DBMemoRootProc->setText(QStringLiteral("INSERT INTO Visitors (Name) VALUES (:Name)"));
        options.ButtonCreateParaForm->click();
        options.ButtonExeProc->click();
        options.ButtonCancel->click();
        return dialog.result();
    });
    d.expectModal(QStringLiteral("FormStartParaDesign"), [](QDialog& dialog) -> int {
        auto& w = dynamic_cast<TFormParaInputDesign&>(dialog);
        EXPECT_TRUE(w.StartUp());
        EXPECT_EQ(w.ComboBoxDataSet, nullptr);
        EXPECT_EQ(w.MemoSQL, nullptr);
        w.ToolButtons[TFormParaInputDesign::Label]->click();
        w.PanelInputDesignMouseDown(10, 10);
        EXPECT_NE(control(w, QStringLiteral("DPanelInputDesignTStaticText0")), nullptr);
        w.ToolButtons[TFormParaInputDesign::Edit]->click();
        w.PanelInputDesignMouseDown(10, 40);
        w.SelectControl(control(w, QStringLiteral("DPanelInputDesignTEdit0")));
        EXPECT_EQ(w.ComboBoxDataField->count(), 1);
        w.ComboBoxDataField->setCurrentIndex(0);
        emit w.ComboBoxDataField->activated(0);
        SystemInfo.LibModified = false;
        w.BitBtnSaveDesign->click();
        EXPECT_TRUE(SystemInfo.LibModified);
        return int(mrOk);
    });
    d.expectModal(QStringLiteral("FormStartParaForm"), [](QDialog& w) -> int {
        w.findChild<QLineEdit*>(QStringLiteral("DPanelInputDesignTEdit0"))->setText(QStringLiteral("D'Arcy"));
        w.findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        return w.result();
    });
    d.expectMessage(QStringLiteral("存储过程测试完毕，执行通过"), IDOK, QStringLiteral("测试存储过程"));
    form->MenuItemOptions->trigger();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Visitors")).toString(), QStringLiteral("D'Arcy"));
    EXPECT_FALSE(dbValue(QStringLiteral("SELECT RootProcParaForm FROM SysOptions")).isNull());
}
