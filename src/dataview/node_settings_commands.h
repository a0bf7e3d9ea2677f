#pragma once
// The main window's commands that open the node settings windows.
class MainFrame;

// Adds the tool buttons "查询刷新", "表格设置" and "输入辅助", the items of
// "信息关联设置" and the tree popup's "表格界面" submenu, and connects them
// and the existing menu items of those commands (a row of MainFormSetups).
void SetupNodeSettingsCommands(MainFrame& form);
