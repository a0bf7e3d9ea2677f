// Data-set procedures of detail tables: stored under their keys with the
// procedure text always in SQLList, read back from the node's column.
#include "core/current_node.h"
#include "test_library.h"
#include "platform/components/persistent_types.h"

class DataSetProcSettings : public LibraryTest {
protected:
    // Saves the detail tree to the node's column, opens node 1 again and loads the tree from that
    // column. Getters called afterwards therefore answer from stored data and not from what the
    // setters left in memory.
    void reload()
    {
        ASSERT_TRUE(form->SaveNodeSettingsTree(form->TreeViewDetailTable()));
        openNode(1);
        form->LoadNodeSettingsTree(form->TreeViewDetailTable());
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, DataSetProcSettings,
                         testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL), LibraryBackendName);

TEST_P(DataSetProcSettings, ProceduresFieldsAndRefreshLists)
{
    CurrentNode& f = DataMdl->Node();
    const QString t = QStringLiteral("Lines");
    f.AddDetailTables(t);
    // A table that has just been added has no procedure and no field list, and both read as empty
    // strings.
    EXPECT_EQ(f.GetCurDetailTablesBeforePostProc(t), QString());
    EXPECT_EQ(f.GetCurDetailTablesBeforePostFields(t), QString());

    // Two rows are expected: one for the procedure and one for the refresh entry that is a SELECT.
    // The master-table name in the same list is no statement and takes no row. The leading space
    // and lower case must not stop the second entry from counting as SQL.
    f.SetCurDetailTablesBeforePostProc(t, QStringLiteral("UPDATE X"), QStringLiteral("Qty\r\nPrice\nUnit"),
                                       {QStringLiteral("(主表)"), QStringLiteral(" select * from Stock\nwhere 1=1")});
    EXPECT_EQ(sqlListRows(), 2);  // a short procedure is never kept inline
    // The second call replaces all three parts. The empty field string wipes Qty, Price and Unit,
    // and "Other" is a plain name, so only the procedure's row is left.
    f.SetCurDetailTablesBeforePostProc(t, QStringLiteral("UPDATE Y"), QString(), {QStringLiteral("Other")});
    EXPECT_EQ(sqlListRows(), 1);  // the old list's SQL entry has no row left
    f.SetCurDetailTablesAfterPostProc(t, QStringLiteral("UPDATE Z"), QStringLiteral("A"),
                                      {QStringLiteral("SELECT * FROM S\r\nWHERE 2=2")});
    // The statement starts with TRANSFORM instead of SELECT and is 312 characters long: 43 before
    // the filler, 260 of filler and 9 after it.
    const QString crosstab = QStringLiteral("TRANSFORM Sum(Q) SELECT G FROM L WHERE N<>'%1' PIVOT M")
                                 .arg(QString(260, QLatin1Char('n')));
    f.SetCurDetailTablesBeforeDeleteProc(t, QStringLiteral("DELETE FROM W"), {crosstab});
    f.SetCurDetailTablesBeforeOpenProc(t, QStringLiteral("<SCRIPT>\nShowMessage('x');\n</SCRIPT>"));
    f.SetCurDetailTablesAfterCloseProc(t, QString());
    // This table was never added, so the call must leave nothing that the getter could find after
    // the reload.
    f.SetCurDetailTablesBeforeOpenProc(QStringLiteral("Unknown"), QStringLiteral("X"));
    reload();

    // Table names are matched without regard to case.
    EXPECT_EQ(f.GetCurDetailTablesBeforePostProc(QStringLiteral("LINES")), QStringLiteral("UPDATE Y"));
    EXPECT_EQ(f.GetCurDetailTablesBeforePostFields(t), QString());
    // Every entry of a returned list ends in CR LF, the last one included, so a single entry still
    // carries a line end.
    EXPECT_EQ(f.GetCurDetailTablesBeforePostRefrshData(t), QStringLiteral("Other\r\n"));
    EXPECT_EQ(f.GetCurDetailTablesAfterPostProc(t), QStringLiteral("UPDATE Z"));
    EXPECT_EQ(f.GetCurDetailTablesAfterPostFields(t), QStringLiteral("A\r\n"));
    // An SQL refresh entry is kept as one line.
    EXPECT_EQ(f.GetCurDetailTablesAfterPostRefrshData(t), QStringLiteral("SELECT * FROM S WHERE 2=2\r\n"));
    EXPECT_EQ(f.GetCurDetailTablesBeforeDeleteProc(t), QStringLiteral("DELETE FROM W"));
    // A refresh entry too long for a node text comes back whole.
    EXPECT_EQ(f.GetCurDetailTablesBeforeDeleteRefrshData(t), crosstab + QStringLiteral("\r\n"));
    EXPECT_EQ(f.GetCurDetailTablesBeforeOpenProc(t), QStringLiteral("<SCRIPT>\nShowMessage('x');\n</SCRIPT>"));
    EXPECT_EQ(f.GetCurDetailTablesAfterCloseProc(t), QString());
    EXPECT_EQ(f.GetCurDetailTablesBeforeOpenProc(QStringLiteral("Unknown")), QString());

    // Deleting a procedure empties it; storing again takes a new row.
    const int rows = sqlListRows();
    f.DelCurDetailTablesAfterPostProc(t);
    EXPECT_EQ(sqlListRows(), rows - 1);
    EXPECT_EQ(f.GetCurDetailTablesAfterPostProc(t), QString());
    // The delete takes only the procedure text; the field list stored beside it stays.
    EXPECT_EQ(f.GetCurDetailTablesAfterPostFields(t), QStringLiteral("A\r\n"));
    f.SetCurDetailTablesAfterPostProc(t, QStringLiteral("UPDATE Again"), QStringLiteral("A"), {});
    reload();
    EXPECT_EQ(f.GetCurDetailTablesAfterPostProc(t), QStringLiteral("UPDATE Again"));
}

TEST_P(DataSetProcSettings, DialogCancelLeavesTheStoreAsItWas)
{
    CurrentNode& f = DataMdl->Node();
    const QString t = QStringLiteral("Lines");
    f.AddDetailTables(t);
    f.SetCurDetailTablesBeforeOpenProc(t, QStringLiteral("UPDATE Kept"));
    reload();
    const int rows = sqlListRows();

    // From here until the edit ends, changes to procedures must not touch the rows of SQLList.
    f.BeginNodeSettingsEdit();
    f.SetCurDetailTablesBeforeOpenProc(t, QStringLiteral("UPDATE Changed"));
    f.DelCurDetailTablesBeforeOpenProc(t);
    f.SetCurDetailTablesBeforePostProc(t, QStringLiteral("UPDATE New"), QString(), {QStringLiteral("SELECT 1 ")});
    // One change, one deletion and two new statements have been made, yet the row count is the
    // same as before the edit.
    EXPECT_EQ(sqlListRows(), rows);
    f.CancelNodeSettingsEdit();
    // The tree in memory still has to be read again from the column, which the cancelled edit
    // never wrote.
    openNode(1);
    f.LoadNodeSettingsTree(f.TreeViewDetailTable);
    EXPECT_EQ(sqlListRows(), rows);
    EXPECT_EQ(f.GetCurDetailTablesBeforeOpenProc(t), QStringLiteral("UPDATE Kept"));
    EXPECT_EQ(f.GetCurDetailTablesBeforePostProc(t), QString());

    f.BeginNodeSettingsEdit();
    f.SetCurDetailTablesBeforeOpenProc(t, QStringLiteral("UPDATE Changed"));
    f.SetCurDetailTablesBeforePostProc(t, QStringLiteral("UPDATE New"), QString(), {QStringLiteral("SELECT 1 ")});
    // The save inside reload is what carries this second edit into the store; no separate call
    // ends it.
    reload();
    EXPECT_EQ(f.GetCurDetailTablesBeforeOpenProc(t), QStringLiteral("UPDATE Changed"));
    EXPECT_EQ(f.GetCurDetailTablesBeforePostProc(t), QStringLiteral("UPDATE New"));
    // The trailing blank of "SELECT 1 " is gone before the line end is added.
    EXPECT_EQ(f.GetCurDetailTablesBeforePostRefrshData(t), QStringLiteral("SELECT 1\r\n"));
    // The new procedure and its refresh statement add one row each. The changed procedure had a
    // row already, so it does not raise the count.
    EXPECT_EQ(sqlListRows(), rows + 2);
}
