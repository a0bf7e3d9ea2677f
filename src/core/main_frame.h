#pragma once
// What every layer sees of the main window: the frame MainFrame, from which
// TMainForm (core/main_window.h, included by the frame's own files and the
// composition root only) derives.
//
// It holds the controls the system names as the main window's own (menus and
// their items, tool bars and tool buttons, panes, grids, the status bar) as
// public members; menu items and tool buttons are QActions whose objectName
// is that name, so FindMenuItem("MenuFileNewLib") finds them too. It declares
// the frame's commands that subsystems call, the hooks the frame's life cycle
// calls (virtual, so tests can stand in for a subsystem), and it owns each
// subsystem's controller through the small interface of core/frame_services.h.
//
// Layout: the central widget holds the splitter SplitterX with the tree panel
// Panel1 (TreeTemplate) on one side and the client side on the other; the
// client side holds the page control PageControlPaD (shown while a library is
// open) and the MDI area MdiArea (the frame's client area while none is).
#include "core/frame_services.h"
#include "core/subsystem_services.h"
#include "platform/built_on_first_use.h"
#include "platform/skin/skin_data.h"

#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;
class TDBGridEh;
class TDBMemo;
class TDBNavigator;
class TWebBrowser;
struct BoundSql;

class MainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // ---- Frame controls and the main tool bar ----
    QMdiArea* MdiArea = nullptr;          // the frame's client area while the pages are hidden (made when they first hide; hidden while they show and it holds no window)
    QSplitter* SplitterX = nullptr;       // between the tree panel and the client side
    QWidget* Panel1 = nullptr;            // tree panel (left or right)
    QTreeWidget* TreeTemplate = nullptr;  // the information tree
    QAction* SpeedButtonLeftVisible = nullptr;  // hides/shows the tree ("隐藏/显示信息管理树")
    QToolButton* BitBtnLeft = nullptr;    // "移动到窗口左边"
    QToolButton* BitBtnRight = nullptr;   // "移动到窗口右边"
    QWidget* ClientPanel = nullptr;       // client side: PageControlPaD above MdiArea
    QTabWidget* PageControlPaD = nullptr;  // hidden until a library is open
    QWidget* TabSheetPP = nullptr;         // "系统导航"
    QWidget* TabSheetData = nullptr;       // "信息操作"
    QWidget* TabSheetHelp = nullptr;       // "使用指南"
    QWidget* TabSheetServers = nullptr;    // "更多服务"
    QWidget* Panel7 = nullptr;             // the node data page on TabSheetData
    TDBNavigator* DBNavigatorDoc = nullptr;  // record navigator of the node's data (platform/db_controls/db_navigator.h)
    QToolBar* ToolBarMainForm = nullptr;  // the main toolbar (first band of the tool bar area)
    // The web toolbar (second band). It starts hidden and gets its buttons
    // when first shown: ToolBarWeb() puts them on it first, for anything that
    // reads them; toolBarWeb_ is the bar as it stands, enough to show or hide it.
    QToolBar* ToolBarWeb();
    QToolBar* toolBarWeb_ = nullptr;
    std::function<void()> fillToolBarWeb_;  // set by the web tool bar
    QStatusBar* StatusBar = nullptr;
    // Tool buttons of ToolBarMainForm.
    QAction* ToolButtonTreeTranMenu = nullptr;  // "菜单转化"
    QAction* ToolButtonShowPanel = nullptr;     // command panel
    QAction* ToolButtonSQLTree = nullptr;       // "信息处理"
    QAction* ToolButtonime = nullptr;           // "选输入法"
    QMenu* PopupMenuIme = nullptr;              // drop-down of ToolButtonime
    QMenu* PopupMenuTools = nullptr;            // context menu of the tool bar area
    QAction* MenuShowCaption = nullptr;         // "显示按钮标题" in PopupMenuTools

    // ---- Main menu: the top-level menus, then their items in menu order ----
    QMenu* MenuFile = nullptr;      // "文件(&F)"
    QMenu* MenuInfoMg = nullptr;    // "信息(&M)"
    QMenu* MemuInput = nullptr;     // "录入窗口(&I)" (inside MenuInfoMg)
    QMenu* MenuInfoDoc = nullptr;   // "报表输出(&R)" (inside MenuInfoMg)
    QMenu* MenuInfoDec = nullptr;   // "信息分析(&C)" (inside MenuInfoMg)
    QMenu* MenuTools = nullptr;     // "工具(&O)"
    QMenu* MenuExchange = nullptr;  // "信息交换(&E)" (inside MenuTools)
    QMenu* MenuView = nullptr;      // "视图(&V)"
    QMenu* MenuOutApp = nullptr;    // "调用(&A)": the external programs of "OutApp.oap"
    QMenu* MenuHelp = nullptr;      // "帮助(&H)"
    // Image index of MenuFile: other than -1 while the tree is shown as menus.
    int MenuFileImageIndex = -1;
    // File menu.
    QAction* MenuFileNewLib = nullptr;     // "新建信息库(&N)"
    QAction* MenuFileOpenLib = nullptr;    // "打开信息库(&O)"
    QAction* MenuFileCloseLib = nullptr;   // "关闭信息库(&C)"
    QAction* MenuFileNewdcn = nullptr;     // "新建连接配置文件"
    QAction* MenuFileOpenDcn = nullptr;    // "打开连接配置文件(&N)"
    QAction* MenuFileSetServer = nullptr;  // "设置连接(&S)"
    QAction* UptoOtherDB = nullptr;        // "转换到新的数据库"
    QAction* MenuConversionMDB = nullptr;  // "转换Access数据库"
    QAction* MenuFileQuit = nullptr;       // "退出(&X)"
    // Information menu.
    QAction* MenuInsert = nullptr;                // "插入节点"
    QAction* MenuDelete = nullptr;                // "删除节点"
    QAction* MenuInfoRename = nullptr;            // "节点改名(&R)"
    QAction* MenuDataSource = nullptr;            // "信息关联设置"
    QAction* MenuDetailTable = nullptr;           // "当前信息从表设置"
    QAction* MenuInputHelp = nullptr;             // "表格辅助录入设置"
    QAction* MenuItemGridSet = nullptr;           // "表格界面设置"
    QAction* MenuInfoTableFilt = nullptr;         // "纵向(记录)筛选(&R)"
    QAction* MenuInfoTableFieldFielt = nullptr;   // "横向(字段)筛选(&F)"
    QAction* MenuInfoTableFieldOption = nullptr;  // "信息批量计算(&O)"
    QAction* MenuInfoTableSequence = nullptr;     // "序列填充"
    // Input windows (MemuInput).
    QAction* MenuModeInput = nullptr;        // "打开录入窗口"
    QAction* MemuInputDesign = nullptr;      // "设计录入窗口(&D)"
    QAction* MainMenuNewInput = nullptr;     // "新建录入窗口"
    QAction* MainMenuSaveInputTo = nullptr;  // "复制当前录入窗口到..."
    QAction* MainMenuInputRename = nullptr;  // "当前录入窗口改名"
    QAction* MainMenuDeleteInput = nullptr;  // "删除当前录入窗口"
    // Reports (MenuInfoDoc).
    QAction* MenuInfoDocShow = nullptr;       // "打印报表"
    QAction* MenuInfoEdit = nullptr;          // "报表修改(&D)"
    QAction* MainMenuNewReport = nullptr;     // "新建报表"
    QAction* MenuGridToRep = nullptr;         // "根据当前表格生成报表"
    QAction* MainMenuSaveQRepTo = nullptr;    // "复制当前报表到..."
    QAction* MainMenuReportRename = nullptr;  // "当前报表改名"
    QAction* MainMenuDeleteReport = nullptr;  // "删除当前报表"
    // Charts (MenuInfoDec).
    QAction* MenuCurInfoDec = nullptr;       // "打开信息分析"
    QAction* MenuNewChart = nullptr;         // "创建信息分析(&N)"
    QAction* MainMenuSaveChartTo = nullptr;  // "复制当前分析到..."
    QAction* MainMenuChartRename = nullptr;  // "当前信息分析改名"
    QAction* MainMenuDeleteChart = nullptr;  // "删除当前信息分析"
    // Tools menu.
    QAction* MenuTablesEdit = nullptr;            // "信息表编辑器"
    QAction* MenuExeSQL = nullptr;                // "SQL命令窗口"
    QAction* MenuFieldOptionTree = nullptr;       // "运算树信息增强处理(&H)"
    QAction* MenuItemChangeDataSource = nullptr;  // "批量调整数据源联接(&C)"
    QAction* MenuDataZip = nullptr;               // "信息库压缩(&Z)"
    QAction* MenuDataBakAndRes = nullptr;         // "数据备份与恢复"
    QAction* MenuGridAndExcel = nullptr;          // "与Excel文件交换数据"
    QAction* MenuItemSystemGraph = nullptr;       // "系统流程图"
    QAction* MenuItemSystemInfoDoc = nullptr;     // "创建系统文档(&I)"
    QAction* MenuPanelD = nullptr;                // "设计操作向导"
    QAction* MemuitemCreateWEBPP = nullptr;       // "创建WEB面板"
    QAction* MenuTreeTranMenu = nullptr;          // "建立/撤销菜单化管理(&M)"
    QAction* MenuUser = nullptr;                  // "用户及权限(&P)"
    QAction* MenuItemUserLogs = nullptr;          // "日志查看器"
    QAction* MenuItemOptions = nullptr;           // "选项"
    // Exchange menu (MenuExchange), in order; the group menus stand at position 3.
    QAction* MenuTableExPort = nullptr;              // "信息导出(&A)"
    QAction* MenuTableImPort = nullptr;              // "信息导入(&T)"
    QAction* TableExchange = nullptr;                // "信息表交换(&E)"
    QMenu* MenuautoExchangeClientItems = nullptr;    // "远程交换"
    QMenu* MenuAutoExchangeItems = nullptr;          // "自动交换"
    QAction* MenuautoExchangeSetup = nullptr;        // "自动交换设置"
    QAction* MenuautoExchangeClientSetup = nullptr;  // "远程交换设置"
    // View menu.
    QAction* MenuLeftVisible = nullptr;      // "隐藏/显示信息管理树"
    QAction* MenuToolBarVisble = nullptr;    // "显示/隐藏系统工具栏"
    QAction* MenuToolBar = nullptr;          // "显示/隐藏工具栏设计按钮"
    QAction* MenuPanels = nullptr;           // "操作向导"
    QAction* MenuItemPP = nullptr;           // "显示/隐藏浮动面板"
    QAction* MenuItemBackground = nullptr;   // "显示/隐藏背景面板"
    // Help menu, in order.
    QAction* MenuHelpSystem = nullptr;     // "系统帮助(&S)" F1
    QAction* MenuOperationHelp = nullptr;  // "业务帮助(&O)" F2
    QAction* MenuDayHint = nullptr;        // "日积月累(&D)"
    QAction* N6 = nullptr;                 // separator
    QAction* MenuNetHelp = nullptr;        // web item "访问我们的网站(&N)"
    QAction* MenuLinkeUs = nullptr;        // mail item "邮件联系我们(&E)"
    QAction* N7 = nullptr;                 // separator before MemuAbout
    QAction* MemuAbout = nullptr;          // "关于(&A)"

    // ---- Main-window settings, skin and input methods ----
    // The window skin (SysOptions.SkinStyle, a ".skn" file beside the executable).
    TSkinData SkinData;

    // ---- Options, about box, tip of the day, help menu and tool launchers ----
    // Every launcher checks the user's right itself, whatever shows its command.
    // Property of a help item that the start-up rules hid (FormCreate): the
    // help menu's refresh leaves such an item hidden.
    static constexpr const char* kHiddenAtStart = "HiddenAtStart";

    // ---- Hooks the life cycle calls, stubs in core/main_window_hooks.cpp until their subsystem defines them ----
    // Services of the subsystems above the frame (core/subsystem_services.h),
    // installed by their setup functions; empty until a subsystem is built,
    // when the commands above leave a status-bar note instead.
    std::unique_ptr<ChartService> Charts;
    std::unique_ptr<ExchangeService> Exchange;
    std::unique_ptr<DocsService> Docs;

    // ---- Auto tasks ----
    // Blinks status panel 0 while counted hints exist (1000 ms, off at start).
    QTimer* Timer = nullptr;

    // ---- Node editing ----
    // Inserting, renaming, deleting, moving nodes and storing their order.
    // Every command writes its Template rows at once and sets
    // SystemInfo.LibModified; each checks the design mode itself and does
    // nothing on a child-object node.
    QMenu* PopupMenuTreeTemplate = nullptr;        // the tree's popup menu
    QAction* MenuInsertInfoType = nullptr;         // "插入类节点(&A)"
    QAction* MenuInsertInfoChdType = nullptr;      // "插入子类节点(&B)"
    QAction* MenuInsertInfoDoc = nullptr;          // "插入信息节点(&C)"
    QAction* MenuInsertInfoChdDoc = nullptr;       // "插入信息子节点(&D)"
    QAction* PopMenuDelInfoDoc = nullptr;          // "删除信息(类)节点(&E)"
    QAction* MenuDelInfoChdDoc = nullptr;          // "删除子节点(&F)"
    QAction* MainMenuSaveSortID = nullptr;         // "保存节点顺序"

    // ---- Input windows, reports and charts of a node ----
    // Every way of opening one goes through MenuModeInputClick,
    // MenuInfoDocShowClick or MenuCurInfoDecClick, the one entry point of
    // its window. The create, design, rename, delete and copy commands check
    // the design mode themselves; the open commands check the node's right.
    QSplitter* Splitter7 = nullptr;            // between TreeTemplate and Panel9
    QWidget* Panel9 = nullptr;                 // the object lists under the tree
    TDBGridEh* DBGridInputType = nullptr;      // "录入窗口" (InputTypeName of TableInputType)
    TDBGridEh* DBGridQRRep = nullptr;          // "报表输出" (QRName of TableQRep)
    TDBGridEh* DBGridChart = nullptr;          // "信息分析" (DecisionName of TableDecision)
    QMenu* PopupMenuInputMode = nullptr;       // popup menus of the three lists
    QMenu* PopupMenuReport = nullptr;
    QMenu* PopupMenuChart = nullptr;
    QAction* SpeedButtonModeInput = nullptr;    // "录入窗口"
    QAction* SpeedButtonInputDesign = nullptr;  // "模式设计"
    QAction* SpeedButtonQRepDisp = nullptr;     // "信息打印"
    QAction* SpeedButtonQRepEdit = nullptr;     // "打印设计"
    QAction* SpeedButtonQRChart = nullptr;      // "信息分析"
    QMenu* PopupMenuInputForm = nullptr;        // choice menus of the three buttons
    QMenu* PopupMenuPrintRpt = nullptr;
    QMenu* PopupMenuChartForm = nullptr;

    // ---- Node data page ----
    // Panel7 holds Splitter3 with, top to bottom: PanelCurNodeInfo (the node hint), Panel10
    // (DBNavigatorDoc and the three tool combos), Splitter2 with the grid
    // area (Splitter8: DBGridDocs | DBMemo; Splitter1: ... above DBGridSel)
    // and PageControlDetailTable. WebBrowser replaces Panel7 for web nodes.
    TDBGridEh* DBGridDocs = nullptr;          // the master grid over Tabledoc
    // The input-help grid below the master grid. It shows only for nodes
    // with input help, so it is built on its first use; BuiltDBGridSel() is
    // the grid when it exists (for hiding it without building it).
    TDBGridEh* DBGridSel();
    TDBGridEh* BuiltDBGridSel() const { return dbGridSel_.built(); }
    // Shows or hides the input-help grid; only showing builds it.
    void SetDBGridSelVisible(bool visible);
    BuiltOnFirstUse<TDBGridEh> dbGridSel_;   // its builder is set by the data page
    // The memo panel (platform/db_controls/db_memo.h). It shows only for data
    // with a memo column, so it is built on its first use.
    BuiltOnFirstUse<TDBMemo> DBMemo;
    QWidget* Panel10 = nullptr;               // navigator and tool combos
    QWidget* PanelCurNodeInfo = nullptr;      // the node-information pane
    // Its read-only text: the node hint (CurNodeInfo) or an error. The pane
    // starts hidden, so the text is built on its first use or when the pane
    // first shows; BuiltDBMemoCurNodeInfo() is the text when it exists.
    QTextEdit* DBMemoCurNodeInfo();
    QTextEdit* BuiltDBMemoCurNodeInfo() const { return dbMemoCurNodeInfo_.built(); }
    BuiltOnFirstUse<QTextEdit> dbMemoCurNodeInfo_;  // its builder is set by the data page
    QSplitter* Splitter3 = nullptr;           // the pane / the rest of the page
    QSplitter* Splitter1 = nullptr;           // grid / input-help grid
    QSplitter* Splitter2 = nullptr;           // master area / detail pages
    QSplitter* Splitter8 = nullptr;           // grid / memo
    // The detail pages, made when a node first has detail tables.
    BuiltOnFirstUse<QTabWidget> PageControlDetailTable;
    QComboBox* ComboBoxRecordFilt = nullptr;
    QComboBox* ComboBoxFieldFilt = nullptr;
    QComboBox* ComboBoxFieldsoOption = nullptr;
    QAction* SpeedButtonTablesEdit = nullptr; // the table designer

    // ---- Sorting, filters and field calculators ----
    // The quick filter bar on Panel10, after the three tool combos; the
    // combos there run their drop-down handler when their list opens and
    // their click handler when an item is picked.
    QComboBox* ComboBoxField = nullptr;          // "条件字段": field names of Tabledoc
    QComboBox* ComboBoxRelative = nullptr;       // "条件运算符": "=" ... "Like"
    QComboBox* ComboBoxVariable = nullptr;       // "条件值": editable, with the field's values
    class QPushButton* ButtonExeFilt = nullptr;     // "执行筛选"
    class QPushButton* BitBtnFiltCancel = nullptr;  // "取消筛选"
    class QPushButton* BitBtnSortCancel = nullptr;  // "取消排序"

    // ---- Record grouping ----
    // GropuShowCheck, declared with the node data page, is defined there as well.
    QAction* MenuItemRecordGroup = nullptr;  // "记录分组查询设置" (in MenuInfoDoc)

    // ---- Node settings dialogs ----
    // The commands that open the node data-source dialog, the batch change of
    // connections, the detail-table, grid-appearance, input-help and hint
    // dialogs and the copy of the parameter window. Each re-checks the design
    // mode ("查询刷新" excepted, which every user may run).
    QAction* ToolButtonFiltForm = nullptr;      // "查询刷新"
    QAction* ToolButtonGridSet = nullptr;       // "表格设置"
    QAction* BitBtnInputHelp = nullptr;         // "输入辅助"
    // Items of "信息关联设置" (the submenu the tree's popup shares).
    QAction* ChangeTable = nullptr;             // "设定/改变信息(表/源)(&S)"
    QAction* PopMenuDetailTable = nullptr;      // "当前信息从表设置"
    QAction* PopMenuParaForm = nullptr;         // "创建/编辑查询窗口"
    QAction* PopMenuParaFormDelete = nullptr;   // "清除查询窗口"
    QAction* PopMainMenuSaveParaTo = nullptr;   // "复制当前参数窗口到..."
    QAction* PopMainMenuCurNodeInfo = nullptr;  // "功能说明(&I)"

    // ---- Web panes and the web tool bar ----
    // WebBrowser lies beneath Panel7 on TabSheetData and shows web nodes and
    // the library's page; WebBrowserServers fills TabSheetServers. Neither
    // starts the browser engine before its first page.
    TWebBrowser* WebBrowser = nullptr;
    TWebBrowser* WebBrowserServers = nullptr;
    // The web tool bar ToolBarWeb (params/main_window_web_bar.cpp).
    QAction* ToolButtonBack = nullptr;       // "返回上页"
    QAction* ToolButtonForward = nullptr;    // "前进下页"
    QAction* ToolButtonStop = nullptr;       // "停止刷新"
    QAction* ToolButtonreRresh = nullptr;    // "网页刷新"
    QAction* ToolButtonHome = nullptr;       // "起始网页"
    QAction* ToolButtonFavorites = nullptr;  // "收藏本页", drop-down PopupMenuAddType
    QAction* ToolButtonPrint = nullptr;      // "打印本页"
    // The address box; its list lives with the window. It is made on its
    // first use or the web tool bar's first show (the bar starts hidden).
    QComboBox* ComboBoxURL();
    QComboBox* comboBoxURL_ = nullptr;
    std::function<void()> prepareComboBoxURL_;  // set by the web tool bar
    QAction* ToolButtonGoURL = nullptr;      // "转到指定网址"
    QMenu* PopupMenuAddType = nullptr;
    QAction* MenuItemAddSame = nullptr;      // "同当前节点并列"
    QAction* MenuItemAddChild = nullptr;     // "在当前节点之下"
    QAction* MenuItemUpdateCur = nullptr;    // "收藏在当前节点"

    // ---- Usage guide ----
    // WebBrowserHelp fills TabSheetHelp; the guide is built anew each time
    // the tab is shown. Both are made with the page when first used.
    BuiltOnFirstUse<TWebBrowser> WebBrowserHelp;
    // The picture column beside the page: captions and pictures of the
    // window's own parts, placed from SystemInfo.HelpTop down.
    BuiltOnFirstUse<class QScrollArea> ScrollBoxHelp;

    // ---- Grid tools and library tools ----
    // The context menu of the node's grids (DBGridDocs and the detail grids)
    // and the two "表格打印" tool buttons. Every handler checks the user's
    // right itself, as its menu or button does.
    QMenu* PopupMenuDBGrid = nullptr;
    QAction* PopMenuTempFilt = nullptr;         // "复合临时筛选"
    QAction* PopMenuFiltCancel = nullptr;       // "取消筛选"
    QAction* PopMenuRefresh = nullptr;          // "刷新显示"
    QAction* PopMenuSortCancel = nullptr;       // "取消排序"
    QAction* MenuPopItemGridPrint = nullptr;    // "表格信息打印预览"
    QAction* PopMenuGridAndExcel = nullptr;     // "与Excel文件交换数据"
    QAction* MenuDBGridEhExport = nullptr;      // "表格信息另存为..."
    QAction* MenuPopItemGridColSelect = nullptr;  // "列显示临时设置"
    QAction* PopMenuRecordGroup = nullptr;      // "记录分组查询设置"
    QAction* ToolButtonGridToPrint = nullptr;   // "表格打印" of the grid tool bar (Panel10)
    QAction* ToolButtonGridToRep = nullptr;     // "表格打印" of the node tool bar

    // ---- Editors of rules, procedures, filters and field calculators ----
    // Windows in rules/form_sql_cv_set.h, rules/form_post_proc_setup.h,
    // dataview/form_filter_editors.h and dataview/form_cv.h. Every launcher
    // checks the user's right itself, as its menu or button does: the
    // editors are design commands, the compound filter needs open data.
    QMenu* MenuInfoCalc = nullptr;                 // "信息计算" in "信息(&M)"
    QMenu* PopMenuInfoCalc = nullptr;              // "信息计算" in the tree's popup menu
    QMenu* PopMenuGridView = nullptr;              // "表格界面" in the tree's popup menu
    QAction* MenuItemSQLCVSet = nullptr;           // "SQL方式计算与验证设置"
    QAction* PopMenuSQLCVSet = nullptr;            // the same in the tree's popup menu
    QAction* MenuItemCV = nullptr;                 // "信息计算与验证(记录级)(&V)"
    QAction* MenuItemProcSetup = nullptr;          // "触发器设置"
    QAction* PopMenuPostProcSetup = nullptr;       // the same in the tree's popup menu
    QAction* ToolButtonCV = nullptr;               // "触发设定" of ToolBarMainForm
    QAction* SpeedButtonDocRecFilt = nullptr;      // "筛选设置" beside ComboBoxRecordFilt
    QAction* SpeedButtonDocFieldFilt = nullptr;    // "字段显示" beside ComboBoxFieldFilt
    QAction* SpeedButtonFieldOption = nullptr;     // "字段计算" beside ComboBoxFieldsoOption
    class QPushButton* ToolButtonExeTempFilt = nullptr;  // "复合筛选" of the quick filter bar
    bool CoolBarShown = true;              // the tool bar area is shown
    bool CoolBarBands[2] = {true, false};  // its bands that are switched on

    // ---- Commands of the frame that subsystems call (TMainForm implements them) ----
    // Connects a menu item or tool button to its handler and enables it. The
    // handler runs through the application's exception path.
    virtual void ConnectCommand(QAction* item, std::function<void()> handler) = 0;
    // The six main menus MenuInfoMg, MenuInfoDoc, MenuInfoDec, MenuTools,
    // MenuExchange and MemuInput.
    virtual void SetMainMenusEnabled(bool enabled) = 0;
    // Opens the library at `path` (SystemInfo.LibPath already set by the
    // caller). Errors are raised to the caller; a failed opening leaves the
    // program in the closed state.
    virtual void OpenLib(const QString& path) = 0;
    virtual void MenuFileCloseLibClick() = 0;
    // Writes the resource of that type and identifier to the file, replacing
    // it. Known: "SYSDATA" 101, the empty library template.
    virtual void ExtractRes(const QString& resourceType, int resourceId, const QString& fileName) = 0;
    // Shows or hides the main window's commands for the logged-in user.
    virtual void PowerOption() = 0;
    // The opening of "信息(&M)".
    virtual void MenuInfoMgClick() = 0;
    virtual void IniMainForm() = 0;
    virtual void SetKeyboardLayout() = 0;
    // Columns of the open library's first SysOptions row, read again only
    // when the library may have changed since the last read.
    struct SysOptionsValues {
        bool hasRow = false;
        // The requested columns the table does not have.
        QStringList lacking;
        // The requested columns that are not null, by the name asked for.
        QMap<QString, QVariant> values;
    };
    virtual SysOptionsValues ReadSysOptionsRow(const QStringList& columns) = 0;
    // Applies the skin again when it is on with a file (controls created since).
    virtual void ReapplySkin() = 0;
    // The opening of "帮助(&H)": the help-file items for the files beside the
    // executable, the web and mail items from the library's options.
    virtual void MenuHelpClick() = 0;
    virtual void MenuGridAndExcelClick() = 0;
    // Runs a data-exchange group (Remote: of DataExchangeForClient) in its
    // exchange window shown as a progress strip. A stub in
    // core/main_window_hooks.cpp until the exchange windows land.
    virtual void RunExchangeGroup(const QString& Group, bool Remote) = 0;
    virtual void UpdateSQLConstValue(BoundSql& statement) const = 0;
    virtual BoundSql RepSQLPara(const QString& dataSetName, const QString& text) const = 0;
    virtual void RepSQLPara(const QString& dataSetName, BoundSql& statement) const = 0;

    // ---- Hooks of the life cycle, forwarded to the subsystem's controller ----
    // Virtual, so tests can stand in for a subsystem.
    virtual void ToolButtonShowPanelClick();   // the command panel TFormPP
    virtual bool CommandPanelExists() const;
    virtual void FreeToolWindowsAtClose();     // TQuickReportPrv and TFormPP
    // Asks the thread to stop (virtual for tests).
    virtual void TerminateAutoHintThread();
    // Asks the thread to stop, waits until it has ended (serving its calls
    // to the GUI thread meanwhile), frees it and clears AutoHintThread.
    virtual void FreeAutoHintThread();
    // DBGridQRRepTitleClick with its first column (the report list expanded).
    virtual void ExpandReportList();
    // Converts the tree into menus, or undoes it while MenuFile has an image.
    virtual void ToolButtonTreeTranMenuClick();
    // Rebuilds the exchange-group items of "自动交换" and "远程交换".
    virtual void AppendAutoExchMenu();
    // Removes the detail pages of the previous node (virtual for tests).
    virtual void DeleteExistDetailTable();
    // The start-up procedure's parameter window TFormStartParaForm ("初始设置"),
    // modal, owned by `owner`; it fills the ParameterTable ("(主表)") or sets
    // SystemInfo.ParaFormCancelled. Virtual for tests.
    virtual void ShowStartParaForm(QWidget* owner);

    // ---- The subsystems' controllers, installed by the composition root ----
    std::unique_ptr<TreeService> Tree;
    std::unique_ptr<NodeObjectsService> NodeObjects;
    std::unique_ptr<RulesService> Rules;
    std::unique_ptr<DataPageService> DataPage;
    std::unique_ptr<InputDesignService> InputDesign;
    std::unique_ptr<InputWindowsService> InputWindows;
    std::unique_ptr<PanelsService> Panels;
    std::unique_ptr<WebPanesService> WebPanes;
    std::unique_ptr<ReportsService> Reports;
};

// The main window's frame; nullptr while there is none.
MainFrame* MainFormFrame();

// Functions that wire a subsystem's commands into the main window (create its
// controller, connect menu items with ConnectCommand, attach handlers). They
// run in the order of the table the composition root installs
// (app/main_form_setups.cpp), after the controls are built and before
// FormCreate; each subsystem adds its row there.
struct MainFormSetup {
    const char* subsystem;
    void (*setup)(MainFrame& form);
};
void InstallMainFormSetups(const QList<MainFormSetup>& table);
const QList<MainFormSetup>& MainFormSetups();
