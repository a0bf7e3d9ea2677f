#pragma once
// The memo columns of a node that hold lines (record filters, field
// filters, field calculators, rule lines, procedure lists): splitting a memo
// into lines and back, and reading and editing its named lines.
#include <QString>
#include <QStringList>
#include <optional>

// ---------------------------------------------------------------------------
// Named lines stored with the node
// ---------------------------------------------------------------------------
// The lines of a memo column (CR LF or LF; a last empty line dropped).
QStringList NodeMemoLines(const QString& memo);

// NamedLineList: the name is the text before the first "-", the value the
// text after it. Names of every line (a line without "-" gives ""):
QStringList NamedLineNames(const QString& memo);
// Names of the lines that hold a "-" only:
QStringList NamedLineNamesWithValue(const QString& memo);
// The value of the first line whose name equals `name` (case-sensitive) and
// that holds a "-"; nullopt when there is none.
std::optional<QString> NamedLineValue(const QString& memo, const QString& name);

// SemicolonItemList: the texts before each ";" (a text after the last ";"
// is no item).
QStringList SemicolonListItems(const QString& text);

// FieldAssignList: the name is the text before the first "=" (the whole
// line when it holds none); the whole line is the assignment.
QStringList FieldAssignNames(const QString& memo);
std::optional<QString> FieldAssignLine(const QString& memo, const QString& name);

// The memo text of lines, CR LF between them.
QString NodeMemoText(const QStringList& lines);

// Editing a NamedLineList: the memo with the first line named `name` (that
// holds a "-") replaced by name + "-" + text, or with that line appended.
// The new line's line breaks become blanks (a line never continues another).
QString NamedLineSet(const QString& memo, const QString& name, const QString& text);
// The memo without the first line whose text up to and including its first
// "-" is name + "-"; when that is the only line it becomes "Default-", so a
// list that had an entry never becomes empty. nullopt when no line matches.
std::optional<QString> NamedLineDelete(const QString& memo, const QString& name);

// Editing a FieldAssignList: the line name + "=" + expression replaces the
// first line of that name or is appended; a blank expression deletes the
// first line of that name instead (nothing when there is none). Line breaks
// of the new line become blanks.
QString FieldAssignSet(const QString& memo, const QString& name, const QString& expression);
