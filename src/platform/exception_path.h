#pragma once
// The application's exception path: how a failing command is reported (the
// silent EAbort, otherwise the installed handler or a message box) and the
// application's title those boxes carry.
#include <QString>
#include <exception>
#include <functional>

// Reports an exception the way the application does: EAbort silently; any
// other through the installed handler, or, without one, a box with the
// exception's message.
void HandleApplicationException(const std::exception& error);
// Installs the handler (receives the message); an empty function restores the default.
void SetApplicationExceptionHandler(std::function<void(const QString& message)> handler);
bool HasApplicationExceptionHandler();
// Runs `action`; an exception it raises is reported by HandleApplicationException.
// Returns false when it raised one.
bool GuardedCall(const std::function<void()>& action);

// The application's title (taskbar text); follows the main window's caption.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
