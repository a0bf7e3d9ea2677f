#pragma once
// TFormPPDesignOne ("命令面板设计窗口", global FormPPDesignOne): the editor of
// one command panel, the current row of the panel list's data set. The
// developer loads the panel picture, places function areas, labels, shapes,
// fixed pictures and function buttons on it, edits them in the property pane,
// binds an action to each item in the action pane on the left, sets the
// see-through and semi-transparency options, and saves the panel into the
// row's Pro. It works on the shared design surface (grips, outline drag).
#include "inputdesign/designer_window.h"
#include "params/panel_store.h"

#include <array>
#include <memory>

class DesignSurfaceView;
class DropDownComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QFrame;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TADOTable;

class TFormPPDesignOne : public DesignerWindow {
    Q_OBJECT
public:
    // `panels` is the panel list's data set; the designer edits its current row.
    TFormPPDesignOne(QWidget* owner, TADOTable* panels);
    ~TFormPPDesignOne() override;

    // The creation modes of the tool bar; one is down at a time.
    enum Tool { Select, NewBevel, Label, Shape, FixImage, Button, ToolCount };

    QSplitter* Splitter = nullptr;  // the shell's splitter, the action pane on its left
    std::array<QToolButton*, ToolCount> ToolButtons{};
    QToolButton* SpeedButtonImage = nullptr;        // "背景图形"
    QToolButton* BitBtnLoadDesign = nullptr;        // "重新读入当前面板"
    QToolButton* BitBtnSaveDesign = nullptr;        // "以当前名保存命令面板"
    QToolButton* BitBtnClearDesign = nullptr;       // "清除版面"
    QToolButton* SpeedButtonControlCopy = nullptr;  // "复制当前对象"
    QToolButton* CurControlDel = nullptr;           // "删除"
    QToolButton* BitBtnFront = nullptr;             // "前面"
    QToolButton* BitBtnBack = nullptr;              // "后面"
    QToolButton* BitBtnImageExport = nullptr;       // "保存背景"
    QCheckBox* CheckBoxTrans = nullptr;             // "通透 颜色"
    QFrame* ShapeColor = nullptr;                   // the see-through base colour swatch
    QSpinBox* SpinEditColor = nullptr;              // "阀值"
    QSpinBox* SpinEditAlpha = nullptr;              // "半透明度"
    QMenu* PopupMenuColor = nullptr;
    QAction* MenuPickColor = nullptr;               // "在导航图片中取色"

    // The action pane.
    QGroupBox* RadioGroupFunction = nullptr;  // "功能"
    QButtonGroup* FunctionGroup = nullptr;    // ids are the action codes 0 to 4
    QTabWidget* PageControlAreaSetup = nullptr;
    QWidget* TabSheetWork = nullptr;      // "操作"
    QWidget* TabSheetOptions = nullptr;   // "处理"
    QWidget* TabSheetPanels = nullptr;    // "面板"
    QWidget* TabSheetDataExch = nullptr;  // "交换"
    QWidget* TabSheetMenu = nullptr;      // "菜单"
    QTreeWidget* TreeTemplate = nullptr;
    QGroupBox* RadioGroupType = nullptr;  // "操作"
    QButtonGroup* TypeGroup = nullptr;    // ids are the object kinds 0 to 3
    QComboBox* ComboBoxWorkItem = nullptr;
    QComboBox* ComboBoxOptions = nullptr;
    QComboBox* ComboBoxPanels = nullptr;
    QComboBox* ComboBoxDataExch = nullptr;
    QTreeWidget* TreeViewMenu = nullptr;

    // The design.
    QScrollArea* ScrollBox = nullptr;  // the shell's design area
    PanelParts Parts;
    TControl* PanelPP = nullptr;
    TControl* Image = nullptr;
    TControl* ImageBmp = nullptr;  // the unblended copy of the panel picture (never shown)
    TTreeView* TreePanelPro = nullptr;

    // The property pane (the shell's, filled from this designer's rows).
    QLineEdit* MaskEditLeft = nullptr;        // "左边距"
    QLineEdit* MaskEditTop = nullptr;         // "上边距"
    QLineEdit* MaskEditWidth = nullptr;       // "宽度"
    QLineEdit* MaskEditHeight = nullptr;      // "高度"
    QLineEdit* EditHint = nullptr;            // "提示"
    QComboBox* ComboBoxHideBox = nullptr;     // "隐藏边框"
    QLineEdit* MaskEditCaption = nullptr;     // "标题"
    QComboBox* ComboBoxAlignment = nullptr;   // "文字排列"
    QComboBox* ComboBoxAutoSIze = nullptr;    // "自动大小"
    QComboBox* ComboBoxWordWrap = nullptr;    // "文字绕排"
    QComboBox* ComboBoxTransparent = nullptr; // "透明"
    QPushButton* ButtonFont = nullptr;        // "字体"
    QPushButton* ButtonBrushColor = nullptr;  // "刷子颜色"
    QComboBox* ComboBoxBrushStyle = nullptr;  // "刷子风格"
    QPushButton* ButtonPenColor = nullptr;    // "画笔颜色"
    QComboBox* ComboBoxPenMode = nullptr;     // "画笔方式"
    QComboBox* ComboBoxPenStyle = nullptr;    // "画笔风格"
    QLineEdit* MaskEditPenWidth = nullptr;    // "画笔线条宽度"
    QComboBox* ComboBoxShape = nullptr;       // "形状"
    QPushButton* ButtonColor = nullptr;       // "背景颜色"

    void FormShow();
    // The panel designer leaves the keyboard layout alone.
    void FormActivate() override {}

    void setTool(Tool tool);
    Tool CurrentTool() const { return Tool(PaletteTool()); }
    // A press on the panel (its coordinates): stores a picked colour, places
    // the tool's item, or selects the item there and drags its outline.
    void ImageMouseDown(Qt::MouseButton button, int X, int Y);
    // The pointer over the panel: in colour-pick mode the swatch shows the
    // picture's colour there.
    void ImageMouseMove(int X, int Y);
    bool PickingColor() const { return picking_; }

    // "D", the class name and the first number the panel owns no component of.
    QString GetContolName(const QString& className) const;
    // Makes an item the selection: grips, property pane and, unless
    // `showAction` is false, its action in the action pane.
    void SelectControl(TControl* control, bool showAction = true);

    void ReadTemplate();
    void ReadSysMenu();
    void ReadChildMenu(QTreeWidgetItem* parent, const QList<QAction*>& actions);
    // The first node of TreeTemplate whose data is the node ID.
    QTreeWidgetItem* FindNode(int NodeID) const;
    void SetCurBevelPro(TControl* item);
    void InputStringGridObjPropUpdate();

    void BitBtnLoadDesignClick();
    void BitBtnSaveDesignClick();
    void SpeedButtonImageClick();
    void BitBtnClearDesignClick();
    void SpeedButtonControlCopyClick();
    void CurControlDelClick();
    void BitBtnFrontClick();
    void BitBtnBackClick();
    void BitBtnImageExportClick();
    void CheckBoxTransClick();
    void ShapeColorMouseDown(Qt::MouseButton button);
    void MenuPickColorClick();
    void SpinEditColorChange();
    void SpinEditAlphaChange();

    // The action writers.
    void RadioGroupFunctionClick(int code);
    void RadioGroupTypeClick();
    void TreeTemplateChange();
    void ComboBoxWorkItemChange();
    void ComboBoxOptionsChange();
    void ComboBoxPanelsChange();
    void ComboBoxDataExchChange();
    void TreeViewMenuChange();

    // The property pane's editors.
    void MaskEditBoundsExit(QLineEdit* edit);
    void EditHintChange();
    void ComboBoxHideBoxChange();
    void MaskEditCaptionChange();
    void ComboBoxAlignmentChange();
    void ComboBoxAutoSIzeChange();
    void ComboBoxWordWrapChange();
    void ComboBoxTransparentChange();
    void ButtonFontClick();
    void ButtonBrushColorClick();
    void ComboBoxBrushStyleChange();
    void ButtonPenColorClick();
    void ComboBoxPenModeChange();
    void ComboBoxPenStyleChange();
    void MaskEditPenWidthExit();
    void ComboBoxShapeChange();
    void ButtonColorClick();
    void ComboBoxSelectObjectDropDown();
    void ComboBoxSelectObjectChange();

protected:
    void PaletteToolClicked(int tool) override;
    void RefreshPropertyPane() override { InputStringGridObjPropUpdate(); }
    QString CloseQuestion() const override { return QStringLiteral("是否将面板改动保存?"); }
    void SaveDesign() override { BitBtnSaveDesignClick(); }

private:
    void buildToolBar();
    void buildActionPane();
    void buildPropertyPane();
    void clearSelection();
    void fitScrollContent() { FitScrollContent(8); }
    void copyPictureToBmp();
    void showSwatch(qint32 color);
    void showFunctionPage(int code);
    void setFunction(int code);
    void fillWorkItems();
    // The lists of the processing, panel and exchange pages.
    void fillActionLists();
    // Replaces the selected item's action: the old entry goes, and when
    // `values` is not empty a new one becomes the first of the tree.
    void writeAction(const QStringList& values);
    int selectedNodeId() const;
    bool chooseColor(TControl* c, const char* property);
    void applyListRow(QComboBox* list, const char* property, const QStringList& classes);

    TADOTable* panels_ = nullptr;
    qint32 swatch_ = 0;
    DesignBounds dragStart_;  // where the dragged item was when pressed
    int function_ = -1;  // the function shown in the action pane
    bool picking_ = false;
    bool filling_ = false;  // controls are being set from the design
};

extern TFormPPDesignOne* FormPPDesignOne;
