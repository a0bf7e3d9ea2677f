#pragma once
// Running stored reports: the run-time report TQuickReportPrv (loaded from
// the current row of the node's report table), its preview in TFormRptShow,
// printing between the report's before-print and after-print scripts, the
// log entries of opening, closing and printing, and printing the report once
// for every master record.
#include "platform/report/quick_rep.h"

#include <QString>

class TFormRptShow;
class MainFrame;

class TQuickReportPrv : public TQuickRep {
    Q_OBJECT
public:
    explicit TQuickReportPrv(QObject* parent = nullptr);
    ~TQuickReportPrv() override;

    // Back to the empty report (paper A4, 10 mm margins, a title band of height 1).
    void QuickRepInit();
    // Reads the current report row's stored report and binds its data set:
    // a report with a detail band and no data set gets the master data set,
    // one without a detail band none. False when the stored report is
    // damaged (the data set is then not bound).
    bool LoadQRRep();

    // Event handlers.
    void QuickRepPreview(TQuickRep& Sender);       // prepares and shows the preview window
    void QuickRepPreviewPrint(TQuickRep& Sender);  // prepares with a hidden window, shows no pages
    void QuickRepStartPage(TQuickRep& Sender);     // refuses while the master record is edited
    void QuickRepAfterPrint(TQuickRep& Sender);    // log entry "打印报表"
    // Word wrap of printed field and expression values.
    void QRDBTextPrint(TControl* Sender, QString& Value);
    void QRExprPrint(TControl* Sender, QString& Value);

    // Set when loading found the stored report damaged (it is then not shown or printed).
    bool LoadFailed() const { return loadFailed_; }
    // The report's name (QRName) when it was loaded.
    QString ReportName() const { return reportName_; }

private:
    // Steps shared by the two ways in: a new window, load, placeholders and
    // the word-wrap handlers (the full set for showing, data texts only for
    // direct printing).
    bool prepareWindow(bool visible);
    bool loadFailed_ = false;
    QString reportName_;
};

// The current run-time report (one global), the current preview window and
// the last page number the preview reported available.
extern TQuickReportPrv* QuickReportPrv;
extern TFormRptShow* FormRptShow;
extern int RptShowLastPage;

// Frees the current run-time report and creates a new one (no owner).
TQuickReportPrv* NewQuickReportPrv();
// Frees the current run-time report (the main window's closing does this).
void FreeQuickReportPrv();

// Prints the current run-time report between its scripts: the before-print
// script (moved from ReportTitle into Description) runs with
// SystemInfo.CanPrint set to 1; the print and then the after-print script
// (Hint) run only while CanPrint is still 1, the script only when the print
// succeeded. A script that does not compile aborts silently (EAbort).
void PrintWithScripts();

// "打开报表": opens the current report row in the preview window (after the
// caller checked the right and that the row has a stored report). Returns
// when the window has closed.
void ShowCurrentReport();
// Prints the current report row directly (input window, every record): a
// hidden preview window, PrintWithScripts, the window closed and the report
// freed, also when printing aborts. False when the stored report is damaged.
bool PrintCurrentReport();
// "打印所有记录": prints the current report once for every master record,
// from the first; holding Esc stops before the next record. The main window
// is disabled meanwhile.
void PrintCurrentReportForAllRecords();

// The log item of a report: "[" node name "]" "节点" "\" report name.
QString ReportLogItem(const QString& reportName);
// The detail of the "打印报表" log entry: "报表内容摘要:" and a line
// "field=value" per data text on the report body, the title band and the
// detail band, with the current value of its field (empty when the data
// text has no data set or field).
QString ReportPrintSummary(TControl* report);
