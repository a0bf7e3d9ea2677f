// Icons the program draws: made at the size and pixel ratio asked for, the
// disabled picture the normal one faded, and the navigator's ten buttons each
// a picture of its own.
#include "platform/icons/drawn_icon.h"
#include "platform/db_controls/db_navigator.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// A red square in the middle of the design square, a quarter of its side
// from each edge.
QIcon redSquare(int* draws = nullptr)
{
    return DrawnIcon([draws](QPainter& p) {
        if (draws)
            ++*draws;
        p.fillRect(QRectF(4, 4, 8, 8), Qt::red);
    });
}

int inked(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

}  // namespace

TEST(DrawnIcon, DrawnAtTheSizeAndRatioAsked)
{
    struct Case {
        const char* name;
        QSize size;  // in device pixels
        qreal ratio;
        QRect square;  // where the red square falls, in device pixels
    };
    const Case cases[] = {
        {"the design size", QSize(16, 16), 1.0, QRect(4, 4, 8, 8)},
        {"larger", QSize(24, 24), 1.0, QRect(6, 6, 12, 12)},
        {"a pixel ratio of two", QSize(40, 40), 2.0, QRect(10, 10, 20, 20)},
        {"wider than high: centred", QSize(32, 16), 1.0, QRect(12, 4, 8, 8)},
    };
    const QIcon icon = redSquare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = c.ratio == 1.0 ? icon.pixmap(c.size) : icon.pixmap(c.size / c.ratio, c.ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio);
        const QImage image = pixmap.toImage();
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(c.square.center()), QColor(Qt::red));
        EXPECT_EQ(qAlpha(image.pixel(c.square.topLeft() - QPoint(1, 1))), 0);
        EXPECT_EQ(inked(image), c.square.width() * c.square.height());
    }
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(22, 22)), QSize(22, 22));
}

TEST(DrawnIcon, DisabledPictureIsTheNormalOneFaded)
{
    int draws = 0;
    const QIcon icon = redSquare(&draws);
    const QImage normal = icon.pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(16, QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.convertToFormat(QImage::Format_ARGB32), FadedPicture(normal));
    const QRgb faded = disabled.convertToFormat(QImage::Format_ARGB32).pixel(8, 8);
    EXPECT_EQ(qAlpha(faded), 255 / 3);
    EXPECT_EQ(qRed(faded), qGreen(faded)) << "grey";
    // Asked again, and through a copy, the pictures are the ones made.
    const int made = draws;
    EXPECT_EQ(icon.pixmap(16, QIcon::Disabled).toImage(), disabled);
    EXPECT_EQ(QIcon(icon).pixmap(16, QIcon::Normal).toImage(), normal);
    EXPECT_EQ(draws, made);
    // Painted into a rectangle, the picture fills it.
    QImage canvas(24, 24, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 24, 24));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(inked(canvas), 12 * 12);
}

// Each button shows a picture, and no two buttons show the same one.
TEST(DrawnIcon, NavigatorButtonsHavePicturesOfTheirOwn)
{
    QList<QImage> pictures;
    for (int b = 0; b < TDBNavigator::ButtonCount; ++b) {
        const QImage picture = NavigatorButtonPicture(TDBNavigator::Button(b)).pixmap(16).toImage();
        EXPECT_GT(inked(picture), 8) << TDBNavigator::ButtonName(TDBNavigator::Button(b)).toStdString();
        EXPECT_FALSE(pictures.contains(picture)) << TDBNavigator::ButtonName(TDBNavigator::Button(b)).toStdString();
        pictures << picture;
    }
}
