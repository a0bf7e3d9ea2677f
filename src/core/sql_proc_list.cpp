/*
 * Cuts a list of SQL statements and script blocks into parts and runs them in order, and fills the
 * parameters of a statement before it runs. The splitter knows nothing of databases: it hands each
 * part to a callback, and the library and Tabledoc runners supply callbacks that bind values,
 * apply the statement to a command or query of the global data module and execute it. Named
 * markers are filled first, then the user-name constant, and on the library path last the
 * parameters the database reports. Command and query objects are shared between statements, so
 * each run first clears what the previous one left.
 */
#include "core/sql_proc_list.h"

#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <algorithm>

void RunSQLProcList(const QString& List, const SQLProcRunner& Runner)
{
    RunSQLProcList(List, Runner, [](const QString& script) {
        if (!DataMdl)
            throw EScriptError(QStringLiteral("no data module"));
        // A script that does not compile has shown its messages and aborts
        // (EAbort); one that failed while running has shown its error and the
        // list goes on.
        DataMdl->RunScript(script);
        return true;
    });
}

void RunSQLProcList(const QString& List, const SQLProcRunner& Runner, const SQLScriptRunner& Script)
{
    // "\r\n" stands first in the pattern so that a Windows line end counts as one break, not two.
    const QStringList lines = List.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QStringList buffer;
    bool scriptMode = false;
    // Runs the gathered text under the current mode, so each marker branch below must call it
    // before changing scriptMode. The buffer is emptied before the callback runs.
    auto flush = [&] {
        const QString text = buffer.join(QLatin1Char('\n')).trimmed();
        buffer.clear();
        if (text.isEmpty())
            return;
        if (scriptMode) {
            if (!Script(text))
                Abort();
        } else {
            Runner(text);
        }
    };
    // For the lines "A", "GO", "<SCRIPT>", "x", "</SCRIPT>", "B" the calls are Runner("A"),
    // Script("x"), Runner("B").
    for (const QString& line : lines) {
        const QString u = line.trimmed().toUpper();
        if (u == QLatin1String("GO") || u.startsWith(QLatin1String("--"))) {
            flush();
            scriptMode = false;
        } else if (u == QLatin1String("<SCRIPT>")) {
            flush();
            scriptMode = true;
        } else if (u == QLatin1String("</SCRIPT>")) {
            flush();
            scriptMode = false;
        } else {
            buffer << line;
        }
    }
    // The last part needs no closing marker line.
    flush();
}

bool PromptSQLParams(BoundSql& stmt, const QString& promptSuffix)
{
    // Filled markers leave ":number" placeholders, so the colon test alone would not end the loop;
    // it ends when no name is found or nothing could be bound.
    while (stmt.sql.contains(QLatin1Char(':'))) {
        const QString name = FindParam(stmt.sql, 0);
        if (name.isEmpty())
            break;
        QString value;
        if (!InputQuery(QStringLiteral("请输入下面的值"), name + promptSuffix, value))
            return false;
        if (bindMarker(stmt, name, value) == 0)
            break;  // nothing left that the binder can fill
    }
    return true;
}

bool BindRecordParams(BoundSql& stmt, const RecordValueLookup& lookup, bool reportMissing)
{
    // FindParam counts colons, so one that begins no marker can hide a later marker from a pass.
    // The next pass finds it once earlier markers have been filled.
    for (int pass = 0; pass < 6 && stmt.sql.contains(QLatin1Char(':')); ++pass) {
        QStringList names;
        for (int i = 0; i <= stmt.sql.size(); ++i) {
            const QString n = FindParam(stmt.sql, i);
            if (n.isEmpty())
                break;
            if (!names.contains(n))
                names << n;
        }
        if (names.isEmpty())
            break;
        // Walking the sorted names backwards puts a longer name before its own prefix, such as
        // "NAME2" before "NAME".
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        int filled = 0;
        for (auto it = names.crbegin(); it != names.crend(); ++it) {
            const QString upper = it->toUpper();
            QVariant value;
            if (!lookup(upper, value)) {
                if (reportMissing) {
                    MessageBox(QStringLiteral("SQL语句错误:参数\"%1\"在当前打开的数据源字段中没有找到！").arg(upper),
                               QStringLiteral("SQL语句参数错误"), MB_OK | MB_ICONINFORMATION);
                    // Names handled earlier in the pass are already bound, so after false the
                    // statement may be partly filled.
                    return false;
                }
                continue;
            }
            filled += bindMarker(stmt, *it, value);
        }
        // Another pass over unchanged text would find the same names again.
        if (filled == 0)
            break;
    }
    return true;
}

bool PromptReportedParams(TParameters& params, const QString& promptSuffix)
{
    for (TParameter* p : params.reported()) {
        QString value;
        if (!InputQuery(QStringLiteral("请输入下面的值"), p->Name + promptSuffix, value))
            return false;
        // Values are set as they are entered; a later cancel leaves the earlier ones in place.
        p->setValue(value);
    }
    return true;
}

void FillReportedParams(TParameters& params, const RecordValueLookup& lookup)
{
    for (TParameter* p : params.reported()) {
        QString name = p->Name;
        // "@ID" becomes "ID", while a bare "?" becomes empty and is not looked up.
        while (!name.isEmpty() && QStringLiteral("@$?:").contains(name.front()))
            name.remove(0, 1);
        QVariant value;
        if (!name.isEmpty() && lookup(name.toUpper(), value) && value.isValid() && !value.isNull())
            p->setValue(value);
    }
}

void ApplyBoundSql(TADOCommand& command, const BoundSql& bound)
{
    command.Parameters.Clear();
    command.setCommandText(bound.sql);
    ApplyBoundValues(command.Parameters, bound);
}

namespace {
TDataMdl& libraryDataModule()
{
    if (!DataMdl)
        throw EDatabaseError(QStringLiteral("no data module"));
    return *DataMdl;
}
}  // namespace

void RunLibrarySQLProcList(const QString& List)
{
    RunSQLProcList(List, [](const QString& s) { RunLibrarySQLProc(s); });
}

void RunLibrarySQLProc(const QString& Statement)
{
    TDataMdl& dm = libraryDataModule();
    BoundSql b(Statement);
    // Markers are asked for before the user-name constant is replaced, and the shared command is
    // touched only after the user has answered.
    if (!PromptSQLParams(b))
        return;  // cancelled: the statement is not run
    ::UpdateSQLConstValue(b, SystemInfo.UserName);
    ApplyBoundSql(*dm.ADOCommand, b);
    // Then the placeholders the database itself reads in the statement.
    dm.ADOCommand->RefreshParameters();
    if (!PromptReportedParams(dm.ADOCommand->Parameters))
        return;
    dm.ADOCommand->Execute();
}

void RunTabledocSQLProcList(const QString& List)
{
    RunSQLProcList(List, [](const QString& s) { RunTabledocSQLProc(BoundSql(s)); });
}

void RunTabledocSQLProcList(const BoundSql& List)
{
    // Each part carries over only the values whose placeholders occur in it, under their old
    // numbers.
    RunSQLProcList(List.sql, [&](const QString& s) { RunTabledocSQLProc(boundSqlPart(List, s)); });
}

void RunTabledocSQLProc(const BoundSql& Statement)
{
    TDataMdl& dm = libraryDataModule();
    dm.Tabledoc->Close();
    BoundSql b = Statement;
    ::UpdateSQLConstValue(b, SystemInfo.UserName);
    // The query form of ApplyBoundSql does not clear parameters, unlike the command form, so it is
    // done here.
    dm.Tabledoc->Parameters.Clear();
    ApplyBoundSql(*dm.Tabledoc, b);
    // An opened result stays open for the caller; the next statement run through Tabledoc closes
    // it.
    if (IsQueryStatement(b.sql))
        dm.Tabledoc->Open();
    else
        dm.Tabledoc->ExecSQL();
}
