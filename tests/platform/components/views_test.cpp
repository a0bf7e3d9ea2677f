/*
 * Builds controls in code or from a component stream, has CreateControlView turn them into Qt
 * widgets, and checks the geometry, text, fonts and painted pixels that result. The control stays
 * the source: tests change it through SetPropValue or its setters and then examine the widget that
 * FindControlView returns for it. Locals holding a control are declared before the view made from
 * it, so the view is destroyed first. The bevel tests share shoot(), which paints one control at a
 * fixed size so that pixel positions can be written as plain numbers. Checks that depend on posted
 * events let Qt process them first. The last tests cover the strict date edit and the size limit
 * of control grids.
 */
#include "component_stream_fixture.h"

#include "platform/components/persistent_types.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/components/ctrl_grid_view.h"
#include "platform/components/strict_date_edit.h"
#include "platform/components/page_control_view.h"
#include "test_support.h"
#include "platform/db/ado.h"
#include "platform/components/component_stream.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Returns a panel filled from the recorded design, owned by the caller. The stream is read into a
// panel that already exists, so the root is created here and the stream supplies its properties
// and children, which tests then look up by name.
std::unique_ptr<TControl> readPanel()
{
    // The class names have to be registered before the read, because the stream creates its
    // children by class name.
    RegisterStreamClasses({"TLabel", "TEdit", "TPanel", "TButton"});
    auto panel = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
    ReadComponentStream(LoadHexFixture("panel_design.hex"), panel.get());
    return panel;
}
} // namespace

// Checks the path from stored design to screen: size and colour of the root, position of four
// controls, then the text and font carried into the matching Qt widget classes.
TEST(ControlViews, PanelDesignShowsAtTheRecordedGeometry)
{
    auto panel = readPanel();
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Run));
    view->show();
    EXPECT_EQ(view->size(), QSize(600, 400));
    // grab() renders the widget and its children into a pixmap, so the check sees painted output
    // rather than properties.
    const QImage shot = view->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(600, 400));
    // The panel is white (Color = clWhite).
    EXPECT_EQ(shot.pixelColor(590, 390), QColor(Qt::white));

    // Geometry is relative to the parent widget, not to the outer panel. DButton at (5, 6) inside
    // DPane2 at (10, 100) therefore appears at (15, 106) of the whole view.
    struct Expect {
        const char* name;
        QRect geometry;
    };
    const Expect expected[] = {{"DLabel1", {8, 16, 200, 13}},
                               {"DEdit1", {300, 16, 121, 21}},
                               {"DPane2", {10, 100, 300, 120}},
                               {"DButton", {5, 6, 75, 25}}};
    for (const Expect& e : expected) {
        auto* c = dynamic_cast<TControl*>(panel->FindComponent(e.name));
        QWidget* w = FindControlView(view.get(), c);
        // A missing view ends the test here, before the next lines would dereference a null
        // pointer.
        ASSERT_TRUE(w) << e.name;
        EXPECT_EQ(w->geometry(), e.geometry) << e.name;
        EXPECT_TRUE(w->isVisible()) << e.name;
    }
    auto* label = qobject_cast<QLabel*>(FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DLabel1"))));
    ASSERT_TRUE(label);
    // The last character is outside ASCII, so this also proves that the stored text was decoded
    // with the right encoding.
    EXPECT_EQ(label->text(), QString::fromUtf8("ab中"));
    EXPECT_EQ(label->font().family(), "Arial");
    EXPECT_TRUE(label->font().bold());
    // The font must be set in pixels: pixelSize() returns -1 for a font whose size was given in
    // points.
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    auto* edit = qobject_cast<QLineEdit*>(FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DEdit1"))));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "abc");
    auto* button = qobject_cast<QPushButton*>(FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DButton"))));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "OK");
    // The nesting of the widgets must repeat the nesting of the controls. Matching geometry alone
    // would not show that the button sits inside the inner panel.
    EXPECT_EQ(button->parentWidget(), FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DPane2"))));
}

// Works on one live view. The widget pointers fetched before a change are used after it, so an
// update has to alter the existing widget; replacing it would leave lw or ew dangling.
TEST(ControlViews, ViewsFollowPropertyAndChildChanges)
{
    auto panel = readPanel();
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Run));
    view->show();
    auto* label = dynamic_cast<TControl*>(panel->FindComponent("DLabel1"));
    QWidget* lw = FindControlView(view.get(), label);
    label->SetBounds(40, 50, 60, 20);
    EXPECT_EQ(lw->geometry(), QRect(40, 50, 60, 20));
    // A single & marks the accelerator and is dropped from the shown text, while && stands for one
    // literal &. This label has no focus control; with one, the mark stays in the widget's text,
    // as the focus control test below expects.
    label->SetCaption("&new && old");
    EXPECT_EQ(qobject_cast<QLabel*>(lw)->text(), "new & old");
    label->SetVisible(false);
    EXPECT_FALSE(lw->isVisible());

    // A control added later appears; a freed one disappears.
    auto* extra = dynamic_cast<TControl*>(CreateComponent("TButton", panel.get()));
    // Name and bounds are set while the button has an owner but no parent. The view that appears
    // on SetParent must therefore take over values already present, not just react to later
    // changes.
    extra->SetName("DButton9");
    extra->SetBounds(1, 2, 30, 40);
    extra->SetParent(panel.get());
    QWidget* ew = FindControlView(view.get(), extra);
    ASSERT_TRUE(ew);
    EXPECT_EQ(ew->geometry(), QRect(1, 2, 30, 40));
    delete panel->FindComponent("DEdit1");
    // deleteLater() takes effect in an event loop, which this test does not run. Without this
    // flush a widget removed that way would still be found by findChildren.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChildren<QLineEdit*>().size(), 0);

    // Aligned children fill their side of the parent.
    SetPropValue(extra, "Align", "alClient");
    // Compared with contentsRect() and not rect(), because an aligned child fills the area inside
    // the panel's bevel, not the area under it.
    EXPECT_EQ(ew->geometry(), view->contentsRect());
}

// In design mode the hidden state of a control must not hide its widget, otherwise it could not be
// selected any more, and mouse input goes to the design handler together with the control it hit.
TEST(ControlViews, DesignTimeShowsHiddenControlsAndTakesTheInput)
{
    auto panel = readPanel();
    auto* label = dynamic_cast<TControl*>(panel->FindComponent("DLabel1"));
    label->SetVisible(false);
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Design));
    view->show();
    QWidget* lw = FindControlView(view.get(), label);
    EXPECT_TRUE(lw->isVisible());
    TControl* clicked = nullptr;
    // The handler receives the control that belongs to the widget, so the caller needs no lookup
    // from widget back to control.
    SetDesignEventHandler(view.get(), [&](TControl* c, QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress)
            clicked = c;
        return true;
    });
    // The event is built by hand and sent synchronously, so the test does not depend on the
    // window's position or on a real pointer, and the result is ready when sendEvent returns.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lw, &press);
    EXPECT_EQ(clicked, label);
}

// Covers both orders of work: the page control has its pages before the view is made, while the
// tree gets its nodes after its view exists.
TEST(ControlViews, TreeAndPageControlViews)
{
    RegisterStreamClasses({"TPageControl", "TTabSheet", "TTreeView"});
    auto pc = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPageControl", nullptr)));
    pc->SetName("PageControlInput");
    for (const char* caption : {"一", "二"}) {
        auto* page = dynamic_cast<TControl*>(CreateComponent("TTabSheet", pc.get()));
        page->SetCaption(QString::fromUtf8(caption));
        // Setting the parent is what makes the sheet a page of the control; passing the page
        // control to CreateComponent only makes it the owner.
        page->SetParent(pc.get());
    }
    std::unique_ptr<QWidget> view(CreateControlView(pc.get(), TViewMode::Run));
    auto* tabs = qobject_cast<TPageControlView*>(view.get());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->PageCount(), 2);
    EXPECT_EQ(tabs->TabText(1), QString::fromUtf8("二"));

    auto tree = std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
    // The view starts on an empty tree, so both nodes below must reach the widget as changes. A
    // null first argument to Add gives a top-level node, and AddChild places B under A.
    std::unique_ptr<QWidget> tv(CreateControlView(tree.get(), TViewMode::Run));
    TTreeNode* a = tree->Items()->Add(nullptr, "A");
    tree->Items()->AddChild(a, "B");
    auto* tw = qobject_cast<QTreeWidget*>(tv.get());
    ASSERT_EQ(tw->topLevelItemCount(), 1);
    EXPECT_EQ(tw->topLevelItem(0)->child(0)->text(0), "B");
}

// Many pages read into a shown page control are added to its tab bar at
// once; the bar must still show each page as stored, in order.
TEST(ControlViews, ManyPagesReadIntoAShownPageControlKeepTheirTabs)
{
    RegisterStreamClasses({"TPageControl", "TTabSheet"});
    // This first page control serves only to produce the stream; the view is made from a second
    // one, so nothing but the stored data can supply the tabs.
    auto stored = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPageControl", nullptr)));
    stored->SetName("PageControlInput");
    stored->SetBounds(0, 0, 400, 300);
    const int pages = 30;
    for (int i = 0; i < pages; ++i) {
        auto* page = dynamic_cast<TControl*>(CreateComponent("TTabSheet", stored.get()));
        page->SetName(QStringLiteral("TabSheet%1").arg(i));
        page->SetCaption(QStringLiteral("页%1").arg(i));
        page->SetParent(stored.get());
        // Hides the tabs of pages 3, 10, 17 and 24 through TabVisible. Page 11 is hidden by the
        // other route, Visible, so 25 of the 30 tabs remain to be shown.
        if (i % 7 == 3)
            SetPropValue(page, "TabVisible", false);
        if (i == 11)
            page->SetVisible(false);
    }
    const QByteArray stream = WriteComponentStream(stored.get());

    auto pc = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPageControl", nullptr)));
    std::unique_ptr<QWidget> view(CreateControlView(pc.get(), TViewMode::Run));
    auto* tabs = qobject_cast<TPageControlView*>(view.get());
    ASSERT_TRUE(tabs);
    // Showing before the read matters here: the pages have to arrive in a bar that is already
    // visible, not in one laid out on its first show.
    view->show();
    ReadComponentStream(stream, pc.get());
    // Lets work that was put off during the read, such as layout of the bar, finish before tabs
    // are measured.
    QApplication::processEvents();

    ASSERT_EQ(tabs->PageCount(), pages);
    EXPECT_TRUE(tabs->TabStrip()->isVisible());
    EXPECT_EQ(tabs->CurrentIndex(), 0);
    EXPECT_GT(tabs->TabStrip()->height(), 0);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i);
        // Indices count all pages, hidden ones included, so page i is tab i even after hidden tabs
        // before it.
        EXPECT_EQ(tabs->TabText(i), QStringLiteral("页%1").arg(i));
        // Repeats the two rules used when storing. Page 10 gives 10 % 7 = 3 and is hidden, page 11
        // is the exception by number, and page 12 is shown.
        const bool shown = i % 7 != 3 && i != 11;
        EXPECT_EQ(tabs->IsTabVisible(i), shown);
        // The bar has laid out what it shows.
        EXPECT_EQ(tabs->TabRect(i).isEmpty(), !shown);
    }
    // A page added afterwards joins the bar as well.
    auto* extra = dynamic_cast<TControl*>(CreateComponent("TTabSheet", pc.get()));
    extra->SetCaption("后加");
    extra->SetParent(pc.get());
    // The new page comes last, at index `pages`, because indices start at 0.
    ASSERT_EQ(tabs->PageCount(), pages + 1);
    EXPECT_EQ(tabs->TabText(pages), "后加");
    EXPECT_TRUE(tabs->IsTabVisible(pages));
}

// Creates a control of each described visual class and builds it a view in both modes, so a class
// without a working view fails under its own name in the trace.
TEST(ControlViews, EveryVisualClassGetsAViewAtItsGeometry)
{
    // The class list is read at run time, so a visual class described later is tested without a
    // change here. Non-visual classes and the three bare base classes are skipped.
    for (const QString& cls : DescribedClassNames()) {
        const TClassInfo* info = FindClassInfo(cls);
        if (!info->inheritsFrom("TControl") || cls == "TControl" || cls == "TGraphicControl" || cls == "TWinControl")
            continue;
        SCOPED_TRACE(cls.toStdString());
        std::unique_ptr<TControl> c(dynamic_cast<TControl*>(CreateComponent(cls, nullptr)));
        ASSERT_TRUE(c);
        c->SetBounds(3, 4, 50, 60);
        // The dotted name reaches a property of the control's font object. It is set before any
        // view exists, so each view must read it when it is created.
        SetPropValue(c.get(), "Font.Name", "Arial");
        for (TViewMode mode : {TViewMode::Run, TViewMode::Design}) {
            // The parent owns the view and dies at the end of each pass, so the first view is gone
            // before the same control gets one in the other mode.
            QWidget parent;
            QWidget* v = CreateControlView(c.get(), mode, &parent);
            // At run time a control grid makes itself as large as its panels
            // (see the picture controls' tests); the view follows the control.
            if (cls != "TDBCtrlGrid")
                EXPECT_EQ(v->geometry(), QRect(3, 4, 50, 60));
            else
                EXPECT_EQ(v->geometry(), QRect(3, 4, c->Width(), c->Height()));
            EXPECT_EQ(v->font().family(), "Arial");
        }
    }
}

// A control with ParentFont shows the nearest own font up its parent chain,
// also below a style sheet, which stops the widgets' own font inheritance;
// one with a font of its own keeps it.
TEST(ControlViews, ControlsFollowTheirParentsFontUnlessTheyHaveTheirOwn)
{
    // The owner and the parent are separate arguments because fonts follow the parent chain, not
    // ownership. With a null owner the caller must free the result.
    auto make = [](const char* cls, TComponent* owner, TControl* parent) {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner));
        if (parent)
            c->SetParent(parent);
        return c;
    };
    for (TViewMode mode : {TViewMode::Run, TViewMode::Design}) {
        SCOPED_TRACE(mode == TViewMode::Run ? "run" : "design");
        std::unique_ptr<TControl> panel(make("TPanel", nullptr, nullptr));
        SetPropValue(panel.get(), "Font.Name", "Courier New");
        // A negative height is a character height in pixels, so -20 has to show as pixelSize() 20.
        SetPropValue(panel.get(), "Font.Height", -20);
        SetPropValue(panel.get(), "Font.Color", 0x0000FF);  // red
        // The label sits two levels below the font it should show, and the panel between has none
        // of its own. The lookup must pass through `inner` instead of stopping at the direct
        // parent.
        TControl* inner = make("TPanel", panel.get(), panel.get());
        TControl* label = make("TLabel", panel.get(), inner);
        TControl* edit = make("TEdit", panel.get(), panel.get());
        SetPropValue(edit, "Font.Name", "DejaVu Serif");
        SetPropValue(edit, "Font.Height", -15);
        // Setting any part of a control's own font switches ParentFont off. The rest of the test
        // relies on the edit being detached and the label still following, so both are checked
        // first.
        ASSERT_FALSE(GetPropValue(edit, "ParentFont").toBool());
        ASSERT_TRUE(GetPropValue(label, "ParentFont").toBool());
        QWidget host;
        // The rule itself matches nothing in this test. What counts is that a style sheet is
        // present on an ancestor, which changes how Qt passes fonts down to child widgets.
        host.setStyleSheet(QStringLiteral("QSplitter::handle { background: yellow; }"));
        QWidget* view = CreateControlView(panel.get(), mode, &host);
        // A control without a view gives an empty name and size 0, so the comparison fails with a
        // readable difference instead of a crash. QFont::family() returns the name asked for, so
        // the fonts need not be installed.
        auto fontOf = [&](TControl* c) {
            QWidget* v = FindControlView(view, c);
            return v ? std::make_pair(v->font().family(), v->font().pixelSize()) : std::make_pair(QString(), 0);
        };
        EXPECT_EQ(fontOf(inner), std::make_pair(QStringLiteral("Courier New"), 20));
        EXPECT_EQ(fontOf(label), std::make_pair(QStringLiteral("Courier New"), 20));
        EXPECT_EQ(FindControlView(view, label)->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(fontOf(edit), std::make_pair(QStringLiteral("DejaVu Serif"), 15));
        // A later change of the panel's font reaches the followers only.
        SetPropValue(panel.get(), "Font.Name", "Liberation Sans");
        EXPECT_EQ(fontOf(label), std::make_pair(QStringLiteral("Liberation Sans"), 20));
        EXPECT_EQ(fontOf(edit), std::make_pair(QStringLiteral("DejaVu Serif"), 15));
        // A control placed later follows too; one given its own font stops following.
        TControl* late = make("TMemo", panel.get(), inner);
        // `late` was created after the panel's font change and must start with the current name,
        // not the one the panel had when the view was made.
        EXPECT_EQ(fontOf(late), std::make_pair(QStringLiteral("Liberation Sans"), 20));
        SetPropValue(label, "Font.Height", -11);
        EXPECT_FALSE(GetPropValue(label, "ParentFont").toBool());
        // One change separates the two groups: the label keeps its own 11 pixels while the memo,
        // still following, goes to 24.
        SetPropValue(panel.get(), "Font.Height", -24);
        EXPECT_EQ(fontOf(label).second, 11);
        EXPECT_EQ(fontOf(late).second, 24);
        // Following again, it shows the parent's font once more.
        SetPropValue(label, "ParentFont", true);
        // Both parts of the font come back from the panel: the size set while the label was
        // detached, and the family.
        EXPECT_EQ(fontOf(label), std::make_pair(QStringLiteral("Liberation Sans"), 24));
        // Deletes the view while its controls still exist. A QWidget removes itself from its
        // parent when deleted, so the host does not delete it a second time.
        delete view;
    }
}

// The controls of a grid hang below its row panel, yet their widgets must be found from the grid's
// view, at the bounds they have within that panel.
TEST(ControlViews, ControlGridShowsTheControlsOfItsRowPanel)
{
    auto grid = std::unique_ptr<TDBCtrlGrid>(dynamic_cast<TDBCtrlGrid*>(CreateComponent("TDBCtrlGrid", nullptr)));
    std::unique_ptr<QWidget> view(CreateControlView(grid.get(), TViewMode::Run));
    auto* edit = dynamic_cast<TControl*>(CreateComponent("TDBEdit", grid.get()));
    edit->SetBounds(7, 8, 90, 21);
    edit->SetParent(grid->Panel());
    QWidget* ev = FindControlView(view.get(), edit);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->geometry(), QRect(7, 8, 90, 21));
    EXPECT_EQ(FindControlView(view.get(), grid->Panel()), nullptr); // the row panel has no view of its own
}

// The bevel and border of data controls and panels, as both the designer and
// the input window show them (both build their views here).
namespace {

// Edge colours as red, green, blue. A sunken edge is drawn with kShadow and kDarkShadow on the
// left and top; a raised one uses kHighlight or kLight there and the dark colours on the right and
// bottom.
const QColor kFace(0xF0, 0xF0, 0xF0), kShadow(0xA0, 0xA0, 0xA0), kHighlight(0xFF, 0xFF, 0xFF),
    kDarkShadow(0x69, 0x69, 0x69), kLight(0xE3, 0xE3, 0xE3);
// Differs from each of the edge colours above, so a single pixel tells whether an edge or the
// control's own surface was painted there.
const QColor kFill(0x40, 0x80, 0xC0);   // the control's own colour
const qint32 kFillColor = 0xC08040;     // the same, as stored (blue, green, red)

// The window owns the view, so `view` is valid as long as this struct lives, also after a move.
// The control has to outlive the struct. The image is a snapshot: after changing the control, grab
// the view again.
struct ControlShot {
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    QWidget* view = nullptr;
    QImage image;
};

// The view of `c` at 60 x 40, as painted; made before its window shows, or
// in the shown window (as a window reading its design once open does).
ControlShot shoot(TControl* c, TViewMode mode, bool windowShownFirst = false)
{
    ControlShot s;
    // Overwrites bounds and colour of the control, so values a test set for them earlier are lost.
    // At this size the last column is x = 59 and the last row y = 39.
    c->SetBounds(0, 0, 60, 40);
    SetPropValue(c, "Color", kFillColor);
    s.parent->resize(80, 60);
    if (windowShownFirst)
        s.parent->show();
    s.view = CreateControlView(c, mode, s.parent.get());
    // Does nothing when the window is already visible. Qt shows children that exist at the first
    // show(), but not ones added to a visible window afterwards, which is why the two orders are
    // worth telling apart.
    s.parent->show();
    QCoreApplication::processEvents();
    s.image = s.view->grab().toImage();
    return s;
}

// Where a view shows its content: a memo's viewport, else the contents rectangle.
QRect contentArea(const QWidget* view)
{
    // The viewport's geometry is relative to the scroll area, so both branches return a rectangle
    // in the view's own coordinates.
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(view))
        return area->viewport()->geometry();
    return view->contentsRect();
}

QString rgb(const QColor& c)
{
    // The "#rrggbb" text leaves out alpha and the internal colour format, so colours compare by
    // what is seen.
    return c.name();
}

}  // namespace

// Sets a different cut for the outer and inner bevel and only two edges, so a mix-up of cuts,
// sides or widths changes at least one checked pixel.
TEST(ControlBevels, DataControlsDrawTheChosenEdgesOfTheirBevelInBothModes)
{
    RegisterDataViews();
    for (const char* cls : {"TDBEdit", "TDBMemo", "TDBRichEdit", "TDBComboBox", "TDBLookupComboBox"})
        for (TViewMode mode : {TViewMode::Design, TViewMode::Run}) {
            SCOPED_TRACE(std::string(cls) + (mode == TViewMode::Run ? " run" : " design"));
            std::unique_ptr<TControl> c(dynamic_cast<TControl*>(CreateComponent(cls, nullptr)));
            ASSERT_TRUE(c);
            SetPropValue(c.get(), "BevelKind", "bkTile");
            SetPropValue(c.get(), "BevelOuter", "bvRaised");
            SetPropValue(c.get(), "BevelInner", "bvLowered");
            SetPropValue(c.get(), "BevelEdges", QStringList{"beLeft", "beBottom"});
            SetPropValue(c.get(), "BevelWidth", 2);
            // Not all of these classes have a border property. Where there is one it is switched
            // off, so that pixel 0 belongs to the bevel.
            if (c->FindProp("BorderStyle"))
                SetPropValue(c.get(), "BorderStyle", "bsNone");
            const ControlShot s = shoot(c.get(), mode);
            const QImage& im = s.image;
            // Left: the raised outer cut, then the lowered inner one, then the
            // rest of the band (two cuts of width 2) in the control's colour.
            EXPECT_EQ(rgb(im.pixelColor(0, 20)), rgb(kLight));
            EXPECT_EQ(rgb(im.pixelColor(1, 20)), rgb(kDarkShadow));
            EXPECT_EQ(rgb(im.pixelColor(3, 20)), rgb(kFill));
            // Bottom: the same cuts in their lower colours.
            EXPECT_EQ(rgb(im.pixelColor(30, 39)), rgb(kDarkShadow));
            EXPECT_EQ(rgb(im.pixelColor(30, 38)), rgb(kLight));
            EXPECT_EQ(rgb(im.pixelColor(30, 36)), rgb(kFill));
            // Top and right carry no bevel.
            for (const QPoint& p : {QPoint(30, 0), QPoint(30, 1), QPoint(59, 20), QPoint(58, 20)})
                for (const QColor& bevel : {kLight, kDarkShadow})
                    EXPECT_NE(rgb(im.pixelColor(p)), rgb(bevel)) << p.x() << "," << p.y();
            // Two cuts of width 2 take 4 pixels on the left and 4 at the bottom, none at the top
            // or right. That leaves 60 - 4 = 56 by 40 - 4 = 36, starting at (4, 0).
            if (!QString::fromLatin1(cls).contains("ComboBox")) {
                EXPECT_EQ(contentArea(s.view), QRect(4, 0, 56, 36));
            }

            // A change shows at once: no kind, no bevel.
            SetPropValue(c.get(), "BevelKind", "bkNone");
            QCoreApplication::processEvents();
            // The image in `s` dates from before the change, so the same view is grabbed again.
            const QImage plain = s.view->grab().toImage();
            EXPECT_NE(rgb(plain.pixelColor(0, 20)), rgb(kLight));
            EXPECT_NE(rgb(plain.pixelColor(30, 39)), rgb(kDarkShadow));
        }
}

// Runs through the bevel kinds, cuts, widths and the border on one class, reading the left edge
// pixel by pixel. The number of pixels listed also fixes the expected inset of the content.
TEST(ControlBevels, KindsCutsWidthAndBorderOfAnEdit)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* outer;
        const char* inner;
        int width;
        bool border;
        QList<QColor> left;  // the first pixels of the left edge, from the outside
    };
    // The last colour listed is the first pixel of the content. Tile with width 1 has cuts at x =
    // 0 and 1 and content from 2. One cut of width 3 draws x = 0, leaves 1 and 2 in the control's
    // colour, and content starts at 3. With a border, its 2 pixels come first and a bevel of width
    // 1 follows, so content starts at 3 as well.
    const Case cases[] = {
        {"tile", "bkTile", "bvRaised", "bvLowered", 1, false, {kLight, kDarkShadow, kFill}},
        {"tile lowered outer", "bkTile", "bvLowered", "bvRaised", 1, false, {kShadow, kHighlight, kFill}},
        {"soft", "bkSoft", "bvRaised", "bvLowered", 1, false, {kHighlight, kShadow, kFill}},
        {"flat", "bkFlat", "bvRaised", "bvLowered", 1, false, {kShadow, kFace, kFill}},
        // A space cut takes its room undrawn; the other cut lies outside.
        {"space outer", "bkTile", "bvSpace", "bvLowered", 2, false, {kDarkShadow, kFill, kFill, kFill, kFill}},
        {"wide", "bkTile", "bvLowered", "bvNone", 3, false, {kShadow, kFill, kFill, kFill}},
        {"no kind", "bkNone", "bvRaised", "bvLowered", 1, false, {kFill}},
        // The single border's sunken edge lies outside the bevel.
        {"border", "bkTile", "bvRaised", "bvNone", 1, true, {kShadow, kDarkShadow, kLight, kFill}},
        {"border only", "bkNone", "bvRaised", "bvNone", 1, true, {kShadow, kDarkShadow, kFill}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<TControl> c(dynamic_cast<TControl*>(CreateComponent("TDBEdit", nullptr)));
        SetPropValue(c.get(), "BevelKind", k.kind);
        SetPropValue(c.get(), "BevelOuter", k.outer);
        SetPropValue(c.get(), "BevelInner", k.inner);
        SetPropValue(c.get(), "BevelWidth", k.width);
        SetPropValue(c.get(), "BorderStyle", k.border ? "bsSingle" : "bsNone");
        const ControlShot s = shoot(c.get(), TViewMode::Design);
        for (int x = 0; x < k.left.size(); ++x)
            EXPECT_EQ(rgb(s.image.pixelColor(x, 20)), rgb(k.left[x])) << "x " << x;
        // For "space outer" five colours are listed, so the inset is 4: two cuts of width 2,
        // although only one of them is drawn.
        const int inset = int(k.left.size()) - 1;
        EXPECT_EQ(s.view->contentsRect().left(), inset);
    }
}

// The same picture is expected from both orders of creating the view and showing its window, for
// an edit, a memo and a combo box in each mode.
TEST(ControlBevels, TheBorderShowsWhetherTheViewIsMadeBeforeOrAfterItsWindowShows)
{
    RegisterDataViews();
    struct Case {
        const char* cls;
        TViewMode mode;
    };
    const Case cases[] = {
        {"TDBEdit", TViewMode::Run},     {"TDBEdit", TViewMode::Design},     {"TDBMemo", TViewMode::Run},
        {"TDBMemo", TViewMode::Design},  {"TDBComboBox", TViewMode::Run},    {"TDBComboBox", TViewMode::Design},
    };
    for (const Case& k : cases)
        for (const bool shownFirst : {false, true}) {
            SCOPED_TRACE(std::string(k.cls) + (k.mode == TViewMode::Run ? " run" : " design") +
                         (shownFirst ? ", window shown first" : ", window shown after"));
            std::unique_ptr<TControl> c(dynamic_cast<TControl*>(CreateComponent(k.cls, nullptr)));
            ASSERT_TRUE(c);
            // The single border alone (a flat bevel where there is no border):
            // the outermost line is the shadow colour on the left and on top.
            SetPropValue(c.get(), "BevelKind", "bkNone");
            if (c->FindProp("BorderStyle"))
                SetPropValue(c.get(), "BorderStyle", "bsSingle");
            else
                SetPropValue(c.get(), "BevelKind", "bkFlat");
            const ControlShot s = shoot(c.get(), k.mode, shownFirst);
            // One pixel from the middle of the left edge and one from the middle of the top edge.
            // A view that lost its frame would show its own surface here.
            EXPECT_EQ(rgb(s.image.pixelColor(0, 20)), rgb(kShadow));
            EXPECT_EQ(rgb(s.image.pixelColor(30, 0)), rgb(kShadow));
        }
}

// Reads a stored panel into one already on screen, then checks that painting works again for the
// panel and its edits, and that the borders really are in the picture.
TEST(ControlBevels, EditsReadIntoAShownPanelAreRepaintedWithTheirBorder)
{
    RegisterDataViews();
    RegisterStreamClasses({"TPanel", "TDBEdit"});
    // A few edits, and more than a shown panel makes with its repainting on.
    for (const int count : {3, 20})
        for (TViewMode mode : {TViewMode::Run, TViewMode::Design}) {
            SCOPED_TRACE(std::to_string(count) + (mode == TViewMode::Run ? " edits, run" : " edits, design"));
            auto stored = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
            stored->SetName("PanelInputDesign");
            stored->SetBounds(0, 0, 400, 300);
            for (int i = 0; i < count; ++i) {
                auto* edit = dynamic_cast<TControl*>(CreateComponent("TDBEdit", stored.get()));
                edit->SetName(QStringLiteral("DBEdit%1").arg(i));
                edit->SetParent(stored.get());
                // Five edits to a row. Number 7 is column 2 of row 1, at x = 2 * 70 + 10 = 150 and
                // y = 30 + 10 = 40. The gaps keep neighbouring borders apart, and 20 edits end at
                // (350, 120), inside the 400 x 300 panel.
                edit->SetBounds((i % 5) * 70 + 10, (i / 5) * 30 + 10, 60, 20);
                SetPropValue(edit, "Color", kFillColor);
            }
            const QByteArray stream = WriteComponentStream(stored.get());

            auto panel = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
            SetPropValue(panel.get(), "BevelOuter", "bvNone");
            std::unique_ptr<QWidget> view(CreateControlView(panel.get(), mode));
            view->show();
            ReadComponentStream(stream, panel.get());
            QApplication::processEvents();

            // Repainting may be switched off while many children are added. It has to be on again
            // afterwards, since a widget with updates disabled does not repaint, nor do its
            // children.
            EXPECT_TRUE(view->updatesEnabled());
            // One picture of the whole panel serves all edits, so the pixels below are addressed
            // by each edit's position within the panel.
            const QImage shot = view->grab().toImage();
            ASSERT_EQ(panel->ControlCount(), count);
            for (int i = 0; i < count; ++i) {
                SCOPED_TRACE(i);
                TControl* edit = panel->Controls(i);
                QWidget* ev = FindControlView(view.get(), edit);
                ASSERT_TRUE(ev);
                EXPECT_TRUE(ev->isVisible());
                EXPECT_TRUE(ev->updatesEnabled());
                // The sunken edge of the border on the left and on top, the
                // edit's colour inside (in a corner, away from the text).
                EXPECT_EQ(rgb(shot.pixelColor(edit->Left(), edit->Top() + 10)), rgb(kShadow));
                EXPECT_EQ(rgb(shot.pixelColor(edit->Left() + 30, edit->Top())), rgb(kShadow));
                // The border takes 2 pixels on each side, so the inside of a 60 x 20 edit runs
                // from 2 to 57 across and from 2 to 17 down. The point (56, 3) lies just within
                // it.
                EXPECT_EQ(rgb(shot.pixelColor(edit->Left() + 56, edit->Top() + 3)), rgb(kFill));
            }
        }
}

// Checks the layers of a panel's frame from the outside in, on both sides, and that a child
// aligned to the client area starts exactly where they end.
TEST(ControlBevels, PanelsDrawOuterBevelBorderWidthAndInnerBevelAndAlignInside)
{
    // The layers are: single border (2 pixels), outer bevel, border width, inner bevel, then the
    // child. For "raised, lowered" that is 2 + 1 + 2 = 5 frame pixels and one of the child. Unlike
    // the data controls' bevels, a panel's cut is painted over its full width, hence the doubled
    // colours.
    struct Case {
        const char* name;
        const char* outer;
        const char* inner;
        bool border;
        QList<QColor> left, right;  // from the outside
    };
    // Bevel width 2, border width 1.
    const Case cases[] = {
        {"raised, lowered", "bvRaised", "bvLowered", false,
         {kHighlight, kHighlight, kFill, kShadow, kShadow, kFill}, {kShadow, kShadow, kFill, kHighlight, kHighlight, kFill}},
        {"space outer", "bvSpace", "bvRaised", false, {kFill, kFill, kFill, kHighlight, kHighlight, kFill},
         {kFill, kFill, kFill, kShadow, kShadow, kFill}},
        {"none", "bvNone", "bvNone", false, {kFill, kFill}, {kFill, kFill}},
        {"single border", "bvLowered", "bvNone", true, {kShadow, kDarkShadow, kShadow, kShadow, kFill, kFill},
         {kHighlight, kLight, kHighlight, kHighlight, kFill, kFill}},
    };
    for (const Case& k : cases)
        for (TViewMode mode : {TViewMode::Design, TViewMode::Run}) {
            SCOPED_TRACE(std::string(k.name) + (mode == TViewMode::Run ? " run" : " design"));
            std::unique_ptr<TControl> panel(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
            SetPropValue(panel.get(), "BevelOuter", k.outer);
            SetPropValue(panel.get(), "BevelInner", k.inner);
            SetPropValue(panel.get(), "BevelWidth", 2);
            SetPropValue(panel.get(), "BorderWidth", 1);
            SetPropValue(panel.get(), "BorderStyle", k.border ? "bsSingle" : "bsNone");
            auto* child = dynamic_cast<TControl*>(CreateComponent("TPanel", panel.get()));
            SetPropValue(child, "Align", "alClient");
            // A bevel on the child would draw its own lines right inside the frame and spoil the
            // last expected pixel.
            SetPropValue(child, "BevelOuter", "bvNone");
            SetPropValue(child, "Color", kFillColor);
            child->SetParent(panel.get());
            const ControlShot s = shoot(panel.get(), mode);
            for (int i = 0; i < k.left.size(); ++i) {
                EXPECT_EQ(rgb(s.image.pixelColor(i, 20)), rgb(k.left[i])) << "left " << i;
                // Counted inwards from the last column, so entry 0 is x = 59. Light and dark are
                // the reverse of the left side.
                EXPECT_EQ(rgb(s.image.pixelColor(59 - i, 20)), rgb(k.right[i])) << "right " << i;
            }
            // The top edge is drawn as the left one.
            EXPECT_EQ(rgb(s.image.pixelColor(30, 0)), rgb(k.left[0]));
            // The last entry belongs to the child, so the frame is one less than the list. Six
            // entries give m = 5 and a child of 50 x 30 at (5, 5); two entries give m = 1 and 58 x
            // 38.
            const int m = int(k.left.size()) - 1;
            EXPECT_EQ(FindControlView(s.view, child)->geometry(), QRect(m, m, 60 - 2 * m, 40 - 2 * m));
        }
}

// A shape draws its brush style (hatches), pen style (dashes) and pen mode
// (how its colours combine with what lies under it).
TEST(ControlViews, ShapesDrawTheirBrushAndPenStyles)
{
    RegisterStreamClasses({"TPanel", "TShape"});
    struct Case {
        const char* what;
        int brushStyle, penStyle, penMode;
        QColor inside;       // every interior pixel, or invalid: see `mixed`
        bool mixed;          // the interior holds both the brush colour and white
        bool dashedOutline;  // the top edge holds both the pen colour and white
    };
    // The panel under the shape is white, which fixes the results of the pen modes. Red xor white
    // flips each channel to (0, 255, 255), inverting the surface gives black whatever the brush
    // colour, and no operation leaves the white.
    const QColor red(Qt::red), white(Qt::white);
    const Case cases[] = {
        {"solid brush", 0, 5, 4, red, false, false},
        {"horizontal hatch", 2, 5, 4, QColor(), true, false},
        {"diagonal cross hatch", 7, 5, 4, QColor(), true, false},
        {"clear brush, dashed pen", 1, 1, 4, white, false, true},
        {"no operation", 0, 0, 2, white, false, false},
        {"not the surface", 0, 5, 3, QColor(Qt::black), false, false},
        {"xor", 0, 5, 14, QColor(0, 255, 255), false, false},
        {"black", 0, 5, 0, QColor(Qt::black), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TControl> panel(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
        panel->SetBounds(0, 0, 60, 60);
        SetPropValue(panel.get(), "Color", QStringLiteral("clWhite"));
        // With no bevel and a white surface, a white pixel inside the shape's area can only mean
        // that the panel shows through.
        SetPropValue(panel.get(), "BevelOuter", QStringLiteral("bvNone"));
        auto* shape = dynamic_cast<TControl*>(CreateComponent("TShape", panel.get()));
        shape->SetParent(panel.get());
        shape->SetBounds(10, 10, 40, 40);
        SetPropValue(shape, "Brush.Color", QStringLiteral("clRed"));
        SetPropValue(shape, "Brush.Style", c.brushStyle);
        SetPropValue(shape, "Pen.Style", c.penStyle);
        SetPropValue(shape, "Pen.Mode", c.penMode);
        std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Run));
        view->show();
        // The panel is grabbed, not the shape alone, because the pen mode combines the shape's
        // colours with the surface behind it.
        const QImage shot = view->grab().toImage();
        int brushPixels = 0, whitePixels = 0, other = 0;
        // The shape covers 10 to 49 both ways. Scanning 14 to 45 stays clear of the outline, so
        // only the brush is judged.
        for (int y = 14; y < 46; ++y)
            for (int x = 14; x < 46; ++x) {
                const QColor px = shot.pixelColor(x, y);
                if (c.inside.isValid() && px != c.inside)
                    ++other;
                // The comparison yields 0 or 1, so the sums count pixels of each colour. A hatch
                // passes when both counts are above zero, whatever its exact pattern.
                brushPixels += px == red;
                whitePixels += px == white;
            }
        if (c.inside.isValid()) {
            EXPECT_EQ(other, 0) << shot.pixelColor(30, 30).name().toStdString();
        }
        if (c.mixed) {
            EXPECT_GT(brushPixels, 0);
            EXPECT_GT(whitePixels, 0);
        }
        int penPixels = 0, gaps = 0;
        // Row 10 is the top outline, and 12 to 47 leaves out the corners. The gaps can be white
        // only because the dashed case has a clear brush. The counts are taken for every case but
        // checked for that one alone.
        for (int x = 12; x < 48; ++x) {
            const QColor px = shot.pixelColor(x, 10);
            penPixels += px == QColor(Qt::black);
            gaps += px == white;
        }
        if (c.dashedOutline) {
            EXPECT_GT(penPixels, 0);
            EXPECT_GT(gaps, 0);
        }
    }
}

// A memo shows the scroll bars it asks for; a label's accelerator moves the
// focus to its focus control.
TEST(ControlViews, MemoScrollBarsAndALabelsFocusControlTakeEffect)
{
    RegisterStreamClasses({"TPanel", "TMemo", "TLabel", "TEdit"});
    std::unique_ptr<TControl> panel(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
    panel->SetBounds(0, 0, 300, 200);
    // Value 1 asks for the horizontal bar, 2 for the vertical one and 3 for both. The bars are
    // fixed on or off and do not depend on how much text there is, so the memo can stay empty.
    struct Bars { int value; Qt::ScrollBarPolicy horizontal, vertical; };
    const Bars bars[] = {{0, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
                         {1, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOff},
                         {2, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn},
                         {3, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn}};
    auto* memo = dynamic_cast<TControl*>(CreateComponent("TMemo", panel.get()));
    memo->SetParent(panel.get());
    auto* edit = dynamic_cast<TControl*>(CreateComponent("TEdit", panel.get()));
    edit->SetParent(panel.get());
    edit->SetBounds(100, 150, 80, 21);
    auto* label = dynamic_cast<TControl*>(CreateComponent("TLabel", panel.get()));
    label->SetParent(panel.get());
    label->SetBounds(10, 150, 80, 13);
    SetPropValue(label, "Caption", QStringLiteral("名称(&N)"));
    // Set before any view exists, so the widget for the edit has to be found once the views have
    // been created.
    SetPropValue(label, "FocusControl", QVariant::fromValue<QObject*>(edit));
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Run));
    view->show();
    auto* memoView = qobject_cast<QAbstractScrollArea*>(FindControlView(view.get(), memo));
    ASSERT_NE(memoView, nullptr);
    for (const Bars& b : bars) {
        SetPropValue(memo, "ScrollBars", b.value);
        EXPECT_EQ(memoView->horizontalScrollBarPolicy(), b.horizontal) << b.value;
        EXPECT_EQ(memoView->verticalScrollBarPolicy(), b.vertical) << b.value;
    }
    // The buddy is read after events have run, which leaves the view free to set it late, when the
    // widget of the focus control is there.
    QCoreApplication::processEvents();
    auto* labelView = qobject_cast<QLabel*>(FindControlView(view.get(), label));
    ASSERT_NE(labelView, nullptr);
    EXPECT_EQ(labelView->buddy(), FindControlView(view.get(), edit));
    // The & stays in the text here. QLabel turns it into a shortcut itself once it has a buddy;
    // stripping it would lose Alt+N.
    EXPECT_EQ(labelView->text(), QStringLiteral("名称(&N)"));
    // Taken away, the buddy goes; a label given its focus control after its
    // view was made gets the buddy then.
    SetPropValue(label, "FocusControl", QVariant::fromValue<QObject*>(nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(labelView->buddy(), nullptr);
    auto* later = dynamic_cast<TControl*>(CreateComponent("TLabel", panel.get()));
    later->SetParent(panel.get());
    SetPropValue(later, "Caption", QStringLiteral("备注(&M)"));
    auto* laterView = qobject_cast<QLabel*>(FindControlView(view.get(), later));
    ASSERT_NE(laterView, nullptr);
    // The label already has its view at this point, so the link must follow the property change.
    // The target is a memo this time, not an edit.
    SetPropValue(later, "FocusControl", QVariant::fromValue<QObject*>(memo));
    QCoreApplication::processEvents();
    EXPECT_EQ(laterView->buddy(), FindControlView(view.get(), memo));
}

// An edit takes a value of any length unless the design sets a limit; a
// stored text longer than the default limit of a line edit is kept whole.
TEST(ControlViews, EditsTakeTheWholeValueUnlessTheDesignSetsALimit)
{
    RegisterStreamClasses({"TEdit", "TComboBox"});
    // Far above 32767, the default maximum length of a QLineEdit, so a view that leaves the
    // default in place would cut the text.
    const QString longText(100000, QLatin1Char('x'));
    struct Case {
        const char* cls;
        int maxLength;
        qsizetype kept;
    } const cases[] = {{"TEdit", 0, 100000}, {"TEdit", 12, 12}, {"TComboBox", 0, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.maxLength));
        std::unique_ptr<TControl> edit(dynamic_cast<TControl*>(CreateComponent(c.cls, nullptr)));
        // A limit of 0 is not set at all, so those cases test a control as it is created.
        if (c.maxLength)
            SetPropValue(edit.get(), "MaxLength", c.maxLength);
        SetPropValue(edit.get(), "Text", longText);
        std::unique_ptr<QWidget> view(CreateControlView(edit.get(), TViewMode::Run));
        // The cast gives null for a combo box, whose inner line edit is then used. lineEdit() is
        // null for a combo box that is not editable, which the assertion below catches.
        QLineEdit* line = qobject_cast<QLineEdit*>(view.get());
        if (auto* combo = qobject_cast<QComboBox*>(view.get()))
            line = combo->lineEdit();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text().size(), c.kept);
        line->clear();
        // insert() obeys the maximum length as a paste does. 40000 is again above the Qt default,
        // so it arrives whole without a limit and is cut to 12 in the case that sets one.
        line->insert(QString(40000, QLatin1Char('y')));  // a paste
        EXPECT_EQ(line->text().size(), std::min<qsizetype>(40000, c.kept)) << "input is cut only by a set limit";
    }
}

// Text that can no longer become a real date must be recognised, while a text still being typed
// must not be, or the user would be stopped halfway.
TEST(StrictDateEdit, ImpossibleDatesAreToldApartFromUnfinishedOnes)
{
    // 2024 is a leap year and 2023 is not, hence the different results for February 29. "2024-02-"
    // lacks its day and may still turn out right. The hour 25 does not count, since only the date
    // part is judged. The order of the parts comes from the format.
    struct Case {
        const char* text;
        const char* format;
        bool impossible;
    } const cases[] = {
        {"2024-02-30", "yyyy-MM-dd", true},  {"2024-02-030", "yyyy-MM-dd", true}, {"2023-02-29", "yyyy-MM-dd", true},
        {"2024-02-29", "yyyy-MM-dd", false}, {"2024-13-01", "yyyy-MM-dd", true},  {"2024-02-", "yyyy-MM-dd", false},
        {"31/04/2024", "dd/MM/yyyy", true},  {"30/04/2024", "dd/MM/yyyy", false},
        {"2024-02-30 10:00", "yyyy-MM-dd HH:mm", true}, {"2024-01-31 25:00", "yyyy-MM-dd HH:mm", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsImpossibleDateText(QString::fromLatin1(c.text), QString::fromLatin1(c.format)), c.impossible)
            << c.text << " " << c.format;
}

// Typing the 30th of February leaves the date the edit had and says why; a
// real date typed the same way is taken when editing ends.
TEST(StrictDateEdit, AnImpossibleTypedDateIsRefusedWithAMessage)
{
    // The window is declared before its children on the stack, so they are destroyed first and
    // take themselves out of it; the window would otherwise try to delete them.
    QWidget window;
    TStrictDateTimeEdit edit(QDate(2024, 1, 15), &window);
    QLineEdit other(&window);
    edit.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    window.show();
    QDate taken;
    QObject::connect(&edit, &QDateTimeEdit::dateChanged, [&](const QDate& d) { taken = d; });
    struct Case {
        const char* typed;
        QDate shown;
        bool refused;
    } const cases[] = {{"20240230", QDate(2024, 1, 15), true}, {"20240229", QDate(2024, 2, 29), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from the same date. `taken` is cleared after this call, because setDate
        // can emit dateChanged itself and would be mistaken for typed input.
        edit.setDate(QDate(2024, 1, 15));
        taken = {};
        edit.setFocus();
        QApplication::processEvents();
        // Typing starts in the year. The digits then run on through the sections, so "20240230"
        // fills 2024, 02 and 30 without separators.
        edit.setSelectedSection(QDateTimeEdit::YearSection);
        ScriptedDialogs dialogs;
        // The expected message is set up before the keys are sent, as it can come from inside one
        // of the key or focus calls below.
        if (c.refused)
            dialogs.expectMessage(QStringLiteral("2024-02-30"));
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        // Accepts either no signal yet or one that already carries the final date. A date from a
        // half-typed state, or one adjusted to fit the month, would fail.
        EXPECT_FALSE(taken.isValid() && taken != c.shown) << "no value is taken while typing";
        QTest::keyClick(&edit, Qt::Key_Return);
        // Moving the focus away ends editing a second way after Return, and the final date must
        // hold after both.
        other.setFocus();
        QApplication::processEvents();
        EXPECT_EQ(edit.date(), c.shown);
        if (!c.refused) {
            EXPECT_EQ(taken, c.shown);
        }
    }
}

// A control grid is shown only when its panels fit what a window can hold:
// at most 10,000 panels, at most 32,767 pixels either way.
TEST(ControlGridSize, GridsBeyondWhatAWindowCanShowAreNamed)
{
    // Each case beyond the limits breaks one of them: 101 x 100 gives 10100 panels though it is
    // only 1000 x 1010 pixels, 200 columns of 200 make 40000 pixels across, and 500 rows of 72
    // make 36000 down. Exactly 10,000 panels still pass.
    RegisterStreamClasses({"TDBCtrlGrid"});
    struct Case {
        int rows, cols, panelWidth, panelHeight;
        const char* named;  // a part of the reason, or nullptr when it can be shown
    } const cases[] = {
        {3, 1, 200, 72, nullptr},         {100, 100, 10, 10, nullptr},      {101, 100, 10, 10, "10100 个面板"},
        {1000, 1000, 20, 20, "1000 行 × 1000 列"}, {1, 200, 200, 72, "宽 40000"}, {500, 1, 100, 72, "高 36000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        std::unique_ptr<TControl> grid(dynamic_cast<TControl*>(CreateComponent("TDBCtrlGrid", nullptr)));
        SetPropValue(grid.get(), "RowCount", c.rows);
        SetPropValue(grid.get(), "ColCount", c.cols);
        SetPropValue(grid.get(), "PanelWidth", c.panelWidth);
        SetPropValue(grid.get(), "PanelHeight", c.panelHeight);
        // Asks the control alone, with no view created, so an oversized grid is named before any
        // widget is made for it. An empty text means it can be shown; otherwise the text has to
        // contain the figures that break the limit.
        const QString problem = CtrlGridSizeProblem(grid.get());
        if (c.named)
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.named))) << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
}
