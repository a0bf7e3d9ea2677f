#pragma once
// Stored fonts (the TFont sub-object: Name, Height in pixels, negative for
// the character height, Style, Color) as Qt fonts and back.
#include <QColor>
#include <QFont>

class TPersistent;

// The Qt font of a stored font (size in pixels).
QFont FontToQFont(const TPersistent* font);
// The stored font's colour (invalid for clNone and clDefault).
QColor FontColor(const TPersistent* font);
// Sets a stored font from a Qt font: name, height, style; the colour when given.
void QFontToFont(const QFont& source, TPersistent* font, const QColor& color = QColor());
