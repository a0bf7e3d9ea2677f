#pragma once
class MainFrame;

// Connects "创建WEB面板" and the view commands of the command panel.
void SetupWebPanelPage(MainFrame& form);
