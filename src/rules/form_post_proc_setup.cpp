/*
 * Edits the SQL procedures tied to five moments in the life of a data set: before and after a
 * save, before a delete, before opening and after closing. ReadProc loads the procedure, trigger
 * fields and refresh list for the chosen data set and moment and remembers that pair; SaveProc
 * writes the controls back to the remembered pair, whatever is chosen by then. The master's values
 * live in Template columns, those of a detail table in the node's settings. FormShow has to fill
 * the lists and begin the settings edit before anything is read; the OK button saves the settings
 * tree, and closing without it cancels the edit.
 */
#include "rules/form_post_proc_setup.h"
#include "core/current_node.h"
#include "core/node_memo.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "core/script_completion.h"
#include "rules/sql_script_editor.h"
#include "platform/editor/code_editor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

TFormPostProcSetup* FormPostProcSetup = nullptr;

namespace {
using M = DataSetProcMoment;
// This entry stands at index 0 of the data-set choice and is recognised there by its index. It is
// also a row of the refresh list, where a tick stores this very text, so changing it would orphan
// ticks already stored.
const QString kMaster = QStringLiteral("(主表)");

// Only the two save moments have trigger fields. The moments named here and in keepsRefresh must
// match the non-empty columns in masterColumns: one side decides what is shown, the other what is
// read and written.
bool keepsFields(M m) { return m == M::BeforePost || m == M::AfterPost; }
bool keepsRefresh(M m) { return keepsFields(m) || m == M::BeforeDelete; }

// The master's Template columns of a moment: procedure, trigger fields,
// refresh list (empty where the moment keeps none).
struct MasterColumns {
    QString procedure, fields, refresh;
};
// An empty name means that the moment has no such column, and callers must test for it before they
// read or write. BeforeDelete, for example, has a procedure and a refresh list but no trigger
// fields.
MasterColumns masterColumns(M m)
{
    switch (m) {
    case M::BeforePost: return {"SQLProcBefore", "SQLProcBeforeFields", "SQLProcBeforeRefresh"};
    case M::AfterPost: return {"SQLProcAfter", "SQLProcAfterFields", "SQLProcAfterRefresh"};
    case M::BeforeDelete: return {"SQLProcDeleteBefore", QString(), "SQLProcDeleteBeforeRefresh"};
    case M::BeforeOpen: return {"SQLProcBeforeOpen", QString(), QString()};
    case M::AfterClose: return {"SQLProcAfterClose", QString(), QString()};
    }
    return {};
}

// One shape for both sources, so ReadProc can go on the same way for master and detail. The fields
// and refresh lists are still in their stored text form and are split by NodeMemoLines.
struct StoredProc {
    QString procedure, fields, refresh;
};

// The detail counterpart of reading the master's columns, looked up by table name. Parts that a
// moment does not keep come back empty.
StoredProc detailProc(const QString& t, M m)
{
    switch (m) {
    case M::BeforePost:
        return {DataMdl->Node().GetCurDetailTablesBeforePostProc(t), DataMdl->Node().GetCurDetailTablesBeforePostFields(t),
                DataMdl->Node().GetCurDetailTablesBeforePostRefrshData(t)};
    case M::AfterPost:
        return {DataMdl->Node().GetCurDetailTablesAfterPostProc(t), DataMdl->Node().GetCurDetailTablesAfterPostFields(t),
                DataMdl->Node().GetCurDetailTablesAfterPostRefrshData(t)};
    case M::BeforeDelete:
        return {DataMdl->Node().GetCurDetailTablesBeforeDeleteProc(t), QString(), DataMdl->Node().GetCurDetailTablesBeforeDeleteRefrshData(t)};
    case M::BeforeOpen: return {DataMdl->Node().GetCurDetailTablesBeforeOpenProc(t), QString(), QString()};
    case M::AfterClose: return {DataMdl->Node().GetCurDetailTablesAfterCloseProc(t), QString(), QString()};
    }
    return {};
}

// Passes on only what the moment keeps. With BeforeOpen just the SQL is stored, so ticks still
// standing in the disabled refresh list from an earlier moment do not get in.
void storeDetailProc(const QString& t, M m, const QString& sql, const QString& fields,
                     const QStringList& refresh)
{
    switch (m) {
    case M::BeforePost: DataMdl->Node().SetCurDetailTablesBeforePostProc(t, sql, fields, refresh); break;
    case M::AfterPost: DataMdl->Node().SetCurDetailTablesAfterPostProc(t, sql, fields, refresh); break;
    case M::BeforeDelete: DataMdl->Node().SetCurDetailTablesBeforeDeleteProc(t, sql, refresh); break;
    case M::BeforeOpen: DataMdl->Node().SetCurDetailTablesBeforeOpenProc(t, sql); break;
    case M::AfterClose: DataMdl->Node().SetCurDetailTablesAfterCloseProc(t, sql); break;
    }
}

void deleteDetailProc(const QString& t, M m)
{
    switch (m) {
    case M::BeforePost: DataMdl->Node().DelCurDetailTablesBeforePostProc(t); break;
    case M::AfterPost: DataMdl->Node().DelCurDetailTablesAfterPostProc(t); break;
    case M::BeforeDelete: DataMdl->Node().DelCurDetailTablesBeforeDeleteProc(t); break;
    case M::BeforeOpen: DataMdl->Node().DelCurDetailTablesBeforeOpenProc(t); break;
    case M::AfterClose: DataMdl->Node().DelCurDetailTablesAfterCloseProc(t); break;
    }
}

// The result follows the order of the rows, not the order of ticking: with rows A, B, C, ticking C
// and then A gives A, C.
QStringList tickedItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Names are compared exactly, and a ticked name that is not among the items gets no row: items A,
// B with ticks B, C show only B ticked, and tickedItems will then return only B.
void fillTicked(QListWidget* list, const QStringList& items, const QStringList& ticked)
{
    list->clear();
    for (const QString& name : items) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check state has to be set even for an unticked row, because a list item without one
        // is drawn without a box.
        item->setCheckState(ticked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}
}  // namespace

const QStringList& DataSetProcMomentCaptions()
{
    // The position of a caption becomes its button ID, which is cast to DataSetProcMoment, so the
    // captions must stand in the order of the enum. A new moment also needs its case in the
    // switches above.
    static const QStringList captions = {QStringLiteral("记录保存前"), QStringLiteral("记录保存后"),
                                         QStringLiteral("记录删除前"), QStringLiteral("数据集打开前"),
                                         QStringLiteral("数据集关闭后")};
    return captions;
}

TFormPostProcSetup::TFormPostProcSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormPostProcSetup"));
    setWindowTitle(QStringLiteral("触发器存储过程"));
    resize(760, 560);
    ComboBoxDataSet = Named(new QComboBox(this), "ComboBoxDataSet");
    RadioGroupSQLProc = Named(new QGroupBox(QStringLiteral("过程触发状态："), this), "RadioGroupSQLProc");
    Moments = new QButtonGroup(this);
    auto* moments = new QHBoxLayout(RadioGroupSQLProc);
    for (int i = 0; i < DataSetProcMomentCaptions().size(); ++i) {
        auto* b = new QRadioButton(DataSetProcMomentCaptions()[i], RadioGroupSQLProc);
        Moments->addButton(b, i);
        moments->addWidget(b);
        // Focus goes to the single radio button and never to the group box, so each button needs
        // the filter.
        b->installEventFilter(this);
    }
    // Sets the default before the signals are connected. Checking a button from code does not
    // raise idClicked anyway, so a caller of ChooseMoment has to load the procedure itself.
    ChooseMoment(M::AfterPost);
    CheckListBoxTouchFields = Named(new QListWidget(this), "CheckListBoxTouchFields");
    CheckListBoxRefresh = Named(new QListWidget(this), "CheckListBoxRefresh");
    const SqlScriptEditor editor = NewSqlScriptEditor(this, QStringLiteral("MemoProc"));
    MemoProc = editor.editor;
    MemoProcCompletion = editor.completion;
    ButtonDelProc = Named(new QPushButton(QStringLiteral("清空/删除当前过程"), this), "ButtonDelProc");
    ButtonOK = Named(new QPushButton(QStringLiteral("确  定"), this), "ButtonOK");
    // Push buttons in a dialog are auto-default, so Enter in one of the other controls could press
    // the delete button.
    for (QPushButton* b : {ButtonDelProc, ButtonOK})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("数据源(集)："), this));
    top->addWidget(ComboBoxDataSet, 1);
    layout->addLayout(top);
    layout->addWidget(RadioGroupSQLProc);
    auto* middle = new QGridLayout;
    middle->addWidget(new QLabel(QStringLiteral("触发字段："), this), 0, 0);
    middle->addWidget(new QLabel(QStringLiteral("数据源(集)刷新："), this), 0, 1);
    middle->addWidget(CheckListBoxTouchFields, 1, 0);
    middle->addWidget(CheckListBoxRefresh, 1, 1);
    middle->addWidget(MemoProc, 0, 2, 2, 1);
    middle->setColumnStretch(2, 3);
    middle->setColumnStretch(0, 1);
    middle->setColumnStretch(1, 1);
    layout->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonDelProc);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    layout->addLayout(buttons);

    ComboBoxDataSet->installEventFilter(this);
    // activated comes only from a choice by the user, so filling or resetting the box in FormShow
    // does not trigger it.
    connect(ComboBoxDataSet, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxDataSetClick(); }); });
    connect(Moments, &QButtonGroup::idClicked, this, [this] { GuardedCall([this] { RadioGroupSQLProcClick(); }); });
    // Reacts to each move of the cursor, by key, by mouse or by a new text. It is connected after
    // MemoProcCompletion is set, because the handler uses that pointer unchecked.
    connect(MemoProc, &TCodeEditor::cursorPositionChanged, this, [this] { MemoProcKeyPress(); });
    OnClick(ButtonDelProc, this, &TFormPostProcSetup::ButtonDelProcClick);
    OnClick(ButtonOK, this, &TFormPostProcSetup::ButtonOkClick);

    FormPostProcSetup = this;
    FormCreate();
}

TFormPostProcSetup::~TFormPostProcSetup()
{
    if (FormPostProcSetup == this)
        FormPostProcSetup = nullptr;
}

void TFormPostProcSetup::FormCreate()
{
    // The completion lists were filled by the editor's creation; it starts
    // with SQL highlighting.
    SetEditorText({MemoProc, MemoProcCompletion}, QString());
}

bool TFormPostProcSetup::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the data-set choice or the moment choice stores what is shown
    // first, before a new choice replaces it.
    if (event->type() == QEvent::FocusIn) {
        // A mouse press moves the focus before its release raises idClicked, so the Enter handler
        // runs ahead of the Click handler.
        if (watched == ComboBoxDataSet)
            GuardedCall([this] { ComboBoxDataSetEnter(); });
        else if (qobject_cast<QAbstractButton*>(watched) && Moments->buttons().contains(static_cast<QAbstractButton*>(watched)))
            GuardedCall([this] { RadioGroupSQLProcEnter(); });
    }
    // The event is passed on, so the control still takes the focus in the normal way.
    return QDialog::eventFilter(watched, event);
}

DataSetProcMoment TFormPostProcSetup::ChosenMoment() const
{
    const int id = Moments->checkedId();
    // checkedId is -1 while no button is checked; the moment after a save then stands in, the same
    // default as in the constructor.
    return id < 0 ? M::AfterPost : DataSetProcMoment(id);
}

void TFormPostProcSetup::ChooseMoment(DataSetProcMoment moment)
{
    if (QAbstractButton* b = Moments->button(int(moment)))
        b->setChecked(true);
}

void TFormPostProcSetup::FormShow()
{
    QStringList names{kMaster};
    for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
        names << DataMdl->Node().GetCurDetailTablesName(i);
    ComboBoxDataSet->clear();
    ComboBoxDataSet->addItems(names);
    // addItems would select the first entry, so the choice is reset: nothing counts as chosen
    // until the user picks a data set.
    ComboBoxDataSet->setCurrentIndex(-1);
    // The refresh rows are created only here. ReadProc later changes just their ticks, so a detail
    // table added while the window is open would not appear.
    fillTicked(CheckListBoxRefresh, names, {});
    // The detail tables' SQL texts are written with the tree on "确  定".
    DataMdl->Node().BeginNodeSettingsEdit();
}

void TFormPostProcSetup::ReadProc()
{
    // The field list is emptied and both lists are enabled before the early return, so no state of
    // the previous moment remains when nothing is chosen.
    CheckListBoxTouchFields->clear();
    CheckListBoxTouchFields->setEnabled(true);
    CheckListBoxRefresh->setEnabled(true);
    if (ComboBoxDataSet->currentIndex() < 0)
        return;
    const QString name = ComboBoxDataSet->currentText();
    const M moment = ChosenMoment();
    StoredProc stored;
    TDataSet* dataSet = nullptr;
    if (ComboBoxDataSet->currentIndex() == 0) {
        const MasterColumns c = masterColumns(moment);
        stored.procedure = CurrentTemplateText(c.procedure);
        if (!c.fields.isEmpty())
            stored.fields = CurrentTemplateText(c.fields);
        if (!c.refresh.isEmpty())
            stored.refresh = CurrentTemplateText(c.refresh);
        dataSet = DataMdl->Tabledoc;
    } else {
        stored = detailProc(name, moment);
        // The table may not be found; a null data set is then treated below like a closed one.
        dataSet = DataMdl->FindDetailAdoTable(name);
    }
    // These members tell SaveProc where the shown text belongs. The controls cannot tell it, since
    // they may already hold the next choice: after a switch from BeforePost to AfterPost, the old
    // text must still go to SQLProcBefore.
    shown_ = true;
    shownMaster_ = ComboBoxDataSet->currentIndex() == 0;
    shownDataSet_ = name;
    shownMoment_ = moment;
    storedFields_ = stored.fields;
    // Must use the same condition as ShowCheckListBoxTouchFields. Were it true while the list
    // stayed empty for a closed data set, SaveProc would take the empty list for the user's choice
    // and wipe the stored fields.
    fieldsListed_ = dataSet && dataSet->Active();
    SetEditorText({MemoProc, MemoProcCompletion}, stored.procedure);
    if (keepsFields(moment))
        ShowCheckListBoxTouchFields(NodeMemoLines(stored.fields), dataSet);
    else
        CheckListBoxTouchFields->setEnabled(false);
    if (keepsRefresh(moment))
        ShowCheckListBoxRefresh(NodeMemoLines(stored.refresh));
    else
        CheckListBoxRefresh->setEnabled(false);  // keeps its ticks
}

void TFormPostProcSetup::ShowCheckListBoxTouchFields(const QStringList& ticked, TDataSet* dataSet)
{
    fillTicked(CheckListBoxTouchFields, dataSet && dataSet->Active() ? dataSet->FieldNames() : QStringList(), ticked);
}

void TFormPostProcSetup::ShowCheckListBoxRefresh(const QStringList& ticked)
{
    // Sets each row one way or the other, so no ticks of the previously shown procedure survive.
    // Stored names without a row are passed over.
    for (int i = 0; i < CheckListBoxRefresh->count(); ++i) {
        QListWidgetItem* item = CheckListBoxRefresh->item(i);
        item->setCheckState(ticked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormPostProcSetup::SaveProc()
{
    // Nothing has been read yet, so there is no pair to write to, and the empty controls must not
    // overwrite anything.
    if (!shown_)
        return;
    // A data set that is not open could not list its fields: its stored
    // trigger fields are kept.
    const QString fields = fieldsListed_ ? NodeMemoText(tickedItems(CheckListBoxTouchFields)) : storedFields_;
    const QStringList refresh = tickedItems(CheckListBoxRefresh);
    const QString procedure = EditorText(MemoProc);
    if (shownMaster_) {
        const MasterColumns c = masterColumns(shownMoment_);
        // The columns are gathered and written in one call. AfterPost gives three of them,
        // BeforeDelete two (no fields) and BeforeOpen only the procedure.
        QList<QPair<QString, QVariant>> columns{{c.procedure, procedure}};
        if (!c.fields.isEmpty())
            columns.append({c.fields, fields});
        if (!c.refresh.isEmpty())
            columns.append({c.refresh, NodeMemoText(refresh)});
        WriteCurrentTemplateColumns(columns);
    } else {
        storeDetailProc(shownDataSet_, shownMoment_, procedure, fields, refresh);
    }
    // Keeps the remembered fields in step with what was just written, for a later save of the same
    // pair.
    storedFields_ = fields;
}

void TFormPostProcSetup::MemoProcKeyPress()
{
    MemoProcCompletion->updateSqlScriptSwitch();
}

void TFormPostProcSetup::ButtonDelProcClick()
{
    // Only the editor is emptied here; the ticks stay. For the master the empty text reaches its
    // column with the next SaveProc, while a detail table's entry is deleted at once.
    SetEditorText({MemoProc, MemoProcCompletion}, QString());
    if (shown_ && !shownMaster_)
        deleteDetailProc(shownDataSet_, shownMoment_);
}

void TFormPostProcSetup::ButtonOkClick()
{
    // The pair on screen has to go into the node's settings first, otherwise the tree would be
    // saved without the last edits. When saving the tree fails, the dialog stays open and saved_
    // stays false, so closing it later still cancels the edit.
    SaveProc();
    if (!DataMdl->Node().SaveNodeSettingsTree(DataMdl->Node().TreeViewDetailTable))
        return;
    // Set before done, because FormClose reads it to decide whether the edit is to be cancelled.
    saved_ = true;
    done(mrOk);
}

void TFormPostProcSetup::FormClose()
{
    // Lets the clean-up run once only; a second call would cancel the edit and read the tree
    // again.
    if (closed_)
        return;
    closed_ = true;
    // After a successful save there is nothing to undo, and without the main window the node's
    // settings are left alone.
    if (saved_ || !MainFormFrame())
        return;
    // Without "确  定" nothing of the detail tables reaches the library: the
    // staged SQL texts are dropped and the tree is read again from the row.
    DataMdl->Node().CancelNodeSettingsEdit();
    GuardedCall([] { DataMdl->Node().LoadNodeSettingsTree(DataMdl->Node().TreeViewDetailTable); });
}
