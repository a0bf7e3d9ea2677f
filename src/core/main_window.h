#pragma once
// The main window TMainForm (global MainForm): the frame with its menus, the
// tree panel, the page control of the open node, the tool bars and the status
// bar. Its controls and the commands the subsystems call are declared by its
// base MainFrame (core/main_frame.h), which is what every other layer sees;
// this header is for the frame's own files (core/main_window*.cpp) and the
// composition root (app/).
//
// TMainForm holds the frame's life cycle, the library-file, connection-file,
// login, settings, options and help commands, the one-line forwarders of the
// open node's settings to the data module's current node
// (core/current_node.h), and one-line forwarders to the subsystems'
// controllers for the names tests and the program reach on the main window.
#include "core/main_frame.h"
#include "core/grid_style_tree.h"

#include <QIcon>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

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

class TMainForm : public MainFrame {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Life cycle and commands ----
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
    void ConnectCommand(QAction* item, std::function<void()> handler) override;
    // The six main menus MenuInfoMg, MenuInfoDoc, MenuInfoDec, MenuTools,
    // MenuExchange and MemuInput.
    void SetMainMenusEnabled(bool enabled) override;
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

    // ---- Library files and system tables ----
    // Opens the library at `path` (SystemInfo.LibPath already set by the
    // caller). Errors are raised to the caller; a failed opening leaves the
    // program in the closed state.
    void OpenLib(const QString& path) override;
    void MenuFileNewLibClick();
    void MenuFileOpenLibClick();
    void MenuFileCloseLibClick() override;
    void MenuDataZipClick();
    // Writes the resource of that type and identifier to the file, replacing
    // it. Known: "SYSDATA" 101, the empty library template.
    void ExtractRes(const QString& resourceType, int resourceId, const QString& fileName) override;
    // Brings the open library's system tables up to date.
    void UpdateLib();
    // The column type text that recreates an existing field.
    QString FromEToC(const TField* field) const;
    // Removes the system tables from a list of table names.
    void FilterTableNames(QStringList& names) const;
    // The first SysOptions row's column; null when none (virtual for tests).
    virtual QVariant ReadSysOption(const QString& column);
    // Several columns of that row read at once, by column name (a column
    // that is missing or null is left out, so value() reads it null);
    // virtual for tests.
    virtual QMap<QString, QVariant> ReadSysOptions(const QStringList& columns);
    SysOptionsValues ReadSysOptionsRow(const QStringList& columns) override;
    // SysOptions.UpdateID + 1 on the open library (never on a client cache,
    // whose counter names the server state it copies); virtual for tests.
    virtual void AdvanceLibraryChangeCounter();
    // TDataMdl.AppendLog with no item and no detail (virtual for tests).
    virtual void AppendLog(const QString& operation);

    // ---- Connection files ----
    void MenuFileNewdcnClick();
    void MenuFileOpenDcnClick();
    void MenuFileSetServerClick();
    void UptoOtherDBClick();

    // ---- Login, users and rights, the operation log ----
    // Decides who works in the open library: "Admin" without power
    // management, otherwise the login window. Throws EAbort when the login
    // window closed without a login.
    void LoginOption();
    // The reversible scrambler of older stored passwords (its own inverse).
    QString PasswordOption(const QString& Text) const;
    // Shows or hides the main window's commands for the logged-in user.
    void PowerOption() override;
    // The opening of "信息(&M)".
    void MenuInfoMgClick() override;
    // "用户及权限(&P)": the users-and-rights window.
    void MenuUserClick();
    // The operation log viewer.
    void MenuItemUserLogsClick();

    // ---- Main-window settings, skin and input methods ----
    void IniMainForm() override;
    void PopupMenuImePopup();
    void SetKeyboardLayout() override;
    void ImeMenuItemClick(QAction* item);
    void BitBtnLeftClick();
    void BitBtnRightClick();
    void SplitterXMoved();
    void MenuToolBarVisbleClick();
    void MenuShowCaptionClick();
    void MenuViewClick();
    void PopupMenuToolsPopup();
    // Applies the skin again when it is on with a file (controls created since).
    void ReapplySkin() override;

    // ---- Options, about box, tip of the day, help menu and tool launchers ----
    // "选项": the options window, then the auto tasks restarted, the help
    // menu refreshed and the library marked changed.
    void MenuItemOptionsClick();
    // The opening of "帮助(&H)": the help-file items for the files beside the
    // executable, the web and mail items from the library's options.
    void MenuHelpClick() override;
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
    void MenuGridAndExcelClick() override;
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
    void ShowUpdateDatabaseWindow();           // TFormUpdateDatabase, modal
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

    // ---- The tree as the main menu ----
    // Runs a data-exchange group (Remote: of DataExchangeForClient) in its
    // exchange window shown as a progress strip. A stub in
    // core/main_window_hooks.cpp until the exchange windows land.
    void RunExchangeGroup(const QString& Group, bool Remote) override;

    // ---- The open node's settings: one-line forwarders to the data module's current node ----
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
    // The SQL store of the settings trees' nodes, the detail tables, their
    // data-set procedures and the grid styles are the current node's
    // (DataMdl->Node(), core/current_node.h).

    // ---- SQL text routines: core/sql_text.h with the user and the ParameterTable ----
    QString FindParam(const QString& sql, int index) const;
    QString RepString(const QString& s, const QString& oldText, const QString& newText) const;
    void UpdateSQLConstValue(BoundSql& statement) const override;
    BoundSql RepSQLPara(const QString& dataSetName, const QString& text) const override;
    void RepSQLPara(const QString& dataSetName, BoundSql& statement) const override;

    // ---- SQL procedure lists ----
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

    // ---- Editors of rules, procedures, filters and field calculators ----

    // ---- Forwarders to the subsystems' controllers (app/main_form_forwarders.cpp) ----
    // TreeController (tree/tree_controller.h)
    void FindNode(int ID);
    void MainMenuSaveSortIDClick();
    void MenuDelInfoChdDocClick();
    void MenuInfoRenameClick();
    void MenuInsertInfoChdDocClick();
    void MenuInsertInfoChdTypeClick();
    void MenuInsertInfoDocClick();
    void MenuInsertInfoTypeClick();
    void MenuItemClick(QObject* Sender);
    void PopMenuDelInfoDocClick();
    void PopupMenuTreeTemplatePopup();
    void ReadTemplate();
    void TreeTemplateChange(QTreeWidgetItem* Node);
    void TreeTemplateDblClick();
    void TreeTemplateDragDrop(QTreeWidgetItem* Target);
    bool TreeTemplateDragOver(QObject* Source, QTreeWidgetItem* Target) const;
    void TreeTemplateEdited(QTreeWidgetItem* Node, const QString& S);
    // NodeObjectsController (tree/node_objects_controller.h)
    void CommandPanelRule(bool releasePanelButton);
    void DBGridChartTitleClick(class TColumnEh* Column);
    void MenuCurInfoDecClick();
    void MenuInfoEditClick();
    void MenuItemChartRenameClick();
    void MenuItemDeleteChartClick();
    void MenuItemDeleteInputClick();
    void MenuItemDeleteReportClick();
    void MenuItemInputRenameClick();
    void MenuItemNewChartClick();
    void MenuItemNewInputClick();
    void MenuItemNewReportClick();
    void MenuItemReportRenameClick();
    void MenuNewChartClick();
    void MenuSaveChartToClick();
    void MenuSaveInputToClick();
    void MenuSaveQrepToClick();
    void NodeUserPower();
    void Panel9Resize();
    void PopupMenuItemInputFormClick(QAction* Sender);
    void PopupMenuPrintRptPopup();
    void PopupMenuReportPopup();
    void SpeedButtonInputDesignClick();
    void SpeedButtonModeInputClick();
    void SpeedButtonQRepDispClick();
    void Splitter7Moved();
    // RulesController (rules/rules_controller.h)
    void FreeAutoExes();
    void IniAutoExes();
    void RestartAutoTasks();
    void RunOperationTreeGroup(const QString& Group, const QString& LogDetail);
    void StatusBarMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void TimerTimer();
    // DataPageController (dataview/data_page_controller.h)
    void BitBtnFiltCancelClick();
    void BitBtnInputHelpClick();
    void BitBtnSortCancelClick();
    void ButtonExeFiltClick();
    void ChangeTableClick();
    void ComboBoxFieldChange();
    void ComboBoxFieldDropDown();
    void ComboBoxFieldFiltChange();
    void ComboBoxFieldFiltClick();
    void ComboBoxFieldFiltDropDown();
    void ComboBoxFieldsoOptionClick();
    void ComboBoxFieldsoOptionDropDown();
    void ComboBoxRecordFiltClick();
    void ComboBoxRecordFiltDropDown();
    void ComboBoxVariableDropDown();
    int CurrentNodeId() const;
    void DBGridDocsDblClick();
    void DBGridDocsEnter();
    void DBGridDocsTitleClick(class TColumnEh* Column);
    void DBGridSelCellClick();
    void DelSheet(const QString& T);
    void DetailGridDocsKeyDown(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridDocsMouseUp(TDBGridEh* Grid, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DetailGridEnter(TDBGridEh* Grid);
    void DetailGridKeyUp(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridSelCellClick();
    void DetailGridSelDataChange();
    void DetailGridSelFilt(const QString& Text);
    TDBGridEh* GetCurDetailTablesDBGrid(const QString& T) const;
    QString GridViewName() const;
    void MenuCurNodeInfoClick();
    void MenuDBGridEhExportClick();
    void MenuDetailTableClick();
    void MenuExeSQLClick();
    void MenuItemChangeDataSourceClick();
    void PopMainMenuSaveParaToClick();
    void PopMenuParaFormClick();
    void PopMenuParaFormDeleteClick();
    void PopupMenuDBGridPopup(TDBGridEh* Grid = nullptr);
    void SetDBGridProList();
    void SetProcAndEvent(TDBGridEh* Grid);
    void ToolButtonFiltFormClick();
    void ToolButtonGridSetClick();
    void ToolButtonGridToPrintClick();
    void UpdateDocTable();
    // InputWindowsController (inputwindow/input_windows_controller.h)
    void MenuModeInputClick(QObject* Sender = nullptr);
    // PanelsController (params/panels_controller.h)
    void FreeCommandPanel();
    void MenuPanelDClick();
    void TabSheetPPShow();
    // WebPanesController (params/web_panes_controller.h)
    void AddPageAsNode(bool AsChild, const QString& URL, const QString& Title);
    bool CoolBarBandVisible(int Band) const;
    void SetCoolBarBandVisible(int Band, bool Visible);
    void ToolBarShow();
    void ToolButtonBackClick();
    void ToolButtonFavoritesClick();
    void ToolButtonForwardClick();
    void ToolButtonGoURLClick();
    void ToolButtonPrintClick();
    void ToolButtonStopClick();
    void ToolButtonreRreshClick();
    int URLOptions(const QString& Text);
    void UpdateNodeFromPage(const QString& URL, const QString& Title);
    void WebBrowserDocumentComplete(TWebBrowser* Sender, const QString& URL);
    // ReportsController (reports/reports_controller.h)
    void MenuInfoDocShowClick();
    void MenuItemPrintAllClick();
    void ToolButtonGridToRepClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildClientArea();
    QMdiArea* ensureMdiArea();
    void connectCoreCommands();
    void buildOutAppMenu();
    void applyHelpItemRules();
    void applyServersPage();
    void applyFileAssociations();
    // Leaves the program in the closed state after a failed opening.
    void enterClosedStateAfterFailure();
    // Leaving a library (closing it or opening another over it): when its
    // definitions changed since it was opened, its change counter advances.
    void RecordLibraryChanges();
    // Reopens a library after compaction (or a refused one).
    void reopenAfterCompaction(const QString& libPath, bool turnBackMenus);
    // Empties the status bar of what a closed library left there.
    void clearStatusBar();

    // The SysOptions row as last read (every column that is not null, by
    // its case-folded name) and the state of the library's data then:
    // while nothing has changed the row is not read again.
    struct SysOptionsRow {
        QPointer<QObject> connection;
        std::array<qint64, 4> stamp{};
        QMap<QString, QVariant> values;  // the columns that are not null, by case-folded name
        QSet<QString> columns;           // every column of the table, case-folded
        bool hasRow = false;
    };
    std::optional<SysOptionsRow> sysOptionsRow_;
    QPointer<QObject> sysOptionsWatched_;  // the connection whose closing forgets the row

    // The main window's own state.
    QString lastOpenLibName_;  // the open dialog's file name of its previous use
    bool shown_ = false;
    bool destroyed_ = false;
    QList<QAction*> outAppItems_;
};

// Wires the layout handlers of the main-window settings (core/main_window_settings.cpp).
void SetupSettingsCommands(MainFrame& form);

extern TMainForm* MainForm;
// The icon of the application and the main window (from "Default.Ico" or the library's icon).
extern QIcon AppIcon;
// The program's own icon: the application's icon before a library or
// "Default.Ico" replaced it. The last fallback of a library's icon.
const QIcon& ProgramIcon();