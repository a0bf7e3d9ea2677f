// The main window's commands of the node settings windows: the data-source
// dialog, the batch change of connections, the parameter-window commands,
// "查询刷新", the detail-table, grid-appearance, input-help and hint
// dialogs, and copying designs to other nodes.
#include "dataview/node_settings_commands.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "dataview/data_page_controller.h"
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
QTreeWidgetItem* selectedNode(const MainFrame& form)
{
    // The image index decides: 0 to 7 counts as a node and 8 or more as an object, so 8 gives
    // nullptr. An item without image data converts to 0 and passes as a node.
    QTreeWidgetItem* item = form.TreeTemplate->currentItem();
    if (!item || item->data(0, TreeItemImageRole).toInt() >= 8)
        return nullptr;
    return item;
}

// The design commands work on an open library's current node, for the
// developer only.
bool mayDesignCurrentNode(const MainFrame& form)
{
    // The order of the tests matters: DataMdl is checked before its table is touched, and the
    // selected item is looked at last. The pointer from selectedNode counts as true when an item
    // was found, so callers may rely on a node being selected.
    return HasDesignMode() && DataMdl && DataMdl->TableTemplate->Active() && form.DataPage->CurrentNodeId() > 0 &&
           selectedNode(form);
}

}  // namespace

// ---------------------------------------------------------------------------
// Data source and parameter window
// ---------------------------------------------------------------------------
void DataPageController::ChangeTableClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    // The flag is set before the dialog opens, so the library counts as modified even when the
    // dialog is cancelled or ends with an exception.
    SystemInfo.LibModified = true;
    ShowReleasedModal(DlgSelTable, &frame_);
    // The node's images follow its new source.
    if (QTreeWidgetItem* node = selectedNode(frame_); node && CurrentNodeId() > 0) {
        // The images are worked out from the current Template row, not from the tree item. They
        // fit the item only while that row is still the one the item stands for.
        const TreeNodeImages images = TemplateNodeImages(
            CurrentTemplateValue(QStringLiteral("IsTemplate")).toBool(), CurrentTemplateText(QStringLiteral("Connection")),
            CurrentTemplateValue(QStringLiteral("ReType")).toInt(), CurrentTemplateText(QStringLiteral("TableName")),
            CanDo(NodeAction::ShowGrid, CurrentNodeId()));
        node->setData(0, TreeItemImageRole, images.image);
        node->setData(0, TreeItemSelectedRole, images.selected);
    }
}

void DataPageController::MenuItemChangeDataSourceClick()
{
    // Unlike its neighbours this command needs no selected node, only design mode and an open
    // library.
    if (!HasDesignMode() || !DataMdl || !DataMdl->TableTemplate->Active())
        return;
    ShowReleasedModal(FormChangeDataSource, &frame_);
    SystemInfo.LibModified = true;
}

void DataPageController::PopMenuParaFormClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    // The parameter window in use is released first, then the design window is shown for the same
    // node.
    frame_.Panels->FreeParaInputForm();
    frame_.Panels->ShowFormParaInputDesign();
    SystemInfo.LibModified = true;
}

// Returns false only when the question is not answered with yes. The caller must have made sure
// that the library is open, as the table is used here without a test, and it is the caller that
// marks the library as modified.
bool DataPageController::ClearCurrentParaForm()
{
    if (MessageBox(QStringLiteral("真的清除当前查询窗口吗?"), QStringLiteral("清除当前查询窗口"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    frame_.Panels->FreeParaInputForm();
    TDataSet* t = DataMdl->TableTemplate;
    // A row that is already being edited or inserted is not put into edit mode a second time. Post
    // then stores its other pending changes together with the cleared field.
    if (t->State() != dsEdit && t->State() != dsInsert)
        t->Edit();
    t->FieldByName(QStringLiteral("ParaForm"))->Clear();
    t->Post();
    return true;
}

void DataPageController::PopMenuParaFormDeleteClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    // A refused question changes nothing, so the library is marked only after a confirmed
    // clearing.
    if (ClearCurrentParaForm())
        SystemInfo.LibModified = true;
}

void DataPageController::ToolButtonFiltFormClick()
{
    // There is no design-mode test here, so the end user can refresh too. The refresh replays a
    // change of node onto the same node: the changing step, then the change step, then the return
    // to the old record.
    QTreeWidgetItem* node = frame_.TreeTemplate->currentItem();
    if (!node || !DataMdl)
        return;
    // The parameter window asks again.
    ParameterTable.Clear();
    // The place is taken before the node is opened again, as reopening the data would lose the
    // current record.
    const int bookmark = DataMdl->MyGetBookmark(DataMdl->Tabledoc);
    // Unsaved edits are settled as on any change of node. The node stays the
    // same, so its parameter window is kept and asks again with the values
    // typed last.
    TFormParaInputForm* kept = frame_.Panels->DetachParaInputForm();
    // The changing step can set this to false to refuse the refresh. The parameter window is
    // detached before that step and put back before the result is looked at, so it also returns
    // after a refusal.
    bool allow = true;
    TreeOf(frame_).TreeTemplateChanging(node, allow);
    frame_.Panels->ReattachParaInputForm(kept);
    if (!allow)
        return;
    TreeOf(frame_).TreeTemplateChange(node);
    // The node may have come back without open data, for which there is no record to go to. A
    // bookmark of 0 means that no place was noted.
    if (bookmark != 0 && DataMdl->Tabledoc->Active())
        DataMdl->MyGotoBookmark(DataMdl->Tabledoc, bookmark);
}

// ---------------------------------------------------------------------------
// Settings dialogs
// ---------------------------------------------------------------------------
void DataPageController::MenuDetailTableClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    ShowReleasedModal(FormDetailTable, &frame_);
    // The result of the dialog is not looked at: opening it is enough to mark the library as
    // modified.
    SystemInfo.LibModified = true;
}

void DataPageController::ToolButtonGridSetClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    ShowReleasedModal(FormGridStyleSet, &frame_);
}

void DataPageController::BitBtnInputHelpClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    ShowReleasedModal(FormGridInputHlpSet, &frame_);
    SystemInfo.LibModified = true;
}

void DataPageController::MenuCurNodeInfoClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    ShowReleasedModal(FormCurNodeInfo, &frame_);
    SystemInfo.LibModified = true;
    // The dialog may have changed the hint, so the pane is filled again without waiting for the
    // next change of node.
    ShowCurNodeInfo();
}

void DataPageController::ShowCurNodeInfo()
{
    const QVariant stored = CurrentTemplateValue(QStringLiteral("CurNodeInfo"));
    // A missing hint gives empty text, which also wipes what the pane showed for the node before.
    const QString html = stored.isValid() ? RichTextToHtml(stored.toString()) : QString();
    // The plain text is tested, not the stored one: a rich text with formatting codes and no words
    // is a long string but still nothing to show, so the pane stays hidden.
    const bool shown = stored.isValid() && !RichTextToPlainText(stored.toString()).trimmed().isEmpty();
    // A pane that stays hidden does not build its text box for an empty hint.
    if (QTextEdit* memo = shown ? frame_.DBMemoCurNodeInfo() : frame_.BuiltDBMemoCurNodeInfo())
        memo->setHtml(html);
    frame_.PanelCurNodeInfo->setVisible(shown);
}

// ---------------------------------------------------------------------------
// Copying designs
// ---------------------------------------------------------------------------
void DataPageController::ShowFormSaveAs()
{
    // Only design mode and the data module are checked. What is to be copied has to be set in
    // SystemInfo before the call, as the method takes no argument.
    if (!HasDesignMode() || !DataMdl)
        return;
    ShowReleasedModal(FormSaveAs, &frame_);
}

void DataPageController::PopMainMenuSaveParaToClick()
{
    if (!mayDesignCurrentNode(frame_))
        return;
    if (!CurrentTemplateValue(QStringLiteral("ParaForm")).isValid()) {
        MessageBox(QStringLiteral("当前没有参数窗口！"), QStringLiteral("复制参数窗口"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The kind must be in place before ShowFormSaveAs opens the dialog.
    SystemInfo.SaveAsKind = 'P';
    SystemInfo.LibModified = true;
    // The item is noted before the dialog opens, because the selection may be another one
    // afterwards. It is not null here, as mayDesignCurrentNode has already found it.
    QTreeWidgetItem* node = selectedNode(frame_);
    try {
        ShowFormSaveAs();
    } catch (...) {
        // The node the window moved away from comes back in every case.
        TreeOf(frame_).TreeTemplateChange(node);
        // The exception goes on to the caller after the node has been restored.
        throw;
    }
    TreeOf(frame_).TreeTemplateChange(node);
}

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------
void SetupNodeSettingsCommands(MainFrame& form)
{
    MainFrame* f = &form;
    // Buttons appear in the order of the calls below. The tool bar owns the new action; the object
    // name is there for finding it.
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
        // The main window is the parent, since QAction::setMenu does not take ownership of the
        // menu.
        links = new QMenu(f);
        links->setObjectName(QStringLiteral("MenuDataSourceItems"));
        form.MenuDataSource->setMenu(links);
    }
    form.MenuDataSource->setEnabled(true);
    // Creates the action, stores it in the form's member through the reference and puts it before
    // the save-order item. As each call inserts at the same anchor, the items stand in the order
    // of the calls. With a null anchor Qt appends them at the end.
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
    // Without the anchor the separator would end up last, with nothing below it to set apart.
    if (form.MainMenuSaveSortID)
        links->insertSeparator(form.MainMenuSaveSortID);

    // The tree popup's "表格界面" (built with the data editors) follows the
    // popup's own rules, which disable everything on an object node.
    if (QMenu* popup = form.PopupMenuTreeTemplate; popup && form.PopMenuGridView)
        QObject::connect(popup, &QMenu::aboutToShow, f, [f] {
            // Evaluated at each opening of the popup, so it follows the selection. Without a
            // current item the entry stays enabled; from image index 8 on it is disabled.
            QTreeWidgetItem* current = f->TreeTemplate->currentItem();
            f->PopMenuGridView->menuAction()->setEnabled(!current || current->data(0, TreeItemImageRole).toInt() < 8);
        });

    // The actions are passed as pointers, so this part must come after they have been created
    // above. The page controller is looked up when a command runs, not now.
    form.ConnectCommand(form.ToolButtonFiltForm, [f] { DataPageOf(*f).ToolButtonFiltFormClick(); });
    // The tool bar button and the menu item share one handler, so both obey the same checks. The
    // pairs below work alike.
    for (QAction* a : {form.ToolButtonGridSet, form.MenuItemGridSet})
        form.ConnectCommand(a, [f] { DataPageOf(*f).ToolButtonGridSetClick(); });
    for (QAction* a : {form.BitBtnInputHelp, form.MenuInputHelp})
        form.ConnectCommand(a, [f] { DataPageOf(*f).BitBtnInputHelpClick(); });
    for (QAction* a : {form.MenuDetailTable, form.PopMenuDetailTable})
        form.ConnectCommand(a, [f] { DataPageOf(*f).MenuDetailTableClick(); });
    form.ConnectCommand(form.ChangeTable, [f] { DataPageOf(*f).ChangeTableClick(); });
    form.ConnectCommand(form.MenuItemChangeDataSource, [f] { DataPageOf(*f).MenuItemChangeDataSourceClick(); });
    form.ConnectCommand(form.PopMenuParaForm, [f] { DataPageOf(*f).PopMenuParaFormClick(); });
    form.ConnectCommand(form.PopMenuParaFormDelete, [f] { DataPageOf(*f).PopMenuParaFormDeleteClick(); });
    form.ConnectCommand(form.PopMainMenuSaveParaTo, [f] { DataPageOf(*f).PopMainMenuSaveParaToClick(); });
    form.ConnectCommand(form.PopMainMenuCurNodeInfo, [f] { DataPageOf(*f).MenuCurNodeInfoClick(); });
}
