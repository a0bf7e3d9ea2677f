#pragma once
// The frames a style draws around scroll areas and tab widget pages, and
// the bevels of buttons, painted from a small picture the style drew once.
// The style strokes a frame's outline pixel by pixel, so the frame of a big
// pane costs as much as the rest of the pane, and draws each button's bevel
// anew for each width; the same frame made of its corners and a few filled
// lines, and the bevel of its ends and a filled line per row, cost a small
// part of that and look the same pixel for pixel.
#include <QImage>
#include <QStyle>
#include <vector>

class QPainter;
class QStyleOption;
class QWidget;

class FramePictures {
public:
    // Paints `element` (a scroll area's or a tab widget's frame, or a push
    // or tool button's bevel) as `style` would and returns true, or returns
    // false having painted nothing when it cannot be made of slices: another
    // style than Fusion (the one whose frames are known to be made of uniform
    // lines, and whose bevels of rows that are uniform across), another
    // element or option, a small frame or a narrow bevel, a painter that
    // scales, blends otherwise or is not the application thread's, or a
    // picture whose middle is not the same all along (a gradient across, a
    // centred mark).
    bool paint(const QStyle& style, QStyle::PrimitiveElement element, const QStyleOption& option,
               QPainter& painter, const QWidget* widget);

private:
    struct Picture {
        QByteArray key;
        QImage image;  // the frame at the sample size, on transparency
        bool sliced = false;  // its middle rows and columns are uniform
    };
    // The kept picture for `key`, drawn from `sample` (the option at the
    // sample's size) the first time.
    const Picture& picture(const QStyle& style, QStyle::PrimitiveElement element, const QStyleOption& sample,
                           const QPainter& painter, const QWidget* widget, const QByteArray& key);

    std::vector<Picture> pictures_;
};
