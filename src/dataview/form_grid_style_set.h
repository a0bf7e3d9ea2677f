#pragma once
// The grid appearance dialog TFormGridStyleSet ("表格界面设置", global
// FormGridStyleSet): the look of the open node's main grid and of each detail
// grid: options, colours, fonts, sizes, footer rows, and per column its
// colour, width, caption, fonts, masks and footer cells.
//
// Every change is written at once into the node's grid-style tree
// (TMainForm::TreeDBGridPro) through the main window's accessors, under the
// main window's current field filter (GridViewName), and the edited grid then
// shows what the tree holds. "确定" stores the tree in Template.TreeDBGridPro;
// "取消" and the title-bar close open the node again, which drops the
// changes. Every way of closing marks the library as changed.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TColumnEh;
class TDBGridEh;
class TDBNavigator;
class MainFrame;
class CurrentNode;

class TFormGridStyleSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormGridStyleSet(QWidget* owner = nullptr);
    ~TFormGridStyleSet() override;

    QComboBox* ComboBoxDataSet = nullptr;   // "表格："
    QTabWidget* PageControlGridStyleSet = nullptr;
    // "表格属性"
    QCheckBox* CheckBoxDBGridVisible = nullptr;   // "表格显示可见"
    QCheckBox* CheckBoxGridBorder = nullptr;      // "表格边框显示"
    QCheckBox* CheckBoxShowNo = nullptr;          // "显示记录序号"
    QCheckBox* CheckBoxShowColLines = nullptr;    // "显示列线"
    QCheckBox* CheckBoxShowRowLines = nullptr;    // "显示行线"
    QCheckBox* CheckBoxDBGridReadOnly = nullptr;  // "信息内容只读"
    QCheckBox* CheckBoxConfirmDelete = nullptr;   // "记录删除时确认"
    QCheckBox* CheckBoxMultTitle = nullptr;       // "多行标题"
    QSpinBox* SpinEditTitleHeight = nullptr;      // "单行标题行高"
    QSpinBox* SpinEditTitleLines = nullptr;       // "标题行行数"
    QSpinBox* SpinEditRowHeight = nullptr;        // "表格行高"
    QSpinBox* SpinEditFooterRowCount = nullptr;   // "汇总区行数"
    QSpinBox* SpinEditFrozenCols = nullptr;       // "冻结列数" (hidden, edits nothing)
    QLabel* PanelGridFont = nullptr;        // "表格字体"
    QLabel* PanelGridTitleFont = nullptr;   // "标题字体"
    QLabel* PanelFooterFont = nullptr;      // "汇总区字体"
    QLabel* PanelGridColor = nullptr;       // "表格颜色"
    QLabel* PanelGridFixedColor = nullptr;  // "固定项颜色"
    QLabel* PanelEvenRowColor = nullptr;    // beside the caption "奇数行颜色"
    QLabel* PanelOddRowColor = nullptr;     // beside the caption "偶数行颜色"
    QLabel* PanelFooterColor = nullptr;     // "汇总区颜色"
    // "列属性"
    QComboBox* FieldComb = nullptr;               // "当前设定列(字段):"
    QPushButton* ButtonColColor = nullptr;        // "列颜色"
    QPushButton* ButtonTitleColor = nullptr;      // "标题颜色"
    QCheckBox* CheckBoxColReadOnly = nullptr;     // "列内容只读"
    QLineEdit* EditColWidth = nullptr;            // "列宽度"
    QLineEdit* EditColCaption = nullptr;          // "列标题:"
    QLineEdit* EditMask = nullptr;                // "编辑格式"
    QLineEdit* EditMaskDisp = nullptr;            // "显示格式"
    QPushButton* ButtonColFont = nullptr;         // "当前列字体属性"
    QPushButton* ButtonColTitleFont = nullptr;    // "当前列标题字体属性"
    QPushButton* ButtonColProReset = nullptr;     // "取消当前列属性设置"
    QGroupBox* GroupBoxFooters = nullptr;         // "汇总区设置"
    QComboBox* ComboBoxFooterRowNo = nullptr;     // "行次"
    QComboBox* ComboBoxValueType = nullptr;       // "信息类型"
    QLineEdit* EditStringValue = nullptr;
    QLineEdit* EditFootersEditMaskDisp = nullptr; // "显示格式"
    QCheckBox* CheckBoxEndEllipsis = nullptr;     // "省略显示"
    QCheckBox* CheckBoxWordWrap = nullptr;        // "自动换行（绕排）"
    QComboBox* ComboBoxFootersAlignment = nullptr;  // "排列方向"
    QLabel* PanelFootersFont = nullptr;           // "字体属性"
    QLabel* ShapeFootersColor = nullptr;          // "颜色"
    QComboBox* ComboBoxSepcFieldName = nullptr;   // "参照其它字段"
    QPushButton* ButtonOK = nullptr;              // "确定"
    QPushButton* ButtonCancel = nullptr;          // "取消"

    // The edited grid and its navigator (may be absent).
    TDBGridEh* Grid = nullptr;
    TDBNavigator* Navigator = nullptr;

    void FormShow();
    void FormClose();
    void ComboBoxDataSetChange();
    void ReadCurDbGridPro();
    // Grid-level handlers.
    void CheckBoxDBGridVisibleClick();
    void CheckBoxGridBorderClick();
    void CheckBoxShowNoClick();
    void CheckBoxShowColLinesClick();
    void CheckBoxShowRowLinesClick();
    void CheckBoxDBGridReadOnlyClick();
    void CheckBoxConfirmDeleteClick();
    void CheckBoxMultTitleClick();
    void SpinEditTitleHeightChange();
    void SpinEditTitleLinesChange();
    void SpinEditRowHeightChange();
    void SpinEditFooterRowCountChange();
    void PanelGridColorMouseUp();
    void PanelGridFixedColorMouseUp();
    void PanelEvenRowColorMouseUp();
    void PanelOddRowColorMouseUp();
    void PanelFooterColorMouseUp();
    void PanelGridFontClick();
    void PanelGridTitleFontClick();
    void PanelFooterFontClick();
    // Column handlers.
    TColumnEh* FindMainGridCurCol() const;
    void FieldCombChange();
    void ButtonColColorClick();
    void CheckBoxColReadOnlyClick();
    void EditColWidthChange();
    void ButtonTitleColorClick();
    void EditColCaptionChange();
    void EditMaskExit();
    void EditMaskDispChange();
    void ButtonColFontClick();
    void ButtonColTitleFontClick();
    void ButtonColProResetClick();
    // Footer handlers.
    void ComboBoxFooterRowNoChange();
    void ComboBoxValueTypeChange();
    void EditStringValueChange();
    void EditFootersEditMaskDispChange();
    void CheckBoxEndEllipsisClick();
    void CheckBoxWordWrapClick();
    void ComboBoxFootersAlignmentChange();
    void PanelFootersFontClick();
    void ShapeFootersColorMouseUp();
    void ComboBoxSepcFieldNameChange();
    void ButtonOKClick();
    void ButtonCancelClick();

    // The settings address: the grid's name ("(主表)" or the detail table's)
    // and the view (the main window's field filter, or "Default").
    QString GridName() const;
    QString ViewName() const;

    // The edited grid shows again what the tree holds for it.
    void ApplyLook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A grid-wide colour picked from the grid's colour (`fallback` when it
    // has none), written through `setter` and shown on `shape`.
    void pickGridColor(QLabel* shape, QColor (TDBGridEh::*live)() const, qint32 fallback,
                       void (CurrentNode::*setter)(const QString&, const QString&, int));
    void fillFooterRow();
    int footerRow() const;
    QString fieldName() const;
    bool reading_ = false;
    bool closed_ = false;
};

extern TFormGridStyleSet* FormGridStyleSet;
