// The operation log: rows written by AppendLog and the log viewer's filters,
// deletions and node tree, on a real library.
#include "library_fixture.h"

#include "core/form_users_logs.h"
#include "core/system_info.h"
#include "core/template_tree.h"
#include "platform/db/library_file.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QSysInfo>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Converts to UTF-8 std::string, so that a failed comparison prints readable text, Chinese
// included.
std::string s(const QString& q) { return q.toStdString(); }

// Runs the query on the main library's connection and copies all rows into memory, so the result
// outlives the query. A database null becomes an invalid QVariant, which lets a test tell null
// from 0 or an empty string.
QList<QVariantList> rowsOf(const QString& sql)
{
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    q.SQL.setText(sql);
    q.Open();
    QList<QVariantList> out;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << (q.Fields[i]->IsNull() ? QVariant() : q.Fields[i]->AsVariant());
        out << row;
    }
    return out;
}

// Column 4 of the grid holds the log ID. The result is a set, so the order of the grid rows is not
// checked.
QSet<int> idsInGrid(const TFormUsersLogs& w)
{
    QSet<int> ids;
    for (int r = 0; r < w.DBGridLogs->rowCount(); ++r)
        ids.insert(w.DBGridLogs->item(r, 4)->text().toInt());
    return ids;
}

// Reads the table itself, past any filter in the viewer, and so tells what is really stored. It
// goes through DataMdl's connection, which matters when the viewer reads its log from another
// database.
QSet<int> idsInTable()
{
    QSet<int> ids;
    for (const QVariantList& row : rowsOf(QStringLiteral("SELECT [ID] FROM [SysLog]")))
        ids.insert(row.value(0).toInt());
    return ids;
}

// A QSet has no fixed order, so the IDs are sorted before they are joined: {5,2,3} gives "2,3,5",
// and an empty set gives an empty string.
std::string str(const QSet<int>& ids)
{
    QList<int> l(ids.begin(), ids.end());
    std::sort(l.begin(), l.end());
    QStringList t;
    for (int i : l)
        t << QString::number(i);
    return t.join(',').toStdString();
}

} // namespace

// Fixture that gives each test a new library, already open in the main window, with helpers that
// insert nodes and log rows under chosen IDs.
class OperationLog : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        file = exeFile("Log.Qel");
        CreateEmptyLibrary(file);
        open(file);
    }
    // Kept as a member so that a test can close the library and open the same file again.
    QString file;

    // A second, empty library file beside the first; its connection string.
    QString otherLibrary(const char* name) const
    {
        // Only the file is made here. The caller opens its own connection with the returned string
        // and creates the tables it needs, SysLog in one test and Template in another.
        const QString path = exeFile(name);
        CreateEmptyLibrary(path);
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    }

    // Inserts straight into the database, behind the back of DataMdl's open TableTemplate. A test
    // that needs the node there must close and reopen that table first. A parentId of 0 makes a
    // top-level node.
    void addNode(int id, int parentId, const QString& name)
    {
        DataMdl->ADOConnection->Execute(
            QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate]) VALUES (:I,:P,:N,:T)"),
            {{QStringLiteral("I"), id}, {QStringLiteral("P"), parentId}, {QStringLiteral("N"), name},
             {QStringLiteral("T"), true}});
    }
    // Bypasses AppendLog so that a test can choose the ID, time, user and kind. The user is given
    // as computer\name, the form AppendLog writes. An invalid QVariant as node stores a null
    // NodeID, and Detail is left null.
    void addLog(int id, const QDateTime& when, const QString& user, const QString& kind, const QVariant& node)
    {
        DataMdl->ADOConnection->Execute(
            QStringLiteral("INSERT INTO [SysLog] ([ID],[LogTime],[User],[OptionName],[Item],[NodeID]) "
                           "VALUES (:I,:T,:U,:K,:It,:N)"),
            {{QStringLiteral("I"), id}, {QStringLiteral("T"), when}, {QStringLiteral("U"), user},
             {QStringLiteral("K"), kind}, {QStringLiteral("It"), QStringLiteral("item %1").arg(id)},
             {QStringLiteral("N"), node}});
    }
};

TEST_F(OperationLog, AppendLogWritesTheRowWithoutCredentials)
{
    addNode(7, 0, QStringLiteral("客户"));
    // Reopening loads the node inserted above; the filter then makes it the current record, from
    // which the first log row is expected to take its NodeID of 7.
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    DataMdl->TableTemplate->setFilter(QStringLiteral("ID=7"));
    DataMdl->TableTemplate->setFiltered(true);

    DataMdl->AppendLog(QStringLiteral("信息访问"), QStringLiteral("[客户]节点"), QString());
    DataMdl->AppendLog(QStringLiteral("系统登录"), QString(), QString());
    // The prefix has 7 characters, so the item is 87 long and would show a cut at 50.
    const QString longItem = QStringLiteral("[客户]节点\\") + QString(80, QChar(u'报'));
    // The detail hides credentials in three shapes: a plain user ID, a quoted password with a
    // semicolon inside, and a PWD in an SQL comment outside the connection string.
    DataMdl->AppendLog(QStringLiteral("SQL命令窗口"), longItem,
                       QStringLiteral("连接:Provider=PostgreSQL;Host=db;User ID=bob;Password=\"s3;cret\"\n"
                                      "执行SQL语句\nUPDATE T SET A=1 -- PWD=hidden2"));

    const auto r = rowsOf(QStringLiteral("SELECT [User],[OptionName],[Item],[Detail],[NodeID],[LogTime] FROM [SysLog] ORDER BY [ID]"));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(s(r[0][0].toString()), s(QSysInfo::machineHostName() + QStringLiteral("\\Admin")));
    EXPECT_EQ(r[0][4].toInt(), 7);
    // The same node is still current, yet the login row carries none.
    EXPECT_TRUE(r[1][4].isNull());
    EXPECT_EQ(s(r[2][2].toString()), s(longItem));  // not cut to 50 characters
    const QString detail = r[2][3].toString();
    // The check for the tail of the password matters: a mask that stopped at the first semicolon
    // would hide the start and leave the rest behind the quote.
    EXPECT_FALSE(detail.contains(QStringLiteral("s3;cret")) || detail.contains(QStringLiteral("cret")) ||
                 detail.contains(QStringLiteral("bob")) || detail.contains(QStringLiteral("hidden2")))
        << s(detail);
    EXPECT_TRUE(detail.contains(QStringLiteral("Host=db;User ID=***;Password=***"))) << s(detail);
    // The time is taken inside AppendLog, so the test allows a minute of difference instead of an
    // exact match.
    EXPECT_LE(qAbs(r[0][5].toDateTime().secsTo(QDateTime::currentDateTime())), 60);

    // With no library open nothing is written and nothing raised.
    form->MenuFileCloseLibClick();
    EXPECT_NO_THROW(DataMdl->AppendLog(QStringLiteral("系统退出"), QString(), QString()));
}

// The switch is read when a library opens. The first close therefore still runs with the old
// setting and logs nothing; the next open logs a login, the close an exit and the last open a
// login, which makes three rows.
TEST_F(OperationLog, LoginAndExitAreLoggedWhenTheSwitchIsSet)
{
    DataMdl->ADOConnection->Execute(QStringLiteral("UPDATE [SysOptions] SET [LoginOut]=:On"), {{QStringLiteral("On"), true}});
    form->MenuFileCloseLibClick();
    open(file);
    EXPECT_TRUE(SystemInfo.LoginOut);
    form->MenuFileCloseLibClick();
    open(file);
    const auto r = rowsOf(QStringLiteral("SELECT [OptionName] FROM [SysLog] ORDER BY [ID]"));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(s(r[0][0].toString()), "系统登录");
    EXPECT_EQ(s(r[1][0].toString()), "系统退出");
    EXPECT_EQ(s(r[2][0].toString()), "系统登录");
}

TEST_F(OperationLog, TheViewerFiltersByPeriodOperatorKindsAndNode)
{
    addNode(7, 0, QStringLiteral("客户"));
    addNode(8, 7, QStringLiteral("订单"));
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    const QDate today = QDate::currentDate();
    // Rows 1 to 4 sit on the edges of the period: noon yesterday, the first moment of today, the
    // last half second of today and the first moment of tomorrow. Rows 5 to 7 test characters in
    // user names that have a meaning in SQL.
    addLog(1, QDateTime(today.addDays(-1), QTime(12, 0)), QStringLiteral("PC1\\Admin"), QStringLiteral("系统登录"), QVariant());
    addLog(2, QDateTime(today, QTime(0, 0)), QStringLiteral("PC2\\Admin"), QStringLiteral("信息访问"), 7);
    // Half a second after 23:59:59: an end bound of exactly 23:59:59 would lose this row. The name
    // also ends in Admin, to catch an operator filter that compares only the end of the text.
    addLog(3, QDateTime(today, QTime(23, 59, 59, 500)), QStringLiteral("PC\\SubAdmin"), QStringLiteral("记录修改"), 7);
    addLog(4, QDateTime(today.addDays(1), QTime(0, 0)), QStringLiteral("PC1\\Admin"), QStringLiteral("信息访问"), 8);
    addLog(5, QDateTime(today, QTime(10, 0)), QStringLiteral("PC\\a%b"), QStringLiteral("系统退出"), QVariant());
    addLog(6, QDateTime(today, QTime(11, 0)), QStringLiteral("PC\\axb"), QStringLiteral("系统退出"), QVariant());
    addLog(7, QDateTime(today, QTime(12, 0)), QStringLiteral("PC\\it's"), QStringLiteral("系统退出"), QVariant());

    // The viewer is driven by calling its handlers directly, without a modal loop, so FormShow and
    // FormClose have to be called by hand and in pairs.
    TFormUsersLogs w(form.get());
    w.FormShow();
    EXPECT_EQ(w.DateTimePickerStart->date(), today);
    EXPECT_EQ(w.DateTimePickerEnd->date(), today);
    EXPECT_EQ(w.DBGridLogs->rowCount(), 0);  // empty until a button is pressed
    ASSERT_EQ(w.CheckListBoxOptionName->count(), 15);
    EXPECT_EQ(s(w.CheckListBoxOptionName->item(14)->text()), "SQL命令窗口");

    // Without a Users table the operator list is "Admin" alone.
    w.ComboBoxUsersDropDown();
    ASSERT_EQ(w.ComboBoxUsers->count(), 1);
    EXPECT_EQ(s(w.ComboBoxUsers->itemText(0)), "Admin");
    // The table appears while the viewer is open, so the longer list below proves that the names
    // are read again at each drop-down.
    DataMdl->ADOConnection->Execute(QStringLiteral("CREATE TABLE [Users] ([UserName] varchar(20))"));
    for (const char* u : {"Admin", "a%b", "it's"})
        DataMdl->ADOConnection->Execute(QStringLiteral("INSERT INTO [Users] ([UserName]) VALUES (:U)"),
                                        {{QStringLiteral("U"), QString::fromUtf8(u)}});
    w.ComboBoxUsersDropDown();
    ASSERT_EQ(w.ComboBoxUsers->count(), 3);
    // Filling the list selects nobody, and no selection means no filter by operator.
    EXPECT_EQ(w.ComboBoxUsers->currentIndex(), -1);

    // A null user means any operator, an empty kinds list means every kind, and ids is the sorted
    // text that str returns.
    struct Case {
        const char* name;
        int startOffset, endOffset;
        const char* user;
        QStringList kinds;
        bool byNode;
        const char* ids;
    };
    // In the last case the operator leaves 1, 2 and 4, the kind drops 1, and node 7 drops 4, which
    // belongs to its child 8; only 2 remains. A filter by node thus covers the node itself and not
    // its children. A start after the end finds no rows, as the dates are not swapped. With a%b as
    // a pattern, row 6 with axb would match too.
    const QList<Case> cases = {
        {"today, up to the last second", 0, 0, nullptr, {}, false, "2,3,5,6,7"},
        {"yesterday to today", -1, 0, nullptr, {}, false, "1,2,3,5,6,7"},
        {"start after end", 0, -1, nullptr, {}, false, ""},
        {"operator Admin on every computer, not SubAdmin", -1, 1, "Admin", {}, false, "1,2,4"},
        {"a % in the name matches only itself", 0, 0, "a%b", {}, false, "5"},
        {"a quote in the name", 0, 0, "it's", {}, false, "7"},
        {"kinds", -1, 1, nullptr, {QStringLiteral("信息访问"), QStringLiteral("记录修改")}, false, "2,3,4"},
        {"node", -1, 1, nullptr, {}, true, "2,3"},
        {"all together", -1, 1, "Admin", {QStringLiteral("信息访问")}, true, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.DateTimePickerStart->setDate(today.addDays(c.startOffset));
        w.DateTimePickerEnd->setDate(today.addDays(c.endOffset));
        // Index -1 clears the operator chosen by an earlier case.
        w.ComboBoxUsers->setCurrentIndex(c.user ? w.ComboBoxUsers->findText(QString::fromUtf8(c.user)) : -1);
        // Every box is set both ways, because the same window serves all cases and old ticks would
        // narrow the next one.
        for (int i = 0; i < w.CheckListBoxOptionName->count(); ++i)
            w.CheckListBoxOptionName->item(i)->setCheckState(
                c.kinds.contains(w.CheckListBoxOptionName->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
        w.CheckBoxTreeView->setChecked(c.byNode);
        w.ButtonFilterLogsClick();
        EXPECT_EQ(str(idsInGrid(w)), c.ids);
    }
    // The filters of the last case are still set and would give only row 2, so this shows that the
    // button ignores them.
    w.ButtonAllLogsClick();
    EXPECT_EQ(str(idsInGrid(w)), "1,2,3,4,5,6,7");
    w.FormClose();
}

TEST_F(OperationLog, TheViewerDeletesAsAsked)
{
    const QDate today = QDate::currentDate();
    // Odd IDs become logins and even IDs exits, all within today.
    for (int i = 1; i <= 4; ++i)
        addLog(i, QDateTime(today, QTime(9, i)), QStringLiteral("PC\\Admin"),
               i % 2 ? QStringLiteral("系统登录") : QStringLiteral("系统退出"), QVariant());
    // A login like 1 and 3, but outside the default period of today. It must survive the deletion,
    // which would fail if only the kind were used.
    addLog(5, QDateTime(today.addDays(-3), QTime(9, 0)), QStringLiteral("PC\\Admin"), QStringLiteral("系统登录"), QVariant());
    TFormUsersLogs w(form.get());
    w.FormShow();
    w.CheckListBoxOptionName->item(0)->setCheckState(Qt::Checked);  // 系统登录
    w.ButtonFilterLogsClick();
    ASSERT_EQ(str(idsInGrid(w)), "1,3");
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("确定要清除当前日志吗？"), IDNO, QStringLiteral("清除当前日志"));
        w.ButtonDeleteFilterLogsClick();
        // No has to be the default button, so that a hasty Enter deletes nothing. value(0) returns
        // an empty entry if no question was asked, so the test fails here without reading past the
        // list.
        EXPECT_EQ(dialogs.asked.value(0).flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    }
    // The answer No leaves the whole table as it was.
    EXPECT_EQ(str(idsInTable()), "1,2,3,4,5");
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("确定要清除当前日志吗？"), IDYES, QStringLiteral("清除当前日志"));
        w.ButtonDeleteFilterLogsClick();
    }
    EXPECT_EQ(str(idsInTable()), "2,4,5");  // the login of three days ago is outside the period
    EXPECT_EQ(str(idsInGrid(w)), "");       // reopened under the same filter

    // The navigator deletes the current row after its question.
    w.ButtonAllLogsClick();
    ASSERT_EQ(w.DBGridLogs->rowCount(), 3);
    w.DBGridLogs->setCurrentCell(1, 0);
    // The ID is noted before the deletion, because afterwards another record takes this grid row.
    // The test so needs no assumption about the sort order.
    const int current = w.DBGridLogs->item(1, 4)->text().toInt();
    EXPECT_EQ(s(w.DBMemoDetail->toPlainText()), "");
    {
        // Each question is scripted just before its click. Cancel keeps the row and OK deletes it,
        // so two clicks take the three rows down to two.
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("删除记录吗？"), IDCANCEL);
        w.NavigatorDeleteClick();
        dialogs.expectMessage(QStringLiteral("删除记录吗？"), IDOK);
        w.NavigatorDeleteClick();
    }
    EXPECT_FALSE(idsInTable().contains(current));
    EXPECT_EQ(idsInTable().size(), 2);
    EXPECT_EQ(w.DBGridLogs->rowCount(), 2);
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("确定要清除所有日志吗？"), IDYES, QStringLiteral("清除所有日志"));
        w.ButtonDeleteAllLogsClick();
    }
    // The table is read directly, since an empty grid alone could also come from a filter.
    EXPECT_TRUE(idsInTable().isEmpty());
    EXPECT_EQ(w.DBGridLogs->rowCount(), 0);
    w.FormClose();
}

// The node tree: top-level nodes, children, a node that is its own parent
// made top-level, rows in a loop of parents left out without hanging; the
// main window's current node comes back when the viewer closes.
TEST_F(OperationLog, TheViewerTreeAndTheMainWindowsNodeFilter)
{
    addNode(7, 0, QStringLiteral("客户"));
    addNode(8, 7, QStringLiteral("订单"));
    addNode(9, 9, QStringLiteral("自己"));
    // Nodes 10 and 11 name each other as parent, so neither can be reached from a top-level node.
    addNode(10, 11, QStringLiteral("环A"));
    addNode(11, 10, QStringLiteral("环B"));
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    // Makes node 8 the main window's current node, the state that has to come back after the
    // viewer closes.
    DataMdl->TableTemplate->setFilter(QStringLiteral("ID=8"));
    DataMdl->TableTemplate->setFiltered(true);
    SystemInfo.UserName = QStringLiteral("Admin");

    ScriptedDialogs dialogs;
    // The function acts as the user while the viewer is open; its return value becomes the result
    // of the window.
    dialogs.expectModal("FormUsersLogs", [](QDialog& d) {
        auto& w = static_cast<TFormUsersLogs&>(d);
        EXPECT_EQ(w.TreeTemplate->topLevelItemCount(), 1);  // 9 still has itself as parent: only 8's filter row was looked at
        QTreeWidgetItem* root = w.TreeTemplate->topLevelItem(0);
        EXPECT_EQ(s(root->text(0)), "客户");
        EXPECT_EQ(root->childCount(), 1);
        EXPECT_EQ(s(root->child(0)->text(0)), "订单");
        EXPECT_EQ(DataMdl->TableTemplate->FieldByName("ID")->AsInteger(), 7);  // the first node selected
        // Selecting an item in the tree moves TableTemplate to that node, which is the node the
        // viewer filters by.
        w.TreeTemplate->setCurrentItem(root->child(0));
        EXPECT_EQ(DataMdl->TableTemplate->FieldByName("ID")->AsInteger(), 8);
        return int(mrCancel);
    });
    form->MenuItemUserLogsClick();
    // The global pointer is cleared once the modal window has ended.
    EXPECT_EQ(FormUsersLogs, nullptr);
    EXPECT_EQ(s(DataMdl->TableTemplate->Filter()), "ID=8");
    EXPECT_TRUE(DataMdl->TableTemplate->Filtered());

    // Shown with every row in view, the self-parented node becomes top-level.
    DataMdl->TableTemplate->setFiltered(false);
    TFormUsersLogs w(form.get());
    w.FormShow();
    // The two top-level items are 7 and 9. The pair 10 and 11 is in view as well but stays out of
    // the tree.
    ASSERT_EQ(w.TreeTemplate->topLevelItemCount(), 2);
    EXPECT_EQ(s(w.TreeTemplate->topLevelItem(1)->text(0)), "自己");
    EXPECT_EQ(w.TreeTemplate->topLevelItem(1)->childCount(), 0);
    w.FormClose();
    // The viewer puts the filter back to the state it found, which this time was off.
    EXPECT_FALSE(DataMdl->TableTemplate->Filtered());
    // The repair is more than a matter of display: the stored parent of node 9 changed from 9 to
    // 0.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT [ParentID] FROM [Template] WHERE [ID]=9")).value(0).value(0).toInt(), 0);

    // Only the super user opens the viewer.
    SystemInfo.UserName = QStringLiteral("clerk");
    form->MenuItemUserLogsClick();
    // The count is still the one from the first opening, so the clerk got neither the window nor a
    // message.
    EXPECT_EQ(dialogs.asked.size(), 1);
}

// Through the client cache the viewer reads the server's log; its delete
// buttons delete there, and the cache's own rows stay.
TEST_F(OperationLog, TheViewerDeletesWhereItReadsTheLog)
{
    // A second file takes the part of the server, while DataMdl stays connected to the first one,
    // the cache.
    const QString serverConnection = otherLibrary("Server.Qel");
    {
        // The block closes this connection before the viewer opens its own on the same file.
        TADOConnection c;
        c.setConnectionString(serverConnection);
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE [SysLog] ([ID] int, [LogTime] datetime, [User] varchar(50), "
                                 "[OptionName] varchar(50), [Item] varchar(200), [NodeID] int, [Detail] text)"));
        for (int id : {21, 22})
            c.Execute(QStringLiteral("INSERT INTO [SysLog] ([ID],[LogTime],[User],[OptionName]) VALUES (:I,:T,'PC\\Admin','系统登录')"),
                      {{QStringLiteral("I"), id}, {QStringLiteral("T"), QDateTime::currentDateTime()}});
    }
    // The cache gets an ID that the server does not have, so the grid shows which of the two was
    // read.
    addLog(1, QDateTime::currentDateTime(), QStringLiteral("PC\\Admin"), QStringLiteral("系统登录"), QVariant());
    const QString saved = SystemInfo.ConnectionString;
    // With this string set, the viewer reads and deletes through the server instead of DataMdl's
    // connection. The value is saved first and put back after the viewer closes, as SystemInfo is
    // shared.
    SystemInfo.ConnectionString = serverConnection;
    TFormUsersLogs w(form.get());
    w.FormShow();
    w.ButtonAllLogsClick();
    EXPECT_EQ(str(idsInGrid(w)), "21,22");
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("确定要清除所有日志吗？"), IDYES, QStringLiteral("清除所有日志"));
        w.ButtonDeleteAllLogsClick();
    }
    EXPECT_EQ(w.DBGridLogs->rowCount(), 0);
    w.FormClose();
    SystemInfo.ConnectionString = saved;
    EXPECT_EQ(str(idsInTable()), "1");  // the cache's row is not the log shown
    // A new connection looks at the server's file itself, so the count does not depend on anything
    // the viewer still holds.
    TADOConnection c;
    c.setConnectionString(serverConnection);
    c.Open();
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM [SysLog]"));
    q.Open();
    EXPECT_EQ(q.Fields[0]->AsInteger(), 0);
}

// The shared tree reader shows a node that is its own parent at the top,
// and writes that repair only where the library can be changed.
TEST_F(OperationLog, TheTreeReaderLeavesAReadOnlyLibraryUnchanged)
{
    const QString other = exeFile("ReadOnly.Qel");
    const QString connection = otherLibrary("ReadOnly.Qel");
    {
        TADOConnection c;
        c.setConnectionString(connection);
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE [Template] ([ID] int, [ParentID] int, [Name] varchar(50), "
                                 "[IsTemplate] bit, [Connection] text)"));
        // Node 2 is its own parent and node 3 hangs below it, so showing 2 at the top must bring 3
        // along.
        c.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate]) VALUES "
                                 "(1,0,'A',1),(2,2,'Self',1),(3,2,'Child',1)"));
    }
    // Has to come after the tables are written and their connection is closed, since nothing can
    // be stored from here on.
    QFile::setPermissions(other, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is kept as bytes, so even a change that no query would show is noticed.
    const QByteArray before = file.readAll();
    file.close();
    {
        TADOConnection c;
        c.setConnectionString(connection);
        c.Open();
        // If the connection were writable, the rest would not test the read-only case, so the test
        // stops here.
        ASSERT_TRUE(c.ReadOnly());
        TADOTable t;
        t.setConnection(&c);
        t.setTableName(QStringLiteral("Template"));
        t.Open();
        QTreeWidget tree;
        ASSERT_NO_THROW(ReadTemplateTree(t, tree));
        ASSERT_EQ(tree.topLevelItemCount(), 2);
        EXPECT_EQ(s(tree.topLevelItem(0)->text(0)), "A");
        EXPECT_EQ(s(tree.topLevelItem(1)->text(0)), "Self");
        // The child stays under its parent although the repair exists only in the tree and not in
        // the table.
        ASSERT_EQ(tree.topLevelItem(1)->childCount(), 1);
        EXPECT_EQ(s(tree.topLevelItem(1)->child(0)->text(0)), "Child");
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // Gives the owner write access again, so the protection does not outlast the test.
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
}
