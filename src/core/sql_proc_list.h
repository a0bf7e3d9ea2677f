#pragma once
// SQL procedure lists: lists of statements and script blocks stored in memo
// columns and settings nodes, cut into parts by RunSQLProcList and run in
// order. Marker lines (trimmed, any case): "GO", any line beginning "--",
// "<SCRIPT>", "</SCRIPT>"; each ends the text gathered so far and is dropped.
// Text between "<SCRIPT>" and the next marker line is a script, everything
// else SQL. Empty parts are skipped.
//
// Nothing is caught inside the splitter: an exception from a statement or a
// script leaves the list. A script that does not compile stops the list with
// the silent abort (EAbort) after its messages were shown.
//
// Values reach statements only as bound parameters (core/sql_text.h).
#include "core/sql_text.h"

#include <QString>
#include <QVariant>
#include <functional>

// Runs one statement of a list.
using SQLProcRunner = std::function<void(const QString& Statement)>;
// Runs one script block; false when it did not compile (its messages shown).
using SQLScriptRunner = std::function<bool(const QString& Script)>;

// Splits List and hands each statement to Runner and each script block to
// TDataMdl::RunScript of the global data module.
void RunSQLProcList(const QString& List, const SQLProcRunner& Runner);
// The same with a script runner of the caller's.
void RunSQLProcList(const QString& List, const SQLProcRunner& Runner, const SQLScriptRunner& Script);

// The prompting runner's parameter filling: every marker, first to last, is
// asked for with the input box "请输入下面的值" (prompt: name + ":　　") and
// bound as text. False when the user cancelled (the statement is not run).
// `promptSuffix` follows the name in the prompt (the operation trees use
// ":    ").
bool PromptSQLParams(BoundSql& stmt, const QString& promptSuffix = QStringLiteral(":　　"));

// The record runners' parameter filling. `lookup` gives the value for an
// upper-cased marker name (false: no data set has that field). Up to six
// passes over the markers, longer names first; a null value binds SQL NULL.
// With `reportMissing` a name without a value source shows the box
// "SQL语句错误:参数"%s"在当前打开的数据源字段中没有找到！" and the result is
// false (the statement is not run); otherwise the marker stays as written.
using RecordValueLookup = std::function<bool(const QString& upperName, QVariant& value)>;
bool BindRecordParams(BoundSql& stmt, const RecordValueLookup& lookup, bool reportMissing);

class TParameters;
// The statement's own parameters that the database reported (after
// RefreshParameters), each asked for in order with the box of
// PromptSQLParams; false when the user cancelled.
bool PromptReportedParams(TParameters& params, const QString& promptSuffix = QStringLiteral(":　　"));
// Each reported parameter whose name (without its leading "@", "$" or "?")
// `lookup` knows with a non-null value takes that value; the others stay
// unfilled.
void FillReportedParams(TParameters& params, const RecordValueLookup& lookup);

class TADOCommand;
// Gives a command the statement and its bound values.
void ApplyBoundSql(TADOCommand& command, const BoundSql& bound);

// The statement runners of the library and of the node's master data:
// RunLibrarySQLProcList runs each statement on the library connection, asking
// for its markers (a cancelled question skips the statement);
// RunTabledocSQLProcList runs each through Tabledoc (queries opened, commands
// executed). The bound form gives each statement the values of the
// placeholders it holds.
void RunLibrarySQLProcList(const QString& List);
void RunLibrarySQLProc(const QString& Statement);
void RunTabledocSQLProcList(const QString& List);
void RunTabledocSQLProcList(const BoundSql& List);
void RunTabledocSQLProc(const BoundSql& Statement);
