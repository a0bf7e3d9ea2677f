// The table-name tokenizer: the table a statement reads from, and the token
// kinds the flow charts rely on.
#include "docs/sql_tokenizer.h"

#include <gtest/gtest.h>

namespace {

struct FromCase {
    const char* statement;
    const char* table;
};

class TableAfterFrom : public testing::TestWithParam<FromCase> {};

TEST_P(TableAfterFrom, GivesTheTableAfterTheFirstFrom)
{
    const FromCase& c = GetParam();
    EXPECT_EQ(TableNameAfterFrom(QString::fromUtf8(c.statement)), QString::fromUtf8(c.table)) << c.statement;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, TableAfterFrom,
    testing::Values(FromCase{"SELECT * FROM Orders WHERE Id = 1", "Orders"},
                    FromCase{"select a from Orders;", "Orders"},
                    // Only the first part of a dotted name loses a trailing ";".
                    FromCase{"SELECT a FROM dbo.Orders o", "dbo.Orders"},
                    FromCase{"SELECT a FROM dbo.Orders;", "dbo.Orders;"},
                    FromCase{"SELECT * FROM \"Order Lines\" WHERE x=1", "Order Lines"},
                    FromCase{"SELECT * FROM 'Order Lines'", "Order Lines"},
                    FromCase{"SELECT b FROM T)", "T)"},
                    // A section keyword after FROM: a sub-select is not followed.
                    FromCase{"SELECT x FROM (SELECT y FROM T) s", ""},
                    FromCase{"SELECT a, b", ""},
                    FromCase{"SELECT a FROM WHERE a = 1", ""},
                    // A tab is part of a word, so "FROM\tOrders" is no FROM.
                    FromCase{"SELECT a FROM\tOrders", ""},
                    FromCase{"SELECT a /* FROM Hidden */ FROM Shown", "Shown"},
                    FromCase{"SELECT a\r\nFROM\r\n商品表\r\nWHERE 1=1", "商品表"},
                    FromCase{"SELECT DISTINCT a FROM Goods ORDER BY a", "Goods"},
                    FromCase{"select * from goods group by kind", "goods"}));

struct OfStatementCase {
    const char* text;
    const char* table;
};

class TableOfStatement : public testing::TestWithParam<OfStatementCase> {};

TEST_P(TableOfStatement, TakesPlainNamesAsTheyAre)
{
    const OfStatementCase& c = GetParam();
    EXPECT_EQ(TableNameOfStatement(QString::fromUtf8(c.text)), QString::fromUtf8(c.table)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, TableOfStatement,
                         testing::Values(OfStatementCase{"Orders", "Orders"},
                                         OfStatementCase{" 商品 ", " 商品 "},
                                         OfStatementCase{"SELECT * FROM Orders", "Orders"},
                                         // A plain name holding "select" counts as a statement.
                                         OfStatementCase{"PreSelected", ""},
                                         OfStatementCase{"", ""}));

struct Token {
    SqlTokenKind kind;
    const char* text;
};

// Every token of a text, read with the sections the text opens.
std::vector<std::pair<SqlTokenKind, QString>> tokens(const QString& text)
{
    std::vector<std::pair<SqlTokenKind, QString>> out;
    const QChar* p = text.constData();
    SqlTokenKind section = SqlTokenKind::None;
    for (int guard = 0; guard < 100; ++guard) {
        QString token;
        const SqlTokenKind kind = ReadSqlToken(p, token, section);
        if (IsSqlSectionKind(kind))
            section = kind;
        out.emplace_back(kind, token);
        if (kind == SqlTokenKind::End)
            break;
    }
    return out;
}

struct TokenCase {
    const char* text;
    std::vector<Token> expected;
};

class TokenStream : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenStream, ReadsTheKindsInOrder)
{
    const TokenCase& c = GetParam();
    const auto got = tokens(QString::fromUtf8(c.text));
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, c.expected[i].kind) << c.text << " token " << i;
        EXPECT_EQ(got[i].second, QString::fromUtf8(c.expected[i].text)) << c.text << " token " << i;
    }
}

using K = SqlTokenKind;
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenStream,
    testing::Values(
        TokenCase{"a IS NOT NULL", {{K::FieldName, "a"}, {K::IsNotNull, "IS NOT NULL"}, {K::End, ""}}},
        TokenCase{"a is null", {{K::FieldName, "a"}, {K::IsNull, "is null"}, {K::End, ""}}},
        // "IS" without NULL is a value and leaves the cursor before "NOT".
        TokenCase{"a IS NOT 5",
                  {{K::FieldName, "a"}, {K::Value, "IS"}, {K::FieldName, "NOT"}, {K::Number, "5"}, {K::End, ""}}},
        TokenCase{"SELECT * FROM T WHERE x >= 12.5 AND y LIKE 'a%' OR z = NULL",
                  {{K::Select, "SELECT"},
                   {K::AllFields, "*"},
                   {K::From, "FROM"},
                   {K::TableName, "T"},
                   {K::Where, "WHERE"},
                   {K::FieldName, "x"},
                   {K::Predicate, ">="},
                   {K::Number, "12.5"},
                   {K::And, "AND"},
                   {K::FieldName, "y"},
                   {K::Like, "LIKE"},
                   {K::Value, "a%"},
                   {K::Or, "OR"},
                   {K::FieldName, "z"},
                   {K::Predicate, "="},
                   {K::Value, "NULL"},
                   {K::End, ""}}},
        TokenCase{"SELECT DISTINCT a FROM s.T GROUP BY a ORDER BY a DESC FOR UPDATE",
                  {{K::Select, "SELECT"},
                   {K::Distinct, "DISTINCT"},
                   {K::FieldName, "a"},
                   {K::From, "FROM"},
                   {K::TableName, "s"},
                   {K::FieldName, "T"},
                   {K::GroupBy, "GROUP BY"},
                   {K::FieldName, "a"},
                   {K::OrderBy, "ORDER BY"},
                   {K::FieldName, "a"},
                   {K::Descending, "DESC"},
                   {K::ForUpdate, "FOR UPDATE"},
                   {K::End, ""}}},
        // A "GROUP" without "BY" is an ordinary word.
        TokenCase{"GROUP x", {{K::FieldName, "GROUP"}, {K::FieldName, "x"}, {K::End, ""}}},
        // A block comment ends on the "*" of "*/", so the next token begins there.
        TokenCase{"/* c */x", {{K::Comment, "/* c "}, {K::FieldName, "*/x"}, {K::End, ""}}},
        TokenCase{"// note\nx", {{K::Comment, "// note"}, {K::FieldName, "x"}, {K::End, ""}}},
        // An unclosed quote is an ordinary character; a doubled one ends the token.
        TokenCase{"'abc", {{K::FieldName, "'abc"}, {K::End, ""}}},
        TokenCase{"'it''s'", {{K::Value, "it"}, {K::Value, "s"}, {K::End, ""}}},
        TokenCase{"\"Tab\".Col", {{K::TableName, "Tab"}, {K::FieldName, "Col"}, {K::End, ""}}},
        TokenCase{"x\tFROM", {{K::FieldName, "x\tFROM"}, {K::End, ""}}}));

}  // namespace
