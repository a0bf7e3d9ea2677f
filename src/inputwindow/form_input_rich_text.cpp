// The input window's rich-text boxes: typing puts the record into edit, a
// double click opens the rich-text editor on the box's field.
#include "inputwindow/form_input.h"

#include "inputwindow/form_rich_text_edit.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"

// Edit is called only from an unmodified browse state, so further keys do not call it again, and a
// data set that cannot be modified is left alone.
void TFormInput::DBRichEditKeyUp(TControl* Sender)
{
    TDataSource* source = DesignControlDataSource(Sender);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (ds && ds->Active() && !ds->Modified() && ds->State() == dsBrowse && ds->CanModify())
        ds->Edit();
}

void TFormInput::DBRichEditDblClick(TControl* Sender)
{
    CurEditControl = Sender;
    TDataSource* source = DesignControlDataSource(Sender);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    // A data set already in dsEdit skips the ReadOnly test. One in another state is put into edit
    // only from browse, so an insert goes on as an insert.
    if (ds->State() != dsEdit) {
        if (GetPropValue(Sender, QStringLiteral("ReadOnly")).toBool())
            return;
        if (ds->State() == dsBrowse)
            ds->Edit();
    }
    if (!FormRichTextEdit)
        FormRichTextEdit = new TFormRichTextEdit(this);
    // The guarded pointer turns null if the editor is destroyed during the modal loop, and close
    // is then skipped.
    QPointer<TFormRichTextEdit> editor = FormRichTextEdit;
    editor->FormShow();
    Dialogs().showModal(*editor);
    if (editor)
        editor->close();
}
