#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class TADOTable;

// Builds `tree` from the Template rows of `table` (the library's node table),
// the way the log viewer and the users-and-rights window both show it:
// the tree is cleared; among the rows `table` shows under its filter at that
// moment, one whose ParentID equals its ID gets ParentID 0 and is posted
// (where the table can be changed; on a read-only library it is only shown
// as a top-level node, after the others); the
// rows with ParentID 0 become the top-level nodes, in the table's order, and
// below each node, recursively, come the rows whose ParentID is its ID.
// Each node carries its name as text, its ID at Qt::UserRole (TreeItemNodeId)
// and its image at Qt::UserRole + 1: 0 for a plain node, 3 for a template
// with a connection, else 2. Each ID is added once, so a ParentID loop
// cannot make the walk endless. `table` is left filtered by the last walk;
// the tree is expanded. Returns the first top-level node, nullptr when none.
QTreeWidgetItem* ReadTemplateTree(TADOTable& table, QTreeWidget& tree);
