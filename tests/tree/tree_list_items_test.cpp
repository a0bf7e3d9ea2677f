// List helpers and node images of the information tree.
#include "tree/main_window_tree.h"

#include <gtest/gtest.h>

// Item numbers start at 1, and a number past the end gives an empty string.
TEST(TreeListItems, GetListItemAndSubStrCount)
{
    struct Case { const char* s; int n; const char* expected; };
    // An item counts once its own semicolon closes it: "a;b;" has "b" as item 2, while "a;b" gives
    // an empty item 2. A list with no semicolon is its own item 1, as "abc" shows.
    const Case cases[] = {
        {"a;b", 1, "a"},    {"a;b", 2, ""},   {"a;b;", 2, "b"}, {"abc", 1, "abc"},
        {"abc", 2, ""},     {"a;b;c;", 3, "c"}, {"a;b;", 5, ""}, {";x;", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetListItem(QString::fromUtf8(c.s), c.n), QString::fromUtf8(c.expected)) << c.s << " " << c.n;
    EXPECT_EQ(SubStrCount("<SCRIPT>a<SCRIPT>", "<SCRIPT>"), 2);
    // Matches don't overlap: "aaaa" holds "aa" at 0 and 2, and the one at 1 isn't counted.
    EXPECT_EQ(SubStrCount("aaaa", "aa"), 2);
    EXPECT_EQ(SubStrCount("<script>", "<SCRIPT>"), 0);  // with case
    EXPECT_EQ(SubStrCount("abc", ""), 0);
}

TEST(TreeListItems, NodeImagesByKind)
{
    struct Case { bool isTemplate; const char* connection; int reType; const char* table; bool grid; int image, selected; };
    // A connection changes the first image from 2 to 3. Leading spaces before "select" or "@T:1"
    // don't change the result.
    const Case cases[] = {
        {false, "", 0, "", true, 0, 1},
        {true, "", 0, "T", true, 2, 4},
        {true, "Provider=x", 0, "T", true, 3, 4},
        {true, "", 0, "T", false, 2, 5},
        {true, "", 1, " select * from T", true, 2, 4},
        {true, "", 1, "UPDATE T SET A=1", true, 2, 6},
        {true, "", 2, "http://x", true, 2, 7},
        {true, "", 2, " @T:1", true, 2, 6},
        {true, "", 1, "UPDATE T SET A=1", false, 2, 6},  // the later rule wins
    };
    for (const Case& c : cases) {
        const TreeNodeImages img = TemplateNodeImages(c.isTemplate, c.connection, c.reType, c.table, c.grid);
        EXPECT_EQ(img.image, c.image) << c.table;
        EXPECT_EQ(img.selected, c.selected) << c.table;
    }
}
