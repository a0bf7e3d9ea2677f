// The client cache ".clt" of a connection-file library: what it holds, when
// it is rebuilt, the switch to it at login, and that it never holds the
// server's credentials. The server is a SQLite library here and, when the
// test server runs, a PostgreSQL library.
#include "users_fixture.h"

#include "core/client_cache.h"
#include "core/schema_target_pg.h"
#include "platform/ini_file/ini_file.h"
#include "platform/exception_path.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Names are put in lower case and sorted, so that lists from two connections compare equal
// whatever case or order TableNames gives. Callers have to look names up in lower case.
QStringList sortedTables(TADOConnection& c)
{
    QStringList t = c.TableNames();
    for (QString& n : t)
        n = n.toLower();
    t.sort();
    return t;
}

// Gives the first column of the first row. An empty result and a NULL field both come back as an
// invalid QVariant, so a caller that tests isNull() has to ask for a row it knows to exist.
QVariant scalarOn(TADOConnection& c, const QString& sql)
{
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(sql);
    q.Open();
    return q.IsEmpty() || q.Fields[0]->IsNull() ? QVariant() : q.Fields[0]->AsVariant();
}

// Fills a server library with nodes, design rows, users and a log row.
void fillServer(TADOConnection& c)
{
    c.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[TableName],[Connection],[NodeVisible]) "
              "VALUES (1,0,:N,:T,:C,:V)",
              {{"N", "Orders"}, {"T", "Orders"}, {"C", QString()}, {"V", true}});
    // Node 2 has no table name and is not visible. The login test needs the first to see that its
    // Connection stays NULL, the copy test needs the second to see a false Boolean arrive.
    c.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[NodeVisible]) VALUES (2,0,:N,:V)",
              {{"N", "Folder"}, {"V", false}});
    // Auto-numbers with a gap: the nodes refer to them by value.
    c.Execute("INSERT INTO [InputType] ([AutoID],[ID],[InputTypeName],[InputType]) VALUES (5,1,:N,:B)",
              {{"N", "Entry"}, {"B", QByteArray("\x00\x01\xff", 3)}});
    c.Execute("INSERT INTO [InputType] ([AutoID],[ID],[InputTypeName]) VALUES (9,1,:N)", {{"N", "Second"}});
    c.Execute("INSERT INTO [FieldOption] ([ID],[OptionName],[SQLConn]) VALUES (1,:N,:C)", {{"N", "Tree"}, {"C", "x"}});
    c.Execute("INSERT INTO [SysLog] ([OptionName]) VALUES (:N)", {{"N", "系统登录"}});
    // This counter decides whether a cache is out of date. An UPDATE adds no row, so SysOptions
    // must already hold one here.
    c.Execute("UPDATE [SysOptions] SET [UpdateID]=:U", {{"U", 7}});
}

// Sets up a library that is opened through a connection file: Lib.dcn holds the connection string
// of the SQLite library, with UseClient on. The cache path is the .clt file beside it, and no
// cache exists until a test builds one or logs in.
class ClientCache : public UsersLibrary {
protected:
    QString dcn;
    QString cache;
    void SetUp() override
    {
        // The base fixture goes first, because the steps below use its library file and its open
        // connection.
        UsersLibrary::SetUp();
        dcn = libDir.filePath("Lib.dcn");
        cache = libDir.filePath("Lib.clt");
        WriteConnectionFile(dcn, DefaultJetConnectionString(lib), SecurityClear);
        // WriteConnectionFile has no parameter for this choice, so it is written as a key of its
        // own afterwards.
        TIniFile(dcn).WriteBool("Connection", "UseClient", true);
        SystemInfo.LibPath = dcn;
        SystemInfo.DcnFile = dcn;
        SystemInfo.ConnectionString = DefaultJetConnectionString(lib);
        fillServer(db());
    }
    // Opens the cache over a separate connection, so that a test can read the file whichever
    // library the data module is using. The caller owns the result; used as a temporary, as in
    // ReadLibraryUpdateId(*openCache()), it lives until the end of that full expression.
    std::unique_ptr<TADOConnection> openCache()
    {
        auto c = std::make_unique<TADOConnection>();
        c->setConnectionString(DefaultJetConnectionString(cache));
        c->Open();
        return c;
    }
    // The answer to the login window is queued before LoginOption opens it, because a modal window
    // blocks until it is closed. The handler runs on the open window, checks that the cache is
    // chosen and enters as Admin. After the call the cache has been built or reused and the data
    // module works on it.
    void loginWithCache(ScriptedDialogs& dialogs)
    {
        dialogs.expectModal("FormLogin", [](QDialog& d) {
            auto& login = static_cast<TFormLogin&>(d);
            EXPECT_TRUE(login.CheckBoxUseClient->isVisibleTo(&login));
            EXPECT_TRUE(login.CheckBoxUseClient->isChecked()) << "taken from the connection file";
            typeName(login, "Admin");
            EXPECT_TRUE(login.ButtonEnterClick());
            return mrOk;
        });
        form->LoginOption();
    }
    // Points the data module back at the server library, as opening it does.
    void reopenServer()
    {
        // Datasets are closed before the connection string changes, so that none is still open on
        // the cache when the connection moves.
        dm->CloseAll();
        dm->ADOConnection->setConnectionString(DefaultJetConnectionString(lib));
        dm->ADOConnection->Open();
        // A login through the cache sets LibPath to the cache file and NoDesign to true. Both go
        // back here, so that the next login starts from the connection file again.
        SystemInfo.LibPath = dcn;
        SystemInfo.NoDesign = false;
    }
};

TEST(ClientCacheNames, FileAndColumnTypes)
{
    // The name is cut at the first dot, not the last: Lib.x.dcn gives Lib.clt, in the same
    // directory.
    EXPECT_EQ(ClientCacheFileOf("/d/data/Lib.x.dcn"), QStringLiteral("/d/data/Lib.clt"));
    EXPECT_EQ(ClientCacheFileOf("/d/Lib.dcn"), QStringLiteral("/d/Lib.clt"));
    // The number is fixed here, so a table added to the list or taken from it fails this test
    // until the number changes too.
    EXPECT_EQ(ClientCacheTables().size(), 14);
    // The filter ignores case but returns the names as the caller spelled them and in the caller's
    // order: template stays in lower case.
    EXPECT_EQ(FilterClientCacheTables({"template", "Users", "SYSLOG", "userpower", "DocTblStr", "SQLLIST"}),
              (QStringList{"template", "SQLLIST"}));
    struct Case {
        TFieldType type;
        const char* text;
    };
    // The length 50 is passed for each type but shows up only in the character types. ftVariant
    // has no column type and gives an empty text. The comparison is exact, so the leading spaces
    // count.
    const Case cases[] = {
        {ftWideString, " VARCHAR(50)"}, {ftFixedChar, " VARCHAR(50)"}, {ftInteger, " INTEGER"},
        {ftLargeint, " INTEGER"},       {ftBoolean, " Bit"},           {ftFloat, " float"},
        {ftBCD, "  MONEY"},             {ftCurrency, "  MONEY"},       {ftDateTime, " datetime"},
        {ftDate, " datetime"},          {ftBlob, " Image"},            {ftMemo, " text"},
        {ftWideMemo, " text"},          {ftVariant, ""},
        {ftAutoInc, "  int IDENTITY(1,1) PRIMARY KEY CLUSTERED"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientCacheColumnType(c.type, 50), QString::fromLatin1(c.text)) << FieldTypeName(c.type).toStdString();
    // The marker is replaced by the second argument; a real connection string comes back
    // unchanged.
    EXPECT_EQ(ResolveLibraryConnection(QString::fromLatin1(LibraryConnectionMarker), "server"), QStringLiteral("server"));
    EXPECT_EQ(ResolveLibraryConnection("Provider=X", "server"), QStringLiteral("Provider=X"));
}

TEST_F(ClientCache, HoldsTheDefinitionTablesWithTheirRowsAndNothingElse)
{
    QList<int> progress;
    CreateClientCacheFile(db(), cache, [&](int pos, int max) {
        progress << pos;
        EXPECT_GT(max, 0);
    });
    ASSERT_TRUE(QFile::exists(cache));
    // No file with the extra ending .new may stay behind once the cache is finished.
    EXPECT_FALSE(QFile::exists(cache + ".new"));
    auto c = openCache();
    // The expected list is the overlap of the server's tables with the cache list, so a listed
    // table that this library lacks is not demanded of the cache.
    QStringList expected;
    for (const QString& t : sortedTables(db()))
        if (ClientCacheTables().contains(t, Qt::CaseInsensitive))
            expected << t;
    EXPECT_EQ(sortedTables(*c), expected);
    // The comparison above follows ClientCacheTables, so it would still pass if one of these names
    // were added to that list. This loop would then fail.
    for (const char* never : {"users", "userpower", "syslog", "doctblstr"})
        EXPECT_FALSE(sortedTables(*c).contains(never)) << never;
    // The last position equals the number of copied tables, so the progress counts tables and not
    // rows.
    EXPECT_EQ(progress.last(), int(expected.size()));
    EXPECT_EQ(scalarOn(*c, "SELECT COUNT(*) FROM [Template]").toInt(), 2);
    EXPECT_EQ(scalarOn(*c, "SELECT [Name] FROM [Template] WHERE [ID]=1").toString(), QStringLiteral("Orders"));
    EXPECT_FALSE(scalarOn(*c, "SELECT [NodeVisible] FROM [Template] WHERE [ID]=2").toBool());
    // The auto-numbers must arrive unchanged. Rows numbered anew would get 1 and 2, and nothing
    // would be found under 9 or 5.
    EXPECT_EQ(scalarOn(*c, "SELECT [InputTypeName] FROM [InputType] WHERE [AutoID]=9").toString(),
              QStringLiteral("Second"));
    // The value starts with a zero byte and ends with 0xff, so a copy made as a C string or as
    // UTF-8 text would come back cut or altered.
    EXPECT_EQ(scalarOn(*c, "SELECT [InputType] FROM [InputType] WHERE [AutoID]=5").toByteArray(),
              QByteArray("\x00\x01\xff", 3));
    // The counter is copied too; without it a later login could not tell whether the cache still
    // matches the server.
    EXPECT_EQ(ReadLibraryUpdateId(*c), 7);
}

TEST_F(ClientCache, DetailTablesGetTheConnectionThroughTheRewriter)
{
    db().Execute("UPDATE [Template] SET [DetailTable]=:D WHERE [ID]=1", {{"D", QByteArray("tree")}});
    CreateClientCacheFile(db(), cache);
    auto c = openCache();
    // The lambda appends the connection it receives, so the result shows both inputs: tree with M
    // becomes tree|M. Node 2 has a NULL DetailTable, which has to stay NULL.
    SetDetailTableConnectionRewriter([](const QByteArray& stream, const QString& connection) {
        return stream + "|" + connection.toUtf8();
    });
    ChangeCacheNodeDataSource(*c, "M");
    // The rewriter is not tied to a connection or to this fixture, so it is taken out again before
    // other tests run.
    SetDetailTableConnectionRewriter({});
    EXPECT_EQ(scalarOn(*c, "SELECT [DetailTable] FROM [Template] WHERE [ID]=1").toByteArray(), QByteArray("tree|M"));
    EXPECT_TRUE(scalarOn(*c, "SELECT [DetailTable] FROM [Template] WHERE [ID]=2").isNull());
}

TEST_F(ClientCache, RebuiltOnlyWhenTheServerChanged)
{
    EXPECT_FALSE(ClientCacheIsCurrent(db(), cache)) << "missing";
    CreateClientCacheFile(db(), cache);
    EXPECT_TRUE(ClientCacheIsCurrent(db(), cache));
    // Only the counter moves, from 7 to 8, and no definition row differs. That alone makes the
    // cache out of date.
    db().Execute("UPDATE [SysOptions] SET [UpdateID]=8");
    EXPECT_FALSE(ClientCacheIsCurrent(db(), cache));
}

TEST_F(ClientCache, LoginSwitchesToTheCacheAndKeepsDataLogAndPowersOnTheServer)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    loginWithCache(dialogs);
    EXPECT_EQ(dm->ADOConnection->jetFilePath(), cache);
    EXPECT_EQ(SystemInfo.LibPath, cache);
    // On the cache NoDesign is true and both menus are hidden. A change made there does not reach
    // the server and is gone after the next rebuild, as the node renamed to kept shows further
    // down.
    EXPECT_TRUE(SystemInfo.NoDesign);
    EXPECT_FALSE(form->MenuUser->isVisible());
    EXPECT_FALSE(form->MenuFieldOptionTree->isVisible());
    EXPECT_TRUE(dm->TableTemplate->Active());
    EXPECT_EQ(dm->TableTemplate->RecordCount(), 2);
    const QString server = DefaultJetConnectionString(lib);
    // These three datasets must not follow the library connection to the cache, which holds
    // neither the log table nor the user powers. They carry the server's connection string
    // themselves.
    for (TCustomADODataSet* ds : std::initializer_list<TCustomADODataSet*>{dm->ADOQueryAutoExe, dm->ADOQueryLog,
                                                                           dm->ADODataSetUserPower})
        EXPECT_EQ(ds->ConnectionString(), server) << ds->objectName().toStdString();
    EXPECT_TRUE(dm->ADODataSetUserPower->Active());
    EXPECT_EQ(CurrentUserNodePowers().count(), 2) << "read from the server";
    // The cache names the library's own connection instead of a connection string.
    const QString marker = QString::fromLatin1(LibraryConnectionMarker);
    auto c = openCache();
    // Node 1 has a table name and an empty Connection, and gets the marker. In FieldOption the
    // marker replaces the stored x.
    EXPECT_EQ(scalarOn(*c, "SELECT [Connection] FROM [Template] WHERE [ID]=1").toString(), marker);
    EXPECT_TRUE(scalarOn(*c, "SELECT [Connection] FROM [Template] WHERE [ID]=2").isNull()) << "no table name";
    EXPECT_EQ(scalarOn(*c, "SELECT [SQLConn] FROM [FieldOption] WHERE [ID]=1").toString(), marker);
    // Called with the marker alone, the function finds the server's connection string although the
    // open library is now the cache.
    EXPECT_EQ(ResolveLibraryConnection(marker), server);
    // The server's rows are untouched.
    TADOConnection s;
    s.setConnectionString(server);
    s.Open();
    EXPECT_EQ(scalarOn(s, "SELECT [SQLConn] FROM [FieldOption] WHERE [ID]=1").toString(), QStringLiteral("x"));
    c->Close();

    // Next login: the same UpdateID keeps the cache; a greater one rebuilds it.
    c = openCache();
    // The new name exists only in the cache and works as a mark: if it is still there after a
    // login, the file was reused; if the name is Folder again, the file was rebuilt from the
    // server.
    c->Execute("UPDATE [Template] SET [Name]='kept' WHERE [ID]=2");
    // This connection is closed before the login, so that it does not hold the file while the
    // login may replace it.
    c->Close();
    reopenServer();
    loginWithCache(dialogs);
    c = openCache();
    EXPECT_EQ(scalarOn(*c, "SELECT [Name] FROM [Template] WHERE [ID]=2").toString(), QStringLiteral("kept"));
    c->Close();
    reopenServer();
    // After reopenServer, db() reaches the server again, so the raised counter and the new node go
    // to the server and not into the cache.
    db().Execute("UPDATE [SysOptions] SET [UpdateID]=8");
    db().Execute("INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES (3,0,'New')");
    loginWithCache(dialogs);
    c = openCache();
    EXPECT_EQ(scalarOn(*c, "SELECT [Name] FROM [Template] WHERE [ID]=2").toString(), QStringLiteral("Folder"));
    EXPECT_EQ(scalarOn(*c, "SELECT COUNT(*) FROM [Template]").toInt(), 3);
    EXPECT_EQ(ReadLibraryUpdateId(*c), 8);
}

// Closing the program after the developer changed the library raises the
// server's UpdateID, and the next login rebuilds the cache; changes made
// while working on the cache never raise the counters.
TEST_F(ClientCache, ClosingAfterAChangeAdvancesUpdateIdAndTheNextLoginRebuildsTheCache)
{
    // A second connection to the server library stays open for the whole test, so its counter can
    // be read while the data module is on the cache.
    TADOConnection server;
    server.setConnectionString(DefaultJetConnectionString(lib));
    server.Open();
    // The Yes to the exit question is queued before FormClose asks it. The form object survives
    // the call, which lets the test close the program several times.
    const auto closeProgram = [this](ScriptedDialogs& dialogs) {
        dialogs.expectMessage("确定退出应用系统吗 ?", IDYES, "退出系统");
        EXPECT_TRUE(form->FormClose());
    };
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    loginWithCache(dialogs);
    ASSERT_EQ(ReadLibraryUpdateId(*openCache()), 7);

    // On the cache: neither counter moves.
    SystemInfo.LibModified = true;
    // The flag was set by hand just before, so this shows that being on the cache outweighs it:
    // both counters stay at 7.
    closeProgram(dialogs);
    EXPECT_EQ(ReadLibraryUpdateId(*openCache()), 7);
    EXPECT_EQ(ReadLibraryUpdateId(server), 7);

    // On the server: the users-and-rights window counts as a change of the
    // library's definitions, and so does a new node.
    reopenServer();
    // Cleared first, so that the flag set for the cache part cannot be what raises the counter
    // here.
    SystemInfo.LibModified = false;
    dialogs.expectModal("FormUsersPower", [](QDialog&) { return mrOk; });
    form->MenuUserClick();
    db().Execute("INSERT INTO [Template] ([ID],[ParentID],[Name]) VALUES (3,0,'New')");
    closeProgram(dialogs);
    // The window and the new node together raise the counter by one, from 7 to 8: it counts
    // closings with changes, not single changes.
    EXPECT_EQ(ReadLibraryUpdateId(server), 8);
    // Without a change the counter stays.
    SystemInfo.LibModified = false;
    closeProgram(dialogs);
    EXPECT_EQ(ReadLibraryUpdateId(server), 8);

    // The server now has 8 and the cache still 7, so this login rebuilds the file and brings node
    // 3 with it. Here the counter was raised by closing, not by an UPDATE in the test.
    loginWithCache(dialogs);
    auto c = openCache();
    EXPECT_EQ(ReadLibraryUpdateId(*c), 8);
    EXPECT_EQ(scalarOn(*c, "SELECT [Name] FROM [Template] WHERE [ID]=3").toString(), QStringLiteral("New"));
}

TEST_F(ClientCache, WithoutUseClientTheServerStaysInUse)
{
    // Overrides the fixture's setting before the login window reads the file.
    TIniFile(dcn).WriteBool("Connection", "UseClient", false);
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    dialogs.expectModal("FormLogin", [](QDialog& d) {
        auto& login = static_cast<TFormLogin&>(d);
        EXPECT_FALSE(login.CheckBoxUseClient->isChecked());
        typeName(login, "Admin");
        EXPECT_TRUE(login.ButtonEnterClick());
        return mrOk;
    });
    form->LoginOption();
    EXPECT_EQ(dm->ADOConnection->jetFilePath(), lib);
    EXPECT_EQ(SystemInfo.LibPath, dcn);
    // The switch governs the building of the cache as well as its use: the login has written no
    // file.
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_TRUE(form->MenuUser->isVisible());
    // The check box writes the choice to the connection file at once.
    TFormLogin login(form.get());
    // In Qt setChecked does not emit clicked, so the click handler is called by hand on the next
    // line.
    login.CheckBoxUseClient->setChecked(true);
    login.CheckBoxUseClientClick();
    EXPECT_TRUE(ReadConnectionFile(dcn).useClient);
}

TEST_F(ClientCache, AFailedSwitchToTheCacheLeavesTheServerInUseForAnotherTry)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // Without this table the cache cannot open its operation records.
    db().Execute("DROP TABLE [RecSQLListCV]");
    QStringList reported;
    // Collects the messages that reach the application's exception handler, so that the failure
    // can be counted.
    SetApplicationExceptionHandler([&](const QString& message) { reported << message; });
    TFormLogin login(form.get());
    login.FormShow();
    ASSERT_TRUE(login.CheckBoxUseClient->isChecked());
    typeName(login, "Admin");
    // The button itself is clicked, instead of calling ButtonEnterClick, so that the error takes
    // the way to the handler set above.
    login.ButtonEnter->click();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(login.LoggedIn());
    // Connection and LibPath have to go back together; otherwise the next try would start with one
    // of them still on the cache.
    EXPECT_EQ(dm->ADOConnection->jetFilePath(), lib) << "the library connection is the server's again";
    EXPECT_EQ(SystemInfo.LibPath, dcn);
    // Another try without the cache logs in on the server.
    login.CheckBoxUseClient->setChecked(false);
    // The same window is used again, so a failed try must leave nothing in it that blocks a later
    // login.
    EXPECT_TRUE(login.ButtonEnterClick());
    EXPECT_EQ(dm->ADOConnection->jetFilePath(), lib);
    EXPECT_TRUE(dm->ADODataSetUserPower->Active());
    // Without the cache this dataset shares the library connection. It needs a connection string
    // of its own only when the library connection is on the cache.
    EXPECT_EQ(dm->ADODataSetUserPower->Connection(), dm->ADOConnection);
}

TEST(ClientCachePg, PostgreSqlServerLibraryCopiesWithoutCredentials)
{
    REQUIRE_PG();
    const QString database = PgTestServer::createDatabase();
    // The destructor drops the database however the test ends, also on a failed ASSERT, a skip or
    // an exception. Locals go in reverse order, so the connections declared after it are gone
    // first; PostgreSQL refuses to drop a database that still has sessions.
    struct Drop {
        QString name;
        ~Drop() { PgTestServer::dropDatabase(name); }
    } drop{database};
    {
        // The block ends the life of the schema target before the library is opened for the test.
        PgSchemaTarget target(PgTestServer::host(), PgTestServer::port(), database, PgTestServer::user(),
                              PgTestServer::password());
        UpdateLibrary(target);
    }
    TADOConnection server;
    server.setConnectionString(PgTestServer::connectionString(database));
    try {
        server.Open();
    } catch (const EDatabaseError& e) {
        // Only a missing provider leads to a skip. Another database error is thrown on and fails
        // the test.
        if (e.Message.contains("not available"))
            GTEST_SKIP() << "this build's data-access layer has no PostgreSQL provider";
        throw;
    }
    fillServer(server);
    QTemporaryDir dir;
    const QString cache = dir.filePath("Server.clt");
    CreateClientCacheFile(server, cache);
    EXPECT_TRUE(ClientCacheIsCurrent(server, cache));
    TADOConnection c;
    c.setConnectionString(DefaultJetConnectionString(cache));
    c.Open();
    EXPECT_EQ(scalarOn(c, "SELECT COUNT(*) FROM [Template]").toInt(), 2);
    EXPECT_EQ(scalarOn(c, "SELECT [InputTypeName] FROM [InputType] WHERE [AutoID]=9").toString(),
              QStringLiteral("Second"));
    EXPECT_FALSE(sortedTables(c).contains("syslog"));
    // No login takes part here, so the two steps that put the marker in place of connections are
    // called directly, before the file is searched.
    ChangeCacheNodeDataSource(c, QString::fromLatin1(LibraryConnectionMarker));
    ChangeCacheSQLTreeDataSource(c, QString::fromLatin1(LibraryConnectionMarker));
    // Closed before the file is read as raw bytes, so that the search sees its finished state.
    c.Close();
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes show more than a query would: SQLite can leave old text in freed pages after
    // an UPDATE, and a password there would still be found.
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(PgTestServer::password().toUtf8())) << "the server's password is in the cache";
    EXPECT_FALSE(bytes.contains("Password="));
}

} // namespace

namespace {

// Built on UsersLibrary and not on ClientCache, whose SetUp would write a connection file for the
// SQLite library. The test writes its own Server.dcn.
class ClientCachePgLogin : public UsersLibrary {};

TEST_F(ClientCachePgLogin, PostgreSqlLibraryWithUsersLogsInThroughItsCache)
{
    REQUIRE_PG();
    const QString database = PgTestServer::createDatabase();
    struct Drop {
        QString name;
        ~Drop() { PgTestServer::dropDatabase(name); }
    } drop{database};
    {
        PgSchemaTarget target(PgTestServer::host(), PgTestServer::port(), database, PgTestServer::user(),
                              PgTestServer::password());
        UpdateLibrary(target);
    }
    const QString server = PgTestServer::connectionString(database);
    // The data module leaves the fixture's SQLite library and moves to the new database, so that
    // the rows and the user added below go to PostgreSQL.
    dm->CloseAll();
    dm->ADOConnection->setConnectionString(server);
    try {
        dm->ADOConnection->Open();
    } catch (const EDatabaseError& e) {
        if (e.Message.contains("not available"))
            GTEST_SKIP() << "this build's data-access layer has no PostgreSQL provider";
        throw;
    }
    fillServer(db());
    const QString dcn = libDir.filePath("Server.dcn");
    WriteConnectionFile(dcn, server, SecurityClear);
    TIniFile(dcn).WriteBool("Connection", "UseClient", true);
    SystemInfo.LibPath = dcn;
    SystemInfo.DcnFile = dcn;
    SystemInfo.ConnectionString = server;

    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // The user is stored with the result of PasswordOption, while the login window below is given
    // the plain text.
    addUser("clerk", PasswordOption("pw"));
    dialogs.expectModal("FormLogin", [](QDialog& d) {
        auto& login = static_cast<TFormLogin&>(d);
        typeName(login, "clerk");
        login.EditOldPass->setText("pw");
        EXPECT_TRUE(login.ButtonEnterClick());
        return mrOk;
    });
    form->LoginOption();
    ASSERT_EQ(SystemInfo.UserName, QStringLiteral("clerk"));
    const QString cache = libDir.filePath("Server.clt");
    EXPECT_EQ(dm->ADOConnection->jetFilePath(), cache);
    EXPECT_EQ(dm->ADODataSetUserPower->ConnectionString(), server);
    EXPECT_TRUE(dm->ADODataSetUserPower->Active());
    TADOConnection s;
    // A separate connection is needed for the Users table, since the library connection is now on
    // the cache, which does not hold it.
    s.setConnectionString(server);
    s.Open();
    EXPECT_TRUE(IsPasswordHash(scalarOn(s, "SELECT [PassWord] FROM [Users] WHERE [UserName]='clerk'").toString()));
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Here the login itself built the cache and put in the markers, so the search covers the whole
    // path and not just the single functions.
    EXPECT_FALSE(file.readAll().contains(PgTestServer::password().toUtf8()));
}

} // namespace
