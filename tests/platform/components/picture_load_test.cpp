// Blob pictures: the format chosen by content and first word, loading into a
// picture, and the aspect-keeping fit.
#include "platform/components/picture_load.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray encoded(const char* format, int w = 4, int h = 3)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

QByteArray word(quint8 a, quint8 b, int size = 16)
{
    QByteArray out(size, '\x11');
    out[0] = char(a);
    out[1] = char(b);
    return out;
}

}  // namespace

TEST(PictureTypeDetection, ByContentThenByTheFirstWord)
{
    const QByteArray bmp = encoded("BMP");
    struct Case {
        const char* what;
        QByteArray data;
        QString cls;
        bool record;
    } cases[] = {
        {"bitmap", bmp, "TBitmap", false},
        {"jpeg", encoded("JPEG"), "TJPEGImage", false},
        {"png", encoded("PNG"), "TPNGGraphic", false},
        {"gif", QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"),
         "TGIFGraphic", false},
        {"little-endian tiff", encoded("TIFF"), "TTIFFGraphic", false},
        {"placeable metafile", word(0xD7, 0xCD), "TMetafile", false},
        {"jpeg word", word(0xFF, 0xD8), "TJPEGImage", false},
        {"big-endian tiff word", word(0x4D, 0x4D), "TTIFFGraphic", false},
        {"graphic-field record", QByteArray::fromHex("0100000100000000") + bmp, "TBitmap", true},
        {"bitmap word", word(0x42, 0x4D), "TBitmap", false},
        {"unknown word", word(0x12, 0x34), "", false},
        {"two bytes", QByteArray::fromHex("4243"), "", false},
    };
    for (const Case& c : cases) {
        bool record = false;
        EXPECT_EQ(PictureTypeDetection(c.data, &record), c.cls) << c.what;
        EXPECT_EQ(record, c.record) << c.what;
    }
}

TEST(LoadPictureFromBytes, KnownFormatsLoadAndTheRestGiveNoPicture)
{
    auto pic = NewPicture();
    EXPECT_TRUE(LoadPictureFromBytes(encoded("PNG", 7, 5), pic.get()));
    EXPECT_EQ(pic->GraphicClassName(), "TPNGGraphic");
    EXPECT_EQ(pic->Width(), 7);
    // A graphic-field record: the bitmap after its header.
    LoadPictureFromBytes(QByteArray::fromHex("0100000100000000") + encoded("BMP", 3, 2), pic.get());
    EXPECT_EQ(pic->GraphicClassName(), "TBitmap");
    EXPECT_EQ(pic->Height(), 2);
    // A recognised first word over damaged data is dropped; the result tells
    // the caller, who decides whether to say so.
    EXPECT_FALSE(LoadPictureFromBytes(word(0xFF, 0xD8), pic.get()));
    EXPECT_TRUE(pic->IsEmpty());
    const QByteArray png = encoded("PNG", 7, 5);
    EXPECT_FALSE(LoadPictureFromBytes(png.left(png.size() / 2), pic.get()));
    EXPECT_TRUE(pic->IsEmpty());
    // Nothing recognised: the custom loader is asked, from the start of the bytes.
    QByteArray seen;
    TLoadCustomImageEvent custom = [&](std::optional<TLoadedPicture>& b, QIODevice& s) {
        seen = s.readAll();
        b = TLoadedPicture{"TBitmap", encoded("BMP", 2, 2)};
    };
    EXPECT_TRUE(LoadPictureFromBytes(word(0x12, 0x34), pic.get(), custom));
    EXPECT_EQ(seen, word(0x12, 0x34));
    EXPECT_EQ(pic->Width(), 2);
    // Damaged data the custom loader makes up for is no failure.
    EXPECT_TRUE(LoadPictureFromBytes(word(0xFF, 0xD8), pic.get(), custom));
    EXPECT_EQ(pic->Width(), 2);
    // Unknown data is no failure either: there was no picture to load.
    EXPECT_TRUE(LoadPictureFromBytes(QByteArray::fromHex("4243"), pic.get()));
    EXPECT_TRUE(pic->IsEmpty());
}

TEST(FitPictureRect, TheLargestRectangleOfThePicturesAspectCentred)
{
    struct Case {
        TRect r;
        int pw, ph;
        TRect fit;
    } cases[] = {
        {{0, 0, 100, 100}, 400, 100, {0, 37, 100, 62}},   // wider: shrunk, centred vertically
        {{0, 0, 100, 100}, 50, 20, {0, 30, 100, 70}},     // zoomed: 100 x 40, 30 from the top
        {{0, 0, 100, 100}, 20, 50, {30, 0, 70, 100}},     // taller
        {{10, 20, 110, 70}, 100, 50, {10, 20, 110, 70}},  // same aspect
        {{0, 0, 100, 100}, 0, 50, {0, 0, 100, 100}},      // empty picture: unchanged
        {{0, 0, 100, 100}, 30, -1, {0, 0, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FitPictureRect(c.r, c.pw, c.ph) == c.fit) << c.pw << "x" << c.ph;
}
