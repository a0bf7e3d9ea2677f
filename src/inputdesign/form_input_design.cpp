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

// Set by the constructor and cleared by the destructor, so it is nullptr before the first designer
// is built.
TFormInputDesign* FormInputDesign = nullptr;

namespace {

// The help-tree key under which dropHelpRoots looks for a grid that is bound to the document
// source, in place of the data set's own text.
const QString kMaster = QStringLiteral("(主表)");

// The short text a palette or command button shows; its hint is the tool tip.
struct CommandButton {
    const char* name;
    const char* hint;
    const char* text;
};

// Indexed by the numeric value of InputDesignTool, so the order here must follow that enum. The
// array has InputDesignToolCount slots: with too few texts the remaining slots would be null
// pointers, and buildToolBar would pass them on.
const char* const kToolTexts[InputDesignToolCount] = {"↖",  "标签", "形状", "数据", "编辑", "备注",
                                                      "Rich", "检查", "列表", "查找", "表格", "位图",
                                                      "多图", "路径", "固定", "Ole",  "导航", "按钮"};

// `path` may be dotted, as in "Font.Name", to reach a property of a sub-object; the constructor
// sets the panel's font this way.
void setProp(TPersistent* c, const char* path, const QVariant& v)
{
    SetPropValue(c, QString::fromUtf8(path), v);
}


}  // namespace

// The order matters: the parts are created before they are given properties, and SetDesignSurface
// comes before the callbacks are hung on Surface. The callbacks capture `this`, so they must not
// be called after the designer is gone.
TFormInputDesign::TFormInputDesign(QWidget* owner)
    : DesignerWindow(owner, QStringLiteral("FormInputDesign"), QStringLiteral("录入窗口设计"), SystemInfo.DesignModified,
                     &SystemInfo.LibModified)
{
    FormInputDesign = this;
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildToolBar();

    // The design's components: members of the window.
    TComponent* root = CreateDesignRoot(QStringLiteral("FormInputDesign"));
    Parts = CreateInputDesignParts(root);
    PanelInputDesign = Parts.PanelInputDesign;
    InputBackGround = Parts.InputBackGround;
    DBCtrlGridDocTable = Parts.DBCtrlGridDocTable;
    ImageDocTable = Parts.ImageDocTable;
    TreeInputHelp = Parts.TreeInputHelp;
    WatchHelpTree(TreeInputHelp->Items());
    PageControlInput = Parts.PageControlInput;
    PanelInputDesign->SetBounds(0, 0, 489, 273);
    setProp(PanelInputDesign, "BorderStyle", QStringLiteral("bsSingle"));
    setProp(PanelInputDesign, "BevelOuter", QStringLiteral("bvNone"));
    setProp(PanelInputDesign, "Font.Name", QStringLiteral("宋体"));
    setProp(PanelInputDesign, "Font.Height", -14);
    setProp(InputBackGround, "Align", QStringLiteral("alClient"));
    InputBackGround->SetEnabled(false);
    // Without a data module the grid is built all the same; it just gets no data source here.
    if (DataMdl)
        setProp(DBCtrlGridDocTable, "DataSource", QVariant::fromValue<QObject*>(DataMdl->DocSource));
    setProp(DBCtrlGridDocTable, "RowCount", 1);
    setProp(DBCtrlGridDocTable, "PanelWidth", 465);
    setProp(DBCtrlGridDocTable, "PanelHeight", 99);
    DBCtrlGridDocTable->SetVisible(false);
    setProp(ImageDocTable, "AutoSize", true);
    ImageDocTable->SetEnabled(false);
    PageControlInput->SetVisible(false);

    SetDesignSurface(PanelInputDesign);
    Surface->HonourVisible(DBCtrlGridDocTable);
    Surface->HonourVisible(PageControlInput);
    // A press takes two steps: containerOfPress picks the container for the control hit, then
    // containerMouseDown receives that container with the point and either places or selects.
    Surface->ContainerOf = [this](TControl* hit) { return containerOfPress(hit); };
    Surface->OnContainerMouseDown = [this](TControl* container, Qt::MouseButton button, const QPoint& p) {
        GuardedCall([&] { containerMouseDown(container, button, p); });
    };
    Surface->OnOutlineDragEnd = [this](TControl* c) { GuardedCall([&] { outlineDragEnded(c); }); };
    // The panel's position and size rows follow the grips.
    Surface->OnGripResize = [this](TControl* c) { showBoundsRows(c); };

    buildPropertyPanel();
    FormCreate();
}

TFormInputDesign::~TFormInputDesign()
{
    // The global is cleared only if it still points here. If a second designer has been built
    // meanwhile, it has taken over the pointer, and the end of the first one must not wipe it.
    if (FormInputDesign == this)
        FormInputDesign = nullptr;
}

void TFormInputDesign::buildToolBar()
{
    // Entry i of the list is tool i. setTool passes the enum value as the palette index and
    // PaletteButton(i) fetches by the same number, so no entry may be skipped or reordered.
    QList<PaletteEntry> tools;
    for (int i = 0; i < InputDesignToolCount; ++i) {
        const InputDesignToolInfo& info = InputDesignToolOf(InputDesignTool(i));
        tools.append({info.ButtonName, info.Hint, kToolTexts[i]});
    }
    BuildPalette(tools);
    for (int i = 0; i < InputDesignToolCount; ++i)
        ToolButtons[size_t(i)] = PaletteButton(i);
    // Slot 0 is the selection arrow, the tool to which the designer falls back after placing or
    // refusing.
    ButtonSelect = ToolButtons[0];
    ToolBar1->addSeparator();

    // Binds a button to a member function without parameters or result; a handler with another
    // signature needs its own AddCommand call.
    auto command = [this](const char* name, const char* hint, const char* text, void (TFormInputDesign::*handler)()) {
        return AddCommand(name, hint, text, [this, handler] { (this->*handler)(); });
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
    AddPropertyToggle();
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
    RearmCloseQuestion();
    DiscardHelpSql();
    // The three colour bytes are equal, so the value gives the same grey whether it is read in
    // red-green-blue or in blue-green-red order.
    setProp(PanelInputDesign, "Color", 0xF5F5F5);
    TADOTable* rows = DataMdl->TableInputType;
    // A row whose InputType is still null is a new input window that has not been saved, so there
    // is no stored design to read; AfterClose uses the same test to recognise it.
    if (rows->Active() && !rows->IsEmpty() && !rows->FieldByName(QStringLiteral("InputType"))->IsNull())
        BitBtnLoadDesignClick();
    // Cleared after the load and the colour change, so that whatever these steps did to the flag
    // does not count as an edit by the user.
    SystemInfo.DesignModified = false;
    ComboBoxDataSetEnter();
    ComboBoxDataSetListEnter();
    ComboBoxDataFieldEnter();
    ComboBoxDataFieldListEnter();
    ComboBoxKeyFieldsEnter();
    ScrollBoxPropTableResize();
    // The window's top left corner is the screen's centre less the window's own centre. With 1920
    // x 1040 available from (0, 0) and a window of 800 x 600, (959, 519) less (399, 299) gives
    // (560, 220).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormInputDesign::AfterClose()
{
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
    ClearSelection();
}

// ---------------------------------------------------------------------------
// The palette, placing and selecting
// ---------------------------------------------------------------------------
void TFormInputDesign::setTool(InputDesignTool tool)
{
    SetPaletteTool(int(tool));
}

// Choosing a placing tool already marks the design as modified, before anything is placed; going
// back to the arrow returns earlier and does not. A refused tool is selected first and then
// replaced by the arrow, so the palette never stays on it.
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

// Walks from the control hit towards the root and returns the first container met, so the
// innermost one wins. For an edit on a tab sheet, the edit matches nothing, then its parent, the
// sheet, has PageControlInput as parent and is returned. A nullptr result means that the press is
// not the designer's to handle.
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
        // The grid's controls are parented to its inner Panel(), so reaching either the panel or
        // the grid itself counts as the grid.
        if (c == DBCtrlGridDocTable || c == DBCtrlGridDocTable->Panel())
            return DBCtrlGridDocTable;
        if (c->Parent() == PageControlInput && c->InheritsFrom(QStringLiteral("TTabSheet")))
            return c;
    }
    // The chain ended without meeting a known container; the press then counts as one on the
    // design panel.
    return PanelInputDesign;
}

// containerOfPress yields the design panel, the grid, a tab sheet or nullptr, so whatever is
// neither of the first two is taken as a sheet. A new kind of container needs a branch here as
// well as there.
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
    if (CurrentTool() != InputDesignTool::Select)
        placeControl(InputDesignContainer::Surface, PanelInputDesign, {X, Y});
    else
        selectAt(InputDesignContainer::Surface, PanelInputDesign, {X, Y});
}

void TFormInputDesign::DBCtrlGridDocTableMouseDown(Qt::MouseButton, int X, int Y)
{
    markModified();
    if (CurrentTool() != InputDesignTool::Select)
        placeControl(InputDesignContainer::ControlGrid, DBCtrlGridDocTable, {X, Y});
    else
        selectAt(InputDesignContainer::ControlGrid, DBCtrlGridDocTable, {X, Y});
}

// `Sender` is the pressed sheet itself, so one handler serves the pages of the page control.
void TFormInputDesign::TabSheetMouseDown(TControl* Sender, Qt::MouseButton, int X, int Y)
{
    if (CurrentTool() != InputDesignTool::Select)
        placeControl(InputDesignContainer::TabPage, Sender, {X, Y});
    else
        selectAt(InputDesignContainer::TabPage, Sender, {X, Y});
}

// Creates the control for the current tool at `point`. PlaceInputDesignTool decides first, from
// the tool, the kind of container and whether the design holds a web page: do nothing, refuse with
// a message, or create the class it names. After a refusal or a placement the tool is the arrow
// again, so one choice in the palette places one control.
void TFormInputDesign::placeControl(InputDesignContainer kind, TControl* container, const QPoint& point)
{
    const InputDesignPlacement placing =
        PlaceInputDesignTool(CurrentTool(), kind, DesignWebBrowser(PanelInputDesign, false) != nullptr);
    if (placing.What == InputDesignPlacement::Nothing)
        return;
    if (placing.What == InputDesignPlacement::Refuse) {
        MessageBox(placing.Refusal, QString::fromUtf8(InputDesignGridRefusalCaption), MB_OK);
        setTool(InputDesignTool::Select);
        return;
    }
    // Owner and parent differ for two of the three kinds. On the panel both are the panel; in the
    // grid the owner is the grid and the parent its inner panel; on a page the owner is the page
    // control and the parent the sheet. selectAt searches by these same relations, so changing one
    // here makes new controls impossible to select.
    TComponent* owner = kind == InputDesignContainer::Surface       ? static_cast<TComponent*>(PanelInputDesign)
                        : kind == InputDesignContainer::ControlGrid ? static_cast<TComponent*>(DBCtrlGridDocTable)
                                                                    : static_cast<TComponent*>(PageControlInput);
    TControl* parent = kind == InputDesignContainer::ControlGrid ? DBCtrlGridDocTable->Panel() : container;
    const InputDesignTool tool = CurrentTool();
    // Held by a unique_ptr until it is placed, so each early return below destroys the unfinished
    // control.
    std::unique_ptr<TControl> made(dynamic_cast<TControl*>(CreateComponent(placing.ClassName, owner)));
    made->SetName(GetContolName(placing.ClassName, container));
    InitNewInputDesignControl(made.get(), tool, DataMdl ? DataMdl->DocSource : nullptr);
    // Needs the name given above, since the caption is copied from it. Controls with neither a
    // Caption nor a Text property are left out.
    if (ShowsNameAsCaption(placing.ClassName) &&
        (made->FindProp(QStringLiteral("Caption")) || made->FindProp(QStringLiteral("Text"))))
        made->SetCaption(made->Name());
    // The press gives the top left corner; width and height stay as they are after
    // InitNewInputDesignControl, which therefore has to run first.
    made->SetBounds(point.x(), point.y(), made->Width(), made->Height());
    made->SetEnabled(false);
    // The picture is asked for before the control gets a parent, so a cancelled dialog or an
    // unreadable file leaves nothing on the design.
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
    // release() ends the unique_ptr's hold; from here on, leaving this method no longer deletes
    // the control.
    Surface->PlaceNewControl(made.release());
    setTool(InputDesignTool::Select);
}

// Finds the control under `point`, selects it and starts dragging its outline. Candidates on a tab
// page are the sheet's children, because controls on different sheets share the page control as
// owner and ownership could not tell the pages apart. For the panel and the grid the owned
// controls are searched.
void TFormInputDesign::selectAt(InputDesignContainer kind, TControl* container, const QPoint& point)
{
    const QList<TControl*> candidates = kind == InputDesignContainer::TabPage ? ChildControls(container)
                                                                              : OwnedControls(container);
    TControl* hit = DesignHitTest(candidates, point, InputDesignHitRule(kind));
    if (!hit)
        return;  // the selection stays as it was
    // Must come before Select: a value still being typed in the property table belongs to the
    // control selected until now, and committed later it could land on the new one.
    ScrollBoxPropTable->CommitPendingRow();
    Selection().Select(hit);
    // The drag is given a screen position, while `point` is relative to the container. If the
    // container has no view, the point is passed on unconverted.
    const QWidget* view = Surface->ContainerView(container);
    Surface->BeginOutlineDrag(hit, view ? view->mapToGlobal(point) : point);
}

void TFormInputDesign::outlineDragEnded(TControl* control)
{
    // The selection may have changed during the drag; the grips and the property rows belong to
    // the selected control, so the end of another control's drag is ignored.
    if (control != SelectedControl())
        return;
    // Parent first, then position: a control's bounds count from its parent, so grips moved under
    // the old parent would sit in the wrong place.
    SelectBoxSetParent(control);
    SelectBoxMove(control);
    SelectBoxShow();
    InputStringGridObjPropUpdate();
}

void TFormInputDesign::selectControl(TControl* control)
{
    ShowSelection(control);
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
    // A class without a copy rule cannot be copied, and the command ends without a message.
    if (!rule)
        return;
    // The copy gets the source's owner and parent, so selectAt finds it the same way as the
    // original. Its name is built from the rule's CopyClass, which need not be the class of the
    // source.
    TComponent* owner = source->Owner();
    CopyDesignControl(source, *rule, owner, source->Parent(), GetContolName(rule->CopyClass, owner));
}

// Returns the first top-level node that stands for `Key`, or nullptr; it never adds one. A root
// either carries the key as its text or reads ":SQL", in which case the statement kept for it is
// compared with the key. Without a data module such statement roots are passed over.
TTreeNode* TFormInputDesign::GetNodeOfTableORSQL(const QString& Key) const
{
    TTreeNodes* items = TreeInputHelp->Items();
    for (int i = 0; i < items->TopCount(); ++i) {
        TTreeNode* root = items->TopItem(i);
        if (root->Text == Key)
            return root;
        if (root->Text == QLatin1String(":SQL") && DataMdl && HelpSql().GetNodeSQL(root) == Key)
            return root;
    }
    return nullptr;
}

void TFormInputDesign::stageHelpSqlDelete(const TTreeNode* node)
{
    StageHelpSqlDelete(node);
}

void TFormInputDesign::CurControlDelClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    markModified();
    // The selection box is parked on ScrollBoxContent before the control goes, as is also done
    // before clearing and loading.
    Surface->SelectBoxPark(ScrollBoxContent);
    // Has to run before the delete, because it reads the control's name, class and data source.
    dropHelpRoots(c);
    delete c;
    clearSelection();
}

// Removes the help roots that belong to a control about to be deleted: one filed under the
// control's name and, for a grid, one filed under its data set. In both cases the statements are
// staged while the nodes still exist, and the nodes are deleted afterwards.
void TFormInputDesign::dropHelpRoots(TControl* c)
{
    TTreeNodes* items = TreeInputHelp->Items();
    // The edit's help root; its stored statement goes when the design is saved.
    for (int i = 0; i < items->TopCount(); ++i)
        if (TTreeNode* root = items->TopItem(i); root->Text == c->Name()) {
            stageHelpSqlDelete(root->getFirstChild());
            items->Delete(root);
            // Leaving at once matters: the deletion shifts the later top-level nodes, and `root`
            // no longer points to a live node.
            break;
        }
    if (IsDesignClass(c, "TDBGrid") || IsDesignClass(c, "TDBGridEh"))
        if (TDataSource* source = DesignControlDataSource(c); source && source->DataSet()) {
            // A grid on the document source is looked up under kMaster; a grid on another ADO data
            // set is looked up by that data set's DesignerData.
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
    // Nothing is touched until the answer is yes; closing the question in another way leaves the
    // design as it is.
    if (MessageBox(QStringLiteral("请确定是否真的清空当前版面?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Surface->SelectBoxPark(ScrollBoxContent);
    ClearInputDesign(Parts);
    clearSelection();
}

void TFormInputDesign::BitBtnFrontClick()
{
    if (TControl* c = SelectedControl()) {
        // Restacking changes the order among the siblings, so grips that were visible are shown
        // again; hidden grips stay hidden. BitBtnBackClick does the same.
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

void TFormInputDesign::BitBtnShowInputClick()
{
    // Saved first, so that the input window is opened after the current design has gone through
    // the save.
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
    // A view keeps one browser pane: a later call finds it and only navigates again. The layout is
    // created together with the pane, since a widget can have just one layout.
    auto* pane = view->findChild<TWebBrowser*>();
    if (!pane) {
        pane = new TWebBrowser(view);
        auto* lay = new QVBoxLayout(view);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(pane);
    }
    // The page lies behind the design: it takes no input and follows no command link.
    pane->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Cancels a navigation whose address holds an "@" anywhere: "run@list" is stopped, "page.htm"
    // goes through. It is set before Navigate, so it already applies to the first page.
    pane->OnBeforeNavigate2 = [](TWebBrowser*, const QString& url, bool& cancel) {
        cancel = url.contains(QLatin1Char('@'));
    };
    pane->Navigate(address);
}

// Builds a fresh store for each command and ties it to this window. The hooks capture `this`, so a
// store must not outlive the designer.
InputDesignStore TFormInputDesign::makeStore()
{
    InputDesignStore store(Parts);
    store.BeforeLoad = [this] {
        // Tells BitBtnSaveDesignClick that the store has begun to read the design back.
        reloaded_ = true;
        Surface->SelectBoxPark(ScrollBoxContent);
    };
    store.AfterLoad = [this] {
        // The former selection belongs to the design before the load, so it is dropped, and the
        // selection box returns from its parking place to the design panel.
        clearSelection();
        SelectBoxSetParent(PanelInputDesign);
    };
    store.Navigate = [this](TControl* browser, const QString& address) { showDesignWebPage(browser, address); };
    return store;
}

void TFormInputDesign::BitBtnSaveDesignClick()
{
    // The help texts written and removed since the last save go into
    // SQLList with the design, in one transaction.
    const bool saved = SaveWithHelpSql([this] {
        // Reset first, or an earlier load would pass for a successful save. When the row is
        // written, the read-back fires BeforeLoad, the flag turns true and the lambda reports
        // success; when the name is missing, the flag stays false.
        reloaded_ = false;
        makeStore().BitBtnSaveDesignClick();
        // A save that wrote the row reads it back; one refused for want of a name does not.
        return reloaded_;
    });
    if (saved)
        ShowSaved();
}

void TFormInputDesign::BitBtnLoadDesignClick()
{
    // The read-back during a save goes through the store and not through this method, so it does
    // not discard the help texts that are just being saved. If the load throws, the discard below
    // is not reached and the staged texts remain.
    makeStore().BitBtnLoadDesignClick();
    // A reload discards the unsaved help texts with the rest of the changes.
    DiscardHelpSql();
}
