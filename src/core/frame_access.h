#pragma once
// What windows, runners and tools of every layer need of the main window
// without its header (core/main_window.h, which only the frame's own files
// and the app include): the window as an owner and for its place on the
// screen, and its status bar. Both are nullptr while there is no main window.
#include <QStatusBar>
#include <QWidget>

QWidget* MainFormWidget();
QStatusBar* MainFormStatusBar();

// The keyboard layout of a window that takes typed input. It is the desktop
// input method's choice, so nothing is switched (TMainForm::SetKeyboardLayout
// forwards here).
void SetKeyboardLayout();
