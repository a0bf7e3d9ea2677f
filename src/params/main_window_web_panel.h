#pragma once
class TMainForm;

// Connects "创建WEB面板" to TMainForm::MemuitemCreateWEBPPClick.
void SetupWebPanelPage(TMainForm& form);
