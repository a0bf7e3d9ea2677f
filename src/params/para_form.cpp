/*
 * Turns a stored design blob into a modal window where the user types parameter values, and turns
 * what was typed into ParameterTable entries. The design is a small component tree (panel,
 * background picture, hidden binding tree) under a root component; the user sees a view of the
 * panel inside a scroll area. TParaWindow loads the blob, places the panel, moves the focus and
 * collects values. TFormParaInputForm adds the current template's design, the outcome of OK and
 * Cancel, and combo box lists queried with the other controls' values. The binding tree joins the
 * two sides: it maps a control's name to a parameter name and a data set.
 */
#include "params/para_form.h"

#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/components/components.h"
#include "platform/components/data_views.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "core/sql_text.h"
#include "platform/components/component_stream.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

TFormParaInputForm* FormParaInputForm = nullptr;

namespace {

const QString kParaNode = QStringLiteral("ParaNode");
const QString kParaName = QStringLiteral("ParaName");
const QString kDataSet = QStringLiteral("DataSet");
// Marker text of a DataSet value node: the statement itself is then kept through NodeSqlAccess for
// that node, not in the node's text.
const QString kSqlNode = QStringLiteral(":SQL");

bool isClass(const TComponent* c, const char* cls)
{
    return c && c->ClassName() == QLatin1String(cls);
}

// The class name must give a TControl, because the result of the cast is used at once.
TControl* makeMember(const char* cls, const char* name, TComponent* owner, TControl* parent)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), owner));
    c->SetName(QLatin1String(name));
    if (parent)
        c->SetParent(parent);
    return c;
}

// The first top-level node, or child of `parent`, with exactly that text.
TTreeNode* findChild(TTreeView* tree, TTreeNode* parent, const QString& text)
{
    if (!parent) {
        for (int i = 0; i < tree->Items()->TopCount(); ++i)
            if (tree->Items()->TopItem(i)->Text == text)
                return tree->Items()->TopItem(i);
        return nullptr;
    }
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Text == text)
            return parent->Item(i);
    return nullptr;
}

// The first child of the control's `kind` node ("ParaName", "DataSet");
// created when `create` is set.
TTreeNode* valueNode(TTreeView* tree, const QString& control, const QString& kind, bool create)
{
    // The value is the text of the lowest node on a path such as ParaNode / Edit1 / ParaName / P,
    // where control Edit1 feeds parameter P. `create` governs just the last two levels; this call
    // adds the upper two whenever they are missing.
    TTreeNode* node = GetCurCeditcontrolParaNode(tree, control);
    TTreeNode* k = findChild(tree, node, kind);
    if (!k) {
        if (!create)
            return nullptr;
        k = tree->Items()->AddChild(node, kind);
    }
    if (!k->getFirstChild() && create)
        tree->Items()->AddChild(k, QString());
    return k->getFirstChild();
}

// Leading blanks and letter case do not matter, but a space must follow the word: "  select a from
// t" is a statement, "SelectedItems" is a data set name.
bool isStatement(const QString& text)
{
    return text.trimmed().toUpper().startsWith(QLatin1String("SELECT "));
}

}  // namespace

// ---------------------------------------------------------------- the blob

ParaFormParts CreateParaFormParts(TComponent* owner)
{
    // All three parts are owned by `owner`, even the picture, whose parent is the panel.
    // ClearParaFormDesign deletes what the panel owns, so the picture survives it and can be read
    // into again.
    ParaFormParts p;
    p.PanelInputDesign = makeMember("TPanel", "PanelInputDesign", owner, nullptr);
    p.InputBackGround = makeMember("TImage", "InputBackGround", owner, p.PanelInputDesign);
    p.TreeInputHelp = dynamic_cast<TTreeView*>(makeMember("TTreeView", "TreeInputHelp", owner, nullptr));
    p.TreeInputHelp->SetVisible(false);
    return p;
}

void RegisterParaFormStreamClasses()
{
    // The stream reader creates a design's items by class name, so the classes have to be known
    // before a blob is read; ReadParaFormBlob sees to that itself.
    RegisterStreamClasses({QStringLiteral("TLabel"), QStringLiteral("TStaticText"), QStringLiteral("TShape"),
                           QStringLiteral("TEdit"), QStringLiteral("TMemo"), QStringLiteral("TComboBox"),
                           QStringLiteral("TDateTimePicker"), QStringLiteral("TImage"), QStringLiteral("TPanel"),
                           QStringLiteral("TTreeView")});
}

// The order of the records is the format: picture, panel, tree. ReadParaFormBlob takes them back
// by position, so both must change together.
QByteArray WriteParaFormBlob(const ParaFormParts& parts)
{
    QByteArray blob;
    AppendDesignRecord(blob, WriteComponentStream(parts.InputBackGround));
    AppendDesignRecord(blob, WriteComponentStream(parts.PanelInputDesign));
    AppendDesignRecord(blob, WriteComponentStream(parts.TreeInputHelp));
    return blob;
}

void ReadParaFormBlob(const QByteArray& blob, const ParaFormParts& parts)
{
    RegisterParaFormStreamClasses();
    qsizetype pos = 0;
    ReadComponentStream(ReadDesignRecord(blob, pos), parts.InputBackGround);
    ReadComponentStream(ReadDesignRecord(blob, pos), parts.PanelInputDesign);
    // The tree record may be absent. Clearing first means that such a blob leaves no bindings,
    // instead of those of the design shown before.
    parts.TreeInputHelp->Items()->Clear();
    if (pos < blob.size())
        ReadComponentStream(ReadDesignRecord(blob, pos), parts.TreeInputHelp);
}

void ClearParaFormDesign(const ParaFormParts& parts)
{
    if (auto* pic = SubObject<TPicture>(parts.InputBackGround, QStringLiteral("Picture")))
        pic->Clear();
    TComponent* panel = parts.PanelInputDesign;
    // Counts down because each deletion shortens the list. The inner test covers a deletion that
    // takes other components with it: if deleting number 4 of 0 to 4 also removes number 3, the
    // count is 3, so i = 3 is skipped and the loop goes on at 2.
    for (int i = panel->ComponentCount() - 1; i >= 0; --i)
        if (i < panel->ComponentCount())
            delete panel->Components(i);
    SetPropValue(panel, QStringLiteral("AutoSize"), false);
    // A stored panel leaves out the frame values that are its class's
    // defaults: they are put back, so that reading a design gives its frame
    // and not the one the panel had before.
    const std::pair<const char*, QVariant> frame[] = {
        {"BevelInner", QStringLiteral("bvNone")}, {"BevelOuter", QStringLiteral("bvRaised")}, {"BevelWidth", 1},
        {"BorderStyle", QStringLiteral("bsNone")}, {"BorderWidth", 0},
    };
    for (const auto& [name, value] : frame)
        SetPropValue(panel, QLatin1String(name), value);
    parts.TreeInputHelp->Items()->Clear();
}

// Compares exact class names. CollectValues has one branch for the view of each of these four
// classes, so a class added here needs a branch there, or its entry has an empty value.
bool IsParameterControl(const TComponent* c)
{
    return isClass(c, "TEdit") || isClass(c, "TComboBox") || isClass(c, "TMemo") || isClass(c, "TDateTimePicker");
}

// ---------------------------------------------------------------- the binding tree

TTreeNode* GetCurCeditcontrolParaNode(TTreeView* tree, const QString& control)
{
    // Missing levels are added on the way, so callers use the result without testing it. Even a
    // plain lookup therefore leaves a node for the control in the tree.
    TTreeNode* root = findChild(tree, nullptr, kParaNode);
    if (!root)
        root = tree->Items()->Add(nullptr, kParaNode);
    TTreeNode* node = findChild(tree, root, control);
    if (!node)
        node = tree->Items()->AddChild(root, control);
    return node;
}

QString GetCurCeditcontrolParaNameNode(TTreeView* tree, const QString& control)
{
    // An unbound control gives an empty name; ComboBoxEnter leaves entries with a blank name out
    // of its statement.
    const TTreeNode* n = valueNode(tree, control, kParaName, false);
    return n ? n->Text : QString();
}

void SetCurCeditcontrolParaNameNode(TTreeView* tree, const QString& control, const QString& name)
{
    valueNode(tree, control, kParaName, true)->Text = name;
    tree->Items()->NodesChanged();
}

QString GetCurCeditcontrolParaDataSetNode(TTreeView* tree, const QString& control, const NodeSqlAccess& sql)
{
    TTreeNode* n = valueNode(tree, control, kDataSet, false);
    if (!n)
        return QString();
    // Callers get either the stored text or, behind the marker, the full statement, and need not
    // know which way it was kept.
    if (n->Text == kSqlNode)
        return sql.GetNodeSQL(n);
    return n->Text;
}

void SetCurCeditcontrolParaDataSetNode(TTreeView* tree, const QString& control, const QString& dataSet,
                                       const NodeSqlAccess& sql)
{
    TTreeNode* n = valueNode(tree, control, kDataSet, true);
    // With a main form, "select * from T" is stored as the marker text and the statement goes
    // through SetNodeSQL. Without one the statement itself becomes the node's text, which the
    // getter returns unchanged.
    if (isStatement(dataSet) && MainFormWidget()) {
        n->Text = kSqlNode;
        sql.SetNodeSQL(n, dataSet);
    } else {
        n->Text = dataSet;
    }
    tree->Items()->NodesChanged();
}

// ---------------------------------------------------------------- TParaWindow

TParaWindow::TParaWindow(QWidget* owner, const QString& objectName) : QDialog(owner)
{
    setObjectName(objectName);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    outer->addWidget(body_, 1);

    ScrollBoxModeInput = new QScrollArea(body_);
    ScrollBoxModeInput->setObjectName(QStringLiteral("ScrollBoxModeInput"));
    // The content widget's size is set by ScrollBoxModeInputResize; a resizable scroll area would
    // impose its own size on it.
    ScrollBoxModeInput->setWidgetResizable(false);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("ScrollBoxContent"));
    content_->setAutoFillBackground(true);
    QPalette white = content_->palette();
    white.setColor(QPalette::Window, Qt::white);
    content_->setPalette(white);
    ScrollBoxModeInput->setWidget(content_);
    // The viewport's resize events go to the viewport and not to this window, so a filter is
    // needed to place the panel again when the visible area changes.
    ScrollBoxModeInput->viewport()->installEventFilter(this);
    bodyLayout->addWidget(ScrollBoxModeInput, 1);

    PanelInput = new QFrame(this);
    PanelInput->setObjectName(QStringLiteral("PanelInput"));
    PanelInput->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelInput->setFixedHeight(29);
    auto* bar = new QHBoxLayout(PanelInput);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->addStretch(1);
    ButtonOK = new QPushButton(QStringLiteral("确定"), PanelInput);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("取消"), PanelInput);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    for (QPushButton* b : {ButtonOK, ButtonCancel}) {
        b->setFixedSize(47, 21);
        // Enter in a parameter moves on; it never closes the window.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    outer->addWidget(PanelInput);

    // The design's components hang under this root and not under the dialog's widgets. The parts
    // are looked after by it, while PanelView is the widget side that shows them.
    root_.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
    root_->SetName(objectName);
    Parts = CreateParaFormParts(root_.get());
    PanelInputDesign = Parts.PanelInputDesign;
    InputBackGround = Parts.InputBackGround;
    TreeInputHelp = Parts.TreeInputHelp;
    // The look of a window without a design. Loading one puts BevelOuter back to bvRaised in
    // ClearParaFormDesign unless the design stores another value; Color is not reset there.
    SetPropValue(PanelInputDesign, QStringLiteral("BevelOuter"), QStringLiteral("bvNone"));
    SetPropValue(PanelInputDesign, QStringLiteral("Color"), QStringLiteral("clWhite"));
    PanelView = CreateControlView(PanelInputDesign, TViewMode::Run, content_);
}

TParaWindow::~TParaWindow()
{
    // The views refer to the components: they go first.
    delete PanelView;
    PanelView = nullptr;
}

QWidget* TParaWindow::ViewOf(const TControl* control) const
{
    return control ? FindControlView(PanelView, control) : nullptr;
}

// Goes through Controls, the children placed directly on the panel, whereas buildDesign goes
// through Components, the items it owns. The order of the entries in CollectValues follows from
// this list.
QList<TControl*> TParaWindow::ParameterControls() const
{
    QList<TControl*> out;
    for (int i = 0; i < PanelInputDesign->ControlCount(); ++i)
        if (TControl* c = PanelInputDesign->Controls(i); IsParameterControl(c))
            out << c;
    return out;
}

// The caller supplies how a control's data set is found, so this method needs no access to the
// stored statements.
QList<ParameterEntry> TParaWindow::CollectValues(const std::function<QString(const QString&)>& dataSetOf) const
{
    QList<ParameterEntry> entries;
    for (TControl* c : ParameterControls()) {
        ParameterEntry e;
        e.DataSet = dataSetOf(c->Name());
        e.Name = GetCurCeditcontrolParaNameNode(TreeInputHelp, c->Name());
        QWidget* v = ViewOf(c);
        if (auto* edit = qobject_cast<QLineEdit*>(v)) {
            e.Value = edit->text();
            // Any echo mode other than normal, such as a password field, marks the value as secret
            // for whoever uses the entry.
            e.Secret = edit->echoMode() != QLineEdit::Normal;
        } else if (auto* combo = qobject_cast<QComboBox*>(v)) {
            e.Value = combo->currentText();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(v)) {
            // Qt separates the lines of a memo by a bare line feed; the entry carries carriage
            // return and line feed, so "a", "b" on two lines becomes "a\r\nb".
            e.Value = memo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        } else if (auto* picker = qobject_cast<QDateTimeEdit*>(v)) {
            const QDate day = picker->date();
            e.Value = QLocale::system().toString(day, QLocale::ShortFormat);
            // The text follows the system's short date format and varies between machines. The
            // typed date goes along so that a statement can be given a real date, as ComboBoxEnter
            // does.
            e.Typed = day;
        }
        // Added for each parameter control, also when it has no view (the value is then empty) or
        // no parameter name.
        entries << e;
    }
    return entries;
}

void TParaWindow::buildDesign(const QByteArray& blob)
{
    // The panel's view is hidden while its items are deleted and read anew, so the half-built
    // state is not shown. The old items must be gone before the new ones are read.
    PanelView->hide();
    ClearParaFormDesign(Parts);
    ReadParaFormBlob(blob, Parts);
    PanelView->show();
    InputBackGround->SetEnabled(false);
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        if (!c)
            continue;
        // Items are usable at run time whatever enabled state the design stored.
        c->SetEnabled(true);
        // A TMemo gets no key handler, so Enter keeps starting a new line there instead of moving
        // to the next control.
        if (isClass(c, "TEdit") || isClass(c, "TComboBox") || isClass(c, "TDateTimePicker"))
            c->Events().OnKeyDown = [this](TControl* sender, int& key, Qt::KeyboardModifiers) {
                CurEditControlKeyDown(sender, key);
            };
        // Qt's default completer of an editable combo box completes the typed text from the list.
        // Without it CollectValues gets what the user typed.
        if (auto* combo = qobject_cast<QComboBox*>(ViewOf(c)))
            combo->setCompleter(nullptr);
        // A date picker asks a date: it shows the short date only.
        if (auto* picker = qobject_cast<QDateTimeEdit*>(ViewOf(c));
            picker && GetPropValue(c, QStringLiteral("Kind")).toInt() == 0)
            picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    }
}

// Leaves a margin round the panel and adds the button bar: a design of 400 by 300 with the 29
// pixel bar and no extra height gives a window of 418 by 341.
void TParaWindow::sizeToDesign(int extraHeight)
{
    const int pw = PanelInputDesign->Width(), ph = PanelInputDesign->Height();
    ScrollBoxModeInput->setMinimumHeight(0);
    resize(pw + 18, ph + 12 + PanelInput->height() + extraHeight);
    // Called directly as well, because resizing to the size the window already has sends no resize
    // event to the filter.
    ScrollBoxModeInputResize();
}

void TParaWindow::focusFirstControl(const QStringList& skip)
{
    TControl* best = nullptr;
    // Orders from 9999 up are not considered. The strict comparison below lets the first in
    // component order win when two controls share a tab order.
    int lowest = 9999;
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        if (!c || skip.contains(c->ClassName()))
            continue;
        const int order = c->TabOrder();
        if (order >= 0 && order < lowest && ControlCanFocus(PanelView, c)) {
            lowest = order;
            best = c;
        }
    }
    if (best && PanelInputDesign->Enabled())
        if (QWidget* v = ViewOf(best))
            v->setFocus(Qt::TabFocusReason);
}

void TParaWindow::ScrollBoxModeInputResize()
{
    QWidget* viewport = ScrollBoxModeInput->viewport();
    const int H = viewport->height(), W = viewport->width();
    const int h = PanelInputDesign->Height(), w = PanelInputDesign->Width();
    // Centres the panel if more than 12 pixels are to spare, else puts it 4 from the edge. With h
    // = 300, H = 400 gives top 50, and H = 310 gives 4. Halves go to the even number in the
    // default rounding mode, so H = 401 also gives 50.
    const int top = h + 12 < H ? int(std::nearbyint((H - h) / 2.0)) : 4;
    const int left = w + 12 >= W ? 4 : int(std::nearbyint((W - w) / 2.0));
    PanelInputDesign->SetBounds(left, top, w, h);
    // The content fills at least the viewport, which keeps the white background whole, and reaches
    // 4 pixels past the panel. A panel 300 high in a viewport of 200 gives a content of 304, and
    // the area scrolls.
    content_->resize(std::max(W, left + w + 4), std::max(H, top + h + 4));
}

void TParaWindow::CurEditControlKeyDown(TControl* control, int& Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    // The next control in tab order that can take the focus, else OK.
    QList<TControl*> order;
    for (int i = 0; i < PanelInputDesign->ControlCount(); ++i)
        if (TControl* c = PanelInputDesign->Controls(i); c->TabOrder() >= 0)
            order << c;
    // A stable sort keeps controls with equal tab orders in their order on the panel.
    std::stable_sort(order.begin(), order.end(), [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    // The key counts as used from here on, whichever control gets the focus.
    Key = 0;
    // Starts just after the sender and does not wrap round. A sender that is not in the list has
    // index -1, so i starts at 0, the loop is not entered and the focus goes to OK.
    for (qsizetype i = order.indexOf(control) + 1; i > 0 && i < order.size(); ++i)
        if (ControlCanFocus(PanelView, order[i])) {
            ViewOf(order[i])->setFocus(Qt::TabFocusReason);
            return;
        }
    ButtonOK->setFocus(Qt::TabFocusReason);
}

void TParaWindow::FormActivate()
{
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int pw = PanelInputDesign->Width(), ph = PanelInputDesign->Height();
    // Maximizes when the window or the design with its surroundings comes within 20 pixels of the
    // free screen area. On a height of 1080 the limit is 1060, so a design 982 high (982 + 78) is
    // the first to maximize.
    if (height() >= screen.height() - 20 || width() >= screen.width() - 20 || ph + 78 >= screen.height() - 20 ||
        pw + 26 >= screen.width() - 20)
        setWindowState(windowState() | Qt::WindowMaximized);
}

bool TParaWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ScrollBoxModeInput->viewport() && e->type() == QEvent::Resize)
        ScrollBoxModeInputResize();
    // The event is passed on after the placing, so the viewport still gets its own resize
    // handling.
    return QDialog::eventFilter(watched, e);
}

// Runs at each showing, so a window that is kept and shown again is measured against the screen it
// is on by then.
void TParaWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    GuardedCall([this] { FormActivate(); });
}

// ---------------------------------------------------------------- TFormParaInputForm

TFormParaInputForm::TFormParaInputForm(QWidget* owner) : TParaWindow(owner, QStringLiteral("FormParaInputForm"))
{
    setWindowTitle(QStringLiteral("查询参数设置窗口"));
    for (const char* p : {"AutoSize", "Center", "Stretch", "Transparent"})
        SetPropValue(InputBackGround, QLatin1String(p), true);
    ADOQueryOut = new TADOQuery(this);
    ADOQueryOut->setObjectName(QStringLiteral("ADOQueryOut"));
    // Without a data module the query has no connection yet; ComboBoxEnter sets it before the
    // query is opened.
    if (DataMdl)
        ADOQueryOut->setConnection(DataMdl->ADOConnectionOut);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonOkClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonCancelClick(); }); });
    FormParaInputForm = this;
    FormCreate();
}

TFormParaInputForm::~TFormParaInputForm()
{
    // Clears the global only while it points to this window, so destroying an older window does
    // not lose a newer one.
    if (FormParaInputForm == this)
        FormParaInputForm = nullptr;
}

void TFormParaInputForm::FormCreate()
{
    ParameterTable.Clear();
    const QVariant blob = CurrentTemplateValue(QStringLiteral("ParaForm"));
    // Without a stored design the panel stays empty and the window keeps its initial size.
    if (!blob.isValid() || blob.isNull())
        return;
    buildDesign(blob.toByteArray());
    // Read once, so that all pickers start with the same day even if midnight passes during the
    // loop.
    const QDate today = QDate::currentDate();
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        // Null for an owned component that is not a control; isClass answers false for null, so
        // the steps below pass over it.
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        // With a background image configured, labels let it show through instead of painting their
        // own background over it.
        if (isClass(c, "TLabel") && !SystemInfo.ParaFormImage.isEmpty())
            SetPropValue(c, QStringLiteral("Transparent"), true);
        if (isClass(c, "TComboBox"))
            c->Events().OnEnter = [this](TControl* sender) { GuardedCall([&] { ComboBoxEnter(sender); }); };
        // Today replaces the date the design was stored with. This happens at creation and not in
        // FormShow, so a kept window shows the date picked last.
        if (isClass(c, "TDateTimePicker"))
            if (auto* picker = qobject_cast<QDateTimeEdit*>(ViewOf(c)))
                picker->setDate(today);
    }
    sizeToDesign(0);
}

void TFormParaInputForm::FormShow()
{
    // Cancelled is assumed until ButtonOkClick says otherwise, so closing the window from its
    // title bar counts as Cancel too.
    SystemInfo.ParaFormCancelled = true;
    ParameterTable.Clear();
    activateBackground();
    focusFirstControl({QStringLiteral("TLabel"), QStringLiteral("TShape")});
}

void TFormParaInputForm::activateBackground()
{
    auto* pic = SubObject<TPicture>(InputBackGround, QStringLiteral("Picture"));
    // A picture stored in the design takes precedence over the configured image file.
    if (!pic || !pic->GraphicClassName().isEmpty())
        return;
    QFile file(SystemInfo.ParaFormImage);
    if (SystemInfo.ParaFormImage.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    pic->LoadFromBytes(file.readAll());
    // The picture shares its parent with the designed items and must lie below them, or it would
    // cover them.
    InputBackGround->SendToBack();
}

// Runs on OK and also whenever a combo box is entered, so the table can hold values before the
// user has confirmed anything; ParaFormCancelled tells whether they count.
void TFormParaInputForm::CreateParaList()
{
    const NodeSqlAccess sql = DataMdl ? DataMdl->Node().nodeSqlAccess() : NodeSqlAccess{};
    ParameterTable.Assign(CollectValues(
        [&](const QString& control) { return GetCurCeditcontrolParaDataSetNode(TreeInputHelp, control, sql); }));
}

void TFormParaInputForm::ButtonOkClick()
{
    // The values are collected first: if that throws, ParaFormCancelled keeps the true set by
    // FormShow and the window is not closed.
    CreateParaList();
    SystemInfo.ParaFormCancelled = false;
    done(mrOk);
}

void TFormParaInputForm::ButtonCancelClick()
{
    SystemInfo.ParaFormCancelled = true;
    done(mrCancel);
}

void TFormParaInputForm::ComboBoxEnter(TControl* combo)
{
    CreateParaList();
    // The control's hint carries the statement that fills its list. Without one the list from the
    // design stays.
    const QString hint = combo->Hint();
    if (hint.isEmpty())
        return;
    ADOQueryOut->Close();
    // The other controls' values are bound into the list statement, whatever
    // data set they belong to.
    BoundSql statement(hint);
    for (const ParameterEntry& e : ParameterTable.Entries())
        if (!e.Name.trimmed().isEmpty())
            bindMarker(statement, e.Name, e.Typed.isValid() ? e.Typed : QVariant(e.Value));
    // A marker still found after the binding has no entry that supplies it. The user is told its
    // name and the list stays as it was.
    const QString missing = FindParam(statement.sql, 0);
    if (!missing.isEmpty()) {
        MessageBox(QStringLiteral("参数:\"%1\"没有对应值").arg(missing), QStringLiteral("参数错误!"), MB_OK);
        return;
    }
    if (MainFormWidget())
        ::UpdateSQLConstValue(statement, SystemInfo.UserName);
    // The data module may have come into being, or changed its connection, since the constructor
    // ran.
    if (DataMdl && ADOQueryOut->Connection() != DataMdl->ADOConnectionOut)
        ADOQueryOut->setConnection(DataMdl->ADOConnectionOut);
    ADOQueryOut->SQL.setText(statement.sql);
    ADOQueryOut->Parameters.Clear();
    ApplyBoundValues(ADOQueryOut->Parameters, statement);
    ADOQueryOut->Open();
    QStringList items;
    // The first column of the result becomes the list; further columns are ignored.
    for (ADOQueryOut->First(); !ADOQueryOut->Eof(); ADOQueryOut->Next())
        items << ADOQueryOut->Fields[0]->AsString();
    ADOQueryOut->Close();
    if (auto* view = qobject_cast<QComboBox*>(ViewOf(combo))) {
        // clear() wipes the edit text, and adding items to an empty box selects the first. Putting
        // the text back keeps the user's entry, even when the new list does not contain it.
        const QString text = view->currentText();
        view->clear();
        view->addItems(items);
        view->setEditText(text);
    }
}
