// The designer's commands that open its dialogs, and the OLE container's
// object shown from its field.
#include "inputdesign/form_input_design.h"

#include "inputdesign/design_binding.h"
#include "inputdesign/input_design_dialogs.h"
#include "core/main_frame.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

void TFormInputDesign::BitBtnEditControlSetupClick()
{
    markModified();
    ShowFormEditControSetup(this);
}

void TFormInputDesign::BitBtnInputHelpClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    if (!IsDesignClass(c, "TDBEdit")) {
        MessageBox(QStringLiteral("只能针对编辑框进行辅助录入设置！"), QStringLiteral("辅助录入设置"),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    markModified();
    ShowFormInputHlpSet(this);
}

void TFormInputDesign::ButtonDBGridSetClick()
{
    TControl* c = SelectedControl();
    if (!IsDesignClass(c, "TDBGrid") && !IsDesignClass(c, "TDBGridEh"))
        return;
    markModified();
    if (IsDesignClass(c, "TDBGrid"))
        ShowFormGridStyleSetForInput(this);
    else
        ShowFormGridEHStyleSetForInput(this);
}

void TFormInputDesign::BitBtnInputToRepClick()
{
    // The reports lay the new report out; they live above the designer and
    // are reached through the main window's reports controller.
    if (MainFrame* frame = MainFormFrame(); frame && frame->Reports)
        frame->Reports->MakeReportFromDesign(PanelInputDesign, this);
}

void TFormInputDesign::OleContainerRead(TControl* Container)
{
    const QString hint = Container->Hint();
    TDataSource* source = HintToDataSource(hint);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* field = ds && ds->Active() ? ds->FindField(HintToFieldName(hint)) : nullptr;
    if (!field || field->IsNull())
        return;
    ShowDesignOleObject(this, Container, field->AsBytes());
}
