// Library files (lock file, compaction, template), durability across a killed
// process, connection errors, the login prompt and the grid model.
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/exception_path.h"
#include "platform/grid/dataset_grid_model.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>

namespace {

// Makes the connection string through which the tests open a library file; the path goes in with a
// single arg call, so a percent sign in it is not substituted again.
QString jet(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(path);
}

// Starts this test program as a helper process running one of the Child cases.
std::unique_ptr<QProcess> startChild(const QString& mode, const QString& path, const QString& pause = QString())
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The environment is the whole interface to the helper: Child.Run reads these three variables
    // and takes no other arguments. A pause left empty matches no stage name, so the helper then
    // runs through without stopping.
    env.insert(QStringLiteral("QELOR_DB_CHILD"), mode);
    env.insert(QStringLiteral("QELOR_DB_CHILD_PATH"), path);
    env.insert(QStringLiteral("QELOR_DB_CHILD_PAUSE"), pause);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The sanitizer options of the parent are not handed on, so the helper runs with the defaults.
    env.remove(QStringLiteral("ASAN_OPTIONS"));
    p->setProcessEnvironment(env);
    // Only standard output is piped, because waitForLine reads the progress lines from it; error
    // output goes straight to the error stream of the test program.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The filter makes the new process run Child.Run and nothing else. start() does not wait for
    // the helper to get anywhere, so callers must wait for one of its lines before they rely on
    // its state.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Child.Run")});
    return p;
}

// Reads the child's output (kept in `buffer`) until a line starts with `prefix`; returns that line.
QString waitForLine(QProcess& p, const QString& prefix, QString& buffer, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Waiting in slices of 200 ms lets the loop notice both the time limit and a helper that
        // has ended. A slice without output is no failure while the process still runs; the loop
        // ends early only when nothing came and the process is gone.
        if (!p.waitForReadyRead(200) && p.state() != QProcess::Running)
            break;
        buffer += QString::fromUtf8(p.readAllStandardOutput());
        const QStringList lines = buffer.split(QLatin1Char('\n'));
        // The last piece of the split is an unfinished line, or empty after a final newline, so
        // the search starts one before it: "ready\nsta" gives two pieces and only "ready" is
        // tested. An empty buffer gives one piece and no pass. Going backwards returns the newest
        // match.
        for (int i = lines.size() - 2; i >= 0; --i)
            if (lines[i].startsWith(prefix))
                return lines[i].trimmed();
    }
    // An empty result means that the time ran out or the process ended without the line. The
    // output read so far stays in the buffer, so the caller can still search it or print it.
    return QString();
}

// A file system layer below SQLite for the helper process: it counts the
// writes to a main database file and, at the n-th, reports it and waits to be
// killed, so a test can stop a process at an exact moment of a change.
struct PausingFile {
    // Must stay the first member: SQLite knows only a sqlite3_file pointer, and every callback
    // casts that pointer back to PausingFile.
    sqlite3_file base;
    // Points into the same block of memory, directly behind this struct, so it is never freed on
    // its own.
    sqlite3_file* real;
    // Set at open from the flags; writes to journals, write-ahead logs and temporary files go
    // through the same callbacks but are not counted.
    bool mainDb;
};
sqlite3_vfs* g_realVfs = nullptr;
// SQLite keeps the pointer it gets at registration and each open file points to the method table,
// so both objects are globals that live as long as the process.
sqlite3_vfs g_pausingVfs;
sqlite3_io_methods g_pausingIo;
// Zero means no pause: the counter is raised before it is compared, so the first value compared is
// 1.
int g_pauseAtWrite = 0;
int g_mainWrites = 0;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<PausingFile*>(f)->real; }

int pausingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<PausingFile*>(file);
    // SQLite allocates szOsFile bytes for each file. The first sizeof(PausingFile) bytes hold the
    // wrapper and the rest belongs to the real layer, which is why PauseAtLibraryWrite adds the
    // two sizes.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = g_realVfs->xOpen(g_realVfs, name, f->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the real
    // file's state gives a file that was never opened no close call, and one that was half opened
    // its close.
    f->base.pMethods = f->real->pMethods ? &g_pausingIo : nullptr;
    return rc;
}

// Puts the pausing layer in front of the default one. It must run before the library is opened,
// because a connection picks its layer at open and keeps it.
void PauseAtLibraryWrite(int n)
{
    g_pauseAtWrite = n;
    // Looked up before the registration below; afterwards the default would be the pausing layer
    // itself, and pausingOpen would call itself without end.
    g_realVfs = sqlite3_vfs_find(nullptr);
    // Copying the whole structure keeps the real functions for deleting, access checks, time and
    // the rest; only the name, the file size and xOpen are replaced.
    g_pausingVfs = *g_realVfs;
    g_pausingVfs.zName = "pausing";
    g_pausingVfs.szOsFile = int(sizeof(PausingFile)) + g_realVfs->szOsFile;
    g_pausingVfs.xOpen = pausingOpen;
    // Clears all callbacks first, so those not set here stay null. With version 2 SQLite does not
    // call the memory-mapping pair that version 3 added, and so page access goes through xRead and
    // xWrite.
    g_pausingIo = sqlite3_io_methods{};
    g_pausingIo.iVersion = 2;  // with the shared-memory index of WAL mode
    g_pausingIo.xClose = [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); };
    g_pausingIo.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); };
    g_pausingIo.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        // The file test comes first, so a write to any other file does not raise the counter. The
        // pause comes before the real write: with n = 300, 299 writes have reached the library and
        // the 300th has not when the helper is killed.
        if (reinterpret_cast<PausingFile*>(f)->mainDb && ++g_mainWrites == g_pauseAtWrite) {
            printf("write %d\n", g_mainWrites);
            // Standard output is a pipe here and therefore buffered in blocks; without the flush
            // the parent would not see the line while the helper sleeps.
            fflush(stdout);
            QThread::sleep(60);
        }
        return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
    };
    g_pausingIo.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); };
    g_pausingIo.xSync = [](sqlite3_file* f, int fl) { return realOf(f)->pMethods->xSync(realOf(f), fl); };
    g_pausingIo.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); };
    g_pausingIo.xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
    g_pausingIo.xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
    g_pausingIo.xCheckReservedLock = [](sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); };
    g_pausingIo.xFileControl = [](sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); };
    g_pausingIo.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
    g_pausingIo.xDeviceCharacteristics = [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); };
    g_pausingIo.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** p) {
        return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, p);
    };
    g_pausingIo.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); };
    g_pausingIo.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
    g_pausingIo.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); };
    // The 1 makes this the default layer, so library code that opens a file without naming a layer
    // goes through it.
    sqlite3_vfs_register(&g_pausingVfs, 1);
}

}  // namespace

// The helper side of the two-process tests; skipped in a normal run.
TEST(Child, Run)
{
    const QString mode = qEnvironmentVariable("QELOR_DB_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "helper process only";
    const QString path = qEnvironmentVariable("QELOR_DB_CHILD_PATH");
    if (mode == QLatin1String("compact")) {
        // Reports each stage of a compaction; pauses at the stage named by
        // QELOR_DB_CHILD_PAUSE until it is killed.
        const QString pause = qEnvironmentVariable("QELOR_DB_CHILD_PAUSE");
        // For "write:300" the part after the six characters of the prefix is 300. The layer has to
        // be in place before CompactSqliteLibrary opens the file. Stage lines are still printed in
        // this mode, but the text equals no stage name, so the hook does not sleep.
        if (pause.startsWith(QLatin1String("write:")))
            PauseAtLibraryWrite(pause.mid(6).toInt());
        SetCompactionStageHook([&](const QString&, CompactionStage stage) {
            const char* name = stage == CompactionStage::LockHeld ? "LockHeld" : "Vacuumed";
            printf("stage %s\n", name);
            fflush(stdout);
            // The sleep has an end, so a helper whose parent died does not stay for ever; a parent
            // that wants the pause must kill it within this time.
            if (pause == QLatin1String(name))
                QThread::sleep(60);
        });
        CompactSqliteLibrary(path);
        printf("compacted\n");
        fflush(stdout);
        return;
    }
    // Both remaining modes need the library open. In "hold" the connection lives until the sleep
    // is over or the process is killed, and its lock line with it.
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    if (mode == QLatin1String("hold")) {
        printf("ready\n");
        fflush(stdout);
        QThread::sleep(60);
        return;
    }
    // "post": posts records until killed, reporting each committed one.
    TADOTable t;
    // The helper does not create the table: the parent must have made Log, and closed its own
    // connection, before it starts this mode.
    t.setConnection(&c);
    t.setTableName(QStringLiteral("Log"));
    t.Open();
    for (int i = 1; i < 1000000; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("N"))->setAsInteger(i);
        // The text ends with the same number as N, so each row carries its own check: for 41 it is
        // 200 times x followed by 41. The parent compares the two in SQL to find a half-written
        // row.
        t.FieldByName(QStringLiteral("Text"))->setAsString(QString(200, QLatin1Char('x')) + QString::number(i));
        t.Post();
        // Printed only after Post has returned, so each number seen by the parent stands for a
        // committed row. The reverse does not hold: a kill between Post and this line leaves one
        // row more than was reported.
        printf("posted %d\n", i);
        fflush(stdout);
    }
}

class LibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The name has two dots on purpose: only the last extension is replaced for the lock file,
        // so My.Lib.Qel goes with My.Lib.ldb.
        path = dir.filePath(QStringLiteral("My.Lib.Qel"));
        CreateEmptyLibrary(path);
    }
    // Owns the folder and deletes it with everything in it at the end of each test, so no library
    // or lock file passes from one test to the next.
    QTemporaryDir dir;
    QString path;
};

TEST_F(LibraryTest, EmptyTemplateIsAnEmptyDatabase)
{
    // The template is checked by its header only; that it works as a database is shown on the file
    // that SetUp created.
    const QByteArray bytes = EmptyLibraryTemplate();
    EXPECT_TRUE(bytes.startsWith("SQLite format 3"));
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    EXPECT_TRUE(c.TableNames().isEmpty());
}

TEST_F(LibraryTest, LockFileLivesWhileTheLibraryIsOpenInThisProcess)
{
    const QString lock = dir.filePath(QStringLiteral("My.Lib.ldb"));
    EXPECT_EQ(LockFilePathOf(path), lock);
    {
        // Two connections of one process share one lock file with one line. Closing the first must
        // not remove it; the end of this block destroys the second, and then the file must be
        // gone.
        TADOConnection a, b;
        a.setConnectionString(jet(path));
        b.setConnectionString(jet(path));
        a.Open();
        b.Open();
        EXPECT_TRUE(QFile::exists(lock));
        EXPECT_FALSE(IsLibraryInUse(path));  // only this process holds it
        EXPECT_TRUE(OtherLibraryUsers(path).isEmpty());
        // One line: host, user, process id and the process's start time.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1);
        const QList<QByteArray> fields = lines[0].split('\t');
        ASSERT_EQ(fields.size(), 4);
        EXPECT_EQ(QString::fromUtf8(fields[0]), QSysInfo::machineHostName());
        EXPECT_EQ(fields[2].toLongLong(), QCoreApplication::applicationPid());
        EXPECT_FALSE(fields[3].isEmpty());
        a.Close();
        EXPECT_TRUE(QFile::exists(lock));  // b still has it open
    }
    EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(LibraryTest, AnotherProcessHoldsTheLibraryUntilItIsGone)
{
    auto child = startChild(QStringLiteral("hold"), path);
    QString out;
    ASSERT_EQ(waitForLine(*child, QStringLiteral("ready"), out), QStringLiteral("ready"));
    EXPECT_TRUE(IsLibraryInUse(path));
    child->kill();  // no chance to remove its lock line
    child->waitForFinished();
    // This check has to come before IsLibraryInUse. That call does more than answer: when it finds
    // that no line counts any more it deletes the lock file, which the last check relies on.
    EXPECT_TRUE(QFile::exists(LockFilePathOf(path)));
    EXPECT_FALSE(IsLibraryInUse(path));  // the stale lock is recognised
    EXPECT_FALSE(QFile::exists(LockFilePathOf(path)));
}

TEST_F(LibraryTest, KilledWriterLeavesEveryCommittedPostAndASoundFile)
{
    {
        // The block ends the connection before the writer starts, so the helper is then the only
        // user of the library.
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE Log (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, N int, Text varchar(255))"));
    }
    auto child = startChild(QStringLiteral("post"), path);
    QString out;
    // A prefix is enough here: "posted 40" also matches "posted 400", and either way at least 40
    // rows were committed.
    const QString line = waitForLine(*child, QStringLiteral("posted 40"), out);
    ASSERT_FALSE(line.isEmpty()) << "the writer did not get going";
    ::kill(pid_t(child->processId()), SIGKILL);
    child->waitForFinished();
    // Lines that arrived between the last read and the kill are still in the pipe. They count as
    // promises of committed rows too, so they are added before the highest number is taken.
    out += QString::fromUtf8(child->readAllStandardOutput());
    int reported = 0;
    for (const QString& l : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (l.startsWith(QLatin1String("posted ")))
            reported = std::max(reported, l.mid(7).trimmed().toInt());
    EXPECT_GE(reported, 40);

    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(QStringLiteral("PRAGMA integrity_check"));
    q.Open();
    EXPECT_EQ(q.Fields[0]->AsString(), QStringLiteral("ok"));
    q.Close();
    // N starts at 1 and rises by one, so without gaps COUNT(*) and MAX(N) are equal. The SUM
    // counts the rows whose text is its own first 200 characters followed by N; it equals the
    // count only if no text is damaged or belongs to another number.
    q.SQL.setText(QStringLiteral("SELECT COUNT(*), MAX(N), SUM(CASE WHEN Text = printf('%s%d', substr(Text, 1, 200), N) THEN 1 ELSE 0 END) FROM Log"));
    q.Open();
    const int rows = q.Fields[0]->AsInteger();
    EXPECT_GE(rows, reported);                       // every reported post is there
    EXPECT_EQ(q.Fields[1]->AsInteger(), rows);       // and nothing half-written
    EXPECT_EQ(q.Fields[2]->AsInteger(), rows);
}

// A line of this host counts only while its process id names the process
// that wrote it (same start time); lines of other hosts cannot be checked and
// count, by name.
TEST_F(LibraryTest, StaleLockLinesOfThisHostAreRemovedAndOtherHostsAreKept)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    QProcess running;  // a live process that never opened the library
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString host = QSysInfo::machineHostName();
    // QProcess gives 0 as the id once the process has ended, so the fallback number takes its
    // place; the test needs an id that no process is using.
    const qint64 goneId = gone.processId() > 0 ? gone.processId() : 999999;
    const qint64 liveId = running.processId();
    // The running process's real start time, as a line written by it would hold.
    QString liveStart;
    {
        // A second library is opened only to get a lock line written by this process. Its fourth
        // field has the form boot part, slash, start ticks, and the boot part is the same for the
        // other process.
        CreateEmptyLibrary(dir.filePath(QStringLiteral("Probe.Qel")));
        QFile f(LockFilePathOf(dir.filePath(QStringLiteral("Probe.Qel"))));
        TADOConnection c;
        c.setConnectionString(jet(dir.filePath(QStringLiteral("Probe.Qel"))));
        c.Open();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray own = f.readAll().trimmed().split('\t').value(3);
        // Same boot, the other process's clock ticks.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(liveId));
        ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
        const QByteArray text = stat.readAll();
        // The command name in this file stands in parentheses and may hold spaces, so the split
        // begins after the last closing one. Index 0 is then the state, which is field 3, and
        // index 19 is field 22, the start time in clock ticks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Keeps the own text up to and including the slash and adds the other process's ticks:
        // "b/500" and 900 give "b/900".
        liveStart = QString::fromLatin1(own.left(own.indexOf('/') + 1) + fields.value(19));
    }
    // The second case has a live id but a start time that does not fit, so the id has been given
    // to another process. The fourth has no start time to compare, so a live id is enough. The
    // last names an id that is gone here, but it belongs to another host and is kept.
    const struct {
        const char* why;
        QString line;
        bool kept;
    } cases[] = {
        {"process gone", QStringLiteral("%1\tann\t%2\tboot/1").arg(host).arg(goneId), false},
        {"id of another process now", QStringLiteral("%1\tbob\t%2\tboot/1").arg(host).arg(liveId), false},
        {"live writer", QStringLiteral("%1\tcarl\t%2\t%3").arg(host).arg(liveId).arg(liveStart), true},
        {"older line, live id", QStringLiteral("%1\tdora\t%2").arg(host).arg(liveId), true},
        {"other host", QStringLiteral("remote-pc\teve\t%1\tboot/1").arg(goneId), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        {
            QFile f(LockFilePathOf(path));
            // Opening for writing empties the file, so each case starts with its own line alone.
            // The block closes the file, which writes the buffered text out before the checks read
            // it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write((c.line + QLatin1Char('\n')).toUtf8());
        }
        // The first of the two queries may already remove the file, so the second also has to give
        // the right answer when there is no lock file.
        const QList<LibraryUser> users = OtherLibraryUsers(path);
        EXPECT_EQ(IsLibraryInUse(path), c.kept);
        EXPECT_EQ(users.size(), c.kept ? 1 : 0);
        EXPECT_EQ(QFile::exists(LockFilePathOf(path)), c.kept);
        if (c.kept) {
            const QString user = c.line.section(QLatin1Char('\t'), 1, 1);
            EXPECT_EQ(DescribeLibraryUsers(users), c.line.section(QLatin1Char('\t'), 0, 0) + QStringLiteral("（") + user +
                                                       QStringLiteral("）"));
        }
    }
    // Opening keeps the other host's line beside this process's own.
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    QFile f(LockFilePathOf(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // This line is there because the other-host case is the last in the table and was kept.
    // Changing the order of the cases would break this check.
    EXPECT_TRUE(f.readAll().startsWith("remote-pc\teve\t"));
    running.kill();
    running.waitForFinished();
}

namespace {

// A library with a table T of `rows` rows (A = 0.., B a 1000-character text),
// every other row deleted, so compaction has space to give back.
void fillForCompaction(const QString& path, int rows)
{
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE T (A int, B text)"));
    // One transaction around all inserts and the delete: otherwise each statement would commit on
    // its own, which is very slow for 12000 rows.
    TransactionGuard g(c);
    for (int i = 0; i < rows; ++i)
        c.Execute(QStringLiteral("INSERT INTO T VALUES (:A, :B)"),
                  {{QStringLiteral("A"), i}, {QStringLiteral("B"), QString(1000, QChar(u'a' + i % 26))}});
    // Only even values of A stay, so half the space becomes free inside the file. The first
    // letters of the remaining texts run a, c, e and so on, which gives contentOf an order to
    // check.
    c.Execute(QStringLiteral("DELETE FROM T WHERE A % 2 = 1"));
    g.commit();
}

// Row count, integrity and a checksum of the rows of T.
QString contentOf(const QString& path)
{
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(QStringLiteral("PRAGMA integrity_check"));
    q.Open();
    const QString integrity = q.Fields[0]->AsString();
    q.Close();
    // For 200 inserted rows the result is "ok|100|9900|100000|" and the letters: 100 even values
    // from 0 to 198 add up to 9900, and 100 texts have 1000 characters each. The letters are
    // joined in the order in which the rows are read, so a changed order shows as well as a lost
    // row.
    q.SQL.setText(QStringLiteral("SELECT COUNT(*), SUM(A), SUM(length(B)), group_concat(substr(B, 1, 1), '') FROM T"));
    q.Open();
    return QStringList{integrity, q.Fields[0]->AsString(), q.Fields[1]->AsString(), q.Fields[2]->AsString(),
                       q.Fields[3]->AsString()}
        .join(QLatin1Char('|'));
}

// A file that is missing or cannot be read gives an empty array, so for Missing.Qel the comparison
// is between two empty arrays.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The stage hook is one setting for the whole process. Clearing it in the destructor, also when a
// test leaves early, keeps a later compaction from calling a lambda whose captured variables no
// longer exist.
struct StageHook {
    explicit StageHook(CompactionStageHook hook) { SetCompactionStageHook(std::move(hook)); }
    ~StageHook() { SetCompactionStageHook({}); }
};

}  // namespace

// The library itself is compacted: nothing else in its folder is created or
// touched (a user's "AccessTemp.qel" stays as it was); failures leave the
// file as it was and say why.
TEST_F(LibraryTest, CompactionWorksOnTheLibraryItselfAndLeavesItsFolderAlone)
{
    fillForCompaction(path, 200);
    const QString before = contentOf(path);
    const qint64 sizeBefore = QFileInfo(path).size();
    const QString own = dir.filePath(QStringLiteral("AccessTemp.qel"));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    // Taken after the user's file is written and while no connection is open, so the list holds no
    // lock file. A temporary file or lock file left behind by the compaction would make the later
    // list differ.
    const QStringList folder = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(CompactSqliteLibrary(path), CompactionResult::Compacted);
    EXPECT_LT(QFileInfo(path).size(), sizeBefore);
    EXPECT_EQ(contentOf(path), before);
    EXPECT_EQ(bytesOf(own), QByteArray("the user's own file"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), folder);

    // A file that is no database, and a read-only library.
    const QString junk = dir.filePath(QStringLiteral("Junk.Qel"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'j'));
    }
    const QString locked = dir.filePath(QStringLiteral("Locked.Qel"));
    // The copy is a good library, so the missing write permission is the only reason for the
    // failure of the third case.
    QFile::copy(path, locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const struct {
        QString file;
        const char* message;
    } failures[] = {
        {dir.filePath(QStringLiteral("Missing.Qel")), "could not find file"},
        {junk, "Junk.Qel"},
        {locked, "只读"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.file.toStdString());
        const QByteArray bytes = bytesOf(f.file);
        try {
            CompactSqliteLibrary(f.file);
            ADD_FAILURE() << "compacted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(f.message))) << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(f.file), bytes);
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
}

// Two compactions in one folder at overlapping moments: the second runs
// whole while the first holds its lock, before or after its VACUUM. Each
// library keeps its own rows.
TEST_F(LibraryTest, TwoCompactionsInOneFolderEachKeepTheirOwnRows)
{
    const QString first = dir.filePath(QStringLiteral("First.Qel"));
    const QString second = dir.filePath(QStringLiteral("Second.Qel"));
    for (CompactionStage at : {CompactionStage::LockHeld, CompactionStage::Vacuumed}) {
        SCOPED_TRACE(int(at));
        QFile::remove(first);
        QFile::remove(second);
        CreateEmptyLibrary(first);
        CreateEmptyLibrary(second);
        fillForCompaction(first, 60);
        // Different row counts make the two contents differ, 30 rows against 70 after the delete.
        // If the compactions mixed up their data, the comparisons at the end would show it.
        fillForCompaction(second, 140);
        const QString firstRows = contentOf(first), secondRows = contentOf(second);
        ASSERT_NE(firstRows, secondRows);
        QStringList order;
        // The hook is called for the inner compaction too, on the same thread. The test for the
        // first library keeps that call from starting a third one; the inner call only adds its
        // entries to the order.
        StageHook hook([&](const QString& library, CompactionStage stage) {
            order << QFileInfo(library).baseName() + QLatin1Char(':') + QString::number(int(stage));
            if (library == first && stage == at) {
                EXPECT_EQ(CompactSqliteLibrary(second), CompactionResult::Compacted);
            }
        });
        EXPECT_EQ(CompactSqliteLibrary(first), CompactionResult::Compacted);
        // The entries are library name and stage number, 0 for LockHeld and 1 for Vacuumed.
        // Started at stage 0, the second library's two entries fall between those of the first;
        // started at stage 1, they follow both.
        EXPECT_EQ(order.join(' ').toStdString(),
                  at == CompactionStage::LockHeld ? "First:0 Second:0 Second:1 First:1" : "First:0 First:1 Second:0 Second:1");
        EXPECT_EQ(contentOf(first), firstRows);
        EXPECT_EQ(contentOf(second), secondRows);
    }
}

// Another connection that writes while the compaction holds its lock waits
// for it, and its row is there afterwards.
TEST_F(LibraryTest, ARowWrittenDuringACompactionIsKept)
{
    fillForCompaction(path, 40);
    for (CompactionStage at : {CompactionStage::LockHeld, CompactionStage::Vacuumed}) {
        SCOPED_TRACE(int(at));
        std::atomic<bool> written{false};
        QString error;
        std::thread writer;
        // Gives 1000 or 1001, outside the values 0 to 39 already in the table and different in
        // each pass, so the count at the end can be 1 only for the row written in this pass.
        const int row = 1000 + int(at);
        {
            StageHook hook([&](const QString&, CompactionStage stage) {
                if (stage != at)
                    return;
                // The thread is started here but must not be joined in the hook: it waits for the
                // lock that this compaction holds, and the compaction goes on only when the hook
                // returns.
                writer = std::thread([&] {
                    try {
                        TADOConnection c;  // this process's own: it does not make the library "in use"
                        c.setConnectionString(jet(path));
                        c.Open();
                        c.Execute(QStringLiteral("INSERT INTO T VALUES (:A, 'w')"), {{QStringLiteral("A"), row}});
                        written = true;
                    } catch (const Exception& e) {
                        error = e.message();
                    }
                });
                // Gives the writer time to reach the lock. Without it the next check would hold
                // merely because the thread had not started.
                QThread::msleep(300);  // the writer is waiting for the lock meanwhile
                EXPECT_FALSE(written);
            });
            EXPECT_EQ(CompactSqliteLibrary(path), CompactionResult::Compacted);
        }
        // The join comes after the compaction has released its lock. It also makes it correct to
        // read the plain error string, which the writer thread may have set.
        writer.join();
        EXPECT_TRUE(written) << error.toStdString();
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        TADOQuery q;
        q.setConnection(&c);
        q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM T WHERE A = %1").arg(row));
        q.Open();
        EXPECT_EQ(q.Fields[0]->AsInteger(), 1);
    }
}

// A library another process has open, or whose lock another connection's
// change holds longer than the wait, is not compacted.
TEST_F(LibraryTest, ALibraryInUseIsNotCompacted)
{
    fillForCompaction(path, 20);
    {
        TADOConnection other;
        other.setConnectionString(jet(path));
        other.Open();
        other.BeginTrans();
        // The insert stays uncommitted and so keeps the write lock. The connection belongs to this
        // process and is not a foreign user in the lock file, so the result InUse comes from the
        // wait of 200 ms running out.
        other.Execute(QStringLiteral("INSERT INTO T VALUES (7777, 'x')"));
        const QByteArray bytes = bytesOf(path);
        QList<LibraryUser> users;
        EXPECT_EQ(CompactSqliteLibrary(path, &users, 200), CompactionResult::InUse);
        EXPECT_EQ(bytesOf(path), bytes);
        other.CommitTrans();
    }
    auto child = startChild(QStringLiteral("hold"), path);
    QString out;
    ASSERT_EQ(waitForLine(*child, QStringLiteral("ready"), out), QStringLiteral("ready"));
    QList<LibraryUser> users;
    // Here the reason is the lock line of another process, and the caller learns who it is. The
    // helper is killed afterwards and leaves its line behind; the last compaction shows that such
    // a line does not stand in the way.
    EXPECT_EQ(CompactSqliteLibrary(path, &users), CompactionResult::InUse);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].host, QSysInfo::machineHostName());
    EXPECT_EQ(users[0].pid, child->processId());
    child->kill();
    child->waitForFinished();
    EXPECT_EQ(CompactSqliteLibrary(path), CompactionResult::Compacted);
}

// A compaction killed at any moment (holding the lock, inside VACUUM, after
// it) leaves a library that opens with every row.
TEST_F(LibraryTest, KillingACompactionAtAnyMomentLosesNothing)
{
    const QString original = dir.filePath(QStringLiteral("Original.Qel"));
    CreateEmptyLibrary(original);
    // The library must be large enough for VACUUM to write to the file at least 900 times. With
    // fewer writes the helper would finish the compaction and the line "write 900" would never
    // come.
    fillForCompaction(original, 12000);
    const QString rows = contentOf(original);
    // The child waits at the named moment to be killed: holding the lock, at
    // the first, a middle and a late write into the library file while
    // VACUUM copies the compacted pages back, and after VACUUM.
    const struct {
        const char* pause;
        const char* line;
    } moments[] = {
        {"LockHeld", "stage LockHeld"}, {"write:1", "write 1"},       {"write:300", "write 300"},
        {"write:900", "write 900"},     {"Vacuumed", "stage Vacuumed"},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.pause);
        // QFile::copy does not overwrite an existing file, so the library of the previous moment
        // has to go first. Each moment then starts from the same uncompacted content.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(original, path));
        auto child = startChild(QStringLiteral("compact"), path, QString::fromLatin1(m.pause));
        QString out;
        ASSERT_FALSE(waitForLine(*child, QString::fromLatin1(m.line), out).isEmpty()) << out.toStdString();
        // Shows that the helper was really stopped in the middle; a compaction already finished
        // would make the following check prove nothing.
        EXPECT_FALSE(out.contains(QStringLiteral("compacted")));
        ::kill(pid_t(child->processId()), SIGKILL);
        child->waitForFinished();
        out += QString::fromUtf8(child->readAllStandardOutput());
        // The first open after the kill is the one that has to bring an unfinished VACUUM back to
        // a sound state. Comparing the whole content string checks integrity, row count and order
        // in one step.
        EXPECT_EQ(contentOf(path), rows);
    }
}

// A library file or folder marked read-only opens for reading; every change
// is refused with a message that says so, and the file stays as it was.
TEST_F(LibraryTest, AReadOnlyLibraryOpensForReadingAndRefusesChanges)
{
    {
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name varchar(20))"));
        c.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'a'), (2, 'b')"));
    }
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // A folder also needs the execute permission, without which the files in it could not be
    // reached even for reading.
    const QFile::Permissions readOnlyFolder = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QFile::Permissions writable = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions writableFolder = writable | QFile::ExeOwner;
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        // In the folder pass the library file keeps its own write permission, and the connection
        // must still report itself as read-only.
        if (folder)
            QFile::setPermissions(dir.path(), readOnlyFolder);
        else
            QFile::setPermissions(path, readOnly);
        const QByteArray bytes = bytesOf(path);
        {
            TADOConnection c;
            c.setConnectionString(jet(path));
            c.Open();
            EXPECT_TRUE(c.ReadOnly());
            TADOTable t;
            t.setConnection(&c);
            t.setTableName(QStringLiteral("T"));
            t.Open();
            EXPECT_EQ(t.RecordCount(), 2);
            EXPECT_FALSE(t.CanModify());
            // Each change runs in its own try block, so one refusal does not hide a missing one.
            // Edit, Append and Delete have to throw at once, before anything is entered or posted.
            for (const auto& change : std::vector<std::function<void()>>{
                     [&] { t.Edit(); }, [&] { t.Append(); }, [&] { t.Delete(); },
                     [&] { c.Execute(QStringLiteral("UPDATE T SET Name = 'c'")); }}) {
                try {
                    change();
                    ADD_FAILURE() << "changed";
                } catch (const EDatabaseError& e) {
                    EXPECT_TRUE(e.message().contains(ReadOnlyLibraryMessage(path))) << e.message().toStdString();
                }
            }
        }
        EXPECT_EQ(bytesOf(path), bytes);
        // Both permissions are restored in each pass, whichever was changed. The folder must be
        // writable again for the following open and for the removal of the temporary folder.
        QFile::setPermissions(dir.path(), writableFolder);
        QFile::setPermissions(path, writable);
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        EXPECT_FALSE(c.ReadOnly());
    }
}

// A write transaction waits for another connection's change, telling how
// long it has waited, and gives up with EDatabaseBusy when the wait runs out.
TEST_F(LibraryTest, AWriteTransactionWaitsForAnotherUsersChange)
{
    TADOConnection other, mine;
    other.setConnectionString(jet(path));
    mine.setConnectionString(jet(path));
    other.Open();
    mine.Open();
    other.BeginTrans();
    QList<int> waited;
    mine.BeginTransWaiting(5000, [&](int elapsed) {
        waited << elapsed;
        // The callback runs while the other connection still holds its change and gets the waiting
        // time in milliseconds. It may be called again after the commit, so InTransaction guards
        // against a second commit.
        if (elapsed >= 200 && other.InTransaction())
            other.CommitTrans();  // the other user finishes its change
    });
    EXPECT_TRUE(mine.InTransaction());
    ASSERT_FALSE(waited.isEmpty());
    EXPECT_GE(waited.last(), 200);
    mine.RollbackTrans();

    other.BeginTrans();
    QElapsedTimer timer;
    timer.start();
    // An empty callback is allowed. Nobody ends the other change this time, so the call must use
    // up its full 300 ms before it throws, and it must leave no transaction behind.
    EXPECT_THROW(mine.BeginTransWaiting(300, {}), EDatabaseBusy);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_FALSE(mine.InTransaction());
    other.RollbackTrans();
    // The connection must still be usable after the failed wait, once the other change is rolled
    // back.
    mine.BeginTrans();  // the usual wait is back
    mine.RollbackTrans();
}

TEST(Connections, OpeningErrorsNameTheProblem)
{
    struct Case { const char* cs; const char* expected; };
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/no/such/Lib.Qel", "/no/such/Lib.Qel"},
        {"Provider=Microsoft.Jet.OLEDB.3.51;Data Source=", "no data source"},
        {"Provider=SQLOLEDB.1;Data Source=server", "SQLOLEDB.1"},
        {"Data Source=x.Qel", "no provider"},
        {"Provider=MSDASQL;DSN=qelor_no_such_dsn", "qelor_no_such_dsn"},
    };
    // Each case must fail with a text that names its own problem, and the connection must then
    // count as closed, not half open.
    for (const Case& c : cases) {
        TADOConnection conn;
        conn.setConnectionString(QString::fromLatin1(c.cs));
        try {
            conn.Open();
            ADD_FAILURE() << c.cs << " opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.expected))) << e.message().toStdString();
        }
        EXPECT_FALSE(conn.Connected());
    }
    // A file that is no database.
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.Qel"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'j'));
    // The file has to be closed before the open: bytes still in the buffer would leave an empty
    // file on disk, and SQLite accepts an empty file as a new database.
    f.close();
    TADOConnection conn;
    conn.setConnectionString(jet(junk));
    EXPECT_THROW(conn.Open(), EDatabaseError);
    // A failed open must take back its lock line too; otherwise the file would look in use
    // although nobody has it open.
    EXPECT_FALSE(QFile::exists(LockFilePathOf(junk)));
}

// The server's message is shown as the server gave it (a password "p" does
// not turn "port" into anything else); the text around it names the place,
// not the credentials.
TEST(Connections, AFailedPostgresLoginShowsTheServersMessageWithoutCredentials)
{
    REQUIRE_PG();
    const QString db = PgTestServer::createDatabase();
    // The first password is a letter that also occurs in "port", so replacing the password in the
    // message would damage the server's text. The second is a word that can be searched for in the
    // message.
    for (const char* password : {"p", "Wr0ngSecret"}) {
        SCOPED_TRACE(password);
        // What the server says to this login, asked directly.
        const QByteArray host = PgTestServer::host().toUtf8(), port = QByteArray::number(PgTestServer::port()),
                         name = db.toUtf8(), user = PgTestServer::user().toUtf8();
        // The two arrays run in parallel and both end with a null pointer, as libpq requires. They
        // only point into the byte arrays above, which must live until the call is over.
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(), password, nullptr};
        PGconn* direct = PQconnectdbParams(keys, values, 0);
        // The text must be copied before PQfinish, which frees the connection and its message.
        const QString server = QString::fromUtf8(PQerrorMessage(direct)).trimmed();
        PQfinish(direct);
        // Makes sure that the case with "p" tests something: only a message that contains the word
        // "port" could be damaged by replacing that letter.
        ASSERT_TRUE(server.contains(QStringLiteral("port")));

        TADOConnection conn;
        conn.setConnectionString(QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5")
                                     .arg(PgTestServer::host()).arg(PgTestServer::port()).arg(db, PgTestServer::user(),
                                                                                             QString::fromLatin1(password)));
        try {
            conn.Open();
            ADD_FAILURE() << "opened with a wrong password";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      QStringLiteral("PostgreSQL: cannot connect to database '%1' on %2:%3: %4")
                          .arg(db, PgTestServer::host()).arg(PgTestServer::port()).arg(server).toStdString());
            EXPECT_FALSE(e.message().contains(QStringLiteral("Wr0ngSecret")));
            EXPECT_FALSE(e.message().contains(QStringLiteral("***")));
        }
    }
    PgTestServer::dropDatabase(db);
}

// A failed statement's message names what failed; the statement itself
// (which may hold anything the user typed) goes to the diagnostic log only.
TEST_F(LibraryTest, StatementErrorsNameWhatFailedAndLogTheStatement)
{
    // A message handler is a plain function pointer, so the lambda can capture nothing; the list
    // is static for that reason, and it is cleared because it would otherwise keep entries from an
    // earlier run of the test.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& m) {
        // Messages of other categories go through the same handler and would upset the count
        // below. The category may be null, hence the empty string in its place.
        if (QByteArray(context.category ? context.category : "") == "qelor.sql")
            logged << m;
    });
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    // Both statements contain the word Secret and neither expected reason does, so its appearance
    // in the message means that the statement was shown.
    const struct {
        const char* sql;
        const char* reason;
    } cases[] = {
        {"DELETE FROM NoSuchTable WHERE Secret = 1", "no such table: NoSuchTable"},
        {"SELEC Secret FROM T", "syntax error"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.sql);
        logged.clear();
        try {
            c.Execute(QString::fromLatin1(k.sql));
            ADD_FAILURE() << "ran";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(k.reason))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("Secret"))) << e.message().toStdString();
        }
        // Exactly one entry for each failed statement; the list is cleared before every case, so
        // an entry of the previous one cannot count.
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains(QString::fromLatin1(k.sql))) << logged[0].toStdString();
    }
    qInstallMessageHandler(previous);
}

// Records the preset value of each input box before answering it.
class RecordingDialogs : public ScriptedDialogs {
public:
    bool input(InputRequest& request) override
    {
        // Recorded before the base class answers, because the answer is written into the same
        // request and would replace the preset value.
        presets << request.value;
        passwordFlags << request.password;
        return ScriptedDialogs::input(request);
    }
    QStringList presets;
    QList<bool> passwordFlags;
};

TEST(Connections, LoginPromptAsksUserAndPassword)
{
    REQUIRE_PG();
    const QString db = PgTestServer::createDatabase();
    TADOConnection conn;
    ConnectionString cs(PgTestServer::connectionString(db));
    // The user name is a placeholder and the password is empty, so the login can succeed only with
    // what the boxes return. The checks below expect the placeholder as the preset of the first
    // box and an empty second one.
    cs.setValue(QStringLiteral("User ID"), QStringLiteral("(User ID)"));
    cs.setValue(QStringLiteral("Password"), QString());
    conn.setConnectionString(cs.text());
    conn.LoginPrompt = true;
    {
        RecordingDialogs dialogs;
        dialogs.expectInput(QStringLiteral("用户名"), PgTestServer::user()).expectInput(QStringLiteral("密码"), PgTestServer::password());
        conn.Open();
        EXPECT_TRUE(conn.Connected());
        EXPECT_EQ(dialogs.presets, (QStringList{"(User ID)", ""}));
        EXPECT_EQ(dialogs.passwordFlags, (QList<bool>{false, true}));
    }
    // Closed so that the second Open has to log in again and ask.
    conn.Close();
    {
        ScriptedDialogs dialogs;
        // The first box gets no answer and no password box is announced, so Open has to give up
        // after the user name.
        dialogs.expectInput(QStringLiteral("用户名"), std::nullopt);
        EXPECT_THROW(conn.Open(), EDatabaseError);
        EXPECT_FALSE(conn.Connected());
    }
    // The connection is closed by now; PostgreSQL refuses to drop a database that still has
    // sessions.
    PgTestServer::dropDatabase(db);
}

TEST_F(LibraryTest, TableModelShowsTheDataSetWithoutCopies)
{
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE T (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(20), Qty int)"));
    c.Execute(QStringLiteral("INSERT INTO T (Name, Qty) VALUES ('a', 1), ('b', 2)"));
    TADOTable t;
    t.setConnection(&c);
    t.setTableName(QStringLiteral("T"));
    t.Open();
    TDataSource src;
    src.setDataSet(&t);
    // The table, the data source and the model are declared in the order in which they refer to
    // each other. They are destroyed in reverse, so none is left pointing to an object already
    // gone.
    DataSetGridModel model;
    model.setDataSource(&src);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("b"));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);  // the auto-number
    EXPECT_TRUE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Writing a cell moves the data set to that record and puts it in edit mode but does not post.
    // Model rows count from 0 and RecNo from 1, so row 1 is record 2.
    EXPECT_TRUE(model.setData(model.index(1, 2), 5));
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_GE(changed.count(), 1);
    QStringList reported;  // a refused value is reported through the exception path
    SetApplicationExceptionHandler([&](const QString& message) { reported << message; });
    // The refused text leaves the earlier value 5 in the record being edited; the Post that
    // follows stores it, and the filter check at the end finds it.
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("many")));
    // The handler holds a reference to a local list, so it is removed as soon as the refused value
    // has been tried.
    SetApplicationExceptionHandler({});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("Qty")));
    t.Post();
    t.Append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);  // the new record shows while it is inserted
    t.Cancel();
    EXPECT_EQ(model.rowCount(), 2);
    // The quantities are now 1 and 5, so the filter leaves one record, and what was row 1 becomes
    // row 0. The row numbers change their meaning, so views must be told by a model reset.
    t.setFilter(QStringLiteral("Qty > 1"));
    t.setFiltered(true);
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("5"));
}

TEST_F(LibraryTest, AsynchronousConnectReportsLaterAndConnectsAgainWhenUsed)
{
    TADOConnection c;
    // Has to be set before Open, which then returns without waiting for the result.
    c.ConnectOptions = coAsyncConnect;
    c.setConnectionString(jet(path));
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE T (A int)"));  // waits for the connection
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.TableNames(), QStringList{QStringLiteral("T")});
    c.Close();

    c.setConnectionString(jet(dir.filePath(QStringLiteral("missing.Qel"))));
    EXPECT_NO_THROW(c.Open());  // the outcome is not reported by Open
    QElapsedTimer t;
    t.start();
    // The failure arrives at some later moment, so the loop asks every 10 ms until there is an
    // error text and gives up after 5 seconds; in that case the checks below fail instead of the
    // test hanging.
    while (c.LastConnectError().isEmpty() && t.elapsed() < 5000) {
        c.Connected();
        QThread::msleep(10);
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_TRUE(c.LastConnectError().contains(QStringLiteral("missing.Qel")));
    EXPECT_THROW(c.TableNames(), EDatabaseError);  // using it connects again and reports
}

// The table list a connection keeps must follow every change of the tables:
// its own, another user's, and a rolled-back one (which takes the schema back
// to a version number the next change gives again).
TEST_F(LibraryTest, TableNamesFollowEveryChangeOfTheTables)
{
    TADOConnection mine, other;
    mine.setConnectionString(jet(path));
    other.setConnectionString(jet(path));
    mine.Open();
    other.Open();
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList tables;
    };
    // The steps build on each other and must run in this order: A, then A and B, then only B, then
    // B and D. The last step ends with the same list as the one before it.
    const Step steps[] = {
        {"made here", [&] { mine.Execute(QStringLiteral("CREATE TABLE A (X int)")); }, {"A"}},
        {"made by another user", [&] { other.Execute(QStringLiteral("CREATE TABLE B (X int)")); }, {"A", "B"}},
        {"dropped by another user", [&] { other.Execute(QStringLiteral("DROP TABLE A")); }, {"B"}},
        {"made, rolled back, and another made",
         [&] {
             mine.BeginTrans();
             mine.Execute(QStringLiteral("CREATE TABLE C (X int)"));
             // Reading the names inside the transaction is essential, because it puts C into the
             // kept list. If the schema version was 7, C makes it 8, the rollback returns it to 7
             // and D makes it 8 again; a list judged by the number alone would still show C.
             EXPECT_EQ(mine.TableNames(), (QStringList{"B", "C"}));
             EXPECT_EQ(mine.TableNames(true), (QStringList{"B", "C"}));
             mine.RollbackTrans();
             mine.Execute(QStringLiteral("CREATE TABLE D (X int)"));
         },
         {"B", "D"}},
        {"made and rolled back", [&] {
             mine.BeginTrans();
             mine.Execute(QStringLiteral("CREATE TABLE E (X int)"));
             mine.RollbackTrans();
         },
         {"B", "D"}},
    };
    // This first call also fills the kept list with the empty state, so the first step already
    // tests that an old list is replaced.
    EXPECT_TRUE(mine.TableNames().isEmpty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(mine.TableNames(), step.tables);
        EXPECT_EQ(mine.TableNames(true), step.tables);
    }
}
