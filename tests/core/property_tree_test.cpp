// Detail-table settings: every accessor family against trees written to and
// read back from the Template row of a real library.
#include "core/current_node.h"
#include "test_library.h"
#include "platform/components/persistent_types.h"
#include "platform/errors.h"
#include "core/detail_table_tree.h"

#include <functional>

namespace {

// A SELECT of more than 225 GBK bytes.
QString longSql(const QString& table = QStringLiteral("Orders"))
{
    // With the default table this gives 267 characters: 36 up to the opening quote, 230 filler
    // characters and the closing quote. They are all ASCII, so GBK needs one byte for each. The
    // length is also past 255, which the page caption check relies on when it compares with
    // left(255); a shorter filler would make that check meaningless.
    return QStringLiteral("SELECT * FROM %1 WHERE Note <> '%2'").arg(table, QString(230, QLatin1Char('x')));
}

// A crosstab statement longer than a node text keeps.
QString longTransform()
{
    // The filler alone is 260 characters, so the text is past 255 whatever surrounds it. It starts
    // with TRANSFORM, so the case using it shows that a long text goes to the store even when its
    // first word is not SELECT.
    return QStringLiteral("TRANSFORM Sum(Qty) SELECT Goods FROM Lines WHERE Note <> '%1' GROUP BY Goods PIVOT Month")
        .arg(QString(260, QLatin1Char('t')));
}

// One row of the accessor test. build runs on an emptied tree in memory; check runs after that
// tree was saved, cleared and loaded again, so it sees what survived storage.
struct DetailCase {
    const char* name;
    std::function<void(CurrentNode&)> build;
    // newRows is the change in sqlListRows() from just before build to just after the reload. It
    // counts the texts the case moved out of the tree, and deletions lower it.
    std::function<void(CurrentNode&, int newRows)> check;
};

}  // namespace

// The tests work on node 1 of the library and on the tree owned by the data module's current node.
// The tree is shared state, so a test that needs an empty one clears it or loads it from the row.
class DetailTableSettings : public LibraryTest {
protected:
    // Stores the detail tree into the node's column, clears it and loads it back.
    void saveAndReload(TTreeView* tree)
    {
        // A fatal assertion inside a helper returns from the helper, not from the calling test.
        // After a failed save the tree is therefore left uncleared and the caller goes on checking
        // the nodes still in memory, with the failure already recorded.
        ASSERT_TRUE(form->SaveNodeSettingsTree(tree));
        // The clear makes the later checks depend on the load. Without it, nodes left in memory
        // could satisfy them even if nothing had been stored.
        tree->Items()->Clear();
        // The node's row is opened again before the load, so the tree is rebuilt from the stored
        // column.
        openNode(1);
        form->LoadNodeSettingsTree(tree);
    }
};

// Each TEST_P of this suite runs once per backend, so an expectation has to hold for SQLite and
// PostgreSQL alike.
INSTANTIATE_TEST_SUITE_P(Backends, DetailTableSettings,
                         testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL), LibraryBackendName);

TEST_P(DetailTableSettings, AccessorsReadBackWhatWasStored)
{
    CurrentNode& f = DataMdl->Node();
    // The default-keys check captures this list by reference, so it has to stay alive until the
    // loop over the cases has finished.
    const QStringList buttons = DetailNavigatorButtons();
    // The cases run in order against one library and one node. Only the tree is emptied between
    // them, so a case must state its row count as a difference and not as a total.
    const DetailCase cases[] = {
        {"empty tree gives defaults and setters do nothing",
         [](CurrentNode& m) { m.SetCurDetailTablesName(0, QStringLiteral("X")); },
         [](CurrentNode& m, int) {
             // The setter in build used index 0 of an empty tree. A count of 0 after the reload
             // shows that it did not create a node, and the getters answer with empty or false
             // values instead of throwing.
             EXPECT_EQ(m.GetCurDetailTablesCount(), 0);
             EXPECT_EQ(m.GetCurDetailTablesName(0), QString());
             EXPECT_FALSE(m.GetCurDetailTablesReadOnly(QStringLiteral("X")));
             EXPECT_EQ(m.GetCurDetailTablesFieldsCount(QStringLiteral("X")), 0);
         }},
        {"a new table has the default keys",
         [](CurrentNode& m) { m.AddDetailTables(QStringLiteral("Orders")); },
         [&](CurrentNode& m, int rows) {
             const QString t = QStringLiteral("orders");  // found without regard to case
             // A plain table name stays in the tree node itself, so no row is added for it.
             EXPECT_EQ(rows, 0);
             EXPECT_EQ(m.GetCurDetailTablesCount(), 1);
             EXPECT_EQ(m.GetCurDetailTablesName(0), QStringLiteral("Orders"));
             // The default caption is the name as it was added, Orders, and not the lower-case
             // spelling used for this lookup.
             EXPECT_EQ(m.GetCurDetailTablesPageCaption(t), QStringLiteral("Orders"));
             EXPECT_EQ(m.GetCurDetailTablesConnectionString(t), QString());
             EXPECT_EQ(m.GetCurDetailTablesMasterTable(t), QString());
             EXPECT_FALSE(m.GetCurDetailTablesReadOnly(t));
             // The defaults differ in direction: Visible and the navigator start as true, ReadOnly
             // and AutoMDO as false. A missing key is another matter, as the case with the older
             // tree shows.
             EXPECT_TRUE(m.GetCurDetailTablesVisible(t));
             EXPECT_FALSE(m.GetCurDetailTablesAutoMDO(t));
             EXPECT_TRUE(m.GetCurDetailTablesDBNavigatorHave(t));
             for (const QString& b : buttons)
                 EXPECT_TRUE(m.GetCurDetailTablesDBNavigatorButtonsVisible(t, b)) << b.toStdString();
             EXPECT_EQ(m.GetCurDetailTablesRCCount(t), 0);
             EXPECT_EQ(m.GetCurDetailTablesSelectHelpFieldsCount(t), 0);
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldsCount(t), 0);
         }},
        {"value and Boolean setters",
         [](CurrentNode& m) {
             const QString t = QStringLiteral("Orders");
             m.AddDetailTables(t);
             m.SetCurDetailTablesConnectionString(t, QStringLiteral("Provider=PostgreSQL;Host=h"));
             m.SetCurDetailTablesIndexFieldNames(t, QStringLiteral("OrderID"));
             m.SetCurDetailTablesMasterFields(t, QStringLiteral("ID"));
             m.SetCurDetailTablesMasterTable(t, QStringLiteral("(主表)"));
             m.SetCurDetailTablesPageCaption(t, QStringLiteral("订单"));
             m.SetCurDetailTablesReadOnly(t, true);
             m.SetCurDetailTablesVisible(t, false);
             m.SetCurDetailTablesAutoMDO(t, true);
             m.SetCurDetailTablesDBNavigatorHave(t, false);
             // One button is hidden and nbPost is left alone, so the check can tell a setting for
             // one button from a setting for the whole navigator.
             m.SetCurDetailTablesDBNavigatorButtonsVisible(t, QStringLiteral("nbDelete"), false);
         },
         [](CurrentNode& m, int) {
             // The values were set under Orders and are read under ORDERS, so this also covers the
             // lookup without regard to case after a reload.
             const QString t = QStringLiteral("ORDERS");
             EXPECT_EQ(m.GetCurDetailTablesConnectionString(t), QStringLiteral("Provider=PostgreSQL;Host=h"));
             EXPECT_EQ(m.GetCurDetailTablesIndexFieldNames(t), QStringLiteral("OrderID"));
             EXPECT_EQ(m.GetCurDetailTablesMasterFields(t), QStringLiteral("ID"));
             EXPECT_EQ(m.GetCurDetailTablesMasterTable(t), QStringLiteral("(主表)"));
             EXPECT_EQ(m.GetCurDetailTablesPageCaption(t), QStringLiteral("订单"));
             EXPECT_TRUE(m.GetCurDetailTablesReadOnly(t));
             EXPECT_FALSE(m.GetCurDetailTablesVisible(t));
             EXPECT_TRUE(m.GetCurDetailTablesAutoMDO(t));
             EXPECT_FALSE(m.GetCurDetailTablesDBNavigatorHave(t));
             EXPECT_FALSE(m.GetCurDetailTablesDBNavigatorButtonsVisible(t, QStringLiteral("nbDelete")));
             EXPECT_TRUE(m.GetCurDetailTablesDBNavigatorButtonsVisible(t, QStringLiteral("nbPost")));
         }},
        {"a short lower-case query is kept inline",
         [](CurrentNode& m) { m.AddDetailTables(QStringLiteral("select * from Items")); },
         [](CurrentNode& m, int rows) {
             EXPECT_EQ(rows, 0);
             // The node keeps the query as it was typed, in lower case. The lookup on the next
             // line ignores case, but the stored text is not normalised.
             EXPECT_EQ(m.TreeViewDetailTable->Items()->TopItem(0)->Text, QStringLiteral("select * from Items"));
             EXPECT_NE(m.GetNodeOfTableORSQL(QStringLiteral("SELECT * FROM ITEMS")), nullptr);
         }},
        {"a long query goes to SQLList and is found by its text in any case",
         [](CurrentNode& m) { m.AddDetailTables(longSql()); },
         [](CurrentNode& m, int rows) {
             EXPECT_EQ(rows, 1);
             // The node holds just the marker :SQL while the statement sits in its own row. Code
             // that reads the node's Text directly gets the marker; GetCurDetailTablesName
             // resolves it to the full statement.
             EXPECT_EQ(m.TreeViewDetailTable->Items()->TopItem(0)->Text, QStringLiteral(":SQL"));
             EXPECT_EQ(m.GetCurDetailTablesName(0), longSql());
             EXPECT_NE(m.GetNodeOfTableORSQL(longSql().toLower()), nullptr);
             // The default caption is cut to 255 characters. The statement has 267, so its last 12
             // are missing from the caption while the name above is complete.
             EXPECT_EQ(m.GetCurDetailTablesPageCaption(longSql()), longSql().left(255));
         }},
        {"the current-user constant is replaced on both sides",
         [](CurrentNode& m) { m.AddDetailTables(QStringLiteral("SELECT * FROM T WHERE U=@^CURUSER()")); },
         [](CurrentNode& m, int) {
             // The constant in the stored query is resolved before the comparison, so a lookup
             // that spells out 'Admin' finds it.
             EXPECT_NE(m.GetNodeOfTableORSQL(QStringLiteral("select * from t where u='Admin'")), nullptr);
             // The lookup text goes through the same replacement, and the constant is recognised
             // in lower case too.
             EXPECT_NE(m.GetNodeOfTableORSQL(QStringLiteral("SELECT * FROM T WHERE U=@^curuser()")), nullptr);
             // Another user's name must not match. Without this line, a lookup that ignored the
             // end of the statement would pass.
             EXPECT_EQ(m.GetNodeOfTableORSQL(QStringLiteral("SELECT * FROM T WHERE U='Bob'")), nullptr);
         }},
        {"names differing in case: accessors reach the first, delete takes the exact one",
         [](CurrentNode& m) {
             m.AddDetailTables(QStringLiteral("Items"));
             m.AddDetailTables(QStringLiteral("ITEMS"));
             // The caption is set under ITEMS but lands on Items, the first node that matches
             // without regard to case.
             m.SetCurDetailTablesPageCaption(QStringLiteral("ITEMS"), QStringLiteral("first"));
             // Deletion compares exactly, so it takes the second node. Items stays with the
             // caption first, which proves that the setter and the delete reached different nodes.
             m.DeleteDetailTables(QStringLiteral("ITEMS"));
         },
         [](CurrentNode& m, int) {
             ASSERT_EQ(m.GetCurDetailTablesCount(), 1);
             EXPECT_EQ(m.GetCurDetailTablesName(0), QStringLiteral("Items"));
             EXPECT_EQ(m.GetCurDetailTablesPageCaption(QStringLiteral("Items")), QStringLiteral("first"));
         }},
        {"setters on keys an older tree lacks",
         [](CurrentNode& m) {
             const QString t = QStringLiteral("Old");
             m.AddDetailTables(t);
             TTreeNodes* items = m.TreeViewDetailTable->Items();
             TTreeNode* table = items->TopItem(0);
             // Taking keys away from a new table imitates a tree that was stored without them. The
             // setters below then meet a table that exists but lacks the key they want to write.
             for (const char* key : {"Visible", "AutoMDO", "MasterTable", "PageCaption"})
                 for (int i = 0; i < table->Count(); ++i)
                     if (table->Item(i)->Text == QLatin1String(key)) {
                         // Deleting a child shifts the ones after it and lowers Count(), so the
                         // loop ends at once and the search for the next key starts again from 0.
                         items->Delete(table->Item(i));
                         break;
                     }
             m.SetCurDetailTablesVisible(t, true);
             m.SetCurDetailTablesPageCaption(t, QStringLiteral("P"));
             m.SetCurDetailTablesAutoMDO(t, true);
             m.SetCurDetailTablesMasterTable(t, QStringLiteral("Other"));
             // Whatever its text says, this is the value that must be read back: OLD finds Old,
             // and the later call replaces Other.
             m.SetCurDetailTablesMasterTable(QStringLiteral("OLD"), QStringLiteral("ignored"));
         },
         [](CurrentNode& m, int) {
             const QString t = QStringLiteral("Old");
             // Visible was set to true, yet it reads false: its setter does not add a missing key,
             // and a missing key reads as false. PageCaption behaves the same way and stays empty.
             // AutoMDO and MasterTable do get their keys added, so their values come back.
             EXPECT_FALSE(m.GetCurDetailTablesVisible(t));
             EXPECT_EQ(m.GetCurDetailTablesPageCaption(t), QString());
             EXPECT_TRUE(m.GetCurDetailTablesAutoMDO(t));
             EXPECT_EQ(m.GetCurDetailTablesMasterTable(t), QStringLiteral("ignored"));
         }},
        {"the master data set's caption needs no table",
         [](CurrentNode&) {},
         [](CurrentNode& m, int) {
             // The master data set's name is its own caption. The tree is empty here, so the
             // answer cannot come from a node.
             EXPECT_EQ(m.GetCurDetailTablesPageCaption(QStringLiteral("(主表)")), QStringLiteral("(主表)"));
         }},
        {"grid field list: add, delete first of two, unknown unchanged",
         [](CurrentNode& m) {
             const QString t = QStringLiteral("Orders");
             m.AddDetailTables(t);
             // The list accepts duplicates: it holds A, B, A, C before the deletions.
             for (const char* f : {"A", "B", "A", "C"})
                 m.AddCurDetailTablesFieldName(t, QString::fromLatin1(f));
             // Only the first match goes, which leaves B, A, C. The deletions of Z and c that
             // follow match nothing and leave those three in place.
             m.DelCurDetailTablesFieldName(t, QStringLiteral("A"));
             m.DelCurDetailTablesFieldName(t, QStringLiteral("Z"));
             m.DelCurDetailTablesFieldName(t, QStringLiteral("c"));  // exact names only
         },
         [](CurrentNode& m, int) {
             const QString t = QStringLiteral("Orders");
             ASSERT_EQ(m.GetCurDetailTablesFieldsCount(t), 3);
             EXPECT_EQ(m.GetCurDetailTablesFieldName(t, 0), QStringLiteral("B"));
             EXPECT_EQ(m.GetCurDetailTablesFieldName(t, 1), QStringLiteral("A"));
             EXPECT_EQ(m.GetCurDetailTablesFieldName(t, 2), QStringLiteral("C"));
             // Index 3 equals the count and gives an empty string. The rule lists below are
             // stricter and throw for an index out of range.
             EXPECT_EQ(m.GetCurDetailTablesFieldName(t, 3), QString());
         }},
        {"rule lists by index",
         [](CurrentNode& m) {
             const QString t = QStringLiteral("Orders");
             m.AddDetailTables(t);
             m.AddCurDetailTablesRCString(t, QStringLiteral("A=B+C"));
             m.AddCurDetailTablesRCString(t, QStringLiteral("D=1"));
             // The arguments are the new text and then the index, so D=1 at position 1 becomes
             // D=2.
             m.SetCurDetailTablesRCString(t, QStringLiteral("D=2"), 1);
             m.AddCurDetailTablesRVString(t, QStringLiteral("A>0"));
             m.AddCurDetailTablesRVString(t, QStringLiteral("B>0"));
             // Removing entry 0 moves B>0 from index 1 to index 0, where the check looks for it.
             m.DelCurDetailTablesRVString(t, 0);
             // There are two entries, so index 2 is the first invalid one. The refused calls run
             // before the save, and the counts checked after the reload show that they changed
             // nothing.
             EXPECT_THROW(m.SetCurDetailTablesRCString(t, QStringLiteral("x"), 2), EListError);
             EXPECT_THROW(m.DelCurDetailTablesRVString(t, -1), EListError);
             // The table is looked up before the index is tested. With an unknown table even index
             // 5 passes without an exception.
             m.SetCurDetailTablesRCString(QStringLiteral("Unknown"), QStringLiteral("x"), 5);  // no table: nothing
         },
         [](CurrentNode& m, int) {
             const QString t = QStringLiteral("Orders");
             ASSERT_EQ(m.GetCurDetailTablesRCCount(t), 2);
             EXPECT_EQ(m.GetCurDetailTablesRCString(t, 1), QStringLiteral("D=2"));
             ASSERT_EQ(m.GetCurDetailTablesRVCount(t), 1);
             EXPECT_EQ(m.GetCurDetailTablesRVString(t, 0), QStringLiteral("B>0"));
         }},
        {"pick lists",
         [](CurrentNode& m) {
             const QString t = QStringLiteral("Orders");
             m.AddDetailTables(t);
             m.AddCurDetailTablesSelectHelpFieldName(t, QStringLiteral("Unit"));
             m.AddCurDetailTablesSelectHelpFieldSelectItem(t, QStringLiteral("Unit"), QStringLiteral("个"));
             m.AddCurDetailTablesSelectHelpFieldSelectItem(t, QStringLiteral("Unit"), QStringLiteral("箱"));
             // Adding an item to a field that has no pick list does not create one. The check
             // finds one field, and no items for Missing.
             m.AddCurDetailTablesSelectHelpFieldSelectItem(t, QStringLiteral("Missing"), QStringLiteral("x"));
             m.AddCurDetailTablesSelectHelpFieldName(t, QStringLiteral("Gone"));
             m.DelCurDetailTablesSelectHelpFieldName(t, QStringLiteral("Gone"));
         },
         [](CurrentNode& m, int) {
             const QString t = QStringLiteral("Orders");
             ASSERT_EQ(m.GetCurDetailTablesSelectHelpFieldsCount(t), 1);
             EXPECT_EQ(m.GetCurDetailTablesSelectHelpFieldName(t, 0), QStringLiteral("Unit"));
             ASSERT_EQ(m.GetCurDetailTablesSelectHelpFieldSelectItemsCount(t, QStringLiteral("Unit")), 2);
             EXPECT_EQ(m.GetCurDetailTablesSelectHelpFieldSelectItem(t, QStringLiteral("Unit"), 1), QStringLiteral("箱"));
             EXPECT_EQ(m.GetCurDetailTablesSelectHelpFieldSelectItemsCount(t, QStringLiteral("Missing")), 0);
         }},
        {"input help records with an SQL source in the store",
         [](CurrentNode& m) {
             const QString t = QStringLiteral("Orders");
             const QString f = QStringLiteral("GoodsID");
             m.AddDetailTables(t);
             m.AddCurDetailTablesInputHelpFieldName(t, f);
             // The two leading spaces are gone when the source is read back. They also stand
             // before the SELECT, so the statement has to be recognised in spite of them.
             m.SetCurDetailTablesInputHelpFieldHelpTableName(t, f, QStringLiteral("  ") + longSql(QStringLiteral("Goods")));
             m.SetCurDetailTablesInputHelpFieldHelpFieldName(t, f, QStringLiteral("ID"));
             m.AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(t, f, QStringLiteral("Name"));
             m.AddCurDetailTablesInputHelpFieldReplaceFieldName(t, f, QStringLiteral("Price"));
             m.AddCurDetailTablesInputHelpFieldReplaceByFieldName(t, f, QStringLiteral("Price"), QStringLiteral("SalePrice"));
             // Nope is not among the replace fields, so there is nowhere to put this pair; the
             // count of replace fields stays at 1.
             m.AddCurDetailTablesInputHelpFieldReplaceByFieldName(t, f, QStringLiteral("Nope"), QStringLiteral("x"));
             m.AddCurDetailTablesInputHelpFieldName(t, QStringLiteral("Other"));
             // A short table name stays in the tree. That is why two help sources add just one
             // row.
             m.SetCurDetailTablesInputHelpFieldHelpTableName(t, QStringLiteral("Other"), QStringLiteral("Goods"));
         },
         [](CurrentNode& m, int rows) {
             const QString t = QStringLiteral("Orders");
             const QString f = QStringLiteral("GoodsID");
             EXPECT_EQ(rows, 1);
             ASSERT_EQ(m.GetCurDetailTablesInputHelpFieldsCount(t), 2);
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldName(t, 0), f);
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldHelpTableName(t, f), longSql(QStringLiteral("Goods")));
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldHelpTableName(t, QStringLiteral("Other")), QStringLiteral("Goods"));
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldHelpFieldName(t, f), QStringLiteral("ID"));
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(t, f), 1);
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(t, f, 0), QStringLiteral("Name"));
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldReplaceFieldsCount(t, f), 1);
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldReplaceFieldName(t, f, 0), QStringLiteral("Price"));
             // The replacing field is found by the name of the field it fills, not by an index.
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldReplaceByFieldName(t, f, QStringLiteral("Price")),
                       QStringLiteral("SalePrice"));
         }},
        {"renaming by index: a query through the store, a name trimmed",
         [](CurrentNode& m) {
             m.AddDetailTables(QStringLiteral("A"));
             m.AddDetailTables(QStringLiteral("B"));
             // The node starts as an inline name and becomes a stored query, so renaming has to
             // create the row that adding did not need.
             m.SetCurDetailTablesName(0, longSql());
             m.SetCurDetailTablesName(1, QStringLiteral("  Renamed "));
             // With two tables, index 2 is outside the list. The call is ignored and neither adds
             // a table nor throws.
             m.SetCurDetailTablesName(2, QStringLiteral("outside"));
         },
         [](CurrentNode& m, int rows) {
             EXPECT_EQ(rows, 1);
             EXPECT_EQ(m.GetCurDetailTablesName(0), longSql());
             EXPECT_EQ(m.GetCurDetailTablesName(1), QStringLiteral("Renamed"));
             EXPECT_EQ(m.GetCurDetailTablesCount(), 2);
         }},
        {"a long name that is no SELECT survives renaming and help sources whole",
         [](CurrentNode& m) {
             m.AddDetailTables(QStringLiteral("A"));
             // The trailing spaces are trimmed, but the rest must come back whole and not cut at
             // the length a node text keeps.
             m.SetCurDetailTablesName(0, longTransform() + QStringLiteral("  "));
             m.AddCurDetailTablesInputHelpFieldName(longTransform(), QStringLiteral("F"));
             // The same text serves as the table's name and as its help source. Two new rows are
             // expected, so stored texts are not shared between nodes.
             m.SetCurDetailTablesInputHelpFieldHelpTableName(longTransform(), QStringLiteral("F"), longTransform());
         },
         [](CurrentNode& m, int rows) {
             EXPECT_EQ(rows, 2);
             EXPECT_EQ(m.GetCurDetailTablesName(0), longTransform());
             EXPECT_NE(m.GetNodeOfTableORSQL(longTransform().toLower()), nullptr);
             EXPECT_EQ(m.GetCurDetailTablesInputHelpFieldHelpTableName(longTransform(), QStringLiteral("F")),
                       longTransform());
         }},
        {"a master table kept in the store",
         [](CurrentNode& m) {
             m.AddDetailTables(QStringLiteral("Lines"));
             // The case covers the third place a long query can sit, besides a table's own name
             // and a help source.
             m.SetCurDetailTablesMasterTable(QStringLiteral("Lines"), longSql());
         },
         [](CurrentNode& m, int) { EXPECT_EQ(m.GetCurDetailTablesMasterTable(QStringLiteral("lines")), longSql()); }},
        {"deleting a stored table removes its row",
         [](CurrentNode& m) {
             m.AddDetailTables(longSql());
             m.AddDetailTables(QStringLiteral("Keep"));
             // The lower-case text would find this table through GetNodeOfTableORSQL, but a delete
             // needs the exact text.
             m.DeleteDetailTables(longSql().toLower());  // not exact: nothing
             m.DeleteDetailTables(longSql());
         },
         [](CurrentNode& m, int rows) {
             // The row added for the query is removed with its node, so the difference is 0. A row
             // left behind would show as 1.
             EXPECT_EQ(rows, 0);
             ASSERT_EQ(m.GetCurDetailTablesCount(), 1);
             EXPECT_EQ(m.GetCurDetailTablesName(0), QStringLiteral("Keep"));
         }},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline is read after this clear, so nothing the clear does is counted for the
        // coming case.
        f.TreeViewDetailTable->Items()->Clear();
        const int before = sqlListRows();
        // No edit session is begun here, unlike in the staged tests below, so build's changes to
        // stored texts are not held back by one.
        c.build(f);
        saveAndReload(f.TreeViewDetailTable);
        c.check(f, sqlListRows() - before);
    }
}

TEST_P(DetailTableSettings, StagedStoreChangesWaitForTheSave)
{
    CurrentNode& f = DataMdl->Node();
    // From here until a save or a cancel, changes to stored texts are held in a stage. The library
    // row count stays the same although the tree already shows the new node.
    form->BeginNodeSettingsEdit();
    f.AddDetailTables(longSql());
    EXPECT_EQ(f.GetCurDetailTablesName(0), longSql());  // read back from the stage
    EXPECT_EQ(sqlListRows(), 0);
    f.CancelNodeSettingsEdit();
    // The tree is loaded again after the cancel, so the empty count speaks for the stored column
    // and not for the node added above.
    openNode(1);
    f.LoadNodeSettingsTree(f.TreeViewDetailTable);
    EXPECT_EQ(f.GetCurDetailTablesCount(), 0);
    EXPECT_EQ(sqlListRows(), 0);

    // A cancelled session has to be followed by a new one before changes are staged again.
    form->BeginNodeSettingsEdit();
    f.AddDetailTables(longSql());
    f.AddDetailTables(longSql(QStringLiteral("Second")));
    saveAndReload(f.TreeViewDetailTable);
    EXPECT_EQ(sqlListRows(), 2);
    EXPECT_EQ(f.GetCurDetailTablesName(0), longSql());
    EXPECT_EQ(f.GetCurDetailTablesName(1), longSql(QStringLiteral("Second")));

    // A staged delete leaves the row until the save.
    form->BeginNodeSettingsEdit();
    f.DeleteDetailTables(longSql());
    // The row still exists because the delete is staged too. Writing it early would lose the text
    // if the user cancelled.
    EXPECT_EQ(sqlListRows(), 2);
    saveAndReload(f.TreeViewDetailTable);
    EXPECT_EQ(sqlListRows(), 1);
    EXPECT_EQ(f.GetCurDetailTablesName(0), longSql(QStringLiteral("Second")));

    // A staged node removed from the tree by other code writes nothing.
    form->BeginNodeSettingsEdit();
    f.AddDetailTables(longSql(QStringLiteral("Third")));
    f.AddDetailTables(longSql(QStringLiteral("Fourth")));
    // The tree holds Second, Third and Fourth, so item 1 is Third. It is removed behind the
    // accessors' back, and its staged text must not become a row that no node refers to.
    f.TreeViewDetailTable->Items()->Delete(f.TreeViewDetailTable->Items()->TopItem(1));
    saveAndReload(f.TreeViewDetailTable);
    // Two rows remain, for Second and Fourth. A third one would be the orphan of the removed node.
    EXPECT_EQ(sqlListRows(), 2);
    EXPECT_EQ(f.GetCurDetailTablesName(1), longSql(QStringLiteral("Fourth")));
}

TEST_P(DetailTableSettings, AFailedSaveKeepsTheStagedTextsForAnotherTry)
{
    CurrentNode& f = DataMdl->Node();
    form->BeginNodeSettingsEdit();
    f.AddDetailTables(longSql());
    TADOTable* t = dm->TableTemplate;
    // The handler is copied before it is replaced, because the retry below must run with the one
    // that was there.
    const auto handler = t->BeforePost;
    // The exception stands in for a failure while the node's row is being posted.
    t->BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("the server went away")); };
    EXPECT_THROW(f.SaveNodeSettingsTree(f.TreeViewDetailTable), EDatabaseError);
    t->BeforePost = handler;
    EXPECT_EQ(sqlListRows(), 0);
    // The text still comes from the stage, since the table has no row for it. Dropping the stage
    // on failure would leave a marker that resolves to nothing.
    EXPECT_EQ(f.GetCurDetailTablesName(0), longSql());
    // The retry adds nothing again: the tree and the stage kept from the failed attempt are
    // enough.
    saveAndReload(f.TreeViewDetailTable);
    EXPECT_EQ(sqlListRows(), 1);
    EXPECT_EQ(f.GetCurDetailTablesName(0), longSql());
}

TEST_P(DetailTableSettings, AnUnreadableColumnIsNeverOverwritten)
{
    CurrentNode& f = DataMdl->Node();
    const QByteArray garbage("TPF0\x09TTreeView\x04Tree\x0eItems.NodeData\x0a\xff\xff\x00\x00", 30);
    TADOTable* t = dm->TableTemplate;
    // The bytes go in through the table itself, past the tree savers. Both columns get the same
    // content so that one comparison value serves for both at the end.
    for (const char* column : {"DetailTable", "TreeDBGridPro"}) {
        t->Edit();
        t->FieldByName(QString::fromLatin1(column))->setAsBytes(garbage);
        t->Post();
    }
    openNode(1);
    // The two loaders differ: the detail loader throws and the grid loader carries on. The saves
    // below must refuse in both cases, so an exception cannot be the only sign that a column was
    // unreadable.
    EXPECT_ANY_THROW(f.LoadNodeSettingsTree(f.TreeViewDetailTable));
    EXPECT_NO_THROW(f.LoadNodeSettingsTree(f.TreeDBGridPro));  // the grid loader ignores it

    ScriptedDialogs dialogs;
    // One message is expected for each of the two refused saves.
    dialogs.expectMessage(QStringLiteral("无法读取"));
    dialogs.expectMessage(QStringLiteral("无法读取"));
    f.AddDetailTables(QStringLiteral("New"));
    // The refusal is a message and a false result, not an exception. Writing New here would
    // replace settings that nobody was able to read.
    EXPECT_FALSE(f.SaveNodeSettingsTree(f.TreeViewDetailTable));
    EXPECT_FALSE(f.SaveNodeSettingsTree(f.TreeDBGridPro));
    // The row is opened again so that the bytes compared are the stored ones.
    openNode(1);
    EXPECT_EQ(t->FieldByName(QStringLiteral("DetailTable"))->AsBytes(), garbage);
    EXPECT_EQ(t->FieldByName(QStringLiteral("TreeDBGridPro"))->AsBytes(), garbage);

    // A NULL column loads an empty tree that may be saved again.
    t->Edit();
    t->FieldByName(QStringLiteral("DetailTable"))->Clear();
    t->Post();
    openNode(1);
    f.LoadNodeSettingsTree(f.TreeViewDetailTable);
    EXPECT_EQ(f.GetCurDetailTablesCount(), 0);
    // Loading the empty column lifts the earlier refusal. The block belongs to the last load and
    // does not stay with the tree.
    EXPECT_TRUE(f.SaveNodeSettingsTree(f.TreeViewDetailTable));
}
