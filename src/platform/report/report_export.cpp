/*
 * Turns laid-out pages into a text listing, comma-separated values, HTML or RTF. Export has the
 * concrete filter render the whole document in memory and then writes the bytes to the file. The
 * listing and the comma-separated filter reduce pages to positioned texts and sort them into rows,
 * while HTML and RTF place items at their own coordinates. Item positions are in report pixels, 96
 * to the inch, which RTF output converts to twips.
 */
#include "platform/report/report_export.h"

#include "platform/errors.h"
#include "platform/files/whole_file.h"
#include "platform/rtf/rtf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {

// A text with its top left corner in report pixels. The listing stores one line of an item in each
// entry, the comma-separated filter a whole item; band is used by the latter alone, to form its
// records.
struct TextLine {
    double y, x;
    QString text;
    int band;
};

// The texts of a page, one entry per text line of each item.
std::vector<TextLine> textLinesOf(const TReportPage& page)
{
    std::vector<TextLine> out;
    for (const TPageItem& it : page.items) {
        if (it.kind != TPageItem::Text && it.kind != TPageItem::RichText)
            continue;
        if (it.text.isEmpty())
            continue;
        // Plain text advances by the line spacing of its own font, rich text by a fixed 16 pixels:
        // a rich text at top 100 yields lines at 100, 116 and 132.
        const double step = it.kind == TPageItem::Text ? QFontMetricsF(it.font).lineSpacing() : 16.0;
        // Works on a copy because replace changes the string in place. Qt's paragraph and line
        // separators become newlines first, so one split handles each kind of break; word wrapping
        // is not recomputed.
        const QStringList lines = QString(it.text).replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                                      .replace(QChar::LineSeparator, QLatin1Char('\n'))
                                      .split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            out.push_back({it.rect.top() + i * step, it.rect.left(), lines[i], it.band});
    }
    return out;
}

// Columns a text takes in a fixed-width listing (East Asian wide characters take two).
int displayWidth(const QString& s)
{
    int w = 0;
    for (const QChar c : s) {
        // Counts UTF-16 units, so a character stored as a surrogate pair adds 1 for each half and
        // ends up two columns wide.
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        w += wide ? 2 : 1;
    }
    return w;
}

// Quotes a field only when it holds the separator, a quote or a line break, and doubles inner
// quotes: 5" pipe becomes "5"" pipe". With a semicolon as separator, a comma needs no quoting.
QString csvField(const QString& s, QChar separator)
{
    if (!s.contains(separator) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString htmlEscape(const QString& s) { return s.toHtmlEscaped(); }

// An invalid colour stands for nothing painted. A valid one is written as #rrggbb, which drops its
// alpha.
QString cssColor(const QColor& c) { return c.isValid() ? c.name(QColor::HexRgb) : QStringLiteral("transparent"); }

// QString::number uses a decimal point in every locale, as CSS requires.
QString px(double v) { return QString::number(v, 'f', 1) + QStringLiteral("px"); }

QString boxStyle(const QRectF& r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4").arg(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

QString fontCss(const QFont& f)
{
    // Single quotes are removed from the family because they would end the CSS string, and the
    // rest is escaped for the surrounding style attribute. A font sized in points has no pixel
    // size and is converted: 9 pt gives 9 * 96 / 72 = 12 px.
    QString css = QStringLiteral("font-family:'%1';font-size:%2px")
                      .arg(QString(f.family()).remove(QLatin1Char('\'')).toHtmlEscaped())
                      .arg(f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96 / 72));
    if (f.bold())
        css += QStringLiteral(";font-weight:bold");
    if (f.italic())
        css += QStringLiteral(";font-style:italic");
    if (f.underline() || f.strikeOut())
        css += QStringLiteral(";text-decoration:%1").arg(f.underline() ? QStringLiteral("underline") : QStringLiteral("line-through"));
    return css;
}

QString alignCss(int alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    // Also the result for justified text and for flags without a horizontal part.
    return QStringLiteral("left");
}

QString penCss(const QPen& pen)
{
    if (pen.style() == Qt::NoPen)
        return QStringLiteral("none");
    const QString style = pen.style() == Qt::DashLine ? QStringLiteral("dashed")
                          : (pen.style() == Qt::DotLine ? QStringLiteral("dotted") : QStringLiteral("solid"));
    // The width is at least 1 pixel, so a pen of width 0 still shows. Pen styles other than dash
    // and dot come out solid.
    return QStringLiteral("%1 %2 %3").arg(px(qMax(1.0, pen.widthF())), style, cssColor(pen.color()));
}

QByteArray pngBase64(const QImage& image)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which Qt could derive it.
    image.save(&buf, "PNG");
    return png.toBase64();
}

// An inch is 1440 twips or 96 report pixels, hence 15 twips to a pixel; 10.5 px is 157.5 and
// rounds to 158.
int twips(double reportPx) { return int(std::lround(reportPx * 15.0)); }

} // namespace

void TQRExportFilter::Export(const TReportDocument& document) const
{
    QString error;
    // Render finishes before WriteWholeFile is entered, so an exception while rendering leaves the
    // file untouched. A failed write is reported by throwing, with the file name and the cause in
    // the message.
    if (!WriteWholeFile(fileName_, Render(document), &error))
        throw EStreamError(QStringLiteral("无法写入文件 %1：%2").arg(fileName_, error));
}

QByteArray TQRAsciiExportFilter::Render(const TReportDocument& document) const
{
    constexpr double kCharPx = 7.0;   // one column of the listing, in report pixels
    constexpr double kRowPx = 8.0;    // texts closer than this share a line
    QString out;
    for (size_t pi = 0; pi < document.pages.size(); ++pi) {
        // The form feed goes in front of each page but the first, so the listing does not end with
        // an empty page.
        if (pi > 0)
            out += QStringLiteral("\f\r\n");
        std::vector<TextLine> lines = textLinesOf(document.pages[pi]);
        std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) { return a.y < b.y; });
        size_t i = 0;
        while (i < lines.size()) {
            // The row is measured from its topmost text and does not grow with later ones: from
            // 100, a text at 107 joins, but one at 108 starts the next row even though it is close
            // to 107.
            const double rowTop = lines[i].y;
            size_t j = i;
            while (j < lines.size() && lines[j].y < rowTop + kRowPx)
                ++j;
            // Within a row only the horizontal position counts from here on; texts with equal x
            // keep their order by height.
            std::stable_sort(lines.begin() + long(i), lines.begin() + long(j),
                             [](const TextLine& a, const TextLine& b) { return a.x < b.x; });
            QString row;
            int width = 0;
            for (size_t k = i; k < j; ++k) {
                const int col = int(std::lround(lines[k].x / kCharPx));
                // Pads with blanks up to the text's column. When the row already reaches that
                // column, a single blank keeps the texts apart: after 12 columns of text, an item
                // at x 70 (column 10) starts at column 13.
                if (width < col) {
                    row += QString(col - width, QLatin1Char(' '));
                    width = col;
                } else if (width > 0) {
                    row += QLatin1Char(' ');
                    ++width;
                }
                row += lines[k].text;
                width += displayWidth(lines[k].text);
            }
            // A row made up of blanks shrinks to an empty line but still gets its line end.
            while (row.endsWith(QLatin1Char(' ')))
                row.chop(1);
            out += row + QStringLiteral("\r\n");
            i = j;
        }
    }
    return out.toUtf8();
}

QByteArray TQRCommaSeparatedFilter::Render(const TReportDocument& document) const
{
    QString out;
    for (const TReportPage& page : document.pages) {
        std::vector<TextLine> lines;
        for (const TPageItem& it : page.items)
            if ((it.kind == TPageItem::Text || it.kind == TPageItem::RichText) && !it.text.isEmpty())
                lines.push_back({it.rect.top(), it.rect.left(), it.text, it.band});
        // Bands in printing order; inside a band left to right.
        std::stable_sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
            // Band is the first sort key because the loop below cuts records where the band number
            // changes. Height is the last one, so texts stacked at the same x become neighbouring
            // fields.
            if (a.band != b.band)
                return a.band < b.band;
            if (a.x != b.x)
                return a.x < b.x;
            return a.y < b.y;
        });
        size_t i = 0;
        while (i < lines.size()) {
            QStringList fields;
            const int band = lines[i].band;
            // All texts of one band on a page form one record, whatever their heights. The inner
            // loop advances i itself and takes at least one entry, so the outer loop ends.
            for (; i < lines.size() && lines[i].band == band; ++i)
                fields << csvField(lines[i].text, separator_);
            out += fields.join(separator_) + QStringLiteral("\r\n");
        }
    }
    // The leading byte order mark lets spreadsheet programs recognise the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray TQRHTMLDocumentFilter::Render(const TReportDocument& document) const
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n")
             .arg(htmlEscape(document.title));
    // The page is the positioned ancestor, so item coordinates count from its corner. With
    // border-box sizing a border lies inside the stated width and height, and pre keeps the blanks
    // and line breaks of the text.
    h += QStringLiteral("<style>body{background:#eee;margin:12px}"
                        ".page{position:relative;margin:0 auto 12px;background:#fff;overflow:hidden;"
                        "page-break-after:always;box-shadow:0 0 3px #999}"
                        ".page div,.page img{position:absolute;box-sizing:border-box}"
                        ".t{overflow:hidden;white-space:pre;line-height:1.15}"
                        ".w{white-space:pre-wrap;word-break:break-all}</style></head><body>\n");
    for (const TReportPage& page : document.pages) {
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                 .arg(px(page.size.width()), px(page.size.height()));
        // Items are written in page order, so a later one covers an earlier one where they
        // overlap.
        for (const TPageItem& it : page.items) {
            switch (it.kind) {
            case TPageItem::Fill:
                h += QStringLiteral("<div style=\"%1;background:%2\"></div>\n").arg(boxStyle(it.rect), cssColor(it.fill));
                break;
            case TPageItem::Line: {
                // Normalized, so a line drawn leftwards or upwards still gives a box with positive
                // sizes.
                const QRectF r = it.rect.normalized();
                // A line becomes a box without thickness that shows one border. The box is moved
                // back by half the pen width to centre the stroke: a vertical line at x 50 with a
                // pen of 2 gets left 49.
                const bool vertical = r.width() < r.height();
                const QRectF box = vertical ? QRectF(r.left() - it.pen.widthF() / 2, r.top(), 0, r.height())
                                            : QRectF(r.left(), r.top() - it.pen.widthF() / 2, r.width(), 0);
                h += QStringLiteral("<div style=\"%1;border-%2:%3\"></div>\n")
                         .arg(boxStyle(box), vertical ? QStringLiteral("left") : QStringLiteral("top"), penCss(it.pen));
                break;
            }
            case TPageItem::Rect:
            case TPageItem::Ellipse:
                h += QStringLiteral("<div style=\"%1;border:%2;background:%3%4\"></div>\n")
                         .arg(boxStyle(it.rect), penCss(it.pen), cssColor(it.fill),
                              it.kind == TPageItem::Ellipse ? QStringLiteral(";border-radius:50%") : QString());
                break;
            case TPageItem::Text:
                // The values go in through one arg call, which substitutes them in a single pass;
                // a %1 inside the report's own text therefore stays as it is.
                h += QStringLiteral("<div class=\"t%1\" style=\"%2;%3;color:%4;text-align:%5\">%6</div>\n")
                         .arg(it.wordWrap ? QStringLiteral(" w") : QString(), boxStyle(it.rect), fontCss(it.font),
                              cssColor(it.color), alignCss(it.alignment), htmlEscape(it.text));
                break;
            case TPageItem::RichText:
                // Only the plain text is written; fonts and colours set inside the rich text are
                // not carried over.
                h += QStringLiteral("<div class=\"t w\" style=\"%1\">%2</div>\n")
                         .arg(boxStyle(it.rect), htmlEscape(it.text));
                break;
            case TPageItem::Picture:
                if (!it.image.isNull()) {
                    // The target is in page coordinates, but the image sits inside the div of the
                    // item, so the item's corner is subtracted. With the item at left 100 and the
                    // target at 90, the image starts at -10 and the div cuts off the overhang.
                    const QRectF t = it.target.translated(-it.rect.topLeft());
                    // The picture is embedded as base64 data, so the HTML needs no files beside
                    // it.
                    h += QStringLiteral("<div style=\"%1;overflow:hidden\"><img style=\"%2\" src=\"data:image/png;base64,%3\"></div>\n")
                             .arg(boxStyle(it.rect), boxStyle(t), QString::fromLatin1(pngBase64(it.image)));
                }
                break;
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body></html>\n");
    return h.toUtf8();
}

QByteArray TQRRTFExportFilter::Render(const TReportDocument& document) const
{
    // Collects fonts and colours while the body is built and hands out the numbers used there.
    // This is why the body is made first and the header afterwards.
    RtfTables tables;
    // Builds one drawing object positioned from the page's corner. The starred group lets readers
    // that do not know it skip it; extra carries the properties of the particular shape. Line
    // width is at least 1 pixel, or 15 twips, and a missing pen gives a hollow line.
    auto drawing = [&](const char* shape, const QRectF& r, const QPen& pen, const QByteArray& extra) {
        const QColor c = pen.color();
        return QByteArray("{\\*\\do\\dobxpage\\dobypage\\") + shape + "\\dpx" + QByteArray::number(twips(r.left())) +
               "\\dpy" + QByteArray::number(twips(r.top())) + "\\dpxsize" + QByteArray::number(twips(r.width())) +
               "\\dpysize" + QByteArray::number(twips(r.height())) + extra + "\\dplinew" +
               QByteArray::number(twips(qMax(1.0, pen.widthF()))) + "\\dplinecor" + QByteArray::number(c.red()) +
               "\\dplinecog" + QByteArray::number(c.green()) + "\\dplinecob" + QByteArray::number(c.blue()) +
               (pen.style() == Qt::NoPen ? "\\dplinehollow" : "") + "}\r\n";
    };
    QByteArray body;
    for (size_t pi = 0; pi < document.pages.size(); ++pi) {
        const TReportPage& page = document.pages[pi];
        if (pi > 0)
            body += "\\page\r\n";
        for (const TPageItem& it : page.items) {
            switch (it.kind) {
            case TPageItem::Line: {
                const QRectF r = it.rect;
                body += drawing("dpline", QRectF(r.topLeft(), QSizeF(r.width(), r.height())), it.pen,
                                "\\dpptx0\\dppty0\\dpptx" + QByteArray::number(twips(r.width())) + "\\dppty" +
                                    QByteArray::number(twips(r.height())));
                break;
            }
            case TPageItem::Rect:
                body += drawing("dprect", it.rect, it.pen, it.fill.isValid() ? "\\dpfillpat1\\dpfillbgcr" +
                                                                                   QByteArray::number(it.fill.red()) + "\\dpfillbgcg" +
                                                                                   QByteArray::number(it.fill.green()) + "\\dpfillbgcb" +
                                                                                   QByteArray::number(it.fill.blue())
                                                                             : QByteArray("\\dpfillpat0"));
                break;
            case TPageItem::Ellipse:
                body += drawing("dpellipse", it.rect, it.pen, "\\dpfillpat0");
                break;
            case TPageItem::Text:
            case TPageItem::RichText: {
                if (it.text.isEmpty())
                    break;
                // Rich text takes the default font of its document, or the application's default
                // font when the item has no document.
                const QFont f = it.kind == TPageItem::Text ? it.font : (it.document ? it.document->defaultFont() : QFont());
                const int pixel = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96 / 72);
                // Each text is a paragraph in a frame placed on the page. The leading resets stop
                // formatting of the previous paragraph from carrying over, and the minus sign
                // after absh makes the height exact instead of a minimum.
                body += "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(it.rect.left())) + "\\posy" +
                        QByteArray::number(twips(it.rect.top())) + "\\absw" + QByteArray::number(twips(it.rect.width())) +
                        "\\absh-" + QByteArray::number(twips(it.rect.height())) + "\\nowrap";
                body += (it.alignment & Qt::AlignRight) ? "\\qr" : ((it.alignment & Qt::AlignHCenter) ? "\\qc" : "\\ql");
                // RTF gives font sizes in half points, and a pixel is 0.75 pt, hence the factor
                // 1.5: 12 px gives 18, which is 9 pt.
                body += "{\\f" + QByteArray::number(tables.Font(f.family())) + "\\fs" + QByteArray::number(qRound(pixel * 1.5));
                if (f.bold())
                    body += "\\b";
                if (f.italic())
                    body += "\\i";
                if (f.underline())
                    body += "\\ul";
                // Rich text is written in black, since the item's colour is used for plain text
                // only.
                body += "\\cf" + QByteArray::number(tables.Color(it.kind == TPageItem::Text ? it.color : QColor(Qt::black)));
                body += ' ' + RtfEscapeText(it.text) + "}\\par\r\n";
                break;
            }
            // Fills and pictures produce no output in this format.
            case TPageItem::Fill:
            case TPageItem::Picture:
                break;
            }
        }
    }
    // A document without any text has registered no font, so one is added to keep the font table
    // from being empty.
    if (!tables.HasFonts())
        tables.Font(QStringLiteral("SimSun"));
    tables.Color(QColor(Qt::black));
    // Must follow the last Font and Color call, because entries added later would be missing from
    // the header's tables. The brace added after the body closes the document.
    QByteArray out = tables.Header() + "\r\n";
    if (!document.pages.empty()) {
        // The first page sets the paper size for the whole document: a width of 794 px gives 11910
        // twips. Margins are zero because the items carry positions measured from the page edge.
        const QSizeF s = document.pages.front().size;
        out += "\\paperw" + QByteArray::number(twips(s.width())) + "\\paperh" + QByteArray::number(twips(s.height())) +
               "\\margl0\\margr0\\margt0\\margb0";
        if (s.width() > s.height())
            out += "\\landscape";
        out += "\r\n";
    }
    out += body + "}";
    return out;
}
