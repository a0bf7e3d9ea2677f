#pragma once
// A date (and time) edit that refuses a date the calendar does not have.
//
// A plain date edit drops a keystroke that would make an impossible date:
// "2024-02-30" typed into it leaves 2024-02-03, which would be stored
// without a word. This edit takes its value only when editing ends (Enter,
// leaving the field, the calendar); when a keystroke was dropped for making
// an impossible date it says so and keeps the date it had before.
#include <QDateTimeEdit>

// Whether `text`, read by the day, month and year sections of `format` (its
// digit groups in the format's order), names a date that does not exist.
// A text with a section missing is not impossible, only unfinished. The date
// it names goes to `named` as year-month-day ("2024-02-30").
bool IsImpossibleDateText(const QString& text, const QString& format, QString* named = nullptr);

class TStrictDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TStrictDateTimeEdit(QWidget* parent = nullptr);
    TStrictDateTimeEdit(const QDateTime& value, QWidget* parent = nullptr);
    // Date only, as the data-bound date picker shows it.
    TStrictDateTimeEdit(const QDate& value, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void init();
    void finishEditing();
    mutable QString refused_;
    QDateTime before_;
};
