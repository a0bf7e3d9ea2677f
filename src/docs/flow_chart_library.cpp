// What the flow charts read of the open library: only reads, with their own
// queries, so the node the user has open (its data sets, filters and
// settings trees) stays as it is and nothing of a node runs.
#include "docs/flow_chart.h"

#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "core/sql_proc_list.h"
#include "platform/components/component_stream.h"
#include "core/dataset_proc_settings.h"
#include "core/detail_table_tree.h"
#include "tree/main_window_tree.h"
#include "core/property_tree.h"

#include <QTreeWidget>
#include <memory>

namespace {

// A column that does not exist and a NULL value both read as an empty text, so callers need no
// test for either.
QString text(const TDataSet& d, const char* column)
{
    const TField* f = d.FindField(QString::fromLatin1(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool flag(const TDataSet& d, const char* column)
{
    const TField* f = d.FindField(QString::fromLatin1(column));
    return f && !f->IsNull() && f->AsBoolean();
}

// The fallback lets the caller choose what an absent value means: ReType falls back to 0, a table
// node, and InputTypeID to -1, which skips the reading of input windows.
int number(const TDataSet& d, const char* column, int fallback)
{
    const TField* f = d.FindField(QString::fromLatin1(column));
    return f && !f->IsNull() ? f->AsInteger() : fallback;
}

// Copies the item and everything below it into plain values, so the result does not depend on the
// widget afterwards. A role that was never set reads as 0.
FlowTreeItem itemOf(const QTreeWidgetItem* item)
{
    FlowTreeItem out;
    out.Text = item->text(0);
    out.Data = item->data(0, TreeItemIdRole).toInt();
    out.ImageIndex = item->data(0, TreeItemImageRole).toInt();
    for (int i = 0; i < item->childCount(); ++i)
        out.Children << itemOf(item->child(i));
    return out;
}

// Whether a statement list shows data: a query among its statements (the
// last query stays open; a list of commands shows none).
bool listHasQuery(const QString& list)
{
    bool query = false;
    // The list is only split here: the callback classifies each statement it is handed and does
    // not execute it. Once one query is found, the result stays true.
    RunSQLProcList(
        list, [&](const QString& statement) { query = query || IsQueryStatement(statement); },
        [](const QString&) { return true; });
    return query;
}

}  // namespace

// The connection and the tree are kept by reference and pointer without being owned, so both must
// outlive this object. The tree may be null, and TreeItems then returns an empty list.
LibraryFlowChartSource::LibraryFlowChartSource(TADOConnection& library, const QTreeWidget* tree,
                                               const QString& userName)
    : library_(library), tree_(tree), userName_(userName)
{
}

QStringList LibraryFlowChartSource::TableNames()
{
    QStringList names = library_.TableNames();
    FilterTableNames(names, BackendOfConnection(library_));
    return names;
}

QList<FlowTreeItem> LibraryFlowChartSource::TreeItems()
{
    QList<FlowTreeItem> out;
    if (tree_)
        for (int i = 0; i < tree_->topLevelItemCount(); ++i)
            out << itemOf(tree_->topLevelItem(i));
    return out;
}

QString LibraryFlowChartSource::NodeSQL(const TTreeNode* node)
{
    NodeSqlAccess access;
    access.library = &library_;
    access.userName = userName_;
    return access.GetNodeSQL(node);
}

// One query object serves three selects in turn and is closed before its SQL is replaced. An ID
// without a Template row gives a result with only the ID filled and HasData false.
FlowNodeInfo LibraryFlowChartSource::ReadNode(int id)
{
    FlowNodeInfo info;
    info.ID = id;
    TADOQuery q;
    q.setConnection(&library_);
    q.SQL.setText(QStringLiteral("SELECT * FROM [Template] WHERE [ID]=:ID"));
    q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
    q.Open();
    if (q.IsEmpty())
        return info;
    info.TableName = text(q, "TableName");
    const int reType = number(q, "ReType", 0);
    const QString table = info.TableName.trimmed();
    info.ReadOnly = flag(q, "ReadOnly");
    // With ReType 0 and "Orders" the statement is "SELECT * FROM Orders"; with any other type the
    // column already holds the statement text and is taken unchanged.
    if (reType == 0)
        info.Statement = QStringLiteral("SELECT * FROM ") + info.TableName;
    else
        info.Statement = info.TableName;
    // Type 2 never shows data. Type 0 does as soon as a table is named, and other types only if
    // their list contains a query: a lone UPDATE gives false.
    info.HasData = reType != 2 && !table.isEmpty() && (reType == 0 || listHasQuery(info.TableName));
    // Empty procedures are added too, so the list has five entries and the position tells the
    // moment.
    for (const char* column :
         {"SQLProcBefore", "SQLProcAfter", "SQLProcDeleteBefore", "SQLProcBeforeOpen", "SQLProcAfterClose"})
        info.Procedures << text(q, column);

    // The detail tables, from the node's stored settings tree.
    if (const TField* f = q.FindField(QStringLiteral("DetailTable")); f && !f->IsNull()) {
        // The holder frees the hidden tree at the end of this block. The tree and the access
        // object are declared before the DetailTableTree built on them, so they are destroyed
        // after it.
        std::unique_ptr<TComponent> holder(CreateComponent(QStringLiteral("TTreeView"), nullptr));
        auto* tree = static_cast<TTreeView*>(holder.get());
        TryLoadTreeViewFromBlob(f->AsBytes(), tree);
        NodeSqlAccess access;
        access.library = &library_;
        access.userName = userName_;
        DetailTableTree details(*tree, access);
        for (int i = 0; i < details.GetCurDetailTablesCount(); ++i) {
            FlowDetailTable d;
            d.Name = details.GetCurDetailTablesName(i);
            d.MasterFields = details.GetCurDetailTablesMasterFields(d.Name);
            d.MasterTable = details.GetCurDetailTablesMasterTable(d.Name);
            d.ReadOnly = details.GetCurDetailTablesReadOnly(d.Name);
            // Same five moments in the same order as the master's columns above, so one index
            // means the same moment in both lists.
            for (DataSetProcMoment m : {DataSetProcMoment::BeforePost, DataSetProcMoment::AfterPost,
                                        DataSetProcMoment::BeforeDelete, DataSetProcMoment::BeforeOpen,
                                        DataSetProcMoment::AfterClose})
                d.Procedures << GetDetailTableProc(details, d.Name, m);
            info.DetailTables << d;
        }
    }
    // Has to be read before Close, while the Template row is still current. It is needed only
    // after the rules have been read with the same query.
    const int inputTypeId = number(q, "InputTypeID", -1);
    q.Close();

    // The SQL rules in their order.
    q.SQL.setText(QStringLiteral("SELECT * FROM [RecSQLListCV] WHERE [ID]=:ID ORDER BY [ExeSort]"));
    q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        info.SqlRules << FlowSqlRule{text(q, "CVType"), text(q, "UsedForTable"), text(q, "SQLList"),
                                     text(q, "CSQLRepFieldList")};
    q.Close();

    // The input windows' designs, in their order.
    if (inputTypeId >= 0) {
        // The node's InputTypeID is matched with ID, which several rows may share, one for each
        // input window.
        q.SQL.setText(QStringLiteral("SELECT [InputType] FROM [InputType] WHERE [ID]=:ID ORDER BY [AutoID]"));
        q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(inputTypeId);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const TField* f = q.Fields[0];
            // A NULL design still takes its place in the list as a null array, which keeps the row
            // order; AddInputWindowLinks passes over it.
            info.InputDesigns << (f->IsNull() ? QByteArray() : f->AsBytes());
        }
        q.Close();
    }
    return info;
}
