#pragma once
// Internal: the described classes (built once from the class table) and the
// per-class behaviour hooks of the generic property store.
#include "platform/components/components.h"

namespace ClassDefs {
void ensure();
// Whether the table describes a class of that name (any case), without
// describing it.
bool describes(const QString& className);
const TClassInfo* find(const QString& className);
QStringList names();
// After a slot was set (e.g. Font.Size keeps Font.Height in step).
void afterSet(TPersistent* object, const TPropInfo& prop);
// A sub-object of `owner` named `propName` changed (Font clears ParentFont).
void subObjectChanged(TPersistent* owner, const QString& propName);
// Whether a property's value is stored (Font only without ParentFont, ...).
bool isStored(const TPersistent* object, const TPropInfo& prop);
} // namespace ClassDefs
