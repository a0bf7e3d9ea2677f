#pragma once
// Operation trees ("运算树", processing groups): named trees of processing
// steps stored in FieldOption (one row per node), with the parameter sources
// of an "SQL" node in SQLParams and the value moves of a "析取" node in
// FieldValueMove. This file holds the storage and the statement building;
// the window that edits and runs them is rules/form_account.h.
//
// Names taken from the stored rows (tables, columns) are bracketed when they
// are bare names; a column text that is an expression ("Sum(Qty)", "A+B") and
// the stored conditions are the developer's SQL and stay as written. Values
// read from a source or typed at a prompt are always bound parameters.
#include "core/sql_text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TADOCommand;
class TADOConnection;

// The two node kinds.
inline const QString kOptionTypeSQL = QStringLiteral("SQL");
inline const QString kOptionTypeExtract = QStringLiteral("析取");

// One node of a group, with its children in ID order.
struct OptionNode {
    int ID = 0;
    int ParentID = 0;
    QString OptionName;
    QString OptionType;
    std::vector<OptionNode> Children;
};

// The distinct group names, as "SELECT OptionGroup FROM FieldOption Group By
// OptionGroup" gives them (a NULL group is left out).
QStringList ReadOptionGroups(TADOConnection& library);

// The nodes of a group as a forest: the roots (ParentID 0) and, below each
// node, its children, every level in ID order. A row whose parent chain
// never reaches a root (a loop, a missing parent) is left out.
std::vector<OptionNode> ReadOptionGroupTree(TADOConnection& library, const QString& group);
// The number of nodes of a forest, every level counted.
int CountOptionNodes(const std::vector<OptionNode>& forest);

// Appends a FieldOption row (the largest ID + 1, 1 in an empty table, chosen
// and written inside one transaction) and returns its ID.
int InsertOptionNode(TADOConnection& library, int parentId, const QString& group, const QString& name,
                     const QString& type);
// The IDs of every node below `id` (children first level by level), never
// `id` itself; a loop in the rows is walked once.
QList<int> OptionDescendantIds(TADOConnection& library, int id);
// Deletes the FieldOption rows of `ids` together with their SQLParams and
// FieldValueMove rows, in one transaction.
void DeleteOptionNodes(TADOConnection& library, const QList<int>& ids);
// Deletes every node of a group (the name bound as a value) with their
// SQLParams and FieldValueMove rows, in one transaction.
void DeleteOptionGroup(TADOConnection& library, const QString& group);

// Cuts an "SQL" node's text into batches: a line that, trimmed and upper-
// cased, is "GO" or begins with "--" ends the batch and is dropped; every
// other line belongs to the batch ("<SCRIPT>" has no meaning here). Batches
// that are blank are left out.
QStringList SplitOperationBatches(const QString& sql);

// A stored name as SQL: a bare name (a letter or "_" followed by letters,
// digits or "_") is bracketed; anything else (already bracketed or quoted, an
// expression, a number) stays as written.
QString OperationSqlName(const QString& text);
// "SELECT field FROM table WHERE condition".
QString OperationSelectText(const QString& field, const QString& table, const QString& condition);
// "UPDATE table SET field = <value> WHERE condition" with the value bound;
// a value whose text is empty (or a null) sets the column to NULL.
BoundSql OperationUpdate(const QString& table, const QString& field, const QString& condition,
                         const QVariant& value);

// A parameter source of an "SQL" node (an SQLParams row).
struct OperationParamSource {
    QString Param;
    QString TableName;
    QString FieldName;
    QString Filt;
};
QList<OperationParamSource> ReadOperationParamSources(TADOConnection& library, int nodeId);

// A value move of a "析取" node (a FieldValueMove row).
struct OperationValueMove {
    QString STable, SField, SFilt;
    QString DTable, DField, DFilt;
};
QList<OperationValueMove> ReadOperationValueMoves(TADOConnection& library, int nodeId);

// The value of the first column of the first row of a query, null when the
// query returns no row.
QVariant FirstValueOf(TADOConnection& connection, const QString& sql);

// Fills one batch: each source, in order, gives the value read from the
// library (FirstValueOf its query) to every occurrence of its marker; a
// source without a value shows "参数值不存在！" / "参数错误". Every marker
// still unfilled is asked for in text order ("请输入下面的值", the name and
// ":    "). False when a prompt was cancelled (the batch is not to run).
bool FillOperationBatch(BoundSql& batch, const QList<OperationParamSource>& sources, TADOConnection& library);

// Runs one value move: reads the source value on `source` and, when it is not
// null, writes it into the target on `target`. Returns true when it wrote.
bool RunOperationValueMove(const OperationValueMove& move, TADOConnection& source, TADOConnection& target);

// A connection string as the user edited its masked form: every credential
// whose value is still "***" takes its value from `original`; a text without
// "***" comes back as it is.
QString UnmaskConnectionString(const QString& edited, const QString& original);
