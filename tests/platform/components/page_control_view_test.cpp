// The page control's own tab strip: choosing pages by mouse and keys,
// hidden tabs, tabs that do not fit, and pages that go.
#include "component_stream_fixture.h"

#include "platform/components/page_control_view.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TControl* makeControl(const char* cls, TControl* owner)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), owner));
    if (owner)
        c->SetParent(owner);
    return c;
}

// A page control of `pages` pages ("页0", "页1", ...) shown at run time; the
// pages in `hiddenTabs` have TabVisible off.
struct ShownPages {
    std::unique_ptr<TControl> control;
    std::unique_ptr<QWidget> view;
    TPageControlView* tabs = nullptr;
    std::vector<TControl*> sheets;

    ShownPages(int pages, std::initializer_list<int> hiddenTabs, QSize size = {400, 300})
    {
        RegisterStreamClasses({"TPageControl", "TTabSheet", "TEdit"});
        control.reset(makeControl("TPageControl", nullptr));
        control->SetBounds(0, 0, size.width(), size.height());
        for (int i = 0; i < pages; ++i) {
            TControl* sheet = makeControl("TTabSheet", control.get());
            sheet->SetName(QStringLiteral("TabSheet%1").arg(i));
            sheet->SetCaption(QStringLiteral("页%1").arg(i));
            sheets.push_back(sheet);
        }
        for (int i : hiddenTabs)
            SetPropValue(sheets[size_t(i)], "TabVisible", false);
        view.reset(CreateControlView(control.get(), TViewMode::Run));
        tabs = qobject_cast<TPageControlView*>(view.get());
        view->show();
        QApplication::processEvents();
    }

    QWidget* pageView(int i) const { return FindControlView(view.get(), sheets[size_t(i)]); }
    QPoint tabCentre(int i) const { return tabs->TabRect(i).center(); }
};

void wheel(QWidget* w, int delta)
{
    const QPointF at(w->rect().center());
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// Five pages, the tab of page 2 hidden: each way of choosing a page lands
// on the page asked for (passing over the hidden tab), shows it alone and
// tells the change once, or leaves everything as it was.
TEST(PageControlStrip, InputChoosesAShownPage)
{
    enum Input { Click, ClickPastTheTabs, CtrlTab, CtrlShiftTab, RightKey, LeftKey, WheelDown, WheelUp };
    struct Case {
        const char* what;
        int from;
        Input input;
        int clicked;  // the tab clicked
        int expected;
    };
    const Case cases[] = {
        {"a click chooses the tab's page", 0, Click, 3, 3},
        {"a click on the current tab changes nothing", 1, Click, 1, 1},
        {"a click past the last tab changes nothing", 1, ClickPastTheTabs, -1, 1},
        {"Ctrl+Tab passes over the hidden tab", 1, CtrlTab, -1, 3},
        {"Ctrl+Tab goes round from the last page", 4, CtrlTab, -1, 0},
        {"Ctrl+Shift+Tab goes round from the first page", 0, CtrlShiftTab, -1, 4},
        {"Ctrl+Shift+Tab passes over the hidden tab", 3, CtrlShiftTab, -1, 1},
        {"the right key passes over the hidden tab", 1, RightKey, -1, 3},
        {"the left key stops at the first page", 0, LeftKey, -1, 0},
        {"the wheel down goes to the next shown page", 1, WheelDown, -1, 3},
        {"the wheel up stops at the first page", 0, WheelUp, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownPages p(5, {2});
        p.tabs->SetCurrentIndex(c.from);
        QSignalSpy changes(p.tabs, &TPageControlView::CurrentChanged);
        QWidget* strip = p.tabs->TabStrip();
        switch (c.input) {
        case Click: QTest::mouseClick(strip, Qt::LeftButton, {}, p.tabCentre(c.clicked)); break;
        case ClickPastTheTabs:
            QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(p.tabs->TabRect(4).right() + 5, 3));
            break;
        case CtrlTab: QTest::keyClick(p.pageView(c.from), Qt::Key_Tab, Qt::ControlModifier); break;
        case CtrlShiftTab:
            QTest::keyClick(p.pageView(c.from), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case RightKey: QTest::keyClick(strip, Qt::Key_Right); break;
        case LeftKey: QTest::keyClick(strip, Qt::Key_Left); break;
        case WheelDown: wheel(strip, -120); break;
        case WheelUp: wheel(strip, 120); break;
        }
        QApplication::processEvents();
        EXPECT_EQ(p.tabs->CurrentIndex(), c.expected);
        EXPECT_EQ(p.tabs->CurrentPage(), p.pageView(c.expected));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(p.pageView(i)->isVisible(), i == c.expected) << "page " << i;
        // The page fills the area below the tabs.
        EXPECT_GE(p.pageView(c.expected)->y(), p.tabs->TabStrip()->height() - 2);
        EXPECT_GT(p.pageView(c.expected)->height(), 200);
        if (c.expected == c.from) {
            EXPECT_EQ(changes.count(), 0);
        } else {
            ASSERT_EQ(changes.count(), 1);
            EXPECT_EQ(changes.at(0).at(0).toInt(), c.expected);
        }
    }
}

// A tab turned off takes no room and its page gives way to the next shown
// one (else the one before); with no other tab shown the page stays.
TEST(PageControlStrip, HiddenTabsTakeNoRoomAndGiveWay)
{
    struct Case {
        const char* what;
        int pages;
        int current;
        int hidden;
        int expected;
    };
    const Case cases[] = {
        {"hiding another tab keeps the page", 4, 1, 2, 1},
        {"hiding the current tab goes to the next", 4, 1, 1, 2},
        {"hiding the last current tab goes back", 4, 3, 3, 2},
        {"the only tab's page stays", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownPages p(c.pages, {});
        p.tabs->SetCurrentIndex(c.current);
        const QRect before = p.tabs->TabRect(c.hidden);
        SetPropValue(p.sheets[size_t(c.hidden)], "TabVisible", false);
        QApplication::processEvents();
        EXPECT_FALSE(p.tabs->IsTabVisible(c.hidden));
        EXPECT_TRUE(p.tabs->TabRect(c.hidden).isEmpty());
        EXPECT_EQ(p.tabs->CurrentIndex(), c.expected);
        EXPECT_TRUE(p.pageView(c.expected)->isVisible());
        // The next tab moves into the hidden one's place; a click there
        // chooses it.
        if (c.hidden + 1 < c.pages) {
            EXPECT_EQ(p.tabs->TabRect(c.hidden + 1).left(), before.left());
            QTest::mouseClick(p.tabs->TabStrip(), Qt::LeftButton, {}, before.topLeft() + QPoint(2, 2));
            EXPECT_EQ(p.tabs->CurrentIndex(), c.hidden + 1);
        }
        // Turned on again, the tab is back in its place.
        SetPropValue(p.sheets[size_t(c.hidden)], "TabVisible", true);
        QApplication::processEvents();
        EXPECT_EQ(p.tabs->TabRect(c.hidden), before);
    }
}

// More tabs than the strip holds: the arrows show, the current tab is
// scrolled into sight, and the arrows scroll by whole tabs.
TEST(PageControlStrip, TabsThatDoNotFitScroll)
{
    {
        ShownPages few(3, {});
        EXPECT_FALSE(few.tabs->ScrollButton(true)->isVisible());
        EXPECT_EQ(few.tabs->TabRect(0).left(), 0);
    }
    ShownPages p(200, {}, {300, 200});
    QToolButton* back = p.tabs->ScrollButton(false);
    QToolButton* on = p.tabs->ScrollButton(true);
    ASSERT_TRUE(on->isVisible());
    EXPECT_TRUE(back->isVisible());
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(on->isEnabled());
    auto inSight = [&](int i) {
        const QRect r = p.tabs->TabRect(i);
        return r.left() >= 0 && r.right() < back->x();
    };
    p.tabs->SetCurrentIndex(150);
    QApplication::processEvents();
    EXPECT_TRUE(inSight(150));
    EXPECT_FALSE(inSight(0));
    EXPECT_TRUE(back->isEnabled());
    // The tab under the arrows is not clicked through them.
    EXPECT_EQ(p.tabs->TabAt(QPoint(on->x() + 2, 3)), -1);
    const int left = p.tabs->TabRect(150).left();
    back->click();
    QApplication::processEvents();
    EXPECT_GT(p.tabs->TabRect(150).left(), left);
    // Back to the start, one tab at a time.
    for (int i = 0; i < 200 && back->isEnabled(); ++i)
        back->click();
    EXPECT_EQ(p.tabs->TabRect(0).left(), 0);
    EXPECT_EQ(p.tabs->CurrentIndex(), 150);  // scrolling chooses nothing
    // The last tab's end meets the arrows once scrolled to the end.
    p.tabs->SetCurrentIndex(199);
    QApplication::processEvents();
    EXPECT_EQ(p.tabs->TabRect(199).right() + 1, back->x());
    EXPECT_FALSE(on->isEnabled());
}

// Deleting pages: their tabs go, the rest keep their order, and the current
// page's place goes to the next shown page (else the one before).
TEST(PageControlStrip, DeletedPagesLeaveTheStrip)
{
    struct Case {
        const char* what;
        int current;
        std::vector<int> deleted;
        QStringList tabsLeft;
        QString currentLeft;
    };
    const Case cases[] = {
        {"another page", 1, {3}, {"页0", "页1", "页2", "页4"}, "页1"},
        {"the current page", 1, {1}, {"页0", "页2", "页3", "页4"}, "页2"},
        {"the current page, the next tab hidden", 2, {2}, {"页0", "页1", "页3", "页4"}, "页4"},
        {"the last page, current", 4, {4}, {"页0", "页1", "页2", "页3"}, "页2"},
        {"several at once", 0, {0, 1, 2}, {"页3", "页4"}, "页4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownPages p(5, {3});
        p.tabs->SetCurrentIndex(c.current);
        QSignalSpy changes(p.tabs, &TPageControlView::CurrentChanged);
        for (int i : c.deleted)
            delete p.sheets[size_t(i)];
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QStringList left;
        for (int i = 0; i < p.tabs->PageCount(); ++i)
            left << p.tabs->TabText(i);
        EXPECT_EQ(left, c.tabsLeft);
        ASSERT_GE(p.tabs->CurrentIndex(), 0);
        EXPECT_EQ(p.tabs->TabText(p.tabs->CurrentIndex()), c.currentLeft);
        EXPECT_TRUE(p.tabs->CurrentPage()->isVisible());
        const bool currentWent = std::find(c.deleted.begin(), c.deleted.end(), c.current) != c.deleted.end();
        EXPECT_EQ(changes.isEmpty(), !currentWent);
        if (!changes.isEmpty()) {
            EXPECT_EQ(changes.last().at(0).toInt(), p.tabs->CurrentIndex());
        }
    }
}

// The focus on a page moves with the page chosen: to that page's first
// control that takes the Tab key.
TEST(PageControlStrip, TheFocusFollowsThePage)
{
    ShownPages p(3, {});
    std::vector<TControl*> edits;
    for (TControl* sheet : p.sheets) {
        TControl* e = makeControl("TEdit", sheet);
        e->SetBounds(10, 10, 100, 21);
        edits.push_back(e);
    }
    QApplication::processEvents();
    QWidget* first = FindControlView(p.view.get(), edits[0]);
    QWidget* second = FindControlView(p.view.get(), edits[1]);
    ASSERT_TRUE(first && second);
    first->setFocus();
    ASSERT_EQ(p.view->window()->focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.tabs->CurrentIndex(), 1);
    EXPECT_EQ(p.view->window()->focusWidget(), second);
}
