// Grid-style settings: layout of the tree, defaults, views, SQL-named detail
// grids and footers, read back from the node's TreeDBGridPro column.
#include "core/current_node.h"
#include "test_library.h"
#include "platform/components/persistent_types.h"
#include "core/detail_table_tree.h"

namespace {
const QString M = QStringLiteral("(主表)");
const QString V = QStringLiteral("Default");
const QString Filter = QStringLiteral("按日期");

// The texts of a node's path from the top, joined by "/".
QString pathOf(const TTreeNode* n)
{
    QStringList parts;
    // Climbs from the node to its top ancestor and puts each text in front, so the result reads
    // from the top down. A null node gives an empty string.
    for (; n; n = n->Parent())
        parts.prepend(n->Text);
    return parts.join(QLatin1Char('/'));
}
}  // namespace

class GridStyleSettings : public LibraryTest {
protected:
    // Both trees are saved, because a grid named by an SQL statement is found through the
    // detail-table tree. Saving the style tree alone would leave those grids without the entry
    // they refer to.
    void reload()
    {
        ASSERT_TRUE(form->SaveNodeSettingsTree(form->TreeDBGridPro()));
        ASSERT_TRUE(form->SaveNodeSettingsTree(form->TreeViewDetailTable()));
        openNode(1);
        form->LoadNodeSettingsTrees();
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, GridStyleSettings, testing::Values(LibraryBackend::SQLite), LibraryBackendName);

TEST_P(GridStyleSettings, AnEmptyColumnGivesEveryDefault)
{
    CurrentNode& f = DataMdl->Node();
    f.LoadNodeSettingsTrees();
    // Each getter is called while the list is built, on a tree with no nodes. The key only labels
    // a failure.
    struct IntCase {
        const char* key;
        int value;
    } ints[] = {
        {"Color", f.GetMainDBGridColor(M, V)},           {"FixedColor", f.GetMainDBGridFixedColor(M, V)},
        {"EvenRowColor", f.GetMainDBGridEvenRowColor(M, V)}, {"FontSize", f.GetMainDBGridFontSize(M, V)},
        {"TitleFontSize", f.GetMainDBGridTitleFontSize(M, V)}, {"FrozenCols", f.GetMainDBGridFrozenCols(M, V)},
        {"ColsColor", f.GetMainDBGridColsColor(M, V, QStringLiteral("A"))},
        {"ColsTitleColor", f.GetMainDBGridColsTitleColor(M, V, QStringLiteral("A"))},
        {"FooterAlignment", f.GetMainDBGridColsFootersAlignment(M, V, QStringLiteral("A"), 0)},
        {"FooterColor", f.GetMainDBGridColsFootersColor(M, V, QStringLiteral("A"), 0)},
    };
    // Paired with the list above by position, so a new entry has to be added at the same place in
    // both.
    const int expected[] = {16777215, -16777201, -16777201, 9, 9, 0, 16777215, -16777201, -1, 536870911};
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(ints[i].value, expected[i]) << ints[i].key;
    EXPECT_FALSE(f.GetMainDBGridBorderStyle(M, V));
    EXPECT_TRUE(f.GetMainDBGridShowColLines(M, V));
    EXPECT_TRUE(f.GetMainDBGridShowRowLines(M, V));
    EXPECT_TRUE(f.GetMainDBGridVisible(M, V));
    EXPECT_FALSE(f.GetMainDBGridReadOnly(M, V));
    EXPECT_EQ(f.GetMainDBGridFontName(M, V), QStringLiteral("宋体"));
    EXPECT_EQ(f.GetMainDBGridFontStyle(M, V), 0u);
    // A column without a caption shows its own name, whereas a column without a font name gives an
    // empty string.
    EXPECT_EQ(f.GetMainDBGridColsTitleCaption(M, V, QStringLiteral("Price")), QStringLiteral("Price"));
    EXPECT_EQ(f.GetMainDBGridColsFontName(M, V, QStringLiteral("Price")), QString());
    EXPECT_TRUE(f.GetMainDBGridColsFootersEndEllipsis(M, V, QStringLiteral("A"), 0));
    // Only setters may build the path; a getter that created nodes would fill the column with
    // settings nobody made.
    EXPECT_EQ(f.TreeDBGridPro->Items()->Count(), 0);  // reading created nothing
}

TEST_P(GridStyleSettings, SettersBuildThePathAndReplaceTheValue)
{
    CurrentNode& f = DataMdl->Node();
    f.SetMainDBGridColor(M, V, 255);
    TTreeNode* n = f.GetMainDBGridProNodeForRead(M, V, QStringLiteral("Color"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(pathOf(n), QStringLiteral("MainDBGrid/Default/DBGrid/Color"));
    f.SetMainDBGridColor(M, V, -16777201);
    // The node found after the first call is still in use and has one child, so the second value
    // replaced the first instead of joining it.
    EXPECT_EQ(n->Count(), 1);
    f.SetMainDBGridBorderStyle(M, V, false);
    f.SetMainDBGridFontStyle(M, V, gfsBold | gfsUnderline);
    f.SetMainDBGridTitleFontStyle(M, V, gfsItalic);
    // Clearing the styles removes the children but keeps the parent node, which is checked after
    // the reload.
    f.SetMainDBGridTitleFontStyle(M, V, 0);
    f.SetMainDBGridTitleFontName(M, V, QStringLiteral("黑体"));
    f.SetMainDBGridColsWidth(M, Filter, QStringLiteral("Qty"), 80);
    f.SetMainDBGridColsTitleCaption(M, V, QStringLiteral("Qty"), QStringLiteral("数量"));
    f.SetMainDBGridColsDispMask(M, V, QStringLiteral("Qty"), QStringLiteral("#,##0.00"));
    reload();

    EXPECT_EQ(f.GetMainDBGridColor(M, V), -16777201);
    EXPECT_FALSE(f.GetMainDBGridBorderStyle(M, V));
    EXPECT_EQ(f.GetMainDBGridFontStyle(M, V), gfsBold | gfsUnderline);
    TTreeNode* styles = f.GetMainDBGridProNodeForRead(M, V, QStringLiteral("FontStyles"));
    ASSERT_NE(styles, nullptr);
    // Each style that is set becomes one child named after it, so bold with underline gives two
    // and no entry for the styles that are off.
    ASSERT_EQ(styles->Count(), 2);
    EXPECT_EQ(styles->Item(0)->Text, QStringLiteral("fsBold"));
    EXPECT_EQ(styles->Item(1)->Text, QStringLiteral("fsUnderline"));
    TTreeNode* title = f.GetMainDBGridProNodeForRead(M, V, QStringLiteral("TitleFontStyles"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Count(), 0);
    EXPECT_EQ(f.GetMainDBGridTitleFontStyle(M, V), 0u);
    EXPECT_EQ(f.GetMainDBGridTitleFontName(M, V), QStringLiteral("黑体"));
    // The main grid keeps column settings per view.
    EXPECT_EQ(f.GetMainDBGridColsWidth(M, Filter, QStringLiteral("Qty")), 80);
    // The width of 80 was set for the other view, so the default view still reports 0, meaning
    // none was set.
    EXPECT_EQ(f.GetMainDBGridColsWidth(M, V, QStringLiteral("Qty")), 0);
    EXPECT_EQ(f.GetMainDBGridColsTitleCaption(M, V, QStringLiteral("Qty")), QStringLiteral("数量"));
    EXPECT_EQ(f.GetMainDBGridColsDispMask(M, V, QStringLiteral("Qty")), QStringLiteral("#,##0.00"));
}

TEST_P(GridStyleSettings, DetailGridsKeepColumnsUnderDefaultAndSqlGridsByNodeData)
{
    CurrentNode& f = DataMdl->Node();
    const QString plain = QStringLiteral("Lines");
    const QString inlineA = QStringLiteral("SELECT * FROM A");
    const QString inlineB = QStringLiteral("SELECT * FROM B");
    // At 259 characters this statement is too long to stay inline like the two short ones, which
    // gives it a number of its own in the detail tree.
    const QString stored = QStringLiteral("SELECT * FROM C WHERE X <> '%1'").arg(QString(230, QLatin1Char('c')));
    const QString selections = QStringLiteral("Selections");  // a plain table named like a query
    // The tables have to be registered first, since a grid named by SQL is only accepted when the
    // detail tree knows it.
    for (const QString& t : {plain, inlineA, inlineB, stored, selections})
        f.AddDetailTables(t);
    f.SetMainDBGridColsWidth(plain, Filter, QStringLiteral("Qty"), 50);
    f.SetMainDBGridRowHeight(plain, Filter, 30);
    // Set for the first statement only; the second one and "Selections" are read below to show
    // that they share this grid node.
    f.SetMainDBGridColor(inlineA, V, 111);
    f.SetMainDBGridColor(stored, V, 222);
    f.SetMainDBGridColor(QStringLiteral("SELECT * FROM Unknown"), V, 333);  // not a detail table: nothing
    reload();

    EXPECT_EQ(f.GetMainDBGridColsWidth(plain, Filter, QStringLiteral("Qty")), 50);
    // For a detail grid the column width set under one view is also read under the default view.
    // The row height below is not a column setting and stays with its own view, so the default
    // view gives 0.
    EXPECT_EQ(f.GetMainDBGridColsWidth(plain, V, QStringLiteral("Qty")), 50);
    EXPECT_EQ(f.GetMainDBGridRowHeight(plain, Filter), 30);
    EXPECT_EQ(f.GetMainDBGridRowHeight(plain, V), 0);
    // Inline SQL tables share the grid node ":SQL" with data 0; the stored one has its own.
    EXPECT_EQ(f.GetMainDBGridColor(inlineB, V), 111);
    EXPECT_EQ(f.GetMainDBGridColor(selections, V), 111);  // keyed as ":SQL" with data 0 too
    EXPECT_EQ(f.GetMainDBGridColor(stored, V), 222);
    // The unknown statement reads the default colour and not 333, so its setter had no effect.
    EXPECT_EQ(f.GetMainDBGridColor(QStringLiteral("SELECT * FROM Unknown"), V), 16777215);
    TTreeNodes* items = f.TreeDBGridPro->Items();
    QStringList tops;
    for (int i = 0; i < items->TopCount(); ++i)
        tops << items->TopItem(i)->Text + QLatin1Char('#') + QString::number(items->TopItem(i)->Data);
    // The top nodes stand in the order in which the setters first needed them. The number after
    // "#" separates the inline statements, which share 0, from the stored one, which has 1. The
    // unknown statement left no node.
    EXPECT_EQ(tops, QStringList({QStringLiteral("Lines#0"), QStringLiteral(":SQL#0"), QStringLiteral(":SQL#1")}));
}

TEST_P(GridStyleSettings, FootersAndBadNumbers)
{
    CurrentNode& f = DataMdl->Node();
    const QString col = QStringLiteral("Amount");
    // The number after the column name picks the footer; the last argument is the value.
    f.SetMainDBGridColsFootersValueType(M, V, col, 1, 1);
    f.SetMainDBGridColsFootersAlignment(M, V, col, 1, 2);
    f.SetMainDBGridColsFootersFontStyle(M, V, col, 1, gfsStrikeOut);
    f.SetMainDBGridColsFootersStaticText(M, V, col, 1, QStringLiteral("合计"));
    // The second text for the same footer must replace the first.
    f.SetMainDBGridColsFootersStaticText(M, V, col, 1, QStringLiteral("总计"));
    // 0x105 is 261, and its low byte is 5, which is what the reload must give.
    f.SetMainDBGridColsFootersValueType(M, V, col, 1, 0x105);  // the low byte is kept
    f.SetMainDBGridFrozenCols(M, V, 2);
    // A stored value that is no decimal number reads as the default.
    TTreeNode* frozen = f.GetMainDBGridProNodeForRead(M, V, QStringLiteral("FrozenCols"));
    ASSERT_NE(frozen, nullptr);
    // The text is written straight into the value node, because the setter takes only a number and
    // could not store this.
    frozen->Item(0)->Text = QStringLiteral("clRed");
    f.SetMainDBGridColor(M, V, 1);
    // Hexadecimal is no decimal number either: the colour must read as the default 16777215, not
    // as 16 and not as the 1 set before.
    f.GetMainDBGridProNodeForRead(M, V, QStringLiteral("Color"))->Item(0)->Text = QStringLiteral("0x10");
    reload();

    TTreeNode* sets = f.GetMainDBGridColsProNodeForRead(M, V, col, QStringLiteral("FooterSets"));
    ASSERT_NE(sets, nullptr);
    // All the footer calls above used footer 1, so they share one set, named by its number.
    ASSERT_EQ(sets->Count(), 1);
    EXPECT_EQ(sets->Item(0)->Text, QStringLiteral("1"));
    EXPECT_EQ(f.GetMainDBGridColsFootersValueType(M, V, col, 1), 5);
    EXPECT_EQ(f.GetMainDBGridColsFootersAlignment(M, V, col, 1), 2);
    EXPECT_EQ(f.GetMainDBGridColsFootersFontStyle(M, V, col, 1), gfsStrikeOut);
    EXPECT_EQ(f.GetMainDBGridColsFootersStaticText(M, V, col, 1), QStringLiteral("总计"));
    // Footer 0 was never set. It reads as defaults, untouched by the values of footer 1.
    EXPECT_EQ(f.GetMainDBGridColsFootersValueType(M, V, col, 0), 0);
    EXPECT_EQ(f.GetMainDBGridColsFootersAlignment(M, V, col, 0), -1);
    // The setter had stored 2, so a result of 0 shows that the bad text was read and rejected.
    EXPECT_EQ(f.GetMainDBGridFrozenCols(M, V), 0);
    EXPECT_EQ(f.GetMainDBGridColor(M, V), 16777215);
}
