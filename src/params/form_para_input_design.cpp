/*
 * Runs the designer in which the controls of a query parameter window are placed, edited, bound to
 * parameters and stored as a blob. One class serves two designs: that of the current node's
 * template and, when built with an options window, that of the start-up procedure; StartUp() picks
 * the storage, the rows offered and some matching rules. Mouse presses on the surface create or
 * select controls, and the selection fills the property pane, whose editors write back to the
 * selected control. Parameter bindings live in TreeInputHelp under the control's name, so controls
 * and tree must change together.
 */
#include "params/form_para_input_design.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/form_options.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "params/panels_controller.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/input_design_rules.h"
#include "params/form_para_setup.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/icons/lazy_icon.h"
#include "core/sql_text.h"
#include "platform/editor/code_editor.h"


#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The constructor points one of these at the new window, according to the kind of design, and the
// destructor resets it. Either is null while no such designer exists.
TFormParaInputDesign* FormParaInputDesign = nullptr;
TFormParaInputDesign* FormStartParaDesign = nullptr;

namespace {

// Both arrays are indexed by the Tool value, so their order must follow that enumeration. Entry 0
// stands for Select, which creates nothing.
const char* const kToolClasses[] = {"", "TLabel", "TShape", "TEdit", "TMemo", "TComboBox", "TDateTimePicker"};
const char* const kToolHints[] = {"", "标签", "形状", "编辑框", "备注文本", "列表框", "日期输入框"};

bool isOneOf(const TComponent* c, std::initializer_list<const char*> classes)
{
    for (const char* cls : classes)
        if (IsDesignClass(c, cls))
            return true;
    return false;
}

// How a control is copied; a date picker is not.
std::optional<DesignCopyRule> copyRule(const TControl* c)
{
    // The class name set here also becomes part of the copy's name, through GetContolName. A
    // static text is copied as a TLabel, so its copy is named after TLabel as well.
    DesignCopyRule r;
    r.CopyClass = c->ClassName();
    if (isOneOf(c, {"TLabel", "TStaticText"})) {
        r.CopyClass = QStringLiteral("TLabel");
        r.Properties = {"Caption", "AutoSize", "Transparent", "Alignment", "WordWrap"};
    } else if (IsDesignClass(c, "TEdit")) {
        r.Properties = {"AutoSize", "BorderStyle"};
    } else if (IsDesignClass(c, "TComboBox")) {
        r.Properties = {"Items", "Style"};
    } else if (IsDesignClass(c, "TShape")) {
        r.Properties = {"Brush", "Pen", "Shape"};
        // A shape's colours are those of its Brush and Pen, which are in the list above, so the
        // separate colour is left out.
        r.CopyColor = false;
    } else if (IsDesignClass(c, "TMemo")) {
        r.Offset = 5;
        r.Properties = {"BorderStyle", "ScrollBars", "MaxLength", "Alignment", "WordWrap"};
    } else {
        return std::nullopt;
    }
    return r;
}

// The pictures of "前面" and "后面": two overlapping sheets, the selected
// (dark) one lying over the other or under it.
QIcon stackingIcon(bool front)
{
    // The flag is captured by value, so the drawing function does not depend on this call still
    // being active.
    return LazyIcon([front] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(Qt::black);
        const QRect plain(1, 1, 9, 9), chosen(5, 5, 9, 9);
        auto sheet = [&p](const QRect& r, const QColor& fill) {
            p.setBrush(fill);
            p.drawRect(r);
        };
        if (front) {
            sheet(plain, Qt::white);
            sheet(chosen, QColor(0, 0, 128));
        } else {
            sheet(chosen, QColor(0, 0, 128));
            sheet(plain, Qt::white);
        }
        return QIcon(pm);
    });
}

}  // namespace

// A non-null startOptions makes this the start-up design. The pointer is kept, not owned: loading,
// saving and the parameter list read the window's controls through it, so the options window must
// outlive their use here. The form parts are created first because the surface, the tool bar
// handlers and the property pane all work on them.
TFormParaInputDesign::TFormParaInputDesign(QWidget* owner, TFormOptions* startOptions)
    : DesignerWindow(owner,
                     startOptions ? QStringLiteral("FormStartParaDesign") : QStringLiteral("FormParaInputDesign"),
                     QStringLiteral("查询窗口设计"), SystemInfo.DesignModified, &SystemInfo.LibModified),
      options_(startOptions)
{
    (StartUp() ? FormStartParaDesign : FormParaInputDesign) = this;

    TComponent* root = CreateDesignRoot(QStringLiteral("FormParaInputDesign"));
    Parts = CreateParaFormParts(root);
    // These three are shortcuts to objects that Parts also holds; loading, saving and clearing are
    // given Parts as a whole.
    PanelInputDesign = Parts.PanelInputDesign;
    InputBackGround = Parts.InputBackGround;
    TreeInputHelp = Parts.TreeInputHelp;
    WatchHelpTree(TreeInputHelp->Items());
    PanelInputDesign->SetBounds(0, 0, 489, 273);
    SetPropValue(PanelInputDesign, QStringLiteral("BorderStyle"), QStringLiteral("bsSingle"));
    SetPropValue(PanelInputDesign, QStringLiteral("BevelOuter"), QStringLiteral("bvNone"));
    if (StartUp()) {
        // The start-up design takes the window's font; its background keeps
        // its own size in the panel's top-left corner.
        InputBackGround->SetBounds(0, 0, 136, 89);
        for (const char* p : {"AutoSize", "Center"})
            SetPropValue(InputBackGround, QLatin1String(p), true);
    } else {
        SetPropValue(PanelInputDesign, QStringLiteral("Font.Name"), QStringLiteral("宋体"));
        SetPropValue(PanelInputDesign, QStringLiteral("Font.Height"), -14);
        for (const char* p : {"AutoSize", "Center", "Stretch"})
            SetPropValue(InputBackGround, QLatin1String(p), true);
        SetPropValue(InputBackGround, QStringLiteral("Align"), QStringLiteral("alClient"));
    }
    // BitBtnLoadDesignClick repeats this after reading a blob, so the picture is disabled whatever
    // the stored design says.
    InputBackGround->SetEnabled(false);

    SetDesignSurface(PanelInputDesign);
    // The design has a single container, so the panel is the answer for any control.
    Surface->ContainerOf = [this](TControl*) { return PanelInputDesign; };
    Surface->OnContainerMouseDown = [this](TControl*, Qt::MouseButton, const QPoint& p) {
        GuardedCall([&] { PanelInputDesignMouseDown(p.x(), p.y()); });
    };
    // A drag begins in PanelInputDesignMouseDown with the control already selected. Selecting it
    // again at the end refreshes the display, unless the selection has moved to something else
    // meanwhile.
    Surface->OnOutlineDragEnd = [this](TControl* c) {
        if (c == SelectedControl())
            SelectControl(c);
    };
    // Resizing by a grip changes the control directly, so the pane is refilled to show the new
    // numbers.
    Surface->OnGripResize = [this](TControl*) {
        markModified();
        InputStringGridObjPropUpdate();
    };
    connect(PanelInputDesign, &TPersistent::PropertyChanged, this, [this](const QString&) { fitScrollContent(); });
    fitScrollContent();

    buildToolBar();
    buildPropertyPanel();
}

TFormParaInputDesign::~TFormParaInputDesign()
{
    // Each pointer is compared before it is cleared, so destroying an older window does not wipe
    // the pointer to a newer one of the same kind.
    if (FormParaInputDesign == this)
        FormParaInputDesign = nullptr;
    if (FormStartParaDesign == this)
        FormStartParaDesign = nullptr;
}

void TFormParaInputDesign::buildToolBar()
{
    // The order here is the order of the Tool values: the loop below fetches the buttons by that
    // number, and the mouse handler uses the same number to look up the class to create.
    BuildPalette({{"ButtonSelect", "", "↖"},
                  {"SpeedButtonLabel", kToolHints[Label], "A"},
                  {"SpeedButtonInputShape", kToolHints[Shape], "□"},
                  {"SpeedButtonEdit", kToolHints[Edit], "ab"},
                  {"SpeedButtonMemo", kToolHints[Memo], "≡"},
                  {"SpeedButtonComBox", kToolHints[ComboBox], "▾"},
                  {"SpeedButtonDateTimePicker", kToolHints[DateTimePicker], "📅"}});
    for (int t = 0; t < ToolCount; ++t)
        ToolButtons[size_t(t)] = PaletteButton(t);
    ToolBar1->addSeparator();
    // Adds a button and stores it in the member passed by reference, so later code, such as the
    // setIcon calls below, can reach it.
    auto command = [this](QToolButton*& target, const char* name, const char* glyph, const char* hint,
                          void (TFormParaInputDesign::*handler)()) {
        target = AddCommand(name, hint, glyph, [this, handler] { (this->*handler)(); });
    };
    command(BitBtnLoadDesign, "BitBtnLoadDesign", "打开", "打开当前查询窗口", &TFormParaInputDesign::BitBtnLoadDesignClick);
    command(BitBtnSaveDesign, "BitBtnSaveDesign", "保存", "保存查询窗口", &TFormParaInputDesign::BitBtnSaveDesignClick);
    command(BitBtnClearDesign, "BitBtnClearDesign", "清除", "清除版面", &TFormParaInputDesign::BitBtnClearDesignClick);
    command(BitBtnEditControlSetup, "BitBtnEditControlSetup", "版面", "版面设置",
            &TFormParaInputDesign::BitBtnEditControlSetupClick);
    command(SpeedButtonControlCopy, "SpeedButtonControlCopy", "复制", "复制当前对象",
            &TFormParaInputDesign::SpeedButtonControlCopyClick);
    command(CurControlDel, "CurControlDel", "删除", "删除", &TFormParaInputDesign::CurControlDelClick);
    // A parameter window has no input-help settings: the button stays hidden.
    BitBtnInputHelp = new QToolButton(ToolBar1);
    BitBtnInputHelp->setObjectName(QStringLiteral("BitBtnInputHelp"));
    BitBtnInputHelp->setText(QStringLiteral("辅助"));
    BitBtnInputHelp->setToolTip(QStringLiteral("辅助录入设置"));
    // A widget on a QToolBar is shown and hidden through the action that addWidget returns; hiding
    // the button itself would not last.
    ToolBar1->addWidget(BitBtnInputHelp)->setVisible(false);
    command(BitBtnShowInput, "BitBtnShowInput", "应用", "应用查询窗口", &TFormParaInputDesign::BitBtnShowInputClick);
    command(BitBtnFront, "BitBtnFront", "前", "前面", &TFormParaInputDesign::BitBtnFrontClick);
    command(BitBtnBack, "BitBtnBack", "后", "后面", &TFormParaInputDesign::BitBtnBackClick);
    BitBtnFront->setIcon(stackingIcon(true));
    BitBtnBack->setIcon(stackingIcon(false));
    AddPropertyToggle();
}

void TFormParaInputDesign::PaletteToolClicked(int tool)
{
    // Choosing a placing tool counts as a change, as placing follows.
    if (tool != Select && tool != DateTimePicker)
        markModified();
}

// Works in three steps that depend on each other: it lists the rows, lets BuildPropertyPane create
// their editors, then finds each editor by its row name and connects it. A name must therefore be
// spelled the same in the list and in the lookup, "ComboBoxAutoSIze" included.
void TFormParaInputDesign::buildPropertyPanel()
{
    using R = InputPropRow;
    using K = DesignPropRowDef;
    // The choice lists offer the input designer's texts for the same rows.
    auto row = [](const char* caption, const char* name, K::EditorKind kind, QStringList items = {}) {
        return DesignPropRow(caption, name, kind, std::move(items));
    };
    // For these rows the position in the list is, unless a converter is given, the very number
    // written to the property by applyChoice. The order of the items therefore has to match the
    // property's values.
    auto list = [&](const char* caption, const char* name, R from) {
        return row(caption, name, K::List, InputPropRowOf(from).Items);
    };
    auto digits = [&](const char* caption, const char* name, int n) {
        DesignPropRowDef r = row(caption, name, K::Number);
        r.Digits = n;
        return r;
    };
    auto memo = [&](const char* caption, const char* name, int height) {
        DesignPropRowDef r = row(caption, name, K::Memo);
        r.Height = height;
        return r;
    };
    QList<DesignPropRowDef> rows;
    rows << row("标题/文本", "MaskEditCaption", K::Text) << digits("左边距", "MaskEditLeft", 4)
         << digits("上边距", "MaskEditTop", 4) << digits("宽度", "MaskEditWidth", 4) << digits("高度", "MaskEditHeight", 4)
         << list("文字排列", "ComboBoxAlignment", R::Alignment) << list("自动大小", "ComboBoxAutoSIze", R::AutoSize)
         << row("字体", "ButtonFont", K::Button) << list("透明", "ComboBoxTransparent", R::Transparent)
         << list("文字绕排", "ComboBoxWordWrap", R::WordWrap);
    // A start-up parameter has no data set and a combo box no list statement.
    if (!StartUp())
        rows << row("绑定数据源", "ComboBoxDataSet", K::List);
    rows << row("绑定参数", "ComboBoxDataField", K::DropDown) << row("刷子颜色", "ButtonBrushColor", K::Button)
         << list("刷子风格", "ComboBoxBrushStyle", R::BrushStyle) << row("画笔颜色", "ButtonPenColor", K::Button)
         << list("画笔方式", "ComboBoxPenMode", R::PenMode) << list("画笔风格", "ComboBoxPenStyle", R::PenStyle)
         << digits("画笔线条宽度", "MaskEditPenWidth", 1)
         << row("形状", "ComboBoxShape", K::DropDown, InputPropRowOf(R::Shape).Items)
         << row("Tab顺序", "MaskEditTabOrder", K::Text) << list("框架", "ComboBoxBorder", R::Border)
         << list("滚动条", "ComboBoxScrollBar", R::ScrollBar) << row("最大长度", "MaskEditMaxLength", K::Text)
         << memo("列表框选项", "MemoComboBoxItems", StartUp() ? 97 : 60);
    if (!StartUp())
        rows << memo("SQL语句:", "MemoSQL", 60);
    rows << list("列表框风格", "ComboBoxComboBoxStyle", R::ComboBoxStyle);
    DesignPropRowDef color = row("背景颜色", "ButtonColor", K::Button);
    color.AlwaysShown = true;
    rows << color << list("数据只读", "ComboBoxReadOnly", R::ReadOnly) << row("口令字符", "EditPasswordchar", K::Text);
    BuildPropertyPane(rows, 217);
    DesignPropertyPane* pane = ScrollBoxPropTable;
    // Only a key typed while a control is selected counts as a change.
    pane->OnRowKey = [this] {
        if (SelectedControl())
            markModified();
    };
    // Returns null for a row that was not built, and qobject_cast passes the null on.
    auto editor = [pane](const char* name) { return pane->Content->findChild<QWidget*>(QLatin1String(name)); };
    MaskEditCaption = qobject_cast<QLineEdit*>(editor("MaskEditCaption"));
    MaskEditLeft = qobject_cast<QLineEdit*>(editor("MaskEditLeft"));
    MaskEditTop = qobject_cast<QLineEdit*>(editor("MaskEditTop"));
    MaskEditWidth = qobject_cast<QLineEdit*>(editor("MaskEditWidth"));
    MaskEditHeight = qobject_cast<QLineEdit*>(editor("MaskEditHeight"));
    ComboBoxAlignment = qobject_cast<QComboBox*>(editor("ComboBoxAlignment"));
    ComboBoxAutoSIze = qobject_cast<QComboBox*>(editor("ComboBoxAutoSIze"));
    ButtonFont = qobject_cast<QPushButton*>(editor("ButtonFont"));
    ComboBoxTransparent = qobject_cast<QComboBox*>(editor("ComboBoxTransparent"));
    ComboBoxWordWrap = qobject_cast<QComboBox*>(editor("ComboBoxWordWrap"));
    ComboBoxDataSet = qobject_cast<QComboBox*>(editor("ComboBoxDataSet"));
    ComboBoxDataField = qobject_cast<DropDownComboBox*>(editor("ComboBoxDataField"));
    ButtonBrushColor = qobject_cast<QPushButton*>(editor("ButtonBrushColor"));
    ComboBoxBrushStyle = qobject_cast<QComboBox*>(editor("ComboBoxBrushStyle"));
    ButtonPenColor = qobject_cast<QPushButton*>(editor("ButtonPenColor"));
    ComboBoxPenMode = qobject_cast<QComboBox*>(editor("ComboBoxPenMode"));
    ComboBoxPenStyle = qobject_cast<QComboBox*>(editor("ComboBoxPenStyle"));
    MaskEditPenWidth = qobject_cast<QLineEdit*>(editor("MaskEditPenWidth"));
    ComboBoxShape = qobject_cast<DropDownComboBox*>(editor("ComboBoxShape"));
    MaskEditTabOrder = qobject_cast<QLineEdit*>(editor("MaskEditTabOrder"));
    ComboBoxBorder = qobject_cast<QComboBox*>(editor("ComboBoxBorder"));
    ComboBoxScrollBar = qobject_cast<QComboBox*>(editor("ComboBoxScrollBar"));
    MaskEditMaxLength = qobject_cast<QLineEdit*>(editor("MaskEditMaxLength"));
    MemoComboBoxItems = qobject_cast<QPlainTextEdit*>(editor("MemoComboBoxItems"));
    MemoSQL = qobject_cast<QPlainTextEdit*>(editor("MemoSQL"));
    ComboBoxComboBoxStyle = qobject_cast<QComboBox*>(editor("ComboBoxComboBoxStyle"));
    ButtonColor = qobject_cast<QPushButton*>(editor("ButtonColor"));
    ComboBoxReadOnly = qobject_cast<QComboBox*>(editor("ComboBoxReadOnly"));
    EditPasswordchar = qobject_cast<QLineEdit*>(editor("EditPasswordchar"));
    MemoComboBoxItems->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ComboBoxSelectObject->OnDropDown = [this] { ComboBoxSelectObjectDropDown(); };
    ComboBoxDataField->OnDropDown = [this] { ComboBoxDataFieldDropDown(); };
    ComboBoxShape->OnDropDown = [this] { ComboBoxShapeDropDown(); };
    // A number takes effect when its field is left, not at each key, so a half-typed value is
    // never applied to the control.
    for (QLineEdit* e : numberRows())
        pane->AddExitRow(e, [this, e] { applyNumberRow(e); });
    // The fixed list and the list statement apply when their memo is left.
    for (QPlainTextEdit* m : {MemoComboBoxItems, MemoSQL})
        if (m)
            pane->AddExitRow(m, [this, m] {
                // Looks up the selection anew at each exit, because the control selected when the
                // memo was connected is not the one being edited later. Anything but a combo box
                // is ignored.
                TControl* c = actingOn({"TComboBox"});
                if (!c || ScrollBoxPropTable->Filling())
                    return;
                markModified();
                // Blank lines are dropped: "A", an empty line and "B" give two items. The list
                // statement has no property of its own; it is kept in the control's Hint, and
                // InputStringGridObjPropUpdate reads it back from there.
                if (m == MemoComboBoxItems)
                    SetPropValue(c, QStringLiteral("Items.Strings"),
                                 MemoComboBoxItems->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
                else
                    c->SetHint(MemoSQL->toPlainText());
            });

    connect(ComboBoxSelectObject, &QComboBox::activated, this, [this](int index) {
        const QString entry = ComboBoxSelectObject->itemText(index);
        // Cuts the prefix off an entry: "PanelInputDesign-Edit1" gives "Edit1". Without a hyphen,
        // indexOf returns -1 and the whole text is taken as the name.
        const QString name = entry.mid(entry.indexOf(QLatin1Char('-')) + 1);
        if (auto* c = dynamic_cast<TControl*>(PanelInputDesign->FindComponent(name)); c && c->Owner() == PanelInputDesign)
            SelectControl(c);
    });
    // textEdited is sent for typing only, not for setText. The change mark is not set here because
    // the pane's OnRowKey handler sets it for typed keys. A caption can alter the size of a
    // self-sizing control, hence the refit.
    connect(MaskEditCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TControl* c = actingOn({"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"}); c && !ScrollBoxPropTable->Filling()) {
            c->SetCaption(text);
            fitSelected();
        }
    });

    // The returned handler holds its own copy of the action, as the connection lives on after this
    // function has ended. It stays silent while the pane is being filled and runs the action
    // through GuardedCall.
    auto guarded = [this](std::function<void()> action) {
        return [this, action] {
            if (!ScrollBoxPropTable->Filling())
                GuardedCall(action);
        };
    };
    // activated is sent only when the user picks an entry, so setting the index from code does not
    // write to the control.
    auto onChoice = [&](QComboBox* list, std::function<void()> action) {
        connect(list, &QComboBox::activated, this, guarded(std::move(action)));
    };
    // Entry 1 means true, matching the 1 that InputStringGridObjPropUpdate selects for a set flag.
    // Read-only is the exception, with true at entry 0.
    auto yes = [](int position) { return QVariant(position == 1); };
    onChoice(ComboBoxAlignment, [this] { applyChoice(ComboBoxAlignment, "Alignment", {"TLabel", "TStaticText", "TMemo"}, true); });
    onChoice(ComboBoxAutoSIze, [this, yes] {
        applyChoice(ComboBoxAutoSIze, "AutoSize", {"TLabel", "TStaticText", "TEdit"}, true, yes);
        fitSelected();
    });
    // Transparency alone does not count as a change of the design.
    onChoice(ComboBoxTransparent, [this, yes] { applyChoice(ComboBoxTransparent, "Transparent", {"TLabel", "TStaticText"}, false, yes); });
    onChoice(ComboBoxWordWrap, [this, yes] {
        applyChoice(ComboBoxWordWrap, "WordWrap", {"TLabel", "TMemo"}, true, yes);
        fitSelected();
    });
    onChoice(ComboBoxBrushStyle, [this] { applyChoice(ComboBoxBrushStyle, "Brush.Style", {"TShape"}, true); });
    onChoice(ComboBoxPenMode, [this] { applyChoice(ComboBoxPenMode, "Pen.Mode", {"TShape"}, true); });
    onChoice(ComboBoxPenStyle, [this] { applyChoice(ComboBoxPenStyle, "Pen.Style", {"TShape"}, true); });
    onChoice(ComboBoxShape, [this] { applyChoice(ComboBoxShape, "Shape", {"TShape"}, true); });
    onChoice(ComboBoxBorder, [this] { applyChoice(ComboBoxBorder, "BorderStyle", {"TEdit", "TMemo"}, true); });
    onChoice(ComboBoxScrollBar, [this] { applyChoice(ComboBoxScrollBar, "ScrollBars", {"TMemo"}, true); });
    onChoice(ComboBoxComboBoxStyle, [this] { applyChoice(ComboBoxComboBoxStyle, "Style", {"TComboBox"}, true); });
    // "是", the first entry, is a read-only control.
    onChoice(ComboBoxReadOnly, [this] {
        applyChoice(ComboBoxReadOnly, "ReadOnly", {"TEdit", "TMemo"}, true, [](int position) { return QVariant(position == 0); });
    });
    auto onClick = [&](QPushButton* b, std::function<void()> action) {
        connect(b, &QPushButton::clicked, this, guarded(std::move(action)));
    };
    onClick(ButtonFont, [this] {
        TControl* c = actingOn({"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"});
        auto* font = c ? SubObject<TPersistent>(c, QStringLiteral("Font")) : nullptr;
        if (!font)
            return;
        markModified();
        // The dialog's value is applied: cancelling applies the unchanged font.
        // A control that follows its parent's font starts from the one it shows.
        QWidget* view = Surface->ViewOf(c);
        QFont f = GetPropValue(c, QStringLiteral("ParentFont")).toBool() && view ? view->font() : DesignFontToQFont(font);
        Dialogs().chooseFont(f);
        SetDesignFontFromQFont(font, f);
        fitSelected();
    });
    onClick(ButtonBrushColor, [this] { chooseColor("Brush.Color", {"TShape"}); });
    onClick(ButtonPenColor, [this] { chooseColor("Pen.Color", {"TShape"}); });
    onClick(ButtonColor, [this] { chooseColor("Color", {"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"}); });

    // The names offered for binding come from the chosen data set, so they are listed again at
    // once. That leaves the parameter box without a choice until the user picks one.
    if (ComboBoxDataSet)
        connect(ComboBoxDataSet, &QComboBox::activated, this, [this](int) {
        TControl* c = SelectedControl();
        if (!c || ScrollBoxPropTable->Filling())
            return;
        markModified();
        SetCurCeditcontrolParaDataSetNode(TreeInputHelp, c->Name(), ComboBoxDataSet->currentText(), HelpSql());
        ComboBoxDataFieldDropDown();
    });
    // The binding is stored in the tree under the control's name, not in the control itself.
    connect(ComboBoxDataField, &QComboBox::activated, this, [this](int) {
        TControl* c = SelectedControl();
        if (!c || ScrollBoxPropTable->Filling())
            return;
        markModified();
        SetCurCeditcontrolParaNameNode(TreeInputHelp, c->Name(), ComboBoxDataField->currentText());
    });
    connect(EditPasswordchar, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The conversion is the counterpart of RowTextOfPasswordChar, which fills this row; the
        // two must agree for the text to come back as it was typed.
        if (TControl* c = actingOn({"TEdit"}); c && !ScrollBoxPropTable->Filling())
            SetPropValue(c, QStringLiteral("PasswordChar"), PasswordCharOfRowText(text));
    });
}

// Used both to connect the exit handlers and to reset the edit flags. A new number field has to be
// added here and given a branch in applyNumberRow.
QList<QLineEdit*> TFormParaInputDesign::numberRows() const
{
    return {MaskEditLeft, MaskEditTop, MaskEditWidth, MaskEditHeight, MaskEditTabOrder, MaskEditMaxLength, MaskEditPenWidth};
}

void TFormParaInputDesign::setTool(Tool tool)
{
    SetPaletteTool(tool);
}

// Builds the name from "D", the panel's name and the class, and lets FirstFreeDesignName test
// candidates against the panel's own components. Bindings are looked up by name, so a name must
// not be used twice.
QString TFormParaInputDesign::GetContolName(const QString& className) const
{
    return FirstFreeDesignName(QStringLiteral("D") + PanelInputDesign->Name() + className,
                               [this](const QString& n) { return OwnsComponentNamed(PanelInputDesign, n); });
}

// Handles a press in one of two ways: with a placing tool it creates a control at the point,
// otherwise it picks the control under the point and starts a drag. The design is marked changed
// before that choice, so a press that only selects counts as well.
void TFormParaInputDesign::PanelInputDesignMouseDown(int X, int Y)
{
    markModified();
    if (const Tool tool = CurrentTool(); tool != Select) {
        // The start-up design uses static texts as labels, which is why TStaticText appears beside
        // TLabel in the class lists of this designer.
        const QString cls = StartUp() && tool == Label ? QStringLiteral("TStaticText") : QLatin1String(kToolClasses[tool]);
        auto* made = dynamic_cast<TControl*>(CreateComponent(cls, PanelInputDesign));
        // The name comes first, as the caption starts out as a copy of it.
        made->SetName(GetContolName(cls));
        if (isOneOf(made, {"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"}))
            made->SetCaption(made->Name());
        if (IsDesignClass(made, "TEdit"))
            SetPropValue(made, QStringLiteral("AutoSelect"), true);
        // Only the position comes from the mouse; the size is the one the class starts with.
        made->SetBounds(X, Y, made->Width(), made->Height());
        made->SetEnabled(false);
        made->SetParent(PanelInputDesign);
        Surface->PlaceNewControl(made);
        // One choice of a tool places one control; the next press selects again.
        setTool(Select);
        return;
    }
    // Pictures and panels are passed over, so a press where only one of them lies finds nothing.
    DesignHitRule rule;
    rule.NeverClasses = {QStringLiteral("TImage"), QStringLiteral("TPanel")};
    TControl* hit = DesignHitTest(OwnedControls(PanelInputDesign), {X, Y}, rule);
    if (!hit)
        return;  // the selection stays as it was
    // The control must be selected before the drag starts, because OnOutlineDragEnd acts only if
    // the dragged control is still the selected one.
    Selection().Select(hit);
    // The drag works in screen coordinates. Without a view for the panel the local point is used
    // as it is.
    const QWidget* view = Surface->ContainerView(PanelInputDesign);
    Surface->BeginOutlineDrag(hit, view ? view->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y));
}

void TFormParaInputDesign::SelectControl(TControl* control)
{
    ShowSelection(control);
    showSelectedObject();
}

void TFormParaInputDesign::showSelectedObject()
{
    // Without a selection the box shows no entry. With one, the entry is looked for in the present
    // list first.
    TControl* c = SelectedControl();
    if (!c) {
        ComboBoxSelectObject->setCurrentIndex(-1);
        return;
    }
    const QString entry = QStringLiteral("PanelInputDesign-") + c->Name();
    int at = ComboBoxSelectObject->findText(entry, Qt::MatchExactly);
    // The list is rebuilt only when the name is missing, as with a control made since it was last
    // filled. A second miss gives -1, which shows no entry.
    if (at < 0) {
        ComboBoxSelectObjectDropDown();
        at = ComboBoxSelectObject->findText(entry, Qt::MatchExactly);
    }
    ComboBoxSelectObject->setCurrentIndex(at);
}

void TFormParaInputDesign::ComboBoxShapeDropDown()
{
    // Clearing the list resets the index, so it is saved first and restored after the items are
    // added.
    const int at = ComboBoxShape->currentIndex();
    ComboBoxShape->clear();
    ComboBoxShape->addItems(InputPropRowOf(InputPropRow::Shape).Items);
    ComboBoxShape->setCurrentIndex(at);
}

// Clears the selection, then brings the object box and the property pane into line with it, so no
// editor stays visible without a control to act on.
void TFormParaInputDesign::clearSelection()
{
    ClearSelection();
    showSelectedObject();
    ScrollBoxPropTable->HideEditors();
}

// Fills the pane from the selected control: everything is hidden first, then the rows that suit
// the control's class are set and shown. The class lists here should agree with those given to
// applyChoice and actingOn, or a visible editor would have no effect.
void TFormParaInputDesign::InputStringGridObjPropUpdate()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    // While this object lives, Filling() is true and the editors' handlers ignore the changes made
    // here.
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    ScrollBoxPropTable->HideEditors();
    auto show = [](QWidget* w) { w->show(); };
    // A value outside the list shows no choice: 5 in a list of three entries becomes -1.
    auto choose = [&](QComboBox* list, int position) {
        list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
        list->show();
    };
    auto flag = [&](const char* p) { return GetPropValue(c, QLatin1String(p)).toBool() ? 1 : 0; };
    auto ordinal = [&](const char* p) { return GetPropValue(c, QLatin1String(p)).toInt(); };
    MaskEditLeft->setText(QString::number(c->Left()));
    MaskEditTop->setText(QString::number(c->Top()));
    MaskEditWidth->setText(QString::number(c->Width()));
    MaskEditHeight->setText(QString::number(c->Height()));
    // Labels and shapes take no tab order; -1 is shown for them and applyTabOrder does not write
    // to them.
    MaskEditTabOrder->setText(QString::number(isOneOf(c, {"TLabel", "TShape"}) ? -1 : c->TabOrder()));
    for (QWidget* w : {MaskEditLeft, MaskEditTop, MaskEditWidth, MaskEditHeight, MaskEditTabOrder})
        show(w);
    if (isOneOf(c, {"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"})) {
        MaskEditCaption->setText(c->Caption());
        show(MaskEditCaption);
        show(ButtonFont);
    }
    if (isOneOf(c, {"TLabel", "TStaticText", "TMemo"}))
        choose(ComboBoxAlignment, ordinal("Alignment"));
    if (isOneOf(c, {"TLabel", "TStaticText", "TEdit"}))
        choose(ComboBoxAutoSIze, flag("AutoSize"));
    if (isOneOf(c, {"TLabel", "TStaticText"}))
        choose(ComboBoxTransparent, flag("Transparent"));
    if (isOneOf(c, {"TLabel", "TMemo"}))
        choose(ComboBoxWordWrap, flag("WordWrap"));
    if (isOneOf(c, {"TEdit", "TMemo"})) {
        choose(ComboBoxBorder, ordinal("BorderStyle"));
        // The first entry stands for read-only, so the flag is turned round here and back again in
        // the row's handler.
        choose(ComboBoxReadOnly, flag("ReadOnly") ? 0 : 1);
    }
    if (IsDesignClass(c, "TMemo")) {
        choose(ComboBoxScrollBar, ordinal("ScrollBars"));
        MaskEditMaxLength->setText(QString::number(ordinal("MaxLength")));
        show(MaskEditMaxLength);
    }
    if (IsDesignClass(c, "TShape")) {
        choose(ComboBoxBrushStyle, ordinal("Brush.Style"));
        choose(ComboBoxPenMode, ordinal("Pen.Mode"));
        choose(ComboBoxPenStyle, ordinal("Pen.Style"));
        choose(ComboBoxShape, ordinal("Shape"));
        MaskEditPenWidth->setText(QString::number(ordinal("Pen.Width")));
        for (QWidget* w : {static_cast<QWidget*>(MaskEditPenWidth), static_cast<QWidget*>(ButtonBrushColor),
                           static_cast<QWidget*>(ButtonPenColor)})
            show(w);
    }
    if (IsDesignClass(c, "TEdit")) {
        EditPasswordchar->setText(RowTextOfPasswordChar(GetPropValue(c, QStringLiteral("PasswordChar")).toString()));
        show(EditPasswordchar);
    }
    if (IsDesignClass(c, "TComboBox")) {
        auto* items = SubObject<TStrings>(c, QStringLiteral("Items"));
        MemoComboBoxItems->setPlainText(items ? items->Lines().join(QLatin1Char('\n')) : QString());
        show(MemoComboBoxItems);
        if (MemoSQL) {
            MemoSQL->setPlainText(c->Hint());
            show(MemoSQL);
        }
        choose(ComboBoxComboBoxStyle, ordinal("Style"));
    }
    // Setting the text already clears the flag of the rows written above. The loop also covers
    // rows this control does not use, so an edit left over from another control cannot be applied
    // later.
    for (QLineEdit* e : numberRows())
        e->setModified(false);
    if (IsParameterControl(c)) {
        if (ComboBoxDataSet) {
            // The data set must be chosen before the names are listed, because
            // ComboBoxDataFieldDropDown reads the box's current entry. A stored data set that is
            // no longer in the list shows as no choice.
            const QString dataSet = GetCurCeditcontrolParaDataSetNode(TreeInputHelp, c->Name(), HelpSql());
            ComboBoxDataSet->setCurrentIndex(ComboBoxDataSet->findText(dataSet, Qt::MatchExactly));
            ComboBoxDataSet->show();
        }
        ComboBoxDataFieldDropDown();
        // The start-up designer matches the stored name exactly, the node's without regard to case.
        const QString name = GetCurCeditcontrolParaNameNode(TreeInputHelp, c->Name());
        const Qt::CaseSensitivity cs = StartUp() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Listing the names cleared the choice, so the stored one is searched for afterwards. The
        // first match wins; -1 remains when the name is not among the parameters found.
        int found = -1;
        for (int i = 0; i < ComboBoxDataField->count() && found < 0; ++i)
            if (ComboBoxDataField->itemText(i).compare(name, cs) == 0)
                found = i;
        ComboBoxDataField->setCurrentIndex(found);
        ComboBoxDataField->show();
    }
}

// Lists the panel's components as they are now. The prefix must stay the same as in
// showSelectedObject, which searches for the whole entry.
void TFormParaInputDesign::ComboBoxSelectObjectDropDown()
{
    ComboBoxSelectObject->clear();
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i)
        ComboBoxSelectObject->addItem(QStringLiteral("PanelInputDesign-") + PanelInputDesign->Components(i)->Name());
}

// Collects the parameter names that a control can be bound to from the text of a statement or
// procedure, and leaves the box without a choice. Callers that want the stored binding shown have
// to select it afterwards.
void TFormParaInputDesign::ComboBoxDataFieldDropDown()
{
    QString text;
    if (StartUp()) {
        // The procedure as it stands in the options window, saved or not.
        text = options_->DBMemoRootProc->text();
    } else {
        // Without a data set there is no text to read, and the present list stays as it is.
        if (ComboBoxDataSet->currentIndex() < 0)
            return;
        // Entry 0 is the master data set, which FormShow adds first; its text is the template's
        // TableName. For the other entries the entry itself is the text that is searched.
        text = ComboBoxDataSet->currentIndex() == 0 ? CurrentTemplateText(QStringLiteral("TableName"))
                                                    : ComboBoxDataSet->currentText();
    }
    QStringList names;
    // Asks for the parameters one by one until an empty name signals the end. Repeats are listed
    // once: a text that uses a, b and a again gives a, b.
    for (int i = 0;; ++i) {
        const QString name = FindParam(text, i);
        if (name.isEmpty())
            break;
        if (!names.contains(name))
            names << name;
    }
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    ComboBoxDataField->clear();
    ComboBoxDataField->addItems(names);
    ComboBoxDataField->setCurrentIndex(-1);
}

// Gives the selected control only if it is of one of the classes, so an editor that does not fit
// the selection gets null and does nothing.
TControl* TFormParaInputDesign::actingOn(std::initializer_list<const char*> classes) const
{
    TControl* c = SelectedControl();
    return c && isOneOf(c, classes) ? c : nullptr;
}

// Writes a choice to the selected control. The converter turns the list position into the value;
// without one the position is the value, so the third entry writes 2. The marks flag says whether
// the choice counts as a change of the design.
void TFormParaInputDesign::applyChoice(QComboBox* list, const char* property, std::initializer_list<const char*> classes,
                                       bool marks, const std::function<QVariant(int)>& value)
{
    TControl* c = actingOn(classes);
    const int position = list->currentIndex();
    if (!c || position < 0)
        return;
    if (marks)
        markModified();
    SetPropValue(c, QLatin1String(property), value ? value(position) : QVariant(position));
}

void TFormParaInputDesign::chooseColor(const char* property, std::initializer_list<const char*> classes)
{
    TControl* c = actingOn(classes);
    if (!c)
        return;
    markModified();
    // The dialog's value is applied: cancelling applies the unchanged colour.
    QColor color = ColorToQColor(GetPropValue(c, QLatin1String(property)).toInt());
    Dialogs().chooseColor(color);
    SetPropValue(c, QLatin1String(property), DesignColorOf(color));
}

void TFormParaInputDesign::fitSelected()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    // The order matters: the size is fitted first, then the selection box and the two rows take
    // over the result.
    Surface->FitAutoSize(c);
    Surface->SelectBoxMove(c);
    DesignPropertyPane::FillScope filling(*ScrollBoxPropTable);
    MaskEditWidth->setText(QString::number(c->Width()));
    MaskEditHeight->setText(QString::number(c->Height()));
}

// The number given to applyBounds replaces text that cannot be used: 0 for a position and 50 for a
// size.
void TFormParaInputDesign::applyNumberRow(QLineEdit* field)
{
    if (field == MaskEditLeft)
        applyBounds(MaskEditLeft, "Left", 0);
    else if (field == MaskEditTop)
        applyBounds(MaskEditTop, "Top", 0);
    else if (field == MaskEditWidth)
        applyBounds(MaskEditWidth, "Width", 50);
    else if (field == MaskEditHeight)
        applyBounds(MaskEditHeight, "Height", 50);
    else if (field == MaskEditTabOrder)
        applyTabOrder();
    else if (field == MaskEditMaxLength)
        applyNumber(MaskEditMaxLength, "MaxLength", {"TMemo"});
    else if (field == MaskEditPenWidth)
        applyNumber(MaskEditPenWidth, "Pen.Width", {"TShape"});
}

void TFormParaInputDesign::applyNumber(QLineEdit* field, const char* property, std::initializer_list<const char*> classes)
{
    TControl* c = actingOn(classes);
    // Leaving a field that the user has not edited writes nothing, so moving through the rows
    // leaves the control as it is.
    if (!c || ScrollBoxPropTable->Filling() || !field->isModified())
        return;
    // Reset before the conversion, so a text that fails is reported once and not again each time
    // the field is left.
    field->setModified(false);
    // A text that is no integer is a conversion error and applies nothing.
    SetPropValue(c, QLatin1String(property), DesignStrictInt(field->text()));
}

void TFormParaInputDesign::applyBounds(QLineEdit* field, const char* property, int fallback)
{
    TControl* c = SelectedControl();
    if (!c || ScrollBoxPropTable->Filling() || !field->isModified())
        return;
    field->setModified(false);
    markModified();
    bool fellBack = false;
    // Unusable text is replaced, not reported: "abc" as a width sets 50, and the row is rewritten
    // to show it.
    const int v = DesignNumberOr(field->text(), fallback, &fellBack);
    if (fellBack)
        field->setText(QString::number(fallback));
    SetPropValue(c, QLatin1String(property), v);
    Surface->SelectBoxMove(c);
}

void TFormParaInputDesign::applyTabOrder()
{
    TControl* c = SelectedControl();
    if (!c || ScrollBoxPropTable->Filling() || !MaskEditTabOrder->isModified())
        return;
    MaskEditTabOrder->setModified(false);
    markModified();
    // The conversion comes before the class test, so text that is no integer raises an error for
    // labels and shapes too, though the value would not be used for them.
    const int v = DesignStrictInt(MaskEditTabOrder->text());
    if (!isOneOf(c, {"TLabel", "TShape"}))
        c->SetTabOrder(v);
}

// ---------------------------------------------------------------- opening, saving

void TFormParaInputDesign::FormShow()
{
    // Set before loading, so a colour in the stored design takes precedence over this one.
    if (!StartUp())
        SetPropValue(PanelInputDesign, QStringLiteral("Color"), 16119285);
    BitBtnLoadDesignClick();
    // Loading returns early when nothing is stored and then does not clear the mark, so it is
    // cleared here for that case.
    Modified().Clear();
    if (ComboBoxDataSet) {
        ComboBoxDataSet->clear();
        // The master data set has to stay first, because ComboBoxDataFieldDropDown treats entry 0
        // as the template's own table. Detail tables follow in their own order.
        ComboBoxDataSet->addItem(TParameterTable::MasterDataSet());
        if (DataMdl)
            for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
                ComboBoxDataSet->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    }
    // The field names are only the starting content: the first ComboBoxDataFieldDropDown that has
    // a source replaces them with parameter names.
    ComboBoxDataField->clear();
    if (DataMdl && DataMdl->Tabledoc->Active())
        for (int i = 0; i < DataMdl->Tabledoc->FieldCount(); ++i)
            ComboBoxDataField->addItem(DataMdl->Tabledoc->Fields[i]->FieldName());
    // The list may stay empty, since showSelectedObject fills it when a name is missing.
    ComboBoxSelectObject->clear();
}

// Gives the design's blob from the template or from the options row. For the start-up design the
// result is an invalid variant when the table is closed or empty, or the field is absent or null;
// BitBtnLoadDesignClick takes that as nothing to load.
QVariant TFormParaInputDesign::storedDesign() const
{
    if (!StartUp())
        return CurrentTemplateValue(QStringLiteral("ParaForm"));
    TADOTable* options = options_->ADOTableSysOptions;
    TField* f = options->Active() && !options->IsEmpty() ? options->FindField(QStringLiteral("RootProcParaForm")) : nullptr;
    return f && !f->IsNull() ? QVariant(f->AsBytes()) : QVariant();
}

void TFormParaInputDesign::storeDesign(const QByteArray& blob)
{
    // The node's case uses DataMdl directly, so it must exist; BitBtnSaveDesignClick checks that
    // before calling.
    TDataSet* row = StartUp() ? static_cast<TDataSet*>(options_->ADOTableSysOptions)
                              : static_cast<TDataSet*>(DataMdl->TableTemplate);
    // A row already being edited or inserted is used as it is, so its other pending values are
    // posted together with the design.
    if (row->State() != dsEdit && row->State() != dsInsert)
        row->Edit();
    row->FieldByName(StartUp() ? QStringLiteral("RootProcParaForm") : QStringLiteral("ParaForm"))->setAsBytes(blob);
    row->Post();
    if (StartUp())
        SystemInfo.LibModified = true;
}

void TFormParaInputDesign::BitBtnLoadDesignClick()
{
    // The blob is fetched before anything is cleared. With no stored design the present layout
    // stays untouched.
    const QVariant blob = storedDesign();
    if (!blob.isValid() || blob.isNull())
        return;
    // The selection box is parked and the selection dropped before the controls are cleared, so
    // neither refers to a control that is gone. The pending data set statements are discarded as
    // well, since they belong to the layout being replaced.
    Surface->SelectBoxPark(ScrollBoxContent);
    clearSelection();
    DiscardHelpSql();
    ClearParaFormDesign(Parts);
    ReadParaFormBlob(blob.toByteArray(), Parts);
    // The size comes from the blob, but the panel is put back in the corner of the scroll area.
    PanelInputDesign->SetBounds(0, 0, PanelInputDesign->Width(), PanelInputDesign->Height());
    InputBackGround->SetEnabled(false);
    Modified().Clear();
}

void TFormParaInputDesign::BitBtnSaveDesignClick()
{
    if (!DataMdl)
        return;
    // The data sets' statements go into SQLList with the design.
    SaveWithHelpSql([this] {
        storeDesign(WriteParaFormBlob(Parts));
        return true;
    });
    Modified().Clear();
    // Reading the design back shows what was really stored. It also replaces the control objects,
    // so the selection is empty after a save and pointers to the old controls must not be kept
    // across one.
    BitBtnLoadDesignClick();
    ShowSaved();
}

// Saves first, because the window to be shown is built from the stored design. The start-up design
// then has the options window run its procedure; otherwise the open parameter window is freed and
// the tree's current item is handled as if newly chosen.
void TFormParaInputDesign::BitBtnShowInputClick()
{
    BitBtnSaveDesignClick();
    if (StartUp()) {
        options_->ButtonExeProcClick();
        return;
    }
    // Without a main frame or a current item there is nothing to show again, and the call ends
    // with the save.
    if (MainFormFrame() && MainFormFrame()->TreeTemplate->currentItem()) {
        PanelsOf(*MainFormFrame()).FreeParaInputForm();
        TreeOf(*MainFormFrame()).TreeTemplateChange(MainFormFrame()->TreeTemplate->currentItem());
    }
}

void TFormParaInputDesign::BitBtnClearDesignClick()
{
    if (MessageBox(QStringLiteral("请确定是否真的清空当前版面?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The box and the selection let go of their control before it is deleted below.
    Surface->SelectBoxPark(ScrollBoxContent);
    clearSelection();
    TComponent* panel = PanelInputDesign;
    // Runs from the end, as each deletion shortens the list. The test inside covers a deletion
    // that removes further components: the index may then lie beyond the end and is skipped.
    for (int i = panel->ComponentCount() - 1; i >= 0; --i)
        if (i < panel->ComponentCount())
            delete panel->Components(i);
    // The bindings are kept by control name, so leaving them would attach them to a later control
    // that receives the same name.
    TreeInputHelp->Items()->Clear();
}

void TFormParaInputDesign::SpeedButtonControlCopyClick()
{
    TControl* source = SelectedControl();
    if (!source)
        return;
    markModified();
    // No rule means the class cannot be copied, as with a date picker.
    const std::optional<DesignCopyRule> rule = copyRule(source);
    if (!rule)
        return;
    // The copy is owned by the panel, like every placed control, but gets the parent of its
    // source. It also gets a free name, and so starts without the source's binding.
    CopyDesignControl(source, *rule, PanelInputDesign, source->Parent(), GetContolName(rule->CopyClass));
}

void TFormParaInputDesign::CurControlDelClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    markModified();
    // The box leaves the control while the control still exists.
    Surface->SelectBoxPark(ScrollBoxContent);
    // The control's binding goes with it.
    TTreeNodes* items = TreeInputHelp->Items();
    // Bindings are children of the top node "ParaNode", each with the control's name as its text.
    // This has to run before the control is deleted, because it reads the name.
    for (int i = 0; i < items->TopCount(); ++i)
        if (TTreeNode* root = items->TopItem(i); root->Text == QLatin1String("ParaNode"))
            for (int j = 0; j < root->Count(); ++j)
                if (root->Item(j)->Text == c->Name()) {
                    // Deleting a node shifts the ones behind it, so the inner loop is left at
                    // once.
                    items->Delete(root->Item(j));
                    break;
                }
    delete c;
    clearSelection();
}

void TFormParaInputDesign::BitBtnFrontClick()
{
    if (TControl* c = SelectedControl()) {
        markModified();
        c->BringToFront();
        // Restacking changes what lies over what, so the selection box is shown again afterwards.
        Surface->SelectBoxShow();
    }
}

void TFormParaInputDesign::BitBtnBackClick()
{
    if (TControl* c = SelectedControl()) {
        markModified();
        c->SendToBack();
        // The background picture stays behind every control.
        InputBackGround->SendToBack();
        Surface->SelectBoxShow();
    }
}

void TFormParaInputDesign::BitBtnEditControlSetupClick()
{
    // Set before the setup window opens, so opening it counts as a change whatever is done in it.
    markModified();
    ShowFormParaSetup(this);
    // Labels that size themselves to their text fit the panel's font again.
    for (TControl* c : OwnedControls(PanelInputDesign))
        Surface->FitAutoSize(c);
    // Fitting may have changed the selected control's size, so the selection box and the rows are
    // brought up to date after the loop.
    if (TControl* c = SelectedControl()) {
        Surface->SelectBoxMove(c);
        InputStringGridObjPropUpdate();
    }
}

