#pragma once
// The graph control: a view over one graph document on QGraphicsScene. It
// draws the objects, the grid and the selection markers, and edits with the
// mouse by its command mode: selecting (click, Ctrl/Shift click, rubber
// band), moving nodes, resizing them by their eight grips, dragging link
// points and hooking link ends to nodes, inserting nodes and links, panning.
// Zoom is in percent (5 to 36863).
#include "platform/graph/simple_graph.h"

#include <QGraphicsView>
#include <QHash>

class QMenu;
class QGraphicsItem;

class TSimpleGraph : public QGraphicsView {
    Q_OBJECT
public:
    explicit TSimpleGraph(QWidget* parent = nullptr);
    ~TSimpleGraph() override;

    TSimpleGraphDoc* Graph() const { return doc_; }

    TGraphCommandMode CommandMode() const { return mode_; }
    void SetCommandMode(TGraphCommandMode mode);
    int Zoom() const { return zoom_; }
    void SetZoom(int zoom);
    void ChangeZoomBy(int delta) { SetZoom(zoom_ + delta); }
    // Zooms so that every object fits the view.
    void ZoomGraph();
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool show);
    bool FixedScrollBars() const { return fixedScrollBars_; }
    void SetFixedScrollBars(bool fixed);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    unsigned ClipboardFormats = cfNative;
    // Whether a scroll bar is shown now.
    bool ScrollBarShown() const;

    // Graph coordinates of a point of the view's viewport and of the cursor.
    QPointF ClientToGraph(const QPoint& p) const;
    QPointF CursorPos() const;
    // The topmost visible object at a graph point.
    TGraphObject* FindObjectAt(const QPointF& p) const;

    // Copies the selection (native format into the in-memory clipboard;
    // bitmap and SVG pictures onto the system clipboard when those formats
    // are on) and pastes native objects next to where they were copied.
    void CopyToClipboard();
    bool PasteFromClipboard();

    // Popup menus: on objects and on empty space.
    QMenu* ObjectsPopup = nullptr;
    QMenu* DesignerPopup = nullptr;
    // The graph point where the last popup was opened.
    QPointF PopupPos() const { return popupPos_; }

    // Questions the window answers (nullptr: allowed).
    std::function<bool(TGraphLink* link, int pointIndex, TGraphObject* target)> OnCanHookLink;
    std::function<bool(TGraphObject* source, TGraphObject* target)> OnCanLinkObjects;

signals:
    void CommandModeChanged();
    void ZoomChanged();
    void GraphChanged();
    void ObjectSelected();
    void ObjectChanged(TGraphObject* object);
    void NodeMoveResize(TGraphNode* node);
    // An object the user drew.
    void ObjectInserted(TGraphObject* object);
    void MouseMovedTo(const QPointF& graphPos);
    // A double click on an object (nullptr: on empty space).
    void DoubleClicked(TGraphObject* object);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // An object's hint shows as its tool tip.
    bool viewportEvent(QEvent* event) override;

private:
    enum class Drag { None, Move, Resize, Point, Band, NewNode, NewLink, Pan };
    void rebuild();
    void addItem(TGraphObject* object);
    void removeItem(TGraphObject* object);
    void updateItem(TGraphObject* object);
    void updateSceneRect();
    qreal tolerance() const;
    QPointF snapped(const QPointF& p) const;
    int gripAt(const TGraphNode* node, const QPointF& p) const;
    TGraphNode* nodeAt(const QPointF& p) const;
    void endDrag(const QPointF& p);

    TSimpleGraphDoc* doc_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    QHash<TGraphObject*, QGraphicsItem*> items_;
    TGraphCommandMode mode_ = cmEdit;
    int zoom_ = 100;
    bool showGrid_ = false;
    bool fixedScrollBars_ = false;
    bool transparent_ = false;
    QPointF popupPos_;

    Drag drag_ = Drag::None;
    QPointF dragStart_;
    QPointF dragNow_;
    QPoint panLast_;
    QHash<TGraphNode*, QPoint> moveOrigins_;
    QHash<TGraphLink*, QPolygonF> moveLinkOrigins_;
    TGraphNode* dragNode_ = nullptr;
    int dragGrip_ = -1;
    QRect dragRect_;
    TGraphLink* dragLink_ = nullptr;
    int dragPoint_ = -1;
    TGraphNode* linkSource_ = nullptr;
    bool dragMoved_ = false;
};

// The eight grips of a node's bounds (corners and side middles, clockwise
// from the top-left).
QList<QPointF> NodeGrips(const QRectF& bounds);
