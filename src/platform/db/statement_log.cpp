// The diagnostic log of failed statements: the user's message names what
// failed; the statement text is kept here for whoever looks into it.
#include "platform/db/db_driver.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(sqlLog, "qelor.sql")
}

namespace qdb {

void logFailedStatement(const QString& message, const QString& sql)
{
    qCWarning(sqlLog).noquote() << message << "\n  statement:" << sql.simplified();
}

}  // namespace qdb
