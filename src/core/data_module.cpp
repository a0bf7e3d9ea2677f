/*
 * Creates, wires and closes the database components that other code reaches through DataMdl. The
 * constructor builds them in dependency order: connections, then commands and data sets, then data
 * sources, then master-detail links and event handlers. TableTemplate's current row drives its
 * linked tables through TemplateSource, and the free functions at the end read and write that same
 * row. CreateDataModule has to run before those functions can find a row: without a module the
 * readers give an empty value and the writer throws.
 */
#include "core/data_module.h"

#include "core/current_node.h"
#include "platform/components/components.h"

#include "core/frame_access.h"

#include "core/system_info.h"
#include <QElapsedTimer>
#include <algorithm>
#include <QStatusBar>
#include "platform/script/script_engine.h"
#include "platform/dialogs/dialog_service.h"

// Assigned only after the constructor has returned, so code that runs during construction cannot
// reach the module through this pointer. The constructor does not set it either, so a module
// created directly leaves it unchanged.
TDataMdl* DataMdl = nullptr;

namespace {

constexpr int kLongTimeout = 3000;

// Passing owner makes the object a Qt child of the module, which both frees it with the module and
// lets FindComponent find it. The object name is therefore a lookup key: changing it breaks
// whatever refers to the component by name.
template <class T>
T* make(TDataMdl* owner, const char* name)
{
    T* object = new T(owner);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

TADOConnection* makeConnection(TDataMdl* owner, const char* name)
{
    auto* c = make<TADOConnection>(owner, name);
    // Names a provider but no database, and nothing here opens the connection; the full string has
    // to be set before it can be used.
    c->setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0"));
    c->LoginPrompt = false;
    c->CommandTimeout = kLongTimeout;
    // The library, the node's data, the rules and the procedures are often
    // one database: they share one session, so that a record's save is one
    // transaction and no connection waits for another's lock.
    c->ShareSession = true;
    return c;
}

// With paramCheck false the statement is not scanned for parameters, so a colon inside it, as in a
// time literal, stays plain text.
TADOCommand* makeCommand(TDataMdl* owner, const char* name, TADOConnection* connection, bool paramCheck,
                         int timeout = kLongTimeout)
{
    auto* c = make<TADOCommand>(owner, name);
    c->setConnection(connection);
    c->ParamCheck = paramCheck;
    c->CommandTimeout = timeout;
    return c;
}

template <class T>
T* makeDataSet(TDataMdl* owner, const char* name, TADOConnection* connection, int timeout = kLongTimeout)
{
    auto* d = make<T>(owner, name);
    d->setConnection(connection);
    d->CommandTimeout = timeout;
    return d;
}

TDataSource* makeSource(TDataMdl* owner, const char* name, TDataSet* dataSet)
{
    auto* s = make<TDataSource>(owner, name);
    s->setDataSet(dataSet);
    return s;
}

// masterFields are columns of the master's current row, indexFields the columns of detail compared
// with them. The master source must already exist when this is called.
void linkDetail(TDataSet* detail, TDataSource* master, const char* masterFields, const char* indexFields)
{
    detail->setMasterSource(master);
    detail->setMasterFields(QString::fromLatin1(masterFields));
    detail->setIndexFieldNames(QString::fromLatin1(indexFields));
}

} // namespace

// node_ is made in the initializer list, so it exists before createComponents binds handlers that
// may use Node(). Registration comes last, when the data sources that stored designs look up are
// all in place.
TDataMdl::TDataMdl(QObject* parent) : QObject(parent), node_(std::make_unique<CurrentNode>())
{
    setObjectName(QStringLiteral("DataMdl"));
    createComponents();
    createScriptEngine();
    createHighlighters();
    // Stored designs refer to the module's data sources ("DataMdl.DocSource").
    RegisterGlobalComponent(this);
}

// After this body node_ is destroyed first, and only then does the QObject base delete the child
// components. An event handler still bound at that point would work on a CurrentNode that is gone,
// which is why the handlers are cleared here.
TDataMdl::~TDataMdl()
{
    UnregisterGlobalComponent(this);
    // The components are freed after this body; a connection freed then
    // closes its data sets, whose events must not call into the module.
    for (QObject* child : children())
        if (auto* ds = qobject_cast<TDataSet*>(child))
            for (TDataSetNotifyEvent* e : {&ds->BeforeOpen, &ds->AfterOpen, &ds->BeforeClose, &ds->AfterClose,
                                           &ds->BeforeInsert, &ds->AfterInsert, &ds->BeforeEdit, &ds->AfterEdit,
                                           &ds->BeforePost, &ds->AfterPost, &ds->BeforeCancel, &ds->AfterCancel,
                                           &ds->BeforeDelete, &ds->AfterDelete, &ds->BeforeScroll, &ds->AfterScroll,
                                           &ds->OnNewRecord, &ds->BeforeRefresh, &ds->AfterRefresh})
                *e = nullptr;
    destroyScriptEngine();
    // The test keeps the destruction of another module instance from clearing a global that points
    // elsewhere.
    if (DataMdl == this)
        DataMdl = nullptr;
}

// The order of the blocks matters because the members start as nullptr: a connection, data set or
// source used before its own line would be passed on as null without any compile error. Creation
// order is also the order of children(), which FindComponent and CloseAll walk.
void TDataMdl::createComponents()
{
    ADOConnection = makeConnection(this, "ADOConnection");
    ADOConnectionOut = makeConnection(this, "ADOConnectionOut");
    ADOConnectionOther = makeConnection(this, "ADOConnectionOther");
    ADOConnectionSQLCV = makeConnection(this, "ADOConnectionSQLCV");
    ADOConnectionForSQLProc = makeConnection(this, "ADOConnectionForSQLProc");

    ADOCommand = makeCommand(this, "ADOCommand", ADOConnection, false);
    // The explicit 30 replaces the default of kLongTimeout (3000) for this query, as it does for
    // ADOQueryTemp and ADOCommandOther.
    ADOQuery = makeDataSet<TADOQuery>(this, "ADOQuery", ADOConnection, 30);
    ADOQueryTemp = makeDataSet<TADOQuery>(this, "ADOQueryTemp", ADOConnection, 30);
    ADOCommandOther = makeCommand(this, "ADOCommandOther", ADOConnectionOther, true, 30);
    ADOQueryOther = makeDataSet<TADOQuery>(this, "ADOQueryOther", ADOConnectionOther);
    ADOTableOther = makeDataSet<TADOTable>(this, "ADOTableOther", ADOConnectionOther);
    ADOQueryOut = makeDataSet<TADOQuery>(this, "ADOQueryOut", ADOConnectionOut);
    ADOCommandOut = makeCommand(this, "ADOCommandOut", ADOConnectionOut, false);
    ADOQueryOutTemp = makeDataSet<TADODataSet>(this, "ADOQueryOutTemp", ADOConnectionOut);
    // cmdUnknown leaves open whether the text given later is a statement or a table name.
    ADOQueryOutTemp->setCommandType(cmdUnknown);
    ADODataSetother = makeDataSet<TADODataSet>(this, "ADODataSetother", ADOConnectionOther);
    ADODataSetother->setCommandType(cmdUnknown);
    ADOQuerySQLCV = makeDataSet<TADOQuery>(this, "ADOQuerySQLCV", ADOConnectionSQLCV);
    ADOQuerySQLCV->ParamCheck = false;
    ADOCommandForSQLProc = makeCommand(this, "ADOCommandForSQLProc", ADOConnectionForSQLProc, true);
    ADOQueryAutoExe = makeDataSet<TADOQuery>(this, "ADOQueryAutoExe", ADOConnection);
    Tabledoc = makeDataSet<TADOQuery>(this, "Tabledoc", ADOConnectionOut);
    Tabledoc->CacheSize = 100;

    TableTemplate = makeDataSet<TADOTable>(this, "TableTemplate", ADOConnection);
    TableTemplate->setTableName(QStringLiteral("Template"));
    TableTemplate->CursorLocation = clUseServer;
    TableInputType = makeDataSet<TADOTable>(this, "TableInputType", ADOConnection);
    TableInputType->setTableName(QStringLiteral("InputType"));
    TableInputType->CursorType = ctStatic;
    TableQRep = makeDataSet<TADOTable>(this, "TableQRep", ADOConnection);
    TableQRep->setTableName(QStringLiteral("QuickRep"));
    TableQRep->CursorType = ctStatic;
    TableDecision = makeDataSet<TADOTable>(this, "TableDecision", ADOConnection);
    TableDecision->setTableName(QStringLiteral("Decision"));
    TableDecision->CursorType = ctStatic;
    // A node's objects in the order they were made, on every engine (the
    // tree lists them so too).
    for (TADOTable* objects : {TableInputType, TableQRep, TableDecision})
        objects->setSort(QStringLiteral("AutoID"));
    TableSQLRecCV = makeDataSet<TADODataSet>(this, "TableSQLRecCV", ADOConnection);
    TableSQLRecCV->setCommandText(QStringLiteral("SELECT * FROM RecSQLListCV ORDER BY ExeSort"));
    TableSQLRecCV->CursorType = ctStatic;
    ADODataSetUserPower = makeDataSet<TADODataSet>(this, "ADODataSetUserPower", ADOConnection);
    ADODataSetUserPower->setCommandText(QStringLiteral("UserPower"));
    TableFieldOption = makeDataSet<TADOTable>(this, "TableFieldOption", ADOConnection);
    TableFieldOption->setTableName(QStringLiteral("FieldOption"));
    TableFieldOption->CursorType = ctStatic;
    TableSQLParam = makeDataSet<TADOTable>(this, "TableSQLParam", ADOConnection);
    TableSQLParam->setTableName(QStringLiteral("SQLParams"));
    ADOTableFieldValueMove = makeDataSet<TADOTable>(this, "ADOTableFieldValueMove", ADOConnection);
    ADOTableFieldValueMove->setTableName(QStringLiteral("FieldValueMove"));
    ADOQueryLog = makeDataSet<TADOQuery>(this, "ADOQueryLog", ADOConnection);
    // The condition is never true, so opening this query brings the columns needed to append rows
    // without reading the existing log.
    ADOQueryLog->SQL.setText(QStringLiteral("SELECT  * FROM SysLog WHERE 1=0"));
    ADOQueryLog->CursorType = ctStatic;
    ADOQueryAuto = makeDataSet<TADOQuery>(this, "ADOQueryAuto", ADOConnection);
    ADOQueryAuto->SQL.setText(QStringLiteral("SELECT  * FROM AutoExe"));
    ADOQueryAuto->CursorLocation = clUseServer;
    TableStru = makeDataSet<TADOQuery>(this, "TableStru", ADOConnection);
    TableStru->SQL.setText(QStringLiteral("SELECT * FROM DocTblStr"));
    TableStru->CursorType = ctStatic;
    // With batch locking a posted row stays in the local cache until the batch is written, so Post
    // alone does not change DocTblStr.
    TableStru->setLockType(ltBatchOptimistic);

    TemplateSource = makeSource(this, "TemplateSource", TableTemplate);
    DocSource = makeSource(this, "DocSource", Tabledoc);
    TblStruSource = makeSource(this, "TblStruSource", TableStru);
    InputTypeSource = makeSource(this, "InputTypeSource", TableInputType);
    QRepSource = makeSource(this, "QRepSource", TableQRep);
    DecisionSource = makeSource(this, "DecisionSource", TableDecision);
    DataSourceFieldOption = makeSource(this, "DataSourceFieldOption", TableFieldOption);
    DataSourceSQLParam = makeSource(this, "DataSourceSQLParam", TableSQLParam);
    DataSourceFieldValueMove = makeSource(this, "DataSourceFieldValueMove", ADOTableFieldValueMove);
    DataSourceSQLRecCV = makeSource(this, "DataSourceSQLRecCV", TableSQLRecCV);
    DataSourceotherhelpinput = makeSource(this, "DataSourceotherhelpinput", ADODataSetother);

    // A Template row whose InputTypeID is 7 shows the InputType rows whose ID is 7; moving to
    // another Template row changes the set. The next two links work the same way with their own
    // key columns.
    linkDetail(TableInputType, TemplateSource, "InputTypeID", "ID");
    linkDetail(TableQRep, TemplateSource, "QuickRepID", "ID");
    linkDetail(TableDecision, TemplateSource, "DecisionID", "ID");
    linkDetail(TableSQLRecCV, TemplateSource, "ID", "ID");
    linkDetail(ADODataSetUserPower, TemplateSource, "ID", "ID");
    // These two follow the current FieldOption row, not the Template row: its ID is matched with
    // FieldOptionID here and with ParentID in the next link.
    linkDetail(TableSQLParam, DataSourceFieldOption, "ID", "FieldOptionID");
    linkDetail(ADOTableFieldValueMove, DataSourceFieldOption, "ID", "ParentID");

    bindTabledocEvents();
    TableSQLRecCV->BeforePost = [this](TDataSet* d) { TableSQLRecCVBeforePost(d); };
    TableSQLRecCV->AfterScroll = [this](TDataSet* d) { TableSQLRecCVAfterScroll(d); };
    // A large node is read behind its first screen: the record count in the
    // status bar follows the read a few times a second and shows the final
    // number when the read ends.
    auto sinceShown = std::make_shared<QElapsedTimer>();
    // The timer is shared by value with the handler and so lives as long as the connection. It is
    // invalid before the first batch, which is therefore shown at once; after that a batch
    // arriving 100 ms later is skipped and one at 260 ms is shown and restarts the timer.
    connect(Tabledoc, &TDataSet::rowsFetched, this, [this, sinceShown](int, int) {
        if (sinceShown->isValid() && sinceShown->elapsed() < 250)
            return;
        sinceShown->start();
        showTabledocRecordCount();
    });
    // Not throttled, because the last batch may have fallen inside the 250 ms pause and left an
    // older number on display.
    connect(Tabledoc, &TDataSet::fetchFinished, this, [this](const QString&) { showTabledocRecordCount(); });
    TableStru->BeforePost = [this](TDataSet* d) { TableStruBeforePost(d); };
    TableStru->BeforeScroll = [this](TDataSet* d) { TableStruBeforeScroll(d); };
    TableStru->OnNewRecord = [this](TDataSet* d) { TableStruNewRecord(d); };
    TableStru->OnPostError = [this](TDataSet* d, EDatabaseError& e, TDataAction& a) { TableStruPostError(d, e, a); };
    ADOTableFieldValueMove->BeforeEdit = [this](TDataSet* d) { ADOTableFieldValueMoveBeforeEdit(d); };
}

// Looks at direct children only and ignores case, so "docsource" finds DocSource. If two names
// match, the one created first wins; with no match the result is null.
QObject* TDataMdl::FindComponent(const QString& name) const
{
    for (QObject* child : children())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

void TDataMdl::showTabledocRecordCount()
{
    if (OnStatusText && Tabledoc->Active())
        OnStatusText(QStringLiteral("当前记录数 ") + QString::number(Tabledoc->fetchedRecordCount()));
}

void TDataMdl::TableStruNewRecord(TDataSet* DataSet)
{
    // One more than the highest number in use, so a deleted row never makes
    // the new one repeat a number still there.
    TField* sortId = DataSet->FieldByName(QStringLiteral("SortID"));
    // Rows are read by row and column number instead of moving the cursor. A move would fire
    // TableStruBeforeScroll, which posts a row in insert state, and the new row is in that state
    // now.
    const int column = sortId->Index();
    int highest = 0;
    // The highest number may be in a row not read yet, so the rest is fetched before the loop.
    DataSet->fetchAll();
    for (int row = 0; row < DataSet->rowCount(); ++row)
        if (!DataSet->isNullAt(row, column))
            highest = std::max(highest, DataSet->valueAt(row, column).toInt());
    // Numbers 1, 2 and 5 give 6. An empty table, or one with only null numbers, gives 1 because
    // highest starts at 0.
    sortId->setAsInteger(highest + 1);
}

// Settles type and length so that only text fields carry a length. A row without a type becomes
// text of length 10 even if a length of 50 was typed. A text row with 50 keeps it, a text row
// without a length gets 10, and for another type the length is cleared.
void TDataMdl::TableStruBeforePost(TDataSet* DataSet)
{
    TField* type = DataSet->FieldByName(QStringLiteral("CurType"));
    TField* length = DataSet->FieldByName(QStringLiteral("CurLength"));
    const QString text = QStringLiteral("文本");
    if (type->IsNull()) {
        type->setAsString(text);
        length->setAsInteger(10);
    }
    // Reads the type again because the block above may just have filled it in.
    if (type->AsString() != text)
        length->Clear();
    else if (length->IsNull())
        length->setAsInteger(10);
}

// Saves the row before the cursor leaves it. If the post fails, TableStruPostError answers daFail,
// the error passes out of this handler and the move does not take place.
void TDataMdl::TableStruBeforeScroll(TDataSet* DataSet)
{
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        DataSet->Post();
}

void TDataMdl::TableStruPostError(TDataSet*, EDatabaseError&, TDataAction& Action)
{
    // Whichever button is chosen the post fails and the error goes on; the
    // row stays in editing for correction.
    MessageBox(QStringLiteral("系统不承认当前修改，请确定是否字段名称或序号重复！"), QStringLiteral("信息结构编辑错误！"),
               MB_ABORTRETRYIGNORE | MB_ICONERROR);
    Action = daFail;
}

// Only a changed row is posted; a new row nobody has typed into is left alone.
void TDataMdl::ADOTableFieldValueMoveBeforeEdit(TDataSet* DataSet)
{
    if ((DataSet->State() == dsEdit || DataSet->State() == dsInsert) && DataSet->Modified())
        DataSet->Post();
}

void TDataMdl::CloseAll()
{
    // A script still running (one waiting in a window, an auto task's) ends
    // at its next step instead of working on the closed library.
    if (Script)
        Script->Stop();
    // Data sets are closed before their connections, so their close events still run while the
    // connections are open. The components themselves remain and can be opened again for the next
    // library.
    for (QObject* child : children())
        if (auto* ds = qobject_cast<TDataSet*>(child))
            if (ds->Active())
                ds->Close();
    for (TADOConnection* c : {ADOConnection, ADOConnectionOut, ADOConnectionOther, ADOConnectionSQLCV,
                              ADOConnectionForSQLProc})
        c->Close();
}

// A second call does nothing while a module exists. OnStatusText is set after construction, so
// showTabledocRecordCount stays silent until then.
void CreateDataModule()
{
    if (!DataMdl) {
        DataMdl = new TDataMdl;
        // Panel 0 of the main window's status bar shows the data module's texts
        // (the record count of the node, the runners' progress).
        DataMdl->OnStatusText = [](const QString& text) {
            // The window and its status bar are looked up for each text and not captured, so texts
            // that arrive before the window exists or after it has gone are dropped.
            if (MainFormWidget() && MainFormStatusBar())
                MainFormStatusBar()->showMessage(text);
        };
    }
}

// Deleting null does nothing, so a call without a module has no effect.
void FreeDataModule()
{
    delete DataMdl;
    DataMdl = nullptr;
}

// An invalid QVariant stands for each failure as well as for NULL, so a caller cannot tell a
// missing column from an empty one.
QVariant CurrentTemplateValue(const QString& column)
{
    if (!DataMdl || !DataMdl->TableTemplate->Active() || DataMdl->TableTemplate->IsEmpty())
        return {};
    // FindField returns null for an unknown column, where FieldByName would throw.
    TField* f = DataMdl->TableTemplate->FindField(column);
    return f && !f->IsNull() ? f->AsVariant() : QVariant();
}

QString CurrentTemplateText(const QString& column)
{
    if (!DataMdl || !DataMdl->TableTemplate->Active() || DataMdl->TableTemplate->IsEmpty())
        return {};
    TField* f = DataMdl->TableTemplate->FindField(column);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Joins an edit already in progress on the row. In that case Post also saves the changes made
// there before, and after an error the edit stays open for its owner. An empty list still leads to
// a post.
void WriteCurrentTemplateColumns(const QList<QPair<QString, QVariant>>& columns)
{
    // Throws where the readers return an empty value, because returning quietly would lose the
    // settings without the user knowing.
    if (!DataMdl || !DataMdl->TableTemplate->Active() || DataMdl->TableTemplate->IsEmpty())
        throw EDatabaseError(QStringLiteral("没有当前节点，设置未保存"));
    TADOTable& t = *DataMdl->TableTemplate;
    // Remembered before Edit changes the state, since the cancel in the handler depends on who
    // began the edit.
    const bool started = t.State() != dsEdit && t.State() != dsInsert;
    if (started)
        t.Edit();
    // Covers the assignments as well as the post: an unknown column makes FieldByName throw after
    // earlier columns are already set, and those values must not linger in an open edit.
    try {
        for (const auto& c : columns)
            t.FieldByName(c.first)->setAsVariant(c.second);
        t.Post();
    } catch (...) {
        // An edit begun here is not left open.
        if (started && (t.State() == dsEdit || t.State() == dsInsert))
            t.Cancel();
        // Passes on the original exception with its type, so the caller learns that nothing was
        // saved.
        throw;
    }
}

