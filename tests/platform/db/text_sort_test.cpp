// The text order of sorts: case-folded bytes, eight at a time, for texts
// that share long beginnings, end in zero bytes or come in runs.
#include "platform/db/text_sort.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// Row numbers sorted by the production text sort are compared with those from a standard stable
// sort that uses a plain compare, one case-folded byte at a time, with a shorter text before any
// longer one it begins. Each kind of generated text is sorted in both directions, and the whole
// order of rows must match, ties included.
int referenceCompare(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = qdb::foldAsciiByte(static_cast<unsigned char>(a[i]));
        const unsigned char y = qdb::foldAsciiByte(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The kind must be spelled as in the test's list: an unknown one gives no texts, and two empty
// orders compare equal.
std::vector<std::string> distribution(const std::string& kind)
{
    std::vector<std::string> v;
    // The fixed seed gives the same texts on each call, so a failure can be repeated.
    std::mt19937 rng(7);
    if (kind == "random")
        for (int i = 0; i < 3000; ++i)
            v.push_back(std::to_string(rng()) + "x");
    else if (kind == "shared prefix")
        for (int i = 1; i <= 3000; ++i)
            v.push_back("item" + std::to_string(i));
    else if (kind == "long shared prefix")
        for (int i = 0; i < 2000; ++i)
            v.push_back(std::string(40, 'p') + std::to_string(rng() % 500));
    else if (kind == "sorted runs")
        for (int run = 0; run < 30; ++run)
            for (int i = 0; i < 100; ++i)
                v.push_back(std::string(1, char('a' + run % 26)) + std::to_string(1000 + i));
    else if (kind == "reversed")
        for (int i = 3000; i > 0; --i)
            v.push_back("r" + std::to_string(100000 + i));
    else if (kind == "case and duplicates")
        for (int i = 0; i < 2000; ++i)
            v.push_back(i % 3 == 0 ? "Same" : (i % 3 == 1 ? "same" : "SAME") + std::string(size_t(i % 2), 'z'));
    else if (kind == "zero bytes and empties")
        for (int i = 0; i < 600; ++i)
            v.push_back(i % 4 == 0 ? std::string() : std::string("ab") + std::string(size_t(i % 9), '\0') + (i % 2 ? "c" : ""));
    return v;
}

}  // namespace

TEST(TextSort, OrdersAsTheFoldedByteCompareOnEveryDistribution)
{
    for (const char* kind : {"random", "shared prefix", "long shared prefix", "sorted runs", "reversed",
                             "case and duplicates", "zero bytes and empties"}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (descending ? " descending" : ""));
            const std::vector<std::string> texts = distribution(kind);
            std::vector<uint32_t> rows(texts.size()), expected(texts.size());
            for (uint32_t i = 0; i < rows.size(); ++i)
                rows[i] = expected[i] = i;
            // Descending swaps the test instead of reversing the result, so equal texts keep
            // rising row numbers both ways. In "case and duplicates" rows 0, 2 and 4 are "Same",
            // "SAME" and "same", and stay in that order.
            std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                const int c = referenceCompare(texts[a], texts[b]);
                return descending ? c > 0 : c < 0;
            });
            // The last callback settles ties by the smaller row number, which is what the stable
            // sort gives for rows that start in rising order. The views point into texts, which
            // must stay unchanged during the sort.
            qdb::SortRowsByText(rows, [&](uint32_t r) { return std::string_view(texts[r]); }, descending,
                                [](uint32_t a, uint32_t b) { return a < b; });
            EXPECT_EQ(rows, expected);
        }
    }
}
