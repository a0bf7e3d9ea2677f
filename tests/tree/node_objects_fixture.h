#pragma once
// The shop library of the node-page tests with objects on the goods node:
// two input windows ("录入一" without design, "录入二" with one), a report
// "报表一" with a design and a chart "图一" without one; the query node has
// one report; under the goods node hangs a sub-node, so the tree has three
// levels.
#include "../dataview/node_page_fixture.h"
#include "tree/node_objects.h"

#include <QMenu>
#include <QStatusBar>

enum ObjectNodeIds { kGoodsPart = 20 };

class NodeObjectsFixture : public NodePageFixture {
protected:
    void SetUp() override
    {
        NodePageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("INSERT INTO Decision (ID, DecisionName) VALUES (2, '图一')");
        db().Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (3, '查询报表', :B)", {{"B", QByteArray("rep3")}});
        db().Execute("UPDATE InputType SET InputType = :B WHERE InputTypeName = '录入二'", {{"B", QByteArray("design")}});
        db().Execute("UPDATE QuickRep SET QRep = :B WHERE QRName = '报表一'", {{"B", QByteArray("report")}});
        addNode(kGoodsPart, kGoods, "商品子项", true, 0, "Goods", 1);
        db().Execute("UPDATE Template SET InputTypeID = ID, QuickRepID = ID, DecisionID = ID WHERE ID = 20");
        reloadObjects();
    }

    // The object data sets hold what they read when they were opened: rows
    // written directly show after a reopen (and in the tree after a rebuild).
    void reloadObjects()
    {
        for (TDataSet* ds : {static_cast<TDataSet*>(DataMdl->TableInputType), static_cast<TDataSet*>(DataMdl->TableQRep),
                             static_cast<TDataSet*>(DataMdl->TableDecision)}) {
            ds->Close();
            ds->Open();
        }
        form->ReadTemplate();
    }

    int autoIdOf(const char* table, const char* nameColumn, const char* name)
    {
        return dbValue(QStringLiteral("SELECT AutoID FROM %1 WHERE %2 = '%3'")
                           .arg(QLatin1String(table), QLatin1String(nameColumn), QString::fromUtf8(name)))
            .toInt();
    }
    // Opens the query node, giving its parameter.
    void openQuery()
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("MinQty"), QStringLiteral("5"));
        open(kQuery);
    }
    QString status() const { return form->StatusBar->currentMessage(); }
    // The child nodes of a tree item: (text, image) in order.
    static QList<std::pair<QString, int>> children(QTreeWidgetItem* node)
    {
        QList<std::pair<QString, int>> out;
        for (int i = 0; node && i < node->childCount(); ++i)
            out.append({node->child(i)->text(0), node->child(i)->data(0, TreeItemImageRole).toInt()});
        return out;
    }
    // Leaves design mode: a user who is not "Admin".
    void becomeUser(const QString& name)
    {
        SystemInfo.UserName = name;
        form->PowerOption();
    }
};

// The same on each data engine.
class NodeObjectsOn : public NodeObjectsFixture, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};
