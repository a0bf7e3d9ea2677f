// The main window's report commands.
#include "core/main_window.h"
#include "inputwindow/form_input.h"
#include "platform/grid/db_grid_eh.h"
#include "reports/report_designer_entry.h"
#include "reports/report_runner.h"
#include "reports/report_temp.h"
#include "reports/form_rpt_show.h"
#include "tree/node_objects.h"

void TMainForm::MenuInfoDocShowClick()
{
    if (!BeginOpenNodeObject(*this, NodeObjectKind::Report))
        return;
    ShowCurrentReport();
}

void TMainForm::MenuItemPrintAllClick()
{
    if (!BeginOpenNodeObject(*this, NodeObjectKind::Report))
        return;
    PrintCurrentReportForAllRecords();
}

void TMainForm::ShowFormQRDesign() { ShowReportDesigner(nullptr, TReportDesignerUse::Finish); }

void TMainForm::ToolButtonGridToRepClick() { ShowGridTemporaryReport(DBGridDocs, this); }

void TMainForm::BringInputAndReportWindowsToFront()
{
    for (QWidget* window : {static_cast<QWidget*>(FormInput), static_cast<QWidget*>(FormRptShow)})
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
}

void TMainForm::FreeToolWindowsAtClose()
{
    // The run-time report (and with it nothing else: its preview is modal and
    // closed by then), then the command panel.
    FreeQuickReportPrv();
    FreeCommandPanel();
}
