// Command links run by the main window over a real library: node selection
// with parameter values, "@O" of a program, "@M" and the web panes' trust.
#include "../dataview/node_page_fixture.h"
#include "params/main_window_links.h"
#include "core/parameter_table.h"

#include <QMenuBar>
#include <QStatusBar>

namespace {

class LinkPage : public NodePageFixture {
protected:
    QString status() const { return form->StatusBar->currentMessage(); }
    // Names of the Goods rows the grid shows.
    QStringList shownNames()
    {
        QStringList names;
        if (!doc().Active())
            return names;
        for (doc().First(); !doc().Eof(); doc().Next())
            names << doc().FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }
};

}  // namespace

TEST_F(LinkPage, ParameterLinksOpenTheNodeWithTheirValuesBound)
{
    ParameterTable.Clear();
    // Another node is selected: the link selects the query node with its value.
    open(kGoods);
    EXPECT_EQ(form->URLOptions(QStringLiteral("@P:3:G:PARA(MinQty:5)")), 1);
    EXPECT_EQ(form->CurrentNodeId(), int(kQuery));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Pear"), QStringLiteral("Plum")}));
    // The same node again: it is opened anew with the new value.
    form->URLOptions(QStringLiteral("@P:3:G:PARA(MinQty:10)"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Plum")});
    // A value is a value, not statement text.
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->URLOptions(QStringLiteral("@P:3:G:PARA(MinQty:0 OR 1=1)"));
    }
    EXPECT_TRUE(shownNames().isEmpty());
    // "@T" to the selected node changes nothing.
    form->URLOptions(QStringLiteral("@P:3:G:PARA(MinQty:10)"));
    form->URLOptions(QStringLiteral("@T:3:G"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Plum")});
    ParameterTable.Clear();
}

TEST_F(LinkPage, OpeningAProgramAsksFirst)
{
    writeExeFile(QStringLiteral("tool.sh"), "#!/bin/sh\n");
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("可执行的程序"), IDNO);
    EXPECT_EQ(form->URLOptions(QStringLiteral("@O:tool.sh")), 1);
    ASSERT_EQ(d.asked.size(), 1);
    EXPECT_TRUE(d.asked[0].text.contains(exeFile(QStringLiteral("tool.sh"))));
}

TEST_F(LinkPage, MenuLinksRunOnlyItemsTheUserCanReach)
{
    QMenu* menu = form->menuBar()->addMenu(QStringLiteral("测试"));
    QAction* item = menu->addAction(QStringLiteral("探针"));
    item->setObjectName(QStringLiteral("MenuProbe"));
    int runs = 0;
    QObject::connect(item, &QAction::triggered, [&runs] { ++runs; });
    const struct {
        const char* name;
        bool visible, enabled, menuVisible;
        QString link;
        int runs;
    } cases[] = {
        {"reachable, any case", true, true, true, "@M:menuprobe", 1},
        {"hidden by the rights", false, true, true, "@M:MenuProbe", 0},
        {"disabled", true, false, true, "@M:MenuProbe", 0},
        {"in a hidden menu", true, true, false, "@M:MenuProbe", 0},
        {"no such item", true, true, true, "@M:MenuNothing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs = 0;
        item->setVisible(c.visible);
        item->setEnabled(c.enabled);
        menu->menuAction()->setVisible(c.menuVisible);
        EXPECT_EQ(form->URLOptions(c.link), 1);
        EXPECT_EQ(runs, c.runs);
    }
}

TEST_F(LinkPage, WebPanesRunLinksOnlyFromTrustedPages)
{
    open(kGoods);
    // The page lies in the library's folder (a page is trusted only where it really is).
    {
        QFile page(exeFile(QStringLiteral("panel.htm")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    const QString libPage = QUrl::fromLocalFile(exeFile(QStringLiteral("panel.htm"))).toString();
    const struct {
        const char* name;
        WebNavigationOrigin origin;
        QString url;
        bool cancel;
        int node;
    } cases[] = {
        {"ordinary address goes on", {WebNavigationOrigin::LinkClicked, QUrl("http://example.com/")},
         "http://example.com/b.htm", false, kGoods},
        {"click in the library's page", {WebNavigationOrigin::LinkClicked, QUrl(libPage)}, "@T:3:G", true, kQuery},
        {"click in a remote page", {WebNavigationOrigin::LinkClicked, QUrl("http://example.com/")}, "@T:3:G", true,
         kGoods},
        {"a page's script", {WebNavigationOrigin::Page, QUrl(libPage)}, "@T:3:G", true, kGoods},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(kGoods);
        form->StatusBar->clearMessage();
        bool cancel = !c.cancel;
        {
            ScriptedDialogs d;
            d.allowUnexpected = true;  // the query node asks its value
            RunWebPaneLink(*form, c.origin, c.url, cancel);
        }
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(form->CurrentNodeId(), c.node);
        if (c.cancel && c.node == kGoods) {
            EXPECT_TRUE(status().contains(QStringLiteral("已忽略"))) << status().toStdString();
        }
    }
}
