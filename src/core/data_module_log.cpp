#include "core/data_module.h"

#include "core/system_info.h"

#include <QDateTime>
#include <QSet>
#include <QSysInfo>

namespace {

// Width of the text columns of SysLog; longer texts are cut so the row is
// still written on providers that enforce the width.
constexpr int kWidth = 50;

// Kinds of entry that record the current node.
bool logsNode(const QString& optionName)
{
    static const QSet<QString> kinds = {
        QStringLiteral("信息访问"), QStringLiteral("记录修改"), QStringLiteral("记录增加"),
        QStringLiteral("记录删除"), QStringLiteral("打开录入窗口"), QStringLiteral("关闭录入窗口"),
        QStringLiteral("打开报表"), QStringLiteral("打印报表"), QStringLiteral("关闭报表"),
        QStringLiteral("打开分析"), QStringLiteral("关闭分析"),
    };
    return kinds.contains(optionName);
}

} // namespace

void TDataMdl::AppendLog(const QString& OptionName, const QString& Item, const QString& Detail)
{
    if (SystemInfo.LibPath.isEmpty())
        return;
    if (!ADOQueryLog->Active())
        ADOQueryLog->Open();
    ADOQueryLog->Append();
    ADOQueryLog->FieldByName(QStringLiteral("LogTime"))->setAsDateTime(QDateTime::currentDateTime());
    ADOQueryLog->FieldByName(QStringLiteral("User"))
        ->setAsString((QSysInfo::machineHostName() + QLatin1Char('\\') + SystemInfo.UserName).left(kWidth));
    ADOQueryLog->FieldByName(QStringLiteral("OptionName"))->setAsString(OptionName.left(kWidth));
    ADOQueryLog->FieldByName(QStringLiteral("Item"))->setAsString(Item.left(kWidth));
    ADOQueryLog->FieldByName(QStringLiteral("Detail"))->setAsString(Detail);
    if (logsNode(OptionName) && TableTemplate->Active() && !TableTemplate->IsEmpty()) {
        TField* id = TableTemplate->FindField(QStringLiteral("ID"));
        if (id && !id->IsNull())
            ADOQueryLog->FieldByName(QStringLiteral("NodeID"))->setAsInteger(id->AsInteger());
    }
    try {
        ADOQueryLog->Post();
    } catch (...) {
        ADOQueryLog->Cancel();
        throw;
    }
}
