// Stubs of main-window methods and start-up pieces whose subsystems are not
// built yet. Each does nothing, or shows a note in the status bar where the
// user asked for a window that does not exist yet.
// The subsystem that builds one deletes its stub here and defines it in its
// own folder.
#include "core/app_startup.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/errors.h"

#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

// --- Data module pieces of other subsystems ---------------------------------
void TMainForm::DataModuleTableSave() {}          // record events: pending edits saved

// --- Settings, tree, menus, node page ------------------------------------
void TMainForm::AppendAutoExchMenu() {}          // exchange-group menus
void TMainForm::ToolButtonTreeTranMenuClick() {} // tree as menus
void TMainForm::ExpandReportList() {}            // node-object lists

// --- The node's reports and charts and its parameter window -------------------
namespace {
void noteUnavailable(TMainForm& form, const char* what)
{
    if (form.StatusBar)
        form.StatusBar->showMessage(QStringLiteral("%1在此版本中不可用。").arg(QString::fromUtf8(what)));
}
} // namespace

void TMainForm::MenuInfoDocShowClick() { noteUnavailable(*this, "打开报表"); }
void TMainForm::MenuCurInfoDecClick() { noteUnavailable(*this, "打开信息分析"); }
void TMainForm::ShowParaInputForm() { noteUnavailable(*this, "本节点的参数窗口"); }

// --- Tool windows ------------------------------------------------------------
void TMainForm::ShowDayHintAtStart() {}          // tip of the day
void TMainForm::OfferBackupAtClose() {}          // backup window
void TMainForm::ToolButtonShowPanelClick() {}    // command panel
bool TMainForm::CommandPanelExists() const { return false; }
void TMainForm::AlignCommandPanelToBottom() {}
void TMainForm::FreeToolWindowsAtClose() {}      // report preview and command panel
void TMainForm::FreeCommandPanel() {}            // command panel
void TMainForm::BringInputAndReportWindowsToFront() {}
void TMainForm::ShowUpdateDatabaseWindow() {}    // upsizing window

// --- Auto tasks and the scanner ---------------------------------------------
void TMainForm::TerminateAutoHintThread() {}
void TMainForm::FreeAutoHintThread() {}
void TMainForm::FreeAutoExes() {}
void TMainForm::ShutdownScanner() {}

