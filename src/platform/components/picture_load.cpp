/*
 * Turns the raw bytes of a blob field into a TPicture. Data flows from LoadPictureFromBlob, which
 * deals with the field's state, to LoadPictureFromBytes, which takes a class name from
 * PictureTypeDetection, tries the bytes against it and turns to the custom loader when no class is
 * left. SetPictureFile then stores the bytes in the layout that class needs. FitPictureRect stands
 * apart as plain arithmetic on rectangles.
 */
#include "platform/components/picture_load.h"

#include "platform/components/metafile.h"
#include "platform/db/dataset.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cmath>

namespace {

QString classOfReaderFormat(const QByteArray& format)
{
    const QByteArray f = format.toLower();
    if (f == "bmp")
        return QStringLiteral("TBitmap");
    if (f == "jpeg" || f == "jpg")
        return QStringLiteral("TJPEGImage");
    if (f == "ico" || f == "cur")
        return QStringLiteral("TIcon");
    if (f == "tif" || f == "tiff")
        return QStringLiteral("TTIFFGraphic");
    if (f == "png")
        return QStringLiteral("TPNGGraphic");
    if (f == "gif")
        return QStringLiteral("TGIFGraphic");
    // Formats without a class of their own get a name built from the format, so "webp" gives
    // "TWEBPGraphic".
    return QStringLiteral("T") + QString::fromLatin1(f.toUpper()) + QStringLiteral("Graphic");
}

// Whether the bytes load as the class's picture (metafiles are kept as bytes).
bool loads(const QString& cls, const QByteArray& bytes)
{
    // Metafiles are not decoded here; more than four bytes is enough to count as loaded.
    if (cls == QLatin1String("TMetafile"))
        return bytes.size() > 4;
    return !QImage::fromData(bytes).isNull();
}

}  // namespace

std::unique_ptr<TPicture> NewPicture()
{
    const TClassInfo* cls = FindClassInfo(QStringLiteral("TPicture"));
    return std::unique_ptr<TPicture>(dynamic_cast<TPicture*>(cls->Factory(cls)));
}

void SetPictureFile(TPicture* picture, const QString& className, const QByteArray& fileBytes)
{
    if (className.isEmpty() || fileBytes.isEmpty()) {
        picture->Clear();
        return;
    }
    // Icons are stored as bare file bytes, without the length prefix written below.
    if (className == QLatin1String("TIcon")) {
        picture->SetGraphic(className, fileBytes);
        return;
    }
    // The other classes get a 4-byte little-endian length in front. For a metafile the length
    // counts the prefix too: 300 file bytes give 304 (30 01 00 00), while a bitmap of that size
    // gives 300 (2C 01 00 00).
    const qint32 n = qint32(fileBytes.size() + (className == QLatin1String("TMetafile") ? 4 : 0));
    QByteArray stored(4, '\0');
    for (int k = 0; k < 4; ++k)
        stored[k] = char((quint32(n) >> (8 * k)) & 0xFF);
    picture->SetGraphic(className, stored + fileBytes);
}

QString PictureTypeDetection(const QByteArray& data, bool* fieldRecord)
{
    if (fieldRecord)
        *fieldRecord = false;
    if (data.isEmpty())
        return {};
    {
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        const QByteArray format = reader.format();
        if (!format.isEmpty() && format != "tga")  // a targa header has no signature to recognise
            return classOfReaderFormat(format);
    }
    // Enhanced metafiles are known by their header's signature (their first
    // word, 1, would otherwise be taken for a graphic-field record).
    if (MetafileKindOf(data) == TMetafileKind::Enhanced)
        return QStringLiteral("TMetafile");
    if (data.size() < 3)
        return {};
    // The casts to quint8 keep bytes above 0x7F from being sign-extended: D7 CD gives 0xCDD7.
    const quint16 w = quint16(quint8(data[0]) | (quint8(data[1]) << 8));
    switch (w) {
    case 0xCDD7: return QStringLiteral("TMetafile");
    case 0xD8FF: return QStringLiteral("TJPEGImage");
    case 0x4D4D: return QStringLiteral("TTIFFGraphic");
    case 0x0000: return QStringLiteral("TIcon");
    case 0x0001:
        if (fieldRecord)
            *fieldRecord = true;
        return QStringLiteral("TBitmap");
    case 0x4D42: return QStringLiteral("TBitmap");
    default: return {};
    }
}

bool LoadPictureFromBytes(const QByteArray& data, TPicture* target, const TLoadCustomImageEvent& custom)
{
    // Only a null array stops here. An empty one that is not null goes on, finds no class and may
    // still be offered to the custom loader.
    if (data.isNull()) {
        target->Clear();
        return true;
    }
    bool record = false;
    QString cls = PictureTypeDetection(data, &record);
    // A graphic-field record: a small header (count, kind, size) before the bitmap.
    QByteArray bytes = record ? data.mid(8) : data;
    bool loaded = true;
    // A record of 8 bytes or fewer leaves nothing after its header, so it fails here like damaged
    // data.
    if (!cls.isEmpty() && !loads(cls, bytes)) {
        cls.clear();  // a picture that fails to load is dropped
        loaded = false;
    }
    // Reached both for unknown formats and for recognised data that failed to load. The loader
    // reads the whole of `data`, record header included.
    if (cls.isEmpty() && custom) {
        std::optional<TLoadedPicture> b;
        QByteArray copy = data;
        QBuffer stream(&copy);
        stream.open(QIODevice::ReadOnly);
        try {
            custom(b, stream);
        } catch (...) {
            // An exception counts as no picture, and a half-built result is thrown away; `loaded`
            // keeps the value it had.
            b.reset();
        }
        if (b) {
            cls = b->ClassName;
            bytes = b->FileBytes;
            loaded = true;  // the custom loader made up for the damaged data
        }
    }
    if (cls.isEmpty())
        target->Clear();
    else
        SetPictureFile(target, cls, bytes);
    return loaded;
}

bool LoadPictureFromBlob(QByteArray& work, TPicture* target, const TField* field, bool skip,
                         const TLoadCustomImageEvent& custom)
{
    // Tested before `skip`, so a null value clears the picture even when loading is skipped.
    if (!field || !field->IsBlob() || field->IsNull()) {
        target->Clear();
        return true;
    }
    if (skip)
        return true;
    work = field->AsBytes();
    // Empties the work buffer on leaving the function, also when loading throws.
    struct Clear {
        QByteArray& w;
        ~Clear() { w.clear(); }
    } clear{work};
    return LoadPictureFromBytes(work, target, custom);
}

TRect FitPictureRect(const TRect& r, int pw, int ph)
{
    if (pw <= 0 || ph <= 0)
        return r;
    const double w = r.Right - r.Left, h = r.Bottom - r.Top;
    // The tighter side decides. A 400x100 picture in a 200x100 rectangle has ratios 2 and 1, so
    // the width is filled: nh = 50, dy = 25, giving top 25 and bottom 75. A 100x100 picture there
    // fills the height instead: nw = 100, dx = 50.
    if (double(pw) / w > double(ph) / h) {
        const int nh = int(std::trunc(w * ph / pw));
        const int dy = int(std::trunc((h - nh) / 2));
        return {r.Left, r.Top + dy, r.Right, r.Top + dy + nh};
    }
    const int nw = int(std::trunc(h * pw / ph));
    const int dx = int(std::trunc((w - nw) / 2));
    return {r.Left + dx, r.Top, r.Left + dx + nw, r.Bottom};
}
