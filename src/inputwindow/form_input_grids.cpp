// The detail grids of the input window: the current grid of the system, the
// per-column input help in the floating help window, the typed-text filter,
// picking and filling, and Enter walking the columns.
#include "inputwindow/form_input.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/node_power.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/grid_input_help.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/input_help.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// Stands in for a table name when the current grid shows the master table: GridKeyOf returns it,
// and DetailDBGridDocsColHelpSet compares against it to skip the search for a detail data set.
const QString kMasterKey = QStringLiteral("(主表)");

bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Null at any step (no control, no data source, no data set) comes back as null, so callers need
// one test only.
TDataSet* dataSetOf(const TControl* c)
{
    TDataSource* s = c ? DesignControlDataSource(c) : nullptr;
    return s ? s->DataSet() : nullptr;
}

// A null field counts as not a memo, so a caller that goes on after this test must still handle
// null itself.
bool isMemo(const TField* f)
{
    return f && (f->DataType() == ftMemo || f->DataType() == ftWideMemo);
}

NodeSqlReader nodeSqlReader()
{
    return [](TTreeNode* n) { return DataMdl ? DataMdl->Node().GetNodeSQL(n) : QString(); };
}

// Dereferences without a test: DataMdl and its ADODataSetother must exist before any grid handler
// runs.
TADODataSet& helpRows()
{
    return *DataMdl->ADODataSetother;
}

}  // namespace

// A null data set is treated as the master. A data set that is not an ADO one yields an empty key.
QString TFormInput::GridKeyOf(const TDataSet* DataSet) const
{
    if (!DataSet || DataSet == DataMdl->Tabledoc)
        return kMasterKey;
    const auto* ado = dynamic_cast<const TCustomADODataSet*>(DataSet);
    return ado ? ado->DesignerData : QString();
}

// Recalculates at most once per raised flag. DetailGridEnter raises it, and the column help it
// then runs normally uses it up, so the later calls from the arrow keys and the mouse cost
// nothing.
void TFormInput::refreshStaleSums(TControl* grid)
{
    if (!SumsStale)
        return;
    if (auto* view = qobject_cast<TDBGridEh*>(ViewOf(grid)); view && view->FooterRowCount() > 0)
        view->RecalcFooters();
    RefreshStatusbar(grid);
    SumsStale = false;
}

void TFormInput::DetailGridEnter(TControl* Sender)
{
    TDataSet* ds = dataSetOf(Sender);
    // Without automatic editing, a grid whose record is not already being edited gets neither
    // handlers nor input help.
    if (SystemInfo.AutoEdit == 0 && !editing(ds))
        return;
    CurEditControl = Sender;
    SumsStale = true;
    // Both callbacks capture only the window. The grid to fill is taken from SystemInfo at the
    // time of the pick, so CurGrid and CurDataSet must still name this grid.
    HelpListCellClick = [this] { DetailGridSelDataChange(); };
    HelpListKeyUp = [this] {
        if (helpRows().Active())
            DetailGridSelDataChange();
    };
    SetProcAndEvent(Sender);
    // Called directly because OnColEnter is attached only afterwards; the column that is already
    // selected on entry would otherwise get no help.
    DetailDBGridDocsColEnter(Sender);
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Sender));
    if (view) {
        // The handler holds a guarded pointer, so a call arriving after the grid control is
        // deleted does nothing.
        QPointer<TControl> grid = Sender;
        view->OnColEnter = [this, grid] {
            if (grid)
                GuardedCall([&] { DetailDBGridDocsColEnter(grid); });
        };
    }
    if (MainFormWidget())
        SetKeyboardLayout();
}

void TFormInput::SetProcAndEvent(TControl* Grid)
{
    TDataSet* ds = dataSetOf(Grid);
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    if (!ds || !view)
        return;
    SystemInfo.CurGrid = view;
    SystemInfo.CurDataSet = ds;
    const auto* ado = dynamic_cast<const TCustomADODataSet*>(ds);
    // Provisional value: the column help run next by DetailGridEnter replaces it with the key from
    // GridKeyOf, which is the one the help reader is asked with.
    SystemInfo.CurDetailTable = ado ? ado->CommandText() : QString();
    QPointer<TControl> grid = Grid;
    view->OnKeyDown = [this, grid](int& key, Qt::KeyboardModifiers) {
        if (grid)
            GuardedCall([&] { DetailGridDocsKeyDown(grid, key); });
    };
    view->OnKeyUp = [this, grid](int& key, Qt::KeyboardModifiers) {
        if (grid)
            GuardedCall([&] { DetailGridKeyUp(grid, key); });
    };
    view->OnMouseUp = [this, grid](Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        if (grid)
            GuardedCall([&] { DetailGridDocsMouseUp(grid); });
    };
}

void TFormInput::DetailDBGridDocsColEnter(TControl* Grid)
{
    // Hidden before the edit check below, so the previous column's list disappears even when the
    // new column gets no help.
    if (HelpGridForm && HelpGridForm->isVisible())
        HelpGridForm->hide();
    TDataSet* ds = dataSetOf(Grid);
    if (SystemInfo.AutoEdit == 0 && !editing(ds))
        return;
    if (MainFormWidget())
        SetKeyboardLayout();
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    // The input method follows the type of the selected field and is switched on only where
    // ImeModeForFieldType answers Open.
    if (view && ds && ds->Active())
        if (TField* f = ds->FindField(view->SelectedFieldName()))
            view->setAttribute(Qt::WA_InputMethodEnabled, ImeModeForFieldType(f->DataType()) == GridImeMode::Open);
    DetailDBGridDocsColHelpSet(Grid);
    if (MainFormWidget())
        SetKeyboardLayout();
}

// Publishes the grid, data set and table key in SystemInfo, then looks up the selected column's
// help, opens its list on the second connection and shows it. The picking and filtering methods
// read that shared state instead of taking a grid.
void TFormInput::DetailDBGridDocsColHelpSet(TControl* Grid)
{
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    if (!view)
        return;
    // A new, still empty row survives the focus moving into the help window.
    view->SetOptions(view->Options() & ~TGridOptions(dgCancelOnExit));
    TADODataSet& rows = helpRows();
    // Closed before any early return, so a column without help leaves no rows of the previous
    // column behind; currentColumnHelp then finds the list inactive and nothing can be copied from
    // it.
    rows.Close();
    refreshStaleSums(Grid);
    SystemInfo.CurGrid = view;
    TDataSource* source = DesignControlDataSource(Grid);
    if (!source)
        return;
    TDataSet* ds = source->DataSet();
    const QString key = GridKeyOf(ds);
    SystemInfo.CurDetailTable = key;
    TADODataSet* detail = key == kMasterKey ? nullptr : DataMdl->FindDetailAdoTable(key);
    // A key with no matching detail data set falls back to the master table.
    SystemInfo.CurDataSet = detail ? static_cast<TDataSet*>(detail) : DataMdl->Tabledoc;
    if (!ds || !ds->Active())
        return;
    TField* field = ds->FindField(view->SelectedFieldName());
    if (!field || isMemo(field))
        return;
    const GridHelpReader reader(*TreeInputHelp->Items(), nodeSqlReader());
    const std::optional<GridInputHelp> help = reader.Help(key, field->FieldName());
    if (!help)
        return;
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    // The connection is shared by successive help lists, so it is closed before its connection
    // string is replaced.
    if (other.Connected())
        other.Close();
    const auto* ado = dynamic_cast<const TCustomADODataSet*>(ds);
    // A detail data set with its own connection string has its help read through that one; the
    // master, or a detail with an empty string, uses the settings of ADOConnectionOut.
    const QString own = ado && ds != DataMdl->Tabledoc ? ado->ConnectionString() : QString();
    other.setConnectionString(own.isEmpty() ? DataMdl->ADOConnectionOut->ConnectionString() : own);
    if (!openHelpList(help->source.trimmed(), ds))
        return;
    addHelpColumns(help->showFields);
    // For a column that cannot be written the list stays open, but the window is not shown.
    if (!field->ReadOnly && ds->CanModify() && !view->ReadOnly()) {
        ShowHelpGrid();
        PlaceHelpGrid(view->mapToGlobal(QPoint(0, view->height())), view->height());
    }
    // A list of exactly one row leaves no choice, so it is filled in at once; with two or more
    // rows the user has to pick. A record not in edit is left alone.
    if (editing(ds) && rows.Active() && rows.RecordCount() == 1)
        DetailGridSelDataChange();
}

// Narrows the help list by the text typed so far and writes that text to the field on each key. It
// acts only on a column the help reader lists for the current table, and only while the cell
// editor is open.
void TFormInput::DetailGridKeyUp(TControl* Grid, int& Key)
{
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    TDataSet* ds = dataSetOf(Grid);
    if (!view || !ds || !ds->Active())
        return;
    TField* field = ds->FindField(view->SelectedFieldName());
    if (isMemo(field))
        return;
    // Comes before the key test, so even a key that does not narrow the list can reopen the help
    // of the column.
    if (!helpRows().Active())
        DetailDBGridDocsColHelpSet(Grid);
    if (IsNonNarrowingKey(VirtualKeyFromQt(Key)))
        return;
    if (SystemInfo.AutoEdit == 0 && !editing(ds))
        return;
    const GridHelpReader reader(*TreeInputHelp->Items(), nodeSqlReader());
    const QString key = SystemInfo.CurDetailTable;
    bool helpField = false;
    // With no field the count is 0 and helpField stays false, so the return below guarantees a
    // non-null field for the rest of the method.
    for (int i = 0, n = field ? reader.FieldsCount(key) : 0; i < n && !helpField; ++i)
        helpField = reader.FieldName(key, i) == field->FieldName();
    if (!helpField || !view->EditorMode())
        return;
    // Read before filtering, because the filter copies values into the record; the same text is
    // put back into the editor at the end.
    const QString text = view->InplaceEditorText();
    DetailGridSelFilt(text);
    TDataSet* cur = SystemInfo.CurDataSet ? SystemInfo.CurDataSet : ds;
    if (!editing(cur))
        cur->Edit();
    // A text the field cannot take yet (a number half typed) stays in the
    // editor, whose own check reports it when the cell is left.
    try {
        field->setAsString(text);
    } catch (const EConvertError&) {
    }
    view->SetInplaceEditorText(text);
}

void TFormInput::DetailGridSelFilt(const QString& Text)
{
    TADODataSet& rows = helpRows();
    const QString t = Text.trimmed();
    // Blank text, "*" and "%" all mean the whole list, so the filter is only switched off and no
    // field is filled.
    if (t.isEmpty() || t == QLatin1String("*") || t == QLatin1String("%")) {
        rows.setFiltered(false);
        return;
    }
    auto* view = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    TDataSet* ds = SystemInfo.CurDataSet;
    TField* field = view && ds && ds->Active() ? ds->FindField(view->SelectedFieldName()) : nullptr;
    if (!field || !rows.Active())
        return;
    const GridHelpReader reader(*TreeInputHelp->Items(), nodeSqlReader());
    const QString keyField = reader.HelpFieldName(SystemInfo.CurDetailTable, field->FieldName());
    if (keyField.isEmpty())
        return;
    const EditHelpFilter f = BuildEditHelpFilter(keyField, field->DataType(), t);
    // When no condition can be set from the text, the filter already in force stays.
    if (f.kind != EditHelpFilter::Set)
        return;
    rows.setFilterNode(f.node);
    rows.setFiltered(true);
    // The companion fields follow the list's current row while the user types; the key field is
    // left out so the typed text is not replaced. If nothing matches, nothing is copied.
    DetailCurEditControlExit();
}

namespace {
// Copies the help row into the record: the key field into the selected
// field when `withKey`, then every replaced field with a source.
void copyHelpRow(TDataSet& record, TField* selected, const GridInputHelp& help, bool withKey)
{
    TADODataSet& rows = helpRows();
    // The key is written first, so a replacement that targets the selected field has the last
    // word.
    if (withKey && selected && !help.helpField.isEmpty())
        selected->setAsVariant(rows.FieldByName(help.helpField)->AsVariant());
    // A target without a source keeps its present value; it is not cleared.
    for (const auto& [target, from] : help.replaceFields)
        if (!from.trimmed().isEmpty())
            record.FieldByName(target)->setAsVariant(rows.FieldByName(from)->AsVariant());
}
}  // namespace

// When a result is returned, field and CurGrid are non-null and the list has a current row, and
// the callers rely on this. Without a result, field may or may not be set, so test the result and
// not the field.
std::optional<GridInputHelp> TFormInput::currentColumnHelp(TField*& field) const
{
    field = nullptr;
    TDataSet* ds = SystemInfo.CurDataSet;
    auto* view = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    TADODataSet& rows = helpRows();
    if (!ds || !view || !ds->Active() || !rows.Active() || rows.IsEmpty())
        return std::nullopt;
    field = ds->FindField(view->SelectedFieldName());
    if (!field)
        return std::nullopt;
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).Help(SystemInfo.CurDetailTable, field->FieldName());
}

void TFormInput::DetailGridSelDataChange()
{
    TDataSet* ds = SystemInfo.CurDataSet;
    // With automatic editing a pick may open the record for edit itself; otherwise the record must
    // already be in edit.
    if (!ds || !(SystemInfo.AutoEdit != 0 || editing(ds)))
        return;
    TField* field = nullptr;
    const std::optional<GridInputHelp> help = currentColumnHelp(field);
    if (!help)
        return;
    if (!editing(ds))
        ds->Edit();
    // The grid's key-up is detached while the values are copied.
    auto* view = qobject_cast<TDBGridEh*>(SystemInfo.CurGrid);
    // Puts the handler back in its destructor, so key-up works again even if copying a value
    // throws. The saved copy must be taken before OnKeyUp is cleared.
    struct Restore {
        TDBGridEh* view;
        std::function<void(int&, Qt::KeyboardModifiers)> saved;
        ~Restore() { view->OnKeyUp = std::move(saved); }
    } restore{view, view->OnKeyUp};
    view->OnKeyUp = nullptr;
    // The record stays in edit: its after-post procedures and rules run on the real post.
    copyHelpRow(*ds, field, *help, true);
}

// Copies only the replacement fields and leaves the selected field as typed. It may start the edit
// itself without consulting AutoEdit; DetailGridKeyUp makes that check before filtering.
void TFormInput::DetailCurEditControlExit()
{
    TField* field = nullptr;
    const std::optional<GridInputHelp> help = currentColumnHelp(field);
    if (!help)
        return;
    TDataSet* ds = SystemInfo.CurDataSet;
    if (!editing(ds))
        ds->Edit();
    copyHelpRow(*ds, field, *help, false);
}

// Decides what Enter does in DetailGridDocsKeyDown. For the master, one non-empty text among the
// five template columns is enough; for a detail, only its after-post procedure counts, looked up
// by command text and not by GridKeyOf.
bool TFormInput::gridHasProcedures(const TDataSet* ds) const
{
    if (ds == DataMdl->Tabledoc) {
        for (const char* column :
             {"SQLProcBefore", "SQLProcAfter", "SQLProcDeleteBefore", "SQLProcBeforeFields", "SQLProcAfterFields"})
            if (!CurrentTemplateText(QLatin1String(column)).isEmpty())
                return true;
        return false;
    }
    const auto* ado = dynamic_cast<const TCustomADODataSet*>(ds);
    return ado && MainFormWidget() && !DataMdl->Node().GetCurDetailTablesAfterPostProc(ado->CommandText()).trimmed().isEmpty();
}

// The common insert check for the save-and-add command, the help menu and the grid keys. A null,
// closed or unmodifiable data set is refused before any rights are read.
bool TFormInput::mayAppendTo(const TDataSet* ds) const
{
    if (!ds || !ds->Active() || !ds->CanModify())
        return false;
    // For the master all three must hold: the insert button is visible, the navigator is not
    // read-only and the template does not set NoAppend.
    if (ds == DataMdl->Tabledoc)
        return DBNavigator2->ButtonVisible(TDBNavigator::nbInsert) && !DBNavigator2->ReadOnly() &&
               !CurrentTemplateValue(QStringLiteral("NoAppend")).toBool();
    // A detail table whose navigator hides "insert" takes no new records.
    return DataMdl->Node().GetCurDetailTablesDBNavigatorButtonsVisible(GridKeyOf(ds), QStringLiteral("nbInsert"));
}

void TFormInput::syncRightsButtons()
{
    ButtonSaveAndAdd->setEnabled(mayAppendTo(DataMdl->Tabledoc));
    // Without a main frame there is no current node to ask about, so both print buttons are
    // disabled.
    const bool reports = MainFormFrame() && NodePower(NodeRight::Replort, DataPageOf(*MainFormFrame()).CurrentNodeId());
    SpeedButtonPrintRpt->setEnabled(reports);
    SpeedButtonPrint->setEnabled(reports);
}

void TFormInput::DetailGridDocsKeyDown(TControl* Grid, int& Key)
{
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    TDataSet* ds = dataSetOf(Grid);
    if (!view || !ds)
        return;
    if (Key == Qt::Key_Up || Key == Qt::Key_Down)
        refreshStaleSums(Grid);
    // Insert, and Down on the last record, add a record in the grid: only
    // where the user may add one, and a refusal is said.
    const bool lastRow = view->model() && view->currentIndex().row() == view->model()->rowCount() - 1;
    // The row index counts from 0, so with 5 rows the last is 4. In an empty grid the invalid
    // index gives -1, which equals 0 - 1, so Down counts as adding there too. A record already in
    // edit passes without the check.
    if ((Key == Qt::Key_Insert || (Key == Qt::Key_Down && lastRow)) && !editing(ds) && !mayAppendTo(ds)) {
        Key = 0;
        MessageBox(QStringLiteral("本信息禁止增加记录！"), QStringLiteral("权限限制"), MB_OK | MB_ICONWARNING);
        return;
    }
    // These keys keep their value, so the move or insert itself is left to the grid.
    if (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_Insert)
        return;
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    if (!gridHasProcedures(ds)) {
        // Without procedures Enter becomes a Tab, queued so that the grid handles it after this
        // handler has returned. Qt takes ownership of the posted event.
        QApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        Key = 0;
        return;
    }
    Key = 0;
    auto visible = [&](int i) { return view->Columns[i]->Visible(); };
    // Index of the last visible column. With columns 0 to 4 and the last two hidden it is 2: Enter
    // in column 1 moves to 2, and Enter in column 2 goes on to the next record.
    int last = -1;
    for (int i = 0; i < view->Columns.Count(); ++i)
        if (visible(i))
            last = i;
    const int at = view->SelectedIndex();
    if (at < last) {
        for (int i = at + 1; i <= last; ++i)
            if (visible(i)) {
                view->SetSelectedIndex(i);
                return;
            }
        return;
    }
    // The last column: the next record, a new one at the end where the user may add.
    if (editing(ds)) {
        // Controls that hold their value until asked must write it before the post, or it would be
        // missing from the saved record.
        ds->UpdateRecord();
        ds->Post();
    }
    ds->Next();
    // Next sets Eof only when there is no further record; where adding is refused, the cursor then
    // stays on the last one.
    if (ds->Eof()) {
        if (!mayAppendTo(ds))
            return;
        ds->Append();
    }
    // Entry starts at the first column that is visible and writable both in the grid and in its
    // field. A column without a field is judged by the grid alone, and if none qualifies the
    // selection does not move.
    for (int i = 0; i < view->Columns.Count(); ++i) {
        TField* f = ds->FindField(view->Columns[i]->FieldName());
        if (visible(i) && !view->Columns[i]->ReadOnly() && !(f && f->ReadOnly)) {
            view->SetSelectedIndex(i);
            return;
        }
    }
}

void TFormInput::DetailGridDocsMouseUp(TControl* Grid)
{
    refreshStaleSums(Grid);
}
