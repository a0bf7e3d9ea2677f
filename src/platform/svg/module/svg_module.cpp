/*
 * Wraps Qt SVG behind two exported C functions: one parses bytes into a document object that the
 * caller then owns, the other records a painting callback into SVG bytes.
 */
#include "platform/svg/module/svg_module.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <memory>

namespace {

class Document final : public SvgDocument {
public:
    explicit Document(const QByteArray& svg) : renderer_(svg) {}
    bool isValid() const { return renderer_.isValid(); }
    QSize defaultSize() const override { return renderer_.defaultSize(); }
    QRect viewBox() const override { return renderer_.viewBox(); }
    void render(QPainter& painter, const QRectF& target) const override { renderer_.render(&painter, target); }

private:
    // Mutable because QSvgRenderer::render is not const, while the interface's render is.
    mutable QSvgRenderer renderer_;
};

}  // namespace

extern "C" Q_DECL_EXPORT SvgDocument* qelorReadSvg(const QByteArray* svg)
{
    auto document = std::make_unique<Document>(*svg);
    return document->isValid() ? document.release() : nullptr;
}

extern "C" Q_DECL_EXPORT void qelorWriteSvg(const QSize* size, const QRectF* viewBox,
                                            const std::function<void(QPainter&)>* paint, QByteArray* out)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(*size);
    svg.setViewBox(*viewBox);
    QPainter painter(&svg);
    (*paint)(painter);
    // Ending the painter makes the generator write out the document, so this has to come before
    // the buffer is read.
    painter.end();
    *out = buffer.data();
}
