// Metafile pictures built record by record: drawn through their SVG
// rendering at their own size, and a damaged one kept byte for byte and
// shown as a placeholder.
#include "platform/components/metafile.h"
#include "platform/components/picture_load.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

struct Bytes {
    QByteArray b;
    Bytes& u16(int v)
    {
        char c[2];
        qToLittleEndian<quint16>(quint16(v), c);
        b.append(c, 2);
        return *this;
    }
    Bytes& u32(quint32 v)
    {
        char c[4];
        qToLittleEndian<quint32>(v, c);
        b.append(c, 4);
        return *this;
    }
};

// A placeable Windows metafile of `w` x `h` logical units at 96 per inch:
// a solid brush of colour `rgb` (0xBBGGRR), a null pen, one rectangle over
// the whole picture.
QByteArray windowsMetafile(int w, int h, quint32 rgb)
{
    Bytes rec;
    auto record = [&](int function, std::initializer_list<int> params) {
        rec.u32(quint32(3 + params.size())).u16(function);
        for (int p : params)
            rec.u16(p);
    };
    record(0x020B, {0, 0});                                     // SETWINDOWORG y, x
    record(0x020C, {h, w});                                     // SETWINDOWEXT y, x
    record(0x02FC, {0, int(rgb & 0xFFFF), int(rgb >> 16), 0});  // CREATEBRUSHINDIRECT solid
    record(0x012D, {0});                                        // SELECTOBJECT brush
    record(0x02FA, {5, 0, 0, 0, 0});                            // CREATEPENINDIRECT null pen
    record(0x012D, {1});                                        // SELECTOBJECT pen
    record(0x041B, {h, w, 0, 0});                               // RECTANGLE bottom, right, top, left
    record(0x0000, {});                                         // EOF
    Bytes header;
    header.u16(1).u16(9).u16(0x0300).u32(quint32((18 + rec.b.size()) / 2)).u16(2).u32(8).u16(0);
    Bytes placeable;
    placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(w).u16(h).u16(96).u32(0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<quint16>(placeable.b.constData() + i);
    placeable.u16(sum);
    return placeable.b + header.b + rec.b;
}

// An enhanced metafile of `w` x `h` device pixels: a brush of colour `rgb`
// selected, one rectangle over the picture, the end record.
QByteArray enhancedMetafile(int w, int h, quint32 rgb)
{
    Bytes rec;
    int records = 1;
    auto record = [&](quint32 type, std::initializer_list<quint32> params) {
        rec.u32(type).u32(quint32(8 + 4 * params.size()));
        for (quint32 p : params)
            rec.u32(p);
        ++records;
    };
    record(39, {1, 0, rgb, 0});                          // CREATEBRUSHINDIRECT
    record(37, {1});                                     // SELECTOBJECT
    record(43, {0, 0, quint32(w), quint32(h)});          // RECTANGLE
    record(14, {0, 16, 20});                             // EOF
    Bytes header;
    header.u32(1).u32(88);
    for (int v : {0, 0, w - 1, h - 1})  // bounds, device units
        header.u32(quint32(v));
    for (int v : {0, 0, qRound(w * 2540 / 96.0), qRound(h * 2540 / 96.0)})  // frame, 0.01 mm at 96 dpi
        header.u32(quint32(v));
    header.u32(0x464D4520).u32(0x10000).u32(quint32(88 + rec.b.size())).u32(quint32(records));
    header.u16(2).u16(0).u32(0).u32(0).u32(0).u32(960).u32(960).u32(254).u32(254);
    return header.b + rec.b;
}

QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST(Metafiles, WindowsAndEnhancedMetafilesAreDrawnAtTheirOwnSize)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        TMetafileKind kind;
        QSize size;
        QColor colour;
    } cases[] = {
        {"placeable windows metafile", windowsMetafile(40, 20, 0x0000FF), TMetafileKind::Windows, {40, 20}, Qt::red},
        {"enhanced metafile", enhancedMetafile(30, 60, 0xFF0000), TMetafileKind::Enhanced, {30, 60}, Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MetafileKindOf(c.bytes), c.kind);
        EXPECT_TRUE(MetafileRecordsIntact(c.bytes));
        auto pic = NewPicture();
        ASSERT_TRUE(pic->LoadFromBytes(c.bytes));
        EXPECT_EQ(pic->GraphicClassName(), "TMetafile");
        EXPECT_EQ(pic->FileBytes(), c.bytes);  // kept as stored
        EXPECT_TRUE(pic->CanDraw());
        EXPECT_EQ(QSize(pic->Width(), pic->Height()), c.size);
        EXPECT_EQ(centre(pic->Image()), c.colour);
        // Drawn scaled into a larger rectangle: the colour fills it.
        QImage canvas(200, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        pic->Draw(p, QRectF(0, 0, 200, 100));
        p.end();
        EXPECT_EQ(canvas.pixelColor(150, 70), c.colour);
    }
    // A blob holding the placeable metafile is recognised by its first word.
    auto pic = NewPicture();
    LoadPictureFromBytes(windowsMetafile(40, 20, 0x00FF00), pic.get());
    EXPECT_EQ(pic->GraphicClassName(), "TMetafile");
    EXPECT_EQ(centre(pic->Image()), QColor(Qt::green));
}

TEST(Metafiles, ADamagedMetafileKeepsItsBytesAndShowsAPlaceholder)
{
    const QByteArray wmf = windowsMetafile(40, 20, 0x0000FF);
    const QByteArray emf = enhancedMetafile(30, 60, 0xFF0000);
    QByteArray zeroRecord = wmf;
    qToLittleEndian<quint32>(0, zeroRecord.data() + 22 + 18);  // first record of size 0
    QByteArray longRecord = emf;
    qToLittleEndian<quint32>(4000, longRecord.data() + 88 + 4);  // a record beyond the end
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut inside a record", wmf.left(wmf.size() - 10)},
        {"a record of no size", zeroRecord},
        {"a record longer than the data", longRecord},
        {"a header only", emf.left(88)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(MetafileRecordsIntact(c.bytes));
        EXPECT_TRUE(MetafileToSvg(c.bytes).isEmpty());
        auto pic = NewPicture();
        ASSERT_TRUE(pic->LoadFromBytes(c.bytes));
        EXPECT_EQ(pic->GraphicClassName(), "TMetafile");
        EXPECT_EQ(pic->FileBytes(), c.bytes);
        EXPECT_FALSE(pic->CanDraw());
        QImage canvas(60, 40, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        pic->Draw(p, QRectF(0, 0, 60, 40));
        p.end();
        EXPECT_NE(canvas.pixelColor(0, 0), QColor(Qt::white));  // the placeholder's frame
    }
    EXPECT_EQ(MetafileKindOf(QByteArray("BM not a metafile")), TMetafileKind::None);
}
