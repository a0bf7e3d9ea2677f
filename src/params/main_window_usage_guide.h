#pragma once
class MainFrame;

// Puts the guide pane on TabSheetHelp and rebuilds the guide whenever the
// tab is shown.
void SetupUsageGuide(MainFrame& form);
