// The input window: "增加", the navigator handlers, the date pickers, the rule
// check on leaving an edit, the closing sequence and the opening command.
#include "inputwindow/form_input.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/form_tree_group.h"
#include "inputwindow/help_grid_form.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kStage = QStringLiteral("录入窗口光标转移时");

bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Whether the data set's record holds changes, once the controls that keep
// their value until asked (pictures) have written it.
bool modified(TDataSet* ds)
{
    if (!editing(ds))
        return false;
    ds->UpdateRecord();
    return ds->Modified();
}

bool is(const TComponent* c, const char* cls)
{
    return c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---------------------------------------------------------------- editing

void TFormInput::ButtonSaveAndAddClick()
{
    if (!PanelInputDesign->Enabled()) {
        MessageBox(QStringLiteral("本信息禁止更新"), QStringLiteral("权限限制"), MB_OK);
        return;
    }
    // The shortcut works while the button is hidden: the insert right decides here too.
    if (!mayAppendTo(DataMdl->Tabledoc)) {
        MessageBox(QStringLiteral("本信息禁止更新"), QStringLiteral("权限限制"), MB_OK);
        return;
    }
    TDataSet* doc = DataMdl->Tabledoc;
    if (modified(doc))
        doc->Post();
    for (TComponent* container : {static_cast<TComponent*>(PanelInputDesign), static_cast<TComponent*>(DBCtrlGridDocTable)})
        for (int i = 0; i < container->ComponentCount(); ++i) {
            TComponent* c = container->Components(i);
            if (is(c, "TOleContainer")) {
                OleContainerRead(static_cast<TControl*>(c), QString());  // the new record starts without one
                continue;
            }
            if (!is(c, "TDBEdit"))
                continue;
            TDataSource* s = DesignControlDataSource(c);
            if (s && modified(s->DataSet()))
                s->DataSet()->Post();
        }
    doc->Append();
    focusFirstControl();
    if (SystemInfo.AutoEdit == 0)
        SyncReadOnly();
}

void TFormInput::DBNavigator2BeforeAction(int)
{
    // The help control's change handler is detached while the navigator acts.
    if (CurEditControl && is(CurEditControl, "TDBEdit"))
        CurEditControl->Events().OnChange = nullptr;
}

void TFormInput::DBNavigator2Click(int)
{
    if (SystemInfo.AutoEdit == 0)
        SyncReadOnly();
    hookHelpTree(false);
    // The OLE objects of the now current record, and the sums of the grids:
    // the panel's, then the pages' (their containers emptied first), then the
    // control grid's containers.
    const std::pair<TComponent*, bool> order[] = {
        {PanelInputDesign, false}, {PageControlInput, true}, {DBCtrlGridDocTable, true}};
    for (const auto& [container, emptyFirst] : order)
        for (int i = 0; i < container->ComponentCount(); ++i) {
            auto* c = dynamic_cast<TControl*>(container->Components(i));
            if (!c)
                continue;
            if (is(c, "TOleContainer")) {
                if (emptyFirst)
                    OleContainerRead(c, QString());
                hookOleContainer(c, true);
            } else if (container != DBCtrlGridDocTable && is(c, "TDBGridEh")) {
                if (auto* grid = qobject_cast<TDBGridEh*>(ViewOf(c)); grid && grid->FooterRowCount() > 0)
                    grid->RecalcFooters();
                // A detail grid now shows the rows of another master record.
                RefreshStatusbar(c);
            }
        }
}

void TFormInput::DesignNavigatorClick(TControl*, int)
{
    SyncReadOnly();
}

void TFormInput::DateTimePickerCloseUp(TControl* Sender)
{
    TDataSource* source = HintToDataSource(Sender->Hint());
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* f = ds ? ds->FindField(HintToFieldName(Sender->Hint())) : nullptr;
    if (!f)
        return;
    if (!editing(ds))
        ds->Edit();
    // The date itself, at midnight: a date value, whatever the locale's format.
    const QDate day = StoredToDate(GetPropValue(Sender, QStringLiteral("Date")).toDouble());
    f->setAsDateTime(QDateTime(day, QTime(0, 0)));
}

void TFormInput::DateTimePickerDropDown(TControl* Sender)
{
    TDataSource* source = HintToDataSource(Sender->Hint());
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* f = ds ? ds->FindField(HintToFieldName(Sender->Hint())) : nullptr;
    if (f && !f->IsNull())
        SetPropValue(Sender, QStringLiteral("Date"), DateToStored(f->AsDateTime().date()));
}

void TFormInput::DBEditEnter(TControl*)
{
    if (HelpGridForm && HelpGridForm->isVisible())
        HelpGridForm->hide();
}

void TFormInput::DBEditExit(TControl* Sender)
{
    TDataSource* source = DesignControlDataSource(Sender);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return;
    if (ds == DataMdl->Tabledoc) {
        if (editing(ds)) {
            DataMdl->RecordCV();
            DataMdl->SQLCVCurRec(ds, kStage);
        }
        return;
    }
    SystemInfo.CurDataSet = ds;
    if (editing(ds)) {
        DataMdl->DetailTableRecordCV(ds);
        DataMdl->SQLCVCurRec(ds, kStage);
    }
}

void TFormInput::DBLookupComboBoxEnter(TControl* Sender)
{
    TDataSource* source = DesignControlDataSource(Sender);
    if (source && editing(source->DataSet()))
        source->DataSet()->Post();
}

void TFormInput::MenuItemSelecedAddRecClick()
{
    if (!DataMdl->ADODataSetother->Active())
        return;
    // The picked help row fills a new record instead of the current one: the
    // help edit's data set, else the data set of the current grid. Where the
    // user may not add records nothing is appended.
    if (CurEditControl && (is(CurEditControl, "TDBEdit") || is(CurEditControl, "TDBComboBox"))) {
        TDataSource* source = DesignControlDataSource(CurEditControl);
        TDataSet* ds = source ? source->DataSet() : nullptr;
        if (!mayAppendTo(ds))
            return;
        ds->Append();
        GridSelDataChange();
        return;
    }
    TDataSet* ds = SystemInfo.CurDataSet;
    if (!mayAppendTo(ds))
        return;
    ds->Append();
    DetailGridSelDataChange();
}

void TFormInput::PanelInputDesignEnter()
{
    if (MainFormFrame())
        SetKeyboardLayout();
}

// ---------------------------------------------------------------- closing

void TFormInput::postPending(bool cancelInstead)
{
    TDataSet* doc = DataMdl->Tabledoc;
    if (cancelInstead) {
        if (editing(doc))
            doc->Cancel();
        for (int i = 0, n = DataMdl ? DataMdl->Node().GetCurDetailTablesCount() : 0; i < n; ++i)
            if (TADODataSet* d = DataMdl->FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i)); editing(d))
                d->Cancel();
        return;
    }
    if (modified(doc))
        doc->Post();
    for (TADODataSet* d : DataMdl->DetailDataSets())
        if (modified(d))
            d->Post();
}

bool TFormInput::FormClose()
{
    if (released_)
        return true;
    const QString closeScript = PanelInputDesign->Hint().trimmed();
    if (!closeScript.isEmpty()) {
        // A script that does not compile has shown its messages; the window still closes.
        try {
            DataMdl->RunScript(closeScript);
        } catch (const EAbort&) {
        }
    }
    if (SpeedButtonExeFilt->isEnabled() && !GuardedCall([this] { SpeedButtonExeFiltClick(); }))
        return false;  // a query the data cannot take: the window stays in the query state
    for (TComponent* container : {static_cast<TComponent*>(PanelInputDesign), static_cast<TComponent*>(DBCtrlGridDocTable)})
        for (int i = 0; i < container->ComponentCount(); ++i)
            if (is(container->Components(i), "TOleContainer"))
                OleContainerDeactivate(static_cast<TControl*>(container->Components(i)));
    if (PageControl->currentWidget() != TabSheetInput)
        PageControl->setCurrentWidget(TabSheetInput);
    DBNavigator2->setEnabled(true);
    // Leaving the focused control runs its exit handler; typed text is in its field.
    if (QWidget* focused = focusWidget()) {
        for (QWidget* w = focused; w; w = w->parentWidget())
            if (auto* rv = dynamic_cast<TRunView*>(w)) {
                if (!rv->CommitEdit())
                    return false;
                break;
            }
    }
    DBNavigator2->setFocus(Qt::OtherFocusReason);

    bool ok = true;
    if (SystemInfo.AutoEdit != 0) {
        ok = GuardedCall([this] { postPending(false); });
    } else {
        bool pending = editing(DataMdl->Tabledoc);
        for (int i = 0, n = DataMdl ? DataMdl->Node().GetCurDetailTablesCount() : 0; i < n; ++i)
            pending = pending || editing(DataMdl->FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i)));
        if (pending) {
            const bool save = MessageBox(QStringLiteral("尚有数据还未保存，是否保存？"), QStringLiteral("保存数据提示"),
                                         MB_YESNO | MB_ICONQUESTION) == IDYES;
            ok = GuardedCall([&] { postPending(!save); });
        }
    }
    if (!ok)
        return false;  // a refused post: the window stays open with what was typed

    if (HelpGridForm) {
        if (HelpGridForm->isAncestorOf(DBGridSel))
            DBGridSel = nullptr;
        delete HelpGridForm;
        HelpGridForm = nullptr;
    }
    PanelDBGridSel->hide();
    CurEditControl = nullptr;
    for (int i = PanelInputDesign->ComponentCount() - 1; i >= 0; --i)
        delete PanelInputDesign->Components(i);
    for (int i = PageControlInput->ComponentCount() - 1; i >= 1; --i)
        delete PageControlInput->Components(i);
    for (int i = DBCtrlGridDocTable->ComponentCount() - 1; i >= 0; --i)
        if (DBCtrlGridDocTable->Components(i) != DBCtrlGridDocTable->Panel())
            delete DBCtrlGridDocTable->Components(i);
    if (DataMdl->ADODataSetother)
        DataMdl->ADODataSetother->Close();
    if (FormTreeGroup && MainFormFrame() && FormTreeGroup->parentWidget() != MainFormFrame()) {
        FormTreeGroup->setParent(MainFormFrame(), Qt::Tool);
        FormTreeGroup->setGeometry(MainFormFrame()->x() + MainFormWidget()->width() - 145 - 22, MainFormFrame()->y() + 72, 145, 286);
        if (FormTreeGroup->PanelSetup)
            FormTreeGroup->PanelSetup->show();
        FormTreeGroup->show();
    }
    released_ = true;
    if (FormInput == this)
        FormInput = nullptr;
    deleteLater();
    logWindow(QStringLiteral("关闭录入窗口"));
    return true;
}

void TFormInput::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    bool ok = false;
    GuardedCall([&] { ok = FormClose(); });
    closing_ = false;
    if (!ok) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    done(mrOk);
}

void TFormInput::reject()
{
    close();
}

// ---------------------------------------------------------------- opening

void OpenInputWindow()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return;
    // The node's input windows follow the current node (a detail of its row).
    if (!DataMdl->TableInputType->Active() && DataMdl->TableTemplate->Active())
        DataMdl->TableInputType->Open();
    if (!DataMdl->TableInputType->Active())
        return;
    if (!CanDo(NodeAction::OpenPanel, CurrentNodeId()))
        return;
    if (MainFormFrame() && MainFormFrame()->CommandPanelExists()) {
        if (MainFormFrame()->ToolButtonShowPanel)
            MainFormFrame()->ToolButtonShowPanel->setChecked(false);
        if (MainFormFrame()->PageControlPaD && MainFormFrame()->PageControlPaD->currentIndex() == 0 &&
            (SystemInfo.PPType == 0 || SystemInfo.PPType == 5))
            MainFormFrame()->PageControlPaD->setCurrentIndex(1);
    }
    // A node without any input window gets the same message as one whose
    // window has no design yet.
    if (DataMdl->TableInputType->IsEmpty() ||
        DataMdl->TableInputType->FieldByName(QStringLiteral("InputType"))->IsNull()) {
        MessageBox(QStringLiteral("当前录入窗口没有设置完毕，请选择表格界面"), QStringLiteral("打开录入窗口"),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (FormInput && FormInput->isVisible()) {
        FormInput->raise();
        FormInput->activateWindow();
        return;
    }
    if (!FormInput)
        FormInput = new TFormInput(MainFormFrame());
    QPointer<TFormInput> window = FormInput;
    try {
        window->FormShow(CurrentInputWindowContent());
        Dialogs().showModal(*window);
    } catch (...) {
        if (window)
            window->close();
        throw;
    }
    // A window its driver left open is closed as the user would close it.
    if (window && FormInput == window)
        window->close();
    if (SystemInfo.PendingCommands.isEmpty())
        return;
    const QString link = SystemInfo.PendingCommands.last();
    SystemInfo.PendingCommands.clear();
    // The link runs once the window has gone.
    auto run = [link] {
        if (MainFormFrame())
            GuardedCall([&] { MainFormFrame()->WebPanes->URLOptions(link); });
    };
    if (window)
        QObject::connect(window, &QObject::destroyed, MainFormFrame(), run, Qt::QueuedConnection);
    else
        QTimer::singleShot(0, MainFormFrame(), run);
}
