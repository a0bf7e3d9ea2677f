/*
 * Runs the modal window in which power management is switched on or off and users, passwords,
 * per-node powers and per-user flags are edited. The existence of the `Users` table is the on/off
 * switch, and FormShow sets the window up from it. Choosing a user loads that user's powers into
 * `work_` and rebuilds the tree; clicks on the power boxes change only `work_`, and
 * writeUserPowers later stores it under a user name. The window filters the shared TableTemplate
 * while browsing, so FormClose or the destructor has to put the old filter back.
 */
#include "core/form_users_power.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/form_login.h"
#include "core/frame_access.h"
#include "core/passwords.h"
#include "core/system_info.h"
#include "core/template_tree.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QSet>

TFormUsersPower* FormUsersPower = nullptr;

namespace {

// Indexed by the position NodeRightAt(i) stands for. The constructor pairs these captions with
// kPowerBoxNames by index, so both arrays have to be reordered together.
const char* const kPowerCaptions[NodeRightCount] = {"当前信息可见", "表格界面可见", "表格界面只读", "录入窗口可用",
                                                    "录入窗口只读", "报表可用",     "图形分析可用", "图形分析可以设计"};
const char* const kPowerBoxNames[NodeRightCount] = {
    "DBCheckBoxNodeVisible",   "DBCheckBoxGridVisible", "DBCheckBoxGridReadOnly", "DBCheckBoxPanel",
    "DBCheckBoxPanelReadOnly", "DBCheckBoxReplort",     "DBCheckBoxChart",        "DBCheckBoxChartCanEdit"};
// `Users` columns in the order of the `flags` array in ComboBoxUsersChange: index 0 fills
// CheckBoxOption and index 3 fills CheckBoxAutoExchangeClient.
const char* const kFlagColumns[4] = {"Option", "OptionCanEdit", "AutoExchange", "AutoExchangeClient"};

TADOConnection& library()
{
    return *DataMdl->ADOConnection;
}

// Creates a child widget of `parent`, which owns it under Qt's parent rule. The text becomes a
// caption for buttons and check boxes and a title for group boxes; for other types, such as
// QLineEdit, it is dropped at compile time because they share no common text setter.
template <class T>
T* control(QWidget* parent, const char* name, const QString& text = QString())
{
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QAbstractButton, T>)
        w->setText(text);
    else if constexpr (std::is_base_of_v<QGroupBox, T>)
        w->setTitle(text);
    return w;
}

QLineEdit* passwordEdit(QWidget* parent, const char* name, const QString& hint)
{
    auto* e = control<QLineEdit>(parent, name);
    e->setEchoMode(QLineEdit::Password);
    e->setToolTip(hint);
    return e;
}

// Binds the values under the names P0 to P7 that powerMarkerList writes into the SQL. Callers
// append U and ID themselves.
SqlParams powerParams(const NodePowers& p)
{
    SqlParams params;
    for (int i = 0; i < NodeRightCount; ++i)
        params.append({QStringLiteral("P%1").arg(i), p.values[size_t(i)]});
    return params;
}

// Has to run through the rights in the same order as powerMarkerList, because an INSERT pairs
// columns and values by position: the column of NodeRightAt(2) receives :P2.
QString powerColumnList()
{
    QStringList cols;
    for (int i = 0; i < NodeRightCount; ++i)
        cols << QLatin1Char('[') + NodeRightColumn(NodeRightAt(i)) + QLatin1Char(']');
    return cols.join(QLatin1Char(','));
}

// With eight rights the result is ":P0,:P1,:P2,:P3,:P4,:P5,:P6,:P7".
QString powerMarkerList()
{
    QStringList markers;
    for (int i = 0; i < NodeRightCount; ++i)
        markers << QStringLiteral(":P%1").arg(i);
    return markers.join(QLatin1Char(','));
}

} // namespace

// Builds the widgets and connects them, but reads no data; the content arrives with FormShow. The
// handlers run inside GuardedCall because Qt does not support exceptions that leave a slot.
TFormUsersPower::TFormUsersPower(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormUsersPower"));
    setWindowTitle(QStringLiteral("权限设置"));
    auto* main = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    ButtonStartupPower = control<QPushButton>(this, "ButtonStartupPower", QStringLiteral("启动权限管理"));
    ButtonStopPower = control<QPushButton>(this, "ButtonStopPower", QStringLiteral("撤销权限管理"));
    top->addWidget(ButtonStartupPower);
    top->addWidget(ButtonStopPower);
    top->addStretch();
    main->addLayout(top);

    GroupBoxPowerSet = control<QGroupBox>(this, "GroupBoxPowerSet", QStringLiteral("操作者及其权限设置"));
    auto* setLayout = new QVBoxLayout(GroupBoxPowerSet);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(new QLabel(QStringLiteral("操作者:"), GroupBoxPowerSet));
    ComboBoxUsers = control<QComboBox>(GroupBoxPowerSet, "ComboBoxUsers");
    ComboBoxUsers->setEditable(false);
    userRow->addWidget(ComboBoxUsers, 1);
    ButtonNewUser = control<QPushButton>(GroupBoxPowerSet, "ButtonNewUser", QStringLiteral("新建"));
    ButtonNewUser->setToolTip(QStringLiteral("创建新的操作者"));
    ButtonDelUser = control<QPushButton>(GroupBoxPowerSet, "ButtonDelUser", QStringLiteral("删除"));
    ButtonDelUser->setToolTip(QStringLiteral("删除当前操作者"));
    ButtonUserCopy = control<QPushButton>(GroupBoxPowerSet, "ButtonUserCopy", QStringLiteral("复制"));
    ButtonUserCopy->setToolTip(QStringLiteral("复制当前操作者的权限到其他用户"));
    userRow->addWidget(ButtonNewUser);
    userRow->addWidget(ButtonDelUser);
    userRow->addWidget(ButtonUserCopy);
    setLayout->addLayout(userRow);

    GroupBoxPassWord = control<QGroupBox>(GroupBoxPowerSet, "GroupBoxPassWord", QStringLiteral("口令设置"));
    auto* passLayout = new QGridLayout(GroupBoxPassWord);
    EditOldPass = passwordEdit(GroupBoxPassWord, "EditOldPass", QStringLiteral("请输入当前口令"));
    EditNewPass = passwordEdit(GroupBoxPassWord, "EditNewPass", QStringLiteral("请输新口令"));
    EditVerifyPass = passwordEdit(GroupBoxPassWord, "EditVerifyPass", QStringLiteral("请再次输入新口令"));
    passLayout->addWidget(new QLabel(QStringLiteral("当前口令"), GroupBoxPassWord), 0, 0);
    passLayout->addWidget(EditOldPass, 0, 1);
    passLayout->addWidget(new QLabel(QStringLiteral("新口令"), GroupBoxPassWord), 1, 0);
    passLayout->addWidget(EditNewPass, 1, 1);
    passLayout->addWidget(new QLabel(QStringLiteral("确认输入"), GroupBoxPassWord), 2, 0);
    passLayout->addWidget(EditVerifyPass, 2, 1);
    ButtonPassWord = control<QPushButton>(GroupBoxPassWord, "ButtonPassWord", QStringLiteral("修改"));
    passLayout->addWidget(ButtonPassWord, 3, 1);
    setLayout->addWidget(GroupBoxPassWord);

    GroupBoxUserPower = control<QGroupBox>(GroupBoxPowerSet, "GroupBoxUserPower", QStringLiteral("权限"));
    auto* powerLayout = new QHBoxLayout(GroupBoxUserPower);
    TreeTemplate = control<QTreeWidget>(GroupBoxUserPower, "TreeTemplate");
    TreeTemplate->setHeaderHidden(true);
    powerLayout->addWidget(TreeTemplate, 1);
    auto* boxes = new QVBoxLayout;
    // Box 0 (node visible) is placed outside GroupBoxPower. That group is disabled when the node
    // is not visible, so a box inside it could not be ticked again.
    QCheckBox* powerBoxes[NodeRightCount] = {};
    powerBoxes[0] = control<QCheckBox>(GroupBoxUserPower, kPowerBoxNames[0], QString::fromUtf8(kPowerCaptions[0]));
    boxes->addWidget(powerBoxes[0]);
    GroupBoxPower = control<QGroupBox>(GroupBoxUserPower, "GroupBoxPower", QStringLiteral("当前信息操作权限"));
    auto* inner = new QVBoxLayout(GroupBoxPower);
    for (int i = 1; i < NodeRightCount; ++i) {
        powerBoxes[i] = control<QCheckBox>(GroupBoxPower, kPowerBoxNames[i], QString::fromUtf8(kPowerCaptions[i]));
        inner->addWidget(powerBoxes[i]);
    }
    boxes->addWidget(GroupBoxPower);
    CheckBoxOption = control<QCheckBox>(GroupBoxUserPower, "CheckBoxOption", QStringLiteral("数据处理可用"));
    CheckBoxOptionCanEdit =
        control<QCheckBox>(GroupBoxUserPower, "CheckBoxOptionCanEdit", QStringLiteral("数据处理可以修改"));
    CheckBoxAutoExchange = control<QCheckBox>(GroupBoxUserPower, "CheckBoxAutoExchange", QStringLiteral("自动交换可用"));
    CheckBoxAutoExchangeClient =
        control<QCheckBox>(GroupBoxUserPower, "CheckBoxAutoExchangeClient", QStringLiteral("远程自动交换可用"));
    for (QCheckBox* c : {CheckBoxOption, CheckBoxOptionCanEdit, CheckBoxAutoExchange, CheckBoxAutoExchangeClient})
        boxes->addWidget(c);
    ButtonApply = control<QPushButton>(GroupBoxUserPower, "ButtonApply", QStringLiteral("应用权限"));
    boxes->addWidget(ButtonApply);
    boxes->addStretch();
    powerLayout->addLayout(boxes);
    setLayout->addWidget(GroupBoxUserPower, 1);
    main->addWidget(GroupBoxPowerSet, 1);

    // The named members point to the same widgets as the local array. This order has to agree with
    // the array in PowerCheckBox, or a click would change a different right.
    DBCheckBoxNodeVisible = powerBoxes[0];
    DBCheckBoxGridVisible = powerBoxes[1];
    DBCheckBoxGridReadOnly = powerBoxes[2];
    DBCheckBoxPanel = powerBoxes[3];
    DBCheckBoxPanelReadOnly = powerBoxes[4];
    DBCheckBoxReplort = powerBoxes[5];
    DBCheckBoxChart = powerBoxes[6];
    DBCheckBoxChartCanEdit = powerBoxes[7];

    connect(ButtonStartupPower, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonStartupPowerClick(); }); });
    connect(ButtonStopPower, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonStopPowerClick(); }); });
    // QComboBox emits `activated` only for a choice made by the user, so refilling the list or
    // setting its index in code does not load a user.
    connect(ComboBoxUsers, &QComboBox::activated, this, [this] { GuardedCall([&] { ComboBoxUsersChange(); }); });
    connect(ButtonNewUser, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonNewUserClick(); }); });
    connect(ButtonDelUser, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonDelUserClick(); }); });
    connect(ButtonUserCopy, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonUserCopyClick(); }); });
    connect(ButtonPassWord, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonPassWordClick(); }); });
    connect(ButtonApply, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButtonApplyClick(); }); });
    // Unlike `activated`, this signal also fires for changes made in code, which is why buildTree
    // blocks it while it selects the first node.
    connect(TreeTemplate, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { GuardedCall([&] { TreeTemplateChange(item); }); });
    // `clicked` is not emitted by setChecked, so showing a node's powers does not write them back
    // into `work_`.
    for (int i = 0; i < NodeRightCount; ++i)
        connect(powerBoxes[i], &QCheckBox::clicked, this, [this, i] { GuardedCall([&] { PowerCheckBoxClick(NodeRightAt(i)); }); });
    resize(620, 520);
}

TFormUsersPower::~TFormUsersPower()
{
    // Released after a failed showing: the main window's node filter comes back.
    if (templateSaved_ && DataMdl) {
        // A destructor must not let an exception out, since that would end the program; a failed
        // restore is therefore dropped here.
        try {
            restoreTemplate();
        } catch (...) {
        }
    }
    // Clearing the global lets the next ShowFormUsersPower create a new window instead of using a
    // deleted one. The comparison leaves the global alone when it points to another instance.
    if (FormUsersPower == this)
        FormUsersPower = nullptr;
}

// Uses the enum value as the array index, so the boxes must be listed in NodeRight order. The
// const_cast only removes the const that the array type adds; the widgets themselves are not
// const.
QCheckBox* TFormUsersPower::PowerCheckBox(NodeRight right) const
{
    const QCheckBox* const boxes[NodeRightCount] = {DBCheckBoxNodeVisible, DBCheckBoxGridVisible, DBCheckBoxGridReadOnly,
                                                    DBCheckBoxPanel,       DBCheckBoxPanelReadOnly, DBCheckBoxReplort,
                                                    DBCheckBoxChart,       DBCheckBoxChartCanEdit};
    return const_cast<QCheckBox*>(boxes[int(right)]);
}

// Tests for the table, not for rows: an empty `Users` table still counts as power management being
// on.
bool TFormUsersPower::hasUsers() const
{
    return library().TableNames().contains(QStringLiteral("Users"), Qt::CaseInsensitive);
}

// Returns the spelling held in the table, so that later statements comparing [UserName] hit the
// existing row.
QString TFormUsersPower::findUser(const QString& name) const
{
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT [UserName] FROM [Users] WHERE [UserName]=:N"));
    q.Parameters.ParamByName(QStringLiteral("N"))->setValue(name);
    q.Open();
    if (!q.IsEmpty())
        return q.Fields[0]->AsString();
    q.Close();
    q.SQL.setText(QStringLiteral("SELECT [UserName] FROM [Users] WHERE UPPER([UserName])=UPPER(:N)"));
    q.Parameters.ParamByName(QStringLiteral("N"))->setValue(name);
    q.Open();
    // Several names that differ only in case are ambiguous and give an empty result. If the exact
    // query finds nothing for "bob" while "Bob" and "BOB" are stored, RecordCount is 2 and no user
    // is returned.
    return q.RecordCount() == 1 ? q.Fields[0]->AsString() : QString();
}

// Also called after power management is started or stopped, so it has to handle both states on a
// window that is already filled.
void TFormUsersPower::FormShow()
{
    const bool on = hasUsers();
    ButtonStartupPower->setEnabled(!on);
    ButtonStopPower->setEnabled(on);
    GroupBoxPowerSet->setEnabled(on);
    // Comes after the general enabling and overrides it: without this right both switches stay
    // disabled, whatever the state of the tables.
    if (!CanManagePowerSystem()) {
        ButtonStartupPower->setEnabled(false);
        ButtonStopPower->setEnabled(false);
    }
    // With no users there is nothing to edit. The working copy is emptied together with the list
    // and tree, so no powers of an earlier user remain behind the disabled group.
    if (!on) {
        ComboBoxUsers->clear();
        chosen_.clear();
        TreeTemplate->clear();
        work_.clear();
        nodes_.clear();
        return;
    }
    fillUsers();
    if (CanManageUsers())
        return;
    // Someone who may not manage users is held to their own entry, with the password group as the
    // part left to use.
    ButtonNewUser->setEnabled(false);
    ButtonDelUser->setEnabled(false);
    ButtonUserCopy->setEnabled(false);
    GroupBoxUserPower->setEnabled(false);
    // MatchFixedString ignores case, so a login name "bob" finds the entry "Bob", and `chosen_`
    // takes the entry's spelling. If the name is not listed, the index is -1 and `chosen_` stays
    // empty, which makes the action handlers refuse to work.
    const int index = ComboBoxUsers->findText(SystemInfo.UserName, Qt::MatchFixedString);
    ComboBoxUsers->setCurrentIndex(index);
    chosen_ = index >= 0 ? ComboBoxUsers->itemText(index) : QString();
    ComboBoxUsers->setEnabled(false);
}

void TFormUsersPower::ComboBoxUsersDropDown()
{
    fillUsers();
}

// Rereads the names and keeps the current selection by text. It does not touch `chosen_`; callers
// that add or remove a user set it themselves or go through ChooseUser.
void TFormUsersPower::fillUsers()
{
    const QString current = ComboBoxUsers->currentText();
    QStringList names;
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT [UserName] FROM [Users]"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = q.Fields[0]->AsString();
        // "SYSTEM" does not see "Admin"; other users see only themselves.
        if (CanManageUser(name))
            names << name;
    }
    q.Close();
    // Clearing and refilling moves the current index several times; the blocker hides these
    // intermediate states from listeners.
    const QSignalBlocker block(ComboBoxUsers);
    ComboBoxUsers->clear();
    ComboBoxUsers->addItems(names);
    // Case counts here, so "Bob" does not take over the selection of "BOB". A name that has gone
    // gives -1, which leaves nothing selected instead of the first entry that addItems would pick.
    ComboBoxUsers->setCurrentIndex(ComboBoxUsers->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool TFormUsersPower::ChooseUser(const QString& name)
{
    const int index = ComboBoxUsers->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    {
        const QSignalBlocker block(ComboBoxUsers);
        ComboBoxUsers->setCurrentIndex(index);
    }
    // Called directly because setting the index in code does not emit `activated`, the signal this
    // handler is connected to.
    ComboBoxUsersChange();
    return true;
}

// Replaces the whole working copy, so power edits of the previous user that were not applied are
// lost when another user is chosen, or the same one is chosen again.
void TFormUsersPower::ComboBoxUsersChange()
{
    const QString name = ComboBoxUsers->currentText();
    // An empty `chosen_` is the mark the apply, copy, delete and password handlers test before
    // doing anything.
    if (name.isEmpty() || !CanManageUser(name)) {
        chosen_.clear();
        return;
    }
    chosen_ = name;
    loadWorkingCopy();
    // The user's flags.
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT * FROM [Users] WHERE [UserName]=:N"));
    q.Parameters.ParamByName(QStringLiteral("N"))->setValue(chosen_);
    q.Open();
    QCheckBox* flags[4] = {CheckBoxOption, CheckBoxOptionCanEdit, CheckBoxAutoExchange, CheckBoxAutoExchangeClient};
    for (int i = 0; i < 4; ++i) {
        // FindField is used so that a `Users` table lacking one of these columns shows the flag as
        // unticked; the same happens when the user's row is missing.
        TField* f = q.FindField(QString::fromLatin1(kFlagColumns[i]));
        flags[i]->setChecked(!q.IsEmpty() && f && f->AsBoolean());
    }
    q.Close();
    // Comes last because it ends by showing a node's powers, which are read from the `work_`
    // filled above.
    buildTree();
}

// Expects `chosen_` to be set. Template rows come first as defaults, then the user's own rows
// replace them. With nodes 1, 2 and 3 in `Template` and one user row for node 2, nodes 1 and 3
// keep the Template values and node 2 gets the user's.
void TFormUsersPower::loadWorkingCopy()
{
    work_.clear();
    nodes_.clear();
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT * FROM [Template]"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("ID"))->AsInteger();
        // Each ID enters `nodes_` once, even if `Template` repeats it, so writeUserPowers inserts
        // one row per node. For a repeated ID the last row read supplies the values.
        if (!work_.contains(id))
            nodes_ << id;
        work_.insert(id, NodePowers::FromRecord(q));
    }
    q.Close();
    q.SQL.setText(QStringLiteral("SELECT * FROM [UserPower] WHERE [UserName]=:N"));
    q.Parameters.ParamByName(QStringLiteral("N"))->setValue(chosen_);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("ID"))->AsInteger();
        // User rows for nodes that `Template` no longer has are skipped. They disappear from
        // `UserPower` at the next write, which deletes all rows of the user first.
        if (work_.contains(id))
            work_.insert(id, NodePowers::FromRecord(q));
    }
    q.Close();
}

void TFormUsersPower::buildTree()
{
    currentNode_ = -1;
    // The tree is read from TableTemplate as the log viewer reads it; the
    // main window's node filter comes back when the window closes.
    TADOTable* t = DataMdl->TableTemplate;
    // Saved only once. After the first node is selected, the table carries this window's own
    // "ID=..." filter, and saving again for a second user would overwrite the main window's filter
    // with it.
    if (!templateSaved_) {
        templateSaved_ = true;
        templateOpened_ = !t->Active();
        savedFilter_ = t->Filter();
        savedFiltered_ = t->Filtered();
    }
    if (!t->Active())
        t->Open();
    QTreeWidgetItem* first = ReadTemplateTree(*t, *TreeTemplate);
    if (first) {
        {
            // The signal is blocked and the handler called by hand below, so it runs exactly once
            // for this selection, even if the item is already current.
            const QSignalBlocker block(TreeTemplate);
            TreeTemplate->setCurrentItem(first);
        }
        TreeTemplateChange(first);
    } else {
        // With no node in the tree, `currentNode_` is -1, and showing it unticks and disables the
        // power boxes.
        showNodePowers();
    }
}

void TFormUsersPower::restoreTemplate()
{
    if (!templateSaved_)
        return;
    // Cleared before the work starts, so a second call does nothing and the destructor does not
    // repeat a restore that threw an exception.
    templateSaved_ = false;
    TADOTable* t = DataMdl->TableTemplate;
    // Closes the table only if buildTree had to open it; a table that was already open for others
    // stays open.
    if (templateOpened_ && t->Active())
        t->Close();
    t->setFilter(savedFilter_);
    t->setFiltered(savedFiltered_);
}

bool TFormUsersPower::SelectNode(int nodeId)
{
    for (QTreeWidgetItemIterator it(TreeTemplate); *it; ++it)
        if (TreeItemNodeId(*it) == nodeId) {
            TreeTemplate->setCurrentItem(*it);
            // Setting the current item emits no signal when that item is already current. The
            // direct call makes sure the filter and boxes are refreshed in that case too; after a
            // real change the handler merely runs twice with the same node.
            TreeTemplateChange(*it);
            return true;
        }
    return false;
}

void TFormUsersPower::TreeTemplateChange(QTreeWidgetItem* node)
{
    currentNode_ = node ? TreeItemNodeId(node) : -1;
    // Selecting a node makes it the row TableTemplate shows.
    if (node && DataMdl->TableTemplate->Active()) {
        // For node 12 the filter reads "ID=12". It stays in force until another node is selected
        // or the window closes.
        DataMdl->TableTemplate->setFilter(QStringLiteral("ID=%1").arg(currentNode_));
        DataMdl->TableTemplate->setFiltered(true);
    }
    showNodePowers();
}

void TFormUsersPower::showNodePowers()
{
    // value() returns a default NodePowers for an unknown ID, so `known` is needed to tell a node
    // without powers from no node at all.
    const bool known = work_.contains(currentNode_);
    const NodePowers p = work_.value(currentNode_);
    for (int i = 0; i < NodeRightCount; ++i) {
        QCheckBox* box = PowerCheckBox(NodeRightAt(i));
        const QSignalBlocker block(box);
        box->setChecked(known && p.values[size_t(i)]);
        box->setEnabled(known);
    }
    // Disabling the group does not clear the other seven powers. They stay in the working copy and
    // are written with it, so making the node visible again brings them back.
    GroupBoxPower->setEnabled(known && p[NodeRight::NodeVisible]);
}

// Changes the working copy only; the database keeps the old powers until they are applied or
// copied.
void TFormUsersPower::PowerCheckBoxClick(NodeRight right)
{
    if (!work_.contains(currentNode_) || !CanManageUsers())
        return;
    NodePowers& p = work_[currentNode_];
    const bool checked = PowerCheckBox(right)->isChecked();
    // The box already has its new state when `clicked` arrives, so the state is copied as it is,
    // not inverted.
    p[right] = checked;
    // The two read-only powers follow each other.
    if (right == NodeRight::GridReadOnly || right == NodeRight::PanelReadOnly) {
        // Works in both directions: ticking GridReadOnly also ticks PanelReadOnly, and unticking
        // either one clears both.
        const NodeRight other = right == NodeRight::GridReadOnly ? NodeRight::PanelReadOnly : NodeRight::GridReadOnly;
        p[other] = checked;
        const QSignalBlocker block(PowerCheckBox(other));
        PowerCheckBox(other)->setChecked(checked);
    }
    if (right == NodeRight::NodeVisible)
        GroupBoxPower->setEnabled(checked);
}

// Stores the working copy under any given name, which is how copying to another user works. The
// old rows are deleted first, so the caller must hold a transaction, or a failure among the
// inserts would leave the user with only part of the powers.
void TFormUsersPower::writeUserPowers(const QString& userName)
{
    TADOConnection& c = library();
    c.Execute(QStringLiteral("DELETE FROM [UserPower] WHERE [UserName]=:U"), {{QStringLiteral("U"), userName}});
    const QString insert = QStringLiteral("INSERT INTO [UserPower] ([UserName],[ID],") + powerColumnList() +
                           QStringLiteral(") VALUES (:U,:ID,") + powerMarkerList() + QLatin1Char(')');
    // Nodes that still show Template defaults are written too. With three nodes and one changed,
    // three rows are inserted, and from then on later changes to those defaults no longer reach
    // this user.
    for (int id : nodes_) {
        SqlParams params = powerParams(work_.value(id));
        params.append({QStringLiteral("U"), userName});
        params.append({QStringLiteral("ID"), id});
        c.Execute(insert, params);
    }
}

void TFormUsersPower::ButtonApplyClick()
{
    if (chosen_.isEmpty() || !CanManageUsers() || !CanManageUser(chosen_))
        return;
    TADOConnection& c = library();
    {
        // Powers and flags belong together: commit() is reached only when both have been written,
        // and an exception in either leaves the block before it.
        TransactionGuard guard(c);
        writeUserPowers(chosen_);
        c.Execute(QStringLiteral("UPDATE [Users] SET [Option]=:A,[OptionCanEdit]=:B,[AutoExchange]=:C,"
                                 "[AutoExchangeClient]=:D WHERE [UserName]=:U"),
                  {{QStringLiteral("A"), CheckBoxOption->isChecked()},
                   {QStringLiteral("B"), CheckBoxOptionCanEdit->isChecked()},
                   {QStringLiteral("C"), CheckBoxAutoExchange->isChecked()},
                   {QStringLiteral("D"), CheckBoxAutoExchangeClient->isChecked()},
                   {QStringLiteral("U"), chosen_}});
        guard.commit();
    }
    // Shown after the guard's block has ended, so the transaction is not held open while the
    // message waits for an answer.
    MessageBox(QStringLiteral("权限修改成功！"), QStringLiteral("权限修改成功"), MB_OK | MB_ICONINFORMATION);
}

void TFormUsersPower::ButtonNewUserClick()
{
    if (!CanManageUsers() || !hasUsers())
        return;
    QString typed = QStringLiteral("User");
    if (!InputQuery(QStringLiteral("请为新操作者输入一个名称"), QStringLiteral("注意不要与其他操作者同名！    "), typed))
        return;
    // Surrounding blanks are removed before the checks and the insert, so " Bob " is treated as
    // "Bob".
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return;
    // The name Admin is refused in any case, "admin" included, even when findUser returns nothing
    // because no such row exists or several spellings match.
    if (!findUser(name).isEmpty() || name.toUpper() == QLatin1String("ADMIN")) {
        MessageBox(QStringLiteral("用户\"%1\"已经存在！").arg(typed), QStringLiteral("新建操作者失败"),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    // Only the name is stored. With no `UserPower` rows, loadWorkingCopy shows the new user with
    // the Template defaults until powers are applied.
    library().Execute(QStringLiteral("INSERT INTO [Users] ([UserName]) VALUES (:U)"), {{QStringLiteral("U"), name}});
    fillUsers();
    ChooseUser(name);
}

// Copies what the window holds now, not what is stored for the chosen user, so edits not yet
// applied go along to the target.
void TFormUsersPower::ButtonUserCopyClick()
{
    if (chosen_.isEmpty() || !CanManageUsers())
        return;
    QString typed = QStringLiteral("User");
    if (!InputQuery(QStringLiteral("请输入操作者名称"), QStringLiteral("注意：同名将覆盖，新名将新建用户！    "), typed))
        return;
    const QString typedName = typed.trimmed();
    if (typedName.isEmpty())
        return;
    QString target = findUser(typedName);
    // An existing user is checked under the stored spelling, a new one as typed. If "Bob" is
    // stored and "bob" is typed, the copy goes to "Bob" unless the exact query matches first.
    if (!CanManageUser(target.isEmpty() ? typedName : target)) {
        MessageBox(QStringLiteral("不能覆盖Admin操作者的权限！"), QStringLiteral("复制当前操作者"), MB_OK | MB_ICONWARNING);
        return;
    }
    TADOConnection& c = library();
    {
        TransactionGuard guard(c);
        // The four flags are copied only when the user is created here. An existing target keeps
        // its own flags and password and has just its node powers replaced.
        if (target.isEmpty()) {
            target = typedName;
            c.Execute(QStringLiteral("INSERT INTO [Users] ([UserName],[Option],[OptionCanEdit],[AutoExchange],"
                                     "[AutoExchangeClient]) VALUES (:U,:A,:B,:C,:D)"),
                      {{QStringLiteral("U"), target},
                       {QStringLiteral("A"), CheckBoxOption->isChecked()},
                       {QStringLiteral("B"), CheckBoxOptionCanEdit->isChecked()},
                       {QStringLiteral("C"), CheckBoxAutoExchange->isChecked()},
                       {QStringLiteral("D"), CheckBoxAutoExchangeClient->isChecked()}});
        }
        writeUserPowers(target);
        guard.commit();
    }
    fillUsers();
    if (ComboBoxUsers->count() > 0)
        ChooseUser(ComboBoxUsers->itemText(ComboBoxUsers->count() - 1));
}

void TFormUsersPower::ButtonDelUserClick()
{
    if (chosen_.isEmpty() || !CanManageUsers())
        return;
    const QString caption = QStringLiteral("删除当前操作者");
    if (chosen_ == QLatin1String("Admin")) {
        MessageBox(QStringLiteral("不能删除Admin操作者！"), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    // Keeps a system user from deleting their own kind of account. This and the Admin test come
    // before the general check so that the refusal is explained by a message; the general check
    // returns silently.
    if (IsSystemUser(SystemInfo.UserName) && IsSystemUser(chosen_)) {
        MessageBox(QStringLiteral("不能删除System操作者！"), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!CanManageUser(chosen_))
        return;
    if (MessageBox(QStringLiteral("确定要删除当前操作者吗？"), caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    TADOConnection& c = library();
    {
        // Both deletes share a transaction because powers are tied to users by name alone: rows
        // left in `UserPower` would pass to a later user created with the same name.
        TransactionGuard guard(c);
        c.Execute(QStringLiteral("DELETE FROM [Users] WHERE [UserName]=:U"), {{QStringLiteral("U"), chosen_}});
        c.Execute(QStringLiteral("DELETE FROM [UserPower] WHERE [UserName]=:U"), {{QStringLiteral("U"), chosen_}});
        guard.commit();
    }
    // fillUsers leaves `chosen_` alone, so it is emptied here. If no user remains in the list, it
    // stays empty and the handlers do nothing with the deleted name.
    chosen_.clear();
    fillUsers();
    if (ComboBoxUsers->count() > 0)
        ChooseUser(ComboBoxUsers->itemText(0));
}

// Asks only whether the chosen user may be managed, not CanManageUsers, so that ordinary users can
// change their own password. The current password is demanded in either case.
void TFormUsersPower::ButtonPassWordClick()
{
    const QString caption = QStringLiteral("口令修改失败");
    if (chosen_.isEmpty() || !CanManageUser(chosen_)) {
        MessageBox(QStringLiteral("请先选择操作者"), QStringLiteral("修改口令"), MB_OK | MB_ICONWARNING);
        return;
    }
    LoginThrottle& throttle = ProgramLoginThrottle();
    // The wait comes before the stored value is read and compared, so each attempt has to sit
    // through the delay due from earlier failures.
    LoginWait(throttle.delayBeforeNextTry());
    TADOQuery q;
    q.setConnection(&library());
    q.SQL.setText(QStringLiteral("SELECT [PassWord] FROM [Users] WHERE [UserName]=:U"));
    q.Parameters.ParamByName(QStringLiteral("U"))->setValue(chosen_);
    q.Open();
    const bool found = !q.IsEmpty();
    // A NULL password is passed on as an invalid QVariant, which lets CheckPassword tell it from
    // stored text.
    const QVariant stored = found && !q.Fields[0]->IsNull() ? q.Fields[0]->AsVariant() : QVariant();
    q.Close();
    // A user whose row has vanished meanwhile is handled like a wrong password: same message, and
    // counted as a failure.
    if (!found || CheckPassword(stored, EditOldPass->text()) == PasswordCheck::Wrong) {
        throttle.recordFailure();
        MessageBox(QStringLiteral("当前口令输入错误！"), caption, MB_OK | MB_ICONERROR);
        return;
    }
    // Recorded as soon as the current password is accepted, so a typing mismatch between the two
    // new entries does not count as a failed attempt.
    throttle.recordSuccess();
    if (EditNewPass->text() != EditVerifyPass->text()) {
        MessageBox(QStringLiteral("新口令的两次输入不一致，请重新输入！"), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    // Only the result of HashPassword is written, never the typed text.
    library().Execute(QStringLiteral("UPDATE [Users] SET [PassWord]=:P WHERE [UserName]=:U"),
                      {{QStringLiteral("P"), HashPassword(EditNewPass->text())}, {QStringLiteral("U"), chosen_}});
    // Cleared only after success; after an error the entries stay so that they can be corrected.
    EditOldPass->clear();
    EditNewPass->clear();
    EditVerifyPass->clear();
    MessageBox(QStringLiteral("口令修改成功！"), QStringLiteral("口令修改成功"), MB_OK | MB_ICONINFORMATION);
}

void TFormUsersPower::ButtonStartupPowerClick()
{
    if (!CanManagePowerSystem() || hasUsers())
        return;
    TADOConnection& c = library();
    {
        // Table creation and first rows form one unit. Since the mere existence of `Users` means
        // power management is on, a start that broke off halfway would otherwise look complete.
        TransactionGuard guard(c);
        c.Execute(QStringLiteral("CREATE TABLE [Users] ([UserID] integer,[UserName] varchar(20),[PassWord] text,"
                                 "[Option] Bit,[OptionCanEdit] Bit,[AutoExchange] Bit,[AutoExchangeClient] Bit)"));
        // An empty initial password is stored as NULL, not as the hash of an empty text.
        const QString initial = AdminInitialPassword();
        c.Execute(QStringLiteral("INSERT INTO [Users] ([UserName],[PassWord],[Option],[OptionCanEdit],[AutoExchange],"
                                 "[AutoExchangeClient]) VALUES (:U,:P,:A,:B,:C,:D)"),
                  {{QStringLiteral("U"), QStringLiteral("Admin")},
                   {QStringLiteral("P"), initial.isEmpty() ? QVariant() : QVariant(HashPassword(initial))},
                   {QStringLiteral("A"), true},
                   {QStringLiteral("B"), true},
                   {QStringLiteral("C"), true},
                   {QStringLiteral("D"), true}});
        // The eight Bit columns must carry the names NodeRightColumn returns, because the inserts
        // build their column list from it. UserID is not filled by the inserts here; rows are
        // found by UserName.
        c.Execute(QStringLiteral("CREATE TABLE [UserPower] ([UserID] integer,[UserName] varchar(20),[ID] integer,"
                                 "[NodeVisible] Bit,[GridVisible] Bit,[GridReadOnly] Bit,[Panel] Bit,"
                                 "[PanelReadOnly] Bit,[Replort] Bit,[Chart] Bit,[ChartCanEdit] Bit)"));
        // The IDs are collected and the query closed before the inserts begin, so no result set is
        // open on the connection while it writes.
        QList<int> ids;
        TADOQuery q;
        q.setConnection(&c);
        q.SQL.setText(QStringLiteral("SELECT [ID] FROM [Template]"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            ids << q.Fields[0]->AsInteger();
        q.Close();
        const QString insert = QStringLiteral("INSERT INTO [UserPower] ([UserName],[ID],") + powerColumnList() +
                               QStringLiteral(") VALUES (:U,:ID,") + powerMarkerList() + QLatin1Char(')');
        // Admin gets an explicit row with all powers for each node, so its rights do not depend on
        // the Template defaults.
        for (int id : ids) {
            SqlParams params = powerParams(NodePowers::All());
            params.append({QStringLiteral("U"), QStringLiteral("Admin")});
            params.append({QStringLiteral("ID"), id});
            c.Execute(insert, params);
        }
        guard.commit();
    }
    MessageBox(QStringLiteral("已经启动权限管理，请进行操作者权限设置"), QStringLiteral("启动权限管理"),
               MB_OK | MB_ICONINFORMATION);
    // Run again to swap the enabled switch, unlock the group and fill the user list with the new
    // state.
    FormShow();
}

void TFormUsersPower::ButtonStopPowerClick()
{
    if (!CanManagePowerSystem() || !hasUsers())
        return;
    const QString caption = QStringLiteral("撤销权限管理");
    if (MessageBox(QStringLiteral("确定撤销权限管理吗？该操作将清除所有用户信息，\r\r并默认为唯一用户\"Admin\"，具有所有权限."
                                  "\r\r要撤销权限管理吗？"),
                   caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    TADOConnection& c = library();
    {
        TransactionGuard guard(c);
        c.Execute(QStringLiteral("DROP TABLE [Users]"));
        // `UserPower` may be absent even though `Users` exists; dropping it unconditionally would
        // then fail and stop the whole operation.
        if (c.TableNames().contains(QStringLiteral("UserPower"), Qt::CaseInsensitive))
            c.Execute(QStringLiteral("DROP TABLE [UserPower]"));
        // Called before commit on the same connection, so the change of node powers stands or
        // falls with the dropped tables.
        GrantAllNodePowers(c);
        guard.commit();
    }
    MessageBox(QStringLiteral("已经撤销权限管理"), caption, MB_OK | MB_ICONINFORMATION);
    FormShow();
}

// Puts the table filter back first, then refreshes what the program holds for the logged-in user,
// whose powers may just have been edited. Without users or a login name, that data is closed and
// emptied instead.
void TFormUsersPower::FormClose()
{
    restoreTemplate();
    if (hasUsers() && !SystemInfo.UserName.isEmpty()) {
        OpenUserPowerOfCurrentUser();
    } else {
        DataMdl->ADODataSetUserPower->Close();
        CurrentUserNodePowers().clear();
    }
}

int ShowFormUsersPower(QWidget* owner)
{
    if (!FormUsersPower)
        FormUsersPower = new TFormUsersPower(owner);
    // A local pointer is needed because the destructor sets the global to null.
    TFormUsersPower* window = FormUsersPower;
    int result = mrCancel;
    try {
        window->FormShow();
        result = Dialogs().showModal(*window);
    } catch (...) {
        // Deleting the window here lets its destructor restore the Template filter, since
        // FormClose is not reached on this path.
        delete window;
        throw;
    }
    // A separate try block, so that FormClose runs only after a showing that ended normally,
    // whatever its result, and the window is deleted exactly once on each path.
    try {
        window->FormClose();
    } catch (...) {
        delete window;
        throw;
    }
    delete window;
    return result;
}
