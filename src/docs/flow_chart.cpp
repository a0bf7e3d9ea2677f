// The data-flow chart: the table boxes on their circle and the links that
// the statements, procedures, SQL rules and detail tables of the nodes give.
#include "docs/flow_chart.h"
#include "docs/sql_tokenizer.h"

#include "platform/text/text.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// Placeholder that a rule's UsedForTable or a detail's MasterTable holds instead of a table name.
// AnalyseRuleStatement and AddMasterDetailLinks replace it with the table of the node's own
// statement.
const QString kMaster = QStringLiteral("(主表)");

// Rounded to the nearest integer, halves to even.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

// The text before the first blank; empty when there is none and `needBlank`.
QString firstWord(const QString& text, bool needBlank)
{
    const int blank = text.indexOf(QLatin1Char(' '));
    // With `needBlank` a lone word counts as incomplete, which lets updateJoinRule give up on an
    // UPDATE that names nothing after its table.
    if (blank < 0)
        return needBlank ? QString() : text;
    return text.left(blank);
}

QString removeAll(QString text, const QString& what, Qt::CaseSensitivity cs)
{
    text.remove(what, cs);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- helpers

void ForEachFromTable(const QString& upper, const std::function<void(const QString&)>& f)
{
    // Before the first UNION, then from the next SELECT after it.
    const int u = upper.indexOf(QLatin1String("UNION"));
    // The left part holds no further UNION and the right part starts at a later SELECT, so the
    // recursion ends. "SELECT A FROM T1 UNION ALL SELECT B FROM T2" reports T1, then T2; starting
    // at the next SELECT also skips the ALL.
    if (u >= 0) {
        ForEachFromTable(upper.left(u), f);
        const int next = upper.indexOf(QLatin1String("SELECT "), u);
        if (next >= 0)
            ForEachFromTable(upper.mid(next), f);
        return;
    }
    // The searches are case-sensitive, so the caller must pass upper-cased text; the names
    // reported are upper case too.
    const int from = upper.indexOf(QLatin1String("FROM"));
    if (from < 0)
        return;
    const QString after = upper.mid(from + 4);
    // A sub-select: only its own FROM list counts.
    const int sub = after.indexOf(QLatin1String("SELECT "));
    if (sub >= 0) {
        ForEachFromTable(after.mid(sub), f);
        return;
    }
    // The list: trimmed, line breaks as blanks, ", " and " ," as ",", cut
    // before the first blank, split at ",".
    QString t = after.trimmed();
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // One pass can leave a blank next to a comma: "A  , B" becomes "A ,B" first and "A,B" only on
    // the second round.
    while (t.contains(QLatin1String(", ")) || t.contains(QLatin1String(" ,"))) {
        t.replace(QLatin1String(", "), QLatin1String(","));
        t.replace(QLatin1String(" ,"), QLatin1String(","));
    }
    // Blanks around commas are gone by now, so the first one left ends the list: "T1, T2 WHERE
    // ID=1" has become "T1,T2 WHERE ID=1" and is cut to "T1,T2".
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        t = t.left(blank);
    // When nothing follows FROM, the split still gives one empty part, so `f` must cope with an
    // empty name.
    for (const QString& part : t.split(QLatin1Char(',')))
        f(part.trimmed());
}

// Changes a to z only and keeps the length. QString::toUpper would also convert letters outside
// ASCII and could lengthen the text.
QString AsciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// Splits a text into trimmed statements in one pass over its lines. GO lines, lines starting with
// "--" and script tags end a statement and are not part of it: "SELECT 1", "GO", "UPDATE T" on
// three lines give two statements. Blank statements are left out.
QStringList FlowStatements(const QString& text)
{
    QStringList out;
    QString gathered;
    bool inScript = false;
    // Tests `inScript` as it stands at the call, so it has to run before the flag changes. At
    // "</SCRIPT>" the flag is still true and the gathered script text is discarded.
    auto endGathered = [&] {
        if (!inScript && !gathered.trimmed().isEmpty())
            out << gathered.trimmed();
        gathered.clear();
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Dropping the CR here gives gathered lines uniform CR LF endings, whichever line break
        // the text used.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString test = line.trimmed().toUpper();
        if (test == QLatin1String("<SCRIPT>")) {
            endGathered();
            inScript = true;
        } else if (test == QLatin1String("</SCRIPT>")) {
            endGathered();
            inScript = false;
        } else if (test == QLatin1String("GO") || test.startsWith(QLatin1String("--"))) {
            // Inside a script block the script is dropped and the block ends.
            endGathered();
            inScript = false;
        } else {
            gathered += line + QStringLiteral("\r\n");
        }
    }
    // The last statement needs no GO after it; a script block left open is dropped here.
    endGathered();
    return out;
}

// Compares the box text exactly, case included, and returns null for a name without a box. Callers
// rely on that null to ignore anything that is not a listed table.
TGraphNode* FindTableNode(TSimpleGraphDoc& chart, const QString& name)
{
    for (int i = 0; i < chart.ObjectCount(); ++i)
        if (TGraphNode* n = chart.Objects(i)->AsNode(); n && n->Text == name)
            return n;
    return nullptr;
}

// Direction and pen style both have to match. The style tells the kinds of link apart: solid for
// statements, dash for rule look-ups, dot for master/detail, so two tables can be joined by
// several kinds at once.
TGraphLink* FindLinkTo(TGraphNode* source, TGraphNode* target, TPenStyle style)
{
    for (TGraphLink* l : source->Links(false))
        if (l->Target() == target && l->Pen.Style == style)
            return l;
    return nullptr;
}

// Puts the box's left edge, at half its height, on a circle of radius 20 * count around (r, r).
// Index 1 of 4 with a two-byte text gives r = 80 and a quarter turn: left 80, top 145, width 24,
// height 30.
QRect CircleBox(int index, int count, const QString& text)
{
    // An odd count is rounded up, so three boxes stand a quarter turn apart and the fourth place
    // stays empty.
    const int n = count % 2 == 0 ? count : count + 1;
    const double r = 20.0 * count;
    const double a = 2 * M_PI * index / n;
    // The width follows the GBK byte length, in which a Chinese character counts as two.
    const int length = GbkByteLength(text);
    const int left = roundHalfEven(r + r * std::cos(a));
    const int top = roundHalfEven(r + r * std::sin(a) - 15);
    const int right = roundHalfEven(r + r * std::cos(a) + 8.0 * length + 8);
    const int bottom = roundHalfEven(r + r * std::sin(a) + 15);
    return QRect(left, top, right - left, bottom - top);
}

// ---------------------------------------------------------------- table nodes

void DataFlowChart::BuildTableNodes(QStringList names)
{
    tables_.BeginUpdate();
    tables_.Clear();
    // The sorted position becomes the index on the circle, so the order must be final before the
    // first box is placed.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (int i = 0; i < names.size(); ++i) {
        TGraphNode* node = tables_.InsertNode(CircleBox(i, int(names.size()), names[i]),
                                              QStringLiteral("TRectangularNode"));
        // Dotted means not used yet. MarkUsed turns it solid, and SetIntermediateTablesVisible
        // picks out the boxes that are still dotted.
        node->Pen.Style = psDot;
        node->Text = names[i];
    }
    tables_.EndUpdate();
}

// The first use makes the border solid; each later one thickens it by 1 and widens the box by 1 on
// every side. With `growFirstUse` false, three uses add 2 to the pen width and 4 to the box's
// width and height.
void DataFlowChart::MarkUsed(TGraphNode* node, bool growFirstUse)
{
    // Null is accepted so that the result of FindTableNode can be passed straight in.
    if (!node)
        return;
    const bool wasSolid = node->Pen.Style == psSolid;
    if (!wasSolid)
        node->Pen.Style = psSolid;
    else
        node->Pen.Width += 1;
    if (wasSolid || growFirstUse)
        node->SetBounds(node->Left - 1, node->Top - 1, node->Width + 2, node->Height + 2);
    else
        node->Changed();
}

// ---------------------------------------------------------------- statements

void DataFlowChart::addOrCount(TGraphNode* from, TGraphNode* to, const QString& statement, bool appendHint)
{
    // The link's text is its counter: a second statement between the same two tables turns "1"
    // into "2" instead of drawing another line. Without `appendHint` the hint keeps the first
    // statement only.
    if (TGraphLink* link = FindLinkTo(from, to, psSolid)) {
        link->Text = QString::number(link->Text.toInt() + 1);
        if (appendHint)
            link->Hint += QLatin1Char('\r') + statement;
        link->Changed();
        return;
    }
    TGraphLink* link = tables_.InsertLink(from, to);
    link->Pen.Style = psSolid;
    link->Text = QStringLiteral("1");
    link->Hint = statement;
    link->Changed();
}

void DataFlowChart::markSelectTables(const QString& upper)
{
    ForEachFromTable(upper, [this](const QString& name) { MarkUsed(FindTableNode(tables_, name), false); });
}

// Links the joined table to the updated one, the way the data flows. "UPDATE A INNER JOIN B ON
// ..." loses its first seven characters, gives A as the first word, then B once INNER and JOIN are
// removed, and so the link B to A.
void DataFlowChart::updateJoinRule(const QString& statement, bool appendHint)
{
    const QString u = AsciiUpper(statement.mid(7)).trimmed();
    const QString updated = firstWord(u, true);
    if (updated.isEmpty())
        return;
    QString rest = u.mid(u.indexOf(QLatin1Char(' ')) + 1);
    rest = removeAll(removeAll(rest, QStringLiteral("INNER"), Qt::CaseSensitive), QStringLiteral("JOIN"),
                     Qt::CaseSensitive)
               .trimmed();
    const QString joined = firstWord(rest, false);
    TGraphNode* to = FindTableNode(tables_, updated);
    TGraphNode* from = FindTableNode(tables_, joined);
    if (to && from && to != from)
        addOrCount(from, to, statement, appendHint);
}

// Links the table read to the table filled: "INSERT INTO T (A) SELECT A FROM S" gives S to T.
// `upperTarget` decides whether the target is looked up in upper case or as written.
void DataFlowChart::insertRule(const QString& statement, bool appendHint, bool upperTarget)
{
    QString rest = statement.mid(7);
    if (upperTarget)
        rest = AsciiUpper(rest);
    const QString into = removeAll(rest, QStringLiteral("INTO"), Qt::CaseInsensitive).trimmed();
    // The target's name is taken from the text before the first parenthesis; a statement without
    // one gives no link.
    const int paren = into.indexOf(QLatin1Char('('));
    if (paren < 0)
        return;
    QString target = into.left(paren);
    // When the parenthesis stands on a later line, the name ends at the line break.
    const int cr = target.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        target = target.left(cr);
    target = firstWord(target.trimmed(), false);
    TGraphNode* to = FindTableNode(tables_, target);
    TGraphNode* from = FindTableNode(tables_, TableNameAfterFrom(statement));
    if (to && from && to != from)
        addOrCount(from, to, statement, appendHint);
}

// Sorts a statement by its first seven characters. SELECT marks its tables as used, UPDATE with
// JOIN and INSERT with INTO draw links, and the rest, such as a plain UPDATE, marks the one table
// TableNameOfStatement finds. A branch once chosen is final, even if it draws nothing.
void DataFlowChart::AnalyseNodeStatement(const QString& s)
{
    const QString k = s.left(7).toUpper();
    if (k == QLatin1String("SELECT ")) {
        markSelectTables(AsciiUpper(s));
        return;
    }
    if (k == QLatin1String("UPDATE ") && AsciiUpper(s).contains(QLatin1String("JOIN"))) {
        updateJoinRule(s, true);
        return;
    }
    if (k == QLatin1String("INSERT ") && AsciiUpper(s).contains(QLatin1String("INTO"))) {
        insertRule(s, true, false);
        return;
    }
    MarkUsed(FindTableNode(tables_, TableNameOfStatement(s)), true);
}

void DataFlowChart::AnalyseNodeText(const QString& text)
{
    for (const QString& s : FlowStatements(text))
        AnalyseNodeStatement(s);
}

// Differs from AnalyseNodeStatement in that a rule never marks a box as used: its SELECT becomes a
// dashed link to the table whose fields it fills, and statements of other kinds are ignored.
void DataFlowChart::AnalyseRuleStatement(const QString& s, const FlowSqlRule& rule, const FlowNodeInfo& node)
{
    const QString k = s.left(7).toUpper();
    if (k == QLatin1String("SELECT ")) {
        if (rule.CSQLRepFieldList.trimmed().isEmpty())
            return;
        TGraphNode* from = FindTableNode(tables_, TableNameOfStatement(s));
        TGraphNode* to = FindTableNode(
            tables_, TableNameOfStatement(rule.UsedForTable == kMaster ? node.Statement : rule.UsedForTable));
        if (!from || !to || from == to)
            return;
        // Inserted without looking for an existing link, because the text carries this rule's
        // field list and not a count; two rules between the same tables give two links.
        TGraphLink* link = tables_.InsertLink(from, to);
        link->Pen.Style = psDash;
        link->Text = rule.CSQLRepFieldList;
        link->Hint = to->Text;
        link->Changed();
        return;
    }
    if (k == QLatin1String("UPDATE ") && AsciiUpper(s).contains(QLatin1String("JOIN"))) {
        updateJoinRule(s, false);
        return;
    }
    if (k == QLatin1String("INSERT ") && AsciiUpper(s).contains(QLatin1String("INTO")))
        insertRule(s, true, true);
}

void DataFlowChart::AnalyseRule(const FlowSqlRule& rule, const FlowNodeInfo& node)
{
    // Rules of another type leave no trace in the chart.
    if (rule.CVType != QStringLiteral("计算"))
        return;
    for (const QString& s : FlowStatements(rule.SQLList))
        AnalyseRuleStatement(s, rule, node);
}

// ---------------------------------------------------------------- master/detail

void DataFlowChart::AddMasterDetailLinks(const FlowNodeInfo& node)
{
    for (const FlowDetailTable& d : node.DetailTables) {
        const QString detail = TableNameOfStatement(d.Name);
        // Ends the whole loop, so the order of the detail tables matters: those after the first
        // one without master fields get no link.
        if (d.MasterFields.trimmed().isEmpty())
            break;
        // A detail table that names no master data set is a detail of the
        // master, as its run-time data set is.
        QString master = TableNameOfStatement(d.MasterTable.trimmed().isEmpty() ? kMaster : d.MasterTable);
        if (master == kMaster)
            master = TableNameOfStatement(node.Statement);
        TGraphNode* masterNode = FindTableNode(tables_, master);
        TGraphNode* detailNode = FindTableNode(tables_, detail);
        if (!masterNode || !detailNode)
            break;
        // Skips this table only. Several nodes can name the same pair, which still gets a single
        // dotted link.
        if (masterNode == detailNode || FindLinkTo(detailNode, masterNode, psDot))
            continue;
        TGraphLink* link = tables_.InsertLink(detailNode, masterNode);
        link->Text = d.MasterFields;
        link->Pen.Style = psDot;
        link->BeginStyle = lsDiamond;
        link->Changed();
    }
}

// ---------------------------------------------------------------- one node

void DataFlowChart::ScanNode(const FlowNodeInfo& node)
{
    // The boxes must exist before this runs, since statements are matched to them by name. A
    // detail's name is analysed like a statement, so a bare table name marks its box as used.
    AnalyseNodeText(node.Statement);
    for (const FlowDetailTable& d : node.DetailTables)
        AnalyseNodeText(d.Name);
    // Procedures, those of the detail tables included, count only for a node that has a table
    // name.
    if (!node.TableName.trimmed().isEmpty()) {
        for (const QString& proc : node.Procedures)
            AnalyseNodeText(proc);
        for (const FlowDetailTable& d : node.DetailTables)
            for (const QString& proc : d.Procedures)
                AnalyseNodeText(proc);
    }
    for (const FlowSqlRule& rule : node.SqlRules)
        AnalyseRule(rule, node);
    AddMasterDetailLinks(node);
    AddInputWindowLinks(node);
}

// ---------------------------------------------------------------- check boxes

void SetFlowLinksVisible(TSimpleGraphDoc& chart, TPenStyle kind, bool visible)
{
    chart.BeginUpdate();
    for (int i = 0; i < chart.ObjectCount(); ++i) {
        TGraphLink* l = chart.Objects(i)->AsLink();
        if (!l || l->Pen.Style != kind)
            continue;
        // A link with a hidden box at either end keeps its state, so switching a kind on does not
        // draw lines to boxes that are not shown.
        if (l->Source() && l->Target() && l->Source()->Visible && l->Target()->Visible && l->Visible != visible) {
            l->Visible = visible;
            l->Changed();
        }
    }
    chart.EndUpdate();
}

void SetIntermediateTablesVisible(TSimpleGraphDoc& chart, bool visible,
                                  const std::function<bool(TPenStyle)>& kindVisible)
{
    chart.BeginUpdate();
    for (int i = 0; i < chart.ObjectCount(); ++i) {
        TGraphNode* n = chart.Objects(i)->AsNode();
        if (!n || n->Pen.Style != psDot)
            continue;
        n->Visible = visible;
        n->Changed();
        for (int j = 0; j < chart.ObjectCount(); ++j) {
            TGraphLink* l = chart.Objects(j)->AsLink();
            if (!l || (l->Source() != n && l->Target() != n))
                continue;
            // Showing the boxes again brings back only the links whose own kind is switched on.
            l->Visible = visible && kindVisible(l->Pen.Style);
            l->Changed();
        }
    }
    chart.EndUpdate();
}

// ---------------------------------------------------------------- generation

namespace {

// Scans the descendants, each before its own children; the item itself is left to the caller.
// Image indexes from 8 up are input windows, reports and charts, which are not scanned. The depth
// limit bounds the recursion.
void walkChildren(const FlowTreeItem& item, const std::function<void(const FlowTreeItem&)>& scan, int depth)
{
    if (depth > 200 || item.ImageIndex >= 8)
        return;
    const bool any = std::any_of(item.Children.begin(), item.Children.end(),
                                 [](const FlowTreeItem& c) { return c.ImageIndex < 8; });
    if (!any)
        return;
    for (const FlowTreeItem& child : item.Children) {
        if (child.ImageIndex >= 8)
            continue;
        scan(child);
        walkChildren(child, scan, depth + 1);
    }
}

}  // namespace

// The order is fixed: table boxes first, because scanning looks them up, then the node chart's
// boxes, then the scan, and layout and node links last. A positive `onlyNode` limits the scan to
// that node, while the boxes of all tables and the tree are still built.
void GenerateFlowCharts(FlowChartSource& source, TSimpleGraphDoc& tables, TSimpleGraphDoc& nodes, int onlyNode,
                        const std::function<void(const QString&)>& scanning)
{
    DataFlowChart chart(tables, source);
    tables.BeginUpdate();
    nodes.BeginUpdate();
    chart.BuildTableNodes(source.TableNames());
    const QList<FlowTreeItem> tree = source.TreeItems();
    BuildNodeChartNodes(nodes, tree);
    auto scanId = [&](int id) {
        const FlowNodeInfo info = source.ReadNode(id);
        // A node without data keeps its box in the node chart but gets no hint and adds nothing to
        // the table chart.
        if (!info.HasData)
            return;
        SetNodeChartHint(nodes, info);
        chart.ScanNode(info);
    };
    if (onlyNode > 0) {
        scanId(onlyNode);
    } else {
        const auto scan = [&](const FlowTreeItem& item) {
            if (scanning)
                scanning(item.Text);
            scanId(item.Data);
        };
        for (const FlowTreeItem& top : tree) {
            if (top.ImageIndex >= 8)
                continue;
            scan(top);
            walkChildren(top, scan, 0);
        }
    }
    // Runs after the scan, which has drawn the links and enlarged the boxes used repeatedly.
    // BuildNodeChartLinks also takes the table chart as input, so it needs the scan finished.
    LayoutTableChart(tables);
    BuildNodeChartLinks(nodes, tables);
    LayoutNodeChart(nodes);
    nodes.EndUpdate();
    tables.EndUpdate();
}
