// The report designer: the window, the palette, the design area's mouse
// handling (rubber band, placing, selecting, moving), the handles, the
// object list, naming, delete, stacking, zoom, and the storage commands.
#include "reports/report_designer.h"

#include "core/data_module.h"
#include "core/system_info.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_panel_settings.h"
#include "inputdesign/design_surface_view.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/exception_path.h"
#include "platform/report/quick_rep.h"
#include "reports/report_blob.h"
#include "reports/report_designer_entry.h"
#include "reports/report_runner.h"
#include "reports/report_settings_entry.h"
#include "tree/node_objects.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QtMath>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

TFormQRDesign* FormQRDesign = nullptr;

// The order matters. The report classes are registered before the report is created by class name,
// the report has its defaults and size before it becomes the design surface, and the views hooked
// up below exist only after SetDesignSurface. The change connection comes after the first
// LayoutBands, so that the initial layout does not trigger a redraw.
TFormQRDesign::TFormQRDesign(QWidget* owner)
    : DesignerWindow(owner, QStringLiteral("FormQRDesign"), QStringLiteral("报表设计"), SystemInfo.ReportModified,
                     &SystemInfo.LibModified)
{
    FormQRDesign = this;
    resize(1000, 640);
    ScrollBox1 = ScrollBoxInputDesign;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);

    RegisterReportClasses();
    TComponent* root = CreateDesignRoot(QStringLiteral("FormQRDesign"));
    QuickRep = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), root));
    QuickRep->SetName(QStringLiteral("QuickRep"));
    ApplyRunTimeReportDefaults(QuickRep);
    SetPropValue(QuickRep, QStringLiteral("SnapToGrid"), true);
    // Tag 99 keeps window skins off the report.
    QuickRep->SetTag(99);
    QuickRep->SetBounds(0, 0, 794, 1123);
    InitBuiltInReport(QuickRep);

    buildToolBar();
    SetDesignSurface(QuickRep);
    // The page shows white on the design area.
    if (QWidget* page = Surface->RootView()) {
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
    }
    Surface->OnMouseEvent = [this](TControl* window, QMouseEvent* e) {
        // Stays false when the handler throws before it returns, so the surface is then told that
        // the event was not used.
        bool used = false;
        GuardedCall([&] { used = ApplicationEventsMessage(window, e); });
        return used;
    };
    Surface->ContainerOf = [](TControl*) -> TControl* { return nullptr; };
    // Releasing a handle changes the object without marking the report.
    Surface->OnGripResize = [this](TControl* c) {
        SelectBoxMove(c);
        StringGridObjPropUpdate();
    };
    // Called for its effect: it creates the frame, which needs the surface's root view as parent.
    rubberBand();
    LayoutBands();
    // The design follows the report's zoom and size (after the shell has
    // fitted the design area to the page at full size).
    connect(QuickRep, &TPersistent::PropertyChanged, this, [this](const QString& path) {
        if (path.isEmpty() || path == QLatin1String("Zoom") || path == QLatin1String("Width") ||
            path == QLatin1String("Height") || path == QLatin1String("Left") || path == QLatin1String("Top"))
            drawZoomed();
    });

    buildPropertyPane();
    connect(Splitter5, &QSplitter::splitterMoved, this, [this] { Splitter5CanResize(); });
    FormCreate();
}

TFormQRDesign::~TFormQRDesign()
{
    // Compares first, so that a designer created later keeps its own entry in the global.
    if (FormQRDesign == this)
        FormQRDesign = nullptr;
    // The page's view goes back to the shell, which frees it with the design.
    if (zoomPage_)
        zoomPage_->setWidget(nullptr);
}

void TFormQRDesign::buildToolBar()
{
    // The tools are added in the order of their QRTool values, so button i is tool i. setTool and
    // PaletteToolClicked cast between the two without a table, and a different order here would
    // select the wrong tool.
    QList<PaletteEntry> tools;
    for (int i = 0; i < QRToolCount; ++i) {
        const QRToolInfo& t = QRToolOf(QRTool(i));
        tools.append({t.ButtonName, t.Hint, t.Glyph});
    }
    BuildPalette(tools);
    for (int i = 0; i < QRToolCount; ++i)
        ToolButtons[size_t(i)] = PaletteButton(i);
    ToolBar1->addSeparator();
    // Takes the handler as a member pointer, so each button below needs only its name, hint, text
    // and method.
    auto command = [this](const char* name, const char* hint, const char* text, void (TFormQRDesign::*handler)()) {
        return AddCommand(name, hint, text, [this, handler] { (this->*handler)(); });
    };
    SpeedButtonObjectCopy =
        command("SpeedButtonObjectCopy", "复制当前对象", "复制", &TFormQRDesign::SpeedButtonObjectCopyClick);
    BitBtnCurControlDel = command("BitBtnCurControlDel", "删除", "删除", &TFormQRDesign::BitBtnCurControlDelClick);
    ButtonDlgQRSet = command("ButtonDlgQRSet", "报表设置", "设置", &TFormQRDesign::ButtonDlgQRSetClick);
    ButtonQRSave = command("ButtonQRSave", "以当前文档名保存报表", "保存", &TFormQRDesign::ButtonQRSaveClick);
    BitBtnLoadQRRep = command("BitBtnLoadQRRep", "打开报表", "打开", &TFormQRDesign::BitBtnLoadQRRepClick);
    BitBtnClear = command("BitBtnClear", "清空报表", "清空", &TFormQRDesign::BitBtnClearClick);
    BitBtnFront = command("BitBtnFront", "前面", "前面", &TFormQRDesign::BitBtnFrontClick);
    BitBtnBack = command("BitBtnBack", "后面", "后面", &TFormQRDesign::BitBtnBackClick);
    BitBtnQRShow = command("BitBtnQRShow", "预览报表", "预览", &TFormQRDesign::BitBtnQRShowClick);
    AddPropertyToggle();
    ComboBoxQRZoom = new QComboBox(ToolBar1);
    ComboBoxQRZoom->setObjectName(QStringLiteral("ComboBoxQRZoom"));
    ComboBoxQRZoom->setToolTip(QStringLiteral("显示比例"));
    ComboBoxQRZoom->setEditable(true);
    ComboBoxQRZoom->addItems({QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
                              QStringLiteral("10%"), QStringLiteral("150%"), QStringLiteral("200%")});
    ComboBoxQRZoom->setCurrentText(QStringLiteral("100%"));
    ToolBar1->addWidget(ComboBoxQRZoom);
    // A chosen entry applies at once, a typed text when it is finished (each
    // keystroke of "150%" would otherwise be read as a zoom of its own).
    connect(ComboBoxQRZoom, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxQRZoomChange(); }); });
    connect(ComboBoxQRZoom->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { GuardedCall([this] { ComboBoxQRZoomChange(); }); });
}

// Sizes the report to its page and stacks the bands between the margins, 2 pixels apart. With a
// page 794 wide and margins of 38 pixels each band is 718 wide; if the first starts at 38 with
// height 1, the next starts at 41. Only the bands' heights are kept, so a left, top or width set
// elsewhere lasts until the next call.
void TFormQRDesign::LayoutBands()
{
    const QSizeF page = ReportPageSize(QuickRep);
    QuickRep->SetBounds(0, 0, qRound(page.width()), qRound(page.height()));
    auto margin = [this](const char* side) {
        return qRound(ReportUnitsToPx(QuickRep, GetPropValue(QuickRep, QLatin1String(side)).toDouble()));
    };
    const int left = margin("Page.LeftMargin");
    // Margins wider than the page would give a negative width; the bands then keep one pixel.
    const int width = std::max(1, QuickRep->Width() - left - margin("Page.RightMargin"));
    int top = margin("Page.TopMargin");
    for (TControl* band : ReportBandsOnPage(QuickRep)) {
        band->SetBounds(left, top, width, band->Height());
        top += band->Height() + 2;
    }
}

// Gives the scale as a factor: 150 becomes 1.5 and anything above 1000 becomes 10. Zero or a
// negative value counts as full size, so callers can divide by the result.
double TFormQRDesign::ZoomFactor() const
{
    const int zoom = GetPropValue(QuickRep, QStringLiteral("Zoom")).toInt();
    return zoom > 0 ? std::min(zoom, 1000) / 100.0 : 1.0;
}

// Brings the zoom box, the scaled view and the size of the scroll content in line with the report.
// The view is made at the first zoom other than 100% and then kept: going back to 100% only sets
// its scale to 1, so from then on zoomPage_ stays in use for mapping positions.
void TFormQRDesign::drawZoomed()
{
    QWidget* page = Surface ? Surface->RootView() : nullptr;
    if (!page)
        return;
    const double factor = ZoomFactor();
    const QString text = QString::number(qRound(factor * 100)) + QLatin1Char('%');
    // While the box has the focus the user may be typing in it, and replacing the text would
    // destroy the entry.
    if (ComboBoxQRZoom && ComboBoxQRZoom->currentText() != text && !ComboBoxQRZoom->hasFocus())
        ComboBoxQRZoom->setEditText(text);
    if (!zoomView_) {
        if (factor == 1.0)
            return;
        // The page is shown through a view that scales it; presses, moves
        // and releases reach the design's views in the design's units, and
        // screen positions map to them through the scale.
        zoomView_ = new QGraphicsView(ScrollBoxContent);
        zoomView_->setObjectName(QStringLiteral("ZoomView"));
        zoomView_->setScene(new QGraphicsScene(zoomView_));
        zoomView_->setFrameShape(QFrame::NoFrame);
        zoomView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        zoomView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        zoomView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        zoomView_->setBackgroundBrush(ScrollBoxContent->palette().window());
        zoomView_->setRenderHint(QPainter::SmoothPixmapTransform);
        // A widget must be without a parent to be put into a graphics scene, and taking the parent
        // away hides it. The state is therefore read before and restored after.
        const bool shown = !page->isHidden();
        page->setParent(nullptr);
        zoomPage_ = zoomView_->scene()->addWidget(page);
        page->setVisible(shown);
        zoomView_->show();
    }
    zoomView_->setTransform(QTransform::fromScale(factor, factor));
    const QRect at = page->geometry();
    zoomView_->scene()->setSceneRect(QRectF(at.topLeft(), QSizeF(at.size())));
    // Rounded up so that no part of a pixel is cut off. A page of 794 by 1123 at 0, 0 gives 397 by
    // 562 at 50%, and the scroll content becomes 407 by 572.
    const QSize size(qCeil((at.x() + at.width()) * factor), qCeil((at.y() + at.height()) * factor));
    zoomView_->setGeometry(QRect(QPoint(0, 0), size));
    ScrollBoxContent->resize(size.width() + 10, size.height() + 10);
}

// Creates the frame at the first call and returns the same one later; the frame moves between
// containers by changing its parent. Whoever frees a container must move it out first, since Qt
// deletes children with their parent. It lets the mouse through, so that events during a drag
// still reach the views below.
QFrame* TFormQRDesign::rubberBand()
{
    if (!AddBox) {
        AddBox = new QFrame(Surface->RootView());
        AddBox->setObjectName(QStringLiteral("AddBox"));
        AddBox->setFrameStyle(QFrame::Box | QFrame::Plain);
        AddBox->setLineWidth(2);
        AddBox->setStyleSheet(QStringLiteral("QFrame#AddBox { color: gray; background: transparent; }"));
        AddBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        AddBox->hide();
    }
    return AddBox;
}

void TFormQRDesign::setTool(QRTool tool)
{
    SetPaletteTool(int(tool));
}

void TFormQRDesign::PaletteToolClicked(int tool)
{
    // Every tool but the select button counts as a change.
    if (QRTool(tool) != QRTool::None)
        markReportModified();
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------
bool TFormQRDesign::CurrentRowStored() const
{
    TDataSet* table = DataMdl ? DataMdl->TableQRep : nullptr;
    // An empty table still has a current row while one is being inserted, so that state passes the
    // test.
    if (!table || !table->Active() || (table->State() != dsInsert && table->IsEmpty()))
        return false;
    return !table->FieldByName(QStringLiteral("QRep"))->IsNull();
}

void TFormQRDesign::FormShow()
{
    RearmCloseQuestion();
    if (CurrentRowStored())
        BitBtnLoadQRRepClick();
    // Loading sets properties and may mark the report, so the mark is cleared after it.
    Modified().Clear();
    ComboBoxDataSetEnter();
    ComboBoxDataFieldEnter();
    ScrollBoxPropTableResize();
}

void TFormQRDesign::FormActivate()
{
    DesignerWindow::FormActivate();
    // A report never saved opens its settings once.
    if (!settingsShown_ && !CurrentRowStored()) {
        // Set before the dialog opens: closing the dialog activates this window again, and the
        // settings would otherwise open a second time.
        settingsShown_ = true;
        ButtonDlgQRSetClick();
    }
}

void TFormQRDesign::AfterClose()
{
    // A new report that was never saved leaves no row behind.
    if (!CurrentRowStored())
        DeleteUnstoredReportRow();
}

// ---------------------------------------------------------------------------
// The mouse
// ---------------------------------------------------------------------------
QPoint TFormQRDesign::toScreen(const QWidget* view, const QPoint& local) const
{
    QWidget* page = zoomPage_ ? zoomPage_->widget() : nullptr;
    // The plain mapping is right for views outside the scaled page, and for every view as long as
    // no zoom view exists.
    if (!page || !zoomView_ || (view != page && !page->isAncestorOf(view)))
        return view->mapToGlobal(local);
    // Through the page, the scene and the scaled view (the widgets' own
    // screen mapping does not follow the scale).
    const QPointF scene = zoomPage_->mapToScene(QPointF(view->mapTo(page, local)));
    return zoomView_->viewport()->mapToGlobal(zoomView_->viewportTransform().map(scene)).toPoint();
}

QPoint TFormQRDesign::fromScreen(const QWidget* view, const QPoint& global) const
{
    QWidget* page = zoomPage_ ? zoomPage_->widget() : nullptr;
    if (!page || !zoomView_ || (view != page && !page->isAncestorOf(view)))
        return view->mapFromGlobal(global);
    // Takes the steps of toScreen in reverse order. A change to one of the two must be made in the
    // other, or objects will jump when they are dropped.
    const QPointF inView = zoomView_->viewport()->mapFromGlobal(QPointF(global));
    const QPointF onPage = zoomPage_->mapFromScene(zoomView_->viewportTransform().inverted().map(inView));
    // Rounded down, not to the nearest: at 150% the view position 16 is 10.67 on the page and
    // belongs to pixel 10. Left of the page, -0.3 becomes -1 and so stays outside.
    return view->mapFrom(page, QPoint(qFloor(onPage.x()), qFloor(onPage.y())));
}

QRect TFormQRDesign::globalRectOf(const TControl* control) const
{
    const QWidget* view = Surface->ViewOf(control);
    if (!view)
        return {};
    // Bounds inclusive: a band's rectangle reaches its width and height
    // (drawn at the zoom's scale).
    return QRect(toScreen(view, QPoint(0, 0)), toScreen(view, QPoint(control->Width(), control->Height())));
}

// Tests a screen point against the visible part of the scroll box, edges included. For a viewport
// of 600 by 400 the point may lie up to 580 to the right and 400 down; with `inside` 10 it is 570
// and 390. Only the right and bottom edges are drawn in.
bool TFormQRDesign::inDesignArea(const QPoint& global, int inside) const
{
    const QWidget* area = ScrollBox1->viewport();
    const QPoint topLeft = area->mapToGlobal(QPoint(0, 0));
    return global.x() >= topLeft.x() && global.x() <= topLeft.x() + area->width() - 20 - inside &&
           global.y() >= topLeft.y() && global.y() <= topLeft.y() + area->height() - inside;
}

// Handles the mouse for the whole design. A press on the report or a band starts the rubber band,
// and with no tool chosen a press on an object selects it. Moves stretch the band or shift the
// selected object. The release places a new object or hands a moved one to another band. Each path
// returns true, so the design's controls do not act on the mouse themselves.
bool TFormQRDesign::ApplicationEventsMessage(TControl* window, QMouseEvent* e)
{
    // The pointer on the screen, from its place in the view it was sent to
    // (a zoomed page's views are told their own places only).
    const QWidget* view = Surface->ViewOf(window);
    const QPoint local = e->position().toPoint();
    const QPoint global = view ? toScreen(view, local) : e->globalPosition().toPoint();
    if (!inDesignArea(global))
        return true;
    // Bands count as background here, so pressing one draws the rubber band and does not select
    // the band.
    const bool onReport = window == QuickRep || (IsBand(window) && window->Parent() == QuickRep);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() != Qt::LeftButton)
            return true;
        if (onReport) {
            // The rubber band goes onto the band under the pointer (the last
            // of the search order that holds it).
            TControl* holder = QuickRep;
            for (TControl* band : ReportBandsInSearchOrder(QuickRep))
                if (globalRectOf(band).contains(global))
                    holder = band;
            rubberBand()->setParent(Surface->ContainerView(holder));
            QRBeginDrag(local.x(), local.y());
        }
        if (CurrentTool() == QRTool::None) {
            // Replaces the local point that QRBeginDrag may just have stored. With a tool chosen
            // press_ is in the container's units, for placing; without one it is a screen point,
            // for moving.
            press_ = global;
            moved_ = false;
            if (!onReport && ReportSelectableObjects(QuickRep).contains(window))
                SelectObject(window);
        }
        return true;
    case QEvent::MouseMove:
        // Exactly the left button and no modifier key: a second button or a held Shift stops the
        // drawing or moving for that event.
        if (e->buttons() != Qt::LeftButton || e->modifiers() != Qt::NoModifier)
            return true;
        if (onReport) {
            QRDrawBox(local.x(), local.y());
            return true;
        }
        // While a handle is being dragged the object is resized, and moving it as well would mix
        // the two.
        if (CurrentTool() == QRTool::None && Surface->GripDrag().DragState() == DesignGripDrag::Idle)
            QRControlMove(global.x(), global.y());
        return true;
    case QEvent::MouseButtonRelease: {
        if (e->button() != Qt::LeftButton)
            return true;
        // Hidden for any release of the left button; its size stays readable for QRAddObj.
        rubberBand()->hide();
        TControl* band = nullptr;
        for (TControl* b : ReportBandsInSearchOrder(QuickRep))
            if (!band && globalRectOf(b).contains(global))
                band = b;
        if (CurrentTool() != QRTool::None) {
            // Releasing within 10 pixels of the right or bottom limit places nothing, and the tool
            // stays chosen for another try.
            if (inDesignArea(global, 10))
                QRAddObj(band ? band : QuickRep);
            return true;
        }
        // An object moved out of its band goes into the band it was dropped on.
        TControl* moved = SelectedControl();
        TControl* target = band ? band : QuickRep;
        if (moved && moved_ && !onReport && moved->Parent() != target) {
            // The position is worked out before the parent changes, because globalRectOf needs the
            // view the object has now. Converted into the target's units it keeps the object at
            // the same place on the screen.
            const QPoint at = fromScreen(Surface->ContainerView(target), globalRectOf(moved).topLeft());
            // Owner and parent change together. The blob stores each band by its own component
            // stream, so an object has to belong to the band it is shown on.
            moved->Owner()->RemoveComponent(moved);
            target->InsertComponent(moved);
            moved->SetParent(target);
            moved->SetBounds(at.x(), at.y(), moved->Width(), moved->Height());
            markReportModified();
        }
        return true;
    }
    default: return true;
    }
}

// Starts the frame at one pixel, so a click without a drag still leaves a size for QRAddObj, and
// keeps the point as the new object's corner.
void TFormQRDesign::QRBeginDrag(int x, int y)
{
    rubberBand()->setGeometry(x, y, 1, 1);
    AddBox->show();
    AddBox->raise();
    press_ = QPoint(x, y);
}

void TFormQRDesign::QRDrawBox(int x, int y)
{
    rubberBand()->show();
    AddBox->resize(x - AddBox->x(), y - AddBox->y());
    AddBox->raise();
}

// Creates the object of the chosen tool at the pressed point, with the size of the rubber band,
// and goes back to the select button. Until it is released, `made` holds the object, so leaving
// early frees it again.
void TFormQRDesign::QRAddObj(TControl* container)
{
    const QRToolInfo& tool = QRToolOf(CurrentTool());
    const QString cls = QLatin1String(tool.ClassName);
    const DesignBounds bounds = NewReportObjectBounds(press_, rubberBand()->size());
    std::unique_ptr<TControl> made(dynamic_cast<TControl*>(CreateComponent(cls, container)));
    made->SetName(GetQRContolName(cls));
    InitNewReportObject(made.get(), CurrentTool(), DataMdl ? DataMdl->Tabledoc : nullptr);
    SetBoundsOf(made.get(), bounds);
    if (CurrentTool() == QRTool::Image) {
        // Asked before the object gets its parent, so a cancelled dialog leaves nothing visible on
        // the design.
        const QString file = AskDesignPictureFile();
        if (file.isEmpty()) {
            setTool(QRTool::None);
            return;  // the new picture goes with `made`
        }
        made->SetParent(container);
        // The container has owned the object since CreateComponent; releasing it here keeps `made`
        // from deleting it at the end of the block.
        TControl* placed = made.release();
        if (!LoadDesignPictureFile(file, SubObject<TPicture>(placed, QStringLiteral("Picture"))))
            throw EInvalidGraphic(QStringLiteral("不能读取图形文件 %1").arg(QDir::toNativeSeparators(file)));
    } else {
        made->SetParent(container);
        made.release();
    }
    setTool(QRTool::None);
}

void TFormQRDesign::QRControlMove(int x, int y)
{
    markReportModified();
    if (QPoint(x, y) == press_)
        return;
    // The handles do not follow each step of a move, so they are hidden until they are shown again
    // for the selection.
    SelectBoxHide();
    TControl* c = SelectedControl();
    if (!c)
        return;
    // The pointer's way in the design's units: as on the screen at full size,
    // shorter or longer when zoomed (a remainder below one unit stays in the
    // press point for the next move).
    const double f = ZoomFactor();
    // Cut to whole design units, and only the part used is added to press_. At 200% a way of 3
    // pixels gives 1 unit and moves press_ by 2, so the last pixel counts in the next event.
    // Without this a slow drag would fall behind the pointer.
    const int dx = int((x - press_.x()) / f), dy = int((y - press_.y()) / f);
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    press_ += QPoint(qRound(dx * f), qRound(dy * f));
    // The release looks at this flag, so a plain click does not move an object into another band.
    moved_ = true;
}

void TFormQRDesign::SelectBoxSetParent(TControl* object)
{
    Surface->SelectBoxSetParent(object);
    // For no object or the report itself the frame stays where it is, as there is no container to
    // follow.
    if (QWidget* parent = object && object != QuickRep ? Surface->ContainerView(object->Parent()) : nullptr)
        rubberBand()->setParent(parent);
}

void TFormQRDesign::SelectBoxMove(TControl* object)
{
    Surface->SelectBoxMove(object);
}

void TFormQRDesign::SelectBoxShow()
{
    Surface->SelectBoxShow();
}

void TFormQRDesign::SelectBoxHide()
{
    Surface->SelectBoxHide();
}

QString TFormQRDesign::GetQRContolName(const QString& prefix) const
{
    return NewReportObjectName(QuickRep, prefix);
}

// Selects the object on the surface and in the list box. The list is filled again before the
// search, since an object just copied has no entry in the old one.
void TFormQRDesign::SelectObject(TControl* object)
{
    ShowSelection(object);
    ComboBoxSelectObjectDropDown();
    ComboBoxSelectObject->setCurrentIndex(ComboBoxSelectObject->findText(ReportObjectEntry(QuickRep, object)));
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------
void TFormQRDesign::ComboBoxSelectObjectDropDown()
{
    const QString was = ComboBoxSelectObject->currentText();
    ComboBoxSelectObject->clear();
    ComboBoxSelectObject->addItems(ReportObjectListEntries(QuickRep));
    // An entry that no longer exists is not found, and the index -1 leaves the box without a
    // choice.
    ComboBoxSelectObject->setCurrentIndex(ComboBoxSelectObject->findText(was));
}

void TFormQRDesign::ComboBoxSelectObjectClick()
{
    const QString entry = ComboBoxSelectObject->currentText();
    if (entry.isEmpty())
        return;
    if (TControl* c = ReportObjectOfEntry(QuickRep, entry))
        ShowSelection(c);
    else
        ClearSelection();
}

void TFormQRDesign::BitBtnCurControlDelClick()
{
    TControl* c = SelectedControl();
    if (!c)
        return;
    markReportModified();
    // The handles and the rubber band may be children of the view about to be freed, so both are
    // moved to places that outlive it before the delete.
    Surface->SelectBoxPark(ScrollBoxContent);
    rubberBand()->setParent(Surface->RootView());
    delete c;
    ClearSelection();
}

void TFormQRDesign::BitBtnFrontClick()
{
    if (TControl* c = SelectedControl()) {
        c->BringToFront();
        // The new stacking order can put the object over its handles, so visible ones are shown
        // again; hidden ones stay hidden.
        if (Surface->GripsVisible())
            SelectBoxShow();
    }
}

void TFormQRDesign::BitBtnBackClick()
{
    if (TControl* c = SelectedControl()) {
        c->SendToBack();
        if (Surface->GripsVisible())
            SelectBoxShow();
    }
}

// Sets only the report's Zoom property. The redraw follows from the PropertyChanged connection
// made in the constructor, so a zoom set by other code takes the same path.
void TFormQRDesign::ComboBoxQRZoomChange()
{
    const QString text = ComboBoxQRZoom->currentText();
    // The text less its last character ("150%": 150).
    SetPropValue(QuickRep, QStringLiteral("Zoom"), DesignStrictInt(text.left(text.size() - 1)));
}

void TFormQRDesign::ButtonDlgQRSetClick()
{
    markReportModified();
    ClearSelection();
    ShowReportSettings(this);
}

void TFormQRDesign::Splitter5CanResize()
{
    ClearSelection();
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------
void TFormQRDesign::QuickRepInit()
{
    // ResetReport frees the bands with their views, so the handles and the rubber band leave them
    // first.
    Surface->SelectBoxPark(ScrollBoxContent);
    rubberBand()->setParent(Surface->RootView());
    AddBox->hide();
    ResetReport(QuickRep);
    // The reset leaves the title band without a place on the page, and this puts it between the
    // margins.
    LayoutBands();
}

void TFormQRDesign::ButtonQRSaveClick()
{
    // A value still being typed in the property table goes into the report first, or the stored
    // blob would lack it.
    ScrollBoxPropTable->CommitPendingRow();
    // Set by a load that failed halfway and cleared by a new load, by clearing the report or by
    // TakeReport.
    if (partlyRead_) {
        TDataSet* table = DataMdl ? DataMdl->TableQRep : nullptr;
        const QString name = table && table->Active() ? table->FieldByName(QStringLiteral("QRName"))->AsString() : QString();
        MessageBox(QStringLiteral("报表“%1”的格式已损坏，只读入了一部分，保存会以这一部分覆盖原来的报表。\n"
                                  "如要重新设计这个报表，请先“清空报表”再保存。")
                       .arg(name),
                   QStringLiteral("保存报表"), MB_OK | MB_ICONWARNING);
        return;
    }
    SaveReportToCurrentRow(QuickRep);
}

void TFormQRDesign::BitBtnLoadQRRepClick()
{
    // The selection goes first because the reset frees the selected object.
    ClearSelection();
    QuickRepInit();
    partlyRead_ = false;
    TDataSet* table = DataMdl ? DataMdl->TableQRep : nullptr;
    if (!table || !table->Active() || (table->State() != dsInsert && table->IsEmpty()))
        return;
    TField* field = table->FieldByName(QStringLiteral("QRep"));
    if (field->IsNull())
        return;
    QString error;
    const bool read = ReadReportBlob(field->AsBytes(), QuickRep, &error);
    // The stream brings the position the report had when it was stored. It goes back to the
    // corner, and LayoutBands then places the bands that were read.
    QuickRep->SetBounds(0, 0, QuickRep->Width(), QuickRep->Height());
    LayoutBands();
    if (!read) {
        // What could be read stays on screen, still counted as changed, and
        // is not saved over the stored report.
        partlyRead_ = true;
        MessageBox(QStringLiteral("报表“%1”的格式已损坏，只读入了一部分。\n%2")
                       .arg(table->FieldByName(QStringLiteral("QRName"))->AsString(), error),
                   QStringLiteral("打开报表"), MB_OK | MB_ICONWARNING);
        return;
    }
    Modified().Clear();
}

void TFormQRDesign::BitBtnClearClick()
{
    QuickRepInit();
    // An emptied report is no longer the remainder of a damaged one, so saving is allowed again.
    partlyRead_ = false;
    ClearSelection();
    Modified().Clear();
}

void TFormQRDesign::SpeedButtonObjectCopyClick()
{
    TControl* source = SelectedControl();
    if (!source)
        return;
    markReportModified();
    const std::optional<DesignCopyRule> rule = ReportObjectCopyRule(source->ClassName());
    if (!rule)
        return;
    // The copy gets the owner and parent of its source, so it lands on the same band and is stored
    // with it. Its name is built from the class the rule gives, which need not be the source's
    // class.
    TControl* copy = CopyDesignControl(source, *rule, source->Owner(), source->Parent(), GetQRContolName(rule->CopyClass));
    SelectObject(copy);
}

void TFormQRDesign::BitBtnQRShowClick()
{
    // Saved first because the preview reads the row and not the design. A refused save does not
    // end the command: the preview then shows what the row already holds.
    ButtonQRSaveClick();
    // The stored report in the preview, as "打开报表" shows it: a row that
    // holds no stored report is refused with that command's box.
    if (NodeObjectDesignMissing(NodeObjectKind::Report)) {
        const NodeObjectTraits& t = NodeObjectTraitsOf(NodeObjectKind::Report);
        MessageBox(QString::fromUtf8(t.noDesignOpenText), QString::fromUtf8(t.noDesignOpenCaption),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowCurrentReport();
}

// Takes over a copy of another report by writing it to a blob and reading that back, so the two
// share no objects and the source is not changed. The design is emptied first; if reading fails,
// the exception reaches the caller and the design keeps what was read up to then.
void TFormQRDesign::TakeReport(const TControl* report)
{
    ClearSelection();
    QuickRepInit();
    partlyRead_ = false;
    QString error;
    if (!ReadReportBlob(WriteReportBlob(report), QuickRep, &error))
        throw EReadError(error);
    LayoutBands();
}
