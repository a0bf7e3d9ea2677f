#pragma once
// THelpGridForm ("辅助信息(请使用↓选择):", global HelpGridForm): the floating,
// stay-on-top tool window of the input window into which its input-help
// list DBGridSel is moved. One exists while an input window is open; it is
// owned by that window and freed when the window closes.
#include <QWidget>

class TDBGridEh;

class THelpGridForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpGridForm(QWidget* owner);
    ~THelpGridForm() override;
    // Takes the help list into the window, filling it.
    void TakeGrid(TDBGridEh* grid);
};

extern THelpGridForm* HelpGridForm;
