#pragma once
// Value formatting used by the data grid: number and date-time display
// formats in the form stored with grid settings ("#,##0.00", "yyyy-mm-dd
// hh:nn"), edit masks ("!99999;0;_") and the decimal colour numbers of stored
// settings. Decimal point is always ".", thousands separator ",".
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Number format: sections "positive;negative;zero"; placeholders "0" (digit),
// "#" (optional digit), "." (decimal point), "," (thousands grouping),
// "E+00"/"E-00" (exponent); quoted texts and other characters are literals.
// An empty format gives the shortest text with up to 15 significant digits.
QString FormatFloat(const QString& format, double value);

// Date-time format: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm, a/p, ampm, c, t, tt;
// quoted texts are literals. An empty format gives "yyyy-mm-dd hh:nn:ss"
// (without the time part at midnight).
QString FormatDateTimeText(const QString& format, const QDateTime& value);

// Formats a typed value by a display format: numbers by FormatFloat, dates and
// times by FormatDateTimeText, other values as text. A null value gives "".
QString FormatValue(const QString& format, const QVariant& value);

// An edit mask "mask;saveLiterals;blank" turned into a QLineEdit input mask.
struct EditMaskInfo {
    QString inputMask;        // for QLineEdit::setInputMask; empty when no mask
    bool saveLiterals = true; // literal characters are part of the value
    QChar blank = QLatin1Char('_');
    QString literalPositions; // per mask position: 'L' literal, 'I' input
};
EditMaskInfo ParseEditMask(const QString& editMask);
// The value of a masked edit: its displayed text without blanks, and without
// the literal characters when the mask does not save them.
QString MaskedValue(const EditMaskInfo& mask, const QString& displayText);

// Decimal colour numbers as stored with settings: 0x00BBGGRR, system colours
// 0xFF0000nn (button face -16777201), 536870911 no colour, 536870912 default.
QColor TColorToQColor(qint32 color);
qint32 QColorToTColor(const QColor& color);
constexpr qint32 clBtnFace = -16777201;
constexpr qint32 clWindow = -16777211;
constexpr qint32 clNone = 536870911;
constexpr qint32 clDefault = 536870912;
