#pragma once
// TFormRichEdit ("报表格式文档编辑", global FormRichEdit): the editor of the
// formatted text of the report designer's selected rich-text object. Fonts,
// sizes, styles, alignment, bullets and the paragraph indents of a ruler;
// "插入字段" puts a field placeholder "{[name]}" at the cursor; "保存" writes
// the text (RTF) into the object's lines. Closing with unsaved changes asks.
#include <QDialog>
#include <QTextCharFormat>

class DropDownComboBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QStatusBar;
class QTextEdit;
class QToolButton;
class TControl;
class TFormQRDesign;

class TFormRichEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormRichEdit(QWidget* owner);  // the report designer
    ~TFormRichEdit() override;

    QLabel* Ruler = nullptr;
    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;
    QTextEdit* Editor = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    QToolButton* SaveButton = nullptr;            // "保存"
    DropDownComboBox* ComboBoxDataField = nullptr;  // "插入字段"
    QComboBox* FontName = nullptr;                // "字体名称"
    QSpinBox* FontSize = nullptr;                 // "字体大小" (with its spin buttons)
    QToolButton* BoldButton = nullptr;            // "粗体"
    QToolButton* ItalicButton = nullptr;          // "斜体"
    QToolButton* UnderlineButton = nullptr;       // "下划线"
    QToolButton* LeftAlign = nullptr;             // "左对齐", tag 0
    QToolButton* CenterAlign = nullptr;           // "居中", tag 2
    QToolButton* RightAlign = nullptr;            // "右对齐", tag 1
    QToolButton* BulletsButton = nullptr;         // "项目符号"
    // While set the style, font, size, alignment and bullet controls do not act.
    bool Updating = false;

    void FormCreate();
    void FormShow();
    // Asks "保存改变到报表吗?" when the text changed; false keeps the window open.
    bool FormCloseQuery();
    void FormClose();
    // The keyboard follows the chosen input method.
    void FormActivate();
    void FileSave();
    void SelectionChange();
    void ComboBoxDataFieldEnter();
    void ComboBoxDataFieldChange();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void AlignButtonClick(int tag);
    void BulletsButtonClick();
    // A ruler marker dropped at its place (pointer `offset` within it).
    void MarkerDropped(QLabel* marker, int offset);
    QTextCharFormat CurrentAttributes() const;
    // The look of new text: the class library's "MS Sans Serif" at its
    // default 8 points. Where that face is not installed (it is a Windows
    // face) the desktop's own dialog face stands in for it, so new text is
    // shown and stored in a face this system has.
    static QFont DefaultTextFont();

protected:
    bool event(QEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A dropped file is not opened; with unsaved changes it asks the closing
    // question first, and Cancel refuses the drop.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TControl* selected() const;
    void showModified();

    TFormQRDesign* designer_;
    int dragOffset_ = -1;  // the pointer within the marker being dragged; -1: none
    bool closeAnswered_ = false;
};

extern TFormRichEdit* FormRichEdit;

// Created with the designer as owner, shown modally and released.
void ShowFormRichEdit(TFormQRDesign* designer);
