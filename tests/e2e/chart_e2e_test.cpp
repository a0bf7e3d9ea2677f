// A chart made as a user makes one, through the real menus and buttons,
// offscreen: a node's "新建信息分析", a bar series over the grid's Qty in the
// designer, "保存"; then the library is closed and opened again and the chart
// opens from the node's chart list with one bar per record.
#include "../core/core_fixture.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "main_window_driver.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_pictures.h"
#include "platform/chart/module/chart_view.h"
#include "platform/grid/db_grid_eh.h"
#include "reports/chart_edit_dlg.h"
#include "reports/chart_edit_controls.h"
#include "reports/form_chart.h"
#include "test_support.h"

#include <QAction>
#include <QBarSet>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// Designs a chart through the real windows, saves it, reopens the library and reads the bars of
// the stored chart. SetUp creates the data module before the main window and writes a library with
// three records; openNode() brings the window to the state both halves of the test start from. The
// windows are modal, so the work in them happens in handlers queued before the click that opens
// them, with the designer's handler nested in that of the chart window. Results leave the handlers
// through captured variables that are checked afterwards.
class ChartEndToEnd : public CoreSandbox {
protected:
    std::unique_ptr<TMainForm> form;
    QString lib;

    void SetUp() override
    {
        CoreSandbox::SetUp();
        CreateDataModule();
        form = std::make_unique<TMainForm>();
        lib = exeFile("Shop.Qel");
        MakeShopLibrary(*form, lib, "CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int)",
                        "INSERT INTO Goods VALUES (1,'Apple',3),(2,'Pear',8),(3,'Plum',12)");
    }
    // Data sets are closed while the window still exists, and the window goes before the data
    // module, the reverse of SetUp. The null check covers a set-up that ended before the module
    // was there.
    void TearDown() override
    {
        if (DataMdl)
            DataMdl->CloseAll();
        form.reset();
        FreeDataModule();
        CoreSandbox::TearDown();
    }
    void openNode()
    {
        OpenLibraryFromFileMenu(*form, lib);
        ClickTreeNode(*form, QStringLiteral("商品"));
        ASSERT_TRUE(DataMdl->Tabledoc->Active());
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // An action has no area to click, so the mouse goes to the button the tool bar made for it.
    // The action must belong to that bar, or widgetForAction returns null.
    static void clickAction(QToolBar* bar, QAction* action) { click(bar->widgetForAction(action)); }
};

}  // namespace

TEST_F(ChartEndToEnd, AChartMadeFromTheMenusReopensFromTheNodesChartList)
{
    ShowMainWindow(*form);
    OpenLibraryFromFileMenu(*form, lib);
    // A node made by the program points at its objects by its own ID and may
    // design charts.
    DataMdl->ADOConnection->Execute("UPDATE Template SET DecisionID = 1, Chart = 1, ChartCanEdit = 1 WHERE ID = 1");
    // The row was changed by plain SQL, past the tables already open; closing and reopening the
    // library makes the program read it again.
    form->MenuFileCloseLib->trigger();
    openNode();

    // Looked up by object name, so a changed caption does not break the test.
    QAction* newChart = nullptr;
    for (QAction* a : form->PopupMenuChart->actions())
        if (a->objectName() == QLatin1String("MenuItemNewChart"))
            newChart = a;
    ASSERT_NE(newChart, nullptr);
    bool designed = false;
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("注意不要与其他图形分析同名"), QStringLiteral("销量图"));
        d.expectModal("FormChart", [&](QDialog& dialog) {
            auto& w = static_cast<TFormChart&>(dialog);
            w.show();
            QCoreApplication::processEvents();
            // Queued before the set-up button is clicked below, since that click opens the
            // designer and returns only after it closes.
            d.expectModal("ChartEditDlg", [&](QDialog& designer) {
                auto& dlg = static_cast<TChartEditDlg&>(designer);
                dlg.show();
                QCoreApplication::processEvents();
                dlg.ComboBoxSeries->setCurrentIndex(1);
                d.expectInput(QStringLiteral("请为该数列指定一个名称"), QStringLiteral("数量"));
                click(dlg.ButtonAddSeriers);
                dlg.PageControlChart->setCurrentIndex(1);  // "数列", its page "数据"
                QCoreApplication::processEvents();
                dlg.ComboBoxYField->showPopup();  // the list of value fields fills as it opens
                dlg.ComboBoxYField->hidePopup();
                // Typed keys are added to the text already there, so the box is emptied first.
                dlg.ComboBoxYField->lineEdit()->clear();
                QTest::keyClicks(dlg.ComboBoxYField->lineEdit(), QStringLiteral("Qty"));
                dlg.ComboBoxLabelField->lineEdit()->clear();
                QTest::keyClicks(dlg.ComboBoxLabelField->lineEdit(), QStringLiteral("Name"));
                click(dlg.ButtonShowData);
                // Taken while the designer is open: one point for each of the three Goods records.
                // The null test comes first because there may be no current series.
                designed = CurSeries && CurSeries->Count() == 3;
                click(dlg.OKBtn);
                return int(mrOk);
            });
            clickAction(w.ToolBarDecision, w.ToolButtonChartSetup);
            clickAction(w.ToolBarDecision, w.BitBtnSaveChart);
            w.close();
            return int(mrOk);
        });
        newChart->trigger();
    }
    EXPECT_TRUE(designed);
    // The global pointer must be cleared once the window has closed.
    EXPECT_EQ(FormChart, nullptr);

    form->MenuFileCloseLib->trigger();
    openNode();
    // Exactly one stored chart is expected, which also makes row 0 of the list below valid.
    ASSERT_EQ(DataMdl->TableDecision->RecordCount(), 1);
    QList<double> bars;
    {
        ScriptedDialogs d;
        d.expectModal("FormChart", [&](QDialog& dialog) {
            auto& w = static_cast<TFormChart&>(dialog);
            // If there is not exactly one series, or it has no bar set, the list stays empty and
            // the comparison below fails without a null being used.
            if (w.DBChart()->SeriesCount() == 1)
                if (QBarSet* set = w.DBChartView->QtBarSet(w.DBChart()->Series(0)))
                    for (int i = 0; i < set->count(); ++i)
                        bars << set->at(i);
            w.close();
            return int(mrOk);
        });
        // The list under the tree: a double click on the chart's row.
        form->DBGridChartTitleClick(nullptr);
        // Lets the list finish its pending updates before the position of its row is measured.
        QApplication::processEvents();
        TDBGridEh* list = form->DBGridChart;
        // visualRect gives viewport coordinates, so the double click is sent to the viewport and
        // not to the grid itself.
        const QRect row = list->visualRect(list->model()->index(0, list->Columns[0]->ModelColumn()));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    }
    // The Qty values of the three records in table order, which shows that the field binding was
    // stored with the chart.
    EXPECT_EQ(bars, (QList<double>{3, 8, 12}));
    form->MenuFileCloseLib->trigger();
    form->hide();
}
