/*
 * Dialogs over the main grid's data set that edit texts kept in the current node's template: field
 * formulas, named record filters, named field lists; one more dialog filters the grid and stores
 * nothing. Each dialog takes its field names from the open data set in FormShow, which must run
 * before use. Stored text is read again from the template for each load or save, changed for one
 * name, and written back as a whole column. The record filter dialogs share a base class that
 * builds condition text piece by piece and tells the derived class, through ConditionEnded,
 * whether the text may be run.
 */
#include "dataview/form_filter_editors.h"
#include "core/node_memo.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/schema.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "dataview/drop_down_combo.h"
#include "dataview/grid_filter_tools.h"
#include "dataview/node_statement.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// The destructors set these back to null, but only while the pointer still refers to the dialog
// being destroyed.
TFormFieldOption* FormFieldOption = nullptr;
TFormRecFilt* FormRecFilt = nullptr;
TFormFieldFilt* FormFieldFilt = nullptr;
TFormRecFiltTemp* FormRecFiltTemp = nullptr;

namespace {

// Template column names, used both to read with CurrentTemplateText and to write with
// WriteCurrentTemplateColumns. The first two hold lines found by filter name, the third lines of
// the form field=expression.
const QString kRecordFilt = QStringLiteral("RecordFilt");
const QString kFieldFilt = QStringLiteral("FieldFilt");
const QString kCompFieldExp = QStringLiteral("CompFieldExp");

// The main data set, shared by every dialog here. Both pointers are followed unchecked, so the
// data module and its query must exist before a dialog is shown.
TADOQuery& tabledoc()
{
    return *DataMdl->Tabledoc;
}

// The field definitions of the node's data, in order (none while it is closed).
QStringList tabledocFields()
{
    return tabledoc().Active() ? tabledoc().FieldNames() : QStringList();
}

// Does nothing when there is no main window or status bar, so callers need no check of their own.
void showStatus(const QString& text)
{
    if (MainFormFrame() && MainFormStatusBar())
        MainFormStatusBar()->showMessage(text);
}

// "增加筛选": a non-empty name typed is added to the list, chosen.
bool askFilterName(QListWidget* names)
{
    QString name;
    // Cancelling and an empty name end the same way: the list and its selection stay as they were.
    if (!InputQuery(QStringLiteral("输入筛选名称"), QStringLiteral("请为该筛选输入一个名称：    "), name) || name.isEmpty())
        return false;
    // The name exists only in the list widget until the dialog's save button writes it. It is made
    // current because saving takes the name from the current item. This does not emit itemClicked,
    // so the click handler does not run and the callers reset the editing controls themselves.
    names->addItem(name);
    names->setCurrentRow(names->count() - 1);
    return true;
}

// Gives an empty string when nothing is selected, so a caller that must tell this from an empty
// name checks currentItem() itself.
QString chosenText(const QListWidget* list)
{
    QListWidgetItem* item = list->currentItem();
    return item ? item->text() : QString();
}

}  // namespace

const QStringList& ExpressionOperators()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList ops = {"+", "-", "*", "/", "(", ")", "&", "%"};
    return ops;
}

// Adds the item's text at the end of the expression, not at the cursor, and without a space:
// choosing Price, * and Qty in turn gives Price*Qty. With no current item the expression is
// unchanged.
void AppendChosenItem(QListWidget* list, QPlainTextEdit* expression)
{
    if (QListWidgetItem* item = list->currentItem())
        expression->setPlainText(expression->toPlainText() + item->text());
}

// ---------------------------------------------------------------------------
// TFormFieldOption
// ---------------------------------------------------------------------------
TFormFieldOption::TFormFieldOption(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormFieldOption"));
    setWindowTitle(QStringLiteral("字段批量赋值设置"));
    resize(560, 400);
    ComboBoxFields = Named(new QComboBox(this), "ComboBoxFields");
    MemoCompExp = Named(new QPlainTextEdit(this), "MemoCompExp");
    ListBoxFields = Named(new QListWidget(this), "ListBoxFields");
    ListBoxOption = Named(new QListWidget(this), "ListBoxOption");
    ListBoxOption->addItems(ExpressionOperators());
    ButtonFieldOptionTest = Named(new QPushButton(QStringLiteral("公式测试"), this), "ButtonFieldOptionTest");
    ButtonSaveExp = Named(new QPushButton(QStringLiteral("保存公式"), this), "ButtonSaveExp");
    // Saving stays off until ButtonFieldOptionTestClick has run the formula without an exception.
    ButtonSaveExp->setEnabled(false);
    ButtonDelExp = Named(new QPushButton(QStringLiteral("删除公式"), this), "ButtonDelExp");
    ButtonFieldsOption = Named(new QPushButton(QStringLiteral("计算处理"), this), "ButtonFieldsOption");

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("计算字段:"), this), 0, 0);
    grid->addWidget(ComboBoxFields, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("计算公式:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(MemoCompExp, 1, 1);
    auto* lists = new QHBoxLayout;
    auto* fields = new QVBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("待选字段"), this));
    fields->addWidget(ListBoxFields);
    auto* ops = new QVBoxLayout;
    ops->addWidget(new QLabel(QStringLiteral("待选操作"), this));
    ops->addWidget(ListBoxOption);
    lists->addLayout(fields, 3);
    lists->addLayout(ops, 1);
    grid->addLayout(lists, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonFieldOptionTest, ButtonSaveExp, ButtonDelExp, ButtonFieldsOption}) {
        // Inside a QDialog push buttons are auto-default, so Enter pressed in another control
        // could trigger one of them, here even an update of the data.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);

    // activated is emitted for a choice by the user, not for changes made in code, so refilling
    // the combo in FormShow does not start the handler.
    connect(ComboBoxFields, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxFieldsClick(); }); });
    connect(ListBoxFields, &QListWidget::itemDoubleClicked, this, [this] { ListBoxFieldsDblClick(); });
    connect(ListBoxOption, &QListWidget::itemDoubleClicked, this, [this] { ListBoxOptionDblClick(); });
    OnClick(ButtonFieldOptionTest, this, &TFormFieldOption::ButtonFieldOptionTestClick);
    OnClick(ButtonSaveExp, this, &TFormFieldOption::ButtonSaveExpClick);
    OnClick(ButtonDelExp, this, &TFormFieldOption::ButtonDelExpClick);
    OnClick(ButtonFieldsOption, this, &TFormFieldOption::ButtonFieldsOptionClick);
}

TFormFieldOption::~TFormFieldOption()
{
    // The comparison keeps the global intact if it already refers to another instance.
    if (FormFieldOption == this)
        FormFieldOption = nullptr;
}

void TFormFieldOption::FormShow()
{
    const QStringList fields = tabledocFields();
    ComboBoxFields->clear();
    ComboBoxFields->addItems(fields);
    // Adding items to an empty combo selects the first one. Index -1 undoes that, and the empty
    // current text then means "no field chosen" to the test and save handlers.
    ComboBoxFields->setCurrentIndex(-1);
    ListBoxFields->clear();
    ListBoxFields->addItems(fields);
    MemoCompExp->clear();
}

// Loads the stored formula of the chosen field, replacing whatever is in the memo; a field without
// a stored line leaves the memo empty.
void TFormFieldOption::ComboBoxFieldsClick()
{
    MemoCompExp->clear();
    const QString field = ComboBoxFields->currentText();
    // Cuts at the first "=", so later ones stay part of the formula: in Total=Price*Qty the sign
    // is at 5 and the text from 6, Price*Qty, is shown. Without a "=" the index is -1 and the
    // whole line is taken.
    if (const auto line = FieldAssignLine(CurrentTemplateText(kCompFieldExp), field))
        MemoCompExp->setPlainText(line->mid(line->indexOf(QLatin1Char('=')) + 1));
    ButtonSaveExp->setEnabled(false);
}

void TFormFieldOption::ListBoxFieldsDblClick()
{
    AppendChosenItem(ListBoxFields, MemoCompExp);
}

void TFormFieldOption::ListBoxOptionDblClick()
{
    AppendChosenItem(ListBoxOption, MemoCompExp);
}

// The test is a real run: the update is executed against the data, and the rows are then reloaded.
// It needs a chosen field and an open data set.
void TFormFieldOption::ButtonFieldOptionTestClick()
{
    const QString field = ComboBoxFields->currentText();
    TADOQuery& doc = tabledoc();
    if (field.isEmpty() || !doc.Active())
        return;
    // An edit in progress is saved first, so the update does not lose it.
    doc.CheckBrowseMode();
    // The assignment is the bracketed field name, "= " and the memo text. The filter in effect is
    // passed along, unlike in ButtonFieldsOptionClick, which works on the whole source.
    BoundSql statement = CalculatorUpdate(CurrentStatement(doc), BracketName(field) + QStringLiteral("= ") + MemoCompExp->toPlainText(),
                                          FilterInEffect(doc), FieldTypesOf(doc));
    // A false result leaves before anything is executed, so neither the data nor the save button
    // changes.
    if (!AskCalculatorParameters(statement, DataPageOf(*MainFormFrame()).dataViewState->CalculatorParamDefault))
        return;
    // If this throws, the success message and the enabling of the save button below are skipped.
    RunCalculatorStatement(*DataMdl->ADOQueryOut, statement);
    MessageBox(QStringLiteral("公式定义正确！"), QStringLiteral("计算字段公式定义"), MB_OK | MB_ICONINFORMATION);
    ButtonSaveExp->setEnabled(true);
    // The update went through another query, so the open data set has to be reopened to show the
    // new values.
    doc.Close();
    doc.Open();
}

void TFormFieldOption::ButtonSaveExpClick()
{
    if (ComboBoxFields->currentIndex() < 0)
        return;
    // The column holds the formulas of all fields, so the current text is passed through
    // FieldAssignSet and the result written back whole. Writing just this formula would drop the
    // others.
    const QString memo = FieldAssignSet(CurrentTemplateText(kCompFieldExp), ComboBoxFields->currentText(),
                                        MemoCompExp->toPlainText());
    WriteCurrentTemplateColumns({{kCompFieldExp, memo}});
}

// Deleting is saving an empty formula for the chosen field. With no field chosen the memo is
// cleared, but the template is not written.
void TFormFieldOption::ButtonDelExpClick()
{
    MemoCompExp->clear();
    ButtonSaveExpClick();
}

void TFormFieldOption::ButtonFieldsOptionClick()
{
    TADOQuery& doc = tabledoc();
    if (!doc.Active())
        return;
    // Posts an edit in progress before the calculators run, because the close and reopen below
    // would otherwise discard it.
    doc.CheckBrowseMode();
    // Every row of the source: the grid's filter does not limit it.
    if (!RunNodeCalculators(CurrentTemplateText(kCompFieldExp), FilterNode(), DataPageOf(*MainFormFrame()).dataViewState->CalculatorParamDefault))
        return;
    doc.Close();
    doc.Open();
    showStatus(QStringLiteral("准备"));
    MessageBox(QStringLiteral("处理完毕！"), QStringLiteral("处理操作"), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// TFilterConditionDialog
// ---------------------------------------------------------------------------
TFilterConditionDialog::TFilterConditionDialog(QWidget* owner) : QDialog(owner)
{
    // The memo and the condition panel get no place in a layout here; each derived dialog puts
    // them into its own.
    SQLMemo = Named(new QPlainTextEdit(this), "SQLMemo");
    ConditionPanel = new QWidget(this);
    FieldComb = Named(new QComboBox(ConditionPanel), "FieldComb");
    RelativeComb = Named(new QComboBox(ConditionPanel), "RelativeComb");
    RelativeComb->addItems(QuickFilterOperators());
    VariableComb = Named(new DropDownComboBox(ConditionPanel), "VariableComb");
    VariableComb->setEditable(true);
    VariableComb->setMinimumContentsLength(10);
    LinkComb = Named(new QComboBox(ConditionPanel), "LinkComb");
    // The last entry closes the condition. ButtonAddFiltClick compares against this exact text, so
    // both places must change together.
    LinkComb->addItems({QStringLiteral("And"), QStringLiteral("or"), QStringLiteral("<结束>")});
    // Cancels the automatic choice of the first item, so that an operator and a link have to be
    // picked deliberately.
    for (QComboBox* c : {FieldComb, RelativeComb, LinkComb})
        c->setCurrentIndex(-1);
    ButtonAddFilt = Named(new QPushButton(QStringLiteral("添加到筛选条件"), ConditionPanel), "ButtonAddFilt");
    ButtonAddFilt->setAutoDefault(false);
    // Set by hand because the change signals that drive this state are connected further down.
    ButtonAddFilt->setEnabled(false);

    auto* row = new QGridLayout(ConditionPanel);
    row->setContentsMargins(0, 0, 0, 0);
    const char* labels[] = {"字段", "关系", "值", "连接"};
    QWidget* combos[] = {FieldComb, RelativeComb, VariableComb, LinkComb};
    for (int i = 0; i < 4; ++i) {
        row->addWidget(new QLabel(QString::fromUtf8(labels[i]), ConditionPanel), 0, i);
        row->addWidget(combos[i], 1, i);
    }
    row->setColumnStretch(2, 1);
    row->addWidget(ButtonAddFilt, 1, 4);

    for (QComboBox* c : {FieldComb, RelativeComb, LinkComb})
        connect(c, &QComboBox::currentTextChanged, this, [this] { ConditionCombsChange(); });
    connect(VariableComb, &QComboBox::editTextChanged, this, [this] { ConditionCombsChange(); });
    // The values are fetched when the list opens, so they belong to the field chosen at that
    // moment.
    VariableComb->OnDropDown = [this] { GuardedCall([this] { VariableCombDropDown(); }); };
    OnClick(ButtonAddFilt, this, &TFilterConditionDialog::ButtonAddFiltClick);
}

// Refills the field list and empties the condition text. The operator, value and link keep their
// last state, but clearing the field choice is enough to switch the add button off.
void TFilterConditionDialog::resetConditions()
{
    FieldComb->clear();
    FieldComb->addItems(tabledocFields());
    FieldComb->setCurrentIndex(-1);
    SQLMemo->clear();
}

// A condition can be added only when all four parts are filled in. The link is required for the
// last condition too, where "<结束>" stands in its place.
void TFilterConditionDialog::ConditionCombsChange()
{
    ButtonAddFilt->setEnabled(!FieldComb->currentText().isEmpty() && !RelativeComb->currentText().isEmpty() &&
                              !VariableComb->currentText().isEmpty() && !LinkComb->currentText().isEmpty());
}

void TFilterConditionDialog::VariableCombDropDown()
{
    const QString field = FieldComb->currentText().trimmed();
    // With a closed data set or an unknown field name the list keeps its earlier contents.
    if (field.isEmpty() || !tabledoc().Active() || !tabledoc().FindField(field))
        return;
    const QStringList values = TabledocFieldValues(field, 0);
    // clear() and addItems() change the edit text of an editable combo, so what the user typed is
    // saved first and put back at the end.
    const QString typed = VariableComb->currentText();
    VariableComb->clear();
    VariableComb->addItems(values);
    VariableComb->setEditText(typed);
}

void TFilterConditionDialog::ButtonAddFiltClick()
{
    QuickFilterCondition condition;
    condition.field = FieldComb->currentText();
    condition.op = RelativeComb->currentText();
    condition.value = VariableComb->currentText();
    // The type is filled in only if the data set is open and has the field; otherwise the member
    // keeps its initial value.
    if (TField* f = tabledoc().Active() ? tabledoc().FindField(condition.field) : nullptr)
        condition.fieldType = f->DataType();
    // Conditions are appended to the text already there. If QuickFilterText gives C1 and the link
    // is And, an empty memo becomes " C1 And"; adding C2 with "<结束>" then gives " C1 And C2".
    QString text = SQLMemo->toPlainText() + QLatin1Char(' ') + QuickFilterText(condition);
    const QString link = LinkComb->currentText();
    const bool ended = link == QStringLiteral("<结束>");
    if (!ended)
        text += QLatin1Char(' ') + link;
    SQLMemo->setPlainText(text);
    // After And or or the text ends in a dangling link and cannot run yet, so the derived dialog
    // is told to keep its run button off.
    ConditionEnded(ended);
}

// ---------------------------------------------------------------------------
// TFormRecFilt
// ---------------------------------------------------------------------------
TFormRecFilt::TFormRecFilt(QWidget* owner) : TFilterConditionDialog(owner)
{
    setObjectName(QStringLiteral("FormRecFilt"));
    setWindowTitle(QStringLiteral("记录筛选设置"));
    resize(640, 420);
    ListBoxRecordFilt = Named(new QListWidget(this), "ListBoxRecordFilt");
    ButtonAddSelect = Named(new QPushButton(QStringLiteral("增加筛选"), this), "ButtonAddSelect");
    ExeBtn = Named(new QPushButton(QStringLiteral("测试筛选"), this), "ExeBtn");
    ButtonSaveSelect = Named(new QPushButton(QStringLiteral("保存筛选"), this), "ButtonSaveSelect");
    // Enabled by ExeBtnClick once the filter text has been applied; choosing another name switches
    // it off again.
    ButtonSaveSelect->setEnabled(false);
    ButtonDelSelect = Named(new QPushButton(QStringLiteral("删除筛选"), this), "ButtonDelSelect");
    ButtonImportFilt = Named(new QPushButton(QStringLiteral("导入表格筛选"), this), "ButtonImportFilt");

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("筛选名称:"), this));
    left->addWidget(ListBoxRecordFilt, 1);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("筛选条件:"), this));
    right->addWidget(SQLMemo, 1);
    right->addWidget(ConditionPanel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonAddSelect, ExeBtn, ButtonSaveSelect, ButtonDelSelect, ButtonImportFilt}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    layout->addLayout(right, 3);

    // itemClicked comes from the mouse and not from setCurrentRow, so a name just added by
    // askFilterName does not trigger a load.
    connect(ListBoxRecordFilt, &QListWidget::itemClicked, this, [this] { GuardedCall([this] { ListBoxRecordFiltClick(); }); });
    OnClick(ButtonAddSelect, this, &TFormRecFilt::ButtonAddSelectClick);
    OnClick(ExeBtn, this, &TFormRecFilt::ExeBtnClick);
    OnClick(ButtonSaveSelect, this, &TFormRecFilt::ButtonSaveSelectClick);
    OnClick(ButtonDelSelect, this, &TFormRecFilt::ButtonDelSelectClick);
    OnClick(ButtonImportFilt, this, &TFormRecFilt::ButtonImportFiltClick);
}

TFormRecFilt::~TFormRecFilt()
{
    if (FormRecFilt == this)
        FormRecFilt = nullptr;
}

void TFormRecFilt::FormClose()
{
    // Set at every close, whether or not a filter was saved or deleted.
    SystemInfo.LibModified = true;
}

void TFormRecFilt::FormShow()
{
    ListBoxRecordFilt->clear();
    ListBoxRecordFilt->addItems(NamedLineNames(CurrentTemplateText(kRecordFilt)));
    resetConditions();
}

QString TFormRecFilt::ChosenName() const
{
    return chosenText(ListBoxRecordFilt);
}

void TFormRecFilt::ListBoxRecordFiltClick()
{
    // With no selection, or a name that has no stored line yet, the memo is emptied.
    SQLMemo->setPlainText(NamedLineValue(CurrentTemplateText(kRecordFilt), ChosenName()).value_or(QString()));
    ButtonSaveSelect->setEnabled(false);
}

void TFormRecFilt::ButtonAddSelectClick()
{
    // The old condition is cleared only after a name was accepted; cancelling keeps it.
    if (askFilterName(ListBoxRecordFilt))
        SQLMemo->clear();
}

void TFormRecFilt::ConditionEnded(bool ended)
{
    ExeBtn->setEnabled(ended);
}

void TFormRecFilt::ExeBtnClick()
{
    // The filter is applied to the grid's own data set, not to a copy, so the test also changes
    // what the main window shows. An exception leaves the save button as it was.
    ApplyFilterText(tabledoc(), SQLMemo->toPlainText());
    ButtonSaveSelect->setEnabled(true);
    MessageBox(QStringLiteral("测试成功"), QStringLiteral("测试筛选"), MB_OK | MB_ICONINFORMATION);
}

void TFormRecFilt::ButtonSaveSelectClick()
{
    const QString name = ChosenName();
    if (!ListBoxRecordFilt->currentItem())
        return;
    // Reads the column again and replaces the line of this name in it, so the text written back
    // carries the other filters as well.
    WriteCurrentTemplateColumns({{kRecordFilt, NamedLineSet(CurrentTemplateText(kRecordFilt), name, SQLMemo->toPlainText())}});
}

void TFormRecFilt::ButtonDelSelectClick()
{
    QListWidgetItem* item = ListBoxRecordFilt->currentItem();
    if (!item)
        return;
    const std::optional<QString> memo = NamedLineDelete(CurrentTemplateText(kRecordFilt), item->text());
    if (!memo)
        return;
    // The template is written before the list item goes: if the write throws, the name is still
    // listed.
    WriteCurrentTemplateColumns({{kRecordFilt, *memo}});
    // Deleting a QListWidgetItem also takes it out of its list widget.
    delete item;
}

void TFormRecFilt::ButtonImportFiltClick()
{
    // Added as a new paragraph below the existing condition, which is kept.
    SQLMemo->appendPlainText(tabledoc().Filter());
}

// ---------------------------------------------------------------------------
// TFormFieldFilt
// ---------------------------------------------------------------------------
TFormFieldFilt::TFormFieldFilt(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormFieldFilt"));
    setWindowTitle(QStringLiteral("字段显示筛选设置"));
    resize(600, 400);
    ListBoxFieldFilt = Named(new QListWidget(this), "ListBoxFieldFilt");
    ListBoxFields2 = Named(new QListWidget(this), "ListBoxFields2");
    ListBoxFields1 = Named(new QListWidget(this), "ListBoxFields1");
    ButtonAdd = Named(new QPushButton(QStringLiteral("增加"), this), "ButtonAdd");
    ButtonRemove = Named(new QPushButton(QStringLiteral("移去"), this), "ButtonRemove");
    ButtonAddSelect = Named(new QPushButton(QStringLiteral("增加筛选"), this), "ButtonAddSelect");
    ButtonSaveSelect = Named(new QPushButton(QStringLiteral("保存筛选"), this), "ButtonSaveSelect");
    ButtonSaveSelect->setEnabled(false);
    ButtonDelSelect = Named(new QPushButton(QStringLiteral("删除筛选"), this), "ButtonDelSelect");
    ExeBtn = Named(new QPushButton(QStringLiteral("执行筛选"), this), "ExeBtn");

    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    // Builds one titled list column; the calls below set the order from left to right, with the
    // move buttons between shown and available fields.
    auto column = [this, lists](const QString& title, QListWidget* list, int stretch) {
        auto* c = new QVBoxLayout;
        c->addWidget(new QLabel(title, this));
        c->addWidget(list, 1);
        lists->addLayout(c, stretch);
    };
    column(QStringLiteral("筛选名称"), ListBoxFieldFilt, 2);
    column(QStringLiteral("显示字段"), ListBoxFields2, 2);
    auto* move = new QVBoxLayout;
    move->addStretch(1);
    move->addWidget(ButtonAdd);
    move->addWidget(ButtonRemove);
    move->addStretch(1);
    lists->addLayout(move);
    column(QStringLiteral("待选字段"), ListBoxFields1, 2);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonAddSelect, ButtonSaveSelect, ButtonDelSelect, ExeBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ButtonAdd->setAutoDefault(false);
    ButtonRemove->setAutoDefault(false);
    layout->addLayout(buttons);

    connect(ListBoxFieldFilt, &QListWidget::itemClicked, this, [this] { GuardedCall([this] { ListBoxFieldFiltClick(); }); });
    connect(ListBoxFields1, &QListWidget::itemDoubleClicked, this, [this] { ButtonAddClick(); });
    connect(ListBoxFields2, &QListWidget::itemDoubleClicked, this, [this] { ButtonRemoveClick(); });
    OnClick(ButtonAdd, this, &TFormFieldFilt::ButtonAddClick);
    OnClick(ButtonRemove, this, &TFormFieldFilt::ButtonRemoveClick);
    OnClick(ButtonAddSelect, this, &TFormFieldFilt::ButtonAddSelectClick);
    OnClick(ButtonSaveSelect, this, &TFormFieldFilt::ButtonSaveSelectClick);
    OnClick(ButtonDelSelect, this, &TFormFieldFilt::ButtonDelSelectClick);
    OnClick(ExeBtn, this, &TFormFieldFilt::ExeBtnClick);
}

TFormFieldFilt::~TFormFieldFilt()
{
    if (FormFieldFilt == this)
        FormFieldFilt = nullptr;
}

void TFormFieldFilt::FormClose()
{
    SystemInfo.LibModified = true;
}

// Both field lists stay empty until a filter is clicked or added.
void TFormFieldFilt::FormShow()
{
    ListBoxFieldFilt->clear();
    ListBoxFieldFilt->addItems(NamedLineNamesWithValue(CurrentTemplateText(kFieldFilt)));
    ListBoxFields1->clear();
    ListBoxFields2->clear();
}

QString TFormFieldFilt::ChosenName() const
{
    return chosenText(ListBoxFieldFilt);
}

// Splits the fields into shown and available. With data fields A, B, C and the stored line A;C;
// the shown list gets A and C, the available list B. Shown fields keep the stored order, the
// others that of the data set.
void TFormFieldFilt::ListBoxFieldFiltClick()
{
    const auto line = NamedLineValue(CurrentTemplateText(kFieldFilt), ChosenName());
    const QStringList shown = line ? SemicolonListItems(*line) : QStringList();
    ListBoxFields2->clear();
    ListBoxFields2->addItems(shown);
    ListBoxFields1->clear();
    for (const QString& f : tabledocFields())
        if (!shown.contains(f))
            ListBoxFields1->addItem(f);
    // The lists now equal the stored filter, so there is nothing to save until a field is moved.
    ButtonSaveSelect->setEnabled(false);
}

void TFormFieldFilt::ButtonAddClick()
{
    // Saving is enabled only if MoveChosenItem reports a move; a click without a selection changes
    // nothing.
    if (MoveChosenItem(ListBoxFields1, ListBoxFields2))
        ButtonSaveSelect->setEnabled(true);
}

void TFormFieldFilt::ButtonRemoveClick()
{
    if (MoveChosenItem(ListBoxFields2, ListBoxFields1))
        ButtonSaveSelect->setEnabled(true);
}

void TFormFieldFilt::ButtonAddSelectClick()
{
    if (!askFilterName(ListBoxFieldFilt))
        return;
    // A new filter starts from every field, none shown.
    ListBoxFields2->clear();
    ListBoxFields1->clear();
    ListBoxFields1->addItems(tabledocFields());
}

void TFormFieldFilt::ButtonSaveSelectClick()
{
    if (!ListBoxFieldFilt->currentItem())
        return;
    QString fields;
    // Every name is followed by a semicolon, the last one included: A and C are stored as A;C;. An
    // empty list gives an empty value.
    for (const QString& f : ListItems(ListBoxFields2))
        fields += f + QLatin1Char(';');
    WriteCurrentTemplateColumns({{kFieldFilt, NamedLineSet(CurrentTemplateText(kFieldFilt), ChosenName(), fields)}});
}

void TFormFieldFilt::ButtonDelSelectClick()
{
    QListWidgetItem* item = ListBoxFieldFilt->currentItem();
    if (!item)
        return;
    if (const std::optional<QString> memo = NamedLineDelete(CurrentTemplateText(kFieldFilt), item->text()))
        WriteCurrentTemplateColumns({{kFieldFilt, *memo}});
    // Runs even when the template had no line for the name, so a filter that was added but never
    // saved can be removed too.
    delete item;
}

void TFormFieldFilt::ExeBtnClick()
{
    // Uses the shown list as it stands on screen, so a selection can be tried without saving it.
    if (MainFormFrame() && tabledoc().Active())
        ShowGridFields(*MainFormFrame()->DBGridDocs, tabledoc(), ListItems(ListBoxFields2), false);
}

// ---------------------------------------------------------------------------
// TFormRecFiltTemp
// ---------------------------------------------------------------------------
TFormRecFiltTemp::TFormRecFiltTemp(QWidget* owner) : TFilterConditionDialog(owner)
{
    setObjectName(QStringLiteral("FormRecFiltTemp"));
    setWindowTitle(QStringLiteral("复合筛选"));
    resize(560, 300);
    ExeBtn = Named(new QPushButton(QStringLiteral("应用筛选"), this), "ExeBtn");
    ExeBtn->setAutoDefault(false);
    // Stays off until a condition is added with "<结束>" as its link.
    ExeBtn->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("筛选条件:"), this));
    layout->addWidget(SQLMemo, 1);
    layout->addWidget(ConditionPanel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ExeBtn);
    layout->addLayout(buttons);
    // Runs in addition to the base class's change handler, and only for a choice by the user, so
    // resetConditions does not prefill a value.
    connect(FieldComb, &QComboBox::activated, this, [this] { GuardedCall([this] { FieldCombChange(); }); });
    OnClick(ExeBtn, this, &TFormRecFiltTemp::ExeBtnClick);
}

TFormRecFiltTemp::~TFormRecFiltTemp()
{
    if (FormRecFiltTemp == this)
        FormRecFiltTemp = nullptr;
}

void TFormRecFiltTemp::FormShow()
{
    resetConditions();
}

void TFormRecFiltTemp::FieldCombChange()
{
    TADOQuery& doc = tabledoc();
    // Offers the current record's value of the chosen field as the value to compare with. An empty
    // data set gives an empty value, and a closed one leaves the edit text alone.
    if (TField* f = doc.Active() ? doc.FindField(FieldComb->currentText()) : nullptr)
        VariableComb->setEditText(doc.IsEmpty() ? QString() : f->AsString());
    // Picks the first operator only if none is set, so one chosen earlier survives a change of
    // field.
    if (RelativeComb->currentIndex() < 0)
        RelativeComb->setCurrentIndex(0);
}

void TFormRecFiltTemp::ConditionEnded(bool ended)
{
    ExeBtn->setEnabled(ended);
}

void TFormRecFiltTemp::ExeBtnClick()
{
    TADOQuery& doc = tabledoc();
    ApplyFilterText(doc, SQLMemo->toPlainText());
    // Counted after the filter was applied, so the status bar shows the number for the filtered
    // data.
    showStatus(QStringLiteral("当前记录数 ") + QString::number(doc.RecordCount()));
    // Reached only if applying the filter did not throw; otherwise the dialog stays open with its
    // text.
    close();
}
