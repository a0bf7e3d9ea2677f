#pragma once
// The preview control: shows one page of a report's pages at a zoom, with
// page navigation. Connected to a report, it shows the pages as the layout
// finishes them and passes on the report's page-available and progress
// signals.
#include <QImage>
#include <QPointer>
#include <QScrollArea>

class TQuickRep;
struct TReportPage;

class TQRPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TQRPreview(QWidget* parent = nullptr);

    void SetReport(TQuickRep* report);
    TQuickRep* Report() const;

    // Pages laid out so far.
    int PageCount() const;
    // The page shown, from 1 (0 while there is none). Numbers below 1 or
    // beyond the pages laid out are ignored.
    int PageNumber() const { return page_; }
    void SetPageNumber(int page);
    // Zoom in percent of the page's natural size.
    int Zoom() const { return zoom_; }
    void SetZoom(int percent);
    // The whole page in view / the page's width in view.
    void ZoomToFit();
    void ZoomToWidth();
    // The page shown, or nullptr.
    const TReportPage* CurrentPage() const;
    // The page shown as a picture of its natural size (empty when none).
    QImage CurrentPageImage() const;

signals:
    void PageAvailable(int pageNumber);
    void ProgressUpdate(int percent);

private:
    void pagesCleared();
    void pageAvailable(int pageNumber);
    void updateCanvas();
    QPointer<TQuickRep> report_;
    QWidget* canvas_ = nullptr;
    int page_ = 0;
    int available_ = 0;
    int zoom_ = 100;
};
