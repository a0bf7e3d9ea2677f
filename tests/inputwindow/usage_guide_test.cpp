/*
 * Checks the HTML text of the usage guide, mostly by comparing whole strings, so wording,
 * numbering, punctuation and escaping all count. ExeFunctionStr words one field rule;
 * NodeInfoRFCRVDoc gathers such phrases with validations and SQL rules into one numbered table
 * row; the page functions put a head and closing tags around finished rows. Each test passes in
 * plain values and shares no changing state, so the order of the tests does not matter.
 */
#include "inputwindow/usage_guide.h"

#include <gtest/gtest.h>

// The prefix and function name of the value choose the sentence; whatever matches no function
// falls back to field=value with its letter case kept. Function arguments are upper-cased first
// and escaped afterwards: <a href=x> becomes &lt;A HREF=X&gt;, whereas the other order would also
// turn the entities into &LT; and &GT;.
TEST(ExeFunctionStr, DescribesEachRuleFunctionInWords)
{
    const struct {
        const char* name;
        QString value;
        QString field;
        // Expected HTML rather than plain text: the strong tags are real markup, while angle
        // brackets from the field or value must appear as entities.
        QString words;
    } cases[] = {
        {"plain expression", "B*2", "A", "<strong>A</strong>=B*2"},
        {"money upper case names the field in upper case", "$^price", "Total",
         "<strong>Total</strong>:获得字段\"PRICE\"的值并转货币大写"},
        {"money without suffix", " $0^amt ", "Big",
         "<strong>Big</strong>:获得字段\"AMT\"的值并转货币大写(不包括\"元整\"后缀)"},
        {"upper case", "%^n", "N2", "<strong>N2</strong>:获得字段\"N\"的值并转大写"},
        {"empty field keeps the plain result", "$^", "P", "<strong>P</strong>=$^"},
        {"date", "#^date()", "D", "<strong>D</strong>:自动获得当前日期值"},
        {"date when empty", "#^NULLDATE()", "D", "<strong>D</strong>:如果字段值为空则自动获得当前日期值"},
        {"date time", "#^DATETIME()", "D", "<strong>D</strong>:自动获得当前日期时间值"},
        {"date time when empty", "#^NULLDATETIME()", "D",
         "<strong>D</strong>:如果字段值为空则自动获得当前日期时间值"},
        {"date with trailing text is no date function", "#^DATE()x", "D", "<strong>D</strong>=#^DATE()x"},
        {"pinyin code", "@^PYM(name)", "Code", "<strong>Code</strong>:获得字段\"NAME\"的值并转拼音码"},
        {"pinyin code of nothing", "@^PYM()", "Code", "<strong>Code</strong>=@^PYM()"},
        {"current user", "@^CURUSER()", "U", "<strong>U</strong>:自动填充当前用户名"},
        {"current user when empty", "@^NULLCURUSER()", "U",
         "<strong>U</strong>:如果当前字段内容为空则自动填充当前用户名"},
        {"true when empty", "@^NULLTRUE", "B", "<strong>B</strong>:如果当前字段内容为空则自动填充True值"},
        {"false when empty", "@^NULLFALSE", "B", "<strong>B</strong>:如果当前字段内容为空则自动填充False值"},
        {"fill when empty", "@^NULLFILL(abc)", "F", "<strong>F</strong>:如果当前字段内容为空则自动填充“ABC”值"},
        {"fill with nothing", "@^NULLFILL()", "F", "<strong>F</strong>:如果当前字段内容为空则自动填充“”值"},
        {"field expression", "@^FIELDEXP(expr)", "F",
         "<strong>F</strong>:自动计算填充字段“EXPR”所包含的公式计算所得的值"},
        {"markup in field and value is text", "<b>x</b>", "<i>f</i>",
         "<strong>&lt;i&gt;f&lt;/i&gt;</strong>=&lt;b&gt;x&lt;/b&gt;"},
        {"markup inside a function is text", "@^NULLFILL(<a href=x>)", "F",
         "<strong>F</strong>:如果当前字段内容为空则自动填充“&lt;A HREF=X&gt;”值"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExeFunctionStr(c.value, c.field), c.words);
    }
}

namespace {

// Opens every non-empty result of NodeInfoRFCRVDoc, with kEnd closing it. Expected texts are built
// as kSection, items, kEnd, so a changed frame needs changing only here.
const QString kSection = QStringLiteral("<tr><td><h5>信息处理相关说明:</h5>");
const QString kEnd = QStringLiteral("</td></tr>");

// Builds a rule whose wording depends on three inputs: type picks validation or calculation,
// usedFor picks the table, and an empty fields list makes a calculation go by its name instead of
// its fields.
HelpSqlRule sqlRule(const QString& type, const QString& usedFor, const QString& fields)
{
    HelpSqlRule r;
    r.CVName = QStringLiteral("结算");
    r.CVType = type;
    r.VHintText = QStringLiteral("数量不足");
    r.UsedForTable = usedFor;
    // The master marker serves as its own caption, while any other table gets a different one. A
    // rule for "Items" must therefore print “明细”, which shows that the caption is used and not the
    // table name.
    r.usedForCaption = usedFor == QStringLiteral("(主表)") ? usedFor : QStringLiteral("明细");
    r.touchCaption = QStringLiteral("(主表)");
    r.ExeTache = QStringLiteral("保存前");
    r.CSQLRepFieldList = fields;
    return r;
}

}  // namespace

// Item numbers run on across the kinds of rule: calculations are 1, validations 2 and the SQL rule
// 3, while the bracketed numbers count lines inside the calculation item.
TEST(NodeInfoRFCRVDoc, ListsMasterRulesInOrderAndNumbersOn)
{
    HelpNodeRules rules;
    rules.tableName = QStringLiteral("Orders");
    // The first two lines have an equals sign and are worded by function, ending in a Chinese full
    // stop. The line "note" has none, so it is printed as it is with a plain full stop.
    rules.recC = QStringLiteral("A=B*2\r\nC=#^DATE()\r\nnote");
    // No trailing break: the next item's number follows on the same line.
    rules.recV = QStringLiteral("V1-A>0\r\nV2-<b>");
    rules.sqlRules << sqlRule(QStringLiteral("验证"), QStringLiteral("(主表)"), QString());
    EXPECT_EQ(NodeInfoRFCRVDoc(rules),
              kSection + QStringLiteral("1.自动计算的字段:<br>(1).<strong>A</strong>=B*2。<br>"
                                        "(2).<strong>C</strong>:自动获得当前日期值。<br>(3).note.<br>"
                                        "2.需要满足的验证关系:<br>V1-A&gt;0<br>V2-&lt;b&gt;"
                                        "3.保存前您可能遇到“数量不足”的提示！请注意保证输入信息的完整性和合法性。<br>") +
                  kEnd);
}

// A detail table with validations only is skipped and uses up no number. One with both kinds takes
// two, so “明细” gets items 2 and 3 and “费用” gets 4. Each detail item ends with an extra line break.
TEST(NodeInfoRFCRVDoc, DetailTablesNeedCalculationRulesToBeListed)
{
    HelpNodeRules rules;
    rules.tableName = QStringLiteral("Orders");
    rules.recC = QStringLiteral("A=1");
    // Besides listing the details, this flag changes the first heading to name the master table.
    rules.detailsShown = true;
    rules.details = {
        {QStringLiteral("付款"), {}, {QStringLiteral("P-x>0")}},  // validations only: nothing
        {QStringLiteral("明细"), {QStringLiteral("S=$^m")}, {QStringLiteral("Q-q>0")}},
        {QStringLiteral("费用"), {QStringLiteral("F=1"), QStringLiteral("G")}, {}},
    };
    EXPECT_EQ(NodeInfoRFCRVDoc(rules),
              kSection + QStringLiteral("1.主表自动计算的字段:<br>(1).<strong>A</strong>=1。<br>"
                                        "2.“明细”自动计算的字段:<br>(1).<strong>S</strong>:获得字段\"M\"的值并转货币大写。<br><br>"
                                        "3.“明细”需要满足的验证关系:<br>Q-q&gt;0<br><br>"
                                        "4.“费用”自动计算的字段:<br>(1).<strong>F</strong>=1。<br>(2).G.<br><br>") +
                  kEnd);
    // With the detail pages hidden the detail tables are not described.
    rules.detailsShown = false;
    // The details are still filled in here, so the flag alone removes them and brings back the
    // short heading.
    EXPECT_EQ(NodeInfoRFCRVDoc(rules), kSection + QStringLiteral("1.自动计算的字段:<br>(1).<strong>A</strong>=1。<br>") + kEnd);
}

// Field names are the parts before the dash: "Sum-合计\r\nQty-数量" becomes "[Sum]\r\n[Qty]", line
// break kept. Rules on the master table name a page only when the detail pages are shown; a rule
// filling detail fields names both pages even when they are hidden.
TEST(NodeInfoRFCRVDoc, SqlRulesSayWhereAndWhenTheyRun)
{
    const QString fields = QStringLiteral("Sum-合计\r\nQty-数量");
    const struct {
        const char* name;
        bool detailsShown;
        HelpSqlRule rule;
        QString item;
    } cases[] = {
        {"validation on a shown page", true, sqlRule(QStringLiteral("验证"), QStringLiteral("(主表)"), QString()),
         "1.在“(主表)”保存前您可能遇到“数量不足”的提示！请注意保证输入信息的完整性和合法性。<br>"},
        {"master fields, pages hidden: short form", false, sqlRule(QStringLiteral("计算"), QStringLiteral("(主表)"), fields),
         "1.字段<strong>[Sum]\r\n[Qty]</strong>将在保存前被自动生成。<br>"},
        {"detail fields name both pages", false, sqlRule(QStringLiteral("计算"), QStringLiteral("Items"), fields),
         "1.“明细”的字段<strong>[Sum]\r\n[Qty]</strong>将在“(主表)”保存前被自动生成。<br>"},
        {"master fields, pages shown", true, sqlRule(QStringLiteral("计算"), QStringLiteral("(主表)"), fields),
         "1.“(主表)”的字段<strong>[Sum]\r\n[Qty]</strong>将在“(主表)”保存前被自动生成。<br>"},
        {"named calculation, short form", false, sqlRule(QStringLiteral("计算"), QStringLiteral("(主表)"), QString()),
         "1.保存前将执行名称为<strong>“结算”</strong>的计算处理,相关的字段值将自动生成。<br>"},
        {"named calculation on a page", true, sqlRule(QStringLiteral("计算"), QStringLiteral("(主表)"), QString()),
         "1.在“(主表)”保存前将执行名称为<strong>“结算”</strong>的计算处理,相关的字段值将自动生成。<br>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpNodeRules rules;  // no table: only the SQL rules are listed
        rules.detailsShown = c.detailsShown;
        // One rule per fresh document, so every expected item starts with number 1.
        rules.sqlRules << c.rule;
        EXPECT_EQ(NodeInfoRFCRVDoc(rules), kSection + c.item + kEnd);
    }
    HelpNodeRules hostile;
    hostile.sqlRules << sqlRule(QStringLiteral("验证"), QStringLiteral("(主表)"), QString());
    hostile.sqlRules[0].VHintText = QStringLiteral("<script>x()</script>");
    EXPECT_EQ(NodeInfoRFCRVDoc(hostile).count(QStringLiteral("<script>")), 0);
    // With no rules at all the result is an empty string, not an empty frame.
    EXPECT_EQ(NodeInfoRFCRVDoc(HelpNodeRules{}), QString());
}

// A description of blanks and line breaks drops its whole label; otherwise it is trimmed and
// escaped, as " 客户&供应商 " shows. The last two arguments are inserted in order just before the table
// closes.
TEST(HelpPages, NodePageShowsNameAndDescriptionAsText)
{
    // The later comparisons reuse this head, so its own content is checked only by the three
    // assertions below.
    const QString head = HelpPageHead();
    ASSERT_TRUE(head.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC")));
    EXPECT_TRUE(head.contains(QStringLiteral("<!--    body table{\tfont-size: 12px;    line-height:25px;}.table_border{")));
    EXPECT_TRUE(head.endsWith(QStringLiteral("--></style></head><body>")));

    const QString title = QStringLiteral(
        "<table class=\"table_border\">  <tr>     <td><table  class=\"table_caption\"><tr><td><h4>【");
    EXPECT_EQ(HelpNodePage(QStringLiteral("<a href=x>客户</a>"), QStringLiteral("  \r\n "), QString(), QString()),
              head + title + QStringLiteral("&lt;a href=x&gt;客户&lt;/a&gt;】</h4></td></tr></table></td></tr>") +
                  QStringLiteral("</table></body></html>"));
    EXPECT_EQ(HelpNodePage(QStringLiteral("客户"), QStringLiteral(" 客户&供应商 "), QStringLiteral("G"), QStringLiteral("R")),
              head + title + QStringLiteral("客户】</h4><strong>说明:</strong>客户&amp;供应商</td></tr></table></td></tr>GR") +
                  QStringLiteral("</table></body></html>"));
    EXPECT_TRUE(HelpWelcomePage().startsWith(head + QStringLiteral("<table class=\"table_border\"><tr><td>")));
    EXPECT_TRUE(HelpWelcomePage().contains(QStringLiteral("<h4>欢迎阅读使用指南！</h4>")));
}

TEST(HelpPages, GridUseRowsFollowTheData)
{
    // A false first argument yields nothing, even when the second asks for the detail text.
    EXPECT_EQ(NodeGridUseInfo(false, true), QString());
    const QString rows = NodeGridUseInfo(true, false);
    EXPECT_TRUE(rows.startsWith(QStringLiteral("<tr><td><h5>表格界面说明:</h5> 1.<strong>表格界面</strong>以表格的形式显示信息内容。<br> 2.")));
    EXPECT_TRUE(rows.endsWith(QStringLiteral("<br></td></tr>")));
    const QString withDetails = NodeGridUseInfo(true, true);
    // The detail sentence joins the first item directly, where the plain version has a line break
    // and then item 2.
    EXPECT_TRUE(withDetails.contains(QStringLiteral("显示信息内容。表格界面(参见右边图一)分为上下两部分")));
}

// Bit n of the mask selects the caption at position n, counted from zero, and captions keep that
// order. Bits 4 and 9 thus give insert and refresh, 0x3FF gives all ten, and an empty mask leaves
// just the lead-in.
TEST(HelpPages, NavigatorTextNamesTheButtonsShown)
{
    const struct {
        unsigned shown;
        QString text;
    } cases[] = {
        {0xFu, "按钮的功能依次为:[第一条记录][上一条记录][下一条记录][最后一条记录]"},
        {(1u << 4) | (1u << 9), "按钮的功能依次为:[插入一条记录][刷新记录内容]"},
        {0x3FFu,
         "按钮的功能依次为:[第一条记录][上一条记录][下一条记录][最后一条记录][插入一条记录][删除当前记录][编辑当前记录]"
         "[保存当前记录][取消当前记录修改][刷新记录内容]"},
        {0u, "按钮的功能依次为:"},
    };
    // These rows have no name, so a failure prints the mask, in decimal, to identify the case.
    for (const auto& c : cases)
        EXPECT_EQ(NavigatorHelpText(c.shown), c.text) << c.shown;
}
