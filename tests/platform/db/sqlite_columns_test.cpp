// A SQLite table's columns as the driver reads them against the engine's own
// table_info, over tables of many shapes, and their self-numbering column.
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

TEST(SqliteColumns, EveryShapeReadsAsTheEngineDescribesIt)
{
    // Declared before the connections, so it is destroyed after them and the directory is removed
    // only once the file is closed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shapes.Qel"));
    struct Shape {
        const char* table;  // as the schema spells it
        const char* create;
        // The numbering column, "+" after it when it also takes written
        // values (a row id without AUTOINCREMENT); empty: none.
        const char* numbering;
    };
    // Only a single key column declared exactly INTEGER, in whatever case, stands for the row id.
    // So "int PRIMARY KEY" numbers nothing, nor does a key of two columns or a table WITHOUT
    // ROWID.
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
        // SQLite adds such columns by editing the stored CREATE statement, so Grown is read from a
        // text that nobody wrote as a whole. The view and the index put entries into the schema
        // that are not tables.
        d->execScript(QStringLiteral("ALTER TABLE Grown ADD COLUMN B int DEFAULT -1; "
                                     "ALTER TABLE Grown ADD COLUMN \"C c\" varchar(5) NOT NULL DEFAULT ''; "
                                     "CREATE VIEW Seen AS SELECT A FROM Plain; "
                                     "CREATE INDEX PlainB ON Plain (B)"));
    }

    const auto d = qdb::openSqlite(path, false, 1000);
    // A temporary table gives this connection's schema a new version before
    // the first read.
    d->execScript(QStringLiteral("CREATE TEMP TABLE Scratch (X int)"));
    for (const Shape& shape : shapes) {
        const QString table = QString::fromUtf8(shape.table);
        SCOPED_TRACE(shape.table);
        std::vector<qdb::TableColumn> engine;
        {
            // Binding the table name spares any escaping of the quotes in the odd one. The column
            // notnull must be quoted because NOTNULL is an operator in SQLite.
            auto r = d->query(QStringLiteral("SELECT name, type, pk, \"notnull\", dflt_value FROM pragma_table_info(?)"),
                              {table});
            while (r->next()) {
                const auto text = [&r](int i) {
                    const std::string_view t = r->text(i);
                    return QString::fromUtf8(t.data(), qsizetype(t.size()));
                };
                qdb::TableColumn c;
                c.name = text(0);
                c.declType = text(1);
                // pk is the column's place in the key counted from 1, or 0 outside it. For TwoKeys
                // B gives 1 and A gives 2, and both count as key columns.
                c.primaryKey = r->int64(2) != 0;
                c.notNull = r->int64(3) != 0;
                c.defaultValue = text(4);
                engine.push_back(c);
            }
        }
        const std::vector<qdb::TableColumn> read = d->tableColumns(table);
        // Stops here on a mismatch, since the loop below indexes both lists by the same i.
        // table_info leaves out generated columns, so for Computed only A is expected.
        ASSERT_EQ(read.size(), engine.size());
        QString numbering;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].name, engine[i].name);
            EXPECT_EQ(read[i].declType, engine[i].declType);
            EXPECT_EQ(read[i].primaryKey, engine[i].primaryKey);
            EXPECT_EQ(read[i].notNull, engine[i].notNull);
            EXPECT_EQ(read[i].defaultValue, engine[i].defaultValue);
            // Names are appended without a separator, so a second column wrongly marked as
            // numbering would spoil the comparison as well.
            if (read[i].autoInc)
                numbering += read[i].name + (read[i].autoIncTakesValues ? QStringLiteral("+") : QString());
        }
        EXPECT_EQ(numbering.toStdString(), shape.numbering);
        // The name is found whatever its case, as the engine finds it.
        EXPECT_EQ(describe(d->tableColumns(table.toUpper())), describe(read));
    }

    // A table another connection makes after the first read is read with
    // its own statement: a self-numbering key is seen.
    {
        // The table is made through a separate connection while d stays open, so whatever d kept
        // from its earlier reads cannot contain it.
        const auto other = qdb::openSqlite(path, false, 1000);
        other->execScript(QStringLiteral("CREATE TABLE Later (ID integer PRIMARY KEY AUTOINCREMENT, N text)"));
    }
    QString numbering;
    for (const qdb::TableColumn& c : d->tableColumns(QStringLiteral("Later")))
        if (c.autoInc)
            numbering += c.name;
    EXPECT_EQ(numbering.toStdString(), "ID");
}

}  // namespace
