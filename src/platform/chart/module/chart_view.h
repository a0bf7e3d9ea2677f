#pragma once
// The Qt Charts view of a TDBChart. It is in the chart module
// (libqelor_charts.so), loaded with the first chart shown or drawn: the
// program makes a view through CreateChartView (chart_pictures.h) and calls
// nothing of the class but what is inline here. The view reads the chart's
// stored properties and its series' points and builds the Qt chart from them; a
// change of the chart or of a series rebuilds it once the event loop runs
// (or at once through QtChart()). Qt Charts draws in two dimensions: the
// 3D, wall, bevel and depth settings are kept on the chart but drawn flat,
// as are the few others it has no means for (legend shadow and dividing
// lines, tick lengths, axis positions, mark frames and arrows).
#include "platform/chart/chart.h"

#include <QByteArray>
#include <QChartView>
#include <QHash>
#include <QImage>
#include <QPointer>

class QAbstractSeries;
class QPainter;
class TChartSeries;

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

// What the chart module exports besides the class (chart_pictures.h holds
// the program's side of them).
extern "C" {
using QelorCreateChartView = TDBChartView* (*)(QWidget* parent);
using QelorSetViewChart = void (*)(TDBChartView* view, TDBChart* chart);
using QelorPaintChart = void (*)(TDBChart* chart, QPainter* painter, const QRectF* target);
}
