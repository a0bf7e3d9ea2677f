/*
 * Builds the preview window and drives its zoom, paging, picture saving and export around one
 * TQRPreview. Tool buttons and the slider act on the preview, and its signals come back to update
 * the page text, the last page number and the progress bar. The preview holds the current zoom and
 * page, while lastPage_ holds the page count it last reported. Zoom buttons refresh the label and
 * slider through showZoom, and page buttons finish in UpdatePanelShow. Both saving paths ask for a
 * file through askSaveFile, which shares one remembered folder among all windows.
 */
#include "reports/report_show_base.h"

#include "platform/exception_path.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_export.h"
#include "platform/report/report_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The folder the shared save dialog opened last.
QString& lastSaveFolder()
{
    // A function-local static, so the folder lasts as long as the process and starts out empty.
    static QString folder;
    return folder;
}

// The shared save dialog: asks, remembers the chosen folder; false on cancel.
bool askSaveFile(FileDialogRequest& request)
{
    // A folder set by the caller wins, then the remembered one, then the home folder.
    if (request.initialDir.isEmpty())
        request.initialDir = lastSaveFolder().isEmpty() ? QDir::homePath() : lastSaveFolder();
    if (!Dialogs().saveFile(request))
        return false;
    // Reached only after a confirmed choice, so a cancelled dialog leaves the remembered folder
    // alone.
    lastSaveFolder() = QFileInfo(request.fileName).absolutePath();
    return true;
}

// Looks at the file name only, so a dot in a folder name, as in "a.b/pic", does not count.
bool hasDot(const QString& path) { return QFileInfo(path).fileName().contains(QLatin1Char('.')); }
} // namespace

TReportShowForm::TReportShowForm(QWidget* owner, const QString& objectName, const QString& caption) : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Has to exist before the first addTool call, which uses it as the buttons' parent.
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar);

    // The handlers only capture this. The ones for set-up, printing and export call pure virtual
    // methods, which is fine because they run on a click, after the derived window is built.
    SpeedButtonPageHeightFit = addTool("SpeedButtonPageHeightFit", QStringLiteral("适合高度"), QStringLiteral("按页面高度显示"),
                                       [this] { SpeedButtonPageHeightFitClick(); });
    SpeedButtonPageWidthFit = addTool("SpeedButtonPageWidthFit", QStringLiteral("适合宽度"), QStringLiteral("按页面宽度显示"),
                                      [this] { SpeedButtonPageWidthFitClick(); });
    SpeedButtonPageFit = addTool("SpeedButtonPageFit", QStringLiteral("实际大小"), QStringLiteral("按实际大小显示"),
                                 [this] { SpeedButtonPageFitClick(); });
    TrackBarDocSize = new QSlider(Qt::Horizontal, this);
    TrackBarDocSize->setObjectName(QStringLiteral("TrackBarDocSize"));
    TrackBarDocSize->setRange(2, 200);
    // Set before valueChanged is connected: TrackBarDocSizeChange uses QRPreview, which is created
    // further down.
    TrackBarDocSize->setValue(100);
    TrackBarDocSize->setTickPosition(QSlider::NoTicks);
    TrackBarDocSize->setToolTip(QStringLiteral("任意比例调节"));
    TrackBarDocSize->setFixedWidth(120);
    ToolBar->addWidget(TrackBarDocSize);
    LabelDocSize = new QLabel(QStringLiteral("100%"), this);
    LabelDocSize->setObjectName(QStringLiteral("LabelDocSize"));
    LabelDocSize->setMinimumWidth(40);
    ToolBar->addWidget(LabelDocSize);
    ToolBar->addSeparator();
    BitBtnPrintSetup = addTool("BitBtnPrintSetup", QStringLiteral("页面设置"), QStringLiteral("打印机和页面设置"),
                               [this] { BitBtnPrintSetupClick(); });
    BitBtnPrint = addTool("BitBtnPrint", QStringLiteral("打印输出"), QStringLiteral("打印"), [this] { BitBtnPrintClick(); });
    BitBtnSaveAsPic = addTool("BitBtnSaveAsPic", QStringLiteral("图像保存"), QStringLiteral("生成图形"),
                              [this] { BitBtnSaveAsPicClick(); });
    ToolBar->addSeparator();
    BitBtnFirstPage = addTool("BitBtnFirstPage", QStringLiteral("第一页"), QStringLiteral("第一页"), [this] { BitBtnFirstPageClick(); });
    BitBtnPrePage = addTool("BitBtnPrePage", QStringLiteral("前一页"), QStringLiteral("前页"), [this] { BitBtnPrePageClick(); });
    BitBtnNextPage = addTool("BitBtnNextPage", QStringLiteral("下一页"), QStringLiteral("后页"), [this] { BitBtnNextPageClick(); });
    BitBtnLastPage = addTool("BitBtnLastPage", QStringLiteral("最后一页"), QStringLiteral("最后一页"), [this] { BitBtnLastPageClick(); });
    ToolBar->addSeparator();
    ToolButtonSaveAs = addTool("ToolButtonSaveAs", QStringLiteral("报表另存"), QStringLiteral("导出为..."),
                               [this] { ToolButtonSaveAsClick(); });

    QRPreview = new TQRPreview(this);
    layout->addWidget(QRPreview, 1);
    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    Panel8 = new QLabel(status);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFixedWidth(176);
    Panel8->setFrameShape(QFrame::StyledPanel);
    statusLayout->addWidget(Panel8);
    ProgressBar1 = new QProgressBar(status);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    statusLayout->addWidget(ProgressBar1, 1);
    layout->addWidget(status);

    // Connected last, when every control the slots touch exists.
    connect(TrackBarDocSize, &QSlider::valueChanged, this, [this] { TrackBarDocSizeChange(); });
    connect(QRPreview, &TQRPreview::PageAvailable, this, [this](int page) { QRPreviewPageAvailable(page); });
    connect(QRPreview, &TQRPreview::ProgressUpdate, this, [this](int percent) { QRPreviewProgressUpdate(percent); });
    resize(1000, 700);  // wide enough for every tool button of both windows
}

QToolButton* TReportShowForm::addTool(const char* name, const QString& caption, const QString& hint,
                                      std::function<void()> handler)
{
    auto* b = new QToolButton(ToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addWidget(b);
    // Each click runs its handler through GuardedCall, so a new button added here gets the same
    // treatment without code of its own.
    connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { GuardedCall(handler); });
    return b;
}

void TReportShowForm::showZoom()
{
    // Reads the zoom back from the preview, because the fit modes work it out themselves.
    const int zoom = QRPreview->Zoom();
    LabelDocSize->setText(QString::number(zoom) + QLatin1Char('%'));
    // Without the blocker, moving the slider would call SetZoom again. The slider stops at 2 and
    // 200, so a fitted zoom of 250 would be cut to 200; as it is, the label shows 250% and the
    // preview keeps it.
    const QSignalBlocker block(TrackBarDocSize);
    TrackBarDocSize->setValue(zoom);
}

void TReportShowForm::SpeedButtonPageHeightFitClick()
{
    QRPreview->ZoomToFit();
    showZoom();
}

void TReportShowForm::SpeedButtonPageWidthFitClick()
{
    QRPreview->ZoomToWidth();
    showZoom();
}

void TReportShowForm::SpeedButtonPageFitClick()
{
    QRPreview->SetZoom(100);
    showZoom();
}

void TReportShowForm::TrackBarDocSizeChange()
{
    LabelDocSize->setText(QString::number(TrackBarDocSize->value()) + QLatin1Char('%'));
    // Needs no showZoom: the slider already has the value, and the label was set above.
    QRPreview->SetZoom(TrackBarDocSize->value());
}

void TReportShowForm::BitBtnFirstPageClick()
{
    QRPreview->SetPageNumber(1);
    UpdatePanelShow();
}

void TReportShowForm::BitBtnPrePageClick()
{
    const int page = QRPreview->PageNumber() - 1;
    // On page 1 the step back gives 0, which is turned into 1 again.
    QRPreview->SetPageNumber(page == 0 ? 1 : page);
    UpdatePanelShow();
}

void TReportShowForm::BitBtnNextPageClick()
{
    QRPreview->SetPageNumber(QRPreview->PageNumber() + 1);
    UpdatePanelShow();
}

void TReportShowForm::BitBtnLastPageClick()
{
    // Goes to the last page reported so far, which can still grow while pages are being made.
    QRPreview->SetPageNumber(lastPage_);
    UpdatePanelShow();
}

void TReportShowForm::UpdatePanelShow()
{
    Panel8->setText(QStringLiteral("第%1页 总%2页").arg(QRPreview->PageNumber()).arg(lastPage_));
    // Showing page 1 also returns the zoom to 100, through any page button or a page report, so a
    // zoom chosen there lasts only until the next such update.
    if (QRPreview->PageNumber() == 1) {
        QRPreview->SetZoom(100);
        showZoom();
    }
}

void TReportShowForm::QRPreviewPageAvailable(int PageNum)
{
    // Stored first, so that an override of lastPageChanged and the page text both see the new
    // number.
    lastPage_ = PageNum;
    lastPageChanged(PageNum);
    UpdatePanelShow();
}

void TReportShowForm::QRPreviewProgressUpdate(int Progress)
{
    // A finished run empties the bar: 45 shows 45, while 100 shows 0.
    ProgressBar1->setValue(Progress >= 100 ? 0 : Progress);
    // Long layouts keep the window painted (user input waits).
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TReportShowForm::BitBtnSaveAsPicClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("生成图形");
    request.filter = QStringLiteral("*.Bmp|*.Bmp|*.Jpg|*.Jpg");
    request.fileName = QStringLiteral("TmpBmp");
    if (!askSaveFile(request))
        return;
    QString path = request.fileName;
    // Filter indexes count from 1 over the name and pattern pairs, so 2 is the Jpg pair; any other
    // index saves a BMP.
    const bool jpeg = request.filterIndex == 2;
    // The suggested "TmpBmp" becomes "TmpBmp.Bmp"; a name such as "pic.v2" already has a dot and
    // stays as typed.
    if (!hasDot(path))
        path += jpeg ? QStringLiteral(".Jpg") : QStringLiteral(".Bmp");
    const QImage image = QRPreview->CurrentPageImage();
    // With no page image to save, it ends without a message and no file is written.
    if (image.isNull())
        return;
    // The format is passed explicitly, so the chosen filter decides it and not the extension
    // typed.
    QImageWriter writer(path, jpeg ? "JPG" : "BMP");
    if (jpeg)
        writer.setQuality(100);
    if (!writer.write(image))
        ShowError(QStringLiteral("图像保存失败：%1").arg(writer.errorString()), QStringLiteral("生成图形"));
}

void TReportShowForm::ExportReport(TQuickRep& report, const QString& filter, const QStringList& extensions)
{
    FileDialogRequest request;
    request.filter = filter;
    if (!askSaveFile(request))
        return;
    // Brings the index into the list: with four extensions, 0 becomes 1 and 9 becomes 4. The list
    // must not be empty.
    const int index = qBound(1, request.filterIndex, int(extensions.size()));
    // Only a missing extension is added ("a.txt" stays "a.txt").
    QString path = request.fileName;
    // The comparison ignores case. The extension is added as it stands, so the entries need their
    // dot; "a.txt" under a ".htm" filter becomes "a.txt.htm".
    if (!path.endsWith(extensions[index - 1], Qt::CaseInsensitive))
        path += extensions[index - 1];
    std::unique_ptr<TQRExportFilter> exporter;
    // The format follows the filter's position, not its extension, so callers must list text,
    // HTML, comma-separated and RTF in this order; a position past 3 exports RTF.
    switch (index) {
    case 1: exporter = std::make_unique<TQRAsciiExportFilter>(path); break;
    case 2: exporter = std::make_unique<TQRHTMLDocumentFilter>(path); break;
    case 3: exporter = std::make_unique<TQRCommaSeparatedFilter>(path, QLatin1Char(',')); break;
    default: exporter = std::make_unique<TQRRTFExportFilter>(path); break;
    }
    // The filter is passed by reference and stays owned here; it is freed when the method returns
    // or an exception leaves it.
    report.ExportToFilter(*exporter);
}
