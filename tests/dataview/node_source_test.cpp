// Where a node's data comes from, set in the real main window: the
// data-source dialog, the batch change of connections, "查询刷新" and the
// parameter-window commands, on a library file and a server library.
#include "dataview/dlg_sel_table.h"
#include "dataview/form_change_data_source.h"
#include "dataview/node_settings_ui.h"
#include "node_settings_fixture.h"
#include "platform/editor/code_editor.h"

#include <QAction>
#include "core/parameter_table.h"
#include "core/current_node.h"
#include "tree/tree_controller.h"
#include "tree/tree_state.h"

#include <QCheckBox>
#include <QMenu>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
// Walks the whole tree in item order, nested and collapsed items included, and returns the first
// item whose TreeItemIdRole holds the id. The result is null when no item has it, so callers that
// need the item to exist check for null or pass an id they know is in the tree.
QTreeWidgetItem* itemOf(QTreeWidget* tree, int id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, TreeItemIdRole).toInt() == id)
            return *it;
    return nullptr;
}
}  // namespace

// Both helpers open a window through the main form's own menu action, so the command behind it is
// tested along with the window. The checks inside a `drive` callback see the state while the
// window is still open; those after the call see what remains once it has closed, mostly by
// reading the Template row back.
class NodeSources : public NodeSettings {
protected:
    void showDataSource(const std::function<int(TDlgSelTable&)>& drive)
    {
        withWindow<TDlgSelTable>("DlgSelTable", [this] { form->ChangeTable->trigger(); }, drive);
    }
    // `drive` returns the modal result. If the action does not bring up this window, withWindow
    // reports a failure instead of silently skipping the checks in `drive`.
    void showBatch(const std::function<int(TFormChangeDataSource&)>& drive)
    {
        withWindow<TFormChangeDataSource>("FormChangeDataSource", [this] { form->MenuItemChangeDataSource->trigger(); },
                                          drive);
    }
    // Everything the user could have seen: message texts, the status bar and
    // the operation log.
    void expectSecretNeverShown()
    {
        // Looks at what has been collected so far, so it belongs at the end of a test, after the
        // windows have closed.
        for (const QString& m : dialogs->messages())
            EXPECT_FALSE(m.contains(secret())) << m.toStdString();
        EXPECT_FALSE(statusText().contains(secret()));
        TADOQuery log;
        log.setConnection(&db());
        log.SQL.setText("SELECT * FROM SysLog");
        log.Open();
        // Checks the fields of every row, not just a message column, so the password is found
        // wherever a log entry might carry it.
        for (log.First(); !log.Eof(); log.Next())
            for (int i = 0; i < log.FieldCount(); ++i)
                EXPECT_FALSE(log.Fields[i]->AsString().contains(secret()));
    }
};

TEST_P(NodeSources, ChoosingATableOfTheLibraryStoresItAndOpensTheNode)
{
    db().Execute("CREATE TABLE Stock (ID INTEGER PRIMARY KEY, Item varchar(20))");
    db().Execute("INSERT INTO Stock VALUES (1,'bolt'),(2,'nut')");
    open(kGoods);
    showDataSource([&](TDlgSelTable& dlg) {
        EXPECT_TRUE(dlg.RadioInside->isChecked());
        const QStringList tables = items(dlg.ComboBoxSelTable);
        EXPECT_TRUE(tables.contains(table("Stock")));
        EXPECT_FALSE(tables.contains(table("Template"))) << "system tables are not offered";
        EXPECT_EQ(tables.last(), QStringLiteral("(无)"));
        // Compared in upper case because a server folds unquoted names: "goods" and "Goods" must
        // both pass.
        EXPECT_EQ(dlg.ComboBoxSelTable->currentText().toUpper(), QStringLiteral("GOODS"));
        choose(dlg.ComboBoxSelTable, table("Stock"));
        // choose() only sets the index, so the click handler that applies the choice is called
        // directly.
        dlg.ComboBoxSelTableClick();
        // Still inside the dialog: picking the table is enough to open the node, before mrOk is
        // returned.
        EXPECT_TRUE(doc().Active());
        EXPECT_EQ(doc().RecordCount(), 2) << "the node opened with its new table";
        return int(mrOk);
    });
    EXPECT_EQ(templateColumn(kGoods, "TableName").toString(), table("Stock"));
    EXPECT_EQ(templateColumn(kGoods, "ReType").toInt(), 0);
    EXPECT_TRUE(templateColumn(kGoods, "Connection").toString().isEmpty());

    // "(无)" leaves the node without a source.
    showDataSource([&](TDlgSelTable& dlg) {
        choose(dlg.ComboBoxSelTable, QStringLiteral("(无)"));
        dlg.ComboBoxSelTableClick();
        return int(mrOk);
    });
    // Expects no value at all rather than an empty text. The Connection check above is looser,
    // since it compares as text and accepts both.
    EXPECT_FALSE(templateColumn(kGoods, "TableName").isValid());
    EXPECT_FALSE(doc().Active());
}

TEST_P(NodeSources, AnOutsideStatementIsStoredWithItsConnectionWhichIsShownMasked)
{
    const QString outside = outsideConnection();
    // The connection is bound as a parameter, so its punctuation needs no quoting. The row is
    // changed before open() so that the node is opened with the outside connection already in
    // place.
    updateTemplate("UPDATE Template SET [Connection]=:C, [TableName]='Stock' WHERE ID=2", {{"C", outside}});
    open(kGoods);
    showDataSource([&](TDlgSelTable& dlg) {
        // A node with a connection of its own opens on "系统外部" with its tables.
        EXPECT_TRUE(dlg.RadioOutside->isChecked());
        // The edit keeps two forms of the string: connectionString() gives the full one, while
        // text() gives only the masked one for display.
        EXPECT_EQ(dlg.Editdestination->connectionString(), outside);
        EXPECT_FALSE(dlg.Editdestination->text().contains(secret()));
        EXPECT_TRUE(dlg.Editdestination->text().contains("***"));
        EXPECT_TRUE(items(dlg.ComboBoxSelTable).contains(table("Stock")));
        dlg.CheckBoxUseSQL->setChecked(true);
        dlg.CheckBoxUseSQLClick();
        EXPECT_FALSE(dlg.ComboBoxSelTable->isEnabled());
        dlg.MemoSQL->setText("SELECT * FROM Stock WHERE ID > 1");
        dlg.ButtonAppSQLClick();
        // Stock holds the IDs 1, 2 and 3, so `ID > 1` leaves two rows.
        EXPECT_EQ(doc().RecordCount(), 2);
        return int(mrOk);
    });
    EXPECT_EQ(templateColumn(kGoods, "ReType").toInt(), 1);
    EXPECT_EQ(templateColumn(kGoods, "Connection").toString(), outside) << "the full string is kept";
    EXPECT_EQ(templateColumn(kGoods, "TableName").toString(), QStringLiteral("SELECT * FROM Stock WHERE ID > 1"));
    expectSecretNeverShown();
}

TEST_P(NodeSources, AccessOptionsAreStoredByOkAndDroppedByTheCloseBox)
{
    open(kGoods);
    // The cancelled pass has to come first: it expects the options still unset, which would no
    // longer hold once the OK pass had stored them.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        showDataSource([&](TDlgSelTable& dlg) {
            dlg.CheckBoxReadOnly->setChecked(true);
            dlg.CheckBoxNoDelete->setChecked(true);
            dlg.EditTableHeight->setValue(180);
            // Returning mrOk only closes the window here; the handler is run first so that the
            // options are written.
            if (ok)
                dlg.OKBtnClick();
            return int(ok ? mrOk : mrCancel);
        });
        EXPECT_EQ(templateColumn(kGoods, "ReadOnly").toBool(), ok);
        EXPECT_EQ(templateColumn(kGoods, "NoDelete").toBool(), ok);
        EXPECT_EQ(templateColumn(kGoods, "TableHeight").toInt(), ok ? 180 : 0);
        // Whichever way the dialog is left, the shared template table must not stay in edit mode.
        EXPECT_NE(DataMdl->TableTemplate->State(), dsEdit);
    }
}

TEST_P(NodeSources, BatchWindowSwitchesConnectionsAndCorrectsNames)
{
    const QString outside = outsideConnection();
    // ServerSide starts at 1 so that finding it false later shows that applying the outside
    // connection switched it off.
    updateTemplate("UPDATE Template SET [ServerSide]=1 WHERE ID=4");
    open(kGoods);
    showBatch([&](TFormChangeDataSource& w) {
        // The developer's whole tree; selecting here opens nothing in the main window.
        EXPECT_NE(itemOf(w.TreeTemplate, kHiddenGrid), nullptr);
        w.TreeTemplate->setCurrentItem(itemOf(w.TreeTemplate, kMasterDetail));
        EXPECT_EQ(items(w.ComboBoxSelTable), QStringList({"Goods", "Orders", "Notes"}));
        // The main window's tree follows the selection, although the node itself is opened only
        // when the batch window closes.
        EXPECT_EQ(form->TreeTemplate->currentItem()->data(0, TreeItemIdRole).toInt(), int(kMasterDetail));
        w.Editdestination->setConnectionString(outside);

        // Entry 0, the node's own table: the template connection, masked.
        w.ButtonoutsideconnectionClick();
        EXPECT_FALSE(w.MemoConnectionstring->toPlainText().contains(secret()));
        w.ButtonApplayClick();
        // The memo showed only the masked text, yet the full string must reach the library.
        EXPECT_EQ(templateColumn(kMasterDetail, "Connection").toString(), outside);
        EXPECT_FALSE(templateColumn(kMasterDetail, "ServerSide").toBool());

        // A detail table renamed and given the connection in one "应用"; the
        // masked text edited around its "***" keeps the credentials.
        w.ComboBoxSelTable->setCurrentIndex(1);
        // Loads entry 1, the detail table Orders, into the two memos. It must run before they are
        // edited.
        w.ComboBoxSelTableClick();
        EXPECT_EQ(w.MemoConnectionstring->toPlainText(), QStringLiteral("(内部联接)"));
        w.MemoDetile->setPlainText("SELECT * FROM Stock WHERE ID > 1");
        w.ButtonoutsideconnectionClick();
        w.MemoConnectionstring->setPlainText(w.MemoConnectionstring->toPlainText() + ";Mode=Read");
        w.ButtonApplayClick();
        // The entry keeps its place but takes the new text, and that text is the key by which its
        // connection is looked up below.
        EXPECT_EQ(w.ComboBoxSelTable->itemText(1), QStringLiteral("SELECT * FROM Stock WHERE ID > 1"));

        // Back to the library's own connection for the node's table.
        w.ComboBoxSelTable->setCurrentIndex(0);
        w.ComboBoxSelTableClick();
        w.ButtoninsideconnectionClick();
        w.ButtonApplayClick();
        return int(mrOk);
    });
    EXPECT_TRUE(templateColumn(kMasterDetail, "Connection").toString().isEmpty());
    TTreeView& stored = *form->TreeViewDetailTable();
    // Reads the detail tree back from the library first, so the checks below concern what was
    // stored and not what the window left in memory.
    readStoredTree(kMasterDetail, "DetailTable", stored);
    // Index 0 here is entry 1 of the window's list, where entry 0 is the node's own table.
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesName(0), QStringLiteral("SELECT * FROM Stock WHERE ID > 1"));
    const QString detail = DataMdl->Node().GetCurDetailTablesConnectionString("SELECT * FROM Stock WHERE ID > 1");
    EXPECT_TRUE(detail.contains(secret())) << "credentials restored behind the mask";
    EXPECT_TRUE(detail.endsWith(";Mode=Read"));
    EXPECT_TRUE(DataMdl->Node().GetCurDetailTablesConnectionString("Notes").isEmpty());
    // Closing gave the main window its tree events back and opened its node.
    EXPECT_TRUE(TreeOf(*form).treeState->TreeTemplateEventsAttached);
    EXPECT_EQ(form->CurrentNodeId(), int(kMasterDetail));
    expectSecretNeverShown();
}

TEST_P(NodeSources, HandEditedSourcesKeepTheirKindUnlessPlainlyATable)
{
    updateTemplate("UPDATE Template SET [TableName]='EXEC refresh_goods' WHERE ID=5");
    // `reType` is the kind expected after applying: 0 for a table, 1 for a statement, 2 for an
    // address. The order of the cases matters for kUpdate: its first text is applied while the row
    // is still a statement, and its second then turns the same row into a table.
    struct Case {
        int node;
        const char* text;
        int reType;
    };
    const Case cases[] = {
        {kWeb, "http://example.com/b", 2},      // an address stays an address
        {kUpdate, "EXEC refresh_goods 1", 1},   // a procedure call stays a statement
        {kUpdate, "[Order Lines]", 0},          // a bracketed name is a table
        {kQuery, "select * from Goods", 1},
        {kGoods, "Notes", 0},
    };
    showBatch([&](TFormChangeDataSource& w) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // The node is selected before the memo is filled, so that the text is applied to this
            // node.
            w.TreeTemplate->setCurrentItem(itemOf(w.TreeTemplate, c.node));
            w.MemoDetile->setPlainText(QString::fromUtf8(c.text));
            w.ButtonApplayClick();
            EXPECT_EQ(templateColumn(c.node, "TableName").toString(), QString::fromUtf8(c.text));
            EXPECT_EQ(templateColumn(c.node, "ReType").toInt(), c.reType);
        }
        return int(mrOk);
    });
}

TEST_P(NodeSources, BatchAllInsideClearsEveryConnection)
{
    const QString outside = outsideConnection();
    updateTemplate("UPDATE Template SET [Connection]=:C WHERE ID IN (2,3)", {{"C", outside}});
    showBatch([&](TFormChangeDataSource& w) {
        // This button writes by itself; no apply click follows.
        w.ButtonAllinsideconnectionClick();
        return int(mrOk);
    });
    // In SQL a NULL is never `<> ''`, so rows cleared to NULL and rows cleared to an empty text
    // both count as having no connection.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE [Connection] <> ''").toInt(), 0);
    expectSecretNeverShown();
}

TEST_P(NodeSources, RefreshAsksTheParametersAgainAndComesBackToTheRecord)
{
    db().Execute("CREATE TABLE Items (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Qty int)");
    db().Execute("INSERT INTO Items (Qty) VALUES (1),(5),(9),(12)");
    updateTemplate("UPDATE Template SET [TableName]='SELECT * FROM Items WHERE Qty > :MinQty' WHERE ID=3");
    // The answer is queued before open(), because opening the node is what asks for MinQty. With
    // 2, the quantities 5, 9 and 12 remain.
    dialogs->expectInput("MinQty", QStringLiteral("2"));
    open(kQuery);
    ASSERT_EQ(doc().RecordCount(), 3);
    ASSERT_TRUE(doc().Locate("Qty", 9));
    // Puts an entry in the table so that finding it empty afterwards shows that the refresh
    // discarded the old values.
    ParameterTable.Append(QStringLiteral("(主表)"), QStringLiteral("MinQty"), QStringLiteral("2"));
    // With 4 the same three rows qualify, so the record with Qty 9 is still there to return to.
    dialogs->expectInput("MinQty", QStringLiteral("4"));
    form->ToolButtonFiltFormClick();
    EXPECT_TRUE(ParameterTable.IsEmpty());
    EXPECT_EQ(doc().RecordCount(), 3);
    EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 9) << "back on the same record";
}

TEST_P(NodeSources, ParameterWindowCommands)
{
    open(kGoods);
    // Without a parameter window there is nothing to copy.
    dialogs->expectMessage("当前没有参数窗口！");
    form->PopMainMenuSaveParaToClick();
    updateTemplate("UPDATE Template SET [ParaForm]=:P WHERE ID=2", {{"P", QByteArray("design")}});
    // IDNO goes first because IDYES removes the design: after "no" the column must still have a
    // value, after "yes" none.
    for (const int answer : {IDNO, IDYES}) {
        dialogs->expectMessage("真的清除当前查询窗口吗?", answer, QStringLiteral("清除当前查询窗口"));
        form->PopMenuParaFormDeleteClick();
        EXPECT_EQ(templateColumn(kGoods, "ParaForm").isValid(), answer == IDNO);
    }
}

TEST_P(NodeSources, OnlyTheDeveloperReachesTheDesignCommands)
{
    open(kGoods);
    SystemInfo.UserName = QStringLiteral("张三");
    // Applies the changed user name to the commands; it is called again below after the name is
    // set back.
    form->PowerOption();
    // Hidden, and refused when they are run anyway: nothing is shown.
    EXPECT_FALSE(form->ToolButtonGridSet->isVisible());
    // Calls the handlers directly, past the state of menus and buttons, so each one must refuse by
    // its own check.
    for (void (TMainForm::*command)() :
         {&TMainForm::ChangeTableClick, &TMainForm::MenuItemChangeDataSourceClick, &TMainForm::MenuDetailTableClick,
          &TMainForm::ToolButtonGridSetClick, &TMainForm::BitBtnInputHelpClick, &TMainForm::MenuCurNodeInfoClick,
          &TMainForm::PopMenuParaFormClick, &TMainForm::PopMenuParaFormDeleteClick,
          &TMainForm::PopMainMenuSaveParaToClick})
        (form.get()->*command)();
    // An empty list means that none of the commands asked or showed anything.
    EXPECT_TRUE(dialogs->asked.isEmpty());
    // The menus reach the commands through their items.
    SystemInfo.UserName = QStringLiteral("Admin");
    form->PowerOption();
    for (QAction* a : {form->ChangeTable, form->PopMenuDetailTable, form->MenuDetailTable, form->MenuItemGridSet,
                       form->MenuInputHelp, form->PopMainMenuCurNodeInfo, form->MenuItemChangeDataSource})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(form->MenuDataSource->menu()->actions().contains(form->ChangeTable));
}

// Runs each test of the fixture once per backend; BackendName supplies the suffix that tells the
// two runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, NodeSources, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
