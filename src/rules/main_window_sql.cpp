// The main window's SQL text routines: thin forwarders to core/sql_text.h
// with the logged-in user's name and the current parameter values.
#include "core/main_window.h"
#include "core/system_info.h"
#include "core/parameter_table.h"
#include "core/sql_text.h"

QString TMainForm::FindParam(const QString& sql, int index) const { return ::FindParam(sql, index); }

QString TMainForm::RepString(const QString& s, const QString& oldText, const QString& newText) const
{
    return ::RepString(s, oldText, newText);
}

void TMainForm::UpdateSQLConstValue(BoundSql& statement) const
{
    ::UpdateSQLConstValue(statement, SystemInfo.UserName);
}

BoundSql TMainForm::RepSQLPara(const QString& dataSetName, const QString& text) const
{
    return ::RepSQLPara(ParameterTable, dataSetName, text);
}

void TMainForm::RepSQLPara(const QString& dataSetName, BoundSql& statement) const
{
    ::RepSQLPara(ParameterTable, dataSetName, statement);
}
