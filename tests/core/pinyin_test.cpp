#include "core/pinyin.h"

#include "platform/text/text.h"

#include <gtest/gtest.h>

namespace {

int gbkLead(const QString& ch)
{
    const QByteArray b = ToGbk(ch);
    return b.size() == 2 ? static_cast<unsigned char>(b[0]) : -1;
}

} // namespace

TEST(PinyinInitial, CharactersOfBothLevelsGiveTheirReadings)
{
    struct Case { const char* ch; const char* initial; bool level2; };
    const Case cases[] = {
        // level 1, pinyin order
        {"啊", "A", false}, {"芭", "B", false}, {"张", "Z", false}, {"三", "S", false},
        {"李", "L", false}, {"王", "W", false}, {"欧", "O", false}, {"饿", "E", false},
        {"发", "F", false}, {"国", "G", false}, {"人", "R", false}, {"座", "Z", false},
        // level 2, radical order: the generated table
        {"亍", "C", true}, {"丌", "J", true}, {"兀", "W", true}, {"佘", "S", true},
        {"獒", "A", true}, {"璀", "C", true}, {"囫", "H", true}, {"匍", "P", true},
        {"冢", "Z", true}, {"倜", "T", true}, {"傩", "N", true}, {"犄", "J", true},
        {"瞿", "Q", true}, {"钼", "M", true}, {"鲟", "X", true}, {"氙", "X", true},
    };
    for (const Case& c : cases) {
        const QString ch = QString::fromUtf8(c.ch);
        const int lead = gbkLead(ch);
        EXPECT_EQ(lead >= 0xD8 && lead <= 0xF7, c.level2) << c.ch << " lead " << lead;
        EXPECT_EQ(GetPinyinInitial(ch.at(0)), QString::fromLatin1(c.initial)) << c.ch;
    }
}

TEST(PinyinInitial, CodeBoundariesAndBytesOutsideTheRows)
{
    struct Case { int lead, trail; const char* initial; };
    const Case cases[] = {
        {0xB0, 0xA1, "A"}, {0xB0, 0xC4, "A"}, {0xB0, 0xC5, "B"}, // first letter boundary
        {0xB2, 0xCD, "C"}, {0xB2, 0xCE, "S"}, {0xB2, 0xCF, "C"}, // the one exception
        {0xC5, 0xB5, "N"}, {0xC5, 0xB6, "O"}, {0xC5, 0xBE, "P"},
        {0xD4, 0xD0, "Y"}, {0xD4, 0xD1, "Z"}, {0xD7, 0xFE, "Z"},
        {0xB0, 0x40, ""},  // boundary row: trail outside A1..FE gives nothing
        {0xB1, 0x40, "B"}, // other level-1 rows: the trail is not examined
        {0xE2, 0xBB, " "}, {0xEC, 0xEA, " "}, {0xF2, 0xAE, " "}, // radicals: a blank
        {0xD8, 0x40, ""}, {0xF7, 0xFF, ""},                       // level 2, bad trail
        {0xA1, 0xA1, ""}, {0xAF, 0xFE, ""}, {0xF8, 0xA1, ""}, {0x81, 0x40, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinInitial(static_cast<unsigned char>(c.lead), static_cast<unsigned char>(c.trail)),
                  QString::fromLatin1(c.initial))
            << std::hex << c.lead << " " << c.trail;
}

TEST(PinyinInitials, TextKeepsOtherCharacters)
{
    struct Case { const char* text; const char* initials; };
    const Case cases[] = {
        {"", ""},
        {"张三", "ZS"},
        {"Mr 张-3号", "Mr Z-3H"},
        {"中国人民银行", "ZGRMYX"}, // level 1 follows the code: 行 is filed under xing
        {"张，三", "ZS"},        // a full-width comma (lead A3) gives nothing
        {"丂张", "丂Z"},         // lead 81 (GBK extension): kept, never pairs with 张
        {"€a", "€a"},            // single-byte or non-GBK characters are kept
        {"😀张", "😀Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}
