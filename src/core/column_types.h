#pragma once
// The column type, in the system's DDL, with which a new table in another
// database (a client cache, a package, a backup, an upsized library) holds
// the values of a field type. The data-access layer translates it for the
// provider.
#include "platform/db/db_types.h"

#include <QString>

// Text beginning with a blank ("VARCHAR(n)", "INTEGER", "Bit", "float",
// "MONEY", "datetime", the identity key, "Image", "text"); empty for a type
// without a column type. `inward` gives the spelling of tables created inside
// a library ("LOGICAL", "Money", the identity key with one blank).
QString ColumnTypeOfField(TFieldType type, int size, bool inward = false);
