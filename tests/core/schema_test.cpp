// The system tables of a library: creation of a new library's schema, the
// upgrade of older tables, the rebuild of Template and SysOptions, and the
// DDL translation, on SQLite and on PostgreSQL.
#include "core/schema.h"
#include "core/schema_sql.h"
#include "core/schema_target_connection.h"
#include "core/schema_target_pg.h"
#include "core/schema_target_sqlite.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/errors.h"
#include "layer_pg.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// The text and caption that the failed-copy tests script as the one message they expect.
// Template's copy into its new table must fail for it to appear; an upgrade that ends in an
// exception is tested without it.
const QString RepairFailedTemplate = QStringLiteral("系统表Template修正失败，这可能导致系统不能正常运行！");
const QString RepairCaption = QStringLiteral("检查系统表");

// Comparisons go through std::string so that GoogleTest prints a mismatch as readable text.
// toStdString encodes as UTF-8, which lets Chinese literals in the expectations compare directly.
std::string s(const QString& q) { return q.toStdString(); }

// Passes everything to a real target but fails statements that begin with a
// given text, as a provider that rejects them would.
class FailingTarget : public SchemaTarget {
public:
    // Holds the inner target by reference, so that target must outlive this one. Tests set up and
    // inspect the library through the real target and hand only this wrapper to UpdateLibrary.
    FailingTarget(SchemaTarget& inner, QString failOn) : inner_(inner), failOn_(std::move(failOn)) {}
    QStringList tableNames() override { return inner_.tableNames(); }
    QList<ColumnInfo> columns(const QString& table) override { return inner_.columns(table); }
    void execute(const QString& sql, const QVariantList& params = {}) override
    {
        // The prefix is compared with the statement as the upgrade wrote it, before any
        // translation for the back end. A match throws without reaching the inner target, so the
        // library is left exactly as the preceding statements made it. Only execute is
        // intercepted; query passes through.
        if (sql.startsWith(failOn_, Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("injected failure"));
        inner_.execute(sql, params);
    }
    QueryResult query(const QString& sql, const QVariantList& params = {}) override { return inner_.query(sql, params); }
    // Forwarded unchanged, so that the upgrade takes the same path, with or without transactions,
    // as it would on the real target.
    bool supportsTransactions() const override { return inner_.supportsTransactions(); }
    void begin() override { inner_.begin(); }
    void commit() override { inner_.commit(); }
    void rollback() override { inner_.rollback(); }

private:
    SchemaTarget& inner_;
    QString failOn_;
};

// Keeps the order in which the target reports the columns. The tests join the result into one
// string, so a column in the wrong position fails as surely as a missing one.
QStringList columnNames(SchemaTarget& t, const QString& table)
{
    QStringList names;
    for (const ColumnInfo& c : t.columns(table))
        names << c.name;
    return names;
}

// Sorted without regard to case, since the order a back end lists its tables in is of no interest
// here and their spelling differs between back ends.
QStringList sortedTables(SchemaTarget& t)
{
    QStringList names = t.tableNames();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString render(const QVariant& v)
{
    // Null is tested first because toString() of a null value gives an empty string, which could
    // then not be told from a stored empty text.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Bytes are shown as hex, so zero bytes and bytes that are no valid text stay visible: 00 01
    // ff becomes x'0001ff'.
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
    return v.toString();
}

// Everything a user could see of the library: tables, columns with kinds and
// sizes, and every row.
QString snapshot(SchemaTarget& t)
{
    // Builds one text block per table, in sorted order, so that two states of a library can be
    // compared with a single string comparison.
    QStringList out;
    for (const QString& table : sortedTables(t)) {
        QStringList cols;
        for (const ColumnInfo& c : t.columns(table))
            cols << QStringLiteral("%1:%2:%3").arg(c.name).arg(int(c.kind)).arg(c.size);
        QStringList rows;
        // BracketName quotes the table name, since a user's table may have spaces or brackets in
        // its name.
        for (const QVariantList& row : t.query(QStringLiteral("SELECT * FROM %1").arg(BracketName(table))).rows) {
            QStringList values;
            for (const QVariant& v : row)
                values << render(v);
            rows << values.join(QLatin1Char('|'));
        }
        // A SELECT without ORDER BY promises no order. Sorting the rendered rows keeps a rebuilt
        // table with the same rows from looking changed.
        rows.sort();
        // The first line of a block is the table name and its columns in brackets; the rows
        // follow, each indented by two spaces. A line that starts with a table name is therefore a
        // header line, unless a value contains a line break.
        out << table + QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(")\n  ") +
                   rows.join(QStringLiteral("\n  "));
    }
    return out.join(QLatin1Char('\n'));
}

// Callers often read a single cell with .value(0).value(0), which yields an invalid QVariant when
// there is no row, so an empty result fails the comparison instead of crashing the test.
QList<QVariantList> rows(SchemaTarget& t, const QString& sql) { return t.query(sql).rows; }

// The kind a column of the system's DDL type must be read back as, and its length.
std::pair<FieldKind, int> expectedKind(const QString& ddlType)
{
    // Lower case first, because the definitions mix spellings such as Bit and bit.
    const QString t = ddlType.toLower();
    // Must come before the test for "int": a self-numbering column is declared as "int
    // IDENTITY(1,1) ..." and would otherwise be taken for a plain integer.
    if (t.contains(QLatin1String("identity")))
        return {FieldKind::AutoInc, 0};
    // mid(8) cuts off "varchar(" and section keeps what stands before the closing bracket:
    // "varchar(255)" gives "255)" and then 255. A varchar without a length would give 0.
    if (t.startsWith(QLatin1String("varchar")))
        return {FieldKind::Text, t.mid(8).section(QLatin1Char(')'), 0, 0).toInt()};
    if (t.startsWith(QLatin1String("int")))
        return {FieldKind::Integer, 0};
    if (t.startsWith(QLatin1String("bit")))
        return {FieldKind::Boolean, 0};
    if (t.startsWith(QLatin1String("image")))
        return {FieldKind::Blob, 0};
    if (t.startsWith(QLatin1String("money")))
        return {FieldKind::BCD, 0};
    if (t.startsWith(QLatin1String("datetime")))
        return {FieldKind::DateTime, 0};
    if (t.startsWith(QLatin1String("text")))
        return {FieldKind::Memo, 0};
    return {FieldKind::Other, 0};
}

// The Template of an older version: every column but GroupShow, plus the
// user's own column MyNote.
QString oldTemplateStatement()
{
    // Dereferencing makes a copy, so the edits below leave the system's own definition untouched.
    // GroupShow has to be the last column of that definition for removeLast to take the right one.
    SchemaTableDef def = *FindSchemaTable(QStringLiteral("Template"));
    def.columns.removeLast();  // GroupShow
    def.columns.append(SchemaColumnDef{"MyNote", "varchar(100)"});
    return CreateTableStatement(def);
}

// Values are bound in the order ID, ParentID, Name, TableName, MyNote, InputHlp, TableHeight,
// SortID. The remaining columns are left out and so start as null.
const QString InsertOldTemplateRow = QStringLiteral(
    "INSERT INTO [Template] ([ID],[ParentID],[Name],[TableName],[MyNote],[InputHlp],[TableHeight],[SortID]) "
    "VALUES (?,?,?,?,?,?,?,?)");

void fillOldTemplate(SchemaTarget& t)
{
    t.execute(oldTemplateStatement());
    // The length 3 is given explicitly because the data starts with a zero byte; without it
    // QByteArray would stop there and store nothing. The TableHeight of 200 must survive the
    // upgrade.
    t.execute(InsertOldTemplateRow, {1, 0, QStringLiteral("根节点"), QStringLiteral("T1"), QStringLiteral("note 1"),
                                     QByteArray("\x00\x01\xff", 3), 200, 5});
    // InputHlp and TableHeight are null here. The upgrade is expected to leave the first null and
    // to set the second to 100. The apostrophe and the Chinese text in MyNote show whether the
    // copy keeps such values intact.
    t.execute(InsertOldTemplateRow, {2, 1, QStringLiteral("子节点"), QStringLiteral("T2"), QStringLiteral("备注 it's"),
                                     QVariant(), QVariant(), 6});
    // A node without an ID, which a successful upgrade deletes. Tests therefore count two rows
    // after an upgrade that went through and three where it was broken off with an error.
    t.execute(InsertOldTemplateRow, {QVariant(), 1, QStringLiteral("orphan"), QVariant(), QStringLiteral("x"),
                                     QVariant(), QVariant(), QVariant()});
}

// The two back ends, each through its own target over the sqlite3 / libpq
// API and through the data-access layer's connection (the target the
// library's opening uses).
enum class Backend { SQLite, PostgreSQL, SQLiteConnection, PostgreSQLConnection };
// Both PostgreSQL variants fold names and need a server, whichever way they connect, so most tests
// ask for this rather than for the exact variant.
bool isPostgres(Backend b) { return b == Backend::PostgreSQL || b == Backend::PostgreSQLConnection; }

// The back end of the running case: PostgreSQL names tables and columns in
// lower case (the data-access layer folds "[Template]" to "template"), SQLite
// keeps the case they were written in.
SqlBackend gBackend = SqlBackend::SQLite;
// A name (or a comma-separated list of names) as the back end spells it.
QString dbName(const QString& name) { return FoldIdentifier(gBackend, name); }

// Each test runs once per Backend value. The fixture owns every target, connection and server
// database that fresh() makes, and TearDown releases them in the order they depend on each other.
// SystemInfo and gBackend are global, so SetUp brings both to a known state before a test touches
// a library.
class SchemaTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Set before anything else, because dbName depends on it and the expected names of a test
        // would otherwise be folded for the back end of an earlier case.
        gBackend = isPostgres(GetParam()) ? SqlBackend::PostgreSQL : SqlBackend::SQLite;
        if (isPostgres(GetParam()))
            REQUIRE_PG();
        if (GetParam() == Backend::PostgreSQLConnection)
            REQUIRE_LAYER_PG();
        ASSERT_TRUE(dir_.isValid());
        // UpdateLibrary writes the log switches into the global SystemInfo; a value left by an
        // earlier test could make a check pass or fail by accident.
        ResetSystemInfo();
    }
    void TearDown() override
    {
        gBackend = SqlBackend::SQLite;
        // The order matters. A connection target refers to a connection it does not own, so
        // targets go first; PostgreSQL refuses to drop a database that still has sessions, so the
        // connections must be closed before the databases go. Leaving this to the destructors
        // would reverse the first step, as connections_ is declared after targets_ and members are
        // destroyed in reverse order.
        targets_.clear();
        connections_.clear();
        for (const QString& db : databases_)
            PgTestServer::dropDatabase(db);
    }
    // A new empty library (one per call).
    SchemaTarget& fresh()
    {
        // Numbered by the targets made so far: lib0.Qel, then lib1.Qel, so several libraries can
        // exist side by side in one test. The PostgreSQL cases do not use the file name.
        const QString file = dir_.filePath(QStringLiteral("lib%1.Qel").arg(targets_.size()));
        switch (GetParam()) {
        case Backend::SQLite: targets_.push_back(std::make_unique<SqliteSchemaTarget>(file)); break;
        case Backend::SQLiteConnection:
            // The library file is made before the connection string names it, so the connection
            // opens an existing, empty library.
            CreateEmptyLibrary(file);
            // Connections and targets are held through unique_ptr, so the objects stay where they
            // are when the vectors grow. The reference a target keeps to its connection, and the
            // reference an earlier call of fresh() returned, remain valid.
            connections_.push_back(std::make_unique<TADOConnection>());
            connections_.back()->setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
            targets_.push_back(std::make_unique<ConnectionSchemaTarget>(*connections_.back()));
            break;
        case Backend::PostgreSQL:
        case Backend::PostgreSQLConnection: {
            const QString db = PgTestServer::createDatabase(QStringLiteral("qelor_schema"));
            // Noted at once, before a target is built on it, so that TearDown drops the database
            // even if connecting to it throws.
            databases_ << db;
            if (GetParam() == Backend::PostgreSQL) {
                targets_.push_back(std::make_unique<PgSchemaTarget>(PgTestServer::host(), PgTestServer::port(), db,
                                                                    PgTestServer::user(), PgTestServer::password()));
            } else {
                connections_.push_back(std::make_unique<TADOConnection>());
                connections_.back()->setConnectionString(PgTestServer::connectionString(db));
                targets_.push_back(std::make_unique<ConnectionSchemaTarget>(*connections_.back()));
            }
            break;
        }
        }
        return *targets_.back();
    }

    // Declared first and thus destroyed last. The files in it are closed by then, since TearDown
    // has already released the targets and connections, and the directory can be removed.
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<SchemaTarget>> targets_;
    std::vector<std::unique_ptr<TADOConnection>> connections_;  // destroyed after their targets
    QStringList databases_;
};

// The last argument names the instances, giving test names that end in /SQLite or
// /PostgreSQLConnection instead of an index. GoogleTest requires these names to be unique and to
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, SchemaTest,
                         ::testing::Values(Backend::SQLite, Backend::PostgreSQL, Backend::SQLiteConnection,
                                           Backend::PostgreSQLConnection),
                         [](const auto& info) {
                             switch (info.param) {
                             case Backend::SQLite: return std::string("SQLite");
                             case Backend::PostgreSQL: return std::string("PostgreSQL");
                             case Backend::SQLiteConnection: return std::string("SQLiteConnection");
                             case Backend::PostgreSQLConnection: return std::string("PostgreSQLConnection");
                             }
                             // Reached for no listed back end; it keeps the function from ending
                             // without a return value.
                             return std::string();
                         });

// Compares what the target reads back from an empty library after UpdateLibrary with the
// definitions in SchemaTables(), table by table and column by column, and then looks at the single
// options row and the switches taken from it.
TEST_P(SchemaTest, NewLibraryGetsEverySystemTableAndTheOptionsRow)
{
    SchemaTarget& t = fresh();
    // All six switches start as true, so the check at the end can tell that the upgrade really
    // assigned them from the options row and did not merely leave them alone.
    SystemInfo.LoginOut = SystemInfo.NodeOption = SystemInfo.InfoEdit = true;
    SystemInfo.IRDOption = SystemInfo.SQLAccount = SystemInfo.SQLWnd = true;
    ScriptedDialogs dialogs;  // no message may be shown

    UpdateLibrary(t);

    QStringList expected;
    for (const SchemaTableDef& def : SchemaTables())
        expected << dbName(QString::fromUtf8(def.name));
    expected.sort(Qt::CaseInsensitive);
    // Both lists are complete and sorted, so a table too many fails as well as one that is
    // missing.
    EXPECT_EQ(s(sortedTables(t).join(',')), s(expected.join(',')));

    for (const SchemaTableDef& def : SchemaTables()) {
        SCOPED_TRACE(def.name);
        const QList<ColumnInfo> cols = t.columns(QString::fromUtf8(def.name));
        // Must be an ASSERT: the loop below uses the same index for both lists and would run past
        // the end of the shorter one.
        ASSERT_EQ(cols.size(), def.columns.size());
        for (int i = 0; i < cols.size(); ++i) {
            SCOPED_TRACE(def.columns[i].name);
            // Columns are compared by position, so the order of the definition is part of what is
            // tested.
            EXPECT_EQ(s(cols[i].name), s(dbName(QString::fromUtf8(def.columns[i].name))));
            const auto [kind, size] = expectedKind(QString::fromUtf8(def.columns[i].type));
            EXPECT_EQ(int(cols[i].kind), int(kind));
            EXPECT_EQ(cols[i].size, size);
        }
    }

    const QueryResult opts = t.query(QStringLiteral("SELECT * FROM [SysOptions]"));
    ASSERT_EQ(opts.rows.size(), 1);
    // Goes through the columns the query returned, not a fixed list, so a column added to
    // SysOptions later is expected to be null until it is given a branch here.
    for (int i = 0; i < opts.columns.size(); ++i) {
        const QString col = opts.columns[i];
        const QVariant v = opts.rows.first()[i];
        SCOPED_TRACE(s(col));
        if (col == dbName(QStringLiteral("CreateMenu")) || col == dbName(QStringLiteral("AutoEdit")))
            EXPECT_TRUE(!v.isNull() && v.toBool());
        else if (col == dbName(QStringLiteral("LoginInfo")))
            EXPECT_EQ(s(v.toString()), s(QString(4, QChar(0x3000)) + QStringLiteral("(默认用户为Admin,口令为空)")));
        else  // stored as null (a Jet-provider library reads a null flag as false)
            EXPECT_EQ(rows(t, QStringLiteral("SELECT COUNT(*) FROM [SysOptions] WHERE %1 IS NULL").arg(BracketName(col)))
                          .value(0).value(0).toInt(), 1) << s(render(v));
    }
    // The row holds null for these switches, and null counts as off, so the true values set at the
    // start must be gone.
    EXPECT_FALSE(SystemInfo.LoginOut || SystemInfo.NodeOption || SystemInfo.InfoEdit || SystemInfo.IRDOption ||
                 SystemInfo.SQLAccount || SystemInfo.SQLWnd);
}

// The first UpdateLibrary creates the options row and the second reads the changed one. LoginOut
// is never written and so stays null, while InfoEdit is stored as false; both have to end up off.
TEST_P(SchemaTest, LogSwitchesComeFromTheOptionsRow)
{
    SchemaTarget& t = fresh();
    UpdateLibrary(t);
    // No WHERE is needed, as the table holds exactly one row.
    t.execute(QStringLiteral("UPDATE [SysOptions] SET [NodeOption]=?, [SQLWnd]=?, [InfoEdit]=?"), {true, true, false});
    UpdateLibrary(t);
    EXPECT_TRUE(SystemInfo.NodeOption);
    EXPECT_TRUE(SystemInfo.SQLWnd);
    EXPECT_FALSE(SystemInfo.InfoEdit);
    EXPECT_FALSE(SystemInfo.LoginOut);
}

// Opens one library three times: once with everything to upgrade, once with nothing to do, and
// once with a single stray row. After each opening LibraryNeedsUpdate and the snapshot have to
// agree on whether anything was left to change.
TEST_P(SchemaTest, SecondOpeningChangesNothing)
{
    SchemaTarget& t = fresh();
    // An older library with tables of other subsystems, so that every upgrade runs once.
    t.execute(QStringLiteral("CREATE TABLE [PanelPP] ([Main] int, [Caption] varchar(50))"));
    // Main is an integer here, which forces the conversion to text on the first opening. On the
    // second it is already text and must not be converted again.
    t.execute(QStringLiteral("INSERT INTO [PanelPP] ([Main],[Caption]) VALUES (?,?)"), {0, QStringLiteral("a")});
    t.execute(QStringLiteral("CREATE TABLE [DataExchange] ([Append] bit, [Name] varchar(50))"));
    t.execute(QStringLiteral("CREATE TABLE [Users] ([UserName] varchar(50))"));
    t.execute(QStringLiteral("CREATE TABLE [UserPower] ([UserName] varchar(50), [ID] int)"));
    fillOldTemplate(t);
    ScriptedDialogs dialogs;

    EXPECT_TRUE(LibraryNeedsUpdate(t));
    const QString old = snapshot(t);
    EXPECT_EQ(s(snapshot(t)), s(old));  // the check itself writes nothing
    UpdateLibrary(t);
    // Puts a row into a table the upgrade has just created, so that a second opening which emptied
    // or recreated that table would show in the snapshot.
    t.execute(QStringLiteral("INSERT INTO [SQLList] ([ID],[SQL]) VALUES (?,?)"), {1, QStringLiteral("SELECT 1")});
    const QString first = snapshot(t);
    // Up to date: the check finds nothing to change, so no write lock is taken.
    EXPECT_FALSE(LibraryNeedsUpdate(t));
    UpdateLibrary(t);
    EXPECT_EQ(s(snapshot(t)), s(first));
    // A node row without an ID is a change the library needs.
    t.execute(QStringLiteral("INSERT INTO [Template] ([Name]) VALUES (?)"), {QStringLiteral("无ID")});
    EXPECT_TRUE(LibraryNeedsUpdate(t));
    UpdateLibrary(t);
    // The upgrade has removed the row without an ID, so the library is up to date again and its
    // snapshot equals the one taken before that row was added.
    EXPECT_FALSE(LibraryNeedsUpdate(t));
    EXPECT_EQ(s(snapshot(t)), s(first));
    // None of the three openings may have shown a message.
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// Checks what columns() and tableNames() report for user tables, where nothing is known in advance
// about names and types, and that over a connection the declared columns match the fields a query
// returns.
TEST_P(SchemaTest, ColumnsOfTablesWithOddNamesAndASelfNumberingKey)
{
    SchemaTarget& t = fresh();
    UpdateLibrary(t);
    // Beside the system tables: names that need quoting, a self-numbering key
    // and the other kinds of column.
    t.execute(QStringLiteral("CREATE TABLE [Odd]]Name's x] ([A b] varchar(20), [N] int IDENTITY(1,1) PRIMARY KEY "
                             "CLUSTERED, [Code] char(4), [Plain] varchar, [Note] text, [Flag] bit, [Amount] money, "
                             "[Made] datetime, [Pic] image, [Ratio] float)"));
    // K is a plain integer key without IDENTITY. Its check below switches the mark off, so nothing
    // is claimed about whether a back end counts it as self-numbering.
    t.execute(QStringLiteral("CREATE TABLE [Keyed] ([K] Integer PRIMARY KEY, [V] varchar(5))"));
    // "*" marks the self-numbering column.
    auto names = [](const QList<ColumnInfo>& cols, bool marked = true) {
        // The brackets around the conditional expression are needed because + binds tighter than
        // ?:. Only the name and the self-numbering mark are compared, in column order.
        QStringList out;
        for (const ColumnInfo& c : cols)
            out << c.name + (marked && c.kind == FieldKind::AutoInc ? QStringLiteral("*") : QString());
        // A server folds unquoted names to lower case.
        return s(out.join(QLatin1Char('|')).toLower());
    };
    // In the statement the closing bracket is doubled, "[Odd]]Name's x]", while the target takes
    // the bare name with a single one: Odd]Name's x.
    EXPECT_EQ(names(t.columns(QStringLiteral("Odd]Name's x"))), "a b|n*|code|plain|note|flag|amount|made|pic|ratio");
    // A table's name is found whatever its case, as the engine finds it.
    EXPECT_EQ(names(t.columns(QStringLiteral("keyed")), false), "k|v");
    EXPECT_TRUE(t.tableNames().contains(QStringLiteral("Odd]Name's x"), Qt::CaseInsensitive));
    // Over a connection, what the target reads (on SQLite the declared
    // columns) has the types and sizes the fields of a query on the table show.
    if (!connections_.empty()) {
        // Includes dataSize next to size, because FromEToC builds the length of a text column from
        // dataSize when a table is rebuilt.
        auto full = [](const QList<ColumnInfo>& cols) {
            QStringList out;
            for (const ColumnInfo& c : cols)
                out << QStringLiteral("%1:%2:%3:%4").arg(c.name).arg(int(c.kind)).arg(c.size).arg(c.dataSize);
            return s(out.join(QLatin1Char(' ')));
        };
        // Runs over all tables, system tables included, so each column type of the schema is
        // covered and not just those of the two tables above.
        for (const QString& table : t.tableNames()) {
            SCOPED_TRACE(s(table));
            EXPECT_EQ(full(t.columns(table)), full(QueriedColumns(*connections_.back(), table)));
        }
    }
    // An unknown table is an error, not an empty column list, so a caller can tell a missing table
    // from one it has read.
    EXPECT_THROW(t.columns(QStringLiteral("NoSuchTable")), EDatabaseError);
}

// The successful rebuild: the new table has the system's columns in the order of the definition,
// the user's own column after them, and the old rows with their values.
TEST_P(SchemaTest, OldTemplateIsRebuiltKeepingRowsAndUserColumns)
{
    SchemaTarget& t = fresh();
    fillOldTemplate(t);
    ScriptedDialogs dialogs;

    UpdateLibrary(t);

    QStringList expected;
    for (const SchemaColumnDef& c : FindSchemaTable(QStringLiteral("Template"))->columns)
        expected << dbName(QString::fromUtf8(c.name));
    expected << dbName(QStringLiteral("MyNote"));
    EXPECT_EQ(s(columnNames(t, QStringLiteral("Template")).join(',')), s(expected.join(',')));
    const ColumnInfo myNote = t.columns(QStringLiteral("Template")).last();
    EXPECT_EQ(int(myNote.kind), int(FieldKind::Text));
    // At least 100 and not exactly 100, since a rebuilt text column takes its length from the data
    // size, which may exceed the declared number of characters.
    EXPECT_GE(myNote.size, 100);
    EXPECT_FALSE(t.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));

    const auto r = rows(t, QStringLiteral("SELECT [ID],[ParentID],[Name],[TableName],[MyNote],[InputHlp],[TableHeight],"
                                          "[SortID],[InputTypeID],[QuickRepID],[DecisionID],[GroupShow] "
                                          "FROM [Template] ORDER BY [ID]"));
    ASSERT_EQ(r.size(), 2);  // the row without an ID is gone
    // The old rows had no InputTypeID, QuickRepID or DecisionID; each comes back equal to the
    // row's ID, 1 here and 2 below. GroupShow is new and stays null. A TableHeight of 200 is kept,
    // while the null one in the second row has become 100.
    const QStringList row1 = {"1", "0", "根节点", "T1", "note 1", "x'0001ff'", "200", "5", "1", "1", "1", "NULL"};
    const QStringList row2 = {"2", "1", "子节点", "T2", "备注 it's", "NULL", "100", "6", "2", "2", "2", "NULL"};
    for (int i = 0; i < row1.size(); ++i) {
        EXPECT_EQ(s(render(r[0][i])), s(row1[i])) << "column " << i;
        EXPECT_EQ(s(render(r[1][i])), s(row2[i])) << "column " << i;
    }
}

// Where the copy into the new table fails, the old table is back with every
// row and column, the user is told, and the opening goes on.
TEST_P(SchemaTest, FailedCopyRestoresTheOldTemplate)
{
    SchemaTarget& real = fresh();
    fillOldTemplate(real);
    const QStringList oldColumns = columnNames(real, QStringLiteral("Template"));
    // No space stands between the table name and the bracket: this is how the rebuild writes its
    // copy statement. The prefix lets the new table be created and fails at the moment the rows
    // are to be moved.
    FailingTarget t(real, QStringLiteral("INSERT INTO [Template]("));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(RepairFailedTemplate, IDOK, RepairCaption);

    UpdateLibrary(t);

    // The restored table has the old column list in the old order: MyNote is there and GroupShow
    // is not.
    EXPECT_EQ(s(columnNames(real, QStringLiteral("Template")).join(',')), s(oldColumns.join(',')));
    // The kind is checked as well as the name, since restoring a table from a copy could change a
    // column's type and still keep its name.
    EXPECT_EQ(int(real.columns(QStringLiteral("Template")).last().kind), int(FieldKind::Text));
    EXPECT_FALSE(real.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    // Only the row without an ID went (that delete runs on every opening).
    EXPECT_EQ(rows(real, QStringLiteral("SELECT [ID] FROM [Template] ORDER BY [ID]")).size(), 2);
    // The value with the apostrophe and the Chinese text must come through the restore unchanged.
    EXPECT_EQ(s(render(rows(real, QStringLiteral("SELECT [MyNote] FROM [Template] WHERE [ID]=2")).value(0).value(0))),
              "备注 it's");
    // The rest of the opening happened.
    EXPECT_TRUE(real.tableNames().contains(dbName(QStringLiteral("SysOptions"))));
    EXPECT_TRUE(real.tableNames().contains(dbName(QStringLiteral("SQLList"))));
}

// A failure before the copy (here the new table cannot be created) ends the
// upgrade with the error; the old table must still be there.
TEST_P(SchemaTest, FailureInsideARebuildKeepsTheOldTable)
{
    SchemaTarget& real = fresh();
    fillOldTemplate(real);
    const QString before = snapshot(real);
    // Fails the statement that creates the new table, so no row has been copied when the error
    // occurs.
    FailingTarget t(real, QStringLiteral("CREATE TABLE [Template]"));
    ScriptedDialogs dialogs;

    // Unlike a failed copy, this error reaches the caller, and no message is scripted for it.
    EXPECT_THROW(UpdateLibrary(t), EDatabaseError);

    QStringList beforeTables = before.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Template ")));
    QStringList afterTables =
        snapshot(real).split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Template ")));
    EXPECT_EQ(s(afterTables.join('\n')), s(beforeTables.join('\n')));
    // All three rows are there, even the one without an ID: nothing the broken-off upgrade deleted
    // may last.
    EXPECT_EQ(rows(real, QStringLiteral("SELECT * FROM [Template]")).size(), 3);
    EXPECT_FALSE(real.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
}

// A copy the server itself refuses (an integer column where the new table
// has a boolean one) is rolled back the same way.
TEST_P(SchemaTest, ACopyTheServerRefusesRestoresTheOldTemplate)
{
    if (!isPostgres(GetParam()))
        GTEST_SKIP() << "SQLite stores any value in a boolean column";
    if (GetParam() == Backend::PostgreSQLConnection)
        GTEST_SKIP() << "the data-access layer keeps bit columns as small integers: an integer copies into them";
    SchemaTarget& t = fresh();
    SchemaTableDef def = *FindSchemaTable(QStringLiteral("Template"));
    // Taking GroupShow away makes the table an old one, which is what causes the rebuild.
    def.columns.removeLast();
    // Index 3 has to be the position of IsTemplate in the definition, since the entry is replaced
    // and not inserted; the check after the upgrade reads the same index.
    def.columns[3] = SchemaColumnDef{"IsTemplate", "int"};
    t.execute(CreateTableStatement(def));
    // PostgreSQL does not convert an integer to boolean when it is assigned to a column, so this
    // value makes the server itself reject the copy, with no FailingTarget involved.
    t.execute(QStringLiteral("INSERT INTO [Template] ([ID],[IsTemplate]) VALUES (?,?)"), {1, 5});
    ScriptedDialogs dialogs;
    dialogs.expectMessage(RepairFailedTemplate, IDOK, RepairCaption);

    UpdateLibrary(t);

    EXPECT_EQ(int(t.columns(QStringLiteral("Template"))[3].kind), int(FieldKind::Integer));
    // The definition has 46 columns; the old table was created without GroupShow, and the rollback
    // must bring back those 45.
    EXPECT_EQ(columnNames(t, QStringLiteral("Template")).size(), 45);
    EXPECT_FALSE(columnNames(t, QStringLiteral("Template")).contains(dbName(QStringLiteral("GroupShow"))));
    EXPECT_EQ(rows(t, QStringLiteral("SELECT [IsTemplate] FROM [Template]")).value(0).value(0).toInt(), 5);
    EXPECT_FALSE(t.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    // The options row is there, so the upgrade went on with the other tables after the failed one.
    EXPECT_EQ(rows(t, QStringLiteral("SELECT * FROM [SysOptions]")).size(), 1);
}

TEST_P(SchemaTest, LeftOverTempTableIsRestoredWhenTheTableIsMissing)
{
    SchemaTarget& t = fresh();
    fillOldTemplate(t);
    // An interrupted rebuild of an older version: the copy made, the table dropped.
    t.execute(QStringLiteral("SELECT [Template].* INTO [TempTable] FROM [Template]"));
    // From here on TempTable holds the only copy of the rows. An upgrade that dropped it as a
    // leftover, or first created an empty Template and kept that, would lose them.
    t.execute(QStringLiteral("DROP TABLE [Template]"));
    ScriptedDialogs dialogs;

    UpdateLibrary(t);

    EXPECT_FALSE(t.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    EXPECT_TRUE(columnNames(t, QStringLiteral("Template")).contains(dbName(QStringLiteral("MyNote"))));
    // MyNote shows that the old table came back; GroupShow shows that it was then brought up to
    // date in the same opening.
    EXPECT_TRUE(columnNames(t, QStringLiteral("Template")).contains(dbName(QStringLiteral("GroupShow"))));
    const auto r = rows(t, QStringLiteral("SELECT [ID],[MyNote] FROM [Template] ORDER BY [ID]"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(s(r[0][1].toString()), "note 1");
}

// The other kind of interruption: both tables exist, but the real one has no rows. The rows in
// TempTable then count as the data, and SysOptions must not be given a default row in their place.
TEST_P(SchemaTest, LeftOverTempTableOfAnOlderSysOptionsIsRestoredOverAnEmptyTable)
{
    SchemaTarget& t = fresh();
    t.execute(QStringLiteral("CREATE TABLE [SysOptions] ([SysName] varchar(255), [Net] varchar(255), "
                             "[Email] varchar(255), [LoginInfo] varchar(255))"));
    t.execute(QStringLiteral("INSERT INTO [SysOptions] ([SysName],[LoginInfo]) VALUES (?,?)"),
              {QStringLiteral("mine"), QStringLiteral("hi")});
    // Interrupted after the copy was made and the new, still empty table created.
    t.execute(QStringLiteral("SELECT [SysOptions].* INTO [TempTable] FROM [SysOptions]"));
    t.execute(QStringLiteral("DELETE FROM [SysOptions]"));
    ScriptedDialogs dialogs;

    UpdateLibrary(t);

    EXPECT_FALSE(t.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    // The system's 28 columns and no more, as each of the four old columns belongs to the
    // definition.
    EXPECT_EQ(columnNames(t, QStringLiteral("SysOptions")).size(), 28);
    const auto r = rows(t, QStringLiteral("SELECT [SysName],[LoginInfo] FROM [SysOptions]"));
    // One row, holding the user's own LoginInfo: the restore took place before the upgrade decided
    // whether a default row was needed.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(s(r[0][0].toString()), "mine");
    EXPECT_EQ(s(r[0][1].toString()), "hi");
}

// The opposite case: when the table itself holds rows, it is the valid one and TempTable is only a
// leftover.
TEST_P(SchemaTest, LeftOverTempTableIsDroppedWhenTheTableHoldsRows)
{
    SchemaTarget& t = fresh();
    UpdateLibrary(t);
    t.execute(QStringLiteral("INSERT INTO [Template] ([ID],[Name]) VALUES (?,?)"), {7, QStringLiteral("kept")});
    t.execute(QStringLiteral("SELECT [Template].* INTO [TempTable] FROM [Template]"));
    // Makes the two tables differ, so the final check can tell which of them the surviving row
    // came from.
    t.execute(QStringLiteral("UPDATE [TempTable] SET [Name]=?"), {QStringLiteral("stale")});

    UpdateLibrary(t);

    EXPECT_FALSE(t.tableNames().contains(QStringLiteral("TempTable"), Qt::CaseInsensitive));
    EXPECT_EQ(s(rows(t, QStringLiteral("SELECT [Name] FROM [Template]")).value(0).value(0).toString()), "kept");
}

// Upgrades of tables made by older versions or by other subsystems.
TEST_P(SchemaTest, OlderTablesAreUpgraded)
{
    // One entry per upgrade: the statements that build the old table with their bound values, and
    // a function that inspects the library afterwards. A new case needs only another entry in the
    // list; the loop at the end gives it its own library.
    struct Case {
        const char* name;
        QList<std::pair<QString, QVariantList>> setup;
        std::function<void(SchemaTarget&)> check;
    };
    const QList<Case> cases = {
        {"DocTblStr without SortID is recreated empty",
         {{"CREATE TABLE [DocTblStr] ([ID] int, [CurFieldName] varchar(64))", {}},
          {"INSERT INTO [DocTblStr] ([ID]) VALUES (?)", {1}}},
         [](SchemaTarget& t) {
             // Twelve columns are the full current definition. The row inserted before is gone,
             // since this table is recreated and not copied.
             EXPECT_EQ(columnNames(t, "DocTblStr").size(), 12);
             EXPECT_EQ(rows(t, "SELECT * FROM [DocTblStr]").size(), 0);
         }},
        {"PanelPP Main as integer becomes text 是/否 and gets AutoID",
         {{"CREATE TABLE [PanelPP] ([Caption] varchar(20), [Main] int)", {}},
          {"INSERT INTO [PanelPP] ([Caption],[Main]) VALUES (?,?)", {"a", 0}},
          {"INSERT INTO [PanelPP] ([Caption],[Main]) VALUES (?,?)", {"b", 1}},
          {"INSERT INTO [PanelPP] ([Caption],[Main]) VALUES (?,?)", {"c", 7}},
          {"INSERT INTO [PanelPP] ([Caption],[Main]) VALUES (?,?)", {"d", QVariant()}}},
         [](SchemaTarget& t) {
             const QList<ColumnInfo> cols = t.columns("PanelPP");
             ASSERT_EQ(cols.size(), 3);
             EXPECT_EQ(int(cols[1].kind), int(FieldKind::Text));
             // Two characters are what the upgrade's varchar(2) allows.
             EXPECT_EQ(cols[1].size, 2);
             EXPECT_EQ(int(cols[2].kind), int(FieldKind::AutoInc));
             const auto r = rows(t, "SELECT [Caption],[Main],[AutoID] FROM [PanelPP] ORDER BY [Caption]");
             ASSERT_EQ(r.size(), 4);
             // Zero becomes 否 and any other number 是, so 1 and 7 give the same text, and null
             // stays null. Ordering by Caption ties the rows a to d to the indexes 0 to 3.
             EXPECT_EQ(s(r[0][1].toString()), "否");
             EXPECT_EQ(s(r[1][1].toString()), "是");
             EXPECT_EQ(s(r[2][1].toString()), "是");
             EXPECT_TRUE(r[3][1].isNull());
             // A set drops duplicates, so four entries mean four different numbers. A null would
             // be read as 0, and the check for 0 therefore catches a row that was given no number.
             QSet<qlonglong> ids;
             for (const auto& row : r)
                 ids.insert(row[2].toLongLong());
             EXPECT_EQ(ids.size(), 4);
             EXPECT_FALSE(ids.contains(0));
         }},
        {"PanelPP Main as bit becomes text 是/否",
         {{"CREATE TABLE [PanelPP] ([AutoID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [Main] bit)", {}},
          {"INSERT INTO [PanelPP] ([Main]) VALUES (?)", {false}},
          {"INSERT INTO [PanelPP] ([Main]) VALUES (?)", {true}}},
         [](SchemaTarget& t) {
             // AutoID follows the order of insertion, so the row with false comes first.
             const auto r = rows(t, "SELECT [Main] FROM [PanelPP] ORDER BY [AutoID]");
             ASSERT_EQ(r.size(), 2);
             EXPECT_EQ(s(r[0][0].toString()), "否");
             EXPECT_EQ(s(r[1][0].toString()), "是");
         }},
        {"DataExchange gets its columns and ServerSide and Append become int",
         {{"CREATE TABLE [DataExchange] ([Name] varchar(50), [Append] bit)", {}},
          {"INSERT INTO [DataExchange] ([Name],[Append]) VALUES (?,?)", {"x", true}}},
         [](SchemaTarget& t) {
             const QList<ColumnInfo> cols = t.columns("DataExchange");
             EXPECT_EQ(s(columnNames(t, "DataExchange").join(',')),
                       s(dbName("Name,Append,ExchangeGroup,ServerSide,SameSkip")));
             // Append keeps its position and changes only its type from bit to integer; the stored
             // true must then read as 1.
             EXPECT_EQ(int(cols[1].kind), int(FieldKind::Integer));
             EXPECT_EQ(int(cols[2].kind), int(FieldKind::Text));
             EXPECT_EQ(cols[2].size, 255);
             EXPECT_EQ(int(cols[3].kind), int(FieldKind::Integer));
             EXPECT_EQ(int(cols[4].kind), int(FieldKind::Integer));
             EXPECT_EQ(rows(t, "SELECT [Append] FROM [DataExchange]").value(0).value(0).toInt(), 1);
         }},
        {"RecSQLListCV gets ExeSort from AutoID, CRecAutoPost, and an integer VRecEmptyHint",
         {{"CREATE TABLE [RecSQLListCV] ([AutoID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED, [CVName] varchar(50), "
           "[VRecEmptyHint] varchar(10))",
           {}},
          {"INSERT INTO [RecSQLListCV] ([CVName],[VRecEmptyHint]) VALUES (?,?)", {"r1", "3"}},
          {"INSERT INTO [RecSQLListCV] ([CVName],[VRecEmptyHint]) VALUES (?,?)", {"r2", "0"}}},
         [](SchemaTarget& t) {
             EXPECT_EQ(s(columnNames(t, "RecSQLListCV").join(',')),
                       s(dbName("AutoID,CVName,VRecEmptyHint,CRecAutoPost,ExeSort")));
             // Converted in place from text to integer, so the stored "3" must come back as the
             // number 3 below.
             EXPECT_EQ(int(t.columns("RecSQLListCV")[2].kind), int(FieldKind::Integer));
             const auto r = rows(t, "SELECT [AutoID],[ExeSort],[VRecEmptyHint] FROM [RecSQLListCV] ORDER BY [AutoID]");
             ASSERT_EQ(r.size(), 2);
             // Rows that existed before take their ExeSort from AutoID, which keeps their order.
             // Comparing as doubles makes the check independent of the numeric type in which each
             // column is read.
             for (const auto& row : r)
                 EXPECT_EQ(row[0].toDouble(), row[1].toDouble());
             EXPECT_EQ(r[0][2].toInt(), 3);
         }},
        {"Users and UserPower get their columns, GridVisible set",
         {{"CREATE TABLE [Users] ([UserName] varchar(50))", {}},
          {"CREATE TABLE [UserPower] ([UserName] varchar(50), [ID] int)", {}},
          {"INSERT INTO [UserPower] ([UserName],[ID]) VALUES (?,?)", {"u", 1}}},
         [](SchemaTarget& t) {
             EXPECT_EQ(s(columnNames(t, "Users").join(',')), s(dbName("UserName,AutoExchange,AutoExchangeClient")));
             EXPECT_EQ(int(t.columns("Users")[1].kind), int(FieldKind::Boolean));
             // The existing row has to be set to true explicitly: a newly added column would leave
             // it null, and a null would read as not visible.
             EXPECT_TRUE(rows(t, "SELECT [GridVisible] FROM [UserPower]").value(0).value(0).toBool());
         }},
        {"SysOptions without its newer columns is rebuilt keeping its row and an oddly named user column",
         {{"CREATE TABLE [SysOptions] ([SysName] varchar(255), [LoginInfo] varchar(255), [My]]\"Flag] int)", {}},
          {"INSERT INTO [SysOptions] ([SysName],[LoginInfo],[My]]\"Flag]) VALUES (?,?,?)", {"lib", "hello", 3}}},
         [](SchemaTarget& t) {
             const QStringList cols = columnNames(t, "SysOptions");
             // The system's 28 columns plus the user's one. Its name contains both a closing
             // bracket and a double quote, so it needs escaping in the bracket form of the
             // statements as well as in the quoted form of the back ends.
             ASSERT_EQ(cols.size(), 29);
             EXPECT_EQ(s(cols.last()), s(dbName("My]\"Flag")));
             EXPECT_EQ(s(cols[23]), s(dbName("AutoEdit")));
             const auto r = rows(t, "SELECT [SysName],[LoginInfo],[My]]\"Flag],[CreateMenu],[AutoEdit] FROM [SysOptions]");
             ASSERT_EQ(r.size(), 1);  // no second row
             EXPECT_EQ(s(r[0][0].toString()), "lib");
             EXPECT_EQ(s(r[0][1].toString()), "hello");
             EXPECT_EQ(r[0][2].toInt(), 3);
             // A null also reads as false here, so the next check asks the database whether the
             // value really is null. The default of true for CreateMenu belongs to a new library
             // and is not applied to a row the user already had.
             EXPECT_FALSE(r[0][3].toBool());
             EXPECT_EQ(rows(t, "SELECT COUNT(*) FROM [SysOptions] WHERE [CreateMenu] IS NULL").value(0).value(0).toInt(), 1);
             EXPECT_TRUE(r[0][4].toBool());  // the column's default
         }},
        {"InputType without AutoID keeps its rows and numbers them",
         {{"CREATE TABLE [InputType] ([ID] int NULL, [InputTypeName] varchar(50) NULL, [InputType] image NULL)", {}},
          {"INSERT INTO [InputType] ([ID],[InputTypeName],[InputType]) VALUES (?,?,?)", {4, "form", QByteArray("\x01\x02", 2)}},
          {"INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (?,?)", {4, "form 2"}}},
         [](SchemaTarget& t) {
             EXPECT_EQ(s(columnNames(t, "InputType").join(',')), s(dbName("ID,InputTypeName,InputType,AutoID")));
             const auto r = rows(t, "SELECT [InputTypeName],[InputType],[AutoID] FROM [InputType] ORDER BY [InputTypeName]");
             ASSERT_EQ(r.size(), 2);
             EXPECT_EQ(s(render(r[0][1])), "x'0102'");
             // Both rows have the ID 4, so only AutoID tells them apart.
             EXPECT_NE(r[0][2].toLongLong(), r[1][2].toLongLong());
             // New rows keep getting numbers after the existing ones.
             t.execute("INSERT INTO [InputType] ([ID],[InputTypeName]) VALUES (?,?)", {5, "form 3"});
             const auto n = rows(t, "SELECT [AutoID] FROM [InputType] WHERE [ID]=5");
             // The counter has to continue behind the rows that were numbered during the rebuild;
             // starting again at 1 would collide with a number already in use.
             EXPECT_GT(n.value(0).value(0).toLongLong(), std::max(r[0][2].toLongLong(), r[1][2].toLongLong()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A library of its own for each case, since many of them create the same table in
        // different old forms.
        SchemaTarget& t = fresh();
        for (const auto& [sql, params] : c.setup)
            t.execute(sql, params);
        // Created after the setup and given no expected message, as all of these upgrades are
        // meant to run silently.
        ScriptedDialogs dialogs;
        UpdateLibrary(t);
        // An ASSERT that fails inside a check leaves only that function, so the remaining cases
        // still run.
        c.check(t);
    }
}

// ---------------------------------------------------------------------------
// SQLite only

class SqliteSchemaTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    // A fixed name is enough, because GoogleTest builds a new fixture, and with it a new
    // directory, for every test.
    QString path() const { return dir_.filePath(QStringLiteral("lib.Qel")); }
};

// A provider that cannot roll schema changes back takes the steps one by one
// and restores the old table from TempTable itself.
TEST_F(SqliteSchemaTest, FailedCopyWithoutTransactionsRestoresFromTheScratchCopy)
{
    SqliteSchemaTarget real(path());
    // Makes the target report that it cannot roll back schema changes. FailingTarget passes that
    // answer on, so the upgrade has to undo the rebuild by its own statements.
    real.setTransactionalDdl(false);
    fillOldTemplate(real);
    FailingTarget t(real, QStringLiteral("INSERT INTO [Template]("));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(RepairFailedTemplate, IDOK, RepairCaption);

    UpdateLibrary(t);

    const QStringList cols = columnNames(real, QStringLiteral("Template"));
    EXPECT_TRUE(cols.contains(QStringLiteral("MyNote")));
    EXPECT_FALSE(cols.contains(QStringLiteral("GroupShow")));
    EXPECT_EQ(int(real.columns(QStringLiteral("Template")).last().kind), int(FieldKind::Text));
    // The two rows with an ID are back from the scratch copy; the one without an ID is gone, as
    // after any opening that runs through.
    EXPECT_EQ(rows(real, QStringLiteral("SELECT * FROM [Template]")).size(), 2);
    EXPECT_FALSE(real.tableNames().contains(QStringLiteral("TempTable")));
}

// Rebuilding a table on SQLite must not fire ON DELETE actions of tables
// that refer to it.
TEST_F(SqliteSchemaTest, RebuildKeepsRowsOfTablesThatReferToTheRebuiltTable)
{
    SqliteSchemaTarget t(path());
    // SQLite enforces foreign keys only where the connection switches them on. Without this line
    // the cascade below could not fire and the test would show nothing.
    t.runNative(QStringLiteral("PRAGMA foreign_keys=ON"));
    t.runNative(QStringLiteral("CREATE TABLE PanelPP (AutoID INTEGER PRIMARY KEY AUTOINCREMENT, Main int)"));
    // SQLite drops a table's indexes along with the table, so the rebuild has to create this one
    // again.
    t.runNative(QStringLiteral("CREATE INDEX PanelPPMain ON PanelPP(Main)"));
    // With foreign keys enforced, DROP TABLE first deletes the table's rows, which would cascade
    // into Buttons and empty it while PanelPP is being replaced.
    t.runNative(QStringLiteral("CREATE TABLE Buttons (ID INTEGER PRIMARY KEY, Panel INTEGER REFERENCES PanelPP(AutoID) "
                               "ON DELETE CASCADE)"));
    t.runNative(QStringLiteral("INSERT INTO PanelPP (AutoID, Main) VALUES (1, 0), (2, 1)"));
    t.runNative(QStringLiteral("INSERT INTO Buttons (ID, Panel) VALUES (10, 1), (11, 2)"));

    UpdateLibrary(t);

    EXPECT_EQ(int(t.columns(QStringLiteral("PanelPP"))[1].kind), int(FieldKind::Text));
    EXPECT_EQ(t.runNative(QStringLiteral("SELECT * FROM Buttons")).rows.size(), 2);
    EXPECT_EQ(t.runNative(QStringLiteral("SELECT name FROM sqlite_master WHERE name='PanelPPMain'")).rows.size(), 1);
    // Enforcement must be on again after the upgrade, as it is a setting of the connection that
    // the caller chose.
    EXPECT_EQ(t.runNative(QStringLiteral("PRAGMA foreign_keys")).rows.value(0).value(0).toInt(), 1);
    // The key still counts on: the next new panel gets number 3.
    t.runNative(QStringLiteral("INSERT INTO PanelPP (Main) VALUES ('是')"));
    EXPECT_EQ(t.runNative(QStringLiteral("SELECT MAX(AutoID) FROM PanelPP")).rows.value(0).value(0).toInt(), 3);
}

TEST_F(SqliteSchemaTest, AFileThatIsNoDatabaseIsRefusedOnOpening)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A block of 4096 bytes without SQLite's file header. SQLite itself reads a file only when
    // first needed and does not report such content on opening, so the target's constructor has to
    // touch the file for the error to appear here.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(SqliteSchemaTarget t(path()), EDatabaseError);
}

// ---------------------------------------------------------------------------
// Pure functions

TEST(SchemaNames, FilterTableNamesRemovesTheFirstExactMatchOfEachSystemTable)
{
    // Upper and lower case count, and one entry is removed per system table. Of the three
    // spellings of Template only the first goes, while "template" and the second "Template" stay;
    // likewise the second SysLog is left.
    QStringList names = {"Template", "Orders", "template", "Template", "SysLog", "Users", "Customers", "SysLog"};
    FilterTableNames(names);
    EXPECT_EQ(s(names.join(',')), "Orders,template,Template,Customers,SysLog");
    EXPECT_EQ(SystemTableNames().size(), 18);
    EXPECT_EQ(s(SystemTableNames().first()), "Decision");
    EXPECT_EQ(s(SystemTableNames().last()), "RecSQLListCV");

    // A PostgreSQL library lists its tables folded to lower case; the system
    // tables are still found, exactly in that spelling.
    QStringList server = {"template", "orders", "Template", "syslog", "recsqllistcv"};
    // The system names are folded before they are compared, so "template", "syslog" and
    // "recsqllistcv" are removed. "Template" stays, because on this back end it is a different
    // table.
    FilterTableNames(server, SqlBackend::PostgreSQL);
    EXPECT_EQ(s(server.join(',')), "orders,Template");
}

TEST(SchemaNames, TheWorkTableNameIsRefusedForNewUserTables)
{
    // Letter case and surrounding spaces make no difference, so no variant a user might type gets
    // past the check.
    for (const char* name : {"TempTable", "temptable", " TEMPTABLE "}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsReservedTableName(QString::fromLatin1(name)));
        // Written out instead of EXPECT_THROW because the text of the message is checked too.
        // ADD_FAILURE is reached only if the name was accepted.
        try {
            CheckNewUserTableName(QString::fromLatin1(name));
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("系统自用的工作表名"))) << s(e.message());
        }
    }
    // The name has to match as a whole: a longer name that contains it, or one with a space in the
    // middle, is allowed.
    for (const char* name : {"TempTable2", "MyTempTable", "Temp Table", "订单"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsReservedTableName(QString::fromUtf8(name)));
        EXPECT_NO_THROW(CheckNewUserTableName(QString::fromUtf8(name)));
    }
}

// A failed statement of the upgrade is reported by what it was doing.
TEST(SchemaNames, SchemaChangesAreDescribedInWords)
{
    // The kind of statement picks the wording and the table or column name is put in without its
    // brackets, with a doubled "]]" turned back into "]". Names written without brackets work too,
    // as in the INSERT case. A statement of no known kind gets the general wording of the last
    // entry.
    const struct {
        const char* statement;
        const char* words;
    } cases[] = {
        {"CREATE TABLE [SQLList] ([ID] int,[SQL] Text)", "创建表SQLList"},
        {"ALTER TABLE [Users] ADD [AutoExchange] Bit", "给表Users增加列AutoExchange"},
        {"ALTER TABLE [PanelPP] ALTER COLUMN [Main] varchar(2)", "修改表PanelPP的列Main"},
        {"DROP TABLE [TempTable]", "删除表TempTable"},
        {"SELECT [Template].* INTO [TempTable] FROM [Template]", "把表Template复制为TempTable"},
        {"INSERT INTO Template([ID]) SELECT [ID] FROM [TempTable]", "向表Template写入行"},
        {"UPDATE [Template] SET [TableHeight]=100", "更新表Template"},
        {"DELETE FROM [Template] WHERE [ID] IS NULL", "删除表Template中的行"},
        {"ALTER TABLE [My]]Table] ADD [C] int", "给表My]Table增加列C"},
        {"VACUUM", "修改系统表"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(DescribeSchemaChange(QString::fromUtf8(c.statement))), c.words) << c.statement;
}

// FromEToC gives the type text for a column when a table's definition is put together from its
// fields. Each result starts with a space, so it can follow directly after the column name.
TEST(SchemaNames, FromEToCGivesTheColumnTypeOfEachFieldKind)
{
    // Only the text kinds use the length, so the others carry 0. Kinds without a type of their own
    // fall back to text.
    const struct {
        FieldKind kind;
        int dataSize;
        const char* type;
    } cases[] = {
        {FieldKind::Text, 51, " VARCHAR(51)"},
        {FieldKind::WideText, 22, " VARCHAR(22)"},
        {FieldKind::FixedWideText, 6, " VARCHAR(6)"},
        {FieldKind::Integer, 0, " INTEGER"},
        {FieldKind::Boolean, 0, " Bit"},
        {FieldKind::Float, 0, " float"},
        {FieldKind::BCD, 0, " MONEY"},
        {FieldKind::DateTime, 0, " datetime"},
        {FieldKind::AutoInc, 0, " int IDENTITY(1,1) PRIMARY KEY CLUSTERED"},
        {FieldKind::Blob, 0, " Image"},
        {FieldKind::Memo, 0, " text"},
        {FieldKind::WideMemo, 0, " text"},
        {FieldKind::Other, 0, " text"},
    };
    for (const auto& c : cases) {
        // Only dataSize is filled in and size is left alone, so the expected lengths show which of
        // the two the function reads.
        ColumnInfo f;
        f.kind = c.kind;
        f.dataSize = c.dataSize;
        EXPECT_EQ(s(FromEToC(f)), c.type);
    }
}

TEST(SchemaSql, TranslatesTheStatementsOfTheUpgrade)
{
    // None of these statements may need the structure of an existing table, so a lookup fails the
    // test. The return type is spelled out because a body that only throws would be deduced as
    // void and not fit the lookup type.
    const NativeTableLookup none = [](const QString& t) -> NativeTable {
        throw EDatabaseError(QStringLiteral("unexpected lookup of ") + t);
    };
    // The pairs show the differences between the back ends: "default 1" on a bit column stays 1 on
    // SQLite and becomes true on PostgreSQL, an explicit NULL is dropped, and names are folded
    // only for PostgreSQL. Placeholders become $1, $2 in order of appearance, while a question
    // mark or bracket inside a string literal is left as it is and not counted.
    const struct {
        SqlBackend backend;
        const char* in;
        const char* out;
    } cases[] = {
        {SqlBackend::SQLite, "CREATE TABLE [SysOptions] ([AutoEdit] bit default 1,[V] money NULL,[P] image NULL)",
         "CREATE TABLE \"SysOptions\" (\"AutoEdit\" BOOLEAN DEFAULT 1, \"V\" NUMERIC(19,4), \"P\" BLOB)"},
        {SqlBackend::PostgreSQL, "CREATE TABLE [SysOptions] ([AutoEdit] bit default 1,[V] money NULL,[P] image NULL)",
         "CREATE TABLE \"sysoptions\" (\"autoedit\" boolean DEFAULT true, \"v\" NUMERIC(19,4), \"p\" bytea)"},
        {SqlBackend::SQLite, "CREATE TABLE [a]]\"b] ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED,[T] datetime)",
         "CREATE TABLE \"a]\"\"b\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"T\" DATETIME)"},
        {SqlBackend::PostgreSQL, "CREATE TABLE [X] ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED,[T] datetime,[F] float)",
         "CREATE TABLE \"x\" (\"id\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, \"t\" timestamp, "
         "\"f\" double precision)"},
        {SqlBackend::SQLite, "ALTER TABLE [Users] ADD [AutoExchange] Bit",
         "ALTER TABLE \"Users\" ADD COLUMN \"AutoExchange\" BOOLEAN"},
        {SqlBackend::PostgreSQL, "UPDATE [T] SET [A]=? WHERE [B]='?[x]' AND [C]<>?",
         "UPDATE \"t\" SET \"a\"=$1 WHERE \"b\"='?[x]' AND \"c\"<>$2"},
        // Only ASCII letters fold; other letters and quotes inside names stay.
        {SqlBackend::PostgreSQL, "ALTER TABLE [Users] ADD [Ä名Xy\"] Bit",
         "ALTER TABLE \"users\" ADD COLUMN \"Ä名xy\"\"\" boolean"},
        {SqlBackend::SQLite, "UPDATE [T] SET [A]=? WHERE [B]='it''s [x]'", "UPDATE \"T\" SET \"A\"=? WHERE \"B\"='it''s [x]'"},
    };
    for (const auto& c : cases) {
        const TranslatedSql tr = TranslateSchemaSql(QString::fromUtf8(c.in), c.backend, none);
        // A translation may consist of several statements, so the count is asserted before the
        // first one is compared.
        ASSERT_EQ(tr.statements.size(), 1) << c.in;
        EXPECT_EQ(s(tr.statements.first()), c.out);
    }
    // An unknown column type is refused instead of being passed through to the back end.
    EXPECT_THROW(TranslateSchemaSql(QStringLiteral("CREATE TABLE [T] ([A] geometry)"), SqlBackend::SQLite, none),
                 EDatabaseError);
}

} // namespace
