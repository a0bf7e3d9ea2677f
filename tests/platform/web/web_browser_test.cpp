/*
 * Checks how the browser pane decides on navigations, first through the plain functions and then
 * through the widget itself. Table tests feed URLs and addresses to the decision and conversion
 * functions and need no engine. The pane tests record what the callbacks receive and run the event
 * loop until the expected entry arrives, since the engine loads pages and follows links
 * asynchronously. Entries that must not arrive are given a short fixed wait instead. The last test
 * changes environment variables of the whole process and puts them back at its end.
 */
#include "platform/web/web_browser.h"
#include "web_engine_asan_options.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <unistd.h>

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// GoogleTest finds PrintTo through argument-dependent lookup, so both overloads stand in the
// global namespace beside the Qt types and not in the anonymous one below.
void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

// The handler of these tests: cancels every address holding "@", as the main
// window does for command links.
struct RecordingHandler {
    QStringList asked;
    // Returns true to cancel. The address is recorded before the decision, so the list also holds
    // the cancelled ones, in the order they were asked and with repeats.
    bool operator()(const QString& address)
    {
        asked << address;
        return address.contains(QLatin1Char('@'));
    }
};

}  // namespace

TEST(WebNavigationDecision, AsksTheHandlerAndFollowsOnlyKnownSchemes)
{
    struct Case {
        const char* name;
        QUrl url;
        bool alreadyAsked;
        // Set when the address was given as text: the handler must then get exactly this text and
        // not the form QUrl makes of it.
        QString text;      // null: the URL's own text
        bool allowed;
        // The test relies on null here: an expected address, even an empty one, would have to be a
        // non-null string.
        QString askedWith;  // null: the handler is not asked
    };
    // The page text holds a command link on purpose: loading a page from text has to pass without
    // a question to the handler, whatever the page contains.
    const QString html = QStringLiteral("<html><body><a href=\"@T:1:G\">x</a></body></html>");
    // Addresses reach the handler decoded, so %E6%97%A5%E7%BB%93 is seen as 日结 and %20 as a blank.
    // Being asked and being allowed are separate: for the mail, ftp and script rows the handler is
    // asked and does not cancel, yet the navigation is refused because of its scheme.
    const Case cases[] = {
        {"relative command link turned into a file address", QUrl("file:///srv/lib/pages/@T:12:G"), false, {}, false,
         QStringLiteral("file:///srv/lib/pages/@T:12:G")},
        {"command link with a non-ASCII group name arrives percent-encoded",
         QUrl("file:///srv/lib/@F:%E6%97%A5%E7%BB%93"), false, {}, false, QStringLiteral("file:///srv/lib/@F:日结")},
        {"command link with a parameter part", QUrl("file:///p/@P:3:G:PARA(Name:a%20b,Kind:A)"), false, {}, false,
         QStringLiteral("file:///p/@P:3:G:PARA(Name:a b,Kind:A)")},
        {"local page", QUrl::fromLocalFile("/srv/lib/index.htm"), false, {}, true,
         QStringLiteral("file:///srv/lib/index.htm")},
        {"http page", QUrl("http://example.com/a?b=1"), false, {}, true, QStringLiteral("http://example.com/a?b=1")},
        {"https page", QUrl("https://example.com/"), false, {}, true, QStringLiteral("https://example.com/")},
        {"about:blank", QUrl("about:blank"), false, {}, true, QStringLiteral("about:blank")},
        {"page loaded from text", QUrl(QStringLiteral("data:text/html;charset=UTF-8,") + QUrl::toPercentEncoding(html)),
         false, {}, true, QString()},
        {"the engine's page for a failed load", QUrl("chrome-error://chromewebdata/"), false, {}, true, QString()},
        {"load the handler has already seen", QUrl("http://example.com/"), true, {}, true, QString()},
        {"typed text is handed over as typed", QUrl("http://host/"), false, QStringLiteral("@T:5:G"), false,
         QStringLiteral("@T:5:G")},
        {"mail link is not followed inside the pane", QUrl("mailto:someone@example.com"), false, {}, false,
         QStringLiteral("mailto:someone@example.com")},
        {"ftp is not followed", QUrl("ftp://example.com/file.txt"), false, {}, false,
         QStringLiteral("ftp://example.com/file.txt")},
        {"script address is not followed", QUrl("javascript:alert(1)"), false, {}, false,
         QStringLiteral("javascript:alert(1)")},
        {"engine settings page is not followed", QUrl("chrome://settings"), false, {}, false,
         QStringLiteral("chrome://settings")},
        {"invalid address", QUrl(), false, {}, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        const WebNavigation navigation(c.url, c.alreadyAsked, c.text);
        // std::ref keeps the handler from being copied into the function object; with a copy the
        // recorded addresses would be lost and the list checked below would stay empty.
        EXPECT_EQ(AllowWebNavigation(navigation, std::ref(handler)), c.allowed);
        if (c.askedWith.isNull())
            EXPECT_TRUE(handler.asked.isEmpty()) << handler.asked.join(", ").toStdString();
        else
            EXPECT_EQ(handler.asked, QStringList{c.askedWith});
    }
    // Without a handler every followed scheme goes.
    EXPECT_TRUE(AllowWebNavigation(WebNavigation(QUrl("http://example.com/@x")), {}));
    // An empty handler removes the question but not the scheme check, so ftp stays refused.
    EXPECT_FALSE(AllowWebNavigation(WebNavigation(QUrl("ftp://example.com/")), {}));
}

// Compares whole QUrl objects. Outer blanks are dropped while the blank in "page one.htm" stays,
// backslashes turn into slashes, and an address starting with www gets the http scheme.
TEST(WebNavigationDecision, AddressesBecomeTheUrlsTheEngineLoads)
{
    const struct {
        QString address;
        QUrl url;
    } cases[] = {
        {QStringLiteral("/srv/lib/page one.htm"), QUrl::fromLocalFile("/srv/lib/page one.htm")},
        {QStringLiteral("\\srv\\lib\\page.htm"), QUrl::fromLocalFile("/srv/lib/page.htm")},
        {QStringLiteral("  /srv/lib/信息.html "), QUrl::fromLocalFile(QStringLiteral("/srv/lib/信息.html"))},
        {QStringLiteral("about:blank"), QUrl("about:blank")},
        {QStringLiteral("http://example.com/?a=1"), QUrl("http://example.com/?a=1")},
        {QStringLiteral("file:///srv/lib/page.htm"), QUrl("file:///srv/lib/page.htm")},
        {QStringLiteral("www.example.com"), QUrl("http://www.example.com")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebAddressUrl(c.address), c.url) << c.address.toStdString();
}

// Navigations the handler cancels, clearing and refused schemes never start
// the engine; the handler sees the address as it was given.
TEST(WebBrowser, StartsNoEngineForClearedCancelledOrRefusedAddresses)
{
    // No event loop runs in this test, so everything checked has to hold as soon as Navigate
    // returns.
    TWebBrowser pane;
    RecordingHandler handler;
    pane.OnBeforeNavigate2 = [&](TWebBrowser* sender, const QString& url, bool& cancel) {
        EXPECT_EQ(sender, &pane);
        cancel = handler(url);
    };
    // Null and blank addresses both clear the pane and do not reach the handler, which is why the
    // list checked below has two entries for four calls.
    pane.Navigate(QString());
    pane.Navigate(QStringLiteral("  "));
    pane.Navigate(QStringLiteral("@T:12:I:7"));
    pane.Navigate(QStringLiteral("ftp://example.com/x"));
    EXPECT_FALSE(pane.EngineStarted());
    EXPECT_EQ(pane.View(), nullptr);
    // The extra parentheses keep the comma inside the initializer list from splitting the macro's
    // arguments.
    EXPECT_EQ(handler.asked, (QStringList{QStringLiteral("@T:12:I:7"), QStringLiteral("ftp://example.com/x")}));
    EXPECT_TRUE(pane.LocationURL().isEmpty());
    EXPECT_TRUE(pane.LocationName().isEmpty());
    EXPECT_FALSE(pane.GoBack());
    EXPECT_FALSE(pane.GoForward());
    // Nothing is loaded at this point; the two calls only have to return without an engine to act
    // on.
    pane.Stop();
    pane.Refresh();
}

// The real engine, offscreen: a local page with a command link and a plain
// link. Clicking the command link asks the handler, which cancels, and the page
// stays; clicking the plain link asks the handler and follows it.
TEST(WebBrowser, ClickedCommandLinkIsHandedToTheHandlerAndThePageStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // ASSERT_TRUE needs a function returning void, which this lambda is; a failure leaves the
    // lambda and not the test.
    auto write = [&](const QString& name, const QByteArray& body) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The title is the file name, so that LocationName can be compared with "index.htm" later.
        f.write("<html><head><meta charset=\"utf-8\"><title>" + name.toUtf8() + "</title></head><body>" + body
                + "</body></html>");
    };
    // Both links are relative. The engine resolves them against the page's folder, so the command
    // link comes back as a file address ending in "/@F:日结".
    write(QStringLiteral("index.htm"),
          "<a id=\"cmd\" href=\"@F:日结\">run</a> <a id=\"next\" href=\"second.htm\">next</a>");
    write(QStringLiteral("second.htm"), "<p>second</p>");

    TWebBrowser pane;
    pane.resize(400, 300);
    pane.show();
    RecordingHandler handler;
    pane.OnBeforeNavigate2 = [&](TWebBrowser*, const QString& url, bool& cancel) { cancel = handler(url); };
    QStringList completed;
    pane.OnDocumentComplete = [&](TWebBrowser*, const QString& url) { completed << url; };

    const QString index = dir.filePath(QStringLiteral("index.htm"));
    const QString indexUrl = QUrl::fromLocalFile(index).toString();
    pane.Navigate(index);
    ASSERT_TRUE(pane.EngineStarted());
    // qWaitFor runs the event loop until the condition holds; without it neither the load nor the
    // callbacks would proceed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completed.isEmpty(); }, 30000)) << "the page did not load";
    EXPECT_EQ(completed, QStringList{indexUrl});
    // One entry also shows that the engine's own report of this load did not lead to a second
    // question.
    EXPECT_EQ(handler.asked, QStringList{index});  // asked once, with the address as given
    EXPECT_EQ(pane.LocationURL(), indexUrl);
    EXPECT_EQ(pane.LocationName(), QStringLiteral("index.htm"));

    auto* view = qobject_cast<QWebEngineView*>(pane.View());
    ASSERT_NE(view, nullptr);
    // runJavaScript returns before the script has run, so the effect of a click has to be awaited
    // through the recorded lists.
    auto click = [&](const char* id) {
        view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click();").arg(id));
    };
    // The wait below ends at the first entry, so the entry of the initial load must be gone before
    // the click.
    handler.asked.clear();
    click("cmd");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.asked.isEmpty(); }, 30000)) << "the handler was not asked";
    EXPECT_EQ(handler.asked, QStringList{QUrl::fromLocalFile(dir.path()).toString() + QStringLiteral("/@F:日结")});
    // That nothing follows cannot be awaited by a condition; the pause gives a navigation that was
    // wrongly let through time to show up.
    QTest::qWait(300);
    EXPECT_EQ(pane.LocationURL(), indexUrl);
    // Asks the engine's view as well, because the pane's own address could stay the same while the
    // view had moved on.
    EXPECT_EQ(view->url().toString(), indexUrl);
    EXPECT_EQ(completed.size(), 1);

    handler.asked.clear();
    click("next");
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.size() == 2; }, 30000)) << "the plain link was not followed";
    const QString secondUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("second.htm"))).toString();
    EXPECT_EQ(handler.asked, QStringList{secondUrl});
    EXPECT_EQ(completed.last(), secondUrl);
    EXPECT_EQ(pane.LocationURL(), secondUrl);

    // Cleared: the engine shows "about:blank", the pane has no address and
    // nothing completes.
    pane.Navigate(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->url() == QUrl("about:blank"); }, 30000));
    QTest::qWait(200);
    EXPECT_TRUE(pane.LocationURL().isEmpty());
    EXPECT_EQ(completed.size(), 2);
}

// The engine reports a script's navigation after the page loaded as a link
// click: only a navigation right after the user's own click on the page is
// told to the handler as the user's.
TEST(WebBrowser, OnlyTheUsersOwnClickCountsAsALinkClick)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath(QStringLiteral("index.htm")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first link is a block of 200 by 60 pixels in the top left corner, with no body
        // margin, so the later click at (50, 20) hits it. The timers click the second link after
        // 300 ms and change the address after 600 ms, both without the user.
        f.write("<html><body style=\"margin:0\"><a id=\"cmd\" href=\"@T:2:G\" "
                "style=\"display:block;width:200px;height:60px\">run</a>"
                "<a id=\"other\" href=\"@T:3:G\">other</a>"
                "<script>setTimeout(function(){document.getElementById('other').click();},300);"
                "setTimeout(function(){location.href='@T:4:G';},600);</script></body></html>");
    }
    TWebBrowser pane;
    pane.resize(400, 300);
    pane.show();
    QStringList asked;
    // Runs parallel to asked: entry i is the origin of address i, so both lists are filled and
    // cleared together.
    QList<WebNavigationOrigin::Kind> kinds;
    bool loaded = false;
    pane.OnBeforeNavigate2 = [&](TWebBrowser* sender, const QString& url, bool& cancel) {
        asked << url;
        // The origin is read inside the callback, while the navigation it belongs to is the one
        // being decided.
        kinds << sender->NavigationOrigin().kind;
        // Cancelling the command addresses keeps the page in place, so its first link is still
        // there for the real click.
        cancel = url.contains(QLatin1Char('@'));
    };
    pane.OnDocumentComplete = [&](TWebBrowser*, const QString&) { loaded = true; };
    pane.Navigate(dir.filePath(QStringLiteral("index.htm")));
    ASSERT_TRUE(pane.EngineStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 30000)) << "the page did not load";
    // The script's click and its change of address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 3; }, 30000)) << asked.join(' ').toStdString();
    // Entry 0 is the page this test loaded itself; the script's navigations start at 1.
    for (int i = 1; i < asked.size(); ++i)
        EXPECT_EQ(kinds[i], WebNavigationOrigin::Page) << asked[i].toStdString();

    // The user's own click on the first link.
    auto* view = qobject_cast<QWebEngineView*>(pane.View());
    ASSERT_NE(view, nullptr);
    // Qt WebEngine takes input in a child widget that is the view's focus proxy, so the synthetic
    // click goes there if there is one.
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    asked.clear();
    kinds.clear();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }, 30000)) << "the click reached no link";
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("@T:2:G"))) << asked.first().toStdString();
    EXPECT_EQ(kinds.first(), WebNavigationOrigin::LinkClicked);
}

// As root the engine's sandbox would end the whole program on the first page;
// without the environment switching the sandbox off the pane shows the address
// and why instead.
TEST(WebBrowser, AsRootWithTheSandboxOnTheEngineIsNotStarted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the engine refuses only root";
    // Both values are kept for the end of the test, because the environment belongs to the whole
    // process and later tests use the engine too.
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray disable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Replaces the whole value, so a flag that was set there to switch the sandbox off is gone as
    // well.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_FALSE(WebEngineCanStart());
    {
        // The pane lives in its own block, so it is destroyed before the environment changes
        // again.
        TWebBrowser pane;
        QStringList asked;
        pane.OnBeforeNavigate2 = [&](TWebBrowser*, const QString& url, bool&) { asked << url; };
        pane.Navigate(QStringLiteral("/srv/lib/index.htm"));
        EXPECT_FALSE(pane.EngineStarted());
        // The handler is asked even when no engine can run, so command links could still be
        // cancelled here.
        EXPECT_EQ(asked, QStringList{QStringLiteral("/srv/lib/index.htm")});
        EXPECT_EQ(pane.LocationURL(), QStringLiteral("file:///srv/lib/index.htm"));
        auto* note = pane.findChild<QLabel*>();
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().contains(QStringLiteral("file:///srv/lib/index.htm"))) << note->text().toStdString();
        pane.Navigate(QString());
        // Clearing the pane also empties the note, otherwise the old address would stay visible.
        EXPECT_TRUE(note->text().isEmpty());
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    EXPECT_TRUE(WebEngineCanStart());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // A null array means the variable was not set at all, which differs from an empty value, so it
    // is removed again and not set to an empty text.
    if (disable.isNull())
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", disable);
}
