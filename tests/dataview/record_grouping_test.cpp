// The logic of the record grouping window: the stored definition, the
// grouping statement, the group tree and the filter of a branch (checked on
// a real table: the filter must admit exactly the records of the group).
#include "dataview/record_grouping.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/db/row_store.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {
// One string serves as both the shown text and the raw value. Cases where the two differ, such as
// the times below, build their cell by hand.
GroupCell cell(const char* text) { return {QString::fromUtf8(text), QString::fromUtf8(text), false}; }
// The text stays empty here, so the "(空值)" in the expected shapes comes from BuildGroupTree and
// not from the input.
GroupCell nullCell() { return {QString(), QVariant(), true}; }

// The tree as text: "A(1,2),B(1)".
QString shape(const std::vector<GroupNode>& nodes)
{
    // A leaf writes only its text and a parent adds its children in parentheses, so a parent with
    // empty text reads "(1)". Siblings are not sorted, because their order is part of what the
    // tree cases check.
    QStringList parts;
    for (const GroupNode& n : nodes)
        parts << (n.children.empty() ? n.text : n.text + QLatin1Char('(') + shape(n.children) + QLatin1Char(')'));
    return parts.join(QLatin1Char(','));
}
}  // namespace

// Leading white space and letter case do not matter, but white space must follow the word.
// "SELECT" alone therefore counts as a field list, just as "SelectDate" does.
TEST(RecordGrouping, DefinitionIsStatementOnlyWhenItBeginsWithSelectAndABlank)
{
    struct Case { const char* text; bool statement; };
    const Case cases[] = {
        {"SELECT Region FROM Sales", true},
        {"  select Region from Sales", true},
        {"\r\nSeLeCt\tRegion\nFROM Sales", true},
        {"Region\r\nGrade\r\n", false},
        {"SELECTED", false},          // a field named so
        {"SelectDate\r\nRegion", false},
        {"SELECT", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGroupingStatement(QString::fromUtf8(c.text)), c.statement) << c.text;
}

TEST(RecordGrouping, FieldListLinesRoundTrip)
{
    // Both CRLF and LF end a line, and blank lines give no field. A blank inside a line belongs to
    // the name, as in "sale date".
    EXPECT_EQ(GroupingFieldList(QStringLiteral("Region\r\nGrade\r\n")), QStringList({"Region", "Grade"}));
    EXPECT_EQ(GroupingFieldList(QStringLiteral("Region\n\n  \nsale date")), QStringList({"Region", "sale date"}));
    const QStringList fields{"Region", "单 价"};
    // The writer ends each line with CRLF, the last one included, and the reader must not turn
    // that final line end into an empty field.
    EXPECT_EQ(GroupingFieldListText(fields), QStringLiteral("Region\r\n单 价\r\n"));
    EXPECT_EQ(GroupingFieldList(GroupingFieldListText(fields)), fields);
}

TEST(RecordGrouping, StatementBracketsNamesAndDropsSemicolonsOnlyInCode)
{
    // The semicolon has to go because the statement becomes a subquery, where it would end the
    // text before the closing parenthesis.
    EXPECT_EQ(GroupingStatement(QStringLiteral("SELECT * FROM Sales;"), {"Region", "Grade"}),
              QStringLiteral("Select [Region],[Grade] From (SELECT * FROM Sales\n) A  Group by [Region],[Grade]"
                             " Order by [Region],[Grade]"));
    // A name with a blank or a "]"; semicolons in quotes, brackets and
    // comments stay; a trailing line comment cannot swallow the ")".
    const QString sql = GroupingStatement(
        QStringLiteral("SELECT * FROM [a;b] WHERE Buyer <> 'x;y' AND \"c;d\" = 1; -- end;"), {"sale date", "a]b"});
    // Of the five semicolons only the one after "= 1" is dropped. The line break before ")" ends
    // the "-- end;" comment, and the "]" in a name is doubled in all three lists.
    EXPECT_EQ(sql, QStringLiteral("Select [sale date],[a]]b] From (SELECT * FROM [a;b] WHERE Buyer <> 'x;y' AND "
                                  "\"c;d\" = 1 -- end;\n) A  Group by [sale date],[a]]b] Order by [sale date],[a]]b]"));
}

// A row shares the nodes of the row before it as long as its leading cells match, and its last
// cell adds a leaf. In the three-level case the row A,2,x reuses A but opens a new 2, since the
// last child of A is 1.
TEST(RecordGrouping, TreeFollowsOrderedRows)
{
    struct Case {
        const char* name;
        std::vector<GroupRow> rows;
        const char* shape;
    };
    const Case cases[] = {
        {"two levels", {{cell("A"), cell("1")}, {cell("A"), cell("2")}, {cell("B"), cell("1")}}, "A(1,2),B(1)"},
        {"three levels share prefixes",
         {{cell("A"), cell("1"), cell("x")}, {cell("A"), cell("1"), cell("y")}, {cell("A"), cell("2"), cell("x")},
          {cell("B"), cell("2"), cell("x")}},
         "A(1(x,y),2(x)),B(2(x))"},
        {"NULL at both levels",
         {{nullCell(), nullCell()}, {nullCell(), cell("1")}, {cell("A"), nullCell()}},
         "(空值)((空值),1),A((空值))"},
        // A text that reads like the NULL node is a value of its own.
        {"text like the NULL node", {{nullCell(), cell("1")}, {cell("(空值)"), cell("1")}}, "(空值)(1),(空值)(1)"},
        {"empty text is no NULL", {{cell(""), cell("1")}, {nullCell(), cell("1")}}, "(1),(空值)(1)"},
        // A duplicate row of a statement adds a second leaf.
        {"duplicate row", {{cell("A"), cell("1")}, {cell("A"), cell("1")}}, "A(1,1)"},
        {"one level", {{cell("A")}, {cell("A")}, {cell("B")}}, "A,A,B"},
        // Values that show alike but differ (milliseconds of a date-time)
        // are groups of their own, so each branch filters its own records.
        {"same text, other value",
         {{{QStringLiteral("10:00"), QTime(10, 0), false}, cell("x")},
          {{QStringLiteral("10:00"), QTime(10, 0, 0, 5), false}, cell("y")}},
         "10:00(x),10:00(y)"},
        // Unordered rows are taken as they come: only the last branch is searched.
        {"unordered", {{cell("A"), cell("1")}, {cell("B"), cell("1")}, {cell("A"), cell("2")}}, "A(1),B(1),A(2)"},
        {"no rows", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(BuildGroupTree(c.rows)), QString::fromUtf8(c.shape));
    }
    // Nodes keep the value as read and whether it was NULL.
    const std::vector<GroupNode> t = BuildGroupTree({{nullCell(), {QStringLiteral("1"), 1, false}}});
    // An ASSERT, since indexing an empty vector below would be undefined.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0].isNull);
    EXPECT_FALSE(t[0].value.isValid());
    ASSERT_EQ(t[0].children.size(), 1u);
    // The leaf holds the integer 1 beside its text "1"; the filter is built from the value, not
    // from what the tree shows.
    EXPECT_EQ(t[0].children[0].value, QVariant(1));
}

TEST(RecordGrouping, FilterTextsOfBranches)
{
    struct Case {
        const char* name;
        std::vector<GroupCondition> branch;
        const char* filter;
    };
    // Names stay bare unless they need brackets, numbers are unquoted, and dates and booleans are
    // quoted like text. The float is written with 17 significant digits, enough to read back the
    // same double.
    const Case cases[] = {
        {"text", {{"Region", ftWideString, QStringLiteral("A"), false}}, "Region = 'A'"},
        {"apostrophe doubled", {{"Buyer", ftWideString, QStringLiteral("O'Hara"), false}}, "Buyer = 'O''Hara'"},
        {"number text of a text field stays text", {{"Code", ftWideString, QStringLiteral("007"), false}}, "Code = '007'"},
        {"integer bare", {{"Grade", ftInteger, 2, false}}, "Grade = 2"},
        {"negative float exact", {{"Price", ftFloat, -0.1, false}}, "Price = -0.10000000000000001"},
        {"NULL first level", {{"Region", ftWideString, QVariant(), true}}, "Region = null"},
        {"NULL second level",
         {{"Region", ftWideString, QStringLiteral("A"), false}, {"Grade", ftInteger, QVariant(), true}},
         "Region = 'A' and Grade = null"},
        {"date-time with milliseconds",
         {{"Sold", ftDateTime, QDateTime(QDate(2024, 1, 2), QTime(10, 0, 0, 123)), false}},
         "Sold = '2024-01-02 10:00:00.123'"},
        {"date", {{"Day", ftDate, QDate(2024, 3, 4), false}}, "Day = '2024-03-04'"},
        {"boolean", {{"Done", ftBoolean, true, false}}, "Done = 'True'"},
        {"name with a blank", {{"sale date", ftWideString, QStringLiteral("x"), false}}, "[sale date] = 'x'"},
        {"a quote cannot add a condition",
         {{"Buyer", ftWideString, QStringLiteral("x' or Region<>'"), false}},
         "Buyer = 'x'' or Region<>'''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString filter = GroupBranchFilter(c.branch);
        EXPECT_EQ(filter, QString::fromUtf8(c.filter));
        // Every text parses back into one condition per level.
        const FilterNode parsed = ParseFilter(filter);
        // A single condition parses to a plain node without an And around it, so it is counted as
        // one. "Region = 'A' and Grade = null" gives an And with two children for its two levels.
        EXPECT_EQ(parsed.kind == FilterNode::And ? parsed.children.size() : size_t(1), c.branch.size());
    }
    // GroupingStatement doubles a "]" in a name, but the filter refuses such a name with an
    // exception.
    EXPECT_THROW(GroupBranchFilter({{"a]b", ftWideString, QStringLiteral("x"), false}}), EDatabaseError);
}

// The branch filters on a table: each group's filter admits exactly its rows.
TEST(RecordGrouping, BranchFilterAdmitsExactlyTheGroupsRecords)
{
    // Declared first and so destroyed last, after the connection and the queries that use the
    // library file in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.Qel"));
    CreateEmptyLibrary(path);
    TADOConnection conn;
    conn.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    conn.Open();
    conn.Execute(QStringLiteral("CREATE TABLE S (ID int PRIMARY KEY, Buyer varchar(50), Price float, Sold datetime, "
                                "[sale day] varchar(20))"));
    struct Row { int id; QVariant buyer; QVariant price; QVariant sold; QVariant day; };
    const QDateTime t0(QDate(2024, 1, 2), QTime(10, 0, 0, 0));
    // The values are near misses on purpose: 0.30000000000000004 beside 0.3, times 123 ms apart,
    // and "O'Hara" beside "o'hara x". Each column also has a value shared by several rows, and all
    // but Price hold a NULL.
    const Row rows[] = {
        {1, QStringLiteral("O'Hara"), 0.1, t0.addMSecs(123), QStringLiteral("Mon")},
        {2, QStringLiteral("o'hara x"), 0.1, t0, QStringLiteral("Mon")},
        {3, QStringLiteral("Smith"), 0.30000000000000004, t0.addMSecs(123), QVariant()},
        {4, QVariant(), 0.3, t0.addSecs(1), QStringLiteral("Tue")},
        {5, QStringLiteral("O'Hara"), -2.5, QVariant(), QStringLiteral("Mon")},
    };
    for (const Row& r : rows)
        conn.Execute(QStringLiteral("INSERT INTO S VALUES (:I,:B,:P,:D,:Y)"),
                     {{"I", r.id}, {"B", r.buyer}, {"P", r.price}, {"D", r.sold}, {"Y", r.day}});
    TADOQuery doc;
    doc.setConnection(&conn);
    doc.SQL.setText(QStringLiteral("SELECT * FROM S"));
    doc.Open();

    for (const QString field : {"Buyer", "Price", "Sold", "sale day"}) {
        SCOPED_TRACE(field.toStdString());
        TADOQuery g;
        g.setConnection(&conn);
        // The groups come from a query of their own over the text of doc's statement, so filtering
        // doc inside the loop does not disturb the walk through them.
        g.SQL.setText(GroupingStatement(doc.SQL.Text(), {field}));
        g.Open();
        int groups = 0;
        for (g.First(); !g.Eof(); g.Next(), ++groups) {
            TField* v = g.Fields[0];
            // The value comes from the grouping result but the type from doc, whose records the
            // filter is matched against. The conversion below brings the value to that type.
            GroupCondition c{field, doc.FieldByName(field)->DataType(), v->AsVariant(), v->IsNull()};
            // The expected rows: the same value (NULL with NULL), compared
            // as values of the field's type, milliseconds included.
            bool ok = false;
            const QVariant want = qdb::coerceToFieldType(c.value, c.fieldType, &ok);
            // Only a NULL group may fail to convert; its converted value is not used in the
            // comparison.
            ASSERT_TRUE(ok || c.isNull);
            std::set<int> expected;
            for (doc.First(); !doc.Eof(); doc.Next()) {
                TField* f = doc.FieldByName(field);
                // A NULL record belongs only to the NULL group, and a record with a value never
                // does. For Buyer "O'Hara" this collects the IDs 1 and 5.
                if (f->IsNull() ? c.isNull : !c.isNull && f->AsVariant() == want)
                    expected.insert(doc.FieldByName("ID")->AsInteger());
            }
            // A group comes from at least one record. Without this check, a filter that admits
            // nothing could pass by matching an empty expectation.
            ASSERT_FALSE(expected.empty()) << v->AsString().toStdString();
            doc.setFilter(GroupBranchFilter({c}));
            doc.setFiltered(true);
            std::set<int> got;
            for (doc.First(); !doc.Eof(); doc.Next())
                got.insert(doc.FieldByName("ID")->AsInteger());
            // Comparing whole sets catches a record the filter misses as well as one it wrongly
            // admits.
            EXPECT_EQ(got, expected) << doc.Filter().toStdString();
            // The filter must be off before the next group, or the scan for the expected rows
            // would see only this group's records.
            doc.setFiltered(false);
        }
        // "sale day" has three groups (Mon, Tue and NULL) and the other fields have four. The
        // bound also fails the test if the loop never ran.
        EXPECT_GE(groups, 3);
    }
}
