#pragma once
// Shows a designer window modally. Closing asks about unsaved changes
// (FormClose) and the window is freed afterwards, also when showing it throws,
// so the next opening reads the stored design again.
#include "platform/dialogs/dialog_service.h"

#include <QPointer>

template <class Designer>
void RunDesignerModal(Designer* designer)
{
    QPointer<Designer> window = designer;
    try {
        window->FormShow();
        Dialogs().showModal(*window);
        if (window)
            window->FormClose();
    } catch (...) {
        delete window.data();
        throw;
    }
    delete window.data();
}
