// Script engine benchmark: the same programs in the dialect and in Lua 5.4
// embedded in this process (bench/lua/*.lua), timed alike: the processor
// time of this thread for the run alone on both sides (compiling is left out
// on both, data built outside the program is built outside both timers; each
// Lua program measures itself with os.clock, which reads the same clock
// here). In several paired runs, alternating, the medians of the ratios
// script time / Lua time are printed.
//
// Two programs walk data sets: one through a host object over a vector on the
// script side and through a Lua table of records on the Lua side, and one
// over a real 100,000-row TADOQuery on a library file, reached through the
// program's own script host (Q.FieldByName('Amount').AsFloat) on the script
// side and through C functions over the same query on the Lua side
// (DS:FieldByName("Amount"):AsFloat()).
//
// Google Benchmark also reports compile-and-run of each program and the
// compile time of a long text.
//
//   bench_script_bench [--pairs=N] [--only=NAME]   (N = 0: the Google Benchmark part alone)
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/script/script_engine.h"
#include "rules/script_host_objects.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <algorithm>
#include <cmath>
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

const char* kQuery = R"(
var Sum: Double; Pass: Integer;
begin
  Sum := 0;
  for Pass := 1 to 5 do
  begin
    Q.First;
    while not Q.Eof do
    begin
      Sum := Sum + Q.FieldByName('Amount').AsFloat;
      Q.Next;
    end;
  end;
  Check := Round(Sum);
end.)";

constexpr int kQueryRows = 100000;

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
    {"TADOQuery walk, 100,000 rows", kQuery, "query.lua"},
};

// The query both sides walk: a library file's table of kQueryRows rows,
// read whole before any timer starts.
TADOQuery* g_query = nullptr;

void openQuery(const QString& folder, TADOConnection& connection, TADOQuery& query)
{
    const QString lib = folder + QStringLiteral("/Script.Qel");
    CreateEmptyLibrary(lib);
    connection.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + lib);
    connection.Open();
    connection.Execute(QStringLiteral("CREATE TABLE Sales (ID INTEGER PRIMARY KEY, Amount float, Name varchar(20))"));
    connection.Execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                      "INSERT INTO Sales SELECT x, (x % 100) * 1.5, 'row ' || x FROM c")
                           .arg(kQueryRows));
    query.setName(QStringLiteral("Sales"));
    query.setConnection(&connection);
    query.SQL.setText(QStringLiteral("SELECT * FROM Sales ORDER BY ID"));
    query.Open();
    query.Last();  // every row read now, not during a timed walk
    query.First();
    g_query = &query;
}

void setUp(TScriptEngine& e, std::shared_ptr<BenchDataSet>& ds, qint64& check)
{
    RegisterScriptHostClasses(e.registry());
    ScriptClass& c = e.registry().addClass(QStringLiteral("TBenchDataSet"), QStringLiteral("TObject"));
    c.method(QStringLiteral("procedure First")).method(QStringLiteral("procedure Next"))
        .method(QStringLiteral("function Eof: Boolean"))
        .method(QStringLiteral("function FieldValue(const Name: String): Variant"));
    for (int k = 0; k < c.methods.size(); ++k) c.methods[k].id = k + 1;
    ds = std::make_shared<BenchDataSet>(100000);
    e.OnCompile = [](TScriptEngine& en) {
        en.AddRegisteredVariable(QStringLiteral("DS"), QStringLiteral("TBenchDataSet"));
        en.AddRegisteredVariable(QStringLiteral("Q"), QStringLiteral("TADOQuery"));
        en.AddRegisteredVariable(QStringLiteral("Check"), QStringLiteral("Int64"));
    };
    e.OnExecute = [&ds, &check](TScriptEngine& en) {
        en.SetVariableObject(QStringLiteral("DS"), ds);
        en.SetVariableObject(QStringLiteral("Q"), ScriptDataSetObject(g_query));
        en.SetVariableAccessor(QStringLiteral("Check"), [] { return QVariant(); },
                               [&check](const QVariant& v) { check = v.toLongLong(); });
    };
}

// Processor time of this thread in seconds.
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

// ---------------------------------------------------------------- Lua side

int luaClock(lua_State* L)
{
    lua_pushnumber(L, cpuSeconds());
    return 1;
}

// The data set and its fields as full userdata holding the C++ pointer; a
// field's userdata is made once and kept in the data set's user value, keyed
// by the field, so FieldByName allocates nothing after the first call.
TDataSet* dataSetOf(lua_State* L) { return *static_cast<TDataSet**>(lua_touserdata(L, 1)); }

template <class F>
int guarded(lua_State* L, F f)
{
    try {
        return f();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    }
    return lua_error(L);
}

int dsFirst(lua_State* L) { return guarded(L, [L] { dataSetOf(L)->First(); return 0; }); }
int dsNext(lua_State* L) { return guarded(L, [L] { dataSetOf(L)->Next(); return 0; }); }
int dsEof(lua_State* L)
{
    lua_pushboolean(L, dataSetOf(L)->Eof());
    return 1;
}
int dsFieldByName(lua_State* L)
{
    return guarded(L, [L] {
        size_t n = 0;
        const char* name = luaL_checklstring(L, 2, &n);
        TField* f = dataSetOf(L)->FieldByName(QString::fromUtf8(name, qsizetype(n)));
        lua_getiuservalue(L, 1, 1);
        if (lua_rawgetp(L, -1, f) == LUA_TNIL) {
            lua_pop(L, 1);
            *static_cast<TField**>(lua_newuserdatauv(L, sizeof(TField*), 0)) = f;
            luaL_setmetatable(L, "TField");
            lua_pushvalue(L, -1);
            lua_rawsetp(L, -3, f);
        }
        return 1;
    });
}
int fieldAsFloat(lua_State* L)
{
    return guarded(L, [L] {
        lua_pushnumber(L, (*static_cast<TField**>(lua_touserdata(L, 1)))->AsFloat());
        return 1;
    });
}

void registerDataSetType(lua_State* L)
{
    const luaL_Reg dataSet[] = {{"First", dsFirst}, {"Next", dsNext}, {"Eof", dsEof}, {"FieldByName", dsFieldByName}, {nullptr, nullptr}};
    const luaL_Reg field[] = {{"AsFloat", fieldAsFloat}, {nullptr, nullptr}};
    luaL_newmetatable(L, "TDataSet");
    luaL_newlib(L, dataSet);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    luaL_newmetatable(L, "TField");
    luaL_newlib(L, field);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void pushDataSet(lua_State* L, TDataSet* ds)
{
    *static_cast<TDataSet**>(lua_newuserdatauv(L, sizeof(TDataSet*), 1)) = ds;
    luaL_setmetatable(L, "TDataSet");
    lua_newtable(L);
    lua_setiuservalue(L, -2, 1);
}

// Seconds of the Lua program's run as it measures itself (-1 on failure).
double runLua(const Program& p, double* check = nullptr)
{
    const QString path = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/lua/") + QString::fromLatin1(p.lua);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = f.readAll();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_getglobal(L, "os");
    lua_pushcfunction(L, luaClock);
    lua_setfield(L, -2, "clock");
    lua_pop(L, 1);
    registerDataSetType(L);
    double seconds = -1;
    if (luaL_loadbuffer(L, text.constData(), size_t(text.size()), p.lua) == LUA_OK) {
        pushDataSet(L, g_query);
        if (lua_pcall(L, 1, 2, 0) == LUA_OK) {
            seconds = lua_tonumber(L, -2);
            if (check) *check = lua_tonumber(L, -1);
        }
    }
    if (seconds < 0) fprintf(stderr, "%s: %s\n", p.lua, lua_tostring(L, -1));
    lua_close(L);
    return seconds;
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
BENCHMARK(BM_Script)->DenseRange(0, int(std::size(kPrograms)) - 1)->Unit(benchmark::kMillisecond);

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
    QTemporaryDir dir;
    TADOConnection connection;
    TADOQuery query;
    openQuery(dir.path(), connection, query);

    int pairs = 7;
    QByteArray only;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--pairs=")) pairs = a.mid(8).toInt();
        else if (a.startsWith("--only=")) only = a.mid(7);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (pairs <= 0) return 0;

    // Paired runs: the script, then Lua, alternately; processor time of this
    // thread on both sides.
    printf("\nprocessor time of the run alone, compile left out on both sides; medians of %d paired runs\n", pairs);
    printf("%-30s %12s %12s %8s\n", "program", "script (s)", "lua5.4 (s)", "ratio");
    for (const Program& p : kPrograms) {
        if (!only.isEmpty() && !QByteArray(p.name).contains(only)) continue;
        std::vector<double> ours, lua, ratios;
        qint64 check = 0;
        double luaCheck = 0;
        for (int k = 0; k < pairs; ++k) {
            const double s = runScript(p, check);
            const double l = runLua(p, &luaCheck);
            if (s < 0) continue;
            ours.push_back(s);
            if (l > 0) {
                lua.push_back(l);
                ratios.push_back(s / l);
            }
        }
        if (std::abs(luaCheck - double(check)) > 1)
            printf("%s: the results differ (script %lld, Lua %.0f)\n", p.name, static_cast<long long>(check), luaCheck);
        if (lua.empty()) printf("%-30s %12.3f %12s %8s\n", p.name, median(ours), "n/a", "-");
        else printf("%-30s %12.3f %12.3f %8.2f\n", p.name, median(ours), median(lua), median(ratios));
    }
    printf("targets: TADOQuery walk <= 1.2, nested integer loops <= 1.0\n");
    return 0;
}
