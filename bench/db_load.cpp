// Loading, filtering and sorting a 1,000,000-row, 10-column table in a client
// data set, each measured against the plain way of doing it: a bare sqlite3
// loop reading the same rows, a C++ loop over the values copied into a
// vector, and the sort the data set does (an order of the rows by their text,
// case-insensitive, decided by an eight-byte prefix first) written plainly
// over those values; std::sort of a copy of the texts is shown beside it.
// The ratios are printed at the end.
#include "platform/db/ado.h"
#include "platform/db/library_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;

// Built once and shared by the benchmarks, which must therefore leave the table unfiltered and
// unsorted for the next one. Members are destroyed in reverse order: the table goes before the
// connection it uses, and the temporary folder goes last, after the file in it has been let go.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<TADOTable> table;
    std::vector<std::string> texts;  // column T1 copied out, for the plain loops

    Fixture()
    {
        path = dir.filePath(QStringLiteral("bench.Qel"));
        CreateEmptyLibrary(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // BEGIN is part of the same call, so the million inserts form one transaction; without it
        // SQLite would commit each row on its own and the set-up would take far longer.
        sqlite3_exec(db, "CREATE TABLE Big (ID integer PRIMARY KEY, A int, B int, C int, F1 float, F2 float, F3 float, "
                         "T1 varchar(20), T2 varchar(20), T3 varchar(10)); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Big VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        // A fixed seed gives the same rows in each process, so results of separate runs can be
        // compared.
        std::mt19937 rng(42);
        const char* cities[] = {"Beijing", "Shanghai", "Xi'an", "Harbin", "Nanjing", "Wuhan", "Lhasa", "Urumqi"};
        const char letters[] = "abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < kRows; ++i) {
            std::string t1;
            // 6 to 12 letters, all lower case, which fits the varchar(20) column.
            const int len = 6 + int(rng() % 7);
            for (int k = 0; k < len; ++k)
                t1 += letters[rng() % 26];
            sqlite3_bind_int(st, 1, i + 1);
            sqlite3_bind_int(st, 2, i % 1000);
            sqlite3_bind_int(st, 3, int(rng() % 100000));
            sqlite3_bind_int(st, 4, i * 7);
            sqlite3_bind_double(st, 5, i * 0.5);
            sqlite3_bind_double(st, 6, double(rng() % 1000000) / 100.0);
            sqlite3_bind_double(st, 7, std::sqrt(double(i)));
            // SQLITE_TRANSIENT makes SQLite copy the text, since t1 is gone after this pass of the
            // loop while the binding stays. The city names are string literals that live as long
            // as the program, so SQLITE_STATIC is enough for them.
            sqlite3_bind_text(st, 8, t1.c_str(), int(t1.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 9, cities[rng() % 8], -1, SQLITE_STATIC);
            const std::string code = "C" + std::to_string(i % 97);
            sqlite3_bind_text(st, 10, code.c_str(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            // A statement that has been stepped must be reset before new values can be bound. The
            // old bindings survive the reset, but all ten are overwritten in the next pass.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Committed and closed before the connection below opens the same file, so the data set
        // finds the finished table.
        sqlite3_close(db);

        conn = std::make_unique<TADOConnection>();
        conn->setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn->Open();
        table = std::make_unique<TADOTable>();
        table->setConnection(conn.get());
        table->setTableName(QStringLiteral("Big"));
        table->Open();
        table->fetchAll();  // the values below are copied from every row
        texts.reserve(kRows);
        // The field index is looked up once, not per row. After the loop texts[r] is the T1 value
        // of row r, with the table neither filtered nor sorted.
        const int t1 = table->FieldByName(QStringLiteral("T1"))->Index();
        for (int r = 0; r < table->rowCount(); ++r)
            texts.push_back(table->valueAt(r, t1).toString().toStdString());
    }
};

Fixture& fixture()
{
    // Built by the first benchmark that asks for it. The benchmarks call this ahead of their timed
    // loop, so the set-up is not counted in their times.
    static Fixture f;
    return f;
}

void BM_BareSqliteLoop(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // Opening the file and preparing the query are part of the measured time.
        // SQLITE_OPEN_NOMUTEX drops the lock on the connection, which is allowed because one
        // thread at a time uses it.
        sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM [Big]", -1, &st, nullptr);
        long long sum = 0;
        double fsum = 0;
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The columns are read by their type: 0 to 3 as integers, 4 to 6 as floats, 7 to 9 as
            // text. The sums give each value a use, so the compiler cannot drop the reads.
            for (int c = 0; c < 4; ++c)
                sum += sqlite3_column_int64(st, c);
            for (int c = 4; c < 7; ++c)
                fsum += sqlite3_column_double(st, c);
            for (int c = 7; c < 10; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                // The text is asked for before its length, so that the length is that of the UTF-8
                // form just returned. Adding the first byte touches the text itself; a NULL column
                // gives a null pointer and adds 0.
                bytes += size_t(sqlite3_column_bytes(st, c)) + (t ? t[0] : 0);
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LoadDataSet(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t memory = 0;
    for (auto _ : state) {
        // A new table object for each iteration, so no rows of an earlier load are reused; its
        // destruction belongs to the iteration as well.
        TADOTable t;
        t.setConnection(f.conn.get());
        t.setTableName(QStringLiteral("Big"));
        t.Open();
        benchmark::DoNotOptimize(t.RecordCount());
        memory = t.storageBytes();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["memory_MB"] = double(memory) / 1e6;
    state.counters["file_MB"] = double(QFileInfo(f.path).size()) / 1e6;
    // RatioReporter looks this counter up by its name; under another name the memory line is
    // missing from the ratios.
    state.counters["memory_per_file"] = double(memory) / double(QFileInfo(f.path).size());
}

void BM_FilterLikeDataSet(benchmark::State& state)
{
    Fixture& f = fixture();
    // The condition is set once, outside the timing; the loop then measures only switching the
    // filter on. Each iteration ends with the filter off again, so the sort benchmarks that follow
    // work on all rows.
    f.table->setFilter(QStringLiteral("T1 LIKE '%x%'"));
    for (auto _ : state) {
        f.table->setFiltered(true);
        benchmark::DoNotOptimize(f.table->RecordCount());
        state.PauseTiming();
        f.table->setFiltered(false);
        state.ResumeTiming();
    }
}

void BM_FilterLikePlainLoop(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        std::vector<uint32_t> hits;
        hits.reserve(f.texts.size());
        // Both cases are searched for, as the filter ignores case. The texts have lower-case
        // letters only, so the second search runs over each text without an x and finds nothing.
        for (size_t i = 0; i < f.texts.size(); ++i)
            if (f.texts[i].find('x') != std::string::npos || f.texts[i].find('X') != std::string::npos)
                hits.push_back(uint32_t(i));
        benchmark::DoNotOptimize(hits.size());
    }
}

void BM_SortDataSet(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.table->setSort(QStringLiteral("T1"));
        benchmark::DoNotOptimize(f.table->RecNo());
        state.PauseTiming();
        // The order is cleared outside the timing, so the next setSort has to sort again and the
        // table is unsorted when the benchmark ends.
        f.table->setSort(QString());
        state.ResumeTiming();
    }
}

void BM_SortPlainStdSort(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        // std::sort works in place, so each iteration needs a fresh unsorted copy, made while the
        // clock is stopped. The order is by plain bytes, and the rows the texts came from are not
        // kept.
        std::vector<std::string> copy = f.texts;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

// The data set's sort written plainly: (prefix, row) pairs ordered by the
// prefix, ties by the whole text with ASCII letters folded, then by row; the
// result is the order of the rows.
void BM_SortPlainSameAlgorithm(benchmark::State& state)
{
    Fixture& f = fixture();
    // Only A to Z change, 'B' (66) to 'b' (98); bytes of 128 and above pass through as they are.
    auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    for (auto _ : state) {
        struct Item {
            uint64_t key;
            uint32_t row;
        };
        std::vector<Item> items(f.texts.size());
        for (size_t r = 0; r < f.texts.size(); ++r) {
            const std::string& s = f.texts[r];
            uint64_t k = 0;
            // The first byte ends up highest, so comparing two keys as numbers orders them like
            // their first eight bytes. Missing bytes count as 0: "abc" becomes 0x6162630000000000,
            // which is below the key of "abca".
            for (size_t i = 0; i < 8; ++i)
                k = (k << 8) | (i < s.size() ? fold(static_cast<unsigned char>(s[i])) : 0u);
            items[r] = {k, uint32_t(r)};
        }
        // The texts are read only when the keys are equal, that is when the first eight folded
        // bytes agree; other pairs are decided without leaving the items array.
        std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
            if (x.key != y.key)
                return x.key < y.key;
            const std::string& a = f.texts[x.row];
            const std::string& b = f.texts[y.row];
            const size_t n = std::min(a.size(), b.size());
            for (size_t i = 0; i < n; ++i) {
                const unsigned char p = fold(static_cast<unsigned char>(a[i]));
                const unsigned char q = fold(static_cast<unsigned char>(b[i]));
                if (p != q)
                    return p < q;
            }
            // All common bytes are equal here, so the shorter text comes first.
            if (a.size() != b.size())
                return a.size() < b.size();
            // std::sort does not keep equal elements in place; the row number decides between
            // equal texts, which makes the result the same each time.
            return x.row < y.row;
        });
        std::vector<uint32_t> order(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            order[i] = items[i].row;
        benchmark::DoNotOptimize(order.data());
    }
}

// MinTime is added to the reported name, as in "BM_BareSqliteLoop/min_time:2.000", which is why
// main looks the times up by the start of the name.
BENCHMARK(BM_BareSqliteLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadDataSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FilterLikeDataSet)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FilterLikePlainLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SortDataSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortPlainSameAlgorithm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SortPlainStdSort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects the mean time of each benchmark to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregates such as mean or stddev of repeated runs are passed over; of several plain
        // runs with one name the last one stays. The times are in the benchmark's unit,
        // milliseconds for all of them here, so they can be divided by each other.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
                if (r.counters.count("memory_per_file"))
                    memoryRatio = r.counters.at("memory_per_file");
            }
        // The base class prints the usual table; without this call only the ratios would appear.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    // 0 means that the load benchmark was not run, and main then leaves the memory line out.
    double memoryRatio = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Returns the time of the first benchmark whose name starts with n, or 0 if it was not run,
    // for example because of --benchmark_filter. No name used below is the start of another one,
    // so the first hit is the right one.
    auto t = [&](const char* n) {
        for (const auto& [name, time] : reporter.times)
            if (name.rfind(n, 0) == 0)
                return time;
        return 0.0;
    };
    const double bare = t("BM_BareSqliteLoop"), load = t("BM_LoadDataSet");
    const double filt = t("BM_FilterLikeDataSet"), filtPlain = t("BM_FilterLikePlainLoop");
    const double sort = t("BM_SortDataSet"), sortSame = t("BM_SortPlainSameAlgorithm");
    const double sortPlain = t("BM_SortPlainStdSort");
    std::printf("\nRatios (target in brackets):\n");
    // A ratio is printed only if both of its sides were measured, which also keeps the division
    // from meeting a 0.
    if (bare > 0 && load > 0)
        std::printf("  load data set / bare sqlite3 loop : %.2f  (<= 2.0)\n", load / bare);
    if (filt > 0 && filtPlain > 0)
        std::printf("  LIKE filter / plain C++ loop      : %.2f  (<= 3.0)\n", filt / filtPlain);
    if (sort > 0 && sortSame > 0)
        std::printf("  sort / the same sort in plain C++ : %.2f\n", sort / sortSame);
    if (sort > 0 && sortPlain > 0)
        std::printf("  sort / std::sort of a copy        : %.2f\n", sort / sortPlain);
    if (reporter.memoryRatio > 0)
        std::printf("  data set memory / file size       : %.2f  (<= 3.0)\n", reporter.memoryRatio);
    benchmark::Shutdown();
    return 0;
}
