#include "dataview/drop_down_combo.h"

#include "platform/exception_path.h"

#include <QAbstractItemView>
#include <QCompleter>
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
        // A completer without a list stands in (the combo would make its own
        // on the list); it gets the list when the field is first used.
        edit->setCompleter(new QCompleter(edit));
        completerPending_ = true;
        setLineEdit(edit);
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
    } else {
        QComboBox::setEditable(editable);
        popupPending_ = false;
        completerPending_ = false;
    }
    if (editable && lineEdit())
        lineEdit()->installEventFilter(this);
}

void DropDownComboBox::ensureCompleter()
{
    if (!completerPending_)
        return;
    completerPending_ = false;
    QCompleter* completer = lineEdit() ? lineEdit()->completer() : nullptr;
    if (!completer)
        return;
    // The combo's own default: completing in the field from the list,
    // whatever the case.
    completer->setModel(model());
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCompletionColumn(modelColumn());
    setCompleter(completer);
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
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
            // The edit field is the combo's focus proxy: focus, keys and
            // drops reach it first, so this is the one place the completer
            // is given its list, before the field takes the text.
            ensureCompleter();
            break;
        default:
            break;
        }
    }
    if (watched == lineEdit() && event->type() == QEvent::KeyPress && OnKeyDown) {
        int key = static_cast<QKeyEvent*>(event)->key();
        GuardedCall([&] { OnKeyDown(key); });
        if (key == 0)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}
