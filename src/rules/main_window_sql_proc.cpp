// The main window's statement runners of SQL procedure lists.
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "rules/sql_proc_list.h"

#include <QLabel>

namespace {
TDataMdl& dataModule()
{
    if (!DataMdl)
        throw EDatabaseError(QStringLiteral("no data module"));
    return *DataMdl;
}
}  // namespace

void TMainForm::ExeSQLProcList(const QString& List)
{
    RunSQLProcList(List, [this](const QString& s) { ExeSQLProc(s); });
}

void TMainForm::ExeSQLProc(const QString& Statement)
{
    TDataMdl& dm = dataModule();
    BoundSql b(Statement);
    if (!PromptSQLParams(b))
        return;  // cancelled: the statement is not run
    ::UpdateSQLConstValue(b, SystemInfo.UserName);
    ApplyBoundSql(*dm.ADOCommand, b);
    dm.ADOCommand->Execute();
}

void TMainForm::ExeTableDocSQLProcList(const QString& List)
{
    RunSQLProcList(List, [this](const QString& s) { ExeTableDocSQLProc(s); });
}

void TMainForm::ExeTableDocSQLProc(const QString& Statement)
{
    ExeTableDocSQLProc(BoundSql(Statement));
}

void TMainForm::ExeTableDocSQLProcList(const BoundSql& List)
{
    RunSQLProcList(List.sql, [&](const QString& s) { ExeTableDocSQLProc(boundSqlPart(List, s)); });
}

void TMainForm::ExeTableDocSQLProc(const BoundSql& Statement)
{
    TDataMdl& dm = dataModule();
    dm.Tabledoc->Close();
    BoundSql b = Statement;
    ::UpdateSQLConstValue(b, SystemInfo.UserName);
    dm.Tabledoc->Parameters.Clear();
    ApplyBoundSql(*dm.Tabledoc, b);
    if (IsQueryStatement(b.sql))
        dm.Tabledoc->Open();
    else
        dm.Tabledoc->ExecSQL();
}

void TMainForm::ShowErrorMessage(const QString& Text)
{
    if (!PanelCurNodeInfo)
        return;
    PanelCurNodeInfo->setText(Text);
    PanelCurNodeInfo->setVisible(true);
}
