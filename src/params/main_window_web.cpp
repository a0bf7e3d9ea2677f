// The web panes of the main window and the entry point of command links.
#include "params/main_window_web.h"

#include "core/app_startup.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "params/command_link.h"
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

namespace {
// A failing link stops the navigation too: the failure is reported, and the
// browser never follows an address the interpreter could not settle.
void runLinkOf(TMainForm& form, const QString& url, bool& cancel)
{
    cancel = true;
    GuardedCall([&] { cancel = form.URLOptions(url) != 0; });
}
}  // namespace

void TMainForm::WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    Q_UNUSED(Sender);
    runLinkOf(*this, URL, Cancel);
}

void TMainForm::WebBrowserServersBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel)
{
    Q_UNUSED(Sender);
    runLinkOf(*this, URL, Cancel);
}

int TMainForm::URLOptions(const QString& Text)
{
    const QString link = CommandLinkPart(Text, SystemInfo.LibPath);
    if (link.isNull())
        return 0;
    // The commands themselves are run by the command-link interpreter; until
    // it is part of the program a link is recognised and noted.
    if (StatusBar)
        StatusBar->showMessage(QStringLiteral("命令链接在此版本中不可用: %1").arg(link));
    return 1;
}

void TMainForm::NavigateServersPage(const QString& file)
{
    WebBrowserServers->Navigate(file);
}
