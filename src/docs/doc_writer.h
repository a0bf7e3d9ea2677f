#pragma once
// The generated documents of the documentation window: the system
// information document (the information tree with nine sections per node),
// the field dictionary "字段字典", and what they share: choosing the output
// file, assembling and writing an HTML page (GBK, CR LF) and walking the
// information tree.
//
// Every library text and record value is HTML-escaped where it enters a
// page (line breaks become "<br>" where a section says so); connection
// strings are shown with their credentials masked. Only the fragments built
// here are markup.
//
// The readers of input help and the two help sections are in
// docs/input_help_doc.h; the node snapshot the sections describe is
// docs/doc_node.h.
#include "docs/doc_node.h"
#include "docs/input_help_doc.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// ---------------------------------------------------------------- page texts

namespace DocHeads {
// The table heads of the documents (the blanks inside are part of them).
inline const QString Tree = QStringLiteral(R"(<table width="96%"  border="1" cellspacing="1" bordercolor="#999999">)");
inline const QString FirstLevel =
    QStringLiteral(R"(<table width="96%"  border="1" cellspacing="1" bordercolor="#999999" align="right">)");
inline const QString Nested =
    QStringLiteral(R"(<table width="96%"  border="1" cellspacing="1" bordercolor="#999999"  align="right">)");
inline const QString FullWidth =
    QStringLiteral(R"(<table width="100%"  border="1" cellspacing="1" bordercolor="#999999"  align="right">)");
}  // namespace DocHeads

namespace docs {
// The type name a document shows for a field ("文本", "整型数字", ... "其他").
QString FieldTypeName(TFieldType type);
}  // namespace docs

// A library text or record value as page text.
QString DocHtml(const QString& text);
// The same with every line break ("\r\n", "\n" or "\r") as "<br>".
QString DocHtmlBr(const QString& text);
// A stored connection string as page text: credentials masked, escaped.
QString DocConnectionHtml(const QString& connectionString);

// ---------------------------------------------------------------- output

// The file a chosen path names: ".htm" is added when the file-name part has
// no extension (a dot in a folder name does not count).
QString DocOutputPath(const QString& chosen);
// The page: its head (charset gb2312, the title), the title line, the body
// lines and "</body></html>", every line ended by CR LF (line breaks inside
// the body lines too).
QString DocPage(const QString& pageTitle, const QString& titleLine, const QStringList& body);
// The page in code page 936; a character that code page cannot hold is
// written as an HTML character reference.
QByteArray EncodeDocPage(const QString& page);

// The save dialog of a document (starting in the executable's folder,
// filter "网页文件(*.htm)|*.htm|所有文件(*.*)|*.*"), the ".htm" rule and an
// existing file refused with "文件已经存在！请用其它文件名。". Returns the path
// to write, empty when nothing is to be written.
QString ChooseDocOutput(const QString& dialogTitle, const QString& defaultFileName);
// Writes a file whole (a new file renamed over the name when complete);
// a failure raises its error.
void WriteDocFile(const QString& path, const QByteArray& bytes);

// What the output routine writes: the save dialog's title and proposed file
// name, the page title, the title line and the body (built only after the
// file was chosen; an error while building it writes nothing).
struct DocOutputRequest {
    QString dialogTitle;
    QString defaultFileName;
    QString pageTitle;
    QString titleLine;
    std::function<QStringList()> body;
};
// The output routine: the save dialog (starting in the executable's folder,
// filter "网页文件(*.htm)|*.htm|所有文件(*.*)|*.*"), the ".htm" rule, an
// existing file refused with "文件已经存在！请用其它文件名。", the page
// written whole, then opened with the desktop's handler. Returns the written
// path, empty when nothing was written. A write that fails raises its error.
QString RunDocOutput(const DocOutputRequest& request);

// ---------------------------------------------------------------- the tree

// An item of the information tree as the walk sees it: the node's ID, its
// text, its image index and its children in order.
struct DocTreeItem {
    int id = 0;
    QString text;
    int image = 0;
    QList<DocTreeItem> children;
    // A child that is an information node (not an input window, report or
    // chart entry: image index below 8).
    bool isInformationNode() const { return image < 8; }
    bool hasInformationChildren() const;
};

// ---------------------------------------------------------------- system information document

// The nine content switches, in section order.
struct DocSwitches {
    bool DataSource = true;
    bool Fileds = true;
    bool PostProc = true;
    bool RFCRV = true;
    bool SQLCV = true;
    bool GridHelp = true;
    bool InputHelp = true;
    bool QR = true;
    bool Chart = true;
};

// Section producers: each returns its lines, none when the section is empty.
QStringList DocDataSourceSection(const DocNode& node);
QStringList DocFieldsSection(const DocNode& node);
QStringList DocTriggersSection(const DocNode& node);
QStringList DocRecordRulesSection(const DocNode& node);
QStringList DocSqlRulesSection(const DocNode& node);
QStringList DocReportsSection(const DocNode& node);
QStringList DocChartsSection(const DocNode& node);

// A report's paper name by its paper-size code ("A4", ... "其它").
QString DocPaperName(int paperSize);

// A node's block: "<td>【" + text + "】", its switched-on sections inside the
// nested table when there are any, "</td>". `inputHelp` is the hidden tree
// the input windows' help is read into.
QStringList DocNodeBlock(const DocNode& node, const DocSwitches& switches, InputWindowHelpTree& inputHelp);

// The tree description of the whole tree: the tree table with a row per
// node and nested tables for their information children, depth first.
// `blockOf` gives an item's block.
using DocBlockOf = std::function<QStringList(const DocTreeItem& item)>;
QStringList DocTreeDescription(const QList<DocTreeItem>& topLevel, const DocBlockOf& blockOf);

// ---------------------------------------------------------------- field dictionary

// A node's row: "<tr><td><h4>【" ... with its field names, or
// "<tr><td><h3>●" ... for a node without data, with its hint.
QString DocFieldsDicRow(const DocNode& node);
// The body: the outer table, a row per node and a nested list per level.
using DocRowOf = std::function<QString(const DocTreeItem& item)>;
QStringList DocFieldsDicBody(const QList<DocTreeItem>& topLevel, const DocRowOf& rowOf);
