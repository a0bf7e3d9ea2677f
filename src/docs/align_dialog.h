#pragma once
// "Alignment": how the flow-chart editor aligns the selected boxes.
#include <QDialog>

class QButtonGroup;

class TAlignDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAlignDialog(QWidget* owner = nullptr);
    // " Horizontal ": "No change", "Left sides", "Centers", "Right sides",
    // "Space equally"; " Vertical ": "No change", "Tops", "Centers",
    // "Bottoms", "Space equally".
    QButtonGroup* Horz = nullptr;
    QButtonGroup* Vert = nullptr;
    static bool Execute(int& horizontal, int& vertical);
};
