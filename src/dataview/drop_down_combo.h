#pragma once
// A combo box of the node data page that tells its owner when its list is
// about to open (the owner refills it then) and passes key presses of its
// edit field, so Enter can run a command.
#include <QComboBox>
#include <functional>

class DropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget* parent = nullptr);
    void setEditable(bool editable);

    // Runs before the list opens.
    std::function<void()> OnDropDown;
    // A key pressed in the combo or its edit field (Qt key code); setting the
    // key to 0 swallows it.
    std::function<void(int& Key)> OnKeyDown;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the edit field's stand-in completer the combo's list and
    // settings, once.
    void ensureCompleter();
    bool completerPending_ = false;
    // Made editable without its popup: the popup list's settings are given
    // when it first opens.
    bool popupPending_ = false;
    bool popupScrollsAsNeeded_ = false;
};
