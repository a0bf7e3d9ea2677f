// PNG files read by Qt's own reader without the image-format plugins: the
// pictures are the files' pictures, other formats (and a PNG name on another
// format) read as before, and a PNG file loads no plugin.
#include "platform/icons/png_reader.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A 16x16 picture: red on the left half, blue on the right.
QImage twoColours()
{
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixelColor(x, y, x < 8 ? QColor(Qt::red) : QColor(Qt::blue));
    return image;
}

// The same picture as PNG file bytes, made without Qt's image writers.
QByteArray twoColoursPng()
{
    static const char bytes[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00"
    "\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00\x90\x91\x68\x36\x00\x00\x00\x19\x49"
    "\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\x80\x15\xe1\x10\xfe\xcf\x30\xaa\x61\x54"
    "\xc3\xf0\xd5\x00\x00\x91\xea\xff\x01\x34\xb5\x75\x9d\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82";
    return QByteArray(bytes, sizeof bytes - 1);
}

bool imagePluginMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

// Reads a PNG file and makes an icon of one; false (saying why) when a
// picture is wrong or an image-format plugin got loaded.
bool pngReadLoadsNoPlugin()
{
    InstallPngReader();
    if (imagePluginMapped()) {
        std::fprintf(stderr, "a plugin was loaded before\n");
        return false;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(twoColoursPng()) < 0)
        return false;
    file.close();
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    // An icon reads its file until the reader has no more pictures.
    const QImage painted = QIcon(path).pixmap(16).toImage();
    const bool pictures = format == "png" && image.size() == QSize(16, 16) &&
                          image.pixelColor(3, 3) == QColor(Qt::red) && painted.pixelColor(12, 3) == QColor(Qt::blue);
    if (!pictures)
        std::fprintf(stderr, "wrong picture\n");
    if (imagePluginMapped())
        std::fprintf(stderr, "a plugin was loaded\n");
    return pictures && !imagePluginMapped();
}

}  // namespace

TEST(PngReader, PngFilesLoadNoImagePlugin)
{
    // In a process of its own: other tests of this program load the plugins.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(pngReadLoadsNoPlugin() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(PngReader, EveryFormatReadsItsPicture)
{
    InstallPngReader();
    struct Case {
        const char* name;
        const char* format;  // what the file holds
        bool exact;
    };
    const Case cases[] = {
        {"plain.png", "PNG", true},
        {"photo.jpg", "JPG", false},
        {"old.bmp", "BMP", true},
        {"scan.tif", "TIFF", true},
        {"misnamed.png", "JPG", false},  // a JPEG under a PNG name
        {"upper.PNG", "PNG", true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        ASSERT_TRUE(twoColours().save(&file, c.format)) << c.name;
        file.close();
        const QImage image(path);
        ASSERT_EQ(image.size(), QSize(16, 16)) << c.name;
        for (const auto& [x, colour] : {std::pair(2, QColor(Qt::red)), std::pair(13, QColor(Qt::blue))}) {
            const QColor read = image.pixelColor(x, 8);
            if (c.exact)
                EXPECT_EQ(read, colour) << c.name;
            else
                EXPECT_TRUE(near(read, colour)) << c.name << " " << read.name().toStdString();
        }
    }
}
