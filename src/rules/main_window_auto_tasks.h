#pragma once
// Wiring of the auto tasks into the main window.
class MainFrame;

// Creates the main window's Timer (1000 ms, off) for the status bar's
// blinking, draws status panel 0 with its icon and opens the hint window on a
// click into it (a row of the main window's setup table).
void SetupAutoTaskCommands(MainFrame& form);
