/*
 * Turns raw mouse events on a design-time view into gestures and keeps the widgets for them, an
 * outline and the grips, over the design. The handler installed on the root view offers mouse
 * events to OnMouseEvent first, then either drives a running outline drag or maps the pointer into
 * the container's coordinates and calls the designer's callbacks. Grips report separately, through
 * gripPress, gripMove and gripRelease. Both gestures write the control's bounds on release, not
 * while the pointer moves. Destroy is the full teardown, since the destructor leaves the root view
 * standing.
 */
#include "inputdesign/design_surface_view.h"

#include "platform/components/persistent_types.h"
#include "platform/components/views.h"

#include <QFontMetrics>
#include <QFrame>
#include <QMouseEvent>
#include <QToolBar>
#include <algorithm>

// One of the eight grips: a small black square that hands its mouse input
// to the surface.
class DesignGripWidget : public QWidget {
public:
    DesignGripWidget(DesignSurfaceView* surface, DesignGrip grip, QWidget* parent)
        : QWidget(parent), surface_(surface), grip_(grip)
    {
        setObjectName(DesignGripName(grip));
        setFixedSize(DesignGripSize, DesignGripSize);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        switch (grip) {
        case DesignGrip::LeftTop:
        case DesignGrip::RightBottom: setCursor(Qt::SizeFDiagCursor); break;
        case DesignGrip::RightTop:
        case DesignGrip::LeftBottom: setCursor(Qt::SizeBDiagCursor); break;
        case DesignGrip::Left:
        case DesignGrip::Right: setCursor(Qt::SizeHorCursor); break;
        case DesignGrip::Top:
        case DesignGrip::Bottom: setCursor(Qt::SizeVerCursor); break;
        }
        // An explicit hide keeps the grip from appearing together with its parent; SelectBoxShow
        // reveals it.
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (surface_)
            surface_->gripPress(grip_, e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (surface_)
            surface_->gripMove(grip_, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (surface_)
            surface_->gripRelease(grip_, e);
    }

private:
    // The grip's Qt parent is a design widget, not the surface, so the surface is watched by
    // QPointer and mouse input is dropped once it is gone.
    QPointer<DesignSurfaceView> surface_;
    DesignGrip grip_;
};

DesignSurfaceView::DesignSurfaceView(TControl* surface, QWidget* parentWidget)
    : QObject(parentWidget), surface_(surface)
{
    root_ = CreateControlView(surface, TViewMode::Design, parentWidget);
    SetDesignEventHandler(root_, [this](TControl* control, QEvent* e) { return handleEvent(control, e); });
    gripParent_ = root_;
}

// Outline and grips are children of other widgets and are freed here by hand. One already deleted
// with its parent has left a null QPointer, which makes its delete do nothing.
DesignSurfaceView::~DesignSurfaceView()
{
    delete outlineFrame_;
    for (auto& g : gripWidgets_)
        delete g;
}

void DesignSurfaceView::Destroy(DesignSurfaceView*& surface)
{
    if (!surface)
        return;
    // The view pointer lives in the surface, so it has to be read before the surface is deleted.
    QWidget* view = surface->RootView();
    delete surface;
    surface = nullptr;
    delete view;
}

QWidget* DesignSurfaceView::ViewOf(const TControl* control) const
{
    return control ? FindControlView(root_, control) : nullptr;
}

void DesignSurfaceView::FitAutoSize(TControl* control)
{
    if (!IsDesignClass(control, "TLabel") && !IsDesignClass(control, "TStaticText"))
        return;
    if (!GetPropValue(control, QStringLiteral("AutoSize")).toBool())
        return;
    // The text is measured in the font of the view, so a control without a view keeps its size.
    QWidget* view = ViewOf(control);
    if (!view)
        return;
    const QFontMetrics metrics = view->fontMetrics();
    const QString text = control->Caption();
    DesignBounds b = BoundsOf(control);
    if (control->FindProp(QStringLiteral("WordWrap")) && GetPropValue(control, QStringLiteral("WordWrap")).toBool()) {
        // The height of 100000 leaves the width as the only limit, so the rectangle returned is as
        // high as the wrapped text.
        b.Height = metrics.boundingRect(QRect(0, 0, std::max(1, b.Width), 100000), Qt::TextWordWrap, text).height();
    } else {
        const QSize size = metrics.size(Qt::TextSingleLine, text);
        b.Width = size.width();
        b.Height = size.height();
    }
    b.Width = std::max(1, b.Width);
    b.Height = std::max(1, b.Height);
    if (b != BoundsOf(control))
        SetBoundsOf(control, b);
}

void DesignSurfaceView::PlaceNewControl(TControl* control)
{
    const DesignBounds before = BoundsOf(control);
    FitAutoSize(control);
    const DesignBounds sized = BoundsOf(control);
    // Growth in one direction is enough to go on: a label placed at 65 x 17 whose caption measures
    // 120 x 12 is checked against its neighbours, one measuring 40 x 12 stays where it is. Without
    // a parent there are no siblings to clear.
    if ((sized.Width <= before.Width && sized.Height <= before.Height) || !control->Parent())
        return;
    QList<DesignBounds> neighbours;
    for (TControl* c : ChildControls(control->Parent()))
        if (c != control)
            neighbours << BoundsOf(c);
    const DesignBounds clear = ClearOfNeighbours(sized, neighbours);
    if (clear != sized)
        SetBoundsOf(control, clear);
}

QWidget* DesignSurfaceView::ContainerView(const TControl* container) const
{
    if (!container)
        return nullptr;
    if (QWidget* v = ViewOf(container))
        return v;
    // A control grid's row panel: its controls lie on the grid's view.
    if (auto* grid = dynamic_cast<const TDBCtrlGrid*>(container->Parent()); grid && grid->Panel() == container)
        return ViewOf(grid);
    return nullptr;
}

void DesignSurfaceView::HonourVisible(TControl* control)
{
    // The view is looked up at each change and the control is watched by QPointer, so neither
    // pointer can go stale between two signals.
    auto apply = [this, c = QPointer<TControl>(control)] {
        if (c)
            if (QWidget* v = ViewOf(c))
                v->setVisible(c->Visible());
    };
    connect(control, &TPersistent::PropertyChanged, this, [apply](const QString& path) {
        if (path == QLatin1String("Visible"))
            apply();
    });
    // The signal reports later changes only, so the present value is applied once by hand.
    apply();
}

// ---------------------------------------------------------------- input

void DesignSurfaceView::SetMouseTracking(bool on)
{
    if (!root_)
        return;
    root_->setMouseTracking(on);
    // Qt keeps mouse tracking per widget, so the descendants are set one by one; views created
    // later are not reached by this call.
    for (QWidget* w : root_->findChildren<QWidget*>())
        w->setMouseTracking(on);
}

// Returns true to consume the event and false to let the view handle it itself. A hook that
// returns false sends its event on to the standard handling.
bool DesignSurfaceView::handleEvent(TControl* control, QEvent* e)
{
    if (OnMouseEvent)
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (OnMouseEvent(control, static_cast<QMouseEvent*>(e)))
                return true;
            break;
        default: break;
        }
    switch (e->type()) {
    // Qt delivers the second press of a double click as MouseButtonDblClick, so it is treated as a
    // press; otherwise the second of two quick clicks would be lost.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Another button pressed during a drag is swallowed, so it cannot start a second gesture.
        if (outline_.Active())
            return true;
        auto* m = static_cast<QMouseEvent*>(e);
        TControl* container = ContainerOf ? ContainerOf(control) : control;
        if (!container)
            return false;
        QWidget* view = ContainerView(container);
        if (!view)
            return true;
        // The event belongs to the view that was hit, which may be a child of the container's
        // widget, so the point goes through screen coordinates.
        const QPoint point = view->mapFromGlobal(m->globalPosition().toPoint());
        if (OnContainerMouseDown)
            OnContainerMouseDown(container, m->button(), point);
        return true;
    }
    case QEvent::MouseMove:
        if (outline_.Active()) {
            moveOutline(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        } else if (OnContainerMouseMove) {
            TControl* container = ContainerOf ? ContainerOf(control) : control;
            if (QWidget* view = container ? ContainerView(container) : nullptr)
                OnContainerMouseMove(container,
                                     view->mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition().toPoint()));
        }
        // The move is left to the view only when ContainerOf declines the control and no outline
        // is being dragged.
        return ContainerOf ? ContainerOf(control) != nullptr || outline_.Active() : true;
    case QEvent::MouseButtonRelease:
        if (outline_.Active()) {
            // The outline is brought to the release point first, so the final bounds do not depend
            // on a move event having arrived there.
            moveOutline(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            endOutline();
            return true;
        }
        return ContainerOf ? ContainerOf(control) != nullptr : true;
    default:
        return true;  // keys, wheel and context menus do nothing on a design
    }
}

// ---------------------------------------------------------------- outline

void DesignSurfaceView::BeginOutlineDrag(TControl* control, const QPoint& globalPointer)
{
    // The frame becomes a child of the container's widget, so the control's Left and Top serve as
    // its position without conversion.
    QWidget* parent = ContainerView(control->Parent());
    if (!parent)
        return;
    delete outlineFrame_;
    outlineFrame_ = new QFrame(parent);
    outlineFrame_->setObjectName(QStringLiteral("DesignOutline"));
    outlineFrame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The frame lies under the pointer; being transparent to the mouse, it leaves moves and the
    // release to the design views.
    outlineFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const DesignBounds b = BoundsOf(control);
    outlineFrame_->setGeometry(b.Left, b.Top, std::max(1, b.Width), std::max(1, b.Height));
    outlineFrame_->raise();
    outlineFrame_->show();
    dragged_ = control;
    outline_.Begin(b, globalPointer);
}

void DesignSurfaceView::moveOutline(const QPoint& globalPointer)
{
    const DesignBounds b = outline_.Move(globalPointer);
    if (outlineFrame_)
        outlineFrame_->setGeometry(b.Left, b.Top, std::max(1, b.Width), std::max(1, b.Height));
}

void DesignSurfaceView::endOutline()
{
    const DesignBounds b = outline_.End();
    delete outlineFrame_;
    outlineFrame_ = nullptr;
    // The drag state is cleared before the bounds are set and the callback runs, so a callback
    // that begins another drag does not have it wiped afterwards. A control freed during the drag
    // reads as null, and the drag ends without a callback.
    TControl* c = dragged_;
    dragged_ = nullptr;
    if (!c)
        return;
    SetBoundsOf(c, b);
    if (OnOutlineDragEnd)
        OnOutlineDragEnd(c);
}

// ---------------------------------------------------------------- grips

void DesignSurfaceView::ensureGrips()
{
    // Fills empty slots only. A grip deleted with its parent leaves a null slot and is made again
    // here, hidden.
    for (int i = 0; i < DesignGripCount; ++i)
        if (!gripWidgets_[size_t(i)]) {
            QWidget* parent = gripParent_ ? gripParent_.data() : root_.data();
            gripWidgets_[size_t(i)] = new DesignGripWidget(this, DesignGrip(i), parent);
        }
}

QWidget* DesignSurfaceView::Grip(DesignGrip grip) const
{
    return gripWidgets_[size_t(grip)];
}

bool DesignSurfaceView::GripsVisible() const
{
    // The grips are shown and hidden together, so the first answers for all. Testing isHidden
    // gives the right answer even while the window is not on screen.
    const QWidget* g = gripWidgets_[0];
    return g && !g->isHidden();
}

void DesignSurfaceView::SelectBoxSetParent(TControl* control)
{
    QWidget* parent = control ? ContainerView(control->Parent()) : nullptr;
    if (!parent)
        parent = root_;
    gripParent_ = parent;
    ensureGrips();
    for (auto& g : gripWidgets_)
        if (g->parentWidget() != parent) {
            // Qt hides a widget when its parent changes, so the state is read before and put back
            // after.
            const bool shown = !g->isHidden();
            g->setParent(parent);
            g->setVisible(shown);
        }
}

void DesignSurfaceView::SelectBoxPark(QWidget* holder)
{
    // Set before ensureGrips, so that grips it has to create land on the holder too.
    gripParent_ = holder;
    ensureGrips();
    for (auto& g : gripWidgets_) {
        g->setParent(holder);
        g->hide();
    }
}

void DesignSurfaceView::SelectBoxMove(TControl* control)
{
    if (!control)
        return;
    // Bounds are relative to the container, so SelectBoxSetParent must have run for this control
    // first.
    grips_.Place(BoundsOf(control));
    placeGripWidgets();
}

void DesignSurfaceView::placeGripWidgets()
{
    ensureGrips();
    for (int i = 0; i < DesignGripCount; ++i)
        gripWidgets_[size_t(i)]->move(grips_.Position(DesignGrip(i)));
}

void DesignSurfaceView::SelectBoxShow()
{
    ensureGrips();
    for (auto& g : gripWidgets_) {
        g->show();
        // The controls are siblings of the grips; raising keeps a neighbour from covering them.
        g->raise();
    }
}

void DesignSurfaceView::SelectBoxHide()
{
    for (auto& g : gripWidgets_)
        if (g)
            g->hide();
}

void DesignSurfaceView::gripPress(DesignGrip, QMouseEvent* e)
{
    grips_.Press(Selected && Selected(), e->position().toPoint());
}

void DesignSurfaceView::gripMove(DesignGrip grip, QMouseEvent* e)
{
    // Only the dragged grip follows the pointer; the other seven are placed on release.
    if (grips_.Move(grip, e->position().toPoint()))
        if (QWidget* w = gripWidgets_[size_t(grip)])
            w->move(grips_.Position(grip));
}

void DesignSurfaceView::gripRelease(DesignGrip, QMouseEvent*)
{
    TControl* c = Selected ? Selected() : nullptr;
    // Release runs even with nothing selected, so that the drag state ends with the mouse button.
    DesignBounds b = grips_.Release(c ? BoundsOf(c) : DesignBounds());
    if (!c)
        return;
    // A grip dragged past the opposite edge leaves the control one pixel
    // wide or high, so it can still be found and pressed.
    b.Width = std::max(1, b.Width);
    b.Height = std::max(1, b.Height);
    c->SetVisible(true);
    SetBoundsOf(c, b);
    // Places the grips from the bounds read back from the control, not from `b`.
    SelectBoxMove(c);
    if (OnGripResize)
        OnGripResize(c);
}

void DesignToolBarEndDock(QToolBar* bar)
{
    // The bar also signals when it docks again; it then keeps its flags.
    if (!bar || !bar->isFloating())
        return;
    // Without the customise hint the window system would give the menu back.
    bar->setWindowFlags((bar->windowFlags() | Qt::CustomizeWindowHint) &
                        ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    // Changing the flags hides the window; showing it again redraws its frame.
    bar->hide();
    bar->show();
}
