// Data-set behaviour, run on every provider.
#include "db_fixture.h"

#include <QBuffer>
#include <functional>

namespace {

// Hands back an already open query that the caller owns, while the connection stays the caller's.
// The default text sorts by ID, so tests that add rows one after another can rely on record 1
// being the first one added. Each call runs its own SELECT, which lets a test compare what one
// data set wrote with what another reads.
std::unique_ptr<TADOQuery> openItems(TADOConnection* c, const QString& sql = QStringLiteral("SELECT * FROM Items ORDER BY ID"))
{
    auto q = std::make_unique<TADOQuery>();
    q->setConnection(c);
    q->SQL.setText(sql);
    q->Open();
    return q;
}

}  // namespace

TEST_P(DbTest, NavigatesWithEofBofRecNoAndMoveBy)
{
    createItems();
    for (const char* n : {"a", "b", "c"})
        addItem(QString::fromLatin1(n), 1);
    auto q = openItems(conn.get());
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);
    QStringList seen;
    // Next past the last record sets Eof without moving, which is what ends this loop: the third
    // Next leaves the position at record 3.
    while (!q->Eof()) {
        seen << q->FieldByName(QStringLiteral("Name"))->AsString();
        q->Next();
    }
    EXPECT_EQ(seen, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(q->RecNo(), 3);  // Eof stays on the last record
    // One step back from record 3 gives record 2, "b", and clears Eof. The lookup by "name" also
    // shows that field names ignore case.
    q->Prior();
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("b"));
    // MoveBy returns the steps really taken, with their sign. From record 2 only one step back
    // exists, so -5 is cut to -1 and Bof is set.
    EXPECT_EQ(q->MoveBy(-5), -1);
    EXPECT_TRUE(q->Bof());
    // Last sets Eof at once, without a further Next, so a loop on !Eof started here would not run
    // at all.
    q->Last();
    EXPECT_TRUE(q->Eof());
    q->setRecNo(2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("b"));
    // "C" finds the stored "c" only through loCaseInsensitive. A hit moves to the record found;
    // the miss below must leave the position where it was.
    EXPECT_TRUE(q->Locate(QStringLiteral("Name"), QStringLiteral("C"), loCaseInsensitive));
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_FALSE(q->Locate(QStringLiteral("Name"), QStringLiteral("zz")));
    EXPECT_EQ(q->RecNo(), 3);
}

TEST_P(DbTest, DeclaredTypesGiveFieldTypesAndValuesRoundTrip)
{
    createItems();
    TADOQuery q;
    q.setConnection(conn.get());
    q.SQL.setText(QStringLiteral("SELECT * FROM Items"));
    q.Open();
    // The column types of the Items table as the data set should report them. A size of 0 means
    // that the size is not compared for this field.
    struct Case { const char* field; TFieldType type; int size; };
    const Case cases[] = {{"ID", ftAutoInc, 0}, {"Name", ftWideString, 50}, {"Qty", ftInteger, 0}, {"Price", ftBCD, 4},
                          {"Flag", ftBoolean, 0}, {"Made", ftDateTime, 0}, {"Note", ftMemo, 0}, {"Pic", ftBlob, 0}};
    for (const Case& c : cases) {
        TField* f = q.FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->DataType(), c.type) << c.field << " is " << FieldTypeName(f->DataType()).toStdString();
        if (c.size) {
            EXPECT_EQ(f->Size(), c.size) << c.field;
        }
    }
    // The database assigns the ID, so the field refuses writes from the program.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("ID"))->ReadOnly);

    // A leap day with no milliseconds, so the value can be compared both as a date-time and in its
    // text form further down, which stops at seconds.
    const QDateTime made(QDate(2024, 2, 29), QTime(13, 45, 10));
    QByteArray pic;
    // One byte of each value from 0 to 255. A path that stops at a zero byte or converts the data
    // as text would change the array and fail the comparison.
    for (int i = 0; i < 256; ++i)
        pic.append(char(i));
    q.Append();
    // Holds characters outside ASCII and an apostrophe, so both the encoding and the passing of
    // quotes are exercised on the way to the database and back.
    q.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("节点 O'Brien"));
    q.FieldByName(QStringLiteral("Qty"))->setAsInteger(-7);
    q.FieldByName(QStringLiteral("Price"))->setAsFloat(12.5);
    q.FieldByName(QStringLiteral("Flag"))->setAsBoolean(true);
    q.FieldByName(QStringLiteral("Made"))->setAsDateTime(made);
    q.FieldByName(QStringLiteral("Note"))->setAsString(QStringLiteral("line1\r\nline2"));
    QBuffer buf(&pic);
    q.FieldByName(QStringLiteral("Pic"))->LoadFromStream(buf);
    q.Post();
    EXPECT_GT(q.FieldByName(QStringLiteral("ID"))->AsInteger(), 0);  // the auto-number came back

    // A second data set reads the row afresh; checking q itself would only show the values it
    // still holds in memory.
    auto r = openItems(conn.get());
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("节点 O'Brien"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Qty"))->AsInteger(), -7);
    EXPECT_DOUBLE_EQ(r->FieldByName(QStringLiteral("Price"))->AsFloat(), 12.5);
    EXPECT_TRUE(r->FieldByName(QStringLiteral("Flag"))->AsBoolean());
    EXPECT_EQ(r->FieldByName(QStringLiteral("Made"))->AsDateTime(), made);
    EXPECT_EQ(r->FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Pic"))->AsBytes(), pic);
    // The ID that q received on Post must be the one stored, or a later edit through q would look
    // for the wrong row.
    EXPECT_EQ(r->FieldByName(QStringLiteral("ID"))->AsInteger(), q.FieldByName(QStringLiteral("ID"))->AsInteger());
    // The text forms are fixed: a plain number, "True" for a flag, and year-month-day with a
    // 24-hour time for a date.
    EXPECT_EQ(r->FieldByName(QStringLiteral("Qty"))->AsString(), QStringLiteral("-7"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Flag"))->AsString(), QStringLiteral("True"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Made"))->AsString(), QStringLiteral("2024-02-29 13:45:10"));

    // Clear makes a value null and writes NULL.
    r->Edit();
    r->FieldByName(QStringLiteral("Qty"))->Clear();
    EXPECT_TRUE(r->FieldByName(QStringLiteral("Qty"))->IsNull());
    r->Post();
    // Counted in the database, since IsNull above only covers the record in memory. A cleared
    // number written as 0 would give a count of 0 here.
    EXPECT_EQ(countWhere(QStringLiteral("Qty IS NULL")), 1);
}

// Follows one data set through edit, insert and delete, and after each step asks the database
// itself through countWhere, so a change that stayed in memory would be noticed.
TEST_P(DbTest, EditInsertDeleteAreWrittenAtOnceByKey)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    addItem(QStringLiteral("b"), 2);
    auto q = openItems(conn.get());
    q->Edit();
    EXPECT_EQ(q->State(), dsEdit);
    q->FieldByName(QStringLiteral("Qty"))->setAsInteger(10);
    EXPECT_TRUE(q->Modified());
    q->Post();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(countWhere(QStringLiteral("Name='a' AND Qty=10")), 1);
    // The neighbouring row must keep its value: an update whose condition was too wide would have
    // set it to 10 as well.
    EXPECT_EQ(countWhere(QStringLiteral("Name='b' AND Qty=2")), 1);

    q->Insert();
    q->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("new"));
    // Cancel drops the new record before anything is sent, so both the data set and the table are
    // back to two rows.
    q->Cancel();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(countWhere(QStringLiteral("Name='new'")), 0);

    // Moves to "b", the row with the highest ID. Delete needs no Post: the row is gone from the
    // table when the call returns.
    q->Last();
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 1);

    // Moving away from an edit posts it.
    q->Append();
    q->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("c"));
    // First leaves the appended record, and that alone has to write it, without a call to Post.
    q->First();
    EXPECT_EQ(countWhere(QStringLiteral("Name='c'")), 1);
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST_P(DbTest, RowsWithoutKeyAreWrittenByOriginalValuesAndDuplicatesFail)
{
    // Without a key, the row to update can only be found by comparing the values it had when it
    // was read.
    conn->Execute(QStringLiteral("CREATE TABLE NoKey (A int NULL, B varchar(10) NULL)"));
    conn->Execute(QStringLiteral("INSERT INTO NoKey (A, B) VALUES (1, 'x')"));
    conn->Execute(QStringLiteral("INSERT INTO NoKey (A, B) VALUES (2, NULL)"));
    conn->Execute(QStringLiteral("INSERT INTO NoKey (A, B) VALUES (2, NULL)"));
    TADOTable t;
    t.setConnection(conn.get());
    t.setTableName(QStringLiteral("NoKey"));
    // Puts the row (1, 'x') first, so the first edit meets a row that is unique. The two equal
    // rows follow.
    t.setSort(QStringLiteral("A"));
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("B"))->setAsString(QStringLiteral("y"));
    t.Post();
    TADOQuery c;
    c.setConnection(conn.get());
    c.SQL.setText(QStringLiteral("SELECT A, B FROM NoKey WHERE B='y'"));
    c.Open();
    EXPECT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.FieldByName(QStringLiteral("A"))->AsInteger(), 1);

    // Two identical rows: an update would hit both, so nothing is written.
    t.Next();
    t.Edit();
    t.FieldByName(QStringLiteral("B"))->setAsString(QStringLiteral("z"));
    // Caught by hand rather than with EXPECT_THROW because the message matters: it must give the
    // number of matching rows.
    try {
        t.Post();
        FAIL() << "post of an ambiguous row succeeded";
    } catch (const EDatabaseError& e) {
        // Both rows are (2, NULL). Reaching a count of 2 means that NULL was matched as NULL; a
        // plain "B = NULL" is never true in SQL and would have found 0 rows.
        EXPECT_TRUE(e.message().contains(QStringLiteral("2 rows match"))) << e.message().toStdString();
    }
    EXPECT_EQ(t.State(), dsEdit);  // the edit stays for correction
    t.Cancel();
    c.Close();
    c.SQL.setText(QStringLiteral("SELECT * FROM NoKey WHERE B='z'"));
    c.Open();
    EXPECT_EQ(c.RecordCount(), 0);
}

// Covers bit columns holding NULL. With SQLite the field reads as false, with PostgreSQL it stays
// null, and in both cases the NULL in the table must survive an edit of another column.
TEST_P(DbTest, NullFlagsReadFalseOnTheEmbeddedLibraryAndStayNullOnPostgreSql)
{
    // No key: the write-back finds the row by its values, the flag among them.
    conn->Execute(QStringLiteral("CREATE TABLE Flags (Name varchar(10) NULL, F bit NULL, G bit NULL)"));
    // Leaves F and G out, so both are NULL in row 'n'; row 't' has real values for comparison.
    conn->Execute(QStringLiteral("INSERT INTO Flags (Name) VALUES ('n')"));
    conn->Execute(QStringLiteral("INSERT INTO Flags (Name, F, G) VALUES ('t', 1, 0)"));
    TADOTable t;
    t.setConnection(conn.get());
    t.setTableName(QStringLiteral("Flags"));
    t.setSort(QStringLiteral("Name"));
    t.Open();
    TField* f = t.FieldByName(QStringLiteral("F"));
    EXPECT_EQ(f->DataType(), ftBoolean);
    ASSERT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("n"));
    EXPECT_EQ(f->IsNull(), isPg());
    EXPECT_FALSE(f->AsBoolean());
    if (!isPg()) {
        // The variant is a real false, not an empty one, so code that looks only at AsVariant sees
        // no null either.
        EXPECT_EQ(f->AsVariant(), QVariant(false));
    }
    // A query over the table reads the same; an expression that is not a column keeps its null.
    auto q = openItems(conn.get(), QStringLiteral("SELECT F, NULL AS X FROM Flags WHERE Name='n'"));
    // The first column comes from the table's bit column and follows its rule. The second is a
    // bare NULL with no column behind it, so it is null on both providers.
    EXPECT_EQ(q->Fields[0]->IsNull(), isPg());
    EXPECT_TRUE(q->Fields[1]->IsNull());
    // The row holding nulls is still found when it is written back.
    t.Edit();
    // Only Name changes. To find the row, the write-back has to look for NULL in F and G, although
    // on SQLite F reads as false; searching for the value shown would match nothing.
    t.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("m"));
    t.Post();
    TADOQuery c;
    c.setConnection(conn.get());
    // F and G must still be NULL in the table: the false that was shown may not be written back
    // along with the new name.
    c.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM Flags WHERE Name='m' AND F IS NULL AND G IS NULL"));
    c.Open();
    EXPECT_EQ(c.Fields[0]->AsInteger(), 1) << "only the changed column is written";
    t.Edit();
    // Still the field object taken after the first Open, as the table has not been closed since.
    // After the reopening below, fields are looked up by name again.
    f->setAsBoolean(true);
    t.Post();
    t.Close();
    t.Open();
    // 'm' sorts before 't', so the reopened table stands on the row just edited, and Last then
    // goes to 't'.
    EXPECT_TRUE(t.FieldByName(QStringLiteral("F"))->AsBoolean());
    t.Last();
    EXPECT_TRUE(t.FieldByName(QStringLiteral("F"))->AsBoolean());
    // G was stored as 0 in this row, and a stored false must not turn into null on either
    // provider.
    EXPECT_FALSE(t.FieldByName(QStringLiteral("G"))->IsNull());
}

TEST_P(DbTest, LostUpdatesAndDeletedRowsAreErrorsNotSuccess)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    auto q = openItems(conn.get());
    // Removes the row behind the data set's back; q still holds its copy and does not know.
    conn->Execute(QStringLiteral("DELETE FROM Items"));
    q->Edit();
    q->FieldByName(QStringLiteral("Qty"))->setAsInteger(5);
    // The update matches 0 rows. Taking that as success would lose the user's change without a
    // word, so Post throws and the record stays in edit.
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    // Delete follows the same rule: no row was removed, so it throws. The Cancel before it is
    // needed to end the failed edit.
    EXPECT_THROW(q->Delete(), EDatabaseError);
    EXPECT_EQ(q->RecordCount(), 1);  // the row stays in the data set
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 0);
}

TEST_P(DbTest, ParametersAreBoundNeverPastedIntoText)
{
    createItems();
    // Pasted between quotes, this text would turn the condition into Name = 'x' OR 'x'='x', which
    // is true for each row. Bound as a value, it equals only the row that holds it.
    const QString hostile = QStringLiteral("x' OR 'x'='x");
    addItem(hostile, 1);
    addItem(QStringLiteral("'; DROP TABLE Items; --"), 2);
    addItem(QStringLiteral(":Y"), 3);
    TADOQuery q;
    q.setConnection(conn.get());
    // Shows what counts as a marker. ':X1' does, even inside quotes; the colon in '12:30' does
    // not, as a digit follows it, and :Z does not, as it stands in a comment.
    q.SQL.setText(QStringLiteral("SELECT * FROM Items WHERE Name = :Name AND Qty >= :Qty AND '12:30' <> ':X1' -- :Z"));
    ASSERT_EQ(q.Parameters.Count(), 3);  // Name, Qty and the quoted ':X1'
    EXPECT_EQ(q.Parameters[2]->Name, QStringLiteral("X1"));
    // Parameter names ignore case, like field names: "name" and "QTY" reach :Name and :Qty.
    q.Parameters.ParamByName(QStringLiteral("name"))->setValue(hostile);
    q.Parameters.ParamByName(QStringLiteral("QTY"))->setValue(1);
    q.Parameters.ParamByName(QStringLiteral("X1"))->setValue(QStringLiteral("12:30"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);  // '12:30' <> '12:30' is false
    q.Close();
    // A new value takes effect at the next Open. Now '12:30' <> 'other' is true, so the row whose
    // name equals the bound text comes through.
    q.Parameters.ParamByName(QStringLiteral("X1"))->setValue(QStringLiteral("other"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), hostile);
    q.Close();
    // A value that looks like a marker must not be scanned again: ":Y" is plain data here and
    // finds the third row, whose Qty of 3 also passes the limit of 1.
    q.Parameters.ParamByName(QStringLiteral("name"))->setValue(QStringLiteral(":Y"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 3);  // nothing dropped

    // A marker without a value is a clear error naming it.
    TADOQuery u;
    u.setConnection(conn.get());
    u.SQL.setText(QStringLiteral("SELECT * FROM Items WHERE ID = :Missing"));
    try {
        u.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Missing"))) << e.message().toStdString();
    }
    // The failed Open must not leave the query half open.
    EXPECT_FALSE(u.Active());
}

TEST_P(DbTest, RecordEventsRunInOrderAndAbortCancelsSilently)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    TADOQuery q;
    q.setConnection(conn.get());
    q.SQL.setText(QStringLiteral("SELECT * FROM Items"));
    QStringList log;
    // Makes a handler that appends the given name to the log. It keeps only the pointer to the
    // name, so pass string literals.
    auto on = [&](const char* name) { return [&log, name](TDataSet*) { log << QString::fromLatin1(name); }; };
    q.BeforeOpen = on("BeforeOpen");
    q.AfterOpen = on("AfterOpen");
    q.BeforeScroll = on("BeforeScroll");
    q.AfterScroll = on("AfterScroll");
    q.BeforeInsert = on("BeforeInsert");
    // Runs between BeforeInsert and AfterInsert, the place to fill in defaults. The 42 set here
    // also marks the new row for the count after the Close.
    q.OnNewRecord = [&](TDataSet* ds) {
        log << QStringLiteral("OnNewRecord");
        ds->FieldByName(QStringLiteral("Qty"))->setAsInteger(42);
    };
    q.AfterInsert = on("AfterInsert");
    q.BeforePost = on("BeforePost");
    q.AfterPost = on("AfterPost");
    q.BeforeEdit = on("BeforeEdit");
    q.AfterEdit = on("AfterEdit");
    q.BeforeCancel = on("BeforeCancel");
    q.AfterCancel = on("AfterCancel");
    q.BeforeDelete = on("BeforeDelete");
    q.AfterDelete = on("AfterDelete");
    q.BeforeClose = on("BeforeClose");
    q.AfterClose = on("AfterClose");
    q.Open();
    q.Append();
    q.Post();
    q.Edit();
    q.Cancel();
    q.Delete();
    q.Close();
    // The order is part of the contract. Open gives AfterScroll but no BeforeScroll, as there was
    // no record to leave. Append and Delete change the current record and so scroll; Post, Edit
    // and Cancel do not here. In a delete, AfterDelete comes before AfterScroll.
    EXPECT_EQ(log, (QStringList{"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeInsert", "BeforeScroll", "OnNewRecord",
                                "AfterInsert", "AfterScroll", "BeforePost", "AfterPost", "BeforeEdit", "AfterEdit",
                                "BeforeCancel", "AfterCancel", "BeforeDelete", "BeforeScroll", "AfterDelete",
                                "AfterScroll", "BeforeClose", "AfterClose"}));
    EXPECT_EQ(countWhere(QStringLiteral("Qty=42")), 0);  // inserted, then deleted

    // A before-post handler that aborts keeps the record in editing, unwritten.
    q.BeforePost = [](TDataSet*) { Abort(); };
    q.Open();
    q.Edit();
    q.FieldByName(QStringLiteral("Qty"))->setAsInteger(99);
    EXPECT_THROW(q.Post(), EAbort);
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(countWhere(QStringLiteral("Qty=99")), 0);
    q.BeforePost = nullptr;
    // The same Post now succeeds without the value being set again, so the edit had been kept in
    // full.
    q.Post();
    EXPECT_EQ(countWhere(QStringLiteral("Qty=99")), 1);

    // A post error handler may retry.
    int calls = 0;
    // Called when the database refuses a post. With daAbort the EDatabaseError reaches the caller
    // as EAbort, and the count of 1 shows that the post was not tried a second time.
    q.OnPostError = [&](TDataSet*, EDatabaseError&, TDataAction& action) {
        ++calls;
        action = daAbort;
    };
    // With the row gone, the next update matches nothing, which provides the error for the
    // handler.
    conn->Execute(QStringLiteral("DELETE FROM Items"));
    q.Edit();
    q.FieldByName(QStringLiteral("Qty"))->setAsInteger(5);
    EXPECT_THROW(q.Post(), EAbort);
    EXPECT_EQ(calls, 1);
}

TEST_P(DbTest, RecordWritersPutPendingInputIntoTheRecordFirst)
{
    // A control holding typed input (a grid's open cell editor) writes it
    // before the record is posted, left, refreshed or closed.
    createItems();
    addItem(QStringLiteral("a"), 1);
    addItem(QStringLiteral("b"), 2);
    struct Case {
        const char* name;
        std::function<void(TDataSet&)> action;
        bool stored;  // the typed value reaches the database
    };
    // Each action leaves or posts the record in its own way. Insert first posts the typed value
    // and opens a new record, which its Cancel then drops. Close is the exception: the input
    // reaches the record, but the open edit is discarded, not posted.
    const Case cases[] = {
        {"Post", [](TDataSet& ds) { ds.Post(); }, true},
        {"Next", [](TDataSet& ds) { ds.Next(); }, true},
        {"Requery", [](TDataSet& ds) { ds.Requery(); }, true},
        {"Insert", [](TDataSet& ds) { ds.Insert(); ds.Cancel(); }, true},
        {"Close", [](TDataSet& ds) { ds.Close(); }, false},
    };
    // Goes up by one for each case (10, 11, 12 and so on), so a value stored by an earlier case
    // cannot satisfy the count of a later one.
    int typed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = openItems(conn.get());
        QObject control;
        // Cleared by the writer before it touches the data set, so that further calls do nothing.
        // It still being true after the action would mean the writer was not asked.
        bool pending = true;
        q->AddRecordWriter(&control, [&] {
            if (!pending)
                return;
            pending = false;
            // The record may be in edit or insert already; only from browse does the writer have
            // to start an edit before it can set the field.
            if (q->State() == dsBrowse)
                q->Edit();
            q->FieldByName(QStringLiteral("Qty"))->setAsInteger(typed);
        });
        QVariant seenBeforeClose;
        // Reads the field while the data set is still open; after Close the value would be out of
        // reach.
        q->BeforeClose = [&](TDataSet* ds) { seenBeforeClose = ds->FieldByName(QStringLiteral("Qty"))->AsVariant(); };
        c.action(*q);
        EXPECT_FALSE(pending);
        EXPECT_EQ(countWhere(QStringLiteral("Qty=:Q"), {{"Q", typed}}), c.stored ? 1 : 0);
        // Only the Close case ends with the data set closed, so the value seen by the handler is
        // checked for that one alone.
        if (!q->Active()) {
            EXPECT_EQ(seenBeforeClose.toInt(), typed);  // a close handler sees what was typed
        }
        // seenBeforeClose is declared after q and therefore destroyed before it, so the handler
        // that refers to it must be off before q goes away.
        q->BeforeClose = nullptr;
        ++typed;
    }

    // A writer that refuses stops the post with the record in edit; a control
    // that is gone is not asked any more.
    auto q = openItems(conn.get());
    // Held by pointer so that the control can be destroyed in the middle of the test, while the
    // data set lives on.
    auto control = std::make_unique<QObject>();
    bool refuse = true;
    q->AddRecordWriter(control.get(), [&] {
        if (refuse)
            Abort();
    });
    q->Edit();
    q->FieldByName(QStringLiteral("Qty"))->setAsInteger(77);
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(countWhere(QStringLiteral("Qty=77")), 0);
    // refuse is still true, so the Post below can only succeed if the writer went away together
    // with its control.
    control.reset();
    q->Post();
    EXPECT_EQ(countWhere(QStringLiteral("Qty=77")), 1);
}

TEST_P(DbTest, BadInputGivesClearErrorsAndLeavesTheDataSetUsable)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    auto q = openItems(conn.get());
    q->Edit();
    try {
        // The conversion fails when the text is set, not later at Post, so the error can name the
        // field and the record keeps its old value of 1.
        q->FieldByName(QStringLiteral("Qty"))->setAsString(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Qty"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Qty"))->AsInteger(), 1);
    q->Cancel();
    // An unknown name is an error, not a null pointer, so callers can use the result directly.
    EXPECT_THROW(q->FieldByName(QStringLiteral("Nope")), EDatabaseError);
    EXPECT_THROW(q->FieldByName(QStringLiteral("Qty"))->setAsInteger(3), EDatabaseError);  // not in edit mode
    EXPECT_THROW(q->FieldByName(QStringLiteral("ID"))->setAsInteger(3), EDatabaseError);

    TADOQuery missing;
    missing.setConnection(conn.get());
    missing.SQL.setText(QStringLiteral("SELECT * FROM NoSuchTable"));
    try {
        missing.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    EXPECT_FALSE(missing.Active());
    // The connection still answers after the failed statement, and the table is as it was.
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 1);
}

TEST_P(DbTest, TransactionGuardRollsBackUnlessCommitted)
{
    createItems();
    {
        // Leaves its block without commit, so the destructor rolls the insert back.
        TransactionGuard g(*conn);
        addItem(QStringLiteral("gone"), 1);
    }
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 0);
    {
        TransactionGuard g(*conn);
        addItem(QStringLiteral("kept"), 1);
        {
            // Not committed either, but only its own insert is undone: "kept" lies before the
            // savepoint and is committed by the outer guard, which gives the count of 1.
            TransactionGuard inner(*conn);  // a savepoint
            addItem(QStringLiteral("inner"), 1);
        }
        g.commit();
    }
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 1);
    EXPECT_FALSE(conn->InTransaction());
}

TEST_P(DbTest, ConnectionsSharingASessionShareItsTransaction)
{
    createItems();
    TADOConnection a, b;
    // Set before either connection opens; together with the equal connection string it makes a and
    // b use one session.
    a.ShareSession = b.ShareSession = true;
    a.setConnectionString(connectionString());
    b.setConnectionString(connectionString());
    a.Open();
    b.Open();
    // Counts through the given connection, so rows that its session has not committed yet are
    // included.
    auto countOn = [](TADOConnection& c) {
        TADOQuery q;
        q.setConnection(&c);
        q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM Items"));
        q.Open();
        return q.Fields[0]->AsInteger();
    };
    {
        TransactionGuard g(a);
        b.Execute(QStringLiteral("INSERT INTO Items (Name, Qty) VALUES ('b', 1)"));  // no wait for a's lock
        EXPECT_TRUE(b.InTransaction());
        // The row was inserted through b and is not committed, yet a sees it, as both work in the
        // same transaction.
        EXPECT_EQ(countOn(a), 1);
        // Closing one connection of the session leaves the other's transaction.
        b.Close();
        EXPECT_TRUE(a.InTransaction());
    }
    EXPECT_EQ(countOn(a), 0);  // rolled back with a's guard
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 0);

    // Nested BeginTrans levels are savepoints of the one session.
    b.Open();
    // BeginTrans returns the nesting depth. a gets 1 and b then gets 2, because the depth belongs
    // to the session and not to the connection object.
    EXPECT_EQ(a.BeginTrans(), 1);
    a.Execute(QStringLiteral("INSERT INTO Items (Name, Qty) VALUES ('outer', 1)"));
    EXPECT_EQ(b.BeginTrans(), 2);
    b.Execute(QStringLiteral("INSERT INTO Items (Name, Qty) VALUES ('inner', 1)"));
    // Undoes level 2 only, so 'inner' goes. The commit through a then ends level 1 and stores
    // 'outer'.
    b.RollbackTrans();
    a.CommitTrans();
    EXPECT_FALSE(a.InTransaction());
    EXPECT_EQ(countWhere(QStringLiteral("Name='outer'")), 1);
    EXPECT_EQ(countWhere(QStringLiteral("Name='inner'")), 0);

    // Without the flag a connection keeps its own session.
    TADOConnection own;
    own.setConnectionString(connectionString());
    own.Open();
    // Declared after own and so destroyed first; it is never committed, so the row 'x' does not
    // stay in the table.
    TransactionGuard g(a);
    a.Execute(QStringLiteral("INSERT INTO Items (Name, Qty) VALUES ('x', 1)"));
    EXPECT_FALSE(own.InTransaction());
}

TEST_P(DbTest, TableNamesListUserTablesAndTablesOpenByName)
{
    createItems();
    // The space makes the brackets necessary. PostgreSQL itself does not accept names in brackets,
    // so the text has to be translated on the way there.
    conn->Execute(QStringLiteral("CREATE TABLE [My Table] (A int)"));
    QStringList names;
    conn->GetTableNames(names);
    // Sorted here, so the test does not depend on the order in which the database lists its
    // tables.
    names.sort(Qt::CaseInsensitive);
    if (isPg())
        EXPECT_EQ(names, (QStringList{"items", "my table"}));
    else
        EXPECT_EQ(names, (QStringList{"Items", "My Table"}));
    TADODataSet ds;
    ds.setConnection(conn.get());
    // A bare table name, with its space and without brackets, opens the whole table. The same
    // property takes a SELECT further down.
    ds.setCommandText(QStringLiteral("My Table"));
    ds.Open();
    ds.Append();
    ds.FieldByName(QStringLiteral("A"))->setAsInteger(4);
    ds.Post();
    ds.Close();
    ds.setCommandText(QStringLiteral("SELECT A FROM [My Table] WHERE A = 4"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
}

// PostgreSQL cannot store U+0000 in text, and libpq would send the value cut
// at it ("a\0b" as "a"): a bound statement and a record post with such a
// text fail, naming the parameter, and nothing is sent. SQLite keeps it whole.
TEST_P(DbTest, TextHoldingNulIsKeptWholeOrRefused)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    // The two ways a text reaches the database: as a bound value of a statement, and as a field of
    // a posted record.
    auto update = [&] {
        conn->Execute(QStringLiteral("UPDATE Items SET Name = :Name WHERE Qty = 1"), {{QStringLiteral("Name"), nul}});
    };
    auto post = [&] {
        auto q = openItems(conn.get());
        q->Append();
        q->FieldByName(QStringLiteral("Name"))->setAsString(nul);
        q->FieldByName(QStringLiteral("Qty"))->setAsInteger(2);
        q->Post();
    };
    if (!isPg()) {
        update();
        post();
        // Two rows hold the text: the one renamed by the update and the one added by the post.
        EXPECT_EQ(countWhere(QStringLiteral("Name = :N"), {{QStringLiteral("N"), nul}}), 2);
        return;
    }
    // The update has a single parameter, so its number is known, and the space after "$1" keeps
    // "$10" from matching. For the post only the prefix is checked, as the number depends on how
    // the insert lists its columns. Both lambdas are wrapped in std::function because the list
    // needs elements of one type.
    for (const auto& [attempt, parameter] : {std::pair{std::function<void()>(update), "parameter $1 "},
                                             std::pair{std::function<void()>(post), "parameter $"}}) {
        try {
            attempt();
            // ADD_FAILURE records the failure and goes on, where FAIL would leave the test before
            // the second attempt.
            ADD_FAILURE() << "a text holding U+0000 was sent";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(parameter))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("U+0000"))) << e.message().toStdString();
        }
    }
    // Still one row, so the post added nothing; the next line shows that the update did not
    // shorten or replace the name.
    EXPECT_EQ(countWhere(QStringLiteral("1 = 1")), 1);
    EXPECT_EQ(countWhere(QStringLiteral("Name = 'a' AND Qty = 1")), 1);
}

// Runs each DbTest test once per provider, including the tests defined below this line.
// ProviderName supplies the suffix that tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(Providers, DbTest, testing::Values(Provider::SQLite, Provider::PostgreSQL), ProviderName);

// The database tells which placeholders of its own a statement holds; the
// ":Name" markers are not among them, nothing is run by asking, and a command
// or query then binds both kinds together in the database's order.
TEST_P(DbTest, RefreshedParametersAreTheDatabasesOwnAndBindBesideTheMarkers)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    // Each case has a text and expected names per provider, as the placeholders differ: ? and @Qty
    // for SQLite, $1 for PostgreSQL.
    struct Case {
        const char* sqlite;
        const char* pg;
        QStringList sqliteNames;
        QStringList pgNames;
    };
    // Unnamed placeholders are reported by position, ?1 and ?2, and the :N between them takes no
    // number. What stands inside quotes, such as '@x ?', is not reported.
    const Case cases[] = {
        {"UPDATE [Items] SET [Qty]=:Q", "UPDATE [Items] SET [Qty]=:Q", {}, {}},
        {"UPDATE [Items] SET [Qty]=? WHERE [Name]=:N AND [Qty]=?", "UPDATE [Items] SET [Qty]=$1 WHERE [Name]=:N AND [Qty]=$2",
         {QStringLiteral("?1"), QStringLiteral("?2")}, {QStringLiteral("$1"), QStringLiteral("$2")}},
        {"UPDATE [Items] SET [Qty]=@Qty WHERE [Name]=':N' AND [Note]='@x ?'", "UPDATE [Items] SET [Qty]=$1 WHERE [Name]=':N'",
         {QStringLiteral("@Qty")}, {QStringLiteral("$1")}},
    };
    for (const Case& c : cases) {
        TADOCommand cmd;
        cmd.setConnection(conn.get());
        cmd.setCommandText(QString::fromUtf8(isPg() ? c.pg : c.sqlite));
        cmd.RefreshParameters();
        QStringList names;
        // reported() holds only the placeholders the database named, apart from the markers found
        // in the text.
        for (TParameter* p : cmd.Parameters.reported())
            names << p->Name;
        EXPECT_EQ(names, isPg() ? c.pgNames : c.sqliteNames) << c.sqlite;
        EXPECT_EQ(countWhere(QStringLiteral("[Qty]=1")), 1) << "asking runs nothing";
    }

    // Markers before, between and after the database's own placeholders.
    TADOCommand cmd;
    cmd.setConnection(conn.get());
    // The CASTs give PostgreSQL a type for each placeholder; an operator between two untyped ones
    // would leave it nothing to derive the types from.
    cmd.setCommandText(isPg() ? QStringLiteral("UPDATE [Items] SET [Qty]=CAST(:A AS int) + CAST($1 AS int), [Note]=CAST(:B AS text) || CAST($2 AS text) WHERE [Name]=:N")
                              : QStringLiteral("UPDATE [Items] SET [Qty]=:A + ?, [Note]=:B || ? WHERE [Name]=:N"));
    // Set before RefreshParameters and not again afterwards, so the refresh has to leave the
    // markers' values alone.
    cmd.Parameters.ParamByName(QStringLiteral("A"))->setValue(10);
    cmd.Parameters.ParamByName(QStringLiteral("B"))->setValue(QStringLiteral("x"));
    cmd.Parameters.ParamByName(QStringLiteral("N"))->setValue(QStringLiteral("a"));
    cmd.RefreshParameters();
    ASSERT_EQ(cmd.Parameters.reported().size(), 2);
    EXPECT_THROW(cmd.Execute(), EDatabaseError);  // the database's own are not filled yet
    cmd.Parameters.reported()[0]->setValue(5);
    cmd.Parameters.reported()[1]->setValue(QStringLiteral("y"));
    EXPECT_EQ(cmd.Execute(), 1);
    // 10 + 5 gives 15 and 'x' with 'y' gives 'xy'. Values bound in the wrong order would give
    // another sum or text, or miss the row.
    EXPECT_EQ(countWhere(QStringLiteral("[Qty]=15 AND [Note]='xy'")), 1);

    // The same for a query that is opened.
    TADOQuery q;
    q.setConnection(conn.get());
    q.SQL.setText(isPg() ? QStringLiteral("SELECT [Name] FROM [Items] WHERE [Qty]=CAST($1 AS int) AND [Name]=:N")
                         : QStringLiteral("SELECT [Name] FROM [Items] WHERE [Qty]=? AND [Name]=:N"));
    q.Parameters.ParamByName(QStringLiteral("N"))->setValue(QStringLiteral("a"));
    q.RefreshParameters();
    ASSERT_EQ(q.Parameters.reported().size(), 1);
    // 15 is the Qty left by the command above, so this part depends on that update.
    q.Parameters.reported()[0]->setValue(15);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
}

// A data set can tell that the rows it read are still the database's: any
// change by anyone, of a row or a table, ends that. PostgreSQL cannot tell,
// so there the rows are never taken as unchanged.
TEST_P(DbTest, RowsCountAsUnchangedOnlyUntilAnyoneChangesTheData)
{
    createItems();
    addItem(QStringLiteral("a"), 1);
    struct Case {
        const char* name;
        std::function<void(TADOQuery&)> change;
    };
    // Changes from different sides. Each leaves exactly one row in Items, which the count at the
    // start of the next round relies on.
    const Case cases[] = {
        {"a row through the same connection",
         [&](TADOQuery&) { conn->Execute(QStringLiteral("UPDATE Items SET Qty = Qty + 1")); }},
        {"a row through another connection",
         [&](TADOQuery&) {
             TADOConnection other;
             other.setConnectionString(connectionString());
             other.Open();
             other.Execute(QStringLiteral("UPDATE Items SET Qty = Qty + 1"));
         }},
        {"a change rolled back", [&](TADOQuery&) {
             // The guard undoes the delete, so the rows are the same as before. They still no
             // longer count as unchanged: the answer may err towards "changed", not the other way.
             TransactionGuard g(*conn);
             conn->Execute(QStringLiteral("DELETE FROM Items"));
         }},
        {"a new table", [&](TADOQuery&) { conn->Execute(QStringLiteral("CREATE TABLE Other (A int)")); }},
        {"the data set's own post",
         [](TADOQuery& q) {
             q.Edit();
             q.FieldByName(QStringLiteral("Qty"))->setAsInteger(9);
             q.Post();
         }},
        {"closing", [](TADOQuery& q) { q.Close(); }},
    };
    for (const Case& c : cases) {
        // Removes the table left by the "new table" case. It has to come before the query is
        // opened, as dropping a table is itself a change.
        conn->Execute(QStringLiteral("DROP TABLE IF EXISTS Other"));
        auto q = openItems(conn.get());
        EXPECT_EQ(q->UnchangedSinceOpen(), !isPg()) << c.name;
        // Reading changes nothing.
        EXPECT_EQ(countWhere(QStringLiteral("1=1")), 1);
        // The returned query is destroyed at once; opening and closing another reader must not
        // count as a change.
        openItems(conn.get(), QStringLiteral("SELECT * FROM Items WHERE Qty > 0"));
        EXPECT_EQ(q->UnchangedSinceOpen(), !isPg()) << c.name;
        c.change(*q);
        EXPECT_FALSE(q->UnchangedSinceOpen()) << c.name;
        // Opened again, the rows are the database's again.
        q->Close();
        // Runs the same query object again, so the comparison starts anew from this Open. In the
        // "closing" case the Close before it meets a data set that is already closed.
        q->Open();
        EXPECT_EQ(q->UnchangedSinceOpen(), !isPg()) << c.name;
    }
}
