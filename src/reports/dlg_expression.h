#pragma once
// TDlgExpression ("构建表达式", global DlgExpression): the expression of the
// report designer's selected expression object (TQRExpr, in the small memo)
// or the lines of its expression memo (TQRExprMemo, in the large memo), with
// lists that insert a field of the node's master data set, a function
// template or a report variable at the cursor; "确定" writes the text back.
#include <QDialog>
#include <QStringList>

class DropDownComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TControl;
class TFormQRDesign;

// The function templates the builder offers, in order (inserted as they
// stand, the placeholders in angle brackets included).
const QStringList& ExpressionFunctionTemplates();
// The report variables, in order.
const QStringList& ExpressionVariables();

class TDlgExpression : public QDialog {
    Q_OBJECT
public:
    explicit TDlgExpression(QWidget* owner);  // the report designer
    ~TDlgExpression() override;

    QPlainTextEdit* EditExpression = nullptr;  // a TQRExpr's expression
    QPlainTextEdit* MemoExpression = nullptr;  // a TQRExprMemo's lines
    QLabel* Label1 = nullptr;                  // "插入字段"
    QLabel* Label2 = nullptr;                  // "插入函数"
    QLabel* Label3 = nullptr;                  // "插入变量"
    DropDownComboBox* ComboBoxDataField = nullptr;
    DropDownComboBox* ComboBoxFunction = nullptr;
    DropDownComboBox* ComboBoxValue = nullptr;
    QPushButton* OKBtn = nullptr;      // "确定"
    QPushButton* CancelBtn = nullptr;  // "取消"

    void FormShow();
    void FormPaint();
    void FormClose() {}
    // The keyboard follows the chosen input method. (The designer's mouse
    // handling rests while this modal dialog is in front.)
    void FormActivate();
    void ComboBoxDataFieldEnter();
    void ComboBoxDataFieldChange();
    void ComboBoxFunctionChange();
    void ComboBoxValueChange();
    void OKBtnClick();
    // Whether the small memo (a TQRExpr's expression) is the one edited.
    bool EditsExpression() const { return expression_; }

protected:
    bool event(QEvent* event) override;

private:
    TControl* selected() const;
    static void insertAtCursor(QPlainTextEdit* memo, const QString& text);

    TFormQRDesign* designer_;
    bool expression_ = false;
};

extern TDlgExpression* DlgExpression;

// Created with the designer as owner, shown modally and released.
void ShowDlgExpression(TFormQRDesign* designer);
