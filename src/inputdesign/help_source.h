#pragma once
// The help source of the designer's input-help dialogs, opened in the help
// data set (DataMdl->ADODataSetother) so its fields can be listed: a table of
// the node's connection (or of the connection its own node row names), or a
// statement whose parameters are bound from the open records.
#include <QString>
#include <QStringList>

class TDataSet;

// Opens a table; `table` is a bare name (quoted by the system). Returns the
// field names in order.
QStringList OpenHelpSourceTable(const QString& table);
// Opens a statement (or a "<SCRIPT>" block that gives the help data set its
// statement) on the node's connection. Parameters are bound from `own`, then
// the master, then the node's detail data sets; a parameter none of them has
// is reported and nothing is opened (returns false, `fields` untouched).
bool OpenHelpSourceStatement(const QString& text, TDataSet* own, QStringList& fields);
// Whether a help source text is a statement: its first seven characters,
// after trimming and in upper case, are "SELECT ".
bool IsSelectSource(const QString& text);

// ---------------------------------------------------------------- the dialogs' lists

class QComboBox;
class QListWidget;
class QTableWidget;
class QWidget;
class TDataSet;

// The field names of a data set, in order.
QStringList HelpFieldNames(const TDataSet& ds);
// The key-field list and the shown-fields check list get the source's fields, none chosen.
void FillHelpFieldLists(QComboBox* keyField, QListWidget* shownFields, const QStringList& names);
// The checked entries of a check list, in list order.
QStringList CheckedHelpFields(const QListWidget* list);
// Checks the entry of that text (exact), if any.
void CheckHelpField(QListWidget* list, const QString& text);
// The replacement grid: the title row, then one row per field in column 0
// and an empty column 1.
void FillReplacementGrid(QTableWidget* grid, const QStringList& fields);
// Puts the replacing-field chooser over the cell (column 1 below the titles)
// showing its text; hides it for any other cell.
void PlaceReplacementChooser(QTableWidget* grid, QComboBox* chooser, int col, int row);
// The replacement grid (two columns of `columnWidth`, rows 20 high, titles
// and field names fixed) with its replacing-field chooser, hidden.
QTableWidget* CreateReplacementGrid(QWidget* parent, int columnWidth, QComboBox*& chooser);
// The chooser's entries become the checked shown fields; its text stays.
void FillReplacementChooser(QComboBox* chooser, const QListWidget* shownFields);
// Removes from a table list the first entry of each system table name.
void DropSystemTables(QComboBox* tables);
// The key of a data set in the input-help tree: "(主表)" for the master,
// else the detail name the run-time data set carries; empty without one.
QString HelpDataSetKey(const TDataSet* ds);
