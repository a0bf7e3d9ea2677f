// Main-window commands whose windows belong to subsystems above the frame.
// Each forwards to the service that subsystem installs
// (core/subsystem_services.h); while none is installed, a command the user
// reaches leaves a note in the status bar.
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

namespace {
// The note a command of a window that is not built yet leaves in the status bar.
void noteUnavailable(TMainForm& form, const QString& what)
{
    if (form.StatusBar)
        form.StatusBar->showMessage(QStringLiteral("%1在此版本中不可用。").arg(what));
}
}  // namespace

// --- Tool windows ------------------------------------------------------------
// Windows of the exchange and documentation subsystems, reached through the
// services they install (core/subsystem_services.h).
void TMainForm::OfferBackupAtClose()
{
    if (Exchange)
        Exchange->OfferBackupAtClose();
}
void TMainForm::ShowUpdateDatabaseWindow()
{
    if (Exchange)
        Exchange->ShowUpdateDatabaseWindow();
    else
        noteUnavailable(*this, QStringLiteral("转换到新的数据库"));
}
namespace {
// Opens a window of the exchange subsystem, or notes that it is not there.
template <void (ExchangeService::*Show)()>
void showExchangeWindow(TMainForm& form, const QString& caption)
{
    if (form.Exchange)
        (form.Exchange.get()->*Show)();
    else
        noteUnavailable(form, caption);
}
}  // namespace
void TMainForm::ShowFormExport() { showExchangeWindow<&ExchangeService::ShowFormExport>(*this, QStringLiteral("信息导出")); }
void TMainForm::ShowFormImport() { showExchangeWindow<&ExchangeService::ShowFormImport>(*this, QStringLiteral("信息导入")); }
void TMainForm::ShowFormImportTable() { showExchangeWindow<&ExchangeService::ShowFormImportTable>(*this, QStringLiteral("信息表交换")); }
void TMainForm::ShowFormBakAndRes() { showExchangeWindow<&ExchangeService::ShowFormBakAndRes>(*this, QStringLiteral("数据备份和恢复")); }
void TMainForm::ShowFormGridAndExcel() { showExchangeWindow<&ExchangeService::ShowFormGridAndExcel>(*this, QStringLiteral("与Excel文件交换数据")); }
void TMainForm::ShowFormDataExchange() { showExchangeWindow<&ExchangeService::ShowFormDataExchange>(*this, QStringLiteral("数据交换设置")); }
void TMainForm::ShowFormDataExchangeForClient()
{
    showExchangeWindow<&ExchangeService::ShowFormDataExchangeForClient>(*this, QStringLiteral("远程自动数据交换设置"));
}
void TMainForm::ShowFormGraph()
{
    if (Docs)
        Docs->ShowFormGraph();
    else
        noteUnavailable(*this, QStringLiteral("系统流程图"));
}
void TMainForm::ShowFormMadeDoc()
{
    if (Docs)
        Docs->ShowFormMadeDoc();
    else
        noteUnavailable(*this, QStringLiteral("创建系统信息文档"));
}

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
        noteUnavailable(*this, QStringLiteral("信息分析窗口"));
}

// --- Groups run from menus, links and tasks ----------------------------------
void TMainForm::RunExchangeGroup(const QString& Group, bool Remote)
{
    if (Exchange) {
        Exchange->RunExchangeGroup(Group, Remote);
        return;
    }
    noteUnavailable(*this, (Remote ? QStringLiteral("远程交换 [%1] ") : QStringLiteral("自动交换 [%1] ")).arg(Group));
}
