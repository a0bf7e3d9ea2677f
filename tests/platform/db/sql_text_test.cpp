// The SQL scanner, colon markers, a statement's lines, connection strings and
// the field-type catalogue.
#include "platform/db/ado.h"
#include "platform/db/connection_string.h"
#include "platform/db/db_types.h"
#include "platform/db/sql_params.h"

#include <gtest/gtest.h>

// Rows of SQL texts, connection strings and declared column types go through the platform's
// parsing helpers, and the results are compared with literal expectations; no database is opened.
// The SQL part works at three levels: a scan that cuts a text into code, quotes, brackets,
// comments and script blocks, the reading of one marker at a colon, and the rewriting of a whole
// statement with its markers replaced. Each test stands alone and shares no state with the others,
// so a row can be added to one table without touching the rest.
TEST(SqlMarkers, FoundOutsideQuotesAndBoundPositionally)
{
    // asText has one digit for each marker, in order of appearance: 1 where quotes held nothing
    // but the marker, 0 elsewhere. So a=':X' becomes a=? with "1", the quotes going with the
    // marker, while 'a :X b' stays literal text and gives no digit.
    struct Case { const char* sql; const char* text; const char* names; const char* asText; };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A=:X AND B=:Y", "SELECT * FROM T WHERE A=? AND B=?", "X,Y", "00"},
        {"WHERE t='12:30' AND u=12:30", "WHERE t='12:30' AND u=12:30", "", ""},
        {"SELECT x::int, y FROM t WHERE z=:Z", "SELECT x::int, y FROM t WHERE z=?", "Z", "0"},
        {"WHERE a=':X' AND b=\":Y\"", "WHERE a=? AND b=?", "X,Y", "11"},
        {"WHERE a='a :X b'", "WHERE a='a :X b'", "", ""},
        {"WHERE (:X+1) > 0", "WHERE (?) > 0", "X+1", "0"},
        {"WHERE [a:b] = :V -- :C\n/* :D */", "WHERE [a:b] = ? -- :C\n/* :D */", "V", "0"},
        {"WHERE a=:123 OR b=: OR c=:", "WHERE a=:123 OR b=: OR c=:", "", ""},
        {"WHERE a=:X\t AND", "WHERE a=?\t AND", "X", "0"},
        {"WHERE a=:X-1", "WHERE a=?", "X-1", "0"},
        {"WHERE a=:名称", "WHERE a=?", "名称", "0"},
        // A full-width or no-break space ends a marker like a blank.
        {"WHERE a=:N　", "WHERE a=?　", "N", "0"},
        {"WHERE a=:N\u00a0AND b=:M\u3000\u3000", "WHERE a=?\u00a0AND b=?\u3000\u3000", "N,M", "00"},
        {"WHERE a=':N　'", "WHERE a=':N　'", "", ""},
        {"WHERE [a]]:b] = :V --:C\r:D", "WHERE [a]]:b] = ? --:C\r?", "V,D", "00"},
        {"WHERE a=:\t AND b=:12\t", "WHERE a=:\t AND b=:12\t", "", ""},
        {"<SCRIPT> :X </SCRIPT> :Y", "<SCRIPT> ? </SCRIPT> ?", "X,Y", "00"},  // a statement knows no scripts
    };
    for (const Case& c : cases) {
        // The index is ignored here, so every marker turns into the same "?" and only its position
        // ties it to a name.
        const ParsedSql p = ParseSqlMarkers(QString::fromUtf8(c.sql), [](int) { return QStringLiteral("?"); });
        EXPECT_EQ(p.text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.names.join(QLatin1Char(',')), QString::fromUtf8(c.names)) << c.sql;
        QString flags;
        // Comparing the flags as a string also checks their count: a missing or extra flag changes
        // its length.
        for (bool b : p.asText)
            flags += b ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(flags, QString::fromLatin1(c.asText)) << c.sql;
    }
    // The index passed to the callback counts occurrences from 0, not distinct names. The third
    // marker, :a, therefore becomes $3 although :A already stands at $1.
    const ParsedSql pg = ParseSqlMarkers(QStringLiteral("a=:A and b=:B and c=:a"), [](int i) { return QStringLiteral("$%1").arg(i + 1); });
    EXPECT_EQ(pg.text, QStringLiteral("a=$1 and b=$2 and c=$3"));
    // The list of names, unlike the bound text, drops repeats without regard to case and keeps the
    // first spelling, so :a adds nothing after :A.
    EXPECT_EQ(SqlMarkerNames(QStringLiteral("a=:A and b=:B and c=:a")), (QStringList{"A", "B"}));
    // With scripts as blocks, :S in the closed block is passed over, and so is :T, because a block
    // that is never closed runs to the end of the text.
    EXPECT_EQ(SqlMarkerNames(QStringLiteral("a=:A <script> :S </script> :B <SCRIPT> :T"), SqlScripts::AreBlocks),
              (QStringList{"A", "B"}));
}

namespace {
// "kind:text|kind:text..." of a scan, a "!" after a span that is not closed.
QString spansOf(const QString& sql, SqlScripts scripts)
{
    // Indexed by the numeric value of the span's kind, so the order here must follow that
    // enumeration, and a kind added there needs its entry at the same place.
    static const char* const kKinds[] = {"code", "sq", "dq", "br", "lc", "bc", "script"};
    QStringList out;
    for (const SqlSpan& sp : SqlSpans(sql, scripts))
        out << QString::fromLatin1(kKinds[int(sp.kind)]) + u':' + sql.mid(sp.begin, sp.end - sp.begin) +
                   (sp.closed ? QString() : QStringLiteral("!"));
    return out.join(u'|');
}
}  // namespace

TEST(SqlScanner, QuotesBracketsCommentsAndScriptBlocks)
{
    struct Case { const char* sql; SqlScripts scripts; const char* spans; };
    // For the nested row, opens minus closes runs 1, 2, 1, 0 as the tags pass, so b is code and c
    // is script again. In the row that begins with a closing tag the count starts at -1 and the
    // later open only brings it to 0, so no block begins. An unclosed script block gets no "!",
    // unlike an open quote, bracket or comment.
    const Case cases[] = {
        {"a='it''s' b=\"x\"\"y\"", SqlScripts::AreText, "code:a=|sq:'it''s'|code: b=|dq:\"x\"\"y\""},
        {"[a]]b] [c", SqlScripts::AreText, "br:[a]]b]|code: |br:[c!"},
        {"x -- it's\r\ny /* don't */ z /* open", SqlScripts::AreText,
         "code:x |lc:-- it's|code:\r\ny |bc:/* don't */|code: z |bc:/* open!"},
        {"a 'open", SqlScripts::AreText, "code:a |sq:'open!"},
        {"<SCRIPT>x</SCRIPT>", SqlScripts::AreText, "code:<SCRIPT>x</SCRIPT>"},
        // Script blocks are cut out first, wherever their tags stand; a quote
        // never runs into one.
        {"a '<script>' b</Script>c", SqlScripts::AreBlocks, "code:a |sq:'!|script:<script>' b</Script>|code:c"},
        {"a <SCRIPT> b", SqlScripts::AreBlocks, "code:a |script:<SCRIPT> b"},
        // Inside while the opens are exactly one more than the closes.
        {"<SCRIPT>a<SCRIPT>b</SCRIPT>c</SCRIPT>d", SqlScripts::AreBlocks,
         "script:<SCRIPT>a|code:<SCRIPT>b</SCRIPT>|script:c</SCRIPT>|code:d"},
        {"</SCRIPT> a <script>b</script>", SqlScripts::AreBlocks, "code:</SCRIPT> a <script>b</script>"},
        {"", SqlScripts::AreBlocks, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spansOf(QString::fromUtf8(c.sql), c.scripts).toStdString(), std::string(c.spans)) << c.sql;
}

TEST(SqlScanner, OneRuleForWhereAMarkerEndsAndWhatIsTrimmed)
{
    // name is empty where the colon starts no marker, but raw still holds the characters that were
    // read, as ":12" shows with no name and a raw "12".
    struct Case { const char* sql; const char* name; const char* raw; };
    const Case cases[] = {
        {":X)", "X", "X"},
        {":X\t y", "X", "X\t"},          // a tab belongs to the raw name and is trimmed off
        {":N　x", "N", "N"},              // an ideographic space ends the name
        {":N\u00a0x", "N", "N"},          // so does a no-break space
        {":\u2003N", "", ""},
        {":名称,", "名称", "名称"},
        {":12", "", "12"},                 // all digits: no marker
        {":12\t", "", "12\t"},
        {":", "", ""},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // Position 0 is the colon itself, which is why each text in the table begins with one.
        const SqlMarker m = SqlMarkerAt(sql, 0);
        EXPECT_EQ(m.isMarker() ? m.name(sql).toString() : QString(), QString::fromUtf8(c.name)) << c.sql;
        EXPECT_EQ(m.raw(sql).toString(), QString::fromUtf8(c.raw)) << c.sql;
    }
    // What trims a name is what a parameter's given name is trimmed of.
    EXPECT_EQ(TrimSqlBlanks(QString::fromUtf8("\u3000 N\t\u00a0")).toString(), QStringLiteral("N"));
}

TEST(SqlLines, TextIsSplitAtEveryKindOfLineBreak)
{
    // A carriage return followed by a line feed is one break, but the reverse order is two, so
    // "a\n\rb" has an empty line in the middle. An empty text has no lines at all, while a lone
    // break gives one empty line.
    struct Case { const char* text; QStringList lines; };
    const Case cases[] = {
        {"", {}},
        {"SELECT 1", {"SELECT 1"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        // One break at the end is the last line's own; empty lines stay.
        {"a\r\n", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        TSQLStrings sql;
        sql.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(sql.Strings(), c.lines) << c.text;
    }
}

TEST(ConnectionStrings, ParseBuildAndAliases)
{
    ConnectionString cs(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/a;b.Qel;Persist Security Info=False"));
    // An unquoted ";" ends the value.
    EXPECT_EQ(cs.value(QStringLiteral("data source")), QStringLiteral("/x/a"));
    // Parsing again discards the earlier entries: UID is found at index 2 below, after Provider
    // and Host only. Blanks around keys and values are dropped, and inside a quoted value a
    // doubled quote stands for one, so the password reads p;w="x".
    cs.parse(QStringLiteral("Provider=PostgreSQL; Host = db ;UID=me;PWD=\"p;w=\"\"x\"\"\";Database=lib"));
    EXPECT_EQ(cs.value(QStringLiteral("User ID")), QStringLiteral("me"));
    EXPECT_EQ(cs.value(QStringLiteral("Password")), QStringLiteral("p;w=\"x\""));
    EXPECT_EQ(cs.value(QStringLiteral("Server")), QStringLiteral("db"));
    // Set through another alias than the one parsed, this must change the UID entry and not add a
    // second one.
    cs.setValue(QStringLiteral("User ID"), QStringLiteral("(User ID)"));
    EXPECT_EQ(cs.items()[2].first, QStringLiteral("UID"));  // the key keeps its place and spelling
    // A round trip through text(): the password has to be quoted again on the way out, or its ";"
    // would end the value after "p".
    const ConnectionString again(cs.text());
    EXPECT_EQ(again.value(QStringLiteral("Password")), QStringLiteral("p;w=\"x\""));
    EXPECT_EQ(again.value(QStringLiteral("UID")), QStringLiteral("(User ID)"));
    EXPECT_FALSE(cs.redacted().contains(QStringLiteral("p;w")));
}

TEST(FieldTypeCatalogue, DeclaredTypesOfTheSystemsDialect)
{
    // A size of 0 means the size is not compared. For ftBCD the size is the number of decimals, so
    // numeric(19,4) expects 4, not 19; for strings it is the length, with 255 expected where the
    // list in parentheses cannot be read.
    struct Case { const char* decl; TFieldType type; int size; };
    const Case cases[] = {
        {"int", ftInteger, 0}, {"INTEGER", ftInteger, 0}, {"int IDENTITY(1,1) PRIMARY KEY CLUSTERED", ftAutoInc, 0},
        {"varchar(50)", ftWideString, 50}, {"VARCHAR (255)", ftWideString, 255}, {"text", ftMemo, 0},
        {"image", ftBlob, 0}, {"Image", ftBlob, 0}, {"money", ftBCD, 4}, {"bit", ftBoolean, 0},
        {"datetime", ftDateTime, 0}, {"float", ftFloat, 0}, {"bytea", ftBlob, 0}, {"smallint", ftSmallint, 0},
        {"bigint", ftLargeint, 0}, {"numeric(19,4)", ftBCD, 4}, {"timestamp without time zone", ftDateTime, 0},
        {"character varying(20)", ftWideString, 20}, {"double precision", ftFloat, 0}, {"qelor_bit", ftBoolean, 0},
        {"", ftUnknown, 0}, {"geometry", ftUnknown, 0},
        // The numbers in parentheses, blanks around them allowed; a list
        // that is not closed gives none.
        {"numeric( 10 , 3 )", ftBCD, 3}, {"nvarchar(\t30 )", ftWideString, 30}, {"varchar(20", ftWideString, 255},
        {"varchar(20,)", ftWideString, 255},
    };
    for (const Case& c : cases) {
        const DeclaredType d = FieldTypeOfDeclared(QString::fromLatin1(c.decl));
        EXPECT_EQ(d.type, c.type) << c.decl;
        if (c.size) {
            EXPECT_EQ(d.size, c.size) << c.decl;
        }
    }
}
