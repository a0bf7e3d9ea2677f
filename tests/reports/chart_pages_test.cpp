// The chart designer's property pages: every control of every page sets its
// property, which survives saving and reopening in a fresh process and shows
// in the control again; looking at every page of a saved chart changes
// nothing of it.
#include "chart_fixture.h"

#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "reports/chart_edit_pages.h"
#include "platform/components/component_stream.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QValueAxis>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QBarSet>
#include <QGraphicsRectItem>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QLegendMarker>
#include <QAbstractBarSeries>

namespace {

// Set in the environment of the child process only. Its value is the library path and the path of
// the expected values, with a line break between them.
const char* kPagesChild = "QELOR_CHART_PAGES_CHILD";

// A row with an empty path names no stored property, so the loops that set or compare properties
// pass over it.
bool isChooser(const ChartControlRow& row) { return !*row.path; }

// The series a row of a series page acts on: line, bar or pie.
int seriesRowFor(const ChartControlRow& row)
{
    // As a QByteArray the name is compared by content; comparing the char pointers would compare
    // addresses.
    const QByteArray page(row.page);
    if (page == "TabSheetFormatBar")
        return 1;
    if (page == "TabSheetFormatPie" || page == "TabSheetGeneralPie")
        return 2;
    // Every other page gets the line series, so series pages that are not tied to a type are
    // tested on series 0.
    return 0;
}

// The selected entry of the series list decides which series a row reads and writes, so this comes
// before showPage and before Target is asked. Rows of other parts leave the selection alone. The
// list must already hold the line, bar and pie series in the order makeChart adds them.
void selectFor(TChartEditDlg& dlg, const ChartControlRow& row)
{
    if (row.part == ChartPart::Series)
        dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(seriesRowFor(row)));
}

// A row's stored value as text.
QString storedText(ChartPageBinder& pages, const ChartControlRow& row)
{
    // The marker text keeps a row without a target from looking like a row whose stored value is
    // empty.
    TPersistent* target = pages.Target(row);
    if (!target)
        return QStringLiteral("<none>");
    const QString path = pages.PathOf(row);
    switch (row.kind) {
    case ChartControlKind::Font:
        // The property holds an object, which has no text of its own, so the font goes through
        // QFont's description with family, size and weight.
        return FontToQFont(qvariant_cast<TPersistent*>(GetPropValue(target, path))).toString();
    case ChartControlKind::Picture:
        // The size of the picture's file in bytes stands for the picture: it changes from the
        // empty state once a file is loaded and can be compared across processes.
        return QString::number(dynamic_cast<TPicture*>(qvariant_cast<TPersistent*>(GetPropValue(target, path)))
                                   ->FileBytes()
                                   .size());
    case ChartControlKind::Memo:
        // Lines are joined with "|" and not with a line break, because the expected values are
        // written to a file with one line per row.
        return GetPropValue(target, path + ".Strings").toStringList().join('|');
    default:
        return GetPropValue(target, path).toString();
    }
}

// What the control shows, as text comparable with the stored value (empty for buttons).
QString shownText(ChartPageBinder& pages, const ChartControlRow& row)
{
    QWidget* c = pages.Control(row.name);
    switch (row.kind) {
    case ChartControlKind::Check: {
        const QByteArray name(row.name);
        const bool on = static_cast<QCheckBox*>(c)->isChecked();
        // These two boxes stand for a number and not for a switch: checked means a stored radius
        // of 0. Unchecked, the box cannot tell which number is stored, so the stored text itself
        // is returned and the comparison holds.
        if (name == "CheckBoxXRadiusAuto" || name == "CheckBoxYRadiusAuto")
            return on ? "0" : storedText(pages, row);
        return on ? "true" : "false";
    }
    case ChartControlKind::Spin:
        // Spin rows use either of two widget classes. The static_cast below is valid because the
        // floating point box has been ruled out here.
        if (auto* d = qobject_cast<QDoubleSpinBox*>(c))
            return QString::number(d->value());
        return QString::number(static_cast<QSpinBox*>(c)->value());
    case ChartControlKind::Edit: return static_cast<QLineEdit*>(c)->text();
    // Uses the same "|" between lines as storedText, so the two texts can be compared directly.
    case ChartControlKind::Memo: return static_cast<QPlainTextEdit*>(c)->toPlainText().replace('\n', '|');
    case ChartControlKind::Radio: return QString::number(static_cast<TChartRadioGroup*>(c)->ItemIndex());
    case ChartControlKind::List: return QString::number(static_cast<QComboBox*>(c)->currentIndex());
    case ChartControlKind::Scroll: return QString::number(static_cast<QScrollBar*>(c)->value());
    // Colour, font and picture rows have buttons that show no value; the empty text tells the
    // caller to skip the comparison.
    default: return QString();
    }
}

// Shows a page of the designer as a click on its tab does.
void showPage(TChartEditDlg& dlg, const QString& page)
{
    // Tab widgets can be nested, so every one in the dialog is searched. A page lies in the
    // stacked widget inside its QTabWidget, which makes the tab widget the grandparent of the
    // page; the climb therefore tests the parent's parent and brings each outer tab to the front.
    for (QTabWidget* tabs : dlg.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->objectName() == page) {
                // The tab's parent tabs first.
                for (QWidget* w = tabs; w && w != &dlg; w = w->parentWidget())
                    if (auto* outer = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                        outer->setCurrentIndex(outer->indexOf(w->parentWidget()));
                // QTabWidget sends no change signal when the index stays the same, so a page that
                // is already in front is loaded by hand. Otherwise its controls would keep the
                // values of the series or axis shown before.
                if (tabs->currentIndex() == i)
                    dlg.Pages->LoadPage(page);
                tabs->setCurrentIndex(i);
            }
}

// What the Qt chart draws for a control's property, beside what the chart
// stores, for the controls whose property Qt Charts draws (a row per control).
struct DrawnProbe {
    // Has to equal the name of a row of ChartControlRows; the child test looks the row up by it to
    // check its flat mark.
    const char* name;
    // Returns what is drawn first and what is stored second, both as text in the same form. The
    // series probes need the three series of makeChart.
    std::function<std::pair<QString, QString>(TDBChartView&, TDBChart&)> probe;
};

// Gives the same words as QVariant's text of a bool, so a drawn switch can be compared with a
// stored one.
QString b(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
// QString::number keeps six significant digits, enough for the values used here, such as 10.5 and
// -2.25.
QString n(double v) { return QString::number(v); }
// The cast lets the probes pass the const series and charts they hold; the value is only read.
QVariant stored(const TPersistent* o, const char* path) { return GetPropValue(const_cast<TPersistent*>(o), QString::fromLatin1(path)); }

// There may be more than one vertical axis, so the side decides. The probes use the result without
// a null check and therefore need a chart whose left axis exists.
QAbstractAxis* leftAxis(TDBChartView& v)
{
    for (QAbstractAxis* a : v.QtChart()->axes(Qt::Vertical))
        if (a->alignment() == Qt::AlignLeft)
            return a;
    return nullptr;
}
// Relies on series 0 being the line; for a series of another type the cast gives null.
QLineSeries* qtLine(TDBChartView& v, TDBChart& c) { return qobject_cast<QLineSeries*>(v.QtSeries(c.Series(0))); }
QPieSeries* qtPie(TDBChartView& v, TDBChart& c) { return qobject_cast<QPieSeries*>(v.QtSeries(c.Series(2))); }
// Where a title's text sits: 0 left, 1 right, 2 in the middle.
int titleSide(TDBChartView& v)
{
    QGraphicsSimpleTextItem* t = v.QtTitleText(0);
    // Judges by the middle of the text and not by its left edge, so a long title is placed like a
    // short one. With a width of 300, a middle below 100 counts as left, above 200 as right and
    // anything between as centred.
    const double middle = t->pos().x() + t->boundingRect().width() / 2;
    // (a chart not laid out yet is drawn at its own size)
    const double width = v.QtChart()->size().isEmpty() ? v.Chart()->Width() : v.QtChart()->size().width();
    return middle < width / 3 ? 0 : middle > width * 2 / 3 ? 1 : 2;
}
// The index is the stored style number, so the order matters: a stored 2 has to be drawn as
// Qt::HorPattern.
const Qt::BrushStyle kBrushStyles[] = {Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
                                       Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

const QList<DrawnProbe>& drawnProbes()
{
    using V = TDBChartView;
    using C = TDBChart;
    // Built on the first call and shared by both processes' tests. Where the chart and Qt count
    // differently the probe converts one side; the label angle, for example, is negated because
    // the two turn in opposite directions.
    static const QList<DrawnProbe> probes = {
        {"CheckBoxAllowZoom", [](V& v, C& c) { return std::pair(b(v.rubberBand() != QChartView::NoRubberBand), stored(&c, "AllowZoom").toString()); }},
        {"CheckBoxAxisVisible", [](V& v, C& c) {
             // Two switches have to be on for the axis to show, the one for all axes and the axis'
             // own.
             return std::pair(b(leftAxis(v)->isVisible()), b(stored(&c, "AxisVisible").toBool() && stored(&c, "LeftAxis.Visible").toBool()));
         }},
        {"SpinEditChartAxisMax", [](V& v, C& c) { return std::pair(n(qobject_cast<QValueAxis*>(leftAxis(v))->max()), stored(&c, "LeftAxis.Maximum").toString()); }},
        {"SpinEditChartAxisMin", [](V& v, C& c) { return std::pair(n(qobject_cast<QValueAxis*>(leftAxis(v))->min()), stored(&c, "LeftAxis.Minimum").toString()); }},
        {"CheckBoxInverted", [](V& v, C& c) { return std::pair(b(leftAxis(v)->isReverse()), stored(&c, "LeftAxis.Inverted").toString()); }},
        {"EditChartAxisTitleCaption", [](V& v, C& c) { return std::pair(leftAxis(v)->titleText(), stored(&c, "LeftAxis.Title.Caption").toString()); }},
        {"RadioGroupLabelStyle", [](V& v, C& c) {
             // Labels are drawn when they are switched on and the style is not 1, so either
             // setting alone can hide them.
             return std::pair(b(leftAxis(v)->labelsVisible()),
                              b(stored(&c, "LeftAxis.Labels").toBool() && stored(&c, "LeftAxis.LabelStyle").toInt() != 1));
         }},
        {"SpinEditLabelAngle", [](V& v, C& c) { return std::pair(n(-leftAxis(v)->labelsAngle()), stored(&c, "LeftAxis.LabelsAngle").toString()); }},
        {"SpinEditAxisBordeWidth", [](V& v, C& c) {
             const bool on = stored(&c, "LeftAxis.Axis.Visible").toBool();
             return std::pair(b(leftAxis(v)->isLineVisible()) + (on ? n(leftAxis(v)->linePen().width()) : QString()),
                              b(on) + (on ? stored(&c, "LeftAxis.Axis.Width").toString() : QString()));
         }},
        {"SpinEditGridWidth", [](V& v, C& c) {
             const bool on = stored(&c, "LeftAxis.Grid.Visible").toBool();
             return std::pair(b(leftAxis(v)->isGridLineVisible()) + (on ? n(leftAxis(v)->gridLinePen().width()) : QString()),
                              b(on) + (on ? stored(&c, "LeftAxis.Grid.Width").toString() : QString()));
         }},
        {"SpinEditGridPenCount", [](V& v, C& c) {
             // Qt has no separate switch for the minor grid here: a hidden one is expected as a
             // tick count of 0, although the stored count stays.
             return std::pair(n(qobject_cast<QValueAxis*>(leftAxis(v))->minorTickCount()),
                              stored(&c, "LeftAxis.MinorGrid.Visible").toBool() ? stored(&c, "LeftAxis.MinorTickCount").toString() : "0");
         }},
        {"MemoTitleText", [](V& v, C& c) { return std::pair(v.QtTitleText(0)->text(), stored(&c, "Title.Text.Strings").toStringList().join('\n')); }},
        {"RadioGroupTitleAlignment", [](V& v, C& c) { return std::pair(n(titleSide(v)), stored(&c, "Title.Alignment").toString()); }},
        {"CheckBoxAdjustFrame", [](V& v, C& c) {
             // A box fitted to its text is recognised by being narrower than half the chart. This
             // works for short titles like the ones these tests set, not for a text that fills the
             // width.
             return std::pair(b(v.QtTitleBox(0)->rect().width() < v.QtChart()->size().width() / 2), stored(&c, "Title.AdjustFrame").toString());
         }},
        {"SpinEditTitleBorderWidth", [](V& v, C& c) {
             const bool on = stored(&c, "Title.Frame.Visible").toBool();
             // The pen of the title box carries both facts: the style tells whether the frame is
             // drawn, the width how thick it is.
             const QPen pen = v.QtTitleBox(0)->pen();
             return std::pair(b(pen.style() != Qt::NoPen) + (on ? n(pen.width()) : QString()),
                              b(on) + (on ? stored(&c, "Title.Frame.Width").toString() : QString()));
         }},
        {"RadioGroupTitlePaltemStyle", [](V& v, C& c) {
             return std::pair(n(v.QtTitleBox(0)->brush().style()), n(kBrushStyles[stored(&c, "Title.Brush.Style").toInt()]));
         }},
        {"CheckBoxLegendVisible", [](V& v, C& c) { return std::pair(b(v.QtChart()->legend()->isVisible()), stored(&c, "Legend.Visible").toString()); }},
        {"RadioGroupLegendPosition", [](V& v, C& c) {
             // The order follows the stored numbers 0 to 3, so a stored 2 means the top and 3 the
             // bottom.
             const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
             return std::pair(n(v.QtChart()->legend()->alignment()), n(sides[stored(&c, "Legend.Alignment").toInt()]));
         }},
        {"CheckBoxLegendInverted", [](V& v, C& c) { return std::pair(b(v.QtChart()->legend()->reverseMarkers()), stored(&c, "Legend.Inverted").toString()); }},
        {"CheckBoxPanelBorder", [](V& v, C& c) { return std::pair(b(v.QtChart()->backgroundPen().style() != Qt::NoPen), stored(&c, "Frame.Visible").toString()); }},
        {"CheckBoxGradientVisible", [](V& v, C& c) {
             return std::pair(b(v.QtChart()->backgroundBrush().gradient() != nullptr), stored(&c, "Gradient.Visible").toString());
         }},
        {"CheckBoxBackImageInside", [](V& v, C& c) {
             // The image counts as inside when the plot area's own brush holds a texture.
             return std::pair(b(!v.QtChart()->plotAreaBackgroundBrush().textureImage().isNull()), stored(&c, "BackImageInside").toString());
         }},
        {"SpinEditChartPenWidth", [](V& v, C& c) {
             const bool on = stored(c.Series(0), "LinePen.Visible").toBool();
             return std::pair(b(qtLine(v, c)->pen().style() != Qt::NoPen) + (on ? n(qtLine(v, c)->pen().width()) : QString()),
                              b(on) + (on ? stored(c.Series(0), "LinePen.Width").toString() : QString()));
         }},
        {"CheckBoxStairs", [](V& v, C& c) { return std::pair(b(qtLine(v, c)->count() > 2), stored(c.Series(0), "Stairs").toString()); }},
        {"CheckBoxSeriesColorEachPoint", [](V& v, C& c) {
             // Qt keeps a configuration per point only where a point differs from its series, so
             // an empty one means one colour for the whole line.
             return std::pair(b(!qtLine(v, c)->pointsConfiguration().isEmpty()), stored(c.Series(0), "ColorEachPoint").toString());
         }},
        {"CheckBoxPointVisible", [](V& v, C& c) { return std::pair(b(qtLine(v, c)->pointsVisible()), stored(c.Series(0), "Pointer.Visible").toString()); }},
        {"RadioGroupMultiBar", [](V& v, C& c) {
             // The stored numbers 0 and 1 both give a plain bar series, 2 a stacked one and 3 one
             // in percent, hence the repeated first entry.
             return std::pair(n(qobject_cast<QAbstractBarSeries*>(v.QtSeries(c.Series(1)))->type()),
                              n(QList<int>{QAbstractSeries::SeriesTypeBar, QAbstractSeries::SeriesTypeBar, QAbstractSeries::SeriesTypeStackedBar,
                                           QAbstractSeries::SeriesTypePercentBar}[stored(c.Series(1), "MultiBar").toInt()]));
         }},
        {"SpinEditBarWidthPercent", [](V& v, C& c) {
             // The percentage becomes a fraction held between 0.05 and 1. A stored 7 is drawn as
             // 0.07, a stored 0 would be drawn as 0.05.
             return std::pair(n(qobject_cast<QAbstractBarSeries*>(v.QtSeries(c.Series(1)))->barWidth()),
                              n(qBound(0.05, stored(c.Series(1), "BarWidthPercent").toInt() / 100.0, 1.0)));
         }},
        {"RadioGroupBarPatternStyle", [](V& v, C& c) {
             return std::pair(n(v.QtBarSet(c.Series(1))->brush().style()), n(kBrushStyles[stored(c.Series(1), "BarBrush.Style").toInt()]));
         }},
        {"SpinEditPieRotationAngle", [](V& v, C& c) { return std::pair(n(qtPie(v, c)->pieStartAngle()), stored(c.Series(2), "RotationAngle").toString()); }},
        {"CheckBoxPieUsePatterns", [](V& v, C& c) {
             // One slice is enough to tell, because a solid brush on the first one means that no
             // patterns are in use.
             return std::pair(b(qtPie(v, c)->slices().first()->brush().style() != Qt::SolidPattern), stored(c.Series(2), "UsePatterns").toString());
         }},
        {"SpinEditPieExplodeBiggest", [](V& v, C& c) {
             // Asks whether some slice is pulled out, not which one or how far; the stored number
             // only has to be above 0 for that.
             bool exploded = false;
             for (QPieSlice* s : qtPie(v, c)->slices())
                 exploded |= s->isExploded();
             return std::pair(b(exploded), b(stored(c.Series(2), "ExplodeBiggest").toInt() > 0));
         }},
        {"CheckBoxLineBarShowInLegend", [](V& v, C& c) {
             return std::pair(b(v.QtChart()->legend()->markers(qtLine(v, c)).first()->isVisible()), stored(c.Series(0), "ShowInLegend").toString());
         }},
        {"CheckBoxMarksVisible", [](V& v, C& c) { return std::pair(b(qtLine(v, c)->pointLabelsVisible()), stored(c.Series(0), "Marks.Visible").toString()); }},
        {"RadioGroupMarksStyle", [](V& v, C& c) {
             // Style 8 prints the x value beside a point; the other styles are expected to print
             // the y value.
             return std::pair(qtLine(v, c)->pointLabelsFormat(), QString(stored(c.Series(0), "Marks.Style").toInt() == 8 ? "@xPoint" : "@yPoint"));
         }},
        {"CheckBoxMarksBorderClip", [](V& v, C& c) { return std::pair(b(qtLine(v, c)->pointLabelsClipping()), stored(c.Series(0), "Marks.Clip").toString()); }},
    };
    return probes;
}

// Every drawn row's Qt Charts object shows its stored value.
void expectDrawn(TDBChartView& view, TDBChart& chart)
{
    for (const DrawnProbe& p : drawnProbes()) {
        SCOPED_TRACE(p.name);
        view.QtChart();  // drawn again after the last change
        // The probes read the series anew through the view, so they see the objects of the redraw
        // above and hold no pointer from before it.
        const auto [drawn, kept] = p.probe(view, chart);
        EXPECT_EQ(drawn, kept) << "drawn";
    }
}

}  // namespace

// Adds the common starting chart to the library fixture. All three series read the same three
// goods records, so paging and drawing results can be worked out by hand.
class ChartPages : public ChartLibrary {
protected:
    // A chart with a line, a bar and a pie series over the goods.
    void makeChart(ScriptedDialogs& d, TChartEditDlg& dlg)
    {
        // The type is also the index the series gets: 0 line, 1 bar, 2 pie. seriesRowFor and the
        // probes depend on this order.
        for (int type = 0; type < 3; ++type) {
            addSeries(d, dlg, type, QStringLiteral("数列%1").arg(type));
            bindHorizontal(dlg, QStringLiteral("(主表)"), QStringLiteral("Name"), QStringLiteral("Qty"));
            // Fills the series just bound from its data set, before the next one is added and
            // selected.
            dlg.ButtonShowDataClick();
        }
    }
};

// Works in two processes. This one sets each row as a user would, checks the drawing, writes the
// final stored values to a file and saves the chart. It then starts its own program again with
// only the reopening test, which loads the library and compares every row with that file.
TEST_F(ChartPages, EveryControlSetsItsPropertyWhichSurvivesAFreshProcess)
{
    const QString picture = exeFile("back.png");
    // The pixels do not matter, since picture rows are compared by the size of their file only.
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    const QString expectedFile = exeFile("expected.txt");
    // Counts the rows really set; the child must report the same number at the end.
    int rowsSet = 0;
    {
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            withDesigner(d, w, [&](TChartEditDlg& dlg) {
                makeChart(d, dlg);
                // What the table switches on is hidden first, so that the
                // final chart shows the titles, axes and legend it draws.
                for (const char* hidden : {"Title.Visible", "AxisVisible", "LeftAxis.Visible", "Legend.Visible"})
                    SetPropValue(w.DBChart(), hidden, false);
                for (const ChartControlRow& row : ChartControlRows()) {
                    if (isChooser(row))
                        continue;
                    SCOPED_TRACE(row.name);
                    // The series comes first, as loading the page fills its controls from the
                    // selected series.
                    selectFor(dlg, row);
                    showPage(dlg, row.page);
                    TPersistent* target = dlg.Pages->Target(row);
                    ASSERT_NE(target, nullptr);
                    // Taken before the change, so that a control that writes nothing, or writes
                    // elsewhere, is noticed below.
                    const QString before = storedText(*dlg.Pages, row);
                    QVariant value;
                    switch (row.kind) {
                    // Inverts what the box shows at this moment, so the new value differs whatever
                    // the default is.
                    case ChartControlKind::Check: value = !static_cast<QCheckBox*>(dlg.Pages->Control(row.name))->isChecked(); break;
                    case ChartControlKind::Spin:
                        // The half in 10.5 would be lost if a floating point box or its property
                        // cut values to whole numbers.
                        value = qobject_cast<QDoubleSpinBox*>(dlg.Pages->Control(row.name)) ? QVariant(10.5) : QVariant(7);
                        // The minimum has to stay below the maximum, which gets 10.5 from this
                        // same table; a minimum above it would be refused with a message.
                        if (QByteArray(row.name) == "SpinEditChartAxisMin")
                            value = -2.25;
                        break;
                    case ChartControlKind::Edit: value = QStringLiteral("#0.0 值"); break;
                    case ChartControlKind::Memo: value = QStringLiteral("第一行\n第二行"); break;
                    case ChartControlKind::Radio:
                    case ChartControlKind::List: {
                        // Takes the next choice and wraps round: with 3 items, 0 becomes 1 and 2
                        // becomes 0. The result differs from the current choice as long as there
                        // are at least two.
                        const int current = shownText(*dlg.Pages, row).toInt();
                        value = (current + 1) % int(row.items.size());
                        if (QByteArray(row.name) == "ComboBoxBarStyle" && value.toInt() == 7)
                            value = 2;
                        break;
                    }
                    case ChartControlKind::Scroll: value = 37; break;
                    // Colour, font and picture buttons open a dialog from inside SetByUser, so its
                    // answer has to be waiting before the call. The value itself stays unset for
                    // them.
                    case ChartControlKind::Color: d.expectColor(QColor(10, 20, 30)); break;
                    case ChartControlKind::Font: d.expectFont(QFont(QStringLiteral("宋体"), 15, QFont::Bold)); break;
                    case ChartControlKind::Picture: d.expectOpenFile(picture); break;
                    }
                    dlg.Pages->SetByUser(row.name, value);
                    EXPECT_NE(storedText(*dlg.Pages, row), before) << "the control sets its property";
                    ++rowsSet;
                }
                expectDrawn(*w.DBChartView, *w.DBChart());
                // The final values, as the reopened chart must show them.
                QFile out(expectedFile);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                // The values are collected in a second pass, after the last change, because
                // setting one control may alter the property behind an earlier one.
                for (const ChartControlRow& row : ChartControlRows()) {
                    if (isChooser(row))
                        continue;
                    selectFor(dlg, row);
                    // Each row gives its name, a tab and its value on one line; the child cuts at
                    // the first tab, so a value may contain further ones.
                    out.write(QByteArray(row.name) + '\t' + storedText(*dlg.Pages, row).toUtf8() + '\n');
                }
            });
            EXPECT_TRUE(w.BitBtnSaveChartClick());
        });
    }
    // A table that came out empty or mostly skipped would pass every check above, so a minimum
    // number of rows is required.
    EXPECT_GT(rowsSet, 150);
    // Closes this process' data sets before the child opens the same library.
    DataMdl->CloseAll();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits the whole environment plus this variable, which is what makes its SetUp
    // run instead of skipping.
    env.insert(QString::fromLatin1(kPagesChild), lib + QLatin1Char('\n') + expectedFile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program with the filter set to the one test that reads the variable.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ChartPagesReopen.Child")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // GoogleTest ends with a code other than 0 if a test failed; the child's output is then shown
    // as the reason.
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A skipped test also ends with code 0, so the exit code alone proves little. The printed
    // count shows that the child ran and compared as many rows as were set here.
    EXPECT_TRUE(out.contains(QStringLiteral("rows checked: %1").arg(rowsSet))) << out.toStdString();
}

// The second half of EveryControlSetsItsPropertyWhichSurvivesAFreshProcess, meaningful only in the
// process that test starts.
class ChartPagesReopen : public ChartLibrary {
protected:
    QString expectedFile;
    void SetUp() override
    {
        // Without the variable the split gives one empty part, so an ordinary run of all tests
        // skips here before any library is opened.
        const QStringList parts = qEnvironmentVariable(kPagesChild).split('\n');
        if (parts.size() != 2)
            GTEST_SKIP() << "run by EveryControlSetsItsPropertyWhichSurvivesAFreshProcess";
        // Takes the place of the base class' SetUp, which would make a new library and insert
        // charts into it.
        openExistingLibrary(parts[0]);
        expectedFile = parts[1];
    }
};

TEST_F(ChartPagesReopen, Child)
{
    QFile in(expectedFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QHash<QString, QString> expected;
    // The text after the last line break is empty and has no tab, so it is dropped here, as is a
    // line without a name before its tab.
    for (const QByteArray& line : in.readAll().split('\n'))
        if (const int tab = line.indexOf('\t'); tab > 0)
            expected.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    open(kGoods);
    ScriptedDialogs d;
    int checked = 0;
    withChartWindow(d, [&](TFormChart& w) {
        withDesigner(d, w, [&](TChartEditDlg& dlg) {
            for (const ChartControlRow& row : ChartControlRows()) {
                if (isChooser(row))
                    continue;
                SCOPED_TRACE(row.name);
                selectFor(dlg, row);
                showPage(dlg, row.page);
                // A name missing from the file gives an empty text, so a row unknown to the first
                // process fails here unless its value is empty too.
                EXPECT_EQ(storedText(*dlg.Pages, row), expected.value(row.name)) << "stored";
                const QString shown = shownText(*dlg.Pages, row);
                // Empty for the buttons, which show no value; their stored value has already been
                // compared above.
                if (!shown.isEmpty()) {
                    EXPECT_EQ(shown, storedText(*dlg.Pages, row)) << "shown";
                }
                // A control whose property is not drawn says so beside it.
                const QWidget* control = dlg.Pages->Control(row.name);
                // Looks at direct children only, since a deeper search would also find the notes
                // of neighbouring controls.
                bool noted = false;
                // (a scroll bar sits in a pair with its value, inside the pair with the note)
                for (const QWidget* holder : {control->parentWidget(), control->parentWidget()->parentWidget()})
                    for (const QLabel* l : holder->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                        noted |= l->text() == QStringLiteral("(仅保存，平面绘制)");
                EXPECT_EQ(noted, row.flat) << "marked as drawn flat";
                ++checked;
            }
            // A control whose property is drawn carries no such note.
            for (const DrawnProbe& p : drawnProbes())
                for (const ChartControlRow& row : ChartControlRows())
                    if (QByteArray(row.name) == p.name) {
                        // Keeps the two tables in step: a probe for a control marked as merely
                        // stored would contradict the note beside it.
                        EXPECT_FALSE(row.flat) << p.name << " is drawn";
                    }
            expectDrawn(*w.DBChartView, *w.DBChart());
        });
    });
    // The first process searches the output for this exact wording, so the two texts have to
    // change together.
    printf("rows checked: %d\n", checked);
    fflush(stdout);
}

// Saves a chart, opens it again, visits every page for every series and saves once more. A control
// that writes back a rounded or limited value while it is merely being filled would change the
// stored bytes.
TEST_F(ChartPages, LookingAtEveryPageLeavesTheStoredChartByteForByte)
{
    {
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            withDesigner(d, w, [&](TChartEditDlg& dlg) { makeChart(d, dlg); });
            // Values the controls hold only as whole numbers or within 0 to 100.
            SetPropValue(w.DBChart(), "LeftAxis.Automatic", false);
            // The half shows whether some page rounds the axis range on its way through a box.
            SetPropValue(w.DBChart(), "LeftAxis.Maximum", 10.5);
            SetPropValue(w.DBChart(), "View3DOptions.Rotation", 345);
            SetPropValue(w.DBChart(), "BottomAxis.Grid.Style", "psDash");
            SetPropValue(w.DBChart(), "BottomAxis.Ticks.Width", 3);
            EXPECT_TRUE(w.BitBtnSaveChartClick());
        });
    }
    const QByteArray before = dbValue("SELECT DecisionChart FROM Decision WHERE DecisionName = '图一'").toByteArray();
    // Two empty values would also compare as equal, so the chart must really have been stored.
    ASSERT_FALSE(before.isEmpty());
    {
        ScriptedDialogs d;
        withChartWindow(d, [&](TFormChart& w) {
            withDesigner(d, w, [&](TChartEditDlg& dlg) {
                for (int series = 0; series < 3; ++series) {
                    // Each series is selected in turn, because the series pages fill themselves
                    // from the selected one.
                    dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(series));
                    for (const QString& page : ChartPropertyPages())
                        showPage(dlg, page);
                    // Every axis, title and wall in turn.
                    for (int axis = 0; axis < 5; ++axis)
                        dlg.Pages->SetByUser("RadioGroupCurAxis", axis);
                    dlg.Pages->SetByUser("ComboBoxTitleSelect", 1);
                    for (int wall = 0; wall < 3; ++wall)
                        dlg.Pages->SetByUser("RadioGroupCurWall", wall);
                }
                // Checked before saving, so that a failure names the property and not just a
                // difference in bytes.
                EXPECT_DOUBLE_EQ(GetPropValue(w.DBChart(), "LeftAxis.Maximum").toDouble(), 10.5);
                EXPECT_EQ(GetPropValue(w.DBChart(), "View3DOptions.Rotation").toInt(), 345);
            });
            // Without this second save the comparison below would only read the first one again.
            EXPECT_TRUE(w.BitBtnSaveChartClick());
        });
    }
    EXPECT_EQ(dbValue("SELECT DecisionChart FROM Decision WHERE DecisionName = '图一'").toByteArray(), before);
}

TEST_F(ChartPages, AxisRangeLegendMarginAndPaging)
{
    ScriptedDialogs d;
    withChartWindow(d, [&](TFormChart& w) {
        withDesigner(d, w, [&](TChartEditDlg& dlg) {
            makeChart(d, dlg);
            TDBChart* chart = w.DBChart();
            showPage(dlg, "TabSheetScales");
            // The automatic range is switched off first, so that the limits set by hand are the
            // ones in use.
            dlg.Pages->SetByUser("CheckBoxChartAxisAutomatic", false);
            dlg.Pages->SetByUser("SpinEditChartAxisMax", 50.0);
            // A minimum above the maximum is refused and the box shows the kept value.
            d.expectMessage(QStringLiteral("坐标轴的最小值不能大于最大值"), IDOK);
            dlg.Pages->SetByUser("SpinEditChartAxisMin", 60.0);
            // 60 is above the maximum of 50, so the property keeps its old 0.
            EXPECT_DOUBLE_EQ(GetPropValue(chart, "LeftAxis.Minimum").toDouble(), 0);
            // The box has to return to 0 as well; if it went on showing 60, it would claim a value
            // the chart does not hold.
            EXPECT_DOUBLE_EQ(static_cast<QDoubleSpinBox*>(dlg.Pages->Control("SpinEditChartAxisMin"))->value(), 0);
            // The Qt chart's left axis follows the range.
            QValueAxis* left = nullptr;
            for (QAbstractAxis* a : w.DBChartView->QtChart()->axes(Qt::Vertical))
                left = qobject_cast<QValueAxis*>(a);
            ASSERT_NE(left, nullptr);
            EXPECT_DOUBLE_EQ(left->max(), 50);

            // The legend's margin box edits the margin of its side.
            showPage(dlg, "TabSheetLegend");
            dlg.Pages->SetByUser("RadioGroupLegendPosition", 2);
            dlg.Pages->SetByUser("SpinEditLegendMargin", 9);
            // Position 2 is the top, where the distance to the edge is vertical; the horizontal
            // margin must stay untouched.
            EXPECT_EQ(GetPropValue(chart, "Legend.VertMargin").toInt(), 9);
            EXPECT_EQ(GetPropValue(chart, "Legend.HorizMargin").toInt(), 0);
            EXPECT_EQ(w.DBChartView->QtChart()->legend()->alignment(), Qt::AlignTop);

            // Paging: two points a page over three records.
            showPage(dlg, "TabSheetPaging");
            auto* label = qobject_cast<QLabel*>(dlg.Pages->Control("LabelOfPage"));
            // No limit of points per page is set yet, so all three records make up one page.
            EXPECT_EQ(label->text(), QStringLiteral("共1页"));
            static_cast<QPushButton*>(dlg.Pages->Control("BitBtnFirstPage"))->click();
            EXPECT_EQ(GetPropValue(chart, "Page").toInt(), 1);
            dlg.Pages->SetByUser("SpinEditMaxPointsPerPage", 2);
            // Three records at two a page need two pages, the second one half full.
            EXPECT_EQ(label->text(), QStringLiteral("共2页"));
            static_cast<QPushButton*>(dlg.Pages->Control("BitBtnNextPage"))->click();
            // One click more than there are pages: the number has to stop at 2 and not run on to
            // 3.
            static_cast<QPushButton*>(dlg.Pages->Control("BitBtnNextPage"))->click();
            EXPECT_EQ(GetPropValue(chart, "Page").toInt(), 2);
            EXPECT_EQ(w.DBChartView->QtBarSet(chart->Series(1))->count(), 1) << "the second page holds Plum";

            // "底标" makes the titles page act on the foot title.
            showPage(dlg, "TabSheetTitles");
            dlg.Pages->SetByUser("ComboBoxTitleSelect", 1);
            dlg.Pages->SetByUser("MemoTitleText", QStringLiteral("脚注"));
            EXPECT_EQ(GetPropValue(chart, "Foot.Text.Strings").toStringList(), QStringList{"脚注"});
            // The main title keeps its text, which shows that the choice above redirected the memo
            // and did not write to both.
            EXPECT_EQ(GetPropValue(chart, "Title.Text.Strings").toStringList(), QStringList{"图形分析"});

            // A bar series' two margin boxes show the same switch.
            dlg.ListViewSeries->setCurrentItem(dlg.ListViewSeries->topLevelItem(1));
            showPage(dlg, "TabSheetFormatBar");
            dlg.Pages->SetByUser("CheckBoxSideMarkPosition", false);
            EXPECT_FALSE(static_cast<QCheckBox*>(dlg.Pages->Control("CheckBoxAutoMarkPosition"))->isChecked());
        });
    });
}

// The designer's handlers are reached by their names: a control's name and
// its event runs that control's handler on its value, a page's name and
// "Show" loads the page; other names are none.
TEST_F(ChartPages, HandlersAreReachedByTheirNames)
{
    ScriptedDialogs d;
    withChartWindow(d, [&](TFormChart& w) {
        withDesigner(d, w, [&](TChartEditDlg& dlg) {
            makeChart(d, dlg);
            TDBChart* chart = w.DBChart();
            QSet<QString> names;
            // A set drops repeated names, so equal sizes below mean that no two controls share a
            // handler name.
            for (const ChartControlRow& row : ChartControlRows())
                names.insert(ChartPageBinder::HandlerName(row));
            EXPECT_EQ(names.size(), ChartControlRows().size()) << "one handler per control";

            showPage(dlg, "TabSheetGeneral");
            // The control holds a value its handler has not written yet.
            auto* top = static_cast<QSpinBox*>(dlg.Pages->Control("SpinEditMarginTop"));
            {
                // With signals blocked the new number stays in the box alone; otherwise the change
                // signal would write it at once and RunHandler would have nothing left to prove.
                const QSignalBlocker quiet(top);
                top->setValue(17);
            }
            auto* clip = static_cast<QCheckBox*>(dlg.Pages->Control("CheckBoxClipPoints"));
            {
                const QSignalBlocker quiet(clip);
                clip->setChecked(false);
            }
            // Still the old margin, so the 17 found afterwards can only come from the handler.
            EXPECT_EQ(GetPropValue(chart, "MarginTop").toInt(), 4);
            EXPECT_TRUE(dlg.Pages->RunHandler("SpinEditMarginTopChange"));
            EXPECT_TRUE(dlg.Pages->RunHandler("CheckBoxClipPointsClick"));
            EXPECT_EQ(GetPropValue(chart, "MarginTop").toInt(), 17);
            EXPECT_FALSE(GetPropValue(chart, "ClipPoints").toBool());

            // The font handler opens a dialog while it runs, so the answer is prepared first.
            d.expectFont(QFont(QStringLiteral("宋体"), 13, QFont::Bold));
            EXPECT_TRUE(dlg.Pages->RunHandler("ButtonLegendFontClick"));
            EXPECT_TRUE(FontToQFont(qvariant_cast<TPersistent*>(GetPropValue(chart, "Legend.Font"))).bold());

            // Written past the page, whose control still shows the old side until the page's Show
            // handler loads it.
            SetPropValue(chart, "Legend.Alignment", 3);
            EXPECT_TRUE(dlg.Pages->RunHandler("TabSheetLegendShow"));
            EXPECT_EQ(static_cast<TChartRadioGroup*>(dlg.Pages->Control("RadioGroupLegendPosition"))->ItemIndex(), 3);

            // One point a page over three records makes three pages, so the last page is number 3.
            SetPropValue(chart, "MaxPointsPerPage", 1);
            EXPECT_TRUE(dlg.Pages->RunHandler("BitBtnLastPageClick"));
            EXPECT_EQ(GetPropValue(chart, "Page").toInt(), 3);

            // Covers an unknown page, a real control with an event it does not have (a spin box
            // answers to Change, not Click), unknown controls and an empty name.
            for (const char* none : {"TabSheetNoSuchShow", "SpinEditMarginTopClick", "NoSuchControlChange", "BitBtnNoneClick", ""})
                EXPECT_FALSE(dlg.Pages->RunHandler(none)) << none;
        });
    });
}
