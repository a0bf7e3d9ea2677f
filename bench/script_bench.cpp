// Script engine benchmark: the same programs in the dialect and in Lua 5.4
// (bench/lua/*.lua, run with Debian's lua5.4), timed alike: the processor
// time of the run alone on both sides (compiling is left out on both, data
// built outside the program is built outside both timers), in several
// paired runs; the medians of the ratios script time / Lua time are printed.
// Google Benchmark also reports compile-and-run of each program and the
// compile time of a long text.
#include "platform/script/script_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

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
        case 4: {
            // The field name compared where it stands: its length, then its
            // characters.
            static const QString amount = QStringLiteral("Amount");
            const QVariant& name = args.at(0);
            if (name.typeId() != QMetaType::QString)
                return false;
            const QString& given = *static_cast<const QString*>(name.constData());
            if (given.size() != amount.size() ||
                std::memcmp(given.constData(), amount.constData(), size_t(amount.size()) * sizeof(QChar)) != 0)
                return false;
            result = amounts[pos];
            return true;
        }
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

// Processor time of this thread in seconds (what Lua's os.clock gives for
// its single-threaded process).
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Seconds of one run of the program; `withCompile` counts the compile too.
double runScript(const Program& p, qint64& check, bool withCompile = false)
{
    TScriptEngine e;
    std::shared_ptr<BenchDataSet> ds;
    setUp(e, ds, check);
    e.Script = QString::fromUtf8(p.script).split(QLatin1Char('\n'));
    const double t0 = cpuSeconds();
    if (!e.Compile()) {
        fprintf(stderr, "%s: %s\n", p.name, qPrintable(e.CompilerMessages().last().formatted()));
        return -1;
    }
    const double t1 = cpuSeconds();
    if (!e.Execute()) {
        fprintf(stderr, "%s: %s\n", p.name, qPrintable(e.RunError().formatted()));
        return -1;
    }
    return cpuSeconds() - (withCompile ? t0 : t1);
}

// Seconds of the Lua program's run, as it measures itself with os.clock.
double runLua(const Program& p)
{
    QString path = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/lua/") + QString::fromLatin1(p.lua);
    QProcess proc;
    proc.start(QStringLiteral("lua5.4"), {path});
    if (!proc.waitForFinished(120000) || proc.exitCode() != 0) return -1;
    return QString::fromUtf8(proc.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).toDouble();
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_Script(benchmark::State& state)
{
    const Program& p = kPrograms[state.range(0)];
    qint64 check = 0;
    for (auto _ : state) {
        double s = runScript(p, check, true);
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

// A typical short library script, compiled and run as the host does for each call.
void BM_CompileAndRunShortScript(benchmark::State& state)
{
    TScriptEngine e;
    e.Script = QStringList{QStringLiteral("var S: String; I: Integer;"), QStringLiteral("begin"),
                           QStringLiteral("  S := '';"), QStringLiteral("  for I := 1 to 10 do S := S + IntToStr(I);"),
                           QStringLiteral("  if Length(S) > 100 then ShowMessage(S);"), QStringLiteral("end.")};
    for (auto _ : state) {
        if (!e.Compile() || !e.Execute()) state.SkipWithError("failed");
    }
}
BENCHMARK(BM_CompileAndRunShortScript)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Paired runs: the script, then Lua, alternately; processor time on both
    // sides. --pairs=N (0: none, for profiling the benchmarks alone).
    int kPairs = 7;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--pairs="))
            kPairs = QByteArray(argv[i]).mid(8).toInt();
    if (kPairs <= 0) return 0;
    printf("\nprocessor time of the run alone, compile left out on both sides; medians of %d paired runs\n", kPairs);
    printf("%-30s %12s %12s %8s\n", "program", "script (s)", "lua5.4 (s)", "ratio");
    for (const Program& p : kPrograms) {
        std::vector<double> ours, lua, ratios;
        qint64 check = 0;
        for (int k = 0; k < kPairs; ++k) {
            const double s = runScript(p, check);
            const double l = runLua(p);
            ours.push_back(s);
            if (l > 0) {
                lua.push_back(l);
                ratios.push_back(s / l);
            }
        }
        if (lua.empty()) printf("%-30s %12.3f %12s %8s\n", p.name, median(ours), "n/a", "-");
        else printf("%-30s %12.3f %12.3f %8.2f\n", p.name, median(ours), median(lua), median(ratios));
    }
    printf("targets: data-set walk <= 1.2, recursive calls <= 1.0\n");
    return 0;
}
