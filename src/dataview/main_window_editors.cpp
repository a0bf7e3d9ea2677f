// The launchers of the node data page's editors: the record filter, field
// filter and field calculator editors, the compound filter window and the
// calculation and validation rule editor, with their menu items and buttons.
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/modal_form.h"
#include "core/node_commands.h"
#include "core/system_info.h"
#include "dataview/form_cv.h"
#include "dataview/form_filter_editors.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>

void TMainForm::MenuInfoTableFiltClick()
{
    if (MayEditNodeSettings(*this))
        ShowReleasedModal(FormRecFilt, this);
}

void TMainForm::MenuInfoTableFieldFieltClick()
{
    if (MayEditNodeSettings(*this))
        ShowReleasedModal(FormFieldFilt, this);
}

void TMainForm::MenuInfoTableFieldOptionClick()
{
    if (!MayEditNodeSettings(*this))
        return;
    ShowReleasedModal(FormFieldOption, this);
    SystemInfo.LibModified = true;
}

void TMainForm::ToolButtonExeTempFiltClick()
{
    // A tool of every user on the data they see.
    if (!DataMdl || !DataMdl->Tabledoc->Active())
        return;
    ShowReleasedModal(FormRecFiltTemp, this);
}

void TMainForm::ToolButtonCVClick()
{
    if (!MayEditNodeSettings(*this))
        return;
    ShowReleasedModal(FormCV, this);
    SystemInfo.LibModified = true;
}

void SetupDataEditorCommands(TMainForm& form)
{
    TMainForm* f = &form;
    auto action = [&form](const char* name, const QString& caption, void (TMainForm::*handler)()) {
        return NewMainFormCommand(form, name, caption, handler);
    };
    form.ConnectCommand(form.MenuInfoTableFilt, [f] { f->MenuInfoTableFiltClick(); });
    form.ConnectCommand(form.MenuInfoTableFieldFielt, [f] { f->MenuInfoTableFieldFieltClick(); });
    form.ConnectCommand(form.MenuInfoTableFieldOption, [f] { f->MenuInfoTableFieldOptionClick(); });
    form.MenuItemCV = action("MenuItemCV", QStringLiteral("信息计算与验证(记录级)(&V)"), &TMainForm::ToolButtonCVClick);

    form.ToolButtonCV = action("ToolButtonCV", QStringLiteral("触发设定"), &TMainForm::ToolButtonCVClick);
    form.ToolButtonCV->setToolTip(QStringLiteral("信息计算与验证(记录级)"));
    form.ToolBarMainForm->addAction(form.ToolButtonCV);

    // The editor buttons beside the three tool combos of the data page.
    form.SpeedButtonDocRecFilt = action("SpeedButtonDocRecFilt", QStringLiteral("筛选设置"), &TMainForm::MenuInfoTableFiltClick);
    form.SpeedButtonDocFieldFilt = action("SpeedButtonDocFieldFilt", QStringLiteral("字段显示"), &TMainForm::MenuInfoTableFieldFieltClick);
    form.SpeedButtonFieldOption = action("SpeedButtonFieldOption", QStringLiteral("字段计算"), &TMainForm::MenuInfoTableFieldOptionClick);
    auto* bar = qobject_cast<QHBoxLayout*>(form.Panel10->layout());
    const std::pair<QComboBox*, QAction*> buttons[] = {{form.ComboBoxRecordFilt, form.SpeedButtonDocRecFilt},
                                                       {form.ComboBoxFieldFilt, form.SpeedButtonDocFieldFilt},
                                                       {form.ComboBoxFieldsoOption, form.SpeedButtonFieldOption}};
    for (const auto& [combo, a] : buttons) {
        auto* button = new QToolButton(form.Panel10);
        button->setObjectName(a->objectName() + QStringLiteral("Button"));
        button->setDefaultAction(a);
        // The button shows while its command does (design mode).
        QObject::connect(a, &QAction::visibleChanged, button, [button, a] { button->setVisible(a->isVisible()); });
        const int at = bar ? bar->indexOf(combo) : -1;
        if (at >= 0)
            bar->insertWidget(at + 1, button);
    }
}
