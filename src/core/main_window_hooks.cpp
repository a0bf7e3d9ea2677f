// Stubs of main-window methods and start-up pieces whose subsystems are not
// built yet. Each does nothing (OpenLib reports that no data module exists).
// The subsystem that builds one deletes its stub here and defines it in its
// own folder.
#include "core/app_startup.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/errors.h"

#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

// --- Library (replaced by the library open/close subsystem) ---------------
void TMainForm::OpenLib(const QString& path)
{
    Q_UNUSED(path);
    // REPLACE: stub until the data module and library opening exist.
    throw EDatabaseError(QStringLiteral("no data module yet"));
}

void TMainForm::MenuFileCloseLibClick()
{
    // REPLACE: the library subsystem adds the data-module steps (close
    // TableTemplate, exit log, auto tasks, command panel, disconnect).
    if (MenuFileImageIndex != -1)
        ToolButtonTreeTranMenuClick();
    Panel1->hide();
    Panel7->hide();
    TreeTemplate->clear();
    SystemInfo.LibPath.clear();
    SetMainMenusEnabled(false);
    SystemInfo.BackgroundURL.clear();
    PageControlPaD->hide();
    setWindowTitle(QStringLiteral("Qelor"));
    SetApplicationTitle(windowTitle());
}

// --- Data module (replaced by the data-module subsystem) ------------------
void CreateDataModule() {}
void FreeDataModule() {}
void TMainForm::DataModuleTableSave() {}
void TMainForm::AdvanceLibraryChangeCounter() {}
QVariant TMainForm::ReadSysOption(const QString& column)
{
    Q_UNUSED(column);
    return QVariant();
}
void TMainForm::AppendLog(const QString& operation)
{
    Q_UNUSED(operation);
}

// --- Settings, tree, menus, node page ------------------------------------
void TMainForm::IniMainForm() {}                 // main-window settings
void TMainForm::AppendAutoExchMenu() {}          // exchange-group menus
void TMainForm::ToolButtonTreeTranMenuClick() {} // tree as menus
void TMainForm::DeleteExistDetailTable() {}      // node data view
void TMainForm::ExpandReportList() {}            // node-object lists
void TMainForm::PopupMenuImePopup() {}           // input-method menu
void TMainForm::SetKeyboardLayout() {}           // input-method choice
void TMainForm::NavigateServersPage(const QString& file)  // web panes
{
    Q_UNUSED(file);
}

// --- Tool windows ------------------------------------------------------------
void TMainForm::ShowDayHintAtStart() {}          // tip of the day
void TMainForm::OfferBackupAtClose() {}          // backup window
void TMainForm::ToolButtonShowPanelClick() {}    // command panel
bool TMainForm::CommandPanelExists() const { return false; }
void TMainForm::AlignCommandPanelToBottom() {}
void TMainForm::FreeToolWindowsAtClose() {}      // report preview and command panel
void TMainForm::BringInputAndReportWindowsToFront() {}
void TMainForm::ShowUpdateDatabaseWindow() {}    // upsizing window

// --- Auto tasks and the scanner ---------------------------------------------
void TMainForm::TerminateAutoHintThread() {}
void TMainForm::FreeAutoHintThread() {}
void TMainForm::FreeAutoExes() {}
void TMainForm::ShutdownScanner() {}

// --- Connection test of the settings window (data module) -------------------
#include "core/form_login_info.h"
void OpenTestConnection(const QString& connectionString)
{
    Q_UNUSED(connectionString);
}
