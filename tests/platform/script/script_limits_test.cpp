// The interpreter's limits: the machine stack (deep recursion and deep
// expressions and statements, at run time and at compile time, on any
// thread), the memory budget of a run, and a stop that reaches long routines.
// Each case ends with its script error and position, and the engine runs the
// next script as before.
#include "script_test_host.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through a predefined macro, while Clang answers through
// __has_feature. That test needs its own nested #if, since a preprocessor without __has_feature
// could not parse the call.
#define LIMITS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIMITS_TEST_ASAN 1
#endif
#endif

namespace {

// Joins n copies of s end to end; zero or a negative n gives an empty string.
QString repeat(const QString& s, int n)
{
    QString out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}

// 1-based line and column of the first `needle` in `text`.
std::pair<int, int> positionOf(const QString& text, const QString& needle)
{
    const qsizetype at = text.indexOf(needle);
    // Positions count from 1, so {0, 0} matches no real place and a marker missing from the script
    // shows up as a failed comparison.
    if (at < 0) return {0, 0};
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
    return {int(text.left(at).count(QLatin1Char('\n'))) + 1, int(at - lineStart) + 1};
}

// One script with the failure it must end in. The case tables fill it by position, so the order of
// the fields matters and the ones with defaults have to stay last.
struct LimitCase {
    const char* name;
    QString script;
    enum Kind { RunError, CompileError } kind;
    QString message;
    // Where the error is: at the first `at` of the script; with `until`,
    // anywhere on that line from the first `at` to the last `until` (how deep
    // a run or the parser gets depends on the build).
    QString at;
    // Left empty, the column must match exactly.
    QString until = QString();
    int maxCallDepth = 1000;
    qint64 memoryLimit = qint64(1) << 30;
};

// Runs one case under its own limits, compares kind, message and position of the error, then runs
// a small script on the same engine. A failed ASSERT leaves only this function, so the caller's
// loop still goes on to the next case.
void expectCase(ScriptTestHost& host, const LimitCase& c)
{
    SCOPED_TRACE(c.name);
    // The engine outlives the case, so both limits are set each time, before the script is
    // compiled: some cases expect the memory limit to end the compilation itself.
    host.engine.MaxCallDepth = c.maxCallDepth;
    host.engine.MemoryLimit = c.memoryLimit;
    ScriptRun r = host.run(c.script);
    int line = 0, column = 0;
    if (c.kind == LimitCase::RunError) {
        ASSERT_TRUE(r.compiled) << r.firstError().toStdString();
        EXPECT_FALSE(r.executed);
        EXPECT_EQ(r.error.message, c.message);
        line = r.error.line;
        column = r.error.column;
    } else {
        ASSERT_FALSE(r.compiled);
        // The compile error is taken from the last message, so earlier messages in the list do not
        // matter here.
        const ScriptMessage& m = r.messages.last();
        EXPECT_EQ(m.text, c.message);
        line = m.line;
        column = m.column;
    }
    const auto [atLine, atColumn] = positionOf(c.script, c.at);
    EXPECT_EQ(line, atLine);
    if (c.until.isEmpty()) {
        EXPECT_EQ(column, atColumn);
    } else {
        // The distance from the preceding newline is already a 1-based column; on the first line
        // lastIndexOf gives -1, which adds the 1. The bound only makes sense if the last `until`
        // stands on the same line as the first `at`.
        const qsizetype last = c.script.lastIndexOf(c.until);
        EXPECT_GE(column, atColumn);
        EXPECT_LE(column, int(last - c.script.lastIndexOf(QLatin1Char('\n'), last)));
    }
    // The program goes on: the same engine runs the next script.
    host.engine.MaxCallDepth = 1000;
    // Without this reset the follow-up script would run under the case's limits, such as a 64 MiB
    // budget or a call depth of 1,000,000,000.
    host.engine.MemoryLimit = qint64(1) << 30;
    ScriptRun after = host.run(QStringLiteral("var S: String; begin S := 'still' + ' here'; Assert(S = 'still here', S); end."));
    EXPECT_TRUE(after.executed) << after.firstError().toStdString();
    // The count shows that the script really got as far as its Assert call.
    EXPECT_EQ(after.asserts, 1);
}

// A routine whose body is a long sum over a call of itself: every call level
// holds the whole sum on the stack (the operations of a sum take little
// stack each, so it takes thousands of them to fill a thread's stack within
// the call-depth limit).
QString sumRecursion(int terms, int calls)
{
    // The call is itself the first term, hence terms - 1 additions: 3 terms give "F(N - 1) + 1 +
    // 1". F(999) goes down to F(0), which is 1000 nested calls, so the stack has to run out before
    // the default call depth does.
    return QStringLiteral("function F(N: Integer): Integer;\nbegin\n  if N = 0 then Result := 0 else\n  Result := F(N - 1)")
        + repeat(QStringLiteral(" + 1"), terms - 1) + QStringLiteral(";\nend;\nbegin\n  F(%1);\nend.").arg(calls);
}

// Builds the scripts that must exhaust the stack or a nesting limit. StackGuardHoldsOnOtherThreads
// picks cases by index, so a new case belongs at the end, or the indexes there must change too.
QList<LimitCase> stackCases()
{
    const QString parens = QStringLiteral("var X: Integer; begin X := ") + QString(100000, QLatin1Char('(')) + QStringLiteral("1")
        + QString(100000, QLatin1Char(')')) + QStringLiteral("; end.");
    const QString nots = QStringLiteral("var B: Boolean; begin B := ") + repeat(QStringLiteral("not "), 100000) + QStringLiteral("True; end.");
    const QString blocks = QStringLiteral("begin ") + repeat(QStringLiteral("begin "), 100000) + repeat(QStringLiteral("end; "), 100000)
        + QStringLiteral("end.");
    QString records = QStringLiteral("type\n  T0 = record A: Integer; end;\n");
    // Each record wraps the one before it: k = 1 gives "T1 = record A: T0; end;". T0 is one level
    // deep, so T64 is the 65th level. Its declaration, the one holding "record A: T63;", is where
    // the error is expected, while T63 with 64 levels must still pass.
    for (int k = 1; k <= 70; ++k) records += QStringLiteral("  T%1 = record A: T%2; end;\n").arg(k).arg(k - 1);
    records += QStringLiteral("begin end.");
    return {
        {"a 3000-term sum calling itself 999 times", sumRecursion(3000, 999), LimitCase::RunError, QStringLiteral("Stack overflow"),
         QStringLiteral("Result := F")},
        {"a 150-term Variant sum calling itself 990 times",
         QStringLiteral("function F(N: Integer): Variant;\nvar V: Variant;\nbegin\n  V := 1;\n  if N = 0 then Result := 0 else\n"
                        "  Result := F(N - 1)")
             + repeat(QStringLiteral(" + V"), 149) + QStringLiteral(";\nend;\nbegin\n  F(990);\nend."),
         LimitCase::RunError, QStringLiteral("Stack overflow"), QStringLiteral("Result := F")},
        {"the recursive call inside parentheses 500 deep",
         QStringLiteral("function F(N: Integer): Integer;\nbegin\n  if N = 0 then Result := 0 else\n  Result := ")
             + QString(500, QLatin1Char('(')) + QStringLiteral("F(N - 1)") + repeat(QStringLiteral(" + 1)"), 500)
             + QStringLiteral(";\nend;\nbegin\n  F(999);\nend."),
         LimitCase::RunError, QStringLiteral("Stack overflow"), QStringLiteral("Result := (")},
        {"loops nested 200 deep around the recursive call",
         QStringLiteral("procedure P(N: Integer);\nvar J: Integer;\nbegin\n  if N > 0 then\n  ") + repeat(QStringLiteral("for J := 1 to 1 do "), 200)
             + QStringLiteral("P(N - 1);\nend;\nbegin\n  P(999);\nend."),
         LimitCase::RunError, QStringLiteral("Stack overflow"), QStringLiteral("for J"), QStringLiteral("P(N - 1)")},
        {"recursion with no call-depth limit left",
         QStringLiteral("procedure P(N: Integer);\nbegin\n  P(N + 1);\nend;\nbegin\n  P(0);\nend."), LimitCase::RunError,
         QStringLiteral("Stack overflow"), QStringLiteral("P(N + 1)"), QString(), 1000000000},
        {"parentheses 100,000 deep", parens, LimitCase::CompileError, QStringLiteral("Stack overflow"), QStringLiteral("(("),
         QStringLiteral("))")},
        {"not 100,000 times", nots, LimitCase::CompileError, QStringLiteral("Stack overflow"), QStringLiteral("not"),
         QStringLiteral("True")},
        {"blocks 100,000 deep", blocks, LimitCase::CompileError, QStringLiteral("Stack overflow"), QStringLiteral("begin"),
         QStringLiteral("end")},
        {"a sum of 10,001 operators", QStringLiteral("var X: Integer; begin X := X") + repeat(QStringLiteral(" + X"), 10001) + QStringLiteral("; end."),
         LimitCase::CompileError, QStringLiteral("Expression or statement nested too deeply"), QStringLiteral("X := X"),
         QStringLiteral(";")},
        {"records nested 65 deep", records, LimitCase::CompileError, QStringLiteral("Type nested too deeply"),
         QStringLiteral("record A: T63;")},
    };
}

TEST(ScriptLimits, DeepScriptsEndWithStackOverflow)
{
    // All cases share one host, so anything a stack overflow left behind in the engine would
    // disturb the cases after it.
    ScriptTestHost host;
    for (const LimitCase& c : stackCases()) expectCase(host, c);
}

// The same guard on threads other than the GUI thread, whatever their stack
// size: the default one, and a small one.
TEST(ScriptLimits, StackGuardHoldsOnOtherThreads)
{
    const QList<LimitCase> cases = stackCases();
    // The host is created inside the lambda, so each engine is built, used and destroyed on the
    // thread under test.
    auto runOnThisThread = [&] {
        ScriptTestHost host;
        // Indexes into stackCases(): 0 is the 3000-term sum and 1 the Variant sum, both run-time
        // errors; 5 is the parentheses 100,000 deep, a compile error.
        for (int k : {0, 1, 5}) expectCase(host, cases[k]);
    };
    std::thread plain(runOnThisThread);
    // Joined before the second thread starts, so the two never run at the same time and the
    // captured `cases` outlives its use.
    plain.join();
    std::unique_ptr<QThread> small(QThread::create(runOnThisThread));
    // The size, 1 MiB, only takes effect if it is set before start().
    small->setStackSize(1u << 20);
    small->start();
    // The wait is in milliseconds, so a hang fails the test after ten minutes.
    ASSERT_TRUE(small->wait(600000));
}

// Data nests too: a variant array holding itself 200,000 times over is built
// and freed without recursion, and handing it to the host (which walks it)
// ends with "Stack overflow" instead of a crash.
TEST(ScriptLimits, DeeplyNestedVariantArrays)
{
    ScriptTestHost host;
    int kept = 0;
    host.engine.registry().addFunction(QStringLiteral("procedure Keep(const V: Variant)"), [&](QVariantList&) {
        ++kept;
        return QVariant();
    });
    // Each step wraps the previous value in a new one-element array, so the depth grows by one per
    // step while the outermost array keeps a high bound of 0. The first script asserts just that
    // bound and never calls Keep.
    const QString build = QStringLiteral("var V: Variant; I: Integer;\nbegin\n  V := 1;\n  for I := 1 to 200000 do V := VarArrayOf([V]);\n");
    ScriptRun r = host.run(build + QStringLiteral("  Assert(VarArrayHighBound(V, 1) = 0, 'built');\nend."));
    EXPECT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_EQ(r.asserts, 1);
    const QString handed = build + QStringLiteral("  Keep(V);\nend.");
    r = host.run(handed);
    ASSERT_TRUE(r.compiled);
    EXPECT_FALSE(r.executed);
    EXPECT_EQ(r.error.message, QStringLiteral("Stack overflow"));
    EXPECT_EQ(std::make_pair(r.error.line, r.error.column), positionOf(handed, QStringLiteral("Keep(V)")));
    // The error has to come before the host function is entered, so its counter stays at zero.
    EXPECT_EQ(kept, 0);
}

// The process's highest resident size so far, which Linux reports in kilobytes. It never goes
// down, so memory that a case took and freed again still shows.
long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The present resident size in kilobytes, or 0 if it cannot be read. The second field of statm
// counts pages, so with 4096-byte pages each one adds 4.
long currentRssKb()
{
    FILE* f = fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(ScriptLimits, MemoryCasesEndWithOutOfMemoryWithinTheBudget)
{
    // 64 MiB, or 67,108,864 bytes.
    const qint64 budget = qint64(64) << 20;
    const QString oom = QStringLiteral("Out of memory");
    // Cases that name no budget run under the default of 1 GiB, yet the peak check below covers
    // them too, so their requests must be refused before the memory is taken. The `while True`
    // loops have no exit but the error: a doubled string has 2^26 characters after 26 steps, the
    // whole budget even at one byte each. The replacement would make 1,000,000 * 100 characters,
    // also beyond it.
    const QList<LimitCase> cases = {
        {"a global static array of 100,000,000 integers", QStringLiteral("var A: array[1..100000000] of Integer;\nbegin end."),
         LimitCase::CompileError, oom, QStringLiteral("A:")},
        {"a three-dimensional static array of 10^12 bytes",
         QStringLiteral("var A: array[1..10000, 1..10000, 1..10000] of Byte;\nbegin end."), LimitCase::CompileError, oom, QStringLiteral("A:")},
        {"globals that pass the budget together",
         QStringLiteral("var A: array[1..500000] of Integer;\n    B: array[1..500000] of Integer;\nbegin A[1] := 1; B[1] := 2; end."),
         LimitCase::CompileError, oom, QStringLiteral("B:"), QString(), 1000, budget},
        {"a typed constant of 100,000,000 integers", QStringLiteral("const A: array[1..100000000] of Integer = (1);\nbegin end."),
         LimitCase::CompileError, oom, QStringLiteral("(1)")},
        {"local arrays of a recursive routine",
         QStringLiteral("procedure P(N: Integer);\nvar A: array[1..100000] of Integer;\nbegin\n  A[1] := N;\n  if N > 0 then P(N - 1);\nend;\n"
                        "begin\n  P(100);\nend."),
         LimitCase::RunError, oom, QStringLiteral("P(N - 1)"), QString(), 1000, budget},
        {"a format width of 2,000,000,000", QStringLiteral("var S: String;\nbegin\n  S := Format('%2000000000d', [1]);\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := Format")},
        {"a format precision of 100,000,000", QStringLiteral("var S: String;\nbegin\n  S := Format('%.100000000f', [1.5]);\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := Format"), QString(), 1000, budget},
        {"IntToHex with 2,000,000,000 digits", QStringLiteral("var S: String;\nbegin\n  S := IntToHex(1, 2000000000);\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := IntToHex")},
        {"StringOfChar beyond the string limit", QStringLiteral("var S: String;\nbegin\n  S := StringOfChar('x', 200000000);\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := StringOfChar")},
        {"a string doubled in place", QStringLiteral("var S: String;\nbegin\n  S := 'x';\n  while True do S := S + S;\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := S + S"), QString(), 1000, budget},
        {"a string doubled through a copy",
         QStringLiteral("var S, T: String;\nbegin\n  S := 'x';\n  while True do begin T := S; S := T + S; end;\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := T + S"), QString(), 1000, budget},
        {"an array of long strings",
         QStringLiteral("var A: array of String; I: Integer;\nbegin\n  SetLength(A, 1000);\n  for I := 0 to 999 do\n"
                        "    A[I] := StringOfChar('x', 1000000);\nend."),
         LimitCase::RunError, oom, QStringLiteral("A[I] :="), QString(), 1000, budget},
        {"a string list that keeps growing",
         QStringLiteral("var L: TStringList;\nbegin\n  L := TStringList.Create;\n  while True do\n    L.Add(StringOfChar('y', 100000));\nend."),
         LimitCase::RunError, oom, QStringLiteral("L.Add"), QString(), 1000, budget},
        {"a dynamic array of 10,000,000 records",
         QStringLiteral("type TRow = record Id: Integer; Name: String; end;\nvar R: array of TRow;\nbegin\n  SetLength(R, 10000000);\nend."),
         LimitCase::RunError, oom, QStringLiteral("SetLength(R"), QString(), 1000, budget},
        {"arrays of arrays",
         QStringLiteral("var A: array of array of Integer; I: Integer;\nbegin\n  SetLength(A, 1000);\n  for I := 0 to 999 do\n"
                        "    SetLength(A[I], 100000);\nend."),
         LimitCase::RunError, oom, QStringLiteral("SetLength(A[I]"), QString(), 1000, budget},
        {"a variant array of 10,000,000 elements",
         QStringLiteral("var V: Variant;\nbegin\n  V := VarArrayCreate([0, 9999999], varVariant);\nend."), LimitCase::RunError, oom,
         QStringLiteral("V := VarArrayCreate"), QString(), 1000, budget},
        {"a replacement that multiplies a text",
         QStringLiteral("var S: String;\nbegin\n  S := StringOfChar('a', 1000000);\n"
                        "  S := StringReplace(S, 'a', StringOfChar('b', 100), [rfReplaceAll]);\nend."),
         LimitCase::RunError, oom, QStringLiteral("S := StringReplace"), QString(), 1000, budget},
    };
    // Both figures are taken before the host exists. The peak belongs to the whole process, so
    // earlier tests may already have raised it.
    const long peakBefore = peakRssKb();
    const long rssAtStart = currentRssKb();
    ScriptTestHost host;
    for (const LimitCase& c : cases) expectCase(host, c);
#ifndef LIMITS_TEST_ASAN
    // No case took much more than its budget (the instrumented build keeps
    // freed memory aside, so its figures say nothing).
    const long allowedKb = rssAtStart + long(budget >> 10) + (48L << 10);
    // If an earlier test peaked above the allowance, the most this can show is that the cases here
    // did not push the peak higher.
    EXPECT_LE(peakRssKb(), std::max(peakBefore, allowedKb));
#else
    (void)peakBefore;
    (void)rssAtStart;
#endif
}

// Each loop step is one call of a routine working on a 100,000,000-digit
// text: the stop is seen in the routine, not thousands of steps later.
TEST(ScriptLimits, StopEndsALongFormat)
{
    ScriptTestHost host;
    host.engine.Script = QStringList{QStringLiteral("var S: String; begin while True do S := Format('%.100000000f', [1.5]); end.")};
    // Checked before the thread is created, because returning while a std::thread is still
    // joinable would end the program.
    ASSERT_TRUE(host.engine.Compile());
    // Execute() blocks this thread in an endless loop, so the stop has to come from another one;
    // the delay gives the script time to get into Format.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        host.engine.Stop();
    });
    QElapsedTimer timer;
    timer.start();
    const bool ok = host.engine.Execute();
    // Joined before the checks, as the thread holds a reference to `host`.
    stopper.join();
    EXPECT_FALSE(ok);
    // Tells a requested stop from a script that failed by itself, for which Execute() would return
    // false as well.
    EXPECT_TRUE(host.engine.RunError().stopped);
    // The limit of 20 seconds includes the 300 ms before the stop.
    EXPECT_LT(timer.elapsed(), 20000);
}

}  // namespace
