#pragma once
// The SQL store: a settings-tree node holds a short SELECT statement as its own
// text, any other text in a row of table SQLList, the node then reading ":SQL"
// with the row's ID as its data value.
#include <QString>

class TADOConnection;

// Longest text, in GBK bytes, kept in the node itself.
constexpr int kInlineSqlBytes = 225;

// Stores `sql` for the node (text, data value); may change both. A text is kept
// inline only when it fits in 225 GBK bytes, begins with "SELECT " and the
// node is not already ":SQL"; any other text goes to SQLList, so reading it
// back always finds it. A new row's ID is allocated inside a transaction.
void StoreNodeSQL(TADOConnection& library, QString& nodeText, int& nodeData, const QString& sql);
// The SQL of the node: its own text when that begins with "SELECT " (trimmed,
// compared without regard to case), else the SQLList row named by its data
// value; empty when there is none.
QString ReadNodeSQL(TADOConnection& library, const QString& nodeText, int nodeData);
// Deletes the node's SQLList row and resets its data value to 0, so a later
// write cannot land on a row given to another node.
void DeleteNodeSQL(TADOConnection& library, int& nodeData);
// True when the text, trimmed, begins with "SELECT " (any letter case).
bool BeginsWithSelect(const QString& text);

// Gives a copied design its own SQLList rows: every node of the settings tree
// in record `treeRecord` of the design blob (records as AppendDesignRecord
// writes them) whose text is ":SQL" and whose row exists gets a copy of that
// row, under a new ID allocated inside the caller's transaction. Returns the
// blob with that record rewritten, or the blob as it is when no node names a
// row (or the blob has no such record).
QByteArray CopyDesignSqlRows(TADOConnection& library, const QByteArray& blob, int treeRecord);
