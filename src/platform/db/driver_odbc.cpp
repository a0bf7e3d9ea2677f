// Connections to ODBC sources (provider MSDASQL): the driver is in a module
// loaded by the first such connection (db/module/odbc_driver.h).
#include "platform/db/db_driver.h"
#include "platform/db/module/odbc_driver.h"
#include "platform/errors.h"
#include "platform/program_module.h"

namespace qdb {

std::unique_ptr<Driver> openOdbc(const QString& odbcConnectString, const QString& user, const QString& password)
{
    QString why;
    static const auto open = ProgramModuleFunction<QelorOpenOdbc>("odbc", "qelorOpenOdbc", &why);
    if (!open)
        throw EDatabaseError(QStringLiteral("MSDASQL: the ODBC driver cannot be loaded: %1").arg(why));
    QString error;
    std::unique_ptr<Driver> driver(open(odbcConnectString, user, password, &error));
    if (!driver)
        throw EDatabaseError(error);
    return driver;
}

}  // namespace qdb
