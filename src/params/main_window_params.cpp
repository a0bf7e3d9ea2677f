// The main window's entry points of the parameter windows.
#include "core/data_module.h"
#include "core/form_options.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "core/main_window.h"
#include "params/form_para_input_design.h"
#include "params/form_start_para.h"
#include "params/para_form.h"
#include "platform/dialogs/dialog_service.h"

#include <QMenu>
#include <QPointer>
#include <QStatusBar>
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

void TMainForm::PopMenuParaFormClick()
{
    if (::CurrentNodeId() < 0)
        return;
    FreeParaInputForm();
    ShowFormParaInputDesign();
    SystemInfo.LibModified = true;
}

namespace {
// Shows a designer modally; closing asks about unsaved changes and releases it.
void runDesigner(TFormParaInputDesign* designer)
{
    QPointer<TFormParaInputDesign> window = designer;
    try {
        window->FormShow();
        Dialogs().showModal(*window);
        if (window)
            window->FormClose();
    } catch (...) {
        delete window.data();
        throw;
    }
    // The next opening loads the stored design again.
    delete window.data();
}
}  // namespace

void TMainForm::ShowFormParaInputDesign()
{
    runDesigner(FormParaInputDesign ? FormParaInputDesign : new TFormParaInputDesign(this));
}

void TMainForm::ShowStartParaDesign(TFormOptions& options)
{
    runDesigner(FormStartParaDesign ? FormStartParaDesign : new TFormParaInputDesign(&options, &options));
}

void TMainForm::PopMenuParaFormDeleteClick()
{
    if (!DataMdl || ::CurrentNodeId() < 0)
        return;
    if (MessageBox(QStringLiteral("真的清除当前查询窗口吗?"), QStringLiteral("清除当前查询窗口"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    TDataSet* row = DataMdl->TableTemplate;
    FreeParaInputForm();
    row->Edit();
    row->FieldByName(QStringLiteral("ParaForm"))->Clear();
    row->Post();
    SystemInfo.LibModified = true;
}

void SetupParameterWindowCommands(TMainForm& form)
{
    TMainForm* f = &form;
    QMenu* links = form.MenuDataSource ? form.MenuDataSource->menu() : nullptr;
    if (!links)
        return;
    // Placed in front of "保存节点顺序", after the node's source settings.
    QAction* before = form.MainMenuSaveSortID && links->actions().contains(form.MainMenuSaveSortID)
                          ? form.MainMenuSaveSortID
                          : nullptr;
    auto add = [&](QAction*& target, const char* name, const QString& caption, void (TMainForm::*handler)()) {
        target = new QAction(caption, links);
        target->setObjectName(QString::fromLatin1(name));
        links->insertAction(before, target);
        f->ConnectCommand(target, [f, handler] { (f->*handler)(); });
    };
    add(form.PopMenuParaForm, "PopMenuParaForm", QStringLiteral("创建/编辑查询窗口"), &TMainForm::PopMenuParaFormClick);
    add(form.PopMenuParaFormDelete, "PopMenuParaFormDelete", QStringLiteral("清除查询窗口"),
        &TMainForm::PopMenuParaFormDeleteClick);
}
