#pragma once
// Pieces the node settings windows share: the developer's view of the whole
// information tree, moving the current node row, table lists without the
// system tables, list and combo helpers.
#include "platform/exception_path.h"
#include "rules/sql_script_editor.h"

#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TADOConnection;
class TDataSet;

// Every Template row as the settings windows' trees show it: no rights
// applied, a row whose parent is itself (or missing) at the top level, rows
// in table order.
struct TemplateForestRow {
    int id = 0;
    int parentId = 0;
    QString name;
    bool isTemplate = false;
    QString connection;
};
struct TemplateForest {
    QList<TemplateForestRow> rows;
    QHash<int, QList<int>> children;  // parent ID -> row indexes, in table order (0: top level)
};
TemplateForest ReadTemplateForest(TDataSet& templateTable);
// Adds the top-level rows and everything below them; each item holds the ID
// and the images of the main tree (class 0/1, information 2/4, with its own
// connection 3/4). A row reached twice (a loop of parents) is added once.
void AddTemplateForest(QTreeWidget* tree, const TemplateForest& forest);
void AddTemplateChildren(QTreeWidgetItem* item, const TemplateForest& forest);

// Makes the row of `id` the current node row ("ID=" filter on TableTemplate).
void SelectTemplateRow(int id);

// Removes the first entry equal to `name` (exact comparison), if any.
void RemoveFirstExact(QStringList& list, const QString& name);
// The table names of a connection with the library's system tables taken out
// (the first exact match of each).
QStringList TableNamesWithoutSystemTables(TADOConnection& connection);

// Texts of a list widget, in order.
QStringList ListTexts(const QListWidget* list);
// Selects the first item of a combo box whose text equals `text` (with or
// without regard to case); -1 (no choice) when there is none. Signals stay quiet.
int SelectComboText(QComboBox* combo, const QString& text, bool caseSensitive = true);
// Replaces a combo box's items, keeping its edit text when it is editable.
void SetComboItems(QComboBox* combo, const QStringList& items);

// ---------------------------------------------------------------------------
// Connection strings on screen
// ---------------------------------------------------------------------------
// Connection strings of outside databases are shown with their user name and
// password as "***"; the full string stays in the program.
QString MaskedConnectionString(const QString& connectionString);
// An edited masked string with the "***" values of its credentials taken
// back from the full string it was shown for (a value the user typed anew
// is kept).
QString RestoreMaskedCredentials(const QString& edited, const QString& original);

// A read-only edit that shows a connection string masked and keeps it whole.
class TConnectionStringEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TConnectionStringEdit(QWidget* parent = nullptr);
    QString connectionString() const { return full_; }
    void setConnectionString(const QString& text);
    bool isEmpty() const { return full_.isEmpty(); }

private:
    QString full_;
};

// ---------------------------------------------------------------------------
// Editors and the main window
// ---------------------------------------------------------------------------
class TCodeEditor;
class ScriptEditorCompletion;
// An SQL editor with SQL highlighting and the SQL and table completion
// lists; with `scripts` the highlighting and lists switch to the script's
// inside "<SCRIPT>" blocks.
TCodeEditor* CreateSqlEditor(QWidget* parent, const char* name, bool scripts, ScriptEditorCompletion** completion = nullptr);
// EditorText, an editor's text, comes from rules/sql_script_editor.h.

class MainFrame;
// Opens the main window's selected node again (after settling unsaved
// edits, as a click on it does).
void ReopenSelectedNode(MainFrame& form);

// True when the text is plainly a table name: one word of letters, digits,
// "_", "$", "#" and ".", or one bracketed name.
bool IsPlainTableName(const QString& text);
// The kind (ReType) a node gets when its source text is changed by hand: 1
// for a text beginning with "SELECT ", 0 for a plain table name, else the
// kind it has (a procedure call or script stays a statement, an address an
// address).
int ReTypeForSourceText(const QString& text, int currentReType);

// ---------------------------------------------------------------------------
// Small pieces of the windows
// ---------------------------------------------------------------------------
class QCheckBox;
class QPushButton;
class QWidget;
QPushButton* MakeNamedButton(QWidget* parent, const char* name, const QString& caption);
QCheckBox* MakeNamedCheckBox(QWidget* parent, const char* name, const QString& caption);
// A handler run through the application's exception path.
template <class F>
auto Guarded(F f)
{
    return [f] { GuardedCall(f); };
}
// True while the data set is being edited or inserted into.
bool IsEditing(const TDataSet* ds);
// Connects DataMdl->ADOConnectionOther to `connectionString` in the
// background (an open connection only with `force`); a failure is not
// reported here: it shows when the connection is used.
void StartOtherConnection(const QString& connectionString, bool force);
