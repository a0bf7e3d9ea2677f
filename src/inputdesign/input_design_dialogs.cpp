// Entry points of the windows the designer opens. Those whose own pieces are
// not built yet leave a note in the main window's status bar.
#include "inputdesign/input_design_dialogs.h"

#include "core/main_window.h"
#include "inputdesign/form_edit_contro_setup.h"
#include "inputdesign/form_grid_style_set_for_input.h"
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

namespace {
// One dialog per opening: created with the designer as owner, held in its
// global while it is shown, released when it closes.
template <class Dialog>
void showOnce(Dialog*& global, TFormInputDesign* designer, bool centreOnMainWindow)
{
    if (!global)
        global = new Dialog(designer);
    Dialog* dialog = global;
    dialog->FormShow();
    if (centreOnMainWindow && MainForm)
        dialog->move(MainForm->geometry().center() - dialog->rect().center());
    Dialogs().showModal(*dialog);
    global = nullptr;
    delete dialog;
}
}  // namespace

void ShowFormEditControSetup(TFormInputDesign* designer)
{
    showOnce(FormEditControSetup, designer, false);  // centred on the screen by itself
}

void ShowFormInputHlpSet(TFormInputDesign* designer)
{
    showOnce(FormInputHlpSet, designer, true);
}

void ShowFormGridStyleSetForInput(TFormInputDesign* designer)
{
    showOnce(FormGridStyleSetForInput, designer, true);
}

void ShowFormGridEHStyleSetForInput(TFormInputDesign* designer)
{
    showOnce(FormGridEHStyleSetForInput, designer, true);
}

void ShowDesignOleObject(TFormInputDesign*, TControl*, const QByteArray&)
{
    noteUnavailable("Ole文档的显示");
}
