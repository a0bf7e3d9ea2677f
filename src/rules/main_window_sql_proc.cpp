// The main window's statement runners of SQL procedure lists (the runners
// themselves are core/sql_proc_list.h).
#include "core/main_window.h"
#include "core/sql_proc_list.h"

#include <QLabel>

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
