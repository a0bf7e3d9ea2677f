/*
 * Builds icons from a painting function instead of an image file. DrawnIcon wraps the function in
 * an icon engine, whose paint and pixmap calls all end in picture(), which draws at the requested
 * pixel size and caches the result. Disabled pictures are the same drawing passed through
 * FadedPicture.
 */
#include "platform/icons/drawn_icon.h"

#include <QHash>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <memory>

namespace {

using Draw = std::function<void(QPainter&)>;

class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(std::shared_ptr<const Draw> draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The picture is made in device pixels to stay sharp: a 16x16 rect at ratio 2 asks for
        // 32x32.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, picture(rect.size() * ratio, ratio, mode));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return picture(size, 1.0, mode);
    }
    // The size is in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return picture(size, scale, mode);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("QelorDrawnIcon"); }
    // Both engines share the one drawing function, and the copy starts with the pictures made so
    // far.
    QIconEngine* clone() const override
    {
        auto* copy = new DrawnIconEngine(draw_);
        copy->pictures_ = pictures_;
        return copy;
    }

private:
    // The picture at `size` device pixels, drawn once per size, ratio and
    // whether it is the disabled one (the other modes show the normal one).
    QPixmap picture(const QSize& size, qreal ratio, QIcon::Mode mode)
    {
        if (size.isEmpty())
            return QPixmap();
        const bool disabled = mode == QIcon::Disabled;
        // Width, height and ratio times 100 take 16 bits each, so each must stay below 65536 or it
        // would run into its neighbour; the disabled flag is bit 48.
        const quint64 key = quint64(size.width()) | quint64(size.height()) << 16 |
                            quint64(qRound(ratio * 100)) << 32 | quint64(disabled) << 48;
        auto found = pictures_.constFind(key);
        if (found != pictures_.constEnd())
            return *found;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read or converted.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // A square picture in the middle of a rectangle that is not one.
            const qreal side = qMin(size.width(), size.height());
            // The offset is in pixels, so it comes before the scaling. For 32x24 the side is 24,
            // the offset (4, 0) and the scale 1.5.
            p.translate((size.width() - side) / 2, (size.height() - side) / 2);
            p.scale(side / 16.0, side / 16.0);
            (*draw_)(p);
        }
        if (disabled)
            image = FadedPicture(image);
        QPixmap made = QPixmap::fromImage(image);
        made.setDevicePixelRatio(ratio);
        pictures_.insert(key, made);
        return made;
    }

    std::shared_ptr<const Draw> draw_;
    QHash<quint64, QPixmap> pictures_;
};

}  // namespace

QIcon DrawnIcon(std::function<void(QPainter&)> draw)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(std::make_shared<const Draw>(std::move(draw))));
}

QImage FadedPicture(const QImage& picture)
{
    // Without premultiplied alpha, the colour and the opacity of a pixel can be set independently.
    QImage faded = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const int grey = qGray(line[x]);
            // Integer division: alpha 255 becomes 85, and 2 or less becomes fully transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 3);
        }
    }
    return faded;
}
