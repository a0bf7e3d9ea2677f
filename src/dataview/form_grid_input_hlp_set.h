#pragma once
// The input-help dialog of the main grid TFormGridInputHlpSet ("辅助录入设置",
// global FormGridInputHlpSet). It edits the open node's input-help tree
// (TMainForm::TreeInputHelp, stored in Template.InputHlp) and its pick lists
// (the lines of Template.SelHelp).
//
// The input-help tree, by field: one top-level node per field with help (the
// field saved last comes first), with four children in this order: the
// source (a table name, or ":SQL" naming an SQLList row), the help field,
// "ShowFields" (the source fields shown in the pick list) and "RepFields"
// (every field of the node's data, each with one child: the source field it
// receives, or an empty text).
//
// Pick lists are lines "<field>-<item>;<item>;...;". The dialog keeps its
// changes (SQLList rows included) until "确定" writes them all with the node
// row; "取消" and the title-bar close leave the node as it was stored.
#include <QDialog>
#include <QStringList>

class DropDownComboBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TCodeEditor;
class TInputHelpSourcePanel;

class TFormGridInputHlpSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormGridInputHlpSet(QWidget* owner = nullptr);
    ~TFormGridInputHlpSet() override;

    // "选择辅助"
    DropDownComboBox* ComboBoxSelHlpField = nullptr;  // "辅助字段:"
    QPlainTextEdit* MemoSelItems = nullptr;           // "可选值(每行一个值):"
    // "表格辅助"
    QComboBox* ComboBoxHlpField = nullptr;            // "辅助字段:"
    TInputHelpSourcePanel* Panel = nullptr;
    // The panel's controls under their own names.
    QComboBox* ComboBoxSelTable = nullptr;
    TCodeEditor* EditSQL = nullptr;
    QPushButton* ButtonUseSQL = nullptr;
    QComboBox* ComboBoxSelField = nullptr;
    QListWidget* CheckListBoxFields = nullptr;
    QTableWidget* StringGridFieldsRep = nullptr;
    DropDownComboBox* ComboBoxFieldsRep = nullptr;
    QPushButton* ButtonSaveCurFieldHlp = nullptr;
    QPushButton* ButtonRemoveHlp = nullptr;
    QPushButton* ButtonOk = nullptr;      // "确定"
    QPushButton* ButtonCancel = nullptr;  // "取消"

    // The pick-list lines as the dialog holds them (written on "确定").
    QStringList SelHelpLines;

    void FormCreate();
    void FormShow();
    void FormClose();
    void ComboBoxHlpFieldChange();
    void ComboBoxSelTableChange();
    void ButtonUseSQLClick();
    void ButtonSaveCurFieldHlpClick();
    void ButtonRemoveHlpClick();
    void ComboBoxSelHlpFieldChange();
    // Writes the pick list of the field chosen so far; false (after a
    // message) when a value holds ";", which the line format cannot keep.
    bool ComboBoxSelHlpFieldDropDown();
    void ButtonOkClick();
    void ButtonCancelClick();

private:
    // The line of pickField_ into SelHelpLines; `warn` shows why a value
    // holding ";" is refused.
    bool writePickList(bool warn);

    QString pickField_;         // the field whose pick list the memo shows
    bool pickRefused_ = false;  // the last drop-down refused the list and said so
    bool saved_ = false;
};

extern TFormGridInputHlpSet* FormGridInputHlpSet;
