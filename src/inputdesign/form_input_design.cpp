// The input-form designer: the window, the palette and placing, selecting
// and moving, the grips, copy, delete, clear, stacking, save, load, "应用窗口",
// and opening and closing.
#include "inputdesign/form_input_design.h"
#include "inputdesign/design_panel_settings.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/input_design_store.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/web/web_browser.h"
#include "core/sql_store.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

TFormInputDesign* FormInputDesign = nullptr;

namespace {

const QString kMaster = QStringLiteral("(主表)");

// The short text a palette or command button shows; its hint is the tool tip.
struct CommandButton {
    const char* name;
    const char* hint;
    const char* text;
};

const char* const kToolTexts[InputDesignToolCount] = {"↖",  "标签", "形状", "数据", "编辑", "备注",
                                                      "Rich", "检查", "列表", "查找", "表格", "位图",
                                                      "多图", "路径", "固定", "Ole",  "导航", "按钮"};

void setProp(TPersistent* c, const char* path, const QVariant& v)
{
    SetPropValue(c, QString::fromUtf8(path), v);
}


}  // namespace

TFormInputDesign::TFormInputDesign(QWidget* owner)
    : QDialog(owner), modified_(SystemInfo.DesignModified, &SystemInfo.LibModified)
{
    FormInputDesign = this;
    setObjectName(QStringLiteral("FormInputDesign"));
    setWindowTitle(QStringLiteral("录入窗口设计"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(838, 460);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The tool bar can be dragged off the window and docked again: it lives
    // in a main-window area of its own.
    ControlBar1 = new QMainWindow(this);
    ControlBar1->setWindowFlags(Qt::Widget);  // a main window is made a window of its own
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    outer->addWidget(ControlBar1);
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
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));  // clCream
    ScrollBoxContent->setPalette(cream);
    ScrollBoxInputDesign->setWidget(ScrollBoxContent);
    ScrollBoxInputDesign->viewport()->setAutoFillBackground(true);
    ScrollBoxInputDesign->viewport()->setPalette(cream);
    Splitter5->addWidget(ScrollBoxInputDesign);

    buildToolBar();

    // The design's components: members of the window.
    root_.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
    root_->SetName(QStringLiteral("FormInputDesign"));
    Parts = CreateInputDesignParts(root_.get());
    PanelInputDesign = Parts.PanelInputDesign;
    InputBackGround = Parts.InputBackGround;
    DBCtrlGridDocTable = Parts.DBCtrlGridDocTable;
    ImageDocTable = Parts.ImageDocTable;
    TreeInputHelp = Parts.TreeInputHelp;
    PageControlInput = Parts.PageControlInput;
    PanelInputDesign->SetBounds(0, 0, 489, 273);
    setProp(PanelInputDesign, "BorderStyle", QStringLiteral("bsSingle"));
    setProp(PanelInputDesign, "BevelOuter", QStringLiteral("bvNone"));
    setProp(PanelInputDesign, "Font.Name", QStringLiteral("宋体"));
    setProp(PanelInputDesign, "Font.Height", -14);
    setProp(InputBackGround, "Align", QStringLiteral("alClient"));
    InputBackGround->SetEnabled(false);
    if (DataMdl)
        setProp(DBCtrlGridDocTable, "DataSource", QVariant::fromValue<QObject*>(DataMdl->DocSource));
    setProp(DBCtrlGridDocTable, "RowCount", 1);
    setProp(DBCtrlGridDocTable, "PanelWidth", 465);
    setProp(DBCtrlGridDocTable, "PanelHeight", 99);
    DBCtrlGridDocTable->SetVisible(false);
    setProp(ImageDocTable, "AutoSize", true);
    ImageDocTable->SetEnabled(false);
    PageControlInput->SetVisible(false);

    Surface = new DesignSurfaceView(PanelInputDesign, ScrollBoxContent);
    Surface->HonourVisible(DBCtrlGridDocTable);
    Surface->HonourVisible(PageControlInput);
    Surface->ContainerOf = [this](TControl* hit) { return containerOfPress(hit); };
    Surface->OnContainerMouseDown = [this](TControl* container, Qt::MouseButton button, const QPoint& p) {
        GuardedCall([&] { containerMouseDown(container, button, p); });
    };
    Surface->Selected = [this] { return SelectedControl(); };
    Surface->OnOutlineDragEnd = [this](TControl* c) { GuardedCall([&] { outlineDragEnded(c); }); };
    // The panel's position and size rows follow the grips.
    Surface->OnGripResize = [this](TControl* c) { showBoundsRows(c); };
    connect(PanelInputDesign, &TPersistent::PropertyChanged, this, [this](const QString& path) {
        if (path == QLatin1String("Width") || path == QLatin1String("Height") || path.isEmpty())
            fitScrollContent();
    });
    fitScrollContent();

    buildPropertyPanel();
    Splitter5->setStretchFactor(0, 1);
    Splitter5->setStretchFactor(1, 0);
    Splitter5->setSizes({width() - 200, 200});
    FormCreate();
}

TFormInputDesign::~TFormInputDesign()
{
    if (FormInputDesign == this)
        FormInputDesign = nullptr;
    DesignSurfaceView::Destroy(Surface);
}

void TFormInputDesign::buildToolBar()
{
    ToolBar1 = new QToolBar(QStringLiteral("控件/功能面板"), ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(true);
    ToolBar1->setFloatable(true);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ControlBar1->addToolBar(Qt::TopToolBarArea, ToolBar1);
    connect(ToolBar1, &QToolBar::topLevelChanged, this, [this](bool) { ToolBar1EndDock(); });

    PaletteGroup = new QButtonGroup(this);
    PaletteGroup->setExclusive(true);
    for (int i = 0; i < InputDesignToolCount; ++i) {
        const InputDesignToolInfo& info = InputDesignToolOf(InputDesignTool(i));
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(info.ButtonName));
        b->setText(QString::fromUtf8(kToolTexts[i]));
        b->setToolTip(QString::fromUtf8(info.Hint));
        b->setCheckable(true);
        b->setAutoRaise(true);
        PaletteGroup->addButton(b, i);
        ToolBar1->addWidget(b);
        ToolButtons[size_t(i)] = b;
        connect(b, &QToolButton::clicked, this, [this, i] {
            GuardedCall([&] { PaletteToolClick(InputDesignTool(i)); });
        });
    }
    ButtonSelect = ToolButtons[0];
    ButtonSelect->setChecked(true);
    ToolBar1->addSeparator();

    auto command = [this](const char* name, const char* hint, const char* text, void (TFormInputDesign::*handler)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, handler] { GuardedCall([&] { (this->*handler)(); }); });
        return b;
    };
    BitBtnLoadDesign = command("BitBtnLoadDesign", "重新读入录入窗口信息", "读入", &TFormInputDesign::BitBtnLoadDesignClick);
    BitBtnSaveDesign = command("BitBtnSaveDesign", "以当前名保存录入窗口", "保存", &TFormInputDesign::BitBtnSaveDesignClick);
    BitBtnClearDesign = command("BitBtnClearDesign", "清除版面", "清除", &TFormInputDesign::BitBtnClearDesignClick);
    BitBtnEditControlSetup =
        command("BitBtnEditControlSetup", "版面设置", "版面", &TFormInputDesign::BitBtnEditControlSetupClick);
    SpeedButtonControlCopy =
        command("SpeedButtonControlCopy", "复制当前对象", "复制", &TFormInputDesign::SpeedButtonControlCopyClick);
    CurControlDel = command("CurControlDel", "删除", "删除", &TFormInputDesign::CurControlDelClick);
    BitBtnInputHelp = command("BitBtnInputHelp", "辅助录入设置", "辅助", &TFormInputDesign::BitBtnInputHelpClick);
    BitBtnShowInput = command("BitBtnShowInput", "应用窗口", "应用", &TFormInputDesign::BitBtnShowInputClick);
    BitBtnInputToRep = command("BitBtnInputToRep", "生成报表", "报表", &TFormInputDesign::BitBtnInputToRepClick);
    BitBtnFront = command("BitBtnFront", "前面", "前面", &TFormInputDesign::BitBtnFrontClick);
    BitBtnBack = command("BitBtnBack", "后面", "后面", &TFormInputDesign::BitBtnBackClick);
    SpeedButtonPro = command("SpeedButtonPro", "属性", "属性", &TFormInputDesign::SpeedButtonProClick);
    SpeedButtonPro->setCheckable(true);
    SpeedButtonPro->setChecked(true);
}

void TFormInputDesign::fitScrollContent()
{
    ScrollBoxContent->resize(std::max(0, PanelInputDesign->Left() + PanelInputDesign->Width()) + 10,
                             std::max(0, PanelInputDesign->Top() + PanelInputDesign->Height()) + 10);
}

void TFormInputDesign::markModified()
{
    modified_.Mark();
}

DesignBindingContext TFormInputDesign::bindingContext() const
{
    return CurrentDesignBindingContext(false);
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------
void TFormInputDesign::FormShow()
{
    closeAsked_ = false;
    pendingSqlDeletes_.clear();
    setProp(PanelInputDesign, "Color", 0xF5F5F5);
    TADOTable* rows = DataMdl->TableInputType;
    if (rows->Active() && !rows->IsEmpty() && !rows->FieldByName(QStringLiteral("InputType"))->IsNull())
        BitBtnLoadDesignClick();
    SystemInfo.DesignModified = false;
    ComboBoxDataSetEnter();
    ComboBoxDataSetListEnter();
    ComboBoxDataFieldEnter();
    ComboBoxDataFieldListEnter();
    ComboBoxKeyFieldsEnter();
    ScrollBoxPropTableResize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormInputDesign::FormActivate()
{
    if (MainFormFrame())
        SetKeyboardLayout();
}

bool TFormInputDesign::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

bool TFormInputDesign::confirmClose()
{
    if (closeAsked_)
        return true;
    if (SystemInfo.DesignModified &&
        MessageBox(QStringLiteral("最新变动尚未保存,是否保存?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // A save that failed or was refused (no name) has said why; the
        // design stays on screen rather than being lost.
        if (!GuardedCall([this] { BitBtnSaveDesignClick(); }) || SystemInfo.DesignModified)
            return false;
    }
    closeAsked_ = true;
    return true;
}

void TFormInputDesign::reject()
{
    // The close box and Esc both come here, before the window goes.
    if (confirmClose())
        QDialog::reject();
}

void TFormInputDesign::FormClose()
{
    confirmClose();  // a window closed without its close box asks here
    closeAsked_ = true;
    SystemInfo.DesignModified = false;
    pendingSqlDeletes_.clear();
    // A new input window that was never saved leaves no row behind.
    TADOTable* rows = DataMdl ? DataMdl->TableInputType : nullptr;
    if (rows && rows->Active() && !rows->IsEmpty() && rows->FieldByName(QStringLiteral("InputType"))->IsNull())
        GuardedCall([rows] {
            if (rows->State() == dsEdit || rows->State() == dsInsert)
                rows->Cancel();
            rows->Delete();
        });
}

// ---------------------------------------------------------------------------
// Naming and the selection box
// ---------------------------------------------------------------------------
QString TFormInputDesign::GetContolName(const QString& ClassName, const TComponent* Container) const
{
    return InputDesignControlName(ClassName, Container, PageControlInput);
}

void TFormInputDesign::SelectBoxSetParent(TControl* Control)
{
    Surface->SelectBoxSetParent(Control);
}

void TFormInputDesign::SelectBoxMove(TControl* Control)
{
    Surface->SelectBoxMove(Control);
}

void TFormInputDesign::SelectBoxShow()
{
    Surface->SelectBoxShow();
}

void TFormInputDesign::SelectBoxHide()
{
    Surface->SelectBoxHide();
}

void TFormInputDesign::clearSelection()
{
    SelectBoxHide();
    selection_.Clear();
}

// ---------------------------------------------------------------------------
// The palette, placing and selecting
// ---------------------------------------------------------------------------
void TFormInputDesign::setTool(InputDesignTool tool)
{
    tool_ = tool;
    ToolButton(tool)->setChecked(true);
}

void TFormInputDesign::PaletteToolClick(InputDesignTool Tool)
{
    setTool(Tool);
    if (Tool == InputDesignTool::Select)
        return;
    markModified();
    if (InputDesignToolRefusedOnWebPage(Tool) && DesignWebBrowser(PanelInputDesign, false)) {
        MessageBox(QString::fromUtf8(InputDesignWebPageRefusal), QString::fromUtf8(InputDesignWebPageRefusalCaption),
                   MB_OK);
        setTool(InputDesignTool::Select);
    }
}

TControl* TFormInputDesign::containerOfPress(TControl* hit) const
{
    if (!hit || hit == PageControlInput)
        return nullptr;  // the page control's tabs switch its pages
    if (hit == InputBackGround)
        return PanelInputDesign;
    if (hit == ImageDocTable)
        return DBCtrlGridDocTable;
    for (TControl* c = hit; c; c = c->Parent()) {
        if (c == PanelInputDesign)
            return PanelInputDesign;
        if (c == DBCtrlGridDocTable || c == DBCtrlGridDocTable->Panel())
            return DBCtrlGridDocTable;
        if (c->Parent() == PageControlInput && c->InheritsFrom(QStringLiteral("TTabSheet")))
            return c;
    }
    return PanelInputDesign;
}

void TFormInputDesign::containerMouseDown(TControl* container, Qt::MouseButton button, const QPoint& p)
{
    if (container == PanelInputDesign)
        PanelInputDesignMouseDown(button, p.x(), p.y());
    else if (container == DBCtrlGridDocTable)
        DBCtrlGridDocTableMouseDown(button, p.x(), p.y());
    else
        TabSheetMouseDown(container, button, p.x(), p.y());
}

void TFormInputDesign::PanelInputDesignMouseDown(Qt::MouseButton, int X, int Y)
{
    markModified();
    if (tool_ != InputDesignTool::Select)
        placeControl(InputDesignContainer::Surface, PanelInputDesign, {X, Y});
    else
        selectAt(InputDesignContainer::Surface, PanelInputDesign, {X, Y});
}

void TFormInputDesign::DBCtrlGridDocTableMouseDown(Qt::MouseButton, int X, int Y)
{
    markModified();
    if (tool_ != InputDesignTool::Select)
        placeControl(InputDesignContainer::ControlGrid, DBCtrlGridDocTable, {X, Y});
    else
        selectAt(InputDesignContainer::ControlGrid, DBCtrlGridDocTable, {X, Y});
}

void TFormInputDesign::TabSheetMouseDown(TControl* Sender, Qt::MouseButton, int X, int Y)
{
    if (tool_ != InputDesignTool::Select)
        placeControl(InputDesignContainer::TabPage, Sender, {X, Y});
    else
        selectAt(InputDesignContainer::TabPage, Sender, {X, Y});
}

void TFormInputDesign::placeControl(InputDesignContainer kind, TControl* container, const QPoint& point)
{
    const InputDesignPlacement placing =
        PlaceInputDesignTool(tool_, kind, DesignWebBrowser(PanelInputDesign, false) != nullptr);
    if (placing.What == InputDesignPlacement::Nothing)
        return;
    if (placing.What == InputDesignPlacement::Refuse) {
        MessageBox(placing.Refusal, QString::fromUtf8(InputDesignGridRefusalCaption), MB_OK);
        setTool(InputDesignTool::Select);
        return;
    }
    TComponent* owner = kind == InputDesignContainer::Surface       ? static_cast<TComponent*>(PanelInputDesign)
                        : kind == InputDesignContainer::ControlGrid ? static_cast<TComponent*>(DBCtrlGridDocTable)
                                                                    : static_cast<TComponent*>(PageControlInput);
    TControl* parent = kind == InputDesignContainer::ControlGrid ? DBCtrlGridDocTable->Panel() : container;
    const InputDesignTool tool = tool_;
    std::unique_ptr<TControl> made(dynamic_cast<TControl*>(CreateComponent(placing.ClassName, owner)));
    made->SetName(GetContolName(placing.ClassName, container));
    InitNewInputDesignControl(made.get(), tool, DataMdl ? DataMdl->DocSource : nullptr);
    if (ShowsNameAsCaption(placing.ClassName) &&
        (made->FindProp(QStringLiteral("Caption")) || made->FindProp(QStringLiteral("Text"))))
        made->SetCaption(made->Name());
    made->SetBounds(point.x(), point.y(), made->Width(), made->Height());
    made->SetEnabled(false);
    if (tool == InputDesignTool::FixedImage) {
        const QString file = AskDesignPictureFile();
        if (file.isEmpty()) {
            setTool(InputDesignTool::Select);
            return;  // the new picture goes with `made`
        }
        if (!LoadDesignPictureFile(file, SubObject<TPicture>(made.get(), QStringLiteral("Picture")))) {
            setTool(InputDesignTool::Select);
            MessageBox(QStringLiteral("不能读取图形文件 %1").arg(QDir::toNativeSeparators(file)),
                       QStringLiteral("固定图形"), MB_OK | MB_ICONERROR);
            return;
        }
    }
    made->SetParent(parent);
    Surface->FitAutoSize(made.release());
    setTool(InputDesignTool::Select);
}

void TFormInputDesign::selectAt(InputDesignContainer kind, TControl* container, const QPoint& point)
{
    const QList<TControl*> candidates = kind == InputDesignContainer::TabPage ? ChildControls(container)
                                                                              : OwnedControls(container);
    TControl* hit = DesignHitTest(candidates, point, InputDesignHitRule(kind));
    if (!hit)
        return;  // the selection stays as it was
    commitPendingRow();
    selection_.Select(hit);
    const QWidget* view = Surface->ContainerView(container);
    Surface->BeginOutlineDrag(hit, view ? view->mapToGlobal(point) : point);
}

void TFormInputDesign::outlineDragEnded(TControl* control)
{
    if (control != SelectedControl())
        return;
    SelectBoxSetParent(control);
    SelectBoxMove(control);
    SelectBoxShow();
    InputStringGridObjPropUpdate();
}

void TFormInputDesign::selectControl(TControl* control)
{
    commitPendingRow();
    selection_.Select(control);
    SelectBoxSetParent(control);
    SelectBoxMove(control);
    SelectBoxShow();
    InputStringGridObjPropUpdate();
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------
void TFormInputDesign::SpeedButtonControlCopyClick()
{
    TControl* source = SelectedControl();
    if (!source)
        return;
    markModified();
    const std::optional<DesignCopyRule> rule = InputDesignCopyRule(source->ClassName());
    if (!rule)
        return;
    TComponent* owner = source->Owner();
    CopyDesignControl(source, *rule, owner, source->Parent(), GetContolName(rule->CopyClass, owner));
}

TTreeNode* TFormInputDesign::GetNodeOfTableORSQL(const QString& Key) const
{
    TTreeNodes* items = TreeInputHelp->Items();
    for (int i = 0; i < items->TopCount(); ++i) {
        TTreeNode* root = items->TopItem(i);
        if (root->Text == Key)
            return root;
        if (root->Text == QLatin1String(":SQL") && DataMdl && DataMdl->Node().GetNodeSQL(root) == Key)
            return root;
    }
    return nullptr;
}

void TFormInputDesign::stageHelpSqlDelete(const TTreeNode* node)
{
    if (node && node->Text == QLatin1String(":SQL") && node->Data > 0)
        pendingSqlDeletes_.insert(node->Data);
}

void TFormInputDesign::CurControlDelClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    markModified();
    Surface->SelectBoxPark(ScrollBoxContent);
    dropHelpRoots(c);
    delete c;
    clearSelection();
}

void TFormInputDesign::dropHelpRoots(TControl* c)
{
    TTreeNodes* items = TreeInputHelp->Items();
    // The edit's help root; its stored statement goes when the design is saved.
    for (int i = 0; i < items->TopCount(); ++i)
        if (TTreeNode* root = items->TopItem(i); root->Text == c->Name()) {
            stageHelpSqlDelete(root->getFirstChild());
            items->Delete(root);
            break;
        }
    if (IsDesignClass(c, "TDBGrid") || IsDesignClass(c, "TDBGridEh"))
        if (TDataSource* source = DesignControlDataSource(c); source && source->DataSet()) {
            QString key = kMaster;
            if (!DataMdl || source != DataMdl->DocSource)
                if (const auto* ado = dynamic_cast<const TCustomADODataSet*>(source->DataSet()))
                    key = ado->DesignerData;
            if (TTreeNode* root = GetNodeOfTableORSQL(key)) {
                stageHelpSqlDelete(root);
                items->Delete(root);
            }
        }
}

void TFormInputDesign::BitBtnClearDesignClick()
{
    if (MessageBox(QStringLiteral("请确定是否真的清空当前版面?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Surface->SelectBoxPark(ScrollBoxContent);
    ClearInputDesign(Parts);
    clearSelection();
}

void TFormInputDesign::BitBtnFrontClick()
{
    if (TControl* c = SelectedControl()) {
        c->BringToFront();
        if (Surface->GripsVisible())
            SelectBoxShow();
    }
}

void TFormInputDesign::BitBtnBackClick()
{
    if (TControl* c = SelectedControl()) {
        c->SendToBack();
        if (Surface->GripsVisible())
            SelectBoxShow();
    }
}

void TFormInputDesign::SpeedButtonProClick()
{
    const bool show = ScrollBoxPropTable->isHidden();
    ScrollBoxPropTable->setVisible(show);
    SpeedButtonPro->setChecked(show);
    if (show) {
        // The splitter goes to the panel's left edge + 2.
        const int total = Splitter5->width();
        const int panel = std::max(200, ScrollBoxPropTable->width());
        Splitter5->setSizes({std::max(0, total - panel + 2), panel - 2});
    }
}

void TFormInputDesign::ToolBar1EndDock()
{
    DesignToolBarEndDock(ToolBar1);
}

void TFormInputDesign::BitBtnShowInputClick()
{
    BitBtnSaveDesignClick();
    if (MainFormFrame())
        MainFormFrame()->InputWindows->MenuModeInputClick(nullptr);
}

// ---------------------------------------------------------------------------
// Save and load
// ---------------------------------------------------------------------------
void TFormInputDesign::showDesignWebPage(TControl* browser, const QString& address)
{
    QWidget* view = Surface->ViewOf(browser);
    if (!view)
        return;
    auto* pane = view->findChild<TWebBrowser*>();
    if (!pane) {
        pane = new TWebBrowser(view);
        auto* lay = new QVBoxLayout(view);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(pane);
    }
    // The page lies behind the design: it takes no input and follows no command link.
    pane->setAttribute(Qt::WA_TransparentForMouseEvents);
    pane->OnBeforeNavigate2 = [](TWebBrowser*, const QString& url, bool& cancel) {
        cancel = url.contains(QLatin1Char('@'));
    };
    pane->Navigate(address);
}

InputDesignStore TFormInputDesign::makeStore()
{
    InputDesignStore store(Parts);
    store.BeforeLoad = [this] {
        reloaded_ = true;
        Surface->SelectBoxPark(ScrollBoxContent);
    };
    store.AfterLoad = [this] {
        clearSelection();
        SelectBoxSetParent(PanelInputDesign);
    };
    store.Navigate = [this](TControl* browser, const QString& address) { showDesignWebPage(browser, address); };
    return store;
}

void TFormInputDesign::BitBtnSaveDesignClick()
{
    reloaded_ = false;
    makeStore().BitBtnSaveDesignClick();
    // A save that wrote the row reads it back; one refused for want of a name does not.
    if (!reloaded_)
        return;
    // Help sources of deleted controls leave the library with the saved design.
    if (DataMdl)
        for (int id : std::as_const(pendingSqlDeletes_)) {
            int data = id;
            DeleteNodeSQL(*DataMdl->ADOConnection, data);
        }
    pendingSqlDeletes_.clear();
}

void TFormInputDesign::BitBtnLoadDesignClick()
{
    makeStore().BitBtnLoadDesignClick();
    // A reload discards the unsaved deletions with the rest of the changes.
    pendingSqlDeletes_.clear();
}
