/*
 * Measures graph objects and turns them into painter calls, then wraps those calls for each
 * output: a target rectangle, an image or SVG bytes. PaintGraphObject picks the node or link
 * routine and PaintGraphObjects runs it in document order. The whole-graph functions take
 * paintedBounds first, move the painter so that this area lands on their own canvas, and only then
 * paint. Bounds and painting share linkTextRect, so a change to the caption layout has to suit
 * both. The saving functions build all bytes in memory before the target file is touched.
 */
#include "platform/graph/graph_render.h"

#include "platform/files/whole_file.h"
#include "platform/svg/svg.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    // psInsideFrame, the last style the stream reader accepts, has no case of its own and is drawn
    // solid.
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

QPen QtPenOf(const TGraphPen& pen)
{
    // A stored width of 0 is drawn as 1, since Qt treats a zero-width pen as a hairline that
    // ignores scaling. Not being cosmetic, the line grows and shrinks with zoom and print scale.
    QPen p(pen.Color, std::max(pen.Width, 1), QtPenStyle(pen.Style));
    p.setCosmetic(false);
    return p;
}

namespace {

int alignmentFlags(const TGraphNode& n)
{
    // A caption wider than its box is drawn beyond it rather than cut.
    int flags = Qt::TextWordWrap | Qt::TextDontClip;
    flags |= n.Alignment == taLeftJustify ? Qt::AlignLeft : n.Alignment == taRightJustify ? Qt::AlignRight
                                                                                          : Qt::AlignHCenter;
    flags |= n.Layout == tlTop ? Qt::AlignTop : n.Layout == tlBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return flags;
}

// Gives the caption's area in graph units, or a null rectangle when there is no caption to show;
// callers test isNull() before using it.
QRectF linkTextRect(const TGraphLink& l)
{
    if (l.Text.isEmpty() || !(l.Options & goShowCaption))
        return {};
    const QFontMetricsF fm(l.Font);
    // Only the size of this measurement is used: text wraps at 400 units and the result is then
    // centred on TextPoint() with a little padding. A 60 by 14 text at (100, 50) gives the
    // rectangle (68, 42, 64, 16).
    const QRectF r = fm.boundingRect(QRectF(0, 0, 400, 1000), Qt::AlignCenter | Qt::TextWordWrap, l.Text);
    const QPointF c = l.TextPoint();
    return QRectF(c.x() - r.width() / 2 - 2, c.y() - r.height() / 2 - 1, r.width() + 4, r.height() + 2);
}

void paintMark(QPainter& p, TLinkBeginEndStyle style, int size, const QPointF& tip, const QPointF& from,
               const QPen& pen, const QColor& fill)
{
    if (style == lsNone)
        return;
    const QLineF line(tip, from);
    // Two equal points give no direction, so no mark can be turned to fit.
    if (line.length() <= 0)
        return;
    const qreal angle = qDegreesToRadians(line.angle());
    // A thicker line gets a larger mark. With size 4 and width 1, s is 5 and an arrow reaches 10
    // back from the tip and 4 to each side.
    const qreal s = size + pen.widthF();
    auto along = [&](qreal distance, qreal side) {
        // A point `distance` back along the line, `side` to its left.
        const qreal c = qCos(angle), sn = -qSin(angle);
        return QPointF(tip.x() + c * distance - sn * side, tip.y() + sn * distance + c * side);
    };
    // The outline is solid whatever the link's line style, so a dashed link does not get a broken
    // arrowhead.
    QPen solid = pen;
    solid.setStyle(Qt::SolidLine);
    p.setPen(solid);
    switch (style) {
    case lsArrow: {
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({tip, along(s * 2, s * 0.8), along(s * 2, -s * 0.8)}));
        break;
    }
    case lsArrowSimple:
        p.drawLine(tip, along(s * 2, s * 0.8));
        p.drawLine(tip, along(s * 2, -s * 0.8));
        break;
    case lsCircle: {
        p.setBrush(fill);
        // The centre lies one radius back, so the circle touches the tip instead of covering it.
        const QPointF c = along(s, 0);
        p.drawEllipse(c, s, s);
        break;
    }
    case lsDiamond: {
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({tip, along(s, s * 0.8), along(s * 2, 0), along(s, -s * 0.8)}));
        break;
    }
    default: break;
    }
}

// Draws shape, picture and caption in this order, each over the one before.
void paintNode(QPainter& p, const TGraphNode& n)
{
    const QRectF r = n.BoundsRect();
    p.setPen(QtPenOf(n.Pen));
    p.setBrush(QBrush(n.Brush.Color, QtBrushStyle(n.Brush.Style)));
    // Corner radius is a quarter of the shorter side, 10 for a node of 120 by 40. A class named
    // neither here nor below is drawn from its Outline().
    if (n.NodeClass == QLatin1String("TRoundRectangularNode"))
        p.drawRoundedRect(r, std::min(r.width(), r.height()) / 4, std::min(r.width(), r.height()) / 4);
    else if (n.NodeClass == QLatin1String("TEllipticNode"))
        p.drawEllipse(r);
    else
        p.drawPolygon(n.Outline());
    if ((n.NodeOptions & gnoShowBackground) && !n.Background.isEmpty()) {
        QImage picture;
        // The stored bytes are decoded at every paint, and bytes that are no readable picture are
        // passed over.
        if (picture.loadFromData(n.Background)) {
            const TMarginRect& m = n.BackgroundMargins;
            // Margins are percentages of the node. For a width of 200, Left 10 and Right 20 start
            // the picture 20 in and make it 140 wide. Negative margins enlarge it past the box,
            // where the clip cuts it.
            const QRectF area(r.left() + r.width() * m.Left / 100.0, r.top() + r.height() * m.Top / 100.0,
                              r.width() * (100 - m.Left - m.Right) / 100.0,
                              r.height() * (100 - m.Top - m.Bottom) / 100.0);
            // Opposite margins that add up to 100 or more leave no area to draw into.
            if (area.width() > 0 && area.height() > 0) {
                p.save();
                QPainterPath clip;
                clip.addPolygon(n.Outline());
                p.setClipPath(clip);
                p.drawImage(area, picture);
                // The clip has to end here, because the caption may run beyond the node.
                p.restore();
            }
        }
    }
    if ((n.Options & goShowCaption) && !n.Text.isEmpty()) {
        p.setFont(n.Font);
        p.setPen(n.FontColor);
        const QRectF text = r.adjusted(n.Margin, n.Margin / 2.0, -n.Margin, -n.Margin / 2.0);
        // When the margins use up the whole width, the caption falls back to the full box.
        p.drawText(text.width() > 0 ? text : r, alignmentFlags(n), n.Text);
    }
}

void paintLink(QPainter& p, const TGraphLink& l)
{
    if (l.Points.size() < 2)
        return;
    const QPen pen = QtPenOf(l.Pen);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The line goes first so that filled marks cover its ends.
    p.drawPolyline(l.Points);
    // Each mark is turned by the segment next to its end, not by the link's overall direction.
    paintMark(p, l.BeginStyle, l.BeginSize, l.Points.first(), l.Points[1], pen, l.Brush.Color);
    paintMark(p, l.EndStyle, l.EndSize, l.Points.last(), l.Points[l.Points.size() - 2], pen, l.Brush.Color);
    const QRectF text = linkTextRect(l);
    if (!text.isNull()) {
        p.setFont(l.Font);
        p.setPen(l.FontColor);
        p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, l.Text);
    }
}

}  // namespace

QRectF ObjectPaintBounds(const TGraphObject& object)
{
    QRectF r = object.BoundsRect().adjusted(-object.Pen.Width, -object.Pen.Width, object.Pen.Width, object.Pen.Width);
    if (const auto* l = dynamic_cast<const TGraphLink*>(&object)) {
        const QRectF text = linkTextRect(*l);
        if (!text.isNull())
            r = r.united(text);
    }
    return r;
}

void PaintGraphObject(QPainter& painter, const TGraphObject& object)
{
    if (!object.Visible)
        return;
    // The node and link routines leave pen, brush and font changed; save and restore keep that
    // from the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Whatever is not a node is cast to a link without a check, so a third kind of object would
    // need its own branch here.
    if (const auto* n = dynamic_cast<const TGraphNode*>(&object))
        paintNode(painter, *n);
    else
        paintLink(painter, static_cast<const TGraphLink&>(object));
    painter.restore();
}

void PaintGraphObjects(QPainter& painter, const TSimpleGraphDoc& graph)
{
    for (int i = 0; i < graph.ObjectCount(); ++i)
        PaintGraphObject(painter, *graph.Objects(i));
}

namespace {
QRectF paintedBounds(const TSimpleGraphDoc& graph)
{
    QRectF r;
    for (int i = 0; i < graph.ObjectCount(); ++i)
        if (graph.Objects(i)->Visible)
            r = r.isNull() ? ObjectPaintBounds(*graph.Objects(i)) : r.united(ObjectPaintBounds(*graph.Objects(i)));
    // The margin is added even when nothing is visible, so an empty graph measures 16 by 16 around
    // the origin.
    return r.adjusted(-8, -8, 8, 8);
}
}  // namespace

void PrintGraph(const TSimpleGraphDoc& graph, QPainter& painter, const QRectF& target, bool transparent)
{
    const QRectF source = paintedBounds(graph);
    if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    // The smaller ratio keeps the proportions. A 200 by 100 graph in an 800 by 800 target is
    // scaled by 4 and leaves 200 free above and below.
    const qreal scale = std::min(target.width() / source.width(), target.height() / source.height());
    painter.save();
    if (!transparent)
        painter.fillRect(target, graph.Color);
    // Transforms apply to points in reverse order: the graph's centre moves to the origin, is
    // scaled there, then lands on the target's centre.
    painter.translate(target.center());
    painter.scale(scale, scale);
    painter.translate(-source.center());
    PaintGraphObjects(painter, graph);
    painter.restore();
}

QImage GraphToImage(const TSimpleGraphDoc& graph, bool transparent)
{
    const QRectF source = paintedBounds(graph);
    // An image without width or height would be null and could not be painted on, hence the
    // minimum of 1 by 1.
    const QSize size = source.size().toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? QColor(Qt::transparent) : graph.Color);
    QPainter p(&image);
    p.translate(-source.topLeft());
    PaintGraphObjects(p, graph);
    p.end();
    return image;
}

void SaveGraphAsBitmap(const TSimpleGraphDoc& graph, const QString& fileName)
{
    QImage image = GraphToImage(graph);
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // These formats are written without alpha; the graph's colour already fills the background.
    if (ext == QLatin1String("bmp") || ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The extension names the encoder, with bmp when there is none. An unknown format fails here,
    // before any file is written.
    QImageWriter writer(&buffer, ext.isEmpty() ? QByteArray("bmp") : ext.toLatin1());
    if (!writer.write(image))
        throw EInOutError(QStringLiteral("无法写入图片 %1：%2").arg(fileName, writer.errorString()));
    QString error;
    if (!WriteWholeFile(fileName, bytes, &error))
        throw EInOutError(QStringLiteral("无法写入图片 %1：%2").arg(fileName, error));
}

QByteArray GraphToSvg(const TSimpleGraphDoc& graph)
{
    const QRectF source = paintedBounds(graph);
    return WriteSvg(source.size().toSize().expandedTo(QSize(1, 1)), QRectF(QPointF(0, 0), source.size()),
                    [&](QPainter& p) {
                        p.translate(-source.topLeft());
                        // The painter is already shifted, so the background is filled in graph
                        // coordinates.
                        p.fillRect(source, graph.Color);
                        PaintGraphObjects(p, graph);
                    });
}

void SaveGraphAsMetafile(const TSimpleGraphDoc& graph, const QString& fileName)
{
    QString error;
    if (!WriteWholeFile(fileName, GraphToSvg(graph), &error))
        throw EInOutError(QStringLiteral("无法写入图片 %1：%2").arg(fileName, error));
}
