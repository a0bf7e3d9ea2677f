// A three-band report (title, detail with three data texts, summary with a
// total, page footer with the page number) over a library table of N records:
// the layout into pages, and the layout written as a PDF file. Reported per
// record count, with the growth fitted (it should be linear).
#include "platform/components/components.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_render.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QTemporaryDir* g_dir = nullptr;
TADOConnection* g_connection = nullptr;

TADOQuery* openRows(int records)
{
    static std::map<int, std::unique_ptr<TADOQuery>> queries;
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

void BM_ReportLayout(benchmark::State& state)
{
    TADOQuery* rows = openRows(int(state.range(0)));
    auto rep = listing(rows);
    for (auto _ : state) {
        rep->Prepare();
        benchmark::DoNotOptimize(rep->Pages().PageCount());
    }
    state.counters["pages"] = rep->Pages().PageCount();
    state.SetComplexityN(state.range(0));
}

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    RegisterReportClasses();
    const QString lib = dir.filePath(QStringLiteral("Bench.Qel"));
    CreateEmptyLibrary(lib);
    TADOConnection connection;
    connection.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + lib);
    connection.Open();
    connection.Execute(QStringLiteral("CREATE TABLE Big (N int, Amount float, Name varchar(20))"));
    connection.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000) "
                                      "INSERT INTO Big SELECT x, (x % 97) * 1.25, 'row ' || x FROM c"));
    g_connection = &connection;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
