// Record events of the open node's data sets: the master data set Tabledoc
// and the run-time detail data sets. Whatever a user does to a record (in a
// grid, the navigator, an input window or a script) ends in these handlers,
// which run the node's formula rules, the zero fill of empty numbers, the SQL
// rules of each stage, the change log, the data-set procedures with their
// trigger fields and the refreshing of other data sets, in a fixed order.
//
// A save or delete is one transaction where its writes share the firing data
// set's database session: it begins in the before-event, takes in the
// procedures, rules and (for a master delete) the cascade through the
// details, and is committed as soon as the data layer has written the record.
// A refusal or an error before that rolls it all back and leaves the record
// as it was; change-log rows are written only after the commit.
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/node_memo.h"

#include "core/delay_with_messages.h"
#include "core/main_window.h"
#include "core/record_log_text.h"
#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "core/sql_text.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

const QString kMaster = QStringLiteral("(主表)");

bool editing(const TDataSet* d) { return d && (d->State() == dsEdit || d->State() == dsInsert); }

QString designerName(const TDataSet* d)
{
    auto* ado = qobject_cast<const TCustomADODataSet*>(d);
    return ado ? ado->DesignerData : QString();
}

// The lines of a memo setting, trimmed, empty ones left out.
QStringList settingLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : NodeMemoLines(text))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

bool templateBool(const QString& column)
{
    const QVariant v = CurrentTemplateValue(column);
    return v.isValid() && v.toBool();
}

QString nodeName() { return CurrentTemplateText(QStringLiteral("Name")); }

// The item of a record's log row: the master's, or the detail page's.
QString logItem(const TDataSet* d, const TDataMdl& dm)
{
    const QString node = QLatin1Char('[') + nodeName() + QStringLiteral("]节点\\");
    if (d == dm.Tabledoc)
        return node + QStringLiteral("主表");
    const QString caption = dm.Node().GetCurDetailTablesPageCaption(designerName(d));
    return node + QLatin1Char('[') + caption + QStringLiteral("]从表");
}

// Every empty 32-bit integer, float and decimal field becomes 0; small and
// large integers and auto-numbers stay empty.
void zeroFill(TDataSet* d)
{
    for (int i = 0; i < d->FieldCount(); ++i) {
        TField* f = d->Fields[i];
        const TFieldType t = f->DataType();
        if (f->IsNull() && !f->ReadOnly && (t == ftInteger || t == ftFloat || t == ftBCD || t == ftFMTBcd))
            f->setAsVariant(t == ftInteger ? QVariant(0) : QVariant(0.0));
    }
}

void fillSnapshot(TDataMdl::TDelRecord& snapshot, const TDataSet* d)
{
    snapshot.FieldNames.clear();
    snapshot.Values.clear();
    for (int i = 0; i < d->FieldCount(); ++i) {
        const TField* f = d->Fields[i];
        snapshot.FieldNames << f->FieldName();
        // A null value is kept as a null text, so that it binds as SQL NULL.
        snapshot.Values << (f->IsNull() ? QString() : f->AsString());
    }
    snapshot.Held = true;
}

// The values of the current record, for an insert with Shift held.
void takeRecordCopy(TDataMdl::TRecordCopy& copy, const TDataSet* d)
{
    copy.Values.clear();
    for (int i = 0; i < d->FieldCount(); ++i)
        copy.Values << d->Fields[i]->AsVariant();
    copy.Pending = true;
}

bool leftShiftHeld(const TDataMdl& dm)
{
    if (dm.LeftShiftDown)
        return dm.LeftShiftDown();
    return QGuiApplication::instance() && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

// Runs a data set's open or close procedure; an error or abort inside is
// shown in the node-information pane and the open or close goes on. Inside
// a save's transaction the procedure gets its own level, so that its failure
// takes back only its own statements.
void runProcedureShowingErrors(TDataMdl& dm, TDataSet* d, const QString& procedure, const QString& shownText)
{
    if (procedure.isEmpty())
        return;
    auto* ado = qobject_cast<TCustomADODataSet*>(d);
    TADOConnection* c = ado ? ado->Connection() : nullptr;
    const bool nested = c && c->Connected() && c->InTransaction();
    try {
        if (nested)
            c->BeginTrans();
        dm.ExeSQLProcList(d, procedure);
        if (nested)
            c->CommitTrans();
    } catch (const std::exception&) {
        if (nested) {
            try {
                c->RollbackTrans();
            } catch (const std::exception&) {
            }
        }
        if (MainForm)
            MainForm->ShowErrorMessage(QStringLiteral("存储过程错误：\r%1 ").arg(shownText));
    }
}

// The same for the node's own procedure in a Template column.
void runNodeProcedureShowingErrors(TDataMdl& dm, TDataSet* d, const QString& column)
{
    const QString text = CurrentTemplateText(column);
    runProcedureShowingErrors(dm, d, text.trimmed(), text);
}

// Restores a data set's after-scroll event when it leaves scope.
struct AfterScrollDetached {
    TDataSet* d;
    TDataSetNotifyEvent saved;
    explicit AfterScrollDetached(TDataSet* ds) : d(ds), saved(ds->AfterScroll) { d->AfterScroll = nullptr; }
    ~AfterScrollDetached() { d->AfterScroll = saved; }
};

}  // namespace

// ---------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------
void TDataMdl::bindTabledocEvents()
{
    TADOQuery* d = Tabledoc;
    d->BeforeOpen = [this](TDataSet* x) { TabledocBeforeOpen(x); };
    d->AfterOpen = [this](TDataSet* x) { TabledocAfterOpen(x); };
    d->AfterClose = [this](TDataSet* x) { TableDocAfterClose(x); };
    d->BeforeInsert = [this](TDataSet* x) { TabledocBeforeInsert(x); };
    d->AfterInsert = [this](TDataSet* x) { TabledocAfterInsert(x); };
    d->BeforePost = [this](TDataSet* x) { TableDocBeforePost(x); };
    d->AfterPost = [this](TDataSet* x) { TabledocAfterPost(x); };
    d->BeforeDelete = [this](TDataSet* x) { TableBeforeDelete(x); };
    d->AfterDelete = [this](TDataSet* x) { TabledocAfterDelete(x); };
    d->AfterScroll = [this](TDataSet* x) { TableAfterScroll(x); };
    d->WriteScope = [this](TDataSet* x, const std::function<void()>& write, const std::function<void()>& after) {
        recordWriteScope(x, write, after);
    };
}

// ---------------------------------------------------------------------------
// The transaction of a save or delete
// ---------------------------------------------------------------------------
int TDataMdl::recordWriteIndex(TDataSet* DataSet) const
{
    for (int i = int(recordWrites_.size()) - 1; i >= 0; --i)
        if (recordWrites_[size_t(i)]->dataSet == DataSet)
            return i;
    return -1;
}

void TDataMdl::beginRecordWrite(TDataSet* DataSet)
{
    auto w = std::make_unique<RecordWrite>();
    w->dataSet = DataSet;
    auto* ado = qobject_cast<TCustomADODataSet*>(DataSet);
    if (ado && ado->Connection() && ado->Connection()->Connected()) {
        w->connection = ado->Connection();
        w->connection->BeginTrans();
        w->began = true;
    }
    recordWrites_.push_back(std::move(w));
}

void TDataMdl::queueRecordLog(TDataSet* DataSet, const QString& OptionName, const QString& Item, const QString& Detail)
{
    const int i = recordWriteIndex(DataSet);
    if (i < 0) {
        AppendLog(OptionName, Item, Detail);
        return;
    }
    recordWrites_[size_t(i)]->logRows.append({OptionName, Item, Detail});
}

void TDataMdl::noteWritten(TDataSet* DataSet)
{
    const int i = recordWriteIndex(DataSet);
    if (i >= 0)
        recordWrites_[size_t(i)]->written << QPointer<TDataSet>(DataSet);
}

void TDataMdl::recordWriteScope(TDataSet* DataSet, const std::function<void()>& write,
                                const std::function<void()>& after)
{
    beginRecordWrite(DataSet);
    try {
        write();
    } catch (...) {
        rollbackRecordWrite(DataSet);
        throw;
    }
    writeBatchAndCommit(DataSet);
    after();
}

void TDataMdl::writeBatchAndCommit(TDataSet* DataSet)
{
    // A batch data set's post or delete reaches the database here.
    if (DataSet->HasPendingUpdates()) {
        try {
            DataSet->UpdateBatch();
        } catch (...) {
            // The change stays in the data set, unwritten, for its next
            // batch update.
            rollbackRecordWrite(DataSet);
            throw;
        }
        noteWritten(DataSet);
    }
    commitRecordWrite(DataSet);
}

void TDataMdl::queueSaveLog(TDataSet* DataSet)
{
    if (!SystemInfo.InfoEdit)
        return;
    if (DataSet->State() == dsEdit)
        queueRecordLog(DataSet, QStringLiteral("记录修改"), logItem(DataSet, *this), RecordChangeLogText(*DataSet));
    else
        queueRecordLog(DataSet, QStringLiteral("记录增加"), logItem(DataSet, *this), RecordInsertLogText(*DataSet));
}

void TDataMdl::commitRecordWrite(TDataSet* DataSet)
{
    const int i = recordWriteIndex(DataSet);
    if (i < 0)
        return;
    // Saves begun inside this one that never finished are taken back.
    while (int(recordWrites_.size()) > i + 1)
        rollbackRecordWriteAt(recordWrites_.size() - 1);
    std::unique_ptr<RecordWrite> w = std::move(recordWrites_.back());
    recordWrites_.pop_back();
    if (w->began && w->connection) {
        try {
            w->connection->CommitTrans();
        } catch (...) {
            // A commit that failed (a full disk) must not leave its
            // transaction open under the next save.
            try {
                if (w->connection->InTransaction())
                    w->connection->RollbackTrans();
            } catch (const std::exception&) {
            }
            throw;
        }
    }
    if (!recordWrites_.empty()) {
        // Still inside an outer save: its commit or rollback decides.
        RecordWrite& outer = *recordWrites_.back();
        outer.logRows += w->logRows;
        outer.written += w->written;
        outer.written << w->dataSet;
        return;
    }
    // The change is saved; a log row that cannot be written is reported
    // without undoing it.
    try {
        for (const RecordWrite::LogRow& row : w->logRows)
            AppendLog(row.option, row.item, row.detail);
    } catch (const Exception& e) {
        MessageBox(QStringLiteral("记录已经保存，但操作日志没有能够写入：\n%1").arg(e.message()), QStringLiteral("操作日志"),
                   MB_OK | MB_ICONWARNING);
    }
}

void TDataMdl::rollbackRecordWrite(TDataSet* DataSet)
{
    const int i = recordWriteIndex(DataSet);
    if (i >= 0)
        rollbackRecordWriteAt(size_t(i));
}

void TDataMdl::rollbackRecordWriteAt(size_t index)
{
    QList<QPointer<TDataSet>> reread;
    while (recordWrites_.size() > index) {
        std::unique_ptr<RecordWrite> w = std::move(recordWrites_.back());
        recordWrites_.pop_back();
        if (w->began && w->connection) {
            try {
                w->connection->RollbackTrans();
            } catch (const std::exception&) {
            }
        }
        reread += w->written;
    }
    // Data sets whose writes were taken back show the database again.
    QList<TDataSet*> done;
    for (const QPointer<TDataSet>& d : reread) {
        if (!d || done.contains(d.data()) || !d->Active() || editing(d))
            continue;
        done << d.data();
        try {
            if (d->HasPendingUpdates())
                d->CancelBatch();
            ReopenKeepingPlace(d);
        } catch (const std::exception&) {
        }
    }
}

// ---------------------------------------------------------------------------
// Helpers of the events
// ---------------------------------------------------------------------------
bool TDataMdl::CheckModify(TDataSet* DataSet, const QString& Lines) const
{
    const QStringList names = settingLines(Lines);
    if (names.isEmpty())
        return true;
    for (const QString& n : names)
        for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i)
            if (DataSet->Fields[i]->FieldName() == n && DataSet->Fields[i]->Tag == 1)
                return true;
    return false;
}

void TDataMdl::FieldChange(TField* Sender)
{
    if (Sender)
        Sender->Tag = 1;
}

void TDataMdl::ReopenKeepingPlace(TDataSet* DataSet)
{
    if (!DataSet)
        return;
    if (DataSet->Active() && DataSet->HasPendingUpdates())
        DataSet->UpdateBatch();
    const int bookmark = MyGetBookmark(DataSet);
    const QuietControls quiet(*DataSet);
    DataSet->Close();
    DataSet->Open();
    if (bookmark != 0)
        MyGotoBookmark(DataSet, bookmark);
}

void TDataMdl::DataSetRefresh(const QStringList& Names)
{
    DelayWithMessages(RefreshWaitMs);
    for (const QString& line : Names) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        TDataSet* d = name == kMaster ? static_cast<TDataSet*>(Tabledoc) : FindDetailAdoTable(name);
        // Re-reading a record that is being edited (the one being saved)
        // would drop its edit.
        if (!d || !d->Active() || editing(d))
            continue;
        if (d == Tabledoc) {
            const int bookmark = MyGetBookmark(d);
            AfterScrollDetached detached(d);
            d->Close();
            d->Open();
            if (bookmark != 0)
                MyGotoBookmark(d, bookmark);
        } else {
            ReopenKeepingPlace(d);
        }
    }
}

bool TDataMdl::TableSave()
{
    if (editing(Tabledoc))
        Tabledoc->Post();
    const int n = Node().GetCurDetailTablesCount();
    for (int i = 0; i < n; ++i) {
        TDataSource* source = GetDetailDataSource(Node().GetCurDetailTablesName(i));
        TDataSet* d = source ? source->DataSet() : nullptr;
        if (!d || !d->Active() || d->LockType() == ltReadOnly)
            continue;
        if (editing(d))
            d->Post();
        if (d->HasPendingUpdates())
            d->UpdateBatch();
    }
    return true;
}

void TDataMdl::ApplyFieldFormats(TDataSet* DataSet, const QString& T)
{
    if (!DataSet)
        return;
    // The grid's view (its field filter) exists only with a main window.
    const QString view = MainForm ? MainForm->DataPage->GridViewName() : QStringLiteral("Default");
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* f = DataSet->Fields[i];
        const QString n = f->FieldName();
        if (Node().GetMainDBGridColsProNodeForRead(T, view, n, QStringLiteral("EditMask")))
            f->EditMask = Node().GetMainDBGridColsEditMask(T, view, n);
        if (Node().GetMainDBGridColsProNodeForRead(T, view, n, QStringLiteral("DispMask"))) {
            const TFieldType t = f->DataType();
            if (t == ftInteger || t == ftBCD || t == ftFMTBcd || t == ftFloat || t == ftAutoInc || t == ftDateTime)
                f->DisplayFormat = Node().GetMainDBGridColsDispMask(T, view, n);
        }
    }
}

// ---------------------------------------------------------------------------
// Opening, closing, scrolling
// ---------------------------------------------------------------------------
void TDataMdl::TabledocAfterOpen(TDataSet* DataSet)
{
    // The rows read so far: the rest of a large node is read behind its
    // first screen, and the count follows it (data_module.cpp).
    if (OnStatusText)
        OnStatusText(QStringLiteral("当前记录数 ") + QString::number(DataSet->fetchedRecordCount()));
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        DataSet->Fields[i]->OnChange = [this](TField* f) { FieldChange(f); };
    ApplyFieldFormats(DataSet, kMaster);
}

void TDataMdl::TableAfterOpen(TDataSet* DataSet)
{
    DataSet->AfterScroll = [this](TDataSet* x) { TableAfterScroll(x); };
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        DataSet->Fields[i]->OnChange = [this](TField* f) { FieldChange(f); };
    ApplyFieldFormats(DataSet, designerName(DataSet));
}

void TDataMdl::TabledocBeforeOpen(TDataSet* DataSet)
{
    runNodeProcedureShowingErrors(*this, DataSet, QStringLiteral("SQLProcBeforeOpen"));
}

void TDataMdl::TableDocAfterClose(TDataSet* DataSet)
{
    if (OnStatusText)
        OnStatusText(QStringLiteral("表格界面"));
    runNodeProcedureShowingErrors(*this, DataSet, QStringLiteral("SQLProcAfterClose"));
}

void TDataMdl::DetailTableBeforeOpen(TDataSet* DataSet)
{
    const QString procedure = Node().GetCurDetailTablesBeforeOpenProc(designerName(DataSet)).trimmed();
    runProcedureShowingErrors(*this, DataSet, procedure, procedure);
}

void TDataMdl::DetailTableAfterClose(TDataSet* DataSet)
{
    const QString procedure = Node().GetCurDetailTablesAfterCloseProc(designerName(DataSet)).trimmed();
    runProcedureShowingErrors(*this, DataSet, procedure, procedure);
}

void TDataMdl::RefillDetailStatement(TADODataSet* DataSet)
{
    if (DataSet->Active()) {
        // Nothing typed into the detail is dropped by the refill.
        DataSet->CheckBrowseMode();
        if (DataSet->HasPendingUpdates())
            DataSet->UpdateBatch();
    }
    DataSet->Close();
    fillDetailStatement(DataSet);
    DataSet->Open();
}

void TDataMdl::TableAfterScroll(TDataSet* DataSet)
{
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        DataSet->Fields[i]->Tag = 0;
    for (TADODataSet* x : DetailDataSets()) {
        if (!x->DesignerData.contains(QLatin1Char(':')))
            continue;
        const TDataSet* master = x->MasterDataSet();
        if (DataSet != Tabledoc && !(master && master->objectName() == DataSet->objectName()))
            continue;
        RefillDetailStatement(x);
    }
}

// ---------------------------------------------------------------------------
// Saving a master record
// ---------------------------------------------------------------------------
void TDataMdl::TableDocBeforePost(TDataSet* DataSet)
{
    if (!DataSet->Modified())
        return;
    RecordCV();
    zeroFill(DataSet);
    RecordCV();
    SQLCVCurRec(DataSet, QStringLiteral("记录保存前"));
    RecordCV();
    queueSaveLog(DataSet);
    const QVariant before = CurrentTemplateValue(QStringLiteral("SQLProcBefore"));
    if (before.isValid() && CheckModify(DataSet, CurrentTemplateText(QStringLiteral("SQLProcBeforeFields"))))
        ExeSQLProcList(DataSet, before.toString());
    const QStringList refresh = settingLines(CurrentTemplateText(QStringLiteral("SQLProcBeforeRefresh")));
    if (!refresh.isEmpty())
        DataSetRefresh(refresh);
}

void TDataMdl::TabledocAfterPost(TDataSet* DataSet)
{
    if (OnNeedRefreshSums)
        OnNeedRefreshSums();
    const QVariant after = CurrentTemplateValue(QStringLiteral("SQLProcAfter"));
    if (after.isValid()) {
        const QString procedure = after.toString().trimmed();
        if (!procedure.isEmpty() && CheckModify(DataSet, CurrentTemplateText(QStringLiteral("SQLProcAfterFields")))) {
            const int bookmark = MyGetBookmark(DataSet);
            TDBGridEh* grid = MainForm ? MainForm->DBGridDocs : nullptr;
            const int column = grid ? grid->SelectedIndex() : -1;
            {
                AfterScrollDetached detached(DataSet);
                DataSet->Close();
                DataSet->Open();
                if (bookmark != 0)
                    MyGotoBookmark(DataSet, bookmark);
            }
            if (grid && column >= 0)
                grid->SetSelectedIndex(column);
            ExeSQLProcList(DataSet, procedure);
            if (OnNeedRefreshSums)
                OnNeedRefreshSums();
        }
        PendingDetailPosts.clear();
        const QStringList refresh = settingLines(CurrentTemplateText(QStringLiteral("SQLProcAfterRefresh")));
        if (!refresh.isEmpty())
            DataSetRefresh(refresh);
    }
    SQLCVCurRec(DataSet, QStringLiteral("记录保存后"));
}

// ---------------------------------------------------------------------------
// Saving a detail record
// ---------------------------------------------------------------------------
void TDataMdl::TAdoTableBeforePost(TDataSet* DataSet)
{
    DetailTableRecordCV(DataSet);
    if (!DataSet->Modified())
        return;
    zeroFill(DataSet);
    DetailTableRecordCV(DataSet);
    SQLCVCurRec(DataSet, QStringLiteral("记录保存前"));
    DetailTableRecordCV(DataSet);
    queueSaveLog(DataSet);
}

void TDataMdl::DetailTableBeforePost(TDataSet* DataSet)
{
    const QString t = designerName(DataSet);
    TAdoTableBeforePost(DataSet);
    const QString name = DataSet->objectName();
    if (editing(DataSet->MasterDataSet()) && !PendingDetailPosts.contains(name))
        PendingDetailPosts << name;
    const QString procedure = Node().GetCurDetailTablesBeforePostProc(t).trimmed();
    if (!procedure.isEmpty() &&
        (PendingDetailPosts.contains(name) || CheckModify(DataSet, Node().GetCurDetailTablesBeforePostFields(t))))
        ExeSQLProcList(DataSet, procedure);
    const QStringList refresh = settingLines(Node().GetCurDetailTablesBeforePostRefrshData(t));
    if (!refresh.isEmpty())
        DataSetRefresh(refresh);
}

void TDataMdl::DetailTableAfterPost(TDataSet* DataSet)
{
    if (OnNeedRefreshSums)
        OnNeedRefreshSums();
    const QString t = designerName(DataSet);
    const QString name = DataSet->objectName();
    if (editing(DataSet->MasterDataSet()) && !PendingDetailPosts.contains(name))
        PendingDetailPosts << name;
    const QString procedure = Node().GetCurDetailTablesAfterPostProc(t).trimmed();
    if (!procedure.isEmpty() &&
        (CheckModify(DataSet, Node().GetCurDetailTablesAfterPostFields(t)) || PendingDetailPosts.contains(name))) {
        ReopenKeepingPlace(DataSet);
        ExeSQLProcList(DataSet, procedure);
        if (OnNeedRefreshSums)
            OnNeedRefreshSums();
    }
    const QStringList refresh = settingLines(Node().GetCurDetailTablesAfterPostRefrshData(t));
    if (!refresh.isEmpty())
        DataSetRefresh(refresh);
    SQLCVCurRec(DataSet, QStringLiteral("记录保存后"));
}

// ---------------------------------------------------------------------------
// Inserting and editing
// ---------------------------------------------------------------------------
void TDataMdl::TabledocBeforeInsert(TDataSet* DataSet)
{
    if (templateBool(QStringLiteral("NoAppend")))
        Abort();
    if (leftShiftHeld(*this))
        takeRecordCopy(RecordCopy, DataSet);
    if (editing(DataSet) && DataSet->Modified())
        DataSet->Post();
}

void TDataMdl::DetailTableBeforeInsert(TDataSet* DataSet)
{
    if (editing(Tabledoc))
        Tabledoc->Post();
    TDataSet* master = DataSet->MasterDataSet();
    if (editing(master))
        master->Post();
    if (!Node().GetCurDetailTablesDBNavigatorButtonsVisible(designerName(DataSet), QStringLiteral("nbInsert")))
        Abort();
    if (leftShiftHeld(*this))
        takeRecordCopy(RecordCopy, DataSet);
    if (editing(DataSet) && DataSet->Modified())
        DataSet->Post();
}

void TDataMdl::TabledocAfterInsert(TDataSet* DataSet)
{
    if (RecordCopy.Pending) {
        RecordCopy.Pending = false;
        const QVariantList values = RecordCopy.Values;
        RecordCopy.Values.clear();
        for (int i = 0; i < DataSet->FieldCount() && i < values.size(); ++i) {
            TField* f = DataSet->Fields[i];
            if (f->DataType() != ftAutoInc && !f->ReadOnly)
                f->setAsVariant(values[i]);
        }
    }
    if (DataSet == Tabledoc)
        RecordCV();
    else
        DetailTableRecordCV(DataSet);
    SQLCVCurRec(DataSet, QStringLiteral("记录新增后"));
}

void TDataMdl::DetailTableBeforeEdit(TDataSet* DataSet)
{
    TDataSet* master = DataSet->MasterDataSet();
    if (editing(master))
        master->Post();
}

// ---------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------
void TDataMdl::TableBeforeDelete(TDataSet* DataSet)
{
    if (OnNeedRefreshSums)
        OnNeedRefreshSums();
    // The node's "no delete" setting is checked here as well as by the hidden
    // button, so that a short-cut or a script cannot delete either.
    if (templateBool(QStringLiteral("NoDelete")))
        Abort();
    const QVariant procedure = CurrentTemplateValue(QStringLiteral("SQLProcDeleteBefore"));
    runDeleteSteps(DataSet, procedure.isValid(), procedure.toString(), false,
                   settingLines(CurrentTemplateText(QStringLiteral("SQLProcDeleteBeforeRefresh"))));
}

void TDataMdl::DetailTableBeforeDelete(TDataSet* DataSet)
{
    if (OnNeedRefreshSums)
        OnNeedRefreshSums();
    const QString t = designerName(DataSet);
    const QString procedure = Node().GetCurDetailTablesBeforeDeleteProc(t).trimmed();
    runDeleteSteps(DataSet, !procedure.isEmpty(), procedure, true,
                   settingLines(Node().GetCurDetailTablesBeforeDeleteRefrshData(t)));
}

void TDataMdl::runDeleteSteps(TDataSet* DataSet, bool hasProcedure, const QString& procedure, bool procedureFirst,
                          const QStringList& refresh)
{
    try {
        if (SystemInfo.InfoEdit)
            queueRecordLog(DataSet, QStringLiteral("记录删除"), logItem(DataSet, *this), RecordDeleteLogText(*DataSet));
        fillSnapshot(DelRecord, DataSet);
        SQLCVCurRec(DataSet, QStringLiteral("记录删除前"));
        // A master runs its procedure after the cascade through its
        // details, a detail before its own.
        if (hasProcedure && procedureFirst)
            ExeSQLProcList(DataSet, procedure);
        // The cascade's own deletes take the snapshot over; the later
        // rules read this record's values again.
        const TDelRecord own = DelRecord;
        DetailTableMDDelete(GetDetailDataSourceOfDataSet(DataSet));
        DelRecord = own;
        if (hasProcedure && !procedureFirst)
            ExeSQLProcList(DataSet, procedure);
        if (OnNeedRefreshSums)
            OnNeedRefreshSums();
        if (!refresh.isEmpty())
            DataSetRefresh(refresh);
    } catch (...) {
        DelRecord.Held = false;
        throw;
    }
}

void TDataMdl::TabledocAfterDelete(TDataSet* DataSet) { finishDelete(DataSet); }

void TDataMdl::DetailTableAfterDelete(TDataSet* DataSet) { finishDelete(DataSet); }

void TDataMdl::finishDelete(TDataSet* DataSet)
{
    struct Clear {
        TDelRecord& r;
        ~Clear() { r.Held = false; }
    } clear{DelRecord};
    SQLCVCurRec(DataSet, QStringLiteral("记录删除后"));
}

// ---------------------------------------------------------------------------
// The main window's closing saves the pending edits of the open node.
// ---------------------------------------------------------------------------
void TMainForm::DataModuleTableSave()
{
    if (DataMdl)
        DataMdl->TableSave();
}
