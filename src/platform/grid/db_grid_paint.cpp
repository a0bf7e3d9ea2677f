// Painting: data cells, titles (multi-line, sort markers) and the indicator column.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <QPainterPath>
#include <algorithm>

using namespace gridparts;

// Draws cells, titles and the indicator column from column settings, falling back on grid-wide
// ones. GridDelegate hands a cell to paintCell, which fills a TDrawColumnCellInfo, lets
// OnDrawColumnCell work on it, and calls DefaultDrawColumnCell if DefaultDrawing is still set;
// grid lines and the focus frame go on top. titleHeightHint and paintTitles must split captions at
// the same '|' sign, or the levels would not fit the height. Alignment is the column's own if set,
// else right for numbers and left for the rest, and the footers share this rule.
Qt::Alignment gridparts::defaultAlignment(const TColumnEh* col)
{
    if (col && col->Alignment())
        return *col->Alignment();
    if (col && IsNumericFieldKind(col->FieldKind()))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Draws with the font and pen already set on the painter, inside a margin of 2 pixels at the sides
// and 1 above and below. Wrapped text starts at the top and keeps its line breaks; single-line
// text is centred vertically.
void gridparts::drawCellText(QPainter* p, const QRect& rect, const QString& raw, Qt::Alignment align, bool wordWrap,
                             bool ellipsis)
{
    const QRect r = rect.adjusted(2, 1, -2, -1);
    if (wordWrap) {
        p->drawText(r, int(align | Qt::AlignTop | Qt::TextWordWrap), raw);
        return;
    }
    QString text = raw;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\t'))) {
        // The pair goes first so that it becomes one space: done singly, "a\r\nb" would get two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    // The width is measured with the painter's current font, so callers must set the font before
    // this call.
    if (ellipsis)
        text = p->fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    p->drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    grid_->paintCell(painter, option, index);
}

// The width is the display text on one line in the column's font plus 8 pixels; the height is
// passed through from the option.
QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TColumnEh* col = grid_->ColumnOfModel(index.column());
    const QFont f = col && col->Font() ? *col->Font() : grid_->GridFont();
    const QString text = index.data(Qt::DisplayRole).toString();
    return QSize(QFontMetrics(f).horizontalAdvance(text) + 8, option.rect.height());
}

int TDBGridEh::titleHeightHint() const
{
    // The visible column with the most levels decides: one caption "Order|Date" among plain ones
    // makes two levels.
    int levels = 1;
    if (multiTitle_)
        for (const auto& col : Columns.items_)
            if (col->visible_)
                levels = std::max<int>(levels, int(col->TitleText().split(QLatin1Char('|')).size()));
    const int lineH = QFontMetrics(titleFont_).height();
    // A set titleHeight_ counts per level, not for the whole row. Otherwise, with a line height of
    // 16 and titleLines_ at 2, a level takes 38 and two levels take 76.
    const int levelH = titleHeight_ > 0 ? titleHeight_ : lineH * std::max(1, titleLines_) + 6;
    return levels * levelH;
}

int TDBGridEh::indicatorWidthHint() const
{
    if (!(optionsEh_ & dghShowRecNo))
        return 14;
    // The highest number shown is the row count, so its text sets the width; an empty or absent
    // model is measured as 1. The extra 16 pixels leave room for the current-row mark.
    const int rows = model() ? std::max(1, model()->rowCount()) : 1;
    return QFontMetrics(font()).horizontalAdvance(QString::number(rows)) + 16;
}

void TDBGridEh::paintTitles(QPainter* p, QHeaderView* h, const QRect& exposed)
{
    const int height = h->viewport()->height();
    p->fillRect(exposed, fixedColor_);
    int maxLevels = 1;
    if (multiTitle_)
        for (const auto& col : Columns.items_)
            if (col->visible_)
                maxLevels = std::max<int>(maxLevels, int(col->TitleText().split(QLatin1Char('|')).size()));
    // Whole division may leave pixels over, which go to the last level: a height of 50 with three
    // levels gives 16, 16 and 18.
    const int levelH = height / maxLevels;
    const QColor lines = lineColor(this);

    // Visible sections in visual order, with their level captions.
    struct Sec { int logical; int x; int w; QStringList levels; TColumnEh* col; };
    std::vector<Sec> secs;
    // Sections outside the exposed area are collected too, since a merged caption may begin or end
    // there.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        TColumnEh* col = ColumnOfModel(logical);
        QStringList levels = col ? QStringList{col->TitleText()} : QStringList{};
        if (multiTitle_ && col)
            levels = col->TitleText().split(QLatin1Char('|'));
        secs.push_back({logical, h->sectionViewportPosition(logical), h->sectionSize(logical), levels, col});
    }
    // Two sections share a caption when every level down to this one is equal, so "A|X|1" and
    // "B|X|2" are not joined at X. Comparing just the one level would merge captions under
    // different parents.
    auto samePrefix = [](const Sec& a, const Sec& b, int level) {
        if (a.levels.size() <= level + 1 || b.levels.size() <= level + 1)
            return false;  // the last level of a column is never merged
        for (int k = 0; k <= level; ++k)
            if (a.levels[k] != b.levels[k])
                return false;
        return true;
    };
    for (size_t i = 0; i < secs.size(); ++i) {
        const Sec& s = secs[i];
        // Skipping a section is harmless to a merged caption, because an exposed neighbour draws
        // the whole of it.
        if (s.x > exposed.right() || s.x + s.w < exposed.left())
            continue;
        const TColumnEh* col = s.col;
        const QColor bg = col && col->title_.Color.isValid() ? col->title_.Color : fixedColor_;
        const QFont f = col && col->title_.Font ? *col->title_.Font : titleFont_;
        QColor fc = col && col->title_.FontColor.isValid() ? col->title_.FontColor : titleFontColor_;
        if (!fc.isValid())
            fc = palette().color(QPalette::ButtonText);
        const int nLevels = std::max<int>(1, int(s.levels.size()));
        for (int L = 0; L < nLevels; ++L) {
            QRect r;
            if (L < nLevels - 1) {
                // Widens the range both ways from this section while neighbours share the prefix.
                // Each exposed member draws the same full rectangle with its own colours and font,
                // so the last one drawn is what shows.
                size_t a = i, b = i;
                while (a > 0 && samePrefix(secs[a - 1], s, L))
                    --a;
                while (b + 1 < secs.size() && samePrefix(secs[b + 1], s, L))
                    ++b;
                r = QRect(secs[a].x, L * levelH, secs[b].x + secs[b].w - secs[a].x, levelH);
            } else {
                // The last level runs to the bottom, so a one-level title beside two-level ones
                // fills the full height.
                r = QRect(s.x, L * levelH, s.w, height - L * levelH);
            }
            p->fillRect(r, bg);
            p->setPen(lines);
            p->drawLine(r.topRight(), r.bottomRight());
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->setFont(f);
            p->setPen(fc);
            QRect tr = r.adjusted(2, 1, -2, -1);
            // Keeps 12 pixels free at the right so that the centred text does not run under the
            // sort marker.
            if (L == nLevels - 1 && col && col->title_.SortMarker != smNoneEh)
                tr.setRight(tr.right() - 12);
            // value() gives an empty text for a section without a column, which has no levels but
            // still gets one blank box.
            const QString text = s.levels.value(L);
            p->drawText(tr, int(Qt::AlignCenter | Qt::TextWordWrap), text);
            if (L == nLevels - 1 && col && col->title_.SortMarker != smNoneEh) {
                const int cx = r.right() - 8, cy = r.center().y();
                QPainterPath tri;
                // The vertical coordinate grows downwards, so a tip at cy - 3 points up.
                if (col->title_.SortMarker == smUpEh) {
                    tri.moveTo(cx - 4, cy + 2);
                    tri.lineTo(cx + 4, cy + 2);
                    tri.lineTo(cx, cy - 3);
                } else {
                    tri.moveTo(cx - 4, cy - 2);
                    tri.lineTo(cx + 4, cy - 2);
                    tri.lineTo(cx, cy + 3);
                }
                tri.closeSubpath();
                p->fillPath(tri, fc);
            }
        }
    }
}

void TDBGridEh::paintIndicator(QPainter* p, QHeaderView* h, const QRect& exposed)
{
    p->fillRect(exposed, fixedColor_);
    const int count = h->count();
    if (count == 0)
        return;
    // visualIndexAt gives -1 where there is no row. An exposed area reaching below the last row
    // therefore ends at the final row, and a missing start falls back to the first.
    int first = h->visualIndexAt(exposed.top());
    int last = h->visualIndexAt(exposed.bottom());
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count - 1;
    const int current = currentIndex().row();
    const int w = h->viewport()->width();
    const bool numbers = optionsEh_ & dghShowRecNo;
    QColor tc = titleFontColor_.isValid() ? titleFontColor_ : palette().color(QPalette::ButtonText);
    p->setFont(font());
    for (int v = first; v <= last; ++v) {
        // The loop runs in visual order, while the number and the current-row test use the logical
        // row.
        const int row = h->logicalIndex(v);
        const QRect r(0, h->sectionViewportPosition(row), w, h->sectionSize(row));
        p->setPen(lineColor(this));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        p->setPen(tc);
        // The right margin of 10 keeps the number clear of the current-row triangle.
        if (numbers)
            p->drawText(r.adjusted(2, 0, -10, 0), int(Qt::AlignRight | Qt::AlignVCenter), QString::number(row + 1));
        if (row == current) {
            const int cx = r.right() - 5, cy = r.center().y();
            QPainterPath tri;
            tri.moveTo(cx - 3, cy - 4);
            tri.lineTo(cx + 2, cy);
            tri.lineTo(cx - 3, cy + 4);
            tri.closeSubpath();
            p->fillPath(tri, tc);
        }
    }
}

// Picks the text by field kind: the column's format for numbers and dates, the raw value for memos
// when drawMemoText_ is on, and the model's display text otherwise. A display format on another
// kind of field is ignored.
QString TDBGridEh::cellText(const QModelIndex& index, const TColumnEh* column) const
{
    // A column beyond the known kinds is treated as Unknown and so gets the display text.
    const TGridFieldKind kind = size_t(index.column()) < kinds_.size() ? kinds_[size_t(index.column())]
                                                                       : TGridFieldKind::Unknown;
    if (column && !column->displayFormat_.isEmpty() && (IsNumericFieldKind(kind) || IsDateTimeFieldKind(kind)))
        return FormatValue(column->displayFormat_, index.data(RawValueRole));
    if (kind == TGridFieldKind::Memo && drawMemoText_)
        return index.data(RawValueRole).toString();
    return index.data(Qt::DisplayRole).toString();
}

void TDBGridEh::paintCell(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index)
{
    TColumnEh* col = ColumnOfModel(index.column());
    const QModelIndex cur = currentIndex();
    TDrawColumnCellInfo info;
    info.Canvas = p;
    info.Rect = opt.rect;
    info.Column = col;
    info.Row = index.row();
    info.Index = index;
    // Once the focus leaves the grid and its children, selected cells are drawn as ordinary ones
    // unless dgAlwaysShowSelection is set.
    info.Selected = (opt.state & QStyle::State_Selected) && (focusInside_ || (options_ & dgAlwaysShowSelection));
    info.Focused = index == cur;
    info.CurrentRow = index.row() == cur.row();

    QColor bg = color_;
    const bool oddRecord = (index.row() % 2) == 0;  // records count from 1
    // The column's colour wins over the row stripes, and a stripe replaces the grid colour when it
    // is a valid one.
    if (col && col->color_.isValid()) {
        bg = col->color_;
    } else {
        const QColor rc = oddRecord ? oddRowColor_ : evenRowColor_;
        if (rc.isValid())
            bg = rc;
    }
    QColor fg = col && col->fontColor_.isValid() ? col->fontColor_ : fontColor_;
    if (!fg.isValid())
        fg = palette().color(QPalette::Text);
    if (info.CurrentRow && (optionsEh_ & dghRowHighlight) && !info.Selected) {
        const QColor hl = palette().color(QPalette::Highlight);
        // Mixes three parts background with one part highlight: a channel of 255 with a highlight
        // of 51 gives (765 + 51) / 4 = 204. Column colours and stripes stay visible through it.
        bg = QColor((bg.red() * 3 + hl.red()) / 4, (bg.green() * 3 + hl.green()) / 4, (bg.blue() * 3 + hl.blue()) / 4);
    }
    // Placed after the column, stripe and current-row colours because a selected cell replaces
    // them all.
    if (info.Selected) {
        bg = palette().color(QPalette::Highlight);
        fg = palette().color(QPalette::HighlightedText);
    }
    info.Background = bg;
    info.TextColor = fg;
    info.Font = col && col->font_ ? *col->font_ : font();
    info.Text = cellText(index, col);
    // Runs once the colours, font and text are settled, so the handler sees what would be drawn,
    // and before DefaultDrawing is tested, so it can take over the drawing.
    if (OnDrawColumnCell)
        OnDrawColumnCell(info);
    if (info.DefaultDrawing)
        DefaultDrawColumnCell(info);

    // Lines are drawn after the cell's contents, whose background fill covers the whole rectangle
    // and would wipe them out.
    p->save();
    p->setPen(lineColor(this));
    if (options_ & dgColLines)
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    if (options_ & dgRowLines)
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    // With whole-row selection no single cell is framed, and the frame also goes while an editor
    // or other child widget has the focus.
    if (info.Focused && !(options_ & dgRowSelect) && hasFocus()) {
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        p->setPen(pen);
        // An outline drawn with a thin pen reaches one pixel past the rectangle's width and
        // height, so it is shrunk to stay inside the cell.
        p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
}

// Works from info alone, so colours, font or text changed there take effect. The painter's state
// is restored at the end, as later drawing uses the same painter.
void TDBGridEh::DefaultDrawColumnCell(TDrawColumnCellInfo& info)
{
    QPainter* p = info.Canvas;
    p->save();
    p->fillRect(info.Rect, info.Background);
    p->setFont(info.Font);
    p->setPen(info.TextColor);
    // A cell without a grid column is drawn on one line, not shortened, and aligned left.
    const bool wrap = info.Column && info.Column->wordWrap_;
    const bool ellipsis = info.Column && info.Column->endEllipsis_;
    drawCellText(p, info.Rect, info.Text, defaultAlignment(info.Column), wrap, ellipsis);
    p->restore();
}
