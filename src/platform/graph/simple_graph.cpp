/*
 * Implements a graph document that owns nodes and links in one list, ordered from back to front.
 * An edit to an object ends in Changed(), which passes through its owner to the document's
 * signals; an object without an owner stays silent. GraphChanged is held back between BeginUpdate
 * and EndUpdate, so a batch of edits is reported once. Links point directly at their nodes, and
 * UpdateEnds recomputes hooked ends from the node outlines whenever a node's bounds or a link's
 * shape changes. Streams are read into a separate list before the document takes the objects over.
 */
#include "platform/graph/simple_graph.h"

#include "platform/files/whole_file.h"

#include <QFile>
#include <QLineF>
#include <QTransform>
#include <QtMath>
#include <algorithm>

// ---------------------------------------------------------------- classes

const QStringList& RegisteredNodeClasses()
{
    // The position in this list picks the shape in TGraphNode::Outline (2 is the ellipse, 3 the
    // triangle), and InsertNode falls back to the first entry. Reordering the names would change
    // the shapes; a new class needs its own case there unless it is a rectangle.
    static const QStringList classes{
        QStringLiteral("TRectangularNode"), QStringLiteral("TRoundRectangularNode"), QStringLiteral("TEllipticNode"),
        QStringLiteral("TTriangularNode"),  QStringLiteral("TRhomboidalNode"),       QStringLiteral("TPentagonalNode"),
        QStringLiteral("THexagonalNode")};
    return classes;
}

// For example, "TRoundRectangularNode" loses its first letter, is split into "Round Rectangular
// Node" and ends as "Round Rectangular".
QString NodeClassDisplayName(const QString& className)
{
    // Without the leading "T", a blank before every later capital, the first
    // " Node" removed.
    QString name;
    const QString bare = className.mid(1);
    for (int i = 0; i < bare.size(); ++i) {
        if (i > 0 && bare[i].isUpper())
            name += QLatin1Char(' ');
        name += bare[i];
    }
    // The blank is part of the search, so a bare "Node" at the start of the name is kept.
    const int node = name.indexOf(QLatin1String(" Node"));
    if (node >= 0)
        name.remove(node, 5);
    return name;
}

// ---------------------------------------------------------------- objects

TGraphNode* TGraphObject::AsNode() { return IsNode() ? static_cast<TGraphNode*>(this) : nullptr; }
TGraphLink* TGraphObject::AsLink() { return IsLink() ? static_cast<TGraphLink*>(this) : nullptr; }

void TGraphObject::SetSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    // The signals are emitted directly, not through Changed(), so selecting an object does not
    // mark the document as modified.
    if (owner_) {
        emit owner_->ObjectChanged(this);
        emit owner_->SelectionChanged();
    }
}

void TGraphObject::Changed()
{
    if (owner_)
        owner_->objectChanged(this);
}

void TGraphObject::BringToFront()
{
    if (owner_)
        owner_->BringToFront(this);
}

void TGraphObject::SendToBack()
{
    if (owner_)
        owner_->SendToBack(this);
}

// A true result means the document has destroyed this object, so the caller must not use it again.
bool TGraphObject::Delete() { return owner_ && owner_->DeleteObject(this); }

TGraphNode::TGraphNode() { Brush.Color = Qt::white; }

// Moves and resizes the node, then lets the links at either end follow. The fields must be set
// before the links are updated, because UpdateEnds reads the outline built from them.
void TGraphNode::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    // A size of zero or less becomes 1, so the outline keeps an area.
    Width = std::max(width, 1);
    Height = std::max(height, 1);
    if (owner_)
        for (int i = 0; i < owner_->ObjectCount(); ++i)
            if (TGraphLink* l = owner_->Objects(i)->AsLink(); l && (l->Source() == this || l->Target() == this)) {
                l->UpdateEnds();
                l->Changed();
            }
    Changed();
}

QPolygonF TGraphNode::Outline() const
{
    const qreal x = Left, y = Top, w = Width, h = Height;
    // Turns fractions of the bounds into graph coordinates: with Left 10 and Width 100, a fraction
    // of 0.5 gives x = 60.
    auto at = [&](qreal fx, qreal fy) { return QPointF(x + fx * w, y + fy * h); };
    // Indexes 0 and 1, and the -1 of an unknown class, all take the default rectangle. Hit tests
    // and link ends on a rounded node therefore use square corners.
    const int shape = int(RegisteredNodeClasses().indexOf(NodeClass));
    switch (shape) {
    case 2: {
        QPolygonF p;
        // The ellipse is approximated by 48 points, one every 7.5 degrees, starting at the middle
        // of the right side.
        for (int i = 0; i < 48; ++i) {
            const qreal a = 2 * M_PI * i / 48;
            p << QPointF(x + w / 2 + w / 2 * qCos(a), y + h / 2 + h / 2 * qSin(a));
        }
        return p;
    }
    case 3: return QPolygonF({at(0.5, 0), at(1, 1), at(0, 1)});
    case 4: return QPolygonF({at(0.5, 0), at(1, 0.5), at(0.5, 1), at(0, 0.5)});
    case 5: return QPolygonF({at(0.5, 0), at(1, 0.38), at(0.81, 1), at(0.19, 1), at(0, 0.38)});
    case 6: return QPolygonF({at(0.25, 0), at(0.75, 0), at(1, 0.5), at(0.75, 1), at(0.25, 1), at(0, 0.5)});
    default: return QPolygonF({at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
    }
}

bool TGraphNode::ContainsPoint(const QPointF& p) const { return Outline().containsPoint(p, Qt::OddEvenFill); }

// Finds where the line from the centre to the given point leaves the outline. With the centre at
// (50, 20) and a right edge at x = 100, aiming at (250, 20) gives (100, 20).
QPointF TGraphNode::BorderPoint(const QPointF& toward) const
{
    const QPointF c = Center();
    const QLineF ray(c, toward);
    const QPolygonF outline = Outline();
    QPointF best = c;
    qreal bestLength = -1;
    for (int i = 0; i < outline.size(); ++i) {
        // The outline does not repeat its first point, so the modulo supplies the closing edge.
        const QLineF edge(outline[i], outline[(i + 1) % outline.size()]);
        QPointF hit;
        // The crossing must lie within both segments. If the target point is inside the outline
        // nothing matches, and the centre is returned.
        if (ray.intersects(edge, &hit) != QLineF::BoundedIntersection)
            continue;
        const qreal length = QLineF(c, hit).length();
        // The farthest crossing wins. Starting from -1 lets even a crossing at the centre itself
        // count.
        if (length > bestLength) {
            best = hit;
            bestLength = length;
        }
    }
    return best;
}

// Collects the links in document order by scanning the whole list. A link from a node to itself
// appears in both directions, and a node without an owner has none.
QList<TGraphLink*> TGraphNode::Links(bool incoming) const
{
    QList<TGraphLink*> out;
    for (int i = 0; owner_ && i < owner_->ObjectCount(); ++i)
        if (TGraphLink* l = owner_->Objects(i)->AsLink(); l && (incoming ? l->Target() : l->Source()) == this)
            out << l;
    return out;
}

int TGraphNode::LinkOutputCount() const { return int(Links(false).size()); }
// value() gives nullptr for an index out of range. The list is built anew on every call, so an
// index can refer to another link after a deletion or a change of stacking order.
TGraphLink* TGraphNode::LinkOutputs(int index) const { return Links(false).value(index); }
int TGraphNode::LinkInputCount() const { return int(Links(true).size()); }
TGraphLink* TGraphNode::LinkInputs(int index) const { return Links(true).value(index); }

TGraphLink::TGraphLink() { Brush.Color = Qt::black; }

// Passing nullptr unhooks the end; if the link has its two points, the end then stays where it
// was.
void TGraphLink::SetSource(TGraphNode* node)
{
    source_ = node;
    UpdateEnds();
    Changed();
}

void TGraphLink::SetTarget(TGraphNode* node)
{
    target_ = node;
    UpdateEnds();
    Changed();
}

void TGraphLink::UpdateEnds()
{
    // Too few points to draw a line: build one between the node centres. A missing target is
    // placed 40 to the right, so a link with no nodes and no points runs from (0, 0) to (40, 0).
    if (Points.size() < 2) {
        QPointF a = source_ ? source_->Center() : (Points.isEmpty() ? QPointF() : Points.first());
        QPointF b = target_ ? target_->Center() : a + QPointF(40, 0);
        Points = QPolygonF({a, b});
    }
    if (source_) {
        // The end aims at the nearest break point or, on a straight link, at the other node's
        // centre. Using the centre instead of the other end point keeps the result independent of
        // which end is updated first.
        const QPointF next = Points.size() > 2 ? Points[1] : (target_ ? target_->Center() : Points.last());
        Points[0] = source_->BorderPoint(next);
    }
    if (target_) {
        const QPointF prev = Points.size() > 2 ? Points[Points.size() - 2] : (source_ ? source_->Center() : Points.first());
        Points[Points.size() - 1] = target_->BorderPoint(prev);
    }
}

QRectF TGraphLink::BoundsRect() const
{
    QRectF r = Points.boundingRect();
    // The larger end mark plus the pen width is added on all sides: sizes 6 and 10 with a pen of 2
    // widen the bounds by 12.
    const qreal mark = std::max(BeginSize, EndSize) + Pen.Width;
    return r.adjusted(-mark, -mark, mark, mark);
}

// Returns the first point within the tolerance, not the nearest one, or -1.
int TGraphLink::PointIndexAt(const QPointF& p, qreal tolerance) const
{
    for (int i = 0; i < Points.size(); ++i)
        if (QLineF(Points[i], p).length() <= tolerance)
            return i;
    return -1;
}

namespace {
qreal distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const qreal len2 = d.x() * d.x() + d.y() * d.y();
    // A segment of no length would divide by zero below, so it is measured as a point.
    if (len2 <= 0)
        return QLineF(p, a).length();
    // t is the place of the nearest point along the segment, held between its ends. For a segment
    // from (0, 0) to (10, 0), the point (4, 3) gives t = 0.4 and distance 3, while (14, 3) is
    // clamped to t = 1 and gives distance 5.
    const qreal t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0);
    return QLineF(p, a + t * d).length();
}
}  // namespace

// Index i means the segment between points i and i + 1; where several are close enough, the lowest
// index is returned.
int TGraphLink::SegmentIndexAt(const QPointF& p, qreal tolerance) const
{
    for (int i = 0; i + 1 < Points.size(); ++i)
        if (distanceToSegment(p, Points[i], Points[i + 1]) <= tolerance)
            return i;
    return -1;
}

bool TGraphLink::ContainsPoint(const QPointF& p, qreal tolerance) const
{
    // Half the pen width is added so that a thick line can be hit across its whole width:
    // tolerance 3 with a pen of 4 reaches 5 from the middle.
    return SegmentIndexAt(p, tolerance + Pen.Width / 2.0) >= 0;
}

// The two end points are excluded, so removing break points leaves a link with at least two
// points. The range test also rejects an index of -1.
bool TGraphLink::CanRemovePoint(int index) const
{
    return index > 0 && index < Points.size() - 1 && !(LinkOptions & gloFixedBreakPoints);
}

bool TGraphLink::AddBreakPoint(const QPointF& p, qreal tolerance)
{
    if (LinkOptions & gloFixedBreakPoints)
        return false;
    const int segment = SegmentIndexAt(p, tolerance);
    if (segment < 0)
        return false;
    // Inserting after the segment's first point keeps the path in order: a hit on segment 1
    // becomes point 2.
    Points.insert(segment + 1, p);
    // The new point may now be the neighbour of a hooked end, which then has to aim at it.
    UpdateEnds();
    Changed();
    return true;
}

bool TGraphLink::RemovePoint(int index)
{
    if (!CanRemovePoint(index))
        return false;
    Points.remove(index);
    UpdateEnds();
    Changed();
    return true;
}

bool TGraphLink::CanMove() const
{
    // Something moves when a break point may move or an end is free.
    const bool breakPoints = Points.size() > 2 && !(LinkOptions & gloFixedBreakPoints);
    // A hooked end does not count as free, since its place follows from its node.
    const bool freeStart = !source_ && !(LinkOptions & gloFixedStartPoint);
    const bool freeEnd = !target_ && !(LinkOptions & gloFixedEndPoint);
    return breakPoints || freeStart || freeEnd;
}

void TGraphLink::Reverse()
{
    std::swap(source_, target_);
    // The points must be reversed together with the nodes, or each end would be pulled to the node
    // at the opposite side while the break points kept their old order.
    std::reverse(Points.begin(), Points.end());
    UpdateEnds();
    Changed();
}

namespace {
// Moves the points a transformation may move: break points unless fixed,
// free ends unless fixed.
void transformPoints(TGraphLink& link, const QTransform& t)
{
    for (int i = 0; i < link.Points.size(); ++i) {
        const bool first = i == 0, last = i == link.Points.size() - 1;
        // Hooked ends are left out here; UpdateEnds places them after the loop, when their
        // neighbours have moved.
        if (first && (link.Source() || (link.LinkOptions & gloFixedStartPoint)))
            continue;
        if (last && (link.Target() || (link.LinkOptions & gloFixedEndPoint)))
            continue;
        if (!first && !last && (link.LinkOptions & gloFixedBreakPoints))
            continue;
        link.Points[i] = t.map(link.Points[i]);
    }
    link.UpdateEnds();
    link.Changed();
}

// The average of the points, not the middle of their bounds; an empty list gives (0, 0) instead of
// a division by zero.
QPointF centreOf(const QPolygonF& points)
{
    QPointF sum;
    for (const QPointF& p : points)
        sum += p;
    return points.isEmpty() ? sum : sum / qreal(points.size());
}
}  // namespace

void TGraphLink::Rotate(qreal angle)
{
    const QPointF c = centreOf(Points);
    QTransform t;
    // QTransform applies the last call to a point first: the centre goes to the origin, the turn
    // (in radians) happens there, and this translation brings it back.
    t.translate(c.x(), c.y());
    t.rotateRadians(angle);
    t.translate(-c.x(), -c.y());
    transformPoints(*this, t);
}

void TGraphLink::Scale(qreal factor)
{
    // The centre includes points that will not move. A movable point 10 away from it ends up 20
    // away with a factor of 2.
    const QPointF c = centreOf(Points);
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(factor, factor);
    t.translate(-c.x(), -c.y());
    transformPoints(*this, t);
}

QPointF TGraphLink::TextPoint() const
{
    if (Points.size() < 2)
        return Points.isEmpty() ? QPointF() : Points.first();
    qreal total = 0;
    for (int i = 0; i + 1 < Points.size(); ++i)
        total += QLineF(Points[i], Points[i + 1]).length();
    // A negative position means the middle; other values are a percentage of the length of the
    // whole path.
    const qreal fraction = TextPosition < 0 ? 0.5 : std::clamp(TextPosition, 0, 100) / 100.0;
    qreal want = total * fraction;
    for (int i = 0; i + 1 < Points.size(); ++i) {
        const QLineF seg(Points[i], Points[i + 1]);
        // With segments of 30 and 70 and position 50, 50 is wanted: the first segment uses up 30
        // and the text lands 20 into the second. The last segment accepts whatever is left, so
        // rounding cannot run past the end.
        if (want <= seg.length() || i + 2 == Points.size()) {
            const qreal t = seg.length() > 0 ? std::min(want / seg.length(), 1.0) : 0;
            QPointF p = seg.pointAt(t);
            if (TextSpacing != 0 && seg.length() > 0) {
                // Shifts the text at right angles to the line. On a link drawn from left to right,
                // a positive spacing moves it upwards, and reversing the link changes the side.
                const QLineF normal = seg.normalVector().unitVector();
                p += (normal.p2() - normal.p1()) * TextSpacing;
            }
            return p;
        }
        want -= seg.length();
    }
    return Points.last();
}

// ---------------------------------------------------------------- document

TSimpleGraphDoc::TSimpleGraphDoc(QObject* parent) : QObject(parent) {}

TSimpleGraphDoc::~TSimpleGraphDoc()
{
    // From here on, Changed() or Delete() on an object does nothing instead of reaching a document
    // that is going away.
    for (auto& o : objects_)
        o->owner_ = nullptr;
}

int TSimpleGraphDoc::ObjectsCount(bool nodes, bool links) const
{
    int n = 0;
    for (const auto& o : objects_)
        if ((o->IsNode() && nodes) || (o->IsLink() && links))
            ++n;
    return n;
}

int TSimpleGraphDoc::SelectedCount() const
{
    return int(std::count_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->Selected(); }));
}

QList<TGraphObject*> TSimpleGraphDoc::SelectedObjects() const
{
    QList<TGraphObject*> out;
    for (const auto& o : objects_)
        if (o->Selected())
            out << o.get();
    return out;
}

// Visits the objects from back to front until the callback returns false. Objects added during the
// walk are not visited.
void TSimpleGraphDoc::ForEachObject(const std::function<bool(TGraphObject*)>& f, bool selectedOnly)
{
    // A snapshot: the callback may delete the object it is given.
    QList<TGraphObject*> list;
    for (const auto& o : objects_)
        if (!selectedOnly || o->Selected())
            list << o.get();
    for (TGraphObject* o : list) {
        // The callback may also have removed later entries, as deleting a node takes its links
        // along. The pointer is compared but not followed until it is found in the list.
        const bool present =
            std::any_of(objects_.begin(), objects_.end(), [o](const auto& x) { return x.get() == o; });
        if (present && !f(o))
            break;
    }
}

void TSimpleGraphDoc::changed()
{
    // The modified flag is set at once, even during an update; the signal alone waits.
    modified_ = true;
    if (updating_ > 0) {
        pendingChange_ = true;
        return;
    }
    emit GraphChanged();
}

void TSimpleGraphDoc::objectChanged(TGraphObject* object)
{
    // ObjectChanged goes out immediately even inside an update, so listeners see each object
    // change while GraphChanged is held back.
    emit ObjectChanged(object);
    changed();
}

void TSimpleGraphDoc::SetModified(bool modified)
{
    if (modified_ == modified)
        return;
    modified_ = modified;
    emit GraphChanged();
}

void TSimpleGraphDoc::BeginUpdate() { ++updating_; }

void TSimpleGraphDoc::EndUpdate()
{
    // Updates may be nested and the outermost end sends the signal, if anything changed. An
    // EndUpdate without a matching begin is ignored.
    if (updating_ > 0 && --updating_ == 0 && pendingChange_) {
        pendingChange_ = false;
        emit GraphChanged();
    }
}

void TSimpleGraphDoc::Clear()
{
    const bool had = !objects_.empty();
    // Sent while the objects still exist, so listeners can let go of their pointers; Reset follows
    // once the list is empty.
    emit Resetting();
    for (auto& o : objects_)
        o->owner_ = nullptr;
    objects_.clear();
    nextId_ = 1;
    emit Reset();
    // Clearing an empty document does not mark it as modified.
    if (had)
        changed();
    emit SelectionChanged();
}

void TSimpleGraphDoc::takeOwnership(std::unique_ptr<TGraphObject> object, bool toBack)
{
    object->owner_ = this;
    // An id of zero or less means not numbered yet. An existing id is kept and the counter moves
    // past it: with nextId_ at 5, an object with id 9 makes the next one 10.
    if (object->id_ <= 0)
        object->id_ = nextId_;
    nextId_ = std::max(nextId_, object->id_ + 1);
    // The plain pointer has to be taken before the move empties the unique_ptr.
    TGraphObject* raw = object.get();
    if (toBack)
        objects_.insert(objects_.begin(), std::move(object));
    else
        objects_.push_back(std::move(object));
    emit ObjectInserted(raw);
    changed();
}

TGraphNode* TSimpleGraphDoc::InsertNode(const QRect& bounds, const QString& nodeClass)
{
    auto node = std::make_unique<TGraphNode>();
    node->NodeClass = nodeClass.isEmpty() ? DefaultNodeClass : nodeClass;
    if (!RegisteredNodeClasses().contains(node->NodeClass))
        node->NodeClass = RegisteredNodeClasses().first();
    // Turns a rectangle with negative width or height the right way round.
    const QRect r = bounds.normalized();
    node->Left = r.left();
    node->Top = r.top();
    node->Width = std::max(r.width(), 1);
    node->Height = std::max(r.height(), 1);
    node->Font = DefaultFont;
    TGraphNode* raw = node.get();
    takeOwnership(std::move(node));
    return raw;
}

TGraphLink* TSimpleGraphDoc::InsertLink(TGraphNode* source, TGraphNode* target)
{
    return InsertLink(QPolygonF(), source, target);
}

TGraphLink* TSimpleGraphDoc::InsertLink(const QPolygonF& points, TGraphNode* source, TGraphNode* target)
{
    auto link = std::make_unique<TGraphLink>();
    // The fields are set directly so that UpdateEnds runs once with both ends known. With no
    // points given, it builds the line between the nodes.
    link->source_ = source;
    link->target_ = target;
    link->Points = points;
    link->Font = DefaultFont;
    link->UpdateEnds();
    TGraphLink* raw = link.get();
    takeOwnership(std::move(link));
    return raw;
}

bool TSimpleGraphDoc::DeleteObject(TGraphObject* object)
{
    // The search compares pointers without following them, so an object of another document or an
    // already deleted one simply gives false.
    auto it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    if (it == objects_.end())
        return false;
    if (CanRemoveObject && !CanRemoveObject(object))
        return false;
    BeginUpdate();
    if (object->IsNode()) {
        // The node's links go with it.
        QList<TGraphObject*> links;
        for (const auto& o : objects_)
            if (TGraphLink* l = o->AsLink(); l && (l->Source() == object || l->Target() == object))
                links << l;
        // The links were collected beforehand because erasing while walking the list would
        // invalidate the loop. ObjectRemoving is sent while the link is still alive.
        for (TGraphObject* l : links) {
            auto li = std::find_if(objects_.begin(), objects_.end(), [l](const auto& o) { return o.get() == l; });
            emit ObjectRemoving(l);
            (*li)->owner_ = nullptr;
            objects_.erase(li);
        }
        // Erasing the links may have shifted the list, so the old iterator is no longer valid and
        // the node is looked up again.
        it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    }
    // Read now, because the object is gone by the time the selection signal is sent.
    const bool wasSelected = object->Selected();
    emit ObjectRemoving(object);
    (*it)->owner_ = nullptr;
    objects_.erase(it);
    changed();
    EndUpdate();
    if (wasSelected)
        emit SelectionChanged();
    return true;
}

void TSimpleGraphDoc::SelectAll()
{
    bool any = false;
    for (const auto& o : objects_)
        if (!o->selected_) {
            // Setting the field directly, not through SetSelected, gives one SelectionChanged for
            // the whole pass instead of one per object.
            o->selected_ = true;
            any = true;
            emit ObjectChanged(o.get());
        }
    if (any)
        emit SelectionChanged();
}

void TSimpleGraphDoc::ClearSelection()
{
    bool any = false;
    for (const auto& o : objects_)
        if (o->selected_) {
            o->selected_ = false;
            any = true;
            emit ObjectChanged(o.get());
        }
    if (any)
        emit SelectionChanged();
}

void TSimpleGraphDoc::BringToFront(TGraphObject* object)
{
    auto it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    if (it == objects_.end() || it + 1 == objects_.end())
        return;
    // Moves the object to the end and keeps the order of the rest: bringing B forward turns A B C
    // D into A C D B.
    std::rotate(it, it + 1, objects_.end());
    emit Reset();
    changed();
}

void TSimpleGraphDoc::SendToBack(TGraphObject* object)
{
    auto it = std::find_if(objects_.begin(), objects_.end(), [object](const auto& o) { return o.get() == object; });
    if (it == objects_.end() || it == objects_.begin())
        return;
    // The opposite rotation: sending C back turns A B C D into C A B D.
    std::rotate(objects_.begin(), it, it + 1);
    emit Reset();
    changed();
}

void TSimpleGraphDoc::ChangeNodeClass(TGraphNode* node, const QString& nodeClass)
{
    if (!RegisteredNodeClasses().contains(nodeClass) || node->NodeClass == nodeClass)
        return;
    node->NodeClass = nodeClass;
    // The bounds stay the same, but this call fits the link ends to the new outline and reports
    // the change.
    node->SetBounds(node->Left, node->Top, node->Width, node->Height);
}

namespace {
// The result keeps document order, so its first entry is the rearmost selected node.
QList<TGraphNode*> selectedNodes(const TSimpleGraphDoc& doc)
{
    QList<TGraphNode*> nodes;
    for (TGraphObject* o : doc.SelectedObjects())
        if (TGraphNode* n = o->AsNode())
            nodes << n;
    return nodes;
}
}  // namespace

// Each axis has its own code: 1 aligns to the left or top, 2 to the middle, 3 to the right or
// bottom, 4 spaces evenly, and other values leave the axis alone. Codes 1 to 3 take the rearmost
// selected node as the reference, which itself stays in place.
void TSimpleGraphDoc::AlignSelection(int horizontal, int vertical)
{
    const QList<TGraphNode*> nodes = selectedNodes(*this);
    if (nodes.size() < 2)
        return;
    const TGraphNode* first = nodes.first();
    BeginUpdate();
    auto spaceEqually = [&](bool horizontalAxis) {
        QList<TGraphNode*> sorted = nodes;
        std::sort(sorted.begin(), sorted.end(), [&](TGraphNode* a, TGraphNode* b) {
            return horizontalAxis ? a->Left < b->Left : a->Top < b->Top;
        });
        const TGraphNode* lo = sorted.first();
        const TGraphNode* hi = sorted.last();
        qreal total = 0;
        for (TGraphNode* n : sorted)
            total += horizontalAxis ? n->Width : n->Height;
        const qreal span = horizontalAxis ? (hi->Left + hi->Width - lo->Left) : (hi->Top + hi->Height - lo->Top);
        // Widths 20, 30 and 10 over a span of 100 leave gaps of (100 - 60) / 2 = 20, so the left
        // edges become 0, 40 and 90. The gap is negative when the nodes take more room than the
        // span. At least two nodes are present, so the divisor is not zero.
        const qreal gap = (span - total) / (sorted.size() - 1);
        qreal pos = horizontalAxis ? lo->Left : lo->Top;
        for (TGraphNode* n : sorted) {
            if (horizontalAxis)
                n->SetBounds(qRound(pos), n->Top, n->Width, n->Height);
            else
                n->SetBounds(n->Left, qRound(pos), n->Width, n->Height);
            // The position is carried on unrounded, so rounding errors do not add up from node to
            // node.
            pos += (horizontalAxis ? n->Width : n->Height) + gap;
        }
    };
    switch (horizontal) {
    case 1: for (TGraphNode* n : nodes) n->SetBounds(first->Left, n->Top, n->Width, n->Height); break;
    case 2:
        for (TGraphNode* n : nodes)
            n->SetBounds(first->Left + first->Width / 2 - n->Width / 2, n->Top, n->Width, n->Height);
        break;
    case 3:
        for (TGraphNode* n : nodes)
            n->SetBounds(first->Left + first->Width - n->Width, n->Top, n->Width, n->Height);
        break;
    case 4: spaceEqually(true); break;
    default: break;
    }
    switch (vertical) {
    case 1: for (TGraphNode* n : nodes) n->SetBounds(n->Left, first->Top, n->Width, n->Height); break;
    case 2:
        for (TGraphNode* n : nodes)
            n->SetBounds(n->Left, first->Top + first->Height / 2 - n->Height / 2, n->Width, n->Height);
        break;
    case 3:
        for (TGraphNode* n : nodes)
            n->SetBounds(n->Left, first->Top + first->Height - n->Height, n->Width, n->Height);
        break;
    case 4: spaceEqually(false); break;
    default: break;
    }
    EndUpdate();
}

// On each axis, 1 takes the smallest size in the selection, 2 the largest, and other values keep
// the node's own. The sizes are measured before the first node changes, and the top-left corners
// stay put.
void TSimpleGraphDoc::ResizeSelection(int horizontal, int vertical)
{
    const QList<TGraphNode*> nodes = selectedNodes(*this);
    if (nodes.size() < 2)
        return;
    int minW = INT_MAX, maxW = 0, minH = INT_MAX, maxH = 0;
    for (TGraphNode* n : nodes) {
        minW = std::min(minW, n->Width);
        maxW = std::max(maxW, n->Width);
        minH = std::min(minH, n->Height);
        maxH = std::max(maxH, n->Height);
    }
    BeginUpdate();
    for (TGraphNode* n : nodes) {
        const int w = horizontal == 1 ? minW : horizontal == 2 ? maxW : n->Width;
        const int h = vertical == 1 ? minH : vertical == 2 ? maxH : n->Height;
        n->SetBounds(n->Left, n->Top, w, h);
    }
    EndUpdate();
}

// Gives a null rectangle when no object qualifies.
QRectF TSimpleGraphDoc::GraphBounds(bool visibleOnly) const
{
    QRectF r;
    for (const auto& o : objects_)
        if (!visibleOnly || o->Visible)
            r = r.isNull() ? o->BoundsRect() : r.united(o->BoundsRect());
    return r;
}

// ---------------------------------------------------------------- files

void TSimpleGraphDoc::SaveToFile(const QString& fileName) const
{
    // A new file renamed over the old one, so a failed write keeps the old.
    QString error;
    // The flag for unsaved changes is left as it is, so resetting it after a save is up to the
    // caller.
    if (!WriteWholeFile(fileName, SaveToStream(), &error))
        throw EInOutError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, error));
}

namespace {
QByteArray readFile(const QString& fileName)
{
    QFile f(fileName);
    // Throwing here, before any stream is parsed, leaves the document unchanged when the file
    // cannot be opened.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("无法打开文件 %1").arg(fileName));
    return f.readAll();
}
}  // namespace

void TSimpleGraphDoc::LoadFromFile(const QString& fileName) { LoadFromStream(readFile(fileName)); }

void TSimpleGraphDoc::MergeFromFile(const QString& fileName, const QPointF& offset)
{
    MergeFromStream(readFile(fileName), offset);
}

void TSimpleGraphDoc::LoadFromStream(const QByteArray& bytes)
{
    std::vector<std::unique_ptr<TGraphObject>> read;
    // Parsing comes first: if it throws, the current objects have not been touched.
    readObjects(bytes, read);
    emit Resetting();
    for (auto& o : objects_)
        o->owner_ = nullptr;
    objects_.clear();
    nextId_ = 1;
    for (auto& o : read) {
        o->owner_ = this;
        // Ids from the stream are kept and the counter ends above the largest: ids 3 and 8 make
        // the next one 9. No ObjectInserted is sent here; Reset covers the whole list.
        nextId_ = std::max(nextId_, o->id_ + 1);
        objects_.push_back(std::move(o));
    }
    emit Reset();
    // This also marks the document as modified, so a caller that wants it unmodified after loading
    // has to reset the flag.
    changed();
    emit SelectionChanged();
}

void TSimpleGraphDoc::MergeFromStream(const QByteArray& bytes, const QPointF& offset)
{
    std::vector<std::unique_ptr<TGraphObject>> read;
    readObjects(bytes, read);
    BeginUpdate();
    // Drops the old selection, so that the merged objects end up as the selected ones.
    ClearSelection();
    for (auto& o : read) {
        // New numbers avoid clashes with ids already in the document. The links hold pointers to
        // their nodes, so renumbering does not disturb them.
        o->id_ = nextId_++;
        o->selected_ = true;
        if (TGraphNode* n = o->AsNode()) {
            n->Left += qRound(offset.x());
            n->Top += qRound(offset.y());
        } else if (TGraphLink* l = o->AsLink()) {
            l->Points.translate(offset);
        }
    }
    // A separate pass, because a link may come before its nodes in the list and its ends can be
    // placed correctly once those have been shifted. It also evens out the rounding of node
    // offsets: 10.4 moves a node by 10 but a point by 10.4.
    for (auto& o : read)
        if (TGraphLink* l = o->AsLink())
            l->UpdateEnds();
    for (auto& o : read)
        takeOwnership(std::move(o));
    EndUpdate();
    emit SelectionChanged();
}

// ---------------------------------------------------------------- clipboard

namespace {
// One buffer for the whole process, created on first use, so objects copied in one document can be
// pasted into another.
QByteArray& clipboardBytes()
{
    static QByteArray bytes;
    return bytes;
}
}  // namespace

void GraphClipboard::SetData(const QByteArray& stream) { clipboardBytes() = stream; }
QByteArray GraphClipboard::Data() { return clipboardBytes(); }
// An empty buffer counts as no data, so storing an empty stream has the same effect as Clear().
bool GraphClipboard::HasData() { return !clipboardBytes().isEmpty(); }
void GraphClipboard::Clear() { clipboardBytes().clear(); }
