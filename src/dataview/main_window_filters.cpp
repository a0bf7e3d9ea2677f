// The grid tools of the node data page: sorting by title clicks, the named
// record and field filters, the field calculators, the quick filter bar and
// the buttons that cancel sorting and filtering. Filters and sorting act on
// the data set in memory; only the field calculators write to the database.
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "dataview/dataset_grid_model.h"
#include "dataview/db_memo.h"
#include "dataview/drop_down_combo.h"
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
void showStatus(TMainForm& form, const QString& text)
{
    if (form.StatusBar)
        form.StatusBar->showMessage(text);
}

// The rows read so far: while a large node is still being read, the data
// module shows the final number at the end of the read.
void showRecordCount(TMainForm& form, TDataSet& ds)
{
    if (ds.Active())
        showStatus(form, QStringLiteral("当前记录数 ") + QString::number(ds.fetchedRecordCount()));
}

// Puts a filter text on and switches filtering on; a text the data set
// refuses (malformed, unknown field, a value that does not fit) leaves the
// previous filter in place and reaches the caller.
void applyFilterText(TDataSet& ds, const QString& text)
{
    const QString oldText = ds.Filter();
    const FilterNode oldNode = ds.FilterNodeInUse();
    const bool oldOn = ds.Filtered();
    try {
        ds.setFilter(text);
        ds.setFiltered(true);
    } catch (...) {
        try {
            ds.setFiltered(false);
            if (oldText.isEmpty() && !oldNode.isEmpty())
                ds.setFilterNode(oldNode);
            else
                ds.setFilter(oldText);
            ds.setFiltered(oldOn);
        } catch (...) {
        }
        throw;
    }
}

// The filter in effect on a data set (empty when it is not filtered).
FilterNode filterInEffect(const TDataSet& ds)
{
    return ds.Filtered() ? ds.FilterNodeInUse() : FilterNode();
}

FieldTypeFn fieldTypesOf(const TDataSet& ds)
{
    return [&ds](const QString& name) {
        TField* f = ds.FindField(name);
        return f ? f->DataType() : ftUnknown;
    };
}

// Sorts a data set by a clicked column. Nothing with a server-side cursor.
// A sort the data set refuses leaves the sort and the caption as they were.
void sortByColumn(TDataSet* ds, TColumnEh* column)
{
    if (!ds || !column || column->FieldName().isEmpty() || !ds->Active())
        return;
    if (auto* ado = qobject_cast<TCustomADODataSet*>(ds); ado && ado->CursorLocation == clUseServer)
        return;
    const SortClickResult r = SortByTitleClick(ds->Sort(), column->FieldName(), column->TitleText());
    // The caption first: a changed column keeps the grid's columns as they
    // are, so the reset that sorting causes does not rebuild (free) them.
    const QString oldCaption = column->Title().Caption;
    column->SetTitleCaption(r.caption);
    try {
        ds->setSort(r.sort);
    } catch (...) {
        column->SetTitleCaption(oldCaption);
        throw;
    }
}

// LIMIT on the library's engines, TOP elsewhere.
bool usesTopSyntax(const TADOConnection& connection)
{
    const QString provider = connection.Provider().trimmed();
    return !(IsJetProvider(provider) || provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0);
}

// Asks every marker the statement still holds, the text typed last offered
// as the default; false when the user cancelled.
bool askCalculatorParameters(BoundSql& statement, QString& lastText)
{
    for (const QString& name : SqlMarkerNames(statement.sql)) {
        QString value = lastText;
        if (!InputQuery(QStringLiteral("请确定条件"), QLatin1Char('"') + name + QStringLiteral("\"的值为：    "), value))
            return false;
        lastText = value;
        bindMarker(statement, name, value);
    }
    return true;
}

void runCalculator(TADOQuery& query, const BoundSql& statement)
{
    query.Close();
    query.SQL.Clear();
    query.Parameters.Clear();
    ApplyBoundSql(query, statement);
    query.ExecSQL();
}

void reopen(TDataSet& ds)
{
    ds.Close();
    ds.Open();
}
}  // namespace

// ---------------------------------------------------------------------------
// Building the tools
// ---------------------------------------------------------------------------
void TMainForm::buildFilterTools(QHBoxLayout* bar)
{
    auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); };
    };
    auto attach = [&](QComboBox* combo, void (TMainForm::*dropDown)(), std::function<void()> picked) {
        if (auto* c = qobject_cast<DropDownComboBox*>(combo))
            c->OnDropDown = [this, dropDown] { (this->*dropDown)(); };
        connect(combo, &QComboBox::activated, this, [picked = std::move(picked)] { GuardedCall(picked); });
    };
    attach(ComboBoxRecordFilt, &TMainForm::ComboBoxRecordFiltDropDown, [this] { ComboBoxRecordFiltClick(); });
    attach(ComboBoxFieldFilt, &TMainForm::ComboBoxFieldFiltDropDown, [this] {
        ComboBoxFieldFiltClick();
        ComboBoxFieldFiltChange();
    });
    attach(ComboBoxFieldsoOption, &TMainForm::ComboBoxFieldsoOptionDropDown, [this] { ComboBoxFieldsoOptionClick(); });

    auto* field = new DropDownComboBox(Panel10);
    field->setObjectName(QStringLiteral("ComboBoxField"));
    field->setToolTip(QStringLiteral("条件字段"));
    field->setMinimumContentsLength(8);
    ComboBoxField = field;
    attach(ComboBoxField, &TMainForm::ComboBoxFieldDropDown, [this] { ComboBoxFieldChange(); });

    ComboBoxRelative = new QComboBox(Panel10);
    ComboBoxRelative->setObjectName(QStringLiteral("ComboBoxRelative"));
    ComboBoxRelative->setToolTip(QStringLiteral("条件运算符"));
    ComboBoxRelative->addItems(QuickFilterOperators());
    ComboBoxRelative->setCurrentIndex(-1);

    auto* variable = new DropDownComboBox(Panel10);
    variable->setObjectName(QStringLiteral("ComboBoxVariable"));
    variable->setToolTip(QStringLiteral("条件值"));
    variable->setEditable(true);
    variable->setMinimumContentsLength(10);
    variable->OnDropDown = [this] { ComboBoxVariableDropDown(); };
    variable->OnKeyDown = [this](int& key) { ComboBoxVariableKeyDown(key); };
    ComboBoxVariable = variable;

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel10);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    ButtonExeFilt = button("ButtonExeFilt", QStringLiteral("执行筛选"));
    BitBtnFiltCancel = button("BitBtnFiltCancel", QStringLiteral("取消筛选"));
    BitBtnSortCancel = button("BitBtnSortCancel", QStringLiteral("取消排序"));
    connect(ButtonExeFilt, &QPushButton::clicked, this, guarded(&TMainForm::ButtonExeFiltClick));
    connect(BitBtnFiltCancel, &QPushButton::clicked, this, guarded(&TMainForm::BitBtnFiltCancelClick));
    connect(BitBtnSortCancel, &QPushButton::clicked, this, guarded(&TMainForm::BitBtnSortCancelClick));

    for (QWidget* w : {static_cast<QWidget*>(ComboBoxField), static_cast<QWidget*>(ComboBoxRelative),
                       static_cast<QWidget*>(ComboBoxVariable), static_cast<QWidget*>(ButtonExeFilt),
                       static_cast<QWidget*>(BitBtnFiltCancel), static_cast<QWidget*>(BitBtnSortCancel)})
        bar->addWidget(w);

    // The title marks are the captions' own, so the grid draws none.
    DBGridDocs->SetOptionsEh(DBGridDocs->OptionsEh() & ~TGridOptionsEh(dghAutoSortMarking));
    DBGridDocs->OnTitleClick = [this](TColumnEh* column) { GuardedCall([this, column] { DBGridDocsTitleClick(column); }); };
}

// ---------------------------------------------------------------------------
// Record filters
// ---------------------------------------------------------------------------
void TMainForm::ComboBoxRecordFiltDropDown()
{
    ComboBoxRecordFilt->clear();
    ComboBoxRecordFilt->addItems(NamedLineNames(CurrentTemplateText(QStringLiteral("RecordFilt"))));
    TADOQuery* doc = DataMdl->Tabledoc;
    if (doc->Filtered())
        doc->setFiltered(false);
    showRecordCount(*this, *doc);
}

void TMainForm::ComboBoxRecordFiltClick()
{
    const QString name = ComboBoxRecordFilt->currentText();
    if (name.isEmpty())
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    if (const auto filter = NamedLineValue(CurrentTemplateText(QStringLiteral("RecordFilt")), name))
        applyFilterText(*doc, *filter);
    showRecordCount(*this, *doc);
}

// ---------------------------------------------------------------------------
// Field filters
// ---------------------------------------------------------------------------
void TMainForm::ComboBoxFieldFiltDropDown()
{
    ComboBoxFieldFilt->clear();
    ComboBoxFieldFilt->addItems(NamedLineNamesWithValue(CurrentTemplateText(QStringLiteral("FieldFilt"))));
}

void TMainForm::ComboBoxFieldFiltClick()
{
    const QString name = ComboBoxFieldFilt->currentText();
    if (name.isEmpty())
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    DBGridDocs->hide();
    const auto fields = NamedLineValue(CurrentTemplateText(QStringLiteral("FieldFilt")), name);
    DBGridDocs->Columns.Clear();
    if (fields) {
        for (const QString& fieldName : SemicolonListItems(*fields)) {
            TField* f = doc->FindField(fieldName);
            if (!f)
                continue;
            TColumnEh* c = DBGridDocs->Columns.Add();
            c->SetFieldName(f->FieldName());
            f->EditMask.clear();
            switch (f->DataType()) {
            case ftInteger: case ftBCD: case ftFloat: case ftAutoInc: case ftDateTime: f->DisplayFormat.clear(); break;
            default: break;
            }
            if (c->Width() > 200)
                c->SetWidth(200);
        }
    }
    DBGridDocs->show();
}

void TMainForm::ComboBoxFieldFiltChange()
{
    SetDBGridProList();
    if (DBGridDocs->isHidden())
        DBMemo->hide();
}

// ---------------------------------------------------------------------------
// Field calculators
// ---------------------------------------------------------------------------
void TMainForm::ComboBoxFieldsoOptionDropDown()
{
    ComboBoxFieldsoOption->clear();
    ComboBoxFieldsoOption->addItem(kAllCalculators);
    ComboBoxFieldsoOption->addItems(FieldAssignNames(CurrentTemplateText(QStringLiteral("CompFieldExp"))));
}

void TMainForm::ComboBoxFieldsoOptionClick()
{
    const QString choice = ComboBoxFieldsoOption->currentText();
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
    const FilterNode filter = filterInEffect(*doc);
    const FieldTypeFn types = fieldTypesOf(*doc);

    if (choice != kAllCalculators) {
        // One calculator on the rows of Tabledoc's statement.
        const std::optional<QString> line = FieldAssignLine(calculators, choice);
        if (!line)
            return;
        BoundSql statement;
        try {
            statement = CalculatorUpdate(CurrentStatement(*doc), *line, filter, types);
        } catch (const EDatabaseError&) {
            MessageBox(QStringLiteral("公式定义错误"), QStringLiteral("计算字段公式定义"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (!askCalculatorParameters(statement, dataViewState->CalculatorParamDefault))
            return;
        try {
            runCalculator(*dm.ADOQueryOut, statement);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            MessageBox(QStringLiteral("公式定义错误"), QStringLiteral("计算字段公式定义"), MB_OK | MB_ICONINFORMATION);
            return;
        }
    } else {
        // Every calculator on the node's source as stored.
        const QString tableName = CurrentTemplateText(QStringLiteral("TableName"));
        BoundSql source(CurrentTemplateValue(QStringLiteral("ReType")).toInt() == 0 ? TableNodeStatement(tableName) : tableName);
        ::UpdateSQLConstValue(source, SystemInfo.UserName);
        int ran = 0;
        try {
            for (const QString& line : NodeMemoLines(calculators)) {
                if (line.trimmed().isEmpty())
                    continue;
                BoundSql statement = CalculatorUpdate(source, line, filter, types);
                if (!askCalculatorParameters(statement, dataViewState->CalculatorParamDefault)) {
                    // Rows written by the calculators before are shown, so
                    // that no edit is posted over them with old values.
                    if (ran > 0)
                        reopen(*doc);
                    return;
                }
                runCalculator(*dm.ADOQueryOut, statement);
                ++ran;
            }
        } catch (...) {
            if (ran > 0) {
                try {
                    reopen(*doc);
                } catch (...) {
                }
            }
            throw;
        }
    }
    reopen(*doc);
    showStatus(*this, QStringLiteral("准备"));
    MessageBox(QStringLiteral("处理完毕！"), QStringLiteral("处理操作"), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Sorting
// ---------------------------------------------------------------------------
void TMainForm::DBGridDocsTitleClick(TColumnEh* Column)
{
    sortByColumn(DataMdl ? DataMdl->Tabledoc : nullptr, Column);
}

void TMainForm::DetailGridDocsTitleClick(TColumnEh* Column)
{
    // A title click can reach a grid without focusing it: the clicked grid
    // becomes the current one first, so its own data set is sorted.
    if (Column && Column->Grid() && SystemInfo.CurGrid != Column->Grid())
        SetProcAndEvent(Column->Grid());
    sortByColumn(SystemInfo.CurDataSet, Column);
}

void TMainForm::BitBtnSortCancelClick()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!doc->Active())
        return;
    doc->setSort(QString());
    for (int i = 0; i < DBGridDocs->Columns.Count(); ++i) {
        TColumnEh* c = DBGridDocs->Columns[i];
        const QString caption = c->Title().Caption;
        if (caption.endsWith(kSortMarkAsc) || caption.endsWith(kSortMarkDesc))
            c->SetTitleCaption(WithoutSortMark(caption));
    }
}

void TMainForm::BitBtnFiltCancelClick()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    doc->setFiltered(false);
    doc->setFilter(QString());
}

// ---------------------------------------------------------------------------
// Quick filter bar
// ---------------------------------------------------------------------------
void TMainForm::ComboBoxFieldDropDown()
{
    ComboBoxField->clear();
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!DBGridDocs->isHidden() && doc->Active())
        ComboBoxField->addItems(doc->FieldNames());
}

void TMainForm::ComboBoxFieldChange()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    TField* f = doc->Active() ? doc->FindField(ComboBoxField->currentText()) : nullptr;
    if (f)
        ComboBoxVariable->setEditText(doc->IsEmpty() ? QString() : f->AsString());
    if (ComboBoxRelative->currentIndex() < 0)
        ComboBoxRelative->setCurrentIndex(0);
}

void TMainForm::ComboBoxVariableDropDown()
{
    const QString fieldText = ComboBoxField->currentText().trimmed();
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    TField* f = !fieldText.isEmpty() && doc->Active() ? doc->FindField(fieldText) : nullptr;
    if (!f)
        return;
    dm.ADOConnectionOther->Close();
    dm.ADOConnectionOther->setConnectionString(dm.ADOConnectionOut->ConnectionString());
    dm.ADOConnectionOther->Open();
    const BoundSql source = CurrentStatement(*doc);
    BoundSql values(DistinctValuesQuery(source.sql, f->FieldName(), 100, usesTopSyntax(*dm.ADOConnectionOther)));
    values.params = source.params;
    TADOQuery& q = *dm.ADOQueryOther;
    q.Close();
    q.Parameters.Clear();
    ApplyBoundSql(q, values);
    q.Open();
    QStringList items;
    for (q.First(); !q.Eof(); q.Next())
        items << q.Fields[0]->AsString();
    q.Close();
    if (items.size() == 100)
        items << QStringLiteral("...");
    const QString typed = ComboBoxVariable->currentText();
    ComboBoxVariable->clear();
    ComboBoxVariable->addItems(items);
    ComboBoxVariable->setEditText(typed);
}

void TMainForm::ComboBoxVariableKeyDown(int& Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        ButtonExeFiltClick();
}

void TMainForm::ButtonExeFiltClick()
{
    const QString fieldText = ComboBoxField->currentText();
    if (fieldText.trimmed().isEmpty())
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    if (!doc->Active())
        return;
    if (ComboBoxRelative->currentIndex() < 0)
        ComboBoxRelative->setCurrentIndex(0);
    TField* f = doc->FindField(fieldText);
    QuickFilterCondition condition;
    condition.field = fieldText;
    condition.op = ComboBoxRelative->currentText();
    condition.value = ComboBoxVariable->currentText();
    condition.fieldType = f ? f->DataType() : ftUnknown;
    applyFilterText(*doc, NarrowedFilter(doc->Filter(), doc->Filtered(), QuickFilterText(condition)));
    if (doc->AfterScroll)
        doc->AfterScroll(doc);
    DBGridDocs->SetSumListActive(true);
    if (ComboBoxVariable->findText(condition.value, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ComboBoxVariable->addItem(condition.value);
    showRecordCount(*this, *doc);
}
