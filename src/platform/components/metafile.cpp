/*
 * Recognises metafiles by their headers, walks their records, has a separately loaded module turn
 * them into SVG, and draws the result. The order matters: conversion starts only after the record
 * walk has succeeded, because the converting libraries are handed the bytes as they are. A render
 * object does all this work once in its constructor and afterwards only draws. Failure at any
 * stage yields an empty document or an object that is not valid, and callers can then draw the
 * placeholder instead.
 */
#include "platform/components/metafile.h"
#include "platform/components/module/metafile_svg.h"
#include "platform/program_module.h"
#include "platform/svg/svg.h"

#include <QPainter>
#include <QtEndian>


namespace {

const quint32 kPlaceableKey = 0x9AC6CDD7u;
const quint32 kEmfSignature = 0x464D4520u;  // " EMF"
const int kPlaceableSize = 22;
const int kWmfHeaderSize = 18;
const int kEmfMinHeader = 88;

// The readers of little-endian numbers do no bounds check; callers must first make sure that the
// bytes are there.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Where the bare Windows metafile header starts (after a placeable header), or -1.
qsizetype windowsHeaderAt(const QByteArray& b)
{
    qsizetype at = 0;
    if (b.size() >= 4 && u32(b, 0) == kPlaceableKey)
        at = kPlaceableSize;
    // This check covers the three reads below for both layouts: a placeable file needs 22 + 18 =
    // 40 bytes, a bare one 18.
    if (b.size() < at + kWmfHeaderSize)
        return -1;
    const quint16 type = u16(b, at), headerWords = u16(b, at + 2), version = u16(b, at + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return -1;
    return at;
}

bool enhancedHeader(const QByteArray& b)
{
    // The size test comes first so that the reads up to offset 43 stay inside the buffer.
    return b.size() >= kEmfMinHeader && u32(b, 0) == 1 && u32(b, 4) >= quint32(kEmfMinHeader) &&
           u32(b, 40) == kEmfSignature;
}

}  // namespace

TMetafileKind MetafileKindOf(const QByteArray& bytes)
{
    if (enhancedHeader(bytes))
        return TMetafileKind::Enhanced;
    if (windowsHeaderAt(bytes) >= 0)
        return TMetafileKind::Windows;
    return TMetafileKind::None;
}

bool MetafileRecordsIntact(const QByteArray& b)
{
    switch (MetafileKindOf(b)) {
    case TMetafileKind::Windows: {
        const qsizetype header = windowsHeaderAt(b);
        qsizetype at = header + kWmfHeaderSize;
        while (at + 6 <= b.size()) {
            const quint32 words = u32(b, at);
            // Sizes count 16-bit words and include the record's own 6-byte head, hence the minimum
            // of 3, which also keeps the loop moving forward. Doubling in 64 bits stops a huge
            // count from wrapping to a small one. A record of 5 words at offset 18 leads to the
            // next at 28.
            if (words < 3 || quint64(words) * 2 > quint64(b.size() - at))
                return false;
            if (u16(b, at + 4) == 0)  // end of file
                return true;
            at += qsizetype(words) * 2;
        }
        return false;  // no end-of-file record
    }
    case TMetafileKind::Enhanced: {
        // The walk starts at 0 because the enhanced header is itself the first record. Here sizes
        // are in bytes, not words.
        qsizetype at = 0;
        while (at + 8 <= b.size()) {
            const quint32 type = u32(b, at), size = u32(b, at + 4);
            if (size < 8 || size % 4 != 0 || quint64(size) > quint64(b.size() - at))
                return false;
            if (type == 14)  // end of file
                return true;
            at += qsizetype(size);
        }
        return false;
    }
    case TMetafileKind::None:
        break;
    }
    return false;
}

QByteArray MetafileToSvg(const QByteArray& bytes)
{
    if (!MetafileRecordsIntact(bytes))
        return {};
    // The readers are in a module of their own, loaded with the first
    // metafile drawn; without it a metafile shows as its placeholder.
    static const auto convert = ProgramModuleFunction<QelorMetafileToSvg>("metafile", "qelorMetafileToSvg");
    QByteArray svg;
    if (convert)
        convert(&bytes, MetafileKindOf(bytes) == TMetafileKind::Enhanced, &svg);
    return svg;
}

TMetafileRender::TMetafileRender(const QByteArray& bytes)
{
    // Each early return below leaves the renderer null, which is what IsValid reports.
    const QByteArray svg = MetafileToSvg(bytes);
    if (svg.isEmpty())
        return;
    svg_ = ReadSvg(svg);
    if (!svg_)
        return;
    size_ = svg_->defaultSize();
    if (MetafileKindOf(bytes) == TMetafileKind::Enhanced) {
        // An enhanced metafile's own size is its frame (0.01 mm) on a 96 dpi screen.
        const qint32 left = qint32(u32(bytes, 24)), top = qint32(u32(bytes, 28));
        const qint32 right = qint32(u32(bytes, 32)), bottom = qint32(u32(bytes, 36));
        // There are 2540 units of 0.01 mm in an inch, so a frame 5080 units wide becomes 192
        // pixels. The subtraction is done in 64 bits because the difference of two 32-bit edges
        // may not fit in 32.
        const QSize frame(qRound((qint64(right) - left) * 96 / 2540.0), qRound((qint64(bottom) - top) * 96 / 2540.0));
        if (!frame.isEmpty())
            size_ = frame;
    }
    if (size_.isEmpty())
        size_ = svg_->viewBox().size();
    // Dropping the renderer when no size was found keeps the rule that a valid object has a
    // non-empty size, on which ToImage relies.
    if (size_.isEmpty())
        svg_.reset();
}

TMetafileRender::~TMetafileRender() = default;

bool TMetafileRender::IsValid() const
{
    return svg_ != nullptr;
}

QSize TMetafileRender::Size() const
{
    return svg_ ? size_ : QSize();
}

void TMetafileRender::Draw(QPainter& painter, const QRectF& target) const
{
    if (svg_)
        svg_->render(painter, target);
}

QImage TMetafileRender::ToImage() const
{
    if (!svg_)
        return {};
    QImage image(size_, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg_->render(p, QRectF(QPointF(0, 0), QSizeF(size_)));
    return image;
}

void DrawPicturePlaceholder(QPainter& painter, const QRect& r, const QString& text)
{
    if (r.width() < 2 || r.height() < 2)
        return;
    painter.save();
    // A one-pixel pen draws a rectangle's right and bottom edges one pixel past its width and
    // height, so the box is shrunk to keep the frame inside the given area.
    const QRect box = r.adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(box);
    painter.drawText(r, Qt::AlignCenter, text);
    painter.restore();
}
