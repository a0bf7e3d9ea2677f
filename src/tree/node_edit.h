#pragma once
// Writes of the information tree's editing commands on table Template. Each
// function runs its statements with bound values in one transaction: when it
// throws, nothing it did is left in the library.
#include <QList>
#include <QString>

class TADOConnection;

enum class NewNodeKind { Class, Information };

// Appends a new Template row under parentId (0 = top level) and returns its
// ID: the largest ID + 1 (1 in an empty table), taken inside the transaction.
// InputTypeID, QuickRepID, DecisionID and SortID get the new ID as well.
int InsertTemplateRow(TADOConnection& library, int parentId, NewNodeKind kind);

// The name a new node gets: "新项目类" for a class node, "新项目" else.
QString NewNodeName(NewNodeKind kind);

// Writes Name of the row; false when the row does not exist.
bool RenameTemplateRow(TADOConnection& library, int id, const QString& name);

// The IDs of the rows below `id` by ParentID (hidden ones too), children
// before their parents; a ParentID cycle is walked once.
QList<int> TemplateDescendants(TADOConnection& library, int id);

// Deletes the rows of the given nodes and of all their descendants with
// their user rights. The input windows, reports and charts they point at
// (through InputTypeID, QuickRepID, DecisionID, or by their own ID) and the
// SQLList texts their settings trees point at go as well, but only when no
// remaining node points at them: no node loses a shared design, and a later
// node given the same ID inherits nothing.
void DeleteTemplateRows(TADOConnection& library, const QList<int>& ids);

// Sets ParentID of `id` to newParentId (0 = top level). Refused (false, nothing
// written) when newParentId is the node itself or one of its descendants.
bool MoveTemplateRow(TADOConnection& library, int id, int newParentId);

// Stores the order of the nodes: every SortID to 0, then 1, 2, ... in the
// order of `idsInOrder`.
void StoreTemplateOrder(TADOConnection& library, const QList<int>& idsInOrder);
