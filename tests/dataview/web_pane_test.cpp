// The main window's web panes: which nodes start the browser engine, and how
// command links reach URLOptions instead of the browser.
#include "node_page_fixture.h"

#include "params/main_window_web.h"
#include "platform/web/web_browser.h"
#include "web_engine_asan_options.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {
const int kCommandLink = 20;
}

TEST_F(NodePageFixture, DataNodesNeverStartTheBrowserEngine)
{
    open(kGoods);
    open(kClass);
    open(kMasterDetail);
    EXPECT_FALSE(form->WebBrowser->EngineStarted());
    EXPECT_FALSE(form->WebBrowserServers->EngineStarted());
    EXPECT_TRUE(form->WebBrowser->isHidden());
}

TEST_F(NodePageFixture, CommandLinkNodeRunsTheLinkInsteadOfShowingAPage)
{
    addNode(kCommandLink, kClass, "命令", true, 2, "  @T:2:G ", 9);
    form->ReadTemplate();
    open(kGoods);
    form->StatusBar->clearMessage();
    open(kCommandLink);
    // The link selects node 2, which opens its grid; no page is shown.
    EXPECT_EQ(form->CurrentNodeId(), int(kGoods));
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kGoods));
    EXPECT_TRUE(doc().Active());
    EXPECT_FALSE(form->WebBrowser->EngineStarted());
}

TEST_F(NodePageFixture, BeforeNavigateCancelsExactlyTheCommandLinks)
{
    const QString folder = QUrl::fromLocalFile(QFileInfo(lib).absolutePath()).toString();
    SystemInfo.UserOption = false;  // "@F" is a link, but runs nothing here
    const struct {
        QString url;
        bool cancel;
    } cases[] = {
        {folder + "/@T:2:G", true},
        {"@F:日结", true},
        {folder + "/index.htm", false},
        {"http://example.com/?a=1", false},
        {"about:blank", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(form->URLOptions(c.url) != 0, c.cancel);
        for (TWebBrowser* pane : {form->WebBrowser, form->WebBrowserServers}) {
            bool cancel = !c.cancel;
            pane->OnBeforeNavigate2(pane, c.url, cancel);
            EXPECT_EQ(cancel, c.cancel);
        }
    }
    // Both panes reach the window's handlers; a link typed into a pane never
    // starts its engine.
    QAction* probe = form->menuBar()->addMenu(QStringLiteral("测试"))->addAction(QStringLiteral("探针"));
    probe->setObjectName(QStringLiteral("MenuProbe"));
    int runs = 0;
    QObject::connect(probe, &QAction::triggered, [&runs] { ++runs; });
    form->WebBrowserServers->Navigate(QStringLiteral("@M:MenuProbe"));
    EXPECT_FALSE(form->WebBrowserServers->EngineStarted());
    EXPECT_EQ(runs, 1);
}

class ServersPage : public CoreSandbox {};

// "Info.htm" wins over "Info.html"; either needs "background.jpg" beside it.
TEST_F(ServersPage, ShowsTheInfoPageBesideTheProgram)
{
    const struct {
        QStringList files;
        bool shown;
        QString page;
    } cases[] = {
        {{"Info.htm"}, false, {}},
        {{"Info.html", "background.jpg"}, true, "Info.html"},
        {{"Info.htm", "Info.html", "background.jpg"}, true, "Info.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(", ").toStdString());
        QDir(exeDir.path()).removeRecursively();
        QDir().mkpath(exeDir.path());
        for (const QString& f : c.files)
            writeExeFile(f, "<html><body>info</body></html>");
        TMainForm form;
        EXPECT_EQ(form.PageControlPaD->isTabVisible(form.PageControlPaD->indexOf(form.TabSheetServers)), c.shown);
        EXPECT_EQ(form.WebBrowserServers->EngineStarted(), c.shown);
        EXPECT_EQ(form.WebBrowserServers->LocationURL(),
                  c.shown ? QUrl::fromLocalFile(exeFile(c.page)).toString() : QString());
        EXPECT_FALSE(form.WebBrowser->EngineStarted());
    }
}
