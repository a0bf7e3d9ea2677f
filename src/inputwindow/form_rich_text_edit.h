#pragma once
// TFormRichTextEdit ("Rich编辑器", global FormRichTextEdit): the rich-text
// editor of the input window's rich-text boxes. It edits the field of the
// input window's current help control (CurEditControl) in its own box, bound
// to the same field, with a tool bar for the character and paragraph
// attributes, a ruler with the paragraph's indent marks and a status bar with
// the caret position and the modified mark. Created for each opening with the
// input window as owner; it releases itself when it closes.
#include <QDialog>
#include <QPointer>
#include <QTextCharFormat>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QToolBar;
class QToolButton;
class TControl;
class TDBRichEditView;
class TFormInput;

class TFormRichTextEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormRichTextEdit(TFormInput* owner);
    ~TFormRichTextEdit() override;

    TDBRichEditView* Editor = nullptr;
    QToolBar* StandardToolBar = nullptr;
    QComboBox* ColorBoxFont = nullptr;  // "字体颜色"
    QComboBox* FontName = nullptr;      // "字体名称"
    QSpinBox* FontSize = nullptr;       // "字体大小"
    QToolButton* BoldButton = nullptr;       // "加粗"
    QToolButton* ItalicButton = nullptr;     // "斜体"
    QToolButton* UnderlineButton = nullptr;  // "下划线"
    QToolButton* LeftAlign = nullptr;    // "左对齐", tag 0
    QToolButton* CenterAlign = nullptr;  // "居中", tag 2
    QToolButton* RightAlign = nullptr;   // "A右对齐", tag 1
    QToolButton* BulletsButton = nullptr;  // "项目符号"
    QLabel* Ruler = nullptr;
    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;
    QPushButton* Button1 = nullptr;  // "确定"
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    // The tool bar is being refreshed from the text.
    bool Updating = false;

    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void Button1Click();
    void EditorChange();
    void EditorSelectionChange();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void LeftAlignClick();
    void CenterAlignClick();
    void RightAlignClick();
    void BulletsButtonClick();
    void ColorBoxFontChange();

    // The attributes the tool bar shows and changes: the selection's when
    // text is selected, else those new text gets.
    QTextCharFormat CurrentAttributes() const;
    void FillFontNames();
    void SetupRuler();
    void SetEditorMargins();
    void ShowCaretPosition();
    void ShowModified();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setAlignment(int tag);
    QPointer<TFormInput> input_;
    QPointer<TControl> control_;
    bool closed_ = false;
};

// The open rich-text editor, nullptr when none is open.
extern TFormRichTextEdit* FormRichTextEdit;
