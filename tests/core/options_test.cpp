// The options window, the help menu, the about box, the tip of the day and
// the tool launchers, through the main window's commands on real libraries.
#include "core/form_about.h"
#include "core/form_day_hint.h"
#include "core/form_options.h"
#include "core/system_options.h"
#include "rules/auto_tasks.h"
#include "core/script_completion.h"
#include "platform/db_controls/db_navigator.h"
#include "library_fixture.h"
#include "core/parameter_table.h"
#include "platform/db/library_file.h"
#include "platform/registry/registry.h"
#include "core/connection_file.h"
#include "core/node_power.h"
#include "tree/node_objects.h"
#include "platform/editor/code_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {
std::string s(const QString& q)
{
    return q.toStdString();
}

// The main window with the command panel and the auto-task thread watched.
class OptionsForm : public TMainForm {
public:
    bool panelExists = false;
    int panelShown = 0;
    int threadStops = 0;
    std::function<void()> startWindow;  // the start-up parameter window's answer
    int startWindowShown = 0;

    bool CommandPanelExists() const override { return panelExists; }
    void ToolButtonShowPanelClick() override { ++panelShown; }
    void FreeAutoHintThread() override
    {
        ++threadStops;
        TMainForm::FreeAutoHintThread();
    }
    void ShowStartParaForm(QWidget* owner) override
    {
        ++startWindowShown;
        if (startWindow)
            startWindow();
        else
            TMainForm::ShowStartParaForm(owner);
    }
};

// Records the addresses handed to the desktop's handler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void setChecked(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        box->click();
}

// The first row by lower-case column name (PostgreSQL folds the names).
QVariantMap rowOf(const QString& sql)
{
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    q.SQL.setText(sql);
    q.Open();
    QVariantMap row;
    if (!q.IsEmpty())
        for (int i = 0; i < q.FieldCount(); ++i)
            row.insert(q.Fields[i]->FieldName().toLower(), q.Fields[i]->IsNull() ? QVariant() : q.Fields[i]->AsVariant());
    return row;
}

QVariantMap sysOptions()
{
    return rowOf(QStringLiteral("SELECT * FROM [SysOptions]"));
}

int objectEntries(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        n += TreeItemImageIndex(*it) > 7 ? 1 : 0;
    return n;
}
}  // namespace

class OptionsTest : public CoreSandbox {
protected:
    std::unique_ptr<OptionsForm> form;
    QString lib;
    QString pgDatabase;

    void SetUp() override
    {
        CoreSandbox::SetUp();
        writeExeFile("System.din");  // the web and mail items are not hidden at start
        form = std::make_unique<OptionsForm>();
        CreateDataModule();
    }
    void TearDown() override
    {
        if (DataMdl)
            DataMdl->CloseAll();
        form.reset();
        FreeDataModule();
        if (!pgDatabase.isEmpty())
            PgTestServer::dropDatabase(pgDatabase);
        CoreSandbox::TearDown();
    }
    // A library with two nodes, the first holding an input window.
    void openLibrary(bool postgres = false)
    {
        if (postgres) {
            pgDatabase = PgTestServer::createDatabase(QStringLiteral("qelor_opt"));
            lib = exeFile("Opt.dcn");
            ASSERT_TRUE(WriteConnectionFile(lib, PgTestServer::connectionString(pgDatabase), SecurityClear));
        } else {
            lib = exeFile("Opt.Qel");
            CreateEmptyLibrary(lib);
        }
        open();
        TADOConnection& db = *DataMdl->ADOConnection;
        db.Execute("CREATE TABLE Goods (ID INTEGER PRIMARY KEY, Name varchar(50))");
        db.Execute("CREATE TABLE Visitors (Name varchar(50))");
        db.Execute("INSERT INTO Goods VALUES (1,'Apple')");
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[Panel],[InputTypeID],[SortID]) VALUES (1,0,'商品',1,0,'Goods',1,1,1,1,1)");
        db.Execute("INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                   "[NodeVisible],[SortID]) VALUES (2,0,'访客',1,0,'Visitors',1,1,2)");
        db.Execute("INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (1,'商品录入')");
        db.Execute("UPDATE [SysOptions] SET [TreeHide]=0, [HidePP]=1, [HideIRD]=0");
        form->MenuFileCloseLibClick();
        open();
    }
    void open()
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        SystemInfo.LibPath = lib;
        form->OpenLib(lib);
        form->AfterLibraryOpened(false);
    }
    // Opens the options window from its menu item; `drive` works it and
    // `inside` expects what the window asks.
    bool runOptions(const std::function<void(TFormOptions&)>& drive,
                    const std::function<void(ScriptedDialogs&)>& inside = {})
    {
        ScriptedDialogs dialogs;
        bool shown = false;
        dialogs.expectModal("FormOptions", [&](QDialog& dialog) {
            shown = true;
            drive(static_cast<TFormOptions&>(dialog));
            return dialog.result();
        });
        if (inside)
            inside(dialogs);
        form->MenuItemOptions->trigger();
        return shown;
    }
    void writeSkin(const char* name, const char* sheet) const { writeExeFile(name, sheet); }
};

class OptionsOnBothLibraries : public OptionsTest, public testing::WithParamInterface<bool> {};

// Every option the window writes is read back from the library, and what the
// running program keeps in memory follows at once.
TEST_P(OptionsOnBothLibraries, OkStoresEveryOptionAndAppliesItAtOnce)
{
    if (GetParam())
        REQUIRE_LAYER_PG();
    writeSkin("blue.skn", "QWidget { color: blue; }");
    openLibrary(GetParam());
    form->setWindowTitle(QStringLiteral("旧标题(演示版)"));
    form->panelExists = true;
    const int stopsBefore = form->threadStops;
    ASSERT_TRUE(form->MenuTablesEdit->isVisible());
    ASSERT_TRUE(runOptions([&](TFormOptions& w) {
        typeInto(w.DBEditSysName, QStringLiteral("  新系统  "));
        typeInto(w.DBEditVersionSize, QStringLiteral("2.5"));
        setChecked(w.DBCheckBoxTreeHide, true);
        setChecked(w.DBCheckBoxHidePP, false);
        setChecked(w.DBCheckBoxNoDesign, true);
        setChecked(w.DBCheckBoxEndBackup, true);
        setChecked(w.DBCheckBoxAutoEdit, false);
        typeInto(w.DBEditNet, QStringLiteral("www.qelor.cn"));
        typeInto(w.DBEditEmail, QStringLiteral("help@qelor.cn"));
        setChecked(w.DBCheckBoxCreateMenu, false);
        choose(w.DBComboBoxPPType, 4);
        setChecked(w.DBCheckBoxShowUsersList, true);
        typeInto(w.DBEditLoginInfo, QStringLiteral("请登录"));
        ASSERT_EQ(w.DBComboBoxSkin->count(), 2);
        EXPECT_EQ(w.DBComboBoxSkin->itemText(0), QStringLiteral("(None)"));
        choose(w.DBComboBoxSkin, 1);
        w.DBMemoRootProc->setText(QStringLiteral("UPDATE Goods SET Name = Name"));
        ASSERT_EQ(w.LogCheckBoxes.size(), 6);
        for (int i = 0; i < 6; ++i)
            setChecked(w.LogCheckBoxes[i], i != 2);  // all but InfoEdit
        setChecked(w.DBCheckBoxAutoOpen, true);
        w.ButtonOK->click();
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }));
    const QVariantMap o = sysOptions();
    const QVariantMap expected{
        {"SysName", "  新系统  "},  {"Net", "www.qelor.cn"},  {"Email", "help@qelor.cn"},
        {"LoginInfo", "请登录"},    {"SkinStyle", "blue.skn"}, {"RootProc", "UPDATE Goods SET Name = Name"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(s(o.value(it.key().toLower()).toString()), s(it.value().toString())) << s(it.key());
    const QMap<QString, bool> flags{{"TreeHide", true},   {"HidePP", false},     {"NoDesign", true},   {"EndBackup", true},
                                    {"AutoEdit", false},  {"CreateMenu", false}, {"ShowUsersList", true},
                                    {"LoginOut", true},   {"NodeOption", true},  {"InfoEdit", false}, {"IRDOption", true},
                                    {"SQLAccount", true}, {"SQLWnd", true},      {"AutoOpen", true},   {"HideIRD", false}};
    for (auto it = flags.begin(); it != flags.end(); ++it)
        EXPECT_EQ(o.value(it.key().toLower()).toBool(), it.value()) << s(it.key());
    EXPECT_EQ(o.value("pptype").toInt(), 4);
    EXPECT_DOUBLE_EQ(o.value("versionsize").toDouble(), 2.5);

    // Applied at once.
    EXPECT_EQ(s(form->windowTitle()), s(QStringLiteral("新系统(演示版)")));
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_FALSE(form->MenuLeftVisible->isVisible());
    EXPECT_TRUE(SystemInfo.NoDesign);
    EXPECT_FALSE(form->MenuTablesEdit->isVisible()) << "design commands are gone";
    EXPECT_FALSE(form->MenuInfoMg->menuAction()->isVisible());
    EXPECT_TRUE(SystemInfo.LoginOut && SystemInfo.NodeOption && SystemInfo.IRDOption && SystemInfo.SQLAccount &&
                SystemInfo.SQLWnd);
    EXPECT_FALSE(SystemInfo.InfoEdit);
    EXPECT_EQ(SystemInfo.AutoEdit, 0);
    EXPECT_EQ(SystemInfo.PPType, 4);
    EXPECT_EQ(form->panelShown, 1) << "the command panel shows again in its new place";
    EXPECT_TRUE(form->SkinData.Active());
    EXPECT_TRUE(form->SkinData.SkinFile().endsWith("blue.skn"));
    // After the window: the thread stopped, the help menu refreshed, the library changed.
    EXPECT_GT(form->threadStops, stopsBefore);
    EXPECT_TRUE(form->MenuNetHelp->isVisible());
    EXPECT_EQ(s(form->MenuNetHelp->text()), s(QStringLiteral("访问我们的网站(www.qelor.cn)(&N)")));
    EXPECT_TRUE(SystemInfo.LibModified);

    // The log switch acts on the next change: opening a node writes its row.
    const int before = rowOf("SELECT COUNT(*) AS N FROM [SysLog]").value("n").toInt();
    form->FindNode(2);
    EXPECT_EQ(rowOf("SELECT COUNT(*) AS N FROM [SysLog]").value("n").toInt(), before + 1);
    // Editing waits for the edit command now.
    EXPECT_FALSE(DataMdl->DocSource->AutoEdit);
}

INSTANTIATE_TEST_SUITE_P(Libraries, OptionsOnBothLibraries, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "PostgreSQL" : "SQLite"; });

// "取消" and closing the window any other way leave the stored row and the
// skin as they were, also after a skin was tried.
TEST_F(OptionsTest, CancelLeavesTheRowAndTheSkinAsTheyWere)
{
    writeSkin("blue.skn", "QWidget { color: blue; }");
    writeSkin("green.skn", "QWidget { color: green; }");
    openLibrary();
    DataMdl->ADOConnection->Execute("UPDATE [SysOptions] SET [SkinStyle]='green.skn', [SysName]='Shop'");
    form->MenuFileCloseLibClick();
    open();
    ASSERT_TRUE(form->SkinData.SkinFile().endsWith("green.skn"));
    const QVariantMap stored = sysOptions();
    const std::pair<const char*, std::function<void(TFormOptions&)>> closings[] = {
        {"取消", [](TFormOptions& w) { w.ButtonCancel->click(); }},
        {"Escape", [](TFormOptions& w) { w.reject(); }},
    };
    for (const auto& [name, closeIt] : closings) {
        bool triedBlue = false;
        ASSERT_TRUE(runOptions([&](TFormOptions& w) {
            EXPECT_EQ(s(w.DBComboBoxSkin->currentText()), "green.skn");
            choose(w.DBComboBoxSkin, w.DBComboBoxSkin->findText("blue.skn"));
            triedBlue = form->SkinData.SkinFile().endsWith("blue.skn");
            typeInto(w.DBEditSysName, QStringLiteral("Other"));
            setChecked(w.DBCheckBoxNoDesign, true);
            closeIt(w);
        })) << name;
        EXPECT_TRUE(triedBlue) << name << ": a chosen skin shows before the window closes";
        EXPECT_EQ(sysOptions(), stored) << name;
        EXPECT_TRUE(form->SkinData.Active()) << name;
        EXPECT_TRUE(form->SkinData.SkinFile().endsWith("green.skn")) << name;
        EXPECT_FALSE(SystemInfo.NoDesign) << name;
        EXPECT_TRUE(form->MenuTablesEdit->isVisible()) << name;
    }
}

// "测试过程" runs the edited text with its values bound: a value the
// start-up window accepted, or one the runner asks, even with a quote in it.
TEST_F(OptionsTest, TestRunBindsTheValuesOfTheProcedure)
{
    openLibrary();
    TADOConnection& db = *DataMdl->ADOConnection;
    const QString procedure = QStringLiteral("INSERT INTO Visitors (Name) VALUES (:Name)");
    const QString failing = QStringLiteral("INSERT INTO Missing (Name) VALUES ('x')");
    struct Case {
        const char* name;
        bool storedWindow;
        bool cancelled;
        QString expected;  // empty: nothing runs
        bool fails = false;
    };
    const Case cases[] = {
        {"asked by the runner", false, false, QStringLiteral("O'Brien")},
        {"from the start-up window", true, false, QStringLiteral("D'Arcy \"x\"")},
        {"start-up window cancelled", true, true, QString()},
        {"a failing statement", false, false, QString(), true},
    };
    for (const Case& c : cases) {
        db.Execute("DELETE FROM Visitors");
        if (c.storedWindow)
            db.Execute("UPDATE [SysOptions] SET [RootProcParaForm]=:B", {{"B", QByteArray("TPF0")}});
        else
            db.Execute("UPDATE [SysOptions] SET [RootProcParaForm]=NULL");
        // Values of a node's parameter window never reach the start procedure.
        ParameterTable.Assign({{TParameterTable::MasterDataSet(), QStringLiteral("Name"), QStringLiteral("stale")}});
        form->startWindowShown = 0;
        form->startWindow = [&c] {
            if (c.cancelled)
                SystemInfo.ParaFormCancelled = true;
            else
                ParameterTable.Assign({{TParameterTable::MasterDataSet(), QStringLiteral("Name"), c.expected}});
        };
        ASSERT_TRUE(runOptions(
            [&](TFormOptions& w) {
                w.DBMemoRootProc->setText(c.fails ? failing : procedure);
                w.ButtonExeProc->click();
                w.ButtonCancel->click();
            },
            [&c](ScriptedDialogs& d) {
                if (c.fails)
                    d.expectMessage("Missing");  // the runner's error, and no success box
                else if (!c.storedWindow)
                    d.expectInput("Name", c.expected);
                if (!c.expected.isEmpty())
                    d.expectMessage(QStringLiteral("存储过程测试完毕，执行通过"), IDOK, QStringLiteral("测试存储过程"));
            }))
            << c.name;
        EXPECT_EQ(form->startWindowShown, c.storedWindow ? 1 : 0) << c.name;
        const QVariantMap row = rowOf("SELECT Name FROM Visitors");
        EXPECT_EQ(s(row.value("name").toString()), s(c.expected)) << c.name;
        EXPECT_TRUE(sysOptions().value("rootproc").isNull()) << c.name << ": the edited text is not stored by the test";
    }
}

// "清除参数窗口" asks first; on Yes the stored start-up window goes with "确定".
TEST_F(OptionsTest, ClearingTheStartUpWindowAsksFirst)
{
    openLibrary();
    for (const int answer : {IDNO, IDYES}) {
        DataMdl->ADOConnection->Execute("UPDATE [SysOptions] SET [RootProcParaForm]=:B", {{"B", QByteArray("TPF0")}});
        ASSERT_TRUE(runOptions(
            [](TFormOptions& w) {
                w.ButtonClearParaForm->click();
                w.ButtonOK->click();
            },
            [answer](ScriptedDialogs& d) {
                d.expectMessage(QStringLiteral("真的清除当前查询窗口吗?"), answer, QStringLiteral("清除当前查询窗口"));
            }));
        EXPECT_EQ(sysOptions().value("rootprocparaform").isNull(), answer == IDYES) << answer;
    }
}

// The tree follows "隐藏录入窗口/报表/分析节点" on "确定": the entries go at
// once, and come back with the rebuilt tree.
TEST_F(OptionsTest, HidingInputWindowsReportsAndChartsChangesTheTreeAtOnce)
{
    openLibrary();
    ASSERT_EQ(objectEntries(form->TreeTemplate), 1);
    ASSERT_TRUE(runOptions([](TFormOptions& w) {
        setChecked(w.DBCheckBoxHideIRD, true);
        w.ButtonOK->click();
    }));
    EXPECT_TRUE(SystemInfo.HideIRD);
    EXPECT_EQ(objectEntries(form->TreeTemplate), 0);
    EXPECT_EQ(form->TreeTemplate->topLevelItemCount(), 2);
    ASSERT_TRUE(runOptions([](TFormOptions& w) {
        setChecked(w.DBCheckBoxHideIRD, false);
        w.ButtonOK->click();
    }));
    EXPECT_FALSE(SystemInfo.HideIRD);
    EXPECT_EQ(objectEntries(form->TreeTemplate), 1);
}

// The auto tasks: rows posted through the navigator stay after "取消"; "<-"
// adds the chosen user to the task's users, and nothing without a choice;
// the auto-task thread runs after the window only for an enabled task.
TEST_F(OptionsTest, AutoTaskRowsAndTheirUsers)
{
    openLibrary();
    ASSERT_TRUE(runOptions([](TFormOptions& w) {
        ASSERT_EQ(w.ListBoxUserList->count(), 1);
        EXPECT_EQ(s(w.ListBoxUserList->item(0)->text()), "Admin");
        EXPECT_EQ(w.DBComboBoxAutoType->count(), 2);
        w.DBNavigatorAuto->BtnClick(TDBNavigator::nbInsert);
        typeInto(w.DBEditAutoName, QStringLiteral("每日提醒"));
        choose(w.DBComboBoxAutoType, 1);
        typeInto(w.DBEditInterval, QStringLiteral("60"));
        w.ButtonAddUser->click();  // no user chosen
        EXPECT_TRUE(w.DBMemoUserList->toPlainText().isEmpty());
        w.ListBoxUserList->setCurrentRow(0);
        w.ButtonAddUser->click();
        w.ButtonAddUser->click();
        EXPECT_EQ(s(w.DBMemoUserList->toPlainText()), "Admin\nAdmin");
        w.DBNavigatorAuto->BtnClick(TDBNavigator::nbPost);
        w.ButtonCancel->click();
    }));
    const QVariantMap task = rowOf("SELECT * FROM [AutoExe]");
    EXPECT_EQ(s(task.value("autoname").toString()), s(QStringLiteral("每日提醒")));
    EXPECT_EQ(s(task.value("autotype").toString()), s(QStringLiteral("执行提示")));
    EXPECT_EQ(task.value("interval").toInt(), 60);
    EXPECT_EQ(s(task.value("userlist").toString()), "Admin\r\nAdmin");
    EXPECT_EQ(AutoHintThread, nullptr) << "no enabled task, no thread";
    // Enabled: the thread runs once the window has closed.
    ASSERT_TRUE(runOptions([](TFormOptions& w) {
        setChecked(w.DBCheckBoxIsEnabled, true);
        w.ButtonOK->click();
    }));
    EXPECT_TRUE(rowOf("SELECT * FROM [AutoExe]").value("isenabled").toBool());
    EXPECT_NE(AutoHintThread, nullptr);
    form->FreeAutoHintThread();
}

// The start-up procedure editor highlights SQL outside script blocks and
// Pascal inside them, by where the caret stands.
TEST_F(OptionsTest, TheProcedureEditorSwitchesBetweenSqlAndScript)
{
    openLibrary();
    ASSERT_TRUE(runOptions([](TFormOptions& w) {
        w.DBMemoRootProc->setText(QStringLiteral("SELECT 1\n<script>\nbegin end;\n</SCRIPT>\nSELECT 2"));
        const std::pair<int, bool> caret[] = {{0, false}, {2, true}, {4, false}};
        for (const auto& [line, script] : caret) {
            w.DBMemoRootProc->setCursorPosition(line, 1);
            w.Completion->updateSqlScriptSwitch();  // as the next key does
            EXPECT_EQ(w.DBMemoRootProc->language(), script ? TCodeLanguage::Pascal : TCodeLanguage::Sql) << line;
        }
        w.ButtonCancel->click();
    }));
}

// Only "Admin" outside a client cache opens the options, whatever shows the
// command; the other launchers check their own rights the same way.
TEST_F(OptionsTest, LaunchersCheckTheRightInTheirHandlers)
{
    openLibrary();
    struct Case {
        const char* user;
        bool noDesign;
        QAction* TMainForm::*item;
        bool opens;
    };
    const Case cases[] = {
        {"Tom", false, &TMainForm::MenuItemOptions, false},
        {"Admin", false, &TMainForm::TableExchange, true},
        {"Admin", true, &TMainForm::TableExchange, false},
        {"Tom", false, &TMainForm::MenuautoExchangeClientSetup, false},
        {"Admin", false, &TMainForm::MenuautoExchangeClientSetup, true},
        {"Admin", true, &TMainForm::MenuItemSystemGraph, false},
        {"SYSTEM", false, &TMainForm::MenuDataBakAndRes, true},
        {"Tom", false, &TMainForm::MenuDataBakAndRes, false},
        {"Tom", false, &TMainForm::MenuTableExPort, true},
    };
    for (const Case& c : cases) {
        SystemInfo.UserName = QString::fromLatin1(c.user);
        SystemInfo.NoDesign = c.noDesign;
        form->StatusBar->clearMessage();
        ScriptedDialogs d;  // the options window is not asked for
        d.allowUnexpected = true;  // a window that opens is closed at once
        (form.get()->*c.item)->trigger();
        // Opened: its window was shown (modally, or the package window), or
        // the note of a window not built yet.
        QDialog* modeless = form->findChild<QDialog*>(QStringLiteral("FormExport"));
        const bool shown = !d.asked.isEmpty() || modeless;
        delete modeless;
        EXPECT_EQ(form->StatusBar->currentMessage().contains(QStringLiteral("不可用")) || shown, c.opens)
            << c.user << " " << s((form.get()->*c.item)->objectName());
    }
}

// The help menu offers the library's web address only as http or https and
// its mail address as a mailto: URL with an encoded subject.
TEST_F(OptionsTest, HelpMenuWebAndMailItems)
{
    writeExeFile("SysHelp.CHM");
    openLibrary();
    form->setWindowTitle(QStringLiteral("Shop & Co"));
    struct Case {
        QString net, email;
        QString webOpens;   // empty: no web item
        QString mailOpens;  // empty: no mail item
    };
    const Case cases[] = {
        {"http://a.cn/x?y=1", "info@a.cn", "http://a.cn/x?y=1",
         "mailto:info@a.cn?Subject=%E5%85%B3%E4%BA%8EShop%20%26%20Co"},
        {" https://b.cn ", "", "https://b.cn", ""},
        {"www.c.cn", "x@c.cn?cc=boss@c.cn", "http://www.c.cn", ""},
        {"ftp://d.cn", "a b@c.cn", "", ""},
        {"javascript:alert(1)", "noat.cn", "", ""},
        {"file:///etc/passwd", "a@b.cn&body=x", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        DataMdl->ADOConnection->Execute("UPDATE [SysOptions] SET [Net]=:N, [Email]=:E", {{"N", c.net}, {"E", c.email}});
        emit form->MenuHelp->aboutToShow();
        EXPECT_TRUE(form->MenuHelpSystem->isVisible());
        EXPECT_FALSE(form->MenuOperationHelp->isVisible());
        EXPECT_EQ(form->MenuNetHelp->isVisible(), !c.webOpens.isEmpty()) << s(c.net);
        EXPECT_EQ(form->MenuLinkeUs->isVisible(), !c.mailOpens.isEmpty()) << s(c.email);
        UrlCatcher catcher;
        if (form->MenuNetHelp->isVisible()) {
            EXPECT_EQ(s(form->MenuNetHelp->text()), s(QStringLiteral("访问我们的网站(%1)(&N)").arg(c.net.trimmed())));
            form->MenuNetHelp->trigger();
        }
        if (form->MenuLinkeUs->isVisible()) {
            EXPECT_EQ(s(form->MenuLinkeUs->text()), s(QStringLiteral("邮件联系我们(%1)(&E)").arg(c.email)));
            form->MenuLinkeUs->trigger();
        }
        QStringList expected;
        for (const QString& u : {c.webOpens, c.mailOpens})
            if (!u.isEmpty())
                expected << u;
        QStringList opened;
        for (const QUrl& u : catcher.opened)
            opened << QString::fromLatin1(u.toEncoded());
        EXPECT_EQ(opened, expected) << s(c.net);
    }
    // The help file opens with the desktop's handler.
    {
        UrlCatcher catcher;
        form->MenuHelpSystem->trigger();
        ASSERT_EQ(catcher.opened.size(), 1);
        EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(exeFile("SysHelp.CHM")));
    }
    // Without a library only the help files, the tips and the about item.
    form->MenuFileCloseLibClick();
    emit form->MenuHelp->aboutToShow();
    EXPECT_FALSE(form->MenuNetHelp->isVisible());
    EXPECT_FALSE(form->MenuLinkeUs->isVisible());
    EXPECT_TRUE(form->MenuHelpSystem->isVisible());
    EXPECT_TRUE(form->MenuDayHint->isVisible());
    EXPECT_TRUE(form->MemuAbout->isVisible());
}

// An item the start-up rules hid stays hidden, whatever the options say.
TEST_F(OptionsTest, HelpItemsHiddenAtStartStayHidden)
{
    QFile::remove(exeFile("System.din"));
    form = std::make_unique<OptionsForm>();
    openLibrary();
    DataMdl->ADOConnection->Execute("UPDATE [SysOptions] SET [Net]='http://a.cn', [Email]='a@a.cn'");
    emit form->MenuHelp->aboutToShow();
    EXPECT_FALSE(form->MenuNetHelp->isVisible());
    EXPECT_FALSE(form->MenuLinkeUs->isVisible());
}

TEST(OptionsRules, MainCaptionKeepsItsBracketPart)
{
    const struct {
        const char* old;
        const char* title;
        const char* caption;
    } cases[] = {
        {"Shop(Admin) (x)", "  New ", "New(Admin) (x)"},
        {"Shop", " New ", "New"},
        {"(only)", "", "(only)"},
        {"Shop", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(OptionsMainCaption(QString::fromUtf8(c.old), QString::fromUtf8(c.title))), c.caption) << c.old;
}

// The tips wrap at both ends; the first tip is never the last line.
TEST(OptionsRules, TipIndexWrapsAtBothEnds)
{
    EXPECT_EQ(DayHintStartIndex(0, 7), -1);
    EXPECT_EQ(DayHintStartIndex(1, 7), 0);
    for (quint32 r : {0u, 1u, 2u, 3u, 0xffffffffu})
        EXPECT_LT(DayHintStartIndex(3, r), 2) << r;
    EXPECT_EQ(DayHintStep(0, -1, 3), 2);
    EXPECT_EQ(DayHintStep(2, 1, 3), 0);
    EXPECT_EQ(DayHintStep(1, 1, 3), 2);
    EXPECT_EQ(DayHintLines("one\r\ntwo\n"), QStringList({"one", "two"}));
    EXPECT_EQ(DayHintLines("one\n\nthree"), QStringList({"one", "", "three"}));
    EXPECT_TRUE(DayHintLines("").isEmpty());
}

class TipOfTheDay : public CoreSandbox {
protected:
    std::unique_ptr<TMainForm> form;
    void SetUp() override
    {
        CoreSandbox::SetUp();
        form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoreSandbox::TearDown();
    }
    static QString startValue()
    {
        TRegistry r(HKEY_LOCAL_MACHINE);
        return r.OpenKeyReadOnly(QString::fromLatin1(kDayHintRegistryKey)) ? r.ReadString("Start") : QString("<none>");
    }
};

// From the help menu: modal, two tips shown in turn with wrapping, the start
// flag written by the check box, the bulb blinking, released on closing.
TEST_F(TipOfTheDay, FromTheMenuWithTwoTips)
{
    writeExeFile("DayHint.txt", "第一条\n第二条\n");
    ScriptedDialogs d;
    bool shown = false;
    d.expectModal("FormDayHint", [&](QDialog& dialog) {
        auto& w = static_cast<TFormDayHint&>(dialog);
        shown = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("日积月累"));
        EXPECT_TRUE(w.CheckBoxStart->isChecked()) << "no value means shown at start";
        EXPECT_EQ(s(w.LabelHint->text()), s(QStringLiteral("第一条")));
        const char* const walk[] = {"第二条", "第一条", "第二条"};
        w.ButtonNext->click();
        EXPECT_EQ(s(w.LabelHint->text()), s(QString::fromUtf8(walk[0])));
        w.ButtonNext->click();
        EXPECT_EQ(s(w.LabelHint->text()), s(QString::fromUtf8(walk[1])));
        w.ButtonPrevious->click();
        EXPECT_EQ(s(w.LabelHint->text()), s(QString::fromUtf8(walk[2])));
        w.CheckBoxStart->click();
        EXPECT_EQ(s(startValue()), "No");
        w.CheckBoxStart->click();
        EXPECT_EQ(s(startValue()), "Yes");
        w.CheckBoxStart->click();
        const bool bulb = w.ImageBulb->isHidden();
        w.TimerTimer();
        EXPECT_NE(w.ImageBulb->isHidden(), bulb);
        w.TimerTimer();
        EXPECT_EQ(w.ImageBulb->isHidden(), bulb);
        EXPECT_TRUE(w.Timer->isActive());
        EXPECT_EQ(w.Timer->interval(), 500);
        w.ButtonClose->click();
        return int(QDialog::Rejected);
    });
    form->MenuDayHint->trigger();
    EXPECT_TRUE(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormDayHint, nullptr);
    EXPECT_EQ(s(startValue()), "No");
}

// At start-up it shows without blocking and is released when closed; with no
// tips it shows none.
TEST_F(TipOfTheDay, AtStartUpNotBlocking)
{
    writeExeFile("DayHint.txt", "");
    form->ShowDayHintAtStart();
    ASSERT_NE(FormDayHint, nullptr);
    EXPECT_TRUE(FormDayHint->isVisible());
    EXPECT_FALSE(FormDayHint->isModal());
    EXPECT_TRUE(FormDayHint->LabelHint->text().isEmpty());
    FormDayHint->ButtonNext->click();
    EXPECT_TRUE(FormDayHint->LabelHint->text().isEmpty());
    FormDayHint->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormDayHint, nullptr);
}

// The about box shows "Splash.Jpg" of the library's folder, sized to it, else
// the built-in picture; a click on the picture closes it.
TEST_F(TipOfTheDay, AboutBoxPicture)
{
    QDir().mkpath(exeFile("lib"));
    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(exeFile("lib/Splash.Jpg"), "JPG"));
    for (const bool withLibrary : {true, false}) {
        SystemInfo.LibPath = withLibrary ? exeFile("lib/A.Qel") : QString();
        ScriptedDialogs d;
        d.expectModal("AboutBox", [&](QDialog& dialog) {
            auto& w = static_cast<TAboutBox&>(dialog);
            EXPECT_EQ(w.FilePicture, withLibrary);
            EXPECT_EQ(w.size(), w.Image1->pixmap().size());
            if (withLibrary) {
                EXPECT_EQ(w.size(), QSize(123, 45));
            }
            w.Image1Click();
            return w.result();
        });
        form->MemuAbout->trigger();
        EXPECT_EQ(AboutBox, nullptr);
    }
}

#include "options_test.moc"
#include "core/data_module.h"
