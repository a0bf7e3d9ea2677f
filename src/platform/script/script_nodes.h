/*
 * Runs a script by walking a tree: expression nodes answer eval or a typed shortcut (evalInt,
 * evalFloat, evalBool, evalStr) and statement nodes run exec, each given an Exec that holds the
 * current frame, the globals, the source position and the pending flow. Storage is reached through
 * ref, which addressable says may be used. Plain variables and constants mark themselves as
 * leaves, so integer nodes built by MakeForModes read them in place. CallUser::invoke evaluates
 * arguments in the caller's frame, then switches frames. Break, Continue and the like travel in
 * x.flow, so a statement that runs others in sequence must test it.
 */
#pragma once
// Nodes of the resolved tree. The compiler picks the node for the static
// types involved, so evaluation never looks a name up and integer, float and
// string paths run without variant dispatch.
#include "platform/errors.h"
#include "platform/script/script_engine.h"
#include "platform/script/script_value.h"

#include <cmath>
#include <type_traits>

namespace script {

// ---------------------------------------------------------------- constants

struct ConstNode : Expr {
    Value v;
    // val is moved into v first, so the body must read v.i and not val.
    ConstNode(Type* t, Value val) : v(std::move(val))
    {
        type = t;
        leaf = Leaf::Const;
        // Integer operations built for a constant operand take it from leafInt and skip this
        // node's evalInt altogether, so the two must agree.
        leafInt = v.i;
    }
    // The constant is copied out, not moved, because the same node is evaluated again on the next
    // pass of a loop or the next call.
    void eval(Exec&, Value& out) override { CopyInto(type, v, out); }
    int64_t evalInt(Exec&) override { return v.i; }
    // Float, Currency and Date constants keep their number in d; any other tag is taken as an
    // integer in i. An integer constant 3 can therefore be read as 3.0 without a conversion node.
    double evalFloat(Exec&) override { return v.tag == VT::Float || v.tag == VT::Currency || v.tag == VT::Date ? v.d : double(v.i); }
    bool evalBool(Exec&) override { return v.i != 0; }
    // A Char constant keeps its UTF-16 code unit in i, so its text is built here: 65 gives "A".
    // Other constants hand out s as it is.
    QString evalStr(Exec&) override { return type->kind == TK::Char ? QString(QChar(char16_t(v.i))) : v.s; }
    bool isConst() const override { return true; }
};

// ---------------------------------------------------------------- variables

struct LocalLoc { int idx; Value* get(Exec& x) const { return &x.frame->vars[idx]; } };
// The slot of a by-reference parameter holds an address in p, put there by CallUser::invoke, so
// one more step leads to the caller's variable.
struct LocalRefLoc { int idx; Value* get(Exec& x) const { return x.frame->vars[idx].p; } };
struct GlobalLoc { int idx; Value* get(Exec& x) const { return &x.globals[idx]; } };
// A variable of an enclosing routine. `up` counts the links to follow from the running frame: 1 is
// the directly enclosing routine's frame. The links follow nesting, not the order of calls, as
// invoke sets them.
struct OuterLoc {
    int up, idx;
    Value* get(Exec& x) const { Frame* f = x.frame; for (int k = 0; k < up; ++k) f = f->up; return &f->vars[idx]; }
};
// Like OuterLoc, for a by-reference parameter of the enclosing routine: the slot found holds the
// address of the variable.
struct OuterRefLoc {
    int up, idx;
    Value* get(Exec& x) const { Frame* f = x.frame; for (int k = 0; k < up; ++k) f = f->up; return f->vars[idx].p; }
};

// One variable node for each way of finding a slot. The typed reads go straight to i, d or s
// without looking at the tag, so the slot must already hold the representation of its static type.
template <class Loc>
struct VarNode : Expr {
    Loc loc;
    VarNode(Type* t, Loc l) : loc(l)
    {
        type = t;
        // Just these two locations become leaves, since their value lies in the slot itself. A
        // by-reference slot holds an address, so reading it in place would take the address for
        // the number; it has to go through get.
        if constexpr (std::is_same_v<Loc, LocalLoc>) {
            leaf = Leaf::Local;
            leafSlot = l.idx;
        } else if constexpr (std::is_same_v<Loc, GlobalLoc>) {
            leaf = Leaf::Global;
            leafSlot = l.idx;
        }
    }
    Value* ref(Exec& x) override { return loc.get(x); }
    bool addressable() const override { return true; }
    void eval(Exec& x, Value& out) override { CopyInto(type, *loc.get(x), out); }
    int64_t evalInt(Exec& x) override { return loc.get(x)->i; }
    double evalFloat(Exec& x) override { return loc.get(x)->d; }
    bool evalBool(Exec& x) override { return loc.get(x)->i != 0; }
    QString evalStr(Exec& x) override { return loc.get(x)->s; }
};

// A global bound to host storage.
struct ExternNode : Expr {
    // The host's binding is used through a plain pointer that this node does not own, so it must
    // outlive the tree.
    ExternalBinding* b;
    int slot;
    ExternNode(Type* t, ExternalBinding* binding, int globalSlot) : b(binding), slot(globalSlot) { type = t; }
    void eval(Exec& x, Value& out) override;
    // Writing has its own method instead of ref, since this node offers no address to store
    // through. AssignExtern calls it.
    void assign(Exec& x, const Value& v);
};

// ---------------------------------------------------------------- conversions

struct IntToFloat : Expr {
    ExprP a;
    IntToFloat(ExprP e) : a(std::move(e)) { type = &T().Extended; pos = a->pos; }
    // A double has 53 bits of precision, so large integers are rounded: 9007199254740993 becomes
    // 9007199254740992.
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Float; out.d = double(IntOf(*a, x)); }
    double evalFloat(Exec& x) override { return double(IntOf(*a, x)); }
    bool isConst() const override { return a->isConst(); }
};
struct CharToStr : Expr {
    ExprP a;
    CharToStr(ExprP e) : a(std::move(e)) { type = &T().String; pos = a->pos; }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Str; out.s = evalStr(x); }
    // The ordinal is cut to 16 bits and becomes one UTF-16 code unit, so the result is exactly one
    // QChar long.
    QString evalStr(Exec& x) override { return QString(QChar(char16_t(a->evalInt(x)))); }
    bool isConst() const override { return a->isConst(); }
};
// Any static type into a Variant.
struct ToVariantNode : Expr {
    ExprP a;
    ToVariantNode(ExprP e) : a(std::move(e)) { type = &T().Variant; pos = a->pos; }
    void eval(Exec& x, Value& out) override;
    bool isConst() const override { return a->isConst(); }
};
// A Variant (or other dynamic value) into a static type, checked at run time.
struct FromVariantNode : Expr {
    ExprP a;
    FromVariantNode(ExprP e, Type* t) : a(std::move(e)) { type = t; pos = a->pos; }
    // The operand is evaluated into out and converted there, so if ConvertTo throws, out has
    // already lost its former value.
    void eval(Exec& x, Value& out) override { a->eval(x, out); ConvertTo(type, out); }
    int64_t evalInt(Exec& x) override { Value v; a->eval(x, v); ConvertTo(type, v); return v.i; }
    double evalFloat(Exec& x) override
    {
        Value v;
        a->eval(x, v);
        // A value that is already a Float needs no conversion for a Double target. Other targets,
        // such as Currency or Single, still go through ConvertTo.
        if (v.tag == VT::Float && type->fk == FloatKind::Double) return v.d;
        ConvertTo(type, v);
        return v.d;
    }
    // This and evalStr convert by what the caller asks for and do not consult `type`, unlike
    // evalInt and eval.
    bool evalBool(Exec& x) override { Value v; a->eval(x, v); return ToBool(v); }
    QString evalStr(Exec& x) override { Value v; a->eval(x, v); return ToStr(v); }
    bool isConst() const override { return a->isConst(); }
};
// Ordinal typecast (Char(65), Integer('A'), TMyEnum(1), Byte(300)).
struct OrdCast : Expr {
    ExprP a;
    OrdCast(ExprP e, Type* t) : a(std::move(e)) { type = t; pos = a->pos; }
    // Integers are cut to the target kind, Booleans become 0 or 1 (a cast of 5 gives 1), and other
    // ordinals such as Char or an enumeration keep the number unchanged, with no range check.
    int64_t evalInt(Exec& x) override { int64_t v = a->evalInt(x); return type->kind == TK::Integer ? TruncInt(type->ik, v) : type->kind == TK::Boolean ? (v != 0) : v; }
    // InitValue gives out the tag that belongs to the target type; the number then replaces the
    // initial value.
    void eval(Exec& x, Value& out) override { InitValue(type, out); out.i = evalInt(x); }
    bool isConst() const override { return a->isConst(); }
};
// Float result truncated/rounded to a Currency or Single when stored.
struct FloatNarrow : Expr {
    ExprP a;
    FloatNarrow(ExprP e, Type* t) : a(std::move(e)) { type = t; pos = a->pos; }
    double evalFloat(Exec& x) override {
        double d = a->evalFloat(x);
        // Currency keeps four decimals, with halves rounded away from zero: 1.23456 becomes
        // 12345.6, rounds to 12346 and ends as 1.2346.
        if (type->fk == FloatKind::Currency) return std::round(d * 10000.0) / 10000.0;
        // The trip through float drops the digits a Single cannot hold, so later arithmetic sees
        // the same number as if it had been stored and read back.
        if (type->fk == FloatKind::Single) return double(float(d));
        return d;
    }
    // The tag stays Float even for a Currency target; only the number has been adjusted.
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Float; out.d = evalFloat(x); }
    bool isConst() const override { return a->isConst(); }
};

// ---------------------------------------------------------------- operators

enum class Op { Add, Sub, Mul, Div, IDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge };

// An integer operation of two values (`type` the result's type).
template <Op op>
inline int64_t IntOp(int64_t l, int64_t r, const Type* type)
{
        // The sum is formed in unsigned arithmetic because signed overflow is undefined in C++;
        // this way it wraps around. The result is not narrowed to `type` here: a sum of two Int32
        // values keeps its 64 bits until something such as AssignInt stores it.
        if constexpr (op == Op::Add) return int64_t(uint64_t(l) + uint64_t(r));
        else if constexpr (op == Op::Sub) return int64_t(uint64_t(l) - uint64_t(r));
        else if constexpr (op == Op::Mul) return int64_t(uint64_t(l) * uint64_t(r));
        else if constexpr (op == Op::IDiv) {
            if (r == 0) Throw(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
            // The smallest Int64 divided by -1 does not fit and would trap on common processors.
            // Negating in unsigned arithmetic wraps it to itself and gives the right quotient for
            // every other value.
            if (r == -1) return int64_t(0 - uint64_t(l));
            return l / r;
        } else if constexpr (op == Op::Mod) {
            if (r == 0) Throw(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
            // Any number leaves remainder 0 by -1. Answering directly avoids the same overflow as
            // in the division, which % would also run into.
            if (r == -1) return 0;
            return l % r;
        } else if constexpr (op == Op::And) return l & r;
        else if constexpr (op == Op::Or) return l | r;
        else if constexpr (op == Op::Xor) return l ^ r;
        else if constexpr (op == Op::Shl) return r >= 64 || r < 0 ? 0 : int64_t(uint64_t(l) << r);
        else if constexpr (op == Op::Shr) {
            // C++ leaves a shift by a negative count or by 64 and more undefined, so such counts
            // are answered with 0.
            if (r >= 64 || r < 0) return 0;
            // The shift is logical: zeros come in from the left whatever the sign. For Int64, -8
            // shr 1 gives 9223372036854775804, not -4.
            if (type->ik == IntKind::Int64) return int64_t(uint64_t(l) >> r);
            return int64_t(uint32_t(l) >> r);
        }
        // Reached for operators that have no integer branch above, such as the comparisons; those
        // are computed by IntCmp.
        return 0;
}

// How a node reads an integer operand: through the operand's own node, or
// in place (a variable's slot of the running routine or of the program, a
// constant). The compiler picks the node for its operands' modes, so an
// operation on plain variables and constants runs without a call or a test.
enum class Opd : uint8_t { Node, Local, Global, Const };
// Must agree with OperandAt and ReadInt: the mode chosen here decides whether the stored number is
// taken as a slot or as a value. Anything not marked as a leaf is read through its own node.
inline Opd OperandMode(const Expr& e)
{
    switch (e.leaf) {
    case Expr::Leaf::Local: return Opd::Local;
    case Expr::Leaf::Global: return Opd::Global;
    case Expr::Leaf::Const: return Opd::Const;
    default: return Opd::Node;
    }
}
// The slot or the value an operand is read from in place.
inline int64_t OperandAt(const Expr& e) { return e.leaf == Expr::Leaf::Const ? e.leafInt : e.leafSlot; }
// K is a template argument, so the choice is made at compile time. `at` is a slot index for Local
// and Global, the value itself for Const, and unused for Node.
template <Opd K>
[[gnu::always_inline]] inline int64_t ReadInt(Expr& e, int64_t at, Exec& x)
{
    if constexpr (K == Opd::Local) return x.frame->vars[at].i;
    else if constexpr (K == Opd::Global) return x.globals[at].i;
    else if constexpr (K == Opd::Const) return at;
    else return e.evalInt(x);
}
// The writing counterpart of ReadInt. There is no in-place form for a constant, which has no slot;
// that mode would fall through to the node's own ref.
template <Opd K>
[[gnu::always_inline]] inline Value* RefAt(Expr& e, int64_t at, Exec& x)
{
    if constexpr (K == Opd::Local) return &x.frame->vars[at];
    else if constexpr (K == Opd::Global) return &x.globals[at];
    else return e.ref(x);
}

// Division by a number the text gives (X div 7, X mod 1000003): a
// multiplication by the divisor's reciprocal and shifts instead of a division
// (as compilers divide by constants), with the quotient truncated and the
// remainder taking the sign of the dividend like a division's. Divisors of
// 0, 1, -1 and the smallest Int64 are divided plainly.
struct ConstDivisor {
    // These defaults describe a divisor that is divided plainly; magic and shift have a meaning
    // only when plain is false.
    int64_t d = 0;
    int64_t magic = 0;
    int shift = 0;
    bool plain = true;
    explicit ConstDivisor(int64_t divisor);
    // Call this only when plain is false, since it does not test the flag. With d = 7, a magic of
    // about 2^65/7 and shift 1, n = 100 gives a high half of 28, shifted to 14. For n = -100 the
    // high half is -29, shifted to -15, and the last line adds 1 to get -14.
    int64_t quotient(int64_t n) const
    {
        // The product needs up to 128 bits; its upper 64 are the first estimate of the quotient,
        // rounded down.
        int64_t q = int64_t((__int128(magic) * n) >> 64);
        // A multiplier of 2^63 or more does not fit a signed 64-bit number and appears as
        // negative, which makes the product too small by n * 2^64. Adding n to the high half puts
        // that back; the next line does the mirror case for a negative divisor.
        if (d > 0 && magic < 0) q = int64_t(uint64_t(q) + uint64_t(n));
        else if (d < 0 && magic > 0) q = int64_t(uint64_t(q) - uint64_t(n));
        q >>= shift;
        // The shift rounds toward minus infinity, while the quotient must be cut toward zero. The
        // sign bit adds 1 exactly when q is negative, so n = -3 with d = 7 goes from -1 to 0.
        return q + int64_t(uint64_t(q) >> 63);
    }
    // Uses the truncated quotient, so the sign follows n: -100 by 7 gives -100 + 98 = -2.
    int64_t remainder(int64_t n) const { return int64_t(uint64_t(n) - uint64_t(quotient(n)) * uint64_t(d)); }
};
// Stands in for ConstDivisor in nodes that need none. It accepts the same constructor argument, so
// IntBin can use one initializer list for both.
struct NoDivisor {
    explicit NoDivisor(int64_t) {}
};

// An integer operation of two values (`type` the result's type), its
// operands read as their modes say.
template <Op op, Opd A = Opd::Node, Opd B = Opd::Node>
struct IntBin : Expr {
    // Only the right operand matters: 1000 div X gains nothing from a constant on the left.
    static constexpr bool kByConstant = (op == Op::Mod || op == Op::IDiv) && B == Opd::Const;
    ExprP a, b;
    // The order of these members matters. They are initialized as declared, so a and b are in
    // place before OperandAt reads them, and atB is known before the divisor is built from it.
    int64_t atA, atB;
    [[no_unique_address]] std::conditional_t<kByConstant, ConstDivisor, NoDivisor> divisor;
    IntBin(ExprP l, ExprP r, Type* t)
        : a(std::move(l)), b(std::move(r)), atA(OperandAt(*a)), atB(OperandAt(*b)), divisor(atB)
    {
        type = t;
    }
    int64_t evalInt(Exec& x) override {
        // The left operand is read before the right one, so a function on the right that changes a
        // variable used on the left does not affect the value already taken.
        const int64_t l = ReadInt<A>(*a, atA, x);
        if constexpr (kByConstant) {
            // Divisor 0 also takes this way, so X div 0 in the text still raises EDivByZero when
            // it is executed, not when the node is built.
            if (divisor.plain) return IntOp<op>(l, atB, type);
            if constexpr (op == Op::IDiv) return divisor.quotient(l);
            else return divisor.remainder(l);
        } else {
            return IntOp<op>(l, ReadInt<B>(*b, atB, x), type);
        }
    }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Int; out.i = evalInt(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};

// A comparison of two ordinals (`t` is ignored: the result is a Boolean).
template <Op op, Opd A = Opd::Node, Opd B = Opd::Node>
struct IntCmp : Expr {
    ExprP a, b;
    int64_t atA, atB;
    // The unnamed Type* keeps the signature the same as IntBin's, so MakeForModes can build either
    // kind of node.
    IntCmp(ExprP l, ExprP r, Type* = nullptr) : a(std::move(l)), b(std::move(r)), atA(OperandAt(*a)), atB(OperandAt(*b))
    {
        type = &T().Boolean;
    }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    bool evalBool(Exec& x) override {
        const int64_t l = ReadInt<A>(*a, atA, x), r = ReadInt<B>(*b, atB, x);
        if constexpr (op == Op::Eq) return l == r;
        else if constexpr (op == Op::Ne) return l != r;
        else if constexpr (op == Op::Lt) return l < r;
        else if constexpr (op == Op::Le) return l <= r;
        else if constexpr (op == Op::Gt) return l > r;
        else return l >= r;
    }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};

// The node of `op` for the modes of its operands.
template <template <Op, Opd, Opd> class N, Op op>
ExprP MakeForModes(ExprP l, ExprP r, Type* t)
{
    // The modes are taken before l and r are moved into the new node; afterwards both pointers are
    // empty. Neither operand may be null.
    const Opd ml = OperandMode(*l), mr = OperandMode(*r);
    // Turns a mode known at run time into a template argument. The left mode arrives as the type
    // of `left`, the right one is picked by the switch, so each operator has 4 x 4 = 16 possible
    // nodes.
    auto right = [&](auto left) -> ExprP {
        constexpr Opd A = decltype(left)::value;
        switch (mr) {
        case Opd::Local: return std::make_unique<N<op, A, Opd::Local>>(std::move(l), std::move(r), t);
        case Opd::Global: return std::make_unique<N<op, A, Opd::Global>>(std::move(l), std::move(r), t);
        case Opd::Const: return std::make_unique<N<op, A, Opd::Const>>(std::move(l), std::move(r), t);
        default: return std::make_unique<N<op, A, Opd::Node>>(std::move(l), std::move(r), t);
        }
    };
    switch (ml) {
    case Opd::Local: return right(std::integral_constant<Opd, Opd::Local>());
    case Opd::Global: return right(std::integral_constant<Opd, Opd::Global>());
    case Opd::Const: return right(std::integral_constant<Opd, Opd::Const>());
    default: return right(std::integral_constant<Opd, Opd::Node>());
    }
}

// Operands are read with FloatOf and the result is Extended. Rounding to Single or Currency is a
// separate step, done by FloatNarrow.
template <Op op>
struct FloatBin : Expr {
    ExprP a, b;
    FloatBin(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = &T().Extended; }
    double evalFloat(Exec& x) override {
        const double l = FloatOf(*a, x), r = FloatOf(*b, x);
        if constexpr (op == Op::Add) return l + r;
        else if constexpr (op == Op::Sub) return l - r;
        else if constexpr (op == Op::Mul) return l * r;
        else {
            // A plain C++ division would yield an infinity or a NaN. Here 0/0 raises EInvalidOp
            // and 5/0 raises EZeroDivide. A negative zero compares equal to 0 and is caught too.
            if (r == 0) {
                if (l == 0) Throw(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
                Throw(QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
            }
            return l / r;
        }
    }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Float; out.d = evalFloat(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};

// The comparison is exact, without a tolerance: with Doubles 0.1 + 0.2 does not equal 0.3. If
// either side is a NaN, everything but Ne yields False.
template <Op op>
struct FloatCmp : Expr {
    ExprP a, b;
    FloatCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = &T().Boolean; }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    bool evalBool(Exec& x) override {
        const double l = FloatOf(*a, x), r = FloatOf(*b, x);
        if constexpr (op == Op::Eq) return l == r;
        else if constexpr (op == Op::Ne) return l != r;
        else if constexpr (op == Op::Lt) return l < r;
        else if constexpr (op == Op::Le) return l <= r;
        else if constexpr (op == Op::Gt) return l > r;
        else return l >= r;
    }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};

// A chain A + B + C is kept flat in one node, so one string grows instead of a new one being made
// for each plus. There must be at least one part, since parts[0] is read without a test.
struct StrConcat : Expr {
    std::vector<ExprP> parts;
    StrConcat() { type = &T().String; }
    QString evalStr(Exec& x) override {
        QString s = parts[0]->evalStr(x);
        for (size_t k = 1; k < parts.size(); ++k) {
            // Each append is charged before it is made, so a charge that throws does so before the
            // copy. With parts of 10, 5 and 3 characters the charges are for 15 and then for 3.
            QString p = parts[k]->evalStr(x);
            // The first append copies the first part into a new block.
            x.charge(StringBytes(k == 1 ? s.size() + p.size() : p.size()));
            s += p;
        }
        return s;
    }
    // The text is finished before out is cleared, so parts that read the storage behind out still
    // see its old content.
    void eval(Exec& x, Value& out) override { QString s = evalStr(x); out.clear(); out.tag = VT::Str; out.s = std::move(s); }
    bool isConst() const override { for (auto& p : parts) if (!p->isConst()) return false; return true; }
};

// Ordering compares UTF-16 code units and respects case, without regard to the locale: "Z" (90)
// comes before "a" (97).
template <Op op>
struct StrCmp : Expr {
    ExprP a, b;
    StrCmp(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = &T().Boolean; }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    bool evalBool(Exec& x) override {
        QString l = a->evalStr(x), r = b->evalStr(x);
        if constexpr (op == Op::Eq) return l == r;
        else if constexpr (op == Op::Ne) return l != r;
        else {
            int c = QString::compare(l, r);
            if constexpr (op == Op::Lt) return c < 0;
            else if constexpr (op == Op::Le) return c <= 0;
            else if constexpr (op == Op::Gt) return c > 0;
            else return c >= 0;
        }
    }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};

// Short-circuit evaluation: the right side is skipped when the left one settles the result.
// Scripts can rely on this to guard an index or a nil test, so both sides must not be evaluated up
// front.
struct BoolAndOr : Expr {
    ExprP a, b;
    bool isAnd;
    BoolAndOr(ExprP l, ExprP r, bool andOp) : a(std::move(l)), b(std::move(r)), isAnd(andOp) { type = &T().Boolean; }
    bool evalBool(Exec& x) override { return isAnd ? (BoolOf(*a, x) && BoolOf(*b, x)) : (BoolOf(*a, x) || BoolOf(*b, x)); }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};
// Both sides are needed for the result, so both are evaluated, left and right, in the order the
// C++ compiler chooses.
struct BoolXor : Expr {
    ExprP a, b;
    BoolXor(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = &T().Boolean; }
    bool evalBool(Exec& x) override { return a->evalBool(x) != b->evalBool(x); }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};
struct BoolNot : Expr {
    ExprP a;
    BoolNot(ExprP e) : a(std::move(e)) { type = &T().Boolean; }
    bool evalBool(Exec& x) override { return !BoolOf(*a, x); }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst(); }
};
// One node for the minus and the bitwise `not` of an integer. The result has the operand's own
// type.
struct IntNeg : Expr {
    ExprP a;
    bool isNot;
    IntNeg(ExprP e, bool notOp) : a(std::move(e)), isNot(notOp) { type = a->type; }
    // `not` sets all 64 bits, so it is cut back to the operand's kind. The minus works unsigned,
    // so the smallest Int64 wraps to itself instead of overflowing.
    int64_t evalInt(Exec& x) override { const int64_t v = IntOf(*a, x); return isNot ? TruncInt(type->ik, ~v) : int64_t(0 - uint64_t(v)); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Int; out.i = evalInt(x); }
    bool isConst() const override { return a->isConst(); }
};
struct FloatNeg : Expr {
    ExprP a;
    FloatNeg(ExprP e) : a(std::move(e)) { type = &T().Extended; }
    double evalFloat(Exec& x) override { return -FloatOf(*a, x); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Float; out.d = evalFloat(x); }
    bool isConst() const override { return a->isConst(); }
};

// Operators on Variants, dispatched on the values' tags.
struct VarBin : Expr {
    ExprP a, b;
    // Kept as data, unlike in the typed nodes, where the operator is a template argument.
    Op op;
    // The left operand when it is a Double made a variant (S + V): read as
    // a number, without a variant in between.
    Expr* leftDouble = nullptr;
    // leftDouble points into the ToVariantNode that `a` owns. It stays valid only as long as `a`
    // is not replaced. The shortcut is limited to Add, Sub and Mul; other operators and other left
    // types leave it null.
    VarBin(ExprP l, ExprP r, Op o, Type* t) : a(std::move(l)), b(std::move(r)), op(o)
    {
        type = t;
        if (auto* v = dynamic_cast<ToVariantNode*>(a.get());
            v && v->a->type->kind == TK::Float && v->a->type->fk == FloatKind::Double &&
            (op == Op::Add || op == Op::Sub || op == Op::Mul))
            leftDouble = v->a.get();
    }
    void eval(Exec& x, Value& out) override;
    // l and r are passed in already evaluated, so the operands need not be run a second time here.
    void evalGeneral(Exec& x, Value& l, Value& r, Value& out);
    int64_t evalInt(Exec& x) override { Value v; eval(x, v); return ToInt(v); }
    bool evalBool(Exec& x) override { Value v; eval(x, v); return ToBool(v); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};
struct VarUnary : Expr {
    ExprP a;
    bool isNot;
    VarUnary(ExprP e, bool notOp) : a(std::move(e)), isNot(notOp) { type = &T().Variant; }
    void eval(Exec& x, Value& out) override;
};

// Object identity (=, <> with nil or another object).
struct ObjCmp : Expr {
    ExprP a, b;
    bool eq;
    ObjCmp(ExprP l, ExprP r, bool equal) : a(std::move(l)), b(std::move(r)), eq(equal) { type = &T().Boolean; }
    // Both references are held in l and r while their addresses are compared, so neither object
    // can go away in between. nil is a null pointer: nil = nil is True.
    bool evalBool(Exec& x) override { Value l, r; a->eval(x, l); b->eval(x, r); return (l.o.get() == r.o.get()) == eq; }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
};

// ---------------------------------------------------------------- sets

struct SetCtor : Expr {
    // hi is null for a single element. In [1, 3..5] the first item has just lo and the second has
    // both ends.
    struct Item { ExprP lo, hi; };
    std::vector<Item> items;
    SetCtor(Type* t) { type = t; }
    void eval(Exec& x, Value& out) override;
    bool isConst() const override { for (auto& it : items) if (!it.lo->isConst() || (it.hi && !it.hi->isConst())) return false; return true; }
};
struct SetBin : Expr {
    ExprP a, b;
    Op op;
    SetBin(ExprP l, ExprP r, Op o, Type* t) : a(std::move(l)), b(std::move(r)), op(o) { type = t; }
    void eval(Exec& x, Value& out) override;
    // Reads i, which carries a Boolean or ordinal result; a set itself lives in h and has to be
    // fetched with eval.
    int64_t evalInt(Exec& x) override { Value v; eval(x, v); return v.i; }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};
struct InSet : Expr {
    ExprP a, b;
    InSet(ExprP l, ExprP r) : a(std::move(l)), b(std::move(r)) { type = &T().Boolean; }
    bool evalBool(Exec& x) override {
        int64_t v = a->evalInt(x);
        Value s;
        b->eval(x, s);
        // An empty set may have no storage at all, so a null h means that nothing is in it.
        return s.h && static_cast<SetData&>(*s.h).has(v);
    }
    int64_t evalInt(Exec& x) override { return evalBool(x); }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Bool; out.i = evalBool(x); }
    bool isConst() const override { return a->isConst() && b->isConst(); }
};

// ---------------------------------------------------------------- element access

struct FieldNode : Expr {
    ExprP rec;
    int idx;
    FieldNode(ExprP r, int k, Type* t) : rec(std::move(r)), idx(k) { type = t; }
    // Finds the field inside the record's own storage, so a write through the result changes the
    // record. The record must have its storage: h is dereferenced without a test.
    Value* ref(Exec& x) override {
        Value* r = rec->ref(x);
        return &static_cast<RecordData&>(*r->h).f[size_t(idx)];
    }
    bool addressable() const override { return rec->addressable(); }
    // A record that lives in a variable is read in place. One that a function returns is evaluated
    // into tmp, and the reference then points into tmp, so the caller must keep tmp alive while
    // using it.
    Value& get(Exec& x, Value& tmp) {
        if (rec->addressable()) return *ref(x);
        rec->eval(x, tmp);
        return static_cast<RecordData&>(*tmp.h).f[size_t(idx)];
    }
    void eval(Exec& x, Value& out) override { Value t; CopyInto(type, get(x, t), out); }
    // The test is made here as well as in get so that the usual case does not construct and
    // destroy a temporary Value.
    int64_t evalInt(Exec& x) override { if (rec->addressable()) return ref(x)->i; Value t; return get(x, t).i; }
    double evalFloat(Exec& x) override { if (rec->addressable()) return ref(x)->d; Value t; return get(x, t).d; }
    QString evalStr(Exec& x) override { if (rec->addressable()) return ref(x)->s; Value t; return get(x, t).s; }
};

struct IndexNode : Expr {
    ExprP arr, index;
    bool isDyn;
    IndexNode(ExprP a, ExprP i, Type* t, bool dyn) : arr(std::move(a)), index(std::move(i)), isDyn(dyn) { type = t; }
    // Translates a script index into a position from the array's lower bound: with lo = 5, index 7
    // is element 2. An index outside the bounds raises ERangeError with the index as the script
    // wrote it.
    Value& at(Value& a, int64_t k) {
        // An array without storage has no elements, so every index is out of range.
        if (!a.h) Throw(QStringLiteral("ERangeError"), QStringLiteral("Out of range (%1)").arg(k));
        auto& d = static_cast<ArrayData&>(*a.h);
        int64_t j = k - d.lo;
        if (j < 0 || j >= int64_t(d.e.size()))
            Throw(QStringLiteral("ERangeError"), QStringLiteral("Out of range (%1)").arg(k));
        return d.e[size_t(j)];
    }
    Value* ref(Exec& x) override { Value* a = RefOf(*arr, x); const int64_t k = IntOf(*index, x); return &at(*a, k); }
    bool addressable() const override { return arr->addressable(); }
    // Same contract as FieldNode::get: for an array that has no address the result points into
    // tmp, which must outlive it.
    Value& get(Exec& x, Value& tmp) {
        if (arr->addressable()) return *ref(x);
        arr->eval(x, tmp);
        return at(tmp, IntOf(*index, x));
    }
    void eval(Exec& x, Value& out) override { Value t; CopyInto(type, get(x, t), out); }
    int64_t evalInt(Exec& x) override { if (arr->addressable()) return ref(x)->i; Value t; return get(x, t).i; }
    double evalFloat(Exec& x) override { if (arr->addressable()) return ref(x)->d; Value t; return get(x, t).d; }
    QString evalStr(Exec& x) override { if (arr->addressable()) return ref(x)->s; Value t; return get(x, t).s; }
};

// S[I] of a string: a Char, 1-based.
struct StrIndex : Expr {
    ExprP str, index;
    StrIndex(ExprP s, ExprP i) : str(std::move(s)), index(std::move(i)) { type = &T().Char; }
    int64_t evalInt(Exec& x) override {
        // The string is fetched before the index is evaluated, so an index function that changes
        // the variable does not alter the text being read.
        QString s = str->evalStr(x);
        int64_t k = index->evalInt(x);
        // Valid positions run from 1 to the length, so an empty string has none. S[1] is at(0) in
        // the QString.
        if (k < 1 || k > s.size()) Throw(QStringLiteral("ERangeError"), QStringLiteral("Out of string range"));
        return s.at(qsizetype(k - 1)).unicode();
    }
    void eval(Exec& x, Value& out) override { out.clear(); out.tag = VT::Int; out.i = evalInt(x); }
};

// V[I] of a variant array.
struct VarIndex : Expr {
    ExprP var, index;
    VarIndex(ExprP v, ExprP i) : var(std::move(v)), index(std::move(i)) { type = &T().Variant; }
    Value* ref(Exec& x) override;
    bool addressable() const override { return var->addressable(); }
    void eval(Exec& x, Value& out) override;
};

// ---------------------------------------------------------------- stack checks

// Checks the machine stack before evaluating its subexpression. The compiler
// puts one every few levels into deeply nested and long expressions, so their
// recursive evaluation is checked without a cost for ordinary ones.
struct StackProbe : Expr {
    ExprP a;
    // The leaf mark of `a` is not taken over, so an operation on a probed operand calls the probe
    // and cannot read past it in place.
    explicit StackProbe(ExprP e) : a(std::move(e)) { type = a->type; pos = a->pos; }
    // Each way of reading is passed on in its own form, so a probe costs a check but no conversion
    // through a Value.
    void eval(Exec& x, Value& out) override { x.checkStack(); a->eval(x, out); }
    int64_t evalInt(Exec& x) override { x.checkStack(); return a->evalInt(x); }
    double evalFloat(Exec& x) override { x.checkStack(); return a->evalFloat(x); }
    bool evalBool(Exec& x) override { x.checkStack(); return a->evalBool(x); }
    QString evalStr(Exec& x) override { x.checkStack(); return a->evalStr(x); }
    Value* ref(Exec& x) override { x.checkStack(); return a->ref(x); }
    bool addressable() const override { return a->addressable(); }
};

// The same for deeply nested statements.
struct StmtProbe : Stmt {
    StmtP s;
    // Takes over the position, so the wrapper reports the same place in the source as the
    // statement it holds.
    explicit StmtProbe(StmtP st) : s(std::move(st)) { pos = s->pos; }
    void exec(Exec& x) override { x.checkStack(); s->exec(x); }
};

// ---------------------------------------------------------------- calls

struct CallUser : Expr {
    Routine* r;
    std::vector<ExprP> args;
    int callerLevel;
    // A procedure has no result type and gets Void. The typed reads further down index the result
    // slot and are meant for functions alone.
    CallUser(Routine* rt, int level) : r(rt), callerLevel(level) { type = rt->result ? rt->result : &T().Void; }

    // What a call does, read from the routine once (on the first call: a
    // recursive call is compiled before its routine is complete), so that a
    // call reads one compact table instead of the routine's descriptions.
    struct Plan {
        // One entry per parameter, in slot order. arg is borrowed from args, so args must not
        // change once the plan has been made.
        struct Param {
            Routine::SlotInit init;
            IntKind ik;
            Expr* arg;
        };
        std::vector<Param> params;
        std::vector<VT> localTags;  // every local a number or a Boolean: its tag (value 0)
        bool scalarLocals = false;
        bool int32Params = false;   // every parameter an Integer passed by value
        bool scalarOnly = false;
        int n = 0;
        int level = 0;
        // Stays -1 until makePlan copies the routine's slot.
        int resultSlot = -1;
        Stmt* body = nullptr;
    };
    Plan plan;
    bool planned = false;
    void makePlan()
    {
        // The plan is put together in a local and moved over at the end, so if an allocation
        // fails, planned is still false and the next call starts afresh.
        Plan p;
        p.n = r->nvars;
        p.level = r->level;
        p.resultSlot = r->resultSlot;
        p.scalarOnly = r->scalarOnly;
        p.body = r->body.get();
        const size_t np = r->params.size();
        // Starts as true and is cleared by the first parameter that is not a plain Int32, so a
        // routine without parameters also takes the short loop, which then does nothing.
        p.int32Params = true;
        for (size_t k = 0; k < np; ++k) {
            p.params.push_back({r->init[k], r->params[k].type->ik, args[k].get()});
            p.int32Params = p.int32Params && r->init[k] == Routine::InitInt && r->params[k].type->ik == IntKind::Int32;
        }
        // The locals follow the parameters in the slots, so the scan starts at np. It stops at the
        // first local that is no scalar; the tags gathered so far are then ignored, because
        // scalarLocals is false.
        p.scalarLocals = true;
        for (int k = int(np); k < p.n && p.scalarLocals; ++k) {
            switch (r->init[size_t(k)]) {
            case Routine::InitInt: p.localTags.push_back(VT::Int); break;
            case Routine::InitBool: p.localTags.push_back(VT::Bool); break;
            case Routine::InitFloat: p.localTags.push_back(VT::Float); break;
            default: p.scalarLocals = false; break;
            }
        }
        plan = std::move(p);
        planned = true;
    }

    // Runs the routine; `take` reads the frame (the result slot) before it is released.
    template <class Take>
    [[gnu::always_inline]] inline auto invoke(Exec& x, Take&& take) -> decltype(take(static_cast<Value*>(nullptr)))
    {
        // These checks come before anything is changed, so throwing here needs no clean-up.
        if (x.depth >= x.maxDepth) ThrowStackOverflow();
        x.checkStack();
        x.step();
        if (!planned) makePlan();
        // A reference is enough even under recursion: planned is already true, so a nested call of
        // this node will not rebuild the plan.
        const Plan& p = plan;
        const int n = p.n;
        // Slots are reserved before the arguments are evaluated. Calls inside the arguments push
        // above them and pop again, which keeps the stack in order.
        Value* vars = x.stack.push(n);
        Frame* saved = x.frame;
        const SrcPos* savedPos = x.pos;
        ++x.depth;
        // From here on slots are reserved and depth is raised, so an exception from an argument,
        // an initial value or the body has to undo both.
        try {
            const int np = int(p.params.size());
            if (p.int32Params) {
                Value* s = vars;
                for (const Plan::Param& a : p.params) {
                    s->tag = VT::Int;
                    // The cast does the narrowing of an Int32 parameter without a call: 4294967297
                    // arrives as 1.
                    s->i = int32_t(a.arg->evalInt(x));
                    ++s;
                }
            } else for (int k = 0; k < np; ++k) {
                // While the arguments are evaluated x.frame is still the caller's, so their
                // variables are looked up there. Switching frames earlier would make them read the
                // new routine's slots.
                Value& s = vars[k];
                const Plan::Param& a = p.params[size_t(k)];
                switch (a.init) {
                // The address of the caller's variable is passed, not its value; LocalRefLoc
                // follows it inside the routine. The argument must therefore be addressable.
                case Routine::InitRef: s.tag = VT::Ref; s.p = a.arg->ref(x); break;
                // The value is cut to the parameter's kind here, because an integer expression can
                // hold more bits than its type.
                case Routine::InitInt: s.tag = VT::Int; s.i = TruncInt(a.ik, a.arg->evalInt(x)); break;
                case Routine::InitBool: s.tag = VT::Bool; s.i = a.arg->evalBool(x); break;
                case Routine::InitFloat: s.tag = VT::Float; s.d = a.arg->evalFloat(x); break;
                case Routine::InitStr: s.tag = VT::Str; s.s = a.arg->evalStr(x); break;
                default: a.arg->eval(x, s); break;
                }
            }
            if (p.scalarLocals) {
                // Zero in every scalar kind is the same bits.
                Value* v = vars + np;
                for (const VT tag : p.localTags) {
                    v->tag = tag;
                    v->i = 0;
                    ++v;
                }
            } else {
                for (int k = np; k < n; ++k) {
                    switch (r->init[size_t(k)]) {
                    case Routine::InitInt: vars[k].tag = VT::Int; vars[k].i = 0; break;
                    case Routine::InitBool: vars[k].tag = VT::Bool; vars[k].i = 0; break;
                    case Routine::InitFloat: vars[k].tag = VT::Float; vars[k].d = 0; break;
                    default: InitValue(r->vars[size_t(k)].type, vars[k]); break;
                    }
                }
            }
            // The frame lives on the C++ stack and is linked in only for the time of the body;
            // nothing may keep its address afterwards.
            Frame f;
            f.vars = vars;
            f.level = p.level;
            // A nested routine needs the frame of the routine that encloses it, which need not be
            // its caller. The walk skips frames at its own level or deeper: when a level 2 routine
            // calls itself, the new frame links to the level 1 frame, so both calls share the same
            // outer variables.
            if (p.level > 1) {
                Frame* up = x.frame;
                while (up && up->level > p.level - 1) up = up->up;
                f.up = up;
            }
            // The switch happens after all slots are filled, as the last step before the body.
            x.frame = &f;
            p.body->exec(x);
        } catch (...) {
            // The position is deliberately not put back here: x.pos still names the statement that
            // failed.
            x.frame = saved;
            --x.depth;
            x.stack.pop(vars, n, false);
            throw;
        }
        // An Exit in the body ends up here. Clearing the flow makes it end this routine alone;
        // left set, it would stop the caller's statements as well.
        x.flow = Flow::None;
        x.frame = saved;
        // The body has moved the position on. Putting it back lets a later error in the calling
        // statement name the right place.
        x.pos = savedPos;
        --x.depth;
        // The result is taken out before pop gives the slots back, and it is returned by value, so
        // nothing refers to the released slots.
        auto res = take(vars);
        x.stack.pop(vars, n, p.scalarOnly);
        return res;
    }
    void call(Exec& x, Value* out);
    void eval(Exec& x, Value& out) override { call(x, &out); }
    // Each typed read takes the one field its result type uses, so no Value is built for the
    // result.
    int64_t evalInt(Exec& x) override { return invoke(x, [this](Value* v) { return v[plan.resultSlot].i; }); }
    double evalFloat(Exec& x) override { return invoke(x, [this](Value* v) { return v[plan.resultSlot].d; }); }
    bool evalBool(Exec& x) override { return invoke(x, [this](Value* v) { return v[plan.resultSlot].i != 0; }); }
    // The slot is about to be released, so its string is moved out instead of shared.
    QString evalStr(Exec& x) override { return invoke(x, [this](Value* v) { return std::move(v[plan.resultSlot].s); }); }
};

using BuiltinFn = void (*)(Exec& x, Value* a, int n, Value& out);
// The function reports its result through out, and the typed reads pick a field from it without
// converting, so it has to fill the field that fits the node's type.
struct CallBuiltin : Expr {
    BuiltinFn fn;
    std::vector<ExprP> args;
    std::vector<bool> byRef;
    CallBuiltin(BuiltinFn f, Type* t) : fn(f) { type = t; }
    void eval(Exec& x, Value& out) override;
    int64_t evalInt(Exec& x) override { Value v; eval(x, v); return v.i; }
    // An integer result is accepted where a float is wanted: a tag of Int or Int64 is read from i
    // and converted, anything else from d.
    double evalFloat(Exec& x) override { Value v; eval(x, v); return v.tag == VT::Int || v.tag == VT::Int64 ? double(v.i) : v.d; }
    bool evalBool(Exec& x) override { Value v; eval(x, v); return v.i != 0; }
    QString evalStr(Exec& x) override { Value v; eval(x, v); return std::move(v.s); }
};

// Arguments converted for a host call.
struct HostArg {
    ExprP e;
    Type* type;
    bool byRef;
};

// The argument values of a host call, kept by its node from one call to the
// next, so that a call allocates nothing once the first has sized them and
// constant arguments are converted once. A call made while the node's own
// storage is in use (the host calling back into the script, which reaches
// the same node) takes storage of its own.
struct HostCallStorage {
    QVariantList values;            // one per argument
    std::vector<QVariant> constants;  // per argument: its value when it is a constant
    std::vector<uint8_t> isConstant;
    std::vector<Value*> refs;       // storage of the var arguments
    bool allConstant = false;
    bool prepared = false;
    // Guards against reuse during a nested call of the same node, which would otherwise overwrite
    // the arguments of the call still running.
    bool inUse = false;
};
// The storage a call of a node uses for its time.
class HostArgs {
public:
    // A call without arguments uses nothing (its empty list is shared).
    HostArgs(Exec& x, std::vector<HostArg>& args, HostCallStorage& own) : s_(&own), own_(nullptr)
    {
        // Without arguments neither own_ nor extra_ is set, so the destructor has nothing to
        // release. If take throws, C++ does not run this destructor, so take has to undo what it
        // has claimed.
        if (!args.empty())
            take(x, args, own);
    }
    ~HostArgs()
    {
        if (own_ || extra_)
            release();
    }
    // Hands out the list by reference, so what the host changes in it is what writeBack sees
    // later.
    QVariantList& values() { return s_->values; }
    // Var arguments take the values the host left in them.
    void writeBack(std::vector<HostArg>& args)
    {
        if (!s_->refs.empty())
            writeRefs(args);
    }

private:
    void take(Exec& x, std::vector<HostArg>& args, HostCallStorage& own);
    void fill(Exec& x, std::vector<HostArg>& args);
    void writeRefs(std::vector<HostArg>& args);
    void release();
    // Points to the storage in use; own_ and extra_ record what must be released.
    HostCallStorage* s_;
    HostCallStorage* own_;
    std::unique_ptr<HostCallStorage> extra_;
};

// The object a member is called on, read where the variable holds it. The
// object must outlast the call even if the call makes the script assign the
// variable: when nothing but the variable holds it, a reference is taken
// for the call; when the host holds it as well, the host keeps it.
class HostTarget {
public:
    HostTarget(Exec& x, Expr& obj);
    ScriptHostObject* operator->() const { return p_; }
    // Test this before using ->, which returns the pointer unchecked.
    explicit operator bool() const { return p_ != nullptr; }

private:
    // Holds a reference only in the case described above, so a null hold_ does not mean that there
    // is no object.
    ScriptObjectRef hold_;
    ScriptHostObject* p_ = nullptr;
};

struct MethodCall : Expr {
    ExprP obj;       // nullptr for a class method / constructor
    const ScriptClass* cls = nullptr;
    const ScriptFunction* fn = nullptr;  // a host routine instead of a method
    const ScriptMethod* m;
    std::vector<HostArg> args;
    // Belongs to the node, so each place of call in the script keeps its own argument list and
    // converted constants.
    HostCallStorage storage;
    MethodCall(ExprP o, const ScriptMethod* method, Type* t) : obj(std::move(o)), m(method) { type = t; }
    void eval(Exec& x, Value& out) override;
    void callWithoutObject(Exec& x, Value& out);
    // Reads i directly, which suits a method whose result is a Boolean; the value is not converted
    // from other kinds.
    bool evalBool(Exec& x) override { Value v; eval(x, v); return v.i != 0; }
};

// Free, Destroy, ClassName on any object.
struct ObjIntrinsic : Expr {
    enum Kind { Free, ClassName } kind;
    ExprP obj;
    // ClassName yields a String; the other kind yields nothing and is typed Void.
    ObjIntrinsic(ExprP o, Kind k) : kind(k), obj(std::move(o)) { type = k == ClassName ? &T().String : &T().Void; }
    void eval(Exec& x, Value& out) override;
};

struct PropGet : Expr {
    ExprP obj;
    const ScriptProperty* p;
    std::vector<HostArg> index;
    HostCallStorage storage;
    PropGet(ExprP o, const ScriptProperty* prop, Type* t) : obj(std::move(o)), p(prop) { type = t; }
    void eval(Exec& x, Value& out) override;
    // A float or ordinal property that is not indexed is asked for its
    // value without a QVariant first (ScriptHostObject::getFloat, getOrdinal),
    // whichever way it is read.
    double evalFloat(Exec& x) override;
    int64_t evalInt(Exec& x) override;
    // Goes through evalInt so that a Boolean property also gets the direct way of reading.
    bool evalBool(Exec& x) override { return evalInt(x) != 0; }
    void read(Exec& x, HostTarget& o, Value& out);
    bool readFloat(Exec& x, HostTarget& o, double& d);
    bool readOrdinal(Exec& x, HostTarget& o, int64_t& n);
};

struct IsNode : Expr {
    ExprP obj;
    QString cls;
    // Chooses between `is` and `as`. The constructor is given the matching result type, because
    // one yields a Boolean and the other an object.
    bool isAs;
    IsNode(ExprP o, const QString& c, bool as, Type* t) : obj(std::move(o)), cls(c), isAs(as) { type = t; }
    void eval(Exec& x, Value& out) override;
    bool evalBool(Exec& x) override { Value v; eval(x, v); return v.i != 0; }
};

// array of const / open array arguments: [a, b, c].
struct ArrayCtor : Expr {
    std::vector<ExprP> items;   // already converted to the element type
    ArrayCtor(Type* t) { type = t; }
    void eval(Exec& x, Value& out) override;
};

// A temporary slot holding a with-target.
struct WithTemp : Expr {
    int idx;
    WithTemp(Type* t, int k) : idx(k) { type = t; }
    void eval(Exec& x, Value& out) override { CopyInto(type, x.frame->vars[idx], out); }
    // The slot holds either a reference to the target's own storage or the target's value itself.
    // Following the reference makes assignments inside the with body reach the original variable.
    Value* ref(Exec& x) override { Value& v = x.frame->vars[idx]; return v.tag == VT::Ref ? v.p : &v; }
    bool addressable() const override { return true; }
    // The typed reads go through ref, so they work for both kinds of slot content.
    int64_t evalInt(Exec& x) override { return ref(x)->i; }
    double evalFloat(Exec& x) override { return ref(x)->d; }
    QString evalStr(Exec& x) override { return ref(x)->s; }
};

// ---------------------------------------------------------------- statements

struct Block : Stmt {
    std::vector<StmtP> list;
    void exec(Exec& x) override {
        for (auto& s : list) {
            s->exec(x);
            // A pending Break, Continue or Exit ends the list at once. The flow stays set, because
            // the enclosing loop or call has to see and clear it.
            if (x.flow != Flow::None) return;
        }
    }
};
struct ExprStmt : Stmt {
    ExprP e;
    // The position is recorded before the evaluation, so that an error inside it names this
    // statement. The result in v is dropped at the end.
    void exec(Exec& x) override { x.pos = &pos; Value v; e->eval(x, v); }
};
// An ordinal value into a variable, both read and written as their modes
// say (T: Node, Local or Global).
template <Opd T, Opd V>
struct AssignInt : Stmt {
    ExprP target, value;
    int64_t atT, atV;
    IntKind ik;
    AssignInt(ExprP t, ExprP v, IntKind k)
        : target(std::move(t)), value(std::move(v)), atT(OperandAt(*target)), atV(OperandAt(*value)), ik(k)
    {
    }
    void exec(Exec& x) override {
        x.pos = &pos;
        // The value comes first and the target's address second. Evaluating the value can run
        // script code that moves the target's storage, for instance by resizing an array, and an
        // address taken earlier would then be stale.
        const int64_t v = ReadInt<V>(*value, atV, x);
        // Writes i alone; the slot's tag was set when it was initialized and stays as it is.
        RefAt<T>(*target, atT, x)->i = TruncInt(ik, v);
    }
};
struct AssignFloat : Stmt {
    ExprP target, value;
    void exec(Exec& x) override { x.pos = &pos; const double v = FloatOf(*value, x); RefOf(*target, x)->d = v; }
};
struct AssignStr : Stmt {
    ExprP target, value;
    // The new text is complete before the target is touched, so S may appear in its own value, and
    // an exception leaves the old text in place.
    void exec(Exec& x) override { x.pos = &pos; QString v = value->evalStr(x); target->ref(x)->s = std::move(v); }
};
// S := S + ... appends in place.
struct AppendStr : Stmt {
    ExprP target;
    // The parts after the leading S; at least one is needed.
    std::vector<ExprP> parts;
    void exec(Exec& x) override {
        x.pos = &pos;
        // The tail is built apart, before S changes, so a part that reads S still sees the old
        // text: with S = "ab", S := S + "c" + S builds "cab" and ends as "abcab".
        QString v = parts[0]->evalStr(x);
        for (size_t k = 1; k < parts.size(); ++k) {
            QString p = parts[k]->evalStr(x);
            x.charge(StringBytes(p.size()));
            v += p;
        }
        // What is charged depends on whether the block must grow. With 10 characters in S, 5 to
        // add and a capacity of 12, the charge is for 15; with a capacity of 20 it is for 5.
        QString& s = target->ref(x)->s;
        // Beyond its block the string moves to a new one of the whole length.
        x.charge(StringBytes(s.size() + v.size() > s.capacity() ? s.size() + v.size() : v.size()));
        s += v;
    }
};
struct AssignAny : Stmt {
    ExprP target, value;
    void exec(Exec& x) override {
        x.pos = &pos;
        // A temporary takes the value first, so the value may refer to the target, and a failing
        // evaluation leaves the target unchanged. Its contents are then moved, not copied.
        Value v;
        value->eval(x, v);
        Value* t = target->ref(x);
        Type* ty = target->type;
        if (ty->valueSemantics()) { t->tag = v.tag; t->h = std::move(v.h); }
        else { t->i = v.i; t->tag = v.tag; t->s = std::move(v.s); t->h = std::move(v.h); t->o = std::move(v.o); }
    }
};
struct AssignExtern : Stmt {
    // Held as ExternNode and not as a general expression, since assign is declared on that type.
    std::unique_ptr<ExternNode> target;
    ExprP value;
    void exec(Exec& x) override { x.pos = &pos; Value v; value->eval(x, v); target->assign(x, v); }
};
struct AssignProp : Stmt {
    ExprP obj;
    const ScriptProperty* p;
    Type* ptype;
    std::vector<HostArg> index;
    // Keeps the index arguments between runs of this statement, as MethodCall does for its
    // arguments.
    HostCallStorage storage;
    ExprP value;
    void exec(Exec& x) override;
};
struct AssignStrChar : Stmt {
    ExprP str, index, value;
    void exec(Exec& x) override {
        x.pos = &pos;
        // The order is value, index, string: the address is taken last, after any script code in
        // the other two has run.
        int64_t c = value->evalInt(x);
        int64_t k = index->evalInt(x);
        Value* s = str->ref(x);
        // Only an existing character can be replaced; position length + 1 is refused, so this
        // never extends the string.
        if (k < 1 || k > s->s.size()) Throw(QStringLiteral("ERangeError"), QStringLiteral("Out of string range"));
        // Access through a non-const QString detaches it first, so other strings that share the
        // same block keep their text.
        s->s[qsizetype(k - 1)] = QChar(char16_t(c));
    }
};
struct IfStmt : Stmt {
    ExprP cond;
    StmtP then, els;
    void exec(Exec& x) override {
        x.pos = &pos;
        // Either branch may be null for an empty statement. A flow set inside a branch simply
        // stays set for the statement around this one.
        if (BoolOf(*cond, x)) { if (then) then->exec(x); }
        else if (els) els->exec(x);
    }
};
struct WhileStmt : Stmt {
    ExprP cond;
    StmtP body;
    void exec(Exec& x) override {
        for (;;) {
            // Set again on each pass, because the body has moved the position and an error in the
            // condition should name the loop.
            x.pos = &pos;
            if (!BoolOf(*cond, x)) break;
            // Counted for every pass, even with an empty body, so a loop that does nothing is
            // still noticed by step.
            x.step();
            if (body) {
                body->exec(x);
                if (x.flow != Flow::None) {
                    // The innermost loop consumes Break and Continue by resetting the flow. Any
                    // other flow, such as Exit, is left set and ends the loop through the return
                    // below.
                    if (x.flow == Flow::Break) { x.flow = Flow::None; break; }
                    if (x.flow == Flow::Continue) { x.flow = Flow::None; continue; }
                    return;
                }
            }
        }
    }
};
// The body runs before the first test, so it is executed at least once. Unlike the other loops,
// this one needs a body that is not null.
struct RepeatStmt : Stmt {
    ExprP cond;
    StmtP body;
    void exec(Exec& x) override {
        for (;;) {
            x.step();
            body->exec(x);
            if (x.flow != Flow::None) {
                if (x.flow == Flow::Break) { x.flow = Flow::None; break; }
                // Continue goes on to the condition below, not back to the start, so a repeat loop
                // can still end on that pass.
                if (x.flow == Flow::Continue) x.flow = Flow::None;
                else return;
            }
            x.pos = &pos;
            if (BoolOf(*cond, x)) break;
        }
    }
};
struct ForStmt : Stmt {
    ExprP var, from, to;
    bool down = false;
    IntKind ik = IntKind::Int64;
    StmtP body;
    void exec(Exec& x) override {
        x.pos = &pos;
        // Both bounds are evaluated once, before the first pass; changing them in the body does
        // not alter the number of passes.
        const int64_t a = IntOf(*from, x), b = IntOf(*to, x);
        // An empty range such as 5 to 3 never enters run, so the loop variable keeps its former
        // value. run relies on this test, because it checks the end only after a pass.
        if (down) {
            if (a >= b) run<true>(x, a, b);
        } else if (a <= b) {
            run<false>(x, a, b);
        }
    }
    // The direction is a template argument, so it is decided once and not on every pass.
    template <bool Down>
    void run(Exec& x, int64_t a, int64_t b) {
        // A plain variable keeps its place for the whole loop.
        Value* const fixed = var->leaf == Expr::Leaf::Local || var->leaf == Expr::Leaf::Global ? RefOf(*var, x) : nullptr;
        // The count is kept in v, apart from the script's variable, which is written anew on each
        // pass. An assignment to it in the body therefore does not change how often the loop runs.
        for (int64_t v = a;; Down ? --v : ++v) {
            (fixed ? fixed : var->ref(x))->i = v;
            x.step();
            if (body) {
                body->exec(x);
                if (x.flow != Flow::None) {
                    if (x.flow == Flow::Break) { x.flow = Flow::None; break; }
                    // Falls through to the end test on purpose: a C++ continue here would skip it
                    // and let the last pass run on beyond b.
                    if (x.flow == Flow::Continue) x.flow = Flow::None;
                    else return;
                }
            }
            // Testing for equality after the pass, instead of v <= b before it, keeps v from being
            // counted past the largest Int64 when b is that value. From 3 to 5 runs with 3, 4 and
            // 5 and leaves the variable at 5.
            if (v == b) break;
        }
    }
};
struct CaseStmt : Stmt {
    ExprP sel;
    bool isString = false;
    // Ranges include both ends, so a single label is a range whose ends are equal. A branch uses
    // ranges or strs, depending on isString; body may be null.
    struct Branch { std::vector<std::pair<int64_t, int64_t>> ranges; std::vector<QString> strs; StmtP body; };
    std::vector<Branch> branches;
    StmtP els;
    void exec(Exec& x) override {
        x.pos = &pos;
        if (isString) {
            // The selector is evaluated once. Branches are tried in order and the first match
            // wins; strings must match exactly, case included.
            QString v = sel->evalStr(x);
            for (auto& b : branches)
                for (auto& s : b.strs)
                    if (s == v) { if (b.body) b.body->exec(x); return; }
        } else {
            // A match returns even when its branch is empty, so an empty branch does not fall
            // through to the else part.
            int64_t v = sel->evalInt(x);
            for (auto& b : branches)
                for (auto& r : b.ranges)
                    if (v >= r.first && v <= r.second) { if (b.body) b.body->exec(x); return; }
        }
        if (els) els->exec(x);
    }
};
// Only sets the flag and returns. The jump itself comes about because Block stops, loops clear
// Break and Continue, and CallUser::invoke clears what is left.
struct FlowStmt : Stmt {
    Flow f;
    explicit FlowStmt(Flow fl) : f(fl) {}
    void exec(Exec& x) override { x.flow = f; }
};
struct TryFinally : Stmt {
    StmtP body, fin;
    void exec(Exec& x) override;
};
struct TryExcept : Stmt {
    StmtP body;
    // A slot of -1, the default, means that the handler names no variable for the exception.
    struct Handler { QString cls; int slot = -1; StmtP body; };
    std::vector<Handler> handlers;
    StmtP els;        // the else part (or the whole except part without handlers)
    bool hasOn = false;
    void exec(Exec& x) override;
};
struct RaiseStmt : Stmt {
    ExprP obj;  // nullptr: re-raise
    void exec(Exec& x) override;
};
struct WithStmt : Stmt {
    // The slot numbers are those that WithTemp nodes in the body read, so the targets have to be
    // stored before the body runs.
    std::vector<std::pair<ExprP, int>> targets;  // expression, temp slot
    StmtP body;
    void exec(Exec& x) override;
};

// The script-visible exception object.
class ScriptExceptionObject : public ScriptHostObject {
public:
    // The class name is data, so this one C++ class can stand for any exception class a script
    // names.
    ScriptExceptionObject(QString cls, QString message) : cls_(std::move(cls)), message_(std::move(message)) {}
    QString className() const override { return cls_; }
    bool getProperty(const ScriptProperty& property, const QVariantList& index, QVariant& value) override;
    bool setProperty(const ScriptProperty& property, const QVariantList& index, const QVariant& value) override;
    QString cls_, message_;
};

// Built-in routines, looked up by the compiler.
struct BuiltinDef {
    // A plain pointer that the table does not own; it must refer to text that lives as long as the
    // table, such as a literal.
    const char* signature;
    BuiltinFn fn;
};
const std::vector<BuiltinDef>& Builtins();
// Write/WriteLn and Read/ReadLn: a[0] the file (or nil), a[1] new line, then (value, type) pairs.
void BuiltinTextWrite(Exec& x, Value* a, int n, Value& out);
// Two values make n = 6: the file, the new line flag and two pairs of value and type.
void BuiltinTextRead(Exec& x, Value* a, int n, Value& out);
ScriptMethod ParseSignature(const QString& signature);

// Thrown by the compiler.
struct CompileError {
    QString message;
    int line, col;
};

}  // namespace script
