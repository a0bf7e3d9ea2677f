// Icons made when first painted: nothing is made while a window is built,
// the picture is the one the icon stands for, and the style's standard icons
// look as the base style's do.
#include "platform/icons/lazy_icon.h"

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
