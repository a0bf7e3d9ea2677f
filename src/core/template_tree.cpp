#include "core/template_tree.h"

#include "platform/db/ado.h"

#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

const int kIdRole = Qt::UserRole;
const int kImageRole = Qt::UserRole + 1;

class TemplateTreeReader {
public:
    TemplateTreeReader(TADOTable& table, QTreeWidget& tree) : t_(table), tree_(tree) {}

    // The node of the current row under `parent` (top level when null);
    // nullptr when that ID has been added already.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent)
    {
        const int id = t_.FieldByName(QStringLiteral("ID"))->AsInteger();
        if (visited_.contains(id))
            return nullptr;
        visited_.insert(id);
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
        node->setText(0, t_.FieldByName(QStringLiteral("Name"))->AsString());
        node->setData(0, kIdRole, id);
        int image = 0;
        if (t_.FieldByName(QStringLiteral("IsTemplate"))->AsBoolean())
            image = t_.FieldByName(QStringLiteral("Connection"))->AsString().isEmpty() ? 2 : 3;
        node->setData(0, kImageRole, image);
        return node;
    }

    // The rows with ParentID `parentId` under `parent`, then their children.
    void readChildNodes(QTreeWidgetItem* parent, int parentId)
    {
        t_.setFilter(QStringLiteral("ParentID=%1").arg(parentId));
        t_.setFiltered(true);
        QList<QTreeWidgetItem*> children;
        for (t_.First(); !t_.Eof(); t_.Next())
            if (QTreeWidgetItem* node = addNode(parent))
                children << node;
        // Each node once: a row that names itself or a descendant as parent
        // cannot make the walk endless.
        for (QTreeWidgetItem* child : children)
            readChildNodes(child, child->data(0, kIdRole).toInt());
    }

    // A row whose ParentID is its own ID, as a top-level node with its children.
    void readSelfParent(int id)
    {
        t_.setFilter(QStringLiteral("ID=%1").arg(id));
        t_.setFiltered(true);
        if (t_.IsEmpty())
            return;
        if (QTreeWidgetItem* node = addNode(nullptr))
            readChildNodes(node, id);
    }

private:
    TADOTable& t_;
    QTreeWidget& tree_;
    QSet<int> visited_;
};

} // namespace

QTreeWidgetItem* ReadTemplateTree(TADOTable& table, QTreeWidget& tree)
{
    const QSignalBlocker block(&tree);
    tree.clear();
    // A node that is its own parent becomes a top-level node. The repair is
    // written where the library can be changed; a read-only library only
    // shows the node at the top.
    QList<int> selfParents;
    const bool writable = table.CanModify();
    for (table.First(); !table.Eof(); table.Next()) {
        TField* id = table.FieldByName(QStringLiteral("ID"));
        TField* parent = table.FieldByName(QStringLiteral("ParentID"));
        if (!id->IsNull() && !parent->IsNull() && parent->AsInteger() == id->AsInteger()) {
            if (!writable) {
                selfParents << id->AsInteger();
                continue;
            }
            table.Edit();
            parent->setAsInteger(0);
            table.Post();
        }
    }
    // The top-level nodes first, then the children of each.
    TemplateTreeReader reader(table, tree);
    reader.readChildNodes(nullptr, 0);
    for (int id : std::as_const(selfParents))
        reader.readSelfParent(id);
    tree.expandAll();
    return tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr;
}
