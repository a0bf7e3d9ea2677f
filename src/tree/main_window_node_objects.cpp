// The input windows, reports and charts of a node in the main window: the
// three lists under the tree, the tool buttons with their choice menus, the
// menu commands that open, design, create, rename, delete and copy them, and
// the node's rights applied to the grid and to these commands.
#include "tree/node_objects.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_window.h"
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

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A command of the main window as a plain function.
using Command = void (*)(TMainForm&);
template <void (TMainForm::*Method)()>
void run(TMainForm& form)
{
    (form.*Method)();
}
void openInputWindow(TMainForm& form)
{
    form.MenuModeInputClick();
}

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
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active() || ds->IsEmpty())
        return true;
    TField* f = ds->FindField(u(column));
    return !f || f->IsNull();
}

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
QList<QTreeWidgetItem*> currentNodeItems(TMainForm& form, int id)
{
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(form.TreeTemplate); *it; ++it)
        if ((*it)->data(0, TreeItemIdRole).toInt() == id && imageOf(*it) < 8)
            items << *it;
    return items;
}

// Rebuilds the child nodes of one kind under the current node from its
// object rows, so that a created, renamed or deleted object shows at once.
// The tree keeps its selection and opens nothing.
void refreshObjectNodes(TMainForm& form, NodeObjectKind kind)
{
    if (SystemInfo.HideIRD || !DataMdl)
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    const int id = form.CurrentNodeId();
    TDataSet* ds = NodeObjectDataSet(kind);
    const UserNodePowers& powers = CurrentUserNodePowers();
    const bool listed = !powers.has(id) || powers.value(id)[rightOf(kind)];
    TField* nameField = ds && ds->Active() ? ds->FindField(u(t.nameColumn)) : nullptr;
    TField* autoField = ds && ds->Active() ? ds->FindField(QStringLiteral("AutoID")) : nullptr;

    const bool attached = form.treeState->TreeTemplateEventsAttached;
    form.treeState->TreeTemplateEventsAttached = false;
    QTreeWidgetItem* current = form.TreeTemplate->currentItem();
    int currentAuto = -1;
    QTreeWidgetItem* currentParent = nullptr;
    if (current && imageOf(current) == t.treeImage) {
        currentAuto = current->data(0, TreeItemIdRole).toInt();
        currentParent = current->parent();
    }
    QTreeWidgetItem* reselect = nullptr;
    for (QTreeWidgetItem* node : currentNodeItems(form, id)) {
        int at = 0;
        for (int i = node->childCount() - 1; i >= 0; --i) {
            if (imageOf(node->child(i)) == t.treeImage)
                delete node->takeChild(i);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            const int image = imageOf(node->child(i));
            if (image >= 8 && image < t.treeImage)
                at = i + 1;
        }
        if (listed && nameField && autoField) {
            ds->fetchAll();  // every object, also of a list still being read
            for (int row = 0; row < ds->rowCount(); ++row) {
                const QVariant autoId = ds->valueAt(row, autoField->Index());
                if (autoId.isNull())
                    continue;
                auto* item = new QTreeWidgetItem(QStringList{ds->textAt(row, nameField->Index())});
                item->setData(0, TreeItemIdRole, autoId.toInt());
                SetTreeNodeImages(item, t.treeImage, t.treeImage);
                node->insertChild(at++, item);
                if (node == currentParent && autoId.toInt() == currentAuto)
                    reselect = item;
            }
        }
        if (node == currentParent && !reselect)
            reselect = node;
    }
    if (reselect)
        form.TreeTemplate->setCurrentItem(reselect);
    form.treeState->TreeTemplateEventsAttached = attached;
}

// Reopens the node the commands act on: the selected node, or the node of a
// selected input-window, report or chart entry (whose own opening would
// show that object's window again).
void reopenSelectedNode(TMainForm& form)
{
    QTreeWidgetItem* node = form.TreeTemplate->currentItem();
    if (node && imageOf(node) >= 8 && node->parent())
        node = node->parent();
    if (node)
        form.TreeTemplateChange(node);
}

void setDesignItemsVisible(QMenu* menu, bool visible)
{
    for (QAction* a : menu->actions())
        if (a->property("designItem").toBool())
            a->setVisible(visible);
}

// The height a list was given (its fixed height), else its current one.
int listHeight(const QWidget* list)
{
    return list->maximumHeight() < QWIDGETSIZE_MAX ? list->maximumHeight() : list->height();
}

// A title click: the clicked list takes the panel's height less 36 pixels,
// the other two 18 pixels.
void expandList(TMainForm& form, TDBGridEh* expanded)
{
    const int height = form.Panel9->height();
    for (TDBGridEh* list : {form.DBGridInputType, form.DBGridQRRep, form.DBGridChart}) {
        list->setFixedHeight(list == expanded ? qMax(18, height - 36) : 18);
        // A collapsed list shows its title only.
        list->setVerticalScrollBarPolicy(list == expanded ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

TColumnEh* firstColumn(TDBGridEh* grid)
{
    return grid->Columns.Count() > 0 ? grid->Columns[0] : nullptr;
}

// The lists show the object data sets once the data module exists.
void bindLists(TMainForm& form)
{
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
void createObject(TMainForm& form, NodeObjectKind kind)
{
    if (!HasDesignMode() || !DataMdl || form.CurrentNodeId() <= 0)
        return;
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!ds || !ds->Active())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    QString name = u(t.defaultName);
    if (!InputQuery(u(t.nameCaption), u(t.namePrompt), name))
        return;
    SystemInfo.LibModified = true;
    // The master link gives the row the node's InputTypeID, QuickRepID or DecisionID.
    ds->Append();
    try {
        ds->FieldByName(u(t.nameColumn))->setAsString(name);
        ds->Post();
    } catch (...) {
        if (ds->State() == dsInsert)
            ds->Cancel();
        throw;
    }
    ds->Close();
    ds->Open();
    ds->Last();
    refreshObjectNodes(form, kind);
    ++creationDepth;
    struct Leave {
        ~Leave() { --creationDepth; }
    } leave;
    switch (kind) {
    case NodeObjectKind::InputWindow:
        form.SpeedButtonInputDesignClick();
        break;
    case NodeObjectKind::Report:
        form.MenuInfoEditClick();
        break;
    case NodeObjectKind::Chart:
        form.MenuCurInfoDecClick();
        break;
    }
}

void renameObject(TMainForm& form, NodeObjectKind kind)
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

void deleteObject(TMainForm& form, NodeObjectKind kind)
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

void copyObject(TMainForm& form, NodeObjectKind kind)
{
    if (!HasDesignMode())
        return;
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    if (NodeObjectDesignMissing(kind)) {
        MessageBox(u(t.noDesignCopyText), u(t.noDesignCopyCaption), MB_OK | MB_ICONINFORMATION);
        return;
    }
    SystemInfo.SaveAsKind = t.saveAsKind;
    form.ShowFormSaveAs();
    reopenSelectedNode(form);
}

// A tool button: a choice menu at the button's right edge when the node has
// several objects of the kind, else the current object opens.
void toolButtonClick(TMainForm& form, NodeObjectKind kind, QAction* button, QMenu* choices, Command open)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    if (ds && ds->Active() && ds->RecordCount() > 1) {
        QWidget* widget = form.ToolBarMainForm->widgetForAction(button);
        const QPoint at = widget ? widget->mapToGlobal(QPoint(widget->width(), 0)) : QCursor::pos();
        choices->popup(at);
        return;
    }
    open(form);
}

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
    ds->fetchAll();
    for (int row = 0; row < ds->rowCount(); ++row) {
        QAction* a = menu->addAction(ds->textAt(row, name->Index()));
        a->setObjectName(u(t.choiceItemPrefix) + QString::number(row));
        a->setProperty("ImageIndex", t.choiceItemImage);
    }
}

// Item k of a choice menu makes row k current and opens it.
void choiceItemClick(TMainForm& form, NodeObjectKind kind, QAction* item, Command open)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    if (!item || !ds || !ds->Active())
        return;
    bool ok = false;
    const int k = item->objectName().mid(int(qstrlen(NodeObjectTraitsOf(kind).choiceItemPrefix))).toInt(&ok);
    if (!ok || k < 0 || k >= ds->RecordCount())
        return;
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
    return kTraits[int(kind)];
}

bool NodeObjectKindOfImage(int imageIndex, NodeObjectKind& kind)
{
    if (imageIndex < 8 || imageIndex > 10)
        return false;
    kind = NodeObjectKind(imageIndex - 8);
    return true;
}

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

bool NodeObjectDesignMissing(NodeObjectKind kind)
{
    return currentColumnNull(kind, NodeObjectTraitsOf(kind).designColumn);
}

bool NodeObjectMissing(NodeObjectKind kind)
{
    return currentColumnNull(kind, NodeObjectTraitsOf(kind).nameColumn);
}

void RefreshNodeObjectNodes(TMainForm& form, NodeObjectKind kind) { refreshObjectNodes(form, kind); }

bool LocateNodeObject(NodeObjectKind kind, int autoId)
{
    TDataSet* ds = NodeObjectDataSet(kind);
    return ds && ds->Active() && ds->Locate(QStringLiteral("AutoID"), autoId);
}

bool BeginOpenNodeObject(TMainForm& form, NodeObjectKind kind)
{
    if (!DataMdl || !NodePower(rightOf(kind), form.CurrentNodeId()))
        return false;
    form.CommandPanelRule(true);
    const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
    if (kind == NodeObjectKind::Chart) {
        // The chart window is also the chart's designer: a node without a
        // chart gets a new one.
        if (NodeObjectMissing(kind)) {
            if (creationDepth == 0)
                form.MenuItemNewChartClick();
            return false;
        }
        return true;
    }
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
void TMainForm::MenuCurInfoDecClick()
{
    if (!BeginOpenNodeObject(*this, NodeObjectKind::Chart))
        return;
    if (Charts)
        Charts->OpenCurrentChart();
    else
        NoteWindowUnavailable(*this, QStringLiteral("信息分析窗口"));
}

void TMainForm::SpeedButtonInputDesignClick()
{
    if (!HasDesignMode() || !DataMdl)
        return;
    TDataMdl& dm = *DataMdl;
    // A closed node opens first; the object being designed stays current.
    if (!dm.Tabledoc->Active() && TreeTemplate->currentItem()) {
        const int autoId = currentAutoId(NodeObjectKind::InputWindow);
        reopenSelectedNode(*this);
        if (autoId)
            LocateNodeObject(NodeObjectKind::InputWindow, autoId);
    }
    if (!dm.Tabledoc->Active())
        MessageBox(QStringLiteral("当前没有打开信息源，如果您进行录入窗口设计，将不能绑定字段，\n而且会丢失已有控件的字段绑定信息！"),
                   QString(), MB_OK | MB_ICONINFORMATION);
    if (NodeObjectMissing(NodeObjectKind::InputWindow)) {
        if (creationDepth == 0)
            MenuItemNewInputClick();
        return;
    }
    ShowFormInputDesign();
    // A new input window closed without a design has lost its row.
    refreshObjectNodes(*this, NodeObjectKind::InputWindow);
}

void TMainForm::MenuInfoEditClick()
{
    if (!HasDesignMode() || !DataMdl)
        return;
    if (NodeObjectMissing(NodeObjectKind::Report)) {
        if (creationDepth == 0)
            MenuItemNewReportClick();
        return;
    }
    ShowFormQRDesign();
}

void TMainForm::MenuNewChartClick()
{
    if (!HasDesignMode())
        return;
    MenuCurInfoDecClick();
}

void TMainForm::MenuItemNewInputClick()
{
    createObject(*this, NodeObjectKind::InputWindow);
}

void TMainForm::MenuItemInputRenameClick()
{
    renameObject(*this, NodeObjectKind::InputWindow);
}

void TMainForm::MenuItemDeleteInputClick()
{
    deleteObject(*this, NodeObjectKind::InputWindow);
}

void TMainForm::MenuItemNewReportClick()
{
    createObject(*this, NodeObjectKind::Report);
}

void TMainForm::MenuItemReportRenameClick()
{
    renameObject(*this, NodeObjectKind::Report);
}

void TMainForm::MenuItemDeleteReportClick()
{
    deleteObject(*this, NodeObjectKind::Report);
}

void TMainForm::MenuItemNewChartClick()
{
    createObject(*this, NodeObjectKind::Chart);
}

void TMainForm::MenuItemChartRenameClick()
{
    renameObject(*this, NodeObjectKind::Chart);
}

void TMainForm::MenuItemDeleteChartClick()
{
    deleteObject(*this, NodeObjectKind::Chart);
}

void TMainForm::MenuSaveInputToClick()
{
    copyObject(*this, NodeObjectKind::InputWindow);
}

void TMainForm::MenuSaveQrepToClick()
{
    copyObject(*this, NodeObjectKind::Report);
}

void TMainForm::MenuSaveChartToClick()
{
    copyObject(*this, NodeObjectKind::Chart);
}

// ---------------------------------------------------------------------------
// Tool buttons and their choice menus
// ---------------------------------------------------------------------------
void TMainForm::SpeedButtonModeInputClick()
{
    toolButtonClick(*this, NodeObjectKind::InputWindow, SpeedButtonModeInput, PopupMenuInputForm, &openInputWindow);
}

void TMainForm::SpeedButtonQRepDispClick()
{
    toolButtonClick(*this, NodeObjectKind::Report, SpeedButtonQRepDisp, PopupMenuPrintRpt,
                    &run<&TMainForm::MenuInfoDocShowClick>);
}

void TMainForm::SpeedButtonQRChartClick()
{
    toolButtonClick(*this, NodeObjectKind::Chart, SpeedButtonQRChart, PopupMenuChartForm,
                    &run<&TMainForm::MenuCurInfoDecClick>);
}

void TMainForm::PopupMenuInputFormPopup()
{
    fillChoiceMenu(PopupMenuInputForm, NodeObjectKind::InputWindow);
}

void TMainForm::PopupMenuPrintRptPopup()
{
    fillChoiceMenu(PopupMenuPrintRpt, NodeObjectKind::Report);
}

void TMainForm::PopupMenuChartFormPopup()
{
    fillChoiceMenu(PopupMenuChartForm, NodeObjectKind::Chart);
}

void TMainForm::PopupMenuItemInputFormClick(QAction* Sender)
{
    choiceItemClick(*this, NodeObjectKind::InputWindow, Sender, &openInputWindow);
}

void TMainForm::PopupMenuItemPrintRptClick(QAction* Sender)
{
    choiceItemClick(*this, NodeObjectKind::Report, Sender, &run<&TMainForm::MenuInfoDocShowClick>);
}

void TMainForm::PopupMenuItemChartFormClick(QAction* Sender)
{
    choiceItemClick(*this, NodeObjectKind::Chart, Sender, &run<&TMainForm::MenuCurInfoDecClick>);
}

// ---------------------------------------------------------------------------
// The lists under the tree
// ---------------------------------------------------------------------------
void TMainForm::PopupMenuInputModePopup()
{
    CommandPanelRule(true);
    setDesignItemsVisible(PopupMenuInputMode, HasDesignMode());
}

void TMainForm::PopupMenuReportPopup()
{
    CommandPanelRule(true);
    setDesignItemsVisible(PopupMenuReport, HasDesignMode());
}

void TMainForm::PopupMenuChartPopup()
{
    CommandPanelRule(true);
    setDesignItemsVisible(PopupMenuChart, HasDesignMode());
}

void TMainForm::DBGridInputTypeTitleClick(TColumnEh*)
{
    expandList(*this, DBGridInputType);
}

void TMainForm::DBGridQRRepTitleClick(TColumnEh*)
{
    expandList(*this, DBGridQRRep);
}

void TMainForm::DBGridChartTitleClick(TColumnEh*)
{
    expandList(*this, DBGridChart);
}

void TMainForm::ExpandReportList()
{
    DBGridQRRepTitleClick(firstColumn(DBGridQRRep));
}

void TMainForm::Panel9Resize()
{
    for (TDBGridEh* list : {DBGridInputType, DBGridQRRep, DBGridChart})
        if (TColumnEh* c = firstColumn(list))
            c->SetWidth(list->width() - 20);
}

void TMainForm::Splitter7Moved()
{
    if (listHeight(DBGridInputType) > 30)
        DBGridInputTypeTitleClick(firstColumn(DBGridInputType));
    if (listHeight(DBGridQRRep) > 30)
        DBGridQRRepTitleClick(firstColumn(DBGridQRRep));
    if (listHeight(DBGridChart) > 30)
        DBGridChartTitleClick(firstColumn(DBGridChart));
}

// ---------------------------------------------------------------------------
// Rights and the command panel
// ---------------------------------------------------------------------------
void TMainForm::NodeUserPower()
{
    const int id = CurrentNodeId();
    if (!NodePower(NodeRight::GridVisible, id)) {
        // Splitter1 holds the grid area here; hiding its parts hides its bar.
        for (QWidget* w : {Panel7, static_cast<QWidget*>(DBGridDocs), static_cast<QWidget*>(DBMemo),
                           static_cast<QWidget*>(DBGridSel)})
            w->hide();
    }
    const bool panel = NodePower(NodeRight::Panel, id);
    SpeedButtonModeInput->setEnabled(panel);
    MenuModeInput->setEnabled(panel);
    const bool report = NodePower(NodeRight::Replort, id);
    SpeedButtonQRepDisp->setEnabled(report);
    MenuInfoDocShow->setEnabled(report);
    const bool chart = NodePower(NodeRight::Chart, id);
    SpeedButtonQRChart->setEnabled(chart);
    MenuCurInfoDec->setEnabled(chart);
}

void TMainForm::CommandPanelRule(bool releasePanelButton)
{
    if (!CommandPanelExists())
        return;
    if (PageControlPaD->currentWidget() == TabSheetPP && (SystemInfo.PPType == 0 || SystemInfo.PPType == 5))
        PageControlPaD->setCurrentWidget(TabSheetData);
    if (releasePanelButton && ToolButtonShowPanel->isCheckable())
        ToolButtonShowPanel->setChecked(false);
}

// ---------------------------------------------------------------------------
// Building and wiring
// ---------------------------------------------------------------------------
void LayOutNodeObjectLists(TMainForm& form)
{
    bindLists(form);
    form.Panel9Resize();
}

namespace {
TDBGridEh* makeList(TMainForm& form, QVBoxLayout* layout, const char* name, const char* field, const char* title)
{
    auto* grid = new TDBGridEh(form.Panel9);
    grid->setObjectName(QString::fromLatin1(name));
    auto* model = new DataSetGridModel(&form);
    model->setReadOnly(true);
    grid->setModel(model);
    grid->SetReadOnly(true);
    grid->SetOptions(dgTitles | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    grid->SetOptionsEh(0);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TColumnEh* column = grid->Columns.Add();
    column->SetFieldName(QString::fromLatin1(field));
    column->SetTitleCaption(u(title));
    layout->addWidget(grid);
    return grid;
}

// An item of a menu that runs a command of the main window.
QAction* command(TMainForm& form, QMenu* menu, const char* name, const QString& caption, Command handler,
                 bool designItem)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("designItem", designItem);
    TMainForm* f = &form;
    form.ConnectCommand(a, [f, handler] { handler(*f); });
    return a;
}

QMenu* popupMenu(TMainForm& form, const char* name)
{
    auto* menu = new QMenu(&form);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

void buildLists(TMainForm& form)
{
    // Splitter7 takes the tree's place in the tree panel: the tree above, the
    // object lists below.
    auto* panelLayout = qobject_cast<QVBoxLayout*>(form.Panel1->layout());
    const int at = panelLayout->indexOf(form.TreeTemplate);
    form.Splitter7 = new QSplitter(Qt::Vertical, form.Panel1);
    form.Splitter7->setObjectName(QStringLiteral("Splitter7"));
    form.Splitter7->setChildrenCollapsible(false);
    panelLayout->insertWidget(at, form.Splitter7, 1);
    form.Splitter7->addWidget(form.TreeTemplate);
    form.Panel9 = new QWidget(form.Splitter7);
    form.Panel9->setObjectName(QStringLiteral("Panel9"));
    form.Splitter7->addWidget(form.Panel9);
    form.Splitter7->setStretchFactor(0, 1);
    form.Splitter7->setStretchFactor(1, 0);
    form.Splitter7->setSizes({400, 130});
    auto* layout = new QVBoxLayout(form.Panel9);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    form.DBGridInputType = makeList(form, layout, "DBGridInputType", "InputTypeName", "录入窗口");
    form.DBGridQRRep = makeList(form, layout, "DBGridQRRep", "QRName", "报表输出");
    form.DBGridChart = makeList(form, layout, "DBGridChart", "DecisionName", "信息分析");
    layout->addStretch(1);

    TMainForm* f = &form;
    struct ListEvents {
        TDBGridEh* grid;
        Command open;
        void (TMainForm::*title)(TColumnEh*);
    };
    const ListEvents events[] = {
        {form.DBGridInputType, &openInputWindow, &TMainForm::DBGridInputTypeTitleClick},
        {form.DBGridQRRep, &run<&TMainForm::MenuInfoDocShowClick>, &TMainForm::DBGridQRRepTitleClick},
        {form.DBGridChart, &run<&TMainForm::MenuCurInfoDecClick>, &TMainForm::DBGridChartTitleClick},
    };
    for (const ListEvents& e : events) {
        e.grid->OnDblClick = [f, open = e.open] { GuardedCall([&] { open(*f); }); };
        e.grid->OnTitleClick = [f, title = e.title](TColumnEh* c) { GuardedCall([&] { (f->*title)(c); }); };
        e.grid->OnEnter = [f] { f->SetKeyboardLayout(); };
    }
    QObject::connect(form.Splitter7, &QSplitter::splitterMoved, f, [f] { GuardedCall([f] { f->Splitter7Moved(); }); });

    // Panel9's resizes lay out the lists' columns.
    class ResizeWatcher : public QObject {
    public:
        ResizeWatcher(TMainForm* form) : QObject(form->Panel9), form_(form) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Resize && watched == form_->Panel9)
                form_->Panel9Resize();
            return false;
        }

    private:
        TMainForm* form_;
    };
    form.Panel9->installEventFilter(new ResizeWatcher(f));
}

struct MenuItemDef {
    const char* name;
    const char* caption;
    Command handler;
    bool designItem;
};

QMenu* buildPopup(TMainForm& form, const char* name, std::initializer_list<MenuItemDef> items)
{
    QMenu* menu = popupMenu(form, name);
    for (const MenuItemDef& i : items)
        command(form, menu, i.name, QString::fromUtf8(i.caption), i.handler, i.designItem);
    return menu;
}

void buildListPopups(TMainForm& form)
{
    TMainForm* f = &form;
    using F = TMainForm;
    form.PopupMenuInputMode = buildPopup(form, "PopupMenuInputMode",
        {{"PopMenuModeInput", "打开录入窗口", &openInputWindow, false},
         {"PopMenuInputDesign", "设计录入窗口", &run<&F::SpeedButtonInputDesignClick>, true},
         {"MenuSaveInputTo", "复制当前录入窗口到...", &run<&F::MenuSaveInputToClick>, true},
         {"MenuItemNewInput", "新建录入窗口", &run<&F::MenuItemNewInputClick>, true},
         {"MenuItemInputRename", "当前录入窗口改名", &run<&F::MenuItemInputRenameClick>, true},
         {"MenuItemDeleteInput", "删除当前录入窗口", &run<&F::MenuItemDeleteInputClick>, true}});
    form.PopupMenuReport = buildPopup(form, "PopupMenuReport",
        {{"PopMenuInfoDocShow", "打开报表", &run<&F::MenuInfoDocShowClick>, false},
         {"MenuItemPrintAll", "打印所有记录", &run<&F::MenuItemPrintAllClick>, false},
         {"PopMenuInfoEdit", "修改报表", &run<&F::MenuInfoEditClick>, true},
         {"MenuSaveQrepTo", "复制当前报表到...", &run<&F::MenuSaveQrepToClick>, true},
         {"MenuItemNewReport", "新建报表", &run<&F::MenuItemNewReportClick>, true},
         {"PopMenuGridToRep", "根据当前表格生成报表", &run<&F::ToolButtonGridToRepClick>, true},
         {"MenuItemReportRename", "当前报表改名", &run<&F::MenuItemReportRenameClick>, true},
         {"MenuItemDeleteReport", "删除当前报表", &run<&F::MenuItemDeleteReportClick>, true}});
    form.PopupMenuChart = buildPopup(form, "PopupMenuChart",
        {{"PopMenuCurInfoDec", "打开信息分析", &run<&F::MenuCurInfoDecClick>, false},
         {"MenuItemNewChart", "新建信息分析", &run<&F::MenuItemNewChartClick>, true},
         {"MenuSaveChartTo", "复制当前分析到...", &run<&F::MenuSaveChartToClick>, true},
         {"MenuItemChartRename", "当前信息分析改名", &run<&F::MenuItemChartRenameClick>, true},
         {"MenuItemDeleteChart", "删除当前信息分析", &run<&F::MenuItemDeleteChartClick>, true}});

    const std::tuple<TDBGridEh*, QMenu*, void (TMainForm::*)()> lists[] = {
        {form.DBGridInputType, form.PopupMenuInputMode, &TMainForm::PopupMenuInputModePopup},
        {form.DBGridQRRep, form.PopupMenuReport, &TMainForm::PopupMenuReportPopup},
        {form.DBGridChart, form.PopupMenuChart, &TMainForm::PopupMenuChartPopup},
    };
    for (const auto& [grid, menu, popup] : lists) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(grid, &QWidget::customContextMenuRequested, f,
                         [f, grid = grid, menu = menu, popup = popup](const QPoint& pos) {
                             if (GuardedCall([&] { (f->*popup)(); }))
                                 menu->popup(grid->viewport()->mapToGlobal(pos));
                         });
    }
}

void buildToolButtons(TMainForm& form)
{
    TMainForm* f = &form;
    QToolBar* bar = form.ToolBarMainForm;
    bar->addSeparator();
    auto button = [&](const char* name, const QString& caption, void (TMainForm::*handler)()) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        form.ConnectCommand(a, [f, handler] { (f->*handler)(); });
        return a;
    };
    form.SpeedButtonModeInput = button("SpeedButtonModeInput", QStringLiteral("录入窗口"),
                                       &TMainForm::SpeedButtonModeInputClick);
    form.SpeedButtonInputDesign = button("SpeedButtonInputDesign", QStringLiteral("模式设计"),
                                         &TMainForm::SpeedButtonInputDesignClick);
    form.SpeedButtonQRepDisp = button("SpeedButtonQRepDisp", QStringLiteral("信息打印"),
                                      &TMainForm::SpeedButtonQRepDispClick);
    form.SpeedButtonQRepEdit = button("SpeedButtonQRepEdit", QStringLiteral("打印设计"), &TMainForm::MenuInfoEditClick);
    form.SpeedButtonQRChart = button("SpeedButtonQRChart", QStringLiteral("信息分析"),
                                     &TMainForm::SpeedButtonQRChartClick);

    const std::tuple<QMenu**, const char*, void (TMainForm::*)(), void (TMainForm::*)(QAction*)> menus[] = {
        {&form.PopupMenuInputForm, "PopupMenuInputForm", &TMainForm::PopupMenuInputFormPopup,
         &TMainForm::PopupMenuItemInputFormClick},
        {&form.PopupMenuPrintRpt, "PopupMenuPrintRpt", &TMainForm::PopupMenuPrintRptPopup,
         &TMainForm::PopupMenuItemPrintRptClick},
        {&form.PopupMenuChartForm, "PopupMenuChartForm", &TMainForm::PopupMenuChartFormPopup,
         &TMainForm::PopupMenuItemChartFormClick},
    };
    for (const auto& [slot, name, popup, click] : menus) {
        QMenu* menu = popupMenu(form, name);
        *slot = menu;
        QObject::connect(menu, &QMenu::aboutToShow, f, [f, popup = popup] { GuardedCall([&] { (f->*popup)(); }); });
        QObject::connect(menu, &QMenu::triggered, f,
                         [f, click = click](QAction* item) { GuardedCall([&] { (f->*click)(item); }); });
    }
}

void connectMainMenu(TMainForm& form)
{
    TMainForm* f = &form;
    const std::pair<QAction*, void (TMainForm::*)()> items[] = {
        {form.MemuInputDesign, &TMainForm::SpeedButtonInputDesignClick},
        {form.MainMenuNewInput, &TMainForm::MenuItemNewInputClick},
        {form.MainMenuSaveInputTo, &TMainForm::MenuSaveInputToClick},
        {form.MainMenuInputRename, &TMainForm::MenuItemInputRenameClick},
        {form.MainMenuDeleteInput, &TMainForm::MenuItemDeleteInputClick},
        {form.MenuInfoDocShow, &TMainForm::MenuInfoDocShowClick},
        {form.MenuInfoEdit, &TMainForm::MenuInfoEditClick},
        {form.MainMenuNewReport, &TMainForm::MenuItemNewReportClick},
        {form.MenuGridToRep, &TMainForm::ToolButtonGridToPrintClick},
        {form.MainMenuSaveQRepTo, &TMainForm::MenuSaveQrepToClick},
        {form.MainMenuReportRename, &TMainForm::MenuItemReportRenameClick},
        {form.MainMenuDeleteReport, &TMainForm::MenuItemDeleteReportClick},
        {form.MenuCurInfoDec, &TMainForm::MenuCurInfoDecClick},
        {form.MenuNewChart, &TMainForm::MenuNewChartClick},
        {form.MainMenuSaveChartTo, &TMainForm::MenuSaveChartToClick},
        {form.MainMenuChartRename, &TMainForm::MenuItemChartRenameClick},
        {form.MainMenuDeleteChart, &TMainForm::MenuItemDeleteChartClick},
    };
    for (const auto& [item, handler] : items)
        form.ConnectCommand(item, [f, handler = handler] { (f->*handler)(); });
}
}  // namespace

void SetupNodeObjectCommands(TMainForm& form)
{
    buildLists(form);
    buildListPopups(form);
    buildToolButtons(form);
    connectMainMenu(form);
}
