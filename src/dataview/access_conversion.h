#pragma once
// Turning an Access database (".mdb") into a new data library: every user
// table of the Access file with its columns and rows, the system tables, and
// one top-level information node per user table. The library is built in a
// temporary file beside the target and renamed to the target only when all
// of it was written; on any failure the temporary file is removed and no
// target exists. The Access file is only read.
#include "platform/access/access_file.h"

#include <QString>
#include <QStringList>
#include <functional>

// The column type (in the system's DDL) a converted Access column gets.
QString AccessColumnSqlType(const AccessColumn& column);

// Refuses (EDatabaseError naming it) an Access table that would take the
// name of a system table or of the reserved work table "TempTable" (letter
// case ignored, as the library's engines ignore it).
void CheckAccessTableName(const QString& name);

// Called at each step of a conversion with a short description ("表 X",
// "系统表", "节点"); a hook that throws makes the conversion fail there (tests).
using ConversionStageHook = std::function<void(const QString& stage)>;
void SetConversionStageHook(ConversionStageHook hook);

// The message of a target that exists already.
QString ConversionTargetExistsMessage();

// Builds the library `target` from the Access file `source` and returns the
// names of the converted tables, in the order of the Access file (the order
// of their nodes). `status` (optional) hears what is being done. Throws
// EDatabaseError (or EInOutError) on failure, after removing the temporary
// file: when `target` exists, when an Access table is named like a system
// table or the reserved work table, and for any read or write error.
QStringList ConvertAccessDatabase(const QString& source, const QString& target,
                                  const std::function<void(const QString&)>& status = {});
