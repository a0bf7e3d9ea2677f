#pragma once
// A source of flow charts held in memory: tables, tree items and node
// settings as a test states them, and helpers to look at a chart.
#include "docs/flow_chart.h"

#include "platform/components/persistent_types.h"

#include <QHash>
#include <gtest/gtest.h>

class MemoryFlowSource : public FlowChartSource {
public:
    QStringList tables;
    QList<FlowTreeItem> tree;
    QHash<int, FlowNodeInfo> nodes;
    QHash<const TTreeNode*, QString> sql;

    QStringList TableNames() override { return tables; }
    QList<FlowTreeItem> TreeItems() override { return tree; }
    FlowNodeInfo ReadNode(int id) override { return nodes.value(id); }
    QString NodeSQL(const TTreeNode* node) override { return sql.value(node); }

    // A table node on `table` with ID `id` (and the tree item for it).
    FlowNodeInfo& tableNode(int id, const QString& table, const QString& text = QString())
    {
        FlowNodeInfo& n = nodes[id];
        n.ID = id;
        n.TableName = table;
        n.HasData = true;
        n.Statement = QStringLiteral("SELECT * FROM ") + table;
        n.Procedures = QStringList(5, QString());
        tree.append(FlowTreeItem{text.isEmpty() ? table : text, id, 2, {}});
        return n;
    }
};

inline TGraphNode* box(TSimpleGraphDoc& chart, const QString& caption)
{
    TGraphNode* n = FindTableNode(chart, caption);
    EXPECT_NE(n, nullptr) << caption.toStdString();
    return n;
}

inline QList<TGraphLink*> linksOf(TSimpleGraphDoc& chart)
{
    QList<TGraphLink*> out;
    for (int i = 0; i < chart.ObjectCount(); ++i)
        if (TGraphLink* l = chart.Objects(i)->AsLink())
            out << l;
    return out;
}

// "A->B" for every link, in order.
inline QStringList linkNames(TSimpleGraphDoc& chart)
{
    QStringList out;
    for (TGraphLink* l : linksOf(chart))
        out << l->Source()->Text + QStringLiteral("->") + l->Target()->Text;
    return out;
}

inline QRect bounds(const TGraphNode* n) { return QRect(n->Left, n->Top, n->Width, n->Height); }
