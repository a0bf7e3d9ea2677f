// The chart class layer: stored properties of the chart and its series round
// trip through the component stream (flat-drawn 3D and wall settings too),
// another library's properties are kept, a bound series takes its points from
// the records, and the Qt Charts view and the picture exports draw it.
#include "platform/chart/chart.h"
#include "platform/chart/chart_print.h"
#include "platform/chart/chart_pictures.h"
#include "platform/chart/module/chart_view.h"
#include "platform/components/filer.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/print/printing.h"
#include "test_support.h"
#include "platform/components/component_stream.h"

#include <QBarSet>
#include <QBuffer>
#include <QDateTimeAxis>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSlice>
#include <QValueAxis>
#include <QDomDocument>
#include <QLineSeries>
#include <QPieSeries>
#include <QtEndian>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Registration comes first because CreateComponent looks the class up by name. With no owner
// passed, the returned unique_ptr is what frees the chart. The fixed name "DBChart" matters to the
// round trips: two charts built here carry the same name, so their streams can be compared byte
// for byte.
std::unique_ptr<TDBChart> makeChart()
{
    RegisterChartClasses();
    std::unique_ptr<TDBChart> chart(static_cast<TDBChart*>(CreateComponent(QStringLiteral("TDBChart"), nullptr)));
    chart->SetName(QStringLiteral("DBChart"));
    return chart;
}

// The returned pointer is borrowed: the series belongs to the chart, so a test must not delete it,
// nor use it after FreeAllSeries or once the chart is gone.
TChartSeries* addSeries(TDBChart& chart, const char* cls, const QString& name, const QString& title)
{
    TChartSeries* s = chart.AddSeries(QString::fromLatin1(cls));
    s->SetName(name);
    s->SetTitle(title);
    return s;
}

// Reads into a newly made chart, so whatever is found there afterwards came from the stream or
// from the defaults. The chart needs no series beforehand, since the reader creates them from the
// class names it meets.
std::unique_ptr<TDBChart> reread(const QByteArray& stream)
{
    auto chart = makeChart();
    ReadComponentStream(stream, chart.get());
    return chart;
}

}  // namespace

// Works in two passes: the whole stream is compared first, then the listed properties are read
// back one by one. The second pass is needed because a property missing from both streams would
// leave the first one satisfied.
TEST(ChartClasses, StoredPropertiesOfChartAndSeriesRoundTripWithoutPoints)
{
    RegisterChartClasses();
    auto chart = makeChart();
    // Properties the view draws and properties it only keeps (3D, walls,
    // depth axis, bar styles Qt Charts lacks).
    const QList<std::pair<QString, QVariant>> chartValues = {
        {"Title.Text.Strings", QStringList{"销售", "第二行"}},
        {"LeftAxis.Maximum", 10.5},
        {"LeftAxis.Automatic", false},
        {"Legend.Alignment", "laBottom"},
        {"View3D", false},
        {"Chart3DPercent", 40},
        {"View3DOptions.Rotation", 120},
        {"View3DOptions.Orthogonal", false},
        {"BackWall.Brush.Style", "bsClear"},
        {"LeftWall.Size", 7},
        {"LeftWall.Dark3D", false},
        {"DepthAxis.Visible", true},
        {"BevelInner", "bvLowered"},
        {"Gradient.Direction", "gdFromCenter"},
    };
    // Enumerations are given by identifier, such as "laBottom", and dotted paths reach into
    // sub-objects, so this loop also exercises the conversion from text to stored values.
    for (const auto& [path, value] : chartValues)
        SetPropValue(chart.get(), path, value);
    TChartSeries* line = addSeries(*chart, "TLineSeries", "Series0", "折线");
    TChartSeries* bar = addSeries(*chart, "TBarSeries", "Series1", "柱");
    TChartSeries* pie = addSeries(*chart, "TPieSeries", "Series2", "饼");
    SetPropValue(line, "Stairs", true);
    SetPropValue(line, "Pointer.Style", "psStar");
    SetPropValue(bar, "BarStyle", "bsCilinder");
    SetPropValue(bar, "YValues.ValueSource", "Qty");
    SetPropValue(bar, "XLabelsSource", "Name");
    SetPropValue(pie, "OtherSlice.Style", "poBelowPercent");
    SetPropValue(pie, "CustomXRadius", 80);
    // The series get points before writing, so the zero counts after rereading show that the
    // stream leaves points out and not that there were none to begin with.
    for (TChartSeries* s : chart->SeriesList())
        s->FillSampleValues(10);

    const QByteArray stream = WriteComponentStream(chart.get());
    auto back = reread(stream);
    // Equal bytes also cover the order of the records and the series properties that the checks
    // below do not look at.
    EXPECT_EQ(WriteComponentStream(back.get()), stream);
    for (const auto& [path, value] : chartValues) {
        SCOPED_TRACE(path.toStdString());
        const QVariant read = GetPropValue(back.get(), path);
        // An enumeration is set by identifier but reads back as its number, so the text in the
        // table cannot be compared with it. Those entries are compared with the source chart;
        // numbers, booleans and the string list are compared with the table directly.
        if (value.typeId() == QMetaType::QString)
            EXPECT_EQ(read, GetPropValue(chart.get(), path));
        else
            EXPECT_EQ(read, value);
    }
    // This has to be an ASSERT: the code below indexes series 0 to 2 and would run past the end if
    // one were missing.
    ASSERT_EQ(back->SeriesCount(), 3);
    const QStringList classes = {"TLineSeries", "TBarSeries", "TPieSeries"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->Series(i)->ClassName(), classes[i]);
        EXPECT_EQ(back->Series(i)->Name(), QStringLiteral("Series%1").arg(i));
        EXPECT_EQ(back->Series(i)->Count(), 0) << "the stream holds no points";
    }
    EXPECT_EQ(back->Series(1)->YValueSource(), QStringLiteral("Qty"));
    EXPECT_EQ(back->Series(1)->Title(), QStringLiteral("柱"));
    // The bar style was set as "bsCilinder"; its place in the enumeration, 3, is what comes back.
    EXPECT_EQ(GetPropValue(back->Series(1), "BarStyle").toInt(), 3);
    EXPECT_EQ(GetPropValue(back->Series(2), "CustomXRadius").toInt(), 80);

    // A fresh chart writes none of its default values.
    auto fresh = makeChart();
    // Property names stand in the stream as plain text, so a byte search is enough to show that a
    // property was not written. Searching for "BackWall" covers whatever lies below that path as
    // well.
    const QByteArray plain = WriteComponentStream(fresh.get());
    for (const char* name : {"View3D", "MarginTop", "Legend.Alignment", "LeftAxis.Maximum", "BackWall"})
        EXPECT_FALSE(plain.contains(name)) << name;
}

// The stream is built by hand because the writer of this library could not produce the foreign
// properties. It follows the component format: signature, class name, object name, properties up
// to a zero byte, then child objects up to another zero byte.
TEST(ChartClasses, PropertiesOfAnotherChartLibraryAreKeptAndWrittenBack)
{
    RegisterChartClasses();
    TValueWriter w;
    w.writeRaw("TPF0");
    w.writeShortStr("TDBChart");
    w.writeShortStr("DBChart");
    w.writePropName("Title.Text.Strings");
    // A string list is stored as a list value: the list tag, one text per line, then the end mark.
    // Without the end mark the following property name would be read as another list entry.
    w.writeByte(vaList);
    w.writeText("标题");
    w.writeListEnd();
    w.writePropName("Gradient.Balance");  // Gradient is known, Balance is not
    w.writeInteger(35);
    w.writePropName("Shadow.Visible");    // a whole part this library lacks
    w.writeBoolean(false);
    // Ends the chart's own properties; what follows is read as a child object, here the series.
    w.writeByte(0);
    w.writeShortStr("TBarSeries");
    w.writeShortStr("Series0");
    // An unknown path on a series, placed before the known Title. Title can be read correctly only
    // if the reader consumed exactly the unknown value and stayed in step with the stream.
    w.writePropName("Marks.Callout.Length");
    w.writeInteger(12);
    w.writePropName("Title");
    w.writeText("数列");
    // Three zero bytes close the nesting from the inside out: the series' properties, the series'
    // children, and the chart's children.
    w.writeByte(0);
    w.writeByte(0);
    w.writeByte(0);

    auto chart = reread(w.bytes());
    ASSERT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(chart->Series(0)->Title(), QStringLiteral("数列"));
    // The search below proves that the names survive, but not their values. The values are covered
    // by the second round trip, which compares against this stream and not the hand-built one,
    // whose property order need not be the writer's.
    const QByteArray written = WriteComponentStream(chart.get());
    for (const char* name : {"Gradient.Balance", "Shadow.Visible", "Marks.Callout.Length"})
        EXPECT_TRUE(written.contains(name)) << name;
    // Read again, the kept records come back unchanged.
    EXPECT_EQ(WriteComponentStream(reread(written).get()), written);
    // A class outside the chart layer still refuses an unknown property.
    std::unique_ptr<TComponent> label(CreateComponent(QStringLiteral("TLabel"), nullptr));
    // The same unknown name that the chart accepts, "Shadow.Visible", is put in an otherwise empty
    // label, so the refusal can come from that property alone.
    TValueWriter l;
    l.writeRaw("TPF0");
    l.writeShortStr("TLabel");
    l.writeShortStr("Label1");
    l.writePropName("Shadow.Visible");
    l.writeBoolean(false);
    l.writeByte(0);
    l.writeByte(0);
    EXPECT_THROW(ReadComponentStream(l.bytes(), label.get()), EReadError);
}

// Gives each test a fresh database file with three goods. The order of the members matters: they
// are destroyed in reverse, so the query goes first, then the connection, and the temporary
// directory last, when nothing holds the file open any more.
class ChartData : public testing::Test {
protected:
    QTemporaryDir dir;
    TADOConnection db;
    TADOQuery goods;

    void SetUp() override
    {
        const QString path = dir.filePath("chart.Qel");
        // The library file has to exist before the connection string that names it is opened.
        CreateEmptyLibrary(path);
        db.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        db.Open();
        db.Execute("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(20), Qty int, Price float)");
        // The rows are chosen for the tests: Qty is 3, NULL and 12, which gives a missing value in
        // the middle, while Price has a value in each row. Pear is therefore missing from a Qty
        // series but present with 2.0 in a Price series.
        db.Execute("INSERT INTO Goods VALUES (1,'Apple',3,1.5),(2,'Pear',NULL,2.0),(3,'Plum',12,0.5)");
        goods.setConnection(&db);
        // The sort order fixes which record becomes which point: point 0 is Apple, 1 is Pear and 2
        // is Plum.
        goods.SQL.setText("SELECT * FROM Goods ORDER BY ID");
        goods.Open();
    }
};

TEST_F(ChartData, ABoundSeriesTakesOnePointPerRecordAndTheViewDrawsIt)
{
    auto chart = makeChart();
    TChartSeries* bar = addSeries(*chart, "TBarSeries", "Series0", "数量");
    TChartSeries* line = addSeries(*chart, "TLineSeries", "Series1", "价格");
    // Filling a series walks through the records. Starting from record 2 shows whether the
    // position is restored, which a start on the first record could hide if the fill ended by
    // going back there.
    goods.setRecNo(2);
    // The arguments are the label field, the X field and the Y field; an empty name leaves that
    // source unset. The bars have labels but no X field, the line has X from ID but no labels.
    bar->SetBinding(&goods, "Name", QString(), "Qty");
    line->SetBinding(&goods, QString(), "ID", "Price");
    EXPECT_EQ(goods.RecNo(), 2) << "the current record stays";

    // The NULL record still counts as a point. Dropping it would move Plum to position 1 and shift
    // the later points against the records.
    ASSERT_EQ(bar->Count(), 3);
    EXPECT_EQ(bar->Point(0).Label, QStringLiteral("Apple"));
    EXPECT_DOUBLE_EQ(bar->Point(2).Y, 12);
    EXPECT_TRUE(bar->Point(1).Null) << "a NULL value gives a point that is not drawn";
    EXPECT_DOUBLE_EQ(line->Point(2).X, 3);

    TDBChartView view;
    view.SetChart(chart.get());
    // A Qt bar set holds one number per category, so the null point is handed over as 0 to keep
    // its place: 3, NULL, 12 becomes 3, 0, 12.
    QBarSet* set = view.QtBarSet(bar);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->count(), 3);
    EXPECT_DOUBLE_EQ(set->at(0), 3);
    EXPECT_DOUBLE_EQ(set->at(1), 0);
    EXPECT_DOUBLE_EQ(set->at(2), 12);
    auto* qtLine = qobject_cast<QLineSeries*>(view.QtSeries(line));
    ASSERT_NE(qtLine, nullptr);
    EXPECT_EQ(qtLine->count(), 3);

    // Changing the Y field refills the bound series; unbinding empties it.
    bar->SetYValueSource("Price");
    EXPECT_DOUBLE_EQ(bar->Point(1).Y, 2.0);
    // The bar set is asked for again and not taken from the earlier pointer, because the view may
    // replace its Qt objects when the series changes.
    EXPECT_DOUBLE_EQ(view.QtBarSet(bar)->at(1), 2.0);
    bar->SetBinding(nullptr, QString(), QString(), QString());
    EXPECT_EQ(bar->Count(), 0);

    // Pies draw one slice per positive point; an inactive series is not drawn.
    TChartSeries* pie = addSeries(*chart, "TPieSeries", "Series2", "份额");
    pie->SetBinding(&goods, "Name", QString(), "Qty");
    auto* qtPie = qobject_cast<QPieSeries*>(view.QtSeries(pie));
    ASSERT_NE(qtPie, nullptr);
    // Of the quantities 3, NULL and 12 two are positive, so two slices remain, unlike the bar set,
    // which keeps a place for the NULL.
    EXPECT_EQ(qtPie->count(), 2);
    SetPropValue(pie, "Active", false);
    // The series is still in the chart; the view just has no Qt counterpart for it, so callers of
    // QtSeries must expect a null pointer.
    EXPECT_EQ(view.QtSeries(pie), nullptr);
}

TEST_F(ChartData, PicturesOfTheChartHaveItsSizeAndFormat)
{
    auto chart = makeChart();
    // Width and height differ from each other and from the default 400 x 250, so swapped or
    // ignored sizes would be noticed.
    chart->SetBounds(0, 0, 420, 260);
    TChartSeries* bar = addSeries(*chart, "TBarSeries", "Series0", "数量");
    bar->SetBinding(&goods, "Name", QString(), "Qty");

    const QByteArray bmp = BmpBytes(ChartBitmap(*chart));
    // A BMP file starts with a 14-byte file header and a 40-byte info header, 54 bytes together.
    // Requiring more than that proves there are pixels and keeps the reads at offsets 18 and 22
    // inside the buffer.
    ASSERT_GT(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    auto le32 = [&](int at) { return qFromLittleEndian<qint32>(bmp.constData() + at); };
    EXPECT_EQ(le32(18), 420);
    // The sign of the height in a BMP gives the row order, negative meaning top-down, so only its
    // magnitude is compared.
    EXPECT_EQ(std::abs(le32(22)), 260);
    // Something besides white is drawn: the bars.
    const QImage image = ChartBitmap(*chart);
    int coloured = 0;
    // Looks at every fourth pixel both ways: for 420 x 260 that is 105 x 65 = 6825 samples, of
    // which more than 50 must differ from white.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            coloured += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(coloured, 50);

    QDomDocument svg;
    // Parsing the export proves that it is well-formed XML. The explicit bool fits setContent
    // whether it returns a plain bool or a result object, as newer Qt versions do.
    ASSERT_TRUE(bool(svg.setContent(ChartSvg(*chart))));
    EXPECT_EQ(svg.documentElement().tagName(), QStringLiteral("svg"));
    EXPECT_TRUE(ChartPdf(*chart).startsWith("%PDF"));

    // Printing to a PDF file draws one page.
    const std::unique_ptr<SystemPrinter> printer = CreateSystemPrinter(false);
    ChartPrinterSettings settings;
    // Sending the output to a file in the fixture's directory means no printer is needed and the
    // file is removed with the directory. The settings must be applied to the printer before
    // PrintChart runs.
    settings.fileName = dir.filePath("chart.pdf");
    ApplyChartPrinterSettings(settings, *printer);
    QString error;
    ASSERT_TRUE(PrintChart(*chart, *printer, 5, error)) << error.toStdString();
    QFile pdf(settings.fileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

// What the view draws itself or through Qt Charts beyond series and axes
// ranges: titles in their alignment, frame and pattern; date-time axes; bars
// from their origin; the pie's own radius, "other" slice, patterns and marks;
// the panel's background picture.
TEST(ChartView, TitlesAreAlignedFramedAndFilled)
{
    auto chart = makeChart();  // 400 x 250, side margins 3 % (12 pixels)
    SetPropValue(chart.get(), "Title.Text.Strings", QStringList{"标题"});
    SetPropValue(chart.get(), "Foot.Text.Strings", QStringList{"脚注"});
    TDBChartView view;
    view.SetChart(chart.get());
    // Expected positions for a 400-pixel chart with 12-pixel margins: alignment 0 starts the text
    // at 12, alignment 1 ends it at 400 - 12 = 388, and alignment 2 centres it, which is checked
    // separately around 200.
    const struct {
        int alignment;
        double left, right;  // where the text must start or end (-1: free)
    } sides[] = {{0, 12, -1}, {1, -1, 388}, {2, -1, -1}};
    for (int which = 0; which < 2; ++which) {
        const QString t = which == 0 ? "Title" : "Foot";
        for (const auto& side : sides) {
            SetPropValue(chart.get(), t + ".Alignment", side.alignment);
            // The item is fetched after the property is set, since the view may have built a new
            // one. Index 0 is the title and 1 the foot, here and in QtTitleBox.
            QGraphicsSimpleTextItem* text = view.QtTitleText(which);
            ASSERT_NE(text, nullptr) << which;
            const double start = text->pos().x();
            const double end = start + text->boundingRect().width();
            if (side.left >= 0) {
                EXPECT_DOUBLE_EQ(start, side.left) << which;
            }
            if (side.right >= 0) {
                EXPECT_DOUBLE_EQ(end, side.right) << which;
            }
            if (side.alignment == 2) {
                EXPECT_NEAR((start + end) / 2, 200, 1) << which;
            }
        }
        // The frame hugs the text ("调整边框") or spans the chart.
        SetPropValue(chart.get(), t + ".AdjustFrame", false);
        // Without adjustment the box takes the chart width less both side margins: 400 - 2 x 12 =
        // 376.
        EXPECT_DOUBLE_EQ(view.QtTitleBox(which)->rect().width(), 376);
        SetPropValue(chart.get(), t + ".AdjustFrame", true);
        EXPECT_LT(view.QtTitleBox(which)->rect().width(), 100);
        EXPECT_EQ(view.QtTitleBox(which)->pen().style(), Qt::NoPen) << "a hidden frame";
        EXPECT_EQ(view.QtTitleBox(which)->brush().style(), Qt::NoBrush) << "a clear pattern";
        SetPropValue(chart.get(), t + ".Frame.Visible", true);
        SetPropValue(chart.get(), t + ".Frame.Width", 3);
        SetPropValue(chart.get(), t + ".Brush.Style", "bsCross");
        // Colour numbers keep red in the lowest byte, so 0x0000FF is red; read as the usual RGB
        // order it would be blue.
        SetPropValue(chart.get(), t + ".Color", 0x0000FF);  // red
        EXPECT_EQ(view.QtTitleBox(which)->pen().width(), 3);
        EXPECT_EQ(view.QtTitleBox(which)->brush().style(), Qt::CrossPattern);
        EXPECT_EQ(view.QtTitleBox(which)->brush().color(), QColor(Qt::red));
    }
    // A hidden title is not drawn, and the chart keeps no room for it.
    SetPropValue(chart.get(), "Title.Visible", false);
    EXPECT_EQ(view.QtTitleText(0), nullptr);
    // With the title gone the top margin falls back to 4 % of the chart height, 250 x 4 / 100 = 10
    // pixels.
    EXPECT_EQ(view.QtChart()->margins().top(), 250 * 4 / 100);
}

TEST(ChartView, DateAxesAndBarOrigins)
{
    auto chart = makeChart();
    TChartSeries* line = addSeries(*chart, "TLineSeries", "Series0", "日期");
    const QDate first(2024, 3, 1);
    // Date values are day counts from 30 December 1899, so 1 March 2024 is 45352. The loop adds X
    // = 45352, 45353, 45354 with Y = 1, 2, 3, and those small Y values are later read as dates
    // too.
    for (int day = 0; day < 3; ++day)
        line->AddXY(double(QDate(1899, 12, 30).daysTo(first.addDays(day))), day + 1);
    SetPropValue(line, "XValues.DateTime", true);
    TDBChartView view;
    view.SetChart(chart.get());
    // value(0) gives null when there is no horizontal axis, and the cast gives null for an axis of
    // another type, so the ASSERT below catches both.
    auto* dates = qobject_cast<QDateTimeAxis*>(view.QtChart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->min().date(), first);
    EXPECT_EQ(dates->max().date(), first.addDays(2));
    SetPropValue(line, "XValues.DateTime", false);
    EXPECT_NE(qobject_cast<QValueAxis*>(view.QtChart()->axes(Qt::Horizontal).value(0)), nullptr);
    // Date-time values: the vertical axis reads them as dates too.
    SetPropValue(line, "YValues.DateTime", true);
    // Y runs from 1 to 3, and as day counts these are 31 December 1899 and 2 January 1900. The
    // axis ends exactly at the data, without padding.
    auto* yDates = qobject_cast<QDateTimeAxis*>(view.QtChart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(yDates, nullptr);
    EXPECT_EQ(yDates->min().date(), QDate(1899, 12, 31));
    EXPECT_EQ(yDates->max().date(), QDate(1900, 1, 2));
    // Removes the line so that its values cannot influence the vertical axis in the bar checks.
    // The pointer in line is dead from here on.
    chart->FreeAllSeries();

    // Bars rise from their origin: the automatic axis reaches it.
    TChartSeries* bar = addSeries(*chart, "TBarSeries", "Series1", "柱");
    bar->Add(10, "a");
    bar->Add(20, "b");
    // With bars of 10 and 20, origin 0 must pull the axis minimum to 0 or lower. Origin 5 must
    // pull it to 5 or lower but keep it above 0. With the origin switched off the minimum stays
    // above 0 and reaches the smallest bar, 10. Ranges are used because the axis may choose a
    // rounder start.
    const struct {
        bool useOrigin;
        double origin;
        double lowest, highest;  // the bounds the axis minimum must lie in
    } origins[] = {{true, 0, -1e9, 0}, {true, 5, 0.001, 5}, {false, 0, 0.001, 10}};
    for (const auto& o : origins) {
        SetPropValue(bar, "UseYOrigin", o.useOrigin);
        SetPropValue(bar, "YOrigin", o.origin);
        auto* values = qobject_cast<QValueAxis*>(view.QtChart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(values, nullptr);
        EXPECT_GE(values->min(), o.lowest) << o.useOrigin << " " << o.origin;
        EXPECT_LE(values->min(), o.highest) << o.useOrigin << " " << o.origin;
    }
}

TEST(ChartView, PieRadiusOtherSlicePatternsAndMarks)
{
    auto chart = makeChart();
    TChartSeries* pie = addSeries(*chart, "TPieSeries", "Series0", "饼");
    // The values add up to 100, so a point's value and its percentage are the same number, which
    // keeps the tables below easy to check.
    pie->Add(60, "甲");
    pie->Add(35, "乙");
    pie->Add(5, "丙");
    TDBChartView view;
    view.SetChart(chart.get());
    // Fetches the Qt series on each call, because a property change may replace it and leave
    // earlier slice pointers dangling.
    auto slices = [&] { return qobject_cast<QPieSeries*>(view.QtSeries(pie))->slices(); };
    ASSERT_EQ(slices().size(), 3);

    // Small slices gather into the "other" slice, below a percentage or a value.
    SetPropValue(pie, "OtherSlice.Text", "其他");
    // Style 1 compares percentages, style 2 values, and style 0 gathers nothing. A limit of 10 %
    // takes in just the 5, so the count stays 3; a limit of 40 % takes in 35 and 5, leaving 60 and
    // a gathered slice of 40. The gathered slice comes last.
    const struct {
        int style;
        double below;
        int count;
    } others[] = {{1, 10, 3}, {1, 40, 2}, {2, 6, 3}, {0, 40, 3}};
    for (const auto& o : others) {
        SetPropValue(pie, "OtherSlice.Style", o.style);
        SetPropValue(pie, "OtherSlice.Value", o.below);
        ASSERT_EQ(slices().size(), o.count) << o.style << " " << o.below;
        if (o.style != 0 && o.count == 2) {
            EXPECT_DOUBLE_EQ(slices().last()->value(), 40);
            EXPECT_EQ(view.QtChart()->legend()->markers().last()->label(), QStringLiteral("其他"));
        }
    }
    SetPropValue(pie, "OtherSlice.Style", 0);

    // The marks in their style.
    SetPropValue(pie, "Marks.Visible", true);
    // Expected text for the first point, value 60 with label 甲, by style number: value,
    // percentage, label, label with percentage, label with value, and for style 5 the label again.
    const struct {
        int style;
        const char* text;
    } marks[] = {{0, "60"}, {1, "60%"}, {2, "甲"}, {3, "甲 60%"}, {4, "甲 60"}, {5, "甲"}};
    for (const auto& m : marks) {
        SetPropValue(pie, "Marks.Style", m.style);
        EXPECT_EQ(slices().first()->label(), QString::fromUtf8(m.text)) << m.style;
        EXPECT_TRUE(slices().first()->isLabelVisible());
    }
    EXPECT_EQ(view.QtChart()->legend()->markers().first()->label(), QStringLiteral("甲")) << "the legend names the point";

    // Patterns, and a radius of its own.
    EXPECT_EQ(slices().first()->brush().style(), Qt::SolidPattern);
    SetPropValue(pie, "UsePatterns", true);
    EXPECT_NE(slices().first()->brush().style(), Qt::SolidPattern);
    EXPECT_NE(slices()[0]->brush().style(), slices()[1]->brush().style());
    SetPropValue(pie, "CustomXRadius", 50);
    // The radius of 50 pixels becomes a diameter of 100, and Qt takes the pie size as a fraction:
    // 100 of the chart height 250 is 0.4.
    EXPECT_DOUBLE_EQ(qobject_cast<QPieSeries*>(view.QtSeries(pie))->pieSize(), 100.0 / 250);
}

TEST(ChartView, TheBackgroundPictureFillsThePanelOrThePlotArea)
{
    auto chart = makeChart();
    TChartSeries* bar = addSeries(*chart, "TBarSeries", "Series0", "柱");
    bar->Add(3, "a");
    // A single flat colour stays the same when scaled or repeated, and PNG is lossless, so pixels
    // can be compared exactly in the modes below.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    // Object properties come out of GetPropValue as a TPersistent pointer in the variant. The
    // picture is changed in place through that pointer, so nothing has to be set back on the
    // chart.
    auto* back = dynamic_cast<TPicture*>(qvariant_cast<TPersistent*>(GetPropValue(chart.get(), "BackImage")));
    ASSERT_TRUE(back->LoadFromBytes(png.data()));
    TDBChartView view;
    view.SetChart(chart.get());
    for (int mode = 0; mode < 3; ++mode) {
        // By number the modes are stretched, tiled and centred. The 4 x 4 picture makes the last
        // one stand out: centred, it leaves the corner pixel at (1, 1) uncovered.
        SetPropValue(chart.get(), "BackImageMode", mode);
        SetPropValue(chart.get(), "BackImageInside", false);
        const QImage panel = view.QtChart()->backgroundBrush().textureImage();
        ASSERT_FALSE(panel.isNull()) << mode;
        EXPECT_EQ(panel.pixelColor(panel.width() / 2, panel.height() / 2), QColor(Qt::green)) << mode;
        // Stretched and tiled the picture covers the panel; centred only its middle.
        EXPECT_EQ(panel.pixelColor(1, 1) == QColor(Qt::green), mode != 2) << mode;
        EXPECT_TRUE(view.QtChart()->plotAreaBackgroundBrush().textureImage().isNull());
        // Moving the picture inside must also clear it from the panel. The null checks on the
        // opposite brush, before and after this switch, make sure it is never drawn in both
        // places.
        SetPropValue(chart.get(), "BackImageInside", true);
        const QImage inside = view.QtChart()->plotAreaBackgroundBrush().textureImage();
        ASSERT_FALSE(inside.isNull()) << mode;
        EXPECT_EQ(inside.pixelColor(inside.width() / 2, inside.height() / 2), QColor(Qt::green)) << mode;
        EXPECT_TRUE(view.QtChart()->backgroundBrush().textureImage().isNull());
    }
}
