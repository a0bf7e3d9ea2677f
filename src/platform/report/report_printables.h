#pragma once
// Printing of the picture printables (TQRImage, TQRDBImage, TQRDBImageEx,
// TQRDBPathImage) and the rich-text documents of rich-text printables.
#include "platform/components/picture_load.h"
#include "platform/report/report_data.h"
#include "platform/report/report_pages.h"

#include <QRectF>
#include <memory>
#include <vector>

class QFont;
class QTextDocument;
class TControl;

// What a picture printable prints from: the object, its box in band
// coordinates, its data source and field (-1 when none) and its custom
// picture loader (none when empty).
struct TQRPrintContext {
    TControl* control = nullptr;
    QRectF rect;
    TReportDataSource* source = nullptr;
    int field = -1;
    TLoadCustomImageEvent loadCustomImage;
};

// The message of a picture printable whose picture data is damaged.
inline constexpr const char* kPictureLoadFailedText = "No puedo cargar la imagen";

class TQRPrintableRenderer {
public:
    virtual ~TQRPrintableRenderer() = default;
    // Adds the object's items; returns the box it took (for frames and stretching).
    virtual QRectF Print(const TQRPrintContext& context, std::vector<TPageItem>& out) const = 0;
    // The height the object needs when its band grows: its own height
    // unless the class knows better.
    virtual double ExpandedHeight(const TQRPrintContext& context) const { return context.rect.height(); }
};

// The renderer of a picture printable class, or nullptr.
const TQRPrintableRenderer* FindPrintableRenderer(const QString& className);

// A rich-text document of RTF (or plain text) with `font` as its default.
std::shared_ptr<QTextDocument> RichTextDocument(const QByteArray& richText, const QFont& font);

// The natural size of a picture on the page (picture pixels at 96 per inch).
QSizeF PictureNaturalSize(const QImage& image);

// A Tag read as a set of 16 bits: whether bit 10 (1024) is set; the report
// designer marks objects with it. A Tag outside 0..65535 raises ERangeError.
bool TagHasBit10(int Tag);
