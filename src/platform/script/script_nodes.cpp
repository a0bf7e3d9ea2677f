// Evaluation of the nodes that are not small enough to live in the header.
#include "platform/script/script_nodes.h"

#include <algorithm>
#include <exception>

namespace script {

// The fallback for nodes without a shorter way: the value goes through a temporary Value and the
// general conversion. PropGet has its own evalInt and evalFloat, which skip that when the host
// answers directly.
int64_t Expr::evalInt(Exec& x)
{
    Value v;
    eval(x, v);
    return ToInt(v);
}
double Expr::evalFloat(Exec& x)
{
    Value v;
    eval(x, v);
    return ToFloat(v);
}
QString Expr::evalStr(Exec& x)
{
    Value v;
    eval(x, v);
    // A Char keeps its UTF-16 code unit in i, so it becomes a one-character text here, before
    // ToStr would see a bare number: 65 gives "A". The type may be null, hence the test.
    if (type && type->kind == TK::Char) return QString(QChar(char16_t(v.i)));
    return ToStr(v);
}

// ---------------------------------------------------------------- host errors

namespace {
// Runs a host call and turns the host's exceptions into script exceptions.
template <class F>
auto hostCall(F&& f) -> decltype(f())
{
    // The order of the handlers matters. A ScriptException raised by script code inside the host
    // call goes on unchanged, with its class and object; a host Exception gets the class
    // ExceptionClassOf names; other standard exceptions become a plain "Exception". Anything not
    // caught here passes through as it is.
    try {
        return f();
    } catch (const ScriptException&) {
        throw;
    } catch (const Exception& e) {
        Throw(ExceptionClassOf(e), e.message());
    } catch (const std::exception& e) {
        Throw(QStringLiteral("Exception"), QString::fromLocal8Bit(e.what()));
    }
}
}  // namespace

// With no binding the variable lives in x.globals[slot]. Otherwise the value is read from the host
// at every evaluation, put in a QVariant and shaped to the declared type by FromVariant.
void ExternNode::eval(Exec& x, Value& out)
{
    if (b->kind == ExternalBinding::None) {
        CopyInto(type, x.globals[slot], out);
        return;
    }
    QVariant q;
    switch (b->kind) {
    case ExternalBinding::IntPtr: q = *static_cast<int*>(b->ptr); break;
    case ExternalBinding::BoolPtr: q = *static_cast<bool*>(b->ptr); break;
    case ExternalBinding::BytePtr: q = int(*static_cast<unsigned char*>(b->ptr)); break;
    case ExternalBinding::DoublePtr: q = *static_cast<double*>(b->ptr); break;
    case ExternalBinding::StringPtr: q = *static_cast<QString*>(b->ptr); break;
    // The accessor is the one binding that runs host code, so it alone needs hostCall. Without a
    // getter the result is an invalid QVariant.
    case ExternalBinding::Accessor: q = hostCall([&] { return b->get ? b->get() : QVariant(); }); break;
    default: break;
    }
    // A Boolean laid over a host int or byte is true for any nonzero value and is normalised to 1:
    // a host int of 2 reads as i = 1.
    if (type->kind == TK::Boolean && (b->kind == ExternalBinding::IntPtr || b->kind == ExternalBinding::BytePtr)) {
        out.clear();
        out.tag = VT::Bool;
        out.i = q.toInt() != 0;
        return;
    }
    FromVariant(type, q, out);
}

void ExternNode::assign(Exec& x, const Value& v)
{
    if (b->kind == ExternalBinding::None) {
        // ConvertTo changes its argument in place, and v belongs to the caller, so a copy is
        // converted.
        Value c = v;
        ConvertTo(type, c);
        CopyInto(type, c, x.globals[slot]);
        return;
    }
    // The QVariant serves the accessor; the pointer cases below convert straight from v.
    QVariant q = ToVariant(type, v);
    switch (b->kind) {
    case ExternalBinding::IntPtr: *static_cast<int*>(b->ptr) = type->kind == TK::Boolean ? (v.i != 0) : int(ToInt(v)); break;
    case ExternalBinding::BoolPtr: *static_cast<bool*>(b->ptr) = ToBool(v); break;
    // A Boolean is stored as 0 or 1. For other types the low eight bits stay, so 300 is stored as
    // 44.
    case ExternalBinding::BytePtr: *static_cast<unsigned char*>(b->ptr) = (unsigned char)(type->kind == TK::Boolean ? (v.i != 0) : ToInt(v)); break;
    case ExternalBinding::DoublePtr: *static_cast<double*>(b->ptr) = ToFloat(v); break;
    case ExternalBinding::StringPtr: *static_cast<QString*>(b->ptr) = ToStr(v); break;
    // An assignment to an accessor without a setter has no effect and raises nothing.
    case ExternalBinding::Accessor: hostCall([&] { if (b->set) b->set(q); return 0; }); break;
    default: break;
    }
}

// ---------------------------------------------------------------- variants

void ToVariantNode::eval(Exec& x, Value& out)
{
    // The tag comes from the static type of the operand, because a variant must carry its type
    // along: VarBin picks its arithmetic by these tags alone. The scalar and array cases evaluate
    // the operand before clearing out, so an operand that reads out itself still sees the old
    // value.
    Type* t = a->type;
    switch (t->kind) {
    case TK::Char: { QString s(QChar(char16_t(a->evalInt(x)))); out.clear(); out.tag = VT::Str; out.s = s; return; }
    case TK::Integer: case TK::Enum: {
        int64_t v = a->evalInt(x);
        out.clear();
        // UInt32 needs the Int64 tag since its upper half, such as 3000000000, does not fit a
        // signed 32-bit integer.
        out.tag = t->ik == IntKind::Int64 || t->ik == IntKind::UInt32 ? VT::Int64 : VT::Int;
        out.i = v;
        return;
    }
    case TK::Boolean: { bool v = a->evalBool(x); out.clear(); out.tag = VT::Bool; out.i = v; return; }
    case TK::Float: {
        double d = a->evalFloat(x);
        out.clear();
        out.tag = t->fk == FloatKind::Currency ? VT::Currency : t->fk == FloatKind::DateTime ? VT::Date : VT::Float;
        out.d = d;
        return;
    }
    case TK::String: { QString s = a->evalStr(x); out.clear(); out.tag = VT::Str; out.s = std::move(s); return; }
    // The tag is set afterwards so that nil also counts as an object and not as an empty variant.
    case TK::Class: case TK::Nil: a->eval(x, out); out.tag = VT::Obj; return;
    // Elements are converted one by one through a nested ToVariantNode, so an array of arrays
    // becomes a variant array of variant arrays. The result has its own storage, and an array
    // without storage gives an empty one.
    case TK::DynArray: case TK::StaticArray: case TK::OpenArray: {
        Value v;
        a->eval(x, v);
        auto arr = std::make_shared<ArrayData>();
        if (v.h) {
            auto& src = static_cast<ArrayData&>(*v.h);
            // Charged before the resize, so a charge that raises does so before the elements are
            // made.
            x.charge(int64_t(src.e.size() * sizeof(Value)));
            arr->e.resize(src.e.size());
            for (size_t k = 0; k < src.e.size(); ++k) {
                ConstNode tmp(t->base, src.e[k]);
                ToVariantNode conv(std::make_unique<ConstNode>(t->base, src.e[k]));
                conv.eval(x, arr->e[k]);
            }
        }
        out.clear();
        out.tag = VT::Array;
        out.h = arr;
        return;
    }
    default: a->eval(x, out); return;
    }
}

// Bool and Empty count as integers in arithmetic; evalGeneral reads Empty as 0.
static bool isIntTag(VT t) { return t == VT::Int || t == VT::Int64 || t == VT::Bool || t == VT::Empty; }

// Prepares an operand for arithmetic, in place. Text becomes a number: "12" turns into Int64 12
// and "1.5" into Float 1.5. Objects, arrays and heap values such as sets raise an error; the other
// tags stay as they are.
static void numericOf(Value& v)
{
    if (v.tag == VT::Str) {
        double d = ToFloat(v);
        v.clear();
        // The bound of 9e18 lies below 2^63, so the cast to int64_t cannot overflow. Larger whole
        // numbers, infinities and NaN stay Float.
        if (d == std::floor(d) && std::fabs(d) < 9e18) { v.tag = VT::Int64; v.i = int64_t(d); }
        else { v.tag = VT::Float; v.d = d; }
    } else if (v.tag == VT::Obj || v.tag == VT::Array || v.tag == VT::Heap) {
        Throw(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
    }
}

void VarBin::eval(Exec& x, Value& out)
{
    Value l, r;
    // When leftDouble is set, the left side is computed as a bare double without a Value. In both
    // branches the left side runs before the right one, an order a script can observe through side
    // effects.
    if (leftDouble) {
        const double dl = leftDouble->evalFloat(x);
        b->eval(x, r);
        // Anything that is not Add or Sub is multiplied here, so leftDouble may be set for Add,
        // Sub and Mul alone. A right side with another tag, a Ref included, goes to evalGeneral
        // with the left value wrapped.
        if (r.tag == VT::Float || r.tag == VT::Int || r.tag == VT::Int64) {
            const double dr = r.tag == VT::Float ? r.d : double(r.i);
            out.clear();
            out.tag = VT::Float;
            out.d = op == Op::Add ? dl + dr : op == Op::Sub ? dl - dr : dl * dr;
            return;
        }
        l.tag = VT::Float;
        l.d = dl;
    } else {
        a->eval(x, l);
        b->eval(x, r);
    }
    evalGeneral(x, l, r, out);
}

// The steps are ordered by priority: comparisons, then Null, then joining texts, then logic on two
// Bools, and numbers last. Moving one changes results; a comparison with Null, for example, yields
// a Bool because it is handled before the Null test. Both operands may be modified.
void VarBin::evalGeneral(Exec& x, Value& l, Value& r, Value& out)
{
    // The target is copied to a temporary first, since l itself holds the pointer being followed.
    if (l.tag == VT::Ref) { Value c = *l.p; l = c; }
    if (r.tag == VT::Ref) { Value c = *r.p; r = c; }
    // Cleared only after the references are followed: one of them could point at out, and its
    // value would be lost.
    out.clear();
    // A float with a float or an integer, the common case, at once; the
    // result is what the general path below gives.
    if ((op == Op::Add || op == Op::Sub || op == Op::Mul) && (l.tag == VT::Float || r.tag == VT::Float) &&
        (l.tag == VT::Float || l.tag == VT::Int || l.tag == VT::Int64) &&
        (r.tag == VT::Float || r.tag == VT::Int || r.tag == VT::Int64)) {
        const double dl = l.tag == VT::Float ? l.d : double(l.i), dr = r.tag == VT::Float ? r.d : double(r.i);
        out.tag = VT::Float;
        out.d = op == Op::Add ? dl + dr : op == Op::Sub ? dl - dr : dl * dr;
        return;
    }
    switch (op) {
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: {
        int c = VarCompare(l, r);
        bool res = false;
        // VarCompare returns 2 for a pair that has no order. Then only Ne holds; Eq, Lt and the
        // others give False.
        if (c == 2) res = op == Op::Ne;
        else switch (op) {
            case Op::Eq: res = c == 0; break;
            case Op::Ne: res = c != 0; break;
            case Op::Lt: res = c < 0; break;
            case Op::Le: res = c <= 0; break;
            case Op::Gt: res = c > 0; break;
            default: res = c >= 0; break;
            }
        out.tag = VT::Bool;
        out.i = res;
        return;
    }
    default: break;
    }
    if (l.tag == VT::Null || r.tag == VT::Null) {
        out.tag = VT::Null;
        return;
    }
    // Joined only when both sides are Str or Empty and at least one is Str. "2" + "3" gives "23",
    // while "2" + 3 falls through to the numbers and gives 5.
    if (op == Op::Add && (l.tag == VT::Str || l.tag == VT::Empty) && (r.tag == VT::Str || r.tag == VT::Empty)
        && (l.tag == VT::Str || r.tag == VT::Str)) {
        out.tag = VT::Str;
        x.charge(StringBytes(l.s.size() + r.s.size()));
        out.s = l.s + r.s;
        return;
    }
    // Two Bools stay logical. A Bool with a number takes the bitwise path further down.
    if ((op == Op::And || op == Op::Or || op == Op::Xor) && l.tag == VT::Bool && r.tag == VT::Bool) {
        out.tag = VT::Bool;
        out.i = op == Op::And ? (l.i && r.i) : op == Op::Or ? (l.i || r.i) : (l.i != r.i);
        return;
    }
    numericOf(l);
    numericOf(r);
    bool ints = isIntTag(l.tag) && isIntTag(r.tag);
    int64_t li = l.tag == VT::Empty ? 0 : l.i, ri = r.tag == VT::Empty ? 0 : r.i;
    switch (op) {
    case Op::Add: case Op::Sub: case Op::Mul:
        if (ints) {
            // Int64 on either side keeps the result Int64. Two Ints widen when needed: 2000000000
            // + 2000000000 gives 4000000000, tagged Int64. The sum is formed in unsigned
            // arithmetic because signed overflow is undefined in C++; beyond 64 bits it wraps.
            out.tag = (l.tag == VT::Int64 || r.tag == VT::Int64) ? VT::Int64 : VT::Int;
            out.i = int64_t(op == Op::Add ? uint64_t(li) + uint64_t(ri) : op == Op::Sub ? uint64_t(li) - uint64_t(ri) : uint64_t(li) * uint64_t(ri));
            if (out.tag == VT::Int && (out.i > INT32_MAX || out.i < INT32_MIN)) out.tag = VT::Int64;
        } else {
            double dl = ToFloat(l), dr = ToFloat(r);
            out.d = op == Op::Add ? dl + dr : op == Op::Sub ? dl - dr : dl * dr;
            // Exactly one date operand makes a sum or difference a date: a date plus 1 is a date,
            // but a date minus a date is a plain number of days. A date takes precedence over
            // Currency.
            bool date = (l.tag == VT::Date) != (r.tag == VT::Date) && op != Op::Mul;
            out.tag = date ? VT::Date : (l.tag == VT::Currency || r.tag == VT::Currency) ? VT::Currency : VT::Float;
        }
        return;
    case Op::Div: {
        double dr = ToFloat(r);
        // Tested before dividing, for integer operands too, so a zero divisor raises instead of
        // giving infinity.
        if (dr == 0) Throw(QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
        out.tag = VT::Float;
        out.d = ToFloat(l) / dr;
        return;
    }
    case Op::IDiv: case Op::Mod: case Op::And: case Op::Or: case Op::Xor: case Op::Shl: case Op::Shr: {
        int64_t x1 = ToInt(l), x2 = ToInt(r);
        if ((op == Op::IDiv || op == Op::Mod) && x2 == 0) Throw(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
        out.tag = VT::Int64;
        switch (op) {
        // INT64_MIN / -1 overflows and can trap on the processor, so a divisor of -1 is handled
        // apart: the quotient is a wrapping negation and the remainder is 0.
        case Op::IDiv: out.i = x2 == -1 ? int64_t(0 - uint64_t(x1)) : x1 / x2; break;
        case Op::Mod: out.i = x2 == -1 ? 0 : x1 % x2; break;
        case Op::And: out.i = x1 & x2; break;
        case Op::Or: out.i = x1 | x2; break;
        case Op::Xor: out.i = x1 ^ x2; break;
        // Shifts by a negative count or by 64 and more are undefined in C++ and give 0 here. Shr
        // fills with zeros, so -1 shr 1 is 9223372036854775807.
        case Op::Shl: out.i = x2 >= 0 && x2 < 64 ? int64_t(uint64_t(x1) << x2) : 0; break;
        default: out.i = x2 >= 0 && x2 < 64 ? int64_t(uint64_t(x1) >> x2) : 0; break;
        }
        // Unlike the sums above, these operations shrink the result to Int whenever it fits, even
        // for Int64 operands.
        if (out.i <= INT32_MAX && out.i >= INT32_MIN) out.tag = VT::Int;
        return;
    }
    default: Throw(QStringLiteral("EVariantError"), QStringLiteral("Invalid variant operation"));
    }
}

void VarUnary::eval(Exec& x, Value& out)
{
    // The operand is evaluated straight into out and changed there. Null comes back as Null. Not
    // flips a Bool but inverts the bits of anything else: not 5 is -6.
    a->eval(x, out);
    if (out.tag == VT::Ref) { Value c = *out.p; out = c; }
    if (out.tag == VT::Null) return;
    if (isNot) {
        if (out.tag == VT::Bool) { out.i = !out.i; return; }
        int64_t v = ToInt(out);
        out.clear();
        out.tag = VT::Int64;
        out.i = ~v;
        return;
    }
    // Text is made a number first, so minus "12" gives -12. Negating through unsigned keeps the
    // smallest int64_t defined. Bool and Empty become Int, while Float, Currency and Date keep
    // their tags.
    numericOf(out);
    if (isIntTag(out.tag)) { out.i = int64_t(0 - uint64_t(out.i)); if (out.tag == VT::Empty || out.tag == VT::Bool) out.tag = VT::Int; }
    else out.d = -out.d;
}

// ---------------------------------------------------------------- sets

void SetCtor::eval(Exec& x, Value& out)
{
    auto s = std::make_shared<SetData>();
    for (auto& it : items) {
        int64_t lo = it.lo->evalInt(x);
        int64_t hi = it.hi ? it.hi->evalInt(x) : lo;
        // A set holds the values 0 to 255, and the bounds are checked before anything of the item
        // is added. A range that runs backwards, such as 5..3, adds nothing.
        if (lo < 0 || hi > 255)
            Throw(QStringLiteral("ERangeError"), QStringLiteral("Set element out of range"));
        for (int64_t v = lo; v <= hi; ++v) s->add(v);
    }
    out.clear();
    out.tag = VT::Heap;
    out.h = s;
}

// Works on whole words: a set is four 64-bit words, one bit per value. A Value without storage
// counts as the empty set.
void SetBin::eval(Exec& x, Value& out)
{
    Value l, r;
    a->eval(x, l);
    b->eval(x, r);
    SetData empty;
    const SetData& sl = l.h ? static_cast<SetData&>(*l.h) : empty;
    const SetData& sr = r.h ? static_cast<SetData&>(*r.h) : empty;
    // l and r own their sets through shared pointers, so out may be cleared here even if it held
    // one of the operands.
    out.clear();
    if (op == Op::Eq || op == Op::Ne || op == Op::Le || op == Op::Ge) {
        bool res = true;
        for (int k = 0; k < 4; ++k) {
            uint64_t p = sl.bits[size_t(k)], q = sr.bits[size_t(k)];
            // Ne is computed as Eq and inverted after the loop, since sets differ as soon as one
            // word does.
            if (op == Op::Eq || op == Op::Ne) res = res && p == q;
            else if (op == Op::Le) res = res && (p & ~q) == 0;
            else res = res && (q & ~p) == 0;
        }
        if (op == Op::Ne) res = !res;
        out.tag = VT::Bool;
        out.i = res;
        return;
    }
    auto s = std::make_shared<SetData>();
    for (int k = 0; k < 4; ++k) {
        uint64_t p = sl.bits[size_t(k)], q = sr.bits[size_t(k)];
        // Any operator other than Add and Sub ends up as intersection. The result is a new set, so
        // the operands stay unchanged.
        s->bits[size_t(k)] = op == Op::Add ? (p | q) : op == Op::Sub ? (p & ~q) : (p & q);
    }
    out.tag = VT::Heap;
    out.h = s;
}

// ---------------------------------------------------------------- variant arrays

static Value& varElement(Value& v, int64_t k)
{
    // A reference is followed one step to the variant that owns the array. The index counts from
    // the array's own lower bound: with lo = 1, index 3 is element 2 of the vector. The reference
    // returned points into the array's storage and holds only while that lives and is not resized.
    Value* base = v.tag == VT::Ref ? v.p : &v;
    if (base->tag != VT::Array || !base->h)
        Throw(QStringLiteral("EVariantError"), QStringLiteral("Variant is not an array"));
    auto& d = static_cast<ArrayData&>(*base->h);
    int64_t j = k - d.lo;
    if (j < 0 || j >= int64_t(d.e.size()))
        Throw(QStringLiteral("EVariantError"), QStringLiteral("Variant array index out of bounds"));
    return d.e[size_t(j)];
}

Value* VarIndex::ref(Exec& x)
{
    // Yields the address of the element in the shared array data, so a write through it changes
    // the array itself. Text has no such address: its characters can be read by eval, but taking a
    // reference to one raises an error.
    Value* v = var->ref(x);
    return &varElement(*v, index->evalInt(x));
}

void VarIndex::eval(Exec& x, Value& out)
{
    Value tmp;
    var->eval(x, tmp);
    if (tmp.tag == VT::Str) {
        int64_t k = index->evalInt(x);
        // Characters count from 1, so index 1 of "abc" gives "a".
        if (k < 1 || k > tmp.s.size()) Throw(QStringLiteral("ERangeError"), QStringLiteral("Out of string range"));
        QString c = QString(tmp.s.at(qsizetype(k - 1)));
        out.clear();
        out.tag = VT::Str;
        out.s = c;
        return;
    }
    // e points into the array that tmp keeps alive, so it must be copied out before tmp goes.
    Value& e = varElement(tmp, index->evalInt(x));
    CopyInto(&T().Variant, e, out);
}

// ---------------------------------------------------------------- calls

namespace {
// Gives back the argument slots when the scope ends, by return or by exception. Without it an
// argument that raises would leave its slots on the stack.
struct StackGuard {
    Exec& x;
    Value* base;
    int n;
    ~StackGuard() { x.stack.pop(base, n); }
};

}  // namespace

void CallUser::call(Exec& x, Value* out)
{
    invoke(x, [&](Value* vars) {
        // The result is taken from the routine's variable slots and moved, not copied, as the call
        // is done with it. A negative resultSlot means there is no result, and a null out means
        // the caller does not want it.
        if (out && r->resultSlot >= 0) {
            Value& res = vars[r->resultSlot];
            out->i = res.i;
            out->tag = res.tag;
            out->s = std::move(res.s);
            out->h = std::move(res.h);
            out->o = std::move(res.o);
        }
        return 0;
    });
}

void CallBuiltin::eval(Exec& x, Value& out)
{
    const int n = int(args.size());
    Value* a = x.stack.push(n);
    // Set up right after the push, because evaluating the arguments can already raise.
    StackGuard g{x, a, n};
    for (int k = 0; k < n; ++k) {
        if (byRef[size_t(k)]) {
            // A var argument is passed as a reference to the caller's variable, so the routine
            // writes to it directly and nothing is copied back afterwards.
            a[k].tag = VT::Ref;
            a[k].p = args[size_t(k)]->ref(x);
        } else {
            args[size_t(k)]->eval(x, a[k]);
        }
    }
    fn(x, a, n, out);
    // The text the routine made (routines that can make a long one charge
    // it before, and see a stop request there).
    if (out.tag == VT::Str) x.charge(StringBytes(out.s.size()));
}

// Works out once the multiplier and shift that replace division by a constant. For 3 the loop runs
// one round and ends with p = 64, which gives magic 0x5555555555555556 and shift 0.
ConstDivisor::ConstDivisor(int64_t divisor) : d(divisor)
{
    // The method needs a divisor of magnitude 2 or more that can be negated. For the values
    // excluded here, plain, magic and shift keep their initial state.
    if (divisor == INT64_MIN || (divisor >= -1 && divisor <= 1))
        return;
    // The magic number of a signed division (Hacker's Delight, 10-1): the
    // smallest shift p with 2^p / |d| close enough to an integer.
    const uint64_t two63 = uint64_t(1) << 63;
    const uint64_t ad = divisor < 0 ? uint64_t(0) - uint64_t(divisor) : uint64_t(divisor);
    const uint64_t t = two63 + (uint64_t(divisor) >> 63);
    // The largest dividend magnitude that leaves the remainder ad - 1. It is the hardest case for
    // the rounding, so a multiplier that is exact there is exact for all dividends.
    const uint64_t anc = t - 1 - t % ad;
    int p = 63;
    // Quotient and remainder of 2^p by anc and by ad. The loop doubles them along with p, so 2^p
    // itself, which needs more than 64 bits, is never formed.
    uint64_t q1 = two63 / anc, r1 = two63 - q1 * anc;
    uint64_t q2 = two63 / ad, r2 = two63 - q2 * ad;
    uint64_t delta = 0;
    do {
        ++p;
        q1 *= 2;
        r1 *= 2;
        if (r1 >= anc) {
            ++q1;
            r1 -= anc;
        }
        q2 *= 2;
        r2 *= 2;
        if (r2 >= ad) {
            ++q2;
            r2 -= ad;
        }
        delta = ad - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    magic = int64_t(q2 + 1);
    if (divisor < 0)
        magic = int64_t(uint64_t(0) - uint64_t(magic));
    // The high half of the 128-bit product already accounts for 64 of the p bits; this is what
    // remains to be shifted.
    shift = p - 64;
    // Set last, once magic and shift are valid.
    plain = false;
}

// A text a host call returns becomes the script's.
static void chargeResult(Exec& x, const Value& out)
{
    if (out.tag == VT::Str && !out.s.isEmpty()) x.charge(StringBytes(out.s.size()));
}

namespace {
// True when the slot still holds the constant put there (the same shared
// text, or an equal value of another type), without comparing texts.
bool sameValue(const QVariant& slot, const QVariant& constant)
{
    // The types are compared first because QVariant can find values of different types equal, such
    // as int 1 and double 1.0.
    if (slot.metaType() != constant.metaType())
        return false;
    // Compares the addresses of the shared text data. An equal text in another buffer counts as
    // changed, which costs no more than putting the constant back.
    if (constant.typeId() == QMetaType::QString)
        return static_cast<const QString*>(slot.constData())->constData() ==
               static_cast<const QString*>(constant.constData())->constData();
    return slot == constant;
}
}  // namespace

void HostArgs::take(Exec& x, std::vector<HostArg>& args, HostCallStorage& own)
{
    // The storage belongs to the call node and is reused. If the same node is entered again before
    // its first call has ended, as in recursion, the inner call gets storage of its own, so the
    // outer arguments are not overwritten. own_ is set only in the other case, which tells release
    // whose flag to lower.
    if (own.inUse) {
        extra_ = std::make_unique<HostCallStorage>();
        s_ = extra_.get();
    } else {
        own.inUse = true;
        own_ = &own;
    }
    try {
        fill(x, args);
    } catch (...) {
        // An argument raised: the storage is free again, its values released.
        release();
        throw;
    }
}

void HostArgs::fill(Exec& x, std::vector<HostArg>& args)
{
    HostCallStorage& s = *s_;
    const size_t n = args.size();
    // The first call converts the constant arguments and keeps them; later calls evaluate just the
    // rest. prepared is set at the very end, so if something raises on the way, the next call
    // starts this step afresh.
    if (!s.prepared) {
        s.values.resize(qsizetype(n));
        s.constants.assign(n, QVariant());
        s.isConstant.assign(n, 0);
        for (size_t k = 0; k < n; ++k) {
            if (!args[k].byRef && args[k].e->isConst()) {
                Value v;
                args[k].e->eval(x, v);
                s.constants[k] = ToVariant(args[k].type, v);
                s.values[qsizetype(k)] = s.constants[k];
                s.isConstant[k] = 1;
            }
        }
        s.allConstant = std::find(s.isConstant.begin(), s.isConstant.end(), 0) == s.isConstant.end();
        s.prepared = true;
    }
    QVariantList& qa = s.values;
    for (size_t k = 0; k < n; ++k) {
        QVariant& slot = qa[qsizetype(k)];
        if (s.isConstant[k]) {
            // A host may change only var arguments; should one have changed
            // another, the constant is put back.
            if (!sameValue(slot, s.constants[k]))
                slot = s.constants[k];
        } else if (args[k].byRef) {
            // Sized only when there is a var argument, so writeRefs has nothing to walk through
            // for the other calls.
            if (s.refs.size() != n)
                s.refs.assign(n, nullptr);
            // The address is kept until writeRefs stores the new value, so the variable must stay
            // in place during the host call.
            s.refs[k] = args[k].e->ref(x);
            slot = ToVariant(args[k].type, *s.refs[k]);
        } else {
            Value v;
            args[k].e->eval(x, v);
            slot = ToVariant(args[k].type, v);
        }
    }
}

void HostArgs::release()
{
    // The values of the call go now (they may hold the script's strings and
    // objects); the room they took and the constants stay for the next call.
    HostCallStorage& s = *s_;
    // Also true for a call without arguments, which skips the loop altogether.
    if (!s.allConstant)
        for (qsizetype k = 0; k < s.values.size() && size_t(k) < s.isConstant.size(); ++k)
            if (!s.isConstant[size_t(k)] && !s.values[k].isNull())
                s.values[k] = QVariant();
    if (own_) {
        // Lowered after the values are gone, so nothing that runs while they are destroyed can
        // take the storage half emptied.
        own_->inUse = false;
        own_ = nullptr;
    }
}

// Carries the var arguments back into the script's variables, converted to their declared types.
// If the host shortened the list, value() supplies an invalid QVariant instead of reading past the
// end.
void HostArgs::writeRefs(std::vector<HostArg>& args)
{
    const std::vector<Value*>& refs = s_->refs;
    for (size_t k = 0; k < refs.size(); ++k)
        if (refs[k])
            FromVariant(args[k].type, s_->values.value(qsizetype(k)), *refs[k]);
}

HostTarget::HostTarget(Exec& x, Expr& obj)
{
    // An object held in a variable is used through a raw pointer, which spares the reference count
    // on the usual path. CheckObject is called only when the object is null or no longer alive.
    if (obj.addressable()) {
        const Value* v = obj.ref(x);
        const ScriptObjectRef& o = v->o && v->o->isAlive() ? v->o : CheckObject(*v);
        p_ = o.get();
        // When the variable is the sole owner, a second reference is taken: script code run during
        // the call could assign to the variable and destroy the object in use.
        if (o.use_count() == 1)
            hold_ = o;
        return;
    }
    Value v;
    obj.eval(x, v);
    // A computed object may have no owner but v, which ends with this constructor, so hold_ must
    // keep it.
    hold_ = CheckObject(v);
    p_ = hold_.get();
}

void MethodCall::eval(Exec& x, Value& out)
{
    if (!obj) {
        callWithoutObject(x, out);
        return;
    }
    // The object is evaluated before the arguments. After the host returns, the var arguments are
    // written back first and the result is stored last.
    HostTarget o(x, *obj);
    HostArgs ha(x, args, storage);
    QVariantList& qa = ha.values();
    if (type->kind == TK::Class) {
        // An object result straight from the host when it offers it.
        ScriptObjectRef r;
        // A false answer falls through to callMethod with the same arguments, so a host must
        // return false only when it has not run the method; otherwise it would run twice.
        const bool answered = hostCall([&] { return o->callForObject(*m, qa, r); });
        x.afterHostCall();
        if (answered) {
            ha.writeBack(args);
            out.clear();
            out.tag = VT::Obj;
            out.o = std::move(r);
            return;
        }
    }
    QVariant res;
    bool ok = hostCall([&] { return o->callMethod(*m, qa, res); });
    x.afterHostCall();
    if (!ok)
        Throw(QStringLiteral("EScriptError"),
              QStringLiteral("Method '%1' is not supported by class %2").arg(m->name, o->className()));
    ha.writeBack(args);
    // A method without a result leaves out untouched.
    if (type->kind != TK::Void)
        FromVariant(type, res, out);
    chargeResult(x, out);
}

// A host routine, a constructor or a class method.
void MethodCall::callWithoutObject(Exec& x, Value& out)
{
    // The arguments are evaluated before it is known which kind of call this is, so their side
    // effects happen even when one of the errors below is raised.
    HostArgs ha(x, args, storage);
    QVariantList& qa = ha.values();
    QVariant res;
    if (fn) {
        res = hostCall([&] { return fn->call(qa); });
        x.afterHostCall();
        ha.writeBack(args);
        if (type->kind != TK::Void) FromVariant(type, res, out);
        chargeResult(x, out);
        return;
    }
    if (m->isConstructor && !obj) {
        if (!cls || !cls->create)
            Throw(QStringLiteral("EScriptError"), QStringLiteral("Class %1 cannot be created by a script").arg(cls ? cls->name : QString()));
        ScriptObjectRef created = hostCall([&] { return cls->create(*m, qa); });
        x.afterHostCall();
        out.clear();
        out.tag = VT::Obj;
        out.o = created;
        return;
    }
    Throw(QStringLiteral("EScriptError"), QStringLiteral("Method '%1' needs an object").arg(m->name));
}

void ObjIntrinsic::eval(Exec& x, Value& out)
{
    Value v;
    obj->eval(x, v);
    if (kind == Free) {
        // Free on nil or on an object already gone does nothing. v keeps its own reference while
        // free() runs.
        if (v.o && v.o->isAlive()) hostCall([&] { v.o->free(); return 0; });
        return;
    }
    const ScriptObjectRef& o = CheckObject(v);
    out.clear();
    out.tag = VT::Str;
    out.s = o->className();
}

void PropGet::eval(Exec& x, Value& out)
{
    HostTarget o(x, *obj);
    // Properties without an index are first asked for as a bare double or integer, which avoids a
    // QVariant. When the host does not answer that way, read takes the general route with the same
    // target.
    if (index.empty()) {
        if (type->kind == TK::Float) {
            double d = 0;
            if (readFloat(x, o, d)) {
                out.clear();
                out.tag = VT::Float;
                out.d = d;
                return;
            }
        } else if (type->isOrdinal()) {
            int64_t n = 0;
            if (readOrdinal(x, o, n)) {
                out.clear();
                out.tag = type->kind == TK::Boolean ? VT::Bool : VT::Int;
                out.i = n;
                return;
            }
        }
    }
    read(x, o, out);
}

bool PropGet::readFloat(Exec& x, HostTarget& o, double& d)
{
    // False means the host gave no direct answer and d must not be used. A Currency is rounded to
    // four decimals, so 1.23456 becomes 1.2346.
    const bool answered = hostCall([&] { return o->getFloat(*p, d); });
    x.afterHostCall();
    if (!answered) return false;
    // Narrowed as a value the host gives through a QVariant is.
    if (type->fk == FloatKind::Currency) d = std::round(d * 10000.0) / 10000.0;
    else if (type->fk == FloatKind::Single) d = double(float(d));
    return true;
}

bool PropGet::readOrdinal(Exec& x, HostTarget& o, int64_t& n)
{
    qint64 v = 0;
    const bool answered = hostCall([&] { return o->getOrdinal(*p, v); });
    x.afterHostCall();
    if (!answered) return false;
    // An integer is cut to the width of its declared type and a Boolean becomes 0 or 1, whatever
    // the host returned.
    n = type->kind == TK::Integer ? TruncInt(type->ik, v) : type->kind == TK::Boolean ? int64_t(v != 0) : v;
    return true;
}

double PropGet::evalFloat(Exec& x)
{
    // The target is resolved once for both routes, so an object expression with side effects does
    // not run twice.
    HostTarget o(x, *obj);
    double d = 0;
    if (type->kind == TK::Float && index.empty() && readFloat(x, o, d)) return d;
    Value v;
    read(x, o, v);
    return ToFloat(v);
}

int64_t PropGet::evalInt(Exec& x)
{
    HostTarget o(x, *obj);
    int64_t n = 0;
    if (type->isOrdinal() && index.empty() && readOrdinal(x, o, n)) return n;
    Value v;
    read(x, o, v);
    return type->kind == TK::Boolean ? int64_t(v.i != 0) : ToInt(v);
}

void PropGet::read(Exec& x, HostTarget& o, Value& out)
{
    // Index values go in only, so nothing is written back after the call.
    HostArgs ha(x, index, storage);
    const QVariantList& qa = ha.values();
    QVariant res;
    bool ok = hostCall([&] { return o->getProperty(*p, qa, res); });
    x.afterHostCall();
    if (!ok)
        Throw(QStringLiteral("EScriptError"),
              QStringLiteral("Property '%1' of class %2 cannot be read").arg(p->name, o->className()));
    FromVariant(type, res, out);
    chargeResult(x, out);
}

void AssignProp::exec(Exec& x)
{
    // Set first, so that an error raised from here on can be tied to this statement. Then come the
    // object, the index, the value and last the setter; a value that raises leaves the property
    // unwritten.
    x.pos = &pos;
    HostTarget o(x, *obj);
    HostArgs ha(x, index, storage);
    const QVariantList& qa = ha.values();
    Value val;
    value->eval(x, val);
    QVariant q = ToVariant(ptype, val);
    bool ok = hostCall([&] { return o->setProperty(*p, qa, q); });
    x.afterHostCall();
    if (!ok)
        Throw(QStringLiteral("EScriptError"),
              QStringLiteral("Property '%1' of class %2 cannot be written").arg(p->name, o->className()));
}

void IsNode::eval(Exec& x, Value& out)
{
    Value v;
    obj->eval(x, v);
    bool match = v.o && v.o->isAlive() && x.engine->registry().inheritsFrom(v.o->className(), cls);
    if (!isAs) {
        out.clear();
        out.tag = VT::Bool;
        out.i = match;
        return;
    }
    // For "as", nil passes through unchanged, while an object that is no longer alive raises
    // because match is false. For "is", both simply give False.
    if (v.o && !match)
        Throw(QStringLiteral("EInvalidCast"), QStringLiteral("Invalid class typecast"));
    out = v;
}

void ArrayCtor::eval(Exec& x, Value& out)
{
    x.charge(int64_t(items.size() * sizeof(Value)));
    auto a = std::make_shared<ArrayData>();
    a->e.resize(items.size());
    // The items are evaluated into the new array before out is cleared, so they can still read the
    // array that out held.
    for (size_t k = 0; k < items.size(); ++k)
        items[k]->eval(x, a->e[k]);
    out.clear();
    // varElement accepts only the Array tag, so an array meant as a variant must carry it; typed
    // arrays use Heap.
    out.tag = type->kind == TK::Variant ? VT::Array : VT::Heap;
    out.h = a;
}

// ---------------------------------------------------------------- exceptions

bool ScriptExceptionObject::getProperty(const ScriptProperty& property, const QVariantList&, QVariant& value)
{
    // Message is the one property known here, in any letter case. For others the false result
    // makes PropGet::read or AssignProp raise the error.
    if (property.name.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0) {
        value = message_;
        return true;
    }
    return false;
}

bool ScriptExceptionObject::setProperty(const ScriptProperty& property, const QVariantList&, const QVariant& value)
{
    if (property.name.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0) {
        message_ = value.toString();
        return true;
    }
    return false;
}

static bool isStop(const ScriptException& e) { return e.cls == QLatin1String("EScriptStopped"); }

void TryFinally::exec(Exec& x)
{
    try {
        body->exec(x);
    } catch (...) {
        // The pending flow is set aside so that the finally part starts in the normal state. The
        // catch takes everything, a stop included. If the finally part raises, its exception
        // replaces this one.
        Flow saved = x.flow;
        x.flow = Flow::None;
        fin->exec(x);
        x.flow = saved;
        throw;
    }
    Flow saved = x.flow;
    x.flow = Flow::None;
    fin->exec(x);
    // A pending flow, such as leaving a loop, resumes after the finally part unless that part has
    // set one of its own.
    if (x.flow == Flow::None) x.flow = saved;
}

namespace {
// Takes the exception off the handling stack however the handler ends. It must be created after
// the push, or it would remove an outer entry.
struct HandlingGuard {
    Exec& x;
    ~HandlingGuard() { x.handling.pop_back(); }
};
}  // namespace

void TryExcept::exec(Exec& x)
{
    try {
        body->exec(x);
    } catch (ScriptException& e) {
        // A stop passes through, so a script cannot swallow it with an except block.
        if (isStop(e)) throw;
        x.flow = Flow::None;
        // The handler needs an object to read Message from. An exception raised with an object
        // keeps that one. As e is a reference, the new object also travels with the rethrow below.
        if (!e.object) e.object = std::make_shared<ScriptExceptionObject>(e.cls, e.message);
        x.handling.push_back(e);
        HandlingGuard g{x};
        // Without "on" clauses els is the whole except part, and an empty one swallows the
        // exception.
        if (!hasOn) {
            if (els) els->exec(x);
            return;
        }
        // Tried in written order and the first match ends the search, so a general class listed
        // first hides the ones after it. Exception and TObject match everything without asking the
        // registry.
        for (auto& h : handlers) {
            if (h.cls.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0
                || h.cls.compare(QLatin1String("TObject"), Qt::CaseInsensitive) == 0
                || x.engine->registry().inheritsFrom(e.cls, h.cls)) {
                if (h.slot >= 0) {
                    Value& s = x.frame->vars[h.slot];
                    s.clear();
                    s.tag = VT::Obj;
                    s.o = e.object;
                }
                if (h.body) h.body->exec(x);
                return;
            }
        }
        if (els) {
            els->exec(x);
            return;
        }
        throw;
    }
}

void RaiseStmt::exec(Exec& x)
{
    x.pos = &pos;
    if (!obj) {
        if (x.handling.empty())
            Throw(QStringLiteral("Exception"), QStringLiteral("Re-raising an exception only allowed in exception handler"));
        // Copied, because the throw unwinds the handler and its guard removes the entry from the
        // stack.
        ScriptException e = x.handling.back();
        // The handler may have changed the message of the object it re-raises.
        if (auto* obj = dynamic_cast<ScriptExceptionObject*>(e.object.get())) e.message = obj->message_;
        throw e;
    }
    Value v;
    obj->eval(x, v);
    const ScriptObjectRef& o = CheckObject(v);
    // A script exception object keeps its class and message; any other object is raised with its
    // class name as both. The exception holds its own reference to the object, since v ends here.
    if (auto* e = dynamic_cast<ScriptExceptionObject*>(o.get()))
        throw ScriptException{e->cls_, e->message_, o};
    throw ScriptException{o->className(), o->className(), o};
}

void WithStmt::exec(Exec& x)
{
    x.pos = &pos;
    for (auto& t : targets) {
        Value& s = x.frame->vars[t.second];
        // A record in a variable is reached by reference, so assignments in the body change the
        // original and not a copy. Other targets are evaluated once into their slot, which holds
        // the value while the body runs.
        if (t.first->addressable() && t.first->type->kind == TK::Record) {
            s.clear();
            s.tag = VT::Ref;
            s.p = t.first->ref(x);
        } else {
            t.first->eval(x, s);
            if (t.first->type->kind == TK::Class) CheckObject(s);
        }
    }
    body->exec(x);
}

}  // namespace script
