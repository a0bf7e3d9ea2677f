// The table manager: a structure change of 120 columns, rebuilt through the
// work table, keeps the rows of renamed columns, the auto-number and the
// defaults, on both engines; a failure halfway leaves the table as it
// was. The table commands refuse duplicate and reserved names.
#include "dataview/form_tables_edit.h"
#include "dataview/table_structure.h"
#include "node_page_fixture.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

namespace {

// Each test starts with the table Wide chosen in the window: columns ID, Name and Qty, and rows a,
// b, c with IDs 1 to 3. Names compared with what the engine lists go through field(); names inside
// SQL text are used as written.
class TableManager : public NodePage {
protected:
    // Built on the form of the base fixture, so it is closed and released before the base is torn
    // down. It stays null when the test is skipped.
    std::unique_ptr<TFormTablesEdit> window;

    void SetUp() override
    {
        NodePage::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the lines
        // below would still run.
        if (IsSkipped())
            return;
        // The auto-number and the default 'x' are there to be checked after a rebuild or a rename:
        // the next row must get ID 4 and the text x.
        db().Execute("CREATE TABLE [Wide] ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Name] varchar(20) DEFAULT 'x', [Qty] int)");
        for (const char* n : {"a", "b", "c"})
            db().Execute("INSERT INTO [Wide] ([Name],[Qty]) VALUES (:N, 7)", {{"N", QString::fromLatin1(n)}});
        // The table is created before FormShow so that choose() finds it in the list. A table
        // added later needs another FormShow first, as in the test of the keyed tables.
        window = std::make_unique<TFormTablesEdit>(form.get());
        window->FormShow();
        choose(field("Wide"));
    }
    void TearDown() override
    {
        // The hooks set by the tests capture local variables by reference, and those are gone by
        // now, so the hook is removed before anything else runs.
        SetStructureStatementHook({});
        if (window) {
            window->FormClose();
            window.reset();
        }
        NodePage::TearDown();
    }

    void choose(const QString& table)
    {
        const auto found = window->ListBoxTables->findItems(table, Qt::MatchExactly);
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_EQ(found.size(), 1) << table.toStdString();
        window->ListBoxTables->setCurrentItem(found.first());
        // The click handler is called directly, in place of a mouse click on the item.
        window->ListBoxTablesClick();
    }

    // Structure mode with Name renamed to Title and columns C4 ... C120 appended.
    void editWideStructure()
    {
        window->ButtonEditClick();
        ASSERT_TRUE(window->StructureMode());
        TADOQuery& stru = *DataMdl->TableStru;
        // Structure mode holds one row for each column of the table, here ID, Name and Qty.
        ASSERT_EQ(stru.RecordCount(), 3);
        ASSERT_TRUE(stru.Locate("CurFieldName", field("Name"), 0));
        EXPECT_EQ(stru.FieldByName("CurType")->AsString(), QStringLiteral("文本"));
        // Edit and Post change the list of columns, not Wide itself. The table is rebuilt by
        // ButtonOKClick alone.
        stru.Edit();
        stru.FieldByName("CurFieldName")->setAsString("Title");
        stru.Post();
        // 4 to 120 adds 117 rows, which with the three existing ones makes 120 columns.
        for (int i = 4; i <= 120; ++i) {
            window->ButtonAppendClick();
            stru.FieldByName("SortID")->setAsInteger(i);
            stru.FieldByName("CurFieldName")->setAsString(QStringLiteral("C%1").arg(i));
            stru.FieldByName("CurType")->setAsString(QStringLiteral("整型数字"));
            stru.Post();
        }
    }

    QStringList columnsOf(const QString& table)
    {
        QStringList names;
        db().GetFieldNames(table, names);
        return names;
    }
};

// Counts the column definitions in a CREATE TABLE or ALTER TABLE ... ADD statement as the
// separating commas plus one. An empty list would therefore count as 1.
int definitionCount(const QString& statement)
{
    const int open = int(statement.indexOf(QLatin1Char('(')));
    // CREATE has its list between the first "(" and the last ")". For ALTER the list is all the
    // text after " ADD ", which is five characters long.
    const QString list = statement.startsWith(QLatin1String("CREATE")) ? statement.mid(open + 1, statement.lastIndexOf(QLatin1Char(')')) - open - 1)
                                                                       : statement.mid(statement.indexOf(QLatin1String(" ADD ")) + 5);
    // Column definitions are separated by "," outside parentheses.
    int depth = 0, count = 1;
    // In "[ID] int IDENTITY(1,1),[Qty] INTEGER" the comma of (1,1) is met at depth 1 and skipped,
    // the next one at depth 0 is counted, and the result is 2.
    for (QChar c : list) {
        depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
        count += depth == 0 && c == QLatin1Char(',') ? 1 : 0;
    }
    return count;
}

TEST_P(TableManager, A120ColumnStructureIsBuiltInStepsAndKeepsValuesKeyAndDefaults)
{
    editWideStructure();
    QStringList statements;
    // The hook sees each structure statement in order, which lets the test check the steps by
    // their index.
    SetStructureStatementHook([&](const QString& s) { statements << s; });
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("结构修改成功"), IDOK, QStringLiteral("结构修改"));
        window->ButtonOKClick();
    }
    EXPECT_FALSE(window->StructureMode());
    // One CREATE of 51 columns, two ALTERs of 51 and 18, the copy, the swap.
    ASSERT_GE(statements.size(), 6);
    EXPECT_TRUE(statements[0].startsWith(QLatin1String("CREATE TABLE TempTable (")));
    // 51 + 51 + 18 gives the 120 columns of the edited structure.
    EXPECT_EQ(definitionCount(statements[0]), 51);
    EXPECT_TRUE(statements[1].startsWith(QLatin1String("ALTER TABLE TempTable ADD ")));
    EXPECT_EQ(definitionCount(statements[1]), 51);
    EXPECT_EQ(definitionCount(statements[2]), 18);
    // The copy names just the three columns that have a source in the old table. Title is filled
    // from Name, and C4 to C120 are left out.
    EXPECT_TRUE(statements[3].startsWith(QStringLiteral("INSERT INTO [TempTable] ([%1],[Title],[%2]) SELECT ").arg(field("ID"), field("Qty"))))
        << statements[3].toStdString();
    // The old table has to go before the rename, since the work table takes over its name.
    EXPECT_TRUE(statements[4].startsWith(QLatin1String("DROP TABLE [")));
    EXPECT_TRUE(statements[5].startsWith(QLatin1String("ALTER TABLE [TempTable] RENAME TO [")));

    const QStringList cols = columnsOf(field("Wide"));
    EXPECT_EQ(cols.size(), 120);
    EXPECT_TRUE(cols.contains(field("Title")));
    EXPECT_FALSE(cols.contains(field("Name")));
    EXPECT_FALSE(db().TableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    // The renamed column kept its values, the IDs stayed.
    EXPECT_EQ(dbValue("SELECT [Title] FROM [Wide] WHERE [ID] = 2").toString(), QStringLiteral("b"));
    // The added columns had nothing to copy, so they are NULL in all three old rows.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM [Wide] WHERE [C120] IS NULL").toInt(), 3);
    // An insert without ID is numbered after the copied rows; the default stays.
    db().Execute("INSERT INTO [Wide] ([Qty]) VALUES (9)");
    // IDs 1 to 3 were copied as values. If the counter did not continue after them, the new row
    // would collide with an existing key.
    EXPECT_EQ(dbValue("SELECT [ID] FROM [Wide] WHERE [Qty] = 9").toInt(), 4);
    EXPECT_EQ(dbValue("SELECT [Title] FROM [Wide] WHERE [Qty] = 9").toString(), QStringLiteral("x"));
    // The editor shows the new table.
    EXPECT_EQ(window->Tabledoc->FieldCount(), 120);
}

// Keys, the auto-number, defaults and NOT NULL of columns far beyond the
// first CREATE statement (the 100th to 103rd of 120) survive a structure
// change, and so does NOT NULL in the first statement.
TEST_P(TableManager, KeysAutoNumbersAndDefaultsSurviveBeyondTheFirstStatement)
{
    struct Case {
        const char* what;
        // C100 lies well past the 51 columns that a first statement holds, so the key cannot
        // simply be part of the CREATE.
        const char* key;  // the definition of C100
        bool autoNumber;
    };
    const Case cases[] = {
        {"text primary key", "varchar(10) PRIMARY KEY", false},
        {"auto-number", "int IDENTITY(1,1) PRIMARY KEY CLUSTERED", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases use separate tables, Keyed1 and Keyed2, so neither sees the rows of the other.
        const QString table = QStringLiteral("Keyed%1").arg(++n);
        QStringList defs;
        for (int i = 1; i <= 120; ++i)
            defs << (i == 100   ? QStringLiteral("[C100] ") + QString::fromLatin1(c.key)
                     : i == 101 ? QStringLiteral("[C101] datetime DEFAULT CURRENT_TIMESTAMP")
                     : i == 102 ? QStringLiteral("[C102] varchar(5) NOT NULL DEFAULT 'q'")
                     : i == 2   ? QStringLiteral("[C2] int NOT NULL")
                     : i == 103 ? QStringLiteral("[C103] int NOT NULL")
                                : QStringLiteral("[C%1] int").arg(i));
        db().Execute(QStringLiteral("CREATE TABLE [%1] (%2)").arg(table, defs.join(QLatin1Char(','))));
        // C2 and C103 are given because they are NOT NULL without a default; C101 and C102 are
        // left to their defaults. C100 gets k1 to k3, or 10, 20 and 30 for the auto-number.
        for (int r = 1; r <= 3; ++r)
            db().Execute(QStringLiteral("INSERT INTO [%1] ([C1],[C2],[C103],[C100]) VALUES (:R, 0, 0, :K)").arg(table),
                         {{"R", r}, {"K", c.autoNumber ? QVariant(r * 10) : QVariant(QStringLiteral("k%1").arg(r))}});
        window->FormShow();
        choose(field(table.toUtf8().constData()));
        window->ButtonEditClick();
        TADOQuery& stru = *DataMdl->TableStru;
        ASSERT_EQ(stru.RecordCount(), 120);
        ASSERT_TRUE(stru.Locate("CurFieldName", field("C1"), 0));
        // C1 is the one column edited, so a difference in another column comes from the rebuild
        // itself.
        stru.Edit();
        stru.FieldByName("CurFieldName")->setAsString("First");
        stru.Post();
        {
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("结构修改成功"));
            window->ButtonOKClick();
        }
        const QString t = field(table.toUtf8().constData());
        const QList<TTableColumnInfo> cols = db().TableColumns(t);
        ASSERT_EQ(cols.size(), 120);
        EXPECT_EQ(cols[0].Name, field("First"));
        // The list counts from 0, so cols[99] is C100, cols[100] is C101 and cols[101] is C102.
        EXPECT_EQ(cols[99].Name, field("C100"));
        EXPECT_TRUE(cols[99].PrimaryKey);
        EXPECT_EQ(cols[99].AutoInc, c.autoNumber);
        // The test asks just whether a default is there and does not compare its text.
        EXPECT_FALSE(cols[100].DefaultValue.isEmpty());
        // NOT NULL stays in the first statement and with a default; beyond
        // the first statement a column without default can take none.
        EXPECT_TRUE(cols[1].NotNull);
        EXPECT_TRUE(cols[101].NotNull);
        // C101 was created without NOT NULL and must not gain it in the rebuild.
        EXPECT_FALSE(cols[100].NotNull);
        // The row with the second key must still hold 2 in the renamed column, so key and values
        // moved together.
        EXPECT_EQ(dbValue(QStringLiteral("SELECT [First] FROM [%1] WHERE [C100] = %2")
                              .arg(table, c.autoNumber ? QStringLiteral("20") : QStringLiteral("'k2'")))
                      .toInt(),
                  2);
        if (c.autoNumber) {
            // An insert without the key is numbered after the copied rows.
            db().Execute(QStringLiteral("INSERT INTO [%1] ([C2]) VALUES (4)").arg(table));
            // The highest copied key is 30, so the next is 31; counting rows would give 4. The
            // insert leaves out C103, which works because that column lost its NOT NULL in the
            // rebuild.
            EXPECT_EQ(dbValue(QStringLiteral("SELECT [C100] FROM [%1] WHERE [First] IS NULL").arg(table)).toInt(), 31);
        } else {
            // The key still refuses a second row with the same value.
            EXPECT_THROW(db().Execute(QStringLiteral("INSERT INTO [%1] ([C2],[C100]) VALUES (0, 'k1')").arg(table)), EDatabaseError);
            // The same insert with a new key goes through, so the refusal above came from the key
            // and not from a missing column.
            db().Execute(QStringLiteral("INSERT INTO [%1] ([C2],[C100]) VALUES (0, 'k4')").arg(table));
        }
        // The defaults of the 101st and 102nd columns fill the new row.
        EXPECT_EQ(dbValue(QStringLiteral("SELECT [C102] FROM [%1] WHERE [First] IS NULL").arg(table)).toString(), QStringLiteral("q"));
        EXPECT_FALSE(dbValue(QStringLiteral("SELECT [C101] FROM [%1] WHERE [First] IS NULL").arg(table)).isNull());
    }
}

// An auto-number added to a table keyed by another column becomes the
// primary key; the old key still refuses duplicates as a unique key.
TEST_P(TableManager, AnAddedAutoNumberTakesTheKeyAndTheOldKeyStaysUnique)
{
    db().Execute("CREATE TABLE [Coded] ([Code] varchar(10) PRIMARY KEY, [V] int)");
    db().Execute("INSERT INTO [Coded] ([Code],[V]) VALUES ('a', 1), ('b', 2)");
    const QString code = field("Code"), v = field("V");
    // Calls the rebuild directly, without the window. Each entry gives position, new name, type
    // and size, then the old name and type; the empty old name marks NewID as an added column.
    ChangeTableStructure(db(), field("Coded"),
                         {{1, "NewID", QStringLiteral("自动编号"), 0, {}, {}},
                          {2, code, QStringLiteral("文本"), 10, code, QStringLiteral("文本")},
                          {3, v, QStringLiteral("整型数字"), 0, v, QStringLiteral("整型数字")}},
                         false);
    const QList<TTableColumnInfo> cols = db().TableColumns(field("Coded"));
    ASSERT_EQ(cols.size(), 3);
    // An added column has no values to copy, yet as the key it needs one in each row, so the two
    // old rows are numbered during the rebuild.
    EXPECT_TRUE(cols[0].PrimaryKey && cols[0].AutoInc);
    EXPECT_FALSE(cols[1].PrimaryKey);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM [Coded] WHERE [NewID] IS NOT NULL").toInt(), 2);
    EXPECT_THROW(db().Execute("INSERT INTO [Coded] ([Code],[V]) VALUES ('a', 3)"), EDatabaseError);
    // A new code is accepted, so the refusal above was due to the repeated 'a'.
    db().Execute("INSERT INTO [Coded] ([Code],[V]) VALUES ('c', 3)");
    // Numbered after the copied rows (a server may have spent a number on the refused row).
    EXPECT_GE(dbValue("SELECT [NewID] FROM [Coded] WHERE [Code] = 'c'").toInt(), 3);
}

TEST_P(TableManager, AFailureHalfwayLeavesTheTableAsItWas)
{
    editWideStructure();
    int alters = 0;
    SetStructureStatementHook([&](const QString& s) {
        // The counter moves just for ALTER statements, because && stops at the first false part.
        // The 120 columns need two ALTERs, so the error comes when the work table is partly built
        // and before any row is copied.
        if (s.startsWith(QLatin1String("ALTER TABLE TempTable ADD")) && ++alters == 2)
            throw EDatabaseError(QStringLiteral("forced"));
    });
    EXPECT_THROW(window->ButtonOKClick(), EDatabaseError);
    // The old names are back in their old order: neither the rename to Title nor the added columns
    // remain.
    EXPECT_EQ(columnsOf(field("Wide")), (QStringList{field("ID"), field("Name"), field("Qty")}));
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM [Wide]").toInt(), 3);
    EXPECT_EQ(dbValue("SELECT [Name] FROM [Wide] WHERE [ID] = 3").toString(), QStringLiteral("c"));
    // The partly built work table must be gone as well, or the next try would run into it.
    EXPECT_FALSE(db().TableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    // The edited structure stays for another try.
    EXPECT_TRUE(window->StructureMode());
}

TEST_P(TableManager, ALeftOverWorkTableIsDroppedOnlyWhenTheDeveloperAgrees)
{
    db().Execute("CREATE TABLE [TempTable] ([Only] int)");
    editWideStructure();
    {
        ScriptedDialogs d;
        // The question is answered with No, so the rebuild must stop before it touches either
        // table: the leftover stays and Wide keeps its three columns.
        d.expectMessage(QStringLiteral("TempTable"), IDNO);
        window->ButtonOKClick();
    }
    EXPECT_TRUE(db().TableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    EXPECT_EQ(columnsOf(field("Wide")).size(), 3);
}

TEST_P(TableManager, TableCommandsCheckNamesAndKeepRows)
{
    struct Case {
        const char* what;
        std::function<void()> run;
        std::optional<QString> answer;
        // An empty message means that the command throws EDatabaseError instead of showing a
        // message.
        QString message;
    };
    // " goods " must be found as Goods, so blanks around the name and its case do not count. The
    // work table's name is reserved in any case too, even while no such table exists.
    const Case cases[] = {
        {"new: a listed name in another case", [&] { window->ButtonNewClick(); }, QStringLiteral(" goods "), QStringLiteral("信息表名称已经存在！")},
        {"rename: onto the table itself", [&] { window->ButtonRenameClick(); }, field("Wide"), QStringLiteral("信息表名称已经存在！")},
        {"save as: the reserved work table", [&] { window->MenuSaveAsClick(); }, QStringLiteral("temptable"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again with Wide as the chosen table.
        choose(field("Wide"));
        ScriptedDialogs d;
        d.expectInput(QString(), c.answer);
        if (!c.message.isEmpty()) {
            d.expectMessage(c.message);
            c.run();
        } else {
            EXPECT_THROW(c.run(), EDatabaseError);
        }
        // A refused command must leave the chosen table and its rows alone.
        EXPECT_EQ(dbValue("SELECT COUNT(*) FROM [Wide]").toInt(), 3);
    }
    // A rename keeps rows, key, auto-number and defaults; a structure copy
    // has no rows.
    {
        ScriptedDialogs d;
        d.expectInput(QString(), QStringLiteral("Wide2"));
        d.expectMessage(QStringLiteral("信息表改名成功！"));
        window->ButtonRenameClick();
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM [Wide2]").toInt(), 3);
    EXPECT_FALSE(db().TableNames().contains(field("Wide")));
    db().Execute("INSERT INTO [Wide2] ([Qty]) VALUES (8)");
    EXPECT_EQ(dbValue("SELECT [ID] FROM [Wide2] WHERE [Qty] = 8").toInt(), 4);
    EXPECT_EQ(dbValue("SELECT [Name] FROM [Wide2] WHERE [Qty] = 8").toString(), QStringLiteral("x"));
    // ID 1 is already taken by a copied row, so this insert fails only if the primary key came
    // through the rename.
    EXPECT_THROW(db().Execute("INSERT INTO [Wide2] ([ID],[Qty]) VALUES (1, 9)"), EDatabaseError);
    // The window must show the table under its new name and not be left with a closed dataset.
    EXPECT_TRUE(window->Tabledoc->Active());
    {
        ScriptedDialogs d;
        d.expectInput(QString(), QStringLiteral("Empty"));
        d.expectMessage(QStringLiteral("保存成功！"));
        // The structure is taken from Wide2, the table chosen since the rename, so the copy has
        // three columns too.
        window->MenuSaveStruAsClick();
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM [Empty]").toInt(), 0);
    EXPECT_EQ(columnsOf(field("Empty")).size(), 3);
}

TEST_P(TableManager, TheStructureIsReadFromTheTableChosenWithTheKeys)
{
    // Wide is shown; the arrow keys move the choice to Goods without a click.
    const auto goods = window->ListBoxTables->findItems(field("Goods"), Qt::MatchExactly);
    ASSERT_EQ(goods.size(), 1);
    window->ListBoxTables->setFocus();
    // Starts at the top of the list, so the loop below reaches Goods by key presses from there.
    window->ListBoxTables->setCurrentItem(window->ListBoxTables->item(0));
    while (window->ListBoxTables->currentItem() != goods.first()) {
        const int row = window->ListBoxTables->currentRow();
        QTest::keyClick(window->ListBoxTables, row < window->ListBoxTables->row(goods.first()) ? Qt::Key_Down : Qt::Key_Up);
        // If a key press does not move the choice, the test ends here instead of looping for ever.
        ASSERT_NE(window->ListBoxTables->currentRow(), row);
    }
    EXPECT_EQ(window->Tabledoc->RecordCount(), 3);
    // Wide has three rows as well, so the row count alone proves nothing. Price is a column that
    // Wide does not have.
    EXPECT_NE(window->Tabledoc->FindField(field("Price")), nullptr);
    window->ButtonEditClick();
    QStringList names;
    TADOQuery& stru = *DataMdl->TableStru;
    // The names are gathered in the order of the structure rows, so the comparison checks the
    // order of the columns as well.
    for (stru.First(); !stru.Eof(); stru.Next())
        names << stru.FieldByName("CurFieldName")->AsString();
    EXPECT_EQ(names, columnsOf(field("Goods")));
    window->ButtonCancelClick();
    EXPECT_EQ(columnsOf(field("Wide")).size(), 3);
}

// A column appended after one was deleted takes a number no other row holds.
TEST_P(TableManager, AnAppendedColumnIsNumberedPastTheHighest)
{
    window->ButtonEditClick();
    TADOQuery& stru = *DataMdl->TableStru;
    ASSERT_EQ(stru.RecordCount(), 3);
    ASSERT_TRUE(stru.Locate("SortID", 2, 0));
    stru.Delete();
    window->ButtonAppendClick();
    // The rows held 1, 2 and 3, and 2 was deleted. Numbering by row count would give 3 again,
    // which is still in use; one past the highest gives 4.
    EXPECT_EQ(stru.FieldByName("SortID")->AsInteger(), 4);
    // The appended row was never posted, so it is dropped before structure mode is left.
    stru.Cancel();
    window->ButtonCancelClick();
}

// The rows of the chosen table are edited in the window's grid and stored.
TEST_P(TableManager, RowsEditedInTheGridAreStored)
{
    QAbstractItemModel* model = window->DBGridDoc->model();
    ASSERT_EQ(model->rowCount(), 3);
    // The second grid column is Name. Its place in the model is looked up, because grid and model
    // may order their columns differently.
    const int nameColumn = window->DBGridDoc->Columns[1]->ModelColumn();
    ASSERT_TRUE(model->setData(model->index(1, nameColumn), QStringLiteral("changed"), Qt::EditRole));
    // setData changes the record being edited; Post is what writes it to the database.
    window->Tabledoc->Post();
    EXPECT_EQ(dbValue("SELECT [Name] FROM [Wide] WHERE [ID] = 2").toString(), QStringLiteral("changed"));
}

// Runs each TEST_P above once for each engine. The plain TEST below needs no database and runs
// once.
INSTANTIATE_TEST_SUITE_P(Engines, TableManager, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

TEST(TableStructureText, TypeNamesAndWorkTableStatements)
{
    // The SQL text is the one expected for size 12, and VARCHAR alone makes use of that size.
    // ftSmallint stands for the types without a name of their own: they share one name and have no
    // SQL type.
    const struct {
        TFieldType type;
        const char* name;
        const char* sql;
    } types[] = {
        {ftWideString, "文本", " VARCHAR(12)"}, {ftMemo, "备注", " text"},        {ftInteger, "整型数字", " INTEGER"},
        {ftFloat, "精度数字", " float"},       {ftDateTime, "日期", " datetime"}, {ftBCD, "货币", " MONEY"},
        {ftBoolean, "逻辑", " Bit"},           {ftBlob, "二进制", " Image"},
        {ftAutoInc, "自动编号", " int IDENTITY(1,1) PRIMARY KEY CLUSTERED"},   {ftSmallint, "其他", ""},
    };
    for (const auto& t : types) {
        EXPECT_EQ(FieldTypeNameOf(t.type), QString::fromUtf8(t.name));
        EXPECT_EQ(SqlTypeOfFieldTypeName(QString::fromUtf8(t.name), 12), QString::fromLatin1(t.sql));
    }
    // Nine is the number of named types in the table above; the catch-all name is not offered for
    // editing.
    EXPECT_EQ(EditableFieldTypeNames().size(), 9);
    // A short list fits in the CREATE, so no ALTER follows.
    EXPECT_EQ(WorkTableStatements({"[a] INTEGER"}), (QStringList{"CREATE TABLE TempTable ([a] INTEGER)"}));
}

}  // namespace
