#pragma once
// Qt views of controls: a factory that builds the widget showing a control
// (position, size, font, colours, caption, visibility) and the widgets of the
// controls placed on it, and keeps them in step with property and child
// changes. Data binding and behaviour belong to the windows using them.
#include "platform/components/components.h"

#include <QPainter>
#include <QWidget>
#include <functional>

class TDataSet;

enum class TViewMode {
    Run,    // as the finished window shows it: Visible/Enabled apply
    Design, // as a designer shows it: every control visible, input goes to the designer
};

// How a shape (TShape, TQRShape) is drawn from its stored brush style (0-7),
// pen style (0-6) and pen mode (0-15, 4 = copy).
struct ShapeStyle {
    enum Mode { Copy, Raster, Nothing };  // Nothing: the shape leaves the surface as it is
    Qt::BrushStyle brush = Qt::SolidPattern;
    Qt::PenStyle pen = Qt::SolidLine;
    Mode mode = Copy;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
};
ShapeStyle ShapeStyleOf(int brushStyle, int penStyle, int penMode);

// Builds the view of `control` (and of its child controls) under `parent`.
// The view lives until it or the control is destroyed.
QWidget* CreateControlView(TControl* control, TViewMode mode, QWidget* parent = nullptr);
// The control a view shows, or nullptr.
TControl* ControlOfView(const QWidget* view);
// The view of `control` below (or equal to) `rootView`, or nullptr.
QWidget* FindControlView(QWidget* rootView, const TControl* control);
// Design mode: receives mouse and key events of the views (return true to
// consume them; the default consumes every input event so controls stay inert).
using TDesignEventHandler = std::function<bool(TControl* control, QEvent* event)>;
void SetDesignEventHandler(QWidget* rootView, TDesignEventHandler handler);

// Run time: the widget of a class may come from a factory registered by the
// module that binds it (data-aware controls, grids, navigators, browsers).
// The factory of the nearest class up the class chain is used; without one the
// generic widget is built. Geometry, visibility, enabling, font, colour and
// hint are applied to every view; the content (text, value, picture) of a
// factory-made view is its own business.
using TRunViewFactory = std::function<QWidget*(TControl* control, QWidget* parent)>;
void RegisterRunViewFactory(const QString& className, TRunViewFactory factory);

// Implemented by run-time views that hold typed input not yet written to
// their field: the view asks it to write before the control's exit handler
// runs. A false answer keeps the focus on the control and skips the handler.
class TRunView {
public:
    virtual ~TRunView() = default;
    virtual bool CommitEdit() { return true; }
    // Draws the control as it shows record `row` of `dataSet` (a control
    // grid's copies of the other records) into `r`; false when the control
    // does not show that data set (the grid then draws it as it is).
    virtual bool PaintCopy(QPainter& painter, const QRect& r, const TDataSet* dataSet, int row)
    {
        (void)painter, (void)r, (void)dataSet, (void)row;
        return false;
    }
    // The widget that holds the views of the controls placed on the
    // control's inner panel (a control grid's row panel); nullptr: the view itself.
    virtual QWidget* PanelHost() { return nullptr; }
    // True when the view draws its control's bevel and border over its own
    // edges (PaintControlBevel); other views get a widget over them that does.
    virtual bool DrawsBevel() const { return false; }
};

// Whether the control's view may take the focus now (shown, enabled, focusable).
bool ControlCanFocus(QWidget* rootView, const TControl* control);

// The length an edit takes for a stored MaxLength: the stored number, or the
// whole value when none is set (0), never a silent cut of a long value.
int EditLengthLimit(int storedMaxLength);

// The RGB colour of a stored colour value (system colours resolved); invalid
// for clNone and clDefault.
QColor ColorToQColor(qint32 color);

// The frame that a control draws around its content from its bevel and
// border properties, in the classic look.
// - Windowed data controls (those with BevelKind: edits, memos, rich edits,
//   combo boxes): a single border (BorderStyle) is the sunken client edge on
//   the outside; inside it, when BevelKind is not bkNone, a band on each edge
//   of BevelEdges, BevelWidth wide for each of BevelOuter and BevelInner that
//   is not bvNone. The lowered or raised cuts are lines on the outside of the
//   band (outer first), drawn for the kind (tile, soft or flat); a bvSpace cut
//   only takes its room; the rest of the band is `fill`.
// - Panels: BevelOuter, then BorderWidth in `fill`, then BevelInner, each
//   bevel BevelWidth wide on all four sides (lowered: shadow above and left,
//   highlight below and right; raised the other way round; bvSpace blank),
//   inside a single border when BorderStyle is bsSingle.
// Other controls have no such frame (zero margins, nothing drawn).
QMargins ControlBevelMargins(const TControl* control);
void PaintControlBevel(QPainter& painter, const QRect& rect, const TControl* control, const QColor& fill);
