/*
 * Holds the decisions of the input-form designer as tables and functions that keep no state of
 * their own between calls. Placing a tool runs from its table entry through PlaceInputDesignTool,
 * which settles the class or refuses, to InitNewInputDesignControl, which gives the new control
 * its first property values. Hit testing, naming and copying are answered per container or per
 * class. The property panel rests on one table of rows and two mappings, from class to rows and
 * from row to classes, which have to agree when either is changed. The last functions convert
 * between what a row shows and what a property stores.
 */
#include "inputdesign/input_design_rules.h"

#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"

namespace {

// Class names are compared without regard to case, so "tdbedit" and "TDBEdit" get the same rules
// throughout.
bool isClass(const QString& className, const char* cls)
{
    return className.compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

bool isOneOf(const QString& className, std::initializer_list<const char*> classes)
{
    for (const char* c : classes)
        if (isClass(className, c))
            return true;
    return false;
}

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

// InputDesignToolOf uses the tool's enum value as the index, so the entries must stand in the
// order of the enum. The fields are the tool, its button, its title and the class it creates;
// Select creates none.
const InputDesignToolInfo kTools[InputDesignToolCount] = {
    {InputDesignTool::Select, "ButtonSelect", "", ""},
    {InputDesignTool::Label, "SpeedButtonLabel", "标签", "TLabel"},
    {InputDesignTool::Shape, "SpeedButtonInputShape", "形状", "TShape"},
    {InputDesignTool::DataLabel, "SpeedButtonText", "数据标签", "TDBText"},
    {InputDesignTool::Edit, "SpeedButtonEdit", "编辑框", "TDBEdit"},
    {InputDesignTool::Memo, "SpeedButtonMemo", "备注文本", "TDBMemo"},
    {InputDesignTool::RichText, "SpeedButtonRich", "Rich文本", "TDBRichEdit"},
    {InputDesignTool::CheckBox, "SpeedButtonCheck", "检查框", "TDBCheckBox"},
    {InputDesignTool::ComboBox, "SpeedButtonComBox", "列表框", "TDBComboBox"},
    {InputDesignTool::LookupComboBox, "SpeedButtonComBoxLook", "查找列表框", "TDBLookupComboBox"},
    {InputDesignTool::Grid, "SpeedButtonDBGrid", "表格", "TDBGridEh"},
    {InputDesignTool::Image, "SpeedButtonImage", "位图图形", "TDBImage"},
    {InputDesignTool::ImageEx, "SpeedButtonDBImageEx", "多图形格式", "TDBImageEx"},
    {InputDesignTool::PathImage, "SpeedButtonDBEditImage", "路径图形", "TDBEditImage"},
    {InputDesignTool::FixedImage, "SpeedButtonFixImage", "固定图形", "TImage"},
    {InputDesignTool::OleDocument, "SpeedButtonOleDoc", "Ole文档", "TOleContainer"},
    {InputDesignTool::Navigator, "SpeedButtonDBNavigator", "数据导航", "TDBNavigator"},
    {InputDesignTool::Button, "SpeedButtonButton", "功能按钮", "TButton"},
};

// The path may go into a nested property, as "Hints.Strings" does for the navigator.
void set(TPersistent* c, const char* path, const QVariant& v)
{
    SetPropValue(c, QString::fromUtf8(path), v);
}

// Adds elements to a set property.
void addToSet(TPersistent* c, const char* prop, std::initializer_list<const char*> elements)
{
    // A set is stored as a bit mask with one bit per element, at the element's position in the
    // property's identifier list: the element at position 2 adds the value 4. The property must
    // exist on the control and its list must hold each name passed in. Elements already set stay
    // set.
    const TPropInfo* p = c->FindProp(QLatin1String(prop));
    quint32 mask = c->slotValue(p->Index).toUInt();
    for (const char* e : elements)
        mask |= 1u << p->Idents->IndexOf(QLatin1String(e));
    c->setSlotValue(p->Index, QVariant(mask));
}

}  // namespace

const InputDesignToolInfo& InputDesignToolOf(InputDesignTool tool)
{
    return kTools[int(tool)];
}

// PlaceInputDesignTool does not consult this, so a caller placing on a web page has to ask
// separately. A label is not refused there, as it can be placed as a TStaticText.
bool InputDesignToolRefusedOnWebPage(InputDesignTool tool)
{
    return tool == InputDesignTool::Shape || tool == InputDesignTool::DataLabel || tool == InputDesignTool::Edit;
}

// Decides what a click with a tool does in a container. The checks narrow down in order: Select
// never places, the class comes from the tool table, and only a control grid can still turn the
// tool away.
InputDesignPlacement PlaceInputDesignTool(InputDesignTool tool, InputDesignContainer container, bool surfaceHasWebPage)
{
    InputDesignPlacement p;
    if (tool == InputDesignTool::Select) {
        p.What = InputDesignPlacement::Nothing;
        return p;
    }
    p.ClassName = QLatin1String(InputDesignToolOf(tool).ClassName);
    // The swap needs all three conditions. A label put on a tab page stays a TLabel even when the
    // surface has a web page.
    if (container == InputDesignContainer::Surface && tool == InputDesignTool::Label && surfaceHasWebPage)
        p.ClassName = QStringLiteral("TStaticText");
    if (container != InputDesignContainer::ControlGrid)
        return p;
    auto refuse = [&](const char* text) {
        p.What = InputDesignPlacement::Refuse;
        p.Refusal = QString::fromUtf8(text);
        // The class name was filled in above and is cleared again, so a refused placement never
        // names a class to create.
        p.ClassName.clear();
    };
    switch (tool) {
    case InputDesignTool::PathImage: refuse("路径图形不能在多页记录中使用"); break;
    case InputDesignTool::RichText: refuse("Rich文本不能在多页记录中使用"); break;
    case InputDesignTool::Button: refuse("功能按钮不能在多页记录中使用"); break;
    // Unlike the refusals, a grid within a control grid is dropped silently, with no text to show.
    case InputDesignTool::Grid:
        p.What = InputDesignPlacement::Nothing;
        p.ClassName.clear();
        break;
    default: break;
    }
    return p;
}

// Gives a freshly created control its starting values. Tools that start out bound get the master's
// data source and leave the field to be chosen later; the rest either set only their own
// properties or, like Shape and Button, keep the class defaults.
void InitNewInputDesignControl(TControl* c, InputDesignTool tool, TDataSource* master)
{
    auto source = [&] { set(c, "DataSource", QVariant::fromValue<QObject*>(master)); };
    switch (tool) {
    case InputDesignTool::Label: set(c, "Transparent", true); break;
    case InputDesignTool::DataLabel:
        source();
        set(c, "AutoSize", false);
        set(c, "Transparent", false);
        break;
    case InputDesignTool::Edit:
        source();
        set(c, "AutoSelect", true);
        break;
    case InputDesignTool::RichText:
        source();
        set(c, "Align", QStringLiteral("alNone"));
        break;
    case InputDesignTool::Memo:
    case InputDesignTool::CheckBox:
    case InputDesignTool::ComboBox:
    case InputDesignTool::LookupComboBox:
    case InputDesignTool::PathImage: source(); break;
    case InputDesignTool::Grid:
        // Adds to the options the class starts with instead of replacing them. The grid gets no
        // data source here.
        addToSet(c, "Options", {"dgEditing", "dgAlwaysShowEditor"});
        set(c, "Flat", true);
        set(c, "DrawMemoText", true);
        break;
    case InputDesignTool::Image:
        source();
        set(c, "Center", true);
        set(c, "QuickDraw", false);
        set(c, "Stretch", true);
        break;
    case InputDesignTool::ImageEx:
        source();
        set(c, "Center", true);
        set(c, "QuickDraw", false);
        set(c, "ShrinkToFit", true);
        break;
    case InputDesignTool::FixedImage:
        set(c, "Center", true);
        set(c, "Stretch", false);
        break;
    // An OLE container also starts without a data source, although its panel rows offer a data set
    // and a field.
    case InputDesignTool::OleDocument: set(c, "AllowInPlace", false); break;
    case InputDesignTool::Navigator:
        source();
        set(c, "ShowHint", true);
        set(c, "Hints.Strings", texts({"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录", "删除记录",
                                       "编辑记录", "确认更新", "取消更新", "刷新数据"}));
        break;
    default: break;
    }
}

// Lists the classes for which the designer shows the control's name as its text. Pictures, grids,
// shapes and lookup boxes are not among them.
bool ShowsNameAsCaption(const QString& className)
{
    return isOneOf(className, {"TLabel", "TStaticText", "TDBText", "TDBEdit", "TDBMemo", "TDBRichEdit", "TDBCheckBox",
                               "TDBComboBox", "TButton"});
}

// Tells the hit test which controls can be picked in a container. The surface and the tab page
// exclude a few classes or names and accept the rest; the control grid works the other way round,
// with a list of the accepted classes.
DesignHitRule InputDesignHitRule(InputDesignContainer container)
{
    DesignHitRule r;
    switch (container) {
    case InputDesignContainer::Surface:
        r.NeverNames = {QStringLiteral("InputBackGround")};
        r.NeverClasses = {QStringLiteral("TPanel"), QStringLiteral("TWebBrowser")};
        break;
    case InputDesignContainer::TabPage: r.NeverClasses = {QStringLiteral("TPanel")}; break;
    case InputDesignContainer::ControlGrid:
        // The first control of a control grid is passed over before the class list is applied.
        r.SkipFirst = 1;
        r.OnlyClasses = QStringList{"TDBText",     "TDBEdit",     "TDBEditImage",      "TDBMemo",  "TDBRichEdit",
                                    "TDBCheckBox", "TDBComboBox", "TDBLookupComboBox", "TLabel",   "TStaticText",
                                    "TShape",      "TButton",     "TImage",            "TDBGrid",  "TDBGridEh",
                                    "TDBImage",    "TDBImageEx",  "TOleContainer"};
        break;
    }
    return r;
}

// Builds the stem from "D", the container's name and the class, so an edit on a container named
// Page1 starts from "DPage1TDBEdit", and takes the first candidate that is free.
QString InputDesignControlName(const QString& className, const TComponent* container, const TComponent* pageControl)
{
    const bool page = container->InheritsFrom(QStringLiteral("TTabSheet"));
    return FirstFreeDesignName(QLatin1Char('D') + container->Name() + className, [&](const QString& name) {
        // On a tab page the name must be free in the page and in its page control. For other
        // containers the page control is never read.
        return OwnsComponentNamed(container, name) || (page && OwnsComponentNamed(pageControl, name));
    });
}

// Says which properties a copy takes over, by class. A class without a rule, such as TButton,
// TImage or a grid, gives nullopt, which means it cannot be copied. The rule also carries the
// class to create, which differs from the source for static texts.
std::optional<DesignCopyRule> InputDesignCopyRule(const QString& cls)
{
    DesignCopyRule r;
    r.CopyClass = cls;
    const QStringList bound = {QStringLiteral("DataSource"), QStringLiteral("DataField")};
    if (isOneOf(cls, {"TLabel", "TStaticText"})) {
        // A copied static text becomes a TLabel, so both classes share one property list.
        r.CopyClass = QStringLiteral("TLabel");
        r.Properties = {"Caption", "AutoSize", "Transparent", "Alignment", "WordWrap"};
    } else if (isClass(cls, "TDBText")) {
        r.Properties = QStringList{"AutoSize"} + bound;
    } else if (isOneOf(cls, {"TDBEdit", "TDBEditImage"})) {
        r.Properties = QStringList{"AutoSize", "BorderStyle"} + bound;
    } else if (isClass(cls, "TDBImageEx")) {
        r.Properties = QStringList{"BorderStyle"} + bound;
    } else if (isClass(cls, "TDBCheckBox")) {
        r.Properties = QStringList{"Caption"} + bound + QStringList{"ValueChecked", "ValueUnchecked", "Alignment"};
    } else if (isClass(cls, "TDBComboBox")) {
        r.Properties = bound + QStringList{"Items", "Style"};
    } else if (isClass(cls, "TDBLookupComboBox")) {
        r.Properties = bound;
    } else if (isClass(cls, "TShape")) {
        r.Properties = {"Brush", "Pen", "Shape"};
        // A shape is coloured by its brush and pen, which are copied above, so the control's own
        // colour is left out.
        r.CopyColor = false;
    } else if (isOneOf(cls, {"TDBMemo", "TDBRichEdit"})) {
        // Memos and rich texts set their own copy offset; the other classes keep the default of
        // the rule.
        r.Offset = 5;
        r.Properties = QStringList{"BorderStyle", "ScrollBars"} + bound +
                       QStringList{"MaxLength", "Alignment", "WordWrap"};
    } else {
        return std::nullopt;
    }
    return r;
}

// ---------------------------------------------------------------- property panel

namespace {

// The position equals the Boolean value, 0 for no and 1 for yes. The ReadOnly row does not use
// this list: its own has yes first, so position 0 there means read-only.
const QStringList& yesNo()
{
    static const QStringList l = texts({"否", "是"});
    return l;
}

// Builds the panel's rows: the row, its title, the name of its editor and its fixed choices.
// InputPropRowOf indexes the result by enum value, so a row added to the enum needs its entry at
// the same place here. An empty choice list marks a row that is typed, opens a dialog or is filled
// elsewhere.
std::vector<InputPropRowInfo> makeRows()
{
    using R = InputPropRow;
    return {
        {R::Caption, "标题", "MaskEditCaption", {}},
        {R::Left, "左边距", "MaskEditLeft", {}},
        {R::Top, "上边距", "MaskEditTop", {}},
        {R::Width, "宽度", "MaskEditWidth", {}},
        {R::Height, "高度", "MaskEditHeight", {}},
        {R::Alignment, "文字排列", "ComboBoxAlignment", texts({"左对齐", "右对齐", "居中对齐"})},
        {R::AutoSize, "自动大小", "ComboBoxAutoSIze", yesNo()},
        {R::Font, "字体", "ButtonFont", {}},
        {R::Transparent, "透明", "ComboBoxTransparent", yesNo()},
        {R::WordWrap, "文字绕排", "ComboBoxWordWrap", yesNo()},
        {R::DataSet, "绑定数据源", "ComboBoxDataSet", {}},
        {R::DataField, "绑定字段", "ComboBoxDataField", {}},
        {R::BrushColor, "刷子颜色", "ButtonBrushColor", {}},
        {R::BrushStyle, "刷子风格", "ComboBoxBrushStyle",
         texts({"实面", "无", "横线", "竖线", "下斜线", "上斜线", "正格线", "斜格线"})},
        {R::PenColor, "画笔颜色", "ButtonPenColor", {}},
        {R::PenMode, "画笔方式", "ComboBoxPenMode",
         texts({"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
                "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor",
                "pmNotXor"})},
        {R::PenStyle, "画笔风格", "ComboBoxPenStyle",
         texts({"实体线", "短线", "点线", "短点线", "短点点线", "无", "内边框"})},
        {R::PenWidth, "画笔线条宽度", "MaskEditPenWidth", {}},
        {R::Shape, "形状", "ComboBoxShape", texts({"矩形", "正方形", "圆角矩形", "圆角正方形", "椭圆形", "圆形"})},
        {R::TabOrder, "Tab顺序", "MaskEditTabOrder", {}},
        {R::Border, "框架", "ComboBoxBorder", texts({"无", "有"})},
        {R::ScrollBar, "滚动条", "ComboBoxScrollBar", texts({"无", "水平滚动条", "垂直滚动条", "二者都有"})},
        {R::MaxLength, "最大长度", "MaskEditMaxLength", {}},
        {R::CheckString, "选定字符串", "EditCheckString", {}},
        {R::UnCheckString, "未选定字符串", "EditUnCheckString", {}},
        {R::ComboBoxItems, "列表框选项", "MemoComboBoxItems", {}},
        {R::ComboBoxStyle, "列表框风格", "ComboBoxComboBoxStyle", texts({"下拉", "简洁", "下拉列表"})},
        {R::Color, "背景颜色", "ButtonColor", {}},
        {R::Stretch, "自动大小", "ComboBoxStretch", yesNo()},
        {R::AllowInPlace, "在位激活", "ComboBoxAllowInPlace", yesNo()},
        {R::SizeMode, "尺寸方式", "ComboBoxSizeMode", texts({"剪裁", "居中", "缩放", "容器自动大小"})},
        {R::AutoActivate, "激活方式", "ComboBoxAutoActivate", texts({"调用", "获得焦点", "鼠标双击"})},
        {R::DataSetList, "参考数据源", "ComboBoxDataSetList", {}},
        {R::DataFieldList, "参考字段", "ComboBoxDataFieldList", {}},
        {R::KeyFields, "取值字段", "ComboBoxKeyFields", {}},
        {R::DBNavigator, "按钮设置", "CheckListBoxDBNavigator",
         texts({"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录", "删除记录", "编辑记录",
                "确认更新", "取消更新", "刷新数据"})},
        {R::ReadOnly, "数据只读", "ComboBoxReadOnly", texts({"是", "否"})},
        {R::DBGridSet, "表格设置", "ButtonDBGridSet", {}},
        {R::PasswordChar, "口令字符", "EditPasswordchar", {}},
        {R::FocusControls, "关联焦点控件", "ComboBoxFoucsControls", {}},
        {R::ButtonFunction, "按钮功能编码", "MaskEditButtonFunction", {}},
        {R::BSUpload, "资源上传", "ComboBoxBSUpload", yesNo()},
        {R::BSLook, "资源查看|网址", "ComboBoxBSLook", yesNo()},
        {R::Script, "脚本内容", "ButtonScript", {}},
    };
}

}  // namespace

const InputPropRowInfo& InputPropRowOf(InputPropRow row)
{
    // Built at the first call and kept, so the returned references stay valid for later calls.
    static const std::vector<InputPropRowInfo> rows = makeRows();
    return rows[size_t(row)];
}

// InputPropRowsOfClass lists none of these three rows for any class, so this function is what
// brings them into the panel.
bool InputPropRowAlwaysShown(InputPropRow row)
{
    return row == InputPropRow::Color || row == InputPropRow::DBGridSet || row == InputPropRow::Script;
}

// Every class starts from the five position, size and tab order rows and adds its own. A class
// with no branch keeps just those five. A row added here also has to be allowed by
// InputPropRowClasses, or InputPropRowActsOn will deny it for the class.
QList<InputPropRow> InputPropRowsOfClass(const QString& cls)
{
    using R = InputPropRow;
    QList<R> rows = {R::Left, R::Top, R::Width, R::Height, R::TabOrder};
    QList<R> more;
    if (isClass(cls, "TLabel"))
        more = {R::Caption, R::Alignment, R::AutoSize, R::WordWrap, R::Transparent, R::Font, R::FocusControls};
    else if (isClass(cls, "TStaticText"))  // a static text has no word wrap to set
        more = {R::Caption, R::Alignment, R::AutoSize, R::Transparent, R::Font, R::FocusControls};
    else if (isClass(cls, "TButton"))
        more = {R::Caption, R::Font, R::ButtonFunction};
    else if (isClass(cls, "TDBText")) {
        // A data label takes no tab order, so it ends with four common rows and eight of its own,
        // twelve in all.
        rows.removeAll(R::TabOrder);
        more = {R::DataSet, R::DataField, R::Font, R::AutoSize, R::Alignment, R::WordWrap, R::Transparent, R::BSLook};
    } else if (isClass(cls, "TDBEdit"))
        more = {R::Border, R::DataSet, R::DataField, R::AutoSize, R::PasswordChar, R::Font, R::ReadOnly, R::BSUpload};
    else if (isClass(cls, "TDBEditImage"))  // a path picture has no password character
        more = {R::Border, R::DataSet, R::DataField, R::AutoSize, R::Font, R::ReadOnly};
    else if (isOneOf(cls, {"TDBMemo", "TDBRichEdit"}))
        more = {R::Border,    R::DataSet,   R::DataField, R::Alignment, R::WordWrap,
                R::Font,      R::ScrollBar, R::MaxLength, R::ReadOnly};
    else if (isClass(cls, "TDBCheckBox"))
        more = {R::Caption, R::DataSet, R::DataField, R::CheckString, R::UnCheckString, R::Alignment, R::Font,
                R::ReadOnly};
    else if (isClass(cls, "TShape"))
        more = {R::BrushStyle, R::PenMode, R::PenStyle, R::Shape, R::PenWidth, R::BrushColor, R::PenColor};
    else if (isClass(cls, "TDBComboBox"))
        more = {R::DataSet, R::DataField, R::ComboBoxItems, R::ComboBoxStyle, R::Font, R::ReadOnly};
    else if (isClass(cls, "TDBLookupComboBox"))
        more = {R::DataSet, R::DataField, R::DataSetList, R::DataFieldList, R::KeyFields, R::Font, R::ReadOnly};
    else if (isOneOf(cls, {"TDBGrid", "TDBGridEh"}))
        more = {R::Border, R::DataSet};
    else if (isOneOf(cls, {"TDBImage", "TDBImageEx"}))
        more = {R::DataSet, R::DataField, R::Stretch, R::ReadOnly, R::Border};
    else if (isClass(cls, "TImage"))
        more = {R::Stretch};
    else if (isClass(cls, "TOleContainer"))
        more = {R::DataSet, R::DataField, R::Border, R::AllowInPlace, R::SizeMode, R::AutoActivate};
    else if (isClass(cls, "TDBNavigator"))
        more = {R::DataSet, R::DBNavigator};
    return rows + more;
}

// The opposite view of InputPropRowsOfClass: the classes on which a change in the row takes
// effect. An empty list stands for no restriction, not for no class.
QStringList InputPropRowClasses(InputPropRow row)
{
    using R = InputPropRow;
    const QStringList fontClasses = {"TLabel",      "TButton",     "TStaticText", "TDBText",
                                     "TDBEdit",     "TDBEditImage", "TDBMemo",    "TDBRichEdit",
                                     "TDBCheckBox", "TDBComboBox", "TDBLookupComboBox"};
    // These nine classes are shared by the ReadOnly and Color rows, so a new data editor added
    // here gets both.
    const QStringList dataEditors = {"TDBEdit",     "TDBEditImage",      "TDBMemo",  "TDBRichEdit", "TDBCheckBox",
                                     "TDBComboBox", "TDBLookupComboBox", "TDBImage", "TDBImageEx"};
    switch (row) {
    case R::Caption: return {"TLabel", "TButton", "TStaticText", "TDBCheckBox"};
    // A check box can be aligned left or right, not centred.
    case R::Alignment: return {"TLabel", "TStaticText", "TDBMemo", "TDBRichEdit", "TDBText", "TDBCheckBox"};
    case R::AutoSize: return {"TLabel", "TStaticText", "TDBText", "TDBEdit", "TDBEditImage"};
    case R::Font: return fontClasses;
    case R::Transparent: return {"TLabel", "TDBText", "TStaticText"};
    case R::WordWrap: return {"TLabel", "TDBText", "TDBMemo", "TDBRichEdit"};
    case R::BrushColor:
    case R::BrushStyle:
    case R::PenColor:
    case R::PenMode:
    case R::PenStyle:
    case R::PenWidth:
    case R::Shape: return {"TShape"};
    case R::Border:
        return {"TDBEdit",    "TDBEditImage", "TDBMemo",  "TDBRichEdit", "TOleContainer",
                "TDBGrid",    "TDBGridEh",    "TDBImage", "TDBImageEx"};
    case R::ScrollBar:
    case R::MaxLength: return {"TDBMemo", "TDBRichEdit"};
    case R::CheckString:
    case R::UnCheckString: return {"TDBCheckBox"};
    case R::ComboBoxItems:
    case R::ComboBoxStyle: return {"TDBComboBox"};
    case R::Color:
        // Three text classes and the nine editors make twelve. Buttons, shapes, grids and the
        // other classes do not take a colour through this row.
        return QStringList{"TLabel", "TStaticText", "TDBText"} + dataEditors;
    case R::Stretch: return {"TDBImage", "TImage", "TDBImageEx"};
    case R::AllowInPlace:
    case R::SizeMode:
    case R::AutoActivate: return {"TOleContainer"};
    case R::DataSetList:
    case R::DataFieldList:
    case R::KeyFields: return {"TDBLookupComboBox"};
    case R::DBNavigator: return {"TDBNavigator"};
    case R::ReadOnly: return dataEditors;
    case R::DBGridSet: return {"TDBGrid", "TDBGridEh"};
    case R::PasswordChar: return {"TDBEdit"};
    case R::FocusControls: return {"TLabel", "TStaticText"};
    case R::ButtonFunction:
    case R::Script: return {"TButton"};
    case R::BSUpload: return {"TDBEdit"};
    case R::BSLook: return {"TDBText"};
    // Position, size, tab order, data set and data field come here and act on whichever control is
    // selected.
    default: return {};
    }
}

bool InputPropRowActsOn(InputPropRow row, const QString& className)
{
    const QStringList classes = InputPropRowClasses(row);
    // Has to be tested before the search, which would find nothing in an empty list and answer
    // false for the unrestricted rows.
    if (classes.isEmpty())
        return true;
    for (const QString& c : classes)
        if (isClass(className, c.toUtf8().constData()))
            return true;
    return false;
}

// A change in these four rows does not mark the design as modified by itself; a change in any
// other row does.
bool InputPropRowMarksModified(InputPropRow row)
{
    return row != InputPropRow::Caption && row != InputPropRow::Transparent && row != InputPropRow::PasswordChar &&
           row != InputPropRow::FocusControls;
}

// The list leaves out one mode, so position and value part ways at the end: position 3 means mode
// 4. A position outside 0 to 3, such as -1 for no selection, gives mode 0.
int SizeModeOfListPosition(int position)
{
    static const int modes[] = {0, 1, 2, 4};  // smClip, smCenter, smScale, smAutoSize
    return position >= 0 && position < 4 ? modes[position] : 0;
}

// Undoes SizeModeOfListPosition for the four listed modes, so 3 becomes 4 and then 3 again. Mode 3
// and unknown values give -1, which selects nothing in the list.
int ListPositionOfSizeMode(int sizeMode)
{
    switch (sizeMode) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return -1;  // smStretch has no entry
    }
}

// An empty result means the edit shows its text openly. Blank text and "#0" both mean that; from
// anything else only the first character counts, so "*abc" gives "*".
QString PasswordCharOfRowText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("#0"))
        return {};
    // Taken from the untrimmed text, so " *" gives a blank. A character outside the basic plane
    // fills two QChars, and cutting after one would leave half of it. The text cannot be empty
    // here, because its trimmed form is not.
    return text.left(text.at(0).isHighSurrogate() ? 2 : 1);
}

// Writes the missing password character as "#0", which PasswordCharOfRowText reads back as none.
QString RowTextOfPasswordChar(const QString& passwordChar)
{
    return passwordChar.isEmpty() ? QStringLiteral("#0") : passwordChar;
}

// Judges by the name alone, relying on the class name that InputDesignControlName puts into it:
// "DPage1TLabel" is left out and "DPage1TDBEdit" is offered. A control given another name is
// judged by that name, whatever its class.
bool OfferedAsFocusControl(const QString& name)
{
    const QString upper = name.toUpper();
    return !upper.contains(QLatin1String("TLABEL")) && !upper.contains(QLatin1String("TSHAPE")) &&
           !upper.contains(QLatin1String("TDBTEXT"));
}

// The fallback is 50 for width and height, since a size of 0 would leave a control with nothing to
// see or grab, and 0 for the other rows. Through fellBack the caller can learn that the fallback
// was used.
int PositionRowValue(InputPropRow row, const QString& text, bool* fellBack)
{
    return DesignNumberOr(text, row == InputPropRow::Width || row == InputPropRow::Height ? 50 : 0, fellBack);
}
