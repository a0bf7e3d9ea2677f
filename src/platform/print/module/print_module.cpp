/*
 * Wraps Qt's printer, print dialog and previews behind plain interfaces and C-named functions that
 * are looked up by name at run time. qelorCreatePrinter makes the printer first; the dialog and
 * preview functions take that same object and work on the QPrinter inside it, so settings made
 * through the interface and in a dialog meet in one place. The printer must outlive the dialogs
 * and previews made on it. What the create functions return belongs to the caller.
 */
#include "platform/print/module/print_module.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class Printer final : public SystemPrinter {
public:
    explicit Printer(bool highResolution)
        : printer_(highResolution ? QPrinter::HighResolution : QPrinter::ScreenResolution)
    {
    }
    QPrinter& printer() { return printer_; }

    QPagedPaintDevice& device() override { return printer_; }
    void setPrinterName(const QString& name) override { printer_.setPrinterName(name); }
    QString printerName() const override { return printer_.printerName(); }
    void setNativeFormat() override { printer_.setOutputFormat(QPrinter::NativeFormat); }
    void setPdfFile(const QString& fileName) override
    {
        // The format is set on its own because a file name alone selects PDF only when it ends in
        // ".pdf".
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(fileName);
    }
    bool toPdf() const override { return printer_.outputFormat() == QPrinter::PdfFormat; }
    QString outputFileName() const override { return printer_.outputFileName(); }
    int resolution() const override { return printer_.resolution(); }
    void setFullPage(bool full) override { printer_.setFullPage(full); }
    void setColor(bool color) override { printer_.setColorMode(color ? QPrinter::Color : QPrinter::GrayScale); }
    void setCopyCount(int copies) override { printer_.setCopyCount(copies); }
    int copyCount() const override { return printer_.copyCount(); }
    void setDocName(const QString& name) override { printer_.setDocName(name); }
    bool failed() const override { return printer_.printerState() == QPrinter::Error; }

private:
    QPrinter printer_;
};

// Every SystemPrinter is one of this module's (qelorCreatePrinter makes them all).
QPrinter* qprinter(SystemPrinter* printer) { return &static_cast<Printer*>(printer)->printer(); }

class Preview final : public PrintPreview {
public:
    Preview(QPrinter* printer, QWidget* parent, const PagePainter& paint)
        : widget_(new QPrintPreviewWidget(printer, parent))
    {
        // The painter is copied into the connection, as the caller's may be gone when the widget
        // next asks for its pages. With the widget as context the connection ends with it.
        QObject::connect(widget_, &QPrintPreviewWidget::paintRequested, widget_,
                         [paint](QPrinter* p) { paint(*p); });
    }
    // The widget draws on the printer: it goes first.
    ~Preview() override { delete widget_.data(); }
    QWidget* widget() override { return widget_; }
    int pageCount() const override { return widget_ ? widget_->pageCount() : 0; }
    void updatePreview() override
    {
        if (widget_)
            widget_->updatePreview();
    }

private:
    // Becomes null when the parent deletes the widget first; then the destructor deletes nothing,
    // pageCount gives 0 and updatePreview does nothing.
    QPointer<QPrintPreviewWidget> widget_;
};

}  // namespace

extern "C" Q_DECL_EXPORT void qelorPrinterNames(QStringList* names, QString* defaultName)
{
    // Names are added to the caller's list without clearing it.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        *names << info.printerName();
    if (defaultName)
        *defaultName = QPrinterInfo::defaultPrinterName();
}

extern "C" Q_DECL_EXPORT SystemPrinter* qelorCreatePrinter(bool highResolution)
{
    return new Printer(highResolution);
}

extern "C" Q_DECL_EXPORT QDialog* qelorCreatePrintDialog(SystemPrinter* printer, QWidget* parent)
{
    return new QPrintDialog(qprinter(printer), parent);
}

extern "C" Q_DECL_EXPORT QDialog* qelorCreatePrintPreviewDialog(SystemPrinter* printer, QWidget* parent,
                                                                const PagePainter* paint)
{
    auto* dialog = new QPrintPreviewDialog(qprinter(printer), parent);
    // Copies the function itself, not the pointer, since the dialog paints later, when the
    // caller's object may no longer exist.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [paint = *paint](QPrinter* p) { paint(*p); });
    return dialog;
}

extern "C" Q_DECL_EXPORT PrintPreview* qelorCreatePrintPreview(SystemPrinter* printer, QWidget* parent,
                                                               const PagePainter* paint)
{
    return new Preview(qprinter(printer), parent, *paint);
}
