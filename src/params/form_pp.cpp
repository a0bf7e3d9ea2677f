/*
 * Runs the command panel: a saved panel is streamed into a tree of components, shown through
 * widgets made from them, and a clicked item starts the action stored under its name. ReadCurPanel
 * is the centre: it empties the model, loads the current record, binds the items, makes their
 * views and then places and lays out the window. FormCreate loads the background first, because
 * its presence decides both the see-through pass and the layout. The panel picture goes from the
 * component to ImageBmp and from there, blended, to shown_, which FormPPView paints. Clicks on
 * item views wait in TimerTag for the timer, while function areas act directly from the picture's
 * mouse events; both end in ExeCurBevel, which drives the main window through ActionHost.
 */
#include "params/form_pp.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "inputwindow/input_windows_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "params/main_window_links.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/web/web_browser.h"
#include "rules/form_account.h"
#include "tree/main_window_tree.h"
#include "tree/node_objects.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QImageReader>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <optional>

TFormPP* FormPP = nullptr;

namespace {

// Compares the class name itself, ignoring case, so a derived class under another name does not
// match.
bool isClass(const TComponent* c, const char* cls)
{
    return c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

// Gives a null image when the control has no Picture, so callers need no check of their own.
QImage pictureOf(const TControl* image)
{
    const auto* pic = SubObject<TPicture>(image, QStringLiteral("Picture"));
    return pic ? pic->Image() : QImage();
}

bool hasPicture(const TControl* image)
{
    const auto* pic = SubObject<TPicture>(image, QStringLiteral("Picture"));
    return pic && !pic->IsEmpty();
}

// The library's folder (with a trailing "/"), empty when no library is open.
QString libraryFolder()
{
    if (SystemInfo.LibPath.isEmpty())
        return {};
    // Backslashes are turned first so that the folder is split off the same way on each platform:
    // "C:\data\lib.mdb" gives "C:/data/".
    const QString path = QString(SystemInfo.LibPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

// Kinds other than Report and Chart count as input windows. rightOf divides them the same way;
// change both together, or the right checked will not belong to the object opened.
NodeObjectKind nodeKindOf(PanelObjectKind kind)
{
    switch (kind) {
    case PanelObjectKind::Report: return NodeObjectKind::Report;
    case PanelObjectKind::Chart: return NodeObjectKind::Chart;
    default: return NodeObjectKind::InputWindow;
    }
}

NodeRight rightOf(PanelObjectKind kind)
{
    switch (kind) {
    case PanelObjectKind::Report: return NodeRight::Replort;
    case PanelObjectKind::Chart: return NodeRight::Chart;
    default: return NodeRight::Panel;
    }
}

}  // namespace

// ---------------------------------------------------------------- the panel's widget

// Paints the background picture and the panel picture; the items are child
// views on top. Mouse input over the picture is the picture's, elsewhere the
// panel's; function areas let the mouse through to it.
class FormPPView : public QWidget {
public:
    // Mouse tracking is needed for hovering: without it Qt sends move events only while a button
    // is held.
    FormPPView(TFormPP& form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setObjectName(QStringLiteral("PanelPP"));
        setMouseTracking(true);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

    // Takes its place from the Image component but its size from shown_. With no picture the size
    // is 0 x 0, the rectangle contains no point, and all mouse input goes to the panel.
    QRect pictureRect() const
    {
        return QRect(form_.Image->Left(), form_.Image->Top(), form_.shown_.width(), form_.shown_.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Painted from back to front: white, the background stretched to Imagebackground's bounds,
        // then the panel picture at its natural size.
        p.fillRect(rect(), Qt::white);
        if (!form_.background_.isNull())
            p.drawImage(QRect(form_.Imagebackground->Left(), form_.Imagebackground->Top(),
                              form_.Imagebackground->Width(), form_.Imagebackground->Height()),
                        form_.background_);
        if (!form_.shown_.isNull())
            p.drawImage(pictureRect().topLeft(), form_.shown_);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        if (form_.dragging_ && (e->buttons() & Qt::LeftButton)) {
            // Only a floating window moves: not a docked one, nor one a page lays out.
            QWidget* host = form_.HostWidget();
            QWidget* parent = host->parentWidget();
            // The view moves along with the window, so the shift is measured from the press point
            // each time. Pressed at (50,40) with the mouse now at (57,43), the window moves by
            // (7,3) and the cursor is over (50,40) again.
            if (!form_.dock_ && parent && (!parent->layout() || parent->layout()->indexOf(host) < 0))
                host->move(host->pos() + pos - form_.dragStart_);
            return;
        }
        // The picture's handlers take coordinates relative to the picture and add Left and Top
        // again themselves; the panel's take view coordinates as they are.
        if (pictureRect().contains(pos))
            form_.ImageMouseMove(pos.x() - form_.Image->Left(), pos.y() - form_.Image->Top());
        else
            form_.PanelPPMouseMove(pos.x(), pos.y());
        setCursor(form_.handCursor_ && pictureRect().contains(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        // Remembers that the press began on the picture; a release counts as a click only after
        // such a press.
        pressed_ = pictureRect().contains(pos);
        if (pressed_)
            form_.ImageMouseDown(e->button(), pos.x() - form_.Image->Left(), pos.y() - form_.Image->Top());
        // ImageMouseDown has just decided whether this press starts a drag, so the start point is
        // stored after it.
        if (form_.dragging_)
            form_.dragStart_ = pos;
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        // Kept before the flag is cleared. A drag begins outside every function area, so it ends
        // with neither an area release nor a click.
        const bool dragged = form_.dragging_;
        form_.dragging_ = false;
        if (!pressed_ || dragged)
            return;
        pressed_ = false;
        form_.ImageMouseUp();
        // A left press that is released off the picture is dropped. The action may read another
        // panel from inside this handler; that replaces the items but keeps this view.
        if (e->button() == Qt::LeftButton && pictureRect().contains(pos))
            GuardedCall([this] { form_.ImageClick(); });
    }

    // LayoutPanel itself sets this view's geometry and so comes back here; its layingOut_ flag
    // stops the recursion.
    void resizeEvent(QResizeEvent*) override { form_.PanelPPResize(); }

private:
    TFormPP& form_;
    bool pressed_ = false;
};

// ---------------------------------------------------------------- actions through the main window

class TFormPP::ActionHost : public PanelActionHost {
public:
    explicit ActionHost(TFormPP& form) : form_(form) {}

    // Gives the tree id of the selected node, or -1 when no node is selected.
    int SelectedNodeData() override
    {
        QTreeWidgetItem* node = form_.main_.TreeTemplate->currentItem();
        return node ? node->data(0, TreeItemIdRole).toInt() : -1;
    }
    void FindNode(int id) override { form_.FindNode(id); }
    void ReopenSelectedNode() override
    {
        // The change handler is called directly, since making the current item current again
        // raises no change signal in Qt.
        if (QTreeWidgetItem* node = form_.main_.TreeTemplate->currentItem())
            TreeOf(form_.main_).TreeTemplateChange(node);
    }
    int PanelPlacement() override { return SystemInfo.PPType; }
    void HidePanel() override { form_.SetPanelShown(false); }
    void ShowPanel() override
    {
        // closeEvent clears FormPP before the window is deleted, so a panel closed by the action
        // is not shown again. Other windows of this class are not shown by this call either.
        if (FormPP == &form_)
            form_.SetPanelShown(true);
    }
    // The cancelled flag counts only while the template table stands on a record with a non-null
    // ParaForm; with a closed or empty table the answer is false.
    bool ParameterWindowCancelled() override
    {
        TDataSet* t = DataMdl ? DataMdl->TableTemplate : nullptr;
        if (!t || !t->Active() || t->IsEmpty())
            return false;
        const TField* f = t->FindField(QStringLiteral("ParaForm"));
        return f && !f->IsNull() && SystemInfo.ParaFormCancelled;
    }
    // Walks the whole data set from its first record and moves its cursor: a match leaves it on
    // the found record, a miss at the end. Stored names are trimmed but the sought name is not, so
    // the caller must pass it without outer spaces. Case matters.
    bool LocateObjectByName(PanelObjectKind kind, const QString& name) override
    {
        TDataSet* objects = NodeObjectDataSet(nodeKindOf(kind));
        if (!objects || !objects->Active())
            return false;
        const QString column = QLatin1String(NodeObjectTraitsOf(nodeKindOf(kind)).nameColumn);
        objects->First();
        while (!objects->Eof()) {
            if (objects->FieldByName(column)->AsString().trimmed() == name)
                return true;
            objects->Next();
        }
        return false;
    }
    bool MayOpenObject(PanelObjectKind kind) override { return NodePower(rightOf(kind), ::CurrentNodeId()); }
    // Passes no name on, so which object opens depends on state set beforehand, such as the record
    // LocateObjectByName stopped at.
    void OpenObject(PanelObjectKind kind) override
    {
        switch (kind) {
        case PanelObjectKind::InputWindow: InputWindowsOf(form_.main_).MenuModeInputClick(nullptr); break;
        case PanelObjectKind::Report: form_.main_.Reports->MenuInfoDocShowClick(); break;
        case PanelObjectKind::Chart: NodeObjectsOf(form_.main_).MenuCurInfoDecClick(); break;
        default: break;
        }
    }
    bool MayRunProcessing() override { return SystemInfo.UserOption; }
    void RunProcessingGroup(const QString& group) override { ::RunProcessingGroup(&form_, group, false); }
    bool MayRunExchange() override { return SystemInfo.UserAutoExchange; }
    void RunExchangeGroup(const QString& group) override { form_.main_.RunExchangeGroup(group, false); }
    void SwitchPanel(const QString& name) override { form_.switchPanel(name); }
    // As the "@M" link: only an item the user can reach.
    void RunMenuItem(const QString& name) override { MainWindowLinkHost(form_.main_, &form_).RunMenuItem(name); }
    void ShowNoRightMessage() override
    {
        MessageBox(QStringLiteral("没有调用该功能的权限或该功能不存在!"), QStringLiteral("功能调用提示"),
                   MB_OK | MB_ICONINFORMATION);
    }

private:
    TFormPP& form_;
};

// ---------------------------------------------------------------- life cycle

TFormPP::TFormPP(MainFrame& mainForm, QWidget* parent)
    : QWidget(parent), main_(mainForm), panelButton_(mainForm.ToolButtonShowPanel)
{
    setObjectName(QStringLiteral("FormPP"));
    setWindowTitle(QStringLiteral("系统操作导航"));
    // Closing does not delete the window by itself; closeEvent releases the host, which is the
    // dock when there is one.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The components hang under this root, apart from the widgets, and go when it is reset.
    root_.reset(CreateComponent(QStringLiteral("TPanel"), nullptr));
    root_->SetName(QStringLiteral("FormPPRoot"));
    RegisterPanelStreamClasses();
    const PanelParts parts = CreatePanelParts(root_.get());
    PanelPP = parts.PanelPP;
    Image = parts.Image;
    TreePanelPro = parts.TreePanelPro;
    Imagebackground = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TImage"), root_.get()));
    Imagebackground->SetName(QStringLiteral("Imagebackground"));
    Imagebackground->SetParent(PanelPP);
    // Created after the panel's other parts, so it has to be sent behind them.
    Imagebackground->SendToBack();
    SetPropValue(Imagebackground, QStringLiteral("Stretch"), true);
    SetPropValue(Image, QStringLiteral("AutoSize"), true);

    // Made after the components, because the view reads their bounds through the form.
    view_ = new FormPPView(*this, this);

    ADOTablePanelPP = new TADOTable(this);
    ADOTablePanelPP->setObjectName(QStringLiteral("ADOTablePanelPP"));
    if (DataMdl)
        ADOTablePanelPP->setConnection(DataMdl->ADOConnection);
    ADOTablePanelPP->setTableName(QStringLiteral("PanelPP"));
    ADOTablePanelPP->CursorLocation = clUseServer;
    DataSourcePanelPP = new TDataSource(this);
    DataSourcePanelPP->setDataSet(ADOTablePanelPP);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // A click on an item therefore waits at most about a tenth of a second, event loop permitting.
    // Ticks with no click waiting return at once.
    Timer->setInterval(100);
    connect(Timer, &QTimer::timeout, this, [this] { GuardedCall([this] { TimerTimer(); }); });
    Timer->start();
}

void TFormPP::FormCreate()
{
    // The background picture beside the library (never the process's current folder).
    const QString folder = libraryFolder();
    const QString backgroundFile = folder + QStringLiteral("background.jpg");
    if (!folder.isEmpty() && QFileInfo(backgroundFile).isFile()) {
        QImageReader reader(backgroundFile, "jpeg");
        background_ = reader.read();
        // The component gets the file's bytes only when the picture could be decoded. A broken
        // file leaves both copies empty, and the panel then behaves as if it had no background.
        if (!background_.isNull()) {
            QFile file(backgroundFile);
            if (file.open(QIODevice::ReadOnly))
                SubObject<TPicture>(Imagebackground, QStringLiteral("Picture"))->LoadFromBytes(file.readAll());
        }
    }
    if (panelButton_) {
        panelButton_->setCheckable(true);
        panelButton_->setChecked(true);
    }
    ReadCurPanel(true);
}

TFormPP::~TFormPP()
{
    if (FormPP == this)
        FormPP = nullptr;
    // The item views go with this widget; the components after them.
    delete view_;
    view_ = nullptr;
    root_.reset();
}

QWidget* TFormPP::PanelView() const
{
    return view_;
}

QWidget* TFormPP::HostWidget()
{
    return dock_ ? static_cast<QWidget*>(dock_.data()) : this;
}

bool TFormPP::PanelShown()
{
    // Tests the hidden flags, not visibility: a panel on a page that is itself hidden still counts
    // as shown.
    return !HostWidget()->isHidden() && !isHidden();
}

void TFormPP::SetPanelShown(bool shown)
{
    if (shown) {
        // Both are shown because PanelShown tests both.
        show();
        HostWidget()->show();
    } else {
        // Hiding the dock does not set this window's own hidden flag, so hideEvent would not
        // release the button; FormHide is called here for that case.
        HostWidget()->hide();
        FormHide();
    }
}

void TFormPP::FormClose()
{
    if (panelButton_)
        panelButton_->setChecked(false);
}

void TFormPP::FormHide()
{
    if (panelButton_)
        panelButton_->setChecked(false);
}

void TFormPP::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    // Cleared at once, although the window lives on until the event loop runs the deferred delete.
    // Deleting the host directly would destroy this object inside its own event handler.
    if (FormPP == this)
        FormPP = nullptr;
    HostWidget()->deleteLater();
}

void TFormPP::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only the window's own hiding, not that of the page it sits on.
    if (isHidden())
        FormHide();
}

void TFormPP::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (WebBrowserBackground)
        WebBrowserBackground->setGeometry(rect());
    FormResize();
}

void TFormPP::FormResize()
{
    // An undocked child of the main window keeps its y and sits 3 pixels right of the tree's left
    // edge: a tree at x = 4 puts it at x = 7.
    if (SystemInfo.PPType == 1 && main_.TreeTemplate && !dock_ && parentWidget() == &main_)
        move(main_.TreeTemplate->mapTo(&main_, QPoint()).x() + 3, y());
    // Sizes come first, since LayoutPanel centres within them. For a PPType other than 5
    // LayoutPanel does nothing and this call is the whole layout.
    applyPanelGeometry();
    LayoutPanel();
}

void TFormPP::PanelPPResize()
{
    LayoutPanel();
}

// ---------------------------------------------------------------- reading a panel

void TFormPP::seeThroughStep()
{
    // Runs as ReadPanelBlob's callback. The see-through pass needs a background picture to show
    // through; without one the picture is turned into an opaque RGB32 copy.
    const QImage picture = pictureOf(Image);
    if (!hasPicture(Imagebackground) || !PanelSeeThroughOn(Image)) {
        pictureTransparent_ = false;
        shown_ = picture.convertToFormat(QImage::Format_RGB32);
    } else {
        shown_ = SeeThroughPicture(picture, PanelSeeThroughColor(Image), PanelSeeThroughThreshold(Image));
        pictureTransparent_ = true;
    }
    SetPropValue(Image, QStringLiteral("Transparent"), pictureTransparent_);
    // Kept before any blending, so that LayoutPanel can start each blend from it.
    ImageBmp = shown_;
    if (!shown_.isNull())
        Image->SetBounds(Image->Left(), Image->Top(), shown_.width(), shown_.height());
}

void TFormPP::ReadCurPanel(bool UseStartPanel)
{
    // With UseStartPanel the table is opened and filtered to the start panel; without it the
    // current record is read, so the caller must have located it first, as switchPanel does.
    // Whatever the last panel left is cleared before reading.
    FreePanelItems(PanelPP);
    TreePanelPro->Items()->Clear();
    if (UseStartPanel) {
        if (!ADOTablePanelPP->Active())
            ADOTablePanelPP->Open();
        ADOTablePanelPP->setFilter(QStringLiteral("Main='是'"));
        ADOTablePanelPP->setFiltered(true);
    }
    Image->SetHelpKeyword(QString());
    SetPanelTransparency(PanelPP, 0);
    // A panel never saved shows only the background, not the last panel's picture.
    SubObject<TPicture>(Image, QStringLiteral("Picture"))->Clear();
    shown_ = QImage();
    ImageBmp = QImage();
    designedSize_ = QSize();
    if (ADOTablePanelPP->Active() && !ADOTablePanelPP->IsEmpty()) {
        const QByteArray blob = CurrentPanelBlob(ADOTablePanelPP);
        // A null blob skips the reading, and the cleared panel goes on through the steps below.
        if (!blob.isNull()) {
            const PanelParts parts{PanelPP, Image, TreePanelPro};
            ReadPanelBlob(blob, parts, [this] { seeThroughStep(); });
            // Taken before placement and layout change PanelPP's size; negative values become 0.
            // shownSize falls back on it when there is no picture.
            designedSize_ = QSize(std::max(0, PanelPP->Width()), std::max(0, PanelPP->Height()));
            // Without a stored start panel the filter stays.
            if (UseStartPanel)
                ADOTablePanelPP->setFiltered(false);
        }
    }
    // Has to come before the layout below: it notes each item's Left and Top, and LayoutPanel adds
    // the centring offset to those values.
    bindItems();
    PanelPP->SetBounds(0, 0, PanelPP->Width(), PanelPP->Height());
    // 0 and 5 both mean client alignment, but only 5 is centred by LayoutPanel. A value outside 0
    // to 5 leaves align_ as it was.
    switch (SystemInfo.PPType) {
    case 0:
    case 5: align_ = 0; break;
    case 1: align_ = 1; break;
    case 2: align_ = 2; break;
    case 3: align_ = 3; break;
    case 4: align_ = 4; break;
    default: break;
    }
    // With a background picture the panel fills the window; without one it takes the size of its
    // own picture. The geometry steps below depend on this flag.
    panelClientAligned_ = hasPicture(Imagebackground);
    createItemViews();
    ApplyPlacement();
    applyPanelGeometry();
    LayoutPanel();
    view_->update();
}

void TFormPP::bindItems()
{
    // Each item's action and each area's node are looked up in sets made
    // once, not by walking the action tree and the node tree per item.
    const PanelActionIndex actions(TreePanelPro);
    // Filled on the first question about a node, so a panel that asks for none does not walk the
    // tree. The test on the image role must stay the same as in FindNode2, which answers for a
    // single area.
    std::optional<QSet<int>> openableNodes;
    auto nodeExists = [&](int id) {
        if (!openableNodes) {
            openableNodes.emplace();
            for (QTreeWidgetItemIterator it(main_.TreeTemplate); *it; ++it)
                if ((*it)->data(0, TreeItemImageRole).toInt() <= 7)
                    openableNodes->insert((*it)->data(0, TreeItemIdRole).toInt());
        }
        return openableNodes->contains(id);
    };
    for (int i = 0; i < PanelPP->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelPP->Components(i));
        if (!c)
            continue;
        // The help fields serve as storage: an item at (120,45) keeps "120" as keyword and 45 as
        // context. With an offset of (30,10) LayoutPanel puts it at (150,55).
        c->SetHelpKeyword(QString::number(c->Left()));
        SetControlHelpContext(c, c->Top());
        if (IsFunctionArea(c)) {
            // Starts out disabled; MarkFunctionAreaUsable then judges it by its action and the
            // node lookup.
            c->SetEnabled(false);
            MarkFunctionAreaUsable(c, actions.ActionOf(c->Name()), nodeExists);
        } else if (isClass(c, "TLabel") || isClass(c, "TButton") || isClass(c, "TImage") || isClass(c, "TShape")) {
            // A TShape gets the hint but no click handler; buttons, labels and images get one that
            // merely queues the click.
            c->SetEnabled(true);
            SetPropValue(c, QStringLiteral("ShowHint"), true);
            if (isClass(c, "TButton"))
                c->Events().OnClick = [this](TControl* s) { ButtonClick(s); };
            else if (isClass(c, "TLabel") || isClass(c, "TImage"))
                c->Events().OnClick = [this](TControl* s) { WinControlClick(s); };
        }
        if (actions.Has(c->Name()))
            SetPropValue(c, QStringLiteral("Cursor"), QStringLiteral("crHandPoint"));
    }
}

void TFormPP::createItemViews()
{
    const PanelActionIndex actions(TreePanelPro);
    for (int i = 0; i < PanelPP->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelPP->Components(i));
        // Takes direct children of PanelPP that have no view yet, so a repeated call makes no
        // duplicates. Imagebackground belongs to the root, is not in this list and is painted by
        // the view instead.
        if (!c || c->Parent() != PanelPP || FindControlView(view_, c))
            continue;
        QWidget* v = CreateControlView(c, TViewMode::Run, view_);
        if (IsFunctionArea(c))
            v->setAttribute(Qt::WA_TransparentForMouseEvents);
        else if (actions.Has(c->Name()))
            v->setCursor(Qt::PointingHandCursor);
        v->show();
    }
}

// ---------------------------------------------------------------- placement

void TFormPP::ApplyPlacement()
{
    const QSize picture = shownSize();
    // Once docked, this window's parent is the dock, so the main window is found through the
    // dock's parent.
    auto* window = qobject_cast<QMainWindow*>(dock_ ? dock_->parentWidget() : parentWidget());
    if (!window) {
        // On a page of the main window: the page's client area.
        if (parentWidget() && parentWidget()->layout() && parentWidget()->layout()->indexOf(this) < 0)
            parentWidget()->layout()->addWidget(this);
        return;
    }
    // A child of the main window itself is docked at the side PPType names.
    Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;
    // Client (0) and left (1) both use the left side, but only the four sides get a fixed width or
    // height below.
    switch (align_) {
    case 2: area = Qt::TopDockWidgetArea; break;
    case 3: area = Qt::RightDockWidgetArea; break;
    case 4: area = Qt::BottomDockWidgetArea; break;
    default: break;
    }
    // The dock is made once and reused by later calls. setWidget makes it this window's parent, so
    // deleting the dock deletes the window. The empty title bar widget and the missing features
    // leave nothing to drag, float or close it by.
    if (!dock_) {
        dock_ = new QDockWidget(window);
        dock_->setObjectName(QStringLiteral("DockFormPP"));
        dock_->setTitleBarWidget(new QWidget(dock_));
        dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock_->setWidget(this);
    }
    window->addDockWidget(area, dock_);
    // The side across the dock takes the picture's size and the other follows the main window: a
    // 240 x 600 picture on the left gives a width of 240. The minimum of 1 covers a panel with no
    // size.
    if (align_ == 1 || align_ == 3) {
        setMinimumHeight(0);
        setFixedWidth(std::max(1, picture.width()));
    } else if (align_ == 2 || align_ == 4) {
        setMinimumWidth(0);
        setFixedHeight(std::max(1, picture.height()));
    }
}

void TFormPP::applyPanelGeometry()
{
    if (panelClientAligned_) {
        PanelPP->SetBounds(0, 0, width(), height());
        Imagebackground->SetBounds(0, 0, width(), height());
    } else {
        const QSize picture = shownSize();
        // For PPType 5 LayoutPanel sets the size, since it adds room for the bevel.
        if (SystemInfo.PPType != 5)
            PanelPP->SetBounds(PanelPP->Left(), PanelPP->Top(), picture.width(), picture.height());
        Imagebackground->SetBounds(0, 0, PanelPP->Width(), PanelPP->Height());
    }
    // The view copies PanelPP's bounds, so a change to them shows only after this step.
    view_->setGeometry(PanelPP->Left(), PanelPP->Top(), std::max(0, PanelPP->Width()), std::max(0, PanelPP->Height()));
}

void TFormPP::LayoutPanel()
{
    if (SystemInfo.PPType != 5 || !view_ || layingOut_)
        return;
    // Setting the view's geometry below raises a resize that calls LayoutPanel again; the flag
    // makes that call return. The small struct clears it on every way out, exceptions included.
    layingOut_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{layingOut_};
    if (panelClientAligned_)
        applyPanelGeometry();
    const int pw = shownSize().width(), ph = shownSize().height();
    if (panelClientAligned_) {
        const int dx = CentredOffset(width(), pw), dy = CentredOffset(height(), ph);
        Image->SetBounds(dx, dy, Image->Width(), Image->Height());
        for (int i = 0; i < PanelPP->ControlCount(); ++i) {
            TControl* c = PanelPP->Controls(i);
            // Skips the two pictures, which are placed separately, and controls with no noted
            // position.
            if (c == Image || c == Imagebackground || c->HelpKeyword().isEmpty() ||
                c->Name().toUpper() == QLatin1String("IMAGE"))
                continue;
            // Computed from the noted position, not the current one, so offsets of repeated
            // layouts do not add up.
            c->SetBounds(dx + c->HelpKeyword().toInt(), dy + ControlHelpContext(c), c->Width(), c->Height());
        }
        // Blending is left out when the picture begins left of or above the panel. A transparency
        // of 0 means no blending, and a value such as 300 is stored back as 255.
        if (Image->Left() >= 0 && Image->Top() >= 0 && PanelTransparency(PanelPP) > 0) {
            if (PanelTransparency(PanelPP) > 255)
                SetPanelTransparency(PanelPP, 255);
            // Starts again from the unblended copy; blending shown_ once more would mix in the
            // background a second time at each resize.
            shown_ = ImageBmp;
            BlendBackground(PanelTransparency(PanelPP));
        }
    } else {
        SetPropValue(PanelPP, QStringLiteral("BevelOuter"), QStringLiteral("bvRaised"));
        // Two pixels more each way for the bevel: a 400 x 300 picture gives a panel of 402 x 302.
        const int w = pw + 2, h = ph + 2;
        PanelPP->SetBounds(CentredOffset(width(), w), CentredOffset(height(), h), w, h);
        view_->setGeometry(PanelPP->Left(), PanelPP->Top(), w, h);
    }
    view_->update();
}

void TFormPP::BlendBackground(int Alpha)
{
    if (background_.isNull() || shown_.isNull())
        return;
    // Works on shown_ in place, so a caller that wants a fresh blend resets it first. The drawn
    // size of the background and the picture's place in it are passed so that the two line up.
    shown_ = BlendPictureWithBackground(shown_, background_, QSize(Imagebackground->Width(), Imagebackground->Height()),
                                        QPoint(Image->Left(), Image->Top()), Alpha);
    if (view_)
        view_->update();
}

// ---------------------------------------------------------------- hover, press, clicks

void TFormPP::ImageMouseMove(int X, int Y)
{
    // The areas are tested in panel coordinates: with the picture at (30,10), point (5,5) on it
    // becomes (35,15).
    handCursor_ = PanelAreasMouseMove(PanelPP, QPoint(X + Image->Left(), Y + Image->Top()));
}

void TFormPP::PanelPPMouseMove(int X, int Y)
{
    handCursor_ = PanelAreasMouseMove(PanelPP, QPoint(X, Y));
}

void TFormPP::ImageMouseDown(Qt::MouseButton Button, int X, int Y)
{
    const bool hit = PanelAreasMouseDown(PanelPP, QPoint(X + Image->Left(), Y + Image->Top()));
    // Pressed outside every area, the panel follows the mouse (a floating panel moves).
    if (!hit && Button != Qt::RightButton)
        dragging_ = true;
}

void TFormPP::ImageMouseUp()
{
    PanelAreasMouseUp(PanelPP);
}

void TFormPP::ImageClick()
{
    // Acts on the area that hovering last marked, not on the click's own position; with none
    // marked the click does nothing.
    if (TControl* area = HoveredFunctionArea(PanelPP))
        ExeCurBevel(area);
}

void TFormPP::WinControlClick(TControl* Item)
{
    // Only queues the click. The action may switch the panel, which frees the items, among them
    // the one whose handler is still running. A second click before the next tick replaces the
    // first.
    TimerTag = Item->ComponentIndex();
}

void TFormPP::ButtonClick(TControl* Item)
{
    TimerTag = Item->ComponentIndex();
}

void TFormPP::TimerTimer()
{
    if (TimerTag == -1)
        return;
    const int index = TimerTag;
    // Cleared before the action runs: the action may open a dialog with its own event loop, where
    // the timer goes on ticking and would start it again.
    TimerTag = -1;
    // The index may be out of date if another panel was read since the click, so it is checked
    // against the present count.
    if (index >= 0 && index < PanelPP->ComponentCount())
        ExeCurBevel(PanelPP->Components(index));
}

// ---------------------------------------------------------------- actions

bool TFormPP::CurBevelCanUsed(TControl* Area)
{
    // Judges one area by the same function as bindItems, but walks the tree anew through
    // FindNode2.
    return MarkFunctionAreaUsable(Area, TreePanelPro, [this](int id) { return FindNode2(id); });
}

void TFormPP::FindNode(int NodeID)
{
    TreeOf(main_).FindNode(NodeID);
}

bool TFormPP::FindNode2(int NodeID)
{
    for (QTreeWidgetItemIterator it(main_.TreeTemplate); *it; ++it)
        if ((*it)->data(0, TreeItemIdRole).toInt() == NodeID && (*it)->data(0, TreeItemImageRole).toInt() <= 7)
            return true;
    return false;
}

void TFormPP::ExeCurBevel(TComponent* Item)
{
    if (!Item)
        return;
    // The item serves only to give the name under which its action is found in TreePanelPro. The
    // host lives on the stack, so it must not be kept beyond this call.
    ActionHost host(*this);
    RunPanelAction(TreePanelPro, Item->Name(), host);
}

void TFormPP::switchPanel(const QString& name)
{
    // An unknown name leaves the present panel as it is. On success the table stands on the new
    // record, which ReadCurPanel(false) then reads.
    if (!ADOTablePanelPP->Active() || !LocatePanelByName(ADOTablePanelPP, name))
        return;
    if (panelButton_ && !panelButton_->isChecked())
        panelButton_->setChecked(true);
    // Stops painting while the items are replaced; the struct turns it on again even if reading
    // throws.
    setUpdatesEnabled(false);
    struct Redraw {
        QWidget* w;
        ~Redraw() { w->setUpdatesEnabled(true); }
    } redraw{this};
    ReadCurPanel(false);
    // A docked window is laid out again.
    if (align_ == 2 || align_ == 4) {
        resize(width(), height() + 1);
        resize(width(), height() - 1);
    } else if (align_ == 1 || align_ == 3) {
        resize(width() + 1, height());
        resize(width() - 1, height());
    }
    setUpdatesEnabled(true);
    view_->update();
    bindItems();
    // The item views were made anew by ReadCurPanel, so an active skin has to be applied to them
    // again.
    if (main_.SkinData.Active() && !main_.SkinData.SkinFile().isEmpty())
        main_.SkinData.Apply(this);
}
