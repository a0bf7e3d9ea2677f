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

#include <Qsci/qsciscintilla.h>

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

TFormParaInputDesign* FormParaInputDesign = nullptr;
TFormParaInputDesign* FormStartParaDesign = nullptr;

namespace {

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

int numberOr(const QString& text, int fallback, bool* ok = nullptr)
{
    bool valid = false;
    const int v = text.trimmed().toInt(&valid);
    if (ok)
        *ok = valid;
    return valid ? v : fallback;
}

}  // namespace

TFormParaInputDesign::TFormParaInputDesign(QWidget* owner, TFormOptions* startOptions)
    : QDialog(owner), options_(startOptions), modified_(SystemInfo.DesignModified, &SystemInfo.LibModified)
{
    (StartUp() ? FormStartParaDesign : FormParaInputDesign) = this;
    setObjectName(StartUp() ? QStringLiteral("FormStartParaDesign") : QStringLiteral("FormParaInputDesign"));
    setWindowTitle(QStringLiteral("查询窗口设计"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(838, 460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The tool bar can be dragged off the window and docked again: it lives
    // in a main-window area of its own.
    ControlBar1 = new QMainWindow(this);
    ControlBar1->setWindowFlags(Qt::Widget);  // a main window is made a window of its own
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    outer->addWidget(ControlBar1, 1);
    ToolBar1 = new QToolBar(QStringLiteral("控件/功能面板"), ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(true);
    ToolBar1->setFloatable(true);
    ControlBar1->addToolBar(Qt::TopToolBarArea, ToolBar1);
    connect(ToolBar1, &QToolBar::topLevelChanged, this, [this](bool) { ToolBar1EndDock(); });
    Splitter5 = new QSplitter(Qt::Horizontal, ControlBar1);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setHandleWidth(1);
    Splitter5->setStyleSheet(QStringLiteral("QSplitter::handle { background: yellow; }"));
    ControlBar1->setCentralWidget(Splitter5);

    ScrollBoxInputDesign = new QScrollArea(Splitter5);
    ScrollBoxInputDesign->setObjectName(QStringLiteral("ScrollBoxInputDesign"));
    ScrollBoxInputDesign->setWidgetResizable(false);
    ScrollBoxContent = new QWidget;
    ScrollBoxContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    ScrollBoxContent->setAutoFillBackground(true);
    QPalette cream = ScrollBoxContent->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    ScrollBoxContent->setPalette(cream);
    ScrollBoxInputDesign->setWidget(ScrollBoxContent);
    Splitter5->addWidget(ScrollBoxInputDesign);

    root_.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
    root_->SetName(QStringLiteral("FormParaInputDesign"));
    Parts = CreateParaFormParts(root_.get());
    PanelInputDesign = Parts.PanelInputDesign;
    InputBackGround = Parts.InputBackGround;
    TreeInputHelp = Parts.TreeInputHelp;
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
    InputBackGround->SetEnabled(false);

    Surface = new DesignSurfaceView(PanelInputDesign, ScrollBoxContent);
    Surface->ContainerOf = [this](TControl*) { return PanelInputDesign; };
    Surface->OnContainerMouseDown = [this](TControl*, Qt::MouseButton, const QPoint& p) {
        GuardedCall([&] { PanelInputDesignMouseDown(p.x(), p.y()); });
    };
    Surface->Selected = [this] { return SelectedControl(); };
    Surface->OnOutlineDragEnd = [this](TControl* c) {
        if (c == SelectedControl())
            SelectControl(c);
    };
    Surface->OnGripResize = [this](TControl*) {
        markModified();
        InputStringGridObjPropUpdate();
    };
    connect(PanelInputDesign, &TPersistent::PropertyChanged, this, [this](const QString&) { fitScrollContent(); });
    fitScrollContent();

    buildToolBar();
    buildPropertyPanel();
    Splitter5->setStretchFactor(0, 1);
    Splitter5->setStretchFactor(1, 0);
    Splitter5->setSizes({width() - 217, 217});
}

TFormParaInputDesign::~TFormParaInputDesign()
{
    if (FormParaInputDesign == this)
        FormParaInputDesign = nullptr;
    if (FormStartParaDesign == this)
        FormStartParaDesign = nullptr;
    DesignSurfaceView::Destroy(Surface);
}

void TFormParaInputDesign::fitScrollContent()
{
    ScrollBoxContent->resize(PanelInputDesign->Left() + PanelInputDesign->Width() + 8,
                             PanelInputDesign->Top() + PanelInputDesign->Height() + 8);
}

void TFormParaInputDesign::buildToolBar()
{
    PaletteGroup = new QButtonGroup(this);
    PaletteGroup->setExclusive(true);
    static const char* const names[] = {"ButtonSelect",     "SpeedButtonLabel",    "SpeedButtonInputShape",
                                        "SpeedButtonEdit",  "SpeedButtonMemo",     "SpeedButtonComBox",
                                        "SpeedButtonDateTimePicker"};
    static const char* const glyphs[] = {"↖", "A", "□", "ab", "≡", "▾", "📅"};
    for (int t = 0; t < ToolCount; ++t) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(names[t]));
        b->setText(QString::fromUtf8(glyphs[t]));
        b->setToolTip(QString::fromUtf8(kToolHints[t]));
        b->setCheckable(true);
        ToolBar1->addWidget(b);
        PaletteGroup->addButton(b, t);
        ToolButtons[size_t(t)] = b;
    }
    ToolButtons[Select]->setChecked(true);
    connect(PaletteGroup, &QButtonGroup::idClicked, this, [this](int id) {
        tool_ = Tool(id);
        // Choosing a placing tool counts as a change, as placing follows.
        if (tool_ != Select && tool_ != DateTimePicker)
            markModified();
    });
    ToolBar1->addSeparator();
    auto command = [this](QToolButton*& target, const char* name, const char* glyph, const char* hint,
                          void (TFormParaInputDesign::*handler)()) {
        target = new QToolButton(ToolBar1);
        target->setObjectName(QLatin1String(name));
        target->setText(QString::fromUtf8(glyph));
        target->setToolTip(QString::fromUtf8(hint));
        ToolBar1->addWidget(target);
        connect(target, &QToolButton::clicked, this, [this, handler] { GuardedCall([&] { (this->*handler)(); }); });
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
    ToolBar1->addWidget(BitBtnInputHelp)->setVisible(false);
    command(BitBtnShowInput, "BitBtnShowInput", "应用", "应用查询窗口", &TFormParaInputDesign::BitBtnShowInputClick);
    command(BitBtnFront, "BitBtnFront", "前", "前面", &TFormParaInputDesign::BitBtnFrontClick);
    command(BitBtnBack, "BitBtnBack", "后", "后面", &TFormParaInputDesign::BitBtnBackClick);
    BitBtnFront->setIcon(stackingIcon(true));
    BitBtnBack->setIcon(stackingIcon(false));
    command(SpeedButtonPro, "SpeedButtonPro", "属性", "属性", &TFormParaInputDesign::SpeedButtonProClick);
    SpeedButtonPro->setCheckable(true);
    SpeedButtonPro->setChecked(true);
}

void TFormParaInputDesign::buildPropertyPanel()
{
    ScrollBoxPropTable = new QScrollArea(Splitter5);
    ScrollBoxPropTable->setObjectName(QStringLiteral("ScrollBoxPropTable"));
    ScrollBoxPropTable->setWidgetResizable(true);
    ScrollBoxPropTable->setFrameShape(QFrame::NoFrame);
    Splitter5->addWidget(ScrollBoxPropTable);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(2, 2, 2, 2);
    ComboBoxSelectObject = new DropDownComboBox(content);
    ComboBoxSelectObject->setObjectName(QStringLiteral("ComboBoxSelectObject"));
    ComboBoxSelectObject->OnDropDown = [this] { ComboBoxSelectObjectDropDown(); };
    column->addWidget(ComboBoxSelectObject);
    auto* rows = rows_ = new QFormLayout;
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    column->addLayout(rows);
    column->addStretch(1);
    ScrollBoxPropTable->setWidget(content);

    using R = InputPropRow;
    auto add = [&](QWidget* editor, const char* name, const char* caption) {
        editor->setObjectName(QLatin1String(name));
        rows->addRow(QString::fromUtf8(caption), editor);
        rowEditors_ << editor;
    };
    auto digits = [this](int n) {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(n)), this);
    };
    auto line = [&](QLineEdit*& target, const char* name, const char* caption, QValidator* validator = nullptr) {
        target = new QLineEdit(content);
        if (validator)
            target->setValidator(validator);
        add(target, name, caption);
    };
    // The choice lists offer the input designer's texts for the same rows.
    auto choice = [&](QComboBox*& target, const char* name, const char* caption, R row) {
        target = new QComboBox(content);
        target->addItems(InputPropRowOf(row).Items);
        add(target, name, caption);
    };
    auto dots = [&](QPushButton*& target, const char* name, const char* caption) {
        target = new QPushButton(QStringLiteral("..."), content);
        target->setAutoDefault(false);
        target->setFixedWidth(32);
        add(target, name, caption);
    };
    auto memo = [&](QPlainTextEdit*& target, const char* name, const char* caption) {
        target = new QPlainTextEdit(content);
        target->setFixedHeight(60);
        target->installEventFilter(this);
        add(target, name, caption);
    };
    line(MaskEditCaption, "MaskEditCaption", "标题/文本");
    line(MaskEditLeft, "MaskEditLeft", "左边距", digits(4));
    line(MaskEditTop, "MaskEditTop", "上边距", digits(4));
    line(MaskEditWidth, "MaskEditWidth", "宽度", digits(4));
    line(MaskEditHeight, "MaskEditHeight", "高度", digits(4));
    choice(ComboBoxAlignment, "ComboBoxAlignment", "文字排列", R::Alignment);
    choice(ComboBoxAutoSIze, "ComboBoxAutoSIze", "自动大小", R::AutoSize);
    dots(ButtonFont, "ButtonFont", "字体");
    choice(ComboBoxTransparent, "ComboBoxTransparent", "透明", R::Transparent);
    choice(ComboBoxWordWrap, "ComboBoxWordWrap", "文字绕排", R::WordWrap);
    choice(ComboBoxDataSet, "ComboBoxDataSet", "绑定数据源", R::DataSet);
    ComboBoxDataField = new DropDownComboBox(content);
    ComboBoxDataField->OnDropDown = [this] { ComboBoxDataFieldDropDown(); };
    add(ComboBoxDataField, "ComboBoxDataField", "绑定参数");
    dots(ButtonBrushColor, "ButtonBrushColor", "刷子颜色");
    choice(ComboBoxBrushStyle, "ComboBoxBrushStyle", "刷子风格", R::BrushStyle);
    dots(ButtonPenColor, "ButtonPenColor", "画笔颜色");
    choice(ComboBoxPenMode, "ComboBoxPenMode", "画笔方式", R::PenMode);
    choice(ComboBoxPenStyle, "ComboBoxPenStyle", "画笔风格", R::PenStyle);
    line(MaskEditPenWidth, "MaskEditPenWidth", "画笔线条宽度", digits(1));
    ComboBoxShape = new DropDownComboBox(content);
    ComboBoxShape->OnDropDown = [this] { ComboBoxShapeDropDown(); };
    add(ComboBoxShape, "ComboBoxShape", "形状");
    ComboBoxShapeDropDown();
    line(MaskEditTabOrder, "MaskEditTabOrder", "Tab顺序");
    choice(ComboBoxBorder, "ComboBoxBorder", "框架", R::Border);
    choice(ComboBoxScrollBar, "ComboBoxScrollBar", "滚动条", R::ScrollBar);
    line(MaskEditMaxLength, "MaskEditMaxLength", "最大长度");
    memo(MemoComboBoxItems, "MemoComboBoxItems", "列表框选项");
    memo(MemoSQL, "MemoSQL", "SQL语句:");
    choice(ComboBoxComboBoxStyle, "ComboBoxComboBoxStyle", "列表框风格", R::ComboBoxStyle);
    dots(ButtonColor, "ButtonColor", "背景颜色");
    choice(ComboBoxReadOnly, "ComboBoxReadOnly", "数据只读", R::ReadOnly);
    line(EditPasswordchar, "EditPasswordchar", "口令字符");
    rowEditors_.removeAll(ButtonColor);  // the colour button is always shown
    for (QWidget* w : rowEditors_)
        w->hide();
    if (StartUp()) {
        // A start-up parameter has no data set and a combo box no list statement.
        rows->removeRow(MemoSQL);
        rows->removeRow(ComboBoxDataSet);
        rowEditors_.removeAll(MemoSQL);
        rowEditors_.removeAll(ComboBoxDataSet);
        MemoSQL = nullptr;
        ComboBoxDataSet = nullptr;
        MemoComboBoxItems->setFixedHeight(97);
    }
    for (QLineEdit* e : numberRows())
        e->installEventFilter(this);

    connect(ComboBoxSelectObject, &QComboBox::activated, this, [this](int index) {
        const QString entry = ComboBoxSelectObject->itemText(index);
        const QString name = entry.mid(entry.indexOf(QLatin1Char('-')) + 1);
        if (auto* c = dynamic_cast<TControl*>(PanelInputDesign->FindComponent(name)); c && c->Owner() == PanelInputDesign)
            SelectControl(c);
    });
    connect(MaskEditCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TControl* c = actingOn({"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"}); c && !filling_) {
            c->SetCaption(text);
            fitSelected();
        }
    });
    for (QLineEdit* e : numberRows())
        connect(e, &QLineEdit::editingFinished, this, [this, e] { GuardedCall([&] { applyNumberRow(e); }); });

    auto guarded = [this](std::function<void()> action) {
        return [this, action] {
            if (!filling_)
                GuardedCall(action);
        };
    };
    auto onChoice = [&](QComboBox* list, std::function<void()> action) {
        connect(list, &QComboBox::activated, this, guarded(std::move(action)));
    };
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

    if (ComboBoxDataSet)
        connect(ComboBoxDataSet, &QComboBox::activated, this, [this](int) {
        TControl* c = SelectedControl();
        if (!c || filling_)
            return;
        markModified();
        SetCurCeditcontrolParaDataSetNode(TreeInputHelp, c->Name(), ComboBoxDataSet->currentText());
        ComboBoxDataFieldDropDown();
    });
    connect(ComboBoxDataField, &QComboBox::activated, this, [this](int) {
        TControl* c = SelectedControl();
        if (!c || filling_)
            return;
        markModified();
        SetCurCeditcontrolParaNameNode(TreeInputHelp, c->Name(), ComboBoxDataField->currentText());
    });
    connect(EditPasswordchar, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TControl* c = actingOn({"TEdit"}); c && !filling_)
            SetPropValue(c, QStringLiteral("PasswordChar"), PasswordCharOfRowText(text));
    });
}

QList<QLineEdit*> TFormParaInputDesign::numberRows() const
{
    return {MaskEditLeft, MaskEditTop, MaskEditWidth, MaskEditHeight, MaskEditTabOrder, MaskEditMaxLength, MaskEditPenWidth};
}

bool TFormParaInputDesign::eventFilter(QObject* watched, QEvent* e)
{
    // The fixed list and the list statement apply when their memo is left.
    if (e->type() == QEvent::FocusOut && watched && (watched == MemoComboBoxItems || watched == MemoSQL))
        if (TControl* c = actingOn({"TComboBox"}); c && !filling_) {
            markModified();
            if (watched == MemoComboBoxItems)
                SetPropValue(c, QStringLiteral("Items.Strings"),
                             MemoComboBoxItems->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
            else
                c->SetHint(MemoSQL->toPlainText());
        }
    // Any key in a number row marks the design changed; Enter applies the row at once.
    if (e->type() == QEvent::KeyPress)
        for (QLineEdit* field : numberRows())
            if (watched == field) {
                if (SelectedControl())
                    markModified();
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    GuardedCall([&] { applyNumberRow(field); });
                    return true;
                }
                break;
            }
    return QDialog::eventFilter(watched, e);
}

void TFormParaInputDesign::markModified()
{
    modified_.Mark();
}

void TFormParaInputDesign::setTool(Tool tool)
{
    tool_ = tool;
    ToolButtons[size_t(tool)]->setChecked(true);
}

QString TFormParaInputDesign::GetContolName(const QString& className) const
{
    return FirstFreeDesignName(QStringLiteral("D") + PanelInputDesign->Name() + className,
                               [this](const QString& n) { return OwnsComponentNamed(PanelInputDesign, n); });
}

void TFormParaInputDesign::PanelInputDesignMouseDown(int X, int Y)
{
    markModified();
    if (tool_ != Select) {
        const QString cls = StartUp() && tool_ == Label ? QStringLiteral("TStaticText") : QLatin1String(kToolClasses[tool_]);
        auto* made = dynamic_cast<TControl*>(CreateComponent(cls, PanelInputDesign));
        made->SetName(GetContolName(cls));
        if (isOneOf(made, {"TLabel", "TStaticText", "TEdit", "TMemo", "TComboBox"}))
            made->SetCaption(made->Name());
        if (IsDesignClass(made, "TEdit"))
            SetPropValue(made, QStringLiteral("AutoSelect"), true);
        made->SetBounds(X, Y, made->Width(), made->Height());
        made->SetEnabled(false);
        made->SetParent(PanelInputDesign);
        Surface->FitAutoSize(made);
        setTool(Select);
        return;
    }
    DesignHitRule rule;
    rule.NeverClasses = {QStringLiteral("TImage"), QStringLiteral("TPanel")};
    TControl* hit = DesignHitTest(OwnedControls(PanelInputDesign), {X, Y}, rule);
    if (!hit)
        return;  // the selection stays as it was
    selection_.Select(hit);
    const QWidget* view = Surface->ContainerView(PanelInputDesign);
    Surface->BeginOutlineDrag(hit, view ? view->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y));
}

void TFormParaInputDesign::SelectControl(TControl* control)
{
    selection_.Select(control);
    Surface->SelectBoxSetParent(control);
    Surface->SelectBoxMove(control);
    Surface->SelectBoxShow();
    InputStringGridObjPropUpdate();
    showSelectedObject();
}

void TFormParaInputDesign::showSelectedObject()
{
    TControl* c = SelectedControl();
    if (!c) {
        ComboBoxSelectObject->setCurrentIndex(-1);
        return;
    }
    const QString entry = QStringLiteral("PanelInputDesign-") + c->Name();
    int at = ComboBoxSelectObject->findText(entry, Qt::MatchExactly);
    if (at < 0) {
        ComboBoxSelectObjectDropDown();
        at = ComboBoxSelectObject->findText(entry, Qt::MatchExactly);
    }
    ComboBoxSelectObject->setCurrentIndex(at);
}

void TFormParaInputDesign::ComboBoxShapeDropDown()
{
    const int at = ComboBoxShape->currentIndex();
    ComboBoxShape->clear();
    ComboBoxShape->addItems(InputPropRowOf(InputPropRow::Shape).Items);
    ComboBoxShape->setCurrentIndex(at);
}

void TFormParaInputDesign::clearSelection()
{
    selection_.Clear();
    showSelectedObject();
    Surface->SelectBoxHide();
    for (QWidget* w : rowEditors_)
        w->hide();
}

void TFormParaInputDesign::InputStringGridObjPropUpdate()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    filling_ = true;
    for (QWidget* w : rowEditors_)
        w->hide();
    auto show = [](QWidget* w) { w->show(); };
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
    for (QLineEdit* e : numberRows())
        e->setModified(false);
    if (IsParameterControl(c)) {
        if (ComboBoxDataSet) {
            const QString dataSet = GetCurCeditcontrolParaDataSetNode(TreeInputHelp, c->Name());
            ComboBoxDataSet->setCurrentIndex(ComboBoxDataSet->findText(dataSet, Qt::MatchExactly));
            ComboBoxDataSet->show();
        }
        ComboBoxDataFieldDropDown();
        // The start-up designer matches the stored name exactly, the node's without regard to case.
        const QString name = GetCurCeditcontrolParaNameNode(TreeInputHelp, c->Name());
        const Qt::CaseSensitivity cs = StartUp() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        int found = -1;
        for (int i = 0; i < ComboBoxDataField->count() && found < 0; ++i)
            if (ComboBoxDataField->itemText(i).compare(name, cs) == 0)
                found = i;
        ComboBoxDataField->setCurrentIndex(found);
        ComboBoxDataField->show();
    }
    filling_ = false;
}

void TFormParaInputDesign::ComboBoxSelectObjectDropDown()
{
    ComboBoxSelectObject->clear();
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i)
        ComboBoxSelectObject->addItem(QStringLiteral("PanelInputDesign-") + PanelInputDesign->Components(i)->Name());
}

void TFormParaInputDesign::ComboBoxDataFieldDropDown()
{
    QString text;
    if (StartUp()) {
        // The procedure as it stands in the options window, saved or not.
        text = options_->DBMemoRootProc->text();
    } else {
        if (ComboBoxDataSet->currentIndex() < 0)
            return;
        text = ComboBoxDataSet->currentIndex() == 0 ? CurrentTemplateText(QStringLiteral("TableName"))
                                                    : ComboBoxDataSet->currentText();
    }
    QStringList names;
    for (int i = 0;; ++i) {
        const QString name = FindParam(text, i);
        if (name.isEmpty())
            break;
        if (!names.contains(name))
            names << name;
    }
    const bool was = filling_;
    filling_ = true;
    ComboBoxDataField->clear();
    ComboBoxDataField->addItems(names);
    ComboBoxDataField->setCurrentIndex(-1);
    filling_ = was;
}

TControl* TFormParaInputDesign::actingOn(std::initializer_list<const char*> classes) const
{
    TControl* c = SelectedControl();
    return c && isOneOf(c, classes) ? c : nullptr;
}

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
    Surface->FitAutoSize(c);
    Surface->SelectBoxMove(c);
    const bool was = std::exchange(filling_, true);
    MaskEditWidth->setText(QString::number(c->Width()));
    MaskEditHeight->setText(QString::number(c->Height()));
    filling_ = was;
}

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
    if (!c || filling_ || !field->isModified())
        return;
    field->setModified(false);
    // A text that is no integer is a conversion error and applies nothing.
    SetPropValue(c, QLatin1String(property), DesignStrictInt(field->text()));
}

void TFormParaInputDesign::applyBounds(QLineEdit* field, const char* property, int fallback)
{
    TControl* c = SelectedControl();
    if (!c || filling_ || !field->isModified())
        return;
    field->setModified(false);
    markModified();
    bool ok = false;
    const int v = numberOr(field->text(), fallback, &ok);
    if (!ok)
        field->setText(QString::number(fallback));
    SetPropValue(c, QLatin1String(property), v);
    Surface->SelectBoxMove(c);
}

void TFormParaInputDesign::applyTabOrder()
{
    TControl* c = SelectedControl();
    if (!c || filling_ || !MaskEditTabOrder->isModified())
        return;
    MaskEditTabOrder->setModified(false);
    markModified();
    const int v = DesignStrictInt(MaskEditTabOrder->text());
    if (!isOneOf(c, {"TLabel", "TShape"}))
        c->SetTabOrder(v);
}

// ---------------------------------------------------------------- opening, saving

void TFormParaInputDesign::FormShow()
{
    if (!StartUp())
        SetPropValue(PanelInputDesign, QStringLiteral("Color"), 16119285);
    BitBtnLoadDesignClick();
    modified_.Clear();
    if (ComboBoxDataSet) {
        ComboBoxDataSet->clear();
        ComboBoxDataSet->addItem(TParameterTable::MasterDataSet());
        if (DataMdl)
            for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
                ComboBoxDataSet->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    }
    ComboBoxDataField->clear();
    if (DataMdl && DataMdl->Tabledoc->Active())
        for (int i = 0; i < DataMdl->Tabledoc->FieldCount(); ++i)
            ComboBoxDataField->addItem(DataMdl->Tabledoc->Fields[i]->FieldName());
    ComboBoxSelectObject->clear();
}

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
    TDataSet* row = StartUp() ? static_cast<TDataSet*>(options_->ADOTableSysOptions)
                              : static_cast<TDataSet*>(DataMdl->TableTemplate);
    if (row->State() != dsEdit && row->State() != dsInsert)
        row->Edit();
    row->FieldByName(StartUp() ? QStringLiteral("RootProcParaForm") : QStringLiteral("ParaForm"))->setAsBytes(blob);
    row->Post();
    if (StartUp())
        SystemInfo.LibModified = true;
}

void TFormParaInputDesign::BitBtnLoadDesignClick()
{
    const QVariant blob = storedDesign();
    if (!blob.isValid() || blob.isNull())
        return;
    Surface->SelectBoxPark(ScrollBoxContent);
    clearSelection();
    ClearParaFormDesign(Parts);
    ReadParaFormBlob(blob.toByteArray(), Parts);
    PanelInputDesign->SetBounds(0, 0, PanelInputDesign->Width(), PanelInputDesign->Height());
    InputBackGround->SetEnabled(false);
    modified_.Clear();
}

void TFormParaInputDesign::BitBtnSaveDesignClick()
{
    if (!DataMdl)
        return;
    storeDesign(WriteParaFormBlob(Parts));
    modified_.Clear();
    BitBtnLoadDesignClick();
}

void TFormParaInputDesign::BitBtnShowInputClick()
{
    BitBtnSaveDesignClick();
    if (StartUp()) {
        options_->ButtonExeProcClick();
        return;
    }
    if (MainFormFrame() && MainFormFrame()->TreeTemplate->currentItem()) {
        PanelsOf(*MainFormFrame()).FreeParaInputForm();
        TreeOf(*MainFormFrame()).TreeTemplateChange(MainFormFrame()->TreeTemplate->currentItem());
    }
}

void TFormParaInputDesign::BitBtnClearDesignClick()
{
    if (MessageBox(QStringLiteral("请确定是否真的清空当前版面?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Surface->SelectBoxPark(ScrollBoxContent);
    clearSelection();
    TComponent* panel = PanelInputDesign;
    for (int i = panel->ComponentCount() - 1; i >= 0; --i)
        if (i < panel->ComponentCount())
            delete panel->Components(i);
    TreeInputHelp->Items()->Clear();
}

void TFormParaInputDesign::SpeedButtonControlCopyClick()
{
    TControl* source = SelectedControl();
    if (!source)
        return;
    markModified();
    const std::optional<DesignCopyRule> rule = copyRule(source);
    if (!rule)
        return;
    CopyDesignControl(source, *rule, PanelInputDesign, source->Parent(), GetContolName(rule->CopyClass));
}

void TFormParaInputDesign::CurControlDelClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    markModified();
    Surface->SelectBoxPark(ScrollBoxContent);
    // The control's binding goes with it.
    TTreeNodes* items = TreeInputHelp->Items();
    for (int i = 0; i < items->TopCount(); ++i)
        if (TTreeNode* root = items->TopItem(i); root->Text == QLatin1String("ParaNode"))
            for (int j = 0; j < root->Count(); ++j)
                if (root->Item(j)->Text == c->Name()) {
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

void TFormParaInputDesign::SpeedButtonProClick()
{
    const bool show = ScrollBoxPropTable->isHidden();
    ScrollBoxPropTable->setVisible(show);
    SpeedButtonPro->setChecked(show);
}

void TFormParaInputDesign::BitBtnEditControlSetupClick()
{
    markModified();
    ShowFormParaSetup(this);
    // Labels that size themselves to their text fit the panel's font again.
    for (TControl* c : OwnedControls(PanelInputDesign))
        Surface->FitAutoSize(c);
    if (TControl* c = SelectedControl()) {
        Surface->SelectBoxMove(c);
        InputStringGridObjPropUpdate();
    }
}

void TFormParaInputDesign::ToolBar1EndDock()
{
    DesignToolBarEndDock(ToolBar1);
}

void TFormParaInputDesign::FormActivate()
{
    if (MainFormFrame())
        SetKeyboardLayout();
}

bool TFormParaInputDesign::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TFormParaInputDesign::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (SystemInfo.DesignModified &&
        MessageBox(QStringLiteral("最新变动尚未保存,是否保存?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) == IDYES)
        BitBtnSaveDesignClick();
    modified_.Clear();
}

void TFormParaInputDesign::closeEvent(QCloseEvent* e)
{
    GuardedCall([this] { FormClose(); });
    QDialog::closeEvent(e);
}
