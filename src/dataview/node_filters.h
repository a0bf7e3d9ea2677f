#pragma once
// The logic behind the grid tools of the node data page: sorting by title
// clicks, the named record filters, field filters and field calculators
// stored with the node, the quick filter bar's conditions, and the UPDATE
// statements of the field calculators.
//
// Typed values never enter SQL text: a quick-filter condition becomes a
// client filter text with its value quoted the filter parser's way (a quote
// inside doubled), and a filter in effect becomes an SQL WHERE whose values
// are bound parameters.
#include "platform/db/db_types.h"
#include "platform/db/filter.h"
#include "core/sql_text.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------
// Sorting by title clicks
// ---------------------------------------------------------------------------
// The marks a sorted column's title ends with.
inline const QString kSortMarkAsc = QStringLiteral("↑");
inline const QString kSortMarkDesc = QStringLiteral("↓");

struct SortClickResult {
    QString sort;     // the new sort string of the data set
    QString caption;  // the new title caption of the clicked column
};

// One title click on the column of `fieldName` whose title reads `caption`.
// Terms of the sort string are the field name followed by " ASC " or " DESC"
// (five characters each), joined by ",". The term of exactly this field name
// is looked for: not found, the term name + " ASC " is added (after a ",");
// found, the five characters after the name decide: without "ASC" the term
// becomes ascending, otherwise descending. The rest of the string stays.
// The caption gets "↑" or "↓": a mark already at its end is replaced, else
// the mark is appended.
SortClickResult SortByTitleClick(const QString& sort, const QString& fieldName, const QString& caption);

// The caption without a trailing "↑" or "↓".
QString WithoutSortMark(const QString& caption);

// The first item of the field-calculator list: run every calculator.
inline const QString kAllCalculators = QStringLiteral("所有计算字段...");

// ---------------------------------------------------------------------------
// Quick filter conditions
// ---------------------------------------------------------------------------
// The operators of the quick filter bar, in the order of its list.
const QStringList& QuickFilterOperators();

struct QuickFilterCondition {
    QString field;
    QString op;      // one of QuickFilterOperators()
    QString value;   // as typed
    TFieldType fieldType = ftUnknown;
};

// The condition as client filter text: the field name (bracketed when it is
// not a plain word), a blank, the operator, a blank, the value. A value for
// a string field, and any value that is not a plain number, is quoted with
// single quotes (a quote inside doubled), so the filter parser reads it back
// as exactly the typed text. Throws EDatabaseError for an unknown operator or
// a field name the filter syntax cannot hold.
QString QuickFilterText(const QuickFilterCondition& condition);

// A field name as client filter text: as it stands when it is a plain word,
// else bracketed. Throws EDatabaseError for a name the filter syntax cannot
// hold (empty, or holding "]").
QString FilterFieldText(const QString& field);

// The filter after a quick-filter click: the old filter + " And " +
// the condition while the old one is in effect and not blank, else the
// condition alone.
QString NarrowedFilter(const QString& oldFilter, bool filtered, const QString& condition);

// ---------------------------------------------------------------------------
// SQL from filters and field calculators
// ---------------------------------------------------------------------------
// A filter as an SQL condition on the statement's columns. Each value becomes
// a placeholder bound in `into` (names chosen so that they meet no value or
// colon-and-digits text of `into`; `into.sql` must already hold the rest of
// the statement). Text comparisons ignore letter case as the client filter
// does; LIKE patterns take "*" and "?" as "%" and "_". `fieldType` gives the
// type of a field by name (ftUnknown when it is not known).
using FieldTypeFn = std::function<TFieldType(const QString& field)>;
QString FilterWhereSql(const FilterNode& filter, const FieldTypeFn& fieldType, BoundSql& into);

// A plain single-table query "SELECT ... FROM table [WHERE ...] [ORDER BY ...]"
// taken apart; nullopt for anything else (joins, several tables, grouping,
// unions, several statements, ...).
struct PlainSelect {
    QString table;  // as written (bracketed or a plain name)
    QString where;  // the condition after WHERE, empty when none
};
std::optional<PlainSelect> ParsePlainSelect(const QString& sql);

// The UPDATE of one field calculator: `assignment` (a FieldAssignList line)
// set on the rows of `source` (a bound plain single-table query), limited to
// the rows `filter` admits when it is not empty. The source's WHERE keeps
// its bound values. Throws EDatabaseError when the source is not a plain
// single-table query (the engines cannot update a derived table).
BoundSql CalculatorUpdate(const BoundSql& source, const QString& assignment, const FilterNode& filter,
                          const FieldTypeFn& fieldType);

// The statement with every ";" removed where it stands outside quotes,
// brackets and comments (so it can stand inside "FROM (...)").
QString WithoutStatementSemicolons(const QString& statement);

// The query that lists the distinct values of one field of a statement (at
// most `limit` rows, every value when `limit` is 0): "SELECT TOP n" for
// `topSyntax`, else with LIMIT.
// Semicolons outside quotes are removed from the statement.
QString DistinctValuesQuery(const QString& statement, const QString& field, int limit, bool topSyntax);
