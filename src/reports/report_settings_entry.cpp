#include "reports/report_settings_entry.h"

#include "core/main_window.h"

#include <QStatusBar>

void ShowReportSettings(TFormQRDesign* designer)
{
    (void)designer;  // the dialog's owner, once there is a dialog
    if (MainForm && MainForm->StatusBar)
        MainForm->StatusBar->showMessage(QStringLiteral("报表设置（页面、报表带与数据源）在此版本中尚未提供。"));
}
