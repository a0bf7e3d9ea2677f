// The launchers of the SQL rule editor and the data-set procedure editor,
// and the menu "信息计算" of "信息(&M)" and of the tree's popup menu, which
// gathers the node's calculation commands.
#include "core/data_module.h"
#include "core/main_frame.h"
#include "rules/rules_controller.h"
#include "core/modal_form.h"
#include "core/node_commands.h"
#include "core/system_info.h"
#include "rules/form_post_proc_setup.h"
#include "rules/form_sql_cv_set.h"
#include "rules/rule_editor_commands.h"

#include <QAction>
#include <QMenu>

// Opens the two modal rule editors and builds the menu entries that lead to them.
// SetupRuleEditorCommands makes two actions per editor, one for each menu, and both end in the
// same handler here. It dereferences MenuInfoMg unchecked, so that menu must exist before the
// setup runs.
void RulesController::MenuItemSQLCVSetClick()
{
    // The editor works directly on TableSQLRecCV, so it stays closed while that table is inactive.
    if (!MayEditNodeSettings(frame_) || !DataMdl->TableSQLRecCV->Active())
        return;
    ShowReleasedModal(FormSQLCVSet, &frame_);
    // Set once the call returns, whether or not a rule was changed.
    SystemInfo.LibModified = true;
}

void RulesController::PopMenuPostProcSetupClick()
{
    if (!MayEditNodeSettings(frame_))
        return;
    ShowReleasedModal(FormPostProcSetup, &frame_);
    SystemInfo.LibModified = true;
}

void SetupRuleEditorCommands(MainFrame& form)
{
    MainFrame* f = &form;
    // The command keeps the pointer f and looks up the controller only when it is triggered.
    auto action = [&form, f](const char* name, const QString& caption, void (RulesController::*handler)()) {
        return NewMainFormCommand(form, name, caption, [f, handler] { (RulesOf(*f).*handler)(); });
    };
    const QString sqlRules = QStringLiteral("SQL方式计算与验证设置");
    const QString procedures = QStringLiteral("触发器设置");
    form.MenuItemSQLCVSet = action("MenuItemSQLCVSet", sqlRules, &RulesController::MenuItemSQLCVSetClick);
    form.PopMenuSQLCVSet = action("PopMenuSQLCVSet", sqlRules, &RulesController::MenuItemSQLCVSetClick);
    form.MenuItemProcSetup = action("MenuItemProcSetup", procedures, &RulesController::PopMenuPostProcSetupClick);
    form.PopMenuPostProcSetup = action("PopMenuPostProcSetup", procedures, &RulesController::PopMenuPostProcSetupClick);

    // Each call builds its own QMenu owned by the main window; the shared actions are only
    // referenced, so both menus show the same objects.
    auto calcMenu = [f](const char* name, QAction* sqlItem, QAction* procItem) {
        auto* m = new QMenu(QStringLiteral("信息计算"), f);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m->addAction(sqlItem);
        // MenuItemCV may be null and is then left out.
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
        // A null position appends. With 5 items and MenuDataSource at 2, the menu goes before item
        // 3; at 4, or not found (-1), it goes last.
        popup->insertMenu(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, form.PopMenuInfoCalc);
    }
}
