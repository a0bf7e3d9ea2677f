#pragma once
// Rendering report pages: onto any painter (the preview, printers, PDF and
// pictures), with the painter's coordinates in report pixels.
#include "platform/report/report_pages.h"

#include <QImage>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Paints a page's items; the painter's coordinates are report pixels.
void PaintReportPage(QPainter& painter, const TReportPage& page);
// The page as a picture of its size in report pixels times `scale`, white behind.
QImage RenderPageImage(const TReportPage& page, double scale = 1.0);
// Renders every page onto a paged device (a printer or a PDF writer), one
// device page per report page, sized and oriented like it.
void RenderPages(QPagedPaintDevice& device, const TReportDocument& document);
// Writes the pages as a PDF file; false (with `error`) when it cannot be written.
bool WriteReportPdf(const TReportDocument& document, const QString& fileName, QString* error = nullptr);
