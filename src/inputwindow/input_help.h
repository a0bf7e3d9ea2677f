#pragma once
// The run-time input help of the input window, as plain logic: reading an
// edit box's help and a grid column's help from the design's input-help tree,
// the help statement with its parameters bound from the open records, the
// filter that narrows the help list while the user types, the SELECT item
// lists of combo boxes and the "=" formulas of edit boxes.
//
// Edit roots: a top node named exactly like the edit, read by position:
// source (a table, a statement, ":SQL", or a "<SCRIPT>" block), key field,
// shown fields (children of the third child), replaced fields (children of
// the fourth child, each with one child naming the help row's field). A root
// whose image index is 1 is a formula root.
//
// Grid roots: a top node named by the grid's data-set key ("(主表)" or the
// detail-table key, or ":SQL" whose stored text is the key), holding
// "GridInputHelp"/"InputHelp"/<field>/{"HelpTableName", "HelpFieldName",
// "ShowHelpTableFields", "ReplaceFields"} and optionally "GridShowHorizontal".
#include "dataview/grid_input_help.h"
#include "platform/db/db_types.h"
#include "platform/db/filter.h"
#include "core/sql_text.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDataSet;
class TTreeNode;
class TTreeNodes;

// The text of a ":SQL" node (the statement it stores).
using NodeSqlReader = std::function<QString(TTreeNode*)>;

// One edit box's help.
struct EditInputHelp {
    bool formula = false;
    QString source;          // the source text as stored (":SQL" already read)
    bool hasKeyField = false;
    QString keyField;        // the help rows' field matched and copied into the edit's field
    QStringList showFields;  // the help rows' fields shown in the list
    // Record fields and the help rows' field copied into each; entries whose
    // source is blank are left out.
    QList<QPair<QString, QString>> replaceFields;
};

// The first top node named exactly `name`, or nullptr.
TTreeNode* FindEditHelpRoot(const TTreeNodes& items, const QString& name);
// The help of an edit; nothing when it has no root, or (not a formula root)
// the root has no first child.
std::optional<EditInputHelp> ReadEditInputHelp(const TTreeNodes& items, const QString& name,
                                               const NodeSqlReader& nodeSql);

// A help source: a script block ("<SCRIPT>" first line) or the command text.
struct HelpSource {
    bool script = false;
    QString text;  // the script's lines joined, or the trimmed command
};
HelpSource SplitHelpSource(const QString& source);

// The help statement of an edit with its parameters bound. A parameter takes
// the value of the edit's own data set when that has the field (a null number
// binds 0, a null text binds an empty text), else of the first of `others`
// that has it (a null binds NULL). Values never enter the text; a quoted
// marker (':X') becomes one bound text value. At most 1000 parameters.
BoundHelpStatement BindEditHelpStatement(const QString& text, TDataSet* own, const QList<TDataSet*>& others);

// A combo box's SELECT item list with its parameters bound from its own data
// set only (nulls as above). `missingName` names the first parameter the data
// set lacks; the statement is then not to be run.
BoundHelpStatement BindComboStatement(const QString& text, TDataSet* own);
// The message for such a parameter and its caption.
QString ComboParameterMessage(const QString& name);
QString ComboParameterCaption();

// The item statement a combo box's designed list holds: its text when, trimmed,
// it is longer than 7 characters and begins with "SELECT " (any case).
bool IsComboItemStatement(const QString& text);

// The help list's filter for a typed text, by the kind of the edit's own
// field: text kinds keep the rows whose key field begins with the text; the
// date-time kind the rows equal to the typed date; other kinds the rows equal
// to the typed number. The typed text is a value only: a quote, "%" or "_"
// in it never widens or breaks the filter.
struct EditHelpFilter {
    enum Kind { Unchanged, Off, Set };
    Kind kind = Unchanged;
    FilterNode node;
};
EditHelpFilter BuildEditHelpFilter(const QString& keyField, TFieldType editFieldType, const QString& typed);

// "=" formulas: the result text of an entry that begins with "=" (after
// trimming), written with "." as decimal point; nothing for other entries.
// Throws the evaluator's error for an expression it cannot read.
std::optional<QString> EvaluateFormulaEntry(const QString& text);

// ---------------------------------------------------------------- grid help

// The grid root of `key`: the first top node whose text is the key, or whose
// text is ":SQL" and whose stored statement is the key; nullptr when none.
TTreeNode* GridHelpRoot(const TTreeNodes& items, const QString& key, const NodeSqlReader& nodeSql);

// The per-column help read from a grid root, the getters' model. Counts are 0
// and texts empty where a step is missing; an index past the end gives "".
class GridHelpReader {
public:
    GridHelpReader(const TTreeNodes& items, NodeSqlReader nodeSql) : items_(items), nodeSql_(std::move(nodeSql)) {}
    int FieldsCount(const QString& key) const;
    QString FieldName(const QString& key, int index) const;
    QString HelpTableName(const QString& key, const QString& field) const;
    QString HelpFieldName(const QString& key, const QString& field) const;
    int ShowFieldsCount(const QString& key, const QString& field) const;
    QString ShowFieldName(const QString& key, const QString& field, int index) const;
    int ReplaceFieldsCount(const QString& key, const QString& field) const;
    QString ReplaceFieldName(const QString& key, const QString& field, int index) const;
    QString ReplaceByFieldName(const QString& key, const QString& field, const QString& replaced) const;
    bool ShowHorizontal(const QString& key) const;
    // The column's help as one record (nothing without a source).
    std::optional<GridInputHelp> Help(const QString& key, const QString& field) const;

private:
    TTreeNode* fieldNode(const QString& key, const QString& field) const;
    TTreeNode* keyed(const QString& key, const QString& field, const char* name) const;
    const TTreeNodes& items_;
    NodeSqlReader nodeSql_;
};
