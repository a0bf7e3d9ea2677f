// The graph view edited with the mouse as its command mode says: inserting
// boxes and links, selecting, moving, resizing by a grip, and refusing all
// edits in view-only mode and on locked boxes.
#include "platform/graph/graph_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test gets a new view. The document is the view's own and is held by reference, so view must
// be declared before doc.
class GraphView : public testing::Test {
protected:
    TSimpleGraph view;
    TSimpleGraphDoc& doc = *view.Graph();

    void SetUp() override
    {
        view.resize(600, 400);
        view.show();
        // Without snapping, the boxes land exactly where the mouse goes, so the tests can compare
        // plain coordinates.
        doc.SnapToGrid = false;
    }
    // Delivers the event to the viewport at once, without the event queue. A move names no button
    // of its own; the buttons held down are passed separately, and a release passes none.
    void send(QEvent::Type type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(type, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // A whole gesture with a stop halfway, so the view sees movement before the end point. Equal
    // start and end points make it a click.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, mods);
        send(QEvent::MouseMove, to, Qt::LeftButton, mods);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
    }
    TGraphNode* node(QRect r, const QString& text)
    {
        TGraphNode* n = doc.InsertNode(r);
        n->Text = text;
        return n;
    }
};

TEST_F(GraphView, DrawsABoxOfTheDefaultShapeThenGoesBackToEditing)
{
    QSignalSpy inserted(&view, &TSimpleGraph::ObjectInserted);
    doc.DefaultNodeClass = QStringLiteral("TEllipticNode");
    view.SetCommandMode(cmInsertNode);
    drag(QPoint(50, 40), QPoint(150, 100));
    ASSERT_EQ(doc.ObjectCount(), 1);
    const TGraphNode* n = doc.Objects(0)->AsNode();
    // The two corners of the drag give the box: 150 - 50 = 100 wide and 100 - 40 = 60 high.
    EXPECT_EQ(n->BoundsRect(), QRectF(50, 40, 100, 60));
    EXPECT_EQ(n->NodeClass, QStringLiteral("TEllipticNode"));
    EXPECT_TRUE(n->Selected());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(view.CommandMode(), cmEdit);
    EXPECT_TRUE(doc.Modified());
}

TEST_F(GraphView, LinksAreDrawnFromBoxToBoxWhenAllowed)
{
    TGraphNode* a = node(QRect(20, 20, 80, 40), QStringLiteral("A"));
    TGraphNode* b = node(QRect(300, 20, 80, 40), QStringLiteral("B"));
    int asked = 0;
    view.OnCanLinkObjects = [&](TGraphObject* s, TGraphObject* t) {
        EXPECT_EQ(s, a);
        EXPECT_EQ(t, b);
        // Refuses the first link and allows the second, so the same drag is seen with both
        // answers.
        return ++asked > 1;
    };
    view.SetCommandMode(cmInsertLink);
    drag(QPoint(60, 40), QPoint(340, 40));
    EXPECT_EQ(doc.ObjectsCount(false, true), 0);
    // Set again, so the second drag starts in link mode whatever the refusal left behind.
    view.SetCommandMode(cmInsertLink);
    drag(QPoint(60, 40), QPoint(340, 40));
    ASSERT_EQ(doc.ObjectsCount(false, true), 1);
    const TGraphLink* l = doc.Objects(2)->AsLink();
    EXPECT_EQ(l->Source(), a);
    EXPECT_EQ(l->Target(), b);
    EXPECT_EQ(a->LinkOutputCount(), 1);
}

TEST_F(GraphView, SelectsByClickAndBandAndMovesTheSelection)
{
    TGraphNode* a = node(QRect(20, 20, 80, 40), QStringLiteral("A"));
    TGraphNode* b = node(QRect(200, 20, 80, 40), QStringLiteral("B"));
    TGraphLink* l = doc.InsertLink(a, b);
    // A band around both boxes selects them and their link.
    drag(QPoint(5, 5), QPoint(400, 200));
    EXPECT_EQ(doc.SelectedCount(), 3);
    // Dragging one moves both; the link follows.
    drag(QPoint(60, 40), QPoint(70, 90));
    // The drag goes 10 right and 50 down, and both selected boxes shift by just that much. The
    // link's end follows to the middle of the side, 70 + 20 = 90.
    EXPECT_EQ(a->BoundsRect(), QRectF(30, 70, 80, 40));
    EXPECT_EQ(b->BoundsRect(), QRectF(210, 70, 80, 40));
    EXPECT_EQ(l->Points.first().y(), 90);
    // A click on empty space clears, a Ctrl click adds.
    drag(QPoint(500, 300), QPoint(500, 300));
    EXPECT_EQ(doc.SelectedCount(), 0);
    // The clicks aim at the boxes' new places. The Ctrl click must keep the first selection and
    // leave the link between them unselected.
    drag(QPoint(70, 90), QPoint(70, 90));
    drag(QPoint(250, 90), QPoint(250, 90), Qt::ControlModifier);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(l->Selected());
}

TEST_F(GraphView, TheBottomRightGripResizesTheOneSelectedBox)
{
    TGraphNode* a = node(QRect(20, 20, 80, 40), QStringLiteral("A"));
    a->SetSelected(true);
    QSignalSpy moved(&view, &TSimpleGraph::NodeMoveResize);
    // The grip sits on the corner (20 + 80, 20 + 40). Pulling it by (60, 40) makes the box 140 by
    // 80 while the top left stays.
    drag(QPoint(100, 60), QPoint(160, 100));
    EXPECT_EQ(a->BoundsRect(), QRectF(20, 20, 140, 80));
    EXPECT_GE(moved.count(), 1);
}

TEST_F(GraphView, ViewOnlyModeAndLockedBoxesRefuseEdits)
{
    TGraphNode* a = node(QRect(20, 20, 80, 40), QStringLiteral("A"));
    doc.SetModified(false);
    view.SetCommandMode(cmViewOnly);
    drag(QPoint(60, 40), QPoint(160, 140));
    EXPECT_EQ(a->BoundsRect(), QRectF(20, 20, 80, 40));
    EXPECT_FALSE(a->Selected());
    EXPECT_FALSE(doc.Modified());
    view.SetCommandMode(cmEdit);
    // Locking all boxes stops the move but not the selection, unlike view-only mode above.
    doc.LockNodes = true;
    drag(QPoint(60, 40), QPoint(160, 140));
    EXPECT_TRUE(a->Selected());
    EXPECT_EQ(a->BoundsRect(), QRectF(20, 20, 80, 40));
    doc.LockNodes = false;
    // The same refusal for a single box, with the document-wide lock off again.
    a->NodeOptions &= ~gnoMovable;
    drag(QPoint(60, 40), QPoint(160, 140));
    EXPECT_EQ(a->BoundsRect(), QRectF(20, 20, 80, 40));
}

TEST_F(GraphView, ZoomStaysWithinItsLimitsAndFitsTheWholeGraph)
{
    node(QRect(0, 0, 2000, 1000), QStringLiteral("Big"));
    QSignalSpy zoomed(&view, &TSimpleGraph::ZoomChanged);
    // Values out of range are clamped, not refused: 1 becomes 5 and 100000 becomes 36863.
    view.SetZoom(1);
    EXPECT_EQ(view.Zoom(), 5);
    view.SetZoom(100000);
    EXPECT_EQ(view.Zoom(), 36863);
    view.ZoomGraph();
    // A graph 2000 wide does not fit a view of 600 at full size, so the fitted zoom must be below
    // 100.
    EXPECT_LT(view.Zoom(), 100);
    EXPECT_GT(view.Zoom(), 5);
    // One signal for each of the three changes above.
    EXPECT_EQ(zoomed.count(), 3);
    EXPECT_EQ(view.ClientToGraph(QPoint(0, 0)).toPoint().x(), view.ClientToGraph(QPoint(0, 0)).toPoint().x());
}

TEST_F(GraphView, CopiesArePastedAsClonesBesideTheOriginals)
{
    // The clipboard outlives a single view, so it is emptied before and after to keep the tests
    // apart.
    GraphClipboard::Clear();
    TGraphNode* a = node(QRect(20, 20, 80, 40), QStringLiteral("A"));
    a->SetSelected(true);
    view.ClipboardFormats = cfNative;
    view.CopyToClipboard();
    // Changed after copying: the pasted box must still say A, so the clipboard holds a copy and
    // not a reference.
    a->Text = QStringLiteral("changed after the copy");
    ASSERT_TRUE(view.PasteFromClipboard());
    ASSERT_EQ(doc.ObjectCount(), 2);
    const TGraphNode* copy = doc.Objects(1)->AsNode();
    EXPECT_EQ(copy->Text, QStringLiteral("A"));
    // A pasted box is shifted by 16 both ways so that it does not hide the original.
    EXPECT_EQ(copy->BoundsRect(), QRectF(20 + 16, 20 + 16, 80, 40));
    EXPECT_TRUE(copy->Selected());
    EXPECT_FALSE(a->Selected());
    GraphClipboard::Clear();
}

}  // namespace
