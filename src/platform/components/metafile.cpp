#include "platform/components/metafile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace {

const quint32 kPlaceableKey = 0x9AC6CDD7u;
const quint32 kEmfSignature = 0x464D4520u;  // " EMF"
const int kPlaceableSize = 22;
const int kWmfHeaderSize = 18;
const int kEmfMinHeader = 88;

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
    if (b.size() < at + kWmfHeaderSize)
        return -1;
    const quint16 type = u16(b, at), headerWords = u16(b, at + 2), version = u16(b, at + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return -1;
    return at;
}

bool enhancedHeader(const QByteArray& b)
{
    return b.size() >= kEmfMinHeader && u32(b, 0) == 1 && u32(b, 4) >= quint32(kEmfMinHeader) &&
           u32(b, 40) == kEmfSignature;
}

// A file of the system's fonts for libwmf's text metrics (it refuses to work
// without one); the shapes themselves do not depend on it.
QByteArray wmfFontFile()
{
    static const QByteArray file = [] {
        QString best, any;
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
            QDirIterator it(dir, {"*.ttf", "*.otf", "*.pfb"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext() && best.isEmpty()) {
                const QString path = it.next();
                const QString name = QFileInfo(path).completeBaseName();
                if (any.isEmpty())
                    any = path;
                if (name.endsWith(QLatin1String("Sans")) || name.endsWith(QLatin1String("Sans-Regular")))
                    best = path;
            }
            if (!best.isEmpty())
                break;
        }
        return QFile::encodeName(best.isEmpty() ? any : best);
    }();
    return file;
}

QByteArray windowsToSvg(const QByteArray& bytes)
{
    const QByteArray font = wmfFontFile();
    if (font.isEmpty())
        return {};
    static const char* const psNames[] = {
        "AvantGarde-Book", "AvantGarde-BookOblique", "AvantGarde-Demi", "AvantGarde-DemiOblique", "Bookman-Demi",
        "Bookman-DemiItalic", "Bookman-Light", "Bookman-LightItalic", "Courier", "Courier-Bold", "Courier-BoldOblique",
        "Courier-Oblique", "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Narrow",
        "Helvetica-Narrow-Bold", "Helvetica-Narrow-BoldOblique", "Helvetica-Narrow-Oblique", "Helvetica-Oblique",
        "NewCenturySchlbk-Bold", "NewCenturySchlbk-BoldItalic", "NewCenturySchlbk-Italic", "NewCenturySchlbk-Roman",
        "Palatino-Bold", "Palatino-BoldItalic", "Palatino-Italic", "Palatino-Roman", "Symbol", "Times-Bold",
        "Times-BoldItalic", "Times-Italic", "Times-Roman", "ZapfChancery-MediumItalic", "ZapfDingbats"};
    std::vector<wmfMapping> ps(std::size(psNames) + 1);
    std::memset(ps.data(), 0, ps.size() * sizeof(wmfMapping));
    for (size_t i = 0; i < std::size(psNames); ++i) {
        ps[i].name = const_cast<char*>(psNames[i]);
        ps[i].mapping = const_cast<char*>(font.constData());
    }
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    options.font.ps = ps.data();
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTMAP | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR |
                                WMF_OPT_NO_DEBUG;
    wmfAPI* api = nullptr;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray input = bytes;  // the reader wants a writable buffer
    QByteArray svg;
    wmfD_Rect bbox;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) == wmf_E_None &&
        wmf_scan(api, 0, &bbox) == wmf_E_None) {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        device->bbox = bbox;
        device->flags |= WMF_SVG_INLINE_IMAGES;
        unsigned int w = 0, h = 0;
        wmf_display_size(api, &w, &h, 96, 96);
        device->width = w;
        device->height = h;
        const bool played = w > 0 && h > 0 && wmf_play(api, 0, &bbox) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        if (device->out)
            wmf_stream_destroy(api, device->out, &text, &length);
        device->out = nullptr;
        if (played && text)
            svg = QByteArray(text, qsizetype(length));
    }
    wmf_api_destroy(api);  // frees the output buffer too
    return svg;
}

QByteArray enhancedToSvg(const QByteArray& bytes)
{
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    QByteArray input = bytes;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out && length > 0)
        svg = QByteArray(out, qsizetype(length));
    std::free(out);
    return svg;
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
            if (words < 3 || quint64(words) * 2 > quint64(b.size() - at))
                return false;
            if (u16(b, at + 4) == 0)  // end of file
                return true;
            at += qsizetype(words) * 2;
        }
        return false;  // no end-of-file record
    }
    case TMetafileKind::Enhanced: {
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
    return MetafileKindOf(bytes) == TMetafileKind::Enhanced ? enhancedToSvg(bytes) : windowsToSvg(bytes);
}

TMetafileRender::TMetafileRender(const QByteArray& bytes)
{
    const QByteArray svg = MetafileToSvg(bytes);
    if (svg.isEmpty())
        return;
    svg_ = std::make_unique<QSvgRenderer>(svg);
    if (!svg_->isValid()) {
        svg_.reset();
        return;
    }
    size_ = svg_->defaultSize();
    if (MetafileKindOf(bytes) == TMetafileKind::Enhanced) {
        // An enhanced metafile's own size is its frame (0.01 mm) on a 96 dpi screen.
        const qint32 left = qint32(u32(bytes, 24)), top = qint32(u32(bytes, 28));
        const qint32 right = qint32(u32(bytes, 32)), bottom = qint32(u32(bytes, 36));
        const QSize frame(qRound((qint64(right) - left) * 96 / 2540.0), qRound((qint64(bottom) - top) * 96 / 2540.0));
        if (!frame.isEmpty())
            size_ = frame;
    }
    if (size_.isEmpty())
        size_ = svg_->viewBox().size();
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
        svg_->render(&painter, target);
}

QImage TMetafileRender::ToImage() const
{
    if (!svg_)
        return {};
    QImage image(size_, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg_->render(&p, QRectF(QPointF(0, 0), QSizeF(size_)));
    return image;
}

void DrawPicturePlaceholder(QPainter& painter, const QRect& r, const QString& text)
{
    if (r.width() < 2 || r.height() < 2)
        return;
    painter.save();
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
