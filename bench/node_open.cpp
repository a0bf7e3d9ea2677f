// Opening a node on a large table (1,000,000 and 5,000,000 rows x 6 columns)
// in the real main window, beside a plain C++ read of the same rows into
// vectors with sqlite3. Each measurement runs in a fresh process of this
// program, so neither side finds the other's heap; the pairs are repeated
// and the medians compared:
//   first paint  - from the click on the node until the grid has painted its
//                  first screen;
//   full read    - until the last row is in the node's data set (the event
//                  loop runs meanwhile, as it does for a user);
//   memory       - resident memory the rows took (after minus before).
// The node process also reports scrolling: model calls per page step down to
// the last row and the time of a jump to the last row.
//
//   bench_node_open [--rows=1000000,5000000] [--runs=5]
//   bench_node_open --child=make --rows=N --lib=FILE   (a library to profile;
//   then --child=node --lib=FILE or --child=plain --lib=FILE measure once)
//   bench_node_open --provider=pg [--rows=...]          (the same on a
//   PostgreSQL library on the server of QELOR_PG_HOST, _PORT, _USER and
//   _PASSWORD, against libpq's single-row mode reading into vectors)
#include "app/main_form_setups.h"
#include "core/app_paths.h"
#include "core/connection_file.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/grid/db_grid_eh.h"
#include "tree/main_window_tree.h"

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <libpq-fe.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The second number in statm is the resident size in pages; with pages of 4096 bytes each counts
// as 4 KB. If the file cannot be read the result is 0.
long rssKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Writes the same values as makePgLibrary does on the server, so a change to the columns or the
// formulas has to be made in both.
void fillLibrary(const QString& path, int rows)
{
    CreateEmptyLibrary(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // BEGIN opens one transaction for all inserts; committing each of up to five million rows
    // separately would take far longer.
    sqlite3_exec(db, "CREATE TABLE Big (ID integer PRIMARY KEY, Name varchar(20), Qty int, Price float, City varchar(10), "
                     "Note varchar(30)); BEGIN;", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Big VALUES (?,?,?,?,?,?)", -1, &st, nullptr);
    const char* cities[] = {"Beijing", "Shanghai", "Xi'an", "Harbin"};
    for (int i = 0; i < rows; ++i) {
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

// The library with the table and a node on it; in the mode the program
// keeps its libraries in.
void makeLibrary(const QString& path, int rows)
{
    fillLibrary(path, rows);
    TADOConnection c;
    c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE [Template] ([ID] int, [ParentID] int, [Name] varchar(50), [IsTemplate] bit, "
                             "[ReType] int, [TableName] text, [GridVisible] bit, [NodeVisible] bit, [SortID] int)"));
    // The only row, at the top level (ParentID 0) and naming the table Big; it is the node
    // childNode takes as topLevelItem(0).
    c.Execute(QStringLiteral("INSERT INTO [Template] VALUES (1,0,'Big',1,0,'Big',1,1,1)"));
}

// The plain read: every row into vectors (what any viewer must hold).
// Tuned, it opens the file read-only and counts the rows first, so the
// vectors are sized once.
int childPlain(const QString& lib, bool tuned = false)
{
    // Lives until the function returns, so the rows are still held when the memory is read at the
    // end.
    struct Rows {
        std::vector<int> id, qty;
        std::vector<double> price;
        std::vector<std::string> name, city, note;
    } rows;
    const long before = rssKb();
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // The count and the reservations fall inside the measured time, so the tuned read pays for
    // them. In return the vectors never grow, which saves the moves and the spare room of repeated
    // doubling.
    if (tuned) {
        sqlite3_open_v2(lib.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Big", -1, &st, nullptr);
        sqlite3_step(st);
        const size_t n = size_t(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        rows.id.reserve(n);
        rows.qty.reserve(n);
        rows.price.reserve(n);
        rows.name.reserve(n);
        rows.city.reserve(n);
        rows.note.reserve(n);
    } else {
        sqlite3_open(lib.toUtf8().constData(), &db);
    }
    sqlite3_prepare_v2(db, "SELECT * FROM Big", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.id.push_back(sqlite3_column_int(st, 0));
        // The string is built from a C string, so the column must not be NULL; fillLibrary fills
        // all three text columns in each row.
        rows.name.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        rows.qty.push_back(sqlite3_column_int(st, 2));
        rows.price.push_back(sqlite3_column_double(st, 3));
        rows.city.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
        rows.note.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    const double ms = msSince(t0);
    // Taken after the statement and the connection are closed, so what remains is mainly the
    // vectors and not SQLite's page cache.
    const long kb = rssKb() - before;
    benchmark::DoNotOptimize(rows.id.data());
    // runChild finds this line by its first word and main reads the numbers by position:
    // milliseconds, KB, rows.
    std::printf("%s %.3f %ld %zu\n", tuned ? "tuned" : "plain", ms, kb, rows.id.size());
    return 0;
}

// ---- PostgreSQL ----

struct PgServer {
    // The environment is read when the object is made; a variable that is not set leaves an empty
    // string.
    QString host = qEnvironmentVariable("QELOR_PG_HOST");
    QString port = qEnvironmentVariable("QELOR_PG_PORT");
    QString user = qEnvironmentVariable("QELOR_PG_USER");
    QString password = qEnvironmentVariable("QELOR_PG_PASSWORD");
    // The port alone decides whether a server counts as configured.
    bool available() const { return !port.isEmpty(); }
    QByteArray conninfo(const QString& db) const
    {
        // All five values go in with one call of arg, so a "%1" inside a password is not taken for
        // a place to fill; chained calls would replace it.
        return QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
            .arg(host, port, user, password, db)
            .toUtf8();
    }
    QString connectionString(const QString& db) const
    {
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
            .arg(host, port, db, user, password);
    }
};

// Both a command and a query that returns rows count as success. On failure the server's message
// goes to stderr. The result is freed on either path.
bool pgExec(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s\n", PQerrorMessage(c));
    PQclear(r);
    return ok;
}

// A new database with the table and a node on it, and the connection file
// that opens it as a library (the path of which is returned).
QString makePgLibrary(const PgServer& server, const QString& folder, const QString& db, int rows)
{
    // PostgreSQL cannot drop or create the database a session is connected to, so this is done
    // from the "postgres" database. The two statements are sent separately because neither may run
    // inside a transaction, which several statements in one PQexec would form.
    PGconn* admin = PQconnectdb(server.conninfo(QStringLiteral("postgres")).constData());
    pgExec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db).toUtf8().constData());
    pgExec(admin, QStringLiteral("CREATE DATABASE %1").arg(db).toUtf8().constData());
    PQfinish(admin);
    PGconn* c = PQconnectdb(server.conninfo(db).constData());
    pgExec(c, "CREATE TABLE big (id integer PRIMARY KEY, name varchar(20), qty int, price double precision, "
              "city varchar(10), note varchar(30))");
    // Gives the rows of fillLibrary: the series runs from 0 to rows - 1, and arrays start at 1, so
    // i = 5 takes element 5 % 4 + 1 = 2, 'Shanghai', the same as cities[1] there. The space after
    // each modulo sign matters, as "%1" or "%4" without it would be read by QString::arg as a
    // place to fill.
    pgExec(c, QStringLiteral("INSERT INTO big SELECT i + 1, 'item' || i, i % 1000, i * 0.25, "
                             "(ARRAY['Beijing','Shanghai','Xi''an','Harbin'])[i % 4 + 1], 'a short note' "
                             "FROM generate_series(0, %1) AS i").arg(rows - 1).toUtf8().constData());
    // Done here so that the first reader does not pay for marking the new rows as visible; it also
    // gives the planner its statistics. VACUUM cannot run in a transaction, so it is a call of its
    // own.
    pgExec(c, "VACUUM ANALYZE big");
    PQfinish(c);
    TADOConnection lib;
    lib.setConnectionString(server.connectionString(db));
    lib.Open();
    lib.Execute(QStringLiteral("CREATE TABLE [Template] ([ID] int, [ParentID] int, [Name] varchar(50), [IsTemplate] bit, "
                               "[ReType] int, [TableName] text, [GridVisible] bit, [NodeVisible] bit, [SortID] int)"));
    // The table name is in lower case because PostgreSQL folds unquoted names, and the table was
    // created as big.
    lib.Execute(QStringLiteral("INSERT INTO [Template] VALUES (1,0,'Big',1,0,'big',1,1,1)"));
    lib.Close();
    // The .dcn ending is what main goes by when it sends the plain child to childPgPlain.
    const QString dcn = folder + QStringLiteral("/Big.dcn");
    WriteConnectionFile(dcn, server.connectionString(db), SecurityClear);
    return dcn;
}

// The plain read on PostgreSQL: libpq's single-row mode, every row into
// vectors, each value converted as a viewer must.
int childPgPlain(const QString& dcn)
{
    struct Rows {
        std::vector<int> id, qty;
        std::vector<double> price;
        std::vector<std::string> name, city, note;
    } rows;
    const QString cs = ReadConnectionFile(dcn).connectionString;
    // Looks up one "key=value" part of the connection string, ignoring case. Everything after the
    // first '=' is the value, so "Password=a=b" gives "a=b"; a key that is not there gives an
    // empty string.
    auto value = [&](const char* key) {
        for (const QString& part : cs.split(QLatin1Char(';')))
            if (part.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return part.section(QLatin1Char('='), 1);
        return QString();
    };
    const QByteArray info = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                .arg(value("Host"), value("Port"), value("User ID"), value("Password"), value("Database"))
                                .toUtf8();
    const long before = rssKb();
    const auto t0 = Clock::now();
    // Connecting is part of the measured time, as opening the file is in childPlain.
    PGconn* c = PQconnectdb(info.constData());
    PQsendQuery(c, "SELECT * FROM big");
    // Has to come right after PQsendQuery and before the first PQgetResult; otherwise libpq
    // gathers the whole result in memory before handing it over, and both time and memory would be
    // those of another kind of read.
    PQsetSingleRowMode(c);
    // Each row arrives as a result of its own, and a last one without rows (PGRES_TUPLES_OK)
    // closes the query. Results are fetched until null, which is how libpq reports that the query
    // is finished.
    while (PGresult* r = PQgetResult(c)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            // PQsendQuery delivers values as text, hence the conversions. The pointers belong to
            // r, so the strings are copied into the vectors before PQclear.
            rows.id.push_back(std::atoi(PQgetvalue(r, 0, 0)));
            rows.name.emplace_back(PQgetvalue(r, 0, 1));
            rows.qty.push_back(std::atoi(PQgetvalue(r, 0, 2)));
            rows.price.push_back(std::strtod(PQgetvalue(r, 0, 3), nullptr));
            rows.city.emplace_back(PQgetvalue(r, 0, 4));
            rows.note.emplace_back(PQgetvalue(r, 0, 5));
        }
        PQclear(r);
    }
    PQfinish(c);
    const double ms = msSince(t0);
    const long kb = rssKb() - before;
    benchmark::DoNotOptimize(rows.id.data());
    std::printf("plain %.3f %ld %zu\n", ms, kb, rows.id.size());
    return 0;
}

// The node: the main window on the library, a click on the node.
int childNode(int argc, char** argv, const QString& lib)
{
    QApplication app(argc, argv);
    // An empty folder of this child's own plays the program's folder and is removed on return, so
    // runs do not share files through it.
    QTemporaryDir exeDir;
    SetExecutableFolder(exeDir.path());
    InstallSubsystems();
    CreateDataModule();
    auto form = std::make_unique<TMainForm>();
    // The library is opened and the template read before the node is taken from the tree below;
    // none of this is in the measured time.
    SystemInfo.LibPath = lib;
    form->OpenLib(lib);
    form->AfterLibraryOpened(false);
    form->ReadTemplate();
    form->resize(1200, 800);
    form->PageControlPaD->show();
    // A fixed size keeps the number of painted rows, and so the first paint and the model calls,
    // comparable between runs.
    form->DBGridDocs->resize(1000, 600);
    QTreeWidgetItem* node = form->TreeTemplate->topLevelItem(0);
    TADOQuery* doc = DataMdl->Tabledoc;

    // Read after the window and the library are up, so the difference covers opening the node and
    // its rows but not the program itself.
    const long before = rssKb();
    const auto t0 = Clock::now();
    form->TreeTemplate->setCurrentItem(node);  // opens the node
    QPixmap first = form->DBGridDocs->grab();  // the first screen painted
    const double firstMs = msSince(t0);
    benchmark::DoNotOptimize(first.cacheKey());
    // Fetching goes on while events are processed, so the loop has to run them and not just wait.
    // The first screen was painted before this, which is why firstMs and fullMs share the start
    // t0.
    while (doc->isFetching())
        QApplication::processEvents();
    const double fullMs = msSince(t0);
    const long kb = rssKb() - before;

    // Scrolling: page steps to the last row, model calls per step.
    DataSetGridModel* model = DataPageOf(*form).dataViewState->DocGridModel;
    QScrollBar* bar = form->DBGridDocs->verticalScrollBar();
    const int steps = 200;
    // At least 1, so a short table still moves. With a maximum of 999,980 the stride is 4,999 and
    // 200 strides reach only 999,800, so the last step goes to the maximum directly.
    const int stride = qMax(1, bar->maximum() / steps);
    long long calls = 0;
    double worstStepMs = 0;
    for (int i = 1; i <= steps; ++i) {
        // Set to 0 for each step and added up afterwards, so only calls made by the scrolling and
        // its repaint are counted.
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
    benchmark::DoNotOptimize(last.cacheKey());

    // main reads these by position: n[0] first paint, n[1] full read, n[2] KB, n[3] rows, n[4]
    // calls per step, n[5] worst step, n[6] last row. A new value belongs at the end, or the
    // indexes there must change too.
    std::printf("node %.3f %.3f %ld %d %.1f %.3f %.3f\n", firstMs, fullMs, kb, model->rowCount(),
                double(calls) / steps, worstStepMs, lastMs);
    // Standard output is a pipe here and buffered in full, so the line is pushed out before the
    // teardown starts.
    std::fflush(stdout);
    // Torn down in the reverse of the order it was set up: the data sets are closed first, then
    // the form goes, and the data module it was built on goes last.
    form->DeleteExistDetailTable();
    DataMdl->CloseAll();
    form.reset();
    FreeDataModule();
    return 0;
}

// Starts this same program as a child and returns the numbers it printed after its kind: "plain
// 812.500 90000 1000000" gives {812.5, 90000, 1000000}. The list is empty if the child does not
// finish within ten minutes, ends with an exit code other than 0 or prints no such line, so
// callers check the size before they index.
QList<double> runChild(const QString& kind, const QString& lib)
{
    QProcess p;
    // Messages of the child go straight to the console, while its standard output is kept for the
    // parsing below.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=") + kind, QStringLiteral("--lib=") + lib});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return {};
    // Other lines the child may print are skipped; the space after the kind makes sure the whole
    // first word matches.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(kind + QLatin1Char(' '))) {
            QList<double> v;
            for (const QString& f : line.split(QLatin1Char(' ')).mid(1))
                v << f.toDouble();
            return v;
        }
    return {};
}

// Takes a copy, so sorting does not disturb the caller's order of runs. {3, 1, 2} gives 2, {4, 1,
// 3, 2} gives (2 + 3) / 2 = 2.5, and an empty list gives 0.
double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Returns what follows "--name=" in the first argument that has it. A missing argument and one
// with nothing after the '=' both give an empty string.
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
    // Must be set before an application object is created, as Qt picks its platform then. A
    // platform chosen by the user is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    const QString child = argValue(argc, argv, "child");
    const QString lib = argValue(argc, argv, "lib");
    // The child modes return before the QCoreApplication below is made: childNode needs a
    // QApplication of its own, and a process can have only one application object.
    if (child == QLatin1String("plain"))
        return lib.endsWith(QLatin1String(".dcn")) ? childPgPlain(lib) : childPlain(lib);
    if (child == QLatin1String("tuned"))
        return childPlain(lib, true);
    if (child == QLatin1String("node"))
        return childNode(argc, argv, lib);
    if (child == QLatin1String("make")) {  // a library to measure by hand (profilers)
        QCoreApplication app(argc, argv);
        makeLibrary(lib, argValue(argc, argv, "rows").toInt());
        return 0;
    }

    // runChild needs this object, since applicationFilePath gives the path of the program to start
    // again.
    QCoreApplication app(argc, argv);
    // Takes the --benchmark flags it knows out of argv and leaves --rows, --runs and --provider
    // for argValue.
    benchmark::Initialize(&argc, argv);
    QList<int> sizes{1000000, 5000000};
    if (const QString r = argValue(argc, argv, "rows"); !r.isEmpty()) {
        sizes.clear();
        for (const QString& n : r.split(QLatin1Char(',')))
            sizes << n.toInt();
    }
    // 5 by default and never less than 1; a value that is not a number converts to 0 and so also
    // gives 1.
    const int runs = std::max(1, argValue(argc, argv, "runs").isEmpty() ? 5 : argValue(argc, argv, "runs").toInt());
    const bool pg = argValue(argc, argv, "provider") == QLatin1String("pg");
    const PgServer server;
    if (pg && !server.available()) {
        std::printf("no PostgreSQL server: set QELOR_PG_HOST, QELOR_PG_PORT, QELOR_PG_USER and QELOR_PG_PASSWORD\n");
        return 1;
    }
    for (const int rows : sizes) {
        // One folder per size, removed at the end of the pass, so the libraries do not pile up on
        // the disk. The database on the server has a fixed name and is dropped and made anew for
        // the next size.
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Big.Qel"));
        if (pg)
            path = makePgLibrary(server, dir.path(), QStringLiteral("qelor_bench_node_open"), rows);
        else
            makeLibrary(path, rows);
        std::printf("%s library\n", pg ? "PostgreSQL" : "SQLite");
        QList<double> plainMs, plainKb, firstMs, fullMs, nodeKb, firstRatio, fullRatio, memRatio, tunedMs, tunedRatio;
        QList<double> last;
        std::printf("%d rows x 6 columns, %d paired runs (fresh processes):\n", rows, runs);
        std::printf("  %-4s %12s %10s %12s %12s %10s\n", "run", "plain ms", "plain MB", "first paint", "full read", "node MB");
        for (int k = 0; k < runs; ++k) {
            // The children of one run follow each other directly, so both see much the same state
            // of the machine and their ratio is steadier than the times themselves.
            const QList<double> p = runChild(QStringLiteral("plain"), path);
            const QList<double> n = runChild(QStringLiteral("node"), path);
            if (!pg) {
                const QList<double> tp = runChild(QStringLiteral("tuned"), path);
                if (!tp.isEmpty() && n.size() >= 2) {
                    tunedMs << tp[0];
                    tunedRatio << n[1] / tp[0];
                }
            }
            // n[3] is the row count the node reports, so a node that did not load the whole table
            // fails the run. The size is tested first, which keeps the index in range for a failed
            // child. A failed run adds nothing to the paired medians.
            if (p.size() < 2 || n.size() < 7 || n[3] != rows) {
                std::printf("  run %d failed\n", k + 1);
                continue;
            }
            plainMs << p[0];
            plainKb << p[1];
            firstMs << n[0];
            fullMs << n[1];
            nodeKb << n[2];
            // The ratio is formed within each pair and the median taken over these, which is not
            // the same as dividing the two medians. A plain read of 800 ms and a first paint of 24
            // ms give 0.03.
            firstRatio << n[0] / p[0];
            fullRatio << n[1] / p[0];
            memRatio << n[2] / p[1];
            last = n;
            std::printf("  %-4d %12.1f %10.1f %12.1f %12.1f %10.1f\n", k + 1, p[0], p[1] / 1024, n[0], n[1], n[2] / 1024);
        }
        std::printf("  medians: plain read %.1f ms / %.1f MB; node first paint %.1f ms, full read %.1f ms, %.1f MB\n",
                    median(plainMs), median(plainKb) / 1024, median(firstMs), median(fullMs), median(nodeKb) / 1024);
        std::printf("  ratios (medians of the paired runs): first paint %.3f (target <= 0.05), full read %.2f "
                    "(target <= 1.2), memory %.2f (target <= 1.0)\n",
                    median(firstRatio), median(fullRatio), median(memRatio));
        if (!tunedMs.isEmpty())
            std::printf("  tuned read (read-only, rows counted first) %.1f ms; full read / tuned read %.2f (target <= 1.0)\n",
                        median(tunedMs), median(tunedRatio));
        if (pg)
            std::printf("  (PostgreSQL targets: first paint <= 0.05, full read <= 1.1, memory <= 1.1 of libpq's "
                        "single-row read)\n");
        // These figures come from the last run that succeeded and are not medians; with no such
        // run the line is left out.
        if (last.size() >= 7)
            std::printf("  scroll: %.1f model calls per page step to the last row, worst step %.1f ms; jump to the "
                        "last row %.1f ms\n\n",
                        last[4], last[5], last[6]);
    }
    benchmark::Shutdown();
    return 0;
}
