// Main-window commands whose windows belong to subsystems above the frame.
// Each forwards to the service that subsystem's setup row installs
// (core/subsystem_services.h).
#include "core/app_startup.h"
#include "core/main_window.h"
#include "core/subsystem_services.h"
#include "core/system_info.h"
#include "params/parameter_table.h"
#include "platform/errors.h"
#include "tree/node_objects.h"

#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

void NoteWindowUnavailable(TMainForm& form, const QString& what)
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


// --- Windows of node objects -------------------------------------------------
// Each open command checks the right and the object first (BeginOpenNodeObject);
// the window that follows is built by its own subsystem.
void TMainForm::MenuCurInfoDecClick()
{
    if (!BeginOpenNodeObject(*this, NodeObjectKind::Chart))
        return;
    if (Charts)
        Charts->OpenCurrentChart();
    else
        NoteWindowUnavailable(*this, QStringLiteral("信息分析窗口"));
}

// --- Groups run from menus, links and tasks ----------------------------------
void TMainForm::RunExchangeGroup(const QString& Group, bool Remote)
{
    if (Exchange)
        Exchange->RunExchangeGroup(Group, Remote);
}
