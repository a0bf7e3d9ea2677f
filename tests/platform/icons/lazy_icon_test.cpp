// Icons made when first painted: nothing is made while a window is built,
// the picture is the one the icon stands for, and the style's standard icons
// look as the base style's do.
#include "platform/icons/lazy_icon.h"
#include "platform/db_controls/db_navigator.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QToolButton>
#include <gtest/gtest.h>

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

TEST(LazyIcon, StyleGivesTheBaseStylesStandardIcons)
{
    QStyle* base = QStyleFactory::create(QStringLiteral("Fusion"));
    LazyIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap sp : {QStyle::SP_ArrowLeft, QStyle::SP_DialogApplyButton, QStyle::SP_ToolBarHorizontalExtensionButton}) {
        SCOPED_TRACE(int(sp));
        EXPECT_EQ(style.standardIcon(sp).pixmap(16).toImage(), base->standardIcon(sp).pixmap(16).toImage());
    }
    EXPECT_TRUE(QGuiApplication::desktopSettingsAware()) << "the application follows the desktop again";
    delete base;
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
