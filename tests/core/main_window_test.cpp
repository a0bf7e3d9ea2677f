/*
 * Drives the main window, the splash window and the connection settings window through their
 * controls and handlers. Files and start arguments are put in place before a form is built,
 * because construction and the first show act on them. Dialogs are answered by a ScriptedDialogs
 * object on the stack, which has to be filled before the call that asks. Results are read from the
 * widgets, from the global SystemInfo and from the connection files in the sandbox folder. Where a
 * test needs the data module, it creates and frees it itself.
 */
#include "core_fixture.h"

#include "core/connection_file.h"
#include "core/form_login_info.h"
#include "core/form_splash.h"
#include "core/main_window.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/errors.h"
#include "test_support.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "core/conn_string_editor.h"
#include "platform/exception_path.h"
#include "core/app_paths.h"
#include "core/data_module.h"

class MainWindow : public CoreSandbox {};

TEST_F(MainWindow, CreatedWithItsNamedControlsAndMenus)
{
    TMainForm form;
    // Construction publishes the form through this global, so a test keeps one main form alive at
    // a time.
    EXPECT_EQ(MainForm, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Qelor"));
    ASSERT_NE(form.findChild<QTreeWidget*>("TreeTemplate"), nullptr);
    // The tree panel holds the tree above the node-object lists.
    EXPECT_TRUE(form.Panel1->isAncestorOf(form.TreeTemplate));
    EXPECT_TRUE(form.Panel1->isAncestorOf(form.Panel9));
    EXPECT_EQ(form.PageControlPaD->count(), 4);
    // The two lists run in parallel: index i gives both the caption and the sheet of tab i, so a
    // new tab needs an entry in each at the same place.
    const QStringList pages = {"系统导航", "信息操作", "使用指南", "更多服务"};
    const QList<QWidget*> sheets = {form.TabSheetPP, form.TabSheetData, form.TabSheetHelp, form.TabSheetServers};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form.PageControlPaD->tabText(i), pages.at(i));
        EXPECT_EQ(form.PageControlPaD->widget(i), sheets.at(i));
    }
    EXPECT_TRUE(form.PageControlPaD->isHidden());
    // Without "Info.htm" and "background.jpg" the "更多服务" tab is hidden.
    EXPECT_FALSE(form.PageControlPaD->isTabVisible(3));
    // With no library open these menus are disabled as a whole, while the File menu stays enabled
    // because it holds the commands that open one.
    for (QMenu* m : {form.MenuInfoMg, form.MenuInfoDoc, form.MenuInfoDec, form.MenuTools, form.MenuExchange, form.MemuInput})
        EXPECT_FALSE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    EXPECT_TRUE(form.MenuFile->menuAction()->isEnabled());
    EXPECT_EQ(form.FindMenuItem("MenuFileOpenDcn"), form.MenuFileOpenDcn);
    EXPECT_EQ(form.MenuFileOpenDcn->text(), QStringLiteral("打开连接配置文件(&N)"));
    EXPECT_EQ(form.MenuOutApp->title(), QStringLiteral("调用(&A)"));
    // The panel list's command is wired from the start (its handler checks the user).
    EXPECT_TRUE(form.MenuPanelD->isEnabled());
    EXPECT_TRUE(form.MenuFileQuit->isEnabled());
    // Navigator hints.
    const QList<QAction*> nav = form.DBNavigatorDoc->actions();
    // This has to be an ASSERT: first() and last() below are undefined on an empty list.
    ASSERT_EQ(nav.size(), 10);
    EXPECT_EQ(nav.first()->toolTip(), QStringLiteral("第一条记录"));
    EXPECT_EQ(nav.last()->toolTip(), QStringLiteral("刷新数据"));
    // No "OutApp.oap": no menu and the default exception handler.
    EXPECT_FALSE(form.MenuOutApp->menuAction()->isVisible());
    EXPECT_FALSE(HasApplicationExceptionHandler());
    // Help items: no argument and no "System.din" hides web and mail; the about item stays under "qelor".
    EXPECT_FALSE(form.MenuNetHelp->isVisible());
    EXPECT_FALSE(form.MenuLinkeUs->isVisible());
    EXPECT_TRUE(form.MemuAbout->isVisible());
}

TEST_F(MainWindow, HelpItemRulesFollowArgumentsFilesAndName)
{
    // Compared with the test above, this file alone turns the web item visible. It stays in place
    // for the later blocks too.
    writeExeFile("System.din");
    {
        TMainForm form;
        EXPECT_TRUE(form.MenuNetHelp->isVisible());
        EXPECT_TRUE(form.MemuAbout->isVisible());
    }
    // The previous form is gone by now; the rules are applied during construction, so a changed
    // argument needs a new form to show its effect.
    SetStartArguments({"lib"});
    {
        TMainForm form;  // an argument and no splash or login picture
        EXPECT_FALSE(form.MemuAbout->isVisible());
        EXPECT_FALSE(form.N7->isVisible());
        EXPECT_TRUE(form.MenuNetHelp->isVisible());
    }
    // The "lib" argument and "System.din" are still in force. Writing "Login.Jpg" removes the
    // missing picture as a reason for hiding the about item, which leaves the program name.
    SetExecutablePath(exeFile("other"));
    writeExeFile("Login.Jpg");
    {
        TMainForm form;  // another program name hides web, mail and about
        EXPECT_FALSE(form.MenuNetHelp->isVisible());
        EXPECT_FALSE(form.MenuLinkeUs->isVisible());
        EXPECT_FALSE(form.MemuAbout->isVisible());
    }
}

TEST_F(MainWindow, OutAppMenuRunsItsCommands)
{
    const QString marker = exeFile("ran.txt");
    // A line reads "caption;command", and the second line shows that the command may be left out.
    // The path is quoted so that a blank in the sandbox folder does not split it into two
    // arguments.
    writeExeFile("OutApp.oap", QStringLiteral("Touch it;touch \"%1\"\nR&D\n").arg(marker).toUtf8());
    TMainForm form;
    EXPECT_TRUE(form.MenuOutApp->menuAction()->isVisible());
    ASSERT_EQ(form.OutAppItems().size(), 2);
    QAction* touch = form.OutAppItems().at(0);
    EXPECT_EQ(touch->text(), QStringLiteral("Touch it"));
    EXPECT_EQ(touch->statusTip(), QStringLiteral("touch \"%1\"").arg(marker));
    EXPECT_EQ(form.OutAppItems().at(1)->text(), QStringLiteral("R&&D"));  // "&" shown literally
    form.AppOutExe(touch);
    // The command runs in a process of its own, so the marker can appear after the call returns.
    // The loop polls up to 100 times 20 ms, about 2 seconds, and stops as soon as the file exists.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    // Anything but one of the menu's items is ignored.
    form.AppOutExe(&form);
    // This one is a real QAction, unlike the form passed before it: being an action is not enough,
    // it has to belong to OutAppItems.
    form.AppOutExe(form.MenuFileQuit);

    // The file's exception handler is in force.
    ScriptedDialogs dialogs;
    // The handler puts its own heading and a blank line before the exception's text, so "boom"
    // arrives as the last line. Only one box is scripted, which is how a box for the EAbort below
    // would be noticed.
    dialogs.expectMessage("异常信息为:\n\nboom", IDOK, "系统出现异常");
    HandleApplicationException(EDatabaseError("boom"));
    HandleApplicationException(EAbort());  // silent
}

TEST_F(MainWindow, EmptyOutAppHidesTheMenuButInstallsTheHandler)
{
    // The file exists but holds no command. The handler depends on the file being there, the menu
    // on at least one item, and this content separates the two.
    writeExeFile("OutApp.oap", "\n");
    // Content that is no image must not keep the form from being built.
    writeExeFile("Default.Ico", "not really an icon");
    TMainForm form;
    EXPECT_FALSE(form.MenuOutApp->menuAction()->isVisible());
    EXPECT_TRUE(HasApplicationExceptionHandler());
    EXPECT_TRUE(form.OutAppItems().isEmpty());
}

TEST_F(MainWindow, CloseQuestionRefusesOrAcceptsTheClose)
{
    TMainForm form;
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage("确定退出应用系统吗 ?", IDNO, "退出系统");
        SystemInfo.LoginOut = true;
        EXPECT_FALSE(form.close());
        // A refused close must leave the window usable, so neither the tree's signals nor Panel7
        // may have been touched by the time the question is answered.
        EXPECT_FALSE(form.TreeTemplate->signalsBlocked());
        EXPECT_FALSE(form.Panel7->isHidden());
    }
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage("确定退出应用系统吗 ?", IDYES, "退出系统");
        EXPECT_TRUE(form.close());
        EXPECT_TRUE(form.Panel7->isHidden());
        // With its signals blocked the tree no longer reaches its handlers while the window is
        // being taken down.
        EXPECT_TRUE(form.TreeTemplate->signalsBlocked());
    }
}

TEST_F(MainWindow, FirstShowOpensTheStartLibraryThroughTheExceptionPath)
{
    // This file is what installs the exception handler; the heading checked below comes from it,
    // and without the file no handler is set.
    writeExeFile("OutApp.oap", "Editor;gedit\n");
    writeExeFile("Splash.Jpg", "x");
    SetStartArguments({"mylib"});
    TMainForm form;
    CreateDataModule();
    ScriptedDialogs dialogs;
    // Other boxes may come up during the first show, so they are let through and the loop below
    // picks out those naming "mylib.Qel". The argument was "mylib": the extension was added on the
    // way.
    dialogs.allowUnexpected = true;
    form.show();
    QStringList errors;
    for (const QString& m : dialogs.messages())
        if (m.contains("mylib.Qel"))
            errors << m;
    ASSERT_EQ(errors.size(), 1);
    // The missing library is named; the program is back in the closed state.
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("异常信息为:\n\n"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("could not find file"))) << errors.first().toStdString();
    EXPECT_EQ(SystemInfo.LibPath, QString());
    FreeDataModule();
    // The rest of FormShow did not run after the error; the end-user mode ran before it.
    for (QAction* a : {form.MenuFileNewLib, form.MenuFileOpenLib, form.MenuFileCloseLib, form.MenuConversionMDB,
                       form.MenuFileNewdcn, form.MenuFileOpenDcn})
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(form.MenuInfoMg->menuAction()->isEnabled());
    form.hide();
}

TEST_F(MainWindow, FirstShowWithoutLibraryAsksTheOpenDialog)
{
    TMainForm form;
    ScriptedDialogs dialogs;
    // An empty name is how the script answers Cancel.
    dialogs.expectOpenFile(QString());  // cancelled: no library
    form.show();
    ASSERT_FALSE(dialogs.asked.isEmpty());
    EXPECT_EQ(dialogs.asked.last().file.title, QStringLiteral("打开信息库/连接配置文件"));
    EXPECT_TRUE(SystemInfo.LibPath.isEmpty());
    EXPECT_EQ(SystemInfo.ImeName, QStringLiteral("-默认输入法-"));
    // No start argument was given, so the library commands stay visible; the test above, started
    // with "mylib", finds the same action hidden.
    EXPECT_TRUE(form.MenuFileNewLib->isVisible());  // developer mode
    // The tip-of-the-day key is opened with creation.
    EXPECT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).KeyExists("SoftWare\\Qelor\\StarDayHint"));
    // Without a library the client side is the empty MDI area.
    EXPECT_TRUE(form.PageControlPaD->isHidden());
    ASSERT_NE(form.MdiArea, nullptr);
    EXPECT_TRUE(form.MdiArea->isVisible());
    form.hide();
}

// The client side shows the pages while a library is open and the empty MDI
// area while none is; the area is made the first time it is to show.
TEST_F(MainWindow, TheClientSideShowsThePagesOrTheEmptyArea)
{
    writeExeFile("NEW.Qel");  // an empty SQLite database
    SetStartArguments({"NEW.Qel"});
    TMainForm form;
    CreateDataModule();
    ScriptedDialogs dialogs;
    form.show();
    ASSERT_TRUE(form.PageControlPaD->isVisible());
    // The area is still null, not merely hidden: a window that opens straight into a library never
    // needs it.
    EXPECT_EQ(form.MdiArea, nullptr);
    // Hiding (or closing, or destroying) the window hides the pages with it;
    // that makes no area.
    form.hide();
    EXPECT_EQ(form.MdiArea, nullptr);
    form.show();

    // Closing the library while the window is visible is what first calls for the area.
    form.MenuFileCloseLibClick();
    EXPECT_FALSE(form.PageControlPaD->isVisible());
    ASSERT_NE(form.MdiArea, nullptr);
    EXPECT_TRUE(form.MdiArea->isVisible());

    // Reopening takes these three steps in this order: the path in SystemInfo, then OpenLib, then
    // AfterLibraryOpened, after which the pages are back.
    SystemInfo.LibPath = exeFile("NEW.Qel");
    form.OpenLib(SystemInfo.LibPath);
    form.AfterLibraryOpened(false);
    EXPECT_TRUE(form.PageControlPaD->isVisible());
    // The area is kept and only hidden, so the pointer taken earlier remains usable.
    EXPECT_FALSE(form.MdiArea->isVisible());

    // The library is closed while the data module that holds its connection still exists.
    form.MenuFileCloseLibClick();
    FreeDataModule();
    form.hide();
}

TEST_F(MainWindow, FileAssociationsWithoutRightsGiveOneInformationBox)
{
    // A regular file stands where the path "plain/share" needs a folder. Creating that folder
    // fails whatever rights the test runs with, even as root.
    QFile plain(configDir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    SetFileAssociationDataFolder(configDir.filePath("plain/share"));
    TMainForm form;
    ScriptedDialogs dialogs;
    dialogs.expectMessage("普通权限下无法设定本程序与信息库文件关联", IDOK, "设定与信息库文件关联");
    dialogs.expectOpenFile(QString());
    form.show();
    // The mask keeps only the icon bits of the flags, so the buttons do not enter the comparison.
    // Being first in the list also shows that this box comes before the open dialog.
    EXPECT_EQ(dialogs.asked.first().flags & 0xF0, unsigned(MB_ICONINFORMATION));
    form.hide();
}

TEST_F(MainWindow, SplashColourDepthAndPictures)
{
    {
        ScriptedDialogs dialogs;
        dialogs.expectMessage("The System Must Run before 256cColors!", IDOK, "Run Hints");
        TFormSplash splash;
        // The argument is the colour depth in bits: 4 bits give 16 colours, fewer than the 256 the
        // message names, so the call reports false. The 24 used below passes.
        EXPECT_FALSE(splash.FormCreate(4));
    }
    {
        TFormSplash splash;
        EXPECT_TRUE(splash.FormCreate(24));
        EXPECT_TRUE(splash.PictureVisible);  // the built-in picture
        EXPECT_FALSE(splash.Image1->pixmap().isNull());
    }
    SetStartArguments({"lib"});
    {
        TFormSplash splash;
        // The result is still true: a missing picture only clears PictureVisible, while false is
        // the answer for too few colours.
        EXPECT_TRUE(splash.FormCreate(24));
        EXPECT_FALSE(splash.PictureVisible);  // an argument and no picture file: no splash
    }
}

// ---------------------------------------------------------------------------
// Connection settings window and the connection-file commands
// ---------------------------------------------------------------------------
class LoginInfo : public CoreSandbox {
protected:
    QString dcn() const { return exeFile("Lib.dcn"); }
    // The user name doubles as a marker: finding "alice" in the text means that it is still
    // readable.
    const QString clear = QStringLiteral("Provider=PostgreSQL;Host=h;Port=5432;Database=d;User ID=alice;Password=pw");
};

TEST_F(LoginInfo, SecurityChoicesWriteTheFile)
{
    WriteConnectionFile(dcn(), clear, SecurityClear);
    SystemInfo.LibPath = dcn();
    SystemInfo.DcnFile = dcn();
    ScriptedDialogs dialogs;
    // Scripted windows are used up in the order they open, so this one answers the first
    // ShowFormLoginInfo call and the next one the second.
    dialogs.expectModal("FormLoginInfo", [&](QDialog& d) {
        auto& w = static_cast<TFormLoginInfo&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("登录网络连接信息"));
        EXPECT_EQ(w.Editdestination->toPlainText(), clear);
        // The index follows the security kind: 0 is clear, 1 scrambled, 2 ask at connect.
        EXPECT_EQ(w.ItemIndex(), 0);
        EXPECT_TRUE(w.RadioGroupSetup->isEnabled());
        w.SetItemIndex(1);
        // The test calls the click handler itself after moving the index; it is this handler that
        // rewrites the text and locks the group.
        w.RadioGroupSetupClick();
        EXPECT_FALSE(w.Editdestination->toPlainText().contains("alice"));
        EXPECT_FALSE(w.RadioGroupSetup->isEnabled());
        return int(mrOk);
    });
    dialogs.expectModal("FormLoginInfo", [&](QDialog& d) {
        auto& w = static_cast<TFormLoginInfo&>(d);
        EXPECT_EQ(w.ItemIndex(), 1);
        EXPECT_FALSE(w.RadioGroupSetup->isEnabled());  // never scrambled twice
        return int(mrOk);
    });
    ShowFormLoginInfo(nullptr);
    EXPECT_EQ(FormLoginInfo, nullptr);
    EXPECT_EQ(ReadConnectionFile(dcn()).security, SecurityScrambled);
    // Reading through this function undoes the scrambling, so the round trip has to give back the
    // exact string written at the start.
    EXPECT_EQ(ConnectionStringFromFile(dcn(), "Lib"), clear);
    ShowFormLoginInfo(nullptr);
    // The window does not change the string in use.
    EXPECT_EQ(SystemInfo.ConnectionString, QString());
}

// The connection test runs in the background: a host that accepts the
// connection and never answers does not hold the window.
TEST_F(LoginInfo, TheConnectionTestNeverWaitsForAHostThatDoesNotAnswer)
{
    // The system completes the TCP handshake for a listening socket even if nobody accepts, so the
    // client gets its connection and then waits for a reply that never comes.
    QTcpServer silent;  // listens, never accepts, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    CreateDataModule();
    // The timeout of 3 seconds lies well above the 1000 ms limit below: a click that waited for
    // the attempt would take about 3000 ms and fail the check.
    DataMdl->ADOConnectionOther->ConnectionTimeout = 3;
    {
        // The window goes out of scope while the attempt may still be running, so the attempt must
        // not depend on the window.
        TFormLoginInfo w;
        w.Editdestination->setPlainText(
            QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=d;User ID=u;Password=p").arg(silent.serverPort()));
        QElapsedTimer timer;
        timer.start();
        w.ConnectionStringClick();
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_FALSE(DataMdl->ADOConnectionOther->Connected());
        // The connection is shared, so the click must not leave an asynchronous connect option set
        // on it for the next user.
        EXPECT_EQ(DataMdl->ADOConnectionOther->ConnectOptions, coConnectUnspecified);
    }
    FreeDataModule();  // waits for the attempt to give up
}

TEST_F(LoginInfo, EditorSetsANewStringInClear)
{
    WriteConnectionFile(dcn(), clear, SecurityAskAtConnect);
    SystemInfo.LibPath = dcn();
    SystemInfo.DcnFile = dcn();
    ScriptedDialogs dialogs;
    dialogs.expectModal("FormLoginInfo", [&](QDialog& d) {
        auto& w = static_cast<TFormLoginInfo&>(d);
        EXPECT_EQ(w.ItemIndex(), 2);
        w.ButtonSelectLibClick();  // cancelled
        EXPECT_EQ(w.Editdestination->toPlainText(), clear);
        w.ButtonSelectLibClick();  // a SQLite file
        // A newly built string is in clear, so the earlier choice of 2 falls back to 0 and the
        // group is open for a new choice.
        EXPECT_EQ(w.ItemIndex(), 0);
        EXPECT_TRUE(w.RadioGroupSetup->isEnabled());
        return int(mrOk);
    });
    // The editor opens from inside the settings window, yet it is scripted after it, because the
    // order is that of opening. This first one is cancelled and the next one accepted, matching
    // the two clicks above.
    dialogs.expectModal("ConnStringEditor", [](QDialog& d) {
        auto& e = static_cast<TConnStringEditor&>(d);
        // The provider list shows index 1 for the PostgreSQL string; the tests pick 0 for a Jet
        // file and 2 for an ODBC data source name.
        EXPECT_EQ(e.ComboBoxProvider->currentIndex(), 1);
        EXPECT_EQ(e.EditUser->text(), QStringLiteral("alice"));
        EXPECT_EQ(e.EditPassword->echoMode(), QLineEdit::Password);
        return int(mrCancel);
    });
    dialogs.expectModal("ConnStringEditor", [](QDialog& d) {
        auto& e = static_cast<TConnStringEditor&>(d);
        e.ComboBoxProvider->setCurrentIndex(0);
        e.EditFile->setText("/data/x.Qel");
        return int(mrOk);
    });
    ShowFormLoginInfo(nullptr);
    const QString expected = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/x.Qel");
    EXPECT_EQ(ReadConnectionFile(dcn()).connectionString, expected);
    EXPECT_EQ(ReadConnectionFile(dcn()).security, SecurityClear);
    // Here the string itself was replaced, so the one in use follows; in
    // SecurityChoicesWriteTheFile, where only its storage changed, it stays empty.
    EXPECT_EQ(SystemInfo.ConnectionString, expected);
}

TEST_F(LoginInfo, ShownForAJetLibraryNamesItsSiblingFile)
{
    // DcnFile is left unset on purpose: the window has to derive "Lib.dcn" from "Lib.Qel", and it
    // loads that file's string as the one in use.
    SystemInfo.LibPath = exeFile("Lib.Qel");
    WriteConnectionFile(exeFile("Lib.dcn"), clear, SecurityClear);
    ScriptedDialogs dialogs;
    dialogs.expectModal("FormLoginInfo", [&](QDialog& d) {
        EXPECT_EQ(static_cast<TFormLoginInfo&>(d).Editdestination->toPlainText(), clear);
        return int(mrOk);
    });
    ShowFormLoginInfo(nullptr);
    EXPECT_EQ(SystemInfo.DcnFile, exeFile("Lib.dcn"));
    EXPECT_EQ(SystemInfo.ConnectionString, clear);
}

TEST_F(LoginInfo, ShownWithoutLibraryNamesANewFileFirst)
{
    ScriptedDialogs dialogs;
    // The answer carries no extension; "net" has to come out as "net.dcn".
    dialogs.expectSaveFile(exeFile("net"), 1);
    dialogs.expectModal("FormLoginInfo", [](QDialog& d) {
        EXPECT_EQ(static_cast<TFormLoginInfo&>(d).Editdestination->toPlainText(), QString());
        return int(mrOk);
    });
    ShowFormLoginInfo(nullptr);
    EXPECT_EQ(dialogs.asked.first().file.title, QStringLiteral("新建连接配置文件"));
    EXPECT_EQ(dialogs.asked.first().file.fileName, QStringLiteral("newdcn"));
    EXPECT_EQ(SystemInfo.DcnFile, exeFile("net.dcn"));
}

TEST_F(LoginInfo, NewConnectionFileCancelledRestoresTheOpenLibrary)
{
    TMainForm form;
    // Nothing is really opened; these two values only stand for an open library, so that their
    // return after the cancelled command can be checked.
    SystemInfo.LibPath = "/d/open.Qel";
    SystemInfo.ConnectionString = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/open.Qel";
    {
        ScriptedDialogs dialogs;
        dialogs.expectSaveFile(exeFile("fresh"));
        // The window answers OK, but without a string that counts as cancelled: no file may remain
        // and the earlier values come back.
        dialogs.expectModal("FormLoginInfo", [](QDialog&) { return int(mrOk); });  // closed without a string
        form.MenuFileNewdcnClick();
        EXPECT_EQ(dialogs.asked.first().file.fileName, QStringLiteral("NewTmp"));
    }
    EXPECT_FALSE(QFileInfo::exists(exeFile("fresh.dcn")));
    EXPECT_EQ(SystemInfo.LibPath, QStringLiteral("/d/open.Qel"));
    EXPECT_EQ(SystemInfo.DcnFile, QString());
    EXPECT_EQ(SystemInfo.ConnectionString, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/open.Qel"));

    // With a string the file exists and the library opens (the data module is not there yet).
    ScriptedDialogs dialogs;
    dialogs.expectSaveFile(exeFile("fresh"));
    dialogs.expectModal("FormLoginInfo", [](QDialog& d) {
        static_cast<TFormLoginInfo&>(d).ButtonSelectLibClick();
        return int(mrOk);
    });
    dialogs.expectModal("ConnStringEditor", [](QDialog& d) {
        auto& e = static_cast<TConnStringEditor&>(d);
        e.ComboBoxProvider->setCurrentIndex(2);
        e.EditDsn->setText("Sales");
        return int(mrOk);
    });
    // The exception comes from opening the library, after the file has been written and the paths
    // set. That is why the checks below still find the new file and both paths, with no return to
    // the earlier library.
    EXPECT_THROW(form.MenuFileNewdcnClick(), EDatabaseError);
    EXPECT_EQ(SystemInfo.LibPath, exeFile("fresh.dcn"));
    EXPECT_EQ(SystemInfo.DcnFile, exeFile("fresh.dcn"));
    EXPECT_EQ(ReadConnectionFileString(exeFile("fresh.dcn")), QStringLiteral("Provider=MSDASQL;DSN=Sales"));
}

TEST_F(LoginInfo, OpenConnectionFileAppendsTheExtension)
{
    TMainForm form;
    ScriptedDialogs dialogs;
    dialogs.expectOpenFile(exeFile("server"));
    // Neither a data module nor "server.dcn" exists here, so the opening fails. LibPath is set
    // before that point and keeps the completed name, "server" having become "server.dcn".
    EXPECT_THROW(form.MenuFileOpenDcnClick(), EDatabaseError);
    EXPECT_EQ(dialogs.asked.first().file.title, QStringLiteral("打开连接配置文件"));
    EXPECT_EQ(SystemInfo.LibPath, exeFile("server.dcn"));
}
