#include "platform/icons/style_frames.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>
#include <QThread>
#include <QWidget>
#include <cmath>
#include <type_traits>
#include <variant>

namespace {

// A frame is made of the sample's corners of kEdge pixels, a stretched
// pixel for each row and column of its sides, and one for its middle. The
// sample is three pixels longer than its corners on each side, so that a
// middle that changes along its length shows.
constexpr int kEdge = 4;
constexpr int kSample = 2 * kEdge + 3;

class KeyWriter {
public:
    void operator()(qint64 v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void operator()(const QRect& r)
    {
        (*this)(r.x());
        (*this)(r.y());
        (*this)(r.width());
        (*this)(r.height());
    }
    void operator()(const QSize& s)
    {
        (*this)(s.width());
        (*this)(s.height());
    }
    QByteArray key;
};

// The option at the sample's size in the sample's corner; places in the
// frame (a tab widget's tab bar) move with it. Empty for an option the frame
// is not made of slices for. (The option classes have no virtual
// destructor, so the copy is held by its own type.)
using SampleOption =
    std::variant<std::monostate, QStyleOptionFrame, QStyleOptionTabWidgetFrame, QStyleOptionButton, QStyleOption>;

// A button's bevel is sampled at its own height: its shading runs from top
// to bottom, and only its middle columns are the same along its width.
SampleOption bevelOption(const QStyleOption& option)
{
    const QRect sample(0, 0, kSample, option.rect.height());
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option)) {
        QStyleOptionButton copy(*button);
        copy.rect = sample;
        return copy;
    }
    // Beyond a push button's features (default, flat), a bevel reads only the
    // option's common part, which is all tool buttons and editable combo
    // boxes pass it (or a frame's).
    QStyleOption copy;
    copy = option;
    copy.rect = sample;
    return copy;
}

SampleOption sampleOption(QStyle::PrimitiveElement element, const QStyleOption& option)
{
    const QRect sample(0, 0, kSample, kSample);
    if (element == QStyle::PE_PanelButtonCommand)
        return bevelOption(option);
    if (element == QStyle::PE_FrameTabWidget) {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(&option);
        if (!frame)
            return {};
        QStyleOptionTabWidgetFrame copy(*frame);
        copy.tabBarRect.translate(-option.rect.topLeft());
        copy.selectedTabRect.translate(-option.rect.topLeft());
        copy.rect = sample;
        return copy;
    }
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option);
    if (!frame)
        return {};
    QStyleOptionFrame copy(*frame);
    copy.rect = sample;
    return copy;
}

const QStyleOption* optionIn(const SampleOption& sample)
{
    return std::visit(
        [](const auto& option) -> const QStyleOption* {
            if constexpr (std::is_same_v<std::decay_t<decltype(option)>, std::monostate>)
                return nullptr;
            else
                return &option;
        },
        sample);
}

// What the frame's look depends on: the sample's option (all of the frame's
// but its size and place) and the painter's pen, brush and hints.
QByteArray frameKey(QStyle::PrimitiveElement element, const QStyleOption& sample, const QPainter& painter,
                    const QWidget* widget)
{
    KeyWriter put;
    put.key.reserve(160);
    put(element);
    put(sample.type);
    put(sample.rect.size());
    put(qint64(sample.state.toInt()));
    put(sample.direction);
    put(sample.palette.cacheKey());
    put(qint64(painter.renderHints().toInt()));
    put(qint64(quintptr(widget ? widget->metaObject() : nullptr)));
    const QPen& pen = painter.pen();
    put(qint64(pen.color().rgba64()));
    put(qint64(std::llround(pen.widthF() * 64)));
    put(pen.style());
    put(painter.brush().style());
    put(qint64(painter.brush().color().rgba64()));
    if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(&sample)) {
        put(frame->lineWidth);
        put(frame->midLineWidth);
        put(frame->shape);
        put(frame->tabBarSize);
        put(frame->rightCornerWidgetSize);
        put(frame->leftCornerWidgetSize);
        put(frame->tabBarRect);
        put(frame->selectedTabRect);
    } else if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&sample)) {
        put(frame->lineWidth);
        put(frame->midLineWidth);
        put(qint64(frame->features.toInt()));
        put(frame->frameShape);
    } else if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&sample)) {
        put(qint64(button->features.toInt()));
    }
    return put.key;
}

// The frame at the sample's size, drawn by the style on transparency with
// the painter's pen, brush and hints.
QImage drawSample(const QStyle& style, QStyle::PrimitiveElement element, const QStyleOption& sample,
                  const QPainter& painter, const QWidget* widget)
{
    QImage image(sample.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(painter.renderHints());
    p.setPen(painter.pen());
    p.setBrush(painter.brush());
    style.drawPrimitive(element, &sample, &p, widget);
    return image;
}

QRgb pixelAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// True when every row is the same across the sample's middle columns and,
// for `alsoRows`, every column the same down its middle rows.
bool middleIsUniform(const QImage& image, bool alsoRows)
{
    for (int y = 0; y < image.height(); ++y)
        for (int m = kEdge + 1; m < kSample - kEdge; ++m)
            if (pixelAt(image, m, y) != pixelAt(image, kEdge, y))
                return false;
    if (alsoRows) {
        for (int x = 0; x < kSample; ++x)
            for (int m = kEdge + 1; m < kSample - kEdge; ++m)
                if (pixelAt(image, x, m) != pixelAt(image, x, kEdge))
                    return false;
    }
    return true;
}

bool painterKeepsPixels(const QPainter& painter)
{
    if (!painter.isActive() || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0
        || painter.backgroundMode() != Qt::TransparentMode)
        return false;
    const Qt::BrushStyle brush = painter.brush().style();
    if (brush != Qt::NoBrush && brush != Qt::SolidPattern)
        return false;
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// Turns the painter's smooth scaling off while it lives: a pixel stretched
// over a line must stay the same all along it.
class UnsmoothedScaling {
public:
    explicit UnsmoothedScaling(QPainter& painter)
        : painter_(painter), smooth_(painter.testRenderHint(QPainter::SmoothPixmapTransform))
    {
        if (smooth_)
            painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    ~UnsmoothedScaling()
    {
        if (smooth_)
            painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

private:
    QPainter& painter_;
    bool smooth_;
};

// The sample's pixel (sx, sy) over `target`: an opaque pixel is a plain
// fill; one that lets the pane show through is its picture stretched, which
// blends as the style's own line does.
void stretchPixel(QPainter& painter, const QImage& image, const QRect& target, int sx, int sy)
{
    const QRgb px = pixelAt(image, sx, sy);
    if (qAlpha(px) == 0)
        return;
    if (qAlpha(px) == 255)
        painter.fillRect(target, QColor::fromRgb(px));
    else
        painter.drawImage(target, image, QRect(sx, sy, 1, 1));
}

// Paints a bevel from its sample at the bevel's height: the sample's left
// and right columns at the ends, and each row's middle pixel along the
// middle, as the style draws each row of it.
void paintBevel(const QImage& image, const QRect& r, QPainter& painter)
{
    constexpr int k = kEdge, s = kSample;
    const int x0 = r.x(), y0 = r.y(), w = r.width();
    painter.drawImage(QPoint(x0, y0), image, QRect(0, 0, k, image.height()));
    painter.drawImage(QPoint(x0 + w - k, y0), image, QRect(s - k, 0, k, image.height()));
    for (int y = 0; y < image.height(); ++y)
        stretchPixel(painter, image, QRect(x0 + k, y0 + y, w - 2 * k, 1), k, y);
}

}  // namespace

const FramePictures::Picture& FramePictures::picture(const QStyle& style, QStyle::PrimitiveElement element,
                                                     const QStyleOption& sample, const QPainter& painter,
                                                     const QWidget* widget, const QByteArray& key)
{
    for (const Picture& p : pictures_) {
        if (p.key == key)
            return p;
    }
    // A window's frames take a handful of looks (enabled, focused, a tab
    // widget's sides), its buttons a few heights and states; a style or
    // palette change makes new ones.
    constexpr std::size_t kKept = 64;
    if (pictures_.size() >= kKept)
        pictures_.clear();
    Picture p;
    p.key = key;
    p.image = drawSample(style, element, sample, painter, widget);
    p.sliced = middleIsUniform(p.image, element != QStyle::PE_PanelButtonCommand);
    pictures_.push_back(std::move(p));
    return pictures_.back();
}

bool FramePictures::paint(const QStyle& style, QStyle::PrimitiveElement element, const QStyleOption& option,
                          QPainter& painter, const QWidget* widget)
{
    const bool bevel = element == QStyle::PE_PanelButtonCommand;
    if (element != QStyle::PE_Frame && element != QStyle::PE_FrameTabWidget && !bevel)
        return false;
    if (style.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return false;
    const QRect r = option.rect;
    if (r.width() < kSample || r.height() < (bevel ? 1 : kSample) || !painterKeepsPixels(painter))
        return false;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const SampleOption kept = sampleOption(element, option);
    const QStyleOption* sample = optionIn(kept);
    if (!sample)
        return false;
    const Picture& p = picture(style, element, *sample, painter, widget, frameKey(element, *sample, painter, widget));
    if (!p.sliced)
        return false;

    const QImage& image = p.image;
    const UnsmoothedScaling unsmoothed(painter);
    if (bevel) {
        paintBevel(image, r, painter);
        return true;
    }
    const int x0 = r.x(), y0 = r.y(), w = r.width(), h = r.height();
    constexpr int k = kEdge, s = kSample;
    painter.drawImage(QPoint(x0, y0), image, QRect(0, 0, k, k));
    painter.drawImage(QPoint(x0 + w - k, y0), image, QRect(s - k, 0, k, k));
    painter.drawImage(QPoint(x0, y0 + h - k), image, QRect(0, s - k, k, k));
    painter.drawImage(QPoint(x0 + w - k, y0 + h - k), image, QRect(s - k, s - k, k, k));
    for (int i = 0; i < k; ++i) {
        stretchPixel(painter, image, QRect(x0 + k, y0 + i, w - 2 * k, 1), k, i);
        stretchPixel(painter, image, QRect(x0 + k, y0 + h - k + i, w - 2 * k, 1), k, s - k + i);
        stretchPixel(painter, image, QRect(x0 + i, y0 + k, 1, h - 2 * k), i, k);
        stretchPixel(painter, image, QRect(x0 + w - k + i, y0 + k, 1, h - 2 * k), s - k + i, k);
    }
    stretchPixel(painter, image, QRect(x0 + k, y0 + k, w - 2 * k, h - 2 * k), k, k);
    return true;
}
