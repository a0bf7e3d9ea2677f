#pragma once
// The node editing commands of the information tree.
class MainFrame;

// Builds PopupMenuTreeTemplate and the insert / delete submenus of "信息(&M)",
// wires the commands, the in-place edit and drag and drop of TreeTemplate
// (a row of MainFormSetups).
void SetupNodeEditCommands(MainFrame& form);
