/*
 * Composes the HTML of a usage guide from rule texts and fixed wording. ExeFunctionStr turns one
 * assignment into words, and NodeInfoRFCRVDoc numbers such sentences together with validation and
 * SQL rules. Its result and that of NodeGridUseInfo are table rows, or empty, and are handed to
 * HelpNodePage, which puts them inside the table it opens. Plain texts are escaped on insertion,
 * while these finished fragments go in as they are. The functions keep no state between calls.
 */
#include "inputwindow/usage_guide.h"

#include <QRegularExpression>

#include <iterator>

namespace {

// The lines of a stored text list: a break at the very end starts no line.
QStringList textLines(const QString& text)
{
    // The two-character break comes first in the pattern, so "a\r\nb" gives two lines and not
    // three with an empty one between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // Splitting an empty text gives one empty string, which is dropped here, so callers see an
    // empty list. Of "a\n\n" one empty line remains.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One numbered calculation rule: "(k)." and the rule in words, or the line
// as it stands when it assigns nothing.
QString calcRuleText(const QString& line, int k)
{
    const QString number = QStringLiteral("(%1).").arg(k);
    // The first "=" divides the line: "Total=A=B" assigns the value "A=B" to the field "Total".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return number + HelpHtmlText(line) + QStringLiteral(".<br>");
    return number + ExeFunctionStr(line.mid(eq + 1), line.left(eq)) + QStringLiteral("。<br>");
}

QString bold(const QString& field)
{
    return QStringLiteral("<strong>") + HelpHtmlText(field) + QStringLiteral("</strong>");
}

// The part of r from index `from` up to the last character but one, or
// empty when r is too short.
QString innerPart(const QString& r, int from)
{
    // The last character is taken to be the closing bracket. For "@^PYM(NAME)" with `from` 6 the
    // length is 11 - 6 - 1 = 4, which gives "NAME".
    const int len = int(r.size()) - from - 1;
    return len > 0 ? r.mid(from, len) : QString();
}

}  // namespace

// Escape plain text once, just where it enters the page; a second pass would turn "&lt;" into
// "&amp;lt;" and show the entity itself.
QString HelpHtmlText(const QString& text) { return text.toHtmlEscaped(); }

QString HelpPageHead()
{
    const char* const style[] = {
        "<style type=\"text/css\">",
        "<!--",
        "    body table{",
        "\tfont-size: 12px;",
        "    line-height:25px;}",
        ".table_border{",
        "    border: solid 1px #B4B4B4;",
        "    border-collapse: collapse;",
        "    width:100%;",
        "}",
        ".table_border tr th{",
        "    padding-left:4px;",
        "    height:27px;",
        "    border: solid 1px #B4B4B4;",
        "}",
        ".table_border tr td{",
        "         height:25px;",
        "    padding:4px;",
        "    border: solid 1px #B4B4B4;",
        "}",
        ".table_caption{",
        "background-color:#CCCCCC;",
        "width:100%;",
        "}",
        ".table_caption tr th{",
        "    border: solid 0px #B4B4B4;",
        "}",
        ".table_caption tr td{",
        "    border: solid 0px #B4B4B4;",
        "}",
        "--></style>",
    };
    QString head = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "<title>系统管理信息详细描述文档</title>");
    // The pieces are joined without line breaks, so a rule split over several strings relies on
    // the braces and semicolons in them.
    for (const char* piece : style)
        head += QString::fromLatin1(piece);
    return head + QStringLiteral("</head><body>");
}

// Tests the value against known prefixes and fixed calls, and describes it in Chinese when one
// fits. Anything else falls back to `plain`, the bold field name, "=" and the value as it was
// given.
QString ExeFunctionStr(const QString& value, const QString& field)
{
    const QString plain = bold(field) + QStringLiteral("=") + HelpHtmlText(value);
    // Matching is done on an upper-cased, trimmed copy, so "$^amount" is recognised like
    // "$^AMOUNT", and the field name quoted in the sentence appears in upper case.
    const QString r = value.toUpper().trimmed();
    const QString q = QStringLiteral("\"");
    // Words the forms that read another field. A marker without a field name, such as "$^" alone,
    // gives the plain assignment instead of a sentence with empty quotes.
    auto fieldValue = [&](const QString& x, const QString& tail) {
        return x.isEmpty() ? plain
                           : bold(field) + QStringLiteral(":获得字段") + q + HelpHtmlText(x) + q + tail;
    };
    if (r.startsWith(QLatin1String("$^")))
        return fieldValue(r.mid(2), QStringLiteral("的值并转货币大写"));
    // This does not clash with the test before it, as "$0^" does not begin with "$^".
    if (r.startsWith(QLatin1String("$0^")))
        return fieldValue(r.mid(3), QStringLiteral("的值并转货币大写(不包括") + q + QStringLiteral("元整") + q +
                                        QStringLiteral("后缀)"));
    if (r.startsWith(QLatin1String("%^")))
        return fieldValue(r.mid(2), QStringLiteral("的值并转大写"));
    const struct {
        const char* exact;
        QString words;
    } fixed[] = {
        {"#^DATE()", QStringLiteral(":自动获得当前日期值")},
        {"#^NULLDATE()", QStringLiteral(":如果字段值为空则自动获得当前日期值")},
        {"#^DATETIME()", QStringLiteral(":自动获得当前日期时间值")},
        {"#^NULLDATETIME()", QStringLiteral(":如果字段值为空则自动获得当前日期时间值")},
    };
    // These calls must match in full: "#^DATE()" is put into words, while "#^DATE()+1" ends as a
    // plain assignment.
    for (const auto& f : fixed)
        if (r == QLatin1String(f.exact))
            return bold(field) + f.words;
    // The prefix is 6 characters long. "@^PYM()" leaves nothing between the brackets, so
    // fieldValue returns the plain form.
    if (r.startsWith(QLatin1String("@^PYM(")))
        return fieldValue(innerPart(r, 6), QStringLiteral("的值并转拼音码"));
    const struct {
        const char* prefix;
        QString words;
    } prefixed[] = {
        {"@^CURUSER()", QStringLiteral(":自动填充当前用户名")},
        {"@^NULLCURUSER()", QStringLiteral(":如果当前字段内容为空则自动填充当前用户名")},
        {"@^NULLTRUE", QStringLiteral(":如果当前字段内容为空则自动填充True值")},
        {"@^NULLFALSE", QStringLiteral(":如果当前字段内容为空则自动填充False值")},
    };
    // Here the beginning is enough, so "@^NULLTRUE" and "@^NULLTRUE()" give the same sentence.
    for (const auto& p : prefixed)
        if (r.startsWith(QLatin1String(p.prefix)))
            return bold(field) + p.words;
    // The number 11 is the length of "@^NULLFILL(", and also of "@^FIELDEXP(" below.
    // "@^NULLFILL(0)" has 13 characters, so 13 - 11 - 1 = 1 character is taken, the "0". A changed
    // prefix needs its number changed too.
    if (r.startsWith(QLatin1String("@^NULLFILL(")))
        return bold(field) + QStringLiteral(":如果当前字段内容为空则自动填充“") + HelpHtmlText(innerPart(r, 11)) +
               QStringLiteral("”值");
    if (r.startsWith(QLatin1String("@^FIELDEXP(")))
        return bold(field) + QStringLiteral(":自动计算填充字段“") + HelpHtmlText(innerPart(r, 11)) +
               QStringLiteral("”所包含的公式计算所得的值");
    return plain;
}

// Returns one complete table row with the numbered hints, so it has to stand inside an open table.
// The flag for details adds a sentence about the upper and lower halves of the grid page to hint
// 1; the other hints are the same for both cases.
QString NodeGridUseInfo(bool dataOpen, bool detailsShown)
{
    if (!dataOpen)
        return QString();
    QString s = QStringLiteral("<tr><td><h5>表格界面说明:</h5>"
                               " 1.<strong>表格界面</strong>以表格的形式显示信息内容。");
    if (detailsShown)
        s += QStringLiteral(
            "表格界面(参见右边图一)分为上下两部分，分别显示<strong>主体信息(主表)</strong>和<strong>附属信息(从表)</strong>，"
            "可以通过单击相应的按钮查看对应的附属信息(从表)。");
    s += QStringLiteral(
        "<br>"
        " 2.通过表格下方的<strong>“记录导航栏”</strong>(参见右边图二)可以控制记录的移动,对记录进行插入、删除、修改、保存、取消修改等操作。<br>"
        " 3.通过<strong>表格信息操作工具栏</strong>(参见右边图一上方)，可以实现表格信息的查询、排序、刷新等操作。"
        "<strong>单步累积查询:“条件字段”下拉列表、“条件运算符”下拉列表、“条件值”下拉列表和“执行筛选”按钮</strong>组成单步累积查询。"
        "“单步”是指查询是一步一步的设置的，每次查询只能设置一个条件；"
        "“累积”是指查询设置的条件是累积有效的也就是说在执行新的查询时，截至到上步设置的查询条件都是有效的，"
        "而且与本步设置的条件共同起作用，二者是“并且(AND)”的关系。"
        "在“条件字段”下拉列表中包含字段名称列表；在“条件值”列表中可以选择对比运算符号，"
        "在“条件值下拉列表”中可以输入条件值或者选择系统提供的条件值。"
        "点击<strong>“执行筛选”</strong>按钮，即可执行由这三个列表框选定或者输入的内容构成的条件表达式所构成的查询，"
        "查询的结果会直接在表格界面显示。"
        "因为这种查询是累积有效的，如果你希望重新开始查询，请单击后面的<strong>“取消筛选”</strong>按钮。<br>"
        " 4.<strong>表格界面右键弹出菜单</strong>:在表格上单击鼠标右键，会出现一个弹出菜单，"
        "菜单可以更方便的使用和操作表格界面的信息，主要功能有：<strong>打印预览表格内容、与Excel交换数据、"
        "   将当前表格数据保存为指定的格式（xls，rtf，html，csv，txt等）、列显示临时设置</strong>等。<br>"
        "</td></tr>");
    return s;
}

// Collects the numbered items in `body`, first the master's rules, then the details', then the SQL
// rules, and wraps them in a heading and table row at the end. With details shown, the wording
// also says which table or page an item belongs to.
QString NodeInfoRFCRVDoc(const HelpNodeRules& rules)
{
    const bool d = rules.detailsShown;
    int n = 0;
    // One counter runs through all sections, so the numbers continue from one to the next. Each
    // call uses up a number; call it only when an item is really added, or the list gets a gap.
    auto item = [&n] { return QString::number(++n); };
    const QString main = QStringLiteral("(主表)");
    QString body;
    // A blank table name skips the master and detail rules, but the SQL rules further down are
    // still listed.
    if (!rules.tableName.trimmed().isEmpty()) {
        const QStringList recC = textLines(rules.recC);
        if (!recC.isEmpty()) {
            body += item() + (d ? QStringLiteral(".主表自动计算的字段:<br>") : QStringLiteral(".自动计算的字段:<br>"));
            for (int k = 0; k < recC.size(); ++k)
                body += calcRuleText(recC[k], k + 1);
        }
        if (!textLines(rules.recV).isEmpty()) {
            // Escaping comes before the breaks are put in; the other way round the "<br>" tags
            // would show as text.
            QString text = HelpHtmlText(rules.recV);
            // The pair is replaced before the single "\n", as otherwise a "\r" would stay in front
            // of each break.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
            text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            body += item() + (d ? QStringLiteral(".主表需要满足的验证关系:<br>") : QStringLiteral(".需要满足的验证关系:<br>")) +
                    text;
        }
        if (d) {
            for (const HelpDetailRules& detail : rules.details) {
                if (detail.calcRules.isEmpty())
                    continue;
                const QString caption = HelpHtmlText(detail.pageCaption);
                QString calc;
                // The inner numbers start again at (1) for each detail, while item() numbers the
                // block as a whole.
                for (int k = 0; k < detail.calcRules.size(); ++k)
                    calc += calcRuleText(detail.calcRules[k], k + 1);
                body += item() + QStringLiteral(".“") + caption + QStringLiteral("”自动计算的字段:<br>") + calc +
                        QStringLiteral("<br>");
                QString valid;
                for (const QString& rule : detail.validRules)
                    valid += HelpHtmlText(rule) + QStringLiteral("<br>");
                // The heading is added only when there is a rule to put under it.
                if (!valid.isEmpty())
                    body += item() + QStringLiteral(".“") + caption + QStringLiteral("”需要满足的验证关系:<br>") + valid +
                            QStringLiteral("<br>");
            }
        }
    }
    for (const HelpSqlRule& rule : rules.sqlRules) {
        const QString t = HelpHtmlText(rule.touchCaption);
        const QString u = HelpHtmlText(rule.usedForCaption);
        const QString e = HelpHtmlText(rule.ExeTache);
        // Page captions are named when the details are shown or when the rule is used for a table
        // other than the master. For a master rule on a node without details they would tell the
        // reader nothing.
        const bool pages = d || rule.UsedForTable != main;
        // A rule of any type but "计算" is described by the hint the user may meet; calculation
        // rules go on to the two branches below.
        if (rule.CVType != QStringLiteral("计算")) {
            body += item() + (d ? QStringLiteral(".在“") + t + QStringLiteral("”") : QStringLiteral(".")) + e +
                    QStringLiteral("您可能遇到“") + HelpHtmlText(rule.VHintText) +
                    QStringLiteral("”的提示！请注意保证输入信息的完整性和合法性。<br>");
        } else if (!rule.CSQLRepFieldList.isEmpty()) {
            QStringList fields;
            // The part before the first "-" is the field: "Price-Qty" gives "[Price]". A line
            // without "-" is taken whole.
            for (const QString& line : textLines(rule.CSQLRepFieldList))
                fields << QStringLiteral("[") + HelpHtmlText(line.section(QLatin1Char('-'), 0, 0)) + QStringLiteral("]");
            // A browser shows these line breaks as blanks, so the fields appear side by side.
            const QString l = fields.join(QStringLiteral("\r\n"));
            if (pages)
                body += item() + QStringLiteral(".“") + u + QStringLiteral("”的字段<strong>") + l +
                        QStringLiteral("</strong>将在“") + t + QStringLiteral("”") + e + QStringLiteral("被自动生成。<br>");
            else
                body += item() + QStringLiteral(".字段<strong>") + l + QStringLiteral("</strong>将在") + e +
                        QStringLiteral("被自动生成。<br>");
        } else {
            // With no field list to show, the calculation is described by its name instead.
            const QString name = QStringLiteral("将执行名称为<strong>“") + HelpHtmlText(rule.CVName) +
                                 QStringLiteral("”</strong>的计算处理,相关的字段值将自动生成。<br>");
            if (pages)
                body += item() + QStringLiteral(".在“") + t + QStringLiteral("”") + e + name;
            else
                body += item() + QStringLiteral(".") + e + name;
        }
    }
    // No items means no section at all, so the page does not end in a heading with nothing below
    // it.
    if (body.isEmpty())
        return QString();
    return QStringLiteral("<tr><td><h5>信息处理相关说明:</h5>") + body + QStringLiteral("</td></tr>");
}

// The title sits in an inner table within the first row of the outer one. `gridUseInfo` and
// `rulesDoc` follow as further rows of the outer table and are not escaped, so they must already
// be HTML rows or empty.
QString HelpNodePage(const QString& nodeText, const QString& description, const QString& gridUseInfo,
                     const QString& rulesDoc)
{
    QString page = HelpPageHead() +
                   QStringLiteral("<table class=\"table_border\">  <tr>     <td><table  class=\"table_caption\"><tr><td>"
                                  "<h4>【") +
                   HelpHtmlText(nodeText);
    // Both branches close the bracket and heading opened above; a description of blanks counts as
    // none.
    const QString info = description.trimmed();
    if (!info.isEmpty())
        page += QStringLiteral("】</h4><strong>说明:</strong>") + HelpHtmlText(info);
    else
        page += QStringLiteral("】</h4>");
    return page + QStringLiteral("</td></tr></table></td></tr>") + gridUseInfo + rulesDoc +
           QStringLiteral("</table></body></html>");
}

// Uses the same head and table classes as the node page, so both look alike. Its text is fixed and
// holds tags on purpose, which is why it is not escaped.
QString HelpWelcomePage()
{
    return HelpPageHead() +
           QStringLiteral(
               "<table class=\"table_border\"><tr><td><table class=\"table_caption\"><tr><td>"
               "<h4>欢迎阅读使用指南！</h4><strong>说明:</strong>本指南根据您的系统操作情况动态提供相应的操作指南"
               "，从布局上来说，左半部分是针对当前操作的文字说明，右半部分是相关的图像说明。请根据右面图示，"
               "通过导航进行系统操作，在使用中有操作疑难时，请阅读本使用指南。</td></tr></table></td></tr>"
               "</table></body></html>");
}

// The order of the names is the bit order, so the two must change together. A value of 5 has bits
// 0 and 2 set and lists "[第一条记录][下一条记录]"; bits beyond the last name are ignored, and 0 leaves just
// the introduction.
QString NavigatorHelpText(unsigned shownButtons)
{
    static const char* const names[] = {"第一条记录", "上一条记录",   "下一条记录",       "最后一条记录", "插入一条记录",
                                        "删除当前记录", "编辑当前记录", "保存当前记录", "取消当前记录修改", "刷新记录内容"};
    QString text = QStringLiteral("按钮的功能依次为:");
    for (int i = 0; i < int(std::size(names)); ++i)
        if (shownButtons & (1u << i))
            text += QStringLiteral("[") + QString::fromUtf8(names[i]) + QStringLiteral("]");
    return text;
}
