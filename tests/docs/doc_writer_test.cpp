// The pieces of the generated documents that need no library: the output
// name rule, the type names, the page's line ends and code page, the tree
// walk, and the readers of an input window's help tree.
#include "docs_fixture.h"

#include "docs/doc_writer.h"
#include "docs/input_help_doc.h"

#include <gtest/gtest.h>

namespace {

// The extension is looked for after the last slash only: the dot in "/tmp/a.b/Doc" belongs to the
// folder, so ".htm" is still added. A name that ends in a dot, "Doc.", counts as having an
// extension and stays as it is.
TEST(DocOutputPath, OnlyAMissingExtensionOfTheFileNameIsAdded)
{
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/tmp/Doc", "/tmp/Doc.htm"},
        {"/tmp/a.b/Doc", "/tmp/a.b/Doc.htm"},
        {"/tmp/Doc.html", "/tmp/Doc.html"},
        {"/tmp/a.b/Doc.txt", "/tmp/a.b/Doc.txt"},
        {"Doc.", "Doc."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocOutputPath(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

// Several types share one name, and the last four cases fall to the common name "其他". The money
// name belongs to ftBCD, not to ftCurrency, and ftDate is not grouped with ftDateTime.
TEST(DocFieldTypeName, NamesByFieldType)
{
    const struct {
        TFieldType type;
        const char* name;
    } cases[] = {
        {ftString, "文本"},     {ftWideString, "文本"},  {ftFixedWideChar, "文本"}, {ftInteger, "整型数字"},
        {ftBoolean, "逻辑"},     {ftFloat, "精度数字"},   {ftBCD, "货币"},           {ftDateTime, "日期"},
        {ftAutoInc, "自动编号"}, {ftBlob, "二进制"},      {ftMemo, "备注"},          {ftWideMemo, "备注"},
        {ftSmallint, "其他"},    {ftCurrency, "其他"},    {ftDate, "其他"},          {ftLargeint, "其他"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(docs::FieldTypeName(c.type), QString::fromUtf8(c.name)) << c.name;
}

// The codes 28 and -1 lie on either side of the range tried here and must give the same fallback
// name, so neither may be used as an unchecked index.
TEST(DocPaperName, ByPaperSizeCode)
{
    EXPECT_EQ(DocPaperName(0), QStringLiteral("Default"));
    EXPECT_EQ(DocPaperName(9), QStringLiteral("A4"));
    EXPECT_EQ(DocPaperName(16), QStringLiteral("qr10X14"));
    EXPECT_EQ(DocPaperName(27), QStringLiteral("Custom"));
    EXPECT_EQ(DocPaperName(28), QStringLiteral("其它"));
    EXPECT_EQ(DocPaperName(-1), QStringLiteral("其它"));
}

TEST(DocPage, EveryLineEndsWithCrLfAndTheBytesAreGbk)
{
    // The eight line ends are the head, "行", then a, b, c and d, an empty line and the closing
    // tags. The empty line comes from the lone CR after "d", which ends a line inside the text
    // before the text gets its own line end.
    const QString page = DocPage(QStringLiteral("标题"), QStringLiteral("行"), {QStringLiteral("a\nb"), QStringLiteral("c\r\nd\r")});
    EXPECT_EQ(page.count(QStringLiteral("\r\n")), 8);
    // As many LF as CRLF means that no LF stands without its CR.
    EXPECT_EQ(page.count(QLatin1Char('\n')), 8);
    EXPECT_TRUE(page.startsWith(QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=gb2312\"><title>标题</title></head><body>\r\n行\r\na\r\nb\r\nc\r\nd\r\n\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body></html>\r\n")));

    EXPECT_EQ(EncodeDocPage(QStringLiteral("中文")), ToGbk(QStringLiteral("中文")));
    // What code page 936 cannot hold is kept as a character reference.
    EXPECT_EQ(EncodeDocPage(QStringLiteral("a😀b")), QByteArray("a&#128512;b"));
}

TEST(DocHtml, TextsAreEscapedAndBreaksBecomeBr)
{
    EXPECT_EQ(DocHtml(QStringLiteral("<b>&\"x\"</b>")), QStringLiteral("&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"));
    // CRLF has to become one break, not two, so this text with three line ends yields three.
    // Escaping must not touch the inserted breaks, or they would show up as text.
    EXPECT_EQ(DocHtmlBr(QStringLiteral("a<\r\nb\nc\rd")), QStringLiteral("a&lt;<br>b<br>c<br>d"));
    // The values of both the user and the password are masked whole, including the "<" in the
    // password, while the other parts of the connection text stay readable.
    EXPECT_EQ(DocConnectionHtml(QStringLiteral("Provider=PostgreSQL;User ID=sa;Password=p<w;Host=h")),
              QStringLiteral("Provider=PostgreSQL;User ID=***;Password=***;Host=h"));
}

// The image number is what sorts entries in the tree test: 0, 2 and 3 are described, while 8 and
// 9, the window and report entries, are passed over.
DocTreeItem item(int id, const char* text, int image, QList<DocTreeItem> children = {})
{
    DocTreeItem i;
    i.id = id;
    i.text = QString::fromUtf8(text);
    i.image = image;
    i.children = std::move(children);
    return i;
}

TEST(DocTreeDescription, NestsInformationChildrenAndPassesObjectEntries)
{
    // The stub block is only "B" and the id, so the expected list shows the nesting and the order
    // and nothing of a block's content.
    auto blockOf = [](const DocTreeItem& i) { return QStringList{QStringLiteral("B") + QString::number(i.id)}; };
    // An empty tree still gets its table opened and closed.
    EXPECT_EQ(DocTreeDescription({}, blockOf), (QStringList{DocHeads::Tree, QStringLiteral("  </table>")}));

    // A node whose only child is an input window gets no nested table.
    const QList<DocTreeItem> tree = {
        item(1, "a", 2, {item(2, "b", 2, {item(3, "c", 3)}), item(90, "窗口", 8)}),
        item(4, "d", 0, {item(91, "报表", 9)}),
    };
    // Item 1 is followed by a row that holds the table of its children. That table opens with the
    // first-level head, and the one below item 2 with the nested head. Items 90 and 91 leave no
    // trace, so item 4, whose only child is 91, closes without an inner table.
    const QStringList expected = {DocHeads::Tree,
                                  "  <tr>", "B1", "  </tr>",
                                  "  <tr>", "  <td>", DocHeads::FirstLevel,
                                  "  <tr>", "B2", "  </tr>",
                                  "  <tr>", "  <td>", DocHeads::Nested,
                                  "  <tr>", "B3", "  </tr>",
                                  "  </table>", "  </td>", "  </tr>",
                                  "  </table>", "  </td>", "  </tr>",
                                  "  <tr>", "B4", "  </tr>",
                                  "  </table>"};
    EXPECT_EQ(DocTreeDescription(tree, blockOf), expected);

    auto rowOf = [](const DocTreeItem& i) { return QStringLiteral("R") + QString::number(i.id); };
    // The dictionary opens the same inner table at both depths, below R1 and again below R2, and
    // closes both before R4.
    const QString list = QStringLiteral("<tr><td><table width=\"96%\"  border=\"0\" cellspacing=\"10\" align=\"right\">");
    const QStringList dic = {QStringLiteral("<table width=\"96%\"  border=\"0\" cellspacing=\"10\" >"),
                             "R1", list, "R2", list, "R3", "</table></td></tr>", "</table></td></tr>", "R4",
                             "  </table>"};
    EXPECT_EQ(DocFieldsDicBody(tree, rowOf), dic);
}

// ---------------------------------------------------------------- input-window help tree

class InputWindowHelp : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        // Edits DQty (bound) and DFree (bound to nothing), a label whose hint
        // is a plain text; a grid entry whose name begins with "D"; an
        // expression entry.
        help.positional(nullptr, QStringLiteral("DQty"), QStringLiteral("Stock"), QStringLiteral("Qty"),
                        {QStringLiteral("Qty")}, {{QStringLiteral("Unit"), QStringLiteral("Unit")}});
        // Complete in itself, but its control has no field, so it must not be listed.
        help.positional(nullptr, QStringLiteral("DFree"), QStringLiteral("Stock"), QStringLiteral("Qty"), {}, {});
        // The control exists and has a hint, yet the hint names no field, so this entry must be
        // left out too.
        help.positional(nullptr, QStringLiteral("DLabel"), QStringLiteral("Stock"), QStringLiteral("Qty"), {}, {});
        help.items().Add(nullptr, QStringLiteral("DSum"))->ImageIndex = 1;
        help.gridEntry(QStringLiteral("Details"), QStringLiteral("Code"), QStringLiteral("Goods"), QStringLiteral("Code"),
                       {QStringLiteral("Code")}, {{QStringLiteral("A"), QStringLiteral("a")}, {QStringLiteral("B"), QStringLiteral("b")}});
        // Joins the entry made by the call before, so "Details" holds two fields, Code and then
        // Note.
        help.gridEntry(QStringLiteral("Details"), QStringLiteral("Note"), QStringLiteral("Notes"), QStringLiteral("Text"),
                       {}, {});
        // Comes last because the design takes in the help tree as it stands now.
        design = InputWindowDesign({{QStringLiteral("DQty"), QStringLiteral("Qty")}, {QStringLiteral("DFree"), QString()}},
                                   help, QStringLiteral("DLabel"));
    }
    TreeBlob help;
    QByteArray design;
    DocNode node;
    InputWindowHelpTree tree;
};

TEST_F(InputWindowHelp, EntriesAreToldApartByStructure)
{
    tree.Load(design, node);
    // "Details" begins with the same letter as the control entries, so a test on the first letter
    // alone would misplace it.
    EXPECT_EQ(tree.GridEntries(), QStringList{QStringLiteral("Details")});
    QStringList controls;
    for (const TTreeNode* e : tree.ControlEntries())
        controls << e->Text;
    EXPECT_EQ(controls, QStringList{QStringLiteral("DQty")});

    EXPECT_EQ(tree.GetCurDetailTablesInputHelpFieldsCount(QStringLiteral("Details")), 2);
    // Positions count from zero: with two fields, 1 is the last one and 2 is already outside,
    // which gives an empty string instead of failing.
    EXPECT_EQ(tree.GetCurDetailTablesInputHelpFieldName(QStringLiteral("Details"), 1), QStringLiteral("Note"));
    EXPECT_EQ(tree.GetCurDetailTablesInputHelpFieldName(QStringLiteral("Details"), 2), QString());
    EXPECT_EQ(tree.GetCurDetailTablesInputHelpFieldReplaceByFieldName(QStringLiteral("Details"), QStringLiteral("Code"),
                                                                      QStringLiteral("B")),
              QStringLiteral("b"));
    // Names are matched with their case, and an unknown name counts zero fields.
    EXPECT_EQ(tree.GetCurDetailTablesInputHelpFieldsCount(QStringLiteral("details")), 0);

    // Shown fields and replacements each end with a break inside their cell, and a replacement is
    // written as the filled field, a dash and the field it comes from.
    EXPECT_EQ(tree.GetNodeInfoCurInputHelp(),
              QStringLiteral("录入窗口辅助录入设置:<br>") + DocHeads::FullWidth + DocControlHelpColumnHeader() +
                  QStringLiteral(" <tr><td>DQty</td><td>Stock</td><td>Qty</td><td>Qty<br></td><td>Unit-Unit<br></td>"
                                 "</tr></Table>"));
}

TEST_F(InputWindowHelp, HelpSentencesCarryTheReplacementsOfTheirOwnField)
{
    tree.Load(design, node);
    // Code has the replacements A and B, so its sentence goes on to name them. Note has none and
    // its sentence must stop earlier, without taking over those of Code.
    EXPECT_EQ(tree.GetInputGridHelpText(QStringLiteral("Details")),
              QStringLiteral("<strong>[Code]</strong>获得输入焦点(光标)时，将显示一个辅助输入的列表，通过从列表中选择合适的行次后，"
                             "字段[Code]将被填充对应的值。同时，字段【A】【B】将被同时更新，不再需要手工输入。<br>"
                             "<strong>[Note]</strong>获得输入焦点(光标)时，将显示一个辅助输入的列表，通过从列表中选择合适的行次后，"
                             "字段[Note]将被填充对应的值。<br>"));
}

TEST_F(InputWindowHelp, ADesignWithFourRecordsHasNoHelp)
{
    qsizetype pos = 0;
    // Each read moves pos past one record, so after four it stands where the help tree's record
    // begins.
    for (int i = 0; i < 4; ++i)
        ReadDesignRecord(design, pos);
    const QByteArray four = design.left(pos);
    // The full design is loaded first so that the second load has something to clear; entries left
    // over from it would fail the checks below.
    tree.Load(design, node);
    tree.Load(four, node);
    EXPECT_EQ(tree.tree().Items()->Count(), 0);
    EXPECT_EQ(tree.GetNodeInfoCurInputHelp(), QString());
    EXPECT_TRUE(tree.GridEntries().isEmpty());
}

}  // namespace
