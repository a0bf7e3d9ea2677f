#include "platform/icons/lazy_icon.h"
#include "platform/icons/drawn_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <memory>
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
    // The size is in device pixels; the icon is asked in points.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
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

QIcon FadedWhenDisabled(const QIcon& icon)
{
    if (icon.isNull())
        return icon;
    QIcon out;
    for (const int side : {16, 22, 24, 32, 48}) {
        const QPixmap normal = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
        if (normal.isNull())
            continue;
        out.addPixmap(normal, QIcon::Normal, QIcon::Off);
        out.addPixmap(QPixmap::fromImage(FadedPicture(normal.toImage())), QIcon::Disabled, QIcon::Off);
    }
    return out;
}

namespace {

// Two chevrons pointing to the right, or down, in the base style's grey.
void drawOverflowArrows(QPainter& p, bool down, bool mirrored)
{
    p.setPen(QPen(QColor(53, 53, 53), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    if (mirrored) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    if (down) {
        p.translate(16, 0);
        p.rotate(90);
    }
    for (const qreal x : {3.0, 8.0})
        p.drawPolyline(QPolygonF({QPointF(x, 3.5), QPointF(x + 4.5, 8), QPointF(x, 12.5)}));
}

}  // namespace

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const bool down = standardIcon == SP_ToolBarVerticalExtensionButton;
        const Qt::LayoutDirection direction =
            option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const bool mirrored = !down && direction == Qt::RightToLeft;
        QIcon& icon = overflowArrows_[down ? 2 : mirrored ? 1 : 0];
        if (icon.isNull())
            icon = DrawnIcon([down, mirrored](QPainter& p) { drawOverflowArrows(p, down, mirrored); });
        return icon;
    }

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

void LazyIconStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    if (option && painter && baseStyle() && frames_.paint(*baseStyle(), element, *option, *painter, widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Every style option made for a widget (for each size hint, paint and
// metric) looks for a Mac size attribute on the widget and then on each of
// its parents up to the window, which in the main window's deep nesting is
// dozens of tests per option. A widget that carries the normal-size mark
// ends that search at itself; outside macOS the mark changes nothing else.
void LazyIconStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!widget->testAttribute(Qt::WA_MacSmallSize) && !widget->testAttribute(Qt::WA_MacMiniSize))
        widget->setAttribute(Qt::WA_MacNormalSize);
}
