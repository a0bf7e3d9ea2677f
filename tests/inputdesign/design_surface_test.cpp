// The shared design surface as plain logic and the input designer's rules
// over it: naming, hit testing, grip geometry and resizing, the outline
// drag, the copy table, placement per container, the property rows and the
// command texts of the button command builder.
#include "inputdesign/design_binding.h"
#include "inputdesign/design_surface.h"
#include "inputdesign/form_exe_info.h"
#include "inputdesign/input_design_rules.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A design's containers with controls placed by class, name and bounds.
class Containers : public ::testing::Test {
protected:
    // The fixture deletes this form alone. Controls made by add() always get an owner, so apart
    // from the one a test frees on purpose, no test deletes them.
    std::unique_ptr<TComponent> root;
    InputDesignParts parts;
    void SetUp() override
    {
        // Registration runs before the first CreateComponent call, since components are made from
        // their class names and the stream classes have to be known by then.
        RegisterDesignerStreamClasses();
        root.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
        parts = CreateInputDesignParts(root.get());
    }
    // Owner and parent are passed apart because the rules tell them apart: names and OwnedControls
    // go by the owner, ChildControls by the parent. On the grid the owner is the grid and the
    // parent its row panel; on a page the owner is the page control and the parent the page.
    // Bounds default to a 10 by 10 square at the origin for tests that don't look at the place.
    TControl* add(TComponent* owner, TControl* parent, const char* cls, const char* name,
                  const DesignBounds& b = {0, 0, 10, 10})
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner));
        c->SetName(QLatin1String(name));
        c->SetParent(parent);
        SetBoundsOf(c, b);
        return c;
    }
    // The page control is both owner and parent of a page. Controls put on the page keep the same
    // owner and take the page as parent only.
    TControl* page(const char* name)
    {
        return add(parts.PageControlInput, parts.PageControlInput, "TTabSheet", name);
    }
};

}  // namespace

// A name is the letter D, the container's name, the class name and a number. The number is the
// lowest one from 0 up that is not yet taken, so the expected values depend on which controls
// exist at each step.
TEST_F(Containers, NewControlsTakeTheFirstFreeNumberOfTheirContainer)
{
    TControl* panel = parts.PanelInputDesign;
    TControl* grid = parts.DBCtrlGridDocTable;
    // The page is made before the first name is asked for; it does not disturb the panel's count,
    // which still starts at 0.
    TControl* one = page("TabSheet1");
    EXPECT_EQ(InputDesignControlName("TDBEdit", panel, parts.PageControlInput), "DPanelInputDesignTDBEdit0");
    add(panel, panel, "TDBEdit", "DPanelInputDesignTDBEdit0");
    // This pointer is kept so that number 1 can be freed later, leaving a gap between 0 and 2.
    TControl* second = add(panel, panel, "TDBEdit", "DPanelInputDesignTDBEdit1");
    add(panel, panel, "TDBEdit", "dpanelinputdesigntdbedit2");  // names compare in any case
    // 0, 1 and 2 are taken, the last one by a name in lower case, so 3 is next. A comparison by
    // exact case would give 2 here.
    EXPECT_EQ(InputDesignControlName("TDBEdit", panel, parts.PageControlInput), "DPanelInputDesignTDBEdit3");
    delete second;  // a freed number is taken again
    EXPECT_EQ(InputDesignControlName("TDBEdit", panel, parts.PageControlInput), "DPanelInputDesignTDBEdit1");
    // Other classes and other containers count apart.
    EXPECT_EQ(InputDesignControlName("TLabel", panel, parts.PageControlInput), "DPanelInputDesignTLabel0");
    // These labels sit on the grid's row panel but are owned by the grid. The search has to find
    // them through the owner, and with 0 to 2 taken it arrives at 3.
    for (const char* n : {"DDBCtrlGridDocTableTLabel0", "DDBCtrlGridDocTableTLabel1", "DDBCtrlGridDocTableTLabel2"})
        add(parts.DBCtrlGridDocTable, parts.DBCtrlGridDocTable->Panel(), "TLabel", n);
    EXPECT_EQ(InputDesignControlName("TLabel", grid, parts.PageControlInput), "DDBCtrlGridDocTableTLabel3");
    // A page's controls are owned by the page control: the name is free there too.
    add(parts.PageControlInput, one, "TLabel", "DTabSheet1TLabel0");
    // The name is built from the page, yet the taken names are found among the page control's
    // components. That is what the third argument is for: looking only at what the page itself
    // owns would miss label 0 and give its name out twice.
    EXPECT_EQ(InputDesignControlName("TLabel", one, parts.PageControlInput), "DTabSheet1TLabel1");
    // A copy on a page is named after the page control, its owner.
    EXPECT_EQ(InputDesignControlName("TLabel", parts.PageControlInput, parts.PageControlInput),
              "DPageControlInputTLabel0");
}

// The hit test walks the candidates in list order and returns the first one that the container's
// rule allows and whose bounds hold the point, or null. The order in which the controls are added
// below therefore decides the expected results.
TEST_F(Containers, APressHitsTheFirstAllowedControlWithItsEdgesIncluded)
{
    TControl* panel = parts.PanelInputDesign;
    // The panel and the browser come first and cover the edit and the label completely. Since the
    // first match wins, each hit on those two proves that the rule skipped both covers.
    add(panel, panel, "TPanel", "APanel", {0, 0, 100, 100});
    add(panel, panel, "TWebBrowser", "WebBrowser", {0, 0, 100, 100});
    // The edit spans x 10 to 40 and y 20 to 60 with both ends included, so (40, 30) and (15, 60)
    // still hit it while (41, 30) does not.
    TControl* edit = add(panel, panel, "TDBEdit", "E", {10, 20, 30, 40});
    // The label spans x 30 to 60 and y 50 to 90. It shares x 30 to 40 and y 50 to 60 with the
    // edit, and (35, 55) lies in that overlap.
    TControl* over = add(panel, panel, "TLabel", "L", {30, 50, 30, 40});
    TControl* pathPicture = add(panel, panel, "TDBEditImage", "P", {200, 0, 10, 10});  // a panel's descendant
    TControl* pg = page("TabSheet1");
    TControl* onPage = add(parts.PageControlInput, pg, "TWebBrowser", "B", {0, 0, 50, 50});
    // The panel reaches to 80 and the browser only to 50, so (60, 60) lies on the panel alone and
    // has to give null.
    add(parts.PageControlInput, pg, "TPanel", "Q", {0, 0, 80, 80});
    TControl* grid = parts.DBCtrlGridDocTable;
    TControl* rowLabel = add(grid, parts.DBCtrlGridDocTable->Panel(), "TLabel", "GL", {5, 5, 10, 10});
    // The navigator covers the whole area around the row label, so the null at (50, 50) comes from
    // the grid's rule and not from a point outside the bounds.
    add(grid, parts.DBCtrlGridDocTable->Panel(), "TDBNavigator", "GN", {0, 0, 100, 100});

    const QList<TControl*> surface = OwnedControls(panel);
    const QList<TControl*> onGrid = OwnedControls(grid);
    // A page's candidates are its children. Its controls are owned by the page control, so a list
    // by owner would mix the controls of different pages.
    const QList<TControl*> onTab = ChildControls(pg);
    struct Case {
        const char* what;
        const QList<TControl*>* candidates;
        InputDesignContainer container;
        QPoint at;
        TControl* hit;
    } cases[] = {
        {"left-top corner", &surface, InputDesignContainer::Surface, {10, 20}, edit},
        {"right edge", &surface, InputDesignContainer::Surface, {40, 30}, edit},
        {"bottom edge", &surface, InputDesignContainer::Surface, {15, 60}, edit},
        {"overlap: the first owned wins", &surface, InputDesignContainer::Surface, {35, 55}, edit},
        {"past the right edge", &surface, InputDesignContainer::Surface, {41, 30}, nullptr},
        {"only the label", &surface, InputDesignContainer::Surface, {55, 85}, over},
        {"panels and browsers are never hit", &surface, InputDesignContainer::Surface, {2, 2}, nullptr},
        {"a path picture is", &surface, InputDesignContainer::Surface, {205, 5}, pathPicture},
        {"a page hits a browser, never a panel", &onTab, InputDesignContainer::TabPage, {60, 60}, nullptr},
        {"a page's browser", &onTab, InputDesignContainer::TabPage, {10, 10}, onPage},
        {"the grid's row panel is skipped", &onGrid, InputDesignContainer::ControlGrid, {7, 7}, rowLabel},
        {"a navigator is not in the grid's list", &onGrid, InputDesignContainer::ControlGrid, {50, 50}, nullptr},
    };
    // The rule is chosen by container: a browser can be hit on a page but not on the surface.
    for (const Case& c : cases)
        EXPECT_EQ(DesignHitTest(*c.candidates, c.at, InputDesignHitRule(c.container)), c.hit) << c.what;
}

// Halves matter for the middle grips, which sit at half the width or height. A tie goes to the
// even neighbour, so 2.5 becomes 2 and 3.5 becomes 4, and negative values mirror this.
TEST(DesignGrips, GripsSitAroundTheBoundsWithHalvesRoundedToEven)
{
    EXPECT_EQ(HalfRoundedToEven(4), 2);
    EXPECT_EQ(HalfRoundedToEven(5), 2);  // 2.5
    EXPECT_EQ(HalfRoundedToEven(7), 4);  // 3.5
    EXPECT_EQ(HalfRoundedToEven(-5), -2);
    EXPECT_EQ(HalfRoundedToEven(-7), -4);
    struct Case {
        // Each grip's corner lies 3 above and to the left of the point it marks. For {0, 0, 5, 7}
        // the Top grip has x = 0 + 2 - 3 = -1, with 2.5 rounded to 2, and the Left grip has y = 0
        // + 4 - 3 = 1, with 3.5 rounded to 4.
        DesignBounds bounds;
        std::array<QPoint, DesignGripCount> at;  // LeftTop, Top, RightTop, Left, Right, LeftBottom, Bottom, RightBottom
    } cases[] = {
        {{10, 20, 100, 40}, {{{7, 17}, {57, 17}, {107, 17}, {7, 37}, {107, 37}, {7, 57}, {57, 57}, {107, 57}}}},
        {{0, 0, 5, 7}, {{{-3, -3}, {-1, -3}, {2, -3}, {-3, 1}, {2, 1}, {-3, 4}, {-1, 4}, {2, 4}}}},
        {{3, 3, 1, 3}, {{{0, 0}, {0, 0}, {1, 0}, {0, 2}, {1, 2}, {0, 3}, {0, 3}, {1, 3}}}},
    };
    // The expected points are listed in the order of the DesignGrip values, because the loop index
    // serves both as the grip and as the position in the array.
    for (const Case& c : cases)
        for (int g = 0; g < DesignGripCount; ++g)
            EXPECT_EQ(DesignGripPosition(c.bounds, DesignGrip(g)), c.at[size_t(g)])
                << DesignGripName(DesignGrip(g)).toStdString() << " of " << c.bounds.Width << "x" << c.bounds.Height;
    // Turning a grip into its name and back has to give the same grip, which also means that no
    // two grips share a name.
    for (int g = 0; g < DesignGripCount; ++g)
        EXPECT_EQ(DesignGripNamed(DesignGripName(DesignGrip(g))), DesignGrip(g));
}

// A grip changes only the edges it lies on, and the opposite edge stays put. A left or top grip
// therefore changes position and size by the same amount in opposite directions.
TEST(DesignGrips, EachGripResizesAlongItsOwnEdges)
{
    const DesignBounds start{50, 40, 100, 60};
    struct Case {
        DesignGrip grip;
        QPoint pointer;  // the pointer's position inside the grip at the move
        // With LeftTop moved by (5, 5), left and top become 55 and 45, while width and height
        // shrink to 95 and 55. With Left moved by 120 the right edge stays at 150, so left is 170
        // and the width 100 - 120 = -20.
        DesignBounds result;
    } cases[] = {
        {DesignGrip::Right, {10, 7}, {50, 40, 110, 60}},
        {DesignGrip::Left, {10, 7}, {60, 40, 90, 60}},  // the vertical part is ignored
        {DesignGrip::Top, {9, -5}, {50, 35, 100, 65}},
        {DesignGrip::Bottom, {9, 8}, {50, 40, 100, 68}},
        {DesignGrip::LeftTop, {5, 5}, {55, 45, 95, 55}},
        {DesignGrip::LeftBottom, {-4, 6}, {46, 40, 104, 66}},
        {DesignGrip::RightTop, {3, -2}, {50, 38, 103, 62}},
        {DesignGrip::RightBottom, {10, 20}, {50, 40, 110, 80}},
        {DesignGrip::Left, {120, 0}, {170, 40, -20, 60}},  // past the opposite edge: no lower limit
    };
    for (const Case& c : cases) {
        DesignGripDrag drag;
        // The order is Place, Press, Move, Release: Place sets the grips around the bounds, Press
        // starts the drag, Move shifts the grip and Release computes the new bounds.
        drag.Place(start);
        // Pressing at (0, 0) makes the pointer position of the later move equal to the distance
        // moved, so the table can be read as plain distances.
        drag.Press(true, {0, 0});
        EXPECT_EQ(drag.DragState(), DesignGripDrag::Dragging);
        EXPECT_TRUE(drag.Move(c.grip, c.pointer));
        EXPECT_EQ(drag.Release(start), c.result) << DesignGripName(c.grip).toStdString();
        EXPECT_EQ(drag.DragState(), DesignGripDrag::Idle);
        // A release without a drag repeats the last grip's computation with no distance.
        drag.Place(c.result);
        // The grips were placed again around the new bounds, so the distance is zero and the
        // bounds have to come back unchanged, even those with the negative width.
        drag.Press(true, {0, 0});
        EXPECT_EQ(drag.Release(c.result), c.result);
    }
    // Moves before a press, or a press without a selection, move nothing.
    DesignGripDrag idle;
    idle.Place(start);
    EXPECT_FALSE(idle.Move(DesignGrip::Right, {10, 0}));
    // False stands for nothing being selected; the press is then ignored and the next move reports
    // false.
    idle.Press(false, {0, 0});
    EXPECT_FALSE(idle.Move(DesignGrip::Right, {10, 0}));
    EXPECT_EQ(idle.Release(start), start);
    // Successive moves add up; the grip follows the pointer.
    DesignGripDrag two;
    two.Place(start);
    two.Press(true, {0, 0});
    // Pointer positions are relative to the grip, which has already moved by the time the second
    // move arrives. The distances therefore add up: 4 + 6 = 10 across and 1 + 2 = 3 down.
    two.Move(DesignGrip::RightBottom, {4, 1});
    two.Move(DesignGrip::RightBottom, {6, 2});
    EXPECT_EQ(two.Position(DesignGrip::RightBottom), DesignGripPosition(start, DesignGrip::RightBottom) + QPoint(10, 3));
    EXPECT_EQ(two.Release(start), (DesignBounds{50, 40, 110, 63}));
}

// Unlike the grips, the outline measures each move from the point where the drag began, so
// successive moves replace one another and do not add up.
TEST(DesignOutline, TheOutlineFollowsThePointerAndKeepsItsSize)
{
    DesignOutlineDrag drag;
    drag.Begin({10, 20, 30, 40}, {500, 500});
    EXPECT_TRUE(drag.Active());
    // The pointer went from (500, 500) to (510, 495), a distance of (10, -5), which takes the
    // corner from (10, 20) to (20, 15).
    EXPECT_EQ(drag.Move({510, 495}), (DesignBounds{20, 15, 30, 40}));
    // Counted from the start again, the distance is (-10, 30) and the corner lands at (0, 50).
    // Adding to the previous position would give (10, 45).
    EXPECT_EQ(drag.Move({490, 530}), (DesignBounds{0, 50, 30, 40}));
    EXPECT_EQ(drag.End(), (DesignBounds{0, 50, 30, 40}));
    EXPECT_FALSE(drag.Active());
}

// A new control goes down below what it would cover, keeping its left edge
// and size; what holds its top-left corner is what it was put on.
TEST(DesignPlacement, ANewControlGoesClearOfItsNeighbours)
{
    // The label spans x 40 to 190 and y 10 to 23. The edit at y 8 ends at 29 and the label goes 2
    // below it, to 31. There it would cover the second neighbour, which ends at 50, so it moves on
    // to 52. The shape holds the corner (40, 10) and doesn't push it, and a neighbour starting at
    // x 190 only touches the right edge.
    const DesignBounds label{40, 10, 150, 13};
    const struct {
        const char* what;
        QList<DesignBounds> neighbours;
        DesignBounds expected;
    } cases[] = {
        {"nothing beside it", {}, label},
        {"a neighbour apart", {{300, 10, 100, 21}}, label},
        {"covers an edit to its right", {{100, 8, 121, 21}}, {40, 31, 150, 13}},
        {"then a second one below that", {{100, 8, 121, 21}, {60, 30, 50, 20}}, {40, 52, 150, 13}},
        {"put on a shape", {{30, 0, 300, 100}}, label},
        {"touching edges do not cover", {{190, 10, 20, 20}}, label},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClearOfNeighbours(label, c.neighbours), c.expected) << c.what;
}

// For each class the rule is looked up first, then a source control is filled with values unlike
// the defaults and copied. A property that was left out of the copying then shows up as a
// difference.
TEST_F(Containers, CopiesFollowTheTableOfKinds)
{
    TControl* panel = parts.PanelInputDesign;
    // One data source serves all classes; the copy has to point to this same object.
    TDataSource source;
    struct Case {
        const char* cls;
        const char* copyClass;  // empty: not copied
        int offset;
        QStringList copied;     // besides place, size, Enabled (and Color unless said)
        bool color;
    } cases[] = {
        {"TLabel", "TLabel", 2, {"Caption", "AutoSize", "Transparent", "Alignment", "WordWrap"}, true},
        {"TStaticText", "TLabel", 2, {"Caption", "AutoSize", "Transparent", "Alignment"}, true},
        {"TDBText", "TDBText", 2, {"AutoSize", "DataSource", "DataField"}, true},
        {"TDBEdit", "TDBEdit", 2, {"AutoSize", "BorderStyle", "DataSource", "DataField"}, true},
        {"TDBEditImage", "TDBEditImage", 2, {"AutoSize", "BorderStyle", "DataSource", "DataField"}, true},
        {"TDBImageEx", "TDBImageEx", 2, {"BorderStyle", "DataSource", "DataField"}, true},
        {"TDBCheckBox", "TDBCheckBox", 2,
         {"Caption", "DataSource", "DataField", "ValueChecked", "ValueUnchecked", "Alignment"}, true},
        {"TDBComboBox", "TDBComboBox", 2, {"DataSource", "DataField", "Items.Strings", "Style"}, true},
        {"TDBLookupComboBox", "TDBLookupComboBox", 2, {"DataSource", "DataField"}, true},
        {"TShape", "TShape", 2, {"Brush.Color", "Pen.Width", "Shape"}, false},
        {"TDBMemo", "TDBMemo", 5,
         {"BorderStyle", "ScrollBars", "DataSource", "DataField", "MaxLength", "Alignment", "WordWrap"}, true},
        {"TDBRichEdit", "TDBRichEdit", 5,
         {"BorderStyle", "ScrollBars", "DataSource", "DataField", "MaxLength", "Alignment", "WordWrap"}, true},
        {"TButton", "", 0, {}, false},
        {"TDBGridEh", "", 0, {}, false},
        {"TDBImage", "", 0, {}, false},
        {"TImage", "", 0, {}, false},
        {"TOleContainer", "", 0, {}, false},
        {"TDBNavigator", "", 0, {}, false},
    };
    // The counter keeps the names of the sources (S1, S2 and so on) and of their copies (C1, C2
    // and so on) distinct, as they all share one owner.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        const std::optional<DesignCopyRule> rule = InputDesignCopyRule(QLatin1String(c.cls));
        if (!*c.copyClass) {
            EXPECT_FALSE(rule.has_value());
            continue;
        }
        // The rule is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->CopyClass, QLatin1String(c.copyClass));
        EXPECT_EQ(rule->Offset, c.offset);
        EXPECT_EQ(rule->CopyColor, c.color);

        TControl* from = add(panel, panel, c.cls, qPrintable(QStringLiteral("S%1").arg(++n)), {10, 20, 70, 30});
        // Set to false because a new control is enabled; a copy that merely kept its default would
        // fail the check below.
        from->SetEnabled(false);
        SetPropValue(from, "Color", QStringLiteral("clRed"));
        SetPropValue(from, "Hint", QStringLiteral("(主表);Name"));  // hints are not copied
        // The classes publish different properties, so each one is set only where FindProp finds
        // it.
        for (const char* p : {"Caption", "DataField", "ValueChecked", "ValueUnchecked"})
            if (from->FindProp(QLatin1String(p)))
                SetPropValue(from, QLatin1String(p), QStringLiteral("v"));
        // These are switched to the opposite of whatever the class starts with, so the test need
        // not know the defaults.
        for (const char* p : {"AutoSize", "Transparent", "WordWrap"})
            if (from->FindProp(QLatin1String(p)))
                SetPropValue(from, QLatin1String(p), !GetPropValue(from, QLatin1String(p)).toBool());
        if (from->FindProp("DataSource"))
            SetPropValue(from, "DataSource", QVariant::fromValue<QObject*>(&source));
        if (from->FindProp("Items"))
            SetPropValue(from, "Items.Strings", QStringList{"a", "b"});
        if (from->FindProp("Brush")) {
            SetPropValue(from, "Brush.Color", QStringLiteral("clBlue"));
            SetPropValue(from, "Pen.Width", 3);
            SetPropValue(from, "Shape", 4);
        }
        if (from->FindProp("Alignment"))
            SetPropValue(from, "Alignment", 1);
        if (from->FindProp("MaxLength"))
            SetPropValue(from, "MaxLength", 12);

        TControl* copy = CopyDesignControl(from, *rule, panel, panel, QStringLiteral("C%1").arg(n));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ClassName(), QLatin1String(c.copyClass));
        // The offset is added to left and top alike and the size is kept: a label goes from (10,
        // 20) to (12, 22), a memo to (15, 25).
        EXPECT_EQ(BoundsOf(copy), (DesignBounds{10 + c.offset, 20 + c.offset, 70, 30}));
        EXPECT_FALSE(copy->Enabled());
        EXPECT_EQ(copy->Hint(), QString());
        // This checks both directions: with the colour copied the two are equal, and for a shape
        // the copy must not have taken over the red of its source.
        EXPECT_EQ(GetPropValue(copy, "Color") == GetPropValue(from, "Color"), c.color);
        for (const QString& p : c.copied)
            EXPECT_EQ(GetPropValue(copy, p), GetPropValue(from, p)) << p.toStdString();
    }
}

// The placement depends on tool, container and whether the design is for a web page. The outcome
// is a class to create, a refusal with its text, or nothing at all.
TEST(InputDesignPlacement, EachToolPlacesItsControlOrIsRefused)
{
    using T = InputDesignTool;
    using C = InputDesignContainer;
    struct Case {
        T tool;
        C container;
        // In these cases the web setting changes the label on the surface alone, which becomes a
        // TStaticText; on the grid and on a page it stays a TLabel.
        bool web;
        InputDesignPlacement::Kind what;
        const char* result;  // class, or refusal
    } cases[] = {
        {T::Label, C::Surface, false, InputDesignPlacement::Create, "TLabel"},
        {T::Label, C::Surface, true, InputDesignPlacement::Create, "TStaticText"},
        {T::Label, C::ControlGrid, true, InputDesignPlacement::Create, "TLabel"},
        {T::Label, C::TabPage, true, InputDesignPlacement::Create, "TLabel"},
        {T::Edit, C::ControlGrid, false, InputDesignPlacement::Create, "TDBEdit"},
        {T::PathImage, C::Surface, false, InputDesignPlacement::Create, "TDBEditImage"},
        {T::PathImage, C::ControlGrid, false, InputDesignPlacement::Refuse, "路径图形不能在多页记录中使用"},
        {T::RichText, C::ControlGrid, false, InputDesignPlacement::Refuse, "Rich文本不能在多页记录中使用"},
        {T::Button, C::ControlGrid, false, InputDesignPlacement::Refuse, "功能按钮不能在多页记录中使用"},
        {T::Button, C::TabPage, false, InputDesignPlacement::Create, "TButton"},
        {T::Grid, C::ControlGrid, false, InputDesignPlacement::Nothing, ""},
        {T::Grid, C::TabPage, false, InputDesignPlacement::Create, "TDBGridEh"},
        {T::Navigator, C::ControlGrid, false, InputDesignPlacement::Create, "TDBNavigator"},
        {T::Select, C::Surface, false, InputDesignPlacement::Nothing, ""},
    };
    for (const Case& c : cases) {
        const InputDesignPlacement p = PlaceInputDesignTool(c.tool, c.container, c.web);
        SCOPED_TRACE(InputDesignToolOf(c.tool).ButtonName);
        EXPECT_EQ(p.What, c.what);
        // The result column holds the refusal text for refused tools and the class name otherwise.
        // For the outcome Nothing it is empty, so the class name has to be empty as well.
        EXPECT_EQ(c.what == InputDesignPlacement::Refuse ? p.Refusal : p.ClassName, QString::fromUtf8(c.result));
    }
    // The web page refuses three tools when they are chosen.
    for (int t = 0; t < InputDesignToolCount; ++t)
        EXPECT_EQ(InputDesignToolRefusedOnWebPage(T(t)), T(t) == T::Shape || T(t) == T::DataLabel || T(t) == T::Edit);
}

TEST(InputDesignPropertyRows, EachClassShowsItsRows)
{
    using R = InputPropRow;
    struct Case {
        const char* cls;
        // Both lists are samples: a row that stands in neither of them is not checked for that
        // class.
        QList<R> shown;
        QList<R> hidden;
    } cases[] = {
        {"TLabel", {R::Caption, R::TabOrder, R::FocusControls, R::Transparent}, {R::DataSet, R::PasswordChar}},
        {"TDBText", {R::DataSet, R::DataField, R::BSLook}, {R::TabOrder, R::BSUpload}},
        {"TDBEdit", {R::Border, R::PasswordChar, R::ReadOnly, R::BSUpload, R::TabOrder}, {R::Caption, R::BSLook}},
        {"TDBEditImage", {R::Border, R::ReadOnly}, {R::PasswordChar}},
        {"TShape", {R::BrushStyle, R::PenMode, R::PenStyle, R::Shape, R::PenWidth, R::BrushColor, R::PenColor},
         {R::Font}},
        {"TDBLookupComboBox", {R::DataSetList, R::DataFieldList, R::KeyFields}, {R::ComboBoxItems}},
        {"TDBNavigator", {R::DataSet, R::DBNavigator}, {R::DataField}},
        {"TButton", {R::Caption, R::Font, R::ButtonFunction}, {R::DataSet}},
        {"TTabSheet", {R::Left, R::Top, R::Width, R::Height, R::TabOrder}, {R::Caption}},
    };
    for (const Case& c : cases) {
        const QList<R> rows = InputPropRowsOfClass(QLatin1String(c.cls));
        for (R r : c.shown)
            EXPECT_TRUE(rows.contains(r)) << c.cls << " " << InputPropRowOf(r).EditorName;
        for (R r : c.hidden)
            EXPECT_FALSE(rows.contains(r)) << c.cls << " " << InputPropRowOf(r).EditorName;
    }
    // The three buttons are never hidden; they act only for their classes.
    EXPECT_TRUE(InputPropRowAlwaysShown(R::Color) && InputPropRowAlwaysShown(R::DBGridSet) &&
                InputPropRowAlwaysShown(R::Script));
    // Being shown and having an effect are separate questions: the Script button is always visible
    // but does nothing for a label.
    EXPECT_FALSE(InputPropRowActsOn(R::Script, "TLabel"));
    EXPECT_TRUE(InputPropRowActsOn(R::Color, "TDBImageEx"));
    EXPECT_FALSE(InputPropRowActsOn(R::Color, "TShape"));
    EXPECT_FALSE(InputPropRowActsOn(R::Caption, "TDBText"));  // exact classes
    EXPECT_FALSE(InputPropRowMarksModified(R::Transparent));
    EXPECT_TRUE(InputPropRowMarksModified(R::Border));
    EXPECT_EQ(InputPropRowOf(R::BSLook).Caption, QStringLiteral("资源查看|网址"));
    EXPECT_EQ(InputPropRowOf(R::ReadOnly).Items, (QStringList{"是", "否"}));
}

TEST(InputDesignPropertyRows, RowTextsBecomeValues)
{
    // Blanks around the text are ignored only when deciding whether it is empty or "#0", both of
    // which mean no password character. Otherwise the first character of the untrimmed text
    // counts, so " x" gives a blank and not an x.
    struct Password {
        const char* text;
        const char* result;
    } passwords[] = {{"*", "*"}, {"ab", "a"}, {"#0", ""}, {"  ", ""}, {"", ""}, {" #0 ", ""}, {" x", " "}};
    for (const Password& p : passwords)
        EXPECT_EQ(PasswordCharOfRowText(QString::fromUtf8(p.text)), QString::fromUtf8(p.result)) << p.text;
    EXPECT_EQ(RowTextOfPasswordChar(QString()), "#0");
    EXPECT_EQ(RowTextOfPasswordChar("*"), "*");

    bool fell = false;
    // Text that is not a number falls back to 50 for width and height and to 0 for left and top.
    // The optional flag tells the caller that the fallback was used.
    EXPECT_EQ(PositionRowValue(InputPropRow::Width, "", &fell), 50);
    EXPECT_TRUE(fell);
    EXPECT_EQ(PositionRowValue(InputPropRow::Height, "x"), 50);
    EXPECT_EQ(PositionRowValue(InputPropRow::Left, ""), 0);
    EXPECT_EQ(PositionRowValue(InputPropRow::Top, "12", &fell), 12);
    // The flag was still true from the first call, so a successful conversion has to clear it and
    // not just leave it alone.
    EXPECT_FALSE(fell);

    // The list order differs from the order of the size mode values, so the two functions have to
    // undo each other at each of the four positions.
    for (int pos = 0; pos < 4; ++pos)
        EXPECT_EQ(ListPositionOfSizeMode(SizeModeOfListPosition(pos)), pos);
    EXPECT_EQ(SizeModeOfListPosition(3), 4);  // "容器自动大小" is smAutoSize

    // The answer comes from the control's name alone, in any case of letters: names made for
    // labels, shapes and data texts are not offered.
    for (const char* name : {"DPanelInputDesignTLabel0", "dpanelinputdesigntshape1", "DTabSheet1TDBText2"})
        EXPECT_FALSE(OfferedAsFocusControl(QLatin1String(name))) << name;
    EXPECT_TRUE(OfferedAsFocusControl("DPanelInputDesignTDBEdit0"));
}

TEST(ExeInfo, CommandsOfTreeNodesAndFiles)
{
    struct Case {
        // The image number decides the form of the command. Images 8 to 10 put the parent's number
        // before the node's own, as in 12 and 3 giving "@T:12:I:3"; images 0, 7 and 11 use the
        // node's own number and leave the parent out.
        int image, data, parent;
        const char* text;
    } cases[] = {
        {0, 12, 0, "@T:12:G"}, {7, 5, 1, "@T:5:G"},      {8, 3, 12, "@T:12:I:3"},
        {9, 4, 12, "@T:12:R:4"}, {10, 6, 12, "@T:12:D:6"}, {11, 9, 12, "@T:9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExeInfoCommandOfNode(c.image, c.data, c.parent), QLatin1String(c.text));
    // The path goes into the command as it is, with the blank neither quoted nor escaped.
    EXPECT_EQ(ExeInfoCommandOfFile("/srv/a b.txt"), "@O:/srv/a b.txt");
}

TEST_F(Containers, BindingEntriesFollowDataSourcesAndHints)
{
    TDataSource master, orders, notes;
    DesignBindingContext context;
    context.Master = &master;
    context.DetailTables = {"Orders", "OrdersArchive", "Notes"};
    // OrdersArchive gets null although it is listed as a detail table. It plays the detail whose
    // data set is not open in the steps below.
    context.DetailSource = [&](const QString& t) -> TDataSource* {
        return t == "Orders" ? &orders : t == "Notes" ? &notes : nullptr;
    };
    // The master entry is at position 0 and the detail tables follow in their given order, so the
    // positions used below are 1 for Orders, 2 for OrdersArchive and 3 for Notes.
    const QStringList entries = DesignDataSetEntries(context);
    EXPECT_EQ(entries, (QStringList{"(主表)", "Orders", "OrdersArchive", "Notes"}));
    TControl* panel = parts.PanelInputDesign;
    TControl* edit = add(panel, panel, "TDBEdit", "E");
    SetDesignControlDataSource(edit, &notes);
    EXPECT_EQ(DesignEntryOfControl(edit, entries, context), 3);
    SetDesignControlDataSource(edit, &master);
    EXPECT_EQ(DesignEntryOfControl(edit, entries, context), 0);
    SetDesignControlDataSource(edit, nullptr);
    // Without a data source an ordinary control belongs to no entry, whereas an OLE container
    // falls back to the master.
    EXPECT_EQ(DesignEntryOfControl(edit, entries, context), -1);

    // An OLE container: the first entry whose name occurs in its hint, else the master.
    TControl* ole = add(panel, panel, "TOleContainer", "O");
    // The hint carries the binding as table name, semicolon and field name. The table is found in
    // any case of letters.
    ole->SetHint("ordersarchive;Doc");
    EXPECT_EQ(DesignEntryOfControl(ole, entries, context), 1);  // "Orders" comes first and is contained
    EXPECT_EQ(DesignFieldOfControl(ole), "Doc");
    // A hint without a semicolon is the field alone, and the entry is then the master.
    ole->SetHint("Doc");
    EXPECT_EQ(DesignEntryOfControl(ole, entries, context), 0);
    // Binding to an entry rewrites the table part of the hint and keeps the field that was already
    // there.
    BindDesignControlToEntry(ole, 0, entries, context);
    EXPECT_EQ(ole->Hint(), QStringLiteral("(主表);Doc"));
    // A detail whose data set is not open: the hint keeps only the field.
    BindDesignControlToEntry(ole, 2, entries, context);
    EXPECT_EQ(ole->Hint(), "Doc");
    // Binding to a field replaces the field part and writes the table part anew from the entry,
    // here the master at position 0.
    BindDesignControlToField(ole, "Pic", 0, entries, context);
    EXPECT_EQ(ole->Hint(), QStringLiteral("(主表);Pic"));

    // A detail entry without a data set: a grid loses its data source and columns.
    TControl* grid = add(panel, panel, "TDBGridEh", "G");
    // The grid needs a column beforehand, or the count of 0 at the end would prove nothing.
    SetPropValue(SubObject<TCollection>(grid, "Columns")->Add(), "FieldName", "X");
    BindDesignControlToEntry(grid, 2, entries, context);
    EXPECT_EQ(DesignControlDataSource(grid), nullptr);
    EXPECT_EQ(SubObject<TCollection>(grid, "Columns")->Count(), 0);
}
