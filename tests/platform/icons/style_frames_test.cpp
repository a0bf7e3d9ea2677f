// The application's style paints the frames of scroll areas and tab widgets,
// and the bevels of buttons, from a small picture: whole widgets rendered
// through it are the same, pixel for pixel, as through the base style, at
// every size, place, pixel ratio and state, and over whatever they are drawn
// on.
#include "platform/icons/lazy_icon.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Like the other makers here, returns a widget without a parent, so the caller's pointer is its
// only owner. The item belongs to the table once it is set.
std::unique_ptr<QWidget> table()
{
    auto t = std::make_unique<QTableWidget>(3, 2);
    t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    return t;
}

std::unique_ptr<QWidget> tree()
{
    auto t = std::make_unique<QTreeWidget>();
    t->setHeaderHidden(true);
    // Not leaked: giving the tree as parent adds the item to it and hands over ownership.
    new QTreeWidgetItem(t.get(), {QStringLiteral("node")});
    return t;
}

std::unique_ptr<QWidget> tabs(QTabWidget::TabPosition position, bool enabled = true,
                              Qt::LayoutDirection direction = Qt::LeftToRight)
{
    auto t = std::make_unique<QTabWidget>();
    t->setTabPosition(position);
    t->addTab(new QWidget, QStringLiteral("page one"));
    t->addTab(new QWidget, QStringLiteral("two"));
    // The second tab is chosen so that the selected tab is not the one at the start of the bar.
    t->setCurrentIndex(1);
    t->setEnabled(enabled);
    t->setLayoutDirection(direction);
    return t;
}

// The states are set directly, without mouse or focus, so a picture does not depend on where the
// pointer is. Qt gives a flat button a bevel only while it is down or checked, which is why the
// flat case is also pressed.
std::unique_ptr<QWidget> push(bool down = false, bool isDefault = false, bool flat = false, bool enabled = true)
{
    auto b = std::make_unique<QPushButton>(QStringLiteral("确定"));
    b->setDown(down);
    b->setDefault(isDefault);
    b->setFlat(flat);
    b->setEnabled(enabled);
    return b;
}

std::unique_ptr<QWidget> tool(bool checked = false, bool autoRaise = false)
{
    auto b = std::make_unique<QToolButton>();
    b->setText(QStringLiteral("信息打印"));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Has to come before setChecked, which does nothing on a button that is not checkable.
    b->setCheckable(checked);
    b->setChecked(checked);
    // An auto-raised button at rest has no bevel, so the case that uses this also checks the
    // button to get one drawn.
    b->setAutoRaise(autoRaise);
    return b;
}

std::unique_ptr<QWidget> combo(bool editable)
{
    auto c = std::make_unique<QComboBox>();
    c->addItems({QStringLiteral("="), QStringLiteral(">")});
    c->setEditable(editable);
    return c;
}

struct Case {
    const char* what;
    // A function and not a widget, because each render needs a fresh one: no style, size or polish
    // carries over from the render before.
    std::function<std::unique_ptr<QWidget>()> make;
    QSize size;
    qreal pixelRatio;
    QPoint at;  // where in the picture the widget is rendered
    bool ownBackground;  // false: drawn over a coloured picture
};

// Builds the widget, draws it once without showing it, and destroys it on return. The style is
// only borrowed, since setStyle takes no ownership, so it must outlive the call.
QImage render(QStyle* style, const Case& c)
{
    std::unique_ptr<QWidget> w = c.make();
    w->setStyle(style);
    // QWidget::setStyle does not reach existing children. Without this loop a tab bar, a viewport
    // or a combo box's line edit would be drawn by the application's style in both pictures, and a
    // difference there would go unseen.
    for (QWidget* child : w->findChildren<QWidget*>())
        child->setStyle(style);
    w->resize(c.size);
    // A widget that was never shown has not been polished yet, and the style may set it up in that
    // step.
    w->ensurePolished();
    // Leaves three points beyond the widget at the right and bottom, so paint that spills over its
    // edge shows up in the comparison. A 120 by 90 table at ratio 2 gives (120 + 3) * 2 by (90 +
    // 3) * 2, that is 246 by 186 pixels.
    QImage image((c.size + QSize(c.at.x(), c.at.y()) + QSize(3, 3)) * c.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.pixelRatio);
    image.fill(QColor(40, 120, 200));
    // Without DrawWindowBackground the blue fill stays visible wherever the widget paints nothing
    // or paints half clear, so a frame that brought its own background along would differ.
    const QWidget::RenderFlags flags =
        c.ownBackground ? QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren) : QWidget::DrawChildren;
    w->render(&image, c.at, QRegion(), flags);
    return image;
}

// Empty when the pictures are the same, else where they first differ.
std::string difference(const QImage& got, const QImage& expected)
{
    // Checked first because the loop below reads both pictures with the bounds of the first.
    if (got.size() != expected.size())
        return "sizes differ";
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            if (got.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, not %4")
                    .arg(x).arg(y).arg(got.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16).toStdString();
        }
    }
    return {};
}

}  // namespace

// Checks only what is seen, not how it was painted: a frame left to the base style passes here as
// well. The test below checks which ones are sliced.
TEST(StyleFrames, WidgetsLookAsUnderTheBaseStyle)
{
    // The sizes sit on both sides of the slicing limit: 11 is the smallest side that is sliced and
    // 10 falls back to the style. Makers with parameters are wrapped in lambdas, since a function
    // pointer does not carry default arguments.
    const Case cases[] = {
        {"table", table, QSize(320, 200), 1, QPoint(), true},
        {"table at the smallest sliced size", table, QSize(11, 11), 1, QPoint(), true},
        {"table a pixel smaller", table, QSize(10, 40), 1, QPoint(), true},
        {"big table", table, QSize(878, 609), 1, QPoint(), true},
        {"table over a coloured picture, moved", table, QSize(200, 150), 1, QPoint(7, 5), false},
        {"table at pixel ratio 2", table, QSize(120, 90), 2, QPoint(), true},
        {"tree", tree, QSize(133, 373), 1, QPoint(), true},
        {"tabs north", [] { return tabs(QTabWidget::North); }, QSize(300, 200), 1, QPoint(), true},
        {"tabs south over a coloured picture", [] { return tabs(QTabWidget::South); }, QSize(300, 200), 1, QPoint(3, 9), false},
        {"tabs west", [] { return tabs(QTabWidget::West); }, QSize(300, 200), 1, QPoint(), true},
        {"tabs east", [] { return tabs(QTabWidget::East); }, QSize(300, 200), 1, QPoint(), true},
        {"tabs disabled", [] { return tabs(QTabWidget::North, false); }, QSize(300, 200), 1, QPoint(), true},
        {"tabs right to left", [] { return tabs(QTabWidget::North, true, Qt::RightToLeft); }, QSize(300, 200), 1, QPoint(), true},
        {"tabs at pixel ratio 1.5", [] { return tabs(QTabWidget::North); }, QSize(200, 120), 1.5, QPoint(), true},
        {"push button", [] { return push(); }, QSize(85, 22), 1, QPoint(), true},
        {"push button at the smallest sliced width", [] { return push(); }, QSize(11, 22), 1, QPoint(), true},
        {"push button a pixel narrower", [] { return push(); }, QSize(10, 22), 1, QPoint(), true},
        {"push button, tall, over a coloured picture", [] { return push(); }, QSize(140, 61), 1, QPoint(5, 3), false},
        {"push button pressed", [] { return push(true); }, QSize(60, 24), 1, QPoint(), true},
        {"default push button", [] { return push(false, true); }, QSize(60, 24), 1, QPoint(), true},
        {"flat push button pressed", [] { return push(true, false, true); }, QSize(60, 24), 1, QPoint(), true},
        {"push button disabled", [] { return push(false, false, false, false); }, QSize(60, 24), 1, QPoint(), true},
        {"push button at pixel ratio 2", [] { return push(); }, QSize(60, 24), 2, QPoint(), true},
        {"tool button", [] { return tool(); }, QSize(42, 21), 1, QPoint(), true},
        {"tool button checked", [] { return tool(true); }, QSize(42, 21), 1, QPoint(), true},
        {"tool button raised when pointed at", [] { return tool(true, true); }, QSize(42, 21), 1, QPoint(), true},
        {"combo box", [] { return combo(false); }, QSize(90, 22), 1, QPoint(), true},
        {"editable combo box", [] { return combo(true); }, QSize(90, 22), 1, QPoint(), true},
    };
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    // Gets a Fusion style of its own, apart from the one that draws the expected pictures. It
    // lives across all cases, so later ones also run with the pictures kept from earlier ones.
    LazyIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage expected = render(base.get(), c);
        // Twice: the second time the frame comes from the kept picture.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(difference(render(&style, c), expected), "");
    }
}

// The frames that are made of slices are the big ones on a plain painter;
// others are left to the style (and look as they do under it, above).
TEST(StyleFrames, SlicesOnlyWhatTheyCanPaintAlike)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    // Stops the test here, because the cases below dereference this pointer.
    ASSERT_TRUE(windows) << "Qt's Windows style is built into Qt Widgets";
    QTableWidget widget;
    const struct {
        const char* what;
        QStyle* style;
        QStyle::PrimitiveElement element;
        QRect rect;
        qreal scale;
        bool sliced;
    } cases[] = {
        {"a pane's frame", fusion.get(), QStyle::PE_Frame, QRect(0, 0, 878, 609), 1, true},
        {"the smallest sliced frame", fusion.get(), QStyle::PE_Frame, QRect(4, 4, 11, 11), 1, true},
        {"a frame a pixel too narrow", fusion.get(), QStyle::PE_Frame, QRect(0, 0, 10, 300), 1, false},
        {"a scaled painter", fusion.get(), QStyle::PE_Frame, QRect(0, 0, 300, 200), 2, false},
        {"another style", windows.get(), QStyle::PE_Frame, QRect(0, 0, 300, 200), 1, false},
        {"another element", fusion.get(), QStyle::PE_PanelLineEdit, QRect(0, 0, 300, 200), 1, false},
    };
    // One object serves every bevel and frame, so a case that must be refused is also tried after
    // others have been sliced.
    FramePictures frames;
    // A button's bevel is sliced down to the sample's width, and no
    // narrower; a scaling painter draws it as the style does.
    const struct {
        const char* what;
        int width;
        qreal scale;
        bool sliced;
    } bevels[] = {
        {"a push button's bevel", 85, 1, true},
        {"the narrowest sliced bevel", 11, 1, true},
        {"a bevel a pixel too narrow", 10, 1, false},
        {"a bevel on a scaled painter", 85, 2, false},
    };
    for (const auto& c : bevels) {
        SCOPED_TRACE(c.what);
        QPushButton button;
        QStyleOptionButton option;
        option.initFrom(&button);
        // Set after initFrom, which fills in the widget's own rectangle along with its state and
        // palette.
        option.rect = QRect(2, 2, c.width, 22);
        QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // Declared after the image so that it is destroyed first: a painter must end before the
        // picture it paints on goes away.
        QPainter painter(&image);
        // A scale of 1 leaves the painter plain. At 2 the widest bevel ends at (2 + 85) * 2 = 174,
        // still inside the 200 pixel image, so the refusal comes from the scale and not from lack
        // of room.
        painter.scale(c.scale, c.scale);
        EXPECT_EQ(frames.paint(*fusion, QStyle::PE_PanelButtonCommand, option, painter, &button), c.sliced);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStyleOptionFrame option;
        option.initFrom(&widget);
        option.rect = c.rect;
        // initFrom knows nothing of frames, so the shape and line width are filled in by hand.
        option.frameShape = QFrame::StyledPanel;
        option.lineWidth = 1;
        QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(c.scale, c.scale);
        // The answer tells whether the frame was made of slices; false leaves the drawing to the
        // caller's style. Pixels are not looked at here.
        EXPECT_EQ(frames.paint(*c.style, c.element, option, painter, &widget), c.sliced);
    }
}
