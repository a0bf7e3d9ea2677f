// The main window's SQL text routines and statement runners: thin
// forwarders to core/sql_text.h (with the logged-in user's name and the
// current parameter values) and to the runners of SQL procedure lists
// (core/sql_proc_list.h).
#include "core/main_window.h"
#include "core/system_info.h"
#include "core/parameter_table.h"
#include "core/sql_proc_list.h"
#include "core/sql_text.h"

#include <QSplitter>
#include <QTextEdit>
#include <algorithm>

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
    QTextEdit* memo = PanelCurNodeInfo ? DBMemoCurNodeInfo() : nullptr;
    if (!memo)
        return;
    // The pane shows the text as it is: a statement holds "<", ">" and
    // "<SCRIPT>" blocks, which rich text would swallow.
    PanelCurNodeInfo->setVisible(true);
    if (Splitter3) {
        QList<int> sizes = Splitter3->sizes();
        if (sizes.size() == 2 && sizes[0] < memo->fontMetrics().height() * 3) {
            const int total = sizes[0] + sizes[1];
            sizes[0] = std::min(total / 2, memo->fontMetrics().height() * 4);
            sizes[1] = total - sizes[0];
            Splitter3->setSizes(sizes);
        }
    }
    memo->setPlainText(Text);
}
