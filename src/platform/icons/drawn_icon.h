#pragma once
// Icons the program draws itself. A picture read from an image file comes
// in a few fixed sizes, every one of them decoded when the icon is first
// used; a drawn one is made at the one size a button asks for, and costs a
// few painter calls instead of a decode.
#include <QIcon>
#include <QImage>
#include <functional>

class QPainter;

// An icon whose picture `draw` paints into a square of side 16 (the painter
// is scaled to the size asked for and antialiased). Its disabled picture is
// the normal one faded.
QIcon DrawnIcon(std::function<void(QPainter&)> draw);

// A disabled button's form of a picture: greyed, with a third of its opacity
// (a style's own disabled form of a light picture can look like the picture).
QImage FadedPicture(const QImage& picture);
