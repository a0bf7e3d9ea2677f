// The input window's input help: the help list of edit boxes in the floating
// help window (opening, narrowing while typing, picking, the replaced
// fields, its keys and placement), "=" formulas, combo boxes with SELECT item
// lists, and the per-column help getters of the design's grids.
#include "inputwindow/form_input.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/sql_text.h"
#include "core/system_info.h"
#include "platform/grid/dataset_grid_model.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/input_help.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Compares the exact class name without regard to case, so a class derived from the named one does
// not match. A null component gives false.
bool is(const TComponent* c, const char* cls)
{
    return c && c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

// True in both edit and insert state. A null data set counts as not editing, so callers may pass
// the result of dataSetOf unchecked.
bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

TDataSet* dataSetOf(const TControl* c)
{
    TDataSource* s = c ? DesignControlDataSource(c) : nullptr;
    return s ? s->DataSet() : nullptr;
}

// Gives null when the control has no data source, the data set is closed or the field name is not
// found. Callers therefore test one pointer for all these cases.
TField* fieldOf(const TControl* c)
{
    TDataSet* ds = dataSetOf(c);
    return ds && ds->Active() ? ds->FindField(DesignControlDataField(c)) : nullptr;
}

// One data set serves the help lists of the edit boxes and the item statements of the combo boxes,
// so opening one closes the other. DataMdl must exist before this is called.
TADODataSet& helpRows()
{
    return *DataMdl->ADODataSetother;
}

// DataMdl is looked up when the reader runs, not when it is made. Without it every node reads as
// an empty text.
NodeSqlReader nodeSqlReader()
{
    return [](TTreeNode* n) { return DataMdl ? DataMdl->Node().GetNodeSQL(n) : QString(); };
}

// Unchanged keeps whatever filter is already active, which differs from Off, where all rows come
// back.
void applyFilter(TDataSet& rows, const EditHelpFilter& f)
{
    switch (f.kind) {
    case EditHelpFilter::Unchanged:
        return;
    case EditHelpFilter::Off:
        rows.setFiltered(false);
        return;
    case EditHelpFilter::Set:
        // The new condition is set before filtering is switched on, so the rows are not filtered
        // by the previous condition in between.
        rows.setFilterNode(f.node);
        rows.setFiltered(true);
        return;
    }
}

// Runs a statement on the help data set with its bound values.
void openHelpRows(BoundSql statement)
{
    if (MainFormWidget())
        ::UpdateSQLConstValue(statement, SystemInfo.UserName);
    TADODataSet& rows = helpRows();
    // The data set is closed before its command changes, and the values are applied after the text
    // because the parameters belong to that text. Opening comes last, with both in place.
    rows.Close();
    rows.setCommandText(statement.sql);
    ApplyBoundValues(rows.Parameters, statement);
    rows.Open();
}

}  // namespace

// ---------------------------------------------------------------- the list

void TFormInput::setupHelpList()
{
    // Setup happens once: an existing model means the signals and handlers are already attached. A
    // call without DataMdl leaves nothing half built, so a later call can still do the work.
    if (!DataMdl || helpModel_)
        return;
    helpModel_ = new DataSetGridModel(this);
    helpModel_->setReadOnly(true);
    helpModel_->setDataSource(DataMdl->DataSourceotherhelpinput);
    DBGridSel->setModel(helpModel_);
    DBGridSel->SetReadOnly(true);
    DBGridSel->SetOptions(DBGridSel->Options() | TGridOptions(dgRowSelect));
    DBGridSel->setToolTip(QStringLiteral("请使用鼠标和键盘指定自动填充数据"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    DBGridSel->SetGridFont(f);
    DBGridSel->SetColor(Qt::white);
    // Clicks and key releases go through these two members instead of straight to the methods, so
    // the pick action can be exchanged without reconnecting the grid. An empty member is skipped
    // by the callers below.
    HelpListCellClick = [this] { DBGridSelCellClick(); };
    HelpListKeyUp = [this] { DBGridSelKeyUp(); };
    connect(DBGridSel, &QAbstractItemView::clicked, this, [this] {
        if (HelpListCellClick)
            GuardedCall([this] { HelpListCellClick(); });
    });
    DBGridSel->OnKeyUp = [this](int& key, Qt::KeyboardModifiers) {
        // Enter and Esc hand the focus back; every other release picks.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return;
        if (HelpListKeyUp)
            GuardedCall([this] { HelpListKeyUp(); });
    };
    DBGridSel->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { DBGridSelKeyDown(key); };
    DBGridSel->OnEnter = [this] { GuardedCall([this] { DBGridSelEnter(); }); };
    DBGridSel->OnDrawColumnCell = [this](TDrawColumnCellInfo& info) {
        DBGridSelDrawColumnCell(info.Rect, info.Column, info.Text);
    };
}

// The control the user works in: the focus of the input window, also while
// the help window (a window of its own) is the active one.
bool TFormInput::ownsFocus(const QWidget* view) const
{
    return view && (view->hasFocus() || focusWidget() == view);
}

QWidget* TFormInput::helpFocusView() const
{
    return CurEditControl ? ViewOf(CurEditControl) : nullptr;
}

// Showing also fits the window's width to the current columns, so add the columns before calling
// this and place the window afterwards.
void TFormInput::ShowHelpGrid()
{
    if (!HelpGridForm)
        return;
    HelpGridForm->show();
    DBGridSel->viewport()->update();
    DBGridSelColEnter();
}

// ScreenPoint is the wanted top left corner in screen coordinates. The limits are tested in this
// window's own coordinates, then the result is mapped back. A help window that is larger than the
// input window in one direction keeps the wanted position in that direction.
void TFormInput::PlaceHelpGrid(const QPoint& ScreenPoint, int ControlHeight)
{
    if (!HelpGridForm)
        return;
    const QPoint p = mapFromGlobal(ScreenPoint);
    const int cw = width(), ch = height(), w = HelpGridForm->width(), h = HelpGridForm->height();
    int left = p.x(), top = p.y();
    // Past the right edge, the window is pulled back with a margin of 10. With cw 800, w 300 and x
    // 600, 900 exceeds 800, so left becomes 490.
    if (p.x() + w > cw)
        left = cw > w ? cw - w - 10 : p.x();
    if (p.y() + h > ch && ch > h) {
        // The point lies under the control, so going above it must also clear the control's height
        // plus a gap of 5. With y 500, h 200 and a control height of 20, above is 275. If the
        // result is not positive, the window stays below.
        const int above = p.y() - h - ControlHeight - 5;
        top = above > 0 ? above : p.y();
    }
    // The help window is a tool window of its own: its place is given on the screen.
    HelpGridForm->move(mapToGlobal(QPoint(left, top)));
}

// Fits the width to the visible columns plus 50, but never below 180. Two columns of 60 and 50
// need 160 and so get 180, while a sum of 200 gives 250. The height is kept.
void TFormInput::DBGridSelColEnter()
{
    if (!HelpGridForm)
        return;
    int sum = 0;
    for (int i = 0; i < DBGridSel->Columns.Count(); ++i)
        if (DBGridSel->Columns[i]->Visible())
            sum += DBGridSel->Columns[i]->Width();
    HelpGridForm->resize(std::max(180, sum + 50), HelpGridForm->height());
}

// Widens a column while its cells are drawn, because only then is the text of a cell known here.
// Columns grow to the widest text painted so far and are not narrowed again.
void TFormInput::DBGridSelDrawColumnCell(const QRect& Rect, TColumnEh* Column, const QString& Text)
{
    if (!Column || !HelpGridForm)
        return;
    const int wanted = DBGridSel->fontMetrics().horizontalAdvance(Text) + 5;
    if (wanted > Rect.width() && wanted > Column->Width()) {
        const int grow = wanted - Column->Width();
        // Widened after the paint: a resize inside a paint would repaint at once.
        QPointer<THelpGridForm> form = HelpGridForm;
        // By the time the queued call runs, the list may have been rebuilt. The column pointer is
        // only compared with the grid's current columns until a match proves it is still there.
        // The width is tested again because another cell may have widened the column already, and
        // the guarded form pointer becomes null if the form was destroyed.
        QMetaObject::invokeMethod(
            this,
            [this, form, Column, wanted, grow] {
                if (!form)
                    return;
                for (int i = 0; i < DBGridSel->Columns.Count(); ++i)
                    if (DBGridSel->Columns[i] == Column && Column->Width() < wanted) {
                        Column->SetWidth(wanted);
                        form->resize(form->width() + grow, form->height());
                    }
            },
            Qt::QueuedConnection);
    }
}

void TFormInput::DBGridSelEnter()
{
    TADODataSet& rows = helpRows();
    if (rows.Active())
        rows.First();
}

// Enter and Esc both return the focus to the edit box, and Esc also hides the window. Neither
// picks a row here: clicks and the releases of other keys do that. Setting Key to 0 marks the key
// as used up.
void TFormInput::DBGridSelKeyDown(int& Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Escape)
        return;
    const bool hide = Key == Qt::Key_Escape;
    Key = 0;
    if (QWidget* v = helpFocusView()) {
        v->activateWindow();
        v->setFocus(Qt::OtherFocusReason);
    }
    if (hide && HelpGridForm)
        HelpGridForm->hide();
}

void TFormInput::DBGridSelCellClick()
{
    GridSelDataChange();
}

void TFormInput::DBGridSelKeyUp()
{
    if (helpRows().Active())
        GridSelDataChange();
}

// Binds the command's parameters with own and the other open documents' data sets as sources, then
// opens the rows. A missing parameter is reported and gives false before the grid or the rows are
// touched. On success the grid has no columns, and addHelpColumns must supply them.
bool TFormInput::openHelpList(const QString& command, TDataSet* own)
{
    QList<TDataSet*> others{DataMdl->Tabledoc};
    for (int i = 0, n = DataMdl ? DataMdl->Node().GetCurDetailTablesCount() : 0; i < n; ++i)
        if (TADODataSet* d = DataMdl->FindDetailAdoTable(DataMdl->Node().GetCurDetailTablesName(i)))
            others << d;
    const BoundHelpStatement bound = BindEditHelpStatement(command, own, others);
    if (!bound.ok()) {
        MessageBox(MissingHelpParameterMessage(bound.missingName), MissingHelpParameterCaption(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Columns and filter belong to the previous control's list. Left in place, they would be
    // applied to the rows of a different statement.
    DBGridSel->Columns.Clear();
    helpRows().setFiltered(false);
    openHelpRows(bound.statement);
    return true;
}

// The starting width comes from the field name plus 5 pixels. DBGridSelDrawColumnCell enlarges it
// later when a cell's text needs more.
void TFormInput::addHelpColumns(const QStringList& fields)
{
    for (const QString& name : fields) {
        TColumnEh* col = DBGridSel->Columns.Add();
        col->SetFieldName(name);
        col->SetWidth(DBGridSel->fontMetrics().horizontalAdvance(name) + 5);
    }
}

// ---------------------------------------------------------------- edit boxes

void TFormInput::CurEditControlEnter(TControl* Sender)
{
    // Puts back the edit box pick actions, since these members may hold another handler from an
    // earlier use of the list.
    HelpListCellClick = [this] { DBGridSelCellClick(); };
    HelpListKeyUp = [this] { DBGridSelKeyUp(); };
    TADODataSet& rows = helpRows();
    // Clearing the command matters for the script case below: what is read back afterwards must
    // come from this script and not from the control entered before.
    rows.Close();
    rows.setCommandText(QString());
    TDataSet* own = dataSetOf(Sender);
    // With AutoEdit 0, help is offered only when the record is already being edited or inserted.
    // Any other value allows it in browse state too.
    if (SystemInfo.AutoEdit == 0 && !editing(own))
        return;
    CurEditControl = Sender;
    const std::optional<EditInputHelp> help = ReadEditInputHelp(*TreeInputHelp->Items(), Sender->Name(), nodeSqlReader());
    if (!help || help->formula)
        return;
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    // An ADO connection string can be changed only while the connection is closed.
    if (other.Connected())
        other.Close();
    other.setConnectionString(DataMdl->ADOConnectionOut->ConnectionString());

    const HelpSource source = SplitHelpSource(help->source);
    QString command = source.text;
    if (source.script) {
        // The script may set the help data set's command itself.
        DataMdl->RunScript(source.text);
        command = rows.CommandText().trimmed();
    }
    if (command.isEmpty())
        return;
    if (!openHelpList(command, own))
        return;
    auto* view = qobject_cast<QLineEdit*>(ViewOf(Sender));
    TField* field = fieldOf(Sender);
    const QString typed = view ? view->text().trimmed() : QString();
    // A lone "%" or "*" asks for the whole list, as does an empty box. Other text narrows the list
    // from the start, in a form that depends on the field's data type.
    if (field && help->hasKeyField && !typed.isEmpty() && typed != QLatin1String("%") && typed != QLatin1String("*"))
        applyFilter(rows, BuildEditHelpFilter(help->keyField, field->DataType(), typed));

    if (help->showFields.isEmpty())
        return;
    addHelpColumns(help->showFields);
    // The window appears only if a pick could be stored: the field, the data set and the control's
    // own ReadOnly property must all allow writing.
    if (field && view && !field->ReadOnly && own && own->CanModify() &&
        !GetPropValue(Sender, QStringLiteral("ReadOnly")).toBool()) {
        const QPoint at = view->mapToGlobal(QPoint(0, view->height()));
        // Showing comes first because it sets the width that the placement calculates with.
        ShowHelpGrid();
        PlaceHelpGrid(at, view->height());
    }
    // A single row leaves nothing to choose, so it is taken at once. This happens only in a record
    // already in edit, so that merely entering a box does not start an edit.
    if (editing(own) && rows.Active() && rows.RecordCount() == 1)
        GridSelDataChange();
}

// Narrows the open list as the user types, then refreshes the replaced fields from the current
// help row. Only the control last prepared by CurEditControlEnter is served, and only while it has
// the focus, so text set elsewhere by a record move does not filter.
void TFormInput::CurEditControlChange(TControl* Sender)
{
    if (!CurEditControl || !Sender || Sender->Name() != CurEditControl->Name())
        return;
    QWidget* view = ViewOf(Sender);
    auto* line = qobject_cast<QLineEdit*>(view);
    if (!line || !ownsFocus(line))
        return;
    GuardedCall([&] {
        const QString text = line->text();
        const QString trimmed = text.trimmed();
        if (trimmed == QLatin1String("%") || trimmed == QLatin1String("*"))
            return;
        TADODataSet& rows = helpRows();
        if (!rows.Active())
            return;
        // An emptied box brings back all rows and stops here, so the replaced fields keep their
        // values.
        if (trimmed.isEmpty()) {
            rows.setFiltered(false);
            return;
        }
        const std::optional<EditInputHelp> help =
            ReadEditInputHelp(*TreeInputHelp->Items(), Sender->Name(), nodeSqlReader());
        TField* field = fieldOf(Sender);
        if (!help || !help->hasKeyField || !field)
            return;
        applyFilter(rows, BuildEditHelpFilter(help->keyField, field->DataType(), text));
        CurEditControlExit(Sender);
    });
}

// Copies the replaced fields from the current help row, but leaves the control's own field as
// typed. That is the difference from GridSelDataChange, which writes the key value as well. It
// never starts an edit itself, and it runs both on leaving a box and after each narrowing.
void TFormInput::CurEditControlExit(TControl* Sender)
{
    if (!Sender || !CurEditControl)
        return;
    TDataSource* source = DesignControlDataSource(Sender);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (SystemInfo.AutoEdit == 0 && !editing(ds))
        return;
    TADODataSet& rows = helpRows();
    if (!rows.Active() || rows.IsEmpty())
        return;
    QWidget* view = ViewOf(Sender);
    // A box without the focus still goes on if the document table has unsaved changes.
    if (!(view && ownsFocus(view)) && !DataMdl->Tabledoc->Modified())
        return;
    const std::optional<EditInputHelp> help = ReadEditInputHelp(*TreeInputHelp->Items(), Sender->Name(), nodeSqlReader());
    if (!help || help->replaceFields.isEmpty())
        return;
    if (!ds || !editing(ds) || !ds->FindField(DesignControlDataField(Sender)))
        return;
    for (const auto& [target, from] : help->replaceFields)
        ds->FieldByName(target)->setAsVariant(rows.FieldByName(from)->AsVariant());
}

// Carries out a pick: the key field of the current help row goes into the box's field, then each
// replaced field gets its partner's value. For example, with key field A and a pair (B, C), the
// box's field receives A and field B receives C. Without a key field in the design, nothing is
// written.
void TFormInput::GridSelDataChange()
{
    // A detail grid's pick has its own handler; this one serves the edit boxes.
    if (!CurEditControl || !is(CurEditControl, "TDBEdit"))
        return;
    TADODataSet& rows = helpRows();
    if (!rows.Active() || rows.IsEmpty())
        return;
    const std::optional<EditInputHelp> help =
        ReadEditInputHelp(*TreeInputHelp->Items(), CurEditControl->Name(), nodeSqlReader());
    if (!help || !help->hasKeyField)
        return;
    TDataSet* ds = dataSetOf(CurEditControl);
    TField* field = fieldOf(CurEditControl);
    if (!ds || !field)
        return;
    // The record stays in edit: its rules and procedures run on the real post.
    if (!editing(ds))
        ds->Edit();
    field->setAsVariant(rows.FieldByName(help->keyField)->AsVariant());
    for (const auto& [target, from] : help->replaceFields)
        ds->FieldByName(target)->setAsVariant(rows.FieldByName(from)->AsVariant());
}

// Handles the keys that link the box to the help window and to the records. A key set to 0 is used
// up here, while others continue to the control.
void TFormInput::CurEditControlKeyDown(TControl* Sender, int& Key)
{
    const bool lookup = is(Sender, "TDBLookupComboBox");
    const bool helpShown = HelpGridForm && HelpGridForm->isVisible();
    switch (Key) {
    case Qt::Key_Tab:
        // Key is left as it is, so Tab still moves the focus after the window is hidden.
        if (helpShown)
            HelpGridForm->hide();
        break;
    case Qt::Key_Down:
        if (helpShown) {
            HelpGridForm->activateWindow();
            DBGridSel->setFocus(Qt::OtherFocusReason);
            Key = 0;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts as Tab. The event is posted, not sent, so it arrives after this handler has
        // finished, and Qt's queue takes ownership of it.
        if (QWidget* v = ViewOf(Sender))
            QApplication::postEvent(v, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        if (helpShown)
            HelpGridForm->hide();
        Key = 0;
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (is(Sender, "TDBEdit")) {
            // Moving to another record changes the text in the box. Without its change handler,
            // that text cannot narrow the list or overwrite the replaced fields of the new record.
            // The handler is attached again by a later key that reaches the end of this function.
            Sender->Events().OnChange = nullptr;
            TDataSet* ds = dataSetOf(Sender);
            if (!ds) {
                Sender->Events().OnChange = [this](TControl* s) { CurEditControlChange(s); };
                return;
            }
            TDataSet* move = ds == DataMdl->Tabledoc ? DataMdl->Tabledoc : ds;
            GuardedCall([&] { Key == Qt::Key_PageUp ? move->Prior() : move->Next(); });
            Key = 0;
            return;
        }
        break;
    default:
        break;
    }
    // Lookup combo boxes are left out, so their own change handler is not replaced.
    if (!lookup)
        Sender->Events().OnChange = [this](TControl* s) { CurEditControlChange(s); };
}

// Turns a formula typed into the box into its result. When the text yields no result, the box and
// the field stay untouched.
void TFormInput::ExpTran(TControl* Sender)
{
    auto* view = qobject_cast<QLineEdit*>(ViewOf(Sender));
    if (!view)
        return;
    const std::optional<QString> result = EvaluateFormulaEntry(view->text());
    if (!result)
        return;
    TDataSet* ds = dataSetOf(Sender);
    TField* field = fieldOf(Sender);
    if (ds && field) {
        if (!editing(ds))
            ds->Edit();
        // A number for a number field, its text for a text field.
        if (IsTextFieldType(field->DataType()))
            field->setAsString(*result);
        else
            field->setAsFloat(result->toDouble());
    }
    // The text is set even for a box without a field, where it is the only place the result
    // appears.
    view->setText(*result);
}

// ---------------------------------------------------------------- combo boxes

void TFormInput::DBComboBoxEnter(TControl* Sender)
{
    // The combo box is about to use the same help data set as the edit boxes, so their list must
    // not stay on screen.
    if (HelpGridForm && HelpGridForm->isVisible())
        HelpGridForm->hide();
    TDataSet* ds = dataSetOf(Sender);
    TField* field = fieldOf(Sender);
    auto* items = SubObject<TStrings>(Sender, QStringLiteral("Items"));
    // Only an empty field of a record in edit gets the first item, so existing values and browsed
    // records are left alone.
    if (field && editing(ds) && field->IsNull() && items && !items->Lines().isEmpty()) {
        if (Sender->FindProp(QStringLiteral("ItemIndex")))
            SetPropValue(Sender, QStringLiteral("ItemIndex"), 0);
        field->setAsString(items->Lines().first());
    }
    const QString statement = Sender->Hint().trimmed();
    if (!IsComboItemStatement(statement) || !items)
        return;
    TADODataSet& rows = helpRows();
    rows.Close();
    // A filter left over from an edit box would hide rows and so drop items from the list.
    rows.setFiltered(false);
    rows.setFilter(QString());
    const BoundHelpStatement bound = BindComboStatement(statement, ds);
    if (!bound.ok()) {
        MessageBox(ComboParameterMessage(bound.missingName), ComboParameterCaption(), MB_OK);
        return;
    }
    TADOConnection& other = *DataMdl->ADOConnectionOther;
    if (other.Connected())
        other.Close();
    auto* ado = qobject_cast<TCustomADODataSet*>(ds);
    // The statement should run where the combo box's data lives. The data set's own connection
    // string is tried first, then that of its connection object, and the general outside
    // connection is used when there is neither.
    QString connection = ado ? ado->ConnectionString() : QString();
    if (connection.isEmpty())
        connection = ado && ado->Connection() ? ado->Connection()->ConnectionString()
                                              : DataMdl->ADOConnectionOut->ConnectionString();
    other.setConnectionString(connection);
    openHelpRows(bound.statement);
    QStringList lines;
    // Only the first column supplies items, one per row. A result without fields gives an empty
    // list, which replaces the old items too.
    if (rows.FieldCount() > 0)
        for (rows.First(); !rows.Eof(); rows.Next())
            lines << rows.Fields[0]->AsString();
    rows.Close();
    items->SetLines(lines);
    // The view reads its list again with its binding.
    const QString bound_field = DesignControlDataField(Sender);
    // Clearing the field name first makes the second call a real change of binding. The name must
    // be saved beforehand, or the control would stay unbound.
    SetDesignControlDataField(Sender, QString());
    SetDesignControlDataField(Sender, bound_field);
}

// Works on the current data set from SystemInfo, not on the control's own, and does nothing when
// none is set.
void TFormInput::DBComboBoxExit(TControl*)
{
    if (SystemInfo.CurDataSet)
        DataMdl->SQLCVCurRec(SystemInfo.CurDataSet, QStringLiteral("录入窗口光标转移时"));
}

// ---------------------------------------------------------------- grid help getters

TTreeNode* TFormInput::GetNodeOfTableORSQL(const QString& Key) const
{
    return GridHelpRoot(*TreeInputHelp->Items(), Key, nodeSqlReader());
}

// Like the getters after it, this builds a new reader for each call and keeps no result, so a
// change to the help tree is seen by the next call. Loops over the fields walk the design again at
// each step.
int TFormInput::GetCurDetailTablesInputHelpFieldsCount(const QString& Key) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).FieldsCount(Key);
}

QString TFormInput::GetCurDetailTablesInputHelpFieldName(const QString& Key, int Index) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).FieldName(Key, Index);
}

QString TFormInput::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& Key, const QString& Field) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).HelpTableName(Key, Field);
}

QString TFormInput::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& Key, const QString& Field) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).HelpFieldName(Key, Field);
}

int TFormInput::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& Key,
                                                                        const QString& Field) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).ShowFieldsCount(Key, Field);
}

QString TFormInput::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& Key, const QString& Field,
                                                                          int Index) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).ShowFieldName(Key, Field, Index);
}

int TFormInput::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& Key, const QString& Field) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).ReplaceFieldsCount(Key, Field);
}

QString TFormInput::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& Key, const QString& Field,
                                                                    int Index) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).ReplaceFieldName(Key, Field, Index);
}

// Takes the replaced field by its name, not by an index. A caller going through the pairs first
// gets the name from GetCurDetailTablesInputHelpFieldReplaceFieldName and passes it here to learn
// the source field.
QString TFormInput::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& Key, const QString& Field,
                                                                      const QString& ReplaceField) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).ReplaceByFieldName(Key, Field, ReplaceField);
}

bool TFormInput::GetCurDetailTablesShowHorizontal(const QString& Key) const
{
    return GridHelpReader(*TreeInputHelp->Items(), nodeSqlReader()).ShowHorizontal(Key);
}
