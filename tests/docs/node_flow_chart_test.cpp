// The node-flow chart (boxes, hints, links), the automatic layout of both
// charts and the flow highlighting.
#include "flow_chart_fixture.h"

namespace {

// Checks the two flow charts on small in-memory documents: which boxes the node chart gets, what
// its hints and pens say, which links follow from them, where both layouts place the boxes and how
// far highlighting and selection walk. The steps build on each other: boxes come from a tree of
// items, hints are then set on existing boxes, and node links are derived from those hints
// together with the links of the table chart. The helpers below skip the earlier steps by writing
// texts, hints and pens directly, so a layout or link test depends on nothing but its own input.
// Boxes are looked up by their text, so texts within one chart must be unique.
QPoint at(const TGraphNode* n) { return QPoint(n->Left, n->Top); }

// A chart of solid boxes named by the letters of `names` and links "AB".
void chartOf(TSimpleGraphDoc& doc, const QString& names, const QStringList& links)
{
    // Each box starts at the same place with size 16 by 30, so any position a layout test sees was
    // set by the layout. Boxes must all exist before the links, which find their ends by
    // one-letter text.
    for (QChar c : names) {
        TGraphNode* n = doc.InsertNode(QRect(0, 0, 16, 30));
        n->Text = QString(c);
        n->Pen.Style = psSolid;
    }
    for (const QString& l : links)
        doc.InsertLink(FindTableNode(doc, l.left(1)), FindTableNode(doc, l.mid(1, 1)));
}

// A box of the node chart with its hint.
TGraphNode* hinted(TSimpleGraphDoc& doc, const char* text, const char* hint, TPenStyle pen = psDot)
{
    // The pen carries meaning here: solid marks a box that writes a table, dotted one that only
    // reads. A test for a writer in a layout must therefore pass psSolid, as the hint alone does
    // not set it.
    TGraphNode* n = doc.InsertNode(QRect(0, 0, 10, 10));
    n->Text = QString::fromLatin1(text);
    n->Hint = QString::fromLatin1(hint);
    n->Pen.Style = pen;
    return n;
}

TEST(NodeChart, BoxesStandForTheInformationNodesOnTheCircle)
{
    // Counting depth first from 0, the items are 类 0, 商品 1, 录入 2, Web 3 and 订单 4. Items that get
    // no box still use up their position, which is why 订单 is expected at index 4 although there
    // are only three boxes.
    const QList<FlowTreeItem> tree{
        {QStringLiteral("类"), 1, 0,
         {{QStringLiteral("商品"), 2, 2, {{QStringLiteral("录入"), 7, 8, {}}}},
          {QStringLiteral("Web"), 3, 3, {}}}},
        {QStringLiteral("订单"), 4, 2, {}}};
    TSimpleGraphDoc nodes;
    BuildNodeChartNodes(nodes, tree);
    // Five items in all (child objects too): N = 6, R = 100.
    ASSERT_EQ(nodes.ObjectCount(), 3);
    const TGraphNode* goods = FindTableNode(nodes, QStringLiteral("商品"));
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->Data, 2);
    EXPECT_EQ(goods->Pen.Style, psDot);
    EXPECT_EQ(bounds(goods), CircleBox(1, 5, QStringLiteral("商品")));
    EXPECT_EQ(bounds(FindTableNode(nodes, QStringLiteral("订单"))), CircleBox(4, 5, QStringLiteral("订单")));
    // Index 0 lies at angle zero: the left edge is at 200, twice R, and the vertical middle at 85
    // + 30 / 2 = 100, which is R.
    EXPECT_EQ(CircleBox(0, 5, QStringLiteral("X")), QRect(200, 85, 16, 30));
}

// One node and the hint expected for it, one table per line. A leading "*" marks a table that is
// only read; `writes` is true as soon as one line has no star, and shows as a solid pen. Tables
// from the node's own statement appear in upper case, while detail tables keep their spelling. The
// name becomes part of the test name, so it must be unique and alphanumeric.
struct HintCase {
    const char* name;
    QString statement;
    bool readOnly;
    QList<FlowDetailTable> details;
    QString hint;
    bool writes;
};

class NodeHints : public testing::TestWithParam<HintCase> {};

TEST_P(NodeHints, ListWrittenAndReadTables)
{
    const HintCase& c = GetParam();
    TSimpleGraphDoc nodes;
    BuildNodeChartNodes(nodes, {{QStringLiteral("N"), 5, 2, {}}});
    FlowNodeInfo info;
    // The hint finds its box by this number, which must equal the second value of the tree item
    // above.
    info.ID = 5;
    info.Statement = c.statement;
    info.ReadOnly = c.readOnly;
    info.DetailTables = c.details;
    SetNodeChartHint(nodes, info);
    const TGraphNode* n = FindTableNode(nodes, QStringLiteral("N"));
    EXPECT_EQ(n->Hint, c.hint);
    EXPECT_EQ(n->Pen.Style, c.writes ? psSolid : psDot);
}

// In "Details" the read-only node gives "*ORDERS", yet the writable detail "Lines" alone makes the
// pen solid. The grouped detail and the read-only "Log" get a star. A statement that is no select
// stands in the hint as its own trimmed text and counts as writing.
INSTANTIATE_TEST_SUITE_P(
    Nodes, NodeHints,
    testing::Values(
        HintCase{"TableNode", QStringLiteral("SELECT * FROM Goods"), false, {}, QStringLiteral("GOODS"), true},
        HintCase{"ReadOnlyNode", QStringLiteral("SELECT * FROM Goods"), true, {}, QStringLiteral("*GOODS"), false},
        HintCase{"GroupedStatement", QStringLiteral("SELECT k, SUM(x) FROM a, b GROUP BY k"), false, {},
                 QStringLiteral("*A\n*B"), false},
        HintCase{"UnionOnce", QStringLiteral("select * from a union select * from a"), false, {},
                 QStringLiteral("*A"), false},
        HintCase{"Details",
                 QStringLiteral("SELECT * FROM Orders"),
                 true,
                 {{QStringLiteral("Lines"), {}, {}, false, {}},
                  {QStringLiteral("SELECT n, COUNT(*) FROM Notes GROUP BY n"), {}, {}, false, {}},
                  {QStringLiteral("Log"), {}, {}, true, {}}},
                 QStringLiteral("*ORDERS\nLines\n*Notes\n*Log"),
                 true},
        HintCase{"CommandNode", QStringLiteral("  UPDATE x SET y=1 "), false, {}, QStringLiteral("UPDATE x SET y=1"),
                 true}),
    [](const testing::TestParamInfo<HintCase>& info) { return info.param.name; });

TEST(NodeChart, LinksRunFromWritersToUsersOfTheSameAndOfLinkedTables)
{
    // Table names match without regard to case. W1 and W2 both write A, so each feeds the other
    // and R, but not itself. The table link A to X also carries their data to RX, which reads only
    // x. WY feeds W2 through Y.
    TSimpleGraphDoc tables;
    chartOf(tables, QStringLiteral("AXY"), {QStringLiteral("AX")});
    TSimpleGraphDoc nodes;
    hinted(nodes, "W1", "a");
    hinted(nodes, "W2", "A\n*y");
    hinted(nodes, "R", "*A");
    hinted(nodes, "RX", "*x");
    hinted(nodes, "WY", "Y");
    // An old link goes; the new ones count the flows they stand for.
    nodes.InsertLink(FindTableNode(nodes, "R"), FindTableNode(nodes, "W1"));
    BuildNodeChartLinks(nodes, tables);
    QStringList got;
    for (TGraphLink* l : linksOf(nodes)) {
        EXPECT_EQ(l->Pen.Style, psSolid);
        got << l->Source()->Text + QStringLiteral("->") + l->Target()->Text + QLatin1Char(' ') + l->Text;
    }
    EXPECT_EQ(got, QStringList({"W1->W2 1", "W1->R 1", "W2->W1 1", "W2->R 1", "W1->RX 1", "W2->RX 1", "WY->W2 1"}));

    // A hidden table link carries no flow.
    linksOf(tables)[0]->Visible = false;
    // Links are derived from the table chart at the time of the call, so hiding a table link shows
    // only after a rebuild.
    BuildNodeChartLinks(nodes, tables);
    EXPECT_FALSE(linkNames(nodes).contains(QStringLiteral("W1->RX")));
}

TEST(Layout, TableChartPlacesIsolatedTablesFirstThenEachChain)
{
    // Columns are 200 apart and rows 80 apart, both counted from 1. The isolated D takes row 1,
    // and the chain A, B, C runs along row 2 at 160.
    TSimpleGraphDoc tables;
    chartOf(tables, QStringLiteral("ABCD"), {QStringLiteral("AB"), QStringLiteral("BC")});
    LayoutTableChart(tables);
    EXPECT_EQ(at(FindTableNode(tables, "D")), QPoint(200, 80));
    EXPECT_EQ(at(FindTableNode(tables, "A")), QPoint(200, 160));
    EXPECT_EQ(at(FindTableNode(tables, "B")), QPoint(400, 160));
    EXPECT_EQ(at(FindTableNode(tables, "C")), QPoint(600, 160));
    // Sizes stay.
    EXPECT_EQ(FindTableNode(tables, "C")->Width, 16);
}

TEST(Layout, BranchesTakeOneRowEachAndTheNextRootStartsBelow)
{
    // B shares the row of its parent T, while the second branch C opens row 3 at 240. U has to
    // start below the whole tree of T, hence row 4 at 320.
    TSimpleGraphDoc tables;
    chartOf(tables, QStringLiteral("TBCUV"), {QStringLiteral("TB"), QStringLiteral("TC"), QStringLiteral("UV")});
    LayoutTableChart(tables);
    // No isolated table: the first chain starts at row 2.
    EXPECT_EQ(at(FindTableNode(tables, "T")), QPoint(200, 160));
    EXPECT_EQ(at(FindTableNode(tables, "B")), QPoint(400, 160));
    EXPECT_EQ(at(FindTableNode(tables, "C")), QPoint(400, 240));
    EXPECT_EQ(at(FindTableNode(tables, "U")), QPoint(200, 320));
    EXPECT_EQ(at(FindTableNode(tables, "V")), QPoint(400, 320));
}

TEST(Layout, ACycleIsLaidOutOnceFromItsFirstBox)
{
    // Neither box is free of incoming links, so there is no natural root. A is taken because it
    // comes first, and the link back from B must not place it again.
    TSimpleGraphDoc tables;
    chartOf(tables, QStringLiteral("AB"), {QStringLiteral("AB"), QStringLiteral("BA")});
    LayoutTableChart(tables);
    EXPECT_EQ(at(FindTableNode(tables, "A")), QPoint(200, 160));
    EXPECT_EQ(at(FindTableNode(tables, "B")), QPoint(400, 160));
}

TEST(Layout, NodeChartFollowsWritersAndLeavesOtherWritersToTheirOwnRows)
{
    // W and W2 write the same table and are linked both ways, so neither lacks an incoming link.
    // They start rows of their own because they are writers: W takes row 2 with its reader R1, W2
    // row 3.
    TSimpleGraphDoc nodes;
    hinted(nodes, "Lone", "A", psSolid);
    hinted(nodes, "Empty", "*");
    hinted(nodes, "W", "B", psSolid);
    hinted(nodes, "R1", "*B");
    hinted(nodes, "W2", "B", psSolid);
    nodes.InsertLink(FindTableNode(nodes, "W"), FindTableNode(nodes, "R1"));
    nodes.InsertLink(FindTableNode(nodes, "W"), FindTableNode(nodes, "W2"));
    nodes.InsertLink(FindTableNode(nodes, "W2"), FindTableNode(nodes, "W"));
    LayoutNodeChart(nodes);
    // The grid holds boxes without links and boxes without tables.
    EXPECT_EQ(at(FindTableNode(nodes, "Lone")), QPoint(200, 80));
    EXPECT_EQ(at(FindTableNode(nodes, "Empty")), QPoint(400, 80));
    // A writer's readers follow it; another writer is not taken along.
    EXPECT_EQ(at(FindTableNode(nodes, "W")), QPoint(200, 160));
    EXPECT_EQ(at(FindTableNode(nodes, "R1")), QPoint(400, 160));
    EXPECT_EQ(at(FindTableNode(nodes, "W2")), QPoint(200, 240));
}

TEST(Highlighting, ColoursTheFlowOnceAndStopsOnACycle)
{
    TSimpleGraphDoc doc;
    chartOf(doc, QStringLiteral("ABCD"), {QStringLiteral("AB"), QStringLiteral("BA"), QStringLiteral("CA")});
    TGraphNode* a = FindTableNode(doc, "A");
    HighlightDataIn(a);
    for (const char* n : {"A", "B", "C"})
        EXPECT_EQ(FindTableNode(doc, n)->Pen.Color, QColor(Qt::red)) << n;
    EXPECT_EQ(FindTableNode(doc, "D")->Pen.Color, QColor(Qt::black));
    // All three links end in A or B, which both lie upstream of A through the cycle, so no link
    // stays uncoloured.
    for (TGraphLink* l : linksOf(doc)) {
        EXPECT_EQ(l->Pen.Color, QColor(Qt::red));
        EXPECT_EQ(l->FontColor, QColor(Qt::red));
    }
    // Downstream after upstream: red boxes get a blue font, the walk ends.
    HighlightDataOut(a);
    EXPECT_EQ(a->Pen.Color, QColor(Qt::red));
    EXPECT_EQ(a->FontColor, QColor(Qt::blue));
    EXPECT_EQ(FindTableNode(doc, "B")->FontColor, QColor(Qt::blue));
    EXPECT_EQ(FindTableNode(doc, "C")->FontColor, QColor(Qt::black));
    // After a downstream walk (blue pens) the upstream walk still ends.
    TSimpleGraphDoc blue;
    chartOf(blue, QStringLiteral("AB"), {QStringLiteral("AB"), QStringLiteral("BA")});
    HighlightDataOut(FindTableNode(blue, "A"));
    HighlightDataIn(FindTableNode(blue, "A"));
    // The pen keeps the colour of the first walk and the font takes that of the second. The pen
    // alone therefore cannot tell the second walk which boxes it has visited.
    EXPECT_EQ(FindTableNode(blue, "A")->Pen.Color, QColor(Qt::blue));
    EXPECT_EQ(FindTableNode(blue, "A")->FontColor, QColor(Qt::red));
}

TEST(Highlighting, SelectsTheBoxesUpOrDownTheFlow)
{
    TSimpleGraphDoc doc;
    chartOf(doc, QStringLiteral("ABCD"), {QStringLiteral("AB"), QStringLiteral("BC"), QStringLiteral("CB")});
    TGraphNode* b = FindTableNode(doc, "B");
    // The start box is already selected, and the walk must still go on from it rather than take it
    // as visited.
    b->SetSelected(true);
    SelectDataIn(b);
    QStringList selected;
    for (TGraphObject* o : doc.SelectedObjects())
        selected << o->Text;
    // C counts as upstream of B through the link CB. A is listed before B although B was selected
    // first, so the list does not follow the order of selection.
    EXPECT_EQ(selected, QStringList({"A", "B", "C"}));
    doc.ClearSelection();
    SelectDataOut(FindTableNode(doc, "C"));
    selected.clear();
    for (TGraphObject* o : doc.SelectedObjects())
        selected << o->Text;
    // Downstream of C lie B and, through BC, C itself. A only feeds B, so it stays out.
    EXPECT_EQ(selected, QStringList({"B", "C"}));
}

}  // namespace
