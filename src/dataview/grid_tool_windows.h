#pragma once
// The small windows of the grid tools: the sequence fill TFormSequence
// ("序列填充", global FormSequence), the column choice TFormGridColSelect
// ("列显示临时设置", global FormGridColSelect) and the choice of the grid to
// print TOKRightDlgGridPrint ("选择打印的内容", global OKRightDlgGridPrint).
// Each is modal and releases itself when it closes.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TDataSet;

class TFormSequence : public QDialog {
    Q_OBJECT
public:
    explicit TFormSequence(QWidget* owner = nullptr);
    ~TFormSequence() override;

    QComboBox* ComboBoxDataSet = nullptr;   // "数据源："
    QComboBox* ComboBoxField = nullptr;     // "填充字段："
    QLineEdit* LabeledEditCsz = nullptr;    // "初始值："
    QLineEdit* LabeledEditBcz = nullptr;    // "步长值："
    QLineEdit* LabeledEditZzz = nullptr;    // "终止值(空值为无限制)："
    QCheckBox* CheckBoxGdws = nullptr;      // "固定位数(前导零值)"
    QSpinBox* SpinEditWs = nullptr;         // "位数："
    QLineEdit* LabeledEditLeftString = nullptr;   // "序列前缀字符串："
    QLineEdit* LabeledEditRightString = nullptr;  // "序列后缀字符串："
    QCheckBox* CheckBoxXhtc = nullptr;      // "根据字段内容变化进行循环填充"
    QGroupBox* GroupBoxXxSet = nullptr;     // "循环填充设置"
    QListWidget* ListBoxFields1 = nullptr;  // "待选字段:"
    QListWidget* ListBoxFields2 = nullptr;  // "比对字段:"
    QPushButton* ButtonAdd = nullptr;       // "<--"
    QPushButton* ButtonRemove = nullptr;    // "-->"
    QCheckBox* CheckBoxNr = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonOK = nullptr;        // "开始填充"
    QPushButton* ButtonCancel = nullptr;    // "关闭"

    void FormShow();
    void FormClose() {}
    void ComboBoxDataSetChange();
    void CheckBoxXhtcClick();
    void CheckBoxGdwsClick();
    void ButtonAddClick();
    void ButtonRemoveClick();
    // Fills; closes the window unless the end value stopped the fill. Errors
    // reach the caller.
    void ButtonOKClick();
    // The chosen data set (nullptr when none).
    TDataSet* ChosenDataSet() const;
};

class TFormGridColSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormGridColSelect(QWidget* owner = nullptr);
    ~TFormGridColSelect() override;

    QListWidget* CheckListBoxFileds = nullptr;
    QPushButton* ButtonOK = nullptr;      // "确　　定"
    QPushButton* ButtonCancel = nullptr;  // "取　　消"

    void FormShow();
    void FormClose() {}
    void ButtonOKClick();
};

class TOKRightDlgGridPrint : public QDialog {
    Q_OBJECT
public:
    explicit TOKRightDlgGridPrint(QWidget* owner = nullptr);
    ~TOKRightDlgGridPrint() override;

    QListWidget* ListBox1 = nullptr;      // "(主表)" and the detail pages
    QPushButton* OKBtn = nullptr;         // "确定"
    QPushButton* CancelBtn = nullptr;     // "取消"

    void FormShow() {}
    void FormClose() {}
    void OKBtnClick();
    void CancelBtnClick();
};

extern TFormSequence* FormSequence;
extern TFormGridColSelect* FormGridColSelect;
extern TOKRightDlgGridPrint* OKRightDlgGridPrint;
