#pragma once
// A small window that tells the user what the program is busy with while a
// long step runs (compacting a library, waiting for another user's change):
// a text and a moving bar, no buttons. While it shows, the main window takes
// no input; closing it by hand is refused, the step ends it.
#include <QDialog>

class QLabel;
class QProgressBar;

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(QWidget* owner, const QString& caption, const QString& text);

    void setText(const QString& text);
    QString text() const;
    // Shows the window and paints it at once.
    void showNow();

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

// "12.3 MB": a file size for the user.
QString FileSizeText(qint64 bytes);
