// The whole road through the real main window, offscreen: open a library
// file from the File menu, click a node in the tree, edit a cell with the
// keyboard, save with the navigator, close, reopen and find the value in the
// database.
#include "../core/core_fixture.h"
#include "core/data_module.h"
#include "core/current_node.h"
#include "core/form_options.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/grid/db_grid_eh.h"
#include "main_window_driver.h"
#include "test_support.h"
#include "../reports/print_recorder.h"
#include "platform/components/component_stream.h"
#include "tree/main_window_tree.h"
#include "component_stream_fixture.h"
#include "inputdesign/design_blob.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/form_input_design.h"
#include "dataview/drop_down_combo.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"
#include "platform/report/quick_rep.h"
#include "platform/report/printer_setup_dialog.h"
#include "reports/form_rpt_show.h"
#include "reports/dlg_qr_set.h"
#include "reports/report_designer.h"
#include "reports/report_temp.h"
#include "platform/db_controls/db_memo.h"
#include "core/node_power.h"
#include "rules/auto_tasks.h"
#include "rules/form_account.h"
#include "rules/form_auto_hints.h"
#include "rules/form_post_proc_setup.h"
#include "platform/editor/code_editor.h"

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>
#include "dataview/form_cur_node_info.h"
#include "dataview/form_detail_table.h"
#include "core/app_paths.h"
#include "app/unit_registrations.h"
#include <QLabel>
#include <QMenuBar>
#include <QTextEdit>

namespace {
class EndToEnd : public CoreSandbox {
protected:
    std::unique_ptr<TMainForm> form;
    QString lib;

    void SetUp() override
    {
        CoreSandbox::SetUp();
        CreateDataModule();
        form = std::make_unique<TMainForm>();
        lib = exeFile("Shop.Qel");
        // The library's system tables, one table and one node.
        MakeShopLibrary(*form, lib, "CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int)",
                        "INSERT INTO Goods VALUES (1,'Apple',3),(2,'Pear',8)");
    }
    void TearDown() override
    {
        if (DataMdl)
            DataMdl->CloseAll();
        form.reset();
        FreeDataModule();
        CoreSandbox::TearDown();
    }

    void openFromFileMenu() { OpenLibraryFromFileMenu(*form, lib); }
    void clickNode(const QString& name) { ClickTreeNode(*form, name); }
    // Types a text into a cell of the master grid with the keyboard; the
    // record is then in edit with the value, not yet saved.
    void typeIntoCell(int row, const QString& field, const QString& text)
    {
        TDBGridEh* grid = form->DBGridDocs;
        const int col = column(field);
        ASSERT_GE(col, 0);
        grid->setFocus();
        grid->setCurrentIndex(DataPageOf(*form).dataViewState->DocGridModel->index(row, col));
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit* line = nullptr;  // the open cell editor (earlier ones may linger hidden)
        for (QLineEdit* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible())
                line = e;
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();  // the editor commits through a queued call
    }
    QVariant fileValue(const QString& sql)
    {
        TADOConnection check;
        check.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        check.Open();
        TADOQuery q;
        q.setConnection(&check);
        q.SQL.setText(sql);
        q.Open();
        return q.Fields[0]->AsVariant();
    }
    void showWindow() { ShowMainWindow(*form); }
    // Orders (GoodsID = the node's ID) becomes the node's detail table, stored
    // in the node's row as the detail-table settings store it.
    void storeOrdersDetailTable(TADOConnection& db)
    {
        TTreeView* tree = form->TreeViewDetailTable();
        tree->Items()->Clear();
        DataMdl->Node().AddDetailTables("Orders");
        DataMdl->Node().SetCurDetailTablesMasterFields("Orders", "ID");
        DataMdl->Node().SetCurDetailTablesIndexFieldNames("Orders", "GoodsID");
        DataMdl->Node().SetCurDetailTablesPageCaption("Orders", QStringLiteral("订单"));
        db.Execute("UPDATE Template SET DetailTable = :T WHERE ID = 1", {{"T", WriteComponentStream(tree)}});
        tree->Items()->Clear();
    }
    int column(const QString& field)
    {
        for (int c = 0; c < DataPageOf(*form).dataViewState->DocGridModel->columnCount(); ++c)
            if (DataPageOf(*form).dataViewState->DocGridModel->headerData(c, Qt::Horizontal, FieldNameRole).toString() == field)
                return c;
        return -1;
    }
};
}  // namespace

TEST_F(EndToEnd, OpenClickEditSaveReopen)
{
    {
        ScriptedDialogs d;  // first showing: no start library
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();
    }
    QApplication::setActiveWindow(form.get());
    openFromFileMenu();
    ASSERT_FALSE(form->Panel1->isHidden());
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    ASSERT_FALSE(form->Panel7->isHidden());
    ASSERT_EQ(DataPageOf(*form).dataViewState->DocGridModel->rowCount(), 2);

    // Edit the name of the second record with the keyboard.
    TDBGridEh* grid = form->DBGridDocs;
    const int nameCol = column("Name");
    ASSERT_GE(nameCol, 0);
    grid->setFocus();
    grid->setCurrentIndex(DataPageOf(*form).dataViewState->DocGridModel->index(1, nameCol));
    QTest::keyClick(grid, Qt::Key_F2);
    // The cell editor (a line edit inside the grid).
    QWidget* editor = grid->viewport()->findChild<QLineEdit*>();
    if (!editor)
        editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(grid->EditorMode());
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    QTest::keyClicks(editor, "Kiwi");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits through a queued call
    EXPECT_EQ(DataMdl->Tabledoc->FieldByName("Name")->AsString(), QStringLiteral("Kiwi"));
    // Save with the navigator.
    form->DBNavigatorDoc->Action(TDBNavigator::nbPost)->trigger();
    EXPECT_EQ(DataMdl->Tabledoc->State(), dsBrowse);

    // Close and reopen the library: the value is there.
    form->MenuFileCloseLib->trigger();
    EXPECT_TRUE(SystemInfo.LibPath.isEmpty());
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->data(DataPageOf(*form).dataViewState->DocGridModel->index(1, nameCol)).toString(), QStringLiteral("Kiwi"));
    form->hide();

    // And in the database file itself.
    TADOConnection check;
    check.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
    check.Open();
    TADOQuery q;
    q.setConnection(&check);
    q.SQL.setText("SELECT Name FROM Goods WHERE ID=2");
    q.Open();
    EXPECT_EQ(q.Fields[0]->AsString(), QStringLiteral("Kiwi"));
}

// The options from the Tools menu: "确定" hides the tree and renames the
// application at once, and the library opens that way next time.
TEST_F(EndToEnd, OptionsFromTheToolsMenuAreKeptInTheLibrary)
{
    showWindow();
    openFromFileMenu();
    ASSERT_FALSE(form->Panel1->isHidden());
    ASSERT_TRUE(form->MenuItemOptions->isVisible());
    {
        ScriptedDialogs d;
        d.expectModal("FormOptions", [](QDialog& dialog) {
            auto& w = static_cast<TFormOptions&>(dialog);
            w.DBEditSysName->setText(QStringLiteral("商店管理"));
            emit w.DBEditSysName->textEdited(w.DBEditSysName->text());
            w.DBCheckBoxTreeHide->click();
            w.ButtonOK->click();
            return w.result();
        });
        form->MenuItemOptions->trigger();
    }
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("商店管理"));
    form->MenuFileCloseLib->trigger();
    openFromFileMenu();
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_FALSE(form->MenuLeftVisible->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("商店管理"));
    form->hide();
}

TEST_F(EndToEnd, EditingAMasterRecordRunsTheNodesRules)
{
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        db.Open();
        db.Execute("CREATE TABLE Items (ID INTEGER PRIMARY KEY, Qty int, Price float, Total float)");
        db.Execute("INSERT INTO Items VALUES (1, 2, 1.5, NULL)");
        db.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],"
                                  "[GridVisible],[NodeVisible],[SortID],[RecC],[RecV]) VALUES (2,0,'货品',1,0,'Items',1,1,2,"
                                  "'Total=Qty*Price','数量-Qty>0')"));
    }
    showWindow();
    openFromFileMenu();
    clickNode(QStringLiteral("货品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());

    typeIntoCell(0, "Qty", "4");
    form->DBNavigatorDoc->Action(TDBNavigator::nbPost)->trigger();
    EXPECT_EQ(DataMdl->Tabledoc->State(), dsBrowse);
    EXPECT_EQ(fileValue("SELECT Total FROM Items WHERE ID=1").toDouble(), 6.0);

    // A value the validation refuses: the box, and the record stays in edit.
    typeIntoCell(0, "Qty", "0");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("不符合条件:Qty>0"), IDOK, QStringLiteral("验证失败"));
        form->DBNavigatorDoc->Action(TDBNavigator::nbPost)->trigger();
    }
    EXPECT_EQ(DataMdl->Tabledoc->State(), dsEdit);
    EXPECT_EQ(DataMdl->Tabledoc->FieldByName("Qty")->AsInteger(), 0);
    EXPECT_EQ(fileValue("SELECT Qty FROM Items WHERE ID=1").toInt(), 4);
    DataMdl->Tabledoc->Cancel();
    form->hide();
}

TEST_F(EndToEnd, ClosingTheWindowSavesTheRecordInEdit)
{
    showWindow();
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    typeIntoCell(0, "Name", "Mango");
    ASSERT_EQ(DataMdl->Tabledoc->State(), dsEdit);
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("确定退出应用系统吗 ?"), IDYES, QStringLiteral("退出系统"));
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(fileValue("SELECT Name FROM Goods WHERE ID=1").toString(), QStringLiteral("Mango"));
}

// The node's input window from the tool button of the node's objects: type
// into its edit, close it, and the value is in the library file.
TEST_F(EndToEnd, InputWindowEditsAndSavesARecord)
{
    RegisterDesignerStreamClasses();
    InitializeInputWindowUnit();
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();
    }
    QApplication::setActiveWindow(form.get());
    openFromFileMenu();
    QFile f(FixturePath("design/design_window.hex"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    DataMdl->ADOConnection->Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (1, :N, :B)",
                                    {{"N", QStringLiteral("商品录入")}, {"B", ParseHexFixture(f.readAll())}});
    DataMdl->ADOConnection->Execute("UPDATE Template SET InputTypeID = 1, Panel = 1 WHERE ID = 1");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    // The rows were written behind the open data set's back: read them again.
    DataMdl->TableInputType->Close();
    DataMdl->TableInputType->Open();
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());

    bool shown = false;
    {
        ScriptedDialogs d;
        d.expectModal("FormInput", [&](QDialog& dialog) {
            auto& w = static_cast<TFormInput&>(dialog);
            auto* name = qobject_cast<QLineEdit*>(
                w.ViewOf(dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DDBEdit0"))));
            EXPECT_NE(name, nullptr);
            if (!name)
                return int(mrCancel);
            EXPECT_EQ(name->text(), "Apple");
            name->selectAll();
            QTest::keyClicks(name, "Mango");
            shown = true;
            w.close();
            return int(mrOk);
        });
        // The node's one input window opens at once from its tool button.
        auto* button = qobject_cast<QToolButton*>(form->ToolBarMainForm->widgetForAction(form->SpeedButtonModeInput));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown);
    EXPECT_EQ(FormInput, nullptr);
    form->MenuFileCloseLib->trigger();
    form->hide();

    TADOConnection check;
    check.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
    check.Open();
    TADOQuery q;
    q.setConnection(&check);
    q.SQL.setText("SELECT Name FROM Goods WHERE ID=1");
    q.Open();
    EXPECT_EQ(q.Fields[0]->AsString(), QStringLiteral("Mango"));
}

// The program started with a library on its command line, as main() does it
// (the modules' registrations first, nothing registered by the test): a node
// whose Template.DetailTable holds a stored tree opens with its detail page,
// and its stored input window opens with its controls.
TEST_F(EndToEnd, StartedWithALibraryOnTheCommandLineOpensANodesStoredDetailTables)
{
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        db.Open();
        db.Execute("CREATE TABLE Orders (ID INTEGER PRIMARY KEY, GoodsID int, Amount int)");
        db.Execute("INSERT INTO Orders VALUES (1,1,10),(2,1,20),(3,2,30)");
        storeOrdersDetailTable(db);
        QFile design(FixturePath("design/design_window.hex"));
        ASSERT_TRUE(design.open(QIODevice::ReadOnly));
        db.Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (1, :N, :B)",
                   {{"N", QStringLiteral("商品录入")}, {"B", ParseHexFixture(design.readAll())}});
        db.Execute("UPDATE Template SET InputTypeID = 1, Panel = 1 WHERE ID = 1");
    }
    form.reset();
    FreeDataModule();

    RunUnitInitializations();
    SetStartArguments({lib});
    form = std::make_unique<TMainForm>();
    CreateDataModule();
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();  // the first showing opens the command line's library
    }
    QApplication::setActiveWindow(form.get());
    ASSERT_EQ(SystemInfo.LibPath, lib);
    ASSERT_FALSE(form->Panel1->isHidden()) << "the new library shows its tree";
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    ASSERT_EQ(form->PageControlDetailTable->count(), 1);
    EXPECT_EQ(form->PageControlDetailTable->tabText(0), QStringLiteral("订单"));
    EXPECT_FALSE(form->PageControlDetailTable->isHidden());
    TDataSet* orders = DataMdl->FindDetailAdoTable("Orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->RecordCount(), 2) << "the orders of the first record";
    QString shownName;
    {
        ScriptedDialogs d;
        d.expectModal("FormInput", [&](QDialog& dialog) {
            auto& w = static_cast<TFormInput&>(dialog);
            if (auto* name = qobject_cast<QLineEdit*>(
                    w.ViewOf(dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DDBEdit0")))))
                shownName = name->text();
            return int(mrCancel);
        });
        form->MenuModeInput->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownName, QStringLiteral("Apple"));
    form->hide();
    RunUnitFinalizations();
}

// An auto task of the library blinks its hint while the user works; the hint
// window runs its link; a processing group is built and run in the window of
// the Tools menu; closing the library stops the task's thread.
TEST_F(EndToEnd, AutoTaskHintAndProcessingGroupThroughTheMenus)
{
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        db.Open();
        db.Execute("INSERT INTO AutoExe (AutoName, AutoType, HintText, SQLList, Interval, ExeText, IsEnabled) "
                   "VALUES ('缺货', '执行提示', '库存多于五件', 'SELECT * FROM Goods WHERE Qty > 5', 1, '@T:1:G', 1)");
    }
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();
    }
    QApplication::setActiveWindow(form.get());
    openFromFileMenu();
    ASSERT_NE(AutoHintThread, nullptr) << "opening the library starts the auto tasks";
    const QString hint = QStringLiteral("自动提示信息(共1项)...");
    QElapsedTimer t;
    t.start();
    while (form->StatusBar->currentMessage() != hint && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    ASSERT_EQ(form->StatusBar->currentMessage(), hint);

    // A click on the blinking panel opens the hint window; its link opens the node.
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        d.expectModal("FormAutoHints", [&](QDialog& dialog) {
            auto& w = static_cast<TFormAutoHints&>(dialog);
            EXPECT_EQ(w.StringGridHints->rowCount(), 1);
            EXPECT_EQ(w.StringGridHints->item(0, 1)->text(), QStringLiteral("缺货"));
            QTest::mouseClick(w.ButtonShowHint, Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(form->StatusBar, Qt::LeftButton, {}, QPoint(20, form->StatusBar->height() / 2));
        EXPECT_EQ(d.asked.size(), 1);
    }
    EXPECT_EQ(TreeItemNodeId(form->TreeTemplate->currentItem()), 1);
    EXPECT_TRUE(DataMdl->Tabledoc->Active());

    // Tools > "运算树信息增强处理(&H)": a new group with one node, typed and run.
    {
        ScriptedDialogs d;
        d.expectModal("FormAccount", [&](QDialog& dialog) {
            auto& w = static_cast<TFormAccount&>(dialog);
            w.show();
            d.expectInput(QStringLiteral("请为新处理树输入一个名称"), QStringLiteral("清零"));
            QTest::mouseClick(w.ButtonAddOptionGroup, Qt::LeftButton);
            w.MenuInsertNode->trigger();
            EXPECT_TRUE(w.Panel2->isEnabled());
            w.DBMemoSQL->setFocus();
            QTest::keyClicks(w.DBMemoSQL, "UPDATE Goods SET Qty = 0 WHERE Qty > :Limit");
            d.expectInput(QStringLiteral("Limit:    "), QStringLiteral("5"));
            d.expectMessage(QStringLiteral("当前处理树执行完毕"), IDOK, QStringLiteral("执行运算"));
            QTest::mouseClick(w.ButtonExeTree, Qt::LeftButton);
            w.hide();
            return int(mrOk);
        });
        form->MenuFieldOptionTree->trigger();
    }
    EXPECT_EQ(FormAccount, nullptr);
    EXPECT_FALSE(DataMdl->Tabledoc->Active()) << "the run closed the node's data";

    // The rows changed, so the hint goes away, and closing the library joins
    // the thread and frees it (how fast it is woken is the rules tests' part:
    // a whole close of this library can take more than the thread's pause on
    // a loaded machine).
    t.restart();
    while (CountedAutoHints(AutoExes) > 0 && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_EQ(CountedAutoHints(AutoExes), 0);
    QPointer<TAutoHint> thread = AutoHintThread;
    ASSERT_FALSE(thread.isNull());
    form->MenuFileCloseLib->trigger();
    EXPECT_EQ(AutoHintThread, nullptr);
    EXPECT_TRUE(thread.isNull()) << "the thread object was freed after its body ended";
    form->hide();

    // The library file holds the group and the changed rows.
    TADOConnection check;
    check.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
    check.Open();
    EXPECT_EQ(FirstValueOf(check, "SELECT Qty FROM Goods WHERE ID=1").toInt(), 3);
    EXPECT_EQ(FirstValueOf(check, "SELECT Qty FROM Goods WHERE ID=2").toInt(), 0);
    EXPECT_EQ(FirstValueOf(check, "SELECT OptionGroup FROM FieldOption").toString(), QStringLiteral("清零"));
    EXPECT_EQ(FirstValueOf(check, "SELECT SQL FROM FieldOption").toString(),
              QStringLiteral("UPDATE Goods SET Qty = 0 WHERE Qty > :Limit"));
}

// The editors of a node's rules, procedures, filters and calculators are
// reached through the menus and buttons of the real main window.
TEST_F(EndToEnd, TheNodeEditorsOpenFromTheirMenusAndButtons)
{
    showWindow();
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());

    auto subMenu = [](QMenu* menu, const QString& title) -> QMenu* {
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        return nullptr;
    };
    auto item = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    emit form->MenuInfoMg->aboutToShow();
    QMenu* calc = subMenu(form->MenuInfoMg, QStringLiteral("信息计算"));
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->menuAction()->isVisible());
    struct Case {
        QMenu* menu;
        const char* item;
        const char* window;
    };
    const Case cases[] = {
        {calc, "SQL方式计算与验证设置", "FormSQLCVSet"},
        {calc, "信息计算与验证(记录级)(&V)", "FormCV"},
        {calc, "信息批量计算(&O)", "FormFieldOption"},
        {calc, "触发器设置", "FormPostProcSetup"},
        {form->MenuInfoMg, "纵向(记录)筛选(&R)", "FormRecFilt"},
        {form->MenuInfoMg, "横向(字段)筛选(&F)", "FormFieldFilt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* a = item(c.menu, QString::fromUtf8(c.item));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled());
        ScriptedDialogs d;
        d.expectModal(QString::fromLatin1(c.window), [](QDialog& w) {
            w.show();
            QApplication::processEvents();
            EXPECT_TRUE(w.isVisible());
            return int(mrCancel);
        });
        a->trigger();
    }
    // The tree's popup menu holds the same menu.
    QMenu* popupCalc = subMenu(form->PopupMenuTreeTemplate, QStringLiteral("信息计算"));
    ASSERT_NE(popupCalc, nullptr);
    EXPECT_NE(item(popupCalc, QStringLiteral("SQL方式计算与验证设置")), nullptr);

    // The data page's buttons.
    const std::pair<const char*, const char*> buttons[] = {
        {"SpeedButtonDocRecFiltButton", "FormRecFilt"},
        {"SpeedButtonDocFieldFiltButton", "FormFieldFilt"},
        {"SpeedButtonFieldOptionButton", "FormFieldOption"},
    };
    for (const auto& [button, window] : buttons) {
        auto* b = form->findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        EXPECT_TRUE(b->isVisible()) << button;
        ScriptedDialogs d;
        d.expectModal(QString::fromLatin1(window), [](QDialog&) { return int(mrCancel); });
        b->click();
    }
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRecFiltTemp"), [](QDialog&) { return int(mrCancel); });
    ASSERT_TRUE(form->ToolButtonExeTempFilt->isVisible());
    form->ToolButtonExeTempFilt->click();
    form->hide();
}

// A detail table's procedure typed in "触发器设置" reaches the library with
// "确  定" only: it is there after the library is opened again and runs on a
// detail post; a later change closed without "确  定" is not kept.
TEST_F(EndToEnd, ADetailProcedureKeptWithOKSurvivesReopeningTheLibrary)
{
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        db.Open();
        db.Execute("CREATE TABLE Orders (ID INTEGER PRIMARY KEY, GoodsID int, Amount int)");
        db.Execute("INSERT INTO Orders VALUES (1,1,10),(2,2,30)");
        TTreeView* tree = form->TreeViewDetailTable();
        tree->Items()->Clear();
        DataMdl->Node().AddDetailTables("Orders");
        DataMdl->Node().SetCurDetailTablesMasterFields("Orders", "ID");
        DataMdl->Node().SetCurDetailTablesIndexFieldNames("Orders", "GoodsID");
        db.Execute("UPDATE Template SET DetailTable = :T WHERE ID = 1", {{"T", WriteComponentStream(tree)}});
        tree->Items()->Clear();
    }
    const QString kept = QStringLiteral("UPDATE Goods SET Qty=Qty+1 WHERE ID=:GoodsID");
    auto inProcedureEditor = [&](const QString& text, bool ok) {
        ScriptedDialogs d;
        d.expectModal("FormPostProcSetup", [&](QDialog& dialog) {
            auto& w = static_cast<TFormPostProcSetup&>(dialog);
            w.show();
            w.ComboBoxDataSet->setFocus();
            QApplication::processEvents();
            const int orders = w.ComboBoxDataSet->findText("Orders");
            EXPECT_EQ(orders, 1);
            w.ComboBoxDataSet->setCurrentIndex(orders);
            emit w.ComboBoxDataSet->activated(orders);
            QAbstractButton* afterPost = w.Moments->button(int(DataSetProcMoment::AfterPost));
            QTest::mouseClick(afterPost, Qt::LeftButton);
            EXPECT_TRUE(afterPost->isChecked());
            const QList<QListWidgetItem*> amount = w.CheckListBoxTouchFields->findItems("Amount", Qt::MatchExactly);
            EXPECT_EQ(amount.size(), 1);
            if (!amount.isEmpty())
                amount[0]->setCheckState(Qt::Checked);
            w.MemoProc->setFocus();
            // The keys go to the editor widget inside, which has the focus.
            QTest::keyClick(w.MemoProc->editorWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w.MemoProc->editorWidget(), text);
            if (ok)
                QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
            return ok ? w.result() : int(mrCancel);
        });
        emit form->MenuInfoMg->aboutToShow();
        form->MenuItemProcSetup->trigger();
        EXPECT_EQ(d.asked.size(), 1);
    };
    auto reopen = [&] {
        form->MenuFileCloseLib->trigger();
        openFromFileMenu();
        clickNode(QStringLiteral("商品"));
        ASSERT_NE(DataMdl->FindDetailAdoTable("Orders"), nullptr);
    };

    showWindow();
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    inProcedureEditor(kept, true);
    reopen();
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesAfterPostProc("Orders"), kept);
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesAfterPostFields("Orders"), QStringLiteral("Amount\r\n"));
    TDataSet* orders = DataMdl->FindDetailAdoTable("Orders");
    orders->Edit();
    orders->FieldByName("Amount")->setAsInteger(11);
    orders->Post();
    EXPECT_EQ(fileValue("SELECT Qty FROM Goods WHERE ID=1").toInt(), 4);

    inProcedureEditor(QStringLiteral("UPDATE Goods SET Qty=0"), false);
    reopen();
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesAfterPostProc("Orders"), kept);
    form->hide();
}

// A node's first input window designed through the menus: "设计录入窗口"
// asks the new window's name, the designer places an edit and a label, the
// edit is bound to a field through the property panel, "应用窗口" saves and
// opens the built window on the current record, and the design is there
// when the designer opens again from the tool button.
TEST_F(EndToEnd, AnInputWindowDesignedFromTheMenusOpensBoundToItsField)
{
    RegisterDesignerStreamClasses();
    InitializeInputWindowUnit();
    showWindow();
    openFromFileMenu();
    // A node made by the program points at its objects by its own ID.
    DataMdl->ADOConnection->Execute("UPDATE Template SET InputTypeID = 1 WHERE ID = 1");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());

    auto surfaceClick = [](TFormInputDesign& w, InputDesignTool tool, const QPoint& at) {
        w.ToolButton(tool)->click();
        QWidget* view = w.Surface->ContainerView(w.PanelInputDesign);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    };
    QString editName;
    bool inputShown = false;
    {
        ScriptedDialogs d;
        d.expectInput(QString(), QStringLiteral("商品录入"));
        d.expectModal("FormInputDesign", [&](QDialog& dialog) {
            auto& w = static_cast<TFormInputDesign&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            surfaceClick(w, InputDesignTool::Label, QPoint(20, 60));
            surfaceClick(w, InputDesignTool::Edit, QPoint(90, 20));
            auto* edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0"));
            EXPECT_NE(edit, nullptr);
            if (!edit)
                return int(mrCancel);
            editName = edit->Name();
            QWidget* editView = w.Surface->ViewOf(edit);
            QTest::mousePress(editView, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseRelease(editView, Qt::LeftButton, {}, QPoint(3, 3));
            EXPECT_EQ(w.SelectedControl(), edit);
            const int field = w.ComboBoxDataField->findText(QStringLiteral("Name"));
            EXPECT_GE(field, 0);
            w.ComboBoxDataField->setCurrentIndex(field);
            emit w.ComboBoxDataField->activated(field);
            EXPECT_TRUE(SystemInfo.DesignModified);
            d.expectModal("FormInput", [&](QDialog& input) {
                auto& iw = static_cast<TFormInput&>(input);
                iw.show();
                QCoreApplication::processEvents();
                auto* line = qobject_cast<QLineEdit*>(
                    iw.ViewOf(dynamic_cast<TControl*>(iw.PanelInputDesign->FindComponent(editName))));
                EXPECT_NE(line, nullptr);
                EXPECT_EQ(line ? line->text() : QString(), QStringLiteral("Apple"));
                inputShown = true;
                iw.close();
                return int(mrOk);
            });
            QTest::mouseClick(w.BitBtnShowInput, Qt::LeftButton);
            EXPECT_FALSE(SystemInfo.DesignModified) << "应用窗口 saved the design";
            return int(mrOk);
        });
        form->MemuInputDesign->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inputShown);
    EXPECT_EQ(FormInputDesign, nullptr);
    EXPECT_EQ(FormInput, nullptr);

    // The tool button opens the stored design with its binding.
    {
        ScriptedDialogs d;
        d.expectModal("FormInputDesign", [&](QDialog& dialog) {
            auto& w = static_cast<TFormInputDesign&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            auto* edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(editName));
            EXPECT_NE(edit, nullptr);
            if (!edit)
                return int(mrCancel);
            EXPECT_EQ(DesignControlDataField(edit), QStringLiteral("Name"));
            w.ComboBoxSelectObject->showPopup();  // the list fills as it opens
            w.ComboBoxSelectObject->hidePopup();
            w.ComboBoxSelectObject->setCurrentIndex(w.ComboBoxSelectObject->findText(editName));
            emit w.ComboBoxSelectObject->activated(w.ComboBoxSelectObject->currentIndex());
            EXPECT_EQ(w.SelectedControl(), edit);
            EXPECT_EQ(w.ComboBoxDataField->currentText(), QStringLiteral("Name"));
            EXPECT_EQ(w.ComboBoxDataSet->currentText(), QStringLiteral("(主表)"));
            return int(mrOk);
        });
        QTest::mouseClick(form->ToolBarMainForm->widgetForAction(form->SpeedButtonInputDesign), Qt::LeftButton);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->MenuFileCloseLib->trigger();
    form->hide();
    TADOConnection check;
    check.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
    check.Open();
    EXPECT_FALSE(FirstValueOf(check, "SELECT InputType FROM InputType WHERE InputTypeName = '商品录入'").isNull());
}

// The node's grid as a temporary report from the node tool bar's "表格打印",
// stored as a report of the node, then opened from the report menu in the
// preview and printed. With QELOR_SCREENSHOTS set, both windows are saved as pictures there.
TEST_F(EndToEnd, GridReportStoredOpenedAndPrinted)
{
    PrintRecorder printed;
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("QELOR_SCREENSHOTS");
    auto shoot = [&shots](QWidget* w, const char* name) {
        if (!shots.isEmpty())
            w->grab().save(shots + QLatin1Char('/') + QLatin1String(name));
    };
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();
    }
    QApplication::setActiveWindow(form.get());
    openFromFileMenu();
    DataMdl->ADOConnection->Execute("UPDATE Template SET QuickRepID = 1, Replort = 1 WHERE ID = 1");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());

    form->ToolButtonGridToRep->trigger();
    ASSERT_NE(FormRptShowTemp, nullptr);
    FormRptShowTemp->resize(900, 650);
    QApplication::processEvents();
    shoot(FormRptShowTemp, "temporary_report.png");
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), QStringLiteral("商品表"));
        FormRptShowTemp->ToolButtonSave->click();
    }
    FormRptShowTemp->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormRptShowTemp, nullptr);
    // The stored report shows under its node at once.
    bool listed = false;
    for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
        listed = listed || (*it)->text(0) == QStringLiteral("商品表");
    EXPECT_TRUE(listed);

    bool shown = false;
    {
        ScriptedDialogs d;
        d.expectModal("FormRptShow", [&](QDialog& dialog) {
            auto& w = static_cast<TFormRptShow&>(dialog);
            shown = true;
            EXPECT_FALSE(form->isEnabled());
            w.resize(900, 650);
            QApplication::processEvents();
            shoot(&w, "report_preview.png");
            w.BitBtnPrint->click();
            // The program's own printing into a PDF file chosen in the printer set-up.
            SetReportPrintTarget(nullptr);
            {
                ScriptedDialogs setup;
                setup.expectModal("PrinterSetupDialog", [&](QDialog& dlg) {
                    auto& s = static_cast<TQRPrinterSetupDialog&>(dlg);
                    s.ComboBoxPrinter->setCurrentIndex(s.ComboBoxPrinter->count() - 1);
                    s.EditFileName->setText(dir.filePath("goods.pdf"));
                    shoot(&s, "printer_setup.png");
                    return int(mrOk);
                });
                w.BitBtnPrintSetup->click();
            }
            w.BitBtnPrint->click();
            // "报表另存" as comma-separated values.
            {
                ScriptedDialogs save;
                save.expectSaveFile(dir.filePath("goods"), 3);
                w.ToolButtonSaveAs->click();
            }
            w.close();
            return int(mrOk);
        });
        form->MenuInfoDocShow->trigger();
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(printed.allTexts(), (QStringList{"商品", "ID", "Name", "Qty", "1", "Apple", "3", "2", "Pear", "8"}));
    QFile pdf(dir.filePath("goods.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    QFile csv(dir.filePath("goods.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(exported.contains(QStringLiteral("Apple"))) << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral("Pear"))) << exported.toStdString();
    {
        // The PDF file stays the session's printer: back to the default one.
        ScriptedDialogs d;
        d.expectModal("PrinterSetupDialog", [](QDialog& dlg) {
            static_cast<TQRPrinterSetupDialog&>(dlg).SetPrinter(QString(), QString());
            return int(mrOk);
        });
        TQuickRep().PrinterSetup();
    }
    form->MenuFileCloseLib->trigger();
    // Nothing of the closed library stays in the status bar.
    EXPECT_EQ(form->StatusBar->currentMessage(), QString());
    for (QLabel* panel : form->StatusBar->findChildren<QLabel*>())
        EXPECT_EQ(panel->text(), QString()) << panel->objectName().toStdString();
    form->hide();
}

// A report made from the menus as a new user makes it: "新建报表" names it
// and opens the designer, a data text is drawn in the detail band and bound
// to a field in the property pane, "以当前文档名保存报表" stores it, and
// "打开报表" shows it with the node's values. With QELOR_SCREENSHOTS set, the
// designer is saved as a picture there.
TEST_F(EndToEnd, ANewReportDesignedFromTheMenusOpensWithTheValues)
{
    PrintRecorder printed;
    const QString shots = qEnvironmentVariable("QELOR_SCREENSHOTS");
    showWindow();
    openFromFileMenu();
    DataMdl->ADOConnection->Execute("UPDATE Template SET QuickRepID = 1, Replort = 1 WHERE ID = 1");
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    bool designed = false;
    {
        ScriptedDialogs d;
        d.expectInput(QString(), QStringLiteral("商品报表"));
        d.expectModal("FormQRDesign", [&](QDialog& dialog) {
            auto& w = static_cast<TFormQRDesign&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            // A report never saved opens its settings: the detail band is
            // ticked there, given its height, and the dialog is closed.
            EXPECT_NE(DlgQRSet, nullptr);
            if (!DlgQRSet)
                w.ButtonDlgQRSet->click();
            TDlgQRSet* settings = DlgQRSet;
            if (!settings)
                return int(mrCancel);
            EXPECT_EQ(settings->ComboBoxDataSet->currentText(), QStringLiteral("(主表)"));
            settings->CheckListBoxBandsSelect->setCurrentRow(2);
            settings->CheckListBoxBandsSelect->item(2)->setCheckState(Qt::Checked);
            settings->MaskEditBandHeight->setText(QStringLiteral("30"));
            settings->MaskEditBandHeight->setModified(true);
            QTest::keyClick(settings->MaskEditBandHeight, Qt::Key_Return);
            if (!shots.isEmpty())
                settings->grab().save(shots + QStringLiteral("/report_settings.png"));
            QTest::mouseClick(settings->OKBtn, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(DlgQRSet, nullptr);
            TControl* detail = ReportBand(w.QuickRep, TQRBandType::rbDetail);
            EXPECT_NE(detail, nullptr);
            if (!detail)
                return int(mrCancel);
            EXPECT_EQ(detail->Height(), 30);
            EXPECT_EQ(GetPropValue(w.QuickRep, QStringLiteral("DataSet")).value<QObject*>(), DataMdl->Tabledoc);
            QCoreApplication::processEvents();
            w.ToolButton(QRTool::DBText)->click();
            QWidget* band = w.Surface->ViewOf(detail);
            QTest::mousePress(band, Qt::LeftButton, {}, QPoint(20, 5));
            QTest::mouseMove(band, QPoint(100, 15));
            QTest::mouseMove(band, QPoint(180, 25));
            QTest::mouseRelease(band, Qt::LeftButton, {}, QPoint(180, 25));
            EXPECT_EQ(detail->ControlCount(), 1);
            if (detail->ControlCount() != 1)
                return int(mrCancel);
            TControl* text = detail->Controls(0);
            QTest::mouseClick(w.Surface->ViewOf(text), Qt::LeftButton, {}, QPoint(3, 3));
            EXPECT_EQ(w.SelectedControl(), text);
            w.ComboBoxDataSetEnter();
            w.ComboBoxDataSet->setCurrentIndex(0);
            emit w.ComboBoxDataSet->activated(0);
            const int field = w.ComboBoxDataField->findText(QStringLiteral("Name"));
            EXPECT_GE(field, 0);
            w.ComboBoxDataField->setCurrentIndex(field);
            emit w.ComboBoxDataField->activated(field);
            if (!shots.isEmpty())
                w.grab().save(shots + QStringLiteral("/report_designer.png"));
            QTest::mouseClick(w.ButtonQRSave, Qt::LeftButton);
            EXPECT_FALSE(SystemInfo.ReportModified);
            designed = true;
            return int(mrOk);
        });
        form->MainMenuNewReport->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(designed);
    EXPECT_EQ(FormQRDesign, nullptr);
    bool shown = false;
    {
        ScriptedDialogs d;
        d.expectModal("FormRptShow", [&](QDialog& dialog) {
            auto& w = static_cast<TFormRptShow&>(dialog);
            shown = true;
            w.BitBtnPrint->click();
            w.close();
            return int(mrOk);
        });
        form->MenuInfoDocShow->trigger();
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(printed.allTexts(), (QStringList{"Apple", "Pear"}));
    form->MenuFileCloseLib->trigger();
    form->hide();
}

// The node settings windows through the menu bar, found by their captions as
// a user finds them: a detail table added in "当前信息从表设置" and a hint
// written in "功能说明(&I)" are in the library file and come back after the
// library is opened again; the other windows open from their items.
namespace {
QAction* menuPath(QWidget* bar, const QStringList& path)
{
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* a : actions)
            if (a->text() == caption && a->isVisible())
                found = a;
        if (!found)
            return nullptr;
        if (QMenu* m = found->menu()) {
            emit m->aboutToShow();  // menus set their items' states when they open
            actions = m->actions();
        }
    }
    return found;
}
}  // namespace

TEST_F(EndToEnd, NodeSettingsWindowsFromTheMenuBar)
{
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        db.Open();
        db.Execute("CREATE TABLE Orders (ID INTEGER PRIMARY KEY, GoodsID int, Amount int)");
        db.Execute("INSERT INTO Orders VALUES (1,1,5),(2,1,7),(3,2,9)");
    }
    showWindow();
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    QMenuBar* bar = form->menuBar();
    const QString info = QStringLiteral("信息(&M)");
    const QString links = QStringLiteral("信息关联设置");

    struct Window {
        QStringList path;
        const char* name;
    };
    const Window windows[] = {
        {{info, links, QStringLiteral("设定/改变信息(表/源)(&S)")}, "DlgSelTable"},
        {{info, QStringLiteral("表格界面设置")}, "FormGridStyleSet"},
        {{info, QStringLiteral("表格辅助录入设置")}, "FormGridInputHlpSet"},
        {{QStringLiteral("工具(&O)"), QStringLiteral("批量调整数据源联接(&C)")}, "FormChangeDataSource"},
    };
    for (const Window& w : windows) {
        QAction* item = menuPath(bar, w.path);
        ASSERT_NE(item, nullptr) << w.path.join(" > ").toStdString();
        EXPECT_TRUE(item->isEnabled()) << w.name;
        ScriptedDialogs d;
        d.allowUnexpected = true;
        bool shown = false;
        d.expectModal(QString::fromLatin1(w.name), [&](QDialog&) {
            shown = true;
            return int(mrCancel);
        });
        item->trigger();
        EXPECT_TRUE(shown) << w.name;
    }

    QAction* detail = menuPath(bar, {info, QStringLiteral("当前信息从表设置")});
    ASSERT_NE(detail, nullptr);
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        d.expectModal("FormDetailTable", [&](QDialog& dialog) {
            auto& w = static_cast<TFormDetailTable&>(dialog);
            const QList<QListWidgetItem*> orders = w.ListBoxTables->findItems("Orders", Qt::MatchExactly);
            EXPECT_EQ(orders.size(), 1);
            if (!orders.isEmpty())
                w.ListBoxTables->setCurrentItem(orders.first());
            QTest::mouseClick(w.ButtonToRight, Qt::LeftButton);
            QTest::mouseClick(w.ButtonSave, Qt::LeftButton);
            return w.result();
        });
        detail->trigger();
    }
    QAction* hint = menuPath(bar, {info, links, QStringLiteral("功能说明(&I)")});
    ASSERT_NE(hint, nullptr);
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        d.expectModal("FormCurNodeInfo", [&](QDialog& dialog) {
            auto& w = static_cast<TFormCurNodeInfo&>(dialog);
            w.Editor->setFocus();
            QTest::keyClicks(w.Editor, "Apples first");
            QTest::mouseClick(w.Button1, Qt::LeftButton);
            return w.result();
        });
        hint->trigger();
    }

    form->MenuFileCloseLib->trigger();
    EXPECT_FALSE(fileValue("SELECT DetailTable FROM Template WHERE ID=1").isNull());
    EXPECT_TRUE(fileValue("SELECT CurNodeInfo FROM Template WHERE ID=1").toString().startsWith("{\\rtf1"));
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    QTabWidget* pages = form->PageControlDetailTable;
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), "Orders");
    EXPECT_TRUE(form->DBMemoCurNodeInfo()->toPlainText().contains("Apples first"));
    form->hide();
}

// The order-with-lines application a new user builds: a node over Goods
// with its detail table Orders, an input window designed from the menus with
// an edit for the name and a grid over the detail table; two records with
// two lines each typed in that window (the lines with the grid's keys) are in
// the file after the library is opened again.
TEST_F(EndToEnd, OrdersWithLinesTypedIntoADesignedDetailGrid)
{
    RegisterDesignerStreamClasses();
    InitializeInputWindowUnit();
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + lib);
        db.Open();
        db.Execute("CREATE TABLE Orders (ID INTEGER PRIMARY KEY, GoodsID int, Amount int)");
        db.Execute("DELETE FROM Goods");
        storeOrdersDetailTable(db);
        db.Execute("UPDATE Template SET InputTypeID = 1 WHERE ID = 1");
    }
    showWindow();
    openFromFileMenu();
    clickNode(QStringLiteral("商品"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    ASSERT_NE(DataMdl->FindDetailAdoTable("Orders"), nullptr);

    auto surfaceClick = [](TFormInputDesign& w, InputDesignTool tool, const QPoint& at) {
        w.ToolButton(tool)->click();
        QWidget* view = w.Surface->ContainerView(w.PanelInputDesign);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    };
    auto select = [](TFormInputDesign& w, TControl* c) {
        QWidget* v = w.Surface->ViewOf(c);
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(3, 3));
    };
    auto choose = [](QComboBox* box, const QString& text) {
        const int at = box->findText(text);
        EXPECT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
        emit box->activated(at);
    };
    QString editName, gridName;
    {
        ScriptedDialogs d;
        d.expectInput(QString(), QStringLiteral("订单录入"));
        d.expectModal("FormInputDesign", [&](QDialog& dialog) {
            auto& w = static_cast<TFormInputDesign&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            surfaceClick(w, InputDesignTool::Edit, QPoint(90, 20));
            surfaceClick(w, InputDesignTool::Grid, QPoint(20, 60));
            auto* edit = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBEdit0"));
            auto* grid = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent("DPanelInputDesignTDBGridEh0"));
            EXPECT_TRUE(edit && grid);
            if (!edit || !grid)
                return int(mrCancel);
            editName = edit->Name();
            gridName = grid->Name();
            select(w, edit);
            choose(w.ComboBoxDataField, QStringLiteral("Name"));
            select(w, grid);
            w.ComboBoxDataSetEnter();
            choose(w.ComboBoxDataSet, QStringLiteral("Orders"));
            w.BitBtnSaveDesign->click();
            return int(mrOk);
        });
        form->MemuInputDesign->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(gridName.isEmpty());

    // Two records, each with two lines typed into the grid.
    {
        ScriptedDialogs d;
        d.expectModal("FormInput", [&](QDialog& dialog) {
            auto& w = static_cast<TFormInput&>(dialog);
            w.show();
            QApplication::setActiveWindow(&w);
            QCoreApplication::processEvents();
            auto* name = qobject_cast<QLineEdit*>(w.ViewOf(dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(editName))));
            auto* grid = qobject_cast<TDBGridEh*>(w.ViewOf(dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(gridName))));
            EXPECT_TRUE(name && grid);
            if (!name || !grid)
                return int(mrCancel);
            int amount = -1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal, FieldNameRole).toString() == QStringLiteral("Amount"))
                    amount = c;
            EXPECT_GE(amount, 0);
            // The first key opens the cell's editor, the rest go to it, Enter commits.
            auto typeLine = [&](const QString& text) {
                if (grid->currentIndex().isValid())
                    grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), amount));
                QTest::keyClicks(grid, text.left(1));
                QLineEdit* cell = nullptr;
                for (QLineEdit* e : grid->findChildren<QLineEdit*>())
                    if (e->isVisible())
                        cell = e;
                EXPECT_NE(cell, nullptr);
                if (!cell)
                    return;
                QTest::keyClicks(cell, text.mid(1));
                QTest::keyClick(cell, Qt::Key_Return);
                QCoreApplication::processEvents();
            };
            const struct { const char* goods; const char* first; const char* second; } orders[] = {
                {"Apple", "15", "13"}, {"Pear", "4", "3"}};
            for (const auto& o : orders) {
                QTest::mouseClick(w.ButtonSaveAndAdd, Qt::LeftButton);
                EXPECT_EQ(DataMdl->Tabledoc->State(), dsInsert);
                name->setFocus();
                QTest::keyClicks(name, QString::fromUtf8(o.goods));
                grid->setFocus(Qt::TabFocusReason);  // the grid takes the lines: the record is saved first
                QCoreApplication::processEvents();
                typeLine(QString::fromUtf8(o.first));  // typed into the empty grid
                QTest::keyClick(grid, Qt::Key_Down);    // a second line at the end
                typeLine(QString::fromUtf8(o.second));
            }
            w.close();
            return int(mrOk);
        });
        form->MenuModeInput->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form->MenuFileCloseLib->trigger();
    form->hide();

    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Goods").toInt(), 2);
    EXPECT_EQ(fileValue("SELECT SUM(o.Amount) FROM Orders o JOIN Goods g ON g.ID = o.GoodsID WHERE g.Name = 'Apple'")
                  .toInt(), 28);
    EXPECT_EQ(fileValue("SELECT SUM(o.Amount) FROM Orders o JOIN Goods g ON g.ID = o.GoodsID WHERE g.Name = 'Pear'")
                  .toInt(), 7);
    EXPECT_EQ(fileValue("SELECT COUNT(*) FROM Orders").toInt(), 4);
}
