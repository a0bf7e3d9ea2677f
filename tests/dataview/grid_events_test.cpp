// The node's grids in use: input help lists opened from master and detail
// columns, narrowed by typing and copied into the record; the memo panel;
// Enter moving to the next column.
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "node_page_fixture.h"
#include "platform/db_controls/db_memo.h"
#include "dataview/grid_input_help.h"
#include "core/current_node.h"

#include <QApplication>
#include <QSplitter>
#include <QStatusBar>

class GridEvents : public NodePage {
protected:
    void SetUp() override
    {
        NodePage::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("CREATE TABLE Fruit (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int, Price float)");
        db().Execute("INSERT INTO Fruit VALUES (1,'Apricot',5,4.0),(2,'Banana',2,1.0),(3,'Avocado',9,6.5),"
                     "(4,'O''Neil',7,3.0),(5,'A%B',4,2.5)");
        db().Execute("ALTER TABLE Goods ADD Remark memo");
        db().Execute("ALTER TABLE Orders ADD Info memo");
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();

        // Master help on node 2: Name from the fruits with at least the
        // record's Qty, Price copied along, Qty listed with a blank source;
        // Qty's help names a parameter no data set has.
        selectRow(kGoods);
        TTreeNodes& items = *form->TreeInputHelp()->Items();
        items.Clear();
        TTreeNode* name = items.Add(nullptr, field("Name"));
        items.AddChild(name, "SELECT * FROM Fruit WHERE Qty >= :Qty ORDER BY ID");
        items.AddChild(name, "Name");
        TTreeNode* show = items.AddChild(name, "ShowFields");
        items.AddChild(show, "Name");
        items.AddChild(show, "Price");
        TTreeNode* rep = items.AddChild(name, "RepFields");
        items.AddChild(items.AddChild(rep, field("Price")), "Price");
        items.AddChild(items.AddChild(rep, field("Qty")), " ");
        TTreeNode* qty = items.Add(nullptr, field("Qty"));
        items.AddChild(qty, "SELECT * FROM Fruit WHERE Name = :NoSuchField");
        items.AddChild(qty, "Qty");
        items.AddChild(items.AddChild(qty, "ShowFields"), "Name");
        StorePropertyTree(*DataMdl->TableTemplate, "InputHlp", *form->TreeInputHelp());
        items.Clear();

        // Detail help on node 4: Orders.Amount takes a fruit's Qty; the
        // statement's parameter comes from the master record.
        selectRow(kMasterDetail);
        form->LoadNodeSettingsTree(form->TreeViewDetailTable());
        const QString amount = field("Amount");
        DataMdl->Node().AddCurDetailTablesInputHelpFieldName("Orders", amount);
        DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpTableName("Orders", amount,
                                                           "SELECT * FROM Fruit WHERE Qty >= :Qty ORDER BY ID");
        DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpFieldName("Orders", amount, "Qty");
        DataMdl->Node().AddCurDetailTablesInputHelpFieldShowHelpTableFieldName("Orders", amount, "Name");
        DataMdl->Node().AddCurDetailTablesInputHelpFieldShowHelpTableFieldName("Orders", amount, "Qty");
        StorePropertyTree(*DataMdl->TableTemplate, "DetailTable", *form->TreeViewDetailTable());
        form->TreeViewDetailTable()->Items()->Clear();
        DataMdl->TableTemplate->setFiltered(false);
    }

    TADODataSet& help() { return *DataMdl->ADODataSetother; }
    QStringList helpNames()
    {
        QStringList names;
        for (int r = 0; r < help().rowCount(); ++r)
            names << help().textAt(r, help().FieldByName("Name")->Index());
        return names;
    }
    // Makes a cell of a grid current, as a click on it does.
    void enterCell(TDBGridEh* grid, const char* fieldName)
    {
        TColumnEh* c = grid->Columns.FindByFieldName(field(fieldName));
        ASSERT_NE(c, nullptr) << fieldName;
        TDataSet* ds = static_cast<DataSetGridModel*>(grid->model())->dataSet();
        grid->setCurrentIndex(grid->model()->index(std::max(ds->currentRow(), 0), c->ModelColumn()));
    }
    // Opens the master node on the record with that ID and enters a cell of it.
    void openOnRecord(int id, const char* column = "ID")
    {
        open(kGoods);
        ASSERT_TRUE(doc().Active());
        ASSERT_TRUE(doc().Locate("ID", id));
        form->DBGridDocsEnter();
        enterCell(form->DBGridDocs, column);
    }
    // Types into the open cell editor: each character lands in the editor,
    // then its key comes up through the grid's key-up event.
    void type(TDBGridEh* grid, const QString& text)
    {
        for (QChar ch : text) {
            grid->SetInplaceEditorText(grid->InplaceEditorText() + ch);
            int key = ch.isLetterOrNumber() && ch.unicode() < 128 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
            grid->fireKeyUp(key, Qt::NoModifier);
        }
    }
    // Clears the editor (its Backspace comes up too), then types.
    void retype(TDBGridEh* grid, const QString& text)
    {
        grid->SetInplaceEditorText(QString());
        int key = Qt::Key_Backspace;
        grid->fireKeyUp(key, Qt::NoModifier);
        type(grid, text);
    }
    QVariant goods(int id, const char* column)
    {
        return dbValue(QStringLiteral("SELECT %1 FROM Goods WHERE ID=%2").arg(QLatin1String(column)).arg(id));
    }
};

TEST_P(GridEvents, MasterHelpOpensNarrowsAndSavesThePickedRow)
{
    openOnRecord(1);  // Apple, Qty 3
    // Entering the help column opens the list bound to the record's Qty.
    enterCell(form->DBGridDocs, "Name");
    ASSERT_TRUE(help().Active());
    EXPECT_EQ(helpNames(), QStringList({"Apricot", "Avocado", "O'Neil", "A%B"}));
    EXPECT_FALSE(help().CommandText().contains(QLatin1String("3")));
    ASSERT_EQ(form->DBGridSel()->Columns.Count(), 2);
    EXPECT_EQ(form->DBGridSel()->Columns[1]->FieldName(), QStringLiteral("Price"));
    EXPECT_TRUE(DataPageOf(*form).dataViewState->MasterGridKeyUpAttached);

    // Typing narrows the list, puts the text into the record and copies the
    // replace fields of the first row left; a blank source copies nothing.
    form->DBGridDocs->edit(form->DBGridDocs->currentIndex());
    ASSERT_TRUE(form->DBGridDocs->EditorMode());
    form->DBGridDocs->SetInplaceEditorText(QString());
    type(form->DBGridDocs, "a");
    EXPECT_EQ(helpNames(), QStringList({"Apricot", "Avocado", "A%B"}));
    EXPECT_EQ(doc().State(), dsEdit);
    EXPECT_EQ(doc().FieldByName("Name")->AsString(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(doc().FieldByName("Price")->AsFloat(), 4.0);
    EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 3);
    type(form->DBGridDocs, "v");
    EXPECT_EQ(helpNames(), QStringList({"Avocado"}));
    EXPECT_DOUBLE_EQ(doc().FieldByName("Price")->AsFloat(), 6.5);
    EXPECT_EQ(form->DBGridDocs->InplaceEditorText(), QStringLiteral("av"));

    // "%" or "*" typed alone over the text changes nothing.
    for (const char* alone : {"%", "*"}) {
        form->DBGridDocs->SetInplaceEditorText(QString());
        type(form->DBGridDocs, alone);
        EXPECT_EQ(helpNames(), QStringList({"Avocado"})) << alone;
    }
    struct Typed { const char* text; QStringList rows; };
    const Typed typed[] = {
        {"O'", {"O'Neil"}},                       // a quote is text
        {"' or ''='", {}},
        {"A%", {"A%B"}},                          // so is a wildcard
        {"", {"Apricot", "Avocado", "O'Neil", "A%B"}},  // cleared: all rows again
    };
    for (const Typed& t : typed) {
        retype(form->DBGridDocs, QString::fromUtf8(t.text));
        EXPECT_EQ(helpNames(), t.rows) << t.text;
    }

    // Picking a row while editing saves the record at once and stays in edit
    // mode; the before-post checks run, the after-post event does not.
    int before = 0, after = 0;
    TDataSetNotifyEvent oldBefore = doc().BeforePost, oldAfter = doc().AfterPost;
    doc().BeforePost = [&](TDataSet* ds) { ++before; if (oldBefore) oldBefore(ds); };
    doc().AfterPost = [&](TDataSet* ds) { ++after; if (oldAfter) oldAfter(ds); };
    ASSERT_TRUE(help().Locate("ID", 4));
    form->DBGridSelCellClick();
    EXPECT_EQ(goods(1, "Name").toString(), QStringLiteral("O'Neil"));
    EXPECT_DOUBLE_EQ(goods(1, "Price").toDouble(), 3.0);
    EXPECT_EQ(goods(1, "Qty").toInt(), 3);
    EXPECT_EQ(doc().State(), dsEdit);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(static_cast<bool>(doc().AfterPost));  // restored
    doc().BeforePost = oldBefore;
    doc().AfterPost = oldAfter;
    doc().Cancel();

    // Picking while inserting only fills the new record.
    form->DBGridSel()->setFocus();
    doc().Append();
    ASSERT_TRUE(help().Locate("ID", 3));
    int key = Qt::Key_Down;
    form->DBGridSel()->fireKeyUp(key, Qt::NoModifier);
    EXPECT_EQ(doc().State(), dsInsert);
    EXPECT_EQ(doc().FieldByName("Name")->AsString(), QStringLiteral("Avocado"));
    EXPECT_DOUBLE_EQ(doc().FieldByName("Price")->AsFloat(), 6.5);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods").toInt(), 3);
    doc().Cancel();
}

TEST_P(GridEvents, OneRowListFillsTheEditedRecordOnEntering)
{
    openOnRecord(2);  // Pear, Qty 8: only Avocado (9) qualifies
    doc().Edit();
    enterCell(form->DBGridDocs, "Name");
    ASSERT_EQ(help().RecordCount(), 1);
    EXPECT_EQ(goods(2, "Name").toString(), QStringLiteral("Avocado"));
    EXPECT_DOUBLE_EQ(goods(2, "Price").toDouble(), 6.5);
    EXPECT_EQ(doc().State(), dsEdit);
    doc().Cancel();

    // In browse mode entering fills nothing.
    db().Execute("UPDATE Goods SET Name='Pear' WHERE ID=2");
    openOnRecord(2);
    enterCell(form->DBGridDocs, "Name");
    EXPECT_EQ(help().RecordCount(), 1);
    EXPECT_EQ(doc().State(), dsBrowse);
    EXPECT_EQ(goods(2, "Name").toString(), QStringLiteral("Pear"));
}

TEST_P(GridEvents, NullMasterValueFindsNoHelpRows)
{
    db().Execute("UPDATE Goods SET Qty=NULL WHERE ID=3");
    openOnRecord(3);
    enterCell(form->DBGridDocs, "Name");
    EXPECT_TRUE(help().Active());
    EXPECT_EQ(help().RecordCount(), 0);
}

TEST_P(GridEvents, ParameterFoundNowhereShowsTheMessageAndLeavesTheListClosed)
{
    openOnRecord(1, "Name");
    ASSERT_TRUE(help().Active());
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("SQL语句错误:参数\"NoSuchField\"在当前打开的数据源字段中没有找到！"), IDOK,
                        QStringLiteral("SQL语句参数错误"));
        enterCell(form->DBGridDocs, "Qty");
        EXPECT_EQ(d.asked.size(), 1);
    }
    EXPECT_FALSE(help().Active());
    // Leaving the help column detached the typing help.
    EXPECT_FALSE(DataPageOf(*form).dataViewState->MasterGridKeyUpAttached);

    // The focus coming back when the message closes is no entering of the
    // grid (the message would come back again and again); moving the focus
    // to the grid from another control is.
    struct Focus { Qt::FocusReason reason; int messages; };
    for (const Focus& f : {Focus{Qt::ActiveWindowFocusReason, 0}, Focus{Qt::MouseFocusReason, 1}}) {
        ScriptedDialogs d;
        if (f.messages)  // an unexpected message fails the test
            d.expectMessage(QStringLiteral("NoSuchField"), IDOK, QStringLiteral("SQL语句参数错误"));
        QFocusEvent in(QEvent::FocusIn, f.reason);
        QCoreApplication::sendEvent(form->DBGridDocs, &in);
        form->DBGridDocs->OnEnter();
        EXPECT_EQ(d.asked.size(), f.messages) << f.reason;
    }
}

TEST_P(GridEvents, DetailGridHelpWorksWhileTheMasterColumnIsAMemo)
{
    open(kMasterDetail);
    ASSERT_TRUE(doc().Locate("ID", 1));  // Apple, Qty 3; its orders 10 and 20
    form->DBGridDocsEnter();
    enterCell(form->DBGridDocs, "Remark");
    EXPECT_EQ(form->DBMemo->DataField(), field("Remark"));

    TDBGridEh* orders = form->GetCurDetailTablesDBGrid("Orders");
    ASSERT_NE(orders, nullptr);
    form->DetailGridEnter(orders);
    EXPECT_EQ(SystemInfo.CurGrid, orders);
    EXPECT_EQ(SystemInfo.CurDetailTable, QStringLiteral("Orders"));
    EXPECT_TRUE(form->DBGridSel()->isVisibleTo(form.get()));
    EXPECT_EQ(form->Splitter1->indexOf(form->DBGridSel()), 1);  // below the grid area
    TDataSet* ds = SystemInfo.CurDataSet;
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->Locate("ID", 1));
    enterCell(orders, "Amount");
    ASSERT_TRUE(help().Active());
    EXPECT_EQ(helpNames(), QStringList({"Apricot", "Avocado", "O'Neil", "A%B"}));
    EXPECT_EQ(form->DBGridSel()->Columns.Count(), 2);
    EXPECT_TRUE(DataPageOf(*form).dataViewState->GridSelForDetail);

    // Narrowing on the number field; a text that is no number keeps the list.
    form->DetailGridSelFilt("7");
    EXPECT_EQ(helpNames(), QStringList({"O'Neil"}));
    form->DetailGridSelFilt("7 or 1=1");
    EXPECT_EQ(helpNames(), QStringList({"O'Neil"}));

    // Picking posts the detail record and leaves it in edit mode; the detail
    // data set writes its posted rows when the node is left.
    form->DetailGridSelCellClick();
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("Amount")->AsInteger(), 7);
    open(kGoods);
    EXPECT_EQ(dbValue("SELECT Amount FROM Orders WHERE ID=1").toInt(), 7);
}

TEST_P(GridEvents, MemoPanelEditsMasterAndDetailMemos)
{
    open(kMasterDetail);
    ASSERT_TRUE(doc().Locate("ID", 2));
    form->DBGridDocsEnter();
    // A column that is no memo leaves the panel unbound, empty and read-only.
    enterCell(form->DBGridDocs, "Name");
    EXPECT_TRUE(form->DBMemo->isReadOnly());
    EXPECT_TRUE(form->DBMemo->toPlainText().isEmpty());

    enterCell(form->DBGridDocs, "Remark");
    EXPECT_FALSE(form->DBMemo->isReadOnly());
    EXPECT_EQ(form->DBMemo->DataSource(), DataMdl->DocSource);
    const QString text = QStringLiteral("多行备注\nsecond line");
    form->DBMemo->setPlainText(text);
    EXPECT_EQ(doc().State(), dsEdit);
    // Moving to another record keeps the text.
    ASSERT_TRUE(QMetaObject::invokeMethod(DataPageOf(*form).dataViewState->DocGridModel, "setCurrentRecord", Q_ARG(int, doc().RecNo() == 1 ? 1 : 0)));
    EXPECT_EQ(dbValue("SELECT Remark FROM Goods WHERE ID=2").toString(), text);
    // The panel follows the record.
    EXPECT_EQ(form->DBMemo->toPlainText(), doc().FieldByName("Remark")->AsString());
    ASSERT_TRUE(doc().Locate("ID", 2));
    EXPECT_EQ(form->DBMemo->toPlainText(), text);

    // A detail record's memo, through the detail grid.
    TDBGridEh* orders = form->GetCurDetailTablesDBGrid("Orders");
    ASSERT_NE(orders, nullptr);
    form->DetailGridEnter(orders);
    enterCell(orders, "Info");
    EXPECT_EQ(form->DBMemo->DataSource(), DataMdl->GetDetailDataSource("Orders"));
    EXPECT_FALSE(form->DBMemo->isReadOnly());
    form->DBMemo->setPlainText("detail text");
    TDataSet* ds = SystemInfo.CurDataSet;
    ASSERT_NE(ds, nullptr);
    const int orderId = ds->FieldByName("ID")->AsInteger();
    ds->Post();
    // Another detail column unbinds the panel from the detail source.
    enterCell(orders, "Amount");
    EXPECT_EQ(form->DBMemo->DataSource(), nullptr);
    EXPECT_TRUE(form->DBMemo->isReadOnly());
    open(kGoods);  // the detail data set writes its posted rows
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Info FROM Orders WHERE ID=%1").arg(orderId)).toString(),
              QStringLiteral("detail text"));
}

TEST_P(GridEvents, MemoPanelOfAReadOnlyNodeCannotBeEdited)
{
    db().Execute("UPDATE Template SET ReadOnly=:R WHERE ID=2", {{"R", true}});
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    open(kGoods);
    ASSERT_EQ(doc().LockType(), ltReadOnly);
    form->DBGridDocsEnter();
    enterCell(form->DBGridDocs, "Remark");
    EXPECT_TRUE(form->DBMemo->isReadOnly());
    form->DBMemo->setPlainText("typed anyway");
    EXPECT_EQ(doc().State(), dsBrowse);
    EXPECT_TRUE(form->DBMemo->toPlainText().isEmpty());
}

TEST_P(GridEvents, EnterMovesToTheNextColumnAsTabDoes)
{
    {
        ScriptedDialogs d;  // the first showing asks for a start library: none
        d.allowUnexpected = true;
        form->show();
    }
    open(kMasterDetail);
    TDBGridEh* grid = form->DBGridDocs;
    grid->setCurrentIndex(grid->model()->index(0, 1));
    int key = Qt::Key_Return;
    EXPECT_FALSE(grid->fireKeyDown(key, Qt::NoModifier));  // Enter itself is swallowed
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().column(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // From the last column of a detail grid Enter goes where Tab goes: the
    // next row's first column.
    ASSERT_TRUE(doc().Locate("ID", 3));  // two notes
    TDBGridEh* notes = form->GetCurDetailTablesDBGrid("Notes");
    ASSERT_NE(notes, nullptr);
    form->PageControlDetailTable->setCurrentWidget(notes->parentWidget());
    form->DetailGridEnter(notes);
    const int last = notes->model()->columnCount() - 1;
    notes->setCurrentIndex(notes->model()->index(0, last));
    key = Qt::Key_Enter;
    EXPECT_FALSE(notes->fireKeyDown(key, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(notes->currentIndex().row(), 1);
    EXPECT_EQ(notes->currentIndex().column(), 0);

    // Enter in a memo column goes to the memo panel instead.
    enterCell(grid, "Remark");
    key = Qt::Key_Return;
    EXPECT_FALSE(grid->fireKeyDown(key, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->SelectedFieldName(), field("Remark"));
    form->hide();
}

INSTANTIATE_TEST_SUITE_P(Engines, GridEvents, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
