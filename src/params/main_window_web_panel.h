#pragma once
class TMainForm;

// Connects "创建WEB面板" and the view commands of the command panel.
void SetupWebPanelPage(TMainForm& form);
