/*
 * Shows several records of a data set at once by placing one real panel of controls on the current
 * record and painting the other records around it. rebind() finds the data set and subscribes to
 * it; its signals lead to layoutGrid(), which scrolls top_, places the live panel and sets the
 * scroll bar, and paintEvent() fills the other places through paintCopy(). Clicks, wheel, keys and
 * scroll bar all end in MoveBy(), which changes the current row and leaves the view to follow from
 * the signals. The rule that ties it together is that panel i shows row top_ + i.
 */
#include "platform/components/ctrl_grid_view.h"

#include "platform/components/data_views.h"
#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <algorithm>
#include <climits>

namespace {

// A control without a DataSource property and one whose property is empty both give nullptr, so
// rebind() can ask every control of the panel without knowing its class.
TDataSource* referencedSource(const TControl* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("DataSource"));
    return p ? qobject_cast<TDataSource*>(c->slotReference(p->Index)) : nullptr;
}

// Keys that a control of the panel keeps for itself: the arrows and pages
// of multi-line texts, the arrows of spin boxes and of open lists.
bool childKeepsKey(const QObject* child, int key)
{
    if (qobject_cast<const QPlainTextEdit*>(child) || qobject_cast<const QTextEdit*>(child))
        return true;
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (qobject_cast<const QAbstractSpinBox*>(child))
            return true;
        // The watched object may be a widget inside the combo box, such as its list, so the
        // parents are walked up to find the combo box itself.
        for (const QObject* o = child; o; o = o->parent())
            if (qobject_cast<const QComboBox*>(o))
                return true;
    }
    return false;
}

}  // namespace

// The panel of the current record: the live controls on the panel's colour
// (the selected colour when the design chose one), framed while the focus is
// in the grid.
class TDBCtrlGridView::LivePanel : public QWidget {
public:
    explicit LivePanel(TDBCtrlGridView* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), grid_->panelColor(true));
        grid_->paintPanelBorder(p, rect());
        // The focus state is read while painting, so a change of focus has to trigger a repaint;
        // the focusChanged connection in the grid view's constructor does that.
        if (grid_->intProp("ShowFocus") && grid_->focusInside()) {
            QStyleOptionFocusRect opt;
            opt.initFrom(this);
            opt.rect = rect().adjusted(2, 2, -2, -2);
            opt.backgroundColor = grid_->panelColor(true);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
        }
    }
    // A press that reaches the bare panel gives the focus to the grid view, so that the record
    // keys arrive in its keyPressEvent().
    void mousePressEvent(QMouseEvent* e) override
    {
        if (grid_->focusPolicy() != Qt::NoFocus)
            grid_->setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(e);
    }

private:
    TDBCtrlGridView* grid_;
};

// The panel and the scroll bar are made before the first rebind(), because layoutGrid() at its end
// uses both without a check. A control of another class leaves grid_ null; the view then has no
// properties to read and no data set.
TDBCtrlGridView::TDBCtrlGridView(TControl* control, QWidget* parent)
    : QFrame(parent), grid_(dynamic_cast<TDBCtrlGrid*>(control))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(intProp("TabStop") ? Qt::StrongFocus : Qt::ClickFocus);
    panel_ = new LivePanel(this);
    panel_->installEventFilter(this);
    bar_ = new QScrollBar(this);
    // The bar's value is a row number, so the distance to move is the difference from the current
    // row: dragged to 7 while row 4 is current, it moves by 3. scrolling_ is set while
    // layoutGrid() sets range and value, which would otherwise come back here as a move.
    connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
        if (scrolling_ || !dataSet_ || !dataSet_->Active())
            return;
        MoveBy(v - std::max(0, dataSet_->currentRow()));
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { panel_->update(); });
    if (grid_) {
        connect(grid_, &TPersistent::PropertyChanged, this, [this](const QString& path) {
            static const QStringList sizing = {"RowCount", "ColCount", "PanelWidth", "PanelHeight", "Orientation"};
            // Sub-properties arrive as a dotted path, of which the first part names the property.
            // The size is adapted before the layout, and the layout runs for every property, since
            // colour and border changes need the repaint it requests.
            const QString top = path.section(QLatin1Char('.'), 0, 0);
            if (sizing.contains(top))
                adjustSize();
            if (top == QLatin1String("DataSource"))
                rebind();
            layoutGrid();
        });
        connect(grid_->Panel(), &TControl::ControlsChanged, this, [this] { rebind(); });
    }
    rebind();
    adjustSize();
}

TDBCtrlGridView::~TDBCtrlGridView() = default;

QWidget* TDBCtrlGridView::PanelHost()
{
    return panel_;
}

// A missing property reads as 0, the same as one that is switched off. Callers that count or
// divide raise the result to at least 1 themselves.
int TDBCtrlGridView::intProp(const char* name) const
{
    if (!grid_)
        return 0;
    const TPropInfo* p = grid_->FindProp(QLatin1String(name));
    return p ? grid_->slotValue(p->Index).toInt() : 0;
}

// Vertical means that records fill a row of panels from left to right before the next row begins,
// and that the scroll bar stands at the right edge.
bool TDBCtrlGridView::vertical() const
{
    return intProp("Orientation") == 0;
}

TDataSet* TDBCtrlGridView::DataSet() const
{
    return dataSet_;
}

// Runs again whenever a control's DataSource, the grid's own DataSource, the set of panel controls
// or the source's data set changes. The child connections are rebuilt each time, while the data
// connections and top_ are kept as long as the data set stays the same.
void TDBCtrlGridView::rebind()
{
    for (auto& c : childConnections_)
        disconnect(c);
    childConnections_.clear();
    TDataSource* source = nullptr;
    if (grid_) {
        TControl* panel = grid_->Panel();
        for (int i = 0; i < panel->ControlCount(); ++i) {
            TControl* c = panel->Controls(i);
            // Every control is watched, also after a source has been found: an earlier control
            // that gets a source later takes precedence over the one in use.
            childConnections_.push_back(connect(c, &TPersistent::PropertyChanged, this, [this](const QString& path) {
                if (path == QLatin1String("DataSource"))
                    rebind();
            }));
            if (!source)
                source = referencedSource(c);
        }
        if (!source)
            source = referencedSource(grid_);
    }
    if (source)
        childConnections_.push_back(connect(source, &TDataSource::DataSetChanged, this, [this] { rebind(); }));
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (ds != dataSet_) {
        for (auto& c : dataConnections_)
            disconnect(c);
        dataConnections_.clear();
        dataSet_ = ds;
        // A row number of the old data set means nothing in the new one, so scrolling starts again
        // at the first row.
        top_ = 0;
        if (ds) {
            // All data set signals end in the same full layout, which works out scroll position,
            // panel place and bar from the current state; no signal needs its own partial update.
            auto relayout = [this] { layoutGrid(); };
            dataConnections_.push_back(connect(ds, &TDataSet::layoutReset, this, relayout));
            dataConnections_.push_back(connect(ds, &TDataSet::rowInserted, this, relayout));
            dataConnections_.push_back(connect(ds, &TDataSet::rowRemoved, this, relayout));
            dataConnections_.push_back(connect(ds, &TDataSet::rowChanged, this, relayout));
            dataConnections_.push_back(connect(ds, &TDataSet::currentChanged, this, relayout));
            dataConnections_.push_back(connect(ds, &TDataSet::stateChanged, this, relayout));
        }
    }
    layoutGrid();
}

// Counts below 1 are taken as 1, as the view does. The panel count is tested first, so a grid of
// 200 by 100 is refused for its 20000 panels whatever their size; 20 columns of 2000 pixels pass
// that test and are refused for a width of 40000. Values equal to a limit are accepted.
QString CtrlGridSizeProblem(const TControl* grid)
{
    constexpr qint64 kMostPanels = 10000, kMostPixels = 32767;
    // The values are widened to 64 bits before they are multiplied, so that two large stored
    // counts cannot overflow and slip under the limits.
    const auto value = [grid](const char* name) { return qint64(GetPropValue(grid, QLatin1String(name)).toInt()); };
    const qint64 rows = std::max<qint64>(1, value("RowCount")), cols = std::max<qint64>(1, value("ColCount"));
    if (rows * cols > kMostPanels)
        return QStringLiteral("控件网格“%1”有 %2 行 × %3 列，共 %4 个面板，超过能显示的 %5 个。")
            .arg(grid->Name())
            .arg(rows)
            .arg(cols)
            .arg(rows * cols)
            .arg(kMostPanels);
    if (cols * value("PanelWidth") > kMostPixels || rows * value("PanelHeight") > kMostPixels)
        return QStringLiteral("控件网格“%1”的面板排开后宽 %2、高 %3 像素，超过窗口能显示的 %4 像素。")
            .arg(grid->Name())
            .arg(cols * value("PanelWidth"))
            .arg(rows * value("PanelHeight"))
            .arg(kMostPixels);
    return {};
}

int TDBCtrlGridView::PanelCount() const
{
    return std::max(1, intProp("RowCount")) * std::max(1, intProp("ColCount"));
}

// With 2 rows and 3 columns, index 4 lies in column 1 of row 1 when vertical (4 % 3, 4 / 3) and in
// column 2 of row 0 when horizontal (4 / 2, 4 % 2), both counted from 0. Clicking, painting and
// placing the live panel all use this one mapping.
QRect TDBCtrlGridView::PanelRect(int index) const
{
    const int rows = std::max(1, intProp("RowCount")), cols = std::max(1, intProp("ColCount"));
    const int col = vertical() ? index % cols : index / rows;
    const int row = vertical() ? index / cols : index % rows;
    const int w = intProp("PanelWidth"), h = intProp("PanelHeight");
    const QRect area = contentsRect();
    return QRect(area.left() + col * w, area.top() + row * h, w, h);
}

// Relies on layoutGrid() having scrolled top_ so that the current row is in view; the result is
// then between 0 and PanelCount() - 1.
int TDBCtrlGridView::CurrentPanel() const
{
    if (!dataSet_ || !dataSet_->Active() || dataSet_->currentRow() < 0)
        return -1;
    return dataSet_->currentRow() - top_;
}

// A point on a panel past the last record gives -1, just like a point outside all panels: with 5
// rows, top_ 0 and 6 panels, the sixth panel has no record.
int TDBCtrlGridView::RecordAt(const QPoint& pos) const
{
    const int n = dataSet_ && dataSet_->Active() ? dataSet_->rowCount() : 0;
    for (int i = 0; i < PanelCount(); ++i)
        if (PanelRect(i).contains(pos))
            return top_ + i < n ? top_ + i : -1;
    return -1;
}

// The grid's size follows its panels: the panel size times the counts, the
// scroll bar and the border.
void TDBCtrlGridView::adjustSize()
{
    if (!grid_ || adjusting_)
        return;
    const int frame = frameWidth(), bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int rows = std::max(1, intProp("RowCount")), cols = std::max(1, intProp("ColCount"));
    const int w = intProp("PanelWidth") * cols + (vertical() ? bar : 0) + 2 * frame;
    const int h = intProp("PanelHeight") * rows + (vertical() ? 0 : bar) + 2 * frame;
    if (w == grid_->Width() && h == grid_->Height())
        return;
    // SetBounds() can signal property changes that lead back here; the flag ends that recursion.
    adjusting_ = true;
    grid_->SetBounds(grid_->Left(), grid_->Top(), w, h);
    adjusting_ = false;
}

// Brings the view in line with the data set and can be called at any time, also without one: the
// live panel then stands at the first place and the bar is disabled.
void TDBCtrlGridView::layoutGrid()
{
    const int n = dataSet_ && dataSet_->Active() ? dataSet_->rowCount() : 0;
    const int cur = dataSet_ && dataSet_->Active() ? dataSet_->currentRow() : -1;
    const int page = PanelCount();
    // Scrolls by the least amount that brings the current row into view. With 6 panels, top_ 0 and
    // row 7 current, top_ becomes 2 and row 7 takes the last panel.
    if (cur >= 0) {
        if (cur < top_)
            top_ = cur;
        else if (cur >= top_ + page)
            top_ = cur - page + 1;
    }
    // After rows were removed the last page is kept full: 8 rows on 6 panels allow a top_ of at
    // most 2. Fewer rows than panels force it to 0.
    top_ = std::clamp(top_, 0, std::max(0, n - page));
    panel_->setGeometry(PanelRect(cur >= 0 ? cur - top_ : 0));
    panel_->raise();

    const QRect area = contentsRect();
    const int rows = std::max(1, intProp("RowCount")), cols = std::max(1, intProp("ColCount"));
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int w = intProp("PanelWidth"), h = intProp("PanelHeight");
    bar_->setOrientation(vertical() ? Qt::Vertical : Qt::Horizontal);
    bar_->setGeometry(vertical() ? QRect(area.left() + cols * w, area.top(), extent, rows * h)
                                 : QRect(area.left(), area.top() + rows * h, cols * w, extent));
    scrolling_ = true;
    // The range counts records, not pages or lines, to match the valueChanged handler, which takes
    // the value as a row number.
    bar_->setRange(0, std::max(0, n - 1));
    bar_->setPageStep(page);
    bar_->setSingleStep(1);
    bar_->setValue(std::max(0, cur));
    bar_->setEnabled(n > 1);
    scrolling_ = false;
    update();
}

bool TDBCtrlGridView::MoveBy(int distance)
{
    if (!dataSet_ || !dataSet_->Active() || distance == 0)
        return false;
    try {
        dataSet_->MoveBy(distance);
        return true;
    } catch (const Exception& e) {
        // EAbort is the silent exception: it stops the move without a message. Both kinds of
        // refusal return false.
        if (!dynamic_cast<const EAbort*>(&e))
            ReportDataViewError(e.message());
    }
    return false;
}

QColor TDBCtrlGridView::panelColor(bool selected) const
{
    QColor c;
    if (grid_) {
        const TPropInfo* sel = grid_->FindProp(QStringLiteral("SelectedColor"));
        // The selected colour applies once the design has chosen one.
        if (selected && sel && grid_->slotAssigned(sel->Index))
            c = ColorToQColor(grid_->slotValue(sel->Index).toInt());
        else
            c = ColorToQColor(intProp("Color"));
    }
    return c.isValid() ? c : palette().color(QPalette::Window);
}

void TDBCtrlGridView::paintPanelBorder(QPainter& p, const QRect& r) const
{
    if (intProp("PanelBorder") == 1)
        PaintControlFrame(p, r, this, QFrame::Panel, true, 1);
}

bool TDBCtrlGridView::focusInside() const
{
    // The live controls are descendants of this view, so editing inside the panel counts as focus
    // in the grid too.
    const QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

// A copy of the panel for another record: each control drawn as it shows
// that record; controls bound elsewhere (labels, shapes, pictures) as they are.
void TDBCtrlGridView::paintCopy(QPainter& p, const QRect& r, int record)
{
    p.save();
    p.setClipRect(r);
    p.fillRect(r, panelColor(false));
    // Widgets come in stacking order, so overlapping controls are painted over one another as on
    // the live panel. The place of each is its live geometry moved from the panel's origin to that
    // of r.
    for (QObject* o : panel_->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isHidden())
            continue;
        const QRect g = w->geometry().translated(r.topLeft());
        auto* view = dynamic_cast<TRunView*>(w);
        // A view that returns false has no field of this data set to draw, so the live widget
        // itself is rendered instead. The bevel is added for the first kind here, as PaintCopy()
        // draws the content.
        if (view && view->PaintCopy(p, g, dataSet_, record)) {
            PaintControlBevel(p, g, ControlOfView(w), w->palette().color(QPalette::Base));
            continue;
        }
        p.save();
        p.translate(g.topLeft());
        w->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        p.restore();
    }
    p.restore();
    paintPanelBorder(p, r);
}

void TDBCtrlGridView::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.fillRect(contentsRect(), panelColor(false));
    const int n = dataSet_ && dataSet_->Active() ? dataSet_->rowCount() : 0;
    const int current = CurrentPanel();
    for (int i = 0; i < PanelCount(); ++i) {
        // The current record's place is covered by the live panel and is left out, as are places
        // past the last row, which keep the plain background.
        if (i == current || top_ + i >= n)
            continue;
        paintCopy(p, PanelRect(i), top_ + i);
    }
}

void TDBCtrlGridView::mousePressEvent(QMouseEvent* e)
{
    // The record is looked up before anything moves, because MoveBy() can scroll top_ and the same
    // point would then name another record.
    const int record = RecordAt(e->position().toPoint());
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (record >= 0 && dataSet_ && record != dataSet_->currentRow() && MoveBy(record - dataSet_->currentRow())) {
        // The click goes on to the control under it, now on the live panel.
        if (QWidget* target = panel_->childAt(e->position().toPoint() - panel_->pos()))
            for (QWidget* w = target; w && w != panel_; w = w->parentWidget())
                if (w->focusPolicy() & Qt::ClickFocus) {
                    w->setFocus(Qt::MouseFocusReason);
                    break;
                }
    }
    QFrame::mousePressEvent(e);
}

// Each wheel event moves one record, however large its angle. It is accepted even when the data
// set refuses the move, so that a scrolling parent does not take it over.
void TDBCtrlGridView::wheelEvent(QWheelEvent* e)
{
    const int dy = e->angleDelta().y();
    if (dy != 0)
        MoveBy(dy < 0 ? 1 : -1);
    e->accept();
}

// Returns whether the key belongs to the grid, not whether the record moved; a refused move still
// uses up the key. With 2 rows and 3 columns, Down moves by 3 and Right by 1 when vertical; when
// horizontal, Right moves by 2 and Down by 1.
bool TDBCtrlGridView::handleKey(int key, Qt::KeyboardModifiers mods)
{
    const int rows = std::max(1, intProp("RowCount")), cols = std::max(1, intProp("ColCount"));
    const int line = vertical() ? cols : rows, across = 1;
    const bool ctrl = mods & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up: MoveBy(vertical() ? -line : -across); return true;
    case Qt::Key_Down: MoveBy(vertical() ? line : across); return true;
    case Qt::Key_Left: MoveBy(vertical() ? -across : -line); return true;
    case Qt::Key_Right: MoveBy(vertical() ? across : line); return true;
    case Qt::Key_PageUp: MoveBy(-PanelCount()); return true;
    case Qt::Key_PageDown: MoveBy(PanelCount()); return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!ctrl || !dataSet_ || !dataSet_->Active())
            return false;
        // The row count is a longer way than any row has to either end, so the current row need
        // not be known.
        MoveBy(key == Qt::Key_Home ? -dataSet_->rowCount() : dataSet_->rowCount());
        return true;
    default: return false;
    }
}

void TDBCtrlGridView::keyPressEvent(QKeyEvent* e)
{
    if (!handleKey(e->key(), e->modifiers()))
        QFrame::keyPressEvent(e);
}

bool TDBCtrlGridView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == panel_ && e->type() == QEvent::ChildPolished) {
        // The controls' own widgets pass the record keys on to the grid.
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
            // The focus may sit on a widget inside a control's view, such as the edit of a
            // composite one, so the filter goes on the inner widgets as well.
            w->installEventFilter(this);
            for (QWidget* inner : w->findChildren<QWidget*>())
                inner->installEventFilter(this);
        }
        return false;
    }
    if (watched != panel_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        // Left, Right and plain Home and End move the text cursor and stay with the control; with
        // Ctrl, Home and End go to the first and last record.
        const bool left = key == Qt::Key_Left || key == Qt::Key_Right;
        const bool home = (key == Qt::Key_Home || key == Qt::Key_End) && !(k->modifiers() & Qt::ControlModifier);
        if (!left && !home && !childKeepsKey(watched, key) && handleKey(key, k->modifiers()))
            return true;
    }
    return QFrame::eventFilter(watched, e);
}
