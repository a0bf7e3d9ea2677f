#pragma once
// Pinyin initials of Chinese characters, by their code in code page 936 (GBK):
// the field function "@^PYM(" of the calculation rules and the data module's
// GetPinyinInitials use these.
#include <QChar>
#include <QString>

// The initials of the Chinese characters of `text`: each double-byte character
// whose lead byte is above 9F gives its initial letter, a blank or nothing
// (GetPinyinInitial); every other character is kept as it is.
QString GetPinyinInitials(const QString& text);

// The initial of one double-byte character given by its GBK bytes: an
// upper-case letter, a blank (three radical characters) or an empty text.
//  - GB2312 level 1 (lead B0 to D7) is in pinyin order: the letter follows
//    from the code's range.
//  - GB2312 level 2 (lead D8 to F7) is in radical order: a table gives it.
//  - Every other lead byte gives nothing.
QString GetPinyinInitial(unsigned char lead, unsigned char trail);
// The same for one character; nothing when it has no double-byte GBK code.
QString GetPinyinInitial(QChar ch);
