/*
 * Keeps node settings in trees of short texts and leaves longer SQL texts to the library's SQL
 * store. Small helpers find keys and read or write a key's value. NodeSqlAccess is the way in for
 * SQL texts: while its stage is active, writes and deletes are collected there, otherwise they go
 * straight to the library. A stage runs from begin() through the edits to apply() inside the
 * caller's transaction, then discard() once the save has succeeded or rollback() when it failed.
 * LoadPropertyTree and StorePropertyTree move a whole tree between its column and the tree view.
 */
#include "core/property_tree.h"

#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/db/dataset.h"
#include "platform/text/text.h"
#include "core/sql_text.h"
#include "platform/components/component_stream.h"
#include "core/sql_store.h"

TTreeNode* FindChildNode(TTreeNodes& items, TTreeNode* parent, const QString& text)
{
    const int n = ChildCount(items, parent);
    for (int i = 0; i < n; ++i) {
        TTreeNode* c = ChildAt(items, parent, i);
        if (c->Text == text)
            return c;
    }
    return nullptr;
}

int ChildCount(const TTreeNodes& items, const TTreeNode* parent)
{
    return parent ? parent->Count() : items.TopCount();
}

TTreeNode* ChildAt(const TTreeNodes& items, const TTreeNode* parent, int index)
{
    return parent ? parent->Item(index) : items.TopItem(index);
}

QString KeyValue(const TTreeNode* key)
{
    // A key with two or more children holds a list, not a value, and reads as empty just like a
    // missing key.
    if (!key || key->Count() != 1)
        return QString();
    return key->Item(0)->Text;
}

void SetKeyValue(TTreeNodes& items, TTreeNode* key, const QString& value)
{
    // A single child is overwritten in place, so writing "5" and then "7" leaves one child that
    // reads "7".
    if (key->Count() == 1) {
        key->Item(0)->Text = value;
        items.NodesChanged();
    } else {
        items.AddChild(key, value);
    }
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

int IntFromText(const QString& text, int fallback)
{
    bool ok = false;
    // Overflow fails like stray characters do: " 12 " gives 12, while "12a" and "3000000000" give
    // the fallback.
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

// ---------------------------------------------------------------------------
// Staging
// ---------------------------------------------------------------------------
void SqlStoreStage::begin()
{
    // Left-overs of an earlier edit must not reach the library with the next apply().
    discard();
    active_ = true;
}

void SqlStoreStage::discard()
{
    writes_.clear();
    order_.clear();
    deletes_.clear();
    applied_.clear();
    active_ = false;
}

void SqlStoreStage::apply(TADOConnection& library)
{
    applied_.clear();
    for (int id : std::as_const(deletes_)) {
        int data = id;
        DeleteNodeSQL(library, data);
    }
    for (const TTreeNode* key : std::as_const(order_)) {
        auto* node = const_cast<TTreeNode*>(key);
        // Recorded before StoreNodeSQL runs, so that rollback() also covers the node whose write
        // throws. order_ gives the writes in the order they were first staged, which the hash
        // alone would not.
        applied_.append({node, node->Text, node->Data});
        QString text = node->Text;
        int data = node->Data;
        StoreNodeSQL(library, text, data, writes_.value(key));
        node->Text = text;
        node->Data = data;
    }
}

void SqlStoreStage::rollback()
{
    for (auto it = applied_.crbegin(); it != applied_.crend(); ++it) {
        it->node->Text = it->text;
        it->node->Data = it->data;
    }
    applied_.clear();
}

void SqlStoreStage::forgetNode(const TTreeNode* node)
{
    if (writes_.isEmpty())
        return;
    // The maps know nodes by address only, so the whole subtree has to go before it is freed;
    // otherwise a new node at a reused address would inherit a foreign SQL text.
    QList<const TTreeNode*> stack{node};
    while (!stack.isEmpty()) {
        const TTreeNode* n = stack.takeLast();
        if (writes_.remove(n))
            order_.removeAll(n);
        applied_.removeIf([n](const NodeBefore& b) { return b.node == n; });
        for (int i = 0; i < n->Count(); ++i)
            stack << n->Item(i);
    }
}

void SqlStoreStage::forgetTree(const TTreeNodes* items)
{
    // Called before the tree frees its nodes: their owner can still be read.
    for (int i = order_.size() - 1; i >= 0; --i)
        if (order_[i]->Owner() == items) {
            // Going from the end keeps the indices still to be visited valid after removeAt().
            writes_.remove(order_[i]);
            order_.removeAt(i);
        }
    applied_.removeIf([items](const NodeBefore& b) { return b.node->Owner() == items; });
}

void SqlStoreStage::watch(TTreeNodes* items)
{
    // With `items` as context object the connections end with the tree. The lambdas hold a bare
    // pointer to the stage, so the stage has to live as long as the tree sends signals.
    QObject::connect(items, &TTreeNodes::NodeDeleting, items, [this](TTreeNode* node) { forgetNode(node); });
    QObject::connect(items, &TTreeNodes::Cleared, items, [this, items] { forgetTree(items); });
}

void SqlStoreStage::stageWrite(TTreeNode* node, const QString& sql)
{
    // A second write for the same node replaces the text but keeps its first place in the order,
    // so apply() stores it once.
    if (!writes_.contains(node))
        order_ << node;
    writes_.insert(node, sql);
}

bool SqlStoreStage::stagedText(const TTreeNode* node, QString& sql) const
{
    auto it = writes_.constFind(node);
    if (it == writes_.constEnd())
        return false;
    sql = *it;
    return true;
}

void SqlStoreStage::stageDelete(const TTreeNode* node, int rowId)
{
    // A pending write of the node is dropped, or apply() would store its text again after the
    // delete.
    if (writes_.remove(node))
        order_.removeAll(node);
    deletes_.insert(rowId);
}

// ---------------------------------------------------------------------------
// The store as the accessors see it
// ---------------------------------------------------------------------------
namespace {
void requireLibrary(TADOConnection* library)
{
    if (!library)
        throw EDatabaseError(QStringLiteral("no data library is open"));
}
}  // namespace

void NodeSqlAccess::SetNodeSQL(TTreeNode* node, const QString& sql) const
{
    if (stage && stage->active()) {
        // The inline rule of the store, without touching the library.
        if (GbkByteLength(sql) <= kInlineSqlBytes && node->Text != QLatin1String(":SQL") && BeginsWithSelect(sql)) {
            node->Text = sql;
        } else {
            // Reached by a long text, by one that is not a SELECT, and by a node already reading
            // ":SQL", even when its new text is a short SELECT.
            node->Text = QStringLiteral(":SQL");
            stage->stageWrite(node, sql);
        }
        if (node->Owner())
            node->Owner()->NodesChanged();
        return;
    }
    requireLibrary(library);
    // StoreNodeSQL works on copies: if it throws, the node keeps its old text and data value.
    QString text = node->Text;
    int data = node->Data;
    StoreNodeSQL(*library, text, data, sql);
    node->Text = text;
    node->Data = data;
    if (node->Owner())
        node->Owner()->NodesChanged();
}

QString NodeSqlAccess::GetNodeSQL(const TTreeNode* node) const
{
    if (!node)
        return QString();
    // The node's own SELECT counts first, then a staged text, then the library. Asking the stage
    // before the library lets a dialog read back its unsaved edits.
    if (BeginsWithSelect(node->Text))
        return node->Text;
    QString staged;
    if (stage && stage->stagedText(node, staged))
        return staged;
    if (!library)
        return QString();
    return ReadNodeSQL(*library, node->Text, node->Data);
}

void NodeSqlAccess::DelNodeSQL(TTreeNode* node) const
{
    if (stage && stage->active()) {
        // The row id has to be staged before Data is cleared; the row stays in the library until
        // apply().
        stage->stageDelete(node, node->Data);
        node->Data = 0;
        return;
    }
    requireLibrary(library);
    int data = node->Data;
    DeleteNodeSQL(*library, data);
    node->Data = data;
}

QString NodeSqlAccess::normalised(const QString& name) const
{
    // The user name is put in first, so it is upper-cased together with the rest.
    return UpdateSQLConstValueText(name, userName).toUpper();
}

// ---------------------------------------------------------------------------
// Loading and storing
// ---------------------------------------------------------------------------
bool LoadPropertyTree(TDataSet& templateRow, const QString& column, TTreeView& tree, bool strict, bool* readFailed,
                      QString* error)
{
    if (readFailed)
        *readFailed = false;
    tree.Items()->Clear();
    TField* field = templateRow.FieldByName(column);
    if (field->IsNull())
        return true;
    const QByteArray bytes = field->AsBytes();
    if (strict) {
        try {
            LoadTreeViewFromBlob(bytes, &tree);
        } catch (...) {
            // Set before rethrowing, so a caller that catches the exception still knows the tree
            // is incomplete.
            if (readFailed)
                *readFailed = true;
            throw;
        }
        return true;
    }
    const bool ok = TryLoadTreeViewFromBlob(bytes, &tree, error);
    if (!ok && readFailed)
        *readFailed = true;
    return ok;
}

void StorePropertyTree(TDataSet& templateRow, const QString& column, const TTreeView& tree)
{
    // The tree is turned into bytes before Edit(), so a failure here leaves the row out of edit
    // state.
    const QByteArray bytes = SaveTreeViewToBlob(&tree);
    templateRow.Edit();
    try {
        templateRow.FieldByName(column)->setAsBytes(bytes);
        templateRow.Post();
    } catch (...) {
        // The row may have left edit state by now, so Cancel() is called only while it is still
        // being edited.
        if (templateRow.State() == dsEdit)
            templateRow.Cancel();
        throw;
    }
}
