#pragma once
// The graph control's document: nodes (boxes of seven shapes), links (lines
// between nodes or free points, with break points, styles and end marks) and
// the operations the flow-chart editor needs — inserting, deleting, selecting,
// aligning and resizing, z-order, streaming to the control's own file format,
// merging, in-memory copies for the clipboard. The view (graph_view.h) shows
// one document and edits it with the mouse; documents without a view keep
// charts that are not shown.
#include "platform/errors.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TLinkBeginEndStyle { lsNone, lsArrow, lsArrowSimple, lsCircle, lsDiamond };
enum TGraphCommandMode { cmViewOnly, cmPan, cmEdit, cmInsertNode, cmInsertLink };

// Object options (every object).
enum : unsigned { goLinkable = 1, goSelectable = 2, goShowCaption = 4 };
// Node options.
enum : unsigned { gnoMovable = 1, gnoResizable = 2, gnoShowBackground = 4 };
// Link options.
enum : unsigned {
    gloFixedStartPoint = 1,
    gloFixedEndPoint = 2,
    gloFixedBreakPoints = 4,
    gloFixedAnchorStartPoint = 8,
    gloFixedAnchorEndPoint = 16,
};
// Clipboard formats.
enum : unsigned { cfNative = 1, cfBitmap = 2, cfMetafile = 4 };

// The registered node classes, in their order.
const QStringList& RegisteredNodeClasses();
// "TRoundRectangularNode" -> "Round Rectangular".
QString NodeClassDisplayName(const QString& className);

struct TGraphPen {
    TPenStyle Style = psSolid;
    int Width = 1;
    QColor Color = Qt::black;
    bool operator==(const TGraphPen&) const = default;
};

struct TGraphBrush {
    TBrushStyle Style = bsSolid;
    QColor Color = Qt::white;
    bool operator==(const TGraphBrush&) const = default;
};

// Four margins (left, top, right, bottom).
struct TMarginRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TMarginRect&) const = default;
};

class TSimpleGraphDoc;
class TGraphNode;
class TGraphLink;

class TGraphObject {
public:
    virtual ~TGraphObject() = default;
    virtual bool IsNode() const = 0;
    bool IsLink() const { return !IsNode(); }
    virtual QString ClassName() const = 0;
    TGraphNode* AsNode();
    TGraphLink* AsLink();

    TSimpleGraphDoc* Owner() const { return owner_; }
    // The order of insertion, kept by streams (links name their ends by it).
    int ID() const { return id_; }

    QString Text;
    QString Hint;
    TGraphPen Pen;
    TGraphBrush Brush;
    QFont Font;
    QColor FontColor = Qt::black;
    unsigned Options = goLinkable | goSelectable | goShowCaption;
    bool Visible = true;
    int Tag = 0;
    qint64 Data = 0;

    bool Selected() const { return selected_; }
    void SetSelected(bool selected);
    // Bounds in graph coordinates (a link's: around its points).
    virtual QRectF BoundsRect() const = 0;
    // Tells the document (and its view) that this object changed.
    void Changed();
    void BringToFront();
    void SendToBack();
    bool Delete();

protected:
    friend class TSimpleGraphDoc;
    TSimpleGraphDoc* owner_ = nullptr;
    int id_ = 0;
    bool selected_ = false;
};

class TGraphNode : public TGraphObject {
public:
    TGraphNode();
    bool IsNode() const override { return true; }
    QString ClassName() const override { return NodeClass; }

    QString NodeClass = QStringLiteral("TRectangularNode");
    int Left = 0, Top = 0, Width = 100, Height = 50;
    TAlignment Alignment = taCenter;
    TTextLayout Layout = tlCenter;
    int Margin = 8;
    QByteArray Background;  // picture bytes as loaded
    // Background margins in percent of the box (left, top, right, bottom).
    TMarginRect BackgroundMargins;
    unsigned NodeOptions = gnoMovable | gnoResizable | gnoShowBackground;

    QRectF BoundsRect() const override { return QRectF(Left, Top, Width, Height); }
    void SetBounds(int left, int top, int width, int height);
    QPointF Center() const { return BoundsRect().center(); }
    // The outline of the node's shape in graph coordinates.
    QPolygonF Outline() const;
    // Where the line from the centre towards `toward` leaves the outline.
    QPointF BorderPoint(const QPointF& toward) const;
    bool ContainsPoint(const QPointF& p) const;

    // The links that end at (incoming) or start from this node, in z-order.
    QList<TGraphLink*> Links(bool incoming) const;
    int LinkOutputCount() const;
    TGraphLink* LinkOutputs(int index) const;
    int LinkInputCount() const;
    TGraphLink* LinkInputs(int index) const;
};

class TGraphLink : public TGraphObject {
public:
    TGraphLink();
    bool IsNode() const override { return false; }
    QString ClassName() const override { return QStringLiteral("TGraphLink"); }

    TGraphNode* Source() const { return source_; }
    TGraphNode* Target() const { return target_; }
    void SetSource(TGraphNode* node);
    void SetTarget(TGraphNode* node);

    TLinkBeginEndStyle BeginStyle = lsNone;
    int BeginSize = 6;
    TLinkBeginEndStyle EndStyle = lsArrow;
    int EndSize = 6;
    int TextPosition = -1;  // -1: the middle; else percent along the line
    int TextSpacing = 0;
    unsigned LinkOptions = 0;

    // All points, first and last being the ends (kept on the border of a
    // hooked node by UpdateEnds).
    QPolygonF Points;
    int PointCount() const { return int(Points.size()); }
    void UpdateEnds();

    QRectF BoundsRect() const override;
    // The index of the point within `tolerance` of p, or -1.
    int PointIndexAt(const QPointF& p, qreal tolerance) const;
    // The index of the segment (from point i to i+1) near p, or -1.
    int SegmentIndexAt(const QPointF& p, qreal tolerance) const;
    bool ContainsPoint(const QPointF& p, qreal tolerance = 4) const;
    // A break point may be removed: not an end, break points not fixed.
    bool CanRemovePoint(int index) const;
    bool AddBreakPoint(const QPointF& p, qreal tolerance = 4);
    bool RemovePoint(int index);
    // Whether grow, shrink and rotate can move anything.
    bool CanMove() const;
    void Reverse();
    void Rotate(qreal angle);
    void Scale(qreal factor);
    // The place of the caption and the angle of the segment it sits on.
    QPointF TextPoint() const;

private:
    friend class TSimpleGraphDoc;
    TGraphNode* source_ = nullptr;
    TGraphNode* target_ = nullptr;
};

// The graph's document. Signals tell the view (and the flow-chart window)
// what changed; BeginUpdate/EndUpdate batch them.
class TSimpleGraphDoc : public QObject {
    Q_OBJECT
public:
    explicit TSimpleGraphDoc(QObject* parent = nullptr);
    ~TSimpleGraphDoc() override;

    // Objects in z-order (back first).
    int ObjectCount() const { return int(objects_.size()); }
    TGraphObject* Objects(int index) const { return objects_[size_t(index)].get(); }
    int ObjectsCount(bool nodes, bool links) const;
    int SelectedCount() const;
    QList<TGraphObject*> SelectedObjects() const;
    // Calls f for every object (only the selected ones) until it returns false.
    void ForEachObject(const std::function<bool(TGraphObject*)>& f, bool selectedOnly = false);

    void Clear();
    TGraphNode* InsertNode(const QRect& bounds, const QString& nodeClass = QString());
    TGraphLink* InsertLink(TGraphNode* source, TGraphNode* target);
    // A line through points (ends hooked to the nodes given, if any).
    TGraphLink* InsertLink(const QPolygonF& points, TGraphNode* source = nullptr, TGraphNode* target = nullptr);
    // Removes an object; a node takes its links with it. False when the
    // removal was refused (CanRemoveObject).
    bool DeleteObject(TGraphObject* object);
    void SelectAll();
    void ClearSelection();
    void BringToFront(TGraphObject* object);
    void SendToBack(TGraphObject* object);
    // Changes the shape of a node.
    void ChangeNodeClass(TGraphNode* node, const QString& nodeClass);

    // Horizontal: 0 no change, 1 left sides, 2 centres, 3 right sides, 4 space
    // equally; vertical the same with tops, centres, bottoms.
    void AlignSelection(int horizontal, int vertical);
    // 0 no change, 1 shrink to smallest, 2 grow to largest.
    void ResizeSelection(int horizontal, int vertical);
    // Bounds of all (visible) objects; empty when there are none.
    QRectF GraphBounds(bool visibleOnly = true) const;

    void BeginUpdate();
    void EndUpdate();
    bool Modified() const { return modified_; }
    void SetModified(bool modified);

    // The control's own format. SaveToStream writes every object (or only
    // the selected ones); LoadFromStream replaces the objects; MergeFromStream
    // adds them moved by the offset, selected. A stream that is not one of
    // ours, or is damaged, throws EReadError and leaves the document as it
    // was; a file that cannot be written or read throws EInOutError.
    QByteArray SaveToStream(bool selectedOnly = false) const;
    void LoadFromStream(const QByteArray& bytes);
    void MergeFromStream(const QByteArray& bytes, const QPointF& offset);
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);
    void MergeFromFile(const QString& fileName, const QPointF& offset);

    // The graph's own settings (kept by the view and the designer dialog).
    int GridSize = 8;
    bool SnapToGrid = true;
    QColor Color = Qt::white;
    QColor MarkerColor = Qt::black;
    QColor GridColor = Qt::gray;
    bool LockNodes = false;
    bool LockLinks = false;
    QString DefaultNodeClass = QStringLiteral("TRectangularNode");
    QFont DefaultFont;

    // Asked before an object is removed; false refuses.
    std::function<bool(TGraphObject*)> CanRemoveObject;

    // Internal: an object's change reaches the signals.
    void objectChanged(TGraphObject* object);

signals:
    void ObjectInserted(TGraphObject* object);
    void ObjectRemoving(TGraphObject* object);
    void ObjectChanged(TGraphObject* object);
    void SelectionChanged();
    // The document changed (any change, also batched ones at EndUpdate).
    void GraphChanged();
    // The objects are about to be replaced (clear, load): views let go of them.
    void Resetting();
    // The objects were replaced or reordered: views rebuild.
    void Reset();

private:
    void takeOwnership(std::unique_ptr<TGraphObject> object, bool toBack = false);
    void changed();
    void readObjects(const QByteArray& bytes, std::vector<std::unique_ptr<TGraphObject>>& out) const;
    std::vector<std::unique_ptr<TGraphObject>> objects_;
    int nextId_ = 1;
    int updating_ = 0;
    bool pendingChange_ = false;
    bool modified_ = false;
};

// The in-memory clipboard of graph objects: copies are clones through the
// control's stream, never the system clipboard's text.
namespace GraphClipboard {
void SetData(const QByteArray& stream);
QByteArray Data();
bool HasData();
void Clear();
}  // namespace GraphClipboard
