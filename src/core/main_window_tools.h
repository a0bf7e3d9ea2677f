#pragma once
// Wires the options command, the help menu, the about box, the tip of the
// day and the tool launchers into the main window (core/main_window_tools.cpp).
class MainFrame;

void SetupToolCommands(MainFrame& form);
