#pragma once
// What the layers below a subsystem see of its controller: each interface
// names the few commands of one subsystem that the frame or a lower layer
// calls. The frame holds the controllers through them (MainFrame::Tree,
// MainFrame::DataPage, ...); each subsystem's controller implements its
// interface and the composition root installs it.
#include "core/command_link_origin.h"

#include <QString>

class QObject;
class QWidget;
class TControl;
class TFormOptions;
class TFormParaInputForm;
struct BoundSql;
struct WebNavigationOrigin;


// TreeController (tree/tree_controller.h).
class TreeService {
public:
    virtual ~TreeService() = default;
    // Items hold the node's ID (column 0, Qt::UserRole) and its image index
    // (Qt::UserRole + 1) and selected index (Qt::UserRole + 2).
    virtual void ReadTemplate() = 0;
    virtual void SpeedButtonLeftVisibleClick() = 0;
    // Converts the tree into menus, or undoes it while MenuFile has an image.
    virtual void ToolButtonTreeTranMenuClick() = 0;
    // Rebuilds the exchange-group items of "自动交换" and "远程交换".
    virtual void AppendAutoExchMenu() = 0;
};


// NodeObjectsController (tree/node_objects_controller.h).
class NodeObjectsService {
public:
    virtual ~NodeObjectsService() = default;
    // DBGridQRRepTitleClick with its first column (the report list expanded).
    virtual void ExpandReportList() = 0;
};


// RulesController (rules/rules_controller.h).
class RulesService {
public:
    virtual ~RulesService() = default;
    // Frees the loaded tasks (the thread first, when one runs).
    virtual void FreeAutoExes() = 0;
    // Stops the thread, reloads the tasks and starts a new thread when at
    // least one task is loaded (library opening, after the options window).
    virtual void RestartAutoTasks() = 0;
    // Runs an operation-tree group in TFormAccount shown as a progress strip
    // (RunProcessingGroup in rules/form_account.h, the name compared
    // exactly); a found group is logged with LogDetail when
    // SystemInfo.SQLAccount is set.
    virtual void RunOperationTreeGroup(const QString& Group, const QString& LogDetail) = 0;
    // Asks the thread to stop (virtual for tests).
    virtual void TerminateAutoHintThread() = 0;
    // Asks the thread to stop, waits until it has ended (serving its calls
    // to the GUI thread meanwhile), frees it and clears AutoHintThread.
    virtual void FreeAutoHintThread() = 0;
};


// DataPageController (dataview/data_page_controller.h).
class DataPageService {
public:
    virtual ~DataPageService() = default;
    // The current node's ID (the filtered TableTemplate row), 0 when none.
    virtual int CurrentNodeId() const = 0;
    // Grid appearance.
    virtual void DBGridReset() = 0;
    virtual void DeleteAllDetaliTables() = 0;
    // The view name of the grid styles: the field filter's text or "Default".
    virtual QString GridViewName() const = 0;
    virtual void GropuShowCheck() = 0;
    // Node opening: with input help the master grid's mouse-up is hooked,
    // without it its typing help is detached as well.
    virtual void HookMasterGridInputHelp(bool hasHelp) = 0;
    virtual void ReadCV() = 0;
    virtual void ReadDBGridPro() = 0;
    virtual void ReadInputHlp() = 0;
    virtual void ReadSelItems() = 0;
    virtual void RefreshDetailTable() = 0;
    virtual void SetDBGridProList() = 0;
    // Shows the current node's hint (Template.CurNodeInfo) in PanelCurNodeInfo.
    virtual void ShowCurNodeInfo() = 0;
    virtual void ShowFormSaveAs() = 0;           // TFormSaveAs with SystemInfo.SaveAsKind set (dataview/main_window_node_settings.cpp)
    // Shows an address in the web pane (Panel7 hidden).
    virtual void ShowWebAddress(const QString& address) = 0;
    virtual void UpdateDocTable() = 0;
    // Removes the detail pages of the previous node (virtual for tests).
    virtual void DeleteExistDetailTable() = 0;
    virtual void ToolButtonGridToPrintClick() = 0;
};


// InputDesignController (inputdesign/input_design_controller.h).
class InputDesignService {
public:
    virtual ~InputDesignService() = default;
    // The windows these commands open that later subsystems build; each is a
    // stub in core/main_window_hooks.cpp until its subsystem lands.
    virtual void ShowFormInputDesign() = 0;      // TFormInputDesign for the current TableInputType row
};


// InputWindowsController (inputwindow/input_windows_controller.h).
class InputWindowsService {
public:
    virtual ~InputWindowsService() = default;
    // The one command that opens the current InputType row of the node in the
    // input window (menu, object lists, grid double clicks, command panels).
    virtual void MenuModeInputClick(QObject* Sender = nullptr) = 0;
};


// PanelsController (params/panels_controller.h).
class PanelsService {
public:
    virtual ~PanelsService() = default;
    virtual void AlignCommandPanelToBottom() = 0;          // PPType 4
    virtual void FreeCommandPanel() = 0;                 // TFormPP freed, its global cleared, ToolButtonShowPanel released
    virtual void FreeParaInputForm() = 0;
    // A refresh of the same node keeps its parameter window: it is taken out
    // of the way of the change of node and put back when the change made no
    // new one.
    virtual TFormParaInputForm* DetachParaInputForm() = 0;
    virtual void ReattachParaInputForm(TFormParaInputForm* kept) = 0;
    // The designer window TFormParaInputDesign ("查询窗口设计"), modal.
    virtual void ShowFormParaInputDesign() = 0;
    // The current node's parameter window TFormParaInputForm, modal; built on
    // its first showing and kept until the selected node changes, so a
    // refresh asks again with the values typed last. OK fills the
    // ParameterTable, Cancel sets SystemInfo.ParaFormCancelled.
    virtual void ShowParaInputForm() = 0;
    // Its designer TFormStartParaDesign ("查询窗口设计"), modal, working on the
    // options window's SysOptions row and procedure text.
    virtual void ShowStartParaDesign(class TFormOptions& options) = 0;
    virtual void ToolButtonShowPanelClick() = 0;   // the command panel TFormPP
    virtual bool CommandPanelExists() const = 0;
    // The start-up procedure's parameter window TFormStartParaForm ("初始设置"),
    // modal, owned by `owner`; it fills the ParameterTable ("(主表)") or sets
    // SystemInfo.ParaFormCancelled. Virtual for tests.
    virtual void ShowStartParaForm(QWidget* owner) = 0;
};


// WebPanesController (params/web_panes_controller.h).
class WebPanesService {
public:
    virtual ~WebPanesService() = default;
    // The bands of the tool bar area: a band shows when it is switched on and
    // the area is shown (SetCoolBarVisible).
    virtual bool CoolBarBandVisible(int Band) const = 0;
    // The section "信息处理相关说明:" of the current node, or empty.
    virtual QString GetNodeInfoRFCRVDoc() = 0;
    virtual void NavigateServersPage(const QString& file) = 0;
    virtual void SetCoolBarBandVisible(int Band, bool Visible) = 0;
    // The data tool bar (band 0) for every node but a web node whose address
    // is not a command link, which gets the web tool bar (band 1).
    virtual void ToolBarShow() = 0;
    // Runs a command link. Non-zero when Text is one (what follows its first
    // "@", once the library's folder is taken out of it); 0 for an ordinary
    // address, which is left alone.
    virtual int URLOptions(const QString& Text) = 0;
    // The same for a link whose fields were filled from a record: "@O" asks
    // before it opens anything.
    virtual int URLOptionsOfRecord(const QString& Text) = 0;
    // Opens a file or address as a link's "@O" does: a program asks first,
    // and so does anything a record named.
    virtual void OpenLinkTarget(const QString& target, CommandLinkOrigin origin) = 0;
    // The before-navigate handler of every web pane (the main window's and
    // the input window's): runs a command link from a trusted place, ignores
    // it with a note otherwise; Cancel is set for every command link.
    virtual void RunWebPaneLink(const WebNavigationOrigin& origin, const QString& url, bool& cancel) = 0;
    // Runs an auto task's link (read letter-case blind, relative "@O" targets
    // beside the program) with `owner` owning its progress strips; non-zero
    // when the text is a command link.
    virtual int RunAutoTaskLink(const QString& text, QWidget* owner) = 0;
};


// ReportsController (reports/reports_controller.h).
class ReportsService {
public:
    virtual ~ReportsService() = default;
    // The main window's activation brings an open input window and then an
    // open report preview to the front.
    virtual void BringInputAndReportWindowsToFront() = 0;
    // The one command that opens the current report row of the node in the
    // preview window (menus, the report list, tool buttons, command links):
    // checks the right and the stored report, then shows it; returns when
    // the preview window has closed.
    virtual void MenuInfoDocShowClick() = 0;
    virtual void ShowFormQRDesign() = 0;         // TFormQRDesign for the current TableQRep row
    // "表格打印" / "根据当前表格生成报表": the temporary report of the master grid.
    virtual void ToolButtonGridToRepClick() = 0;
    virtual void FreeToolWindowsAtClose() = 0;     // TQuickReportPrv and TFormPP
    virtual void MenuItemPrintAllClick() = 0;
    // Prints the current report row directly (input window, every record),
    // without a preview; false when the stored report is damaged.
    virtual bool PrintCurrentReport() = 0;
    // "生成报表" of the input-form designer: a new report of the node laid
    // out from the design panel, finished in the report designer.
    virtual void MakeReportFromDesign(const TControl* designPanel, QWidget* owner) = 0;
};
