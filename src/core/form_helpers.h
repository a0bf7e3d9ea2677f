#pragma once
// Small pieces every window file uses: naming a control, connecting a button
// to a handler that reports through the application's handler, and the item
// texts of list boxes.
#include "platform/exception_path.h"

#include <QListWidget>
#include <QPushButton>
#include <QStringList>

// Gives a control its name and returns it.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Connects a button to a handler of its window; an error reaches the
// application's handler.
template <class Form>
void OnClick(QPushButton* button, Form* form, void (Form::*handler)())
{
    QObject::connect(button, &QPushButton::clicked, form,
                     [form, handler] { GuardedCall([form, handler] { (form->*handler)(); }); });
}

// The texts of a list's items, in order.
inline QStringList ListItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Moves the current item of one list to the end of the other; false when
// there is none.
inline bool MoveChosenItem(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    if (!item)
        return false;
    const QString text = item->text();
    delete from->takeItem(from->row(item));
    to->addItem(text);
    return true;
}
