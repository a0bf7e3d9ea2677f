// The embedding API: host classes and objects, registered variables bound to
// objects and to host storage, messages and run-time error positions, nested
// runs, stopping an endless loop, and the Dialogs routines.
#include "platform/errors.h"
#include "script_test_host.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A host object with a few properties and methods, like a control.
class FakeControl : public ScriptHostObject {
public:
    QString className() const override { return cls; }
    // Answers by property name; false means the name is not known here and leaves value untouched.
    // Items takes its key from the first index, and a key that was not set reads as an empty
    // string.
    bool getProperty(const ScriptProperty& p, const QVariantList& index, QVariant& value) override
    {
        if (p.name == QLatin1String("Caption")) value = caption;
        else if (p.name == QLatin1String("Enabled")) value = enabled;
        else if (p.name == QLatin1String("Align")) value = align;
        else if (p.name == QLatin1String("Items")) value = items.value(index.value(0).toInt());
        else if (p.name == QLatin1String("Child")) value = ScriptObjectVariant(child);
        else if (p.name == QLatin1String("When")) value = when;
        else return false;
        return true;
    }
    // The counterpart of getProperty, except that Child has no branch: it can be read, but an
    // assignment to it is refused with false.
    bool setProperty(const ScriptProperty& p, const QVariantList& index, const QVariant& value) override
    {
        if (p.name == QLatin1String("Caption")) caption = value.toString();
        else if (p.name == QLatin1String("Enabled")) enabled = value.toBool();
        else if (p.name == QLatin1String("Align")) align = value.toInt();
        else if (p.name == QLatin1String("Items")) items[index.value(0).toInt()] = value.toString();
        else if (p.name == QLatin1String("When")) when = value.toDateTime();
        else return false;
        return true;
    }
    // Arguments arrive by reference, so a var parameter is handed back by writing into args, as
    // Bump does. Echo takes its answer first and then overwrites its argument on purpose, to show
    // whether the caller's value suffers.
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        if (m.name == QLatin1String("Sum")) result = args.value(0).toInt() + args.value(1).toInt();
        else if (m.name == QLatin1String("Bump")) args[0] = args.value(0).toInt() + 1;
        else if (m.name == QLatin1String("Fail")) throw EDatabaseError(args.value(0).toString());
        else if (m.name == QLatin1String("Click")) { ++clicks; if (onClick) onClick(); }
        else if (m.name == QLatin1String("Echo")) { result = args.value(0); args[0] = QStringLiteral("spoiled"); }
        else if (m.name == QLatin1String("Pass")) {
            // Calls back into the script before it answers, then checks
            // that its own argument is still there.
            const int before = args.value(0).toInt();
            // Counts down so that the recursion ends: Pass(3) calls back with 2, then 1, then 0,
            // and the last one makes no call.
            if (before > 0 && onPass) onPass(before - 1);
            // Reads the argument again after the callback; -1 tells the script that a nested call
            // overwrote it.
            result = args.value(0).toInt() == before ? before : -1;
        }
        else return false;
        return true;
    }
    QString cls = QStringLiteral("TFakeControl");
    QString caption;
    bool enabled = true;
    int align = 0;
    QMap<int, QString> items;
    ScriptObjectRef child;
    QDateTime when;
    int clicks = 0;
    // Hooks that let a test run code in the middle of a host call. Both may stay empty: callMethod
    // checks them before use.
    std::function<void()> onClick;
    std::function<void(int)> onPass;
};

// Declares to the engine the members that FakeControl answers by name, so the names here and the
// strings compared there must agree. The enum and the parent classes are registered ahead of the
// class that uses them. Method headers are written in the script's own syntax, which is where Bump
// gets its var parameter.
void registerFake(ScriptRegistry& r)
{
    r.addEnum(QStringLiteral("TAlign"), {QStringLiteral("alNone"), QStringLiteral("alTop"), QStringLiteral("alClient")});
    r.addClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
    ScriptClass& c = r.addClass(QStringLiteral("TFakeControl"), QStringLiteral("TComponent"));
    c.property(QStringLiteral("Caption"), QStringLiteral("String"))
        .property(QStringLiteral("Enabled"), QStringLiteral("Boolean"))
        .property(QStringLiteral("Align"), QStringLiteral("TAlign"))
        .property(QStringLiteral("Child"), QStringLiteral("TFakeControl"), true)
        .property(QStringLiteral("When"), QStringLiteral("TDateTime"))
        .indexedProperty(QStringLiteral("Items"), QStringLiteral("String"), {QStringLiteral("Integer")}, true)
        .method(QStringLiteral("function Sum(A, B: Integer): Integer"))
        .method(QStringLiteral("procedure Bump(var N: Integer)"))
        .method(QStringLiteral("procedure Fail(const Msg: String)"))
        .method(QStringLiteral("procedure Click"))
        .method(QStringLiteral("function Echo(const S: String): String"))
        .method(QStringLiteral("function Pass(N: Integer): Integer"));
    // No object of this class is made; it gives the scripts a derived type that the control is
    // not.
    r.addClass(QStringLiteral("TFakeButton"), QStringLiteral("TFakeControl"));
}

// Binds two script names in two stages: OnCompile declares name and type so that scripts compile,
// and OnExecute attaches the object and the storage before the script body runs. Google Test
// builds a new fixture for each test, so values, counters and hooks do not carry over.
struct EngineTest : ::testing::Test {
    ScriptTestHost host;
    std::shared_ptr<FakeControl> ctl = std::make_shared<FakeControl>();
    // An int behind a script Boolean: the script reads 1 as True and its False comes back as 0.
    int canPrint = 1;
    void SetUp() override
    {
        // The classes have to be known before a compile declares a variable of type TFakeControl.
        registerFake(host.engine.registry());
        host.engine.OnCompile = [](TScriptEngine& e) {
            e.AddRegisteredVariable(QStringLiteral("MainForm_Edit1"), QStringLiteral("TFakeControl"));
            e.AddRegisteredVariable(QStringLiteral("SystemInfo_CanPrint"), QStringLiteral("Boolean"));
        };
        host.engine.OnExecute = [this](TScriptEngine& e) {
            // Written in capitals although declared in mixed case: the engine matches variable
            // names without regard to case.
            e.SetVariableObject(QStringLiteral("MAINFORM_EDIT1"), ctl);
            // The engine works on this address directly, so the variable has to outlive the runs;
            // as a fixture member it does.
            e.SetVariablePointer(QStringLiteral("SYSTEMINFO_CANPRINT"), &canPrint);
        };
    }
};

TEST_F(EngineTest, HostPropertiesMethodsAndBoundStorage)
{
    // A second control with its own caption, so that reading Child.Caption cannot be confused with
    // the outer Caption.
    ctl->child = std::make_shared<FakeControl>();
    static_cast<FakeControl&>(*ctl->child).caption = QStringLiteral("inner");
    ctl->caption = QStringLiteral("old");
    // The caption passes through three values: 'old' is read, Sum(2, 3) makes it 'new 5', and the
    // with block appends to give 'new 5!'. The index written straight after the object, without a
    // property name, reaches Items.
    ScriptRun r = host.run(QStringLiteral(
        "var N: Integer;\n"
        "begin\n"
        "  Assert(MainForm_Edit1.Caption = 'old', 'read');\n"
        "  MainForm_Edit1.Caption := 'new ' + IntToStr(MainForm_Edit1.Sum(2, 3));\n"
        "  MainForm_Edit1.Enabled := not MainForm_Edit1.Enabled;\n"
        "  MainForm_Edit1.Align := alClient;\n"
        "  MainForm_Edit1[3] := 'three';\n"
        "  MainForm_Edit1.When := EncodeDate(2024, 5, 6);\n"
        "  N := 41; MainForm_Edit1.Bump(N);\n"
        "  Assert(N = 42, 'var parameter written back');\n"
        "  Assert(MainForm_Edit1.Child.Caption = 'inner', 'object property');\n"
        "  with MainForm_Edit1 do Caption := Caption + '!';\n"
        "  Assert(SystemInfo_CanPrint, 'bound to 1');\n"
        "  SystemInfo_CanPrint := False;\n"
        "  Assert(MainForm_Edit1 is TFakeControl, 'is');\n"
        "  Assert(not (MainForm_Edit1 is TFakeButton), 'is not');\n"
        "end."));
    ASSERT_TRUE(r.compiled) << r.firstError().toStdString();
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(ctl->caption, QStringLiteral("new 5!"));
    EXPECT_FALSE(ctl->enabled);
    // alClient is the third name of TAlign, and enum values count from 0.
    EXPECT_EQ(ctl->align, 2);
    EXPECT_EQ(ctl->items.value(3), QStringLiteral("three"));
    EXPECT_EQ(ctl->when.date(), QDate(2024, 5, 6));
    // Checks the C++ variable itself, which shows that the assignment reached the host's storage
    // and not a copy.
    EXPECT_EQ(canPrint, 0);
}

TEST_F(EngineTest, HostExceptionsAreScriptExceptions)
{
    // The first Fail is caught under the C++ exception's class name with its message intact. The
    // second has no handler and ends the run, so the last assignment must not happen.
    ScriptRun r = host.run(QStringLiteral(
        "var S: String;\n"
        "begin\n"
        "  try MainForm_Edit1.Fail('no table'); except on E: EDatabaseError do S := E.Message; end;\n"
        "  Assert(S = 'no table', S);\n"
        "  MainForm_Edit1.Caption := 'before';\n"
        "  MainForm_Edit1.Fail('uncaught');\n"
        "  MainForm_Edit1.Caption := 'after';\n"
        "end."));
    ASSERT_TRUE(r.compiled) << r.firstError().toStdString();
    EXPECT_FALSE(r.executed);
    EXPECT_EQ(r.error.message, QStringLiteral("uncaught"));
    EXPECT_EQ(r.error.exceptionClass, QStringLiteral("EDatabaseError"));
    EXPECT_EQ(r.error.line, 6);
    EXPECT_EQ(ctl->caption, QStringLiteral("before"));  // effects before the error stay
}

TEST_F(EngineTest, UnknownNameOfAClosedWindowFailsToCompile)
{
    ScriptRun r = host.run(QStringLiteral("begin\n  FormInput_Edit1.Caption := 'x';\nend."));
    ASSERT_FALSE(r.compiled);
    // The error is the last message, since hints are listed ahead of it.
    EXPECT_EQ(r.messages.last().formatted(), QStringLiteral("[Error] (2:3): Unknown identifier 'FormInput_Edit1'"));
    r = host.run(QStringLiteral("begin\n  MainForm_Edit1.Nothing := 1;\nend."));
    ASSERT_FALSE(r.compiled);
    // The position is that of the member, not of the object: two blanks, fourteen characters of
    // name and the dot put 'Nothing' at column 18.
    EXPECT_EQ(r.messages.last().formatted(), QStringLiteral("[Error] (2:18): Unknown identifier 'Nothing'"));
}

TEST_F(EngineTest, HintsComeBeforeTheErrorAndDoNotStopARun)
{
    // One hint per variable, placed at its own name: A at column 5 and B at column 8 of the same
    // declaration.
    ScriptRun r = host.run(QStringLiteral("var A, B: Integer;\nbegin\n  Assert(True, 'x');\nend."));
    ASSERT_TRUE(r.compiled);
    EXPECT_TRUE(r.executed);
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_EQ(r.messages[0].formatted(), QStringLiteral("[Hint] (1:5): Variable 'A' never used"));
    EXPECT_EQ(r.messages[1].formatted(), QStringLiteral("[Hint] (1:8): Variable 'B' never used"));

    r = host.run(QStringLiteral(
        "procedure P;\nvar U1, U2: Integer;\nbegin\nend;\n"
        "begin\n  P;\n  Nope;\nend."));
    ASSERT_FALSE(r.compiled);
    ASSERT_EQ(r.messages.size(), 3);
    EXPECT_EQ(r.messages[0].kind, ScriptMessage::Hint);
    EXPECT_EQ(r.messages[1].kind, ScriptMessage::Hint);
    EXPECT_EQ(r.messages[2].formatted(), QStringLiteral("[Error] (7:3): Unknown identifier 'Nope'"));
}

TEST_F(EngineTest, RunErrorNamesRoutineAndPosition)
{
    ScriptRun r = host.run(QStringLiteral(
        "procedure First; begin end;\n"
        "function Second(N: Integer): Integer;\n"
        "begin\n"
        "  Result := 1;\n"
        "  Result := Result div N;\n"
        "end;\n"
        "begin\n"
        "  First;\n"
        "  Second(0);\n"
        "end."));
    ASSERT_TRUE(r.compiled);
    ASSERT_FALSE(r.executed);
    // Routines are numbered in order of declaration: First is 1 and Second is 2. The failing
    // division is the second statement of its body and is reported as position 1; the formatted
    // text joins the two numbers as 2.1.
    EXPECT_EQ(r.error.procNo, 2);
    EXPECT_EQ(r.error.position, 1);
    EXPECT_EQ(r.error.formatted(), QStringLiteral("Division by zero at 2.1"));
    EXPECT_EQ(r.error.exceptionClass, QStringLiteral("EDivByZero"));
}

// A call keeps its argument storage from one call to the next: each call
// still gets its own values, when repeated, when an argument raised, when
// the host (wrongly) changed a value argument, and when the host calls back
// into the script and reaches the same call again.
TEST_F(EngineTest, HostCallsGetTheirOwnArgumentsWhenRepeatedAndWhenCalledBack)
{
    TScriptEngine& e = host.engine;
    // Closes the circle for the last check: P calls Pass in the host, and Pass calls P again with
    // the next lower number.
    ctl->onPass = [&](int n) { e.CallRoutine(QStringLiteral("P"), {n}); };
    // In the loop with the division, I = 0 raises while the second argument is computed and adds
    // 'x'; I = 1 gives 1 + 10 = 11 and I = 2 gives 2 + 5 = 7, hence 'x117'. An argument left over
    // from the failed call would change the later sums. P(3) has four Pass calls open at once,
    // with 3, 2, 1 and 0, and each has to find its own number again.
    ScriptRun r = host.run(QStringLiteral(
        "var I, N, Zero: Integer; S: String;\n"
        "function P(K: Integer): Integer;\n"
        "begin\n"
        "  Result := MainForm_Edit1.Pass(K);\n"
        "end;\n"
        "begin\n"
        "  for I := 1 to 3 do S := S + MainForm_Edit1.Echo('same');\n"
        "  Assert(S = 'samesamesame', 'a constant argument stays: ' + S);\n"
        "  N := 0;\n"
        "  for I := 1 to 3 do MainForm_Edit1.Bump(N);\n"
        "  Assert(N = 3, 'var argument written back each time');\n"
        "  S := ''; Zero := 0;\n"
        "  for I := 0 to 2 do\n"
        "    try S := S + IntToStr(MainForm_Edit1.Sum(I, 10 div (I - Zero))); except S := S + 'x'; end;\n"
        "  Assert(S = 'x117', 'after an argument raised: ' + S);\n"
        "  Assert(P(3) = 3, 'each call keeps its argument while the host calls back');\n"
        "end."));
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
}

// An object the script alone holds stays for a call during which the
// script lets go of it (the host calls back into the script, which clears
// the variable); it is freed after the call.
TEST_F(EngineTest, AnObjectOutlivesACallThatDropsItsOnlyVariable)
{
    TScriptEngine& e = host.engine;
    // Watches the object without keeping it alive, so expired() at the end tells whether the last
    // owner let go.
    std::weak_ptr<FakeControl> made;
    e.registry().addFunction(QStringLiteral("function NewControl: TFakeControl"), [&](QVariantList&) {
        auto c = std::make_shared<FakeControl>();
        // A plain pointer on purpose: a shared pointer kept in the object's own onClick would hold
        // the object forever, and the last check would fail.
        FakeControl* self = c.get();
        c->onClick = [&e, self] {
            // Drop clears the only script variable while Click is still running. The next line
            // writes into the object, which works only if the engine holds a reference for the
            // length of the call.
            e.CallRoutine(QStringLiteral("Drop"), {});
            self->caption = QStringLiteral("still here");
        };
        made = c;
        return ScriptObjectVariant(c);
    });
    ScriptRun r = host.run(QStringLiteral(
        "var C: TFakeControl;\n"
        "procedure Drop; begin C := nil; end;\n"
        "begin\n"
        "  C := NewControl;\n"
        "  C.Click;\n"
        "  Assert(C = nil, 'dropped');\n"
        "end."));
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(made.expired());
}

// A script whose host call runs another script on the same engine (a post
// firing a procedure): the outer run continues with its own state.
TEST_F(EngineTest, NestedRunKeepsTheOuterRun)
{
    TScriptEngine& e = host.engine;
    QString innerError;
    // Borrows the engine in the middle of a run: swaps the script text, compiles and runs it, then
    // puts the old text back.
    ctl->onClick = [&] {
        QStringList saved = e.Script;
        e.Script = QStringList{QStringLiteral("var Z: Integer; begin Z := 7; MainForm_Edit1.Caption := 'inner ' + IntToStr(Z); end.")};
        // A failed compile skips the run. Whichever step failed, its text is kept for the outer
        // test to print, since nothing here can stop the outer script.
        if (!e.Compile() || !e.Execute()) innerError = e.RunError().message + e.CompilerMessages().value(0).text;
        e.Script = saved;
    };
    // Both scripts have a variable Z, 7 inside and 1 outside, so shared storage would show at
    // once. The addition afterwards checks that the outer run can still compute and not only keep
    // its values.
    ScriptRun r = host.run(QStringLiteral(
        "var Z: Integer; S: String;\n"
        "begin\n"
        "  Z := 1; S := 'outer';\n"
        "  MainForm_Edit1.Click;\n"
        "  Assert((Z = 1) and (S = 'outer'), 'outer state intact');\n"
        "  Assert(MainForm_Edit1.Caption = 'inner 7', 'inner ran');\n"
        "  Z := Z + 1;\n"
        "  Assert(Z = 2, 'outer goes on');\n"
        "end."));
    EXPECT_TRUE(innerError.isEmpty()) << innerError.toStdString();
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(ctl->clicks, 1);
}

TEST_F(EngineTest, NestingDepthIsBounded)
{
    TScriptEngine& e = host.engine;
    int depth = 0;
    // Execute's result is ignored: once the engine refuses another level, the calls simply return
    // one after the other.
    ctl->onClick = [&] {
        ++depth;
        e.Execute();  // runs the same program again: recursion through the host
    };
    ScriptRun r = host.run(QStringLiteral("begin MainForm_Edit1.Click; end."));
    // Each running level clicks once, so depth counts the levels that ran, the outermost included.
    // The Execute made from the deepest one is refused.
    EXPECT_EQ(depth, e.MaxNesting);
    EXPECT_TRUE(r.executed);
}

TEST_F(EngineTest, EndlessLoopStoppedFromAnotherThreadAndEngineUsableAfterwards)
{
    TScriptEngine& e = host.engine;
    e.Script = QStringList{QStringLiteral("var I: Integer; begin I := 0; while True do I := I + 1; end.")};
    // Has to come before the thread starts: leaving the test with a thread not yet joined would
    // end the whole program.
    ASSERT_TRUE(e.Compile());
    // The loop blocks this thread inside Execute, so the stop has to come from another one. The
    // delay gives the run time to get going.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        e.Stop();
    });
    bool ok = e.Execute();
    stopper.join();
    EXPECT_FALSE(ok);
    // The flag tells a requested stop from an error of the script itself.
    EXPECT_TRUE(e.RunError().stopped);
    EXPECT_EQ(e.RunError().message, QStringLiteral("Script stopped"));

    // A stop request must be used up by the run it ended; if it lingered, this script would stop
    // too.
    ScriptRun r = host.run(QStringLiteral("begin Assert(1 = 1, 'after stop'); end."));
    EXPECT_TRUE(r.executed);
    EXPECT_EQ(r.asserts, 1);
}

TEST_F(EngineTest, EndlessLoopStoppedByATimerWhileEventsArePumped)
{
    TScriptEngine& e = host.engine;
    // The script occupies the thread, so the timer below can fire only when this callback lets Qt
    // handle events. Without it the loop would not end.
    e.SetProgressCallback([] { QCoreApplication::processEvents(); }, 10);
    QTimer::singleShot(100, [&] { e.Stop(); });
    // The loop sits inside try/except, so a stop delivered as an ordinary script exception would
    // be swallowed and reported by the failing Assert.
    ScriptRun r = host.run(QStringLiteral(
        "var L: TStringList;\nbegin\n  L := TStringList.Create;\n  try\n    repeat L.Text := 'x'; until False;\n"
        "  except\n    Assert(False, 'a stop is not caught');\n  end;\nend."));
    EXPECT_FALSE(r.executed);
    EXPECT_TRUE(r.error.stopped);
    EXPECT_TRUE(r.failures.isEmpty());
    e.SetProgressCallback(nullptr);
    r = host.run(QStringLiteral("begin Assert(True, 'usable'); end."));
    EXPECT_TRUE(r.executed);
}

TEST_F(EngineTest, StepLimitEndsARun)
{
    host.engine.StepLimit = 100000;
    // The loop body is empty, so the steps have to be counted for the loop itself. Running out of
    // steps sets the same flag as Stop.
    ScriptRun r = host.run(QStringLiteral("begin while True do ; end."));
    EXPECT_FALSE(r.executed);
    EXPECT_TRUE(r.error.stopped);
    host.engine.StepLimit = 0;
}

TEST_F(EngineTest, DialogsRoutinesGoThroughTheDialogService)
{
    // The expected dialogs and their answers are laid down before the run, in the order in which
    // the script opens them.
    ScriptedDialogs dialogs;
    dialogs.expectMessage(QStringLiteral("hello 3"));
    dialogs.expectMessage(QStringLiteral("Continue?"), IDNO);
    dialogs.expectInput(QStringLiteral("Your name"), QStringLiteral("Li"));
    // No value stands for a cancelled input: InputQuery then returns False and must leave S as it
    // was.
    dialogs.expectInput(QStringLiteral("Code"), std::nullopt);
    ScriptRun r = host.run(QStringLiteral(
        "var S: String;\n"
        "begin\n"
        "  ShowMessageFmt('hello %d', [3]);\n"
        "  Assert(MessageDlg('Continue?', mtConfirmation, [mbYes, mbNo], 0) = mrNo, 'answer');\n"
        "  Assert(InputBox('Ask', 'Your name', 'x') = 'Li', 'InputBox');\n"
        "  S := 'keep';\n"
        "  Assert(not InputQuery('Ask', 'Code', S) and (S = 'keep'), 'InputQuery cancelled');\n"
        "end."));
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
    ASSERT_GE(dialogs.asked.size(), 2);
    // Index 1 is the MessageDlg call. In Windows message box flags the lowest four bits name the
    // button set and the next four the icon, so each is masked out and checked alone.
    EXPECT_EQ(dialogs.asked[1].flags & 0xF, unsigned(MB_YESNO));
    EXPECT_EQ(dialogs.asked[1].flags & 0xF0, unsigned(MB_ICONQUESTION));
}

TEST_F(EngineTest, CallRoutineAndGetVariable)
{
    ScriptRun r = host.run(QStringLiteral(
        "var Total: Integer;\nfunction AddUp(A, B: Integer): Integer; begin Result := A + B; Total := Result; end;\n"
        "begin Total := 1; Assert(True, 'x'); end."));
    ASSERT_TRUE(r.executed);
    // Globals keep their values after the run has ended, and the lookup ignores case.
    EXPECT_EQ(host.engine.GetVariable(QStringLiteral("total")).toInt(), 1);
    QVariant res;
    // Runs one routine on the state left by the finished run, without the main block; otherwise
    // Total would be set to 1 again. The check after it sees Total changed to 42 by the routine.
    ASSERT_TRUE(host.engine.CallRoutine(QStringLiteral("AddUp"), {2, 40}, &res));
    EXPECT_EQ(res.toInt(), 42);
    EXPECT_EQ(host.engine.GetVariable(QStringLiteral("Total")).toInt(), 42);
}

}  // namespace

namespace {

// A host TStrings over a list the host owns (a memo's lines).
class HostLines : public ScriptStrings {
public:
    // Keeps only the pointer, so the list has to outlive this object and any script that uses it.
    explicit HostLines(QStringList* l) : lines(l) {}
    int count() const override { return int(lines->size()); }
    QString get(int i) const override { checkIndex(i); return lines->at(i); }
    void put(int i, const QString& t) override { checkIndex(i); (*lines)[i] = t; }
    // No index check, unlike its neighbours: an index equal to the count is valid here and
    // appends.
    void insert(int i, const QString& t) override { lines->insert(i, t); }
    void remove(int i) override { checkIndex(i); lines->removeAt(i); }
    void clear() override { lines->clear(); }
    QStringList* lines;
};

TEST(ScriptEngineHost, HostStringsAndDeepNesting)
{
    ScriptTestHost host;
    ScriptClass& memo = host.engine.registry().addClass(QStringLiteral("TFakeMemo"), QStringLiteral("TObject"));
    memo.property(QStringLiteral("Lines"), QStringLiteral("TStrings"), true);
    QStringList backing{QStringLiteral("one")};
    auto lines = std::make_shared<HostLines>(&backing);
    // Answers whatever property is asked with its lines, which is enough because the class
    // registers only one.
    struct Memo : ScriptHostObject {
        ScriptObjectRef lines;
        QString className() const override { return QStringLiteral("TFakeMemo"); }
        bool getProperty(const ScriptProperty&, const QVariantList&, QVariant& v) override { v = ScriptObjectVariant(lines); return true; }
    };
    auto m = std::make_shared<Memo>();
    m->lines = lines;
    host.engine.OnCompile = [](TScriptEngine& e) { e.AddRegisteredVariable(QStringLiteral("Memo1"), QStringLiteral("TFakeMemo")); };
    host.engine.OnExecute = [&](TScriptEngine& e) { e.SetVariableObject(QStringLiteral("Memo1"), m); };
    // The host list starts as one and becomes one, two. L collects zero, one, two, and Assign
    // copies that back over the host list. HostLines supplies only the basic operations, so Add,
    // AddStrings and Assign have to work through them.
    ScriptRun r = host.run(QStringLiteral(
        "var L: TStringList;\nbegin\n  Memo1.Lines.Add('two');\n  L := TStringList.Create;\n  L.Add('zero');\n"
        "  L.AddStrings(Memo1.Lines);\n  Memo1.Lines.Assign(L);\n  Assert(Memo1.Lines.Count = 3, 'count');\n  L.Free;\nend."));
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(backing, (QStringList{QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")}));

    // Nesting is bounded by the stack, not by a count: 500 levels compile and
    // run (deeper texts are in script_limits_test.cpp).
    QString deep = QStringLiteral("var X: Integer; begin X := ") + QString(500, QLatin1Char('(')) + QStringLiteral("X + 1")
        + QString(500, QLatin1Char(')')) + QStringLiteral("; Assert(X = 1, 'deep'); end.");
    // X starts at 0, so the 500 nested parentheses around X + 1 give 1.
    r = host.run(deep);
    EXPECT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty());
}

// A host object that answers some members through the typed calls: the
// engine must take those answers, and ask getProperty/callMethod for the
// members the typed calls decline.
class TypedHost : public ScriptHostObject {
public:
    QString className() const override { return QStringLiteral("TTyped"); }
    // Returning false declines the property, and the engine then has to ask getProperty. The
    // counter goes up in both cases.
    bool getFloat(const ScriptProperty& p, double& v) override
    {
        ++typedCalls;
        // Money hands over all five decimals; rounding to the four places of a Currency is left to
        // the engine.
        if (p.name == QLatin1String("Fast") || p.name == QLatin1String("Money")) v = fast;
        else return false;
        return true;
    }
    bool getOrdinal(const ScriptProperty& p, qint64& v) override
    {
        ++typedCalls;
        if (p.name == QLatin1String("Count")) v = count;
        else if (p.name == QLatin1String("Done")) v = 7;  // any non-zero value is True
        else if (p.name == QLatin1String("Broken")) throw EDatabaseError(QStringLiteral("no record"));
        else return false;
        return true;
    }
    // The return value and the result say different things: true with an empty result is a real
    // answer of nil, while false means the method was not handled.
    bool callForObject(const ScriptMethod& m, QVariantList& args, ScriptObjectRef& result) override
    {
        ++typedCalls;
        if (m.name != QLatin1String("Child")) return false;
        result = args.value(0).toInt() > 0 ? child : nullptr;
        return true;
    }
    // Sees only what getFloat and getOrdinal declined. A name not listed here is refused, so a
    // property that should have gone the typed way fails instead of passing unnoticed.
    bool getProperty(const ScriptProperty& p, const QVariantList&, QVariant& v) override
    {
        ++variantCalls;
        if (p.name == QLatin1String("Slow")) v = 2.5;
        else if (p.name == QLatin1String("Small")) v = 300;
        else return false;
        return true;
    }
    bool callMethod(const ScriptMethod& m, QVariantList&, QVariant& result) override
    {
        ++variantCalls;
        if (m.name != QLatin1String("Other")) return false;
        result = ScriptObjectVariant(child);
        return true;
    }
    double fast = 1.23456;
    qint64 count = 5;
    ScriptObjectRef child;
    int typedCalls = 0;
    int variantCalls = 0;
};

TEST(ScriptEngineHost, TypedAnswersAreTakenAndDeclinedOnesAskedThroughVariants)
{
    ScriptTestHost host;
    ScriptClass& c = host.engine.registry().addClass(QStringLiteral("TTyped"), QStringLiteral("TObject"));
    c.property(QStringLiteral("Fast"), QStringLiteral("Double"), true)
        .property(QStringLiteral("Money"), QStringLiteral("Currency"), true)
        .property(QStringLiteral("Slow"), QStringLiteral("Double"), true)
        .property(QStringLiteral("Count"), QStringLiteral("Integer"), true)
        .property(QStringLiteral("Small"), QStringLiteral("Byte"), true)
        .property(QStringLiteral("Done"), QStringLiteral("Boolean"), true)
        .property(QStringLiteral("Broken"), QStringLiteral("Boolean"), true)
        .method(QStringLiteral("function Child(N: Integer): TTyped"))
        .method(QStringLiteral("function Other: TTyped"));
    auto obj = std::make_shared<TypedHost>();
    auto inner = std::make_shared<TypedHost>();
    // A value different from the outer object's, so the script can tell which of the two it
    // reached.
    inner->fast = 40;
    obj->child = inner;
    host.engine.OnCompile = [](TScriptEngine& e) { e.AddRegisteredVariable(QStringLiteral("H"), QStringLiteral("TTyped")); };
    host.engine.OnExecute = [&](TScriptEngine& e) { e.SetVariableObject(QStringLiteral("H"), obj); };
    // Small answers 300, which a Byte cuts to 300 - 256 = 44. Child(0) returns nil through the
    // typed call and must not be asked again through callMethod. Broken throws inside a typed
    // call, and the script has to be able to catch that like any other host exception.
    ScriptRun r = host.run(QStringLiteral(
        "var S: String; I: Integer;\n"
        "begin\n"
        "  Assert(H.Fast = 1.23456, 'float');\n"
        "  Assert(H.Money = 1.2346, 'currency rounded to four places');\n"
        "  Assert(H.Slow = 2.5, 'declined float read through a variant');\n"
        "  I := 0;\n"
        "  while I < H.Count do I := I + 1;\n"
        "  Assert(I = 5, 'ordinal');\n"
        "  Assert(H.Small = 44, 'declined ordinal, cut to a byte: ' + IntToStr(H.Small));\n"
        "  Assert(H.Done, 'boolean');\n"
        "  Assert(H.Child(1).Fast = 40, 'object');\n"
        "  Assert(H.Child(0) = nil, 'nil object');\n"
        "  Assert(H.Other.Fast = 40, 'declined object method');\n"
        "  try if H.Broken then S := 'read'; except on E: EDatabaseError do S := E.Message; end;\n"
        "  Assert(S = 'no record', S);\n"
        "end."));
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(r.asserts, 10);
    // Every read asked the typed call first; only the declined ones went on.
    EXPECT_EQ(obj->variantCalls, 4);
}

// div and mod by a constant are computed without a division; they must give
// what a division gives, for every sign and size.
TEST(ScriptEngineArithmetic, DivisionByAConstantMatchesDivision)
{
    // Both signs, powers of two and other numbers, and sizes from one up to the ends of the 64-bit
    // range.
    const qint64 divisors[] = {1, -1, 2, -2, 3, -3, 7, 10, 16, -16, 100, 641, 1000003, -1000003, 2147483647,
                               qint64(2147483648LL), qint64(4294967296LL), qint64(6700417LL) * 2147483647LL,
                               INT64_MAX, INT64_MIN + 1};
    // Zero, values next to a multiple of a divisor, and the extremes. Negative ones matter because
    // the quotient is cut towards zero: -7 div 3 is -2 with remainder -1, where rounding down
    // would give -3 and 2.
    const qint64 dividends[] = {0, 1, -1, 6, -6, 7, -7, 99, 1000002, 1000003, -1000004, 2147483647, -2147483647 - 1,
                                123456789012LL, -123456789012LL, INT64_MAX, INT64_MIN + 1, INT64_MIN};
    QString text = QStringLiteral("var A, Q, R: Int64;\nbegin\n");
    int checks = 0;
    for (const qint64 a : dividends) {
        // The smallest Int64 has no literal of its own.
        text += a == INT64_MIN ? QStringLiteral("  A := -9223372036854775807 - 1;\n") : QStringLiteral("  A := %1;\n").arg(a);
        for (const qint64 d : divisors) {
            // The quotient would be one more than an Int64 can hold, and the C++ division that
            // works out the expected value below would be undefined as well.
            if (a == INT64_MIN && d == -1)
                continue;  // overflows
            // The divisor is written into the text as a literal while A stays a variable, so the
            // division is one by a constant. The parentheses keep a negative divisor apart from
            // the operator. C++ supplies the expected values, as its / and % also cut towards
            // zero.
            text += QStringLiteral("  Q := A div (%1); R := A mod (%1);\n"
                                   "  Assert((Q = %2) and (R = %3), IntToStr(A) + ' by %1: ' + IntToStr(Q) + ' ' + IntToStr(R));\n")
                        .arg(d)
                        .arg(a / d)
                        .arg(a % d);
            ++checks;
        }
    }
    text += QStringLiteral("end.");
    ScriptTestHost host;
    ScriptRun r = host.run(text);
    ASSERT_TRUE(r.executed) << r.firstError().toStdString();
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("\n")).toStdString();
    // 18 dividends by 20 divisors less the one skipped pair make 359 checks; a script that ended
    // early would fall short.
    EXPECT_EQ(r.asserts, checks);

    // A constant divisor of zero still raises when the division runs.
    r = host.run(QStringLiteral("var A: Integer; begin A := 5; A := A mod 0; end."));
    // A zero divisor is no compile error, even when it is written out as a constant.
    ASSERT_TRUE(r.compiled) << r.firstError().toStdString();
    EXPECT_EQ(r.error.exceptionClass, QStringLiteral("EDivByZero"));
}

}  // namespace
