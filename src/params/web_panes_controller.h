#pragma once
// The web panes and the web tool bar, command links, the usage guide and
// the web command panel page.
//
// The controller is owned by the main window (MainFrame::WebPanes) and created by
// the composition root's table of subsystems; the layers below reach it
// through WebPanesService (core/frame_services.h).
#include "core/frame_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QPixmap;
class QWidget;
class TWebBrowser;
class MainFrame;

class WebPanesController : public QObject, public WebPanesService {
    Q_OBJECT

public:
    explicit WebPanesController(MainFrame& frame);
    ~WebPanesController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Web panes and the web tool bar ----
    void NavigateServersPage(const QString& file) override;
    // The panes' before-navigate events: Cancel := URLOptions(URL) != 0, so a
    // command link is run instead of being followed.
    void WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel);
    void WebBrowserServersBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel);
    // Runs a command link. Non-zero when Text is one (what follows its first
    // "@", once the library's folder is taken out of it); 0 for an ordinary
    // address, which is left alone.
    int URLOptions(const QString& Text) override;
    // The same for a link whose fields were filled from a record: "@O" asks
    // before it opens anything.
    int URLOptionsOfRecord(const QString& Text) override;
    void OpenLinkTarget(const QString& target, CommandLinkOrigin origin) override;
    void RunWebPaneLink(const WebNavigationOrigin& origin, const QString& url, bool& cancel) override;
    int RunAutoTaskLink(const QString& text, QWidget* owner) override;
    void ToolButtonBackClick();
    void ToolButtonForwardClick();
    void ToolButtonStopClick();
    void ToolButtonreRreshClick();
    void ToolButtonHomeClick();
    void ToolButtonFavoritesClick();
    void ToolButtonPrintClick();
    void MenuItemAddSameClick();
    void MenuItemAddChildClick();
    void MenuItemUpdateCurClick();
    void ToolButtonGoURLClick();
    void ComboBoxURLClick();
    void ComboBoxURLKeyDown(int Key);
    void WebBrowserDocumentComplete(TWebBrowser* Sender, const QString& URL);
    // Keeps a page as a new information node beside (AsChild false) or under
    // the selected node, or as the selected node itself. The menu items pass
    // WebBrowser's address and title.
    void AddPageAsNode(bool AsChild, const QString& URL, const QString& Title);
    void UpdateNodeFromPage(const QString& URL, const QString& Title);
    // The data tool bar (band 0) for every node but a web node whose address
    // is not a command link, which gets the web tool bar (band 1).
    void ToolBarShow() override;
    // The bands of the tool bar area: a band shows when it is switched on and
    // the area is shown (SetCoolBarVisible).
    bool CoolBarBandVisible(int Band) const override;
    void SetCoolBarBandVisible(int Band, bool Visible) override;

    // ---- Usage guide ----
    void TabSheetHelpShow();
    // Appends one item to the picture column: a caption, or a copy of the
    // picture (framed) with the caption to its right.
    void DrawHelp(const QPixmap* Picture, const QString& Caption, bool Bold, int Left);
    // The grid-use rows of the guide, or empty.
    QString GetNodeGridUseInfo();
    // The section "信息处理相关说明:" of the current node, or empty.
    QString GetNodeInfoRFCRVDoc() override;
    // One calculation rule in words, as HTML.
    QString ExeFunctionStr(const QString& Value, const QString& FieldName);

    // ---- WEB command panel page and the panel view commands ----
    // Asks for the file and writes the page of command links.
    void MemuitemCreateWEBPPClick();
    // "显示/隐藏浮动面板" (F8): shows or hides the command panel, creating it
    // when needed; PPType -1 counts as floating. ToolButtonShowPanel is left
    // alone.
    void PopMenuItemPPClick();
    // "显示/隐藏背景面板" (F9): hides the node's data panel and shows the
    // background page, or shows the data panel again.
    void PopMenuItemBackgroundClick();
};

// The controller of `frame`.
WebPanesController& WebPanesOf(MainFrame& frame);
