// The input window: creation, building from the design, activation, the
// read-only synchronisation and the centring of the design panel.
#include "inputwindow/form_input.h"

#include "platform/components/ctrl_grid_view.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/form_tree_group.h"
#include "dataview/grid_input_help.h"
#include "inputdesign/input_design_store.h"
#include "inputwindow/help_grid_form.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/web/web_browser.h"
#include "rules/script_host_objects.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// The window that the script provider and the sums callback look up at each call. Both must cope
// with null, because the destructor clears the pointer.
TFormInput* FormInput = nullptr;

namespace {

// Compares the exact class name without regard to case. A derived class does not match, unlike
// with InheritsFrom.
bool is(const TComponent* c, const char* cls)
{
    return c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

QVariant prop(const TPersistent* c, const char* name)
{
    return GetPropValue(c, QLatin1String(name));
}

void setProp(TPersistent* c, const char* name, const QVariant& v)
{
    SetPropValue(c, QLatin1String(name), v);
}

// A null data set counts as not editing, so callers need no test of their own.
bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Runs a handler through the application's exception path.
template <class F>
void guarded(F&& f)
{
    GuardedCall(std::forward<F>(f));
}

// The components a container owns, as they are now.
QList<TControl*> ownedControls(const TComponent* container)
{
    // The list is a copy, so loops that add date pickers or buttons to the same container neither
    // visit the new ones nor lose their place.
    QList<TControl*> out;
    for (int i = 0; i < container->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(container->Components(i)))
            out << c;
    return out;
}

const QString kStage = QStringLiteral("录入窗口光标转移时");

}  // namespace

// Builds the fixed widgets first, then the design's components under root_, then the view that
// shows them. The order matters: ViewOf searches PanelView, the view needs PanelInputDesign, and
// FormCreate at the end uses the navigator and the help grid made here.
TFormInput::TFormInput(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormInput"));
    setWindowTitle(QStringLiteral("录入窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    setFont(f);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));
    outer->addWidget(PageControl);
    TabSheetInput = new QWidget;
    TabSheetInput->setObjectName(QStringLiteral("TabSheetInput"));
    TabSheetHelp = new QWidget;
    TabSheetHelp->setObjectName(QStringLiteral("TabSheetHelp"));
    PageControl->addTab(TabSheetInput, QStringLiteral("信息操作"));
    PageControl->addTab(TabSheetHelp, QStringLiteral("使用指南"));

    auto* input = new QVBoxLayout(TabSheetInput);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(0);
    ScrollBoxModeInput = new QScrollArea(TabSheetInput);
    ScrollBoxModeInput->setObjectName(QStringLiteral("ScrollBoxModeInput"));
    ScrollBoxModeInput->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    // The content keeps the size that ScrollBoxModeInputResize gives it; with automatic resizing
    // the scroll area would override that size.
    ScrollBoxModeInput->setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBoxContent"));
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    ScrollBoxModeInput->setWidget(content);
    // Resizes of the viewport reach eventFilter, which centres the design panel again.
    ScrollBoxModeInput->viewport()->installEventFilter(this);
    input->addWidget(ScrollBoxModeInput, 1);

    PanelDBGridSel = new QGroupBox(QStringLiteral("辅助录入(&H)"), TabSheetInput);
    PanelDBGridSel->setObjectName(QStringLiteral("PanelDBGridSel"));
    auto* sel = new QVBoxLayout(PanelDBGridSel);
    DBGridSel = new TDBGridEh(PanelDBGridSel);
    DBGridSel->setObjectName(QStringLiteral("DBGridSel"));
    sel->addWidget(DBGridSel);
    PanelDBGridSel->hide();
    input->addWidget(PanelDBGridSel);

    PanelInput = new QWidget(TabSheetInput);
    PanelInput->setObjectName(QStringLiteral("PanelInput"));
    auto* bar = new QHBoxLayout(PanelInput);
    bar->setContentsMargins(4, 2, 4, 2);
    DBNavigator2 = new TDBNavigator(PanelInput);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    bar->addWidget(DBNavigator2);
    ButtonSaveAndAdd = new QPushButton(QStringLiteral("增加"), PanelInput);
    ButtonSaveAndAdd->setObjectName(QStringLiteral("ButtonSaveAndAdd"));
    ButtonSaveAndAdd->setToolTip(QStringLiteral("主表增加记录(Ctrl+A)"));
    bar->addWidget(ButtonSaveAndAdd);
    auto speed = [&](const char* name, const char* hint) {
        auto* b = new QToolButton(PanelInput);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        // The button text is the hint up to its bracket: "打印预览(Ctrl+Q)" gives "打印预览".
        b->setText(QString::fromUtf8(hint).section(QLatin1Char('('), 0, 0));
        bar->addWidget(b);
        return b;
    };
    SpeedButtonPrintRpt = speed("SpeedButtonPrintRpt", "打印预览(Ctrl+Q)");
    SpeedButtonPrint = speed("SpeedButtonPrint", "开始打印(Ctrl+P)");
    SpeedButtonFiltSet = speed("SpeedButtonFiltSet", "查询状态(Ctrl+F)");
    SpeedButtonExeFilt = speed("SpeedButtonExeFilt", "执行查询(Ctrl+E)");
    SpeedButtonExeFilt->setEnabled(false);
    SpeedButtonFiltForm = speed("SpeedButtonFiltForm", "刷新/重新查询(Ctrl+R)");
    bar->addStretch(1);
    input->addWidget(PanelInput);

    // Shortcuts through actions.
    auto shortcut = [this](const QKeySequence& key, std::function<void()> run) {
        // The action belongs to the window, so its key works wherever the focus lies inside it,
        // and an exception from the handler goes through guarded.
        auto* a = new QAction(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [run] { guarded(run); });
        addAction(a);
        return a;
    };
    ActionSaveAndAdd = shortcut(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { ButtonSaveAndAddClick(); });
    // A shortcut action does not know the state of a button, so the test is made when the key is
    // pressed. The click then takes the same path as the mouse.
    auto clickWhenEnabled = [](QToolButton* b) {
        return [b] {
            if (b->isEnabled())
                b->click();
        };
    };
    ActionQ = shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), clickWhenEnabled(SpeedButtonPrintRpt));
    ActionP = shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), clickWhenEnabled(SpeedButtonPrint));
    // The query actions call their handlers whatever the buttons' state.
    ActionF = shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { SpeedButtonFiltSetClick(); });
    ActionE = shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { SpeedButtonExeFiltClick(); });
    ActionR = shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { SpeedButtonFiltFormClick(); });
    connect(ButtonSaveAndAdd, &QPushButton::clicked, this, [this] { guarded([this] { ButtonSaveAndAddClick(); }); });
    connect(SpeedButtonPrintRpt, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButtonPrintRptClick(); }); });
    connect(SpeedButtonPrint, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButtonPrintClick(); }); });
    connect(SpeedButtonFiltSet, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButtonFiltSetClick(); }); });
    connect(SpeedButtonExeFilt, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButtonExeFiltClick(); }); });
    connect(SpeedButtonFiltForm, &QToolButton::clicked, this, [this] { guarded([this] { SpeedButtonFiltFormClick(); }); });

    // The report lists of the two report buttons; the print list also opens
    // with the right mouse button on its button.
    PopupMenuPrintRpt = new QMenu(this);
    PopupMenuPrintRpt->setObjectName(QStringLiteral("PopupMenuPrintRpt"));
    // The list is filled each time the menu is about to open, not once at creation.
    connect(PopupMenuPrintRpt, &QMenu::aboutToShow, this, [this] { guarded([this] { PopupMenuPrintRptPopup(); }); });
    PopupMenuPrint = new QMenu(this);
    PopupMenuPrint->setObjectName(QStringLiteral("PopupMenuPrint"));
    connect(PopupMenuPrint, &QMenu::aboutToShow, this, [this] { guarded([this] { PopupMenuPrintPopup(); }); });
    SpeedButtonPrint->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SpeedButtonPrint, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuPrint->popup(SpeedButtonPrint->mapToGlobal(at)); });

    // Popup menus.
    PopupMenuPic = new QMenu(this);
    PopupMenuPic->setObjectName(QStringLiteral("PopupMenuPic"));
    auto item = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> run) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [run] { guarded(run); });
        return a;
    };
    ImPortPic = item(PopupMenuPic, "ImPortPic", "导入图像", [this] { ImPortPicClick(); });
    ExPortPic = item(PopupMenuPic, "ExPortPic", "导出图像", [this] { ExPortPicClick(); });
    ClearPic = item(PopupMenuPic, "ClearPic", "清空图像", [this] { ClearPicClick(); });
    PopupMenuPic->addSeparator();
    connect(PopupMenuPic, &QMenu::aboutToShow, this, [this] { guarded([this] { PopupMenuPicPopup(); }); });
    PopMenuItemImageOption =
        item(PopupMenuPic, "PopMenuItemImageOption", "图像处理", [this] { PopMenuItemImageOptionClick(); });
    PopupMenuHelpInputAddRec = new QMenu(this);
    PopupMenuHelpInputAddRec->setObjectName(QStringLiteral("PopupMenuHelpInputAddRec"));
    item(PopupMenuHelpInputAddRec, "MenuItemSelecedAddRec", "选定内容以增加记录方式填充",
         [this] { MenuItemSelecedAddRecClick(); });
    DBGridSel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridSel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenuHelpInputAddRec->popup(DBGridSel->viewport()->mapToGlobal(pos)); });

    // The design's components: members of the window.
    root_.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
    root_->SetName(QStringLiteral("FormInput"));
    Parts = CreateInputDesignParts(root_.get());
    PanelInputDesign = Parts.PanelInputDesign;
    InputBackGround = Parts.InputBackGround;
    DBCtrlGridDocTable = Parts.DBCtrlGridDocTable;
    ImageDocTable = Parts.ImageDocTable;
    TreeInputHelp = Parts.TreeInputHelp;
    PageControlInput = Parts.PageControlInput;
    setProp(PanelInputDesign, "BevelOuter", QStringLiteral("bvNone"));
    PanelView = CreateControlView(PanelInputDesign, TViewMode::Run, content);
    // Lets eventFilter see the focus arriving on the panel itself and call PanelInputDesignEnter.
    PanelView->installEventFilter(this);

    // The script host sees the window and the controls of its design.
    ScriptInputWindowProvider = [] {
        // The provider captures nothing and reads FormInput at each call, so it may outlive this
        // window; without a window the result stays empty. The components of the panel and the
        // page control are listed, those of the control grid are not.
        ScriptInputWindow w;
        if (!FormInput)
            return w;
        w.kind = ScriptInputWindow::InputWindow;
        w.window = FormInput;
        for (int i = 0; i < FormInput->PanelInputDesign->ComponentCount(); ++i)
            w.panelComponents << FormInput->PanelInputDesign->Components(i);
        for (int i = 0; i < FormInput->PageControlInput->ComponentCount(); ++i)
            w.pageControlComponents << FormInput->PageControlInput->Components(i);
        return w;
    };
    // The data module's record events make the open window's grid sums stale.
    if (DataMdl)
        DataMdl->OnNeedRefreshSums = [] {
            // Only a flag is set here, and through the global, so a record event that arrives with
            // no window open does nothing.
            if (FormInput)
                FormInput->SumsStale = true;
        };
    setupHelpPage();
    FormCreate();
}

TFormInput::~TFormInput()
{
    // The test keeps the global intact when it already points to another input window.
    if (FormInput == this)
        FormInput = nullptr;
    // The views go first: they refer to the components.
    delete PanelView;
    PanelView = nullptr;
}

void TFormInput::FormCreate()
{
    // The floating help window receives the help list.
    if (!HelpGridForm) {
        HelpGridForm = new THelpGridForm(this);
        HelpGridForm->TakeGrid(DBGridSel);
    }
    setupHelpList();
    // The texts are looked up by button number, so their order must follow TDBNavigator::Button
    // and there must be at least ButtonCount of them.
    static const char* const hints[] = {"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录",
                                        "删除记录",   "编辑记录",   "确认更新",   "取消更新",     "刷新数据"};
    for (int i = 0; i < TDBNavigator::ButtonCount; ++i)
        DBNavigator2->Action(TDBNavigator::Button(i))->setToolTip(QString::fromUtf8(hints[i]));
    if (DataMdl)
        DBNavigator2->SetDataSource(DataMdl->DocSource);
    DBNavigator2->BeforeAction = [this](TDBNavigator::Button b) { DBNavigator2BeforeAction(int(b)); };
    DBNavigator2->OnClick = [this](TDBNavigator::Button b) { DBNavigator2Click(int(b)); };
}

QWidget* TFormInput::ViewOf(const TControl* control) const
{
    // The result is null for a null control and can be null for a control without a view, so
    // callers test it before use.
    return control ? FindControlView(PanelView, control) : nullptr;
}

// Counts up from 0 until the name is free in all three containers, so one name cannot mean two
// controls of the design. With DTButton0 on the panel and DTButton1 on the page control, "TButton"
// gives DTButton2.
QString TFormInput::GetContolNameIn(const QString& ClassName) const
{
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("D") + ClassName + QString::number(n);
        if (!PanelInputDesign->FindComponent(name) && !DBCtrlGridDocTable->FindComponent(name) &&
            !PageControlInput->FindComponent(name))
            return name;
    }
}

QString TFormInput::GetContolName(const QString& ClassName) const
{
    return GetContolNameIn(ClassName);
}

TDataSource* TFormInput::HintToDataSource(const QString& Hint) const
{
    // The member hides the free function of the same name, hence the leading colons. The lookup
    // uses the sources of the content last shown, so content_ must be set before any hint is
    // resolved.
    return ::HintToDataSource(Hint, content_.sources);
}

QString TFormInput::HintToFieldName(const QString& Hint) const
{
    return ::HintToFieldName(Hint);
}

void TFormInput::logWindow(const QString& action)
{
    if (!SystemInfo.IRDOption || !DataMdl)
        return;
    // The entry reads "[node]节点\window". The window part comes from content_, which FormShow
    // therefore stores before it logs.
    const QString item = QLatin1Char('[') + CurrentTemplateText(QStringLiteral("Name")) + QStringLiteral("]节点\\") +
                         content_.name;
    DataMdl->AppendLog(action, item, QString());
}

// Empties the window for the next design. The view is hidden here and shown again near the end of
// FormShow, so the steps between are not seen.
void TFormInput::clearDesign()
{
    PanelView->hide();
    if (auto* pic = SubObject<TPicture>(InputBackGround, QStringLiteral("Picture")))
        pic->Clear();
    // Cleared before the components go, because it may point to one of them.
    CurEditControl = nullptr;
    ClearInputDesign(Parts);
    setProp(PanelInputDesign, "AutoSize", false);
    TreeInputHelp->Items()->Clear();
}

InputWindowContent CurrentInputWindowContent()
{
    // Collects what FormShow needs from the open node and the current row. `found` stays false
    // when the table is missing, inactive or empty, but the sources are filled in either case.
    InputWindowContent content;
    content.sources = CurrentDesignBindingContext(true);
    TADOTable* rows = DataMdl ? DataMdl->TableInputType : nullptr;
    if (!rows || !rows->Active() || rows->IsEmpty())
        return content;
    content.found = true;
    content.name = rows->FieldByName(QStringLiteral("InputTypeName"))->AsString();
    content.design = rows->FieldByName(QStringLiteral("InputType"))->AsBytes();
    return content;
}

void TFormInput::FormShow() { FormShow(CurrentInputWindowContent()); }

// Replaces the shown design with the given one: clear, read, bind and hook, focus, size, show, and
// finally the opening script. Later steps depend on earlier ones, as noted at each, so the order
// should be kept.
void TFormInput::FormShow(const InputWindowContent& content)
{
    // Refused before anything changes, so a design that is already shown stays as it is.
    if (!content.found || content.design.isEmpty()) {
        MessageBox(QStringLiteral("当前录入窗口没有设置完毕，请选择表格界面"), QStringLiteral("打开录入窗口"), MB_OK);
        return;
    }
    content_ = content;
    logWindow(QStringLiteral("打开录入窗口"));
    clearDesign();
    // Receives the names of components the design refers to but that could not be found; they are
    // reported in the status text once the window is built.
    QStringList unresolved;
    ReadInputDesignBlob(content_.design, Parts, &unresolved);
    InputBackGround->SetEnabled(false);
    // Comes before bindAndHook, whose label pass looks for the browser on the panel and treats
    // labels differently when there is one.
    buildWebPage();
    for (TComponent* container : Parts.Containers())
        ReplaceDBGrids(container);
    bindAndHook(PanelInputDesign, Container::Panel);
    bindAndHook(DBCtrlGridDocTable, Container::Grid);
    bindAndHook(PageControlInput, Container::Pages);
    // The row panel is one of the grid's components, so a count of 1 means that the design put
    // nothing there.
    DBCtrlGridDocTable->SetVisible(DBCtrlGridDocTable->ComponentCount() > 1);
    // A grid of more panels than a window can show would take the window
    // down with it: it is left out, and the rest of the window works.
    if (DBCtrlGridDocTable->Visible())
        if (const QString problem = CtrlGridSizeProblem(DBCtrlGridDocTable); !problem.isEmpty()) {
            DBCtrlGridDocTable->SetVisible(false);
            ShowError(problem + QStringLiteral("该控件网格不显示。"), QStringLiteral("打开录入窗口"));
        }
    PageControlInput->SetVisible(PageControlInput->ComponentCount() >= 2);
    // Comes after bindAndHook because it assigns some of the same events: for a control named in
    // the help tree, the enter or exit handler set here replaces the earlier one.
    hookHelpTree(true);

    // Initial focus.
    CurEditControl = nullptr;
    if (TControl* first = firstFocusControl(); first && PanelInputDesign->Enabled())
        if (QWidget* v = ViewOf(first))
            v->setFocus(Qt::OtherFocusReason);

    // The navigator shows the main navigator's buttons, and always prior and next.
    unsigned buttons = MainFormFrame() && MainFormFrame()->DBNavigatorDoc ? MainFormFrame()->DBNavigatorDoc->VisibleButtons()
                                                           : TDBNavigator::AllButtons();
    buttons |= (1u << TDBNavigator::nbPrior) | (1u << TDBNavigator::nbNext);
    DBNavigator2->SetVisibleButtons(buttons);
    if (MainFormFrame() && MainFormFrame()->DBNavigatorDoc)
        DBNavigator2->SetReadOnly(MainFormFrame()->DBNavigatorDoc->ReadOnly());
    // The add button follows the navigator's insert button, so a main navigator without insert
    // also removes it here.
    ButtonSaveAndAdd->setVisible(DBNavigator2->ButtonVisible(TDBNavigator::nbInsert));
    syncRightsButtons();

    // Size to the design.
    layout()->activate();
    // The window takes the panel's width, the part of the window outside the scroll box and 10
    // pixels. With a panel of 600, a window of 640 and a scroll box of 636 this gives 600 + 4 + 10
    // = 614, unless the bottom bar needs more.
    const int pw = PanelInputDesign->Width(), ph = PanelInputDesign->Height();
    // Never narrower than the bottom bar: the navigator and the buttons stay whole.
    if (!isMaximized())
        resize(std::max(pw + width() - ScrollBoxModeInput->width() + 10, PanelInput->minimumSizeHint().width()),
               height());
    ScrollBoxModeInput->setMinimumHeight(0);
    if (!isMaximized()) {
        // The height sum below reads the viewport's height, which is right only after the layout
        // has taken over the new width.
        layout()->activate();
        // Works like the width, with 6 pixels to spare: a panel of 400 in a window of 500 whose
        // viewport is 440 high gives 400 + 60 + 6 = 466.
        resize(width(), ph + height() - ScrollBoxModeInput->viewport()->height() + 6);
    }
    // Called directly because the viewport may have kept its size, as in a maximised window, and
    // then no resize event would place the new panel.
    ScrollBoxModeInputResize();

    PanelView->show();
    setWindowTitle(content_.name);
    // Gives the controls their first read-only state; without automatic editing they start locked
    // until their data set is in edit or insert state.
    if (SystemInfo.AutoEdit == 0)
        SyncReadOnly();
    if (!unresolved.isEmpty() && DataMdl->OnStatusText)
        DataMdl->OnStatusText(QStringLiteral("录入窗口引用的组件不存在: ") + unresolved.join(QStringLiteral(", ")));
    // The panel's HelpKeyword holds the script to run on opening. It runs last, so it finds the
    // controls built, bound and shown. EAbort ends quietly here, while other exceptions go on to
    // the caller.
    const QString openScript = PanelInputDesign->HelpKeyword().trimmed();
    if (!openScript.isEmpty()) {
        try {
            DataMdl->RunScript(openScript);
        } catch (const EAbort&) {
            // The engine has shown its messages; the window stays as built.
        }
    }
}

// Shows the web page whose address is the panel's caption; an empty caption means that the design
// has none.
void TFormInput::buildWebPage()
{
    const QString caption = PanelInputDesign->Caption();
    if (caption.isEmpty())
        return;
    TControl* browser = DesignWebBrowser(PanelInputDesign, true);
    const QString address = DesignWebAddress(caption, SystemInfo.LibPath);
    // A relative address has to name an existing file. If it does not, caption and browser are
    // both removed, and the rest of the build treats the panel as one without a page.
    if (IsRelativeDesignAddress(caption) && !QFileInfo(address).isFile()) {
        PanelInputDesign->SetCaption(QString());
        delete browser;
        return;
    }
    browser->SendToBack();
    setProp(browser, "Align", QStringLiteral("alClient"));
    if (auto* view = qobject_cast<TWebBrowser*>(ViewOf(browser))) {
        // Set before Navigate, so the first page already passes through the handler.
        view->OnBeforeNavigate2 = [this](TWebBrowser* pane, const QString& url, bool& cancel) {
            WebBrowserBeforeNavigate2(pane, url, cancel);
        };
        view->Navigate(address);
    }
}

// Puts a drop-down picker at the right end of an edit bound to a date field. The edit must be
// bound already, because the field type decides. Read-only edits, read-only data sets and other
// field types get none.
void TFormInput::addDatePicker(TControl* edit, TComponent* container, Container kind, bool narrowEdit)
{
    TDataSource* source = DesignControlDataSource(edit);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    TField* f = ds ? ds->FindField(DesignControlDataField(edit)) : nullptr;
    // A field is found only through a data set, so once `f` has passed its test `ds` can be used
    // without another.
    if (prop(edit, "ReadOnly").toBool() || !f || !IsDateTimeFieldType(f->DataType()) || ds->LockType() == ltReadOnly)
        return;
    auto* picker = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDateTimePicker"), container));
    if (kind != Container::Pages)
        picker->SetName(GetContolNameIn(QStringLiteral("TDateTimePicker")));
    // In the control grid the picker becomes a direct child of the grid, not of the row panel, and
    // SyncReadOnly finds it there.
    picker->SetParent(kind == Container::Grid ? DBCtrlGridDocTable : edit->Parent());
    const int inset = kind == Container::Pages ? 18 : 22;
    // Uses the edit's full width, so it must come before the narrowing below. For an edit at 100
    // with width 120 the picker starts at 198 and ends flush at 220; on a page it starts at 202
    // and ends at 224.
    picker->SetBounds(edit->Left() + edit->Width() - inset, edit->Top(), 22, edit->Height());
    // The hint carries the binding; SyncReadOnly resolves the picker's data source from it.
    picker->SetHint(edit->Hint());
    setProp(picker, "TabStop", false);
    SetPropValue(picker, QStringLiteral("Font.Size"), GetPropValue(edit, QStringLiteral("Font.Size")));
    picker->Events().OnChange = [this](TControl* s) { guarded([&] { DateTimePickerCloseUp(s); }); };
    picker->Events().OnCloseUp = [this](TControl* s) { guarded([&] { DateTimePickerCloseUp(s); }); };
    picker->Events().OnDropDown = [this](TControl* s) { guarded([&] { DateTimePickerDropDown(s); }); };
    picker->BringToFront();
    // The edit gives up the picker's 22 pixels, so its text is not covered: a width of 120 becomes
    // 98.
    if (narrowEdit)
        setProp(edit, "Width", edit->Width() - 22);
}

// Reads the stored object when asked and when the hint leads to an existing field, then attaches
// the handlers. The handlers are attached even if no field was found.
void TFormInput::hookOleContainer(TControl* container, bool reload)
{
    TDataSource* source = HintToDataSource(container->Hint());
    const QString field = HintToFieldName(container->Hint());
    if (reload && source && source->DataSet() && source->DataSet()->FindField(field))
        OleContainerRead(container, field);
    // With in-place activation off, the object opens in its server's own window and not inside the
    // form.
    setProp(container, "AllowInPlace", false);
    container->Events().OnExit = [this](TControl* s) { guarded([&] { OleContainerDeactivate(s); }); };
    container->Events().OnMouseDown = [this](TControl* s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        guarded([&] { OleContainerMouseDown(s); });
    };
}

void TFormInput::hookPictureMenu(TControl* picture)
{
    QWidget* view = ViewOf(picture);
    if (!view)
        return;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, picture](const QPoint& pos) {
        // One menu serves all pictures, so the picture it was opened on is recorded before the
        // menu appears.
        PopupComponent = picture;
        PopupMenuPic->popup(view->mapToGlobal(pos));
    });
}

// Adds a 20 pixel button to the right of an edit that takes a file. An edit of width 120 shrinks
// to 100 and the button fills the rest, so the pair keeps its place. An edit of 20 or less is not
// narrowed, and the button then stands beside it.
void TFormInput::addSubmitButton(TControl* edit, TComponent* container)
{
    if (edit->Width() > 20)
        setProp(edit, "Width", edit->Width() - 20);
    // Made after the narrowing, because its left edge is computed from the edit's new width.
    auto* button = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TButton"), container));
    button->SetName(GetContolNameIn(QStringLiteral("TButton")));
    button->SetParent(edit->Parent());
    button->SetBounds(edit->Left() + edit->Width(), edit->Top(), 20, edit->Height());
    button->SetCaption(QStringLiteral("▲"));
    button->SetHint(QStringLiteral("提交文件"));
    setProp(button, "ShowHint", true);
    // The button keeps the name of its edit here, which ties the two together although one handler
    // serves all such buttons.
    button->SetHelpKeyword(edit->Name());
    button->Events().OnClick = [this](TControl* s) { guarded([&] { SubmitFileClick(s); }); };
}

// Gives a bound grid a footer row with sums. A grid that already has footer rows keeps its own,
// and a detail table shown horizontally gets none.
void TFormInput::addSumFooter(TControl* grid)
{
    TDataSource* source = DesignControlDataSource(grid);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds)
        return;
    const auto* ado = dynamic_cast<const TCustomADODataSet*>(ds);
    // The main table is looked up under the fixed key "(主表)", an ADO detail table under its
    // DesignerData, and other data sets under an empty key.
    const QString key = ds == DataMdl->Tabledoc ? QStringLiteral("(主表)") : (ado ? ado->DesignerData : QString());
    const bool horizontal = GetCurDetailTablesShowHorizontal(key);
    if (!horizontal && prop(grid, "FooterRowCount").toInt() == 0) {
        setProp(grid, "FooterRowCount", 1);
        const TPropInfo* o = grid->FindProp(QStringLiteral("OptionsEh"));
        // Options are a bit set in which an option's position in the name list is its bit:
        // position 3 would be 8. The OR adds this one and leaves the others as designed.
        grid->setSlotValue(o->Index, QVariant(grid->slotValue(o->Index).toUInt() |
                                              (1u << o->Idents->IndexOf(QStringLiteral("dghExtendVertLines")))));
        SetPropValue(grid, QStringLiteral("SumList.Active"), true);
        auto* cols = SubObject<TCollection>(grid, QStringLiteral("Columns"));
        for (int i = 0; cols && i < cols->Count(); ++i) {
            // Visible integer and float columns are summed. Automatic numbers are left out
            // explicitly, as their total means nothing.
            TCollectionItem* col = cols->Items(i);
            TField* f = ds->FindField(GetPropValue(col, QStringLiteral("FieldName")).toString());
            if (GetPropValue(col, QStringLiteral("Visible")).toBool() && f &&
                (IsIntegerFieldType(f->DataType()) || IsFloatFieldType(f->DataType())) && f->DataType() != ftAutoInc)
                SetPropValue(col, QStringLiteral("Footer.ValueType"), QStringLiteral("fvtSum"));
        }
        // Recomputed after the columns have their footer types; computed earlier, the view would
        // not include them.
        if (auto* view = qobject_cast<TDBGridEh*>(ViewOf(grid)))
            view->RecalcFooters();
    }
    // Stands outside the footer test, so a read-only data set locks the grid whether or not a
    // footer was added.
    if (ds->LockType() == ltReadOnly)
        setProp(grid, "ReadOnly", true);
}

// Lets a combo box take its list from a SELECT statement typed as its items. It must run after
// binding, because it clears the hint that the binding is read from and keeps the statement there
// instead.
void TFormInput::applyStatementList(TControl* combo)
{
    combo->SetHint(QString());
    auto* items = SubObject<TStrings>(combo, QStringLiteral("Items"));
    const QString text = items ? items->Text() : QString();
    // Leading blanks and case do not matter, but a blank must follow the word: "  select Name from
    // T" matches, "Selected" does not. The hint then holds the text untrimmed.
    if (text.trimmed().toUpper().startsWith(QLatin1String("SELECT ")))
        combo->SetHint(text);
    // Runs the enter handler once now, before the user first reaches the control.
    guarded([&] { DBComboBoxEnter(combo); });
    const QString field = DesignControlDataField(combo);
    // Taking the field away and giving it back binds the combo again, now against the items as
    // they stand after the enter handler.
    SetDesignControlDataField(combo, QString());
    SetDesignControlDataField(combo, field);
}

// Binds the designed controls of one container and attaches their handlers, in one pass per class.
// Where two passes assign the same event the later one counts, and several passes need the binding
// made earlier, so the order of the passes is part of the behaviour.
void TFormInput::bindAndHook(TComponent* container, Container kind)
{
    const DesignBindingContext& context = content_.sources;
    const bool panel = kind == Container::Panel, grid = kind == Container::Grid, pages = kind == Container::Pages;
    auto rows = [&](const char* cls, const std::function<void(TControl*)>& f) {
        // Each pass takes a fresh list, so it also sees controls that earlier passes created. The
        // row panel belongs to the grid but is no designed control.
        for (TControl* c : ownedControls(container))
            if (c != DBCtrlGridDocTable->Panel() && is(c, cls))
                f(c);
    };
    auto bind = [&](TControl* c) { BindDesignControlFromHint(c, context); };
    // Must follow the binding, since the field's type decides whether the input method is on.
    // Without a view or a field the setting is left alone.
    auto ime = [&](TControl* c) {
        TDataSource* s = DesignControlDataSource(c);
        TField* f = s && s->DataSet() ? s->DataSet()->FindField(DesignControlDataField(c)) : nullptr;
        if (QWidget* v = ViewOf(c); v && f)
            v->setAttribute(Qt::WA_InputMethodEnabled, ImeModeForFieldType(f->DataType()) == GridImeMode::Open);
    };
    auto events = [this](TControl* c) -> TControlEvents& { (void)this; return c->Events(); };

    rows("TLabel", [&](TControl* c) {
        if (grid)
            return;
        const bool link = c->Caption().trimmed().toUpper().startsWith(QLatin1String("HTTP://"));
        auto makeLink = [this](TControl* l) {
            SetPropValue(l, QStringLiteral("Font.Color"), QStringLiteral("clNavy"));
            setProp(l, "Cursor", QStringLiteral("crHandPoint"));
            l->Events().OnClick = [this](TControl* s) { guarded([&] { LabelClick(s); }); };
        };
        if (pages) {
            // With a page image configured, labels on pages let it show through.
            if (!SystemInfo.PageImage.isEmpty())
                setProp(c, "Transparent", true);
            if (link)
                makeLink(c);
            return;
        }
        // With a web page on the panel, a static text repeats the label at the same place. A VCL
        // label has no window of its own and would lie beneath the browser's, while a static text
        // has one. The link handler goes to the copy, since that is what the user clicks.
        if (DesignWebBrowser(PanelInputDesign, false)) {
            auto* copy = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TStaticText"), PanelInputDesign));
            copy->SetName(GetContolNameIn(QStringLiteral("TStaticText")));
            copy->SetParent(c->Parent());
            copy->SetBounds(c->Left(), c->Top(), c->Width(), c->Height());
            copy->SetCaption(c->Caption());
            setProp(copy, "Transparent", prop(c, "Transparent"));
            SubObject<TPersistent>(copy, QStringLiteral("Font"))->Assign(SubObject<TPersistent>(c, QStringLiteral("Font")));
            setProp(copy, "ParentFont", prop(c, "ParentFont"));
            if (c->FindProp(QStringLiteral("Color")))
                setProp(copy, "Color", prop(c, "Color"));
            setProp(copy, "ParentColor", prop(c, "ParentColor"));
            if (link)
                makeLink(copy);
            return;
        }
        if (link)
            makeLink(c);
        if (!SystemInfo.InputBackImage.isEmpty())
            setProp(c, "Transparent", true);
        // A label with this caption, in any case, marks the place of the tree group form, which is
        // put into the panel's view at the label's bounds.
        if (c->Caption().toUpper() == QLatin1String("TREEGROUP") && FormTreeGroup) {
            FormTreeGroup->setParent(PanelView);
            // Plain widget flags make the form a child inside the panel instead of a window of its
            // own.
            FormTreeGroup->setWindowFlags(Qt::Widget);
            FormTreeGroup->setGeometry(c->Left(), c->Top(), c->Width(), c->Height());
            if (FormTreeGroup->PanelSetup)
                FormTreeGroup->PanelSetup->hide();
            // Qt hides a widget when its parent changes, so it has to be shown again.
            FormTreeGroup->show();
        }
    });
    // Comes before the edits' pass. The submit buttons added there carry a HelpKeyword, and a
    // later button pass would take them for script buttons and replace their click handler.
    rows("TButton", [&](TControl* c) {
        if (!c->HelpKeyword().isEmpty())
            events(c).OnClick = [this](TControl* s) { guarded([&] { ScriptButtonClick(s); }); };
        else
            events(c).OnClick = [this](TControl* s) { guarded([&] { ButtonExeClick(s); }); };
    });
    // The binding comes first because the picker and the input method both ask for the field's
    // type. The keyword "Yes" marks an edit that takes a file.
    rows("TDBEdit", [&](TControl* c) {
        bind(c);
        addDatePicker(c, container, kind);
        ime(c);
        if (c->HelpKeyword() == QLatin1String("Yes"))
            addSubmitButton(c, container);
    });
    rows("TDBEditImage", [&](TControl* c) {
        bind(c);
        if (grid)
            addDatePicker(c, container, kind, false);  // the control keeps its width
        events(c).OnDblClick = [this](TControl* s) { guarded([&] { DBEditImageDblClick(s); }); };
    });
    rows("TDBGridEh", [&](TControl* c) {
        bind(c);
        events(c).OnEnter = [this](TControl* s) { guarded([&] { DetailGridEnter(s); }); };
        // Grids on the panel and on pages get sums; a grid repeated inside the control grid does
        // not.
        if (!grid) {
            addSumFooter(c);
            addSumsStatusBar(c);
        }
    });
    rows("TDBText", [&](TControl* c) {
        bind(c);
        events(c).OnClick = [this](TControl* s) { guarded([&] { DBTextClick(s); }); };
        events(c).OnMouseMove = [this](TControl* s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { DBTextMouseMove(s); };
        if (QWidget* view = ViewOf(c))
            view->setMouseTracking(true);  // the pointer tells a link while it passes over
        // Replaces the click handler set above, so a text marked "Yes" runs FileTextClick and not
        // DBTextClick.
        if (c->HelpKeyword() == QLatin1String("Yes")) {
            events(c).OnClick = [this](TControl* s) { guarded([&] { FileTextClick(s); }); };
            setProp(c, "Cursor", QStringLiteral("crHandPoint"));
        }
    });
    rows("TDBMemo", [&](TControl* c) {
        bind(c);
        ime(c);
    });
    rows("TDBRichEdit", [&](TControl* c) {
        events(c).OnDblClick = [this](TControl* s) { guarded([&] { DBRichEditDblClick(s); }); };
        events(c).OnKeyUp = [this](TControl* s, int&, Qt::KeyboardModifiers) { guarded([&] { DBRichEditKeyUp(s); }); };
        bind(c);
        ime(c);
    });
    for (const char* cls : {"TDBImage", "TDBImageEx", "TDBCheckBox"})
        rows(cls, [&](TControl* c) { bind(c); });
    rows("TDBComboBox", [&](TControl* c) {
        setProp(c, "AutoComplete", false);
        events(c).OnEnter = [this](TControl* s) { guarded([&] { DBComboBoxEnter(s); }); };
        events(c).OnExit = [this](TControl* s) { guarded([&] { DBComboBoxExit(s); }); };
        bind(c);
        // Needs the binding of the line above and uses up the hint, so the two must not be
        // swapped.
        applyStatementList(c);
        ime(c);
    });
    rows("TDBLookupComboBox", [&](TControl* c) {
        bind(c);
        // On the panel the same handler is attached further down together with the key handler; in
        // the control grid the box gets neither.
        if (pages)
            events(c).OnEnter = [this](TControl* s) { guarded([&] { DBLookupComboBoxEnter(s); }); };
    });
    rows("TOleContainer", [&](TControl* c) { hookOleContainer(c, true); });
    // Every designed control is enabled again (designs store them disabled);
    // on pages the windowed controls, labels and data texts.
    for (TControl* c : ownedControls(container))
        if (c != DBCtrlGridDocTable->Panel() &&
            (!pages || c->InheritsFrom(QStringLiteral("TWinControl")) || is(c, "TLabel") || is(c, "TDBText")))
            c->SetEnabled(true);
    for (const char* cls : {"TDBImage", "TDBImageEx"})
        rows(cls, [&](TControl* c) {
            TDataSource* s = DesignControlDataSource(c);
            // A picture without a data set gets no menu, tip or double-click handler, as there is
            // no record to work on.
            if (!s || !s->DataSet())
                return;
            hookPictureMenu(c);
            // The hint has served its purpose as the binding text and now becomes the tip the user
            // sees, so this must stay behind the binding pass.
            c->SetHint(QStringLiteral("请使用双击鼠标左键或右键菜单操作图像"));
            setProp(c, "ShowHint", true);
            if (is(c, "TDBImage"))
                events(c).OnDblClick = [this](TControl* s) { guarded([&] { DBImageDblClick(s); }); };
            else
                events(c).OnDblClick = [this](TControl* s) { guarded([&] { DBImageExDblClick(s); }); };
        });
    // Enter, exit and key handling for the typing help applies to the panel and the pages;
    // controls in the grid's row panel go without it.
    if (!grid) {
        rows("TDBEdit", [&](TControl* c) {
            events(c).OnEnter = [this](TControl* s) { guarded([&] { DBEditEnter(s); }); };
            events(c).OnKeyDown = [this](TControl* s, int& key, Qt::KeyboardModifiers) { CurEditControlKeyDown(s, key); };
            events(c).OnExit = [this](TControl* s) { guarded([&] { DBEditExit(s); }); };
        });
        rows("TDBComboBox", [&](TControl* c) {
            events(c).OnKeyDown = [this](TControl* s, int& key, Qt::KeyboardModifiers) { CurEditControlKeyDown(s, key); };
        });
        if (panel)
            rows("TDBLookupComboBox", [&](TControl* c) {
                events(c).OnKeyDown = [this](TControl* s, int& key, Qt::KeyboardModifiers) { CurEditControlKeyDown(s, key); };
                events(c).OnEnter = [this](TControl* s) { guarded([&] { DBLookupComboBoxEnter(s); }); };
            });
        rows("TDBNavigator", [&](TControl* c) {
            bind(c);
            // The node's ban on deleting or appending concerns the main table, so navigators on
            // another source keep their buttons.
            if (DesignControlDataSource(c) == DBNavigator2->DataSource()) {
                const TPropInfo* vb = c->FindProp(QStringLiteral("VisibleButtons"));
                // Bit n of the mask stands for button n. Clearing single bits can only take
                // buttons away, so one the design already hides stays hidden.
                quint32 mask = c->slotValue(vb->Index).toUInt();
                if (CurrentTemplateValue(QStringLiteral("NoDelete")).toBool())
                    mask &= ~(1u << TDBNavigator::nbDelete);
                if (CurrentTemplateValue(QStringLiteral("NoAppend")).toBool())
                    mask &= ~(1u << TDBNavigator::nbInsert);
                c->setSlotValue(vb->Index, QVariant(mask));
            }
            setProp(c, "TabStop", true);
            events(c).OnNavClick = [this](TControl* s, int b) { guarded([&] { DesignNavigatorClick(s, b); }); };
        });
    }
}

// Each top entry of the help tree names a control by its text. Image index 1 marks a control whose
// typed formula is computed on leaving; the other entries attach the help list to entering and
// changing the control.
void TFormInput::hookHelpTree(bool pagesToo)
{
    for (int i = 0; i < TreeInputHelp->Items()->TopCount(); ++i) {
        TTreeNode* node = TreeInputHelp->Items()->TopItem(i);
        QList<TComponent*> targets{PanelInputDesign->FindComponent(node->Text)};
        if (pagesToo)
            targets << PageControlInput->FindComponent(node->Text);
        for (TComponent* t : targets) {
            // A name that is not found gives null, which the cast passes on, so an entry whose
            // control is gone is skipped.
            auto* c = dynamic_cast<TControl*>(t);
            if (!c)
                continue;
            if (node->ImageIndex == 1) {
                // The event filter below also calls ExpTran when the focus leaves, so it can run
                // twice for one exit and has to accept text that is already computed.
                c->Events().OnExit = [this](TControl* s) { guarded([&] { ExpTran(s); }); };
                // The entry is computed before the view writes it to its
                // field: "=12*3" is no number, its result is.
                if (QWidget* v = ViewOf(c)) {
                    // The property is how eventFilter recognises these views among the others it
                    // watches.
                    v->setProperty("formulaEdit", true);
                    v->installEventFilter(this);
                }
            } else {
                c->Events().OnEnter = [this](TControl* s) { guarded([&] { CurEditControlEnter(s); }); };
                c->Events().OnChange = [this](TControl* s) { CurEditControlChange(s); };
            }
        }
    }
}

// Picks the panel's control with the lowest tab order that can take the focus, or null when there
// is none. Controls on pages and in the grid are not considered.
TControl* TFormInput::firstFocusControl() const
{
    TControl* best = nullptr;
    for (TControl* c : ownedControls(PanelInputDesign)) {
        if (is(c, "TLabel") || is(c, "TDBText") || is(c, "TShape") || is(c, "TImage"))
            continue;
        const int order = c->TabOrder();
        // Orders from 0 to 9998 take part; others are passed over.
        if (order < 0 || order >= 9999 || !ControlCanFocus(PanelView, c))
            continue;
        // The strict comparison keeps the first of equal orders: with 3, 1 and 1 the second
        // control is chosen.
        if (!best || order < best->TabOrder())
            best = c;
    }
    return best;
}

void TFormInput::focusFirstControl()
{
    if (!PanelInputDesign->Enabled())
        return;
    if (TControl* first = firstFocusControl())
        if (QWidget* v = ViewOf(first))
            v->setFocus(Qt::TabFocusReason);
}

// Makes the data controls read-only while their data set is neither in edit nor in insert state.
// With AutoEdit other than 0 it changes nothing, so the controls keep what the design says.
void TFormInput::SyncReadOnly()
{
    if (SystemInfo.AutoEdit != 0)
        return;
    QList<TControl*> controls;
    for (int i = 0; i < PanelInputDesign->ControlCount(); ++i)
        controls << PanelInputDesign->Controls(i);
    // The controls parented directly to the control grid: those of its row
    // panel follow their data source as they are.
    for (int i = 0; i < DBCtrlGridDocTable->ControlCount(); ++i)
        controls << DBCtrlGridDocTable->Controls(i);
    // Taken by owner and not by parent, because the controls lie on the pages while the page
    // control owns them.
    controls << ownedControls(PageControlInput);
    for (TControl* c : controls) {
        static const char* const editable[] = {"TDBEdit",     "TDBMemo",      "TDBCheckBox",      "TDBComboBox",
                                               "TDBRichEdit", "TDBEditImage", "TDBLookupComboBox"};
        for (const char* cls : editable)
            if (is(c, cls)) {
                // A control without a data source keeps its present setting.
                TDataSource* s = DesignControlDataSource(c);
                if (s)
                    setProp(c, "ReadOnly", !editing(s->DataSet()));
            }
        // A picker is disabled where an edit is made read-only, and its source is looked up from
        // the hint copied from the edit. Without a source it stays disabled.
        if (is(c, "TDateTimePicker")) {
            TDataSource* s = HintToDataSource(c->Hint());
            c->SetEnabled(s && editing(s->DataSet()));
        }
    }
}

// Centres the design panel in the viewport, or puts it near the corner when there is little room,
// and makes the content large enough to scroll to all of it. The panel's own size does not change.
void TFormInput::ScrollBoxModeInputResize()
{
    QWidget* viewport = ScrollBoxModeInput->viewport();
    const int pw = PanelInputDesign->Width(), ph = PanelInputDesign->Height();
    auto place = [](int room, int size) {
        // With room 800 and size 600 the result is 100 - 1 = 99. With room 610 the 12 pixel
        // reserve is missing and the margin is 4.
        return room > size + 12 ? int(std::nearbyint((room - size) / 2.0)) - 1 : 4;
    };
    const int left = place(viewport->width(), pw), top = place(viewport->height(), ph);
    PanelInputDesign->SetBounds(left, top, pw, ph);
    // A panel 900 wide in a viewport of 800 starts at 4 and makes the content 4 + 900 + 4 = 908
    // wide, so a scroll bar appears; a smaller panel leaves the content as wide as the viewport.
    ScrollBoxModeInput->widget()->resize(std::max(viewport->width(), left + pw + 4),
                                         std::max(viewport->height(), top + ph + 4));
}

// Runs at each activation of the window, not once, so the steps below must bear repetition.
void TFormInput::FormActivate()
{
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A window within 20 pixels of the free screen area in either direction is maximised: on a
    // height of 1040 this starts at 1020.
    if (height() >= screen.height() - 20 || width() >= screen.width() - 20)
        showMaximized();
    if (MainFormFrame())
        SetKeyboardLayout();
    auto* pic = SubObject<TPicture>(InputBackGround, QStringLiteral("Picture"));
    // The configured background is loaded only while the picture is empty. A design's own picture
    // therefore wins, and later activations do not read the file again.
    if (pic && pic->IsEmpty() && !SystemInfo.InputBackImage.isEmpty() && QFileInfo(SystemInfo.InputBackImage).isFile()) {
        QFile f(SystemInfo.InputBackImage);
        if (f.open(QIODevice::ReadOnly))
            pic->LoadFromBytes(f.readAll());
    }
    InputBackGround->SendToBack();
    if (!SystemInfo.PageImage.isEmpty() && QFileInfo(SystemInfo.PageImage).isFile()) {
        QFile f(SystemInfo.PageImage);
        // The file is read once and its bytes serve all pages.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        for (int i = 0; i < PageControlInput->ControlCount(); ++i) {
            TControl* page = PageControlInput->Controls(i);
            // A page that already owns an image is left alone, whether the design put it there or
            // an earlier activation did, so images do not pile up.
            bool has = false;
            for (int k = 0; k < page->ComponentCount(); ++k)
                has = has || is(page->Components(k), "TImage");
            if (has || !is(page, "TTabSheet"))
                continue;
            auto* image = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TImage"), page));
            image->SetParent(page);
            SubObject<TPicture>(image, QStringLiteral("Picture"))->LoadFromBytes(bytes);
            setProp(image, "Stretch", true);
            setProp(image, "Center", true);
            setProp(image, "Align", QStringLiteral("alClient"));
            // Sent to the back so that the page's controls stay in front of the image that fills
            // it.
            image->SendToBack();
        }
    }
}

bool TFormInput::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        guarded([this] { FormActivate(); });
    return QDialog::event(e);
}

// Only watches: the result comes from the base class, so after the work here the event goes on to
// its widget.
bool TFormInput::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ScrollBoxModeInput->viewport() && e->type() == QEvent::Resize)
        ScrollBoxModeInputResize();
    if (watched == PanelView && e->type() == QEvent::FocusIn)
        PanelInputDesignEnter();
    if (e->type() == QEvent::FocusOut && watched->property("formulaEdit").toBool()) {
        // Switching to another window or opening a popup also takes the focus, but the user has
        // not left the entry, so the formula is not computed then.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        TControl* c = ControlOfView(static_cast<QWidget*>(watched));
        if (c && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            guarded([&] { ExpTran(c); });
    }
    return QDialog::eventFilter(watched, e);
}
