// The data grid on 1,000,000 records, offscreen: time until the first screen
// is painted, model calls per scroll step, jumping to the last record, and the
// cost of footer totals (one full count, then edits of the current record).
// A plain QTableView over the same model, in a window of the same size, is
// measured beside it (first screen, scroll steps); the ratios are printed at
// the end.
#include "platform/grid/db_grid_eh.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRows = 1000000;

// Column-wise storage, as a client data set holds its records.
class BigModel : public QAbstractTableModel {
public:
    BigModel()
    {
        ids.resize(kRows);
        amounts.resize(kRows);
        qty.resize(kRows);
        names.resize(kRows);
        for (int r = 0; r < kRows; ++r) {
            ids[size_t(r)] = r + 1;
            amounts[size_t(r)] = (r % 1000) * 0.25;
            qty[size_t(r)] = r % 7;
            names[size_t(r)] = QStringLiteral("Item %1").arg(r);
        }
    }
    std::vector<int> ids, qty;
    std::vector<double> amounts;
    std::vector<QString> names;
    mutable long long dataCalls = 0, indexCalls = 0, flagsCalls = 0;

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 6; }
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        ++indexCalls;
        return QAbstractTableModel::index(row, column, parent);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        ++flagsCalls;
        return QAbstractTableModel::flags(i) | Qt::ItemIsEditable;
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        ++dataCalls;
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawValueRole)
            return {};
        const size_t r = size_t(i.row());
        QVariant v;
        switch (i.column()) {
        case 0: v = ids[r]; break;
        case 1: v = names[r]; break;
        case 2: v = amounts[r]; break;
        case 3: v = qty[r]; break;
        case 4: v = QStringLiteral("备注"); break;
        default: v = ids[r] * 3; break;
        }
        if (role == RawValueRole)
            return v;
        return v.toString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return {};
        static const char* names[] = {"ID", "Name", "Amount", "Qty", "Note", "Code"};
        static const TGridFieldKind kinds[] = {TGridFieldKind::AutoInc, TGridFieldKind::String,
                                               TGridFieldKind::Float, TGridFieldKind::Integer,
                                               TGridFieldKind::String, TGridFieldKind::Integer};
        if (role == Qt::DisplayRole || role == FieldNameRole)
            return QString::fromLatin1(names[s]);
        if (role == FieldTypeRole)
            return int(kinds[s]);
        return {};
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (role != Qt::EditRole || i.column() != 2)
            return false;
        amounts[size_t(i.row())] = v.toDouble();
        emit dataChanged(i, i);
        return true;
    }
    void resetCounts() { dataCalls = indexCalls = flagsCalls = 0; }
};

// Resident memory of the process in MB.
double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

BigModel& model()
{
    static BigModel m;
    return m;
}

void setUpGrid(TDBGridEh& grid)
{
    grid.resize(1000, 700);
    grid.SetFooterRowCount(1);
    grid.SetSumListActive(true);
    grid.setModel(&model());
    grid.Columns[2]->Footer(0).ValueType = fvtSum;
    grid.Columns[2]->Footer(0).DisplayFormat = QStringLiteral("#,##0.00");
    grid.Columns[3]->Footer(0).ValueType = fvtCount;
    grid.Columns[2]->SetDisplayFormat(QStringLiteral("#,##0.00"));
    grid.show();
}

// setModel, layout and the first painted screen (footer totals included).
void BM_TimeToFirstPaint(benchmark::State& state)
{
    model();
    for (auto _ : state) {
        TDBGridEh grid;
        model().resetCounts();
        setUpGrid(grid);
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
        state.counters["dataCalls"] = double(model().dataCalls);
    }
}
BENCHMARK(BM_TimeToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

// Until the footer totals of the first screen are counted (in idle steps).
void BM_TimeToFooterTotals(benchmark::State& state)
{
    model();
    for (auto _ : state) {
        TDBGridEh grid;
        setUpGrid(grid);
        grid.grab();
        TGridSumList::Total t;
        while (!grid.SumList().TryGet(2, t))
            QApplication::processEvents();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TimeToFooterTotals)->Unit(benchmark::kMillisecond)->Iterations(5);

// Same, without footers: what a grid without sums costs.
void BM_TimeToFirstPaintNoFooter(benchmark::State& state)
{
    model();
    double grew = 0;
    for (auto _ : state) {
        const double before = residentMB();
        TDBGridEh grid;
        model().resetCounts();
        grid.resize(1000, 700);
        grid.setModel(&model());
        grid.show();
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
        state.counters["dataCalls"] = double(model().dataCalls);
        state.counters["indexCalls"] = double(model().indexCalls);
        grew = std::max(grew, residentMB() - before);
    }
    // Memory the grid itself takes over the model (first iteration of a
    // fresh process: run with --benchmark_filter=NoFooter).
    state.counters["gridMemoryMB"] = grew;
}
BENCHMARK(BM_TimeToFirstPaintNoFooter)->Unit(benchmark::kMillisecond)->Iterations(5);

// The baseline: a plain QTableView, the same model and window size.
void BM_PlainTableViewFirstPaint(benchmark::State& state)
{
    model();
    for (auto _ : state) {
        QTableView view;
        model().resetCounts();
        view.resize(1000, 700);
        view.setModel(&model());
        view.show();
        QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot);
        state.counters["dataCalls"] = double(model().dataCalls);
    }
}
BENCHMARK(BM_PlainTableViewFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainTableViewScrollStep(benchmark::State& state)
{
    QTableView view;
    view.resize(1000, 700);
    view.setModel(&model());
    view.show();
    view.grab();
    QScrollBar* bar = view.verticalScrollBar();
    long long steps = 0;
    model().resetCounts();
    for (auto _ : state) {
        bar->setValue((bar->value() + int(state.range(0))) % bar->maximum());
        QPixmap shot = view.viewport()->grab();
        benchmark::DoNotOptimize(shot);
        ++steps;
    }
    state.counters["dataCallsPerStep"] = double(model().dataCalls) / double(steps);
}
BENCHMARK(BM_PlainTableViewScrollStep)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

// One row down and a repaint of the grid; model calls per step as counters.
void BM_ScrollStep(benchmark::State& state)
{
    TDBGridEh grid;
    setUpGrid(grid);
    grid.grab();
    QScrollBar* bar = grid.verticalScrollBar();
    long long steps = 0;
    model().resetCounts();
    for (auto _ : state) {
        bar->setValue((bar->value() + int(state.range(0))) % bar->maximum());
        QPixmap shot = grid.viewport()->grab();
        benchmark::DoNotOptimize(shot);
        ++steps;
    }
    state.counters["dataCallsPerStep"] = double(model().dataCalls) / double(steps);
    state.counters["indexCallsPerStep"] = double(model().indexCalls) / double(steps);
    state.counters["flagsCallsPerStep"] = double(model().flagsCalls) / double(steps);
}
BENCHMARK(BM_ScrollStep)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

// Ctrl+End: to the last record and paint it.
void BM_JumpToLastRow(benchmark::State& state)
{
    TDBGridEh grid;
    setUpGrid(grid);
    grid.grab();
    bool bottom = false;
    model().resetCounts();
    long long steps = 0;
    for (auto _ : state) {
        grid.setCurrentIndex(model().index(bottom ? 0 : kRows - 1, 1));
        bottom = !bottom;
        QPixmap shot = grid.grab();
        benchmark::DoNotOptimize(shot);
        ++steps;
    }
    state.counters["dataCallsPerJump"] = double(model().dataCalls) / double(steps);
}
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMicrosecond);

// One full count of a footer total over all records.
void BM_FooterFullCount(benchmark::State& state)
{
    TDBGridEh grid;
    setUpGrid(grid);
    for (auto _ : state) {
        grid.RecalcFooters();
        benchmark::DoNotOptimize(grid.FooterValue(2, 0));
    }
}
BENCHMARK(BM_FooterFullCount)->Unit(benchmark::kMillisecond);

// Editing the current record: the total follows by difference, no recount.
void BM_FooterAfterEdit(benchmark::State& state)
{
    TDBGridEh grid;
    setUpGrid(grid);
    grid.setCurrentIndex(model().index(500000, 2));
    grid.FooterValue(2, 0);
    const int scans = grid.SumList().Scans();
    double v = 0;
    for (auto _ : state) {
        model().setData(model().index(500000, 2), v += 1, Qt::EditRole);
        benchmark::DoNotOptimize(grid.FooterValue(2, 0));
    }
    state.counters["recounts"] = double(grid.SumList().Scans() - scans);
}
BENCHMARK(BM_FooterAfterEdit)->Unit(benchmark::kMicrosecond);

// Keeps the mean time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* grid, const char* plain) {
        const auto g = reporter.times.find(grid), p = reporter.times.find(plain);
        if (g == reporter.times.end() || p == reporter.times.end() || p->second <= 0)
            return;
        std::printf("  %-40s %.2f\n", grid, g->second / p->second);
    };
    std::printf("\nThe grid / a plain QTableView over the same model:\n");
    ratio("BM_TimeToFirstPaintNoFooter/iterations:5", "BM_PlainTableViewFirstPaint/iterations:5");
    ratio("BM_TimeToFirstPaint/iterations:5", "BM_PlainTableViewFirstPaint/iterations:5");
    ratio("BM_ScrollStep/1", "BM_PlainTableViewScrollStep/1");
    ratio("BM_ScrollStep/30", "BM_PlainTableViewScrollStep/30");
    benchmark::Shutdown();
    return 0;
}
