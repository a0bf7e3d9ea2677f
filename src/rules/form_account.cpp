/*
 * Edits trees of processing nodes and runs them. Choosing a group builds the tree, and selecting a
 * node filters the shared TableFieldOption dataset down to that node's row, which the memos, the
 * node storing code and the run code then work on. Selection changes and direct SQL updates
 * therefore post a pending edit first, and the SQL paths requery the datasets afterwards. A run
 * walks the tree depth first, selecting a node, reconnecting the data module's outgoing
 * connections and executing SQL batches or value moves. RunProcessingGroup drives the same window
 * as a small progress strip: prepare, show, select the group, build the tree, run, release.
 */
#include "rules/form_account.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "rules/rules_controller.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_memo.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "core/sql_proc_list.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

// The window currently in use, or null. FormClose and the destructor clear it, and
// RunProcessingGroup reads it to decide whether to refuse, reuse or create a window.
TFormAccount* FormAccount = nullptr;

namespace {
// A narrow literal with non-Latin text, so PrepareAsStrip has to read it with fromUtf8;
// fromLatin1, as used for the object names here, would garble it.
const char* const kStripCaption = " 正在处理，请稍候...";

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The width follows the 20 character minimum below instead of the longest entry, so a long
    // connection string in a list can't stretch the pane.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(20);
    return c;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Gives callers a reference they needn't test: without a data module it throws instead of
// returning null. postPendingNodeEdit tests DataMdl itself because it must stay quiet in that
// case.
TDataMdl& dataModule()
{
    if (!DataMdl)
        throw EDatabaseError(QStringLiteral("no data module"));
    return *DataMdl;
}

// A grid and its navigator over one data source, the given columns in order.
void bindGrid(TDBGridEh* grid, TDBNavigator* navigator, TDataSource* source, const QStringList& columns)
{
    // The grid must come from addGridWithNavigator, which gives it a DataSetGridModel; the cast
    // yields null for another model type.
    auto* model = qobject_cast<DataSetGridModel*>(grid->model());
    model->setDataSource(source);
    // FormShow binds the grids again on a repeated call, so the old columns go first or they would
    // appear twice.
    grid->Columns.Clear();
    for (const QString& c : columns)
        grid->Columns.Add()->SetFieldName(c);
    navigator->SetDataSource(source);
}

// A record navigator above a grid on the layout's page. The grid's model is
// created before the grid, so it is freed before the grid.
void addGridWithNavigator(QVBoxLayout* layout, const char* navigatorName, TDBNavigator*& navigator,
                          const char* gridName, TDBGridEh*& grid, int stretch)
{
    // The layout must already be installed on its page, since parentWidget() is null for a layout
    // without a widget. Both callers construct the layout with the page as parent.
    QWidget* page = layout->parentWidget();
    navigator = new TDBNavigator(page);
    navigator->setObjectName(QString::fromLatin1(navigatorName));
    layout->addWidget(navigator);
    auto* model = new DataSetGridModel(page);
    grid = new TDBGridEh(page);
    grid->setModel(model);
    grid->setObjectName(QString::fromLatin1(gridName));
    layout->addWidget(grid, stretch);
}

// Any type other than kOptionTypeSQL gets the arrow pair, the same two-way split that
// TreeViewOptionGroupChange uses to pick the page. The second pixmap of a pair is shown while the
// node is selected.
QIcon nodeIcon(const QString& type)
{
    QStyle* style = QApplication::style();
    QIcon icon;
    const bool sql = type == kOptionTypeSQL;
    icon.addPixmap(style->standardIcon(sql ? QStyle::SP_FileIcon : QStyle::SP_ArrowRight).pixmap(16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(sql ? QStyle::SP_FileDialogDetailedView : QStyle::SP_MediaPlay).pixmap(16),
                   QIcon::Selected);
    return icon;
}

// The ID and the type travel in item data roles, and later code finds the node's row through the
// ID role, not through the caption. The item belongs to no tree yet, so filling it emits no
// itemChanged.
QTreeWidgetItem* makeItem(const OptionNode& n)
{
    auto* item = new QTreeWidgetItem(QStringList{n.OptionName});
    item->setData(0, OptionIdRole, n.ID);
    item->setData(0, OptionTypeRole, n.OptionType);
    item->setIcon(0, nodeIcon(n.OptionType));
    return item;
}

// Attaches the nodes in vector order and recurses into a node's children before going on to its
// next sibling.
void addChildren(QTreeWidgetItem* parent, const std::vector<OptionNode>& nodes)
{
    for (const OptionNode& n : nodes) {
        QTreeWidgetItem* item = makeItem(n);
        parent->addChild(item);
        addChildren(item, n.Children);
    }
}

// Every item of the tree, depth first from the roots.
QList<QTreeWidgetItem*> itemsInOrder(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> out;
    // A std::function is used because the lambda has to call itself by name. The result is a
    // snapshot, so callers may change the current item while looping over it.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
        out << i;
        for (int c = 0; c < i->childCount(); ++c)
            walk(i->child(c));
    };
    for (int r = 0; r < tree->topLevelItemCount(); ++r)
        walk(tree->topLevelItem(r));
    return out;
}

// An item counts as below itself, so a drop onto itself is refused by the same test. With A > B >
// C, isBelow(C, A) climbs C, B, A and is true, while isBelow(A, C) climbs from A to null and is
// false.
bool isBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (const QTreeWidgetItem* p = item; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

// Connects a connection of the data module to `text`, or to the library's
// connection when it is empty.
void reconnect(TADOConnection& connection, const QString& text)
{
    TDataMdl& dm = dataModule();
    // ADO refuses a new connection string on an open connection, so the order is close, set, open.
    connection.Close();
    // Text made only of blanks counts as empty too. Other text is passed on untrimmed.
    connection.setConnectionString(text.trimmed().isEmpty() ? dm.ADOConnection->ConnectionString() : text);
    connection.Open();
}

// Reads a column of the current row and answers an empty string for a null, closed or empty
// dataset, an unknown column or a NULL value. Callers therefore can't tell NULL from blank text.
QString fieldText(TDataSet* ds, const char* column)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    TField* f = ds->FindField(QString::fromLatin1(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}
}  // namespace

// ---------------------------------------------------------------- TOptionTreeView

TOptionTreeView::TOptionTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    // Clicks and keys never open an editor; renaming starts only through the explicit editItem
    // call in MenuRenameNodeClick.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Accepts a drag over free space, which makes the node a root, and over nodes outside the dragged
// subtree. The base class isn't called, so this test alone decides what the pointer shows.
void TOptionTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    if (event->source() == this && dragged && (!target || !isBelow(target, dragged)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOptionTreeView::dropEvent(QDropEvent* event)
{
    // The window moves the row and the item; the view's own move is not used.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // Pressing the mouse on an item to drag it also makes it current, so the current item is the
    // dragged one.
    QTreeWidgetItem* dragged = currentItem();
    // After an internal move Qt removes the source rows if the drag ends as a move action. The
    // handler relocates the same item itself, so reporting IgnoreAction keeps Qt from deleting it
    // afterwards.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (event->source() == this && dragged && OnDragDrop)
        GuardedCall([&] { OnDragDrop(dragged, target); });
}

// ---------------------------------------------------------------- TConnectionMemo

TConnectionMemo::TConnectionMemo(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Edit = new QPlainTextEdit(this);
    Edit->setMaximumHeight(60);
    layout->addWidget(Edit);
    // The inner editor holds the focus, not this widget, so leaving the memo can only be noticed
    // by filtering the editor's events.
    Edit->installEventFilter(this);
    // textChanged also fires when SetFullText fills the editor; loading_ keeps that from counting
    // as typing.
    connect(Edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            changed_ = true;
    });
}

// Untouched text is returned exactly as it was set, without passing through the masked display.
// After typing, the shown text is combined with full_, so the masked parts can be restored from
// the value set last.
QString TConnectionMemo::FullText() const
{
    return changed_ ? UnmaskConnectionString(Edit->toPlainText(), full_) : full_;
}

// Shows the masked form and keeps the full one. setPlainText emits textChanged before it returns,
// so loading_ has to be set around it, and changed_ is cleared last to mark the text as unedited.
void TConnectionMemo::SetFullText(const QString& text)
{
    full_ = text;
    loading_ = true;
    Edit->setPlainText(RedactCredentials(text));
    loading_ = false;
    changed_ = false;
}

// Leaving the editor calls OnExit only after typing, so a mere visit writes nothing. A successful
// store reloads the memo through SetFullText, which clears changed_ and keeps the next exit quiet.
// The event still goes on to the editor.
bool TConnectionMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit && event->type() == QEvent::FocusOut && changed_ && OnExit)
        OnExit();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TFormAccount

TFormAccount::TFormAccount(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAccount"));
    setWindowTitle(QStringLiteral("计算处理窗口"));
    buildControls();
    resize(960, 640);
}

TFormAccount::~TFormAccount()
{
    // FormClose may have cleared the pointer already and another window may have taken its place,
    // so only a pointer to this window is reset.
    if (FormAccount == this)
        FormAccount = nullptr;
}

// Creates the widgets and connects the events, but touches no data: binding to the datasets is
// left to FormShow. The tree, the right pane and the bar start disabled or hidden, and these
// states are read later as flags.
void TFormAccount::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    SplitterX = new QSplitter(Qt::Horizontal, this);
    SplitterX->setObjectName(QStringLiteral("SplitterX"));
    layout->addWidget(SplitterX, 1);

    // Left pane.
    Panel1 = new QWidget(SplitterX);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(2, 2, 2, 2);
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(label(QStringLiteral("处理组："), Panel1));
    ComboBoxOptionGroups = combo("ComboBoxOptionGroups", Panel1);
    groupRow->addWidget(ComboBoxOptionGroups, 1);
    ButtonAddOptionGroup = button(QStringLiteral("增加"), "ButtonAddOptionGroup", Panel1);
    ButtonRemoveOptionGroup = button(QStringLiteral("删除"), "ButtonRemoveOptionGroup", Panel1);
    groupRow->addWidget(ButtonAddOptionGroup);
    groupRow->addWidget(ButtonRemoveOptionGroup);
    left->addLayout(groupRow);
    TreeViewOptionGroup = new TOptionTreeView(Panel1);
    TreeViewOptionGroup->setObjectName(QStringLiteral("TreeViewOptionGroup"));
    TreeViewOptionGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    // An enabled tree means that a group has been loaded. insertNode and the delete handlers
    // return early while it is disabled.
    TreeViewOptionGroup->setEnabled(false);
    left->addWidget(TreeViewOptionGroup, 1);
    ButtonExeTree = button(QStringLiteral("执行处理树"), "ButtonExeTree", Panel1);
    ButtonExeNode = button(QStringLiteral("执行当前节点"), "ButtonExeNode", Panel1);
    ButtonExeNodeAndChild = button(QStringLiteral("执行当前节点和子节点"), "ButtonExeNodeAndChild", Panel1);
    for (QPushButton* b : {ButtonExeTree, ButtonExeNode, ButtonExeNodeAndChild})
        left->addWidget(b);

    // Right pane.
    Panel2 = new QWidget(SplitterX);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // An enabled right pane means that a node is selected; storeNodeText refuses to write while it
    // is disabled.
    Panel2->setEnabled(false);
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(2, 2, 2, 2);
    PageControlNode = new QTabWidget(Panel2);
    PageControlNode->setObjectName(QStringLiteral("PageControlNode"));
    right->addWidget(PageControlNode);

    auto* sqlPage = new QWidget(PageControlNode);
    sqlPage->setObjectName(QStringLiteral("TabSheetSQL"));
    auto* sql = new QVBoxLayout(sqlPage);
    sql->addWidget(label(QStringLiteral("SQL语句："), sqlPage));
    DBMemoSQL = new TDBMemo(sqlPage);
    DBMemoSQL->setObjectName(QStringLiteral("DBMemoSQL"));
    sql->addWidget(DBMemoSQL, 3);
    sql->addWidget(label(QStringLiteral("数据源连接（空为当前信息库）："), sqlPage));
    DBMemoSQLConn = new TConnectionMemo(sqlPage);
    DBMemoSQLConn->setObjectName(QStringLiteral("DBMemoSQLConn"));
    sql->addWidget(DBMemoSQLConn);
    auto* connRow = new QHBoxLayout;
    connRow->addWidget(label(QStringLiteral("备选连接列表"), sqlPage));
    ComboBoxsQL = combo("ComboBoxsQL", sqlPage);
    connRow->addWidget(ComboBoxsQL, 1);
    ButtonAllNodesConn = button(QStringLiteral("复制到整个运算树"), "ButtonAllNodesConn", sqlPage);
    connRow->addWidget(ButtonAllNodesConn);
    sql->addLayout(connRow);
    sql->addWidget(label(QStringLiteral("参数来源："), sqlPage));
    addGridWithNavigator(sql, "DBNavigatorSQLParams", DBNavigatorSQLParams, "DBGridSQLParams", DBGridSQLParams, 2);
    // This page must stay at index 0 and the extract page at index 1, because
    // TreeViewOptionGroupChange switches between them by number.
    PageControlNode->addTab(sqlPage, QStringLiteral("SQL语句处理"));

    auto* movePage = new QWidget(PageControlNode);
    movePage->setObjectName(QStringLiteral("TabSheetExtract"));
    auto* moves = new QVBoxLayout(movePage);
    // Builds the same caption, memo and list block twice, for source and target. The members are
    // passed by reference so that the lambda can assign them.
    auto connectionRow = [&](const QString& caption, TConnectionMemo*& memo, const char* memoName, QComboBox*& list,
                             const char* listName) {
        moves->addWidget(label(caption, movePage));
        memo = new TConnectionMemo(movePage);
        memo->setObjectName(QString::fromLatin1(memoName));
        moves->addWidget(memo);
        auto* row = new QHBoxLayout;
        row->addWidget(label(QStringLiteral("备选连接列表"), movePage));
        list = combo(listName, movePage);
        row->addWidget(list, 1);
        moves->addLayout(row);
    };
    connectionRow(QStringLiteral("源数据连接（空为当前信息库）："), DBMemoResourceConn, "DBMemoResourceConn",
                  ComboBoxSource, "ComboBoxSource");
    connectionRow(QStringLiteral("目标数据连接（空为当前信息库）："), DBMemoTargetConn, "DBMemoTargetConn",
                  ComboBoxTarget, "ComboBoxTarget");
    moves->addWidget(label(QStringLiteral("数据析取："), movePage));
    addGridWithNavigator(moves, "DBNavigatorFieldValueMove", DBNavigatorFieldValueMove, "DBGridFieldValueMove",
                         DBGridFieldValueMove, 1);
    PageControlNode->addTab(movePage, QStringLiteral("数据析取"));
    SplitterX->setStretchFactor(1, 1);

    PaneProgressBar = new QProgressBar(this);
    PaneProgressBar->setObjectName(QStringLiteral("PaneProgressBar"));
    PaneProgressBar->setValue(0);
    // The explicit hide is what RunsAsStrip tests, so the bar must stay hidden when the window is
    // used for editing.
    PaneProgressBar->hide();
    layout->addWidget(PaneProgressBar);

    // The tree's popup menu.
    PopupMenuTree = new QMenu(this);
    PopupMenuTree->setObjectName(QStringLiteral("PopupMenuTree"));
    // The handler pointer is captured by value in the slot because the slot outlives this call.
    auto item = [this](const char* name, const QString& caption, void (TFormAccount::*handler)()) {
        QAction* a = PopupMenuTree->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { GuardedCall([&] { (this->*handler)(); }); });
        return a;
    };
    MenuInsertNode = item("MenuInsertNode", QStringLiteral("插入处理节点（&B）"), &TFormAccount::MenuInsertNodeClick);
    MenuInsertChildNode =
        item("MenuInsertChildNode", QStringLiteral("插入处理子节点(&C)"), &TFormAccount::MenuInsertChildNodeClick);
    MenuInsertExtract = item("MenuInsertExtract", QStringLiteral("插入析取节点(T)"), &TFormAccount::MenuInsertExtractClick);
    MenuInsertChildExtract =
        item("MenuInsertChildExtract", QStringLiteral("插入析取子节点(B)"), &TFormAccount::MenuInsertChildExtractClick);
    PopupMenuTree->addSeparator();
    MenuDeleteNode =
        item("MenuDeleteNode", QStringLiteral("删除当前节点及其子节点(&T)"), &TFormAccount::MenuDeleteNodeClick);
    MenuDeleteChildren = item("MenuDeleteChildren", QStringLiteral("删除子节点(&B)"), &TFormAccount::MenuDeleteChildrenClick);
    PopupMenuTree->addSeparator();
    MenuRenameNode = item("MenuRenameNode", QStringLiteral("节点改名(&R)"), &TFormAccount::MenuRenameNodeClick);

    // Events.
    auto guarded = [this](void (TFormAccount::*handler)()) {
        // Wraps a handler without arguments for connect. Qt drops surplus signal arguments, such
        // as the checked flag of clicked or the index of activated.
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    connect(ButtonExeTree, &QPushButton::clicked, this, guarded(&TFormAccount::ButtonExeTreeClick));
    connect(ButtonExeNode, &QPushButton::clicked, this, guarded(&TFormAccount::ButtonExeNodeClick));
    connect(ButtonExeNodeAndChild, &QPushButton::clicked, this, guarded(&TFormAccount::ButtonExeNodeAndChildClick));
    connect(ButtonAddOptionGroup, &QPushButton::clicked, this, guarded(&TFormAccount::ButtonAddOptionGroupClick));
    connect(ButtonRemoveOptionGroup, &QPushButton::clicked, this, guarded(&TFormAccount::ButtonRemoveOptionGroupClick));
    connect(ButtonAllNodesConn, &QPushButton::clicked, this, guarded(&TFormAccount::ButtonAllNodesConnClick));
    // activated fires only when the user picks an entry, not on setCurrentIndex. Filling the list
    // in FormShow therefore builds no tree, and code that sets the index must call
    // CreateOptionTree itself.
    connect(ComboBoxOptionGroups, qOverload<int>(&QComboBox::activated), this,
            guarded(&TFormAccount::ComboBoxOptionGroupsChange));
    connect(ComboBoxsQL, qOverload<int>(&QComboBox::activated), this, guarded(&TFormAccount::ComboBoxsQLClick));
    connect(ComboBoxSource, qOverload<int>(&QComboBox::activated), this, guarded(&TFormAccount::ComboBoxSourceClick));
    connect(ComboBoxTarget, qOverload<int>(&QComboBox::activated), this, guarded(&TFormAccount::ComboBoxTargetClick));
    connect(TreeViewOptionGroup, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        GuardedCall([&] { TreeViewOptionGroupChange(current); });
    });
    // A right click first makes the node under the pointer current, because the menu handlers act
    // on the current item. On free space the earlier selection stays.
    connect(TreeViewOptionGroup, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* at = TreeViewOptionGroup->itemAt(pos))
            TreeViewOptionGroup->setCurrentItem(at);
        PopupMenuTree->popup(TreeViewOptionGroup->viewport()->mapToGlobal(pos));
    });
    // itemChanged reports any change of an item's data or flags. Only an item made editable by
    // MenuRenameNodeClick is being renamed, so the flag sorts out the rest.
    connect(TreeViewOptionGroup, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (item->flags() & Qt::ItemIsEditable)
            GuardedCall([&] { TreeViewOptionGroupEdited(item, item->text(0)); });
    });
    // No guard is needed here, since dropEvent already makes this call through GuardedCall.
    TreeViewOptionGroup->OnDragDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
        TreeViewOptionGroupDragDrop(dragged, target);
    };
    // The closure keeps the column pointer for as long as the memo lives, so the name must be a
    // string literal or something equally lasting.
    auto storeOnExit = [this](TConnectionMemo* memo, const char* column) {
        memo->OnExit = [this, memo, column] { GuardedCall([&] { storeNodeText(column, memo->FullText()); }); };
    };
    storeOnExit(DBMemoSQLConn, "SQLConn");
    storeOnExit(DBMemoResourceConn, "ResourceConn");
    storeOnExit(DBMemoTargetConn, "TargetConn");
    // Entering the statement memo or the parameter grid switches to the chosen input method.
    DBMemoSQL->installEventFilter(this);
    DBGridSQLParams->OnEnter = [] {
        if (MainFormFrame())
            MainFormFrame()->SetKeyboardLayout();
    };
}

TADOConnection& TFormAccount::library() const
{
    return *dataModule().ADOConnection;
}

// ActivationChange arrives both when the window gains and when it loses activation; isActiveWindow
// limits the keyboard switch to gaining it.
void TFormAccount::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && MainFormFrame())
        MainFormFrame()->SetKeyboardLayout();
}

bool TFormAccount::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBMemoSQL && event->type() == QEvent::FocusIn && MainFormFrame())
        MainFormFrame()->SetKeyboardLayout();
    return QDialog::eventFilter(watched, event);
}

// Loads the lists and binds the controls. ButtonRemoveOptionGroupClick calls it again on an open
// window, so its steps must stand repetition. It builds no tree; CreateOptionTree does that once a
// group is chosen.
void TFormAccount::FormShow()
{
    TDataMdl& dm = dataModule();
    TreeViewOptionGroup->clear();
    TDataSet* options = dm.TableFieldOption;
    // Filter and sort are reset while the dataset is closed, so a node filter left from the last
    // selection doesn't limit the reopened rows.
    options->Close();
    options->setFiltered(false);
    options->setFilter(QString());
    options->setSort(QStringLiteral("ID"));
    options->Open();
    // The casts give the list one element type. Tables already open are left alone here; rereading
    // them is the job of requeryNodeTables.
    for (TDataSet* ds : {static_cast<TDataSet*>(dm.TableSQLParam), static_cast<TDataSet*>(dm.ADOTableFieldValueMove)})
        if (!ds->Active())
            ds->Open();
    // Only the statement memo is bound to the dataset. The connection memos show masked text, so
    // they are filled by loadConnectionMemos and written back by storeNodeText.
    DBMemoSQL->SetDataSource(dm.DataSourceFieldOption);
    DBMemoSQL->SetDataField(QStringLiteral("SQL"));
    bindGrid(DBGridSQLParams, DBNavigatorSQLParams, dm.DataSourceSQLParam,
             {QStringLiteral("FieldOptionID"), QStringLiteral("Param"), QStringLiteral("Type"),
              QStringLiteral("TableName"), QStringLiteral("FieldName"), QStringLiteral("Filt")});
    bindGrid(DBGridFieldValueMove, DBNavigatorFieldValueMove, dm.DataSourceFieldValueMove,
             {QStringLiteral("ParentID"), QStringLiteral("STable"), QStringLiteral("SField"), QStringLiteral("SFilt"),
              QStringLiteral("DTable"), QStringLiteral("DField"), QStringLiteral("DFilt")});

    // The choice is carried over by text, as indexes may shift when the list is reread. If the
    // group is gone, findText gives -1 and nothing is chosen.
    const QString chosen = ComboBoxOptionGroups->currentText();
    ComboBoxOptionGroups->clear();
    ComboBoxOptionGroups->addItems(ReadOptionGroups(library()));
    ComboBoxOptionGroups->setCurrentIndex(ComboBoxOptionGroups->findText(chosen));
    fillConnectionLists();
}

void TFormAccount::fillConnectionLists()
{
    // The connections of the tree's nodes, in table order (duplicates kept);
    // the lists show them with their credentials masked.
    QStringList connections;
    // A query of its own reads the list, so the position and filter of the shared datasets are not
    // disturbed.
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT [Connection] FROM [Template] ORDER BY [ID]"));
    q.Open();
    // NULL and empty connections are skipped; an empty entry would offer nothing to pick.
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields[0]->IsNull() && !q.Fields[0]->AsString().isEmpty())
            connections << q.Fields[0]->AsString();
    // The masked text is the caption and the full string is the item data. The click handlers
    // store the data, since storing the caption would write the mask into the row.
    for (QComboBox* list : {ComboBoxsQL, ComboBoxSource, ComboBoxTarget}) {
        list->clear();
        for (const QString& c : connections)
            list->addItem(RedactCredentials(c), c);
        // A combo box selects the first item added to an empty list by itself. Resetting to -1
        // keeps ButtonAllNodesConnClick from taking a connection nobody picked.
        list->setCurrentIndex(-1);
    }
}

// Runs its work once: released_ is set before anything else, so a repeated or nested call returns
// at once.
void TFormAccount::FormClose()
{
    if (released_)
        return;
    released_ = true;
    // A pending edit of the node is written, so nothing typed is lost.
    GuardedCall([this] { postPendingNodeEdit(); });
    // The height tells an editing window from a strip. The default height of 640 passes the test
    // and marks the library as modified, while a strip fixed at 50 by PrepareAsStrip does not.
    if (height() > 400)
        SystemInfo.LibModified = true;
    if (FormAccount == this)
        FormAccount = nullptr;
}

// ---------------------------------------------------------------- the tree

void TFormAccount::CreateOptionTree()
{
    // The pending edit belongs to a node of the old tree, so it is written before that tree goes.
    postPendingNodeEdit();
    // Clearing moves the current item, and with signals live that would run the node handler in
    // the middle of the teardown.
    TreeViewOptionGroup->blockSignals(true);
    TreeViewOptionGroup->clear();
    TreeViewOptionGroup->blockSignals(false);
    Panel2->setEnabled(false);
    // The tree is enabled even when the group has no nodes yet, because insertNode needs it
    // enabled to create the first one.
    TreeViewOptionGroup->setEnabled(true);
    const QString group = ComboBoxOptionGroups->currentIndex() >= 0 ? ComboBoxOptionGroups->currentText() : QString();
    if (group.isEmpty())
        return;
    TreeViewOptionGroup->blockSignals(true);
    for (const OptionNode& root : ReadOptionGroupTree(library(), group)) {
        QTreeWidgetItem* item = makeItem(root);
        TreeViewOptionGroup->addTopLevelItem(item);
        addChildren(item, root.Children);
    }
    TreeViewOptionGroup->expandAll();
    TreeViewOptionGroup->blockSignals(false);
    // The first root is selected silently and the handler is called directly, so it runs exactly
    // once and its exceptions reach the caller instead of the GuardedCall around the signal.
    if (QTreeWidgetItem* first = TreeViewOptionGroup->topLevelItem(0)) {
        TreeViewOptionGroup->blockSignals(true);
        TreeViewOptionGroup->setCurrentItem(first);
        TreeViewOptionGroup->blockSignals(false);
        TreeViewOptionGroupChange(first);
    }
}

void TFormAccount::ComboBoxOptionGroupsChange()
{
    CreateOptionTree();
}

// Writes an open edit or insert of the node row and does nothing in other states or without a data
// module. Call it before the filter moves or rows are changed by SQL, or typed text may be lost.
void TFormAccount::postPendingNodeEdit()
{
    if (!DataMdl)
        return;
    TDataSet* options = DataMdl->TableFieldOption;
    if (options->Active() && (options->State() == dsEdit || options->State() == dsInsert))
        options->Post();
}

// Makes the node's row the one the editors and the run code see. A null node, as reported when the
// tree empties, changes nothing.
void TFormAccount::TreeViewOptionGroupChange(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    Panel2->setEnabled(true);
    // This has to come before the new filter: the edit belongs to the previous node's row, which
    // the filter is about to hide.
    postPendingNodeEdit();
    TDataSet* options = dataModule().TableFieldOption;
    if (!options->Active())
        options->Open();
    // For a node with ID 7 the filter is "ID=7", which leaves one row as long as the IDs are
    // unique.
    options->setFilter(QStringLiteral("ID=%1").arg(Node->data(0, OptionIdRole).toInt()));
    options->setFiltered(true);
    loadConnectionMemos();
    // The page of the node's kind comes to the front.
    PageControlNode->setCurrentIndex(Node->data(0, OptionTypeRole).toString() == kOptionTypeSQL ? 0 : 1);
}

// Refills the connection memos from the current row, or with empty text if there is none. Typed
// text that wasn't stored is replaced, so store it first.
void TFormAccount::loadConnectionMemos()
{
    TDataSet* options = dataModule().TableFieldOption;
    DBMemoSQLConn->SetFullText(fieldText(options, "SQLConn"));
    DBMemoResourceConn->SetFullText(fieldText(options, "ResourceConn"));
    DBMemoTargetConn->SetFullText(fieldText(options, "TargetConn"));
}

// Gives 0 when nothing is selected, the same value that insertNode and the drag handler use as the
// parent ID of a root.
int TFormAccount::SelectedNodeId() const
{
    QTreeWidgetItem* item = TreeViewOptionGroup->currentItem();
    return item ? item->data(0, OptionIdRole).toInt() : 0;
}

// Rows changed through the library connection don't show up in datasets that are already open, so
// they are closed and reopened. The filter still names the old node afterwards; callers that
// change the selection do so after this call.
void TFormAccount::requeryNodeTables()
{
    TDataMdl& dm = dataModule();
    TDataSet* options = dm.TableFieldOption;
    // Saved before the close and put back after the reopen, so the editors stay on the same node.
    const QString filter = options->Filter();
    const bool filtered = options->Filtered();
    options->Close();
    options->Open();
    options->setFilter(filter);
    options->setFiltered(filtered);
    for (TDataSet* ds : {static_cast<TDataSet*>(dm.TableSQLParam), static_cast<TDataSet*>(dm.ADOTableFieldValueMove)}) {
        ds->Close();
        ds->Open();
    }
    loadConnectionMemos();
}

// Writes one column of the selected node's row and saves it at once. Without an open dataset, a
// row or an enabled pane it returns silently.
void TFormAccount::storeNodeText(const char* column, const QString& text)
{
    TDataSet* options = dataModule().TableFieldOption;
    if (!options->Active() || options->IsEmpty() || !Panel2->isEnabled())
        return;
    // An edit already under way, for instance in the statement memo, is continued, so its changes
    // are posted together with this column.
    if (options->State() != dsEdit && options->State() != dsInsert)
        options->Edit();
    options->FieldByName(QString::fromLatin1(column))->setAsString(text);
    options->Post();
    // Shows the stored text in its masked form again and clears the memos' changed marks.
    loadConnectionMemos();
}

// ---------------------------------------------------------------- editing

void TFormAccount::insertNode(bool asChild, const QString& kind)
{
    // Index -1 counts as no group, and a node can't be created without one.
    const QString group = ComboBoxOptionGroups->currentIndex() >= 0 ? ComboBoxOptionGroups->currentText() : QString();
    if (group.isEmpty() || !TreeViewOptionGroup->isEnabled())
        return;
    postPendingNodeEdit();
    QTreeWidgetItem* selected = TreeViewOptionGroup->currentItem();
    // With B selected under A, a plain insert adds the node at the end of A's children and a child
    // insert adds it under B. With nothing selected both make a root with parent ID 0.
    QTreeWidgetItem* parent = asChild ? selected : (selected ? selected->parent() : nullptr);
    const int parentId = parent ? parent->data(0, OptionIdRole).toInt() : 0;
    const QString name = kind == kOptionTypeSQL ? QStringLiteral("SQL语句") : kind;
    OptionNode node;
    // The row is written first, because the tree item needs the ID that the database call returns.
    node.ID = InsertOptionNode(library(), parentId, group, name, kind);
    node.ParentID = parentId;
    node.OptionName = name;
    node.OptionType = kind;
    QTreeWidgetItem* item = makeItem(node);
    TreeViewOptionGroup->blockSignals(true);
    if (parent) {
        parent->addChild(item);
        parent->setExpanded(true);
    } else {
        TreeViewOptionGroup->addTopLevelItem(item);
    }
    TreeViewOptionGroup->blockSignals(false);
    // The reread must come before the selection: setCurrentItem runs the node handler, whose
    // filter on the new ID would find no row in the old data.
    requeryNodeTables();
    TreeViewOptionGroup->setCurrentItem(item);
}

void TFormAccount::MenuInsertNodeClick() { insertNode(false, kOptionTypeSQL); }
void TFormAccount::MenuInsertChildNodeClick() { insertNode(true, kOptionTypeSQL); }
void TFormAccount::MenuInsertExtractClick() { insertNode(false, kOptionTypeExtract); }
void TFormAccount::MenuInsertChildExtractClick() { insertNode(true, kOptionTypeExtract); }

void TFormAccount::deleteRows(const QList<int>& ids)
{
    // A pending edit is written first (it may belong to a row that goes).
    postPendingNodeEdit();
    // Only the table rows go here. The callers remove the tree items and then requery the
    // datasets.
    DeleteOptionNodes(library(), ids);
}

void TFormAccount::MenuDeleteNodeClick()
{
    QTreeWidgetItem* item = TreeViewOptionGroup->currentItem();
    if (!item || !TreeViewOptionGroup->isEnabled())
        return;
    if (MessageBox(QStringLiteral("真的删除选定节点及其子节点吗?"), QStringLiteral("删除节点及其子节点"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int id = item->data(0, OptionIdRole).toInt();
    // The descendants come from the table, not from the tree items. The node's own ID is not
    // counted as given, so it is put in front.
    QList<int> ids = OptionDescendantIds(library(), id);
    ids.prepend(id);
    deleteRows(ids);
    TreeViewOptionGroup->blockSignals(true);
    // Deleting the item also deletes its subtree and detaches it from the tree. Qt then chooses
    // another current item, and that must not run the handler before the datasets are reread.
    delete item;
    TreeViewOptionGroup->blockSignals(false);
    requeryNodeTables();
    // The signal for the new current item was blocked, so its handler is called by hand. With the
    // last node gone, the pane is disabled and nothing more can be stored.
    if (QTreeWidgetItem* current = TreeViewOptionGroup->currentItem())
        TreeViewOptionGroupChange(current);
    else
        Panel2->setEnabled(false);
}

void TFormAccount::MenuDeleteChildrenClick()
{
    QTreeWidgetItem* item = TreeViewOptionGroup->currentItem();
    if (!item || !TreeViewOptionGroup->isEnabled())
        return;
    if (MessageBox(QStringLiteral("真的删除选定节点的子节点吗?"), QStringLiteral("删除子节点"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    deleteRows(OptionDescendantIds(library(), item->data(0, OptionIdRole).toInt()));
    TreeViewOptionGroup->blockSignals(true);
    // takeChildren hands ownership to the caller, so the items have to be deleted here; their own
    // subtrees go with them.
    qDeleteAll(item->takeChildren());
    TreeViewOptionGroup->setCurrentItem(item);
    TreeViewOptionGroup->blockSignals(false);
    requeryNodeTables();
    TreeViewOptionGroupChange(item);
}

void TFormAccount::MenuRenameNodeClick()
{
    QTreeWidgetItem* item = TreeViewOptionGroup->currentItem();
    if (!item)
        return;
    // setFlags emits itemChanged, and with the editable flag already set the slot would take that
    // for a finished rename. The block keeps it silent until the user really ends the edit.
    TreeViewOptionGroup->blockSignals(true);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    TreeViewOptionGroup->blockSignals(false);
    // Returns at once. The new caption arrives later through itemChanged, which leads to
    // TreeViewOptionGroupEdited.
    TreeViewOptionGroup->editItem(item, 0);
}

void TFormAccount::TreeViewOptionGroupEdited(QTreeWidgetItem* Node, const QString& S)
{
    // Taking the flag away ends the rename. It is done silently, as setFlags would otherwise emit
    // another itemChanged.
    TreeViewOptionGroup->blockSignals(true);
    Node->setFlags(Node->flags() & ~Qt::ItemIsEditable);
    TreeViewOptionGroup->blockSignals(false);
    // storeNodeText writes to the filtered row. If the user ended the edit by clicking another
    // node, the renamed one must become current first or its name would land in the wrong row.
    if (Node != TreeViewOptionGroup->currentItem())
        TreeViewOptionGroup->setCurrentItem(Node);
    storeNodeText("OptionName", S);
}

void TFormAccount::TreeViewOptionGroupDragDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target)
{
    if (!Dragged || (Target && isBelow(Target, Dragged)))
        return;  // onto itself or below itself: nothing changes
    // Posting comes before the direct UPDATE, so the dataset holds no open edit when
    // requeryNodeTables closes it.
    postPendingNodeEdit();
    // A drop on free space has no target and gives parent 0, a root. Only the dragged row changes:
    // its descendants refer to it by ID and move along.
    const int parentId = Target ? Target->data(0, OptionIdRole).toInt() : 0;
    library().Execute(QStringLiteral("UPDATE [FieldOption] SET [ParentID]=:P WHERE [ID]=:ID"),
                      {{"P", parentId}, {"ID", Dragged->data(0, OptionIdRole).toInt()}});
    TreeViewOptionGroup->blockSignals(true);
    // Qt ignores an attempt to add an item that still belongs to a tree or parent, so it is
    // detached first. Neither removeChild nor takeTopLevelItem deletes it.
    QTreeWidgetItem* oldParent = Dragged->parent();
    if (oldParent)
        oldParent->removeChild(Dragged);
    else
        TreeViewOptionGroup->takeTopLevelItem(TreeViewOptionGroup->indexOfTopLevelItem(Dragged));
    if (Target) {
        Target->addChild(Dragged);
        Target->setExpanded(true);
    } else {
        TreeViewOptionGroup->addTopLevelItem(Dragged);
    }
    TreeViewOptionGroup->setCurrentItem(Dragged);
    TreeViewOptionGroup->blockSignals(false);
    requeryNodeTables();
    // The selection was set with signals blocked, so the filter and the memos are brought up to
    // date here, after the reread.
    TreeViewOptionGroupChange(Dragged);
}

// ---------------------------------------------------------------- groups and connections

void TFormAccount::ButtonAddOptionGroupClick()
{
    QString name;
    if (!InputQuery(QStringLiteral("输入处理组名称"), QStringLiteral("请为新处理树输入一个名称：    "), name))
        return;
    if (name.isEmpty())
        return;
    // A name that already exists selects that group. A new one is added to the list only; it
    // reaches the table when insertNode writes the first node with it.
    int index = ComboBoxOptionGroups->findText(name);
    if (index < 0) {
        ComboBoxOptionGroups->addItem(name);
        index = ComboBoxOptionGroups->count() - 1;
    }
    // Setting the index doesn't emit activated, so the tree has to be built by the next call.
    ComboBoxOptionGroups->setCurrentIndex(index);
    CreateOptionTree();
}

void TFormAccount::ButtonRemoveOptionGroupClick()
{
    if (ComboBoxOptionGroups->currentIndex() < 0)
        return;
    if (MessageBox(QStringLiteral("确定删除当前运算树吗"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    postPendingNodeEdit();
    DeleteOptionGroup(library(), ComboBoxOptionGroups->currentText());
    TreeViewOptionGroup->blockSignals(true);
    TreeViewOptionGroup->clear();
    TreeViewOptionGroup->blockSignals(false);
    TreeViewOptionGroup->setEnabled(false);
    Panel2->setEnabled(false);
    // FormShow restores the group by its text. Dropping the choice first leaves it an empty text,
    // so no group is selected after the reload.
    ComboBoxOptionGroups->setCurrentIndex(-1);
    FormShow();
}

void TFormAccount::ComboBoxsQLClick()
{
    if (ComboBoxsQL->currentIndex() < 0)
        return;
    // The item data holds the full connection; the caption is masked.
    storeNodeText("SQLConn", ComboBoxsQL->currentData().toString());
    DBMemoSQL->document()->setModified(false);
}

void TFormAccount::ComboBoxSourceClick()
{
    if (ComboBoxSource->currentIndex() >= 0)
        storeNodeText("ResourceConn", ComboBoxSource->currentData().toString());
}

void TFormAccount::ComboBoxTargetClick()
{
    if (ComboBoxTarget->currentIndex() >= 0)
        storeNodeText("TargetConn", ComboBoxTarget->currentData().toString());
}

void TFormAccount::ButtonAllNodesConnClick()
{
    // Without a choice the data is invalid and becomes an empty string, which reconnect later
    // takes as the library's connection.
    const QString connection = ComboBoxsQL->currentData().toString().trimmed();
    for (QTreeWidgetItem* item : itemsInOrder(TreeViewOptionGroup)) {
        // Signals stay live on purpose: the handler filters the dataset to this node, so the test
        // and the store below work on its row. Nodes with a blank statement keep their connection.
        TreeViewOptionGroup->setCurrentItem(item);
        if (!fieldText(dataModule().TableFieldOption, "SQL").trimmed().isEmpty())
            storeNodeText("SQLConn", connection);
    }
    if (!RunsAsStrip())
        MessageBox(QStringLiteral("当前处理树数据源连接设置完毕"), QStringLiteral("设置连接"), MB_OK);
}

// ---------------------------------------------------------------- running

bool TFormAccount::RunsAsStrip() const
{
    // isHidden looks only at the bar's own explicit state. isVisible would be false until the
    // window itself is shown, although PrepareAsStrip has already turned it into a strip.
    return !PaneProgressBar->isHidden();
}

void TFormAccount::beforeRun()
{
    // A run may change the tables shown and reconnects the node's connection.
    TDataMdl& dm = dataModule();
    // OptionCurNode reads statements from the dataset, so text still being typed must be posted to
    // take part in the run.
    postPendingNodeEdit();
    if (dm.Tabledoc->Active()) {
        dm.Tabledoc->Close();
        if (MainFormFrame())
            MainFormFrame()->DeleteExistDetailTable();
    }
}

// Steps the bar by one node. repaint draws at once, where an ordinary update would wait for the
// event loop that the run is holding up.
void TFormAccount::advanceProgress()
{
    PaneProgressBar->setValue(PaneProgressBar->value() + 1);
    if (RunsAsStrip() && isVisible()) {
        PaneProgressBar->repaint();
        // Let the strip be drawn; input stays with the run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TFormAccount::ButtonExeTreeClick()
{
    beforeRun();
    // The bar is reset also when a failing node ends the run.
    struct ResetBar {
        QProgressBar* bar;
        // Works on the stack's unwinding, so it runs on a normal return and on an exception alike.
        ~ResetBar() { bar->setValue(0); }
    } reset{PaneProgressBar};
    // The maximum is the node count: a root with two children gives 3, and the bar moves through
    // 1, 2 and 3. For an empty tree 1 is used, since a range of 0 to 0 turns QProgressBar into a
    // busy indicator.
    PaneProgressBar->setMaximum(std::max(1, int(itemsInOrder(TreeViewOptionGroup).size())));
    PaneProgressBar->setValue(0);
    // The roots are gathered before the first one runs, so the loop doesn't depend on the tree's
    // state during the run.
    QList<QTreeWidgetItem*> roots;
    for (int i = 0; i < TreeViewOptionGroup->topLevelItemCount(); ++i)
        roots << TreeViewOptionGroup->topLevelItem(i);
    for (QTreeWidgetItem* root : roots)
        OptionChildNode(root);
    // A strip run ends without a box, so nobody has to confirm it before the caller goes on.
    if (!RunsAsStrip())
        MessageBox(QStringLiteral("当前处理树执行完毕"), QStringLiteral("执行运算"), MB_OK);
}

void TFormAccount::ButtonExeNodeClick()
{
    beforeRun();
    if (QTreeWidgetItem* item = TreeViewOptionGroup->currentItem())
        OptionCurNode(item);
    MessageBox(QStringLiteral("当前节点执行完毕"), QStringLiteral("执行运算"), MB_OK);
}

void TFormAccount::ButtonExeNodeAndChildClick()
{
    beforeRun();
    if (QTreeWidgetItem* item = TreeViewOptionGroup->currentItem())
        OptionChildNode(item);
    MessageBox(QStringLiteral("当前节点和子节点执行完毕"), QStringLiteral("执行运算"), MB_OK);
}

// A node runs before its children and they run before its next sibling. With A over B and C, and B
// over D, the order is A, B, D, C, so a child can build on its parent's results. An exception ends
// the whole walk.
void TFormAccount::OptionChildNode(QTreeWidgetItem* Node)
{
    advanceProgress();
    OptionCurNode(Node);
    for (int i = 0; i < Node->childCount(); ++i)
        OptionChildNode(Node->child(i));
}

void TFormAccount::OptionCurNode(QTreeWidgetItem* Node)
{
    // The node's row becomes current.
    if (TreeViewOptionGroup->currentItem() != Node) {
        // The handler is silenced here and called directly below, so it runs exactly once per
        // node, also for a node that was already current. Its exceptions then stop the run instead
        // of ending in the signal's guard.
        TreeViewOptionGroup->blockSignals(true);
        TreeViewOptionGroup->setCurrentItem(Node);
        TreeViewOptionGroup->blockSignals(false);
    }
    TreeViewOptionGroupChange(Node);
    TDataMdl& dm = dataModule();
    TDataSet* options = dm.TableFieldOption;
    // The kind is read from the row, not from the item's role. A row of neither kind is passed
    // over without an error.
    const QString kind = fieldText(options, "OptionType");
    const int id = Node->data(0, OptionIdRole).toInt();
    if (kind == kOptionTypeSQL) {
        // Statements on the node's connection.
        const QString text = fieldText(options, "SQL");
        // A blank statement returns before the connection is touched, so a node used only to group
        // others needs no working connection.
        if (text.trimmed().isEmpty())
            return;
        reconnect(*dm.ADOConnectionOut, fieldText(options, "SQLConn"));
        // The batches run one after another on the connection opened above. A batch skipped in
        // ExeSQLProc doesn't hold back the next one.
        for (const QString& batch : SplitOperationBatches(text))
            ExeSQLProc(Node, batch);
    } else if (kind == kOptionTypeExtract) {
        // Value moves from the source connection into the target connection.
        reconnect(*dm.ADOConnectionOut, fieldText(options, "ResourceConn"));
        // In an extract node ADOConnectionOut is the source and ADOConnectionOther the target. The
        // moves then run in the order in which they were read.
        reconnect(*dm.ADOConnectionOther, fieldText(options, "TargetConn"));
        for (const OperationValueMove& move : ReadOperationValueMoves(library(), id))
            RunOperationValueMove(move, *dm.ADOConnectionOut, *dm.ADOConnectionOther);
    }
}

void TFormAccount::ExeSQLProc(QTreeWidgetItem* Node, const QString& Batch)
{
    TDataMdl& dm = dataModule();
    TADOCommand* command = dm.ADOCommandOut;
    // ADO counts this in seconds, so a statement may run for 50 minutes before it times out.
    command->CommandTimeout = 3000;
    // Must be off before the text is assigned, or the command would look for parameters in the
    // text itself. They come from the BoundSql instead.
    command->ParamCheck = false;
    BoundSql b(Batch);
    const int id = Node->data(0, OptionIdRole).toInt();
    if (!FillOperationBatch(b, ReadOperationParamSources(library(), id), library()))
        return;  // a prompt was cancelled: this batch is skipped
    UpdateSQLConstValue(b, SystemInfo.UserName);
    // Comes last, when the parameters and constants are filled in, because this hands the finished
    // batch to the command.
    ApplyBoundSql(*command, b);
    // In the editing window an error goes up to the caller and ends the run. A strip reports it in
    // a box and carries on with the next batch or node.
    if (!RunsAsStrip()) {
        command->Execute();
        return;
    }
    try {
        command->Execute();
    } catch (const EAbort&) {
        // Clauses are tried in order, so this one stands before the general handler: an abort must
        // end the run, not be reported as a failed statement.
        throw;
    } catch (const std::exception&) {
        // The box shows the node's whole statement text, not only the batch that failed.
        MessageBox(QStringLiteral("Sql语句：\n\n%1\n\n出现错误！").arg(fieldText(dm.TableFieldOption, "SQL")),
                   QStringLiteral("节点\"%1\"出现错误！").arg(Node->text(0)), MB_OK | MB_ICONERROR);
    }
}

// ---------------------------------------------------------------- the strip

void TFormAccount::PrepareAsStrip()
{
    SplitterX->hide();
    // Changing the window flags hides a window in Qt, so this has to happen before
    // RunProcessingGroup calls show().
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromUtf8(kStripCaption));
    // From here on RunsAsStrip is true, which silences the closing boxes and lets the run continue
    // after a failed batch.
    PaneProgressBar->show();
    setFixedSize(400, 50);
}

// Picks the first entry that matches. With trimmedIgnoreCase " Daily " finds "daily", as both
// become "DAILY"; otherwise the texts must be identical. Without a match the choice is cleared.
// The tree isn't built here, so the caller follows with CreateOptionTree.
bool TFormAccount::SelectGroup(const QString& group, bool trimmedIgnoreCase)
{
    const QString wanted = trimmedIgnoreCase ? group.trimmed().toUpper() : group;
    int found = -1;
    for (int i = 0; i < ComboBoxOptionGroups->count() && found < 0; ++i) {
        const QString entry = ComboBoxOptionGroups->itemText(i);
        if ((trimmedIgnoreCase ? entry.trimmed().toUpper() : entry) == wanted)
            found = i;
    }
    ComboBoxOptionGroups->setCurrentIndex(found);
    return found >= 0;
}

bool RunProcessingGroup(QWidget* owner, const QString& group, bool trimmedIgnoreCase, const QString& logDetail)
{
    // The right is checked here, whatever led to the run.
    if (!SystemInfo.UserOption)
        return false;
    if (FormAccount && (FormAccount->isVisible() || FormAccount->RunsAsStrip()))
        return false;  // the window is in use: a second run would share it
    // A window that exists but is neither visible nor a strip is reused, and it is deleted at the
    // end like a new one.
    if (!FormAccount)
        FormAccount = new TFormAccount(owner);
    // Events are processed during the run, so the window could be destroyed meanwhile. QPointer
    // then turns null, and release leaves it alone.
    QPointer<TFormAccount> window = FormAccount;
    auto release = [&window] {
        if (!window)
            return;
        // Closing comes before deleting, since FormClose posts the pending edit and clears
        // FormAccount.
        window->FormClose();
        window->hide();
        delete window.data();
    };
    bool found = false;
    try {
        // The order matters: the strip form is set before show, and FormShow fills the group list
        // that SelectGroup searches.
        window->PrepareAsStrip();
        window->FormShow();
        window->show();
        window->repaint();
        // Gets the strip onto the screen before the run occupies the thread, while user input
        // stays out.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        found = window && window->SelectGroup(group, trimmedIgnoreCase);
        if (found) {
            // The entry is written before the run, so a run that fails is on record too. An empty
            // logDetail turns logging off.
            if (!logDetail.isEmpty() && SystemInfo.SQLAccount && DataMdl)
                DataMdl->AppendLog(QStringLiteral("数据处理"), group, logDetail);
            window->CreateOptionTree();
            window->ButtonExeTreeClick();
        }
    } catch (...) {
        // The window is released before the exception goes on, so a failed run leaves no strip
        // behind to block the next one.
        release();
        throw;
    }
    release();
    // True means that the group was found and the walk reached its end. Batches that a strip run
    // reported as failed don't change it, while a refusal or an unknown group gives false.
    return found;
}

// ---------------------------------------------------------------- the main window

void RulesController::MenuFieldOptionTreeClick()
{
    // The window edits the trees: only for users who may change them.
    if (!SystemInfo.UserOptionCanEdit || SystemInfo.LibPath.isEmpty())
        return;
    ShowReleasedModal(FormAccount, &frame_);
}

void RulesController::RunOperationTreeGroup(const QString& Group, const QString& LogDetail)
{
    // The name must match exactly, blanks and case included. The result is dropped, so an unknown
    // group simply runs nothing.
    RunProcessingGroup(&frame_, Group, false, LogDetail);
}

void SetupOperationTreeCommands(MainFrame& form)
{
    // The lambdas copy this pointer, so the form has to outlive the commands connected to it. Menu
    // entry and tool button share one handler and thereby the same permission check.
    MainFrame* f = &form;
    form.ConnectCommand(form.MenuFieldOptionTree, [f] { RulesOf(*f).MenuFieldOptionTreeClick(); });
    form.ConnectCommand(form.ToolButtonSQLTree, [f] { RulesOf(*f).MenuFieldOptionTreeClick(); });
}
