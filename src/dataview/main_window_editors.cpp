// The launchers of the node data page's editors: the record filter, field
// filter and field calculator editors, the compound filter window and the
// calculation and validation rule editor, with their menu items and buttons.
#include "core/data_module.h"
#include "core/node_memo.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/modal_form.h"
#include "core/node_commands.h"
#include "core/system_info.h"
#include "dataview/form_cv.h"
#include "dataview/form_filter_editors.h"
#include "dataview/node_filters.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
// The data page hides a combo whose memo column held no entry when the node
// was opened; once an editor has closed, a combo shows exactly when its
// column holds entries, so what was just made can be chosen at once. The
// combos still read their column afresh when dropped down.
void showEditedCombos(MainFrame& form)
{
    if (!DataMdl || !DataMdl->Tabledoc->Active())
        return;
    form.ComboBoxRecordFilt->setVisible(!NamedLineNames(CurrentTemplateText(QStringLiteral("RecordFilt"))).isEmpty());
    form.ComboBoxFieldFilt->setVisible(!NamedLineNamesWithValue(CurrentTemplateText(QStringLiteral("FieldFilt"))).isEmpty());
    form.ComboBoxFieldsoOption->setVisible(!CurrentTemplateText(QStringLiteral("CompFieldExp")).trimmed().isEmpty());
}

// Shows an editor of the data page's named lists and updates the combos after.
template <class Form>
void showListEditor(MainFrame& form, Form*& global)
{
    struct After {
        MainFrame& form;
        ~After() { showEditedCombos(form); }
    } after{form};
    ShowReleasedModal(global, &form);
}
}  // namespace

void DataPageController::MenuInfoTableFiltClick()
{
    if (MayEditNodeSettings(frame_))
        showListEditor(frame_, FormRecFilt);
}

void DataPageController::MenuInfoTableFieldFieltClick()
{
    if (MayEditNodeSettings(frame_))
        showListEditor(frame_, FormFieldFilt);
}

void DataPageController::MenuInfoTableFieldOptionClick()
{
    if (!MayEditNodeSettings(frame_))
        return;
    showListEditor(frame_, FormFieldOption);
    SystemInfo.LibModified = true;
}

void DataPageController::ToolButtonExeTempFiltClick()
{
    // A tool of every user on the data they see.
    if (!DataMdl || !DataMdl->Tabledoc->Active())
        return;
    ShowReleasedModal(FormRecFiltTemp, &frame_);
}

void DataPageController::ToolButtonCVClick()
{
    if (!MayEditNodeSettings(frame_))
        return;
    ShowReleasedModal(FormCV, &frame_);
    SystemInfo.LibModified = true;
}

void SetupDataEditorCommands(MainFrame& form)
{
    MainFrame* f = &form;
    auto action = [&form, f](const char* name, const QString& caption, void (DataPageController::*handler)()) {
        return NewMainFormCommand(form, name, caption, [f, handler] { (DataPageOf(*f).*handler)(); });
    };
    form.ConnectCommand(form.MenuInfoTableFilt, [f] { DataPageOf(*f).MenuInfoTableFiltClick(); });
    form.ConnectCommand(form.MenuInfoTableFieldFielt, [f] { DataPageOf(*f).MenuInfoTableFieldFieltClick(); });
    form.ConnectCommand(form.MenuInfoTableFieldOption, [f] { DataPageOf(*f).MenuInfoTableFieldOptionClick(); });
    form.MenuItemCV = action("MenuItemCV", QStringLiteral("信息计算与验证(记录级)(&V)"), &DataPageController::ToolButtonCVClick);

    form.ToolButtonCV = action("ToolButtonCV", QStringLiteral("触发设定"), &DataPageController::ToolButtonCVClick);
    form.ToolButtonCV->setToolTip(QStringLiteral("信息计算与验证(记录级)"));
    form.ToolBarMainForm->addAction(form.ToolButtonCV);

    // The editor buttons beside the three tool combos of the data page.
    form.SpeedButtonDocRecFilt = action("SpeedButtonDocRecFilt", QStringLiteral("筛选设置"), &DataPageController::MenuInfoTableFiltClick);
    form.SpeedButtonDocFieldFilt = action("SpeedButtonDocFieldFilt", QStringLiteral("字段显示"), &DataPageController::MenuInfoTableFieldFieltClick);
    form.SpeedButtonFieldOption = action("SpeedButtonFieldOption", QStringLiteral("字段计算"), &DataPageController::MenuInfoTableFieldOptionClick);
    // The tree's popup menu gathers the grid commands in "表格界面", after
    // "信息关联设置"; its items are the main menu's own, so they show and hide
    // with them.
    form.PopMenuGridView = new QMenu(QStringLiteral("表格界面"), f);
    form.PopMenuGridView->setObjectName(QStringLiteral("PopMenuGridView"));
    form.PopMenuGridView->menuAction()->setObjectName(QStringLiteral("PopMenuGridView"));
    for (QAction* a : {form.MenuItemRecordGroup, form.findChild<QAction*>(QStringLiteral("MenuItemGridColSelect")),
                       form.MenuInfoTableFilt, form.MenuInfoTableFieldFielt, form.MenuItemGridSet, form.MenuInputHelp,
                       form.MenuGridAndExcel})
        if (a)
            form.PopMenuGridView->addAction(a);
    if (QMenu* popup = form.PopupMenuTreeTemplate) {
        const QList<QAction*> items = popup->actions();
        const int at = int(items.indexOf(form.MenuDataSource));
        popup->insertMenu(at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr, form.PopMenuGridView);
    }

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
