// The main window's commands of the node settings windows: the data-source
// dialog, the batch change of connections, the parameter-window commands,
// "查询刷新", the detail-table, grid-appearance, input-help and hint
// dialogs, and copying designs to other nodes.
#include "dataview/node_settings_commands.h"

#include "core/data_module.h"
#include "core/main_window.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "dataview/dlg_sel_table.h"
#include "dataview/form_change_data_source.h"
#include "dataview/form_cur_node_info.h"
#include "dataview/form_detail_table.h"
#include "dataview/form_grid_input_hlp_set.h"
#include "dataview/form_grid_style_set.h"
#include "dataview/form_save_as.h"
#include "params/para_form.h"
#include "core/parameter_table.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/rtf/rtf.h"
#include "tree/main_window_tree.h"

#include <QAction>
#include <QLabel>
#include <QTextEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <utility>

namespace {

// The selected tree item when it is a node of a Template row (not one of its
// objects) and that row is the current node.
QTreeWidgetItem* selectedNode(const TMainForm& form)
{
    QTreeWidgetItem* item = form.TreeTemplate->currentItem();
    if (!item || item->data(0, TreeItemImageRole).toInt() >= 8)
        return nullptr;
    return item;
}

// The design commands work on an open library's current node, for the
// developer only.
bool mayDesignCurrentNode(const TMainForm& form)
{
    return HasDesignMode() && DataMdl && DataMdl->TableTemplate->Active() && form.CurrentNodeId() > 0 &&
           selectedNode(form);
}

}  // namespace

// ---------------------------------------------------------------------------
// Data source and parameter window
// ---------------------------------------------------------------------------
void TMainForm::ChangeTableClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    SystemInfo.LibModified = true;
    ShowReleasedModal(DlgSelTable, this);
    // The node's images follow its new source.
    if (QTreeWidgetItem* node = selectedNode(*this); node && CurrentNodeId() > 0) {
        const TreeNodeImages images = TemplateNodeImages(
            CurrentTemplateValue(QStringLiteral("IsTemplate")).toBool(), CurrentTemplateText(QStringLiteral("Connection")),
            CurrentTemplateValue(QStringLiteral("ReType")).toInt(), CurrentTemplateText(QStringLiteral("TableName")),
            CanDo(NodeAction::ShowGrid, CurrentNodeId()));
        node->setData(0, TreeItemImageRole, images.image);
        node->setData(0, TreeItemSelectedRole, images.selected);
    }
}

void TMainForm::MenuItemChangeDataSourceClick()
{
    if (!HasDesignMode() || !DataMdl || !DataMdl->TableTemplate->Active())
        return;
    ShowReleasedModal(FormChangeDataSource, this);
    SystemInfo.LibModified = true;
}

void TMainForm::PopMenuParaFormClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    FreeParaInputForm();
    ShowFormParaInputDesign();
    SystemInfo.LibModified = true;
}

bool TMainForm::ClearCurrentParaForm()
{
    if (MessageBox(QStringLiteral("真的清除当前查询窗口吗?"), QStringLiteral("清除当前查询窗口"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    FreeParaInputForm();
    TDataSet* t = DataMdl->TableTemplate;
    if (t->State() != dsEdit && t->State() != dsInsert)
        t->Edit();
    t->FieldByName(QStringLiteral("ParaForm"))->Clear();
    t->Post();
    return true;
}

void TMainForm::PopMenuParaFormDeleteClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    if (ClearCurrentParaForm())
        SystemInfo.LibModified = true;
}

void TMainForm::ToolButtonFiltFormClick()
{
    QTreeWidgetItem* node = TreeTemplate->currentItem();
    if (!node || !DataMdl)
        return;
    // The parameter window asks again.
    ParameterTable.Clear();
    const int bookmark = DataMdl->MyGetBookmark(DataMdl->Tabledoc);
    // Unsaved edits are settled as on any change of node. The node stays the
    // same, so its parameter window is kept and asks again with the values
    // typed last.
    TFormParaInputForm* kept = std::exchange(FormParaInputForm, nullptr);
    bool allow = true;
    TreeTemplateChanging(node, allow);
    if (!FormParaInputForm)
        FormParaInputForm = kept;
    if (!allow)
        return;
    TreeTemplateChange(node);
    if (bookmark != 0 && DataMdl->Tabledoc->Active())
        DataMdl->MyGotoBookmark(DataMdl->Tabledoc, bookmark);
}

// ---------------------------------------------------------------------------
// Settings dialogs
// ---------------------------------------------------------------------------
void TMainForm::MenuDetailTableClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    ShowReleasedModal(FormDetailTable, this);
    SystemInfo.LibModified = true;
}

void TMainForm::ToolButtonGridSetClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    ShowReleasedModal(FormGridStyleSet, this);
}

void TMainForm::BitBtnInputHelpClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    ShowReleasedModal(FormGridInputHlpSet, this);
    SystemInfo.LibModified = true;
}

void TMainForm::MenuCurNodeInfoClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    ShowReleasedModal(FormCurNodeInfo, this);
    SystemInfo.LibModified = true;
    ShowCurNodeInfo();
}

void TMainForm::ShowCurNodeInfo()
{
    const QVariant stored = CurrentTemplateValue(QStringLiteral("CurNodeInfo"));
    const QString html = stored.isValid() ? RichTextToHtml(stored.toString()) : QString();
    DBMemoCurNodeInfo->setHtml(html);
    const bool shown = stored.isValid() && !RichTextToPlainText(stored.toString()).trimmed().isEmpty();
    PanelCurNodeInfo->setVisible(shown);
}

// ---------------------------------------------------------------------------
// Copying designs
// ---------------------------------------------------------------------------
void TMainForm::ShowFormSaveAs()
{
    if (!HasDesignMode() || !DataMdl)
        return;
    ShowReleasedModal(FormSaveAs, this);
}

void TMainForm::PopMainMenuSaveParaToClick()
{
    if (!mayDesignCurrentNode(*this))
        return;
    if (!CurrentTemplateValue(QStringLiteral("ParaForm")).isValid()) {
        MessageBox(QStringLiteral("当前没有参数窗口！"), QStringLiteral("复制参数窗口"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    SystemInfo.SaveAsKind = 'P';
    SystemInfo.LibModified = true;
    QTreeWidgetItem* node = selectedNode(*this);
    try {
        ShowFormSaveAs();
    } catch (...) {
        // The node the window moved away from comes back in every case.
        TreeTemplateChange(node);
        throw;
    }
    TreeTemplateChange(node);
}

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------
void SetupNodeSettingsCommands(TMainForm& form)
{
    TMainForm* f = &form;
    auto button = [f](const char* name, const QString& caption) {
        QAction* a = f->ToolBarMainForm->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    form.ToolButtonFiltForm = button("ToolButtonFiltForm", QStringLiteral("查询刷新"));
    form.ToolButtonFiltForm->setToolTip(QStringLiteral("刷新显示"));
    form.ToolButtonGridSet = button("ToolButtonGridSet", QStringLiteral("表格设置"));
    form.BitBtnInputHelp = button("BitBtnInputHelp", QStringLiteral("输入辅助"));

    // "信息关联设置": the data-source items before "保存节点顺序".
    QMenu* links = form.MenuDataSource->menu();
    if (!links) {
        links = new QMenu(f);
        links->setObjectName(QStringLiteral("MenuDataSourceItems"));
        form.MenuDataSource->setMenu(links);
    }
    form.MenuDataSource->setEnabled(true);
    auto item = [f, links](QAction*& target, const char* name, const QString& caption) {
        target = new QAction(caption, f);
        target->setObjectName(QString::fromLatin1(name));
        links->insertAction(f->MainMenuSaveSortID, target);
    };
    item(form.ChangeTable, "ChangeTable", QStringLiteral("设定/改变信息(表/源)(&S)"));
    item(form.PopMenuDetailTable, "PopMenuDetailTable", QStringLiteral("当前信息从表设置"));
    item(form.PopMenuParaForm, "PopMenuParaForm", QStringLiteral("创建/编辑查询窗口"));
    item(form.PopMenuParaFormDelete, "PopMenuParaFormDelete", QStringLiteral("清除查询窗口"));
    item(form.PopMainMenuSaveParaTo, "PopMainMenuSaveParaTo", QStringLiteral("复制当前参数窗口到..."));
    item(form.PopMainMenuCurNodeInfo, "PopMainMenuCurNodeInfo", QStringLiteral("功能说明(&I)"));
    if (form.MainMenuSaveSortID)
        links->insertSeparator(form.MainMenuSaveSortID);

    // The tree popup's "表格界面" (built with the data editors) follows the
    // popup's own rules, which disable everything on an object node.
    if (QMenu* popup = form.PopupMenuTreeTemplate; popup && form.PopMenuGridView)
        QObject::connect(popup, &QMenu::aboutToShow, f, [f] {
            QTreeWidgetItem* current = f->TreeTemplate->currentItem();
            f->PopMenuGridView->menuAction()->setEnabled(!current || current->data(0, TreeItemImageRole).toInt() < 8);
        });

    form.ConnectCommand(form.ToolButtonFiltForm, [f] { f->ToolButtonFiltFormClick(); });
    for (QAction* a : {form.ToolButtonGridSet, form.MenuItemGridSet})
        form.ConnectCommand(a, [f] { f->ToolButtonGridSetClick(); });
    for (QAction* a : {form.BitBtnInputHelp, form.MenuInputHelp})
        form.ConnectCommand(a, [f] { f->BitBtnInputHelpClick(); });
    for (QAction* a : {form.MenuDetailTable, form.PopMenuDetailTable})
        form.ConnectCommand(a, [f] { f->MenuDetailTableClick(); });
    form.ConnectCommand(form.ChangeTable, [f] { f->ChangeTableClick(); });
    form.ConnectCommand(form.MenuItemChangeDataSource, [f] { f->MenuItemChangeDataSourceClick(); });
    form.ConnectCommand(form.PopMenuParaForm, [f] { f->PopMenuParaFormClick(); });
    form.ConnectCommand(form.PopMenuParaFormDelete, [f] { f->PopMenuParaFormDeleteClick(); });
    form.ConnectCommand(form.PopMainMenuSaveParaTo, [f] { f->PopMainMenuSaveParaToClick(); });
    form.ConnectCommand(form.PopMainMenuCurNodeInfo, [f] { f->MenuCurNodeInfoClick(); });
}
