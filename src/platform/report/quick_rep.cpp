/*
 * Runs a report from layout to output. Prepare lays the report out into pages_, which Print hands
 * to the current print target and ExportToFilter to a filter; both lay out first if that has not
 * been done. Preview lets a handler attach a preview control before the layout starts. Event
 * handlers, expression bindings and data set adapters are kept in maps keyed by object pointer,
 * for lookup by control or data set. The printer choice is held per report and copied to a
 * session-wide setting, from which new reports start.
 */
#include "platform/report/quick_rep.h"

#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/print/printing.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_export.h"
#include "platform/report/printer_setup_dialog.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_render.h"

#include <QDialog>
#include <QPagedPaintDevice>

namespace {

// Printed pages go to a printer of the system.
class PrinterTarget : public TQRPrintTarget {
public:
    bool PrintPages(const TReportDocument& pages, const TQRPrinterSettings& settings, QString& error) override
    {
        // A file name takes precedence over a printer name, and this path needs no system printer
        // at all.
        if (!settings.OutputFileName.isEmpty()) {
            // A PDF file holds one copy, whatever the number of copies.
            if (!WriteReportPdf(pages, settings.OutputFileName, &error)) {
                // Both values go into one arg() call, so a "%2" inside the file name is not
                // mistaken for the second placeholder.
                error = QStringLiteral("不能写入文件“%1”：%2").arg(settings.OutputFileName, error);
                return false;
            }
            return true;
        }
        // Printing that cannot be loaded says why, rather than that there is no printer.
        std::unique_ptr<SystemPrinter> printer;
        try {
            printer = CreateSystemPrinter();
        } catch (const Exception& e) {
            error = e.Message;
            return false;
        }
        if (SystemPrinterNames().isEmpty()) {
            error = QStringLiteral("没有安装打印机，无法打印。请在“页面设置”中选择打印到PDF文件。");
            return false;
        }
        if (!settings.PrinterName.isEmpty())
            printer->setPrinterName(settings.PrinterName);
        printer->setFullPage(true);
        printer->setCopyCount(qMax(1, settings.Copies));
        printer->setDocName(pages.title);
        // Rendering returns nothing that is checked here; a failure shows up afterwards in
        // failed().
        RenderPages(printer->device(), pages);
        if (printer->failed()) {
            error = QStringLiteral("打印失败。");
            return false;
        }
        return true;
    }
};

// Null selects the built-in printer target. The pointer is not owned, so a target set here must
// outlive its use or be reset with null.
TQRPrintTarget* g_target = nullptr;

// The printer (or PDF file) last chosen in a printer set-up: like the
// system's one printer object, it stays chosen for every report that
// follows in this session.
TQRPrinterSettings& sessionPrinter()
{
    static TQRPrinterSettings settings;
    return settings;
}

// Paper sizes of the report format (TQRPaperSize) that Qt knows by id.
const QList<QPair<int, QPageSize::PageSizeId>>& paperIds()
{
    // PrinterSetup offers the sizes in this order. A report code without a pair here ends up on
    // the dialog's custom entry.
    static const QList<QPair<int, QPageSize::PageSizeId>> ids = {
        {1, QPageSize::Letter},  {3, QPageSize::Tabloid}, {4, QPageSize::Ledger}, {5, QPageSize::Legal},
        {7, QPageSize::Executive}, {8, QPageSize::A3},    {9, QPageSize::A4},     {11, QPageSize::A5},
        {12, QPageSize::B4},     {13, QPageSize::B5},     {14, QPageSize::Folio}, {20, QPageSize::Comm10E},
        {19, QPageSize::Envelope9}, {21, QPageSize::Envelope11}, {22, QPageSize::Envelope12},
        {23, QPageSize::Envelope14}};
    return ids;
}

} // namespace

TQRPrintTarget& ReportPrintTarget()
{
    static PrinterTarget printer;
    return g_target ? *g_target : printer;
}

void SetReportPrintTarget(TQRPrintTarget* target) { g_target = target; }

TQuickRep::TQuickRep(const QString& className, QObject* parent) : QObject(parent)
{
    // The registration comes before the creation by class name. When that name yields no TControl,
    // a plain TQuickRep component takes its place.
    RegisterReportClasses();
    report_ = dynamic_cast<TControl*>(CreateComponent(className, nullptr));
    if (!report_)
        report_ = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr));
    // The printer and the file carry over from the session, the number of copies does not.
    printer_.PrinterName = sessionPrinter().PrinterName;
    printer_.OutputFileName = sessionPrinter().OutputFileName;
}

TQuickRep::~TQuickRep()
{
    delete report_;
}

void TQuickRep::SetOnPrint(TControl* printable, TPrintEvent handler)
{
    // An empty handler removes the entry, and OnPrintOf returns an empty handler for a missing
    // one, so callers need to test just for emptiness.
    if (handler)
        onPrint_[printable] = std::move(handler);
    else
        onPrint_.erase(printable);
}

TQuickRep::TPrintEvent TQuickRep::OnPrintOf(const TControl* printable) const
{
    auto it = onPrint_.find(printable);
    return it == onPrint_.end() ? TPrintEvent() : it->second;
}

void TQuickRep::ClearOnPrint() { onPrint_.clear(); }

void TQuickRep::SetOnLoadCustomImage(TControl* printable, TLoadCustomImageEvent handler)
{
    if (handler)
        onLoadCustomImage_[printable] = std::move(handler);
    else
        onLoadCustomImage_.erase(printable);
}

TLoadCustomImageEvent TQuickRep::OnLoadCustomImageOf(const TControl* printable) const
{
    auto it = onLoadCustomImage_.find(printable);
    return it == onLoadCustomImage_.end() ? TLoadCustomImageEvent() : it->second;
}

void TQuickRep::BindExpression(TControl* expr, const QString& name, const QVariant& value)
{
    // The first binding of a control creates its table; binding the same name again replaces the
    // value.
    bindings_[expr].insert(name, value);
}

QHash<QString, QVariant> TQuickRep::ExpressionBindings(const TControl* expr) const
{
    auto it = bindings_.find(expr);
    return it == bindings_.end() ? QHash<QString, QVariant>() : it->second;
}

TReportDataSource* TQuickRep::DataSourceOf(QObject* dataSet)
{
    if (!dataSet)
        return nullptr;
    // The resolver is asked on each call and its answer is not cached, so it can override an
    // adapter made earlier. When it returns null the lookup goes on.
    if (DataSourceResolver)
        if (TReportDataSource* s = DataSourceResolver(dataSet))
            return s;
    auto it = adapters_.find(dataSet);
    if (it != adapters_.end())
        return it->second.get();
    auto* ds = qobject_cast<TDataSet*>(dataSet);
    if (!ds)
        return nullptr;
    // The map owns the adapter and the caller gets a plain pointer, which stays valid until the
    // data set is destroyed or the report goes. Later calls for the same data set return the same
    // adapter.
    auto adapter = std::make_unique<TDataSetReportSource>(ds);
    TReportDataSource* out = adapter.get();
    adapters_.emplace(dataSet, std::move(adapter));
    // A data set freed while the report lives takes its adapter along.
    connect(dataSet, &QObject::destroyed, this, [this, dataSet] { adapters_.erase(dataSet); });
    return out;
}

void TQuickRep::Preview()
{
    if (!OnPreview) {
        Prepare();
        return;
    }
    OnPreview(*this);
    // Prepared for printing only: the pages are laid out when printed.
    if (!preview_)
        return;
    // The preview is attached by now, so the signals that Prepare emits arrive while it is in
    // place. Exceptions other than EAbort pass through to the caller.
    try {
        Prepare();
    } catch (const EAbort&) {
        // A start-page event ended the run: the pages laid out stay shown.
    }
    // The preview call returns when the preview's window has closed.
    if (!ModalPreview)
        return;
    // preview_ is tested again because handlers run during the layout and may have detached it. A
    // preview whose window is not a QDialog is not run modally.
    if (auto* dialog = qobject_cast<QDialog*>(preview_ ? preview_->window() : nullptr))
        Dialogs().showModal(*dialog);
}

void TQuickRep::Prepare()
{
    // Set before the layout, so a run ended by an exception still counts as prepared, and Print
    // then puts out the pages finished so far instead of starting over.
    prepared_ = true;
    pages_.pages.clear();
    // Listeners drop the old pages before the first PageAvailable of the new run arrives.
    emit PagesCleared();
    auto pageDone = [this](int page) { emit PageAvailable(page); };
    auto progress = [this](int percent) { emit ProgressUpdate(percent); };
    LayoutReport(*this, pages_, pageDone, progress);
}

void TQuickRep::ClearPages()
{
    // Replaces the whole document, not just its pages, and clears the flag so that the next Print
    // or export lays the report out again.
    pages_ = TReportDocument();
    prepared_ = false;
    emit PagesCleared();
}

bool TQuickRep::Print()
{
    if (!prepared_)
        Prepare();
    QString error;
    // On failure the target fills in the error text shown here, and AfterPrint is not called.
    if (!ReportPrintTarget().PrintPages(pages_, printer_, error)) {
        ShowError(error, QStringLiteral("打印"));
        return false;
    }
    if (AfterPrint)
        AfterPrint(*this);
    return true;
}

bool TQuickRep::PrinterSetup()
{
    QList<int> codes;
    QStringList names;
    for (const auto& [qr, id] : paperIds()) {
        codes << qr;
        names << QPageSize(id).name();
    }
    QString defaultPrinter;
    const QStringList printers = SystemPrinterNames(&defaultPrinter);
    TPersistent* page = SubObject<TPersistent>(report_, QStringLiteral("Page"));
    const QSizeF size = ReportPageSize(report_);
    TQRPrinterSetupDialog dialog(printers, codes, names);
    // The system's default printer is proposed just when neither name is set. With an empty
    // printer name and "a.pdf" the dialog must get the empty name, or it would select a printer
    // instead of the file.
    const bool unset = printer_.PrinterName.isEmpty() && printer_.OutputFileName.isEmpty();
    dialog.SetPrinter(unset ? defaultPrinter : printer_.PrinterName, printer_.OutputFileName);
    // Without a Page object the dialog starts on 9, the code paired with A4 above.
    dialog.SetPaper(page ? GetPropValue(page, QStringLiteral("PaperSize")).toInt() : 9);
    // The orientation comes from the measured page, not from a property: 297 by 210 is landscape,
    // and a square page counts as portrait.
    dialog.SetLandscape(size.width() > size.height());
    dialog.SetCopies(printer_.Copies);
    if (Dialogs().showModal(dialog) != mrOk)
        return false;
    // The dialog leaves one of these two empty. Choosing a printer therefore clears an earlier
    // file name, which would otherwise keep sending the output to that file.
    printer_.PrinterName = dialog.PrinterName();
    printer_.OutputFileName = dialog.FileName();
    printer_.Copies = dialog.Copies();
    sessionPrinter().PrinterName = printer_.PrinterName;
    sessionPrinter().OutputFileName = printer_.OutputFileName;
    if (page) {
        // A custom paper keeps its width and length.
        SetPropValue(page, QStringLiteral("Orientation"), dialog.Landscape() ? 1 : 0);
        SetPropValue(page, QStringLiteral("PaperSize"), dialog.Paper());
    }
    return true;
}

void TQuickRep::ExportToFilter(TQRExportFilter& filter)
{
    if (!prepared_)
        Prepare();
    filter.Export(pages_);
}

void TQuickRep::SetPreviewControl(TQRPreview* preview)
{
    // Stored before SetReport is called, so PreviewControl() already returns the new preview
    // during that call. Null just detaches.
    preview_ = preview;
    if (preview)
        preview->SetReport(this);
}

TQRPreview* TQuickRep::PreviewControl() const { return preview_; }
