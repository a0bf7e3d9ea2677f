// A user's first remote exchange, through the real menus and windows only:
// "远程交换设置" defines an exchange of the library's goods into the table of
// a library served by a qelor-server process (trusting its certificate and
// logging in on the way), and the "远程交换" menu runs its group.
#include "../core/library_fixture.h"
#include "../e2e/main_window_driver.h"
#include "core/passwords.h"
#include "exchange/dlg_sel_data_for_client.h"
#include "exchange/form_data_exchange_for_client.h"
#include "exchange_server_process.h"
#include "table_rows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Runs one exchange from end to end: SetUp makes a shop library with two goods and a server
// library with an empty Sales table, starts the server on the latter and opens the former in the
// main window. The test defines the exchange through nested modal windows, saves it, runs its
// group from the menu and reads the server's library directly to see what arrived. Scripted
// dialogs are nested like the windows, so each level answers what is opened from within it.
// TearDown stops the server and clears the remembered login, which is static and would otherwise
// carry over into another test.
class RemoteExchangeThroughMenus : public LibraryFixture {
protected:
    // Declared before the server so that it is destroyed after it: the directory holds the
    // library, certificate, key and rights file the server is started with.
    QTemporaryDir serverDir;
    ExchangeServerProcess server;
    QString lib, serverLib;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        // With a remembered login the window might not ask for one, and the scripted name and
        // password prompts would go unanswered.
        TFormDataExchangeForClient::RememberedServerUser.clear();
        TFormDataExchangeForClient::RememberedServerPassword.clear();
        lib = exeFile("Shop.Qel");
        MakeShopLibrary(*form, lib,
                        "CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50), Qty int, "
                        "Code varchar(20))",
                        "INSERT INTO Goods (Name, Qty, Code) VALUES ('Apple',3,'A1'),('Pear',8,'P1')");
        // The head office's library behind the exchange server, one user.
        serverLib = serverDir.filePath("Office.Qel");
        CreateEmptyLibrary(serverLib);
        TADOConnection db;
        db.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + serverLib);
        db.Open();
        db.Execute("CREATE TABLE Users (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, UserName varchar(50), "
                   "PassWord varchar(255))");
        // The table stores a hash made by HashPassword, while the test later types the plain
        // password, so the login has to pass through the same hashing.
        db.Execute("INSERT INTO Users (UserName, PassWord) VALUES ('shop1', :P)",
                   {{"P", HashPassword("counter", QByteArray("fedcba9876543210"), 1000)}});
        db.Execute("CREATE TABLE Sales (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Code varchar(20), "
                   "Name varchar(50), Qty int)");
        // Closed before the server process is started on the same file.
        db.Close();
        QFile rights(serverDir.filePath("rights.ini"));
        ASSERT_TRUE(rights.open(QIODevice::WriteOnly));
        // The user may read and insert into Sales; the file gives no other right, and these are
        // enough for an upload.
        rights.write("[shop1]\nread=Sales\ninsert=Sales\n");
        // Closing writes the text to disk before the server is given the file.
        rights.close();
        ExchangeServerProcess::MakeCertificate(serverDir.filePath("office.crt"), serverDir.filePath("office.key"));
        server.Start(serverLib, serverDir.filePath("office.crt"), serverDir.filePath("office.key"),
                     serverDir.filePath("rights.ini"));
        ShowMainWindow(*form);
        OpenLibraryFromFileMenu(*form, lib);
    }
    void TearDown() override
    {
        // The server stops while its directory still exists.
        server.Stop();
        TFormDataExchangeForClient::RememberedServerUser.clear();
        TFormDataExchangeForClient::RememberedServerPassword.clear();
        LibraryFixture::TearDown();
    }

    // Finds the first entry with exactly this caption, or null, which the caller has to check.
    static QAction* itemCaptioned(QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
};

TEST_F(RemoteExchangeThroughMenus, DefineARemoteExchangeAndRunItFromTheMenu)
{
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormDataExchangeForClient"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormDataExchangeForClient&>(dialog);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("远程自动数据交换"));
            // Answers the dialogs opened from inside this window. Each answer is queued just
            // before the click that needs it, because the click doesn't return until its dialog is
            // done.
            ScriptedDialogs inner;
            inner.expectInput(QStringLiteral("请为新数据交换组输入一个名称"), QStringLiteral("每夜"));
            w.ButtonAddGroup->click();
            inner.expectInput(QStringLiteral("请为新数据交换输入一个名称"), QStringLiteral("销售上传"));
            w.ButtonAddExChange->click();
            // The server side: host and port typed; leaving the port connects,
            // the certificate is trusted once and the user logs in.
            inner.expectModal(QStringLiteral("DlgSelDataForClient"), [&](QDialog& dlg) {
                auto& s = static_cast<TDlgSelDataForClient&>(dlg);
                s.EditServerIP->setText(QStringLiteral("127.0.0.1"));
                // The port is asked from the running server, not fixed in the test.
                s.EditServerPort->setText(QString::number(server.Port()));
                ScriptedDialogs login;
                login.expectMessage(QStringLiteral("证书指纹"), IDYES);
                login.expectInput(QStringLiteral("请输入用户名"), QStringLiteral("shop1"));
                login.expectInput(QStringLiteral("请输入用户口令"), QStringLiteral("counter"));
                // setText() doesn't emit editingFinished, so leaving the field is imitated by
                // hand. The certificate question and both login prompts come up during this call,
                // so they are scripted above it.
                emit s.EditServerPort->editingFinished();
                // Opened and closed as a user would, so that whatever the box does on opening has
                // happened before Sales is looked up.
                s.ComboBoxSelTable->showPopup();
                s.ComboBoxSelTable->hidePopup();
                // activated is emitted by Qt for a user's choice, not for a change made by code,
                // so the test sends it itself.
                emit s.ComboBoxSelTable->activated(s.ComboBoxSelTable->findText("Sales"));
                s.OKBtn->click();
                return int(mrOk);
            });
            w.ButtonSourceSetup->click();
            // The client side: the shop's own goods.
            inner.expectModal(QStringLiteral("DlgSelDataForClient"), [](QDialog& dlg) {
                auto& s = static_cast<TDlgSelDataForClient&>(dlg);
                // The local side needs no address or login; the table is chosen straight away.
                emit s.ComboBoxSelTable->activated(s.ComboBoxSelTable->findText("Goods"));
                s.OKBtn->click();
                return int(mrOk);
            });
            w.ButtonDecSetup->click();
            // The exchange can be run once both sides are set up.
            EXPECT_TRUE(w.ButtonExe->isEnabled());
            // Saved before the window closes; the menu checked below is where the group must then
            // appear.
            w.ButtonSave->click();
            return int(mrOk);
        });
        form->MenuautoExchangeClientSetup->trigger();
        // No message box came up at the outer level, so defining the exchange raised no complaint
        // there.
        EXPECT_TRUE(d.messages().isEmpty()) << d.messages().join("\n").toStdString();
    }
    // The group is in the "远程交换" menu at once and runs from there.
    ASSERT_TRUE(form->MenuautoExchangeClientItems->menuAction()->isVisible());
    QAction* group = itemCaptioned(form->MenuautoExchangeClientItems, QStringLiteral("每夜"));
    // Asserted because the entry is triggered through this pointer below.
    ASSERT_NE(group, nullptr);
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
        group->trigger();
    }
    TADOConnection db;
    // Reads the server's library file directly rather than through the exchange, so the check
    // doesn't depend on the code under test.
    db.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + serverLib);
    db.Open();
    // The tables order their columns differently, Name, Qty, Code against Code, Name, Qty, so
    // equal rows show that values were matched by field name and not by position.
    EXPECT_EQ(TableRows(db, "SELECT ID, Code, Name, Qty FROM Sales ORDER BY ID"),
              (QList<QVariantList>{{1, "A1", "Apple", 3}, {2, "P1", "Pear", 8}}));
}

}  // namespace
