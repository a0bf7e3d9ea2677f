// The grid tools of the node data page: sorting by title clicks, the named
// record and field filters, the field calculators, the quick filter bar and
// the buttons that cancel sorting and filtering. Filters and sorting act on
// the data set in memory; only the field calculators write to the database.
#include "platform/exception_path.h"
#include "core/node_memo.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_memo.h"
#include "dataview/drop_down_combo.h"
#include "dataview/grid_filter_tools.h"
#include "dataview/node_filters.h"
#include "dataview/node_statement.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {
// The text is dropped silently when the form has no status bar, so callers need no test of their
// own.
void showStatus(MainFrame& form, const QString& text)
{
    if (form.StatusBar)
        form.StatusBar->showMessage(text);
}

// The rows read so far: while a large node is still being read, the data
// module shows the final number at the end of the read.
void showRecordCount(MainFrame& form, TDataSet& ds)
{
    // A closed data set leaves the last status text standing instead of showing a count of 0.
    if (ds.Active())
        showStatus(form, QStringLiteral("当前记录数 ") + QString::number(ds.fetchedRecordCount()));
}

// Sorts a data set by a clicked column. Nothing with a server-side cursor.
// A sort the data set refuses leaves the sort and the caption as they were.
void sortByColumn(TDataSet* ds, TColumnEh* column)
{
    // A column without a field name has nothing to sort by, and a closed data set has no rows, so
    // such clicks are ignored without a message.
    if (!ds || !column || column->FieldName().isEmpty() || !ds->Active())
        return;
    // The cast is null for a data set that is not an ADO one, and such a set goes on to be sorted;
    // only an ADO set with a server-side cursor stops here.
    if (auto* ado = qobject_cast<TCustomADODataSet*>(ds); ado && ado->CursorLocation == clUseServer)
        return;
    // The new sort text and the new caption are worked out together from the sort now in force,
    // and nothing has been changed at this point.
    const SortClickResult r = SortByTitleClick(ds->Sort(), column->FieldName(), column->TitleText());
    // The caption first: a changed column keeps the grid's columns as they
    // are, so the reset that sorting causes does not rebuild (free) them.
    const QString oldCaption = column->Title().Caption;
    column->SetTitleCaption(r.caption);
    try {
        ds->setSort(r.sort);
    } catch (...) {
        // The old caption goes back before the error is passed on, so the title never shows a sort
        // that the data set refused. For the main grid the error then reaches the GuardedCall set
        // up in buildFilterTools.
        column->SetTitleCaption(oldCaption);
        throw;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Building the tools
// ---------------------------------------------------------------------------
void DataPageController::buildFilterTools(QHBoxLayout* bar)
{
    // The result outlives this function because it is stored in a signal connection, so it
    // captures the handler by value and not by reference.
    auto guarded = [this](void (DataPageController::*handler)()) {
        return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); };
    };
    // Ties a combo to two handlers: dropDown refills the list just before it opens, and picked
    // runs on a choice. The signal is activated, which Qt sends for a user's choice only, so
    // clearing and refilling a list in code never runs picked.
    auto attach = [&](QComboBox* combo, void (DataPageController::*dropDown)(), std::function<void()> picked) {
        if (auto* c = qobject_cast<DropDownComboBox*>(combo))
            c->OnDropDown = [this, dropDown] { (this->*dropDown)(); };
        connect(combo, &QComboBox::activated, this, [picked = std::move(picked)] { GuardedCall(picked); });
    };
    attach(frame_.ComboBoxRecordFilt, &DataPageController::ComboBoxRecordFiltDropDown, [this] { ComboBoxRecordFiltClick(); });
    // The order matters: the click handler rearranges the grid and shows it again, and the change
    // handler then looks at whether the grid is hidden. Both run in one GuardedCall, so an error
    // in the first skips the second.
    attach(frame_.ComboBoxFieldFilt, &DataPageController::ComboBoxFieldFiltDropDown, [this] {
        ComboBoxFieldFiltClick();
        ComboBoxFieldFiltChange();
    });
    attach(frame_.ComboBoxFieldsoOption, &DataPageController::ComboBoxFieldsoOptionDropDown, [this] { ComboBoxFieldsoOptionClick(); });

    auto* field = new DropDownComboBox(frame_.Panel10);
    field->setObjectName(QStringLiteral("ComboBoxField"));
    field->setToolTip(QStringLiteral("条件字段"));
    field->setMinimumContentsLength(8);
    frame_.ComboBoxField = field;
    attach(frame_.ComboBoxField, &DataPageController::ComboBoxFieldDropDown, [this] { ComboBoxFieldChange(); });

    // This list is fixed, so a plain combo filled once is enough and no drop-down handler is
    // attached.
    frame_.ComboBoxRelative = new QComboBox(frame_.Panel10);
    frame_.ComboBoxRelative->setObjectName(QStringLiteral("ComboBoxRelative"));
    frame_.ComboBoxRelative->setToolTip(QStringLiteral("条件运算符"));
    frame_.ComboBoxRelative->addItems(QuickFilterOperators());
    // Starts with no operator chosen; ComboBoxFieldChange or ButtonExeFiltClick selects the first
    // one when it is still missing.
    frame_.ComboBoxRelative->setCurrentIndex(-1);

    auto* variable = new DropDownComboBox(frame_.Panel10);
    variable->setObjectName(QStringLiteral("ComboBoxVariable"));
    variable->setToolTip(QStringLiteral("条件值"));
    variable->setEditable(true);
    variable->setMinimumContentsLength(10);
    // Not tied through attach, because picking a value should only fill in the text. The filter
    // waits for Enter or for ButtonExeFilt.
    variable->OnDropDown = [this] { ComboBoxVariableDropDown(); };
    variable->OnKeyDown = [this](int& key) { ComboBoxVariableKeyDown(key); };
    frame_.ComboBoxVariable = variable;

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, frame_.Panel10);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    frame_.ButtonExeFilt = button("ButtonExeFilt", QStringLiteral("执行筛选"));
    frame_.ToolButtonExeTempFilt = button("ToolButtonExeTempFilt", QStringLiteral("复合筛选"));
    frame_.ToolButtonExeTempFilt->setToolTip(QStringLiteral("复合筛选"));
    frame_.BitBtnFiltCancel = button("BitBtnFiltCancel", QStringLiteral("取消筛选"));
    frame_.BitBtnSortCancel = button("BitBtnSortCancel", QStringLiteral("取消排序"));
    connect(frame_.ButtonExeFilt, &QPushButton::clicked, this, guarded(&DataPageController::ButtonExeFiltClick));
    connect(frame_.ToolButtonExeTempFilt, &QPushButton::clicked, this, guarded(&DataPageController::ToolButtonExeTempFiltClick));
    connect(frame_.BitBtnFiltCancel, &QPushButton::clicked, this, guarded(&DataPageController::BitBtnFiltCancelClick));
    connect(frame_.BitBtnSortCancel, &QPushButton::clicked, this, guarded(&DataPageController::BitBtnSortCancelClick));

    // The order of this list is the order of the controls on the bar. The casts give pointers of
    // different widget classes the one type that the list needs.
    for (QWidget* w : {static_cast<QWidget*>(frame_.ComboBoxField), static_cast<QWidget*>(frame_.ComboBoxRelative),
                       static_cast<QWidget*>(frame_.ComboBoxVariable), static_cast<QWidget*>(frame_.ButtonExeFilt),
                       static_cast<QWidget*>(frame_.ToolButtonExeTempFilt), static_cast<QWidget*>(frame_.BitBtnFiltCancel),
                       static_cast<QWidget*>(frame_.BitBtnSortCancel)})
        bar->addWidget(w);

    // The title marks are the captions' own, so the grid draws none.
    frame_.DBGridDocs->SetOptionsEh(frame_.DBGridDocs->OptionsEh() & ~TGridOptionsEh(dghAutoSortMarking));
    frame_.DBGridDocs->OnTitleClick = [this](TColumnEh* column) { GuardedCall([this, column] { DBGridDocsTitleClick(column); }); };
}

// ---------------------------------------------------------------------------
// Record filters
// ---------------------------------------------------------------------------
void DataPageController::ComboBoxRecordFiltDropDown()
{
    frame_.ComboBoxRecordFilt->clear();
    frame_.ComboBoxRecordFilt->addItems(NamedLineNames(CurrentTemplateText(QStringLiteral("RecordFilt"))));
    TADOQuery* doc = DataMdl->Tabledoc;
    // Opening the list already switches filtering off, even if nothing is chosen afterwards. The
    // filter text itself stays in the data set, unlike in BitBtnFiltCancelClick, which clears
    // both.
    if (doc->Filtered())
        doc->setFiltered(false);
    showRecordCount(frame_, *doc);
}

void DataPageController::ComboBoxRecordFiltClick()
{
    const QString name = frame_.ComboBoxRecordFilt->currentText();
    if (name.isEmpty())
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    // A name that no longer has a line in the column gives no value; the filter is then left as it
    // is, and only the count is shown again.
    if (const auto filter = NamedLineValue(CurrentTemplateText(QStringLiteral("RecordFilt")), name))
        ApplyFilterText(*doc, *filter);
    showRecordCount(frame_, *doc);
}

// ---------------------------------------------------------------------------
// Field filters
// ---------------------------------------------------------------------------
void DataPageController::ComboBoxFieldFiltDropDown()
{
    frame_.ComboBoxFieldFilt->clear();
    frame_.ComboBoxFieldFilt->addItems(NamedLineNamesWithValue(CurrentTemplateText(QStringLiteral("FieldFilt"))));
}

void DataPageController::ComboBoxFieldFiltClick()
{
    const QString name = frame_.ComboBoxFieldFilt->currentText();
    if (name.isEmpty())
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    // The grid stays hidden while its columns are rearranged, and must be shown again before
    // ComboBoxFieldFiltChange runs, since that hides the memo beside a hidden grid.
    frame_.DBGridDocs->hide();
    // A name without a line does not end the work here: ShowGridFields is then called with an
    // empty list.
    const auto fields = NamedLineValue(CurrentTemplateText(QStringLiteral("FieldFilt")), name);
    ShowGridFields(*frame_.DBGridDocs, *doc, fields ? SemicolonListItems(*fields) : QStringList(), true);
    frame_.DBGridDocs->show();
}

void DataPageController::ComboBoxFieldFiltChange()
{
    SetDBGridProList();
    // The memo may not have been built yet, in which case there is nothing to hide.
    TDBMemo* memo = frame_.DBMemo.built();
    // isHidden reports a grid that was itself hidden, not one that is out of sight because its
    // page is, so switching pages alone does not count.
    if (memo && frame_.DBGridDocs->isHidden())
        memo->hide();
}

// ---------------------------------------------------------------------------
// Field calculators
// ---------------------------------------------------------------------------
void DataPageController::ComboBoxFieldsoOptionDropDown()
{
    frame_.ComboBoxFieldsoOption->clear();
    // The entry for running all calculators comes first; ComboBoxFieldsoOptionClick recognises it
    // by comparing the chosen text with this same constant.
    frame_.ComboBoxFieldsoOption->addItem(kAllCalculators);
    frame_.ComboBoxFieldsoOption->addItems(FieldAssignNames(CurrentTemplateText(QStringLiteral("CompFieldExp"))));
}

void DataPageController::ComboBoxFieldsoOptionClick()
{
    const QString choice = frame_.ComboBoxFieldsoOption->currentText();
    if (choice.isEmpty())
        return;
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    const QString calculators = CurrentTemplateText(QStringLiteral("CompFieldExp"));
    // The calculators work on the rows of the open node's data.
    if (!doc->Active())
        return;
    // An edit in progress is saved first, so that neither the update nor the
    // reopening afterwards loses it.
    doc->CheckBrowseMode();
    // The filter and the field types are read while Tabledoc is still open, ahead of the Close
    // below. The filter is handed to both branches, the single calculator and the full run.
    const FilterNode filter = FilterInEffect(*doc);
    const FieldTypeFn types = FieldTypesOf(*doc);

    if (choice != kAllCalculators) {
        // One calculator on the rows of Tabledoc's statement.
        const std::optional<QString> line = FieldAssignLine(calculators, choice);
        // A calculator that has since been removed from the column ends the click quietly, with
        // nothing run and the data set still open.
        if (!line)
            return;
        BoundSql statement;
        try {
            // This only builds the statement, so a formula that fails here has not written
            // anything yet.
            statement = CalculatorUpdate(CurrentStatement(*doc), *line, filter, types);
        } catch (const EDatabaseError&) {
            MessageBox(QStringLiteral("公式定义错误"), QStringLiteral("计算字段公式定义"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // A refusal ends the click before the statement runs, so the rows need no reloading.
        if (!AskCalculatorParameters(statement, dataViewState->CalculatorParamDefault))
            return;
        try {
            RunCalculatorStatement(*dm.ADOQueryOut, statement);
        } catch (const EAbort&) {
            // An abort is passed on without the formula message. Handlers are tried in order, so
            // this one must stay ahead of the general one below.
            throw;
        } catch (const std::exception&) {
            MessageBox(QStringLiteral("公式定义错误"), QStringLiteral("计算字段公式定义"), MB_OK | MB_ICONINFORMATION);
            return;
        }
    } else if (!RunNodeCalculators(calculators, filter, dataViewState->CalculatorParamDefault)) {
        return;
    }
    // The statement ran through another query, so Tabledoc is closed and opened again to read the
    // newly calculated values. The earlier returns skip this and keep the rows already loaded.
    doc->Close();
    doc->Open();
    showStatus(frame_, QStringLiteral("准备"));
    MessageBox(QStringLiteral("处理完毕！"), QStringLiteral("处理操作"), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------
void DataPageController::DBGridDocsTitleClick(TColumnEh* Column)
{
    sortByColumn(DataMdl ? DataMdl->Tabledoc : nullptr, Column);
}

void DataPageController::DetailGridDocsTitleClick(TColumnEh* Column)
{
    // A title click can reach a grid without focusing it: the clicked grid
    // becomes the current one first, so its own data set is sorted.
    if (Column && Column->Grid() && SystemInfo.CurGrid != Column->Grid())
        SetProcAndEvent(Column->Grid());
    // The current data set is read only after the switch above, which may have changed it.
    sortByColumn(SystemInfo.CurDataSet, Column);
}

void DataPageController::BitBtnSortCancelClick()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!doc->Active())
        return;
    // The sort is dropped first and the columns are fetched from the grid afterwards, so the loop
    // holds no column pointer across the reset that a change of sort causes.
    doc->setSort(QString());
    for (int i = 0; i < frame_.DBGridDocs->Columns.Count(); ++i) {
        TColumnEh* c = frame_.DBGridDocs->Columns[i];
        const QString caption = c->Title().Caption;
        // Setting a caption marks the column as changed, so columns whose title carries no sort
        // mark are left alone.
        if (caption.endsWith(kSortMarkAsc) || caption.endsWith(kSortMarkDesc))
            c->SetTitleCaption(WithoutSortMark(caption));
    }
}

void DataPageController::BitBtnFiltCancelClick()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    // Both the switch and the text go, so the next quick filter has no earlier condition to
    // narrow.
    doc->setFiltered(false);
    doc->setFilter(QString());
}

// ---------------------------------------------------------------------------
// Quick filter bar
// ---------------------------------------------------------------------------
void DataPageController::ComboBoxFieldDropDown()
{
    // The list is emptied even when the grid is hidden or the data set closed, so old field names
    // are not offered then.
    frame_.ComboBoxField->clear();
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!frame_.DBGridDocs->isHidden() && doc->Active())
        frame_.ComboBoxField->addItems(doc->FieldNames());
}

void DataPageController::ComboBoxFieldChange()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    TField* f = doc->Active() ? doc->FindField(frame_.ComboBoxField->currentText()) : nullptr;
    // The current record's value is offered as a starting point: on a record holding 12, the value
    // box shows 12. With no records the box is emptied, while an unknown field leaves it
    // untouched.
    if (f)
        frame_.ComboBoxVariable->setEditText(doc->IsEmpty() ? QString() : f->AsString());
    if (frame_.ComboBoxRelative->currentIndex() < 0)
        frame_.ComboBoxRelative->setCurrentIndex(0);
}

void DataPageController::ComboBoxVariableDropDown()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    const QString fieldText = frame_.ComboBoxField->currentText().trimmed();
    if (fieldText.isEmpty() || !doc->Active() || !doc->FindField(fieldText))
        return;
    // At most 100 values are asked for, and exactly 100 is taken as a sign that there may be more:
    // 99 values are listed alone, 100 are followed by "...".
    QStringList items = TabledocFieldValues(fieldText, 100);
    if (items.size() == 100)
        items << QStringLiteral("...");
    // Clearing and refilling an editable combo also replaces its edit text, so what the user typed
    // is kept aside and put back.
    const QString typed = frame_.ComboBoxVariable->currentText();
    frame_.ComboBoxVariable->clear();
    frame_.ComboBoxVariable->addItems(items);
    frame_.ComboBoxVariable->setEditText(typed);
}

void DataPageController::ComboBoxVariableKeyDown(int& Key)
{
    // Qt reports the main Enter key and the one on the keypad as two different keys.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        ButtonExeFiltClick();
}

void DataPageController::ButtonExeFiltClick()
{
    const QString fieldText = frame_.ComboBoxField->currentText();
    if (fieldText.trimmed().isEmpty())
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!doc->Active())
        return;
    // The field text may be set without ComboBoxFieldChange having run, so the default operator is
    // ensured here as well.
    if (frame_.ComboBoxRelative->currentIndex() < 0)
        frame_.ComboBoxRelative->setCurrentIndex(0);
    TField* f = doc->FindField(fieldText);
    QuickFilterCondition condition;
    condition.field = fieldText;
    condition.op = frame_.ComboBoxRelative->currentText();
    condition.value = frame_.ComboBoxVariable->currentText();
    // A name that matches no field still gives a condition, with the type marked as unknown.
    condition.fieldType = f ? f->DataType() : ftUnknown;
    // The new condition is combined with the filter text and its on or off state, so repeated runs
    // can narrow the rows step by step until BitBtnFiltCancelClick starts afresh.
    ApplyFilterText(*doc, NarrowedFilter(doc->Filter(), doc->Filtered(), QuickFilterText(condition)));
    // The scroll handler is called by hand once the filter is in place, so whatever follows the
    // current record is brought up to date; it is tested first because none may be set.
    if (doc->AfterScroll)
        doc->AfterScroll(doc);
    frame_.DBGridDocs->SetSumListActive(true);
    // A value just used joins the list once. The match is case-sensitive, so "abc" and "ABC"
    // become two entries; the next refill in ComboBoxVariableDropDown replaces them.
    if (frame_.ComboBoxVariable->findText(condition.value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        frame_.ComboBoxVariable->addItem(condition.value);
    showRecordCount(frame_, *doc);
}
