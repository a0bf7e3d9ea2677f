// Opening, creating, closing and compacting libraries through the main
// window's handlers, on real SQLite files and on the PostgreSQL test server.
#include "library_fixture.h"

#include "core/connection_file.h"
#include "core/form_login_info.h"
#include "core/library_files.h"
#include "core/progress_window.h"
#include "core/schema.h"
#include "core/schema_target_pg.h"
#include "platform/db/library_file.h"
#include "platform/exception_path.h"
#include "core/app_paths.h"

#include <sqlite3.h>
#include <QStandardPaths>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTabWidget>
#include <QThread>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

std::string s(const QString& q) { return q.toStdString(); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tables, columns and rows of a library, as text.
QString snapshot(SchemaTarget& t)
{
    QStringList out;
    QStringList tables = t.tableNames();
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        QStringList cols;
        for (const ColumnInfo& c : t.columns(table))
            cols << QStringLiteral("%1:%2:%3").arg(c.name).arg(int(c.kind)).arg(c.size);
        QStringList rows;
        for (const QVariantList& row : t.query(QStringLiteral("SELECT * FROM %1").arg(BracketName(table))).rows) {
            QStringList values;
            for (const QVariant& v : row)
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        out << table + QLatin1Char('(') + cols.join(QLatin1Char(',')) + QStringLiteral(")\n  ") + rows.join(QStringLiteral("\n  "));
    }
    return out.join(QLatin1Char('\n'));
}

QString fileSnapshot(const QString& path)
{
    SqliteSchemaTarget t(path);
    return snapshot(t);
}

// The text of the progress window while one shows, else `otherwise`.
QString visibleProgressText(const QString& otherwise)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible())
            return static_cast<ProgressWindow*>(w)->text();
    return otherwise;
}

QStringList systemTablesOfANewLibrary()
{
    QStringList names;
    for (const SchemaTableDef& def : SchemaTables())
        names << QString::fromUtf8(def.name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

class Library : public LibraryFixture {};

// "qelor NEW.Qel" on an empty file: every system table, one options row, the
// data sets open, the caption from the file name; closing returns to the
// closed state; a second opening changes nothing.
TEST_F(Library, AnEmptyFileFromTheCommandLineBecomesALibraryAndASecondOpeningChangesNothing)
{
    writeExeFile("NEW.Qel");  // zero bytes: an empty SQLite database
    SetStartArguments({"NEW.Qel"});
    ScriptedDialogs dialogs;  // nothing is asked
    ASSERT_TRUE(form->OpenStartLibrary());

    const QString file = exeFile("NEW.Qel");
    EXPECT_EQ(SystemInfo.LibPath, file);
    EXPECT_EQ(SystemInfo.DcnFile, QString());
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("NEW"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("NEW"));
    EXPECT_FALSE(form->PageControlPaD->isHidden());
    EXPECT_TRUE(form->MenuTools->menuAction()->isEnabled());
    EXPECT_FALSE(form->MenuFileSetServer->isVisible());
    for (TDataSet* ds : {static_cast<TDataSet*>(DataMdl->TableTemplate), static_cast<TDataSet*>(DataMdl->TableInputType),
                         static_cast<TDataSet*>(DataMdl->TableQRep), static_cast<TDataSet*>(DataMdl->TableDecision),
                         static_cast<TDataSet*>(DataMdl->TableSQLRecCV)})
        EXPECT_TRUE(ds->Active()) << s(ds->objectName());
    EXPECT_TRUE(QFileInfo::exists(LockFilePathOf(file)));

    form->MenuFileCloseLibClick();
    EXPECT_TRUE(isClosed());
    EXPECT_FALSE(QFileInfo::exists(LockFilePathOf(file)));
    {
        SqliteSchemaTarget t(file);
        EXPECT_EQ(s(sortedTables(t).join(',')), s(systemTablesOfANewLibrary().join(',')));
        const QueryResult opts = t.query(QStringLiteral("SELECT [CreateMenu],[AutoEdit],[LoginInfo] FROM [SysOptions]"));
        ASSERT_EQ(opts.rows.size(), 1);
        EXPECT_EQ(opts.rows[0][0].toInt(), 1);
        EXPECT_EQ(opts.rows[0][1].toInt(), 1);
        EXPECT_EQ(s(opts.rows[0][2].toString()), s(DefaultLoginInfo()));
    }

    const QString first = fileSnapshot(file);
    const QByteArray bytes = readAll(file);
    open(file);
    form->MenuFileCloseLibClick();
    EXPECT_EQ(s(fileSnapshot(file)), s(first));
    EXPECT_EQ(readAll(file), bytes);  // not even written: the opening only read it
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(Library, TheCaptionIsTheLibraryNameOrItsFileNameUpToTheFirstDot)
{
    const struct {
        const char* file;
        const char* sysName;
        const char* caption;
    } cases[] = {
        {"My.Lib.Qel", nullptr, "My"},
        {"Shop.Qel", "商店管理", "商店管理"},
        {"Plain.Qel", "", "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = exeFile(QString::fromUtf8(c.file));
        CreateEmptyLibrary(file);
        open(file);
        if (c.sysName) {
            DataMdl->ADOConnection->Execute(QStringLiteral("UPDATE [SysOptions] SET [SysName]=:N"),
                                            {{QStringLiteral("N"), QString::fromUtf8(c.sysName)}});
            form->MenuFileCloseLibClick();
            open(file);
        }
        EXPECT_EQ(s(form->windowTitle()), c.caption);
        EXPECT_EQ(s(ApplicationTitle()), c.caption);
        form->MenuFileCloseLibClick();
        EXPECT_EQ(s(form->windowTitle()), "Qelor");
    }
}

TEST_F(Library, NewAndOpenCommandsOfTheFileMenu)
{
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(exeFile("First"));
    form->MenuFileNewLibClick();
    ASSERT_FALSE(dialogs.asked.isEmpty());
    EXPECT_EQ(dialogs.asked[0].file.title, QStringLiteral("新建信息库"));
    EXPECT_EQ(dialogs.asked[0].file.fileName, QStringLiteral("NewTmp"));
    EXPECT_EQ(dialogs.asked[0].file.filter, QStringLiteral("信息库(*.Qel)|*.Qel|所有文件(*.*)|*.*"));
    // Without a library the dialog starts in the user's documents, not in the program's folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(dialogs.asked[0].file.initialDir, QFileInfo(documents).isDir() ? documents : QDir::homePath());
    EXPECT_EQ(SystemInfo.LibPath, exeFile("First.Qel"));
    EXPECT_TRUE(form->MenuInfoMg->menuAction()->isEnabled());

    // A new library over the open one opens the new one.
    dialogs.expectSaveFile(exeFile("Second.Qel"));
    form->MenuFileNewLibClick();
    EXPECT_EQ(SystemInfo.LibPath, exeFile("Second.Qel"));
    EXPECT_EQ(DataMdl->ADOConnection->jetFilePath(), exeFile("Second.Qel"));
    EXPECT_FALSE(QFileInfo::exists(LockFilePathOf(exeFile("First.Qel"))));

    // The library in use is never replaced by an empty one.
    DataMdl->ADOConnection->Execute(QStringLiteral("CREATE TABLE [Mine] ([A] int)"));
    dialogs.expectSaveFile(exeFile("Second.Qel"));
    dialogs.expectMessage(QStringLiteral("正在使用，不能用新信息库替换它！"), IDOK, QStringLiteral("新建信息库"));
    form->MenuFileNewLibClick();
    EXPECT_EQ(SystemInfo.LibPath, exeFile("Second.Qel"));
    EXPECT_TRUE(DataMdl->ADOConnection->TableNames().contains(QStringLiteral("Mine")));

    // Open: the dialog, the close of the open library, ".Qel" appended.
    dialogs.expectOpenFile(exeFile("First"));
    form->MenuFileOpenLibClick();
    EXPECT_EQ(SystemInfo.LibPath, exeFile("First.Qel"));
    EXPECT_FALSE(QFileInfo::exists(LockFilePathOf(exeFile("Second.Qel"))));
    dialogs.expectOpenFile(QString());  // cancelled: the library stays open
    form->MenuFileOpenLibClick();
    EXPECT_EQ(dialogs.asked.last().file.title, QStringLiteral("打开信息库"));
    EXPECT_EQ(dialogs.asked.last().file.initialDir, exeDir.path()) << "the open library's folder";
    EXPECT_EQ(dialogs.asked.last().file.fileName, exeFile("First"));  // the previous choice
    EXPECT_EQ(SystemInfo.LibPath, exeFile("First.Qel"));
}

// The change counter of a library advances when the library is left (closed,
// or another opened over it) after its definitions changed, and only then.
TEST_F(Library, LeavingAChangedLibraryAdvancesItsChangeCounter)
{
    const QString a = exeFile("A.Qel"), b = exeFile("B.Qel");
    CreateEmptyLibrary(a);
    CreateEmptyLibrary(b);
    const auto counter = [](const QString& file) {
        SqliteSchemaTarget t(file);
        const QVariant v = t.query(QStringLiteral("SELECT [UpdateID] FROM [SysOptions]")).rows.value(0).value(0);
        return v.isNull() ? -1 : v.toInt();
    };
    ScriptedDialogs dialogs;
    dialogs.allowUnexpected = true;
    const auto changeTheTree = [this] {
        form->MenuInsertInfoTypeClick();
        EXPECT_TRUE(SystemInfo.LibModified);
    };

    open(a);
    form->MenuFileCloseLibClick();
    EXPECT_EQ(counter(a), -1) << "nothing changed";

    open(a);
    changeTheTree();
    form->MenuFileCloseLibClick();
    EXPECT_EQ(counter(a), 1) << "a null counter becomes 1";
    EXPECT_FALSE(SystemInfo.LibModified);

    open(a);
    changeTheTree();
    open(b);  // the new-library command opens over the open library
    EXPECT_EQ(counter(a), 2);
    form->MenuFileCloseLibClick();
    EXPECT_EQ(counter(b), -1) << "the change belonged to the other library";
}

// A library file with a connection file of its name beside it is opened
// through that file.
TEST_F(Library, TheSiblingConnectionFileChoosesTheConnection)
{
    const QString real = exeFile("Real.Qel");
    CreateEmptyLibrary(real);
    writeExeFile("Lib.Qel", QByteArray(4096, 'x'));  // never opened itself
    ASSERT_TRUE(WriteConnectionFile(exeFile("Lib.dcn"), DefaultJetConnectionString(real), SecurityClear));
    ScriptedDialogs dialogs;
    open(exeFile("Lib.Qel"));
    EXPECT_EQ(SystemInfo.LibPath, exeFile("Lib.dcn"));
    EXPECT_EQ(SystemInfo.DcnFile, exeFile("Lib.dcn"));
    EXPECT_EQ(DataMdl->ADOConnection->jetFilePath(), real);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Lib"));
    EXPECT_TRUE(form->MenuFileSetServer->isVisible());
    EXPECT_TRUE(DataMdl->ADOConnection->TableNames().contains(QStringLiteral("Template")));
}

// Bad input gives a clear error, creates nothing, leaves the closed state;
// the program then opens a good library.
TEST_F(Library, BadInputLeavesTheProgramClosedAndUsable)
{
    writeExeFile("Garbage.Qel", QByteArray(4096, 'x'));
    ASSERT_TRUE(WriteConnectionFile(exeFile("ToMissing.dcn"),
                                    DefaultJetConnectionString(exeFile("Gone.Qel")), SecurityClear));
    ASSERT_TRUE(WriteConnectionFile(exeFile("Empty.dcn"), QString(), SecurityClear));
    const struct {
        const char* path;
        const char* messagePart;
    } cases[] = {
        {"Missing.Qel", "could not find file"},
        {"Garbage.Qel", "Garbage.Qel"},
        {"ToMissing.dcn", "Gone.Qel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = exeFile(QString::fromUtf8(c.path));
        const QByteArray before = readAll(path);
        ScriptedDialogs dialogs;
        try {
            open(path);
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << s(e.message());
        }
        EXPECT_TRUE(isClosed());
        EXPECT_EQ(readAll(path), before);  // nothing written into it
        EXPECT_FALSE(QFileInfo::exists(exeFile("Missing.Qel")));
        EXPECT_FALSE(QFileInfo::exists(exeFile("Gone.Qel")));
    }
    {
        // A connection file without a connection: the settings window, cancelled.
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormLoginInfo", [](QDialog&) { return int(mrCancel); });
        EXPECT_THROW(open(exeFile("Empty.dcn")), EAbort);
        EXPECT_TRUE(isClosed());
    }
    const QString good = exeFile("Good.Qel");
    CreateEmptyLibrary(good);
    open(good);
    EXPECT_EQ(SystemInfo.LibPath, good);
    EXPECT_TRUE(DataMdl->TableTemplate->Active());
}

// ---------------------------------------------------------------------------
// Compaction

// Not a test of its own: the second process of the compaction test, holding
// the library named by QELOR_HOLD_LIBRARY open until the parent removes the
// ".ready" file.
TEST(LibraryHolder, HoldsALibraryOpenForAnotherProcess)
{
    const QString path = qEnvironmentVariable("QELOR_HOLD_LIBRARY");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of the compaction test";
    TADOConnection c;
    c.setConnectionString(DefaultJetConnectionString(path));
    c.Open();
    const QString ready = path + QStringLiteral(".ready");
    {
        QFile f(ready);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo::exists(ready) && timer.elapsed() < 60000)
        QThread::msleep(20);
    c.Close();
}

TEST_F(Library, CompactionIsRefusedWhileAnotherProcessHasTheLibraryOpen)
{
    const QString file = exeFile("Shared.Qel");
    CreateEmptyLibrary(file);
    open(file);

    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QELOR_HOLD_LIBRARY"), file);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LibraryHolder.*")});
    ASSERT_TRUE(holder.waitForStarted());
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(file + QStringLiteral(".ready")) && timer.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".ready")));
    const QByteArray before = readAll(file);

    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("其它用户正在使用当前系统，不能压缩！"), IDOK, QStringLiteral("压缩信息库"));
        form->MenuDataZipClick();
        EXPECT_EQ(dialogs.asked.value(0).flags & 0xF0, unsigned(MB_ICONINFORMATION));
        EXPECT_TRUE(dialogs.messages().value(0).contains(QSysInfo::machineHostName()));
    }
    // Open again afterwards, the file untouched.
    EXPECT_EQ(SystemInfo.LibPath, file);
    EXPECT_TRUE(DataMdl->ADOConnection->Connected());
    EXPECT_TRUE(form->MenuTools->menuAction()->isEnabled());
    EXPECT_EQ(readAll(file), before);

    QFile::remove(file + QStringLiteral(".ready"));
    ASSERT_TRUE(holder.waitForFinished(20000));

    // With the other process gone the compaction runs.
    ScriptedDialogs dialogs;
    form->MenuDataZipClick();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(SystemInfo.LibPath, file);
}

// Compaction through the menu: the progress window names the library and its
// size while it runs; meanwhile another library of the folder is compacted
// and another connection writes a row. Each library keeps its own rows, the
// written row is there, a user's "AccessTemp.qel" stays as it was, and the
// library is open again afterwards.
TEST_F(Library, CompactionKeepsEveryRowOfItsOwnLibraryAndWhatIsWrittenMeanwhile)
{
    const QString file = exeFile("Big.Qel");
    const QString neighbour = exeFile("Neighbour.Qel");
    const QString own = exeFile("AccessTemp.qel");
    writeExeFile("AccessTemp.qel", "the user's own file");
    CreateEmptyLibrary(neighbour);
    {
        TADOConnection n;
        n.setConnectionString(DefaultJetConnectionString(neighbour));
        n.Open();
        n.Execute(QStringLiteral("CREATE TABLE [Notes] ([ID] int, [Body] text)"));
        n.Execute(QStringLiteral("INSERT INTO [Notes] VALUES (1, 'neighbour')"));
    }
    CreateEmptyLibrary(file);
    open(file);
    TADOConnection* c = DataMdl->ADOConnection;
    c->Execute(QStringLiteral("CREATE TABLE [Notes] ([ID] int, [Body] text, [Pic] image)"));
    {
        TransactionGuard tx(*c);
        for (int i = 1; i <= 600; ++i)
            c->Execute(QStringLiteral("INSERT INTO [Notes] ([ID],[Body],[Pic]) VALUES (:I,:B,:P)"),
                       {{QStringLiteral("I"), i},
                        {QStringLiteral("B"), QStringLiteral("第%1行 ").arg(i).repeated(20)},
                        {QStringLiteral("P"), QByteArray(300, char(i % 256))}});
        tx.commit();
    }
    c->Execute(QStringLiteral("DELETE FROM [Notes] WHERE [ID] > 100"));
    form->MenuFileCloseLibClick();
    const QString before = fileSnapshot(file);
    const QString neighbourBefore = fileSnapshot(neighbour);
    const qint64 sizeBefore = QFileInfo(file).size();
    open(file);

    QString shown;
    std::thread writer;
    std::atomic<bool> written{false};
    SetCompactionStageHook([&](const QString& library, CompactionStage stage) {
        if (library != file || stage != CompactionStage::LockHeld)
            return;
        EXPECT_EQ(CompactSqliteLibrary(neighbour), CompactionResult::Compacted);
        writer = std::thread([&] {
            TADOConnection w;
            w.setConnectionString(DefaultJetConnectionString(file));
            w.Open();
            w.Execute(QStringLiteral("INSERT INTO [Notes] ([ID],[Body]) VALUES (9999, 'written meanwhile')"));
            written = true;
        });
        QThread::msleep(400);
    });
    QTimer::singleShot(150, [&] { shown = visibleProgressText(shown); });
    ScriptedDialogs dialogs;
    form->MenuDataZipClick();
    SetCompactionStageHook({});
    writer.join();
    EXPECT_TRUE(dialogs.asked.isEmpty()) << s(dialogs.messages().join('\n'));
    EXPECT_TRUE(written);
    EXPECT_TRUE(shown.contains(QStringLiteral("Big.Qel"))) << s(shown);
    EXPECT_TRUE(shown.contains(FileSizeText(sizeBefore))) << s(shown);
    EXPECT_EQ(SystemInfo.LibPath, file);
    EXPECT_TRUE(DataMdl->TableTemplate->Active());
    EXPECT_EQ(readAll(own), QByteArray("the user's own file"));
    EXPECT_EQ(c->Execute(QStringLiteral("DELETE FROM [Notes] WHERE [ID] = 9999")), 1);
    form->MenuFileCloseLibClick();
    EXPECT_EQ(s(fileSnapshot(file)), s(before));
    EXPECT_EQ(s(fileSnapshot(neighbour)), s(neighbourBefore));
    EXPECT_LT(QFileInfo(file).size(), sizeBefore);
}

// Lock lines of this host whose process is gone or is another program now do
// not block; a line of another host does, and the refusal names that host.
TEST_F(Library, StaleLockLinesDoNotBlockCompactionOtherHostsAreNamed)
{
    const QString file = exeFile("Stale.Qel");
    CreateEmptyLibrary(file);
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    QProcess running;  // alive, but it never opened the library
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString host = QSysInfo::machineHostName();
    const struct {
        const char* why;
        QString line;
        bool refused;
    } cases[] = {
        {"process gone", QStringLiteral("%1\tsomeone\t%2\tboot/1").arg(host).arg(gone.processId() > 0 ? gone.processId() : 999999), false},
        {"another program now", QStringLiteral("%1\tsomeone\t%2\tboot/1").arg(host).arg(running.processId()), false},
        {"other host", QStringLiteral("remote-pc\tbob\t%1\tboot/1").arg(running.processId()), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        open(file);
        {
            QFile lock(LockFilePathOf(file));
            ASSERT_TRUE(lock.open(QIODevice::Append));
            lock.write((c.line + QLatin1Char('\n')).toUtf8());
        }
        ScriptedDialogs dialogs;
        if (c.refused)
            dialogs.expectMessage(QStringLiteral("其它用户正在使用当前系统，不能压缩！"), IDOK, QStringLiteral("压缩信息库"));
        form->MenuDataZipClick();
        if (c.refused) {
            EXPECT_TRUE(dialogs.messages().value(0).contains(QStringLiteral("remote-pc（bob）"))) << s(dialogs.messages().value(0));
        } else {
            EXPECT_TRUE(dialogs.asked.isEmpty()) << s(dialogs.messages().join('\n'));
            EXPECT_FALSE(readAll(LockFilePathOf(file)).contains(c.line.toUtf8()));
        }
        EXPECT_EQ(SystemInfo.LibPath, file);
        EXPECT_TRUE(DataMdl->ADOConnection->Connected());
        form->MenuFileCloseLibClick();
    }
    running.kill();
    running.waitForFinished();
}

// A library file or folder marked read-only opens read-only when it needs no
// change: the nodes show, the title says so, edits are refused with a
// message that says why, and nothing is written. One that needs a change of
// its system tables is refused with a message that says what to do.
TEST_F(Library, AReadOnlyLibraryOpensReadOnlyAndShowsItsNodes)
{
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(QStringLiteral("shelf")));
    const QString folderPath = exeFile("shelf");
    const QString file = exeFile("shelf/Shelf.Qel");
    CreateEmptyLibrary(file);
    open(file);
    DataMdl->ADOConnection->Execute(QStringLiteral(
        "INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[NodeVisible],[GridVisible],[SortID]) "
        "VALUES (1,0,'书架',0,1,1,1), (2,1,'图书',1,1,1,1), (3,3,'自身',0,1,1,2)"));
    form->MenuFileCloseLibClick();
    const QString oldLibrary = exeFile("shelf/Old.Qel");
    QFile::copy(file, oldLibrary);
    {
        SqliteSchemaTarget t(oldLibrary);
        t.runNative(QStringLiteral("DROP TABLE SQLList"));
    }
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions folderReadOnly = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        if (folder) {
            QFile::setPermissions(folderPath, folderReadOnly);
        } else {
            QFile::setPermissions(file, readOnly);
            QFile::setPermissions(oldLibrary, readOnly);
        }
        const QByteArray bytes = readAll(file);
        {
            ScriptedDialogs dialogs;
            open(file);
            EXPECT_TRUE(dialogs.asked.isEmpty()) << s(dialogs.messages().join('\n'));
        }
        EXPECT_EQ(s(form->windowTitle()), "Shelf（只读）");
        QStringList names;
        for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
            names << (*it)->text(0);
        EXPECT_EQ(s(names.join(',')), "书架,图书,自身");
        try {
            DataMdl->TableTemplate->Edit();
            ADD_FAILURE() << "edited";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("是只读的，不能修改"))) << s(e.message());
        }
        form->MenuFileCloseLibClick();
        EXPECT_EQ(readAll(file), bytes);

        const QByteArray oldBytes = readAll(oldLibrary);
        try {
            ScriptedDialogs dialogs;
            open(oldLibrary);
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("是只读的，但它的系统表需要更新"))) << s(e.message());
        }
        EXPECT_TRUE(isClosed());
        EXPECT_EQ(readAll(oldLibrary), oldBytes);
        QFile::setPermissions(folderPath, folderReadOnly | QFile::WriteOwner);
        QFile::setPermissions(file, readOnly | QFile::WriteOwner);
        QFile::setPermissions(oldLibrary, readOnly | QFile::WriteOwner);
    }
}

// Another connection's back-to-back transactions do not keep an up-to-date
// library from opening (nothing is written); a library that needs its system
// tables updated waits for a change in progress, shows that it waits for
// another user, then opens.
TEST_F(Library, ALibraryBusyWithAnotherConnectionsTransactionsOpensWithinTheWait)
{
    const QString file = exeFile("Busy.Qel");
    CreateEmptyLibrary(file);
    open(file);
    DataMdl->ADOConnection->Execute(QStringLiteral("CREATE TABLE [Orders] ([ID] int, [Note] text)"));
    form->MenuFileCloseLibClick();
    {
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        std::thread writer([&] {
            TADOConnection w;
            w.setConnectionString(DefaultJetConnectionString(file));
            w.Open();
            while (!stop) {
                TransactionGuard tx(w);
                for (int i = 0; i < 50; ++i)
                    w.Execute(QStringLiteral("INSERT INTO [Orders] VALUES (:I, 'x')"), {{QStringLiteral("I"), i}});
                tx.commit();
                ++commits;
            }
        });
        const auto joinWriter = qScopeGuard([&] {
            stop = true;
            writer.join();
        });
        while (commits < 5)
            QThread::msleep(5);
        for (int i = 0; i < 3; ++i) {
            ScriptedDialogs dialogs;
            open(file);
            EXPECT_TRUE(DataMdl->TableTemplate->Active());
            form->MenuFileCloseLibClick();
        }
        const int during = commits;
        QThread::msleep(50);
        EXPECT_GT(commits, during);  // the other user went on writing all along
    }

    // The system tables lose a table; another user holds a change for 1.5 s.
    {
        SqliteSchemaTarget t(file);
        t.runNative(QStringLiteral("DROP TABLE SQLList"));
    }
    std::atomic<bool> holding{false};
    std::thread other([&] {
        TADOConnection w;
        w.setConnectionString(DefaultJetConnectionString(file));
        w.Open();
        w.BeginTrans();
        w.Execute(QStringLiteral("INSERT INTO [Orders] VALUES (-2, 'held')"));
        holding = true;
        QThread::msleep(1500);
        w.CommitTrans();
    });
    const auto joinOther = qScopeGuard([&] {
        if (other.joinable())
            other.join();
    });
    while (!holding)
        QThread::msleep(5);
    QString shown;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { shown = visibleProgressText(shown); });
    sampler.start(100);
    ScriptedDialogs dialogs;
    open(file);
    sampler.stop();
    other.join();
    EXPECT_TRUE(DataMdl->ADOConnection->TableNames().contains(QStringLiteral("SQLList")));
    EXPECT_TRUE(shown.contains(QStringLiteral("其它用户正在修改信息库"))) << s(shown);
    EXPECT_EQ(DataMdl->ADOConnection->Execute(QStringLiteral("DELETE FROM [Orders] WHERE [ID] = -2")), 1);
}

// ---------------------------------------------------------------------------
// PostgreSQL libraries through connection files

class ServerLibrary : public LibraryFixture {
protected:
    QString database;
    void SetUp() override
    {
        LibraryFixture::SetUp();
        if (!PgTestServer::available() || !LayerPostgresAvailable())
            return;
        database = PgTestServer::createDatabase(QStringLiteral("qelor_lib"));
    }
    void TearDown() override
    {
        LibraryFixture::TearDown();
        if (!database.isEmpty())
            PgTestServer::dropDatabase(database);
    }
    QString serverSnapshot()
    {
        PgSchemaTarget t(PgTestServer::host(), PgTestServer::port(), database, PgTestServer::user(),
                         PgTestServer::password());
        return snapshot(t);
    }
};

TEST_F(ServerLibrary, ScrambledCredentialsOpenTheServerAndASecondOpeningChangesNothing)
{
    REQUIRE_LAYER_PG();
    const QString dcn = exeFile("Srv.dcn");
    const QString cs = PgTestServer::connectionString(database);
    ASSERT_TRUE(WriteConnectionFile(dcn, ScrambleCredentials(cs, QStringLiteral("Srv")), SecurityScrambled));
    ASSERT_FALSE(readAll(dcn).contains(PgTestServer::password().toUtf8()));
    ScriptedDialogs dialogs;  // nothing asked
    open(dcn);
    EXPECT_EQ(SystemInfo.DcnFile, dcn);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Srv"));
    EXPECT_TRUE(form->MenuFileSetServer->isVisible());
    form->MenuFileCloseLibClick();
    QStringList expected;
    for (const QString& n : systemTablesOfANewLibrary())
        expected << n.toLower();
    const QString first = serverSnapshot();
    for (const QString& n : expected)
        EXPECT_TRUE(first.contains(QLatin1Char('\n') + n + QLatin1Char('(')) || first.startsWith(n + QLatin1Char('(')))
            << s(n);
    open(dcn);
    form->MenuFileCloseLibClick();
    EXPECT_EQ(s(serverSnapshot()), s(first));
}

TEST_F(ServerLibrary, CredentialsThatAreNotStoredAreAskedAndAWrongPasswordLeavesTheProgramClosed)
{
    REQUIRE_LAYER_PG();
    const QString dcn = exeFile("Ask.dcn");
    ASSERT_TRUE(WriteConnectionFile(dcn, ClearCredentials(PgTestServer::connectionString(database)), SecurityAskAtConnect));
    {
        ScriptedDialogs dialogs;
        dialogs.expectInput(QStringLiteral("用户名"), PgTestServer::user());
        dialogs.expectInput(QStringLiteral("密码"), QStringLiteral("wrong-password"));
        try {
            open(dcn);
            ADD_FAILURE() << "opened with a wrong password";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("wrong-password")));
        }
        EXPECT_TRUE(isClosed());
    }
    ScriptedDialogs dialogs;
    dialogs.expectInput(QStringLiteral("用户名"), PgTestServer::user());
    dialogs.expectInput(QStringLiteral("密码"), PgTestServer::password());
    open(dcn);
    EXPECT_TRUE(DataMdl->TableTemplate->Active());
    EXPECT_EQ(ReadConnectionFile(dcn).connectionString, ClearCredentials(PgTestServer::connectionString(database)));
}

TEST_F(ServerLibrary, AServerThatIsDownGivesAClearMessage)
{
    REQUIRE_LAYER_PG();
    const QString dcn = exeFile("Down.dcn");
    ASSERT_TRUE(WriteConnectionFile(
        dcn, QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=secret"),
        SecurityClear));
    ScriptedDialogs dialogs;
    try {
        open(dcn);
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret")));
    }
    EXPECT_TRUE(isClosed());
}

// A statement of the upgrade that fails (here a view already holds the name
// SQLList) ends the opening with the error and leaves no table of the
// upgrade behind.
TEST_F(Library, AFailedUpgradeLeavesNoHalfCreatedTables)
{
    const QString file = exeFile("Half.Qel");
    CreateEmptyLibrary(file);
    {
        SqliteSchemaTarget t(file);
        t.runNative(QStringLiteral("CREATE VIEW SQLList AS SELECT 1 AS ID"));
    }
    ScriptedDialogs dialogs;
    try {
        open(file);
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        // What failed, in words; the statement is in the log only.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("更新信息库的系统表时不能创建表SQLList："))) << s(e.message());
        EXPECT_FALSE(e.message().contains(QStringLiteral("CREATE"), Qt::CaseInsensitive)) << s(e.message());
    }
    EXPECT_TRUE(isClosed());
    SqliteSchemaTarget t(file);
    EXPECT_TRUE(t.tableNames().isEmpty()) << s(t.tableNames().join(','));
}

// The opening's check reads the options row through the window's own reader:
// the log switches and the window's later reads follow a change another
// connection made to the row after it was last read.
TEST_F(Library, TheCheckReadsTheOptionsRowAsItIsNow)
{
    const QString file = exeFile("Options.Qel");
    CreateEmptyLibrary(file);
    open(file);
    EXPECT_FALSE(SystemInfo.LoginOut);
    EXPECT_EQ(s(form->ReadSysOption(QStringLiteral("SysName")).toString()), "");
    {
        TADOConnection other;
        other.setConnectionString(DataMdl->ADOConnection->ConnectionString());
        other.Open();
        other.Execute(QStringLiteral("UPDATE [SysOptions] SET [LoginOut]=:On, [SQLWnd]=:On, [SysName]=:N"),
                      {{QStringLiteral("On"), true}, {QStringLiteral("N"), QStringLiteral("别处")}});
    }
    form->UpdateLib();
    EXPECT_TRUE(SystemInfo.LoginOut);
    EXPECT_TRUE(SystemInfo.SQLWnd);
    EXPECT_FALSE(SystemInfo.NodeOption);
    EXPECT_EQ(s(form->ReadSysOption(QStringLiteral("SysName")).toString()), "别处");
}

// A column that another program removes after an opening passed the check
// is found and put back by the next check, in the open window and at the
// next opening.
TEST_F(Library, AColumnRemovedAfterAPassedCheckIsPutBack)
{
    const QString file = exeFile("Columns.Qel");
    CreateEmptyLibrary(file);
    const auto dropColumn = [&](const char* table, const char* column) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const QByteArray sql = QByteArray("ALTER TABLE ") + table + " DROP COLUMN " + column;
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    const auto hasColumn = [](const char* table, const char* column) {
        QStringList names;
        DataMdl->ADOConnection->GetFieldNames(QLatin1String(table), names);
        return names.contains(QLatin1String(column), Qt::CaseInsensitive);
    };
    const struct {
        const char* table;
        const char* column;
        bool reopen;  // checked by a new opening, else by the open window
    } cases[] = {
        {"RecSQLListCV", "CRecAutoPost", false},
        {"SysOptions", "HideIRD", false},
        {"Template", "TableHeight", true},
        {"DocTblStr", "SortID", true},
    };
    open(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        ASSERT_TRUE(hasColumn(c.table, c.column));
        if (c.reopen)
            form->MenuFileCloseLibClick();
        dropColumn(c.table, c.column);
        if (c.reopen)
            open(file);
        else
            form->UpdateLib();
        EXPECT_TRUE(hasColumn(c.table, c.column));
    }
}

// The options row is read again whenever the library's data may have changed
// since the last read (by this program's connection or another) and after a
// library is opened in place of another, even one alike in every other way.
TEST_F(Library, TheOptionsRowIsReadAgainAfterAnyChange)
{
    const QString first = exeFile("First.Qel"), second = exeFile("Second.Qel");
    for (const QString& file : {first, second})
        CreateEmptyLibrary(file);
    auto setName = [](TADOConnection& c, const char* name) {
        c.Execute(QStringLiteral("UPDATE [SysOptions] SET [SysName]=:N"), {{QStringLiteral("N"), QString::fromUtf8(name)}});
    };
    open(second);
    setName(*DataMdl->ADOConnection, "second");
    form->MenuFileCloseLibClick();
    open(first);
    const auto sysName = [&] { return s(form->ReadSysOption(QStringLiteral("SysName")).toString()); };
    EXPECT_EQ(sysName(), "");
    EXPECT_EQ(sysName(), "");
    setName(*DataMdl->ADOConnection, "own connection");
    EXPECT_EQ(sysName(), "own connection");
    {
        TADOConnection other;
        other.setConnectionString(DataMdl->ADOConnection->ConnectionString());
        other.Open();
        setName(other, "another connection");
    }
    EXPECT_EQ(sysName(), "another connection");
    EXPECT_EQ(form->ReadSysOptions({QStringLiteral("sysname"), QStringLiteral("NoSuchColumn")}),
              (QMap<QString, QVariant>{{QStringLiteral("sysname"), QStringLiteral("another connection")}}));
    form->MenuFileCloseLibClick();
    open(second);
    EXPECT_EQ(sysName(), "second");
    form->MenuFileCloseLibClick();
    open(first);
    EXPECT_EQ(sysName(), "another connection");
}
