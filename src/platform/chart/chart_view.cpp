/*
 * Draws a stored chart as a Qt chart and renders that same drawing to bitmap, SVG or PDF bytes.
 * Small helpers read stored properties by name and convert them to Qt colours, pens, brushes,
 * fonts and axes. Rebuild clears the Qt chart and fills it again from those properties, so no part
 * of the drawing is patched in place. Change signals only mark the view dirty and queue one
 * rebuild, while the accessors rebuild at once if one is due. The picture functions go through
 * PaintChart, which builds a temporary view at the wanted size and renders its scene.
 */
#include "platform/chart/chart_view.h"

#include "platform/chart/chart.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCoreApplication>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPdfWriter>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QTimer>
#include <QValueAxis>
#include <cmath>

namespace {

constexpr qint32 kClNone = 0x1FFFFFFF;

// Paths may be dotted to reach a property of a sub-object, as in "Title.Font" or
// "Gradient.Visible".
QVariant prop(const TPersistent* object, const QString& path) { return GetPropValue(object, path); }
bool flag(const TPersistent* object, const QString& path) { return prop(object, path).toBool(); }
int number(const TPersistent* object, const QString& path) { return prop(object, path).toInt(); }
// Gives null when the property does not hold an object, so callers that can do without the part
// test the result.
TPersistent* part(const TPersistent* object, const QString& path)
{
    return qvariant_cast<TPersistent*>(prop(object, path));
}

// A stored colour; invalid for clNone.
QColor colorOf(qint32 color)
{
    // The invalid QColor is the signal for "no colour": callers check isValid() and put their own
    // fallback in its place.
    if (color == kClNone)
        return QColor();
    return ColorToQColor(color);
}
QColor colorProp(const TPersistent* object, const QString& path) { return colorOf(number(object, path)); }

// The colours series take in turn when they have no colour of their own.
QColor paletteColor(int index)
{
    static const QColor colors[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                    QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128), QColor(0, 0, 128),
                                    QColor(128, 0, 0),   QColor(0, 255, 0),   QColor(128, 128, 0), QColor(128, 0, 128),
                                    QColor(192, 192, 192), QColor(0, 255, 255)};
    // The index wraps round the 14 colours, so index 14 gives the first one again. It must not be
    // negative; callers pass positions in a list or loop counters.
    return colors[index % int(std::size(colors))];
}

Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle brushStyle(int style)
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // An unknown style falls back to a solid fill instead of reading past the table. Style 1 is
    // the empty brush, which Rebuild also tests for on the back wall.
    return style >= 0 && style < int(std::size(styles)) ? styles[style] : Qt::SolidPattern;
}

// A stored pen (with Visible where the class has it).
QPen penOf(const TPersistent* pen, const QColor& fallback = QColor())
{
    if (!pen)
        return QPen(fallback);
    // Some pen classes have no Visible property, so its presence is checked first; a pen without
    // it counts as visible. A hidden pen becomes Qt::NoPen, the same result as style 5, so callers
    // need only one test for both.
    if (pen->FindProp(QStringLiteral("Visible")) && !flag(pen, QStringLiteral("Visible")))
        return QPen(Qt::NoPen);
    QColor c = colorProp(pen, QStringLiteral("Color"));
    if (!c.isValid())
        c = fallback;
    QPen out(c);
    out.setStyle(penStyle(number(pen, QStringLiteral("Style"))));
    // A negative stored width is raised to 0, which Qt draws as a one pixel line at any scale.
    out.setWidth(qMax(0, number(pen, QStringLiteral("Width"))));
    return out;
}

QBrush brushOf(const TPersistent* brush, const QColor& color = QColor())
{
    // A valid colour passed in wins over the brush's own, so the stored brush then contributes
    // only its pattern. With neither, the fill is white.
    const QColor c = color.isValid() ? color : colorProp(brush, QStringLiteral("Color"));
    return QBrush(c.isValid() ? c : QColor(Qt::white), brushStyle(number(brush, QStringLiteral("Style"))));
}

QFont fontOf(const TPersistent* owner, const QString& path)
{
    const TPersistent* font = part(owner, path);
    return font ? FontToQFont(font) : QFont();
}
QColor fontColorOf(const TPersistent* owner, const QString& path)
{
    const TPersistent* font = part(owner, path);
    const QColor c = font ? FontColor(font) : QColor();
    return c.isValid() ? c : QColor(Qt::black);
}

QString titleText(const TPersistent* title)
{
    // The cast also covers a missing Text part: a null pointer stays null and the title is empty.
    auto* lines = dynamic_cast<TStrings*>(part(title, QStringLiteral("Text")));
    return lines ? lines->Lines().join(QLatin1Char('\n')) : QString();
}

// The number format of an axis ("#,##0.###": up to three decimals) as the
// printf form the Qt axes take.
QString labelFormat(const QString& format)
{
    const int dot = format.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    return decimals == 0 ? QStringLiteral("%.0f") : QStringLiteral("%.") + QString::number(qMin(decimals, 9)) +
                                                        QStringLiteral("g");
}

void applyAxis(QAbstractAxis* axis, const TPersistent* stored, bool chartAxesVisible)
{
    // An axis shows only if both the chart-wide switch and its own Visible flag are on.
    axis->setVisible(chartAxesVisible && flag(stored, QStringLiteral("Visible")));
    axis->setTitleText(prop(stored, QStringLiteral("Title.Caption")).toString());
    axis->setTitleFont(fontOf(stored, QStringLiteral("Title.Font")));
    axis->setTitleBrush(fontColorOf(stored, QStringLiteral("Title.Font")));
    axis->setLabelsVisible(flag(stored, QStringLiteral("Labels")) && number(stored, QStringLiteral("LabelStyle")) != 1);
    // Qt turns labels clockwise for positive angles; the stored angle counts the other way, so 90
    // becomes -90.
    axis->setLabelsAngle(-number(stored, QStringLiteral("LabelsAngle")));
    axis->setLabelsFont(fontOf(stored, QStringLiteral("LabelsFont")));
    axis->setLabelsBrush(fontColorOf(stored, QStringLiteral("LabelsFont")));
    // For the axis line and both grids, penOf folds "hidden" and "no line" into NoPen. That drives
    // the visibility flag, and a pen is handed to Qt only when there is something to draw.
    const QPen line = penOf(part(stored, QStringLiteral("Axis")), Qt::black);
    axis->setLineVisible(line.style() != Qt::NoPen);
    if (line.style() != Qt::NoPen)
        axis->setLinePen(line);
    const QPen grid = penOf(part(stored, QStringLiteral("Grid")), Qt::gray);
    axis->setGridLineVisible(grid.style() != Qt::NoPen);
    if (grid.style() != Qt::NoPen)
        axis->setGridLinePen(grid);
    const QPen minor = penOf(part(stored, QStringLiteral("MinorGrid")), Qt::lightGray);
    axis->setMinorGridLineVisible(minor.style() != Qt::NoPen);
    if (minor.style() != Qt::NoPen)
        axis->setMinorGridLinePen(minor);
    axis->setReverse(flag(stored, QStringLiteral("Inverted")));
}

// A value axis over [low, high] as the stored axis asks: its own range when
// not automatic, else the data's.
QAbstractAxis* valueAxis(const TPersistent* stored, double low, double high, bool chartAxesVisible)
{
    // A fixed range replaces the caller's data range completely, even where points then fall
    // outside it.
    if (!flag(stored, QStringLiteral("Automatic"))) {
        low = prop(stored, QStringLiteral("Minimum")).toDouble();
        high = prop(stored, QStringLiteral("Maximum")).toDouble();
    }
    // Keeps the range from being empty or reversed: 5 to 5 becomes 5 to 6, and 10 to 0 becomes 10
    // to 11. Written as a negation so that a NaN bound also ends up here.
    if (!(high > low)) {
        high = low + 1;
    }
    QAbstractAxis* axis = nullptr;
    // A logarithm needs a positive lower bound, so a logarithmic axis whose range starts at 0 or
    // below is drawn as a linear one.
    if (flag(stored, QStringLiteral("Logarithmic")) && low > 0) {
        auto* log = new QLogValueAxis;
        log->setRange(low, high);
        log->setLabelFormat(labelFormat(prop(stored, QStringLiteral("AxisValuesFormat")).toString()));
        axis = log;
    } else {
        auto* value = new QValueAxis;
        value->setRange(low, high);
        // Rounds the range and tick count to even steps. It can move both ends, so it must follow
        // setRange and is left out for a fixed range, which has to stay as stored.
        if (flag(stored, QStringLiteral("Automatic")))
            value->applyNiceNumbers();
        value->setLabelFormat(labelFormat(prop(stored, QStringLiteral("AxisValuesFormat")).toString()));
        value->setMinorTickCount(flag(stored, QStringLiteral("MinorGrid.Visible")) ? number(stored, QStringLiteral("MinorTickCount")) : 0);
        axis = value;
    }
    // Runs last for both axis kinds; the new axis belongs to the caller until it is added to a
    // chart.
    applyAxis(axis, stored, chartAxesVisible);
    return axis;
}

Qt::Alignment legendAlignment(int alignment)
{
    switch (alignment) {
    case 0: return Qt::AlignLeft;
    case 2: return Qt::AlignTop;
    case 3: return Qt::AlignBottom;
    default: return Qt::AlignRight;
    }
}

// The picture of a point marker in its style (square, circle, triangles,
// crosses, star, diamond, small dot), its size and colours.
QImage markerImage(const TPersistent* pointer, const QColor& seriesColor)
{
    // The stored sizes are half extents, so they are doubled and then held between 2 and 64
    // pixels. A HorizSize of 4 gives a shape 8 wide in an image 10 wide.
    const int w = qBound(2, 2 * number(pointer, QStringLiteral("HorizSize")), 64);
    const int h = qBound(2, 2 * number(pointer, QStringLiteral("VertSize")), 64);
    QImage image(w + 2, h + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(penOf(part(pointer, QStringLiteral("Pen")), Qt::black));
    const QColor fill = colorProp(pointer, QStringLiteral("Brush.Color"));
    // A white or missing brush colour counts as not set, and the marker takes the colour of its
    // series.
    p.setBrush(fill.isValid() && fill != QColor(Qt::white) ? fill : seriesColor);
    // The shape starts at 1,1 to leave a one pixel border, without which the outline would be cut
    // off at the image edge.
    const QRectF r(1, 1, w, h);
    const QPointF c = r.center();
    switch (number(pointer, QStringLiteral("Style"))) {
    case 1: p.drawEllipse(r); break;
    case 2: p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()})); break;
    case 3: p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(c.x(), r.bottom())})); break;
    case 4:
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        break;
    case 5:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    case 6:
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    case 7:
        p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), QPointF(r.right(), c.y()), QPointF(c.x(), r.bottom()),
                                 QPointF(r.left(), c.y())}));
        break;
    // The small dot has a fixed radius of 1.5 and ignores the stored size.
    case 8: p.drawEllipse(c, 1.5, 1.5); break;
    default: p.drawRect(r); break;
    }
    return image;
}

// The index is the position among the chart's series, inactive ones included, so switching one
// series off does not recolour the others.
QColor seriesColor(const TChartSeries* series, int index)
{
    const QColor c = colorProp(series, QStringLiteral("SeriesColor"));
    return c.isValid() ? c : paletteColor(index);
}

}  // namespace

TDBChartView::TDBChartView(QWidget* parent) : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    // PaintChart renders straight after building, so a running animation would be caught halfway.
    chart()->setAnimationOptions(QChart::NoAnimation);
}

void TDBChartView::SetChart(TDBChart* chart)
{
    // Drops the old chart's connections to this view first. Without this, setting the same chart
    // twice would connect it twice, and a replaced chart would go on triggering rebuilds.
    if (chart_)
        disconnect(chart_, nullptr, this, nullptr);
    chart_ = chart;
    if (chart)
        connect(chart, &TDBChart::ChartChanged, this, &TDBChartView::scheduleRebuild);
    dirty_ = true;
    Rebuild();
}

QChart* TDBChartView::QtChart()
{
    // Brings a queued change forward, so callers never see a chart older than its stored
    // properties. The timer then finds dirty_ cleared and does nothing.
    if (dirty_)
        Rebuild();
    return chart();
}

QAbstractSeries* TDBChartView::QtSeries(const TChartSeries* series)
{
    // Called for its side effect: the map must be current before the lookup. The result is null
    // for a series that is not drawn, and it stays valid only until the next Rebuild, which
    // deletes the Qt series. Bar series share one Qt series; QtBarSet tells them apart.
    QtChart();
    return series_.value(series);
}

QBarSet* TDBChartView::QtBarSet(const TChartSeries* series)
{
    QtChart();
    return barSets_.value(series);
}

void TDBChartView::scheduleRebuild()
{
    dirty_ = true;
    // Many changes within one turn of the event loop end in a single rebuild: the first starts the
    // timer, later ones only leave dirty_ set.
    if (scheduled_)
        return;
    scheduled_ = true;
    // Passing this as the context cancels the call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so that a change signalled during Rebuild can queue another
        // run.
        scheduled_ = false;
        if (dirty_)
            Rebuild();
    });
}

void TDBChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // Carries the view's size back to the stored chart, whose Width and Height the margins are
    // computed from. Comparing first avoids setting bounds that already match, and a hidden view,
    // such as the one in PaintChart, leaves the stored size alone.
    if (chart_ && (chart_->Width() != width() || chart_->Height() != height()) && isVisible())
        chart_->SetBounds(chart_->Left(), chart_->Top(), width(), height());
    // Qt lays out the rest again by itself, but the foot title is placed by hand and would stay at
    // its old position.
    if (foot_)
        dirty_ = true, scheduleRebuild();
}

void TDBChartView::Rebuild()
{
    // Cleared at the start rather than the end, so a change arriving during the rebuild is not
    // lost.
    dirty_ = false;
    QChart* qc = chart();
    // This deletes the Qt series together with their bar sets. The pointers in series_ and
    // barSets_ dangle from here until both maps are cleared below, so nothing in between may use
    // them.
    qc->removeAllSeries();
    for (QAbstractAxis* axis : qc->axes()) {
        // removeAxis hands ownership back to the caller, so the axis has to be deleted here or it
        // would leak.
        qc->removeAxis(axis);
        delete axis;
    }
    series_.clear();
    barSets_.clear();
    delete foot_;
    // Reset before the early return below, because resizeEvent tests this pointer and the next
    // Rebuild deletes it.
    foot_ = nullptr;
    qc->setTitle(QString());
    if (!chart_)
        return;
    const TDBChart& c = *chart_;

    // The panel: colour or gradient, margins in percent of the chart's size.
    QColor back = c.FindProp(QStringLiteral("ParentColor")) && flag(&c, QStringLiteral("ParentColor"))
                      ? QColor(240, 240, 240)
                      : colorProp(&c, QStringLiteral("Color"));
    if (!back.isValid())
        back = Qt::white;
    if (flag(&c, QStringLiteral("Gradient.Visible"))) {
        // The coordinates run from 0 to 1 over the background's box, so the gradient follows the
        // chart's size. Direction 1 runs bottom to top, 2 left to right, 3 right to left, and
        // other values top to bottom; 1 and 3 get there by swapping the two colours.
        QLinearGradient gradient(0, 0, 0, 1);
        const int direction = number(&c, QStringLiteral("Gradient.Direction"));
        if (direction == 2 || direction == 3)
            gradient.setFinalStop(1, 0);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        QColor start = colorProp(&c, QStringLiteral("Gradient.StartColor"));
        QColor end = colorProp(&c, QStringLiteral("Gradient.EndColor"));
        if (direction == 1 || direction == 3)
            std::swap(start, end);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        qc->setBackgroundBrush(gradient);
    } else {
        qc->setBackgroundBrush(back);
    }
    qc->setBackgroundRoundness(0);
    qc->setBackgroundPen(flag(&c, QStringLiteral("Frame.Visible")) ? penOf(part(&c, QStringLiteral("Frame")), Qt::black)
                                                                   : QPen(Qt::NoPen));
    const int w = qMax(1, c.Width());
    const int h = qMax(1, c.Height());
    // Multiplies before dividing because this is integer arithmetic: 3 percent of 400 is 1200 /
    // 100 = 12, whereas 3 / 100 first would give 0.
    qc->setMargins(QMargins(w * number(&c, QStringLiteral("MarginLeft")) / 100,
                            h * number(&c, QStringLiteral("MarginTop")) / 100,
                            w * number(&c, QStringLiteral("MarginRight")) / 100,
                            h * number(&c, QStringLiteral("MarginBottom")) / 100));

    // Titles.
    const TPersistent* title = part(&c, QStringLiteral("Title"));
    if (flag(title, QStringLiteral("Visible"))) {
        qc->setTitle(titleText(title));
        qc->setTitleFont(fontOf(title, QStringLiteral("Font")));
        qc->setTitleBrush(fontColorOf(title, QStringLiteral("Font")));
    }
    const TPersistent* foot = part(&c, QStringLiteral("Foot"));
    if (flag(foot, QStringLiteral("Visible")) && !titleText(foot).isEmpty()) {
        foot_ = new QGraphicsSimpleTextItem(titleText(foot), qc);
        foot_->setFont(fontOf(foot, QStringLiteral("Font")));
        foot_->setBrush(fontColorOf(foot, QStringLiteral("Font")));
        const QRectF box = foot_->boundingRect();
        // Centred, two units above the bottom edge. The position comes from the Qt chart's size at
        // this moment, so a later resize needs another Rebuild.
        foot_->setPos((qc->size().width() - box.width()) / 2, qc->size().height() - box.height() - 2);
    }

    // The back wall is the plot area.
    const TPersistent* wall = part(&c, QStringLiteral("BackWall"));
    const TPersistent* wallBrush = part(wall, QStringLiteral("Brush"));
    // Style 1 is the empty brush, which shows the panel through the plot area. Otherwise the
    // wall's own colour wins over the brush's.
    if (number(wallBrush, QStringLiteral("Style")) != 1) {
        qc->setPlotAreaBackgroundVisible(true);
        qc->setPlotAreaBackgroundBrush(brushOf(wallBrush, colorProp(wall, QStringLiteral("Color"))));
    } else {
        qc->setPlotAreaBackgroundVisible(false);
    }

    // Legend.
    const TPersistent* legend = part(&c, QStringLiteral("Legend"));
    QLegend* ql = qc->legend();
    ql->setVisible(flag(legend, QStringLiteral("Visible")));
    ql->setAlignment(legendAlignment(number(legend, QStringLiteral("Alignment"))));
    ql->setFont(fontOf(legend, QStringLiteral("Font")));
    ql->setLabelColor(fontColorOf(legend, QStringLiteral("Font")));
    ql->setBackgroundVisible(true);
    ql->setBrush(colorProp(legend, QStringLiteral("Color")).isValid() ? colorProp(legend, QStringLiteral("Color"))
                                                                       : QColor(Qt::white));
    ql->setPen(penOf(part(legend, QStringLiteral("Frame")), Qt::black));
    ql->setReverseMarkers(flag(legend, QStringLiteral("Inverted")));

    // Series.
    const QList<TChartSeries*> all = c.SeriesList();
    QList<TChartSeries*> bars;
    QList<TChartSeries*> lines;
    QList<TChartSeries*> pies;
    for (TChartSeries* s : all) {
        if (!flag(s, QStringLiteral("Active")))
            continue;
        switch (s->SeriesKind()) {
        case TChartSeries::Kind::Bar: bars << s; break;
        case TChartSeries::Kind::Pie: pies << s; break;
        case TChartSeries::Kind::Line: lines << s; break;
        }
    }

    // Paging: the points of the current page only.
    const int perPage = number(&c, QStringLiteral("MaxPointsPerPage"));
    const int page = qMax(1, number(&c, QStringLiteral("Page")));
    // Pages count from 1. With 10 points per page, page 3 starts at index 20 and shows 20 to 29;
    // with 0 per page, paging is off and onPage accepts every point.
    const int first = perPage > 0 ? (page - 1) * perPage : 0;
    auto onPage = [&](int i) { return i >= first && (perPage <= 0 || i < first + perPage); };

    // The categories of the horizontal axis: the labels of the first series
    // that has any, as many as the longest series has points.
    int longest = 0;
    QStringList categories;
    // Bars always stand on a category axis. Lines alone use one only if some point has a label;
    // otherwise their X values are drawn on a numeric axis.
    bool labelled = !bars.isEmpty();
    for (TChartSeries* s : bars + lines) {
        longest = qMax(longest, s->Count());
        for (const TChartPoint& p : s->Points())
            if (!p.Label.isEmpty())
                labelled = true;
    }
    if (labelled) {
        for (int i = 0; i < longest; ++i) {
            if (!onPage(i))
                continue;
            QString text;
            for (TChartSeries* s : bars + lines)
                if (i < s->Count() && !s->Point(i).Label.isEmpty()) {
                    text = s->Point(i).Label;
                    break;
                }
            // A position without a label in any series shows its number counted from 1 over the
            // whole series, so index 20 reads "21" even as the first on its page.
            categories << (text.isEmpty() ? QString::number(i + 1) : text);
        }
    }

    double low = 0, high = 0, xLow = 0, xHigh = 0;
    bool any = false, anyX = false;
    auto widen = [](double v, double& lo, double& hi, bool& seen) {
        // The first value seeds both ends. Starting from 0 instead would pull zero into every
        // range: 50 and 60 give 50 to 60, not 0 to 60.
        if (!seen) {
            lo = hi = v;
            seen = true;
        }
        lo = qMin(lo, v);
        hi = qMax(hi, v);
    };

    QAbstractBarSeries* barSeries = nullptr;
    if (!bars.isEmpty()) {
        // Qt keeps the arrangement and width of bars on the shared bar series, so the first active
        // bar series decides them for the others.
        switch (number(bars.first(), QStringLiteral("MultiBar"))) {
        case 2: barSeries = new QStackedBarSeries; break;
        case 3: barSeries = new QPercentBarSeries; break;
        default: barSeries = new QBarSeries; break;
        }
        barSeries->setBarWidth(qBound(0.05, number(bars.first(), QStringLiteral("BarWidthPercent")) / 100.0, 1.0));
        low = high = 0;
        // Marking the range as seen at 0 keeps the base line in view, because bars grow from zero:
        // values 50 and 60 give 0 to 60.
        any = true;
        // Stacked bars pile up separately above and below zero, so the range must cover both sums.
        // Values 3, -2 and 4 at one position reach up to 7 and down to -2.
        QList<double> stackUp(longest, 0), stackDown(longest, 0);
        for (TChartSeries* s : bars) {
            auto* set = new QBarSet(s->Title());
            const QColor color = seriesColor(s, int(all.indexOf(s)));
            set->setBrush(brushOf(part(s, QStringLiteral("BarBrush")), color));
            const QPen border = penOf(part(s, QStringLiteral("BarPen")), Qt::black);
            set->setPen(border);
            for (int i = 0; i < s->Count(); ++i) {
                if (!onPage(i))
                    continue;
                const TChartPoint& p = s->Point(i);
                // A bar set is matched to the categories by position, so a null point goes in as
                // 0; leaving it out would shift later bars one category to the left.
                const double v = p.Null ? 0 : p.Y;
                set->append(v);
                if (number(bars.first(), QStringLiteral("MultiBar")) == 2) {
                    (v >= 0 ? stackUp : stackDown)[i] += v;
                    widen(stackUp[i], low, high, any);
                    widen(stackDown[i], low, high, any);
                } else {
                    widen(v, low, high, any);
                }
            }
            set->setLabelColor(fontColorOf(s, QStringLiteral("Marks.Font")));
            barSeries->append(set);
            barSets_.insert(s, set);
            series_.insert(s, barSeries);
        }
        barSeries->setLabelsVisible(flag(bars.first(), QStringLiteral("Marks.Visible")));
        // Percent bars fill 0 to 100 whatever their values, so the range gathered above is
        // replaced. Lines handled next can still widen it.
        if (number(bars.first(), QStringLiteral("MultiBar")) == 3)
            low = 0, high = 100;
        qc->addSeries(barSeries);
    }

    QList<QLineSeries*> qtLines;
    for (TChartSeries* s : lines) {
        auto* line = new QLineSeries;
        line->setName(s->Title());
        const QColor color = seriesColor(s, int(all.indexOf(s)));
        QPen pen = penOf(part(s, QStringLiteral("LinePen")), color);
        // The series colour wins over the pen's, which supplies only style and width. A pen
        // without a line is left as it is.
        if (pen.style() != Qt::NoPen)
            pen.setColor(color);
        line->setPen(pen);
        const bool stairs = flag(s, QStringLiteral("Stairs"));
        const bool invertedStairs = flag(s, QStringLiteral("InvertedStairs"));
        bool havePrevious = false;
        QPointF previous;
        for (int i = 0; i < s->Count(); ++i) {
            const TChartPoint& p = s->Point(i);
            // Unlike in a bar set, a null point is left out, and the line runs straight from the
            // point before it to the one after.
            if (p.Null || !onPage(i))
                continue;
            // On a category axis Qt centres category k at x = k, counted from the start of the
            // page. With first at 20, the point at index 23 goes to x = 3.
            const QPointF at(labelled ? double(i - first) : p.X, p.Y);
            // Adds the corner of the step. From (0, 1) to (1, 5) it is (1, 1), across and then up;
            // inverted, it is (0, 5), up and then across.
            if (stairs && havePrevious)
                line->append(invertedStairs ? QPointF(previous.x(), at.y()) : QPointF(at.x(), previous.y()));
            line->append(at);
            previous = at;
            havePrevious = true;
            widen(at.y(), low, high, any);
            widen(at.x(), xLow, xHigh, anyX);
        }
        const TPersistent* pointer = part(s, QStringLiteral("Pointer"));
        line->setPointsVisible(flag(pointer, QStringLiteral("Visible")));
        line->setMarkerSize(qMax(2, 2 * number(pointer, QStringLiteral("HorizSize"))));
        if (flag(pointer, QStringLiteral("Visible")))
            line->setLightMarker(markerImage(pointer, color));
        line->setPointLabelsVisible(flag(s, QStringLiteral("Marks.Visible")));
        // Qt replaces @yPoint with the point's Y value.
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        line->setPointLabelsClipping(flag(s, QStringLiteral("Marks.Clip")));
        qc->addSeries(line);
        qtLines << line;
        series_.insert(s, line);
    }

    if (barSeries || !qtLines.isEmpty()) {
        const bool axesVisible = flag(&c, QStringLiteral("AxisVisible"));
        QAbstractAxis* xAxis = nullptr;
        // There is one pair of axes for the whole chart, and the first bar series, or the first
        // line if there are no bars, picks the sides. The enclosing test guarantees that the list
        // read here is not empty.
        const bool top = !bars.isEmpty() ? number(bars.first(), QStringLiteral("HorizAxis")) == 0
                                          : number(lines.first(), QStringLiteral("HorizAxis")) == 0;
        const TPersistent* storedX = part(&c, top ? QStringLiteral("TopAxis") : QStringLiteral("BottomAxis"));
        if (labelled) {
            auto* cat = new QBarCategoryAxis;
            cat->append(categories);
            applyAxis(cat, storedX, axesVisible);
            xAxis = cat;
        } else {
            // With no drawable point, the axis falls back to 0 to 1.
            xAxis = valueAxis(storedX, anyX ? xLow : 0, anyX ? xHigh : 1, axesVisible);
        }
        const bool right = !bars.isEmpty() ? number(bars.first(), QStringLiteral("VertAxis")) == 1
                                            : number(lines.first(), QStringLiteral("VertAxis")) == 1;
        const TPersistent* storedY = part(&c, right ? QStringLiteral("RightAxis") : QStringLiteral("LeftAxis"));
        QAbstractAxis* yAxis = valueAxis(storedY, any ? low : 0, any ? high : 1, axesVisible);
        // Both the axes and the series must already belong to the chart when attachAxis is called,
        // hence this order. From here on the chart owns the axes.
        qc->addAxis(xAxis, top ? Qt::AlignTop : Qt::AlignBottom);
        qc->addAxis(yAxis, right ? Qt::AlignRight : Qt::AlignLeft);
        if (barSeries) {
            barSeries->attachAxis(xAxis);
            barSeries->attachAxis(yAxis);
        }
        for (QLineSeries* line : qtLines) {
            line->attachAxis(xAxis);
            line->attachAxis(yAxis);
        }
    }

    // Pies side by side.
    for (int k = 0; k < pies.size(); ++k) {
        TChartSeries* s = pies[k];
        auto* pie = new QPieSeries;
        pie->setName(s->Title());
        const int start = number(s, QStringLiteral("RotationAngle"));
        pie->setPieStartAngle(start);
        pie->setPieEndAngle(start + 360);
        // Each pie is centred in its own equal share of the width: two pies sit at 0.25 and 0.75.
        pie->setHorizontalPosition((k + 0.5) / pies.size());
        // A single pie takes 0.9 of the space. Several are enlarged by half over their plain
        // share: two get 0.45 * 1.5 = 0.675, three get 0.45.
        pie->setPieSize(qMin(0.9, 0.9 / pies.size() * (pies.size() > 1 ? 1.5 : 1)));
        const QPen piePen = penOf(part(s, QStringLiteral("PiePen")), Qt::black);
        QPieSlice* biggest = nullptr;
        for (int i = 0; i < s->Count(); ++i) {
            const TChartPoint& p = s->Point(i);
            // Null, zero and negative points get no slice. Colours go by point index, so the
            // remaining slices keep theirs.
            if (p.Null || p.Y <= 0)
                continue;
            auto* slice = new QPieSlice(p.Label.isEmpty() ? QString::number(p.Y) : p.Label, p.Y);
            slice->setBrush(paletteColor(i));
            slice->setPen(piePen);
            slice->setLabelVisible(flag(s, QStringLiteral("Marks.Visible")));
            pie->append(slice);
            // The comparison is strict, so the first of several equally big slices is the one
            // pulled out.
            if (!biggest || slice->value() > biggest->value())
                biggest = slice;
        }
        if (biggest && number(s, QStringLiteral("ExplodeBiggest")) > 0) {
            // The stored value is a percentage: 25 gives a distance factor of 0.25 of the pie's
            // radius.
            biggest->setExploded(true);
            biggest->setExplodeDistanceFactor(number(s, QStringLiteral("ExplodeBiggest")) / 100.0);
        }
        qc->addSeries(pie);
        series_.insert(s, pie);
    }
    // Legend markers exist only once a series has been added to the chart, so this comes last.
    // Inactive series have no entry in series_ and are passed over.
    for (TChartSeries* s : all)
        if (QAbstractSeries* qs = series_.value(s))
            for (QLegendMarker* marker : ql->markers(qs))
                if (!flag(s, QStringLiteral("ShowInLegend")))
                    marker->setVisible(false);
}

// ---------------------------------------------------------------- pictures

namespace {

QSize chartSize(const TDBChart& chart, QSize size)
{
    // An empty size, with either side 0 or less, means the chart's own size. The result is at
    // least 16 by 16, so there is always something to paint on.
    if (size.isEmpty())
        size = QSize(chart.Width(), chart.Height());
    return size.expandedTo(QSize(16, 16));
}

}  // namespace

void PaintChart(TDBChart& chart, QPainter& painter, const QRectF& target)
{
    const QSize size = target.size().toSize().expandedTo(QSize(16, 16));
    // A view of its own, never shown, so a view already on screen keeps its size and contents.
    TDBChartView view;
    view.SetChart(&chart);
    QChart* qc = view.chart();
    qc->resize(size);
    view.Rebuild();  // the foot title takes its place at the picture's size
    view.scene()->setSceneRect(QRectF(QPointF(0, 0), size));
    // Qt lays out the chart in answer to posted layout requests. No event loop runs between here
    // and the rendering, so they are delivered now; otherwise the old geometry would be drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Rendering keeps the proportions, so a target whose rounded or enlarged size differs from it
    // is not stretched.
    view.scene()->render(&painter, target, view.scene()->sceneRect());
    painter.restore();
}

QImage ChartBitmap(TDBChart& chart, QSize size)
{
    size = chartSize(chart, size);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined contents, and this format has no transparency, so areas the chart
    // leaves unpainted would show noise.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChart(chart, painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

QByteArray ChartSvg(TDBChart& chart, QSize size)
{
    size = chartSize(chart, size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // A view box equal to the size makes one drawing unit one pixel, so the target rectangle below
    // can be given in pixels.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&svg);
    PaintChart(chart, painter, QRectF(QPointF(0, 0), size));
    // The document is completed only when painting ends, so the buffer must not be read before
    // this. The same holds for the PDF below.
    painter.end();
    return buffer.data();
}

QByteArray ChartPdf(TDBChart& chart, QSize size)
{
    size = chartSize(chart, size);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pages are measured in points, 72 to the inch, while the writer draws at 96 units to the
    // inch. A width of 640 pixels makes a page of 480 points, which is again 640 drawing units, so
    // the chart fills the page.
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96, size.height() * 72.0 / 96), QPageSize::Point));
    QPainter painter(&pdf);
    PaintChart(chart, painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return buffer.data();
}

QByteArray BmpBytes(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not passed on; for a null image nothing is written and the returned
    // array is empty.
    image.save(&buffer, "BMP");
    return buffer.data();
}
