#pragma once
// Drawing graph objects, shared by the view, printing and the picture
// exports: one painter routine, so what is printed or exported looks like
// what is shown.
#include "platform/graph/simple_graph.h"

#include <QImage>
#include <QPen>

class QPainter;

Qt::PenStyle QtPenStyle(TPenStyle style);
Qt::BrushStyle QtBrushStyle(TBrushStyle style);
QPen QtPenOf(const TGraphPen& pen);

// The area an object paints into (its bounds with caption and end marks).
QRectF ObjectPaintBounds(const TGraphObject& object);
// Draws one object (without selection markers).
void PaintGraphObject(QPainter& painter, const TGraphObject& object);
// Draws every visible object of the document, back first.
void PaintGraphObjects(QPainter& painter, const TSimpleGraphDoc& graph);

// Draws the whole graph into `target`, scaled to fit and centred, on the
// graph's colour (unless transparent).
void PrintGraph(const TSimpleGraphDoc& graph, QPainter& painter, const QRectF& target, bool transparent = false);
// The graph as a picture at its own size (a margin around the objects).
QImage GraphToImage(const TSimpleGraphDoc& graph, bool transparent = false);
// Saves the picture; the format follows the extension (".bmp", ".png", ...).
// Throws EInOutError when it cannot be written.
void SaveGraphAsBitmap(const TSimpleGraphDoc& graph, const QString& fileName);
// Saves the graph as a scalable picture (SVG, in place of a metafile).
void SaveGraphAsMetafile(const TSimpleGraphDoc& graph, const QString& fileName);
// The SVG bytes of the graph.
QByteArray GraphToSvg(const TSimpleGraphDoc& graph);
