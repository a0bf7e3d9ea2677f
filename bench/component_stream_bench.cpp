// Writing and reading a tree view stream of 10,000 items (100 top-level items
// with 99 children each), the size of a large node settings tree.
#include "platform/components/persistent_types.h"
#include "platform/components/component_stream.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Has to equal what makeTree builds, 100 top-level items plus 100 * 99 children = 10,000, because
// both the per-item time and the count check after reading rest on it.
constexpr int kItems = 10000;

std::unique_ptr<TTreeView> makeTree()
{
    // CreateComponent finds the class by its name, so the registration comes first; it is repeated
    // on each call of makeTree.
    RegisterStreamClass(QStringLiteral("TTreeView"));
    auto tree = std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
    tree->SetName(QStringLiteral("TreeViewDetailTable"));
    TTreeNodes* items = tree->Items();
    items->BeginUpdate();
    for (int i = 0; i < 100; ++i) {
        TTreeNode* top = items->Add(nullptr, QStringLiteral("明细表 %1").arg(i));
        for (int j = 0; j < 99; ++j) {
            TTreeNode* n = items->AddChild(top, QStringLiteral("Field%1_%2").arg(i).arg(j));
            // A different value for each child: i = 2, j = 5 gives 205. As j ends at 98, no two
            // parents share a value.
            n->Data = i * 100 + j;
        }
    }
    items->EndUpdate();
    return tree;
}

void perItem(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    // The rate counts kItems once per iteration and kInvert turns items per second into seconds
    // per item: 5 ms for an iteration shows as 500 ns.
    state.counters["time_per_item"] =
        benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteTreeStream(benchmark::State& state)
{
    auto tree = makeTree();
    for (auto _ : state) {
        QByteArray bytes = WriteComponentStream(tree.get());
        benchmark::DoNotOptimize(bytes.data());
    }
    perItem(state);
}
BENCHMARK(BM_WriteTreeStream)->Unit(benchmark::kMillisecond);

void BM_ReadTreeStream(benchmark::State& state)
{
    const QByteArray bytes = WriteComponentStream(makeTree().get());
    // The target is already full, so each load meets an existing tree of the same size, and the
    // count below is right only if loading replaces the items instead of adding to them.
    auto target = makeTree();
    for (auto _ : state) {
        LoadTreeViewFromBlob(bytes, target.get());
        benchmark::DoNotOptimize(target->Items()->Count());
    }
    if (target->Items()->Count() != kItems)
        state.SkipWithError("wrong item count");
    perItem(state);
}
BENCHMARK(BM_ReadTreeStream)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
