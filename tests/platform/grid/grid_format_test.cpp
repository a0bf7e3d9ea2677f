/*
 * Checks the conversions behind a data grid: numbers and dates to display text, edit masks to
 * line-edit masks and stored values, colour numbers to QColor and back, and Qt keys to key
 * numbers. The tests share no state and can run in any order. Most are tables of input and
 * expected result, and a failing row prints its format or key.
 */
#include "platform/grid/grid_format.h"

#include <gtest/gtest.h>

TEST(GridFormat, NumberFormats)
{
    struct Case { const char* format; double value; const char* text; };
    // Rounding comes before grouping and section choice: 999.6 under "#,##0" gains a digit and
    // becomes "1,000", and 0.001 rounds to zero under "0.00", so the third section supplies the
    // text.
    const Case cases[] = {
        {"", 1234.5, "1234.5"},
        {"", 3, "3"},
        {"", 0.1 + 0.2, "0.3"},
        {"0.00", 3.14159, "3.14"},
        {"0.00", -2.5, "-2.50"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", 999.6, "1,000"},
        {"#.##", 0.5, ".5"},
        {"0.##", 2.0, "2"},
        {"0.##", 2.106, "2.11"},
        {"000", 7, "007"},
        {"#,##0.00元", 12.3, "12.30元"},
        {"'¥'#,##0.00", 1500, "¥1,500.00"},
        {"0.00;(0.00)", -4.2, "(4.20)"},
        {"0.00;(0.00);'零'", 0.001, "零"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.0E-0", 0.00042, "4.2E-4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format;
}

TEST(GridFormat, DateTimeFormats)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
    struct Case { const char* format; const char* text; };
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-03-05"},
        {"yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
        {"hh:mm", "14:07"},               // minutes right after an hour
        {"yy/m/d", "24/3/5"},
        {"yyyy'年'm'月'd'日'", "2024年3月5日"},
        {"h:nn am/pm", "2:07 pm"},
        {"", "2024-03-05 14:07:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTimeText(QString::fromUtf8(c.format), dt), QString::fromUtf8(c.text)) << c.format;
    // With an empty format the time is shown only when it is not midnight, unlike the 14:07:09 row
    // above.
    EXPECT_EQ(FormatDateTimeText({}, QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("2024-03-05"));
    // A null value gives empty text, not "0.0".
    EXPECT_EQ(FormatValue(QStringLiteral("0.0"), QVariant()), QString());
}

TEST(GridFormat, EditMasks)
{
    // Digit codes swap meaning: 9 is optional in the source mask but required in a Qt input mask,
    // where 0 is the optional one. The second field decides whether literals are saved, the third
    // is the blank character.
    const EditMaskInfo width = ParseEditMask(QStringLiteral("!99999;0;_"));
    EXPECT_EQ(width.inputMask, QStringLiteral("00000;_"));
    EXPECT_FALSE(width.saveLiterals);

    const EditMaskInfo phone = ParseEditMask(QStringLiteral("000-0000;0;_"));
    EXPECT_EQ(phone.inputMask, QStringLiteral("999-9999;_"));
    EXPECT_EQ(MaskedValue(phone, QStringLiteral("555-1234")), QStringLiteral("5551234"));

    // Literals stay in the value here, while unfilled blanks are dropped.
    const EditMaskInfo kept = ParseEditMask(QStringLiteral("0000-00-00;1;_"));
    EXPECT_EQ(MaskedValue(kept, QStringLiteral("2024-03-__")), QStringLiteral("2024-03-"));
    // Characters special to the line edit's own masks stay literal.
    EXPECT_EQ(ParseEditMask(QStringLiteral("\\A-00;1;_")).inputMask, QStringLiteral("\\A-99;_"));
    EXPECT_TRUE(ParseEditMask(QString()).inputMask.isEmpty());
    // A date mask with a blank as its blank character, left empty: no value.
    const EditMaskInfo date = ParseEditMask(QStringLiteral("!9999/99/00;1; "));
    EXPECT_EQ(date.inputMask, QStringLiteral("0000/00/99; "));
    // Only separators remain once blanks go, and that counts as no value rather than "//".
    EXPECT_EQ(MaskedValue(date, QStringLiteral("    /  /  ")), QString());
    EXPECT_EQ(MaskedValue(date, QStringLiteral("2024/03/05")), QStringLiteral("2024/03/05"));
}

TEST(GridFormat, StoredColourNumbers)
{
    EXPECT_EQ(TColorToQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(TColorToQColor(16777215), QColor(255, 255, 255));
    // Red sits in the low byte: 0x00FF8000 is blue FF, green 80, red 00.
    EXPECT_EQ(TColorToQColor(0x00FF8000), QColor(0, 0x80, 0xFF));
    EXPECT_FALSE(TColorToQColor(clNone).isValid());
    EXPECT_TRUE(TColorToQColor(clBtnFace).isValid());
    // The round trip must return the named constant itself, not the RGB number it resolves to.
    EXPECT_EQ(QColorToTColor(TColorToQColor(clBtnFace)), clBtnFace);
    EXPECT_EQ(QColorToTColor(QColor(0, 0x80, 0xFF)), 0x00FF8000);
    EXPECT_EQ(QColorToTColor(QColor()), clNone);
}

#include "platform/grid/db_grid_eh.h"

TEST(GridKeys, KeyNumbersHandlersCompareWith)
{
    struct Case { int qt; int vk; };
    // Both Enter keys share 13, letters and digits use their ASCII codes, and a key with no
    // mapping gives 0.
    const Case cases[] = {{Qt::Key_Tab, 9}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Escape, 27},
                          {Qt::Key_PageUp, 33}, {Qt::Key_Down, 40}, {Qt::Key_F1, 112}, {Qt::Key_F12, 123},
                          {Qt::Key_A, 65}, {Qt::Key_7, 55}, {Qt::Key_Menu, 93}, {Qt::Key_Eacute, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qt), c.vk) << c.qt;
}
