// Filters, sorts, master/detail, batch updates and control notifications,
// run on every provider.
#include "db_fixture.h"

#include <QSignalSpy>

namespace {

// Walks the data set from First to Eof, so the result follows the current filter and sort. It
// leaves the cursor at the end; a test that needs a position checks it before the call or moves
// again.
QStringList names(TDataSet& ds, const char* field = "Name")
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(QString::fromLatin1(field))->AsString();
        ds.Next();
    }
    return out;
}

}  // namespace

// Gives each test four items whose identity keys run from 1 to 4 in insert order: apple, Banana,
// cherry 50% and O'Neil, with quantities 5, 12, 7 and 0.
class DbViewTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure returns from the base SetUp alone, so without this check the
        // code below would run with no open connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        createItems();
        addItem(QStringLiteral("apple"), 5, 1.5, true);
        addItem(QStringLiteral("Banana"), 12, 0.25, false);
        addItem(QStringLiteral("cherry 50%"), 7, 3, true);
        addItem(QStringLiteral("O'Neil"), 0, 10, false);
        // Only apple gets a date. The other three keep a null Made, which the IS NULL filters and
        // the date sort rely on.
        conn->Execute(QStringLiteral("UPDATE Items SET Made = :D WHERE Name = 'apple'"),
                      {{QStringLiteral("D"), QDateTime(QDate(2024, 1, 15), QTime(8, 0))}});
        q.setConnection(conn.get());
        q.SQL.setText(QStringLiteral("SELECT * FROM Items ORDER BY ID"));
        q.Open();
    }
    TADOQuery q;
};

TEST_P(DbViewTest, FiltersInTheAdoSyntaxSelectRows)
{
    struct Case { const char* filter; const char* expected; };
    // Names are expected in ID order. Comparisons ignore case, * works as a wildcard like %, a
    // doubled quote stands for one quote, and = NULL behaves as IS NULL, unlike in SQL. For the
    // combined case, quantities 5, 12 and 0 pass the parentheses and NOT then removes apple,
    // leaving Banana and O'Neil.
    const Case cases[] = {
        {"Qty > 5", "Banana,cherry 50%"},
        {"Qty >= 5 AND Flag = TRUE", "apple,cherry 50%"},
        {"Name LIKE 'b%' OR Name LIKE '*NEIL'", "Banana,O'Neil"},
        {"Name LIKE '%an%'", "Banana"},
        {"Name = 'o''neil'", "O'Neil"},
        {"Name LIKE '%50%%'", "cherry 50%"},
        {"(Qty < 6 OR Qty > 10) AND NOT Name = 'apple'", "Banana,O'Neil"},
        {"Price <= 1.5", "apple,Banana"},
        {"[Made] = #2024-01-15 08:00#", "apple"},
        {"Made > #2023/12/31#", "apple"},
        {"Made IS NULL AND Qty <> 0", "Banana,cherry 50%"},
        {"Made = NULL", "Banana,cherry 50%,O'Neil"},
        {"", "apple,Banana,cherry 50%,O'Neil"},
    };
    q.setFiltered(true);
    for (const Case& c : cases) {
        q.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(names(q).join(QLatin1Char(',')), QString::fromUtf8(c.expected)) << c.filter;
        EXPECT_EQ(q.RecordCount(), names(q).size()) << c.filter;
    }
    q.setFiltered(false);
    EXPECT_EQ(q.RecordCount(), 4);
}

TEST_P(DbViewTest, MalformedFilterIsAnErrorAndKeepsTheOldFilter)
{
    q.setFilter(QStringLiteral("Qty > 5"));
    q.setFiltered(true);
    // In order: a missing operand, a missing operator, an open parenthesis, an open quote, an
    // unknown field, and two values that do not fit the field's type.
    const char* bad[] = {"Qty >", "Qty 5", "(Qty > 5", "Name = 'open", "Nope = 1", "Qty = 'abc'", "Made = #yesterday#"};
    for (const char* b : bad) {
        EXPECT_THROW(q.setFilter(QString::fromLatin1(b)), EDatabaseError) << b;
        EXPECT_EQ(q.Filter(), QStringLiteral("Qty > 5")) << b;
        EXPECT_EQ(q.RecordCount(), 2) << b;
    }
}

TEST_P(DbViewTest, SortOrdersByFieldsAndKeepsTheCurrentRecord)
{
    q.Locate(QStringLiteral("Name"), QStringLiteral("cherry 50%"));
    q.setSort(QStringLiteral("Name"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("cherry 50%"));
    EXPECT_EQ(names(q), (QStringList{"apple", "Banana", "cherry 50%", "O'Neil"}));  // without regard to case
    q.setSort(QStringLiteral("Flag DESC, Qty ASC"));
    // True flags come first, then quantity rises within each group: 5 and 7, then 0 and 12.
    EXPECT_EQ(names(q), (QStringList{"apple", "cherry 50%", "O'Neil", "Banana"}));
    q.setSort(QStringLiteral("[Made] DESC"));
    EXPECT_EQ(names(q).first(), QStringLiteral("apple"));
    EXPECT_THROW(q.setSort(QStringLiteral("Nope")), EDatabaseError);
    q.setSort(QString());
    EXPECT_EQ(names(q), (QStringList{"apple", "Banana", "cherry 50%", "O'Neil"}));

    // The sort applies again to the columns of the next open.
    q.setSort(QStringLiteral("Qty DESC"));
    // This query has no ORDER BY, so the order 12, 7, 5, 0 comes from the sort set before it.
    q.SQL.setText(QStringLiteral("SELECT Qty, Name FROM Items"));
    q.Open();
    EXPECT_EQ(names(q), (QStringList{"Banana", "cherry 50%", "apple", "O'Neil"}));
}

TEST_P(DbViewTest, DetailFollowsItsMasterAndGetsTheLinkOnInsert)
{
    conn->Execute(QStringLiteral("CREATE TABLE Parts (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, ItemID int, Part varchar(20))"));
    conn->Execute(QStringLiteral("INSERT INTO Parts (ItemID, Part) VALUES (1, 'stem'), (1, 'seed'), (2, 'peel')"));
    TDataSource src;
    src.setDataSet(&q);
    TADOTable parts;
    parts.setConnection(conn.get());
    parts.setTableName(QStringLiteral("Parts"));
    parts.setMasterSource(&src);
    parts.setMasterFields(QStringLiteral("ID"));
    parts.setIndexFieldNames(QStringLiteral("ItemID"));
    int detailScrolls = 0;
    parts.AfterScroll = [&](TDataSet*) { ++detailScrolls; };
    parts.Open();
    EXPECT_EQ(parts.RecordCount(), 2);
    q.Next();
    EXPECT_EQ(parts.RecordCount(), 1);
    EXPECT_EQ(parts.FieldByName(QStringLiteral("Part"))->AsString(), QStringLiteral("peel"));
    EXPECT_GE(detailScrolls, 2);
    q.Next();
    EXPECT_TRUE(parts.IsEmpty());
    // ItemID is not set by the test. The link takes it from the master's current ID, 3, which the
    // check query then reads back from the database.
    parts.Append();
    parts.FieldByName(QStringLiteral("Part"))->setAsString(QStringLiteral("pit"));
    parts.Post();
    // countWhere reads Items, so this says the insert into Parts left the master's table at four
    // rows.
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 4);
    TADOQuery check;
    check.setConnection(conn.get());
    check.SQL.setText(QStringLiteral("SELECT ItemID FROM Parts WHERE Part='pit'"));
    check.Open();
    EXPECT_EQ(check.Fields[0]->AsInteger(), 3);

    // While the master's controls are disabled, the detail does not follow.
    q.DisableControls();
    // The master is on item 1, but the detail still holds the one part of item 3. Enabling the
    // controls makes it catch up with the two parts of item 1.
    q.First();
    EXPECT_EQ(parts.RecordCount(), 1);
    q.EnableControls();
    EXPECT_EQ(parts.RecordCount(), 2);

    // A master in insert state shows no details.
    q.Append();
    EXPECT_TRUE(parts.IsEmpty());
    q.Cancel();
    EXPECT_EQ(q.RecNo(), 4);  // back on the last item, which has no parts
    EXPECT_TRUE(parts.IsEmpty());
    q.Prior();
    EXPECT_EQ(parts.RecordCount(), 1);
}

TEST_P(DbViewTest, BatchUpdatesWriteOnlyOnUpdateBatchAndCancelRestores)
{
    TADOTable t;
    t.setConnection(conn.get());
    t.setTableName(QStringLiteral("Items"));
    t.setLockType(ltBatchOptimistic);
    t.setSort(QStringLiteral("ID"));
    t.Open();
    t.Edit();
    t.FieldByName(QStringLiteral("Qty"))->setAsInteger(100);
    t.Post();
    t.Next();
    t.Delete();
    t.Append();
    t.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("new"));
    t.Post();
    EXPECT_TRUE(t.HasPendingUpdates());
    // countWhere runs its own query, so it sees what is stored, not the edit, delete and insert
    // that t still holds back.
    EXPECT_EQ(countWhere(QStringLiteral("Qty=100 OR Name='new'")), 0);
    EXPECT_EQ(countWhere(QStringLiteral("1=1")), 4);

    t.CancelBatch();
    EXPECT_FALSE(t.HasPendingUpdates());
    EXPECT_EQ(t.RecordCount(), 4);
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Qty"))->AsInteger(), 5);

    t.Edit();
    t.FieldByName(QStringLiteral("Qty"))->setAsInteger(100);
    t.Post();
    t.Last();
    t.Delete();
    t.Append();
    t.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("new"));
    t.UpdateBatch();  // posts the open insert first
    EXPECT_FALSE(t.HasPendingUpdates());
    EXPECT_EQ(countWhere(QStringLiteral("Qty=100")), 1);
    EXPECT_EQ(countWhere(QStringLiteral("Name='new'")), 1);
    EXPECT_EQ(countWhere(QStringLiteral("Name='O''Neil'")), 0);
    // Keys 1 to 4 are taken, so a larger ID shows that the inserted record received its key from
    // the database.
    EXPECT_GT(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 4);

    // A batch that cannot be written as a whole writes nothing.
    t.First();
    t.Edit();
    t.FieldByName(QStringLiteral("Qty"))->setAsInteger(1);
    t.Post();
    t.Next();
    t.Edit();
    t.FieldByName(QStringLiteral("Qty"))->setAsInteger(2);
    t.Post();
    // Removing Banana behind t's back leaves its pending update without a row. The update of apple
    // could succeed alone, but Qty=1 must not be stored either.
    conn->Execute(QStringLiteral("DELETE FROM Items WHERE Name = 'Banana'"));
    EXPECT_THROW(t.UpdateBatch(), EDatabaseError);
    EXPECT_TRUE(t.HasPendingUpdates());
    EXPECT_EQ(countWhere(QStringLiteral("Qty=1")), 0);
}

TEST_P(DbViewTest, ControlsAreNotifiedUnlessDisabled)
{
    TDataSource src;
    src.setDataSet(&q);
    QSignalSpy data(&src, &TDataSource::DataChange);
    QSignalSpy state(&src, &TDataSource::StateChange);
    q.Next();
    EXPECT_EQ(data.count(), 1);
    q.Edit();
    EXPECT_EQ(state.count(), 1);
    q.FieldByName(QStringLiteral("Qty"))->setAsInteger(1);
    EXPECT_EQ(data.count(), 2);
    ASSERT_FALSE(data.last().isEmpty());
    EXPECT_EQ(data.last().at(0).value<TField*>(), q.FieldByName(QStringLiteral("Qty")));
    q.Post();
    // The count restarts here because the test does not fix how many signals Post sends.
    data.clear();
    q.DisableControls();
    q.First();
    q.Next();
    q.Next();
    EXPECT_EQ(data.count(), 0);
    q.EnableControls();
    EXPECT_GE(data.count(), 1);
}

TEST_P(DbViewTest, BookmarksAndLookupDoNotLoseThePlace)
{
    q.setRecNo(3);
    const TBookmark b = q.GetBookmark();
    q.First();
    q.GotoBookmark(b);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("cherry 50%"));
    // Lookup reads a value from another record without moving; RecNo must still be 3.
    EXPECT_EQ(q.Lookup(QStringLiteral("Name"), QStringLiteral("Banana"), QStringLiteral("Qty")).toInt(), 12);
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_TRUE(q.Locate(QStringLiteral("Name;Qty"), QVariantList{QStringLiteral("apple"), 5}));
    EXPECT_TRUE(q.Locate(QStringLiteral("Name"), QStringLiteral("ban"), loPartialKey | loCaseInsensitive));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Qty"))->AsInteger(), 12);
    // This deletes Banana, which stands before the bookmarked cherry 50%. The bookmark has to
    // survive the shift in record numbers from 3 to 2.
    q.Delete();
    EXPECT_TRUE(q.BookmarkValid(b));
}

INSTANTIATE_TEST_SUITE_P(Providers, DbViewTest, testing::Values(Provider::SQLite, Provider::PostgreSQL), ProviderName);
