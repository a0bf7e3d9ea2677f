#pragma once
// The input help of the node's grids, as plain logic: which help a column
// has, the help statement with its parameters bound from the open records,
// the filter that narrows the help list while the user types, the keys that
// do not narrow, and the input-method mode of a column.
//
// A master column's help comes from the node's input-help tree: one top node
// per help field (its text the field's name, compared exactly) with four
// children read by position: the source (a table name, an SQL text, or
// ":SQL" naming a row of the SQL store), the help field, "ShowFields" (the
// help rows' fields shown in the list) and "RepFields" (master fields, each
// with one child naming the help rows' field copied into it). A detail
// column's help comes from the detail-table settings.
#include "platform/db/db_types.h"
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

// One column's input help.
struct GridInputHelp {
    QString field;       // the field that gets help
    QString source;      // the help statement or table name
    QString helpField;   // the help rows' field whose value goes into `field`
    QStringList showFields;  // the help rows' fields shown in the list, in order
    // Fields of the record and the help rows' field copied into each; an
    // empty or blank source copies nothing.
    QList<QPair<QString, QString>> replaceFields;
};

// The top node of the input-help tree named exactly `field`, or nullptr.
TTreeNode* FindMasterInputHelpNode(const TTreeNodes& items, const QString& field);

// Reads a master column's help from its top node. `nodeSql` gives the text of
// a ":SQL" source node. Nothing when the column has no top node or the node
// has no child.
std::optional<GridInputHelp> ReadMasterInputHelp(const TTreeNodes& items, const QString& field,
                                                 const std::function<QString(TTreeNode*)>& nodeSql);

// Read access to the detail-table settings a detail column's help needs
// (the main window's GetCurDetailTablesInputHelpField* accessors).
struct DetailInputHelpSettings {
    std::function<QString(const QString& T, const QString& Field)> helpTableName;
    std::function<QString(const QString& T, const QString& Field)> helpFieldName;
    std::function<int(const QString& T, const QString& Field)> showFieldsCount;
    std::function<QString(const QString& T, const QString& Field, int Index)> showFieldName;
    std::function<int(const QString& T, const QString& Field)> replaceFieldsCount;
    std::function<QString(const QString& T, const QString& Field, int Index)> replaceFieldName;
    std::function<QString(const QString& T, const QString& Field, const QString& ReplaceField)> replaceByFieldName;
    std::function<int(const QString& T)> fieldsCount;
    std::function<QString(const QString& T, int Index)> fieldName;
};

// True when `field` is one of detail table T's input-help fields (exact names).
bool IsDetailInputHelpField(const DetailInputHelpSettings& s, const QString& T, const QString& field);

// Reads a detail column's help; nothing when its source is empty.
std::optional<GridInputHelp> ReadDetailInputHelp(const DetailInputHelpSettings& s, const QString& T,
                                                 const QString& field);

// The help statement with its colon parameters bound. Each parameter takes
// the current value of the first data set in `lookup` that has a field of
// that name (a null value binds NULL); values never enter the text.
struct BoundHelpStatement {
    BoundSql statement;
    QString missingName;  // a parameter no data set supplies; empty when all were bound
    bool ok() const { return missingName.isEmpty(); }
};
BoundHelpStatement BindHelpStatement(const QString& text, const QList<TDataSet*>& lookup);

// The message shown for a parameter no open data set supplies, and its caption.
QString MissingHelpParameterMessage(const QString& name);
QString MissingHelpParameterCaption();

// What typing `typed` does to the help list's filter on `helpField` of type
// `type`:
//  - Unchanged: "%" or "*" alone, or a non-number typed for a field that is
//    not text (the previous filter stays);
//  - Off: a blank text switches the filter off;
//  - Set: `text` is the new filter, in the data layer's filter syntax. Text
//    fields match the rows that begin with the trimmed text, other fields the
//    rows equal to the number. The typed text is a value only: a quote or a
//    wildcard character in it never changes what the filter means.
struct HelpFilter {
    enum Kind { Unchanged, Off, Set };
    Kind kind = Unchanged;
    QString text;
};
HelpFilter BuildHelpFilter(const QString& helpField, TFieldType type, const QString& typed);

// True for field types the help filter compares as text.
bool IsHelpTextFieldType(TFieldType type);

// True for the key numbers (VirtualKeyFromQt) that never narrow the help
// list: Tab, Enter, Shift, Ctrl, Alt, Caps Lock, Escape, Page Up to Down,
// Print, Print Screen, the Windows and menu keys, F1 to F12.
bool IsNonNarrowingKey(int virtualKey);

// The input-method mode of a column: closed for numbers, Booleans, dates and
// times, auto-numbers and blobs; open for every other type.
enum class GridImeMode { Close, Open };
GridImeMode ImeModeForFieldType(TFieldType type);
