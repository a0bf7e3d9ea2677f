/*
 * Runs the window that lists the command panels, the rows of table PanelPP, and keeps its buttons
 * in step with whether that table exists. The constructor wires table, data source, model and grid
 * into one chain, so the current row of the table is the selected panel for the handlers. FormShow
 * decides what is enabled and opens the table; it runs again after the table is created or
 * dropped. The row handlers act only on an open, non-empty table, and those that add, delete or
 * mark rows finish with a reread through reopen.
 */
#include "params/form_pp_design.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "platform/grid/dataset_grid_model.h"
#include "params/panel_designer_entry.h"
#include "params/panel_store.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormPPDesign* FormPPDesign = nullptr;

TFormPPDesign::TFormPPDesign(QWidget* owner) : QDialog(owner)
{
    FormPPDesign = this;
    setObjectName(QStringLiteral("FormPPDesign"));
    setWindowTitle(QStringLiteral("命令面板列表窗口"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);

    Panel2 = Named(new QWidget(this), "Panel2");
    auto* top = new QHBoxLayout(Panel2);
    ButtonUsePanels = Named(new QPushButton(QStringLiteral("启用命令面板"), Panel2), "ButtonUsePanels");
    ButtonDeletePanels = Named(new QPushButton(QStringLiteral("删除命令面板"), Panel2), "ButtonDeletePanels");
    top->addWidget(ButtonUsePanels);
    top->addWidget(ButtonDeletePanels);
    top->addStretch(1);
    layout->addWidget(Panel2);

    PanelSetup = Named(new QWidget(this), "PanelSetup");
    auto* setup = new QHBoxLayout(PanelSetup);
    DBGridPanels = Named(new TDBGridEh(PanelSetup), "DBGridPanels");
    setup->addWidget(DBGridPanels, 1);
    auto* buttons = new QVBoxLayout;
    ButtonNew = Named(new QPushButton(QStringLiteral("创建命令面板"), PanelSetup), "ButtonNew");
    ButtonEdit = Named(new QPushButton(QStringLiteral("设计选定面板"), PanelSetup), "ButtonEdit");
    ButtonReName = Named(new QPushButton(QStringLiteral("选定面板改名"), PanelSetup), "ButtonReName");
    ButtonDelte = Named(new QPushButton(QStringLiteral("删除选定面板"), PanelSetup), "ButtonDelte");
    ButtonSetMain = Named(new QPushButton(QStringLiteral("设定为主面板"), PanelSetup), "ButtonSetMain");
    for (QPushButton* b : {ButtonNew, ButtonEdit, ButtonReName, ButtonDelte, ButtonSetMain})
        buttons->addWidget(b);
    buttons->addStretch(1);
    setup->addLayout(buttons);
    layout->addWidget(PanelSetup, 1);

    ADOTablePanelPP = new TADOTable(this);
    ADOTablePanelPP->setObjectName(QStringLiteral("ADOTablePanelPP"));
    // Without a data module the table stays unconnected; FormShow makes the same test and then
    // leaves it closed.
    if (DataMdl)
        ADOTablePanelPP->setConnection(DataMdl->ADOConnection);
    ADOTablePanelPP->setTableName(QStringLiteral("PanelPP"));
    DataSourcePanelPP = new TDataSource(this);
    DataSourcePanelPP->setDataSet(ADOTablePanelPP);

    model_ = new DataSetGridModel(this);
    // Model and grid are both read-only: the grid serves to pick a row, and changes go through the
    // buttons.
    model_->setReadOnly(true);
    model_->setDataSource(DataSourcePanelPP);
    DBGridPanels->setModel(model_);
    DBGridPanels->SetReadOnly(true);
    DBGridPanels->SetOptions(dgTitles | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    TColumnEh* name = DBGridPanels->Columns.Add();
    name->SetFieldName(QStringLiteral("Name"));
    name->SetTitleCaption(QStringLiteral("面板名称"));
    name->SetWidth(311);
    TColumnEh* main = DBGridPanels->Columns.Add();
    main->SetFieldName(QStringLiteral("Main"));
    main->SetTitleCaption(QStringLiteral("主面板"));

    OnClick(ButtonUsePanels, this, &TFormPPDesign::ButtonUsePanelsClick);
    OnClick(ButtonDeletePanels, this, &TFormPPDesign::ButtonDeletePanelsClick);
    OnClick(ButtonNew, this, &TFormPPDesign::ButtonNewClick);
    OnClick(ButtonEdit, this, &TFormPPDesign::ButtonEditClick);
    OnClick(ButtonReName, this, &TFormPPDesign::ButtonRenameClick);
    OnClick(ButtonDelte, this, &TFormPPDesign::ButtonDelteClick);
    OnClick(ButtonSetMain, this, &TFormPPDesign::ButtonSetMainClick);
    resize(560, 360);
}

TFormPPDesign::~TFormPPDesign()
{
    // A newer window may have taken over the global pointer, so it is cleared only when it still
    // refers to this one.
    if (FormPPDesign == this)
        FormPPDesign = nullptr;
}

void TFormPPDesign::FormShow()
{
    // A missing data module counts as a missing table. Exactly one of the two top buttons ends up
    // enabled, and the setup area follows the delete button.
    const bool enabled = DataMdl && HasPanelPPTable(DataMdl->ADOConnection);
    ButtonUsePanels->setEnabled(!enabled);
    ButtonDeletePanels->setEnabled(enabled);
    PanelSetup->setEnabled(enabled);
    // An already open table is left alone, so calling this again does not move the current row.
    if (enabled && !ADOTablePanelPP->Active())
        ADOTablePanelPP->Open();
}

void TFormPPDesign::FormClose()
{
    ADOTablePanelPP->Close();
}

// Closing and opening rereads the rows from the database. Nothing here returns to the row that was
// current before.
void TFormPPDesign::reopen()
{
    ADOTablePanelPP->Close();
    ADOTablePanelPP->Open();
}

void TFormPPDesign::ButtonUsePanelsClick()
{
    CreatePanelPPTable(DataMdl->ADOConnection);
    MessageBox(QStringLiteral("已经启用命令面板，请进行命令面板设置"), QStringLiteral("启动命令面板"), MB_OK);
    // The table exists by now, so this call enables the setup area and opens it.
    FormShow();
}

void TFormPPDesign::ButtonDeletePanelsClick()
{
    // The second button, No, is the default, so pressing Enter at once drops nothing.
    if (MessageBox(QStringLiteral("确定删除命令面板吗？该操作将删除所有命令面板，"), QStringLiteral("删除命令面板"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The table is closed before it is dropped, so that this data set does not hold it open.
    // FormShow then finds no table and leaves it closed.
    ADOTablePanelPP->Close();
    DropPanelPPTable(DataMdl->ADOConnection);
    MessageBox(QStringLiteral("已经删除命令面板"), QStringLiteral("删除命令面板"), MB_OK);
    FormShow();
}

void TFormPPDesign::ButtonNewClick()
{
    QString name;
    // The name starts out empty. Cancelling or confirming an empty name returns before Append, so
    // no half-made row is left in the data set.
    if (!InputQuery(QStringLiteral("输入面板名称"), QStringLiteral("请为该命令面板输入一个名称：    "), name) ||
        name.isEmpty())
        return;
    ADOTablePanelPP->Append();
    ADOTablePanelPP->FieldByName(QStringLiteral("Name"))->setAsString(name);
    ADOTablePanelPP->Post();
    reopen();
}

void TFormPPDesign::ButtonRenameClick()
{
    if (!ADOTablePanelPP->Active() || ADOTablePanelPP->IsEmpty())
        return;
    // The dialog starts with the present name and hands the new one back in the same variable.
    QString name = ADOTablePanelPP->FieldByName(QStringLiteral("Name"))->AsString();
    if (!InputQuery(QStringLiteral("请为当前面板输入一个名称"), QStringLiteral("注意不要与其他面板同名！    "), name))
        return;
    ADOTablePanelPP->Edit();
    ADOTablePanelPP->FieldByName(QStringLiteral("Name"))->setAsString(name);
    // The change is posted on the current row without a reread, so the renamed panel stays
    // selected.
    ADOTablePanelPP->Post();
}

void TFormPPDesign::ButtonDelteClick()
{
    if (!ADOTablePanelPP->Active() || ADOTablePanelPP->IsEmpty())
        return;
    if (MessageBox(QStringLiteral("真的删除选定面板吗?"), QStringLiteral("删除当前面板"), MB_YESNO | MB_ICONQUESTION) ==
        IDYES)
        ADOTablePanelPP->Delete();
    reopen();
}

void TFormPPDesign::ButtonSetMainClick()
{
    if (!ADOTablePanelPP->Active() || ADOTablePanelPP->IsEmpty())
        return;
    // The mark is set through the connection by AutoID, not through this data set, so the rows
    // must be reread before the grid can show it.
    SetStartPanelRow(DataMdl->ADOConnection, ADOTablePanelPP->FieldByName(QStringLiteral("AutoID"))->AsInteger());
    reopen();
}

void TFormPPDesign::ButtonEditClick()
{
    if (!ADOTablePanelPP->Active() || ADOTablePanelPP->IsEmpty())
        return;
    // The designer gets the table itself and edits whichever row is current, so the row must not
    // move while it works.
    ShowPanelDesigner(this, ADOTablePanelPP);
}
