// The eleven pictures of the information tree, drawn once: folders for class
// nodes, tables for information nodes (own connection, selected and hidden
// grid variants), a bolt for statements and command links, a globe for web
// addresses, and the input window, report and chart of a node's objects.
#include "tree/main_window_tree.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <initializer_list>

namespace {

const QColor kOutline(60, 60, 60);
const QColor kFolder(232, 184, 74), kFolderDark(154, 111, 18), kFolderLight(246, 214, 130);
const QColor kTable(58, 110, 165), kTableLight(226, 236, 248);

// A closed outline through the points.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF& point : points) {
        // The path has no elements only at the first point, which starts the outline; closeSubpath
        // later adds the edge back to it, so callers don't repeat that point.
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void drawFolder(QPainter& p, bool open)
{
    p.setPen(QPen(kFolderDark, 1));
    p.setBrush(kFolder);
    // Outlines mostly run on half coordinates: at size 16 a pen one unit wide centred on 1.5 fills
    // exactly the pixel from 1 to 2, while on a whole number antialiasing would smear it over two.
    p.drawPath(polygon({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {14.5, 5}, {14.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(kFolderLight);
    if (open) {
        // The open front leans right and is drawn over the body, whose top edge and tab stay
        // visible behind it.
        p.drawPath(polygon({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

// A small table: a header band and a grid of cells.
void drawTable(QPainter& p, const QRectF& r, const QColor& header, const QColor& cells)
{
    p.setPen(QPen(header.darker(130), 1));
    p.setBrush(cells);
    p.drawRect(r);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 3), header);
    p.setPen(QPen(header.lighter(150), 1));
    // The first line lies 2.5 below the header band. For a table from 2.5 to 13.5 the lines fall
    // at 8, 10.5 and 13; 15.5 is past the bottom and ends the loop.
    for (qreal y = r.top() + 5.5; y < r.bottom(); y += 2.5)
        p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
    p.drawLine(QPointF(r.center().x(), r.top() + 3.5), QPointF(r.center().x(), r.bottom() - 0.5));
}

void drawDatabase(QPainter& p, const QRectF& r)
{
    const QColor body(46, 139, 87);
    p.setPen(QPen(body.darker(150), 1));
    p.setBrush(body);
    const qreal cap = r.height() / 4;
    QPainterPath path;
    path.moveTo(r.left(), r.top() + cap / 2);
    path.lineTo(r.left(), r.bottom() - cap / 2);
    // Qt counts angles counterclockwise from three o'clock, so 180 plus 180 runs from the left
    // side through the bottom to the right. The arc's box is centred on bottom - cap / 2, where
    // the left side ended, so the outline has no gap.
    path.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    path.lineTo(r.right(), r.top() + cap / 2);
    p.drawPath(path);
    p.setBrush(body.lighter(150));
    // The lid goes last: it covers the open upper end of the body path, which was left without a
    // closing line.
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
}

void drawBolt(QPainter& p)
{
    p.setPen(QPen(QColor(150, 90, 0), 1));
    p.setBrush(QColor(245, 170, 20));
    p.drawPath(polygon({{9.5, 1}, {3.5, 9}, {7.5, 9}, {5.5, 15}, {12.5, 6.5}, {8.5, 6.5}, {10.5, 1}}));
}

void drawGlobe(QPainter& p)
{
    const QColor sea(47, 127, 208);
    p.setPen(QPen(sea.darker(140), 1));
    p.setBrush(sea);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(230, 242, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    // The parallels are shortened to stay inside the circle: 3.5 above or below the centre, a
    // radius of 6.5 leaves about 5.48 to each side, and the lines use 5.
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void drawInputWindow(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(2, 3, 12, 2.5), kTable);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawRect(QRectF(6.5, 7, 6.5, 2));
    p.drawRect(QRectF(6.5, 10.5, 6.5, 2));
    p.setPen(QPen(kOutline, 1));
    p.drawLine(QPointF(3, 8), QPointF(5, 8));
    p.drawLine(QPointF(3, 11.5), QPointF(5, 11.5));
}

void drawReport(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPath(polygon({{3.5, 1.5}, {10, 1.5}, {13.5, 5}, {13.5, 14.5}, {3.5, 14.5}}));
    p.setBrush(QColor(210, 210, 210));
    // The grey fold fills the corner that the page outline cuts off, sharing its slanted edge from
    // (10, 1.5) to (13.5, 5).
    p.drawPath(polygon({{10, 1.5}, {10, 5}, {13.5, 5}}));
    p.setPen(QPen(QColor(150, 40, 40), 1));
    p.drawLine(QPointF(5, 4), QPointF(8.5, 4));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (qreal y = 7; y <= 12.5; y += 2)
        p.drawLine(QPointF(5, y), QPointF(12, y));
}

void drawChart(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    p.setPen(Qt::NoPen);
    // Top plus height is 14 for each bar, so they all stand just above the axis at 14.5; a changed
    // height needs its top moved too.
    p.fillRect(QRectF(3.5, 8, 3, 6), QColor(47, 127, 208));
    p.fillRect(QRectF(7.5, 4, 3, 10), QColor(220, 80, 60));
    p.fillRect(QRectF(11.5, 10, 3, 4), QColor(60, 170, 90));
}

QPixmap drawPicture(int index, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is drawn on
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing functions work in a 16 by 16 box. At size 32 the factor is 2, which doubles pen
    // widths along with the shapes.
    p.scale(size / 16.0, size / 16.0);
    // The index is the image index stored in the tree's items, so the order here is fixed:
    // TreeTemplateChange, for one, treats 8 to 10 as child objects. An unknown index gives a
    // transparent picture.
    switch (index) {
    case 0: drawFolder(p, false); break;
    case 1: drawFolder(p, true); break;
    case 2: drawTable(p, QRectF(1.5, 2.5, 13, 11), kTable, kTableLight); break;
    case 3:
        // This table is smaller than the one of case 2 and moved up, leaving the lower right
        // corner to the database, which is drawn second and overlaps it.
        drawTable(p, QRectF(1.5, 1.5, 11, 10), kTable, kTableLight);
        drawDatabase(p, QRectF(9, 8, 6, 7.5));
        break;
    case 4: drawTable(p, QRectF(1.5, 2.5, 13, 11), QColor(224, 123, 0), QColor(255, 240, 214)); break;
    case 5:
        drawTable(p, QRectF(1.5, 2.5, 13, 11), QColor(150, 150, 150), QColor(235, 235, 235));
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(2.5, 14), QPointF(13.5, 2));
        break;
    case 6: drawBolt(p); break;
    case 7: drawGlobe(p); break;
    case 8: drawInputWindow(p); break;
    case 9: drawReport(p); break;
    case 10: drawChart(p); break;
    default: break;
    }
    // The painter has to let go of the image before it is converted.
    p.end();
    return QPixmap::fromImage(image);
}

// The two sizes a tree row may ask for.
constexpr int kPictureSizes[] = {16, 32};

// A picture in one of those sizes, drawn the first time it is asked for: a
// library's tree mostly shows a few of the pictures.
const QPixmap& picture(int index, int sizeIndex)
{
    // A null pixmap marks a picture not drawn yet. The indexes aren't checked here, so callers
    // must keep them in range, and the first call needs a running GUI application because pixmaps
    // depend on it.
    static QPixmap drawn[TreeImageCount][2];
    QPixmap& p = drawn[index][sizeIndex];
    if (p.isNull())
        p = drawPicture(index, kPictureSizes[sizeIndex]);
    return p;
}

} // namespace

// The position in the list is the image index. Unlike single lookups through picture, the first
// call draws whatever is still undrawn, in both sizes.
const QList<QIcon>& ImageListTreeView()
{
    static const QList<QIcon> pictures = [] {
        QList<QIcon> list;
        for (int i = 0; i < TreeImageCount; ++i) {
            QIcon icon;
            for (int s = 0; s < 2; ++s)
                icon.addPixmap(picture(i, s));
            list << icon;
        }
        return list;
    }();
    return pictures;
}

void SetTreeNodeImages(QTreeWidgetItem* item, int image, int selected)
{
    // Both indexes are stored as given, even when out of range, because other tree code reads the
    // roles and not the icon.
    item->setData(0, TreeItemImageRole, image);
    item->setData(0, TreeItemSelectedRole, selected);
    if (image < 0 || image >= TreeImageCount) {
        // Clearing the icon keeps a reused item from showing its former picture.
        item->setIcon(0, QIcon());
        return;
    }
    // The selected picture shows while the node is selected. The icon of
    // each pair is made once and shared by the nodes that show it.
    const int chosen = selected >= 0 && selected < TreeImageCount ? selected : image;
    // Image 0 with selected 1 uses pairs[0][1], a closed folder that opens while selected; image 0
    // with selected -1 falls back to pairs[0][0] and looks the same in both states.
    static QIcon pairs[TreeImageCount][TreeImageCount];
    QIcon& icon = pairs[image][chosen];
    if (icon.isNull()) {
        for (int s = 0; s < 2; ++s) {
            icon.addPixmap(picture(image, s), QIcon::Normal);
            icon.addPixmap(picture(chosen, s), QIcon::Selected);
        }
    }
    item->setIcon(0, icon);
}
