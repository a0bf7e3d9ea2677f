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
