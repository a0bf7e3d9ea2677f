// The system's DDL on every provider: types, added and altered columns,
// SELECT ... INTO, and table rebuilds that keep every row.
#include "db_fixture.h"

namespace {

// Returns a query that is already open and on its first record, if there is one. The caller owns
// it, while the connection is only borrowed and has to stay alive as long as the query is used.
std::unique_ptr<TADOQuery> query(TADOConnection* c, const QString& sql)
{
    auto q = std::make_unique<TADOQuery>();
    q->setConnection(c);
    q->SQL.setText(sql);
    q->Open();
    return q;
}

}  // namespace

using DdlTest = DbTest;

TEST_P(DdlTest, SystemColumnTypesMapToFieldKinds)
{
    // The column list mixes letter case in type names and uses User and Connection as column
    // names; both are to be accepted by each provider. User stands without brackets, Connection
    // with them.
    conn->Execute(QStringLiteral("CREATE TABLE RecSQLListCV (AutoID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, ID integer, "
                                 "CVName varchar(50), SQLList Text, VRecEmptyHint Integer, CRecAutoPost Bit, ExeSort money NULL, "
                                 "Pic Image, LogTime datetime, User varchar(50), [Connection] text, AutoEdit bit default 1)"));
    // The condition is never true, so this reads the column types without any rows.
    auto q = query(conn.get(), QStringLiteral("Select * From RecSQLListCV WHERE 1=2"));
    struct Case { const char* field; TFieldType type; };
    // The pairs that are less plain are money to ftBCD, text to ftMemo, image to ftBlob and
    // varchar to ftWideString. Lookups go by name, so the order here does not matter.
    const Case cases[] = {{"AutoID", ftAutoInc}, {"ID", ftInteger}, {"CVName", ftWideString}, {"SQLList", ftMemo},
                          {"VRecEmptyHint", ftInteger}, {"CRecAutoPost", ftBoolean}, {"ExeSort", ftBCD}, {"Pic", ftBlob},
                          {"LogTime", ftDateTime}, {"User", ftWideString}, {"Connection", ftMemo}, {"AutoEdit", ftBoolean}};
    ASSERT_EQ(q->FieldCount(), int(std::size(cases)));
    for (const Case& c : cases)
        EXPECT_EQ(q->FieldByName(QString::fromLatin1(c.field))->DataType(), c.type)
            << c.field << " is " << FieldTypeName(q->FieldByName(QString::fromLatin1(c.field))->DataType()).toStdString();
    EXPECT_EQ(q->FieldByName(QStringLiteral("CVName"))->Size(), 50);

    // The system's own statements: a default, "SELECT 1" into a bit column, a reserved column name.
    conn->Execute(QStringLiteral("INSERT INTO RecSQLListCV ( CRecAutoPost ) SELECT 1 "));
    // AutoID is 1 in the only row so far, so ExeSort becomes 1 and can be compared with the key
    // below.
    conn->Execute(QStringLiteral("UPDATE RecSQLListCV SET ExeSort =AutoID"));
    // Reopening still yields no rows, because of the WHERE. Append works on the empty result all
    // the same, and the posted record becomes the second row of the table.
    q->Close();
    q->Open();
    q->Append();
    q->FieldByName(QStringLiteral("User"))->setAsString(QStringLiteral("Admin"));
    q->FieldByName(QStringLiteral("Connection"))->setAsString(QStringLiteral("Provider=x"));
    q->Post();
    auto r = query(conn.get(), QStringLiteral("SELECT * FROM RecSQLListCV ORDER BY AutoID"));
    ASSERT_EQ(r->RecordCount(), 2);
    EXPECT_TRUE(r->FieldByName(QStringLiteral("CRecAutoPost"))->AsBoolean());
    // The INSERT did not name AutoEdit, so true comes from the column's default of 1.
    EXPECT_TRUE(r->FieldByName(QStringLiteral("AutoEdit"))->AsBoolean());
    EXPECT_DOUBLE_EQ(r->FieldByName(QStringLiteral("ExeSort"))->AsFloat(), r->FieldByName(QStringLiteral("AutoID"))->AsFloat());
    r->Next();
    EXPECT_EQ(r->FieldByName(QStringLiteral("User"))->AsString(), QStringLiteral("Admin"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("AutoID"))->AsInteger(), 2);
}

TEST_P(DdlTest, AddedColumnsAndAddedIdentityKeepRows)
{
    conn->Execute(QStringLiteral("CREATE TABLE InputType (ID int NULL, InputTypeName varchar(50) NULL, InputType image NULL)"));
    // The IDs are 10, 20 and 30, apart from the numbers the identity column is given later, so the
    // two cannot be mixed up in the checks.
    for (int i = 1; i <= 3; ++i)
        conn->Execute(QStringLiteral("INSERT INTO InputType (ID, InputTypeName) VALUES (:I, :N)"),
                      {{QStringLiteral("I"), i * 10}, {QStringLiteral("N"), QStringLiteral("w%1").arg(i)}});
    conn->Execute(QStringLiteral("ALTER TABLE InputType ADD [Flag]  Bit"));
    // The table already has rows, so they have to be numbered as the column is added. They get 1
    // to 3, and the next insert goes on with 4.
    conn->Execute(QStringLiteral("ALTER TABLE InputType ADD [AutoID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED"));
    auto q = query(conn.get(), QStringLiteral("SELECT * FROM InputType ORDER BY AutoID"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("AutoID"))->DataType(), ftAutoInc);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Flag"))->DataType(), ftBoolean);
    ASSERT_EQ(q->RecordCount(), 3);
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("AutoID"))->AsInteger();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    q->Append();
    q->FieldByName(QStringLiteral("ID"))->setAsInteger(40);
    q->Post();
    EXPECT_EQ(q->FieldByName(QStringLiteral("AutoID"))->AsInteger(), 4);
    // Posts now go by the new key.
    q->First();
    q->Edit();
    q->FieldByName(QStringLiteral("InputTypeName"))->setAsString(QStringLiteral("first"));
    q->Post();
    // Row 1 by AutoID is expected to be the first one inserted, whose ID is 1 * 10. A separate
    // query shows that the post changed that row in the database.
    auto r = query(conn.get(), QStringLiteral("SELECT ID FROM InputType WHERE InputTypeName = 'first'"));
    EXPECT_EQ(r->Fields[0]->AsInteger(), 10);
}

TEST_P(DdlTest, AddedPrimaryAndUniqueKeysHoldAndKeepRows)
{
    conn->Execute(QStringLiteral("CREATE TABLE Keyed ([Code] varchar(10), [Part] int, [Name] varchar(20) DEFAULT 'n')"));
    conn->Execute(QStringLiteral("INSERT INTO Keyed ([Code], [Part]) VALUES ('a', 1), ('b', 1)"));
    conn->Execute(QStringLiteral("ALTER TABLE Keyed ADD PRIMARY KEY ([Code],[Part])"));
    // The stored rows pass this key: both took the default name, giving (n, a) and (n, b).
    conn->Execute(QStringLiteral("ALTER TABLE Keyed ADD UNIQUE ([Name], [Code])"));
    QStringList keys;
    for (const TTableColumnInfo& c : conn->TableColumns(QStringLiteral("Keyed")))
        if (c.PrimaryKey)
            keys << c.Name.toLower();
    EXPECT_EQ(keys, (QStringList{"code", "part"}));
    EXPECT_EQ(query(conn.get(), QStringLiteral("SELECT COUNT(*) FROM Keyed WHERE [Name] = 'n'"))->Fields[0]->AsInteger(), 2);
    // Breaks the primary key: (a, 1) exists, although the name x is new.
    EXPECT_THROW(conn->Execute(QStringLiteral("INSERT INTO Keyed ([Code], [Part], [Name]) VALUES ('a', 1, 'x')")), EDatabaseError);
    // The pair (a, 2) is new to the primary key, but Name defaults to n and (n, a) is already
    // taken in the unique key.
    EXPECT_THROW(conn->Execute(QStringLiteral("INSERT INTO Keyed ([Code], [Part]) VALUES ('a', 2)")), EDatabaseError);
    // Using x instead of the default satisfies both keys, which makes this the third row counted
    // at the end.
    conn->Execute(QStringLiteral("INSERT INTO Keyed ([Code], [Part], [Name]) VALUES ('a', 2, 'x')"));
    // A second primary key is refused; the table stays as it was.
    EXPECT_THROW(conn->Execute(QStringLiteral("ALTER TABLE Keyed ADD PRIMARY KEY ([Name])")), EDatabaseError);
    EXPECT_EQ(query(conn.get(), QStringLiteral("SELECT COUNT(*) FROM Keyed"))->Fields[0]->AsInteger(), 3);
}

TEST_P(DdlTest, AlterColumnChangesTheTypeAndKeepsValues)
{
    conn->Execute(QStringLiteral("CREATE TABLE PanelPP (Caption varchar(20), Main int)"));
    conn->Execute(QStringLiteral("INSERT INTO PanelPP (Caption, Main) VALUES ('a', 0), ('b', 1), ('c', NULL), ('d', 5)"));
    conn->Execute(QStringLiteral("ALTER TABLE PanelPP ALTER COLUMN [Main] varchar(2)"));
    // The converted values are '0', '1', null and '5'. This update must come before the next one,
    // which would otherwise turn '0' into 是 as well.
    conn->Execute(QStringLiteral("UPDATE PanelPP SET [Main]='否' where main='0'"));
    // A comparison with null is not true in SQL, so row c is skipped and stays null, while '1' and
    // '5' become 是.
    conn->Execute(QStringLiteral("UPDATE PanelPP SET [Main]='是' where main<>'否'"));
    auto q = query(conn.get(), QStringLiteral("SELECT * FROM PanelPP ORDER BY Caption"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Main"))->DataType(), ftWideString);
    QStringList values;
    for (q->First(); !q->Eof(); q->Next())
        values << (q->FieldByName(QStringLiteral("Main"))->IsNull() ? QStringLiteral("null") : q->FieldByName(QStringLiteral("Main"))->AsString());
    EXPECT_EQ(values, (QStringList{"否", "是", "null", "是"}));

    conn->Execute(QStringLiteral("ALTER TABLE PanelPP ADD [ServerSide]  Bit"));
    conn->Execute(QStringLiteral("ALTER TABLE PanelPP ALTER COLUMN [ServerSide]  int"));
    auto r = query(conn.get(), QStringLiteral("SELECT ServerSide FROM PanelPP"));
    EXPECT_EQ(r->Fields[0]->DataType(), ftInteger);
    EXPECT_EQ(r->RecordCount(), 4);
}

TEST_P(DdlTest, SelectIntoCopiesRowsWithTheirColumnTypes)
{
    conn->Execute(QStringLiteral("CREATE TABLE Template (ID Integer, Name varchar(200), IsTemplate bit, InputHlp image, "
                                 "SortID money, Made datetime, [Connection] text)"));
    // The length of 3 is given because the data starts with a zero byte, at which a plain C string
    // would end.
    conn->Execute(QStringLiteral("INSERT INTO Template (ID, Name, IsTemplate, InputHlp) VALUES (:I, 'n', 1, :B)"),
                  {{QStringLiteral("I"), 1}, {QStringLiteral("B"), QByteArray("\x00\x01\xff", 3)}});
    conn->Execute(QStringLiteral("SELECT Template.* INTO TempTable FROM Template"));
    conn->Execute(QStringLiteral("Drop TABLE Template"));
    auto q = query(conn.get(), QStringLiteral("Select * From TempTable"));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("IsTemplate"))->DataType(), ftBoolean);
    EXPECT_EQ(q->FieldByName(QStringLiteral("InputHlp"))->DataType(), ftBlob);
    EXPECT_EQ(q->FieldByName(QStringLiteral("SortID"))->DataType(), ftBCD);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Made"))->DataType(), ftDateTime);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->Size(), 200);
    EXPECT_EQ(q->FieldByName(QStringLiteral("InputHlp"))->AsBytes(), QByteArray("\x00\x01\xff", 3));
    QStringList tables = conn->TableNames();
    EXPECT_FALSE(tables.contains(QStringLiteral("Template"), Qt::CaseInsensitive));
    EXPECT_TRUE(tables.contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(Providers, DdlTest, testing::Values(Provider::SQLite, Provider::PostgreSQL), ProviderName);

class SqliteDdlTest : public DbTest {};

TEST_P(SqliteDdlTest, RebuildNeverCascadesIntoChildTables)
{
    // SQLite leaves foreign keys unenforced by default, and without enforcement the cascade under
    // test could not happen.
    conn->Execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    conn->Execute(QStringLiteral("CREATE TABLE Parent (ID INTEGER PRIMARY KEY, Kind int)"));
    conn->Execute(QStringLiteral("CREATE TABLE Child (ID INTEGER PRIMARY KEY, ParentID int REFERENCES Parent(ID) ON DELETE CASCADE)"));
    conn->Execute(QStringLiteral("CREATE INDEX ParentKind ON Parent(Kind)"));
    conn->Execute(QStringLiteral("INSERT INTO Parent VALUES (1, 0), (2, 1)"));
    conn->Execute(QStringLiteral("INSERT INTO Child VALUES (10, 1), (11, 2)"));
    // Changing a column type rebuilds the table. With enforcement on, dropping the old Parent
    // would delete its rows implicitly and cascade into Child, so both children must survive.
    conn->Execute(QStringLiteral("ALTER TABLE Parent ALTER COLUMN [Kind] varchar(2)"));
    auto c = query(conn.get(), QStringLiteral("SELECT COUNT(*) FROM Child"));
    EXPECT_EQ(c->Fields[0]->AsInteger(), 2);
    // SQLite drops an index together with its table, so the rebuild has to create ParentKind
    // again.
    auto i = query(conn.get(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name='ParentKind'"));
    EXPECT_EQ(i->Fields[0]->AsInteger(), 1);
    auto fk = query(conn.get(), QStringLiteral("PRAGMA foreign_keys"));
    EXPECT_EQ(fk->Fields[0]->AsInteger(), 1);  // enforcement is back on
    // Cascades still work afterwards.
    conn->Execute(QStringLiteral("DELETE FROM Parent WHERE ID = 1"));
    auto c2 = query(conn.get(), QStringLiteral("SELECT COUNT(*) FROM Child"));
    EXPECT_EQ(c2->Fields[0]->AsInteger(), 1);
}

TEST_P(SqliteDdlTest, FailedRebuildLeavesTheTableAsItWas)
{
    conn->Execute(QStringLiteral("CREATE TABLE T (A int, B varchar(5))"));
    conn->Execute(QStringLiteral("INSERT INTO T VALUES (1, 'x')"));
    // One statement names a missing column, the other a missing table. Neither may alter T or
    // leave a transaction open, which would hold later statements uncommitted.
    EXPECT_THROW(conn->Execute(QStringLiteral("ALTER TABLE T ALTER COLUMN [Nope] int")), EDatabaseError);
    EXPECT_THROW(conn->Execute(QStringLiteral("ALTER TABLE Missing ALTER COLUMN [A] int")), EDatabaseError);
    auto q = query(conn.get(), QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("A"))->DataType(), ftInteger);
    EXPECT_FALSE(conn->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Providers, SqliteDdlTest, testing::Values(Provider::SQLite), ProviderName);
