#pragma once
// The services the frame reaches in subsystems that sit above it (charts,
// data exchange, documentation). The frame declares them here, below those
// subsystems, and holds one object of each; the subsystem's own setup
// function (a row of MainFormSetups) installs its controller. Until a
// subsystem installs its service, the frame's command leaves a status-bar
// note that the window is not available.
#include <QString>

class MainFrame;
class TDBGridEh;

// The status-bar note of a command whose window is not built yet:
// "<what>在此版本中不可用。"
void NoteWindowUnavailable(MainFrame& form, const QString& what);

// Subsystem 8's charts: the chart window of the current node.
class ChartService {
public:
    virtual ~ChartService() = default;
    // Opens TFormChart on the current Decision row of the node (the caller
    // has checked the right and the row).
    virtual void OpenCurrentChart() = 0;
};

// Subsystem 9: data exchange, transfer packages, backup and Excel/CSV files.
class ExchangeService {
public:
    virtual ~ExchangeService() = default;
    virtual void ShowFormExport() = 0;                 // "信息导出"
    virtual void ShowFormImport() = 0;                 // "信息导入"
    virtual void ShowFormImportTable() = 0;            // "信息表交换"
    virtual void ShowFormBakAndRes() = 0;              // "数据备份和恢复"
    virtual void OfferBackupAtClose() = 0;             // the backup window offered at exit
    virtual void ShowUpdateDatabaseWindow() = 0;       // "转换到新的数据库"
    virtual void ShowFormGridAndExcel() = 0;           // "与Excel文件交换数据"
    // Writes what the grid shows to the Excel workbook `path` (the grid's
    // "表格信息另存为..." in the Excel format). Throws when it cannot.
    virtual void ExportGridToWorkbook(TDBGridEh& grid, const QString& path) = 0;
    virtual void ShowFormDataExchange() = 0;           // "数据交换"
    virtual void ShowFormDataExchangeForClient() = 0;  // "远程自动数据交换"
    // Runs an exchange group (remote: of DataExchangeForClient) from a menu,
    // a command link, an auto task or a panel action.
    virtual void RunExchangeGroup(const QString& group, bool remote) = 0;
};

// Subsystem 10: flow charts and generated documentation.
class DocsService {
public:
    virtual ~DocsService() = default;
    virtual void ShowFormGraph() = 0;    // "系统流程图"
    virtual void ShowFormMadeDoc() = 0;  // "创建系统信息文档"
};
