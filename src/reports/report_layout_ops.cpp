#include "reports/report_layout_ops.h"

#include "core/frame_access.h"

// Until the layout operations are built each entry point says so in the
// status bar.
namespace {
void SayNotYet(const char* what)
{
    if (QStatusBar* bar = MainFormStatusBar())
        bar->showMessage(QString::fromUtf8(what) + QStringLiteral("在此版本中尚未提供。"));
}
}  // namespace

QList<QPair<QString, bool>> ReportImportFieldList(const QString&, bool)
{
    SayNotYet("导入字段");
    return {};
}

void ImportReportFields(TFormQRDesign&, const ReportFieldsImportRequest&)
{
    SayNotYet("导入字段");
}

bool RunReportBatchMoveCopy(TFormQRDesign&, const ReportBatchRequest&)
{
    SayNotYet("区间控件批量移动/复制操作");
    return false;
}
