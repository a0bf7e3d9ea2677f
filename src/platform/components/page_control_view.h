#pragma once
// The view of a page control: a strip of tabs above an area that shows one
// page at a time, drawn by the style as a tab widget is.
//
// A page control may hold thousands of pages. Adding a page only appends it;
// the captions are measured once each and the tabs placed once per pass of
// the event loop (or when a tab's place is asked for), so building the view
// of n pages takes time linear in n.
//
// Tabs that do not fit are scrolled with two arrow buttons at the end of the
// strip. A click on a tab, the wheel over the strip, the left and right keys
// on the focused strip and Ctrl+Tab / Ctrl+Shift+Tab anywhere in the view
// choose a page; the keys and the wheel pass over hidden tabs. A hidden tab
// takes no room and cannot be clicked; its page can still be chosen by index.
// The pages are children of the view; a page that is deleted leaves it.
#include <QHash>
#include <QWidget>
#include <vector>

class QToolButton;

class TPageControlView : public QWidget {
    Q_OBJECT
public:
    explicit TPageControlView(QWidget* parent = nullptr);
    ~TPageControlView() override;

    // Appends `page` (a child of the view, or made one) with its caption and
    // returns its index. The first page becomes the current one.
    int AddPage(QWidget* page, const QString& caption);
    // Moves the page at `from` to `to`, the others keeping their order.
    void MovePage(int from, int to);
    int PageCount() const;
    QWidget* Page(int index) const;
    // The index of `page`, -1 when it is not one of the view's pages.
    int IndexOf(const QWidget* page) const;

    QString TabText(int index) const;
    void SetTabText(int index, const QString& caption);
    bool IsTabVisible(int index) const;
    // Hiding the current page's tab makes the next shown tab (else the one
    // before) current.
    void SetTabVisible(int index, bool visible);

    int CurrentIndex() const;
    QWidget* CurrentPage() const;
    void SetCurrentIndex(int index);

    // The tab strip, and where a page's tab lies on it (moved by the strip's
    // scrolling, so possibly outside it); empty for a hidden tab.
    QWidget* TabStrip() const;
    QRect TabRect(int index) const;
    // The page whose tab is at `pos` of the strip, -1 for none.
    int TabAt(const QPoint& pos) const;
    // The strip's arrow buttons, shown while the tabs do not fit.
    QToolButton* ScrollButton(bool towardsEnd) const;

signals:
    void CurrentChanged(int index);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void childEvent(QChildEvent* e) override;

private:
    class Strip;
    friend class Strip;
    struct Tab {
        QWidget* page = nullptr;  // nullptr: deleted, dropped at the next compaction
        QString text;
        bool shown = true;
        int width = -1;  // -1: not measured
        int x = 0;       // from the strip's start, before scrolling
    };

    // Drops the entries of deleted pages and renumbers the rest.
    void compact() const;
    // Measures the unmeasured captions and places the shown tabs.
    void placeTabs() const;
    // Places the strip, the arrows and the current page for the view's size.
    void relayout();
    void scheduleLayout();
    void tabsChanged(bool remeasure);
    void showCurrent(int previous);
    void pageGone(QObject* page);
    int tabHeight() const;
    void revealCurrent();
    void scrollBy(bool towardsEnd);
    // The next shown tab from `from` (excluded) in direction `step`,
    // wrapping round when `wrap`; -1 for none.
    int nextShown(int from, int step, bool wrap) const;
    // The style's description of the view's frame, for a strip this wide.
    void initFrameOption(class QStyleOptionTabWidgetFrame* option, int stripWidth) const;

    mutable std::vector<Tab> tabs_;
    mutable QHash<const QObject*, int> indexOf_;
    mutable int dead_ = 0;
    mutable int current_ = -1;
    mutable bool tabsDirty_ = true;
    mutable int tabHeight_ = -1;
    mutable int totalWidth_ = 0;
    mutable int firstShown_ = -1, lastShown_ = -1;
    int shownCount_ = 0;
    // The current page was deleted: the change is told once the pages are
    // renumbered.
    bool currentGone_ = false;
    bool layoutPosted_ = false;
    bool reveal_ = false;
    bool closing_ = false;
    int offset_ = 0;  // how far the tabs are scrolled
    QRect panel_, contents_;
    Strip* strip_ = nullptr;
};
