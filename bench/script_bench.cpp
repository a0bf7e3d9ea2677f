// Script engine benchmark: the same programs in the dialect and in Lua 5.4
// (bench/lua/*.lua, run with Debian's lua5.4), timed in one run; prints the
// ratio script time / Lua time for each. Google Benchmark also reports the
// script side and the compile time of a long text.
#include "platform/script/script_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const char* kLoops = R"(
var I, J, S: Integer;
begin
  S := 0;
  for I := 1 to 3000 do
    for J := 1 to 1000 do
      S := (S + I * J) mod 1000003;
  Check := S;
end.)";

const char* kStrings = R"(
var I, N: Integer; S: String;
begin
  S := ''; N := 0;
  for I := 1 to 300000 do
  begin
    S := S + Chr(65 + I mod 26);
    if Length(S) > 1000 then
    begin
      S := Copy(S, 500, 500);
      N := N + 1;
    end;
  end;
  Check := Length(S) + N;
end.)";

const char* kCalls = R"(
function Fib(N: Integer): Integer;
begin
  if N < 2 then Result := N
  else Result := Fib(N - 1) + Fib(N - 2);
end;
begin
  Check := Fib(30);
end.)";

const char* kRecords = R"(
type TRow = record
  Id: Integer;
  Amount: Double;
  Name: String;
end;
var Rows: array of TRow; I, Pass, Cnt: Integer; Sum: Double;
begin
  SetLength(Rows, 100000);
  for I := 0 to 99999 do
  begin
    Rows[I].Id := I + 1;
    Rows[I].Amount := ((I + 1) mod 100) * 1.5;
    if (I + 1) mod 7 = 0 then Rows[I].Name := 'A' + IntToStr(I + 1)
    else Rows[I].Name := 'B' + IntToStr(I + 1);
  end;
  Sum := 0; Cnt := 0;
  for Pass := 1 to 10 do
    for I := 0 to High(Rows) do
    begin
      if Rows[I].Id mod 3 = 0 then Sum := Sum + Rows[I].Amount;
      if Copy(Rows[I].Name, 1, 1) = 'A' then Cnt := Cnt + 1;
    end;
  Check := Round(Sum) + Cnt;
end.)";

const char* kDataSet = R"(
var Sum: Double; Pass: Integer;
begin
  Sum := 0;
  for Pass := 1 to 5 do
  begin
    DS.First;
    while not DS.Eof do
    begin
      Sum := Sum + DS.FieldValue('Amount');
      DS.Next;
    end;
  end;
  Check := Round(Sum);
end.)";

// A cursor over in-memory rows, reached through the host-object interface.
class BenchDataSet : public ScriptHostObject {
public:
    explicit BenchDataSet(int n)
    {
        for (int i = 1; i <= n; ++i) amounts.push_back((i % 100) * 1.5);
    }
    QString className() const override { return QStringLiteral("TBenchDataSet"); }
    bool callMethod(const ScriptMethod& m, QVariantList& args, QVariant& result) override
    {
        switch (m.id) {
        case 1: pos = 0; return true;
        case 2: ++pos; return true;
        case 3: result = pos >= amounts.size(); return true;
        case 4:
            if (args.value(0).toString() != QLatin1String("Amount")) return false;
            result = amounts[pos];
            return true;
        default: return false;
        }
    }
    std::vector<double> amounts;
    size_t pos = 0;
};

struct Program {
    const char* name;
    const char* script;
    const char* lua;
};
const Program kPrograms[] = {
    {"nested integer loops", kLoops, "loops.lua"},
    {"string building", kStrings, "strings.lua"},
    {"recursive calls", kCalls, "calls.lua"},
    {"array of records walk", kRecords, "records.lua"},
    {"data-set walk (host object)", kDataSet, "dataset.lua"},
};

void setUp(TScriptEngine& e, std::shared_ptr<BenchDataSet>& ds, qint64& check)
{
    ScriptClass& c = e.registry().addClass(QStringLiteral("TBenchDataSet"), QStringLiteral("TObject"));
    c.method(QStringLiteral("procedure First")).method(QStringLiteral("procedure Next"))
        .method(QStringLiteral("function Eof: Boolean"))
        .method(QStringLiteral("function FieldValue(const Name: String): Variant"));
    for (int k = 0; k < c.methods.size(); ++k) c.methods[k].id = k + 1;
    ds = std::make_shared<BenchDataSet>(100000);
    e.OnCompile = [](TScriptEngine& en) {
        en.AddRegisteredVariable(QStringLiteral("DS"), QStringLiteral("TBenchDataSet"));
        en.AddRegisteredVariable(QStringLiteral("Check"), QStringLiteral("Int64"));
    };
    e.OnExecute = [&ds, &check](TScriptEngine& en) {
        en.SetVariableObject(QStringLiteral("DS"), ds);
        en.SetVariableAccessor(QStringLiteral("Check"), [] { return QVariant(); },
                               [&check](const QVariant& v) { check = v.toLongLong(); });
    };
}

// Seconds for one compile + run of the program.
double runScript(const Program& p, qint64& check)
{
    TScriptEngine e;
    std::shared_ptr<BenchDataSet> ds;
    setUp(e, ds, check);
    e.Script = QString::fromUtf8(p.script).split(QLatin1Char('\n'));
    QElapsedTimer t;
    t.start();
    if (!e.Compile()) {
        fprintf(stderr, "%s: %s\n", p.name, qPrintable(e.CompilerMessages().last().formatted()));
        return -1;
    }
    if (!e.Execute()) {
        fprintf(stderr, "%s: %s\n", p.name, qPrintable(e.RunError().formatted()));
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

double runLua(const Program& p)
{
    QString path = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/lua/") + QString::fromLatin1(p.lua);
    QProcess proc;
    proc.start(QStringLiteral("lua5.4"), {path});
    if (!proc.waitForFinished(120000) || proc.exitCode() != 0) return -1;
    return QString::fromUtf8(proc.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toDouble();
}

void BM_Script(benchmark::State& state)
{
    const Program& p = kPrograms[state.range(0)];
    qint64 check = 0;
    for (auto _ : state) {
        double s = runScript(p, check);
        if (s < 0) state.SkipWithError("script failed");
        benchmark::DoNotOptimize(check);
    }
    state.SetLabel(p.name);
}
BENCHMARK(BM_Script)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_CompileLongText(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < 500; ++i) {
        lines << QStringLiteral("procedure P%1(A: Integer; var S: String);").arg(i)
              << QStringLiteral("var I: Integer;") << QStringLiteral("begin")
              << QStringLiteral("  for I := 1 to A do if I mod 2 = 0 then S := S + IntToStr(I) else S := Copy(S, 1, 10);")
              << QStringLiteral("end;");
    }
    lines << QStringLiteral("begin end.");
    for (auto _ : state) {
        TScriptEngine e;
        e.Script = lines;
        if (!e.Compile()) state.SkipWithError("compile failed");
    }
    state.SetLabel("2501 lines");
}
BENCHMARK(BM_CompileLongText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf("\n%-30s %12s %12s %8s\n", "program", "script (s)", "lua5.4 (s)", "ratio");
    for (const Program& p : kPrograms) {
        double best = 1e9, bestLua = 1e9;
        qint64 check = 0;
        for (int k = 0; k < 3; ++k) {
            best = std::min(best, runScript(p, check));
            bestLua = std::min(bestLua, runLua(p));
        }
        if (bestLua <= 0) printf("%-30s %12.3f %12s %8s\n", p.name, best, "n/a", "-");
        else printf("%-30s %12.3f %12.3f %8.2f\n", p.name, best, bestLua, best / bestLua);
    }
    return 0;
}
