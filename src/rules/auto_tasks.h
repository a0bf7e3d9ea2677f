#pragma once
// Auto tasks: timed statement lists of table AutoExe that run every so many
// seconds while a library is open. A task of kind "执行提示" also raises a
// hint while its last run left rows: the main window's status bar blinks the
// count and the hint window (rules/form_auto_hints.h) lists them.
//
// The one worker thread TAutoHint (global AutoHintThread) only keeps time and
// decides which task is due. Everything else it does - every statement, every
// script block, the check of the result and the switching of the blinking -
// runs on the GUI thread through its one synchronised call (a blocking queued
// call), so the data module, the script engine and the windows are touched by
// the GUI thread only. Due times are measured on a monotonic clock: a change
// of the wall clock neither repeats nor skips a run.
//
// The array AutoExes is never resized while the thread runs: loading it anew
// ends the thread first (TMainForm::IniAutoExes).
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <optional>
#include <vector>

class TDataSet;

inline const QString kAutoTypeRun = QStringLiteral("自动执行");
inline const QString kAutoTypeHint = QStringLiteral("执行提示");

// One loaded task.
struct TAutoExe {
    int ID = 0;
    QString AutoName;
    QString AutoType;
    QString HintText;
    std::optional<QStringList> SQLList;  // absent when the column is null
    int Interval = 0;                    // seconds
    QString ExeText;                     // the command link of the hint window
    // When the last run ended, in milliseconds of the monotonic clock; none
    // before the first run, so every task runs in the thread's first pass.
    std::optional<qint64> LastRun;
    bool HasRows = false;      // the last run left the auto-task query with rows
    QString ErrorSQL;          // the last failed statement, trimmed and upper-cased
    QString ErrorText;         // its error message
    bool HintStopped = false;  // the user switched the hint off
    // A script block of the task did not compile: the task is passed over
    // until the tasks are loaded again (its error is in ErrorText).
    bool Skipped = false;
};

extern std::vector<TAutoExe> AutoExes;
// The statement handed from the thread to the GUI thread.
extern QString AutoStatementText;
// The index in AutoExes of the task being run.
extern int AutoTaskIndex;

// The enabled rows of the task query for `userName`, in query order: a row
// with a non-blank UserList is loaded only when one of its lines, upper-
// cased (not trimmed), equals the user's name upper-cased.
std::vector<TAutoExe> LoadAutoExes(TDataSet& query, const QString& userName);

// Milliseconds of the monotonic clock.
qint64 AutoTaskClockNow();
// Whether a task is due at `now` (monotonic milliseconds): never run yet, or
// at least Interval seconds since its last run ended.
bool AutoTaskDue(const TAutoExe& task, qint64 now);
// The tasks that make the status bar blink: "执行提示" tasks with rows whose
// hint is not switched off.
int CountedAutoHints(const std::vector<TAutoExe>& tasks);
// The task at `index` of AutoExes, nullptr when there is none.
TAutoExe* AutoTaskAt(int index);

// The thread's clock and pause (tests give their own).
struct AutoHintTiming {
    std::function<qint64()> Clock;  // monotonic milliseconds; AutoTaskClockNow when empty
    int PauseMs = 1000;             // the sleep between two passes
};

class TAutoHint : public QThread {
    Q_OBJECT
public:
    TAutoHint() : TAutoHint(AutoHintTiming{}) {}
    explicit TAutoHint(AutoHintTiming timing);
    ~TAutoHint() override;

    // Asks the thread to end; a pause in progress ends at once.
    void Terminate();
    // Waits until the thread body has ended, running its synchronised calls
    // meanwhile (nothing else of the GUI thread's events).
    void WaitServing();
    // True while the GUI thread runs one of the thread's synchronised calls.
    bool InSynchronizedCall() const { return inSync_; }
    // How many passes the thread has completed (for tests and diagnostics).
    int Passes() const { return passes_.loadRelaxed(); }

    // Runs one task's list, by one synchronised call: statements through
    // RunAutoStatement, script blocks through the script host, all in one
    // transaction of the auto-task query's connection, committed at the end
    // (a failing statement is taken back alone). False when a script block
    // did not compile (the rest of the list is skipped).
    bool RunAutoSQLList(const QString& text);
    // The same, counting the statements that ran.
    bool RunAutoSQLList(const QString& text, int& statements);
    // GUI thread: runs AutoStatementText in the auto-task query.
    static void RunAutoStatement();
    // GUI thread: switch the status bar's blinking on or off ("准备").
    static void EnableHintTimer();
    static void DisableHintTimer();

protected:
    void run() override;

private:
    void Execute();
    // Runs `call` on the GUI thread and waits for it; an exception it raised
    // is raised again here.
    void Synchronize(const std::function<void()>& call);
    bool stopping() const { return isInterruptionRequested(); }

    AutoHintTiming timing_;
    QMutex pauseMutex_;
    QWaitCondition pauseWake_;
    bool inSync_ = false;  // GUI thread only
    QAtomicInt passes_;
};

// Called on the GUI thread after each statement of a task with the count of
// its statements so far (tests stop a task between two statements).
extern std::function<void(int)> AutoTaskStatementHook;

// The one thread, nullptr when none runs.
extern TAutoHint* AutoHintThread;
