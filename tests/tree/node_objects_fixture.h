#pragma once
// The shop library of the node-page tests with objects on the goods node:
// two input windows ("录入一" without design, "录入二" with a stored design
// of the input window's fixtures), a report
// "报表一" with a design and a chart "图一" without one; the query node has
// one report; under the goods node hangs a sub-node, so the tree has three
// levels. Each report prints its own name in its title band.
#include "../dataview/node_page_fixture.h"
#include "component_stream_fixture.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/input_window_unit.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_pages.h"
#include "platform/report/report_preview.h"
#include "reports/form_rpt_show.h"
#include "reports/report_blob.h"
#include "tree/node_objects.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <functional>

enum ObjectNodeIds { kGoodsPart = 20 };

class NodeObjectsFixture : public NodePageFixture {
protected:
    void SetUp() override
    {
        // What the program's modules register at start-up.
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile design(FixturePath("design/design_window.hex"));
        ASSERT_TRUE(design.open(QIODevice::ReadOnly));
        db().Execute("INSERT INTO Decision (ID, DecisionName) VALUES (2, '图一')");
        db().Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (3, '查询报表', :B)",
                     {{"B", reportPrinting(QStringLiteral("查询报表"))}});
        db().Execute("UPDATE InputType SET InputType = :B WHERE InputTypeName = '录入二'",
                     {{"B", ParseHexFixture(design.readAll())}});
        db().Execute("UPDATE QuickRep SET QRep = :B WHERE QRName = '报表一'",
                     {{"B", reportPrinting(QStringLiteral("报表一"))}});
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
    // Expects the input window to be shown (its title is the object's name);
    // `during` runs while it is open, then it closes.
    static void expectInputWindow(ScriptedDialogs& d, const QString& title, std::function<void()> during = {})
    {
        d.expectModal(QStringLiteral("FormInput"), [title, during](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), title);
            if (during)
                during();
            return int(mrOk);
        });
    }
    // A stored report whose title band prints `text`.
    static QByteArray reportPrinting(const QString& text)
    {
        RegisterReportClasses();
        std::unique_ptr<TControl> report(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr)));
        TControl* title = SetBandOn(report.get(), TQRBandType::rbTitle);
        title->SetBounds(0, 0, 700, 30);
        auto* label = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRLabel"), title));
        label->SetName(QStringLiteral("QRLabel1"));
        label->SetParent(title);
        label->SetCaption(text);
        return WriteReportBlob(report.get());
    }
    // Expects the report preview to be shown with the report printing `text`.
    static void expectReportPreview(ScriptedDialogs& d, const QString& text)
    {
        d.expectModal(QStringLiteral("FormRptShow"), [text](QDialog& window) {
            const TReportPage* page = static_cast<TFormRptShow&>(window).QRPreview->CurrentPage();
            EXPECT_NE(page, nullptr);
            bool found = false;
            if (page)
                for (const TPageItem& it : page->items)
                    found = found || it.text == text;
            EXPECT_TRUE(found) << text.toStdString();
            return int(mrOk);
        });
    }
    // The closed input window is released.
    static void releaseClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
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
