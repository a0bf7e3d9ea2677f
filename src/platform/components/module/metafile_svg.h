#pragma once
// What the metafile module exports: the metafile `bytes` (an enhanced one or
// a Windows one) as an SVG document in `svg`, empty when it cannot be read.
#include <QByteArray>

extern "C" {
using QelorMetafileToSvg = void (*)(const QByteArray* bytes, bool enhanced, QByteArray* svg);
}
