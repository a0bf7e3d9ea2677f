#pragma once
// What the two report preview windows share ("显示与打印" for stored reports,
// "表格界面预览打印" for the temporary grid report): the tool bar with zoom,
// page navigation, printer set-up, printing, saving the page as a picture and
// exporting; the preview control; the page text and the progress bar.
// Printing, printer set-up and exporting differ and are the windows' own.
#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QProgressBar;
class QSlider;
class QToolBar;
class QToolButton;
class TQRPreview;
class TQuickRep;

class TReportShowForm : public QDialog {
    Q_OBJECT
public:
    TReportShowForm(QWidget* owner, const QString& objectName, const QString& caption);

    QToolBar* ToolBar = nullptr;
    QToolButton* SpeedButtonPageHeightFit = nullptr;  // "适合高度"
    QToolButton* SpeedButtonPageWidthFit = nullptr;   // "适合宽度"
    QToolButton* SpeedButtonPageFit = nullptr;        // "实际大小"
    QSlider* TrackBarDocSize = nullptr;               // 2 to 200
    QLabel* LabelDocSize = nullptr;                   // "100%"
    QToolButton* BitBtnPrintSetup = nullptr;          // "页面设置"
    QToolButton* BitBtnPrint = nullptr;               // "打印输出"
    QToolButton* BitBtnSaveAsPic = nullptr;           // "图像保存"
    QToolButton* BitBtnFirstPage = nullptr;           // "第一页"
    QToolButton* BitBtnPrePage = nullptr;             // "前一页"
    QToolButton* BitBtnNextPage = nullptr;            // "下一页"
    QToolButton* BitBtnLastPage = nullptr;            // "最后一页"
    QToolButton* ToolButtonSaveAs = nullptr;          // "报表另存"
    TQRPreview* QRPreview = nullptr;
    QLabel* Panel8 = nullptr;                         // "第%d页 总%d页"
    QProgressBar* ProgressBar1 = nullptr;

    // Zoom and pages.
    void SpeedButtonPageHeightFitClick();
    void SpeedButtonPageWidthFitClick();
    void SpeedButtonPageFitClick();
    void TrackBarDocSizeChange();
    void BitBtnFirstPageClick();
    void BitBtnPrePageClick();
    void BitBtnNextPageClick();
    void BitBtnLastPageClick();
    void UpdatePanelShow();
    void QRPreviewPageAvailable(int PageNum);
    void QRPreviewProgressUpdate(int Progress);
    // "图像保存": the page shown as a BMP or JPG file.
    void BitBtnSaveAsPicClick();
    // Printer set-up, printing and exporting, each window its own way.
    virtual void BitBtnPrintSetupClick() = 0;
    virtual void BitBtnPrintClick() = 0;
    virtual void ToolButtonSaveAsClick() = 0;
    // The report's export through the shared save dialog: the filter text
    // and the extension of each filter index, added when the name lacks it.
    void ExportReport(TQuickRep& report, const QString& filter, const QStringList& extensions);

    // The last page number the preview reported available.
    int LastPage() const { return lastPage_; }

protected:
    // Adds a tool button (named, with caption and hint) to the tool bar.
    QToolButton* addTool(const char* name, const QString& caption, const QString& hint, std::function<void()> handler);
    // Called whenever the last available page changes.
    virtual void lastPageChanged(int page) { (void)page; }
    void showZoom();

private:
    int lastPage_ = 0;
};
