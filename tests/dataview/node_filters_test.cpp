// The logic behind sorting, record and field filters, quick filters and field
// calculators: the sort toggle, the stored line lists, the filter texts the
// quick filter bar writes and the SQL the calculators run.
#include "dataview/node_filters.h"
#include "core/node_memo.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {
// Turns a result into UTF-8 bytes, so it can be compared with the narrow literals of the case
// tables and a failed check prints readable Chinese text and arrows.
std::string s(const QString& t) { return t.toStdString(); }
}

// Replays series of title clicks. A first click on a field appends an ascending term at the end,
// and a further click flips that term where it stands, so the order of the sort keys stays. With
// "A ASC ,B DESC,C ASC " a click on B gives "A ASC ,B ASC ,C ASC ". The third click on one title
// goes back to ascending; no click removes a term.
TEST(SortToggle, TitleClicksToggleTermsAndMarks)
{
    // caption is the title before the click, with the mark an earlier click left on it; sort and
    // newCaption are the expected results.
    struct Click { const char* field; const char* caption; const char* sort; const char* newCaption; };
    struct Case { const char* name; const char* start; std::vector<Click> clicks; };
    const Case cases[] = {
        {"same title three times", "",
         {{"Name", "Name", "Name ASC ", "Name↑"}, {"Name", "Name↑", "Name DESC", "Name↓"},
          {"Name", "Name↓", "Name ASC ", "Name↑"}}},
        {"A, then B, then A again", "",
         {{"A", "甲", "A ASC ", "甲↑"}, {"B", "乙", "A ASC ,B ASC ", "乙↑"}, {"A", "甲↑", "A DESC,B ASC ", "甲↓"},
          {"B", "乙↑", "A DESC,B DESC", "乙↓"}, {"A", "甲↓", "A ASC ,B DESC", "甲↑"}}},
        // Terms are found by their exact field name: ID is not CustID.
        {"name inside a sorted name", "CustID ASC ",
         {{"ID", "ID", "CustID ASC ,ID ASC ", "ID↑"}, {"ID", "ID↑", "CustID ASC ,ID DESC", "ID↓"}}},
        {"sorted name inside the clicked one", "ID DESC", {{"CustID", "客户", "ID DESC,CustID ASC ", "客户↑"}}},
        {"terms written without the trailing blank", "A ASC,B DESC", {{"A", "A", "A DESC,B DESC", "A↓"}}},
        {"descending term in the middle", "A ASC ,B DESC,C ASC ", {{"B", "B↓", "A ASC ,B ASC ,C ASC ", "B↑"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds the sort text across the clicks of one case; the captions come from the table
        // instead.
        QString sort = QString::fromUtf8(c.start);
        for (const Click& k : c.clicks) {
            const SortClickResult r = SortByTitleClick(sort, QString::fromUtf8(k.field), QString::fromUtf8(k.caption));
            EXPECT_EQ(s(r.sort), k.sort);
            EXPECT_EQ(s(r.caption), k.newCaption);
            // The next click must start from this result, or the series would test single clicks
            // on the starting text.
            sort = r.sort;
        }
    }
    // A mark is cut from the end of the caption, and a caption without one comes back unchanged.
    EXPECT_EQ(WithoutSortMark(QStringLiteral("数量↓")), QStringLiteral("数量"));
    EXPECT_EQ(WithoutSortMark(QStringLiteral("数量")), QStringLiteral("数量"));
}

TEST(NodeLineLists, NamedLinesFieldListsAndCalculators)
{
    const QString filters = QStringLiteral("多于2-Qty > 2\r\nnoDash\r\n多于2-Qty > 5\r\nA-B-C\r\n");
    // Four lines give four names: the line without a dash holds its place with an empty name and
    // the repeated name stays, so an index in this list is also a line number.
    EXPECT_EQ(NamedLineNames(filters), (QStringList{"多于2", "", "多于2", "A"}));
    // Lines without a dash are left out here, so these indexes no longer match the lines of the
    // memo.
    EXPECT_EQ(NamedLineNamesWithValue(filters), (QStringList{"多于2", "多于2", "A"}));
    EXPECT_EQ(NamedLineValue(filters, "多于2"), std::optional<QString>("Qty > 2"));  // the first line wins
    EXPECT_EQ(NamedLineValue(filters, "A"), std::optional<QString>("B-C"));          // split at the first "-"
    EXPECT_EQ(NamedLineValue(filters, "a"), std::nullopt);                           // names are case-sensitive
    EXPECT_EQ(NamedLineValue(filters, "noDash"), std::nullopt);
    // An empty memo has no line at all, so even the empty name finds nothing.
    EXPECT_EQ(NamedLineValue(QString(), ""), std::nullopt);

    // An item counts once a semicolon closes it: "Price" has none after it and is dropped, while
    // "Name;Qty;" yields both names and no empty third item.
    EXPECT_EQ(SemicolonListItems("Name;Qty;Price"), (QStringList{"Name", "Qty"}));
    EXPECT_EQ(SemicolonListItems("Name;Qty;"), (QStringList{"Name", "Qty"}));

    // Calculator lines split at "=" and are separated here by a bare line feed. The lookup returns
    // the whole assignment, unlike NamedLineValue, which returns just the part after the dash.
    const QString calculators = QStringLiteral("Total=Qty*Price\nQty=Qty+1\nTotal=0\n");
    EXPECT_EQ(FieldAssignNames(calculators), (QStringList{"Total", "Qty", "Total"}));
    EXPECT_EQ(FieldAssignLine(calculators, "Total"), std::optional<QString>("Total=Qty*Price"));
    EXPECT_EQ(FieldAssignLine(calculators, "total"), std::nullopt);
}

// Editing changes the first line that matches and leaves later lines of the same name alone. The
// rewritten memo is joined with CR LF and has no break at its end, even where the input used bare
// line feeds or ended in a break.
TEST(NodeLineLists, EditingNamedLinesAndCalculators)
{
    const QString filters = QStringLiteral("多于2-Qty > 2\r\nnoDash\r\n多于2-Qty > 5\r\n");
    struct SetCase { const char* name; const char* memo; const char* lineName; const char* text; const char* result; };
    // A filter must stay on one line, since a break inside its text would start another entry of
    // the memo. The CR LF pair in "x = 1\r\nAnd y = 2" becomes a single blank.
    const SetCase sets[] = {
        {"the first line of the name is replaced", "多于2-Qty > 2\r\nB-x\r\n多于2-Qty > 5", "多于2", "Qty > 9",
         "多于2-Qty > 9\r\nB-x\r\n多于2-Qty > 5"},
        {"a new name is appended", "A-1", "B", "2", "A-1\r\nB-2"},
        {"into an empty memo", "", "A", "", "A-"},
        {"line breaks of the text become blanks", "A-1", "B", "x = 1\r\nAnd y = 2", "A-1\r\nB-x = 1 And y = 2"},
        {"a line without a dash never matches", "A\r\nB-1", "A", "2", "A\r\nB-1\r\nA-2"},
    };
    for (const SetCase& c : sets)
        EXPECT_EQ(NamedLineSet(QString::fromUtf8(c.memo), QString::fromUtf8(c.lineName), QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.result))
            << c.name;

    // The second line of the same name survives, so a later lookup of that name would find "Qty >
    // 5".
    EXPECT_EQ(NamedLineDelete(filters, "多于2"), std::optional<QString>("noDash\r\n多于2-Qty > 5"));
    // Removing the last remaining line leaves a "Default-" entry with an empty value, not an empty
    // memo.
    EXPECT_EQ(NamedLineDelete("A-1", "A"), std::optional<QString>("Default-"));  // the only line
    EXPECT_EQ(NamedLineDelete("A-1", "a"), std::nullopt);
    // A name ends at the first dash, so a name that itself holds a dash cannot be found; nullopt
    // reports that nothing was deleted.
    EXPECT_EQ(NamedLineDelete("A-B-1", "A-B"), std::nullopt);  // its name is "A"
    EXPECT_EQ(NamedLineDelete("noDash", "noDash"), std::nullopt);

    struct AssignCase { const char* name; const char* memo; const char* field; const char* expression; const char* result; };
    // An expression of blanks counts as empty and takes the field's line away, so no "Total="
    // without a right side is left behind.
    const AssignCase assigns[] = {
        {"replaces the first line", "Total=1\nQty=2\nTotal=3", "Total", "Qty*Price", "Total=Qty*Price\r\nQty=2\r\nTotal=3"},
        {"appends a new field", "Total=1", "Qty", "Qty+1", "Total=1\r\nQty=Qty+1"},
        {"a blank expression deletes", "Total=1\nQty=2", "Total", "  ", "Qty=2"},
        {"a blank expression of a field without a line adds nothing", "Total=1", "Qty", "", "Total=1"},
    };
    for (const AssignCase& c : assigns)
        EXPECT_EQ(FieldAssignSet(QString::fromUtf8(c.memo), QString::fromUtf8(c.field), QString::fromUtf8(c.expression)),
                  QString::fromUtf8(c.result))
            << c.name;
}

// The field's type decides the quoting: string and date values are quoted, numeric fields take a
// bare number. Quotes inside a value are doubled, so "x' Or Name <> '" stays one literal and
// cannot add a condition. Parsing the text again proves this.
TEST(QuickFilter, ConditionTextsReadBackAsExactlyTheTypedValue)
{
    struct Case { const char* field; const char* op; const char* value; TFieldType type; const char* text; };
    const Case cases[] = {
        {"Name", "=", "Apple", ftWideString, "Name = 'Apple'"},
        {"Name", "=", "O'Brien", ftWideString, "Name = 'O''Brien'"},
        {"Name", "=", "5", ftWideString, "Name = '5'"},  // a string field always takes quotes
        {"Name", "<>", "x' Or Name <> '", ftString, "Name <> 'x'' Or Name <> '''"},
        {"Name", "Like", "A%", ftWideString, "Name Like 'A%'"},
        {"Qty", ">", "5", ftInteger, "Qty > 5"},
        {"Price", "<=", "-1.25", ftFloat, "Price <= -1.25"},
        {"Qty", "=", "1 Or 1=1", ftInteger, "Qty = '1 Or 1=1'"},  // not a number: text, never a condition
        {"Born", ">=", "2024-01-31", ftDateTime, "Born >= '2024-01-31'"},
        {"Unit Price", "<", "3", ftFloat, "[Unit Price] < 3"},
        {"名称", "=", "苹果", ftWideString, "名称 = '苹果'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QuickFilterCondition q{QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value), c.type};
        const QString text = QuickFilterText(q);
        EXPECT_EQ(s(text), c.text);
        // The filter parser reads one condition on the field with the typed value.
        const FilterNode node = ParseFilter(text);
        // A fatal check, because the condition members below mean something just for this kind of
        // node.
        ASSERT_EQ(node.kind, FilterNode::Condition);
        // The parser gives the name without brackets: [Unit Price] reads back as Unit Price.
        EXPECT_EQ(node.condition.field, q.field);
        EXPECT_EQ(node.condition.value.toString(), q.value);
    }
    // An operator outside the accepted set is refused, as is a field name with "]", which would
    // end the bracketed name too early.
    EXPECT_THROW(QuickFilterText({"Name", "==", "1", ftWideString}), EDatabaseError);
    EXPECT_THROW(QuickFilterText({"a]b", "=", "1", ftWideString}), EDatabaseError);
}

TEST(QuickFilter, EachClickNarrowsTheFilterInEffect)
{
    // filtered tells whether the old text is in effect; when it is false the old text is dropped,
    // whatever it says.
    struct Case { const char* old; bool filtered; const char* result; };
    const Case cases[] = {
        {"", false, "Qty < 10"},
        {"", true, "Qty < 10"},
        {"  ", true, "Qty < 10"},
        {"Name = 'A'", false, "Qty < 10"},  // a filter switched off is replaced
        {"Name = 'A'", true, "Name = 'A' And Qty < 10"},
        {"Name = 'A' And Qty > 1", true, "Name = 'A' And Qty > 1 And Qty < 10"},
        // Alternatives stay together, so the click narrows every one of them.
        {"Name = 'A' Or Name = 'B'", true, "(Name = 'A' Or Name = 'B') And Qty < 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        // And binds tighter than Or. Without the brackets around the old text, rows with Name =
        // 'A' would pass whatever their Qty.
        EXPECT_EQ(s(NarrowedFilter(QString::fromUtf8(c.old), c.filtered, "Qty < 10")), c.result);
    }
}

TEST(CalculatorSql, OnlyPlainSingleTableQueriesCanBeUpdated)
{
    struct Accepted { const char* sql; const char* table; const char* where; };
    // Keywords match in either case, and a closing semicolon and the order by part are dropped.
    // The "where" and ";" inside a literal and the subquery in brackets belong to the condition,
    // and so does the trailing comment, which is kept in the where text.
    const Accepted accepted[] = {
        {"SELECT * FROM Goods", "Goods", ""},
        {"select Name, Qty from [My Goods] where Qty > :1 order by Name;", "[My Goods]", "Qty > :1"},
        {"SELECT * FROM Goods WHERE Name = 'a;b where' AND (Qty > 1 OR Qty IN (SELECT Qty FROM Other)) -- note",
         "Goods", "Name = 'a;b where' AND (Qty > 1 OR Qty IN (SELECT Qty FROM Other)) -- note"},
        {"  SELECT * FROM dbo.Goods  ", "dbo.Goods", ""},
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.sql);
        const auto p = ParsePlainSelect(QString::fromUtf8(a.sql));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(s(p->table), a.table);
        EXPECT_EQ(s(p->where), a.where);
    }
    // Each of these has more than one source, an alias, a row limit, grouping or DISTINCT, a
    // second statement, another kind of statement, or broken text. An update built from table and
    // condition alone would lose that part: for "TOP 5" it would change more rows than the query
    // shows.
    for (const char* sql : {"SELECT * FROM A, B", "SELECT * FROM A JOIN B ON A.ID = B.ID",
                            "SELECT * FROM A INNER JOIN B ON A.ID = B.ID", "SELECT * FROM A x",
                            "SELECT Name, COUNT(*) FROM A GROUP BY Name", "SELECT * FROM A UNION SELECT * FROM B",
                            "SELECT * FROM (SELECT * FROM A) X", "SELECT TOP 5 * FROM A", "SELECT DISTINCT Name FROM A",
                            "SELECT * FROM A WHERE Qty > 1 LIMIT 3", "SELECT * FROM A; DELETE FROM A",
                            "UPDATE A SET Qty = 1", "SELECT * INTO B FROM A", "SELECT * FROM A WHERE Name = 'open",
                            "SELECT * FROM A WHERE", "GO\nSELECT * FROM A"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(ParsePlainSelect(QString::fromUtf8(sql)).has_value());
    }
}

TEST(CalculatorSql, TypedValuesAreBoundAndTheSourceKeepsItsValues)
{
    // The literal '10:2' looks like it holds a marker named 2, but the real marker is just :1.
    BoundSql source("SELECT * FROM Goods WHERE Note <> '10:2' AND Qty > :1");
    source.params.append({"1", 3});
    // The Like text is p*\_? once C++ has read the escapes. For SQL, * becomes %, the backslash is
    // doubled, _ stays and ? becomes _, which gives p%\\__ as the bound value.
    const FilterNode filter = ParseFilter("Name = 'O''Brien' And Qty < 10 And Name Like 'p*\\_?'");
    // Types the conditions' values: Qty is an integer, so "10" fits it and "many" further down
    // does not.
    const FieldTypeFn types = [](const QString& f) { return f == QLatin1String("Qty") ? ftInteger : ftWideString; };
    const BoundSql u = CalculatorUpdate(source, "Price=Price*:Factor", filter, types);

    EXPECT_TRUE(u.sql.startsWith("UPDATE Goods SET Price=Price*:Factor")) << s(u.sql);
    EXPECT_FALSE(u.sql.contains("Brien"));
    // The source's value, then one value per condition; no name meets the
    // colon-and-digits text inside the source's literal.
    QStringList names;
    for (const SqlParam& p : u.params)
        names << p.name;
    // One value from the source and three from the filter; checked fatally because the entries are
    // indexed next.
    ASSERT_EQ(u.params.size(), 4);
    EXPECT_EQ(u.params[0].name, "1");
    EXPECT_EQ(u.params[0].value.toInt(), 3);
    EXPECT_FALSE(names.contains("2"));
    // removeDuplicates returns how many entries it removed, so 0 means that the names differ from
    // one another.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_EQ(u.params[1].value.toString(), "O'Brien");
    EXPECT_EQ(u.params[2].value.toLongLong(), 10);
    // Wildcards in SQL's form; a backslash stands for itself (ESCAPE '\').
    EXPECT_EQ(u.params[3].value.toString(), "p%\\\\__");
    EXPECT_TRUE(u.sql.contains("ESCAPE '\\'")) << s(u.sql);
    // Only the calculator's own marker is left to ask.
    EXPECT_EQ(SqlMarkerNames(u.sql), QStringList{"Factor"});

    // A derived table cannot be updated; a value that cannot fit its field is refused.
    EXPECT_THROW(CalculatorUpdate(BoundSql("SELECT * FROM A JOIN B ON A.ID = B.ID"), "X=1", FilterNode(), types),
                 EDatabaseError);
    EXPECT_THROW(CalculatorUpdate(BoundSql("SELECT * FROM Goods"), "X=1", ParseFilter("Qty = 'many'"), types),
                 EDatabaseError);
}

TEST(QuickFilter, DistinctValueQueryPerDialect)
{
    // The closing semicolon has to go before the statement is nested as a derived table, while the
    // one inside 'a;b' must stay. The line break before the closing bracket keeps a trailing --
    // comment from swallowing it.
    const QString stmt = QStringLiteral("SELECT * FROM Goods WHERE Name <> 'a;b';");
    EXPECT_EQ(s(DistinctValuesQuery(stmt, "Name", 100, false)),
              "Select [Name] From (SELECT * FROM Goods WHERE Name <> 'a;b'\n) A  Group by [Name] LIMIT 100");
    EXPECT_EQ(s(DistinctValuesQuery(stmt, "Name", 100, true)),
              "Select top 100 [Name] From (SELECT * FROM Goods WHERE Name <> 'a;b'\n) A  Group by [Name]");
    // A limit of 0 means no limit, so no top clause is written.
    EXPECT_EQ(s(DistinctValuesQuery(stmt, "Name", 0, true)),
              "Select [Name] From (SELECT * FROM Goods WHERE Name <> 'a;b'\n) A  Group by [Name]");
}
