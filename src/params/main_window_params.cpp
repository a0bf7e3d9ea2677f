// The main window's entry points of the parameter windows.
#include "core/data_module.h"
#include "core/main_window.h"
#include "params/form_start_para.h"
#include "params/para_form.h"
#include "platform/dialogs/dialog_service.h"

#include <QPointer>
#include <QTreeWidget>

void TMainForm::ShowParaInputForm()
{
    if (!FormParaInputForm)
        new TFormParaInputForm(this);
    QPointer<TFormParaInputForm> window = FormParaInputForm;
    window->FormShow();
    Dialogs().showModal(*window);
    // Closing only hides the window; it keeps what was typed for the next showing.
    if (window && window->isVisible())
        window->hide();
}

void TMainForm::FreeParaInputForm()
{
    delete FormParaInputForm;
}

void TMainForm::ShowStartParaForm(QWidget* owner)
{
    ShowStartParaFormOver(owner);
}

void TMainForm::ToolButtonFiltFormClick()
{
    QTreeWidgetItem* node = TreeTemplate ? TreeTemplate->currentItem() : nullptr;
    if (!node || !DataMdl)
        return;
    // Emptied, so the node's parameter window asks again.
    ParameterTable.Clear();
    TDataSet* doc = DataMdl->Tabledoc;
    const int bookmark = DataMdl->MyGetBookmark(doc);
    TreeTemplateChange(node);
    if (bookmark > 0 && doc->Active())
        DataMdl->MyGotoBookmark(doc, bookmark);
}
