#pragma once
// Metafile pictures: Windows metafiles (with or without the placeable
// header) and enhanced metafiles. Their bytes are kept as stored; they are
// shown by turning them into an SVG document (libwmf for Windows metafiles,
// libemf2svg for enhanced ones) that Qt's SVG renderer draws. A metafile that
// cannot be rendered is drawn as a placeholder.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <memory>

class QPainter;
class SvgDocument;

enum class TMetafileKind {
    None,      // not a metafile
    Windows,   // a Windows metafile (placeable header, or the bare metafile header)
    Enhanced,  // an enhanced metafile
};

// The kind of metafile the bytes hold, judged from their headers.
TMetafileKind MetafileKindOf(const QByteArray& bytes);

// Whether the records of the metafile lie within its bytes: each record's
// size is plausible and the walk reaches the end-of-file record. The
// renderers are only given metafiles that pass.
bool MetafileRecordsIntact(const QByteArray& bytes);

// The metafile as an SVG document; empty when it cannot be rendered.
QByteArray MetafileToSvg(const QByteArray& bytes);

// A metafile ready to be drawn: its size in pixels and its renderer.
class TMetafileRender {
public:
    explicit TMetafileRender(const QByteArray& bytes);
    ~TMetafileRender();
    bool IsValid() const;
    QSize Size() const;
    // Draws the metafile scaled into `target`.
    void Draw(QPainter& painter, const QRectF& target) const;
    // The metafile drawn at its own size on a transparent image.
    QImage ToImage() const;

private:
    std::unique_ptr<SvgDocument> svg_;
    QSize size_;
};

// What a picture that cannot be drawn shows: a frame with a cross and a
// short text naming its kind ("WMF", "EMF", ...).
void DrawPicturePlaceholder(QPainter& painter, const QRect& r, const QString& text);
