#pragma once
// The Qt Charts view of a TDBChart. The view reads the chart's stored
// properties and its series' points and builds the Qt chart from them; a
// change of the chart or of a series rebuilds it once the event loop runs
// (or at once through QtChart()). Qt Charts draws in two dimensions: the
// 3D, wall, bevel and depth settings are kept on the chart but drawn flat,
// as are the few others it has no means for (legend shadow and dividing
// lines, tick lengths, axis positions, mark frames and arrows).
#include <QByteArray>
#include <QChartView>
#include <QHash>
#include <QImage>
#include <QPointer>

class QAbstractSeries;
class QPainter;
class TChartSeries;
class TDBChart;

class TDBChartView : public QChartView {
    Q_OBJECT
public:
    explicit TDBChartView(QWidget* parent = nullptr);

    // The chart shown (not owned); nullptr shows an empty chart.
    void SetChart(TDBChart* chart);
    TDBChart* Chart() const { return chart_; }

    // The Qt chart, rebuilt first when the chart changed since.
    QChart* QtChart();
    // The Qt series that draws a chart series (nullptr when it is not drawn,
    // as an inactive series). Bar series share one Qt bar series: each
    // chart series is one bar set of it (QtBarSet).
    QAbstractSeries* QtSeries(const TChartSeries* series);
    class QBarSet* QtBarSet(const TChartSeries* series);
    // The drawn title (0) and foot (1): the box of its frame and pattern,
    // and the text inside it (nullptr when that title is not shown).
    class QGraphicsRectItem* QtTitleBox(int which);
    class QGraphicsSimpleTextItem* QtTitleText(int which);
    void Rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    QPointer<TDBChart> chart_;
    bool dirty_ = true;
    bool scheduled_ = false;
    QHash<const TChartSeries*, QAbstractSeries*> series_;
    QHash<const TChartSeries*, class QBarSet*> barSets_;
    class QGraphicsRectItem* titles_[2] = {nullptr, nullptr};
    class QGraphicsSimpleTextItem* titleTexts_[2] = {nullptr, nullptr};
    // Something is placed at the view's size (titles, the picture): a
    // resize draws the chart again.
    bool sized_ = false;
};

// The chart drawn at `size` (the chart's own size when empty) on white.
QImage ChartBitmap(TDBChart& chart, QSize size = QSize());
// The chart as an SVG document / a one-page PDF document of its size.
QByteArray ChartSvg(TDBChart& chart, QSize size = QSize());
QByteArray ChartPdf(TDBChart& chart, QSize size = QSize());
// Draws the chart into `target` of a painter (printing, picture exports).
void PaintChart(TDBChart& chart, QPainter& painter, const QRectF& target);
// A BMP file of an image (the file's bytes).
QByteArray BmpBytes(const QImage& image);
