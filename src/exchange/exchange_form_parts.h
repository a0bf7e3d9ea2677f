#pragma once
// Pieces the exchange windows share: the row with the other side's path or
// connection and its button, and the status text with a progress bar shown
// while tables are copied.
#include "exchange/backup.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

// A label, a read-only edit "Editdestination" and a button "ButtonSelectLib",
// added to `layout`; `disabled` greys the edit out as well.
void AddDestinationRow(QWidget* form, QVBoxLayout* layout, const QString& label, const QString& buttonCaption,
                       QLineEdit*& edit, QPushButton*& button, bool disabled = false);

// The hidden status text "StaticTextTable" and bar "ProgressBar", added to `layout`.
void AddStepDisplay(QWidget* form, QVBoxLayout* layout, QLabel*& status, QProgressBar*& bar);
// Shows each step in them (the window repaints, user input waits).
StepReport StepDisplayReport(QLabel* status, QProgressBar* bar);
// Hides them again when it leaves scope.
class StepDisplayScope {
public:
    StepDisplayScope(QLabel* status, QProgressBar* bar) : status_(status), bar_(bar) {}
    ~StepDisplayScope();
    StepDisplayScope(const StepDisplayScope&) = delete;
    StepDisplayScope& operator=(const StepDisplayScope&) = delete;

private:
    QLabel* status_;
    QProgressBar* bar_;
};
