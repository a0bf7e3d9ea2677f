// Footer rows: sums, averages, counts, field values and static texts, counted in idle
// steps and painted in the strip under the data.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <QHeaderView>
#include <QTimer>
#include <cmath>

using namespace gridparts;

// Footer values are worked out on demand from the footer's own text, the current row, the model's
// row count or the shared sum list, and painted in a strip of footerRows_ rows. Painting asks
// without waiting: a total that is not ready stays blank and sumTimer_ is started, while
// countInIdleTime advances the list, sets the timer's pace and asks for another repaint.
// FooterValue and FooterText take the waiting path through the same code and return the finished
// number. footerCell checks the indices for both paths.
void TDBGridEh::SetFooterRowCount(int rows)
{
    // A negative count becomes zero, which makes updateGeometries hide the strip. The geometry
    // goes first because the strip's height depends on this number.
    footerRows_ = std::max(0, rows);
    updateGeometries();
    UpdateFooters();
}

// While the list is inactive, sums, averages and counts come back as empty values; static texts
// and field values still show.
void TDBGridEh::SetSumListActive(bool active)
{
    sumListActive_ = active;
    if (!active)
        sumList_.Invalidate();
    UpdateFooters();
}

// update() queues the repaint, so several calls before the next paint event cost one painting.
void TDBGridEh::UpdateFooters()
{
    if (footer_)
        footer_->update();
}

void TDBGridEh::RecalcFooters()
{
    sumList_.Invalidate();
    // Without a current cell the row handed over is -1.
    sumList_.SetCurrentRow(currentIndex().row());
    UpdateFooters();
}

// Finds the model column a footer cell reads: its own column when FieldName is empty, then a grid
// column bound to that field, then a model header with that name in either case. The last step
// lets a footer total a field that has no grid column. The result can be -1, which callers must
// check.
int TDBGridEh::footerModelColumn(const TColumnEh* column, const TColumnFooterEh& footer) const
{
    if (footer.FieldName.isEmpty())
        return column->modelColumn_;
    const TColumnEh* other = Columns.FindByFieldName(footer.FieldName);
    if (other && other->modelColumn_ >= 0)
        return other->modelColumn_;
    QAbstractItemModel* m = model();
    if (!m)
        return -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, FieldNameRole).toString().compare(footer.FieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Accepts the -1 that an absent current row or an unresolved column gives, and answers with an
// invalid value.
QVariant TDBGridEh::rawValue(int row, int modelColumn) const
{
    QAbstractItemModel* m = model();
    if (!m || row < 0 || modelColumn < 0)
        return {};
    return m->data(m->index(row, modelColumn), RawValueRole);
}

QVariant TDBGridEh::FooterValue(int column, int footer)
{
    bool pending = false;
    return footerValue(column, footer, true, pending);
}

QString TDBGridEh::FooterText(int column, int footer)
{
    bool pending = false;
    return footerText(column, footer, true, pending);
}

void TDBGridEh::countInIdleTime()
{
    // Footer totals not known yet are counted in steps between events, so the
    // grid paints at once and the totals appear when counted.
    // While the model is still reading rows, counting looks for new rows
    // now and then once it has reached the last row read, until the last
    // row has come.
    const bool counted = sumList_.Advance(50000);
    QAbstractItemModel* m = model();
    const bool reading = m && m->canFetchMore({});
    // The timer stops once counting is done and the model has no more rows. Until then it runs at
    // 0 while rows are left to count, and at 50 ms while the model is reading and the list has
    // caught up, so waiting for rows does not spin the event loop.
    if (counted && !reading)
        sumTimer_->stop();
    else
        sumTimer_->setInterval(reading && (counted || sumList_.WaitingForRows()) ? 50 : 0);
    UpdateFooters();
}

// A column may hold fewer footers than the strip has rows, so a null result is normal. The pointer
// leads into the column's own vector and is good until that vector changes.
const TColumnFooterEh* TDBGridEh::footerCell(int column, int footer) const
{
    if (column < 0 || column >= Columns.Count() || footer < 0)
        return nullptr;
    const TColumnEh* col = Columns[column];
    return size_t(footer) < col->footers_.size() ? &col->footers_[size_t(footer)] : nullptr;
}

// With wait set, the result is complete on return, which may mean reading the model to its end.
// Without it, a count or total that is not ready gives an empty value and sets pending. Pending is
// not cleared here, so callers start it at false.
QVariant TDBGridEh::footerValue(int column, int footer, bool wait, bool& pending)
{
    const TColumnFooterEh* cell = footerCell(column, footer);
    if (!cell)
        return {};
    const TColumnFooterEh& f = *cell;
    TColumnEh* col = Columns[column];
    QAbstractItemModel* m = model();
    const int mc = footerModelColumn(col, f);
    switch (f.ValueType) {
    case fvtNon:
        return {};
    case fvtStaticText:
        return f.Value;
    case fvtCount:
        if (!sumListActive_ || !m)
            return {};
        // The count of a model still reading its rows is known at the end.
        if (m->canFetchMore({})) {
            if (!wait) {
                pending = true;
                return {};
            }
            // rowCount covers just the rows fetched so far, so the rest must be fetched before it
            // is a true count.
            while (m->canFetchMore({}))
                m->fetchMore({});
        }
        return qlonglong(m->rowCount());
    case fvtFieldValue:
        return rawValue(currentIndex().row(), mc);
    case fvtSum:
    case fvtAvg:
        break;
    }
    if (!sumListActive_ || mc < 0)
        return {};
    TGridSumList::Total t;
    if (wait) {
        t = sumList_.Get(mc);
    } else if (!sumList_.TryGet(mc, t)) {
        pending = true;
        // Starting a running timer would begin its interval again, and frequent repaints could
        // then keep putting the next step off.
        if (!sumTimer_->isActive())
            sumTimer_->start();
        return {};
    }
    switch (f.ValueType) {
    case fvtSum: {
        // Rounding gives whole-number fields a whole-number total: 41.9999 becomes 42. The index
        // relies on kinds_ having an entry for the model column.
        if (IsIntegerFieldKind(kinds_[size_t(mc)]))
            return qlonglong(std::llround(double(t.sum)));
        return double(t.sum);
    }
    case fvtAvg:
        // With no counted values there is nothing to divide by, so the average stays blank.
        if (t.count == 0)
            return {};
        return double(t.sum / t.count);
    default:
        return {};
    }
}

QString TDBGridEh::footerText(int column, int footer, bool wait, bool& pending)
{
    const TColumnFooterEh* cell = footerCell(column, footer);
    if (!cell)
        return {};
    const TColumnFooterEh& f = *cell;
    TColumnEh* col = Columns[column];
    if (f.ValueType == fvtStaticText)
        return f.Value;
    // Without a display format the model's own display text is used, so the footer reads like the
    // model's cell. With one, the raw value goes through FormatValue below.
    if (f.ValueType == fvtFieldValue && f.DisplayFormat.isEmpty()) {
        QAbstractItemModel* m = model();
        const int mc = footerModelColumn(col, f);
        const int row = currentIndex().row();
        if (!m || mc < 0 || row < 0)
            return {};
        return m->data(m->index(row, mc), Qt::DisplayRole).toString();
    }
    const QVariant v = footerValue(column, footer, wait, pending);
    if (!v.isValid())
        return {};
    return FormatValue(f.DisplayFormat, v);
}

int TDBGridEh::FooterRowHeight() const
{
    // The taller of the footer text and a data row wins: a font height of 18 with rowHeight_ 20
    // gives 22.
    const int fh = QFontMetrics(footerFont_).height() + 4;
    return std::max(fh, rowHeight_);
}

QRect TDBGridEh::FooterRect() const
{
    return (footer_ && footer_->isVisible()) ? footer_->geometry() : QRect();
}

void TDBGridEh::paintFooter(QPainter* p)
{
    const int rowH = FooterRowHeight();
    // The strip also runs under the row header, so section positions are shifted by its width: a
    // section at 30 beside a header of 14 is painted at 44.
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const QRect all = footer_->rect();
    p->fillRect(all, footerColor_);
    p->setPen(lineColor(this));
    p->drawLine(all.topLeft(), all.topRight());
    QHeaderView* h = horizontalHeader();
    const int viewW = viewport()->width();
    for (int i = 0; i < Columns.Count(); ++i) {
        TColumnEh* col = Columns[i];
        const int mc = col->modelColumn_;
        // When two grid columns share a model column, the one held in byModel_ is painted;
        // otherwise both would draw in the same place.
        if (mc < 0 || byModel_[size_t(mc)] != col || h->isSectionHidden(mc))
            continue;
        const int x = h->sectionViewportPosition(mc);
        const int w = h->sectionSize(mc);
        if (x + w < 0 || x > viewW)
            continue;
        for (int r = 0; r < footerRows_; ++r) {
            const QRect cell(left + x, r * rowH, w, rowH);
            p->save();
            // Clipping keeps a column scrolled partly out on the left from painting over the
            // corner under the row header.
            p->setClipRect(QRect(left, 0, viewW, all.height()));
            const TColumnFooterEh* f = size_t(r) < col->footers_.size() ? &col->footers_[size_t(r)] : nullptr;
            if (f && f->Color.isValid())
                p->fillRect(cell, f->Color);
            if (f) {
                p->setFont(f->Font ? *f->Font : footerFont_);
                QColor fc = f->FontColor.isValid() ? f->FontColor : footerFontColor_;
                p->setPen(fc.isValid() ? fc : palette().color(QPalette::ButtonText));
                const Qt::Alignment align = f->Alignment ? *f->Alignment : defaultAlignment(col);
                bool pending = false;
                // Waiting is off here, so a total still being counted leaves the cell blank and
                // does not hold up the paint.
                drawCellText(p, cell, footerText(i, r, false, pending), align, f->WordWrap, f->EndEllipsis);
            }
            p->setPen(lineColor(this));
            if ((optionsEh_ & dghExtendVertLines) && (options_ & dgColLines))
                p->drawLine(cell.topRight(), cell.bottomRight());
            p->drawLine(cell.bottomLeft(), cell.bottomRight());
            p->restore();
        }
    }
    if (left > 0) {
        p->fillRect(QRect(0, 0, left, all.height()), fixedColor_);
        p->setPen(lineColor(this));
        p->drawLine(left - 1, 0, left - 1, all.height());
    }
}
