/*
 * Loads a stored report into one global run-time report, fills it with current data and then
 * previews or prints it. Printing loads the report first and then runs it between its scripts;
 * previewing only remembers the stored bytes and loads them when the preview event fires, because
 * the work document belongs to the preview window. Both ways go through the same preparation:
 * reset, load, bind the data set, fill placeholders, attach wrap handlers. Local cleanup objects
 * free the report and window on every exit, exceptions included. DataMdl supplies the data sets,
 * the scripts and the log.
 */
#include "reports/report_runner.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_preview.h"
#include "reports/form_rpt_show.h"
#include "reports/report_blob.h"
#include "reports/report_placeholders.h"
#include "platform/rtf/rtf.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>

TQuickReportPrv* QuickReportPrv = nullptr;
TFormRptShow* FormRptShow = nullptr;
int RptShowLastPage = 0;

namespace {

const QString kNotReady = QStringLiteral("当前报表没有设置完毕！请选择表格界面。");
const QString kOpenCaption = QStringLiteral("打开报表");

// Returns null both when the control has no such property and when the reference is unset.
QObject* refOf(const TControl* c, const char* name)
{
    const TPropInfo* p = c->FindProp(QString::fromLatin1(name));
    return p ? c->slotReference(p->Index) : nullptr;
}

// Does nothing when the control lacks the property.
void setRef(TControl* c, const char* name, QObject* target)
{
    if (const TPropInfo* p = c->FindProp(QString::fromLatin1(name)))
        c->setSlotReference(p->Index, target);
}


// Frees the current preview window (closing it first, so that it runs its
// closing steps) and clears its global.
void freePreviewWindow()
{
    if (TFormRptShow* window = FormRptShow) {
        window->close();
        window->FormClose();
        delete window;
    }
    FormRptShow = nullptr;
}

// Whether the current report row has a stored report.
bool currentRowHasReport()
{
    TDataSet* t = DataMdl ? DataMdl->TableQRep : nullptr;
    if (!t || !t->Active() || t->IsEmpty())
        return false;
    TField* f = t->FindField(QStringLiteral("QRep"));
    return f && !f->IsNull();
}

// Where the placeholders of a report find their data.
PlaceholderData placeholderData(TControl* report)
{
    // Names without a table part use the report's own data set, or the master when it has none.
    // LoadQRRep decides that binding, so this is called after loading.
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

// Watches the Esc key while every record is printed: held from its press to its release.
class EscapeWatcher : public QObject {
public:
    // Installed on the application, so the key is seen whichever object has the focus.
    EscapeWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscapeWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool held() const { return held_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat produces releases as well as presses while the key is down; without this
            // test `held_` would flicker during a long press.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                held_ = event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool held_ = false;
};

} // namespace

QString ReportLogItem(const QString& reportName)
{
    return QStringLiteral("[") + CurrentTemplateText(QStringLiteral("Name")) + QStringLiteral("]节点\\") + reportName;
}

QString ReportPrintSummary(TControl* report)
{
    QStringList lines{QStringLiteral("报表内容摘要:")};
    QList<TControl*> texts = ChildrenOfClass(report, QStringLiteral("TQRDBText"));
    texts += ChildrenOfClass(ReportBand(report, TQRBandType::rbTitle), QStringLiteral("TQRDBText"));
    texts += ChildrenOfClass(ReportBand(report, TQRBandType::rbDetail), QStringLiteral("TQRDBText"));
    for (TControl* c : texts) {
        const QString fieldName = GetPropValue(c, QStringLiteral("DataField")).toString();
        auto* ds = qobject_cast<TDataSet*>(refOf(c, "DataSet"));
        // A closed or empty data set, or an unknown field, still gives a line, such as "Price="
        // with nothing after it.
        const TField* f = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(fieldName) : nullptr;
        lines << fieldName + QLatin1Char('=') + (f ? f->AsString() : QString());
    }
    return lines.join(QStringLiteral("\r\n"));
}

StoredReport CurrentStoredReport()
{
    StoredReport stored;
    TDataSet* table = DataMdl ? DataMdl->TableQRep : nullptr;
    if (!table || !table->Active() || table->IsEmpty())
        return stored;
    // Means only that a row exists. Whether its bytes form a readable report is found out in
    // LoadQRRep.
    stored.found = true;
    stored.name = table->FieldByName(QStringLiteral("QRName"))->AsString();
    stored.bytes = table->FieldByName(QStringLiteral("QRep"))->AsBytes();
    return stored;
}

void FillRichTextPlaceholders(TQuickReportPrv& report, QTextDocument& work)
{
    TControl* r = report.Report();
    const PlaceholderData data = placeholderData(r);
    QList<TControl*> objects = ChildrenOfClass(r, QStringLiteral("TQRRichText"));
    for (TQRBandType type : {TQRBandType::rbTitle, TQRBandType::rbSummary, TQRBandType::rbColumnHeader})
        objects += ChildrenOfClass(ReportBand(r, type), QStringLiteral("TQRRichText"));
    for (TControl* object : objects) {
        auto* lines = SubObject<TStrings>(object, QStringLiteral("Lines"));
        if (!lines)
            continue;
        ReadRtf(lines->Text().toUtf8(), work);
        ReplaceRichTextPlaceholders(work, data);
        // The filled text overwrites the template in the control, so its placeholders are gone.
        // Filling again for another record needs a fresh load, which prepare() does.
        lines->SetText(QString::fromLatin1(WriteRtf(work)));
    }
}

void FillExpressionPlaceholders(TQuickReportPrv& report)
{
    TControl* r = report.Report();
    // Reports with a detail band keep their expressions unbound here.
    if (HasBand(r, TQRBandType::rbDetail))
        return;
    QList<TControl*> objects = ChildrenOfClass(r, QStringLiteral("TQRExpr"));
    for (TQRBandType type : {TQRBandType::rbTitle, TQRBandType::rbSummary, TQRBandType::rbPageHeader,
                             TQRBandType::rbPageFooter})
        objects += ChildrenOfClass(ReportBand(r, type), QStringLiteral("TQRExpr"));
    for (TControl* object : objects)
        FillExpressionPlaceholder(report, object);
}

void FillExpressionPlaceholder(TQuickReportPrv& report, TControl* expr)
{
    const QString expression = GetPropValue(expr, QStringLiteral("Expression")).toString();
    // Values are bound to this one control, so a name used in two expressions is bound once for
    // each of them. The Expression property itself is not changed.
    BindExpressionPlaceholders(expression, placeholderData(report.Report()),
                               [&report, expr](const QString& name, const QVariant& value) {
                                   report.BindExpression(expr, name, value);
                               });
}

// ---------------------------------------------------------------- TQuickReportPrv

TQuickReportPrv::TQuickReportPrv(QObject* parent) : TQuickRep(QStringLiteral("TQuickReportPrv"), parent)
{
    ApplyRunTimeReportDefaults(Report());
    OnPreview = [this](TQuickRep& s) { QuickRepPreview(s); };
    OnStartPage = [this](TQuickRep& s) { QuickRepStartPage(s); };
    AfterPrint = [this](TQuickRep& s) { QuickRepAfterPrint(s); };
    // Looks DataMdl up at each call, so a name resolves to null while there is no data module.
    FindDataSetByName = [](const QString& name) -> QObject* { return DataMdl ? DataMdl->FindComponent(name) : nullptr; };
}

TQuickReportPrv::~TQuickReportPrv()
{
    // Another instance may be the current one, so the global is cleared only when it points to
    // this object.
    if (QuickReportPrv == this)
        QuickReportPrv = nullptr;
}

void TQuickReportPrv::QuickRepInit() { ResetReport(Report(), false); }

bool TQuickReportPrv::LoadQRRep(const StoredReport& stored)
{
    loadFailed_ = false;
    // A missing row sets the failure flag as well, but shows no message, unlike a damaged report.
    if (!stored.found) {
        loadFailed_ = true;
        return false;
    }
    // Stored before the bytes are read, because the error message below names the report; the
    // print log uses it later.
    reportName_ = stored.name;
    QString error;
    if (!ReadReportBlob(stored.bytes, Report(), &error)) {
        // A damaged report is reported and neither shown nor printed.
        loadFailed_ = true;
        MessageBox(QStringLiteral("报表“%1”的格式已损坏，不能显示或打印。\n%2").arg(reportName_, error), kOpenCaption,
                   MB_OK | MB_ICONERROR);
        return false;
    }
    // A data set that came with the report is kept and only an absent one is replaced by the
    // master. Without a detail band even a stored reference is dropped, and plain placeholder
    // names then fall back to the master in placeholderData().
    if (HasBand(Report(), TQRBandType::rbDetail)) {
        if (!refOf(Report(), "DataSet"))
            setRef(Report(), "DataSet", DataMdl->Tabledoc);
    } else {
        setRef(Report(), "DataSet", nullptr);
    }
    return true;
}

bool TQuickReportPrv::prepare(const StoredReport& stored, QTextDocument& work, bool showing)
{
    // The order matters: the reset clears the previous report, loading sets the data set that
    // placeholder lookup reads, and the handlers go on controls that exist only after loading.
    QuickRepInit();
    if (!LoadQRRep(stored))
        return false;
    FillRichTextPlaceholders(*this, work);
    FillExpressionPlaceholders(*this);
    // Word wrap of printed values, by class and place.
    auto wrapText = [this](TControl* c, QString& v) { QRDBTextPrint(c, v); };
    auto wrapExpr = [this](TControl* c, QString& v) { QRExprPrint(c, v); };
    struct Place {
        TControl* container;
        bool text, expr;
    };
    TControl* r = Report();
    // Each row tells whether data texts and expressions of that container are wrapped. For
    // printing (`showing` false) data texts are wrapped everywhere listed except the summary, and
    // no expression is. Page header expressions are not wrapped in either case, and controls of
    // the column header band get no handler because it is not in the list.
    const QList<Place> places = {
        {r, true, showing},
        {ReportBand(r, TQRBandType::rbPageHeader), true, false},
        {ReportBand(r, TQRBandType::rbPageFooter), true, showing},
        {ReportBand(r, TQRBandType::rbTitle), true, showing},
        {ReportBand(r, TQRBandType::rbDetail), true, showing},
        {ReportBand(r, TQRBandType::rbSummary), showing, showing},
    };
    for (const Place& p : places) {
        if (p.text)
            for (TControl* c : ChildrenOfClass(p.container, QStringLiteral("TQRDBText")))
                SetOnPrint(c, wrapText);
        if (p.expr)
            for (TControl* c : ChildrenOfClass(p.container, QStringLiteral("TQRExpr")))
                SetOnPrint(c, wrapExpr);
    }
    return true;
}

bool TQuickReportPrv::LoadForPrinting(const StoredReport& stored)
{
    // The rich-text work document takes the preview's work font.
    QTextDocument work;
    work.setDefaultFont(QFont(QStringLiteral("宋体")));
    return prepare(stored, work, false);
}

void TQuickReportPrv::QuickRepPreview(TQuickRep&)
{
    // A window left from an earlier preview is closed first, since the global holds only one.
    freePreviewWindow();
    FormRptShow = new TFormRptShow(nullptr);
    FormRptShow->show();
    // The window must exist by now because its rich edit provides the work document. When loading
    // is refused the window goes away again and no preview control is set.
    if (!prepare(preview_, *FormRptShow->RichEditMapQRRich->document(), true)) {
        freePreviewWindow();
        return;
    }
    SetPreviewControl(FormRptShow->QRPreview);
}

void TQuickReportPrv::QuickRepStartPage(TQuickRep&)
{
    TDataSet* master = DataMdl ? DataMdl->Tabledoc : nullptr;
    // Unsaved edits of the master stop the print: Abort() leaves by an exception, so callers rely
    // on their cleanup objects to free the report.
    if (master && (master->State() == dsEdit || master->State() == dsInsert)) {
        MessageBox(QStringLiteral("请先保存数据，然后再打印"), QStringLiteral("打印提示"), MB_OK);
        Abort();
    }
}

void TQuickReportPrv::QuickRepAfterPrint(TQuickRep&)
{
    // The summary reads the fields at this moment, so it describes the record that is current once
    // printing is over.
    if (SystemInfo.IRDOption && DataMdl)
        DataMdl->AppendLog(QStringLiteral("打印报表"), ReportLogItem(reportName_), ReportPrintSummary(Report()));
}

void TQuickReportPrv::QRDBTextPrint(TControl* Sender, QString& Value)
{
    // An auto-sized control keeps its value in one piece, because its width is not a limit to wrap
    // to.
    if (GetPropValue(Sender, QStringLiteral("AutoSize")).toBool())
        return;
    Value = WrapToWidth(Value, FontToQFont(SubObject<TPersistent>(Sender, QStringLiteral("Font"))), Sender->Width());
}

void TQuickReportPrv::QRExprPrint(TControl* Sender, QString& Value) { QRDBTextPrint(Sender, Value); }

// ---------------------------------------------------------------- openers

TQuickReportPrv* NewQuickReportPrv()
{
    // Deletes the previous instance, so a pointer kept from an earlier call is invalid afterwards.
    FreeQuickReportPrv();
    QuickReportPrv = new TQuickReportPrv();
    return QuickReportPrv;
}

void FreeQuickReportPrv()
{
    delete QuickReportPrv;
    QuickReportPrv = nullptr;
}

void PrintWithScripts()
{
    TQuickReportPrv* report = QuickReportPrv;
    if (!report)
        return;
    TControl* r = report->Report();
    auto* description = SubObject<TStrings>(r, QStringLiteral("Description"));
    const QString title = GetPropValue(r, QStringLiteral("ReportTitle")).toString();
    // Only a non-empty title replaces the description; otherwise the text already in Description
    // runs as the before-print script.
    if (!title.isEmpty() && description)
        description->SetText(title);
    // Cleared in any case, so the script text is not left behind as the report's title.
    SetPropValue(r, QStringLiteral("ReportTitle"), QString());
    // Set before the script runs, so the script can veto the print by changing it and a veto from
    // an earlier report does not carry over.
    SystemInfo.CanPrint = 1;
    const QString before = description ? description->Text() : QString();
    if (!before.trimmed().isEmpty())
        DataMdl->RunScript(before);
    // The script may also have freed the report. The global is tested because the destructor
    // clears it, while the local pointer would not show it.
    if (SystemInfo.CanPrint != 1 || !QuickReportPrv)
        return;
    // A print that failed (its error shown) is not followed by the
    // after-print script, which may record the report as printed.
    if (!report->Print())
        return;
    const QString after = r->Hint();
    if (!after.trimmed().isEmpty())
        DataMdl->RunScript(after);
}

void ShowCurrentReport() { ShowReport(CurrentStoredReport()); }

void ShowReport(const StoredReport& stored)
{
    // Nothing is loaded yet; the bytes are only kept for QuickRepPreview, which Preview() leads
    // to.
    NewQuickReportPrv()->SetPreviewReport(stored);
    struct Cleanup {
        ~Cleanup()
        {
            // The window goes before the report whose preview it shows. This runs as soon as
            // Preview() returns or throws, so Preview() has to last as long as the window is open.
            freePreviewWindow();
            FreeQuickReportPrv();
        }
    } cleanup;
    QuickReportPrv->Preview();
}

bool PrintCurrentReport() { return PrintReport(CurrentStoredReport()); }

bool PrintReport(const StoredReport& stored)
{
    TQuickReportPrv* report = NewQuickReportPrv();
    struct Cleanup {
        ~Cleanup() { FreeQuickReportPrv(); }
    } cleanup;
    // Also refuses when there was no report row, not only when the report is damaged.
    if (!report->LoadForPrinting(stored))
        return false;
    PrintWithScripts();
    // True means that the report was loaded. A print vetoed by the script or one that failed still
    // returns true, so the loop over all records goes on to the next record.
    return true;
}

void PrintCurrentReportForAllRecords()
{
    // Also guarantees that DataMdl exists, which the lines below use without a test.
    if (!currentRowHasReport()) {
        MessageBox(kNotReady, kOpenCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    TDataSet* master = DataMdl->Tabledoc;
    if (!master->Active())
        return;
    // One report for every record: read once.
    const StoredReport stored = CurrentStoredReport();
    // Enables the main window again on every exit, including an exception thrown by a print or a
    // script.
    struct Enable {
        ~Enable()
        {
            if (MainFormWidget())
                MainFormWidget()->setEnabled(true);
        }
    } enable;
    if (MainFormWidget())
        MainFormWidget()->setEnabled(false);
    EscapeWatcher escape;
    master->First();
    for (;;) {
        // Delivers waiting key events to the watcher, so it comes before the test of `held()`. A
        // short tap whose press and release both arrive here leaves `held()` false and does not
        // stop the run.
        QCoreApplication::processEvents();
        // An empty master is at its end right after First(), so nothing is printed.
        if (master->Eof() || escape.held())
            break;
        // A report that cannot be loaded would fail for each record, so the first refusal ends the
        // run. The master is tested again because a script may have closed it.
        if (!PrintReport(stored) || !master->Active())
            break;
        // The master stays on the record where the loop ends; its earlier position is not
        // restored.
        master->Next();
    }
}
