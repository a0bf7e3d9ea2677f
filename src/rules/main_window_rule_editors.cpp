// The launchers of the SQL rule editor and the data-set procedure editor,
// and the menu "信息计算" of "信息(&M)" and of the tree's popup menu, which
// gathers the node's calculation commands.
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "rules/form_post_proc_setup.h"
#include "rules/form_sql_cv_set.h"
#include "rules/rule_editor_commands.h"

#include <QAction>
#include <QMenu>

namespace {
// The editors change the current node's settings: design commands, on a
// node's row of an open library.
bool mayEditNodeRules(const TMainForm& form)
{
    return DataMdl && DataMdl->ADOConnection->Connected() && HasDesignMode() && form.CurrentNodeId() != 0;
}
}  // namespace

void TMainForm::MenuItemSQLCVSetClick()
{
    if (!mayEditNodeRules(*this) || !DataMdl->TableSQLRecCV->Active())
        return;
    ShowReleasedModal(FormSQLCVSet, this);
    SystemInfo.LibModified = true;
}

void TMainForm::PopMenuPostProcSetupClick()
{
    if (!mayEditNodeRules(*this))
        return;
    ShowReleasedModal(FormPostProcSetup, this);
    SystemInfo.LibModified = true;
}

void SetupRuleEditorCommands(TMainForm& form)
{
    TMainForm* f = &form;
    auto action = [f](const char* name, const QString& caption, void (TMainForm::*handler)()) {
        auto* a = new QAction(caption, f);
        a->setObjectName(QString::fromLatin1(name));
        f->ConnectCommand(a, [f, handler] { (f->*handler)(); });
        return a;
    };
    const QString sqlRules = QStringLiteral("SQL方式计算与验证设置");
    const QString procedures = QStringLiteral("触发器设置");
    form.MenuItemSQLCVSet = action("MenuItemSQLCVSet", sqlRules, &TMainForm::MenuItemSQLCVSetClick);
    form.PopMenuSQLCVSet = action("PopMenuSQLCVSet", sqlRules, &TMainForm::MenuItemSQLCVSetClick);
    form.MenuItemProcSetup = action("MenuItemProcSetup", procedures, &TMainForm::PopMenuPostProcSetupClick);
    form.PopMenuPostProcSetup = action("PopMenuPostProcSetup", procedures, &TMainForm::PopMenuPostProcSetupClick);

    auto calcMenu = [f](const char* name, QAction* sqlItem, QAction* procItem) {
        auto* m = new QMenu(QStringLiteral("信息计算"), f);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m->addAction(sqlItem);
        if (f->MenuItemCV)
            m->addAction(f->MenuItemCV);
        m->addAction(f->MenuInfoTableFieldOption);
        m->addAction(f->MenuInfoTableSequence);
        m->addAction(procItem);
        return m;
    };
    // In "信息(&M)" the calculation commands move into the menu, which stands
    // before the filters.
    form.MenuInfoMg->removeAction(form.MenuInfoTableFieldOption);
    form.MenuInfoMg->removeAction(form.MenuInfoTableSequence);
    form.MenuInfoCalc = calcMenu("MenuInfoCalc", form.MenuItemSQLCVSet, form.MenuItemProcSetup);
    form.MenuInfoMg->insertMenu(form.MenuInfoTableFilt, form.MenuInfoCalc);
    // In the tree's popup menu it follows "信息关联设置".
    form.PopMenuInfoCalc = calcMenu("PopMenuInfoCalc", form.PopMenuSQLCVSet, form.PopMenuPostProcSetup);
    if (QMenu* popup = form.PopupMenuTreeTemplate) {
        const QList<QAction*> items = popup->actions();
        const int at = int(items.indexOf(form.MenuDataSource));
        popup->insertMenu(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, form.PopMenuInfoCalc);
    }
}
