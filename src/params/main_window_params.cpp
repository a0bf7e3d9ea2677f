// The main window's entry points of the parameter windows.
#include "core/data_module.h"
#include "core/form_options.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "core/main_frame.h"
#include "params/panels_controller.h"
#include "params/form_para_input_design.h"
#include "params/modal_designer.h"
#include "params/form_start_para.h"
#include "params/para_form.h"
#include "platform/dialogs/dialog_service.h"

#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTreeWidget>
#include <utility>

void PanelsController::ShowParaInputForm()
{
    // The pointer returned by new is dropped because the lines below read FormParaInputForm, so
    // the constructor must have set it by then.
    if (!FormParaInputForm)
        new TFormParaInputForm(&frame_);
    // A QPointer turns null if the window is deleted while the modal loop runs, which is why it is
    // tested again before hiding.
    QPointer<TFormParaInputForm> window = FormParaInputForm;
    window->FormShow();
    Dialogs().showModal(*window);
    // Closing only hides the window; it keeps what was typed for the next showing.
    if (window && window->isVisible())
        window->hide();
}

void PanelsController::FreeParaInputForm()
{
    delete FormParaInputForm;
}

// Leaves the global null, so a later ShowParaInputForm makes a fresh window and FreeParaInputForm
// deletes nothing.
TFormParaInputForm* PanelsController::DetachParaInputForm()
{
    return std::exchange(FormParaInputForm, nullptr);
}

void PanelsController::ReattachParaInputForm(TFormParaInputForm* kept)
{
    // Fills only an empty slot: a window made since the detach stays, and kept is then not stored.
    if (!FormParaInputForm)
        FormParaInputForm = kept;
}

void PanelsController::ShowStartParaForm(QWidget* owner)
{
    ShowStartParaFormOver(owner);
}

void PanelsController::ShowFormParaInputDesign()
{
    RunDesignerModal(FormParaInputDesign ? FormParaInputDesign : new TFormParaInputDesign(&frame_));
}

void PanelsController::ShowStartParaDesign(TFormOptions& options)
{
    // The options object is passed for both arguments, where the input designer gets only the main
    // window.
    RunDesignerModal(FormStartParaDesign ? FormStartParaDesign : new TFormParaInputDesign(&options, &options));
}
