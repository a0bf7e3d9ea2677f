/*
 * Stacks captions and framed pictures in a scroll area's inner widget. SystemInfo.HelpTop is the
 * shared cursor: each call places its item there and moves it down, so calls must come in display
 * order.
 */
#include "inputwindow/help_strip.h"

#include "core/system_info.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <algorithm>

void AddHelpStripItem(QScrollArea& box, const QPixmap* Picture, const QString& Caption, bool Bold, int Left)
{
    QWidget* column = box.widget();
    auto label = [&](int left, int top) {
        auto* l = new QLabel(column);
        l->setTextFormat(Qt::PlainText);  // a hint or a name holding markup shows as written
        l->setText(Caption);
        QFont font = l->font();
        font.setBold(Bold);
        l->setFont(font);
        l->move(left, top);
        l->adjustSize();
        // A child added to a parent already on screen stays hidden until shown.
        l->show();
        return l;
    };
    int height = 0;
    if (!Picture) {
        height = label(Left, SystemInfo.HelpTop)->height();
    } else {
        // Painting detaches the copy, so the frame never reaches the caller's picture.
        QPixmap copy = *Picture;
        QPainter painter(&copy);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(192, 192, 192), 1));
        painter.drawRect(0, 0, copy.width() - 1, copy.height() - 1);
        painter.end();
        auto* image = new QLabel(column);
        image->setPixmap(copy);
        image->setGeometry(Left, SystemInfo.HelpTop, copy.width(), copy.height());
        image->show();
        if (!Caption.isEmpty()) {
            QLabel* l = label(image->x() + image->width() + 20, SystemInfo.HelpTop + 3);
            l->resize(l->width(), image->height());
        }
        height = image->height();
    }
    // Five pixels separate items: a picture 100 high placed at 10 moves HelpTop to 115.
    SystemInfo.HelpTop += height + 5;
    int right = 0;
    // QRect::right() is the last pixel inside, hence the + 1. The strip is at least as wide as the
    // viewport.
    for (const QWidget* w : column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        right = std::max(right, w->geometry().right() + 1);
    column->resize(std::max(right, box.viewport()->width()), SystemInfo.HelpTop);
}
