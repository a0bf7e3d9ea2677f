// Geometry: the footer strip under the viewport, scrolling, and the frozen columns
// drawn over the left edge.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

using namespace gridparts;

// Lays out the grid's parts around the stock table view. updateGeometries fixes the title height,
// lets the base class do its layout, takes the footer strip out of the viewport, refits the row
// header and vertical scroll bar, and then calls updateFrozenView. The frozen columns are a child
// table laid over the left edge, matched to the grid's column widths, rows and scroll position on
// each update. scrollTo corrects the base class's sideways scroll so that the target cell does not
// end up under that child table.
void TDBGridEh::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!frozen_ || !frozen_->isVisible() || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // With frozen columns a frozen cell needs no sideways scroll, and any other
    // cell must not end up under the frozen part.
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    // The base call may have moved the view sideways; putting the old value back undoes that and
    // keeps its vertical scroll.
    if (!frozen_->isColumnHidden(index.column())) {
        bar->setValue(before);
        return;
    }
    const QRect r = visualRect(index);
    const int frozenWidth = frozen_->width();
    // The bar goes back by the covered width: with a frozen part of 120 and a cell starting at 80,
    // its value drops by 40.
    if (r.left() < frozenWidth)
        bar->setValue(bar->value() - (frozenWidth - r.left()));
}

void TDBGridEh::updateGeometries()
{
    // Changing the title height or the viewport margins can ask for a geometry update again; the
    // nested call must return at once or the layout would recurse.
    if (inGeometry_)
        return;
    inGeometry_ = true;
    // The view gives its title row the header's own height bounded by the
    // header's least and greatest height: held at the grid's title height.
    QHeaderView* titles = horizontalHeader();
    const int titleHeight = titleHeightHint();
    // Setting the same fixed height again would be wasted work, as this runs on each geometry
    // update.
    if (titles->minimumHeight() != titleHeight || titles->maximumHeight() != titleHeight)
        titles->setFixedHeight(titleHeight);
    QTableView::updateGeometries();
    const int fh = footerRows_ > 0 ? footerRows_ * FooterRowHeight() : 0;
    if (fh > 0) {
        // The footer strip takes the bottom of the viewport: the vertical
        // header and the scroll range are fitted to the smaller viewport.
        const QMargins m = viewportMargins();
        // This has to follow the base call, which sets the margins afresh for the two headers. Its
        // left, top and right margins are kept and the bottom becomes the strip's height.
        setViewportMargins(m.left(), m.top(), m.right(), fh);
        const QRect vg = viewport()->geometry();
        QHeaderView* vh = verticalHeader();
        if (!vh->isHidden())
            vh->setGeometry(vh->x(), vg.top(), vh->width(), vg.height());
        const int viewportHeight = vg.height();
        const int rowCount = vh->count();
        int rowsInViewport = 0;
        // Counts upwards from the last row how many whole rows fit, because the end of the scroll
        // range must show the last row in full. With rows of 20 and a viewport of 70, three fit,
        // so ten visible rows give a maximum of 7.
        for (int height = 0, row = rowCount - 1; row >= 0; --row) {
            const int logical = vh->logicalIndex(row);
            if (vh->isSectionHidden(logical))
                continue;
            height += vh->sectionSize(logical);
            if (height > viewportHeight)
                break;
            ++rowsInViewport;
        }
        // A row taller than the viewport would give zero, and the page step would then move
        // nothing.
        rowsInViewport = std::max(rowsInViewport, 1);
        // The bar counts rows in per-item mode and pixels otherwise: rows 500 high in a viewport
        // of 70 give a range up to 430.
        if (verticalScrollMode() == ScrollPerItem) {
            const int visibleRows = rowCount - vh->hiddenSectionCount();
            verticalScrollBar()->setRange(0, std::max(0, visibleRows - rowsInViewport));
            verticalScrollBar()->setPageStep(rowsInViewport);
        } else {
            verticalScrollBar()->setPageStep(viewportHeight);
            verticalScrollBar()->setRange(0, std::max(0, vh->length() - viewportHeight));
        }
        const int left = vh->isHidden() ? 0 : vh->width();
        // QRect::bottom() is the last pixel inside the viewport, hence the one added. The strip
        // starts at the row header's left edge, matching the offset used in paintFooter.
        footer_->setGeometry(vg.left() - left, vg.bottom() + 1, vg.width() + left, fh);
        footer_->show();
        footer_->raise();
    } else if (footer_) {
        footer_->hide();
    }
    inGeometry_ = false;
    // Comes last because the frozen part takes its height from the viewport the footer has just
    // shortened.
    updateFrozenView();
}

void TDBGridEh::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The frozen table is placed by hand from the viewport's rectangle, so it is placed again once
    // the base class has handled the new size.
    updateFrozenView();
}

void TDBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Footer cells take their positions from the title sections when painted, so a sideways scroll
    // needs a repaint and a purely vertical one does not.
    if (dx != 0 && footer_ && footer_->isVisible())
        footer_->update();
}

void TDBGridEh::updateFrozenView()
{
    // Frozen columns: a second view over the same model and selection shows
    // the first FrozenCols visible columns over the left edge and scrolls only
    // vertically, together with the grid.
    if (frozenCols_ <= 0 || !QTableView::model() || editingFrozenCell()) {
        if (frozen_)
            frozen_->hide();
        return;
    }
    // Built on first need and then just adjusted, so the connections below are made once.
    if (!frozen_) {
        frozen_ = new QTableView(this);
        frozen_->setModel(model());
        // Must follow setModel, which gives the view a fresh selection model of its own.
        frozen_->setSelectionModel(selectionModel());
        frozen_->setItemDelegate(itemDelegate());
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setShowGrid(false);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->verticalHeader()->hide();
        // The header is replaced before its resize mode and click signal are set, since both
        // belong to the header object.
        frozen_->setHorizontalHeader(new GridHeader(this, Qt::Horizontal));
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both views need the same scroll mode, or equal bar values would mean different
        // positions.
        frozen_->setVerticalScrollMode(verticalScrollMode());
        frozen_->setEditTriggers(NoEditTriggers);
        frozen_->setSelectionBehavior(selectionBehavior());
        frozen_->setSelectionMode(selectionMode());
        // The two bars drive one another without looping, because valueChanged is emitted just
        // when the value really changes.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int logical) { titleClicked(logical); });
        // The frozen table takes no focus, so a click on it moves the grid's current cell and
        // gives the grid the keyboard.
        connect(frozen_, &QTableView::clicked, this, [this](const QModelIndex& idx) { setCurrentIndex(idx); setFocus(); });
    }
    QHeaderView* h = horizontalHeader();
    QHeaderView* fh = frozen_->horizontalHeader();
    int width = 0;
    int shown = 0;
    std::vector<bool> frozenCol(size_t(model()->columnCount()), false);
    // Columns are taken in the order they are seen, skipping hidden ones: with visual order 2, 0,
    // 1, column 2 hidden and frozenCols_ at 1, column 0 is frozen.
    for (int v = 0; v < h->count() && shown < frozenCols_; ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        frozenCol[size_t(logical)] = true;
        width += h->sectionSize(logical);
        ++shown;
    }
    for (int c = 0; c < model()->columnCount(); ++c) {
        fh->setSectionHidden(c, !frozenCol[size_t(c)]);
        if (frozenCol[size_t(c)]) {
            fh->resizeSection(c, h->sectionSize(c));
            const int from = fh->visualIndex(c);
            const int to = h->visualIndex(c);
            if (from != to)
                fh->moveSection(from, to);
        }
    }
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const QRect vg = viewport()->geometry();
    const int titleH = h->isHidden() ? 0 : h->height();
    fh->setVisible(!h->isHidden());
    fh->setFixedHeight(titleH);
    // Starts above the viewport by the title height so that the two title rows line up: a viewport
    // top of 24 with titles of 24 puts it at 0.
    frozen_->setGeometry(vg.left(), vg.top() - titleH, width, vg.height() + titleH);
    // The range goes before the value, as setValue clamps to the range in force.
    frozen_->verticalScrollBar()->setRange(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->show();
    frozen_->raise();
}
