// Writes that must never lose or misreport a user's data: two users on one
// record, the engine's own auto-numbers, a connection the server dropped.
#include "db_fixture.h"

namespace {

std::unique_ptr<TADOQuery> openQuery(TADOConnection* c, const QString& sql)
{
    auto q = std::make_unique<TADOQuery>();
    q->setConnection(c);
    q->SQL.setText(sql);
    q->Open();
    return q;
}

std::unique_ptr<TADOConnection> secondConnection(const QString& cs)
{
    auto c = std::make_unique<TADOConnection>();
    c->setConnectionString(cs);
    c->Open();
    return c;
}

int qtyOf(TADOConnection* c, int id)
{
    auto q = openQuery(c, QStringLiteral("SELECT Qty FROM Items WHERE ID = %1").arg(id));
    return q->Fields[0]->AsInteger();
}

}  // namespace

// Two programs each read the record, add one to a column and post: the later
// post must not write over the change it never saw.
TEST_P(DbTest, ASecondEditOfAChangedColumnIsRefusedAndOverwritesNothing)
{
    createItems();
    addItem(QStringLiteral("a"), 10);
    auto other = secondConnection(connectionString());
    auto mine = openQuery(conn.get(), QStringLiteral("SELECT * FROM Items"));
    auto theirs = openQuery(other.get(), QStringLiteral("SELECT * FROM Items"));

    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Qty"))->setAsInteger(theirs->FieldByName(QStringLiteral("Qty"))->AsInteger() + 1);
    theirs->Post();

    mine->Edit();
    mine->FieldByName(QStringLiteral("Qty"))->setAsInteger(mine->FieldByName(QStringLiteral("Qty"))->AsInteger() + 1);
    try {
        mine->Post();
        FAIL() << "the second post overwrote the other user's change";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("another user"))) << e.message().toStdString();
    }
    EXPECT_EQ(mine->State(), dsEdit);
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Qty"))->AsInteger(), 11);  // the typed value is kept
    EXPECT_EQ(qtyOf(conn.get(), 1), 11);

    // After a refresh the other user's value shows and a new edit goes in.
    mine->Cancel();
    mine->Requery();
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Qty"))->AsInteger(), 11);
    mine->Edit();
    mine->FieldByName(QStringLiteral("Qty"))->setAsInteger(12);
    mine->Post();
    EXPECT_EQ(qtyOf(conn.get(), 1), 12);
}

// Changes of different columns of one record do not collide, and values read
// in another form than they were stored (a date without its time, a null
// flag) are not mistaken for another user's change.
TEST_P(DbTest, EditsOfOtherColumnsAndStoredFormsDoNotCollide)
{
    createItems();
    conn->Execute(QStringLiteral("INSERT INTO Items (Name, Qty, Price, Made) VALUES ('a', 1, 2.5, '2024-01-01')"));
    auto other = secondConnection(connectionString());
    auto mine = openQuery(conn.get(), QStringLiteral("SELECT * FROM Items"));
    auto theirs = openQuery(other.get(), QStringLiteral("SELECT * FROM Items"));

    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("b"));
    theirs->Post();

    mine->Edit();
    mine->FieldByName(QStringLiteral("Qty"))->setAsInteger(2);
    mine->FieldByName(QStringLiteral("Made"))->setAsDateTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
    mine->FieldByName(QStringLiteral("Flag"))->setAsBoolean(true);
    mine->FieldByName(QStringLiteral("Price"))->setAsFloat(3.25);
    EXPECT_NO_THROW(mine->Post());
    mine->Edit();
    mine->FieldByName(QStringLiteral("Made"))->setAsDateTime(QDateTime(QDate(2024, 2, 4), QTime(0, 0)));
    mine->FieldByName(QStringLiteral("Price"))->setAsFloat(0.1);
    EXPECT_NO_THROW(mine->Post());
    mine->Edit();
    mine->FieldByName(QStringLiteral("Price"))->setAsFloat(4);
    EXPECT_NO_THROW(mine->Post());

    auto check = openQuery(conn.get(), QStringLiteral("SELECT Name, Qty FROM Items"));
    EXPECT_EQ(check->Fields[0]->AsString(), QStringLiteral("b"));
    EXPECT_EQ(check->Fields[1]->AsInteger(), 2);
}

// A table keyed by SQLite's INTEGER PRIMARY KEY numbers its new records
// itself: the key is an auto-number, never filled with 0.
TEST_P(DbTest, AnIntegerPrimaryKeyTakesManyNewRecords)
{
    if (isPg())
        GTEST_SKIP() << "SQLite's own auto-number";
    conn->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name text)"));
    auto q = openQuery(conn.get(), QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID"))->DataType(), ftAutoInc);
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        q->Append();
        q->FieldByName(QStringLiteral("Name"))->setAsString(name);
        q->Post();
        EXPECT_GT(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 0);
    }
    auto check = openQuery(conn.get(), QStringLiteral("SELECT COUNT(DISTINCT ID) FROM T"));
    EXPECT_EQ(check->Fields[0]->AsInteger(), 3);
}

// The server drops the connection (as a restart does): the failure is
// reported, and the next statement works again without reopening anything.
TEST_P(DbTest, ALostServerConnectionIsReportedOnceAndTheNextStatementReconnects)
{
    if (!isPg())
        GTEST_SKIP() << "a server connection";
    createItems();
    addItem(QStringLiteral("a"), 1);
    auto mine = openQuery(conn.get(), QStringLiteral("SELECT * FROM Items"));
    auto admin = secondConnection(connectionString());
    admin->Execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE datname = current_database() AND pid <> pg_backend_pid()"));

    mine->Edit();
    mine->FieldByName(QStringLiteral("Qty"))->setAsInteger(7);
    EXPECT_THROW(mine->Post(), EDatabaseError);
    EXPECT_EQ(mine->State(), dsEdit);
    EXPECT_NO_THROW(mine->Post());
    EXPECT_EQ(qtyOf(admin.get(), 1), 7);
    EXPECT_EQ(qtyOf(conn.get(), 1), 7);
}

// The server drops the connection around the commit of a new record, so
// whether the record was kept is not known: the record stays in insert with
// the number the database gave it, and a retry stores it once, or is refused
// when the first commit had gone through - never a second copy.
TEST_P(DbTest, AConnectionLostAroundACommitNeverStoresARecordTwice)
{
    if (!isPg())
        GTEST_SKIP() << "a server connection";
    createItems();
    auto admin = secondConnection(connectionString());
    auto dropOthers = [&] {
        admin->Execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    };
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "lost after the commit" : "lost before the commit");
        admin->Execute(QStringLiteral("DELETE FROM Items"));
        auto q = openQuery(conn.get(), QStringLiteral("SELECT * FROM Items"));
        bool drop = true;
        q->WriteScope = [&](TDataSet*, const std::function<void()>& write, const std::function<void()>& after) {
            TransactionGuard guard(*conn);
            write();
            if (drop && !committed)
                dropOthers();
            guard.commit();
            if (drop && committed) {
                dropOthers();
                conn->Execute(QStringLiteral("SELECT 1"));  // the lost connection shows
            }
            after();
        };
        q->Append();
        q->FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("once"));
        EXPECT_THROW(q->Post(), EDatabaseError);
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_FALSE(q->FieldByName(QStringLiteral("ID"))->IsNull()) << "the number the database gave";
        drop = false;
        if (committed)
            EXPECT_THROW(q->Post(), EDatabaseError);  // the key is taken by the kept record
        else
            EXPECT_NO_THROW(q->Post());
        EXPECT_EQ(countWhere(QStringLiteral("Name = 'once'")), 1);
    }
}
