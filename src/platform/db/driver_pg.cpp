// PostgreSQL driver over libpq.
#include "platform/db/db_driver.h"
#include "platform/errors.h"

namespace qdb {

std::unique_ptr<Driver> openPostgres(const QString& host, int port, const QString& database, const QString& user,
                                     const QString& password, int connectTimeout)
{
    (void)host; (void)port; (void)database; (void)user; (void)password; (void)connectTimeout;
    throw EDatabaseError(QStringLiteral("PostgreSQL: provider not available"));
}

std::unique_ptr<Driver> openOdbc(const QString& odbcConnectString, const QString& user, const QString& password)
{
    (void)odbcConnectString; (void)user; (void)password;
    throw EDatabaseError(QStringLiteral("MSDASQL: provider not available"));
}

}  // namespace qdb
