#pragma once
// Printing: the system's printers, a printer to draw pages on, Qt's print
// dialog and print previews. Qt Print Support lives in a module of its own
// (platform/print/module/), loaded here with the first use.
#include "platform/print/module/print_module.h"

#include <memory>

// The names of the system's printers, and in `defaultName` the default one;
// none when there are none or printing cannot be loaded.
QStringList SystemPrinterNames(QString* defaultName = nullptr);

// A printer at the printer's resolution (or the screen's). Throws when
// printing cannot be loaded, as the functions below do.
std::unique_ptr<SystemPrinter> CreateSystemPrinter(bool highResolution = true);
// Qt's print dialog on `printer`, not yet shown.
std::unique_ptr<QDialog> CreatePrintDialog(SystemPrinter& printer, QWidget* parent);
// Qt's print preview window on `printer`, not yet shown: `paint` draws its
// pages each time the preview asks for them.
std::unique_ptr<QDialog> CreatePrintPreviewDialog(SystemPrinter& printer, QWidget* parent, const PagePainter& paint);
// A print preview widget on `printer`, a child of `parent`. It draws on the
// printer, so it goes before the printer does.
std::unique_ptr<PrintPreview> CreatePrintPreview(SystemPrinter& printer, QWidget* parent, const PagePainter& paint);
