#pragma once
// TFormParaInputDesign ("查询窗口设计", global FormParaInputDesign): the
// designer of the current node's parameter window, stored in
// Template.ParaForm. The palette places labels, shapes, edits, memos, combo
// boxes and date pickers on the design panel; a press selects a control and
// drags its outline; eight grips resize it; the tool bar copies, deletes,
// stacks and clears controls, saves and reloads the design and opens the
// node with it; "版面设置" sets the design panel's own look; the property
// panel on the right sets the selected control's text, place, look, tab
// order, fixed list, list statement and password character and binds it to a
// parameter of the node's statement or of a detail table.
//
// Opened for the options window (TFormStartParaDesign, global
// FormStartParaDesign) it designs the start-up parameter window instead: the
// design goes to the options window's SysOptions.RootProcParaForm, the text
// tool places static texts, a parameter has no data set and a combo box no
// list statement, and the parameters offered are those of the start
// procedure being edited.
#include "inputdesign/designer_window.h"
#include "params/para_form.h"

#include <array>
#include <functional>
#include <memory>

class DesignSurfaceView;
class DropDownComboBox;
class QMainWindow;
class QPushButton;
class QFormLayout;
class TFormOptions;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QToolBar;
class QToolButton;

class TFormParaInputDesign : public DesignerWindow {
    Q_OBJECT
public:
    explicit TFormParaInputDesign(QWidget* owner = nullptr, TFormOptions* startOptions = nullptr);
    ~TFormParaInputDesign() override;

    enum Tool { Select, Label, Shape, Edit, Memo, ComboBox, DateTimePicker, ToolCount };

    std::array<QToolButton*, ToolCount> ToolButtons{};
    QToolButton* BitBtnLoadDesign = nullptr;        // "打开当前查询窗口"
    QToolButton* BitBtnSaveDesign = nullptr;        // "保存查询窗口"
    QToolButton* BitBtnClearDesign = nullptr;       // "清除版面"
    QToolButton* BitBtnEditControlSetup = nullptr;  // "版面设置"
    QToolButton* SpeedButtonControlCopy = nullptr;  // "复制当前对象"
    QToolButton* CurControlDel = nullptr;           // "删除"
    QToolButton* BitBtnInputHelp = nullptr;         // "辅助录入设置", never shown
    QToolButton* BitBtnShowInput = nullptr;         // "应用查询窗口"
    QToolButton* BitBtnFront = nullptr;             // "前面"
    QToolButton* BitBtnBack = nullptr;              // "后面"

    ParaFormParts Parts;
    TControl* PanelInputDesign = nullptr;
    TControl* InputBackGround = nullptr;
    TTreeView* TreeInputHelp = nullptr;

    // The property panel (the shell's pane, filled from this designer's rows).
    QLineEdit* MaskEditCaption = nullptr;          // "标题/文本"
    QLineEdit* MaskEditLeft = nullptr;             // "左边距"
    QLineEdit* MaskEditTop = nullptr;              // "上边距"
    QLineEdit* MaskEditWidth = nullptr;            // "宽度"
    QLineEdit* MaskEditHeight = nullptr;           // "高度"
    QComboBox* ComboBoxAlignment = nullptr;        // "文字排列"
    QComboBox* ComboBoxAutoSIze = nullptr;         // "自动大小"
    QPushButton* ButtonFont = nullptr;             // "字体"
    QComboBox* ComboBoxTransparent = nullptr;      // "透明"
    QComboBox* ComboBoxWordWrap = nullptr;         // "文字绕排"
    QComboBox* ComboBoxDataSet = nullptr;          // "绑定数据源"
    DropDownComboBox* ComboBoxDataField = nullptr; // "绑定参数"
    QPushButton* ButtonBrushColor = nullptr;       // "刷子颜色"
    QComboBox* ComboBoxBrushStyle = nullptr;       // "刷子风格"
    QPushButton* ButtonPenColor = nullptr;         // "画笔颜色"
    QComboBox* ComboBoxPenMode = nullptr;          // "画笔方式"
    QComboBox* ComboBoxPenStyle = nullptr;         // "画笔风格"
    QLineEdit* MaskEditPenWidth = nullptr;         // "画笔线条宽度"
    DropDownComboBox* ComboBoxShape = nullptr;     // "形状"
    QLineEdit* MaskEditTabOrder = nullptr;         // "Tab顺序"
    QComboBox* ComboBoxBorder = nullptr;           // "框架"
    QComboBox* ComboBoxScrollBar = nullptr;        // "滚动条"
    QLineEdit* MaskEditMaxLength = nullptr;        // "最大长度"
    QPlainTextEdit* MemoComboBoxItems = nullptr;   // "列表框选项"
    QPlainTextEdit* MemoSQL = nullptr;             // "SQL语句:"
    QComboBox* ComboBoxComboBoxStyle = nullptr;    // "列表框风格"
    QPushButton* ButtonColor = nullptr;            // "背景颜色", always shown
    QComboBox* ComboBoxReadOnly = nullptr;         // "数据只读"
    QLineEdit* EditPasswordchar = nullptr;         // "口令字符"

    // Designing the start-up window of the options window.
    bool StartUp() const { return options_ != nullptr; }

    void FormShow();
    void setTool(Tool tool);
    Tool CurrentTool() const { return Tool(PaletteTool()); }
    // A press on the design panel at (X, Y): places the tool's control, or
    // selects the control there and drags its outline.
    void PanelInputDesignMouseDown(int X, int Y);
    // "D" + the owner's name + the class name + the first free number.
    QString GetContolName(const QString& className) const;
    void SelectControl(TControl* control);
    void InputStringGridObjPropUpdate();
    void ComboBoxDataFieldDropDown();

    void BitBtnLoadDesignClick();
    void BitBtnSaveDesignClick();
    void BitBtnClearDesignClick();
    // "版面设置": marks the design changed and opens the panel settings.
    void BitBtnEditControlSetupClick();
    void SpeedButtonControlCopyClick();
    void CurControlDelClick();
    void BitBtnShowInputClick();
    void BitBtnFrontClick();
    void BitBtnBackClick();
    void ComboBoxSelectObjectDropDown();
    // Refills the shape list with its six kinds, keeping the position.
    void ComboBoxShapeDropDown();
    // Fits the scroll area to the design panel.
    void fitScrollContent() { FitScrollContent(8); }

protected:
    void PaletteToolClicked(int tool) override;
    void RefreshPropertyPane() override { InputStringGridObjPropUpdate(); }
    void SaveDesign() override { BitBtnSaveDesignClick(); }

private:
    void buildToolBar();
    void buildPropertyPanel();
    void clearSelection();
    // The object list shows the selected control's entry, none without one.
    void showSelectedObject();
    void applyBounds(QLineEdit* field, const char* property, int fallback);
    void applyTabOrder();
    void applyNumber(QLineEdit* field, const char* property, std::initializer_list<const char*> classes);
    // The selected control when it is of one of the classes, else nullptr.
    TControl* actingOn(std::initializer_list<const char*> classes) const;
    // A choice list's position written to the control's property.
    void applyChoice(QComboBox* list, const char* property, std::initializer_list<const char*> classes, bool marks,
                     const std::function<QVariant(int)>& value = {});
    void chooseColor(const char* property, std::initializer_list<const char*> classes);
    void fitSelected();
    // The number edits that apply on leaving them or on Enter.
    QList<QLineEdit*> numberRows() const;
    void applyNumberRow(QLineEdit* field);

    // The stored design: the node's ParaForm, or the options' RootProcParaForm.
    QVariant storedDesign() const;
    void storeDesign(const QByteArray& blob);

    TFormOptions* options_ = nullptr;
};

extern TFormParaInputDesign* FormParaInputDesign;
extern TFormParaInputDesign* FormStartParaDesign;
