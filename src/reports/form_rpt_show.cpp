/*
 * Runs the preview window around the run-time report in QuickReportPrv, which the print setup,
 * export and placeholder methods use and which they leave alone while it is null. The first show
 * event disables the main window and logs the opening, and the close event undoes the one and logs
 * the other. The flags shown_ and closed_ let each half run once, and reportName_ carries the name
 * from the first log entry to the second.
 */
#include "reports/form_rpt_show.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/report/report_bands.h"
#include "reports/report_runner.h"

#include <QCloseEvent>
#include <QTextEdit>


TFormRptShow::TFormRptShow(QWidget* owner) : TReportShowForm(owner, QStringLiteral("FormRptShow"), QStringLiteral("显示与打印"))
{
    RichEditMapQRRich = new QTextEdit(this);
    RichEditMapQRRich->setObjectName(QStringLiteral("RichEditMapQRRich"));
    RichEditMapQRRich->setLineWrapMode(QTextEdit::NoWrap);
    RichEditMapQRRich->setFont(QFont(QStringLiteral("宋体")));
    RichEditMapQRRich->hide();
    setWindowState(Qt::WindowMaximized);
}

TFormRptShow::~TFormRptShow()
{
    // The global is cleared only while it still points here, so the end of an older window does
    // not wipe the pointer to a newer one.
    if (FormRptShow == this)
        FormRptShow = nullptr;
}

void TFormRptShow::RichTextOption()
{
    if (QuickReportPrv)
        FillRichTextPlaceholders(*QuickReportPrv, *RichEditMapQRRich->document());
}

void TFormRptShow::QRExprOption()
{
    if (QuickReportPrv)
        FillExpressionPlaceholders(*QuickReportPrv);
}

void TFormRptShow::QRExprOptionOne(TControl* Expr)
{
    if (QuickReportPrv)
        FillExpressionPlaceholder(*QuickReportPrv, Expr);
}

void TFormRptShow::BitBtnPrintSetupClick()
{
    // New printer settings can change the page layout, so the pages are prepared again, but only
    // when the setup returns true.
    if (QuickReportPrv && QuickReportPrv->PrinterSetup())
        QuickReportPrv->Prepare();
}

void TFormRptShow::BitBtnPrintClick() { PrintWithScripts(); }

void TFormRptShow::ToolButtonSaveAsClick()
{
    if (!QuickReportPrv)
        return;
    // The four filters and the four extensions stand in the same order; a new format needs its
    // entry at the same place in both.
    ExportReport(*QuickReportPrv,
                 QStringLiteral("Text files (*.txt)|*.TXT|Htm  files (*.htm)|*.HTM|Csv files(*.csv)|*.CSV|Rtf files(*.rtf)|*.RTF"),
                 {QStringLiteral(".txt"), QStringLiteral(".htm"), QStringLiteral(".csv"), QStringLiteral(".rtf")});
}

void TFormRptShow::lastPageChanged(int page) { RptShowLastPage = page; }

void TFormRptShow::FormShow()
{
    // Show events also come after a window was hidden or minimized; only the first one counts.
    if (shown_)
        return;
    shown_ = true;
    if (MainFormWidget())
        MainFormWidget()->setEnabled(false);
    if (!SystemInfo.IRDOption || !DataMdl)
        return;
    // The window shows before the report is loaded: its name is the current report row's.
    TDataSet* table = DataMdl->TableQRep;
    // With no open table, no row or no such field the name stays empty and the entry is logged all
    // the same.
    const TField* name = table && table->Active() && !table->IsEmpty() ? table->FindField(QStringLiteral("QRName")) : nullptr;
    reportName_ = name ? name->AsString() : QString();
    DataMdl->AppendLog(QStringLiteral("打开报表"), ReportLogItem(reportName_), QString());
}

void TFormRptShow::FormClose()
{
    // A window closed without having been shown never disabled the main window, so there is
    // nothing to undo or log.
    if (!shown_ || closed_)
        return;
    closed_ = true;
    if (MainFormWidget())
        MainFormWidget()->setEnabled(true);
    if (SystemInfo.IRDOption && DataMdl)
        DataMdl->AppendLog(QStringLiteral("关闭报表"), ReportLogItem(reportName_), QString());
}

void TFormRptShow::showEvent(QShowEvent* event)
{
    TReportShowForm::showEvent(event);
    FormShow();
}

void TFormRptShow::closeEvent(QCloseEvent* event)
{
    FormClose();
    TReportShowForm::closeEvent(event);
}
