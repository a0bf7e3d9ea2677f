// STAND-IN for the login of an opened library (TMainForm::LoginOption),
// until the login window with users and rights replaces this file.
//
// A library without a "Users" table has only the super user: the login is
// "Admin" without asking. A library with users is refused here rather than
// entered without a password check.
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/errors.h"

void TMainForm::LoginOption()
{
    bool hasUsers = false;
    for (const QString& table : DataMdl->ADOConnection->TableNames())
        hasUsers = hasUsers || table.toUpper() == QLatin1String("USERS");
    if (hasUsers)
        throw EDatabaseError(QStringLiteral("此信息库设有用户及权限，当前版本尚不能登录。"));
    SystemInfo.UserName = QStringLiteral("Admin");
    if (SystemInfo.LoginOut)
        DataMdl->AppendLog(QStringLiteral("系统登录"), QString(), QString());
}
