// Stubs of main-window methods and start-up pieces whose subsystems are not
// built yet. Each does nothing, or, where a user's command reaches it, leaves
// a note in the status bar.
// The subsystem that builds one deletes its stub here and defines it in its
// own folder.
#include "core/app_startup.h"
#include "core/main_window.h"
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
void TMainForm::OfferBackupAtClose() {}          // backup window
void TMainForm::ShowUpdateDatabaseWindow() {}    // upsizing window
void TMainForm::ShowFormExport() { noteUnavailable(*this, QStringLiteral("信息导出")); }
void TMainForm::ShowFormImport() { noteUnavailable(*this, QStringLiteral("信息导入")); }
void TMainForm::ShowFormImportTable() { noteUnavailable(*this, QStringLiteral("信息表交换")); }
void TMainForm::ShowFormBakAndRes() { noteUnavailable(*this, QStringLiteral("数据备份和恢复")); }
void TMainForm::ShowFormGridAndExcel() { noteUnavailable(*this, QStringLiteral("与Excel文件交换数据")); }
void TMainForm::ShowFormDataExchange() { noteUnavailable(*this, QStringLiteral("数据交换设置")); }
void TMainForm::ShowFormDataExchangeForClient() { noteUnavailable(*this, QStringLiteral("远程自动数据交换设置")); }
void TMainForm::ShowFormGraph() { noteUnavailable(*this, QStringLiteral("系统流程图")); }
void TMainForm::ShowFormMadeDoc() { noteUnavailable(*this, QStringLiteral("创建系统信息文档")); }

// --- The scanner -------------------------------------------------------------
void TMainForm::ShutdownScanner() {}


// --- Windows of node objects -------------------------------------------------
// Each open command checks the right and the object first (BeginOpenNodeObject);
// the window that follows is built by its own subsystem.
void TMainForm::MenuCurInfoDecClick()
{
    if (!BeginOpenNodeObject(*this, NodeObjectKind::Chart))
        return;
    noteUnavailable(*this, QStringLiteral("信息分析窗口"));
}

// --- Groups run from menus, links and tasks ----------------------------------
void TMainForm::RunExchangeGroup(const QString& Group, bool Remote)
{
    noteUnavailable(*this, (Remote ? QStringLiteral("远程交换 [%1] ") : QStringLiteral("自动交换 [%1] ")).arg(Group));
}
