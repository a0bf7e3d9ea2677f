#pragma once
// Saving and printing a whole grid: its visible columns with their titles and
// every row (not only the selection), as the grid shows their texts.
//   export: rich text, HTML, CSV, plain text (Excel workbooks are written by
//           the exchange subsystem's workbook writer, reached through
//           ExchangeService::ExportGridToWorkbook);
//   print:  pages fitted to the page width, in colour, a title above.
#include "platform/grid/grid_roles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPagedPaintDevice;
class TDBGridEh;

// The content of a grid at one moment.
struct GridContent {
    QStringList titles;                 // the visible columns' titles ("|" levels joined with blanks)
    QList<TGridFieldKind> kinds;
    QList<int> widths;                  // pixels
    QList<QStringList> texts;           // per row, the shown texts
    QList<QVariantList> values;         // per row, the typed values (invalid for NULL)
};
GridContent ReadGridContent(TDBGridEh& grid);

enum class GridExportFormat { None, Excel, RichText, Html, Csv, Text };

// The export of the save dialog's filter entry (1 to 5; 6 and others: none).
GridExportFormat GridExportFormatOfFilter(int filterIndex);
QString GridExportExtension(GridExportFormat format);
// The file name to write: "." and the extension are appended when the last
// three characters differ from it, ignoring case (an Excel name ending in
// ".xlsx" is kept as it is).
QString GridExportFileName(const QString& fileName, GridExportFormat format);

// The save dialog's filter of "表格信息另存为...".
QString GridExportFilter();

// Writes the content to `path` in any format but Excel (replacing a file
// there only when the whole file was written). Throws EInOutError on failure.
void ExportGridContent(const GridContent& content, GridExportFormat format, const QString& path);

// Text forms (UTF-8), also used by the file writers.
QByteArray GridContentAsCsv(const GridContent& content);
QByteArray GridContentAsText(const GridContent& content);
QByteArray GridContentAsHtml(const GridContent& content, const QString& title = {});
QByteArray GridContentAsRtf(const GridContent& content);

// Paints the content on the pages of `device` (a printer or a PDF writer)
// with `title` above the first page's table; returns the number of pages.
int PaintGridPages(QPagedPaintDevice& device, const GridContent& content, const QString& title);
