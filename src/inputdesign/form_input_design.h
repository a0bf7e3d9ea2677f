#pragma once
// TFormInputDesign ("录入窗口设计", global FormInputDesign): the designer of
// one input window of the current node, the current row of
// DataMdl->TableInputType. A palette places controls on the design surface,
// in the repeated row of the control grid or on a tab page; a press selects a
// control and drags its outline; eight grips resize it; the tool bar copies,
// deletes, stacks and clears controls, saves and reloads the design and opens
// the built input window; the property panel on the right edits the selected
// control and binds it to the node's data sets.
#include "inputdesign/design_blob.h"
#include "inputdesign/designer_window.h"
#include "inputdesign/input_design_rules.h"

#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <memory>

class DesignSurfaceView;
class DropDownComboBox;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QComboBox;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;
class TDataSource;
class TTreeNode;
class InputDesignStore;

class TFormInputDesign : public DesignerWindow {
    Q_OBJECT
public:
    explicit TFormInputDesign(QWidget* owner = nullptr);
    ~TFormInputDesign() override;

    // ------------------------------------------------------------------
    // Window (the tool bar, design area and property pane are the shell's)
    // ------------------------------------------------------------------
    // The palette, by tool (ButtonSelect first), one exclusive group.
    std::array<QToolButton*, InputDesignToolCount> ToolButtons{};
    QToolButton* ButtonSelect = nullptr;
    QToolButton* ToolButton(InputDesignTool tool) const { return ToolButtons[size_t(tool)]; }

    QToolButton* BitBtnLoadDesign = nullptr;        // "重新读入录入窗口信息"
    QToolButton* BitBtnSaveDesign = nullptr;        // "以当前名保存录入窗口"
    QToolButton* BitBtnClearDesign = nullptr;       // "清除版面"
    QToolButton* BitBtnEditControlSetup = nullptr;  // "版面设置"
    QToolButton* SpeedButtonControlCopy = nullptr;  // "复制当前对象"
    QToolButton* CurControlDel = nullptr;           // "删除"
    QToolButton* BitBtnInputHelp = nullptr;         // "辅助录入设置"
    QToolButton* BitBtnShowInput = nullptr;         // "应用窗口"
    QToolButton* BitBtnInputToRep = nullptr;        // "生成报表"
    QToolButton* BitBtnFront = nullptr;             // "前面"
    QToolButton* BitBtnBack = nullptr;              // "后面"

    // The design's components: members of the window that the design is read into.
    InputDesignParts Parts;
    TControl* PanelInputDesign = nullptr;
    TControl* InputBackGround = nullptr;
    TDBCtrlGrid* DBCtrlGridDocTable = nullptr;
    TControl* ImageDocTable = nullptr;
    TTreeView* TreeInputHelp = nullptr;
    TControl* PageControlInput = nullptr;

    // ------------------------------------------------------------------
    // Property panel (the shell's pane, filled from this designer's rows)
    // ------------------------------------------------------------------

    QLineEdit* MaskEditCaption = nullptr;
    QLineEdit* MaskEditLeft = nullptr;
    QLineEdit* MaskEditTop = nullptr;
    QLineEdit* MaskEditWidth = nullptr;
    QLineEdit* MaskEditHeight = nullptr;
    QComboBox* ComboBoxAlignment = nullptr;
    QComboBox* ComboBoxAutoSIze = nullptr;
    QPushButton* ButtonFont = nullptr;
    QComboBox* ComboBoxTransparent = nullptr;
    QComboBox* ComboBoxWordWrap = nullptr;
    DropDownComboBox* ComboBoxDataSet = nullptr;
    DropDownComboBox* ComboBoxDataField = nullptr;
    QPushButton* ButtonBrushColor = nullptr;
    QComboBox* ComboBoxBrushStyle = nullptr;
    QPushButton* ButtonPenColor = nullptr;
    QComboBox* ComboBoxPenMode = nullptr;
    QComboBox* ComboBoxPenStyle = nullptr;
    QLineEdit* MaskEditPenWidth = nullptr;
    DropDownComboBox* ComboBoxShape = nullptr;
    QLineEdit* MaskEditTabOrder = nullptr;
    QComboBox* ComboBoxBorder = nullptr;
    QComboBox* ComboBoxScrollBar = nullptr;
    QLineEdit* MaskEditMaxLength = nullptr;
    QLineEdit* EditCheckString = nullptr;
    QLineEdit* EditUnCheckString = nullptr;
    QPlainTextEdit* MemoComboBoxItems = nullptr;
    QComboBox* ComboBoxComboBoxStyle = nullptr;
    QPushButton* ButtonColor = nullptr;
    QComboBox* ComboBoxStretch = nullptr;
    QComboBox* ComboBoxAllowInPlace = nullptr;
    QComboBox* ComboBoxSizeMode = nullptr;
    QComboBox* ComboBoxAutoActivate = nullptr;
    DropDownComboBox* ComboBoxDataSetList = nullptr;
    DropDownComboBox* ComboBoxDataFieldList = nullptr;
    DropDownComboBox* ComboBoxKeyFields = nullptr;
    QListWidget* CheckListBoxDBNavigator = nullptr;
    QComboBox* ComboBoxReadOnly = nullptr;
    QPushButton* ButtonDBGridSet = nullptr;
    QLineEdit* EditPasswordchar = nullptr;
    DropDownComboBox* ComboBoxFoucsControls = nullptr;
    QPushButton* ButtonFunction = nullptr;
    QLineEdit* MaskEditButtonFunction = nullptr;
    QComboBox* ComboBoxBSUpload = nullptr;
    QComboBox* ComboBoxBSLook = nullptr;
    QPushButton* ButtonScript = nullptr;
    // The editor and the caption of a row.
    QWidget* RowEditor(InputPropRow row) const { return ScrollBoxPropTable->Editor(int(row)); }
    QLabel* RowCaption(InputPropRow row) const { return ScrollBoxPropTable->Caption(int(row)); }

    // ------------------------------------------------------------------
    // State
    // ------------------------------------------------------------------
    InputDesignTool CurrentTool() const { return InputDesignTool(PaletteTool()); }

    // ------------------------------------------------------------------
    // Life cycle
    // ------------------------------------------------------------------
    void FormCreate() {}
    void FormShow();

    // ------------------------------------------------------------------
    // Naming, the selection box, placing and selecting
    // ------------------------------------------------------------------
    QString GetContolName(const QString& ClassName, const TComponent* Container) const;
    void SelectBoxSetParent(TControl* Control);
    void SelectBoxMove(TControl* Control);
    void SelectBoxShow();
    void SelectBoxHide();
    void PanelInputDesignMouseDown(Qt::MouseButton Button, int X, int Y);
    void DBCtrlGridDocTableMouseDown(Qt::MouseButton Button, int X, int Y);
    void TabSheetMouseDown(TControl* Sender, Qt::MouseButton Button, int X, int Y);
    // A palette button was pressed.
    void PaletteToolClick(InputDesignTool Tool);

    // ------------------------------------------------------------------
    // Tool-bar commands
    // ------------------------------------------------------------------
    void BitBtnLoadDesignClick();
    void BitBtnSaveDesignClick();
    void BitBtnClearDesignClick();
    void BitBtnEditControlSetupClick();
    void SpeedButtonControlCopyClick();
    void CurControlDelClick();
    void BitBtnInputHelpClick();
    void BitBtnShowInputClick();
    void BitBtnInputToRepClick();
    void BitBtnFrontClick();
    void BitBtnBackClick();
    void ButtonDBGridSetClick();
    // The grid help root of a data-set key, or nullptr.
    TTreeNode* GetNodeOfTableORSQL(const QString& Key) const;

    // ------------------------------------------------------------------
    // Property panel
    // ------------------------------------------------------------------
    void InputStringGridObjPropUpdate();
    void ScrollBoxPropTableResize();
    void PaneSelectObjectResize();
    void ComboBoxSelectObjectDropDown();
    void ComboBoxSelectObjectClick();
    void MaskEditCaptionChange();
    void MaskEditLeftExit();
    void MaskEditTopExit();
    void MaskEditWidthExit();
    void MaskEditHeightExit();
    void ComboBoxAlignmentChange();
    void ComboBoxAutoSIzeChange();
    void ButtonFontClick();
    void ComboBoxTransparentChange();
    void ComboBoxWordWrapChange();
    void ButtonBrushColorClick();
    void ButtonPenColorClick();
    void ComboBoxBrushStyleChange();
    void ComboBoxPenModeChange();
    void ComboBoxPenStyleChange();
    void ComboBoxShapeChange();
    void ComboBoxShapeDropDown();
    void MaskEditPenWidthExit();
    void MaskEditTabOrderExit();
    void ComboBoxBorderChange();
    void ComboBoxScrollBarChange();
    void MaskEditMaxLengthExit();
    void EditCheckStringExit();
    void EditUnCheckStringChange();
    void MemoComboBoxItemsExit();
    void ComboBoxComboBoxStyleChange();
    void ButtonColorClick();
    void ComboBoxStretchChange();
    void ComboBoxAllowInPlaceChange();
    void ComboBoxAutoActivateChange();
    void ComboBoxSizeModeChange();
    void CheckListBoxDBNavigatorClick();
    void ComboBoxReadOnlyChange();
    void EditPasswordcharChange();
    void ComboBoxFoucsControlsDropDown();
    void ComboBoxFoucsControlsClick();
    void ButtonFunctionClick();
    void MaskEditButtonFunctionExit();
    void ComboBoxBSUploadChange();
    void ComboBoxBSLookChange();
    void ButtonScriptClick();

    // ------------------------------------------------------------------
    // Data binding
    // ------------------------------------------------------------------
    void ComboBoxDataSetEnter();
    void ComboBoxDataSetListEnter();
    void ComboBoxDataFieldEnter();
    void ComboBoxDataFieldListEnter();
    void ComboBoxKeyFieldsEnter();
    void ComboBoxDataFieldDropDown();
    void ComboBoxDataFieldListDropDown();
    void ComboBoxKeyFieldsDropDown();
    void ComboBoxDataSetChange();
    void ComboBoxDataFieldChange();
    void ComboBoxDataSetListChange();
    void ComboBoxDataFieldListChange();
    void ComboBoxKeyFieldsChange();
    QString DAndFToHint(TDataSource* DataSource, const QString& FieldName) const;
    TDataSource* HintToDataSource(const QString& Hint) const;
    QString HintToFieldName(const QString& Hint) const;
    void OleContainerRead(TControl* Container);

protected:
    friend class TFormEditControSetup;
    friend class TFormInputHlpSet;
    friend class GridStyleSetForInput;
    void PaletteToolClicked(int tool) override { PaletteToolClick(InputDesignTool(tool)); }
    void RefreshPropertyPane() override { InputStringGridObjPropUpdate(); }
    void SaveDesign() override { BitBtnSaveDesignClick(); }
    // A new input window that was never saved leaves no row behind.
    void AfterClose() override;

private:
    void buildToolBar();
    void buildPropertyPanel();
    void setTool(InputDesignTool tool);
    // The container that handles a press on the view of `hit` (nullptr: the view itself).
    TControl* containerOfPress(TControl* hit) const;
    void containerMouseDown(TControl* container, Qt::MouseButton button, const QPoint& point);
    void placeControl(InputDesignContainer kind, TControl* container, const QPoint& point);
    void selectAt(InputDesignContainer kind, TControl* container, const QPoint& point);
    void selectControl(TControl* control);
    void outlineDragEnded(TControl* control);
    void clearSelection();
    void fitScrollContent() { FitScrollContent(); }
    // The context the bindings resolve in (the open node's).
    DesignBindingContext bindingContext() const;
    // A label sized by its caption takes its caption's size again.
    void fitAutoSize(TControl* control);
    // The position and size rows show the control's bounds, unmodified.
    void showBoundsRows(const TControl* control);
    // Position and size rows: the shared exit and key rules.
    void positionRowExit(InputPropRow row, QLineEdit* edit);
    // The selected control when a row's editor acts on its class, else nullptr.
    TControl* actingOn(InputPropRow row) const;
    void setComboIndex(QComboBox* combo, int index);
    // A list row's choice written into the selected control's property (its
    // position, or what `value` makes of it), marking the design changed.
    void applyListRow(InputPropRow row, QComboBox* list, const char* property,
                      const std::function<QVariant(int)>& value = {}, bool quiet = false);
    void chooseColor(TPersistent* holder, const char* property);
    TControl* findDesignControl(const QString& name) const;
    void bindEntryChange(int entry);
    void showBinding(TControl* control);
    void stageHelpSqlDelete(const TTreeNode* node);
    // Removes the help roots of an edit or grid being deleted (their stored
    // statements go when the design is saved).
    void dropHelpRoots(TControl* c);
    void showDesignWebPage(TControl* browser, const QString& address);
    InputDesignStore makeStore();

    bool reloaded_ = false;  // the last save read the design back
    QStringList dataSetEntries_;
};

// The open designer, nullptr when none is open.
extern TFormInputDesign* FormInputDesign;
