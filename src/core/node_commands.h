#pragma once
// The main window's commands that edit the current node's settings: an
// action wired to its handler, and the right such a handler checks again.
#include <QString>
#include <functional>

class QAction;
class MainFrame;

// A new action of the main window named `name` with `caption`, running
// `handler` through the application's exception path.
QAction* NewMainFormCommand(MainFrame& form, const char* name, const QString& caption, std::function<void()> handler);

// Whether the current node's settings may be edited now: the design mode, on
// a node of an open library.
bool MayEditNodeSettings(const MainFrame& form);
