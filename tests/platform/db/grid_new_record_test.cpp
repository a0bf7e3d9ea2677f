// New records from the grid's keyboard over a real table: Insert, Down on the
// last record and typing into an empty grid add a record; a data set that
// refuses new records says so, and a read-only grid adds nothing.
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/errors.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/grid/db_grid_eh.h"
#include "test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Joins a real table to a shown grid: conn, table, source, model, grid, each fed by the one
// before. The members are declared in that order so that they are destroyed in reverse, each
// before the one it depends on.
class GridNewRecord : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Lines.Qel"));
        CreateEmptyLibrary(path);
        conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
        conn.Open();
        conn.Execute(QStringLiteral("CREATE TABLE Lines (ID INTEGER PRIMARY KEY, Item varchar(20), Qty int)"));
        table.setConnection(&conn);
        table.setTableName(QStringLiteral("Lines"));
        source.setDataSet(&table);
        model.setDataSource(&source);
        grid.setModel(&model);
        grid.resize(400, 200);
        grid.show();
        // Key events and the cell editor depend on focus, so the window is made active before the
        // grid takes it.
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }
    // The SQL goes past the open table, so it is closed and opened again to read the new rows.
    // Pending events then run, so the grid is up to date before keys are sent.
    void fill(const char* rows)
    {
        conn.Execute(QString::fromUtf8(rows));
        table.Close();
        table.Open();
        QApplication::processEvents();
    }
    // Counts stored rows with a query of its own; a record still being inserted is not included.
    int fileRows()
    {
        TADOQuery q;
        q.setConnection(&conn);
        q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM Lines"));
        q.Open();
        return q.Fields[0]->AsInteger();
    }

    QTemporaryDir dir;
    TADOConnection conn;
    TADOTable table;
    TDataSource source;
    DataSetGridModel model;
    TDBGridEh grid;
};

}  // namespace

TEST_F(GridNewRecord, InsertAndDownOnTheLastRecordAddARecord)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int startRow;   // the grid's row when the key is pressed
        int newRecNo;   // where the new record stands (1-based)
    };
    // Insert on row 0 puts the new record first. Down on row 1, the last of two, puts it third,
    // which is grid row 2 counted from zero.
    for (const Case& c : {Case{"Insert before the current record", Qt::Key_Insert, 0, 1},
                          Case{"Down on the last record", Qt::Key_Down, 1, 3}}) {
        SCOPED_TRACE(c.name);
        conn.Execute(QStringLiteral("DELETE FROM Lines"));
        fill("INSERT INTO Lines (Item, Qty) VALUES ('a', 1), ('b', 2)");
        grid.setCurrentIndex(model.index(c.startRow, 1));
        QTest::keyClick(&grid, c.key);
        ASSERT_EQ(table.State(), dsInsert);
        EXPECT_EQ(table.RecNo(), c.newRecNo);
        EXPECT_EQ(grid.currentIndex().row(), c.newRecNo - 1) << "the grid stands on the new record";
        // Down again on the untouched new record adds no second one.
        if (c.key == Qt::Key_Down) {
            QTest::keyClick(&grid, Qt::Key_Down);
            EXPECT_EQ(model.rowCount(), 3);
        }
        table.FieldByName(QStringLiteral("Item"))->setAsString(QStringLiteral("c"));
        table.Post();
        EXPECT_EQ(fileRows(), 3);
    }
}

TEST_F(GridNewRecord, TypingIntoAnEmptyGridStartsARecordWithTheKey)
{
    table.Open();
    ASSERT_EQ(model.rowCount(), 0);
    QTest::keyClick(&grid, Qt::Key_X);
    ASSERT_EQ(table.State(), dsInsert);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid.findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << "the typed key opened the cell editor";
    // The x that started the record is expected to be in the editor already; the stored text must
    // be xyz, with the key neither lost nor overwritten.
    QTest::keyClicks(editor, QStringLiteral("yz"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(fileRows(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Item"))->AsString(), QStringLiteral("xyz"));
}

TEST_F(GridNewRecord, ARefusedNewRecordIsSaidAndAReadOnlyGridAddsNone)
{
    fill("INSERT INTO Lines (Item, Qty) VALUES ('a', 1)");
    grid.setCurrentIndex(model.index(0, 1));
    table.BeforeInsert = [](TDataSet*) { Abort(); };  // the data set's own silent refusal
    {
        ScriptedDialogs d;
        // The grid has to put this message in place of the silent abort. It says that adding
        // records is not allowed here.
        d.expectMessage(QStringLiteral("本信息禁止增加记录"));
        QTest::keyClick(&grid, Qt::Key_Insert);
    }
    EXPECT_EQ(table.State(), dsBrowse);
    // The handler is cleared so that the read-only state alone stops both keys. The single record
    // is also the last one, where Down would otherwise add a record.
    table.BeforeInsert = nullptr;
    grid.SetReadOnly(true);
    {
        ScriptedDialogs d;  // nothing is asked
        QTest::keyClick(&grid, Qt::Key_Insert);
        QTest::keyClick(&grid, Qt::Key_Down);
    }
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(model.rowCount(), 1);
}
