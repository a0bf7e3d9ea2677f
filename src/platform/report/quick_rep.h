#pragma once
// The run-time report: a report component (class TQuickRep or a descendant,
// with its bands and printables in the component model) and what running it
// needs beyond its stored properties: its events, the print events of its
// printables, the values bound to its expressions, where its data comes
// from, its printer settings and the pages it was laid out into.
//
// The report is laid out once (Prepare) into pages; the connected preview,
// printing, picture export and the exports all render those pages.
#include "platform/components/picture_load.h"
#include "platform/report/report_data.h"
#include "platform/report/report_pages.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

class TControl;
class TQRPreview;
class TQRExportFilter;

// Printer settings of a report (chosen in its printer set-up dialog).
struct TQRPrinterSettings {
    QString PrinterName;  // empty: the system's default printer
    QString OutputFileName;  // not empty: the pages are printed into this PDF file
    int Copies = 1;
};

// Where printed pages go. The default sends them to a printer; tests and
// the help generator install their own.
class TQRPrintTarget {
public:
    virtual ~TQRPrintTarget() = default;
    // Prints the pages; false (with `error`) when they could not be printed.
    virtual bool PrintPages(const TReportDocument& pages, const TQRPrinterSettings& settings, QString& error) = 0;
};
// The print target in force (a printer unless one was installed); nullptr
// restores the printer.
TQRPrintTarget& ReportPrintTarget();
void SetReportPrintTarget(TQRPrintTarget* target);

class TQuickRep : public QObject {
    Q_OBJECT
public:
    // Creates the report component of `className` (owner none).
    explicit TQuickRep(const QString& className = QStringLiteral("TQuickRep"), QObject* parent = nullptr);
    ~TQuickRep() override;

    TControl* Report() const { return report_; }

    // Events. OnPreview replaces the default preview (which only lays the
    // report out); OnStartPage runs before each page and may end the run by
    // throwing EAbort; AfterPrint runs after the pages were printed.
    std::function<void(TQuickRep&)> OnPreview;
    std::function<void(TQuickRep&)> OnStartPage;
    std::function<void(TQuickRep&)> AfterPrint;

    // The print event of a printable: changes the text it prints.
    using TPrintEvent = std::function<void(TControl* Sender, QString& Value)>;
    void SetOnPrint(TControl* printable, TPrintEvent handler);
    TPrintEvent OnPrintOf(const TControl* printable) const;
    void ClearOnPrint();

    // The custom picture loader of a picture printable (TQRDBImageEx): asked
    // to build the picture when no known format matches the field's bytes.
    void SetOnLoadCustomImage(TControl* printable, TLoadCustomImageEvent handler);
    TLoadCustomImageEvent OnLoadCustomImageOf(const TControl* printable) const;

    // Values bound to "[name]" in an expression object's expression.
    void BindExpression(TControl* expr, const QString& name, const QVariant& value);
    QHash<QString, QVariant> ExpressionBindings(const TControl* expr) const;

    // The data source of a data-set reference (a data set of platform/db
    // gets an adapter); a resolver set here is asked first.
    std::function<TReportDataSource*(QObject* dataSet)> DataSourceResolver;
    TReportDataSource* DataSourceOf(QObject* dataSet);
    // Data sets named in expressions ("Name.Field") that are not referenced
    // by the report or its printables are looked up here.
    std::function<QObject*(const QString& name)> FindDataSetByName;

    // Runs the report's preview: without OnPreview it only lays the report
    // out. With it, OnPreview prepares the report; when it connected a
    // preview control, the report is laid out into it and the call returns
    // when the preview's window has closed (shown modally through the dialog
    // service); otherwise the pages are laid out when printed.
    void Preview();
    // Whether Preview waits for the preview's window to close (a window
    // shown without blocking keeps the report alive itself).
    bool ModalPreview = true;
    // Lays the report out into Pages(), telling the connected preview about
    // every page and the progress.
    void Prepare();
    bool Prepared() const { return prepared_; }
    const TReportDocument& Pages() const { return pages_; }
    // Forgets the pages (the next print or export lays the report out again).
    void ClearPages();
    // Prints the pages (laid out first when there are none), then AfterPrint.
    // A print that fails shows its error, does not run AfterPrint and
    // returns false.
    bool Print();
    // The printer set-up dialog; true when accepted (the page settings then
    // follow the chosen paper and orientation). The chosen printer or PDF
    // file also becomes the printer of every report created afterwards.
    bool PrinterSetup();
    TQRPrinterSettings& PrinterSettings() { return printer_; }
    // Writes the pages through an export filter (laid out first when needed).
    void ExportToFilter(TQRExportFilter& filter);

    // The preview control that shows the pages as they are laid out.
    void SetPreviewControl(TQRPreview* preview);
    TQRPreview* PreviewControl() const;

    // While a run lays out: the page number (from 1), else 0.
    int PageNumber() const { return pageNumber_; }
    // Set by the layout.
    void setPageNumber(int n) { pageNumber_ = n; }

signals:
    // A layout starts (or the pages were forgotten): no page is available.
    void PagesCleared();
    void PageAvailable(int pageNumber);
    void ProgressUpdate(int percent);

private:
    TControl* report_ = nullptr;
    std::map<const TControl*, TPrintEvent> onPrint_;
    std::map<const TControl*, TLoadCustomImageEvent> onLoadCustomImage_;
    std::map<const TControl*, QHash<QString, QVariant>> bindings_;
    std::map<QObject*, std::unique_ptr<TReportDataSource>> adapters_;
    TQRPrinterSettings printer_;
    TReportDocument pages_;
    bool prepared_ = false;
    QPointer<TQRPreview> preview_;
    int pageNumber_ = 0;
};

// Lays a report out into `pages` (the engine behind TQuickRep::Prepare).
// `pageDone` is told about each finished page, `progress` about the share
// of detail records done (0 to 100). An error or an abort of a start-page
// event ends the layout; the pages finished until then stay.
void LayoutReport(TQuickRep& report, TReportDocument& pages, const std::function<void(int page)>& pageDone = {},
                  const std::function<void(int percent)>& progress = {});

// Page size of a report in report pixels (paper size, orientation, units).
QSizeF ReportPageSize(const TControl* report);
// A length in the report's units (millimetres, inches, ...) in report pixels.
double ReportUnitsToPx(const TControl* report, double value);
