// The data set's sort of 1,000,000 texts against std::stable_sort of the row
// order with the same compare (bytes with ASCII letters folded), on four
// distributions of the texts: random, sharing a prefix ('item1' ...
// 'item1000000'), in sorted runs, and reversed. Each round measures both
// sides on the same rows, alternating; the medians of the rounds and the
// median of their ratios are printed.
//
//   bench_text_sort [--rows=1000000] [--rounds=7]
#include "platform/db/ado.h"
#include "platform/db/library_file.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Builds the texts of one distribution in the order they become rows. Any kind other than the
// first three names gives the reversed set. The fixed seed makes the random texts the same on
// every run.
std::vector<std::string> texts(const std::string& kind, int rows)
{
    std::vector<std::string> v;
    v.reserve(size_t(rows));
    std::mt19937 rng(11);
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (kind == "random") {
        for (int i = 0; i < rows; ++i) {
            std::string t;
            // rng() % 7 is 0 to 6, so a text has 6 to 12 letters.
            const int len = 6 + int(rng() % 7);
            for (int k = 0; k < len; ++k)
                t += letters[rng() % 52];
            v.push_back(t);
        }
    } else if (kind == "shared prefix") {
        // The numbers aren't padded, so row order isn't text order: 'item10' sorts before 'item2'.
        for (int i = 1; i <= rows; ++i)
            v.push_back("item" + std::to_string(i));
    } else if (kind == "sorted runs") {
        // 100 runs, each ascending.
        const int per = rows / 100;
        // Starting at 1000000 keeps the numbers seven digits wide, so byte order follows i within
        // a run. The division by 100 rounds down: 1050 rows give 100 runs of 10, 1000 texts in
        // all, and fewer than 100 rows give none.
        for (int run = 0; run < 100; ++run)
            for (int i = 0; i < per; ++i)
                v.push_back("k" + std::to_string(1000000 + i) + "-" + std::to_string(run));
    } else {  // reversed
        for (int i = rows; i > 0; --i)
            v.push_back("name" + std::to_string(10000000 + i));
    }
    return v;
}

// Returns -1, 0 or 1. The first differing byte decides after folding, so 'Item10' comes before
// 'item9' because '1' < '9'. If one text is a prefix of the other, the shorter comes first.
int foldedCompare(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned bytes put everything from 0x80 up, such as UTF-8 sequences, after ASCII; a
        // signed char would put it first.
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Takes a copy, so sorting leaves the caller's rounds in order. An even count averages the middle
// two: 1, 2, 4, 8 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// The first matching argument wins. A missing option and an empty '--rows=' both give an empty
// string, so main uses its default for either.
QString argValue(int argc, char** argv, const char* name)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix))
            return QString::fromUtf8(argv[i] + prefix.size());
    return {};
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argValue(argc, argv, "rows").isEmpty() ? 1000000 : argValue(argc, argv, "rows").toInt();
    const int rounds = argValue(argc, argv, "rounds").isEmpty() ? 7 : argValue(argc, argv, "rounds").toInt();
    std::printf("%d texts, %d rounds; times in ms (medians)\n", rows, rounds);
    std::printf("  %-14s %10s %14s %8s  (target <= 1.0)\n", "distribution", "data set", "stable_sort", "ratio");
    for (const char* kind : {"random", "shared prefix", "sorted runs", "reversed"}) {
        const std::vector<std::string> values = texts(kind, rows);
        // Declared before the connection and the query, so it is destroyed after them and the file
        // is still there while they close.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sort.Qel"));
        CreateEmptyLibrary(path);
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // The transaction left open here spans all the inserts until COMMIT; otherwise each insert
        // would be a commit of its own.
        sqlite3_exec(db, "CREATE TABLE T (ID integer PRIMARY KEY, Name varchar(30)); BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?)", -1, &st, nullptr);
        for (size_t i = 0; i < values.size(); ++i) {
            sqlite3_bind_int(st, 1, int(i) + 1);
            // SQLITE_STATIC makes SQLite use the bytes without copying them, which holds because
            // values stays unchanged until after the statement is finalized.
            sqlite3_bind_text(st, 2, values[i].c_str(), int(values[i].size()), SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);

        TADOConnection conn;
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn.Open();
        TADOQuery q;
        q.setConnection(&conn);
        q.SQL.setText(QStringLiteral("SELECT * FROM T"));
        q.Open();
        q.Last();  // every row read
        std::vector<double> mine, plain, ratios;
        for (int r = 0; r < rounds; ++r) {
            // Clearing the sort before the clock starts keeps that work out of the measurement,
            // and the timed call then sets a new sort instead of repeating the last round's.
            q.setSort(QString());
            auto t0 = Clock::now();
            q.setSort(QStringLiteral("Name"));
            const double a = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

            // The row order is rebuilt each round, outside the timed part, so stable_sort never
            // starts from a sorted result. Only the indices move; values stays as it was.
            std::vector<uint32_t> order(values.size());
            for (uint32_t i = 0; i < order.size(); ++i)
                order[i] = i;
            t0 = Clock::now();
            std::stable_sort(order.begin(), order.end(),
                             [&](uint32_t x, uint32_t y) { return foldedCompare(values[x], values[y]) < 0; });
            const double b = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            // Nothing reads order afterwards, so this keeps the compiler from dropping the sort.
            benchmark::DoNotOptimize(order.data());
            mine.push_back(a);
            plain.push_back(b);
            // Both times come from the same round, so a slowdown that hits both largely cancels
            // out. Below 1 the data set was faster.
            ratios.push_back(a / b);
        }
        // The sort by Name from the last round is still set, so this row shows its result.
        q.First();
        const QString firstName = q.FieldByName(QStringLiteral("Name"))->AsString();
        std::printf("  %-14s %10.1f %14.1f %8.2f  first '%s'\n", kind, median(mine), median(plain), median(ratios),
                    firstName.toUtf8().constData());
    }
    return 0;
}
