/*
 * Moves pictures between files, QImage and TPicture, with BMP and JPEG as the file formats. The
 * extension selects the decoder, and the tests expect the upper-case, dotted form that
 * PictureFileExtension returns. File trouble throws EInOutError and undecodable data
 * EInvalidGraphic, while an extension of neither kind just gives an empty result.
 */
#include "inputwindow/picture_files.h"

#include "platform/components/persistent_types.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

QString PictureFileExtension(const QString& path)
{
    // Takes what follows the last dot: "a.b.jpg" gives ".JPG".
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

bool IsBitmapExtension(const QString& ext)
{
    return ext == QLatin1String(".BMP");
}

bool IsJpegExtension(const QString& ext)
{
    return ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG");
}

QByteArray ReadPictureFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("无法读取文件 \"%1\": %2").arg(path, f.errorString()));
    return f.readAll();
}

void WritePictureFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!WriteWholeFile(path, bytes, &error))
        throw EInOutError(QStringLiteral("无法写入文件 \"%1\": %2").arg(path, error));
}

QImage DecodeBitmapOrJpeg(const QByteArray& bytes, const QString& ext)
{
    const bool bmp = IsBitmapExtension(ext);
    if (!bmp && !IsJpegExtension(ext))
        return {};
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, bmp ? "bmp" : "jpeg");
    // The extension decides; the bytes are not searched for another format.
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    // Throwing here leaves a null image with one meaning for callers: the extension is not
    // supported.
    if (image.isNull())
        throw EInvalidGraphic(bmp ? QStringLiteral("Bitmap image is not valid")
                                  : QStringLiteral("JPEG error: %1").arg(reader.errorString()));
    return image;
}

QByteArray PlainBoxFileOf(const QByteArray& bytes, const QString& ext)
{
    // Bitmaps are decoded as well, although their bytes are returned unchanged, so that damaged
    // ones throw here.
    const QImage image = DecodeBitmapOrJpeg(bytes, ext);
    if (image.isNull())
        return {};
    return IsBitmapExtension(ext) ? bytes : BitmapFileOfImage(image);
}

QByteArray BitmapFileOfImage(const QImage& image)
{
    if (image.isNull()) {
        // The headers of a 0 x 0 bitmap, as an empty bitmap is saved.
        QByteArray out(54, '\0');
        auto put32 = [&out](int at, quint32 v) { qToLittleEndian(v, out.data() + at); };
        auto put16 = [&out](int at, quint16 v) { qToLittleEndian(v, out.data() + at); };
        out[0] = 'B';
        out[1] = 'M';
        // 54 is the 14-byte file header plus the 40-byte info header. It is both the file size and
        // the pixel offset, as no pixels follow; width and height stay zero.
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        put16(26, 1);
        put16(28, 24);
        return out;
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // RGB888 has no alpha channel, so transparency is lost here.
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return out;
}

QByteArray BitmapFileOfPicture(const TPicture* picture)
{
    if (!picture || picture->IsEmpty())
        return BitmapFileOfImage({});
    // A bitmap keeps its stored bytes; other classes are drawn onto a new image.
    if (picture->GraphicClassName() == QLatin1String("TBitmap"))
        return picture->FileBytes();
    QImage image(picture->Width(), picture->Height(), QImage::Format_RGB32);
    // A zero width or height gives a null image, saved as the empty bitmap.
    if (image.isNull())
        return BitmapFileOfImage({});
    // New QImage memory is uninitialised, and white shows wherever the picture does not paint.
    image.fill(Qt::white);
    QPainter p(&image);
    picture->Draw(p, QRectF(image.rect()));
    // Painting must be finished before the image is converted.
    p.end();
    return BitmapFileOfImage(image);
}

QByteArray JpegFileOfImage(const QImage& image)
{
    // Unlike a bitmap, a missing image has no empty JPEG form.
    if (image.isNull())
        throw EInvalidGraphic(QStringLiteral("JPEG error: no image"));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw EInvalidGraphic(QStringLiteral("JPEG error: %1").arg(writer.errorString()));
    return out;
}
