#pragma once
// The web panes of the main window: WebBrowser on the data page and
// WebBrowserServers on the "更多服务" page.
class TMainForm;

// Hooks the panes' before-navigate events to the main window's handlers.
void SetupWebPanes(TMainForm& form);
