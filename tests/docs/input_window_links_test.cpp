// The data-flow links an input window's design gives: grid and control input
// helps and combo-box lists, read from the stored design alone.
#include "design_builder.h"
#include "flow_chart_fixture.h"

namespace {

class InputLinks : public testing::Test {
protected:
    MemoryFlowSource source;
    TSimpleGraphDoc tables;
    DataFlowChart chart{tables, source};
    FlowNodeInfo node;

    void SetUp() override
    {
        chart.BuildTableNodes({"Goods", "Orders", "Lines", "Kinds", "Units", "Codes"});
        node.TableName = QStringLiteral("Orders");
        node.Statement = QStringLiteral("SELECT * FROM Orders");
        node.DetailTables = {{QStringLiteral("Lines"), QStringLiteral("OrderID"), QStringLiteral("(主表)"), false, {}}};
    }
    QStringList links(TPenStyle style)
    {
        QStringList out;
        for (TGraphLink* l : linksOf(tables))
            if (l->Pen.Style == style)
                out << l->Source()->Text + QStringLiteral("->") + l->Target()->Text + QLatin1Char(' ') + l->Text;
        return out;
    }
};

TEST_F(InputLinks, GridHelpsGiveOneLinkPerHelpTableLabelledFromItsFirstField)
{
    TestDesign d;
    d.add("TDBGrid", QStringLiteral("DBGrid1"), QStringLiteral("Lines;"));
    d.add("TDBGrid", QStringLiteral("DBGrid2"), QStringLiteral("(主表);"));
    d.gridHelp(QStringLiteral("Lines"), QStringLiteral("GoodsID"), QStringLiteral("Goods"), {"a", "b"}, {{"x", "y"}});
    d.gridHelp(QStringLiteral("Lines"), QStringLiteral("GoodsName"), QStringLiteral("Goods"), {"c"}, {});
    d.gridHelp(QStringLiteral("Lines"), QStringLiteral("Unit"), QStringLiteral("SELECT * FROM Units"), {"u"}, {});
    // The master's grid: a help from its own table adds nothing, an
    // unknown table ends the fields of that grid.
    d.gridHelp(QStringLiteral("(主表)"), QStringLiteral("Self"), QStringLiteral("Orders"), {"s"}, {});
    d.gridHelp(QStringLiteral("(主表)"), QStringLiteral("Lost"), QStringLiteral("Nowhere"), {"n"}, {});
    d.gridHelp(QStringLiteral("(主表)"), QStringLiteral("After"), QStringLiteral("Kinds"), {"k"}, {});
    node.InputDesigns = {d.blob()};
    chart.AddInputWindowLinks(node);
    EXPECT_EQ(links(psDashDot), QStringList({"Goods->Lines 【a】;【b】;【x-y】;", "Units->Lines 【u】;"}));
}

TEST_F(InputLinks, ControlHelpsLabelTheKeyAndTheFilledReplacements)
{
    TestDesign d;
    d.add("TDBEdit", QStringLiteral("DEditCode"), QStringLiteral("(主表);Code"));
    d.add("TDBEdit", QStringLiteral("DEditUnit"), QStringLiteral("Lines;Unit"));
    d.add("TDBEdit", QStringLiteral("EditFree"), QStringLiteral("(主表);"));
    d.add("TDBEdit", QStringLiteral("EditKind"), QStringLiteral("Lines;Kind"));
    d.controlHelp(QStringLiteral("DEditCode"), QStringLiteral("Codes"), QStringLiteral("k"), {{"p", "pp"}, {"q", ""}});
    // An expression help, a missing control and a control bound to no field
    // are passed over; the entries after them still count.
    d.controlHelp(QStringLiteral("DEditCode"), QStringLiteral("Kinds"), QStringLiteral("e"), {}, 1);
    d.controlHelp(QStringLiteral("DGone"), QStringLiteral("Kinds"), QStringLiteral("g"), {});
    d.controlHelp(QStringLiteral("EditFree"), QStringLiteral("Goods"), QStringLiteral("f"), {});
    d.controlHelp(QStringLiteral("DEditUnit"), QStringLiteral("SELECT * FROM Units"), QStringLiteral("u"), {});
    // Control entries are told from grid entries by their structure, not
    // by a leading "D".
    d.controlHelp(QStringLiteral("EditKind"), QStringLiteral("Kinds"), QStringLiteral("n"), {});
    d.gridHelp(QStringLiteral("Desk"), QStringLiteral("Unit"), QStringLiteral("Units"), {"u"}, {});
    node.InputDesigns = {d.blob()};
    chart.AddInputWindowLinks(node);
    EXPECT_EQ(links(psDashDot), QStringList({"Codes->Orders 【k】【p】", "Units->Lines 【u】", "Kinds->Lines 【n】"}));
}

TEST_F(InputLinks, ComboListsGiveOneLinkPerFieldAndListTable)
{
    TestDesign d;
    d.combo(QStringLiteral("DCombo1"), QStringLiteral("(主表);Kind"), QStringLiteral("SELECT Name FROM Kinds"));
    d.combo(QStringLiteral("DCombo2"), QStringLiteral("(主表);Kind"), QStringLiteral("select Code from Kinds"));
    d.combo(QStringLiteral("DCombo3"), QStringLiteral("(主表);Sort"), QStringLiteral("SELECT Name FROM Kinds"));
    d.combo(QStringLiteral("DCombo4"), QStringLiteral("Lines;Unit"), QStringLiteral(" SELECT Name FROM Units"));
    // A fixed list is no statement.
    d.combo(QStringLiteral("DCombo5"), QStringLiteral("(主表);Kind"), QStringLiteral("Goods\r\nUnits"));
    // Controls on pages are examined with the panel's, page by page.
    TControl* page = d.page(QStringLiteral("TabSheet1"));
    d.add("TDBComboBox", QStringLiteral("DCombo6"), QStringLiteral("(主表);Code"), page);
    SubObject<TStrings>(d.parts.PageControlInput->FindComponent(QStringLiteral("DCombo6")), QStringLiteral("Items"))
        ->SetText(QStringLiteral("SELECT Code FROM Codes"));
    node.InputDesigns = {d.blob()};
    chart.AddInputWindowLinks(node);
    EXPECT_EQ(links(psDashDotDot),
              QStringList({"Kinds->Orders Kind", "Kinds->Orders Sort", "Units->Lines Unit", "Codes->Orders Code"}));
}

TEST_F(InputLinks, EveryInputWindowWithADesignIsRead)
{
    TestDesign d;
    d.combo(QStringLiteral("DCombo1"), QStringLiteral("(主表);Kind"), QStringLiteral("SELECT Name FROM Kinds"));
    TestDesign second;
    second.combo(QStringLiteral("DCombo1"), QStringLiteral("(主表);Unit"), QStringLiteral("SELECT Name FROM Units"));
    // Also when the first row has no design.
    node.InputDesigns = {QByteArray(), d.blob(), QByteArray(), second.blob()};
    chart.AddInputWindowLinks(node);
    EXPECT_EQ(links(psDashDotDot), QStringList({"Kinds->Orders Kind", "Units->Orders Unit"}));
}

}  // namespace
