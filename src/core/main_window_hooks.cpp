// Stubs of main-window methods and start-up pieces whose subsystems are not
// built yet. Each does nothing.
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
void TMainForm::AdvanceLibraryChangeCounter() {}  // SysOptions.UpdateID + 1

// --- Settings, tree, menus, node page ------------------------------------
void TMainForm::AppendAutoExchMenu() {}          // exchange-group menus
void TMainForm::ToolButtonTreeTranMenuClick() {} // tree as menus
void TMainForm::ExpandReportList() {}            // node-object lists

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

// --- The scanner -------------------------------------------------------------
void TMainForm::ShutdownScanner() {}

// --- Groups run from menus, links and tasks ------------------------------------
void TMainForm::RunExchangeGroup(const QString& Group, bool Remote)
{
    if (StatusBar)
        StatusBar->showMessage(
            (Remote ? QStringLiteral("远程交换 [%1] ") : QStringLiteral("自动交换 [%1] ")).arg(Group)
            + QStringLiteral("在此版本中不可用。"));
}

