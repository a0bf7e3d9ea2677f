#pragma once
// The node hint editor TFormCurNodeInfo ("提示设置", global FormCurNodeInfo):
// a small word processor over the current node's hint, Template.CurNodeInfo,
// stored as RTF (platform/rtf). It edits the current row of
// DataMdl->TableTemplate directly: showing puts the row into edit, closing
// posts it when the text was changed and cancels the edit when it was not.
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;

// The ruler above the editor: tick marks at the tab stops and three markers
// (first-line, left and right indent of the paragraph at the caret).
class TRulerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRulerPanel(QWidget* parent = nullptr);
    QString Caption;  // tab/"|" pairs drawing the ticks
    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;

protected:
    void paintEvent(class QPaintEvent* event) override;
};

class TFormCurNodeInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormCurNodeInfo(QWidget* owner = nullptr);
    ~TFormCurNodeInfo() override;

    QToolBar* ToolBar = nullptr;
    QComboBox* ColorBoxFont = nullptr;   // "字体颜色"
    QComboBox* FontName = nullptr;       // "字体名称"
    QLineEdit* FontSize = nullptr;       // "字体大小"
    QToolButton* UpDownUp = nullptr;     // the up-down control of FontSize
    QToolButton* UpDownDown = nullptr;
    QToolButton* BoldButton = nullptr;       // "加粗"
    QToolButton* ItalicButton = nullptr;     // "斜体"
    QToolButton* UnderlineButton = nullptr;  // "下划线"
    QToolButton* LeftAlign = nullptr;        // "左对齐", tag 0
    QToolButton* CenterAlign = nullptr;      // "居中", tag 2
    QToolButton* RightAlign = nullptr;       // "A右对齐", tag 1
    QButtonGroup* AlignGroup = nullptr;
    QToolButton* BulletsButton = nullptr;    // "项目符号"
    TRulerPanel* Ruler = nullptr;
    QTextEdit* Editor = nullptr;
    QPushButton* Button1 = nullptr;          // "确定"
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};

    // While set, the tool bar's handlers do nothing.
    bool FUpdating = false;

    void FormCreate();
    void FormShow();
    // Stores a changed hint (or ends the unchanged edit); false when the
    // post failed (reported), and the window then stays open.
    bool FormClose();
    void FormPaint();
    void FormResize();
    void Button1Click();
    void EditorChange();
    void EditorSelectionChange();
    void SelectionChange();
    void RichEditChange();
    void ColorBoxFontChange();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void LeftAlignClick();
    void CenterAlignClick();
    void RightAlignClick();
    void BulletsButtonClick();

    // The colour of a ColorBoxFont entry.
    QColor ColorBoxColor(int index) const;
    // The status text of the caret position: "行: %3d   列: %3d".
    static QString CaretPositionText(int line, int column);

    // Escape closes the window as its close box does.
    void reject() override;

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    // The current text attributes: the selection's, or those of text typed next.
    void mergeCurrentFormat(const QTextCharFormat& format);
    void refreshFromCaret(bool withColor);
    bool closed_ = false;
};

extern TFormCurNodeInfo* FormCurNodeInfo;
