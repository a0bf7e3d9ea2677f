// Upsizing a library file into a PostgreSQL database: every table with its
// rows, blobs and AutoIDs, the log only when asked, and a connection file
// without the password that opens the same application there.
#include "backup_fixture.h"

#include "component_stream_fixture.h"
#include "core/conn_string_editor.h"
#include "core/connection_file.h"
#include "exchange/form_update_database.h"
#include "platform/report/report_bands.h"
#include "reports/form_rpt_show.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

namespace {

// Runs the upsizing window against a PostgreSQL database of its own for each test. The base
// fixture supplies the opened library and its main form; SetUp adds the empty target and a window
// built on that form, and chooseTarget hands the target's settings to that window. The tests then
// press the copy button with its dialogs scripted, and look at the result through a separate
// connection to the server. The target has to be chosen before the copy, and the script must be in
// place before the button is pressed, because the dialogs are answered from it.
class Upsizing : public ExchangeLibrary {
protected:
    QString target;
    std::unique_ptr<TFormUpdateDatabase> window;

    void SetUp() override
    {
        ExchangeLibrary::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the form is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!PgTestServer::available())
            GTEST_SKIP() << "PostgreSQL test server not running (QELOR_PG_PORT unset)";
        target = PgTestServer::createDatabase(QStringLiteral("qelor_up"));
        window = std::make_unique<TFormUpdateDatabase>(form.get());
        window->FormShow();
    }
    // The window goes first because it was built on the form that the base fixture tears down
    // last. The library's connections are closed before the drop, since PostgreSQL refuses to drop
    // a database that still has sessions. An empty target means SetUp stopped before creating one.
    void TearDown() override
    {
        window.reset();
        if (DataMdl)
            DataMdl->CloseAll();
        if (!target.isEmpty())
            PgTestServer::dropDatabase(target);
        ExchangeLibrary::TearDown();
    }
    void chooseTarget()
    {
        ScriptedDialogs d;
        // The cast relies on the expected dialog name: a dialog scripted under this name must be a
        // TConnStringEditor.
        d.expectModal(QStringLiteral("ConnStringEditor"), [&](QDialog& dialog) {
            static_cast<TConnStringEditor&>(dialog).SetSettings(PgSettings(target));
            return int(mrOk);
        });
        window->ButtonSelectLibClick();
    }
};

}  // namespace

TEST_F(Upsizing, TheCopyOpensAsTheSameApplicationThroughAConnectionFileWithoutThePassword)
{
    RegisterReportClasses();
    QFile hex(FixturePath(QStringLiteral("report/blob_written.hex")));
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    db().Execute("UPDATE QuickRep SET QRep = :B WHERE QRName = '报表4'", {{"B", ParseHexFixture(hex.readAll())}});
    db().Execute("INSERT INTO SysLog (OptionName) VALUES ('记录修改')");
    // Taken after both writes, so the new blob counts, and without SysLog, so the row just added
    // to the log is no difference when the copy leaves the log out.
    const Fingerprint before = LibraryFingerprint(db(), {QStringLiteral("SysLog")});
    const std::string tree = treeNames();

    chooseTarget();
    EXPECT_FALSE(window->Editdestination->text().contains(PgTestServer::password()));
    {
        ScriptedDialogs d;
        // The name is chosen without an extension, and the file is looked for below as
        // ShopOnServer.dcn.
        d.expectSaveFile(exeFile("ShopOnServer"));
        window->ButtonUptoClick();
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_EQ(d.asked[0].file.title, QStringLiteral("新建连接配置文件"));
        EXPECT_EQ(d.asked[0].file.fileName, QStringLiteral("Shop"));
    }
    const QString file = exeFile("ShopOnServer.dcn");
    ASSERT_TRUE(QFileInfo(file).isFile());
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray stored = text.readAll();
    EXPECT_FALSE(stored.contains(PgTestServer::password().toUtf8()));
    const ConnectionFileContents contents = ReadConnectionFile(file);
    EXPECT_EQ(contents.security, SecurityAskAtConnect);
    EXPECT_EQ(ConnectionString(contents.connectionString).value(QStringLiteral("Database")), target);

    // The server's tables, without the log (not asked for).
    TADOConnection server;
    server.setConnectionString(PgTestServer::connectionString(target));
    server.Open();
    // Nothing is left out on the server's side, while the earlier fingerprint lacks SysLog; the
    // two can match because the log was not copied.
    EXPECT_EQ(FingerprintDiff(LibraryFingerprint(server), before), "");
    EXPECT_TRUE(FindTableName(server.TableNames(), QStringLiteral("SysLog")).isEmpty());
    server.Close();

    // Opened as a user would: the credentials are asked, the tree is the same,
    // and a link to the report's AutoID opens that report.
    closeLibrary();
    {
        ScriptedDialogs d;
        // User name and password are supplied here because the connection file is stored to ask at
        // connect; other dialogs of the opening may pass.
        d.expectInput(QStringLiteral("用户名"), PgTestServer::user());
        d.expectInput(QStringLiteral("密码"), PgTestServer::password());
        d.allowUnexpected = true;
        SystemInfo.LibPath = file;
        form->OpenLib(file);
        form->AfterLibraryOpened(false);
    }
    // Without this check the comparisons below could pass on a local library that was still open.
    ASSERT_TRUE(IsServerLibrary(db().ConnectionString()));
    EXPECT_EQ(treeNames(), tree);
    TADOQuery q;
    q.setConnection(&db());
    q.SQL.setText(QStringLiteral("SELECT AutoID FROM QuickRep WHERE QRName = '报表4'"));
    q.Open();
    const int autoId = q.Fields[0]->AsInteger();
    // The link further down is built from this number, so the copy has to keep the AutoID the
    // report had and must not number the rows anew.
    EXPECT_EQ(autoId, 5);
    form->ReadTemplate();
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        int shown = 0;
        // The handler runs while the report window is up, so it sees the record the link has moved
        // to. The counter proves that the window really appeared, which the return value 1 alone
        // would not.
        d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog&) {
            ++shown;
            EXPECT_EQ(DataMdl->TableQRep->FieldByName(QStringLiteral("AutoID"))->AsInteger(), autoId);
            EXPECT_EQ(DataMdl->TableQRep->FieldByName(QStringLiteral("QRName"))->AsString(), QStringLiteral("报表4"));
            return int(mrOk);
        });
        EXPECT_EQ(form->URLOptions(QStringLiteral("@T:%1:R:%2").arg(int(kGoods)).arg(autoId)), 1);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(Upsizing, TheLogGoesOnlyWhenAskedAndATableTheTargetHasStopsBeforeAnyWrite)
{
    // Nothing is copied before a target is chosen, nor when the file dialog is cancelled.
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("请先用“打开”指定新的数据库连接。"));
        window->ButtonUptoClick();
    }
    chooseTarget();
    {
        ScriptedDialogs d;
        d.expectSaveFile(QString());
        window->ButtonUptoClick();
    }
    window->CheckBoxSysLogs->setChecked(true);
    {
        TADOConnection server;
        server.setConnectionString(PgTestServer::connectionString(target));
        server.Open();
        // PostgreSQL folds the unquoted name to orders, so the clash has to be found although the
        // case differs.
        server.Execute("CREATE TABLE Orders (A int)");
    }
    {
        ScriptedDialogs d;
        d.expectSaveFile(exeFile("Again"));
        EXPECT_THROW(window->ButtonUptoClick(), EDatabaseError);
    }
    EXPECT_FALSE(QFileInfo::exists(exeFile("Again.dcn")));
    TADOConnection server;
    server.setConnectionString(PgTestServer::connectionString(target));
    server.Open();
    // The list still holds just the table made above, so the copy stopped before creating its
    // first table.
    EXPECT_EQ(server.TableNames(), QStringList{QStringLiteral("orders")});
    // With the clash gone the same window is pressed again; its target and the ticked log box
    // still hold.
    server.Execute("DROP TABLE Orders");
    {
        ScriptedDialogs d;
        d.expectSaveFile(exeFile("Again"));
        window->ButtonUptoClick();
    }
    EXPECT_FALSE(FindTableName(server.TableNames(), QStringLiteral("SysLog")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(exeFile("Again.dcn")));
}
