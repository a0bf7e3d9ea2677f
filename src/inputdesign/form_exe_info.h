#pragma once
// TFormExeInfo ("功能代码生成器", global FormExeInfo): builds the command link
// of a designed button: a link to a node of the information tree or to one
// of its input windows, reports or charts, or the opening of an outside file
// or program. OK hands the text to the designer's function-code row.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormInputDesign;

// The command link of a tree node: image index 7 or less an information
// node ("@T:" id ":G"); 8, 9 and 10 an input window, report or chart of the
// parent node ("@T:" parent ":I:" id, ":R:", ":D:"); above 10 "@T:" and the
// node's data value.
QString ExeInfoCommandOfNode(int imageIndex, int nodeData, int parentData);
// The link that opens an outside file or program.
QString ExeInfoCommandOfFile(const QString& name);

class TFormExeInfo : public QDialog {
    Q_OBJECT
public:
    // `owner` is the designer whose button the link is for.
    explicit TFormExeInfo(QWidget* owner);
    ~TFormExeInfo() override;

    QGroupBox* RadioGroupFunction = nullptr;  // "功能类型"
    QRadioButton* RadioInternal = nullptr;    // "执行内部功能"
    QRadioButton* RadioExternal = nullptr;    // "执行外部程序/打开外部文件"
    QTreeWidget* TreeTemplate = nullptr;
    QLineEdit* EditOpen = nullptr;
    QPushButton* ButtonOpen = nullptr;
    QLineEdit* EditFunctionInfo = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

    void FormCreate() {}
    void FormShow();
    void FormClose() {}
    // 0: an internal link, 1: an outside file or program.
    int FunctionIndex() const;
    void SetFunctionIndex(int index);
    void RadioGroupFunctionClick();
    void TreeTemplateChange();
    void ButtonOpenClick();
    void EditOpenChange();
    void ButtonOKClick();
    void ButtonCancelClick();
    QString SetExeInfo();

private:
    TFormInputDesign* designer_;
};

extern TFormExeInfo* FormExeInfo;

// Creates the builder for the designer (when none is open), shows it
// modally and releases it.
void ShowExeInfo(TFormInputDesign* designer);
