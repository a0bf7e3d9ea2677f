/*
 * Loads the template table into memory as a forest of row indexes keyed by parent ID, then builds
 * tree items from that forest without going back to the table. The other functions are independent
 * helpers that work on the widgets and strings they are given or on the shared DataMdl: its
 * template filter, its completion lists and its second connection. DataMdl must exist before a
 * template row is selected or the second connection is started, while an SQL editor can also be
 * made without it. Masking and restoring credentials belong together: what the mask hides is taken
 * back from the full string.
 */
#include "dataview/node_settings_ui.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/db/ado.h"
#include "core/script_completion.h"
#include "tree/main_window_tree.h"
#include "platform/editor/code_editor.h"


#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

// Works in two passes, because a child row can come before its parent in table order: the first
// collects rows and IDs, the second links them. The caller's own data set is scanned, so its
// filter and position are noted first and put back afterwards, with the controls disabled
// meanwhile.
TemplateForest ReadTemplateForest(TDataSet& templateTable)
{
    TemplateForest forest;
    const QString filter = templateTable.Filter();
    const bool filtered = templateTable.Filtered();
    const TBookmark at = templateTable.GetBookmark();
    templateTable.DisableControls();
    // SelectTemplateRow leaves the table filtered to a single row, so the filter must be off for
    // the scan to see the whole tree.
    templateTable.setFiltered(false);
    QSet<int> ids;
    for (templateTable.First(); !templateTable.Eof(); templateTable.Next()) {
        TField* id = templateTable.FieldByName(QStringLiteral("ID"));
        if (id->IsNull())
            continue;
        TemplateForestRow row;
        row.id = id->AsInteger();
        TField* parent = templateTable.FieldByName(QStringLiteral("ParentID"));
        // A null parent becomes 0, the key under which the top level is stored.
        row.parentId = parent->IsNull() ? 0 : parent->AsInteger();
        if (row.parentId == row.id)
            row.parentId = 0;
        row.name = templateTable.FieldByName(QStringLiteral("Name"))->AsString();
        TField* isTemplate = templateTable.FieldByName(QStringLiteral("IsTemplate"));
        row.isTemplate = !isTemplate->IsNull() && isTemplate->AsBoolean();
        row.connection = templateTable.FieldByName(QStringLiteral("Connection"))->AsString();
        ids.insert(row.id);
        forest.rows << row;
    }
    // A row whose parent is gone stands at the top level.
    for (int i = 0; i < forest.rows.size(); ++i) {
        TemplateForestRow& row = forest.rows[i];
        if (row.parentId != 0 && !ids.contains(row.parentId))
            row.parentId = 0;
        // The lists hold positions in rows, not IDs: ID 10 with parent 0 followed by ID 20 with
        // parent 10 gives children[0] = {0} and children[10] = {1}.
        forest.children[row.parentId] << i;
    }
    templateTable.setFilter(filter);
    templateTable.setFiltered(filtered);
    // The position is restored after the filter, since switching the filter can move the current
    // row.
    if (templateTable.BookmarkValid(at))
        templateTable.GotoBookmark(at);
    templateTable.EnableControls();
    return forest;
}

namespace {

// The item belongs to no tree yet; the caller has to attach it.
QTreeWidgetItem* makeItem(const TemplateForestRow& row)
{
    auto* item = new QTreeWidgetItem(QStringList{row.name});
    int image = 0;
    int selected = 1;
    if (row.isTemplate) {
        image = row.connection.isEmpty() ? 2 : 3;
        selected = 4;
    }
    item->setData(0, TreeItemIdRole, row.id);
    item->setData(0, TreeItemImageRole, image);
    item->setData(0, TreeItemSelectedRole, selected);
    return item;
}

// Adds the children of parentId depth first, at the top level of the tree when parent is null. An
// ID without children yields an empty list, which ends the recursion. The set of added IDs is
// shared by all levels.
void addBelow(QTreeWidgetItem* parent, QTreeWidget* tree, int parentId, const TemplateForest& forest, QSet<int>& added)
{
    for (int index : forest.children.value(parentId)) {
        const TemplateForestRow& row = forest.rows.at(index);
        if (added.contains(row.id))
            continue;
        // Marked before descending, so that a loop of parents leading back to this row stops
        // instead of recursing forever.
        added.insert(row.id);
        QTreeWidgetItem* item = makeItem(row);
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
        addBelow(item, tree, row.id, forest, added);
    }
}

}  // namespace

void AddTemplateForest(QTreeWidget* tree, const TemplateForest& forest)
{
    QSet<int> added;
    addBelow(nullptr, tree, 0, forest, added);
    // Rows in a loop of parents never reach the top level: they join it.
    for (const TemplateForestRow& row : forest.rows)
        if (!added.contains(row.id)) {
            // With row 7 under 8 and row 8 under 7, row 7 becomes a top-level item, 8 is added
            // below it, and the loop then passes over 8.
            added.insert(row.id);
            QTreeWidgetItem* item = makeItem(row);
            tree->addTopLevelItem(item);
            addBelow(item, tree, row.id, forest, added);
        }
}

// Appends to whatever children the item already has. Its own ID counts as added from the start, so
// a loop of parents cannot put the item beneath itself.
void AddTemplateChildren(QTreeWidgetItem* item, const TemplateForest& forest)
{
    QSet<int> added{item->data(0, TreeItemIdRole).toInt()};
    addBelow(item, item->treeWidget(), item->data(0, TreeItemIdRole).toInt(), forest, added);
}

// The filter stays on until someone changes it. An ID that no row has leaves the table showing no
// rows.
void SelectTemplateRow(int id)
{
    TADOTable* t = DataMdl->TableTemplate;
    t->setFilter(QStringLiteral("ID=") + QString::number(id));
    t->setFiltered(true);
}

// Later duplicates of the name stay in the list.
void RemoveFirstExact(QStringList& list, const QString& name)
{
    const qsizetype i = list.indexOf(name);
    if (i >= 0)
        list.removeAt(i);
}

QStringList TableNamesWithoutSystemTables(TADOConnection& connection)
{
    QStringList names = connection.TableNames();
    FilterTableNames(names, BackendOfConnection(connection));
    return names;
}

QStringList ListTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int SelectComboText(QComboBox* combo, const QString& text, bool caseSensitive)
{
    const QSignalBlocker block(combo);
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (combo->itemText(i).compare(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            found = i;
    combo->setCurrentIndex(found);
    return found;
}

// Clearing a combo box also empties its edit text, so the text is saved before and written back
// after the new items are in.
void SetComboItems(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    const QString edit = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    combo->addItems(items);
    // Adding items to an empty combo box selects the first one; a list without an edit field is
    // therefore set back to no choice.
    if (combo->isEditable())
        combo->setEditText(edit);
    else
        combo->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------
// Connection strings on screen
// ---------------------------------------------------------------------------
QString MaskedConnectionString(const QString& connectionString)
{
    return RedactCredentials(connectionString);
}

// Example: "Data Source=B;User ID=new;Password=***" edited from "Data Source=A;User
// ID=old;Password=x" keeps B and new, and only the password returns to x.
QString RestoreMaskedCredentials(const QString& edited, const QString& original)
{
    // Without a mask the text goes back exactly as typed, not rebuilt from its parsed parts.
    if (!edited.contains(QLatin1String("***")))
        return edited;
    ConnectionString out(edited);
    const ConnectionString full(original);
    for (const auto& [key, value] : out.items()) {
        if (value != QLatin1String("***"))
            continue;
        // Only the user name and secret keys are restored. A "***" under another key, or under a
        // key the original lacks, is kept literally.
        const QString canonical = ConnectionString::canonicalKey(key);
        if ((canonical == QLatin1String("User ID") || ConnectionString::isSecretKey(canonical)) && full.contains(key))
            out.setValue(key, full.value(key));
    }
    return out.text();
}

TConnectionStringEdit::TConnectionStringEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
}

// Callers read the value back with connectionString(), since text() gives only the masked form.
void TConnectionStringEdit::setConnectionString(const QString& text)
{
    full_ = text;
    setText(MaskedConnectionString(text));
    // Shows the beginning of a long string rather than its end.
    setCursorPosition(0);
}

// ---------------------------------------------------------------------------
// Editors and the main window
// ---------------------------------------------------------------------------
TCodeEditor* CreateSqlEditor(QWidget* parent, const char* name, bool scripts, ScriptEditorCompletion** completion)
{
    auto* editor = new TCodeEditor(parent);
    editor->setObjectName(QString::fromLatin1(name));
    editor->setWordWrap(true);
    const TCodeHighlighting sql{TCodeLanguage::Sql, {}};
    editor->setHighlighting(sql);
    auto* lists = new ScriptEditorCompletion(editor);
    // Without the data module the editor still has its highlighting, but no completion lists are
    // attached.
    if (DataMdl) {
        DataMdl->FillTableCompletion();
        const QList<TSynCompletionProposal*> sqlLists = {DataMdl->SynCompletionProposalSQL,
                                                         DataMdl->SynCompletionProposalTables};
        // A script editor gets both sets of lists at once, because the switch between SQL and
        // Pascal happens while the user moves through the text.
        if (scripts) {
            DataMdl->FillObjectCompletionList();
            lists->enableSqlScriptSwitch(sql, {TCodeLanguage::Pascal, {}}, sqlLists,
                                         {DataMdl->SynCompletionProposalObject, DataMdl->SynCompletionProposalpas});
        } else {
            lists->setLists(sqlLists);
        }
    }
    if (completion)
        *completion = lists;
    return editor;
}

// The changing step runs first and may refuse through allow; the node is then not opened again.
// Without a selected node nothing happens.
void ReopenSelectedNode(MainFrame& form)
{
    QTreeWidgetItem* node = form.TreeTemplate->currentItem();
    if (!node)
        return;
    bool allow = true;
    TreeOf(form).TreeTemplateChanging(node, allow);
    if (allow)
        TreeOf(form).TreeTemplateChange(node);
}

// Surrounding blanks are ignored and letters of any script count. "dbo.Orders" and "[Order
// Details]" pass; "Order Details" and "dbo.[Orders]" do not, nor does an empty text.
bool IsPlainTableName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral(R"(^(\[[^\[\]]+\]|[\p{L}\p{N}_$#.]+)$)"));
    return name.match(text.trimmed()).hasMatch();
}

// "select * from T" gives 1, "Selection" gives 0 as a plain name, and "EXEC P 1" keeps the current
// kind.
int ReTypeForSourceText(const QString& text, int currentReType)
{
    if (text.trimmed().toUpper().startsWith(QLatin1String("SELECT ")))
        return 1;
    if (IsPlainTableName(text))
        return 0;
    return currentReType;
}

// ---------------------------------------------------------------------------
// Small pieces of the windows
// ---------------------------------------------------------------------------
QPushButton* MakeNamedButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QCheckBox* MakeNamedCheckBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// A null data set counts as not being edited.
bool IsEditing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

void StartOtherConnection(const QString& connectionString, bool force)
{
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    // An empty string leaves the present connection untouched, even with force.
    if (connectionString.isEmpty() || (!force && other.Connected()))
        return;
    try {
        // The connection string can only be changed while the connection is closed.
        other.Close();
        other.setConnectionString(connectionString);
        other.ConnectOptions = coAsyncConnect;
        // Waiting events are handled here, so other handlers can run before the connection is
        // opened.
        QApplication::processEvents();
        // The connect is asynchronous: returning from here does not mean the connection is
        // established.
        other.Open();
    } catch (const std::exception&) {
        // A wrong connection shows when its tables are listed or the node opens.
    }
    // Reached after a failure too, so that later opens of this shared connection do not inherit
    // the asynchronous option.
    other.ConnectOptions = coConnectUnspecified;
}
