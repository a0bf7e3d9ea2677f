// The data-flow chart: table boxes on the circle, the links that node
// statements, procedures, SQL rules and detail tables give, and the check
// boxes that show and hide link kinds.
#include "flow_chart_fixture.h"

#include <QApplication>

namespace {

// The tests build table boxes in a bare graph document, feed statements, rules or node records to
// the chart, and read the resulting boxes and links back from that document. Boxes must be built
// first, because links join boxes that already stand there. A box's pen tells whether its table is
// in use, and a link's pen style tells its kind, which is also what the show and hide functions go
// by. GoogleTest makes a new fixture for each test, so no boxes or links carry over.
class DataFlow : public testing::Test {
protected:
    MemoryFlowSource source;
    TSimpleGraphDoc tables;
    // Must stay below source and tables: members are constructed in the order they are declared,
    // and the chart's constructor is given both.
    DataFlowChart chart{tables, source};

    void build(const QStringList& names) { chart.BuildTableNodes(names); }
};

TEST_F(DataFlow, TableBoxesStandOnACircleSortedWithoutRegardToCase)
{
    build({QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("B")});
    ASSERT_EQ(tables.ObjectCount(), 3);
    EXPECT_EQ(tables.Objects(0)->Text, QStringLiteral("A"));
    EXPECT_EQ(tables.Objects(2)->Text, QStringLiteral("c"));
    // T = 3, N = 4, R = 60.
    EXPECT_EQ(bounds(box(tables, "A")), QRect(120, 45, 136 - 120, 75 - 45));
    // The expected boxes fit points a quarter turn apart on a circle of radius 60 around (60, 60),
    // each point being the middle of a box's left edge: A at (120, 60), B at (60, 120). The width
    // of 16 is one byte times 8 plus 8.
    EXPECT_EQ(bounds(box(tables, "B")), QRect(60, 105, 76 - 60, 135 - 105));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tables.Objects(i)->Pen.Style, psDot);
    // A Chinese character takes two bytes of the box's width.
    build({QStringLiteral("商品")});
    EXPECT_EQ(box(tables, "商品")->Width, 8 * 4 + 8);
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct StatementCase {
    const char* name;
    QStringList procedure;  // lines of one procedure text
    QStringList links;      // "A->B text" of the solid links
};

class NodeStatements : public DataFlow, public testing::WithParamInterface<StatementCase> {};

TEST_P(NodeStatements, GiveTheirSolidLinks)
{
    build({"A", "B", "C", "D"});
    // Joining with line breaks puts "GO", "<SCRIPT>" and "--" on lines of their own, as the
    // splitter needs them.
    chart.AnalyseNodeText(GetParam().procedure.join(QStringLiteral("\r\n")));
    QStringList got;
    for (TGraphLink* l : linksOf(tables)) {
        EXPECT_EQ(l->Pen.Style, psSolid);
        EXPECT_EQ(l->EndStyle, lsArrow);
        EXPECT_EQ(l->BeginStyle, lsNone);
        got << l->Source()->Text + QStringLiteral("->") + l->Target()->Text + QLatin1Char(' ') + l->Text;
    }
    // The whole list is compared, order included, so an empty expectation means that the text must
    // give no link at all.
    EXPECT_EQ(got, GetParam().links);
}

// An INSERT links the table it reads to the one it fills; an UPDATE links the joined table to the
// updated one. InsertTwice gives one link with the count 2, not two links. In ScriptBlock no
// closing tag follows: the "GO" ends the block, so the A to B insert inside it is lost while the C
// to A insert after it counts.
INSTANTIATE_TEST_SUITE_P(
    Procedures, NodeStatements,
    testing::Values(
        StatementCase{"InsertTwice",
                      {"INSERT INTO B (x) SELECT x FROM A", "GO", "INSERT INTO B (x) SELECT x FROM A"},
                      {"A->B 2"}},
        StatementCase{"InsertWithoutColumnList", {"INSERT INTO B SELECT x FROM A"}, {}},
        StatementCase{"InsertWithoutSource", {"INSERT INTO B (x) VALUES (1)"}, {}},
        StatementCase{"InsertIntoItself", {"INSERT INTO A (x) SELECT x FROM A"}, {}},
        StatementCase{"UpdateJoin", {"UPDATE C INNER JOIN D ON C.k = D.k SET C.x = D.x"}, {"D->C 1"}},
        StatementCase{"UpdateWithoutJoin", {"UPDATE C SET x = 1"}, {}},
        // The script lines are skipped; the statements around them count.
        StatementCase{"ScriptBlock",
                      {"UPDATE C INNER JOIN D ON C.k=D.k SET C.x=D.x", "GO", "<SCRIPT>",
                       "INSERT INTO B (x) SELECT x FROM A", "GO", "INSERT INTO A (x) SELECT x FROM C"},
                      {"D->C 1", "C->A 1"}},
        StatementCase{"CommentLineEndsAStatement",
                      {"INSERT INTO B (x) SELECT x FROM A", "-- next", "INSERT INTO C (x) SELECT x FROM B"},
                      {"A->B 1", "B->C 1"}}),
    [](const testing::TestParamInfo<StatementCase>& info) { return info.param.name; });

TEST_F(DataFlow, RepeatedStatementsCountInOneLinkWithEveryStatementInItsHint)
{
    build({"A", "B"});
    const QString s = QStringLiteral("INSERT INTO B (x) SELECT x FROM A");
    chart.AnalyseNodeText(s + QStringLiteral("\r\nGO\r\n") + s);
    ASSERT_EQ(linksOf(tables).size(), 1);
    // The hint joins the statements with a bare carriage return; the "GO" line between them is not
    // kept.
    EXPECT_EQ(linksOf(tables)[0]->Hint, s + QLatin1Char('\r') + s);
}

TEST_F(DataFlow, TablesInUseTurnSolidAndGrowWithFurtherUse)
{
    build({QStringLiteral("商品"), QStringLiteral("Detail")});
    // The pointer is kept across the calls below, which change the box in place; another build
    // would need a new lookup.
    TGraphNode* goods = box(tables, QStringLiteral("商品"));
    const QRect first = bounds(goods);
    // A table node's statement: solid, no growth.
    chart.AnalyseNodeText(QStringLiteral("SELECT * FROM 商品"));
    EXPECT_EQ(goods->Pen.Style, psSolid);
    EXPECT_EQ(bounds(goods), first);
    chart.AnalyseNodeText(QStringLiteral("SELECT * FROM 商品"));
    // The second use widens the pen from 1 to 2 and moves every edge out by one, so the box gets
    // two units wider and higher.
    EXPECT_EQ(goods->Pen.Width, 2);
    EXPECT_EQ(bounds(goods), first.adjusted(-1, -1, 1, 1));
    // A plain table name grows the box at its first use already.
    TGraphNode* detail = box(tables, QStringLiteral("Detail"));
    const QRect d = bounds(detail);
    chart.AnalyseNodeText(QStringLiteral("Detail"));
    EXPECT_EQ(detail->Pen.Style, psSolid);
    EXPECT_EQ(detail->Pen.Width, 1);
    EXPECT_EQ(bounds(detail), d.adjusted(-1, -1, 1, 1));
}

TEST_F(DataFlow, SelectsMarkEveryTableOfTheirFromListsAndUnions)
{
    build({"A", "B", "C", "D", "e"});
    chart.AnalyseNodeText(QStringLiteral("SELECT * FROM A, B WHERE 1=1 UNION SELECT * FROM (SELECT * FROM C WHERE 1=1) x"));
    // The comma list, the second half of the UNION and the nested SELECT must all be reached. D is
    // in none of them and shows that unused boxes stay dotted.
    for (const char* name : {"A", "B", "C"})
        EXPECT_EQ(box(tables, name)->Pen.Style, psSolid) << name;
    EXPECT_EQ(box(tables, "D")->Pen.Style, psDot);
    // Names from a SELECT are upper-cased: a lower-case table is not found.
    chart.AnalyseNodeText(QStringLiteral("SELECT * FROM e"));
    EXPECT_EQ(box(tables, "e")->Pen.Style, psDot);
}

TEST_F(DataFlow, CalculationRulesGiveFieldReplacementAndCountedLinks)
{
    build({"A", "B", "C"});
    FlowNodeInfo node;
    // The rules below name "(主表)" as their target, which is resolved through this statement to B.
    node.Statement = QStringLiteral("SELECT * FROM B");
    const FlowSqlRule replace{QStringLiteral("计算"), QStringLiteral("(主表)"), QStringLiteral("SELECT x FROM A"),
                              QStringLiteral("y-x")};
    chart.AnalyseRule(replace, node);
    // The same rule again gives a second link: replacement links are not merged and counted as
    // statement links are.
    chart.AnalyseRule(replace, node);
    FlowSqlRule noList = replace;
    // Blanks alone count as an empty replacement list, and this SELECT then gives no link.
    noList.CSQLRepFieldList = QStringLiteral("  ");
    chart.AnalyseRule(noList, node);
    FlowSqlRule validation = replace;
    // Only the type differs from the rule that worked, so a missing link can come from nothing
    // else.
    validation.CVType = QStringLiteral("验证");
    chart.AnalyseRule(validation, node);
    // Two dashed links, one per rule, to the master's table.
    ASSERT_EQ(linkNames(tables), QStringList({"A->B", "A->B"}));
    for (TGraphLink* l : linksOf(tables)) {
        EXPECT_EQ(l->Pen.Style, psDash);
        EXPECT_EQ(l->Text, QStringLiteral("y-x"));
        EXPECT_EQ(l->Hint, QStringLiteral("B"));
    }
    // A rule's UPDATE JOIN counts without adding its statement to the hint;
    // its INSERT target is upper-cased.
    const FlowSqlRule update{QStringLiteral("计算"), QStringLiteral("(主表)"),
                             QStringLiteral("UPDATE C INNER JOIN A ON 1=1 SET C.x=1\r\nGO\r\n"
                                            "UPDATE C INNER JOIN A ON 2=2 SET C.x=2\r\nGO\r\n"
                                            "insert into c (x) select x from B"),
                             QString()};
    chart.AnalyseRule(update, node);
    // The dashed links from the first rules are still in the chart, so only solid ones are
    // gathered. The two updates differ in their ON clause to show that the hint keeps the first
    // one while the count reaches 2.
    QStringList solid;
    for (TGraphLink* l : linksOf(tables))
        if (l->Pen.Style == psSolid)
            solid << l->Source()->Text + QStringLiteral("->") + l->Target()->Text + QLatin1Char(' ') + l->Text +
                         QLatin1Char('|') + l->Hint;
    EXPECT_EQ(solid, QStringList({"A->C 2|UPDATE C INNER JOIN A ON 1=1 SET C.x=1",
                                  "B->C 1|insert into c (x) select x from B"}));
}

TEST_F(DataFlow, DetailTablesLinkToTheirMasterWithADiamond)
{
    build({"Order", "Line", "Note", "Extra"});
    FlowNodeInfo node;
    node.Statement = QStringLiteral("SELECT * FROM Order");
    node.DetailTables = {{QStringLiteral("Line"), QStringLiteral("OrderID"), QStringLiteral("(主表)"), false, {}},
                         {QStringLiteral("Line"), QStringLiteral("OrderID"), QString(), false, {}},
                         {QStringLiteral("Note"), QStringLiteral("LineID"), QStringLiteral("Line"), false, {}},
                         // Without master fields the pass over the node ends here.
                         {QStringLiteral("Extra"), QStringLiteral(" "), QStringLiteral("(主表)"), false, {}},
                         {QStringLiteral("SELECT * FROM Extra"), QStringLiteral("ID"), QStringLiteral("Note"), false, {}}};
    chart.AddMasterDetailLinks(node);
    // The first entry resolves "(主表)" to Order, the second has no master and adds nothing, and the
    // third hangs a detail under another detail. The last entry has master fields but is never
    // reached, since the blank fields before it stop the pass.
    EXPECT_EQ(linkNames(tables), QStringList({"Line->Order", "Note->Line"}));
    for (TGraphLink* l : linksOf(tables)) {
        EXPECT_EQ(l->Pen.Style, psDot);
        EXPECT_EQ(l->BeginStyle, lsDiamond);
    }
    EXPECT_EQ(linksOf(tables)[0]->Text, QStringLiteral("OrderID"));
}

TEST_F(DataFlow, ProceduresCountOnlyForNodesWithATable)
{
    build({"A", "B"});
    FlowNodeInfo node;
    node.TableName = QStringLiteral("A");
    node.Statement = QStringLiteral("SELECT * FROM A");
    // The insert stands in the node's first procedure slot and, below, in the second slot of its
    // detail table. Both add to one link, hence the expected 2.
    node.Procedures = {QStringLiteral("INSERT INTO B (x) SELECT x FROM A"), {}, {}, {}, {}};
    node.DetailTables = {{QStringLiteral("B"), {}, {}, false,
                          {{}, QStringLiteral("INSERT INTO B (x) SELECT x FROM A"), {}, {}, {}}}};
    chart.ScanNode(node);
    ASSERT_EQ(linksOf(tables).size(), 1);
    EXPECT_EQ(linksOf(tables)[0]->Text, QStringLiteral("2"));
    // Without a table name the procedures are not read.
    build({"A", "B"});
    // The statement and both procedures stay set, so the cleared name alone makes the difference.
    // The empty result also shows that building again drops the earlier link.
    node.TableName.clear();
    chart.ScanNode(node);
    EXPECT_TRUE(linksOf(tables).isEmpty());
}

TEST_F(DataFlow, CheckBoxesHideLinkKindsAndIntermediateTables)
{
    build({"A", "B", "Mid"});
    TGraphNode* a = box(tables, "A");
    TGraphNode* b = box(tables, "B");
    TGraphNode* mid = box(tables, "Mid");
    // Mid keeps the dotted pen it was built with, and that is what makes it an intermediate table
    // here.
    a->Pen.Style = b->Pen.Style = psSolid;
    auto link = [&](TGraphNode* s, TGraphNode* t, TPenStyle style) {
        TGraphLink* l = tables.InsertLink(s, t);
        l->Pen.Style = style;
        return l;
    };
    // Two links join used tables and two touch Mid, one solid and one dash-dot in each pair, so
    // that hiding by kind and hiding by table can be told apart.
    TGraphLink* sql = link(a, b, psSolid);
    TGraphLink* help = link(a, b, psDashDot);
    TGraphLink* toMid = link(a, mid, psSolid);
    TGraphLink* fromMid = link(mid, b, psDashDot);
    SetFlowLinksVisible(tables, psSolid, false);
    EXPECT_FALSE(sql->Visible);
    EXPECT_FALSE(toMid->Visible);
    EXPECT_TRUE(help->Visible);
    // Hiding the intermediate table hides its links; showing it again shows
    // each link as its own box says (solid links are still off).
    SetIntermediateTablesVisible(tables, false, [](TPenStyle) { return true; });
    EXPECT_FALSE(mid->Visible);
    // This link was visible until now and the callback allows every style, so only its hidden end
    // can have hidden it.
    EXPECT_FALSE(fromMid->Visible);
    EXPECT_TRUE(a->Visible);
    // A kind shown while an end is hidden stays hidden.
    SetFlowLinksVisible(tables, psDashDot, true);
    EXPECT_FALSE(fromMid->Visible);
    // The callback stands for the check boxes: it allows dash-dot and refuses solid, so fromMid
    // returns with its table while toMid stays hidden.
    SetIntermediateTablesVisible(tables, true, [](TPenStyle s) { return s != psSolid; });
    EXPECT_TRUE(mid->Visible);
    EXPECT_TRUE(fromMid->Visible);
    EXPECT_FALSE(toMid->Visible);
}

TEST(FlowStatementSplit, SkipsScriptBlocksAndMarkerLines)
{
    const QString text = QStringLiteral(
        "UPDATE A SET x=1\r\nGO\r\n<SCRIPT>\r\nShowMessage('x');\r\n go \r\n  insert into B (x) values (1)  \r\n"
        "<script>\r\nvar a;\r\n</SCRIPT>\r\nSELECT 1\r\n--\r\n   \r\n<SCRIPT>\r\nunfinished");
    // " go " ends the first script block, so case and blanks around a marker do not matter. The
    // insert is trimmed and ended by the next "<script>" without a "GO". "--" ends SELECT 1, the
    // blank line gives no statement, and the unclosed last block is dropped up to the end of the
    // text.
    EXPECT_EQ(FlowStatements(text),
              QStringList({"UPDATE A SET x=1", "insert into B (x) values (1)", "SELECT 1"}));
}

}  // namespace
