#pragma once
// Ordering rows by a text of each, compared byte by byte with the ASCII
// letters folded (the order of filters and sorts; other characters compare by
// their UTF-8 bytes, which is their code point order).
//
// The rows are ordered by eight bytes of their texts at a time: first by the
// first eight, then each group of rows whose texts agree so far by the next
// eight, and so on. Most comparisons are then decided by one number, without
// touching the texts, also when many texts share a long beginning.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qdb {

inline unsigned char foldAsciiByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Eight bytes of `s` from `offset` (folded, missing bytes as 0) as one number
// that orders as the bytes do.
inline uint64_t textChunkKey(std::string_view s, size_t offset)
{
    uint64_t k = 0;
    for (size_t i = offset; i < offset + 8; ++i)
        k = (k << 8) | (i < s.size() ? foldAsciiByte(static_cast<unsigned char>(s[i])) : 0u);
    return k;
}

// Orders `rows` by text(row) (ascending, or descending), rows with equal
// texts by tieLess(a, b). `text` gives a view that stays valid during the sort.
template <class TextOf, class TieLess>
void SortRowsByText(std::vector<uint32_t>& rows, TextOf text, bool descending, TieLess tieLess)
{
    struct Item {
        uint64_t key;
        uint32_t row;
    };
    std::vector<Item> items(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        items[i] = {textChunkKey(text(rows[i]), 0), rows[i]};
    auto byKey = [descending](const Item& x, const Item& y) { return descending ? x.key > y.key : x.key < y.key; };

    // Ranges of `items` still to order, with the offset their texts agree up to.
    struct Range {
        size_t from, to, offset;
    };
    std::vector<Range> work{{0, items.size(), 0}};
    while (!work.empty()) {
        const Range r = work.back();
        work.pop_back();
        if (r.offset > 0)
            for (size_t i = r.from; i < r.to; ++i)
                items[i].key = textChunkKey(text(items[i].row), r.offset);
        std::sort(items.begin() + std::ptrdiff_t(r.from), items.begin() + std::ptrdiff_t(r.to), byKey);
        // Groups of equal keys: texts that continue go on to the next eight
        // bytes; texts that all ended are equal but for their length (a
        // text ending in zero bytes) and then go by tieLess.
        for (size_t i = r.from; i < r.to;) {
            size_t j = i + 1;
            while (j < r.to && items[j].key == items[i].key)
                ++j;
            if (j - i > 1) {
                bool continues = false;
                for (size_t k = i; k < j && !continues; ++k)
                    continues = text(items[k].row).size() > r.offset + 8;
                if (continues) {
                    work.push_back({i, j, r.offset + 8});
                } else {
                    std::sort(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(j),
                              [&](const Item& x, const Item& y) {
                                  const size_t a = text(x.row).size(), b = text(y.row).size();
                                  if (a != b)
                                      return descending ? a > b : a < b;
                                  return tieLess(x.row, y.row);
                              });
                }
            }
            i = j;
        }
    }
    for (size_t i = 0; i < items.size(); ++i)
        rows[i] = items[i].row;
}

}  // namespace qdb
