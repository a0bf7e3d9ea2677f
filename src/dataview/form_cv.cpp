/*
 * Edits two lists of text rules kept in the current node's row. FormShow copies both columns into
 * CalcLines and ValidLines and fills the pickers; the handlers then work on these copies: a list
 * is joined into one text, one named line in it is read, set or deleted, and the result is split
 * back into lines. A save or delete that gets past its checks ends in storeLists, which writes
 * both columns. FormShow has to run before that, because FormClose empties the copies and a store
 * after it would write from empty lists.
 */
#include "dataview/form_cv.h"
#include "core/node_memo.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "dataview/form_filter_editors.h"
#include "dataview/node_filters.h"
#include "platform/dialogs/dialog_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormCV* FormCV = nullptr;

namespace {
const QString kRecC = QStringLiteral("RecC");
const QString kRecV = QStringLiteral("RecV");

// The field types whose values the evaluator computes with.
bool isNumberField(TFieldType t)
{
    return IsIntegerFieldType(t) || IsFloatFieldType(t);
}
}  // namespace

// Built on the first call and returned by reference, so callers may keep the reference.
// TFormDetailTable fills its own relation box from it, so a change here reaches both windows.
const QStringList& ValidationOperators()
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<"),
                                    QStringLiteral("<=")};
    return ops;
}

TFormCV::TFormCV(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCV"));
    setWindowTitle(QStringLiteral("记录计算与验证"));
    resize(600, 440);
    PageControl = Named(new QTabWidget(this), "PageControl");
    PageControl->setTabPosition(QTabWidget::South);
    TabSheetCalc = Named(new QWidget(PageControl), "TabSheetCalc");
    TabSheetValid = Named(new QWidget(PageControl), "TabSheetValid");
    PageControl->addTab(TabSheetCalc, QStringLiteral("记录计算设定"));
    PageControl->addTab(TabSheetValid, QStringLiteral("记录验证设定"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);

    // The calculation page: the expression above, the lists to the bottom.
    QWidget* calc = TabSheetCalc;
    ComboBoxFields = Named(new QComboBox(calc), "ComboBoxFields");
    MemoCompExp = Named(new QPlainTextEdit(calc), "MemoCompExp");
    ListBoxFields = Named(new QListWidget(calc), "ListBoxFields");
    ListBoxOption = Named(new QListWidget(calc), "ListBoxOption");
    ListBoxOption->addItems(ExpressionOperators());
    ButtonSaveExp = Named(new QPushButton(QStringLiteral("保存公式"), calc), "ButtonSaveExp");
    ButtonDelExp = Named(new QPushButton(QStringLiteral("删除公式"), calc), "ButtonDelExp");
    auto* c = new QGridLayout(calc);
    c->addWidget(new QLabel(QStringLiteral("当前字段"), calc), 0, 0);
    c->addWidget(ComboBoxFields, 0, 1);
    c->addWidget(ButtonSaveExp, 0, 2);
    c->addWidget(ButtonDelExp, 0, 3);
    c->addWidget(new QLabel(QStringLiteral("计算公式"), calc), 1, 0, 1, 4);
    c->addWidget(MemoCompExp, 2, 0, 1, 4);
    c->setRowMinimumHeight(3, 25);
    c->addWidget(new QLabel(QStringLiteral("待选字段"), calc), 4, 0, 1, 2);
    c->addWidget(new QLabel(QStringLiteral("待选操作"), calc), 4, 2, 1, 2);
    c->addWidget(ListBoxFields, 5, 0, 1, 2);
    c->addWidget(ListBoxOption, 5, 2, 1, 2);
    c->setRowStretch(2, 1);
    c->setRowStretch(5, 2);
    c->setColumnStretch(1, 1);

    // The validation page.
    QWidget* valid = TabSheetValid;
    FieldComb = Named(new QComboBox(valid), "FieldComb");
    RelativeComb = Named(new QComboBox(valid), "RelativeComb");
    RelativeComb->addItems(ValidationOperators());
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, so the user
    // has to pick a relation before ButtonAddFilt can be enabled.
    RelativeComb->setCurrentIndex(-1);
    VariableComb = Named(new QComboBox(valid), "VariableComb");
    VariableComb->setEditable(true);
    ListBoxRecordFilt = Named(new QListWidget(valid), "ListBoxRecordFilt");
    SQLMemo = Named(new QPlainTextEdit(valid), "SQLMemo");
    ButtonAddFilt = Named(new QPushButton(QStringLiteral("添加条件"), valid), "ButtonAddFilt");
    ButtonAddFilt->setEnabled(false);
    ButtonAddSelect = Named(new QPushButton(QStringLiteral("增加验证"), valid), "ButtonAddSelect");
    ButtonSaveSelect = Named(new QPushButton(QStringLiteral("保存验证"), valid), "ButtonSaveSelect");
    ButtonSaveSelect->setEnabled(false);
    ButtonDelSelect = Named(new QPushButton(QStringLiteral("删除验证"), valid), "ButtonDelSelect");
    auto* v = new QGridLayout(valid);
    v->addWidget(new QLabel(QStringLiteral("字段"), valid), 0, 0);
    v->addWidget(new QLabel(QStringLiteral("关系"), valid), 0, 1);
    v->addWidget(new QLabel(QStringLiteral("值"), valid), 0, 2);
    v->addWidget(FieldComb, 1, 0);
    v->addWidget(RelativeComb, 1, 1);
    v->addWidget(VariableComb, 1, 2);
    v->addWidget(ButtonAddFilt, 1, 3);
    v->addWidget(ListBoxRecordFilt, 2, 0);
    v->addWidget(SQLMemo, 2, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ButtonAddSelect, ButtonSaveSelect, ButtonDelSelect})
        buttons->addWidget(b);
    v->addLayout(buttons, 3, 0, 1, 4);
    v->setRowStretch(2, 1);
    v->setColumnStretch(2, 1);
    // Push buttons in a QDialog are auto-default, so Enter in the value box could press one of
    // them and store or delete a rule.
    for (QPushButton* b : {ButtonSaveExp, ButtonDelExp, ButtonAddFilt, ButtonAddSelect, ButtonSaveSelect, ButtonDelSelect})
        b->setAutoDefault(false);

    connect(ComboBoxFields, &QComboBox::activated, this, [this] { ComboBoxFieldsClick(); });
    connect(ListBoxFields, &QListWidget::itemDoubleClicked, this, [this] { ListBoxFieldsDblClick(); });
    connect(ListBoxOption, &QListWidget::itemDoubleClicked, this, [this] { ListBoxOptionDblClick(); });
    // itemClicked is not emitted when code moves the current row, which is why
    // ButtonAddSelectClick calls the handler itself.
    connect(ListBoxRecordFilt, &QListWidget::itemClicked, this, [this] { ListBoxRecordFiltClick(); });
    connect(SQLMemo, &QPlainTextEdit::textChanged, this, [this] { SQLMemoChange(); });
    connect(FieldComb, &QComboBox::currentTextChanged, this, [this] { ConditionCombsChange(); });
    connect(RelativeComb, &QComboBox::currentTextChanged, this, [this] { ConditionCombsChange(); });
    connect(VariableComb, &QComboBox::editTextChanged, this, [this] { ConditionCombsChange(); });
    OnClick(ButtonSaveExp, this, &TFormCV::ButtonSaveExpClick);
    OnClick(ButtonDelExp, this, &TFormCV::ButtonDelExpClick);
    OnClick(ButtonAddFilt, this, &TFormCV::ButtonAddFiltClick);
    OnClick(ButtonAddSelect, this, &TFormCV::ButtonAddSelectClick);
    OnClick(ButtonSaveSelect, this, &TFormCV::ButtonSaveSelectClick);
    OnClick(ButtonDelSelect, this, &TFormCV::ButtonDelSelectClick);
}

// The global is reset only while it points at this window, so destroying another instance leaves
// it alone.
TFormCV::~TFormCV()
{
    if (FormCV == this)
        FormCV = nullptr;
}

// With Tabledoc closed the field boxes stay empty, but the stored rule names are still listed. The
// condition builder gets number fields only, the formula page gets every field: of Name (text),
// Qty (integer) and Price (float), FieldComb offers just Qty and Price.
void TFormCV::FormShow()
{
    CalcLines = NodeMemoLines(CurrentTemplateText(kRecC));
    ValidLines = NodeMemoLines(CurrentTemplateText(kRecV));
    TADOQuery* doc = DataMdl->Tabledoc;
    QStringList fields, numbers;
    if (doc->Active())
        for (int i = 0; i < doc->FieldCount(); ++i) {
            TField* f = doc->Fields[i];
            fields << f->FieldName();
            if (isNumberField(f->DataType()))
                numbers << f->FieldName();
        }
    ComboBoxFields->clear();
    ComboBoxFields->addItems(fields);
    ComboBoxFields->setCurrentIndex(-1);
    ListBoxFields->clear();
    ListBoxFields->addItems(fields);
    FieldComb->clear();
    FieldComb->addItems(numbers);
    FieldComb->setCurrentIndex(-1);
    ListBoxRecordFilt->clear();
    ListBoxRecordFilt->addItems(NamedLineNames(NodeMemoText(ValidLines)));
    MemoCompExp->clear();
    // textChanged arrives while the text is being replaced. The flag makes SQLMemoChange ignore
    // it, so loading does not count as an edit.
    loadingMemo_ = true;
    SQLMemo->clear();
    loadingMemo_ = false;
    ButtonSaveSelect->setEnabled(false);
}

void TFormCV::FormClose()
{
    CalcLines.clear();
    ValidLines.clear();
}

// Shows what follows the first '=' of the line stored for the chosen field. In "Total=Price*Qty"
// the '=' is at 5, so mid(6) gives "Price*Qty"; a later '=' would stay in the expression.
void TFormCV::ComboBoxFieldsClick()
{
    if (CalcLines.isEmpty())
        return;
    MemoCompExp->clear();
    if (const auto line = FieldAssignLine(NodeMemoText(CalcLines), ComboBoxFields->currentText()))
        MemoCompExp->setPlainText(line->mid(line->indexOf(QLatin1Char('=')) + 1));
}

void TFormCV::ListBoxFieldsDblClick()
{
    AppendChosenItem(ListBoxFields, MemoCompExp);
}

void TFormCV::ListBoxOptionDblClick()
{
    AppendChosenItem(ListBoxOption, MemoCompExp);
}

void TFormCV::ButtonSaveExpClick()
{
    if (ComboBoxFields->currentIndex() < 0)
        return;
    CalcLines = NodeMemoLines(FieldAssignSet(NodeMemoText(CalcLines), ComboBoxFields->currentText(), MemoCompExp->toPlainText()));
    storeLists();
}

// Deleting is a save with an empty expression, so the field check and the store of
// ButtonSaveExpClick apply here too.
void TFormCV::ButtonDelExpClick()
{
    MemoCompExp->clear();
    ButtonSaveExpClick();
}

QString TFormCV::chosenRuleName() const
{
    QListWidgetItem* item = ListBoxRecordFilt->currentItem();
    return item ? item->text() : QString();
}

// A name without a stored line, as right after ButtonAddSelectClick, shows an empty condition. The
// save button then stays off until the next edit of the memo.
void TFormCV::ListBoxRecordFiltClick()
{
    loadingMemo_ = true;
    SQLMemo->clear();
    SQLMemo->setPlainText(NamedLineValue(NodeMemoText(ValidLines), chosenRuleName()).value_or(QString()));
    loadingMemo_ = false;
    ButtonSaveSelect->setEnabled(false);
}

void TFormCV::SQLMemoChange()
{
    if (!loadingMemo_)
        ButtonSaveSelect->setEnabled(true);
}

void TFormCV::ConditionCombsChange()
{
    ButtonAddFilt->setEnabled(!FieldComb->currentText().isEmpty() && !RelativeComb->currentText().isEmpty() &&
                              !VariableComb->currentText().isEmpty());
}

// Appends one comparison to the text already there, each part led by a space: Qty, >= and 10 turn
// an empty memo into " Qty >= 10". The textChanged that follows enables ButtonSaveSelect; nothing
// is stored yet.
void TFormCV::ButtonAddFiltClick()
{
    if (FieldComb->currentText().isEmpty() || RelativeComb->currentText().isEmpty() || VariableComb->currentText().isEmpty())
        return;
    // Names and values stand as the evaluator substitutes and computes them.
    SQLMemo->setPlainText(SQLMemo->toPlainText() + QLatin1Char(' ') + FieldComb->currentText() + QLatin1Char(' ') +
                          RelativeComb->currentText() + QLatin1Char(' ') + VariableComb->currentText());
}

// The name goes into the list box only. ValidLines gets its line when ButtonSaveSelectClick runs,
// so a name that was never saved is gone after the next FormShow.
void TFormCV::ButtonAddSelectClick()
{
    QString name;
    if (!InputQuery(QStringLiteral("输入验证名称"), QStringLiteral("请为该验证输入一个名称：    "), name) || name.isEmpty())
        return;
    ListBoxRecordFilt->addItem(name);
    ListBoxRecordFilt->setCurrentRow(ListBoxRecordFilt->count() - 1);
    ListBoxRecordFiltClick();
}

void TFormCV::ButtonSaveSelectClick()
{
    if (!ListBoxRecordFilt->currentItem())
        return;
    ValidLines = NodeMemoLines(NamedLineSet(NodeMemoText(ValidLines), chosenRuleName(), SQLMemo->toPlainText()));
    storeLists();
}

void TFormCV::ButtonDelSelectClick()
{
    QListWidgetItem* item = ListBoxRecordFilt->currentItem();
    if (!item)
        return;
    // Deleting a QListWidgetItem also takes it out of its list. It happens only when
    // NamedLineDelete returns a new text, so the list box and ValidLines lose the name together.
    if (const std::optional<QString> memo = NamedLineDelete(NodeMemoText(ValidLines), item->text())) {
        ValidLines = NodeMemoLines(*memo);
        delete item;
    }
    storeLists();
}

void TFormCV::storeLists()
{
    // Both columns go out in one call even if one list changed. ReadCV has to follow the write to
    // pick up the new text; without a main window that step is left out.
    WriteCurrentTemplateColumns({{kRecC, NodeMemoText(CalcLines)}, {kRecV, NodeMemoText(ValidLines)}});
    // The saved rules are active at once.
    if (MainFormFrame())
        DataPageOf(*MainFormFrame()).ReadCV();
}
