#pragma once
// The input-form designer's variant of the shared design surface: its
// palette, where each tool may place its control, the initial properties of
// new controls, which controls a press can hit in each container, how new
// controls are named, how controls are copied, and which rows of the property
// panel each class shows. Plain logic; the window (form_input_design.h) calls it.
#include "inputdesign/design_surface.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDataSource;

// The three containers a designed control lies in.
enum class InputDesignContainer {
    Surface,      // PanelInputDesign (also a press on InputBackGround)
    ControlGrid,  // the row panel of DBCtrlGridDocTable (also a press on ImageDocTable)
    TabPage,      // one page of PageControlInput
};

// ---------------------------------------------------------------- palette

enum class InputDesignTool {
    Select,
    Label,
    Shape,
    DataLabel,
    Edit,
    Memo,
    RichText,
    CheckBox,
    ComboBox,
    LookupComboBox,
    Grid,
    Image,
    ImageEx,
    PathImage,
    FixedImage,
    OleDocument,
    Navigator,
    Button,
};
inline constexpr int InputDesignToolCount = 18;

struct InputDesignToolInfo {
    InputDesignTool Tool;
    const char* ButtonName;  // "SpeedButtonLabel"
    const char* Hint;        // "标签"
    const char* ClassName;   // class created ("TLabel"; the arrow creates nothing)
};
// The palette in its order, the arrow first.
const InputDesignToolInfo& InputDesignToolOf(InputDesignTool tool);

// Choosing a tool while the surface shows a web page: the shape, data-label
// and edit tools are refused then.
bool InputDesignToolRefusedOnWebPage(InputDesignTool tool);
inline constexpr const char* InputDesignWebPageRefusal = "不能在网页上设置该项目";
inline constexpr const char* InputDesignWebPageRefusalCaption = "增加图形控件";

// What a press with a tool down does in a container.
struct InputDesignPlacement {
    enum Kind { Create, Refuse, Nothing } What = Create;
    QString ClassName;  // Create: the class made
    QString Refusal;    // Refuse: the message (caption "多页记录")
};
InputDesignPlacement PlaceInputDesignTool(InputDesignTool tool, InputDesignContainer container, bool surfaceHasWebPage);
inline constexpr const char* InputDesignGridRefusalCaption = "多页记录";

// The properties a new control of a tool gets besides its name, caption,
// place and Enabled false (the fixed picture's file is chosen by the window).
// `master` is the data source data controls start on.
void InitNewInputDesignControl(TControl* control, InputDesignTool tool, TDataSource* master);
// The classes whose caption or text shows the new control's name.
bool ShowsNameAsCaption(const QString& className);

// ---------------------------------------------------------------- hit testing

// Which controls a press in the container can hit.
DesignHitRule InputDesignHitRule(InputDesignContainer container);

// ---------------------------------------------------------------- naming

// "D" + the container's name + the class name + the smallest free number:
// free among the components the container owns and, for a tab page, also
// among those of the page control.
QString InputDesignControlName(const QString& className, const TComponent* container, const TComponent* pageControl);

// ---------------------------------------------------------------- copying

// How a control of the class is copied; none for the kinds that are not
// copied (buttons, grids, images, OLE containers, navigators).
std::optional<DesignCopyRule> InputDesignCopyRule(const QString& className);

// ---------------------------------------------------------------- property panel

// The rows of the property panel, top to bottom.
enum class InputPropRow {
    Caption,
    Left,
    Top,
    Width,
    Height,
    Alignment,
    AutoSize,
    Font,
    Transparent,
    WordWrap,
    DataSet,
    DataField,
    BrushColor,
    BrushStyle,
    PenColor,
    PenMode,
    PenStyle,
    PenWidth,
    Shape,
    TabOrder,
    Border,
    ScrollBar,
    MaxLength,
    CheckString,
    UnCheckString,
    ComboBoxItems,
    ComboBoxStyle,
    Color,
    Stretch,
    AllowInPlace,
    SizeMode,
    AutoActivate,
    DataSetList,
    DataFieldList,
    KeyFields,
    DBNavigator,
    ReadOnly,
    DBGridSet,
    PasswordChar,
    FocusControls,
    ButtonFunction,
    BSUpload,
    BSLook,
    Script,
};
inline constexpr int InputPropRowCount = 44;

struct InputPropRowInfo {
    InputPropRow Row;
    const char* Caption;     // "标题"
    const char* EditorName;  // "MaskEditCaption"
    QStringList Items;       // the fixed list of a list row, in order
};
const InputPropRowInfo& InputPropRowOf(InputPropRow row);
// The rows whose editor is never hidden (the background colour, grid
// settings and script buttons).
bool InputPropRowAlwaysShown(InputPropRow row);
// The rows a control of the class shows (matched exactly), besides the
// always-shown ones; every class shows position, size and (except the data
// label) the tab order.
QList<InputPropRow> InputPropRowsOfClass(const QString& className);
// The classes an editor acts on (exactly); empty for rows without a class
// test of their own.
QStringList InputPropRowClasses(InputPropRow row);
bool InputPropRowActsOn(InputPropRow row, const QString& className);
// Whether changing a row marks the design changed; the caption,
// transparency, password-character and focus-control editors do not.
bool InputPropRowMarksModified(InputPropRow row);

// The size-mode list ("剪裁", "居中", "缩放", "容器自动大小") against the
// container's SizeMode values.
int SizeModeOfListPosition(int position);
int ListPositionOfSizeMode(int sizeMode);

// The password-character row: "#0" or blanks mean none, else the first
// character as typed; the row shows "#0" for none.
QString PasswordCharOfRowText(const QString& text);
QString RowTextOfPasswordChar(const QString& passwordChar);

// The focus-control list offers the controls whose generated names carry no
// class that cannot take the focus.
bool OfferedAsFocusControl(const QString& name);

// A position or size row's text as a value: a number, else 0 (left, top) or
// 50 (width, height).
int PositionRowValue(InputPropRow row, const QString& text, bool* fellBack = nullptr);
