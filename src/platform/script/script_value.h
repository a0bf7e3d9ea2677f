#pragma once
// Interpreter internals: types, run-time values, heap data (records, arrays,
// sets, text files), the execution context and the base classes of the
// resolved tree.
#include "platform/script/script_host.h"

#include <QFile>
#include <QString>
#include <QTextStream>
#include <array>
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

struct Heap {
    virtual ~Heap() = default;
};
struct RecordData : Heap {
    std::vector<Value> f;
};
struct ArrayData : Heap {
    std::vector<Value> e;
    int64_t lo = 0;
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
    Value* push(int n);
    // `scalarOnly`: the values hold no strings or references, nothing to release.
    void pop(Value* base, int n, bool scalarOnly = false);
private:
    std::vector<std::unique_ptr<Value[]>> chunks_;
    std::vector<int> used_;
    size_t cur_ = 0;
    static constexpr int kChunk = 1 << 14;
};

enum class Flow : uint8_t { None, Break, Continue, Exit };

struct Exec {
    TScriptEngine* engine = nullptr;
    Program* prog = nullptr;
    Value* globals = nullptr;
    Frame* frame = nullptr;
    Flow flow = Flow::None;
    int64_t steps = 0;
    int64_t nextCheck = 4096;
    int depth = 0;
    const SrcPos* pos = nullptr;
    ValueStack stack;
    std::vector<ScriptException> handling;  // exceptions being handled (for `raise;`)
    std::vector<ScriptObjectRef> created;   // objects the script created and has not freed
    qint64 lastProgress = 0;
    void checkpoint();
    inline void step() { if (++steps >= nextCheck) checkpoint(); }
};

// Expressions. Each node implements the evaluation of its static type; the
// others convert through eval().
struct Expr {
    Type* type = nullptr;
    SrcPos pos;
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
void InitValue(Type* t, Value& v);                 // zero value of a type
void CopyInto(Type* t, const Value& src, Value& dst); // assignment with value semantics
std::shared_ptr<Heap> CloneHeap(Type* t, const std::shared_ptr<Heap>& h);
int64_t TruncInt(IntKind k, int64_t v);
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
QString FormatFloatDelphi(const QString& fmt, double v);

}  // namespace script
