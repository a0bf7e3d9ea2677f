// The web panes of the main window and the entry point of command links.
#include "params/main_window_web.h"

#include "core/app_paths.h"
#include "core/main_frame.h"
#include "params/web_panes_controller.h"
#include "core/system_info.h"
#include "params/command_link.h"
#include "params/main_window_links.h"
#include "platform/web/web_browser.h"

#include <QStatusBar>

void SetupWebPanes(MainFrame& form)
{
    // The handlers run long after this function returns, so they copy this pointer; the form must
    // outlive them.
    MainFrame* f = &form;
    form.WebBrowser->OnBeforeNavigate2 = [f](TWebBrowser* sender, const QString& url, bool& cancel) {
        WebPanesOf(*f).WebBrowserBeforeNavigate2(sender, url, cancel);
    };
    form.WebBrowserServers->OnBeforeNavigate2 = [f](TWebBrowser* sender, const QString& url, bool& cancel) {
        WebPanesOf(*f).WebBrowserServersBeforeNavigate2(sender, url, cancel);
    };
    SetupWebToolBar(form);
}

// Cancel is handed on by reference, so the free function can stop the pane from loading the
// address.
void WebPanesController::WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    ::RunWebPaneLink(frame_, Sender->NavigationOrigin(), URL, Cancel);
}

void WebPanesController::WebBrowserServersBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    ::RunWebPaneLink(frame_, Sender->NavigationOrigin(), URL, Cancel);
}

int WebPanesController::URLOptions(const QString& Text)
{
    // The host lives on the stack for this one call, with the main window as the owner.
    MainWindowLinkHost host(frame_, &frame_);
    return RunCommandLink(Text, SystemInfo.LibPath, host, MainWindowLinkDialect());
}

// Differs from URLOptions only in marking the link's origin as Record.
int WebPanesController::URLOptionsOfRecord(const QString& Text)
{
    MainWindowLinkHost host(frame_, &frame_);
    return RunCommandLink(Text, SystemInfo.LibPath, host, MainWindowLinkDialect(), CommandLinkOrigin::Record);
}

void WebPanesController::OpenLinkTarget(const QString& target, CommandLinkOrigin origin)
{
    MainWindowLinkHost host(frame_, &frame_);
    host.OpenTarget(target, origin);
}

// Takes the origin from the caller, so no browser pane is needed. The :: is required because this
// method's own name hides the free function.
void WebPanesController::RunWebPaneLink(const WebNavigationOrigin& origin, const QString& url, bool& cancel)
{
    ::RunWebPaneLink(frame_, origin, url, cancel);
}

int WebPanesController::RunAutoTaskLink(const QString& text, QWidget* owner)
{
    // Unlike the links above, an automatic task gets its own owner, the executable's folder, an
    // empty library path and a separate dialect.
    MainWindowLinkHost host(frame_, owner, ExecutableFolder());
    return RunCommandLink(text, QString(), host, AutoTaskLinkDialect());
}

void WebPanesController::NavigateServersPage(const QString& file)
{
    frame_.WebBrowserServers->Navigate(file);
}
