// The main window's entry to the input-form designer.
#include "core/main_window.h"
#include "core/modal_form.h"
#include "inputdesign/form_input_design.h"

void TMainForm::ShowFormInputDesign()
{
    ShowReleasedModal(FormInputDesign, this);
}
