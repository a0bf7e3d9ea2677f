// Editing the information tree: the four inserts, in-place rename, deleting a
// node or the sub-nodes of a node, moving a node by drag and drop and storing
// the visible order as SortIDs. Each command writes Template first (one
// transaction where several rows change) and changes the tree only after the
// write succeeded, so a failed write leaves both as they were.
#include "tree/main_window_node_edit.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "tree/main_window_tree.h"
#include "tree/node_edit.h"
#include "tree/tree_state.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {
// The image index doubles as the node type: below 8 the item stands for a Template row, from 8 on
// for an input window, report or chart entry. A null item gives -1.
int imageOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, TreeItemImageRole).toInt() : -1;
}
// A null item gives 0, and that 0 is what the insert and move commands pass as the parent id of a
// top-level node. On an object entry the same role holds an AutoID of another table, so check
// isTemplateNode first.
int idOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, TreeItemIdRole).toInt() : 0;
}
// The null test has to come first: imageOf returns -1 for a null item, which would pass the
// comparison with 8.
bool isTemplateNode(const QTreeWidgetItem* item)
{
    return item && imageOf(item) < 8;
}

// The commands act on a Template node (or on nothing selected) in design mode only.
bool mayEdit(const QTreeWidgetItem* selected)
{
    // An empty selection is accepted so that a first top-level node can be inserted into an empty
    // tree. Commands that need a node test for null themselves.
    return HasDesignMode() && DataMdl && (!selected || isTemplateNode(selected));
}

// Changes the editable bit alone and keeps the item's other flags. A node carries the bit just for
// the duration of a rename, so ordinary clicks and keys do not open an editor.
void setEditable(QTreeWidgetItem* item, bool on)
{
    if (!item)
        return;
    Qt::ItemFlags f = item->flags();
    item->setFlags(on ? (f | Qt::ItemIsEditable) : (f & ~Qt::ItemIsEditable));
}

// Template rereads its rows, its filter (the current node) staying in force.
void reopenTemplate()
{
    // Callers have checked DataMdl. The cursor location is set between Close and Open because an
    // ADO recordset takes it while closed; it then applies to the rows read by Open.
    TADOTable* t = DataMdl->TableTemplate;
    t->Close();
    t->CursorLocation = clUseServer;
    t->Open();
}

// Narrows Template to a single row, for example "ID=12" for node 12. The callers follow it with
// reopenTemplate, which leaves this filter in place.
void selectTemplateRow(int id)
{
    TADOTable* t = DataMdl->TableTemplate;
    t->setFilter(QStringLiteral("ID=") + QString::number(id));
    t->setFiltered(true);
}

// Appends a node before its children and siblings from top to bottom: A with children B and C,
// followed by D, gives A, B, C, D. Object entries are skipped, since their AutoIDs would mix with
// Template IDs in the same list.
void collectPreOrder(QTreeWidgetItem* item, QList<int>& out)
{
    if (!isTemplateNode(item))
        return;
    out << idOf(item);
    for (int i = 0; i < item->childCount(); ++i)
        collectPreOrder(item->child(i), out);
}

// Takes drops on the tree's viewport: the default move of the view would
// change the tree without its rows.
class TreeDropFilter : public QObject {
public:
    // The viewport is the parent, so the filter is freed together with it. Its address is kept in
    // viewport_ so that eventFilter need not ask a tree that is already being destroyed.
    TreeDropFilter(MainFrame* form, QTreeWidget* tree)
        : QObject(tree->viewport()), form_(form), tree_(tree), viewport_(tree->viewport())
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared by address only: the viewport also gets events while the tree is destroyed.
        if (watched != viewport_)
            return false;
        // Drag enter, drag move and drop events all derive from QDropEvent, so one cast serves the
        // three. Their positions are already in viewport coordinates, as itemAt expects.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* target = tree_->itemAt(e->position().toPoint());
            if (TreeOf(*form_).TreeTemplateDragOver(e->source(), target)) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            // Returning true for a refused target as well keeps the view's own drag handling from
            // accepting it after all.
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* target = tree_->itemAt(e->position().toPoint());
            if (TreeOf(*form_).TreeTemplateDragOver(e->source(), target))
                GuardedCall([&] { TreeOf(*form_).TreeTemplateDragDrop(target); });
            // The view itself moves nothing.
            e->setDropAction(Qt::IgnoreAction);
            // When a drag ends as a MoveAction, the source view removes the dragged rows itself.
            // The IgnoreAction set above prevents that, because TreeTemplateDragDrop has already
            // put the item in its new place.
            e->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    MainFrame* form_;
    QTreeWidget* tree_;
    QObject* viewport_;
};

// Shared body of the four insert commands. The row is written first and supplies the id; then the
// item is built, made current and put into rename so the user can replace the default name.
void insertNode(MainFrame& f, bool asChild, NewNodeKind kind)
{
    QTreeWidgetItem* selected = f.TreeTemplate->currentItem();
    if (!mayEdit(selected))
        return;
    // With node 7 selected under node 3, a child insert gets parent 7 and a sibling insert parent
    // 3. If the selected node is top level, a sibling insert gets 0. With nothing selected both
    // variants end at the top level.
    QTreeWidgetItem* parentItem = asChild ? selected : (selected ? selected->parent() : nullptr);
    const int parentId = idOf(parentItem);
    const int id = InsertTemplateRow(*DataMdl->ADOConnection, parentId, kind);
    SystemInfo.LibModified = true;
    reopenTemplate();
    auto* item = new QTreeWidgetItem(QStringList{NewNodeName(kind)});
    item->setData(0, TreeItemIdRole, id);
    // Both image pairs, 0 and 1 for a class, 2 and 3 for an information node, lie below 8, so
    // isTemplateNode accepts the new item at once.
    const bool info = kind == NewNodeKind::Information;
    SetTreeNodeImages(item, info ? 2 : 0, info ? 3 : 1);
    if (parentItem) {
        parentItem->addChild(item);
        parentItem->setExpanded(true);
    } else {
        f.TreeTemplate->addTopLevelItem(item);
    }
    f.TreeTemplate->setCurrentItem(item);  // opens the new node
    // MenuInfoRenameClick works on the tree's current item. If the selection did not move to the
    // new node, starting it here would rename a different one.
    if (f.TreeTemplate->currentItem() == item)
        TreeOf(f).MenuInfoRenameClick();
}
}  // namespace

void TreeController::MenuInsertInfoTypeClick()
{
    insertNode(frame_, false, NewNodeKind::Class);
}

// The selected node becomes the parent, and it is expanded so that the new class is visible for
// its rename.
void TreeController::MenuInsertInfoChdTypeClick()
{
    insertNode(frame_, true, NewNodeKind::Class);
}

void TreeController::MenuInsertInfoDocClick()
{
    insertNode(frame_, false, NewNodeKind::Information);
}

void TreeController::MenuInsertInfoChdDocClick()
{
    insertNode(frame_, true, NewNodeKind::Information);
}

// Starts the rename and returns; the result arrives later through the delegate signals wired in
// SetupNodeEditCommands. A commit goes to TreeTemplateEdited, while a cancelled edit is cleaned up
// by the closeEditor handler.
void TreeController::MenuInfoRenameClick()
{
    QTreeWidgetItem* node = frame_.TreeTemplate->currentItem();
    if (!node || !mayEdit(node))
        return;
    SystemInfo.LibModified = true;
    // Keeps at most one node editable: one still recorded from an earlier rename loses its flag
    // before the new one takes its place.
    if (treeState->TreeTemplateEditingNode && treeState->TreeTemplateEditingNode != node)
        setEditable(treeState->TreeTemplateEditingNode, false);
    treeState->TreeTemplateEditingNode = node;
    // Kept because the view's own commit slot was connected earlier and has already put the new
    // text into the item when the handler here runs. Without this copy a failed write could not
    // restore the name.
    treeState->TreeTemplateEditingOldText = node->text(0);
    // The flag must be set before editItem, which opens no editor on an item that is not editable.
    setEditable(node, true);
    frame_.TreeTemplate->editItem(node, 0);
}

// Finishes a rename: the edit state is cleared first, then the row is written, and last the item
// gets its text. Every path that does not store the new name puts the old one back.
void TreeController::TreeTemplateEdited(QTreeWidgetItem* Node, const QString& S)
{
    // Has to be read before the editing node is cleared below, since the comparison decides
    // whether the remembered text belongs to this node.
    const QString oldText = Node == treeState->TreeTemplateEditingNode ? treeState->TreeTemplateEditingOldText : Node->text(0);
    setEditable(Node, false);
    // Cleared before the write, so that an exception leaves no node in edit and the closeEditor
    // signal that follows finds nothing to do.
    if (Node == treeState->TreeTemplateEditingNode)
        treeState->TreeTemplateEditingNode = nullptr;
    if (!isTemplateNode(Node) || !HasDesignMode() || !DataMdl) {
        Node->setText(0, oldText);
        return;
    }
    SystemInfo.LibModified = true;
    try {
        // A row that no longer exists changes only the tree.
        RenameTemplateRow(*DataMdl->ADOConnection, idOf(Node), S);
    } catch (...) {
        Node->setText(0, oldText);
        throw;
    }
    Node->setText(0, S);
    reopenTemplate();
}

// Removes rows only and leaves the tree item to the caller. Just the node's own id is passed; its
// descendants are the business of DeleteTemplateRows.
void TreeController::DelRecWithNode(QTreeWidgetItem* Node)
{
    if (!isTemplateNode(Node))
        return;
    DeleteTemplateRows(*DataMdl->ADOConnection, {idOf(Node)});
}

void TreeController::PopMenuDelInfoDocClick()
{
    QTreeWidgetItem* node = frame_.TreeTemplate->currentItem();
    if (!node || !mayEdit(node))
        return;
    SystemInfo.LibModified = true;
    if (MessageBox(QStringLiteral("真的删除选定信息(类)节点及其子(类)节点吗?"), QStringLiteral("删除(信息类)节点及其子(类)节点"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The node being left settles its data first; a refusal keeps everything.
    bool allow = true;
    // Called directly because the item is later deleted with the tree events switched off, so the
    // usual handler would not ask the node to settle its data.
    TreeTemplateChanging(node, allow);
    if (!allow)
        return;
    try {
        DelRecWithNode(node);
    } catch (...) {
        TreeTemplateChange(node);  // nothing was deleted: the node opens again
        throw;
    }
    reopenTemplate();
    // The node in edit may be the deleted one or lie below it; the pointer would dangle once the
    // subtree is freed.
    treeState->TreeTemplateEditingNode = nullptr;
    // Deleting the current item makes the view pick another one. With the events off, that choice
    // opens nothing while the item is going away; the explicit TreeTemplateChange below opens it
    // afterwards.
    treeState->TreeTemplateEventsAttached = false;
    delete node;
    treeState->TreeTemplateEventsAttached = true;
    if (QTreeWidgetItem* next = frame_.TreeTemplate->currentItem())
        TreeTemplateChange(next);
}

void TreeController::MenuDelInfoChdDocClick()
{
    QTreeWidgetItem* node = frame_.TreeTemplate->currentItem();
    if (!node || !mayEdit(node))
        return;
    SystemInfo.LibModified = true;
    if (MessageBox(QStringLiteral("真的删除选定信息节点的子(类)节点吗?"), QStringLiteral("删除子(类)节点"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QList<QTreeWidgetItem*> children;
    QList<int> ids;
    // Children with images 0, 2 and 9 give two entries; the report with image 9 stays, as its
    // AutoID is no Template ID. The items are collected first because deleting them inside the
    // loop would shift the indexes.
    for (int i = 0; i < node->childCount(); ++i)
        if (isTemplateNode(node->child(i))) {
            children << node->child(i);
            ids << idOf(node->child(i));
        }
    DeleteTemplateRows(*DataMdl->ADOConnection, ids);
    treeState->TreeTemplateEditingNode = nullptr;
    treeState->TreeTemplateEventsAttached = false;
    // Each item detaches itself from its parent and takes its own subtree along. The selected node
    // stays current, so nothing has to be opened again.
    qDeleteAll(children);
    treeState->TreeTemplateEventsAttached = true;
    selectTemplateRow(idOf(node));
    reopenTemplate();
}

// Answers for the hover feedback and again at the drop. The dragged node is taken to be the
// current item of the source tree; a source outside a tree is refused. A null target means the
// empty area, that is, the top level.
bool TreeController::TreeTemplateDragOver(QObject* Source, QTreeWidgetItem* Target) const
{
    auto* tree = qobject_cast<QTreeWidget*>(Source);
    if (!tree && Source && Source->parent())
        tree = qobject_cast<QTreeWidget*>(Source->parent());
    if (!tree || !isTemplateNode(tree->currentItem()))
        return false;
    return !Target || isTemplateNode(Target);
}

// The row moves first, and the item follows only if MoveTemplateRow returned true. The walk up
// from Target starts at Target itself: dropping A on its grandchild C visits C, B, A and stops,
// and dropping a node on itself stops at once.
void TreeController::TreeTemplateDragDrop(QTreeWidgetItem* Target)
{
    QTreeWidgetItem* dragged = frame_.TreeTemplate->currentItem();
    if (!dragged || !mayEdit(dragged) || (Target && !isTemplateNode(Target)))
        return;
    SystemInfo.LibModified = true;
    // Never into its own subtree.
    for (QTreeWidgetItem* p = Target; p; p = p->parent())
        if (p == dragged)
            return;
    if (!MoveTemplateRow(*DataMdl->ADOConnection, idOf(dragged), idOf(Target)))
        return;
    treeState->TreeTemplateEventsAttached = false;
    // The item must be detached before it is added again, because Qt ignores an addChild for an
    // item that still has a parent. Taking it frees nothing and keeps its subtree.
    if (QTreeWidgetItem* parent = dragged->parent())
        parent->takeChild(parent->indexOfChild(dragged));
    else
        frame_.TreeTemplate->takeTopLevelItem(frame_.TreeTemplate->indexOfTopLevelItem(dragged));
    if (Target) {
        Target->addChild(dragged);
        Target->setExpanded(true);
    } else {
        frame_.TreeTemplate->addTopLevelItem(dragged);
    }
    // Taking the item out moved the selection elsewhere. It is put back while the events are still
    // off, so the node that is already open is not opened a second time.
    frame_.TreeTemplate->setCurrentItem(dragged);
    treeState->TreeTemplateEventsAttached = true;
    reopenTemplate();
}

// One list runs through all top-level nodes, so the order covers the whole tree and not each level
// separately. DataMdl must exist; the menu command checks that through mayEdit.
void TreeController::SetAllNodeSortID()
{
    QList<int> ids;
    for (int i = 0; i < frame_.TreeTemplate->topLevelItemCount(); ++i)
        collectPreOrder(frame_.TreeTemplate->topLevelItem(i), ids);
    StoreTemplateOrder(*DataMdl->ADOConnection, ids);
}

void TreeController::MainMenuSaveSortIDClick()
{
    QTreeWidgetItem* selected = frame_.TreeTemplate->currentItem();
    if (!mayEdit(selected))
        return;
    SystemInfo.LibModified = true;
    TDataMdl& dm = *DataMdl;
    const QList<TDataSet*> lists = {dm.TableInputType, dm.TableQRep, dm.TableDecision, dm.TableSQLRecCV};
    for (TDataSet* ds : lists)
        ds->Close();
    // Reopens the lists in its destructor, so they come back when storing the order throws as
    // well. A data set that is already active again is left alone.
    struct Reopen {
        const QList<TDataSet*>& lists;
        ~Reopen()
        {
            for (TDataSet* ds : lists)
                if (!ds->Active())
                    ds->Open();
        }
    };
    {
        Reopen reopen{lists};
        SetAllNodeSortID();
        MessageBox(QStringLiteral("保存当前节点顺序状态完毕！"), QStringLiteral("保存当前节点顺序"), MB_OK);
    }
    // Points Template at the selected node again before rereading it. With nothing selected, the
    // filter in force stays.
    if (selected)
        selectTemplateRow(isTemplateNode(selected) ? idOf(selected) : idOf(selected->parent()));
    reopenTemplate();
}

void TreeController::PopupMenuTreeTemplatePopup()
{
    // The popup holds the items of "信息(&M)": the same rules.
    frame_.MenuInfoMgClick();
    QTreeWidgetItem* item = frame_.TreeTemplate->currentItem();
    // An empty selection counts as editable here just as in mayEdit, so the insert items stay
    // available in an empty tree.
    const bool enable = !item || isTemplateNode(item);
    const bool design = HasDesignMode();
    for (QAction* a : {frame_.MenuInsertInfoType, frame_.MenuInsertInfoChdType, frame_.MenuInsertInfoDoc, frame_.MenuInsertInfoChdDoc,
                       frame_.PopMenuDelInfoDoc, frame_.MenuDelInfoChdDoc, frame_.MainMenuSaveSortID})
        a->setEnabled(enable && design);
    // On an input window, report or chart entry the top-level actions are disabled too, which
    // closes the submenus along with them.
    if (item && !enable)
        for (QAction* a : frame_.PopupMenuTreeTemplate->actions())
            a->setEnabled(false);
}

// The tree, its state and the main menu actions must exist before this runs. The submenus are
// built first because the popup menu reuses their owner actions.
void SetupNodeEditCommands(MainFrame& form)
{
    MainFrame* f = &form;
    QTreeWidget* tree = form.TreeTemplate;
    // Returns the submenu of a main menu action and creates it just once; a menu already attached
    // is extended, not replaced.
    auto sub = [f](QAction* owner, const char* name) {
        QMenu* m = owner->menu();
        if (!m) {
            m = new QMenu(f);
            m->setObjectName(QString::fromLatin1(name));
            m->setTitle(owner->text());
            owner->setMenu(m);
        }
        owner->setEnabled(true);
        return m;
    };
    // The new action is written into the MainFrame member passed by reference, where
    // PopupMenuTreeTemplatePopup later finds it. The inner lambda copies f and handler because it
    // outlives this function.
    auto command = [f](QMenu* owner, QAction*& target, const char* name, const QString& caption, void (TreeController::*handler)()) {
        target = owner->addAction(caption);
        target->setObjectName(QString::fromLatin1(name));
        f->ConnectCommand(target, [f, handler] { (TreeOf(*f).*handler)(); });
    };
    QMenu* insert = sub(form.MenuInsert, "MenuInsertItems");
    command(insert, form.MenuInsertInfoType, "MenuInsertInfoType", QStringLiteral("插入类节点(&A)"),
            &TreeController::MenuInsertInfoTypeClick);
    command(insert, form.MenuInsertInfoChdType, "MenuInsertInfoChdType", QStringLiteral("插入子类节点(&B)"),
            &TreeController::MenuInsertInfoChdTypeClick);
    command(insert, form.MenuInsertInfoDoc, "MenuInsertInfoDoc", QStringLiteral("插入信息节点(&C)"),
            &TreeController::MenuInsertInfoDocClick);
    command(insert, form.MenuInsertInfoChdDoc, "MenuInsertInfoChdDoc", QStringLiteral("插入信息子节点(&D)"),
            &TreeController::MenuInsertInfoChdDocClick);
    QMenu* del = sub(form.MenuDelete, "MenuDeleteItems");
    command(del, form.PopMenuDelInfoDoc, "PopMenuDelInfoDoc", QStringLiteral("删除信息(类)节点(&E)"),
            &TreeController::PopMenuDelInfoDocClick);
    command(del, form.MenuDelInfoChdDoc, "MenuDelInfoChdDoc", QStringLiteral("删除子节点(&F)"),
            &TreeController::MenuDelInfoChdDocClick);
    form.ConnectCommand(form.MenuInfoRename, [f] { TreeOf(*f).MenuInfoRenameClick(); });
    QMenu* links = sub(form.MenuDataSource, "MenuDataSourceItems");
    command(links, form.MainMenuSaveSortID, "MainMenuSaveSortID", QStringLiteral("保存节点顺序"),
            &TreeController::MainMenuSaveSortIDClick);

    // The popup menu: the same items (and handlers) as "信息(&M)".
    form.PopupMenuTreeTemplate = new QMenu(tree);
    form.PopupMenuTreeTemplate->setObjectName(QStringLiteral("PopupMenuTreeTemplate"));
    // The QAction objects themselves are shared, so enabling or disabling one shows in the main
    // menu and in the popup alike.
    for (QAction* a : {form.MenuInsert, form.MenuDelete, form.MenuInfoRename, form.MenuDataSource})
        form.PopupMenuTreeTemplate->addAction(a);
    form.PopupMenuTreeTemplate->addSeparator();
    for (QMenu* m : {form.MemuInput, form.MenuInfoDoc, form.MenuInfoDec})
        form.PopupMenuTreeTemplate->addMenu(m);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(tree, &QWidget::customContextMenuRequested, f, [f, tree](const QPoint& pos) {
        // The menu appears only if its items could be prepared; pos is in viewport coordinates for
        // a scroll area, hence the mapping through the viewport.
        if (!GuardedCall([f] { TreeOf(*f).PopupMenuTreeTemplatePopup(); }))
            return;
        f->PopupMenuTreeTemplate->popup(tree->viewport()->mapToGlobal(pos));
    });

    // In-place editing: the committed text is written, a cancelled edit
    // changes nothing; editing is off again when the editor closes.
    QAbstractItemDelegate* delegate = tree->itemDelegate();
    // The text comes from the line editor itself. A commit with no rename recorded is ignored.
    QObject::connect(delegate, &QAbstractItemDelegate::commitData, f, [f](QWidget* editor) {
        QTreeWidgetItem* node = TreeOf(*f).treeState->TreeTemplateEditingNode;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!node || !line)
            return;
        const QString text = line->text();
        GuardedCall([&] { TreeOf(*f).TreeTemplateEdited(node, text); });
    });
    // Follows commitData when the edit was confirmed; the pointer is then already null. So the
    // body does its work for a cancelled edit.
    QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, f, [f] {
        if (QTreeWidgetItem* node = TreeOf(*f).treeState->TreeTemplateEditingNode) {
            setEditable(node, false);
            TreeOf(*f).treeState->TreeTemplateEditingNode = nullptr;
        }
    });
    // An emptied or rebuilt tree (a library closed or opened during an edit)
    // holds no node in edit any more.
    TreeState* state = TreeOf(*f).treeState.get();
    // The signal comes before the items are freed, so the pointer is dropped in time and not used.
    // Tying the connection to the state's own object ends it together with the state that the
    // lambda points to.
    QObject::connect(tree->model(), &QAbstractItemModel::modelAboutToBeReset, &state->connections,
                     [state] { state->TreeTemplateEditingNode = nullptr; });

    tree->viewport()->installEventFilter(new TreeDropFilter(f, tree));
}
