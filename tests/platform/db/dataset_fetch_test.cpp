// A large result is read a little at a time: what reads the rest first, the
// reading in idle time, edits and writes while it goes on, and stopping it.
#include "db_fixture.h"

#include "platform/grid/dataset_grid_model.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <functional>

namespace {

constexpr int kRows = 5000;

// Runs the event loop until the data set has read every row.
void readInIdleTime(TDataSet& ds)
{
    QElapsedTimer t;
    t.start();
    while (ds.isFetching() && t.elapsed() < 20000)
        QCoreApplication::processEvents();
}

QString current(TDataSet& ds)
{
    return QStringLiteral("%1@%2%3").arg(ds.FieldByName(QStringLiteral("Name"))->AsString()).arg(ds.RecNo())
        .arg(ds.Eof() ? QStringLiteral(" eof") : QString());
}

}  // namespace

class DbFetchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conn->Execute(QStringLiteral("CREATE TABLE Rows (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(20), Qty int)"));
        conn->Execute(isPg() ? QStringLiteral("INSERT INTO Rows (Name, Qty) SELECT 'r' || i, i % 97 FROM generate_series(1, %1) i").arg(kRows)
                             : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                              "INSERT INTO Rows (Name, Qty) SELECT 'r' || i, i % 97 FROM n").arg(kRows));
    }
    int count(const QString& where)
    {
        TADOQuery c;
        c.setConnection(conn.get());
        c.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM Rows WHERE ") + where);
        c.Open();
        return c.Fields[0]->AsInteger();
    }
    std::unique_ptr<TADOQuery> open(const std::function<void(TADOQuery&)>& before = {})
    {
        auto q = std::make_unique<TADOQuery>();
        q->setConnection(conn.get());
        q->SQL.setText(QStringLiteral("SELECT * FROM Rows ORDER BY ID"));
        if (before)
            before(*q);
        q->Open();
        return q;
    }
};

// Whatever needs rows not read yet reads them first: each action gives the
// same result on a data set still reading as on one that has read everything.
TEST_P(DbFetchTest, EverythingThatNeedsTheWholeResultReadsTheRestFirst)
{
    struct Case {
        const char* name;
        std::function<QString(TADOQuery&)> action;
        std::function<void(TADOQuery&)> beforeOpen;
    };
    const Case cases[] = {
        {"record count", [](TADOQuery& q) { return QString::number(q.RecordCount()); }, {}},
        {"last", [](TADOQuery& q) { q.Last(); return current(q); }, {}},
        {"walk to the end",
         [](TADOQuery& q) {
             int n = 0;
             for (q.First(); !q.Eof(); q.Next())
                 ++n;
             return QString::number(n) + QLatin1Char(' ') + current(q);
         },
         {}},
        {"move past the rows read", [](TADOQuery& q) { q.MoveBy(3000); return current(q); }, {}},
        {"move past the end", [](TADOQuery& q) { return QString::number(q.MoveBy(2 * kRows)) + current(q); }, {}},
        {"record number", [](TADOQuery& q) { q.setRecNo(4321); return current(q); }, {}},
        {"locate", [](TADOQuery& q) { return QString::number(q.Locate(QStringLiteral("Name"), QStringLiteral("r4500"))) + current(q); }, {}},
        {"locate nothing", [](TADOQuery& q) { return QString::number(q.Locate(QStringLiteral("Name"), QStringLiteral("x"))) + current(q); }, {}},
        {"lookup", [](TADOQuery& q) { return q.Lookup(QStringLiteral("ID"), 4999, QStringLiteral("Name")).toString() + current(q); }, {}},
        {"bookmark", [](TADOQuery& q) { q.GotoBookmark(4800); return QString::number(q.BookmarkValid(4900)) + current(q); }, {}},
        {"filter",
         [](TADOQuery& q) {
             q.setFilter(QStringLiteral("Qty = 5"));
             q.setFiltered(true);
             return QString::number(q.RecordCount()) + current(q);
         },
         {}},
        {"sort",
         [](TADOQuery& q) {
             q.setSort(QStringLiteral("Qty DESC, ID DESC"));
             const QString first = current(q);
             q.Last();
             return first + QLatin1Char(' ') + current(q);
         },
         {}},
        {"append", [](TADOQuery& q) { q.Append(); return QString::number(q.RecNo()); }, {}},
        {"a filter only late rows pass",
         [](TADOQuery& q) { return QString::number(q.IsEmpty()) + QString::number(q.RecordCount()) + current(q); },
         [](TADOQuery& q) {
             q.setFilter(QStringLiteral("ID > 4990"));
             q.setFiltered(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reading = open(c.beforeOpen);
        EXPECT_TRUE(reading->isFetching() || c.beforeOpen);
        const QString got = c.action(*reading);
        reading.reset();
        auto whole = open(c.beforeOpen);
        whole->fetchAll();
        EXPECT_EQ(got.toStdString(), c.action(*whole).toStdString());
    }
}

// The rest comes in idle time; a grid's model hears of every row in order.
TEST_P(DbFetchTest, TheRestIsReadInIdleTimeAndGridsAreToldOfEveryRow)
{
    auto q = open();
    ASSERT_TRUE(q->isFetching());
    EXPECT_LT(q->rowCount(), kRows);
    EXPECT_EQ(current(*q), "r1@1");
    QSignalSpy rows(q.get(), &TDataSet::rowsFetched);
    QSignalSpy finished(q.get(), &TDataSet::fetchFinished);
    const int firstRows = q->rowCount();
    DataSetGridModel model;
    model.setDataSet(q.get());
    EXPECT_TRUE(model.canFetchMore({}));
    // What a view does when it shows the last row read. The views hear of
    // rows a quarter at a time (or a few times a second), and the background
    // reader may have had only a few ready, so it can take more than one ask.
    QElapsedTimer asking;
    asking.start();
    while (model.rowCount() == firstRows && model.canFetchMore({}) && asking.elapsed() < 10000)
        model.fetchMore({});
    EXPECT_GT(model.rowCount(), firstRows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    readInIdleTime(*q);
    ASSERT_FALSE(q->isFetching());
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_FALSE(model.canFetchMore({}));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished[0][0].toString().isEmpty());
    int next = firstRows;
    for (const auto& r : rows) {
        EXPECT_EQ(r[0].toInt(), next);
        next = r[1].toInt() + 1;
    }
    EXPECT_EQ(next, kRows);
    EXPECT_EQ(model.data(model.index(kRows - 1, 1)).toString(), "r5000");
    EXPECT_EQ(current(*q), "r1@1");  // the cursor stayed
}

// While a caller holds the controls no rows join the view; once it lets
// them go, the rest of the rows come in idle time.
TEST_P(DbFetchTest, NoRowsArriveWhileTheControlsAreHeld)
{
    auto q = open();
    ASSERT_TRUE(q->isFetching());
    const int firstRows = q->rowCount();
    q->DisableControls();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents();
    EXPECT_EQ(q->rowCount(), firstRows);
    EXPECT_TRUE(q->isFetching());
    q->EnableControls();
    readInIdleTime(*q);
    EXPECT_FALSE(q->isFetching());
    EXPECT_EQ(q->rowCount(), kRows);
}

// Edits made while the read goes on are kept where a full read keeps them;
// writes of the program are not held back by the read, which shows the rows
// as they were when the data set opened.
TEST_P(DbFetchTest, EditsDuringTheReadAreKeptAndWritesAreNotHeldBack)
{
    auto q = open();
    ASSERT_TRUE(q->isFetching());
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("edited"));
    q->Post();
    q->Next();
    q->Delete();  // r2
    q->Insert();
    q->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("new"));
    q->Post();
    ASSERT_TRUE(q->isFetching());
    // Writes beside the read, on this connection and on another one.
    QElapsedTimer t;
    t.start();
    conn->Execute(QStringLiteral("UPDATE Rows SET Qty = -1 WHERE ID = 4999"));
    TADOConnection other;
    other.setConnectionString(connectionString());
    other.Open();
    other.Execute(QStringLiteral("INSERT INTO Rows (Name, Qty) VALUES ('other', 1)"));
    EXPECT_LT(t.elapsed(), 2000);
    ASSERT_TRUE(q->isFetching());

    EXPECT_EQ(q->RecordCount(), kRows);
    EXPECT_EQ(q->Lookup(QStringLiteral("ID"), 4999, QStringLiteral("Qty")).toInt(), 4999 % 97);
    EXPECT_FALSE(q->Locate(QStringLiteral("Name"), QStringLiteral("other")));
    EXPECT_FALSE(q->Locate(QStringLiteral("Name"), QStringLiteral("r2")));
    // Rebuilt, the view lists the rows read, then the one added.
    q->setFilter(QStringLiteral("ID > 0"));
    q->setFiltered(true);
    q->First();
    EXPECT_EQ(current(*q), "edited@1");
    q->Last();
    EXPECT_EQ(current(*q), QStringLiteral("new@%1 eof").arg(kRows));
    q->Requery();
    EXPECT_EQ(q->RecordCount(), kRows + 1);
    EXPECT_EQ(count(QStringLiteral("Name IN ('edited', 'new', 'other') OR (ID = 4999 AND Qty = -1)")), 4);
    EXPECT_EQ(count(QStringLiteral("Name = 'r2'")), 0);
}

// Closing, requerying or freeing a data set during the read stops it; the
// connection closes cleanly afterwards (on SQLite no log files are left).
TEST_P(DbFetchTest, ClosingRequeryingOrFreeingDuringTheReadStopsIt)
{
    auto q = open();
    ASSERT_TRUE(q->isFetching());
    q->Close();
    EXPECT_FALSE(q->isFetching());
    EXPECT_EQ(q->rowCount(), 0);
    q->Open();
    q->MoveBy(10);
    conn->Execute(QStringLiteral("DELETE FROM Rows WHERE ID <= 5"));
    q->Requery();
    EXPECT_TRUE(q->isFetching());
    EXPECT_EQ(current(*q), "r11@6");  // the record it stood on, found again
    readInIdleTime(*q);
    EXPECT_EQ(q->RecordCount(), kRows - 5);
    q->Requery();
    ASSERT_TRUE(q->isFetching());
    q.reset();
    auto another = open();
    EXPECT_TRUE(another->isFetching());
    conn->Close();
    EXPECT_FALSE(another->Active());
    EXPECT_FALSE(another->isFetching());
    if (!isPg()) {
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
    }
}

// A view that hears of new rows may read the rest or close the data set from
// its handler, while the slice that announced them is still on the stack.
TEST_P(DbFetchTest, AHandlerOfNewRowsMayReadTheRestOrClose)
{
    struct Case {
        const char* name;
        std::function<void(TADOQuery&)> handler;
        bool byFetchMore;
        bool closes;
    };
    const Case cases[] = {
        {"reads the rest, in idle time", [](TADOQuery& q) { q.fetchAll(); }, false, false},
        {"reads the rest, asked for more", [](TADOQuery& q) { q.fetchAll(); }, true, false},
        {"closes, in idle time", [](TADOQuery& q) { q.Close(); }, false, true},
        {"closes, asked for more", [](TADOQuery& q) { q.Close(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = open();
        ASSERT_TRUE(q->isFetching());
        int calls = 0;
        QObject::connect(q.get(), &TDataSet::rowsFetched, q.get(), [&] {
            if (calls++ == 0)
                c.handler(*q);
        });
        if (c.byFetchMore) {
            for (int i = 0; i < 1000 && q->isFetching() && calls == 0; ++i)
                q->fetchMore();
        }
        readInIdleTime(*q);
        EXPECT_GE(calls, 1);
        EXPECT_FALSE(q->isFetching());
        EXPECT_EQ(q->Active(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(q->RecordCount(), kRows);
        }
    }
}

// SQLite keeps whatever a value is: a text in an integer column, met while
// the rest of the rows are being read, turns the column into one of
// variants where a full read would, and every value reads as stored,
// whether the rows were taken in idle time or all at once.
TEST_P(DbFetchTest, AValueOfAnotherKindLateInTheReadReadsAsStored)
{
    if (isPg())
        GTEST_SKIP() << "a PostgreSQL column holds one type";
    struct Case {
        const char* name;
        int oddRow;
    };
    const Case cases[] = {{"among the first rows", 10}, {"just after them", 1500}, {"near the end", 4990}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute(QStringLiteral("UPDATE Rows SET Qty = ID % 97"));
        conn->Execute(QStringLiteral("UPDATE Rows SET Qty = 'many' WHERE ID = %1").arg(c.oddRow));
        auto idle = open();
        ASSERT_TRUE(idle->isFetching());
        readInIdleTime(*idle);
        auto atOnce = open();
        ASSERT_EQ(atOnce->RecordCount(), kRows);
        for (TADOQuery* q : {idle.get(), atOnce.get()}) {
            ASSERT_EQ(q->rowCount(), kRows);
            const int qty = q->FieldByName(QStringLiteral("Qty"))->Index();
            QStringList wrong;
            for (int r = 0; r < kRows; ++r) {
                const QString want = r + 1 == c.oddRow ? QStringLiteral("many") : QString::number((r + 1) % 97);
                if (q->valueAt(r, qty).toString() != want && wrong.size() < 5)
                    wrong << QStringLiteral("row %1: %2").arg(r + 1).arg(q->valueAt(r, qty).toString());
            }
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
        }
    }
}

// A read that fails after some rows keeps the rows before the failure and
// says why, both in idle time and to what needs every row.
TEST_P(DbFetchTest, AReadThatFailsLateKeepsTheRowsBeforeAndSaysWhy)
{
    if (isPg())
        GTEST_SKIP() << "the failing row is made with SQLite's arithmetic";
    const QString sql = QStringLiteral("SELECT ID, CASE WHEN ID = 4000 THEN abs(-9223372036854775807 - 1) ELSE ID END AS V "
                                       "FROM Rows ORDER BY ID");
    auto idle = open([&](TADOQuery& q) { q.SQL.setText(sql); });
    ASSERT_TRUE(idle->isFetching());
    QSignalSpy finished(idle.get(), &TDataSet::fetchFinished);
    readInIdleTime(*idle);
    EXPECT_FALSE(idle->isFetching());
    EXPECT_EQ(idle->rowCount(), 3999);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished[0][0].toString().contains(QStringLiteral("integer overflow"))) << finished[0][0].toString().toStdString();

    auto needsAll = open([&](TADOQuery& q) { q.SQL.setText(sql); });
    QString message;
    try {
        needsAll->Last();
    } catch (const Exception& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("integer overflow"))) << message.toStdString();
    EXPECT_FALSE(needsAll->isFetching());
    EXPECT_EQ(needsAll->rowCount(), 3999);
}

INSTANTIATE_TEST_SUITE_P(Providers, DbFetchTest, testing::Values(Provider::SQLite, Provider::PostgreSQL), ProviderName);
