// The SQL command window: statements split at "GO" and "--" lines, run on
// the library or on another database, the last query shown, and a log row
// that names the connection without its password.
#include "dataview/dlg_exe_sql.h"
#include "node_page_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The expected lists are compared exactly, so a stray empty statement or a line break more or less
// fails the case. A separator line counts in upper or lower case and with blanks around it, and
// the break before it is dropped. The last DELETE keeps its "\n" because no separator follows it.
// GO inside a line of SQL does not split.
TEST(SqlWindowSplit, StatementsEndAtGoAndCommentLines)
{
    const struct {
        const char* text;
        QStringList statements;
    } cases[] = {
        {"SELECT 1\ngo\nSELECT 2", {"SELECT 1", "SELECT 2"}},
        {"UPDATE T SET A=1\n  GO  \n-- note\nDELETE FROM T\n", {"UPDATE T SET A=1", "DELETE FROM T\n"}},
        {"SELECT a,\n  b FROM T\r\n--\r\n\n", {"SELECT a,\n  b FROM T"}},
        {"GO\n--\n   \n", {}},
        {"SELECT 'GO' FROM T", {"SELECT 'GO' FROM T"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitSqlWindowStatements(QString::fromLatin1(c.text)), c.statements) << c.text;
}

class SqlWindow : public NodePageFixture {
protected:
    QString otherFile;
    void SetUp() override
    {
        NodePageFixture::SetUp();
        otherFile = exeFile("Other.Qel");
        CreateEmptyLibrary(otherFile);
        SystemInfo.SQLWnd = true;
    }
    QString lastLogDetail()
    {
        // Sorting by falling ID puts the newest row first, so a test with several runs reads the
        // row of its latest run.
        return dbValue("SELECT [Detail] FROM [SysLog] WHERE [OptionName] = 'SQL命令窗口' ORDER BY [ID] DESC").toString();
    }
};

TEST_F(SqlWindow, RunsOnAnotherDatabaseAndLogsTheConnectionWithoutPassword)
{
    TDlgExeSQL window(form.get());
    const QString other = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=s3cret").arg(otherFile);
    // Index 1 is the other database, index 0 the library.
    window.SetItemIndex(1);
    window.SetDestination(other);
    window.TestConnection();
    EXPECT_FALSE(window.Editdestination->text().contains("s3cret"));
    // Two separator lines make three statements. The user macro must be replaced before the INSERT
    // runs, which the value "Admin" in column U shows further down.
    window.MemoSQL->setPlainText("CREATE TABLE T1 (A int, U varchar(20))\ngo\nINSERT INTO T1 VALUES (1, @^CURUSER())\n--\nSELECT * FROM T1");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("执行完毕！"), IDOK, QStringLiteral("执行SQL语句操作"));
        window.ButtonExeClick();
    }
    // This reference is to the shared query object, not to one result, so the checks after the
    // later runs see what those runs left in it.
    TADOQuery& shown = *DataMdl->ADOQueryOther;
    ASSERT_TRUE(shown.Active());
    EXPECT_EQ(shown.RecordCount(), 1);
    EXPECT_EQ(shown.FieldByName("U")->AsString(), QStringLiteral("Admin"));
    // The table went to the other database, not to the library.
    EXPECT_FALSE(db().TableNames().contains("T1"));
    const QString detail = lastLogDetail();
    EXPECT_TRUE(detail.startsWith(QStringLiteral("连接:"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(otherFile));
    EXPECT_TRUE(detail.contains(QStringLiteral("\n执行SQL语句\nCREATE TABLE T1")));
    EXPECT_FALSE(detail.contains("s3cret"));
    // The key word is missing too, so the whole password entry is left out of the log instead of
    // just its value being masked.
    EXPECT_FALSE(detail.contains("Password", Qt::CaseInsensitive));

    // Back on the library: the other database is left first.
    window.SetItemIndex(0);
    // Going back to the library points the second connection at the library's own connection
    // string.
    EXPECT_EQ(DataMdl->ADOConnectionOther->ConnectionString(), db().ConnectionString());
    EXPECT_TRUE(window.Editdestination->text().isEmpty());
    window.MemoSQL->setPlainText("SELECT * FROM Goods");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("执行完毕！"));
        window.ButtonExeClick();
    }
    EXPECT_EQ(shown.RecordCount(), 3);
    // For the library the log holds a fixed label in place of a connection string.
    EXPECT_TRUE(lastLogDetail().startsWith(QStringLiteral("连接:(内部连接)\n")));

    // A command after the query runs, and the query's rows stay on display.
    window.MemoSQL->setPlainText("SELECT * FROM Goods WHERE Qty > 0\nGO\nUPDATE Goods SET Qty = 7");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("执行完毕！"));
        window.ButtonExeClick();
    }
    EXPECT_TRUE(shown.Active());
    EXPECT_EQ(shown.RecordCount(), 3);
    // The rows on display alone would not prove that the UPDATE ran; this count does, for all
    // three rows.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods WHERE Qty = 7").toInt(), 3);
}

TEST_F(SqlWindow, AFailingStatementStopsTheRunAndIsLoggedAsAnAttempt)
{
    // No index is set here, so the run goes to the library, where Goods is counted below.
    TDlgExeSQL window(form.get());
    window.MemoSQL->setPlainText("UPDATE Goods SET Qty = 99\ngo\nSELECT * FROM NoSuchTable\ngo\nDELETE FROM Goods");
    {
        ScriptedDialogs d;  // no "执行完毕！"
        EXPECT_THROW(window.ButtonExeClick(), EDatabaseError);
    }
    // All three rows are still there, so the DELETE after the failing SELECT was not reached.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods").toInt(), 3);
    // The UPDATE before the failure stays in force: the statements of one run are not rolled back
    // together.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods WHERE Qty = 99").toInt(), 3);
    EXPECT_TRUE(lastLogDetail().contains(QStringLiteral("执行失败")));
}

TEST_F(SqlWindow, AnotherDatabaseChosenWithoutConnectionRunsNothing)
{
    TDlgExeSQL window(form.get());
    window.SetItemIndex(1);  // the node has no connection of its own
    EXPECT_TRUE(window.Editdestination->text().isEmpty());
    window.MemoSQL->setPlainText("DELETE FROM Goods");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("请先选择外部数据源"));
        window.ButtonExeClick();
    }
    // Goods exists in the library, so a run that fell back on the library would show here as a
    // count of 0.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods").toInt(), 3);
}

TEST_F(SqlWindow, OnlyTheAdminRunsIt)
{
    TDlgExeSQL window(form.get());
    // The name changes after the window was built, so the check must happen at the click and not
    // just on opening.
    SystemInfo.UserName = QStringLiteral("Clerk");
    window.MemoSQL->setPlainText("DELETE FROM Goods");
    window.ButtonExeClick();
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Goods").toInt(), 3);
    // The menu is the other way in: for this user it must not even create the window.
    form->MenuExeSQLClick();
    EXPECT_EQ(DlgExeSQL, nullptr);
}

}  // namespace
