#pragma once
// The ODBC driver's entry point in its module (libqelor_odbc.so): a
// connection to an ODBC source, or nullptr with the reason in `error`.
#include "platform/db/db_driver.h"

#include <QString>

extern "C" {
using QelorOpenOdbc = qdb::Driver* (*)(const QString& odbcConnectString, const QString& user,
                                        const QString& password, QString* error);
}
