// The parameter windows over a real library: a node's window asks the values
// of its statement, a refresh asks again, and the start-up window feeds the
// library's start procedure.
#include "../dataview/node_page_fixture.h"
#include "params/form_start_para.h"
#include "params/para_form.h"
#include "core/current_node.h"
#include "core/parameter_table.h"
#include "platform/components/data_views.h"
#include "platform/components/component_stream.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Template ID of the node under test; its statement, its parameter window and the row checks below
// all hang on this number.
enum { kVisits = 30 };

// A design built as the designer stores it: controls owned by the panel,
// stored disabled, bound through the binding tree.
class DesignBuilder {
public:
    // The root owns the parts and, through the panel, the controls that add() creates, so a
    // builder must outlive the pointers it hands out. Construct it after the fixture is set up,
    // because add() reads DataMdl.
    DesignBuilder()
    {
        root.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
        root->SetName(QStringLiteral("Designer"));
        parts = CreateParaFormParts(root.get());
        parts.PanelInputDesign->SetBounds(0, 0, 300, 200);
    }
    // Creates one control on the panel and, if a parameter is given, binds it to that parameter
    // and data set. The running number goes into the name, so tests can find the view later: a
    // label, an edit and a picker added in that order end in TLabel0, TEdit1 and TDateTimePicker2.
    TControl* add(const char* cls, const QString& parameter, const QString& dataSet = QStringLiteral("(主表)"))
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), parts.PanelInputDesign));
        c->SetName(QStringLiteral("DPanelInputDesign%1%2").arg(QLatin1String(cls)).arg(count++));
        c->SetParent(parts.PanelInputDesign);
        // count has already moved on here, so the first control sits at 40, the second at 70, and
        // so on; they don't overlap at a height of 21.
        c->SetBounds(10, 10 + 30 * count, 120, 21);
        c->SetEnabled(false);
        // A null QString, as passed for labels, leaves the control out of the binding tree; an
        // empty but non-null string would still be bound.
        if (!parameter.isNull()) {
            SetCurCeditcontrolParaNameNode(parts.TreeInputHelp, c->Name(), parameter);
            SetCurCeditcontrolParaDataSetNode(parts.TreeInputHelp, c->Name(), dataSet, DataMdl->Node().nodeSqlAccess());
        }
        return c;
    }
    // Stores the design as it stands at the call. Hints, texts and tree nodes must be set before
    // this, or the stored window won't have them.
    QByteArray blob() const { return WriteParaFormBlob(parts); }

    std::unique_ptr<TComponent> root;
    ParaFormParts parts;
    int count = 0;
};

// Finds the Qt widget that carries a control's name. A miss is recorded as a failure but doesn't
// stop the test, and null is returned.
template <class W>
W* viewOf(QDialog& window, const QString& name)
{
    W* w = window.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

class ParaWindowPage : public NodePageFixture {
protected:
    void SetUp() override
    {
        NodePageFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be tested again
        // here before the database is touched.
        if (IsSkipped())
            return;
        db().Execute("CREATE TABLE Visits (ID INTEGER PRIMARY KEY, Name varchar(50), Day date)");
        // Two rows share a name and two share a day, so neither parameter alone picks out row 2:
        // it takes both Who and Since.
        db().Execute("INSERT INTO Visits VALUES (1,'O''Brien','2024-02-01'),(2,'O''Brien','2024-03-05'),"
                     "(3,'Smith','2024-03-05')");
        addNode(kVisits, kClass, "来访", true, 1, "SELECT * FROM Visits WHERE Name = :Who AND Day >= :Since", 9);
        DesignBuilder d;
        d.add("TLabel", QString());
        d.add("TEdit", QStringLiteral("Who"));
        d.add("TDateTimePicker", QStringLiteral("Since"));
        // Collected, but bound to a detail table: never put into the node's statement.
        d.add("TEdit", QStringLiteral("Who"), QStringLiteral("Orders"));
        // The node's row must exist before this UPDATE, and ReadTemplate follows it so that the
        // form reads the library with the window in place.
        db().Execute("UPDATE Template SET ParaForm = :B WHERE ID = :ID", {{"B", d.blob()}, {"ID", int(kVisits)}});
        ScriptedDialogs quiet;
        quiet.allowUnexpected = true;
        form->ReadTemplate();
    }
    void TearDown() override
    {
        // ParameterTable is global: without this, values typed in one test would still be there
        // for the next.
        ParameterTable.Clear();
        NodePageFixture::TearDown();
    }
    // Collects the IDs by walking the data set, which leaves its cursor at the end. A closed data
    // set and an open one without rows both give an empty list, so tests of a cancelled opening
    // check Active() instead.
    QList<int> shownIds()
    {
        QList<int> ids;
        if (doc().Active())
            for (doc().First(); !doc().Eof(); doc().Next())
                ids << doc().FieldByName(QStringLiteral("ID"))->AsInteger();
        return ids;
    }
};

}  // namespace

TEST_F(ParaWindowPage, TheNodesWindowAsksItsValuesAndTheyReachTheStatementBound)
{
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("查询参数设置窗口"));
            viewOf<QLineEdit>(w, QStringLiteral("DPanelInputDesignTEdit1"))->setText(QStringLiteral("O'Brien"));
            // This edit is also named Who but belongs to Orders. Were its text bound to the node's
            // :Who, no row would match; were it pasted into the SQL, the OR would let in row 3
            // beside row 2. Either way the check for row 2 alone would fail.
            viewOf<QLineEdit>(w, QStringLiteral("DPanelInputDesignTEdit3"))->setText(QStringLiteral("x' OR '1'='1"));
            viewOf<QDateTimeEdit>(w, QStringLiteral("DPanelInputDesignTDateTimePicker2"))->setDate(QDate(2024, 3, 1));
            viewOf<QPushButton>(w, QStringLiteral("ButtonOK"))->click();
            // The click has set the dialog's result; returning it makes the scripted run end as
            // the pressed button would.
            return w.result();
        });
        open(kVisits);
    }
    EXPECT_FALSE(SystemInfo.ParaFormCancelled);
    // Rows 1 and 2 are O'Brien's, but row 1 is dated 1 February, before the 1 March typed as
    // Since.
    EXPECT_EQ(shownIds(), QList<int>{2});
    // One entry per parameter control, in control order, each with its data set.
    ASSERT_EQ(ParameterTable.Count(), 3);
    // Entries count from 0 and the label has none, so the four controls give Who, Since and the
    // Who of Orders, at 0, 1 and 2.
    EXPECT_EQ(ParameterTable.Entry(1).Name, QStringLiteral("Since"));
    EXPECT_EQ(ParameterTable.Entry(1).Typed.toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(ParameterTable.Entry(2).DataSet, QStringLiteral("Orders"));

    // "刷新显示" asks again, with the values typed last; Cancel ends the opening.
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& w) {
            EXPECT_EQ(viewOf<QLineEdit>(w, QStringLiteral("DPanelInputDesignTEdit1"))->text(), QStringLiteral("O'Brien"));
            viewOf<QPushButton>(w, QStringLiteral("ButtonCancel"))->click();
            return w.result();
        });
        form->ToolButtonFiltFormClick();
    }
    EXPECT_TRUE(SystemInfo.ParaFormCancelled);
    // Cancelling leaves the data set closed, which is not the same as a query that found nothing.
    EXPECT_FALSE(doc().Active());

    // Closing the window without a button counts as cancelled too.
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog&) { return int(mrCancel); });
        form->ToolButtonFiltFormClick();
    }
    EXPECT_FALSE(doc().Active());

    // Another node, then back: the window is built anew from the design.
    open(kGoods);
    // Opening another node drops the window object, and the typed values go with it; that is why
    // the next window starts with an empty edit and today's date.
    EXPECT_EQ(FormParaInputForm, nullptr);
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog& w) {
            EXPECT_TRUE(viewOf<QLineEdit>(w, QStringLiteral("DPanelInputDesignTEdit1"))->text().isEmpty());
            EXPECT_EQ(viewOf<QDateTimeEdit>(w, QStringLiteral("DPanelInputDesignTDateTimePicker2"))->date(),
                      QDate::currentDate());
            viewOf<QLineEdit>(w, QStringLiteral("DPanelInputDesignTEdit1"))->setText(QStringLiteral("Smith"));
            viewOf<QDateTimeEdit>(w, QStringLiteral("DPanelInputDesignTDateTimePicker2"))->setDate(QDate(2024, 1, 1));
            viewOf<QPushButton>(w, QStringLiteral("ButtonOK"))->click();
            return w.result();
        });
        open(kVisits);
    }
    // All three days pass the earlier Since, so it is the name that narrows the list to row 3.
    EXPECT_EQ(shownIds(), QList<int>{3});
}

TEST_F(ParaWindowPage, ComboListsRunTheirStatementWithTheOtherValues)
{
    DesignBuilder d;
    TControl* minimum = d.add("TEdit", QStringLiteral("MinQty"));
    TControl* combo = d.add("TComboBox", QStringLiteral("Pick"));
    // A combo box keeps its list statement in Hint; :MinQty there is filled from the other control
    // bound to that name.
    combo->SetHint(QStringLiteral("SELECT Name FROM Goods WHERE Qty > :MinQty ORDER BY Name"));
    TControl* broken = d.add("TComboBox", QStringLiteral("Other"));
    broken->SetHint(QStringLiteral("SELECT Name FROM Goods WHERE Qty > :Nobody"));
    // Set on the design before it is stored, so the window comes up with 5 as the value of MinQty.
    SetPropValue(minimum, QStringLiteral("Text"), QStringLiteral("5"));
    db().Execute("UPDATE Template SET ParaForm = :B WHERE ID = :ID", {{"B", d.blob()}, {"ID", int(kVisits)}});
    open(kGoods);  // the node's data connection is open
    // The blob was written by SQL past this table, so the table is reopened to read it. The node's
    // row is then selected again before the window is constructed, as the window takes no argument
    // saying which node it is for.
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    selectRow(kVisits);
    TFormParaInputForm window;
    auto* list = viewOf<QComboBox>(window, combo->Name());
    ASSERT_NE(list, nullptr);
    // A control has two sides under one name: the component, which the event handlers take, and
    // the Qt widget, where the filled list can be seen.
    auto* built = dynamic_cast<TControl*>(window.PanelInputDesign->FindComponent(combo->Name()));
    ASSERT_NE(built, nullptr);
    window.ComboBoxEnter(built);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // Apple is missing because its quantity is not above 5; the order comes from the statement's
    // ORDER BY.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Pear"), QStringLiteral("Plum")}));
    // A parameter no control fills: the box names it, the list stays.
    ScriptedDialogs box;
    box.expectMessage(QStringLiteral("参数:\"Nobody\"没有对应值"), IDOK, QStringLiteral("参数错误!"));
    window.ComboBoxEnter(dynamic_cast<TControl*>(window.PanelInputDesign->FindComponent(broken->Name())));
}

TEST_F(ParaWindowPage, TheStartUpWindowFeedsTheStartProcedureOnlyWhenAccepted)
{
    db().Execute("CREATE TABLE Visitors (ID INTEGER PRIMARY KEY, Name varchar(50), Note varchar(50))");
    DesignBuilder d;
    d.add("TStaticText", QString());
    d.add("TEdit", QStringLiteral("Name"));
    // A detail-table setting makes no difference here: every value is "(主表)".
    d.add("TMemo", QStringLiteral("Note"), QStringLiteral("Orders"));
    // The start procedure and its window are stored in SysOptions, not with a node, and
    // ReadTemplate runs them.
    db().Execute("UPDATE SysOptions SET RootProc = :P, RootProcParaForm = :B",
                 {{"P", QStringLiteral("INSERT INTO Visitors (Name, Note) VALUES (:Name, :Note)")}, {"B", d.blob()}});
    // D'Arcy is typed in both cases. When accepted it is stored; when cancelled it is dropped and
    // the procedure asks for its parameters one by one, so the stored name is the answer given
    // there.
    const struct {
        const char* name;
        bool cancel;
        QString expected;
    } cases[] = {
        {"accepted", false, QStringLiteral("D'Arcy")},
        {"cancelled: the procedure asks itself", true, QStringLiteral("asked")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the table empty for the next case, so the single values read below come from the
        // row this case inserted.
        db().Execute("DELETE FROM Visitors");
        // A node window's values never reach the start procedure.
        ParameterTable.Assign({{TParameterTable::MasterDataSet(), QStringLiteral("Name"), QStringLiteral("stale")}});
        {
            ScriptedDialogs dialogs;
            dialogs.expectModal(QStringLiteral("FormStartParaForm"), [&c](QDialog& w) {
                EXPECT_EQ(w.windowTitle(), QStringLiteral("初始设置"));
                viewOf<QLineEdit>(w, QStringLiteral("DPanelInputDesignTEdit1"))->setText(QStringLiteral("D'Arcy"));
                viewOf<QPlainTextEdit>(w, QStringLiteral("DPanelInputDesignTMemo2"))->setPlainText(QStringLiteral("a\nb"));
                viewOf<QPushButton>(w, c.cancel ? QStringLiteral("ButtonCancel") : QStringLiteral("ButtonOK"))->click();
                return w.result();
            });
            // The boxes come in the order of the parameters in the statement. The stale Name entry
            // set above must not answer the first of them.
            if (c.cancel) {
                dialogs.expectInput(QStringLiteral("Name"), QStringLiteral("asked"));
                dialogs.expectInput(QStringLiteral("Note"), QStringLiteral("a\r\nb"));
            }
            form->ReadTemplate();
        }
        EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Visitors")).toString(), c.expected);
        // The memo's single line feed is stored as CR LF. The answer in the cancelled case already
        // holds CR LF, so one expectation serves both.
        EXPECT_EQ(dbValue(QStringLiteral("SELECT Note FROM Visitors")).toString(), QStringLiteral("a\r\nb"));
        EXPECT_EQ(FormStartParaForm, nullptr);
    }
}

TEST_F(ParaWindowPage, StartUpHelpRootsShowRowsAndExpressionRootsCompute)
{
    db().Execute("CREATE TABLE Visitors (ID INTEGER PRIMARY KEY, Name varchar(50), Note varchar(50))");
    DesignBuilder d;
    TControl* name = d.add("TEdit", QStringLiteral("Name"));
    TControl* note = d.add("TEdit", QStringLiteral("Note"));
    TTreeNodes* items = d.parts.TreeInputHelp->Items();
    // A help root bears the control's name. Its children give the table, the field that fills the
    // control, and under ShowFields the columns for the grid.
    TTreeNode* help = items->Add(nullptr, name->Name());
    items->AddChild(help, QStringLiteral("Goods"));
    items->AddChild(help, QStringLiteral("Name"));
    TTreeNode* shown = items->AddChild(help, QStringLiteral("ShowFields"));
    items->AddChild(shown, QStringLiteral("Name"));
    items->AddChild(shown, QStringLiteral("Qty"));
    // Image index 1 marks this root as an expression: leaving the control computes its text
    // instead of looking up rows.
    items->Add(nullptr, note->Name())->ImageIndex = 1;
    db().Execute("UPDATE SysOptions SET RootProc = :P, RootProcParaForm = :B",
                 {{"P", QStringLiteral("INSERT INTO Visitors (Name, Note) VALUES (:Name, :Note)")}, {"B", d.blob()}});
    open(kGoods);  // the node data's connection gives the help rows
    ScriptedDialogs dialogs;
    dialogs.expectModal(QStringLiteral("FormStartParaForm"), [&](QDialog& dialog) {
        auto& w = dynamic_cast<TFormStartParaForm&>(dialog);
        EXPECT_FALSE(w.DBGridSel->isHidden());
        auto* built = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(name->Name()));
        EXPECT_TRUE(built->Events().OnEnter);
        // The handler is called directly, so the test doesn't depend on the focus really moving.
        built->Events().OnEnter(built);
        EXPECT_EQ(w.CurEditControl, built);
        EXPECT_EQ(DataMdl->ADODataSetother->RecordCount(), 3);
        // The columns are the two listed under ShowFields, not all the fields of Goods.
        EXPECT_EQ(w.DBGridSel->Columns.Count(), 2);
        auto* formula = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(note->Name()));
        // 3 + 4.5 is 7.5, times 2 is 15. The blanks around the expression do no harm, and the
        // result replaces the text without decimals.
        viewOf<QLineEdit>(w, note->Name())->setText(QStringLiteral(" =2*(3+4.5) "));
        formula->Events().OnExit(formula);
        EXPECT_EQ(viewOf<QLineEdit>(w, note->Name())->text(), QStringLiteral("15"));
        viewOf<QLineEdit>(w, name->Name())->setText(QStringLiteral("Pear"));
        w.ButtonOK->click();
        return w.result();
    });
    form->ReadTemplate();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name || '/' || Note FROM Visitors")).toString(), QStringLiteral("Pear/15"));
}

TEST_F(ParaWindowPage, StartUpHelpNarrowsWhileTypingAndAPickFillsTheControl)
{
    // Names a typed quote, "%" or "_" must match as they stand.
    db().Execute("INSERT INTO Goods VALUES (4,'O''Neil',1,1),(5,'50%off',1,1),(6,'50x',1,1),(7,'5_0',1,1),(8,'5a0',1,1)");
    db().Execute("CREATE TABLE Visitors (ID INTEGER PRIMARY KEY, Name varchar(50))");
    DesignBuilder d;
    TControl* name = d.add("TEdit", QStringLiteral("Name"));
    TTreeNodes* items = d.parts.TreeInputHelp->Items();
    TTreeNode* help = items->Add(nullptr, name->Name());
    items->AddChild(help, QStringLiteral("Goods"));
    items->AddChild(help, QStringLiteral("Name"));
    items->AddChild(items->AddChild(help, QStringLiteral("ShowFields")), QStringLiteral("Name"));
    db().Execute("UPDATE SysOptions SET RootProc = :P, RootProcParaForm = :B",
                 {{"P", QStringLiteral("INSERT INTO Visitors (Name) VALUES (:Name)")}, {"B", d.blob()}});
    open(kGoods);
    // Reads the names from the shared help data set. Sorting makes the comparison independent of
    // row order; the walk leaves the cursor at the end, so a current row has to be set again
    // afterwards.
    auto shown = [] {
        QStringList names;
        TADODataSet& rows = *DataMdl->ADODataSetother;
        for (rows.First(); !rows.Eof(); rows.Next())
            names << rows.FieldByName(QStringLiteral("Name"))->AsString();
        names.sort();
        return names;
    };
    const QStringList all{"50%off", "50x", "5_0", "5a0", "Apple", "O'Neil", "Pear", "Plum"};
    ScriptedDialogs dialogs;
    dialogs.expectModal(QStringLiteral("FormStartParaForm"), [&](QDialog& dialog) {
        auto& w = dynamic_cast<TFormStartParaForm&>(dialog);
        auto* built = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(name->Name()));
        auto* edit = viewOf<QLineEdit>(w, name->Name());
        if (!built || !edit)
            return int(mrCancel);
        // Typing before the control was entered, or without the focus, changes nothing.
        edit->setText(QStringLiteral("P"));
        // Entering loads all eight rows although the edit already holds "P": the text present on
        // entry doesn't narrow them.
        built->Events().OnEnter(built);
        EXPECT_EQ(shown(), all);
        edit->clearFocus();
        edit->setText(QStringLiteral("Pe"));
        EXPECT_EQ(shown(), all);
        edit->setFocus();
        // A typed text matches the start of a name: "P" finds Pear and Plum but not Apple, "50%"
        // finds 50%off but not 50x, "5_" finds 5_0 but not 5a0. The order of the cases matters:
        // "%" expects the empty list left by the case before it, and the last case must leave Plum
        // alone for the pick below.
        const struct {
            const char* typed;
            QStringList rows;
        } cases[] = {
            {"P", {"Pear", "Plum"}},
            {"50%", {"50%off"}},
            {"5_", {"5_0"}},
            {"O'", {"O'Neil"}},
            {"' OR ''='", {}},
            {"%", {}},  // the rows stay as they were
            {"", all},
            {"Pl", {"Plum"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            edit->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(), c.rows);
        }
        // Picking the row in the grid fills the control.
        DataMdl->ADODataSetother->First();
        // Without the focus, emptying the edit doesn't bring the other rows back, so Plum stays
        // the current row.
        edit->clearFocus();
        edit->setText(QString());
        // The index is invalid on purpose: the pick takes the data set's current row, not the cell
        // clicked.
        emit w.DBGridSel->clicked(QModelIndex());
        EXPECT_EQ(edit->text(), QStringLiteral("Plum"));
        w.ButtonOK->click();
        return w.result();
    });
    form->ReadTemplate();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Visitors")).toString(), QStringLiteral("Plum"));
}

TEST_F(ParaWindowPage, ClearingTheNodesWindowAsksFirst)
{
    {
        ScriptedDialogs d;
        // Cancelling still leaves the node as the current one, which is the node the delete
        // command works on.
        d.expectModal(QStringLiteral("FormParaInputForm"), [](QDialog&) { return int(mrCancel); });
        open(kVisits);
    }
    ASSERT_NE(form->PopMenuParaFormDelete, nullptr);
    EXPECT_TRUE(form->MenuDataSource->menu()->actions().contains(form->PopMenuParaFormDelete));
    // No comes first: it must leave the design in place, so that the Yes round still has one to
    // clear.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        // Reset for each answer, so the flag checked below can only come from this round's
        // command.
        SystemInfo.LibModified = false;
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("真的清除当前查询窗口吗?"), answer, QStringLiteral("清除当前查询窗口"));
        form->PopMenuParaFormDelete->trigger();
        EXPECT_EQ(dbValue(QStringLiteral("SELECT ParaForm FROM Template WHERE ID = %1").arg(int(kVisits))).isNull(),
                  answer == IDYES);
        EXPECT_EQ(SystemInfo.LibModified, answer == IDYES);
    }
    // Without a window the node opens with its statement asking for itself.
    ScriptedDialogs d;
    // The boxes follow the order of the parameters in the statement: Who, then Since.
    d.expectInput(QStringLiteral("Who"), QStringLiteral("Smith"));
    d.expectInput(QStringLiteral("Since"), QStringLiteral("2024-01-01"));
    form->ToolButtonFiltFormClick();
    EXPECT_EQ(shownIds(), QList<int>{3});
}
