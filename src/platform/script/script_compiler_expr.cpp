// Expressions and designators: operators, factors, constructors, member and
// call selection, arguments and typed constants.
#include "platform/script/script_compiler_internal.h"

namespace script::compiler {

// ---------------------------------------------------------------- expressions

ExprP Compiler::probe(ExprP e)
{
    if (e->isConst() || dynamic_cast<StrConcat*>(e.get())) return e;  // constants and flat concatenations do not recurse
    // Constants must stay bare so that isConst still sees them. A StrConcat must stay bare too:
    // binaryRaw finds it with a dynamic_cast, and a wrapper would hide it, so further parts would
    // nest instead of joining its flat list.
    return std::make_unique<StackProbe>(std::move(e));
}

// One more operator or selector on top of `l`, the `n`-th of its chain.
void Compiler::chainStep(int& n, ExprP& l)
{
    // A chain such as a + b + c is built by a loop, so the parser does not recurse for it, yet the
    // tree gets one level deeper on the left with each operator. Two counters cover this:
    // chainOps_ limits the total, and the caller's `n` puts a probe on each kProbeEvery-th level
    // of one chain.
    if (++chainOps_ > kMaxChainOps) error(QStringLiteral("Expression or statement nested too deeply"));
    if (++n % kProbeEvery == 0) l = probe(std::move(l));
}

// Entry point for a complete expression. `expected` is a hint that travels down to the first
// factor, where it decides how a `[` is read. It is not a check: the result may have another type,
// and callers that need a certain type coerce it themselves.
ExprP Compiler::parseExpr(Type* expected)
{
    DepthGuard dg(*this);
    ExprRoot root(*this);
    return nestProbe(parseRelation(expected));
}

// Lowest precedence level: comparisons, IN and IS, grouped from the left. AND and OR bind tighter
// than comparisons, so with integers `a > 0 and b > 0` reads as (a > (0 and b)) > 0. That compares
// a Boolean with an Integer and ends in "Type mismatch"; the script has to write brackets.
ExprP Compiler::parseRelation(Type* expected)
{
    // Taken once, before the first operand, so errors and node positions of a whole chain refer to
    // its start and not to the operator.
    SrcPos at = here();
    ExprP l = parseSimple(expected);
    int n = 0;
    for (;;) {
        Op op;
        if (is("=")) op = Op::Eq;
        else if (is("<>")) op = Op::Ne;
        else if (is("<")) op = Op::Lt;
        else if (is("<=")) op = Op::Le;
        else if (is(">")) op = Op::Gt;
        else if (is(">=")) op = Op::Ge;
        else if (is("IN")) {
            ++p_;
            ExprP r = parseSimple(nullptr);
            if (r->type->kind != TK::Set) errorAt(at, QStringLiteral("Set type required"));
            // A Variant has no ordinal type while compiling, so it is converted to Integer first;
            // the ordinal check below would otherwise reject it.
            if (l->type->kind == TK::Variant) l = coerce(std::move(l), &T().Integer, at);
            if (!l->type->isOrdinal()) errorAt(at, QStringLiteral("Ordinal type required"));
            l = fold(std::make_unique<InSet>(std::move(l), std::move(r)));
            l->pos = at;
            chainStep(n, l);
            continue;
        } else if (is("IS")) {
            ++p_;
            SrcPos w = here();
            QString cn = ident();
            Type* ct = classType(cn);
            if (!ct) errorAt(w, QStringLiteral("Unknown type '%1'").arg(cn));
            if (l->type->kind != TK::Class) errorAt(at, QStringLiteral("Class type required"));
            // IS and AS share this node. With false it tests and yields Boolean; with true, in
            // parseTerm, it casts and takes the class as its type. IS accepts only class operands,
            // while AS accepts a Variant as well.
            l = std::make_unique<IsNode>(std::move(l), ct->cls->name, false, &T().Boolean);
            chainStep(n, l);
            continue;
        } else return l;
        ++p_;
        // A set on the left gives its type to the right operand, so that in `s = []` the empty
        // constructor gets the element type of s instead of none.
        ExprP r = parseSimple(l->type->kind == TK::Set ? l->type : nullptr);
        l = binary(op, std::move(l), std::move(r), at);
        chainStep(n, l);
    }
}

// Middle precedence level: sums, OR and XOR, plus one leading sign. The sign applies to the whole
// first term but not to the rest of the sum: `-2 * 3 + 10` parses the term 2 * 3 = 6, negates it
// to -6, then adds 10 and gives 4.
ExprP Compiler::parseSimple(Type* expected)
{
    SrcPos at = here();
    ExprP l;
    if (is("-") || is("+")) {
        bool neg = is("-");
        ++p_;
        l = parseTerm(expected);
        if (neg) {
            // The flag on IntNeg and VarUnary selects the operation: false is arithmetic minus, as
            // here, and true is NOT, as in parseFactor. A leading plus builds no node and only has
            // its operand type checked.
            if (l->type->kind == TK::Integer) l = fold(std::make_unique<IntNeg>(std::move(l), false));
            else if (l->type->kind == TK::Float) l = fold(std::make_unique<FloatNeg>(std::move(l)));
            else if (l->type->kind == TK::Variant) l = std::make_unique<VarUnary>(std::move(l), false);
            else errorAt(at, QStringLiteral("Type mismatch"));
        } else if (!l->type->isNumeric() && l->type->kind != TK::Variant) {
            errorAt(at, QStringLiteral("Type mismatch"));
        }
    } else {
        l = parseTerm(expected);
    }
    int n = 0;
    for (;;) {
        Op op;
        if (is("+")) op = Op::Add;
        else if (is("-")) op = Op::Sub;
        else if (is("OR")) op = Op::Or;
        else if (is("XOR")) op = Op::Xor;
        else return l;
        ++p_;
        ExprP r = parseTerm(l->type->kind == TK::Set ? l->type : nullptr);
        l = binary(op, std::move(l), std::move(r), at);
        chainStep(n, l);
    }
}

// Highest binary level. AND, SHL, SHR and AS sit here beside multiplication, so in `x + y as T`
// the cast applies to y alone.
ExprP Compiler::parseTerm(Type* expected)
{
    SrcPos at = here();
    ExprP l = parseFactor(expected);
    int n = 0;
    for (;;) {
        Op op;
        if (is("*")) op = Op::Mul;
        else if (is("/")) op = Op::Div;
        else if (is("DIV")) op = Op::IDiv;
        else if (is("MOD")) op = Op::Mod;
        else if (is("AND")) op = Op::And;
        else if (is("SHL")) op = Op::Shl;
        else if (is("SHR")) op = Op::Shr;
        else if (is("AS")) {
            ++p_;
            SrcPos w = here();
            QString cn = ident();
            Type* ct = classType(cn);
            if (!ct) errorAt(w, QStringLiteral("Unknown type '%1'").arg(cn));
            if (l->type->kind != TK::Class && l->type->kind != TK::Variant) errorAt(at, QStringLiteral("Class type required"));
            // The static type becomes the named class, so a selector that follows, as in `(x as
            // T).Name`, is looked up in that class and its ancestors.
            l = std::make_unique<IsNode>(std::move(l), ct->cls->name, true, ct);
            chainStep(n, l);
            continue;
        } else return l;
        ++p_;
        ExprP r = parseFactor(l->type->kind == TK::Set ? l->type : nullptr);
        l = binary(op, std::move(l), std::move(r), at);
        chainStep(n, l);
    }
}

// Turns the run-time `op` into a template argument, which gives each comparison its own node
// class. The default branch takes whatever is left as Ge, so callers must test isCmp(op) first.
template <template <Op> class N, class... A>
ExprP Compiler::cmpNode(Op op, A&&... a)
{
    switch (op) {
    case Op::Eq: return std::make_unique<N<Op::Eq>>(std::forward<A>(a)...);
    case Op::Ne: return std::make_unique<N<Op::Ne>>(std::forward<A>(a)...);
    case Op::Lt: return std::make_unique<N<Op::Lt>>(std::forward<A>(a)...);
    case Op::Le: return std::make_unique<N<Op::Le>>(std::forward<A>(a)...);
    case Op::Gt: return std::make_unique<N<Op::Gt>>(std::forward<A>(a)...);
    default: return std::make_unique<N<Op::Ge>>(std::forward<A>(a)...);
    }
}

// Same dispatch for integer arithmetic, with `t` as the result type. Op::Div must not get here,
// because the default branch would build a Shr; binaryRaw sends `/` to the Extended nodes even for
// two integers.
ExprP Compiler::intBin(Op op, ExprP l, ExprP r, Type* t)
{
    switch (op) {
    case Op::Add: return MakeForModes<IntBin, Op::Add>(std::move(l), std::move(r), t);
    case Op::Sub: return MakeForModes<IntBin, Op::Sub>(std::move(l), std::move(r), t);
    case Op::Mul: return MakeForModes<IntBin, Op::Mul>(std::move(l), std::move(r), t);
    case Op::IDiv: return MakeForModes<IntBin, Op::IDiv>(std::move(l), std::move(r), t);
    case Op::Mod: return MakeForModes<IntBin, Op::Mod>(std::move(l), std::move(r), t);
    case Op::And: return MakeForModes<IntBin, Op::And>(std::move(l), std::move(r), t);
    case Op::Or: return MakeForModes<IntBin, Op::Or>(std::move(l), std::move(r), t);
    case Op::Xor: return MakeForModes<IntBin, Op::Xor>(std::move(l), std::move(r), t);
    case Op::Shl: return MakeForModes<IntBin, Op::Shl>(std::move(l), std::move(r), t);
    default: return MakeForModes<IntBin, Op::Shr>(std::move(l), std::move(r), t);
    }
}

// Compares Booleans, characters and enumeration values as well as integers. The operands must
// already have passed the type checks in binaryRaw, since nothing is checked here.
ExprP Compiler::intCmp(Op op, ExprP l, ExprP r)
{
    switch (op) {
    case Op::Eq: return MakeForModes<IntCmp, Op::Eq>(std::move(l), std::move(r), nullptr);
    case Op::Ne: return MakeForModes<IntCmp, Op::Ne>(std::move(l), std::move(r), nullptr);
    case Op::Lt: return MakeForModes<IntCmp, Op::Lt>(std::move(l), std::move(r), nullptr);
    case Op::Le: return MakeForModes<IntCmp, Op::Le>(std::move(l), std::move(r), nullptr);
    case Op::Gt: return MakeForModes<IntCmp, Op::Gt>(std::move(l), std::move(r), nullptr);
    default: return MakeForModes<IntCmp, Op::Ge>(std::move(l), std::move(r), nullptr);
    }
}

// The one place where binary nodes get their position: binaryRaw sets none on any of its return
// paths. The position is set before fold takes the node over.
ExprP Compiler::binary(Op op, ExprP l, ExprP r, const SrcPos& at)
{
    ExprP e = binaryRaw(op, std::move(l), std::move(r), at);
    e->pos = at;
    return fold(std::move(e));
}

// Picks the node for an operator from the operand types. The order of the blocks matters: Variant
// comes first because it combines with nearly every other type, and the plain numeric case comes
// last. Each block either returns a node or raises an error for the types it claims, apart from
// the ordinal comparisons, which leave other operators to the numeric part.
ExprP Compiler::binaryRaw(Op op, ExprP l, ExprP r, const SrcPos& at)
{
    // `a` and `b` keep the operand types as they were parsed. They are read before `l` and `r` are
    // moved or coerced, so later tests on them still describe the source operands.
    Type* a = l->type;
    Type* b = r->type;
    if (a->kind == TK::Void || b->kind == TK::Void) errorAt(at, QStringLiteral("Type mismatch"));
    // Variants.
    if (a->kind == TK::Variant || b->kind == TK::Variant) {
        // One side is a Variant here, so with an object or nil on the left the right side must be
        // that Variant. It is compared by ObjCmp. With the Variant on the left, both sides become
        // Variants and VarBin compares them.
        if ((a->kind == TK::Class || a->kind == TK::Nil) && (b->kind == TK::Class || b->kind == TK::Nil || b->kind == TK::Variant)
            && (op == Op::Eq || op == Op::Ne))
            return std::make_unique<ObjCmp>(std::move(l), coerce(std::move(r), &T().Variant, at), op == Op::Eq);
        l = coerce(std::move(l), &T().Variant, at);
        r = coerce(std::move(r), &T().Variant, at);
        return std::make_unique<VarBin>(std::move(l), std::move(r), op, isCmp(op) ? &T().Boolean : &T().Variant);
    }
    // Objects and nil.
    if (a->kind == TK::Class || a->kind == TK::Nil || b->kind == TK::Class || b->kind == TK::Nil
        || a->kind == TK::Pointer || b->kind == TK::Pointer) {
        // At least one side is an object, nil or pointer, and only equality is defined for these.
        // Two dynamic arrays do not enter this block; they fall through to the numeric check at
        // the end and are rejected there.
        if (op != Op::Eq && op != Op::Ne) errorAt(at, QStringLiteral("Type mismatch"));
        bool okA = a->kind == TK::Class || a->kind == TK::Nil || a->kind == TK::Pointer || a->kind == TK::DynArray;
        bool okB = b->kind == TK::Class || b->kind == TK::Nil || b->kind == TK::Pointer || b->kind == TK::DynArray;
        if (!okA || !okB) errorAt(at, QStringLiteral("Type mismatch"));
        if (a->kind == TK::DynArray || b->kind == TK::DynArray) {
            // arr = nil: the array is empty.
            ExprP arr = a->kind == TK::DynArray ? std::move(l) : std::move(r);
            // The array alone is passed to a small built-in, as nil adds nothing to evaluate. An
            // array without a data block and one with zero elements both count as empty. For `<>`
            // the same call is wrapped in BoolNot.
            auto c = std::make_unique<CallBuiltin>(+[](Exec&, Value* v, int, Value& out) {
                bool empty = !v[0].h || static_cast<ArrayData&>(*v[0].h).e.empty();
                out.clear(); out.tag = VT::Bool; out.i = empty;
            }, &T().Boolean);
            c->args.push_back(std::move(arr));
            c->byRef.push_back(false);
            if (op == Op::Eq) return c;
            return std::make_unique<BoolNot>(std::move(c));
        }
        return std::make_unique<ObjCmp>(std::move(l), std::move(r), op == Op::Eq);
    }
    // Sets.
    if (a->kind == TK::Set || b->kind == TK::Set) {
        if (a->kind != TK::Set || b->kind != TK::Set || !sameType(a, b)) errorAt(at, QStringLiteral("Type mismatch"));
        // An empty constructor `[]` may carry no element type. In `[] + s` the left base is null,
        // so the result takes the type of s.
        Type* rt = a->base ? a : b;
        if (op == Op::Add || op == Op::Sub || op == Op::Mul) return std::make_unique<SetBin>(std::move(l), std::move(r), op, rt);
        // `<=` and `>=` are the inclusion tests of sets. `<` and `>` have no meaning for sets and
        // end in the error below.
        if (op == Op::Eq || op == Op::Ne || op == Op::Le || op == Op::Ge)
            return std::make_unique<SetBin>(std::move(l), std::move(r), op, &T().Boolean);
        errorAt(at, QStringLiteral("Type mismatch"));
    }
    // Strings.
    if ((a->isStringLike() && b->isStringLike()) && (a->kind == TK::String || b->kind == TK::String || op == Op::Add)) {
        l = coerce(std::move(l), &T().String, at);
        r = coerce(std::move(r), &T().String, at);
        if (op == Op::Add) {
            auto c = std::make_unique<StrConcat>();
            // Keeps concatenations flat. For a + b + c the first step makes a node with the parts
            // a, b; the second moves both parts into a new node and appends c, giving three parts
            // at one level. Evaluation depth therefore does not grow with the length of the chain.
            auto take = [&](ExprP e) {
                if (auto* sc = dynamic_cast<StrConcat*>(e.get()))
                    for (auto& part : sc->parts) c->parts.push_back(std::move(part));
                else c->parts.push_back(std::move(e));
            };
            // Left before right, because the order of the parts is the order of the text.
            take(std::move(l));
            take(std::move(r));
            return c;
        }
        if (isCmp(op)) return cmpNode<StrCmp>(op, std::move(l), std::move(r));
        errorAt(at, QStringLiteral("Type mismatch"));
    }
    // Booleans.
    if (a->kind == TK::Boolean && b->kind == TK::Boolean) {
        if (op == Op::And || op == Op::Or) return std::make_unique<BoolAndOr>(std::move(l), std::move(r), op == Op::And);
        if (op == Op::Xor) return std::make_unique<BoolXor>(std::move(l), std::move(r));
        if (isCmp(op)) return intCmp(op, std::move(l), std::move(r));
        errorAt(at, QStringLiteral("Type mismatch"));
    }
    // Ordinals compared with each other.
    if (isCmp(op) && a->isOrdinal() && b->isOrdinal()) {
        // Different ordinal kinds do not mix, so a character cannot be compared with an integer.
        // Two enumeration values must also come from the same enumeration, although both are
        // stored as plain numbers.
        bool ok = (a->kind == b->kind) && (a->kind != TK::Enum || sameType(a, b));
        if (!ok) errorAt(at, QStringLiteral("Type mismatch"));
        return intCmp(op, std::move(l), std::move(r));
    }
    if (!a->isNumeric() || !b->isNumeric()) errorAt(at, QStringLiteral("Type mismatch"));
    bool ints = a->kind == TK::Integer && b->kind == TK::Integer;
    // `/` gives a float even for integers: 7 / 2 is coerced to Extended and yields 3.5, while 7
    // div 2 stays here and yields 3.
    if (ints && op != Op::Div) {
        if (isCmp(op)) return intCmp(op, std::move(l), std::move(r));
        // One Int64 operand is enough to make the result Int64. Any other pair of integer kinds
        // gives Integer, also when both operands are of a smaller kind.
        Type* rt = (a->ik == IntKind::Int64 || b->ik == IntKind::Int64) ? &T().Int64 : &T().Integer;
        return intBin(op, std::move(l), std::move(r), rt);
    }
    // At least one operand is a float by now, unless the operator is `/`, so the operators that
    // work on integers alone are refused before anything is converted.
    if (op == Op::IDiv || op == Op::Mod || op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Shl || op == Op::Shr)
        errorAt(at, QStringLiteral("Type mismatch"));
    l = coerce(std::move(l), &T().Extended, at);
    r = coerce(std::move(r), &T().Extended, at);
    if (isCmp(op)) return cmpNode<FloatCmp>(op, std::move(l), std::move(r));
    switch (op) {
    case Op::Add: return std::make_unique<FloatBin<Op::Add>>(std::move(l), std::move(r));
    case Op::Sub: return std::make_unique<FloatBin<Op::Sub>>(std::move(l), std::move(r));
    case Op::Mul: return std::make_unique<FloatBin<Op::Mul>>(std::move(l), std::move(r));
    default: return std::make_unique<FloatBin<Op::Div>>(std::move(l), std::move(r));
    }
}

// Parses a literal, a bracketed expression, NOT, nil, a `[...]` constructor or a designator. NOT
// binds tighter than any binary operator, so `not a = b` means (not a) = b.
ExprP Compiler::parseFactor(Type* expected)
{
    SrcPos at = here();
    // `t` stays bound to this token while p_ moves on. The cases below advance p_ first and read
    // the token's value afterwards.
    const Token& t = tk();
    ExprP e;
    switch (t.kind) {
    case Token::Int: {
        ++p_;
        // 2147483647 is still an Integer, while 2147483648 becomes Int64 and then widens integer
        // arithmetic it takes part in.
        Type* ty = (t.ival > INT32_MAX || t.ival < INT32_MIN) ? &T().Int64 : &T().Integer;
        e = std::make_unique<ConstNode>(ty, Value::ofInt(t.ival));
        break;
    }
    case Token::Float: ++p_; e = std::make_unique<ConstNode>(&T().Extended, Value::ofFloat(t.fval)); break;
    case Token::Str: {
        ++p_;
        // A literal of exactly one UTF-16 unit has type Char, not String; coerce converts it where
        // a string is wanted. The empty literal and longer ones are strings.
        if (t.text.size() == 1) e = std::make_unique<ConstNode>(&T().Char, Value::ofInt(t.text.at(0).unicode()));
        else e = constStr(t.text);
        break;
    }
    case Token::End: error(QStringLiteral("Unexpected end of file"));
    default: break;
    }
    // Literals return without looking for selectors. `('abc')[1]` can be indexed because the
    // bracket case below calls selectors, but a bare 'abc' cannot.
    if (e) {
        e->pos = at;
        return e;
    }
    if (accept("(")) {
        e = parseExpr(expected);
        expect(")");
        return selectors(std::move(e));
    }
    if (accept("NOT")) {
        // NOT calls parseFactor directly and so bypasses the guard in parseExpr. Without a guard
        // of its own, a long run of `not not not` would recurse without limit.
        DepthGuard dg(*this);
        e = parseFactor(nullptr);
        if (e->type->kind == TK::Boolean) e = std::make_unique<BoolNot>(std::move(e));
        else if (e->type->kind == TK::Integer) e = std::make_unique<IntNeg>(std::move(e), true);
        else if (e->type->kind == TK::Variant) e = std::make_unique<VarUnary>(std::move(e), true);
        else errorAt(at, QStringLiteral("Type mismatch"));
        e->pos = at;
        return nestProbe(fold(std::move(e)));
    }
    if (accept("NIL")) {
        e = std::make_unique<ConstNode>(&T().Nil, [] { Value v; v.tag = VT::Obj; return v; }());
        e->pos = at;
        return e;
    }
    if (accept("@")) error(QStringLiteral("Pointers are not supported"));
    if (is("[")) {
        // The same bracket starts two constructs, and only the expected type tells them apart: an
        // open array parameter makes it an array, anything else a set. This is why parseArgs hands
        // the parameter type to parseExpr.
        if (expected && expected->kind == TK::OpenArray) return parseArrayCtor(expected);
        return parseSetCtor(expected);
    }
    if (t.kind == Token::Ident && !isKeyword(t)) return rvalue(parseDesignator(), at);
    error(QStringLiteral("Expression expected"));
}

// Every item is parsed with the element type as hint and then coerced to it, so all items of the
// array have one type. `[]` gives an array without items.
ExprP Compiler::parseArrayCtor(Type* arrType)
{
    SrcPos at = here();
    expect("[");
    auto a = std::make_unique<ArrayCtor>(arrType);
    if (!is("]")) {
        do {
            SrcPos w = here();
            ExprP item = parseExpr(arrType->base);
            a->items.push_back(coerce(std::move(item), arrType->base, w));
        } while (accept(","));
    }
    expect("]");
    a->pos = at;
    return a;
}

// The element type comes from the expected set or, failing that, from the first item. `[]` without
// an expected set leaves it null. Later items must have the same type, except that integers of
// different kinds may mix.
ExprP Compiler::parseSetCtor(Type* expected)
{
    SrcPos at = here();
    expect("[");
    Type* elem = expected && expected->kind == TK::Set ? expected->base : nullptr;
    std::vector<SetCtor::Item> items;
    if (!is("]")) {
        do {
            SrcPos w = here();
            ExprP lo = parseExpr();
            if (lo->type->kind == TK::Variant) lo = coerce(std::move(lo), &T().Integer, w);
            if (!lo->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
            if (!elem) elem = lo->type;
            else if (!sameType(elem, lo->type) && !(elem->kind == TK::Integer && lo->type->kind == TK::Integer))
                errorAt(w, QStringLiteral("Type mismatch"));
            // Stays null for a single value: `[1, 3..5]` gives the items {1, null} and {3, 5}.
            ExprP hi;
            if (accept("..")) hi = parseExpr();
            items.push_back({std::move(lo), std::move(hi)});
        } while (accept(","));
    }
    expect("]");
    auto s = std::make_unique<SetCtor>(setOf(elem));
    s->items = std::move(items);
    s->pos = at;
    return fold(std::move(s));
}

// ---------------------------------------------------------------- designators

ExprP Compiler::rvalue(Desig d, const SrcPos& at)
{
    switch (d.kind) {
    case Desig::Expr: return std::move(d.e);
    case Desig::Prop: {
        if (d.prop->writeOnly) errorAt(at, QStringLiteral("Cannot read a write-only property"));
        if (!d.prop->indexTypes.isEmpty() && d.index.empty()) errorAt(at, QStringLiteral("Opening bracket ('[') expected"));
        auto g = std::make_unique<PropGet>(std::move(d.e), d.prop, d.propType);
        g->index = std::move(d.index);
        g->pos = at;
        return g;
    }
    case Desig::TypeRef: errorAt(at, QStringLiteral("Expression expected, type found"));
    case Desig::Extern: return std::move(d.e);
    }
    return nullptr;
}

// Tree nodes hold raw pointers to the properties and methods of a class, so the Program shares
// ownership of that class to keep them valid. Only the last entry is compared, so a class may be
// listed more than once, which costs just an extra reference.
void Compiler::keep(const ScriptClass* c)
{
    if (!prog_.usedClasses.empty() && prog_.usedClasses.back().get() == c) return;
    if (auto sp = reg_.findClassShared(c->name); sp.get() == c) prog_.usedClasses.push_back(sp);
}

// Searches the class and then its ancestors by name, so the nearest declaration wins. An ancestor
// that is not registered ends the search, and the limit of 64 steps stops a chain that loops back
// on itself. The class that declares the property is the one kept, not the one the search began
// with.
const ScriptProperty* Compiler::findProp(const ScriptClass* c, const QString& name)
{
    for (int guard = 0; c && guard < 64; ++guard) {
        if (const ScriptProperty* p = c->findProperty(name)) { keep(c); return p; }
        c = c->ancestor.isEmpty() ? nullptr : reg_.findClass(c->ancestor);
    }
    return nullptr;
}

// Same walk as findProp, for methods. It returns null when nothing matches, which callers also use
// to learn whether a class declares its own version of a built-in name such as Free.
const ScriptMethod* Compiler::findMethod(const ScriptClass* c, const QString& name)
{
    for (int guard = 0; c && guard < 64; ++guard) {
        if (const ScriptMethod* m = c->findMethod(name)) { keep(c); return m; }
        c = c->ancestor.isEmpty() ? nullptr : reg_.findClass(c->ancestor);
    }
    return nullptr;
}

// Finds the property that `obj[i]` stands for. A default property in the class itself hides one in
// an ancestor; within one class the first marked property is taken.
const ScriptProperty* Compiler::findDefaultProp(const ScriptClass* c)
{
    for (int guard = 0; c && guard < 64; ++guard) {
        for (const auto& p : c->properties)
            if (p.isDefault) { keep(c); return &p; }
        c = c->ancestor.isEmpty() ? nullptr : reg_.findClass(c->ancestor);
    }
    return nullptr;
}

Type* Compiler::memberType(const QString& name, const SrcPos& at)
{
    // An empty name is how a signature says that it returns nothing. binaryRaw refuses operands of
    // type Void, so such a call cannot be used in arithmetic.
    if (name.isEmpty()) return &T().Void;
    Type* t = typeByName(name);
    if (!t) errorAt(at, QStringLiteral("Unknown type '%1'").arg(name));
    return t;
}

std::vector<Compiler::ParamShape> Compiler::paramShapesOf(const ScriptMethod& m, const SrcPos& at)
{
    std::vector<ParamShape> v;
    for (const auto& p : m.params) v.push_back({memberType(p.typeName, at), p.mode, p.hasDefault, p.defaultValue});
    return v;
}

// Parses arguments and fills in defaults, giving one entry per parameter. The caller has consumed
// the opening bracket exactly when `parens` is true, and must consume `close` itself. Without
// brackets no argument is parsed, so each parameter needs a default.
std::vector<HostArg> Compiler::parseArgs(const std::vector<ParamShape>& shapes, const QString& name, bool parens, const char* close)
{
    std::vector<HostArg> out;
    SrcPos at = here();
    size_t k = 0;
    if (parens && !is(close)) {
        do {
            // Tested before an argument is parsed, so shapes[k] below is always within range.
            if (k >= shapes.size()) error(QStringLiteral("Invalid number of parameters"));
            SrcPos w = here();
            const ParamShape& s = shapes[k];
            // The callee writes through these, so the argument must be a storage location and is
            // never coerced, since a converted copy would lose the result. The types have to match
            // exactly, unless the parameter is a Variant, which takes any type.
            if (s.mode == ScriptParam::ByVar || s.mode == ScriptParam::ByOut) {
                ExprP e = parseExpr();
                if (!e->addressable()) errorAt(w, QStringLiteral("Variable required"));
                if (!sameType(e->type, s.type) && s.type->kind != TK::Variant)
                    errorAt(w, QStringLiteral("Types of actual and formal var parameters must be identical"));
                out.push_back({std::move(e), s.type, true});
            } else {
                ExprP e = parseExpr(s.type);
                out.push_back({coerce(std::move(e), s.type, w), s.type, false});
            }
            ++k;
        } while (accept(","));
    }
    // Continues where the written arguments stopped. With three parameters and two arguments k is
    // 2, so only the third is filled from its default; a parameter without one is an error,
    // reported at the start of the argument list.
    for (; k < shapes.size(); ++k) {
        const ParamShape& s = shapes[k];
        if (!s.hasDefault) throw CompileError{QStringLiteral("Invalid number of parameters"), at.line, at.col};
        ExprP d;
        // Script routines store their default as a ready Value. Host signatures hold a variant,
        // which is first converted to the parameter type.
        if (s.userParam) {
            Value dv = s.userParam->def;
            d = std::make_unique<ConstNode>(s.type, dv);
        } else {
            Value dv;
            FromVariant(s.type, s.def, dv);
            d = std::make_unique<ConstNode>(s.type, dv);
        }
        out.push_back({std::move(d), s.type, false});
    }
    (void)name;
    return out;
}

// Resolves one name after a dot; the name itself is already consumed, and `base` moves into the
// result. Records have only fields. For classes the order is built-in names the class does not
// declare as methods, then properties, then methods.
Compiler::Desig Compiler::member(ExprP base, const QString& name, const SrcPos& at)
{
    Desig d;
    d.pos = at;
    Type* bt = base->type;
    if (bt->kind == TK::Record) {
        int k = bt->fieldIndex(name);
        if (k < 0) errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
        d.e = std::make_unique<FieldNode>(std::move(base), k, bt->fields[size_t(k)].type);
        d.e->pos = at;
        return d;
    }
    if (bt->kind != TK::Class) errorAt(at, QStringLiteral("Record, object or class type required"));
    const ScriptClass* c = bt->cls;
    if (name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("Destroy"), Qt::CaseInsensitive) == 0) {
        // A method of this name in the class or an ancestor takes priority over the intrinsic and
        // is called like any other method. Otherwise Destroy and Free act the same.
        if (!findMethod(c, name)) {
            d.e = std::make_unique<ObjIntrinsic>(std::move(base), ObjIntrinsic::Free);
            d.isCall = true;
            if (accept("(")) expect(")");
            return d;
        }
    }
    if (name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0 && !findMethod(c, name)) {
        d.e = std::make_unique<ObjIntrinsic>(std::move(base), ObjIntrinsic::ClassName);
        d.isCall = true;
        if (accept("(")) expect(")");
        return d;
    }
    if (const ScriptProperty* p = findProp(c, name)) {
        d.kind = Desig::Prop;
        d.prop = p;
        d.propType = memberType(p->typeName, at);
        d.e = std::move(base);
        // The bracket belongs to the property only if it is an indexed one, as in obj.Items[2].
        // For other properties it is left to selectorsOf, which reads the property first and then
        // indexes the value.
        if (!p->indexTypes.isEmpty() && is("[")) {
            ++p_;
            std::vector<ParamShape> shapes;
            for (const QString& it : p->indexTypes) shapes.push_back({memberType(it, at), ScriptParam::ByValue, false, {}});
            d.index = parseArgs(shapes, p->name, true, "]");
            expect("]");
        }
        return d;
    }
    if (const ScriptMethod* m = findMethod(c, name)) {
        if (m->isConstructor) errorAt(at, QStringLiteral("Constructors are called on the class: %1.%2").arg(c->name, m->name));
        auto shapes = paramShapesOf(*m, at);
        bool parens = accept("(");
        auto args = parseArgs(shapes, m->name, parens);
        if (parens) expect(")");
        auto mc = std::make_unique<MethodCall>(std::move(base), m, memberType(m->resultType, at));
        mc->args = std::move(args);
        mc->pos = at;
        d.e = std::move(mc);
        d.isCall = true;
        return d;
    }
    errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
}

ExprP Compiler::selectors(ExprP e)
{
    Desig d;
    d.e = std::move(e);
    d = selectorsOf(std::move(d));
    return rvalue(std::move(d), d.pos);
}

// Applies any number of `.name` and `[index]` selectors, each taking the result so far as its
// base. Whatever is still pending is read first: in a.b.c, with b a property, the read of b
// becomes the object for c.
Compiler::Desig Compiler::selectorsOf(Desig d)
{
    int n = 0;
    for (;;) {
        SrcPos at = here();
        if (is(".")) {
            ++p_;
            SrcPos w = here();
            QString name = ident();
            // A type name is not a value, so it has to be handled before rvalue, which would
            // reject it. The result of the constructor or class method can take further selectors.
            if (d.kind == Desig::TypeRef) {
                d = classMember(d.typeRef, name, w);
                continue;
            }
            ExprP base = rvalue(std::move(d), w);
            chainStep(n, base);
            d = member(std::move(base), name, w);
            continue;
        }
        if (is("[")) {
            if (d.kind == Desig::TypeRef) error(QStringLiteral("Expression expected, type found"));
            if (d.kind == Desig::Prop && !d.prop->indexTypes.isEmpty() && d.index.empty()) {
                ++p_;
                std::vector<ParamShape> shapes;
                for (const QString& it : d.prop->indexTypes) shapes.push_back({memberType(it, at), ScriptParam::ByValue, false, {}});
                d.index = parseArgs(shapes, d.prop->name, true, "]");
                expect("]");
                continue;
            }
            ExprP base = rvalue(std::move(d), at);
            ++p_;
            // rvalue has emptied `d`. A fresh one also drops flags of the earlier part: after
            // f(x)[1] the designator is an element and no longer a call.
            d = Desig();
            d.pos = at;
            Type* bt = base->type;
            if (bt->kind == TK::Class) {
                const ScriptProperty* dp = findDefaultProp(bt->cls);
                if (!dp) errorAt(at, QStringLiteral("Class has no default property"));
                d.kind = Desig::Prop;
                d.prop = dp;
                d.propType = memberType(dp->typeName, at);
                d.e = std::move(base);
                std::vector<ParamShape> shapes;
                for (const QString& it : dp->indexTypes) shapes.push_back({memberType(it, at), ScriptParam::ByValue, false, {}});
                d.index = parseArgs(shapes, dp->name, true, "]");
                expect("]");
                continue;
            }
            ExprP cur = std::move(base);
            // m[1, 2] means the same as m[1][2]: each pass wraps `cur` in one more index node, and
            // the next index applies to that element. Each index counts as a step of the chain.
            do {
                chainStep(n, cur);
                SrcPos w = here();
                ExprP idx = parseExpr();
                Type* ct = cur->type;
                if (ct->kind == TK::String) {
                    idx = coerce(std::move(idx), &T().Integer, w);
                    // Must be read before `cur` is moved into the new node. strChar marks a
                    // character inside a string that has a storage location. The last index
                    // decides: for an array of strings, a[2, 1] sets it to false at 2 and to true
                    // at 1.
                    bool addr = cur->addressable();
                    cur = std::make_unique<StrIndex>(std::move(cur), std::move(idx));
                    d.strChar = addr;
                } else if (ct->kind == TK::StaticArray) {
                    // Static arrays may be indexed by any ordinal, such as an enumeration, so only
                    // a Variant is converted. The other indexable types take an Integer.
                    if (idx->type->kind == TK::Variant) idx = coerce(std::move(idx), &T().Integer, w);
                    if (!idx->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
                    cur = std::make_unique<IndexNode>(std::move(cur), std::move(idx), ct->base, false);
                    d.strChar = false;
                } else if (ct->kind == TK::DynArray || ct->kind == TK::OpenArray) {
                    idx = coerce(std::move(idx), &T().Integer, w);
                    cur = std::make_unique<IndexNode>(std::move(cur), std::move(idx), ct->base, true);
                    d.strChar = false;
                } else if (ct->kind == TK::Variant) {
                    idx = coerce(std::move(idx), &T().Integer, w);
                    cur = std::make_unique<VarIndex>(std::move(cur), std::move(idx));
                    d.strChar = false;
                } else {
                    errorAt(w, QStringLiteral("Array type required"));
                }
                cur->pos = w;
            } while (accept(","));
            expect("]");
            d.e = std::move(cur);
            continue;
        }
        if (is("^")) error(QStringLiteral("Pointers are not supported"));
        return d;
    }
}

// Handles a member of the type itself, such as T.Create(...). Only constructors and class methods
// work without an object; the call node gets a null object and the class instead.
Compiler::Desig Compiler::classMember(Type* ct, const QString& name, const SrcPos& at)
{
    if (ct->kind != TK::Class) errorAt(at, QStringLiteral("Class type required"));
    const ScriptMethod* m = findMethod(ct->cls, name);
    Desig d;
    d.pos = at;
    if (!m) {
        if (name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0) {
            // The class is already fixed by the type name, so this is a constant. For an object,
            // member builds a node that is evaluated at run time.
            d.e = constStr(ct->cls->name);
            if (accept("(")) expect(")");
            return d;
        }
        errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
    }
    if (!m->isConstructor && !m->isClassMethod) errorAt(at, QStringLiteral("Method '%1' needs an object").arg(m->name));
    auto shapes = paramShapesOf(*m, at);
    bool parens = accept("(");
    auto args = parseArgs(shapes, m->name, parens);
    if (parens) expect(")");
    // A constructor yields the class that was written, not the one declaring it: if a class
    // inherits Create from its ancestor, the new object still has the type of the descendant.
    Type* rt = m->isConstructor ? ct : memberType(m->resultType, at);
    auto mc = std::make_unique<MethodCall>(nullptr, m, rt);
    mc->cls = ct->cls;
    mc->args = std::move(args);
    mc->pos = at;
    d.e = std::move(mc);
    d.isCall = true;
    return d;
}

// Resolves a leading identifier and then its selectors. The first match wins, in this order: with
// targets, script symbols, intrinsics, built-in routines, host functions, types, host constants,
// host enumeration values. A script declaration thus hides a host name, and moving a block changes
// what existing scripts mean.
Compiler::Desig Compiler::parseDesignator()
{
    SrcPos at = here();
    QString name = ident();
    QString up = name.toUpper();
    Desig d;
    d.pos = at;
    // with targets, innermost first
    for (auto it = withs_.rbegin(); it != withs_.rend(); ++it) {
        bool has = false;
        if (it->type->kind == TK::Record) has = it->type->fieldIndex(name) >= 0;
        else if (it->type->kind == TK::Class) {
            has = findProp(it->type->cls, name) || findMethod(it->type->cls, name);
            // member accepts these names on a class that does not declare them, so they must count
            // as found here too. Otherwise `Free` inside a with block would be looked up as an
            // ordinary identifier.
            if (!has && (up == QLatin1String("FREE") || up == QLatin1String("CLASSNAME"))) has = true;
        }
        if (!has) continue;
        ExprP base;
        // The with target sits in a temporary slot of the routine that contains the with
        // statement. Code at another routine level cannot use that slot, so the name is refused
        // there.
        if (it->level == cur_->level) base = std::make_unique<WithTemp>(it->type, it->slot);
        else errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
        base->pos = at;
        return selectorsOf(member(std::move(base), name, at));
    }
    Sym* s = lookup(up);
    if (s) {
        s->used = true;
        switch (s->kind) {
        case Sym::Var: d.e = varNode(*s); d.e->pos = at; return selectorsOf(std::move(d));
        case Sym::Extern: {
            d.kind = Desig::Extern;
            d.e = std::make_unique<ExternNode>(s->type, prog_.externals[size_t(s->slot)].get(), s->slot);
            d.e->pos = at;
            // Only a bare name stays Extern, which lets the caller tell the variable itself from a
            // part of it. With a selector it is an ordinary expression.
            if (is(".") || is("[")) d.kind = Desig::Expr;
            return selectorsOf(std::move(d));
        }
        case Sym::Const: case Sym::EnumVal:
            d.e = std::make_unique<ConstNode>(s->type, s->cval);
            d.e->pos = at;
            return selectorsOf(std::move(d));
        case Sym::TypeName: return typeDesignator(s->type, at);
        case Sym::Proc: {
            d.e = userCall(s->routine, at);
            d.isCall = true;
            return selectorsOf(std::move(d));
        }
        }
    }
    // Intrinsics and built-in routines.
    auto in = intrinsics_.find(up);
    if (in != intrinsics_.end()) {
        d.e = intrinsic(*in, name, at);
        d.isCall = true;
        return selectorsOf(std::move(d));
    }
    auto bi = builtinIndex_.find(up);
    if (bi != builtinIndex_.end()) {
        // One index serves both the signature list and the function table, so the two must keep
        // the same order.
        const ScriptMethod& m = (*builtinSigs_)[size_t(*bi)];
        auto shapes = paramShapesOf(m, at);
        bool parens = accept("(");
        auto args = parseArgs(shapes, m.name, parens);
        if (parens) expect(")");
        auto c = std::make_unique<CallBuiltin>(Builtins()[size_t(*bi)].fn, memberType(m.resultType, at));
        for (auto& a : args) {
            // byRef and args run in parallel; each argument needs its flag at the same position.
            c->byRef.push_back(a.byRef);
            c->args.push_back(std::move(a.e));
        }
        c->pos = at;
        d.e = std::move(c);
        d.isCall = true;
        return selectorsOf(std::move(d));
    }
    // Routines of the host.
    if (auto hf = reg_.findFunction(name)) {
        // The call node below stores raw pointers to the function and its signature, so the
        // Program holds a shared reference for as long as it may run.
        prog_.usedFunctions.push_back(hf);
        auto shapes = paramShapesOf(hf->signature, at);
        bool parens = accept("(");
        auto args = parseArgs(shapes, hf->signature.name, parens);
        if (parens) expect(")");
        auto mc = std::make_unique<MethodCall>(nullptr, &hf->signature, memberType(hf->signature.resultType, at));
        mc->fn = hf.get();
        mc->args = std::move(args);
        mc->pos = at;
        d.e = std::move(mc);
        d.isCall = true;
        return selectorsOf(std::move(d));
    }
    // Types from the registry and built-in type names.
    if (Type* t = typeByName(name)) return typeDesignator(t, at);
    // Host constants and enumeration values.
    if (const auto* c = reg_.findConstant(name)) {
        Type* t = memberType(c->typeName, at);
        Value v;
        FromVariant(t, c->value, v);
        d.e = std::make_unique<ConstNode>(t, v);
        d.e->pos = at;
        return selectorsOf(std::move(d));
    }
    auto ev = enumValueIndex_.find(up);
    if (ev != enumValueIndex_.end()) {
        const auto* e = reg_.findEnum(*ev);
        Type* t = enumType(*e);
        int k = 0;
        // The value of an enumeration name is its position in the list, so the third name gets 2.
        // Case is ignored to match the upper-case key used for the lookup.
        for (; k < e->values.size(); ++k)
            if (e->values[k].compare(name, Qt::CaseInsensitive) == 0) break;
        d.e = std::make_unique<ConstNode>(t, Value::ofInt(k));
        d.e->pos = at;
        return d;
    }
    errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
}

// A type name followed by a bracket is a cast, T(x), and gives a value that can take selectors.
// Without one it stays a TypeRef, which is only useful before a dot.
Compiler::Desig Compiler::typeDesignator(Type* t, const SrcPos& at)
{
    Desig d;
    d.pos = at;
    if (accept("(")) {
        SrcPos w = here();
        ExprP e = parseExpr();
        expect(")");
        d.e = typecast(std::move(e), t, w);
        d.e->pos = at;
        return selectorsOf(std::move(d));
    }
    d.kind = Desig::TypeRef;
    d.typeRef = t;
    return selectorsOf(std::move(d));
}

ExprP Compiler::userCall(Routine* r, const SrcPos& at)
{
    std::vector<ParamShape> shapes;
    // The pointer to the parameter lets parseArgs fetch its stored default, so the variant field
    // stays empty. It points into r->params, which must not change while the arguments are parsed.
    for (auto& p : r->params) shapes.push_back({p.type, p.mode, p.hasDefault, {}, &p});
    bool parens = accept("(");
    auto args = parseArgs(shapes, r->name, parens);
    if (parens) expect(")");
    auto c = std::make_unique<CallUser>(r, cur_->level);
    // The by-reference flags are not copied, unlike for CallBuiltin; the node has the routine,
    // whose parameters carry the mode.
    for (auto& a : args) c->args.push_back(std::move(a.e));
    c->pos = at;
    return c;
}

// Parses an argument that must name a storage location, for callers that write to it. No type is
// checked here.
ExprP Compiler::lvalueArg(const SrcPos& w)
{
    ExprP e = parseExpr();
    if (!e->addressable()) errorAt(w, QStringLiteral("Variable required"));
    return e;
}

// Builds a built-in call from arguments that are already parsed and checked. The second member of
// each pair says whether the argument is passed by reference.
ExprP Compiler::builtinNode(BuiltinFn fn, Type* rt, std::vector<std::pair<ExprP, bool>> args, const SrcPos& at)
{
    auto c = std::make_unique<CallBuiltin>(fn, rt);
    for (auto& a : args) {
        c->args.push_back(std::move(a.first));
        c->byRef.push_back(a.second);
    }
    c->pos = at;
    return c;
}

// Parses the value of a typed constant and returns it as a constant node. Arrays and records
// recurse per element, so ((1, 2), (3, 4)) fills two inner arrays. The elements come back as
// constants, which is why they can be evaluated with an empty Exec and no running program.
ExprP Compiler::constInit(Type* t)
{
    SrcPos at = here();
    checkFits(t, at.line, at.col, false);
    Exec dummy;
    if (t->kind == TK::StaticArray && is("(")) {
        ++p_;
        Value v;
        InitValue(t, v);
        auto& arr = static_cast<ArrayData&>(*v.h);
        size_t k = 0;
        do {
            // Checked before each element, so nothing is written past the end. The test after the
            // loop catches the opposite case: (1, 2) for three elements stops with k = 2 and is an
            // error.
            if (k >= arr.e.size()) error(QStringLiteral("Number of elements differs from declaration"));
            ExprP e = constInit(t->base);
            e->eval(dummy, arr.e[k++]);
        } while (accept(","));
        expect(")");
        if (k != arr.e.size()) errorAt(at, QStringLiteral("Number of elements differs from declaration"));
        return std::make_unique<ConstNode>(t, v);
    }
    if (t->kind == TK::Record && is("(")) {
        ++p_;
        Value v;
        InitValue(t, v);
        auto& rec = static_cast<RecordData&>(*v.h);
        // Fields are named, so they may come in any order. Those left out keep the value from
        // InitValue, and a field given twice keeps the last one. A trailing semicolon and an empty
        // pair of brackets are accepted.
        while (!is(")")) {
            SrcPos w = here();
            QString f = ident();
            int k = t->fieldIndex(f);
            if (k < 0) errorAt(w, QStringLiteral("Unknown identifier '%1'").arg(f));
            expect(":");
            ExprP e = constInit(t->fields[size_t(k)].type);
            e->eval(dummy, rec.f[size_t(k)]);
            if (!accept(";")) break;
        }
        expect(")");
        return std::make_unique<ConstNode>(t, v);
    }
    // Types other than arrays and records also get here when they start with a bracket, so `(1 +
    // 2) * 3` is read as a normal expression. The constant check runs after the coercion, on the
    // value in its final type.
    ExprP e = coerce(parseExpr(t), t, at);
    if (!e->isConst()) errorAt(at, QStringLiteral("Constant expression expected"));
    return fold(std::move(e));
}

}  // namespace script::compiler
