// The whole road through the real main window, offscreen: open a library
// file from the File menu, click a node in the tree, edit a cell with the
// keyboard, save with the navigator, close, reopen and find the value in the
// database.
#include "../core/core_fixture.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "dataview/dataset_grid_model.h"
#include "dataview/db_navigator.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/grid/db_grid_eh.h"
#include "test_support.h"
#include "tree/main_window_tree.h"
#include "../tree/component_stream_fixture.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"
#include "platform/report/quick_rep.h"
#include "reports/form_rpt_show.h"
#include "reports/report_temp.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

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
        CreateEmptyLibrary(lib);
        // The library's system tables, one table and one node.
        {
            ScriptedDialogs d;
            d.allowUnexpected = true;
            SystemInfo.LibPath = lib;
            form->OpenLib(lib);
        }
        TADOConnection& db = *DataMdl->ADOConnection;
        db.Execute("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int)");
        db.Execute("INSERT INTO Goods VALUES (1,'Apple',3),(2,'Pear',8)");
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID]) VALUES (1,0,'商品',1,0,'Goods',1,1,1)");
        db.Execute("DELETE FROM SysOptions");
        db.Execute("INSERT INTO SysOptions (TreeHide, HidePP) VALUES (0, 1)");
        form->MenuFileCloseLibClick();
    }
    void TearDown() override
    {
        if (DataMdl)
            DataMdl->CloseAll();
        form.reset();
        FreeDataModule();
        CoreSandbox::TearDown();
    }

    void openFromFileMenu()
    {
        ScriptedDialogs d;
        d.expectOpenFile(lib);
        d.allowUnexpected = true;
        form->MenuFileOpenLib->trigger();
        ASSERT_EQ(SystemInfo.LibPath, lib);
    }
    void clickNode(const QString& name)
    {
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
            if ((*it)->text(0) == name)
                node = *it;
        ASSERT_NE(node, nullptr);
        form->TreeTemplate->scrollToItem(node);
        const QRect r = form->TreeTemplate->visualItemRect(node);
        QTest::mouseClick(form->TreeTemplate->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(form->TreeTemplate->currentItem(), node);
    }
    int column(const QString& field)
    {
        for (int c = 0; c < form->dataViewState->DocGridModel->columnCount(); ++c)
            if (form->dataViewState->DocGridModel->headerData(c, Qt::Horizontal, FieldNameRole).toString() == field)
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
    ASSERT_EQ(form->dataViewState->DocGridModel->rowCount(), 2);

    // Edit the name of the second record with the keyboard.
    TDBGridEh* grid = form->DBGridDocs;
    const int nameCol = column("Name");
    ASSERT_GE(nameCol, 0);
    grid->setFocus();
    grid->setCurrentIndex(form->dataViewState->DocGridModel->index(1, nameCol));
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
    EXPECT_EQ(form->dataViewState->DocGridModel->data(form->dataViewState->DocGridModel->index(1, nameCol)).toString(), QStringLiteral("Kiwi"));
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

// The node's input window from the main window's command: type into its edit,
// close it, and the value is in the library file.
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
        form->MenuModeInput->trigger();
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

// The node's grid as a temporary report from the report menu, stored as a
// report of the node, then opened from the report menu in the preview and
// printed. With QELOR_SCREENSHOTS set, both windows are saved as pictures there.
TEST_F(EndToEnd, GridReportStoredOpenedAndPrinted)
{
    struct Printed : TQRPrintTarget {
        QStringList texts;
        bool PrintPages(const TReportDocument& doc, const TQRPrinterSettings&, QString&) override
        {
            for (const TReportPage& page : doc.pages)
                for (const TPageItem& it : page.items)
                    if (it.kind == TPageItem::Text)
                        texts << it.text;
            return true;
        }
    } printed;
    SetReportPrintTarget(&printed);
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

    form->MenuGridToRep->trigger();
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
            w.close();
            return int(mrOk);
        });
        form->MenuInfoDocShow->trigger();
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(printed.texts, (QStringList{"商品", "ID", "Name", "Qty", "1", "Apple", "3", "2", "Pear", "8"}));
    SetReportPrintTarget(nullptr);
    form->MenuFileCloseLib->trigger();
    form->hide();
}
