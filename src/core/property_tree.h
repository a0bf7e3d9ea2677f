#pragma once
// Node settings trees: a node's settings as a tree of short texts held by a
// hidden tree view while the node is open, stored whole as a component stream
// in an image column of the node's Template row.
//
// Keys are nodes with a fixed text; a key's value is the text of its single
// child. Keys and list members are found by exact comparison, the first match
// counting. Booleans are "True"/"False" (true only for exactly "True"),
// integers signed decimal text.
//
// SQL texts of any length go through the SQL store (core/sql_store.h): a node
// keeps a short SELECT itself, anything else lives in SQLList and the node
// reads ":SQL". While a settings dialog edits a tree its SQLList changes are
// staged (SqlStoreStage) and written together with the tree when it is saved;
// a cancelled dialog leaves the store as it was.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QByteArray;
class TADOConnection;
class TDataSet;
class TTreeNode;
class TTreeNodes;
class TTreeView;

// Longest node text, in characters, that survives storing a tree. A longer
// text that must survive whole (a crosstab statement naming a detail table,
// a help source, a refresh entry) is kept in the SQL store instead.
constexpr int kMaxNodeTextChars = 255;

// The first child of `parent` (top level when null) whose text is `text`.
TTreeNode* FindChildNode(TTreeNodes& items, TTreeNode* parent, const QString& text);
// Children of `parent` (top level when null).
int ChildCount(const TTreeNodes& items, const TTreeNode* parent);
TTreeNode* ChildAt(const TTreeNodes& items, const TTreeNode* parent, int index);
// The value of a key: its single child's text; empty when the key is missing
// or has no single child.
QString KeyValue(const TTreeNode* key);
// Writes a key's value: its single child gets the text, otherwise a child
// with the text is appended.
void SetKeyValue(TTreeNodes& items, TTreeNode* key, const QString& value);
// "True" / "False".
QString BoolText(bool value);
// A stored integer: the decimal number, or `fallback` when the text is not one.
int IntFromText(const QString& text, int fallback);

// Pending SQLList writes and deletes of a settings dialog. Staged texts are
// read back by the store functions below; Apply writes them (deletes first,
// then writes, each new row allocated by StoreNodeSQL) and empties the stage.
class SqlStoreStage {
public:
    bool active() const { return active_; }
    void begin();
    // Drops every staged change (the dialog was cancelled).
    void discard();
    // Writes the staged changes into the library (the caller holds the
    // transaction). The nodes' texts and data values are updated. The staged
    // changes stay until discard(), so that a save that fails after this can
    // be undone with rollback() and tried again without losing a text.
    void apply(TADOConnection& library);
    // Puts the texts and data values of the nodes written by apply() back as
    // they were (the caller has rolled the library back).
    void rollback();
    bool isEmpty() const { return writes_.isEmpty() && deletes_.isEmpty(); }
    // Forgets a node that is being deleted from its tree (and its subtree).
    void forgetNode(const TTreeNode* node);
    // Forgets every node of a tree that is being cleared.
    void forgetTree(const TTreeNodes* items);
    // Keeps the stage in step with deletions from a tree (its NodeDeleting
    // and Cleared signals), so that no staged entry outlives its node.
    void watch(TTreeNodes* items);

    void stageWrite(TTreeNode* node, const QString& sql);
    bool stagedText(const TTreeNode* node, QString& sql) const;
    void stageDelete(const TTreeNode* node, int rowId);

private:
    bool active_ = false;
    QHash<const TTreeNode*, QString> writes_;
    QList<const TTreeNode*> order_;
    QSet<int> deletes_;
    struct NodeBefore {
        TTreeNode* node;
        QString text;
        int data;
    };
    QList<NodeBefore> applied_;
};

// The SQL store as the settings accessors use it: the library connection,
// the logged-in user (for "@^CURUSER()") and the stage of the dialog that is
// editing, if any.
struct NodeSqlAccess {
    TADOConnection* library = nullptr;
    QString userName;
    SqlStoreStage* stage = nullptr;

    void SetNodeSQL(TTreeNode* node, const QString& sql) const;
    QString GetNodeSQL(const TTreeNode* node) const;
    void DelNodeSQL(TTreeNode* node) const;
    // The name normalised for lookups: "@^CURUSER()" replaced, upper case.
    QString normalised(const QString& name) const;
};

// Loading a tree from its column: the items are cleared first; a null column
// leaves the tree empty. With `strict` a stream that cannot be read throws
// (the detail-table loader); otherwise the failure is returned as false with
// what was read kept. In both cases `readFailed` is set, so that saving the
// tree later refuses to write the partial tree over the column.
bool LoadPropertyTree(TDataSet& templateRow, const QString& column, TTreeView& tree, bool strict,
                      bool* readFailed, QString* error = nullptr);
// Saving: the tree view written whole into the column of the current row
// (edit, load the column, post).
void StorePropertyTree(TDataSet& templateRow, const QString& column, const TTreeView& tree);
