/*
 * Writes a folder of linked HTML pages and JPEG pictures about a library's nodes, together with
 * the project and contents files for a CHM help compiler. RunHelpSet asks for the output file,
 * makes the folder, runs HelpSet and writes the index page last. GetHelpNodePages first collects
 * the node ids in scope, because the links on the panel page depend on them, then writes the panel
 * page, the node pages and the common pages. HelpContents and HelpNodeList grow along the way and
 * are saved at the end. Pages shared by all nodes are requested by the first node that needs them,
 * guarded by the Done flags.
 */
#include "docs/help_set.h"

#include "core/system_info.h"
#include "params/panel_store.h"
#include "inputwindow/usage_guide.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/shell/shell.h"
#include "platform/text/text.h"
#include "inputwindow/input_window_help.h"
#include "reports/report_blob.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Gives an empty table cell a non-breaking space, so that browsers still draw it with its border.
QString nbsp(const QString& text) { return text.isEmpty() ? QStringLiteral("&nbsp;") : DocHtml(text); }

// Rounds to the nearest integer, a half to the even neighbour.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

// The name is escaped here but local is inserted as it is, so it must already be fit for an
// attribute. Only the tag goes through arg, and the name is joined afterwards, so a percent sign
// in a node name is not taken for a placeholder.
QString sitemapEntry(const char* tag, const QString& name, const QString& local)
{
    return QStringLiteral("<%1><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"").arg(QLatin1String(tag)) +
           DocHtml(name) + QStringLiteral("\"><param name=\"Local\" value=\"") + local + QStringLiteral("\"></OBJECT>");
}

// One shared page: name is its title in the contents tree, local its file, and listText its line
// in the node list. The two texts may differ, as they do for the user rights page. All are UTF-8
// literals and need fromUtf8.
struct CommonPage {
    const char* name;
    const char* local;
    const char* listText;
};
// The order must match the done array in GetHelpNodePages: grid, input window, report, chart.
const CommonPage kCommonPages[] = {
    {"表格界面", "MainFormGrid.html", "表格界面"},
    {"录入窗口", "FormInput.html", "录入窗口"},
    {"打印输出", "FormReport.html", "打印输出"},
    {"信息分析", "FormChart.html", "信息分析"},
};
// The order must match the writers array in GetHelpNodePages, which pairs the two by index.
const CommonPage kFixedPages[] = {
    {"数据备份和恢复", "FormBakAndRes.html", "数据备份和恢复"},
    {"权限设置", "FormUsersPower.html", "用户权限设置"},
    {"信息库压缩", "QelPack.html", "信息库压缩"},
    {"操作日志", "FormUsersLogs.html", "日志查看器"},
    {"与EXCEL文件交换数据", "FormGridAndExcel.html", "与EXCEL文件交换数据"},
};

// Returns the style sheet and then opens the dev_list block, so it has to come first in
// HelpNodeList. The items added later fall inside that block and take its styles.
QString nodeListStyle()
{
    const QString tab = QStringLiteral("\t");
    return QStringLiteral("<style title=\"text/css\"><!--/*产品教程相关*/div,ul,li,span{ LIST-STYLE-TYPE:none; padding:0px; "
                          "margin:0px;}.dev_list{overflow:auto; height:213px; width:100%; text-align:left; "
                          "background:#fff url(images/yeshelp.gif) no-repeat center 106px;}") +
           QStringLiteral(".dev_list li{text-algin:left; background:url(images/pro_line.gif) repeat-x; width:350px;}"
                          ".dev_list li a{") +
           tab + QStringLiteral("margin:0px 0px 10px 0px;") + tab + QStringLiteral("line-height:23px;") + tab +
           QStringLiteral("background:url(images/dev_rightbg.gif) no-repeat right center;display:block;") + tab +
           QStringLiteral("display:block;") + tab + QStringLiteral("width:330px;}") + QStringLiteral("a {") + tab +
           QStringLiteral("font-size: 12px;}a:link {") + tab + QStringLiteral("text-decoration: none;") + tab +
           QStringLiteral("color: #1F3A87;}a:visited {") + tab + QStringLiteral("text-decoration: none;") + tab +
           QStringLiteral("color: #1F3A87;}a:hover {") + tab + QStringLiteral("text-decoration: underline;") + tab +
           QStringLiteral("color: #BC2931;}") + QStringLiteral("a:active {") + tab +
           QStringLiteral("text-decoration: none;}body {") + tab + QStringLiteral("margin-left: 0px;") + tab +
           QStringLiteral("margin-top: 1px;}--></style><div class=\"dev_list\">");
}

// "field=expression" lines of a calculation rule list, as the notes word them.
QString calculationList(const QStringList& lines)
{
    // Each rule is numbered from 1, as in "(1).", and ends with a line break.
    QString out;
    int j = 0;
    for (const QString& line : lines) {
        ++j;
        out += QLatin1Char('(') + QString::number(j) + QStringLiteral(").");
        // Splits at the first equals sign, so an expression may itself contain one. For "A=B*C"
        // the expression "B*C" is passed first and the field "A" second. A line without an equals
        // sign is printed as plain text.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            out += DocHtml(line) + QStringLiteral(".<br>");
        else
            out += ExeFunctionStr(line.mid(eq + 1), line.left(eq)) + QStringLiteral("。<br>");
    }
    return out;
}

// Splits a stored memo into lines, accepting both line ends. Blank lines at the end are dropped
// and those in between stay. An empty text gives an empty list, because the single empty line from
// split is removed too.
QStringList memoLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

// Turns any text into a usable file name. Control characters and those Windows forbids become
// underscores, so "A/B:1" gives "A_B_1". The replacing comes before the trimming, so a tab at the
// end becomes an underscore and is not trimmed away.
QString HelpFileName(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    // Names such as "." and ".." stand for folders, so a name of dots alone is replaced by an
    // underscore, as is an empty one.
    bool dotsOnly = true;
    for (const QChar c : out)
        dotsOnly = dotsOnly && c == QLatin1Char('.');
    if (out.isEmpty() || dotsOnly)
        return QStringLiteral("_");
    return out;
}

// Divides the columns of a sample table into blocks placed below one another, aiming at about 80
// characters of field names in a block. Each pair holds the first and last field index, both
// included. No fields give no blocks.
QList<QPair<int, int>> HelpSampleBlocks(const QStringList& fieldNames)
{
    QList<QPair<int, int>> blocks;
    const int n = int(fieldNames.size());
    if (n == 0)
        return blocks;
    int total = 0;
    for (const QString& name : fieldNames)
        total += int(name.size());
    // Ten names of 16 characters total 160, so b is 2 and c is 3. Then f is 10 / 3 rounded to 3,
    // and since 3 * 3 is below 10, c becomes 4. The loop below gives the blocks 0-2, 3-5 and 6-9.
    const int b = roundHalfEven(total / 80.0);
    int c = b + 1;
    const int f = roundHalfEven(double(n) / c);
    if (c * f < n)
        c = b + 2;
    int next = 0;
    for (int k = 1; k <= c && next < n; ++k) {
        const int start = (k - 1) * f;
        int end = k * f - 1;
        // When at most one field would be left over, this block takes it, so no block of a single
        // leftover column follows. When f was rounded to 0, end lies before start and the block
        // takes all remaining fields. Two names totalling 320 characters end up as one block this
        // way.
        if (n - end <= 2 || end < start)
            end = n - 1;
        blocks.append({start, end});
        next = end + 1;
    }
    return blocks;
}

// Draws on the caller's image in place, with thin red rectangles that are not filled. Without
// outlines the image keeps its format.
void DrawHelpOutlines(QImage& picture, const QList<QRect>& outlines)
{
    if (outlines.isEmpty() || picture.isNull())
        return;
    // QPainter cannot paint on every image format, indexed ones for instance, so anything but the
    // two plain 32-bit formats is converted first.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    for (const QRect& r : outlines)
        p.drawRect(r);
}

// Cuts the white space below the last printed row and leaves a margin of 20 white rows. If the
// last ink is in row 299, the result is 320 rows high. A page that is all white shrinks to the
// margin, and a null page is treated as one white pixel.
QImage TrimReportPicture(const QImage& page)
{
    QImage image = page.isNull() ? QImage(1, 1, QImage::Format_RGB32) : page.convertToFormat(QImage::Format_RGB32);
    if (page.isNull())
        image.fill(Qt::white);
    int rows = image.height();
    auto white = [&image](int y) {
        // RGB32 stores one QRgb per pixel, which allows the cast. The mask drops the top byte,
        // which carries no colour in this format.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                return false;
        return true;
    };
    while (rows > 0 && white(rows - 1))
        --rows;
    QImage out(image.width(), rows + 20, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), image, QRect(0, 0, image.width(), rows));
    return out;
}

// Works out the link of one hot area on a panel picture and returns it as attribute text for the
// area tag, or "#" when there is nothing to link to. The area's name selects a top-level entry of
// the actions tree. Its first child holds a code, where 0 opens a node and 2 another panel, and
// the following children hold the target.
QString GetHelpAreaLink(const TTreeNodes& actions, const QString& areaName, TADOConnection& library,
                        const QList<PanelRow>& panels, const QSet<int>& nodePages)
{
    const TTreeNode* entry = nullptr;
    for (int i = 0; i < actions.TopCount() && !entry; ++i)
        if (actions.TopItem(i)->Text == areaName)
            entry = actions.TopItem(i);
    if (!entry || entry->Count() == 0)
        return QStringLiteral("#");
    bool ok = false;
    const int code = entry->Item(0)->Text.trimmed().toInt(&ok);
    // A code that is not a number raises an error. Nothing in HelpSet catches it, so it ends the
    // whole run.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(entry->Item(0)->Text));
    if (code == 0) {
        if (entry->Count() < 2)
            return QStringLiteral("#");
        bool idOk = false;
        const int nodeId = entry->Item(1)->Text.trimmed().toInt(&idOk);
        // A page that is not part of the set gets no link.
        if (!idOk || !nodePages.contains(nodeId))
            return QStringLiteral("#");
        QString title = QStringLiteral("点击进入对应业务的表格界面");
        // Children 2 and 3 are optional and name an input window, report or chart of the node.
        // They change just the title shown for the link, not its target.
        if (entry->Count() >= 4) {
            const int kind = entry->Item(2)->Text.trimmed().toInt();
            const QString name = entry->Item(3)->Text.trimmed();
            static const char* const tables[3][2] = {
                {"InputType", "InputTypeName"}, {"QuickRep", "QRName"}, {"Decision", "DecisionName"}};
            // Kind 1, 2 or 3 selects a row of the table above. A text that is no number converts
            // to 0 and so keeps the general title. Table and column names cannot be bound as
            // parameters and come from that fixed list, while the id and the name are bound.
            if (kind >= 1 && kind <= 3) {
                TADOQuery q;
                q.setConnection(&library);
                q.setLockType(ltReadOnly);
                q.SQL.setText(QStringLiteral("SELECT [AutoID] FROM [%1] WHERE [ID]=:ID AND [%2]=:N")
                                  .arg(QLatin1String(tables[kind - 1][0]), QLatin1String(tables[kind - 1][1])));
                q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(nodeId);
                q.Parameters.ParamByName(QStringLiteral("N"))->setValue(name);
                q.Open();
                // The name goes into the title only if the node really has an object of that name.
                // Otherwise the general title stays.
                if (!q.IsEmpty() && !q.Fields[0]->IsNull())
                    title = QStringLiteral("点击进入[") + DocHtml(name) + QStringLiteral("]业务");
            }
        }
        // Starts with a space because the caller appends it straight after the coords attribute.
        return QStringLiteral(" href=\"Node%1.html\" title=\"").arg(nodeId) + title + QLatin1Char('"');
    }
    if (code == 2) {
        if (entry->Count() < 2)
            return QStringLiteral("#");
        const QString name = entry->Item(1)->Text;
        // All panels share one page, so the link is an anchor in it. The "PP" plus AutoID must
        // match the anchors written by MadeHelpPanelPage. Names are compared exactly, and the
        // first match wins.
        for (const PanelRow& row : panels)
            if (row.Name == name)
                return QStringLiteral(" href=\"#PP%1\" title=\"点击进入[").arg(row.AutoID) + DocHtml(name) +
                       QStringLiteral("]导航面板\"");
    }
    return QStringLiteral("#");
}

// ---------------------------------------------------------------- run

HelpSet::HelpSet(DocReadSession& session, HelpPictures& pictures, QString basePath, QString folderName, QString title,
                 QString rights)
    : HelpTitle(std::move(title)), HelpFolderName(std::move(folderName)), HelpBasePath(std::move(basePath)),
      session_(session), pictures_(pictures), rights_(std::move(rights))
{
    // The closing slash is added if missing, so that folder and file names can simply be appended.
    if (!HelpBasePath.endsWith(QLatin1Char('/')))
        HelpBasePath += QLatin1Char('/');
    // The title may hold characters not allowed in file names. This cleaned form names the project
    // file and the compiled help, while HelpTitle itself stays as shown to the reader.
    helpTitleFile_ = HelpFileName(HelpTitle);
}

void HelpSet::writePage(const QString& fileName, const QString& text)
{
    QString t = text;
    // All line ends are first reduced to a single LF and then widened to CRLF. Widening directly
    // would turn an existing CRLF into CR CR LF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), kCrLf);
    WriteDocFile(Folder() + fileName, EncodeDocPage(t));
    // A file that is written twice is listed once.
    if (!written_.contains(fileName))
        written_ << fileName;
}

void HelpSet::savePicture(const QString& name, const QImage& picture)
{
    const QString fileName = name + QStringLiteral(".jpg");
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write does
    // not leave a half-written picture under the final name. The name is used as given and must
    // already be a valid file name.
    QSaveFile file(Folder() + fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("文件“%1”不能写入：%2").arg(Folder() + fileName, file.errorString()));
    QImageWriter writer(&file, "jpg");
    writer.setQuality(80);
    // A missing picture is saved as one white pixel, so that the img tag on the page still finds
    // its file.
    QImage image = picture.isNull() ? QImage(1, 1, QImage::Format_RGB32) : picture;
    if (picture.isNull())
        image.fill(Qt::white);
    // The picture is converted to RGB32 because JPEG has no transparency. The commit is tried only
    // after the write has succeeded.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)) || !file.commit())
        throw EInOutError(QStringLiteral("文件“%1”不能写入：%2").arg(Folder() + fileName, writer.errorString()));
    if (!written_.contains(fileName))
        written_ << fileName;
}

QString HelpSet::GetRightsInfo() const
{
    // A rights text of blanks alone counts as none, and the page head then ends with an empty
    // line.
    if (rights_.trimmed().isEmpty())
        return QString();
    return QStringLiteral("<table width=\"100%\" cellpadding=\"4\"><tr><td>") + DocHtmlBr(rights_) +
           QStringLiteral("</td></tr></table>");
}

// Returns everything up to and including the opened body, so the caller must close body and html
// itself. The title is expected as plain text and escaped here. The head declares gb2312, so the
// bytes written for the page have to agree with that.
QString HelpSet::GetHelpPageHead(const QString& title) const
{
    const QString t = DocHtml(title);
    const QString four = QStringLiteral("    ");
    const QString tab2 = QStringLiteral("\t  ");
    const QString tab = QStringLiteral("\t");
    const QStringList lines = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head><meta "
                       "http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"),
        QStringLiteral("<meta NAME=\"keywords\" CONTENT=\"管理软件,") + t + QStringLiteral(",使用帮助文档\">"),
        QStringLiteral("<title>") + t + QStringLiteral("</title>"),
        QStringLiteral("<style type=\"text/css\">"),
        QStringLiteral("<!--"),
        QStringLiteral(".table_border{"),
        four + QStringLiteral("border: solid 1px #B4B4B4;"),
        four + QStringLiteral("border-collapse: collapse;"),
        tab2 + QStringLiteral("font-size: 12px;"),
        four + QStringLiteral("line-height:16px;"),
        QStringLiteral("}"),
        QStringLiteral(".table_border tr th{"),
        four + QStringLiteral("height:27px;"),
        four + QStringLiteral("border: solid 1px #B4B4B4;"),
        QStringLiteral("}"),
        QStringLiteral(".table_border tr td{"),
        four + QStringLiteral("height:25px;"),
        four + QStringLiteral("border: solid 1px #B4B4B4;"),
        QStringLiteral("}"),
        QStringLiteral(".table_caption{"),
        four + QStringLiteral("width:100%;"),
        tab2 + QStringLiteral("font-size: 14px;"),
        four + QStringLiteral("line-height:25px;"),
        QStringLiteral("}"),
        QStringLiteral(".table_caption  tr th{"),
        four + QStringLiteral("padding-left:4px;"),
        four + QStringLiteral("height:27px;"),
        four + QStringLiteral("border: solid 1px #B4B4B4;"),
        QStringLiteral("}"),
        QStringLiteral(".table_caption tr td{"),
        four + QStringLiteral("background-color:#CCCCCC;"),
        four + QStringLiteral("height:25px;"),
        four + QStringLiteral("padding:4px;"),
        four + QStringLiteral("border: solid 1px #B4B4B4;"),
        QString(),
        QStringLiteral("}"),
        QStringLiteral("body {"),
        tab + QStringLiteral("margin-left: 20px;"),
        tab2 + QStringLiteral("font-size: 14px;"),
        four + QStringLiteral("line-height:25px;"),
        QStringLiteral("}"),
        QStringLiteral("--></style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        GetRightsInfo(),
    };
    return lines.join(kCrLf);
}

// Builds one line of a page: a picture if given, then the text. Text is inserted as markup, so
// callers escape it where needed. A null pointer means no picture, but a pointer to a null image
// still saves and shows a blank one.
QString HelpSet::GetHelpImageLine(const QImage* picture, const QString& PictureName, bool Bold, const QString& Text)
{
    QString line;
    if (picture) {
        // The same cleaned name is used for the file and for the src attribute, so the two cannot
        // drift apart.
        const QString name = HelpFileName(PictureName);
        savePicture(name, *picture);
        line = QStringLiteral("<img src=\"") + name + QStringLiteral(".jpg\"  alt=\"") + DocHtml(HelpTitle) +
               QStringLiteral("_界面\" border=\"1\">");
    }
    line += Bold ? QStringLiteral("<strong>") + Text + QStringLiteral("</strong>") : Text;
    return line + QStringLiteral("<br>");
}

void HelpSet::MadeHelpProjectFile()
{
    // Operation.hhc and PpFile.html are the names under which GetHelpNodePages and
    // MadeHelpPanelPage write those files, so a change there must be made here too.
    const QStringList lines = {
        QStringLiteral("[OPTIONS]"),
        QStringLiteral("Compatibility=1.1 or later"),
        QStringLiteral("Compiled file=") + helpTitleFile_ + QStringLiteral(".chm"),
        QStringLiteral("Contents file=Operation.hhc"),
        QStringLiteral("Default topic=PpFile.html"),
        QStringLiteral("Display compile progress=No"),
        QStringLiteral("Language=0x804 中文(中国)"),
        QStringLiteral("Title=") + HelpTitle + QStringLiteral("帮助"),
    };
    writePage(helpTitleFile_ + QStringLiteral(".hhp"), lines.join(kCrLf) + kCrLf);
}

// The link opens in the frame named "right", beside the list. The text is escaped, the address is
// not.
QString HelpSet::nodeListLine(const QString& local, const QString& text) const
{
    return QStringLiteral("<li><a href=\"") + local + QStringLiteral("\" target=\"right\">") + DocHtml(text) +
           QStringLiteral("</a></li>");
}

// The title goes in as markup, so plain text has to be escaped by the caller.
QString HelpSet::caption(const QString& title) const
{
    return QStringLiteral("<table  class=\"table_caption\"> <tr>    <td><h3>【") + title +
           QStringLiteral("】</h3></td>  </tr></table><br>");
}

QString HelpSet::detailCaption(const DocNode& node, const QString& table) const
{
    // The master table has no entry among the detail tables, so its fixed name serves as its
    // caption. The result is plain text, which the callers escape.
    if (table == kMasterTableName)
        return kMasterTableName;
    return node.details().GetCurDetailTablesPageCaption(table);
}

void HelpSet::appendNode(const DocTreeItem& item)
{
    // The same file name goes into both lists. It must match the one used by WriteNodePage and by
    // the links in GetHelpAreaLink.
    const QString local = QStringLiteral("Node%1.html").arg(item.id);
    HelpNodeList += nodeListLine(local, item.text);
    HelpContents += sitemapEntry("li", item.text, local);
}

void HelpSet::walkChildren(const DocTreeItem& item)
{
    // Each level makes its own nested list. A node's entry is added before its children are
    // walked, so the inner list directly follows the entry it belongs to.
    HelpContents += QStringLiteral("<ul>");
    for (const DocTreeItem& c : item.children) {
        // A child that is no information node is skipped together with everything below it. The
        // collect function in GetHelpNodePages leaves out the same nodes.
        if (!c.isInformationNode())
            continue;
        WriteNodePage(c, true);
        appendNode(c);
        if (c.hasInformationChildren())
            walkChildren(c);
    }
    HelpContents += QStringLiteral("</ul>");
}

// Writes the whole set, either for the complete tree or for one node. The returned text is empty,
// so the index page shows just its closing message.
QString HelpSet::GetHelpNodePages(bool wholeTree, const QList<DocTreeItem>& tree, const DocTreeItem* current)
{
    // The flags are cleared so that the shared pages are requested again in this run.
    GridPageDone = InputPageDone = ReportPageDone = ChartPageDone = false;
    nodesInScope_.clear();
    // Gathers the ids that will get a page. This has to be finished before MadeHelpPanelPage,
    // which turns links to any other node into "#".
    std::function<void(const DocTreeItem&)> collect = [&](const DocTreeItem& item) {
        nodesInScope_.insert(item.id);
        if (wholeTree)
            for (const DocTreeItem& c : item.children)
                if (c.isInformationNode())
                    collect(c);
    };
    // For a single node, the current one is used, or the first of the tree when none is current.
    // With an empty tree nothing is collected and no node page is written.
    if (wholeTree)
        for (const DocTreeItem& item : tree)
            collect(item);
    else if (const DocTreeItem* node = current ? current : (tree.isEmpty() ? nullptr : &tree.first()))
        collect(*node);
    MadeHelpProjectFile();
    HelpContents = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\"><HTML><HEAD><meta name=\"GENERATOR\" "
                                  "content=\"Microsoft&reg; HTML Help Workshop 4.1\"><!-- Sitemap 1.0 --></HEAD><BODY>");
    HelpNodeList = nodeListStyle();
    MadeHelpPanelPage();
    // MadeHelpPanelPage returns without a page when the library has no panels, so the heading gets
    // its link only if the file is there.
    if (QFileInfo::exists(Folder() + QStringLiteral("PpFile.html")))
        HelpContents += QStringLiteral("<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"业务明细\">"
                                       "<param name=\"Local\" value=\"PpFile.html\"></OBJECT><UL>");
    else
        HelpContents += QStringLiteral("<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"业务明细\">"
                                       "</OBJECT><UL>");
    // Top-level items are written without the information node test, and collect includes them in
    // the same way.
    if (wholeTree) {
        for (const DocTreeItem& item : tree) {
            WriteNodePage(item, true);
            appendNode(item);
            if (item.hasInformationChildren())
                walkChildren(item);
        }
    } else {
        // Must choose the same node as the collecting step above, or the links on the panel page
        // would not fit the page written here.
        const DocTreeItem* node = current ? current : (tree.isEmpty() ? nullptr : &tree.first());
        if (node) {
            // The list of sub-functions is switched off because the child nodes get no page in
            // this mode and their links would lead nowhere.
            WriteNodePage(*node, false);
            appendNode(*node);
        }
    }
    HelpContents += QStringLiteral("</UL>");
    HelpContents += QStringLiteral("</UL><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"常用界面\">"
                                   "</OBJECT><UL>");
    // Read after the node pages, since writing those is what calls for the shared pages. A set
    // whose nodes have no charts gets no chart entry.
    const bool done[4] = {GridPageDone, InputPageDone, ReportPageDone, ChartPageDone};
    for (int i = 0; i < 4; ++i) {
        if (!done[i])
            continue;
        const CommonPage& p = kCommonPages[i];
        HelpContents += sitemapEntry("LI", QString::fromUtf8(p.name), QString::fromUtf8(p.local));
        HelpNodeList += nodeListLine(QString::fromUtf8(p.local), QString::fromUtf8(p.listText));
    }
    HelpContents += QStringLiteral("</UL></UL>");
    HelpContents += QStringLiteral("<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"常用功能\">"
                                   "</OBJECT><UL>");
    // These pages do not depend on any node and are written in every run. Entry i belongs to
    // kFixedPages[i].
    const std::function<void()> writers[5] = {[this] { MadeHelpBakAndResPage(); }, [this] { MadeHelpUsersPowerPage(); },
                                              [this] { MadeHelpCompactPage(); }, [this] { MadeHelpUsersLogsPage(); },
                                              [this] { MadeHelpGridAndExcelPage(); }};
    for (int i = 0; i < 5; ++i) {
        writers[i]();
        const CommonPage& p = kFixedPages[i];
        HelpContents += sitemapEntry("LI", QString::fromUtf8(p.name), QString::fromUtf8(p.local));
        HelpNodeList += nodeListLine(QString::fromUtf8(p.local), QString::fromUtf8(p.listText));
    }
    HelpContents += QStringLiteral("</UL>");
    // Both lists are saved here, once the last entry has been added.
    writePage(QStringLiteral("NodeList.html"), HelpNodeList);
    HelpContents += QStringLiteral("</UL></BODY></HTML>");
    writePage(QStringLiteral("Operation.hhc"), HelpContents);
    return QString();
}

QString HelpSet::IndexPage(const QString& nodePagesText) const
{
    // The node text goes in as markup and is not escaped.
    return GetHelpPageHead(HelpTitle) + kCrLf + kCrLf + nodePagesText + QStringLiteral("帮助文档已经生成完毕！") + kCrLf +
           QStringLiteral("</body></html>") + kCrLf;
}

// ---------------------------------------------------------------- node pages

void HelpSet::WriteNodePage(const DocTreeItem& item, bool withSubFunctions)
{
    // Progress is reported before the node is read, so the name shown is the one being worked on.
    if (OnProgress)
        OnProgress(item.text);
    // The node is read with its sample rows, which the data tables of the page need, and released
    // when the page is written.
    const std::unique_ptr<DocNode> node = DocNode::Read(session_, item.id, item.text, DocNode::WithSamples);
    QString body = QStringLiteral("<table  class=\"table_caption\"><tr><td><h3>【") + DocHtml(item.text);
    const QString hint = node->hintText().trimmed();
    if (!hint.isEmpty())
        body += QStringLiteral("】</h3><strong>说明:</strong>") + DocHtmlBr(hint);
    else
        body += QStringLiteral("】</h3>");
    body += QStringLiteral("</td></tr></table>");
    // A node without master fields has no table to describe. Its page then holds just the title,
    // the hint and perhaps the sub-functions.
    if (node->masterFields) {
        body += GetHelpGridInfo(*node);
        body += GetHelpInputInfo(*node);
        body += GetHelpQreport(*node);
        body += GetHelpChart(*node);
    }
    // Lists the direct children that are information nodes, the ones for which walkChildren writes
    // a page.
    if (withSubFunctions && item.hasInformationChildren()) {
        body += QStringLiteral("<br>当前功能包含如下子功能:<ol>");
        for (const DocTreeItem& c : item.children)
            if (c.isInformationNode())
                body += QStringLiteral("<li><a href=\"Node%1.html\">").arg(c.id) + DocHtml(c.text) +
                        QStringLiteral("</a></li>");
        body += QStringLiteral("</ol>");
    }
    writePage(QStringLiteral("Node%1.html").arg(item.id),
              GetHelpPageHead(HelpTitle + QLatin1Char('_') + item.text) + kCrLf + kCrLf + body + kCrLf +
                  QStringLiteral("</body></html>") + kCrLf);
}

QString HelpSet::GetHelpGridInfo(const DocNode& node)
{
    // The shared page about the grid is made from the first node that gets here and is linked from
    // all such nodes.
    if (!GridPageDone)
        MadeHelpGridPage(node);
    return QStringLiteral("<table  class=\"table_caption\"><tr><td><strong>表格界面：</strong>在<a href=\"MainFormGrid.html\">"
                          "表格界面</a>，信息内容以表格的形式显示，当前功能包含如下信息内容(所含示例数据皆为虚构,如有雷同,纯属巧合):"
                          "</td></tr></table>") +
           GetHelpSampleData(node) + GetHelpProcInfo(node);
}

namespace {

QString sampleTables(const QList<DocField>& fields, const QList<QStringList>& rows)
{
    QStringList names;
    for (const DocField& f : fields)
        names << f.name;
    // The blocks are worked out from the field names alone, so long values in the rows do not
    // change the division.
    const QList<QPair<int, int>> blocks = HelpSampleBlocks(names);
    QString out;
    for (int b = 0; b < blocks.size(); ++b) {
        const auto [first, last] = blocks[b];
        out += QStringLiteral("<table  class=\"table_border\"><tr bgcolor=\"#CCCCCC\">");
        for (int i = first; i <= last; ++i)
            out += QStringLiteral("<td nowrap>") + DocHtml(names[i]) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>");
        // At most four rows are shown. Without data, one row without values stands in, so the
        // reader still sees a table below the headings.
        const QList<QStringList> shown = rows.isEmpty() ? QList<QStringList>{QStringList()} : rows.mid(0, 4);
        for (const QStringList& row : shown) {
            out += QStringLiteral("<tr>");
            for (int i = first; i <= last; ++i) {
                const bool binary = IsBlobFieldType(fields[i].type);
                out += QStringLiteral("<td>") + (binary ? QStringLiteral("&nbsp;") : nbsp(row.value(i))) +
                       QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>");
        }
        // Every block but the last is followed by a note that the table continues.
        out += b + 1 < blocks.size() ? QStringLiteral("</table>(续表)<br>") : QStringLiteral("</table><br>");
    }
    return out;
}

}  // namespace

QString HelpSet::GetHelpSampleData(const DocNode& node) const
{
    if (!node.hasTable() || !node.masterFields)
        return QString();
    const DetailTableTree d = node.details();
    // The master table gets its own heading only if there are detail tables to tell it apart from.
    QString out = d.GetCurDetailTablesCount() == 0 ? QStringLiteral("<br>") : QStringLiteral("<strong>[(主表)]</strong><br>");
    out += sampleTables(*node.masterFields, node.masterRows);
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString t = d.GetCurDetailTablesName(i);
        out += QStringLiteral("<strong>[") + DocHtml(d.GetCurDetailTablesPageCaption(t)) + QStringLiteral("]</strong><br>");
        // A detail table whose fields were not read keeps its heading but shows no table.
        if (node.detailFields.contains(t))
            out += sampleTables(node.detailFields.value(t), node.detailRows.value(t));
    }
    return out;
}

// Writes the numbered notes on calculated fields, checks and SQL rules. Wording that names a table
// is used where the node has detail tables, and left out where the master table is the only one.
QString HelpSet::GetHelpProcInfo(const DocNode& node) const
{
    const DetailTableTree d = node.details();
    const bool details = d.GetCurDetailTablesCount() > 0;
    int number = 0;
    QString items;
    // The number goes up only when a note is really written, so skipped rules leave no gaps.
    auto item = [&](const QString& text) { items += QString::number(++number) + text; };
    if (node.hasTable()) {
        // Calculation rules are put into words line by line, while the check rules further down
        // are printed as they are stored.
        const QString recC = node.value(QStringLiteral("RecC"));
        if (!recC.isEmpty())
            item((details ? QStringLiteral(".主表自动计算的字段:<br>") : QStringLiteral(".自动计算的字段:<br>")) +
                 calculationList(memoLines(recC)));
        const QString recV = node.value(QStringLiteral("RecV"));
        if (!recV.isEmpty())
            item((details ? QStringLiteral(".主表需要满足的验证关系:<br>") : QStringLiteral(".需要满足的验证关系:<br>")) +
                 DocHtmlBr(recV));
        for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
            const QString t = d.GetCurDetailTablesName(i);
            const QString caption = DocHtml(d.GetCurDetailTablesPageCaption(t));
            // The rules of a detail table are kept in the detail tree, one string each, unlike the
            // master's rules, which are memo texts of the node.
            QStringList rc, rv;
            for (int j = 0; j < d.GetCurDetailTablesRCCount(t); ++j)
                rc << d.GetCurDetailTablesRCString(t, j);
            for (int j = 0; j < d.GetCurDetailTablesRVCount(t); ++j)
                rv << d.GetCurDetailTablesRVString(t, j);
            if (!rc.isEmpty())
                item(QStringLiteral(".“") + caption + QStringLiteral("”自动计算的字段:<br>") + calculationList(rc) +
                     QStringLiteral("<br>"));
            if (!rv.isEmpty()) {
                QString rules;
                for (const QString& r : rv)
                    rules += DocHtml(r) + QStringLiteral("<br>");
                item(QStringLiteral(".“") + caption + QStringLiteral("”需要满足的验证关系:<br>") + rules +
                     QStringLiteral("<br>"));
            }
        }
    }
    const QString careful = QStringLiteral("的提示！请注意保证输入信息的完整性和合法性。<br>");
    for (const DocSqlRule& r : node.sqlRules) {
        const QString touch = DocHtml(detailCaption(node, r.TouchTable));
        const QString used = DocHtml(detailCaption(node, r.UsedForTable));
        // With no detail tables and the master as target, naming the tables would tell the reader
        // nothing, so the shorter wording is chosen.
        const bool masterOnly = !details && r.UsedForTable == kMasterTableName;
        // Rules of any type but "计算" are checks, and the note quotes the message the user may
        // meet. Calculations follow in two forms, with and without a list of target fields.
        if (r.CVType != QStringLiteral("计算")) {
            const QString hint = QStringLiteral("您可能遇到“") + DocHtml(r.VHintText) + QStringLiteral("”") + careful;
            if (!details)
                item(QLatin1Char('.') + DocHtml(r.ExeTache) + hint);
            else
                item(QStringLiteral(".在“") + touch + QStringLiteral("”") + DocHtml(r.ExeTache) + hint);
        } else if (!r.CSQLRepFieldList.trimmed().isEmpty()) {
            // Each line of the list starts with the target field, followed by a hyphen. A line
            // "Total-Sum" gives "[Total]", and a line without a hyphen is taken whole.
            QStringList targets;
            for (const QString& line : memoLines(r.CSQLRepFieldList))
                targets << QLatin1Char('[') + DocHtml(line.section(QLatin1Char('-'), 0, 0)) + QLatin1Char(']');
            const QString f = targets.join(kCrLf);
            if (masterOnly)
                item(QStringLiteral(".字段<strong>") + f + QStringLiteral("</strong>将在") + DocHtml(r.ExeTache) +
                     QStringLiteral("被自动生成。<br>"));
            else
                item(QStringLiteral(".“") + used + QStringLiteral("”的字段<strong>") + f + QStringLiteral("</strong>将在“") +
                     touch + QStringLiteral("”") + DocHtml(r.ExeTache) + QStringLiteral("被自动生成。<br>"));
        } else {
            // Without a list of target fields the note falls back to the name of the calculation.
            const QString run = QStringLiteral("将执行名称为<strong>“") + DocHtml(r.CVName) +
                                QStringLiteral("”</strong>的计算处理,相关的字段值将自动生成。<br>");
            if (masterOnly)
                item(QLatin1Char('.') + DocHtml(r.ExeTache) + run);
            else
                item(QStringLiteral(".在“") + touch + QStringLiteral("”") + DocHtml(r.ExeTache) + run);
        }
    }
    // Returns nothing at all when no rule gave a note, so the heading does not stand alone.
    if (items.isEmpty())
        return QString();
    return QStringLiteral("<strong>信息处理相关说明:</strong><br>") + items + QStringLiteral("<br>");
}

// ---------------------------------------------------------------- input windows, reports, charts

QString HelpSet::GetHelpInputInfo(const DocNode& node)
{
    using Control = HelpPictures::InputControl;
    // For each input window with a design, this gets its pictures, writes the notes on assisted
    // input below them, and outlines the controls concerned before saving.
    QString out;
    for (const DocObjectRow& w : node.inputWindows) {
        if (!w.hasDesign())
            continue;
        const QByteArray design = w.design.toByteArray();
        const QList<HelpPictures::InputPage> pages = pictures_.InputWindowPages(design);
        // The shared page takes the first picture of the first window, before any outlines are
        // drawn on it.
        if (!InputPageDone)
            MadeHelpInputPage(pages.isEmpty() ? QImage() : pages.first().picture);
        out += QStringLiteral("<table class=\"table_caption\"><tr><td><strong>录入窗口：</strong><a href=\"FormInput.html\">"
                              "录入窗口</a>用来做为信息维护更新界面(所含示例数据皆为虚构,如有雷同,纯属巧合)。</td></tr></table>");
        // inputHelp_ is shared state that holds the help entries of one window at a time. It must
        // be loaded before the notes below are built and is cleared when all windows are done.
        inputHelp_.Load(design, node);
        for (int n = 0; n < pages.size(); ++n) {
            const HelpPictures::InputPage& page = pages[n];
            // Window 12 gives inputForm12 without tabs, and inputForm12page0, inputForm12page1 and
            // so on with them. The AutoID keeps the names of different windows apart.
            const QString pictureName = page.tabbed ? QStringLiteral("inputForm%1page%2").arg(w.autoId).arg(n)
                                                    : QStringLiteral("inputForm%1").arg(w.autoId);
            if (page.tabbed) {
                // The first picture already shows the whole panel, so only the later ones, which
                // show a tab alone, get its caption as a heading.
                if (n > 0)
                    out += QStringLiteral("【") + DocHtml(page.caption) + QStringLiteral("】<br>");
                out += QStringLiteral("<img src=\"") + pictureName + QStringLiteral(".jpg\"  alt=\"") + DocHtml(HelpTitle) +
                       QLatin1Char('_') + DocHtml(node.text) + QStringLiteral("信息维护窗口_") + DocHtml(page.caption) +
                       QStringLiteral("\"  border=\"1\"> <br>");
            } else {
                out += QStringLiteral("<img src=\"") + pictureName + QStringLiteral(".jpg\" alt=\"") + DocHtml(HelpTitle) +
                       QLatin1Char('_') + DocHtml(node.text) + QStringLiteral("信息维护窗口\" border=\"1\"><br>");
            }
            // Finds a control by its component name, which is how help entries refer to it. It
            // gives null for an entry whose control is not in the design.
            auto control = [&page](const QString& name) -> const Control* {
                for (const Control& c : page.controls)
                    if (c.name == name)
                        return &c;
                return nullptr;
            };
            // Notes on the helped controls of this picture, outlined in red.
            QString notes;
            // One count runs through the control notes and the grid notes of a picture and starts
            // again at 1 for the next.
            int number = 0;
            QList<QRect> outlines;
            for (const TTreeNode* e : inputHelp_.ControlEntries()) {
                const Control* c = control(e->Text);
                if (!c || c->field.isEmpty())
                    continue;  // a help entry bound to no field
                if (e->Count() < 4) {
                    notes.clear();  // a damaged entry: this picture gets no notes
                    outlines.clear();
                    number = 0;
                    break;
                }
                // The control lies on another tab. It is passed over without using up a number and
                // gets its note with that tab's picture.
                if (!c->onPicture)
                    continue;
                InputHelpNote note;
                note.field = c->field;
                // The fourth child of an entry lists further fields. A field is named in the note
                // only if its own first child holds a text.
                for (int i = 0; i < e->Item(3)->Count(); ++i) {
                    const TTreeNode* r = e->Item(3)->Item(i);
                    if (r->Count() > 0 && !r->Item(0)->Text.isEmpty())
                        note.replaced << r->Text;
                }
                notes += InputHelpNoteText(note, ++number);
                // Leaves one free pixel around the control, since drawRect draws its right and
                // bottom lines one pixel beyond the rectangle. A control at x 10 with width 50
                // covers 10 to 59, and its lines are drawn at 8 and 61.
                outlines << c->place.adjusted(-2, -2, 1, 1);
            }
            // Numbered notes on the grids with input help (grids of the
            // newer kind: on the panel for the first picture, and on the
            // picture's page).
            for (const Control& c : page.controls) {
                if (c.kind != Control::GridEh || !c.onPicture || (n > 0 && c.pageCaption.isEmpty()))
                    continue;
                const QString sentences = inputHelp_.GetInputGridHelpText(c.dataSet);
                if (sentences.isEmpty())
                    continue;
                // A grid on a tab is named after the tab. One on the panel has no tab and is named
                // by the caption of its table.
                const QString where = c.pageCaption.isEmpty() ? detailCaption(node, c.dataSet) : c.pageCaption;
                notes += QString::number(++number) + QStringLiteral(".<strong>“") + DocHtml(where) +
                         QStringLiteral("”表格辅助录入:</strong><br>") + sentences;
            }
            if (!notes.isEmpty())
                out += QStringLiteral("<strong>辅助录入说明:</strong><br>") + notes + QStringLiteral("<br>");
            // Every grid of the panel and of the picture's page with input help, outlined.
            for (const Control& c : page.controls) {
                // Takes in both kinds of grid, unlike the loop above. A grid on the panel passes
                // for every picture, but is outlined only where it can be seen.
                if (c.kind == Control::Edit || (!c.pageCaption.isEmpty() && !c.onPicture))
                    continue;
                const QString sentences = inputHelp_.GetInputGridHelpText(c.dataSet);
                if (sentences.isEmpty())
                    continue;
                out += sentences;
                if (c.onPicture)
                    outlines << c.place;
            }
            // The page list is read-only here, so the outlines go onto a copy. It is saved under
            // the name already used in the img tag above.
            QImage picture = page.picture;
            DrawHelpOutlines(picture, outlines);
            savePicture(pictureName, picture);
        }
    }
    inputHelp_.Clear();
    return out;
}

QString HelpSet::GetHelpQreport(const DocNode& node)
{
    QString out;
    for (const DocObjectRow& r : node.reports) {
        if (!r.hasDesign())
            continue;
        out += QStringLiteral("<table class=\"table_caption\" ><tr><td><strong>报表:</strong><a href=\"FormReport.html\">报表</a>"
                              "实现信息数据的格式化打印输出(所含示例数据皆为虚构,如有雷同,纯属巧合)。</td></tr></table>");
        out += QStringLiteral("<strong>报表名称:</strong>") + DocHtml(r.name) + QLatin1Char(';');
        TQuickRep report;
        const QByteArray blob = r.design.toByteArray();
        // Paper, orientation and report type come from the design and are left out if it cannot be
        // read. The picture is saved either way, so the link below still works.
        if (ReadReportBlob(blob, report.Report())) {
            const TPersistent* page = SubObject<TPersistent>(report.Report(), QStringLiteral("Page"));
            // A report without a Page object is described with paper number 9 and as upright. Of
            // the paper number only the low seven bits count for the name, so 137 is looked up as
            // 9.
            const int paper = page ? GetPropValue(page, QStringLiteral("PaperSize")).toInt() : 9;
            const bool landscape = page && GetPropValue(page, QStringLiteral("Orientation")).toInt() == 1;
            out += QStringLiteral("<strong>纸张类型:</strong>") + DocPaperName(paper & 0x7F) + QLatin1Char(';');
            out += landscape ? QStringLiteral("<strong>纸张放置:</strong>横放;") : QStringLiteral("<strong>纸张放置:</strong>竖放;");
            out += HasBand(report.Report(), TQRBandType::rbDetail) ? QStringLiteral("<strong>报表类型:</strong>多记录报表;")
                                                                   : QStringLiteral("<strong>报表类型:</strong>单记录报表;");
        }
        out += QStringLiteral("<br>");
        // Each report gets its own freshly opened data, which starts at the beginning whatever the
        // previous one did with it. It has to stay alive until the report is drawn.
        const std::unique_ptr<TDataSet> data = node.OpenMasterData(session_, 200);
        const QImage picture = TrimReportPicture(pictures_.ReportLastPage(blob, data.get()));
        const QString name = QStringLiteral("Report%1").arg(r.autoId);
        savePicture(name, picture);
        // Comes after the picture is saved, because the shared page is given the id and the
        // trimmed width of exactly this picture.
        if (!ReportPageDone)
            MadeHelpReportPage(r.autoId, picture.width());
        out += QStringLiteral("<br><img src=\"") + name + QStringLiteral(".jpg\"  alt=\"") + DocHtml(HelpTitle) +
               QLatin1Char('_') + DocHtml(node.text) + QStringLiteral("报表_") + DocHtml(r.name) +
               QStringLiteral("\" border=\"1\" >");
    }
    return out;
}

QString HelpSet::GetHelpChart(const DocNode& node)
{
    QString out;
    for (const DocObjectRow& c : node.charts) {
        if (!c.hasDesign())
            continue;
        out += QStringLiteral("<table class=\"table_caption\" ><tr><td><strong>信息分析:</strong><a href=\"FormChart.html\">"
                              "信息分析</a>实现信息数据的分析图形</td></tr></table>");
        out += QStringLiteral("<strong>分析名称:</strong>") + DocHtml(c.name) + QLatin1Char(';');
        const QString name = QStringLiteral("Chart%1").arg(c.autoId);
        // Opened anew for each chart and released at the end of the pass. The library connection
        // is handed over as well for the chart's own use.
        const std::unique_ptr<TDataSet> data = node.OpenMasterData(session_, 200);
        savePicture(name, pictures_.ChartPicture(c, data.get(), session_.library()));
        out += QStringLiteral("<br><img src=\"") + name + QStringLiteral(".jpg\"  alt=\"") + DocHtml(HelpTitle) +
               QLatin1Char('_') + DocHtml(node.text) + QStringLiteral("信息分析_") + DocHtml(c.name) +
               QStringLiteral("\" border=\"1\" >");
        // The first chart drawn becomes the example of the shared page, which is told its AutoID.
        if (!ChartPageDone)
            MadeHelpChartPage(c.autoId);
    }
    return out;
}

// ---------------------------------------------------------------- command panels

void HelpSet::MadeHelpPanelPage()
{
    TADOConnection& library = session_.library();
    // A library without the panel table, or with an empty one, gets no panel page.
    // GetHelpNodePages notices this by the missing file.
    if (!HasPanelPPTable(&library))
        return;
    TADOQuery panels;
    panels.setConnection(&library);
    panels.setLockType(ltReadOnly);
    panels.SQL.setText(QStringLiteral("SELECT * FROM [PanelPP] ORDER BY [AutoID]"));
    panels.Open();
    if (panels.IsEmpty())
        return;
    // All rows are read before any page text is built, since a panel may link to one that comes
    // later in the list.
    QList<PanelRow> rows;
    for (panels.First(); !panels.Eof(); panels.Next())
        rows << CurrentPanelRow(&panels);
    // The start panel first, then the others in table order.
    std::stable_partition(rows.begin(), rows.end(), [](const PanelRow& r) { return r.Main == PanelMainYes(); });
    // The div tag is left open here and is closed by the first panel, whose picture height it
    // needs.
    QString text = GetHelpPageHead(QStringLiteral("操作导航")) + kCrLf + QStringLiteral("请点击导航图标访问不同功能的帮助指南。<br><div");
    bool first = true;
    for (const PanelRow& row : rows) {
        // Each panel is rebuilt from its stored design under a throwaway form, which goes away at
        // the end of the pass.
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        const PanelParts parts = CreatePanelParts(root.get());
        if (row.HasPro)
            ReadPanelBlob(row.Pro, parts);
        const auto* pic = SubObject<TPicture>(parts.Image, QStringLiteral("Picture"));
        const QImage picture = pic ? pic->Image() : QImage();
        // The block is as high as the first picture plus four pixels and hides the rest, so one
        // panel shows at a time and the anchors switch between them. A picture 396 high gives
        // "height:400Px".
        if (first) {
            text += QStringLiteral(" style=\"height:%1Px; overflow:hidden\">").arg(parts.Image->Height() + 4);
            first = false;
        }
        const QString name = QStringLiteral("PPImage%1").arg(row.AutoID);
        // The target of the links that GetHelpAreaLink makes for code 2.
        text += QStringLiteral("<a name=\"PP%1\"></a>").arg(row.AutoID);
        text += QStringLiteral("<img src=\"") + name + QStringLiteral(".jpg\"  alt=\"") + DocHtml(HelpTitle) +
                QLatin1Char('_') + DocHtml(row.Name) + QStringLiteral("\" usemap=\"#") + name + QStringLiteral("\" ><br>");
        text += QStringLiteral("<map name=\"") + name + QStringLiteral("\">");
        for (int i = 0; i < parts.PanelPP->ComponentCount(); ++i) {
            // The hot areas of a panel are its TBevel components. Whatever else lies on it is
            // skipped.
            const auto* bevel = dynamic_cast<const TControl*>(parts.PanelPP->Components(i));
            if (!bevel || bevel->ClassName().compare(QLatin1String("TBevel"), Qt::CaseInsensitive) != 0)
                continue;
            // A bevel is placed on the panel, but map coordinates count from the corner of the
            // picture, so the position of the image is subtracted. A bevel at 120 with width 80
            // and an image at 20 gives x from 100 to 180.
            const int x1 = bevel->Left() - parts.Image->Left();
            const int y1 = bevel->Top() - parts.Image->Top();
            text += QStringLiteral("<area shape=\"rect\" coords=\"%1,%2,%3,%4\"")
                        .arg(x1)
                        .arg(y1)
                        .arg(x1 + bevel->Width())
                        .arg(y1 + bevel->Height()) +
                    GetHelpAreaLink(*parts.TreePanelPro->Items(), bevel->Name(), library, rows, nodesInScope_) + QLatin1Char('>');
        }
        text += QStringLiteral("</map>");
        // A panel without a picture gets one white pixel, so the image and its map still have a
        // file to refer to.
        QImage drawn(qMax(1, picture.width()), qMax(1, picture.height()), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        if (!picture.isNull())
            drawn = picture.convertToFormat(QImage::Format_RGB32);
        savePicture(name, drawn);
    }
    text += QStringLiteral("</div></BODY></HTML>");
    writePage(QStringLiteral("PpFile.html"), text);
}

// ---------------------------------------------------------------- the command

QString RunHelpSet(DocReadSession& session, HelpPictures& pictures, const QString& title, const QString& rights,
                   bool wholeTree, const QList<DocTreeItem>& tree, const DocTreeItem* current,
                   const std::function<void(const QString&)>& progress)
{
    // The suggested name is the library's file name up to its first dot plus "_Help", so
    // "stock.v2.mdb" gives "stock_Help". An empty answer ends the command with an empty result and
    // nothing written.
    const QString path = ChooseDocOutput(
        QStringLiteral("创建系统操作帮助文件"),
        QFileInfo(SystemInfo.LibPath).fileName().section(QLatin1Char('.'), 0, 0) + QStringLiteral("_Help"));
    if (path.isEmpty())
        return QString();
    const QFileInfo chosen(path);
    // The pages go into a folder beside the chosen file, named after it up to the first dot.
    // mkpath also succeeds if the folder is already there, so a set can be written again over an
    // earlier one.
    const QString folderName = chosen.fileName().section(QLatin1Char('.'), 0, 0);
    const QString base = chosen.absolutePath();
    if (folderName.isEmpty() || !QDir(base).mkpath(folderName)) {
        MessageBox(QStringLiteral("帮助文件夹“%1”不能创建！").arg(QDir(base).filePath(folderName)),
                   QStringLiteral("生成系统信息文档"), MB_OK | MB_ICONERROR);
        return QString();
    }
    HelpSet set(session, pictures, base, folderName, title, rights);
    set.OnProgress = progress;
    // The main window is resized for its pictures. Every way out after this point that comes from
    // building the pages must restore it, which is why all exceptions are caught, followed by the
    // restore, and thrown on.
    pictures.PrepareMainWindow();
    QString pagesText;
    try {
        pagesText = set.GetHelpNodePages(wholeTree, tree, current);
    } catch (...) {
        pictures.RestoreMainWindow();
        throw;
    }
    pictures.RestoreMainWindow();
    // The index page is written to the chosen path itself, outside the folder, and after all other
    // pages. It is therefore not written when building the set fails.
    WriteDocFile(path, EncodeDocPage(set.IndexPage(pagesText)));
    ShellOpen(path);
    return path;
}
