#pragma once
// The program's side of the chart module (module/chart_view.h): views made
// through it, and the chart drawn as a picture. The module, with Qt Charts
// and the libraries it needs, is loaded with the first chart shown or drawn.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;
class QWidget;
class TDBChart;
class TDBChartView;

// A view in `parent` showing no chart yet; throws Exception naming the
// module when it cannot be loaded.
TDBChartView* CreateChartView(QWidget* parent);
// Shows `chart` in the view (not owned; nullptr shows an empty chart).
void ShowChartIn(TDBChartView* view, TDBChart* chart);

// The chart drawn at `size` (the chart's own size when empty) on white.
QImage ChartBitmap(TDBChart& chart, QSize size = QSize());
// The chart as an SVG document / a one-page PDF document of its size.
QByteArray ChartSvg(TDBChart& chart, QSize size = QSize());
QByteArray ChartPdf(TDBChart& chart, QSize size = QSize());
// Draws the chart into `target` of a painter (printing, picture exports);
// without the module it draws the placeholder of a picture that cannot be
// drawn.
void PaintChart(TDBChart& chart, QPainter& painter, const QRectF& target);
// A BMP file of an image (the file's bytes).
QByteArray BmpBytes(const QImage& image);
