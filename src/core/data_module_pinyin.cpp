// The data module's pinyin routines (forwarding to core/pinyin).
#include "core/data_module.h"
#include "core/pinyin.h"

QString TDataMdl::GetPinyinInitials(const QString& Text) const
{
    return ::GetPinyinInitials(Text);
}

QString TDataMdl::GetPinyinInitial(const QString& Character) const
{
    return Character.isEmpty() ? QString() : ::GetPinyinInitial(Character.at(0));
}
