#pragma once
// The Qt surface every designer works on: the design-time view of the design
// panel and its controls, the routing of mouse presses to the container that
// was pressed (in that container's coordinates), the outline a control is
// dragged by, and the eight grips of the selection box. The designer decides
// what a press does (place, select, begin dragging); the surface does the
// pointer work and keeps the grips and the outline on screen.
#include "inputdesign/design_surface.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QFrame;
class QMouseEvent;
class QToolBar;

// A designer's tool bar dragged off into a window of its own: that window
// gets no system menu (so no close box) and is drawn again.
void DesignToolBarEndDock(QToolBar* bar);

class DesignSurfaceView : public QObject {
    Q_OBJECT
public:
    // Builds the design view of `surface` (and the controls on it) under `parentWidget`.
    DesignSurfaceView(TControl* surface, QWidget* parentWidget);
    ~DesignSurfaceView() override;
    // Frees a designer's surface and then its views, which go before the
    // components they show; `surface` is left empty.
    static void Destroy(DesignSurfaceView*& surface);

    TControl* Surface() const { return surface_; }
    QWidget* RootView() const { return root_; }
    // The view of a control, nullptr when it has none.
    QWidget* ViewOf(const TControl* control) const;
    // The widget a container's controls lie on (a control grid's row panel
    // has no view of its own: its controls lie on the grid's view).
    QWidget* ContainerView(const TControl* container) const;
    // A view shows its control only while the control's Visible is set (the
    // design view otherwise shows every control).
    void HonourVisible(TControl* control);

    // A designer that does the pointer work itself (the report designer's
    // rubber band and moving) sees every mouse event of the design's views
    // first, with the control whose view it is; true consumes it.
    std::function<bool(TControl* control, QMouseEvent* event)> OnMouseEvent;
    // The container that handles a press on the view of `hit`; nullptr lets
    // the view handle the press itself (the tabs of a page control).
    std::function<TControl*(TControl* hit)> ContainerOf;
    // A press in `container` at `point` (the container's coordinates).
    std::function<void(TControl* container, Qt::MouseButton button, const QPoint& point)> OnContainerMouseDown;
    // The pointer moved over a container (its coordinates) while no outline
    // is dragged; the views report moves without a button only while the
    // designer has switched mouse tracking on (SetMouseTracking).
    std::function<void(TControl* container, const QPoint& point)> OnContainerMouseMove;
    void SetMouseTracking(bool on);
    // The control whose bounds the grips change.
    std::function<TControl*()> Selected;
    // A control took the outline's bounds after a drag.
    std::function<void(TControl* control)> OnOutlineDragEnd;
    // The grips resized the selected control.
    std::function<void(TControl* control)> OnGripResize;

    // Dragging a control's outline: begins at the pointer's screen position
    // and ends with the next release.
    void BeginOutlineDrag(TControl* control, const QPoint& globalPointer);
    bool OutlineDragging() const { return outline_.Active(); }
    QFrame* OutlineFrame() const { return outlineFrame_; }

    // A label or static text whose AutoSize is set takes the size of its
    // caption in its view's font; one that wraps its words keeps its width
    // and takes the height of the wrapped caption. Other controls keep their size.
    void FitAutoSize(TControl* control);
    // A control just placed: sized to its caption as FitAutoSize does, and,
    // when that sizing made it larger, moved down clear of the controls
    // beside it (a label named after a long name would cover them).
    void PlaceNewControl(TControl* control);

    // The grips.
    void SelectBoxSetParent(TControl* control);
    void SelectBoxMove(TControl* control);
    void SelectBoxShow();
    void SelectBoxHide();
    // Puts the grips on a widget outside the design (before controls are freed).
    void SelectBoxPark(QWidget* holder);
    QWidget* Grip(DesignGrip grip) const;
    DesignGripDrag& GripDrag() { return grips_; }
    bool GripsVisible() const;

private:
    friend class DesignGripWidget;
    bool handleEvent(TControl* control, QEvent* event);
    void gripPress(DesignGrip grip, QMouseEvent* event);
    void gripMove(DesignGrip grip, QMouseEvent* event);
    void gripRelease(DesignGrip grip, QMouseEvent* event);
    void ensureGrips();
    void placeGripWidgets();
    void moveOutline(const QPoint& globalPointer);
    void endOutline();

    QPointer<TControl> surface_;
    QPointer<QWidget> root_;
    std::array<QPointer<QWidget>, DesignGripCount> gripWidgets_{};
    QPointer<QWidget> gripParent_;
    DesignGripDrag grips_;
    DesignOutlineDrag outline_;
    QPointer<TControl> dragged_;
    QPointer<QFrame> outlineFrame_;
};
