// Library files (lock file, compaction, template), durability across a killed
// process, connection errors, the login prompt and the grid model.
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/db/table_model.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

QString jet(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(path);
}

// Starts this test program as a helper process running one of the Child cases.
std::unique_ptr<QProcess> startChild(const QString& mode, const QString& path)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QELOR_DB_CHILD"), mode);
    env.insert(QStringLiteral("QELOR_DB_CHILD_PATH"), path);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("ASAN_OPTIONS"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Child.Run")});
    return p;
}

// Reads the child's output (kept in `buffer`) until a line starts with `prefix`; returns that line.
QString waitForLine(QProcess& p, const QString& prefix, QString& buffer, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (!p.waitForReadyRead(200) && p.state() != QProcess::Running)
            break;
        buffer += QString::fromUtf8(p.readAllStandardOutput());
        const QStringList lines = buffer.split(QLatin1Char('\n'));
        for (int i = lines.size() - 2; i >= 0; --i)
            if (lines[i].startsWith(prefix))
                return lines[i].trimmed();
    }
    return QString();
}

}  // namespace

// The helper side of the two-process tests; skipped in a normal run.
TEST(Child, Run)
{
    const QString mode = qEnvironmentVariable("QELOR_DB_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "helper process only";
    const QString path = qEnvironmentVariable("QELOR_DB_CHILD_PATH");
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
    t.setConnection(&c);
    t.setTableName(QStringLiteral("Log"));
    t.Open();
    for (int i = 1; i < 1000000; ++i) {
        t.Append();
        t.FieldByName(QStringLiteral("N"))->setAsInteger(i);
        t.FieldByName(QStringLiteral("Text"))->setAsString(QString(200, QLatin1Char('x')) + QString::number(i));
        t.Post();
        printf("posted %d\n", i);
        fflush(stdout);
    }
}

class LibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("My.Lib.Qel"));
        CreateEmptyLibrary(path);
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(LibraryTest, EmptyTemplateIsAnEmptyDatabase)
{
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
        TADOConnection a, b;
        a.setConnectionString(jet(path));
        b.setConnectionString(jet(path));
        a.Open();
        b.Open();
        EXPECT_TRUE(QFile::exists(lock));
        EXPECT_FALSE(IsLibraryInUse(path));  // only this process holds it
        ASSERT_EQ(LibraryLockHolders(path).size(), 1);
        EXPECT_TRUE(LibraryLockHolders(path)[0].startsWith(QSysInfo::machineHostName()));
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
    EXPECT_TRUE(QFile::exists(LockFilePathOf(path)));
    EXPECT_FALSE(IsLibraryInUse(path));  // the stale lock is recognised
    EXPECT_FALSE(QFile::exists(LockFilePathOf(path)));
}

TEST_F(LibraryTest, KilledWriterLeavesEveryCommittedPostAndASoundFile)
{
    {
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE Log (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, N int, Text varchar(255))"));
    }
    auto child = startChild(QStringLiteral("post"), path);
    QString out;
    const QString line = waitForLine(*child, QStringLiteral("posted 40"), out);
    ASSERT_FALSE(line.isEmpty()) << "the writer did not get going";
    ::kill(pid_t(child->processId()), SIGKILL);
    child->waitForFinished();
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
    q.SQL.setText(QStringLiteral("SELECT COUNT(*), MAX(N), SUM(CASE WHEN Text = printf('%s%d', substr(Text, 1, 200), N) THEN 1 ELSE 0 END) FROM Log"));
    q.Open();
    const int rows = q.Fields[0]->AsInteger();
    EXPECT_GE(rows, reported);                       // every reported post is there
    EXPECT_EQ(q.Fields[1]->AsInteger(), rows);       // and nothing half-written
    EXPECT_EQ(q.Fields[2]->AsInteger(), rows);
}

TEST_F(LibraryTest, CompactionReplacesTheFileOnlyWhenItSucceeds)
{
    {
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (A int, B text)"));
        TransactionGuard g(c);
        for (int i = 0; i < 200; ++i)
            c.Execute(QStringLiteral("INSERT INTO T VALUES (:A, :B)"), {{QStringLiteral("A"), i}, {QStringLiteral("B"), QString(1000, QLatin1Char('z'))}});
        c.Execute(QStringLiteral("DELETE FROM T WHERE A >= 10"));
        g.commit();
    }
    const qint64 before = QFileInfo(path).size();
    const QString work = dir.filePath(QStringLiteral("AccessTemp.qel"));
    QFile stale(work);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old work file");
    stale.close();
    CompactSqliteLibrary(path, work);
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_FALSE(QFile::exists(work));
    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM T"));
    q.Open();
    EXPECT_EQ(q.Fields[0]->AsInteger(), 10);
    c.Close();

    const QByteArray original = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_THROW(CompactSqliteLibrary(path, dir.filePath(QStringLiteral("no/such/dir/AccessTemp.qel"))), EDatabaseError);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
    EXPECT_THROW(CompactSqliteLibrary(dir.filePath(QStringLiteral("missing.Qel")), work), EDatabaseError);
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
    f.close();
    TADOConnection conn;
    conn.setConnectionString(jet(junk));
    EXPECT_THROW(conn.Open(), EDatabaseError);
    EXPECT_FALSE(QFile::exists(LockFilePathOf(junk)));
}

TEST(Connections, WrongPostgresPasswordNeverAppearsInTheMessage)
{
    REQUIRE_PG();
    const QString db = PgTestServer::createDatabase();
    TADOConnection conn;
    conn.setConnectionString(QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=Wr0ngSecret")
                                 .arg(PgTestServer::host()).arg(PgTestServer::port()).arg(db, PgTestServer::user()));
    try {
        conn.Open();
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("Wr0ngSecret"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(db)) << e.message().toStdString();
    }
    PgTestServer::dropDatabase(db);
}

// Records the preset value of each input box before answering it.
class RecordingDialogs : public ScriptedDialogs {
public:
    bool input(InputRequest& request) override
    {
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
    conn.Close();
    {
        ScriptedDialogs dialogs;
        dialogs.expectInput(QStringLiteral("用户名"), std::nullopt);
        EXPECT_THROW(conn.Open(), EDatabaseError);
        EXPECT_FALSE(conn.Connected());
    }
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
    DataSetTableModel model;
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
    EXPECT_TRUE(model.setData(model.index(1, 2), 5));
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("many")));
    EXPECT_TRUE(model.lastError().contains(QStringLiteral("Qty")));
    t.Post();
    t.Append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);  // the new record shows while it is inserted
    t.Cancel();
    EXPECT_EQ(model.rowCount(), 2);
    t.setFilter(QStringLiteral("Qty > 1"));
    t.setFiltered(true);
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("5"));
}

TEST_F(LibraryTest, AsynchronousConnectReportsLaterAndConnectsAgainWhenUsed)
{
    TADOConnection c;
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
    while (c.LastConnectError().isEmpty() && t.elapsed() < 5000) {
        c.Connected();
        QThread::msleep(10);
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_TRUE(c.LastConnectError().contains(QStringLiteral("missing.Qel")));
    EXPECT_THROW(c.TableNames(), EDatabaseError);  // using it connects again and reports
}
