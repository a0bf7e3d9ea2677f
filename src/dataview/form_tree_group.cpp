/*
 * Runs a grouping statement on the node's data connection, turns the rows into a tree of values,
 * and filters Tabledoc to the branch of the tree node the user selects. Both execute handlers open
 * the query with openGroupQuery, let CreateCurFieldDataNode read it and then close it, so the tree
 * does not depend on an open query. That build step also stores the column names in treeFields_,
 * from which BranchConditions later names the field of each level. FormShow restores the setting
 * stored for the node and executes it at once, and the save handlers write it back through
 * saveGroupShow.
 */
#include "dataview/form_tree_group.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "dataview/node_statement.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "core/sql_text.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormTreeGroup* FormTreeGroup = nullptr;

namespace {
// Reads from top to bottom, so the result keeps the level order of the grouping list.
QStringList listItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Moves the chosen entry of one list to the end of the other.
void moveChosenItem(QListWidget* from, QListWidget* to)
{
    // An item can be current without being selected, so both are checked; otherwise a click on the
    // button could move an entry the user does not see as chosen.
    QListWidgetItem* chosen = from->currentItem();
    if (!chosen || !chosen->isSelected())
        return;
    // The text is copied first because takeItem gives up ownership of the item and the delete then
    // destroys it.
    const QString text = chosen->text();
    delete from->takeItem(from->row(chosen));
    to->addItem(text);
}

// The open folder is registered for the Selected mode, so the view switches the picture by itself
// when a node is selected.
QIcon groupNodeIcon()
{
    QStyle* style = QApplication::style();
    QIcon icon;
    icon.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    return icon;
}

// Adds one level and calls itself for the children. A null parent means the top level, and only
// there is `tree` used as the owner; deeper items belong to their parent item.
void addGroupItems(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<GroupNode>& nodes, const QIcon& icon)
{
    for (const GroupNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        item->setIcon(0, icon);
        // The raw value and the null flag are kept beside the text because the filter is built
        // from them, not from what the node displays.
        item->setData(0, GroupValueRole, n.value);
        item->setData(0, GroupIsNullRole, n.isNull);
        addGroupItems(item, tree, n.children, icon);
    }
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

TFormTreeGroup::TFormTreeGroup(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormTreeGroup"));
    setWindowTitle(QStringLiteral("分组"));
    // An owner of another class gives null here, and mainForm() then falls back to the global main
    // window.
    mainForm_ = qobject_cast<MainFrame*>(owner);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    PanelSetup = new QWidget(this);
    PanelSetup->setObjectName(QStringLiteral("PanelSetup"));
    auto* setup = new QVBoxLayout(PanelSetup);
    setup->setContentsMargins(0, 0, 0, 0);
    CheckBoxShowSetup = new QCheckBox(QStringLiteral("显示分组设置"), PanelSetup);
    CheckBoxShowSetup->setObjectName(QStringLiteral("CheckBoxShowSetup"));
    // Ticked before the signal is connected, so this does not run CheckBoxShowSetupClick during
    // construction.
    CheckBoxShowSetup->setChecked(true);
    setup->addWidget(CheckBoxShowSetup);

    GroupBoxGroup = new QGroupBox(PanelSetup);
    GroupBoxGroup->setObjectName(QStringLiteral("GroupBoxGroup"));
    auto* groupLayout = new QVBoxLayout(GroupBoxGroup);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    PageControlGroup = new QTabWidget(GroupBoxGroup);
    PageControlGroup->setObjectName(QStringLiteral("PageControlGroup"));
    groupLayout->addWidget(PageControlGroup);
    setup->addWidget(GroupBoxGroup);

    // Field page.
    TabSheetFields = new QWidget(PageControlGroup);
    TabSheetFields->setObjectName(QStringLiteral("TabSheetFields"));
    auto* fields = new QVBoxLayout(TabSheetFields);
    fields->setContentsMargins(2, 2, 2, 2);
    fields->addWidget(new QLabel(QStringLiteral("待 选 字 段"), TabSheetFields));
    ListBoxFields1 = new QListWidget(TabSheetFields);
    ListBoxFields1->setObjectName(QStringLiteral("ListBoxFields1"));
    fields->addWidget(ListBoxFields1);
    auto* moveRow = new QHBoxLayout;
    ButtonAddItem = button(QStringLiteral("增加"), "ButtonAddItem", TabSheetFields);
    ButtonRemoveItem = button(QStringLiteral("移去"), "ButtonRemoveItem", TabSheetFields);
    moveRow->addWidget(ButtonAddItem);
    moveRow->addWidget(ButtonRemoveItem);
    fields->addLayout(moveRow);
    fields->addWidget(new QLabel(QStringLiteral("分 组 字 段"), TabSheetFields));
    ListBoxFields2 = new QListWidget(TabSheetFields);
    ListBoxFields2->setObjectName(QStringLiteral("ListBoxFields2"));
    fields->addWidget(ListBoxFields2);
    auto* fieldButtons = new QHBoxLayout;
    ButtonFieldsGroupExe = button(QStringLiteral("执行"), "ButtonFieldsGroupExe", TabSheetFields);
    ButtonSaveFieldsGroup = button(QStringLiteral("保存"), "ButtonSaveFieldsGroup", TabSheetFields);
    fieldButtons->addWidget(ButtonFieldsGroupExe);
    fieldButtons->addWidget(ButtonSaveFieldsGroup);
    fields->addLayout(fieldButtons);
    PageControlGroup->addTab(TabSheetFields, QStringLiteral("字段方式"));

    // SQL page.
    TabSheetSQL = new QWidget(PageControlGroup);
    TabSheetSQL->setObjectName(QStringLiteral("TabSheetSQL"));
    auto* sql = new QVBoxLayout(TabSheetSQL);
    sql->setContentsMargins(2, 2, 2, 2);
    MemoSQLGroup = new QPlainTextEdit(TabSheetSQL);
    MemoSQLGroup->setObjectName(QStringLiteral("MemoSQLGroup"));
    sql->addWidget(MemoSQLGroup);
    auto* sqlButtons = new QHBoxLayout;
    ButtonSQLGroupExe = button(QStringLiteral("执行"), "ButtonSQLGroupExe", TabSheetSQL);
    ButtonSaveSQLGroup = button(QStringLiteral("保存"), "ButtonSaveSQLGroup", TabSheetSQL);
    sqlButtons->addWidget(ButtonSQLGroupExe);
    sqlButtons->addWidget(ButtonSaveSQLGroup);
    sql->addLayout(sqlButtons);
    PageControlGroup->addTab(TabSheetSQL, QStringLiteral("SQL方式"));

    layout->addWidget(PanelSetup);

    TreeGroupType = new QTreeWidget(this);
    TreeGroupType->setObjectName(QStringLiteral("TreeGroupType"));
    TreeGroupType->setColumnCount(1);
    TreeGroupType->header()->hide();
    // The stretch factor gives the tree the spare height, including the room freed when the
    // settings group is hidden.
    layout->addWidget(TreeGroupType, 1);

    // Has no connection yet; openGroupQuery assigns one before each run.
    ADOQueryGroup = new TADOQuery(this);
    ADOQueryGroup->setObjectName(QStringLiteral("ADOQueryGroup"));

    resize(145, 286);

    // Every handler runs through the application's exception path.
    auto guarded = [this](void (TFormTreeGroup::*handler)()) {
        // The returned lambda takes no arguments, so the same wrapper fits clicked(bool),
        // toggled(bool) and itemDoubleClicked(item): Qt drops the surplus arguments. The handler's
        // exceptions end in GuardedCall and do not travel through Qt's signal code.
        return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); };
    };
    connect(ButtonAddItem, &QPushButton::clicked, this, guarded(&TFormTreeGroup::ButtonAddItemClick));
    connect(ButtonRemoveItem, &QPushButton::clicked, this, guarded(&TFormTreeGroup::ButtonRemoveItemClick));
    connect(ListBoxFields1, &QListWidget::itemDoubleClicked, this, guarded(&TFormTreeGroup::ButtonAddItemClick));
    connect(ListBoxFields2, &QListWidget::itemDoubleClicked, this, guarded(&TFormTreeGroup::ButtonRemoveItemClick));
    connect(ButtonFieldsGroupExe, &QPushButton::clicked, this, guarded(&TFormTreeGroup::ButtonFieldsGroupExeClick));
    connect(ButtonSQLGroupExe, &QPushButton::clicked, this, guarded(&TFormTreeGroup::ButtonSQLGroupExeClick));
    connect(ButtonSaveFieldsGroup, &QPushButton::clicked, this, guarded(&TFormTreeGroup::ButtonSaveFieldsGroupClick));
    connect(ButtonSaveSQLGroup, &QPushButton::clicked, this, guarded(&TFormTreeGroup::ButtonSaveSQLGroupClick));
    connect(CheckBoxShowSetup, &QCheckBox::toggled, this, guarded(&TFormTreeGroup::CheckBoxShowSetupClick));
    // Clearing the tree also reports a change, with a null current item, hence the second test
    // beside the flag.
    connect(TreeGroupType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (TreeGroupTypeChangeAttached && current)
            GuardedCall([this, current] { TreeGroupTypeChange(current); });
    });
}

// Covers a window destroyed without being closed, for example by its owner. The comparison keeps a
// newer window registered when an older one goes.
TFormTreeGroup::~TFormTreeGroup()
{
    if (FormTreeGroup == this)
        FormTreeGroup = nullptr;
}

MainFrame* TFormTreeGroup::mainForm() const
{
    return mainForm_ ? mainForm_.data() : MainFormFrame();
}

// Spontaneous events come from the window system, such as restoring a minimised window. Only a
// show made by the program reloads the setting, so the user's unsaved lists and tree survive the
// others.
void TFormTreeGroup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        GuardedCall([this] { FormShow(); });
}

void TFormTreeGroup::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// Fills both lists anew, then applies the stored setting. With a blank setting nothing is executed
// and the tree is left alone.
void TFormTreeGroup::FormShow()
{
    ListBoxFields1->clear();
    ListBoxFields2->clear();
    TADOQuery* doc = DataMdl ? DataMdl->Tabledoc : nullptr;
    if (doc && doc->Active())
        ListBoxFields1->addItems(doc->FieldNames());
    const QString groupShow = CurrentTemplateText(QStringLiteral("GroupShow"));
    if (groupShow.trimmed().isEmpty())
        return;
    // The stored text itself decides the page. The setting is put into its control and the page is
    // switched before the execution, so if that raises an error the user still sees the setting
    // that caused it.
    if (IsGroupingStatement(groupShow)) {
        MemoSQLGroup->setPlainText(groupShow);
        PageControlGroup->setCurrentWidget(TabSheetSQL);
        ButtonSQLGroupExeClick();
    } else {
        ListBoxFields2->addItems(GroupingFieldList(groupShow));
        PageControlGroup->setCurrentWidget(TabSheetFields);
        ButtonFieldsGroupExeClick();
    }
}

// Can be called directly or through closeEvent; released_ makes a second call do nothing. The
// object is freed with deleteLater because its own event handler may still be running.
void TFormTreeGroup::FormClose()
{
    if (released_)
        return;
    released_ = true;
    // Cleared now and not only in the destructor, which runs later from the event loop; until then
    // the pointer would name a window already closed.
    if (FormTreeGroup == this)
        FormTreeGroup = nullptr;
    TreeGroupTypeChangeAttached = false;
    ADOQueryGroup->Close();
    deleteLater();
}

void TFormTreeGroup::ButtonAddItemClick()
{
    moveChosenItem(ListBoxFields1, ListBoxFields2);
}

void TFormTreeGroup::ButtonRemoveItemClick()
{
    moveChosenItem(ListBoxFields2, ListBoxFields1);
}

// Leaves the query open on success, so the caller has to close it. The connection is set again on
// each run, so the query follows the one DataMdl holds at that moment.
void TFormTreeGroup::openGroupQuery(const QString& sql, bool withNodeParameters)
{
    if (!DataMdl)
        throw EDatabaseError(QStringLiteral("没有打开的信息库"));
    TADOQuery& q = *ADOQueryGroup;
    // The previous statement is closed before its connection, parameters and text are replaced.
    q.Close();
    q.setConnection(DataMdl->ADOConnectionOut);
    q.Parameters.Clear();
    BoundSql bound(sql);
    // A statement built around the node's own SQL still contains that SQL's parameters, so their
    // values are taken along. The text of the SQL page is run without any.
    if (withNodeParameters)
        bound.params = CurrentStatement(*DataMdl->Tabledoc).params;
    ApplyBoundSql(q, bound);
    try {
        q.Open();
    } catch (...) {
        q.Close();
        throw;
    }
}

// An empty grouping list is not an error: the handler returns and the present tree stays.
void TFormTreeGroup::ButtonFieldsGroupExeClick()
{
    const QStringList fields = listItems(ListBoxFields2);
    if (fields.isEmpty() || !DataMdl)
        return;
    // Only the SQL text is used here; openGroupQuery asks CurrentStatement again for the
    // parameters, so the node's statement must not change between the two calls.
    const BoundSql source = CurrentStatement(*DataMdl->Tabledoc);
    openGroupQuery(GroupingStatement(source.sql, fields), true);
    try {
        CreateCurFieldDataNode();
    } catch (...) {
        ADOQueryGroup->Close();
        throw;
    }
    ADOQueryGroup->Close();
}

// The grouping list is replaced by the columns the statement returned, which makes both pages show
// the same levels. A statement that fails to open raises before this, so the list then keeps its
// entries.
void TFormTreeGroup::ButtonSQLGroupExeClick()
{
    openGroupQuery(MemoSQLGroup->toPlainText(), false);
    try {
        ListBoxFields2->clear();
        ListBoxFields2->addItems(ADOQueryGroup->FieldNames());
        CreateCurFieldDataNode();
    } catch (...) {
        ADOQueryGroup->Close();
        throw;
    }
    ADOQueryGroup->Close();
}

// Needs ADOQueryGroup open and leaves closing it to the caller. The columns become the levels from
// left to right.
void TFormTreeGroup::CreateCurFieldDataNode()
{
    TADOQuery& q = *ADOQueryGroup;
    // The rows first: a failure leaves the tree as it was.
    std::vector<GroupRow> rows;
    const int columns = q.FieldCount();
    for (q.First(); !q.Eof(); q.Next()) {
        GroupRow row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            TField* f = q.Fields[c];
            // Text for display, variant for the later filter, and the null state are taken
            // together while the cursor is on the row.
            row.push_back({f->AsString(), f->AsVariant(), f->IsNull()});
        }
        rows.push_back(std::move(row));
    }
    const std::vector<GroupNode> forest = BuildGroupTree(rows);
    // Detached because clearing and filling can change the current item, which would otherwise
    // filter the main grid in the middle of the build.
    TreeGroupTypeChangeAttached = false;
    TreeGroupType->clear();
    // Replaced together with the tree, so level and field name keep matching until the next build.
    treeFields_ = q.FieldNames();
    addGroupItems(nullptr, TreeGroupType, forest, groupNodeIcon());
    TreeGroupTypeChangeAttached = true;
}

// For example, with treeFields_ holding X and Y, a node 2 below a node A gives X = A followed by Y
// = 2. A null node gives an empty result.
std::vector<GroupCondition> TFormTreeGroup::BranchConditions(QTreeWidgetItem* node) const
{
    std::vector<QTreeWidgetItem*> branch;
    // Walks up from the node but inserts at the front, so the index in the vector equals the
    // level.
    for (QTreeWidgetItem* i = node; i; i = i->parent())
        branch.insert(branch.begin(), i);
    // A branch deeper than the known fields cannot be named; the empty result makes
    // TreeGroupTypeChange leave the filter unchanged.
    if (int(branch.size()) > treeFields_.size())
        return {};
    TADOQuery* doc = DataMdl ? DataMdl->Tabledoc : nullptr;
    std::vector<GroupCondition> out;
    for (size_t level = 0; level < branch.size(); ++level) {
        GroupCondition c;
        c.field = treeFields_.at(int(level));
        // A column that Tabledoc does not have, such as one computed by the SQL statement, gets
        // ftUnknown.
        TField* f = doc && doc->Active() ? doc->FindField(c.field) : nullptr;
        c.fieldType = f ? f->DataType() : ftUnknown;
        c.isNull = branch[level]->data(0, GroupIsNullRole).toBool();
        c.value = branch[level]->data(0, GroupValueRole);
        out.push_back(c);
    }
    return out;
}

// Replaces whatever filter was active instead of adding to it. Without an active data set or any
// conditions it changes nothing.
void TFormTreeGroup::TreeGroupTypeChange(QTreeWidgetItem* Node)
{
    if (!Node || !DataMdl)
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!doc->Active())
        return;
    const std::vector<GroupCondition> branch = BranchConditions(Node);
    if (branch.empty())
        return;
    const QString filter = GroupBranchFilter(branch);
    // The old filter may be a text or a node, so both are remembered along with the on/off state
    // before anything is touched.
    const QString oldText = doc->Filter();
    const FilterNode oldNode = doc->FilterNodeInUse();
    const bool oldOn = doc->Filtered();
    try {
        // Filtering is off while the text changes, so the new condition takes effect in one step
        // when it is switched on again.
        doc->setFiltered(false);
        doc->setFilter(filter);
        doc->setFiltered(true);
    } catch (...) {
        // A filter the data set refuses leaves the previous one in place.
        try {
            // An error during this restoration is swallowed, so the caller gets the original one.
            doc->setFiltered(false);
            // An empty text with a node in use means the filter was set as a node; restoring only
            // the text would lose it.
            if (oldText.isEmpty() && !oldNode.isEmpty())
                doc->setFilterNode(oldNode);
            else
                doc->setFilter(oldText);
            doc->setFiltered(oldOn);
        } catch (...) {
        }
        throw;
    }
    // Called by hand once the new filter is in place, so the handler sees the filtered data set.
    if (doc->AfterScroll)
        doc->AfterScroll(doc);
    if (MainFrame* main = mainForm(); main && main->StatusBar)
        main->StatusBar->showMessage(QStringLiteral("当前记录数 ") + QString::number(doc->RecordCount()));
}

// Writes to the current record of TableTemplate, so that table must stand on the node being
// grouped.
void TFormTreeGroup::saveGroupShow(const QString& text)
{
    if (!DataMdl || !DataMdl->TableTemplate->Active() || DataMdl->TableTemplate->IsEmpty())
        throw EDatabaseError(QStringLiteral("没有当前节点，分组设置未保存"));
    TADOTable& t = *DataMdl->TableTemplate;
    // If the record is already being edited, that edit is used: Post then also writes its other
    // pending changes, and after a failure it is left open for whoever began it.
    const bool started = t.State() != dsEdit && t.State() != dsInsert;
    if (started)
        t.Edit();
    try {
        t.FieldByName(QStringLiteral("GroupShow"))->setAsString(text);
        t.Post();
    } catch (...) {
        // An edit this handler began is not left open.
        if (started && (t.State() == dsEdit || t.State() == dsInsert))
            t.Cancel();
        throw;
    }
}

// Saves the list as it stands now, even if it has not been executed.
void TFormTreeGroup::ButtonSaveFieldsGroupClick()
{
    saveGroupShow(GroupingFieldListText(listItems(ListBoxFields2)));
}

// Stored word for word; a blank text therefore clears the setting, as FormShow ignores blank ones.
void TFormTreeGroup::ButtonSaveSQLGroupClick()
{
    saveGroupShow(MemoSQLGroup->toPlainText());
}

// The check box sits outside the group it hides, so it stays reachable to show the group again.
void TFormTreeGroup::CheckBoxShowSetupClick()
{
    GroupBoxGroup->setVisible(CheckBoxShowSetup->isChecked());
}

void SetupRecordGroupCommands(MainFrame& form)
{
    if (!form.MenuInfoDoc)
        return;
    form.MenuInfoDoc->addSeparator();
    QAction* item = form.MenuInfoDoc->addAction(QStringLiteral("记录分组查询设置"));
    item->setObjectName(QStringLiteral("MenuItemRecordGroup"));
    form.MenuItemRecordGroup = item;
    // The lambda outlives this call, so it holds a pointer to the form, which must exist as long
    // as the command. The data page is looked up at each click.
    MainFrame* f = &form;
    form.ConnectCommand(item, [f] { DataPageOf(*f).MenuItemRecordGroupClick(); });
}
