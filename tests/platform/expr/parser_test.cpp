// The arithmetic evaluator: what it computes and what it refuses.
#include "platform/errors.h"
#include "platform/expr/parser.h"

#include <gtest/gtest.h>

namespace {

struct Computed {
    const char* text;
    // Compared within a tolerance, because results such as ln(exp(2)) need not be exact in binary
    // floating point.
    double value;
};

TEST(TParser, ComputesArithmetic)
{
    // The minus binds looser than the power, so -2^2 is -4. round takes halves away from zero (2.5
    // to 3, -2.5 to -3), while int cuts toward zero (-2.7 to -2).
    const Computed cases[] = {
        {"1+2*3", 7},          {"(1+2)*3", 9},       {"7/2", 3.5},         {"2^10", 1024},
        {"-2^2", -4},          {"0-5", -5},          {"-5+3", -2},         {"+4", 4},
        {"2*-3", -6},          {".5+1.25", 1.75},    {"1e3/4", 250},       {"2.5E-2*4", 0.1},
        {"3*0", 0},            {"  12.5  ", 12.5},   {"abs(-3)", 3},       {"SQRT(16)", 4},
        {"int(-2.7)", -2},     {"round(2.5)", 3},    {"round(-2.5)", -3},  {"frac(3.25)", 0.25},
        {"max(1,7,3)", 7},     {"min(4,-1)", -1},    {"sqr(1.5)", 2.25},   {"ln(exp(2))", 2},
        {"log10(1000)", 3},    {"1234.5*2", 2469},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TParser::Evaluate(QString::fromUtf8(c.text)), c.value, 1e-12) << c.text;

    // One parser takes two expressions in turn: the second must replace the first result, so 12
    // becomes 2.5.
    TParser p;
    p.setExpression(QStringLiteral("3*(2+2)"));
    EXPECT_EQ(p.Expression(), QStringLiteral("3*(2+2)"));
    EXPECT_DOUBLE_EQ(p.Value(), 12);
    p.setExpression(QStringLiteral("10/4"));
    EXPECT_DOUBLE_EQ(p.Value(), 2.5);
}

struct Refused {
    const char* text;
    const char* messagePart;
};

TEST(TParser, RefusesWhatItCannotRead)
{
    // Spaces between characters are refused, though the outer ones in "  12.5  " above are
    // accepted. 1/0, sqrt(-1) and 10^400 are well formed and are refused for their result.
    const Refused cases[] = {
        {"", "表达式为空"},
        {"   ", "表达式为空"},
        {"3 * 2", "中有空格"},
        {"Qty\t*2", "中有空格"},
        {"1\n+2", "中有空格"},
        {"3>2", "不能计算的字符“>”"},
        {"1=1", "不能计算的字符“="},
        {"1?2:3", "不能计算的字符“?”"},
        {"1&&1", "不能计算的字符“&”"},
        {"'a'", "不能计算的字符“'”"},
        {"张三", "不能计算的字符“张”"},
        {"JohnSmith", "无法识别"},
        {"Qty*2", "无法识别"},
        {"_pi", "无法识别"},
        {"3+", "不完整"},
        {"(2+3", "括号不匹配"},
        {"2+3)", "括号不匹配"},
        {"1,5", "无法计算"},
        {"1/0", "不是有效的数字"},
        {"sqrt(-1)", "不是有效的数字"},
        {"10^400", "不是有效的数字"},
        {"abs(1,2)", "参数个数"},
    };
    for (const auto& c : cases) {
        // ADD_FAILURE is reached only when nothing was thrown. An exception of another type passes
        // this catch and fails the test as well.
        try {
            TParser::Evaluate(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EParserError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart)))
                << c.text << " -> " << e.message().toStdString();
        }
    }
}

TEST(TParser, ARefusalLeavesTheParserUsable)
{
    // Setting an incomplete text does not throw; the refusal comes when the value is asked for.
    TParser p;
    p.setExpression(QStringLiteral("2+"));
    EXPECT_THROW(p.Value(), EParserError);
    p.setExpression(QStringLiteral("2+2"));
    EXPECT_DOUBLE_EQ(p.Value(), 4);
}

}  // namespace
