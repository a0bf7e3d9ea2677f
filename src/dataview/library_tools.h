#pragma once
// Rows of the main window's setup table for the grid tools and the library
// tools: they create the grid context menu and the tool buttons, and wire
// the commands of the tools menu.
class MainFrame;

void SetupGridToolCommands(MainFrame& form);
void SetupLibraryToolCommands(MainFrame& form);
