#pragma once
// Internal: the system's own SQL on every provider. The system writes its DDL
// in one dialect ("int IDENTITY(1,1) PRIMARY KEY CLUSTERED", image, money,
// bit, text, varchar(n), datetime, SELECT ... INTO, ALTER TABLE ... ADD /
// ALTER COLUMN, DROP TABLE, [bracketed] names); this translator makes each
// form work on SQLite and PostgreSQL. Other statements pass unchanged,
// except that bracketed names become double-quoted ones on PostgreSQL. The
// translation table is in README.md beside this file.
#include "platform/db/db_driver.h"

namespace qdb {

// "[name]" -> "name" (ASCII letters folded to lower case, as PostgreSQL folds
// unquoted names) for providers without brackets; unchanged otherwise.
QString translateBrackets(const QString& sql, const Dialect& dialect);
// A column type of the system's dialect in the provider's words
// ("image" -> "bytea", "int IDENTITY(1,1) PRIMARY KEY CLUSTERED" -> ...).
QString translateColumnType(const QString& type, const Dialect& dialect);
// Runs one statement (placeholders already native, brackets already
// translated for the provider). Returns the rows affected, -1 when unknown.
qint64 executeTranslated(Driver& driver, const QString& sql, const QVariantList& params);

}  // namespace qdb
