/*
 * Edits one command panel as live components on a design surface and moves it between the current
 * row's blob and the screen. FormShow fills the action lists, then loads the blob into Parts;
 * saving writes Parts back to the same row. Presses on the panel reach ImageMouseDown, which picks
 * a colour, places the tool's item or starts dragging an existing one. The see-through settings
 * are kept on Image and the semi-transparency on PanelPP, so the tool bar controls only mirror the
 * design. While they are filled from it, filling_ keeps the spin boxes from reporting an edit.
 */
#include "params/form_pp_design_one.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/system_info.h"
#include "inputdesign/design_panel_settings.h"
#include "inputdesign/design_surface_view.h"
#include "params/panel_design_rules.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormPPDesignOne* FormPPDesignOne = nullptr;

namespace {

// These four tables are indexed by Tool and must keep its order: FixImage is 4, so its entries are
// SpeedButtonFixImage, its hint, its glyph and TImage. Select has an empty class because it places
// nothing.
const char* const kToolNames[] = {"ButtonSelect",    "SpeedButtonNewBevel", "SpeedButtonLabel",
                                  "SpeedButtonInputShape", "SpeedButtonFixImage", "SpeedButtonButton"};
const char* const kToolHints[] = {"", "功能区", "标签", "形状", "固定图形", "功能按钮"};
const char* const kToolGlyphs[] = {"↖", "▭", "A", "□", "▣", "⏺"};
const char* const kToolClasses[] = {"", "TBevel", "TLabel", "TShape", "TImage", "TButton"};

// The swatch: a coloured square that reports presses with their button.
class ColorSwatch : public QFrame {
public:
    explicit ColorSwatch(QWidget* parent) : QFrame(parent)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        // The frame paints its background from the palette's Window colour, which is what
        // showSwatch changes.
        setAutoFillBackground(true);
        setFixedSize(22, 22);
    }
    std::function<void(Qt::MouseButton)> OnPress;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (OnPress)
            OnPress(e->button());
    }
};

}  // namespace

// The data set is only borrowed. It may be null, in which case loading and saving do nothing.
TFormPPDesignOne::TFormPPDesignOne(QWidget* owner, TADOTable* panels)
    : DesignerWindow(owner, QStringLiteral("FormPPDesignOne"), QStringLiteral("命令面板设计窗口"), SystemInfo.PanelModified,
                     nullptr),
      panels_(panels)
{
    FormPPDesignOne = this;
    resize(960, 560);
    Splitter = Splitter5;
    ScrollBox = ScrollBoxInputDesign;
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBoxContent->setAutoFillBackground(false);
    ScrollBox->viewport()->setAutoFillBackground(false);

    // The action pane lies left of the design.
    buildActionPane();

    // The item classes a stored panel may hold.
    RegisterPanelStreamClasses();
    TComponent* root = CreateDesignRoot(QStringLiteral("FormPPDesignOne"));
    Parts = CreatePanelParts(root);
    PanelPP = Parts.PanelPP;
    Image = Parts.Image;
    TreePanelPro = Parts.TreePanelPro;
    // This copy is made apart from Parts, and Parts is what saving writes, so it serves only as
    // the source for colour picking.
    ImageBmp = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TImage"), root));
    ImageBmp->SetName(QStringLiteral("ImageBmp"));
    ImageBmp->SetVisible(false);
    SetPropValue(PanelPP, QStringLiteral("Color"), qint32(0xFFFFFF));
    SetPropValue(PanelPP, QStringLiteral("AutoSize"), true);
    SetPropValue(Image, QStringLiteral("AutoSize"), true);
    PanelPP->SetBounds(5, 5, PanelPP->Width(), PanelPP->Height());
    Image->SetEnabled(false);

    SetDesignSurface(PanelPP);
    // Every control gets the panel as its container, so items are never nested inside one another
    // on the surface.
    Surface->ContainerOf = [this](TControl*) { return PanelPP; };
    Surface->OnContainerMouseDown = [this](TControl*, Qt::MouseButton button, const QPoint& p) {
        GuardedCall([&] { ImageMouseDown(button, p.x(), p.y()); });
    };
    Surface->OnContainerMouseMove = [this](TControl*, const QPoint& p) { ImageMouseMove(p.x(), p.y()); };
    Surface->OnOutlineDragEnd = [this](TControl* c) {
        // A press that only selects leaves the item where it was.
        if (BoundsOf(c) != dragStart_)
            markModified();
        // Reselecting after the drag refreshes the grips and properties for the new position. The
        // action pane is skipped because moving an item does not change its action.
        if (c == SelectedControl())
            SelectControl(c, false);
    };
    Surface->OnGripResize = [this](TControl*) {
        markModified();
        InputStringGridObjPropUpdate();
    };
    // Any property change of the panel, including its size, refits the scrolled content around it.
    connect(PanelPP, &TPersistent::PropertyChanged, this, [this](const QString&) { fitScrollContent(); });
    fitScrollContent();

    buildToolBar();
    buildPropertyPane();
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setStretchFactor(2, 0);
    // With the width of 960 set above this gives 220, 520 and 220. The stretch factors then let
    // the middle pane take the extra width when the window grows.
    Splitter->setSizes({220, width() - 440, 220});
}

TFormPPDesignOne::~TFormPPDesignOne()
{
    if (FormPPDesignOne == this)
        FormPPDesignOne = nullptr;
}

void TFormPPDesignOne::buildToolBar()
{
    // The picture command sits among the tools, between the shape and the fixed picture.
    BuildPalette({{kToolNames[Select], kToolHints[Select], kToolGlyphs[Select]},
                  {kToolNames[NewBevel], kToolHints[NewBevel], kToolGlyphs[NewBevel]},
                  {kToolNames[Label], kToolHints[Label], kToolGlyphs[Label]},
                  {kToolNames[Shape], kToolHints[Shape], kToolGlyphs[Shape]}});
    // The target is a reference used only while the button is made. The inner lambda outlives this
    // helper, so it copies the handler pointer instead of referring to it.
    auto command = [this](QToolButton*& target, const char* name, const char* glyph, const char* hint,
                          void (TFormPPDesignOne::*handler)()) {
        target = AddCommand(name, hint, glyph, [this, handler] { (this->*handler)(); });
    };
    command(SpeedButtonImage, "SpeedButtonImage", "图", "背景图形", &TFormPPDesignOne::SpeedButtonImageClick);
    BuildPalette({{kToolNames[FixImage], kToolHints[FixImage], kToolGlyphs[FixImage]},
                  {kToolNames[Button], kToolHints[Button], kToolGlyphs[Button]}});
    // The palette was built in two calls, yet its buttons are numbered on from one to the next:
    // the second call supplies 4 and 5. The entries must therefore be added in Tool order,
    // whatever commands stand between them.
    for (int t = 0; t < ToolCount; ++t)
        ToolButtons[size_t(t)] = PaletteButton(t);
    ToolBar1->addSeparator();
    command(BitBtnLoadDesign, "BitBtnLoadDesign", "读入", "重新读入当前面板", &TFormPPDesignOne::BitBtnLoadDesignClick);
    command(BitBtnSaveDesign, "BitBtnSaveDesign", "保存", "以当前名保存命令面板", &TFormPPDesignOne::BitBtnSaveDesignClick);
    command(BitBtnClearDesign, "BitBtnClearDesign", "清除", "清除版面", &TFormPPDesignOne::BitBtnClearDesignClick);
    command(SpeedButtonControlCopy, "SpeedButtonControlCopy", "复制", "复制当前对象",
            &TFormPPDesignOne::SpeedButtonControlCopyClick);
    command(CurControlDel, "CurControlDel", "删除", "删除", &TFormPPDesignOne::CurControlDelClick);
    command(BitBtnFront, "BitBtnFront", "前", "前面", &TFormPPDesignOne::BitBtnFrontClick);
    command(BitBtnBack, "BitBtnBack", "后", "后面", &TFormPPDesignOne::BitBtnBackClick);
    AddPropertyToggle();
    command(BitBtnImageExport, "BitBtnImageExport", "导出", "保存背景", &TFormPPDesignOne::BitBtnImageExportClick);
    ToolBar1->addSeparator();

    CheckBoxTrans = new QCheckBox(QStringLiteral("通透 颜色"), ToolBar1);
    CheckBoxTrans->setObjectName(QStringLiteral("CheckBoxTrans"));
    CheckBoxTrans->setToolTip(QStringLiteral("指定当前导航是否采用通透方式显示"));
    ToolBar1->addWidget(CheckBoxTrans);
    // The clicked signal comes from the user and not from setChecked, so filling the box from the
    // design cannot trigger the handler.
    connect(CheckBoxTrans, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBoxTransClick(); }); });
    auto* swatch = new ColorSwatch(ToolBar1);
    ShapeColor = swatch;
    ShapeColor->setObjectName(QStringLiteral("ShapeColor"));
    ShapeColor->setToolTip(QStringLiteral("通透的基准颜色"));
    swatch->OnPress = [this](Qt::MouseButton b) { GuardedCall([&] { ShapeColorMouseDown(b); }); };
    ToolBar1->addWidget(ShapeColor);
    PopupMenuColor = new QMenu(this);
    PopupMenuColor->setObjectName(QStringLiteral("PopupMenuColor"));
    MenuPickColor = PopupMenuColor->addAction(QStringLiteral("在导航图片中取色"));
    MenuPickColor->setObjectName(QStringLiteral("MenuPickColor"));
    connect(MenuPickColor, &QAction::triggered, this, [this] { MenuPickColorClick(); });

    auto* thresholdLabel = new QLabel(QStringLiteral("阀值"), ToolBar1);
    ToolBar1->addWidget(thresholdLabel);
    SpinEditColor = new QSpinBox(ToolBar1);
    SpinEditColor->setObjectName(QStringLiteral("SpinEditColor"));
    SpinEditColor->setToolTip(QStringLiteral("在通透基准颜色的基础上指定范围的颜色均视为复合通透（清除）标准"));
    SpinEditColor->setRange(0, 999);
    ToolBar1->addWidget(SpinEditColor);
    connect(SpinEditColor, &QSpinBox::valueChanged, this, [this] {
        // Unlike clicked, valueChanged also fires on setValue. Without this test, showing a loaded
        // panel would mark it as modified.
        if (!filling_)
            SpinEditColorChange();
    });
    auto* alphaLabel = new QLabel(QStringLiteral("半透明度"), ToolBar1);
    ToolBar1->addWidget(alphaLabel);
    SpinEditAlpha = new QSpinBox(ToolBar1);
    SpinEditAlpha->setObjectName(QStringLiteral("SpinEditAlpha"));
    SpinEditAlpha->setToolTip(QStringLiteral("指定半透明的数值（为0则不透明）。"));
    SpinEditAlpha->setRange(0, 255);
    ToolBar1->addWidget(SpinEditAlpha);
    connect(SpinEditAlpha, &QSpinBox::valueChanged, this, [this] {
        if (!filling_)
            SpinEditAlphaChange();
    });
    // Both stay off until FormShow has read whether see-through is on.
    ShapeColor->setEnabled(false);
    SpinEditColor->setEnabled(false);
}

void TFormPPDesignOne::PaletteToolClicked(int tool)
{
    // Choosing a tool that places an item counts as a change (the shape tool does not).
    if (tool != Select && tool != Shape)
        markModified();
}

void TFormPPDesignOne::setTool(Tool tool)
{
    SetPaletteTool(tool);
}

QString TFormPPDesignOne::GetContolName(const QString& className) const
{
    return PanelItemName(PanelPP, className);
}

// ---------------------------------------------------------------- the mouse

void TFormPPDesignOne::ImageMouseDown(Qt::MouseButton, int X, int Y)
{
    // The press stores the colour that the last pointer move put in swatch_; the picture is not
    // read again here. One press ends the pick mode, and no item is placed or selected by it.
    if (picking_) {
        Image->SetTag(swatch_);
        markModified();
        picking_ = false;
        Surface->SetMouseTracking(false);
        if (QWidget* v = Surface->ViewOf(Image))
            v->unsetCursor();
        return;
    }
    if (CurrentTool() != Select) {
        const QString cls = QLatin1String(kToolClasses[CurrentTool()]);
        auto* made = dynamic_cast<TControl*>(CreateComponent(cls, PanelPP));
        // The name is set before the switch below, since labels and buttons take it as their first
        // caption.
        made->SetName(GetContolName(cls));
        made->SetBounds(X, Y, made->Width(), made->Height());
        made->SetEnabled(false);
        // The tool is remembered and then reset, so it returns to Select even when choosing a
        // picture is cancelled below.
        const Tool placed = CurrentTool();
        setTool(Select);
        switch (placed) {
        case NewBevel:
            SetFunctionAreaStyle(made, QStringLiteral("bsRaised"));
            SetFunctionAreaShape(made, QStringLiteral("bsBox"));
            SetPropValue(made, QStringLiteral("ShowHint"), true);
            break;
        case Label:
        case Button: made->SetCaption(made->Name()); break;
        case FixImage: {
            SetPropValue(made, QStringLiteral("Center"), true);
            SetPropValue(made, QStringLiteral("Stretch"), false);
            const QString file = AskDesignPictureFile();
            if (file.isEmpty() || !LoadDesignPictureFile(file, SubObject<TPicture>(made, QStringLiteral("Picture")))) {
                // The item has no parent yet, so deleting it leaves nothing behind on the panel.
                // Cancelling is silent; only a file that cannot be read brings up the message.
                delete made;
                if (!file.isEmpty())
                    MessageBox(QStringLiteral("不能读取图形文件 %1").arg(QDir::toNativeSeparators(file)),
                               windowTitle(), MB_OK | MB_ICONERROR);
                return;
            }
            break;
        }
        default: break;
        }
        // The parent comes last, so the item joins the panel fully set up, and a fixed picture
        // only once its file is loaded.
        made->SetParent(PanelPP);
        Surface->PlaceNewControl(made);
        return;
    }
    DesignHitRule rule;
    // The panel picture can lie under the whole design and would otherwise answer every press.
    // With it excluded, a press on bare picture hits nothing and leaves the selection as it was.
    rule.NeverNames = {QStringLiteral("Image")};
    TControl* hit = DesignHitTest(OwnedControls(PanelPP), {X, Y}, rule);
    if (!hit)
        return;
    SelectControl(hit);
    // The bounds are noted before the drag begins, because OnOutlineDragEnd compares with them to
    // tell a move from a plain click.
    dragStart_ = BoundsOf(hit);
    const QWidget* view = Surface->ContainerView(PanelPP);
    // The drag takes screen coordinates, so the panel point is mapped through its view; without a
    // view the raw point is used.
    Surface->BeginOutlineDrag(hit, view ? view->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y));
}

void TFormPPDesignOne::ImageMouseMove(int X, int Y)
{
    if (!picking_)
        return;
    // The colour is read from the copy, because the picture on the panel may be shown blended.
    auto* copy = SubObject<TPicture>(ImageBmp, QStringLiteral("Picture"));
    const QImage picture = copy ? copy->Image() : QImage();
    // Panel coordinates become picture coordinates: with Image at left 5, X 20 is pixel column 15.
    // Outside the picture the swatch keeps its last colour.
    const QPoint at(X - Image->Left(), Y - Image->Top());
    if (picture.isNull() || !picture.rect().contains(at))
        return;
    showSwatch(DesignColorOf(picture.pixelColor(at)));
}

void TFormPPDesignOne::SelectControl(TControl* control, bool showAction)
{
    ShowSelection(control);
    if (showAction)
        SetCurBevelPro(control);
}

void TFormPPDesignOne::clearSelection()
{
    ClearSelection();
    // The editors are hidden too, so that none stays open for an item that is about to go.
    ScrollBoxPropTable->HideEditors();
}

// ---------------------------------------------------------------- loading and saving

void TFormPPDesignOne::FormShow()
{
    // The trees and lists are filled before the panel is loaded, since selecting an item shows its
    // action in them.
    ReadTemplate();
    ReadSysMenu();
    fillActionLists();
    BitBtnLoadDesignClick();
    const bool on = PanelSeeThroughOn(Image);
    // The values come from the panel just loaded, so setting them must not write back to it or
    // count as a change.
    filling_ = true;
    CheckBoxTrans->setChecked(on);
    SpinEditColor->setValue(PanelSeeThroughThreshold(Image));
    filling_ = false;
    ShapeColor->setEnabled(on);
    SpinEditColor->setEnabled(on);
    showSwatch(PanelSeeThroughColor(Image));
}

// Must run after each change of the panel picture, otherwise colour picking reads the old one. The
// bounds follow the picture's size and become 0 by 0 when there is no picture object.
void TFormPPDesignOne::copyPictureToBmp()
{
    auto* from = SubObject<TPicture>(Image, QStringLiteral("Picture"));
    auto* to = SubObject<TPicture>(ImageBmp, QStringLiteral("Picture"));
    if (from && to)
        to->Assign(from);
    ImageBmp->SetBounds(0, 0, from ? from->Width() : 0, from ? from->Height() : 0);
}

void TFormPPDesignOne::BitBtnLoadDesignClick()
{
    const QByteArray blob = panels_ ? CurrentPanelBlob(panels_) : QByteArray();
    // Only a null blob stops here, and the present design then stays untouched. An empty but
    // non-null blob goes on and replaces the design.
    if (blob.isNull())
        return;
    // The grips and the selection let go of the items before these are freed, so neither refers to
    // a deleted control.
    Surface->SelectBoxPark(ScrollBoxContent);
    clearSelection();
    FreePanelItems(PanelPP);
    QStringList unresolved;
    // The reader calls back to take the picture copy at the point it chooses during the read.
    ReadPanelBlob(blob, Parts, [this] { copyPictureToBmp(); }, &unresolved);
    // The stored panel brings its own position and enabled states, so the design-time values are
    // set again after each read.
    PanelPP->SetBounds(5, 5, PanelPP->Width(), PanelPP->Height());
    for (TControl* area : FunctionAreas(PanelPP))
        area->SetEnabled(false);
    Image->SetEnabled(false);
    filling_ = true;
    SpinEditAlpha->setValue(PanelTransparency(PanelPP));
    filling_ = false;
    // The flag is cleared last, so that nothing done during the load is left counting as an edit.
    Modified().Clear();
}

void TFormPPDesignOne::BitBtnSaveDesignClick()
{
    if (!panels_)
        return;
    StorePanelBlob(panels_, WritePanelBlob(Parts));
    // The flag is cleared only once the row has been stored. If storing throws, the design still
    // counts as modified.
    Modified().Clear();
    ShowSaved();
}

// ---------------------------------------------------------------- commands

void TFormPPDesignOne::SpeedButtonImageClick()
{
    auto* picture = SubObject<TPicture>(Image, QStringLiteral("Picture"));
    const QString file = AskDesignPictureFile();
    // A file that cannot be read returns before anything is marked.
    if (!file.isEmpty() && !LoadDesignPictureFile(file, picture)) {
        MessageBox(QStringLiteral("不能读取图形文件 %1").arg(QDir::toNativeSeparators(file)), windowTitle(),
                   MB_OK | MB_ICONERROR);
        return;
    }
    markModified();
    if (file.isEmpty()) {
        // Cancelled: the picture goes, the panel keeps its size and its items.
        picture->Clear();
    } else {
        // Image and panel both take the picture's size and keep their positions: an 800 by 600
        // picture makes the panel 800 by 600.
        Image->SetBounds(Image->Left(), Image->Top(), picture->Width(), picture->Height());
        PanelPP->SetBounds(PanelPP->Left(), PanelPP->Top(), picture->Width(), picture->Height());
    }
    // The picture was changed inside its own object, so Image is told explicitly that its property
    // has a new content.
    Image->changed(QStringLiteral("Picture"));
    copyPictureToBmp();
}

void TFormPPDesignOne::BitBtnClearDesignClick()
{
    // As in loading, the grips are moved off the items before these are deleted.
    Surface->SelectBoxPark(ScrollBoxContent);
    clearSelection();
    // The items go with their actions.
    ClearPanelItems(Parts);
    markModified();
}

void TFormPPDesignOne::SpeedButtonControlCopyClick()
{
    TControl* source = SelectedControl();
    if (!source)
        return;
    // An item without a copy rule cannot be duplicated; the command then ends before the design is
    // marked.
    const std::optional<DesignCopyRule> rule = PanelItemCopyRule(source);
    if (!rule)
        return;
    markModified();
    // The new name is built from the class the rule creates, which need not be taken from the
    // source item itself.
    CopyDesignControl(source, *rule, PanelPP, source->Parent(), GetContolName(rule->CopyClass));
}

void TFormPPDesignOne::CurControlDelClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    markModified();
    Surface->SelectBoxPark(ScrollBoxContent);
    // The item's action goes with it, so a later item of the same name starts unbound.
    RemovePanelAction(TreePanelPro, c->Name());
    delete c;
    clearSelection();
}

void TFormPPDesignOne::BitBtnFrontClick()
{
    if (TControl* c = SelectedControl()) {
        markModified();
        c->BringToFront();
        // The selection box is shown again after the stacking order has changed.
        Surface->SelectBoxShow();
    }
}

void TFormPPDesignOne::BitBtnBackClick()
{
    if (TControl* c = SelectedControl()) {
        markModified();
        c->SendToBack();
        // The panel picture stays behind every item.
        Image->SendToBack();
        Surface->SelectBoxShow();
    }
}

void TFormPPDesignOne::BitBtnImageExportClick()
{
    auto* picture = SubObject<TPicture>(Image, QStringLiteral("Picture"));
    // The library's folder stands for the current folder.
    const QString folder = SystemInfo.LibPath.isEmpty() ? ExecutableFolder() : QFileInfo(SystemInfo.LibPath).absolutePath();
    // The proposed name goes in through the request, and the chosen one comes back in the same
    // field.
    FileDialogRequest r;
    r.title = QStringLiteral("导出图形");
    r.initialDir = folder;
    r.filter = QStringLiteral("*.Jpg|*.Jpg");
    r.fileName = QStringLiteral("PanelImage");
    if (!Dialogs().saveFile(r) || r.fileName.isEmpty())
        return;
    const QString file = PanelExportFileName(r.fileName, folder);
    // The bytes are written as the picture supplies them, with no encoding step here. Without a
    // picture object the file is written empty.
    const QByteArray bytes = picture ? picture->FileBytes() : QByteArray();
    QString error;
    if (!WriteWholeFile(file, bytes, &error))
        throw EInOutError(QStringLiteral("不能写入文件 %1: %2").arg(file, error));
}

// ---------------------------------------------------------------- see-through and semi-transparency

void TFormPPDesignOne::showSwatch(qint32 color)
{
    // swatch_ holds the colour in the design's own form, and the palette only displays it. Nothing
    // is stored in the design here; callers that choose a colour write it to Image's Tag
    // themselves.
    swatch_ = color;
    QPalette pal = ShapeColor->palette();
    pal.setColor(QPalette::Window, ColorToQColor(color));
    ShapeColor->setPalette(pal);
}

void TFormPPDesignOne::CheckBoxTransClick()
{
    const bool on = CheckBoxTrans->isChecked();
    markModified();
    SetPanelSeeThroughOn(Image, on);
    ShapeColor->setEnabled(on);
    SpinEditColor->setEnabled(on);
    // Colour and threshold are read back from Image after the switch, so the controls show what
    // the design now holds.
    if (on)
        showSwatch(PanelSeeThroughColor(Image));
    filling_ = true;
    SpinEditColor->setValue(PanelSeeThroughThreshold(Image));
    filling_ = false;
}

void TFormPPDesignOne::ShapeColorMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        QColor color = ColorToQColor(swatch_);
        // The dialog starts from the present colour and returns the choice in the same variable.
        // Cancelling leaves both design and modified flag alone.
        if (!Dialogs().chooseColor(color))
            return;
        markModified();
        showSwatch(DesignColorOf(color));
        Image->SetTag(swatch_);
        return;
    }
    // Any other button opens the colour menu at the swatch's lower right corner, 22 pixels across
    // and down from its origin.
    PopupMenuColor->popup(ShapeColor->mapToGlobal(QPoint(ShapeColor->width(), ShapeColor->height())));
}

void TFormPPDesignOne::MenuPickColorClick()
{
    // Pick mode lasts until the next press on the panel, which ImageMouseDown handles. Mouse
    // tracking is needed so that moves arrive with no button held and the swatch can follow the
    // pointer.
    picking_ = true;
    Surface->SetMouseTracking(true);
    if (QWidget* v = Surface->ViewOf(Image))
        v->setCursor(Qt::CrossCursor);
}

void TFormPPDesignOne::SpinEditColorChange()
{
    markModified();
    // The threshold, 0 to 999, is kept in Image's help context and so belongs to the design, not
    // to the window.
    SetControlHelpContext(Image, SpinEditColor->value());
}

void TFormPPDesignOne::SpinEditAlphaChange()
{
    markModified();
    // This value goes to the panel as a whole, while the see-through settings belong to Image. The
    // range is 0 to 255, and 0 means opaque.
    SetPanelTransparency(PanelPP, SpinEditAlpha->value());
}
