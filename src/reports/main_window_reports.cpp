// The main window's report commands.
#include "core/main_frame.h"
#include "reports/reports_controller.h"
#include "params/panels_controller.h"
#include "inputwindow/form_input.h"
#include "platform/grid/db_grid_eh.h"
#include "reports/report_designer_entry.h"
#include "reports/report_from_design.h"
#include "reports/report_runner.h"
#include "reports/report_temp.h"
#include "reports/form_rpt_show.h"
#include "tree/node_objects.h"

void ReportsController::MenuInfoDocShowClick()
{
    // False means the node's report cannot be opened now, and the command ends without showing
    // anything.
    if (!BeginOpenNodeObject(frame_, NodeObjectKind::Report))
        return;
    ShowCurrentReport();
}

void ReportsController::MenuItemPrintAllClick()
{
    if (!BeginOpenNodeObject(frame_, NodeObjectKind::Report))
        return;
    PrintCurrentReportForAllRecords();
}

// The leading :: picks the free function of the same name; without it the method would call itself
// without end.
bool ReportsController::PrintCurrentReport() { return ::PrintCurrentReport(); }

void ReportsController::MakeReportFromDesign(const TControl* designPanel, QWidget* owner)
{
    InputDesignToReport(designPanel, owner);
}

void ReportsController::ShowFormQRDesign() { ShowReportDesigner(nullptr, TReportDesignerUse::Finish); }

void ReportsController::ToolButtonGridToRepClick() { ShowGridTemporaryReport(frame_.DBGridDocs, &frame_); }

void ReportsController::BringInputAndReportWindowsToFront()
{
    // The casts give the two pointers one common type for the list. A null or hidden window is
    // skipped. The preview comes second, so when both are visible it ends up on top and active.
    for (QWidget* window : {static_cast<QWidget*>(FormInput), static_cast<QWidget*>(FormRptShow)})
        if (window && window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
}

void ReportsController::FreeToolWindowsAtClose()
{
    // The run-time report (and with it nothing else: its preview is modal and
    // closed by then), then the command panel.
    FreeQuickReportPrv();
    // The panel belongs to the controller of this frame, so it is reached through the frame and
    // not through a global.
    PanelsOf(frame_).FreeCommandPanel();
}
