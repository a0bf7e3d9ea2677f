// The module of the metafile readers (libqelor_metafile.so): Windows
// metafiles through libwmf, enhanced metafiles through libemf2svg, both
// turned into an SVG document. Only whole metafiles whose records were
// checked are given to it (MetafileRecordsIntact).
#include "platform/components/module/metafile_svg.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace {

// A file of the system's fonts for libwmf's text metrics (it refuses to work
// without one); the shapes themselves do not depend on it.
QByteArray wmfFontFile()
{
    // The search runs once per process, at the first call, and its result is kept, even when
    // nothing was found.
    static const QByteArray file = [] {
        QString best, any;
        for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
            QDirIterator it(dir, {"*.ttf", "*.otf", "*.pfb"}, QDir::Files, QDirIterator::Subdirectories);
            // The first font whose base name ends in "Sans" or "Sans-Regular" wins and ends the
            // search. The first font of any name is remembered as a fallback, but the remaining
            // folders are still searched for a better one.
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
    // The one extra entry stays zeroed and marks the end of the table for libwmf, which receives
    // no count.
    std::vector<wmfMapping> ps(std::size(psNames) + 1);
    std::memset(ps.data(), 0, ps.size() * sizeof(wmfMapping));
    for (size_t i = 0; i < std::size(psNames); ++i) {
        ps[i].name = const_cast<char*>(psNames[i]);
        // All the PostScript names map to the same file. The entries point into the buffer of
        // `font` and own nothing, so `font` and `ps` must stay alive while the API object is in
        // use.
        ps[i].mapping = const_cast<char*>(font.constData());
    }
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    options.font.ps = ps.data();
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTMAP | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR |
                                WMF_OPT_NO_DEBUG;
    wmfAPI* api = nullptr;
    // A failed creation can still hand back a partly built object, which has to be destroyed as
    // well.
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    // Calling data() on this copy detaches it, so the caller's bytes stay untouched.
    QByteArray input = bytes;  // the reader wants a writable buffer
    QByteArray svg;
    wmfD_Rect bbox;
    // The scan must come before playing: it finds the bounding box that both the device setup and
    // wmf_play need.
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
        // A picture with no width or height at 96 dpi is not played and gives an empty result.
        const bool played = w > 0 && h > 0 && wmf_play(api, 0, &bbox) == wmf_E_None;
        char* text = nullptr;
        unsigned long length = 0;
        // Destroying the stream is what hands over the collected text, so it happens whether or
        // not playing succeeded; the text is used only if it did.
        if (device->out)
            wmf_stream_destroy(api, device->out, &text, &length);
        device->out = nullptr;
        // The text belongs to the API object and is copied here, before that object is destroyed.
        if (played && text)
            svg = QByteArray(text, qsizetype(length));
    }
    wmf_api_destroy(api);  // frees the output buffer too
    return svg;
}

QByteArray enhancedToSvg(const QByteArray& bytes)
{
    generatorOptions options;
    // Options not set below stay zero instead of holding stack garbage.
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char*>("");
    // Asks for the enclosing SVG element, so that the output is a complete document and not a
    // fragment.
    options.svgDelimiter = true;
    QByteArray input = bytes;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
    QByteArray svg;
    // emf2svg returns non-zero on success, the opposite of libwmf's error codes above.
    if (ok && out && length > 0)
        svg = QByteArray(out, qsizetype(length));
    // The output was allocated by the library and is freed here on success and failure alike;
    // freeing a null pointer does nothing.
    std::free(out);
    return svg;
}

}  // namespace

// C linkage keeps the exported name unmangled, so it matches the string by which MetafileToSvg
// looks it up. The result is overwritten in each case, so a failure leaves it empty and not with
// earlier contents.
extern "C" Q_DECL_EXPORT void qelorMetafileToSvg(const QByteArray* bytes, bool enhanced, QByteArray* svg)
{
    *svg = enhanced ? enhancedToSvg(*bytes) : windowsToSvg(*bytes);
}
