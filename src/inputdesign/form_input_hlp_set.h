#pragma once
// TFormInputHlpSet ("辅助录入设置", global FormInputHlpSet): the input help of
// the designer's selected edit. The help source is a table of the node's
// connection or a statement (tried with "▼", its parameters bound from the
// open records); the key field goes into the edit's field, the checked
// fields are shown in the help list, and the replacement grid names which
// help field is copied into each field of the edit's data set. OK writes the
// edit's root of the design's input-help tree: the expression form
// ("支持计算公式", image index 1, no children) or the help-list form with
// its four positional children (source, key field, "ShowFields",
// "RepFields"); a statement source is always kept as a ":SQL" node.
#include "inputdesign/help_source.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTableWidget;
class TCodeEditor;
class TControl;
class TDataSet;
class TFormInputDesign;
class TTreeNode;

class TFormInputHlpSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormInputHlpSet(TFormInputDesign* designer);
    ~TFormInputHlpSet() override;

    QComboBox* ComboBoxSelTable = nullptr;   // "筛选信息表:"
    TCodeEditor* EditSQL = nullptr;        // "SQL语句:"
    QPushButton* ButtonUseSQL = nullptr;     // "▼"
    QComboBox* ComboBoxSelField = nullptr;   // "推测字段："
    QListWidget* CheckListBoxFields = nullptr;  // "附带字段："
    QTableWidget* StringGridFieldsRep = nullptr;  // "字段替换关系(推测字段除外)："
    QComboBox* ComboBoxFieldsRep = nullptr;
    QCheckBox* CheckBoxExpTran = nullptr;    // "支持计算公式"
    QPushButton* ButtonRemoveHlp = nullptr;  // "撤销辅助"
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void FormCreate();
    void FormShow();
    void ComboBoxSelTableDropDown();
    void ComboBoxSelTableChange();
    void ButtonUseSQLClick();
    void ComboBoxSelFieldChange();
    void ComboBoxFieldsRepDropDown();
    void ComboBoxFieldsRepChange();
    void StringGridFieldsRepSelectCell(int Col, int Row);
    void ButtonRemoveHlpClick();
    void ButtonOkClick();
    void ButtonCancelClick();

    // The help target: the selected TDBEdit or TDBComboBox, else nullptr.
    TControl* Target() const;
    // The target's data set (Tabledoc when its data source has none).
    TDataSet* TargetDataSet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillFields(const QStringList& names);
    void placeRepCombo();
    QStringList checkedFields() const;

    TFormInputDesign* designer_;
    int repCol_ = 1;
    int repRow_ = 1;
    bool filling_ = false;
};

// The open dialog, nullptr when none is open.
extern TFormInputHlpSet* FormInputHlpSet;
