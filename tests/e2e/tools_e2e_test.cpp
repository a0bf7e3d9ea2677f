// The grid tools and the library tools used as a user uses them, through the
// real main window's menus, tool buttons and the grid's context menu, on a
// fresh library with one table node. Set QELOR_SCREENSHOTS to a folder to
// keep a picture of every window on the way.
#include "../core/library_fixture.h"
#include "main_window_driver.h"
#include "core/data_module.h"
#include "core/conn_string_editor.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "dataview/dlg_exe_sql.h"
#include "dataview/form_conversion_mdb.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/form_tables_edit.h"
#include "dataview/grid_tool_windows.h"
#include "exchange/form_grid_and_excel.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/text/text.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

namespace {

// Works the tool commands on a library whose Goods table has five columns and six rows, built anew
// for every test. SetUp leaves the node 商品 selected and its data set open, which the menus and the
// grid depend on. Modal windows are handled by functions registered with ScriptedDialogs before
// the command that opens them; such a function works the controls and returns a result code. The
// outcome is then read from the table with column(), from the grid model or from the written files
// as well as from the widgets.
class ToolsThroughMenus : public LibraryFixture {
protected:
    QString lib;

    // MakeShopLibrary adds the node's row by SQL after its own OpenLib, so the library has to be
    // opened again before the tree can show it. The node is clicked last, because that click opens
    // its table. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        lib = exeFile("Shop.Qel");
        // The column order counts later: ID 0, Name 1, Kind 2, Qty 3, Code 4. The identity column
        // numbers the rows 1 to 6 in the order given, and Code is left out so that it starts
        // without values.
        MakeShopLibrary(*form, lib,
                        "CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50), Kind varchar(10), "
                        "Qty int, Code varchar(20))",
                        "INSERT INTO Goods (Name, Kind, Qty) VALUES ('Apple','fruit',3),('Pear','fruit',8),('Leek','veg',5),"
                        "('Kale','veg',2),('Plum','fruit',12),('Fig','fruit',1)");
        ShowMainWindow(*form);
        OpenLibraryFromFileMenu(*form, lib);
        ClickTreeNode(*form, QStringLiteral("商品"));
        ASSERT_TRUE(DataMdl->Tabledoc->Active());
    }

    // Keeps a picture of the widget when QELOR_SCREENSHOTS names a folder.
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("QELOR_SCREENSHOTS");
        if (dir.isEmpty() || !w)
            return;
        QApplication::processEvents();
        QDir().mkpath(dir);
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    // Shows a modal window as the dialog service would and keeps its picture.
    static void showAndShoot(QDialog& dialog, const QString& name)
    {
        // show is used because exec would enter its own event loop and hold up the handler that
        // has to work the controls.
        dialog.show();
        QApplication::processEvents();
        shot(&dialog, name);
    }

    // Clicks a check box on its box.
    static void tick(QCheckBox* box)
    {
        // The clickable area of a check box covers the indicator and its text, not the whole
        // widget, so a click at the centre of a stretched box can miss. Six pixels from the left
        // at half height hits the indicator in a left-to-right layout.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Right-clicks the master grid and returns the opened context menu.
    QMenu* openGridMenu()
    {
        TDBGridEh* grid = form->DBGridDocs;
        const QPoint at = grid->viewport()->rect().center();
        // A QTest right click on a widget delivers mouse events without a context menu event, so
        // that event is built here. It takes the position twice, relative to the viewport and on
        // the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        QApplication::processEvents();
        EXPECT_TRUE(form->PopupMenuDBGrid->isVisible());
        shot(form->PopupMenuDBGrid, QStringLiteral("grid-menu"));
        return form->PopupMenuDBGrid;
    }
    // Right-clicks the current node of the tree and returns its context menu.
    QMenu* openNodeMenu()
    {
        QTreeWidget* tree = form->TreeTemplate;
        // visualItemRect answers in viewport coordinates, so the viewport does the mapping to the
        // screen. The tree needs a current node, which SetUp's click provides. Whether the menu
        // really opened is left to the caller to check.
        const QPoint at = tree->visualItemRect(tree->currentItem()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        QApplication::processEvents();
        return form->PopupMenuTreeTemplate;
    }
    // Clicks an entry of an open menu.
    static void clickMenuItem(QMenu* menu, QAction* action)
    {
        // The menu has to be open already, or its entries have no usable geometry. The click runs
        // the command before returning, including a modal window and its handler, so expected
        // dialogs must be registered beforehand. A failing ASSERT leaves this helper, not the
        // calling test.
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }
    QAction* menuItem(QMenu* menu, const QString& caption)
    {
        // Captions are compared in full, mnemonic marks such as (&R) included, and the first match
        // wins.
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << "no menu item " << caption.toStdString();
        return nullptr;
    }
    QStringList column(const char* field)
    {
        QStringList out;
        TADOQuery q;
        // A separate query on the shared connection reads what is stored without moving the grid's
        // own data set. Ordering by ID makes the list follow the order of insertion.
        q.setConnection(DataMdl->ADOConnection);
        q.SQL.setText(QStringLiteral("SELECT [%1] FROM Goods ORDER BY ID").arg(QString::fromLatin1(field)));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields[0]->AsString();
        return out;
    }
};

// The node's context menu offers the fill; cyclic numbering by a compare
// field with fixed digits and a prefix is written to the table.
TEST_F(ToolsThroughMenus, SequenceFillFromTheNodeMenu)
{
    shot(form.get(), QStringLiteral("main"));
    QMenu* menu = openNodeMenu();
    ASSERT_TRUE(menu->isVisible());
    shot(menu, QStringLiteral("node-menu"));
    ASSERT_TRUE(form->MenuInfoTableSequence->isVisible());
    ScriptedDialogs d;
    d.expectModal("FormSequence", [&](QDialog& dialog) {
        auto& w = static_cast<TFormSequence&>(dialog);
        showAndShoot(w, QStringLiteral("sequence-open"));
        EXPECT_EQ(w.ComboBoxDataSet->currentText(), QStringLiteral("(主表)"));
        EXPECT_FALSE(w.GroupBoxXxSet->isEnabled());
        EXPECT_FALSE(w.SpinEditWs->isEnabled());
        w.ComboBoxField->setCurrentText(QStringLiteral("Code"));
        w.LabeledEditLeftString->setText(QStringLiteral("G-"));
        tick(w.CheckBoxGdws);
        tick(w.CheckBoxXhtc);
        EXPECT_TRUE(w.GroupBoxXxSet->isEnabled());
        EXPECT_TRUE(w.SpinEditWs->isEnabled());
        // value(0) gives null when nothing matches, so a missing field is reported by the check
        // below instead of reading past an empty list.
        QListWidgetItem* kind = w.ListBoxFields1->findItems(QStringLiteral("Kind"), Qt::MatchExactly).value(0);
        EXPECT_NE(kind, nullptr);
        w.ListBoxFields1->setCurrentItem(kind);
        // With Kind as compare field the number restarts when its value differs from that of the
        // row before. Rows of fruit, fruit, veg, veg, fruit, fruit give 1, 2, 1, 2, 1, 2: the
        // second run of fruit starts at 1 again and does not go on with 3.
        QTest::mouseClick(w.ButtonAdd, Qt::LeftButton);
        EXPECT_EQ(w.ListBoxFields2->count(), 1);
        shot(&w, QStringLiteral("sequence-set"));
        QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
        // The bar ends at the number of rows filled, six. The window still exists after OK, so the
        // bar can be read here.
        EXPECT_EQ(w.ProgressBar->value(), 6);
        return dialog.result();
    });
    // The fill stands in the node menu's "信息计算" submenu.
    QMenu* calc = form->PopMenuInfoCalc;
    ASSERT_TRUE(menu->actions().contains(calc->menuAction()));
    // The submenu is popped up by hand at the top right corner of its entry, about where the
    // parent menu would put it, so that its own entries have a geometry to click.
    calc->popup(menu->mapToGlobal(menu->actionGeometry(calc->menuAction()).topRight()));
    QApplication::processEvents();
    clickMenuItem(calc, form->MenuInfoTableSequence);
    EXPECT_EQ(FormSequence, nullptr);
    shot(form.get(), QStringLiteral("sequence-done"));
    // Kind: fruit fruit veg veg fruit fruit.
    EXPECT_EQ(column("Code"), (QStringList{"G-0001", "G-0002", "G-0001", "G-0002", "G-0001", "G-0002"}));
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->data(DataPageOf(*form).dataViewState->DocGridModel->index(5, 4)).toString(),
              QStringLiteral("G-0002"));
}

// The node's context menu lists each command once, the report commands
// under their own caption.
TEST_F(ToolsThroughMenus, NodeMenuListsEachCommandOnce)
{
    QMenu* menu = openNodeMenu();
    ASSERT_TRUE(menu->isVisible());
    QStringList captions;
    // The lambda calls itself for submenus, so it needs a named type; auto could not be used
    // inside its own initialiser.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            // Skipping a hidden entry also skips its submenu, so commands below it are not
            // counted.
            if (a->isSeparator() || !a->isVisible())
                continue;
            captions << a->text();
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(menu);
    menu->hide();
    // A count of 1 rules out both a missing command and one listed twice.
    for (const char* caption : {"序列填充", "列显示临时设置", "报表输出(&R)"})
        EXPECT_EQ(captions.count(QString::fromUtf8(caption)), 1) << caption;
    EXPECT_FALSE(captions.contains(QStringLiteral("报表(&R)")));
}

// The grid's context menu: the column choice hides a column, the print
// preview and the exports then leave it out; each of the five formats
// writes its file with the chosen extension.
TEST_F(ToolsThroughMenus, GridContextMenuColumnsPrintAndExport)
{
    QMenu* menu = openGridMenu();
    for (QAction* a : {form->PopMenuTempFilt, form->PopMenuFiltCancel, form->PopMenuRefresh, form->PopMenuSortCancel})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    {
        ScriptedDialogs d;
        d.expectModal("FormGridColSelect", [&](QDialog& dialog) {
            auto& w = static_cast<TFormGridColSelect&>(dialog);
            showAndShoot(w, QStringLiteral("columns"));
            // The list holds one entry per table column in table order, so item 2 here and
            // Columns[2] below are both Kind.
            EXPECT_EQ(w.CheckListBoxFileds->count(), 5);
            EXPECT_EQ(w.CheckListBoxFileds->item(2)->text(), QStringLiteral("Kind"));
            w.CheckListBoxFileds->item(2)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
            return dialog.result();
        });
        clickMenuItem(menu, form->MenuPopItemGridColSelect);
    }
    EXPECT_FALSE(form->DBGridDocs->Columns[2]->Visible());
    shot(form.get(), QStringLiteral("columns-done"));

    menu = openGridMenu();
    {
        ScriptedDialogs d;
        d.expectModal("PrintPreviewGrid", [&](QDialog& dialog) {
            showAndShoot(dialog, QStringLiteral("print-preview"));
            EXPECT_GE(dialog.width(), 900);
            if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
                EXPECT_EQ(view->pageCount(), 1);
                view->setZoomFactor(1.5);
                QApplication::processEvents();
                // The zoom and the scrolling serve the picture: at zero the bars bring the top
                // left corner of the page into view.
                for (QScrollBar* bar : view->findChildren<QScrollBar*>())
                    bar->setValue(0);
                shot(&dialog, QStringLiteral("print-preview-zoomed"));
            }
            return int(QDialog::Rejected);
        });
        clickMenuItem(menu, form->MenuPopItemGridPrint);
    }
    // The grid tool bar's "表格打印": the node's name above the table.
    {
        ScriptedDialogs d;
        d.expectModal("PrintPreviewGrid", [&](QDialog& dialog) {
            showAndShoot(dialog, QStringLiteral("print-preview-toolbutton"));
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("商品(主表)"));
            return int(QDialog::Rejected);
        });
        form->ToolButtonGridToPrint->trigger();
    }

    const char* extensions[] = {"xlsx", "rtf", "htm", "csv", "txt"};  // the workbook is named by its format
    for (int filter = 1; filter <= 5; ++filter) {
        SCOPED_TRACE(extensions[filter - 1]);
        menu = openGridMenu();
        ScriptedDialogs d;
        // Filters count from 1 and the array from 0, so filter 4 goes with extensions[3], csv. The
        // dialog answers the bare name "grid" and the export has to add the extension itself,
        // giving grid.csv.
        d.expectSaveFile(exeFile(QStringLiteral("grid")), filter);
        clickMenuItem(menu, form->MenuDBGridEhExport);
        const QString path = exeFile(QStringLiteral("grid.") + QString::fromLatin1(extensions[filter - 1]));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        // An xlsx file is a zip archive, which begins with PK. Its content is normally compressed,
        // so the text searches are kept for the other four formats.
        if (filter == 1) {
            EXPECT_TRUE(bytes.startsWith("PK"));  // a workbook
        } else {
            // Plum stands for the rows and Qty for the header. The word fruit occurs in the column
            // Kind alone, so finding it would mean that the hidden column was written.
            EXPECT_TRUE(bytes.contains("Plum"));
            EXPECT_TRUE(bytes.contains("Qty"));
            EXPECT_FALSE(bytes.contains("fruit")) << "the hidden column stays out";
        }
        EXPECT_TRUE(form->StatusBar->currentMessage().contains(path));
        // openGridMenu has taken a picture by now and so created the folder. QFile::copy does not
        // overwrite, so a copy from an earlier run stays.
        if (!qEnvironmentVariable("QELOR_SCREENSHOTS").isEmpty())
            QFile::copy(path, QDir(qEnvironmentVariable("QELOR_SCREENSHOTS")).filePath(QFileInfo(path).fileName()));
    }
}

// The SQL command window from the Tools menu: two statements split by "go"
// on the library, a failing one, then another database chosen with the
// connection-string editor.
TEST_F(ToolsThroughMenus, SqlCommandWindowOnTheLibraryAndAnotherDatabase)
{
    // This window is not modal: trigger returns with it open, so the test works it directly and
    // not from a handler.
    form->MenuExeSQL->trigger();
    ASSERT_NE(DlgExeSQL, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(DlgExeSQL->isVisible());
    EXPECT_FALSE(DlgExeSQL->ButtonSelectLib->isEnabled());
    shot(DlgExeSQL, QStringLiteral("sql-open"));
    // The update turns the quantities 3, 8, 5, 2, 12, 1 into 4, 9, 6, 3, 13, 2. Three of them are
    // above 4, while Apple at exactly 4 is left out.
    DlgExeSQL->MemoSQL->setPlainText(QStringLiteral("UPDATE Goods SET Qty = Qty + 1\ngo\nSELECT Name, Qty FROM Goods WHERE Qty > 4"));
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("执行完毕！"), IDOK, QStringLiteral("执行SQL语句操作"));
        QTest::mouseClick(DlgExeSQL->ButtonExe, Qt::LeftButton);
    }
    EXPECT_EQ(DlgExeSQL->DBGridSQL->model()->rowCount(), 3);  // Pear 9, Leek 6, Plum 13
    shot(DlgExeSQL, QStringLiteral("sql-run"));
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("NoSuchTable"));
        DlgExeSQL->MemoSQL->setPlainText(QStringLiteral("SELECT * FROM NoSuchTable"));
        QTest::mouseClick(DlgExeSQL->ButtonExe, Qt::LeftButton);
    }

    const QString other = exeFile(QStringLiteral("Other.Qel"));
    CreateEmptyLibrary(other);
    {
        // The block ends this connection before the window opens the same file through its own.
        TADOConnection c;
        c.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + other);
        c.Open();
        c.Execute("CREATE TABLE Elsewhere (A int)");
        c.Execute("INSERT INTO Elsewhere VALUES (41)");
    }
    QTest::mouseClick(DlgExeSQL->RadioExternal, Qt::LeftButton, {}, QPoint(6, DlgExeSQL->RadioExternal->height() / 2));
    EXPECT_TRUE(DlgExeSQL->ButtonSelectLib->isEnabled());
    {
        ScriptedDialogs d;
        d.expectModal("ConnStringEditor", [&](QDialog& dialog) {
            auto& e = static_cast<TConnStringEditor&>(dialog);
            showAndShoot(e, QStringLiteral("sql-connection-editor"));
            e.EditFile->setText(other);
            QTest::mouseClick(e.ButtonOk, Qt::LeftButton);
            return dialog.result();
        });
        QTest::mouseClick(DlgExeSQL->ButtonSelectLib, Qt::LeftButton);
    }
    // The text is a whole connection string, so the path is looked for inside it. The cursor at 0
    // keeps the beginning of a long string in view.
    EXPECT_TRUE(DlgExeSQL->Editdestination->text().contains(other));
    EXPECT_EQ(DlgExeSQL->Editdestination->cursorPosition(), 0);
    // Elsewhere was created in Other.Qel and not in Shop.Qel, so 42 from the stored 41 shows that
    // the statement ran there.
    DlgExeSQL->MemoSQL->setPlainText(QStringLiteral("SELECT A + 1 AS B FROM Elsewhere"));
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("执行完毕！"));
        QTest::mouseClick(DlgExeSQL->ButtonExe, Qt::LeftButton);
    }
    QAbstractItemModel* result = DlgExeSQL->DBGridSQL->model();
    ASSERT_EQ(result->rowCount(), 1);
    EXPECT_EQ(result->data(result->index(0, 0)).toInt(), 42);
    shot(DlgExeSQL, QStringLiteral("sql-external-run"));
    QTest::mouseClick(DlgExeSQL->ButtonClose, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(DlgExeSQL, nullptr);
}

// The table manager from the Tools menu: every command of the list's
// context menu, then a structure change of the node's table; closing it
// shows the node's data again with the new column.
TEST_F(ToolsThroughMenus, TableManagerCommandsAndStructure)
{
    // One ScriptedDialogs serves the whole test: the handler adds further expectations to d while
    // the window is open, each before the click that needs it.
    ScriptedDialogs d;
    d.expectModal("FormTablesEdit", [&](QDialog& dialog) {
        auto& w = static_cast<TFormTablesEdit&>(dialog);
        showAndShoot(w, QStringLiteral("tables-open"));
        // The list shows just Goods, though the library also holds the tables Template and
        // SysOptions.
        EXPECT_EQ(w.ListBoxTables->count(), 1);
        EXPECT_LT(w.ListBoxTables->height(), w.DBGridDoc->height());
        // The menu is opened on the current entry of the list, so a command works on the table
        // that the one before it left selected.
        auto popup = [&](const char* caption, const QString& name) {
            const QPoint at = w.ListBoxTables->visualItemRect(w.ListBoxTables->currentItem()).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.ListBoxTables->viewport()->mapToGlobal(at));
            QApplication::sendEvent(w.ListBoxTables->viewport(), &event);
            QApplication::processEvents();
            shot(w.PopupMenuTables, QStringLiteral("tables-menu"));
            clickMenuItem(w.PopupMenuTables, menuItem(w.PopupMenuTables, QString::fromUtf8(caption)));
            shot(&w, name);
        };
        // "新建" opens the structure of the new table at once.
        d.expectInput(QStringLiteral("请为该表指定一个名称"), QStringLiteral("Stock"));
        d.expectMessage(QStringLiteral("信息表已经成功创建！"));
        popup("新建", QStringLiteral("tables-new"));
        EXPECT_TRUE(w.StructureMode());
        EXPECT_FALSE(w.ListBoxTables->isVisible());
        QTest::mouseClick(w.ButtonAppend, Qt::LeftButton);
        // The append starts a new record in TableStru and the assignments go to it. Creating Stock
        // already gave it one field, so Item is row 1 and Amount row 2, three fields in all as
        // checked after OK.
        DataMdl->TableStru->FieldByName("CurFieldName")->setAsString("Item");
        QTest::mouseClick(w.ButtonAppend, Qt::LeftButton);
        DataMdl->TableStru->FieldByName("CurFieldName")->setAsString("Amount");
        DataMdl->TableStru->FieldByName("CurType")->setAsString(QStringLiteral("整型数字"));
        // The type column edits with the list of type names.
        w.DBGridTableStru->setCurrentIndex(w.DBGridTableStru->model()->index(2, w.DBGridTableStru->Columns[2]->ModelColumn()));
        // F2 opens the editor of the current cell in the view that has the focus.
        w.DBGridTableStru->setFocus();
        QTest::keyClick(w.DBGridTableStru, Qt::Key_F2);
        auto* types = qobject_cast<QComboBox*>(QApplication::focusWidget());
        // The focus may sit in the inner line edit of a combo box, so the parent is tried too.
        if (!types && QApplication::focusWidget())
            types = qobject_cast<QComboBox*>(QApplication::focusWidget()->parentWidget());
        EXPECT_NE(types, nullptr) << "no list of types";
        EXPECT_EQ(types ? types->count() : 0, 9);
        shot(&w, QStringLiteral("tables-new-structure"));
        // Escape leaves the cell editor without a change, so Amount keeps the type set above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        d.expectMessage(QStringLiteral("结构修改成功"), IDOK, QStringLiteral("结构修改"));
        QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
        EXPECT_FALSE(w.StructureMode());
        EXPECT_EQ(w.Tabledoc->FieldCount(), 3);
        shot(&w, QStringLiteral("tables-new-done"));

        d.expectInput(QStringLiteral("请输入信息表的新名称"), QStringLiteral("Stock2"));
        d.expectMessage(QStringLiteral("信息表改名成功！"));
        popup("改名", QStringLiteral("tables-renamed"));
        // Stock2 stays selected through both copies that follow: the delete then removes it, and
        // the list keeps Goods, Stock3 and Stock4.
        d.expectInput(QStringLiteral("当前表另存为"), QStringLiteral("Stock3"));
        d.expectMessage(QStringLiteral("保存成功！"));
        popup("另存为", QStringLiteral("tables-saved-as"));
        d.expectInput(QStringLiteral("当前表另存为"), QStringLiteral("Stock4"));
        d.expectMessage(QStringLiteral("保存成功！"));
        popup("另存信息表结构为", QStringLiteral("tables-structure-saved-as"));
        d.expectMessage(QStringLiteral("真的删除选定信息表吗?"), IDYES, QStringLiteral("删除信息表"));
        popup("删除", QStringLiteral("tables-deleted"));
        QStringList listed;
        for (int i = 0; i < w.ListBoxTables->count(); ++i)
            listed << w.ListBoxTables->item(i)->text();
        EXPECT_EQ(listed, (QStringList{"Goods", "Stock3", "Stock4"}));

        // "修改" on the node's table: one column more.
        w.ListBoxTables->setCurrentRow(0);
        // Setting the row from code is not a mouse click, so the click handler is called by hand.
        w.ListBoxTablesClick();
        QTest::mouseClick(w.ButtonEdit, Qt::LeftButton);
        // TableStru holds one record for each column of Goods, five before the change.
        EXPECT_EQ(DataMdl->TableStru->RecordCount(), 5);
        shot(&w, QStringLiteral("tables-structure"));
        QTest::mouseClick(w.ButtonAppend, Qt::LeftButton);
        DataMdl->TableStru->FieldByName("CurFieldName")->setAsString("Note");
        shot(&w, QStringLiteral("tables-append"));
        d.expectMessage(QStringLiteral("结构修改成功"));
        QTest::mouseClick(w.ButtonOK, Qt::LeftButton);
        shot(&w, QStringLiteral("tables-done"));
        w.done(mrOk);
        return int(mrOk);
    });
    form->MenuTablesEdit->trigger();
    shot(form.get(), QStringLiteral("tables-closed"));
    EXPECT_EQ(FormTablesEdit, nullptr);
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    // Five columns plus Note make six. The row count and the names are checked as well, since
    // changing the structure must keep the data.
    EXPECT_EQ(DataMdl->Tabledoc->FieldCount(), 6);
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->rowCount(), 6);
    const QStringList tables = DataMdl->ADOConnection->TableNames();
    EXPECT_TRUE(tables.contains(QStringLiteral("Stock3")));
    EXPECT_FALSE(tables.contains(QStringLiteral("Stock2")));
    EXPECT_EQ(column("Name"), (QStringList{"Apple", "Pear", "Leek", "Kale", "Plum", "Fig"}));
}

// The Access conversion from the File menu: the new library opens with one
// node per table.
TEST_F(ToolsThroughMenus, AccessConversionOpensTheNewLibrary)
{
    ScriptedDialogs d;
    d.expectModal("FormConversionMDB", [&](QDialog& dialog) {
        auto& w = static_cast<TFormConversionMDB&>(dialog);
        showAndShoot(w, QStringLiteral("conversion-open"));
        EXPECT_FALSE(w.ButtonFindPath->isEnabled());
        // The file dialog is opened by a button of this window, so its answer is registered here,
        // just before the click.
        d.expectOpenFile(FixturePath(QStringLiteral("mdb/indexTestV2000.mdb")));
        QTest::mouseClick(w.ButtonSelectmdb, Qt::LeftButton);
        EXPECT_TRUE(w.ButtonFindPath->isEnabled());
        shot(&w, QStringLiteral("conversion-chosen"));
        // The name is given without extension; the library found open at the end is Converted.Qel.
        d.expectSaveFile(exeFile(QStringLiteral("Converted")));
        d.expectMessage(QStringLiteral("已经生成新的信息库文件"), IDOK, QStringLiteral("转换成功"));
        QTest::mouseClick(w.ButtonFindPath, Qt::LeftButton);
        return dialog.result();
    });
    // The command stands in the Tools menu, not in the File menu.
    EXPECT_FALSE(form->MenuFile->actions().contains(form->MenuConversionMDB));
    QAction* command = menuItem(form->MenuTools, QStringLiteral("转换Access数据库"));
    ASSERT_EQ(command, form->MenuConversionMDB);
    command->trigger();
    shot(form.get(), QStringLiteral("conversion-done"));
    EXPECT_EQ(SystemInfo.LibPath, exeFile(QStringLiteral("Converted.Qel")));
    EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("Converted")));
    QStringList nodes;
    for (int i = 0; i < form->TreeTemplate->topLevelItemCount(); ++i)
        nodes << form->TreeTemplate->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes, (QStringList{"Table1", "Table2", "Table3"}));
    EXPECT_TRUE(form->MenuTools->isEnabled());
}

// "与Excel文件交换数据" from the Tools menu: a GBK CSV file is imported into
// the node's table through the field map (its key numbering itself), the
// grid shows the new rows, and the grid is exported to a CSV file again.
TEST_F(ToolsThroughMenus, ExcelAndCsvExchangeWindowImportsAndExports)
{
    const QString source = exeFile(QStringLiteral("new goods.csv"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first row holds a comma inside quotes, the second Chinese text with a space, all
        // written as GBK bytes. The IDs 77 and 78 are not taken over: the identity column goes on
        // with 7 and 8.
        f.write(ToGbk(QStringLiteral("ID,Name,Kind,qty\r\n77,\"Pear, big\",fruit,4\r\n78,青 菜,veg,6\r\n")));
    }
    const QString exported = exeFile(QStringLiteral("all goods.csv"));
    // The checks inside the handler run only if the window opens; this flag turns a window that
    // did not open into a failure.
    bool shown = false;
    {
        ScriptedDialogs d;
        d.expectModal("FormGridAndExcel", [&](QDialog& dialog) {
            auto& w = static_cast<TFormGridAndExcel&>(dialog);
            showAndShoot(w, QStringLiteral("grid-and-excel"));
            shown = true;
            EXPECT_EQ(w.ComboBoxGridName->currentText(), QStringLiteral("(主表)"));
            EXPECT_FALSE(w.ButtonCsvIn->isEnabled());
            d.expectOpenFile(source);
            QTest::mouseClick(w.ButtonCsvInPath, Qt::LeftButton);
            EXPECT_TRUE(w.ButtonCsvIn->isEnabled());
            // Names equal with case are mapped; "qty" is not Qty.
            QStringList sources;
            // The map has one row per table field, in the order ID, Name, Kind, Qty, Code, and its
            // column 1 names the file's column. Qty finds no source because the file says qty, and
            // Code because the file has no such column.
            for (int r = 0; r < w.StringGridFieldsRep->rowCount(); ++r)
                sources << w.StringGridFieldsRep->item(r, 1)->text();
            EXPECT_EQ(sources, (QStringList{"ID", "Name", "Kind", "", ""}));
            shot(&w, QStringLiteral("grid-and-excel-mapped"));
            d.expectMessage(QStringLiteral("导入成功！"), IDOK, QStringLiteral("信息导入"));
            QTest::mouseClick(w.ButtonCsvIn, Qt::LeftButton);
            d.expectSaveFile(exported);
            d.expectMessage(QStringLiteral("数据导出成功！"), IDOK, QStringLiteral("表格数据到Excel文件"));
            QTest::mouseClick(w.ButtonCsvOut, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        form->MenuGridAndExcel->trigger();
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(FormGridAndExcel, nullptr);
    EXPECT_EQ(column("Name"), (QStringList{"Apple", "Pear", "Leek", "Kale", "Plum", "Fig", "Pear, big", "青 菜"}));
    EXPECT_EQ(column("ID"), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // mid(6) drops the six original rows and leaves the values of the two imported ones.
    EXPECT_NE(column("Qty").mid(6), (QStringList{"4", "6"})) << "the unmapped qty stays out";
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->rowCount(), 8);
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export is read as UTF-8, unlike the GBK file that was imported. The comma needs the
    // quotes around "Pear, big", and the space gets "青 菜" quoted as well, while fruit and veg stay
    // bare.
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\"Pear, big\",fruit"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"青 菜\",veg"))) << text.toStdString();
}

}  // namespace
