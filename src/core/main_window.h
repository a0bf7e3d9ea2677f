#pragma once
// The main window TMainForm (global MainForm): the MDI frame with the menus,
// the tree panel, the page control of the open node, the toolbar and the
// status bar.
//
// This is the one declaration of TMainForm. Its methods are defined in the
// folder of the subsystem they belong to (core/main_window.cpp holds the life
// cycle and the library-file commands; tree/, rules/, dataview/, ... add their
// own main_window_*.cpp files). Declarations are grouped by subsystem, each
// group under one "// ---- ... ----" line naming the files that define it.
//
// Controls are public members named as the system names them; menu items and
// tool buttons are QActions whose objectName is that name, so
// FindMenuItem("MenuFileNewLib") finds them too. State that only one
// subsystem uses lives in a struct declared in that subsystem's header
// (tree/tree_state.h, dataview/data_view_state.h, ...), held here through a
// pointer and created and freed with the window, so a change inside one
// subsystem does not rebuild the others.
//
// Layout: the central widget holds the splitter SplitterX with the tree panel
// Panel1 (TreeTemplate) on one side and the client side on the other; the
// client side holds the page control PageControlPaD (shown while a library is
// open) and the MDI area MdiArea (the frame's client area while none is).
#include "platform/skin/skin_data.h"
#include "core/grid_style_tree.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QRect;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class DetailTableTree;
class TDBGridEh;
class TDBMemo;
class TDBNavigator;
class TDataSet;
class TDataSource;
class TField;
class TTreeNode;
class TTreeView;
class TWebBrowser;
struct BoundSql;
struct NodeSqlAccess;
struct TDrawColumnCellInfo;
// Subsystem state (each declared in its subsystem's header).
struct TreeState;
struct DataViewState;
class ChartService;
class ExchangeService;
class DocsService;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Frame controls and the main tool bar (core/main_window.cpp) ----
    QMdiArea* MdiArea = nullptr;          // the frame's client area (hidden while the pages show and it holds no window; show it when adding one)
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
    QToolBar* ToolBarWeb = nullptr;       // web toolbar (second band)
    QStatusBar* StatusBar = nullptr;

    // Tool buttons of ToolBarMainForm.
    QAction* ToolButtonTreeTranMenu = nullptr;  // "菜单转化"
    QAction* ToolButtonShowPanel = nullptr;     // command panel
    QAction* ToolButtonSQLTree = nullptr;       // "信息处理"
    QAction* ToolButtonime = nullptr;           // "选输入法"
    QMenu* PopupMenuIme = nullptr;              // drop-down of ToolButtonime
    QMenu* PopupMenuTools = nullptr;            // context menu of the tool bar area
    QAction* MenuShowCaption = nullptr;         // "显示按钮标题" in PopupMenuTools

    // ---- Main menu: the top-level menus, then their items in menu order (core/main_window.cpp) ----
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


    // ---- Life cycle and commands (core/main_window.cpp) ----
    void FormCreate();
    void FormShow();
    void FormActivate();
    // Returns false when the closing was refused.
    bool FormClose();
    void FormDestroy();

    void UserUserMode();
    // Runs the command of an "OutApp.oap" item; anything but a menu item is ignored.
    void AppOutExe(QObject* sender);
    // The application's exception handler while "OutApp.oap" exists.
    void AppException(const QString& message);
    void MenuFileQuitClick();
    void ToolBarMainFormEndDock();

    // Connects a menu item or tool button to its handler and enables it. The
    // handler runs through the application's exception path.
    void ConnectCommand(QAction* item, std::function<void()> handler);

    // The six main menus MenuInfoMg, MenuInfoDoc, MenuInfoDec, MenuTools,
    // MenuExchange and MemuInput.
    void SetMainMenusEnabled(bool enabled);
    // The items built from "OutApp.oap" (in order).
    QList<QAction*> OutAppItems() const;
    // A menu item or tool button by its name, nullptr when none.
    QAction* FindMenuItem(const QString& name) const;
    // The tool bar area CoolBar: all tool bars of the main window.
    bool CoolBarVisible() const;
    void SetCoolBarVisible(bool visible);

    // Opens the start library when the window first shows; true when one was opened.
    bool OpenStartLibrary();
    // After the start library opened: group menus, layout, menu conversion,
    // the six main menus enabled.
    void AfterLibraryOpened(bool applyMenuConversion);

    // ---- Library files and system tables (core/main_window_lib.cpp) ----
    // Opens the library at `path` (SystemInfo.LibPath already set by the
    // caller). Errors are raised to the caller; a failed opening leaves the
    // program in the closed state.
    virtual void OpenLib(const QString& path);
    void MenuFileNewLibClick();
    void MenuFileOpenLibClick();
    virtual void MenuFileCloseLibClick();
    void MenuDataZipClick();
    // Writes the resource of that type and identifier to the file, replacing
    // it. Known: "SYSDATA" 101, the empty library template.
    void ExtractRes(const QString& resourceType, int resourceId, const QString& fileName);
    // Brings the open library's system tables up to date.
    void UpdateLib();
    // The column type text that recreates an existing field.
    QString FromEToC(const TField* field) const;
    // Removes the system tables from a list of table names.
    void FilterTableNames(QStringList& names) const;

    // The first SysOptions row's column; null when none (virtual for tests).
    virtual QVariant ReadSysOption(const QString& column);
    // SysOptions.UpdateID + 1 on the open library (never on a client cache,
    // whose counter names the server state it copies); virtual for tests.
    virtual void AdvanceLibraryChangeCounter();
    // TDataMdl.AppendLog with no item and no detail (virtual for tests).
    virtual void AppendLog(const QString& operation);

    // ---- Connection files (core/main_window.cpp) ----
    void MenuFileNewdcnClick();
    void MenuFileOpenDcnClick();
    void MenuFileSetServerClick();
    void UptoOtherDBClick();

    // ---- Login, users and rights, the operation log (core/main_window_login.cpp, core/form_users_logs.cpp) ----
    // Decides who works in the open library: "Admin" without power
    // management, otherwise the login window. Throws EAbort when the login
    // window closed without a login.
    void LoginOption();
    // The reversible scrambler of older stored passwords (its own inverse).
    QString PasswordOption(const QString& Text) const;
    // Shows or hides the main window's commands for the logged-in user.
    void PowerOption();
    // The opening of "信息(&M)".
    void MenuInfoMgClick();
    // "用户及权限(&P)": the users-and-rights window.
    void MenuUserClick();
    // The operation log viewer.
    void MenuItemUserLogsClick();

    // ---- Main-window settings, skin and input methods (core/main_window_settings.cpp) ----
    virtual void IniMainForm();
    void PopupMenuImePopup();
    void SetKeyboardLayout();
    void ImeMenuItemClick(QAction* item);
    void BitBtnLeftClick();
    void BitBtnRightClick();
    void SplitterXMoved();
    void MenuToolBarVisbleClick();
    void MenuShowCaptionClick();
    void MenuViewClick();
    void PopupMenuToolsPopup();
    // The window skin (SysOptions.SkinStyle, a ".skn" file beside the executable).
    TSkinData SkinData;
    // Applies the skin again when it is on with a file (controls created since).
    void ReapplySkin();

    // ---- Options, about box, tip of the day, help menu and tool launchers (core/main_window_tools.cpp; windows core/form_options.h, core/form_about.h, core/form_day_hint.h) ----
    // Every launcher checks the user's right itself, whatever shows its command.
    // Property of a help item that the start-up rules hid (FormCreate): the
    // help menu's refresh leaves such an item hidden.
    static constexpr const char* kHiddenAtStart = "HiddenAtStart";
    // "选项": the options window, then the auto tasks restarted, the help
    // menu refreshed and the library marked changed.
    void MenuItemOptionsClick();
    // The opening of "帮助(&H)": the help-file items for the files beside the
    // executable, the web and mail items from the library's options.
    void MenuHelpClick();
    void MenuHelpSystemClick();       // "系统帮助(&S)": "SysHelp.CHM"
    void MenuOperationHelpClick();    // "业务帮助(&O)": "Operation.CHM"
    void MenuNetHelpClickEx();        // the web item: the library's web address
    void MenuLinkeUsClick();          // the mail item: a mail to the library's address
    void MemuAboutClick();            // "关于(&A)"
    void MenuDayHintClick();          // "日积月累(&D)", modal
    // The tip of the day at start-up, not blocking (FormShow has checked the
    // registry flag and "DayHint.txt").
    virtual void ShowDayHintAtStart();
    // Launchers of other subsystems' tool windows.
    void MenuTableExPortClick();
    void MenuTableImPortClick();
    void TableExchangeClick();
    void MenuDataBakAndResClick();
    void MenuGridAndExcelClick();
    void MenuautoExchangeSetupClick();
    void MenuautoExchangeClientSetupClick();
    void MenuItemSystemGraphClick();
    void MenuItemSystemInfoDocClick();

    // ---- Hooks the life cycle calls, stubs in core/main_window_hooks.cpp until their subsystem defines them ----
    // Virtual ones let tests stand in for subsystems that are not there. The
    // subsystem that builds one deletes its stub there and defines it in its
    // own folder (moving the declaration into its own group).
    virtual void DataModuleTableSave();                     // TDataMdl.TableSave
    // Tool windows.
    virtual void OfferBackupAtClose();         // TFormBakAndRes with the restore buttons hidden
    virtual void ToolButtonShowPanelClick();   // the command panel TFormPP
    virtual bool CommandPanelExists() const;
    void AlignCommandPanelToBottom();          // PPType 4
    virtual void FreeToolWindowsAtClose();     // TQuickReportPrv and TFormPP
    void FreeCommandPanel();                 // TFormPP freed, its global cleared, ToolButtonShowPanel released
    void ShowUpdateDatabaseWindow();           // TFormUpdateDatabase, modal
    // Its designer TFormStartParaDesign ("查询窗口设计"), modal, working on the
    // options window's SysOptions row and procedure text.
    void ShowStartParaDesign(class TFormOptions& options);
    // Tool windows of the launchers, each modal unless noted.
    void ShowFormExport();                // TFormExport "信息导出", not modal
    void ShowFormImport();                // TFormImport "信息导入", not modal
    void ShowFormImportTable();           // TFormImportTable "信息表交换"
    void ShowFormBakAndRes();             // TFormBakAndRes "数据备份和恢复"
    void ShowFormGridAndExcel();          // TFormGridAndExcel "与Excel文件交换数据"
    void ShowFormDataExchange();          // TFormDataExchange "数据交换"
    void ShowFormDataExchangeForClient(); // TFormDataExchangeForClient "远程自动数据交换"
    void ShowFormGraph();                 // TFormGraph "系统流程图", not modal
    void ShowFormMadeDoc();               // TFormMadeDoc "创建系统信息文档"
    // The scanner.
    void ShutdownScanner();
    // Services of the subsystems above the frame (core/subsystem_services.h),
    // installed by their setup functions; empty until a subsystem is built,
    // when the commands above leave a status-bar note instead.
    std::unique_ptr<ChartService> Charts;
    std::unique_ptr<ExchangeService> Exchange;
    std::unique_ptr<DocsService> Docs;

    // ---- Input windows (inputwindow/main_window_input.cpp) ----
    // The one command that opens the current InputType row of the node in the
    // input window (menu, object lists, grid double clicks, command panels).
    void MenuModeInputClick(QObject* Sender = nullptr);

    // ---- Reports (reports/main_window_reports.cpp; the run-time reports in reports/report_runner.h, the temporary grid report in reports/report_temp.h) ----
    // The one command that opens the current report row of the node in the
    // preview window (menus, the report list, tool buttons, command links):
    // checks the right and the stored report, then shows it; returns when
    // the preview window has closed.
    void MenuInfoDocShowClick();
    // "打印所有记录": the current report printed once for every master record.
    void MenuItemPrintAllClick();
    // "表格打印" / "根据当前表格生成报表": the temporary report of the master grid.
    void ToolButtonGridToRepClick();
    // The main window's activation brings an open input window and then an
    // open report preview to the front.
    void BringInputAndReportWindowsToFront();

    // ---- Operation trees (rules/form_account.h) ----
    // "运算树信息增强处理(&H)" and "信息处理": the operation-tree window, modal.
    // (RunOperationTreeGroup, declared with the tree as menus, is defined there too.)
    void MenuFieldOptionTreeClick();

    // ---- Auto tasks (rules/main_window_auto_tasks.cpp, rules/auto_tasks.h, hint window rules/form_auto_hints.h) ----
    // Blinks status panel 0 while counted hints exist (1000 ms, off at start).
    QTimer* Timer = nullptr;
    // Loads AutoExes from table AutoExe for the current user; a running
    // thread is stopped and joined first.
    void IniAutoExes();
    // Stops the thread, reloads the tasks and starts a new thread when at
    // least one task is loaded (library opening, after the options window).
    void RestartAutoTasks();
    // Asks the thread to stop (virtual for tests).
    virtual void TerminateAutoHintThread();
    // Asks the thread to stop, waits until it has ended (serving its calls
    // to the GUI thread meanwhile), frees it and clears AutoHintThread.
    virtual void FreeAutoHintThread();
    // Frees the loaded tasks (the thread first, when one runs).
    void FreeAutoExes();
    // One tick of the blinking.
    void TimerTimer();
    // Draws panel 0 of the status bar (its icon, then its text).
    void StatusBarDrawPanel(class QPainter& Canvas, int Panel, const QRect& Rect);
    // A click into panel 0 opens the hint window.
    void StatusBarMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // ---- Information tree (tree/main_window_tree.cpp, tree/node_selection.cpp) ----
    // Items hold the node's ID (column 0, Qt::UserRole) and its image index
    // (Qt::UserRole + 1) and selected index (Qt::UserRole + 2).
    void ReadTemplate();
    void ReadChildNode(QTreeWidgetItem* Node);
    void FindNode(int ID);
    void SpeedButtonLeftVisibleClick();
    void TreeTemplateDblClick();
    // Left press on the selected node: reopens a closed SQL node.
    void TreeTemplateLeftPress(QTreeWidgetItem* Node);
    void TreeTemplateChanging(QTreeWidgetItem* Node, bool& AllowChange);
    void TreeTemplateChange(QTreeWidgetItem* Node);
    // The tree subsystem's own state (tree/tree_state.h).
    std::unique_ptr<TreeState> treeState;

    // ---- Node editing (tree/main_window_node_edit.cpp) ----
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
    void MenuInsertInfoTypeClick();
    void MenuInsertInfoChdTypeClick();
    void MenuInsertInfoDocClick();
    void MenuInsertInfoChdDocClick();
    // Starts editing the selected node's text in place.
    void MenuInfoRenameClick();
    // The end of an in-place edit with its new text: writes Name.
    void TreeTemplateEdited(QTreeWidgetItem* Node, const QString& S);
    void PopMenuDelInfoDocClick();
    void MenuDelInfoChdDocClick();
    // Deletes the rows of Node and of everything below it.
    void DelRecWithNode(QTreeWidgetItem* Node);
    // Whether a drag from Source may be dropped on Target (nullptr: empty space).
    bool TreeTemplateDragOver(QObject* Source, QTreeWidgetItem* Target) const;
    // Moves the selected node to be the last child of Target (top level when
    // nullptr); a drop on the node itself or below it changes nothing.
    void TreeTemplateDragDrop(QTreeWidgetItem* Target);
    void MainMenuSaveSortIDClick();
    void SetAllNodeSortID();
    void PopupMenuTreeTemplatePopup();

    // ---- Input windows, reports and charts of a node (tree/main_window_node_objects.cpp, kinds in tree/node_objects.h) ----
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

    // Open the current chart (the input window's and the report's commands,
    // MenuModeInputClick and MenuInfoDocShowClick, are declared with their
    // subsystems).
    void MenuCurInfoDecClick();
    // Design the current object (a node without one gets a new one).
    void SpeedButtonInputDesignClick();
    void MenuInfoEditClick();
    void MenuNewChartClick();
    void MenuItemNewInputClick();
    void MenuItemInputRenameClick();
    void MenuItemDeleteInputClick();
    void MenuItemNewReportClick();
    void MenuItemReportRenameClick();
    void MenuItemDeleteReportClick();
    void MenuItemNewChartClick();
    void MenuItemChartRenameClick();
    void MenuItemDeleteChartClick();
    // Copy the current object to other nodes.
    void MenuSaveInputToClick();
    void MenuSaveQrepToClick();
    void MenuSaveChartToClick();
    // The tool buttons: a choice menu for several objects, else the opening.
    void SpeedButtonModeInputClick();
    void SpeedButtonQRepDispClick();
    void SpeedButtonQRChartClick();
    void PopupMenuInputFormPopup();
    void PopupMenuPrintRptPopup();
    void PopupMenuChartFormPopup();
    void PopupMenuItemInputFormClick(QAction* Sender);
    void PopupMenuItemPrintRptClick(QAction* Sender);
    void PopupMenuItemChartFormClick(QAction* Sender);
    // The list popups and the lists' layout.
    void PopupMenuInputModePopup();
    void PopupMenuReportPopup();
    void PopupMenuChartPopup();
    void DBGridInputTypeTitleClick(class TColumnEh* Column);
    void DBGridQRRepTitleClick(class TColumnEh* Column);
    void DBGridChartTitleClick(class TColumnEh* Column);
    void Panel9Resize();
    void Splitter7Moved();
    // DBGridQRRepTitleClick with its first column (the report list expanded).
    virtual void ExpandReportList();
    // Applies the current node's rights to the grid and the open commands.
    void NodeUserPower();
    // When the command panel's page is shown in the page control (placements
    // 0 and 5), the data page is shown instead; with `releasePanelButton`
    // the command-panel button is released as well.
    void CommandPanelRule(bool releasePanelButton);
    // The windows these commands open that later subsystems build; each is a
    // stub in core/main_window_hooks.cpp until its subsystem lands.
    void ShowFormInputDesign();      // TFormInputDesign for the current TableInputType row
    void ShowFormQRDesign();         // TFormQRDesign for the current TableQRep row
    void ShowFormSaveAs();           // TFormSaveAs with SystemInfo.SaveAsKind set (dataview/main_window_node_settings.cpp)

    // ---- The tree as the main menu (tree/main_window_tree_menu.cpp) ----
    // Converts the tree into menus, or undoes it while MenuFile has an image.
    virtual void ToolButtonTreeTranMenuClick();
    // Rebuilds the exchange-group items of "自动交换" and "远程交换".
    virtual void AppendAutoExchMenu();
    // Adds the menu items of Node and of every node after it in tree order.
    void TreeSearch(QTreeWidgetItem* Node);
    // The click of a generated item: by its name it selects a node, opens an
    // object or runs a processing or exchange group.
    void MenuItemClick(QObject* Sender);
    // Runs an operation-tree group in TFormAccount shown as a progress strip
    // (RunProcessingGroup in rules/form_account.h, the name compared
    // exactly); a found group is logged with LogDetail when
    // SystemInfo.SQLAccount is set.
    void RunOperationTreeGroup(const QString& Group, const QString& LogDetail);
    // Runs a data-exchange group (Remote: of DataExchangeForClient) in its
    // exchange window shown as a progress strip. A stub in
    // core/main_window_hooks.cpp until the exchange windows land.
    void RunExchangeGroup(const QString& Group, bool Remote);

    // ---- The open node's settings: one-line forwarders to the data module's
    // current node (core/current_node.h; core/main_window_node_settings.cpp) ----
    // The hidden tree views holding the open node's settings (stored in the
    // Template columns DetailTable, TreeDBGridPro and InputHlp of the current
    // node) and its rule lines; nullptr and empty while there is no data
    // module.
    TTreeView* TreeViewDetailTable() const;
    TTreeView* TreeDBGridPro() const;
    TTreeView* TreeInputHelp() const;
    QStringList CalcRuleLines() const;
    QStringList ValidRuleLines() const;

    // Loads a tree from its column of the current Template row (clears it
    // first; a NULL column leaves it empty). The detail-table tree lets a read
    // failure reach the caller; the other two keep what could be read. A tree
    // that could not be read is never saved over its column.
    void LoadNodeSettingsTree(TTreeView* tree);
    void LoadNodeSettingsTrees();
    // A settings dialog starts editing: SQLList changes are staged from now on.
    void BeginNodeSettingsEdit();
    // The dialog's OK: writes the staged SQLList changes and the whole tree
    // into its column in one transaction. Returns false (after a warning, with
    // nothing written) when the tree could not be read when it was loaded.
    bool SaveNodeSettingsTree(TTreeView* tree);
    // The dialog's Cancel: the staged SQLList changes are dropped.
    void CancelNodeSettingsEdit();
    // The SQL store over tree nodes.
    void SetNodeSQL(TTreeNode* Node, const QString& SQL);
    QString GetNodeSQL(TTreeNode* Node);
    void DelNodeSQL(TTreeNode* Node);

    // Detail tables.
    TTreeNode* GetNodeOfTableORSQL(const QString& T);
    void AddDetailTables(const QString& T);
    void DeleteDetailTables(const QString& T);
    int GetCurDetailTablesCount();
    QString GetCurDetailTablesName(int Index);
    void SetCurDetailTablesName(int Index, const QString& Name);
    QString GetCurDetailTablesFieldName(const QString& T, int Index);
    void AddCurDetailTablesFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesFieldName(const QString& T, const QString& Field);
    int GetCurDetailTablesFieldsCount(const QString& T);
    QString GetCurDetailTablesConnectionString(const QString& T);
    void SetCurDetailTablesConnectionString(const QString& T, const QString& Value);
    QString GetCurDetailTablesIndexFieldNames(const QString& T);
    void SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value);
    QString GetCurDetailTablesMasterFields(const QString& T);
    void SetCurDetailTablesMasterFields(const QString& T, const QString& Value);
    QString GetCurDetailTablesMasterTable(const QString& T);
    void SetCurDetailTablesMasterTable(const QString& T, const QString& Value);
    QString GetCurDetailTablesPageCaption(const QString& T);
    void SetCurDetailTablesPageCaption(const QString& T, const QString& Caption);
    int GetCurDetailTablesRCCount(const QString& T);
    int GetCurDetailTablesRVCount(const QString& T);
    QString GetCurDetailTablesRCString(const QString& T, int Index);
    QString GetCurDetailTablesRVString(const QString& T, int Index);
    void AddCurDetailTablesRCString(const QString& T, const QString& Text);
    void AddCurDetailTablesRVString(const QString& T, const QString& Text);
    void SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index);
    void SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index);
    void DelCurDetailTablesRCString(const QString& T, int Index);
    void DelCurDetailTablesRVString(const QString& T, int Index);
    bool GetCurDetailTablesReadOnly(const QString& T);
    void SetCurDetailTablesReadOnly(const QString& T, bool Value);
    bool GetCurDetailTablesVisible(const QString& T);
    void SetCurDetailTablesVisible(const QString& T, bool Value);
    bool GetCurDetailTablesAutoMDO(const QString& T);
    void SetCurDetailTablesAutoMDO(const QString& T, bool Value);
    int GetCurDetailTablesSelectHelpFieldsCount(const QString& T);
    QString GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index);
    void AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field);
    int GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field);
    QString GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, int Index);
    void AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, const QString& Item);
    int GetCurDetailTablesInputHelpFieldsCount(const QString& T);
    QString GetCurDetailTablesInputHelpFieldName(const QString& T, int Index);
    void AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field);
    void SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field, const QString& Source);
    QString GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field);
    void SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field, const QString& HelpField);
    int GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, int Index);
    void AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, const QString& Name);
    int GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, int Index);
    void AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, const QString& Name);
    QString GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField);
    void AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField, const QString& ByField);
    bool GetCurDetailTablesDBNavigatorHave(const QString& T);
    void SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value);
    bool GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button);
    void SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value);

    // Data-set procedures of detail tables.
    void SetCurDetailTablesBeforePostProc(const QString& T, const QString& SQL, const QString& Fields,
                                          const QStringList& RefreshList);
    void SetCurDetailTablesAfterPostProc(const QString& T, const QString& SQL, const QString& Fields,
                                         const QStringList& RefreshList);
    void SetCurDetailTablesBeforeDeleteProc(const QString& T, const QString& SQL, const QStringList& RefreshList);
    void SetCurDetailTablesBeforeOpenProc(const QString& T, const QString& SQL);
    void SetCurDetailTablesAfterCloseProc(const QString& T, const QString& SQL);
    QString GetCurDetailTablesBeforePostProc(const QString& T);
    QString GetCurDetailTablesAfterPostProc(const QString& T);
    QString GetCurDetailTablesBeforeDeleteProc(const QString& T);
    QString GetCurDetailTablesBeforeOpenProc(const QString& T);
    QString GetCurDetailTablesAfterCloseProc(const QString& T);
    QString GetCurDetailTablesBeforePostFields(const QString& T);
    QString GetCurDetailTablesAfterPostFields(const QString& T);
    QString GetCurDetailTablesBeforePostRefrshData(const QString& T);
    QString GetCurDetailTablesAfterPostRefrshData(const QString& T);
    QString GetCurDetailTablesBeforeDeleteRefrshData(const QString& T);
    void DelCurDetailTablesBeforePostProc(const QString& T);
    void DelCurDetailTablesAfterPostProc(const QString& T);
    void DelCurDetailTablesBeforeDeleteProc(const QString& T);
    void DelCurDetailTablesBeforeOpenProc(const QString& T);
    void DelCurDetailTablesAfterCloseProc(const QString& T);

    // Grid styles: the finders and one Set/Get pair per setting of
    // core/grid_style_keys.h (SetMainDBGridColor, GetMainDBGridColsWidth,
    // GetMainDBGridColsFootersValueType, ...).
    TTreeNode* GetMainDBGridProNodeForUpdate(const QString& T, const QString& GridViewName, const QString& PropName);
    TTreeNode* GetMainDBGridProNodeForRead(const QString& T, const QString& GridViewName, const QString& PropName) const;
    TTreeNode* GetMainDBGridColsProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                 const QString& FieldName, const QString& PropName);
    TTreeNode* GetMainDBGridColsProNodeForRead(const QString& T, const QString& GridViewName,
                                               const QString& FieldName, const QString& PropName) const;
    QELOR_GRID_SETTINGS(QELOR_GRID_DECLARE)
    QELOR_GRID_COL_SETTINGS(QELOR_GRID_COL_DECLARE)
    QELOR_GRID_FOOTER_SETTINGS(QELOR_GRID_FOOTER_DECLARE)

    // ---- SQL text routines (rules/main_window_sql.cpp): core/sql_text.h with the user and the ParameterTable ----
    QString FindParam(const QString& sql, int index) const;
    QString RepString(const QString& s, const QString& oldText, const QString& newText) const;
    void UpdateSQLConstValue(BoundSql& statement) const;
    BoundSql RepSQLPara(const QString& dataSetName, const QString& text) const;
    void RepSQLPara(const QString& dataSetName, BoundSql& statement) const;

    // ---- SQL procedure lists (rules/main_window_sql_proc.cpp) ----
    // Runs a list on the library connection, asking for its markers.
    void ExeSQLProcList(const QString& List);
    void ExeSQLProc(const QString& Statement);
    // Shows a message (a failed open or close procedure) in the node-information pane.
    void ShowErrorMessage(const QString& Text);
    // Runs a list through Tabledoc (queries opened, commands executed).
    void ExeTableDocSQLProcList(const QString& List);
    void ExeTableDocSQLProc(const QString& Statement);
    // The same for a list whose parameters the caller has bound (RepSQLPara):
    // each statement takes the values of the placeholders it holds.
    void ExeTableDocSQLProcList(const BoundSql& List);
    void ExeTableDocSQLProc(const BoundSql& Statement);

    // ---- Node data page (dataview/main_window_data_page.cpp, dataview/main_window_grid_look.cpp) ----
    // Panel7 holds Splitter3 with, top to bottom: PanelCurNodeInfo (the node hint), Panel10
    // (DBNavigatorDoc and the three tool combos), Splitter2 with the grid
    // area (Splitter8: DBGridDocs | DBMemo; Splitter1: ... above DBGridSel)
    // and PageControlDetailTable. WebBrowser replaces Panel7 for web nodes.
    TDBGridEh* DBGridDocs = nullptr;          // the master grid over Tabledoc
    TDBGridEh* DBGridSel = nullptr;           // the input-help grid
    TDBMemo* DBMemo = nullptr;                // the memo panel (platform/db_controls/db_memo.h)
    QWidget* Panel10 = nullptr;               // navigator and tool combos
    QWidget* PanelCurNodeInfo = nullptr;      // the node-information pane
    QTextEdit* DBMemoCurNodeInfo = nullptr;   // its read-only text: the node hint (CurNodeInfo) or an error
    QSplitter* Splitter3 = nullptr;           // the pane / the rest of the page
    QSplitter* Splitter1 = nullptr;           // grid / input-help grid
    QSplitter* Splitter2 = nullptr;           // master area / detail pages
    QSplitter* Splitter8 = nullptr;           // grid / memo
    QTabWidget* PageControlDetailTable = nullptr;
    QComboBox* ComboBoxRecordFilt = nullptr;
    QComboBox* ComboBoxFieldFilt = nullptr;
    QComboBox* ComboBoxFieldsoOption = nullptr;
    QAction* SpeedButtonTablesEdit = nullptr; // the table designer

    void UpdateDocTable();
    void ReadCV();
    void ReadInputHlp();
    void ReadDBGridPro();
    void ReadSelItems();
    void RefreshDetailTable();
    void ShowAllDetaliTables();
    void ShowDetaliTable(const QString& T);
    void AddSheet(const QString& T);
    void DelSheet(const QString& T);
    void DelteDetaliTable(const QString& T);
    void DeleteAllDetaliTables();
    QString GetControlName(const QString& ClassName, QObject* Owner) const;
    void SetProcAndEvent(TDBGridEh* Grid);
    void GropuShowCheck();
    // The grid and navigator of a detail page, found by the detail table's name.
    TDBGridEh* GetCurDetailTablesDBGrid(const QString& T) const;
    TDBNavigator* GetCurDetailTablesDBNavigator(const QString& T) const;
    // Grid appearance.
    void DBGridReset();
    void DBGridDefSet(TDBGridEh* Grid);
    void SetDBGridProList();
    void SetDBGridPro(const QString& T);
    void DBGridFooterSet(TDBGridEh* Grid, const QString& T, const QString& F);
    // The view name of the grid styles: the field filter's text or "Default".
    QString GridViewName() const;
    // The current node's ID (the filtered TableTemplate row), 0 when none.
    int CurrentNodeId() const;
    // Whether the master grid may be edited by the node's settings and rights.
    bool MasterGridReadOnly() const;
    // Shows an address in the web pane (Panel7 hidden).
    void ShowWebAddress(const QString& address);

    // Removes the detail pages of the previous node (virtual for tests).
    virtual void DeleteExistDetailTable();
    // The data view subsystem's own state (dataview/data_view_state.h).
    std::unique_ptr<DataViewState> dataViewState;

    // ---- Sorting, filters and field calculators (dataview/main_window_filters.cpp) ----
    // The quick filter bar on Panel10, after the three tool combos; the
    // combos there run their drop-down handler when their list opens and
    // their click handler when an item is picked.
    QComboBox* ComboBoxField = nullptr;          // "条件字段": field names of Tabledoc
    QComboBox* ComboBoxRelative = nullptr;       // "条件运算符": "=" ... "Like"
    QComboBox* ComboBoxVariable = nullptr;       // "条件值": editable, with the field's values
    class QPushButton* ButtonExeFilt = nullptr;     // "执行筛选"
    class QPushButton* BitBtnFiltCancel = nullptr;  // "取消筛选"
    class QPushButton* BitBtnSortCancel = nullptr;  // "取消排序"
    void ComboBoxRecordFiltDropDown();
    void ComboBoxRecordFiltClick();
    void ComboBoxFieldFiltDropDown();
    void ComboBoxFieldFiltClick();
    void ComboBoxFieldFiltChange();
    void ComboBoxFieldsoOptionDropDown();
    void ComboBoxFieldsoOptionClick();
    // Sorting by a title click: the master grid on Tabledoc, a detail grid on
    // SystemInfo.CurDataSet.
    void DBGridDocsTitleClick(class TColumnEh* Column);
    void DetailGridDocsTitleClick(class TColumnEh* Column);
    void BitBtnSortCancelClick();
    void BitBtnFiltCancelClick();
    void ComboBoxFieldDropDown();
    void ComboBoxFieldChange();
    void ComboBoxVariableDropDown();
    void ComboBoxVariableKeyDown(int& Key);
    void ButtonExeFiltClick();
    // Builds the quick filter bar on Panel10 and wires the tool combos and the
    // master grid's title clicks (part of building the node data page).
    void buildFilterTools(class QHBoxLayout* bar);

    // ---- Record grouping (dataview/main_window_record_group.cpp, window in dataview/form_tree_group.h) ----
    // GropuShowCheck, declared with the node data page, is defined there as well.
    QAction* MenuItemRecordGroup = nullptr;  // "记录分组查询设置" (in MenuInfoDoc)
    void MenuItemRecordGroupClick();

    // ---- Grid events and input help (dataview/main_window_grid_events.cpp) ----
    // Handlers of DBGridDocs and of the detail grids (the detail twins work
    // on the grid passed, SystemInfo.CurDataSet and SystemInfo.CurDetailTable),
    // the memo panel DBMemo and the input-help list DBGridSel.
    void DBGridDocsEnter();
    void DetailGridEnter(TDBGridEh* Grid);
    void DBGridDocsColEnter();
    void DetailDBGridDocsColEnter(TDBGridEh* Grid);
    void DBGridDocsColExit();
    void DBGridDocsColHelpSet();
    void DetailDBGridDocsColHelpSet(TDBGridEh* Grid);
    // Keys are Qt key codes; a key-down handler setting Key to 0 swallows it.
    void DBGridDocsKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridDocsKeyDown(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift);
    void DBGridDocsKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridKeyUp(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift);
    void DBGridDocsDblClick();
    void DetailGridDocsDblClick(TDBGridEh* Grid);
    void DBGridDocsMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DetailGridDocsMouseUp(TDBGridEh* Grid, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DBGridDrawColumnCell(TDrawColumnCellInfo& Info);
    void DBMemoExit();
    void DBGridSelFilt(const QString& Text);
    void DetailGridSelFilt(const QString& Text);
    void GridSelDataChange();
    void DetailGridSelDataChange();
    void CurEditControlExit();
    void DetailCurEditControlExit();
    void DBGridSelCellClick();
    void DBGridSelKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridSelCellClick();
    void DetailGridSelKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    // Opens the node's current input window (MenuModeInputClick) after a
    // double click in a grid, when it has a design and may be opened.
    void OpenInputWindowFromGrid();
    // Attaches the master grid's and DBGridSel's handlers (once, when the page is built).
    void WireGridEvents();
    // A detail grid got the focus: DetailGridEnter unless the focus only came
    // back with its window.
    void DetailGridEnterByFocus(TDBGridEh* Grid);
    // Attaches a detail grid's handlers (SetProcAndEvent; once per grid).
    void AttachDetailGridEvents(TDBGridEh* Grid);
    // Node opening: with input help the master grid's mouse-up is hooked,
    // without it its typing help is detached as well.
    void HookMasterGridInputHelp(bool hasHelp);

    // ---- Node settings dialogs (dataview/main_window_node_settings.cpp, windows in dataview/) ----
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
    void ChangeTableClick();
    void MenuItemChangeDataSourceClick();
    void PopMenuParaFormClick();
    void PopMenuParaFormDeleteClick();
    void ToolButtonFiltFormClick();
    void MenuDetailTableClick();
    void ToolButtonGridSetClick();
    void BitBtnInputHelpClick();
    void MenuCurNodeInfoClick();
    void PopMainMenuSaveParaToClick();
    // Shows the current node's hint (Template.CurNodeInfo) in PanelCurNodeInfo.
    void ShowCurNodeInfo();
    // Clears the current node's parameter window (Template.ParaForm) after
    // the question; true when it was cleared.
    bool ClearCurrentParaForm();

    // ---- Parameter windows (params/main_window_params.cpp; windows params/para_form.h, params/form_start_para.h) ----
    // The current node's parameter window TFormParaInputForm, modal; built on
    // its first showing and kept until the selected node changes, so a
    // refresh asks again with the values typed last. OK fills the
    // ParameterTable, Cancel sets SystemInfo.ParaFormCancelled.
    void ShowParaInputForm();
    void FreeParaInputForm();
    // The designer window TFormParaInputDesign ("查询窗口设计"), modal.
    void ShowFormParaInputDesign();
    // The start-up procedure's parameter window TFormStartParaForm ("初始设置"),
    // modal, owned by `owner`; it fills the ParameterTable ("(主表)") or sets
    // SystemInfo.ParaFormCancelled. Virtual for tests.
    virtual void ShowStartParaForm(QWidget* owner);

    // ---- Command panels (params/main_window_panels.cpp; windows params/form_pp.h, params/form_pp_design.h) ----
    // ToolButtonShowPanelClick, CommandPanelExists, AlignCommandPanelToBottom
    // and FreeCommandPanel (declared with the hooks above) are defined there too.
    // Puts the library's web page behind the panel window.
    void CreatePPBackGround();
    // "设计操作向导": the panel list TFormPPDesign, modal.
    void MenuPanelDClick();
    // The show handler of TabSheetPP: a hidden panel window becomes visible.
    void TabSheetPPShow();

    // ---- Web panes and the web tool bar (params/main_window_web.cpp, params/main_window_web_bar.cpp) ----
    void NavigateServersPage(const QString& file);
    // WebBrowser lies beneath Panel7 on TabSheetData and shows web nodes and
    // the library's page; WebBrowserServers fills TabSheetServers. Neither
    // starts the browser engine before its first page.
    TWebBrowser* WebBrowser = nullptr;
    TWebBrowser* WebBrowserServers = nullptr;
    // The panes' before-navigate events: Cancel := URLOptions(URL) != 0, so a
    // command link is run instead of being followed.
    void WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel);
    void WebBrowserServersBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel);
    // Runs a command link. Non-zero when Text is one (what follows its first
    // "@", once the library's folder is taken out of it); 0 for an ordinary
    // address, which is left alone.
    int URLOptions(const QString& Text);
    // The same for a link whose fields were filled from a record: "@O" asks
    // before it opens anything.
    int URLOptionsOfRecord(const QString& Text);

    // The web tool bar ToolBarWeb (params/main_window_web_bar.cpp).
    QAction* ToolButtonBack = nullptr;       // "返回上页"
    QAction* ToolButtonForward = nullptr;    // "前进下页"
    QAction* ToolButtonStop = nullptr;       // "停止刷新"
    QAction* ToolButtonreRresh = nullptr;    // "网页刷新"
    QAction* ToolButtonHome = nullptr;       // "起始网页"
    QAction* ToolButtonFavorites = nullptr;  // "收藏本页", drop-down PopupMenuAddType
    QAction* ToolButtonPrint = nullptr;      // "打印本页"
    QComboBox* ComboBoxURL = nullptr;        // the address box; its list lives with the window
    QAction* ToolButtonGoURL = nullptr;      // "转到指定网址"
    QMenu* PopupMenuAddType = nullptr;
    QAction* MenuItemAddSame = nullptr;      // "同当前节点并列"
    QAction* MenuItemAddChild = nullptr;     // "在当前节点之下"
    QAction* MenuItemUpdateCur = nullptr;    // "收藏在当前节点"
    void ToolButtonBackClick();
    void ToolButtonForwardClick();
    void ToolButtonStopClick();
    void ToolButtonreRreshClick();
    void ToolButtonHomeClick();
    void ToolButtonFavoritesClick();
    void ToolButtonPrintClick();
    void MenuItemAddSameClick();
    void MenuItemAddChildClick();
    void MenuItemUpdateCurClick();
    void ToolButtonGoURLClick();
    void ComboBoxURLClick();
    void ComboBoxURLKeyDown(int Key);
    void WebBrowserDocumentComplete(TWebBrowser* Sender, const QString& URL);
    // Keeps a page as a new information node beside (AsChild false) or under
    // the selected node, or as the selected node itself. The menu items pass
    // WebBrowser's address and title.
    void AddPageAsNode(bool AsChild, const QString& URL, const QString& Title);
    void UpdateNodeFromPage(const QString& URL, const QString& Title);
    // The data tool bar (band 0) for every node but a web node whose address
    // is not a command link, which gets the web tool bar (band 1).
    void ToolBarShow();
    // The bands of the tool bar area: a band shows when it is switched on and
    // the area is shown (SetCoolBarVisible).
    bool CoolBarBandVisible(int Band) const;
    void SetCoolBarBandVisible(int Band, bool Visible);

    // ---- Usage guide (params/main_window_usage_guide.cpp, pages in inputwindow/usage_guide.h) ----
    // WebBrowserHelp fills TabSheetHelp; the guide is built anew each time
    // the tab is shown.
    TWebBrowser* WebBrowserHelp = nullptr;
    // The picture column beside the page: captions and pictures of the
    // window's own parts, placed from SystemInfo.HelpTop down.
    class QScrollArea* ScrollBoxHelp = nullptr;
    void TabSheetHelpShow();
    // Appends one item to the picture column: a caption, or a copy of the
    // picture (framed) with the caption to its right.
    void DrawHelp(const QPixmap* Picture, const QString& Caption, bool Bold, int Left);
    // The grid-use rows of the guide, or empty.
    QString GetNodeGridUseInfo();
    // The section "信息处理相关说明:" of the current node, or empty.
    QString GetNodeInfoRFCRVDoc();
    // One calculation rule in words, as HTML.
    QString ExeFunctionStr(const QString& Value, const QString& FieldName);

    // ---- WEB command panel page and the panel view commands (params/main_window_web_panel.cpp, page in params/web_panel_page.h) ----
    // Asks for the file and writes the page of command links.
    void MemuitemCreateWEBPPClick();
    // "显示/隐藏浮动面板" (F8): shows or hides the command panel, creating it
    // when needed; PPType -1 counts as floating. ToolButtonShowPanel is left
    // alone.
    void PopMenuItemPPClick();
    // "显示/隐藏背景面板" (F9): hides the node's data panel and shows the
    // background page, or shows the data panel again.
    void PopMenuItemBackgroundClick();

    // ---- Grid tools and library tools (dataview/main_window_grid_tools.cpp, dataview/main_window_library_tools.cpp) ----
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
    void MenuInfoTableSequenceClick();
    void MenuPopItemGridColSelectClick();
    // The opening of PopupMenuDBGrid on `Grid` (kept as the grid the menu's commands act on).
    void PopupMenuDBGridPopup(TDBGridEh* Grid = nullptr);
    void MenuPopItemGridPrintClick();
    void ToolButtonGridToPrintClick();
    void MenuDBGridEhExportClick();
    // The grid print preview: fit to the page width, in colour, the title above.
    void PrintDBGridEh(TDBGridEh* Grid, const QString& Title);
    // Gives a grid of the node page PopupMenuDBGrid as its context menu.
    void AttachGridPopupMenu(TDBGridEh* Grid);
    // The library tools of the tools menu.
    void MenuExeSQLClick();
    void MenuTablesEditClick();
    void MenuConversionMDBClick();
    // Entry points of windows that other subsystems build (stubs in
    // core/main_window_hooks.cpp until then).
    // MenuGridAndExcelClick, the exchange of grid data with Excel files, is
    // declared with the tool launchers.

    // ---- Editors of rules, procedures, filters and field calculators (rules/main_window_rule_editors.cpp, dataview/main_window_editors.cpp) ----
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
    void MenuItemSQLCVSetClick();       // TFormSQLCVSet
    void PopMenuPostProcSetupClick();   // TFormPostProcSetup
    void MenuInfoTableFiltClick();      // TFormRecFilt
    void MenuInfoTableFieldFieltClick();  // TFormFieldFilt
    void MenuInfoTableFieldOptionClick(); // TFormFieldOption
    void ToolButtonExeTempFiltClick();  // TFormRecFiltTemp
    void ToolButtonCVClick();           // TFormCV

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildClientArea();
    void connectCoreCommands();
    void buildOutAppMenu();
    void applyHelpItemRules();
    void applyServersPage();
    void applyFileAssociations();
    void buildNodeDataPage(QWidget* page);
    void connectTreeEvents();

    // The node settings trees, held by the tree state (core/current_node.cpp).
    void createNodeSettingsTrees();
    void freeNodeSettingsTrees();

    // Leaves the program in the closed state after a failed opening.
    void enterClosedStateAfterFailure();
    // Leaving a library (closing it or opening another over it): when its
    // definitions changed since it was opened, its change counter advances.
    void RecordLibraryChanges();
    // Reopens a library after compaction (or a refused one).
    void reopenAfterCompaction(const QString& libPath, bool turnBackMenus);

    // The main window's own state.
    QString lastOpenLibName_;  // the open dialog's file name of its previous use
    bool shown_ = false;
    bool destroyed_ = false;
    QList<QAction*> outAppItems_;
    bool CoolBarShown = true;              // the tool bar area is shown
    bool CoolBarBands[2] = {true, false};  // its bands that are switched on
};

// Functions that wire a subsystem's commands into the main window (connect
// menu items with ConnectCommand, attach handlers). They run in the order of
// the table the composition root installs (app/main_form_setups.cpp), after
// the controls are built and before FormCreate; each subsystem adds its row
// there.
struct MainFormSetup {
    const char* subsystem;
    void (*setup)(TMainForm& form);
};
void InstallMainFormSetups(const QList<MainFormSetup>& table);
const QList<MainFormSetup>& MainFormSetups();
// Wires the layout handlers of the main-window settings (core/main_window_settings.cpp).
void SetupSettingsCommands(TMainForm& form);

extern TMainForm* MainForm;
// The icon of the application and the main window (from "Default.Ico" or the library's icon).
extern QIcon AppIcon;
// The program's own icon: the application's icon before a library or
// "Default.Ico" replaced it. The last fallback of a library's icon.
const QIcon& ProgramIcon();