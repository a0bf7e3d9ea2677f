#pragma once
// What the grid tools of the node data page and their editor windows share:
// putting a filter text on a data set, the distinct values of a field of the
// node's data, the parameter questions of the field calculators and the runs
// of the calculators' UPDATE statements.
#include "dataview/node_filters.h"

#include <QString>
#include <QStringList>

class TADOQuery;
class TDataSet;
class TDBGridEh;

// Puts a filter text on and switches filtering on. A text the data set
// refuses (malformed, unknown field, a value that does not fit) leaves the
// previous filter in place and reaches the caller.
void ApplyFilterText(TDataSet& ds, const QString& text);

// The filter in effect on a data set (empty when it is not filtered).
FilterNode FilterInEffect(const TDataSet& ds);

// The types of a data set's fields by name (ftUnknown for an unknown name).
FieldTypeFn FieldTypesOf(const TDataSet& ds);

// The distinct values of field `field` of the node's data (Tabledoc's
// statement, read again on ADOConnectionOther with the connection of
// ADOConnectionOut), at most `limit` of them (0: every value). Empty when the
// field text names no field of the open Tabledoc.
QStringList TabledocFieldValues(const QString& field, int limit);

// Asks every marker the statement still holds ("请确定条件"), the text typed
// last offered as the default and kept in `lastText`; the answers are bound.
// False when the user cancelled.
bool AskCalculatorParameters(BoundSql& statement, QString& lastText);

// Runs one calculator statement in `query` (closed and cleared first).
void RunCalculatorStatement(TADOQuery& query, const BoundSql& statement);

// Runs every line of `calculators` (a FieldAssignList) on the node's source as
// stored (Template.TableName), limited to the rows `filter` admits when it is
// not empty, asking each statement's parameters first. False when the user
// cancelled a question (nothing after it runs). Tabledoc is reopened when a
// calculator wrote rows before a cancel or an error, so no edit is posted
// over them with old values; errors reach the caller.
bool RunNodeCalculators(const QString& calculators, const FilterNode& filter, QString& paramDefault);

// Gives `grid` one column per name of `fields` that is a field of `ds`, in
// that order (with no such name it shows every field); widths above 200
// become 200. With `plainFormats` the fields lose their edit masks, and
// number and date-time fields their display formats.
void ShowGridFields(TDBGridEh& grid, TDataSet& ds, const QStringList& fields, bool plainFormats);
