// The main window's entry to the input-form designer.
#include "core/main_frame.h"
#include "inputdesign/input_design_controller.h"
#include "core/modal_form.h"
#include "inputdesign/form_input_design.h"

void InputDesignController::ShowFormInputDesign()
{
    ShowReleasedModal(FormInputDesign, &frame_);
}
