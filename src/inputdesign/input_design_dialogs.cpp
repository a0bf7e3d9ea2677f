// Entry points of the windows the designer opens, and the showing of an OLE
// container's object while designing.
#include "inputdesign/input_design_dialogs.h"

#include "core/frame_access.h"
#include "inputdesign/form_edit_contro_setup.h"
#include "inputdesign/form_grid_style_set_for_input.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/form_input_hlp_set.h"
#include "inputdesign/design_surface_view.h"
#include "platform/components/ole_container.h"
#include "platform/dialogs/dialog_service.h"

#include <QLabel>
#include <QVBoxLayout>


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
    if (centreOnMainWindow && MainFormWidget())
        dialog->move(MainFormWidget()->geometry().center() - dialog->rect().center());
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

void ShowDesignOleObject(TFormInputDesign* designer, TControl* container, const QByteArray& object)
{
    QWidget* view = designer && designer->Surface ? designer->Surface->ViewOf(container) : nullptr;
    if (!view)
        return;
    // The container shows the object it holds by its file's name; bytes in
    // another form are an object it holds but cannot name. The caption lets
    // every press through to the design surface.
    auto* caption = view->findChild<QLabel*>(QStringLiteral("OleObjectCaption"), Qt::FindDirectChildrenOnly);
    if (!caption) {
        caption = new QLabel(view);
        caption->setObjectName(QStringLiteral("OleObjectCaption"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(caption);
    }
    const std::optional<TOleObject> held = ReadOleObjectStream(object);
    caption->setText(held ? held->FileName : QStringLiteral("Ole对象"));
    caption->show();
}
