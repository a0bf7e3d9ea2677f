#pragma once
// Query by form as plain logic: the conditions that the entries of the query
// boxes make on the master data set, and the condition that selects the rows
// of a detail data set that belong to its master's current row.
//
// Conditions are structured (field, operator, value): a quote, "%" or "_"
// typed into a number entry never changes what the filter means, and a text
// entry matches by the pattern the user typed ("%" and "_" as wildcards, no
// wildcard added: without one the whole value must be equal).
#include "platform/db/db_types.h"
#include "platform/db/filter.h"
#include "core/sql_text.h"

#include <QList>
#include <QString>
#include <optional>

class TDataSet;

// One entry of a query box: the covered control's field and the box's text.
struct QueryEntry {
    QString field;
    TFieldType type = ftUnknown;
    QString text;
};

// The condition of one entry; nothing for field types that take part in no
// query (blobs, memos, ...). A text that is no value of a number, Boolean or
// date-time field throws EConvertError naming the field and the text.
std::optional<FilterNode> QueryEntryCondition(const QueryEntry& entry);
// All entries' conditions joined by AND; an empty filter when none gives one.
FilterNode BuildQueryFilter(const QList<QueryEntry>& entries);

// A typed date, with an optional time (yyyy-mm-dd, yyyy/m/d, m/d/yyyy).
std::optional<QDateTime> ParseTypedDateTime(const QString& text);

// The condition selecting the rows of `detail` that belong to the current row
// of its master: each index field equal to the master field at the same place
// of the two ";" lists (the last index field takes the rest of the master
// list), values bound. Empty when the data set has no master data set;
// "1+1=2" when the lists are empty.
BoundSql MasterCondition(const TDataSet& detail);
