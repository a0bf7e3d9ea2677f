/*
 * Computes an arithmetic text with muParser and reports the outcome as plain values. The
 * constructor replaces muParser's stock names with its own function set, and Evaluate then runs
 * each text on that one parser. Parse errors are caught there and translated by failureOf, so
 * callers see neither muParser's exceptions nor its codes.
 */
#include "platform/expr/module/expression_engine.h"

#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

using mu::value_type;

// These wrappers give each function one plain signature, since the std functions are overloaded.
// Arguments outside the domain don't throw: sqrt(-1) gives NaN, which TParser::Value refuses
// later.
value_type fnAbs(value_type x) { return std::fabs(x); }
value_type fnSqrt(value_type x) { return std::sqrt(x); }
value_type fnExp(value_type x) { return std::exp(x); }
value_type fnLn(value_type x) { return std::log(x); }
value_type fnLog10(value_type x) { return std::log10(x); }
value_type fnSin(value_type x) { return std::sin(x); }
value_type fnCos(value_type x) { return std::cos(x); }
value_type fnTan(value_type x) { return std::tan(x); }
value_type fnAsin(value_type x) { return std::asin(x); }
value_type fnAcos(value_type x) { return std::acos(x); }
value_type fnAtan(value_type x) { return std::atan(x); }
value_type fnInt(value_type x) { return std::trunc(x); }
value_type fnRound(value_type x) { return std::round(x); }
// Keeps the sign: -2.75 gives -0.75, because trunc cuts towards zero to -2.
value_type fnFrac(value_type x) { return x - std::trunc(x); }
value_type fnSqr(value_type x) { return x * x; }

// Takes any number of arguments but reads v[0] before the loop, so n must be at least 1. For
// min(3,1,2), m goes 3, 1, 1.
value_type fnMin(const value_type* v, int n)
{
    value_type m = v[0];
    for (int i = 1; i < n; ++i)
        m = std::min(m, v[i]);
    return m;
}

value_type fnMax(const value_type* v, int n)
{
    value_type m = v[0];
    for (int i = 1; i < n; ++i)
        m = std::max(m, v[i]);
    return m;
}

// Folds muParser's many codes into the few cases TParser words differently; a code not listed
// becomes Other and gets the general message.
ExpressionOutcome::Failure failureOf(mu::EErrorCodes code)
{
    switch (code) {
    case mu::ecUNEXPECTED_EOF:
        return ExpressionOutcome::Incomplete;
    case mu::ecMISSING_PARENS:
    case mu::ecUNEXPECTED_PARENS:
        return ExpressionOutcome::Parentheses;
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        return ExpressionOutcome::ArgumentCount;
    case mu::ecUNASSIGNABLE_TOKEN:
    case mu::ecUNEXPECTED_OPERATOR:
    case mu::ecUNEXPECTED_ARG_SEP:
    case mu::ecUNEXPECTED_ARG:
    case mu::ecUNEXPECTED_VAL:
    case mu::ecUNEXPECTED_VAR:
    case mu::ecUNEXPECTED_FUN:
        return ExpressionOutcome::Unrecognized;
    default:
        return ExpressionOutcome::Other;
    }
}

class Engine final : public ExpressionEngine {
public:
    Engine()
    {
        // Cleared before the definitions below, so that muParser's own functions such as sum and
        // constants such as _pi are not accepted.
        parser_.ClearFun();
        parser_.ClearConst();
        parser_.ClearPostfixOprt();
        const struct {
            const char* name;
            value_type (*fn)(value_type);
        } unary[] = {{"abs", fnAbs}, {"sqrt", fnSqrt}, {"exp", fnExp}, {"ln", fnLn},   {"log10", fnLog10},
                     {"sin", fnSin}, {"cos", fnCos},   {"tan", fnTan}, {"asin", fnAsin}, {"acos", fnAcos},
                     {"atan", fnAtan}, {"int", fnInt}, {"round", fnRound}, {"frac", fnFrac}, {"sqr", fnSqr}};
        // muParser's names are case-sensitive, so each function is registered twice: "sqrt" and
        // "SQRT" are known, "Sqrt" is not.
        for (const auto& f : unary) {
            std::string upper = f.name;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
            parser_.DefineFun(f.name, f.fn);
            parser_.DefineFun(upper, f.fn);
        }
        for (const char* name : {"min", "MIN"})
            parser_.DefineFun(name, fnMin);
        for (const char* name : {"max", "MAX"})
            parser_.DefineFun(name, fnMax);
    }

    ExpressionOutcome Evaluate(const std::string& text) override
    {
        ExpressionOutcome out;
        try {
            parser_.SetExpr(text);
            // SetExpr leaves the parsing to Eval, so the number of results can be asked for only
            // afterwards.
            out.value = parser_.Eval();
            out.results = parser_.GetNumResults();
        } catch (const mu::ParserError& e) {
            // When parsing fails, value and results are still 0, so a caller has to look at
            // failure before using them.
            out.failure = failureOf(e.GetCode());
            out.position = int(e.GetPos());
            out.token = e.GetToken();
        }
        return out;
    }

private:
    mu::Parser parser_;
};

}  // namespace

// Exported under its plain C name because TParser finds it by string; the caller owns the engine.
extern "C" __attribute__((visibility("default"))) ExpressionEngine* qelorCreateExpressionEngine()
{
    return new Engine;
}
