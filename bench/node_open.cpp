// Opening a node on a 1,000,000-row table in the real main window, beside a
// bare sqlite3 read of the same rows into memory: the time until the grid has
// painted its first screen, the memory the open node holds, and the model
// calls and time of scroll steps down to the last row. Ratios are printed.
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "dataview/dataset_grid_model.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/grid/db_grid_eh.h"
#include "tree/main_window_tree.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kRows = 1000000;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long rssKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void fillTable(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "CREATE TABLE Big (ID integer PRIMARY KEY, Name varchar(20), Qty int, Price float, City varchar(10), "
                     "Note varchar(30)); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Big VALUES (?,?,?,?,?,?)", -1, &st, nullptr);
    const char* cities[] = {"Beijing", "Shanghai", "Xi'an", "Harbin"};
    for (int i = 0; i < kRows; ++i) {
        const std::string name = "item" + std::to_string(i);
        sqlite3_bind_int(st, 1, i + 1);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, i % 1000);
        sqlite3_bind_double(st, 4, i * 0.25);
        sqlite3_bind_text(st, 5, cities[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, "a short note", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The bare read: every row into plain vectors (what any viewer must hold).
struct BareRows {
    std::vector<int> id, qty;
    std::vector<double> price;
    std::vector<std::string> name, city, note;
};
double bareRead(const QString& path, BareRows& rows)
{
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Big", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.id.push_back(sqlite3_column_int(st, 0));
        rows.name.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        rows.qty.push_back(sqlite3_column_int(st, 2));
        rows.price.push_back(sqlite3_column_double(st, 3));
        rows.city.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
        rows.note.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return msSince(t0);
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    SetExecutableFolder(dir.path());
    const QString lib = dir.filePath(QStringLiteral("Big.Qel"));
    CreateEmptyLibrary(lib);
    fillTable(lib);

    // The bare read first, measured and then freed.
    double bareMs = 0;
    long bareKb = 0;
    {
        const long before = rssKb();
        BareRows rows;
        bareMs = bareRead(lib, rows);
        bareKb = rssKb() - before;
        benchmark::DoNotOptimize(rows.id.data());
    }

    CreateDataModule();
    auto form = std::make_unique<TMainForm>();
    SystemInfo.LibPath = lib;
    form->OpenLib(lib);
    form->AfterLibraryOpened(false);
    DataMdl->ADOConnection->Execute(QStringLiteral(
        "INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],[NodeVisible],"
        "[SortID]) VALUES (1,0,'Big',1,0,'Big',1,1,1)"));
    form->ReadTemplate();
    form->resize(1200, 800);
    form->PageControlPaD->show();
    form->DBGridDocs->resize(1000, 600);

    QTreeWidgetItem* node = form->TreeTemplate->topLevelItem(0);
    const long before = rssKb();
    const auto t0 = Clock::now();
    form->TreeTemplate->setCurrentItem(node);  // opens the node
    QPixmap first = form->DBGridDocs->grab();  // the first screen painted
    const double openMs = msSince(t0);
    const long openKb = rssKb() - before;
    benchmark::DoNotOptimize(first.cacheKey());

    // Scrolling: page steps to the last row, model calls per step.
    DataSetGridModel* model = form->dataViewState->DocGridModel;
    QScrollBar* bar = form->DBGridDocs->verticalScrollBar();
    const int steps = 200;
    const int stride = qMax(1, bar->maximum() / steps);
    long long calls = 0;
    double worstStepMs = 0;
    for (int i = 1; i <= steps; ++i) {
        model->dataCalls = 0;
        const auto s0 = Clock::now();
        bar->setValue(i == steps ? bar->maximum() : i * stride);
        QPixmap p = form->DBGridDocs->grab();
        worstStepMs = std::max(worstStepMs, msSince(s0));
        calls += model->dataCalls;
        benchmark::DoNotOptimize(p.cacheKey());
    }
    const auto l0 = Clock::now();
    form->DBGridDocs->SetRow(model->rowCount() - 1);
    QPixmap last = form->DBGridDocs->grab();
    const double lastMs = msSince(l0);

    std::printf("rows: %d (6 columns)\n", model->rowCount());
    std::printf("bare sqlite3 read into vectors : %8.1f ms  %8ld KB\n", bareMs, bareKb);
    std::printf("node open to first paint       : %8.1f ms  %8ld KB\n", openMs, openKb);
    std::printf("ratios: time %.2f (target <= 2.0), memory %.2f\n", openMs / bareMs,
                bareKb > 0 ? double(openKb) / double(bareKb) : 0.0);
    std::printf("scroll: %d steps to the last row, %.1f model calls per step, worst step %.1f ms; "
                "jump to the last row %.1f ms\n",
                steps, double(calls) / steps, worstStepMs, lastMs);
    form->DeleteExistDetailTable();
    DataMdl->CloseAll();
    form.reset();
    benchmark::Shutdown();
    return 0;
}
