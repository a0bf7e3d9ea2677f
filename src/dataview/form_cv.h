#pragma once
// The calculation and validation rule editor TFormCV ("记录计算与验证",
// global FormCV): the formula rules of the current node's master data, the
// calculation lines "Target=Expression" of Template.RecC and the validation
// lines "Name-Condition" of Template.RecV. Every change is written to the
// node's row at once and the main window's rule lists are read again, so the
// rules apply to the next save.
//
// The validation builder offers what the rule evaluator can judge: the
// number fields of the data and the comparisons ">=", "<=", "=", ">", "<".
#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TFormCV : public QDialog {
    Q_OBJECT
public:
    explicit TFormCV(QWidget* owner = nullptr);
    ~TFormCV() override;

    QTabWidget* PageControl = nullptr;  // tabs at the bottom
    QWidget* TabSheetCalc = nullptr;    // "记录计算设定"
    QWidget* TabSheetValid = nullptr;   // "记录验证设定"

    QComboBox* ComboBoxFields = nullptr;    // "当前字段": the target
    QPlainTextEdit* MemoCompExp = nullptr;  // "计算公式"
    QListWidget* ListBoxFields = nullptr;   // "待选字段"
    QListWidget* ListBoxOption = nullptr;   // "待选操作"
    QPushButton* ButtonSaveExp = nullptr;   // "保存公式"
    QPushButton* ButtonDelExp = nullptr;    // "删除公式"

    QComboBox* FieldComb = nullptr;            // the number fields of Tabledoc
    QComboBox* RelativeComb = nullptr;         // the comparisons the evaluator judges
    QComboBox* VariableComb = nullptr;         // a value, typed
    QListWidget* ListBoxRecordFilt = nullptr;  // the names of the validation lines
    QPlainTextEdit* SQLMemo = nullptr;         // the condition of the chosen name
    QPushButton* ButtonAddFilt = nullptr;      // "添加条件"
    QPushButton* ButtonAddSelect = nullptr;    // "增加验证"
    QPushButton* ButtonSaveSelect = nullptr;   // "保存验证"
    QPushButton* ButtonDelSelect = nullptr;    // "删除验证"

    // The window's own copies of the two rule lists.
    QStringList CalcLines;
    QStringList ValidLines;

    void FormShow();
    void FormClose();
    void ComboBoxFieldsClick();
    void ListBoxFieldsDblClick();
    void ListBoxOptionDblClick();
    void ButtonSaveExpClick();
    void ButtonDelExpClick();
    void ListBoxRecordFiltClick();
    void SQLMemoChange();
    void ConditionCombsChange();
    void ButtonAddFiltClick();
    void ButtonAddSelectClick();
    void ButtonSaveSelectClick();
    void ButtonDelSelectClick();

private:
    // Writes both lists into the node's row and reads the rules again.
    void storeLists();
    QString chosenRuleName() const;
    bool loadingMemo_ = false;
};

extern TFormCV* FormCV;

// The comparisons a validation rule may use, as the rule evaluator judges them.
const QStringList& ValidationOperators();
