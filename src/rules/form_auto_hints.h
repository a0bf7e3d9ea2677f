#pragma once
// The auto-task hint window TFormAutoHints ("自动事务提示", global
// FormAutoHints): lists the "执行提示" tasks whose last run left rows, lets
// the user switch a task's hint off and on, and runs a task's command link.
//
// RunAutoTaskLink is the link runner of that window: "@T" opens a node or one
// of its input windows, reports or charts, "@F" runs a processing group, "@E"
// an exchange group, "@O" opens a document or address with the desktop's
// handler, "@M" runs a menu item of the main window.
#include <QDialog>

class QPushButton;
class QTableWidget;
class MainFrame;

class TFormAutoHints : public QDialog {
    Q_OBJECT
public:
    explicit TFormAutoHints(QWidget* owner = nullptr);
    ~TFormAutoHints() override;

    QTableWidget* StringGridHints = nullptr;
    QPushButton* ButtonShowHint = nullptr;   // "查看选定事务"
    QPushButton* ButtonStopHint = nullptr;   // "禁止选定事务"
    QPushButton* ButtonStartHint = nullptr;  // "解禁选定事务"
    QPushButton* ButtonClose = nullptr;      // "关闭事务窗口"

    void FormShow();
    void FormClose();
    void ButtonShowHintClick();
    void ButtonStopHintClick();
    void ButtonStartHintClick();
    void ButtonCloseClick();
    void StringGridHintsDblClick(int row);
    // Runs one command link; 0 when the text holds no "@", otherwise 1.
    int AutoExesOptions(const QString& Text);

private:
    // The ID of the selected row's task, -1 when no row is selected.
    int selectedTaskId() const;
};

// The one hint window while it exists (cleared when it closes).
extern TFormAutoHints* FormAutoHints;

// Opens the hint window modally (owned by the main window).
void ShowAutoHintsWindow(MainFrame& form);

// Runs a command link of an auto task; `owner` owns the progress strips of
// "@F". 0 when the text holds no "@" (nothing is done), otherwise 1. A node
// or object ID that is not a number raises EConvertError.
int RunAutoTaskLink(const QString& Text, QWidget* owner);
