/*
 * Keeps the pages as a vector of entries in tab order; a child widget draws that vector and turns
 * clicks, wheel turns and keys into page choices. A change to the tabs marks their places stale
 * and posts one layout event, on which relayout drops deleted entries, places the tabs, strip and
 * panel, and sizes the current page. The queries by index or position drop deleted entries first
 * too, so the indexes they take and give count live pages. A choice goes through SetCurrentIndex,
 * which swaps the pages, lays out at once and emits CurrentChanged last.
 */
#include "platform/components/page_control_view.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

// The row of tabs: it draws and takes input for the tabs the view keeps.
class TPageControlView::Strip : public QWidget {
public:
    // The strip keeps no tabs of its own, only a pointer to the view that is also its parent, so
    // it cannot outlive the data it draws.
    explicit Strip(TPageControlView* view) : QWidget(view), view_(view)
    {
        setFocusPolicy(Qt::TabFocus);
        for (int i = 0; i < 2; ++i) {
            auto* b = new QToolButton(this);
            b->setArrowType(i ? Qt::RightArrow : Qt::LeftArrow);
            b->setAutoRepeat(true);
            // The arrows refuse the focus so that scrolling with them leaves it where the user had
            // it.
            b->setFocusPolicy(Qt::NoFocus);
            b->hide();
            connect(b, &QToolButton::clicked, this, [this, i] { view_->scrollBy(i != 0); });
            arrows_[i] = b;
        }
    }

    QToolButton* arrows_[2];
    bool scrolling_ = false;

    int arrowWidth() const { return style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this); }
    // The width the tabs are shown in: all of it, less the arrows while they show.
    int tabArea() const { return scrolling_ ? std::max(0, width() - 2 * arrowWidth()) : width(); }

    // Both arrows sit side by side at the right end. In a strip 200 wide with arrows of 16 they
    // start at 168 and 184, which leaves the 168 that tabArea gives while scrolling.
    void placeArrows()
    {
        const int a = arrowWidth();
        arrows_[0]->setGeometry(width() - 2 * a, 0, a, height());
        arrows_[1]->setGeometry(width() - a, 0, a, height());
        arrows_[0]->setVisible(scrolling_);
        arrows_[1]->setVisible(scrolling_);
    }

    void initTabOption(QStyleOptionTab* o, int index) const
    {
        const Tab& t = view_->tabs_[size_t(index)];
        const int current = view_->current_;
        o->initFrom(this);
        // initFrom copies the whole strip's focus and hover state, which would mark every tab; the
        // focus is given back below to the current tab alone.
        o->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        // TabRect also places the tabs when they are stale, so firstShown_ and lastShown_ are up
        // to date when they are read further down.
        o->rect = view_->TabRect(index);
        o->row = 0;
        if (index == current) {
            o->state |= QStyle::State_Selected;
            if (hasFocus())
                o->state |= QStyle::State_HasFocus;
        }
        if (isActiveWindow())
            o->state |= QStyle::State_Active;
        o->shape = QTabBar::RoundedNorth;
        o->text = t.text;
        o->documentMode = false;
        o->features |= QStyleOptionTab::HasFrame;
        o->tabIndex = index;
        o->selectedPosition = index > 0 && index - 1 == current ? QStyleOptionTab::PreviousIsSelected
                              : index + 1 == current            ? QStyleOptionTab::NextIsSelected
                                                                : QStyleOptionTab::NotAdjacent;
        const bool first = index == view_->firstShown_, last = index == view_->lastShown_;
        o->position = first && last ? QStyleOptionTab::OnlyOneTab
                      : first       ? QStyleOptionTab::Beginning
                      : last        ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Deleted entries must go and the places must be fresh before tabs_, offset_ and current_
        // are read, since a paint can come before the posted layout.
        view_->compact();
        view_->placeTabs();
        QStylePainter p(this);
        const int area = tabArea();
        // A tab cut off at the right would otherwise be drawn into the room of the arrows.
        p.setClipRect(0, 0, area, height());
        const auto& tabs = view_->tabs_;
        const int offset = view_->offset_;
        // The tabs in sight: from the first that ends past the scrolled-off part.
        // (A hidden tab ends where it starts, so the ends only grow.)
        auto it = std::upper_bound(tabs.cbegin(), tabs.cend(), offset,
                                   [](int x, const Tab& t) { return x < (t.shown ? t.x + t.width : t.x); });
        const int current = view_->current_;
        bool currentInSight = false;
        for (; it != tabs.cend() && it->x - offset < area; ++it) {
            const int i = int(it - tabs.cbegin());
            if (!it->shown)
                continue;
            if (i == current) {
                currentInSight = true;
                continue;
            }
            QStyleOptionTab o;
            initTabOption(&o, i);
            p.drawControl(QStyle::CE_TabBarTab, o);
        }
        // The current tab goes last, over its neighbours.
        if (currentInSight) {
            QStyleOptionTab o;
            initTabOption(&o, current);
            p.drawControl(QStyle::CE_TabBarTab, o);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        const int at = view_->TabAt(e->position().toPoint());
        if (at >= 0)
            view_->SetCurrentIndex(at);
    }

    void wheelEvent(QWheelEvent* e) override
    {
        const QPoint d = e->angleDelta();
        // Fine-grained wheels send less than a full step of 120 at a time, so the movement is
        // summed and the remainder kept: three turns of 50 make 150, which is one step with 30
        // left over. The stronger axis counts, so a sideways wheel works too.
        wheel_ += std::abs(d.y()) >= std::abs(d.x()) ? d.y() : d.x();
        const int steps = wheel_ / QWheelEvent::DefaultDeltasPerStep;
        if (steps == 0)
            return;
        wheel_ -= steps * QWheelEvent::DefaultDeltasPerStep;
        // Turning up (positive) goes to the previous tab. One event moves by one shown tab however
        // many steps it held, and stops at the ends.
        const int to = view_->nextShown(view_->CurrentIndex(), steps > 0 ? -1 : 1, false);
        if (to >= 0)
            view_->SetCurrentIndex(to);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right) {
            // An ignored key travels on to the parent, which is how Ctrl+Tab pressed on the strip
            // reaches the view's own keyPressEvent.
            e->ignore();
            return;
        }
        const bool back = e->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
        const int to = view_->nextShown(view_->CurrentIndex(), back ? -1 : 1, false);
        if (to >= 0)
            view_->SetCurrentIndex(to);
    }

    void resizeEvent(QResizeEvent*) override { placeArrows(); }

    void changeEvent(QEvent* e) override
    {
        // Measured widths and the cached height depend on the strip's font and style, so all of
        // them are dropped.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            view_->tabsChanged(true);
        QWidget::changeEvent(e);
    }

private:
    TPageControlView* view_;
    int wheel_ = 0;
};

TPageControlView::TPageControlView(QWidget* parent) : QWidget(parent), strip_(new Strip(this))
{
    setFocusPolicy(Qt::TabFocus);
    // Focus given to the view lands on the strip, where the left and right keys are handled.
    setFocusProxy(strip_);
}

TPageControlView::~TPageControlView()
{
    // The pages go with the view; they no longer leave it one by one.
    closing_ = true;
}

int TPageControlView::AddPage(QWidget* page, const QString& caption)
{
    // The new index is the vector's size, so deleted entries have to be gone before it is taken.
    compact();
    if (page->parentWidget() != this)
        page->setParent(this);
    const int at = int(tabs_.size());
    Tab tab;
    tab.page = page;
    tab.text = caption;
    tabs_.push_back(std::move(tab));
    indexOf_.insert(page, at);
    ++shownCount_;
    tabsChanged(false);
    // There is no current page only when the view had no pages left. The new page is shown before
    // the signal, so a handler already finds it in place.
    if (current_ < 0) {
        current_ = at;
        showCurrent(-1);
        emit CurrentChanged(at);
    } else {
        page->hide();
    }
    return at;
}

void TPageControlView::MovePage(int from, int to)
{
    compact();
    const int n = int(tabs_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // The rotation shifts the pages in between by one. With A B C D, moving 0 to 2 gives B C A D,
    // and moving 3 to 1 gives A D B C.
    const auto first = tabs_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    // Entries outside the two positions did not move, so their numbers in indexOf_ still hold.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        indexOf_[tabs_[size_t(i)].page] = i;
    // The same page stays current and only its number follows, so CurrentChanged is not emitted.
    // Moving 0 to 2 while page 1 is current makes that page number 0.
    if (current_ == from)
        current_ = to;
    else if (from < current_ && current_ <= to)
        --current_;
    else if (to <= current_ && current_ < from)
        ++current_;
    tabsChanged(false);
}

int TPageControlView::PageCount() const
{
    compact();
    return int(tabs_.size());
}

QWidget* TPageControlView::Page(int index) const
{
    compact();
    return index >= 0 && index < int(tabs_.size()) ? tabs_[size_t(index)].page : nullptr;
}

int TPageControlView::IndexOf(const QWidget* page) const
{
    compact();
    return indexOf_.value(page, -1);
}

QString TPageControlView::TabText(int index) const
{
    compact();
    return index >= 0 && index < int(tabs_.size()) ? tabs_[size_t(index)].text : QString();
}

void TPageControlView::SetTabText(int index, const QString& caption)
{
    compact();
    if (index < 0 || index >= int(tabs_.size()) || tabs_[size_t(index)].text == caption)
        return;
    Tab& t = tabs_[size_t(index)];
    t.text = caption;
    // Only this caption is measured again; the other widths and the common height stay valid.
    t.width = -1;
    tabsChanged(false);
}

bool TPageControlView::IsTabVisible(int index) const
{
    compact();
    return index >= 0 && index < int(tabs_.size()) && tabs_[size_t(index)].shown;
}

void TPageControlView::SetTabVisible(int index, bool visible)
{
    compact();
    if (index < 0 || index >= int(tabs_.size()) || tabs_[size_t(index)].shown == visible)
        return;
    tabs_[size_t(index)].shown = visible;
    shownCount_ += visible ? 1 : -1;
    tabsChanged(false);
    // The search goes forward, then back. When no other tab is shown the page stays current and
    // visible, though its tab is hidden.
    if (!visible && index == current_) {
        int to = nextShown(index, 1, false);
        if (to < 0)
            to = nextShown(index, -1, false);
        if (to >= 0)
            SetCurrentIndex(to);
    }
}

int TPageControlView::CurrentIndex() const
{
    compact();
    return current_;
}

QWidget* TPageControlView::CurrentPage() const
{
    return Page(CurrentIndex());
}

void TPageControlView::SetCurrentIndex(int index)
{
    compact();
    // Choosing the current page again does nothing and emits nothing. A page with a hidden tab is
    // accepted.
    if (index < 0 || index >= int(tabs_.size()) || index == current_)
        return;
    const int previous = current_;
    current_ = index;
    showCurrent(previous);
    // The strip scrolls to the tab now, as the page shows now.
    relayout();
    emit CurrentChanged(index);
}

QWidget* TPageControlView::TabStrip() const
{
    return strip_;
}

QToolButton* TPageControlView::ScrollButton(bool towardsEnd) const
{
    return strip_->arrows_[towardsEnd ? 1 : 0];
}

QRect TPageControlView::TabRect(int index) const
{
    compact();
    if (index < 0 || index >= int(tabs_.size()) || !tabs_[size_t(index)].shown)
        return {};
    placeTabs();
    const Tab& t = tabs_[size_t(index)];
    // The tab's place is kept unscrolled and moved here: a tab at 150 with the strip scrolled by
    // 100 lies at 50, and one at 60 lies at -40.
    return QRect(t.x - offset_, 0, t.width, tabHeight());
}

int TPageControlView::TabAt(const QPoint& pos) const
{
    compact();
    placeTabs();
    // Positions over the arrows are refused, although a scrolled tab may reach underneath them.
    if (pos.x() < 0 || pos.x() >= strip_->tabArea() || pos.y() < 0 || pos.y() >= tabHeight())
        return -1;
    const int x = pos.x() + offset_;
    // The last tab starting at or before x; a hidden tab starts where the
    // next shown one does, so only trailing hidden tabs are passed over.
    auto it = std::upper_bound(tabs_.cbegin(), tabs_.cend(), x, [](int v, const Tab& t) { return v < t.x; });
    while (it != tabs_.cbegin()) {
        --it;
        if (it->shown)
            return x < it->x + it->width ? int(it - tabs_.cbegin()) : -1;
    }
    return -1;
}

bool TPageControlView::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest) {
        // Cleared before the layout runs, so that a handler of CurrentChanged that alters the tabs
        // from within it can post a further layout.
        layoutPosted_ = false;
        relayout();
    }
    return QWidget::event(e);
}

void TPageControlView::resizeEvent(QResizeEvent* e)
{
    // A narrower view may push the current tab out of sight, so the layout scrolls back to it.
    reveal_ = true;
    relayout();
    QWidget::resizeEvent(e);
}

void TPageControlView::showEvent(QShowEvent* e)
{
    relayout();
    QWidget::showEvent(e);
}

void TPageControlView::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame o;
    initFrameOption(&o, strip_->width());
    compact();
    // The style is told where the selected tab lies in the view's own coordinates, so that it can
    // join the frame to it.
    if (current_ >= 0 && tabs_[size_t(current_)].shown)
        o.selectedTabRect = TabRect(current_).translated(strip_->pos());
    o.rect = panel_;
    p.drawPrimitive(QStyle::PE_FrameTabWidget, o);
}

void TPageControlView::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Tab and Ctrl+Shift+Tab go round the shown tabs.
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && (e->modifiers() & Qt::ControlModifier) &&
        PageCount() > 1) {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        // Only a fresh press wraps round; a held key stops at the last or first shown tab.
        // PageCount in the condition above has already renumbered the entries, so current_ can be
        // used directly.
        const int to = nextShown(current_, back ? -1 : 1, !e->isAutoRepeat());
        if (to >= 0)
            SetCurrentIndex(to);
        // With nothing in the window focused the strip takes the focus.
        if (!window()->focusWidget())
            strip_->setFocus();
        return;
    }
    e->ignore();
}

void TPageControlView::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        tabsChanged(true);
    QWidget::changeEvent(e);
}

void TPageControlView::childEvent(QChildEvent* e)
{
    // This comes for a page that is deleted as well as for one given another parent. A child under
    // destruction is no longer a whole widget, so pageGone may use its address only as a key.
    if (e->type() == QEvent::ChildRemoved && !closing_)
        pageGone(e->child());
    QWidget::childEvent(e);
}

// The live entries are moved down over the gaps in one pass. With A, a deleted B and a current C,
// C goes from 2 to 1 and current_ with it. The members are mutable because const queries need this
// too.
void TPageControlView::compact() const
{
    if (dead_ == 0)
        return;
    size_t kept = 0;
    int current = -1;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (!tabs_[i].page)
            continue;
        if (int(i) == current_)
            current = int(kept);
        if (kept != i)
            tabs_[kept] = std::move(tabs_[i]);
        indexOf_[tabs_[kept].page] = int(kept);
        ++kept;
    }
    tabs_.resize(kept);
    current_ = current;
    dead_ = 0;
    // The first and last shown tabs are kept as indexes, which have just changed.
    tabsDirty_ = true;
}

// Each entry gets the running sum of the shown widths before it. Shown tabs of 60 and 40 with a
// hidden one between them start at 0, 60 and 60, for a total of 100. The starts never decrease,
// which the binary searches in painting and TabAt rely on.
void TPageControlView::placeTabs() const
{
    if (!tabsDirty_)
        return;
    tabsDirty_ = false;
    // Each caption is measured once, as the style sizes a tab for it.
    QStyleOptionTab o;
    o.initFrom(strip_);
    o.shape = QTabBar::RoundedNorth;
    const QFontMetrics fm = strip_->fontMetrics();
    const QStyle* s = strip_->style();
    const int hspace = s->pixelMetric(QStyle::PM_TabBarTabHSpace, &o, strip_);
    const int height = fm.height() + s->pixelMetric(QStyle::PM_TabBarTabVSpace, &o, strip_);
    int x = 0;
    firstShown_ = lastShown_ = -1;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        Tab& t = tabs_[i];
        t.x = x;
        if (!t.shown || !t.page)
            continue;
        // A hidden tab is not measured until it is shown, and a measured width is kept until its
        // caption, the font or the style changes.
        if (t.width < 0) {
            o.text = t.text;
            // The & that marks a mnemonic is not drawn, so it must not count towards the width;
            // captions without one take the simpler measure.
            const int text = t.text.contains(QLatin1Char('&')) ? fm.size(Qt::TextShowMnemonic, t.text).width()
                                                                : fm.horizontalAdvance(t.text);
            t.width = s->sizeFromContents(QStyle::CT_TabBarTab, &o, QSize(text + hspace, height), strip_).width();
        }
        x += t.width;
        if (firstShown_ < 0)
            firstShown_ = int(i);
        lastShown_ = int(i);
    }
    totalWidth_ = x;
}

// The height does not depend on captions. It is worked out once from the font and style and kept
// until tabsChanged is called to remeasure, which lets a page's area be known before its tabs are
// placed.
int TPageControlView::tabHeight() const
{
    if (tabHeight_ < 0) {
        QStyleOptionTab o;
        o.initFrom(strip_);
        o.shape = QTabBar::RoundedNorth;
        const QFontMetrics fm = strip_->fontMetrics();
        const QStyle* s = strip_->style();
        const QSize content(s->pixelMetric(QStyle::PM_TabBarTabHSpace, &o, strip_),
                            fm.height() + s->pixelMetric(QStyle::PM_TabBarTabVSpace, &o, strip_));
        tabHeight_ = s->sizeFromContents(QStyle::CT_TabBarTab, &o, content, strip_).height();
    }
    return tabHeight_;
}

void TPageControlView::initFrameOption(QStyleOptionTabWidgetFrame* o, int stripWidth) const
{
    o->initFrom(this);
    o->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    o->shape = QTabBar::RoundedNorth;
    // Without shown tabs the bar has no size, so the style need not reserve room for it. The
    // running count saves a walk over the entries.
    o->tabBarSize = shownCount_ > 0 ? QSize(stripWidth, tabHeight()) : QSize(0, 0);
    o->leftCornerWidgetSize = o->rightCornerWidgetSize = QSize(0, 0);
    o->tabBarRect = strip_->geometry();
}

void TPageControlView::relayout()
{
    compact();
    placeTabs();
    // pageGone leaves this signal for here because the index is right only after compact. The flag
    // is cleared first, since a handler that chooses a page runs relayout again. The index is -1
    // when no page is left.
    if (currentGone_) {
        currentGone_ = false;
        emit CurrentChanged(current_);
    }
    QStyleOptionTabWidgetFrame o;
    initFrameOption(&o, totalWidth_);
    const QRect bar = style()->subElementRect(QStyle::SE_TabWidgetTabBar, &o, this);
    panel_ = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &o, this);
    contents_ = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &o, this);
    // tabArea depends on both this flag and the strip's width, so both are set before the current
    // tab is revealed and the offset limited. Tabs of 500 in a bar of 300 with arrows of 16 leave
    // 268, so the offset may reach 232.
    strip_->scrolling_ = totalWidth_ > bar.width();
    strip_->setGeometry(bar);
    strip_->placeArrows();
    if (reveal_)
        revealCurrent();
    reveal_ = false;
    const int most = std::max(0, totalWidth_ - strip_->tabArea());
    // Brings the offset back when tabs went away or the strip grew, so that no empty room stays
    // behind the last tab.
    offset_ = strip_->scrolling_ ? std::clamp(offset_, 0, most) : 0;
    strip_->arrows_[0]->setEnabled(offset_ > 0);
    strip_->arrows_[1]->setEnabled(offset_ < most);
    // Only the current page is sized; the others get their place from showCurrent when they are
    // chosen.
    if (QWidget* page = current_ >= 0 ? tabs_[size_t(current_)].page : nullptr)
        page->setGeometry(contents_);
    strip_->update();
    update();
}

void TPageControlView::scheduleLayout()
{
    // However many tabs change before the event is handled, one layout is posted for them all.
    if (layoutPosted_)
        return;
    layoutPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void TPageControlView::tabsChanged(bool remeasure)
{
    tabsDirty_ = true;
    if (remeasure) {
        tabHeight_ = -1;
        for (Tab& t : tabs_)
            t.width = -1;
    }
    scheduleLayout();
    strip_->update();
}

void TPageControlView::showCurrent(int previous)
{
    QWidget* old = previous >= 0 && previous < int(tabs_.size()) ? tabs_[size_t(previous)].page : nullptr;
    QWidget* next = current_ >= 0 ? tabs_[size_t(current_)].page : nullptr;
    QWidget* focus = window()->focusWidget();
    // Read before the old page is hidden, because hiding it can move the focus.
    const bool focusWasOnOld = focus && old && old->isAncestorOf(focus);
    if (old && old != next) {
        // Hiding a focused widget makes Qt pass the focus to the next one in the chain, which
        // could lie anywhere in the window.
        if (focusWasOnOld)
            focus->clearFocus();
        old->hide();
    }
    if (next) {
        // The page's place does not hang on the tabs' widths: it is known
        // before the tabs are placed.
        QStyleOptionTabWidgetFrame o;
        initFrameOption(&o, strip_->width());
        contents_ = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &o, this);
        next->setGeometry(contents_);
        next->show();
        if (focusWasOnOld) {
            // The focus stays on the pages: on the page's last focused
            // control, else its first one that takes the Tab key, else the page.
            QWidget* to = next->focusWidget();
            // The walk starts at the old focus and ends when the chain comes round to it.
            // Visibility is asked relative to the page, so the search works even while the view
            // itself is not on screen.
            for (QWidget* w = focus->nextInFocusChain(); !to && w && w != focus; w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(next) &&
                    w->isEnabled() && next->isAncestorOf(w))
                    to = w;
            (to ? to : next)->setFocus();
        }
    }
    reveal_ = true;
    scheduleLayout();
    strip_->update();
    update();
}

void TPageControlView::pageGone(QObject* page)
{
    auto it = indexOf_.find(page);
    // The strip and other children that are not pages end here.
    if (it == indexOf_.end())
        return;
    const int at = *it;
    indexOf_.erase(it);
    Tab& t = tabs_[size_t(at)];
    // The entry stays as a gap, so the numbers in indexOf_ and current_ remain right for the
    // vector until compact runs.
    t.page = nullptr;
    if (t.shown)
        --shownCount_;
    ++dead_;
    tabsChanged(false);
    if (at != current_)
        return;
    // The current page went: the next shown page takes its place, else the
    // one before, else any page left. The entries are renumbered later, so
    // that deleting many pages does not renumber them once per page.
    const int n = int(tabs_.size());
    int to = -1;
    // The first pass takes shown tabs only, the second any page. If page 2 goes while 1 and 3 are
    // hidden and 0 is shown, the first pass finds 0.
    for (int pass = 0; pass < 2 && to < 0; ++pass) {
        for (int i = at + 1; i < n && to < 0; ++i)
            if (tabs_[size_t(i)].page && (pass || tabs_[size_t(i)].shown))
                to = i;
        for (int i = at - 1; i >= 0 && to < 0; --i)
            if (tabs_[size_t(i)].page && (pass || tabs_[size_t(i)].shown))
                to = i;
    }
    current_ = to;
    // No previous page is named, since the old one is going away and must not be touched.
    showCurrent(-1);
    currentGone_ = true;
}

// Scrolls just as far as needed and relies on placed tabs. With an area of 200 and no scrolling, a
// tab from 250 to 310 moves the offset to 110; one that starts before the offset becomes the first
// in sight.
void TPageControlView::revealCurrent()
{
    if (current_ < 0 || !tabs_[size_t(current_)].shown || !strip_->scrolling_)
        return;
    const Tab& t = tabs_[size_t(current_)];
    const int area = strip_->tabArea();
    if (t.x < offset_)
        offset_ = t.x;
    else if (t.x + t.width > offset_ + area)
        offset_ = t.x + t.width - area;
}

// Lines up the next cut-off tab with the edge it crosses. With tabs of 80 in an area of 200, the
// third ends at 240, so the offset becomes 40; scrolling back takes the last tab that starts
// before 40 and returns to 0. The current tab is not asked to be revealed, so it may leave the
// sight.
void TPageControlView::scrollBy(bool towardsEnd)
{
    compact();
    placeTabs();
    const int area = strip_->tabArea();
    if (towardsEnd) {
        for (const Tab& t : tabs_)
            if (t.shown && t.x + t.width > offset_ + area) {
                offset_ = t.x + t.width - area;
                break;
            }
    } else {
        for (auto it = tabs_.crbegin(); it != tabs_.crend(); ++it)
            if (it->shown && it->x < offset_) {
                offset_ = it->x;
                break;
            }
    }
    relayout();
}

int TPageControlView::nextShown(int from, int step, bool wrap) const
{
    const int n = int(tabs_.size());
    for (int k = 1; k <= n; ++k) {
        int i = from + k * step;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: with three tabs, -1 becomes 2 and 3 becomes 0.
        if (wrap)
            i = ((i % n) + n) % n;
        else if (i < 0 || i >= n)
            return -1;
        // Back at the start after a full round, so no other tab is shown.
        if (i == from)
            return -1;
        if (tabs_[size_t(i)].shown && tabs_[size_t(i)].page)
            return i;
    }
    return -1;
}
