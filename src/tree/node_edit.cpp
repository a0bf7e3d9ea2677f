// Template writes of the tree's node editing commands.
#include "tree/node_edit.h"

#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "core/property_tree.h"

#include <QSet>
#include <iterator>
#include <memory>

namespace {
// Runs a query and returns the first column of its first row. An invalid QVariant stands both for
// no row and for a NULL value, so callers test isValid() to learn whether a row exists or whether
// an aggregate found anything.
QVariant scalar(TADOConnection& library, const QString& sql, const SqlParams& params = {})
{
    TADOQuery q;
    q.setConnection(&library);
    q.SQL.setText(sql);
    for (const SqlParam& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
    q.Open();
    const QVariant v = q.IsEmpty() || q.Fields[0]->IsNull() ? QVariant() : q.Fields[0]->AsVariant();
    q.Close();
    return v;
}

// The IDs of the direct children in SortID order. A row that is its own parent is left out by the
// second condition. The list is complete and the query closed before returning, so collectBelow
// holds no open data set while it recurses.
QList<int> childIds(TADOConnection& library, int id)
{
    QList<int> out;
    TADOQuery q;
    q.setConnection(&library);
    q.SQL.setText(QStringLiteral("SELECT [ID] FROM [Template] WHERE [ParentID]=:P AND [ID]<>:P ORDER BY [SortID]"));
    q.Parameters.ParamByName(QStringLiteral("P"))->setValue(id);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields[0]->IsNull())
            out << q.Fields[0]->AsInteger();
    q.Close();
    return out;
}

// The SQLList rows the settings trees of the query's rows point at (nodes
// reading ":SQL" with the row's ID as data). A tree that cannot be read adds
// nothing.
void collectStoredSql(TADOQuery& rows, QSet<int>& out)
{
    // One parentless tree view serves as a reading buffer for all rows and columns; the holder
    // frees it on every way out.
    std::unique_ptr<TComponent> holder(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    auto* tree = static_cast<TTreeView*>(holder.get());
    for (rows.First(); !rows.Eof(); rows.Next()) {
        for (const char* column : {"DetailTable", "InputHlp", "TreeDBGridPro"}) {
            if (!rows.FindField(QLatin1String(column)))
                continue;
            bool failed = false;
            try {
                LoadPropertyTree(rows, QLatin1String(column), *tree, false, &failed);
            } catch (const std::exception&) {
                continue;
            }
            TTreeNodes* items = tree->Items();
            for (int i = 0; i < items->Count(); ++i) {
                const TTreeNode* node = items->Item(i);
                // Data of zero or below points at no SQLList row and is skipped; the set keeps one
                // entry for a text used several times.
                if (node->Text.trimmed() == QLatin1String(":SQL") && node->Data > 0)
                    out.insert(node->Data);
            }
        }
    }
}

// The Template row of `id` (no row when there is none).
void openTemplateRow(TADOQuery& q, TADOConnection& library, int id)
{
    // The caller owns the query and gets it back open. All columns are selected because both the
    // settings trees and the object pointers are read from this row.
    q.setConnection(&library);
    q.SQL.setText(QStringLiteral("SELECT * FROM [Template] WHERE [ID]=:ID"));
    q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
    q.Open();
}

// The object tables of a node and the Template column that points at their rows' ID.
struct ObjectTable {
    const char* table;
    const char* pointer;
};
// These names go into SQL text through arg(), since identifiers cannot be bound as parameters;
// they must stay constants. The position in this array also indexes objectIds in
// DeleteTemplateRows.
constexpr ObjectTable kObjectTables[] = {
    {"InputType", "InputTypeID"}, {"QuickRep", "QuickRepID"}, {"Decision", "DecisionID"}};

// Appends everything below `id`, children before their parent: with 2 and 3 under 1 and 4 under 2,
// the result is 4, 2, 3. `seen` ends the recursion on circular parent links, and the caller must
// put `id` itself into it first.
void collectBelow(TADOConnection& library, int id, QSet<int>& seen, QList<int>& out)
{
    for (int child : childIds(library, id)) {
        if (seen.contains(child))
            continue;
        seen.insert(child);
        collectBelow(library, child, seen, out);
        out << child;
    }
}
}  // namespace

QString NewNodeName(NewNodeKind kind)
{
    return kind == NewNodeKind::Class ? QStringLiteral("新项目类") : QStringLiteral("新项目");
}

// Adds a node under parentId and returns its ID, one above the highest in use: 1, 2 and 7 give 8,
// an empty table gives 1. The parent is not looked up.
int InsertTemplateRow(TADOConnection& library, int parentId, NewNodeKind kind)
{
    TransactionGuard tx(library);
    const QVariant max = scalar(library, QStringLiteral("SELECT MAX([ID]) FROM [Template]"));
    const int id = max.isValid() ? max.toInt() + 1 : 1;
    // The new ID also fills SortID and the three object pointers, so each node starts with object
    // IDs of its own.
    library.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[InputTypeID],[QuickRepID],[DecisionID],[SortID],"
                                   "[ParentID],[Name],[IsTemplate],[NodeVisible],[GridVisible],[Panel],[Replort],"
                                   "[Chart],[ChartCanEdit],[GridReadOnly],[PanelReadOnly]) "
                                   "VALUES (:ID,:ID,:ID,:ID,:ID,:P,:N,:T,:Y,:Y,:Y,:Y,:Y,:Y,:F,:F)"),
                    {{"ID", id},
                     {"P", parentId},
                     {"N", NewNodeName(kind)},
                     {"T", kind == NewNodeKind::Information},
                     {"Y", true},
                     {"F", false}});
    tx.commit();
    return id;
}

// False means there is no such row. It is looked up first because an UPDATE that matches nothing
// raises no error by itself.
bool RenameTemplateRow(TADOConnection& library, int id, const QString& name)
{
    if (!scalar(library, QStringLiteral("SELECT [ID] FROM [Template] WHERE [ID]=:ID"), {{"ID", id}}).isValid())
        return false;
    library.Execute(QStringLiteral("UPDATE [Template] SET [Name]=:N WHERE [ID]=:ID"), {{"N", name}, {"ID", id}});
    return true;
}

QList<int> TemplateDescendants(TADOConnection& library, int id)
{
    // Starting with `id` in the set keeps the node out of its own descendants even when the parent
    // links form a circle.
    QSet<int> seen{id};
    QList<int> out;
    collectBelow(library, id, seen, out);
    return out;
}

// Deletes the nodes with all their descendants. The order matters: pointers are gathered while the
// rows still exist, then the rows go, and only then is it checked what the remaining rows use.
void DeleteTemplateRows(TADOConnection& library, const QList<int>& ids)
{
    TransactionGuard tx(library);
    QList<int> all;
    QSet<int> seen;
    for (int id : ids) {
        // Overlapping input is harmless: if 4 lies under 2, the list 2, 4 skips 4 here, and 4, 2
        // skips it inside collectBelow. Either way `all` is 4, 2.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        QList<int> below;
        collectBelow(library, id, seen, below);
        all << below << id;
    }
    // What the rows point at: their objects (and any object of their own ID,
    // which a later node given that ID would otherwise inherit) and their
    // stored SQL texts.
    QSet<int> objectIds[std::size(kObjectTables)];
    QSet<int> storedSql;
    for (int id : all) {
        TADOQuery row;
        openTemplateRow(row, library, id);
        collectStoredSql(row, storedSql);
        for (size_t t = 0; t < std::size(kObjectTables); ++t) {
            objectIds[t].insert(id);
            if (!row.IsEmpty()) {
                TField* pointer = row.FindField(QLatin1String(kObjectTables[t].pointer));
                if (pointer && !pointer->IsNull())
                    objectIds[t].insert(pointer->AsInteger());
            }
        }
    }
    // The rights table is optional; deleting from a missing table would fail the whole operation.
    const bool hasRights = library.TableNames(true).contains(QStringLiteral("UserPower"), Qt::CaseInsensitive);
    for (int id : all) {
        library.Execute(QStringLiteral("DELETE FROM [Template] WHERE [ID]=:ID"), {{"ID", id}});
        if (hasRights)
            library.Execute(QStringLiteral("DELETE FROM [UserPower] WHERE [ID]=:ID"), {{"ID", id}});
    }
    // Objects and texts go only when no remaining node still uses them.
    for (size_t t = 0; t < std::size(kObjectTables); ++t) {
        const ObjectTable& o = kObjectTables[t];
        for (int objectId : objectIds[t]) {
            // Counting after the deletions means deleted nodes no longer hold on to a shared
            // object. If nodes 5 and 6 both pointed at object 5, the count is 0 and it goes; if
            // node 9 points there too, the count is 1 and it stays.
            const QString stillUsed =
                QStringLiteral("SELECT COUNT(*) FROM [Template] WHERE [%1]=:ID").arg(QLatin1String(o.pointer));
            if (scalar(library, stillUsed, {{"ID", objectId}}).toInt() == 0)
                library.Execute(QStringLiteral("DELETE FROM [%1] WHERE [ID]=:ID").arg(QLatin1String(o.table)),
                                {{"ID", objectId}});
        }
    }
    // SQL references sit inside the settings trees, where no COUNT can reach them, so every
    // remaining row must be loaded. That scan is spared when the deleted rows referred to no text.
    if (!storedSql.isEmpty()) {
        TADOQuery remaining;
        remaining.setConnection(&library);
        remaining.SQL.setText(QStringLiteral("SELECT * FROM [Template]"));
        remaining.Open();
        QSet<int> stillUsed;
        collectStoredSql(remaining, stillUsed);
        for (int sqlId : storedSql)
            if (!stillUsed.contains(sqlId))
                library.Execute(QStringLiteral("DELETE FROM [SQLList] WHERE [ID]=:ID"), {{"ID", sqlId}});
    }
    tx.commit();
}

// Refuses to put a node under itself or one of its descendants, which would cut the branch off
// from the root as a circle. SortID stays as it was, so the place among the new siblings follows
// from the old number.
bool MoveTemplateRow(TADOConnection& library, int id, int newParentId)
{
    if (newParentId == id || TemplateDescendants(library, id).contains(newParentId))
        return false;
    library.Execute(QStringLiteral("UPDATE [Template] SET [ParentID]=:P WHERE [ID]=:ID"), {{"P", newParentId}, {"ID", id}});
    return true;
}

// Numbers the listed nodes from 1: the list 7, 3 gives node 7 the value 1 and node 3 the value 2.
// Rows not listed keep 0 and therefore sort before listed siblings; an ID listed twice ends with
// its later position.
void StoreTemplateOrder(TADOConnection& library, const QList<int>& idsInOrder)
{
    TransactionGuard tx(library);
    library.Execute(QStringLiteral("UPDATE [Template] SET [SortID]=0"));
    int sortId = 0;
    for (int id : idsInOrder)
        library.Execute(QStringLiteral("UPDATE [Template] SET [SortID]=:S WHERE [ID]=:ID"), {{"S", ++sortId}, {"ID", id}});
    tx.commit();
}
