/*
 * Turns a caught exception into one message, given to a replaceable handler or shown in a box.
 * GuardedCall catches what an action throws and passes it to HandleApplicationException. Handler
 * and title are state shared by the whole process and are used without a lock.
 */
#include "platform/exception_path.h"

#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

namespace {
QString g_applicationTitle = QStringLiteral("Qelor");
std::function<void(const QString&)> g_exceptionHandler;
} // namespace

void HandleApplicationException(const std::exception& error)
{
    // Must come first: EAbort is also an Exception and would otherwise be reported.
    if (dynamic_cast<const EAbort*>(&error))
        return;
    QString message;
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        message = e->message();
    else
        message = QString::fromUtf8(error.what());
    if (g_exceptionHandler)
        g_exceptionHandler(message);
    else
        MessageBox(message, ApplicationTitle(), MB_OK | MB_ICONERROR);
}

void SetApplicationExceptionHandler(std::function<void(const QString&)> handler)
{
    g_exceptionHandler = std::move(handler);
}

bool HasApplicationExceptionHandler()
{
    return bool(g_exceptionHandler);
}

bool GuardedCall(const std::function<void()>& action)
{
    try {
        // Only std::exception and its descendants are caught; anything else thrown passes through
        // to the caller.
        action();
        return true;
    } catch (const std::exception& e) {
        HandleApplicationException(e);
    }
    return false;
}

QString ApplicationTitle()
{
    return g_applicationTitle;
}

void SetApplicationTitle(const QString& title)
{
    g_applicationTitle = title;
}
