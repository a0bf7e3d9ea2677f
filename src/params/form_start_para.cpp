#include "params/form_start_para.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/data_views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include <QDateTimeEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

TFormStartParaForm* FormStartParaForm = nullptr;

TFormStartParaForm::TFormStartParaForm(QWidget* owner) : TParaWindow(owner, QStringLiteral("FormStartParaForm"))
{
    setWindowTitle(QStringLiteral("初始设置"));
    SetPropValue(InputBackGround, QStringLiteral("AutoSize"), true);
    SetPropValue(InputBackGround, QStringLiteral("Center"), true);
    ScrollBoxModeInput->setStyleSheet(QStringLiteral("QScrollArea { background: palette(button); }"));
    ADOTableSysOptions = new TADOTable(this);
    ADOTableSysOptions->setObjectName(QStringLiteral("ADOTableSysOptions"));
    if (DataMdl)
        ADOTableSysOptions->setConnection(DataMdl->ADOConnection);
    ADOTableSysOptions->setTableName(QStringLiteral("SysOptions"));
    connect(ButtonOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonCancelClick(); }); });
    FormStartParaForm = this;
}

TFormStartParaForm::~TFormStartParaForm()
{
    if (FormStartParaForm == this)
        FormStartParaForm = nullptr;
}

bool TFormStartParaForm::FormShow()
{
    ADOTableSysOptions->Close();
    ADOTableSysOptions->Open();
    ParameterTable.Clear();
    TField* design = ADOTableSysOptions->IsEmpty() ? nullptr : ADOTableSysOptions->FindField(QStringLiteral("RootProcParaForm"));
    if (!design || design->IsNull())
        return false;
    buildDesign(design->AsBytes());
    // Date pickers keep the date the design stored.
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        if (c && c->ClassName() == QLatin1String("TDateTimePicker"))
            if (auto* picker = qobject_cast<QDateTimeEdit*>(ViewOf(c)))
                picker->setDate(StoredToDate(GetPropValue(c, QStringLiteral("Date")).toDouble()));
    }
    sizeToDesign(0);
    ParameterTable.Clear();
    focusFirstControl({QStringLiteral("TLabel"), QStringLiteral("TDBText"), QStringLiteral("TShape")});
    return true;
}

void TFormStartParaForm::ButtonOkClick()
{
    ParameterTable.Assign(CollectValues([](const QString&) { return TParameterTable::MasterDataSet(); }));
    done(mrOk);
}

void TFormStartParaForm::ButtonCancelClick()
{
    SystemInfo.ParaFormCancelled = true;
    done(mrCancel);
}

bool ShowStartParaFormOver(QWidget* owner)
{
    SystemInfo.ParaFormCancelled = false;
    ParameterTable.Clear();
    QPointer<TFormStartParaForm> window = FormStartParaForm ? FormStartParaForm : new TFormStartParaForm(owner);
    bool shown = false;
    try {
        shown = window->FormShow();
        if (shown)
            Dialogs().showModal(*window);
    } catch (...) {
        delete window.data();
        throw;
    }
    // Closing releases the window: every showing builds a new one.
    delete window.data();
    return shown && !SystemInfo.ParaFormCancelled;
}
