#pragma once
// The pieces TDBGridEh is built from, shared by the grid's source files only:
// the cell delegate (painting goes back to the grid, editing uses the column's
// pick list, memo and edit mask), the title painting and the headers, the footer
// strip, and the small drawing helpers.
#include "platform/grid/db_grid_eh.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QStyledItemDelegate>

namespace gridparts {

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TDBGridEh* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

    // The text an editor holds (with an edit mask, the text the mask keeps).
    static QString editorText(const QWidget* editor, const TColumnEh* col);
    QWidget* currentEditor() const { return current_.data(); }

private:
    TDBGridEh* grid_;
    mutable QPointer<QWidget> current_;
};

// Paints the title row on the grid's own header: the view's header keeps its
// sections and mouse handling, and its viewport shows the grid's titles
// instead of the header's. The grid keeps the view's header rather than
// replacing it, which would build a second one for every grid.
class TitlePainter : public QObject {
public:
    TitlePainter(TDBGridEh* grid, QHeaderView* header) : QObject(header), grid_(grid), header_(header)
    {
        header->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched != header_->viewport())
            return false;
        QPainter p(header_->viewport());
        grid_->paintTitles(&p, header_, static_cast<QPaintEvent*>(event)->rect());
        return true;
    }

private:
    TDBGridEh* grid_;
    QHeaderView* header_;
};

// The title row of the frozen columns' view (horizontal) and the indicator
// column (vertical): the grid paints both itself.
class GridHeader : public QHeaderView {
public:
    GridHeader(TDBGridEh* grid, Qt::Orientation orientation) : QHeaderView(orientation, grid), grid_(grid) {}
    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), grid_->titleHeightHint())
                                               : QSize(grid_->indicatorWidthHint(), length());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(viewport());
        if (orientation() == Qt::Horizontal)
            grid_->paintTitles(&p, this, e->rect());
        else
            grid_->paintIndicator(&p, this, e->rect());
    }

private:
    TDBGridEh* grid_;
};

class FooterStrip : public QWidget {
public:
    explicit FooterStrip(TDBGridEh* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        grid_->paintFooter(&p);
    }

private:
    TDBGridEh* grid_;
};

inline QColor lineColor(const QWidget* w) { return w->palette().color(QPalette::Mid); }

// The column's own alignment; numbers right, everything else left.
Qt::Alignment defaultAlignment(const TColumnEh* col);

// Draws a cell's text inside its margins: wrapped, or on one line (line breaks
// and tabs shown as blanks, cut with "..." when asked).
void drawCellText(QPainter* p, const QRect& rect, const QString& raw, Qt::Alignment align, bool wordWrap,
                  bool ellipsis);

// The grid's delegate is set with its first model (see TDBGridEh::attachModel).
inline QWidget* currentEditorOf(const TDBGridEh* grid)
{
    auto* delegate = dynamic_cast<GridDelegate*>(grid->itemDelegate());
    return delegate ? delegate->currentEditor() : nullptr;
}

} // namespace gridparts
