#pragma once
// The composition root: installs what every main window is built with (the
// rows of the subsystems that wire their commands and controllers into it).
// The program and every test program call it once before the first window.
void InstallSubsystems();
