#include "reports/report_settings_entry.h"

#include "core/frame_access.h"

void ShowReportSettings(TFormQRDesign* designer)
{
    (void)designer;  // the dialog's owner, once there is a dialog
    if (QStatusBar* bar = MainFormStatusBar())
        bar->showMessage(QStringLiteral("报表设置（页面、报表带与数据源）在此版本中尚未提供。"));
}
