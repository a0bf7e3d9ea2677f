#pragma once
// Reading and writing SVG documents over Qt SVG, in a module of its own
// (libqelor_svg.so) loaded with the first metafile picture drawn or the
// first SVG export, so that a start does not map Qt SVG.
#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <functional>

class QPainter;

class SvgDocument {
public:
    virtual ~SvgDocument() = default;
    virtual QSize defaultSize() const = 0;
    virtual QRect viewBox() const = 0;
    virtual void render(QPainter& painter, const QRectF& target) const = 0;
};

extern "C" {
// nullptr when the bytes are no valid SVG document.
using QelorReadSvg = SvgDocument* (*)(const QByteArray* svg);
// The SVG document of what `paint` draws on a canvas of `size`.
using QelorWriteSvg = void (*)(const QSize* size, const QRectF* viewBox, const std::function<void(QPainter&)>* paint,
                               QByteArray* out);
}
