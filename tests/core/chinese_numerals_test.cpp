/*
 * Checks the converters from a double to Chinese numerals against tables of values and expected
 * texts, then the range they accept. The table tests share one row type and stream the number into
 * the failure message, so that a wrong row names itself. The range test works through exceptions
 * and also reads their text.
 */
#include "core/chinese_numerals.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
    double x;
    const char* text;
};

} // namespace

TEST(ChineseNumerals, NumberCnWritesDigitsWithUnits)
{
    // A run of zeros between other digits is written as one 零: 1001 gives 一千零一. A group of four
    // zeros drops its unit, so 100000000 is 一亿 without 万.
    const Case cases[] = {
        {0, "零"}, {10, "一十"}, {12, "一十二"}, {101, "一百零一"}, {1001, "一千零一"},
        {1234, "一千二百三十四"}, {10000, "一万"}, {100000, "一十万"}, {1000100, "一百万零一百"},
        {100000000, "一亿"}, {100010000, "一亿零一万"}, {120000000, "一亿二千万"},
        {999999999999.0, "九千九百九十九亿九千九百九十九万九千九百九十九"},
        {3.14, "三点一四"}, {0.5, "零点五"}, {10.05, "一十点零五"}, {0.00001, "零点零零零零一"},
        {1234.5, "一千二百三十四点五"}, {-12, "-一十二"},
        {-0.5, "-零点五"}, // the sign first, then the whole numeral
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberCn(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(ChineseNumerals, MoneyCnWritesYuanJiaoFen)
{
    // 整 closes an amount without 分: 12 and 12.5 take it, 12.05 does not. A whole part of zero is
    // left out, so 0.5 has no 圆.
    const Case cases[] = {
        {0, "零"}, {123.45, "壹佰贰拾叁圆肆角伍分"}, {12, "壹拾贰圆整"}, {12.5, "壹拾贰圆伍角整"},
        {12.05, "壹拾贰圆零伍分"}, {0.5, "伍角整"}, {0.05, "零伍分"}, {0.55, "伍角伍分"},
        {10.5, "壹拾圆伍角整"}, {1000100, "壹佰万零壹佰圆整"}, {1234.5, "壹仟贰佰叁拾肆圆伍角整"},
        {0.125, "壹角贰分"}, // rounded to 0.12: a half goes to the even cent
        {0.135, "壹角肆分"}, // rounded to 0.14
        {-12.5, "-壹拾贰圆伍角整"}, {-0.5, "-伍角整"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyCn(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(ChineseNumerals, NumberCnUPWritesCapitalsRoundedToCents)
{
    // Trailing zeros go after the rounding: 12.5 keeps one decimal, 3.14159 keeps two.
    const Case cases[] = {
        {0, "零"}, {12.5, "壹拾贰点伍"}, {123, "壹佰贰拾叁"}, {3.14159, "叁点壹肆"}, {-0.5, "-零点伍"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberCnUP(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(ChineseNumerals, OutOfRangeNumbersThrowAClearError)
{
    // 1e12 has thirteen whole digits, one too many, while 999999999999 still converts above. NaN
    // compares false with every number, so a plain comparison with the limits would not catch it.
    const double cases[] = {1e12, -1e12, 123456789012345.0, 1e20, 0.000001, -0.0000012,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double x : cases) {
        try {
            NumberCn(x);
            // Reached only when the call returned; ADD_FAILURE lets the loop go on with the
            // remaining values.
            ADD_FAILURE() << "no error for " << x;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("超出中文数字的转换范围"))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(MoneyCn(1e12), EConvertError);
    EXPECT_THROW(NumberCnUP(-5e13), EConvertError);
    EXPECT_THROW(MoneyCn(std::numeric_limits<double>::max()), EConvertError);
    try {
        MoneyCn(1e15);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数值 1e+15 超出中文大写金额的转换范围：整数部分最多12位，小数部分不小于0.00001"));
    }
    // Amounts that round to no cents are written, not refused.
    EXPECT_EQ(MoneyCn(0.000001), QStringLiteral("零圆整"));
}
