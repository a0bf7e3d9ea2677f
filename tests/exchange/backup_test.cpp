// Backups and restores of a library on both engines: item backups keep every
// row, blob and AutoID; whole backups are consistent while others write; a
// restore refuses what is no backup of a library and, failed or killed,
// leaves the library as it was.
#include "backup_fixture.h"

#include "exchange/form_bak_and_res.h"
#include "platform/db/library_file.h"
#include "platform/db/pg_tools.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QGroupBox>
#include <QThread>
#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <thread>

namespace {

// Returns the first column of the query's first row as an integer, so the SQL must yield a row
// whose first value is a number. The query is opened on the connection passed in, so it also
// serves for a backup file opened beside the library.
int count(TADOConnection& c, const QString& sql)
{
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(sql);
    q.Open();
    return q.Fields[0]->AsInteger();
}

// Changes every kind of value the backup holds, and drops a user table.
void changeEverything(TADOConnection& c)
{
    c.Execute("UPDATE QuickRep SET QRep = :B", {{"B", QByteArray("changed")}});
    // With the fixture's AutoIDs 3, 5 and 6 for the kept reports, this removes 5, so a restore has
    // to put a row back between two existing ones.
    c.Execute("DELETE FROM QuickRep WHERE QRName = '报表4'");
    c.Execute("UPDATE InputType SET InputType = NULL");
    c.Execute("UPDATE Decision SET DecisionChart = :B", {{"B", SomeBytes(10, 99)}});
    c.Execute("UPDATE Template SET Name = 'x', InputHlp = NULL");
    c.Execute("DELETE FROM Goods WHERE ID = 1");
    // A restore must recreate this table and not only refill existing ones.
    c.Execute("DROP TABLE Notes");
}

}  // namespace

// Runs the full round trip: fingerprint, item backup, change, restore, fingerprint again. The
// library is closed around RestoreBackup, which works from the connection string in the job and
// not from the open connection.
TEST_P(ExchangeLibraryOn, ItemBackupOfEverythingRestoresRowsBlobsAndAutoIdsAndMovesTheCounters)
{
    const Fingerprint before = LibraryFingerprint(db());
    const std::string tree = treeNames();
    ASSERT_TRUE(before.contains(QStringLiteral("quickrep")));
    const QString file = backupFile(QStringLiteral("items.dbb"));
    const QStringList copied = ItemBackup(db(), file, BackupContent::All);
    EXPECT_EQ(copied.size(), db().TableNames().size());
    // FileFingerprint opens the backup through the file provider on both engines, so for
    // PostgreSQL this also compares values across engines. Lower-case table and column names in
    // the fingerprint make the two sides comparable.
    EXPECT_EQ(FingerprintDiff(FileFingerprint(file), before), "") << "the backup file holds the same rows";

    changeEverything(db());
    // Guards the test itself: if the changes had no effect, the comparison after the restore would
    // pass without anything having been restored.
    ASSERT_NE(FingerprintDiff(LibraryFingerprint(db()), before), "");
    closeLibrary();
    const QString safety = RestoreBackup(job(file, BackupKind::Item));
    reopenLibrary();

    EXPECT_EQ(FingerprintDiff(LibraryFingerprint(db()), before), "");
    // RestoreBackup returns the path of a file, which must exist afterwards and lie in this
    // library's own backup folder.
    EXPECT_TRUE(QFileInfo(safety).isFile());
    EXPECT_TRUE(safety.startsWith(BackupFolder(lib)));
    // The next report takes a number after the kept ones.
    db().Execute("INSERT INTO QuickRep (ID, QRName) VALUES (2, 'new')");
    // The kept reports end at AutoID 6, so the next is 7. If the restore inserted explicit AutoIDs
    // without moving the counter, a new row could get a number already in use.
    EXPECT_EQ(count(db(), "SELECT AutoID FROM QuickRep WHERE QRName = 'new'"), 7);
    EXPECT_EQ(treeNames(), tree);
}

// Runs each test of the suite once per engine and uses the engine's name as the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangeLibraryOn, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return BackendName(info); });

using ItemContent = ExchangeLibrary;

// Each content choice backs up and restores only its tables.
TEST_F(ItemContent, EachChoiceKeepsItsTablesAndLeavesTheOthers)
{
    // Lower case, because the keys of a fingerprint are lower-cased table names.
    const QStringList userTables = {QStringLiteral("goods"), QStringLiteral("notes"), QStringLiteral("orders")};
    const struct {
        const char* name;
        BackupContent content;
        // Whether Template (system) and Goods (user) are expected to return to their earlier rows
        // after a restore with this content.
        bool systemBack, userBack;
    } cases[] = {
        {"all", BackupContent::All, true, true},
        {"system tables only", BackupContent::SystemOnly, true, false},
        {"user tables only", BackupContent::UserOnly, false, true},
    };
    const Fingerprint before = LibraryFingerprint(db());
    const QString start = backupFile(QStringLiteral("start.dbb"));
    // A full backup of the untouched library, used at the end of each case to undo what that case
    // changed.
    ItemBackup(db(), start, BackupContent::All);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = backupFile(QString::fromLatin1(c.name) + QStringLiteral(".dbb"));
        ItemBackup(db(), file, c.content);
        const QStringList inFile = FileFingerprint(file).keys();
        for (const QString& t : inFile) {
            // With All both groups are present, so there is no rule per table. Otherwise a table
            // must be a user table exactly when the choice is UserOnly: finding "goods" in a
            // SystemOnly file gives true against false and fails.
            if (c.content != BackupContent::All) {
                EXPECT_EQ(userTables.contains(t), c.content == BackupContent::UserOnly) << t.toStdString();
            }
        }
        // The loop above only catches tables that should be absent; these two checks catch one
        // that is missing, or a file with no tables at all.
        EXPECT_EQ(inFile.contains(QStringLiteral("goods")), c.userBack);
        EXPECT_EQ(inFile.contains(QStringLiteral("template")), c.systemBack);

        db().Execute("UPDATE Template SET Name = 'x'");
        db().Execute("UPDATE Goods SET Name = 'x'");
        // Taken after both updates, so it is the expected state of whatever the restore must leave
        // alone. For SystemOnly, Template must match "before" while Goods must still match
        // "changed".
        const Fingerprint changed = LibraryFingerprint(db());
        closeLibrary();
        RestoreBackup(job(file, BackupKind::Item, c.content));
        reopenLibrary();
        const Fingerprint after = LibraryFingerprint(db());
        EXPECT_TRUE(after.value("template") == (c.systemBack ? before : changed).value("template"));
        EXPECT_TRUE(after.value("goods") == (c.userBack ? before : changed).value("goods"));
        // Back to the start for the next case.
        closeLibrary();
        RestoreBackup(job(start, BackupKind::Item, BackupContent::All));
        reopenLibrary();
        // An assertion that ends the test, since a reset that failed would make the results of the
        // following cases meaningless.
        ASSERT_EQ(FingerprintDiff(LibraryFingerprint(db()), before), "");
    }
}

using WholeSqlite = ExchangeLibrary;

// The whole backup is one state of the library while another connection
// keeps writing; restoring it brings exactly those rows back.
TEST_F(WholeSqlite, CopyIsConsistentWhileAnotherConnectionWritesAndRestoresItsRows)
{
    // A table that only the writer thread fills, so its row count tells at which moment the copy
    // was taken.
    db().Execute("CREATE TABLE Busy (ID INTEGER PRIMARY KEY, Payload image)");
    const std::string tree = treeNames();
    // sqlite3_open_v2 takes a UTF-8 path. The array lives outside the thread because the lambda
    // uses it by reference.
    const QByteArray path = lib.toUtf8();
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Writes through its own SQLite handle, apart from the library's connection. It captures
    // locals by reference, so it must be joined before this function returns.
    std::thread writer([&] {
        sqlite3* w = nullptr;
        sqlite3_open_v2(path.constData(), &w, SQLITE_OPEN_READWRITE, nullptr);
        // Lets a statement wait up to five seconds for a lock instead of failing at once with
        // SQLITE_BUSY while the backup or another connection holds it.
        sqlite3_busy_timeout(w, 5000);
        const QByteArray blob = SomeBytes(8000, 7);
        while (!stop) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(w, "INSERT INTO Busy (Payload) VALUES (?)", -1, &st, nullptr);
            // SQLITE_STATIC makes SQLite use the bytes without copying them, which holds because
            // blob outlives every statement in the loop.
            sqlite3_bind_blob(st, 1, blob.constData(), int(blob.size()), SQLITE_STATIC);
            // No transaction is opened, so each insert commits by itself and SQLITE_DONE means the
            // row is stored. Failed inserts are not counted, which keeps the counter usable as a
            // bound on the rows.
            if (sqlite3_step(st) == SQLITE_DONE)
                ++written;
            sqlite3_finalize(st);
        }
        sqlite3_close_v2(w);
    });
    // Puts at least 50 committed rows in the library before the backup starts, which gives the
    // lower bound checked on the copy.
    while (written < 50)
        QThread::msleep(5);
    const QString file = backupFile(QStringLiteral("whole.dbb"));
    WholeBackup(db(), file);
    // Read once the backup has returned, this is the upper bound for the rows in the copy.
    const int afterBackup = written;
    // Another 50 rows must follow, so that the library surely holds more than the copy. If
    // afterBackup is 180, the copy may hold 50 to 180 rows and the library at least 230.
    while (written < afterBackup + 50)
        QThread::msleep(5);
    stop = true;
    // The join comes before the first ASSERT, because an ASSERT returns from the function and
    // destroying a thread that is still joinable terminates the program.
    writer.join();

    const SqliteFileCheck check = CheckSqliteFile(file);
    ASSERT_TRUE(check.isDatabase) << check.problem.toStdString();
    EXPECT_EQ(check.integrity, QStringLiteral("ok"));
    // The copy must be complete as a single file, with no side files next to it that would have to
    // be kept together with it.
    EXPECT_TRUE(SqliteSideFiles(file).isEmpty());
    TADOConnection copy;
    copy.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    copy.Open();
    const int rowsInCopy = count(copy, "SELECT COUNT(*) FROM Busy");
    // Closed before the restore so that the test holds no connection of its own on the backup
    // file.
    copy.Close();
    EXPECT_GE(rowsInCopy, 50);
    EXPECT_LE(rowsInCopy, afterBackup);
    EXPECT_GT(count(db(), "SELECT COUNT(*) FROM Busy"), rowsInCopy);

    closeLibrary();
    RestoreBackup(job(file, BackupKind::Whole));
    reopenLibrary();
    // Equal to the count in the copy, not to the larger count the library had reached: rows
    // written after the backup are gone.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM Busy"), rowsInCopy);
    EXPECT_EQ(treeNames(), tree) << "the tree reopens";
}

// Files that are no backup of a library are refused before anything changes.
TEST_F(WholeSqlite, FilesThatAreNoLibraryBackupAreRefusedAndTheLibraryStays)
{
    const QString text = backupFile(QStringLiteral("text.dbb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some words, not a database at all\n");
    }
    // A real database with a table in it but none of the system tables, so it gets past the check
    // for the file type and must be refused for its contents.
    const QString bare = backupFile(QStringLiteral("bare.dbb"));
    CreateEmptyLibrary(bare);
    {
        TADOConnection c;
        c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + bare);
        c.Open();
        c.Execute("CREATE TABLE Other (A int)");
    }
    const QString damaged = backupFile(QStringLiteral("damaged.dbb"));
    ItemBackup(db(), damaged, BackupContent::All);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Starts at 4096 so that the SQLite header at the front stays readable, then inverts every
        // 97th byte (4096, 4193, 4290 and so on). The file still looks like a database, but its
        // pages are broken.
        for (qsizetype i = 4096; i < bytes.size(); i += 97)
            bytes[i] = char(~bytes[i]);
        // readAll leaves the position at the end; without going back, the changed bytes would be
        // appended instead of replacing the old ones.
        f.seek(0);
        f.write(bytes);
    }
    const struct {
        const char* name;
        QString file;
        BackupKind kind;
        BackupContent content;
        // Part of the message expected for this case. It differs by cause, so a file refused for
        // the wrong reason fails too.
        const char* why;
    } cases[] = {
        {"a text file, whole", text, BackupKind::Whole, BackupContent::All, "不是信息库备份文件"},
        {"a text file, items", text, BackupKind::Item, BackupContent::UserOnly, "不是信息库备份文件"},
        {"a database without system tables", bare, BackupKind::Whole, BackupContent::All, "没有信息库的系统表"},
        {"the same, items of the system", bare, BackupKind::Item, BackupContent::SystemOnly, "没有信息库的系统表"},
        {"a damaged backup", damaged, BackupKind::Item, BackupContent::All, "不能用来恢复信息库"},
        {"the library itself", lib, BackupKind::Whole, BackupContent::All, "就是当前信息库"},
        {"a missing file", backupFile(QStringLiteral("none.dbb")), BackupKind::Whole, BackupContent::All, "不存在"},
    };
    const Fingerprint before = LibraryFingerprint(db());
    closeLibrary();
    // Read after the library is closed, so that nothing written while closing can show up later as
    // a difference.
    const QByteArray bytes = [&] {
        QFile f(lib);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            RestoreBackup(job(c.file, c.kind, c.content));
            // Reached only when RestoreBackup returns without throwing, which is itself the
            // failure.
            ADD_FAILURE() << "restored";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << e.message().toStdString();
        }
        QFile f(lib);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compares the bytes of the file and not only its rows, so even a rewrite with equal
        // contents would be noticed. It runs after each case, which shows the case at fault.
        EXPECT_EQ(f.readAll(), bytes);
    }
    // No file with this mark in its name may exist, so the refusals came before the restore
    // prepared anything in the backup folder.
    EXPECT_TRUE(ListBackupFiles(BackupFolder(lib), QStringLiteral("*恢复前*")).isEmpty()) << "nothing was begun";
    reopenLibrary();
    EXPECT_EQ(FingerprintDiff(LibraryFingerprint(db()), before), "");
}

// A child process of this test program runs a restore and stops at the named
// moment; the parent kills it there.
TEST(RestoreChild, RunsARestoreThatWaitsToBeKilled)
{
    // The variable holds the path of the marker file and is set by the parent. In an ordinary run
    // of the test program it is empty and the test skips.
    const QString marker = qEnvironmentVariable("QELOR_RESTORE_CHILD");
    if (marker.isEmpty())
        GTEST_SKIP() << "run by the kill test only";
    RestoreJob j;
    j.libraryConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + qEnvironmentVariable("QELOR_RESTORE_LIB");
    j.libPath = qEnvironmentVariable("QELOR_RESTORE_LIB");
    j.file = qEnvironmentVariable("QELOR_RESTORE_FILE");
    j.kind = qEnvironmentVariable("QELOR_RESTORE_KIND") == QLatin1String("whole") ? BackupKind::Whole : BackupKind::Item;
    const QString stage = qEnvironmentVariable("QELOR_RESTORE_STAGE");
    // The hook is called with the name of each stage the restore reaches. Other stages pass
    // through; at the wanted one it never returns, which holds the restore still inside
    // RestoreBackup until the process is killed.
    SetRestoreStageHook([&](const QString& reached) {
        if (reached != stage)
            return;
        // Creating this empty file is the signal to the parent, which polls for its existence.
        QFile f(marker);
        f.open(QIODevice::WriteOnly);
        f.close();
        for (;;)
            QThread::sleep(1);
    });
    RestoreBackup(j);
    // Reached only if the wanted stage was never reported. The marker is then missing, and the
    // parent fails with this process's output as its message.
    ADD_FAILURE() << "the restore went past " << stage.toStdString();
}

TEST_F(WholeSqlite, ARestoreKilledHalfWayLeavesTheLibraryAsItWas)
{
    const QString whole = backupFile(QStringLiteral("old-whole.dbb"));
    const QString items = backupFile(QStringLiteral("old-items.dbb"));
    // Both backups are taken before the changes, so a restore that got through, even in part,
    // would differ from the "changed" fingerprint.
    WholeBackup(db(), whole);
    ItemBackup(db(), items, BackupContent::All);
    changeEverything(db());
    closeLibrary();
    // Read straight from the file, since the library is closed and stays closed for all the cases.
    const Fingerprint changed = FileFingerprint(lib);
    const struct {
        const char* name;
        const char* kind;
        QString file;
        // The stage name at which the child stops, as the restore reports it to the hook.
        const char* stage;
    } cases[] = {
        {"whole, about to take the library's place", "whole", whole, "restored"},
        {"items, in the middle of the tables", "items", items, "table:Orders"},
        {"items, done and about to take its place", "items", items, "restored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The colon is replaced to get a plain file name: "table:Orders" gives
        // "reached-table-Orders".
        const QString marker = exeFile(QStringLiteral("reached-") + QString::fromLatin1(c.stage).replace(':', '-'));
        // Two cases share the stage "restored" and so the same marker. Without this, the last case
        // would find the file of the first and kill its child too early.
        QFile::remove(marker);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QELOR_RESTORE_CHILD"), marker);
        env.insert(QStringLiteral("QELOR_RESTORE_LIB"), lib);
        env.insert(QStringLiteral("QELOR_RESTORE_FILE"), c.file);
        env.insert(QStringLiteral("QELOR_RESTORE_KIND"), QString::fromLatin1(c.kind));
        env.insert(QStringLiteral("QELOR_RESTORE_STAGE"), QString::fromLatin1(c.stage));
        child.setProcessEnvironment(env);
        // Starts this same test program again with only the child test selected; the job travels
        // in the environment.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RestoreChild.*")});
        ASSERT_TRUE(child.waitForStarted());
        // Waits at most 600 times 50 ms, that is 30 seconds, for the child to reach its stage.
        for (int i = 0; i < 600 && !QFileInfo::exists(marker); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(marker)) << child.readAllStandardOutput().toStdString();
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        // Qt reports a process ended by a signal as CrashExit. A normal exit would mean that the
        // child finished by itself and nothing was interrupted.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        EXPECT_EQ(CheckSqliteFile(lib).integrity, QStringLiteral("ok"));
        // The library must equal the changed state, not the backup: an interrupted restore may not
        // show even part of its work.
        EXPECT_EQ(FingerprintDiff(FileFingerprint(lib), changed), "");
    }
    // What a killed restore left behind does not stand in the next one's way.
    RestoreBackup(job(whole, BackupKind::Whole));
    reopenLibrary();
    EXPECT_NE(FingerprintDiff(LibraryFingerprint(db()), changed), "");
    // changeEverything deleted the goods row with ID 1, so three rows show that this last restore
    // went through.
    EXPECT_EQ(count(db(), "SELECT COUNT(*) FROM Goods"), 3);
}

class WholePg : public ExchangeLibrary {
protected:
    Backend backend() const override { return Backend::PostgreSQL; }
    // Lists the databases named after the library's database plus an underscore and more text. The
    // tests expect none after a restore, whether refused, failed or done. It asks through the
    // "postgres" database, independent of the library's own connection.
    QStringList restoreDatabases()
    {
        TADOConnection admin;
        admin.setConnectionString(PgTestServer::connectionString(QStringLiteral("postgres")));
        admin.Open();
        TADOQuery q;
        q.setConnection(&admin);
        q.SQL.setText(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE :P"));
        // In LIKE an underscore matches any one character, so it is escaped here: for a library
        // "shop" the pattern finds "shop_x" but not "shopx".
        q.Parameters.ParamByName(QStringLiteral("P"))->setValue(pgDatabase + QStringLiteral("\\_%"));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields[0]->AsString();
        return out;
    }
};

// The archive lists with pg_restore; a dropped table comes back, other users
// are named and ended only when the user agrees.
TEST_F(WholePg, ArchiveListsAndADroppedTableComesBackAfterOtherSessionsWereAsked)
{
    const QString file = backupFile(QStringLiteral("server.dbs"));
    WholeBackup(db(), file);
    QProcess list;
    // With -l pg_restore only prints the archive's table of contents, so the file can be checked
    // without touching a database.
    list.start(PgToolPath(QStringLiteral("pg_restore")), {QStringLiteral("-l"), file});
    ASSERT_TRUE(list.waitForFinished());
    EXPECT_EQ(list.exitCode(), 0);
    const QString contents = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_TRUE(contents.contains(QStringLiteral("TABLE public goods"))) << contents.toStdString();
    EXPECT_TRUE(contents.contains(QStringLiteral("TABLE public quickrep")));

    const Fingerprint before = LibraryFingerprint(db());
    const std::string tree = treeNames();
    db().Execute("DROP TABLE Goods");
    closeLibrary();
    // Opened after the library has closed, so it is the one session left to ask about and the list
    // passed to the callback has exactly one entry.
    TADOConnection other;
    other.setConnectionString(libraryConnection);
    other.Open();

    RestoreJob j = job(file, BackupKind::Whole);
    QStringList asked;
    // Refused first: nothing changes.
    j.confirmEndSessions = [&](const QStringList& sessions) {
        asked = sessions;
        return false;
    };
    // A refusal by the user ends in EAbort, unlike the EDatabaseError of a restore that fails.
    EXPECT_THROW(RestoreBackup(j), EAbort);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(restoreDatabases().isEmpty());
    // Asked through the other session, which shows both that it is still alive after the refusal
    // and that the dropped table has not come back.
    EXPECT_TRUE(FindTableName(other.TableNames(), QStringLiteral("goods")).isEmpty());
    // Agreed: the other session ends and the library is the backup again.
    j.confirmEndSessions = [](const QStringList&) { return true; };
    // The other connection is still open here, so the restore can only succeed by ending that
    // session.
    RestoreBackup(j);
    EXPECT_TRUE(restoreDatabases().isEmpty());
    reopenLibrary();
    EXPECT_EQ(FingerprintDiff(LibraryFingerprint(db()), before), "");
    EXPECT_EQ(treeNames(), tree);
}

TEST_F(WholePg, ARestoreWhoseProgramIsKilledLeavesTheLibraryAsItWas)
{
    const QString file = backupFile(QStringLiteral("server.dbs"));
    WholeBackup(db(), file);
    db().Execute("DROP TABLE Notes");
    const Fingerprint changed = LibraryFingerprint(db());
    closeLibrary();
    // The hook receives the process id of pg_restore as soon as it has started and kills it, so
    // the restore breaks off while this program keeps running and has to clean up.
    SetPgRestoreStartedHook([](qint64 pid) { ::kill(pid_t(pid), SIGKILL); });
    try {
        RestoreBackup(job(file, BackupKind::Whole));
        ADD_FAILURE() << "restored";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("pg_restore"))) << e.message().toStdString();
    }
    // The hook outlasts this test, so it is cleared; otherwise later restores in the same run
    // would have their pg_restore killed too.
    SetPgRestoreStartedHook({});
    // The failed restore must also remove any database it had made for its work.
    EXPECT_TRUE(restoreDatabases().isEmpty());
    reopenLibrary();
    EXPECT_EQ(FingerprintDiff(LibraryFingerprint(db()), changed), "");
}

namespace {

class BackupWindow : public ExchangeLibrary {
protected:
    std::unique_ptr<TFormBakAndRes> window;
    void SetUp() override
    {
        ExchangeLibrary::SetUp();
        // A return in the base SetUp leaves only that function, so the state is checked again
        // before form is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<TFormBakAndRes>(form.get());
        window->FormShow();
    }
    void TearDown() override
    {
        // The window was built on the main form, so it goes first, while the form still exists;
        // the base class tears down the rest.
        window.reset();
        ExchangeLibrary::TearDown();
    }
};

}  // namespace

// Backups of one day get other names; the list follows the kind; deleting
// asks; at exit the window offers no restore.
TEST_F(BackupWindow, NamesListsDeletionAndTheExitMode)
{
    // This test has not called backupFile, which would create the folder, so the folder must come
    // from the code under test.
    EXPECT_TRUE(QFileInfo(BackupFolder(lib)).isDir());
    // The name the window proposes: library name, date and extension, such as Shop2024-05-01.dbb.
    const QString today = QStringLiteral("Shop") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".dbb");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("备份完毕！"));
        window->ButtonBackupClick();
    }
    {
        // The same day again: another name is asked; a taken name is refused.
        ScriptedDialogs d;
        // The dialogs are answered in the order they are scripted. The save dialog returns the
        // name already taken, and the refusal must follow instead of an overwrite.
        d.expectSaveFile(BackupFolder(lib) + QStringLiteral("/") + today);
        d.expectMessage(QStringLiteral("指定的文件名称已经存在，请使用新的文件名"), IDOK, QStringLiteral("备份取消"));
        window->ButtonBackupClick();
        // Ends the test if the count is wrong, since the entries are read by index below.
        ASSERT_EQ(d.asked.size(), 2);
        EXPECT_EQ(d.asked[0].file.title, QStringLiteral("备份已存在，请换名备份"));
        EXPECT_EQ(d.asked[0].file.fileName, today);
    }
    {
        ScriptedDialogs d;
        // Given without an extension; the window adds one, and the file appears in the list as
        // second.Dbb.
        d.expectSaveFile(BackupFolder(lib) + QStringLiteral("/second"));
        d.expectMessage(QStringLiteral("备份完毕！"));
        window->SetKind(BackupKind::Item);
        EXPECT_TRUE(window->RadioGroupOptionType->isEnabled());
        window->SetContent(BackupContent::UserOnly);
        window->ButtonBackupClick();
    }
    window->AddBakRecord();
    EXPECT_EQ(window->ListedFiles(), (QStringList{QStringLiteral("second.Dbb"), today}));
    // Exactly the three user tables, which shows that the content chosen in the window reached the
    // backup.
    EXPECT_EQ(FileFingerprint(BackupFolder(lib) + QStringLiteral("/second.Dbb")).keys(),
              (QStringList{QStringLiteral("goods"), QStringLiteral("notes"), QStringLiteral("orders")}));
    ASSERT_TRUE(window->SelectFile(QStringLiteral("second.Dbb")));
    {
        ScriptedDialogs d;
        // Answered with No first: selecting the file again afterwards works only if it is still
        // listed. The second round answers Yes.
        d.expectMessage(QStringLiteral("删除备份second.Dbb?"), IDNO, QStringLiteral("删除选定备份文件"));
        window->ButtonDelBackupClick();
        ASSERT_TRUE(window->SelectFile(QStringLiteral("second.Dbb")));
        d.expectMessage(QStringLiteral("删除备份second.Dbb?"), IDYES);
        window->ButtonDelBackupClick();
    }
    EXPECT_EQ(window->ListedFiles(), QStringList{today});

    // The closing offer opens a window of its own, so the test's window is destroyed before it.
    window.reset();
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormBakAndRes"), [](QDialog& dialog) {
        auto& w = static_cast<TFormBakAndRes&>(dialog);
        // isHidden tells whether the button itself was hidden, whatever the state of the windows
        // around it, so it gives the right answer even if the dialog is not on screen.
        EXPECT_TRUE(w.ButtonResume->isHidden());
        EXPECT_TRUE(w.ButtonResumeFrom->isHidden());
        EXPECT_FALSE(w.ButtonBackup->isHidden());
        EXPECT_FALSE(w.ButtonDelBackup->isHidden());
        return int(mrCancel);
    });
    form->OfferBackupAtClose();
    // The global pointer to the window must be cleared once the modal dialog has ended, so that
    // nothing uses it afterwards.
    EXPECT_EQ(FormBakAndRes, nullptr);
}
