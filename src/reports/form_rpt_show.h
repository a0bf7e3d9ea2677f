#pragma once
// TFormRptShow ("显示与打印"): the preview window of a stored report (global
// FormRptShow). Showing it disables the main window and logs "打开报表";
// closing it enables the main window, logs "关闭报表", releases the window and
// clears the global. Its hidden rich edit is the work area of the rich-text
// placeholders.
#include "reports/report_show_base.h"

class QTextEdit;
class TControl;

class TFormRptShow : public TReportShowForm {
    Q_OBJECT
public:
    explicit TFormRptShow(QWidget* owner = nullptr);
    ~TFormRptShow() override;

    QTextEdit* RichEditMapQRRich = nullptr;

    // Placeholders of the current run-time report.
    void RichTextOption();
    void QRExprOption();
    void QRExprOptionOne(TControl* Expr);

    void BitBtnPrintSetupClick() override;
    void BitBtnPrintClick() override;
    void ToolButtonSaveAsClick() override;

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void lastPageChanged(int page) override;

private:
    bool shown_ = false;
    bool closed_ = false;
    QString reportName_;  // of the log entries
};
