#pragma once
// Interpreter internals: types, run-time values, heap data (records, arrays,
// sets, text files), the execution context and the base classes of the
// resolved tree.
#include "platform/script/script_host.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TScriptEngine;

namespace script {

enum class TK : uint8_t {
    Void, Integer, Boolean, Char, Enum, Float, String, Variant, Set, Record, StaticArray, DynArray,
    OpenArray, Class, ClassRef, Nil, TextFile, Pointer
};
enum class IntKind : uint8_t { Int32, Int64, UInt32, UInt8, UInt16, Int8, Int16 };
enum class FloatKind : uint8_t { Single, Double, Extended, Currency, DateTime };

struct Type;
struct Field { QString name; Type* type; };

struct Type {
    TK kind = TK::Void;
    QString name;
    IntKind ik = IntKind::Int32;
    FloatKind fk = FloatKind::Double;
    int64_t lo = 0, hi = 0;          // ordinal bounds (subranges, enums, static array index)
    Type* base = nullptr;            // subrange host / set element / array element / class-ref class
    Type* indexType = nullptr;       // static arrays
    QStringList enumNames;
    std::vector<Field> fields;       // records
    const ScriptClass* cls = nullptr;
    bool isSubrange = false;
    int nesting = 0;                 // arrays and records: levels of arrays and records inside
    int64_t footprint = 0;           // bytes a value takes beyond its own slot (records, static arrays, sets)

    bool isOrdinal() const { return kind == TK::Integer || kind == TK::Boolean || kind == TK::Char || kind == TK::Enum; }
    bool isNumeric() const { return kind == TK::Integer || kind == TK::Float; }
    bool isStringLike() const { return kind == TK::String || kind == TK::Char; }
    bool valueSemantics() const { return kind == TK::Record || kind == TK::StaticArray || kind == TK::Set; }
    int fieldIndex(const QString& n) const;
};

// Built-in types, shared by every program.
struct BuiltinTypes {
    Type Void, Integer, Cardinal, Int64, Byte, Word, ShortInt, SmallInt, Boolean, Char, String,
        Single, Double, Extended, Currency, DateTime, Variant, Nil, TextFile, Pointer, ArrayOfConst;
    BuiltinTypes();
};
BuiltinTypes& T();

// Dynamic tag of a value; meaningful for Variant storage and conversions.
enum class VT : uint8_t { Empty, Null, Int, Int64, Bool, Float, Currency, Date, Str, Obj, Heap, Ref, Array };

struct Heap;
struct Value {
    union { int64_t i; double d; Value* p; };
    VT tag = VT::Empty;
    QString s;
    std::shared_ptr<Heap> h;
    ScriptObjectRef o;

    Value() : i(0) {}
    void clear() { i = 0; tag = VT::Empty; if (!s.isNull()) s = QString(); h.reset(); o.reset(); }
    static Value ofInt(int64_t v) { Value r; r.i = v; r.tag = VT::Int; return r; }
    static Value ofFloat(double v) { Value r; r.d = v; r.tag = VT::Float; return r; }
    static Value ofBool(bool v) { Value r; r.i = v; r.tag = VT::Bool; return r; }
    static Value ofStr(const QString& v) { Value r; r.s = v; r.tag = VT::Str; return r; }
};

struct MemoryWalk;
struct Heap {
    virtual ~Heap() = default;
    // Adds what it holds to a measurement of the memory of the runs.
    virtual void measure(MemoryWalk& walk) const;
};
// Frees the heap blocks `values` alone hold without recursing into them: a
// variant array can hold arrays nested a million deep.
void ReleaseNested(std::vector<Value>& values);
struct RecordData : Heap {
    std::vector<Value> f;
    RecordData() = default;
    RecordData(const RecordData&) = default;
    ~RecordData() override { ReleaseNested(f); }
    void measure(MemoryWalk& walk) const override;
};
struct ArrayData : Heap {
    std::vector<Value> e;
    int64_t lo = 0;
    ArrayData() = default;
    ArrayData(const ArrayData&) = default;
    ~ArrayData() override { ReleaseNested(e); }
    void measure(MemoryWalk& walk) const override;
};
struct SetData : Heap {
    std::array<uint64_t, 4> bits{};
    bool has(int64_t v) const { return v >= 0 && v < 256 && (bits[size_t(v >> 6)] >> (v & 63)) & 1; }
    void add(int64_t v) { if (v >= 0 && v < 256) bits[size_t(v >> 6)] |= uint64_t(1) << (v & 63); }
    void remove(int64_t v) { if (v >= 0 && v < 256) bits[size_t(v >> 6)] &= ~(uint64_t(1) << (v & 63)); }
};
struct TextFileData : Heap {
    QString path;
    std::unique_ptr<QFile> file;
    std::unique_ptr<QTextStream> stream;
    int mode = 0;  // 0 closed, 1 read, 2 write
};

// The script exception that travels through the tree: raised by `raise`,
// by failing built-ins and by host calls.
struct ScriptException {
    QString cls;          // exception class name
    QString message;
    ScriptObjectRef object;  // the script-visible exception object
};
[[noreturn]] void Throw(const QString& cls, const QString& message);
[[noreturn]] void ThrowConvert(const QString& message);

struct SrcPos {
    int line = 0, col = 0;
    int proc = 0, offset = 0;
};

struct Routine;
struct Program;

struct Frame {
    Value* vars = nullptr;
    Frame* up = nullptr;     // frame of the lexically enclosing routine
    int level = 0;
};

// Values of frames live in chunks so pointers into them stay valid.
class ValueStack {
public:
    ValueStack();
    Value* push(int n)
    {
        if (n <= end_ - top_) {
            Value* p = top_;
            top_ += n;
            return p;
        }
        return pushSlow(n);
    }
    // Frames are taken off in the reverse order of push; `base` is the
    // frame's first value. `scalarOnly`: the values hold no strings or
    // references, nothing to release.
    void pop(Value* base, int n, bool scalarOnly = false)
    {
        if (!scalarOnly)
            for (int k = 0; k < n; ++k) base[k].clear();
        top_ = base;
        if (top_ == chunkBase_ && cur_ > 0) popChunk();
    }
    // Adds the values in use and the chunks to a measurement.
    void measure(MemoryWalk& walk) const;
private:
    Value* pushSlow(int n);
    void popChunk();
    void enter(size_t chunk);
    std::vector<std::unique_ptr<Value[]>> chunks_;
    std::vector<int> used_;   // values in use of the chunks below the current one
    std::vector<int> sizes_;
    size_t cur_ = 0;
    // The current chunk: its first value, the first free one, its end.
    Value* chunkBase_ = nullptr;
    Value* top_ = nullptr;
    Value* end_ = nullptr;
    static constexpr int kFirstChunk = 256;
    static constexpr size_t kMaxValues = size_t(1) << 24;
};

enum class Flow : uint8_t { None, Break, Continue, Exit };

// Memory of the runs of one engine: what their strings, arrays, records and
// string lists take, against the engine's MemoryLimit. Each place that makes
// one charges what it is about to allocate. When the charges pass the limit,
// the ledger measures what the runs still hold (their globals, value stacks
// and everything reachable from them) and raises "Out of memory" when that
// and the allocation asked for pass the limit too, or leave less than a
// sixteenth of it free (a run that close to its budget would be measured on
// almost every allocation).
struct Exec;
[[noreturn]] void ThrowStopped();
struct MemoryLedger {
    int64_t limit = INT64_MAX;
    int64_t charged = 0;            // bytes measured at the last settlement plus the charges since
    std::vector<const Exec*> runs;  // the runs of the engine in progress, outermost first
    // A large allocation is long work (a format of a huge width, a string
    // built from millions of characters): it is where a stop request is seen
    // between the interpreter's own checks.
    const std::atomic<bool>* stop = nullptr;
    static constexpr int64_t kLargeCharge = int64_t(1) << 20;
    void charge(int64_t bytes)
    {
        if (bytes >= kLargeCharge && stop && stop->load(std::memory_order_relaxed)) ThrowStopped();
        if (bytes > limit - charged) settle(bytes);
        else charged += bytes;
    }
    void settle(int64_t pending);
    int64_t measure() const;
};
// The ledger of the run in progress on this thread (nullptr outside runs),
// for the routines that have no execution context at hand.
extern thread_local MemoryLedger* t_memory;
inline void ChargeMemory(int64_t bytes) { if (MemoryLedger* m = t_memory) m->charge(bytes); }
// Heap bytes of a string of `chars` characters.
inline int64_t StringBytes(int64_t chars) { return chars * 2 + 32; }
// The longest string a script may build (SetLength, StringOfChar, format widths).
constexpr int64_t kMaxStringLength = 0x7FFFFFF;
[[noreturn]] void ThrowOutOfMemory();
// Before building a string of `chars` characters: "Out of memory" beyond the
// string limit, else the charge.
void ChargeString(int64_t chars);

// The machine stack. A run or a compile refuses to go below the floor of its
// thread (the thread's lowest stack address plus a reserve for host calls and
// for the nodes evaluated between two checks), so a script or a text nested
// too deeply ends with "Stack overflow" instead of ending the program.
uintptr_t StackFloor();  // of the calling thread, measured once per thread
inline uintptr_t StackPosition() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }
[[noreturn]] void ThrowStackOverflow();

struct Exec {
    TScriptEngine* engine = nullptr;
    Program* prog = nullptr;
    Value* globals = nullptr;
    Frame* frame = nullptr;
    Flow flow = Flow::None;
    int64_t steps = 0;
    int64_t nextCheck = 4096;
    int depth = 0;
    int maxDepth = 1000;  // the engine's MaxCallDepth for this run
    const SrcPos* pos = nullptr;
    ValueStack stack;
    std::vector<ScriptException> handling;  // exceptions being handled (for `raise;`)
    std::vector<ScriptObjectRef> created;   // objects the script created and has not freed
    qint64 lastProgress = 0;
    QElapsedTimer clock;
    const std::atomic<bool>* stopFlag = nullptr;  // the engine's stop request
    uintptr_t stackFloor = 0;                      // 0: not checked (compile-time folding)
    MemoryLedger* mem = nullptr;                   // nullptr: not counted (compile-time folding)
    void charge(int64_t bytes) { if (mem) mem->charge(bytes); }
    void checkpoint();
    inline void checkStack() const { if (StackPosition() < stackFloor) ThrowStackOverflow(); }
    inline void step() { if (++steps >= nextCheck) checkpoint(); }
    // A host call can run an event loop in which the run is asked to stop (the
    // library closes while a script waits in a window): the run ends right
    // there instead of up to a step budget later.
    inline void afterHostCall() { if (stopFlag && stopFlag->load(std::memory_order_relaxed)) checkpoint(); }
};

// Expressions. Each node implements the evaluation of its static type; the
// others convert through eval().
struct Expr {
    // A plain variable of the running routine or of the program, or an
    // ordinal constant: the nodes around it read it where it stands instead
    // of calling it (IntOf, FloatOf, RefOf).
    enum class Leaf : uint8_t { None, Local, Global, Const };
    Type* type = nullptr;
    SrcPos pos;
    Leaf leaf = Leaf::None;
    int leafSlot = 0;      // Local, Global: the variable's slot
    int64_t leafInt = 0;   // Const: the ordinal value
    virtual ~Expr() = default;
    virtual void eval(Exec& x, Value& out) = 0;
    virtual int64_t evalInt(Exec& x);
    virtual double evalFloat(Exec& x);
    virtual bool evalBool(Exec& x) { return evalInt(x) != 0; }
    virtual QString evalStr(Exec& x);
    // Storage of an addressable expression (variables, fields, elements), or nullptr.
    virtual Value* ref(Exec&) { return nullptr; }
    virtual bool addressable() const { return false; }
    virtual bool isConst() const { return false; }
};
using ExprP = std::unique_ptr<Expr>;

// The value of an expression of an ordinal (or Boolean) type, a float type,
// and the storage of an addressable one: a leaf is read in place, any other
// expression is evaluated through its node.
[[gnu::always_inline]] inline int64_t IntOf(Expr& e, Exec& x)
{
    switch (e.leaf) {
    case Expr::Leaf::Local: return x.frame->vars[e.leafSlot].i;
    case Expr::Leaf::Global: return x.globals[e.leafSlot].i;
    case Expr::Leaf::Const: return e.leafInt;
    default: return e.evalInt(x);
    }
}
[[gnu::always_inline]] inline bool BoolOf(Expr& e, Exec& x)
{
    switch (e.leaf) {
    case Expr::Leaf::Local: return x.frame->vars[e.leafSlot].i != 0;
    case Expr::Leaf::Global: return x.globals[e.leafSlot].i != 0;
    case Expr::Leaf::Const: return e.leafInt != 0;
    default: return e.evalBool(x);
    }
}
[[gnu::always_inline]] inline double FloatOf(Expr& e, Exec& x)
{
    switch (e.leaf) {
    case Expr::Leaf::Local: return x.frame->vars[e.leafSlot].d;
    case Expr::Leaf::Global: return x.globals[e.leafSlot].d;
    default: return e.evalFloat(x);
    }
}
[[gnu::always_inline]] inline Value* RefOf(Expr& e, Exec& x)
{
    switch (e.leaf) {
    case Expr::Leaf::Local: return &x.frame->vars[e.leafSlot];
    case Expr::Leaf::Global: return &x.globals[e.leafSlot];
    default: return e.ref(x);
    }
}

struct Stmt {
    SrcPos pos;
    virtual ~Stmt() = default;
    virtual void exec(Exec& x) = 0;
};
using StmtP = std::unique_ptr<Stmt>;

struct Slot {
    QString name;
    Type* type = nullptr;
    bool isVarParam = false;  // holds a Ref to the caller's storage
};

struct Routine {
    QString name;
    int number = 0;
    int level = 0;           // 0 main block, 1 top-level routine, ...
    Routine* parent = nullptr;
    struct Param { QString name; Type* type; ScriptParam::Mode mode; bool hasDefault; Value def; ExprP defExpr; };
    std::vector<Param> params;
    Type* result = nullptr;  // nullptr for procedures
    int resultSlot = -1;
    std::vector<Slot> vars;
    StmtP body;
    bool defined = false;
    bool forwardDeclared = false;
    SrcPos declPos;
    int positions = 0;       // statement positions handed out
    bool scalarOnly = false; // every slot is an ordinal or float (nothing to release)
    // Filled when the body is complete: how each slot is set up on entry.
    enum SlotInit : uint8_t { InitRef, InitInt, InitBool, InitFloat, InitStr, InitOther };
    std::vector<SlotInit> init;
    int nvars = 0;
};

// Globals bound to host storage.
struct ExternalBinding {
    enum Kind { None, IntPtr, BoolPtr, BytePtr, DoublePtr, StringPtr, Accessor };
    Kind kind = None;
    void* ptr = nullptr;
    std::function<QVariant()> get;
    std::function<void(const QVariant&)> set;
};

struct Program {
    std::vector<std::unique_ptr<Type>> types;
    std::vector<std::unique_ptr<Routine>> routines;  // routines[0] is the main block; its vars are the globals
    std::vector<std::unique_ptr<ExternalBinding>> externals;  // per global slot; set for registered variables
    std::vector<Value> globalValues;
    std::vector<std::shared_ptr<const ScriptClass>> usedClasses;  // keeps resolved members alive
    std::vector<std::shared_ptr<const ScriptFunction>> usedFunctions;
    Type* newType(TK kind, const QString& name)
    {
        types.push_back(std::make_unique<Type>());
        types.back()->kind = kind;
        types.back()->name = name;
        return types.back().get();
    }
    int findGlobal(const QString& name) const;
};

// Conversions used by nodes and built-ins.
// The values these make are charged to the run in progress.
void ComputeFootprint(Type* t);                    // nesting and footprint of an array or record type
void InitValue(Type* t, Value& v);                 // zero value of a type
void CopyInto(Type* t, const Value& src, Value& dst); // assignment with value semantics
std::shared_ptr<Heap> CloneHeap(Type* t, const std::shared_ptr<Heap>& h);
inline int64_t TruncInt(IntKind k, int64_t v)
{
    // Integer and Int64 first: nearly every variable is one.
    if (k == IntKind::Int32) return int32_t(v);
    if (k == IntKind::Int64) return v;
    switch (k) {
    case IntKind::Int32: return int32_t(v);
    case IntKind::Int64: return v;
    case IntKind::UInt32: return uint32_t(v);
    case IntKind::UInt8: return uint8_t(v);
    case IntKind::UInt16: return uint16_t(v);
    case IntKind::Int8: return int8_t(v);
    case IntKind::Int16: return int16_t(v);
    }
    return v;
}
int64_t ToInt(const Value& v);
double ToFloat(const Value& v);
bool ToBool(const Value& v);
QString ToStr(const Value& v);
QString FloatToStrDelphi(double v);
QVariant ToVariant(Type* t, const Value& v);
void FromVariant(Type* t, const QVariant& q, Value& out);
void ConvertTo(Type* t, Value& v);                 // coerce a dynamic value into a static type
// Variant operations.
int VarCompare(const Value& a, const Value& b);   // -1, 0, 1; throws for incomparable
bool VarIsNumeric(const Value& v);
int VarTypeCode(const Value& v);

// Object access through the registry with error handling.
const ScriptObjectRef& CheckObject(const Value& v);
QString ExceptionClassOf(const std::exception& e);

// Dates: TDateTime is days since 1899-12-30.
double DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(double v);
QString FormatDateTimeDelphi(const QString& fmt, double v);
QString FormatDelphi(const QString& fmt, const std::vector<Value>& args);
// `v` with `prec` digits after the point, for any precision up to the string limit.
QString FixedDigits(double v, int64_t prec);
QString FormatFloatDelphi(const QString& fmt, double v);

}  // namespace script
