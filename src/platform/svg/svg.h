#pragma once
// SVG documents read and written through the SVG module (module/svg_module.h).
#include "platform/svg/module/svg_module.h"

#include <memory>

// The document, or nullptr when the bytes are no valid SVG document or the
// module cannot be loaded.
std::unique_ptr<SvgDocument> ReadSvg(const QByteArray& svg);

// What `paint` draws on a canvas of `size` with the user coordinates
// `viewBox`, as an SVG document; throws Exception when the module cannot be
// loaded.
QByteArray WriteSvg(QSize size, const QRectF& viewBox, const std::function<void(QPainter&)>& paint);
