// A three-band report (title, detail with three data texts, summary with a
// total, page footer with the page number) over a library table of N records:
// the layout into pages, and the layout written as a PDF file. Reported per
// record count, with the growth fitted (it should be linear).
//
// Then, for 10,000 and 100,000 records, paired runs (alternating, medians of
// the pairs' ratios) against the drawing floor: QPdfWriter and QPainter
// drawing the same texts in the same fonts at the same positions on pages of
// the same size, one drawText per text (the texts gathered from the laid-out
// pages before its timer starts). Both the writing of the laid-out pages
// alone and layout plus writing are compared, in processor time of this
// thread and in the size of the files.
//
//   bench_report_layout [--pairs=5] [--benchmark_filter=...]
#include "platform/components/components.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_render.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Builds one table in a temporary library, lays out the same report over its first N records and
// writes the pages as PDF. openRows supplies the query, listing builds the report on it, and
// Prepare fills the pages that WriteReportPdf or plainPagesOf then reads. The registered
// benchmarks run first; pairedRuns follows and sets the report's writer against writePlainPdf. The
// two pointers below refer to locals of main, which must set them before anything that opens rows
// or names an output file runs.
QTemporaryDir* g_dir = nullptr;
TADOConnection* g_connection = nullptr;

// Queries are cached by record count and stay open, so the cost of opening falls on the first
// caller with that count. N runs from 1 without gaps, so N <= records yields exactly that many
// rows as long as records does not exceed kRows.
TADOQuery* openRows(int records)
{
    static std::map<int, std::unique_ptr<TADOQuery>> queries;
    // Looking up a new count inserts an empty pointer, which is how the test below recognises
    // first use.
    auto& q = queries[records];
    if (!q) {
        q = std::make_unique<TADOQuery>();
        q->setName(QStringLiteral("Rows"));
        q->setConnection(g_connection);
        q->SQL.setText(QStringLiteral("SELECT * FROM Big WHERE N <= %1 ORDER BY N").arg(records));
        q->Open();
    }
    return q.get();
}

TControl* band(TControl* report, TQRBandType type, int height)
{
    TControl* b = SetBandOn(report, type);
    b->SetBounds(0, 0, 700, height);
    return b;
}

// The component is created from its class name, so cls must name a class that is a TControl.
TControl* object(TControl* parent, const char* cls, int left, int width)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), parent));
    c->SetParent(parent);
    c->SetBounds(left, 2, width, 17);
    return c;
}

std::unique_ptr<TQuickRep> listing(TADOQuery* rows)
{
    auto rep = std::make_unique<TQuickRep>();
    TControl* r = rep->Report();
    r->setSlotReference(r->FindProp(QStringLiteral("DataSet"))->Index, rows);
    object(band(r, TQRBandType::rbTitle, 40), "TQRLabel", 0, 200)->SetCaption(QStringLiteral("清单"));
    TControl* detail = band(r, TQRBandType::rbDetail, 20);
    // Columns start 100 apart and are 90 wide, which leaves a gap of 10: N covers 0 to 90, Amount
    // 100 to 190, Name 200 to 290.
    for (const auto& [field, left] : {std::pair{"N", 0}, std::pair{"Amount", 100}, std::pair{"Name", 200}}) {
        TControl* t = object(detail, "TQRDBText", left, 90);
        t->setSlotReference(t->FindProp(QStringLiteral("DataSet"))->Index, rows);
        SetPropValue(t, QStringLiteral("DataField"), QString::fromLatin1(field));
    }
    SetPropValue(object(band(r, TQRBandType::rbSummary, 30), "TQRExpr", 0, 300), QStringLiteral("Expression"),
                 QStringLiteral("'合计 ' + STR(SUM(Amount))"));
    TControl* page = object(band(r, TQRBandType::rbPageFooter, 25), "TQRSysData", 300, 100);
    SetPropValue(page, QStringLiteral("Data"), QStringLiteral("qrsPageNumber"));
    return rep;
}

// The query and the report are made before the timed loop, so an iteration measures Prepare on an
// existing report, not its construction.
void BM_ReportLayout(benchmark::State& state)
{
    TADOQuery* rows = openRows(int(state.range(0)));
    auto rep = listing(rows);
    for (auto _ : state) {
        rep->Prepare();
        benchmark::DoNotOptimize(rep->Pages().PageCount());
    }
    state.counters["pages"] = rep->Pages().PageCount();
    // This value is the N against which the linear fit requested at registration is made.
    state.SetComplexityN(state.range(0));
}

// Prepare is repeated inside the loop, so the figure is layout plus writing; each iteration writes
// to the same path.
void BM_ReportToPdf(benchmark::State& state)
{
    TADOQuery* rows = openRows(int(state.range(0)));
    auto rep = listing(rows);
    const QString file = g_dir->filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        rep->Prepare();
        WriteReportPdf(rep->Pages(), file);
    }
    state.counters["pages"] = rep->Pages().PageCount();
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ReportLayout)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReportToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Rows inserted by main. Record counts passed to openRows must stay at or below this, or the
// reports would hold fewer records than their label says.
constexpr int kRows = 100000;

// Processor time of this thread in seconds.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Takes a copy because sorting reorders the values. An even count averages the middle two: 1, 2,
// 4, 9 gives 3.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The drawing floor: the texts of the laid-out pages, drawn plainly.
struct PlainText {
    QRectF rect;
    QFont font;
    QColor color;
    int flags;
    QString text;
};
struct PlainPage {
    QSizeF size;
    std::vector<PlainText> texts;
};

// Keeps only the text items, but adds a page even when it has no text, so page numbers and the
// page count match the laid-out document.
std::vector<PlainPage> plainPagesOf(const TReportDocument& doc)
{
    std::vector<PlainPage> pages;
    for (const TReportPage& page : doc.pages) {
        PlainPage p;
        p.size = page.size;
        for (const TPageItem& it : page.items)
            if (it.kind == TPageItem::Text)
                p.texts.push_back({it.rect, it.font, it.color, it.alignment | Qt::AlignTop, it.text});
        pages.push_back(std::move(p));
    }
    return pages;
}

// Needs at least one page, since the first page's size sets the paper and the scale for the whole
// file.
void writePlainPdf(const std::vector<PlainPage>& pages, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QPdfWriter writer(&file);
    writer.setResolution(300);
    const QSizeF mm(ReportPxToMm(pages.front().size.width()), ReportPxToMm(pages.front().size.height()));
    writer.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    // Text rectangles are in report pixels, so the painter is scaled to the writer's resolution. A
    // page 800 wide on paper that comes to 2400 device pixels gives a scale of 3.
    const double scale = writer.pageLayout().fullRectPixels(writer.logicalDpiX()).width() / pages.front().size.width();
    p.scale(scale, scale);
    // Points at the font last set, inside pages, which outlives the loop. Starting at null forces
    // the first setFont; after that fonts are compared by value, so the painter is touched only on
    // a change.
    const QFont* font = nullptr;
    // A default QColor is invalid and differs from any valid colour, so the first text sets the
    // pen.
    QColor color;
    for (size_t i = 0; i < pages.size(); ++i) {
        // The writer already starts on its first page; a call for page 0 would leave a blank one
        // in front.
        if (i > 0)
            writer.newPage();
        for (const PlainText& t : pages[i].texts) {
            if (!font || !(*font == t.font)) {
                p.setFont(t.font);
                font = &t.font;
            }
            if (color != t.color) {
                p.setPen(t.color);
                color = t.color;
            }
            p.drawText(t.rect, t.flags, t.text);
        }
    }
}

void pairedRuns(int pairs)
{
    std::printf("\nPDF of the report against QPdfWriter/QPainter drawing the same texts; processor time of this thread,\n"
                "medians of %d paired runs\n",
                pairs);
    std::printf("%-8s %7s %10s %10s %10s %9s %9s %11s %11s %7s\n", "records", "pages", "layout(s)", "write(s)",
                "plain(s)", "write/pl", "all/pl", "size(KB)", "plain(KB)", "size");
    const QString ours = g_dir->filePath(QStringLiteral("ours.pdf")), plain = g_dir->filePath(QStringLiteral("plain.pdf"));
    for (const int records : {10000, kRows}) {
        TADOQuery* rows = openRows(records);
        auto rep = listing(rows);
        std::vector<double> layout, write, floor, writeRatios, allRatios;
        int pageCount = 0;
        for (int k = 0; k < pairs; ++k) {
            // With t1 - t0 = 0.4, t2 - t1 = 0.6 and t4 - t3 = 0.5, the write ratio is 1.2 and the
            // overall ratio 2.0. Gathering the texts falls between t2 and t3 and is charged to
            // neither side.
            const double t0 = cpuSeconds();
            rep->Prepare();
            const double t1 = cpuSeconds();
            WriteReportPdf(rep->Pages(), ours);
            const double t2 = cpuSeconds();
            pageCount = rep->Pages().PageCount();
            const std::vector<PlainPage> pages = plainPagesOf(rep->Pages());
            const double t3 = cpuSeconds();
            writePlainPdf(pages, plain);
            const double t4 = cpuSeconds();
            layout.push_back(t1 - t0);
            write.push_back(t2 - t1);
            floor.push_back(t4 - t3);
            writeRatios.push_back((t2 - t1) / (t4 - t3));
            allRatios.push_back((t2 - t0) / (t4 - t3));
        }
        // Both paths are reused by every pair, so the sizes are those of the last pair for this
        // record count.
        const double oursKb = double(QFileInfo(ours).size()) / 1024, plainKb = double(QFileInfo(plain).size()) / 1024;
        std::printf("%-8d %7d %10.3f %10.3f %10.3f %9.2f %9.2f %11.0f %11.0f %7.2f\n", records, pageCount, median(layout),
                    median(write), median(floor), median(writeRatios), median(allRatios), oursKb, plainKb,
                    oursKb / plainKb);
    }
    std::printf("targets: time <= 1.5, size <= 1.3\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Must happen before QApplication is constructed, which is when the platform plugin is chosen.
    // A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removes the flags it recognises from argv, leaving --pairs for the loop further down.
    benchmark::Initialize(&argc, argv);
    // Declared before the connection, so it is destroyed after it and the folder is removed last.
    QTemporaryDir dir;
    g_dir = &dir;
    // Has to precede the first listing, whose objects are created by class name.
    RegisterReportClasses();
    const QString lib = dir.filePath(QStringLiteral("Bench.Qel"));
    CreateEmptyLibrary(lib);
    TADOConnection connection;
    connection.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + lib);
    connection.Open();
    connection.Execute(QStringLiteral("CREATE TABLE Big (N int, Amount float, Name varchar(20))"));
    // The recursive query counts x from 1 to kRows. Row 100, for example, gets Amount (100 % 97) *
    // 1.25 = 3.75 and Name 'row 100'.
    connection.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                      "INSERT INTO Big SELECT x, (x % 97) * 1.25, 'row ' || x FROM c")
                           .arg(kRows));
    g_connection = &connection;
    int pairs = 5;
    // The prefix is 8 characters long, hence mid(8). Text that is not a number converts to 0,
    // which skips the paired runs just as --pairs=0 does.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--pairs="))
            pairs = QByteArray(argv[i]).mid(8).toInt();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (pairs > 0)
        pairedRuns(pairs);
    return 0;
}
