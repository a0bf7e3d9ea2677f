// The web panes of the main window and the entry point of command links.
#include "params/main_window_web.h"

#include "core/main_window.h"
#include "core/system_info.h"
#include "params/command_link.h"
#include "params/main_window_links.h"
#include "platform/web/web_browser.h"

#include <QStatusBar>

void SetupWebPanes(TMainForm& form)
{
    TMainForm* f = &form;
    form.WebBrowser->OnBeforeNavigate2 = [f](TWebBrowser* sender, const QString& url, bool& cancel) {
        f->WebBrowserBeforeNavigate2(sender, url, cancel);
    };
    form.WebBrowserServers->OnBeforeNavigate2 = [f](TWebBrowser* sender, const QString& url, bool& cancel) {
        f->WebBrowserServersBeforeNavigate2(sender, url, cancel);
    };
    SetupWebToolBar(form);
}

void TMainForm::WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    RunWebPaneLink(*this, Sender->NavigationOrigin(), URL, Cancel);
}

void TMainForm::WebBrowserServersBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    RunWebPaneLink(*this, Sender->NavigationOrigin(), URL, Cancel);
}

int TMainForm::URLOptions(const QString& Text)
{
    MainWindowLinkHost host(*this, this);
    return RunCommandLink(Text, SystemInfo.LibPath, host, MainWindowLinkDialect());
}

int TMainForm::URLOptionsOfRecord(const QString& Text)
{
    MainWindowLinkHost host(*this, this);
    return RunCommandLink(Text, SystemInfo.LibPath, host, MainWindowLinkDialect(), CommandLinkOrigin::Record);
}

void TMainForm::NavigateServersPage(const QString& file)
{
    WebBrowserServers->Navigate(file);
}
