// The flow charts of a real library, generated through the flow-chart window
// opened from the Tools menu: the boxes, links and layouts the library's
// nodes give, read without opening anything — no procedure, parameter window
// or question runs, no table changes, and the user's node stays open.
#include "../core/library_fixture.h"
#include "../e2e/main_window_driver.h"
#include "design_builder.h"
#include "flow_chart_fixture.h"

#include "docs/form_graph.h"
#include "platform/graph/graph_view.h"
#include "platform/components/component_stream.h"
#include "core/detail_table_tree.h"
#include "core/property_tree.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QTreeWidget>

namespace {

// Builds a small library on disk whose nodes bring different kinds of flow, generates charts from
// it through the main window and compares them with fixed captions, positions and counts. The
// set-up writes tables and nodes straight into the open library, then closes it and opens it again
// from the File menu, so the form starts from the stored rows. One test checks the drawn charts,
// the other takes checksums of the tables before and after a generation. The flow-chart window is
// reached through the global FormGraph and goes before the base fixture's teardown.
class LibraryCharts : public LibraryFixture {
protected:
    QString lib;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        lib = exeFile(QStringLiteral("Flow.Qel"));
        CreateEmptyLibrary(lib);
        {
            ScriptedDialogs d;
            d.allowUnexpected = true;
            open(lib);
        }
        TADOConnection& db = *DataMdl->ADOConnection;
        for (const char* t : {"A", "B", "C", "D"})
            db.Execute(QStringLiteral("CREATE TABLE [%1] ([ID] INTEGER PRIMARY KEY, [x] int, [k] int)").arg(QLatin1String(t)));
        // D gets no row. The before-open statement of node 甲 would add one, so a D that stays
        // empty shows that generating a chart did not open the node.
        db.Execute("INSERT INTO A (x, k) VALUES (1, 1), (2, 1), (3, 2)");
        db.Execute("INSERT INTO B (x, k) VALUES (5, 1), (6, 2)");
        db.Execute("INSERT INTO C (x, k) VALUES (7, 1)");
        auto node = [&](int id, int parent, const QString& name, bool isTemplate, int reType, const QString& table,
                        int sort) {
            TADOQuery q;
            q.setConnection(&db);
            q.SQL.setText(QStringLiteral(
                "INSERT INTO [Template] ([ID],[ParentID],[Name],[IsTemplate],[ReType],[TableName],[GridVisible],"
                "[NodeVisible],[SortID],[ReadOnly]) VALUES (:ID,:P,:N,:T,:R,:TN,1,1,:S,0)"));
            q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
            q.Parameters.ParamByName(QStringLiteral("P"))->setValue(parent);
            q.Parameters.ParamByName(QStringLiteral("N"))->setValue(name);
            q.Parameters.ParamByName(QStringLiteral("T"))->setValue(isTemplate);
            q.Parameters.ParamByName(QStringLiteral("R"))->setValue(reType);
            q.Parameters.ParamByName(QStringLiteral("TN"))->setValue(table);
            q.Parameters.ParamByName(QStringLiteral("S"))->setValue(sort);
            q.ExecSQL();
        };
        // The column name is pasted into the statement because SQL takes no parameter for it,
        // while the value is bound, which lets texts, numbers and blobs go the same way. An ID
        // without a row would leave the UPDATE without effect, so the node call must come first.
        auto set = [&](int id, const QString& column, const QVariant& value) {
            TADOQuery q;
            q.setConnection(&db);
            q.SQL.setText(QStringLiteral("UPDATE [Template] SET [%1]=:V WHERE [ID]=:ID").arg(column));
            q.Parameters.ParamByName(QStringLiteral("V"))->setValue(value);
            q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
            q.ExecSQL();
        };
        // 甲 shows A; its procedures move data into B twice, and opening it
        // would insert a row into D.
        node(1, 0, QStringLiteral("甲"), true, 0, QStringLiteral("A"), 1);
        // Two statements with GO between them make one procedure text with two moves from A to B.
        // The chart test expects the pair as a single link with the text 2.
        const QString insert = QStringLiteral("INSERT INTO B (x) SELECT x FROM A");
        set(1, QStringLiteral("SQLProcBefore"), insert + QStringLiteral("\r\nGO\r\n") + insert);
        set(1, QStringLiteral("SQLProcBeforeOpen"), QStringLiteral("INSERT INTO D (x) VALUES (1)"));
        set(1, QStringLiteral("InputTypeID"), 1);
        // The detail-table settings are stored as a saved tree view, so a real TTreeView is
        // created by class name and filled through DetailTableTree. The holder is declared before
        // details, so the tree outlives the object that refers to it.
        std::unique_ptr<TComponent> holder(CreateComponent(QStringLiteral("TTreeView"), nullptr));
        auto* tree = static_cast<TTreeView*>(holder.get());
        NodeSqlAccess access;
        access.library = &db;
        DetailTableTree details(*tree, access);
        // C is added before its settings, since both later calls address it by name. (主表) stands
        // for the node's own table, here A.
        details.AddDetailTables(QStringLiteral("C"));
        details.SetCurDetailTablesMasterFields(QStringLiteral("C"), QStringLiteral("k"));
        details.SetCurDetailTablesMasterTable(QStringLiteral("C"), QStringLiteral("(主表)"));
        set(1, QStringLiteral("DetailTable"), SaveTreeViewToBlob(tree));
        TestDesign design;
        design.combo(QStringLiteral("DComboX"), QStringLiteral("(主表);x"), QStringLiteral("SELECT x FROM D"));
        {
            TADOQuery q;
            q.setConnection(&db);
            // The row has ID 1 because node 甲 was given InputTypeID 1 above. Its combo reads D,
            // which accounts for the link D -> A.
            q.SQL.setText(QStringLiteral("INSERT INTO [InputType] ([ID],[InputTypeName],[InputType]) VALUES (1,:N,:B)"));
            q.Parameters.ParamByName(QStringLiteral("N"))->setValue(QStringLiteral("录入"));
            q.Parameters.ParamByName(QStringLiteral("B"))->setValue(design.blob());
            q.ExecSQL();
        }
        // 乙 is a statement node on B with a field-replacing rule from C.
        node(2, 0, QStringLiteral("乙"), true, 1, QStringLiteral("SELECT * FROM B"), 2);
        // The rule carries ID 2, the number of node 乙, and (主表) as its target, which is B there.
        // Reading x from C thus becomes the link C -> B.
        db.Execute(QStringLiteral("INSERT INTO [RecSQLListCV] ([ID],[CVName],[CVType],[SQLList],[CSQLRepFieldList],"
                                  "[UsedForTable],[ExeSort]) VALUES (2,'r','计算','SELECT x FROM C','x-x','(主表)',1)"));
        // 丙, below a class node, reads C only; opening it would ask its
        // parameter window.
        node(3, 0, QStringLiteral("类"), false, 0, QString(), 3);
        node(4, 3, QStringLiteral("丙"), true, 0, QStringLiteral("C"), 4);
        set(4, QStringLiteral("ReadOnly"), true);
        set(4, QStringLiteral("ParaForm"), QByteArray("not a window"));
        db.Execute("DELETE FROM SysOptions");
        db.Execute("INSERT INTO SysOptions (TreeHide, HidePP) VALUES (0, 1)");
        // Closing and reopening makes the form load the tree, nodes and options from the file; it
        // was open before these rows were written.
        form->MenuFileCloseLibClick();
        ScriptedDialogs d;
        d.allowUnexpected = true;
        ShowMainWindow(*form);
        OpenLibraryFromFileMenu(*form, lib);
    }
    void TearDown() override
    {
        if (FormGraph)
            delete FormGraph;
        LibraryFixture::TearDown();
    }

    // Every table's row count and a checksum of its rows.
    QMap<QString, QString> contents()
    {
        QMap<QString, QString> out;
        TADOConnection& db = *DataMdl->ADOConnection;
        for (const QString& t : db.TableNames(true)) {
            TADOQuery q;
            q.setConnection(&db);
            q.SQL.setText(QStringLiteral("SELECT * FROM [%1]").arg(t));
            q.Open();
            QCryptographicHash hash(QCryptographicHash::Sha1);
            int rows = 0;
            for (q.First(); !q.Eof(); q.Next(), ++rows)
                for (int i = 0; i < q.FieldCount(); ++i) {
                    const TField* f = q.Fields[i];
                    // The separator keeps neighbouring cells apart: without it 1 and 23 would hash
                    // like 12 and 3. NULL gets its own text so that it differs from an empty
                    // value.
                    hash.addData(f->IsNull() ? QByteArray("<null>") : f->AsBytes());
                    hash.addData(QByteArray("|"));
                }
            out.insert(t, QString::number(rows) + QLatin1Char(':') + QString::fromLatin1(hash.result().toHex()));
        }
        return out;
    }
    TFormGraph& openWindow()
    {
        form->MenuItemSystemGraph->trigger();
        EXPECT_NE(FormGraph, nullptr);
        return *FormGraph;
    }
};

TEST_F(LibraryCharts, TheTablesAndNodesOfTheLibraryAreDrawnWithTheirFlows)
{
    TFormGraph& window = openWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMaximized());
    // The boxes on their circle before the layout: four tables, R = 80.
    {
        // A chart of its own, apart from the window, is built just as far as the boxes, because
        // the window's command would already have laid them out.
        LibraryFlowChartSource source(*DataMdl->ADOConnection, form->TreeTemplate, SystemInfo.UserName);
        TSimpleGraphDoc circle;
        DataFlowChart(circle, source).BuildTableNodes(source.TableNames());
        // From A to B the box moves from 160 to 80 across and from 65 to 145 down: a quarter turn
        // on the circle.
        EXPECT_EQ(bounds(box(circle, "A")), QRect(160, 65, 16, 30));
        EXPECT_EQ(bounds(box(circle, "B")), QRect(80, 145, 16, 30));
    }
    {
        ScriptedDialogs d;  // nothing may be asked
        window.MenuItemLCT->trigger();
        EXPECT_TRUE(d.asked.isEmpty());
    }
    // Events are processed before zooming and before grabbing so that pending layout and painting
    // are done. The table page is put back at the end because the checks below expect it to be
    // shown.
    if (const QString shots = qEnvironmentVariable("QELOR_SCREENSHOTS"); !shots.isEmpty()) {
        QApplication::processEvents();
        window.SimpleGraph->ZoomGraph();
        QApplication::processEvents();
        window.grab().save(QDir(shots).filePath(QStringLiteral("flow-chart-tables.png")));
        window.PageControl->setCurrentWidget(window.TabSheetTree);
        QApplication::processEvents();
        window.SimpleGraph->ZoomGraph();
        QApplication::processEvents();
        window.grab().save(QDir(shots).filePath(QStringLiteral("flow-chart-nodes.png")));
        window.PageControl->setCurrentWidget(window.TabSheetTables);
    }
    TSimpleGraphDoc& tables = *window.SimpleGraphTables;
    // One solid link A -> B counting both statements, with both in its hint.
    QList<TGraphLink*> solid;
    for (TGraphLink* l : linksOf(tables))
        if (l->Pen.Style == psSolid)
            solid << l;
    ASSERT_EQ(solid.size(), 1);
    EXPECT_EQ(solid[0]->Source()->Text, QStringLiteral("A"));
    EXPECT_EQ(solid[0]->Target()->Text, QStringLiteral("B"));
    EXPECT_EQ(solid[0]->Text, QStringLiteral("2"));
    const QString insert = QStringLiteral("INSERT INTO B (x) SELECT x FROM A");
    EXPECT_EQ(solid[0]->Hint, insert + QLatin1Char('\r') + insert);
    // A -> B comes from the procedures of 甲, C -> A from its detail table, D -> A from its combo
    // and C -> B from the rule of 乙. The list follows the order in the chart, so a changed order
    // of generation fails here too.
    EXPECT_EQ(linkNames(tables), QStringList({"A->B", "C->A", "D->A", "C->B"}));
    // Laid out: C starts the chain A, B; D follows a row lower; sizes stay
    // those of the circle (C grew twice, once per further use).
    EXPECT_EQ(bounds(box(tables, "A")), QRect(400, 160, 16, 30));
    // Columns stand 200 apart and rows 80: A is one step right of C and B two, while D starts the
    // second row. A further use adds 2 to width and height, which takes C from 16 x 30 to 20 x 34.
    EXPECT_EQ(bounds(box(tables, "B")), QRect(600, 160, 16, 30));
    EXPECT_EQ(bounds(box(tables, "C")), QRect(200, 160, 20, 34));
    EXPECT_EQ(bounds(box(tables, "D")), QRect(200, 240, 16, 30));
    EXPECT_EQ(box(tables, "A")->Pen.Style, psSolid);
    EXPECT_EQ(box(tables, "D")->Pen.Style, psDot);
    // The shown graph holds the table chart, every kind shown.
    EXPECT_EQ(window.SimpleGraphTag, 1);
    EXPECT_EQ(window.SimpleGraph->Graph()->ObjectCount(), tables.ObjectCount());
    EXPECT_FALSE(window.SimpleGraph->Graph()->Modified());
    EXPECT_TRUE(window.CheckBoxMidTable->isChecked());

    // The node-flow chart: 甲 writes A and C; 乙 uses B; 丙 reads C.
    TSimpleGraphDoc& nodes = *window.SimpleGraphTree;
    ASSERT_EQ(nodes.ObjectsCount(true, false), 3);
    EXPECT_EQ(box(nodes, QStringLiteral("甲"))->Hint, QStringLiteral("A\nC"));
    // 丙 is read-only, and its table carries a star, which the two tables of 甲 do not.
    EXPECT_EQ(box(nodes, QStringLiteral("丙"))->Hint, QStringLiteral("*C"));
    QStringList got;
    for (TGraphLink* l : linksOf(nodes))
        got << l->Source()->Text + QStringLiteral("->") + l->Target()->Text + QLatin1Char(' ') + l->Text;
    EXPECT_EQ(got, QStringList({"甲->乙 2", "甲->丙 1"}));
    EXPECT_EQ(QPoint(box(nodes, QStringLiteral("甲"))->Left, box(nodes, QStringLiteral("甲"))->Top), QPoint(200, 160));
    EXPECT_EQ(QPoint(box(nodes, QStringLiteral("丙"))->Left, box(nodes, QStringLiteral("丙"))->Top), QPoint(400, 160));
    EXPECT_EQ(QPoint(box(nodes, QStringLiteral("乙"))->Left, box(nodes, QStringLiteral("乙"))->Top), QPoint(200, 240));
}

TEST_F(LibraryCharts, GenerationRunsNothingWritesNothingAndLeavesTheUserOnTheirNode)
{
    ClickTreeNode(*form, QStringLiteral("乙"));
    ASSERT_TRUE(DataMdl->Tabledoc->Active());
    const QString filter = DataMdl->TableTemplate->Filter();
    // Taken after the node was opened, so what opening 乙 itself does to the library is not counted
    // against the generation.
    const QMap<QString, QString> before = contents();
    ASSERT_TRUE(before.contains(QStringLiteral("D")));
    TFormGraph& window = openWindow();
    {
        ScriptedDialogs d;
        window.MenuItemLCT->trigger();
        // The current node alone: its own links only.
        window.MenuItemCurNodeLCT->trigger();
        EXPECT_TRUE(d.asked.isEmpty());
    }
    // The second command replaced the whole chart. A -> B is gone because it belongs to 甲, and 乙
    // brings just its rule from C.
    EXPECT_EQ(linkNames(*window.SimpleGraphTables), QStringList({"C->B"}));
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(form->TreeTemplate->currentItem()->text(0), QStringLiteral("乙"));
    // The generation reads settings of other nodes; an unchanged filter shows that it left the
    // template table on the user's node.
    EXPECT_EQ(DataMdl->TableTemplate->Filter(), filter);
    EXPECT_TRUE(DataMdl->Tabledoc->Active());
    EXPECT_EQ(DataMdl->Tabledoc->DesignerData, QStringLiteral("SELECT * FROM B"));
}

}  // namespace
