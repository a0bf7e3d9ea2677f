#include "core/main_window.h"
#include "core/frame_access.h"
#include "core/subsystem_services.h"
#include "platform/db_controls/db_navigator.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "platform/exception_path.h"
#include "core/connection_file.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/form_login_info.h"
#include "core/form_splash.h"
#include "core/system_info.h"
#include "core/system_options.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"
#include "platform/registry/file_associations.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/text/text.h"
#include "platform/web/web_browser.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

TMainForm* MainForm = nullptr;
QIcon AppIcon;

const QIcon& ProgramIcon()
{
    static const QIcon icon = QApplication::windowIcon();
    return icon;
}

namespace {
const QString kCaption = QStringLiteral("Qelor");
const QList<MainFormSetup>* g_setups = nullptr;
} // namespace

QWidget* MainFormWidget()
{
    return MainForm;
}

MainFrame* MainFormFrame()
{
    return MainForm;
}

QStatusBar* MainFormStatusBar()
{
    return MainForm ? MainForm->StatusBar : nullptr;
}

void InstallMainFormSetups(const QList<MainFormSetup>& table)
{
    g_setups = &table;
}

const QList<MainFormSetup>& MainFormSetups()
{
    static const QList<MainFormSetup> none;
    return g_setups ? *g_setups : none;
}

TMainForm::TMainForm(QWidget* parent) : MainFrame(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kCaption);
    // The window's font is 宋体. Without any font for Chinese the font database can only
    // answer it with the default font, after a fallback search for each family and script,
    // so the window then keeps the default font.
    const QList<QFontDatabase::WritingSystem> written = QFontDatabase::writingSystems();
    if (written.contains(QFontDatabase::SimplifiedChinese) || written.contains(QFontDatabase::TraditionalChinese)) {
        QFont font = this->font();
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                          font.family()});
        setFont(font);
    }
    buildClientArea();
    buildMenus();
    buildToolBars();
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
    MainForm = this;
    connectCoreCommands();
    for (const MainFormSetup& setup : MainFormSetups())
        setup.setup(*this);
    FormCreate();
}

TMainForm::~TMainForm()
{
    if (!destroyed_)
        FormDestroy();
    if (MainForm == this)
        MainForm = nullptr;
}

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------
namespace {
// Gives the client side to the pages while they show and to the MDI area
// while they do not (or while it holds child windows). The area is made the
// first time it is to show: while the pages show from the start, as they do
// when the start library opens, nothing shows it.
class PageControlWatcher : public QObject {
public:
    PageControlWatcher(QObject* parent, QMdiArea** area, std::function<QMdiArea*()> makeArea)
        : QObject(parent), area_(area), makeArea_(std::move(makeArea))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (*area_)
                (*area_)->setVisible(!(*area_)->subWindowList().isEmpty());
        } else if (event->type() == QEvent::Hide && static_cast<QWidget*>(watched)->isHidden()) {
            // The pages themselves were hidden, not the window with them (as
            // when it closes or is destroyed).
            makeArea_()->setVisible(true);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiArea** area_;
    std::function<QMdiArea*()> makeArea_;
};
}  // namespace

QMdiArea* TMainForm::ensureMdiArea()
{
    if (!MdiArea) {
        MdiArea = new QMdiArea(ClientPanel);
        MdiArea->setObjectName(QStringLiteral("MdiArea"));
        qobject_cast<QBoxLayout*>(ClientPanel->layout())->addWidget(MdiArea, 1);
    }
    return MdiArea;
}

void TMainForm::buildClientArea()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterX = new QSplitter(Qt::Horizontal, central);
    SplitterX->setObjectName(QStringLiteral("SplitterX"));
    SplitterX->setChildrenCollapsible(false);
    layout->addWidget(SplitterX);

    Panel1 = new QWidget(SplitterX);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* treeLayout = new QVBoxLayout(Panel1);
    // The tree sits one pixel inside its panel on either side, so the panel is
    // the stored tree width plus 2 and a stored width reads back unchanged.
    treeLayout->setContentsMargins(1, 0, 1, 0);
    treeLayout->setSpacing(0);
    auto* treeBar = new QWidget(Panel1);
    treeBar->setObjectName(QStringLiteral("ToolBarLeft"));
    auto* treeBarLayout = new QHBoxLayout(treeBar);
    treeBarLayout->setContentsMargins(0, 0, 0, 0);
    treeBarLayout->setSpacing(1);
    SpeedButtonLeftVisible = new QAction(QStringLiteral("隐藏/显示信息管理树"), this);
    SpeedButtonLeftVisible->setObjectName(QStringLiteral("SpeedButtonLeftVisible"));
    SpeedButtonLeftVisible->setEnabled(false);
    auto* leftVisibleButton = new QToolButton(treeBar);
    leftVisibleButton->setDefaultAction(SpeedButtonLeftVisible);
    treeBarLayout->addWidget(leftVisibleButton);
    treeBarLayout->addStretch(1);
    BitBtnLeft = new QToolButton(treeBar);
    BitBtnLeft->setObjectName(QStringLiteral("BitBtnLeft"));
    BitBtnLeft->setText(QStringLiteral("移动到窗口左边"));
    BitBtnLeft->setEnabled(false);
    // Arrows with the caption as their hint: the tool bar never makes the
    // tree wider than the width the user gave it.
    BitBtnLeft->setArrowType(Qt::LeftArrow);
    BitBtnLeft->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BitBtnLeft->setToolTip(BitBtnLeft->text());
    treeBarLayout->addWidget(BitBtnLeft);
    BitBtnRight = new QToolButton(treeBar);
    BitBtnRight->setObjectName(QStringLiteral("BitBtnRight"));
    BitBtnRight->setText(QStringLiteral("移动到窗口右边"));
    BitBtnRight->setEnabled(false);
    BitBtnRight->setArrowType(Qt::RightArrow);
    BitBtnRight->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BitBtnRight->setToolTip(BitBtnRight->text());
    treeBarLayout->addWidget(BitBtnRight);
    treeLayout->addWidget(treeBar);
    TreeTemplate = new QTreeWidget(Panel1);
    TreeTemplate->setObjectName(QStringLiteral("TreeTemplate"));
    TreeTemplate->setHeaderHidden(true);
    TreeTemplate->setColumnCount(1);
    // Every node shows a picture and a one-line name in the tree's font, so
    // every row is as high as the first: the rows are not measured one by one.
    TreeTemplate->setUniformRowHeights(true);
    treeLayout->addWidget(TreeTemplate);
    Panel1->resize(120, Panel1->height());

    ClientPanel = new QWidget(SplitterX);
    ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
    // The window's growth goes to the pages: the tree keeps the width it was given.
    SplitterX->setStretchFactor(SplitterX->indexOf(Panel1), 0);
    SplitterX->setStretchFactor(SplitterX->indexOf(ClientPanel), 1);
    auto* clientLayout = new QVBoxLayout(ClientPanel);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    PageControlPaD = new QTabWidget(ClientPanel);
    PageControlPaD->setObjectName(QStringLiteral("PageControlPaD"));
    auto addPage = [this](const QString& name, const QString& caption) {
        auto* page = new QWidget(PageControlPaD);
        page->setObjectName(name);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        PageControlPaD->addTab(page, caption);
        return page;
    };
    TabSheetPP = addPage(QStringLiteral("TabSheetPP"), QStringLiteral("系统导航"));
    TabSheetData = addPage(QStringLiteral("TabSheetData"), QStringLiteral("信息操作"));
    TabSheetHelp = addPage(QStringLiteral("TabSheetHelp"), QStringLiteral("使用指南"));
    TabSheetServers = addPage(QStringLiteral("TabSheetServers"), QStringLiteral("更多服务"));

    WebBrowserServers = new TWebBrowser(TabSheetServers);
    WebBrowserServers->setObjectName(QStringLiteral("WebBrowserServers"));
    TabSheetServers->layout()->addWidget(WebBrowserServers);

    clientLayout->addWidget(PageControlPaD, 1);
    PageControlPaD->hide();
    // While the pages show, the MDI area takes room only when it holds windows.
    PageControlPaD->installEventFilter(new PageControlWatcher(PageControlPaD, &MdiArea, [this] { return ensureMdiArea(); }));

    SplitterX->setStretchFactor(0, 0);
    SplitterX->setStretchFactor(1, 1);
    setCentralWidget(central);
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto menu = [](QWidget* parent, const char* name, const QString& caption) {
        auto* m = new QMenu(caption, parent);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Items of commands built later start disabled; the subsystem that builds
    // a command connects and enables it. An item is set up before it joins
    // its menu, which is then told of it once.
    auto item = [](QMenu* owner, const char* name, const QString& caption) {
        auto* a = new QAction(caption, owner);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        owner->addAction(a);
        return a;
    };

    MenuFile = menu(bar, "MenuFile", QStringLiteral("文件(&F)"));
    bar->addMenu(MenuFile);
    MenuFileNewLib = item(MenuFile, "MenuFileNewLib", QStringLiteral("新建信息库(&N)"));
    MenuFileOpenLib = item(MenuFile, "MenuFileOpenLib", QStringLiteral("打开信息库(&O)"));
    MenuFileCloseLib = item(MenuFile, "MenuFileCloseLib", QStringLiteral("关闭信息库(&C)"));
    MenuFile->addSeparator();
    MenuFileNewdcn = item(MenuFile, "MenuFileNewdcn", QStringLiteral("新建连接配置文件"));
    MenuFileOpenDcn = item(MenuFile, "MenuFileOpenDcn", QStringLiteral("打开连接配置文件(&N)"));
    MenuFileSetServer = item(MenuFile, "MenuFileSetServer", QStringLiteral("设置连接(&S)"));
    MenuFileSetServer->setVisible(false);
    UptoOtherDB = item(MenuFile, "UptoOtherDB", QStringLiteral("转换到新的数据库"));
    MenuFile->addSeparator();
    MenuFileQuit = item(MenuFile, "MenuFileQuit", QStringLiteral("退出(&X)"));

    MenuInfoMg = menu(bar, "MenuInfoMg", QStringLiteral("信息(&M)"));
    bar->addMenu(MenuInfoMg);
    MenuInsert = item(MenuInfoMg, "MenuInsert", QStringLiteral("插入节点"));
    MenuDelete = item(MenuInfoMg, "MenuDelete", QStringLiteral("删除节点"));
    MenuInfoRename = item(MenuInfoMg, "MenuInfoRename", QStringLiteral("节点改名(&R)"));
    MenuInfoMg->addSeparator();
    MenuDataSource = item(MenuInfoMg, "MenuDataSource", QStringLiteral("信息关联设置"));
    MenuDetailTable = item(MenuInfoMg, "MenuDetailTable", QStringLiteral("当前信息从表设置"));
    MenuInputHelp = item(MenuInfoMg, "MenuInputHelp", QStringLiteral("表格辅助录入设置"));
    MenuItemGridSet = item(MenuInfoMg, "MenuItemGridSet", QStringLiteral("表格界面设置"));
    MenuInfoMg->addSeparator();
    MenuInfoTableFilt = item(MenuInfoMg, "MenuInfoTableFilt", QStringLiteral("纵向(记录)筛选(&R)"));
    MenuInfoTableFieldFielt = item(MenuInfoMg, "MenuInfoTableFieldFielt", QStringLiteral("横向(字段)筛选(&F)"));
    MenuInfoTableFieldOption = item(MenuInfoMg, "MenuInfoTableFieldOption", QStringLiteral("信息批量计算(&O)"));
    MenuInfoTableSequence = item(MenuInfoMg, "MenuInfoTableSequence", QStringLiteral("序列填充"));
    MenuInfoMg->addSeparator();
    MemuInput = menu(MenuInfoMg, "MemuInput", QStringLiteral("录入窗口(&I)"));
    MenuInfoMg->addMenu(MemuInput);
    MenuModeInput = item(MemuInput, "MenuModeInput", QStringLiteral("打开录入窗口"));
    MemuInputDesign = item(MemuInput, "MemuInputDesign", QStringLiteral("设计录入窗口(&D)"));
    MainMenuNewInput = item(MemuInput, "MainMenuNewInput", QStringLiteral("新建录入窗口"));
    MainMenuSaveInputTo = item(MemuInput, "MainMenuSaveInputTo", QStringLiteral("复制当前录入窗口到..."));
    MainMenuInputRename = item(MemuInput, "MainMenuInputRename", QStringLiteral("当前录入窗口改名"));
    MainMenuDeleteInput = item(MemuInput, "MainMenuDeleteInput", QStringLiteral("删除当前录入窗口"));
    MenuInfoDoc = menu(MenuInfoMg, "MenuInfoDoc", QStringLiteral("报表输出(&R)"));
    MenuInfoMg->addMenu(MenuInfoDoc);
    MenuInfoDocShow = item(MenuInfoDoc, "MenuInfoDocShow", QStringLiteral("打印报表"));
    MenuInfoEdit = item(MenuInfoDoc, "MenuInfoEdit", QStringLiteral("报表修改(&D)"));
    MainMenuNewReport = item(MenuInfoDoc, "MainMenuNewReport", QStringLiteral("新建报表"));
    MenuGridToRep = item(MenuInfoDoc, "MenuGridToRep", QStringLiteral("根据当前表格生成报表"));
    MainMenuSaveQRepTo = item(MenuInfoDoc, "MainMenuSaveQRepTo", QStringLiteral("复制当前报表到..."));
    MainMenuReportRename = item(MenuInfoDoc, "MainMenuReportRename", QStringLiteral("当前报表改名"));
    MainMenuDeleteReport = item(MenuInfoDoc, "MainMenuDeleteReport", QStringLiteral("删除当前报表"));
    MenuInfoDec = menu(MenuInfoMg, "MenuInfoDec", QStringLiteral("信息分析(&C)"));
    MenuInfoMg->addMenu(MenuInfoDec);
    MenuCurInfoDec = item(MenuInfoDec, "MenuCurInfoDec", QStringLiteral("打开信息分析"));
    MenuNewChart = item(MenuInfoDec, "MenuNewChart", QStringLiteral("创建信息分析(&N)"));
    MainMenuSaveChartTo = item(MenuInfoDec, "MainMenuSaveChartTo", QStringLiteral("复制当前分析到..."));
    MainMenuChartRename = item(MenuInfoDec, "MainMenuChartRename", QStringLiteral("当前信息分析改名"));
    MainMenuDeleteChart = item(MenuInfoDec, "MainMenuDeleteChart", QStringLiteral("删除当前信息分析"));

    MenuTools = menu(bar, "MenuTools", QStringLiteral("工具(&O)"));
    bar->addMenu(MenuTools);
    MenuTablesEdit = item(MenuTools, "MenuTablesEdit", QStringLiteral("信息表编辑器"));
    MenuConversionMDB = item(MenuTools, "MenuConversionMDB", QStringLiteral("转换Access数据库"));
    MenuExeSQL = item(MenuTools, "MenuExeSQL", QStringLiteral("SQL命令窗口"));
    MenuFieldOptionTree = item(MenuTools, "MenuFieldOptionTree", QStringLiteral("运算树信息增强处理(&H)"));
    MenuItemChangeDataSource = item(MenuTools, "MenuItemChangeDataSource", QStringLiteral("批量调整数据源联接(&C)"));
    MenuTools->addSeparator();
    MenuExchange = menu(MenuTools, "MenuExchange", QStringLiteral("信息交换(&E)"));
    MenuTools->addMenu(MenuExchange);
    MenuTableExPort = item(MenuExchange, "MenuTableExPort", QStringLiteral("信息导出(&A)"));
    MenuTableImPort = item(MenuExchange, "MenuTableImPort", QStringLiteral("信息导入(&T)"));
    TableExchange = item(MenuExchange, "TableExchange", QStringLiteral("信息表交换(&E)"));
    MenuautoExchangeClientItems = menu(MenuExchange, "MenuautoExchangeClientItems", QStringLiteral("远程交换"));
    MenuExchange->addMenu(MenuautoExchangeClientItems);
    MenuAutoExchangeItems = menu(MenuExchange, "MenuAutoExchangeItems", QStringLiteral("自动交换"));
    MenuExchange->addMenu(MenuAutoExchangeItems);
    MenuautoExchangeSetup = item(MenuExchange, "MenuautoExchangeSetup", QStringLiteral("自动交换设置"));
    MenuautoExchangeClientSetup = item(MenuExchange, "MenuautoExchangeClientSetup", QStringLiteral("远程交换设置"));
    MenuGridAndExcel = item(MenuExchange, "MenuGridAndExcel", QStringLiteral("与Excel文件交换数据"));
    MenuDataBakAndRes = item(MenuTools, "MenuDataBakAndRes", QStringLiteral("数据备份与恢复"));
    MenuDataZip = item(MenuTools, "MenuDataZip", QStringLiteral("信息库压缩(&Z)"));
    MenuTools->addSeparator();
    MenuItemSystemGraph = item(MenuTools, "MenuItemSystemGraph", QStringLiteral("系统流程图"));
    MenuItemSystemInfoDoc = item(MenuTools, "MenuItemSystemInfoDoc", QStringLiteral("创建系统文档(&I)"));
    MenuPanelD = item(MenuTools, "MenuPanelD", QStringLiteral("设计操作向导"));
    MemuitemCreateWEBPP = item(MenuTools, "MemuitemCreateWEBPP", QStringLiteral("创建WEB面板"));
    MenuTreeTranMenu = item(MenuTools, "MenuTreeTranMenu", QStringLiteral("建立/撤销菜单化管理(&M)"));
    MenuTools->addSeparator();
    MenuUser = item(MenuTools, "MenuUser", QStringLiteral("用户及权限(&P)"));
    MenuItemUserLogs = item(MenuTools, "MenuItemUserLogs", QStringLiteral("日志查看器"));
    MenuItemOptions = item(MenuTools, "MenuItemOptions", QStringLiteral("选项"));

    MenuView = menu(bar, "MenuView", QStringLiteral("视图(&V)"));
    bar->addMenu(MenuView);
    MenuLeftVisible = item(MenuView, "MenuLeftVisible", QStringLiteral("隐藏/显示信息管理树"));
    MenuToolBarVisble = item(MenuView, "MenuToolBarVisble", QStringLiteral("显示/隐藏系统工具栏"));
    MenuToolBar = item(MenuView, "MenuToolBar", QStringLiteral("显示/隐藏工具栏设计按钮"));
    MenuPanels = item(MenuView, "MenuPanels", QStringLiteral("操作向导"));
    MenuItemPP = item(MenuView, "MenuItemPP", QStringLiteral("显示/隐藏浮动面板"));
    MenuItemBackground = item(MenuView, "MenuItemBackground", QStringLiteral("显示/隐藏背景面板"));

    MenuOutApp = menu(bar, "MenuOutApp", QStringLiteral("调用(&A)"));
    bar->addMenu(MenuOutApp);

    MenuHelp = menu(bar, "MenuHelp", QStringLiteral("帮助(&H)"));
    bar->addMenu(MenuHelp);
    MenuHelpSystem = item(MenuHelp, "MenuHelpSystem", QStringLiteral("系统帮助(&S)"));
    MenuHelpSystem->setShortcut(QKeySequence(Qt::Key_F1));
    MenuOperationHelp = item(MenuHelp, "MenuOperationHelp", QStringLiteral("业务帮助(&O)"));
    MenuOperationHelp->setShortcut(QKeySequence(Qt::Key_F2));
    MenuDayHint = item(MenuHelp, "MenuDayHint", QStringLiteral("日积月累(&D)"));
    N6 = MenuHelp->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    MenuNetHelp = item(MenuHelp, "MenuNetHelp", QStringLiteral("访问我们的网站(&N)"));
    MenuLinkeUs = item(MenuHelp, "MenuLinkeUs", QStringLiteral("邮件联系我们(&E)"));
    N7 = MenuHelp->addSeparator();
    N7->setObjectName(QStringLiteral("N7"));
    MemuAbout = item(MenuHelp, "MemuAbout", QStringLiteral("关于(&A)"));

    SetMainMenusEnabled(false);
}

void TMainForm::buildToolBars()
{
    ToolBarMainForm = new QToolBar(QStringLiteral("系统工具栏"), this);
    ToolBarMainForm->setObjectName(QStringLiteral("ToolBarMainForm"));
    ToolBarMainForm->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, ToolBarMainForm);
    // Set up before it joins the bar, so its button is made as it stays.
    auto button = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, ToolBarMainForm);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
        ToolBarMainForm->addAction(a);
        return a;
    };
    ToolButtonTreeTranMenu = button("ToolButtonTreeTranMenu", QStringLiteral("菜单转化"));
    ToolButtonShowPanel = button("ToolButtonShowPanel", QStringLiteral("操作向导"));
    ToolButtonSQLTree = button("ToolButtonSQLTree", QStringLiteral("信息处理"));
    ToolButtonime = button("ToolButtonime", QStringLiteral("选输入法"));
    PopupMenuIme = new QMenu(this);
    PopupMenuIme->setObjectName(QStringLiteral("PopupMenuIme"));
    ToolButtonime->setMenu(PopupMenuIme);
    connect(PopupMenuIme, &QMenu::aboutToShow, this, [this] {
        if (PopupMenuIme->isEmpty())
            PopupMenuImePopup();
    });
    // The input-method choice needs no library: a click opens the menu.
    ToolButtonime->setEnabled(true);
    if (auto* imeButton = qobject_cast<QToolButton*>(ToolBarMainForm->widgetForAction(ToolButtonime)))
        imeButton->setPopupMode(QToolButton::InstantPopup);
    connect(ToolBarMainForm, &QToolBar::topLevelChanged, this, [this] { ToolBarMainFormEndDock(); });

    toolBarWeb_ = new QToolBar(QStringLiteral("网页工具栏"), this);
    toolBarWeb_->setObjectName(QStringLiteral("ToolBarWeb"));
    addToolBar(Qt::TopToolBarArea, toolBarWeb_);
    toolBarWeb_->hide();

    PopupMenuTools = new QMenu(this);
    PopupMenuTools->setObjectName(QStringLiteral("PopupMenuTools"));
    MenuShowCaption = PopupMenuTools->addAction(QStringLiteral("显示按钮标题"));
    MenuShowCaption->setObjectName(QStringLiteral("MenuShowCaption"));
    MenuShowCaption->setCheckable(true);
    MenuShowCaption->setEnabled(false);
}

// The commands of the core subsystem built so far.
void TMainForm::connectCoreCommands()
{
    ConnectCommand(MenuFileNewLib, [this] { MenuFileNewLibClick(); });
    ConnectCommand(MenuFileOpenLib, [this] { MenuFileOpenLibClick(); });
    ConnectCommand(MenuFileCloseLib, [this] { MenuFileCloseLibClick(); });
    ConnectCommand(MenuDataZip, [this] { MenuDataZipClick(); });
    ConnectCommand(MenuItemUserLogs, [this] { MenuItemUserLogsClick(); });
    ConnectCommand(MenuUser, [this] { MenuUserClick(); });
    // The information menu shows its items by the user's rights when it opens.
    connect(MenuInfoMg, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { MenuInfoMgClick(); }); });
    ConnectCommand(MenuFileNewdcn, [this] { MenuFileNewdcnClick(); });
    ConnectCommand(MenuFileOpenDcn, [this] { MenuFileOpenDcnClick(); });
    ConnectCommand(MenuFileSetServer, [this] { MenuFileSetServerClick(); });
    ConnectCommand(MenuFileQuit, [this] { MenuFileQuitClick(); });
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------
void TMainForm::ConnectCommand(QAction* item, std::function<void()> handler)
{
    item->setEnabled(true);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { GuardedCall(handler); });
}

void TMainForm::SetMainMenusEnabled(bool enabled)
{
    for (QMenu* m : {MenuInfoMg, MenuInfoDoc, MenuInfoDec, MenuTools, MenuExchange, MemuInput})
        m->menuAction()->setEnabled(enabled);
}

QList<QAction*> TMainForm::OutAppItems() const
{
    return outAppItems_;
}

QAction* TMainForm::FindMenuItem(const QString& name) const
{
    const QList<QAction*> actions = findChildren<QAction*>(name);
    return actions.isEmpty() ? nullptr : actions.first();
}

bool TMainForm::CoolBarVisible() const
{
    return CoolBarShown;
}

// Hiding the area hides both bands; shown again, each band shows as it was
// last switched (ToolBarShow keeps switching them meanwhile).
void TMainForm::SetCoolBarVisible(bool visible)
{
    CoolBarShown = visible;
    ToolBarMainForm->setVisible(visible && CoolBarBands[0]);
    toolBarWeb_->setVisible(visible && CoolBarBands[1]);
}

// ---------------------------------------------------------------------------
// FormCreate
// ---------------------------------------------------------------------------
void TMainForm::FormCreate()
{
    // The navigator buttons' hints.
    static const char* const hints[] = {"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录",
                                        "删除记录",   "编辑记录",   "确认更新",   "取消更新",     "刷新数据"};
    const QList<QAction*> navigator = DBNavigatorDoc->actions();
    for (int i = 0; i < navigator.size() && i < 10; ++i)
        navigator.at(i)->setToolTip(QString::fromUtf8(hints[i]));
    // The keyboard layout is not switched: that is left to the desktop's input method.
    // No calculation or validation rules until a node's data opens.
    if (DataMdl) {
        DataMdl->Node().CalcRuleLines.clear();
        DataMdl->Node().ValidRuleLines.clear();
    }
    // The external-program menu from "OutApp.oap".
    buildOutAppMenu();
    // A "Default.Ico" beside the executable becomes the program's icon.
    ProgramIcon();  // the program's own icon, kept before any other is set
    if (ExeFileExists(QStringLiteral("Default.Ico"))) {
        AppIcon = QIcon(ExeFile(QStringLiteral("Default.Ico")));
        QApplication::setWindowIcon(AppIcon);
        setWindowIcon(AppIcon);
        update();
    }
    applyHelpItemRules();
    // Files beside the executable are always looked up in its folder, so the
    // current folder is not changed.
    // The "更多服务" page shows only when its page and background are there.
    applyServersPage();
}

void TMainForm::buildOutAppMenu()
{
    MenuOutApp->menuAction()->setVisible(true);
    for (QAction* a : outAppItems_)
        delete a;
    outAppItems_.clear();
    const QString file = ExeFile(QStringLiteral("OutApp.oap"));
    if (!QFileInfo::exists(file)) {
        MenuOutApp->menuAction()->setVisible(false);
        return;
    }
    SetApplicationExceptionHandler([](const QString& message) {
        if (MainForm)
            MainForm->AppException(message);
        else
            MessageBox(QStringLiteral("异常信息为:\n\n") + message, QStringLiteral("系统出现异常"), MB_OK | MB_ICONERROR);
    });
    QFile f(file);
    QList<OutAppEntry> entries;
    if (f.open(QIODevice::ReadOnly))
        entries = ParseOutAppText(DecodeTextFile(f.readAll()));
    if (entries.isEmpty()) {
        MenuOutApp->menuAction()->setVisible(false);
        return;
    }
    for (const OutAppEntry& e : entries) {
        QAction* a = MenuOutApp->addAction(LiteralMenuText(e.caption));
        a->setObjectName(QStringLiteral("OutAppItem%1").arg(outAppItems_.size()));
        a->setStatusTip(e.command);  // the item's Hint
        a->setData(e.caption);
        a->setVisible(true);
        connect(a, &QAction::triggered, this, [this, a] { GuardedCall([this, a] { AppOutExe(a); }); });
        outAppItems_.append(a);
    }
}

void TMainForm::applyHelpItemRules()
{
    // An item hidden here stays hidden: the help menu's refresh never shows it.
    auto hide = [](QAction* item) {
        item->setVisible(false);
        item->setProperty(kHiddenAtStart, true);
    };
    const bool hasArgument = HasStartArgument();
    if (hasArgument && !ExeFileExists(QStringLiteral("Splash.Jpg")) && !ExeFileExists(QStringLiteral("Splash.Jpeg"))
        && !ExeFileExists(QStringLiteral("Login.Jpg"))) {
        hide(N7);
        hide(MemuAbout);
    }
    if (!hasArgument && !ExeFileExists(QStringLiteral("System.din"))) {
        hide(MenuNetHelp);
        hide(MenuLinkeUs);
    }
    if (!IsQelorExecutableName(ExecutablePath())) {
        hide(MenuNetHelp);
        hide(MenuLinkeUs);
        hide(MemuAbout);
    }
}

void TMainForm::applyServersPage()
{
    const int index = PageControlPaD->indexOf(TabSheetServers);
    const bool htm = ExeFileExists(QStringLiteral("Info.htm"));
    const bool html = ExeFileExists(QStringLiteral("Info.html"));
    if ((htm || html) && ExeFileExists(QStringLiteral("background.jpg"))) {
        PageControlPaD->setTabVisible(index, true);
        WebPanes->NavigateServersPage(ExeFile(htm ? QStringLiteral("Info.htm") : QStringLiteral("Info.html")));
    } else {
        PageControlPaD->setTabVisible(index, false);
    }
}

// ---------------------------------------------------------------------------
// Handlers of the external-program menu and the exception path
// ---------------------------------------------------------------------------
void TMainForm::AppOutExe(QObject* sender)
{
    auto* item = qobject_cast<QAction*>(sender);
    if (!item || !outAppItems_.contains(item))
        return;
    QString command = item->statusTip();
    if (command.isEmpty())
        command = item->data().toString();
    StartProgram(command, ExecutableFolder());  // the result is not examined
}

void TMainForm::AppException(const QString& message)
{
    MessageBox(QStringLiteral("异常信息为:\n\n") + message, QStringLiteral("系统出现异常"), MB_OK | MB_ICONERROR);
}

void TMainForm::UserUserMode()
{
    for (QAction* a : {MenuFileNewLib, MenuFileOpenLib, MenuFileCloseLib, MenuConversionMDB, MenuFileNewdcn, MenuFileOpenDcn})
        a->setVisible(false);
}

void TMainForm::MenuFileQuitClick()
{
    close();
}

void TMainForm::ToolBarMainFormEndDock()
{
    // A floating tool bar here is a tool window without a close button
    // already; nothing to take away.
}

// ---------------------------------------------------------------------------
// FormShow
// ---------------------------------------------------------------------------
void TMainForm::FormShow()
{
    // The input method named in "Info.ini" is remembered; switching to it is
    // left to the desktop's input method.
    PopupMenuImePopup();
    SystemInfo.ImeName = QStringLiteral("-默认输入法-");
    if (ExeFileExists(QStringLiteral("Info.ini")))
        SystemInfo.ImeName = TIniFile(ExeFile(QStringLiteral("Info.ini")))
                                 .ReadString(QStringLiteral("ImeSetup"), QStringLiteral("ImeName"), QStringLiteral("-默认输入法-"));
    SetKeyboardLayout();
    // A splash or login picture beside the executable marks an end-user program:
    // the library menus are hidden.
    if (ExeFileExists(QStringLiteral("Splash.Jpg")) || ExeFileExists(QStringLiteral("Login.Jpg")))
        UserUserMode();
    // Of the node-object lists the report list starts expanded.
    ExpandReportList();
    // File associations, then the application title follows the caption.
    applyFileAssociations();
    SetApplicationTitle(windowTitle());
    // The start library; an error while opening it ends FormShow here.
    OpenStartLibrary();
    // The tip of the day, unless the user switched it off.
    {
        TRegistry registry(HKEY_LOCAL_MACHINE);
        if (registry.OpenKey(QStringLiteral("SoftWare\\Qelor\\StarDayHint"), true)) {
            if (registry.ReadString(QStringLiteral("Start")) != QLatin1String("No")
                && ExeFileExists(QStringLiteral("DayHint.txt")))
                ShowDayHintAtStart();
            registry.CloseKey();
        }
    }
        // While a library is open its HidePP option decides whether the command
    // panel is shown.
    if (!SystemInfo.LibPath.isEmpty()) {
        const QVariant hidePP = ReadSysOption(QStringLiteral("HidePP"));
        if (hidePP.isNull()) {
            if (ToolButtonShowPanel->isVisible())
                ToolButtonShowPanelClick();
        } else if (!hidePP.toBool()) {
            if (ToolButtonShowPanel->isVisible() && !CommandPanelExists())
                ToolButtonShowPanelClick();
        }
    }
    // Keyboard layouts and window-frame offsets are left to the desktop.
    // The button that moves the tree shows the side it can move to.
    const bool treeRight = SplitterX->indexOf(Panel1) > 0;
    BitBtnRight->setVisible(!treeRight);
    BitBtnLeft->setVisible(treeRight);
    // A command panel of type 4 is docked at the bottom.
    if (SystemInfo.PPType == 4 && CommandPanelExists())
        Panels->AlignCommandPanelToBottom();
}

void TMainForm::applyFileAssociations()
{
    switch (UpdateFileAssociations(FileAssociationDataFolder(), ExecutablePath())) {
    case FileAssociationOutcome::NoRightToCreate:
        MessageBox(QString::fromUtf8(kAssociationNoRightMessage), QString::fromUtf8(kAssociationCaption),
                   MB_OK | MB_ICONINFORMATION);
        break;
    case FileAssociationOutcome::NoRightToRewrite:
        MessageBox(QString::fromUtf8(kAssociationMovedMessage), QString::fromUtf8(kAssociationCaption),
                   MB_OK | MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}

bool TMainForm::OpenStartLibrary()
{
    const StartLibraryChoice choice = ResolveStartLibrary(StartArguments(), ExecutableFolder());
    if (!choice.open)
        return false;
    if (choice.closeFirst)
        MenuFileCloseLibClick();
    SystemInfo.LibPath = choice.libPath;
    if (!choice.dcnFile.isEmpty())
        SystemInfo.DcnFile = choice.dcnFile;
    OpenLib(choice.libPath);
    AfterLibraryOpened(true);
    return true;
}

void TMainForm::AfterLibraryOpened(bool applyMenuConversion)
{
    AppendAutoExchMenu();
    IniMainForm();
    if (applyMenuConversion) {
        const QVariant createMenu = ReadSysOption(QStringLiteral("CreateMenu"));
        if (!createMenu.isNull() && createMenu.toBool() && MenuFileImageIndex == -1)
            ToolButtonTreeTranMenuClick();
    }
    SetMainMenusEnabled(true);
}

// ---------------------------------------------------------------------------
// FormActivate, FormClose, FormDestroy
// ---------------------------------------------------------------------------
void TMainForm::FormActivate()
{
    if (FormSplash) {
        TFormSplash* splash = FormSplash;
        FormSplash = nullptr;
        delete splash;
    }
    update();
    Reports->BringInputAndReportWindowsToFront();
}

bool TMainForm::FormClose()
{
    // Anything but Yes to the question refuses the closing.
    if (MessageBox(QStringLiteral("确定退出应用系统吗 ?"), QStringLiteral("退出系统"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // No node change is processed while closing.
    TreeTemplate->blockSignals(true);
    // Pending edits are saved. When they cannot be saved the user chooses
    // whether to exit without saving (default: no, the window stays open).
    try {
        DataModuleTableSave();
    } catch (const std::exception& e) {
        // A silent abort has shown its own message already.
        QString text = QStringLiteral("未保存的数据无法保存。");
        if (!dynamic_cast<const EAbort*>(&e)) {
            const auto* error = dynamic_cast<const Exception*>(&e);
            text = QStringLiteral("未保存的数据无法保存:\n\n%1\n\n")
                       .arg(error ? error->message() : QString::fromUtf8(e.what()));
        }
        if (MessageBox(text + QStringLiteral("是否不保存数据退出系统?"), QStringLiteral("退出系统"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            TreeTemplate->blockSignals(false);
            return false;
        }
    }
    // The node data page and its detail tabs go.
    Panel7->hide();
    DeleteExistDetailTable();
    // A changed library advances its change counter, then a backup is offered
    // when the library asks for one; a connection error in either is reported
    // once and the closing goes on.
    if (!SystemInfo.LibPath.isEmpty()) {
        try {
            if (SystemInfo.LibModified)
                AdvanceLibraryChangeCounter();
            const QVariant endBackup = ReadSysOption(QStringLiteral("EndBackup"));
            if (!endBackup.isNull() && endBackup.toBool() && !SystemInfo.UserName.isEmpty()) {
                if (MessageBox(QStringLiteral("是否备份系统数据?"), QStringLiteral("备份提示"), MB_YESNO | MB_ICONQUESTION) == IDYES)
                    OfferBackupAtClose();
            }
        } catch (const EAbort&) {
            // A silent abort inside the block does not stop the closing.
        } catch (const std::exception&) {
            MessageBox(QStringLiteral("数据连接不正确,系统正常退出"), QStringLiteral("系统提示"), MB_OK);
            TerminateAutoHintThread();
        }
    }
    // The report preview and the command panel are freed.
    FreeToolWindowsAtClose();
    // The keyboard layout is left to the desktop.
    // The exit is logged when the library logs logins and exits.
    if (SystemInfo.LoginOut)
        GuardedCall([this] { AppendLog(QStringLiteral("系统退出")); });
    // The auto-task thread stops, whatever happened before.
    FreeAutoHintThread();
    return true;
}

void TMainForm::FormDestroy()
{
    destroyed_ = true;
    Rules->FreeAutoExes();
    try {
        ShutdownScanner();
    } catch (...) {
        // Errors of the scanner shutdown are ignored.
    }
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        GuardedCall([this] { FormShow(); });
        // The pages are hidden until a library opens.
        if (PageControlPaD->isHidden())
            ensureMdiArea()->show();
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool accepted = false;
    GuardedCall([&] { accepted = FormClose(); });
    if (accepted)
        event->accept();
    else
        event->ignore();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        GuardedCall([this] { FormActivate(); });
}

// ---------------------------------------------------------------------------
// Connection-file commands
// ---------------------------------------------------------------------------
namespace {
const char* const kDcnFilter = "连接配置文件(*.dcn)|*.dcn|所有文件(*.*)|*.*";
}

void TMainForm::MenuFileNewdcnClick()
{
    const QString name =
        AskNewFileName(QStringLiteral("新建连接配置文件"), QString::fromUtf8(kDcnFilter), QStringLiteral(".dcn"));
    if (name.isEmpty())
        return;
    if (MenuFileImageIndex != -1)
        ToolButtonTreeTranMenuClick();
    // Cancelling leaves the open library as it was.
    const QString oldLibPath = SystemInfo.LibPath;
    const QString oldDcnFile = SystemInfo.DcnFile;
    const QString oldConnectionString = SystemInfo.ConnectionString;
    SystemInfo.DcnFile = name;
    SystemInfo.LibPath = name;
    SystemInfo.ConnectionString = ReadConnectionFileString(name);
    ShowFormLoginInfo(this);
    if (QFileInfo::exists(SystemInfo.DcnFile)) {
        SystemInfo.LibPath = SystemInfo.DcnFile;
        OpenLib(SystemInfo.LibPath);
        AfterLibraryOpened(false);
    } else {
        SystemInfo.LibPath = oldLibPath;
        SystemInfo.DcnFile = oldDcnFile;
        SystemInfo.ConnectionString = oldConnectionString;
    }
}

void TMainForm::MenuFileOpenDcnClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("打开连接配置文件");
    request.initialDir = FileDialogFolder();
    request.filter = QString::fromUtf8(kDcnFilter);
    if (!Dialogs().openFile(request) || request.fileName.trimmed().isEmpty())
        return;
    MenuFileCloseLibClick();
    QString name = ResolveAgainst(request.initialDir, request.fileName);
    if (!FileNameHasDot(name))
        name += QStringLiteral(".dcn");
    SystemInfo.LibPath = name;
    OpenLib(name);
    AfterLibraryOpened(true);
}

void TMainForm::MenuFileSetServerClick()
{
    ShowFormLoginInfo(this);
    SystemInfo.LibPath = SystemInfo.DcnFile;
    OpenLib(SystemInfo.LibPath);
    AfterLibraryOpened(false);
}

void TMainForm::UptoOtherDBClick()
{
    ShowUpdateDatabaseWindow();
}
