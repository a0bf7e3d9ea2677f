#pragma once
// The row of the main window's setup table for the rule and procedure
// editors: their menu items and the menu "信息计算" they stand in.
class MainFrame;

void SetupRuleEditorCommands(MainFrame& form);
