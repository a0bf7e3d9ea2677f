// The remote exchange window and its side dialog against a real qelor-server
// process on the loopback, driven through their handlers: the server side
// chosen and pinned, both directions, the server's login, rejected rows, a
// changed certificate, statements with parameters, and the group runs from
// outside.
#include "core/passwords.h"
#include "core/system_info.h"
#include "exchange/dlg_sel_data_for_client.h"
#include "exchange/form_data_exchange_for_client.h"
#include "exchange/remote_exchange.h"
#include "exchange_fixture.h"
#include "exchange_server_process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Tests set the controls and call the handlers directly, while ScriptedDialogs holds the expected
// prompts and their answers. SetUp builds the server's library, starts the server and reads its
// fingerprint with a probe client; the client side is library() with its table Stock. An exchange
// is written with define, opened with load and run by a button handler, or run by name through
// form->RunExchangeGroup, and both sides are then compared by direct queries. The remembered user
// and password are static in the window's class, so SetUp sets them and TearDown clears them to
// keep one test's login out of the next.
class RemoteExchangeWindow : public ExchangeTest {
protected:
    // Shared by the suite, so every server started here shows the same certificate and one
    // fingerprint pins them all.
    static inline QTemporaryDir* certDir = nullptr;
    ExchangeServerProcess server;
    TADOConnection serverDb;
    QString fingerprint;  // of the test server's certificate
    // Empty until a test first calls window(); tests that only run a group from outside never fill
    // it.
    std::unique_ptr<TFormDataExchangeForClient> w;

    static QString certificate() { return certDir->filePath("server.crt"); }
    static QString key() { return certDir->filePath("server.key"); }

    static void SetUpTestSuite()
    {
        certDir = new QTemporaryDir;
        ExchangeServerProcess::MakeCertificate(certificate(), key());
    }
    static void TearDownTestSuite()
    {
        delete certDir;
        certDir = nullptr;
    }

    void SetUp() override
    {
        ExchangeTest::SetUp();
        // A skip or fatal failure in the base class only returns from the base's SetUp, so it has
        // to be checked here before building on it.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Group runs from outside are refused without this right; the last test turns it off to
        // show that.
        SystemInfo.UserAutoExchangeClient = true;
        // With a user remembered that the server accepts, loading an exchange asks for no login.
        // Tests about the login overwrite these two before they load.
        TFormDataExchangeForClient::RememberedServerUser = "clerk";
        TFormDataExchangeForClient::RememberedServerPassword = "secret";
        // The server's library: users, a table with an identity and a required
        // name, a table the clerk may not reach, and a system table.
        const QString serverLib = dir.filePath("server.Qel");
        CreateEmptyLibrary(serverLib);
        serverDb.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + serverLib);
        serverDb.Open();
        serverDb.Execute("CREATE TABLE Users ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [UserName] varchar(50), "
                         "[PassWord] varchar(255))");
        for (const auto& [user, password] : {std::pair<QString, QString>{"clerk", "secret"}, {"boss", "boss pw"}})
            serverDb.Execute("INSERT INTO Users ([UserName],[PassWord]) VALUES (:U,:P)",
                             {{"U", user}, {"P", HashPassword(password, QByteArray("0123456789abcdef"), 1000)}});
        // Name is required here and optional in the client's Stock, so a client row can be valid
        // at home and rejected by the server.
        serverDb.Execute("CREATE TABLE Goods ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                         "[Name] varchar(50) NOT NULL, [Qty] int)");
        serverDb.Execute("CREATE TABLE Orders ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20))");
        serverDb.Execute("CREATE TABLE Template ([ID] int)");
        QFile rights(dir.filePath("rights.ini"));
        ASSERT_TRUE(rights.open(QIODevice::WriteOnly));
        // clerk works on Goods alone. boss reads through the star and may send statements, which
        // the test with a parameter needs.
        rights.write("[clerk]\nread=Goods\ninsert=Goods\nupdate=Goods\n[boss]\nread=*\nstatements=1\n");
        // The server starts while this variable is still in scope, so the file has to be closed by
        // hand or its text might not be on disk yet.
        rights.close();
        server.Start(serverLib, certificate(), key(), dir.filePath("rights.ini"));
        // The fingerprint is known once the connection stands, so the probe does not log in.
        // define stores it as the pin, and without it each load would ask about the certificate.
        RemoteExchangeClient probe;
        probe.Connect("127.0.0.1", server.Port(), QString(), [](const QString&, const QString&) { return true; });
        fingerprint = probe.Fingerprint();
        // The client's table.
        library().Execute("CREATE TABLE Stock ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                          "[Name] varchar(50), [Qty] int)");
    }
    void TearDown() override
    {
        // The window goes before the server and the libraries it has open. It is empty when the
        // test never opened one.
        if (w)
            w->FormClose();
        w.reset();
        server.Stop();
        serverDb.Close();
        TFormDataExchangeForClient::RememberedServerUser.clear();
        TFormDataExchangeForClient::RememberedServerPassword.clear();
        ExchangeTest::TearDown();
    }

    // The window is built and shown at the first call, after the test has set its users and
    // rights. Later calls return the same object, so a reference to it stays good until reopen.
    TFormDataExchangeForClient& window()
    {
        if (!w) {
            w = std::make_unique<TFormDataExchangeForClient>(form.get());
            w->FormShow();
        }
        return *w;
    }
    // Stands for a later session: the old window is destroyed and a new one reads everything back
    // from the library. References taken from window() before this call are dead afterwards. A
    // window must already be open.
    void reopen()
    {
        w->FormClose();
        w.reset();
        window();
    }
    void addGroupAndExchange(const QString& group, const QString& caption)
    {
        ScriptedDialogs d;
        // Each answer is queued before its click, because the handler asks and goes on within the
        // same call.
        d.expectInput(QStringLiteral("请为新数据交换组输入一个名称"), group);
        window().ButtonAddGroupClick();
        d.expectInput(QStringLiteral("注意不要与其它交换同名"), caption);
        window().ButtonAddExChangeClick();
    }
    // An exchange of group "nightly" between the server's Goods and the
    // client's Stock, written as the dialogs write it, the server pinned.
    RemoteExchangeRow define(const QString& caption, int direction = 1, const QString& serverData = "Goods",
                             int serverReType = 0)
    {
        // A test may call define more than once on one library, so this call also has to work when
        // the table is already there.
        CreateDataExchangeForClient(library());
        RemoteExchangeStore store(library());
        RemoteExchangeRow row = store.AddExchange("nightly", caption);
        // The values are host, port, kind, data and fingerprint. Kind is 0 for a table name and 1
        // for a statement, as the tests of the dialogs read it back.
        store.SaveServerSide(row, {"127.0.0.1", server.Port(), serverReType, serverData, fingerprint});
        // The first value, the client's connection, stays empty, which means the library itself.
        store.SaveClientSide(row, {QString(), "Stock", 0});
        // Direction 1 is left unstored, as the dialogs leave it for a new exchange, so the default
        // is tested too.
        if (direction == 2)
            store.SaveDirection(row, 2);
        return row;
    }
    void load(const QString& caption, const QString& group = "nightly")
    {
        TFormDataExchangeForClient& f = window();
        // Shown again because define may have added exchanges since the window was built, and the
        // group would not be found in the old list.
        f.FormShow();
        // A failed ASSERT leaves only this function; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(f.SelectGroup(group));
        // The group's first exchange is loaded with the group.
        f.ComboBoxDataExchangeGroupChange();
        // The wanted exchange may be loaded with the group already. Loading it a second time would
        // connect again and use up prompts that a test has counted.
        if (f.ComboBoxDataExchangeCaption->currentText() != caption) {
            f.ComboBoxDataExchangeCaption->setCurrentText(caption);
            f.ComboBoxDataExchangeCaptionChange();
        }
    }
    // Runs a side dialog of the current exchange, driven by `drive`; the
    // exchange's reload afterwards gets `reloadAnswers` for its prompts.
    void sideDialog(bool server, const std::function<void(TDlgSelDataForClient&)>& drive,
                    const QList<std::optional<QString>>& reloadAnswers = {})
    {
        ScriptedDialogs d;
        // The function runs in place of the user while the handler is inside the modal call, and
        // the dialog then ends with mrOk whatever `drive` did. The cast relies on the name in the
        // line above it.
        d.expectModal(QStringLiteral("DlgSelDataForClient"), [&](QDialog& dialog) {
            drive(static_cast<TDlgSelDataForClient&>(dialog));
            return int(mrOk);
        });
        // These come after the dialog in the queue, since the prompts appear when the exchange is
        // reloaded behind the closed dialog.
        for (const std::optional<QString>& a : reloadAnswers)
            d.expectInput(QStringLiteral("请输入下面的值"), a);
        server ? window().ButtonSourceSetupClick() : window().ButtonDecSetupClick();
    }
    // Returns the asked columns of one exchange in their order, or an empty list when there is no
    // such row. The caption goes into the statement as it is, so it must not hold a quote.
    QVariantList stored(const QString& caption, const QString& columns)
    {
        return rows(library(), QStringLiteral("SELECT %1 FROM DataExchangeForClient WHERE Caption='%2'")
                                   .arg(columns, caption))
            .value(0);
    }
    static QStringList items(const QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // A grid column in lower case (PostgreSQL names the client's fields so).
    static QStringList gridColumn(const QTableWidget* grid, int col)
    {
        QStringList out;
        // A cell without an item counts as an empty string, so the list keeps one entry for each
        // row.
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, col) ? grid->item(r, col)->text().toLower() : QString());
        return out;
    }
    // Only strings are changed; numbers and NULLs keep their type, so a comparison still tells 0
    // from NULL.
    static QVariantList lower(QVariantList values)
    {
        for (QVariant& v : values)
            if (v.typeId() == QMetaType::QString)
                v = v.toString().toLower();
        return values;
    }
    // An empty QVariant is written as NULL; the tests use that for a missing name or quantity.
    void addStock(const QVariant& code, const QVariant& name, const QVariant& qty)
    {
        library().Execute("INSERT INTO Stock ([Code],[Name],[Qty]) VALUES (:C,:N,:Q)", {{"C", code}, {"N", name}, {"Q", qty}});
    }
    void addServerGoods(const QVariant& code, const QVariant& name, const QVariant& qty)
    {
        serverDb.Execute("INSERT INTO Goods ([Code],[Name],[Qty]) VALUES (:C,:N,:Q)", {{"C", code}, {"N", name}, {"Q", qty}});
    }
};

TEST_P(RemoteExchangeWindow, SideDialogsConnectListAndPinTheServer)
{
    TFormDataExchangeForClient& f = window();
    addGroupAndExchange("nightly", "upload");
    // A new exchange has no direction stored and runs from the client to the server.
    EXPECT_EQ(stored("upload", "UpdateServer, Append"), (QVariantList{QVariant(), 1}));
    EXPECT_TRUE(f.RadioUpdateServer->isChecked());

    // The server side: the first connection asks to trust the certificate and shows its fingerprint.
    sideDialog(true, [&](TDlgSelDataForClient& s) {
        // One dialog class serves both sides and hides the group that does not belong. isHidden is
        // used because isVisible would also be false while the dialog itself is not shown.
        EXPECT_FALSE(s.GroupBoxServerSet->isHidden());
        EXPECT_TRUE(s.GroupBoxClientSet->isHidden());
        s.EditServerIP->setText("127.0.0.1");
        s.EditServerPort->setText(QString::number(server.Port()));
        ScriptedDialogs d;
        // These dialogs are nested in the ones of sideDialog, as the question comes while the side
        // dialog is open.
        d.expectMessage(fingerprint, IDYES);
        // Leaving the port's edit makes the connection, so host and port must both be set before
        // it.
        s.EditServerPortExit();
        // The server lists what the user may read; no system table is offered.
        s.ComboBoxSelTableDropDown();
        // Orders is on the server too but clerk may not read it. The last entry is the way to
        // choose no table.
        EXPECT_EQ(items(s.ComboBoxSelTable), (QStringList{"Goods", "(无)"}));
        s.ComboBoxSelTable->setCurrentIndex(0);
        // Setting the index in code does not call the handler, so the click is made by hand.
        s.ComboBoxSelTableClick();
        // The choice opens the table at once, before the dialog is confirmed.
        EXPECT_TRUE(f.ADODataSetServer->Active());
        s.OKBtnClick();
    });
    EXPECT_EQ(stored("upload", "ServerIP, ServerPort, ServerReType, ServerData, ServerFingerprint"),
              (QVariantList{"127.0.0.1", server.Port(), 0, "Goods", fingerprint}));
    // The client side: the library's tables without its system tables.
    sideDialog(false, [&](TDlgSelDataForClient& s) {
        EXPECT_TRUE(s.GroupBoxServerSet->isHidden());
        EXPECT_FALSE(s.GroupBoxClientSet->isHidden());
        EXPECT_EQ(s.DataSourceIndex(), 0);
        const QStringList tables = items(s.ComboBoxSelTable);
        EXPECT_TRUE(tables.contains("Stock", Qt::CaseInsensitive));
        EXPECT_FALSE(tables.contains("DataExchangeForClient", Qt::CaseInsensitive));
        EXPECT_FALSE(tables.contains("Template", Qt::CaseInsensitive));
        // MatchFixedString ignores case, which is needed because the table is listed as "stock" on
        // PostgreSQL.
        s.ComboBoxSelTable->setCurrentIndex(s.ComboBoxSelTable->findText("Stock", Qt::MatchFixedString));
        s.ComboBoxSelTableClick();
        s.OKBtnClick();
    });
    // The connection stays NULL for a table of the library itself, which matches the data source
    // index 0 above.
    EXPECT_EQ(lower(stored("upload", "ClientConnection, ClientData, ClientReType")), (QVariantList{QVariant(), "stock", 0}));
    // Direction 1: the map's rows are the server's fields, the sources the client's of the same name.
    ASSERT_TRUE(f.SidesOpen());
    EXPECT_EQ(gridColumn(f.StringGridFieldsRep, 0), (QStringList{"id", "code", "name", "qty"}));
    EXPECT_EQ(gridColumn(f.StringGridFieldsRep, 1), (QStringList{"id", "code", "name", "qty"}));
    // The box offers the fields of the source side, here the client's.
    EXPECT_EQ(items(f.ComboBoxFieldsRep).join(",").toLower(), "id,code,name,qty");

    // Another window later: the pinned server and the remembered user ask nothing.
    reopen();
    {
        // No answer is queued, so this load has to get through without a single prompt.
        ScriptedDialogs none;
        load("upload");
    }
    EXPECT_TRUE(window().SidesOpen());

    // Confirming without choosing a table keeps the server data; "(无)" empties host and port too.
    sideDialog(true, [&](TDlgSelDataForClient& s) {
        EXPECT_EQ(s.EditServerIP->text(), "127.0.0.1");
        // The stored table is not selected until the list is dropped down, so an index of -1 has
        // to mean "unchanged" and not "none".
        EXPECT_EQ(s.ComboBoxSelTable->currentIndex(), -1);
        s.OKBtnClick();
    });
    EXPECT_EQ(stored("upload", "ServerData, ServerReType, ServerFingerprint"), (QVariantList{"Goods", 0, fingerprint}));
    sideDialog(true, [&](TDlgSelDataForClient& s) {
        s.ComboBoxSelTableDropDown();
        EXPECT_EQ(s.ComboBoxSelTable->currentText(), "Goods");
        s.ComboBoxSelTable->setCurrentIndex(s.ComboBoxSelTable->findText("(无)"));
        s.ComboBoxSelTableClick();
        s.OKBtnClick();
    });
    // All five columns of the server side become NULL together, the pin included, while the client
    // side keeps its table.
    EXPECT_EQ(lower(stored("upload", "ServerIP, ServerPort, ServerReType, ServerData, ServerFingerprint, ClientData")),
              (QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "stock"}));
    EXPECT_FALSE(window().SidesOpen());
    // The open set is closed as well, so a run cannot go on with the server that was just removed.
    EXPECT_FALSE(window().ADODataSetServer->Active());
}

TEST_P(RemoteExchangeWindow, ClientRowsAppendedOnTheServerShowItsIdentities)
{
    // This row takes number 1 on the server, so the three appended rows must get 2 to 4.
    addServerGoods("S1", "kept", 1);
    addStock("K1", "apple", 1);
    addStock("K2", "pear", QVariant());
    addStock("K3", "plum", 3);
    // Neither direction nor append mode is set here: a new exchange runs to the server and
    // appends.
    define("upload");
    load("upload");
    TFormDataExchangeForClient& f = window();
    ASSERT_TRUE(f.SidesOpen());
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
        f.ButtonExeGroupClick();
    }
    EXPECT_EQ(rows(serverDb, "SELECT ID, Code, Name, Qty FROM Goods ORDER BY ID"),
              (QList<QVariantList>{{1, "S1", "kept", 1}, {2, "K1", "apple", 1}, {3, "K2", "pear", QVariant()},
                                   {4, "K3", "plum", 3}}));
    // The window shows the server's rows with the numbers the server gave them.
    QList<QVariantList> shown;
    // The set is walked without being opened again, so the numbers have to be in it from the run
    // itself.
    for (f.ADODataSetServer->First(); !f.ADODataSetServer->Eof(); f.ADODataSetServer->Next())
        shown << QVariantList{f.ADODataSetServer->FieldByName("ID")->AsVariant(),
                              f.ADODataSetServer->FieldByName("Code")->AsString()};
    EXPECT_EQ(shown, (QList<QVariantList>{{1, "S1"}, {2, "K1"}, {3, "K2"}, {4, "K3"}}));
    EXPECT_TRUE(f.ProgressBar->isHidden());
    // The client kept its own rows.
    EXPECT_EQ(count(library(), "Stock"), 3);
}

TEST_P(RemoteExchangeWindow, ServerRowsUpdateAndAppendClientRowsByKeyAfterTheDirectionChanged)
{
    addServerGoods("K1", "apple new", 10);
    addServerGoods("K2", "pear new", 20);
    addServerGoods("K3", "plum", 3);
    addStock("K1", "apple", 1);
    addStock("K2", "pear", 2);
    addStock("K9", "fig", 9);
    // Written with direction 1 although it is a download; the test turns the direction round
    // itself, after storing a map for the first one.
    define("download");
    load("download");
    TFormDataExchangeForClient& f = window();
    ASSERT_TRUE(f.SidesOpen());
    // Direction 1 with the client's Name and Code crossed: the pairs are stored by side.
    f.StringGridFieldsRepSelectCell(1, 2);
    // The handler takes column, then row, and counts rows from 1: 1 is id, 2 code, 3 name. So the
    // server's Code now gets the client's Name.
    f.ComboBoxFieldsRepChange("Name");
    f.StringGridFieldsRepSelectCell(1, 3);
    f.ComboBoxFieldsRepChange("Code");
    f.ButtonSaveClick();
    EXPECT_EQ(lower(stored("download", "ServerFields, ClientFields")),
              (QVariantList{"id\r\ncode\r\nname\r\nqty\r\n", "id\r\nname\r\ncode\r\nqty\r\n"}));
    // From the server to the client: the map's rows are the client's fields,
    // each with the server field of its stored pair.
    f.RadioUpdateClient->setChecked(true);
    // setChecked does not call the handler, which stores the direction and builds the map anew for
    // the turned sides.
    f.DBRadioGroupUpdateTypeClick();
    EXPECT_EQ(stored("download", "UpdateServer").value(0).toInt(), 2);
    ASSERT_TRUE(f.SidesOpen());
    EXPECT_EQ(gridColumn(f.StringGridFieldsRep, 0), (QStringList{"id", "code", "name", "qty"}));
    // The stored pairs read from the other side: the client's code was paired with the server's
    // name, so row 2 shows "name", and row 3 shows "code".
    EXPECT_EQ(gridColumn(f.StringGridFieldsRep, 1), (QStringList{"id", "name", "code", "qty"}));
    // Put the names back, key on Code, run.
    f.StringGridFieldsRepSelectCell(1, 2);
    f.ComboBoxFieldsRepChange("Code");
    f.StringGridFieldsRepSelectCell(1, 3);
    f.ComboBoxFieldsRepChange("Name");
    // With append off the run looks for a matching row by key first, so a key has to be set before
    // it starts.
    f.DBCheckBoxAppend->setChecked(false);
    f.DBCheckBoxAppendClick();
    f.StringGridFieldsRepSelectCell(2, 2);
    // A double click in column 2 marks the row of the selected cell as key, here Code.
    f.StringGridFieldsRepDblClick();
    f.ButtonExeClick();
    // Read after the run, so this also shows that the key and the mode were stored. The key is
    // kept once for each side.
    EXPECT_EQ(lower(stored("download", "ReplaceServerFileds, ReplaceClientFileds, Append")),
              (QVariantList{"code\r\n", "code\r\n", 0}));
    // K3 is added even with append off, because no client row has its code. K9 has no partner on
    // the server and stays as it was.
    EXPECT_EQ(rows(library(), "SELECT Code, Name, Qty FROM Stock ORDER BY ID"),
              (QList<QVariantList>{{"K1", "apple new", 10}, {"K2", "pear new", 20}, {"K9", "fig", 9}, {"K3", "plum", 3}}));
    EXPECT_EQ(count(serverDb, "Goods"), 3);
}

TEST_P(RemoteExchangeWindow, ClientRowsUpdateServerRowsByKeyOrAreSkipped)
{
    addServerGoods("K1", "apple", 1);
    // No client row has K2, so this row shows that an update leaves the others alone.
    addServerGoods("K2", "pear", 2);
    addStock("K1", "apple new", 10);
    addStock("K3", "plum", 3);
    addStock("K4", "fig", 4);
    define("upload");
    load("upload");
    TFormDataExchangeForClient& f = window();
    ASSERT_TRUE(f.SidesOpen());
    // Key on Code (grid row 2: the server's Code with the client's Code).
    f.DBCheckBoxAppend->setChecked(false);
    f.DBCheckBoxAppendClick();
    f.StringGridFieldsRepSelectCell(2, 2);
    f.StringGridFieldsRepDblClick();
    f.ButtonExeClick();
    EXPECT_EQ(rows(serverDb, "SELECT ID, Code, Name, Qty FROM Goods ORDER BY ID"),
              (QList<QVariantList>{{1, "K1", "apple new", 10}, {2, "K2", "pear", 2}, {3, "K3", "plum", 3},
                                   {4, "K4", "fig", 4}}));
    // The progress runs over the client's rows, not the server's.
    EXPECT_EQ(f.ProgressBar->maximum(), 3);
    // "比对相同时直接跳过": a client row the server holds already is left alone.
    library().Execute("UPDATE Stock SET Name='apple newer' WHERE Code='K1'");
    addStock("K5", "lime", 5);
    // Loaded again so that the window sees the changed and the new row of Stock.
    load("upload");
    ASSERT_TRUE(f.SidesOpen());
    f.DBCheckBoxSameSkip->setChecked(true);
    // This handler is called after the skip box was changed, and the check of SameSkip below reads
    // the result from the library.
    f.DBCheckBoxAppendClick();
    f.ButtonExeClick();
    EXPECT_EQ(lower(stored("upload", "ReplaceServerFileds, ReplaceClientFileds, Append, SameSkip")),
              (QVariantList{"code\r\n", "code\r\n", 0, 1}));
    // K1 keeps "apple new" although the client now holds "apple newer", while K5 has no match and
    // is still added.
    EXPECT_EQ(rows(serverDb, "SELECT Code, Name FROM Goods ORDER BY ID"),
              (QList<QVariantList>{{"K1", "apple new"}, {"K2", "pear"}, {"K3", "plum"}, {"K4", "fig"}, {"K5", "lime"}}));
}

TEST_P(RemoteExchangeWindow, AGroupAppendsFromEachExchangesOwnServer)
{
    // A second server with its own library and the same users.
    const QString otherLib = dir.filePath("other.Qel");
    CreateEmptyLibrary(otherLib);
    {
        // The block ends this connection before the second server opens the same file.
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + otherLib);
        db.Open();
        db.Execute("CREATE TABLE Users ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [UserName] varchar(50), "
                   "[PassWord] varchar(255))");
        db.Execute("INSERT INTO Users ([UserName],[PassWord]) VALUES (:U,:P)",
                   {{"U", "clerk"}, {"P", HashPassword("secret", QByteArray("fedcba9876543210"), 1000)}});
        db.Execute("CREATE TABLE Goods ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                   "[Name] varchar(50) NOT NULL, [Qty] int)");
        db.Execute("INSERT INTO Goods ([Code],[Name],[Qty]) VALUES ('B1','from the branch',7)");
    }
    ExchangeServerProcess other;
    // Both servers show the same certificate and read the same rights file, so they differ only in
    // port, library and content.
    other.Start(otherLib, certificate(), key(), dir.filePath("rights.ini"));
    addServerGoods("H1", "from the head office", 1);
    addServerGoods("H2", "from the head office", 2);
    addStock("K1", "kept", 0);
    define("head office", 2);
    RemoteExchangeRow branch = define("branch", 2);
    // define always writes the first server, so its side is overwritten with the other port. The
    // fingerprint stays valid because the certificate is shared.
    RemoteExchangeStore(library()).SaveServerSide(branch, {"127.0.0.1", other.Port(), 0, "Goods", fingerprint});

    // Each exchange loaded connects to its own server and logs in there.
    load("branch");
    TFormDataExchangeForClient& f = window();
    ASSERT_TRUE(f.SidesOpen());
    EXPECT_EQ(f.SocketConnection->Port(), other.Port());
    EXPECT_EQ(f.ADODataSetServer->RecordCount(), 1);
    // The change of exchange has to replace the open connection; the port and the count of 2
    // instead of 1 show that it did.
    load("head office");
    ASSERT_TRUE(f.SidesOpen());
    EXPECT_EQ(f.SocketConnection->Port(), server.Port());
    EXPECT_EQ(f.ADODataSetServer->RecordCount(), 2);

    // Direction 2 in append mode: the group appends each server's rows to the client.
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
    f.ButtonExeGroupClick();
    // One message ends the whole group, not one for each exchange, and no login or certificate
    // question came between.
    EXPECT_EQ(d.asked.size(), 1);
    EXPECT_EQ(rows(library(), "SELECT Code, Name FROM Stock ORDER BY Code"),
              (QList<QVariantList>{{"B1", "from the branch"}, {"H1", "from the head office"},
                                   {"H2", "from the head office"}, {"K1", "kept"}}));
    // The servers' rows stay as they were.
    EXPECT_EQ(count(serverDb, "Goods"), 2);
    // Both servers logged the clerk in (their logs read in full once they stopped).
    for (ExchangeServerProcess* p : {&server, &other}) {
        // The log is complete only after the process has ended. TearDown stops the first server
        // once more, so a second Stop has to do no harm.
        p->Stop();
        EXPECT_TRUE(p->Log().contains(" clerk login ")) << p->Log().toStdString();
    }
}

TEST_P(RemoteExchangeWindow, AnExchangeWithoutAServerNeverWritesToTheServerOfTheOneBefore)
{
    addStock("K1", "apple", 1);
    define("upload");
    RemoteExchangeRow clientOnly = define("client only");
    // Empty values wipe the server side that define has just written, pin included.
    RemoteExchangeStore(library()).SaveServerSide(clientOnly, {});
    load("upload");
    // Shows that the first server's rows were really open, so the next check proves that they were
    // closed and not merely never opened.
    ASSERT_TRUE(window().ADODataSetServer->Active());
    load("client only");
    EXPECT_FALSE(window().ADODataSetServer->Active());
    // The group: the first exchange goes to the server, the second stops the group.
    ScriptedDialogs d;
    // Only part of the message is given; it is the one for sides that are not both open.
    d.expectMessage(QStringLiteral("没有都打开"));
    form->RunExchangeGroup("nightly", true);
    EXPECT_FALSE(d.messages().join("|").contains(QStringLiteral("数据交换完毕")));
    // K1 stands there exactly once. Had the second exchange used the connection left by the first,
    // the same client row would have been added twice.
    EXPECT_EQ(rows(serverDb, "SELECT Code FROM Goods ORDER BY ID"), (QList<QVariantList>{{"K1"}}));
}

TEST_P(RemoteExchangeWindow, AFailedServerUserCheckMovesNothingAndKeepsNoPassword)
{
    addStock("K1", "apple", 1);
    define("upload");
    // An empty optional stands for a prompt that is cancelled, which differs from one answered
    // with an empty text.
    struct Case {
        const char* name;
        std::optional<QString> user, password;
    };
    const Case cases[] = {
        {"wrong password", QStringLiteral("clerk"), QStringLiteral("wrong pw")},
        {"unknown user", QStringLiteral("nobody"), QStringLiteral("secret")},
        {"name cancelled", std::nullopt, std::nullopt},
        {"password cancelled", QStringLiteral("clerk"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each pass, because the pass before may have changed them. The server does
        // not take this password for clerk, so the load has to ask.
        TFormDataExchangeForClient::RememberedServerUser = "clerk";
        TFormDataExchangeForClient::RememberedServerPassword = "old pw";
        // Asked when the exchange is loaded, and again when the group loads it to run it.
        ScriptedDialogs d;
        // Both rounds are queued at once: load uses the first, and the group button further down
        // uses the second.
        for (int round = 0; round < 2; ++round) {
            d.expectInput(QStringLiteral("请输入用户名"), c.user);
            // When the name is cancelled the password is not asked for, and the error message
            // comes at once.
            if (c.user)
                d.expectInput(QStringLiteral("请输入用户口令"), c.password);
            d.expectMessage(QStringLiteral("认证证错误，请确认用户名和口令正确！"), IDOK, QStringLiteral("认证证错误"));
        }
        load("upload");
        // The name is offered, the password box shows no default and masks what is typed.
        EXPECT_EQ(d.asked[0].caption, QStringLiteral("用户名"));
        if (c.user) {
            EXPECT_EQ(d.asked[1].caption, QStringLiteral("用户口令"));
            EXPECT_EQ(d.asked[1].flags, 1u);
        }
        EXPECT_FALSE(window().SidesOpen());
        // The group skips the exchange and does not end as done.
        d.expectMessage(QStringLiteral("下面的交换没有执行：upload"));
        // The button loads the exchange again before running it, so a failed login at the first
        // load does not settle the matter.
        window().ButtonExeGroupClick();
        EXPECT_FALSE(d.messages().join("|").contains(QStringLiteral("数据交换完毕")));
    }
    // Checked after all four passes, so not one of them may have moved the client's row.
    EXPECT_EQ(count(serverDb, "Goods"), 0);
    // No password is stored or logged anywhere (the log read in full once the server stopped).
    server.Stop();
    QByteArray everything = server.Log();
    // All columns of the stored exchanges are added as text, so a password in any of them would be
    // found.
    for (const QVariantList& r : rows(library(), "SELECT * FROM DataExchangeForClient"))
        for (const QVariant& v : r)
            everything += v.toString().toUtf8();
    QFile registry(dir.filePath("registry.ini"));
    // The file exists only if something was written to it; when it is missing there is nothing to
    // search.
    if (registry.open(QIODevice::ReadOnly))
        everything += registry.readAll();
    // The valid password, the one typed wrongly and the one remembered before: none of them may be
    // left anywhere in the collected text.
    for (const char* secret : {"secret", "wrong pw", "old pw"})
        EXPECT_FALSE(everything.contains(secret)) << secret;
}

TEST_P(RemoteExchangeWindow, ARowTheServerRejectsIsReportedAndTheGroupEndsUndone)
{
    addStock("K1", "one", 1);
    addStock("K2", QVariant(), 2);
    addStock("K3", "three", 3);
    define("upload");
    // A second exchange in the same group; it would send the same rows again if the group went on
    // after the failure.
    define("second");
    ScriptedDialogs d;
    // K2 is the second client row and has no name, which the server's table requires.
    d.expectMessage(QStringLiteral("第2行"));
    form->RunExchangeGroup("nightly", true);
    ASSERT_EQ(d.messages().size(), 1);
    const QString m = d.messages()[0];
    EXPECT_TRUE(m.contains(QStringLiteral("数据交换“upload”没有完成"))) << m.toStdString();
    // K1 had been sent before row 2 was rejected and stays saved, so the message has to say 1 and
    // must not claim that nothing was written.
    EXPECT_TRUE(m.contains(QStringLiteral("1行已经保存"))) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("没有写入任何数据"))) << m.toStdString();
    // The row before stays on the server; the second exchange did not run.
    EXPECT_EQ(rows(serverDb, "SELECT Code FROM Goods ORDER BY ID"), (QList<QVariantList>{{"K1"}}));
    // A run from outside must leave no window behind, even when it ends with an error.
    EXPECT_EQ(FormDataExchangeForClient, nullptr);
}

TEST_P(RemoteExchangeWindow, AChangedCertificateStopsTheConnection)
{
    addStock("K1", "apple", 1);
    RemoteExchangeRow row = define("upload");
    // Changes only the first two characters, to "00" or, if they are that already, to "11". So the
    // result differs from the real fingerprint whatever certificate was made.
    const QString other = QString(fingerprint).replace(0, 2, fingerprint.startsWith("00") ? "11" : "00");
    RemoteExchangeStore(library()).SaveFingerprint(row, other);
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("证书与以前记下的不同"));
    form->RunExchangeGroup("nightly", true);
    // The message names the fingerprint the server shows now, so the user can compare it with the
    // recorded one.
    EXPECT_TRUE(d.messages().value(0).contains(fingerprint));
    EXPECT_FALSE(d.messages().join("|").contains(QStringLiteral("数据交换完毕")));
    EXPECT_EQ(count(serverDb, "Goods"), 0);
    // The recorded pin must survive the refusal; replacing it here would let the next run connect
    // without a word.
    EXPECT_EQ(stored("upload", "ServerFingerprint").value(0).toString(), other);
}

TEST_P(RemoteExchangeWindow, AServerStatementAsksItsParametersAndBindsThem)
{
    // clerk has no right to send statements, so this test logs in as boss. It is set before the
    // window exists and connects.
    TFormDataExchangeForClient::RememberedServerUser = "boss";
    TFormDataExchangeForClient::RememberedServerPassword = "boss pw";
    for (const auto& [code, qty] : {std::pair<const char*, int>{"K1", 1}, {"K5", 5}, {"K7", 7}})
        addServerGoods(code, QStringLiteral("goods ") + code, qty);
    const QString sql = "SELECT Code, Name, Qty FROM Goods WHERE Qty >= :MinQty";
    // Starts as a plain table; the dialog below turns it into a statement, which also changes the
    // stored kind from 0 to 1.
    define("download", 2, "Goods");
    load("download");
    sideDialog(true, [&](TDlgSelDataForClient& s) {
        s.CheckBoxUseSQL->setChecked(true);
        s.CheckBoxUseSQLClick();
        s.MemoSQL->setPlainText(sql);
        ScriptedDialogs d;
        // With 5 the statement finds K5 and K7, hence the count of 2. The answer 6 given to the
        // reload after the dialog leaves only K7.
        d.expectInput(QStringLiteral("请输入下面的值"), QStringLiteral("5"));
        s.ButtonAppSQLClick();
        EXPECT_EQ(window().ADODataSetServer->RecordCount(), 2);
        s.OKBtnClick();
    }, {QStringLiteral("6")});
    EXPECT_EQ(stored("download", "ServerReType, ServerData"), (QVariantList{1, sql}));
    TFormDataExchangeForClient& f = window();
    ASSERT_TRUE(f.SidesOpen());
    // No prompt is expected here: the run uses the set that the reload opened with the answer 6,
    // so only K7 reaches the client.
    f.ButtonExeClick();
    EXPECT_EQ(rows(library(), "SELECT Code, Name, Qty FROM Stock ORDER BY ID"),
              (QList<QVariantList>{{"K7", "goods K7", 7}}));
    // The showing of the dialog reloads the stored statement.
    sideDialog(true, [&](TDlgSelDataForClient& s) {
        // Called by hand so that the dialog fills its controls from the stored exchange once more.
        s.FormShow();
        EXPECT_TRUE(s.CheckBoxUseSQL->isChecked());
        EXPECT_EQ(s.MemoSQL->toPlainText(), sql);
        EXPECT_EQ(s.windowTitle(), QStringLiteral("设置连接及数据源-源数据"));
        s.OKBtnClick();
    }, {QStringLiteral("1")});
}

TEST_P(RemoteExchangeWindow, AClientStatementWritesOnlyTheClientAndABadPortIsRefused)
{
    addStock("K1", "apple", 1);
    define("upload");
    load("upload");
    // This string hides the fixture's server process for the rest of the test. It lists the
    // columns that a change of the client side must not touch.
    const QString server = "ServerIP, ServerPort, ServerReType, ServerData, ServerFingerprint";
    const QVariantList before = stored("upload", server);
    sideDialog(false, [&](TDlgSelDataForClient& s) {
        s.CheckBoxUseSQL->setChecked(true);
        s.CheckBoxUseSQLClick();
        // Table and statement exclude each other, so choosing the statement locks the list of
        // tables.
        EXPECT_FALSE(s.ComboBoxSelTable->isEnabled());
        s.MemoSQL->setPlainText("SELECT Code, Name FROM Stock");
        s.ButtonAppSQLClick();
        // The button opens the statement at once, so it is tried out before the dialog stores it.
        EXPECT_EQ(window().ADODataSetClient->RecordCount(), 1);
        s.OKBtnClick();
    });
    EXPECT_EQ(stored("upload", "ClientReType, ClientData"), (QVariantList{1, "SELECT Code, Name FROM Stock"}));
    EXPECT_EQ(stored("upload", server), before);
    // A port that is no number is refused when the edit is left; nothing is written.
    sideDialog(true, [&](TDlgSelDataForClient& s) {
        s.EditServerPort->setText("21x");
        // The error leaves the handler as an exception, and `drive` catches it here without
        // clicking OK.
        EXPECT_THROW(s.EditServerPortExit(), EConvertError);
    });
    // The dialog still ends with mrOk, so this shows that the result alone writes nothing; storing
    // is the work of the OK button's handler.
    EXPECT_EQ(stored("upload", server), before);
}

TEST_P(RemoteExchangeWindow, AServerWithoutUsersAsksForNoLogin)
{
    // With nothing remembered, any need for a login would show up as a prompt.
    TFormDataExchangeForClient::RememberedServerUser.clear();
    TFormDataExchangeForClient::RememberedServerPassword.clear();
    const QString openLib = dir.filePath("open.Qel");
    CreateEmptyLibrary(openLib);
    {
        TADOConnection db;
        db.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + openLib);
        db.Open();
        // The library has no table Users at all, so there is nobody the server could check a login
        // against.
        db.Execute("CREATE TABLE Goods ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Code] varchar(20), "
                   "[Name] varchar(50), [Qty] int)");
    }
    ExchangeServerProcess open;
    QFile none(dir.filePath("none.ini"));
    ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    // The rights file exists but is empty, and it is closed before the server starts; access comes
    // from the --open option alone.
    none.close();
    open.Start(openLib, certificate(), key(), dir.filePath("none.ini"), {"--open"});
    RemoteExchangeRow row = define("upload");
    RemoteExchangeStore(library()).SaveServerSide(row, {"127.0.0.1", open.Port(), 0, "Goods", fingerprint});
    addStock("K1", "apple", 1);
    ScriptedDialogs d;
    // The only message queued, for the load and the run together.
    d.expectMessage(QStringLiteral("数据交换完毕"));
    load("upload");
    window().ButtonExeGroupClick();
    // Counts the prompts of both steps: just the closing message, so neither a user name nor the
    // certificate was asked for.
    EXPECT_EQ(d.asked.size(), 1);
}

TEST_P(RemoteExchangeWindow, TheRightAndTheGroupAreCheckedAtTheEntry)
{
    define("upload");
    addStock("K1", "apple", 1);
    struct Case {
        const char* name;
        bool right;
        QString group;
        QString message;
    };
    // Each case breaks one condition only: the first names a group that exists but lacks the
    // right, the second has the right but names no known group.
    const Case cases[] = {
        {"no right", false, "nightly", QStringLiteral("没有执行远程数据交换的权限")},
        {"unknown group", true, "weekly", QStringLiteral("没有找到数据交换组“weekly”")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read at the entry of the run, so it can be switched between two runs without a new login
        // or window.
        SystemInfo.UserAutoExchangeClient = c.right;
        ScriptedDialogs d;
        d.expectMessage(c.message);
        form->RunExchangeGroup(c.group, true);
        // Both refusals come before a window is left behind.
        EXPECT_EQ(FormDataExchangeForClient, nullptr);
    }
    EXPECT_EQ(count(serverDb, "Goods"), 0);
    // With the right, a group named loosely runs in the strip.
    SystemInfo.UserAutoExchangeClient = true;
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("数据交换完毕"));
    // The leading space and the capitals still have to find the group "nightly".
    form->RunExchangeGroup(" NIGHTLY", true);
    EXPECT_EQ(count(serverDb, "Goods"), 1);
}

// The backend changes only the client's library; the server's library is set up the same way in
// both runs.
INSTANTIATE_TEST_SUITE_P(Backends, RemoteExchangeWindow,
                         testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL), LibraryBackendName);

}  // namespace
