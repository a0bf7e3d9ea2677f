/*
 * Turns the property tree of a stored chart into Qt Charts objects, for a widget on screen or,
 * through a temporary view, for any painter. Small helpers read properties by path and map them to
 * Qt colours, pens, fonts and axes. Rebuild drops what it built last time, sets up panel, titles,
 * wall, picture and legend, then sorts the series into bars, lines and pies. The order matters:
 * margins must hold the title room before the picture is placed, and the data range must be known
 * before the axes are made. The accessors rebuild first when a change is pending.
 */
#include "platform/chart/module/chart_view.h"

#include "platform/chart/chart.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QTimer>
#include <QValueAxis>
#include <cmath>

namespace {

// Stands for "no colour". colorOf turns it into an invalid QColor, which the callers take as the
// cue for their own fallback (palette colour, black, white).
constexpr qint32 kClNone = 0x1FFFFFFF;

// Paths may be dotted ("Title.Font") to reach into a sub-object. The readers below go through
// QVariant conversion, so a value that does not convert reads as false, 0 or nullptr instead of
// raising an error.
QVariant prop(const TPersistent* object, const QString& path) { return GetPropValue(object, path); }
bool flag(const TPersistent* object, const QString& path) { return prop(object, path).toBool(); }
int number(const TPersistent* object, const QString& path) { return prop(object, path).toInt(); }
// Gives a sub-object such as a pen, brush or font. The result is nullptr when the property holds
// something else, which penOf, fontOf and fontColorOf allow for.
TPersistent* part(const TPersistent* object, const QString& path)
{
    return qvariant_cast<TPersistent*>(prop(object, path));
}

// A stored colour; invalid for clNone.
QColor colorOf(qint32 color)
{
    if (color == kClNone)
        return QColor();
    return ColorToQColor(color);
}
QColor colorProp(const TPersistent* object, const QString& path) { return colorOf(number(object, path)); }

// The colours series take in turn when they have no colour of their own.
QColor paletteColor(int index)
{
    // Fourteen colours; the index wraps, so 14 gives red again. It must not be negative, as the
    // remainder would then be negative too.
    static const QColor colors[] = {QColor(255, 0, 0),   QColor(0, 128, 0),   QColor(255, 255, 0), QColor(0, 0, 255),
                                    QColor(128, 128, 128), QColor(255, 0, 255), QColor(0, 128, 128), QColor(0, 0, 128),
                                    QColor(128, 0, 0),   QColor(0, 255, 0),   QColor(128, 128, 0), QColor(128, 0, 128),
                                    QColor(192, 192, 192), QColor(0, 255, 255)};
    return colors[index % int(std::size(colors))];
}

// Style 5 matters beyond drawing: callers test for Qt::NoPen to hide axis lines and grids or to
// leave a line's colour alone. Style 0 and unknown numbers give a solid line.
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

// The stored number is the index in the table: 0 is solid, 1 is clear, 2 to 7 are the hatches the
// pie slices choose from. A number outside the table gives a solid brush.
Qt::BrushStyle brushStyle(int style)
{
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return style >= 0 && style < int(std::size(styles)) ? styles[style] : Qt::SolidPattern;
}

// A stored pen (with Visible where the class has it).
QPen penOf(const TPersistent* pen, const QColor& fallback = QColor())
{
    if (!pen)
        return QPen(fallback);
    // Not all pen classes have Visible, so the property is looked up before it is read; a pen
    // without it counts as visible.
    if (pen->FindProp(QStringLiteral("Visible")) && !flag(pen, QStringLiteral("Visible")))
        return QPen(Qt::NoPen);
    QColor c = colorProp(pen, QStringLiteral("Color"));
    // The fallback stands in for clNone, so the same stored pen can come out black on a frame and
    // gray on a grid.
    if (!c.isValid())
        c = fallback;
    QPen out(c);
    out.setStyle(penStyle(number(pen, QStringLiteral("Style"))));
    // A negative width becomes 0, which Qt draws as a cosmetic pen one pixel wide at any scale.
    out.setWidth(qMax(0, number(pen, QStringLiteral("Width"))));
    return out;
}

// A valid `color` from the caller wins over the brush's own, which lets a series or title colour
// tint a stored pattern. With neither set the brush is white.
QBrush brushOf(const TPersistent* brush, const QColor& color = QColor())
{
    const QColor c = color.isValid() ? color : colorProp(brush, QStringLiteral("Color"));
    return QBrush(c.isValid() ? c : QColor(Qt::white), brushStyle(number(brush, QStringLiteral("Style"))));
}

// Falls back to the application's default font when the owner has no font object at that path.
QFont fontOf(const TPersistent* owner, const QString& path)
{
    const TPersistent* font = part(owner, path);
    return font ? FontToQFont(font) : QFont();
}
// Text needs a real colour, so a missing font or an unset font colour ends as black.
QColor fontColorOf(const TPersistent* owner, const QString& path)
{
    const TPersistent* font = part(owner, path);
    const QColor c = font ? FontColor(font) : QColor();
    return c.isValid() ? c : QColor(Qt::black);
}

// Gives an empty string when the Text property is not a string list; Rebuild then leaves the title
// out and keeps no room for it.
QString titleText(const TPersistent* title)
{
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

// A stored date-time value (days since 30 December 1899) as the
// milliseconds since the epoch a date-time axis takes.
double dateTimeMsecs(double days)
{
    // Midnight in local time, built once. The stored days are scaled by the 86400000 milliseconds
    // of a day and rounded to a whole millisecond: 1.5 adds 129600000 and lands on 31 December
    // 1899 at noon.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.addMSecs(qint64(std::llround(days * 86400000.0))).toMSecsSinceEpoch());
}

// Copies the settings that category, value, logarithmic and date-time axes have in common, so it
// works on the base class. The axis shows only if both the chart's switch and its own Visible are
// on.
void applyAxis(QAbstractAxis* axis, const TPersistent* stored, bool chartAxesVisible)
{
    axis->setVisible(chartAxesVisible && flag(stored, QStringLiteral("Visible")));
    axis->setTitleText(prop(stored, QStringLiteral("Title.Caption")).toString());
    axis->setTitleFont(fontOf(stored, QStringLiteral("Title.Font")));
    axis->setTitleBrush(fontColorOf(stored, QStringLiteral("Title.Font")));
    // LabelStyle 1 hides the labels even when Labels is on.
    axis->setLabelsVisible(flag(stored, QStringLiteral("Labels")) && number(stored, QStringLiteral("LabelStyle")) != 1);
    // The sign is turned round for Qt, so a stored 90 is passed as -90.
    axis->setLabelsAngle(-number(stored, QStringLiteral("LabelsAngle")));
    axis->setLabelsFont(fontOf(stored, QStringLiteral("LabelsFont")));
    axis->setLabelsBrush(fontColorOf(stored, QStringLiteral("LabelsFont")));
    // The line, the grid and the minor grid follow one pattern: a hidden pen switches the element
    // off through its visible flag, and a pen is handed over only when there is something to draw.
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
// A date-time axis takes its low and high (and its stored range) as dates.
QAbstractAxis* valueAxis(const TPersistent* stored, double low, double high, bool chartAxesVisible,
                         bool dateTime = false)
{
    // The stored range replaces the data's completely, it is not merged with it. On a date-time
    // axis it is still in days and must be converted, whereas the caller's low and high already
    // are in milliseconds.
    if (!flag(stored, QStringLiteral("Automatic"))) {
        low = prop(stored, QStringLiteral("Minimum")).toDouble();
        high = prop(stored, QStringLiteral("Maximum")).toDouble();
        if (dateTime)
            low = dateTimeMsecs(low), high = dateTimeMsecs(high);
    }
    // An axis needs a range of some width. A single value 5 gives 5 to 6, a single date gets one
    // day. Written as a negation, the test also catches NaN, for which each comparison is false.
    if (!(high > low)) {
        high = low + (dateTime ? 86400000.0 : 1);
    }
    QAbstractAxis* axis = nullptr;
    if (dateTime) {
        auto* dates = new QDateTimeAxis;
        dates->setRange(QDateTime::fromMSecsSinceEpoch(qint64(low)), QDateTime::fromMSecsSinceEpoch(qint64(high)));
        dates->setFormat(QStringLiteral("yyyy-MM-dd"));
        applyAxis(dates, stored, chartAxesVisible);
        // Returns early because the number format, minor ticks and logarithmic setting below do
        // not apply to dates.
        return dates;
    }
    // A logarithm needs values above zero, so a logarithmic axis whose range starts at 0 or below,
    // for example bars rising from an origin of 0, falls back to a linear one.
    if (flag(stored, QStringLiteral("Logarithmic")) && low > 0) {
        auto* log = new QLogValueAxis;
        log->setRange(low, high);
        log->setLabelFormat(labelFormat(prop(stored, QStringLiteral("AxisValuesFormat")).toString()));
        axis = log;
    } else {
        auto* value = new QValueAxis;
        value->setRange(low, high);
        // Must follow setRange, as it widens the current range to round numbers and picks the
        // ticks to match. A range the user fixed is left exactly as stored.
        if (flag(stored, QStringLiteral("Automatic")))
            value->applyNiceNumbers();
        value->setLabelFormat(labelFormat(prop(stored, QStringLiteral("AxisValuesFormat")).toString()));
        value->setMinorTickCount(flag(stored, QStringLiteral("MinorGrid.Visible")) ? number(stored, QStringLiteral("MinorTickCount")) : 0);
        axis = value;
    }
    applyAxis(axis, stored, chartAxesVisible);
    return axis;
}

// The value 1 and unknown numbers put the legend on the right.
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
    // The stored sizes are half extents: HorizSize 4 gives a marker 8 pixels wide. The bounds keep
    // a tiny size visible and a huge one from making a large image.
    const int w = qBound(2, 2 * number(pointer, QStringLiteral("HorizSize")), 64);
    const int h = qBound(2, 2 * number(pointer, QStringLiteral("VertSize")), 64);
    // One spare pixel on each side leaves room for the outline, so a marker 8 wide sits in an
    // image 10 wide, drawn from (1, 1).
    QImage image(w + 2, h + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(penOf(part(pointer, QStringLiteral("Pen")), Qt::black));
    const QColor fill = colorProp(pointer, QStringLiteral("Brush.Color"));
    // White counts as "not set" here, like clNone: such a marker takes the colour of its series.
    p.setBrush(fill.isValid() && fill != QColor(Qt::white) ? fill : seriesColor);
    const QRectF r(1, 1, w, h);
    const QPointF c = r.center();
    // Styles 4 to 6 are made of lines, so they show the pen and not the fill. Style 0 and unknown
    // numbers give the square.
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
    case 8: p.drawEllipse(c, 1.5, 1.5); break;
    default: p.drawRect(r); break;
    }
    return image;
}

// `index` is the position among all series of the chart, inactive ones included, so switching one
// series off does not recolour the others.
QColor seriesColor(const TChartSeries* series, int index)
{
    const QColor c = colorProp(series, QStringLiteral("SeriesColor"));
    return c.isValid() ? c : paletteColor(index);
}

// A number in a stored format ("#,##0.###": up to three decimals, "0.00":
// always two; a trailing "%" shows the value as a percentage).
QString formatNumber(double value, const QString& format)
{
    QString f = format;
    const bool percent = f.endsWith(QLatin1Char('%'));
    if (percent) {
        // The percent sign comes off before the decimals are counted, and goes back on at the end:
        // 0.256 in "0.0%" becomes 25.6 and then "25.6%".
        f.chop(1);
        value *= 100;
    }
    const int dot = f.indexOf(QLatin1Char('.'));
    const QString decimals = dot < 0 ? QString() : f.mid(dot + 1);
    // Prints the full number of decimals first, rounded, and trims afterwards.
    QString text = QString::number(value, 'f', int(decimals.size()));
    if (decimals.contains(QLatin1Char('#'))) {
        const int fixed = int(decimals.count(QLatin1Char('0')));
        const int point = text.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            // Trims zeros down to the decimals marked "0", then drops a bare point. In "#,##0.###"
            // 12.5 prints as "12.500" and ends as "12.5", and 12 ends as "12". In "0.0#" 2 prints
            // as "2.00" and keeps one zero: "2.0".
            while (text.size() > point + 1 + fixed && text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    return percent ? text + QLatin1Char('%') : text;
}

// The mark of a pie slice in the marks' style: value, percent, label, label
// and percent, label and value, legend (the label), percent of the total,
// label and percent of the total, X value.
QString pieMark(const TChartSeries* s, const TChartPoint& p, double total, const QString& label)
{
    const QString value = formatNumber(p.Y, prop(s, QStringLiteral("ValueFormat")).toString());
    // Passes the plain ratio; the multiplication by 100 happens in formatNumber when the format
    // ends in "%". 25 of 200 is 0.125, which "0.##%" shows as "12.5%". A total of 0 gives 0 and
    // avoids the division.
    const QString percent = formatNumber(total > 0 ? p.Y / total : 0, prop(s, QStringLiteral("PercentFormat")).toString());
    // Styles 1 and 6 come out alike, as do 3 and 7, since there is one total to relate to. Style
    // 2, 5 and unknown numbers show the label alone.
    switch (number(s, QStringLiteral("Marks.Style"))) {
    case 0: return value;
    case 1:
    case 6: return percent;
    case 3:
    case 7: return label + QLatin1Char(' ') + percent;
    case 4: return label + QLatin1Char(' ') + value;
    case 8: return formatNumber(p.X, prop(s, QStringLiteral("ValueFormat")).toString());
    default: return label;
    }
}

// The panel's picture on a canvas of the chart's size, placed into `area`
// stretched, tiled or centred; the rest of the canvas is `back`.
QImage pictureCanvas(const QImage& picture, int mode, const QSize& size, const QRectF& area, const QBrush& back)
{
    // At least one pixel each way, because a painter cannot draw on an empty image. What lies
    // outside `area` stays transparent; `back` fills `area` itself, under the picture.
    QImage canvas(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.fillRect(area, back);
    switch (mode) {
    case 1: {
        QBrush tiles(picture);
        // A texture brush starts its tiles at the canvas origin; the shift makes the first tile
        // begin at the corner of `area`.
        tiles.setTransform(QTransform::fromTranslate(area.left(), area.top()));
        p.fillRect(area, tiles);
        break;
    }
    case 2: {
        QRectF at(QPointF(0, 0), QSizeF(picture.size()));
        at.moveCenter(area.center());
        // A picture larger than `area` would spill over its edges when centred, so it is cut off
        // there.
        p.setClipRect(area);
        p.drawImage(at, picture);
        break;
    }
    default: p.drawImage(area, picture); break;
    }
    return canvas;
}

}  // namespace

// QChartView takes ownership of the new QChart. That one object lives as long as the view, and
// rebuilds refill it.
TDBChartView::TDBChartView(QWidget* parent) : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    // With animations a picture rendered straight after a rebuild would catch the series in an
    // early frame.
    chart()->setAnimationOptions(QChart::NoAnimation);
}

void TDBChartView::SetChart(TDBChart* chart)
{
    // Cuts the signals of the previous chart, or its changes would go on scheduling rebuilds of
    // this view.
    if (chart_)
        disconnect(chart_, nullptr, this, nullptr);
    chart_ = chart;
    if (chart)
        connect(chart, &TDBChart::ChartChanged, this, &TDBChartView::scheduleRebuild);
    // Builds at once instead of waiting for the event loop, so the view matches the new chart when
    // this returns.
    dirty_ = true;
    Rebuild();
}

QChart* TDBChartView::QtChart()
{
    if (dirty_)
        Rebuild();
    return chart();
}

// Goes through QtChart first, so a pending change is applied before the lookup. The pointer is
// valid until the next rebuild, which deletes the Qt series; ask again instead of keeping it. The
// same holds for the three accessors below.
QAbstractSeries* TDBChartView::QtSeries(const TChartSeries* series)
{
    QtChart();
    return series_.value(series);
}

QBarSet* TDBChartView::QtBarSet(const TChartSeries* series)
{
    QtChart();
    return barSets_.value(series);
}

QGraphicsRectItem* TDBChartView::QtTitleBox(int which)
{
    QtChart();
    // Numbers other than 0 and 1 give nullptr rather than reading past the array.
    return which == 0 || which == 1 ? titles_[which] : nullptr;
}

QGraphicsSimpleTextItem* TDBChartView::QtTitleText(int which)
{
    QtChart();
    return which == 0 || which == 1 ? titleTexts_[which] : nullptr;
}

// Many changes in a row cost one rebuild: the first queues a timer, the rest find scheduled_ set.
// dirty_ is set before that test so that QtChart can still bring the chart up to date ahead of the
// timer.
void TDBChartView::scheduleRebuild()
{
    dirty_ = true;
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change signalled while it runs can queue another. If
        // QtChart has rebuilt in the meantime, dirty_ is false and nothing is left to do. With
        // `this` as context the timer does not fire after the view is gone.
        scheduled_ = false;
        if (dirty_)
            Rebuild();
    });
}

void TDBChartView::resizeEvent(QResizeEvent* event)
{
    // The base class comes first: it gives the QChart its new size, which the rebuild reads to
    // place titles and pictures.
    QChartView::resizeEvent(event);
    // Writes the widget's size back to the stored chart, but just for a visible view whose size
    // differs. The hidden view that qelorPaintChart uses therefore leaves the chart's bounds
    // alone.
    if (chart_ && (chart_->Width() != width() || chart_->Height() != height()) && isVisible())
        chart_->SetBounds(chart_->Left(), chart_->Top(), width(), height());
    if (sized_)
        dirty_ = true, scheduleRebuild();
}

// Builds the whole Qt chart anew from the stored properties. The QChart and its legend survive
// from one call to the next, so a setting made in one case must be undone in the other, as with
// the plot area background below.
void TDBChartView::Rebuild()
{
    // Cleared at the start, so that a change arriving during the work marks the view as out of
    // date again.
    dirty_ = false;
    QChart* qc = chart();
    // Deletes the Qt series together with their bar sets, which is why both hashes are emptied
    // below: their pointers would dangle.
    qc->removeAllSeries();
    for (QAbstractAxis* axis : qc->axes()) {
        // removeAxis hands ownership back to the caller, so the axis has to be deleted here or it
        // would leak.
        qc->removeAxis(axis);
        delete axis;
    }
    series_.clear();
    barSets_.clear();
    for (int which = 0; which < 2; ++which) {
        delete titles_[which];  // the text is a child of its box
        titles_[which] = nullptr;
        titleTexts_[which] = nullptr;
    }
    sized_ = false;
    qc->setTitle(QString());
    if (!chart_)
        return;
    const TDBChart& c = *chart_;
    setRubberBand(flag(&c, QStringLiteral("AllowZoom")) ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);

    // The panel: colour or gradient, margins in percent of the chart's size.
    QColor back = c.FindProp(QStringLiteral("ParentColor")) && flag(&c, QStringLiteral("ParentColor"))
                      ? QColor(240, 240, 240)
                      : colorProp(&c, QStringLiteral("Color"));
    // A chart colour of clNone ends as white.
    if (!back.isValid())
        back = Qt::white;
    // Coordinates run from 0 to 1 over the painted shape, so the gradient follows a resize without
    // a rebuild. Directions 2 and 3 run across, others down; 1 and 3 swap the colours. Direction 1
    // thus has the start colour at the bottom, direction 3 at the right.
    if (flag(&c, QStringLiteral("Gradient.Visible"))) {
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
    // Multiplies before dividing, as these are whole numbers: a width of 400 with a margin of 3
    // percent gives 12 pixels, while 3 / 100 on its own would be 0.
    QMargins margins(w * number(&c, QStringLiteral("MarginLeft")) / 100, h * number(&c, QStringLiteral("MarginTop")) / 100,
                     w * number(&c, QStringLiteral("MarginRight")) / 100,
                     h * number(&c, QStringLiteral("MarginBottom")) / 100);
    // The size the QChart has now, or the stored one while it has none yet. Titles, pictures and
    // pie radii are measured against it.
    const QSizeF area = qc->size().isEmpty() ? QSizeF(w, h) : qc->size();

    // The titles are drawn by the view (Qt's chart title has no alignment,
    // frame or background) in room the margins keep for them: the title at
    // the top, the foot at the bottom, each aligned between the side margins
    // with its frame and pattern around the text ("调整边框") or across the chart.
    for (int which = 0; which < 2; ++which) {
        const TPersistent* t = part(&c, which == 0 ? QStringLiteral("Title") : QStringLiteral("Foot"));
        const QString text = titleText(t);
        if (!flag(t, QStringLiteral("Visible")) || text.isEmpty())
            continue;
        auto* box = new QGraphicsRectItem(qc);
        // A child of the box, which is a child of the chart: deleting the box at the next rebuild
        // takes the text with it.
        auto* item = new QGraphicsSimpleTextItem(text, box);
        item->setFont(fontOf(t, QStringLiteral("Font")));
        item->setBrush(fontColorOf(t, QStringLiteral("Font")));
        const QRectF bounds = item->boundingRect();
        const double left = margins.left();
        const double right = area.width() - margins.right();
        // Centred unless Alignment is 0 (left) or 1 (right). With 400 pixels, side margins of 12
        // and a text 100 wide, left is 12 and right is 388, so x is 150 centred, 12 on the left
        // and 288 on the right.
        double x = (left + right - bounds.width()) / 2;
        if (number(t, QStringLiteral("Alignment")) == 0)
            x = left;
        else if (number(t, QStringLiteral("Alignment")) == 1)
            x = right - bounds.width();
        const double y = which == 0 ? margins.top() + 2 : area.height() - margins.bottom() - bounds.height() - 2;
        item->setPos(x, y);
        box->setRect(flag(t, QStringLiteral("AdjustFrame")) ? QRectF(x - 3, y - 1, bounds.width() + 6, bounds.height() + 2)
                                                            : QRectF(left, y - 1, right - left, bounds.height() + 2));
        box->setPen(penOf(part(t, QStringLiteral("Frame")), Qt::black));
        const TPersistent* brush = part(t, QStringLiteral("Brush"));
        box->setBrush(number(brush, QStringLiteral("Style")) == 1
                          ? QBrush(Qt::NoBrush)
                          : brushOf(brush, colorProp(t, QStringLiteral("Color"))));
        box->setZValue(10);
        // Room for the box and a small gap to the plot. A text 17 high has its box from 1 to 20
        // pixels below the margin, and the room of 23 leaves 3 pixels free.
        const int room = int(std::ceil(bounds.height())) + 6;
        if (which == 0)
            margins.setTop(margins.top() + room);
        else
            margins.setBottom(margins.bottom() + room);
        titles_[which] = box;
        titleTexts_[which] = item;
        // The positions above are fixed pixels, so a resize has to rebuild.
        sized_ = true;
    }
    // Set after the title loop, which has added the room for each title shown.
    qc->setMargins(margins);

    // The back wall is the plot area.
    const TPersistent* wall = part(&c, QStringLiteral("BackWall"));
    const TPersistent* wallBrush = part(wall, QStringLiteral("Brush"));
    // Style 1 is the clear brush. The background is then switched off explicitly, as an earlier
    // rebuild may have switched it on.
    if (number(wallBrush, QStringLiteral("Style")) != 1) {
        qc->setPlotAreaBackgroundVisible(true);
        qc->setPlotAreaBackgroundBrush(brushOf(wallBrush, colorProp(wall, QStringLiteral("Color"))));
    } else {
        qc->setPlotAreaBackgroundVisible(false);
    }

    // The background picture over the panel, or inside the plot area
    // ("在内部"), stretched, tiled or centred.
    const auto* picture = dynamic_cast<const TPicture*>(part(&c, QStringLiteral("BackImage")));
    const QImage pictureImage = picture && !picture->IsEmpty() ? picture->Image() : QImage();
    if (!pictureImage.isNull()) {
        // The canvas is as large as the whole chart, so the picture is composed at its final pixel
        // size and then used as a texture brush.
        const QSize canvas = area.toSize();
        const int mode = number(&c, QStringLiteral("BackImageMode"));
        if (flag(&c, QStringLiteral("BackImageInside"))) {
            // The picture's place is the chart less its margins, with the room of the titles
            // already in them.
            const QRectF inside = QRectF(QPointF(0, 0), area).marginsRemoved(QMarginsF(margins));
            qc->setPlotAreaBackgroundVisible(true);
            qc->setPlotAreaBackgroundBrush(
                pictureCanvas(pictureImage, mode, canvas, inside, qc->plotAreaBackgroundBrush()));
        } else {
            // Reads back the colour or gradient set above and paints it under the picture, so the
            // panel has to be done before this.
            qc->setBackgroundBrush(
                pictureCanvas(pictureImage, mode, canvas, QRectF(QPointF(0, 0), area), qc->backgroundBrush()));
        }
        sized_ = true;
    }

    // Legend.
    const TPersistent* legend = part(&c, QStringLiteral("Legend"));
    QLegend* ql = qc->legend();
    ql->setVisible(flag(legend, QStringLiteral("Visible")));
    ql->setAlignment(legendAlignment(number(legend, QStringLiteral("Alignment"))));
    ql->setFont(fontOf(legend, QStringLiteral("Font")));
    ql->setLabelColor(fontColorOf(legend, QStringLiteral("Font")));
    ql->setBackgroundVisible(true);
    // A legend colour of clNone gives a white background.
    ql->setBrush(colorProp(legend, QStringLiteral("Color")).isValid() ? colorProp(legend, QStringLiteral("Color"))
                                                                       : QColor(Qt::white));
    ql->setPen(penOf(part(legend, QStringLiteral("Frame")), Qt::black));
    ql->setReverseMarkers(flag(legend, QStringLiteral("Inverted")));

    // Series.
    const QList<TChartSeries*> all = c.SeriesList();
    // The three kinds are built differently: bars share one Qt series, each line has its own, pies
    // need no axes. An inactive series enters none of the lists, so the lookups return nullptr for
    // it.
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
    // Pages count from 1. With 10 points per page, page 3 starts at index 20 and ends at 29. With
    // 0 or less per page, all points are on the page.
    const int first = perPage > 0 ? (page - 1) * perPage : 0;
    auto onPage = [&](int i) { return i >= first && (perPage <= 0 || i < first + perPage); };

    // The categories of the horizontal axis: the labels of the first series
    // that has any, as many as the longest series has points.
    int longest = 0;
    QStringList categories;
    // Bars need a category axis, labels or not. With lines alone, one labelled point is enough to
    // change the axis from X values to categories.
    bool labelled = !bars.isEmpty();
    for (TChartSeries* s : bars + lines) {
        longest = qMax(longest, s->Count());
        for (const TChartPoint& p : s->Points())
            if (!p.Label.isEmpty())
                labelled = true;
    }
    if (labelled) {
        // The label is chosen point by point: bars are asked first, then lines, and the first text
        // that is not empty wins. A point without one shows its number counted from 1, so index 4
        // becomes "5".
        for (int i = 0; i < longest; ++i) {
            if (!onPage(i))
                continue;
            QString text;
            for (TChartSeries* s : bars + lines)
                if (i < s->Count() && !s->Point(i).Label.isEmpty()) {
                    text = s->Point(i).Label;
                    break;
                }
            categories << (text.isEmpty() ? QString::number(i + 1) : text);
        }
    }

    double low = 0, high = 0, xLow = 0, xHigh = 0;
    bool any = false, anyX = false;
    // The first value sets both ends; later ones push them apart. Without the `seen` flag the
    // initial 0 would count as data, and values from 40 to 60 would give an axis from 0.
    auto widen = [](double v, double& lo, double& hi, bool& seen) {
        if (!seen) {
            lo = hi = v;
            seen = true;
        }
        lo = qMin(lo, v);
        hi = qMax(hi, v);
    };

    // The series whose axes the chart shows; date-time values on those axes
    // are drawn on date-time axes.
    const TChartSeries* axisOwner = !bars.isEmpty() ? bars.first() : !lines.isEmpty() ? lines.first() : nullptr;
    // Category positions are indexes, so dates on the X axis apply just when there are no
    // categories.
    const bool xDates = axisOwner && !labelled && flag(axisOwner, QStringLiteral("XValues.DateTime"));
    const bool yDates = axisOwner && flag(axisOwner, QStringLiteral("YValues.DateTime"));
    // Bars, their origin and lines all pass through this, since they share one Y axis and must be
    // in its unit.
    auto yOf = [&](double v) { return yDates ? dateTimeMsecs(v) : v; };

    QAbstractBarSeries* barSeries = nullptr;
    if (!bars.isEmpty()) {
        // The bar series share one Qt series, so its layout, width, origin and label visibility
        // come from the first of them. 2 stacks the bars, 3 stacks them as percentages, other
        // values put them side by side.
        switch (number(bars.first(), QStringLiteral("MultiBar"))) {
        case 2: barSeries = new QStackedBarSeries; break;
        case 3: barSeries = new QPercentBarSeries; break;
        default: barSeries = new QBarSeries; break;
        }
        // A fraction of the category's width: 70 percent becomes 0.7. The limits keep bars visible
        // and off their neighbours.
        barSeries->setBarWidth(qBound(0.05, number(bars.first(), QStringLiteral("BarWidthPercent")) / 100.0, 1.0));
        // Bars rise from their origin: the automatic axis reaches down (or
        // up) to it, so the bars start at the axis' end. Without an origin
        // the axis spans the values only.
        any = flag(bars.first(), QStringLiteral("UseYOrigin"));
        // Treating the origin as a value already seen makes `widen` extend from it: origin 0 with
        // values 40 to 60 gives 0 to 60, without an origin 40 to 60.
        low = high = any ? yOf(prop(bars.first(), QStringLiteral("YOrigin")).toDouble()) : 0;
        // Running totals per point, positive and negative apart, as the stacks grow away from zero
        // on both sides. Values 3, -2 and 4 at one point reach up to 7 and down to -2. They are
        // indexed by the point's number, not its place on the page.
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
                // A null point is added as 0 and not skipped: a bar set has no X values, so
                // leaving one out would move later bars to the wrong category.
                const double v = p.Null ? 0 : yOf(p.Y);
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
            set->setLabelFont(fontOf(s, QStringLiteral("Marks.Font")));
            barSeries->append(set);
            barSets_.insert(s, set);
            // Several chart series map to the same Qt series here; barSets_ tells them apart.
            series_.insert(s, barSeries);
        }
        barSeries->setLabelsVisible(flag(bars.first(), QStringLiteral("Marks.Visible")));
        barSeries->setLabelsFormat(QStringLiteral("@value"));
        // Percent bars show shares, so the range gathered from raw values is replaced. Lines drawn
        // after this can still widen it.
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
        // The stored pen supplies style and width; the colour is the series' own even when the pen
        // has one. A hidden pen is left as it is.
        if (pen.style() != Qt::NoPen)
            pen.setColor(color);
        line->setPen(pen);
        const bool stairs = flag(s, QStringLiteral("Stairs"));
        const bool invertedStairs = flag(s, QStringLiteral("InvertedStairs"));
        bool havePrevious = false;
        QPointF previous;
        for (int i = 0; i < s->Count(); ++i) {
            const TChartPoint& p = s->Point(i);
            // A null point is left out, so the line runs straight from the point before it to the
            // one after.
            if (p.Null || !onPage(i))
                continue;
            // Categories are numbered from 0 on each page: with `first` at 10, point 12 is drawn
            // at x = 2. Without categories the point's own X is used.
            const QPointF at(labelled ? double(i - first) : xDates ? dateTimeMsecs(p.X) : p.X, yOf(p.Y));
            // Adds the corner of a step before each point but the first. From (1, 10) to (2, 20)
            // the corner is (2, 10), across and then up; inverted it is (1, 20), up and then
            // across.
            if (stairs && havePrevious)
                line->append(invertedStairs ? QPointF(previous.x(), at.y()) : QPointF(at.x(), previous.y()));
            line->append(at);
            previous = at;
            havePrevious = true;
            // Corners need no widening, as they reuse coordinates of points already counted.
            widen(at.y(), low, high, any);
            widen(at.x(), xLow, xHigh, anyX);
        }
        const TPersistent* pointer = part(s, QStringLiteral("Pointer"));
        line->setPointsVisible(flag(pointer, QStringLiteral("Visible")));
        // Twice HorizSize, the same rule by which markerImage sets its width.
        line->setMarkerSize(qMax(2, 2 * number(pointer, QStringLiteral("HorizSize"))));
        // "颜色不同": every point in its own colour (the markers are then
        // plain, as a marker picture would hide the colours).
        const bool eachPoint = flag(s, QStringLiteral("ColorEachPoint"));
        if (flag(pointer, QStringLiteral("Visible")) && !eachPoint)
            line->setLightMarker(markerImage(pointer, color));
        if (eachPoint)
            for (int i = 0; i < line->count(); ++i)
                line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, paletteColor(i));
        line->setPointLabelsVisible(flag(s, QStringLiteral("Marks.Visible")));
        line->setPointLabelsColor(fontColorOf(s, QStringLiteral("Marks.Font")));
        line->setPointLabelsFont(fontOf(s, QStringLiteral("Marks.Font")));
        // Point labels show the Y value, or the X value in the "X值" style.
        line->setPointLabelsFormat(number(s, QStringLiteral("Marks.Style")) == 8 ? QStringLiteral("@xPoint")
                                                                               : QStringLiteral("@yPoint"));
        line->setPointLabelsClipping(flag(s, QStringLiteral("Marks.Clip")));
        qc->addSeries(line);
        qtLines << line;
        series_.insert(s, line);
    }

    // A chart with pies alone gets no axes.
    if (barSeries || !qtLines.isEmpty()) {
        const bool axesVisible = flag(&c, QStringLiteral("AxisVisible"));
        QAbstractAxis* xAxis = nullptr;
        // One pair of axes serves all bars and lines. Its sides come from the first bar series, or
        // from the first line when there are no bars.
        const bool top = !bars.isEmpty() ? number(bars.first(), QStringLiteral("HorizAxis")) == 0
                                          : number(lines.first(), QStringLiteral("HorizAxis")) == 0;
        const TPersistent* storedX = part(&c, top ? QStringLiteral("TopAxis") : QStringLiteral("BottomAxis"));
        if (labelled) {
            auto* cat = new QBarCategoryAxis;
            cat->append(categories);
            applyAxis(cat, storedX, axesVisible);
            xAxis = cat;
        } else {
            // Without any point drawn the range is 0 to 1, so that the axis still has something to
            // show.
            xAxis = valueAxis(storedX, anyX ? xLow : 0, anyX ? xHigh : 1, axesVisible, xDates);
        }
        const bool right = !bars.isEmpty() ? number(bars.first(), QStringLiteral("VertAxis")) == 1
                                            : number(lines.first(), QStringLiteral("VertAxis")) == 1;
        const TPersistent* storedY = part(&c, right ? QStringLiteral("RightAxis") : QStringLiteral("LeftAxis"));
        QAbstractAxis* yAxis = valueAxis(storedY, any ? low : 0, any ? high : 1, axesVisible, yDates);
        // Both axes must belong to the chart, and the series too, before attachAxis can join them;
        // hence the series were added above.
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
        // The centre of the pie's equal share of the width: two pies sit at 0.25 and 0.75.
        pie->setHorizontalPosition((k + 0.5) / pies.size());
        // One pie takes 0.9 of the space, two take 0.675 each, three 0.45. The factor 1.5 lets
        // pies use height that narrow shares would leave empty.
        double size = qMin(0.9, 0.9 / pies.size() * (pies.size() > 1 ? 1.5 : 1));
        // A radius of its own (in pixels; the smaller when both are set, as
        // the pie is drawn round).
        int radius = 0;
        for (const char* which : {"CustomXRadius", "CustomYRadius"})
            if (const int r = number(s, QString::fromLatin1(which)); r > 0)
                radius = radius > 0 ? qMin(radius, r) : r;
        const double room = qMax(1.0, qMin(area.width(), area.height()));
        // Turns pixels into Qt's relative size, a diameter over the shorter side: radius 50 in a
        // chart whose shorter side is 400 gives 0.25.
        if (radius > 0)
            size = qBound(0.02, 2.0 * radius / room, 1.0);
        pie->setPieSize(size);
        const QPen piePen = penOf(part(s, QStringLiteral("PiePen")), Qt::black);

        // The slices: small ones gather into the "other" slice when its
        // style asks (below a percentage of the total or below a value).
        double total = 0;
        // Counts the same points that become slices below, positive and not null, so the shares
        // add up to the whole.
        for (const TChartPoint& p : s->Points())
            if (!p.Null && p.Y > 0)
                total += p.Y;
        const int otherStyle = number(s, QStringLiteral("OtherSlice.Style"));
        const double otherBelow = prop(s, QStringLiteral("OtherSlice.Value")).toDouble();
        TChartPoint other;
        other.Label = prop(s, QStringLiteral("OtherSlice.Text")).toString();
        // `index` is the point's place in the series and picks its colour, so a slice keeps its
        // colour when its neighbours are gathered into the other slice.
        struct Slice {
            TChartPoint point;
            QString label;
            int index;
        };
        QList<Slice> slices;
        for (int i = 0; i < s->Count(); ++i) {
            const TChartPoint& p = s->Point(i);
            if (p.Null || p.Y <= 0)
                continue;
            // Style 1 compares the share, style 2 the value itself. With a total of 200 and a
            // limit of 5, a value of 8 is 4 percent: gathered in style 1, kept in style 2.
            const bool small = (otherStyle == 1 && total > 0 && p.Y * 100 / total < otherBelow) ||
                               (otherStyle == 2 && p.Y < otherBelow);
            if (small)
                other.Y += p.Y;
            else
                slices.append({p, p.Label.isEmpty() ? QString::number(p.Y) : p.Label, i});
        }
        // Comes last, after the points in their own order, and appears only when something was
        // gathered.
        if (other.Y > 0)
            slices.append({other, other.Label, int(slices.size())});

        const bool patterns = flag(s, QStringLiteral("UsePatterns"));
        const bool marks = flag(s, QStringLiteral("Marks.Visible"));
        const QColor markColor = fontColorOf(s, QStringLiteral("Marks.Font"));
        const QFont markFont = fontOf(s, QStringLiteral("Marks.Font"));
        // Qt takes the arm as a fraction of the pie's radius. Size 0.9 in 400 pixels is a radius
        // of 180, so an arrow of 18 gives 0.1. The lower limit of 1 keeps a tiny pie from dividing
        // by almost nothing.
        const double arm = number(s, QStringLiteral("Marks.ArrowLength")) / qMax(1.0, size * room / 2);
        QPieSlice* biggest = nullptr;
        QStringList legendLabels;
        for (const Slice& one : slices) {
            auto* slice = new QPieSlice(pieMark(s, one.point, total, one.label), one.point.Y);
            // "图案": the slices in hatch patterns of their colours.
            slice->setBrush(patterns ? QBrush(paletteColor(one.index), brushStyle(2 + one.index % 6))
                                     : QBrush(paletteColor(one.index)));
            slice->setPen(piePen);
            slice->setLabelVisible(marks);
            slice->setLabelColor(markColor);
            slice->setLabelFont(markFont);
            slice->setLabelArmLengthFactor(qBound(0.0, arm, 2.0));
            pie->append(slice);
            legendLabels << one.label;
            // The comparison is strict, so of equally large slices the first is the one pulled
            // out.
            if (!biggest || slice->value() > biggest->value())
                biggest = slice;
        }
        if (biggest && number(s, QStringLiteral("ExplodeBiggest")) > 0) {
            biggest->setExploded(true);
            // The stored number is a percentage of the radius: 25 moves the slice out by a quarter
            // of it.
            biggest->setExplodeDistanceFactor(number(s, QStringLiteral("ExplodeBiggest")) / 100.0);
        }
        qc->addSeries(pie);
        series_.insert(s, pie);
        // The legend names the slices by their labels, not by their marks.
        const QList<QLegendMarker*> markers = ql->markers(pie);
        for (int i = 0; i < markers.size() && i < legendLabels.size(); ++i)
            markers[i]->setLabel(legendLabels[i]);
    }
    for (TChartSeries* s : all)
        if (QAbstractSeries* qs = series_.value(s))
            for (QLegendMarker* marker : ql->markers(qs))
                if (!flag(s, QStringLiteral("ShowInLegend")))
                    marker->setVisible(false);
}

// ---------------------------------------------------------------- what the module exports

extern "C" Q_DECL_EXPORT TDBChartView* qelorCreateChartView(QWidget* parent)
{
    // A parent owns the view in the usual Qt way; without one the caller has to delete it.
    return new TDBChartView(parent);
}

extern "C" Q_DECL_EXPORT void qelorSetViewChart(TDBChartView* view, TDBChart* chart)
{
    // The view must exist, while the chart may be nullptr to show an empty one.
    view->SetChart(chart);
}

// Draws the chart into `target` through a view of its own at the target's size.
extern "C" Q_DECL_EXPORT void qelorPaintChart(TDBChart* chart, QPainter* painter, const QRectF* target)
{
    // At least 16 pixels each way, so the layout has some room; for a smaller target the result is
    // scaled down when rendered.
    const QSize size = target->size().toSize().expandedTo(QSize(16, 16));
    // Not shown at any time, so drawing does not write a size back to the chart, and a view on
    // screen keeps its own Qt objects.
    TDBChartView view;
    view.SetChart(chart);
    QChart* qc = view.chart();
    // Resizes the QChart itself, which does not pass through the view's resizeEvent, so the
    // rebuild has to be called by hand.
    qc->resize(size);
    view.Rebuild();  // the foot title takes its place at the picture's size
    // Fixes the rendered area to the chart's size; otherwise the scene would use a rectangle grown
    // from its items.
    view.scene()->setSceneRect(QRectF(QPointF(0, 0), size));
    // Layout changes wait as posted events, and no event loop runs before the render below.
    // Delivering them now puts axes and legend in their final places.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The caller goes on with this painter, so its state is put back after the render.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    view.scene()->render(painter, *target, view.scene()->sceneRect());
    painter->restore();
}
