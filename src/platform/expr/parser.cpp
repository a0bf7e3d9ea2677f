/*
 * Computes one finite number from a text or throws EParserError with a message for the user. Value
 * trims the text, screens its characters and hands it to an engine whose module is loaded on first
 * use. It then checks the outcome in order: failure, number of results, finiteness.
 */
#include "platform/expr/parser.h"
#include "platform/expr/module/expression_engine.h"

#include "platform/errors.h"
#include "platform/program_module.h"

#include <cmath>

namespace {

[[noreturn]] void refuse(const QString& message) { throw EParserError(message); }

// The checks the grammar of muparser does not make for us.
void checkText(const QString& text)
{
    if (text.isEmpty())
        refuse(QStringLiteral("表达式为空"));
    for (const QChar c : text) {
        // Value has already trimmed the ends, so " 2+3 " passes while "2 3" stops here. Testing
        // blanks before the range check below gives them their own message.
        if (c.isSpace())
            refuse(QStringLiteral("表达式“%1”中有空格").arg(text));
        const char16_t u = c.unicode();
        // Refuses what lies outside printable ASCII, and also operators muParser would compute:
        // "1<2" would otherwise come back as a number.
        if (u > 0x7e || u < 0x20 || QStringLiteral("<>=!&|?:\"'").contains(c))
            refuse(QStringLiteral("表达式“%1”中有不能计算的字符“%2”").arg(text, QString(c)));
    }
}

QString describe(const ExpressionOutcome& e, const QString& text)
{
    const QString token = QString::fromStdString(e.token);
    // Positions count from 0 in the outcome and from 1 in the message, so position 2 is shown as
    // character 3.
    const int pos = e.position + 1;
    switch (e.failure) {
    case ExpressionOutcome::Incomplete:
        return QStringLiteral("表达式“%1”不完整").arg(text);
    case ExpressionOutcome::Parentheses:
        return QStringLiteral("表达式“%1”的括号不匹配").arg(text);
    case ExpressionOutcome::ArgumentCount:
        return QStringLiteral("表达式“%1”中函数的参数个数不对").arg(text);
    case ExpressionOutcome::Unrecognized:
        if (!token.isEmpty())
            return QStringLiteral("表达式“%1”无法计算：第%2个字符处的“%3”无法识别").arg(text).arg(pos).arg(token);
        break;
    default:
        break;
    }
    return QStringLiteral("表达式“%1”无法计算").arg(text);
}

}  // namespace

// The evaluator comes from its module, loaded by the first evaluation.
struct TParser::Impl {
    std::unique_ptr<ExpressionEngine> engine;

    ExpressionEngine& get()
    {
        // The engine is stored only after a successful load, so a failed one is tried again at the
        // next evaluation.
        if (!engine) {
            QString why;
            const auto create
                = ProgramModuleFunction<QelorCreateExpressionEngine>("expr", "qelorCreateExpressionEngine", &why);
            if (!create)
                refuse(QStringLiteral("表达式计算组件无法加载：%1").arg(why));
            engine.reset(create());
        }
        return *engine;
    }
};

TParser::TParser() : impl_(std::make_unique<Impl>()) {}
TParser::~TParser() = default;

void TParser::setExpression(const QString& expression) { expression_ = expression; }

double TParser::Value()
{
    const QString text = expression_.trimmed();
    checkText(text);
    const ExpressionOutcome outcome = impl_->get().Evaluate(text.toStdString());
    if (outcome.failure != ExpressionOutcome::Computed)
        refuse(describe(outcome, text));
    // muparser reads "1,5" as two results; a rule gives one number.
    if (outcome.results != 1)
        refuse(QStringLiteral("表达式“%1”无法计算").arg(text));
    const double result = outcome.value;
    // Such results are not failures to the engine: sqrt(-1) arrives as NaN with the outcome still
    // Computed.
    if (!std::isfinite(result))
        refuse(QStringLiteral("表达式“%1”的结果不是有效的数字（除数为零或超出范围）").arg(text));
    return result;
}

double TParser::Evaluate(const QString& expression)
{
    // One parser per thread keeps its engine between calls, so threads share no parser state and
    // need no lock here.
    thread_local TParser parser;
    parser.setExpression(expression);
    return parser.Value();
}
