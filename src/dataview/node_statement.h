#pragma once
// The statement of a node's data: the parameter scan that asks the values of
// the markers a stored statement list still holds, and the small runner and
// detail data sets the node page uses.
#include "core/sql_text.h"

#include <QString>
#include <functional>
#include <optional>

class TADOQuery;
class TADOConnection;
class TADODataSet;
class TCustomADODataSet;
class TDataSource;

// Walks the statement's colons from the start (at most 4,999; colons inside
// script blocks, SqlScriptBlocks, are passed over) and, for each marker whose name has no
// value yet (names compared without regard to case), asks `ask` with the
// name once; the answer is bound as text at every occurrence of the name.
// Then each marker the statement still holds is asked the same way. Returns
// false when an answer was cancelled (nullopt).
using AskParameterFn = std::function<std::optional<QString>(const QString& name)>;
bool AskStatementParameters(BoundSql& statement, const AskParameterFn& ask);

// The prompt of one parameter: the input box "请输入下面的值" with the name
// followed by ":　　" as its label.
std::optional<QString> PromptParameterValue(const QString& name);

// The statement of a table node: "SELECT * FROM " and the table's name,
// bracketed unless it is written bracketed already.
QString TableNodeStatement(const QString& tableName);

// The statement a data set holds now, with the values its parameters were
// given when it was opened (only the parameters that have a value).
BoundSql CurrentStatement(TCustomADODataSet& ds);

