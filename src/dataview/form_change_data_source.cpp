/*
 * Changes table names, statements and connections of template nodes, one source at a time or for
 * the whole tree. Selecting a node in the dialog's own tree moves the main tree and the
 * TableTemplate row with it, then lists the node's own source and its detail tables in the combo.
 * Choosing an entry fills the two memos, and ButtonApplayClick writes them back to the row or to
 * the node's settings. The bulk buttons drive these same handlers through SetCurNodConn. FormShow
 * and FormClose must be paired, because the main tree's events are switched off in between.
 */
#include "dataview/form_change_data_source.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/conn_string_editor.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "platform/components/persistent_types.h"
#include "tree/main_window_tree.h"
#include "tree/tree_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TFormChangeDataSource* FormChangeDataSource = nullptr;

namespace {

// Stands in the memo for an empty connection. ShownConnection compares against this exact text to
// turn it back into an empty string.
const QString kInside = QStringLiteral("(内部联接)");




}  // namespace

TFormChangeDataSource::TFormChangeDataSource(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormChangeDataSource"));
    setWindowTitle(QStringLiteral("批量调整数据源联接"));
    resize(760, 520);
    auto* layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);
    TreeTemplate = new QTreeWidget(splitter);
    TreeTemplate->setObjectName(QStringLiteral("TreeTemplate"));
    TreeTemplate->setHeaderHidden(true);
    auto* right = new QWidget(splitter);
    auto* grid = new QGridLayout(right);
    grid->addWidget(new QLabel(QStringLiteral("信息表(源)："), right), 0, 0);
    ComboBoxSelTable = new QComboBox(right);
    ComboBoxSelTable->setObjectName(QStringLiteral("ComboBoxSelTable"));
    grid->addWidget(ComboBoxSelTable, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("名称或语句："), right), 1, 0, Qt::AlignTop);
    MemoDetile = new QPlainTextEdit(right);
    MemoDetile->setObjectName(QStringLiteral("MemoDetile"));
    grid->addWidget(MemoDetile, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("联接："), right), 2, 0, Qt::AlignTop);
    MemoConnectionstring = new QPlainTextEdit(right);
    MemoConnectionstring->setObjectName(QStringLiteral("MemoConnectionstring"));
    grid->addWidget(MemoConnectionstring, 2, 1, 1, 3);
    Buttoninsideconnection = MakeNamedButton(right, "Buttoninsideconnection", QStringLiteral("内部联接"));
    Buttonoutsideconnection = MakeNamedButton(right, "Buttonoutsideconnection", QStringLiteral("模板联接"));
    ButtonApplay = MakeNamedButton(right, "ButtonApplay", QStringLiteral("应用"));
    CheckBoxCheck = new QCheckBox(QStringLiteral("进行验证"), right);
    CheckBoxCheck->setObjectName(QStringLiteral("CheckBoxCheck"));
    grid->addWidget(Buttoninsideconnection, 3, 1);
    grid->addWidget(Buttonoutsideconnection, 3, 2);
    grid->addWidget(ButtonApplay, 3, 3);
    grid->addWidget(CheckBoxCheck, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("模板联接："), right), 5, 0);
    Editdestination = new TConnectionStringEdit(right);
    Editdestination->setObjectName(QStringLiteral("Editdestination"));
    grid->addWidget(Editdestination, 5, 1, 1, 2);
    ButtonSelectLib = MakeNamedButton(right, "ButtonSelectLib", QStringLiteral("..."));
    grid->addWidget(ButtonSelectLib, 5, 3);
    ButtonAllOutsideconnection = MakeNamedButton(right, "ButtonAllOutsideconnection", QStringLiteral("全部模板连接"));
    ButtonAllinsideconnection = MakeNamedButton(right, "ButtonAllinsideconnection", QStringLiteral("全部内部连接"));
    grid->addWidget(ButtonAllOutsideconnection, 6, 2);
    grid->addWidget(ButtonAllinsideconnection, 6, 3);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);
    splitter->setStretchFactor(1, 1);

    // Selection changes count only between FormShow and FormClose, the span in which the main
    // tree's own events are switched off.
    connect(TreeTemplate, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (shown_)
            GuardedCall([this, item] { TreeTemplateChange(item); });
    });
    // activated isn't emitted by setCurrentIndex, so code that moves the combo calls
    // ComboBoxSelTableClick itself.
    connect(ComboBoxSelTable, &QComboBox::activated, this, Guarded([this] { ComboBoxSelTableClick(); }));
    connect(ButtonSelectLib, &QPushButton::clicked, this, Guarded([this] { ButtonSelectLibClick(); }));
    connect(Buttoninsideconnection, &QPushButton::clicked, this, Guarded([this] { ButtoninsideconnectionClick(); }));
    connect(Buttonoutsideconnection, &QPushButton::clicked, this, Guarded([this] { ButtonoutsideconnectionClick(); }));
    connect(ButtonApplay, &QPushButton::clicked, this, Guarded([this] { ButtonApplayClick(); }));
    connect(ButtonAllOutsideconnection, &QPushButton::clicked, this,
            Guarded([this] { ButtonAllOutsideconnectionClick(); }));
    connect(ButtonAllinsideconnection, &QPushButton::clicked, this, Guarded([this] { ButtonAllinsideconnectionClick(); }));
}

TFormChangeDataSource::~TFormChangeDataSource()
{
    // Another dialog's pointer in the global is left alone.
    if (FormChangeDataSource == this)
        FormChangeDataSource = nullptr;
}

void TFormChangeDataSource::FormShow()
{
    MainFrame& main = *MainFormFrame();
    // Unsaved edits of the open node are settled before its row moves.
    if (QTreeWidgetItem* current = main.TreeTemplate->currentItem()) {
        bool allow = true;
        TreeOf(main).TreeTemplateChanging(current, allow);
    }
    // TreeTemplateChange moves the main tree's current item for the node visited; with its events
    // attached, the main window would react to those moves too. FormClose sets the flag again.
    TreeOf(main).treeState->TreeTemplateEventsAttached = false;
    ReadTemplate();
    shown_ = true;
    if (QTreeWidgetItem* first = TreeTemplate->topLevelItem(0)) {
        // shown_ is already true, so an unblocked setCurrentItem could run the handler in addition
        // to the direct call below. The direct call also covers the case where the first item is
        // already current and no signal would come.
        const QSignalBlocker block(TreeTemplate);
        TreeTemplate->setCurrentItem(first);
        TreeTemplateChange(first);
    }
}

void TFormChangeDataSource::FormClose()
{
    MainFrame& main = *MainFormFrame();
    // Attached again before the main window is brought up to date, so later selections there work
    // as usual.
    TreeOf(main).treeState->TreeTemplateEventsAttached = true;
    shown_ = false;
    // The main window shows the node its tree now has selected.
    if (QTreeWidgetItem* current = main.TreeTemplate->currentItem())
        GuardedCall([&] { TreeOf(main).TreeTemplateChange(current); });
}

void TFormChangeDataSource::ReadTemplate()
{
    // Clearing and filling the tree changes its current item; no node should be loaded until the
    // tree is complete.
    const QSignalBlocker block(TreeTemplate);
    TreeTemplate->clear();
    AddTemplateForest(TreeTemplate, ReadTemplateForest(*DataMdl->TableTemplate));
    TreeTemplate->expandAll();
}

void TFormChangeDataSource::ReadChildNode(QTreeWidgetItem* Node)
{
    if (Node)
        AddTemplateChildren(Node, ReadTemplateForest(*DataMdl->TableTemplate));
}

void TFormChangeDataSource::TreeTemplateChange(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    MainFrame& main = *MainFormFrame();
    MemoDetile->clear();
    MemoConnectionstring->clear();
    const int id = Node->data(0, TreeItemIdRole).toInt();
    // Finds the same node in the main tree by id. Items whose image value is 8 or more are passed
    // over even if the id matches, and the first match ends the search.
    for (QTreeWidgetItemIterator it(main.TreeTemplate); *it; ++it)
        if ((*it)->data(0, TreeItemIdRole).toInt() == id && (*it)->data(0, TreeItemImageRole).toInt() < 8) {
            main.TreeTemplate->setCurrentItem(*it);
            break;
        }
    // Nothing of the node left before stays in the list, also when this
    // node's settings cannot be read.
    {
        const QSignalBlocker block(ComboBoxSelTable);
        ComboBoxSelTable->clear();
    }
    // Must precede the reads below: the settings tree and CurrentTemplateText work on the row
    // selected here.
    SelectTemplateRow(id);
    TreeViewDetailTable()->Items()->Clear();
    DataMdl->Node().LoadNodeSettingsTree(TreeViewDetailTable());
    {
        const QSignalBlocker block(ComboBoxSelTable);
        const QString own = CurrentTemplateText(QStringLiteral("TableName"));
        // The item data tells the sources apart: -1 is the node's own TableName, 0 and up the
        // index of a detail table. A node with its own table and two detail tables gets the data
        // -1, 0, 1; without its own table the list starts at 0.
        if (!own.isEmpty())
            ComboBoxSelTable->addItem(own, -1);
        const int count = DataMdl->Node().GetCurDetailTablesCount();
        for (int i = 0; i < count; ++i)
            ComboBoxSelTable->addItem(DataMdl->Node().GetCurDetailTablesName(i), i);
        // An empty list gets index -1, on which ComboBoxSelTableClick clears both memos.
        ComboBoxSelTable->setCurrentIndex(ComboBoxSelTable->count() > 0 ? 0 : -1);
    }
    ComboBoxSelTableClick();
}

void TFormChangeDataSource::showConnection(const QString& connection)
{
    // The memo shows a masked string, so the full one is kept here. ShownConnection needs the
    // pair, so the two are set together.
    fullConnection_ = connection;
    if (connection.isEmpty()) {
        MemoConnectionstring->setPlainText(kInside);
        MemoConnectionstring->setEnabled(false);
    } else {
        MemoConnectionstring->setPlainText(MaskedConnectionString(connection));
        MemoConnectionstring->setEnabled(true);
    }
}

QString TFormChangeDataSource::ShownConnection() const
{
    const QString text = MemoConnectionstring->toPlainText();
    if (text == kInside)
        return QString();
    // The user may edit the other parts of the string while the credentials are masked; the masked
    // parts are filled in from fullConnection_, which must belong to the connection being shown.
    return RestoreMaskedCredentials(text, fullConnection_);
}

void TFormChangeDataSource::ComboBoxSelTableClick()
{
    const int i = ComboBoxSelTable->currentIndex();
    if (i < 0) {
        MemoDetile->clear();
        MemoConnectionstring->clear();
        return;
    }
    MemoDetile->setPlainText(ComboBoxSelTable->itemText(i));
    // Decides where the connection is read: a detail table's from the node settings, looked up by
    // name, and for -1 the Connection column of the row.
    const int detail = ComboBoxSelTable->itemData(i).toInt();
    showConnection(detail >= 0 ? DataMdl->Node().GetCurDetailTablesConnectionString(ComboBoxSelTable->itemText(i))
                               : CurrentTemplateText(QStringLiteral("Connection")));
}

void TFormChangeDataSource::ButtoninsideconnectionClick()
{
    showConnection(QString());
}

void TFormChangeDataSource::ButtonoutsideconnectionClick()
{
    if (ComboBoxSelTable->currentIndex() < 0)
        return;
    // With an empty template the connection shown stays as it is and the memo is merely opened for
    // typing. Applying then writes back what the memo shows.
    if (!Editdestination->isEmpty())
        showConnection(Editdestination->connectionString());
    MemoConnectionstring->setEnabled(true);
}

void TFormChangeDataSource::ButtonSelectLibClick()
{
    // Changes the template connection alone; nodes take it over when it is put into the memo and
    // applied.
    QString connection = Editdestination->connectionString();
    if (!EditConnectionString(connection, this))
        return;
    Editdestination->setConnectionString(connection);
    CheckConnection(true);
}

void TFormChangeDataSource::ConnectionStringClick()
{
    CheckConnection(true);
}

void TFormChangeDataSource::CheckConnection(bool Force)
{
    StartOtherConnection(Editdestination->connectionString(), Force);
}

void TFormChangeDataSource::ButtonApplayClick()
{
    const int i = ComboBoxSelTable->currentIndex();
    if (i < 0)
        return;
    MainFrame& main = *MainFormFrame();
    TDataSet& row = *DataMdl->TableTemplate;
    const int detail = ComboBoxSelTable->itemData(i).toInt();
    // A changed name or statement.
    const QString text = MemoDetile->toPlainText();
    // The combo entry holds the name as stored, so a difference means that the user has edited it.
    if (text != ComboBoxSelTable->itemText(i)) {
        if (detail >= 0) {
            DataMdl->Node().SetCurDetailTablesName(detail, text);
            // The name is read back after setting, because the connection further down is stored
            // under the entry's text.
            ComboBoxSelTable->setItemText(i, DataMdl->Node().GetCurDetailTablesName(detail));
        } else {
            if (!IsEditing(&row))
                row.Edit();
            TField* reType = row.FieldByName(QStringLiteral("ReType"));
            row.FieldByName(QStringLiteral("TableName"))->setAsString(text);
            // The new type is worked out from the new text and the old type, so replacing a table
            // name by a statement can change how the node is read.
            reType->setAsInteger(ReTypeForSourceText(text, reType->AsInteger()));
            row.Post();
            // Brings the entry in line with the row, so applying again without further edits
            // doesn't rename anything.
            ComboBoxSelTable->setItemText(i, text);
        }
    }
    // A web node has no connection.
    if (row.FieldByName(QStringLiteral("ReType"))->AsInteger() == 2)
        return;
    // The connection.
    const QString connection = ShownConnection();
    // Detail connections live in the settings tree, which has to be saved as a whole; the node's
    // own connection is a column of the row and needs a Post.
    if (detail >= 0) {
        DataMdl->Node().SetCurDetailTablesConnectionString(ComboBoxSelTable->itemText(i), connection);
        DataMdl->Node().SaveNodeSettingsTree(TreeViewDetailTable());
    } else {
        if (!IsEditing(&row))
            row.Edit();
        // An outside connection switches ServerSide off. Returning to the inside connection leaves
        // the flag as it stands and doesn't switch it on.
        if (!connection.isEmpty())
            row.FieldByName(QStringLiteral("ServerSide"))->setAsBoolean(false);
        row.FieldByName(QStringLiteral("Connection"))->setAsString(connection);
        row.Post();
    }
    SystemInfo.LibModified = true;
    // A bad connection shows at once.
    if (CheckBoxCheck->isChecked())
        if (QTreeWidgetItem* current = main.TreeTemplate->currentItem())
            TreeOf(main).TreeTemplateChange(current);
}

// Visits Node first and then its children, applying the connection to every source listed for
// each. A node with its own table and two detail tables goes through three applies. Node must not
// be null, since its children are read at the end.
void TFormChangeDataSource::SetCurNodConn(QTreeWidgetItem* Node, bool Inside)
{
    {
        // Keeps the change signal from loading the node a second time beside the direct call
        // below.
        const QSignalBlocker block(TreeTemplate);
        TreeTemplate->setCurrentItem(Node);
    }
    TreeTemplateChange(Node);
    for (int i = 0; i < ComboBoxSelTable->count(); ++i) {
        ComboBoxSelTable->setCurrentIndex(i);
        // Loads the memos for entry i before anything is applied. Skipping this would leave the
        // previous entry's name in MemoDetile, and ButtonApplayClick would take the difference for
        // a rename and write that name over entry i.
        ComboBoxSelTableClick();
        if (Inside)
            ButtoninsideconnectionClick();
        else
            ButtonoutsideconnectionClick();
        ButtonApplayClick();
    }
    for (int c = 0; c < Node->childCount(); ++c)
        SetCurNodConn(Node->child(c), Inside);
}

// Works through the top-level nodes and, by recursion, the nodes below them. An exception ends the
// run at that point, and nodes already posted keep their new connection.
void TFormChangeDataSource::ButtonAllOutsideconnectionClick()
{
    for (int i = 0; i < TreeTemplate->topLevelItemCount(); ++i)
        SetCurNodConn(TreeTemplate->topLevelItem(i), false);
}

void TFormChangeDataSource::ButtonAllinsideconnectionClick()
{
    // True selects the inside connection, so an empty string is applied to the sources visited.
    for (int i = 0; i < TreeTemplate->topLevelItemCount(); ++i)
        SetCurNodConn(TreeTemplate->topLevelItem(i), true);
}
