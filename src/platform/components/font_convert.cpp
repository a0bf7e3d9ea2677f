/*
 * Converts between a stored font's properties and Qt's font and colour types, reaching the
 * properties by name so that no concrete font class is needed. Both directions use the same style
 * bits (1 bold, 2 italic, 4 underline, 8 strike-out), so they must change together.
 */
#include "platform/components/font_convert.h"

#include "platform/components/components.h"
#include "platform/components/views.h"

#include <cmath>

namespace {
int intProp(const TPersistent* o, const char* name)
{
    // A property the object does not have reads as 0.
    const TPropInfo* p = o->FindProp(QString::fromLatin1(name));
    return p ? o->slotValue(p->Index).toInt() : 0;
}
} // namespace

QFont FontToQFont(const TPersistent* font)
{
    QFont f;
    if (!font)
        return f;
    f.setFamily(GetPropValue(font, QStringLiteral("Name")).toString());
    // A positive height is scaled by 3/4, so 16 gives 12 pixels. A height of 1 would scale to 0,
    // which Qt rejects, so it is kept as 1.
    const int h = intProp(font, "Height");
    if (h < 0)
        f.setPixelSize(-h);
    else if (h > 0)
        f.setPixelSize(h * 3 / 4 > 0 ? h * 3 / 4 : h);
    const int style = intProp(font, "Style");
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

QColor FontColor(const TPersistent* font)
{
    return font ? ColorToQColor(intProp(font, "Color")) : QColor();
}

void QFontToFont(const QFont& source, TPersistent* font, const QColor& color)
{
    if (!font)
        return;
    SetPropValue(font, QStringLiteral("Name"), source.family());
    int pixels = source.pixelSize();
    // A font set in points has no pixel size; 9 points become 12 pixels, stored as -12.
    if (pixels <= 0)
        pixels = int(std::lround(source.pointSizeF() * 96.0 / 72.0));
    SetPropValue(font, QStringLiteral("Height"), -pixels);
    quint32 style = 0;
    if (source.bold())
        style |= 1;
    if (source.italic())
        style |= 2;
    if (source.underline())
        style |= 4;
    if (source.strikeOut())
        style |= 8;
    SetPropValue(font, QStringLiteral("Style"), style);
    if (color.isValid())
        SetPropValue(font, QStringLiteral("Color"), qint32(color.red() | (color.green() << 8) | (color.blue() << 16)));
}
