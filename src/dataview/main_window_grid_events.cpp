// Events of the node's grids: which grid the grid tools act on, the memo
// panel, Enter as Tab, double clicks, cell colours, and the input help: the
// list DBGridSel below the grids that offers rows of a help table or query
// for the current column, narrows as the user types and fills the current
// record's fields from the row picked.
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_memo.h"
#include "dataview/grid_input_help.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "tree/node_objects.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>
#include <QStatusBar>

namespace {
// Gives null for a null grid and for a grid whose model is not a DataSetGridModel, so callers need
// only the one null check.
TDataSet* gridDataSet(TDBGridEh* grid)
{
    auto* model = grid ? qobject_cast<DataSetGridModel*>(grid->model()) : nullptr;
    return model ? model->dataSet() : nullptr;
}

// Looks the current column up by name in the grid's data set. The result is null without a data
// set, with a closed one, without a selected column, or when the data set has no field of that
// name, and callers treat all four as "no column".
TField* selectedField(TDBGridEh* grid)
{
    TDataSet* ds = gridDataSet(grid);
    if (!ds || !ds->Active())
        return nullptr;
    const QString name = grid->SelectedFieldName();
    return name.isEmpty() ? nullptr : ds->FindField(name);
}

// Null counts as "not a memo", so the result of selectedField can be passed in unchecked.
bool isMemoField(const TField* f)
{
    return f && (f->DataType() == ftMemo || f->DataType() == ftWideMemo);
}

bool editingOrInserting(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Acts in dsBrowse only: a record already in edit or insert keeps its state, and a closed data set
// is left alone. The pointer must not be null.
void editIfBrowsing(TDataSet* ds)
{
    if (ds->State() == dsBrowse)
        ds->Edit();
}

// The help list has a current row to copy from.
bool hasHelpRow()
{
    TADODataSet* help = DataMdl ? DataMdl->ADODataSetother : nullptr;
    return help && help->Active() && !help->IsEmpty();
}

// Copies the help row's fields into the record: the help field into the
// column's own field (when one is named), then every replace field with a
// non-blank source. A name the help rows or the record lack raises the data
// layer's error; the values copied before it stay.
void copyHelpRow(TDataSet& record, const GridInputHelp& help, bool withHelpField)
{
    // Dereferenced without a check, so callers test hasHelpRow first.
    TADODataSet& rows = *DataMdl->ADODataSetother;
    if (withHelpField)
        record.FieldByName(help.field)->setAsVariant(rows.FieldByName(help.helpField)->AsVariant());
    // Each pair is the record's field, then the help field it is filled from. With the pairs
    // (Price, Cost) and (Unit, blank), Cost is copied into Price and Unit keeps its value.
    for (const auto& [target, source] : help.replaceFields) {
        if (source.trimmed().isEmpty())
            continue;
        record.FieldByName(target)->setAsVariant(rows.FieldByName(source)->AsVariant());
    }
}

// Posts an edited record without its after-post event (the before-post
// checks still run), then puts it into edit mode again.
void postWithoutAfterPost(TDataSet& ds)
{
    // Holds a copy of the handler, taken before it is cleared, and puts it back on leaving the
    // function, also when Post throws. Without that, one refused post would leave the data set
    // with no after-post handler.
    struct Restore {
        TDataSet& ds;
        TDataSetNotifyEvent saved;
        ~Restore() { ds.AfterPost = std::move(saved); }
    } restore{ds, ds.AfterPost};
    ds.AfterPost = nullptr;
    ds.Post();
    // Reached only when Post succeeded. After an exception the record stays in whatever state Post
    // left it.
    ds.Edit();
}

// A key-up event as the key number the handlers compare with.
int keyNumber(int qtKey)
{
    return VirtualKeyFromQt(qtKey);
}

// The reason of the last focus change in the application. A grid is
// "entered" when the focus moves to it from another control; the focus
// coming back to it because its window became active again (a message box
// closed) is no entering: otherwise a help column whose statement cannot be
// bound would show its message again each time the message closes.
class FocusReasonWatch : public QObject {
public:
    using QObject::QObject;
    Qt::FocusReason reason = Qt::OtherFocusReason;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // An event filter on the application sees an event before the control it is meant for, so
        // the reason is already current when a grid's enter handler asks for it. The filter only
        // looks: the base class result lets the event pass on.
        if (event->type() == QEvent::FocusIn)
            reason = static_cast<QFocusEvent*>(event)->reason();
        return QObject::eventFilter(object, event);
    }
};
FocusReasonWatch* focusWatch = nullptr;

// Closing a popup, such as a menu, counts like a window becoming active again. Until
// WireGridEvents has created the watch the answer is false, so a focus change then counts as
// entering.
bool focusReturnedWithWindow()
{
    return focusWatch &&
           (focusWatch->reason == Qt::ActiveWindowFocusReason || focusWatch->reason == Qt::PopupFocusReason);
}

// Runs a handler from a control's event: its errors go to the application's
// handler instead of unwinding through the event loop.
template <class F>
auto guarded(F f)
{
    // The handler is copied into the returned closure, so a temporary lambda may be passed in.
    // What that lambda itself captures by reference or pointer must still outlive the control's
    // event.
    return [f](auto&&... args) { GuardedCall([&] { f(args...); }); };
}
}  // namespace

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------
void DataPageController::WireGridEvents()
{
    // One watch serves the whole application, so wiring again must not install a second one. It is
    // owned by qApp.
    if (!focusWatch) {
        focusWatch = new FocusReasonWatch(qApp);
        qApp->installEventFilter(focusWatch);
    }
    frame_.DBGridDocs->OnEnter = guarded([this] {
        if (!focusReturnedWithWindow())
            DBGridDocsEnter();
    });
    frame_.DBGridDocs->OnColEnter = guarded([this] { DBGridDocsColEnter(); });
    frame_.DBGridDocs->OnColExit = guarded([this] { DBGridDocsColExit(); });
    // The key is passed by reference because DBGridDocsKeyDown sets it to 0 once it has dealt with
    // Enter.
    frame_.DBGridDocs->OnKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
        GuardedCall([&] { DBGridDocsKeyDown(key, mods); });
    };
    // The typing help runs only while attached (a help column was entered).
    frame_.DBGridDocs->OnKeyUp = [this](int& key, Qt::KeyboardModifiers mods) {
        // The flag is read at each key, so columns switch the typing help on and off without
        // replacing the handler, even from inside a running one.
        if (dataViewState->MasterGridKeyUpAttached)
            GuardedCall([&] { DBGridDocsKeyUp(key, mods); });
    };
    frame_.DBGridDocs->OnDblClick = guarded([this] { DBGridDocsDblClick(); });

}

// The one help list serves the master grid and the detail grids. Its handlers read
// GridSelForDetail when the event comes, so entering a grid has to set that flag before a row is
// picked, or the row would go to the wrong record. Call this once per list grid: a second call
// would add a second click connection and copy each clicked row twice.
void DataPageController::WireInputHelpGrid(TDBGridEh* Grid)
{
    Grid->SetReadOnly(true);
    Grid->SetOptions(Grid->Options() | TGridOptions(dgRowSelect));
    connect(Grid, &QAbstractItemView::clicked, this, [this] {
        GuardedCall([this] {
            if (dataViewState->GridSelForDetail)
                DetailGridSelCellClick();
            else
                DBGridSelCellClick();
        });
    });
    Grid->OnKeyUp = [this](int& key, Qt::KeyboardModifiers mods) {
        GuardedCall([&] {
            if (dataViewState->GridSelForDetail)
                DetailGridSelKeyUp(key, mods);
            else
                DBGridSelKeyUp(key, mods);
        });
    };
}

void DataPageController::AttachDetailGridEvents(TDBGridEh* Grid)
{
    // Once per grid: a handler is never replaced while it may be running.
    if (Grid->property("gridEventsAttached").toBool())
        return;
    // The mark sits on the grid object itself, so it goes away with the grid and a newly built one
    // is wired afresh.
    Grid->setProperty("gridEventsAttached", true);
    Grid->OnColEnter = guarded([this, Grid] { DetailDBGridDocsColEnter(Grid); });
    Grid->OnDblClick = guarded([this, Grid] { DetailGridDocsDblClick(Grid); });
    Grid->OnKeyDown = [this, Grid](int& key, Qt::KeyboardModifiers mods) {
        GuardedCall([&] { DetailGridDocsKeyDown(Grid, key, mods); });
    };
    Grid->OnKeyUp = [this, Grid](int& key, Qt::KeyboardModifiers mods) {
        if (dataViewState->DetailGridKeyUpAttached)
            GuardedCall([&] { DetailGridKeyUp(Grid, key, mods); });
    };
    Grid->OnMouseUp = [this, Grid](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        DetailGridDocsMouseUp(Grid, b, m, x, y);
    };
}

// Without help the typing flag is lowered too, so that keys cannot go on narrowing a list that
// belonged to another node. With help the flag is not raised here: DBGridDocsColHelpSet does that
// when a help column with shown fields is entered.
void DataPageController::HookMasterGridInputHelp(bool hasHelp)
{
    if (hasHelp) {
        frame_.DBGridDocs->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            DBGridDocsMouseUp(b, m, x, y);
        };
    } else {
        dataViewState->MasterGridKeyUpAttached = false;
        frame_.DBGridDocs->OnMouseUp = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Entering grids and columns
// ---------------------------------------------------------------------------
void DataPageController::DBGridDocsEnter()
{
    // The list is claimed for the master grid only when the node has master input help. Otherwise
    // the flag keeps its value.
    if (TreeInputHelp()->Items()->Count() > 0)
        dataViewState->GridSelForDetail = false;
    DBGridDocsColEnter();
    SystemInfo.CurGrid = frame_.DBGridDocs;
    SystemInfo.CurDataSet = DataMdl ? DataMdl->Tabledoc : nullptr;
}

void DataPageController::DetailGridEnter(TDBGridEh* Grid)
{
    if (Grid->FooterRowCount() > 0)
        Grid->RecalcFooters();
    // Set before the column is entered, because that step can open the help list, whose clicks and
    // keys are routed by this flag.
    dataViewState->GridSelForDetail = true;
    SetProcAndEvent(Grid);
    DetailDBGridDocsColEnter(Grid);
    SystemInfo.CurGrid = Grid;
    // DetailDBGridDocsColHelpSet has set this to the table found by name, which can be null. From
    // here on it is the data set the grid itself shows.
    SystemInfo.CurDataSet = gridDataSet(Grid);
}

// The focus route into DetailGridEnter, with the same test as the master grid's OnEnter. Calling
// DetailGridEnter directly skips the test and enters the grid whatever moved the focus.
void DataPageController::DetailGridEnterByFocus(TDBGridEh* Grid)
{
    if (!focusReturnedWithWindow())
        GuardedCall([&] { DetailGridEnter(Grid); });
}

void DataPageController::DBGridDocsColEnter()
{
    frame_.SetKeyboardLayout();
    // With no field selected, the input mode of the previous column stays in force.
    if (TField* f = selectedField(frame_.DBGridDocs))
        dataViewState->CurColumnImeMode = ImeModeForFieldType(f->DataType());
    DBGridDocsColHelpSet();
    SystemInfo.CurGrid = frame_.DBGridDocs;
}

void DataPageController::DetailDBGridDocsColEnter(TDBGridEh* Grid)
{
    frame_.SetKeyboardLayout();
    if (TField* f = selectedField(Grid))
        dataViewState->CurColumnImeMode = ImeModeForFieldType(f->DataType());
    DetailDBGridDocsColHelpSet(Grid);
}

// Needed because DBGridDocsColHelpSet returns early for a memo column or one without help and then
// leaves the flag as it is. Were it still raised from the column being left, typing in the next
// one would run the key handler.
void DataPageController::DBGridDocsColExit()
{
    dataViewState->MasterGridKeyUpAttached = false;
}

// ---------------------------------------------------------------------------
// Building the help list of a column
// ---------------------------------------------------------------------------
namespace {
// Bundles the node's detail help settings as callbacks for the help reader. In them t is the
// detail table, x its column, i an index and r a replace field. Each callback asks DataMdl->Node()
// when it is called, so nothing is kept from an earlier node, and DataMdl must exist by then.
DetailInputHelpSettings detailSettingsOf(MainFrame& f)
{
    DetailInputHelpSettings s;
    s.helpTableName = [&f](const QString& t, const QString& x) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpTableName(t, x); };
    s.helpFieldName = [&f](const QString& t, const QString& x) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpFieldName(t, x); };
    s.showFieldsCount = [&f](const QString& t, const QString& x) {
        return DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(t, x);
    };
    s.showFieldName = [&f](const QString& t, const QString& x, int i) {
        return DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(t, x, i);
    };
    s.replaceFieldsCount = [&f](const QString& t, const QString& x) {
        return DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceFieldsCount(t, x);
    };
    s.replaceFieldName = [&f](const QString& t, const QString& x, int i) {
        return DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceFieldName(t, x, i);
    };
    s.replaceByFieldName = [&f](const QString& t, const QString& x, const QString& r) {
        return DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceByFieldName(t, x, r);
    };
    s.fieldsCount = [&f](const QString& t) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldsCount(t); };
    s.fieldName = [&f](const QString& t, int i) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldName(t, i); };
    return s;
}

// Reads the help settings anew from the help tree on each call, so no copy has to be refreshed
// when the node changes. The SQL of a help node is fetched through the callback.
std::optional<GridInputHelp> masterHelp(MainFrame& f, const QString& field)
{
    if (field.isEmpty())
        return std::nullopt;
    return ReadMasterInputHelp(*TreeInputHelp()->Items(), field, [&f](TTreeNode* n) { return DataMdl->Node().GetNodeSQL(n); });
}

// Takes the table from SystemInfo.CurDetailTable, not from a grid, so DetailDBGridDocsColHelpSet
// must have run for the grid in question first.
std::optional<GridInputHelp> detailHelp(MainFrame& f, const QString& field)
{
    if (field.isEmpty() || SystemInfo.CurDetailTable.isEmpty())
        return std::nullopt;
    return ReadDetailInputHelp(detailSettingsOf(f), SystemInfo.CurDetailTable, field);
}

// Binds the memo panel to a field of a data source, or unbinds it.
// A memo panel not built yet is built for a memo field only.
void bindMemo(BuiltOnFirstUse<TDBMemo>& panel, TDataSource* source, TField* field, bool readOnly)
{
    // get() builds the panel when needed, while built() only returns one that exists. Passing
    // through ordinary columns therefore never creates it.
    TDBMemo* memo = isMemoField(field) ? panel.get() : panel.built();
    if (!memo)
        return;
    if (isMemoField(field)) {
        if (memo->DataSource() != source) {
            // The field name is cleared before the source changes, so the memo never pairs the old
            // name with the new source, which may have no such field.
            memo->SetDataField(QString());
            memo->SetDataSource(source);
        }
        memo->SetDataField(field->FieldName());
        memo->SetReadOnly(readOnly);
    } else {
        // Only the field is released and the source stays set. The detail grids clear the source
        // themselves after this call.
        memo->SetDataField(QString());
        memo->SetReadOnly(true);
    }
}
}  // namespace

// Opens the help list: the bound statement on ADOConnectionOther, the shown
// columns, no filter. False (after the message) when a parameter is found in
// no open data set; the list then stays closed.
static bool openHelpList(MainFrame& f, const GridInputHelp& help, const QString& connectionString,
                         const QList<TDataSet*>& lookup)
{
    TDataMdl& dm = *DataMdl;
    // An ADO connection does not accept a new connection string while it is open.
    if (dm.ADOConnectionOther->Connected())
        dm.ADOConnectionOther->Close();
    dm.ADOConnectionOther->setConnectionString(connectionString);
    // Bound before the list is touched: when a value is missing, the grid's columns and the filter
    // stay as they were and only the rows are closed.
    const BoundHelpStatement bound = BindHelpStatement(help.source, lookup);
    TADODataSet& rows = *dm.ADODataSetother;
    if (!bound.ok()) {
        rows.Close();
        MessageBox(MissingHelpParameterMessage(bound.missingName), MissingHelpParameterCaption(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Created at the first help list and reused for later ones. The main frame is its parent and
    // owns it.
    if (!DataPageOf(f).dataViewState->SelGridModel) {
        DataPageOf(f).dataViewState->SelGridModel = new DataSetGridModel(&f);
        DataPageOf(f).dataViewState->SelGridModel->setReadOnly(true);
    }
    if (f.DBGridSel()->model() != DataPageOf(f).dataViewState->SelGridModel) {
        DataPageOf(f).dataViewState->SelGridModel->setDataSource(dm.DataSourceotherhelpinput);
        f.DBGridSel()->setModel(DataPageOf(f).dataViewState->SelGridModel);
    }
    f.DBGridSel()->Columns.Clear();
    // The filter typed for an earlier column goes before the new statement opens. It may name a
    // field that the new rows do not have.
    rows.setFiltered(false);
    rows.setFilter(QString());
    rows.Close();
    // A help statement that fails to open leaves the list empty, without a message.
    try {
        // The statement text comes first, since the values are then put into the parameters of
        // that statement.
        rows.setCommandText(bound.statement.sql);
        ApplyBoundValues(rows.Parameters, bound.statement);
        rows.Open();
    } catch (const Exception&) {
        rows.Close();
    }
    // The columns are added even when the statement failed to open. True therefore means "bound
    // and set up", not "has rows", and callers test Active() on the help rows themselves.
    for (const QString& name : help.showFields)
        f.DBGridSel()->Columns.Add()->SetFieldName(name);
    return true;
}

void DataPageController::DBGridDocsColHelpSet()
{
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    if (!doc->Active())
        return;
    // The memo panel.
    TField* field = selectedField(frame_.DBGridDocs);
    const bool memoReadOnly = MasterGridReadOnly() || doc->LockType() == ltReadOnly;
    // Runs for every column while the table is open: a memo field is bound, and any other column
    // releases the field shown before.
    bindMemo(frame_.DBMemo, dm.DocSource, field, memoReadOnly);
    if (isMemoField(field))
        return;
    const std::optional<GridInputHelp> help = masterHelp(frame_, frame_.DBGridDocs->SelectedFieldName());
    if (!help)
        return;
    // The data sets in which the help statement's parameters are looked up: the master table
    // first, then those of the node's detail tables that can be found.
    QList<TDataSet*> lookup{doc};
    const int details = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < details; ++i)
        if (TDataSet* ds = dm.FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i)))
            lookup << ds;
    if (!openHelpList(frame_, *help, dm.ADOConnectionOut->ConnectionString(), lookup))
        return;
    // Typing narrows the list only when it has columns to show. Help without shown fields still
    // opens its rows, so a single row can serve the key handlers' other checks as an open list.
    if (!help->showFields.isEmpty()) {
        dataViewState->MasterGridKeyUpAttached = true;
        // A single help row leaves nothing to choose, so it is taken at once, but only into a
        // record already being edited or inserted. With 1 row the fields are filled on entering
        // the column, with 2 rows the user has to pick, and in browse state moving through the
        // columns changes nothing.
        if (editingOrInserting(doc) && dm.ADODataSetother->Active() && dm.ADODataSetother->RecordCount() == 1)
            GridSelDataChange();
    } else {
        dataViewState->MasterGridKeyUpAttached = false;
    }
}

void DataPageController::DetailDBGridDocsColHelpSet(TDBGridEh* Grid)
{
    TDataMdl& dm = *DataMdl;
    // These SystemInfo fields are shared state: detailHelp, DetailGridKeyUp, DetailGridSelFilt and
    // the copying methods read them instead of taking a grid. They are set before any early
    // return, so they match the grid even in a column without help.
    SystemInfo.CurGrid = Grid;
    auto* ado = qobject_cast<TCustomADODataSet*>(gridDataSet(Grid));
    // The data set's DesignerData holds the name under which the detail table and its help
    // settings are found.
    SystemInfo.CurDetailTable = ado ? ado->DesignerData : QString();
    TADODataSet* ds = dm.FindDetailAdoTable(SystemInfo.CurDetailTable);
    SystemInfo.CurDataSet = ds;
    // The memo panel, on the grid's data source.
    auto* model = qobject_cast<DataSetGridModel*>(Grid->model());
    TField* field = selectedField(Grid);
    if (isMemoField(field)) {
        bindMemo(frame_.DBMemo, dm.GetDetailDataSource(SystemInfo.CurDetailTable), field,
                 (model && model->readOnly()) || Grid->ReadOnly());
        return;
    }
    // The null field clears the memo's field without building a panel. The source is then dropped
    // as well, so the memo keeps no tie to a detail table.
    bindMemo(frame_.DBMemo, nullptr, nullptr, true);
    if (TDBMemo* memo = frame_.DBMemo.built())
        memo->SetDataSource(nullptr);
    if (!ds || !ds->Active())
        return;
    const std::optional<GridInputHelp> help = detailHelp(frame_, Grid->SelectedFieldName());
    if (!help)
        return;
    // Order of the parameter lookup: this detail table, the master, then the other details, with
    // this one skipped so that it is not listed twice. For details A, B and C with B entered, the
    // list is B, master, A, C.
    QList<TDataSet*> lookup{ds, dm.Tabledoc};
    const int details = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < details; ++i) {
        TDataSet* other = dm.FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i));
        if (other && other != ds)
            lookup << other;
    }
    // A detail table with its own connection string gets its help from that same connection. The
    // others use ADOConnectionOut.
    const QString connection =
        ds->ConnectionString().isEmpty() ? dm.ADOConnectionOut->ConnectionString() : ds->ConnectionString();
    if (!openHelpList(frame_, *help, connection, lookup))
        return;
    if (editingOrInserting(ds) && dm.ADODataSetother->Active() && dm.ADODataSetother->RecordCount() == 1)
        DetailGridSelDataChange();
}

// ---------------------------------------------------------------------------
// Typing: narrowing the list
// ---------------------------------------------------------------------------
void DataPageController::DBGridDocsKeyUp(int& Key, Qt::KeyboardModifiers)
{
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    TField* field = selectedField(frame_.DBGridDocs);
    if (!doc->Active() || isMemoField(field) || doc->LockType() == ltReadOnly)
        return;
    // Comes before the key test, so even a key that does not narrow, such as one that only moves
    // the cursor, can reopen a closed list.
    if (!dm.ADODataSetother->Active())
        DBGridDocsColHelpSet();
    if (IsNonNarrowingKey(keyNumber(Key)))
        return;
    if (!field || !frame_.DBGridDocs->EditorMode() ||
        !FindMasterInputHelpNode(*TreeInputHelp()->Items(), frame_.DBGridDocs->SelectedFieldName()))
        return;
    // Read before filtering, because DBGridSelFilt can copy help values into the record. The typed
    // text is written after that copy, so it wins even when a replace field names this same
    // column.
    const QString text = frame_.DBGridDocs->InplaceEditorText();
    DBGridSelFilt(text);
    editIfBrowsing(doc);
    // The typed text goes into the record at once. A text the field cannot
    // take yet (a number half typed) stays in the editor, whose own check
    // reports it when the cell is left.
    try {
        field->setAsString(text);
    } catch (const EConvertError&) {
    }
    // Puts back exactly what was typed, whatever the assignments above did to the editor's
    // content.
    frame_.DBGridDocs->SetInplaceEditorText(text);
}

void DataPageController::DetailGridKeyUp(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers)
{
    TDataMdl& dm = *DataMdl;
    TDataSet* ds = SystemInfo.CurDataSet;
    TField* field = selectedField(Grid);
    // CurDataSet belongs to CurGrid. If another grid is current, going on would write this grid's
    // text into the other grid's record.
    if (!ds || !ds->Active() || isMemoField(field) || SystemInfo.CurGrid != Grid)
        return;
    if (!dm.ADODataSetother->Active())
        DetailDBGridDocsColHelpSet(Grid);
    if (IsNonNarrowingKey(keyNumber(Key)))
        return;
    if (!field || !Grid->EditorMode() ||
        !IsDetailInputHelpField(detailSettingsOf(frame_), SystemInfo.CurDetailTable, field->FieldName()))
        return;
    const QString text = Grid->InplaceEditorText();
    DetailGridSelFilt(text);
    editIfBrowsing(ds);
    // As in the master grid, a text the field cannot convert yet stays in the editor and raises no
    // message while typing.
    try {
        field->setAsString(text);
    } catch (const EConvertError&) {
    }
}

namespace {
// Applies a typed text to the help list's filter on `helpField`; false when
// nothing was changed.
bool applyHelpFilter(const QString& helpField, const QString& text)
{
    TADODataSet& rows = *DataMdl->ADODataSetother;
    if (helpField.isEmpty() || !rows.Active())
        return false;
    TField* f = rows.FindField(helpField);
    if (!f)
        return false;
    const HelpFilter filter = BuildHelpFilter(f->FieldName(), f->DataType(), text);
    switch (filter.kind) {
    case HelpFilter::Unchanged:
        return false;
    // Switching the filter off counts as a change, so the callers go on to copy the row that is
    // current in the full list.
    case HelpFilter::Off:
        rows.setFiltered(false);
        return true;
    case HelpFilter::Set:
        // The text is set before filtering is switched on, so an unfiltered list is never narrowed
        // by an older text first.
        rows.setFilter(filter.text);
        rows.setFiltered(true);
        return true;
    }
    return false;
}
}  // namespace

void DataPageController::DBGridSelFilt(const QString& Text)
{
    TADOQuery* doc = DataMdl->Tabledoc;
    // A lone wildcard leaves both the list and the replace fields as they are. Returning here
    // matters because the steps below write to the record.
    if (Text == QLatin1String("%") || Text == QLatin1String("*") || doc->LockType() == ltReadOnly)
        return;
    const std::optional<GridInputHelp> help = masterHelp(frame_, frame_.DBGridDocs->SelectedFieldName());
    if (!help || help->helpField.isEmpty())
        return;
    if (!applyHelpFilter(help->helpField, Text))
        return;
    // The narrowed list has a new current row, and its values go into the replace fields at once,
    // so those fields follow the typing.
    CurEditControlExit();
}

void DataPageController::DetailGridSelFilt(const QString& Text)
{
    if (Text == QLatin1String("%") || Text == QLatin1String("*"))
        return;
    auto* grid = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    // Without a current grid the field name is empty, for which detailHelp returns nothing.
    const std::optional<GridInputHelp> help = detailHelp(frame_, grid ? grid->SelectedFieldName() : QString());
    if (!help || help->helpField.isEmpty())
        return;
    if (!applyHelpFilter(help->helpField, Text))
        return;
    DetailCurEditControlExit();
}

// ---------------------------------------------------------------------------
// Copying a help row into the record
// ---------------------------------------------------------------------------
void DataPageController::CurEditControlExit()
{
    const std::optional<GridInputHelp> help = masterHelp(frame_, frame_.DBGridDocs->SelectedFieldName());
    if (!help || !hasHelpRow())
        return;
    TADOQuery& doc = *DataMdl->Tabledoc;
    editIfBrowsing(&doc);
    // The help field is left out (false): copying it would replace the half-typed text of this
    // column with the row's full value at each key. The record is not posted here either, unlike
    // after a pick in GridSelDataChange.
    copyHelpRow(doc, *help, false);
}

void DataPageController::DetailCurEditControlExit()
{
    auto* grid = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    TDataSet* ds = SystemInfo.CurDataSet;
    const std::optional<GridInputHelp> help = detailHelp(frame_, grid ? grid->SelectedFieldName() : QString());
    if (!help || !ds || !hasHelpRow())
        return;
    editIfBrowsing(ds);
    copyHelpRow(*ds, *help, false);
}

// Takes over the list's current row as a pick: the help field and the replace fields are copied,
// and an edited record is posted. A record in browse state is put into edit first, so a pick there
// is saved at once.
void DataPageController::GridSelDataChange()
{
    TADOQuery& doc = *DataMdl->Tabledoc;
    const std::optional<GridInputHelp> help = masterHelp(frame_, frame_.DBGridDocs->SelectedFieldName());
    if (!doc.Active() || !help || !hasHelpRow())
        return;
    editIfBrowsing(&doc);
    const bool attached = dataViewState->MasterGridKeyUpAttached;
    // Lowered while the fields are written, so that key events arriving during the copy do not
    // filter the list being copied from. Reattach restores the saved value even when copyHelpRow
    // throws over an unknown field name.
    dataViewState->MasterGridKeyUpAttached = false;
    {
        struct Reattach {
            bool& flag;
            bool value;
            ~Reattach() { flag = value; }
        } reattach{dataViewState->MasterGridKeyUpAttached, attached};
        copyHelpRow(doc, *help, !help->helpField.isEmpty());
    }
    // A record being inserted is not posted, so its remaining fields can still be filled in. An
    // edited one is posted and stays in edit mode.
    if (doc.State() == dsEdit)
        postWithoutAfterPost(doc);
}

void DataPageController::DetailGridSelDataChange()
{
    TDataSet* ds = SystemInfo.CurDataSet;
    auto* grid = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    const std::optional<GridInputHelp> help = detailHelp(frame_, grid ? grid->SelectedFieldName() : QString());
    if (!ds || !ds->Active() || !help || !hasHelpRow())
        return;
    editIfBrowsing(ds);
    {
        // Saves the flag's current value before it is lowered below. The inner block ends before
        // the post, so the flag is back in place when the before-post checks run.
        struct Reattach {
            bool& flag;
            bool value;
            ~Reattach() { flag = value; }
        } reattach{dataViewState->DetailGridKeyUpAttached, dataViewState->DetailGridKeyUpAttached};
        dataViewState->DetailGridKeyUpAttached = false;
        copyHelpRow(*ds, *help, !help->helpField.isEmpty());
    }
    if (ds->State() == dsEdit)
        postWithoutAfterPost(*ds);
}

void DataPageController::DBGridSelCellClick() { GridSelDataChange(); }
// Every key released in the list copies the row that is then current, so moving with the arrow
// keys fills the record row by row.
void DataPageController::DBGridSelKeyUp(int&, Qt::KeyboardModifiers) { GridSelDataChange(); }
void DataPageController::DetailGridSelCellClick() { DetailGridSelDataChange(); }
void DataPageController::DetailGridSelKeyUp(int&, Qt::KeyboardModifiers) { DetailGridSelDataChange(); }

// ---------------------------------------------------------------------------
// Keys, double clicks, mouse, drawing, the memo
// ---------------------------------------------------------------------------
namespace {
// Enter moves on as Tab does: the Tab key goes to the control that has the
// focus (the cell editor or the grid).
void enterAsTab(TDBGridEh* grid, int& key)
{
    // By the VCL convention, a key set to 0 is taken as handled, so Enter has no further effect in
    // the grid.
    key = 0;
    QWidget* target = QApplication::focusWidget();
    // When the focus is nowhere or outside this grid, the grid itself gets the Tab, so that
    // another control does not move on instead.
    if (!target || (target != grid && !grid->isAncestorOf(target)))
        target = grid;
    // Posted, not sent: the Tab is processed after the current key event has finished. Qt deletes
    // posted events itself, so they must be allocated with new.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
}

bool isEnter(int key)
{
    // The main keyboard's Return and the keypad's Enter are separate Qt codes. Key-down handlers
    // compare Qt codes directly, while the key-up handlers first convert theirs through keyNumber.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

void DataPageController::DBGridDocsKeyDown(int& Key, Qt::KeyboardModifiers)
{
    if (!isEnter(Key))
        return;
    // In a memo column Enter moves into the memo panel, where the text is edited, instead of on to
    // the next column.
    if (isMemoField(selectedField(frame_.DBGridDocs))) {
        Key = 0;
        frame_.DBMemo->setFocus();
        return;
    }
    enterAsTab(frame_.DBGridDocs, Key);
}

void DataPageController::DetailGridDocsKeyDown(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers)
{
    if (!isEnter(Key))
        return;
    if (isMemoField(selectedField(Grid))) {
        Key = 0;
        frame_.DBMemo->setFocus();
        return;
    }
    enterAsTab(Grid, Key);
}

void DataPageController::DBGridDocsDblClick()
{
    if (isMemoField(selectedField(frame_.DBGridDocs)))
        frame_.DBMemo->setFocus();
    OpenInputWindowFromGrid();
}

void DataPageController::DetailGridDocsDblClick(TDBGridEh* Grid)
{
    if (isMemoField(selectedField(Grid))) {
        // A hidden panel is shown first, since a hidden widget cannot take the focus. indexOf
        // gives -1 while the panel is not yet in the splitter, so it is added only once.
        if (frame_.DBMemo->isHidden()) {
            frame_.DBMemo->show();
            if (frame_.Splitter8->indexOf(frame_.DBMemo) < 0)
                frame_.Splitter8->addWidget(frame_.DBMemo);
        }
        frame_.DBMemo->setFocus();
    }
    frame_.SetKeyboardLayout();
    OpenInputWindowFromGrid();
}

void DataPageController::OpenInputWindowFromGrid()
{
    // The node's current input window, when it has a design and the user may open it.
    if (NodeObjectDesignMissing(NodeObjectKind::InputWindow) || !frame_.SpeedButtonModeInput->isEnabled())
        return;
    frame_.InputWindows->MenuModeInputClick();
}

void DataPageController::DBGridDocsMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void DataPageController::DetailGridDocsMouseUp(TDBGridEh*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

// Changes only the colours in Info. The current row takes the grid's fixed-cell and title colours;
// other rows take the column's own colour or, failing that, the grid's. A colour that is not valid
// leaves what Info came with: with no column colour and a white grid the cell is white, and with
// neither set the background is untouched.
void DataPageController::DBGridDrawColumnCell(TDrawColumnCellInfo& Info)
{
    TDBGridEh* grid = Info.Column ? Info.Column->Grid() : nullptr;
    if (!grid)
        return;
    if (Info.CurrentRow) {
        if (grid->FixedColor().isValid())
            Info.Background = grid->FixedColor();
        if (grid->TitleFontColor().isValid())
            Info.TextColor = grid->TitleFontColor();
    } else {
        const QColor back = Info.Column->Color().isValid() ? Info.Column->Color() : grid->Color();
        if (back.isValid())
            Info.Background = back;
        if (grid->FontColor().isValid())
            Info.TextColor = grid->FontColor();
    }
}

void DataPageController::DBMemoExit()
{
    // built() keeps leaving the memo from creating a panel. A changed text only causes a repaint
    // here: nothing is posted.
    TDBMemo* memo = frame_.DBMemo.built();
    if (memo && memo->TextChanged())
        memo->viewport()->update();
}
