/*
 * Carries out the commands of a link on the running main window: choosing nodes, opening their
 * objects, setting parameters, running groups, opening targets and triggering menu items.
 * RunWebPaneLink is the way in from the web panes; it stops the navigation, checks where it came
 * from and hands the address to URLOptions. The host keeps little state of its own and passes most
 * work to the window's controllers, while the May... methods only answer whether a step is
 * allowed, so the caller has to ask them first.
 */
#include "params/main_window_links.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "params/web_panes_controller.h"
#include "inputwindow/input_windows_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "inputwindow/form_input.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/shell/shell.h"
#include "rules/form_account.h"
#include "tree/main_window_tree.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A record merely put into edit state, with nothing changed, does not count, so RefreshData does
// not post it.
bool unsaved(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert) && ds->Modified();
}

// A menu item the user can reach: visible and enabled, in a menu that is
// itself reachable (the main menu or a popup menu).
bool menuItemReachable(const QAction* action, int depth = 0)
{
    // The depth limit ends the climb through nested menus even if they should refer to each other
    // in a circle.
    if (!action->isVisible() || !action->isEnabled() || depth > 16)
        return false;
    // One reachable place is enough. An action that sits in no menu at all, such as one found only
    // on a toolbar, ends up as not reachable.
    for (QObject* place : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(place);
        if (!menu)
            continue;
        const QAction* owner = menu->menuAction();
        // A top-level menu of the menu bar, or a submenu of a reachable item.
        bool inMenuBar = false;
        for (QObject* o : owner->associatedObjects())
            if (o->inherits("QMenuBar"))
                inMenuBar = true;
        // A menu in the menu bar is judged by its own state; a submenu is judged by asking the
        // same question about the item that opens it.
        if (inMenuBar ? owner->isVisible() && owner->isEnabled() : menuItemReachable(owner, depth + 1))
            return true;
        // A popup menu shown on its own (no item opens it).
        if (owner->associatedObjects().isEmpty())
            return true;
    }
    return false;
}

NodeRight rightOf(NodeObjectKind kind)
{
    switch (kind) {
    case NodeObjectKind::InputWindow: return NodeRight::Panel;
    case NodeObjectKind::Report: return NodeRight::Replort;
    case NodeObjectKind::Chart: return NodeRight::Chart;
    }
    return NodeRight::Panel;
}

void note(MainFrame& form, const QString& text)
{
    if (form.StatusBar)
        form.StatusBar->showMessage(text, 10000);
}

}  // namespace

QString LinkBaseFolder()
{
    // The separators are changed in a copy, so SystemInfo.LibPath keeps its form. For
    // "C:\Data\stock.mdb" the folder is "C:/Data".
    if (!SystemInfo.LibPath.isEmpty())
        return QFileInfo(QString(SystemInfo.LibPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath();
    return ExecutableFolder();
}

MainWindowLinkHost::MainWindowLinkHost(MainFrame& form, QWidget* stripOwner, const QString& baseFolder)
    : form_(form), stripOwner_(stripOwner), baseFolder_(baseFolder)
{
}

int MainWindowLinkHost::CurrentNodeId()
{
    QTreeWidgetItem* node = form_.TreeTemplate ? form_.TreeTemplate->currentItem() : nullptr;
    if (!node)
        return -1;
    // An item with image index 8 or higher stands for its parent: with index 9 under a node, the
    // parent's id is returned. Without a parent the item's own id is used.
    if (node->data(0, TreeItemImageRole).toInt() >= 8 && node->parent())
        node = node->parent();
    return TreeItemNodeId(node);
}

void MainWindowLinkHost::FindNode(int id)
{
    TreeOf(form_).FindNode(id);
}

// Calls the change handler directly, because the tree signals no change when the current item is
// selected again.
void MainWindowLinkHost::ReopenSelectedNode()
{
    if (QTreeWidgetItem* node = form_.TreeTemplate->currentItem())
        TreeOf(form_).TreeTemplateChange(node);
}

bool MainWindowLinkHost::LocateObject(NodeObjectKind kind, int autoId)
{
    TDataSet* objects = NodeObjectDataSet(kind);
    return objects && objects->Active() && LocateNodeObject(kind, autoId);
}

bool MainWindowLinkHost::MayOpenObject(NodeObjectKind kind)
{
    // The leading "::" picks the program-wide CurrentNodeId, not the member of the same name.
    return NodePower(rightOf(kind), ::CurrentNodeId());
}

void MainWindowLinkHost::OpenObject(NodeObjectKind kind)
{
    switch (kind) {
    case NodeObjectKind::InputWindow: InputWindowsOf(form_).MenuModeInputClick(nullptr); break;
    case NodeObjectKind::Report: form_.Reports->MenuInfoDocShowClick(); break;
    case NodeObjectKind::Chart: NodeObjectsOf(form_).MenuCurInfoDecClick(); break;
    }
}

// Clears the cancel flag along with setting the values, so that an earlier cancelled parameter
// window does not count against them.
void MainWindowLinkHost::SetParameters(const QList<ParameterEntry>& entries)
{
    ParameterTable.Assign(entries);
    SystemInfo.ParaFormCancelled = false;
}

bool MainWindowLinkHost::MayRunProcessing()
{
    return SystemInfo.UserOption;
}

bool MainWindowLinkHost::MayRunExchange()
{
    return SystemInfo.UserAutoExchange;
}

// Without "::" the name would find this one-argument member and the call would not compile.
void MainWindowLinkHost::RunProcessingGroup(const QString& group)
{
    ::RunProcessingGroup(stripOwner_, group, true);
}

void MainWindowLinkHost::RunExchangeGroup(const QString& group)
{
    form_.RunExchangeGroup(group.trimmed(), false);
}

void MainWindowLinkHost::OpenTarget(const QString& target, CommandLinkOrigin origin)
{
    // An empty base folder is resolved at each call, so relative targets follow the library that
    // is open at that moment.
    const OpenTargetPlan plan = PlanOpenTarget(target, baseFolder_.isEmpty() ? LinkBaseFolder() : baseFolder_);
    switch (plan.kind) {
    case OpenTargetPlan::Nothing:
        return;
    case OpenTargetPlan::Refused:
        note(form_, QStringLiteral("不能打开“%1”：只能打开文件、文件夹和 http、https、mailto 地址。").arg(target.trimmed()));
        return;
    case OpenTargetPlan::Program:
        // A program is confirmed whatever the link's origin; files and addresses below are
        // confirmed only when the target came from a record.
        if (!AskYesNo(QStringLiteral("“%1”是一个可执行的程序，确定要运行它吗?").arg(plan.path), QStringLiteral("运行程序"),
                      true))
            return;
        break;
    case OpenTargetPlan::Address:
    case OpenTargetPlan::File:
        // A target filled from a record is the record's, not the library's.
        if (origin == CommandLinkOrigin::Record &&
            !AskYesNo(QStringLiteral("确定要打开“%1”吗?")
                          .arg(plan.kind == OpenTargetPlan::File ? plan.path : plan.url.toDisplayString()),
                      QStringLiteral("打开"), true))
            return;
        break;
    }
    if (!ShellOpenUrl(plan.url))
        note(form_, QStringLiteral("不能打开“%1”。").arg(plan.kind == OpenTargetPlan::Address ? plan.url.toDisplayString()
                                                                                            : plan.path));
}

void MainWindowLinkHost::RefreshData()
{
    if (!DataMdl)
        return;
    // Tabledoc is posted before the detail datasets, and all of them before the filter button is
    // clicked. If a Post throws, the click does not happen and the edit stays open.
    if (unsaved(DataMdl->Tabledoc))
        DataMdl->Tabledoc->Post();
    for (TADODataSet* detail : DataMdl->DetailDataSets())
        if (unsaved(detail))
            detail->Post();
    if (FormInput && FormInput->SpeedButtonFiltForm)
        FormInput->SpeedButtonFiltForm->click();
}

void MainWindowLinkHost::RunMenuItem(const QString& name)
{
    for (QAction* a : form_.findChildren<QAction*>()) {
        // The first action with this name, in any letter case, settles the matter: if it opens a
        // submenu or cannot be reached, nothing runs and no later namesake is tried.
        if (a->objectName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The state in which the user's rights left the item decides.
        if (!a->menu() && menuItemReachable(a))
            a->trigger();
        return;
    }
}

void RunWebPaneLink(MainFrame& form, const WebNavigationOrigin& origin, const QString& url, bool& cancel)
{
    // Set first, so that an exception in the checks below leaves the navigation stopped.
    cancel = true;
    const QString link = CommandLinkPart(url, SystemInfo.LibPath);
    // Null, not empty, marks an address that is no command link; such an address is given back to
    // the pane to follow.
    if (link.isNull()) {
        cancel = false;
        return;
    }
    if (!IsTrustedLinkSource(origin, LinkBaseFolder(), ExecutableFolder())) {
        note(form, QStringLiteral("已忽略网页中的命令链接“%1”：它不是来自本信息库的网页。").arg(link));
        return;
    }
    // The full address is passed on, not the part cut out above, which serves only the check and
    // the note.
    GuardedCall([&] { WebPanesOf(form).URLOptions(url); });
}
