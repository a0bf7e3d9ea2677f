// A master delete that cascades through its detail rows is one transaction:
// a program killed in the middle of it leaves the master and all its detail
// rows, never the master with only some of them. The killed program is a
// child process running this test program.
#include "core/app_paths.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/schema.h"
#include "core/schema_target_sqlite.h"
#include "core/system_info.h"
#include "platform/registry/registry.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The parent passes the library's path to the child in this variable. In an ordinary run it is
// unset, and the child test skips itself.
const char* kChildVariable = "QELOR_CASCADE_CHILD";

QString jet(const QString& path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }

// The statement must return one row whose first column is a number, as SELECT COUNT(*) does.
int count(TADOConnection& c, const QString& sql)
{
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(sql);
    q.Open();
    return q.Fields[0]->AsInteger();
}

}  // namespace

// The child: opens the node with its AutoMDO detail, deletes the master and
// kills itself after the second detail row is deleted and written.
TEST(CascadeKill, Child)
{
    const QString path = qEnvironmentVariable(kChildVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillingTheProgramMidCascadeLeavesAllOrNothing";
    QTemporaryDir sandbox;
    QStandardPaths::setTestModeEnabled(true);
    SetExecutableFolder(sandbox.path());
    SetRegistryFileName(sandbox.filePath(QStringLiteral("registry.ini")));
    ResetSystemInfo();
    SystemInfo.UserName = QStringLiteral("Admin");
    auto dm = std::make_unique<TDataMdl>();
    // The global has to be set before the main form is built and before the DataMdl->Node() calls
    // below.
    DataMdl = dm.get();
    dm->ADOConnection->setConnectionString(jet(path));
    dm->ADOConnection->Open();
    auto form = std::make_unique<TMainForm>();
    // The filter leaves node 1 as the one row of the Template table, so opening it puts the table
    // on that node.
    dm->TableTemplate->setFilter(QStringLiteral("ID=1"));
    dm->TableTemplate->setFiltered(true);
    dm->TableTemplate->Open();
    const QString lines = QStringLiteral("lines");
    DataMdl->Node().AddDetailTables(lines);
    DataMdl->Node().SetCurDetailTablesMasterFields(lines, QStringLiteral("id"));
    DataMdl->Node().SetCurDetailTablesIndexFieldNames(lines, QStringLiteral("gid"));
    DataMdl->Node().SetCurDetailTablesAutoMDO(lines, true);
    dm->ADOConnectionOut->setConnectionString(jet(path));
    dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM goods"));
    dm->Tabledoc->Open();
    TADODataSet* d = dm->AddNewTable(lines, QString(), QStringLiteral("id"), QStringLiteral("gid"));
    ASSERT_EQ(d->RecordCount(), 3);
    // The data module's own handler is kept and called first. The kill then comes after that
    // delete's work is done, and not in the middle of it.
    TDataSetNotifyEvent afterDelete = d->AfterDelete;
    int deleted = 0;
    d->AfterDelete = [afterDelete, &deleted](TDataSet* x) {
        afterDelete(x);
        if (++deleted == 2) {
            std::printf("deleted 2\n");
            // SIGKILL discards unflushed output, and the parent needs this line as proof of where
            // the child stopped.
            std::fflush(stdout);
            // The signal cannot be caught, so no destructor or rollback runs in the child. What
            // the parent finds depends on the database file alone.
            std::raise(SIGKILL);
        }
    };
    dm->Tabledoc->Delete();
    // This is reached when the cascade deleted fewer than two detail rows. The parent then misses
    // its marker and fails.
    std::printf("not killed\n");
}

TEST(CascadeKill, KillingTheProgramMidCascadeLeavesAllOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.Qel"));
    {
        SqliteSchemaTarget target(path);
        UpdateLibrary(target);
    }
    {
        TADOConnection c;
        c.setConnectionString(jet(path));
        c.Open();
        c.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES (1,0,'node')"));
        c.Execute(QStringLiteral("CREATE TABLE goods (id int IDENTITY(1,1) PRIMARY KEY CLUSTERED, name varchar(20))"));
        c.Execute(QStringLiteral("CREATE TABLE lines (lid int IDENTITY(1,1) PRIMARY KEY CLUSTERED, gid int, qty int)"));
        c.Execute(QStringLiteral("INSERT INTO goods (name) VALUES ('Apple')"));
        // The three rows all belong to Apple, whose generated id is 1. The kill after two of them
        // leaves one undone.
        for (int i = 0; i < 3; ++i)
            c.Execute(QStringLiteral("INSERT INTO lines (gid, qty) VALUES (1, 1)"));
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), path);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("ASAN_OPTIONS"));
    child.setProcessEnvironment(env);
    // Errors of the child go straight to this program's error output, while its standard output is
    // kept for the check below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CascadeKill.Child")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Without this check, a child that never got as far as deleting would leave all rows and pass
    // the test.
    ASSERT_TRUE(out.contains(QLatin1String("deleted 2"))) << out.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    TADOConnection c;
    c.setConnectionString(jet(path));
    c.Open();
    TADOQuery check;
    check.setConnection(&c);
    check.SQL.setText(QStringLiteral("PRAGMA integrity_check"));
    check.Open();
    EXPECT_EQ(check.Fields[0]->AsString(), QStringLiteral("ok"));
    const int masters = count(c, QStringLiteral("SELECT COUNT(*) FROM goods"));
    const int details = count(c, QStringLiteral("SELECT COUNT(*) FROM lines"));
    // The counts must be 1 and 3, or 0 and 0. One master with one detail row, which is how far the
    // child had got, would mean that the deletes were written separately.
    EXPECT_TRUE((masters == 1 && details == 3) || (masters == 0 && details == 0))
        << masters << " master rows, " << details << " detail rows";
}
