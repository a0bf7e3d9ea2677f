#include "reports/form_rpt_show.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/report/report_bands.h"
#include "platform/rtf/rtf.h"
#include "reports/report_placeholders.h"
#include "reports/report_runner.h"

#include <QCloseEvent>
#include <QTextEdit>

namespace {

// Where the placeholders of the current report find their data.
PlaceholderData placeholderData(TControl* report)
{
    PlaceholderData data;
    const TPropInfo* p = report->FindProp(QStringLiteral("DataSet"));
    auto* own = p ? qobject_cast<TDataSet*>(report->slotReference(p->Index)) : nullptr;
    data.plain = own ? own : (DataMdl ? DataMdl->Tabledoc : nullptr);
    data.table = [](const QString& table) -> TDataSet* {
        TDataSource* src = DataMdl ? DataMdl->GetDetailDataSource(table) : nullptr;
        return src ? src->DataSet() : nullptr;
    };
    return data;
}


} // namespace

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
    if (FormRptShow == this)
        FormRptShow = nullptr;
}

void TFormRptShow::RichTextOption()
{
    if (!QuickReportPrv)
        return;
    TControl* report = QuickReportPrv->Report();
    const PlaceholderData data = placeholderData(report);
    QList<TControl*> objects = ChildrenOfClass(report, QStringLiteral("TQRRichText"));
    for (TQRBandType type : {TQRBandType::rbTitle, TQRBandType::rbSummary, TQRBandType::rbColumnHeader})
        objects += ChildrenOfClass(ReportBand(report, type), QStringLiteral("TQRRichText"));
    for (TControl* object : objects) {
        auto* lines = SubObject<TStrings>(object, QStringLiteral("Lines"));
        if (!lines)
            continue;
        QTextDocument* work = RichEditMapQRRich->document();
        ReadRtf(lines->Text().toUtf8(), *work);
        ReplaceRichTextPlaceholders(*work, data);
        lines->SetText(QString::fromLatin1(WriteRtf(*work)));
    }
}

void TFormRptShow::QRExprOption()
{
    if (!QuickReportPrv)
        return;
    TControl* report = QuickReportPrv->Report();
    if (HasBand(report, TQRBandType::rbDetail))
        return;
    QList<TControl*> objects = ChildrenOfClass(report, QStringLiteral("TQRExpr"));
    for (TQRBandType type : {TQRBandType::rbTitle, TQRBandType::rbSummary, TQRBandType::rbPageHeader,
                             TQRBandType::rbPageFooter})
        objects += ChildrenOfClass(ReportBand(report, type), QStringLiteral("TQRExpr"));
    for (TControl* object : objects)
        QRExprOptionOne(object);
}

void TFormRptShow::QRExprOptionOne(TControl* Expr)
{
    if (!QuickReportPrv)
        return;
    const QString expression = GetPropValue(Expr, QStringLiteral("Expression")).toString();
    BindExpressionPlaceholders(expression, placeholderData(QuickReportPrv->Report()),
                               [Expr](const QString& name, const QVariant& value) {
                                   QuickReportPrv->BindExpression(Expr, name, value);
                               });
}

void TFormRptShow::BitBtnPrintSetupClick()
{
    if (QuickReportPrv && QuickReportPrv->PrinterSetup())
        QuickReportPrv->Prepare();
}

void TFormRptShow::BitBtnPrintClick() { PrintWithScripts(); }

void TFormRptShow::ToolButtonSaveAsClick()
{
    if (!QuickReportPrv)
        return;
    ExportReport(*QuickReportPrv,
                 QStringLiteral("Text files (*.txt)|*.TXT|Htm  files (*.htm)|*.HTM|Csv files(*.csv)|*.CSV|Rtf files(*.rtf)|*.RTF"),
                 {QStringLiteral(".txt"), QStringLiteral(".htm"), QStringLiteral(".csv"), QStringLiteral(".rtf")});
}

void TFormRptShow::lastPageChanged(int page) { RptShowLastPage = page; }

void TFormRptShow::FormShow()
{
    if (shown_)
        return;
    shown_ = true;
    if (MainFormWidget())
        MainFormWidget()->setEnabled(false);
    if (!SystemInfo.IRDOption || !DataMdl)
        return;
    // The window shows before the report is loaded: its name is the current report row's.
    TDataSet* table = DataMdl->TableQRep;
    const TField* name = table && table->Active() && !table->IsEmpty() ? table->FindField(QStringLiteral("QRName")) : nullptr;
    reportName_ = name ? name->AsString() : QString();
    DataMdl->AppendLog(QStringLiteral("打开报表"), ReportLogItem(reportName_), QString());
}

void TFormRptShow::FormClose()
{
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
