// Run-time values of the interpreter: built-in types, conversions, variant
// operations, the value stack and the formatting routines.
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "platform/script/script_value.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <pthread.h>

namespace script {

// Looks through the fields in order and ignores case, so the first of two names that differ just
// in case wins. A miss gives -1, which a caller has to test for before using the result as an
// index.
int Type::fieldIndex(const QString& n) const
{
    for (size_t k = 0; k < fields.size(); ++k)
        if (fields[k].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

// Fills in a built-in type object in place. The bounds lo and hi are both inclusive, so Byte is 0
// to 255, and members not set here keep their defaults.
static void intType(Type& t, const char* name, IntKind k, int64_t lo, int64_t hi)
{
    t.kind = TK::Integer;
    t.name = QString::fromLatin1(name);
    t.ik = k;
    t.lo = lo;
    t.hi = hi;
}
static void floatType(Type& t, const char* name, FloatKind k)
{
    t.kind = TK::Float;
    t.name = QString::fromLatin1(name);
    t.fk = k;
}

// The types are filled in where they lie, because ArrayOfConst points at its sibling Variant. A
// copy of the whole object would still point at the Variant of the original.
BuiltinTypes::BuiltinTypes()
{
    Void.kind = TK::Void;
    Void.name = QStringLiteral("Void");
    intType(Integer, "Integer", IntKind::Int32, INT32_MIN, INT32_MAX);
    intType(Cardinal, "Cardinal", IntKind::UInt32, 0, UINT32_MAX);
    intType(Int64, "Int64", IntKind::Int64, INT64_MIN, INT64_MAX);
    intType(Byte, "Byte", IntKind::UInt8, 0, 255);
    intType(Word, "Word", IntKind::UInt16, 0, 65535);
    intType(ShortInt, "ShortInt", IntKind::Int8, -128, 127);
    intType(SmallInt, "SmallInt", IntKind::Int16, -32768, 32767);
    Boolean.kind = TK::Boolean;
    Boolean.name = QStringLiteral("Boolean");
    Boolean.lo = 0;
    Boolean.hi = 1;
    Char.kind = TK::Char;
    Char.name = QStringLiteral("Char");
    // The range is that of one UTF-16 code unit, which fits the char16_t cast in ToVariant.
    Char.lo = 0;
    Char.hi = 65535;
    String.kind = TK::String;
    String.name = QStringLiteral("String");
    floatType(Single, "Single", FloatKind::Single);
    floatType(Double, "Double", FloatKind::Double);
    floatType(Extended, "Extended", FloatKind::Extended);
    floatType(Currency, "Currency", FloatKind::Currency);
    floatType(DateTime, "TDateTime", FloatKind::DateTime);
    Variant.kind = TK::Variant;
    Variant.name = QStringLiteral("Variant");
    Nil.kind = TK::Nil;
    Nil.name = QStringLiteral("nil");
    TextFile.kind = TK::TextFile;
    TextFile.name = QStringLiteral("TextFile");
    Pointer.kind = TK::Pointer;
    Pointer.name = QStringLiteral("Pointer");
    ArrayOfConst.kind = TK::OpenArray;
    ArrayOfConst.name = QStringLiteral("array of const");
    ArrayOfConst.base = &Variant;
}

// The table is built on the first call, which C++ makes safe between threads, and it stays at one
// address. Pointers such as &T().Variant can therefore be kept as type identities.
BuiltinTypes& T()
{
    static BuiltinTypes types;
    return types;
}

[[noreturn]] void Throw(const QString& cls, const QString& message)
{
    throw ScriptException{cls, message, nullptr};
}
[[noreturn]] void ThrowConvert(const QString& message)
{
    Throw(QStringLiteral("EConvertError"), message);
}

// ---------------------------------------------------------------- stack

ValueStack::ValueStack()
{
    // The first chunk exists from the start, so enter() has a chunk to point at. chunks_, sizes_
    // and used_ run in parallel: the same index in each describes the same chunk, and they have to
    // grow and shrink together.
    chunks_.push_back(std::make_unique<Value[]>(kFirstChunk));
    sizes_.push_back(kFirstChunk);
    used_.push_back(0);
    enter(0);
}

// Reloads the cached pointers for a chunk. The top comes from used_[chunk], so that count has to
// be right before this is called.
void ValueStack::enter(size_t chunk)
{
    cur_ = chunk;
    chunkBase_ = chunks_[chunk].get();
    top_ = chunkBase_ + used_[chunk];
    end_ = chunkBase_ + sizes_[chunk];
}

// Goes back to the previous chunk, whose top was saved by pushSlow. The chunk being left stays
// allocated for the next push that needs it. Calling this in chunk 0 would take cur_ below zero
// and wrap it.
void ValueStack::popChunk()
{
    used_[cur_] = 0;
    enter(cur_ - 1);
}

// Places a frame of n values wholly in the next chunk, so a frame is always contiguous, and leaves
// the rest of the current chunk unused. Chunks do not move when another is added, so pointers to
// values in older frames stay valid.
Value* ValueStack::pushSlow(int n)
{
    // Saved before moving on: popChunk restores top_ from this count when the new frame is gone.
    used_[cur_] = int(top_ - chunkBase_);
    {
        ++cur_;
        if (cur_ < chunks_.size() && sizes_[cur_] < n) {
            // Too small for this frame: replace the (unused) chunk.
            chunks_.resize(cur_);
            // The cut also drops the chunks after the small one. The stack is still below them, so
            // they hold no frame in use.
            sizes_.resize(cur_);
            used_.resize(cur_);
        }
        if (cur_ == chunks_.size()) {
            size_t total = 0;
            for (int s : sizes_) total += size_t(s);
            // The test counts the chunks already held, not the one about to be added, so the last
            // chunk granted may carry the total past kMaxValues.
            if (total > kMaxValues) {
                --cur_;  // leave the stack as it was
                ThrowStackOverflow();
            }
            // Doubling keeps the number of chunks small, and a frame larger than that gets a chunk
            // of its own size. After a chunk of 1000, a request for 300 gives 2000 and a request
            // for 5000 gives 5000.
            int size = std::max(n, sizes_.back() * 2);
            try {
                // The charge comes before the allocation, so a refusal costs no memory. If either
                // step throws, cur_ goes back to the chunk that still holds the frames in use.
                ChargeMemory(int64_t(size) * int64_t(sizeof(Value)));
                chunks_.push_back(std::make_unique<Value[]>(size_t(size)));
            } catch (...) {
                --cur_;
                throw;
            }
            sizes_.push_back(size);
            used_.push_back(0);
        }
    }
    used_[cur_] = 0;
    enter(cur_);
    Value* p = top_;
    top_ += n;
    return p;
}


// ---------------------------------------------------------------- machine stack

#if defined(__SANITIZE_ADDRESS__)
#define QELOR_SCRIPT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a compiler without __has_feature could not parse the call inside one
// combined condition.
#define QELOR_SCRIPT_ASAN 1
#endif
#endif

namespace {
// Instrumented builds use several times the stack per frame, in the
// interpreter and in the host code a script calls: they keep more in reserve.
#ifdef QELOR_SCRIPT_ASAN
constexpr size_t kReserveMin = size_t(512) << 10, kReserveMax = size_t(4) << 20, kReserveDivisor = 2;
#else
// The reserve is a quarter of the stack, kept between 256 KB and 2 MB.
constexpr size_t kReserveMin = size_t(256) << 10, kReserveMax = size_t(2) << 20, kReserveDivisor = 4;
#endif

// Works out the lowest address the interpreter may use on the current thread: the bottom of the
// stack plus a reserve for host calls and for raising the error itself. It assumes a stack that
// grows downwards.
uintptr_t measureStackFloor()
{
    const uintptr_t here = StackPosition();
    uintptr_t low = 0;
    size_t size = 0;
    pthread_attr_t attr;
    // If this call fails, size stays 0 and the fallback below takes over. The attribute object is
    // destroyed only after a successful call, as only then has it been set up.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        if (pthread_attr_getstack(&attr, &addr, &size) != 0) size = 0;
        low = reinterpret_cast<uintptr_t>(addr);
        pthread_attr_destroy(&attr);
    }
    // The reported bounds are also rejected when the current position lies outside them, as it
    // would on a stack other than the thread's own.
    if (size == 0 || here < low || here - low > size) {
        // Unknown bounds: take a small stack below the first use.
        size = size_t(1) << 20;
        // The comparison keeps the unsigned subtraction from wrapping at very low addresses.
        low = here > size ? here - size : 0;
    }
    // An 8 MB stack keeps 2 MB in reserve and a 1 MB stack 256 KB in a build without the
    // sanitizer. The minimum is itself capped at half the stack, so a 256 KB stack keeps 128 KB
    // and still has room to run.
    const size_t reserve = std::clamp(size / kReserveDivisor, std::min(kReserveMin, size / 2), kReserveMax);
    return low + reserve;
}
}  // namespace

// Measured once per thread on its first call and then just read, which makes it cheap enough for
// recursive code. Callers compare StackPosition() with it before going one level deeper.
uintptr_t StackFloor()
{
    thread_local const uintptr_t floor = measureStackFloor();
    return floor;
}

[[noreturn]] void ThrowStackOverflow()
{
    Throw(QStringLiteral("EStackOverflow"), QStringLiteral("Stack overflow"));
}

// ---------------------------------------------------------------- checks

[[noreturn]] void ThrowStopped()
{
    throw ScriptException{QStringLiteral("EScriptStopped"), QStringLiteral("Script stopped"), nullptr};
}

// The periodic check of a running script: stop request, step limit, then progress callback. It
// leaves by throwing, so the caller must be in a state that can be unwound.
void Exec::checkpoint()
{
    // The next check is set before anything can throw, so a script that goes on after an exception
    // is checked again.
    nextCheck = steps + 4096;
    // Relaxed order is enough because just the value of the flag matters; no other data is read on
    // the strength of it.
    if (engine->stopRequested_.load(std::memory_order_relaxed))
        ThrowStopped();
    // A limit of zero or less means no limit. The class is the same as for a requested stop, so
    // the message alone tells the two apart.
    if (engine->StepLimit > 0 && steps > engine->StepLimit)
        throw ScriptException{QStringLiteral("EScriptStopped"), QStringLiteral("Step limit exceeded"), nullptr};
    if (engine->progressCallback_) {
        // The clock starts at the first check that finds a callback, so scripts without one never
        // read the time.
        if (!clock.isValid())
            clock.start();
        qint64 now = clock.elapsed();
        if (now - lastProgress >= engine->progressIntervalMs_) {
            // Set before the call, so the interval runs from the start of one callback to the
            // start of the next, and a slow callback does not stretch it.
            lastProgress = now;
            engine->progressCallback_();
            // The callback may itself have asked for a stop. Testing again here ends the script at
            // once rather than at the next check.
            if (engine->stopRequested_.load(std::memory_order_relaxed))
                ThrowStopped();
        }
    }
}

// Gives the object of a value after making sure it can be used. A reference may be non-null while
// its object has been freed, hence two tests with two messages. The tag is not looked at, and the
// result refers into v, so it is valid only while v is unchanged.
const ScriptObjectRef& CheckObject(const Value& v)
{
    if (!v.o)
        Throw(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the object is nil"));
    if (!v.o->isAlive())
        Throw(QStringLiteral("EAccessViolation"), QStringLiteral("Access violation: the object has been freed"));
    return v.o;
}

// Finds the class name a script sees for a C++ exception. The first match wins, so a class derived
// from another one in the list has to stand before it. A type that matches none is reported as
// plain Exception.
QString ExceptionClassOf(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e)) return QStringLiteral("EAbort");
    if (dynamic_cast<const EDatabaseError*>(&e)) return QStringLiteral("EDatabaseError");
    if (dynamic_cast<const EConvertError*>(&e)) return QStringLiteral("EConvertError");
    if (dynamic_cast<const EScriptError*>(&e)) return QStringLiteral("EScriptError");
    if (dynamic_cast<const EReadError*>(&e)) return QStringLiteral("EReadError");
    if (dynamic_cast<const EWriteError*>(&e)) return QStringLiteral("EWriteError");
    if (dynamic_cast<const EClassNotFound*>(&e)) return QStringLiteral("EClassNotFound");
    if (dynamic_cast<const EFilerError*>(&e)) return QStringLiteral("EFilerError");
    if (dynamic_cast<const EStreamError*>(&e)) return QStringLiteral("EStreamError");
    if (dynamic_cast<const EInOutError*>(&e)) return QStringLiteral("EInOutError");
    if (dynamic_cast<const EParserError*>(&e)) return QStringLiteral("EParserError");
    if (dynamic_cast<const EListError*>(&e)) return QStringLiteral("EListError");
    if (dynamic_cast<const EInvalidGraphic*>(&e)) return QStringLiteral("EInvalidGraphic");
    return QStringLiteral("Exception");
}

// ---------------------------------------------------------------- values

namespace {

constexpr int64_t kHeapOverhead = 32;  // the shared pointer's block and the allocator's header
// Sizes stop growing at this value instead of overflowing. A quarter of the range leaves room to
// add a few more terms without turning negative.
constexpr int64_t kHuge = INT64_MAX / 4;

// Both helpers expect operands that are not negative, and they test before they calculate. Adding
// 16 to kHuge gives kHuge, and multiplying something above kHuge / 8 by 8 gives kHuge too.
int64_t satAdd(int64_t a, int64_t b) { return a >= kHuge - b ? kHuge : a + b; }
int64_t satMul(int64_t a, int64_t b) { return b != 0 && a > kHuge / b ? kHuge : a * b; }

// Heap bytes of a value of `t` beyond its slot.
int64_t extraOf(const Type* t)
{
    switch (t->kind) {
    case TK::Set: return kHeapOverhead + int64_t(sizeof(SetData));
    case TK::TextFile: return kHeapOverhead + int64_t(sizeof(TextFileData));
    // The footprint already includes nested parts, so it must have been computed for t before an
    // enclosing type asks for it.
    case TK::Record: case TK::StaticArray: return t->footprint;
    // Strings, dynamic arrays and variants count as zero here, because what they hold depends on
    // the value and not on the type.
    default: return 0;
    }
}

// Kinds without parts count as depth 0. An array of integers has depth 1, and a record holding
// that array has depth 2.
int nestingOf(const Type* t)
{
    return t->kind == TK::Record || t->kind == TK::StaticArray || t->kind == TK::DynArray ? t->nesting : 0;
}

// Gives v the starting value of type t and builds nested records and static arrays recursively.
// Nothing is charged here: InitValue charges the whole footprint once before calling it.
void initValue(Type* t, Value& v)
{
    v.clear();
    switch (t->kind) {
    case TK::Integer: case TK::Enum: v.tag = VT::Int; break;
    case TK::Char: v.tag = VT::Int; break;
    case TK::Boolean: v.tag = VT::Bool; break;
    case TK::Float: v.tag = VT::Float; v.d = 0; break;
    case TK::String: v.tag = VT::Str; break;
    case TK::Variant: v.tag = VT::Empty; break;
    case TK::Class: case TK::Nil: case TK::ClassRef: v.tag = VT::Obj; break;
    case TK::Set: v.tag = VT::Heap; v.h = std::make_shared<SetData>(); break;
    case TK::Record: {
        auto r = std::make_shared<RecordData>();
        r->f.resize(t->fields.size());
        for (size_t k = 0; k < t->fields.size(); ++k)
            initValue(t->fields[k].type, r->f[k]);
        v.tag = VT::Heap;
        v.h = r;
        break;
    }
    case TK::StaticArray: {
        auto a = std::make_shared<ArrayData>();
        a->lo = t->lo;
        // Both bounds belong to the array, hence the one added: 3..7 gives 5 elements.
        a->e.resize(size_t(t->hi - t->lo + 1));
        for (auto& e : a->e)
            initValue(t->base, e);
        v.tag = VT::Heap;
        v.h = a;
        break;
    }
    // A dynamic array starts with no heap data at all. Readers have to take a null h as an empty
    // array, as ToVariant does.
    case TK::DynArray: case TK::OpenArray: v.tag = VT::Heap; break;
    case TK::TextFile: v.tag = VT::Heap; v.h = std::make_shared<TextFileData>(); break;
    default: break;
    }
}

// Declared ahead because cloneHeap and copyInto call each other for nested parts.
template <bool Charge>
void copyInto(Type* t, const Value& src, Value& dst);

// Copies sets, records and static arrays in depth, while other kinds get the same heap object back
// and share it. The casts trust t to describe h, so passing the wrong type would read memory as
// something else. A null h stays null.
std::shared_ptr<Heap> cloneHeap(Type* t, const std::shared_ptr<Heap>& h)
{
    if (!h)
        return h;
    switch (t->kind) {
    case TK::Set: return std::make_shared<SetData>(static_cast<SetData&>(*h));
    case TK::Record: {
        auto& src = static_cast<RecordData&>(*h);
        auto r = std::make_shared<RecordData>();
        r->f.resize(src.f.size());
        // The recursion stops at shared kinds: after copying a record with a dynamic array field,
        // both records refer to the same array.
        for (size_t k = 0; k < src.f.size(); ++k)
            copyInto<false>(t->fields[k].type, src.f[k], r->f[k]);
        return r;
    }
    case TK::StaticArray: {
        auto& src = static_cast<ArrayData&>(*h);
        auto a = std::make_shared<ArrayData>();
        a->lo = src.lo;
        a->e.resize(src.e.size());
        for (size_t k = 0; k < src.e.size(); ++k)
            copyInto<false>(t->base, src.e[k], a->e[k]);
        return a;
    }
    default: return h;
    }
}

// The copy of a record or static array is charged as a whole (its parts are
// in its footprint).
template <bool Charge>
void copyInto(Type* t, const Value& src, Value& dst)
{
    // Copying a value onto itself ends here, so it is neither charged nor cloned.
    if (&src == &dst)
        return;
    if (t->valueSemantics()) {
        // Charged before dst is touched, so a refusal leaves the target as it was.
        if (Charge && t->footprint && src.h) ChargeMemory(t->footprint);
        dst.tag = src.tag;
        dst.h = cloneHeap(t, src.h);
        return;
    }
    // An array inside a variant is copied on assignment, unlike a value of a dynamic array type,
    // which shares its data.
    if (t->kind == TK::Variant && src.tag == VT::Array) {
        dst.i = src.i;
        dst.tag = src.tag;
        auto& a = static_cast<ArrayData&>(*src.h);
        // This charge does not depend on Charge. A variant's array is in no type's footprint, so
        // even as part of a record it has to be counted here.
        ChargeMemory(kHeapOverhead + int64_t(a.e.size() * sizeof(Value)));
        // The copy is finished before dst.h is replaced. That matters when src is an element of
        // the very array dst holds, which the replacement may free.
        auto c = std::make_shared<ArrayData>(a);
        dst.h = c;
        dst.s = QString();
        dst.o.reset();
        return;
    }
    dst.i = src.i;
    dst.tag = src.tag;
    dst.s = src.s;
    dst.h = src.h;
    dst.o = src.o;
}

}  // namespace

// Stores the heap size and nesting depth that later charges and checks read from the type. Element
// and field types must have been computed first, because their stored results are used here. Kinds
// other than arrays and records are left unchanged.
void ComputeFootprint(Type* t)
{
    switch (t->kind) {
    case TK::StaticArray: {
        const int64_t per = int64_t(sizeof(Value)) + extraOf(t->base);
        // Ten integers come to the overhead, one ArrayData and 10 slots. Ten sets add the heap
        // block of each set to its slot. An enormous range ends at kHuge, which stays positive and
        // so still counts as a charge.
        t->footprint = satAdd(kHeapOverhead + int64_t(sizeof(ArrayData)), satMul(t->hi - t->lo + 1, per));
        t->nesting = nestingOf(t->base) + 1;
        break;
    }
    case TK::DynArray:
        // The length is unknown from the type, so nothing is charged in advance. The depth still
        // counts the elements.
        t->footprint = 0;
        t->nesting = nestingOf(t->base) + 1;
        break;
    case TK::Record: {
        int64_t bytes = kHeapOverhead + int64_t(sizeof(RecordData));
        int nesting = 0;
        for (const Field& f : t->fields) {
            bytes = satAdd(bytes, int64_t(sizeof(Value)) + extraOf(f.type));
            // The deepest field decides: fields of depth 1 and 3 make a record of depth 4.
            nesting = std::max(nesting, nestingOf(f.type));
        }
        t->footprint = bytes;
        t->nesting = nesting + 1;
        break;
    }
    default: break;
    }
}

// The charge comes first, so a type that is too large is refused before its elements are
// allocated.
void InitValue(Type* t, Value& v)
{
    if (t->footprint) ChargeMemory(t->footprint);
    initValue(t, v);
}

std::shared_ptr<Heap> CloneHeap(Type* t, const std::shared_ptr<Heap>& h)
{
    if (h && t->footprint) ChargeMemory(t->footprint);
    return cloneHeap(t, h);
}

void CopyInto(Type* t, const Value& src, Value& dst)
{
    copyInto<true>(t, src, dst);
}


static QString vtName(const Value& v)
{
    switch (v.tag) {
    case VT::Empty: return QStringLiteral("Empty");
    case VT::Null: return QStringLiteral("Null");
    case VT::Int: return QStringLiteral("Integer");
    case VT::Int64: return QStringLiteral("Int64");
    case VT::Bool: return QStringLiteral("Boolean");
    case VT::Float: return QStringLiteral("Double");
    case VT::Currency: return QStringLiteral("Currency");
    case VT::Date: return QStringLiteral("Date");
    case VT::Str: return QStringLiteral("String");
    case VT::Obj: return QStringLiteral("Object");
    case VT::Array: return QStringLiteral("Array");
    default: return QStringLiteral("Unknown");
    }
}

[[noreturn]] static void castError(const Value& v, const char* to)
{
    Throw(QStringLiteral("EVariantError"),
          QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(vtName(v), QLatin1String(to)));
}

// Reads a number with a point or a single comma as the decimal sign. The result in out counts only
// when true is returned, since a failed attempt may have written to it.
static bool parseFloat(const QString& s, double& out)
{
    QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = t.toDouble(&ok);
    if (!ok) {
        // Decimal comma as typed by users of some locales.
        QString c = t;
        // "3,5" is read as 3.5, and "1,234" as 1.234 because the comma is never taken for a
        // thousands separator. "1,234.5" has both signs and is refused.
        if (c.count(QLatin1Char(',')) == 1 && !c.contains(QLatin1Char('.'))) {
            c.replace(QLatin1Char(','), QLatin1Char('.'));
            out = c.toDouble(&ok);
        }
    }
    // Qt accepts texts such as "inf" and "nan" as numbers. They are turned down here, so no string
    // brings in a value that is not finite.
    return ok && std::isfinite(out);
}

// Converts by tag, following references to the value behind them. Empty counts as 0, while Null,
// objects and arrays raise EVariantError.
int64_t ToInt(const Value& v)
{
    switch (v.tag) {
    case VT::Int: case VT::Int64: case VT::Bool: return v.i;
    case VT::Float: case VT::Currency: case VT::Date: {
        // With the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
        // becomes 4.
        double r = std::nearbyint(v.d);
        // The condition is negated so that NaN fails it as well. The limit lies a little below
        // 2^63, about 9.22e18, which keeps the cast defined.
        if (!(r >= -9.2e18 && r <= 9.2e18))
            castError(v, "Integer");
        return int64_t(r);
    }
    case VT::Str: {
        bool ok = false;
        QString t = v.s.trimmed();
        // Whole numbers are tried first, because a detour through double would lose digits above
        // 2^53.
        int64_t r = t.toLongLong(&ok);
        if (ok) return r;
        if (t.startsWith(QLatin1Char('$'))) {
            // A dollar sign marks hexadecimal text, so "$1F" gives 31.
            r = t.mid(1).toLongLong(&ok, 16);
            if (ok) return r;
        }
        double d;
        if (parseFloat(t, d) && d >= -9.2e18 && d <= 9.2e18) return int64_t(std::nearbyint(d));
        castError(v, "Integer");
    }
    case VT::Empty: return 0;
    case VT::Ref: return ToInt(*v.p);
    default: castError(v, "Integer");
    }
}

double ToFloat(const Value& v)
{
    switch (v.tag) {
    // Integers beyond 2^53 may be rounded here, which is why VarCompare keeps two integers away
    // from this function.
    case VT::Int: case VT::Int64: case VT::Bool: return double(v.i);
    case VT::Float: case VT::Currency: case VT::Date: return v.d;
    case VT::Str: {
        double d;
        if (parseFloat(v.s, d)) return d;
        castError(v, "Double");
    }
    case VT::Empty: return 0;
    case VT::Ref: return ToFloat(*v.p);
    default: castError(v, "Double");
    }
}

// Text counts as Boolean when it says true or false in any case, or when it is a number: "2" is
// true and "0" is false. Other text, the empty string included, raises an error. Empty is false
// and Null is an error.
bool ToBool(const Value& v)
{
    switch (v.tag) {
    case VT::Int: case VT::Int64: case VT::Bool: return v.i != 0;
    case VT::Float: case VT::Currency: case VT::Date: return v.d != 0;
    case VT::Str: {
        QString t = v.s.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
        double d;
        if (parseFloat(t, d)) return d != 0;
        castError(v, "Boolean");
    }
    case VT::Empty: return false;
    case VT::Ref: return ToBool(*v.p);
    default: castError(v, "Boolean");
    }
}

QString FloatToStrDelphi(double v)
{
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(v, 'g', 15);
    qsizetype e = s.indexOf(QLatin1Char('e'));
    // Qt writes exponents as "1e+20" and "1e-07". The plus sign and leading zeros are dropped,
    // giving "1E20" and "1E-7".
    if (e >= 0) {
        QString mant = s.left(e);
        QString ex = s.mid(e + 1);
        bool neg = ex.startsWith(QLatin1Char('-'));
        if (ex.startsWith(QLatin1Char('+')) || neg)
            ex = ex.mid(1);
        // One digit always stays, even when it is a zero.
        while (ex.size() > 1 && ex.startsWith(QLatin1Char('0')))
            ex = ex.mid(1);
        s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + ex;
    }
    return s;
}

QString ToStr(const Value& v)
{
    switch (v.tag) {
    case VT::Str: return v.s;
    case VT::Int: case VT::Int64: return QString::number(v.i);
    case VT::Bool: return v.i ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Float: case VT::Currency: return FloatToStrDelphi(v.d);
    case VT::Date: {
        double ip = std::floor(v.d);
        // Whole days show the date alone. This test comes before the one for day 0, so exactly 0
        // prints as 1899-12-30, while 0.5 prints as 12:00:00 and 1.5 as both parts.
        if (v.d == ip) return FormatDateTimeDelphi(QStringLiteral("yyyy-mm-dd"), v.d);
        if (ip == 0) return FormatDateTimeDelphi(QStringLiteral("hh:nn:ss"), v.d);
        return FormatDateTimeDelphi(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.d);
    }
    case VT::Empty: return QString();
    // Null has no text and raises an error, unlike Empty just above, which gives an empty string.
    case VT::Null: castError(v, "String");
    case VT::Ref: return ToStr(*v.p);
    default: castError(v, "String");
    }
}

// Goes by the tag alone: Booleans and dates count as numbers, text such as "12" does not, and a
// reference is not followed.
bool VarIsNumeric(const Value& v)
{
    return v.tag == VT::Int || v.tag == VT::Int64 || v.tag == VT::Float || v.tag == VT::Currency
        || v.tag == VT::Date || v.tag == VT::Bool;
}

// The codes are written out rather than taken from the order of VT, so the enum can change without
// changing them. An array is the flag 0x2000 combined with 12, which makes 8204.
int VarTypeCode(const Value& v)
{
    switch (v.tag) {
    case VT::Empty: return 0;
    case VT::Null: return 1;
    case VT::Int: return 3;
    case VT::Float: return 5;
    case VT::Currency: return 6;
    case VT::Date: return 7;
    case VT::Bool: return 11;
    case VT::Obj: return 9;
    case VT::Int64: return 20;
    case VT::Str: return 0x100;
    case VT::Array: return 0x2000 | 12;
    default: return 12;
    }
}

// Gives -1, 0 or 1 for ordered operands and 2 for operands that differ but have no order. A caller
// must not read 2 as "greater".
int VarCompare(const Value& a, const Value& b)
{
    if (a.tag == VT::Null || b.tag == VT::Null)
        return (a.tag == VT::Null && b.tag == VT::Null) ? 0 : 2;
    if (a.tag == VT::Obj || b.tag == VT::Obj) {
        // Objects are equal when they are the same instance. Empty counts as nil here, and
        // comparing an object with any other kind raises an error.
        if ((a.tag == VT::Obj || a.tag == VT::Empty) && (b.tag == VT::Obj || b.tag == VT::Empty))
            return a.o.get() == b.o.get() ? 0 : 2;
        Throw(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
    }
    if (a.tag == VT::Str && b.tag == VT::Str) {
        // Two strings are compared as text with case counted, so "10" comes before "9". A string
        // against a number is compared as a number further down, where "10" is greater than 9.
        int c = QString::compare(a.s, b.s);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.tag == VT::Empty && b.tag == VT::Str) return b.s.isEmpty() ? 0 : -1;
    if (b.tag == VT::Empty && a.tag == VT::Str) return a.s.isEmpty() ? 0 : 1;
    bool intA = a.tag == VT::Int || a.tag == VT::Int64 || a.tag == VT::Bool || a.tag == VT::Empty;
    bool intB = b.tag == VT::Int || b.tag == VT::Int64 || b.tag == VT::Bool || b.tag == VT::Empty;
    // Integers are compared as integers: as doubles, two neighbours above 2^53 could look equal.
    if (intA && intB) {
        int64_t x = a.tag == VT::Empty ? 0 : a.i, y = b.tag == VT::Empty ? 0 : b.i;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // What remains is compared as floating point. Text that is no number raises EVariantError
    // here.
    double x = ToFloat(a), y = ToFloat(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Converts to days since 30 December 1899 with the time as a fraction. An invalid date gives 0,
// which is also the value of that first day at midnight.
double DateTimeFromQt(const QDateTime& dt)
{
    static const QDate epoch(1899, 12, 30);
    if (!dt.isValid())
        return 0;
    double days = double(epoch.daysTo(dt.date()));
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the first day the time is subtracted, so the whole part still names the day: 29
    // December 1899 at 18:00 is -1.75, not -0.25.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime DateTimeToQt(double v)
{
    static const QDate epoch(1899, 12, 30);
    double ip = std::trunc(v);
    // The mirror image of DateTimeFromQt: -1.75 splits into day -1 and 0.75, which is 18:00 on 29
    // December 1899.
    double frac = std::fabs(v - ip);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // Rounding can reach a full day, as for a fraction of 0.999999999, and QTime has no such time.
    // The last millisecond of the day is used instead.
    if (ms >= 86400000) ms = 86399999;
    return QDateTime(epoch.addDays(qint64(ip)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Hands a script value to the host. The declared type picks the Qt type, and the tag is consulted
// just for variants. The two can differ: a date variable carries the Float tag, and t->fk is what
// makes it a QDateTime.
QVariant ToVariant(Type* t, const Value& v)
{
    switch (t->kind) {
    case TK::Integer: case TK::Enum:
        return t->ik == IntKind::Int64 ? QVariant(qlonglong(v.i)) : QVariant(int(v.i));
    case TK::Boolean: return QVariant(v.i != 0);
    case TK::Char: return QVariant(QString(QChar(char16_t(v.i))));
    case TK::String: return QVariant(v.s);
    case TK::Float:
        if (t->fk == FloatKind::DateTime) return QVariant(DateTimeToQt(v.d));
        return QVariant(v.d);
    case TK::Class: case TK::Nil: return v.o ? ScriptObjectVariant(v.o) : QVariant();
    case TK::Set: {
        qulonglong mask = 0;
        if (v.h) {
            auto& s = static_cast<SetData&>(*v.h);
            // The host sees a set as the number in bits[0], and FromVariant reads it back the same
            // way.
            mask = s.bits[0];
        }
        return QVariant(mask);
    }
    case TK::Variant:
        switch (v.tag) {
        case VT::Empty: case VT::Null: return QVariant();
        case VT::Int: return QVariant(int(v.i));
        case VT::Int64: return QVariant(qlonglong(v.i));
        case VT::Bool: return QVariant(v.i != 0);
        case VT::Float: case VT::Currency: return QVariant(v.d);
        case VT::Date: return QVariant(DateTimeToQt(v.d));
        case VT::Str: return QVariant(v.s);
        case VT::Obj: return v.o ? ScriptObjectVariant(v.o) : QVariant();
        case VT::Array: {
            // Variant arrays nest as deep as a script makes them.
            if (StackPosition() < StackFloor()) ThrowStackOverflow();
            QVariantList l;
            for (auto& e : static_cast<ArrayData&>(*v.h).e)
                l << ToVariant(&T().Variant, e);
            return l;
        }
        case VT::Ref: return ToVariant(t, *v.p);
        default: return QVariant();
        }
    case TK::DynArray: case TK::StaticArray: case TK::OpenArray: {
        QVariantList l;
        // A null h is an array without elements and gives an empty list.
        if (v.h)
            for (auto& e : static_cast<ArrayData&>(*v.h).e)
                l << ToVariant(t->base, e);
        return l;
    }
    default: return QVariant();
    }
}

// Chooses the tag from the Qt type alone, with no script type to aim for. FromVariant calls it
// when none of its direct routes fits and then converts the result.
static void variantFromQt(const QVariant& q, Value& out)
{
    out.clear();
    // The values host calls return most: read in place (a variant holding a
    // number or a Boolean is never null).
    switch (q.typeId()) {
    case QMetaType::Double: out.tag = VT::Float; out.d = *static_cast<const double*>(q.constData()); return;
    case QMetaType::Int: out.tag = VT::Int; out.i = *static_cast<const int*>(q.constData()); return;
    case QMetaType::LongLong: out.tag = VT::Int64; out.i = *static_cast<const qlonglong*>(q.constData()); return;
    case QMetaType::Bool: out.tag = VT::Bool; out.i = *static_cast<const bool*>(q.constData()); return;
    default: break;
    }
    if (!q.isValid() || q.isNull()) {
        // A null variant of string type becomes an empty string, so text never turns into Null.
        // Other null or invalid variants do.
        out.tag = q.metaType().id() == QMetaType::QString ? VT::Str : VT::Null;
        return;
    }
    switch (q.metaType().id()) {
    case QMetaType::Bool: out.tag = VT::Bool; out.i = q.toBool(); break;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::UChar: case QMetaType::SChar:
        out.tag = VT::Int; out.i = q.toInt(); break;
    // Unsigned 32-bit values get the Int64 tag because their upper half does not fit a signed
    // 32-bit integer.
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long:
    case QMetaType::ULong:
        out.tag = VT::Int64; out.i = q.toLongLong(); break;
    case QMetaType::Double: case QMetaType::Float: out.tag = VT::Float; out.d = q.toDouble(); break;
    case QMetaType::QDateTime: out.tag = VT::Date; out.d = DateTimeFromQt(q.toDateTime()); break;
    case QMetaType::QDate: out.tag = VT::Date; out.d = DateTimeFromQt(QDateTime(q.toDate(), QTime(0, 0))); break;
    // A time alone becomes a fraction of day 0, so 06:00 is 0.25 and ToStr shows it without a
    // date.
    case QMetaType::QTime: out.tag = VT::Date; out.d = q.toTime().msecsSinceStartOfDay() / 86400000.0; break;
    case QMetaType::QVariantList: case QMetaType::QStringList: {
        // Lists may hold lists, and each level is one more call of this function.
        if (StackPosition() < StackFloor()) ThrowStackOverflow();
        auto a = std::make_shared<ArrayData>();
        const QVariantList items = q.toList();
        ChargeMemory(int64_t(items.size()) * int64_t(sizeof(Value)));
        for (const QVariant& e : items) {
            a->e.emplace_back();
            variantFromQt(e, a->e.back());
        }
        out.tag = VT::Array;
        out.h = a;
        break;
    }
    default:
        // The id of a registered type is not a compile-time constant, so it cannot be a case
        // label. Types known to neither test are passed on as text.
        if (q.metaType() == QMetaType::fromType<ScriptObjectRef>()) {
            out.tag = VT::Obj;
            out.o = q.value<ScriptObjectRef>();
        } else {
            out.tag = VT::Str;
            out.s = q.toString();
        }
    }
}

// Converts v in place to type t. Each case works out its result before clearing v, so a failed
// conversion throws with v unchanged. Kinds not listed, such as records and sets, are left as they
// are.
void ConvertTo(Type* t, Value& v)
{
    switch (t->kind) {
    case TK::Integer: case TK::Enum: { int64_t x = ToInt(v); v.clear(); v.tag = VT::Int; v.i = TruncInt(t->ik, x); break; }
    case TK::Boolean: { bool b = ToBool(v); v.clear(); v.tag = VT::Bool; v.i = b; break; }
    case TK::Char: {
        QString s = ToStr(v);
        int64_t c = s.isEmpty() ? 0 : s.at(0).unicode();
        if (v.tag == VT::Int) c = v.i;
        v.clear(); v.tag = VT::Int; v.i = c; break;
    }
    case TK::Float: {
        double d = ToFloat(v);
        v.clear();
        // Currency keeps four decimals, so 1.23456 becomes 1.2346. A Single goes through float and
        // back, so it carries no more precision than its type has.
        if (t->fk == FloatKind::Currency) d = std::round(d * 10000.0) / 10000.0;
        if (t->fk == FloatKind::Single) d = double(float(d));
        // Currency and dates get the Float tag too; the declared type keeps the difference.
        v.tag = VT::Float; v.d = d; break;
    }
    case TK::String: { QString s = ToStr(v); v.clear(); v.tag = VT::Str; v.s = s; break; }
    case TK::Class: case TK::Nil:
        // Empty and Null both become nil.
        if (v.tag == VT::Empty || v.tag == VT::Null) { v.clear(); v.tag = VT::Obj; break; }
        if (v.tag != VT::Obj) castError(v, "Object");
        break;
    case TK::Variant:
        // The target is copied out first, because assigning straight from *v.p would overwrite v
        // while it is being read through.
        if (v.tag == VT::Ref) { Value c = *v.p; v = c; }
        break;
    default: break;
    }
}

// Stores a host result as type t. Exact matches are handled first, then sets, enum names, lists
// and null strings. The rest goes through variantFromQt and ConvertTo, which may throw when the
// value does not suit the type.
void FromVariant(Type* t, const QVariant& q, Value& out)
{
    // Fast paths for the common scalar results of host calls.
    const int id = q.metaType().id();
    const bool intLike = id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong;
    switch (t->kind) {
    case TK::Integer:
        if (intLike) { out.clear(); out.tag = VT::Int; out.i = TruncInt(t->ik, q.toLongLong()); return; }
        break;
    case TK::Float:
        if (id == QMetaType::Double || intLike) {
            double d = q.toDouble();
            if (t->fk == FloatKind::Currency) d = std::round(d * 10000.0) / 10000.0;
            else if (t->fk == FloatKind::Single) d = double(float(d));
            out.clear(); out.tag = VT::Float; out.d = d;
            return;
        }
        break;
    case TK::Boolean:
        if (id == QMetaType::Bool) { out.clear(); out.tag = VT::Bool; out.i = q.toBool(); return; }
        break;
    case TK::String:
        if (id == QMetaType::QString) { out.clear(); out.tag = VT::Str; out.s = q.toString(); return; }
        break;
    default: break;
    }
    if (t->kind == TK::Set) {
        auto s = std::make_shared<SetData>();
        s->bits[0] = q.toULongLong();
        out.clear();
        out.tag = VT::Heap;
        out.h = s;
        return;
    }
    if (t->kind == TK::Enum && q.metaType().id() == QMetaType::QString) {
        // An exact spelling is preferred and case is ignored only when there is none. An unknown
        // name ends as ordinal 0 and raises no error.
        int k = t->enumNames.indexOf(q.toString(), 0);
        if (k < 0)
            for (int j = 0; j < t->enumNames.size(); ++j)
                if (t->enumNames[j].compare(q.toString(), Qt::CaseInsensitive) == 0) k = j;
        out.clear();
        out.tag = VT::Int;
        out.i = std::max(k, 0);
        return;
    }
    if ((t->kind == TK::DynArray || t->kind == TK::StaticArray) && q.canConvert<QVariantList>()) {
        auto a = std::make_shared<ArrayData>();
        const QVariantList items = q.toList();
        ChargeMemory(int64_t(items.size()) * int64_t(sizeof(Value)));
        for (const QVariant& e : items) {
            a->e.emplace_back();
            // Each element is converted to the base type, nested lists recursively. The array is
            // finished before out is touched, so a failing element leaves out unchanged.
            FromVariant(t->base, e, a->e.back());
        }
        out.clear();
        out.tag = VT::Heap;
        out.h = a;
        return;
    }
    if (t->kind == TK::String && (!q.isValid() || q.isNull())) {
        out.clear();
        out.tag = VT::Str;
        return;
    }
    variantFromQt(q, out);
    if (t->kind != TK::Variant) {
        // For types other than classes a null result becomes the starting value, such as 0 for an
        // integer, where ConvertTo would raise an error. Classes go on to ConvertTo, which turns
        // Null into nil.
        if (out.tag == VT::Null && t->kind != TK::Class) {
            out.clear();
            InitValue(t, out);
            return;
        }
        ConvertTo(t, out);
    }
}

// ---------------------------------------------------------------- dates

static const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static const char* kLongMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August",
                                    "September", "October", "November", "December"};
static const char* kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
static const char* kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Walks through the format once. The length of a run of the same letter, in either case, picks the
// form of that part, and characters without a meaning are copied. It calls itself for long runs of
// "d" with formats that hold no such run, so the recursion ends.
QString FormatDateTimeDelphi(const QString& fmt, double v)
{
    QDateTime dt = DateTimeToQt(v);
    QDate d = dt.date();
    QTime t = dt.time();
    QString out;
    const qsizetype n = fmt.size();
    // Set by hour letters and cleared by the other date parts and by minutes and seconds.
    // Separators leave it alone, which is how "hh:mm" gets minutes after the colon.
    bool lastWasHour = false;
    // Does an "m" at k mean minutes? After an hour, or before a second.
    auto minuteContext = [&](qsizetype k) {
        if (lastWasHour) return true;
        for (qsizetype j = k; j < n; ++j) {
            QChar c = fmt.at(j).toUpper();
            // Spaces and colons do not end the search: in "mm:ss" it passes the colon, finds an
            // "s" and answers minutes. In "yyyy-mm-dd" the hyphen ends it, so "mm" is the month.
            if (c == QLatin1Char('M') || c == QLatin1Char(' ') || c == QLatin1Char(':')) continue;
            return c == QLatin1Char('S');
        }
        return false;
    };
    for (qsizetype i = 0; i < n;) {
        QChar c = fmt.at(i);
        QChar u = c.toUpper();
        // Only measures the run; each branch moves i forward itself.
        auto run = [&](QChar ch) { qsizetype k = i; while (k < n && fmt.at(k).toUpper() == ch) ++k; return int(k - i); };
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype e = fmt.indexOf(c, i + 1);
            // A quote that is never closed makes the rest of the format literal text.
            if (e < 0) e = n;
            out += fmt.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (u == QLatin1Char('Y')) {
            int r = run(u);
            out += r <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) : QString::number(d.year());
            i += r;
            lastWasHour = false;
        } else if (u == QLatin1Char('M')) {
            int r = run(u);
            // Just "m" and "mm" can mean minutes; longer runs are month names wherever they stand.
            if (r <= 2 && minuteContext(i + r)) {
                out += r == 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) : QString::number(t.minute());
            } else if (r == 1) out += QString::number(d.month());
            else if (r == 2) out += QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
            else if (r == 3) out += QLatin1String(kShortMonths[d.month() - 1]);
            else out += QLatin1String(kLongMonths[d.month() - 1]);
            i += r;
            lastWasHour = false;
        } else if (u == QLatin1Char('D')) {
            int r = run(u);
            // Qt numbers Monday to Sunday as 1 to 7. The remainder moves Sunday to 0, where the
            // tables of day names begin.
            int dow = d.dayOfWeek() % 7;
            if (r == 1) out += QString::number(d.day());
            else if (r == 2) out += QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
            else if (r == 3) out += QLatin1String(kShortDays[dow]);
            else if (r == 4) out += QLatin1String(kLongDays[dow]);
            else if (r == 5) out += FormatDateTimeDelphi(QStringLiteral("yyyy-mm-dd"), v);
            else out += FormatDateTimeDelphi(QStringLiteral("yyyy'年'm'月'd'日'"), v);
            i += r;
            lastWasHour = false;
        } else if (u == QLatin1Char('H')) {
            int r = run(u);
            int h = t.hour();
            // An am/pm mark later in the format switches this hour to the 12-hour clock. One that
            // stands before the hour is not seen.
            bool ampm = fmt.mid(i).contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                || fmt.mid(i).contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                || fmt.mid(i).contains(QLatin1String("ampm"), Qt::CaseInsensitive);
            // Hour 13 becomes 1, and both midnight and noon become 12.
            if (ampm) { h %= 12; if (h == 0) h = 12; }
            out += r >= 2 ? QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')) : QString::number(h);
            i += r;
            lastWasHour = true;
        } else if (u == QLatin1Char('N')) {
            int r = run(u);
            out += r >= 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) : QString::number(t.minute());
            i += r;
            lastWasHour = false;
        } else if (u == QLatin1Char('S')) {
            int r = run(u);
            out += r >= 2 ? QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0')) : QString::number(t.second());
            i += r;
            lastWasHour = false;
        } else if (u == QLatin1Char('Z')) {
            int r = run(u);
            out += r >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
            i += r;
        } else if (u == QLatin1Char('T')) {
            int r = run(u);
            out += t.toString(r >= 2 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
            i += r;
        } else if (u == QLatin1Char('C')) {
            // Leaves the choice of parts to ToStr, so a date at midnight shows no time.
            out += ToStr([&] { Value x; x.tag = VT::Date; x.d = v; return x; }());
            ++i;
        } else if (u == QLatin1Char('A') && fmt.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            // The case of the first letter of the mark decides: "AM/PM" gives AM and "am/pm" gives
            // am.
            if (fmt.at(i).isUpper()) out = out.left(out.size() - 2) + (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
            i += 5;
        } else if (u == QLatin1Char('A') && fmt.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
        } else if (u == QLatin1Char('A') && fmt.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
        } else if (c == QLatin1Char('/')) {
            // A slash comes out as a hyphen, so "yyyy/mm/dd" looks like the dates of ToStr. Inside
            // quotes it stays a slash.
            out += QLatin1Char('-');
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// ---------------------------------------------------------------- Format

static QString groupThousands(const QString& intDigits)
{
    QString out;
    int cnt = 0;
    // Counts from the right, and the test on k prevents a comma in front: "123456" becomes
    // "123,456". The input must be without a sign, which would be counted as a digit.
    for (qsizetype k = intDigits.size() - 1; k >= 0; --k) {
        out.prepend(intDigits.at(k));
        if (++cnt % 3 == 0 && k > 0) out.prepend(QLatin1Char(','));
    }
    return out;
}

QString FixedDigits(double v, int64_t prec)
{
    // Every double's decimal expansion ends within 1,074 digits after the
    // point: the rest are zeros, added without asking Qt for them (which
    // takes seconds and several times the memory for a huge precision).
    constexpr int64_t kExactDigits = 1100;
    if (prec < 0) prec = 0;
    if (prec <= kExactDigits || !std::isfinite(v)) return QString::number(v, 'f', int(std::min(prec, kExactDigits)));
    // The 320 leaves room for the integer part, which has up to 309 digits in a double, and for
    // the sign and the point.
    ChargeString(prec + 320);
    QString s = QString::number(v, 'f', int(kExactDigits));
    s.reserve(s.size() + qsizetype(prec - kExactDigits));
    // For a precision of 1500 Qt writes 1100 digits and 400 zeros are added.
    s.append(QString(qsizetype(prec - kExactDigits), QLatin1Char('0')));
    return s;
}

// Works on the absolute value and puts the sign back at the end, because grouping must see digits
// only. With two decimals -1234567.891 becomes "-1,234,567.89".
static QString fixedWithGroups(double v, int64_t prec)
{
    QString s = FixedDigits(std::fabs(v), prec);
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? s : s.left(dot);
    QString fp = dot < 0 ? QString() : s.mid(dot);
    // "-0.00" is shown as "0.00": the sign only for a non-zero digit (the
    // digits past the exact ones are zeros).
    bool nonZero = false;
    // The 1500 covers the longest exact part: 309 digits, the point and 1100 decimals.
    for (qsizetype k = 0; k < std::min<qsizetype>(s.size(), 1500) && !nonZero; ++k)
        nonZero = s.at(k) >= QLatin1Char('1') && s.at(k) <= QLatin1Char('9');
    return (v < 0 && nonZero ? QStringLiteral("-") : QString()) + groupThousands(ip) + fp;
}

static QString sciDelphi(double v, int prec)
{
    if (prec <= 0 || prec > 18) prec = 15;
    // The precision counts significant digits, one of which stands before the point. With 3, the
    // number 12345.678 becomes "1.23E+004", the exponent being filled up to three digits.
    QString s = QString::number(v, 'E', prec - 1);
    qsizetype e = s.indexOf(QLatin1Char('E'));
    QString mant = s.left(e);
    QString ex = s.mid(e + 1);
    QChar sign = ex.at(0);
    ex = ex.mid(1);
    while (ex.size() < 3) ex.prepend(QLatin1Char('0'));
    return mant + QLatin1Char('E') + sign + ex;
}

// `digits` with zeros in front up to `count` characters.
static QString zeroPadded(const QString& digits, int64_t count)
{
    // The count is for the digits alone; callers add a sign afterwards. Longer input is returned
    // uncut and nothing is charged.
    if (count <= digits.size()) return digits;
    ChargeString(count);
    return QString(qsizetype(count) - digits.size(), QLatin1Char('0')) + digits;
}

// Handles placeholders of the form %[index:][-][width][.precision]type and copies other text. Each
// placeholder takes the next argument unless an index moves the counter, and a missing or
// unsuitable argument raises EConvertError.
QString FormatDelphi(const QString& fmt, const std::vector<Value>& args)
{
    QString out;
    size_t argIndex = 0;
    // This never returns. The code after a call relies on it, for instance when it reads fmt.at(i)
    // after the length test.
    auto bad = [&](QChar c) -> QString {
        ThrowConvert(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
        (void)c;
    };
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = fmt.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n) bad(c);
        if (fmt.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Widths and precisions beyond the string limit stay beyond it.
        auto number = [&](int64_t& target) -> bool {
            if (i < n && fmt.at(i) == QLatin1Char('*')) {
                if (argIndex >= args.size()) bad(c);
                target = ToInt(args[argIndex++]);
                ++i;
                return true;
            }
            qsizetype st = i;
            int64_t v = 0;
            for (; i < n && fmt.at(i) >= QLatin1Char('0') && fmt.at(i) <= QLatin1Char('9'); ++i)
                if (v <= kMaxStringLength) v = v * 10 + (fmt.at(i).unicode() - '0');
            if (i == st) return false;
            target = v;
            return true;
        };
        int64_t width = -1, prec = -1;
        bool left = false;
        qsizetype save = i;
        int64_t idx;
        // Digits before a colon are an argument index; otherwise i goes back and the same digits
        // are read as the width, as in "%5d". Counting continues from the index, so "%1:s %0:s"
        // swaps two arguments.
        if (number(idx) && i < n && fmt.at(i) == QLatin1Char(':')) {
            argIndex = idx < 0 ? args.size() : size_t(idx);
            ++i;
        } else {
            i = save;
        }
        if (i < n && fmt.at(i) == QLatin1Char('-')) { left = true; ++i; }
        number(width);
        // A point without digits means precision 0, which differs from no precision at all, kept
        // as -1.
        if (i < n && fmt.at(i) == QLatin1Char('.')) { ++i; if (!number(prec)) prec = 0; }
        if (i >= n) bad(c);
        if (width > kMaxStringLength || prec > kMaxStringLength) ThrowOutOfMemory();
        QChar type = fmt.at(i).toLower();
        if (argIndex >= args.size()) bad(c);
        // The counter has already moved on when either branch is evaluated, so both use argIndex -
        // 1.
        const Value& a = args[argIndex++].tag == VT::Ref ? *args[argIndex - 1].p : args[argIndex - 1];
        bool isInt = a.tag == VT::Int || a.tag == VT::Int64;
        bool isNum = isInt || a.tag == VT::Float || a.tag == VT::Currency || a.tag == VT::Date;
        QString piece;
        switch (type.unicode()) {
        case 'd': case 'u': {
            if (!isInt) bad(c);
            int64_t v = a.i;
            // Shows the low 32 bits without a sign, so -1 becomes 4294967295.
            if (type == QLatin1Char('u')) v = int64_t(uint32_t(v));
            // The unsigned subtraction gives the magnitude even of the smallest 64-bit integer,
            // which has no positive counterpart. The zeros go between sign and digits: "%.5d" of
            // -42 gives "-00042".
            QString digits = zeroPadded(QString::number(v < 0 ? 0 - quint64(v) : quint64(v)), prec);
            piece = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'x': {
            if (!isInt) bad(c);
            // The width of the value depends on its tag: -1 gives 8 letters F as Int and 16 as
            // Int64.
            piece = zeroPadded(QString::number(quint64(a.tag == VT::Int ? uint32_t(a.i) : uint64_t(a.i)), 16).toUpper(), prec);
            break;
        }
        case 'f': if (!isNum) bad(c); piece = FixedDigits(ToFloat(a), prec < 0 ? 2 : prec); break;
        case 'n': if (!isNum) bad(c); piece = fixedWithGroups(ToFloat(a), prec < 0 ? 2 : prec); break;
        case 'm': if (!isNum) bad(c); piece = QStringLiteral("¥") + fixedWithGroups(ToFloat(a), prec < 0 ? 2 : prec); break;
        case 'e': if (!isNum) bad(c); piece = sciDelphi(ToFloat(a), prec < 0 || prec > 18 ? 15 : int(prec)); break;
        case 'g': {
            if (!isNum) bad(c);
            double v = ToFloat(a);
            // Precisions from 1 to 14 are passed to Qt; others use the 15 digits of
            // FloatToStrDelphi.
            piece = prec > 0 && prec < 15 ? QString::number(v, 'g', int(prec)).toUpper().replace(QLatin1String("E+"), QLatin1String("E"))
                                          : FloatToStrDelphi(v);
            break;
        }
        case 's': {
            if (a.tag == VT::Str) piece = a.s;
            else if (a.tag == VT::Obj || a.tag == VT::Null) bad(c);
            else piece = ToStr(a);
            // For text the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            if (prec >= 0 && piece.size() > prec) piece = piece.left(prec);
            break;
        }
        case 'p': piece = QString::number(quint64(a.i), 16).toUpper().rightJustified(8, QLatin1Char('0')); break;
        default: bad(c);
        }
        // The width only pads; a longer piece is kept whole.
        if (width > piece.size()) {
            ChargeString(width);
            piece = left ? piece.leftJustified(qsizetype(width)) : piece.rightJustified(qsizetype(width));
        }
        if (out.size() + piece.size() > kMaxStringLength) ThrowOutOfMemory();
        ChargeString(out.size() + piece.size());
        out += piece;
    }
    return out;
}

// Formats by a pattern with up to three sections, for positive, negative and zero values. The
// chosen section is split into prefix, digit pattern and suffix, and the rounded digits are then
// fitted to the pattern.
QString FormatFloatDelphi(const QString& format, double v)
{
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : format) {
            // A semicolon inside quotes does not end a section. The quotes are kept at this point,
            // because the second pass needs them to tell literal text from pattern characters.
            if (!quote.isNull()) { cur += c; if (c == quote) quote = QChar(); continue; }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { quote = c; cur += c; continue; }
            if (c == QLatin1Char(';')) { sections << cur; cur.clear(); continue; }
            cur += c;
        }
        sections << cur;
    }
    QString sec = sections.value(0);
    bool negSection = false;
    // The negative section replaces the minus sign: "0.00;(0.00)" shows -5 as "(5.00)". An empty
    // section falls back to the first one.
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) { sec = sections[1]; negSection = true; }
    if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) sec = sections[2];
    if (sec.isEmpty()) return FloatToStrDelphi(v);
    // Split into prefix literal, number pattern, suffix literal.
    QString prefix, pattern, suffix;
    // Stages are 0 for the prefix, 1 for the pattern and 2 for the suffix, and they never go back.
    // A "0" after the suffix has begun is therefore plain text.
    int stage = 0;
    QChar quote;
    for (QChar c : sec) {
        if (!quote.isNull()) { if (c == quote) { quote = QChar(); continue; } (stage == 0 ? prefix : suffix) += c; continue; }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { quote = c; if (stage == 1) stage = 2; continue; }
        bool pat = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (pat && stage < 2) { stage = 1; pattern += c; }
        else { if (stage == 1) stage = 2; (stage == 0 ? prefix : suffix) += c; }
    }
    // A percent sign scales the number, so 0.125 with "0.0%" gives "12.5%".
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%'))) v *= 100;
    qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    QString ipat = dot < 0 ? pattern : pattern.left(dot);
    QString fpat = dot < 0 ? QString() : pattern.mid(dot + 1);
    // A comma anywhere before the point turns grouping on; its position does not matter.
    // "#,##0.00" shows 1234.5 as "1,234.50".
    bool groups = ipat.contains(QLatin1Char(','));
    ipat.remove(QLatin1Char(','));
    fpat.remove(QLatin1Char(','));
    int minInt = int(ipat.count(QLatin1Char('0')));
    int minDec = 0, maxDec = int(fpat.size());
    // Zeros at the start of the decimals are required digits and the rest are optional. With
    // "0.0#", 2 gives "2.0" and 2.25 gives "2.25".
    for (QChar c : fpat) { if (c == QLatin1Char('0')) ++minDec; else break; }
    double av = std::fabs(v);
    QString s = QString::number(av, 'f', maxDec);
    qsizetype sd = s.indexOf(QLatin1Char('.'));
    QString ip = sd < 0 ? s : s.left(sd);
    QString fp = sd < 0 ? QString() : s.mid(sd + 1);
    while (fp.size() > minDec && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    // Without a "0" before the point the lone zero is dropped, so "#.##" shows 0.5 as ".5".
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (groups && !ip.isEmpty()) ip = groupThousands(ip);
    QString num = ip + (fp.isEmpty() ? QString() : QStringLiteral(".") + fp);
    // A pattern of optional digits can leave nothing for zero; one digit is shown then.
    if (num.isEmpty()) num = QStringLiteral("0");
    // The sign depends on the digits shown, not on v: -0.001 with "0.00" gives "0.00" rather than
    // "-0.00".
    bool isZero = QString(num).remove(QLatin1Char('0')).remove(QLatin1Char('.')).remove(QLatin1Char(',')).isEmpty();
    QString sign = (v < 0 && !negSection && !isZero) ? QStringLiteral("-") : QString();
    // The sign goes before the prefix, so "$0.00" shows -5 as "-$5.00".
    return sign + prefix + num + suffix;
}

}  // namespace script
