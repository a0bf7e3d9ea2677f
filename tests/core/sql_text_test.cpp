/*
 * Checks how SQL texts with ":name" markers and the current-user constant become statements with
 * numbered placeholders and separate values. Most tests feed a table of small cases to one
 * function and compare the BoundSql through dump, which renumbers the placeholders in text order.
 * RepSQLPara takes names and values from a TParameterTable, while bindMarker fills one name at a
 * time, and both leave the values outside the text. The last fixture runs such statements on real
 * databases to show that a value is never read as SQL.
 */
#include "core/sql_text.h"

#include "core/parameter_table.h"
#include "test_support.h"

#include <QDate>
#include <array>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
std::string u8s(const char* s) { return s; }

// The values of the placeholders in the order they stand in the text.
QList<QVariant> valuesInTextOrder(const BoundSql& b, QStringList* names = nullptr)
{
    QList<QVariant> out;
    // Looks at each colon, takes the digits after it and asks the statement for a parameter of
    // that name. Colons in times, casts or unfilled markers yield no parameter and are passed
    // over, so only real placeholders add a value.
    for (qsizetype i = b.sql.indexOf(u':'); i >= 0; i = b.sql.indexOf(u':', i + 1)) {
        qsizetype j = i + 1;
        while (j < b.sql.size() && b.sql[j].isDigit())
            ++j;
        if (const SqlParam* p = b.param(b.sql.mid(i + 1, j - i - 1))) {
            out << p->value;
            if (names)
                *names << p->name;
        }
    }
    return out;
}

// "sql | 1=value;2=NULL" for comparing a bound statement in one line, the
// placeholders numbered in text order (the numbers themselves are arbitrary).
std::string dump(const BoundSql& b)
{
    QStringList names;
    const QList<QVariant> values = valuesInTextOrder(b, &names);
    // Works on a copy, since the names are needed unchanged to find the placeholders.
    QString sql = b.sql;
    QStringList ps;
    // Rename from the end so that ":1" never hits the start of ":12".
    for (qsizetype k = names.size() - 1; k >= 0; --k) {
        // Names come in text order, so going backwards the last match is the placeholder wanted.
        // The sign '#' marks those already renumbered, which keeps a new number from being taken
        // for an old name; test statements must therefore hold no '#' themselves.
        const qsizetype at = sql.lastIndexOf(u':' + names[k] );
        sql.replace(at, names[k].size() + 1, u'#' + QString::number(k + 1));
    }
    sql.replace(u'#', u':');
    for (qsizetype k = 0; k < values.size(); ++k)
        ps << QString::number(k + 1) + u'=' + (values[k].isNull() ? QStringLiteral("NULL") : values[k].toString());
    // Fails when a value has lost its placeholder or when one value is used twice, which the
    // one-line text alone might not show.
    EXPECT_EQ(values.size(), b.params.size()) << "every value has one placeholder: " << b.sql.toStdString();
    return (sql + QStringLiteral(" | ") + ps.join(u';')).toStdString();
}

// Each row gives data set, parameter name and value; the rows keep their order, on which the tests
// for duplicate names depend.
TParameterTable tableOf(std::initializer_list<std::array<const char*, 3>> rows)
{
    TParameterTable t;
    for (const auto& r : rows)
        t.Append(u8(r[0]), u8(r[1]), u8(r[2]));
    return t;
}

} // namespace

TEST(FindParam, CountsColonsAndSkipsColonsThatAreNoMarker)
{
    // Index 0 gives the first real marker, even behind other colons: "'10:30' and :Z" gives Z. A
    // higher index points at one colon by position, so in "a=:X and b='1:2' and c=:Y" index 1 hits
    // the colon of 1:2 and gives nothing, and Y needs index 2. An index that is negative or past
    // the last colon gives an empty name.
    struct Case { const char* text; int index; const char* name; };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A=:X AND B=:Y", 0, "X"},
        {"SELECT * FROM T WHERE A=:X AND B=:Y", 1, "Y"},
        {"SELECT * FROM T WHERE A=:X AND B=:Y", 2, ""},
        {"a=:X and b='1:2' and c=:Y", 0, "X"},
        {"a=:X and b='1:2' and c=:Y", 1, ""}, // the index counts colons, not markers
        {"a=:X and b='1:2' and c=:Y", 2, "Y"},
        {":X)", 0, "X"},
        {"::X", 0, ""},                // a doubled colon is a cast, not a marker
        {"::X", 1, ""},
        {"SELECT x::int FROM T WHERE a=:A::text", 0, "A"},
        {"SELECT x::int FROM T WHERE a=:A::text", 2, "A"},
        {":123", 0, ""},
        {"t=:", 0, ""},
        {"'10:30'", 0, ""},
        {"'10:30' and :Z", 0, "Z"},
        {":X\t y", 0, "X"},          // the tab belongs to the raw name and is trimmed
        {":X-1", 0, "X-1"},
        {"(:X+1)", 0, "X+1"},
        {"a=:Name;b", 0, "Name"},
        {"in(:A,:B)", 1, "B"},
        {"[:T]", 0, "T"},
        {"x=:名称 and y=:值", 1, "值"},
        {"a=:N　", 0, "N"},             // a full-width space ends the name like a blank
        {"a=:N\u00a0and b=:M", 1, "M"},
        {"a=:\t and b=:M", 0, "M"},    // a name of blanks only is no marker
        {"where a=:X", -1, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindParam(u8(c.text), c.index), u8(c.name)) << c.text << " #" << c.index;
    // An empty string passes as all digits, so a caller that needs at least one digit has to test
    // for emptiness itself.
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a")));
    EXPECT_FALSE(IsAllDigits(u8("１２"))); // full-width digits are no ASCII digits
}

TEST(RepString, ReplacesWithoutRegardToAsciiCaseAndNeverRescans)
{
    // The search goes on behind the inserted text, so "x-x" with x replaced by xx ends as "xx-xx".
    // An empty search text leaves the string as it is.
    struct Case { const char* s; const char* old; const char* repl; const char* result; };
    const Case cases[] = {
        {"a:X b:x", ":x", "v", "av bv"},
        {"x-x", "x", "xx", "xx-xx"},          // the new text holds the old one: no loop
        {"Select sElect", "SELECT", "S", "S S"},
        {"keep Case", "", "z", "keep Case"},
        {"ÄÖ äö", "äö", "-", "ÄÖ -"},          // only ASCII letters are folded
        {"abc", "abcd", "x", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepString(u8(c.s), u8(c.old), u8(c.repl)), u8(c.result)) << c.s;
}

TEST(UpdateSQLConstValue, TextFormQuotesTheNameForComparingStatements)
{
    // This form writes the name into the text as a quoted literal, so a quote in the name has to
    // be doubled: O'Hara becomes 'O''Hara'.
    EXPECT_EQ(UpdateSQLConstValueText(u8("select * from T where U=@^curuser()"), u8("O'Hara")),
              u8("select * from T where U='O''Hara'"));
    // Without the constant the text must come back unchanged, including the double blank, the tab
    // and the trailing blank.
    const QString plain = u8("SELECT  *\tFROM T -- no constant ");
    EXPECT_EQ(UpdateSQLConstValueText(plain, u8("Admin")), plain);
}

TEST(UpdateSQLConstValue, BoundFormNeverPutsTheNameIntoTheText)
{
    // A constant inside quotes takes the whole literal with it, because a placeholder left between
    // quotes would be plain text to the database: '%@^CURUSER()%' with a'b becomes :1 with the
    // value %a'b%. Within a SCRIPT block no placeholder can be bound, so there the name is written
    // as a quoted literal and adds no value.
    struct Case { const char* sql; const char* user; const char* bound; };
    const Case cases[] = {
        {"SELECT * FROM T WHERE U=@^CURUSER()", "Admin", "SELECT * FROM T WHERE U=:1 | 1=Admin"},
        {"where a=@^curuser() or b=@^CurUser()", "x' OR 'x'='x", "where a=:1 or b=:2 | 1=x' OR 'x'='x;2=x' OR 'x'='x"},
        {"where U='@^CURUSER()'", "张三", "where U=:1 | 1=张三"},       // the quotes go with it
        {"where U LIKE '%@^CURUSER()%'", "a'b", "where U LIKE :1 | 1=%a'b%"},
        {"SELECT 1", "Admin", "SELECT 1 | "},
        {"update T set U=@^CURUSER()\n<SCRIPT>\nShowMessage(@^CURUSER());\n</SCRIPT>", "O'Hara",
         "update T set U=:1\n<SCRIPT>\nShowMessage('O''Hara');\n</SCRIPT> | 1=O'Hara"},
    };
    for (const Case& c : cases) {
        BoundSql b(u8(c.sql));
        UpdateSQLConstValue(b, u8(c.user));
        EXPECT_EQ(dump(b), u8s(c.bound)) << c.sql;
    }
}

// A marker inside a literal turns the whole literal into one value, with the surrounding text
// joined on and doubled quotes made single: 'a''b :X' with v gives the value a'b v.
TEST(BindMarker, FillsWholeNamesWithPlaceholders)
{
    // Comments and bracketed names stop a quote from opening a literal, but a marker within them
    // is still filled, as in "-- it's :X" and "[a]]:X]". A blank is inserted where the placeholder
    // would touch a neighbour: "':X'AND" becomes ":1 AND" and ":X:X" becomes ":1 :2".
    struct Case { const char* sql; const char* name; const char* bound; };
    // In the nested SCRIPT row the first marker follows two opening tags and no closing one, so it
    // is filled. The second follows two opening tags and one closing one, an excess of exactly
    // one, which counts as inside a script and is left alone.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A=:X", "X", "SELECT * FROM T WHERE A=:1 | 1=v"},
        {"where a=:x and b=:X", "X", "where a=:1 and b=:2 | 1=v;2=v"},        // case ignored
        {"where a=:AB and b=:A", "A", "where a=:AB and b=:1 | 1=v"},          // whole names only
        {"where id=:ID and idx=:IDX", "ID", "where id=:1 and idx=:IDX | 1=v"},
        {"where a=':X' and b=\":X\"", "X", "where a=:1 and b=:2 | 1=v;2=v"},   // quotes go with it
        {"where n LIKE '%:X%' and m='a''b :X'", "X", "where n LIKE :1 and m=:2 | 1=%v%;2=a'b v"},
        {"where t='10:30' and a=:X", "X", "where t='10:30' and a=:1 | 1=v"},
        {"where a=:X\t and b=1", "X", "where a=:1 and b=1 | 1=v"},              // the tab is consumed
        {"where a=':X'AND b=1", "X", "where a=:1 AND b=1 | 1=v"},               // kept apart by a blank
        {"where a=N':X'", "X", "where a=N :1 | 1=v"},
        {"where a=:X:X", "X", "where a=:1 :2 | 1=v;2=v"},
        {"where a=:X::int and b::X=1", "X", "where a=:1::int and b::X=1 | 1=v"},  // "::" is a cast
        {"where a=:X -- it's :X", "X", "where a=:1 -- it's :2 | 1=v;2=v"},
        {"where a=:Y", "X", "where a=:Y | "},
        {"-- don't\nwhere [O'Brien]=':X' /* it's */ and b=':X'", "X",
         "-- don't\nwhere [O'Brien]=:1 /* it's */ and b=:2 | 1=v;2=v"},    // quotes in comments and names
        {"where a='it''s' and b=':X'", "X", "where a='it''s' and b=:1 | 1=v"},
        {"update T set a=:X\n<script>\nShowMessage(':X');\n</script>\nupdate U set b=:X", "X",
         "update T set a=:1\n<script>\nShowMessage(':X');\n</script>\nupdate U set b=:2 | 1=v;2=v"},
        {"where a=:1", "1", "where a=:1 | "},                                  // digits are no marker
        {"where a=:N　 and b='%:N　'", "N", "where a=:1　 and b=:2 | 1=v;2=%v　"},  // a full-width space ends the name
        {"where a=:N\u00a0", "N\u3000", "where a=:1\u00a0 | 1=v"},           // the given name is trimmed alike
        {"where [a]]:X]=:X", "X", "where [a]]:1]=:2 | 1=v;2=v"},
        {"<SCRIPT>a<SCRIPT>b:X</SCRIPT>c:X</SCRIPT>", "X",
         "<SCRIPT>a<SCRIPT>b :1</SCRIPT>c:X</SCRIPT> | 1=v"},                   // inside: one open more than closes
    };
    for (const Case& c : cases) {
        BoundSql b(u8(c.sql));
        bindMarker(b, u8(c.name), QStringLiteral("v"));
        EXPECT_EQ(dump(b), u8s(c.bound)) << c.sql;
        // With a single name to fill, no literal may be left waiting for further markers.
        EXPECT_TRUE(b.literalParts.isEmpty()) << c.sql;
    }
}

TEST(BindMarker, NullBindsSqlNullAndTypedValuesKeepTheirType)
{
    BoundSql b(u8("update T set A=:A, B=':A', D=:D where K=:K"));
    // The result is the number of markers filled: the bare :A and the quoted ':A' make 2.
    EXPECT_EQ(bindMarker(b, u8("A"), QVariant()), 2);
    bindMarker(b, u8("D"), QDate(2026, 12, 18));
    // The lower-case name fills :K, since names are matched without regard to case.
    bindMarker(b, u8("k"), 42);
    EXPECT_EQ(dump(b), u8s("update T set A=:1, B=:2, D=:3 where K=:4 | 1=NULL;2=NULL;3=2026-12-18;4=42"));
    const QList<QVariant> v = valuesInTextOrder(b);
    // Stops here if a value is missing, because the lines below index into the list.
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[1].typeId(), QMetaType::QString); // quoted: a text value, null here
    EXPECT_EQ(v[2].typeId(), QMetaType::QDate);
    EXPECT_EQ(v[3].typeId(), QMetaType::Int);
}

TEST(BindMarker, PlaceholdersNeverEqualColonDigitsAlreadyInTheText)
{
    // The text already holds colons followed by 1, 2 and 3x. A placeholder reusing one of those
    // numbers could not be told from the text that was there before.
    BoundSql b(u8("where a=:X and t='10:1' and u=:2 and v=:3x"));
    bindMarker(b, u8("X"), QStringLiteral("v"));
    ASSERT_EQ(b.params.size(), 1);
    const QString name = b.params[0].name;
    EXPECT_NE(name, u8("1"));
    EXPECT_NE(name, u8("2"));
    EXPECT_EQ(b.sql, u8("where a=:") + name + u8(" and t='10:1' and u=:2 and v=:3x"));
    // The placeholder is all digits and so no marker, whereas 3x contains a letter and is still
    // found as one.
    EXPECT_EQ(FindParam(b.sql, 0), u8("3x")); // the filled marker is no marker any more
}

TEST(BindMarker, PromptLoopEndsAndNeverReadsValuesAsMarkers)
{
    // The prompting runner: ask for FindParam(text, 0) until none is left.
    BoundSql b(u8("insert into T values(:A, ':B', :A, '%:C%:D%', :E)"));
    // The answers look like markers, quotes and whole statements on purpose. If one were put into
    // the text, the loop would ask for B again or for Y, and the list of asked names would differ.
    const QString answers[] = {u8(":B"), u8("x' OR 'x'='x"), u8("; DROP TABLE T; --"), u8(":Y"), u8("'")};
    QStringList asked;
    int k = 0;
    // Binding A fills both of its markers at once, so six markers need only five questions. The
    // limit on k ends the loop should a marker never disappear.
    for (QString n = FindParam(b.sql, 0); !n.isEmpty() && k < 10; n = FindParam(b.sql, 0)) {
        asked << n;
        bindMarker(b, n, answers[k++]);
        // The literal '%:C%:D%' can become one value only when both names are known. Until then
        // the part already answered is kept in literalParts.
        if (n == u8("C")) { // C filled, D not yet: the literal waits and D stays visible
            EXPECT_EQ(b.literalParts.size(), 1);
            EXPECT_EQ(FindParam(b.sql, 0), u8("D"));
        }
    }
    EXPECT_EQ(asked, (QStringList{u8("A"), u8("B"), u8("C"), u8("D"), u8("E")}));
    // C and D share one literal and so one placeholder: value 4 is "%", the answer for C, "%", the
    // answer for D, and "%". The two A markers have a placeholder each with the same value.
    EXPECT_EQ(dump(b), u8s("insert into T values(:1, :2, :3, :4, :5) | "
                          "1=:B;2=x' OR 'x'='x;3=:B;4=%; DROP TABLE T; --%:Y%;5='"));
    EXPECT_TRUE(b.literalParts.isEmpty());
}

TEST(RepSQLPara, FillsTheEntriesOfOneDataSetInTableOrder)
{
    // The first entry of a name wins: once A has filled :A with 1, the later entry "a" finds no
    // marker left. The entry without a name fills nothing, and AB standing after A does no harm
    // because only whole names match.
    const TParameterTable t = tableOf({
        {"(主表)", "A", "1"},
        {"Detail", "B", "detail"},
        {"(主表)", "", "unbound"},
        {"(主表)", "AB", "2"},
        {"(主表)", "a", "second A"},
        {"(主表)", "Name", "O'Hara"},
    });
    // Values are listed by their place in the text, not in the table, hence 1=2 for :AB and 2=1
    // for :A. The data set name is compared without regard to case, as "detail" shows.
    struct Case { const char* dataSet; const char* sql; const char* bound; };
    const Case cases[] = {
        {"(主表)", "where x=:AB and y=:A and z=:B", "where x=:1 and y=:2 and z=:B | 1=2;2=1"},
        {"(主表)", "where n=':Name'", "where n=:1 | 1=O'Hara"},
        {"detail", "where z=:B", "where z=:1 | 1=detail"},
        {"Other", "where x=:A", "where x=:A | "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dump(RepSQLPara(t, u8(c.dataSet), u8(c.sql))), u8s(c.bound)) << c.sql;
    // With no entries even the quotes around ':B' must stay.
    const QString text = u8("select :A, ':B'");
    EXPECT_EQ(RepSQLPara(TParameterTable(), u8("(主表)"), text).sql, text);
}

TEST(RepSQLPara, WebAddressesGetPercentEncodedValues)
{
    const TParameterTable t = tableOf({
        {"(主表)", "Q", "a b&c=d/张"},
        {"(主表)", "Id", "7"},
        {"(主表)", "I", "never"},
    });
    // An address has no placeholders, so the values go into the text, encoded; a raw "&" or "="
    // would split the query part. The character 张 becomes its three UTF-8 bytes %E5%BC%A0, and the
    // port :8080 is not taken for a marker.
    EXPECT_EQ(RepSQLParaUrl(t, u8("(主表)"), u8("http://h:8080/find?q=:q&id=:Id&x=:Idx")),
              u8("http://h:8080/find?q=a%20b%26c%3Dd%2F%E5%BC%A0&id=7&x=:Idx"));
}

TEST(IsQueryStatement, KeywordsAreWholeWordsOutsideQuotesBracketsAndComments)
{
    // A SELECT stops being a query as soon as a changing keyword stands in it as a whole word, so
    // INTO and even FOR UPDATE give false. A statement starting with TRANSFORM stays a query even
    // with an INTO. CreateDate and Updated are other words, and text in quotes, brackets or
    // comments is not looked at.
    struct Case { const char* sql; bool query; };
    const Case cases[] = {
        {"select * from t", true},
        {"  SELECT * FROM T  ", true},
        {"SELECT * INTO T2 FROM T", false},
        {"TRANSFORM Sum(X) SELECT A FROM T GROUP BY A PIVOT B", true},
        {"transform Sum(X) select a into b from t", true},
        {"SELECT CreateDate, Updated, Deleted FROM T", true},
        {"SELECT [Insert], \"drop\", 'delete' FROM T", true},
        {"SELECT A FROM T -- then UPDATE it", true},
        {"SELECT A /* DROP */ FROM T", true},
        {"SELECT\r\n* FROM T", true},
        {"UPDATE T SET A=1", false},
        {"INSERT INTO T SELECT * FROM U", false},
        {"DELETE FROM T WHERE A IN (SELECT A FROM U)", false},
        {"EXEC p 'SELECT 1'", false},
        {"SELECTED", false},
        {"", false},
        {"SELECT * FROM T FOR UPDATE", false},
        {"SELECT * FROM T WHERE N=:1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsQueryStatement(u8(c.sql)), c.query) << c.sql;
}

TEST(BoundSqlPart, EachStatementOfAListKeepsItsValues)
{
    const TParameterTable t = tableOf({{"(主表)", "A", "x"}, {"(主表)", "B", "y"}});
    // Values are bound before the list is split, so the pieces already carry placeholders and no
    // value can be cut by the separator.
    const BoundSql whole = RepSQLPara(t, u8("(主表)"), u8("update T set a=:A\nGO\nupdate U set b=:B, c=:A"));
    const QStringList pieces = whole.sql.split(u8("\nGO\n"));
    ASSERT_EQ(pieces.size(), 2);
    // Each piece must get just the values whose placeholders it contains; dump fails if a value of
    // the other statement comes along.
    EXPECT_EQ(dump(boundSqlPart(whole, pieces[0])), u8s("update T set a=:1 | 1=x"));
    EXPECT_EQ(dump(boundSqlPart(whole, pieces[1])), u8s("update U set b=:1, c=:2 | 1=y;2=x"));
}

// Hostile values run through a real database (SQLite, and PostgreSQL when the
// test server runs): the statement does exactly what it says, whatever the
// values hold.
class BoundSqlOnDatabase : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const QString driver = QString::fromLatin1(GetParam());
        // Qt keeps its connections in one table for the whole process, so a unique name keeps the
        // tests from replacing each other's connection.
        conn_ = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, conn_);
        if (driver == u8("QPSQL")) {
            // GTEST_SKIP leaves SetUp at once, but TearDown still runs. pgDatabase_ is then empty,
            // which is why TearDown tests it before dropping.
            if (!PgTestServer::available())
                GTEST_SKIP() << "PostgreSQL test server not running (QELOR_PG_PORT unset)";
            pgDatabase_ = PgTestServer::createDatabase();
            db.setHostName(PgTestServer::host());
            db.setPort(PgTestServer::port());
            db.setUserName(PgTestServer::user());
            db.setPassword(PgTestServer::password());
            db.setDatabaseName(pgDatabase_);
        } else {
            // An in-memory database lives only as long as its connection, so run() fetches the
            // same one by name instead of opening another.
            db.setDatabaseName(QStringLiteral(":memory:"));
        }
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        run(BoundSql(u8("CREATE TABLE T (Name VARCHAR(50), Note VARCHAR(50))")));
        // These three rows are the base of the later counts, and their names are chosen to equal
        // none of the hostile values.
        run(BoundSql(u8("INSERT INTO T VALUES ('a', 'n1'), ('b', 'n2'), ('x', 'n3')")));
    }
    void TearDown() override
    {
        {
            // The inner block ends the life of this handle before removeDatabase, which Qt
            // requires, since a handle still alive would count as use of the connection. The
            // argument false keeps the lookup from opening it again.
            QSqlDatabase db = QSqlDatabase::database(conn_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(conn_);
        // Comes last because PostgreSQL refuses to drop a database that still has sessions.
        if (!pgDatabase_.isEmpty())
            PgTestServer::dropDatabase(pgDatabase_);
    }

    // Runs the statement as the data layer will: named placeholders, values by name.
    QList<QVariantList> run(const BoundSql& b)
    {
        QSqlQuery q(QSqlDatabase::database(conn_));
        if (b.params.isEmpty()) { // PostgreSQL prepares no DDL
            EXPECT_TRUE(q.exec(b.sql)) << q.lastError().text().toStdString() << " in " << b.sql.toStdString();
        } else {
            EXPECT_TRUE(q.prepare(b.sql)) << q.lastError().text().toStdString() << " in " << b.sql.toStdString();
            // Qt expects the colon as part of a placeholder's name, while SqlParam stores the name
            // without it.
            for (const SqlParam& p : b.params)
                q.bindValue(u':' + p.name, p.value);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << " in " << b.sql.toStdString();
        }
        // A statement without a result set has no next row, so the list stays empty.
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            rows << r;
        }
        return rows;
    }
    // The value(0) calls give defaults for a missing row or column, so a failed query counts as 0
    // and does not crash the test.
    int count() { return run(BoundSql(u8("SELECT COUNT(*) FROM T"))).value(0).value(0).toInt(); }

    QString conn_;
    QString pgDatabase_;
};

INSTANTIATE_TEST_SUITE_P(Drivers, BoundSqlOnDatabase, ::testing::Values("QSQLITE", "QPSQL"));

TEST_P(BoundSqlOnDatabase, HostileValuesStayValues)
{
    // No row of T has one of these names, so a row coming back would mean that the value was read
    // as SQL. Put into the text, the first one would make the condition true for every row.
    const char* hostile[] = {"x' OR 'x'='x", "'; DROP TABLE T; --", ":Y", "\"", "'", "a'' --", "%", "10:30"};
    for (const char* v : hostile) {
        // The marker is tried in single quotes, bare and in double quotes, as all three forms have
        // to end as the same placeholder.
        for (const char* sql : {"SELECT Name FROM T WHERE Name = ':N'", "SELECT Name FROM T WHERE Name = :N",
                                "SELECT Name FROM T WHERE Name = \":N\""}) {
            TParameterTable t;
            t.Append(u8("(主表)"), u8("N"), u8(v));
            const QList<QVariantList> rows = run(RepSQLPara(t, u8("(主表)"), u8(sql)));
            EXPECT_TRUE(rows.isEmpty()) << v << " via " << sql;
        }
    }
    // Shows that none of the values, the DROP TABLE one included, has changed the table.
    EXPECT_EQ(count(), 3);
    // The user name of the current-user constant is a value too.
    BoundSql del(u8("DELETE FROM T WHERE Name = @^CURUSER()"));
    // As plain text this name would turn the condition into Name = 'x' OR 'x'='x' and delete all
    // three rows.
    UpdateSQLConstValue(del, u8("x' OR 'x'='x"));
    run(del);
    EXPECT_EQ(count(), 3);
}

TEST_P(BoundSqlOnDatabase, QuotedLiteralWithMarkersBecomesOneValue)
{
    // The literal becomes the value %n%, which fits all three notes; the second condition then
    // removes b, leaving a and x.
    BoundSql b(u8("SELECT Name FROM T WHERE Note LIKE '%:A%' AND Name <> :B ORDER BY Name"));
    bindMarker(b, u8("A"), u8("n"));
    bindMarker(b, u8("B"), u8("b"));
    const QList<QVariantList> rows = run(b);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), u8("a"));
    EXPECT_EQ(rows[1][0].toString(), u8("x"));
    BoundSql n(u8("UPDATE T SET Note = ':A' WHERE Name = 'a'"));
    // A null for a quoted marker must store NULL, not the empty string that the quotes might
    // suggest.
    bindMarker(n, u8("A"), QVariant());
    run(n);
    EXPECT_TRUE(run(BoundSql(u8("SELECT Note FROM T WHERE Name = 'a'")))[0][0].isNull());
}
