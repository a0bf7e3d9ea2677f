#pragma once
// The editors of the node data page's named filters and field calculators,
// and the compound filter window:
//   TFormFieldOption "字段批量赋值设置" (global FormFieldOption): the field
//     calculators of Template.CompFieldExp;
//   TFormRecFilt "记录筛选设置" (global FormRecFilt): the record filters of
//     Template.RecordFilt;
//   TFormFieldFilt "字段显示筛选设置" (global FormFieldFilt): the field
//     filters of Template.FieldFilt;
//   TFormRecFiltTemp "复合筛选" (global FormRecFiltTemp): a filter of
//     conditions put on Tabledoc at once.
// The first three write the current node's row at every save; the main
// window's combos read the columns afresh when they drop down. Each window is
// modal and released when it closes.
#include <QDialog>
#include <QStringList>

class DropDownComboBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// The operators a double click adds to a field expression, in their order.
const QStringList& ExpressionOperators();
// A double click on a list of fields or operators: its current item's text
// is appended to the expression.
void AppendChosenItem(QListWidget* list, QPlainTextEdit* expression);

class TFormFieldOption : public QDialog {
    Q_OBJECT
public:
    explicit TFormFieldOption(QWidget* owner = nullptr);
    ~TFormFieldOption() override;

    QComboBox* ComboBoxFields = nullptr;    // the field to calculate
    QPlainTextEdit* MemoCompExp = nullptr;  // its expression
    QListWidget* ListBoxFields = nullptr;   // fields to insert (double click)
    QListWidget* ListBoxOption = nullptr;   // operators to insert (double click)
    QPushButton* ButtonFieldOptionTest = nullptr;  // "公式测试"
    QPushButton* ButtonSaveExp = nullptr;          // "保存公式", enabled by a successful test
    QPushButton* ButtonDelExp = nullptr;           // "删除公式"
    QPushButton* ButtonFieldsOption = nullptr;     // "计算处理"

    void FormShow();
    void FormClose() {}
    void ComboBoxFieldsClick();
    void ListBoxFieldsDblClick();
    void ListBoxOptionDblClick();
    // Runs the expression on the rows the grid shows (a real update).
    void ButtonFieldOptionTestClick();
    void ButtonSaveExpClick();
    void ButtonDelExpClick();
    // Runs every calculator of the node on all rows of its source.
    void ButtonFieldsOptionClick();
};

// The condition builder the two record filter windows share: a field of
// Tabledoc, an operator, a value (with the field's values as its list) and a
// link; "添加到筛选条件" appends the condition to SQLMemo.
class TFilterConditionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFilterConditionDialog(QWidget* owner);

    QPlainTextEdit* SQLMemo = nullptr;
    QComboBox* FieldComb = nullptr;        // the fields of Tabledoc
    QComboBox* RelativeComb = nullptr;     // "=" ... "Like"
    DropDownComboBox* VariableComb = nullptr;  // editable, the field's values as its list
    QComboBox* LinkComb = nullptr;         // "And", "or", "<结束>"
    QPushButton* ButtonAddFilt = nullptr;  // "添加到筛选条件", enabled while all four have text

    // The value list: every distinct value of the field in the node's data.
    void VariableCombDropDown();
    // Appends " field op value" (a text value quoted, a quote inside doubled)
    // and, for "And" or "or", " " + the link. The filter is complete when the
    // link is "<结束>" (ConditionEnded(true)).
    void ButtonAddFiltClick();
    void ConditionCombsChange();

protected:
    // Fills FieldComb with Tabledoc's fields and clears the memo.
    void resetConditions();
    virtual void ConditionEnded(bool ended) = 0;
    // The condition builder's row of controls, for the window's layout.
    QWidget* ConditionPanel = nullptr;
};

class TFormRecFilt : public TFilterConditionDialog {
    Q_OBJECT
public:
    explicit TFormRecFilt(QWidget* owner = nullptr);
    ~TFormRecFilt() override;

    QListWidget* ListBoxRecordFilt = nullptr;  // the filter names
    QPushButton* ButtonAddSelect = nullptr;    // "增加筛选"
    QPushButton* ExeBtn = nullptr;             // "测试筛选"
    QPushButton* ButtonSaveSelect = nullptr;   // "保存筛选", enabled by a test
    QPushButton* ButtonDelSelect = nullptr;    // "删除筛选"
    QPushButton* ButtonImportFilt = nullptr;   // "导入表格筛选"

    void FormShow();
    // The library's definitions count as changed.
    void FormClose();
    void ListBoxRecordFiltClick();
    void ButtonAddSelectClick();
    // Puts the memo's filter on Tabledoc.
    void ExeBtnClick();
    void ButtonSaveSelectClick();
    void ButtonDelSelectClick();
    void ButtonImportFiltClick();
    // The chosen filter name, empty when none.
    QString ChosenName() const;

protected:
    void ConditionEnded(bool ended) override;
};

class TFormFieldFilt : public QDialog {
    Q_OBJECT
public:
    explicit TFormFieldFilt(QWidget* owner = nullptr);
    ~TFormFieldFilt() override;

    QListWidget* ListBoxFieldFilt = nullptr;  // the filter names
    QListWidget* ListBoxFields2 = nullptr;    // "显示字段": the fields shown, in order
    QListWidget* ListBoxFields1 = nullptr;    // "待选字段": the other fields
    QPushButton* ButtonAdd = nullptr;         // "增加"
    QPushButton* ButtonRemove = nullptr;      // "移去"
    QPushButton* ButtonAddSelect = nullptr;   // "增加筛选"
    QPushButton* ButtonSaveSelect = nullptr;  // "保存筛选", enabled when the lists change
    QPushButton* ButtonDelSelect = nullptr;   // "删除筛选"
    QPushButton* ExeBtn = nullptr;            // "执行筛选"

    void FormShow();
    // The library's definitions count as changed.
    void FormClose();
    void ListBoxFieldFiltClick();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonAddSelectClick();
    void ButtonSaveSelectClick();
    void ButtonDelSelectClick();
    // The master grid shows the fields of ListBoxFields2.
    void ExeBtnClick();
    QString ChosenName() const;
};

class TFormRecFiltTemp : public TFilterConditionDialog {
    Q_OBJECT
public:
    explicit TFormRecFiltTemp(QWidget* owner = nullptr);
    ~TFormRecFiltTemp() override;

    QPushButton* ExeBtn = nullptr;  // "应用筛选", enabled once the filter is complete

    void FormShow();
    void FormClose() {}
    // The current record's value of the chosen field becomes the value.
    void FieldCombChange();
    // Puts the memo's filter on Tabledoc (replacing any) and closes.
    void ExeBtnClick();

protected:
    void ConditionEnded(bool ended) override;
};

class MainFrame;
// The row of the main window's setup table: the editors' menu items and
// buttons on the node data page and the tool bar.
void SetupDataEditorCommands(MainFrame& form);

extern TFormFieldOption* FormFieldOption;
extern TFormRecFilt* FormRecFilt;
extern TFormFieldFilt* FormFieldFilt;
extern TFormRecFiltTemp* FormRecFiltTemp;
