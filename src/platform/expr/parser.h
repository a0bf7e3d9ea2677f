#pragma once
// TParser: the arithmetic expression evaluator of the calculation and
// validation rules, the input window's "=" expressions and the parameter
// windows. It computes one number from a text and has no variables and no
// function with side effects.
//
//   TParser p;
//   p.setExpression("(3+4.5)*2");
//   double v = p.Value();                     // 15
//   double w = TParser::Evaluate("2^10");     // 1024
//
// What it reads:
//   numbers      123, 4.5, .5, 1e3, 2.5E-2 (the decimal point is "."; no
//                thousands separator)
//   operators    + - * / ^ (power), unary + and -, parentheses; the usual
//                precedence: ^ before unary signs, those before * and /,
//                those before + and -
//   functions    abs, sqrt, exp, ln (natural), log10, sin, cos, tan, asin,
//                acos, atan (radians), int (towards zero), round (half away
//                from zero), frac, sqr (square), min(a,b,...), max(a,b,...);
//                each also in upper case (ABS, SQRT, ...); arguments of min
//                and max are separated by ","
//
// What it refuses, with EParserError (its message says why, in Chinese):
//   - an empty text;
//   - a blank, tab or line break between the first and last character (the
//     rules rely on "Qty * Price" not being read);
//   - comparison, logical or conditional operators (< > = ! & | ? :), quotes
//     and any name that is not one of the functions above (a field name left
//     in a rule, a word of text);
//   - anything else the grammar does not accept ("3+", "(2", "2 3", "1,5");
//   - a result that is not a finite number (division by zero, sqrt(-1),
//     an overflow).
#include <QString>
#include <memory>

class TParser {
public:
    TParser();
    ~TParser();
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    QString Expression() const { return expression_; }
    void setExpression(const QString& expression);
    // Evaluates the expression; throws EParserError when it cannot be read.
    double Value();

    // One evaluation with a parser of the calling thread.
    static double Evaluate(const QString& expression);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString expression_;
};
