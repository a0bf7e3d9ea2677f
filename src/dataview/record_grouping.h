#pragma once
// The logic of the record grouping window: what a node's stored grouping
// definition (Template.GroupShow) means, the statement that lists the
// distinct value combinations of the grouping fields over the node's data,
// the group tree built from its rows, and the client filter that narrows the
// node's data to the records of one branch of that tree.
//
// Values never enter SQL text: the grouping statement is built from names
// only (bracketed), and a branch's values become a client filter text quoted
// the filter parser's way, so that a quote in a value neither breaks the
// filter nor widens it.
#include "platform/db/db_types.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// The text of a group node whose value is NULL.
inline const QString kGroupNullText = QStringLiteral("(空值)");

// ---------------------------------------------------------------------------
// The stored definition
// ---------------------------------------------------------------------------
// True when a grouping definition is an SQL statement of the developer's:
// its trimmed text begins, in any letter case, with "SELECT" followed by a
// blank (or another white space character). Otherwise it is a field list.
bool IsGroupingStatement(const QString& groupShow);

// The grouping fields of a stored field list: one per line (CR LF or LF),
// lines that hold nothing but blanks skipped.
QStringList GroupingFieldList(const QString& groupShow);

// The text stored for a field list: each field followed by CR LF.
QString GroupingFieldListText(const QStringList& fields);

// ---------------------------------------------------------------------------
// The grouping statement
// ---------------------------------------------------------------------------
// "Select [F1],[F2] From (" + statement + ") A  Group by [F1],[F2]" followed
// by "Order by [F1],[F2]": the distinct combinations of the fields over the
// rows of `statement`, ordered so that equal leading values arrive together
// (some engines return a grouping in hash order). Names are bracketed (a "]"
// doubled), so a name with a blank works; the data layer turns brackets into
// the engine's quoting. Semicolons of `statement` are removed where they
// stand outside quotes, brackets and comments; the closing parenthesis goes
// on a new line so that a trailing line comment cannot swallow it.
QString GroupingStatement(const QString& statement, const QStringList& fields);

// ---------------------------------------------------------------------------
// The group tree
// ---------------------------------------------------------------------------
// One column of a result row.
struct GroupCell {
    QString text;    // the value as text
    QVariant value;  // the value as the data layer read it
    bool isNull = false;
};
using GroupRow = std::vector<GroupCell>;

struct GroupNode {
    QString text;    // as shown: the value's text, kGroupNullText for NULL
    QVariant value;
    bool isNull = false;
    std::vector<GroupNode> children;
};

// A node for a cell.
GroupNode MakeGroupNode(const GroupCell& cell);

// True when a node stands for the cell's value: both NULL, or both not NULL
// with equal texts and equal values.
bool GroupNodeMatches(const GroupNode& node, const GroupCell& cell);

// Adds one row (one level per column) to a forest of top-level nodes. The
// first row becomes a chain. A later row starts at the last top-level node
// and goes down the last children while the node matches the row's column at
// its level and has children; where it stops, a node for that column is
// added after the node it stopped at (same parent, last place), followed by a
// chain for the remaining columns. A row that matches a whole branch adds a
// second leaf for its last column. Rows ordered by their columns give each
// distinct combination once.
void AddGroupRow(std::vector<GroupNode>& roots, const GroupRow& row);

// The forest of rows in result order.
std::vector<GroupNode> BuildGroupTree(const std::vector<GroupRow>& rows);

// ---------------------------------------------------------------------------
// The filter of a branch
// ---------------------------------------------------------------------------
// The value of one level of a selected branch and the field it filters.
struct GroupCondition {
    QString field;
    TFieldType fieldType = ftUnknown;  // the type of that field in the filtered data set
    QVariant value;
    bool isNull = false;
};

// The client filter text admitting exactly the records whose fields hold the
// branch's values: one condition per level joined with " and "; a NULL value
// gives "Field = null". Text values are quoted (a quote inside doubled),
// date-time values are written as quoted "yyyy-MM-dd HH:mm:ss.zzz" (the form
// the filter parser converts back to the same instant, milliseconds
// included, whatever the display format), numbers bare in a form that reads
// back to the same number, booleans as 'True' / 'False'. Throws
// EDatabaseError for a field name the filter syntax cannot hold.
QString GroupBranchFilter(const std::vector<GroupCondition>& branch);
