/*
 * Turns nodes read by DocNode into HTML tables and writes them out as a GBK page. RunDocOutput
 * drives a run: it asks for a path, calls the request's body function, wraps the lines with
 * DocPage, encodes and writes them, then opens the file. Each section function gives the lines of
 * one framed table, or an empty list when there is nothing to show, and DocNodeBlock joins the
 * sections that the switches ask for. DocTreeDescription and DocFieldsDicBody walk the tree and
 * call back for the markup of each node. Stored text is escaped by the section functions as it
 * enters a cell, because section and DocPage do not escape.
 */
#include "docs/doc_writer.h"

#include "core/app_paths.h"
#include "core/data_module.h"
#include "platform/components/components.h"
#include "platform/components/filer.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/shell/shell.h"
#include "platform/text/text.h"
#include "reports/report_blob.h"
#include "platform/components/component_stream.h"
#include "core/dataset_proc_settings.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Pairs are replaced before single carriage returns. In the other order "a\r\nb" would become
// "a\n\nb", with one break too many.
QString normalisedBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The frame of a node section: its heading directly followed by the nested
// table, its rows, the table's end.
QStringList section(const QString& heading, const QStringList& rows)
{
    // Leaves a row, a cell and the nested table open; the three closing lines below must match
    // them in reverse order.
    QStringList out{QStringLiteral("  <tr>"), QStringLiteral("  <td>"), heading + DocHeads::Nested};
    out << rows;
    out << QStringLiteral(" </table>") << QStringLiteral("  </td>") << QStringLiteral("  </tr>");
    return out;
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// Only the three text types show a length. Other types get an ideographic space, so that the cell
// is not empty.
QString fieldRow(int number, const DocField& f)
{
    QString row = QStringLiteral(" <tr><td>") + QString::number(number) + QStringLiteral("</td><td>") +
                  DocHtml(f.name) + QStringLiteral("</td><td>") + docs::FieldTypeName(f.type);
    const bool text = f.type == ftString || f.type == ftWideString || f.type == ftFixedWideChar;
    if (text)
        return row + QStringLiteral("</td><td>") + QString::number(f.size) + QStringLiteral("</td></tr>");
    return row + QStringLiteral("</td><td>　</td></tr>");
}

// firstCell must leave a row and a cell open, because the last line closes the inner table and
// then both of them. With no fields the table has only its heading row.
QStringList fieldTable(const QString& firstCell, const QList<DocField>& fields)
{
    QStringList out{firstCell, DocHeads::FullWidth,
                    QStringLiteral(" <tr bgcolor=\"#CCCCCC\"><td>序号</td><td>字段名称</td><td>字段类型</td>"
                                   "<td>字段长度</td></tr>")};
    int n = 0;
    for (const DocField& f : fields)
        out << fieldRow(++n, f);
    out << QStringLiteral("</table> </td></tr>");
    return out;
}

// The five procedures of the master or of a detail table, in row order.
struct Procedures {
    // The position decides the meaning: 0 before save, 1 after save, 2 before delete, 3 before
    // open, 4 after close. kProcedureRows and the two arrays in DocTriggersSection must keep this
    // order.
    QString texts[5];
    bool blank() const
    {
        QString joined;
        for (const QString& t : texts)
            joined += t;
        return joined.trimmed().isEmpty();
    }
};

// Plain char literals holding Chinese text, so they have to be read with fromUtf8; fromLatin1
// would garble them.
const char* const kProcedureRows[5] = {"记录保存前", "记录保存后", "记录删除前", "数据集打开前", "数据集关闭后"};

// Blank procedures get no row. Callers test Procedures::blank first, as five blank texts would
// leave a table with only its heading.
QStringList procedureTable(const QString& firstCell, const QString& header, const Procedures& p)
{
    QStringList out{firstCell, DocHeads::FullWidth, header};
    for (int i = 0; i < 5; ++i)
        if (!blank(p.texts[i]))
            out << QStringLiteral(" <tr><td>") + QString::fromUtf8(kProcedureRows[i]) + QStringLiteral("</td><td>") +
                       DocHtmlBr(p.texts[i]) + QStringLiteral("</td></tr>");
    out << QStringLiteral("</table> </td></tr>");
    return out;
}

// ---- the stored chart: its series' classes and titles, read from the
// component stream without creating the chart.
struct SeriesOutline {
    QString className;
    QString title;
};

// A component record may begin with a flag byte whose high four bits are all set. 0xF2 has the bit
// of value 2, so an integer follows and is read too; 0xF1 stands alone. Any other byte is the
// length of the class name and is only peeked at, so that readShortStr still finds it.
void readPrefix(TValueReader& r)
{
    const quint8 b = r.peekByte();
    if ((b & 0xF0) == 0xF0) {
        r.readByte();
        if (b & 2)
            r.readInteger();
    }
}

// Each value must be read or skipped whole, or the next name would be taken from the middle of it.
// Title is read only if its tag is a text type; in other cases it is skipped and the caller's
// string stays empty. Passing null for title skips everything.
void skipProperties(TValueReader& r, QString* title)
{
    while (!r.endOfList()) {
        const QString name = r.readShortStr();
        const TValueType t = r.peekValueType();
        if (title && name == QLatin1String("Title") && TValueReader::isTextTag(t))
            *title = r.readTextValue(r.readValueType());
        else
            r.skipValue();
    }
}

// Consumes one component with all its descendants: prefix, class name, instance name, properties,
// then children by recursion. The depth limit stops a deeply nested stream from using up the call
// stack; readError then ends the reading, and seriesOfChart keeps what it has.
void skipRecord(TValueReader& r, int depth)
{
    if (depth > kMaxStreamDepth)
        TValueReader::readError();
    readPrefix(r);
    r.readShortStr();
    r.readShortStr();
    skipProperties(r, nullptr);
    while (!r.endOfList())
        skipRecord(r, depth + 1);
}

// The owned children of the stream's root, in stream order.
QList<SeriesOutline> seriesOfChart(const QByteArray& stream)
{
    QList<SeriesOutline> out;
    // Data without the four-byte signature of a binary component stream gives an empty list. The
    // reader starts after those four bytes.
    if (stream.size() < 4 || !stream.startsWith("TPF0"))
        return out;
    TValueReader r(stream.constData() + 4, stream.size() - 4);
    try {
        // Steps over the root's prefix, class name, instance name and properties, so that the
        // reader stands at its first child.
        readPrefix(r);
        r.readShortStr();
        r.readShortStr();
        skipProperties(r, nullptr);
        while (!r.endOfList()) {
            readPrefix(r);
            SeriesOutline s;
            // Only the class name is kept; the instance name behind it is read just to move on.
            s.className = r.readShortStr();
            r.readShortStr();
            skipProperties(r, &s.title);
            // The root is level 0 and this child level 1, so its own children start at 2. The
            // child is added to the list only after they are passed, so damage inside it drops it
            // as well.
            while (!r.endOfList())
                skipRecord(r, 2);
            out << s;
        }
    } catch (const Exception&) {
        // A damaged stream gives the series read before the damage.
    }
    return out;
}

QString seriesKind(const QString& className)
{
    if (className == QLatin1String("TBarSeries"))
        return QStringLiteral("柱状图<br>");
    if (className == QLatin1String("TPieSeries"))
        return QStringLiteral("饼状图<br>");
    if (className == QLatin1String("TLineSeries"))
        return QStringLiteral("折线图<br>");
    return QString();
}

// The root can own components other than series; DocChartsSection uses the ending of the class
// name to leave them out.
bool isSeries(const QString& className) { return className.endsWith(QLatin1String("Series")); }

}  // namespace

// ---------------------------------------------------------------- texts

QString docs::FieldTypeName(TFieldType type)
{
    // The text types sharing the first label are the same three for which fieldRow prints a
    // length. Types not listed fall to the default label.
    switch (type) {
    case ftString:
    case ftWideString:
    case ftFixedWideChar:
        return QStringLiteral("文本");
    case ftInteger:
        return QStringLiteral("整型数字");
    case ftBoolean:
        return QStringLiteral("逻辑");
    case ftFloat:
        return QStringLiteral("精度数字");
    case ftBCD:
        return QStringLiteral("货币");
    case ftDateTime:
        return QStringLiteral("日期");
    case ftAutoInc:
        return QStringLiteral("自动编号");
    case ftBlob:
        return QStringLiteral("二进制");
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("备注");
    default:
        return QStringLiteral("其他");
    }
}

// Escapes markup characters, so "a<b" becomes "a&lt;b". Line breaks stay as they are and a browser
// shows them as spaces; DocHtmlBr is for text whose lines should be kept.
QString DocHtml(const QString& text) { return text.toHtmlEscaped(); }

// Escaping comes first, as it would otherwise turn the inserted tags into visible text. "a<b\r\nc"
// becomes "a&lt;b<br>c".
QString DocHtmlBr(const QString& text)
{
    return DocHtml(normalisedBreaks(text)).replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// RedactCredentials has to see the raw connection string, so it runs before escaping, which
// changes quotes and ampersands.
QString DocConnectionHtml(const QString& connectionString) { return DocHtml(RedactCredentials(connectionString)); }

// The paper number is the index into this list, so its order must not change: 0 is Default, 9 is
// A4, 27 is Custom. Anything outside, such as -1 or 28, gets the label for other sizes.
QString DocPaperName(int paperSize)
{
    static const char* const names[] = {"Default", "Letter",  "LetterSmall", "Tabloid", "Ledger",  "Legal",
                                        "Statement", "Executive", "A3",    "A4",      "A4Small", "A5",
                                        "B4",      "B5",      "Folio",       "Quarto",  "qr10X14", "qr11X17",
                                        "Note",    "Env9",    "Env10",       "Env11",   "Env12",   "Env14",
                                        "CSheet",  "DSheet",  "ESheet",      "Custom"};
    if (paperSize >= 0 && paperSize < int(std::size(names)))
        return QString::fromLatin1(names[paperSize]);
    return QStringLiteral("其它");
}

// ---------------------------------------------------------------- output

QString DocOutputPath(const QString& chosen)
{
    // Only the last part of the path is tested, so a dot in a folder name does not count:
    // "v1.2/doc" becomes "v1.2/doc.htm", while "doc.txt" is kept.
    if (QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen;
    return chosen + QStringLiteral(".htm");
}

// pageTitle and titleLine go in unescaped, so the caller must pass them as finished HTML. The
// charset named in the head has to agree with the bytes from EncodeDocPage; browsers read gb2312
// as GBK.
QString DocPage(const QString& pageTitle, const QString& titleLine, const QStringList& body)
{
    QString page = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
                                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>") +
                   pageTitle + QStringLiteral("</title></head><body>") + kLineEnd;
    page += titleLine + kLineEnd;
    // An entry may contain breaks from stored text. They are reduced to single line feeds first;
    // replacing directly would turn an existing "\r\n" into "\r\r\n".
    for (const QString& line : body)
        page += normalisedBreaks(line).replace(QLatin1Char('\n'), kLineEnd) + kLineEnd;
    page += QStringLiteral("</body></html>") + kLineEnd;
    return page;
}

// Converts the whole page and decodes it again; if the text comes back unchanged, no character was
// lost. Otherwise each character is tested in the same way, and one that GBK cannot hold is
// written as a numeric reference: U+1F600 becomes "&#128512;".
QByteArray EncodeDocPage(const QString& page)
{
    QByteArray out = ToGbk(page);
    if (FromGbk(out) == page)
        return out;
    out.clear();
    for (qsizetype i = 0; i < page.size();) {
        // A surrogate pair is taken as one character, since its halves cannot be converted or
        // numbered separately. A high surrogate at the very end has no partner and is taken alone.
        const qsizetype n = page.at(i).isHighSurrogate() && i + 1 < page.size() ? 2 : 1;
        const QString ch = page.mid(i, n);
        const QByteArray b = ToGbk(ch);
        if (FromGbk(b) == ch)
            out += b;
        else
            out += "&#" + QByteArray::number(ch.toUcs4().value(0)) + ';';
        i += n;
    }
    return out;
}

// Returns an empty path both when the dialog is cancelled and when the file exists; in the second
// case the user is told to pick another name. Callers treat the two alike.
QString ChooseDocOutput(const QString& dialogTitle, const QString& defaultFileName)
{
    FileDialogRequest dialog;
    dialog.title = dialogTitle;
    dialog.initialDir = ExecutableFolder();
    dialog.filter = QStringLiteral("网页文件(*.htm)|*.htm|所有文件(*.*)|*.*");
    dialog.fileName = defaultFileName;
    if (!Dialogs().saveFile(dialog) || dialog.fileName.isEmpty())
        return QString();
    // The suffix is added before the existence test, so the test looks at the file that would
    // really be written.
    const QString path = DocOutputPath(dialog.fileName);
    if (QFileInfo::exists(path)) {
        MessageBox(QStringLiteral("文件已经存在！请用其它文件名。"), QStringLiteral("生成系统信息文档"), MB_OK);
        return QString();
    }
    return path;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failure leaves
// no half-written document under the chosen name. A short write counts as failure, and the steps
// run in order, each only if the one before succeeded.
void WriteDocFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("文件“%1”不能写入：%2").arg(path, file.errorString()));
}

QString RunDocOutput(const DocOutputRequest& request)
{
    const QString path = ChooseDocOutput(request.dialogTitle, request.defaultFileName);
    if (path.isEmpty())
        return QString();
    // The body is built only after a path is chosen, so cancelling costs no reading of nodes. If
    // building raises an error, no file has been started. A request without a body function gives
    // a page with just its title line.
    const QStringList body = request.body ? request.body() : QStringList();
    WriteDocFile(path, EncodeDocPage(DocPage(request.pageTitle, request.titleLine, body)));
    ShellOpen(path);
    return path;
}

// ---------------------------------------------------------------- the tree

bool DocTreeItem::hasInformationChildren() const
{
    // Looks at direct children only. The tree writers ask this before they open a nested table,
    // which avoids tables without rows.
    for (const DocTreeItem& c : children)
        if (c.isInformationNode())
            return true;
    return false;
}

// ---------------------------------------------------------------- sections

QStringList DocDataSourceSection(const DocNode& node)
{
    // A node that shows no data gives no lines at all, so its heading is missing too.
    if (!node.hasTable())
        return {};
    QStringList rows{QStringLiteral(" <tr bgcolor=\"#CCCCCC\"><td>主从表</td><td>数据源</td><td>主表关联</td>"
                                    "<td>从表关联</td><td>链接</td></tr>"),
                     QStringLiteral(" <tr><td>主表</td><td>") + DocHtmlBr(node.value(QStringLiteral("TableName"))) +
                         QStringLiteral("  </td><td>") + DocConnectionHtml(node.value(QStringLiteral("Connection"))) +
                         QStringLiteral("  </td></tr>")};
    const DetailTableTree d = node.details();
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        // The name is the key for all other settings of a detail table: caption, link fields and
        // connection are looked up by it.
        const QString t = d.GetCurDetailTablesName(i);
        // The detail table's own link fields fill "从表关联".
        rows << QStringLiteral(" <tr><td>从表:") + DocHtml(d.GetCurDetailTablesPageCaption(t)) +
                    QStringLiteral("</td><td>") + DocHtmlBr(t) + QStringLiteral("</td><td>") +
                    DocHtml(d.GetCurDetailTablesMasterTable(t)) + QLatin1Char(':') +
                    DocHtml(d.GetCurDetailTablesMasterFields(t)) + QStringLiteral("</td><td>") +
                    DocHtml(d.GetCurDetailTablesIndexFieldNames(t)) + QStringLiteral("</td><td>") +
                    DocConnectionHtml(d.GetCurDetailTablesConnectionString(t)) + QStringLiteral("</td></tr>");
    }
    return section(QStringLiteral("■数据源:<br>"), rows);
}

QStringList DocFieldsSection(const DocNode& node)
{
    if (!node.hasTable())
        return {};
    // If the master data did not open, the empty default still gives a table with its heading row.
    // Detail tables missing from detailFields get the same below, through the empty list that
    // value returns.
    QStringList rows = fieldTable(QStringLiteral("<tr><td bgcolor=\"#CCCCCC\">主表</td><td>"),
                                  node.masterFields.value_or(QList<DocField>()));
    const DetailTableTree d = node.details();
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString t = d.GetCurDetailTablesName(i);
        rows << fieldTable(QStringLiteral("<tr><td  bgcolor=\"#CCCCCC\">") + DocHtml(d.GetCurDetailTablesPageCaption(t)) +
                               QStringLiteral("</td><td>"),
                           node.detailFields.value(t));
    }
    return section(QStringLiteral("■字段项目:<br>"), rows);
}

QStringList DocTriggersSection(const DocNode& node)
{
    if (!node.hasTable())
        return {};
    QStringList rows;
    Procedures master;
    // Template columns in the row order of kProcedureRows: texts[i] must be the procedure that
    // label i describes.
    const char* const columns[5] = {"SQLProcBefore", "SQLProcAfter", "SQLProcDeleteBefore", "SQLProcBeforeOpen",
                                    "SQLProcAfterClose"};
    for (int i = 0; i < 5; ++i)
        master.texts[i] = node.value(QLatin1String(columns[i]));
    if (!master.blank())
        rows << procedureTable(QStringLiteral("<tr><td bgcolor=\"#CCCCCC\">主表</td><td>"),
                               QStringLiteral(" <tr bgcolor=\"#CCCCCC\"><td>触发类型</td><td>触发语句</td></tr>"), master);
    const DetailTableTree d = node.details();
    // The same five events in the same order as the master's columns, here as the moments by which
    // a detail table's procedures are looked up.
    const DataSetProcMoment moments[5] = {DataSetProcMoment::BeforePost, DataSetProcMoment::AfterPost,
                                          DataSetProcMoment::BeforeDelete, DataSetProcMoment::BeforeOpen,
                                          DataSetProcMoment::AfterClose};
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString t = d.GetCurDetailTablesName(i);
        Procedures p;
        for (int m = 0; m < 5; ++m)
            p.texts[m] = GetDetailTableProc(d, t, moments[m]);
        if (p.blank())
            continue;
        rows << procedureTable(QStringLiteral("<tr><td bgcolor=\"#CCCCCC\">") + DocHtml(d.GetCurDetailTablesPageCaption(t)) +
                                   QStringLiteral("</td><td>"),
                               QStringLiteral("<tr bgcolor=\"#CCCCCC\"><td>触发类型</td><td>触发语句</td></tr>"), p);
    }
    // Reached with no rows when neither the master nor a detail table has a procedure; the section
    // then disappears with its heading.
    if (rows.isEmpty())
        return {};
    return section(QStringLiteral("■触发器:<br>"), rows);
}

QStringList DocRecordRulesSection(const DocNode& node)
{
    if (!node.hasTable())
        return {};
    QStringList rows;
    auto v = [&node](const char* column) { return node.value(QLatin1String(column)); };
    // The five texts are joined for a single test, so one filled column is enough for the master
    // row to appear, with empty cells for the rest.
    if (!blank(v("RecordFilt") + v("RecC") + v("RecV") + v("FieldFilt") + v("CompFieldExp")))
        rows << QStringLiteral(" <tr><td>主表</td><td>") + DocHtmlBr(v("RecC")) + QStringLiteral("</td><td>") +
                    DocHtmlBr(v("RecV")) + QStringLiteral("</td><td>") + DocHtmlBr(v("RecordFilt")) +
                    QStringLiteral("  </td><td>") + DocHtmlBr(v("FieldFilt")) + QStringLiteral("</td><td>") +
                    DocHtmlBr(v("CompFieldExp")) + QStringLiteral("</td></tr>");
    const DetailTableTree d = node.details();
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString t = d.GetCurDetailTablesName(i);
        const int calculations = d.GetCurDetailTablesRCCount(t);
        if (calculations == 0)
            continue;
        QString row = QStringLiteral(" <tr><td>从表:") + DocHtml(d.GetCurDetailTablesPageCaption(t)) +
                      QStringLiteral("</td><td>");
        // Each entry ends in a break, so calculations "a" and "b" share one cell as "a<br>b<br>".
        // The validations below are listed the same way.
        for (int j = 0; j < calculations; ++j)
            row += DocHtml(d.GetCurDetailTablesRCString(t, j)) + QStringLiteral("<br>");
        row += QStringLiteral("</td><td>");
        for (int j = 0; j < d.GetCurDetailTablesRVCount(t); ++j)
            row += DocHtml(d.GetCurDetailTablesRVString(t, j)) + QStringLiteral("<br>");
        rows << row + QStringLiteral("</td></tr>");
    }
    if (rows.isEmpty())
        return {};
    // The heading row is put in front only once there is a row to show, which keeps the empty test
    // above simple.
    rows.prepend(QStringLiteral(" <tr bgcolor=\"#CCCCCC\"><td>主从表</td><td>记录级计算</td><td>记录级验证</td>"
                                "<td>记录筛选</td><td>字段筛选</td><td>批量计算</td></tr>"));
    return section(QStringLiteral("■记录级计算与验证、记录筛选、字段筛选、批量计算:<br>"), rows);
}

QStringList DocSqlRulesSection(const DocNode& node)
{
    if (node.sqlRules.isEmpty())
        return {};
    QStringList rows{QStringLiteral(" <tr bgcolor=\"#CCCCCC\"><td>名称</td><td>类型</td><td>实施数据源</td>"
                                    "<td>触发数据源</td><td>执行点</td><td>SQL语句(组)</td>"
                                    "<td>字段替换/验证提示内容</td></tr>")};
    for (const DocSqlRule& r : node.sqlRules) {
        // Calculation rules fill all seven columns and end with their field replacement list.
        // Other rules merge the two data source columns into one cell with colspan 2 and end with
        // a hint, which again adds up to seven.
        if (r.CVType == QStringLiteral("计算")) {
            rows << QStringLiteral(" <tr><td>") + DocHtml(r.CVName) + QStringLiteral("</td><td>") + DocHtml(r.CVType) +
                        QStringLiteral("</td><td>") + DocHtml(r.UsedForTable) + QStringLiteral("</td><td>") +
                        DocHtml(r.TouchTable) + QStringLiteral("</td><td>") + DocHtml(r.ExeTache) +
                        QStringLiteral("</td><td>") + DocHtml(r.SQLList) + QStringLiteral("</td><td>字段替换关系:<br>") +
                        DocHtml(r.CSQLRepFieldList) + QStringLiteral("</td></tr>");
            continue;
        }
        static const char* const hints[4] = {"记录存在时提示:<br>", "记录为空时提示:<br>", "首字段为True值提示:<br>",
                                             "首字段为False值提示:<br>"};
        // VRecEmptyHint indexes the four labels: 0 is the hint for an existing record, 1 for an
        // empty result. -1, which stands for NULL, and other values outside 0 to 3 give no label,
        // only the hint text.
        const QString hint =
            r.VRecEmptyHint >= 0 && r.VRecEmptyHint < 4 ? QString::fromUtf8(hints[r.VRecEmptyHint]) : QString();
        rows << QStringLiteral(" <tr><td>") + DocHtml(r.CVName) + QStringLiteral("</td><td>") + DocHtml(r.CVType) +
                    QStringLiteral("</td><td colspan=\"2\">") + DocHtml(r.TouchTable) + QStringLiteral("</td><td>") +
                    DocHtml(r.ExeTache) + QStringLiteral("</td><td>") + DocHtml(r.SQLList) + QStringLiteral("</td><td>") +
                    hint + DocHtml(r.VHintText) + QStringLiteral("</td></tr>");
    }
    return section(QStringLiteral("■SQL方式计算与验证:<br>"), rows);
}

QStringList DocReportsSection(const DocNode& node)
{
    QStringList rows;
    for (const DocObjectRow& r : node.reports) {
        if (!r.hasDesign())
            continue;
        QString row = QStringLiteral("<tr><td>") + DocHtml(r.name) + QStringLiteral("</td>");
        // A new report is made for every row, so nothing loaded from one design carries over to
        // the next.
        TQuickRep report;
        // The report's name and one cell across three columns still fill the table's four columns.
        if (!ReadReportBlob(r.design.toByteArray(), report.Report())) {
            // A damaged report is named, not described.
            rows << row + QStringLiteral("<td colspan=\"3\">报表格式已损坏</td></tr>");
            continue;
        }
        const TPersistent* page = SubObject<TPersistent>(report.Report(), QStringLiteral("Page"));
        // A report without a Page object is described as paper 9, which is A4, and as portrait.
        const int paper = page ? GetPropValue(page, QStringLiteral("PaperSize")).toInt() : 9;
        const bool landscape = page && GetPropValue(page, QStringLiteral("Orientation")).toInt() == 1;
        row += QStringLiteral("<td>") + DocPaperName(paper) + QStringLiteral("</td>");
        row += landscape ? QStringLiteral("<td>横放</td>") : QStringLiteral("<td>竖放</td>");
        // A detail band is printed once per record, so its presence marks a report over many
        // records.
        row += HasBand(report.Report(), TQRBandType::rbDetail) ? QStringLiteral("<td>多记录报表</td>")
                                                               : QStringLiteral("<td>单记录报表</td>");
        rows << row + QStringLiteral("</tr>");
    }
    if (rows.isEmpty())
        return {};
    rows.prepend(
        QStringLiteral("<tr bgcolor=\"#CCCCCC\"><td>报表名称</td><td>纸张类型</td><td>纸张放置</td><td>报表类型</td></tr>"));
    return section(QStringLiteral("■报表设置:<br>"), rows);
}

QStringList DocChartsSection(const DocNode& node)
{
    QStringList rows;
    for (const DocObjectRow& c : node.charts) {
        // A chart row without a stored grid is left out. One with a grid but no chart design still
        // gets a row, with empty title and type cells.
        if (!c.hasGrid())
            continue;
        QString titles, kinds;
        if (c.hasDesign())
            for (const SeriesOutline& s : seriesOfChart(c.design.toByteArray())) {
                if (!isSeries(s.className))
                    continue;
                titles += DocHtml(s.title) + QStringLiteral("<br>");
                kinds += seriesKind(s.className);
            }
        rows << QStringLiteral("<tr><td>") + DocHtml(c.name) + QStringLiteral("</td><td>") + titles +
                    QStringLiteral("</td><td>") + kinds + QStringLiteral("</td></tr>");
    }
    if (rows.isEmpty())
        return {};
    rows.prepend(QStringLiteral("<tr bgcolor=\"#CCCCCC\"><td>分析名称</td><td>图形名称</td><td>图形类型</td></tr>"));
    return section(QStringLiteral("■信息分析设置:<br>"), rows);
}

// Gives a cell without its table row; the tree writers add the row tags around it. Sections follow
// the fixed order of the tests below. The nested table is opened only if some section has lines,
// so switches whose sections are all empty leave just the node's name.
QStringList DocNodeBlock(const DocNode& node, const DocSwitches& switches, InputWindowHelpTree& inputHelp)
{
    QStringList sections;
    if (switches.DataSource)
        sections << DocDataSourceSection(node);
    if (switches.Fileds)
        sections << DocFieldsSection(node);
    if (switches.PostProc)
        sections << DocTriggersSection(node);
    if (switches.RFCRV)
        sections << DocRecordRulesSection(node);
    if (switches.SQLCV)
        sections << DocSqlRulesSection(node);
    if (switches.GridHelp)
        sections << GetNodeInfoGridHelp(node);
    if (switches.InputHelp)
        sections << GetNodeInfoInputHelp(node, inputHelp);
    if (switches.QR)
        sections << DocReportsSection(node);
    if (switches.Chart)
        sections << DocChartsSection(node);
    QStringList out{QStringLiteral("<td>【") + DocHtml(node.text) + QStringLiteral("】")};
    if (!sections.isEmpty())
        out << DocHeads::Nested << sections << QStringLiteral("</table>");
    out << QStringLiteral("</td>");
    return out;
}

namespace {

// Each information child takes one row for its block and, if it has information children itself, a
// second row with a nested table filled by recursion. A child that is not an information node is
// skipped together with everything below it.
void childRows(const DocTreeItem& parent, const DocBlockOf& blockOf, QStringList& out)
{
    for (const DocTreeItem& c : parent.children) {
        if (!c.isInformationNode())
            continue;
        out << QStringLiteral("  <tr>") << blockOf(c) << QStringLiteral("  </tr>");
        if (c.hasInformationChildren()) {
            out << QStringLiteral("  <tr>") << QStringLiteral("  <td>") << DocHeads::Nested;
            childRows(c, blockOf, out);
            out << QStringLiteral("  </table>") << QStringLiteral("  </td>") << QStringLiteral("  </tr>");
        }
    }
}

}  // namespace

// Top-level items are all written, whatever their kind; only levels below are filtered. The first
// nested table uses its own opening tag, FirstLevel, and deeper ones made by childRows use Nested.
QStringList DocTreeDescription(const QList<DocTreeItem>& topLevel, const DocBlockOf& blockOf)
{
    QStringList out{DocHeads::Tree};
    for (const DocTreeItem& item : topLevel) {
        out << QStringLiteral("  <tr>") << blockOf(item) << QStringLiteral("  </tr>");
        if (item.hasInformationChildren()) {
            out << QStringLiteral("  <tr>") << QStringLiteral("  <td>") << DocHeads::FirstLevel;
            childRows(item, blockOf, out);
            out << QStringLiteral("  </table>") << QStringLiteral("  </td>") << QStringLiteral("  </tr>");
        }
    }
    out << QStringLiteral("  </table>");
    return out;
}

// ---------------------------------------------------------------- field dictionary

QString DocFieldsDicRow(const DocNode& node)
{
    // Stays empty for a node without data, which then gets the larger heading with a round bullet.
    // A node with data gets the smaller bracketed heading and its field names, separated by
    // spaces, with each detail table on a new line.
    QString fields;
    if (node.hasTable()) {
        fields = QStringLiteral("<strong>　　主表:</strong>");
        for (const DocField& f : node.masterFields.value_or(QList<DocField>()))
            fields += DocHtml(f.name) + QLatin1Char(' ');
        const DetailTableTree d = node.details();
        for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
            const QString t = d.GetCurDetailTablesName(i);
            fields += QStringLiteral("<br><strong>　　") + DocHtml(d.GetCurDetailTablesPageCaption(t)) +
                      QStringLiteral(":</strong>");
            for (const DocField& f : node.detailFields.value(t))
                fields += DocHtml(f.name) + QLatin1Char(' ');
        }
    }
    // Trimmed first, so a hint of only blanks adds no label.
    const QString hint = node.hintText().trimmed();
    const QString hintPart =
        hint.isEmpty() ? QString() : QStringLiteral("　　<strong>说明:") + DocHtml(hint) + QStringLiteral("</strong><br><br>");
    if (node.hasTable())
        return QStringLiteral("<tr><td><h4>【") + DocHtml(node.text) + QStringLiteral("】</h4>") + hintPart + fields +
               QStringLiteral("</td></tr>");
    return QStringLiteral("<tr><td><h3>●") + DocHtml(node.text) + QStringLiteral("</h3>") + hintPart +
           QStringLiteral("</td></tr>");
}

namespace {

// Writes one level as a table inside a row of the parent's table. At 96 percent width and aligned
// right, each level sits a little further in than the one above, which shows the depth.
void childList(const DocTreeItem& parent, const DocRowOf& rowOf, QStringList& out)
{
    out << QStringLiteral("<tr><td><table width=\"96%\"  border=\"0\" cellspacing=\"10\" align=\"right\">");
    for (const DocTreeItem& c : parent.children) {
        if (!c.isInformationNode())
            continue;
        out << rowOf(c);
        if (c.hasInformationChildren())
            childList(c, rowOf, out);
    }
    out << QStringLiteral("</table></td></tr>");
}

}  // namespace

// Unlike DocTreeDescription it adds no row tags, because rowOf must give complete rows, as
// DocFieldsDicRow does. Children follow their parent's row in a row of their own.
QStringList DocFieldsDicBody(const QList<DocTreeItem>& topLevel, const DocRowOf& rowOf)
{
    QStringList out{QStringLiteral("<table width=\"96%\"  border=\"0\" cellspacing=\"10\" >")};
    for (const DocTreeItem& item : topLevel) {
        out << rowOf(item);
        if (item.hasInformationChildren())
            childList(item, rowOf, out);
    }
    out << QStringLiteral("  </table>");
    return out;
}
