#pragma once
// "Size": how the flow-chart editor resizes the selected boxes.
#include <QDialog>

class QButtonGroup;

class TSizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSizeDialog(QWidget* owner = nullptr);
    // " Horizontal " and " Vertical ": 0 "No Change", 1 "Shrink to smallest",
    // 2 "Grow to largest".
    QButtonGroup* HorzSize = nullptr;
    QButtonGroup* VertSize = nullptr;
    // Shows the dialog; true on OK with the two item indexes.
    static bool Execute(int& horizontal, int& vertical);
};
