/*
 * Loads timed tasks from a query and runs the due ones in passes of a worker thread that hands the
 * real work to the GUI thread. Execute picks a task with AutoTaskDue and gives its list to
 * RunAutoSQLList, which runs each statement through RunAutoStatement inside one Synchronize call.
 * AutoTaskIndex and AutoStatementText carry the current task and statement between these steps,
 * and errors and row flags are kept in the task itself. To end the thread, call Terminate and then
 * WaitServing on the GUI thread, because the worker may be blocked waiting for that thread.
 */
#include "rules/auto_tasks.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "core/sql_proc_list.h"
#include "core/sql_text.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>

std::vector<TAutoExe> AutoExes;
QString AutoStatementText;
// With -1, before the first task, AutoTaskAt gives nullptr.
int AutoTaskIndex = -1;
TAutoHint* AutoHintThread = nullptr;

namespace {
// Leaves the thread body when the thread was told to end.
struct StopRequested {};

QString textOf(const TDataSet& q, const char* column)
{
    // A missing column and a null value both read as empty text.
    const TField* f = q.FindField(QString::fromLatin1(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Panel 0 of the main window's status bar.
void setStatusPanel0(const QString& text)
{
    if (MainFormFrame() && MainFormStatusBar())
        MainFormStatusBar()->showMessage(text);
}
}  // namespace

std::vector<TAutoExe> LoadAutoExes(TDataSet& query, const QString& userName)
{
    std::vector<TAutoExe> tasks;
    // The query may come in open or closed; it is left closed.
    if (!query.Active())
        query.Open();
    const QString user = userName.toUpper();
    for (query.First(); !query.Eof(); query.Next()) {
        const TField* enabled = query.FindField(QStringLiteral("IsEnabled"));
        // A missing or null IsEnabled counts as disabled.
        if (!enabled || enabled->IsNull() || !enabled->AsBoolean())
            continue;
        const QString users = textOf(query, "UserList");
        // For user Ann, a list with the line "ann" loads the task, while " ann" does not, because
        // the blank takes part in the comparison. A list of blanks alone admits everyone.
        if (!users.trimmed().isEmpty()) {
            const QStringList lines = users.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            bool forUser = false;
            for (const QString& line : lines)
                forUser = forUser || line.toUpper() == user;
            if (!forUser)
                continue;
        }
        TAutoExe t;
        const TField* id = query.FindField(QStringLiteral("ID"));
        t.ID = id && !id->IsNull() ? id->AsInteger() : 0;
        t.AutoName = textOf(query, "AutoName");
        t.AutoType = textOf(query, "AutoType");
        t.HintText = textOf(query, "HintText");
        const TField* interval = query.FindField(QStringLiteral("Interval"));
        t.Interval = interval && !interval->IsNull() ? interval->AsInteger() : 0;
        t.ExeText = textOf(query, "ExeText");
        const TField* list = query.FindField(QStringLiteral("SQLList"));
        // A null column leaves SQLList absent, and Execute then runs nothing for the task.
        if (list && !list->IsNull())
            t.SQLList = list->AsString().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        tasks.push_back(std::move(t));
    }
    query.Close();
    return tasks;
}

qint64 AutoTaskClockNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool AutoTaskDue(const TAutoExe& task, qint64 now)
{
    // With LastRun 5000 and Interval 3 the task is due from 8000 on; with Interval 0 it is due in
    // every pass. The product is taken in 64 bits, since 3000000 seconds in milliseconds would
    // already overflow an int.
    return !task.LastRun || now - *task.LastRun >= qint64(task.Interval) * 1000;
}

int CountedAutoHints(const std::vector<TAutoExe>& tasks)
{
    int n = 0;
    for (const TAutoExe& t : tasks)
        if (t.HasRows && !t.HintStopped && t.AutoType == kAutoTypeHint)
            ++n;
    return n;
}

TAutoExe* AutoTaskAt(int index)
{
    // The pointer is good only until AutoExes is filled anew.
    return index >= 0 && size_t(index) < AutoExes.size() ? &AutoExes[size_t(index)] : nullptr;
}

// ---------------------------------------------------------------- TAutoHint

TAutoHint::TAutoHint(AutoHintTiming timing) : timing_(std::move(timing))
{
    // The name debuggers show for the thread.
    setObjectName(QStringLiteral("AppAutoHint"));
    // Execute calls the clock without a test, and calling an empty std::function throws.
    if (!timing_.Clock)
        timing_.Clock = &AutoTaskClockNow;
}

TAutoHint::~TAutoHint()
{
    // Destroying a QThread that still runs is a fatal error in Qt, so the thread is ended and
    // waited for first.
    if (isRunning()) {
        Terminate();
        WaitServing();
    }
    if (AutoHintThread == this)
        AutoHintThread = nullptr;
}

void TAutoHint::Terminate()
{
    // The request is set before the wake-up. Execute tests it and starts its pause under the same
    // mutex, so the wake-up cannot fall between test and pause and get lost.
    requestInterruption();
    QMutexLocker lock(&pauseMutex_);
    pauseWake_.wakeAll();
}

void TAutoHint::WaitServing()
{
    // A plain wait would deadlock: the worker may sit in a blocking call that only this thread can
    // serve. Short waits of 10 ms therefore alternate with delivering the calls queued for this
    // object.
    while (!wait(QDeadlineTimer(10)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Delivers what was queued just before the thread ended.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TAutoHint::Synchronize(const std::function<void()>& call)
{
    // The exception is carried over by hand, because it must not pass through Qt's event delivery.
    // The call runs in the thread this object lives in, the one that created it and not the
    // worker; made from that same thread, it would wait for itself forever.
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        this,
        [&] {
            inSync_ = true;
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
            inSync_ = false;
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void TAutoHint::run()
{
    try {
        Execute();
    } catch (...) {
        // Nothing leaves the thread: its failures were reported on the GUI thread.
    }
}

void TAutoHint::Execute()
{
    try {
        while (!stopping()) {
            bool changed = false;
            bool rowsSeen = false;
            for (int i = 0; i < int(AutoExes.size()) && !stopping(); ++i) {
                // RunAutoSQLList and RunAutoStatement find the task to report errors to by this
                // index, so it is set before either runs.
                AutoTaskIndex = i;
                TAutoExe& task = AutoExes[size_t(i)];
                if (task.Skipped || !AutoTaskDue(task, timing_.Clock()))
                    continue;
                int statements = 0;
                bool compiled = true;
                if (task.SQLList) {
                    const QString text = task.SQLList->join(QLatin1Char('\n'));
                    compiled = RunAutoSQLList(text, statements);
                }
                // A stop leaves before LastRun is updated, so an interrupted run does not count as
                // one.
                if (stopping())
                    throw StopRequested{};
                if (!compiled)
                    task.Skipped = true;
                // The hint follows the result the task itself left: a task
                // that ran no statement has no rows.
                Synchronize([&] {
                    // The lambda writes to locals of the worker, which is safe from races because
                    // the worker is blocked until the call returns.
                    TAutoExe* t = AutoTaskAt(i);
                    TADOQuery* q = DataMdl ? DataMdl->ADOQueryAutoExe : nullptr;
                    // All tasks share one query, so without the statement count a result left open
                    // by an earlier task would pass for this one's.
                    const bool rows = t && statements > 0 && q && q->Active() && !q->IsEmpty();
                    if (!t)
                        return;
                    if (!rows) {
                        if (t->HasRows) {
                            t->HasRows = false;
                            changed = true;
                        }
                    } else {
                        if (!t->HasRows) {
                            t->HasRows = true;
                            changed = true;
                        }
                        rowsSeen = true;
                    }
                });
                if (stopping())
                    throw StopRequested{};
                // Taken after the run: a task with Interval 5 that ends at 20000 is due again at
                // 25000, however long it took.
                task.LastRun = timing_.Clock();
            }
            // The timer is touched only when some task's HasRows changed in this pass.
            if (changed && !stopping())
                Synchronize(rowsSeen ? &TAutoHint::EnableHintTimer : &TAutoHint::DisableHintTimer);
            passes_.fetchAndAddRelaxed(1);
            // Due times are tested once a pass, so a task can start late by about one pause: due
            // at 8000 with passes at 7600 and 8600, it starts at 8600.
            QMutexLocker lock(&pauseMutex_);
            if (!stopping())
                pauseWake_.wait(&pauseMutex_, QDeadlineTimer(timing_.PauseMs));
        }
    } catch (const StopRequested&) {
    }
    // Reached after a stop as well, and it needs the GUI thread once more, so that thread has to
    // keep serving calls until the worker has ended.
    Synchronize(&TAutoHint::DisableHintTimer);
}

bool TAutoHint::RunAutoSQLList(const QString& text)
{
    int statements = 0;
    return RunAutoSQLList(text, statements);
}

bool TAutoHint::RunAutoSQLList(const QString& text, int& statements)
{
    const int task = AutoTaskIndex;
    bool compiled = true;
    // The whole list runs in one synchronised call and, on the auto-task
    // query's connection, in one transaction: a task that is stopped or
    // killed half-way leaves none of its changes, and no save of the user's
    // can slip into the task's transaction between two of its statements.
    Synchronize([&] {
        TDataMdl* dm = DataMdl;
        TADOConnection* conn = dm && dm->ADOQueryAutoExe ? dm->ADOQueryAutoExe->Connection() : nullptr;
        std::optional<TransactionGuard> guard;
        // Without an open connection there is no guard, and the list runs outside a transaction.
        if (conn && conn->Connected())
            guard.emplace(*conn);
        try {
            RunSQLProcList(
                text,
                [&](const QString& s) {
                    const QString statement = s.trimmed();
                    // Blank pieces are neither run nor counted.
                    if (statement.isEmpty())
                        return;
                    AutoStatementText = statement;
                    RunAutoStatement();
                    // A statement that failed counts too, since RunAutoStatement handles its error
                    // and returns normally.
                    ++statements;
                    if (AutoTaskStatementHook)
                        AutoTaskStatementHook(statements);
                    // The catch below takes only EAbort, so this passes it and destroys the guard
                    // uncommitted, which undoes the list. Synchronize then raises it again in the
                    // worker, where it ends Execute.
                    if (stopping())
                        throw StopRequested{};
                },
                [&](const QString& script) {
                    if (script.trimmed().isEmpty() || !DataMdl)
                        return true;
                    try {
                        DataMdl->RunScript(script);
                    } catch (const EAbort&) {
                        // The compiler's messages were shown; the task keeps
                        // the first error as its error text.
                        if (TAutoExe* t = AutoTaskAt(task)) {
                            for (const ScriptMessage& m : DataMdl->Script->CompilerMessages())
                                if (m.kind == ScriptMessage::Error) {
                                    t->ErrorText = m.formatted();
                                    break;
                                }
                        }
                        // Passed on so that the catch around the whole list ends the run and
                        // reports a failed compile.
                        throw;
                    }
                    if (stopping())
                        throw StopRequested{};
                    return true;
                });
        } catch (const EAbort&) {
            // What ran before the failed script is still committed below: if the script follows
            // two statements, both keep their changes and nothing after it runs.
            compiled = false;
        }
        // A script of the task may have closed the library: nothing is left
        // to commit then.
        if (guard && conn && conn->Connected())
            guard->commit();
    });
    return compiled;
}

// Empty by default, in which case no call is made.
std::function<void(int)> AutoTaskStatementHook;

void TAutoHint::RunAutoStatement()
{
    TDataMdl* dm = DataMdl;
    if (!dm)
        return;
    TADOQuery* q = dm->ADOQueryAutoExe;
    const QString upper = AutoStatementText.trimmed().toUpper();
    TADOConnection* conn = q->Connection();
    // A failing statement is taken back alone; the rest of the task goes on.
    std::optional<TransactionGuard> step;
    try {
        // Each statement closes the query first, so at the end of a list only the rows of its last
        // statement can still be open.
        q->Close();
        // The inner guard is made only inside the list's transaction; otherwise the statement runs
        // without one.
        if (conn && conn->Connected() && conn->InTransaction())
            step.emplace(*conn);
        q->CommandTimeout = 3000;
        // Built from the text as written, before AutoStatementText is upper-cased below; otherwise
        // a literal such as 'abc' would reach the database as 'ABC'.
        BoundSql statement(AutoStatementText);
        UpdateSQLConstValue(statement, SystemInfo.UserName);
        q->Parameters.Clear();
        ApplyBoundSql(*q, statement);
        AutoStatementText = upper;
        // A query is opened so that its rows stay for the hint check; other statements leave no
        // rows.
        if (IsQueryStatement(AutoStatementText))
            q->Open();
        else
            q->ExecSQL();
        if (step)
            step->commit();
    } catch (const std::exception& e) {
        // The guard is declared outside the try so that it can be dropped here, while the list's
        // own transaction stays open.
        step.reset();
        // The error stops neither the task nor the thread.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        const QString message = ex ? ex->message() : QString::fromUtf8(e.what());
        // Both values go into one arg call, which fills the places in a single pass. With two
        // chained calls, a %2 inside the SQL, as in LIKE '%2', would be replaced by the error
        // message.
        setStatusPanel0(QStringLiteral("事务异常-SQL语句:\r\n%1\r\n异常信息:%2").arg(upper, message));
        if (TAutoExe* t = AutoTaskAt(AutoTaskIndex)) {
            t->ErrorSQL = upper;
            t->ErrorText = message;
        }
    }
}

void TAutoHint::EnableHintTimer()
{
    // Starting a running QTimer restarts its interval, so an active one is left alone.
    if (MainFormFrame() && MainFormFrame()->Timer && !MainFormFrame()->Timer->isActive())
        MainFormFrame()->Timer->start();
}

void TAutoHint::DisableHintTimer()
{
    // The ready text is shown only when the timer was really running, so a message such as a
    // statement error is not overwritten while nothing blinks.
    if (MainFormFrame() && MainFormFrame()->Timer && MainFormFrame()->Timer->isActive()) {
        MainFormFrame()->Timer->stop();
        setStatusPanel0(QStringLiteral("准备"));
    }
}
