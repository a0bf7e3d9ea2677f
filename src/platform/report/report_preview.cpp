/*
 * Shows one page of a report, scaled by the zoom, on a grey canvas inside a scroll area. The
 * report's signals move the control along: clearing drops the page, and the first finished page
 * becomes the one shown. Page and zoom changes go through updateCanvas, which resizes the canvas
 * and schedules a repaint; the canvas then reads the current page and zoom back from the preview
 * while painting.
 */
#include "platform/report/report_preview.h"

#include "platform/report/quick_rep.h"
#include "platform/report/report_render.h"

#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kPageMargin = 10;  // grey border around the page, in screen pixels

class PageCanvas : public QWidget {
public:
    explicit PageCanvas(TQRPreview* preview) : QWidget(preview), preview_(preview) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const TReportPage* page = preview_->CurrentPage();
        if (!page)
            return;
        const double scale = preview_->Zoom() / 100.0;
        const QRectF paper(kPageMargin, kPageMargin, page->size.width() * scale, page->size.height() * scale);
        // The shadow goes down before the paper, so only a 3-pixel strip at the right and bottom
        // stays visible.
        p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
        p.fillRect(paper, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(paper.topLeft());
        p.scale(scale, scale);
        // Set after the scaling, so the clip is in report pixels like the items.
        p.setClipRect(QRectF(QPointF(0, 0), page->size));
        PaintReportPage(p, *page);
    }

private:
    TQRPreview* preview_;
};

} // namespace

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("QRPreview"));
    canvas_ = new PageCanvas(this);
    setWidget(canvas_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    updateCanvas();
}

void TQRPreview::SetReport(TQuickRep* report)
{
    // Drops every connection from the earlier report, so setting the same report twice does not
    // double its signals.
    if (report_)
        disconnect(report_, nullptr, this, nullptr);
    report_ = report;
    page_ = 0;
    if (report) {
        connect(report, &TQuickRep::PagesCleared, this, &TQRPreview::pagesCleared);
        connect(report, &TQuickRep::PageAvailable, this, &TQRPreview::pageAvailable);
        connect(report, &TQuickRep::ProgressUpdate, this, &TQRPreview::ProgressUpdate);
        // Pages already laid out show at once; during a layout page_ stays 0 until pageAvailable.
        if (report->PageNumber() == 0 && report->Pages().PageCount() > 0)
            page_ = 1;
    }
    updateCanvas();
}

TQuickRep* TQRPreview::Report() const { return report_; }

int TQRPreview::PageCount() const
{
    if (!report_)
        return 0;
    // While a layout runs, only the pages it reported finished are there.
    return report_->PageNumber() > 0 ? available_ : report_->Pages().PageCount();
}

void TQRPreview::SetPageNumber(int page)
{
    if (page < 1 || page > PageCount() || page == page_)
        return;
    page_ = page;
    updateCanvas();
    verticalScrollBar()->setValue(0);
}

void TQRPreview::SetZoom(int percent)
{
    percent = qBound(1, percent, 1000);
    if (percent == zoom_)
        return;
    zoom_ = percent;
    updateCanvas();
}

void TQRPreview::ZoomToFit()
{
    const TReportPage* page = CurrentPage();
    if (!page)
        return;
    // The viewport size without scroll bars, so bars now showing don't affect the result. An
    // 800x600 viewport leaves 780x580; a 794x1123 page gives min(0.98, 0.516), cut to 51 percent.
    const QSize view = maximumViewportSize() - QSize(2 * kPageMargin, 2 * kPageMargin);
    SetZoom(qMax(1, int(100.0 * qMin(view.width() / page->size.width(), view.height() / page->size.height()))));
}

void TQRPreview::ZoomToWidth()
{
    const TReportPage* page = CurrentPage();
    if (!page)
        return;
    const int view = maximumViewportSize().width() - 2 * kPageMargin - verticalScrollBar()->sizeHint().width();
    SetZoom(qMax(1, int(100.0 * view / page->size.width())));
}

const TReportPage* TQRPreview::CurrentPage() const
{
    if (!report_ || page_ < 1 || page_ > report_->Pages().PageCount())
        return nullptr;
    // Points into the report's own page vector: fetch it anew rather than keep it across a layout.
    return &report_->Pages().pages[size_t(page_ - 1)];
}

QImage TQRPreview::CurrentPageImage() const
{
    const TReportPage* page = CurrentPage();
    return page ? RenderPageImage(*page, 1.0) : QImage();
}

void TQRPreview::pagesCleared()
{
    page_ = 0;
    available_ = 0;
    updateCanvas();
}

void TQRPreview::pageAvailable(int pageNumber)
{
    available_ = pageNumber;
    // Later pages leave the reader's place alone.
    if (page_ == 0 && pageNumber >= 1) {
        page_ = 1;
        updateCanvas();
    }
    emit PageAvailable(pageNumber);
}

void TQRPreview::updateCanvas()
{
    const TReportPage* page = CurrentPage();
    const double scale = zoom_ / 100.0;
    // Margins on both sides plus 3 pixels for the shadow: a 794-wide page at 50 percent needs 397
    // + 20 + 3 = 420.
    const QSize size = page ? QSize(int(page->size.width() * scale) + 2 * kPageMargin + 3,
                                    int(page->size.height() * scale) + 2 * kPageMargin + 3)
                            : QSize(100, 100);
    canvas_->resize(size);
    canvas_->update();
}
