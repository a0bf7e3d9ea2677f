/*
 * Reads the library's node tree, attached objects and group names into a snapshot, turns a
 * snapshot into an HTML page of command links, and encodes the finished lines for the file. Only
 * the reading step touches the database; the later steps work on what it returned. Numeric IDs get
 * one spelling while being read, so the builder can join nodes, parents and objects by plain text
 * comparison. Library text goes through pageText where it is shown and through hrefPart inside an
 * address.
 */
#include "params/web_panel_page.h"

#include "platform/db/ado.h"
#include "platform/text/text.h"

#include <QDir>
#include <QSet>
#include <QUrl>

namespace {

// A text from the library inside the page's HTML: escaped, and a character
// code page 936 cannot hold written as a numeric character reference.
QString pageText(const QString& text)
{
    // Escaping comes first, so the ampersands of the references added below are not escaped
    // themselves.
    const QString escaped = text.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        // A surrogate pair is tested as one character, since neither half stands for one: U+1F600
        // becomes a single reference with the number 128512.
        const int width = escaped.at(i).isHighSurrogate() && i + 1 < escaped.size() ? 2 : 1;
        const QString ch = escaped.mid(i, width);
        i += width - 1;
        // Comparing after the trip to code page 936 and back also catches a character that was
        // replaced by a substitute.
        if (FromGbk(ToGbk(ch)) == ch)
            out += ch;
        else
            out += QStringLiteral("&#%1;").arg(ch.toUcs4().value(0));
    }
    return out;
}

// A variable part of a link's address: percent-encoded, so that no text can
// end the attribute or add markup; the web pane decodes it again.
QString hrefPart(const QString& text)
{
    // The encoded form is pure ASCII, so Latin-1 loses nothing. A colon becomes %3A and cannot be
    // mistaken for the colons that separate a command's fields.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString indent(int depth)
{
    // A top node gets no indent, depth 1 only the wide space, and each further level one bar, so
    // depth 3 has two bars.
    if (depth <= 0)
        return {};
    return QStringLiteral("&#8195") + QStringLiteral("│").repeated(depth - 1);
}

QString branch(int depth) { return depth >= 1 ? QStringLiteral("├") : QString(); }
QString dash(int depth) { return depth >= 1 ? QStringLiteral("-") : QString(); }

QString lead(int depth) { return indent(depth) + branch(depth) + dash(depth); }

// `n` is a node ID: digits only (the snapshot holds no other), so it can
// stand in element names and in the script of the toggle.
QString toggle(const QString& n)
{
    // The script receives both elements by their ids, so the prefixes here must match the DIV id
    // that nodeBlock writes.
    return QStringLiteral("<A href=\"#\" id=\"TreeViewNode") + n +
           QStringLiteral("\" onclick=\"javascript:ToggleDisplay(TreeViewNode") + n + QStringLiteral(",TreeViewNodeDIV") + n +
           QStringLiteral(");\">+◢◣</A>");
}

// A stored ID as the digits of the whole number it holds; empty when it holds
// none (a text, a fraction).
QString wholeNumber(const TField* f)
{
    if (!f || f->IsNull())
        return {};
    bool ok = false;
    // Reparsing gives each number one spelling: 007 with blanks around it becomes 7, while 1.5 and
    // abc give an empty text.
    const qlonglong n = f->AsString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QString();
}

// Remembers which nodes are already on the page, so one builder must serve all top nodes. It holds
// only a reference to the snapshot, which has to outlive it.
class PageBuilder {
public:
    explicit PageBuilder(const WebPanelSnapshot& s) : s_(s) {}

    // The block of a node and everything below it. A node is written once,
    // so a parent chain that loops back cannot recurse without end.
    QString nodeBlock(const WebPanelNode& node, int depth)
    {
        // Marked before the children are visited; marking afterwards would let a loop re-enter
        // this node while its block is still being built.
        written_.insert(node.ID);
        const QString n = pageText(node.ID);
        const QString key = hrefPart(node.ID);
        QString text = QStringLiteral("<nobr>") + lead(depth) + toggle(n) + QStringLiteral("<A href=\"@T:") + key +
                       QStringLiteral(":G\">") + pageText(node.Name) + QStringLiteral("<BR></A></nobr>\n");
        // The block starts hidden, matching the plus sign that toggle writes.
        text += QStringLiteral("<DIV id=\"TreeViewNodeDIV") + n + QStringLiteral("\" style=\"display:none\">");
        objects(text, s_.InputWindows, node.InputTypeID, key, depth, QStringLiteral("【I】"), QStringLiteral("I"));
        objects(text, s_.Reports, node.QuickRepID, key, depth, QStringLiteral("【R】"), QStringLiteral("R"));
        objects(text, s_.Charts, node.DecisionID, key, depth, QStringLiteral("【D】"), QStringLiteral("D"));
        // Scanning the whole list keeps siblings in snapshot order. The written check runs just
        // before each call, because an earlier sibling's block may have added nodes meanwhile.
        for (const WebPanelNode& child : s_.Nodes)
            if (child.ParentID == node.ID && !written_.contains(child.ID))
                text += nodeBlock(child, depth + 1);
        text += QStringLiteral("</DIV>");
        return text;
    }

    bool written(const WebPanelNode& node) const { return written_.contains(node.ID); }

private:
    // Chart entries take the same depth as input windows and reports, so the
    // three kinds line up under their node.
    void objects(QString& text, const QList<WebPanelObject>& list, const QString& owner, const QString& key, int depth,
                 const QString& marker, const QString& kind)
    {
        // Several entries may share one owner key, and all are listed. AutoID tells them apart:
        // input window 12 under node 5 gets the address @T:5:I:12.
        for (const WebPanelObject& o : list)
            if (o.ID == owner)
                text += QStringLiteral("<nobr>") + lead(depth + 1) + marker + QStringLiteral("<A href=\"@T:") + key +
                        QLatin1Char(':') + kind + QLatin1Char(':') + hrefPart(o.AutoID) + QStringLiteral("\">") +
                        pageText(o.Name) + QStringLiteral("<BR></A></nobr>\n");
    }

    const WebPanelSnapshot& s_;
    QSet<QString> written_;
};

void groupSection(QStringList& lines, const QString& heading, const QString& command, const QStringList& groups)
{
    // Without groups the heading is dropped too.
    if (groups.isEmpty())
        return;
    lines << heading;
    for (const QString& g : groups)
        lines << QStringLiteral("<A href=\"") + command + hrefPart(g) + QStringLiteral("\">") + pageText(g) +
                     QStringLiteral("<BR></A>");
}

// The groups of one column, in the order the statement gives them. A row
// without a group offers nothing to run and is left out.
QStringList readGroups(TADOConnection& library, const QString& statement)
{
    TADOQuery q;
    q.setConnection(&library);
    q.SQL.setText(statement);
    q.Open();
    QStringList groups;
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields[0]->IsNull())
            groups << q.Fields[0]->AsString();
    q.Close();
    return groups;
}

// Columns are taken by position, so a statement must select the owner key, the name and the AutoID
// in that order.
QList<WebPanelObject> readObjects(TADOConnection& library, const QString& statement)
{
    TADOQuery q;
    q.setConnection(&library);
    q.SQL.setText(statement);
    q.Open();
    QList<WebPanelObject> out;
    for (q.First(); !q.Eof(); q.Next())
        out << WebPanelObject{wholeNumber(q.Fields[0]), q.Fields[1]->AsString(), wholeNumber(q.Fields[2])};
    q.Close();
    return out;
}

bool hasTable(const QStringList& tables, const QString& name)
{
    for (const QString& t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

WebPanelSnapshot ReadWebPanelSnapshot(TADOConnection& library)
{
    WebPanelSnapshot s;
    {
        TADOQuery q;
        q.setConnection(&library);
        q.SQL.setText(QStringLiteral(
            "SELECT [ID],[ParentID],[Name],[InputTypeID],[QuickRepID],[DecisionID] FROM [Template]"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            // A null ID is dropped silently; only an ID that is present but no whole number is
            // reported in SkippedNodeIDs.
            if (q.Fields[0]->IsNull())
                continue;
            // A hand-made library may hold texts where numbers belong: such a
            // row cannot be named in the page, and is left out and reported.
            const QString id = wholeNumber(q.Fields[0]);
            if (id.isEmpty()) {
                s.SkippedNodeIDs << q.Fields[0]->AsString();
                continue;
            }
            // A null or non-numeric parent becomes an empty text. The node stays in the snapshot,
            // but the page's search for top nodes and children does not match it.
            s.Nodes << WebPanelNode{id, wholeNumber(q.Fields[1]), q.Fields[2]->AsString(), wholeNumber(q.Fields[3]),
                                    wholeNumber(q.Fields[4]), wholeNumber(q.Fields[5])};
        }
    }
    s.InputWindows = readObjects(library, QStringLiteral("SELECT ID,InputTypeName,AutoID From InputType order by ID"));
    s.Reports = readObjects(library, QStringLiteral("SELECT ID,QRName,AutoID From QuickRep order by ID"));
    s.Charts = readObjects(library, QStringLiteral("SELECT ID,DecisionName,AutoID From Decision order by ID"));
    s.OptionGroups = readGroups(library, QStringLiteral("SELECT OptionGroup FROM FieldOption GROUP BY OptionGroup;"));
    // The two exchange tables are optional. Looking them up first avoids a statement that would
    // fail and end the whole read with its exception.
    const QStringList tables = library.TableNames();
    if (hasTable(tables, QStringLiteral("DataExchange")))
        s.ExchangeGroups =
            readGroups(library, QStringLiteral("SELECT ExchangeGroup FROM DataExchange GROUP BY ExchangeGroup;"));
    if (hasTable(tables, QStringLiteral("DataExchangeForClient")))
        s.ClientExchangeGroups = readGroups(
            library, QStringLiteral("SELECT ExchangeGroup FROM DataExchangeForClient GROUP BY ExchangeGroup;"));
    return s;
}

QStringList WebPanelPageLines(const WebPanelSnapshot& s)
{
    // ToggleDisplay treats an empty display style as hidden, like none. The declared charset has
    // to agree with the encoding WebPanelPageBytes produces.
    QStringList lines = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"),
        QStringLiteral("<title>功能调用样本</title>"),
        QStringLiteral("<SCRIPT language=javascript>"),
        QStringLiteral("function ToggleDisplay(oButton, oItems) {"),
        QStringLiteral("    if ((oItems.style.display == \"\") || (oItems.style.display == \"none\")) {"),
        QStringLiteral("        oItems.style.display = \"block\";"),
        QStringLiteral("        oButton.innerText = \"-◥◤\";"),
        QStringLiteral("    }    else {"),
        QStringLiteral("        oItems.style.display = \"none\";"),
        QStringLiteral("        oButton.innerText = \"+◢◣\";"),
        QStringLiteral("    }"),
        QStringLiteral("    return false;"),
        QStringLiteral("}"),
        QStringLiteral("function HideDisplay(oItems) {"),
        QStringLiteral("    oItems.style.display = \"none\";"),
        QStringLiteral("}"),
        QStringLiteral("function ShowDisplay(oItems) {"),
        QStringLiteral("    oItems.style.display = \"block\";"),
        QStringLiteral("}"),
        QStringLiteral("</SCRIPT>"),
        QStringLiteral("</head>"),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("<!--"),
        QStringLiteral("A     {text-decoration:none;}"),
        QStringLiteral("A:hover {color:red;text-decoration:underline;}"),
        QStringLiteral("-->"),
        QStringLiteral("</style>"),
        QStringLiteral("<body link=\"#000000\" vlink=\"#000000\">"),
        QStringLiteral("<font size=\"2\">"),
    };
    lines << QStringLiteral("管理树功能调用:<BR>");
    PageBuilder builder(s);
    // A parent of 0 marks a top node. Its whole subtree becomes one list entry, and a node that no
    // parent chain links to a top node does not appear.
    for (const WebPanelNode& node : s.Nodes)
        if (node.ParentID == QLatin1String("0") && !builder.written(node))
            lines << builder.nodeBlock(node, 0);
    groupSection(lines, QStringLiteral("数据处理调用:<BR>"), QStringLiteral("@F:"), s.OptionGroups);
    groupSection(lines, QStringLiteral("交换功能调用:<BR>"), QStringLiteral("@E:"), s.ExchangeGroups);
    groupSection(lines, QStringLiteral("远程交换功能调用:<BR>"), QStringLiteral("@E:"), s.ClientExchangeGroups);
    lines << QStringLiteral("</font>") << QStringLiteral("</BODY>") << QStringLiteral("</html>");
    return lines;
}

QByteArray WebPanelPageBytes(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += QString(line).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        text += QStringLiteral("\r\n");
    }
    // The numeric references were already made by pageText; library text added to the lines
    // without it would reach this conversion unprotected.
    return ToGbk(text);
}

QString WebPanelPageFileName(const QString& chosen, const QString& folder)
{
    QString name = chosen;
    // The suffix is settled before the folder is joined on, so dots in the folder play no part:
    // panel with D:/lib.v2 gives D:/lib.v2/panel.htm.
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".htm");
    if (QDir::isRelativePath(name))
        name = QDir(folder).filePath(name);
    return name;
}
