#pragma once
// The small window that shows how far a long export or import has come: a
// borderless raised panel of 300 x 100 pixels in the middle of the screen
// with a text, a progress bar and, where the work can stop between two
// records, a cancel button. While it shows, no other window of the program
// takes input, so nothing else can be started meanwhile; it cannot be closed
// by hand (Esc asks the work to stop, as the button does).
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class ExchangeProgressWindow : public QDialog {
    Q_OBJECT
public:
    // Without `showBar` the window is the waiting window: the text only.
    ExchangeProgressWindow(QWidget* owner, const QString& text, bool showBar, bool cancellable);

    QLabel* Label = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* ButtonCancel = nullptr;  // "取消"; null when the work cannot stop

    void setMaximum(int maximum);
    // Sets the position; every 10th position the window repaints and pending
    // events run (a press of the cancel button among them).
    void setPosition(int position);
    // The cancel button was pressed (or Esc).
    bool Cancelled() const { return cancelled_; }
    // Shows the window and paints it at once.
    void showNow();

    // The window shown at the moment, for tests that press its button.
    static ExchangeProgressWindow* Current();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool cancelled_ = false;
};
