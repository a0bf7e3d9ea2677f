#include "core/pinyin.h"

#include "platform/text/text.h"

#include <QByteArray>

namespace {

// Level-2 initials, one row per lead byte D8..F7, one letter per trail A1..FE.
const char* const kLevel2Initials[32] = {
#include "core/pinyin_table.inc"
};

struct LetterStart {
    int code;
    char letter;
};

// Level 1: each letter starts at its code and runs to the code before the
// next start; Z runs to D7FE.
constexpr LetterStart kLevel1Starts[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

// The level-1 rows that hold a letter boundary; in them a trail byte outside
// A1..FE gives nothing.
bool isBoundaryRow(unsigned char lead)
{
    for (const LetterStart& s : kLevel1Starts)
        if ((s.code >> 8) == lead)
            return true;
    return false;
}

bool isTrailInRange(unsigned char trail) { return trail >= 0xA1 && trail <= 0xFE; }

} // namespace

QString GetPinyinInitial(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xB0 && lead <= 0xD7) {
        if (isBoundaryRow(lead) && !isTrailInRange(trail))
            return {};
        const int code = lead << 8 | trail;
        if (code == 0xB2CE) // 参 is read shen here, not can
            return QStringLiteral("S");
        if (code < kLevel1Starts[0].code)
            return {};
        char letter = 'A';
        for (const LetterStart& s : kLevel1Starts) {
            if (code < s.code)
                break;
            letter = s.letter;
        }
        return QString(QChar::fromLatin1(letter));
    }
    if (lead >= 0xD8 && lead <= 0xF7) {
        if (!isTrailInRange(trail))
            return {};
        const char c = kLevel2Initials[lead - 0xD8][trail - 0xA1];
        return c == '?' ? QString() : QString(QChar::fromLatin1(c));
    }
    return {};
}

QString GetPinyinInitial(QChar ch)
{
    const QByteArray gbk = ToGbk(QString(ch));
    if (gbk.size() != 2)
        return {};
    return GetPinyinInitial(static_cast<unsigned char>(gbk[0]), static_cast<unsigned char>(gbk[1]));
}

QString GetPinyinInitials(const QString& text)
{
    // Character by character, so a character whose GBK code has a lead byte of
    // 9F or below (kept as it is) can never pair its trail byte with the next
    // character's byte.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += text.at(++i); // outside GBK's double-byte range: kept
            continue;
        }
        if (ch.unicode() < 0x80) {
            out += ch;
            continue;
        }
        const QByteArray gbk = ToGbk(QString(ch));
        if (gbk.size() == 2 && static_cast<unsigned char>(gbk[0]) > 0x9F)
            out += GetPinyinInitial(static_cast<unsigned char>(gbk[0]), static_cast<unsigned char>(gbk[1]));
        else
            out += ch;
    }
    return out;
}
