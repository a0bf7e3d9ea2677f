// Building windows, panels and reports from their stored streams, at 1,000,
// 5,000 and 20,000 objects, with the growth fitted (it should be linear):
//   - labels on a panel whose run-time view is shown (an input window, a
//     parameter window or a command panel reading its design),
//   - bound edits on such a panel,
//   - pages of a page control,
//   - columns of a designed grid,
//   - labels of a report's band, read and laid out into pages,
//   - items of a command panel, each bound to an action, read from the
//     panel's record and given their views as the panel window does.
// Each round reads the stream into the live parts and lets the event loop
// settle, as opening the window does; freeing the window is not timed.
//
//   bench_window_build [--benchmark_filter=...]
#include "inputwindow/input_window_unit.h"
#include "platform/components/component_stream.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/report/report_bands.h"
#include "platform/report/quick_rep.h"
#include "reports/report_blob.h"
#include "params/panel_store.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

TControl* make(const char* cls, TComponent* owner, TControl* parent)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), owner));
    if (parent)
        c->SetParent(parent);
    return c;
}

// A panel holding `count` controls of one class in a grid of places.
QByteArray panelStream(const char* cls, int count)
{
    std::unique_ptr<TControl> panel(make("TPanel", nullptr, nullptr));
    panel->SetName(QStringLiteral("PanelInputDesign"));
    panel->SetBounds(0, 0, 1000, 800);
    for (int i = 0; i < count; ++i) {
        TControl* c = make(cls, panel.get(), panel.get());
        c->SetName(QStringLiteral("D%1%2").arg(QLatin1String(cls)).arg(i));
        c->SetBounds((i % 10) * 90, (i / 10) * 22, 80, 20);
        if (c->FindProp(QStringLiteral("Caption")))
            c->SetCaption(QStringLiteral("字段%1").arg(i));
        if (c->FindProp(QStringLiteral("DataField")))
            SetPropValue(c, QStringLiteral("DataField"), QStringLiteral("F%1").arg(i));
    }
    return WriteComponentStream(panel.get());
}

QByteArray pagesStream(int count)
{
    std::unique_ptr<TControl> pages(make("TPageControl", nullptr, nullptr));
    pages->SetName(QStringLiteral("PageControlInput"));
    pages->SetBounds(0, 0, 800, 600);
    for (int i = 0; i < count; ++i) {
        TControl* sheet = make("TTabSheet", pages.get(), pages.get());
        sheet->SetName(QStringLiteral("TabSheet%1").arg(i));
        sheet->SetCaption(QStringLiteral("第%1页").arg(i));
    }
    return WriteComponentStream(pages.get());
}

QByteArray gridStream(int columns)
{
    std::unique_ptr<TControl> panel(make("TPanel", nullptr, nullptr));
    panel->SetName(QStringLiteral("PanelInputDesign"));
    panel->SetBounds(0, 0, 1000, 800);
    TControl* grid = make("TDBGridEh", panel.get(), panel.get());
    grid->SetName(QStringLiteral("DBGridEh1"));
    grid->SetBounds(0, 0, 900, 600);
    auto* cols = SubObject<TCollection>(grid, QStringLiteral("Columns"));
    for (int i = 0; i < columns; ++i) {
        TCollectionItem* col = cols->Add();
        SetPropValue(col, QStringLiteral("FieldName"), QStringLiteral("F%1").arg(i));
        SetPropValue(col, QStringLiteral("Width"), 60);
        SetPropValue(col, QStringLiteral("Title.Caption"), QStringLiteral("列%1").arg(i));
    }
    return WriteComponentStream(panel.get());
}

// Reads `stream` into a live panel of the class `rootClass` shown in a run-time
// view, and lets the events the build posted run.
void readIntoLiveView(benchmark::State& state, const QByteArray& stream, const char* rootClass)
{
    for (auto _ : state) {
        std::unique_ptr<TControl> root(make(rootClass, nullptr, nullptr));
        std::unique_ptr<QWidget> view(CreateControlView(root.get(), TViewMode::Run));
        view->show();
        ReadComponentStream(stream, root.get());
        QApplication::processEvents();
        benchmark::DoNotOptimize(root->ControlCount());
        // Closing is not opening: the window is freed outside the timer.
        state.PauseTiming();
        view.reset();
        root.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_PanelOfLabels(benchmark::State& state)
{
    readIntoLiveView(state, panelStream("TLabel", int(state.range(0))), "TPanel");
}

void BM_PanelOfBoundEdits(benchmark::State& state)
{
    readIntoLiveView(state, panelStream("TDBEdit", int(state.range(0))), "TPanel");
}

void BM_PageControlPages(benchmark::State& state)
{
    readIntoLiveView(state, pagesStream(int(state.range(0))), "TPageControl");
}

void BM_DesignedGridColumns(benchmark::State& state)
{
    readIntoLiveView(state, gridStream(int(state.range(0))), "TPanel");
}

void BM_ReportOfLabels(benchmark::State& state)
{
    const int count = int(state.range(0));
    QByteArray blob;
    {
        auto rep = std::make_unique<TQuickRep>();
        TControl* title = SetBandOn(rep->Report(), TQRBandType::rbTitle);
        title->SetBounds(0, 0, 700, (count / 10 + 1) * 18);
        for (int i = 0; i < count; ++i) {
            TControl* label = make("TQRLabel", title, title);
            label->SetName(QStringLiteral("QRLabel%1").arg(i));
            label->SetBounds((i % 10) * 70, (i / 10) * 18, 66, 17);
            label->SetCaption(QStringLiteral("标签%1").arg(i));
        }
        blob = WriteReportBlob(rep->Report());
    }
    for (auto _ : state) {
        auto rep = std::make_unique<TQuickRep>();
        if (!ReadReportBlob(blob, rep->Report()))
            state.SkipWithError("the report did not read");
        rep->Prepare();
        benchmark::DoNotOptimize(rep->Pages().PageCount());
    }
    state.SetComplexityN(count);
}

void BM_CommandPanelItems(benchmark::State& state)
{
    const int count = int(state.range(0));
    RegisterPanelStreamClasses();
    QByteArray blob;
    {
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
        const PanelParts parts = CreatePanelParts(root.get());
        parts.PanelPP->SetBounds(0, 0, 1000, 800);
        for (int i = 0; i < count; ++i) {
            TControl* item = make("TLabel", parts.PanelPP, parts.PanelPP);
            item->SetName(QStringLiteral("Label%1").arg(i));
            item->SetBounds((i % 10) * 90, (i / 10) * 22, 80, 20);
            item->SetCaption(QStringLiteral("功能%1").arg(i));
            SetPanelAction(parts.TreePanelPro,
                           PanelAction::WithArgument(item->Name(), PanelActionCode::Process, QStringLiteral("组%1").arg(i)));
        }
        blob = WritePanelBlob(parts);
    }
    for (auto _ : state) {
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
        const PanelParts parts = CreatePanelParts(root.get());
        auto host = std::make_unique<QWidget>();
        host->resize(1000, 800);
        host->show();
        ReadPanelBlob(blob, parts);
        // Each item is looked up among the actions and gets its view.
        const PanelActionIndex actions(parts.TreePanelPro);
        int bound = 0;
        for (int i = 0; i < parts.PanelPP->ComponentCount(); ++i) {
            auto* c = dynamic_cast<TControl*>(parts.PanelPP->Components(i));
            if (!c || c->Parent() != parts.PanelPP)
                continue;
            QWidget* v = CreateControlView(c, TViewMode::Run, host.get());
            if (actions.Has(c->Name())) {
                v->setCursor(Qt::PointingHandCursor);
                ++bound;
            }
            v->show();
        }
        QApplication::processEvents();
        if (bound != count)
            state.SkipWithError("not every item found its action");
        state.PauseTiming();
        host.reset();
        root.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

#define QELOR_SIZES ->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(BM_PanelOfLabels) QELOR_SIZES;
BENCHMARK(BM_PanelOfBoundEdits) QELOR_SIZES;
BENCHMARK(BM_PageControlPages) QELOR_SIZES;
BENCHMARK(BM_DesignedGridColumns)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReportOfLabels) QELOR_SIZES;
BENCHMARK(BM_CommandPanelItems) QELOR_SIZES;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RegisterStreamClasses({"TPanel", "TLabel", "TDBEdit", "TPageControl", "TTabSheet", "TDBGridEh", "TButton"});
    InitializeInputWindowUnit();
    RegisterReportClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
