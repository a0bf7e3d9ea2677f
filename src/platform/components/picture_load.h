#pragma once
// The one loader of pictures held in blob fields (screen and report picture
// controls) and the aspect-keeping fitting rule.
//
// The format is recognised by content: first by the picture readers that know
// a format by its bytes (QImageReader: PNG, GIF, TIFF, BMP, JPEG, ...; and
// enhanced metafiles by their header), then by the first 16-bit little-endian
// word of the data: 0xCDD7 placeable metafile, 0xD8FF JPEG, 0x4D4D big-endian
// TIFF, 0 icon, 1 a graphic-field record (an 8-byte header before a bitmap),
// 0x4D42 bitmap. Metafiles keep their bytes (see metafile.h for how they are
// drawn).
#include "platform/components/persistent_types.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class TField;

// What a custom loader builds: the picture's class name and its file bytes.
struct TLoadedPicture {
    QString ClassName;
    QByteArray FileBytes;
};
// Asked to build the picture when no known format matches; `Stream` holds the
// field's bytes from their start. Leaving `B` empty means no picture.
using TLoadCustomImageEvent = std::function<void(std::optional<TLoadedPicture>& B, QIODevice& Stream)>;

// The picture class the detection chooses for these bytes ("TBitmap",
// "TJPEGImage", "TMetafile", "TIcon", "TPNGGraphic", "TGIFGraphic",
// "TTIFFGraphic", ...), empty when none; `fieldRecord` is set for a
// graphic-field record, whose bitmap follows an 8-byte header.
QString PictureTypeDetection(const QByteArray& data, bool* fieldRecord = nullptr);

// Fills `target` from the field. No field, a field that is not a blob field
// or a null value clears the picture; with `skip` the picture is left as it
// is. A format nobody recognises and `custom` does not build, or data that
// fails to load, gives an empty picture. `work` is the reused work buffer; it
// is empty afterwards.
// The result is false only when the data was recognised as a picture of a
// known format that then failed to load (damaged data) and `custom` built no
// picture in its place: the screen's picture box stays silent about it, a
// printed picture reports it.
bool LoadPictureFromBlob(QByteArray& work, TPicture* target, const TField* field, bool skip,
                         const TLoadCustomImageEvent& custom = {});
// The same from bytes (a null QByteArray clears the picture).
bool LoadPictureFromBytes(const QByteArray& data, TPicture* target, const TLoadCustomImageEvent& custom = {});

// A rectangle as left, top, right and bottom edges.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};
// The largest rectangle of the picture's aspect that fits in `r`, centred in
// it; `r` itself for a picture without a positive width and height.
TRect FitPictureRect(const TRect& r, int pictureWidth, int pictureHeight);

// A new empty picture object (not part of any control).
std::unique_ptr<TPicture> NewPicture();
// Sets a picture from a file's bytes under a class name.
void SetPictureFile(TPicture* picture, const QString& className, const QByteArray& fileBytes);
