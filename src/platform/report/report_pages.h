#pragma once
// The pages of a laid-out report: device-independent pictures made of text
// boxes, lines, rectangles, ellipses, pictures and rich-text boxes, in report
// pixels (1/96 inch) from the page's top-left corner. The preview, printing,
// picture export and the text, HTML, CSV and RTF exports all render these.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

// Report pixels per inch (positions of bands and printables are in these).
constexpr double kReportDpi = 96.0;
inline double MmToReportPx(double mm) { return mm * kReportDpi / 25.4; }
inline double ReportPxToMm(double px) { return px * 25.4 / kReportDpi; }

// The pen of items without an outline, shared.
inline const QPen& NoOutline()
{
    static const QPen pen(Qt::NoPen);
    return pen;
}

struct TPageItem {
    enum Kind { Text, Fill, Line, Rect, Ellipse, Picture, RichText };
    Kind kind = Text;
    QRectF rect;          // the item's box (Line: from top-left to bottom-right)
    // Text: the text (lines separated by CR, LF or CR LF), its font, colour,
    // horizontal alignment (Qt::AlignLeft/Right/HCenter) and whether it wraps
    // at the box's width. Nothing of the text shows outside the box.
    QString text;
    QFont font;
    QColor color = Qt::black;
    int alignment = Qt::AlignLeft;
    bool wordWrap = false;
    // Whether the text may reach outside its box and is clipped to it; a text
    // known to fit is drawn without a clip.
    bool clip = true;
    // Fill, Rect, Ellipse: brush colour (invalid: not filled) and pen (NoPen: no outline).
    QColor fill;
    QPen pen = NoOutline();
    // Picture: drawn into `target` (clipped to `rect`); an empty image fills nothing.
    QImage image;
    QRectF target;
    // RichText: the document, laid out at the box's width.
    std::shared_ptr<QTextDocument> document;
    // The band printing this item (its number on the report, from 0), so
    // that exports can keep the texts of one band together.
    int band = -1;
};

// Items made in one call.
inline TPageItem FillItem(const QRectF& rect, const QColor& color)
{
    TPageItem it;
    it.kind = TPageItem::Fill;
    it.rect = rect;
    it.fill = color;
    return it;
}
// A rectangle or an ellipse with its outline and (when valid) its filling.
inline TPageItem ShapeItem(TPageItem::Kind kind, const QRectF& rect, const QPen& pen, const QColor& fill)
{
    TPageItem it;
    it.kind = kind;
    it.rect = rect;
    it.pen = pen;
    it.fill = fill;
    return it;
}
inline TPageItem LineItem(const QPointF& from, const QPointF& to, const QPen& pen)
{
    return ShapeItem(TPageItem::Line, QRectF(from, to), pen, QColor());
}
// A picture drawn into `target`, clipped to `clip`.
inline TPageItem PictureItem(const QRectF& clip, const QRectF& target, const QImage& image)
{
    TPageItem it;
    it.kind = TPageItem::Picture;
    it.rect = clip;
    it.target = target;
    it.image = image;
    return it;
}

struct TReportPage {
    QSizeF size;  // report pixels
    std::vector<TPageItem> items;
};

struct TReportDocument {
    QString title;
    std::vector<TReportPage> pages;
    int PageCount() const { return int(pages.size()); }
};
