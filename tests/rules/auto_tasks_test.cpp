// Auto tasks: loading them for a user, due times on the monotonic clock, the
// worker thread handing every statement and script to the GUI thread, the
// blinking status panel, the hint window, the command links and the thread's
// stop when the library closes.
#include "test_library.h"
#include "platform/errors.h"
#include "rules/auto_tasks.h"
#include "rules/form_account.h"
#include "rules/form_auto_hints.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QThread>
#include <atomic>
#include <chrono>

namespace {
// Runs the GUI thread's events until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The time is looked at only after the condition failed, so a condition that already holds
        // succeeds even with a limit of 0.
        if (t.elapsed() > ms)
            return false;
        // The worker hands its statements to this thread. Without processing events here no task
        // would ever get on, and the wait would run out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Sets up a library with three helper tables: Counter counts the runs of each task, Flag decides
// whether a hint query finds rows, and People is the target of a statement that depends on the
// user.
class AutoTaskTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tasks are filtered by this name, so the user lists in the tests are written with Zhang
        // in mind.
        SystemInfo.UserName = QStringLiteral("Zhang");
        // Closing the library empties the path, and one test waits for just that. It therefore has
        // to start with a value.
        SystemInfo.LibPath = QStringLiteral("lib");
        library().Execute(QStringLiteral("CREATE TABLE [Counter] ([Name] varchar(20), [N] int)"));
        library().Execute(QStringLiteral("CREATE TABLE [Flag] ([Name] varchar(20), [IsOn] int)"));
        library().Execute(QStringLiteral("CREATE TABLE [People] ([UserName] varchar(20), [Note] varchar(20))"));
        library().Execute(QStringLiteral("INSERT INTO [People] ([UserName],[Note]) VALUES ('Zhang','-')"));
        library().Execute(QStringLiteral("INSERT INTO [People] ([UserName],[Note]) VALUES ('Li','-')"));
        ASSERT_NE(form->Timer, nullptr);
    }

    void TearDown() override
    {
        // The form is missing when the set-up was skipped. The task list is global, so what is
        // left in it would be seen by the next test.
        if (form)
            form->FreeAutoExes();
        LibraryTest::TearDown();
    }

    // Adds an enabled task together with its counter, which starts at 0, and returns the task's
    // ID. The hint text is the name followed by " hint". An empty user list is stored as NULL,
    // which means the task is for everybody.
    int addTask(const QString& name, const QString& type, int interval, const QString& sql, const QString& users = {},
                const QString& link = {})
    {
        library().Execute(QStringLiteral("INSERT INTO [Counter] ([Name],[N]) VALUES (:N,0)"), {{"N", name}});
        library().Execute(QStringLiteral("INSERT INTO [AutoExe] ([AutoName],[AutoType],[HintText],[SQLList],[UserList],"
                                         "[Interval],[ExeText],[IsEnabled]) VALUES (:N,:T,:H,:S,:U,:I,:E,:Y)"),
                          {{"N", name}, {"T", type}, {"H", name + QStringLiteral(" hint")}, {"S", sql},
                           {"U", users.isEmpty() ? QVariant() : QVariant(users)}, {"I", interval},
                           {"E", link}, {"Y", true}});
        // The row just added has the highest ID.
        return scalar(QStringLiteral("SELECT MAX([ID]) FROM [AutoExe]")).toInt();
    }
    // A statement that counts the runs of a task.
    static QString counts(const QString& name)
    {
        // The name is put into the statement as it is, so task names in these tests must not
        // contain a quote.
        return QStringLiteral("UPDATE [Counter] SET [N] = [N] + 1 WHERE [Name] = '%1'").arg(name);
    }
    int runs(const QString& name)
    {
        return scalar(QStringLiteral("SELECT [N] FROM [Counter] WHERE [Name]='%1'").arg(name)).toInt();
    }
    // Loads the tasks and starts a thread with its own clock and pause.
    void startThread(AutoHintTiming timing)
    {
        // The list is loaded before the thread exists, so its first pass already finds the tasks.
        form->IniAutoExes();
        // The object goes into the global the form works with, so the form can later stop and free
        // it.
        AutoHintThread = new TAutoHint(std::move(timing));
        AutoHintThread->start();
    }
    // The pointer leads into the global list and is good only until the tasks are loaded again or
    // freed. Null when no task has the name.
    TAutoExe* task(const QString& name)
    {
        for (TAutoExe& t : AutoExes)
            if (t.AutoName == name)
                return &t;
        return nullptr;
    }
    QString panel0() const { return form->StatusBar->currentMessage(); }
};
}  // namespace

// Each task stands for one rule of the loading, seen by the user Zhang.
TEST_P(AutoTaskTest, TasksAreLoadedWhenEnabledAndMeantForTheUser)
{
    addTask(QStringLiteral("all"), kAutoTypeRun, 5, counts(QStringLiteral("all")));
    // Names other users only, so it is not loaded.
    addTask(QStringLiteral("others"), kAutoTypeRun, 5, QStringLiteral("SELECT 1"), QStringLiteral("Li\r\nWang"));
    // The list holds one name per line, and "zhang" matches Zhang because case does not count.
    addTask(QStringLiteral("case"), kAutoTypeHint, 5, QStringLiteral("SELECT 1"), QStringLiteral("li\r\nzhang"));
    // The trailing blank counts: "Zhang " is not Zhang, so this task is left out.
    addTask(QStringLiteral("blank"), kAutoTypeRun, 5, QStringLiteral("SELECT 1"), QStringLiteral("Zhang "));
    addTask(QStringLiteral("off"), kAutoTypeRun, 5, QStringLiteral("SELECT 1"));
    library().Execute(QStringLiteral("UPDATE [AutoExe] SET [IsEnabled]=:F WHERE [AutoName]='off'"), {{"F", false}});
    addTask(QStringLiteral("bare"), kAutoTypeRun, 5, QString());
    // An empty text and a missing one are not the same to the database, so the NULLs are set in a
    // second step.
    library().Execute(QStringLiteral("UPDATE [AutoExe] SET [SQLList]=NULL, [Interval]=NULL, [HintText]=NULL "
                                     "WHERE [AutoName]='bare'"));

    form->IniAutoExes();
    QStringList names;
    for (const TAutoExe& t : AutoExes)
        names << t.AutoName;
    // Also fixes the order: the tasks come as they were added.
    EXPECT_EQ(names, (QStringList{"all", "case", "bare"}));
    const TAutoExe* bare = task(QStringLiteral("bare"));
    ASSERT_NE(bare, nullptr);
    // A missing statement list is kept apart from an empty one, while a missing interval simply
    // becomes 0.
    EXPECT_FALSE(bare->SQLList.has_value());
    EXPECT_EQ(bare->Interval, 0);
    EXPECT_TRUE(bare->HintText.isEmpty());
    const TAutoExe* all = task(QStringLiteral("all"));
    ASSERT_TRUE(all->SQLList.has_value());
    EXPECT_EQ(all->SQLList->join('\n'), counts(QStringLiteral("all")));
    // Without a last run the task counts as due at once, whatever its interval.
    EXPECT_FALSE(all->LastRun.has_value());
    EXPECT_FALSE(all->HasRows || all->HintStopped);
    EXPECT_EQ(AutoHintThread, nullptr) << "loading alone starts no thread";
}

// Tests the bare due-time rule, with no library and no thread.
TEST(AutoTaskTiming, DueTimesCountElapsedMonotonicTime)
{
    static_assert(std::chrono::steady_clock::is_steady);
    TAutoExe t;
    // The interval is in seconds, the clock in milliseconds. After a run at 1000 the task is due
    // from 1000 + 5 * 1000 = 6000 on, that moment included.
    t.Interval = 5;
    EXPECT_TRUE(AutoTaskDue(t, 0)) << "never run: due at once";
    t.LastRun = 1000;
    EXPECT_FALSE(AutoTaskDue(t, 5999));
    EXPECT_TRUE(AutoTaskDue(t, 6000));
    t.Interval = 0;
    EXPECT_TRUE(AutoTaskDue(t, 1000)) << "no interval: every pass";
    const qint64 a = AutoTaskClockNow();
    EXPECT_GE(AutoTaskClockNow(), a);
}

TEST_P(AutoTaskTest, ADailyTaskRunsOncePerDayOfElapsedTime)
{
    // 86400 seconds are one day.
    addTask(QStringLiteral("daily"), kAutoTypeRun, 86400, counts(QStringLiteral("daily")));
    addTask(QStringLiteral("five"), kAutoTypeRun, 5, counts(QStringLiteral("five")));
    // The thread's clock is a monotonic one the test moves; the wall clock is
    // never asked, so setting it back (or forward) cannot repeat a run.
    std::atomic<qint64> now{1'000'000};
    // The thread asks this function for the time, so the test decides when a task falls due. The 5
    // is the pause between two passes.
    startThread({[&now] { return now.load(); }, 5});
    // Three more passes are waited for, not one, because the pass under way when the clock is
    // moved may have read the old time.
    auto passesAfter = [](int more) {
        const int target = AutoHintThread->Passes() + more;
        return waitFor([target] { return AutoHintThread->Passes() >= target; });
    };
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(runs(QStringLiteral("daily")), 1);
    EXPECT_EQ(runs(QStringLiteral("five")), 1);
    // The clock now reads 1,004,999. The task ran at 1,000,000 and falls due at 1,005,000, one
    // millisecond later.
    now += 4'999;
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(runs(QStringLiteral("five")), 1) << "not yet five seconds after its run";
    now += 1;
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(runs(QStringLiteral("five")), 2);
    // Now 83,805,000, while the daily task is due at 1,000,000 + 86,400,000 = 87,400,000.
    now += qint64(23) * 3600 * 1000;
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(runs(QStringLiteral("daily")), 1) << "23 hours later";
    // Now 87,405,000, which is past the due time.
    now += qint64(3600) * 1000;
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(runs(QStringLiteral("daily")), 2) << "a day after the first run";
    // The thread reads the local clock variable, so it has to be gone before this function
    // returns.
    form->FreeAutoHintThread();
}

TEST_P(AutoTaskTest, ADueTaskRunsOnceOnTheGuiThreadWhileItAnswersAndClosingJoinsTheThread)
{
    ScriptedDialogs dialogs;  // no box may appear
    // The long interval allows a single run during the test. The counting statement and the script
    // are two parts of one task, so both ways of running are covered.
    addTask(QStringLiteral("t"), kAutoTypeRun, 3600,
            counts(QStringLiteral("t")) + QStringLiteral("\n<SCRIPT>\nbegin\n  MainForm.Caption := 'auto';\nend.\n</SCRIPT>"));
    // The GUI thread's ticks, with the longest gap between two.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    // The timer can fire only when the GUI thread gets to its events, so a long gap between two
    // ticks shows that something held it up.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 t = clock.elapsed();
        longestGap = std::max(longestGap, t - last);
        last = t;
    });
    clock.start();
    ticks.start();
    form->RestartAutoTasks();
    ASSERT_NE(AutoHintThread, nullptr);
    qint64 firstRun = -1;
    // Ends by time alone, after 2.5 seconds, and only notes the first run on the way. Stopping at
    // that first run would miss a wrong second one.
    waitFor([&] {
        if (firstRun < 0 && runs(QStringLiteral("t")) > 0)
            firstRun = clock.elapsed();
        return clock.elapsed() > 2500;
    }, 4000);
    ticks.stop();
    EXPECT_EQ(runs(QStringLiteral("t")), 1);
    EXPECT_GE(firstRun, 0);
    EXPECT_LT(firstRun, 1500) << "the task is due in the thread's first pass";
    EXPECT_LT(longestGap, 250) << "the GUI thread kept answering";
    EXPECT_EQ(form->windowTitle(), QStringLiteral("auto")) << "the script block ran against the main window";

    // Closing the library stops and joins the thread within a second.
    QPointer<TAutoHint> thread = AutoHintThread;
    QElapsedTimer closing;
    closing.start();
    form->MenuFileCloseLibClick();
    // The click returns only after the thread has been joined, so this time includes the wait for
    // it.
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(AutoHintThread, nullptr);
    EXPECT_TRUE(thread.isNull()) << "the thread object was freed after its body ended";
    EXPECT_TRUE(AutoExes.empty());
}

// The hint task finds rows as long as its Flag row is on. This takes it from found to blinking,
// switched off, switched on again and finally not found.
TEST_P(AutoTaskTest, HintTasksBlinkTheirCountAndTheHintWindowSwitchesThemOff)
{
    library().Execute(QStringLiteral("INSERT INTO [Flag] ([Name],[IsOn]) VALUES ('h',1)"));
    // With an interval of 0 the query runs in every pass, so a change to the Flag table shows up
    // soon. The link names a menu item that does not exist, so following it does nothing else.
    const int hint = addTask(QStringLiteral("hint"), kAutoTypeHint, 0, QStringLiteral("SELECT * FROM [Flag] WHERE [IsOn]=1"),
                             {}, QStringLiteral("@M:NoSuchItem"));
    // Finds rows as well, but is not of the hint type. It is here to show that such a task stays
    // out of the count.
    addTask(QStringLiteral("plain"), kAutoTypeRun, 0, QStringLiteral("SELECT * FROM [Counter]"));
    addTask(QStringLiteral("empty"), kAutoTypeHint, 0, QString());  // runs nothing: never rows
    // No clock of its own is given here, as this test does not move the time.
    startThread({{}, 20});
    ASSERT_TRUE(waitFor([&] { return task(QStringLiteral("hint"))->HasRows; }));
    ASSERT_TRUE(waitFor([&] { return form->Timer->isActive(); }));
    // The rows are noted for every type of task; leaving this one out is up to the counting.
    EXPECT_TRUE(task(QStringLiteral("plain"))->HasRows);
    EXPECT_FALSE(task(QStringLiteral("empty"))->HasRows);

    // The count blinks: shown, then empty; the run-only task is not counted.
    form->StatusBar->clearMessage();
    // The handler is called by hand. No events are processed between these calls, so the running
    // timer cannot slip in a tick of its own.
    form->TimerTimer();
    EXPECT_EQ(panel0(), QStringLiteral("自动提示信息(共1项)..."));
    form->TimerTimer();
    EXPECT_TRUE(panel0().isEmpty());

    // The first counted blink opens the hint window once when asked to.
    ScriptedDialogs dialogs;
    SystemInfo.AutoOpen = true;
    dialogs.expectModal(QStringLiteral("FormAutoHints"), [&](QDialog& d) {
        auto& w = static_cast<TFormAutoHints&>(d);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("自动事务提示"));
        // One row although two tasks have rows, since the window lists hint tasks only.
        EXPECT_EQ(w.StringGridHints->rowCount(), 1);
        EXPECT_EQ(w.StringGridHints->item(0, 0)->text(), QString::number(hint));
        EXPECT_EQ(w.StringGridHints->item(0, 2)->text(), QStringLiteral("hint hint"));
        w.ButtonStopHintClick();
        EXPECT_EQ(w.StringGridHints->item(0, 3)->text(), QStringLiteral("√"));
        w.ButtonCloseClick();
        return int(mrCancel);
    });
    form->TimerTimer();
    // The flag is used up by the first opening, so later blinks do not open the window again.
    EXPECT_FALSE(SystemInfo.AutoOpen);
    EXPECT_TRUE(task(QStringLiteral("hint"))->HintStopped);
    // With its only hint switched off the blinking stops.
    form->StatusBar->clearMessage();
    form->TimerTimer();
    // The tick that finds nothing left to count puts the idle text back and stops the timer
    // itself.
    EXPECT_EQ(panel0(), QStringLiteral("准备"));
    EXPECT_FALSE(form->Timer->isActive());

    // A click into panel 0 opens the window; switching the hint on again
    // restarts the blinking, and "查看选定事务" runs the task's link.
    dialogs.expectModal(QStringLiteral("FormAutoHints"), [&](QDialog& d) {
        auto& w = static_cast<TFormAutoHints&>(d);
        EXPECT_EQ(w.StringGridHints->item(0, 3)->text(), QStringLiteral("√")) << "stopped ones are listed";
        w.ButtonStartHintClick();
        EXPECT_TRUE(w.StringGridHints->item(0, 3)->text().isEmpty());
        w.ButtonShowHintClick();
        // Hands back the result the dialog already has, so whatever the last click set is kept.
        return d.result();
    });
    // x = 10 lies in panel 0; the click at 400 further down does not.
    form->StatusBarMouseDown(Qt::LeftButton, {}, 10, 5);
    EXPECT_TRUE(form->Timer->isActive());
    EXPECT_FALSE(task(QStringLiteral("hint"))->HintStopped);
    EXPECT_EQ(FormAutoHints, nullptr);
    form->StatusBarMouseDown(Qt::LeftButton, {}, 400, 5);  // outside panel 0: nothing

    // When the query finds nothing any more, the task leaves the count.
    library().Execute(QStringLiteral("UPDATE [Flag] SET [IsOn]=0"));
    // The thread is still running, so its next pass asks the query again and clears the mark.
    ASSERT_TRUE(waitFor([&] { return !task(QStringLiteral("hint"))->HasRows; }));
    EXPECT_EQ(CountedAutoHints(AutoExes), 0);
    form->FreeAutoHintThread();
    EXPECT_FALSE(form->Timer->isActive());
}

// Three statements parted by GO: one that fails, one with a mixed-case value and the user's name,
// and one that counts the run. The first must not hold up the other two.
TEST_P(AutoTaskTest, AFailingStatementIsShownAndTheTaskGoesOn)
{
    addTask(QStringLiteral("t"), kAutoTypeHint, 3600,
            QStringLiteral("update [NoSuchTable] set [A]=1\nGO\n")
                + QStringLiteral("UPDATE [People] SET [Note]='MiXed Case' WHERE [UserName]=@^curuser()\nGO\n")
                + counts(QStringLiteral("t")));
    startThread({{}, 20});
    ASSERT_TRUE(waitFor([&] { return runs(QStringLiteral("t")) == 1; }));
    // Waited for separately, because the count can be visible before the task's end has been
    // recorded.
    ASSERT_TRUE(waitFor([&] { return task(QStringLiteral("t"))->LastRun.has_value(); }));
    // The statement is shown as it was run, in capitals.
    EXPECT_TRUE(panel0().startsWith(QStringLiteral("事务异常-SQL语句:\r\nUPDATE [NOSUCHTABLE] SET [A]=1\r\n异常信息:")))
        << panel0().toStdString();
    const TAutoExe* t = task(QStringLiteral("t"));
    EXPECT_EQ(t->ErrorSQL, QStringLiteral("UPDATE [NOSUCHTABLE] SET [A]=1"));
    EXPECT_FALSE(t->ErrorText.isEmpty());
    EXPECT_FALSE(t->HasRows) << "its last statement was a command";
    // Capitals are applied outside quoted values only, so the text keeps its case. @^curuser()
    // stands for the current user, which is why Zhang's row changes.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Note] FROM [People] WHERE [UserName]='Zhang'")).toString(),
              QStringLiteral("MiXed Case"));
    // The other user's row shows that the condition took effect.
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Note] FROM [People] WHERE [UserName]='Li'")).toString(), QStringLiteral("-"));
    form->FreeAutoHintThread();
}

// A task stopped between two of its statements (the library closing, the
// program killed) leaves none of them: the task is one transaction.
TEST_P(AutoTaskTest, ATaskStoppedBetweenItsStatementsLeavesNoneOfThem)
{
    // Each statement adds one row, so the number of rows tells how much of the task was kept.
    library().Execute(QStringLiteral("CREATE TABLE [Moves] ([Step] int)"));
    addTask(QStringLiteral("t"), kAutoTypeRun, 3600,
            QStringLiteral("INSERT INTO [Moves] ([Step]) VALUES (1)\nGO\nINSERT INTO [Moves] ([Step]) VALUES (2)\nGO\n"
                           "INSERT INTO [Moves] ([Step]) VALUES (3)"));
    std::atomic<int> seen{0};
    // The hook is given the number of statements run so far. Ending the thread at 2 leaves the
    // third one undone.
    AutoTaskStatementHook = [&](int statements) {
        seen = statements;
        if (statements == 2)
            AutoHintThread->Terminate();
    };
    startThread({{}, 20});
    // The wait keeps processing events, which the thread may still need to reach its end.
    ASSERT_TRUE(waitFor([&] { return AutoHintThread->isFinished(); }));
    // The hook refers to a local variable and would stop the second run too, so it is removed
    // first.
    AutoTaskStatementHook = nullptr;
    form->FreeAutoHintThread();
    EXPECT_EQ(seen.load(), 2);
    // Two inserts had been run, and both must be gone again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [Moves]")).toInt(), 0);

    // Run to its end, the same task leaves all three.
    startThread({{}, 20});
    // Loading the tasks anew forgot the earlier attempt, so the interval of an hour does not hold
    // this run back.
    ASSERT_TRUE(waitFor([&] { return scalar(QStringLiteral("SELECT COUNT(*) FROM [Moves]")).toInt() == 3; }));
    form->FreeAutoHintThread();
}

TEST_P(AutoTaskTest, ATaskWhoseScriptDoesNotCompileIsSkippedAndTheOthersGoOn)
{
    // The script stands before the counting statement, so a count above 0 would mean that the task
    // went on after the error.
    addTask(QStringLiteral("bad"), kAutoTypeRun, 0,
            QStringLiteral("<SCRIPT>\nbegin\n  x := ;\nend.\n</SCRIPT>\n") + counts(QStringLiteral("bad")));
    addTask(QStringLiteral("good"), kAutoTypeRun, 0, counts(QStringLiteral("good")));
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QString(), IDOK, QStringLiteral("代码异常"));
    startThread({{}, 10});
    // Three runs of the good task mean several passes, in which the bad one, also due each time,
    // could have shown its box again.
    ASSERT_TRUE(waitFor([&] { return runs(QStringLiteral("good")) >= 3; }));
    form->FreeAutoHintThread();
    EXPECT_EQ(dialogs.asked.size(), 1) << "the compiler's box is shown once";
    EXPECT_EQ(runs(QStringLiteral("bad")), 0);
    EXPECT_TRUE(task(QStringLiteral("bad"))->Skipped);
    EXPECT_FALSE(task(QStringLiteral("bad"))->ErrorText.isEmpty());
}

// The script runs on the GUI thread while the worker is waiting for it. If closing waited for the
// worker there, each would wait for the other for ever.
TEST_P(AutoTaskTest, ATaskThatClosesTheLibraryEndsItsOwnThreadWithoutWaitingForItself)
{
    addTask(QStringLiteral("closer"), kAutoTypeRun, 3600,
            QStringLiteral("<SCRIPT>\nbegin\n  MainForm_MenuFileCloseLib.Click;\nend.\n</SCRIPT>\n") + counts(QStringLiteral("closer")));
    ScriptedDialogs dialogs;
    dialogs.allowUnexpected = true;  // the script host may report the script it stopped
    form->RestartAutoTasks();
    QPointer<TAutoHint> thread = AutoHintThread;
    ASSERT_TRUE(waitFor([] { return SystemInfo.LibPath.isEmpty(); }, 3000)) << "the script closed the library";
    // The global is cleared at once, while the object itself may live on until its body has ended.
    EXPECT_EQ(AutoHintThread, nullptr);
    EXPECT_TRUE(AutoExes.empty());
    // The deletion comes later through the event loop, so it is waited for and not expected
    // straight away.
    ASSERT_TRUE(waitFor([&] { return thread.isNull(); }, 3000)) << "the thread ended and was freed";
}

TEST_P(AutoTaskTest, RestartingStopsTheOldThreadAndStartsNoneWithoutTasks)
{
    addTask(QStringLiteral("t"), kAutoTypeRun, 3600, counts(QStringLiteral("t")));
    form->RestartAutoTasks();
    QPointer<TAutoHint> first = AutoHintThread;
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(waitFor([&] { return runs(QStringLiteral("t")) == 1; }));
    form->RestartAutoTasks();
    EXPECT_TRUE(first.isNull()) << "the old thread was joined and freed before the reload";
    ASSERT_NE(AutoHintThread, nullptr);
    // The time of the last run is lost with the old list, so even a task with an interval of an
    // hour is due again.
    ASSERT_TRUE(waitFor([&] { return runs(QStringLiteral("t")) == 2; })) << "a reload runs every task again";
    library().Execute(QStringLiteral("UPDATE [AutoExe] SET [IsEnabled]=:F"), {{"F", false}});
    form->RestartAutoTasks();
    EXPECT_EQ(AutoHintThread, nullptr);
    EXPECT_TRUE(AutoExes.empty());
}

// Goes through the kinds of link by their letter. Each kind is tried where it should act and,
// mostly, also where it should not.
TEST_P(AutoTaskTest, CommandLinksOfTasks)
{
    ScriptedDialogs dialogs;
    // No "@": not a link.
    EXPECT_EQ(RunAutoTaskLink(QStringLiteral("plain text"), form.get()), 0);

    // "@M" runs a menu item the user can reach, its name in any case.
    QMenu* menu = form->menuBar()->addMenu(QStringLiteral("T"));
    QAction* item = menu->addAction(QStringLiteral("x"));
    // The link looks for this object name, not for the caption "x".
    item->setObjectName(QStringLiteral("TestLinkItem"));
    int triggered = 0;
    QObject::connect(item, &QAction::triggered, [&] { ++triggered; });
    struct Case {
        const char* name;
        bool visible, enabled, menuVisible;
        // How often the item is expected to be triggered, not how many links are found.
        int runs;
    };
    for (const Case& c : {Case{"reachable", true, true, true, 1}, Case{"hidden", false, true, true, 0},
                          Case{"disabled", true, false, true, 0}, Case{"in a hidden menu", true, true, false, 0}}) {
        SCOPED_TRACE(c.name);
        triggered = 0;
        item->setVisible(c.visible);
        item->setEnabled(c.enabled);
        // The item itself stays visible and enabled in the last case; it is out of reach only
        // because its menu is hidden.
        menu->menuAction()->setVisible(c.menuVisible);
        // The result is 1 in every case, also when the item was not triggered: it tells that a
        // link was found, not that it did anything. The words before the "@" are passed over.
        EXPECT_EQ(RunAutoTaskLink(QStringLiteral("words first @m:testlinkitem"), form.get()), 1);
        EXPECT_EQ(triggered, c.runs);
    }

    // "@E" needs the exchange right: without it nothing is asked or run; with
    // it the exchange window looks for the group (this library has none).
    form->StatusBar->clearMessage();
    SystemInfo.UserAutoExchange = false;
    RunAutoTaskLink(QStringLiteral("@E:Daily"), form.get());
    EXPECT_TRUE(panel0().isEmpty());
    // No box and no status text: a missing right is not even mentioned.
    EXPECT_TRUE(dialogs.asked.isEmpty());
    SystemInfo.UserAutoExchange = true;
    // The box proves that the link got as far as looking for the group, which is enough here.
    dialogs.expectMessage(QStringLiteral("没有找到数据交换组“Daily”"));
    RunAutoTaskLink(QStringLiteral("@E:Daily"), form.get());
    EXPECT_EQ(dialogs.asked.size(), 1);

    // "@F" needs the right to run data processing; the name is compared trimmed, in any case.
    library().Execute(QStringLiteral("CREATE TABLE [Stock] ([Qty] int)"));
    library().Execute(QStringLiteral("INSERT INTO [Stock] ([Qty]) VALUES (1)"));
    const int n = InsertOptionNode(library(), 0, QStringLiteral("Month"), QStringLiteral("nodeA"), kOptionTypeSQL);
    library().Execute(QStringLiteral("UPDATE [FieldOption] SET [SQL]='UPDATE [Stock] SET [Qty]=[Qty]+1' WHERE [ID]=%1").arg(n));
    // The quantity starts at 1. It must still be 1 without the right and 2 after the same link is
    // run with it.
    SystemInfo.UserOption = false;
    RunAutoTaskLink(QStringLiteral("@F:month"), form.get());
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Qty] FROM [Stock]")).toInt(), 1);
    SystemInfo.UserOption = true;
    RunAutoTaskLink(QStringLiteral("@F: month "), form.get());
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Qty] FROM [Stock]")).toInt(), 2);

    // "@O" keeps the target's case and asks before starting a program.
    const QString program = dir.filePath(QStringLiteral("RunMe.sh"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // The owner's execute permission makes the file a program to the system, and so something to
    // ask about.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    // Answering no keeps the file from being started. The expected text has the name in its
    // original case.
    dialogs.expectMessage(QStringLiteral("RunMe.sh"), IDNO, QStringLiteral("运行程序"));
    EXPECT_EQ(RunAutoTaskLink(QStringLiteral("@O:") + program, form.get()), 1);

    // "@T" with an ID that is no number raises the conversion error.
    EXPECT_THROW(RunAutoTaskLink(QStringLiteral("@T:x1:G"), form.get()), EConvertError);
}

// The same link is run without the right, with the right but an unknown object, and with both in
// order. Only the last may get as far as opening.
TEST_P(AutoTaskTest, NodeLinksOpenAnObjectOnlyWithTheRight)
{
    library().Execute(QStringLiteral("UPDATE [Template] SET [QuickRepID]=1, [Replort]=:F, [NodeVisible]=:T WHERE [ID]=1"),
                      {{"F", false}, {"T", true}});
    library().Execute(QStringLiteral("INSERT INTO [QuickRep] ([ID],[QRName]) VALUES (1,'r')"));
    // The link names the report by its AutoID, not by the ID that ties it to the node.
    const int report = scalar(QStringLiteral("SELECT MAX([AutoID]) FROM [QuickRep]")).toInt();
    openNode(1);
    dm->TableQRep->Open();
    // The parts are the node's ID, R for a report and the object's number.
    const QString link = QStringLiteral("@T:1:R:%1").arg(report);
    ScriptedDialogs dialogs;
    // What the opening says does not matter here, only that it says something, so any box is let
    // through.
    dialogs.allowUnexpected = true;
    // The report's opening command was reached: it asked or noted something.
    auto reachedOpening = [&] { return !dialogs.asked.isEmpty() || !panel0().isEmpty(); };
    form->StatusBar->clearMessage();
    EXPECT_EQ(RunAutoTaskLink(link, form.get()), 1);
    EXPECT_FALSE(reachedOpening()) << "without the right nothing opens and nothing is said";
    library().Execute(QStringLiteral("UPDATE [Template] SET [Replort]=:T WHERE [ID]=1"), {{"T", true}});
    // A number 100 above the highest one in the table, so no report has it.
    RunAutoTaskLink(QStringLiteral("@T:1:R:%1").arg(report + 100), form.get());
    EXPECT_FALSE(reachedOpening()) << "an object that is not found opens nothing";
    RunAutoTaskLink(link, form.get());
    EXPECT_TRUE(reachedOpening());
}

// Each TEST_P of the fixture runs once per backend. The due-time test is a plain TEST and runs a
// single time.
INSTANTIATE_TEST_SUITE_P(Backends, AutoTaskTest, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);
