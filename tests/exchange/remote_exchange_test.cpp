// Remote exchange against a real qelor-server process on the loopback: the
// login and its proof, rights, limits, the pinned certificate, and rows
// moved both ways through the runner of exchanges.
#include "core/passwords.h"
#include "exchange/local_exchange.h"
#include "exchange_server_process.h"
#include "exchange/remote_exchange.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "table_rows.h"
#include "test_support.h"

#include <QCborArray>
#include <QFile>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test runs once per library kind against its own server library, client library and rights
// file, which SetUp builds; the test then starts the server process itself, because the options
// differ. Requests go through RemoteExchangeClient, while serverDb opens the same library
// directly, so what the server wrote is checked without asking the server. The tests that move
// rows open one side as TADODataSet and the other as RemoteTableDataSet and hand both to
// RunExchangeRows. startServer has to run before client, since it fills in the port that client
// connects to.
enum class ServerLibrary { SQLite, PostgreSQL };

class RemoteExchange : public testing::TestWithParam<ServerLibrary> {
protected:
    // One certificate and key serve all tests of the suite, so they are made only once. It is a
    // pointer so that TearDownTestSuite decides when the directory goes.
    static inline QTemporaryDir* certDir = nullptr;
    // Fresh for each test. It is declared before the server and the connections, so it is
    // destroyed after them and their files are no longer in use when the directory is removed.
    QTemporaryDir dir;
    QString serverLib, clientLib, pgDatabase;
    ExchangeServerProcess server;
    int port = 0;
    // Kept so that the login test can search the replies for clerk's stored value.
    QString storedHash;
    TADOConnection serverDb, clientDb;

    static QString certificate() { return certDir->filePath("server.crt"); }
    static QString key() { return certDir->filePath("server.key"); }

    static void SetUpTestSuite()
    {
        certDir = new QTemporaryDir;
        makeCertificate(certificate(), key());
    }
    static void TearDownTestSuite()
    {
        delete certDir;
        certDir = nullptr;
    }
    static void makeCertificate(const QString& cert, const QString& k) { ExchangeServerProcess::MakeCertificate(cert, k); }

    void SetUp() override
    {
        clientLib = dir.filePath("client.Qel");
        CreateEmptyLibrary(clientLib);
        // The server's library follows the test parameter; the client's library is a local file in
        // both cases.
        if (GetParam() == ServerLibrary::PostgreSQL) {
            // GTEST_SKIP leaves SetUp here but TearDown still runs, which is why TearDown looks at
            // pgDatabase before dropping anything.
            if (!PgTestServer::available())
                GTEST_SKIP() << "PostgreSQL test server not running";
            pgDatabase = PgTestServer::createDatabase(QStringLiteral("qelor_srv"));
            serverLib = PgTestServer::connectionString(pgDatabase);
            serverDb.setConnectionString(serverLib);
        } else {
            serverLib = dir.filePath("server.Qel");
            CreateEmptyLibrary(serverLib);
            serverDb.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + serverLib);
        }
        serverDb.Open();
        serverDb.Execute("CREATE TABLE Users ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [UserName] varchar(50), "
                         "[PassWord] varchar(255))");
        storedHash = HashPassword("secret", QByteArray("0123456789abcdef"), 1000);
        // The four users cover the stored forms a login has to accept: two hashes, one plain text
        // and one result of PasswordOption. The first pair spells out its type because the braced
        // pairs after it cannot be deduced.
        for (const auto& [user, password] : {std::pair<QString, QString>{"clerk", storedHash},
                                             {"boss", HashPassword("boss pw", QByteArray("fedcba9876543210"), 1000)},
                                             {"legacy", "old"},
                                             {"scrambled", PasswordOption("pw2")}})
            serverDb.Execute("INSERT INTO Users ([UserName],[PassWord]) VALUES (:U,:P)", {{"U", user}, {"P", password}});
        // Name is required here but not in the client's Goods, so a client row without a name is
        // valid on its own side and rejected by the server.
        serverDb.Execute("CREATE TABLE Goods ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                         "[Name] varchar(50) NOT NULL, [Qty] int, [Pic] image)");
        // Orders is in no user's list by name, so clerk is refused it while boss reaches it
        // through the star.
        serverDb.Execute("CREATE TABLE Orders ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20))");
        serverDb.Execute("CREATE TABLE Template ([ID] int)");
        clientDb.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + clientLib);
        clientDb.Open();
        clientDb.Execute("CREATE TABLE Goods ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                         "[Name] varchar(50), [Qty] int, [Pic] image)");
        // The file is flushed and closed when this local goes out of scope at the end of SetUp,
        // before a test can start the server that reads it.
        QFile rights(dir.filePath("rights.ini"));
        ASSERT_TRUE(rights.open(QIODevice::WriteOnly));
        // clerk may read, insert and update Goods only. boss may read through the star and send
        // statements but has no insert right, and the last two users may only read Goods.
        rights.write("[clerk]\nread=Goods\ninsert=Goods\nupdate=Goods\n"
                     "[boss]\nread=*\nstatements=1\n"
                     "[legacy]\nread=Goods\n[scrambled]\nread=Goods\n");
    }
    void TearDown() override
    {
        // PostgreSQL by default refuses to drop a database that still has sessions, so the server
        // process and serverDb both let go of it first.
        server.Stop();
        serverDb.Close();
        if (!pgDatabase.isEmpty())
            PgTestServer::dropDatabase(pgDatabase);
    }

    // An empty certificate or key stands for the suite's own pair; only the pinning test passes
    // another. The port is read after the start, so a restart within a test refreshes it too.
    void startServer(const QStringList& extra = {}, const QString& cert = {}, const QString& k = {})
    {
        server.Start(serverLib, cert.isEmpty() ? certificate() : cert, k.isEmpty() ? key() : k,
                     dir.filePath("rights.ini"), extra);
        port = server.Port();
    }
    // Without a user the result is connected but not logged in, which the tests of refused
    // requests need. A refused login throws out of here and fails the test that called it.
    std::unique_ptr<RemoteExchangeClient> client(const QString& user = {}, const QString& password = {})
    {
        auto c = std::make_unique<RemoteExchangeClient>();
        // No pin is given, so the callback is there to answer for the certificate, and it accepts
        // any.
        c->Connect("127.0.0.1", port, QString(), [](const QString&, const QString&) { return true; });
        if (!user.isEmpty())
            c->Login(user, password);
        return c;
    }
    // The two libraries may return names in different case, so lists are compared in upper case.
    static QStringList upper(QStringList names)
    {
        for (QString& n : names)
            n = n.toUpper();
        return names;
    }
    // Returns the message of the refusal, or an empty string when the call went through; comparing
    // with QString() therefore tells the two apart. Only ERemoteExchangeError is caught, so any
    // other exception still fails the test.
    static QString refusalOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const ERemoteExchangeError& e) {
            return e.message();
        }
        return QString();
    }
    static QList<QVariantList> rows(TADOConnection& db, const QString& sql) { return TableRows(db, sql); }
    // The client's table Goods and the server's, opened as the two sides.
    void openClientGoods(TADODataSet& ds)
    {
        ds.setConnection(&clientDb);
        ds.setCommandType(cmdTable);
        ds.setCommandText("Goods");
        ds.Open();
    }
    static void openServerGoods(RemoteTableDataSet& ds, RemoteExchangeClient& c)
    {
        ds.setClient(&c);
        ds.setTable("Goods");
        ds.Open();
    }
};

TEST_P(RemoteExchange, LoginIsDecidedByTheServerAndNoReplyHoldsAPassword)
{
    startServer();
    QByteArrayList wire;
    auto c = client();
    // From here on each reply to this client is collected, the failed logins included, for the
    // search at the end of the test.
    c->OnReply = [&](const QByteArray& reply) { wire << reply; };
    // A wrong password, and a user the server does not know, get the same answer.
    EXPECT_EQ(refusalOf([&] { c->Login("clerk", "wrong"); }), RemoteLoginFailedMessage());
    // The password is clerk's valid one, so only the unknown name can be the reason for the
    // refusal.
    EXPECT_EQ(refusalOf([&] { c->Login("nobody", "secret"); }), RemoteLoginFailedMessage());
    EXPECT_FALSE(c->LoggedIn());
    // A failed login must leave the connection without rights, not just report an error.
    EXPECT_NE(refusalOf([&] { c->TableNames(); }), QString());
    c->Login("clerk", "secret");
    EXPECT_TRUE(c->LoggedIn());
    // Orders exists in the library too, but the list is cut down to what clerk may read.
    EXPECT_EQ(upper(c->TableNames()), QStringList{"GOODS"});
    // Older stored forms: the plain text and its scrambled form.
    client("legacy", "old");
    // The returned client is dropped at once; the check is that the login does not throw.
    client("scrambled", "pw2");

    // A user with the statement right cannot read a system table either.
    auto boss = client("boss", "boss pw");
    // Set after client has logged in, so the replies to boss's calls are collected but not the one
    // to boss's login.
    boss->OnReply = [&](const QByteArray& reply) { wire << reply; };
    const QStringList tables = boss->TableNames();
    EXPECT_TRUE(tables.contains("Orders", Qt::CaseInsensitive));
    EXPECT_FALSE(tables.contains("Users", Qt::CaseInsensitive));
    EXPECT_FALSE(tables.contains("Template", Qt::CaseInsensitive));
    // All columns, the password under another name, and a column that is no secret: the last one
    // shows that the table itself is refused, not just its password column.
    for (const char* sql : {"SELECT * FROM Users", "SELECT PassWord AS p FROM Users", "SELECT UserName FROM Users"})
        EXPECT_NE(refusalOf([&] { boss->Call({{"op", "read"}, {"sql", QString::fromLatin1(sql)}}); }), QString()) << sql;
    EXPECT_NE(refusalOf([&] { boss->Call({{"op", "read"}, {"table", "Users"}}); }), QString());
    // Statements are read-only.
    EXPECT_NE(refusalOf([&] { boss->Call({{"op", "read"}, {"sql", "DELETE FROM Goods"}}); }), QString());
    EXPECT_NE(refusalOf([&] { boss->Call({{"op", "read"}, {"sql", "INSERT INTO Orders (Code) VALUES ('x')"}}); }), QString());
    // The refusal alone would not prove that nothing ran, so the table is read directly.
    EXPECT_TRUE(rows(serverDb, "SELECT * FROM Orders").isEmpty());

    // section('$', 4) takes the text from the fifth part on, as "e" from "a$b$c$d$e". Decoding it
    // lets the loop look for the raw bytes as well as for the stored text.
    const QByteArray hash = QByteArray::fromBase64(storedHash.section('$', 4).toLatin1());
    // With no reply collected the loop below would pass without checking anything.
    ASSERT_FALSE(wire.isEmpty());
    for (const QByteArray& reply : wire) {
        EXPECT_FALSE(reply.contains("PassWord")) << reply.toHex().toStdString();
        EXPECT_FALSE(reply.contains(hash));
        EXPECT_FALSE(reply.contains(storedHash.toUtf8()));
        EXPECT_FALSE(reply.contains("secret"));
    }
}

TEST_P(RemoteExchange, RefusalsLeaveTheServerServingTheNextClient)
{
    // The limit lies above the ordinary requests of this test and below the 5000 characters sent
    // further down.
    startServer({"--max-request", "4096"});
    // A client that skips the login.
    {
        auto raw = client();
        EXPECT_TRUE(refusalOf([&] { raw->Call({{"op", "read"}, {"table", "Goods"}}); }).contains("没有登录"));
        // A made-up token must not count as a login either.
        EXPECT_NE(refusalOf([&] { raw->Call({{"op", "read"}, {"table", "Goods"}, {"token", QByteArray(32, 'x')}}); }),
                  QString());
    }
    // Rights: no statements for clerk, no table outside the list, no insert where only reading is allowed.
    auto clerk = client("clerk", "secret");
    // clerk may read this very table, so the refusal is about the statement and not about Goods.
    EXPECT_TRUE(refusalOf([&] { clerk->Call({{"op", "read"}, {"sql", "SELECT * FROM Goods"}}); }).contains("查询语句"));
    EXPECT_TRUE(refusalOf([&] { clerk->Call({{"op", "read"}, {"table", "Orders"}}); }).contains("Orders", Qt::CaseInsensitive));
    auto legacy = client("legacy", "old");
    EXPECT_NE(refusalOf([&] { legacy->Call({{"op", "insert"}, {"table", "Goods"}, {"values", QCborMap{{"Name", "x"}}}}); }),
              QString());
    // A column the table does not have is refused, not put into the statement.
    EXPECT_NE(refusalOf([&] {
                  // In a bracketed name the "]" would end the name and "--" would turn the rest
                  // into a comment if the text were pasted into the INSERT.
                  clerk->Call({{"op", "insert"}, {"table", "Goods"}, {"values", QCborMap{{"Name]=1;--", "x"}}}});
              }),
              QString());
    EXPECT_TRUE(rows(serverDb, "SELECT * FROM Goods").isEmpty());
    // An oversized request ends that connection.
    EXPECT_TRUE(refusalOf([&] {
                    clerk->Call({{"op", "insert"}, {"table", "Goods"}, {"values", QCborMap{{"Name", QString(5000, 'x')}}}});
                }).contains("请求太大"));
    // The connection is gone after the oversized request, so clerk cannot be used again and the
    // last check logs in with a new client.
    EXPECT_NE(refusalOf([&] { clerk->TableNames(); }), QString());
    EXPECT_FALSE(clerk->Connected());
    // Plain text where TLS is expected.
    {
        QTcpSocket plain;
        plain.connectToHost("127.0.0.1", quint16(port));
        ASSERT_TRUE(plain.waitForConnected(5000));
        plain.write("GET / HTTP/1.0\r\n\r\n");
        plain.waitForBytesWritten(2000);
        // The result is not checked; the wait only gives the server time to deal with the text
        // before the next client comes.
        plain.waitForDisconnected(5000);
    }
    // The server goes on.
    EXPECT_EQ(upper(client("clerk", "secret")->TableNames()), QStringList{"GOODS"});
}

TEST_P(RemoteExchange, RequestsBeyondTheRateAreRefused)
{
    startServer({"--rate", "5"});
    auto clerk = client("clerk", "secret");
    int refused = 0;
    for (int i = 0; i < 30; ++i)
        if (refusalOf([&] { clerk->TableNames(); }).contains("频繁"))
            ++refused;
    // How many calls pass depends on how fast the loop runs, so the bound is loose: at least 11 of
    // the 30 must be refused.
    EXPECT_GT(refused, 10);
    // Unlike an oversized request, one beyond the rate is refused without ending the connection.
    EXPECT_TRUE(clerk->Connected());
}

TEST_P(RemoteExchange, TheCertificateIsPinned)
{
    startServer();
    RemoteExchangeClient first;
    QString asked;
    first.Connect("127.0.0.1", port, QString(), [&](const QString&, const QString& fp) {
        asked = fp;
        return true;
    });
    const QString pin = first.Fingerprint();
    EXPECT_EQ(asked, pin);
    // 95 characters, which fits 32 groups of two with 31 separators between them: 64 + 31.
    EXPECT_EQ(pin.size(), 32 * 3 - 1);
    // The same server with its pin connects without asking.
    RemoteExchangeClient again;
    // The empty callback has no yes to give, so the connection has to come from the matching pin
    // alone.
    again.Connect("127.0.0.1", port, pin, {});
    again.Login("clerk", "secret");
    // Not trusted: no connection.
    RemoteExchangeClient wary;
    EXPECT_THROW(wary.Connect("127.0.0.1", port, QString(), [](const QString&, const QString&) { return false; }),
                 ERemoteExchangeError);
    // Another certificate on the same address: stopped with the two fingerprints.
    server.Stop();
    const QString otherCert = dir.filePath("other.crt"), otherKey = dir.filePath("other.key");
    makeCertificate(otherCert, otherKey);
    // This start also refreshes port, while pin still belongs to the first certificate.
    startServer({}, otherCert, otherKey);
    RemoteExchangeClient pinned;
    try {
        // The callback would accept, so only the comparison with the pin can stop this connection.
        pinned.Connect("127.0.0.1", port, pin, [](const QString&, const QString&) { return true; });
        ADD_FAILURE() << "a changed certificate was accepted";
    } catch (const ERemoteExchangeError& e) {
        EXPECT_TRUE(e.message().contains("证书与以前记下的不同")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(pin));
    }
    EXPECT_FALSE(pinned.Connected());
}

TEST_P(RemoteExchange, ClientRowsAppendedOnTheServerShowItsIdentities)
{
    startServer();
    // Client rows numbered from 10; the server numbers its own.
    clientDb.Execute("INSERT INTO Goods ([ID],[Code],[Name],[Qty]) VALUES (10,'K1','apple',1)");
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end. The NULL Qty and the picture check that both survive the way to the server.
    clientDb.Execute("INSERT INTO Goods ([ID],[Code],[Name],[Qty],[Pic]) VALUES (11,'K2','pear',NULL,:P)",
                     {{"P", QByteArray("\x00\x01\xff", 3)}});
    serverDb.Execute("INSERT INTO Goods ([Code],[Name]) VALUES ('S1','kept')");
    auto clerk = client("clerk", "secret");
    TADODataSet source;
    openClientGoods(source);
    RemoteTableDataSet target;
    openServerGoods(target, *clerk);
    // The target's fields come first and the empty ExchangeRow brings no stored pairs, so fields
    // are paired by name. ID is paired as well, yet the server's own numbers must win.
    const ExchangeFieldMap map = BuildFieldMap(target.FieldNames(), source.FieldNames(), ExchangeRow{});
    const ExchangeRunResult r = RunExchangeRows(source, target, map, {true, false});
    EXPECT_EQ(r.Appended, 2);
    // S1 already has number 1, so the client's 10 and 11 become 2 and 3.
    EXPECT_EQ(rows(serverDb, "SELECT ID, Code, Name, Qty, Pic FROM Goods ORDER BY ID"),
              (QList<QVariantList>{{1, "S1", "kept", QVariant(), QVariant()},
                                   {2, "K1", "apple", 1, QVariant()},
                                   {3, "K2", "pear", QVariant(), QByteArray("\x00\x01\xff", 3)}}));
    // The client's view of the server rows carries the server's numbers.
    QList<int> ids;
    for (target.First(); !target.Eof(); target.Next())
        ids << target.FieldByName("ID")->AsInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
}

TEST_P(RemoteExchange, ServerRowsUpdateAndAppendClientRowsByKey)
{
    startServer();
    for (const char* v : {"('K1','apple new',10)", "('K2','pear new',20)", "('K3','plum',3)"})
        serverDb.Execute(QStringLiteral("INSERT INTO Goods ([Code],[Name],[Qty]) VALUES %1").arg(QLatin1String(v)));
    // K1 and K2 are on both sides, K9 only here and K3 only on the server, so one run shows an
    // update, an untouched row and an append.
    clientDb.Execute("INSERT INTO Goods ([Code],[Name],[Qty]) VALUES ('K1','apple',1),('K2','pear',2),('K9','fig',9)");
    auto clerk = client("clerk", "secret");
    RemoteTableDataSet source;
    openServerGoods(source, *clerk);
    TADODataSet target;
    openClientGoods(target);
    ExchangeFieldMap map = BuildFieldMap(target.FieldNames(), source.FieldNames(), ExchangeRow{});
    // Code becomes the key that rows are matched by. ID loses its source because the numbers of
    // the two sides are unrelated: the server's K3 and the client's K9 both have ID 3.
    for (FieldMapRow& m : map) {
        m.Key = m.Target == "Code";
        if (m.Target == "ID")
            m.Source.clear();
    }
    const ExchangeRunResult r = RunExchangeRows(source, target, map, {false, false});
    EXPECT_EQ(r.Updated, 2);
    EXPECT_EQ(r.Appended, 1);
    // K9 keeps its values, and K3 comes last because it gets a new number after K9's.
    EXPECT_EQ(rows(clientDb, "SELECT Code, Name, Qty FROM Goods ORDER BY ID"),
              (QList<QVariantList>{{"K1", "apple new", 10}, {"K2", "pear new", 20}, {"K9", "fig", 9}, {"K3", "plum", 3}}));
}

TEST_P(RemoteExchange, ARowTheServerRejectsIsReportedWithWhatWasWritten)
{
    startServer();
    // The third row has no name: the client's table takes it, the server's does not.
    clientDb.Execute("INSERT INTO Goods ([Code],[Name]) VALUES ('K1','one'),('K2','two'),('K3',NULL),('K4','four')");
    auto clerk = client("clerk", "secret");
    TADODataSet source;
    openClientGoods(source);
    RemoteTableDataSet target;
    openServerGoods(target, *clerk);
    try {
        RunExchangeRows(source, target, BuildFieldMap(target.FieldNames(), source.FieldNames(), ExchangeRow{}),
                        {true, false});
        ADD_FAILURE() << "the server took a row without name";
    } catch (const EExchangeRowError& e) {
        // Rows count from 1. The two rows before the rejected one stay saved, so Written is 2 and
        // RolledBack is false.
        EXPECT_EQ(e.Row, 3);
        EXPECT_FALSE(e.RolledBack);
        EXPECT_EQ(e.Written, 2);
        EXPECT_TRUE(e.message().contains("2行已经保存")) << e.message().toStdString();
    }
    // K4 is missing as well, since the run stops at the rejected row instead of skipping it.
    EXPECT_EQ(rows(serverDb, "SELECT Code FROM Goods ORDER BY ID"), (QList<QVariantList>{{"K1"}, {"K2"}}));
}

// The function gives each run a readable name in place of an index. googletest needs these names
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Libraries, RemoteExchange, testing::Values(ServerLibrary::SQLite, ServerLibrary::PostgreSQL),
                         [](const testing::TestParamInfo<ServerLibrary>& info) {
                             return info.param == ServerLibrary::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
