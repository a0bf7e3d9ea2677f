#pragma once
// Printing over Qt Print Support, in a module of its own (libqelor_print.so)
// loaded with the first print, printer list or print dialog, so that a start
// does not map Qt Print Support (platform/print/printing.h loads it).
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QPagedPaintDevice;
class QWidget;

// A printer of the system (Qt's printer), or a PDF file written through it.
// What draws on device() draws on its pages; the page size, orientation and
// margins are set there too.
class SystemPrinter {
public:
    virtual ~SystemPrinter() = default;
    virtual QPagedPaintDevice& device() = 0;
    virtual void setPrinterName(const QString& name) = 0;
    virtual QString printerName() const = 0;
    // Prints on the system's printer (the format a printer starts with when
    // the system has one).
    virtual void setNativeFormat() = 0;
    // Writes the pages to a PDF file.
    virtual void setPdfFile(const QString& fileName) = 0;
    virtual bool toPdf() const = 0;
    virtual QString outputFileName() const = 0;
    virtual int resolution() const = 0;
    virtual void setFullPage(bool full) = 0;
    virtual void setColor(bool color) = 0;
    virtual void setCopyCount(int copies) = 0;
    virtual int copyCount() const = 0;
    virtual void setDocName(const QString& name) = 0;
    // The printer reported an error.
    virtual bool failed() const = 0;
};

// Draws the pages of a print on a printer's device.
using PagePainter = std::function<void(QPagedPaintDevice&)>;

// A print preview on a widget of its own: the pages a PagePainter draws.
class PrintPreview {
public:
    virtual ~PrintPreview() = default;
    virtual QWidget* widget() = 0;
    virtual int pageCount() const = 0;
    // Draws the pages again (after the printer's settings changed).
    virtual void updatePreview() = 0;
};

extern "C" {
// The system's printers, and the default one when `defaultName` is given.
using QelorPrinterNames = void (*)(QStringList* names, QString* defaultName);
// A printer at the printer's resolution (high) or the screen's.
using QelorCreatePrinter = SystemPrinter* (*)(bool highResolution);
// Qt's print dialog on the printer, for the caller to show.
using QelorCreatePrintDialog = QDialog* (*)(SystemPrinter* printer, QWidget* parent);
// Qt's print preview window on the printer; `paint` draws its pages.
using QelorCreatePrintPreviewDialog = QDialog* (*)(SystemPrinter* printer, QWidget* parent, const PagePainter* paint);
// A print preview widget on the printer, a child of `parent`.
using QelorCreatePrintPreview = PrintPreview* (*)(SystemPrinter* printer, QWidget* parent, const PagePainter* paint);
}
