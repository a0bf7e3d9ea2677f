/*
 * Lets a date box tell the user about a date that does not exist instead of silently changing it.
 * While text is typed, validate() asks IsImpossibleDateText and notes such a date in refused_.
 * When editing ends, finishEditing() either accepts the current value as the new before_ or
 * restores before_ and shows an error. Gaining focus starts a fresh round by resetting both.
 */
#include "platform/components/strict_date_edit.h"

#include "platform/dialogs/dialog_service.h"

#include <QDate>
#include <QKeyEvent>
#include <QRegularExpression>

// Pairs the digit groups of the text with the sections of the format by position. "2023-02-30"
// under "yyyy-MM-dd" gives 2023, 2 and 30, which is no valid date, so the result is true. Whatever
// cannot be judged gives false.
bool IsImpossibleDateText(const QString& text, const QString& format, QString* named)
{
    // The order of the year, month and day sections in the format.
    QList<QChar> order;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if ((c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d')) &&
            (i == 0 || format.at(i - 1) != c)) {
            // "ddd" and "MMM" name a day or month by word: not a number.
            int run = 1;
            while (i + run < format.size() && format.at(i + run) == c)
                ++run;
            if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && run > 2)
                return false;
            order << c;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('H') || c == QLatin1Char('m') ||
                   c == QLatin1Char('s') || c == QLatin1Char('z')) {
            // Time sections are kept as placeholders so the numbers stay paired when the time
            // comes first, as in "HH:mm dd.MM.yyyy".
            if (i == 0 || format.at(i - 1) != c)
                order << c;
        }
    }
    static const QRegularExpression digitGroup(QStringLiteral("\\d+"));
    QList<int> numbers;
    for (auto it = digitGroup.globalMatch(text); it.hasNext();)
        numbers << it.next().captured().toInt();
    int y = -1, m = -1, d = -1;
    for (int i = 0; i < order.size() && i < numbers.size(); ++i) {
        if (order[i] == QLatin1Char('y'))
            y = numbers[i];
        else if (order[i] == QLatin1Char('M'))
            m = numbers[i];
        else if (order[i] == QLatin1Char('d'))
            d = numbers[i];
    }
    // A section that is absent or not typed yet is still -1, and an incomplete date is not called
    // impossible.
    if (y < 0 || m < 0 || d < 0 || QDate(y, m, d).isValid())
        return false;
    // Named as year-month-day whatever the display format: "31.02.2023" becomes "2023-02-31".
    if (named)
        *named = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    return true;
}

TStrictDateTimeEdit::TStrictDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent) { init(); }

TStrictDateTimeEdit::TStrictDateTimeEdit(const QDateTime& value, QWidget* parent) : QDateTimeEdit(value, parent)
{
    init();
}

TStrictDateTimeEdit::TStrictDateTimeEdit(const QDate& value, QWidget* parent) : QDateTimeEdit(value, parent)
{
    init();
}

void TStrictDateTimeEdit::init()
{
    // The value changes when editing ends, not with each keystroke, so a
    // half-typed date is never taken.
    setKeyboardTracking(false);
    before_ = dateTime();
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { finishEditing(); });
}

QValidator::State TStrictDateTimeEdit::validate(QString& input, int& pos) const
{
    const QValidator::State state = QDateTimeEdit::validate(input, pos);
    // The date is only noted; the state returned is still the base class's. This runs in a const
    // method, so refused_ has to stay mutable.
    if (QString named; state != QValidator::Acceptable && IsImpossibleDateText(input, displayFormat(), &named))
        refused_ = named;
    return state;
}

void TStrictDateTimeEdit::focusInEvent(QFocusEvent* event)
{
    before_ = dateTime();
    refused_.clear();
    QDateTimeEdit::focusInEvent(event);
}

void TStrictDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    // Each typed character is judged anew; moving the cursor or deleting
    // keeps what an earlier keystroke was refused for.
    const QString typed = event->text();
    // Must come before the base call, which may validate the new text and note a refusal again.
    // Backspace yields a control character, which is not printable, and so keeps the note.
    if (!typed.isEmpty() && typed.at(0).isPrint())
        refused_.clear();
    QDateTimeEdit::keyPressEvent(event);
}

void TStrictDateTimeEdit::finishEditing()
{
    if (refused_.isEmpty()) {
        before_ = dateTime();
        return;
    }
    const QString refused = refused_;
    // Cleared before the value is set and the message shown, since either may end editing again; a
    // second call then finds nothing to report.
    refused_.clear();
    // Restored ahead of the message, so the box already holds the earlier date when the error
    // appears.
    setDateTime(before_);
    ShowError(QStringLiteral("“%1”不是一个存在的日期，已恢复为原来的日期。").arg(refused), QStringLiteral("日期错误"));
}
