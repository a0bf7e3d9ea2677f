// The main window's report commands.
#include "core/main_window.h"
#include "platform/grid/db_grid_eh.h"
#include "reports/report_runner.h"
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

#include <QStatusBar>

void TMainForm::ToolButtonGridToRepClick()
{
    if (StatusBar)
        StatusBar->showMessage(QStringLiteral("根据当前表格生成报表在此版本中不可用。"));
}
