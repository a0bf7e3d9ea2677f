#pragma once
// Steps shared by the schema upgrade's targets (the layer's connection,
// libpq, sqlite3): what a translation needs to know of a table, and how the
// statements of one translated change are run.
#include "core/schema.h"
#include "core/schema_sql.h"

#include <functional>

// The columns of a table as the translation sees them: the names, the
// identity columns (AutoInc) and the boolean ones.
NativeTable NativeTableOfColumns(const QList<ColumnInfo>& columns);

// Runs the statements `tr` translated `sql` into through `run` (a statement
// already in the provider's SQL, with its parameters). A single statement
// runs with `params`; several (or a table rebuild) succeed or fail together
// in one transaction of `target` and take no parameters (EDatabaseError).
void RunTranslatedChange(SchemaTarget& target, const QString& sql, const TranslatedSql& tr,
                         const QVariantList& params,
                         const std::function<void(const QString& statement, const QVariantList& params)>& run);
