// Icons made when first painted: nothing is made while a window is built,
// the picture is the one the icon stands for, and the style's standard icons
// look as the base style's do, but for the tool bars' overflow arrows it
// draws itself.
#include "platform/icons/lazy_icon.h"
#include "platform/db_controls/db_navigator.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QStyleOption>
#include <QPainter>
#include <QStyleFactory>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A picture whose every size shows when it is scaled or taken from another
// picture: a gradient in the picture's own colours with a clear corner.
QPixmap shaded(QSize size, QColor from, QColor to)
{
    QPixmap p(size);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(0, 0, size.width() / 3, size.height() / 3, Qt::transparent);
    return p;
}

// The most any channel of a pixel differs between two pictures of a size.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                most = std::max(most, std::abs(d));
        }
    }
    return most;
}

}  // namespace

TEST(LazyIcon, IsMadeOnlyWhenItsPictureIsNeeded)
{
    int made = 0;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    const QIcon icon = LazyIcon([&] {
        ++made;
        return QIcon(red);
    });
    QToolButton button;
    button.setIcon(icon);
    button.adjustSize();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(24, 24)), QSize(24, 24));
    EXPECT_EQ(made, 0);
    const QImage picture = icon.pixmap(16).toImage();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(picture.pixelColor(8, 8), QColor(Qt::red));
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QIcon(icon).paint(&painter, QRect(0, 0, 16, 16));  // copies share the picture made
    painter.end();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(canvas.pixelColor(8, 8), QColor(Qt::red));
}

// For a screen of more pixels per point the picture is the icon's own at
// that ratio (the engine is asked in device pixels).
TEST(LazyIcon, PicturesAtAPixelRatioAreTheIconsOwn)
{
    QIcon icon;
    for (const int side : {16, 32, 64})
        icon.addPixmap(shaded(QSize(side, side), QColor(side * 3, 90, 40), QColor(20, 40, side * 2)));
    const QIcon lazy = LazyIcon([icon] { return icon; });
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap own = icon.pixmap(QSize(16, 16), ratio);
        const QPixmap made = lazy.pixmap(QSize(16, 16), ratio);
        EXPECT_EQ(made.size(), own.size());
        EXPECT_EQ(made.devicePixelRatio(), own.devicePixelRatio());
        EXPECT_EQ(made.toImage(), own.toImage());
    }
}

TEST(LazyIcon, StyleGivesTheBaseStylesStandardIcons)
{
    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    LazyIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap sp : {QStyle::SP_ArrowLeft, QStyle::SP_DialogApplyButton, QStyle::SP_TitleBarCloseButton}) {
        SCOPED_TRACE(int(sp));
        EXPECT_EQ(style.standardIcon(sp).pixmap(16).toImage(), base->standardIcon(sp).pixmap(16).toImage());
    }
    EXPECT_TRUE(QGuiApplication::desktopSettingsAware()) << "the application follows the desktop again";
    delete base;
}

// A tool bar's overflow button shows arrows the style draws, one icon for
// every tool bar: pointing right, left in a right-to-left window, or down.
TEST(LazyIcon, OverflowArrowsAreDrawnOnce)
{
    LazyIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon right = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QIcon left = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft);
    const QIcon down = style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    EXPECT_EQ(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).cacheKey(), right.cacheKey());

    const QImage r = right.pixmap(16).toImage();
    ASSERT_EQ(r.size(), QSize(16, 16));
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ink += qAlpha(r.pixel(x, y)) > 128;
    EXPECT_GT(ink, 20);
    // Mirrored and turned, up to the antialiasing's rounding.
    EXPECT_LE(largestDifference(left.pixmap(16).toImage(), r.mirrored(true, false)), 2);
    EXPECT_LE(largestDifference(down.pixmap(16).toImage(), r.transformed(QTransform().rotate(90))), 2);
}

// A disabled button's picture is plainly not the enabled one: faded and grey
// (the navigator's insert and delete buttons among them).
TEST(LazyIcon, DisabledPicturesAreFaded)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    auto opacity = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    const QIcon faded = FadedWhenDisabled(QIcon(red));
    const QImage normal = faded.pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = faded.pixmap(16, QIcon::Disabled).toImage();
    EXPECT_EQ(normal.pixelColor(8, 8), QColor(Qt::red));
    const QColor grey = disabled.pixelColor(8, 8);
    EXPECT_EQ(grey.red(), grey.green()) << "grey";
    EXPECT_LT(opacity(disabled) * 2, opacity(normal)) << "faded";
    EXPECT_TRUE(FadedWhenDisabled(QIcon()).isNull());

    TDBNavigator navigator;
    for (const TDBNavigator::Button b : {TDBNavigator::nbInsert, TDBNavigator::nbDelete}) {
        const QIcon icon = navigator.findChild<QAction*>(TDBNavigator::ButtonName(b))->icon();
        const QImage on = icon.pixmap(16, QIcon::Normal).toImage();
        const QImage off = icon.pixmap(16, QIcon::Disabled).toImage();
        ASSERT_FALSE(on.isNull()) << b;
        EXPECT_NE(on, off) << b;
        EXPECT_LT(opacity(off) * 2, opacity(on)) << b;
    }
}

// Each picture is made at the size asked for, whatever sizes the icon itself
// has: the normal one is the icon's own picture at that size, the disabled
// one that picture greyed with a third of its opacity.
TEST(LazyIcon, FadedPicturesAtEverySize)
{
    auto filled = [](int side, QColor colour) {
        QPixmap p(side, side);
        p.fill(colour);
        return p;
    };
    QIcon twoSides;
    twoSides.addPixmap(filled(16, QColor(200, 40, 40)));
    twoSides.addPixmap(filled(48, QColor(40, 40, 200, 180)));
    const QIcon smallOnly(filled(16, QColor(20, 160, 20)));
    struct Case {
        const char* name;
        const QIcon& source;
        int side;
    };
    const Case cases[] = {
        {"own side", twoSides, 16},       {"scaled from the larger side", twoSides, 24},
        {"largest side", twoSides, 48},   {"an unusual size", twoSides, 20},
        {"larger than the icon", smallOnly, 24}, {"the icon's side", smallOnly, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size(c.side, c.side);
        const QIcon icon = FadedWhenDisabled(c.source);
        const QImage normal = icon.pixmap(size, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = icon.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(normal, c.source.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
        ASSERT_EQ(disabled.size(), normal.size());
        for (const QPoint at : {QPoint(0, 0), QPoint(normal.width() / 2, normal.height() / 2)}) {
            // A picture is kept with its colours multiplied by its opacity,
            // so a faded colour comes back within one step.
            const QRgb n = normal.pixel(at);
            const QRgb d = disabled.pixel(at);
            EXPECT_EQ(qAlpha(d), qAlpha(n) / 3);
            for (const int channel : {qRed(d), qGreen(d), qBlue(d)})
                EXPECT_NEAR(channel, qGray(n), 1);
        }
        // Painted, the disabled picture fills the rectangle.
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, QIcon::Disabled);
        painter.end();
        const QImage expected = disabled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(canvas.pixel(c.side / 2, c.side / 2), expected.pixel(disabled.width() / 2, disabled.height() / 2));
    }
}
