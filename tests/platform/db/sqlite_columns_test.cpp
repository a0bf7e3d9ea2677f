// The columns of every table read at once on a SQLite library against the
// columns read table by table, over tables of many shapes.
#include "platform/db/db_driver.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::string describe(const std::vector<qdb::TableColumn>& columns)
{
    QStringList out;
    for (const qdb::TableColumn& c : columns)
        out << QStringLiteral("%1|%2|pk%3|ai%4|tv%5|nn%6|d=%7")
                   .arg(c.name, c.declType)
                   .arg(int(c.primaryKey))
                   .arg(int(c.autoInc))
                   .arg(int(c.autoIncTakesValues))
                   .arg(int(c.notNull))
                   .arg(c.defaultValue);
    return out.join(QStringLiteral(", ")).toStdString();
}

TEST(SqliteColumns, EveryTableReadAtOnceMatchesItsOwnRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.Qel"));
    struct Shape {
        const char* table;  // as the schema spells it
        const char* create;
        // The numbering column, "+" after it when it also takes written
        // values (a row id without AUTOINCREMENT); empty: none.
        const char* numbering;
    };
    const Shape shapes[] = {
        {"Plain", "CREATE TABLE Plain (A int, B varchar(20) NOT NULL DEFAULT 'x', C text DEFAULT (1 + 2), D)", ""},
        {"Odd \"Name\" it's", "CREATE TABLE \"Odd \"\"Name\"\" it's\" (\"Col \"\"q\"\"\" int PRIMARY KEY, [it's] text)", ""},
        {"select", "CREATE TABLE \"select\" (\"from\" int, [on] text NOT NULL)", ""},
        {"NoRowid", "CREATE TABLE NoRowid (K text PRIMARY KEY, V int) WITHOUT ROWID", ""},
        {"IntNoRowid", "CREATE TABLE IntNoRowid (K integer PRIMARY KEY, V int) without rowid", ""},
        {"Numbered", "CREATE TABLE Numbered (ID integer PRIMARY KEY AUTOINCREMENT, N text)", "ID"},
        {"RowidKey", "CREATE TABLE RowidKey (N text DEFAULT CURRENT_TIMESTAMP, \"Key\" Integer PRIMARY KEY)", "Key+"},
        {"TwoKeys", "CREATE TABLE TwoKeys (A integer, B integer, C numeric(10, 2), PRIMARY KEY (B, A))", ""},
        {"Computed", "CREATE TABLE Computed (A int, B int GENERATED ALWAYS AS (A * 2), C int AS (A + 1) STORED)", ""},
        {"Grown", "CREATE TABLE Grown (A int)", ""},
    };
    {
        const auto d = qdb::openSqlite(path, true, 1000);
        for (const Shape& shape : shapes)
            d->execScript(QString::fromUtf8(shape.create));
        d->execScript(QStringLiteral("ALTER TABLE Grown ADD COLUMN B int DEFAULT -1; "
                                     "ALTER TABLE Grown ADD COLUMN \"C c\" varchar(5) NOT NULL DEFAULT ''; "
                                     "CREATE VIEW Seen AS SELECT A FROM Plain; "
                                     "CREATE INDEX PlainB ON Plain (B)"));
    }

    const auto all = qdb::openSqlite(path, false, 1000);
    // A temporary table lives on this connection only; like the views and
    // the engine's own tables it is not among the library's tables.
    all->execScript(QStringLiteral("CREATE TEMP TABLE Scratch (X int)"));
    const std::optional<QHash<QString, std::vector<qdb::TableColumn>>> tables = all->allTableColumns();
    ASSERT_TRUE(tables);
    QStringList names = tables->keys();
    names.sort();
    QStringList expected;
    for (const Shape& shape : shapes)
        expected << QString::fromUtf8(shape.table);
    expected.sort();
    EXPECT_EQ(names.join(QLatin1Char('/')).toStdString(), expected.join(QLatin1Char('/')).toStdString());

    const auto each = qdb::openSqlite(path, false, 1000);
    for (const Shape& shape : shapes) {
        const QString table = QString::fromUtf8(shape.table);
        SCOPED_TRACE(shape.table);
        const std::string own = describe(each->tableColumns(table));
        EXPECT_FALSE(own.empty());
        EXPECT_EQ(describe(tables->value(table)), own);
        QString numbering;
        for (const qdb::TableColumn& c : tables->value(table))
            if (c.autoInc)
                numbering += c.name + (c.autoIncTakesValues ? QStringLiteral("+") : QString());
        EXPECT_EQ(numbering.toStdString(), shape.numbering);
        // Kept for the next read of the same table.
        EXPECT_EQ(describe(all->tableColumns(table)), own);
    }
}

}  // namespace
