// The SQL store on a real library: inline texts, SQLList rows, their IDs.
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/text/text.h"
#include "test_support.h"
#include "core/sql_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// Every test works on its own new library file. dir is declared before library, so C++ destroys
// library first and the temporary folder goes only after the connection object that uses it.
class SqlStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TADOConnection library;

    void SetUp() override
    {
        // The order matters: the file has to exist before Open, and UpdateLibrary works through
        // the open connection. The tests count on finding an empty SQLList afterwards.
        const QString file = dir.filePath(QStringLiteral("Store.Qel"));
        CreateEmptyLibrary(file);
        library.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        library.Open();
        ScriptedDialogs dialogs;
        ConnectionSchemaTarget target(library);
        UpdateLibrary(target);
    }
    int rowCount()
    {
        TADOQuery q;
        q.setConnection(&library);
        q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM [SQLList]"));
        q.Open();
        return q.Fields[0]->AsInteger();
    }
    QString rowText(int id)
    {
        TADOQuery q;
        q.setConnection(&library);
        q.SQL.setText(QStringLiteral("SELECT [SQL] FROM [SQLList] WHERE [ID]=:ID"));
        q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields[0]->AsString();
    }
};

// A SELECT text of exactly n GBK bytes.
QString selectOfBytes(int n)
{
    // The padding letter takes one byte in GBK, so the loop hits n exactly: for 225 it adds 218
    // letters to the 7 bytes of "SELECT ". An n below 7 would still give those 7 bytes.
    QString t = QStringLiteral("SELECT ");
    while (GbkByteLength(t) < n)
        t += QLatin1Char('x');
    return t;
}

} // namespace

TEST_F(SqlStore, ShortSelectsStayInlineEverythingElseGoesToSQLList)
{
    // The limit of 225 counts GBK bytes, not characters: 224 bytes plus a two-byte character make
    // 226 and go to SQLList, while 223 plus two make 225 and stay inline.
    const struct {
        const char* name;
        QString sql;
        bool inlined;
    } cases[] = {
        {"225 bytes", selectOfBytes(225), true},
        {"226 bytes", selectOfBytes(226), false},
        {"224 bytes and a Chinese character (two bytes)", selectOfBytes(224) + QStringLiteral("名"), false},
        {"223 bytes and a Chinese character", selectOfBytes(223) + QStringLiteral("名"), true},
        {"a short statement that is no SELECT", QStringLiteral("UPDATE T SET A=1"), false},
        {"lower-case select", QStringLiteral("select * from T"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text and data 0 stand for a node that was never stored, so each case starts
        // without a row of its own.
        QString text;
        int data = 0;
        // Rows of earlier cases stay in the table, so the count is compared with the one just
        // before the call.
        const int before = rowCount();
        StoreNodeSQL(library, text, data, c.sql);
        if (c.inlined) {
            EXPECT_EQ(s(text), s(c.sql));
            EXPECT_EQ(data, 0);
            EXPECT_EQ(rowCount(), before);
        } else {
            // A stored node keeps only this marker in its text; data carries the ID of the row
            // with the real statement.
            EXPECT_EQ(s(text), ":SQL");
            EXPECT_GT(data, 0);
            EXPECT_EQ(rowCount(), before + 1);
            EXPECT_EQ(s(rowText(data)), s(c.sql));
        }
        // Whatever the form, reading gives the text back.
        EXPECT_EQ(s(ReadNodeSQL(library, text, data)), s(c.sql));
    }
}

TEST_F(SqlStore, StoredNodesKeepTheirRowAndNewRowsGetTheHighestIdPlusOne)
{
    QString a, b, c;
    int da = 0, db = 0, dc = 0;
    StoreNodeSQL(library, a, da, selectOfBytes(300));
    EXPECT_EQ(da, 1);  // the first row of an empty SQLList
    StoreNodeSQL(library, b, db, QStringLiteral("DELETE FROM T"));
    StoreNodeSQL(library, c, dc, QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(db, 2);
    EXPECT_EQ(dc, 3);

    // A short SELECT written into a stored node updates its row.
    StoreNodeSQL(library, a, da, QStringLiteral("SELECT 1"));
    // Although "SELECT 1" would fit inline, a node that already owns a row stays stored, and the
    // count below stays at 3.
    EXPECT_EQ(s(a), ":SQL");
    EXPECT_EQ(da, 1);
    EXPECT_EQ(s(rowText(1)), "SELECT 1");
    EXPECT_EQ(rowCount(), 3);

    // Deleting resets the data value; the node still reads ":SQL" and finds nothing.
    DeleteNodeSQL(library, db);
    EXPECT_EQ(db, 0);
    EXPECT_EQ(s(b), ":SQL");
    EXPECT_EQ(s(ReadNodeSQL(library, b, db)), "");
    EXPECT_EQ(s(rowText(2)), "<none>");
    // A new row after a deletion in the middle: highest plus one.
    QString d;
    int dd = 0;
    StoreNodeSQL(library, d, dd, QStringLiteral("DROP TABLE X"));
    // IDs 1 and 3 are left, so the new one is 3 + 1 = 4 and the gap at 2 is not filled.
    EXPECT_EQ(dd, 4);
    // Writing into the node whose row was deleted makes a new row for it.
    StoreNodeSQL(library, b, db, QStringLiteral("UPDATE T SET B=2"));
    EXPECT_EQ(db, 5);
    EXPECT_EQ(s(ReadNodeSQL(library, b, db)), "UPDATE T SET B=2");
}

TEST_F(SqlStore, ReadingFollowsTheNodesText)
{
    QString stored;
    int id = 0;
    // The row says A=2 while the inline texts below say A=1, so the result shows which of the two
    // was read.
    StoreNodeSQL(library, stored, id, QStringLiteral("UPDATE T SET A=2"));
    // A text starting with "select" and a blank, after optional leading blanks, wins even when
    // data names a row. Any other text is ignored and data decides; without a matching row the
    // result is empty.
    const struct {
        const char* name;
        QString text;
        int data;
        QString expected;
    } cases[] = {
        {"inline select, kept untrimmed", QStringLiteral("  select * from T "), id, QStringLiteral("  select * from T ")},
        {"select directly followed by a line break is no inline text", QStringLiteral("SELECT\n* FROM T"), 0, QString()},
        {"an inline UPDATE with data 0", QStringLiteral("UPDATE T SET A=1"), 0, QString()},
        {"an inline UPDATE naming a row", QStringLiteral("UPDATE T SET A=1"), id, QStringLiteral("UPDATE T SET A=2")},
        {"a stored node", QStringLiteral(":SQL"), id, QStringLiteral("UPDATE T SET A=2")},
        {"a stored node whose row is missing", QStringLiteral(":SQL"), 99, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s(ReadNodeSQL(library, c.text, c.data)), s(c.expected));
    }
}
