#include "dataview/drop_down_combo.h"

#include "platform/exception_path.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent)
{
    // The owner adds typed values to the list itself.
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownComboBox::setEditable(bool editable)
{
    if (editable && !isEditable()) {
        // The edit field is set in directly: QComboBox::setEditable also
        // builds the list's popup, which a combo of the data page's bars may
        // never open. The popup gets the popup list's settings when it first
        // opens (see showPopup).
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        popupScrollsAsNeeded_ = style()->styleHint(QStyle::SH_ComboBox_Popup, &opt, this);
        popupPending_ = true;
        auto* edit = new QLineEdit(this);
        edit->setPalette(palette());
        setLineEdit(edit);
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
    } else {
        QComboBox::setEditable(editable);
        popupPending_ = false;
    }
    if (editable && lineEdit())
        lineEdit()->installEventFilter(this);
}

void DropDownComboBox::showPopup()
{
    if (OnDropDown)
        GuardedCall(OnDropDown);
    if (popupPending_) {
        popupPending_ = false;
        if (popupScrollsAsNeeded_)
            view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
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
