// Running one exchange on SQLite and PostgreSQL: typed copies, key mode,
// the map by name, and a failing row that leaves the target as it was.
#include "exchange/local_exchange.h"
#include "exchange_fixture.h"

#include <QDateTime>

namespace {

// Holds both sides of an exchange as members, so a test can open them, run, close and run again.
// Tests write their rows through library() and other, and check the result through other rather
// than through the target data set, which shows what really reached the database.
class ExchangeRun : public ExchangeTest {
protected:
    TADOConnection sourceConnection, targetConnection;
    TADODataSet source, target;

    // Opens the library's table `from` as the source and the other
    // database's table `to` as the target.
    void openSides(const QString& from, const QString& to)
    {
        // Answers a question for a parameter with no value; the sides opened here are plain
        // tables.
        const AskParameterFn none = [](const QString&) { return std::optional<QString>(); };
        ASSERT_TRUE(OpenExchangeSide(source, sourceConnection, {QString(), from, 0}, libraryConnection, none));
        ASSERT_TRUE(OpenExchangeSide(target, targetConnection, {otherConnection, to, 0}, libraryConnection, none));
    }
    // The empty ExchangeRow carries no stored pairs, which leaves the field names alone to decide
    // the map. No line of it is a key until withKeys marks one.
    ExchangeFieldMap byName() const { return BuildFieldMap(target.FieldNames(), source.FieldNames(), ExchangeRow{}); }
    // Works on its own copy of the map and sets Key on every line, so a mark that was there before
    // is cleared unless its target field is listed. Case is ignored.
    static ExchangeFieldMap withKeys(ExchangeFieldMap map, const QStringList& keys)
    {
        for (FieldMapRow& m : map)
            m.Key = keys.contains(m.Target, Qt::CaseInsensitive);
        return map;
    }
    void TearDown() override
    {
        // Data sets close before the connections they read through, and both before the base
        // tear-down, which may drop the database they are connected to.
        source.Close();
        target.Close();
        sourceConnection.Close();
        targetConnection.Close();
        ExchangeTest::TearDown();
    }
};

TEST_P(ExchangeRun, AppendCopiesEveryRowWithItsTypedValues)
{
    makeGoods(library(), "A");
    makeGoods(*other, "B");
    const QDateTime made(QDate(2024, 2, 29), QTime(13, 45, 7));
    // Rows 1 and 2 are gone: the source's auto-numbers start at 3.
    addGoods(library(), "A", "gone", "x", 0);
    addGoods(library(), "A", "gone", "x", 0);
    library().Execute("DELETE FROM A");
    addGoods(library(), "A", "K1", QString::fromUtf8("苹果 'a'"), 7, 2.5, made, allBytes());
    addGoods(library(), "A", "K2", QVariant(), QVariant(), QVariant(), QVariant(), QVariant());
    addGoods(library(), "A", "K3", "", 0, -0.125, QVariant(), QByteArray());
    openSides("A", "B");

    // The first flag chooses plain appending, where no key is needed; with false the run looks for
    // matching target rows by key. The second matters in key mode: true leaves matched rows alone.
    const ExchangeRunResult r = RunExchangeRows(source, target, byName(), {true, false});
    EXPECT_EQ(r.SourceRows, 3);
    EXPECT_EQ(r.Appended, 3);

    const QList<QVariantList> b = rows(*other, "SELECT ID, Code, Name, Qty, Price, Made, Pic FROM B ORDER BY ID");
    // The source IDs begin at 3, so a copied ID would show up here as 3 instead of 1.
    ASSERT_EQ(b.size(), 3);
    // The target numbers its own rows.
    EXPECT_EQ(b[0][0].toInt(), 1);
    EXPECT_EQ(b[2][0].toInt(), 3);
    EXPECT_EQ(b[0][1].toString(), "K1");
    EXPECT_EQ(b[0][2].toString(), QString::fromUtf8("苹果 'a'"));
    EXPECT_EQ(b[0][3].toInt(), 7);
    EXPECT_DOUBLE_EQ(b[0][4].toDouble(), 2.5);
    EXPECT_EQ(b[0][5].toDateTime(), made);
    EXPECT_EQ(b[0][6].toByteArray(), allBytes());
    // NULL stays NULL in every type; an empty text stays an empty text.
    for (int col = 2; col <= 6; ++col)
        EXPECT_TRUE(b[1][col].isNull()) << "column " << col;
    EXPECT_FALSE(b[2][2].isNull());
    EXPECT_EQ(b[2][2].toString(), "");
    EXPECT_EQ(b[2][3].toInt(), 0);
    EXPECT_FALSE(b[2][3].isNull());
    EXPECT_DOUBLE_EQ(b[2][4].toDouble(), -0.125);
}

// One run in key mode with its outcome. Updates count target rows, while skips count source rows:
// K1 matches two target rows and K2 matches one, which gives 3 updated in the first case but 2
// skipped in the second. Appended is 2 in both, for K9 and the row with a NULL code.
struct KeyCase {
    const char* name;
    bool sameSkip;
    QList<QStringList> expected;  // Code, Name, Qty of B by ID; "-" for NULL
    int appended, updated, skipped;
};

TEST_P(ExchangeRun, KeyModeUpdatesMatchesAndAppendsTheRest)
{
    const KeyCase cases[] = {
        {"update", false,
         {{"K1", "apple new", "10"}, {"K1", "apple new", "10"}, {"k2", "pear new", "20"}, {"K3", "plum", "3"},
          {"K9", "fig", "5"}, {"-", "nocode", "1"}},
         2, 3, 0},
        {"same skip", true,
         {{"K1", "apple", "1"}, {"K1", "apple 2", "1"}, {"k2", "pear", "2"}, {"K3", "plum", "3"}, {"K9", "fig", "5"},
          {"-", "nocode", "1"}},
         2, 0, 2},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same table names, so each pass starts from new tables and the ID
        // order of the expected rows holds again. The sides are closed at the end of a pass,
        // before the next one drops their tables.
        library().Execute("DROP TABLE IF EXISTS A");
        other->Execute("DROP TABLE IF EXISTS B");
        makeGoods(library(), "A");
        makeGoods(*other, "B");
        for (const auto& [code, name, qty] : {std::tuple<QVariant, QString, int>{"K1", "apple new", 10},
                                               {"K2", "pear new", 20}, {"K9", "fig", 5}, {QVariant(), "nocode", 1}})
            addGoods(library(), "A", code, name, qty);
        // Two target rows share K1; k2 differs from the source's K2 only in case.
        for (const auto& [code, name, qty] :
             {std::tuple<QString, QString, int>{"K1", "apple", 1}, {"K1", "apple 2", 1}, {"k2", "pear", 2}, {"K3", "plum", 3}})
            addGoods(*other, "B", code, name, qty);
        openSides("A", "B");

        const ExchangeRunResult r = RunExchangeRows(source, target, withKeys(byName(), {"Code"}), {false, c.sameSkip});
        EXPECT_EQ(r.Appended, c.appended);
        EXPECT_EQ(r.Updated, c.updated);
        EXPECT_EQ(r.Skipped, c.skipped);
        QList<QStringList> got;
        for (const QVariantList& row : rows(*other, "SELECT Code, Name, Qty FROM B ORDER BY ID"))
            got << QStringList{row[0].isNull() ? "-" : row[0].toString(), row[1].toString(), row[2].toString()};
        EXPECT_EQ(got, c.expected);
        source.Close();
        target.Close();
    }
}

// B starts empty, so the second K1 can only match the row that the first one has just added.
// Matching only against the rows present at the start would append twice and leave two rows.
TEST_P(ExchangeRun, AppendedRowsAreFoundByLaterSourceRows)
{
    makeGoods(library(), "A");
    makeGoods(*other, "B");
    addGoods(library(), "A", "K1", "first", 1);
    addGoods(library(), "A", "K1", "second", 2);
    openSides("A", "B");
    const ExchangeRunResult r = RunExchangeRows(source, target, withKeys(byName(), {"Code"}), {false, false});
    EXPECT_EQ(r.Appended, 1);
    EXPECT_EQ(r.Updated, 1);
    EXPECT_EQ(rows(*other, "SELECT Code, Name FROM B"), (QList<QVariantList>{{"K1", "second"}}));
}

TEST_P(ExchangeRun, ReorderedTargetKeepsEveryValueInItsNamedColumn)
{
    makeGoods(library(), "A");
    addGoods(library(), "A", "K1", "apple", 4, 1.5);
    addGoods(library(), "A", "K2", "pear", 6, 2.5);
    // The map was saved when the target read Code, Name, Qty, Price; the
    // target has since been rebuilt with its columns in another order.
    ExchangeRow stored;
    // The two lists pair up line by line. ID faces a blank line and so takes nothing from the
    // source, leaving the target to number its rows.
    stored.TargetFields = "ID\r\nCode\r\nName\r\nQty\r\nPrice\r\n";
    stored.SourceFields = "\r\nCode\r\nName\r\nQty\r\nPrice\r\n";
    // The second column is now Price where the stored map has Code, so going by position would
    // send "K1" into a float column. Note is not in the stored map and stays NULL.
    other->Execute("CREATE TABLE C ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Price] float, [Qty] int, "
                   "[Note] varchar(20), [Name] varchar(50), [Code] varchar(20))");
    openSides("A", "C");
    const ExchangeFieldMap map = BuildFieldMap(target.FieldNames(), source.FieldNames(), stored);
    RunExchangeRows(source, target, map, {true, false});
    EXPECT_EQ(rows(*other, "SELECT Code, Name, Qty, Price, Note FROM C ORDER BY ID"),
              (QList<QVariantList>{{"K1", "apple", 4, 1.5, QVariant()}, {"K2", "pear", 6, 2.5, QVariant()}}));
}

TEST_P(ExchangeRun, FailingRowStopsTheRunAndLeavesTheTargetAsItWas)
{
    makeGoods(library(), "A");
    // Name refuses NULL, which makes the third source row, K3, fail after two good ones. The row
    // already in D shows that undoing the run removes only what the run wrote.
    other->Execute("CREATE TABLE D ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                   "[Name] varchar(50) NOT NULL)");
    other->Execute("INSERT INTO D ([Code],[Name]) VALUES ('old','kept')");
    addGoods(library(), "A", "K1", "one", 1);
    addGoods(library(), "A", "K2", "two", 2);
    addGoods(library(), "A", "K3", QVariant(), 3);
    addGoods(library(), "A", "K4", "four", 4);
    openSides("A", "D");
    int progressed = 0;
    try {
        RunExchangeRows(source, target, byName(), {true, false}, [&](int done, int) { progressed = done; });
        FAIL() << "the NULL name went in";
    } catch (const EExchangeRowError& e) {
        EXPECT_EQ(e.Row, 3);
        EXPECT_FALSE(e.Reason.isEmpty());
        EXPECT_TRUE(e.message().contains("第3行")) << e.message().toStdString();
    }
    // The callback was last called with 2 done, so two rows had been written before the failure,
    // yet neither is in D afterwards. The row number in the error counts from 1.
    EXPECT_EQ(progressed, 2);
    EXPECT_EQ(rows(*other, "SELECT Code, Name FROM D"), (QList<QVariantList>{{"old", "kept"}}));

    // With the row mended the next run reads the target anew and writes all four.
    library().Execute("UPDATE A SET Name='three' WHERE Code='K3'");
    // The source is reopened to pick up the mended name. The target is not reopened here: the run
    // itself must bring it up to date, and its record count of 5 is the old row plus four new
    // ones.
    source.Close();
    source.Open();
    RunExchangeRows(source, target, byName(), {true, false});
    EXPECT_EQ(count(*other, "D"), 5);
    EXPECT_EQ(target.RecordCount(), 5);
}

TEST_P(ExchangeRun, RefusesBeforeWritingAnything)
{
    makeGoods(library(), "A");
    makeGoods(*other, "B");
    addGoods(library(), "A", "K1", "one", 1);
    openSides("A", "B");
    // Key mode with no key line.
    EXPECT_THROW(RunExchangeRows(source, target, byName(), {false, false}), EDatabaseError);
    // A map line naming a field the source does not have.
    ExchangeFieldMap map = byName();
    map[1].Source = "Nope";
    EXPECT_THROW(RunExchangeRows(source, target, map, {true, false}), EDatabaseError);
    // One check covers both refusals: had either run written its row before throwing, the count
    // would not be 0.
    EXPECT_EQ(count(*other, "B"), 0);
}

// Runs each test of the suite once per backend, so expected values have to hold on both.
INSTANTIATE_TEST_SUITE_P(Backends, ExchangeRun, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

}  // namespace
