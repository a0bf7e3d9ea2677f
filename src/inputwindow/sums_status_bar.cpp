/*
 * Shows a row of text panels directly below a grid and keeps that row attached to it. An event
 * filter on the grid calls place() when the grid moves, resizes, shows or hides, while
 * layoutPanels() lines the panels up on an inner strip after a width change. Moving the strip
 * scrolls the panels without touching their own positions.
 */
#include "inputwindow/sums_status_bar.h"

#include <QEvent>
#include <algorithm>
#include <QLabel>

TStatusBar::TStatusBar(QWidget* grid, int panels) : QFrame(grid->parentWidget()), grid_(grid)
{
    setObjectName(grid->objectName() + QStringLiteral("StatusBar"));
    setFrameShape(QFrame::NoFrame);
    strip_ = new QWidget(this);
    for (int i = 0; i < panels; ++i) {
        auto* l = new QLabel(strip_);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->resize(50, BarHeight());
        panels_ << l;
    }
    layoutPanels();
    grid->installEventFilter(this);
    // A rebuilt design gives its grids new views: the bar goes with its grid.
    connect(grid, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    place();
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    if (index >= 0 && index < panels_.size())
        panels_[index]->setText(text);
}

int TStatusBar::PanelWidth(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->width() : 0;
}

void TStatusBar::SetPanelWidth(int index, int width)
{
    // An unchanged width returns early and saves a new layout of the strip.
    if (index < 0 || index >= panels_.size() || panels_[index]->width() == width)
        return;
    panels_[index]->resize(std::max(0, width), BarHeight());
    layoutPanels();
}

int TStatusBar::StripLeft() const { return strip_->x(); }

void TStatusBar::SetStripLeft(int left)
{
    if (strip_->x() != left)
        strip_->move(left, 0);
}

void TStatusBar::layoutPanels()
{
    int x = 0;
    for (QLabel* l : panels_) {
        l->move(x, 0);
        x += l->width();
    }
    // The strip stays at least one pixel wide, even without panels.
    strip_->resize(std::max(x, 1), BarHeight());
}

void TStatusBar::place()
{
    // The guarded pointer is null once the grid is destroyed.
    if (!grid_)
        return;
    const QRect g = grid_->geometry();
    // QRect's bottom is the last row inside it: a grid at top 10 with height 100 has bottom 109,
    // so the bar starts at 110.
    setGeometry(g.left(), g.bottom() + 1, g.width(), BarHeight());
    // Visibility is asked relative to the parent, so a parent not yet shown does not hide the bar.
    setVisible(grid_->isVisibleTo(parentWidget()));
    raise();
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    // The event is passed on, so the grid still handles it.
    return QFrame::eventFilter(watched, event);
}
