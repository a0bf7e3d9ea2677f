// The input windows, reports and charts of a node in the main window: the
// three lists under the tree, the tool buttons with their choice menus, the
// menu commands that open, design, create, rename, delete and copy them, and
// the node's rights applied to the grid and to these commands.
#include "tree/node_objects.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "core/node_power.h"
#include "core/subsystem_services.h"
#include "core/system_info.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_memo.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "tree/main_window_tree.h"
#include "tree/tree_state.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The order of the rows is fixed: NodeObjectTraitsOf uses the kind as index, and
// NodeObjectKindOfImage turns image 8, 9 or 10 into the kind by subtracting 8. A new kind needs
// its row, its image and both of these functions to agree.
const NodeObjectTraits kTraits[] = {
    {NodeObjectKind::InputWindow, "InputTypeName", "InputType", 8, "请为新录入窗口输入一个名称",
     "注意不要与其他录入窗口同名！    ", "新建录入窗口", "真的删除选定录入窗口吗?", "删除当前录入窗口",
     "当前信息没有选定录入窗口！", "复制录入窗口", "当前录入窗口没有设置完毕，请选择表格界面", "打开录入窗口", 'I',
     "InputName", 4},
    {NodeObjectKind::Report, "QRName", "QRep", 9, "请为新建报表输入一个名称", "注意不要与其他报表同名！    ",
     "新建报表", "真的删除选定报表吗?", "删除当前报表", "当前信息没有选定报表！", "复制报表",
     "当前报表没有设置完毕！请选择表格界面。", "打开报表", 'Q', "QRptName", 5},
    {NodeObjectKind::Chart, "DecisionName", "DecisionGrid", 10, "请为新图形分析输入一个名称",
     "注意不要与其他图形分析同名！    ", "新建信息分析", "真的删除选定分析吗?", "删除当前图形分析",
     "当前信息没有选定图形分析！", "复制图形分析", "当前信息分析没有设置完毕！请选择表格界面。", "打开信息分析", 'C',
     "ChartFormName", 6},
};

// The texts in the table are UTF-8 bytes. Captions and column names both pass through here before
// they reach Qt or a data set.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A command of the main window as a plain function.
using Command = void (*)(MainFrame&);
// Turns a controller method into an ordinary function pointer, so that one table can hold
// controller methods next to free functions such as openReport. The controller is looked up when
// the command runs.
template <void (NodeObjectsController::*Method)()>
void run(MainFrame& form)
{
    (NodeObjectsOf(form).*Method)();
}
// The service pointer is read at the click, not when the menu is built, so the subsystem may be
// installed after the wiring.
void openInputWindow(MainFrame& form)
{
    form.InputWindows->MenuModeInputClick();
}
// The commands of the report subsystem, above this one.
void openReport(MainFrame& form)
{
    form.Reports->MenuInfoDocShowClick();
}
void printReportForAllRecords(MainFrame& form)
{
    form.Reports->MenuItemPrintAllClick();
}
void reportOfGrid(MainFrame& form)
{
    form.Reports->ToolButtonGridToRepClick();
}
void printGrid(MainFrame& form)
{
    form.DataPage->ToolButtonGridToPrintClick();
}

// Maps a kind to the right that guards it. Chart leaves the switch and takes the final return, so
// the function has a value on every path.
NodeRight rightOf(NodeObjectKind kind)
{
    switch (kind) {
    case NodeObjectKind::InputWindow:
        return NodeRight::Panel;
    case NodeObjectKind::Report:
        return NodeRight::Replort;
    case NodeObjectKind::Chart:
        break;
    }
    return NodeRight::Chart;
}

// The current row's column is missing: no open data set, no row, or NULL.
bool currentColumnNull(NodeObjectKind kind, const char* column)
{
    // The tests run from the outside in, since a field can be read only on an open data set with a
    // row. An unknown column counts as NULL, so callers get "missing" instead of an exception.
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return true;
    TField* f = ds->FindField(u(column));
    return !f || f->IsNull();
}

// Returns 0 when there is no current object, and callers test for that before they try to locate
// the row again.
int currentAutoId(NodeObjectKind kind)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    TField* f = ds->FindField(QStringLiteral("AutoID"));
    return f ? f->AsInteger() : 0;
}

int imageOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, TreeItemImageRole).toInt() : -1;
}

// A command that shows its node-object window through a creation: the
// window's own check then finds the new object. While it runs, a missing
// object does not ask for another one (a name stored as NULL).
int creationDepth = 0;

// The tree items of the current node (a node may stand in the tree once per
// parent path; usually once).
QList<QTreeWidgetItem*> currentNodeItems(MainFrame& form, int id)
{
    // The image test is essential: object entries keep their AutoID in the same role, so a report
    // with AutoID 5 would otherwise pass for node 5.
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(form.TreeTemplate); *it; ++it)
        if ((*it)->data(0, TreeItemIdRole).toInt() == id && imageOf(*it) < 8)
            items << *it;
    return items;
}

// Rebuilds the child nodes of one kind under the current node from its
// object rows, so that a created, renamed or deleted object shows at once.
// The tree keeps its selection and opens nothing.
void refreshObjectNodes(MainFrame& form, NodeObjectKind kind)
{
    // With HideIRD set the tree is left without changes here, so no object entries are added.
    if (SystemInfo.HideIRD || !DataMdl)
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    const int id = form.DataPage->CurrentNodeId();
    TDataSet* ds = NodeObjectDataSet(kind);
    const UserNodePowers& powers = CurrentUserNodePowers();
    // A node with no entry in the user's powers lists its objects; where an entry exists, the
    // right of this kind decides.
    const bool listed = !powers.has(id) || powers.value(id)[rightOf(kind)];
    TField* nameField = ds && ds->Active() ? ds->FindField(u(t.nameColumn)) : nullptr;
    TField* autoField = ds && ds->Active() ? ds->FindField(QStringLiteral("AutoID")) : nullptr;

    // The former value is remembered and restored at the end instead of simply setting true, so a
    // caller that had already switched the events off keeps them off.
    const bool attached = TreeOf(form).treeState->TreeTemplateEventsAttached;
    TreeOf(form).treeState->TreeTemplateEventsAttached = false;
    QTreeWidgetItem* current = form.TreeTemplate->currentItem();
    int currentAuto = -1;
    QTreeWidgetItem* currentParent = nullptr;
    // A selected entry of this kind is about to be deleted with the others, so its AutoID and
    // parent are noted to find its replacement. For other selections currentParent stays null and
    // the selection is not touched.
    if (current && imageOf(current) == t.treeImage) {
        currentAuto = current->data(0, TreeItemIdRole).toInt();
        currentParent = current->parent();
    }
    QTreeWidgetItem* reselect = nullptr;
    for (QTreeWidgetItem* node : currentNodeItems(form, id)) {
        int at = 0;
        // Runs backwards because removing child i shifts those behind it, which have already been
        // visited. Sub-nodes and entries of the other kinds stay.
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (imageOf(node->child(i)) == t.treeImage)
                delete node->takeChild(i);
        }
        // Finds the place behind the last entry of a lower kind. With child images 8, 8, 10 and 2,
        // new reports (9) start at position 2, before the chart. With no lower kind they start at
        // 0, ahead of the sub-nodes.
        for (int i = 0; i < node->childCount(); ++i) {
            const int image = imageOf(node->child(i));
            if (image >= 8 && image < t.treeImage)
                at = i + 1;
        }
        // Without the right or the fields, the old entries are gone and no new ones follow. Rows
        // are read by number, with no First or Next.
        if (listed && nameField && autoField) {
            ds->fetchAll();  // every object, also of a list still being read
            for (int row = 0; row < ds->rowCount(); ++row) {
                const QVariant autoId = ds->valueAt(row, autoField->Index());
                // An entry without an AutoID could not be located when it is clicked, so such a
                // row gets none.
                if (autoId.isNull())
                    continue;
                auto* item = new QTreeWidgetItem(QStringList{ds->textAt(row, nameField->Index())});
                item->setData(0, TreeItemIdRole, autoId.toInt());
                SetTreeNodeImages(item, t.treeImage, t.treeImage);
                node->insertChild(at++, item);
                // The parent is compared as well as the AutoID, because the same node may stand in
                // the tree more than once and the selection should stay in its own branch.
                if (node == currentParent && autoId.toInt() == currentAuto)
                    reselect = item;
            }
        }
        // The selected object no longer exists, for example after a delete, so the selection falls
        // back to the node that held it.
        if (node == currentParent && !reselect)
            reselect = node;
    }
    // Done before the events are switched on again; otherwise reselecting an entry would open that
    // object's window.
    if (reselect)
        form.TreeTemplate->setCurrentItem(reselect);
    TreeOf(form).treeState->TreeTemplateEventsAttached = attached;
}

// Reopens the node the commands act on: the selected node, or the node of a
// selected input-window, report or chart entry (whose own opening would
// show that object's window again).
void reopenSelectedNode(MainFrame& form)
{
    // An entry without a parent is used as it is, and an empty selection does nothing.
    QTreeWidgetItem* node = form.TreeTemplate->currentItem();
    if (node && imageOf(node) >= 8 && node->parent())
        node = node->parent();
    if (node)
        TreeOf(form).TreeTemplateChange(node);
}

// The property is set by the command helper. An action without it, such as a separator, reads as
// false and keeps its visibility.
void setDesignItemsVisible(QMenu* menu, bool visible)
{
    for (QAction* a : menu->actions())
        if (a->property("designItem").toBool())
            a->setVisible(visible);
}

// The height a list was given (its fixed height), else its current one.
int listHeight(const QWidget* list)
{
    // QWIDGETSIZE_MAX is Qt's default maximum, so a smaller value shows that setFixedHeight was
    // used. That value is preferred because the actual height changes only when the layout runs.
    return list->maximumHeight() < QWIDGETSIZE_MAX ? list->maximumHeight() : list->height();
}

// A title click: the clicked list takes the panel's height less 36 pixels,
// the other two 18 pixels.
void expandList(MainFrame& form, TDBGridEh* expanded)
{
    // The 36 pixels are the two collapsed lists of 18. A panel of 130 gives 94, 18 and 18. At 50
    // the difference would be 14, so the lower bound of 18 applies and the title stays visible.
    const int height = form.Panel9->height();
    for (TDBGridEh* list : {form.DBGridInputType, form.DBGridQRRep, form.DBGridChart}) {
        list->setFixedHeight(list == expanded ? qMax(18, height - 36) : 18);
        // A collapsed list shows its title only.
        list->setVerticalScrollBarPolicy(list == expanded ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

// A grid without columns gives null, so callers have to cope with a null column.
TColumnEh* firstColumn(TDBGridEh* grid)
{
    return grid->Columns.Count() > 0 ? grid->Columns[0] : nullptr;
}

// The lists show the object data sets once the data module exists.
void bindLists(MainFrame& form)
{
    // May be called repeatedly: a list that already shows the right data set is not bound again.
    // Before the data module exists it does nothing, and the lists stay empty until the next call.
    if (!DataMdl)
        return;
    const std::pair<TDBGridEh*, TDataSource*> lists[] = {{form.DBGridInputType, DataMdl->InputTypeSource},
                                                         {form.DBGridQRRep, DataMdl->QRepSource},
                                                         {form.DBGridChart, DataMdl->DecisionSource}};
    for (const auto& [grid, source] : lists) {
        auto* model = qobject_cast<DataSetGridModel*>(grid->model());
        if (model && model->dataSet() != source->DataSet())
            model->setDataSource(source);
    }
}

// Creates a new object of the kind for the current node and opens its
// designer (the chart window for a chart).
void createObject(MainFrame& form, NodeObjectKind kind)
{
    // A new object needs a node to belong to, hence the test for a positive id besides design mode
    // and the data module.
    if (!HasDesignMode() || !DataMdl || form.DataPage->CurrentNodeId() <= 0)
        return;
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    QString name = u(t.defaultName);
    // Cancelling the prompt returns before LibModified is set and before a row is appended, so
    // nothing has changed by then.
    if (!InputQuery(u(t.nameCaption), u(t.namePrompt), name))
        return;
    SystemInfo.LibModified = true;
    // The master link gives the row the node's InputTypeID, QuickRepID or DecisionID.
    ds->Append();
    try {
        ds->FieldByName(u(t.nameColumn))->setAsString(name);
        ds->Post();
    } catch (...) {
        // A failed Post leaves the data set in insert state; Cancel drops the unfinished row so
        // that later commands do not meet it. The state is tested first because the row may no
        // longer be pending.
        if (ds->State() == dsInsert)
            ds->Cancel();
        throw;
    }
    // Rereading brings in the values the database gave the new row, such as its AutoID. Last then
    // makes the end of the list current, since the designer works on the current row.
    ds->Close();
    ds->Open();
    ds->Last();
    refreshObjectNodes(form, kind);
    // If the new object still counts as missing, for instance with a NULL name, the designer
    // command would create another one and call itself again through here. A depth above 0 stops
    // that after one round.
    ++creationDepth;
    // The destructor lowers the counter when a designer throws, too; otherwise later clicks would
    // never offer a new object again.
    struct Leave {
        ~Leave() { --creationDepth; }
    } leave;
    // The ordinary commands are used, so a new object passes the same checks as an existing one.
    switch (kind) {
    case NodeObjectKind::InputWindow:
        NodeObjectsOf(form).SpeedButtonInputDesignClick();
        break;
    case NodeObjectKind::Report:
        NodeObjectsOf(form).MenuInfoEditClick();
        break;
    case NodeObjectKind::Chart:
        NodeObjectsOf(form).MenuCurInfoDecClick();
        break;
    }
}

// Changes the name column of the current row in place. The list is not reopened, so the row stays
// current and only the tree entries are rebuilt.
void renameObject(MainFrame& form, NodeObjectKind kind)
{
    if (!HasDesignMode())
        return;
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    TField* field = ds->FieldByName(u(t.nameColumn));
    QString name = field->AsString();
    if (!InputQuery(u(t.nameCaption), u(t.namePrompt), name))
        return;
    SystemInfo.LibModified = true;
    // Editing begins after the prompt, so a cancelled prompt leaves no row in edit state. If
    // storing fails, the catch block takes the row back out of that state before passing the
    // exception on.
    ds->Edit();
    try {
        field->setAsString(name);
        ds->Post();
    } catch (...) {
        if (ds->State() == dsEdit)
            ds->Cancel();
        throw;
    }
    refreshObjectNodes(form, kind);
}

// Deletes the row that is current in the list. If its tree entry was selected, refreshObjectNodes
// moves the selection to the node without opening anything.
void deleteObject(MainFrame& form, NodeObjectKind kind)
{
    if (!HasDesignMode())
        return;
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    if (MessageBox(u(t.deleteText), u(t.deleteCaption), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SystemInfo.LibModified = true;
    ds->Delete();
    refreshObjectNodes(form, kind);
}

void copyObject(MainFrame& form, NodeObjectKind kind)
{
    if (!HasDesignMode())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    // An object with no stored design is refused with a message. The test is also true for a
    // closed or empty list, so nothing selected ends here as well.
    if (NodeObjectDesignMissing(kind)) {
        MessageBox(u(t.noDesignCopyText), u(t.noDesignCopyCaption), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The save-as form is shared by the three kinds and is told through this field which one to
    // copy, so it must be set before the form is shown.
    SystemInfo.SaveAsKind = t.saveAsKind;
    form.DataPage->ShowFormSaveAs();
    reopenSelectedNode(form);
}

// A tool button: a choice menu at the button's right edge when the node has
// several objects of the kind, else the current object opens.
void toolButtonClick(MainFrame& form, NodeObjectKind kind, QAction* button, QMenu* choices, Command open)
{
    // With two or more objects the menu opens and this call ends; the choice comes back later
    // through choiceItemClick. With one or none, the open command runs and deals with a missing
    // object itself.
    TDataSet* ds = NodeObjectDataSet(kind);
    if (ds && ds->Active() && ds->RecordCount() > 1) {
        // An action has no position of its own, so its widget in the tool bar is looked up. If
        // there is none, the menu opens at the mouse pointer.
        QWidget* widget = form.ToolBarMainForm->widgetForAction(button);
        const QPoint at = widget ? widget->mapToGlobal(QPoint(widget->width(), 0)) : QCursor::pos();
        choices->popup(at);
        return;
    }
    open(form);
}

// Runs each time the menu is about to show, so it follows the current node. An unusable data set
// leaves the menu empty, because the old items are cleared first.
void fillChoiceMenu(QMenu* menu, NodeObjectKind kind)
{
    menu->clear();
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    TField* name = ds->FindField(u(t.nameColumn));
    if (!name)
        return;
    // Rows not read yet would otherwise be missing from the menu.
    ds->fetchAll();
    for (int row = 0; row < ds->rowCount(); ++row) {
        QAction* a = menu->addAction(ds->textAt(row, name->Index()));
        // The row number travels in the object name, for example "QRptName2" for the third report;
        // choiceItemClick reads it back from there.
        a->setObjectName(u(t.choiceItemPrefix) + QString::number(row));
        a->setProperty("ImageIndex", t.choiceItemImage);
    }
}

// Item k of a choice menu makes row k current and opens it.
void choiceItemClick(MainFrame& form, NodeObjectKind kind, QAction* item, Command open)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!item || !ds || !ds->Active())
        return;
    bool ok = false;
    // Cuts off the prefix and parses the rest: "QRptName2" without its 8 letters gives 2. A name
    // that holds no number sets ok to false, and the click is ignored.
    const int k = item->objectName().mid(int(qstrlen(NodeObjectTraitsOf(kind).choiceItemPrefix))).toInt(&ok);
    // The list may have changed since the menu was filled, so the number is checked against the
    // present row count.
    if (!ok || k < 0 || k >= ds->RecordCount())
        return;
    // MoveBy counts from the current row, so First is needed to make k an absolute position.
    ds->First();
    ds->MoveBy(k);
    open(form);
}

}  // namespace

// ---------------------------------------------------------------------------
// Kinds and the current object
// ---------------------------------------------------------------------------
const NodeObjectTraits& NodeObjectTraitsOf(NodeObjectKind kind)
{
    // The kind must be one of the three enumerators, as the index is not checked. The reference
    // points into a static table and stays valid.
    return kTraits[int(kind)];
}

// Image 9 gives 9 - 8 = 1, the report. For images outside 8 to 10, such as class and information
// nodes, the result is false and kind keeps its former value.
bool NodeObjectKindOfImage(int imageIndex, NodeObjectKind& kind)
{
    if (imageIndex < 8 || imageIndex > 10)
        return false;
    kind = NodeObjectKind(imageIndex - 8);
    return true;
}

// Null as long as there is no data module. The helpers test for that before using the result.
TDataSet* NodeObjectDataSet(NodeObjectKind kind)
{
    if (!DataMdl)
        return nullptr;
    switch (kind) {
    case NodeObjectKind::InputWindow:
        return DataMdl->TableInputType;
    case NodeObjectKind::Report:
        return DataMdl->TableQRep;
    case NodeObjectKind::Chart:
        break;
    }
    return DataMdl->TableDecision;
}

// Also true when the list is closed or has no row, so "no object" and "object without a design"
// look the same to the caller.
bool NodeObjectDesignMissing(NodeObjectKind kind)
{
    return currentColumnNull(kind, NodeObjectTraitsOf(kind).designColumn);
}

// Tells whether there is a current object at all. An object whose name is NULL counts as missing
// too, which is why creationDepth is needed.
bool NodeObjectMissing(NodeObjectKind kind)
{
    return currentColumnNull(kind, NodeObjectTraitsOf(kind).nameColumn);
}

void RefreshNodeObjectNodes(MainFrame& form, NodeObjectKind kind) { refreshObjectNodes(form, kind); }

// Makes the matching row current, so the open and design commands that follow act on it. It
// returns false if the list is closed or holds no such AutoID.
bool LocateNodeObject(NodeObjectKind kind, int autoId)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    return ds && ds->Active() && ds->Locate(QStringLiteral("AutoID"), autoId);
}

// The common gate before a window opens: data module and right first, then the command panel, then
// the object itself. On false the caller must stop, as the user has been told, refused or already
// served.
bool BeginOpenNodeObject(MainFrame& form, NodeObjectKind kind)
{
    if (!DataMdl || !NodePower(rightOf(kind), form.DataPage->CurrentNodeId()))
        return false;
    NodeObjectsOf(form).CommandPanelRule(true);
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    if (kind == NodeObjectKind::Chart) {
        // The chart window is also the chart's designer: a node without a
        // chart gets a new one.
        if (NodeObjectMissing(kind)) {
            // createObject opens the chart window itself through MenuCurInfoDecClick. That is why
            // false follows: with true the outer call would open the same window again.
            if (creationDepth == 0)
                NodeObjectsOf(form).MenuItemNewChartClick();
            return false;
        }
        return true;
    }
    // Input windows and reports have separate designers, so an object without a design ends in a
    // message here and is not created.
    if (NodeObjectDesignMissing(kind)) {
        MessageBox(u(t.noDesignOpenText), u(t.noDesignOpenCaption), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Opening, designing, creating, renaming, deleting, copying
// ---------------------------------------------------------------------------
// The chart window is built by its own subsystem, reached through the
// service it installs.
void NodeObjectsController::MenuCurInfoDecClick()
{
    // False also covers the case where a new chart has just been created and shown by the nested
    // call.
    if (!BeginOpenNodeObject(frame_, NodeObjectKind::Chart))
        return;
    if (frame_.Charts)
        frame_.Charts->OpenCurrentChart();
    else
        NoteWindowUnavailable(frame_, QStringLiteral("信息分析窗口"));
}

void NodeObjectsController::SpeedButtonInputDesignClick()
{
    if (!HasDesignMode() || !DataMdl)
        return;
    // Bound to a reference after the null test, since the data module is used several times below.
    TDataMdl& dm = *DataMdl;
    // A closed node opens first; the object being designed stays current.
    if (!dm.Tabledoc->Active() && frame_.TreeTemplate->currentItem()) {
        // Reopening the node rereads its lists and may change the current row. The AutoID is noted
        // before and located again after, so the designer opens the window the user chose; 0 means
        // there was none.
        const int autoId = currentAutoId(NodeObjectKind::InputWindow);
        reopenSelectedNode(frame_);
        if (autoId)
            LocateNodeObject(NodeObjectKind::InputWindow, autoId);
    }
    // Still closed after the attempt: the user is warned, but the design goes on.
    if (!dm.Tabledoc->Active())
        MessageBox(QStringLiteral("当前没有打开信息源，如果您进行录入窗口设计，将不能绑定字段，\n而且会丢失已有控件的字段绑定信息！"),
                   QString(), MB_OK | MB_ICONINFORMATION);
    if (NodeObjectMissing(NodeObjectKind::InputWindow)) {
        // createObject comes back to this method with creationDepth at 1 and the new row current,
        // and that inner call shows the designer. So the outer call just returns.
        if (creationDepth == 0)
            MenuItemNewInputClick();
        return;
    }
    frame_.InputDesign->ShowFormInputDesign();
    // A new input window closed without a design has lost its row.
    refreshObjectNodes(frame_, NodeObjectKind::InputWindow);
}

// Follows the pattern of the input window designer: without a report one is created, and
// createObject then calls this method again for the new row.
void NodeObjectsController::MenuInfoEditClick()
{
    if (!HasDesignMode() || !DataMdl)
        return;
    if (NodeObjectMissing(NodeObjectKind::Report)) {
        // During a creation a report that still counts as missing ends quietly here instead of
        // asking for another name.
        if (creationDepth == 0)
            MenuItemNewReportClick();
        return;
    }
    frame_.Reports->ShowFormQRDesign();
}

// Opens the current chart if the node has one. A new one is created only when there is none,
// through BeginOpenNodeObject; MenuItemNewChartClick, by contrast, creates one every time.
void NodeObjectsController::MenuNewChartClick()
{
    if (!HasDesignMode())
        return;
    MenuCurInfoDecClick();
}

// Besides being a menu command, this is where SpeedButtonInputDesignClick turns when the node has
// no input window.
void NodeObjectsController::MenuItemNewInputClick()
{
    createObject(frame_, NodeObjectKind::InputWindow);
}

void NodeObjectsController::MenuItemInputRenameClick()
{
    renameObject(frame_, NodeObjectKind::InputWindow);
}

void NodeObjectsController::MenuItemDeleteInputClick()
{
    deleteObject(frame_, NodeObjectKind::InputWindow);
}

// MenuInfoEditClick comes here as well, for a node without a report.
void NodeObjectsController::MenuItemNewReportClick()
{
    createObject(frame_, NodeObjectKind::Report);
}

void NodeObjectsController::MenuItemReportRenameClick()
{
    renameObject(frame_, NodeObjectKind::Report);
}

void NodeObjectsController::MenuItemDeleteReportClick()
{
    deleteObject(frame_, NodeObjectKind::Report);
}

// BeginOpenNodeObject uses this for a node without a chart, so opening can lead to creating.
void NodeObjectsController::MenuItemNewChartClick()
{
    createObject(frame_, NodeObjectKind::Chart);
}

void NodeObjectsController::MenuItemChartRenameClick()
{
    renameObject(frame_, NodeObjectKind::Chart);
}

void NodeObjectsController::MenuItemDeleteChartClick()
{
    deleteObject(frame_, NodeObjectKind::Chart);
}

void NodeObjectsController::MenuSaveInputToClick()
{
    copyObject(frame_, NodeObjectKind::InputWindow);
}

void NodeObjectsController::MenuSaveQrepToClick()
{
    copyObject(frame_, NodeObjectKind::Report);
}

void NodeObjectsController::MenuSaveChartToClick()
{
    copyObject(frame_, NodeObjectKind::Chart);
}

// ---------------------------------------------------------------------------
// Tool buttons and their choice menus
// ---------------------------------------------------------------------------
void NodeObjectsController::SpeedButtonModeInputClick()
{
    // The action is passed along so that the choice menu can be placed at its button; the open
    // command is the one the list's double click uses.
    toolButtonClick(frame_, NodeObjectKind::InputWindow, frame_.SpeedButtonModeInput, frame_.PopupMenuInputForm, &openInputWindow);
}

void NodeObjectsController::SpeedButtonQRepDispClick()
{
    toolButtonClick(frame_, NodeObjectKind::Report, frame_.SpeedButtonQRepDisp, frame_.PopupMenuPrintRpt,
                    &openReport);
}

void NodeObjectsController::SpeedButtonQRChartClick()
{
    toolButtonClick(frame_, NodeObjectKind::Chart, frame_.SpeedButtonQRChart, frame_.PopupMenuChartForm,
                    &run<&NodeObjectsController::MenuCurInfoDecClick>);
}

// Connected to the menu's aboutToShow signal, so the items are in place before the menu is laid
// out.
void NodeObjectsController::PopupMenuInputFormPopup()
{
    fillChoiceMenu(frame_.PopupMenuInputForm, NodeObjectKind::InputWindow);
}

void NodeObjectsController::PopupMenuPrintRptPopup()
{
    fillChoiceMenu(frame_.PopupMenuPrintRpt, NodeObjectKind::Report);
}

void NodeObjectsController::PopupMenuChartFormPopup()
{
    fillChoiceMenu(frame_.PopupMenuChartForm, NodeObjectKind::Chart);
}

// Sender is the action that was picked; its object name carries the row. The open command then
// works on the row made current.
void NodeObjectsController::PopupMenuItemInputFormClick(QAction* Sender)
{
    choiceItemClick(frame_, NodeObjectKind::InputWindow, Sender, &openInputWindow);
}

void NodeObjectsController::PopupMenuItemPrintRptClick(QAction* Sender)
{
    choiceItemClick(frame_, NodeObjectKind::Report, Sender, &openReport);
}

void NodeObjectsController::PopupMenuItemChartFormClick(QAction* Sender)
{
    choiceItemClick(frame_, NodeObjectKind::Chart, Sender, &run<&NodeObjectsController::MenuCurInfoDecClick>);
}

// ---------------------------------------------------------------------------
// The lists under the tree
// ---------------------------------------------------------------------------
void NodeObjectsController::PopupMenuInputModePopup()
{
    // Runs before the menu is shown. Hiding the design items is a matter of display; createObject,
    // renameObject, deleteObject and copyObject test design mode themselves.
    CommandPanelRule(true);
    setDesignItemsVisible(frame_.PopupMenuInputMode, HasDesignMode());
}

void NodeObjectsController::PopupMenuReportPopup()
{
    CommandPanelRule(true);
    setDesignItemsVisible(frame_.PopupMenuReport, HasDesignMode());
}

void NodeObjectsController::PopupMenuChartPopup()
{
    CommandPanelRule(true);
    setDesignItemsVisible(frame_.PopupMenuChart, HasDesignMode());
}

// The column is not used, as each list has just one. Callers in the code may therefore pass a null
// from firstColumn.
void NodeObjectsController::DBGridInputTypeTitleClick(TColumnEh*)
{
    expandList(frame_, frame_.DBGridInputType);
}

void NodeObjectsController::DBGridQRRepTitleClick(TColumnEh*)
{
    expandList(frame_, frame_.DBGridQRRep);
}

void NodeObjectsController::DBGridChartTitleClick(TColumnEh*)
{
    expandList(frame_, frame_.DBGridChart);
}

// Goes through the title handler, so the result is the same as a click by the user: the reports
// open up and the other two lists collapse.
void NodeObjectsController::ExpandReportList()
{
    DBGridQRRepTitleClick(firstColumn(frame_.DBGridQRRep));
}

void NodeObjectsController::Panel9Resize()
{
    for (TDBGridEh* list : {frame_.DBGridInputType, frame_.DBGridQRRep, frame_.DBGridChart}) {
        TColumnEh* c = firstColumn(list);
        // The 20 pixels are left free at the right side of the column: a list 200 wide gives a
        // column of 180. Below 20 the width is held at 0 and does not become negative.
        const int width = std::max(0, list->width() - 20);
        if (c && c->Width() != width)  // the panel is resized often, mostly in height
            c->SetWidth(width);
    }
}

// Refits the expanded list to the new panel height. A collapsed list has 18 pixels and fails the
// test for 30. Each height is read afresh: once one list is expanded, the others stand at 18, so
// the later tests do not undo it.
void NodeObjectsController::Splitter7Moved()
{
    if (listHeight(frame_.DBGridInputType) > 30)
        DBGridInputTypeTitleClick(firstColumn(frame_.DBGridInputType));
    if (listHeight(frame_.DBGridQRRep) > 30)
        DBGridQRRepTitleClick(firstColumn(frame_.DBGridQRRep));
    if (listHeight(frame_.DBGridChart) > 30)
        DBGridChartTitleClick(firstColumn(frame_.DBGridChart));
}

// ---------------------------------------------------------------------------
// Rights and the command panel
// ---------------------------------------------------------------------------
void NodeObjectsController::NodeUserPower()
{
    // Applies the rights of the current node. The button and the menu item of a kind are switched
    // together, so both ways to a window agree.
    const NodePowers powers = NodePowersOf(frame_.DataPage->CurrentNodeId());
    // This branch hides only; with the right present, the visibility of the grid area is left as
    // it is.
    if (!powers[NodeRight::GridVisible]) {
        // Splitter1 holds the grid area here; hiding its parts hides its bar.
        for (QWidget* w : {frame_.Panel7, static_cast<QWidget*>(frame_.DBGridDocs), static_cast<QWidget*>(frame_.DBMemo)})
            w->hide();
        frame_.SetDBGridSelVisible(false);
    }
    const bool panel = powers[NodeRight::Panel];
    frame_.SpeedButtonModeInput->setEnabled(panel);
    frame_.MenuModeInput->setEnabled(panel);
    const bool report = powers[NodeRight::Replort];
    frame_.SpeedButtonQRepDisp->setEnabled(report);
    frame_.MenuInfoDocShow->setEnabled(report);
    const bool chart = powers[NodeRight::Chart];
    frame_.SpeedButtonQRChart->setEnabled(chart);
    frame_.MenuCurInfoDec->setEnabled(chart);
}

void NodeObjectsController::CommandPanelRule(bool releasePanelButton)
{
    // The page control and its tabs belong to the command panel, so they are not touched before
    // the panel exists.
    if (!frame_.CommandPanelExists())
        return;
    // Leaves the TabSheetPP page for the data page when PPType is 0 or 5; with other values the
    // user's page stays.
    if (frame_.PageControlPaD->currentWidget() == frame_.TabSheetPP && (SystemInfo.PPType == 0 || SystemInfo.PPType == 5))
        frame_.PageControlPaD->setCurrentWidget(frame_.TabSheetData);
    // setChecked has no effect on an action that is not checkable, so the button is tested first.
    if (releasePanelButton && frame_.ToolButtonShowPanel->isCheckable())
        frame_.ToolButtonShowPanel->setChecked(false);
}

// ---------------------------------------------------------------------------
// Building and wiring
// ---------------------------------------------------------------------------
void LayOutNodeObjectLists(MainFrame& form)
{
    // Binding comes first, then the column widths are fitted. Calling it again is harmless, since
    // both steps skip what is already right.
    bindLists(form);
    NodeObjectsOf(form).Panel9Resize();
}

namespace {
// Builds a list with one column that shows the object's name. The model starts without a data set;
// bindLists attaches it later, so the lists can be built before the data module exists.
TDBGridEh* makeList(MainFrame& form, QVBoxLayout* layout, const char* name, const char* field, const char* title)
{
    auto* grid = new TDBGridEh(form.Panel9, dgTitles | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    grid->setObjectName(QString::fromLatin1(name));
    auto* model = new DataSetGridModel(&form);
    // Model and grid are both set to read-only: names change through renameObject, which also
    // updates the tree.
    model->setReadOnly(true);
    grid->setModel(model);
    grid->SetReadOnly(true);
    grid->SetOptionsEh(0);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column is added and described inside one update block, so the grid takes the finished
    // column in one step.
    grid->Columns.BeginUpdate();
    TColumnEh* column = grid->Columns.Add();
    column->SetFieldName(QString::fromLatin1(field));
    column->SetTitleCaption(u(title));
    grid->Columns.EndUpdate();
    layout->addWidget(grid);
    return grid;
}

// An item of a menu that runs a command of the main window.
QAction* command(MainFrame& form, QMenu* menu, const char* name, const QString& caption, Command handler,
                 bool designItem)
{
    // The menu owns the action. The designItem property stored on it is what setDesignItemsVisible
    // looks for when the menu opens.
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("designItem", designItem);
    MainFrame* f = &form;
    form.ConnectCommand(a, [f, handler] { handler(*f); });
    return a;
}

QMenu* popupMenu(MainFrame& form, const char* name)
{
    auto* menu = new QMenu(&form);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void buildLists(MainFrame& form)
{
    // Splitter7 takes the tree's place in the tree panel: the tree above, the
    // object lists below.
    auto* panelLayout = qobject_cast<QVBoxLayout*>(form.Panel1->layout());
    // The position must be read before the tree moves into the splitter, because that takes it out
    // of this layout. The splitter is then inserted at the same place.
    const int at = panelLayout->indexOf(form.TreeTemplate);
    form.Splitter7 = new QSplitter(Qt::Vertical, form.Panel1);
    form.Splitter7->setObjectName(QStringLiteral("Splitter7"));
    // Keeps the user from dragging the tree or the lists away completely.
    form.Splitter7->setChildrenCollapsible(false);
    panelLayout->insertWidget(at, form.Splitter7, 1);
    form.Splitter7->addWidget(form.TreeTemplate);
    form.Panel9 = new QWidget(form.Splitter7);
    form.Panel9->setObjectName(QStringLiteral("Panel9"));
    form.Splitter7->addWidget(form.Panel9);
    // When the panel grows or shrinks, the tree takes the change and the lists keep their height.
    form.Splitter7->setStretchFactor(0, 1);
    form.Splitter7->setStretchFactor(1, 0);
    form.Splitter7->setSizes({400, 130});
    auto* layout = new QVBoxLayout(form.Panel9);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    form.DBGridInputType = makeList(form, layout, "DBGridInputType", "InputTypeName", "录入窗口");
    form.DBGridQRRep = makeList(form, layout, "DBGridQRRep", "QRName", "报表输出");
    form.DBGridChart = makeList(form, layout, "DBGridChart", "DecisionName", "信息分析");
    // Takes the height the fixed lists leave over, so they stay together at the top.
    layout->addStretch(1);

    MainFrame* f = &form;
    // One row per list: what a double click opens and which title handler expands it. A further
    // list needs a row here and one in buildListPopups.
    struct ListEvents {
        TDBGridEh* grid;
        Command open;
        void (NodeObjectsController::*title)(TColumnEh*);
    };
    const ListEvents events[] = {
        {form.DBGridInputType, &openInputWindow, &NodeObjectsController::DBGridInputTypeTitleClick},
        {form.DBGridQRRep, &openReport, &NodeObjectsController::DBGridQRRepTitleClick},
        {form.DBGridChart, &run<&NodeObjectsController::MenuCurInfoDecClick>, &NodeObjectsController::DBGridChartTitleClick},
    };
    // The handlers outlive the local table, so open and title are copied into the lambdas instead
    // of capturing the loop reference e.
    for (const ListEvents& e : events) {
        e.grid->OnDblClick = [f, open = e.open] { GuardedCall([&] { open(*f); }); };
        e.grid->OnTitleClick = [f, title = e.title](TColumnEh* c) { GuardedCall([&] { (NodeObjectsOf(*f).*title)(c); }); };
        e.grid->OnEnter = [f] { f->SetKeyboardLayout(); };
    }
    QObject::connect(form.Splitter7, &QSplitter::splitterMoved, f, [f] { GuardedCall([f] { NodeObjectsOf(*f).Splitter7Moved(); }); });

    // Panel9's resizes lay out the lists' columns.
    class ResizeWatcher : public QObject {
    public:
        // Panel9 is the parent, so the watcher is freed with the panel it observes.
        ResizeWatcher(MainFrame* form) : QObject(form->Panel9), form_(form) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize && watched == form_->Panel9)
                NodeObjectsOf(*form_).Panel9Resize();
            // False lets the panel process its resize as usual; the watcher just adds the column
            // widths.
            return false;
        }

    private:
        MainFrame* form_;
    };
    form.Panel9->installEventFilter(new ResizeWatcher(f));
}

// Describes one popup item. The pointers refer to string literals, and the caption is UTF-8;
// designItem marks an item to hide outside design mode.
struct MenuItemDef {
    const char* name;
    const char* caption;
    Command handler;
    bool designItem;
};

// The items appear in the order given. The list is read only during this call, so a temporary is
// sufficient.
QMenu* buildPopup(MainFrame& form, const char* name, std::initializer_list<MenuItemDef> items)
{
    QMenu* menu = popupMenu(form, name);
    for (const MenuItemDef& i : items)
        command(form, menu, i.name, QString::fromUtf8(i.caption), i.handler, i.designItem);
    return menu;
}

// Needs the three grids from buildLists. Each popup starts with the open command, which is
// available without design mode, as is printing all records; the others are design items.
void buildListPopups(MainFrame& form)
{
    MainFrame* f = &form;
    using F = NodeObjectsController;
    form.PopupMenuInputMode = buildPopup(form, "PopupMenuInputMode",
        {{"PopMenuModeInput", "打开录入窗口", &openInputWindow, false},
         {"PopMenuInputDesign", "设计录入窗口", &run<&F::SpeedButtonInputDesignClick>, true},
         {"MenuSaveInputTo", "复制当前录入窗口到...", &run<&F::MenuSaveInputToClick>, true},
         {"MenuItemNewInput", "新建录入窗口", &run<&F::MenuItemNewInputClick>, true},
         {"MenuItemInputRename", "当前录入窗口改名", &run<&F::MenuItemInputRenameClick>, true},
         {"MenuItemDeleteInput", "删除当前录入窗口", &run<&F::MenuItemDeleteInputClick>, true}});
    form.PopupMenuReport = buildPopup(form, "PopupMenuReport",
        {{"PopMenuInfoDocShow", "打开报表", &openReport, false},
         {"MenuItemPrintAll", "打印所有记录", &printReportForAllRecords, false},
         {"PopMenuInfoEdit", "修改报表", &run<&F::MenuInfoEditClick>, true},
         {"MenuSaveQrepTo", "复制当前报表到...", &run<&F::MenuSaveQrepToClick>, true},
         {"MenuItemNewReport", "新建报表", &run<&F::MenuItemNewReportClick>, true},
         {"PopMenuGridToRep", "根据当前表格生成报表", &reportOfGrid, true},
         {"MenuItemReportRename", "当前报表改名", &run<&F::MenuItemReportRenameClick>, true},
         {"MenuItemDeleteReport", "删除当前报表", &run<&F::MenuItemDeleteReportClick>, true}});
    form.PopupMenuChart = buildPopup(form, "PopupMenuChart",
        {{"PopMenuCurInfoDec", "打开信息分析", &run<&F::MenuCurInfoDecClick>, false},
         {"MenuItemNewChart", "新建信息分析", &run<&F::MenuItemNewChartClick>, true},
         {"MenuSaveChartTo", "复制当前分析到...", &run<&F::MenuSaveChartToClick>, true},
         {"MenuItemChartRename", "当前信息分析改名", &run<&F::MenuItemChartRenameClick>, true},
         {"MenuItemDeleteChart", "删除当前信息分析", &run<&F::MenuItemDeleteChartClick>, true}});

    // Ties each list to its popup and to the method that prepares it, so the connection below is
    // written once.
    const std::tuple<TDBGridEh*, QMenu*, void (NodeObjectsController::*)()> lists[] = {
        {form.DBGridInputType, form.PopupMenuInputMode, &NodeObjectsController::PopupMenuInputModePopup},
        {form.DBGridQRRep, form.PopupMenuReport, &NodeObjectsController::PopupMenuReportPopup},
        {form.DBGridChart, form.PopupMenuChart, &NodeObjectsController::PopupMenuChartPopup},
    };
    for (const auto& [grid, menu, popup] : lists) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The structured bindings are copied into named captures because the lambda runs long
        // after the loop. The preparing method comes first, and the menu is shown only if it
        // succeeded.
        QObject::connect(grid, &QWidget::customContextMenuRequested, f,
                         [f, grid = grid, menu = menu, popup = popup](const QPoint& pos) {
                             if (GuardedCall([&] { (NodeObjectsOf(*f).*popup)(); }))
                                 menu->popup(grid->viewport()->mapToGlobal(pos));
                         });
    }
}

// The actions are kept in MainFrame because NodeUserPower enables them and toolButtonClick needs
// them to find the button. The separator sets the group off from the earlier buttons.
void buildToolButtons(MainFrame& form)
{
    MainFrame* f = &form;
    QToolBar* bar = form.ToolBarMainForm;
    bar->addSeparator();
    // Used only while this function runs, so capturing by reference is fine here; the click
    // handler inside copies f and handler.
    auto button = [&](const char* name, const QString& caption, void (NodeObjectsController::*handler)()) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        form.ConnectCommand(a, [f, handler] { (NodeObjectsOf(*f).*handler)(); });
        return a;
    };
    form.SpeedButtonModeInput = button("SpeedButtonModeInput", QStringLiteral("录入窗口"),
                                       &NodeObjectsController::SpeedButtonModeInputClick);
    form.SpeedButtonInputDesign = button("SpeedButtonInputDesign", QStringLiteral("模式设计"),
                                         &NodeObjectsController::SpeedButtonInputDesignClick);
    form.SpeedButtonQRepDisp = button("SpeedButtonQRepDisp", QStringLiteral("信息打印"),
                                      &NodeObjectsController::SpeedButtonQRepDispClick);
    form.SpeedButtonQRepEdit = button("SpeedButtonQRepEdit", QStringLiteral("打印设计"), &NodeObjectsController::MenuInfoEditClick);
    form.SpeedButtonQRChart = button("SpeedButtonQRChart", QStringLiteral("信息分析"),
                                     &NodeObjectsController::SpeedButtonQRChartClick);

    // The first entry is the address of a MainFrame member, through which the loop stores the menu
    // it creates. The methods behind it fill the menu and handle a choice.
    const std::tuple<QMenu**, const char*, void (NodeObjectsController::*)(), void (NodeObjectsController::*)(QAction*)> menus[] = {
        {&form.PopupMenuInputForm, "PopupMenuInputForm", &NodeObjectsController::PopupMenuInputFormPopup,
         &NodeObjectsController::PopupMenuItemInputFormClick},
        {&form.PopupMenuPrintRpt, "PopupMenuPrintRpt", &NodeObjectsController::PopupMenuPrintRptPopup,
         &NodeObjectsController::PopupMenuItemPrintRptClick},
        {&form.PopupMenuChartForm, "PopupMenuChartForm", &NodeObjectsController::PopupMenuChartFormPopup,
         &NodeObjectsController::PopupMenuItemChartFormClick},
    };
    for (const auto& [slot, name, popup, click] : menus) {
        QMenu* menu = popupMenu(form, name);
        *slot = menu;
        // The menus are created empty and filled at each showing. One triggered connection per
        // menu serves all items, so refilling needs no new connections.
        QObject::connect(menu, &QMenu::aboutToShow, f, [f, popup = popup] { GuardedCall([&] { (NodeObjectsOf(*f).*popup)(); }); });
        QObject::connect(menu, &QMenu::triggered, f,
                         [f, click = click](QAction* item) { GuardedCall([&] { (NodeObjectsOf(*f).*click)(item); }); });
    }
}

// The actions already exist in the main menu and are only connected. Most use the functions of the
// popups, but MenuNewChart goes to MenuNewChartClick, which opens an existing chart before it
// would create one.
void connectMainMenu(MainFrame& form)
{
    MainFrame* f = &form;
    const std::pair<QAction*, Command> items[] = {
        {form.MemuInputDesign, &run<&NodeObjectsController::SpeedButtonInputDesignClick>},
        {form.MainMenuNewInput, &run<&NodeObjectsController::MenuItemNewInputClick>},
        {form.MainMenuSaveInputTo, &run<&NodeObjectsController::MenuSaveInputToClick>},
        {form.MainMenuInputRename, &run<&NodeObjectsController::MenuItemInputRenameClick>},
        {form.MainMenuDeleteInput, &run<&NodeObjectsController::MenuItemDeleteInputClick>},
        {form.MenuInfoDocShow, &openReport},
        {form.MenuInfoEdit, &run<&NodeObjectsController::MenuInfoEditClick>},
        {form.MainMenuNewReport, &run<&NodeObjectsController::MenuItemNewReportClick>},
        {form.MenuGridToRep, &printGrid},
        {form.MainMenuSaveQRepTo, &run<&NodeObjectsController::MenuSaveQrepToClick>},
        {form.MainMenuReportRename, &run<&NodeObjectsController::MenuItemReportRenameClick>},
        {form.MainMenuDeleteReport, &run<&NodeObjectsController::MenuItemDeleteReportClick>},
        {form.MenuCurInfoDec, &run<&NodeObjectsController::MenuCurInfoDecClick>},
        {form.MenuNewChart, &run<&NodeObjectsController::MenuNewChartClick>},
        {form.MainMenuSaveChartTo, &run<&NodeObjectsController::MenuSaveChartToClick>},
        {form.MainMenuChartRename, &run<&NodeObjectsController::MenuItemChartRenameClick>},
        {form.MainMenuDeleteChart, &run<&NodeObjectsController::MenuItemDeleteChartClick>},
    };
    // The handler is a plain function pointer and is copied, so the table may disappear when this
    // function returns.
    for (const auto& [item, handler] : items)
        form.ConnectCommand(item, [f, handler = handler] { handler(*f); });
}
}  // namespace

// buildLists must come first, as buildListPopups attaches its menus to the grids made there. The
// tree, its panel layout, the tool bar and the main menu actions have to exist already; the data
// sets are bound later by LayOutNodeObjectLists.
void SetupNodeObjectCommands(MainFrame& form)
{
    buildLists(form);
    buildListPopups(form);
    buildToolButtons(form);
    connectMainMenu(form);
}
