// The action pane of the panel designer: the function chooser, one page per
// function, and the writers that bind the selected item's action.
#include "params/form_pp_design_one.h"

#include "platform/exception_path.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/node_power.h"
#include "core/template_tree.h"
#include "params/panel_design_rules.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The position of each caption is the button id in FunctionGroup, the index of the tab that
// buildActionPane adds and the code stored as the first value of an action. "面板" at position 2,
// for instance, opens tab 2 and is written as "2" by ComboBoxPanelsChange. Reordering the captions
// means reordering the tabs and the codes in the writers as well.
const char* const kFunctions[] = {"操作", "处理", "面板", "交换", "菜单"};
// Positions are the object kinds: kind 0 is stored without an object name, and kinds 1 to 3 also
// index the statements in fillWorkItems.
const char* const kKinds[] = {"表格界面", "录入窗口", "报表显示", "信息分析"};

// Fills the box row by row and gives each button its caption's position as id. With 5 captions in
// 3 columns, id 4 lands in row 1, column 1. The group is a child of the box and is deleted with
// it.
QButtonGroup* radioGroup(QGroupBox* box, const char* const* captions, int count, int columns)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < count; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(captions[i]), box);
        grid->addWidget(r, i / columns, i % columns);
        group->addButton(r, i);
    }
    return group;
}

// Checks the button of `id` in an exclusive group, or none for -1.
void checkButton(QButtonGroup* group, int id)
{
    const QSignalBlocker block(group);
    // An id with no button, such as a kind outside the captions, falls through to the clearing
    // below just as -1 does.
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are cleared and then put back.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Appends the page behind the tabs already there, so the order of the calls decides the page's
// index, which has to equal its function code. The new combo box is handed back through `list`.
QWidget* listPage(QTabWidget* tabs, const char* name, const char* caption, const char* prompt, QComboBox*& list,
                  const char* listName)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QString::fromUtf8(prompt), page));
    list = new QComboBox(page);
    list->setObjectName(QLatin1String(listName));
    column->addWidget(list);
    column->addStretch(1);
    tabs->addTab(page, QString::fromUtf8(caption));
    return page;
}

// The names of the statement's first column (rows without one left out);
// `id` fills the marker ":ID" when given.
QStringList readNames(const QString& statement, std::optional<int> id = std::nullopt)
{
    // The statement text is set before the parameter is looked up, and the value is in place
    // before the query opens. Statements without the marker are read without an id.
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    q.SQL.setText(statement);
    if (id)
        q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(*id);
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields[0]->IsNull())
            names << q.Fields[0]->AsString();
    return names;
}

// Replaces the entries and leaves none chosen. Qt makes the first entry current when items go into
// an empty combo box, so without the last step the list would show a choice nobody made.
void fillList(QComboBox* list, const QStringList& names)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(names);
    list->setCurrentIndex(-1);
}

// The entry of equal text, or none.
void selectText(QComboBox* list, const QString& text)
{
    const QSignalBlocker block(list);
    // findText gives -1 when nothing matches, which leaves the list without a choice. A stored
    // name that is no longer among the entries therefore shows as empty, and so does one that
    // differs only in case.
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace

// Builds the chooser and the five pages and connects them last, when every widget the handlers
// read exists. The trees and lists stay empty here; ReadTemplate, ReadSysMenu and fillActionLists
// fill them.
void TFormPPDesignOne::buildActionPane()
{
    auto* pane = new QWidget(Splitter);
    pane->setObjectName(QStringLiteral("PanelFunction"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(2, 2, 2, 2);
    RadioGroupFunction = new QGroupBox(QStringLiteral("功能"), pane);
    RadioGroupFunction->setObjectName(QStringLiteral("RadioGroupFunction"));
    FunctionGroup = radioGroup(RadioGroupFunction, kFunctions, 5, 3);
    column->addWidget(RadioGroupFunction);
    PageControlAreaSetup = new QTabWidget(pane);
    PageControlAreaSetup->setObjectName(QStringLiteral("PageControlAreaSetup"));
    PageControlAreaSetup->setTabPosition(QTabWidget::South);
    column->addWidget(PageControlAreaSetup, 1);
    Splitter->insertWidget(0, pane);

    TabSheetWork = new QWidget(PageControlAreaSetup);
    TabSheetWork->setObjectName(QStringLiteral("TabSheetWork"));
    auto* work = new QVBoxLayout(TabSheetWork);
    TreeTemplate = new QTreeWidget(TabSheetWork);
    TreeTemplate->setObjectName(QStringLiteral("TreeTemplate"));
    TreeTemplate->setHeaderHidden(true);
    work->addWidget(TreeTemplate, 1);
    RadioGroupType = new QGroupBox(QStringLiteral("操作"), TabSheetWork);
    RadioGroupType->setObjectName(QStringLiteral("RadioGroupType"));
    TypeGroup = radioGroup(RadioGroupType, kKinds, 4, 2);
    work->addWidget(RadioGroupType);
    ComboBoxWorkItem = new QComboBox(TabSheetWork);
    ComboBoxWorkItem->setObjectName(QStringLiteral("ComboBoxWorkItem"));
    // Hidden until a kind above 0 is chosen, since a grid is bound by its template node alone.
    ComboBoxWorkItem->hide();
    work->addWidget(ComboBoxWorkItem);
    // The first tab added, so it gets index 0, the code of "操作"; the four pages below follow in
    // code order.
    PageControlAreaSetup->addTab(TabSheetWork, QStringLiteral("操作"));
    TabSheetOptions = listPage(PageControlAreaSetup, "TabSheetOptions", "处理", "请选择处理项目：", ComboBoxOptions,
                               "ComboBoxOptions");
    TabSheetPanels = listPage(PageControlAreaSetup, "TabSheetPanels", "面板", "请选择面板名称：", ComboBoxPanels,
                              "ComboBoxPanels");
    TabSheetDataExch = listPage(PageControlAreaSetup, "TabSheetDataExch", "交换", "请选择交换项目：",
                                ComboBoxDataExch, "ComboBoxDataExch");
    TabSheetMenu = new QWidget(PageControlAreaSetup);
    TabSheetMenu->setObjectName(QStringLiteral("TabSheetMenu"));
    auto* menuColumn = new QVBoxLayout(TabSheetMenu);
    TreeViewMenu = new QTreeWidget(TabSheetMenu);
    TreeViewMenu->setObjectName(QStringLiteral("TreeViewMenu"));
    TreeViewMenu->setHeaderHidden(true);
    menuColumn->addWidget(TreeViewMenu);
    PageControlAreaSetup->addTab(TabSheetMenu, QStringLiteral("菜单"));

    // Wraps a handler without arguments so that it runs inside GuardedCall. The handler pointer is
    // captured by value because the returned slot outlives this function, and Qt drops the signal
    // arguments the slot does not take.
    auto guarded = [this](void (TFormPPDesignOne::*handler)()) {
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    // Connected by a lambda of its own because this handler needs the clicked id, which is the
    // function code.
    connect(FunctionGroup, &QButtonGroup::idClicked, this,
            [this](int id) { GuardedCall([&] { RadioGroupFunctionClick(id); }); });
    connect(TypeGroup, &QButtonGroup::idClicked, this, guarded(&TFormPPDesignOne::RadioGroupTypeClick));
    // currentItemChanged also fires when code moves the selection, unlike idClicked and activated,
    // which answer only to the user. The two tree handlers therefore test filling_, and the code
    // that fills the trees blocks their signals.
    connect(TreeTemplate, &QTreeWidget::currentItemChanged, this, guarded(&TFormPPDesignOne::TreeTemplateChange));
    connect(ComboBoxWorkItem, &QComboBox::activated, this, guarded(&TFormPPDesignOne::ComboBoxWorkItemChange));
    connect(ComboBoxOptions, &QComboBox::activated, this, guarded(&TFormPPDesignOne::ComboBoxOptionsChange));
    connect(ComboBoxPanels, &QComboBox::activated, this, guarded(&TFormPPDesignOne::ComboBoxPanelsChange));
    connect(ComboBoxDataExch, &QComboBox::activated, this, guarded(&TFormPPDesignOne::ComboBoxDataExchChange));
    connect(TreeViewMenu, &QTreeWidget::currentItemChanged, this, guarded(&TFormPPDesignOne::TreeViewMenuChange));
}

// ---------------------------------------------------------------- filling

void TFormPPDesignOne::ReadTemplate()
{
    // Clearing the tree and choosing a node would otherwise reach TreeTemplateChange and write an
    // action to the selected item. Without a connection the tree stays empty.
    const QSignalBlocker block(TreeTemplate);
    TreeTemplate->clear();
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return;
    // A table of its own, so the main window's current node stays as it is.
    TADOTable table;
    table.setConnection(DataMdl->ADOConnection);
    table.setTableName(QStringLiteral("Template"));
    table.Open();
    if (QTreeWidgetItem* first = ReadTemplateTree(table, *TreeTemplate))
        TreeTemplate->setCurrentItem(first);
}

void TFormPPDesignOne::ReadSysMenu()
{
    // Blocked because clearing the tree changes its current node, which TreeViewMenuChange would
    // write as an action.
    const QSignalBlocker block(TreeViewMenu);
    TreeViewMenu->clear();
    if (!MainFormFrame())
        return;
    for (QAction* top : MainFormFrame()->menuBar()->actions()) {
        if (top->isSeparator())
            continue;
        // The node text joins caption and object name with a colon. TreeViewMenuChange and
        // SetCurBevelPro both pass this text through PanelMenuNodeName, so the format must stay
        // the same here and in ReadChildMenu.
        auto* node = new QTreeWidgetItem(TreeViewMenu, {top->text() + QLatin1Char(':') + top->objectName()});
        node->setIcon(0, top->icon());
        if (QMenu* m = top->menu())
            ReadChildMenu(node, m->actions());
    }
}

// Adds the entries depth first. A hidden entry is skipped before its submenu is looked at, so
// everything below it is left out too.
void TFormPPDesignOne::ReadChildMenu(QTreeWidgetItem* parent, const QList<QAction*>& actions)
{
    for (QAction* a : actions) {
        if (!a->isVisible() || a->isSeparator() || a->text() == QLatin1String("-"))
            continue;
        auto* node = new QTreeWidgetItem(parent, {a->text() + QLatin1Char(':') + a->objectName()});
        node->setIcon(0, a->icon());
        if (QMenu* m = a->menu())
            ReadChildMenu(node, m->actions());
    }
}

void TFormPPDesignOne::fillActionLists()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return;
    // Grouping gives each name once, however many rows share it.
    fillList(ComboBoxOptions, readNames(QStringLiteral("SELECT OptionGroup FROM FieldOption Group By OptionGroup")));
    fillList(ComboBoxPanels, readNames(QStringLiteral("SELECT Name FROM PanelPP Group By Name")));
    // The DataExchange table may be absent, so its name is looked for first, regardless of case,
    // and the query runs only when it is found. Otherwise the exchange list is left as it is.
    bool exchange = false;
    for (const QString& t : DataMdl->ADOConnection->TableNames())
        exchange = exchange || t.compare(QLatin1String("DataExchange"), Qt::CaseInsensitive) == 0;
    if (exchange)
        fillList(ComboBoxDataExch,
                 readNames(QStringLiteral("SELECT ExchangeGroup FROM DataExchange Group By ExchangeGroup")));
}

// Walks the whole tree, children included, and returns the first node with this id, or null when
// there is none.
QTreeWidgetItem* TFormPPDesignOne::FindNode(int NodeID) const
{
    for (QTreeWidgetItemIterator it(TreeTemplate); *it; ++it)
        if (TreeItemNodeId(*it) == NodeID)
            return *it;
    return nullptr;
}

// Gives -1 when no node is current; callers take any negative id as no template.
int TFormPPDesignOne::selectedNodeId() const
{
    const QTreeWidgetItem* item = TreeTemplate->currentItem();
    return item ? TreeItemNodeId(item) : -1;
}

// ---------------------------------------------------------------- the function pages

void TFormPPDesignOne::showFunctionPage(int code)
{
    // Leaves only the tab of `code` visible. A code outside the tabs hides them all and does not
    // touch the current index.
    for (int i = 0; i < PageControlAreaSetup->count(); ++i)
        PageControlAreaSetup->setTabVisible(i, i == code);
    if (code >= 0 && code < PageControlAreaSetup->count())
        PageControlAreaSetup->setCurrentIndex(code);
}

// Remembers the code in function_ so that RadioGroupFunctionClick can restore it after a refused
// click. A negative code clears the chooser but leaves the visible page alone.
void TFormPPDesignOne::setFunction(int code)
{
    function_ = code;
    checkButton(FunctionGroup, code);
    if (code >= 0)
        showFunctionPage(code);
}

void TFormPPDesignOne::RadioGroupFunctionClick(int code)
{
    // Qt has already checked the clicked button by the time this runs, so the refusal has to check
    // the old one again.
    if (!SelectedControl()) {
        // Nothing changes: the previous choice stays checked.
        checkButton(FunctionGroup, function_);
        MessageBox(QStringLiteral("没有选定热点区"), QStringLiteral("请选择热点区"), MB_OK);
        return;
    }
    // Only the page changes here; the action is written once something on that page is chosen.
    setFunction(code);
}

// The one place where this pane's handlers write an action. The first value is the function code
// and the rest its operands: {"0", "12", "0"} binds the grid of template node 12. Handlers pass an
// empty list when no complete choice exists.
void TFormPPDesignOne::writeAction(const QStringList& values)
{
    TControl* item = SelectedControl();
    if (!item)
        return;
    // The design is marked only when the binding reports success.
    if (BindPanelActionFirst(TreePanelPro, item->Name(), values))
        markModified();
}

// Lists the object names of the checked kind for the current template node, so both must be set
// before the call. Kind 0 has no statement, and the range test keeps its null entry from being
// used.
void TFormPPDesignOne::fillWorkItems()
{
    static const char* const statements[] = {nullptr, "Select InputTypeName from  InputType where id=:ID",
                                             "Select QRName from  QuickRep where id=:ID",
                                             "Select DecisionName from  Decision where id=:ID"};
    const int kind = TypeGroup->checkedId();
    if (kind < 1 || kind > 3 || selectedNodeId() < 0)
        return;
    fillList(ComboBoxWorkItem, readNames(QLatin1String(statements[kind]), selectedNodeId()));
}

// Also runs when another template node is chosen, because the object names belong to one node and
// have to be read again.
void TFormPPDesignOne::RadioGroupTypeClick()
{
    const int kind = TypeGroup->checkedId();
    const int node = selectedNodeId();
    if (kind < 0 || node < 0)
        return;
    // A grid needs no object name, so its action is complete at once and the object list is
    // hidden.
    if (kind == int(PanelObjectKind::Grid)) {
        ComboBoxWorkItem->hide();
        writeAction({QStringLiteral("0"), QString::number(node), QStringLiteral("0")});
        return;
    }
    fillWorkItems();
    ComboBoxWorkItem->show();
    // The action is written when an object is chosen.
    writeAction({});
}

void TFormPPDesignOne::TreeTemplateChange()
{
    // While SetCurBevelPro shows an item, choosing its node must not write the action back.
    if (!filling_)
        RadioGroupTypeClick();
}

// Completes what RadioGroupTypeClick left open. Report "Sales" of node 12 is written as {"0",
// "12", "2", "Sales"}. Kind 0 is turned away because its three values are already written there.
void TFormPPDesignOne::ComboBoxWorkItemChange()
{
    const int kind = TypeGroup->checkedId();
    const int node = selectedNodeId();
    if (kind < 1 || node < 0)
        return;
    if (ComboBoxWorkItem->currentIndex() < 0) {
        writeAction({});
        return;
    }
    writeAction({QStringLiteral("0"), QString::number(node), QString::number(kind), ComboBoxWorkItem->currentText()});
}

void TFormPPDesignOne::ComboBoxOptionsChange()
{
    // The processing, panel and exchange lists write two values, their code and the chosen name;
    // SetCurBevelPro reads the name back as Value(1).
    writeAction(ComboBoxOptions->currentIndex() < 0
                    ? QStringList()
                    : QStringList{QStringLiteral("1"), ComboBoxOptions->currentText()});
}

void TFormPPDesignOne::ComboBoxPanelsChange()
{
    writeAction(ComboBoxPanels->currentIndex() < 0 ? QStringList()
                                                   : QStringList{QStringLiteral("2"), ComboBoxPanels->currentText()});
}

void TFormPPDesignOne::ComboBoxDataExchChange()
{
    writeAction(ComboBoxDataExch->currentIndex() < 0
                    ? QStringList()
                    : QStringList{QStringLiteral("3"), ComboBoxDataExch->currentText()});
}

void TFormPPDesignOne::TreeViewMenuChange()
{
    if (filling_)
        return;
    const QTreeWidgetItem* node = TreeViewMenu->currentItem();
    // Stores the name taken from the node's text, not the whole text; SetCurBevelPro finds the
    // node again by the same conversion.
    writeAction(node ? QStringList{QStringLiteral("4"), PanelMenuNodeName(node->text(0))} : QStringList());
}

// ---------------------------------------------------------------- showing an item's action

void TFormPPDesignOne::SetCurBevelPro(TControl* item)
{
    // No item is treated like an item without an action.
    const std::optional<PanelAction> action = item ? PanelActionOf(TreePanelPro, item->Name()) : std::nullopt;
    // The previous state is kept and restored on both ways out, so a call made during another fill
    // does not end that fill early.
    const bool was = filling_;
    filling_ = true;
    // setCurrentItem below would otherwise send both trees' change signals.
    const QSignalBlocker blockTree(TreeTemplate), blockMenu(TreeViewMenu);
    // Codes outside 0 to 4 have no page. The function chooser, its page and the template tree keep
    // their state; only the kind, the lists and the menu node are cleared.
    if (!action || action->Code() < 0 || action->Code() > 4) {
        // An item without an action shows no choice of another item's.
        checkButton(TypeGroup, -1);
        for (QComboBox* list : {ComboBoxWorkItem, ComboBoxOptions, ComboBoxPanels, ComboBoxDataExch})
            selectText(list, QString());
        TreeViewMenu->setCurrentItem(nullptr);
        filling_ = was;
        return;
    }
    const int code = action->Code();
    setFunction(code);
    switch (PanelActionCode(code)) {
    case PanelActionCode::Operate: {
        bool ok = false;
        // The values sit where the writers put them: {"0", "12", "2", "Sales"} selects node 12,
        // checks kind 2 and chooses "Sales" in the object list. A node id that is no number, or is
        // not in the tree, leaves the tree's selection alone.
        const int node = action->Value(1).toInt(&ok);
        if (QTreeWidgetItem* found = ok ? FindNode(node) : nullptr)
            TreeTemplate->setCurrentItem(found);
        // This conversion overwrites `ok`, so from here on it speaks for the kind and no longer
        // for the node.
        const int kind = action->Value(2).toInt(&ok);
        checkButton(TypeGroup, ok ? kind : -1);
        ComboBoxWorkItem->setVisible(ok && kind > 0);
        if (ok && kind > 0) {
            // Has to follow the node and kind choices above, because it reads both from the
            // widgets, and precede selectText, because filling the list drops its choice.
            fillWorkItems();
            selectText(ComboBoxWorkItem, action->Value(3));
        }
        break;
    }
    case PanelActionCode::Process: selectText(ComboBoxOptions, action->Value(1)); break;
    case PanelActionCode::Panel: selectText(ComboBoxPanels, action->Value(1)); break;
    case PanelActionCode::Exchange: selectText(ComboBoxDataExch, action->Value(1)); break;
    case PanelActionCode::Menu: {
        QTreeWidgetItem* match = nullptr;
        // Stops at the first node with the stored name. Without a match the null pointer below
        // clears the tree's current node.
        for (QTreeWidgetItemIterator it(TreeViewMenu); *it && !match; ++it)
            if (PanelMenuNodeName((*it)->text(0)) == action->Value(1))
                match = *it;
        TreeViewMenu->setCurrentItem(match);
        break;
    }
    }
    filling_ = was;
}
