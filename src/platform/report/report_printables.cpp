#include "platform/report/report_printables.h"

#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/components/picture_load.h"
#include "platform/components/views.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/rtf/rtf.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTextDocument>
#include <cmath>

namespace {

bool boolProp(const TControl* c, const char* name, bool fallback)
{
    const TPropInfo* p = c->FindProp(QString::fromLatin1(name));
    return p ? c->slotValue(p->Index).toInt() != 0 : fallback;
}

QColor colorProp(const TControl* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("Color"));
    const QColor col = p ? ColorToQColor(c->slotValue(p->Index).toInt()) : QColor();
    return col.isValid() ? col : QColor(Qt::white);
}

void addPicture(std::vector<TPageItem>& out, const QRectF& clip, const QRectF& target, const QImage& image)
{
    out.push_back(PictureItem(clip, target, image));
}

void addFill(std::vector<TPageItem>& out, const QRectF& r, const QColor& color) { out.push_back(FillItem(r, color)); }

// The picture at its natural size from the box's top-left corner, centred
// in the box when `center`; clipped to the box.
void addNatural(std::vector<TPageItem>& out, const QRectF& r, const QImage& image, bool center)
{
    const QSizeF natural = PictureNaturalSize(image);
    QPointF at = r.topLeft();
    if (center)
        at += QPointF((r.width() - natural.width()) / 2, (r.height() - natural.height()) / 2);
    addPicture(out, r, QRectF(at, natural), image);
}

bool isBlobField(const TQRPrintContext& c)
{
    return c.source && c.field >= 0 && c.source->FieldKind(c.field) == TReportFieldKind::Blob;
}

// The picture of a blob field, its format recognised by content (with the
// object's custom loader when none matches). `damaged` is set when the bytes
// held a known format that failed to load.
QImage blobImage(const TQRPrintContext& c, bool* damaged = nullptr)
{
    if (damaged)
        *damaged = false;
    if (!isBlobField(c) || !c.source->HasRecord())
        return QImage();
    const QByteArray bytes = c.source->Bytes(c.field);
    if (bytes.isEmpty())
        return QImage();
    const std::unique_ptr<TPicture> picture = NewPicture();
    const bool loaded = LoadPictureFromBytes(bytes, picture.get(), c.loadCustomImage);
    if (damaged)
        *damaged = !loaded;
    return picture->Image();
}

// The largest rectangle of the picture's aspect that fits in `r`, centred
// (the fitting rule of the screen's picture control).
QRectF fitPicture(const QRectF& r, const QSizeF& picture)
{
    const TRect box{int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.right())),
                    int(std::lround(r.bottom()))};
    const TRect fit = FitPictureRect(box, int(std::lround(picture.width())), int(std::lround(picture.height())));
    return QRectF(QPointF(fit.Left, fit.Top), QPointF(fit.Right, fit.Bottom));
}

// TQRImage: the stored picture.
class ImageRenderer : public TQRPrintableRenderer {
public:
    QRectF Print(const TQRPrintContext& c, std::vector<TPageItem>& out) const override
    {
        const auto* picture = SubObject<TPicture>(c.control, QStringLiteral("Picture"));
        const QImage image = picture ? picture->Image() : QImage();
        QRectF r = c.rect;
        if (image.isNull())
            return r;
        if (boolProp(c.control, "AutoSize", false))
            r.setSize(PictureNaturalSize(image));
        if (boolProp(c.control, "Stretch", false))
            addPicture(out, r, r, image);
        else
            addNatural(out, r, image, boolProp(c.control, "Center", false));
        return r;
    }
};

// TQRDBImage: the picture of a blob field, stretched or at its natural size.
class DBImageRenderer : public TQRPrintableRenderer {
public:
    QRectF Print(const TQRPrintContext& c, std::vector<TPageItem>& out) const override
    {
        const QImage image = blobImage(c);
        if (image.isNull())
            return c.rect;
        if (boolProp(c.control, "Stretch", false))
            addPicture(out, c.rect, c.rect, image);
        else
            addNatural(out, c.rect, image, boolProp(c.control, "Center", true));
        return c.rect;
    }
};

// TQRDBImageEx: the picture of a blob field, shrunk (or zoomed) to fit
// keeping its aspect, else at its natural size.
class DBImageExRenderer : public TQRPrintableRenderer {
public:
    QRectF Print(const TQRPrintContext& c, std::vector<TPageItem>& out) const override
    {
        const QRectF dest = c.rect;
        bool damaged = false;
        const QImage image = blobImage(c, &damaged);
        // Damaged data is reported and the object prints what was loaded:
        // an empty picture, so the rest of the report goes on.
        if (damaged)
            ShowError(QString::fromLatin1(kPictureLoadFailedText), QStringLiteral("Error"));
        if (image.isNull()) {
            if (isBlobField(c))
                addFill(out, dest, colorProp(c.control));
            return dest;
        }
        const bool shrink = boolProp(c.control, "ShrinkToFit", true);
        const bool zoom = boolProp(c.control, "ZoomToFit", false);
        const QSizeF natural = PictureNaturalSize(image);
        const bool larger = natural.height() > dest.height() || natural.width() > dest.width();
        const bool smaller = natural.height() < dest.height() || natural.width() < dest.width();
        if ((shrink && larger) || (zoom && smaller))
            addPicture(out, dest, fitPicture(dest, natural), image);
        else
            addNatural(out, dest, image, boolProp(c.control, "Center", true));
        return dest;
    }
};

// TQRDBPathImage: the picture file whose path the field holds.
class DBPathImageRenderer : public TQRPrintableRenderer {
public:
    QRectF Print(const TQRPrintContext& c, std::vector<TPageItem>& out) const override
    {
        const QRectF dest = c.rect;
        if (!c.source || c.field < 0 || !c.source->HasRecord())
            return dest;
        const QString path = c.source->Text(c.field).trimmed();
        QImage image;
        // A text holding a NUL character (a blob's bytes) names no file.
        if (!path.isEmpty() && !path.contains(QChar(0)) && QFileInfo(path).isFile()) {
            QImageReader reader(path);
            image = reader.read();
            // A file that is no picture is reported and its record prints an
            // empty area, so the rest of the report goes on.
            if (image.isNull())
                ShowError(QStringLiteral("图片文件无法读取：%1（%2）").arg(path, reader.errorString()), QStringLiteral("Error"));
        }
        const bool stretch = boolProp(c.control, "Stretch", false);
        if (stretch) {
            if (image.isNull())
                addFill(out, dest, colorProp(c.control));
            else
                addPicture(out, dest, dest, image);
        } else if (!image.isNull()) {
            addNatural(out, dest, image, boolProp(c.control, "Center", true));
        }
        return dest;
    }

    // A blob field's picture read as a bitmap (a graphic-field record's
    // bitmap follows its header); an empty field gives no height.
    double ExpandedHeight(const TQRPrintContext& c) const override
    {
        if (!isBlobField(c))
            return c.rect.height();
        if (!c.source->HasRecord())
            return 0;
        QByteArray bytes = c.source->Bytes(c.field);
        bool record = false;
        PictureTypeDetection(bytes, &record);
        if (record)
            bytes = bytes.mid(8);
        const QImage image = QImage::fromData(bytes, "BMP");
        return image.isNull() ? 0 : PictureNaturalSize(image).height();
    }
};

} // namespace

const TQRPrintableRenderer* FindPrintableRenderer(const QString& className)
{
    static const ImageRenderer image;
    static const DBImageRenderer dbImage;
    static const DBImageExRenderer dbImageEx;
    static const DBPathImageRenderer dbPathImage;
    static const QHash<QString, const TQRPrintableRenderer*> renderers = {
        {QStringLiteral("TQRImage"), &image},
        {QStringLiteral("TQRDBImage"), &dbImage},
        {QStringLiteral("TQRDBImageEx"), &dbImageEx},
        {QStringLiteral("TQRDBPathImage"), &dbPathImage},
    };
    return renderers.value(className, nullptr);
}

std::shared_ptr<QTextDocument> RichTextDocument(const QByteArray& richText, const QFont& font)
{
    auto doc = std::make_shared<QTextDocument>();
    doc->setDefaultFont(font);
    doc->setDocumentMargin(0);
    ReadRtf(richText, *doc);
    return doc;
}

QSizeF PictureNaturalSize(const QImage& image)
{
    // Pictures are measured in screen pixels; a report pixel is one of them.
    return QSizeF(image.width(), image.height());
}

bool TagHasBit10(int Tag)
{
    if (Tag < 0 || Tag > 0xFFFF)
        throw ERangeError(QStringLiteral("Range check error"));
    return (Tag & 1024) != 0;
}
