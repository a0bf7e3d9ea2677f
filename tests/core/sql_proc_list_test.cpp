// SQL procedure lists: the splitter, script blocks, the prompting runner and
// the record runners on a real library, with hostile values.
#include "test_library.h"
#include "platform/errors.h"
#include "core/sql_proc_list.h"
#include "core/current_node.h"

#include <optional>

namespace {

// One piece handed out by the splitter, with script telling which of the two callbacks received
// it. Equality compares both members, so a statement delivered as a script counts as a mismatch
// even when the text agrees.
struct Part {
    bool script;
    QString text;
    bool operator==(const Part& o) const { return script == o.script && text == o.text; }
};

// GoogleTest finds this operator when an EXPECT_EQ on a list of parts fails, and prints readable
// text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Part& p)
{
    return os << (p.script ? "SCRIPT:" : "SQL:") << p.text.toStdString();
}

// Runs the splitter with callbacks that only record, so no SQL or script is executed. Both
// callbacks append to the same list, which keeps the relative order of statements and scripts. The
// script callback returns true, and the parts after a script still arrive, as the "script block,
// then a statement" case needs.
QList<Part> split(const QString& list)
{
    QList<Part> parts;
    RunSQLProcList(
        list, [&](const QString& s) { parts.append({false, s}); },
        [&](const QString& s) {
            parts.append({true, s});
            return true;
        });
    return parts;
}

}  // namespace

TEST(SQLProcListSplitter, CutsAtMarkerLines)
{
    struct Case {
        const char* name;
        QString list;
        QList<Part> expected;
    };
    // The expected texts carry no line break at either end: the break before a marker line belongs
    // to the cut, not to the statement.
    const Part a{false, QStringLiteral("UPDATE A SET X=1")};
    const Part b{false, QStringLiteral("UPDATE B SET X=2")};
    // In the third case "   go  " ends the first statement, the "--x" line closes an empty part
    // that is dropped, and "<Script>" ends the second statement. The script opened there holds
    // nothing but blanks, so no script part follows and the result is again {a, b}.
    const Case cases[] = {
        {"GO between two statements, GO at the end adds nothing",
         QStringLiteral("UPDATE A SET X=1\r\nGO\r\nUPDATE B SET X=2\r\nGO\r\n"), {a, b}},
        {"a comment line ends a statement and is dropped",
         QStringLiteral("UPDATE A SET X=1\n-- next one\nUPDATE B SET X=2"), {a, b}},
        {"markers in any case with blanks around them",
         QStringLiteral("UPDATE A SET X=1\n   go  \n\t--x\nUPDATE B SET X=2\n  <Script>  \n"), {a, b}},
        {"script block, then a statement",
         QStringLiteral("<SCRIPT>\nvar i: Integer;\nbegin\ni := 1; end.\n</SCRIPT>\nUPDATE A SET X=1"),
         {{true, QStringLiteral("var i: Integer;\nbegin\ni := 1; end.")}, a}},
        {"a list ending inside a script block runs the script",
         QStringLiteral("UPDATE A SET X=1\n<script>\nShowMessage('a');"), {a, {true, QStringLiteral("ShowMessage('a');")}}},
        {"<SCRIPT> inside a script starts a new one; GO returns to SQL",
         QStringLiteral("<SCRIPT>\nA;\n<SCRIPT>\nB;\nGO\nUPDATE A SET X=1"),
         {{true, QStringLiteral("A;")}, {true, QStringLiteral("B;")}, a}},
        {"text after </SCRIPT> is SQL; lines are kept unchanged inside",
         QStringLiteral("<SCRIPT>\nA;\n</SCRIPT>\n  UPDATE B\n    SET X=2  \n"),
         {{true, QStringLiteral("A;")}, {false, QStringLiteral("UPDATE B\n    SET X=2")}}},
        {"empty parts are skipped", QStringLiteral("\n  \nGO\n<SCRIPT>\n   \n</SCRIPT>\n--\n"), {}},
        {"a line that only contains GO is no marker", QStringLiteral("UPDATE GOODS SET X=1"),
         {{false, QStringLiteral("UPDATE GOODS SET X=1")}}},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT_EQ, so the trace is what tells which case failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.list), c.expected);
    }
}

// Covers the three ways a list can fail: a statement that throws, a script that does not compile,
// and a script that raises while running. The first two end the list, the third does not.
TEST(SQLProcListSplitter, FailuresLeaveTheList)
{
    TDataMdl dm;
    // This test has no fixture, so it supplies the global data module itself before any script
    // runs.
    DataMdl = &dm;
    QStringList ran;
    // Throws before recording, so ran holds exactly the statements that succeeded, in order.
    auto runner = [&](const QString& s) {
        if (s.startsWith(QLatin1String("BAD")))
            throw EDatabaseError(QStringLiteral("syntax error near BAD"));
        ran << s;
    };
    // A failing statement: the error reaches the caller, the rest is not run.
    try {
        // UPDATE 1 is recorded, BAD throws out of the runner, and UPDATE 2 is never handed over.
        RunSQLProcList(QStringLiteral("UPDATE 1\nGO\nBAD\nGO\nUPDATE 2"), runner);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("syntax error near BAD"));
    }
    EXPECT_EQ(ran, QStringList{QStringLiteral("UPDATE 1")});

    // A script that does not compile: its messages in one box, then the silent abort.
    ran.clear();
    {
        ScriptedDialogs dialogs;
        // The box text is made of compiler messages, so the caption is pinned here and the text is
        // searched for "[Error]" below.
        dialogs.expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
        // The missing expression after := stops compilation. The caller sees EAbort, not a
        // database error, because the user has already been shown the reason in the box.
        EXPECT_THROW(RunSQLProcList(QStringLiteral("UPDATE 1\n<SCRIPT>\nbegin x := ; end.\n</SCRIPT>\nUPDATE 2"), runner),
                     EAbort);
        ASSERT_EQ(dialogs.asked.size(), 1);
        EXPECT_TRUE(dialogs.asked[0].text.contains(QLatin1String("[Error]")));
    }
    // The statement ahead of the script has already run: a script that does not compile further
    // down does not hold back what precedes it.
    EXPECT_EQ(ran, QStringList{QStringLiteral("UPDATE 1")});

    // A script that fails while running is shown and the list goes on.
    ran.clear();
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("between"));
        dialogs.expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
        // The "between" message proves that the script compiled and ran up to the raise. The
        // exception then ends in a message box instead of reaching the caller, so UPDATE 2 still
        // runs.
        RunSQLProcList(QStringLiteral("UPDATE 1\n<SCRIPT>\nShowMessage('between');\nraise Exception.Create('boom');\n"
                                      "</SCRIPT>\nUPDATE 2"),
                       runner);
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("UPDATE 1"), QStringLiteral("UPDATE 2")}));
    // The global must not go on pointing at dm, which is destroyed when the test returns.
    DataMdl = nullptr;
}

// Gives each test a table T to write to and a table Victim whose single row shows whether a
// hostile value was executed as SQL. As a one-row table, Victim also serves as the source for
// queries that select constants.
class SQLProcRunners : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the statements below would run on a library that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        library().Execute(QStringLiteral("CREATE TABLE [T] ([ID] int, [Name] varchar(200), [Note] varchar(200))"));
        library().Execute(QStringLiteral("CREATE TABLE [Victim] ([ID] int)"));
        library().Execute(QStringLiteral("INSERT INTO [Victim] ([ID]) VALUES (7)"));
    }
    // Returns a QVariant so that a caller can tell SQL NULL from an empty string. Column and id
    // are written into the statement text, so pass only fixed names from the tests.
    QVariant cell(int id, const char* column)
    {
        return scalar(QStringLiteral("SELECT [%1] FROM [T] WHERE [ID]=%2").arg(QLatin1String(column)).arg(id));
    }
    int rows(const char* table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(QLatin1String(table))).toInt();
    }
};

// Every TEST_P below runs once for each backend, so the SQL in these tests has to work on both
// unless the test branches or skips.
INSTANTIATE_TEST_SUITE_P(Backends, SQLProcRunners, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

// Each value would change a statement if it were pasted into the text: by closing the quote,
// adding a second statement, or looking like a marker to a later scan. The record runner test
// indexes entries 0 to 3, so keep at least four.
const QString kHostile[] = {
    QStringLiteral("x' OR 'x'='x"),
    QStringLiteral("'; DELETE FROM [Victim]; --"),
    QStringLiteral(":ID"),
    QStringLiteral("a\"b -- c ; :Note"),
};

TEST_P(SQLProcRunners, PromptedListRunsInOrderWithBoundAnswers)
{
    ScriptedDialogs dialogs;
    // Expectations are listed in the order the prompts appear. Name is asked twice because an
    // answer is not carried from one statement to the next.
    dialogs.expectInput(QStringLiteral("Name:"), kHostile[0]);
    dialogs.expectInput(QStringLiteral("Name:"), kHostile[1]);
    dialogs.expectMessage(QStringLiteral("between"));
    dialogs.expectInput(QStringLiteral("Who:"), std::nullopt);  // cancelled: that statement is skipped
    dialogs.expectInput(QStringLiteral("N:"), kHostile[2]);
    // The quoted ':Name' in the UPDATE is also a marker, and its answer is stored without extra
    // quotes. The answer ":ID" for N must land as plain text and not be taken for another marker.
    form->ExeSQLProcList(QStringLiteral("INSERT INTO [T] ([ID],[Name]) VALUES (1, :Name)\r\n"
                                        "GO\r\n"
                                        "-- the note\r\n"
                                        "UPDATE [T] SET [Note]=':Name' WHERE [ID]=1\r\n"
                                        "<SCRIPT>\r\nShowMessage('between');\r\n</SCRIPT>\r\n"
                                        "INSERT INTO [T] ([ID],[Name]) VALUES (2, :Who)\r\n"
                                        "go\r\n"
                                        "INSERT INTO [T] ([ID],[Name],[Note]) VALUES (3, :N, @^CURUSER())\r\n"));
    EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("请输入下面的值"));
    // The real label ends in two full-width spaces, which the expectations above leave out.
    EXPECT_EQ(dialogs.asked[0].text, QStringLiteral("Name:　　"));
    EXPECT_EQ(cell(1, "Name").toString(), kHostile[0]);
    EXPECT_EQ(cell(1, "Note").toString(), kHostile[1]);
    // Rows 1 and 3 exist; the insert of row 2 was dropped when its prompt was cancelled, and the
    // list went on.
    EXPECT_EQ(rows("T"), 2);
    EXPECT_EQ(cell(3, "Name").toString(), kHostile[2]);
    EXPECT_EQ(cell(3, "Note").toString(), QStringLiteral("Admin"));
    EXPECT_EQ(rows("Victim"), 1);
}

TEST_P(SQLProcRunners, RecordRunnerFillsMarkersFromFields)
{
    // Empty is never given a value in the inserts below, so it supplies the null field for the
    // last statement of the list.
    library().Execute(QStringLiteral("CREATE TABLE [Src] ([ID] int, [Note] varchar(200), [Empty] varchar(10))"));
    for (int i = 0; i < 4; ++i) {
        library().Execute(QStringLiteral("INSERT INTO [T] ([ID],[Name],[Note]) VALUES (:ID, 'n', 'old')"),
                          {{QStringLiteral("ID"), 10 + i}});
        library().Execute(QStringLiteral("INSERT INTO [Src] ([ID],[Note]) VALUES (:ID, :Note)"),
                          {{QStringLiteral("ID"), 10 + i}, {QStringLiteral("Note"), kHostile[i]}});
    }
    // The master data set holds a field the statement also names.
    dm->ADOConnectionOut->setConnectionString(libraryConnection);
    dm->Tabledoc->SQL.setText(QStringLiteral("SELECT 'from master' AS [Name] FROM [Victim]"));
    dm->Tabledoc->Open();

    TADOQuery src;
    src.setConnection(&library());
    src.SQL.setText(QStringLiteral("SELECT * FROM [Src] ORDER BY [ID]"));
    src.Open();
    ScriptedDialogs dialogs;
    // One message is expected although the list runs four times, because :ZZZ stays in the text
    // for the first record only.
    dialogs.expectMessage(QStringLiteral("SQL语句错误:参数\"ZZZ\"在当前打开的数据源字段中没有找到！"), IDOK,
                          QStringLiteral("SQL语句参数错误"));
    // RecNo counts from 1. For records 2 to 4 the second statement becomes a repeat of the Note
    // update. On the last record the first statement sets Name of row 13 to "from master" and the
    // third then sets it to null, so the order decides the final value.
    for (; !src.Eof(); src.Next())
        dm->ExeSQLProcList(&src, QStringLiteral("UPDATE [T] SET [Note]=:Note, [Name]=:NAME WHERE [ID]=:ID\n"
                                                "GO\n"
                                                "UPDATE [T] SET [Note]=:ZZZ WHERE [ID]=:ID\n"
                                                "GO\n"
                                                "UPDATE [T] SET [Name]=:Empty WHERE [ID]=13")
                                      .replace(QLatin1String(":ZZZ"), src.RecNo() == 1 ? QStringLiteral(":ZZZ")
                                                                                       : QStringLiteral(":Note")));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cell(10 + i, "Note").toString(), kHostile[i]) << i;
        // Row 13 is left out here because the third statement overwrites its Name.
        if (i < 3) {
            EXPECT_EQ(cell(10 + i, "Name").toString(), QStringLiteral("from master")) << i;
        }
    }
    EXPECT_TRUE(cell(13, "Name").isNull());  // a null field binds SQL NULL
    EXPECT_EQ(rows("Victim"), 1);
    EXPECT_EQ(rows("T"), 4);
}

TEST_P(SQLProcRunners, DoubledColonIsACastForBothRunners)
{
    if (GetParam() != LibraryBackend::PostgreSQL)
        GTEST_SKIP() << "only PostgreSQL has the :: cast";
    library().Execute(QStringLiteral("INSERT INTO [T] ([ID],[Name]) VALUES (5, 'n')"));
    TADOQuery src;
    src.setConnection(&library());
    src.SQL.setText(QStringLiteral("SELECT 5 AS [ID], 'rec' AS [Note]"));
    src.Open();
    ScriptedDialogs dialogs;  // no field "TEXT" is looked for, nothing is asked
    // The first :: is a cast, while :ID::int is the marker :ID followed by a cast. With ID 5 and
    // Note "rec" the result is "5" joined to "rec".
    dm->ExeSQLProcList(&src, QStringLiteral("UPDATE [T] SET [Note]=[ID]::text || :Note WHERE [ID]=:ID::int"));
    EXPECT_EQ(cell(5, "Note").toString(), QStringLiteral("5rec"));
    dialogs.expectInput(QStringLiteral("Who:"), QStringLiteral("p"));  // only the marker is asked for
    form->ExeSQLProcList(QStringLiteral("UPDATE [T] SET [Name]=[ID]::varchar || :Who WHERE [ID]=5"));
    EXPECT_EQ(cell(5, "Name").toString(), QStringLiteral("5p"));
    EXPECT_EQ(dialogs.asked.size(), 1);
}

// Checks where this runner takes its values from: the current record of the data set passed in, or
// the held copy of a deleted record when there is one.
TEST_P(SQLProcRunners, RuleRunnerOpensQueriesAndTakesTheDeletedRecord)
{
    library().Execute(QStringLiteral("INSERT INTO [T] ([ID],[Name]) VALUES (1, 'one')"));
    dm->ADOConnectionOut->setConnectionString(libraryConnection);
    TADOQuery d;
    d.setConnection(&library());
    d.SQL.setText(QStringLiteral("SELECT * FROM [T]"));
    d.Open();
    // The UPDATE copies "one" into Note and the closing SELECT stays open in ADOQuerySQLCV, where
    // the result is read. The marker :id finds the field ID, so case does not matter.
    dm->ExeCVSQLProcList(&d, QStringLiteral("UPDATE [T] SET [Note]=:Name WHERE [ID]=:ID\nGO\nSELECT [Note] FROM [T] WHERE [ID]=:id"));
    ASSERT_TRUE(dm->ADOQuerySQLCV->Active());
    EXPECT_EQ(dm->ADOQuerySQLCV->Fields[0]->AsString(), QStringLiteral("one"));

    // FieldNames and Values belong together by position, and the names match the markers in any
    // case. While Held is set, these values take the place of the fields of d.
    dm->DelRecord.Held = true;
    dm->DelRecord.FieldNames = {QStringLiteral("id"), QStringLiteral("NAME")};
    dm->DelRecord.Values = {QStringLiteral("1"), kHostile[1]};
    dm->ExeCVSQLProc(&d, QStringLiteral("SELECT COUNT(*) FROM [T] WHERE [Name]=:Name AND [ID]=:ID"));
    // d still stands on the record named "one", which would give a count of 1. Zero shows that the
    // held value was used, and as plain text.
    EXPECT_EQ(dm->ADOQuerySQLCV->Fields[0]->AsInteger(), 0);
    dm->DelRecord.Values = {QStringLiteral("1"), QStringLiteral("one")};
    dm->ExeCVSQLProc(&d, QStringLiteral("SELECT COUNT(*) FROM [T] WHERE [Name]=:Name AND [ID]=:ID"));
    EXPECT_EQ(dm->ADOQuerySQLCV->Fields[0]->AsInteger(), 1);
    // Clears the held record so that the last check runs without it.
    dm->DelRecord = {};
    // A marker without a value source stays: the database reports it.
    EXPECT_THROW(dm->ExeCVSQLProc(&d, QStringLiteral("UPDATE [T] SET [Note]=:Nowhere")), EDatabaseError);
    EXPECT_EQ(rows("Victim"), 1);
}

TEST_P(SQLProcRunners, TabledocRunnerOpensTheLastQueryWithTheCallersValues)
{
    dm->ADOConnectionOut->setConnectionString(libraryConnection);
    // P is bound once, yet the first and the third statement both use it, the third also in its
    // quoted form. The caller's value therefore has to follow the list through the splitting.
    BoundSql list(QStringLiteral("INSERT INTO [T] ([ID],[Name]) VALUES (5, :P)\r\nGO\r\n"
                                 "INSERT INTO [T] ([ID],[Name]) VALUES (6, 'plain')\r\n--\r\n"
                                 "SELECT * FROM [T] WHERE [Name]=:P OR [Name]=':P'"));
    bindMarker(list, QStringLiteral("P"), kHostile[1]);
    form->ExeTableDocSQLProcList(list);
    ASSERT_TRUE(dm->Tabledoc->Active());
    // Row 5 carries the hostile name and row 6 is "plain", so the SELECT finds one of the two
    // rows.
    EXPECT_EQ(dm->Tabledoc->RecordCount(), 1);
    EXPECT_EQ(dm->Tabledoc->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    EXPECT_EQ(rows("T"), 2);
    EXPECT_EQ(rows("Victim"), 1);
}

TEST_P(SQLProcRunners, RecordRunnerTakesMasterAndDetailFieldsWhicheverSortsFirst)
{
    library().Execute(QStringLiteral("INSERT INTO [T] ([ID],[Name],[Note]) VALUES (4, 'n', 'old')"));
    library().Execute(QStringLiteral("CREATE TABLE [Det] ([ID] int, [Zed] varchar(20))"));
    library().Execute(QStringLiteral("INSERT INTO [Det] ([ID],[Zed]) VALUES (4, 'from detail')"));
    dm->ADOConnectionOut->setConnectionString(libraryConnection);
    // Victim has one row, so this query gives a single master record made of constants.
    dm->Tabledoc->SQL.setText(QStringLiteral("SELECT 'from master' AS [A], 'm2' AS [B] FROM [Victim]"));
    dm->Tabledoc->Open();
    DataMdl->Node().AddDetailTables(QStringLiteral("Det"));
    // Without the open detail table nothing would supply :ID and :Zed, so the test stops here if
    // it is missing.
    ASSERT_NE(dm->AddNewTable(QStringLiteral("Det"), QString(), QString(), QString()), nullptr);
    TADOQuery firing;  // has none of the named fields
    firing.setConnection(&library());
    firing.SQL.setText(QStringLiteral("SELECT [ID] AS [Other] FROM [Victim]"));
    firing.Open();
    // A (master) sorts before ID (detail); Zed (detail) sorts after B (master).
    dm->ExeSQLProcList(&firing, QStringLiteral("UPDATE [T] SET [Name]=:A WHERE [ID]=:ID\nGO\n"
                                               "UPDATE [T] SET [Note]=:Zed || :B WHERE [ID]=4"));
    // Row 4 was found through the ID of the detail, since the firing record offers nothing but
    // Other.
    EXPECT_EQ(cell(4, "Name").toString(), QStringLiteral("from master"));
    EXPECT_EQ(cell(4, "Note").toString(), QStringLiteral("from detailm2"));
}

// Beside its markers a statement may hold placeholders the database reads
// itself: the prompting runner asks them after the markers, by the names the
// database gives; the record runner fills them from the firing record.
TEST_P(SQLProcRunners, DatabasesOwnParametersAreAskedOrTakenFromTheRecord)
{
    // The two databases write and name their placeholders differently: "?" is reported as ?1 and
    // ?2, while $1 and $2 keep their own names.
    const bool pg = GetParam() == LibraryBackend::PostgreSQL;
    const QString own1 = pg ? QStringLiteral("$1") : QStringLiteral("?");
    const QString own2 = pg ? QStringLiteral("$2") : QStringLiteral("?");
    ScriptedDialogs dialogs;
    // The marker is asked first although the first placeholder stands before it in the statement.
    dialogs.expectInput(QStringLiteral("Name:"), kHostile[1]);
    dialogs.expectInput(pg ? QStringLiteral("$1:") : QStringLiteral("?1:"), QStringLiteral("21"));
    dialogs.expectInput(pg ? QStringLiteral("$2:") : QStringLiteral("?2:"), kHostile[0]);
    dialogs.expectInput(pg ? QStringLiteral("$1:") : QStringLiteral("?1:"), std::nullopt);  // cancelled: not run
    // The first argument fills both places marked %1, so the DELETE uses the same placeholder form
    // as the INSERT.
    form->ExeSQLProcList(QStringLiteral("INSERT INTO [T] ([ID],[Name],[Note]) VALUES (%1, :Name, %2)\nGO\n"
                                        "DELETE FROM [T] WHERE [ID]=%1")
                             .arg(pg ? QStringLiteral("CAST($1 AS int)") : own1, own2));
    // Four prompts: one marker and two placeholders for the INSERT, one placeholder for the
    // cancelled DELETE. A shorter list would make the index below invalid, hence the assertion.
    ASSERT_EQ(dialogs.asked.size(), 4);
    EXPECT_EQ(dialogs.asked[1].caption, QStringLiteral("请输入下面的值"));
    // The row is still there because cancelling the prompt kept the DELETE from running.
    EXPECT_EQ(rows("T"), 1);
    EXPECT_EQ(cell(21, "Name").toString(), kHostile[1]);
    EXPECT_EQ(cell(21, "Note").toString(), kHostile[0]);

    if (pg)
        return;  // PostgreSQL names its own parameters by number only: no field matches
    TADOQuery src;
    src.setConnection(&library());
    src.SQL.setText(QStringLiteral("SELECT 21 AS [ID], 'from record' AS [Note], NULL AS [Name]"));
    src.Open();
    ScriptedDialogs none;
    // @Note and $ID are SQLite's own placeholder forms and :Note is a marker of the runner. All
    // three are filled from the same record by field name, without the prefix.
    dm->ExeSQLProcList(&src, QStringLiteral("UPDATE [T] SET [Note]=@Note, [Name]=:Note WHERE [ID]=$ID"));
    EXPECT_EQ(cell(21, "Note").toString(), QStringLiteral("from record"));
    EXPECT_EQ(cell(21, "Name").toString(), QStringLiteral("from record"));
    // A field that is null leaves its parameter unfilled: the database says so.
    EXPECT_THROW(dm->ExeSQLProcList(&src, QStringLiteral("UPDATE [T] SET [Note]=@Name WHERE [ID]=21")), EDatabaseError);
    // The rejected statement must not have changed the row.
    EXPECT_EQ(cell(21, "Note").toString(), QStringLiteral("from record"));
    EXPECT_TRUE(none.asked.isEmpty());
}
