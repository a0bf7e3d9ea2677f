// The run-time command panel without a window: the see-through and blend
// passes on small pictures, the centring arithmetic, the hover and press
// rules of the function areas and the actions run through a recording host.
#include "params/panel_runtime.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Members are built in the order they are declared, so root must stay above parts: parts is filled
// from root.get() and points into the component tree that root owns.
struct AreaPanel {
    std::unique_ptr<TComponent> root{CreateComponent(QStringLiteral("TPanel"), nullptr)};
    PanelParts parts = CreatePanelParts(root.get());

    // Builds one raised bevel on the panel. The hint is more than tool-tip text: the tests below
    // treat an area with a non-empty hint as unusable, so an area meant to be live must leave it
    // empty.
    TControl* area(const QString& name, QRect r, const QString& hint = {}, bool spacer = false)
    {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TBevel"), parts.PanelPP));
        c->SetName(name);
        c->SetParent(parts.PanelPP);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        c->SetHint(hint);
        SetFunctionAreaStyle(c, QStringLiteral("bsRaised"));
        if (spacer)
            SetFunctionAreaShape(c, QStringLiteral("bsSpacer"));
        return c;
    }
};

// Records what an action asked of the program.
class RecordingHost : public PanelActionHost {
public:
    // No id in visibleNodes equals -1, so a fresh host counts as having nothing selected.
    int selected = -1;
    QList<int> visibleNodes{1, 2};
    // The cases further down expect "hide" only with placement 0. With 5 the panel is not hidden,
    // yet "show" is still expected after the exchange.
    int placement = 0;
    bool cancelled = false;
    QStringList objects{"月报", "录入"};
    bool objectRight = true, processRight = true, exchangeRight = true;
    QStringList log;

    int SelectedNodeData() override { return selected; }
    // An id outside visibleNodes leaves the selection as it was but is still logged. The method
    // returns nothing, so a caller learns of the failure only by comparing SelectedNodeData
    // afterwards.
    void FindNode(int id) override
    {
        if (visibleNodes.contains(id))
            selected = id;
        log << QStringLiteral("find %1").arg(id);
    }
    void ReopenSelectedNode() override { log << QStringLiteral("reopen"); }
    int PanelPlacement() override { return placement; }
    void HidePanel() override { log << QStringLiteral("hide"); }
    void ShowPanel() override { log << QStringLiteral("show"); }
    bool ParameterWindowCancelled() override { return cancelled; }
    // The kind is ignored and the match is exact, so the name " 月报 " with its blanks is found only
    // if the caller trims it first.
    bool LocateObjectByName(PanelObjectKind, const QString& name) override { return objects.contains(name); }
    bool MayOpenObject(PanelObjectKind) override { return objectRight; }
    void OpenObject(PanelObjectKind kind) override { log << QStringLiteral("open %1").arg(int(kind)); }
    bool MayRunProcessing() override { return processRight; }
    void RunProcessingGroup(const QString& g) override { log << QStringLiteral("process ") + g; }
    bool MayRunExchange() override { return exchangeRight; }
    void RunExchangeGroup(const QString& g) override { log << QStringLiteral("exchange ") + g; }
    void SwitchPanel(const QString& n) override { log << QStringLiteral("panel ") + n; }
    void RunMenuItem(const QString& n) override { log << QStringLiteral("menu ") + n; }
    void ShowNoRightMessage() override { log << QStringLiteral("no right"); }
};

}  // namespace

TEST(PanelPictures, SeeThroughMakesNearColoursTransparent)
{
    // One row of pixels, each tested against white with threshold 30 and 0.
    const struct {
        // The distances are straight-line ones over three channels: 240 differs by 15 in each, and
        // the root of 3 x 15 x 15 is about 26. The 235 pixel rules out taking the largest channel
        // difference, since 20 would pass a threshold of 30, and the 240 pixel rules out a plain
        // sum, since 45 would not. The limit itself counts as near, so threshold 0 still clears an
        // exact match.
        QRgb pixel;
        bool clearAt30;
        bool clearAt0;
    } pixels[] = {
        {qRgb(255, 255, 255), true, true},   {qRgb(240, 240, 240), true, false},  // distance 26
        {qRgb(255, 255, 225), true, false},  // distance exactly 30
        {qRgb(255, 255, 224), false, false}, {qRgb(235, 235, 235), false, false},  // distances 31, 35
        {qRgb(0, 0, 0), false, false},
    };
    QImage picture(int(std::size(pixels)), 1, QImage::Format_RGB32);
    for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, 0, pixels[x].pixel);
    const QImage at30 = SeeThroughPicture(picture, 0xFFFFFF, 30);
    const QImage at0 = SeeThroughPicture(picture, 0xFFFFFF, 0);
    for (int x = 0; x < picture.width(); ++x) {
        SCOPED_TRACE(x);
        // The base colour can be read back from a cleared pixel only if the result is in a format
        // without premultiplied alpha; with premultiplied alpha a fully clear pixel would read as
        // black.
        const QRgb a = at30.pixel(x, 0), b = at0.pixel(x, 0);
        EXPECT_EQ(qAlpha(a) == 0, pixels[x].clearAt30);
        EXPECT_EQ(qAlpha(b) == 0, pixels[x].clearAt0);
        // Cleared pixels take the base colour; the others keep their own.
        EXPECT_EQ(qRgb(qRed(a), qGreen(a), qBlue(a)), pixels[x].clearAt30 ? qRgb(255, 255, 255) : pixels[x].pixel);
    }
    // The colour value keeps red in its low byte.
    QImage red(1, 1, QImage::Format_RGB32);
    red.setPixel(0, 0, qRgb(255, 0, 0));
    // 0x0000FF means red here, while qRgb would read the same number as blue. With the bytes
    // swapped, these two expectations would trade places.
    EXPECT_EQ(qAlpha(SeeThroughPicture(red, 0x0000FF, 0).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(SeeThroughPicture(red, 0xFF0000, 0).pixel(0, 0)), 255);
}

// Alpha is the weight of the background, not of the picture: 0 leaves the picture alone and 255
// replaces it. At 128 the background gives 200 x 128 / 255, about 100, and the picture's blue
// keeps about 100 as well.
TEST(PanelPictures, BlendMixesTheBackgroundUnderThePicture)
{
    // Background: left half red, right half green, stretched from 2x1 to 8x4.
    QImage background(2, 1, QImage::Format_RGB32);
    background.setPixel(0, 0, qRgb(200, 0, 0));
    background.setPixel(1, 0, qRgb(0, 200, 0));
    QImage picture(6, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 200));
    // The picture covers columns 2 to 7 and rows 3 to 4 of the panel. The stretched background has
    // rows 0 to 3, each source pixel filling four columns, so only the picture's top row has
    // anything beneath it.
    const QPoint at(2, 3);  // the picture's bottom row lies below the background
    const struct {
        int alpha;
        QRgb overRed, overGreen;
    } cases[] = {
        {0, qRgb(0, 0, 200), qRgb(0, 0, 200)},
        {255, qRgb(200, 0, 0), qRgb(0, 200, 0)},
        {128, qRgb(100, 0, 100), qRgb(0, 100, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        const QImage out = BlendPictureWithBackground(picture, background, QSize(8, 4), at, c.alpha);
        EXPECT_EQ(out.pixel(0, 0), c.overRed);    // background x 2: red half
        EXPECT_EQ(out.pixel(5, 0), c.overGreen);  // background x 7: green half
        // Without a background below it, a pixel keeps its own colour whatever the alpha, even at
        // 255.
        EXPECT_EQ(out.pixel(0, 1), qRgb(0, 0, 200));  // background row 4 does not exist
    }
}

// The offset is half of outer minus inner, with exact halves going to the even neighbour: 10 and 5
// give 2.5 and so 2, 10 and 3 give 3.5 and so 4. A picture larger than its panel gets a negative
// offset, as 3 and 6 give -1.5 and so -2. Integer division would fail here, turning 3.5 into 3 and
// -1.5 into -1.
TEST(PanelPictures, CentringRoundsHalvesToEven)
{
    const struct {
        int outer, inner, offset;
    } cases[] = {{10, 4, 3}, {10, 5, 2}, {10, 3, 4}, {3, 6, -2}, {4, 5, 0}, {0, 7, -4}};
    for (const auto& c : cases)
        EXPECT_EQ(CentredOffset(c.outer, c.inner), c.offset) << c.outer << " " << c.inner;
    // The limits are those of the blend weight, so an out-of-range setting ends at the nearest
    // bound and does not wrap round.
    EXPECT_EQ(ClampTransparency(300), 255);
    EXPECT_EQ(ClampTransparency(-3), 0);
}

TEST(PanelAreas, HoverAndPressFollowTheAreasState)
{
    // The steps below form one sequence. Each starts from the shapes, styles and hover state left
    // by the step before, so moving or dropping one changes what the later ones should see.
    AreaPanel p;
    // A spans x 10 to 30 and y 10 to 20, counting both edges. QRect::contains would refuse the
    // point (30, 20), because a QRect of width 20 starting at 10 ends at 29.
    TControl* open = p.area(QStringLiteral("A"), QRect(10, 10, 20, 10));
    TControl* spacer = p.area(QStringLiteral("B"), QRect(40, 10, 20, 10), {}, true);
    TControl* off = p.area(QStringLiteral("C"), QRect(70, 10, 20, 10), QStringLiteral("该功能无法调用"));

    // Edges are inside: the right edge of A.
    EXPECT_TRUE(PanelAreasMouseMove(p.parts.PanelPP, QPoint(30, 20)));
    EXPECT_EQ(FunctionAreaShape(open), QStringLiteral("bsFrame"));
    EXPECT_EQ(HoveredFunctionArea(p.parts.PanelPP), open);

    // Leaving A: its Tag drops, its frame stays until the next press.
    EXPECT_TRUE(PanelAreasMouseMove(p.parts.PanelPP, QPoint(45, 12)));
    EXPECT_EQ(FunctionAreaShape(open), QStringLiteral("bsFrame"));
    // A spacer can be hovered and the move still returns true, but it takes no frame, so its shape
    // stays bsSpacer.
    EXPECT_EQ(HoveredFunctionArea(p.parts.PanelPP), spacer);
    EXPECT_EQ(FunctionAreaShape(spacer), QStringLiteral("bsSpacer"));

    // An unusable area: a box, no hand, never hovered.
    EXPECT_FALSE(PanelAreasMouseMove(p.parts.PanelPP, QPoint(75, 12)));
    EXPECT_EQ(FunctionAreaShape(off), QStringLiteral("bsBox"));
    // Moving onto an unusable area also ends the hover on the spacer, so no earlier area stays
    // current.
    EXPECT_EQ(HoveredFunctionArea(p.parts.PanelPP), nullptr);
    EXPECT_FALSE(PanelAreasMouseMove(p.parts.PanelPP, QPoint(5, 5)));

    // Pressing A lowers it and raises the others; spacers keep their shape.
    EXPECT_TRUE(PanelAreasMouseDown(p.parts.PanelPP, QPoint(12, 12)));
    // The press changes two separate properties: the shape goes from the frame left by hovering to
    // a box, and the style goes to lowered. The style is what later keeps hovering from framing
    // the area again.
    EXPECT_EQ(FunctionAreaShape(open), QStringLiteral("bsBox"));
    EXPECT_EQ(FunctionAreaStyle(open), QStringLiteral("bsLowered"));
    EXPECT_EQ(FunctionAreaStyle(spacer), QStringLiteral("bsRaised"));
    EXPECT_EQ(FunctionAreaShape(spacer), QStringLiteral("bsSpacer"));
    // A lowered area is not framed by hovering.
    PanelAreasMouseMove(p.parts.PanelPP, QPoint(12, 12));
    EXPECT_EQ(FunctionAreaShape(open), QStringLiteral("bsBox"));
    PanelAreasMouseUp(p.parts.PanelPP);
    // Releasing takes no position, so the lowered area is raised again wherever the mouse is.
    EXPECT_EQ(FunctionAreaStyle(open), QStringLiteral("bsRaised"));
    // A press that meets no area returns false.
    EXPECT_FALSE(PanelAreasMouseDown(p.parts.PanelPP, QPoint(200, 200)));
}

TEST(PanelAreas, AnAreaOpeningAMissingNodeIsMarkedUnusable)
{
    AreaPanel p;
    TControl* seen = p.area(QStringLiteral("A"), QRect(0, 0, 5, 5));
    TControl* unseen = p.area(QStringLiteral("B"), QRect(0, 0, 5, 5));
    TControl* other = p.area(QStringLiteral("C"), QRect(0, 0, 5, 5));
    TControl* none = p.area(QStringLiteral("D"), QRect(0, 0, 5, 5));
    // A and B both open a node, but only node 1 exists for the test. C switches panels and D has
    // no action, so neither depends on a node and both must stay usable. The shared bounds do no
    // harm, as nothing here looks an area up by position.
    SetPanelAction(p.parts.TreePanelPro, PanelAction::Operate(QStringLiteral("A"), 1, PanelObjectKind::Grid));
    SetPanelAction(p.parts.TreePanelPro, PanelAction::Operate(QStringLiteral("B"), 9, PanelObjectKind::Grid));
    SetPanelAction(p.parts.TreePanelPro,
                   PanelAction::WithArgument(QStringLiteral("C"), PanelActionCode::Panel, QStringLiteral("P")));
    auto exists = [](int id) { return id == 1; };
    EXPECT_TRUE(MarkFunctionAreaUsable(seen, p.parts.TreePanelPro, exists));
    EXPECT_FALSE(MarkFunctionAreaUsable(unseen, p.parts.TreePanelPro, exists));
    EXPECT_TRUE(MarkFunctionAreaUsable(other, p.parts.TreePanelPro, exists));
    EXPECT_TRUE(MarkFunctionAreaUsable(none, p.parts.TreePanelPro, exists));
    // The hint itself is the mark: FunctionAreaUsable reads the area as unusable once it is set,
    // and ShowHint lets the user see the reason. A usable area's hint is left empty.
    EXPECT_EQ(unseen->Hint(), QStringLiteral("该功能无法调用"));
    EXPECT_TRUE(GetPropValue(unseen, QStringLiteral("ShowHint")).toBool());
    EXPECT_TRUE(seen->Hint().isEmpty());
    EXPECT_FALSE(FunctionAreaUsable(unseen));
}

TEST(PanelActionRuns, EachCodeRunsOnlyWithItsRight)
{
    struct Case {
        const char* name;
        // The first value is the action code. For code 0 the node id, the object kind and, where
        // needed, the object's name follow; codes 1 to 4 take one argument.
        QStringList values;
        std::function<void(RecordingHost&)> setUp;
        QStringList log;
    };
    // For code 0 the node is found first, and a selection that does not match ends in "no right".
    // A grid then just hides the panel, after "reopen" if its node was selected already. Other
    // kinds go on only if the window was not cancelled, the object exists and its right is held;
    // the report of node 1 gives "find 1", "hide", "open 2", "show". A missing right on an object,
    // a processing group or an exchange group stops the action without a message.
    const Case cases[] = {
        {"grid of a visible node, panel hidden in auto mode", {"0", "2", "0"}, {}, {"find 2", "hide"}},
        {"grid with a docked panel stays shown", {"0", "2", "0"}, [](RecordingHost& h) { h.placement = 1; }, {"find 2"}},
        {"selected node opens again", {"0", "1", "0"}, [](RecordingHost& h) { h.selected = 1; },
         {"find 1", "reopen", "hide"}},
        {"node not visible", {"0", "9", "0"}, {}, {"find 9", "no right"}},
        {"report with the right", {"0", "1", "2", " 月报 "}, {}, {"find 1", "hide", "open 2", "show"}},
        {"report without the right", {"0", "1", "2", "月报"}, [](RecordingHost& h) { h.objectRight = false; },
         {"find 1"}},
        {"report that does not exist", {"0", "1", "2", "周报"}, {}, {"find 1"}},
        {"parameter window cancelled", {"0", "1", "1", "录入"}, [](RecordingHost& h) { h.cancelled = true; },
         {"find 1"}},
        {"processing group", {"1", "结账"}, {}, {"hide", "process 结账", "show"}},
        {"processing without the right", {"1", "结账"}, [](RecordingHost& h) { h.processRight = false; }, {}},
        {"panel switch", {"2", "第二页"}, {}, {"panel 第二页"}},
        {"exchange group", {"3", "导出"}, [](RecordingHost& h) { h.placement = 5; }, {"exchange 导出", "show"}},
        {"exchange without the right", {"3", "导出"}, [](RecordingHost& h) { h.exchangeRight = false; }, {}},
        {"menu item", {"4", "MenuExit"}, {}, {"menu MenuExit"}},
        {"menu action without an item", {"4"}, {}, {}},
        {"code out of range", {"7", "x"}, {}, {}},
        {"code that is no number", {"x", "1"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaPanel p;
        PanelAction a;
        a.ItemName = QStringLiteral("DTBevel0");
        a.Values = c.values;
        SetPanelAction(p.parts.TreePanelPro, a);
        RecordingHost host;
        // Cases without special conditions hold an empty std::function, and calling one would
        // throw std::bad_function_call.
        if (c.setUp)
            c.setUp(host);
        RunPanelAction(p.parts.TreePanelPro, QStringLiteral("DTBevel0"), host);
        EXPECT_EQ(host.log, c.log);
        // An item without an action runs nothing.
        RecordingHost idle;
        // The name differs from the bound one only in case, so this also shows that items are
        // matched exactly.
        RunPanelAction(p.parts.TreePanelPro, QStringLiteral("dtbevel0"), idle);
        EXPECT_TRUE(idle.log.isEmpty());
    }
}
