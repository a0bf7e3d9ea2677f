/*
 * Shows a graph document in a scrolling, zooming view and turns mouse gestures into changes of
 * that document. The display follows the document's signals: items_ maps objects to scene items,
 * which are added, refreshed and removed as the document reports. A press chooses a gesture and
 * stores it in drag_, moves either apply it at once or only preview it, and endDrag completes it
 * on release. Raw object pointers kept for a gesture have to be dropped when the document removes
 * or resets objects. The zoom percentage underlies the transform, the scene size and the hit
 * tolerances.
 */
#include "platform/graph/graph_view.h"
#include "platform/graph/graph_render.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Zoom limits in percent; 5 shows the graph at a twentieth of its size.
constexpr int kMinZoom = 5;
constexpr int kMaxZoom = 36863;
constexpr qreal kGrip = 3;  // half the size of a grip, in pixels

// One object on the scene: draws it and, when selected, its markers.
class GraphItem : public QGraphicsItem {
public:
    // The item owns neither pointer, so it has to be gone before its object is destroyed.
    GraphItem(TGraphObject* object, const TSimpleGraphDoc* doc) : object_(object), doc_(doc) {}
    QRectF boundingRect() const override
    {
        return ObjectPaintBounds(*object_).adjusted(-kGrip - 2, -kGrip - 2, kGrip + 2, kGrip + 2);
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        if (!object_->Visible)
            return;
        PaintGraphObject(*painter, *object_);
        if (!object_->Selected())
            return;
        // Grips are divided by the scale to keep their size on screen: at 200% g is 1.5, so a grip
        // of 3 units covers 6 pixels. The fallback of 1 avoids dividing by zero or a negative
        // scale.
        const qreal scale = painter->worldTransform().m11() > 0 ? painter->worldTransform().m11() : 1;
        const qreal g = kGrip / scale;
        painter->setPen(Qt::NoPen);
        painter->setBrush(doc_->MarkerColor);
        QList<QPointF> points;
        if (const TGraphNode* n = object_->AsNode())
            points = NodeGrips(n->BoundsRect());
        else
            points = QList<QPointF>(object_->AsLink()->Points.begin(), object_->AsLink()->Points.end());
        for (const QPointF& p : points)
            painter->drawRect(QRectF(p.x() - g, p.y() - g, 2 * g, 2 * g));
    }
    void refresh()
    {
        prepareGeometryChange();
        update();
    }

private:
    TGraphObject* object_;
    const TSimpleGraphDoc* doc_;
};

}  // namespace

// Lists the grips clockwise from the top left corner: 0 top left, 2 top right, 4 bottom right, 6
// bottom left, with the odd numbers on the edge centres. Resizing in mouseMoveEvent depends on
// these numbers, so the order must not change.
QList<QPointF> NodeGrips(const QRectF& r)
{
    return {r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),   QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
}

TSimpleGraph::TSimpleGraph(QWidget* parent) : QGraphicsView(parent)
{
    // Document and scene are children of the view and are deleted with it.
    doc_ = new TSimpleGraphDoc(this);
    scene_ = new QGraphicsScene(this);
    setScene(scene_);
    // Without anchors Qt does not shift the view on zooming or resizing; ZoomGraph sets the scroll
    // bars itself.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    // Moves have to arrive without a pressed button too, since MouseMovedTo reports the pointer at
    // all times.
    setMouseTracking(true);
    setDragMode(QGraphicsView::NoDrag);
    connect(doc_, &TSimpleGraphDoc::ObjectInserted, this, [this](TGraphObject* o) { addItem(o); });
    connect(doc_, &TSimpleGraphDoc::ObjectRemoving, this, [this](TGraphObject* o) {
        // An object may go in the middle of a gesture. A drag that depends on it is abandoned, and
        // its entries in the move maps are taken out, so that the next mouse move does not use a
        // dead pointer.
        if (o == dragLink_ || o == dragNode_ || o == linkSource_)
            drag_ = Drag::None, dragLink_ = nullptr, dragNode_ = nullptr, linkSource_ = nullptr;
        if (TGraphNode* n = o->AsNode())
            moveOrigins_.remove(n);
        else
            moveLinkOrigins_.remove(o->AsLink());
        removeItem(o);
    });
    connect(doc_, &TSimpleGraphDoc::ObjectChanged, this, [this](TGraphObject* o) {
        updateItem(o);
        emit ObjectChanged(o);
    });
    connect(doc_, &TSimpleGraphDoc::SelectionChanged, this, [this] { emit ObjectSelected(); });
    connect(doc_, &TSimpleGraphDoc::GraphChanged, this, [this] {
        updateSceneRect();
        emit GraphChanged();
    });
    // Resetting and Reset work as a pair: the items go while their objects still exist, and new
    // ones are built once the new content is in place.
    connect(doc_, &TSimpleGraphDoc::Resetting, this, [this] {
        drag_ = Drag::None;
        // The scene deletes its items here, so the pointers in items_ have to be forgotten right
        // after.
        scene_->clear();
        items_.clear();
    });
    connect(doc_, &TSimpleGraphDoc::Reset, this, [this] {
        drag_ = Drag::None;
        dragLink_ = nullptr;
        dragNode_ = nullptr;
        linkSource_ = nullptr;
        moveOrigins_.clear();
        moveLinkOrigins_.clear();
        rebuild();
    });
    updateSceneRect();
}

TSimpleGraph::~TSimpleGraph()
{
    // The items go before the document they draw.
    scene_->clear();
    items_.clear();
    // The document is deleted later, by the QObject base, when this view's members no longer
    // exist; its signals must not reach the handlers by then.
    disconnect(doc_, nullptr, this, nullptr);
}

void TSimpleGraph::rebuild()
{
    scene_->clear();
    items_.clear();
    for (int i = 0; i < doc_->ObjectCount(); ++i)
        addItem(doc_->Objects(i));
    updateSceneRect();
}

void TSimpleGraph::addItem(TGraphObject* object)
{
    auto* item = new GraphItem(object, doc_);
    scene_->addItem(item);
    items_.insert(object, item);
    // An object can enter anywhere in the stack, so every item gets its document index as z value
    // again. During a rebuild the later objects have no item yet, hence the null test.
    for (int i = 0; i < doc_->ObjectCount(); ++i)
        if (QGraphicsItem* it = items_.value(doc_->Objects(i)))
            it->setZValue(i);
}

void TSimpleGraph::removeItem(TGraphObject* object)
{
    if (QGraphicsItem* item = items_.take(object)) {
        // Removing an item from the scene hands it back to the caller, who has to delete it.
        scene_->removeItem(item);
        delete item;
    }
}

void TSimpleGraph::updateItem(TGraphObject* object)
{
    if (QGraphicsItem* item = items_.value(object))
        static_cast<GraphItem*>(item)->refresh();
}

// The scene covers at least the visible page from the origin, plus the objects with a margin. A
// viewport 800 pixels wide at 200% counts as 400 units, so this has to run again after zooming,
// resizing and changes to the graph.
void TSimpleGraph::updateSceneRect()
{
    const qreal scale = zoom_ / 100.0;
    QRectF r(0, 0, viewport()->width() / scale, viewport()->height() / scale);
    const QRectF bounds = doc_->GraphBounds(false);
    if (!bounds.isNull())
        r = r.united(bounds.adjusted(-8, -8, 8, 8));
    scene_->setSceneRect(r);
}

void TSimpleGraph::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    updateSceneRect();
}

bool TSimpleGraph::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        TGraphObject* o = FindObjectAt(mapToScene(help->pos()));
        QString hint = o ? o->Hint : QString();
        // The pair has to be replaced first; the other way round, "\r\n" would become two line
        // breaks.
        hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

void TSimpleGraph::SetCommandMode(TGraphCommandMode mode)
{
    if (mode_ == mode)
        return;
    mode_ = mode;
    // Changing the mode abandons a running gesture without completing it. endDrag comes here too,
    // to return to cmEdit after an insertion.
    drag_ = Drag::None;
    if (mode == cmViewOnly)
        doc_->ClearSelection();
    viewport()->setCursor(mode == cmPan ? Qt::OpenHandCursor
                          : (mode == cmInsertNode || mode == cmInsertLink) ? Qt::CrossCursor
                                                                           : Qt::ArrowCursor);
    emit CommandModeChanged();
}

void TSimpleGraph::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == zoom_)
        return;
    // zoom_ is set first because updateSceneRect reads it.
    zoom_ = zoom;
    setTransform(QTransform::fromScale(zoom / 100.0, zoom / 100.0));
    updateSceneRect();
    emit ZoomChanged();
}

void TSimpleGraph::ZoomGraph()
{
    const QRectF bounds = doc_->GraphBounds();
    if (bounds.isNull() || bounds.width() <= 0 || bounds.height() <= 0)
        return;
    const QRectF area = bounds.adjusted(-8, -8, 8, 8);
    // The tighter direction decides. An area of 1000 by 500 in a viewport of 800 by 600 gives 0.8
    // and 1.2, so the zoom becomes 80%. Rounding down keeps the area from outgrowing the viewport.
    const qreal scale = std::min(viewport()->width() / area.width(), viewport()->height() / area.height());
    SetZoom(int(std::floor(scale * 100)));
    // The positions use zoom_ rather than `scale`, because SetZoom may have clamped the value as
    // well as rounded it.
    horizontalScrollBar()->setValue(int(area.left() * zoom_ / 100.0 - scene_->sceneRect().left() * zoom_ / 100.0));
    verticalScrollBar()->setValue(int(area.top() * zoom_ / 100.0 - scene_->sceneRect().top() * zoom_ / 100.0));
}

void TSimpleGraph::SetShowGrid(bool show)
{
    showGrid_ = show;
    // Grid and colour belong to the background, which the view may hold in a cache.
    resetCachedContent();
    viewport()->update();
}

void TSimpleGraph::SetFixedScrollBars(bool fixed)
{
    fixedScrollBars_ = fixed;
    const Qt::ScrollBarPolicy policy = fixed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TSimpleGraph::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    resetCachedContent();
    viewport()->update();
}

bool TSimpleGraph::ScrollBarShown() const
{
    // A bar with an empty range has nothing to scroll; fixed bars count as shown in any case.
    return horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum() ||
           verticalScrollBar()->maximum() > verticalScrollBar()->minimum() || fixedScrollBars_;
}

QPointF TSimpleGraph::ClientToGraph(const QPoint& p) const { return mapToScene(p); }

QPointF TSimpleGraph::CursorPos() const { return mapToScene(viewport()->mapFromGlobal(QCursor::pos())); }

// Four screen pixels in graph units: 2 at 200%, 8 at 50%, so hitting something is equally easy at
// each zoom.
qreal TSimpleGraph::tolerance() const { return 4.0 * 100.0 / zoom_; }

// Searches from the last object to the first, because later ones are painted on top. Links are
// thin and get the tolerance, while nodes must be hit exactly.
TGraphObject* TSimpleGraph::FindObjectAt(const QPointF& p) const
{
    for (int i = doc_->ObjectCount() - 1; i >= 0; --i) {
        TGraphObject* o = doc_->Objects(i);
        if (!o->Visible)
            continue;
        if (TGraphLink* l = o->AsLink(); l && l->ContainsPoint(p, tolerance()))
            return o;
        if (TGraphNode* n = o->AsNode(); n && n->ContainsPoint(p))
            return o;
    }
    return nullptr;
}

// Unlike FindObjectAt this looks past links, so a link end can be dropped on a node that another
// link crosses.
TGraphNode* TSimpleGraph::nodeAt(const QPointF& p) const
{
    for (int i = doc_->ObjectCount() - 1; i >= 0; --i)
        if (TGraphNode* n = doc_->Objects(i)->AsNode(); n && n->Visible && n->ContainsPoint(p))
            return n;
    return nullptr;
}

QPointF TSimpleGraph::snapped(const QPointF& p) const
{
    if (!doc_->SnapToGrid || doc_->GridSize <= 0)
        return p;
    const qreal g = doc_->GridSize;
    // With a grid of 10, the point (14, 26) goes to (10, 30). Halves round away from zero, so 15
    // becomes 20 and -15 becomes -20.
    return QPointF(std::round(p.x() / g) * g, std::round(p.y() / g) * g);
}

int TSimpleGraph::gripAt(const TGraphNode* node, const QPointF& p) const
{
    const QList<QPointF> grips = NodeGrips(node->BoundsRect());
    // The first match wins, so on a very small node, where grips overlap, the lower number is
    // taken.
    for (int i = 0; i < grips.size(); ++i)
        if (std::abs(grips[i].x() - p.x()) <= tolerance() && std::abs(grips[i].y() - p.y()) <= tolerance())
            return i;
    return -1;
}

void TSimpleGraph::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, transparent_ ? palette().window().color() : doc_->Color);
    if (!showGrid_ || doc_->GridSize <= 0)
        return;
    const qreal g = doc_->GridSize;
    // Dots less than 3 pixels apart would merge into a tint and take long to draw. A grid of 8 at
    // 30% comes to 2.4 pixels and is left out.
    if (g * zoom_ / 100.0 < 3)
        return;
    // A pen of width 0 stays one pixel wide at every zoom.
    painter->setPen(QPen(doc_->GridColor, 0));
    // Starting at the grid line at or before the edge keeps the dots in place whichever strip is
    // repainted: with a grid of 10, an edge at 23 starts at 20 and one at -3 starts at -10.
    const qreal left = std::floor(rect.left() / g) * g, top = std::floor(rect.top() / g) * g;
    QVector<QPointF> dots;
    for (qreal x = left; x < rect.right(); x += g)
        for (qreal y = top; y < rect.bottom(); y += g)
            dots << QPointF(x, y);
    painter->drawPoints(dots.constData(), int(dots.size()));
}

// Draws only the outline of a gesture in progress; the new node or link does not exist until
// endDrag creates it.
void TSimpleGraph::drawForeground(QPainter* painter, const QRectF&)
{
    if (drag_ == Drag::Band || drag_ == Drag::NewNode) {
        painter->setPen(QPen(doc_->MarkerColor, 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        // Snapped as endDrag will snap it, so that the outline matches the node to come.
        const QPointF end = drag_ == Drag::NewNode ? snapped(dragNow_) : dragNow_;
        painter->drawRect(QRectF(dragStart_, end).normalized());
    } else if (drag_ == Drag::NewLink) {
        painter->setPen(QPen(doc_->MarkerColor, 0, Qt::DashLine));
        painter->drawLine(linkSource_ ? linkSource_->Center() : dragStart_, dragNow_);
    }
}

void TSimpleGraph::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const QPointF p = mapToScene(event->position().toPoint());
    // Start and current point begin equal, so a click without a move leaves no stale outline from
    // an earlier drag.
    dragStart_ = dragNow_ = p;
    dragMoved_ = false;
    switch (mode_) {
    case cmViewOnly: return;
    case cmPan:
        drag_ = Drag::Pan;
        panLast_ = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    case cmInsertNode: drag_ = Drag::NewNode; dragStart_ = snapped(p); return;
    case cmInsertLink:
        drag_ = Drag::NewLink;
        // This may be null: the link then starts at a free point.
        linkSource_ = nodeAt(p);
        return;
    case cmEdit: break;
    }
    // Grips and link points are tested before the objects themselves, since they can lie outside
    // their object or under another one.
    const QList<TGraphObject*> selected = doc_->SelectedObjects();
    // A grip of the one selected node resizes it.
    if (selected.size() == 1 && selected.first()->IsNode() && !doc_->LockNodes) {
        TGraphNode* n = selected.first()->AsNode();
        const int grip = gripAt(n, p);
        if (grip >= 0 && (n->NodeOptions & gnoResizable)) {
            drag_ = Drag::Resize;
            dragNode_ = n;
            dragGrip_ = grip;
            // The bounds at the press are kept, and each move works from them instead of from the
            // last step.
            dragRect_ = QRect(n->Left, n->Top, n->Width, n->Height);
            return;
        }
    }
    // A point of a selected link moves it.
    if (!doc_->LockLinks)
        for (TGraphObject* o : selected)
            if (TGraphLink* l = o->AsLink()) {
                const int index = l->PointIndexAt(p, tolerance());
                if (index < 0)
                    continue;
                const bool first = index == 0, last = index == l->PointCount() - 1;
                // A fixed point cannot be dragged; the search goes on with the next selected link.
                if ((first && (l->LinkOptions & gloFixedStartPoint)) || (last && (l->LinkOptions & gloFixedEndPoint)) ||
                    (!first && !last && (l->LinkOptions & gloFixedBreakPoints)))
                    continue;
                drag_ = Drag::Point;
                dragLink_ = l;
                dragPoint_ = index;
                return;
            }
    TGraphObject* hit = FindObjectAt(p);
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (hit && (hit->Options & goSelectable)) {
        // With Ctrl or Shift the press switches this object alone. Without them it replaces the
        // selection, unless the object is already part of it, so that a selected group can be
        // dragged by any of its members.
        if (toggle) {
            hit->SetSelected(!hit->Selected());
        } else if (!hit->Selected()) {
            doc_->ClearSelection();
            hit->SetSelected(true);
        }
        // The press has just deselected the object, so there is nothing to drag.
        if (!hit->Selected())
            return;
        drag_ = Drag::Move;
        moveOrigins_.clear();
        moveLinkOrigins_.clear();
        // Filled before the links are looked at, as they ask which nodes will move.
        QSet<TGraphNode*> moving;
        if (!doc_->LockNodes)
            for (TGraphObject* o : doc_->SelectedObjects())
                if (TGraphNode* n = o->AsNode(); n && (n->NodeOptions & gnoMovable)) {
                    moveOrigins_.insert(n, QPoint(n->Left, n->Top));
                    moving.insert(n);
                }
        // Links move along when both their ends move (or they are free and selected).
        if (!doc_->LockLinks)
            for (int i = 0; i < doc_->ObjectCount(); ++i)
                if (TGraphLink* l = doc_->Objects(i)->AsLink()) {
                    const bool startMoves = l->Source() ? moving.contains(l->Source()) : l->Selected();
                    const bool endMoves = l->Target() ? moving.contains(l->Target()) : l->Selected();
                    if (startMoves && endMoves && !(l->LinkOptions & gloFixedBreakPoints))
                        moveLinkOrigins_.insert(l, l->Points);
                }
        return;
    }
    // With Ctrl or Shift the old selection stays, and the band adds to it. An object that is not
    // selectable also ends up here, so a band can be started on top of it.
    if (!toggle)
        doc_->ClearSelection();
    drag_ = Drag::Band;
}

void TSimpleGraph::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = mapToScene(event->position().toPoint());
    emit MouseMovedTo(p);
    if (drag_ == Drag::None) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    dragNow_ = p;
    // Once the pointer has gone more than about 2 pixels, this stays true for the whole gesture. A
    // slightly shaky click moves nothing, yet an object can still be dragged back to where it
    // began.
    dragMoved_ = dragMoved_ || QLineF(dragStart_, p).length() > tolerance() / 2;
    switch (drag_) {
    case Drag::Pan: {
        // Panning works in viewport pixels because scene coordinates under the pointer shift with
        // every scroll.
        const QPoint now = event->position().toPoint();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (now.x() - panLast_.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (now.y() - panLast_.y()));
        panLast_ = now;
        return;
    }
    case Drag::Move: {
        if (!dragMoved_)
            return;
        // Both points are snapped before subtracting, so the step is a whole number of grid cells
        // and an object off the grid keeps its offset. With a grid of 10, going from 14 to 27
        // gives 20, and a node at 3 moves to 23.
        const QPointF delta = snapped(p) - snapped(dragStart_);
        doc_->BeginUpdate();
        // Each position is the origin plus the whole distance, so rounding does not add up over
        // many moves.
        for (auto it = moveOrigins_.begin(); it != moveOrigins_.end(); ++it)
            it.key()->SetBounds(it.value().x() + int(delta.x()), it.value().y() + int(delta.y()), it.key()->Width,
                                it.key()->Height);
        // Links follow after the nodes, so that UpdateEnds works with the nodes' new bounds.
        for (auto it = moveLinkOrigins_.begin(); it != moveLinkOrigins_.end(); ++it) {
            it.key()->Points = it.value().translated(delta);
            it.key()->UpdateEnds();
            it.key()->Changed();
        }
        doc_->EndUpdate();
        if (moveOrigins_.size() == 1)
            emit NodeMoveResize(moveOrigins_.begin().key());
        return;
    }
    case Drag::Resize: {
        // Edges as left, top, right and bottom (right and bottom exclusive).
        int l = dragRect_.left(), t = dragRect_.top();
        // QRect::right() is one less than left plus width, so the edges are worked out from the
        // sizes.
        int r = l + dragRect_.width(), b = t + dragRect_.height();
        const QPoint q = snapped(p).toPoint();
        const int grip = dragGrip_;
        // The grip numbers are those of NodeGrips. A corner such as 0 appears in two of the tests
        // and so moves two edges.
        if (grip == 0 || grip == 6 || grip == 7)
            l = q.x();
        if (grip == 2 || grip == 3 || grip == 4)
            r = q.x();
        if (grip == 0 || grip == 1 || grip == 2)
            t = q.y();
        if (grip == 4 || grip == 5 || grip == 6)
            b = q.y();
        // Dragging an edge past the opposite one turns the node over: with edges 100 and 200, the
        // left grip pulled to 250 gives 200 to 250. The next move starts from dragRect_ again, so
        // the grip number stays right.
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
        dragNode_->SetBounds(l, t, std::max(r - l, 4), std::max(b - t, 4));
        emit NodeMoveResize(dragNode_);
        return;
    }
    case Drag::Point:
        // The point is written straight into the link, so Changed() has to report it.
        dragLink_->Points[dragPoint_] = snapped(p);
        dragLink_->UpdateEnds();
        dragLink_->Changed();
        return;
    // Bands and new objects change nothing in the document yet; only their outline is redrawn.
    default: viewport()->update(); return;
    }
}

void TSimpleGraph::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    endDrag(mapToScene(event->position().toPoint()));
}

void TSimpleGraph::endDrag(const QPointF& p)
{
    const Drag drag = drag_;
    // The gesture ends before its result is applied, so the signals sent below find no drag in
    // progress.
    drag_ = Drag::None;
    viewport()->update();
    switch (drag) {
    case Drag::Pan: viewport()->setCursor(Qt::OpenHandCursor); break;
    case Drag::Band: {
        const QRectF band = QRectF(dragStart_, p).normalized();
        // A band this small in both directions is taken as a click on empty space.
        if (band.width() < 2 && band.height() < 2)
            break;
        doc_->BeginUpdate();
        for (int i = 0; i < doc_->ObjectCount(); ++i) {
            TGraphObject* o = doc_->Objects(i);
            // Only objects lying wholly inside the band are selected.
            if (o->Visible && (o->Options & goSelectable) && band.contains(o->BoundsRect()))
                o->SetSelected(true);
        }
        doc_->EndUpdate();
        break;
    }
    case Drag::NewNode: {
        QRect r = QRectF(dragStart_, snapped(p)).normalized().toRect();
        // A click or a tiny drag gives a node of 96 by 48 at the starting point instead of one too
        // small to use.
        if (r.width() < 8 || r.height() < 8)
            r = QRect(dragStart_.toPoint(), QSize(96, 48));
        doc_->ClearSelection();
        TGraphNode* n = doc_->InsertNode(r, doc_->DefaultNodeClass);
        // Told before it is selected: the window styles a new object from
        // its format commands, which a selection sets from the object.
        emit ObjectInserted(n);
        n->SetSelected(true);
        SetCommandMode(cmEdit);
        break;
    }
    case Drag::NewLink: {
        TGraphNode* target = nodeAt(p);
        TGraphNode* source = linkSource_;
        // Cleared before the early exits below, so that no later gesture starts from this node.
        linkSource_ = nullptr;
        // A link released on the node it came from is dropped.
        if (source && target == source)
            break;
        // With both ends free, a distance under 8 counts as an accidental click.
        if (!source && !target && QLineF(dragStart_, p).length() < 8)
            break;
        // The callback is asked only when there is a node at both ends; when it is not set,
        // linking is allowed.
        if (source && target && OnCanLinkObjects && !OnCanLinkObjects(source, target))
            break;
        QPolygonF points({dragStart_, p});
        doc_->ClearSelection();
        TGraphLink* l = doc_->InsertLink(points, source, target);
        emit ObjectInserted(l);
        // Selected only after ObjectInserted, as for a node.
        l->SetSelected(true);
        SetCommandMode(cmEdit);
        break;
    }
    case Drag::Point: {
        TGraphLink* l = dragLink_;
        dragLink_ = nullptr;
        const bool first = dragPoint_ == 0, last = dragPoint_ == l->PointCount() - 1;
        // An inner point is already where the last move put it; only the ends can be attached to a
        // node.
        if (!first && !last)
            break;
        if ((first && (l->LinkOptions & gloFixedAnchorStartPoint)) || (last && (l->LinkOptions & gloFixedAnchorEndPoint)))
        {
            l->UpdateEnds();
            l->Changed();
            break;
        }
        TGraphNode* n = nodeAt(p);
        // The node at the far end is needed because a link may not be hooked to the same node
        // twice.
        TGraphNode* other = first ? l->Target() : l->Source();
        TGraphNode* current = first ? l->Source() : l->Target();
        if (n && n != current && n != other && (n->Options & goLinkable)) {
            // Without a callback the node is accepted; a refusal leaves the link attached as
            // before.
            if (!OnCanHookLink || OnCanHookLink(l, dragPoint_, n)) {
                if (first)
                    l->SetSource(n);
                else
                    l->SetTarget(n);
            } else {
                l->UpdateEnds();
                l->Changed();
            }
        } else if (!n && current) {
            // Dragged off its node: the end becomes a free point.
            if (first)
                l->SetSource(nullptr);
            else
                l->SetTarget(nullptr);
            l->Points[dragPoint_] = snapped(p);
            l->Changed();
        } else {
            // The attachment stays as it was: the end was dropped on its own node, on the far
            // end's node, on one that is not linkable, or was free and still is.
            l->UpdateEnds();
            l->Changed();
        }
        break;
    }
    default: break;
    }
    // These hold raw pointers for one gesture only and are let go with it.
    dragNode_ = nullptr;
    moveOrigins_.clear();
    moveLinkOrigins_.clear();
}

void TSimpleGraph::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends another release after a double click; with no drag set, it does not reach endDrag.
    drag_ = Drag::None;
    // The signal carries null when the click hit no object.
    emit DoubleClicked(FindObjectAt(mapToScene(event->position().toPoint())));
}

void TSimpleGraph::wheelEvent(QWheelEvent* event)
{
    const int step = event->angleDelta().y() < 0 ? 50 : -50;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
    event->accept();
}

void TSimpleGraph::contextMenuEvent(QContextMenuEvent* event)
{
    // Kept in graph coordinates before the menu opens.
    popupPos_ = mapToScene(event->pos());
    TGraphObject* hit = mode_ == cmViewOnly ? nullptr : FindObjectAt(popupPos_);
    // The menu's commands act on the selection, so an unselected object is selected first; a hit
    // inside a selected group leaves the group as it is.
    if (hit && (hit->Options & goSelectable) && !hit->Selected()) {
        doc_->ClearSelection();
        hit->SetSelected(true);
    }
    QMenu* menu = hit ? ObjectsPopup : DesignerPopup;
    if (menu)
        menu->exec(event->globalPos());
}

void TSimpleGraph::CopyToClipboard()
{
    const QByteArray stream = doc_->SaveToStream(true);
    if (ClipboardFormats & cfNative)
        GraphClipboard::SetData(stream);
    if (!(ClipboardFormats & (cfBitmap | cfMetafile)))
        return;
    // The pictures come from a temporary document loaded from the copied stream, so they show the
    // selected objects only. The stream carries no background colour, so that is copied
    // separately.
    TSimpleGraphDoc selection;
    selection.Color = doc_->Color;
    selection.LoadFromStream(stream);
    auto* mime = new QMimeData;
    if (ClipboardFormats & cfBitmap)
        mime->setImageData(GraphToImage(selection));
    if (ClipboardFormats & cfMetafile)
        mime->setData(QStringLiteral("image/svg+xml"), GraphToSvg(selection));
    // The clipboard takes ownership of the data and replaces its old contents, so both picture
    // formats have to travel in one object.
    QApplication::clipboard()->setMimeData(mime);
}

bool TSimpleGraph::PasteFromClipboard()
{
    if (!GraphClipboard::HasData())
        return false;
    // Two grid cells, so copies stay on the grid and do not hide the originals: a grid of 8 gives
    // 16. Without a grid the shift is 8.
    const qreal offset = std::max(doc_->GridSize, 4) * 2;
    // The copies keep their own fonts and alignment: they are clones, not new objects.
    doc_->MergeFromStream(GraphClipboard::Data(), QPointF(offset, offset));
    return true;
}
