// The record events of the node's data sets on a real library, on each data
// engine: the order of a save, refusals that keep the record, SQL rules of
// the stages, the change log, trigger fields, inserts, deletes and their
// cascade, and the transaction that holds a save or delete together.
#include "platform/errors.h"
#include "core/current_node.h"
#include "test_library.h"
#include "platform/editor/code_editor.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSplitter>
#include <QTextEdit>

namespace {

// The fixture puts a master table goods, a detail table lines and a log table steplog into a real
// library. Procedures, rules and triggers write into steplog, and the tests read the order of
// events from it.
class RecordEvents : public LibraryTest {
protected:
    ScriptedDialogs noUnexpectedBox;  // a box no test expects fails the test
    const QString lines = QStringLiteral("lines");
    // This stays null until openDetail() runs. Tests that change the detail's settings first
    // depend on the detail not being open yet.
    TADODataSet* detail = nullptr;

    void SetUp() override
    {
        LibraryTest::SetUp();
        // A skip or a fatal failure in the base setup returns from that function only, so it has
        // to be tested here before the library is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        TADOConnection& c = library();
        c.Execute(QStringLiteral("CREATE TABLE goods (id int IDENTITY(1,1) PRIMARY KEY CLUSTERED, code varchar(20),"
                                 " name varchar(50), qty int, price float, total float, small smallint, n int, q int)"));
        c.Execute(QStringLiteral("CREATE TABLE lines (lid int IDENTITY(1,1) PRIMARY KEY CLUSTERED, gid int, qty int)"));
        c.Execute(QStringLiteral("CREATE TABLE steplog (sid int IDENTITY(1,1) PRIMARY KEY CLUSTERED, step varchar(50),"
                                 " n int, q int)"));
        // Apple gets id 1 with qty 3 and Pear id 2 with qty 8. The columns total, small and q are
        // left NULL, which the tests on empty numbers need.
        c.Execute(QStringLiteral("INSERT INTO goods (code, name, qty, price, n) VALUES ('A1', 'Apple', 3, 1.5, 0)"));
        c.Execute(QStringLiteral("INSERT INTO goods (code, name, qty, price, n) VALUES ('P1', 'Pear', 8, 2, 0)"));
        // Apple gets two detail rows, lid 1 and 2, and Pear gets one. The cascade and scroll tests
        // count on these numbers.
        for (int g : {1, 1, 2})
            c.Execute(QStringLiteral("INSERT INTO lines (gid, qty) VALUES (:G, 1)"), {{QStringLiteral("G"), g}});
        SystemInfo.LibPath = dir.filePath(QStringLiteral("lib.Qel"));  // the log writes while a library is open
        // Refreshes do not wait, except in the test that sets its own time to measure the wait.
        dm->RefreshWaitMs = 0;
        dm->ADOConnectionOut->setConnectionString(libraryConnection);
        // The order makes First() land on Apple and Last() on Pear on both backends.
        dm->Tabledoc->SQL.setText(QStringLiteral("SELECT * FROM goods ORDER BY id"));
        dm->Tabledoc->Open();
        // The detail is just described here, with its link from gid to the master's id. Opening it
        // is left to the tests.
        DataMdl->Node().AddDetailTables(lines);
        DataMdl->Node().SetCurDetailTablesMasterFields(lines, QStringLiteral("id"));
        DataMdl->Node().SetCurDetailTablesIndexFieldNames(lines, QStringLiteral("gid"));
        DataMdl->Node().SetCurDetailTablesPageCaption(lines, QStringLiteral("明细"));
    }
    void TearDown() override
    {
        // The module can be missing when the base setup gave up early. The data sets are closed
        // here first, and the base teardown comes last, the reverse of SetUp.
        if (dm) {
            dm->Tabledoc->Close();
            for (TADODataSet* d : dm->DetailDataSets())
                dm->DelDetailTable(d->DesignerData);
        }
        LibraryTest::TearDown();
    }

    void openDetail() { detail = dm->AddNewTable(lines, QString(), QStringLiteral("id"), QStringLiteral("gid")); }

    // Sets columns of the node's Template row and reads the row again.
    void setNode(const QList<QPair<QString, QVariant>>& columns)
    {
        // A column name cannot be bound as a parameter, so it is put into the statement. The value
        // is bound, which lets an empty QVariant write NULL and so remove a procedure.
        for (const auto& c : columns)
            library().Execute(QStringLiteral("UPDATE [Template] SET [%1]=:V WHERE [ID]=1").arg(c.first),
                              {{QStringLiteral("V"), c.second}});
        openNode(1);
    }

    // The tests fill this by position, so the order of the members matters. By default a rule is
    // used for the master data set and touches it too.
    struct Rule {
        QString stage, type, sql;
        QString repFields = {};
        int mode = 0;
        QString hint = {};
        bool autoPost = false;
        QString usedFor = QStringLiteral("(主表)");
        QString touch = QStringLiteral("(主表)");
    };
    void addRule(const Rule& r)
    {
        library().Execute(QStringLiteral("INSERT INTO [RecSQLListCV] ([ID],[CVName],[CVType],[SQLList],[CSQLRepFieldList],"
                                         "[VRecEmptyHint],[VHintText],[UsedForTable],[TouchTable],[ExeTache],"
                                         "[CRecAutoPost]) VALUES (1,'r',:T,:S,:R,:M,:H,:U,:O,:E,:A)"),
                          {{"T", r.type}, {"S", r.sql}, {"R", r.repFields}, {"M", r.mode}, {"H", r.hint},
                           {"U", r.usedFor}, {"O", r.touch}, {"E", r.stage}, {"A", r.autoPost ? 1 : 0}});
        // Copying AutoID into ExeSort makes the rules run in the order they were added.
        library().Execute(QStringLiteral("UPDATE [RecSQLListCV] SET [ExeSort]=[AutoID]"));
        // The rows were inserted with plain SQL, so the open rules table has to be reopened to see
        // them.
        dm->TableSQLRecCV->Close();
        dm->TableSQLRecCV->Open();
    }

    // Each log row becomes one string and a NULL column is left out: step proc with n 3 and q 0
    // gives "proc 3 q=0", and with both NULL just "proc". An empty value and a 0 therefore look
    // different in the expectations.
    QStringList steps()
    {
        TADOQuery q;
        q.setConnection(&library());
        q.SQL.setText(QStringLiteral("SELECT step, n, q FROM steplog ORDER BY sid"));
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QString s = q.Fields[0]->AsString();
            if (!q.Fields[1]->IsNull())
                s += QLatin1Char(' ') + q.Fields[1]->AsString();
            if (!q.Fields[2]->IsNull())
                s += QStringLiteral(" q=") + q.Fields[2]->AsString();
            out << s;
        }
        return out;
    }
    int logRows(const QString& option)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM [SysLog] WHERE [OptionName]='%1'").arg(option)).toInt();
    }
    // This reads the database and not the data set, so a value that was typed but not saved does
    // not show.
    QVariant goods(const QString& column, int id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM goods WHERE id=%2").arg(column).arg(id));
    }
    TField* field(const char* name) { return dm->Tabledoc->FieldByName(QString::fromLatin1(name)); }
    bool pg() const { return GetParam() == LibraryBackend::PostgreSQL; }

    // Triggers that log each write of goods and each log row into steplog.
    void traceWrites()
    {
        // SQLite takes the trigger body inline, while PostgreSQL needs a function for each
        // trigger. Both fire after the write and put the same step names into steplog, so one
        // expected list serves both backends.
        if (!pg()) {
            library().Execute("CREATE TRIGGER trace_write AFTER UPDATE ON goods BEGIN "
                              "INSERT INTO steplog (step) VALUES ('write'); END");
            library().Execute("CREATE TRIGGER trace_log AFTER INSERT ON SysLog BEGIN "
                              "INSERT INTO steplog (step) VALUES ('log'); END");
            return;
        }
        for (const char* step : {"write", "log"})
            library().Execute(QStringLiteral("CREATE FUNCTION trace_%1() RETURNS trigger AS $$ BEGIN "
                                             "INSERT INTO steplog (step) VALUES ('%1'); RETURN NULL; END $$ "
                                             "LANGUAGE plpgsql").arg(QLatin1String(step)));
        library().Execute("CREATE TRIGGER trace_write AFTER UPDATE ON goods FOR EACH ROW EXECUTE FUNCTION trace_write()");
        library().Execute("CREATE TRIGGER trace_log AFTER INSERT ON syslog FOR EACH ROW EXECUTE FUNCTION trace_log()");
    }
};

TEST_P(RecordEvents, ASaveRunsItsStepsInOrderAndLogsAfterTheWrite)
{
    // The change log is switched on, since the test expects a log row.
    SystemInfo.InfoEdit = true;
    traceWrites();
    // n starts at 0 and rises by one with each run, so a logged n tells how many runs came before
    // that step.
    DataMdl->Node().CalcRuleLines = {QStringLiteral("n=n+1")};  // counts the rule runs
    // The detail's open procedure writes the refresh step, so reopening the detail shows up in the
    // list.
    DataMdl->Node().SetCurDetailTablesBeforeOpenProc(lines, QStringLiteral("INSERT INTO steplog (step) VALUES ('refresh')"));
    openDetail();
    setNode({{"SQLProcBefore", "INSERT INTO steplog (step, n, q) VALUES ('proc', :n, :q)"},
             {"SQLProcBeforeRefresh", lines},
             {"SQLProcAfter", "INSERT INTO steplog (step, n) VALUES ('after', :n)"}});
    addRule({QStringLiteral("记录保存前"), QStringLiteral("执行"),
             QStringLiteral("INSERT INTO steplog (step, n, q) VALUES ('rule', :n, :q)")});
    addRule({QStringLiteral("记录保存后"), QStringLiteral("执行"),
             QStringLiteral("INSERT INTO steplog (step, n) VALUES ('rule after', :n)")});
    // Opening the detail above already ran its procedure. The log is emptied so that it holds the
    // steps of the save alone.
    library().Execute(QStringLiteral("DELETE FROM steplog"));

    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(5);
    dm->Tabledoc->Post();
    // Two rule runs before the SQL rule, the empty q filled with 0 between
    // them, the third before the change log; the refresh before the write;
    // the log row once the write succeeded; then the after-save steps.
    EXPECT_EQ(steps(), QStringList({"rule 2 q=0", "proc 3 q=0", "refresh", "write", "log", "after 3", "rule after 3"}));
    // The stored n is 3 as well, so no calculation ran between the third run and the write.
    EXPECT_EQ(goods("n", 1).toInt(), 3);
    EXPECT_EQ(goods("q", 1).toInt(), 0);
    EXPECT_EQ(dm->Tabledoc->FieldByName("id")->AsInteger(), 1);  // back on the record after the re-read
}

TEST_P(RecordEvents, AFailingBeforeSaveProcedureLeavesNoLogRowAndNoWrite)
{
    SystemInfo.InfoEdit = true;
    // GO splits the text into two statements. The first succeeds and the second fails, so there is
    // something to take back.
    setNode({{"SQLProcBefore", "INSERT INTO steplog (step) VALUES ('proc')\nGO\nINSERT INTO nosuchtable VALUES (1)"}});
    addRule({QStringLiteral("记录保存前"), QStringLiteral("执行"), QStringLiteral("INSERT INTO steplog (step) VALUES ('rule')")});
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(5);
    EXPECT_THROW(dm->Tabledoc->Post(), EDatabaseError);
    // The save failed before its write, so the record is still being edited with the typed 5.
    EXPECT_EQ(dm->Tabledoc->State(), dsEdit);
    EXPECT_EQ(field("qty")->AsInteger(), 5);
    EXPECT_FALSE(library().InTransaction());
    EXPECT_EQ(goods("qty", 1).toInt(), 3);
    EXPECT_TRUE(steps().isEmpty());  // the rule's and the procedure's first statement taken back
    EXPECT_EQ(logRows("记录修改"), 0);

    // Once the procedure works, the same edit saves with everything.
    setNode({{"SQLProcBefore", "INSERT INTO steplog (step) VALUES ('proc')"}});
    // No new Edit() is needed: the record never left the edit state, and the same values are
    // posted again.
    dm->Tabledoc->Post();
    EXPECT_EQ(goods("qty", 1).toInt(), 5);
    // One entry for each step shows that the failed attempt left nothing behind.
    EXPECT_EQ(steps(), QStringList({"rule", "proc"}));
    EXPECT_EQ(logRows("记录修改"), 1);
}

TEST_P(RecordEvents, ARefusedSaveKeepsTheRecordInEditWithItsValues)
{
    DataMdl->Node().CalcRuleLines = {QStringLiteral("total=qty*price")};
    // The part before the dash labels the rule and the part after it is the condition; the message
    // below quotes the condition alone.
    DataMdl->Node().ValidRuleLines = {QStringLiteral("数量-qty>0")};
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(0);
    field("name")->setAsString(QStringLiteral("Apfel"));
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage(QStringLiteral("不符合条件:qty>0"), IDOK, QStringLiteral("验证失败"));
        // The user has already seen the message, so the post ends with EAbort and not with an
        // error of its own.
        EXPECT_THROW(dm->Tabledoc->Post(), EAbort);
    }
    EXPECT_EQ(dm->Tabledoc->State(), dsEdit);
    EXPECT_EQ(field("qty")->AsInteger(), 0);
    EXPECT_EQ(field("name")->AsString(), QStringLiteral("Apfel"));
    EXPECT_EQ(goods("name", 1).toString(), QStringLiteral("Apple"));

    // Just the quantity is corrected. The name typed before the refusal must still be there and is
    // saved with it.
    field("qty")->setAsInteger(4);
    dm->Tabledoc->Post();
    // The total is calculated again for the corrected quantity: 4 * 1.5 = 6.
    EXPECT_EQ(goods("total", 1).toDouble(), 6.0);
    EXPECT_EQ(goods("name", 1).toString(), QStringLiteral("Apfel"));
}

TEST_P(RecordEvents, WithoutAMainWindowASaveRunsTheNodesRulesOnMasterAndDetail)
{
    // The data module alone, as a script or a runner uses it: the node's
    // rules are its current node's, not a window's.
    form.reset();
    ASSERT_EQ(MainForm, nullptr);
    dm->Node().CalcRuleLines = {QStringLiteral("total=qty*price")};
    dm->Node().ValidRuleLines = {QStringLiteral("数量-qty>0")};
    // The detail has its own validation rule, kept in the node's detail tree and not in
    // ValidRuleLines.
    dm->Node().AddCurDetailTablesRVString(lines, QStringLiteral("明细数量-qty<10"));
    openDetail();
    struct Case {
        const char* name;
        TDataSet* dataSet;
        // 0 breaks the master's qty>0 and 12 breaks the detail's qty<10. Neither value breaks the
        // other rule, so the message tells which rule was applied.
        int refused;
        const char* message;
    } cases[] = {
        {"master", dm->Tabledoc, 0, "不符合条件:qty>0"},
        {"detail", detail, 12, "不符合条件:qty<10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.dataSet->Edit();
        c.dataSet->FieldByName(QStringLiteral("qty"))->setAsInteger(c.refused);
        {
            ScriptedDialogs dialogs;
            dialogs.expectMessage(QString::fromUtf8(c.message), IDOK, QStringLiteral("验证失败"));
            EXPECT_THROW(c.dataSet->Post(), EAbort);
        }
        EXPECT_EQ(c.dataSet->State(), dsEdit);  // the refusal keeps the record as typed
        EXPECT_FALSE(dm->ADOConnectionOut->InTransaction());
        // The refused record is given up here. A master left in edit would otherwise be posted as
        // soon as the detail is edited.
        c.dataSet->Cancel();
    }
    // All detail rows were created with qty 1, so any other value would be the refused 12.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM lines WHERE qty<>1")).toInt(), 0);

    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(4);
    dm->Tabledoc->Post();
    EXPECT_EQ(goods("qty", 1).toInt(), 4);
    EXPECT_EQ(goods("total", 1).toDouble(), 6.0);  // the calculation ran as well
}

TEST_P(RecordEvents, AWriteRefusedAfterTheBeforeSaveStepsTakesTheirWritesBackAtOnce)
{
    // A required field left empty is refused by the data set itself, after
    // the before-save procedure ran and before any write: the save's
    // transaction ends with the refusal, not later.
    setNode({{"SQLProcBefore", "INSERT INTO steplog (step) VALUES ('proc')"}});
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(5);
    // The data set checks required fields itself, so the refusal needs no help from the database.
    field("code")->Required = true;
    field("code")->Clear();
    EXPECT_THROW(dm->Tabledoc->Post(), EDatabaseError);
    // The test looks at once after the exception. A transaction left open until the next post
    // would hold the procedure's insert and would make that post join it.
    EXPECT_FALSE(dm->ADOConnectionOut->InTransaction());
    EXPECT_FALSE(library().InTransaction());
    EXPECT_TRUE(steps().isEmpty());  // the procedure's insert was taken back
    EXPECT_EQ(dm->Tabledoc->State(), dsEdit);
    field("code")->Required = false;
    field("code")->setAsString(QStringLiteral("A2"));
    dm->Tabledoc->Post();
    EXPECT_EQ(goods("code", 1).toString(), QStringLiteral("A2"));
    // The procedure ran twice, but its first insert was undone with the refused save, so one entry
    // remains.
    EXPECT_EQ(steps(), QStringList{QStringLiteral("proc")});
}

// The after-save steps read the saved record (the re-read master, the
// "记录保存后" rules), so they run once the save's transaction is committed:
// a failing after-save procedure reaches the caller without undoing the
// save or its log row, leaves no transaction open, and the next save works.
TEST_P(RecordEvents, AFailingAfterSaveProcedureIsReportedAndTheSaveStands)
{
    SystemInfo.InfoEdit = true;
    setNode({{"SQLProcAfter", "INSERT INTO steplog (step) VALUES ('after')\nGO\nINSERT INTO nosuchtable VALUES (1)"}});
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(5);
    EXPECT_THROW(dm->Tabledoc->Post(), EDatabaseError);
    EXPECT_FALSE(dm->ADOConnectionOut->InTransaction());
    EXPECT_FALSE(library().InTransaction());
    // The data set is back in browse although Post() threw. A caller must not take an exception
    // from Post() as proof that nothing was saved.
    EXPECT_EQ(dm->Tabledoc->State(), dsBrowse);
    EXPECT_EQ(goods("qty", 1).toInt(), 5);
    EXPECT_EQ(logRows("记录修改"), 1);
    // The first statement's row stays although the second failed, because no transaction covers
    // the after-save steps.
    EXPECT_EQ(steps(), QStringList{QStringLiteral("after")});

    // The empty value writes NULL and so removes the procedure before the next save.
    setNode({{"SQLProcAfter", QVariant()}});
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(6);
    dm->Tabledoc->Post();
    EXPECT_EQ(goods("qty", 1).toInt(), 6);
    EXPECT_EQ(logRows("记录修改"), 2);
}

// A write the database refuses only at its commit (here a deferred foreign
// key; a full disk does the same): the record stays in insert or edit with
// what was typed, a deleted record comes back, nothing is counted as saved,
// and once the cause is gone the same post stores it.
TEST_P(RecordEvents, ACommitTheDatabaseRefusesLeavesTheRecordAsTypedAndARetryStoresIt)
{
    TADOConnection& c = library();
    // SQLite does not enforce foreign keys on a connection until this is switched on. PostgreSQL
    // needs no such step.
    if (!pg())
        c.Execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    c.Execute(QStringLiteral("CREATE TABLE kinds (k varchar(5) PRIMARY KEY)"));
    // The deferred check lets the insert or update itself succeed and fails at the commit. An
    // immediate one would refuse the write earlier and miss the path under test.
    c.Execute(QStringLiteral("CREATE TABLE orders (id integer PRIMARY KEY, kind varchar(5) "
                             "REFERENCES kinds (k) DEFERRABLE INITIALLY DEFERRED)"));
    c.Execute(QStringLiteral("INSERT INTO kinds (k) VALUES ('A')"));
    c.Execute(QStringLiteral("INSERT INTO orders (id, kind) VALUES (1, 'A')"));
    TADOQuery* doc = dm->Tabledoc;
    auto reopen = [&](const char* sql) {
        doc->Close();
        doc->SQL.setText(QString::fromLatin1(sql));
        doc->Open();
    };
    auto rows = [&](const char* table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); };

    // A new record.
    reopen("SELECT * FROM orders ORDER BY id");
    doc->Append();
    doc->FieldByName(QStringLiteral("id"))->setAsInteger(2);
    doc->FieldByName(QStringLiteral("kind"))->setAsString(QStringLiteral("XX"));
    // XX is not in kinds, so the commit is refused. By then the row had been accepted, and the
    // data set must not treat it as stored.
    EXPECT_THROW(doc->Post(), EDatabaseError);
    EXPECT_EQ(doc->State(), dsInsert);
    EXPECT_EQ(doc->FieldByName(QStringLiteral("kind"))->AsString(), QStringLiteral("XX"));
    EXPECT_EQ(rows("orders"), 1);
    // This removes the cause from outside, and the same record is posted again without being
    // touched.
    c.Execute(QStringLiteral("INSERT INTO kinds (k) VALUES ('XX')"));
    ASSERT_NO_THROW(doc->Post());
    EXPECT_EQ(doc->State(), dsBrowse);
    // One old and one new record: the failed attempt must not leave a second copy of the new row
    // in the data set.
    EXPECT_EQ(doc->RecordCount(), 2);
    EXPECT_EQ(rows("orders"), 2);

    // A changed record.
    ASSERT_TRUE(doc->Locate(QStringLiteral("id"), 1));
    doc->Edit();
    doc->FieldByName(QStringLiteral("kind"))->setAsString(QStringLiteral("ZZ"));
    EXPECT_THROW(doc->Post(), EDatabaseError);
    EXPECT_EQ(doc->State(), dsEdit);
    EXPECT_EQ(doc->FieldByName(QStringLiteral("kind"))->AsString(), QStringLiteral("ZZ"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT kind FROM orders WHERE id = 1")).toString(), QStringLiteral("A"));
    // Cancelling goes back to the stored A. Had the failed post counted as saved, ZZ would have
    // become the value to return to.
    doc->Cancel();
    EXPECT_EQ(doc->FieldByName(QStringLiteral("kind"))->AsString(), QStringLiteral("A"));

    // A deleted record another table still points at.
    reopen("SELECT * FROM kinds ORDER BY k");
    ASSERT_TRUE(doc->Locate(QStringLiteral("k"), QStringLiteral("A")));
    const int before = doc->RecordCount();
    // Order 1 still points at kind A, so the delete is refused at the commit. The record has to
    // reappear and stay current.
    EXPECT_THROW(doc->Delete(), EDatabaseError);
    EXPECT_EQ(doc->RecordCount(), before);
    EXPECT_EQ(doc->FieldByName(QStringLiteral("k"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(rows("kinds"), 2);
    // The connection is usable: the next save goes in.
    doc->Append();
    doc->FieldByName(QStringLiteral("k"))->setAsString(QStringLiteral("B"));
    ASSERT_NO_THROW(doc->Post());
    // A and XX were there before, and B makes three.
    EXPECT_EQ(rows("kinds"), 3);
}

TEST_P(RecordEvents, AnEmptyIntegerIsSavedAs0AndASmallIntegerStaysEmpty)
{
    dm->Tabledoc->Append();
    field("name")->setAsString(QStringLiteral("Plum"));
    dm->Tabledoc->Post();
    // The id is generated by the database, so it is known after the post.
    const int id = field("id")->AsInteger();
    EXPECT_EQ(goods("qty", id).toInt(), 0);
    // A NULL also converts to 0, so the line above cannot tell the two apart. This one shows that
    // a 0 was stored.
    EXPECT_FALSE(goods("qty", id).isNull());
    EXPECT_EQ(goods("total", id).toDouble(), 0.0);
    EXPECT_TRUE(goods("small", id).isNull());
}

TEST_P(RecordEvents, ABeforeSaveSQLValidationRefusesADuplicateCode)
{
    // A row found by the query means refusal. The record's own id is left out, so an edit does not
    // collide with itself. On an insert :id is NULL and a comparison with NULL would match
    // nothing, so COALESCE turns it into 0, an id the table does not use.
    addRule({QStringLiteral("记录保存前"), QStringLiteral("验证"),
             QStringLiteral("SELECT id FROM goods WHERE code=:code AND id<>COALESCE(:id, 0)"), QString(), 0,
             QStringLiteral("编码已经存在！")});
    struct Case {
        const char* name;
        bool insert;
        const char* code;
        bool refused;
    };
    // The cases build on each other. The second one changes Apple's code to A2, and the fourth
    // adds the third row counted at the end.
    const Case cases[] = {
        {"an edit to another record's code", false, "P1", true},
        {"an edit to a new code", false, "A2", false},
        {"an insert with a used code", true, "P1", true},
        {"an insert with a new code", true, "K1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Tabledoc->First();
        if (c.insert)
            dm->Tabledoc->Append();
        else
            dm->Tabledoc->Edit();
        field("code")->setAsString(QString::fromLatin1(c.code));
        // For the cases that should be accepted no message is queued, so a box would be
        // unexpected.
        ScriptedDialogs dialogs;
        if (c.refused) {
            dialogs.expectMessage(QStringLiteral("编码已经存在！"), IDOK, QStringLiteral("验证提示"));
            EXPECT_THROW(dm->Tabledoc->Post(), EAbort);
            // The state is edit or insert depending on the case; what matters is that it is not
            // browse.
            EXPECT_NE(dm->Tabledoc->State(), dsBrowse);
            dm->Tabledoc->Cancel();
        } else {
            dm->Tabledoc->Post();
        }
        // A refused P1 is still there once, on Pear, and an accepted code is stored once.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM goods WHERE code='%1'").arg(c.code)).toInt(), 1);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM goods")).toInt(), 3);
}

TEST_P(RecordEvents, AnAfterSaveSQLCalculationWithAutoPostWritesOnceAndStops)
{
    SystemInfo.InfoEdit = true;
    Rule r{QStringLiteral("记录保存后"), QStringLiteral("计算"), QStringLiteral("SELECT qty*2 AS dbl FROM goods WHERE id=:id")};
    // The left side is the field to fill and the right side the column of the rule's result. DBL
    // finds dbl, so case is ignored.
    r.repFields = QStringLiteral("total-DBL");
    r.autoPost = true;
    addRule(r);
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(4);
    dm->Tabledoc->Post();
    EXPECT_EQ(goods("total", 1).toDouble(), 8.0);
    // The user's save stores qty 4, and the rule then sets total to 8 and saves again. That save
    // runs the rule once more, but 8 is already there, so there is nothing left to write.
    EXPECT_EQ(logRows("记录修改"), 2);  // the user's save and one automatic save
    EXPECT_EQ(dm->Tabledoc->State(), dsBrowse);
}

TEST_P(RecordEvents, ACalculationThatNeverSettlesIsStoppedByTheDepthGuard)
{
    // The result is one more than the stored total after every save, so each automatic save gives
    // the next one something to change.
    Rule r{QStringLiteral("记录保存后"), QStringLiteral("计算"),
           QStringLiteral("SELECT COALESCE(total, 0) + 1 AS nxt FROM goods WHERE id=:id")};
    r.repFields = QStringLiteral("total-nxt");
    r.autoPost = true;
    addRule(r);
    dm->Tabledoc->Edit();
    // Starting from 0 makes the total a counter of the automatic saves.
    field("total")->setAsFloat(0);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("自动保存已嵌套%1层").arg(TDataMdl::MaxAutoPostDepth), IDOK,
                          QStringLiteral("SQL方式计算与验证设置错误"));
    EXPECT_THROW(dm->Tabledoc->Post(), EAbort);
    // The user's save stores 0 and each nested save adds 1, so the total equals the limit. The
    // saves made before the guard stepped in are kept.
    EXPECT_EQ(goods("total", 1).toInt(), TDataMdl::MaxAutoPostDepth);
    EXPECT_EQ(dm->Tabledoc->State(), dsBrowse);
    EXPECT_FALSE(library().InTransaction());
}

TEST_P(RecordEvents, ARuleOnADataSetThatIsNotOpenIsReportedAndSkipped)
{
    Rule missing{QStringLiteral("记录保存前"), QStringLiteral("执行"), QStringLiteral("INSERT INTO steplog (step) VALUES ('x')")};
    // The rule belongs to the master but is to touch a data set that nobody opened.
    missing.touch = QStringLiteral("nosuchdetail");
    addRule(missing);
    addRule({QStringLiteral("记录保存前"), QStringLiteral("执行"), QStringLiteral("INSERT INTO steplog (step) VALUES ('next')")});
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(1);
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("触发数据源:\"nosuchdetail\"没有打开!"), IDOK,
                          QStringLiteral("SQL方式计算与验证设置错误"));
    // The faulty rule costs a message and nothing more: the post goes through and the next rule
    // still runs.
    dm->Tabledoc->Post();
    EXPECT_EQ(steps(), QStringList({"next"}));
}

TEST_P(RecordEvents, DeleteStageRulesSeeTheDeletedRecord)
{
    for (const char* stage : {"记录删除前", "记录删除后"})
        addRule({QString::fromUtf8(stage), QStringLiteral("执行"),
                 QStringLiteral("INSERT INTO steplog (step, n) VALUES (:name, :qty)")});
    dm->Tabledoc->First();
    dm->Tabledoc->Delete();
    // After the delete the cursor stands on Pear; the rules still saw Apple.
    EXPECT_EQ(field("name")->AsString(), QStringLiteral("Pear"));
    // Taken from the current record, the second entry would read "Pear 8". The values come from a
    // copy held for the length of the delete.
    EXPECT_EQ(steps(), QStringList({"Apple 3", "Apple 3"}));
    // The copy has to be released, or later rules would go on seeing Apple.
    EXPECT_FALSE(dm->DelRecord.Held);
}

TEST_P(RecordEvents, AMasterDeleteCascadesAndAFailingProcedureTakesItAllBack)
{
    SystemInfo.InfoEdit = true;
    DataMdl->Node().SetCurDetailTablesAutoMDO(lines, true);
    openDetail();
    // The detail shows Apple's two rows, which are the ones the cascade will take.
    ASSERT_EQ(detail->RecordCount(), 2);
    // The procedure's first statement succeeds and its second fails, so the undo has to cover its
    // own insert as well as the cascade.
    setNode({{"SQLProcDeleteBefore", "INSERT INTO steplog (step) VALUES ('proc')\nGO\nINSERT INTO nosuchtable VALUES (1)"}});
    dm->Tabledoc->First();
    EXPECT_THROW(dm->Tabledoc->Delete(), EDatabaseError);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM goods").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM lines WHERE gid=1").toInt(), 2);
    EXPECT_EQ(detail->RecordCount(), 2);  // the detail shows its rows again
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_EQ(logRows("记录删除"), 0);
    // The held copy is released on the failing path too.
    EXPECT_FALSE(dm->DelRecord.Held);

    setNode({{"SQLProcDeleteBefore", "INSERT INTO steplog (step) VALUES ('proc')"}});
    // The cursor is placed on Apple again before the retry, because setNode() and the failed
    // delete come in between.
    dm->Tabledoc->First();
    dm->Tabledoc->Delete();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM goods").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM lines").toInt(), 1);  // Pear's line stays
    EXPECT_EQ(steps(), QStringList({"proc"}));
    EXPECT_EQ(logRows("记录删除"), 3);  // two detail rows, then the master
    // Two of the three log entries name the detail by its page caption, so they can be told from
    // the master's.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [SysLog] WHERE [Item]='[node]节点\\[明细]从表'")).toInt(), 2);
}

TEST_P(RecordEvents, TriggerFieldsDecideWhetherTheProcedureRunsButNotTheRefresh)
{
    DataMdl->Node().SetCurDetailTablesBeforeOpenProc(lines, QStringLiteral("INSERT INTO steplog (step) VALUES ('refresh')"));
    openDetail();
    // The wait is long enough to measure, and it proves that the refresh happened even when the
    // procedure was passed over.
    dm->RefreshWaitMs = 60;
    struct Case {
        const char* fields;
        bool runs;
    };
    // An empty list lets the procedure run for any change. Otherwise one changed field from the
    // list is enough, with one name to a line. Names are compared exactly, so QTY does not stand
    // for qty.
    const Case cases[] = {{"", true}, {"qty", true}, {"price\nqty", true}, {"price", false}, {"QTY", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        setNode({{"SQLProcBefore", "INSERT INTO steplog (step) VALUES ('proc')"},
                 {"SQLProcBeforeFields", QString::fromLatin1(c.fields)},
                 {"SQLProcBeforeRefresh", lines}});
        // Opening and earlier rounds also write steps, so the log is emptied before each edit.
        library().Execute(QStringLiteral("DELETE FROM steplog"));
        dm->Tabledoc->First();  // a scroll clears the change marks
        dm->Tabledoc->Next();
        dm->Tabledoc->First();
        dm->Tabledoc->Edit();
        // Adding 1 makes sure that qty really changes in every round; writing the same value would
        // not.
        field("qty")->setAsInteger(field("qty")->AsInteger() + 1);
        QElapsedTimer t;
        t.start();
        dm->Tabledoc->Post();
        EXPECT_GE(t.elapsed(), 60);  // the refresh waited
        // The refresh is listed in both outcomes. The trigger fields hold back the procedure
        // alone.
        EXPECT_EQ(steps(), c.runs ? QStringList({"proc", "refresh"}) : QStringList({"refresh"}));
    }
}

TEST_P(RecordEvents, TheChangeLogNamesTheRecordAndItsChanges)
{
    // This first save leaves no log entry, but it sets the old value 4 that the logged change
    // below starts from.
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(4);
    dm->Tabledoc->Post();
    EXPECT_EQ(logRows("记录修改"), 0);  // logging off

    SystemInfo.InfoEdit = true;
    dm->Tabledoc->Edit();
    field("qty")->setAsInteger(5);
    field("code")->Clear();
    dm->Tabledoc->Post();
    // The entry names the record by its key and lists changed fields alone, in field order, with
    // (Null) for an emptied one. The query has no filter for one row, so it depends on this being
    // the sole change entry.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Detail] FROM [SysLog] WHERE [OptionName]='记录修改'")).toString(),
              QStringLiteral("记录标识:[id]=1\r\n修改的内容变动如下:\r\n[code]:A1->(Null)\r\n[qty]:4->5\r\n"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Item] FROM [SysLog] WHERE [OptionName]='记录修改'")).toString(),
              QStringLiteral("[node]节点\\主表"));

    dm->Tabledoc->Last();
    dm->Tabledoc->Delete();
    const QString deleted = scalar(QStringLiteral("SELECT [Detail] FROM [SysLog] WHERE [OptionName]='记录删除'")).toString();
    // Just the beginning is compared; the fields after name are not part of this check.
    EXPECT_TRUE(deleted.startsWith(QStringLiteral("删除的记录内容如下:\r\n[id]:2\r\n[code]:P1\r\n[name]:Pear\r\n")))
        << deleted.toStdString();
}

TEST_P(RecordEvents, InsertingWithShiftCopiesTheRecordAndRunsTheNewRecordRules)
{
    addRule({QStringLiteral("记录新增后"), QStringLiteral("执行"), QStringLiteral("INSERT INTO steplog (step) VALUES (:name)")});
    // The key state is read through a replaceable function, so no real key has to be pressed.
    dm->LeftShiftDown = [] { return true; };
    dm->Tabledoc->First();
    dm->Tabledoc->Insert();
    // The generated id is not copied. With it the new record would claim the key of the old one.
    EXPECT_TRUE(field("id")->IsNull());
    EXPECT_EQ(field("name")->AsString(), QStringLiteral("Apple"));
    EXPECT_EQ(field("qty")->AsInteger(), 3);
    // The rule logged Apple, so it ran after the values had been copied and can use them.
    EXPECT_EQ(steps(), QStringList({"Apple"}));
    dm->Tabledoc->Cancel();

    dm->LeftShiftDown = [] { return false; };
    // With the key up, the same call gives an empty record.
    dm->Tabledoc->Insert();
    EXPECT_TRUE(field("name")->IsNull());
    dm->Tabledoc->Cancel();

    setNode({{"NoAppend", 1}});
    // The refusal comes before the data set enters the insert state, so there is nothing to
    // cancel.
    EXPECT_THROW(dm->Tabledoc->Append(), EAbort);
    EXPECT_EQ(dm->Tabledoc->State(), dsBrowse);
}

TEST_P(RecordEvents, ADetailPostedUnderAnEditedMasterRunsItsProcedureWhateverItsFields)
{
    // gid is the one trigger field, and the test never changes it. The procedure can therefore run
    // for another reason only.
    DataMdl->Node().SetCurDetailTablesBeforePostProc(lines, QStringLiteral("INSERT INTO steplog (step, n) VALUES ('detail', :qty)"),
                                           QStringLiteral("gid"), {});
    openDetail();
    // Master in browse: the trigger field did not change, nothing runs.
    detail->Edit();
    detail->FieldByName("qty")->setAsInteger(7);
    detail->Post();
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_EQ(scalar("SELECT qty FROM lines WHERE lid=1").toInt(), 7);  // written at once

    // Master being edited: the detail's save runs its procedure.
    dm->Tabledoc->Edit();
    field("name")->setAsString(QStringLiteral("Apfel"));
    // The master is posted by this call, so it has to be put into edit again below while the
    // detail stays in edit.
    detail->Edit();  // posts the master first
    EXPECT_EQ(dm->Tabledoc->State(), dsBrowse);
    dm->Tabledoc->Edit();
    field("name")->setAsString(QStringLiteral("Apple"));
    detail->FieldByName("qty")->setAsInteger(8);
    detail->Post();
    // The detail's gid is as unchanged as before, yet the procedure ran, because the master was
    // being edited at the time.
    EXPECT_EQ(steps(), QStringList({"detail 8"}));
    // The detail is noted as having been posted while the master was still in edit.
    EXPECT_TRUE(dm->PendingDetailPosts.contains(detail->objectName()));
}

TEST_P(RecordEvents, AParameterisedDetailFollowsTheMasterWhenItScrolls)
{
    const QString statement = QStringLiteral("SELECT * FROM lines WHERE gid=:id");
    DataMdl->Node().AddDetailTables(statement);
    // The link fields are left empty. The detail depends on the :id in its statement, which is
    // filled from the master's current record.
    TADODataSet* d = dm->AddNewTable(statement, QString(), QString(), QString());
    dm->Tabledoc->First();
    // Apple has two rows and Pear one, so the count changes with each scroll. Going back to Apple
    // shows that the detail is read again and not just emptied.
    EXPECT_EQ(d->RecordCount(), 2);
    dm->Tabledoc->Next();
    EXPECT_EQ(d->RecordCount(), 1);
    dm->Tabledoc->First();
    EXPECT_EQ(d->RecordCount(), 2);
}

TEST_P(RecordEvents, AnOpenProcedureThatFailsIsShownAndTheDataOpens)
{
    setNode({{"SQLProcBeforeOpen", "INSERT INTO nosuchtable VALUES (1)"}});
    dm->Tabledoc->Close();
    // No exception is expected: a failing open procedure must not keep the user from the data.
    dm->Tabledoc->Open();
    EXPECT_TRUE(dm->Tabledoc->Active());
    // The error goes into the node's information memo together with the statement that failed.
    EXPECT_EQ(form->DBMemoCurNodeInfo()->toPlainText(), QStringLiteral("存储过程错误：\nINSERT INTO nosuchtable VALUES (1) "));
}

TEST_P(RecordEvents, TableSaveWritesTheMasterAndTheDetails)
{
    openDetail();
    dm->Tabledoc->Edit();
    field("name")->setAsString(QStringLiteral("Apfel"));
    // The detail is open but unchanged, so this call has the master alone to write.
    EXPECT_TRUE(dm->TableSave());
    EXPECT_EQ(goods("name", 1).toString(), QStringLiteral("Apfel"));
    detail->Edit();
    detail->FieldByName("qty")->setAsInteger(9);
    // Now the master is in browse and the detail is being edited; the same call has to reach it.
    EXPECT_TRUE(dm->TableSave());
    EXPECT_EQ(scalar("SELECT qty FROM lines WHERE lid=1").toInt(), 9);
    EXPECT_EQ(detail->State(), dsBrowse);
}

TEST_P(RecordEvents, TheGridStylesFormatsGoToTheFieldsWhenTheDataOpens)
{
    const QString m = QStringLiteral("(主表)"), v = QStringLiteral("Default");
    DataMdl->Node().SetMainDBGridColsEditMask(m, v, QStringLiteral("code"), QStringLiteral(">LL9;1;_"));
    DataMdl->Node().SetMainDBGridColsDispMask(m, v, QStringLiteral("price"), QStringLiteral("#,##0.00"));
    DataMdl->Node().SetMainDBGridColsDispMask(m, v, QStringLiteral("small"), QStringLiteral("#,##0.00"));
    // This format is set for the qty of lines. The master has a qty of its own, which must stay
    // without one.
    DataMdl->Node().SetMainDBGridColsDispMask(lines, v, QStringLiteral("qty"), QStringLiteral("0.0"));
    // The formats are applied on opening, so a data set that is already open has to be closed and
    // opened again.
    dm->Tabledoc->Close();
    dm->Tabledoc->Open();
    openDetail();
    EXPECT_EQ(field("code")->EditMask, QStringLiteral(">LL9;1;_"));
    EXPECT_EQ(field("price")->DisplayFormat, QStringLiteral("#,##0.00"));
    // A format was set for this field as well, so the empty result means that it was passed over
    // and not that it was missing.
    EXPECT_TRUE(field("small")->DisplayFormat.isEmpty());  // small integers take no display format
    EXPECT_TRUE(field("qty")->DisplayFormat.isEmpty());
    EXPECT_EQ(detail->FieldByName("qty")->DisplayFormat, QStringLiteral("0.0"));
}

TEST_P(RecordEvents, ASavedRuleWithoutAnOrderTakesItsAutoID)
{
    TDataSet* rules = dm->TableSQLRecCV;
    rules->Open();
    rules->Append();
    rules->FieldByName("CVName")->setAsString(QStringLiteral("新规则"));
    rules->Post();  // the new row's AutoID is known only now
    // The first post cannot fill the order, since the number it would copy is still to be
    // generated.
    EXPECT_TRUE(rules->FieldByName("ExeSort")->IsNull());
    rules->Edit();
    rules->FieldByName("Explain")->setAsString(QStringLiteral("说明"));
    rules->Post();
    EXPECT_EQ(rules->FieldByName("ExeSort")->AsInteger(), rules->FieldByName("AutoID")->AsInteger());
    // The query names no row, so it relies on this rule being the only one in the table.
    EXPECT_EQ(scalar("SELECT ExeSort FROM RecSQLListCV").toInt(), rules->FieldByName("AutoID")->AsInteger());
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordEvents, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

}  // namespace

TEST(DataModuleHighlighters, KeywordsAreNavyAndNotBoldCommentsGrayStringsGreen)
{
    // The colours are set by the data module itself, so neither a library nor a main window is
    // needed.
    TDataMdl dm;
    EXPECT_EQ(dm.SynPas.Language, TCodeLanguage::Pascal);
    EXPECT_EQ(dm.SynSQL.Language, TCodeLanguage::Sql);
    EXPECT_EQ(dm.SynPas.Colour(TCodeRole::Keyword), QColor(0, 0, 128));
    EXPECT_EQ(dm.SynPas.Colour(TCodeRole::Comment), QColor(Qt::gray));
    EXPECT_EQ(dm.SynSQL.Colour(TCodeRole::String), QColor(0, 128, 0));
    EXPECT_EQ(dm.SynSQL.Colour(TCodeRole::Number), QColor(128, 0, 128));
    // An editor given a highlighting draws in its colours, none of them bold.
    struct Case {
        const TCodeHighlighting* highlighting;
        TCodeRole role;
        QColor colour;
    };
    for (const Case& c : {Case{&dm.SynPas, TCodeRole::Keyword, QColor(0, 0, 128)},
                          Case{&dm.SynPas, TCodeRole::Comment, QColor(Qt::gray)},
                          Case{&dm.SynSQL, TCodeRole::Keyword, QColor(0, 0, 128)},
                          Case{&dm.SynSQL, TCodeRole::String, QColor(0, 128, 0)}}) {
        // A new editor for every case keeps the colours of one highlighting from being taken for
        // those of the next.
        TCodeEditor editor;
        editor.setHighlighting(*c.highlighting);
        EXPECT_EQ(editor.language(), c.highlighting->Language);
        EXPECT_EQ(editor.roleColour(c.role), c.colour) << int(c.role);
        EXPECT_FALSE(editor.roleBold(c.role)) << int(c.role);
    }
}
