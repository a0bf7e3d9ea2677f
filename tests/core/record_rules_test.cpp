// Calculation and validation rules on the current record of a data set of a
// real library, on each data engine.
#include "platform/db/library_file.h"
#include "platform/expr/parser.h"
#include "core/chinese_numerals.h"
#include "core/record_rules.h"
#include "test_library.h"

#include <QDate>

namespace {

// One record of table Sales; the names are lower case so that both engines
// report them alike.
const char* kSales =
    "CREATE TABLE Sales (id int IDENTITY(1,1) PRIMARY KEY CLUSTERED, qty int, qty2 int, price float, total float,"
    " sumv float, cntv float, avgv float, firstn varchar(20), lastn varchar(20), fulln varchar(50), amount float,"
    " amountcn varchar(100), uname varchar(20), code varchar(20), note varchar(100), stamp datetime,"
    " small smallint)";

// Fixture for the parameterised tests: each test gets its own Sales table and an open query on it.
// The record under test is an appended one that the tests themselves never post, so the rules are
// checked on values still being edited.
class RecordRules : public LibraryTest {
protected:
    TADOQuery sales;

    void SetUp() override
    {
        LibraryTest::SetUp();
        // GTEST_SKIP in the base SetUp only leaves that function, so the skip has to be tested
        // here before the library is used.
        if (IsSkipped())
            return;
        library().Execute(QString::fromLatin1(kSales));
        // The connection and the SQL text must be set before Open, and the table must exist by
        // then.
        sales.setConnection(&library());
        sales.SQL.setText(QStringLiteral("SELECT * FROM Sales"));
        sales.Open();
    }
    void TearDown() override
    {
        // The query is closed before the base class takes its library down. TearDown also runs
        // after a skipped SetUp, so Close is then reached with a query that was never opened.
        sales.Close();
        LibraryTest::TearDown();
    }

    // A new record with the given values ("field=value" pairs; "" for null).
    void newRecord(const QList<QPair<QString, QVariant>>& values)
    {
        // The previous case leaves its record in insert state; cancelling it keeps its values out
        // of the next case and lets Append start from browse state.
        if (sales.State() != dsBrowse)
            sales.Cancel();
        sales.Append();
        for (const auto& v : values)
            sales.FieldByName(v.first)->setAsVariant(v.second);
    }
    QVariant value(const QString& field) { return sales.FieldByName(field)->AsVariant(); }
};

// One calculation case: the lines run in one call over the record, then a single field is
// compared.
struct CalcCase {
    const char* name;
    RuleSide side;
    // Order matters, since a later line can read what an earlier one wrote.
    QStringList lines;
    QList<QPair<QString, QVariant>> record;
    QString field;
    QVariant expected;  // invalid: the field stays null
};

TEST_P(RecordRules, CalculationsFillTheirTargets)
{
    const RuleSide M = RuleSide::Master, D = RuleSide::Detail;
    // Field names are replaced by their values as text before evaluation. With qty 1 and qty2 5,
    // total=qty2-qty must become 5-1 = 4; replacing qty first would give 12-1 = 11. The divisor
    // 0.5 matters because 10/0.5 also contains "/0" and still has to yield 20. In the chained case
    // total becomes 3*1.5 = 4.5, so avgv is 2.25.
    const QList<CalcCase> cases = {
        {"an empty number counts 0", M, {"total=qty*price"}, {{"qty", 3}}, "total", 0.0},
        {"the longer name is replaced first", M, {"total=qty2-qty"}, {{"qty", 1}, {"qty2", 5}}, "total", 4.0},
        {"a division by a literal 0 is passed over", M, {"avgv=sumv/cntv"},
         {{"sumv", 10}, {"cntv", 0}, {"avgv", 7}}, "avgv", 7.0},
        {"a division by 0.5 runs", M, {"avgv=sumv/cntv"}, {{"sumv", 10}, {"cntv", 0.5}}, "avgv", 20.0},
        {"rules see what earlier rules wrote", M, {"total=qty*price", "avgv=total/2"},
         {{"qty", 3}, {"price", 1.5}}, "avgv", 2.25},
        {"a leading minus", M, {"total=-qty*2"}, {{"qty", 4}}, "total", -8.0},
        {"blanks are removed on the master", M, {"total=qty * price"}, {{"qty", 2}, {"price", 2.5}}, "total", 5.0},
        {"unreadable text is kept on the master", M, {"fulln=firstn lastn"},
         {{"firstn", "John"}, {"lastn", "Smith"}}, "fulln", "John Smith"},
        {"the master puts numbers into text fields", M, {"note=qty*2"}, {{"qty", 3}}, "note", "6"},
        {"a detail leaves a text target alone", D, {"note=qty*2"}, {{"qty", 3}, {"note", "x"}}, "note", "x"},
        {"a detail computes numeric targets", D, {"total=qty*price"}, {{"qty", 3}, {"price", 2}}, "total", 6.0},
        {"a target the data set lacks is passed over", M, {"nothing=qty*2", "total=qty"}, {{"qty", 9}}, "total", 9.0},
        {"a line without = is passed over", M, {"qty*2", "total=1"}, {}, "total", 1.0},
        {"a value holding its own name is replaced once", M, {"fulln=firstn"}, {{"firstn", "firstn"}}, "fulln",
         "firstn"},
    };
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(c.name);
        newRecord(c.record);
        RunCalcRules(sales, c.lines, RuleContext{c.side, QStringLiteral("Admin")});
        EXPECT_EQ(value(c.field), c.expected);
    }
}

// One function call on one field. The field's value in the record matters as much as the
// expression, because the NULL forms write only into an empty field.
struct FunctionCase {
    const char* expression;
    QList<QPair<QString, QVariant>> record;
    QString field;
    QVariant expected;
};

TEST_P(RecordRules, FieldFunctionsWriteTheirValues)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The first three cases take their expected text from the converters themselves, so they check
    // which converter a marker selects, not the wording it produces. FIELDEXP into a text field
    // writes twelve decimals: 7/2 gives 3.500000000000. Where "kept", "old" or "x" is expected,
    // the call must leave the field untouched.
    const QList<FunctionCase> cases = {
        {"$^1234.5", {}, "amountcn", MoneyCn(1234.5)},
        {" $0^1234.5 ", {}, "amountcn", NumberCnUP(1234.5)},
        {"%^12", {}, "amountcn", NumberCn(12)},
        {"$^", {{"amountcn", "kept"}}, "amountcn", "kept"},
        {"#^date()", {}, "note", today},
        {"#^NULLDATE()", {{"note", "kept"}}, "note", "kept"},
        {"#^NULLDATE()", {}, "stamp", QDateTime(QDate::currentDate(), QTime(0, 0))},
        {"@^PYM(张三)", {}, "code", "ZS"},
        {"@^pym(李a四)", {}, "code", "LAS"},
        {"@^CURUSER()", {{"uname", "old"}}, "uname", "Admin"},
        {"@^NULLCURUSER()", {{"uname", "old"}}, "uname", "old"},
        {"@^NULLCURUSER()", {}, "uname", "Admin"},
        {"@^NULLTRUE", {}, "note", "True"},
        {"@^NULLFALSE", {{"note", "x"}}, "note", "x"},
        {"@^NULLFILL(abc)", {}, "note", "ABC"},
        {"@^NULLFILL(abc)", {{"note", "x"}}, "note", "x"},
        {"@^FIELDEXP(QTY/2)", {{"qty", 7}}, "note", "3.500000000000"},
        {"@^FIELDEXP(-QTY)", {{"qty", 7}}, "note", "-7.000000000000"},
        {"@^FIELDEXP(QTY/0)", {{"qty", 7}, {"note", "x"}}, "note", "x"},
        {"@^FIELDEXP(UNAME)", {{"uname", "abc"}}, "note", "abc"},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.expression);
        newRecord(c.record);
        TField* f = sales.FieldByName(c.field);
        // True means the expression was recognised as a function, not that something was written:
        // the cases that keep the old value return true too.
        EXPECT_TRUE(ExeFieldFunction(QString::fromUtf8(c.expression), *f, RuleContext{RuleSide::Master, "Admin"}));
        EXPECT_EQ(f->AsVariant(), c.expected);
    }

    // A fresh record is needed because NULLDATETIME below writes only if note is empty.
    newRecord({});
    TField* stamp = sales.FieldByName(QStringLiteral("stamp"));
    EXPECT_TRUE(ExeFieldFunction(QStringLiteral("#^DATETIME()"), *stamp, RuleContext{}));
    // The clock moves on between the write and this check, so a few seconds of difference are
    // accepted.
    EXPECT_LE(std::abs(stamp->AsDateTime().secsTo(QDateTime::currentDateTime())), 5);
    TField* note = sales.FieldByName(QStringLiteral("note"));
    EXPECT_TRUE(ExeFieldFunction(QStringLiteral("#^NULLDATETIME()"), *note, RuleContext{}));
    // The time of day cannot be known beforehand, so only the date and the blank after it are
    // compared.
    EXPECT_TRUE(note->AsString().startsWith(today + QLatin1Char(' '))) << note->AsString().toStdString();

    // Not a function: the caller computes it.
    EXPECT_FALSE(ExeFieldFunction(QStringLiteral("3*4"), *note, RuleContext{}));
    // Text after the closing bracket makes the whole expression something other than a function.
    EXPECT_FALSE(ExeFieldFunction(QStringLiteral("#^DATE()x"), *note, RuleContext{}));
    // A numeric marker whose number cannot be read stops the rules.
    try {
        ExeFieldFunction(QStringLiteral("$^12a"), *note, RuleContext{});
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        // The message quotes 12A for the input 12a: the expression is upper-cased before its
        // number is read.
        EXPECT_TRUE(e.message().contains(QStringLiteral("“12A”不是有效的数字")));
    }
}

// Runs functions through RunCalcRules, so the field name is replaced first: $^amount becomes
// $^1234.5 and only then is turned into money text. Here the wording itself is checked, unlike in
// the function cases.
TEST_P(RecordRules, AMoneyRuleOverAFieldWritesTheMoneyText)
{
    newRecord({{"amount", 1234.5}});
    RunCalcRules(sales, {QStringLiteral("amountcn=$^amount"), QStringLiteral("code=@^PYM(uname)")},
                 RuleContext{RuleSide::Master, "Admin"});
    EXPECT_EQ(value("amountcn").toString(), QStringLiteral("壹仟贰佰叁拾肆圆伍角整"));
    EXPECT_EQ(value("code").toString(), QString());  // an empty name gives an empty rest: nothing written
}

// A detail keeps the blanks that the master removes, so qty * price becomes "3 * 2", which the
// evaluator refuses. After the message the unevaluated text goes to the target as it stands.
TEST_P(RecordRules, ADetailCalculationTheEvaluatorCannotReadIsShownAndKeptAsText)
{
    newRecord({{"qty", 3}, {"price", 2}});
    ScriptedDialogs dialogs;
    // Expected messages are registered before the call that shows them, each with its answer and
    // title.
    dialogs.expectMessage(QStringLiteral("中有空格"), IDOK, QStringLiteral("计算异常"));
    RunCalcRules(sales, {QStringLiteral("note=qty * price")}, RuleContext{RuleSide::Detail, "Admin"});
    EXPECT_EQ(value("note").toString(), QStringLiteral("3 * 2"));
    // A numeric target refuses the text: the rules stop with the error.
    dialogs.expectMessage(QStringLiteral("中有空格"), IDOK, QStringLiteral("计算异常"));
    // The message comes first here as well; the error arises afterwards, when "3 * 2" has to go
    // into a float field.
    EXPECT_THROW(RunCalcRules(sales, {QStringLiteral("total=qty * price")}, RuleContext{RuleSide::Detail, "Admin"}),
                 EConvertError);
}

// One validation case: a refusal is given as the text expected in the message.
struct ValidCase {
    const char* name;
    RuleSide side;
    QStringList lines;
    QList<QPair<QString, QVariant>> record;
    const char* refusal;  // nullptr: the record passes
};

// A rule is a label, a dash and a condition. The message quotes the condition with its field
// names, not with the values put in for them.
TEST_P(RecordRules, ValidationsRefuseWithTheConditionAsWritten)
{
    const RuleSide M = RuleSide::Master, D = RuleSide::Detail;
    // The split is at the first dash, so 下限-qty>=-1 keeps its negative side. The tolerance is
    // needed because 3*0.1 in doubles is slightly more than 0.3; a total of 0.31 is off by 0.01
    // and refused. Two-character operators must be looked for first, or qty<=qty2 would be cut at
    // = and leave "qty<" as a side.
    const QList<ValidCase> cases = {
        {"a failing comparison", M, {"数量-qty>0"}, {{"qty", 0}}, "不符合条件:qty>0"},
        {"a holding comparison", M, {"数量-qty>0"}, {{"qty", 1}}, nullptr},
        {"an empty field passes the rule over", M, {"数量-qty>0"}, {}, nullptr},
        {"= holds within the tolerance", M, {"合计-total=qty*price"}, {{"qty", 3}, {"price", 0.1}, {"total", 0.3}},
         nullptr},
        {"= fails beyond it", M, {"合计-total=qty*price"}, {{"qty", 3}, {"price", 0.1}, {"total", 0.31}},
         "不符合条件:total=qty*price"},
        {">= with a negative side", M, {"下限-qty>=-1"}, {{"qty", -2}}, "不符合条件:qty>=-1"},
        {"<= is found before =", M, {"上限-qty<=qty2"}, {{"qty", 3}, {"qty2", 3}}, nullptr},
        {"< on a detail", D, {"c-qty<qty2"}, {{"qty", 4}, {"qty2", 3}}, "不符合条件:qty<qty2"},
        {"blanks outside the numbers on a detail", D, {"c-qty > 0"}, {{"qty", 2}}, nullptr},
        {"a division by 0 is passed over", M, {"c-qty/0>1"}, {{"qty", 2}}, nullptr},
        {"a line without an operator is passed over", M, {"c-qty"}, {{"qty", 2}}, nullptr},
        {"the first failure stops the rules", M, {"a-qty>5", "b-qty>6"}, {{"qty", 1}}, "不符合条件:qty>5"},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        newRecord(c.record);
        // A new script for each case, so the message counts below start from zero.
        ScriptedDialogs dialogs;
        if (c.refusal) {
            dialogs.expectMessage(QString::fromUtf8(c.refusal), IDOK, QStringLiteral("验证失败"));
            // A refusal shows its message and then leaves by EAbort, which stops the remaining
            // rules.
            EXPECT_THROW(RunValidRules(sales, c.lines, RuleContext{c.side, "Admin"}), EAbort);
            // Exactly one message: in the last case both rules would fail, but only the first may
            // be reported.
            EXPECT_EQ(dialogs.messages().size(), 1);
        } else {
            EXPECT_NO_THROW(RunValidRules(sales, c.lines, RuleContext{c.side, "Admin"}));
            EXPECT_TRUE(dialogs.messages().isEmpty());
        }
    }
    // A side the evaluator cannot read leaves as an error, not as a refusal.
    newRecord({{"firstn", "John"}});
    // The side becomes the text John, which is no number or formula.
    EXPECT_THROW(RunValidRules(sales, {QStringLiteral("c-firstn>0")}, RuleContext{}), EParserError);
}

// Runs each RecordRules test once per engine; the RuleText tests below are not parameterised and
// run once.
INSTANTIATE_TEST_SUITE_P(Backends, RecordRules, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

TEST(RuleText, NewStringReplacesEachOccurrenceOnceUpToTheLimit)
{
    // Qty is also replaced inside Qty2, giving 32. NewString knows no word boundaries, which is
    // why longer field names have to be replaced before shorter ones.
    EXPECT_EQ(NewString("Qty", "3", "Qty*Qty+Qty2"), "3*3+32");
    EXPECT_EQ(NewString("a", "aa", "a-a"), "aa-aa");  // inserted values are not searched again
    EXPECT_EQ(NewString("qty", "3", "Qty"), "Qty");    // letter case counts
    EXPECT_EQ(NewString("", "3", "x"), "x");
    // Replacing stops after an occurrence at byte 10240 or later (GBK bytes:
    // a Chinese character takes two).
    const QString lead = QString(5119, QChar(0x6570));  // 10238 bytes
    const QString text = lead + "XXX";                  // occurrences at bytes 10239, 10240, 10241
    // The X at byte 10239 is below the limit, so the search goes on; the one at 10240 is still
    // replaced but ends it, and the third stays.
    EXPECT_EQ(NewString("X", "y", text), lead + "yyX");
}

// This order protects the text replacement: a name contained in a longer one comes after it, as ab
// after abc.
TEST(RuleText, FieldOrderIsLongestFirstThenReverseFieldOrder)
{
    TADOQuery q;
    TADOConnection c;
    QTemporaryDir dir;
    const QString path = dir.filePath("x.Qel");
    // The library file has to exist before the connection is opened on it.
    CreateEmptyLibrary(path);
    c.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    c.Open();
    c.Execute("CREATE TABLE T (ab int, abc int, cd int, 数量 int, x int)");
    q.setConnection(&c);
    q.SQL.setText("SELECT * FROM T");
    q.Open();
    // 数量 has two characters yet stands before abc, so length is counted in bytes. The equally long
    // ab and cd come out in reverse of their order in the table.
    EXPECT_EQ(RuleFieldOrder(q), QStringList({"数量", "abc", "cd", "ab", "x"}));
}

}  // namespace
