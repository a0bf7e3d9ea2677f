/*
 * Holds the shared list of parameter values and its lookups, which scan in table order and pass
 * over entries with a blank name.
 */
#include "core/parameter_table.h"

#include "platform/text/text.h"

TParameterTable ParameterTable;

void TParameterTable::Append(const QString& dataSet, const QString& name, const QString& value)
{
    // Typed and Secret keep their defaults, so the text itself is the value.
    entries_.append(ParameterEntry{dataSet, name, value});
}

bool TParameterTable::BelongsTo(const ParameterEntry& entry, const QString& dataSet)
{
    return SameTextTrimmed(entry.DataSet, dataSet);
}

QList<ParameterEntry> TParameterTable::EntriesOf(const QString& dataSet) const
{
    QList<ParameterEntry> out;
    for (const ParameterEntry& e : entries_)
        if (!e.Name.trimmed().isEmpty() && BelongsTo(e, dataSet))
            out.append(e);
    return out;
}

const ParameterEntry* TParameterTable::Find(const QString& dataSet, const QString& name) const
{
    // The pointer refers into the list, so don't keep it across Append, Assign or Clear.
    for (const ParameterEntry& e : entries_)
        if (!e.Name.trimmed().isEmpty() && BelongsTo(e, dataSet) && SameTextTrimmed(e.Name, name))
            return &e;
    return nullptr;
}
