// Operation trees: the batch splitter and statement building, then groups run
// on a real library (SQLite and PostgreSQL) through the window, its progress
// strip and the main window's menu, and the tree editing commands.
#include "test_library.h"
#include "platform/db/library_file.h"
#include "platform/errors.h"
#include "platform/db_controls/db_memo.h"
#include "rules/form_account.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>

// ---------------------------------------------------------------- text routines

TEST(OperationTreeText, BatchesEndAtGoAndCommentLines)
{
    // A line holding just GO, in any case and with blanks around it, ends a batch, and so does a
    // line starting with "--". Neither kind of line is part of a batch, and batches that are blank
    // are dropped.
    struct Case {
        const char* name;
        QString sql;
        QStringList batches;
    };
    // In the first case the last GO has nothing after it, so four lines give two batches and no
    // empty third one. The blank case has white space on both sides of its GO and gives none at
    // all.
    const Case cases[] = {
        {"GO lines in any case split and are dropped", QStringLiteral("UPDATE A SET X=1\n  go \nUPDATE B SET X=2\nGO"),
         {QStringLiteral("UPDATE A SET X=1"), QStringLiteral("UPDATE B SET X=2")}},
        {"a comment line ends a batch and is not sent", QStringLiteral("UPDATE A SET X=1\r\n-- then B\r\nUPDATE B SET X=2"),
         {QStringLiteral("UPDATE A SET X=1"), QStringLiteral("UPDATE B SET X=2")}},
        {"script markers are ordinary lines here", QStringLiteral("<SCRIPT>\nUPDATE A SET X=1"),
         {QStringLiteral("<SCRIPT>\nUPDATE A SET X=1")}},
        {"blank text gives no batch", QStringLiteral("  \n\nGO\n  "), {}},
        {"a word beginning with GO is no marker", QStringLiteral("UPDATE GOODS SET X=1"),
         {QStringLiteral("UPDATE GOODS SET X=1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitOperationBatches(c.sql), c.batches);
    }
}

// A plain name is trimmed and put in brackets. Text that is already bracketed, or that holds a
// call, an operator, a dot or a number, passes unchanged, because brackets would turn an
// expression into the name of a column that does not exist.
TEST(OperationTreeText, StoredNamesAreBracketedExpressionsKept)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Stock"), QStringLiteral("[Stock]")},
        {QStringLiteral(" 库存 "), QStringLiteral("[库存]")},
        {QStringLiteral("[Order Lines]"), QStringLiteral("[Order Lines]")},
        {QStringLiteral("Sum(Qty)"), QStringLiteral("Sum(Qty)")},
        {QStringLiteral("Qty*2"), QStringLiteral("Qty*2")},
        {QStringLiteral("T.Qty"), QStringLiteral("T.Qty")},
        {QStringLiteral("1"), QStringLiteral("1")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(OperationSqlName(in), out) << in.toStdString();
    // The filter holds a colon inside a quoted literal, which a careless scan would take for a
    // parameter named 30. The value holds quotes, which must travel as a bound parameter and not
    // become part of the statement.
    const BoundSql update = OperationUpdate(QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("A='10:30'"),
                                            QStringLiteral("x' OR 'x'='x"));
    // Exactly one parameter: the value. A second one would mean that the colon in '10:30' had been
    // read as a marker.
    ASSERT_EQ(update.params.size(), 1);
    EXPECT_EQ(update.params[0].value.toString(), QStringLiteral("x' OR 'x'='x"));
    EXPECT_FALSE(update.sql.contains(QStringLiteral("x'"))) << update.sql.toStdString();
    EXPECT_NE(update.params[0].name, QStringLiteral("30"));
    // An empty value is written as a literal NULL instead of an empty text, so the statement needs
    // no parameter for it.
    EXPECT_EQ(OperationUpdate(QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("ID=1"), QString()).sql,
              QStringLiteral("UPDATE [T] SET [F] = NULL WHERE ID=1"));
}

// Users see and edit the connection string with its user and password masked. On the way back a
// field that still holds the mask takes its value from the stored string, and every other field is
// taken as typed.
TEST(OperationTreeText, MaskedConnectionEditsKeepTheStoredCredentials)
{
    const QString stored = QStringLiteral("Provider=PostgreSQL;Host=db;User ID=sa;Password=s3cret");
    EXPECT_EQ(RedactCredentials(stored), QStringLiteral("Provider=PostgreSQL;Host=db;User ID=***;Password=***"));
    // The host changed, the masked credentials left alone.
    EXPECT_EQ(UnmaskConnectionString(QStringLiteral("Provider=PostgreSQL;Host=db2;User ID=***;Password=***"), stored),
              QStringLiteral("Provider=PostgreSQL;Host=db2;User ID=sa;Password=s3cret"));
    // A new password typed over the mask is taken.
    EXPECT_EQ(UnmaskConnectionString(QStringLiteral("Provider=PostgreSQL;Host=db;User ID=***;Password=new"), stored),
              QStringLiteral("Provider=PostgreSQL;Host=db;User ID=sa;Password=new"));
    // Text without any mask replaces the stored string entirely; no credentials of the old
    // connection leak into the new one.
    EXPECT_EQ(UnmaskConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.Qel"), stored),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.Qel"));
}

// ---------------------------------------------------------------- on a library

namespace {
// Base for the tests that need a library, run once per backend. It adds three small data tables
// with known contents (bolt 10, nut 7, inc 5, total 0) and helpers that write tree nodes,
// parameter sources and value moves straight into their tables. The tests can thus describe a tree
// without the window, which then loads it from the library.
class OperationTreeTest : public LibraryTest {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base leaves just the base function, so it is checked
        // again here before the library is used.
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Runs are refused without UserOption, as the last test shows, so the right is granted
        // before each test.
        SystemInfo.UserOption = SystemInfo.UserOptionCanEdit = true;
        SystemInfo.LibPath = QStringLiteral("lib");
        library().Execute(QStringLiteral("CREATE TABLE [Stock] ([ID] int, [Name] varchar(50), [Qty] int)"));
        library().Execute(QStringLiteral("INSERT INTO [Stock] ([ID],[Name],[Qty]) VALUES (1,'bolt',10)"));
        library().Execute(QStringLiteral("INSERT INTO [Stock] ([ID],[Name],[Qty]) VALUES (2,'nut',7)"));
        library().Execute(QStringLiteral("CREATE TABLE [Settings] ([SetName] varchar(20), [SetVal] int)"));
        library().Execute(QStringLiteral("INSERT INTO [Settings] ([SetName],[SetVal]) VALUES ('inc',5)"));
        library().Execute(QStringLiteral("CREATE TABLE [Summary] ([ID] int, [Total] int, [Note] varchar(20))"));
        library().Execute(QStringLiteral("INSERT INTO [Summary] ([ID],[Total],[Note]) VALUES (1,0,'x')"));
    }

    // A window that a test left behind is deleted before the base takes down the library it works
    // on. Deleting null does nothing.
    void TearDown() override
    {
        delete FormAccount;
        LibraryTest::TearDown();
    }

    // Adds one node and returns its ID. Parent 0 makes it a root. Without a statement the SQL
    // column stays as the insert left it, which the connection test relies on to have a node
    // without statements.
    int node(const QString& group, int parent, const QString& name, const QString& type, const QString& sql = {})
    {
        const int id = InsertOptionNode(library(), parent, group, name, type);
        if (!sql.isEmpty())
            library().Execute(QStringLiteral("UPDATE [FieldOption] SET [SQL]=:S WHERE [ID]=:ID"), {{"S", sql}, {"ID", id}});
        return id;
    }
    // A column name cannot be a bound parameter, so it is placed into the statement text; the
    // value is bound. Callers pass fixed column names.
    void setColumn(int id, const char* column, const QString& value)
    {
        library().Execute(QStringLiteral("UPDATE [FieldOption] SET [%1]=:V WHERE [ID]=:ID").arg(QLatin1String(column)),
                          {{"V", value}, {"ID", id}});
    }
    // Tells a node where a parameter gets its value: the given field of the row in the table that
    // matches the filter. Parameters without such a row in SQLParams are asked from the user
    // during the run.
    void paramSource(int id, const QString& param, const QString& table, const QString& field, const QString& filt)
    {
        library().Execute(QStringLiteral("INSERT INTO [SQLParams] ([FieldOptionID],[Param],[TableName],[FieldName],[Filt]) "
                                         "VALUES (:ID,:P,:T,:F,:W)"),
                          {{"ID", id}, {"P", param}, {"T", table}, {"F", field}, {"W", filt}});
    }
    // ParentID here is the ID of the node that owns the move, not that of the node's parent in the
    // tree. The S columns name where the value is read, the D columns where it is written.
    void valueMove(int id, const OperationValueMove& m)
    {
        library().Execute(QStringLiteral("INSERT INTO [FieldValueMove] ([ParentID],[STable],[SField],[SFilt],[DTable],"
                                         "[DField],[DFilt]) VALUES (:ID,:ST,:SF,:SW,:DT,:DF,:DW)"),
                          {{"ID", id}, {"ST", m.STable}, {"SF", m.SField}, {"SW", m.SFilt}, {"DT", m.DTable},
                           {"DF", m.DField}, {"DW", m.DFilt}});
    }
    // A null quantity would read as 0, so checks against 0 do not tell the two apart.
    int qty(const QString& name)
    {
        return scalar(QStringLiteral("SELECT [Qty] FROM [Stock] WHERE [Name]='%1'").arg(name)).toInt();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    // The window as the menu shows it: lists filled, the group chosen, its tree built.
    std::unique_ptr<TFormAccount> openWindow(const QString& group)
    {
        auto w = std::make_unique<TFormAccount>(form.get());
        w->FormShow();
        // The ASSERT macros cannot be used in a function that returns a value, so a group that is
        // not found is recorded as a failure and the helper goes on.
        EXPECT_TRUE(w->SelectGroup(group, false));
        w->CreateOptionTree();
        return w;
    }
    // Finds the tree item by the ID stored in its data. It returns null for an ID that is not in
    // the shown tree, and callers use the result unchecked, so they must pass a node of the open
    // group. Looking items up anew avoids holding pointers across edits that may rebuild the tree.
    QTreeWidgetItem* itemOf(TFormAccount& w, int id)
    {
        for (QTreeWidgetItemIterator it(w.TreeViewOptionGroup); *it; ++it)
            if ((*it)->data(0, OptionIdRole).toInt() == id)
                return *it;
        return nullptr;
    }
};
}  // namespace

// The three results depend on each other, so they also prove the order. The update raises bolt
// from 10 to 15, the first move copies that 15 into Summary, and the child node copies it into the
// other database. A move that ran before the update would leave 10.
TEST_P(OperationTreeTest, ThreeNodeGroupUpdatesAndMovesValuesAcrossDatabases)
{
    const QString otherPath = dir.filePath(QStringLiteral("other.Qel"));
    CreateEmptyLibrary(otherPath);
    const QString otherConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + otherPath;
    {
        // The inner block destroys this connection before the group opens the same file for its
        // own writing.
        TADOConnection other;
        other.setConnectionString(otherConnection);
        other.Open();
        other.Execute(QStringLiteral("CREATE TABLE [Archive] ([ID] int, [Qty] int)"));
        other.Execute(QStringLiteral("INSERT INTO [Archive] ([ID],[Qty]) VALUES (1,0)"));
    }
    const QString group = QStringLiteral("月末处理");
    // An update whose increment comes from a table and whose filter is typed.
    const int update = node(group, 0, QStringLiteral("加库存"), kOptionTypeSQL,
                            QStringLiteral("UPDATE [Stock] SET [Qty] = [Qty] + :Inc WHERE [Name] = :Who"));
    // Resolves :Inc to 5, the SetVal of the row named inc. :Who gets no source, so it is the one
    // parameter the dialog asks for.
    paramSource(update, QStringLiteral("Inc"), QStringLiteral("Settings"), QStringLiteral("SetVal"),
                QStringLiteral("SetName='inc'"));
    // A value move between two tables of the library.
    const int move = node(group, 0, QStringLiteral("汇总"), kOptionTypeExtract);
    valueMove(move, {QStringLiteral("Stock"), QStringLiteral("Qty"), QStringLiteral("Name='bolt'"),
                     QStringLiteral("Summary"), QStringLiteral("Total"), QStringLiteral("ID=1")});
    // A move into a second SQLite database, below the second node.
    const int archive = node(group, move, QStringLiteral("归档"), kOptionTypeExtract);
    // Just the writing side is redirected: Archive exists in the other file, while Stock is still
    // read from the library.
    setColumn(archive, "TargetConn", otherConnection);
    valueMove(archive, {QStringLiteral("Stock"), QStringLiteral("Qty"), QStringLiteral("Name='bolt'"),
                        QStringLiteral("Archive"), QStringLiteral("Qty"), QStringLiteral("ID=1")});

    ScriptedDialogs dialogs;
    dialogs.expectInput(QStringLiteral("Who:    "), QStringLiteral("bolt"));
    // The menu item of the group (the tree as menus) runs it as a strip and logs the call.
    SystemInfo.SQLAccount = true;
    form->RunOperationTreeGroup(group, QStringLiteral("(通过数据处理菜单调用)"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Detail] FROM [SysLog] WHERE [OptionName]='数据处理' AND [Item]='月末处理'"))
                  .toString(),
              QStringLiteral("(通过数据处理菜单调用)"));

    EXPECT_EQ(FormAccount, nullptr) << "the strip is closed and released";
    // 10 + 5 for the typed name; the other row is outside the filter and keeps its 7.
    EXPECT_EQ(qty(QStringLiteral("bolt")), 15);
    EXPECT_EQ(qty(QStringLiteral("nut")), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Total] FROM [Summary] WHERE [ID]=1")).toInt(), 15);
    // Reading through a new connection shows that the value reached the file and was not merely
    // visible to the connection that wrote it.
    TADOConnection other;
    other.setConnectionString(otherConnection);
    other.Open();
    TADOQuery q;
    q.setConnection(&other);
    q.SQL.setText(QStringLiteral("SELECT [Qty] FROM [Archive] WHERE [ID]=1"));
    q.Open();
    EXPECT_EQ(q.Fields[0]->AsInteger(), 15);
}

TEST_P(OperationTreeTest, AFailingStatementIsReportedPerNodeInAStripAndEndsTheWindowsOwnRun)
{
    const QString group = QStringLiteral("G");
    // Three batches: the first matches no row, which is no error, the second fails, and the third
    // leaves a mark that tells whether the run went on after the failure.
    const QString sql = QStringLiteral("UPDATE [Stock] SET [Qty]=1 WHERE [Name]='none'\nGO\nUPDATE [NoSuchTable] SET [A]=1\n"
                                       "GO\nUPDATE [Stock] SET [Qty]=99 WHERE [Name]='nut'");
    node(group, 0, QStringLiteral("坏节点"), kOptionTypeSQL, sql);
    node(group, 0, QStringLiteral("后续"), kOptionTypeSQL, QStringLiteral("UPDATE [Stock] SET [Qty]=42 WHERE [Name]='bolt'"));
    {
        // The window's own run: the error ends the run at that statement.
        auto w = openWindow(group);
        // The error leaves the click handler. nut keeps 7 because the third batch was not reached,
        // and bolt keeps 10 because the second node was not. The progress bar is still set back to
        // 0 on this path.
        EXPECT_THROW(w->ButtonExeTreeClick(), EDatabaseError);
        EXPECT_EQ(qty(QStringLiteral("nut")), 7);
        EXPECT_EQ(qty(QStringLiteral("bolt")), 10);
        EXPECT_EQ(w->PaneProgressBar->value(), 0);
    }
    // A strip run shows the node's box and goes on.
    ScriptedDialogs dialogs;
    // The box shows the node's whole statement text, not just the failing batch, and names the
    // node in its caption. One box is queued, since one statement fails.
    dialogs.expectMessage(QStringLiteral("Sql语句：\n\n") + sql + QStringLiteral("\n\n出现错误！"), IDOK,
                          QStringLiteral("节点\"坏节点\"出现错误！"));
    // A strip run counts as done even when a node reported an error. Afterwards the batch behind
    // the failing one has set nut to 99 and the next node has set bolt to 42.
    EXPECT_TRUE(RunProcessingGroup(form.get(), group, false));
    EXPECT_EQ(dialogs.asked.size(), 1);
    // value(0) gives a default entry for an empty list, so a box that did not appear fails the
    // check instead of reading out of range.
    EXPECT_EQ(dialogs.asked.value(0).flags & MB_ICONERROR, unsigned(MB_ICONERROR));
    EXPECT_EQ(qty(QStringLiteral("nut")), 99);
    EXPECT_EQ(qty(QStringLiteral("bolt")), 42);
    EXPECT_EQ(FormAccount, nullptr);
}

TEST_P(OperationTreeTest, TreeRunsDepthFirstAndCountsEveryNode)
{
    // The identity column numbers the rows as they are inserted, so sorting by it gives the order
    // in which the nodes ran.
    library().Execute(QStringLiteral("CREATE TABLE [RunLog] ([Seq] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [N] varchar(10))"));
    auto logs = [](const char* n) { return QStringLiteral("INSERT INTO [RunLog] ([N]) VALUES ('%1')").arg(QLatin1String(n)); };
    const QString group = QStringLiteral("order");
    // A and B are created before the children of A. A run in order of ID would log A, B, A1, A2,
    // which differs from the depth-first A, A1, A2, B expected below.
    const int a = node(group, 0, QStringLiteral("A"), kOptionTypeSQL, logs("A"));
    const int b = node(group, 0, QStringLiteral("B"), kOptionTypeSQL, logs("B"));
    node(group, a, QStringLiteral("A1"), kOptionTypeSQL, logs("A1"));
    node(group, a, QStringLiteral("A2"), kOptionTypeSQL, logs("A2"));
    // A blank statement runs nothing and writes no log row, but the node still counts as a step of
    // the progress.
    node(group, b, QStringLiteral("blank"), kOptionTypeSQL, QStringLiteral("  \n  "));
    node(QStringLiteral("other group"), 0, QStringLiteral("X"), kOptionTypeSQL, logs("X"));

    auto w = openWindow(group);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("当前处理树执行完毕"), IDOK, QStringLiteral("执行运算"));
    w->ButtonExeTreeClick();
    // Five steps are A, B, A1, A2 and blank; the node of the other group is not among them. The
    // maximum remains after the run while the value goes back to 0.
    EXPECT_EQ(w->PaneProgressBar->maximum(), 5);
    EXPECT_EQ(w->PaneProgressBar->value(), 0);
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT [N] FROM [RunLog] ORDER BY [Seq]"));
    q.Open();
    QStringList order;
    for (q.First(); !q.Eof(); q.Next())
        order << q.Fields[0]->AsString();
    // The extra parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    EXPECT_EQ(order, (QStringList{"A", "A1", "A2", "B"}));

    // One node and its children.
    library().Execute(QStringLiteral("DELETE FROM [RunLog]"));
    // The command works on the current item, so the three rows counted afterwards are A, A1 and
    // A2.
    w->TreeViewOptionGroup->setCurrentItem(itemOf(*w, a));
    dialogs.expectMessage(QStringLiteral("当前节点和子节点执行完毕"), IDOK, QStringLiteral("执行运算"));
    w->ButtonExeNodeAndChildClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [RunLog]")), 3);
}

TEST_P(OperationTreeTest, ParameterSourcesFillEveryOccurrenceAndTheRestIsAsked)
{
    const QString group = QStringLiteral("params");
    // :V and :v are one parameter in different case, filled from its source. :Who and :Note have
    // no source, and the source of :Missing finds no row, so these three end up as questions.
    const int id = node(group, 0, QStringLiteral("P"), kOptionTypeSQL,
                        QStringLiteral("UPDATE [Stock] SET [Qty] = :V WHERE [Qty] <> :v AND [Name] = :Who\n"
                                       "GO\nUPDATE [Summary] SET [Note] = :Note WHERE [ID] = 1\n"
                                       "GO\nUPDATE [Summary] SET [Total] = :Missing WHERE [ID] = 1"));
    paramSource(id, QStringLiteral("V"), QStringLiteral("Settings"), QStringLiteral("SetVal"), QStringLiteral("SetName='inc'"));
    paramSource(id, QStringLiteral("Missing"), QStringLiteral("Settings"), QStringLiteral("SetVal"),
                QStringLiteral("SetName='none'"));
    auto w = openWindow(group);
    ScriptedDialogs dialogs;
    // Every batch reads the sources again; the one without a value says so each time.
    const QString missing = QStringLiteral("参数值不存在！");
    // The order of the queue is the order of the run: within a batch the sources are read before
    // anything is asked. The first two batches report the missing value although they do not use
    // it; the third reports it and then asks for it, so a failed source falls back to typed input.
    dialogs.expectMessage(missing, IDOK, QStringLiteral("参数错误"))
        .expectInput(QStringLiteral("Who:    "), QStringLiteral("x' OR 'x'='x"))
        .expectMessage(missing)
        .expectInput(QStringLiteral("Note:    "), std::nullopt)  // cancelled: that batch is skipped
        .expectMessage(missing)
        .expectInput(QStringLiteral("Missing:    "), QStringLiteral("77"))
        .expectMessage(QStringLiteral("当前处理树执行完毕"));
    w->ButtonExeTreeClick();
    // Put into the text, the typed quotes would make the condition true for every row and both
    // quantities would become 5. Bound as one value they match no name.
    EXPECT_EQ(qty(QStringLiteral("bolt")), 10) << "the typed text stays one value";
    EXPECT_EQ(qty(QStringLiteral("nut")), 7);
    // The cancelled question leaves the note as it was, but the batch after it still ran and
    // stored the typed 77.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Note] FROM [Summary] WHERE [ID]=1")).toString(), QStringLiteral("x"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Total] FROM [Summary] WHERE [ID]=1")).toInt(), 77);

    // The source's value reaches both occurrences, whatever their case.
    library().Execute(QStringLiteral("UPDATE [FieldOption] SET [SQL]=:S WHERE [ID]=:ID"),
                      {{"S", QStringLiteral("UPDATE [Stock] SET [Qty] = :V WHERE [Qty] <> :v")}, {"ID", id}});
    // The statement was changed directly in the table, so another window is opened to load it. It
    // has one batch now, hence one box about the missing value.
    auto again = openWindow(group);
    dialogs.expectMessage(QStringLiteral("参数值不存在！")).expectMessage(QStringLiteral("当前处理树执行完毕"));
    again->ButtonExeTreeClick();
    // Both 10 and 7 differ from 5, so both rows are updated if each occurrence got the value.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [Stock] WHERE [Qty]=5")), 2);
}

// Each move is run directly, without a window, with the library as both source and target. The
// return value tells whether something was written, which is not the same as the target having a
// value: an empty text counts as written and leaves NULL.
TEST_P(OperationTreeTest, ValueMovesWriteOnlyFoundValuesAndEmptyTextAsNull)
{
    struct Case {
        const char* name;
        OperationValueMove move;
        bool wrote;
        QVariant total;  // Summary.Total afterwards (starts at 3)
    };
    // One row serves two cases: its quantity is NULL, which must not be moved, and its name is an
    // empty text, which must be.
    library().Execute(QStringLiteral("INSERT INTO [Stock] ([ID],[Name],[Qty]) VALUES (3,'',NULL)"));
    const Case cases[] = {
        {"a found value is written", {"Stock", "Qty", "Name='nut'", "Summary", "Total", "ID=1"}, true, 7},
        {"no source row changes nothing", {"Stock", "Qty", "Name='none'", "Summary", "Total", "ID=1"}, false, 3},
        {"a null source changes nothing", {"Stock", "Qty", "ID=3", "Summary", "Total", "ID=1"}, false, 3},
        {"an empty text sets NULL", {"Stock", "Name", "ID=3", "Summary", "Total", "ID=1"}, true, QVariant()},
        {"an expression of the source", {"Stock", "Qty*2", "ID=1", "Summary", "Total", "ID=1"}, true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 3 each time makes an untouched target visible and keeps the cases
        // independent of their order.
        library().Execute(QStringLiteral("UPDATE [Summary] SET [Total]=3"));
        EXPECT_EQ(RunOperationValueMove(c.move, library(), library()), c.wrote);
        EXPECT_EQ(scalar(QStringLiteral("SELECT [Total] FROM [Summary] WHERE [ID]=1")).toInt(), c.total.toInt());
        // NULL converts to 0, so the number alone cannot tell a NULL from a written zero.
        EXPECT_EQ(scalar(QStringLiteral("SELECT [Total] FROM [Summary] WHERE [ID]=1")).isNull(), c.total.isNull());
    }
    // A failing source query ends the run in the window.
    const int id = node(QStringLiteral("m"), 0, QStringLiteral("析取"), kOptionTypeExtract);
    valueMove(id, {"NoSuchTable", "A", "1=1", "Summary", "Total", "ID=1"});
    auto w = openWindow(QStringLiteral("m"));
    // The source table does not exist, so the read fails before anything is written, and the error
    // reaches the caller of the button just as with a failing statement.
    EXPECT_THROW(w->ButtonExeTreeClick(), EDatabaseError);
}

TEST_P(OperationTreeTest, DeletingANodeRemovesItsSubtreeWithItsParametersAndMoves)
{
    const QString group = QStringLiteral("del");
    // A chain R, L1, L2, L3 with K beside it. The depth matters: removing just the direct children
    // would leave L3 and its parameter source as orphans.
    const int root = node(group, 0, QStringLiteral("R"), kOptionTypeSQL);
    const int l1 = node(group, root, QStringLiteral("L1"), kOptionTypeExtract);
    const int l2 = node(group, l1, QStringLiteral("L2"), kOptionTypeSQL);
    const int l3 = node(group, l2, QStringLiteral("L3"), kOptionTypeSQL);
    const int keep = node(group, 0, QStringLiteral("K"), kOptionTypeSQL);
    paramSource(l3, QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("1=1"));
    paramSource(keep, QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("1=1"));
    valueMove(l1, {"S", "F", "1=1", "D", "F", "1=1"});
    auto w = openWindow(group);
    ScriptedDialogs dialogs;

    // "删除子节点" keeps the node itself.
    w->TreeViewOptionGroup->setCurrentItem(itemOf(*w, l1));
    dialogs.expectMessage(QStringLiteral("真的删除选定节点的子节点吗?"), IDYES, QStringLiteral("删除子节点"));
    // Removes L2 and L3 from the table and the tree, and with them the source that belongs to L3.
    w->MenuDeleteChildrenClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [FieldOption] WHERE [ID] IN (%1,%2)").arg(l2).arg(l3)), 0);
    EXPECT_EQ(itemOf(*w, l1)->childCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [SQLParams] WHERE [FieldOptionID]=%1").arg(l3)), 0);

    // Refusing changes nothing.
    w->TreeViewOptionGroup->setCurrentItem(itemOf(*w, root));
    dialogs.expectMessage(QStringLiteral("真的删除选定节点及其子节点吗?"), IDNO);
    w->MenuDeleteNodeClick();
    // Of the five nodes R, L1 and K are left, and the refused deletion must not lower that count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [FieldOption]")), 3);

    dialogs.expectMessage(QStringLiteral("真的删除选定节点及其子节点吗?"), IDYES, QStringLiteral("删除节点及其子节点"));
    // Takes R and L1 together with the move that belongs to L1. K is the one node left, and the
    // selection passes to it.
    w->MenuDeleteNodeClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [FieldOption]")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [FieldValueMove]")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [SQLParams]")), 1) << "the kept node's source stays";
    EXPECT_EQ(w->TreeViewOptionGroup->topLevelItemCount(), 1);
    EXPECT_EQ(w->SelectedNodeId(), keep);

    // Removing the group removes the rest.
    dialogs.expectMessage(QStringLiteral("确定删除当前运算树吗"), IDYES);
    w->ButtonRemoveOptionGroupClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [FieldOption]")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM [SQLParams]")), 0);
    // With no group left there is nothing to edit, so the tree is disabled and the list of groups
    // is empty.
    EXPECT_FALSE(w->TreeViewOptionGroup->isEnabled());
    EXPECT_EQ(w->ComboBoxOptionGroups->count(), 0);
}

TEST_P(OperationTreeTest, EditingCommandsInsertRenameAndMoveNodes)
{
    auto w = std::make_unique<TFormAccount>(form.get());
    w->FormShow();
    ScriptedDialogs dialogs;
    dialogs.expectInput(QStringLiteral("请为新处理树输入一个名称"), QStringLiteral("新组"));
    // Adding a group enables the tree, which the insert commands below need; a failure here is
    // therefore fatal.
    w->ButtonAddOptionGroupClick();
    ASSERT_TRUE(w->TreeViewOptionGroup->isEnabled());

    // Each insert selects its new node and the next command works relative to it, so the ID is
    // read right after every insert and the order of these calls defines the tree: child and
    // sibling below first, grandChild below sibling.
    w->MenuInsertNodeClick();  // nothing selected: a root
    const int first = w->SelectedNodeId();
    w->MenuInsertChildExtractClick();
    const int child = w->SelectedNodeId();
    w->MenuInsertExtractClick();  // a sibling of the child
    const int sibling = w->SelectedNodeId();
    w->MenuInsertChildNodeClick();
    const int grandChild = w->SelectedNodeId();
    EXPECT_EQ(child, first + 1);
    struct Row {
        int id, parent;
        const char* name;
        QString type;
    };
    for (const Row& r : {Row{first, 0, "SQL语句", kOptionTypeSQL}, Row{child, first, "析取", kOptionTypeExtract},
                         Row{sibling, first, "析取", kOptionTypeExtract}, Row{grandChild, sibling, "SQL语句", kOptionTypeSQL}}) {
        SCOPED_TRACE(r.id);
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(QStringLiteral("SELECT [ParentID],[OptionGroup],[OptionName],[OptionType] FROM [FieldOption] WHERE [ID]=%1").arg(r.id));
        q.Open();
        // Without a row the field checks below would have nothing to read.
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(q.Fields[0]->AsInteger(), r.parent);
        EXPECT_EQ(q.Fields[1]->AsString(), QStringLiteral("新组"));
        EXPECT_EQ(q.Fields[2]->AsString(), QString::fromUtf8(r.name));
        EXPECT_EQ(q.Fields[3]->AsString(), r.type);
    }

    // Renaming stores the caption.
    w->TreeViewOptionGroup->setCurrentItem(itemOf(*w, child));
    // The command makes the item editable; setting its text stands for the finished edit. That
    // change stores the caption and takes the editable flag away again.
    w->MenuRenameNodeClick();
    itemOf(*w, child)->setText(0, QStringLiteral("取数"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT [OptionName] FROM [FieldOption] WHERE [ID]=%1").arg(child)).toString(),
              QStringLiteral("取数"));
    EXPECT_FALSE(itemOf(*w, child)->flags() & Qt::ItemIsEditable);

    // A drop on the item's own descendant is refused; on another item it moves there.
    w->TreeViewOptionGroupDragDrop(itemOf(*w, first), itemOf(*w, grandChild));
    // Moving first below its own grandchild would close a loop without a root, cutting the whole
    // branch off the tree. The parent therefore stays 0 in the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [ParentID] FROM [FieldOption] WHERE [ID]=%1").arg(first)).toInt(), 0);
    EXPECT_EQ(w->TreeViewOptionGroup->topLevelItemCount(), 1);
    // A drop on no item makes the node a root, stored as parent 0.
    w->TreeViewOptionGroupDragDrop(itemOf(*w, grandChild), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT [ParentID] FROM [FieldOption] WHERE [ID]=%1").arg(grandChild)).toInt(), 0);
    EXPECT_EQ(w->TreeViewOptionGroup->topLevelItemCount(), 2);
    w->TreeViewOptionGroupDragDrop(itemOf(*w, grandChild), itemOf(*w, child));
    // Table and tree are both checked, because a move has to change the stored parent and the
    // shown item together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [ParentID] FROM [FieldOption] WHERE [ID]=%1").arg(grandChild)).toInt(), child);
    EXPECT_EQ(itemOf(*w, grandChild)->parent(), itemOf(*w, child));

    // The statement typed into the memo is kept when another node is chosen.
    w->TreeViewOptionGroup->setCurrentItem(itemOf(*w, first));
    w->DBMemoSQL->setPlainText(QStringLiteral("UPDATE [Stock] SET [Qty]=0"));
    // Changing the selection writes the pending memo text to the node being left, not to the one
    // being entered.
    w->TreeViewOptionGroup->setCurrentItem(itemOf(*w, child));
    EXPECT_EQ(scalar(QStringLiteral("SELECT [SQL] FROM [FieldOption] WHERE [ID]=%1").arg(first)).toString(),
              QStringLiteral("UPDATE [Stock] SET [Qty]=0"));
}

TEST_P(OperationTreeTest, ConnectionsAreListedAndShownMaskedButStoredWhole)
{
    // Stored in the template, this string is what the window offers as a connection, so the user
    // and password in it must show up in neither the list nor the memo.
    const QString secret = QStringLiteral("Provider=PostgreSQL;Host=h;Database=d;User ID=sa;Password=pw1");
    library().Execute(QStringLiteral("UPDATE [Template] SET [Connection]=:C WHERE [ID]=1"), {{"C", secret}});
    const QString group = QStringLiteral("conn");
    const int a = node(group, 0, QStringLiteral("A"), kOptionTypeSQL, QStringLiteral("SELECT 1"));
    // Made without statements on purpose: the command for the whole tree has to pass over it.
    const int b = node(group, a, QStringLiteral("B"), kOptionTypeSQL);
    auto w = openWindow(group);
    ASSERT_EQ(w->ComboBoxsQL->count(), 1);
    EXPECT_FALSE(w->ComboBoxsQL->itemText(0).contains(QStringLiteral("pw1")));
    EXPECT_FALSE(w->ComboBoxsQL->itemText(0).contains(QStringLiteral("sa")));
    w->ComboBoxsQL->setCurrentIndex(0);
    w->ComboBoxsQLClick();
    // The entry in the list is masked, yet the click stores the complete string with its
    // credentials; the mask is for display.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [SQLConn] FROM [FieldOption] WHERE [ID]=%1").arg(a)).toString(), secret);
    EXPECT_FALSE(w->DBMemoSQLConn->Edit->toPlainText().contains(QStringLiteral("pw1")));
    // Editing the masked text changes the host and keeps the credentials.
    w->DBMemoSQLConn->Edit->setPlainText(
        QStringLiteral("Provider=PostgreSQL;Host=h2;Database=d;User ID=***;Password=***"));
    // The new host comes from the typed text, the user and password from the string stored before.
    EXPECT_EQ(w->DBMemoSQLConn->FullText(),
              QStringLiteral("Provider=PostgreSQL;Host=h2;Database=d;User ID=sa;Password=pw1"));

    // "复制到整个运算树" sets the connection of every node that has statements.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("当前处理树数据源连接设置完毕"), IDOK, QStringLiteral("设置连接"));
    library().Execute(QStringLiteral("UPDATE [FieldOption] SET [SQLConn]=NULL"));
    // The connections were cleared in the table, so a new window is needed to see that. It is
    // built before the assignment destroys the old one, so for a moment both exist.
    w = openWindow(group);
    w->ComboBoxsQL->setCurrentIndex(0);
    w->ButtonAllNodesConnClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT [SQLConn] FROM [FieldOption] WHERE [ID]=%1").arg(a)).toString(), secret);
    // The second node has no statements and therefore gets no connection, even though it is part
    // of the tree.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT [SQLConn] FROM [FieldOption] WHERE [ID]=%1").arg(b)).isNull());
}

TEST_P(OperationTreeTest, TheMenuOpensTheWindowAndRunsAreRefusedWithoutTheRight)
{
    node(QStringLiteral("g1"), 0, QStringLiteral("A"), kOptionTypeSQL,
         QStringLiteral("UPDATE [Stock] SET [Qty]=0 WHERE [Name]='nut'"));
    ScriptedDialogs dialogs;
    // The handler acts inside the modal window that the menu opens, and queues the completion box
    // there, right before the run that shows it.
    dialogs.expectModal(QStringLiteral("FormAccount"), [&](QDialog& d) {
        auto& w = static_cast<TFormAccount&>(d);
        EXPECT_EQ(w.ComboBoxOptionGroups->count(), 1);
        w.ComboBoxOptionGroups->setCurrentIndex(0);
        // The handler is called directly after the index is set from code, so the tree is built
        // whether or not that change was signalled.
        w.ComboBoxOptionGroupsChange();
        EXPECT_EQ(w.TreeViewOptionGroup->topLevelItemCount(), 1);
        EXPECT_TRUE(w.Panel2->isEnabled());
        dialogs.expectMessage(QStringLiteral("当前处理树执行完毕"));
        w.ButtonExeTreeClick();
        return int(mrOk);
    });
    form->MenuFieldOptionTree->trigger();
    EXPECT_EQ(qty(QStringLiteral("nut")), 0);
    EXPECT_EQ(FormAccount, nullptr);
    EXPECT_TRUE(SystemInfo.LibModified) << "closing the full window marks the library changed";

    // Without the right to run data processing, a group runs from nowhere.
    library().Execute(QStringLiteral("UPDATE [Stock] SET [Qty]=7 WHERE [Name]='nut'"));
    // The quantity was put back to 7 just before, so an unwanted run would show up as 0. The right
    // is restored at once, so the next refusal is due to the name alone.
    SystemInfo.UserOption = false;
    EXPECT_FALSE(RunProcessingGroup(form.get(), QStringLiteral("g1"), false));
    SystemInfo.UserOption = true;
    // An unknown group runs nothing; names compare trimmed and in any case when asked to.
    EXPECT_FALSE(RunProcessingGroup(form.get(), QStringLiteral("G1"), false));
    // Covers both refused calls: the one without the right and the one with "G1", which an exact
    // comparison does not match with "g1".
    EXPECT_EQ(qty(QStringLiteral("nut")), 7);
    EXPECT_TRUE(RunProcessingGroup(form.get(), QStringLiteral(" G1 "), true));
    EXPECT_EQ(qty(QStringLiteral("nut")), 0);
}

// Runs every test of the fixture once on SQLite and once on PostgreSQL, with the backend in the
// test's name. Parameterised tests are not run without such an instantiation.
INSTANTIATE_TEST_SUITE_P(Backends, OperationTreeTest,
                         testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL), LibraryBackendName);
