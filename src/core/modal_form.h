#pragma once
// Showing a window that lives only while it is shown: created on first use,
// FormShow, modal through the dialog service, FormClose, released.
#include "platform/dialogs/dialog_service.h"

class QWidget;

// Creates the window into `global` when it is empty (owner `owner`), shows
// it and releases it when it has closed, also when showing fails (FormClose
// runs then as well). The window's destructor clears `global`. Returns the
// modal result.
template <class Form>
int ShowReleasedModal(Form*& global, QWidget* owner)
{
    if (!global)
        global = new Form(owner);
    Form* window = global;
    int result = mrCancel;
    try {
        window->FormShow();
        result = Dialogs().showModal(*window);
    } catch (...) {
        window->FormClose();
        delete window;
        throw;
    }
    window->FormClose();
    delete window;
    return result;
}
