#pragma once
// TFormEditControSetup ("录入面板设置", global FormEditControSetup): the
// settings of an input window design that belong to no one control: the
// design surface (size, bevels, border, colour, font, background picture, web
// page, open and close scripts), the repeated-record control grid, the page
// control and its pages, and a bevel and border style applied to the selected
// or to every data control. Every edit acts at once on the open designer's
// design; there is no cancel.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class TDBGridEh;
class TDataSet;
class TDataSource;
class TComponent;
class TControl;
class TFormInputDesign;
class DesignPanelSettings;

class TFormEditControSetup : public QDialog {
    Q_OBJECT
public:
    explicit TFormEditControSetup(TFormInputDesign* designer);
    ~TFormEditControSetup() override;

    // Surface: the panel's own settings (PanelSettings) and its web page and scripts.
    DesignPanelSettings* PanelSettings = nullptr;
    QCheckBox* CheckBoxPanelAutoSize = nullptr;  // "自动大小"
    QLineEdit* MaskEditPanelWidth = nullptr;
    QLineEdit* MaskEditPanelHeight = nullptr;
    QComboBox* ComboBoxBevelInner = nullptr;
    QComboBox* ComboBoxBevelOuter = nullptr;
    QLineEdit* MaskEditBevelWidth = nullptr;   // "斜面宽度"
    QLineEdit* MaskEditBorderWidth = nullptr;  // "边框宽度"
    QComboBox* ComboBoxBorderType = nullptr;
    QPushButton* ButtonPaneColor = nullptr;  // "面板颜色"
    QPushButton* ButtonFont = nullptr;       // "字体"
    QPushButton* ButtonInsBackPic = nullptr;  // "背景"
    QPushButton* Buttonhtml = nullptr;        // "网页"
    QCheckBox* CheckBoxWebVisible = nullptr;  // "网页可见"
    QCheckBox* CheckBoxDesgin = nullptr;      // "网页开发状态"
    QPushButton* ButtonOpenExe = nullptr;     // "窗口打开执行脚本"
    QPushButton* ButtonCloseExe = nullptr;    // "窗口关闭执行脚本"

    // Control grid
    QCheckBox* CheckBoxSHowDBCtrlGrid = nullptr;  // "多记录编辑方式"
    QLineEdit* MaskEditGridTop = nullptr;
    QLineEdit* MaskEditGridLeft = nullptr;
    QLineEdit* MaskEditGridWidth = nullptr;
    QLineEdit* MaskEditridHeight = nullptr;
    QLineEdit* MaskEditGridRows = nullptr;
    QLineEdit* MaskEditGridCols = nullptr;
    QComboBox* ComboBoxDBCtrlGridDataset = nullptr;  // "数据源："
    QPushButton* ButtonInsertPic = nullptr;          // "导入行背景"

    // Pages
    QCheckBox* CheckBoxUsePageControl = nullptr;  // "使用多页控制"
    QLineEdit* MaskEditPagesTop = nullptr;
    QLineEdit* MaskEditPagesLeft = nullptr;
    QLineEdit* MaskEditPagesWidth = nullptr;
    QLineEdit* MaskEditPagesHight = nullptr;
    QComboBox* ComboBoxPagesStyle = nullptr;
    QComboBox* ComboBoxTabPosition = nullptr;
    QListWidget* ListBoxSheets = nullptr;  // "页列表："
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonDel = nullptr;
    QPushButton* ButtonReName = nullptr;
    QPushButton* ButtonUp = nullptr;
    QPushButton* ButtonDown = nullptr;

    // Control style ("界面控件风格设置")
    QCheckBox* CheckBoxLeft = nullptr;
    QCheckBox* CheckBoxRight = nullptr;
    QCheckBox* CheckBoxTop = nullptr;
    QCheckBox* CheckBoxBottom = nullptr;
    QComboBox* ComboBoxControlsBevelInner = nullptr;
    QComboBox* ComboBoxControlsBevelOuter = nullptr;
    QComboBox* ComboBoxControlsBevelKinde = nullptr;
    QLineEdit* LabeledEditControlsBevelWidth = nullptr;
    QComboBox* ComboBoxControlsBorderType = nullptr;
    QCheckBox* CheckBoxTransparent = nullptr;
    QPushButton* ButtonApplyCurControl = nullptr;   // "应用选定控件"
    QPushButton* ButtonApplyAllControls = nullptr;  // "应用全部控件"

    // Field import ("自动导入表格字段")
    QComboBox* ComboBoxDataSet = nullptr;  // "数据源："
    QListWidget* CheckListBoxFieldsSelect = nullptr;  // "待选字段列表："
    QCheckBox* CheckBoxHasLabel = nullptr;   // "包含字段名标签"
    QCheckBox* CheckBoxHasBorder = nullptr;  // "控制带边框"
    QCheckBox* CheckBoxHasShape = nullptr;   // "控制表格环绕"
    QCheckBox* CheckBoxFromGrid = nullptr;   // "表格顺序"
    QComboBox* ComboBoxPostion = nullptr;    // "(主面板)" or a page caption
    QLineEdit* MaskEditControlTop = nullptr;
    QLineEdit* MaskEditControlLeft = nullptr;
    QLineEdit* MaskEditControlCol = nullptr;
    QLineEdit* MaskEditControlRow = nullptr;
    QCheckBox* CheckBoxCols = nullptr;  // "指定列数"
    QSpinBox* SpinEditCols = nullptr;
    QPushButton* ButtonFieldsImport = nullptr;  // "开始导入"

    QPushButton* OKBtn = nullptr;

    void FormShow();
    void FormActivate();

    // "InputForm" + class name + the smallest free number among the page control's components.
    QString GetControlName(const QString& ClassName, const TComponent* PageControl) const;

    void CheckBoxPanelAutoSizeClick();
    void ButtonPaneColorClick();
    void ButtonFontClick();
    void ButtonInsBackPicClick();
    void ButtonInsertPicClick();
    void ButtonhtmlClick();
    void CheckBoxWebVisibleClick();
    void CheckBoxDesginClick();
    void ButtonOpenExeClick();
    void ButtonCloseExeClick();
    void CheckBoxSHowDBCtrlGridClick();
    void ComboBoxDBCtrlGridDatasetEnter();
    void ComboBoxDBCtrlGridDatasetChange();
    void CheckBoxUsePageControlClick();
    void ComboBoxPagesStyleChange();
    void ComboBoxTabPositionChange();
    void ComboBoxBevelInnerChange();
    void ComboBoxBevelOuterChange();
    void ComboBoxBorderTypeChange();
    void ButtonAddClick();
    void ButtonDelClick();
    void ButtonReNameClick();
    void ButtonUpClick();
    void ButtonDownClick();
    // Styles one data control from the style group.
    void WinControlSet(TControl* Control);
    void ButtonApplyCurControlClick();
    void ButtonApplyAllControlsClick();

    // Field import.
    void CheckBoxFromGridClick();
    void ComboBoxPostionChange();
    void ButtonFieldsImportClick();
    // The main window's grid over the chosen data set, or nullptr.
    TDBGridEh* ReferenceGrid() const;

    // Applies a number edit's value when it was changed since the dialog opened.
    void NumberEditExit(QLineEdit* edit);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void fillSheets();
    void showWebState();
    TControl* selectedPage() const;
    void movePage(int by);
    void styleOne(TControl* control);
    void buildImportPage(class QTabWidget* tabs);
    void fillImportLists();
    TDataSet* importDataSet() const;
    TDataSource* importDataSource() const;

    TFormInputDesign* designer_;
    bool filling_ = false;
};

// The open settings dialog, nullptr when none is open.
extern TFormEditControSetup* FormEditControSetup;
