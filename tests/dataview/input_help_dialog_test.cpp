// The input-help dialog of the main grid in the real main window, on a
// library file and a server library: the help tree it builds, the SQL store
// rows it writes only on "确定", the pick lists of Template.SelHelp, and the
// grid using what was saved.
#include "dataview/drop_down_combo.h"
#include "dataview/form_grid_input_hlp_set.h"
#include "dataview/input_help_panel.h"
#include "node_settings_fixture.h"
#include "platform/editor/code_editor.h"

#include <QAction>

#include <QPlainTextEdit>
#include <QTableWidget>

// Each test opens a node, drives the dialog through showDialog by calling its handlers directly,
// and then checks three places: the stored help tree, the rows of SQLList and the open grid. The
// helpers chain in a fixed order: a help field is picked first, then its source (a table or a
// statement), then the fields to show and copy, and the save button last. A statement is kept as a
// row of SQLList, and the ":SQL" node in the tree holds the ID of that row. Tests take row counts
// before acting and compare differences, so they don't depend on what the library already holds.
class InputHelpDialog : public NodeSettings {
protected:
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before any SQL runs.
    void SetUp() override
    {
        NodeSettings::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("CREATE TABLE Fruit (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int, Price float)");
        db().Execute("INSERT INTO Fruit VALUES (1,'Apricot',5,4.0),(2,'Banana',2,1.0),(3,'Avocado',9,6.5)");
    }
    // The drive callback works on the dialog and returns its modal result as an int; it should
    // match the button pressed, mrOk after ButtonOkClick and mrCancel otherwise.
    void showDialog(const std::function<int(TFormGridInputHlpSet&)>& drive)
    {
        withWindow<TFormGridInputHlpSet>("FormGridInputHlpSet", [this] { form->MenuInputHelp->trigger(); }, drive);
    }
    static void chooseHelpField(TFormGridInputHlpSet& d, const QString& f)
    {
        choose(d.ComboBoxHlpField, f);
        d.ComboBoxHlpFieldChange();
    }
    // Name's help: the fruits by name, Price copied along.
    void saveNameHelp(TFormGridInputHlpSet& d)
    {
        chooseHelpField(d, field("Name"));
        choose(d.Panel->ComboBoxSelTable, table("Fruit"));
        d.ComboBoxSelTableChange();
        d.Panel->ChooseHelpField(field("Name"));
        d.Panel->TickField(field("Price"));
        // The 4 counts from one. In the stored tree the same field is child 3 of "RepFields",
        // counted from zero, and the replacement chosen next becomes the text below it.
        d.Panel->SelectCell(1, 4);  // Goods' fourth field, Price
        d.Panel->ReplaceComboChosen(field("Price"));
        d.ButtonSaveCurFieldHlpClick();
    }
    // Qty's help: a statement bound to the record's own Qty.
    void saveQtyHelp(TFormGridInputHlpSet& d, const QString& sql)
    {
        chooseHelpField(d, field("Qty"));
        d.Panel->SetSql(sql);
        // The statement runs before a help field is chosen, because its result supplies the fields
        // offered in ComboBoxSelField.
        d.ButtonUseSQLClick();
        d.Panel->ChooseHelpField(field("Qty"));
        d.ButtonSaveCurFieldHlpClick();
    }
    // A null node gives an empty list, so a missing node shows up as a failed comparison and not
    // as a crash.
    QStringList childTexts(const TTreeNode* n) const
    {
        QStringList out;
        for (int i = 0; n && i < n->Count(); ++i)
            out << n->Item(i)->Text;
        return out;
    }
    // Returns the SQLList ID held by Qty's ":SQL" node, or 0 when Qty has no help, the help is
    // empty or its source is a table. The child count is tested before Item(0) is read.
    int sqlRowOfQtyHelp(TTreeView& tree)
    {
        TTreeNode* qty = FindChildNode(*tree.Items(), nullptr, field("Qty"));
        return qty && qty->Count() > 0 && qty->Item(0)->Text == ":SQL" ? qty->Item(0)->Data : 0;
    }
};

TEST_P(InputHelpDialog, SavedHelpIsStoredOnOkAndTheGridNarrowsWhileTyping)
{
    open(kGoods);
    const int rows = sqlListRows();
    showDialog([&](TFormGridInputHlpSet& d) {
        EXPECT_EQ(items(d.ComboBoxHlpField), doc().FieldNames());
        saveNameHelp(d);
        saveQtyHelp(d, "SELECT * FROM Fruit WHERE Qty > :Qty");
        // With Qty bound to 3, Apricot (5) and Avocado (9) pass and Banana (2) does not.
        EXPECT_EQ(DataMdl->ADODataSetother->RecordCount(), 2) << "the record's own Qty (3) is bound";
        EXPECT_EQ(sqlListRows(), rows) << "nothing is written before 确定";
        d.ButtonOkClick();
        return int(mrOk);
    });
    // Two helps were saved but only one row is added: Name's help names a table and needs no
    // statement.
    EXPECT_EQ(sqlListRows(), rows + 1);
    ComponentTree stored;
    readStoredTree(kGoods, "InputHlp", stored.view());
    TTreeNodes& items = *stored.view().Items();
    ASSERT_EQ(items.TopCount(), 2);
    EXPECT_EQ(items.TopItem(0)->Text, field("Qty")) << "the field saved last comes first";
    EXPECT_EQ(childTexts(items.TopItem(0)), QStringList({":SQL", field("Qty"), "ShowFields", "RepFields"}));
    TTreeNode* name = items.TopItem(1);
    EXPECT_EQ(childTexts(name).mid(0, 2), QStringList({table("Fruit"), field("Name")}));
    // The help field itself is listed along with the ticked Price, although only Price was ticked.
    EXPECT_EQ(childTexts(name->Item(2)), QStringList({field("Name"), field("Price")}));
    EXPECT_EQ(childTexts(name->Item(3)), doc().FieldNames()) << "every field of the node's data";
    EXPECT_EQ(childTexts(name->Item(3)->Item(3)), QStringList({field("Price")}));
    // A field without a replacement still has one child, with empty text.
    EXPECT_EQ(childTexts(name->Item(3)->Item(0)), QStringList({QString()}));

    // The open grid uses the help at once: typing narrows the list.
    ASSERT_TRUE(doc().Locate("ID", 1));
    form->DBGridDocsEnter();
    enterCell(form->DBGridDocs, field("Name"));
    ASSERT_TRUE(DataMdl->ADODataSetother->Active());
    EXPECT_EQ(helpValues("Name"), QStringList({"Apricot", "Banana", "Avocado"}));
    form->DBGridDocs->edit(form->DBGridDocs->currentIndex());
    // The editor is emptied first, so that the typed letters form the whole search text and don't
    // extend the record's present name.
    form->DBGridDocs->SetInplaceEditorText(QString());
    type(form->DBGridDocs, "a");
    // Matching ignores case and looks at the start of the value: Banana contains an "a" but drops
    // out.
    EXPECT_EQ(helpValues("Name"), QStringList({"Apricot", "Avocado"}));
    type(form->DBGridDocs, "v");
    EXPECT_EQ(helpValues("Name"), QStringList({"Avocado"}));
    // Avocado's price has been copied into the open record through the replacement saved for
    // Price.
    EXPECT_DOUBLE_EQ(doc().FieldByName(field("Price"))->AsFloat(), 6.5);
    doc().Cancel();
}

TEST_P(InputHelpDialog, StatementRowsChangeOnlyWithOk)
{
    open(kGoods);
    showDialog([&](TFormGridInputHlpSet& d) {
        saveQtyHelp(d, "SELECT * FROM Fruit WHERE Qty > :Qty");
        d.ButtonOkClick();
        return int(mrOk);
    });
    const QString qtySql = QStringLiteral("SELECT * FROM Fruit WHERE Qty > :Qty");
    // Counts rows whose whole text equals the statement, compared in C++ and therefore with case,
    // whatever the engine's own collation.
    auto rowsHolding = [this](const QString& text) {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText("SELECT [SQL] FROM SQLList");
        q.Open();
        int n = 0;
        for (q.First(); !q.Eof(); q.Next())
            n += q.Fields[0]->AsString() == text ? 1 : 0;
        return n;
    };
    // This baseline already includes the row of Qty's first save; the later counts are measured
    // against it.
    const int rows = sqlListRows();
    ASSERT_GT(sqlRowOfQtyHelp(*form->TreeInputHelp()), 0);
    EXPECT_EQ(rowsHolding(qtySql), 1);

    // Saved again: the old row goes, a new one holds the statement.
    showDialog([&](TFormGridInputHlpSet& d) {
        chooseHelpField(d, field("Qty"));
        EXPECT_EQ(d.Panel->Sql(), qtySql);
        d.ButtonSaveCurFieldHlpClick();
        d.ButtonOkClick();
        return int(mrOk);
    });
    EXPECT_EQ(sqlListRows(), rows) << "no row is left behind";
    EXPECT_EQ(rowsHolding(qtySql), 1);
    const int second = sqlRowOfQtyHelp(*form->TreeInputHelp());

    // Removed and cancelled (the close box as well): nothing changes.
    for (const bool closeBox : {false, true}) {
        showDialog([&](TFormGridInputHlpSet& d) {
            chooseHelpField(d, field("Qty"));
            d.ButtonRemoveHlpClick();
            // The dialog edits the main window's own tree, which is empty at this point. Leaving
            // without OK therefore has to load the stored tree again.
            EXPECT_EQ(form->TreeInputHelp()->Items()->TopCount(), 0);
            if (!closeBox)
                d.ButtonCancelClick();
            return int(mrCancel);
        });
        EXPECT_EQ(rowsHolding(qtySql), 1);
        EXPECT_EQ(sqlRowOfQtyHelp(*form->TreeInputHelp()), second) << "the tree is read back as stored";
    }

    // An emptied statement is still a stored row; removing with OK deletes one.
    showDialog([&](TFormGridInputHlpSet& d) {
        chooseHelpField(d, field("Name"));
        d.Panel->ClearWorkArea();
        d.ButtonSaveCurFieldHlpClick();
        chooseHelpField(d, field("Qty"));
        d.ButtonRemoveHlpClick();
        d.ButtonOkClick();
        return int(mrOk);
    });
    EXPECT_EQ(rowsHolding(qtySql), 0);
    // Qty's row went and Name's empty one came, so the total is the same as before.
    EXPECT_EQ(sqlListRows(), rows);
    TTreeNode* name = FindChildNode(*form->TreeInputHelp()->Items(), nullptr, field("Name"));
    ASSERT_TRUE(name && name->Count() == 4);
    EXPECT_EQ(name->Item(0)->Text, QStringLiteral(":SQL"));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT [SQL] FROM SQLList WHERE ID=%1").arg(name->Item(0)->Data)).toString(),
              QString());
}

TEST_P(InputHelpDialog, PickListsAreWrittenAsLinesOfTheNode)
{
    // Each line of SelHelp is a field name, a dash and the items, each item closed by ";". In
    // "1;2" the 2 is not closed, so only 1 is read as an item.
    updateTemplate("UPDATE Template SET [SelHelp]=:S WHERE ID=2", {{"S", field("Qty") + "-1;2\r\n"}});
    open(kGoods);
    const QString name = field("Name");
    const QString qty = field("Qty");
    // The cancelled round comes first, so the second one still finds the original line and can
    // expect the same "1".
    for (const bool ok : {false, true}) {
        showDialog([&](TFormGridInputHlpSet& d) {
            choose(d.ComboBoxSelHlpField, qty);
            d.ComboBoxSelHlpFieldChange();
            EXPECT_EQ(d.MemoSelItems->toPlainText(), QStringLiteral("1")) << "text after the last \";\" is no item";
            d.MemoSelItems->setPlainText("a\nb\nc");
            // Choosing another field writes the list chosen so far, from the
            // drop-down or, chosen by keys or the wheel, without it.
            if (!ok)
                d.ComboBoxSelHlpFieldDropDown();
            choose(d.ComboBoxSelHlpField, name);
            d.ComboBoxSelHlpFieldChange();
            EXPECT_TRUE(d.MemoSelItems->toPlainText().isEmpty());
            // A value holding ";" cannot be kept in the line: refused, the field stays.
            d.MemoSelItems->setPlainText("x;y");
            dialogs->expectMessage("分号");
            EXPECT_FALSE(d.ComboBoxSelHlpFieldDropDown());
            choose(d.ComboBoxSelHlpField, qty);
            d.ComboBoxSelHlpFieldChange();
            EXPECT_EQ(d.ComboBoxSelHlpField->currentText(), name);
            // This list is never followed by a change of field; OK itself has to store what the
            // memo holds for the current one.
            d.MemoSelItems->setPlainText("x\ny");
            if (ok)
                d.ButtonOkClick();
            return int(ok ? mrOk : mrCancel);
        });
        const QString stored = templateColumn(kGoods, "SelHelp").toString();
        if (ok)
            EXPECT_EQ(stored, qty + "-a;b;c;\r\n" + name + "-x;y;\r\n");
        else
            EXPECT_EQ(stored, qty + "-1;2\r\n") << "cancelled: the lines stay as they were";
    }
    // The open grid has the lists at once.
    TColumnEh* column = form->DBGridDocs->Columns.FindByFieldName(name);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->PickList(), QStringList({"x", "y"}));
}

TEST_P(InputHelpDialog, AHelpStatementTakesParametersFromTheDetailRecords)
{
    open(kMasterDetail);
    ASSERT_TRUE(doc().Locate("ID", 1));  // its orders: 10 and 20; the first is current
    showDialog([&](TFormGridInputHlpSet& d) {
        chooseHelpField(d, field("Name"));
        // The blanks around the statement are there on purpose: the panel must hand it back
        // trimmed after it has run.
        d.Panel->SetSql("  SELECT * FROM Goods WHERE Qty < :Amount ");
        d.ButtonUseSQLClick();
        EXPECT_EQ(d.Panel->Sql(), QStringLiteral("SELECT * FROM Goods WHERE Qty < :Amount"));
        EXPECT_EQ(DataMdl->ADODataSetother->RecordCount(), 2) << "3 and 8 are below 10";
        EXPECT_TRUE(items(d.Panel->ComboBoxSelField).contains(field("Qty")));
        // No record offers a value for this name, so the run is refused with a message. The field
        // list keeps the entries of the last statement that worked.
        d.Panel->SetSql("SELECT * FROM Goods WHERE Qty < :Nowhere");
        dialogs->expectMessage("Nowhere", IDOK, QStringLiteral("SQL语句参数错误"));
        d.ButtonUseSQLClick();
        EXPECT_TRUE(items(d.Panel->ComboBoxSelField).contains(field("Qty")));
        return int(mrCancel);
    });
}

// Each case runs once per engine, so the SQL and the expected values above have to hold on both.
INSTANTIATE_TEST_SUITE_P(Engines, InputHelpDialog, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);
