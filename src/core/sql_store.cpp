/*
 * Keeps the SQL of settings-tree nodes either in the node text or in rows of SQLList, and
 * duplicates such rows when a design is copied. The test for a leading "SELECT " links writing and
 * reading: StoreNodeSQL leaves only text that passes it in the node, and ReadNodeSQL goes to the
 * table for anything else. New IDs come from the current maximum, so lookup and insert have to
 * share one transaction, opened here by StoreNodeSQL and by the caller for CopyDesignSqlRows.
 */
#include "core/sql_store.h"

#include "platform/components/component_stream.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/text/text.h"

#include <QHash>
#include <memory>

namespace {

const QString kStoredMarker = QStringLiteral(":SQL");

// Writes `sql` as a new row under the highest ID plus one and returns its ID;
// the caller holds the transaction, so the ID stays its own.
int insertSqlListRow(TADOConnection& library, const QVariant& sql)
{
    TADOQuery query;
    query.setConnection(&library);
    query.SQL.setText(QStringLiteral("SELECT MAX([ID]) AS [MaxID] FROM [SQLList]"));
    query.Open();
    // MAX over an empty table is NULL, which gives the first row ID 1; with a highest ID of 41 the
    // new row gets 42.
    const int newId = query.Fields[0]->IsNull() ? 1 : query.Fields[0]->AsInteger() + 1;
    query.Close();
    library.Execute(QStringLiteral("INSERT INTO [SQLList] ([ID], [SQL]) VALUES (:ID, :SQL)"),
                    {{QStringLiteral("ID"), newId}, {QStringLiteral("SQL"), sql}});
    return newId;
}

} // namespace

bool BeginsWithSelect(const QString& text)
{
    // The blank is part of the test: "  select *" passes, but "SELECT" followed by a line break
    // does not and is stored in the table.
    return text.trimmed().left(7).compare(QLatin1String("SELECT "), Qt::CaseInsensitive) == 0;
}

void StoreNodeSQL(TADOConnection& library, QString& nodeText, int& nodeData, const QString& sql)
{
    // An inline store leaves nodeData as it was. A node already reading ":SQL" stays in the table
    // even for short text, so its row is reused.
    if (GbkByteLength(sql) <= kInlineSqlBytes && nodeText != kStoredMarker && BeginsWithSelect(sql)) {
        nodeText = sql;
        return;
    }
    TransactionGuard guard(library);
    TADOQuery query;
    query.setConnection(&library);
    query.SQL.setText(QStringLiteral("SELECT [ID] FROM [SQLList] WHERE [ID]=:ID"));
    query.Parameters.ParamByName(QStringLiteral("ID"))->setValue(nodeData);
    query.Open();
    const bool exists = !query.IsEmpty();
    query.Close();
    if (exists) {
        library.Execute(QStringLiteral("UPDATE [SQLList] SET [SQL]=:SQL WHERE [ID]=:ID"),
                        {{QStringLiteral("SQL"), sql}, {QStringLiteral("ID"), nodeData}});
    } else {
        const int newId = insertSqlListRow(library, sql);
        // The node's text and ID change only after the commit, so a failed write leaves the node
        // as it was.
        guard.commit();
        nodeData = newId;
        nodeText = kStoredMarker;
        return;
    }
    guard.commit();
    nodeText = kStoredMarker;
}

QString ReadNodeSQL(TADOConnection& library, const QString& nodeText, int nodeData)
{
    // The text decides, not nodeData, because an inline node may still carry an ID.
    if (BeginsWithSelect(nodeText))
        return nodeText;
    TADOQuery query;
    query.setConnection(&library);
    query.SQL.setText(QStringLiteral("SELECT [SQL] FROM [SQLList] WHERE [ID]=:ID"));
    query.Parameters.ParamByName(QStringLiteral("ID"))->setValue(nodeData);
    query.Open();
    QString result;
    if (!query.IsEmpty()) {
        // Should several rows share the ID, the last one is used.
        query.Last();
        result = query.Fields[0]->AsString();
    }
    query.Close();
    return result;
}

void DeleteNodeSQL(TADOConnection& library, int& nodeData)
{
    // The ID is reset only once the delete has succeeded; the node's text is not touched.
    library.Execute(QStringLiteral("DELETE FROM [SQLList] WHERE [ID]=:ID"), {{QStringLiteral("ID"), nodeData}});
    nodeData = 0;
}

QByteArray CopyDesignSqlRows(TADOConnection& library, const QByteArray& blob, int treeRecord)
{
    // A blob that is no design (or whose tree cannot be read) names no row:
    // it is copied as it is.
    QList<QByteArray> records;
    std::unique_ptr<TComponent> owner(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    auto* tree = dynamic_cast<TTreeView*>(owner.get());
    try {
        // ReadDesignRecord advances pos itself, which is why the loop has no step.
        for (qsizetype pos = 0; pos < blob.size();)
            records << ReadDesignRecord(blob, pos);
        if (!tree || treeRecord < 0 || treeRecord >= records.size() || records[treeRecord].isEmpty())
            return blob;
        ReadComponentStream(records[treeRecord], tree);
    } catch (const EReadError&) {
        return blob;
    }
    QHash<int, int> copies;  // a row named twice is copied once
    TADOQuery query;
    query.setConnection(&library);
    for (int i = 0; i < tree->Items()->Count(); ++i) {
        TTreeNode* node = tree->Items()->Item(i);
        // An ID of 0 is what DeleteNodeSQL leaves behind, so such a node has no row to copy.
        if (node->Text != kStoredMarker || node->Data <= 0)
            continue;
        if (!copies.contains(node->Data)) {
            query.SQL.setText(QStringLiteral("SELECT [SQL] FROM [SQLList] WHERE [ID]=:ID"));
            query.Parameters.ParamByName(QStringLiteral("ID"))->setValue(node->Data);
            query.Open();
            const bool found = !query.IsEmpty();
            // The variant keeps a NULL text NULL in the copy, which a string would not.
            const QVariant sql = found ? query.Fields[0]->AsVariant() : QVariant();
            query.Close();
            if (!found)
                continue;
            copies.insert(node->Data, insertSqlListRow(library, sql));
        }
        // Two nodes naming row 7 both get the one new ID, say 42. A node whose row is missing was
        // skipped above and keeps its old ID.
        node->Data = copies.value(node->Data);
    }
    if (copies.isEmpty())
        return blob;
    // Only the tree's record is written anew; the others are appended as read, in their old order.
    records[treeRecord] = WriteComponentStream(tree);
    QByteArray out;
    for (const QByteArray& r : std::as_const(records))
        AppendDesignRecord(out, r);
    return out;
}
