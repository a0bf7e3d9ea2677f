#pragma once
// Running stored reports: the run-time report TQuickReportPrv (loaded from
// the report bytes it is given), its preview in TFormRptShow, printing
// between the report's before-print and after-print scripts, the log entries
// of opening, closing and printing, and printing the report once for every
// master record.
#include "platform/report/quick_rep.h"

#include <QByteArray>
#include <QString>

class TFormRptShow;
class MainFrame;
class QTextDocument;

// A stored report as the runner takes it: its name (QRName) and its stream
// (QRep). `found` is false when there was no report row.
struct StoredReport {
    bool found = false;
    QString name;
    QByteArray bytes;
};
// The current row of the node's report table (DataMdl->TableQRep).
StoredReport CurrentStoredReport();

class TQuickReportPrv : public TQuickRep {
    Q_OBJECT
public:
    explicit TQuickReportPrv(QObject* parent = nullptr);
    ~TQuickReportPrv() override;

    // Back to the empty report (paper A4, 10 mm margins, a title band of height 1).
    void QuickRepInit();
    // Reads a stored report and binds its data set: a report with a detail
    // band and no data set gets the master data set, one without a detail
    // band none. False when there is no report or it is damaged (the data
    // set is then not bound).
    bool LoadQRRep(const StoredReport& stored);
    // Loads a stored report for printing, with its placeholders filled and
    // the word wrap of its data texts; no window is made. False when
    // LoadQRRep refused it.
    bool LoadForPrinting(const StoredReport& stored);
    // The report the preview shows (QuickRepPreview loads it).
    void SetPreviewReport(const StoredReport& stored) { preview_ = stored; }

    // Event handlers.
    void QuickRepPreview(TQuickRep& Sender);       // prepares and shows the preview window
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
    // Steps shared by showing and printing: load, placeholders (`work` is the
    // rich-text work document) and the word-wrap handlers (the full set for
    // showing, data texts only for printing).
    bool prepare(const StoredReport& stored, QTextDocument& work, bool showing);
    bool loadFailed_ = false;
    QString reportName_;
    StoredReport preview_;
};

// The placeholders of a loaded run-time report filled from the data they
// name: the rich texts of the body, title, summary and column header (each
// read into `work`, replaced and written back) and, when the report has no
// detail band, the expressions of the body, title, summary and page bands.
void FillRichTextPlaceholders(TQuickReportPrv& report, QTextDocument& work);
void FillExpressionPlaceholders(TQuickReportPrv& report);
void FillExpressionPlaceholder(TQuickReportPrv& report, TControl* expr);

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
void ShowReport(const StoredReport& stored);
// Prints the current report row directly (input window, every record): the
// report loaded, PrintWithScripts, the report freed, also when printing
// aborts; no preview window. False when the stored report is damaged.
bool PrintCurrentReport();
bool PrintReport(const StoredReport& stored);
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
