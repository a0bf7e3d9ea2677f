// The main window's statement runners of SQL procedure lists (the runners
// themselves are core/sql_proc_list.h).
#include "core/main_window.h"
#include "core/sql_proc_list.h"

#include <QSplitter>
#include <QTextEdit>
#include <algorithm>

void TMainForm::ExeSQLProcList(const QString& List) { RunLibrarySQLProcList(List); }
void TMainForm::ExeSQLProc(const QString& Statement) { RunLibrarySQLProc(Statement); }
void TMainForm::ExeTableDocSQLProcList(const QString& List) { RunTabledocSQLProcList(List); }
void TMainForm::ExeTableDocSQLProc(const QString& Statement) { RunTabledocSQLProc(BoundSql(Statement)); }
void TMainForm::ExeTableDocSQLProcList(const BoundSql& List) { RunTabledocSQLProcList(List); }
void TMainForm::ExeTableDocSQLProc(const BoundSql& Statement) { RunTabledocSQLProc(Statement); }

void TMainForm::ShowErrorMessage(const QString& Text)
{
    if (!PanelCurNodeInfo || !DBMemoCurNodeInfo)
        return;
    // The pane shows the text as it is: a statement holds "<", ">" and
    // "<SCRIPT>" blocks, which rich text would swallow.
    PanelCurNodeInfo->setVisible(true);
    if (Splitter3) {
        QList<int> sizes = Splitter3->sizes();
        if (sizes.size() == 2 && sizes[0] < DBMemoCurNodeInfo->fontMetrics().height() * 3) {
            const int total = sizes[0] + sizes[1];
            sizes[0] = std::min(total / 2, DBMemoCurNodeInfo->fontMetrics().height() * 4);
            sizes[1] = total - sizes[0];
            Splitter3->setSizes(sizes);
        }
    }
    DBMemoCurNodeInfo->setPlainText(Text);
}
