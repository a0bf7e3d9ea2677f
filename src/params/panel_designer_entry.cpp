/*
 * Creates the designer window if none exists, then runs it modally, which also frees it.
 */
#include "params/panel_designer_entry.h"

#include "params/form_pp_design_one.h"
#include "params/modal_designer.h"

void ShowPanelDesigner(QWidget* listWindow, TADOTable* panels)
{
    if (!FormPPDesignOne)
        new TFormPPDesignOne(listWindow, panels);
    RunDesignerModal(FormPPDesignOne);
}
