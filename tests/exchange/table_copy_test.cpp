// The column type map and the whole-table copy window: tables go out and in
// with their types mapped for the target's engine, typed values, NULLs and
// kept auto-numbers; drops ask, and never take the library's system tables.
#include "backup_fixture.h"

#include "core/conn_string_editor.h"
#include "exchange/form_import_table.h"
#include "exchange/type_map.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

TEST(SQLTypeMap, EachFieldTypeHasItsColumnTypeInBothForms)
{
    // Each row pairs a field type and size with the column text wanted in both forms. The
    // comparison is exact, so the leading spaces count: ftBCD wants two spaces and MONEY outward,
    // one space and Money inward. An empty string marks a type with no mapping.
    const struct {
        TFieldType type;
        // Matters to the string types: 40 gives VARCHAR(40), while 0 falls back to VARCHAR(255).
        // The 4 given for ftBCD leaves no trace in the result.
        int size;
        const char* outward;
        const char* inward;
    } cases[] = {
        {ftWideString, 40, " VARCHAR(40)", " VARCHAR(40)"},
        {ftString, 0, " VARCHAR(255)", " VARCHAR(255)"},
        {ftLargeint, 0, " INTEGER", " INTEGER"},
        {ftSmallint, 0, " INTEGER", " INTEGER"},
        {ftBoolean, 0, " Bit", " LOGICAL"},
        {ftFloat, 0, " float", " float"},
        {ftBCD, 4, "  MONEY", " Money"},
        {ftDate, 0, " datetime", " datetime"},
        {ftDateTime, 0, " datetime", " datetime"},
        {ftAutoInc, 0, "  int IDENTITY(1,1) PRIMARY KEY CLUSTERED", " int IDENTITY(1,1) PRIMARY KEY CLUSTERED"},
        {ftBlob, 0, " Image", " Image"},
        {ftGraphic, 0, " Image", " Image"},
        {ftMemo, 0, " text", " text"},
        {ftWideMemo, 0, " text", " text"},
        {ftGuid, 38, "", ""},
        {ftUnknown, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.type).toStdString());
        EXPECT_EQ(SQLTypeMap(c.type, c.size, TypeMapForm::Outward), QString::fromLatin1(c.outward));
        EXPECT_EQ(SQLTypeMap(c.type, c.size, TypeMapForm::Inward), QString::fromLatin1(c.inward));
    }
}

TEST(CreateTableSql, NamesAreBracketedAndAnUnmappedTypeStopsBeforeAnythingIsCreated)
{
    // A closing bracket inside a name is doubled, so A]B becomes [A]]B]; left single, it would end
    // the name early.
    EXPECT_EQ(CreateTableSql(QStringLiteral("A]B"), {{"x y", ftInteger, 0}, {"Name", ftWideString, 20}}, TypeMapForm::Outward),
              QStringLiteral("CREATE TABLE [A]]B] ([x y] INTEGER,[Name] VARCHAR(20))"));
    // ftGuid maps to an empty type, which must raise an exception rather than yield a column
    // without a type. The exception is caught by hand because its message has to name the
    // offending column, G.
    try {
        CreateTableSql(QStringLiteral("T"), {{"A", ftInteger, 0}, {"G", ftGuid, 38}}, TypeMapForm::Outward);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("G"))) << e.message().toStdString();
    }
    EXPECT_THROW(CreateTableSql(QStringLiteral("T"), {}, TypeMapForm::Outward), EDatabaseError);
}

namespace {

// The window, shown as the menu shows it, with the other database chosen in
// the connection editor.
class TableCopyWindow : public ExchangeLibrary {
protected:
    std::unique_ptr<TFormImportTable> window;

    void SetUp() override
    {
        ExchangeLibrary::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked before form is used. The window then stays null, which the reset in TearDown
        // accepts.
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<TFormImportTable>(form.get());
        window->FormShow();
    }
    void TearDown() override
    {
        window.reset();
        ExchangeLibrary::TearDown();
    }
    // Chooses the other database through the window's own button handler. The dialog script must
    // be in place before the click, because the click opens the editor modally; the callback then
    // fills in the settings and answers mrOk.
    void openOther(const ConnectionSettings& settings)
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("ConnStringEditor"), [&](QDialog& dialog) {
            static_cast<TConnStringEditor&>(dialog).SetSettings(settings);
            return int(mrOk);
        });
        window->ButtonSelectLibClick();
    }
    // Makes the named entry current, which the copy and drop handlers called afterwards act on.
    // Case is ignored, so Wide also finds wide. Without a match it returns false and leaves the
    // selection alone, so the tests also use it to ask whether a table is listed.
    static bool select(QListWidget* list, const QString& name)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) {
                list->setCurrentRow(i);
                return true;
            }
        return false;
    }
};

// A table of 25 columns of every kind, three rows, one of them all NULL.
void makeWideTable(TADOConnection& c)
{
    // ID numbers itself. C1 to C24 run through the eight kinds three times, so C1, C9 and C17 are
    // varchar(30) and C8, C16 and C24 are text.
    QStringList cols = {QStringLiteral("[ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED")};
    const char* kinds[] = {"varchar(30)", "int", "bit", "float", "money", "datetime", "image", "text"};
    for (int i = 1; i < 25; ++i)
        cols << QStringLiteral("[C%1] %2").arg(i).arg(QString::fromLatin1(kinds[(i - 1) % 8]));
    c.Execute(QStringLiteral("CREATE TABLE Wide (%1)").arg(cols.join(QLatin1Char(','))));
    for (int row = 0; row < 2; ++row) {
        QStringList names, markers;
        SqlParams params;
        // ID is left out, so the database numbers these two rows 1 and 2. The switch below must
        // keep the order of kinds.
        for (int i = 1; i < 25; ++i) {
            names << QStringLiteral("[C%1]").arg(i);
            markers << QStringLiteral(":P%1").arg(i);
            QVariant v;
            switch ((i - 1) % 8) {
            case 0: v = QStringLiteral("文本%1-%2").arg(row).arg(i); break;
            case 1: v = row * 1000 + i; break;
            case 2: v = bool((row + i) % 2); break;
            case 3: v = 0.25 * i + row; break;
            case 4: v = 12.3456 + i; break;
            // The column number doubles as the day: 6, 14 or 22, each valid in February.
            case 5: v = QDateTime(QDate(2024, 2, i), QTime(13, row, 5)); break;
            case 6: v = SomeBytes(100 * i, quint32(i + row)); break;
            case 7: v = QStringLiteral("备注 %1\n第二行").arg(i); break;
            }
            params.append({QStringLiteral("P%1").arg(i), v});
        }
        c.Execute(QStringLiteral("INSERT INTO Wide (%1) VALUES (%2)").arg(names.join(','), markers.join(',')), params);
    }
    // This row gets ID 3. Deleting ID 1 and adding 'last' as ID 4 then leaves 2, 3 and 4, so a
    // copy that renumbered its rows from 1 would be noticed.
    c.Execute("INSERT INTO Wide (C1) VALUES (NULL)");
    c.Execute("DELETE FROM Wide WHERE ID = 1");
    c.Execute("INSERT INTO Wide (C1) VALUES ('last')");
}

}  // namespace

TEST_F(TableCopyWindow, TwentyFiveColumnsGoOutToAServerWithMappedTypesEqualRowsAndNulls)
{
    REQUIRE_PG();
    makeWideTable(db());
    // Wide was created after FormShow ran, so the handler is called to list the library's tables
    // again before Wide is selected.
    window->CheckBoxShowSysTableClick();
    const QString target = PgTestServer::createDatabase(QStringLiteral("qelor_wide"));
    openOther(PgSettings(target));
    EXPECT_FALSE(window->Editdestination->text().contains(PgTestServer::password()));
    ASSERT_TRUE(select(window->ListBoxTableInside, QStringLiteral("Wide")));
    window->ButtonAddItemToRightClick();
    EXPECT_TRUE(select(window->ListBoxTableName, QStringLiteral("wide")));

    TADOConnection& out = window->Other();
    TADOQuery types;
    types.setConnection(&out);
    // For a column built on a domain, PostgreSQL reports the underlying type as data_type and the
    // domain separately, so both are read. The length is NULL for types that have none.
    types.SQL.setText(QStringLiteral("SELECT column_name, data_type, COALESCE(domain_name, ''), character_maximum_length, is_identity "
                                     "FROM information_schema.columns WHERE table_name = 'wide' ORDER BY ordinal_position"));
    types.Open();
    QStringList seen;
    for (types.First(); !types.Eof(); types.Next())
        seen << QStringLiteral("%1 %2%3%4%5")
                    .arg(types.Fields[0]->AsString(), types.Fields[1]->AsString(),
                         types.Fields[2]->AsString().isEmpty() ? QString() : QStringLiteral("/") + types.Fields[2]->AsString(),
                         types.Fields[3]->IsNull() ? QString() : QStringLiteral("(%1)").arg(types.Fields[3]->AsInteger()),
                         types.Fields[4]->AsString() == QLatin1String("YES") ? QStringLiteral(" identity") : QString());
    ASSERT_EQ(seen.size(), 25);
    // Entry 0 is for id, and entries 1 to 8 follow the order of kinds in makeWideTable. For c9 the
    // index is 1 + 8 % 8 = 1, character varying(30) again.
    const QStringList expected = {"integer identity", "character varying(30)", "integer", "smallint/qelor_bit", "double precision",
                                  "numeric", "timestamp without time zone", "bytea", "text"};
    EXPECT_EQ(seen[0], QStringLiteral("id ") + expected[0]);
    for (int i = 1; i < 25; ++i)
        EXPECT_EQ(seen[i], QStringLiteral("c%1 %2").arg(i).arg(expected[1 + (i - 1) % 8]));
    EXPECT_EQ(RowDigests(out, QStringLiteral("wide")).join('\n').toStdString(), RowDigests(db(), QStringLiteral("Wide")).join('\n').toStdString());
    // NULLs stayed NULL, and the next row is numbered after the copied ones.
    TADOQuery nulls;
    nulls.setConnection(&out);
    nulls.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM wide WHERE c2 IS NULL AND c7 IS NULL AND c8 IS NULL"));
    nulls.Open();
    // ID 3 was inserted with NULL alone and ID 4 with only C1 set, so both count; ID 2 is filled.
    EXPECT_EQ(nulls.Fields[0]->AsInteger(), 2);
    out.Execute("INSERT INTO wide (c1) VALUES ('next')");
    TADOQuery next;
    next.setConnection(&out);
    next.SQL.setText(QStringLiteral("SELECT id FROM wide WHERE c1 = 'next'"));
    next.Open();
    // The copied rows end at ID 4, so the next must be 5. A counter left at its start would hand
    // out 1.
    EXPECT_EQ(next.Fields[0]->AsInteger(), 5);
    // PostgreSQL refuses to drop a database that still has sessions, so the window's connection is
    // closed first.
    out.Close();
    PgTestServer::dropDatabase(target);
}

TEST_F(TableCopyWindow, ATableComesInWithItsNumbersAndDropsAskAndSpareTheSystemTables)
{
    const QString otherFile = exeFile("Other.Qel");
    CreateEmptyLibrary(otherFile);
    {
        TADOConnection c;
        c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + otherFile);
        c.Open();
        makeWideTable(c);
        // Puts a table with a system name into the other file, so its absence from the list below
        // means it was hidden.
        c.Execute("CREATE TABLE Template (A int)");
    }
    ConnectionSettings file;
    file.file = otherFile;
    openOther(file);
    EXPECT_FALSE(select(window->ListBoxTableName, QStringLiteral("Template"))) << "system names are not listed";
    ASSERT_TRUE(select(window->ListBoxTableName, QStringLiteral("Wide")));
    window->ButtonAddItemToLeftClick();
    ASSERT_TRUE(select(window->ListBoxTableInside, QStringLiteral("Wide")));
    TADOConnection source;
    source.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + otherFile);
    source.Open();
    EXPECT_EQ(RowDigests(db(), QStringLiteral("Wide")).join('\n').toStdString(),
              RowDigests(source, QStringLiteral("Wide")).join('\n').toStdString());
    source.Close();
    // Copying again stops at the existing table and changes nothing.
    {
        ScriptedDialogs d;
        EXPECT_THROW(window->ButtonAddItemToLeftClick(), EDatabaseError);
    }

    // Drops: the library's system table is refused, a user table asks.
    window->CheckBoxShowSysTable->setChecked(true);
    // setChecked does not emit clicked, so the handler is run by hand to bring Template into the
    // list for the first case.
    window->CheckBoxShowSysTableClick();
    // The rows run in order on the same tables: the library's Wide must survive the answer no
    // before the answer yes can drop it.
    const struct {
        const char* name;
        QListWidget* list;
        const char* table;
        const char* message;
        int answer;
        bool dropped;
    } cases[] = {
        {"library system table", window->ListBoxTableInside, "Template", "系统表", IDOK, false},
        {"library table, answered no", window->ListBoxTableInside, "Wide", "真的删除", IDNO, false},
        {"library table, answered yes", window->ListBoxTableInside, "Wide", "真的删除", IDYES, true},
        {"outside table, answered yes", window->ListBoxTableName, "Wide", "真的删除", IDYES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(select(c.list, QString::fromLatin1(c.table)));
        ScriptedDialogs d;
        d.expectMessage(QString::fromUtf8(c.message), c.answer);
        if (c.list == window->ListBoxTableInside)
            window->DelCurInsideTableClick();
        else
            window->DelCurOutsideTableClick();
        TADOConnection& side = c.list == window->ListBoxTableInside ? db() : window->Other();
        // FindTableName gives an empty name once the table is gone. The database is checked as
        // well as the list, so a handler that only removed the entry would fail here.
        EXPECT_EQ(FindTableName(side.TableNames(), QString::fromLatin1(c.table)).isEmpty(), c.dropped);
        EXPECT_EQ(select(c.list, QString::fromLatin1(c.table)), !c.dropped);
    }
}
