#include "core/data_module.h"

#include "core/system_info.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

namespace {

// Widths of the text columns of SysLog (User and OptionName varchar(50), Item
// varchar(255)); longer texts are cut so the row is still written on
// providers that enforce the width.
constexpr int kWidth = 50;
constexpr int kItemWidth = 255;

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

QString RedactCredentials(const QString& text)
{
    // "Name=value" of a credential property, up to the next ";" or line end
    // (a quoted value up to its closing quote).
    static const QRegularExpression credential(
        QStringLiteral(R"((\b(?:User\s+ID|UID|Password|PWD|Jet\s+OLEDB:Database\s+Password)\s*=\s*)("[^"]*"|'[^']*'|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(credential, QStringLiteral("\\1***"));
    return out;
}

void TDataMdl::AppendLog(const QString& OptionName, const QString& Item, const QString& Detail)
{
    // A library that can only be read keeps no log.
    if (SystemInfo.LibPath.isEmpty() || ADOConnection->ReadOnly())
        return;
    if (!ADOQueryLog->Active())
        ADOQueryLog->Open();
    ADOQueryLog->Append();
    ADOQueryLog->FieldByName(QStringLiteral("LogTime"))->setAsDateTime(QDateTime::currentDateTime());
    ADOQueryLog->FieldByName(QStringLiteral("User"))
        ->setAsString((QSysInfo::machineHostName() + QLatin1Char('\\') + SystemInfo.UserName).left(kWidth));
    ADOQueryLog->FieldByName(QStringLiteral("OptionName"))->setAsString(OptionName.left(kWidth));
    // Passwords and connection-string credentials never reach the log.
    ADOQueryLog->FieldByName(QStringLiteral("Item"))->setAsString(RedactCredentials(Item).left(kItemWidth));
    ADOQueryLog->FieldByName(QStringLiteral("Detail"))->setAsString(RedactCredentials(Detail));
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
