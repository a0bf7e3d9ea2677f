// Login of a library: without power management the user is "Admin" with
// every power; with it the login window asks, accepts older stored
// passwords once and replaces them by hashes, and never shows or logs a
// password.
#include "users_fixture.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include "platform/ini_file/ini_file.h"
#include "platform/exception_path.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

// Tests the login through the main form's LoginOption, or on a TFormLogin directly where the
// window must be examined between steps. The windows and messages are answered by ScriptedDialogs,
// and the delays after failed tries are collected in waits.
class Login : public UsersLibrary {};

TEST_F(Login, LibraryWithoutUsersOpensAsAdminWithEveryPower)
{
    // Both nodes start with no power at all, so full powers afterwards can only come from
    // LoginOption.
    NodePowers none;  // every power clear
    addNode(1, 0, "A", none);
    addNode(2, 1, "B", none);
    ScriptedDialogs dialogs;  // no window may be asked
    // Flags left by a user of an earlier library.
    SystemInfo.UserOption = SystemInfo.UserOptionCanEdit = false;
    SystemInfo.UserAutoExchange = SystemInfo.UserAutoExchangeClient = false;
    form->LoginOption();
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin"));
    EXPECT_TRUE(SystemInfo.UserOption && SystemInfo.UserOptionCanEdit && SystemInfo.UserAutoExchange &&
                SystemInfo.UserAutoExchangeClient);
    EXPECT_TRUE(templatePowers(1) == NodePowers::All());
    EXPECT_TRUE(templatePowers(2) == NodePowers::All());
    // GridReadOnly is not part of the full set: it stays off even when all powers are given.
    EXPECT_FALSE(templatePowers(2)[NodeRight::GridReadOnly]);
    EXPECT_TRUE(form->ToolButtonSQLTree->isEnabled());
    auto* panel = form->StatusBar->findChild<QLabel*>("StatusBarPanel1");
    // Stops here if the panel is missing, because the next line dereferences the pointer.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Admin"));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

TEST_F(Login, AfterStartingPowerManagementTheNextOpeningAsksAndAdminInAnyCaseLogsIn)
{
    addNode(1, 0, "A");
    addNode(2, 0, "B");
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    ASSERT_TRUE(hasTable("Users"));
    ASSERT_TRUE(hasTable("UserPower"));
    // One row for each of the two nodes.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [UserPower] WHERE [UserName]='Admin'").toInt(), 2);

    for (const QString& typed : {QStringLiteral("aDmIn"), QStringLiteral("ADMIN"), QStringLiteral("admin")}) {
        // A name that no pass uses, so that a login which failed to set the user could not pass on
        // the result of the pass before.
        SystemInfo.UserName = "someone";
        expectLogin(dialogs, typed, QString());
        form->LoginOption();
        // The user gets the name as it is stored, not as it was typed.
        EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin")) << typed.toStdString();
        EXPECT_TRUE(SystemInfo.UserOption);
        EXPECT_TRUE(SystemInfo.UserOptionCanEdit);
        EXPECT_EQ(FormLogin, nullptr) << "the window is released after the login";
    }
    // The user's power rows are open, read-only, and give the powers.
    EXPECT_TRUE(dm->ADODataSetUserPower->Active());
    EXPECT_EQ(CurrentUserNodePowers().count(), 2);
    EXPECT_TRUE(NodePower(NodeRight::NodeVisible, 2));
}

TEST_F(Login, WrongPasswordOrUnknownUserShowsTheMessageAndAllowsAnotherTry)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // The hash is written directly to the table, so the test does not depend on the window that
    // changes passwords.
    db().Execute("UPDATE [Users] SET [PassWord]=:P WHERE [UserName]='Admin'", {{"P", HashPassword("right-one")}});
    dialogs.expectModal("FormLogin", [](QDialog& d) {
        auto& login = static_cast<TFormLogin&>(d);
        EXPECT_EQ(login.windowTitle(), QStringLiteral("登录窗口"));
        EXPECT_TRUE(login.ImageBackGround->isHidden()) << "no login picture";
        EXPECT_TRUE(login.CheckBoxUseClient->isHidden()) << "not a connection-file library";
        // A close before the login is refused.
        EXPECT_FALSE(login.close());
        // An unknown name with a valid password and a known name with a wrong one must give the
        // same message, so the answer does not tell which names exist.
        typeName(login, "Nobody");
        login.EditOldPass->setText("right-one");
        EXPECT_FALSE(login.ButtonEnterClick());
        typeName(login, "Admin");
        login.EditOldPass->setText("wrong-one");
        EXPECT_FALSE(login.ButtonEnterClick());
        // A failed try must leave no user behind, not even the name that was typed.
        EXPECT_TRUE(SystemInfo.UserName.isEmpty());
        login.EditOldPass->setText("right-one");
        EXPECT_TRUE(login.ButtonEnterClick());
        return mrOk;
    });
    // These messages appear while the login window is open. Scripting them after it works because
    // nothing runs before LoginOption is called.
    dialogs.expectMessage("用户名/口令输入错误！", IDOK, "用户名/口令错误");
    dialogs.expectMessage("用户名/口令输入错误！", IDOK, "用户名/口令错误");
    form->LoginOption();
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin"));
    EXPECT_TRUE(waits.isEmpty()) << "two failures do not wait";
}

TEST_F(Login, FromTheFourthFailedTryEachTryWaitsLonger)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // Five wrong passwords and then the right, empty one make six tries. The first three are free
    // of delay.
    expectLogin(dialogs, "Admin", QString(), {"a", "b", "c", "d", "e"});
    form->LoginOption();
    // Tries 4, 5 and 6 (the successful one) waited 1, 2 and 4 seconds.
    EXPECT_EQ(waits, (QList<int>{1000, 2000, 4000}));
    // The successful try sets the counter back, so the next login starts without delay.
    EXPECT_EQ(ProgramLoginThrottle().failures(), 0);
}

TEST_F(Login, ClosingTheWindowWithoutLoginAbortsTheOpening)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // The script ends the window with Cancel and never tries a login.
    dialogs.expectModal("FormLogin", [](QDialog&) { return mrCancel; });
    // EAbort stops the opening without an error message, so the caller of LoginOption must not go
    // on as if a user were logged in.
    EXPECT_THROW(form->LoginOption(), EAbort);
    EXPECT_TRUE(SystemInfo.UserName.isEmpty());
}

TEST_F(Login, OlderPlainAndScrambledPasswordsLogInAndBecomeHashes)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // Three stored forms that are not hashes: plain text, the result of PasswordOption, and null
    // for a user without a password.
    addUser("plain", QStringLiteral("abc123"));
    addUser("scrambled", PasswordOption(QStringLiteral("s3cret")));
    addUser("nopass", QVariant());
    struct Case {
        QString user;
        QString password;
    };
    const QList<Case> cases = {{"plain", "abc123"}, {"scrambled", "s3cret"}, {"nopass", ""}};
    for (const Case& c : cases) {
        expectLogin(dialogs, c.user, c.password);
        form->LoginOption();
        EXPECT_EQ(SystemInfo.UserName, c.user);
        const QString stored = storedPassword(c.user);
        // The login itself replaced the stored value, also for the user whose password is empty.
        EXPECT_TRUE(IsPasswordHash(stored)) << c.user.toStdString();
        // Every string contains the empty string, so the second check is skipped for the user
        // without a password.
        EXPECT_TRUE(c.password.isEmpty() || !stored.contains(c.password));
    }
    // The hashes accept the same passwords and only them.
    for (const Case& c : cases) {
        // Each user first fails with one extra character and then succeeds. This shows that the
        // hash was made from the password typed and that the old value is no longer needed.
        expectLogin(dialogs, c.user, c.password, {c.password + "x"});
        form->LoginOption();
        EXPECT_EQ(SystemInfo.UserName, c.user);
    }
}

TEST_F(Login, UserListAndLoginInfoFollowSysOptions)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    addUser("clerk", HashPassword("pw"));
    db().Execute("UPDATE [SysOptions] SET [LoginInfo]=:I,[ShowUsersList]=:S", {{"I", "欢迎"}, {"S", false}});
    dialogs.expectModal("FormLogin", [](QDialog& d) {
        auto& login = static_cast<TFormLogin&>(d);
        EXPECT_EQ(login.LabelLoginInfo->text(), QStringLiteral("欢迎"));
        // With the list switched off the names are not even loaded, so the user has to type one.
        EXPECT_EQ(login.ComboBoxUsers->count(), 0) << "no names are offered";
        EXPECT_TRUE(login.ComboBoxUsers->isEditable());
        login.ComboBoxUsers->setEditText("clerk");
        login.EditOldPass->setText("pw");
        EXPECT_TRUE(login.ButtonEnterClick());
        return mrOk;
    });
    form->LoginOption();
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("clerk"));

    // The option is read again for the next login window.
    db().Execute("UPDATE [SysOptions] SET [ShowUsersList]=:S", {{"S", true}});
    dialogs.expectModal("FormLogin", [](QDialog& d) {
        auto& login = static_cast<TFormLogin&>(d);
        EXPECT_FALSE(login.ComboBoxUsers->isEditable()) << "a drop-down list";
        // The two names are Admin and clerk. Admin has no password yet, so choosing the name is
        // enough to log in.
        EXPECT_EQ(login.ComboBoxUsers->count(), 2);
        login.ComboBoxUsers->setCurrentIndex(login.ComboBoxUsers->findText("Admin"));
        EXPECT_TRUE(login.ButtonEnterClick());
        return mrOk;
    });
    form->LoginOption();
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin"));
}

TEST_F(Login, APasswordNeverAppearsInTheLogOrAMessage)
{
    const QString secret = QStringLiteral("Tr0ub4dor&3");
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    addUser("clerk", secret);  // an older plain value
    // Without this switch logins are not written, and the search through the log would have less
    // to find.
    SystemInfo.LoginOut = true;
    // The wrong tries contain the secret at their start and at their end, so a log entry or
    // message that quoted a failed try would be caught by the same search.
    expectLogin(dialogs, "clerk", secret, {secret + "1", "x" + secret});
    form->LoginOption();
    ASSERT_EQ(SystemInfo.UserName, QStringLiteral("clerk"));
    // A password change in the rights window, with a failed try first.
    dialogs.expectModal("FormUsersPower", [&](QDialog& d) {
        auto& w = static_cast<TFormUsersPower&>(d);
        w.EditOldPass->setText(secret + "?");
        w.EditNewPass->setText(secret + "new");
        w.EditVerifyPass->setText(secret + "new");
        w.ButtonPassWordClick();
        w.EditOldPass->setText(secret);
        w.ButtonPassWordClick();
        return mrOk;
    });
    dialogs.expectMessage("当前口令输入错误！", IDOK, "口令修改失败");
    dialogs.expectMessage("口令修改成功！", IDOK, "口令修改成功");
    form->MenuUserClick();

    TADOQuery log;
    log.setConnection(&db());
    log.SQL.setText("SELECT * FROM [SysLog]");
    log.Open();
    // An empty log would pass the loop below without checking anything.
    ASSERT_GT(log.RecordCount(), 0);
    bool loginLogged = false;
    for (log.First(); !log.Eof(); log.Next()) {
        loginLogged = loginLogged || log.FieldByName("OptionName")->AsString() == QStringLiteral("系统登录");
        // Searches every column, not just the detail, since a password could end up in any text.
        for (int i = 0; i < log.FieldCount(); ++i)
            EXPECT_FALSE(log.Fields[i]->AsString().contains(secret)) << "log column " << i;
    }
    EXPECT_TRUE(loginLogged);
    for (const ScriptedDialogs::Asked& a : dialogs.asked) {
        EXPECT_FALSE(a.text.contains(secret));
        EXPECT_FALSE(a.caption.contains(secret));
    }
    // The new password begins with the old one, so this check also covers the new one stored as
    // plain text.
    EXPECT_FALSE(storedPassword("clerk").contains(secret));
}

TEST_F(Login, ADatabaseErrorAtLoginIsReportedAndTheWindowStaysOpen)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // The user table is intact, but the rights read during the login are gone, so the failure is a
    // database error and not a wrong password.
    db().Execute("DROP TABLE [UserPower]");
    QStringList reported;
    // Collects the message that the program would otherwise show to the user.
    SetApplicationExceptionHandler([&](const QString& message) { reported << message; });
    TFormLogin login(form.get());
    login.FormShow();
    typeName(login, "Admin");
    // Goes through the button's signal, as a real click does, so the exception takes the program's
    // own path to the handler. Calling ButtonEnterClick directly would bring it to the test
    // instead.
    login.ButtonEnter->click();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(login.LoggedIn());
    // The window still refuses to close, since nobody is logged in.
    EXPECT_FALSE(login.FormCloseQuery());
    EXPECT_TRUE(SystemInfo.UserName.isEmpty());
}

TEST_F(Login, LoginPictureTakesPositionsFromInfoIniAndWithoutItNothingIsRead)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    {
        TFormLogin plain(form.get());
        plain.FormShow();
        EXPECT_TRUE(plain.LoginPicture().isEmpty());
        EXPECT_FALSE(plain.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(QFile::exists(exeFile("Info.ini"))) << "Info.ini is neither read nor written";
    }
    QImage picture(200, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The picture has to exist before the second window is created; the path is already known
    // before FormShow.
    ASSERT_TRUE(picture.save(exeFile("Login.Jpg"), "JPG"));
    TIniFile ini(exeFile("Info.ini"));
    ini.WriteInteger("LoginForm", "ButtonEnter_Left", 30);
    ini.WriteBool("LoginForm", "ButtonExit_Show", false);
    ini.WriteInteger("LoginForm", "EditOldPass_Top", 500);  // below the picture: everything moves up
    TFormLogin login(form.get());
    EXPECT_EQ(login.LoginPicture(), exeFile("Login.Jpg"));
    login.FormShow();
    EXPECT_TRUE(login.windowFlags() & Qt::FramelessWindowHint);
    // The picture sets the size of the whole window.
    EXPECT_EQ(login.size(), QSize(200, 120));
    EXPECT_TRUE(login.ButtonExit->isHidden());
    // In Qt bottom() is top plus height minus 1, so 1 is added to get the first row below the
    // field. The 500 from the file lies far outside the picture's height of 120.
    EXPECT_LE(login.EditOldPass->geometry().bottom() + 1, 120);
    const TIniFile written(exeFile("Info.ini"));
    // Values already in the file are kept, and only missing ones are filled in with the current
    // positions. The defaults passed to the reads differ from the expected values, so a missing
    // entry cannot pass as a right one.
    EXPECT_EQ(written.ReadInteger("LoginForm", "ButtonEnter_Left", 0), 30);
    EXPECT_FALSE(written.ReadBool("LoginForm", "ButtonExit_Show", true));
    EXPECT_NE(written.ReadInteger("LoginForm", "ComboBoxUsers_Left", 0), 0) << "current positions are written";
    EXPECT_FALSE(written.ValueExists("LoginForm", "ImageBackGround_Left"));
}

TEST_F(Login, EnterInTheNameMovesOnAndEnterInThePasswordTriesOnce)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    db().Execute("UPDATE [Users] SET [PassWord]=:P WHERE [UserName]='Admin'", {{"P", HashPassword("right-one")}});
    // Sends the key straight to the widget and returns once it is handled, so the effects can be
    // checked on the next line.
    auto pressEnter = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    // Both the typed-name box and the drop-down list of names.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        db().Execute("UPDATE [SysOptions] SET [ShowUsersList]=:S", {{"S", listed}});
        TFormLogin login(form.get());
        login.FormShow();
        login.show();
        typeName(login, "Admin");
        // In the editable box the keyboard focus belongs to the line edit inside it; the plain
        // list takes the key itself.
        QWidget* name = login.ComboBoxUsers->isEditable() ? static_cast<QWidget*>(login.ComboBoxUsers->lineEdit())
                                                          : login.ComboBoxUsers;
        name->setFocus();
        // The dialog list keeps growing over both passes, so the checks compare with the count at
        // this point.
        const qsizetype before = dialogs.asked.size();
        pressEnter(name);
        EXPECT_EQ(dialogs.asked.size(), before) << "Enter in the name tried a login";
        EXPECT_FALSE(login.LoggedIn());
        dialogs.expectMessage("用户名/口令输入错误！", IDOK, "用户名/口令错误");
        login.EditOldPass->setText("wrong-one");
        login.EditOldPass->setFocus();
        pressEnter(login.EditOldPass);
        EXPECT_EQ(dialogs.asked.size(), before + 1) << "one Enter is one try";
        // Also guards against a second try hidden behind the single message: one Enter on a wrong
        // password counts once.
        EXPECT_EQ(ProgramLoginThrottle().failures(), 1);
        login.EditOldPass->setText("right-one");
        pressEnter(login.EditOldPass);
        EXPECT_TRUE(login.LoggedIn());
        // The throttle is shared by all login windows of the program, so it is cleared here for
        // the next pass, which again expects exactly one failure.
        ProgramLoginThrottle().recordSuccess();
    }
}

TEST_F(Login, AClientCacheOpenedAsALibraryLogsInLikeAnyLibrary)
{
    // A cache file opened by the user (no connection file beside it) is a
    // library without users: the user of the library before it does not stay.
    const QString clt = libDir.filePath("Other.clt");
    CreateEmptyLibrary(clt);
    {
        // The block ends the use of the file by the schema update before the main window opens it.
        SqliteSchemaTarget target(clt);
        UpdateLibrary(target);
    }
    SystemInfo.UserName = "clerk";
    SystemInfo.LibPath = clt;
    ScriptedDialogs dialogs;
    form->OpenLib(clt);
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin"));
    // The library works on the cache file itself and not on another database behind it.
    EXPECT_EQ(dm->ADOConnection->jetFilePath(), clt);
}

} // namespace
