// Start-up: from starting the program on a library until the library's
// start procedure has run, beside a minimal Qt program that opens the same
// SQLite file, reads its node rows into a tree and shows a window
// (bench/startup_minimal). Both are started as fresh processes, offscreen,
// in alternating pairs; the time runs from the start of the process until it
// reports on standard error (the program: the message box of the start
// procedure's script, which every box writes there first; the minimal
// program: its own line). Both the wall-clock time and the processor time
// the process (all its threads) has used by then are taken: on a machine
// busy with other work the processor time is the steadier measure. The
// medians of the pairs' ratios are printed.
//
//   bench_startup [--runs=9]
//   bench_startup --make=FILE   (only the library, to profile the program on)
#include "core/schema.h"
#include "core/schema_target_sqlite.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

const char* const kProgram = QELOR_PROGRAM;
const char* const kMinimal = QELOR_MINIMAL_PROGRAM;

// A library with its system tables, a few nodes and a start procedure whose
// script shows a message.
void makeLibrary(const QString& path)
{
    CreateEmptyLibrary(path);
    {
        SqliteSchemaTarget target(path);
        UpdateLibrary(target);
    }
    TADOConnection c;
    c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int)"));
    c.Execute(QStringLiteral("INSERT INTO Goods VALUES (1,'Apple',3),(2,'Pear',8)"));
    for (int i = 1; i <= 20; ++i)
        c.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],"
                                 "[GridVisible],[NodeVisible],[SortID]) VALUES (:ID,0,:N,1,0,'Goods',1,1,:ID)"),
                  {{QStringLiteral("ID"), i}, {QStringLiteral("N"), QStringLiteral("节点%1").arg(i)}});
    c.Execute(QStringLiteral("DELETE FROM SysOptions"));
    c.Execute(QStringLiteral("INSERT INTO SysOptions (TreeHide, HidePP, RootProc) VALUES (0, 1, :P)"),
              {{QStringLiteral("P"), QStringLiteral("<SCRIPT>\nbegin ShowMessage('启动过程已运行'); end.\n</SCRIPT>")}});
}

// Processor time the process has used so far, in milliseconds (all its
// threads).
double processorMs(qint64 pid)
{
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            ns += QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return ns / 1e6;
}

struct Start {
    double wallMs = -1;
    double cpuMs = -1;
};

// From the start of `program` until a line holding `mark` appears on its
// standard error (the process is ended then); -1 when it does not come.
Start startUntil(const QString& program, const QStringList& args, const QByteArray& mark)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray err;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    Start s;
    while (t.elapsed() < 60000) {
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
            break;
        err += p.readAll();
        if (err.contains(mark)) {
            s.wallMs = double(t.nsecsElapsed()) / 1e6;
            s.cpuMs = processorMs(p.processId());
            break;
        }
    }
    p.kill();
    p.waitForFinished();
    if (s.wallMs < 0)
        std::fprintf(stderr, "%s did not report: %s\n", qPrintable(program), err.constData());
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int runs = 9;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--runs="))
            runs = std::max(1, QByteArray(argv[i]).mid(7).toInt());
    QTemporaryDir dir;
    QString lib = dir.filePath(QStringLiteral("Start.Qel"));
    for (int i = 1; i < argc; ++i)  // --make=FILE: only the library, to measure by hand
        if (QByteArray(argv[i]).startsWith("--make=")) {
            makeLibrary(QString::fromLocal8Bit(argv[i] + 7));
            return 0;
        }
    makeLibrary(lib);
    const QString program = QString::fromLocal8Bit(kProgram), minimal = QString::fromLocal8Bit(kMinimal);
    // Once each first, so that both start from warm file caches.
    startUntil(program, {lib}, "启动过程已运行");
    startUntil(minimal, {lib}, "minimal: up");
    std::vector<double> ours, base, ratios, oursCpu, baseCpu, cpuRatios;
    std::printf("%-4s %26s %26s %16s\n", "run", "program (wall, cpu ms)", "minimal (wall, cpu ms)",
                "ratio (wall, cpu)");
    for (int k = 0; k < runs; ++k) {
        const Start a = startUntil(program, {lib}, "启动过程已运行");
        const Start b = startUntil(minimal, {lib}, "minimal: up");
        if (a.wallMs < 0 || b.wallMs < 0)
            continue;
        ours.push_back(a.wallMs);
        base.push_back(b.wallMs);
        ratios.push_back(a.wallMs / b.wallMs);
        oursCpu.push_back(a.cpuMs);
        baseCpu.push_back(b.cpuMs);
        cpuRatios.push_back(a.cpuMs / b.cpuMs);
        std::printf("%-4d %13.1f %12.1f %13.1f %12.1f %8.2f %7.2f\n", k + 1, a.wallMs, a.cpuMs, b.wallMs, b.cpuMs,
                    a.wallMs / b.wallMs, a.cpuMs / b.cpuMs);
    }
    std::printf("medians: program %.1f ms (processor %.1f ms), minimal Qt program %.1f ms (processor %.1f ms)\n",
                median(ours), median(oursCpu), median(base), median(baseCpu));
    std::printf("ratios (medians of the pairs): wall clock %.2f, processor time %.2f (target <= 2.5)\n",
                median(ratios), median(cpuRatios));
    benchmark::Shutdown();
    return ratios.empty() ? 1 : 0;
}
