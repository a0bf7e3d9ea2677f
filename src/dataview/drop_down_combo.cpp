#include "dataview/drop_down_combo.h"

#include "platform/exception_path.h"

#include <QKeyEvent>
#include <QLineEdit>

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent)
{
    // The owner adds typed values to the list itself.
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable && lineEdit())
        lineEdit()->installEventFilter(this);
}

void DropDownComboBox::showPopup()
{
    if (OnDropDown)
        GuardedCall(OnDropDown);
    QComboBox::showPopup();
}

void DropDownComboBox::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // An editable combo's keys reach the handler through its edit field.
    if (OnKeyDown && !isEditable())
        GuardedCall([&] { OnKeyDown(key); });
    if (key == 0)
        return;
    QComboBox::keyPressEvent(event);
}

bool DropDownComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && OnKeyDown) {
        int key = static_cast<QKeyEvent*>(event)->key();
        GuardedCall([&] { OnKeyDown(key); });
        if (key == 0)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}
