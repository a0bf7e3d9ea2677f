#pragma once
// Picture files of the input window's picture commands and picture window:
// reading and writing them (a failed write leaves the file that was there),
// the upper-cased extension that decides their kind, the bitmap and JPEG
// encodings, and the decoding of the two kinds the plain picture box takes.
#include <QByteArray>
#include <QImage>
#include <QString>

class TPicture;

// The file's extension with its dot, upper-cased (".JPG"); empty without one.
QString PictureFileExtension(const QString& path);
bool IsBitmapExtension(const QString& ext);
bool IsJpegExtension(const QString& ext);

// The file's bytes; throws EInOutError with the reason when it cannot be read.
QByteArray ReadPictureFile(const QString& path);
// Writes the bytes through a new file renamed over the old one; throws
// EInOutError with the reason when that fails.
void WritePictureFile(const QString& path, const QByteArray& bytes);

// A ".BMP" or ".JPG"/".JPEG" file decoded as its extension says; throws
// EInvalidGraphic when the content is not a picture of that kind. Other
// extensions give a null image.
QImage DecodeBitmapOrJpeg(const QByteArray& bytes, const QString& ext);

// What the plain picture box takes of a file: a ".BMP" file as it is, a
// ".JPG"/".JPEG" file decoded and kept as a bitmap (the box holds bitmaps);
// a null array for other extensions. Throws EInvalidGraphic for a file whose
// content is not of its kind.
QByteArray PlainBoxFileOf(const QByteArray& bytes, const QString& ext);

// The image as a BMP file (24-bit colour); a null image gives the file of an
// empty bitmap.
QByteArray BitmapFileOfImage(const QImage& image);
// The picture taken as a bitmap: a bitmap keeps its file bytes, any other
// picture is drawn into one; an empty picture gives an empty bitmap.
QByteArray BitmapFileOfPicture(const TPicture* picture);
// The image JPEG-encoded at the encoder's default quality; throws
// EInvalidGraphic for a null image.
QByteArray JpegFileOfImage(const QImage& image);
