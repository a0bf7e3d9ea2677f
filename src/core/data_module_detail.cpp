// Run-time detail data sets of the open node: one TADODataSet and one
// TDataSource per detail table, owned by the data module, named
// "DetailTable" + class name + number, the detail table's name in
// DesignerData. Also the record bookmarks of the data module.
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/text/text.h"

namespace {

// Creates, looks up and removes the detail data sets while a node is open. No separate list is
// kept: the data module's child objects are the registry, narrowed by the object-name prefix, and
// DesignerData tells one detail from another. AddNewTable resolves the master by that text, so a
// detail that serves as master has to be added before the details under it. Scrolling a master
// rebuilds dependent statements from DesignerData, and the bookmarks let a data set be closed and
// reopened without losing its record.
const QString kPrefix = QStringLiteral("DetailTable");

TField* firstAutoIncField(TDataSet* d)
{
    if (!d || !d->Active())
        return nullptr;
    for (int i = 0; i < d->FieldCount(); ++i)
        if (d->Fields[i]->DataType() == ftAutoInc)
            return d->Fields[i];
    return nullptr;
}

}  // namespace

void TDataMdl::fillDetailStatement(TADODataSet* DataSet)
{
    // The detail's name with the master's values bound and the current-user
    // constant filled.
    BoundSql bound = BindMasterParams(DataSet->DesignerData);
    // Works from DesignerData, not from the previous command text, so the markers are still there
    // when RefillDetailStatement calls this again for another master record.
    UpdateSQLConstValue(bound, SystemInfo.UserName);
    DataSet->Parameters.Clear();
    DataSet->setCommandText(bound.sql);
    ApplyBoundValues(DataSet->Parameters, bound);
}

QString TDataMdl::GetControlName(const QString& ClassName) const
{
    // Takes the lowest free number, so names are reused: with 0 and 2 in use the next is 1. Data
    // sets and sources count separately because the class name is part of the name.
    for (int n = 0;; ++n) {
        const QString name = kPrefix + ClassName + QString::number(n);
        if (!FindComponent(name))
            return name;
    }
}

QList<TADODataSet*> TDataMdl::DetailDataSets() const
{
    QList<TADODataSet*> out;
    for (QObject* child : children())
        if (auto* d = qobject_cast<TADODataSet*>(child))
            if (d->objectName().startsWith(kPrefix))
                out << d;
    return out;
}

TADODataSet* TDataMdl::AddNewTable(const QString& Name, const QString& ConnectionString, const QString& MasterFields,
                                   const QString& IndexFieldNames)
{
    auto* d = new TADODataSet(this);
    d->setObjectName(GetControlName(QStringLiteral("TADODataSet")));
    d->CursorLocation = clUseClient;
    d->CursorType = ctKeyset;
    TDataSource* source = nullptr;
    try {
        // Either the node's setting or the current user-rights row can make the detail read-only;
        // neither can lift the other's restriction.
        bool readOnly = Node().GetCurDetailTablesReadOnly(Name);
        if (ADODataSetUserPower->Active() && !ADODataSetUserPower->IsEmpty()) {
            TField* id = ADODataSetUserPower->FindField(QStringLiteral("ID"));
            TField* gridReadOnly = ADODataSetUserPower->FindField(QStringLiteral("GridReadOnly"));
            if (id && !id->IsNull() && gridReadOnly && gridReadOnly->AsBoolean())
                readOnly = true;
        }
        d->setLockType(readOnly ? ltReadOnly : ltBatchOptimistic);
        // Its own connection, in the session of the data module's connections
        // to the same database.
        auto* connection = new TADOConnection(d);
        connection->ShareSession = true;
        connection->setConnectionString(ConnectionString.isEmpty() ? ADOConnection->ConnectionString()
                                                                   : ConnectionString);
        d->setConnection(connection);
        d->DesignerData = Name;
        d->setCommandType(cmdUnknown);
        fillDetailStatement(d);

        TDataSource* master = DocSource;
        const QString m = Node().GetCurDetailTablesMasterTable(Name);
        // A master name that matches no existing detail silently leaves the main table as master.
        if (!m.isEmpty())
            if (TDataSource* s = GetDetailDataSource(m))
                master = s;
        // Without master fields no link is made and IndexFieldNames is ignored; a statement with
        // markers is then refilled only when Tabledoc scrolls.
        if (!MasterFields.isEmpty()) {
            d->setMasterSource(master);
            d->setMasterFields(MasterFields);
            d->setIndexFieldNames(IndexFieldNames);
        }

        // The handlers must be in place before Open below, which already fires BeforeOpen and
        // AfterOpen; the latter installs the scroll and field-change events.
        d->BeforeInsert = [this](TDataSet* x) { DetailTableBeforeInsert(x); };
        d->AfterInsert = [this](TDataSet* x) { TabledocAfterInsert(x); };
        d->BeforeEdit = [this](TDataSet* x) { DetailTableBeforeEdit(x); };
        d->BeforePost = [this](TDataSet* x) { DetailTableBeforePost(x); };
        d->AfterPost = [this](TDataSet* x) { DetailTableAfterPost(x); };
        d->BeforeDelete = [this](TDataSet* x) { DetailTableBeforeDelete(x); };
        d->AfterDelete = [this](TDataSet* x) { DetailTableAfterDelete(x); };
        d->BeforeOpen = [this](TDataSet* x) { DetailTableBeforeOpen(x); };
        d->AfterClose = [this](TDataSet* x) { DetailTableAfterClose(x); };
        d->AfterOpen = [this](TDataSet* x) { TableAfterOpen(x); };
        d->WriteScope = [this](TDataSet* x, const std::function<void()>& write, const std::function<void()>& after) {
            recordWriteScope(x, write, after);
        };

        source = new TDataSource(this);
        source->AutoEdit = SystemInfo.AutoEdit != 0;
        source->setObjectName(GetControlName(QStringLiteral("TDataSource")));
        source->setDataSet(d);
        d->Open();
    } catch (...) {
        // A failed open leaves nothing registered: the source goes first, then the master link,
        // then the data set, and the caller gets the original exception.
        delete source;
        d->setMasterSource(nullptr);
        delete d;
        throw;
    }
    return d;
}

bool TDataMdl::DelDetailTable(const QString& Name)
{
    TADODataSet* d = nullptr;
    // Compares the raw text, ignoring case, whereas FindDetailAdoTable fills in the user constant
    // on both sides first.
    for (TADODataSet* x : DetailDataSets())
        if (SameText(x->DesignerData, Name)) {
            d = x;
            break;
        }
    // An unknown name counts as already removed, so the caller sees success.
    if (!d)
        return true;
    if (d->Active() && d->LockType() != ltReadOnly) {
        try {
            if (d->State() == dsEdit || d->State() == dsInsert)
                d->Post();
            // Post normally writes its batch through recordWriteScope; this catches changes still
            // held after an earlier write failed.
            if (d->HasPendingUpdates())
                d->UpdateBatch();
        } catch (const EAbort&) {
            // Returning false leaves the data set and its unsaved changes in place.
            return false;
        } catch (const Exception& e) {
            MessageBox(QStringLiteral("从表“%1”的修改没有能够保存：\n%2").arg(Name, e.message()),
                       QStringLiteral("保存失败"), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    delete GetDetailDataSourceOfDataSet(d);
    d->setMasterSource(nullptr);
    d->setMasterFields(QString());
    // GetControlName may give this name to a later data set, whose post procedures would then run
    // without their trigger fields having changed.
    PendingDetailPosts.removeAll(d->objectName());
    // Closing fires DetailTableAfterClose, which looks up the close procedure by DesignerData, so
    // that text must still be intact here.
    if (d->Active())
        d->Close();
    delete d;
    return true;
}

TADODataSet* TDataMdl::FindDetailAdoTable(const QString& Name) const
{
    const QString wanted = UpdateSQLConstValueText(Name, SystemInfo.UserName);
    for (TADODataSet* d : DetailDataSets())
        if (SameText(UpdateSQLConstValueText(d->DesignerData, SystemInfo.UserName), wanted))
            return d;
    return nullptr;
}

TDataSource* TDataMdl::GetDetailDataSource(const QString& Name) const
{
    if (Name == QStringLiteral("(主表)"))
        return DocSource;
    for (TADODataSet* d : DetailDataSets())
        if (SameText(d->DesignerData, Name))
            return GetDetailDataSourceOfDataSet(d);
    return nullptr;
}

TDataSource* TDataMdl::GetDetailDataSourceOfDataSet(TDataSet* DataSet) const
{
    if (DataSet == Tabledoc)
        return DocSource;
    for (QObject* child : children())
        if (auto* s = qobject_cast<TDataSource*>(child))
            if (s->DataSet() == DataSet)
                return s;
    return nullptr;
}

void TDataMdl::DetailTableMDDelete(TDataSource* MasterSource)
{
    // Delete fires the detail's own before-delete event, which calls this method again with that
    // detail's source. Deeper levels are therefore removed before the row above them.
    const int n = Node().GetCurDetailTablesCount();
    for (int i = 0; i < n; ++i) {
        const QString name = Node().GetCurDetailTablesName(i);
        if (!Node().GetCurDetailTablesAutoMDO(name))
            continue;
        TADODataSet* d = FindDetailAdoTable(name);
        if (!d || !d->Active() || d->MasterSource() != MasterSource)
            continue;
        while (!d->IsEmpty()) {
            const int before = d->RecordCount();
            d->Delete();
            // Three rows becoming two continues the loop; three staying three ends it.
            if (d->RecordCount() >= before)
                break;  // the delete removed nothing; never loop forever
        }
    }
}

BoundSql TDataMdl::BindMasterParams(const QString& Text) const
{
    BoundSql bound(Text);
    QStringList names;
    // Collects names up to the first empty result, at most 501 of them.
    for (int i = 0; i < 501; ++i) {
        const QString n = FindParam(Text, i);
        if (n.isEmpty())
            break;
        names << n;
    }
    // With the main table closed there are no values to bind, so the text is returned with its
    // markers unbound.
    if (!Tabledoc->Active())
        return bound;
    QStringList done;
    for (const QString& n : names) {
        // ID and id count as one name, so bindMarker runs once for both.
        if (done.contains(n, Qt::CaseInsensitive))
            continue;
        done << n;
        TField* f = Tabledoc->FindField(n);
        if (!f)
            continue;  // left for the provider to report
        // A null master field is still bound, as an invalid QVariant, instead of being skipped
        // like an unknown field.
        bindMarker(bound, n, f->IsNull() ? QVariant() : f->AsVariant());
    }
    return bound;
}

int TDataMdl::MyGetBookmark(TDataSet* DataSet) const
{
    TField* f = firstAutoIncField(DataSet);
    // Zero means no bookmark, whether the data set is closed, lacks an auto-number field or has a
    // null one; callers skip the jump back on zero.
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool TDataMdl::MyGotoBookmark(TDataSet* DataSet, int Bookmark)
{
    TField* f = firstAutoIncField(DataSet);
    if (!f)
        return false;
    // Searches by key value, not row position, so the record is found even if a reopen changed the
    // row order.
    return DataSet->Locate(f->FieldName(), Bookmark);
}
