#pragma once
// The temporary grid report: a tabular report built from the visible
// columns of the current grid (SystemInfo.CurGrid over SystemInfo.CurDataSet),
// with a header row of field names, framed cells and the node's name as the
// page heading; previewed in TFormRptShowTemp ("表格界面预览打印"), printed,
// exported and stored as a new report of the node.
//
// The window is shown without blocking; the report lives until its window
// closes or the next temporary report replaces both.
#include "platform/report/quick_rep.h"
#include "reports/report_show_base.h"

class QWidget;

class TQuickReportPrvTemp : public TQuickRep {
    Q_OBJECT
public:
    explicit TQuickReportPrvTemp(QObject* owner = nullptr);
    ~TQuickReportPrvTemp() override;

    // As the stored report's reset, but the paper size stays.
    void QuickRepInit();
    // Builds the report: the page heading, the column header and detail
    // bands and the column objects; its data set is the current grid's.
    void LoadQRRep();
    // The column objects of the visible grid columns (nothing without a
    // current grid or data set).
    void FieldsImport();
    // The class name followed by the smallest number from 0 that no child
    // of the report or of one of its bands has as its name (any case).
    QString GetQRContolName(const QString& ClassName) const;

    void QuickRepPreview(TQuickRep& Sender);
    void QuickRepAfterPrint(TQuickRep& Sender);
};

class TFormRptShowTemp : public TReportShowForm {
    Q_OBJECT
public:
    explicit TFormRptShowTemp(QWidget* owner = nullptr);
    ~TFormRptShowTemp() override;

    QToolButton* ToolButtonSave = nullptr;  // "保存报表"

    void BitBtnPrintSetupClick() override;
    void BitBtnPrintClick() override;
    void ToolButtonSaveAsClick() override;
    // Stores the temporary report as a new report of the node.
    void ToolButtonSaveClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void lastPageChanged(int page) override;
};

extern TQuickReportPrvTemp* QuickReportPrvTemp;
extern TFormRptShowTemp* FormRptShowTemp;
extern int RptShowTempLastPage;

// "表格打印" / "根据当前表格生成报表": nothing while the node's master data set
// is closed; otherwise the grid and data set become the current ones and a
// new temporary report is built and shown in a new window (replacing the
// previous report and window).
void ShowGridTemporaryReport(QWidget* grid, QWidget* owner);

// The report stored from a temporary report: a report of the designer's
// class with the page header, title, column header and detail bands of the
// temporary report's heights, its paper size, orientation and font (style
// cleared), and copies of the objects of its page header, column header and
// detail bands (copied through an in-memory component stream).
TControl* CopyTemporaryReport(const TControl* temporary);
