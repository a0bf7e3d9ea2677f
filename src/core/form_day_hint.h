#pragma once
// The tip of the day TFormDayHint ("日积月累", global FormDayHint): a white
// panel with a blinking light bulb, the heading "你知道吗..." and one tip of
// "DayHint.txt" (beside the executable), the buttons "上一条", "下一条",
// "关闭" and the check box "启动时显示提示", which writes the registry value
// HKEY_LOCAL_MACHINE "SoftWare\Qelor\StarDayHint" "Start" ("Yes"/"No") that
// the start-up reads. Opened modally from the help menu and without
// blocking at start-up; released when it closes.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

class TFormDayHint : public QDialog {
    Q_OBJECT
public:
    explicit TFormDayHint(QWidget* owner = nullptr);
    ~TFormDayHint() override;

    QLabel* ImageBulb = nullptr;     // the light bulb
    QLabel* LabelTitle = nullptr;    // "你知道吗..."
    QLabel* LabelHint = nullptr;     // the tip, word-wrapped
    QPushButton* ButtonPrevious = nullptr;
    QPushButton* ButtonNext = nullptr;
    QPushButton* ButtonClose = nullptr;
    QCheckBox* CheckBoxStart = nullptr;
    QTimer* Timer = nullptr;         // 500 ms: the bulb blinks

    void FormShow();
    void ButtonPreviousClick();
    void ButtonNextClick();
    void ButtonCloseClick();
    void CheckBoxStartClick();
    void TimerTimer();
    // Stops the blinking, clears the global and releases the window.
    void FormClose();
    // Escape closes the window the same way as "关闭".
    void reject() override { close(); }

    const QStringList& Lines() const { return lines_; }
    int Index() const { return index_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showLine();
    QStringList lines_;
    int index_ = -1;
    bool closed_ = false;
};

extern TFormDayHint* FormDayHint;

// The registry key of the start flag and its value name.
extern const char* const kDayHintRegistryKey;  // "SoftWare\Qelor\StarDayHint"
