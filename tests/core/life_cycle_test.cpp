// The main window's life cycle with stand-ins for the subsystems it calls.
#include "core_fixture.h"

#include "core/main_window.h"
#include "platform/errors.h"
#include "test_support.h"
#include "core/app_paths.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Main form whose subsystem calls are replaced by recorders. Apart from ReadSysOptions, each
// override appends a tag to calls, with the argument where it takes one, so comparing the whole
// list checks the order of the steps and also that no unexpected step ran.
class RecordingForm : public TMainForm {
public:
    QStringList calls;
    QMap<QString, QVariant> sysOptions;
    // The two hooks run after the tag is recorded, so a hook that throws still leaves its own call
    // in the list. An empty hook is skipped.
    std::function<void()> onTableSave;
    std::function<void()> onCounter;

    void OpenLib(const QString& path) override { calls << "OpenLib " + path; }
    void MenuFileCloseLibClick() override { calls << "CloseLib"; }
    void DataModuleTableSave() override
    {
        calls << "TableSave";
        if (onTableSave)
            onTableSave();
    }
    void AdvanceLibraryChangeCounter() override
    {
        calls << "UpdateID";
        if (onCounter)
            onCounter();
    }
    // Answers from sysOptions and leaves no tag. A requested column that a test did not set comes
    // back as an invalid QVariant under its own key, which plays the part of a null in the options
    // row.
    QMap<QString, QVariant> ReadSysOptions(const QStringList& columns) override
    {
        QMap<QString, QVariant> values;
        for (const QString& column : columns)
            values.insert(column, sysOptions.value(column));
        return values;
    }
    void AppendLog(const QString& operation) override { calls << "Log " + operation; }
    void IniMainForm() override { calls << "IniMainForm"; }
    void AppendAutoExchMenu() override { calls << "AppendAutoExchMenu"; }
    void ToolButtonTreeTranMenuClick() override { calls << "TreeTranMenu"; }
    void DeleteExistDetailTable() override { calls << "DeleteDetail"; }
    void ShowDayHintAtStart() override { calls << "DayHint"; }
    void OfferBackupAtClose() override { calls << "Backup"; }
    void ToolButtonShowPanelClick() override { calls << "ShowPanel"; }
    void FreeToolWindowsAtClose() override { calls << "FreeToolWindows"; }
    void TerminateAutoHintThread() override { calls << "TerminateThread"; }
    void FreeAutoHintThread() override { calls << "FreeThread"; }
};
} // namespace

class LifeCycle : public CoreSandbox {};

TEST_F(LifeCycle, ClosingWithoutLibrary)
{
    RecordingForm form;
    ScriptedDialogs dialogs;
    dialogs.expectMessage("确定退出应用系统吗 ?", IDYES);
    // QWidget::close returns true only if the close event was accepted, so this shows that the
    // answer Yes let the window go.
    EXPECT_TRUE(form.close());
    // No library: no counter, no backup; no log without its switch; the thread is still stopped.
    EXPECT_EQ(form.calls, QStringList({"TableSave", "DeleteDetail", "FreeToolWindows", "FreeThread"}));
}

TEST_F(LifeCycle, ClosingAnOpenLibrary)
{
    struct Case {
        const char* name;
        bool modified;
        QVariant endBackup;
        QString user;
        int backupAnswer;  // 0: no question expected
        QStringList calls;
    };
    // LoginOut is set for every row, so each list has the exit log. UpdateID depends on
    // LibModified alone. Backup needs EndBackup true, a user name and the answer Yes: row two
    // stops at the answer, row three at the empty name, so its question is not even asked.
    const Case cases[] = {
        {"modified, backup accepted", true, true, "Admin", IDYES,
         {"TableSave", "DeleteDetail", "UpdateID", "Backup", "FreeToolWindows", "Log 系统退出", "FreeThread"}},
        {"backup declined", false, true, "u1", IDNO,
         {"TableSave", "DeleteDetail", "FreeToolWindows", "Log 系统退出", "FreeThread"}},
        {"nobody logged in", false, true, "", 0,
         {"TableSave", "DeleteDetail", "FreeToolWindows", "Log 系统退出", "FreeThread"}},
        {"EndBackup null", false, QVariant(), "Admin", 0,
         {"TableSave", "DeleteDetail", "FreeToolWindows", "Log 系统退出", "FreeThread"}},
        {"EndBackup false", false, false, "Admin", 0,
         {"TableSave", "DeleteDetail", "FreeToolWindows", "Log 系统退出", "FreeThread"}},
    };
    for (const Case& c : cases) {
        // SystemInfo is shared by the whole program, so each case starts from a reset state and
        // then sets only the fields it needs.
        ResetSystemInfo();
        SystemInfo.LibPath = "/d/lib.Qel";
        SystemInfo.LibModified = c.modified;
        SystemInfo.UserName = c.user;
        SystemInfo.LoginOut = true;
        RecordingForm form;
        form.sysOptions["EndBackup"] = c.endBackup;
        ScriptedDialogs dialogs;
        dialogs.expectMessage("确定退出应用系统吗 ?", IDYES);
        // A zero answer leaves the backup question out of the script.
        if (c.backupAnswer)
            dialogs.expectMessage("是否备份系统数据?", c.backupAnswer, "备份提示");
        EXPECT_TRUE(form.close()) << c.name;
        EXPECT_EQ(form.calls, c.calls) << c.name;
    }
}

TEST_F(LifeCycle, DatabaseErrorWhileClosingStillEnds)
{
    SystemInfo.LibPath = "/d/lib.Qel";
    SystemInfo.LibModified = true;
    RecordingForm form;
    // The counter update fails after its tag is recorded, which is why UpdateID is still in the
    // expected list below.
    form.onCounter = [] { throw EDatabaseError("connection lost"); };
    ScriptedDialogs dialogs;
    dialogs.expectMessage("确定退出应用系统吗 ?", IDYES);
    dialogs.expectMessage("数据连接不正确,系统正常退出", IDOK, "系统提示");
    EXPECT_TRUE(form.close());
    // The error does not stop the clean-up: the detail tables were already deleted, the tool
    // windows and the thread are still freed. TerminateThread belongs to this error path and is
    // absent from the normal closings above.
    EXPECT_EQ(form.calls,
              QStringList({"TableSave", "DeleteDetail", "UpdateID", "TerminateThread", "FreeToolWindows", "FreeThread"}));
}

TEST_F(LifeCycle, FailedSaveAsksWhetherToLeaveWithoutSaving)
{
    RecordingForm form;
    form.onTableSave = [] { throw EDatabaseError("disk full"); };
    {
        // The inner block ends this script before the second closing attempt sets up its own.
        ScriptedDialogs dialogs;
        dialogs.expectMessage("确定退出应用系统吗 ?", IDYES);
        dialogs.expectMessage("disk full", IDNO, "退出系统");
        EXPECT_FALSE(form.close());
        // The mask 0xF00 picks the default-button bits out of the message box flags.
        EXPECT_EQ(dialogs.asked.last().flags & 0xF00, unsigned(MB_DEFBUTTON2));  // "No" is the default
        // After the answer No the form stays in use, so its tree must send signals again.
        EXPECT_FALSE(form.TreeTemplate->signalsBlocked());
        EXPECT_EQ(form.calls, QStringList({"TableSave"}));
    }
    // The same form is closed a second time and calls only grows, so the first attempt's tag has
    // to go.
    form.calls.clear();
    // EAbort carries no message for the user, so the question has a general text where the first
    // attempt showed the exception's own.
    form.onTableSave = [] { Abort(); };  // a rule refused the post and has said why
    ScriptedDialogs dialogs;
    dialogs.expectMessage("确定退出应用系统吗 ?", IDYES);
    dialogs.expectMessage("是否不保存数据退出系统?", IDYES, "退出系统");
    EXPECT_TRUE(form.close());
    EXPECT_EQ(form.calls, QStringList({"TableSave", "DeleteDetail", "FreeToolWindows", "FreeThread"}));
}

TEST_F(LifeCycle, FirstShowOpensTheLibraryAndFollowsTheOptions)
{
    struct Case {
        const char* name;
        QVariant createMenu;
        QVariant hidePP;
        bool panelButtonVisible;
        QStringList calls;
    };
    const QString lib = exeFile("mylib.Qel");
    // A null option counts as false. CreateMenu true adds TreeTranMenu. ShowPanel needs both a
    // visible panel button and HidePP not true: row two fails on HidePP, row four on the button.
    const Case cases[] = {
        {"new library: options null", QVariant(), QVariant(), true,
         {"OpenLib " + lib, "AppendAutoExchMenu", "IniMainForm", "ShowPanel"}},
        {"menus and no panel", true, true, true,
         {"OpenLib " + lib, "AppendAutoExchMenu", "IniMainForm", "TreeTranMenu"}},
        {"panel shown", false, false, true, {"OpenLib " + lib, "AppendAutoExchMenu", "IniMainForm", "ShowPanel"}},
        {"panel button hidden", false, QVariant(), false, {"OpenLib " + lib, "AppendAutoExchMenu", "IniMainForm"}},
    };
    // The argument has no extension and no folder; the expected path is mylib.Qel beside the
    // program.
    SetStartArguments({"mylib"});
    for (const Case& c : cases) {
        ResetSystemInfo();
        // The start sequence belongs to the first show of a form, so each case needs a new one.
        RecordingForm form;
        form.sysOptions["CreateMenu"] = c.createMenu;
        form.sysOptions["HidePP"] = c.hidePP;
        form.ToolButtonShowPanel->setVisible(c.panelButtonVisible);
        ScriptedDialogs dialogs;
        form.show();
        EXPECT_EQ(form.calls, c.calls) << c.name;
        EXPECT_EQ(SystemInfo.LibPath, lib);
        for (QMenu* m : {form.MenuInfoMg, form.MenuInfoDoc, form.MenuInfoDec, form.MenuTools, form.MenuExchange, form.MemuInput})
            EXPECT_TRUE(m->menuAction()->isEnabled()) << c.name;
        form.hide();
    }
}

TEST_F(LifeCycle, TipOfTheDayFollowsTheRegistryValue)
{
    writeExeFile("DayHint.txt", "tip one\ntip two\n");
    writeExeFile("Info.ini", "[Start]\nOpenFile=missing\n");  // no library, no dialog
    // The empty value has to come first: that pass writes no registry value and so tests the
    // default, while later passes overwrite what is stored.
    for (const char* value : {"", "Yes", "No"}) {
        if (*value) {
            TRegistry reg(HKEY_LOCAL_MACHINE);
            ASSERT_TRUE(reg.OpenKey("SoftWare\\Qelor\\StarDayHint", true));
            reg.WriteString("Start", value);
        }
        RecordingForm form;
        form.show();
        // A missing value and Yes both show the tip; only No suppresses it.
        EXPECT_EQ(form.calls.contains("DayHint"), QByteArray(value) != "No") << value;
        EXPECT_FALSE(form.calls.contains("ShowPanel"));  // no library: no command panel
        form.hide();
    }
}
