// The main window's side of the command panel: showing and hiding the panel
// window, the web page behind it, the panel list, and the first page's show
// handler.
#include "platform/exception_path.h"
#include "core/main_frame.h"
#include "params/web_panes_controller.h"
#include "params/panels_controller.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "params/form_pp.h"
#include "params/form_pp_design.h"
#include "platform/web/web_browser.h"

#include <QAction>
#include <QFileInfo>
#include <QTabWidget>

namespace {

bool fileThere(const QString& path)
{
    return QFileInfo(path).isFile();
}

}  // namespace

// Picks the page shown behind the command panel. For "D:\Lib\stock.mdb" it tries stock.htm,
// stock.html, Info.htm and Info.html in "D:/Lib/", in that order. The result is empty when none
// exists or when background.jpg lies in the same folder.
QString CommandPanelBackgroundPage(const QString& libPath)
{
    if (libPath.isEmpty())
        return {};
    const QString path = QString(libPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo lib(path);
    const QString folder = lib.absolutePath() + QLatin1Char('/');
    const QString fileName = lib.fileName();
    // The name is cut at its first dot, so "stock.2.mdb" looks for "stock.htm", not "stock.2.htm".
    const int dot = fileName.indexOf(QLatin1Char('.'));
    const QString base = folder + (dot < 0 ? fileName : fileName.left(dot));
    const QString info = folder + QStringLiteral("Info.htm"), infoL = folder + QStringLiteral("Info.html");
    const QString htm = base + QStringLiteral(".htm"), html = base + QStringLiteral(".html");
    if (!fileThere(info) && !fileThere(infoL) && !fileThere(htm) && !fileThere(html))
        return {};
    // A picture background takes the place of the page.
    if (fileThere(folder + QStringLiteral("background.jpg")))
        return {};
    const QString page = fileThere(htm) ? htm : fileThere(html) ? html : fileThere(info) ? info : infoL;
    return fileThere(page) ? page : QString();
}

// Builds the panel either on its tab page or directly over the main window. FormPP is set before
// FormCreate runs, and CreatePPBackGround depends on it being set.
void CreateCommandPanel(MainFrame& form, bool onPage)
{
    form.PageControlPaD->setTabVisible(form.PageControlPaD->indexOf(form.TabSheetPP), onPage);
    auto* window = new TFormPP(form, onPage ? form.TabSheetPP : static_cast<QWidget*>(&form));
    FormPP = window;
    // When creation fails the panel is released through its host widget, the same way
    // FreeCommandPanel does it, and the error goes on to the caller.
    try {
        window->FormCreate();
    } catch (...) {
        delete window->HostWidget();
        throw;
    }
    PanelsOf(form).CreatePPBackGround();
    window->HostWidget()->raise();
    window->SetPanelShown(true);
    if (SystemInfo.PPType == 2)
        form.resize(form.size());
}

// With a command panel, the first click creates it and later clicks toggle it. Without one, the
// button toggles the background web page in Panel7.
void PanelsController::ToolButtonShowPanelClick()
{
    if (SystemInfo.HasPanelPP) {
        if (SystemInfo.LibPath.isEmpty())
            return;
        frame_.ToolButtonShowPanel->setCheckable(true);
        const int type = SystemInfo.PPType;
        if (FormPP) {
            frame_.ToolButtonShowPanel->setChecked(FormPP->PanelShown());
            // These types live on the tab page, so toggling means switching tabs: from index 0 to
            // 1, and from any other index back to 0.
            if (type == 0 || type == 5)
                frame_.PageControlPaD->setCurrentIndex(frame_.PageControlPaD->currentIndex() == 0 ? 1 : 0);
            else
                FormPP->SetPanelShown(!FormPP->PanelShown());
            return;
        }
        CreateCommandPanel(frame_, type == 0 || type == 5 || type == -1);
        return;
    }
    if (!SystemInfo.BackgroundURL.isEmpty()) {
        // Hiding needs no right, showing does. The page is loaded in either case, even when the
        // panel stays hidden.
        if (frame_.Panel7->isVisible())
            frame_.Panel7->hide();
        else if (NodePower(NodeRight::GridVisible, ::CurrentNodeId()))
            frame_.Panel7->show();
        frame_.WebBrowser->Navigate(SystemInfo.BackgroundURL);
    }
}

bool PanelsController::CommandPanelExists() const
{
    return FormPP != nullptr;
}

void PanelsController::AlignCommandPanelToBottom()
{
    if (FormPP)
        FormPP->ApplyPlacement();
}

// May be called when no panel exists; the button is then still reset.
void PanelsController::FreeCommandPanel()
{
    if (FormPP)
        delete FormPP->HostWidget();
    if (frame_.ToolButtonShowPanel && frame_.ToolButtonShowPanel->isCheckable())
        frame_.ToolButtonShowPanel->setChecked(false);
}

void PanelsController::CreatePPBackGround()
{
    if (!FormPP || SystemInfo.LibPath.isEmpty())
        return;
    const QString page = CommandPanelBackgroundPage(SystemInfo.LibPath);
    if (page.isEmpty())
        return;
    auto* browser = new TWebBrowser(FormPP);
    browser->setObjectName(QStringLiteral("WebBrowserBackground"));
    browser->setGeometry(FormPP->rect());
    // Puts the browser beneath the panel's other children, so that it forms the background and
    // does not cover the controls.
    browser->lower();
    // Hooked up before Navigate, so the first page load passes through the same handler as later
    // link clicks.
    browser->OnBeforeNavigate2 = [this](TWebBrowser* sender, const QString& url, bool& cancel) {
        WebPanesOf(frame_).WebBrowserBeforeNavigate2(sender, url, cancel);
    };
    FormPP->WebBrowserBackground = browser;
    browser->show();
    browser->Navigate(page);
}

void PanelsController::MenuPanelDClick()
{
    // The panel list is a developer's tool: its handler checks as its menu does.
    if (SystemInfo.LibPath.isEmpty() || !HasDesignMode())
        return;
    // The running panel is released before the list opens, so it cannot go on showing a design
    // that is being changed there.
    if (FormPP)
        FreeCommandPanel();
    ShowReleasedModal(FormPPDesign, &frame_);
    // Set however the list was closed, even if nothing in it was changed.
    SystemInfo.LibModified = true;
}

void PanelsController::TabSheetPPShow()
{
    if (FormPP && !FormPP->PanelShown())
        FormPP->SetPanelShown(true);
}

void SetupCommandPanelCommands(MainFrame& form)
{
    MainFrame* f = &form;
    form.ToolButtonShowPanel->setCheckable(true);
    form.ConnectCommand(form.ToolButtonShowPanel, [f] { f->ToolButtonShowPanelClick(); });
    form.ConnectCommand(form.MenuPanels, [f] { f->ToolButtonShowPanelClick(); });
    form.ConnectCommand(form.MenuPanelD, [f] { PanelsOf(*f).MenuPanelDClick(); });
    QObject::connect(form.PageControlPaD, &QTabWidget::currentChanged, &form, [f](int index) {
        // The signal fires for every tab change; only the panel's own page matters. TabSheetPPShow
        // copes with a page that comes up before its panel exists.
        if (f->PageControlPaD->widget(index) == f->TabSheetPP)
            GuardedCall([f] { PanelsOf(*f).TabSheetPPShow(); });
    });
}
