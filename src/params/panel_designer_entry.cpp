#include "params/panel_designer_entry.h"

#include "params/form_pp_design_one.h"
#include "platform/dialogs/dialog_service.h"

#include <QPointer>

void ShowPanelDesigner(QWidget* listWindow, TADOTable* panels)
{
    if (!FormPPDesignOne)
        new TFormPPDesignOne(listWindow, panels);
    QPointer<TFormPPDesignOne> window = FormPPDesignOne;
    try {
        window->FormShow();
        Dialogs().showModal(*window);
        if (window)
            window->FormClose();
    } catch (...) {
        delete window.data();
        throw;
    }
    // The window releases itself when it closes; the next opening reads the
    // stored panel again.
    delete window.data();
}
