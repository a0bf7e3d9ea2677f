/*
 * Gives each test an open connection to a second, empty database of the same backend as the
 * library, plus helpers to make, fill and read tables on either side. Set-up picks the backend
 * from the test parameter and keeps the connection string, so that a test can open the same
 * database again through its own connection.
 */
#pragma once
// A second database for exchanges to read from and write into: a new SQLite
// file or a new PostgreSQL database, besides the library of LibraryTest.
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "table_rows.h"
#include "test_library.h"

#include <QByteArray>

class ExchangeTest : public LibraryTest {
protected:
    // Stays empty on SQLite and when set-up ends early; tear-down drops a database only if a name
    // is here.
    QString otherPgDatabase;
    QString otherConnection;
    std::unique_ptr<TADOConnection> other;

    void SetUp() override
    {
        LibraryTest::SetUp();
        // A fatal failure or skip in the base set-up returns only from that function, so it has to
        // be checked before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        if (GetParam() == LibraryBackend::SQLite) {
            const QString path = dir.filePath(QStringLiteral("other.Qel"));
            CreateEmptyLibrary(path);
            otherConnection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
        } else {
            otherPgDatabase = PgTestServer::createDatabase(QStringLiteral("qelor_xo"));
            otherConnection = PgTestServer::connectionString(otherPgDatabase);
        }
        other = std::make_unique<TADOConnection>();
        other->setConnectionString(otherConnection);
        other->Open();
    }

    void TearDown() override
    {
        // The connection goes first, since PostgreSQL refuses to drop a database that still has
        // sessions.
        other.reset();
        LibraryTest::TearDown();
        if (!otherPgDatabase.isEmpty())
            PgTestServer::dropDatabase(otherPgDatabase);
    }

    // Every byte value once, a zero among them.
    static QByteArray allBytes()
    {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }

    // The table of goods: an auto-number, a code, texts, numbers, a date and a picture.
    static void makeGoods(TADOConnection& db, const QString& name, const QString& extra = {})
    {
        db.Execute(QStringLiteral("CREATE TABLE %1 ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                                  "[Name] varchar(50), [Qty] int, [Price] float, [Made] datetime, [Pic] image%2)")
                       .arg(name, extra));
    }
    static void addGoods(TADOConnection& db, const QString& table, const QVariant& code, const QVariant& name,
                         const QVariant& qty, const QVariant& price = {}, const QVariant& made = {},
                         const QVariant& pic = {})
    {
        // Values are bound as parameters, so quotes and zero bytes need no escaping. ID is left
        // out for the database to number.
        db.Execute(QStringLiteral("INSERT INTO %1 ([Code],[Name],[Qty],[Price],[Made],[Pic]) "
                                  "VALUES (:C,:N,:Q,:P,:M,:B)")
                       .arg(table),
                   {{"C", code}, {"N", name}, {"Q", qty}, {"P", price}, {"M", made}, {"B", pic}});
    }

    static QList<QVariantList> rows(TADOConnection& db, const QString& sql) { return TableRows(db, sql); }
    static int count(TADOConnection& db, const QString& table)
    {
        return rows(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).value(0).toInt();
    }
};
