#pragma once
// Icons made when they are first painted. Reading an icon's picture makes Qt
// load every image-format plugin (and the libraries they need), which takes
// longer than starting the rest of a window; a window full of buttons that
// are not on screen yet should not pay that at start-up.
#include "platform/icons/style_frames.h"

#include <QIcon>
#include <QProxyStyle>
#include <functional>

// An icon that asks `make` for the real one when it is first painted or
// measured.
QIcon LazyIcon(std::function<QIcon()> make);

// The icon with a disabled picture of its own: the normal picture faded to
// a third and greyed, so that a disabled button plainly looks disabled
// (a style's own disabled form of a light picture can look like the picture).
QIcon FadedWhenDisabled(const QIcon& icon);

// The application's style with the standard icons made lazily and the
// frames of big panes painted from a small picture (the look is the base
// style's). The arrows of a tool bar's overflow button are drawn: the base
// style's are pictures in three sizes, all decoded for the button's first
// paint, and nearly every window shows one. Each widget it polishes carries
// the normal-size mark, which ends Qt's search of the widget's parents for a
// size attribute at every style option made for it.
class LazyIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    mutable FramePictures frames_;
    mutable QIcon overflowArrows_[3];  // to the right, to the left, down
};
