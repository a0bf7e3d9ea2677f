#pragma once
// The evaluator behind TParser, over muparser. It lives in a module of its
// own (libqelor_expr.so), loaded by the first evaluation, so that a start
// does not map muparser. It knows the functions TParser offers and says in
// its own terms why a text cannot be computed.
#include <string>

struct ExpressionOutcome {
    enum Failure { Computed, Incomplete, Parentheses, ArgumentCount, Unrecognized, Other };
    double value = 0;
    int results = 0;  // "1,5" gives two
    Failure failure = Computed;
    int position = 0;   // of the token muparser stopped at, from 0
    std::string token;  // that token, when it names one
};

class ExpressionEngine {
public:
    virtual ~ExpressionEngine() = default;
    virtual ExpressionOutcome Evaluate(const std::string& text) = 0;
};

extern "C" {
using QelorCreateExpressionEngine = ExpressionEngine* (*)();
}
