// Main-window commands whose windows belong to subsystems above the frame.
// Each forwards to the service that subsystem's setup row installs
// (core/subsystem_services.h).
#include "core/main_window.h"
#include "core/subsystem_services.h"
#include "core/system_info.h"
#include "platform/errors.h"

#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

void NoteWindowUnavailable(MainFrame& form, const QString& what)
{
    if (form.StatusBar)
        form.StatusBar->showMessage(QStringLiteral("%1在此版本中不可用。").arg(what));
}

// --- Tool windows ------------------------------------------------------------
// Windows of the exchange and documentation subsystems, reached through the
// services their setup rows install.
void TMainForm::OfferBackupAtClose()
{
    if (Exchange)
        Exchange->OfferBackupAtClose();
}
void TMainForm::ShowUpdateDatabaseWindow() { if (Exchange) Exchange->ShowUpdateDatabaseWindow(); }
void TMainForm::ShowFormExport() { if (Exchange) Exchange->ShowFormExport(); }
void TMainForm::ShowFormImport() { if (Exchange) Exchange->ShowFormImport(); }
void TMainForm::ShowFormImportTable() { if (Exchange) Exchange->ShowFormImportTable(); }
void TMainForm::ShowFormBakAndRes() { if (Exchange) Exchange->ShowFormBakAndRes(); }
void TMainForm::ShowFormGridAndExcel() { if (Exchange) Exchange->ShowFormGridAndExcel(); }
void TMainForm::ShowFormDataExchange() { if (Exchange) Exchange->ShowFormDataExchange(); }
void TMainForm::ShowFormDataExchangeForClient() { if (Exchange) Exchange->ShowFormDataExchangeForClient(); }
void TMainForm::ShowFormGraph() { if (Docs) Docs->ShowFormGraph(); }
void TMainForm::ShowFormMadeDoc() { if (Docs) Docs->ShowFormMadeDoc(); }

// --- The scanner -------------------------------------------------------------
void TMainForm::ShutdownScanner() {}


// --- Groups run from menus, links and tasks ----------------------------------
void TMainForm::RunExchangeGroup(const QString& Group, bool Remote)
{
    if (Exchange)
        Exchange->RunExchangeGroup(Group, Remote);
}
