#include "platform/expr/parser.h"

#include "platform/errors.h"

#include <muParser.h>

#include <cmath>

namespace {

using mu::value_type;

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
value_type fnFrac(value_type x) { return x - std::trunc(x); }
value_type fnSqr(value_type x) { return x * x; }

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

[[noreturn]] void refuse(const QString& message) { throw EParserError(message); }

// The checks the grammar of muparser does not make for us.
void checkText(const QString& text)
{
    if (text.isEmpty())
        refuse(QStringLiteral("表达式为空"));
    for (const QChar c : text) {
        if (c.isSpace())
            refuse(QStringLiteral("表达式“%1”中有空格").arg(text));
        const char16_t u = c.unicode();
        if (u > 0x7e || u < 0x20 || QStringLiteral("<>=!&|?:\"'").contains(c))
            refuse(QStringLiteral("表达式“%1”中有不能计算的字符“%2”").arg(text, QString(c)));
    }
}

QString describe(const mu::ParserError& e, const QString& text)
{
    const QString token = QString::fromStdString(e.GetToken());
    const int pos = e.GetPos() + 1;
    switch (e.GetCode()) {
    case mu::ecUNEXPECTED_EOF:
        return QStringLiteral("表达式“%1”不完整").arg(text);
    case mu::ecMISSING_PARENS:
    case mu::ecUNEXPECTED_PARENS:
        return QStringLiteral("表达式“%1”的括号不匹配").arg(text);
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        return QStringLiteral("表达式“%1”中函数的参数个数不对").arg(text);
    case mu::ecUNASSIGNABLE_TOKEN:
    case mu::ecUNEXPECTED_OPERATOR:
    case mu::ecUNEXPECTED_ARG_SEP:
    case mu::ecUNEXPECTED_ARG:
    case mu::ecUNEXPECTED_VAL:
    case mu::ecUNEXPECTED_VAR:
    case mu::ecUNEXPECTED_FUN:
        if (!token.isEmpty())
            return QStringLiteral("表达式“%1”无法计算：第%2个字符处的“%3”无法识别").arg(text).arg(pos).arg(token);
        break;
    default:
        break;
    }
    return QStringLiteral("表达式“%1”无法计算").arg(text);
}

}  // namespace

struct TParser::Impl {
    mu::Parser parser;

    Impl()
    {
        parser.ClearFun();
        parser.ClearConst();
        parser.ClearPostfixOprt();
        const struct {
            const char* name;
            value_type (*fn)(value_type);
        } unary[] = {{"abs", fnAbs}, {"sqrt", fnSqrt}, {"exp", fnExp}, {"ln", fnLn},   {"log10", fnLog10},
                     {"sin", fnSin}, {"cos", fnCos},   {"tan", fnTan}, {"asin", fnAsin}, {"acos", fnAcos},
                     {"atan", fnAtan}, {"int", fnInt}, {"round", fnRound}, {"frac", fnFrac}, {"sqr", fnSqr}};
        for (const auto& f : unary) {
            parser.DefineFun(f.name, f.fn);
            parser.DefineFun(QString::fromLatin1(f.name).toUpper().toStdString(), f.fn);
        }
        for (const char* name : {"min", "MIN"})
            parser.DefineFun(name, fnMin);
        for (const char* name : {"max", "MAX"})
            parser.DefineFun(name, fnMax);
    }
};

TParser::TParser() : impl_(std::make_unique<Impl>()) {}
TParser::~TParser() = default;

void TParser::setExpression(const QString& expression) { expression_ = expression; }

double TParser::Value()
{
    const QString text = expression_.trimmed();
    checkText(text);
    double result = 0;
    try {
        impl_->parser.SetExpr(text.toStdString());
        result = impl_->parser.Eval();
        // muparser reads "1,5" as two results; a rule gives one number.
        if (impl_->parser.GetNumResults() != 1)
            refuse(QStringLiteral("表达式“%1”无法计算").arg(text));
    } catch (const mu::ParserError& e) {
        refuse(describe(e, text));
    }
    if (!std::isfinite(result))
        refuse(QStringLiteral("表达式“%1”的结果不是有效的数字（除数为零或超出范围）").arg(text));
    return result;
}

double TParser::Evaluate(const QString& expression)
{
    thread_local TParser parser;
    parser.setExpression(expression);
    return parser.Value();
}
