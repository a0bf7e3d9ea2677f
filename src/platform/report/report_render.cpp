#include "platform/report/report_render.h"

#include "platform/files/whole_file.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

// What the painter was last given for a text, so that texts in the same font
// and colour set neither again (the painter makes a new pen and font state
// each time they are set).
struct TextState {
    const QFont* font = nullptr;
    QColor color;
    bool penIsColor = false;
};

void paintItem(QPainter& p, const TPageItem& it, TextState& ts)
{
    switch (it.kind) {
    case TPageItem::Fill:
        p.fillRect(it.rect, it.fill);
        break;
    case TPageItem::Line:
        p.setPen(it.pen);
        ts.penIsColor = false;
        p.drawLine(it.rect.topLeft(), it.rect.bottomRight());
        break;
    case TPageItem::Rect:
    case TPageItem::Ellipse:
        p.setPen(it.pen);
        ts.penIsColor = false;
        p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        if (it.kind == TPageItem::Rect)
            p.drawRect(it.rect);
        else
            p.drawEllipse(it.rect);
        p.setBrush(Qt::NoBrush);
        break;
    case TPageItem::Text: {
        const int flags = it.alignment | Qt::AlignTop | (it.wordWrap ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0);
        if (it.clip) {
            p.save();
            p.setClipRect(it.rect, Qt::IntersectClip);
            p.setFont(it.font);
            p.setPen(it.color);
            p.drawText(it.rect, flags, it.text);
            p.restore();  // back to the font and pen `ts` holds
            break;
        }
        if (!ts.font || !(*ts.font == it.font)) {
            p.setFont(it.font);
            ts.font = &it.font;
        }
        if (!ts.penIsColor || ts.color != it.color) {
            p.setPen(it.color);
            ts.color = it.color;
            ts.penIsColor = true;
        }
        p.drawText(it.rect, flags, it.text);
        break;
    }
    case TPageItem::Picture:
        if (!it.image.isNull()) {
            p.save();
            p.setClipRect(it.rect, Qt::IntersectClip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(it.target, it.image);
            p.restore();
        }
        break;
    case TPageItem::RichText:
        if (it.document) {
            p.save();
            p.translate(it.rect.topLeft());
            const QRectF clip(0, 0, it.rect.width(), it.rect.height());
            p.setClipRect(clip, Qt::IntersectClip);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = clip;
            it.document->documentLayout()->draw(&p, ctx);
            p.restore();
        }
        break;
    }
}

} // namespace

void PaintReportPage(QPainter& painter, const TReportPage& page)
{
    painter.save();
    TextState ts;
    for (const TPageItem& it : page.items)
        paintItem(painter, it, ts);
    painter.restore();
}

QImage RenderPageImage(const TReportPage& page, double scale)
{
    const QSize size(qMax(1, qRound(page.size.width() * scale)), qMax(1, qRound(page.size.height() * scale)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    PaintReportPage(p, page);
    return image;
}

void RenderPages(QPagedPaintDevice& device, const TReportDocument& document)
{
    if (document.pages.empty())
        return;
    auto layoutOf = [](const TReportPage& page) {
        const QSizeF mm(ReportPxToMm(page.size.width()), ReportPxToMm(page.size.height()));
        const bool landscape = mm.width() > mm.height();
        const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
        return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    device.setPageLayout(layoutOf(document.pages.front()));
    QPainter p(&device);
    for (size_t i = 0; i < document.pages.size(); ++i) {
        const TReportPage& page = document.pages[i];
        if (i > 0) {
            device.setPageLayout(layoutOf(page));
            device.newPage();
        }
        p.save();
        // The device's full page, in report pixels.
        const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
        const double scale = full.width() / page.size.width();
        p.scale(scale, scale);
        PaintReportPage(p, page);
        p.restore();
    }
    p.end();
}

bool WriteReportPdf(const TReportDocument& document, const QString& fileName, QString* error)
{
    // The PDF goes into a new file that replaces the old one only when every
    // page is in it: a failure half-way keeps the previous file whole.
    WholeFileWriter file(fileName);
    QIODevice* out = file.open();
    if (!out) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(out);
        writer.setResolution(300);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Qelor"));
        RenderPages(writer, document);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
