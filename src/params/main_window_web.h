#pragma once
// The web panes of the main window: WebBrowser on the data page and
// WebBrowserServers on the "更多服务" page.
#include <QString>
#include <QVariant>

class MainFrame;

// Hooks the panes' before-navigate events to the main window's handlers.
void SetupWebPanes(MainFrame& form);

// Makes the commands and the favourites menu of the web tool bar, which puts
// their buttons and the address box on the bar when it is first shown or read
// (MainFrame::ToolBarWeb), and hooks WebBrowser's document-complete event
// (part of SetupWebPanes).
void SetupWebToolBar(MainFrame& form);

// Whether a node with this ReType and TableName gets the web tool bar: a web
// address node (ReType 2) whose trimmed address is not a command link ("@").
bool ShowsWebToolBar(const QVariant& reType, const QString& tableName);
