/*
 * Draws a chart as a bitmap, SVG, PDF or into a given painter, and makes the chart views, all
 * through functions looked up in the "charts" module. The picture functions settle the size first
 * and then share PaintChart(), which falls back to a placeholder when the module is not available.
 * Creating a view throws in that case, so ShowChartIn() can count on the module.
 */
#include "platform/chart/chart_pictures.h"
#include "platform/chart/chart.h"
#include "platform/chart/module/chart_view.h"

#include "platform/components/metafile.h"
#include "platform/errors.h"
#include "platform/program_module.h"
#include "platform/svg/svg.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

template <class Fn>
Fn chartFunction(const char* symbol, QString* why)
{
    return ProgramModuleFunction<Fn>("charts", symbol, why);
}

QSize chartSize(const TDBChart& chart, QSize size)
{
    // A size with either side at zero or below is replaced as a whole by the chart's own. Each
    // side is then at least 16, so 200 x 5 becomes 200 x 16.
    if (size.isEmpty())
        size = QSize(chart.Width(), chart.Height());
    return size.expandedTo(QSize(16, 16));
}

}  // namespace

TDBChartView* CreateChartView(QWidget* parent)
{
    QString why;
    static const auto create = chartFunction<QelorCreateChartView>("qelorCreateChartView", &why);
    if (!create)
        throw Exception(QStringLiteral("图形组件无法加载：%1").arg(why));
    return create(parent);
}

void ShowChartIn(TDBChartView* view, TDBChart* chart)
{
    // A view exists only when the module is loaded.
    static const auto show = chartFunction<QelorSetViewChart>("qelorSetViewChart", nullptr);
    show(view, chart);
}

void PaintChart(TDBChart& chart, QPainter& painter, const QRectF& target)
{
    static const auto paint = chartFunction<QelorPaintChart>("qelorPaintChart", nullptr);
    if (paint)
        paint(&chart, &painter, &target);
    else
        DrawPicturePlaceholder(painter, target.toAlignedRect(), QStringLiteral("Chart"));
}

QImage ChartBitmap(TDBChart& chart, QSize size)
{
    size = chartSize(chart, size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChart(chart, painter, QRectF(QPointF(0, 0), size));
    // The painter has to finish before the image it draws on is handed out.
    painter.end();
    return image;
}

QByteArray ChartSvg(TDBChart& chart, QSize size)
{
    size = chartSize(chart, size);
    return WriteSvg(size, QRectF(QPointF(0, 0), QSizeF(size)),
                    [&](QPainter& painter) { PaintChart(chart, painter, QRectF(QPointF(0, 0), size)); });
}

QByteArray ChartPdf(TDBChart& chart, QSize size)
{
    size = chartSize(chart, size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels at 96 per inch become points at 72 per inch: 640 pixels make a page 480 points wide.
    // With the resolution set to 96, the chart is then drawn in its own pixel units.
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96), QPageSize::Point));
    QPainter painter(&pdf);
    PaintChart(chart, painter, QRectF(QPointF(0, 0), size));
    // Ending the painter completes the PDF; the buffer's bytes must not be taken before that.
    painter.end();
    return buffer.data();
}

QByteArray BmpBytes(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return buffer.data();
}
