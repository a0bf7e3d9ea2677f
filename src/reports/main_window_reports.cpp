// The main window's report commands.
#include "core/main_window.h"
#include "platform/grid/db_grid_eh.h"
#include "reports/report_runner.h"
#include "reports/report_temp.h"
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

void TMainForm::ToolButtonGridToRepClick() { ShowGridTemporaryReport(DBGridDocs, this); }
