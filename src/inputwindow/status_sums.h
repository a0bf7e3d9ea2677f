#pragma once
// The column sums of an input-window grid as one statement the database
// answers: "SELECT SUM([f1]),SUM([f2]),... FROM" the grid's source (a table
// name as it stands, a query as a derived table named A), then the rows'
// condition. Values never enter the text: the source's own values and the
// condition's stay bound.
#include "core/sql_text.h"

#include <QString>
#include <QStringList>

// The sums statement over `source` (trimmed); empty (no text) when there is
// no field to sum. A query that ends with ";" loses it; every query is named
// A, which the engines need for a derived table.
BoundSql StatusSumsStatement(const BoundSql& source, const QStringList& sumFields);

// Appends " Where " and `condition` to `into`, the condition's placeholders
// (colon and digits) renamed so that they meet no value or colon and digits
// of `into`; named markers keep their names.
// Nothing when the condition's text is blank.
void AppendSumsCondition(BoundSql& into, const BoundSql& condition);

class TDataSet;

// The sums of `fields` over the rows the data set shows, read from the rows
// themselves (its filter matched as the grid matches it), as the texts the
// database's SUM would give: whole numbers for integer fields, an empty text
// where no row has a value. The whole result is read first.
QStringList SumShownRows(TDataSet& ds, const QStringList& fields);
