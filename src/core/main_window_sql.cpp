// The main window's SQL text routines and statement runners: thin
// forwarders to core/sql_text.h (with the logged-in user's name and the
// current parameter values) and to the runners of SQL procedure lists
// (core/sql_proc_list.h).
#include "core/main_window.h"
#include "core/system_info.h"
#include "core/parameter_table.h"
#include "core/sql_proc_list.h"
#include "core/sql_text.h"

#include <QLabel>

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

void TMainForm::ExeSQLProcList(const QString& List) { RunLibrarySQLProcList(List); }
void TMainForm::ExeSQLProc(const QString& Statement) { RunLibrarySQLProc(Statement); }
void TMainForm::ExeTableDocSQLProcList(const QString& List) { RunTabledocSQLProcList(List); }
void TMainForm::ExeTableDocSQLProc(const QString& Statement) { RunTabledocSQLProc(BoundSql(Statement)); }
void TMainForm::ExeTableDocSQLProcList(const BoundSql& List) { RunTabledocSQLProcList(List); }
void TMainForm::ExeTableDocSQLProc(const BoundSql& Statement) { RunTabledocSQLProc(Statement); }

void TMainForm::ShowErrorMessage(const QString& Text)
{
    if (!PanelCurNodeInfo)
        return;
    PanelCurNodeInfo->setText(Text);
    PanelCurNodeInfo->setVisible(true);
}
