#pragma once
// What the input window's module sets up at start-up: the 13 component
// classes it reads from designs, and the run-time views of the data-aware
// controls, grids, navigators and web pages it shows.
#include <QStringList>

const QStringList& InputWindowStreamClasses();
void InitializeInputWindowUnit();

class MainFrame;
// Wires the input-window commands of the main window ("打开录入窗口").
void SetupInputWindowCommands(MainFrame& form);
