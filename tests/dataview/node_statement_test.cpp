// The parameter scan of a node's statement and the grid model's contract.
#include "platform/grid/dataset_grid_model.h"
#include "dataview/node_statement.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
struct Asker {
    QStringList asked;
    QHash<QString, QString> answers;
    std::optional<QString> operator()(const QString& name)
    {
        asked << name;
        if (!answers.contains(name))
            return std::nullopt;
        return answers.value(name);
    }
};

}  // namespace

TEST(StatementParameters, EachNameIsAskedOnceAndReachesEveryOccurrence)
{
    BoundSql s(QStringLiteral("SELECT * FROM T WHERE A=:A AND B=:b OR A2=:a"));
    Asker ask;
    ask.answers = {{"A", "1"}, {"b", "x"}};
    ASSERT_TRUE(AskStatementParameters(s, std::ref(ask)));
    EXPECT_EQ(ask.asked, (QStringList{"A", "b"}));
    EXPECT_FALSE(s.sql.contains(QLatin1Char(':')) && SqlMarkerNames(s.sql).size() > 0) << s.sql.toStdString();
    int bound = 0;
    for (const SqlParam& p : s.params)
        bound += p.value.toString() == QLatin1String("1") ? 1 : 0;
    EXPECT_EQ(bound, 2);  // both occurrences of A
}

TEST(StatementParameters, ScriptBlocksQuotesAndCancel)
{
    struct Case {
        const char* sql;
        QStringList expectedAsks;
    };
    const Case cases[] = {
        // A colon inside a script block is never asked.
        {"SELECT * FROM T WHERE A=:A\n<SCRIPT> x := :Hidden; </script>\nGO\nSELECT :B", {"A", "B"}},
        // A block that is never closed hides every colon after it.
        {"SELECT :A <script> :X :Y", {"A"}},
        // Quoted and bare forms are one parameter.
        {"SELECT * FROM T WHERE N=':N' OR M=:N", {"N"}},
        // Times and casts are no markers.
        {"SELECT '12:30', x::int FROM T", {}},
        // A full-width or no-break space ends a name as a blank does, and the
        // name asked for is the name bound: each is asked once.
        {"SELECT * FROM T WHERE A = :N　", {"N"}},
        {"SELECT * FROM T WHERE A = :N\u00a0AND B=:M\u3000", {"N", "M"}},
        {"SELECT * FROM T WHERE A = :N\t AND B=':N\t'", {"N"}},
        // Inside a block while the opens are exactly one more than the closes.
        {"<SCRIPT> :A <SCRIPT> :B </SCRIPT> :C </SCRIPT> :D", {"B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        BoundSql s{QString::fromUtf8(c.sql)};
        Asker ask;
        for (const QString& n : c.expectedAsks)
            ask.answers.insert(n, "v");
        EXPECT_TRUE(AskStatementParameters(s, std::ref(ask)));
        EXPECT_EQ(ask.asked, c.expectedAsks);
        // Nothing is left for the data layer to find outside script blocks.
        EXPECT_EQ(SqlMarkerNames(s.sql, SqlScripts::AreBlocks), QStringList()) << s.sql.toStdString();
    }
    BoundSql s(QStringLiteral("SELECT :A, :B"));
    Asker ask;  // no answers: the first prompt is cancelled
    EXPECT_FALSE(AskStatementParameters(s, std::ref(ask)));
    EXPECT_EQ(ask.asked, QStringList{"A"});
}

TEST(StatementParameters, QuotedMarkerBindsOneTextValue)
{
    BoundSql s(QStringLiteral("SELECT * FROM T WHERE N=':N' OR M=:N"));
    Asker ask;
    ask.answers = {{"N", "O'Brien"}};
    ASSERT_TRUE(AskStatementParameters(s, std::ref(ask)));
    EXPECT_FALSE(s.sql.contains(QStringLiteral("O'Brien")));  // values never enter the text
    for (const SqlParam& p : s.params)
        EXPECT_EQ(p.value.toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(s.params.size(), 2);
}

TEST(StatementParameters, TableStatementBracketsTheName)
{
    EXPECT_EQ(TableNodeStatement("Goods"), QStringLiteral("SELECT * FROM [Goods]"));
    EXPECT_EQ(TableNodeStatement("[My Table]"), QStringLiteral("SELECT * FROM [My Table]"));
    EXPECT_EQ(TableNodeStatement("a]b"), QStringLiteral("SELECT * FROM [a]]b]"));
}

class GridModelContract : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TADOConnection conn;
    TADOQuery q;
    DataSetGridModel model;
    void SetUp() override
    {
        const QString path = dir.filePath("m.Qel");
        CreateEmptyLibrary(path);
        conn.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        conn.Open();
        conn.Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name varchar(20), Qty int, Made datetime, Memo text)");
        conn.Execute("INSERT INTO T VALUES (1,'a',1,'2024-01-02 03:04:05','long'),(2,NULL,NULL,NULL,NULL),(3,'c',3,NULL,NULL)");
        q.setConnection(&conn);
        q.SQL.setText("SELECT * FROM T");
        q.Open();
        model.setDataSet(&q);
    }
};

TEST_F(GridModelContract, HeaderAndCellRoles)
{
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, FieldNameRole).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, FieldTypeRole).toInt(), int(TGridFieldKind::Integer));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, FieldTypeRole).toInt(), int(TGridFieldKind::Memo));
    EXPECT_FALSE(model.data(model.index(1, 2), RawValueRole).isValid());  // NULL
    EXPECT_EQ(model.data(model.index(0, 2), RawValueRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 3), Qt::EditRole).toString(), QStringLiteral("2024-01-02 03:04:05"));
    EXPECT_EQ(model.data(model.index(0, 4), RawValueRole).toString(), QStringLiteral("long"));
}

TEST_F(GridModelContract, CursorMovesBothWaysAndEditsGoThroughTheDataSet)
{
    QSignalSpy moved(&model, &DataSetGridModel::currentRecordChanged);
    EXPECT_TRUE(model.setCurrentRecord(2));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(moved.count(), 0);  // not echoed back to the grid
    q.First();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.last().at(0).toInt(), 0);
    // An edit puts the record into edit mode; submit posts it.
    ASSERT_TRUE(model.setData(model.index(1, 1), "bee"));
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(q.State(), dsBrowse);
    TADOQuery check;
    check.setConnection(&conn);
    check.SQL.setText("SELECT Name FROM T WHERE ID=2");
    check.Open();
    EXPECT_EQ(check.Fields[0]->AsString(), QStringLiteral("bee"));
    // revert cancels; a read-only model refuses.
    ASSERT_TRUE(model.setData(model.index(1, 1), "zzz"));
    model.revert();
    EXPECT_EQ(q.FieldByName("Name")->AsString(), QStringLiteral("bee"));
    model.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), "x"));
    EXPECT_TRUE(model.headerData(1, Qt::Horizontal, FieldReadOnlyRole).toBool());
}

TEST_F(GridModelContract, InsertAndDeleteAnnounceRows)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    q.Append();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    q.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
    q.First();
    q.Delete();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_GE(removed.count(), 2);
    q.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}
