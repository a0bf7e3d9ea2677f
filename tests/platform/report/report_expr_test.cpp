// Report expressions: operators, functions, fields, bound variables and totals.
#include "platform/report/report_expr.h"

#include <QDate>
#include <QHash>
#include <gtest/gtest.h>

namespace {

// Fields "Qty" (3), "Price" (2.5), "Name" ('ab'), "Empty" (null) of the
// report's data set and "Orders.Total" (100).
class Fields : public TQRExprContext {
public:
    // Keys are in lower case because FieldValue lowers the name before the lookup. "empty" is
    // present with a null value, which is not the same as an unknown field.
    QHash<QString, QVariant> plain{{"qty", 3}, {"price", 2.5}, {"name", QStringLiteral("ab")}, {"empty", QVariant()}};
    bool FieldValue(const QString& qualifier, const QString& field, QVariant& value) override
    {
        if (qualifier.compare(QLatin1String("Orders"), Qt::CaseInsensitive) == 0 &&
            field.compare(QLatin1String("Total"), Qt::CaseInsensitive) == 0) {
            value = 100;
            return true;
        }
        // A qualifier other than Orders fails even when the field name is known, so a wrong data
        // set is not answered from the plain fields.
        if (!qualifier.isEmpty() || !plain.contains(field.toLower()))
            return false;
        value = plain.value(field.toLower());
        return true;
    }
};

TEST(ReportExpr, EvaluatesOperatorsFunctionsAndFields)
{
    // Some rows fix rules that are easy to break: / keeps fractions (7 / 2 is 3.5) while DIV drops
    // them (17 by 5 is 3), COPY counts from 1, so 2 and 3 take "bcd", and a null operand of +
    // gives way to the other side, whether number or text. An empty expression is valid and gives
    // an empty text.
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"-Qty + 10", "7"},
        {"Qty * Price", "7.5"},
        {"'a' + 'b'", "ab"},
        {"'it''s'", "it's"},
        {"Name + STR(Qty)", "ab3"},
        {"Orders.Total / 4", "25"},
        {"Qty > 2 AND Price < 3", "True"},
        {"NOT (Qty = 3) OR FALSE", "False"},
        {"Qty <> 3", "False"},
        {"'abc' < 'abd'", "True"},
        {"IF(Qty >= 3, 'many', 'few')", "many"},
        {"UPPER(Name) + LOWER('CD')", "ABcd"},
        {"PRETTY('hello WORLD')", "Hello World"},
        {"COPY('abcdef', 2, 3)", "bcd"},
        {"LEN('abc')", "3"},
        {"TRIM('  x  ')", "x"},
        {"INT(7.9) + FRAC(1.25)", "7.25"},
        {"SQRT(16)", "4"},
        {"DIV(17, 5)", "3"},
        {"ROUND(2.345, 2)", "2.35"},
        {"FORMATNUMBER('#,##0.00', 1234.5)", "1,234.50"},
        {"ISNULL(Empty)", "True"},
        {"Empty + 1", "1"},
        {"Empty + 'x'", "x"},
        {"1.5e2", "150"},
        {"", ""},
    };
    Fields f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        TQRExpression e(QString::fromUtf8(c.expression));
        // ASSERT ends the whole test at the first expression that does not parse; the EXPECT
        // checks below let the remaining rows run.
        ASSERT_TRUE(e.IsValid()) << e.Error().toStdString();
        QString error;
        const QVariant v = e.Evaluate(f, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(QRExprValueText(v), QString::fromUtf8(c.text));
    }
}

TEST(ReportExpr, ErrorsAreReportedNotPrinted)
{
    // The first four rows fail while parsing. The other seven are well formed and fail only when
    // evaluated, which includes an unknown function and a wrong number of arguments.
    const struct {
        const char* expression;
        bool parses;
    } cases[] = {{"1 +", false},        {"(1", false},          {"'open", false},     {"Qty $ 2", false},
                 {"Missing + 1", true}, {"1 / 0", true},        {"NOSUCH(1)", true},  {"SQRT(-1)", true},
                 {"COPY('a', 1)", true}, {"Name * 2", true},    {"Orders.Missing", true}};
    Fields f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        TQRExpression e(QString::fromUtf8(c.expression));
        EXPECT_EQ(e.IsValid(), c.parses);
        QString error;
        // Evaluating an expression that did not parse is allowed: it gives an invalid value and an
        // error, just as a failure at run time does.
        EXPECT_FALSE(e.Evaluate(f, &error).isValid());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ReportExpr, BoundVariablesTakeTheirValuesAsValues)
{
    Fields f;
    // A bound text holding quotes, brackets and operators stays one value.
    TQRExpression e(QStringLiteral("[Name] + '|' + [T.F] + '|' + STR([Qty] * 2)"));
    // Put into the source as text, this value would end the string early and add operators. It has
    // to come out unchanged, with the [Qty] inside it not replaced.
    e.Bind(QStringLiteral("Name"), QStringLiteral("x' + 'y [Qty] ]"));
    e.Bind(QStringLiteral("T.F"), QStringLiteral("line1\r\nline2"));
    // The binding wins over the field of the same name: 21 * 2 gives 42, where the field's 3 would
    // give 6. A whole double prints without decimals.
    e.Bind(QStringLiteral("Qty"), 21.0);
    EXPECT_EQ(QRExprValueText(e.Evaluate(f)), QStringLiteral("x' + 'y [Qty] ]|line1\r\nline2|42"));
    // Unbound names read the fields of those names.
    TQRExpression unbound(QStringLiteral("[Qty] + [Orders.Total]"));
    // Field Qty is 3 and Orders.Total is 100.
    EXPECT_EQ(QRExprValueText(unbound.Evaluate(f)), QStringLiteral("103"));
}

TEST(ReportExpr, TotalsAccumulateAndReset)
{
    Fields f;
    TQRExpression e(QStringLiteral("STR(SUM(Qty)) + '/' + STR(COUNT) + '/' + STR(MAX(Price)) + '/' + STR(MIN(Qty)) + '/' + STR(AVERAGE(Qty))"));
    ASSERT_TRUE(e.HasAggregates());
    // Before the first record SUM, COUNT and AVERAGE are 0, with no division by zero, while MAX
    // and MIN have no value and print as nothing.
    EXPECT_EQ(QRExprValueText(e.Evaluate(f)), QStringLiteral("0/0///0"));
    // Quantities 3, 5 and 1 give sum 9, count 3 and average 3; the highest price is 5 * 1.5 = 7.5
    // and the lowest quantity 1. Only UpdateAggregates adds a record; Evaluate just reads the
    // totals.
    for (int qty : {3, 5, 1}) {
        f.plain[QStringLiteral("qty")] = qty;
        f.plain[QStringLiteral("price")] = qty * 1.5;
        e.UpdateAggregates(f);
    }
    EXPECT_EQ(QRExprValueText(e.Evaluate(f)), QStringLiteral("9/3/7.5/1/3"));
    e.ResetAggregates();
    // After a reset MAX and MIN are empty again, not 0, so old extremes cannot leak into the next
    // group.
    EXPECT_EQ(QRExprValueText(e.Evaluate(f)), QStringLiteral("0/0///0"));
    EXPECT_FALSE(TQRExpression(QStringLiteral("Qty + 1")).HasAggregates());
}

TEST(ReportExpr, ValuesAreFormattedByMasks)
{
    // The part of a mask after the semicolon is for negative numbers, so -3 prints as (3.0)
    // without a minus. In date masks mm is the month and nn the minutes. Without a mask, midnight
    // prints the date alone. Texts ignore a number mask, and null prints as nothing under any of
    // them.
    const struct {
        QVariant value;
        const char* mask;
        const char* text;
    } cases[] = {
        {1234.5, "", "1234.5"},
        {1234.5, "#,##0.00", "1,234.50"},
        {-3.0, "0.0;(0.0)", "(3.0)"},
        {QDateTime(QDate(2024, 1, 2), QTime(0, 0)), "", "2024-01-02"},
        {QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)), "", "2024-01-02 13:04:05"},
        {QDateTime(QDate(2024, 1, 2), QTime(13, 4)), "yyyy/mm/dd hh:nn", "2024/01/02 13:04"},
        {true, "", "True"},
        {QStringLiteral("text"), "0.00", "text"},
        {QVariant(), "0.00", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRExprValueText(c.value, QString::fromLatin1(c.mask)), QString::fromUtf8(c.text)) << c.mask;
}

} // namespace

// The report variables come from the run; the builder's forms and the older
// spellings stored reports hold evaluate alike.
TEST(ReportExpr, ReportVariablesAndOlderSpellings)
{
    // Derives from Fields so that field names still resolve beside the two variables.
    class Run : public Fields {
    public:
        bool Variable(const QString& name, QVariant& value) override
        {
            // Only the current spelling is known here. PARGNUMBER + 1 can give 5 only if the old
            // name is turned into PAGENUMBER before the context is asked.
            if (name == QLatin1String("PAGENUMBER"))
                value = 4;
            else if (name == QLatin1String("REPORTTITLE"))
                value = QStringLiteral("月报");
            else
                return false;
            return true;
        }
    };
    // A closing semicolon is ignored, and in the FORMATUNMERIC row the < stands where a comma
    // belongs, yet 2.5 is formatted by '0.0'. TYPEOF gives words, which + joins without a blank.
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"PAGENUMBER", "4"},
        {"PARGNUMBER + 1", "5"},
        {"REPORTTITLE", "月报"},
        {"SUM(Qty);", "3"},
        {"FORMATNUMERIC('0.00', Price)", "2.50"},
        {"FORMATUNMERIC('0.0'<Price)", "2.5"},
        {"FRA(2.25)", "0.25"},
        {"TYPEOF(Qty) + TYPEOF(Price) + TYPEOF(Name)", "INTEGERFLOATSTRING"},
    };
    Run run;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        TQRExpression e(QString::fromUtf8(c.expression));
        ASSERT_TRUE(e.IsValid()) << e.Error().toStdString();
        // One update stands for one record, so SUM(Qty) is 3; without it the total would still be
        // 0.
        if (e.HasAggregates())
            e.UpdateAggregates(run);
        QString error;
        EXPECT_EQ(QRExprValueText(e.Evaluate(run, &error)), QString::fromUtf8(c.text));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // A context without the variable reports it.
    Fields plain;
    QString error;
    // Fields does not override Variable, so the name stays unresolved and must give an error
    // rather than a blank.
    TQRExpression("COLUMNNUMBER").Evaluate(plain, &error);
    EXPECT_FALSE(error.isEmpty());
}
