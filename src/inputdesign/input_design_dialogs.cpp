// Entry points of the windows the designer opens. Those whose own pieces are
// not built yet leave a note in the main window's status bar.
#include "inputdesign/input_design_dialogs.h"

#include "core/main_window.h"
#include "inputdesign/form_edit_contro_setup.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/form_input_hlp_set.h"
#include "platform/dialogs/dialog_service.h"

#include <QStatusBar>

namespace {
void noteUnavailable(const char* what)
{
    if (MainForm && MainForm->StatusBar)
        MainForm->StatusBar->showMessage(QString::fromUtf8(what) + QStringLiteral("在此版本中不可用。"));
}
}  // namespace

void ShowFormEditControSetup(TFormInputDesign* designer)
{
    if (!FormEditControSetup)
        FormEditControSetup = new TFormEditControSetup(designer);
    TFormEditControSetup* dialog = FormEditControSetup;
    dialog->FormShow();
    Dialogs().showModal(*dialog);
    // Each opening builds the dialog anew.
    FormEditControSetup = nullptr;
    delete dialog;
}

void ShowFormInputHlpSet(TFormInputDesign* designer)
{
    if (!FormInputHlpSet)
        FormInputHlpSet = new TFormInputHlpSet(designer);
    TFormInputHlpSet* dialog = FormInputHlpSet;
    dialog->FormShow();
    if (MainForm)
        dialog->move(MainForm->geometry().center() - dialog->rect().center());
    Dialogs().showModal(*dialog);
    // Each opening builds the dialog anew.
    FormInputHlpSet = nullptr;
    delete dialog;
}

void ShowFormGridStyleSetForInput(TFormInputDesign*)
{
    noteUnavailable("当前表格界面设置");
}

void ShowFormGridEHStyleSetForInput(TFormInputDesign*)
{
    noteUnavailable("当前表格界面设置");
}

void MakeReportFromInputDesign(TFormInputDesign*)
{
    noteUnavailable("生成报表");
}

void ShowDesignOleObject(TFormInputDesign*, TControl*, const QByteArray&)
{
    noteUnavailable("Ole文档的显示");
}
