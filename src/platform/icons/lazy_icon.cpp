#include "platform/icons/lazy_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <QHash>
#include <QWidget>

namespace {

class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    // Laying out a button asks these; they are answered without the picture
    // (which fills the size asked for once it is made).
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return made_ ? icon_.actualSize(size, mode, state) : size;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return made_ && icon_.isNull(); }
    QString key() const override { return QStringLiteral("QelorLazyIcon"); }
    QIconEngine* clone() const override
    {
        auto* copy = new LazyIconEngine(make_);
        copy->icon_ = icon_;
        copy->made_ = made_;
        return copy;
    }

private:
    const QIcon& icon()
    {
        if (!made_) {
            made_ = true;
            icon_ = make_();
        }
        return icon_;
    }
    std::function<QIcon()> make_;
    QIcon icon_;
    bool made_ = false;
};

}  // namespace

QIcon LazyIcon(std::function<QIcon()> make)
{
    return QIcon(new LazyIconEngine(std::move(make)));
}

namespace {

const int kFadedSides[] = {16, 22, 24, 32, 48};

QPixmap faded(const QPixmap& normal)
{
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 3);
        }
    }
    return QPixmap::fromImage(image);
}

// The whole icon: a normal and a faded picture at each of the usual sides.
QIcon fadedAtAllSides(const QIcon& icon)
{
    QIcon out;
    for (const int side : kFadedSides) {
        const QPixmap normal = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
        if (normal.isNull())
            continue;
        out.addPixmap(normal, QIcon::Normal, QIcon::Off);
        out.addPixmap(faded(normal), QIcon::Disabled, QIcon::Off);
    }
    return out;
}

// Makes only the pictures that are drawn: a normal or disabled picture at
// one of the usual sides is made alone (it is the one the whole icon would
// give); anything else is answered by the whole icon, made then.
class FadedIconEngine : public QIconEngine {
public:
    explicit FadedIconEngine(const QIcon& source) : source_(source) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        if (ratio == 1.0 && ownPicture(rect.size(), mode, state) && !whole_) {
            painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
            return;
        }
        whole().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (!ownPicture(size, mode, state))
            return whole().pixmap(size, mode, state);
        QPixmap& made = pictures_[key(size.width(), mode)];
        if (made.isNull()) {
            // Only a picture of just that size is surely the one the whole
            // icon would pick (a smaller or missing one leaves the choice to
            // its other sides).
            const QPixmap normal = source_.pixmap(size, QIcon::Normal, QIcon::Off);
            if (normal.size() != size)
                return whole().pixmap(size, mode, state);
            made = mode == QIcon::Disabled ? faded(normal) : normal;
        }
        return made;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale == 1.0)
            return pixmap(size, mode, state);
        return whole().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (!ownPicture(size, mode, state) || whole_)
            return whole().actualSize(size, mode, state);
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return whole().availableSizes(mode, state);
    }
    bool isNull() override { return whole_ ? whole_->isNull() : source_.isNull(); }
    QString key() const override { return QStringLiteral("QelorFadedIcon"); }
    QIconEngine* clone() const override
    {
        auto* copy = new FadedIconEngine(source_);
        copy->pictures_ = pictures_;
        copy->whole_ = whole_;
        return copy;
    }

private:
    static bool ownPicture(const QSize& size, QIcon::Mode mode, QIcon::State state)
    {
        if (state != QIcon::Off || (mode != QIcon::Normal && mode != QIcon::Disabled) || size.width() != size.height())
            return false;
        return std::find(std::begin(kFadedSides), std::end(kFadedSides), size.width()) != std::end(kFadedSides);
    }
    static int key(int side, QIcon::Mode mode) { return side * 2 + (mode == QIcon::Disabled ? 1 : 0); }
    const QIcon& whole()
    {
        if (!whole_)
            whole_ = fadedAtAllSides(source_);
        return *whole_;
    }
    QIcon source_;
    QHash<int, QPixmap> pictures_;
    std::optional<QIcon> whole_;
};

}  // namespace

QIcon FadedWhenDisabled(const QIcon& icon)
{
    if (icon.isNull())
        return icon;
    return QIcon(new FadedIconEngine(icon));
}

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // The option and the widget may be gone by the time the picture is made:
    // the option's common part (its palette, direction and state, all a
    // style reads for a standard icon) is kept, the widget is asked for only
    // while it is there.
    std::shared_ptr<QStyleOption> kept = option ? std::make_shared<QStyleOption>(*option) : nullptr;
    QPointer<QWidget> w = const_cast<QWidget*>(widget);
    QPointer<QStyle> base = baseStyle();
    return LazyIcon([standardIcon, kept, w, base] {
        if (!base)
            return QIcon();
        // Without a desktop icon theme Qt searches "hicolor", the theme of
        // application icons, which has no standard pictures; that search
        // takes longer than the rest of the picture. The style's own
        // pictures are taken straight away then.
        const QString theme = QIcon::themeName();
        if (!QGuiApplication::desktopSettingsAware() || !(theme.isEmpty() || theme == QLatin1String("hicolor")))
            return base->standardIcon(standardIcon, kept.get(), w);
        QGuiApplication::setDesktopSettingsAware(false);
        QIcon icon = base->standardIcon(standardIcon, kept.get(), w);
        QGuiApplication::setDesktopSettingsAware(true);
        return icon;
    });
}
