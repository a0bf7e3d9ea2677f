/*
 * Prepares a separate database for each test, opens conn on it, and offers helpers that fill and
 * count the Items table through that connection. SetUp may end early, by a skip or a failed
 * assertion, before conn exists; derived fixtures and TearDown have to allow for that.
 */
#include "db_fixture.h"

#include "platform/db/library_file.h"

void DbTest::SetUp()
{
    if (GetParam() == Provider::PostgreSQL) {
        if (!PgTestServer::available())
            GTEST_SKIP() << "PostgreSQL test server not running (QELOR_PG_PORT unset)";
        pgDatabase = PgTestServer::createDatabase();
        cs_ = PgTestServer::connectionString(pgDatabase);
    } else {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Lib.Qel"));
        CreateEmptyLibrary(path);
        cs_ = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(path);
    }
    conn = std::make_unique<TADOConnection>();
    conn->setConnectionString(cs_);
    conn->Open();
}

void DbTest::TearDown()
{
    // The connection is closed first because PostgreSQL refuses to drop a database that is still
    // in use. The name stays empty for SQLite and for skipped tests.
    conn.reset();
    if (!pgDatabase.isEmpty())
        PgTestServer::dropDatabase(pgDatabase);
}

void DbTest::createItems()
{
    conn->Execute(QStringLiteral("CREATE TABLE Items (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50) NULL, "
                                 "Qty int NULL, Price money NULL, Flag bit NULL, Made datetime NULL, Note text NULL, "
                                 "Pic image NULL)"));
}

void DbTest::addItem(const QString& name, int qty, double price, bool flag)
{
    conn->Execute(QStringLiteral("INSERT INTO Items (Name, Qty, Price, Flag) VALUES (:N, :Q, :P, :F)"),
                  {{QStringLiteral("N"), name}, {QStringLiteral("Q"), qty}, {QStringLiteral("P"), price}, {QStringLiteral("F"), flag}});
}

int DbTest::countWhere(const QString& where, const SqlParams& params)
{
    TADOQuery q;
    q.setConnection(conn.get());
    // The condition is pasted in as SQL; values can be bound through params.
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) AS N FROM Items WHERE ") + where);
    for (const auto& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
    q.Open();
    return q.Fields[0]->AsInteger();
}
