// Type resolution, type declarations and conversions between static types.
#include "platform/script/script_compiler_internal.h"

namespace script::compiler {

// Turns the type names and type syntax of a script into Type objects, and decides which static
// types convert into which. Class, enum, set and open array types go through typeCache_, so a
// repeated request gives the same pointer and comparisons by address work; other new types come
// from prog_.newType on each parse. typeByName resolves a name, parseType reads a full type and
// falls back on typeByName for named ones, and coerce, typecast and fold then rewrite expression
// nodes to fit a target type. Errors are raised through errorAt or error, and the code after such
// a call relies on it not returning.
Type* Compiler::classType(const QString& name)
{
    QString up = name.toUpper();
    auto it = typeCache_.find(QStringLiteral("CLASS:") + up);
    if (it != typeCache_.end()) return *it;
    auto cls = reg_.findClassShared(name);
    if (!cls) return nullptr;
    // The Type below keeps only a raw pointer to the class, so the program holds this shared
    // reference for as long as the type is used.
    prog_.usedClasses.push_back(cls);
    Type* t = prog_.newType(TK::Class, cls->name);
    t->cls = cls.get();
    typeCache_.insert(QStringLiteral("CLASS:") + up, t);
    return t;
}

Type* Compiler::enumType(const ScriptRegistry::EnumInfo& e)
{
    QString key = QStringLiteral("ENUM:") + e.name.toUpper();
    auto it = typeCache_.find(key);
    if (it != typeCache_.end()) return *it;
    Type* t = prog_.newType(TK::Enum, e.name);
    t->enumNames = e.values;
    // Values are numbered from 0, so a list of three names gets the range 0..2, and an empty list
    // gets hi = -1.
    t->lo = 0;
    t->hi = e.values.size() - 1;
    t->ik = IntKind::Int32;
    typeCache_.insert(key, t);
    return t;
}

// A null elem is accepted and gives a set type without a base, which sameType treats as equal to
// every other set type.
Type* Compiler::setOf(Type* elem)
{
    // The key is the address of the element type, so two equal but separately created element
    // types give two set types; sameType is what makes those compatible.
    QString key = QStringLiteral("SET:%1").arg(quintptr(elem));
    auto it = typeCache_.find(key);
    if (it != typeCache_.end()) return *it;
    Type* t = prog_.newType(TK::Set, QStringLiteral("set of ") + (elem ? elem->name : QString()));
    t->base = elem;
    typeCache_.insert(key, t);
    return t;
}

// Unlike setOf, this needs a non-null elem, because its name is read to build the new type's name.
Type* Compiler::openArrayOf(Type* elem)
{
    // An open array of Variant and "array of const" must be one and the same type, so the shared
    // built-in is returned instead of a new one.
    if (elem == &T().Variant) return &T().ArrayOfConst;
    QString key = QStringLiteral("OPEN:%1").arg(quintptr(elem));
    auto it = typeCache_.find(key);
    if (it != typeCache_.end()) return *it;
    Type* t = prog_.newType(TK::OpenArray, QStringLiteral("array of ") + elem->name);
    t->base = elem;
    typeCache_.insert(key, t);
    return t;
}

// Expects the name already trimmed and in upper case, since the hash lookup is exact. Several
// names share one Type object, for example INTEGER and LONGINT, so they are identical by pointer.
// Returns null for other names.
Type* Compiler::builtinType(const QString& up)
{
    // Built once, on the first call, and then shared by all compilations; the types it points to
    // belong to T() and not to a program.
    static const QHash<QString, Type*> m = [] {
        BuiltinTypes& b = T();
        QHash<QString, Type*> h;
        h.insert(QStringLiteral("INTEGER"), &b.Integer); h.insert(QStringLiteral("LONGINT"), &b.Integer);
        h.insert(QStringLiteral("CARDINAL"), &b.Cardinal); h.insert(QStringLiteral("LONGWORD"), &b.Cardinal);
        h.insert(QStringLiteral("DWORD"), &b.Cardinal);
        h.insert(QStringLiteral("INT64"), &b.Int64); h.insert(QStringLiteral("BYTE"), &b.Byte);
        h.insert(QStringLiteral("WORD"), &b.Word); h.insert(QStringLiteral("SHORTINT"), &b.ShortInt);
        h.insert(QStringLiteral("SMALLINT"), &b.SmallInt); h.insert(QStringLiteral("BOOLEAN"), &b.Boolean);
        h.insert(QStringLiteral("BOOL"), &b.Boolean); h.insert(QStringLiteral("LONGBOOL"), &b.Boolean);
        h.insert(QStringLiteral("WORDBOOL"), &b.Boolean); h.insert(QStringLiteral("BYTEBOOL"), &b.Boolean);
        h.insert(QStringLiteral("CHAR"), &b.Char); h.insert(QStringLiteral("ANSICHAR"), &b.Char);
        h.insert(QStringLiteral("WIDECHAR"), &b.Char); h.insert(QStringLiteral("STRING"), &b.String);
        h.insert(QStringLiteral("ANSISTRING"), &b.String); h.insert(QStringLiteral("WIDESTRING"), &b.String);
        h.insert(QStringLiteral("UNICODESTRING"), &b.String); h.insert(QStringLiteral("SHORTSTRING"), &b.String);
        h.insert(QStringLiteral("PCHAR"), &b.String); h.insert(QStringLiteral("SINGLE"), &b.Single);
        h.insert(QStringLiteral("DOUBLE"), &b.Double); h.insert(QStringLiteral("EXTENDED"), &b.Extended);
        h.insert(QStringLiteral("REAL"), &b.Double); h.insert(QStringLiteral("CURRENCY"), &b.Currency);
        h.insert(QStringLiteral("TDATETIME"), &b.DateTime); h.insert(QStringLiteral("TDATE"), &b.DateTime);
        h.insert(QStringLiteral("TTIME"), &b.DateTime); h.insert(QStringLiteral("VARIANT"), &b.Variant);
        h.insert(QStringLiteral("OLEVARIANT"), &b.Variant); h.insert(QStringLiteral("TEXTFILE"), &b.TextFile);
        h.insert(QStringLiteral("TEXT"), &b.TextFile); h.insert(QStringLiteral("POINTER"), &b.Pointer);
        // This entry has to be found before typeByName looks at its "ARRAY OF " prefix, which
        // would otherwise try to resolve CONST as an element type.
        h.insert(QStringLiteral("ARRAY OF CONST"), &b.ArrayOfConst);
        return h;
    }();
    return m.value(up, nullptr);
}

Type* Compiler::searchRecType()
{
    auto it = typeCache_.find(QStringLiteral("TSEARCHREC"));
    if (it != typeCache_.end()) return *it;
    Type* t = prog_.newType(TK::Record, QStringLiteral("TSearchRec"));
    t->fields = {{QStringLiteral("Time"), &T().Integer}, {QStringLiteral("Size"), &T().Int64},
                 {QStringLiteral("Attr"), &T().Integer}, {QStringLiteral("Name"), &T().String},
                 {QStringLiteral("ExcludeAttr"), &T().Integer}, {QStringLiteral("FindHandle"), &T().Integer}};
    // The footprint is computed from the fields, so they must be filled in first. The record is
    // flat, so the depth check in composite is not needed.
    ComputeFootprint(t);
    typeCache_.insert(QStringLiteral("TSEARCHREC"), t);
    return t;
}

// Resolves in a fixed order: built-ins, TSearchRec, the "array of" prefix, type names declared in
// the script, then aliases, enums, sets and classes of the registry. The first hit wins, so a
// script type hides a registry type of the same name but cannot replace a built-in. Returns null
// when nothing matches, and the caller reports the error.
Type* Compiler::typeByName(const QString& name, int depth)
{
    QString up = name.trimmed().toUpper();
    if (Type* b = builtinType(up)) return b;
    // Any script symbol called TSearchRec takes precedence over the predefined record.
    if (up == QLatin1String("TSEARCHREC") && !lookup(up)) return searchRecType();
    if (up.startsWith(QLatin1String("ARRAY OF "))) {
        // The prefix "ARRAY OF " is 9 characters long, so "array of Byte" leaves "Byte" to
        // resolve.
        Type* e = typeByName(name.trimmed().mid(9), depth + 1);
        return e ? openArrayOf(e) : nullptr;
    }
    // A symbol that is not a type, such as a variable with the same name, does not end the search;
    // the registry is still asked.
    if (Sym* s = lookup(up))
        if (s->kind == Sym::TypeName) return s->type;
    // Bounds alias chains. An alias that leads back to itself is followed until depth reaches 8,
    // after which only the enum, set and class lookups remain and the recursion ends.
    if (depth < 8)
        if (const QString* a = reg_.findAlias(name)) return typeByName(*a, depth + 1);
    if (const auto* e = reg_.findEnum(name)) return enumType(*e);
    if (const QString* el = reg_.findSet(name)) {
        Type* e = typeByName(*el, depth + 1);
        return e ? setOf(e) : nullptr;
    }
    return classType(name);
}

// Fills in the nesting and the memory a value takes of a new array or record
// type. Values are built, copied and freed by recursion over the nesting, so
// it is bounded.
Type* Compiler::composite(Type* t, const SrcPos& at)
{
    // Must run before the test below, as it sets nesting. The base or the fields of t must already
    // be complete, which is why callers build from the inside out.
    ComputeFootprint(t);
    if (t->nesting > kMaxTypeDepth) errorAt(at, QStringLiteral("Type nested too deeply"));
    return t;
}

// Recursive descent over the type syntax, ending in a named type or a subrange when no keyword or
// bracket matches. Never returns null: an unknown name is reported at the position where the type
// began.
Type* Compiler::parseType()
{
    SrcPos at = here();
    // Limits the recursion of the parser itself; composite separately limits the nesting of the
    // resulting type.
    DepthGuard dg(*this);
    if (accept("PACKED")) {}
    if (accept("ARRAY")) {
        if (accept("[")) {
            std::vector<std::pair<int64_t, int64_t>> dims;
            do {
                Type* idx = nullptr;
                int64_t lo, hi;
                // An identifier not directly followed by ".." is read as a type, as in
                // array[TColor]. array[N..5] takes the other branch, while array[N+1..5] goes to
                // parseType, which recognises the constant and builds a subrange from it.
                if (tk().kind == Token::Ident && !isKeyword(tk()) && peek().up != QLatin1String("..")) {
                    idx = parseType();
                    if (!idx->isOrdinal()) errorAt(at, QStringLiteral("Ordinal type required"));
                    lo = idx->lo;
                    hi = idx->hi;
                } else {
                    lo = constInt();
                    expect("..");
                    hi = constInt();
                }
                // The limit is on the difference, so 0..100000000 is the largest range accepted
                // from 0. It also rejects index types whose own range is too wide.
                if (hi < lo || hi - lo > 100000000) errorAt(at, QStringLiteral("Invalid array bounds"));
                dims.push_back({lo, hi});
            } while (accept(","));
            expect("]");
            if (!accept("OF")) error(QStringLiteral("'OF' expected"));
            Type* elem = parseType();
            // The last dimension is the innermost, so the list is walked backwards. For
            // array[1..3, 0..1] of Byte the 0..1 array of Byte is made first and then becomes the
            // base of the 1..3 array, which is returned.
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                Type* a = prog_.newType(TK::StaticArray, QStringLiteral("array"));
                a->lo = it->first;
                a->hi = it->second;
                a->base = elem;
                elem = composite(a, at);
            }
            return elem;
        }
        if (!accept("OF")) error(QStringLiteral("'OF' expected"));
        if (accept("CONST")) return &T().ArrayOfConst;
        Type* elem = parseType();
        Type* a = prog_.newType(TK::DynArray, QStringLiteral("array of ") + elem->name);
        a->base = elem;
        return composite(a, at);
    }
    if (accept("RECORD")) {
        Type* r = prog_.newType(TK::Record, QStringLiteral("record"));
        while (!is("END")) {
            QStringList names;
            std::vector<SrcPos> where;
            nameList(names, where);
            expect(":");
            Type* ft = parseType();
            for (int k = 0; k < names.size(); ++k) {
                // Fields are added one at a time, so a name repeated within the same list, as in
                // "A, B, A: Integer", is caught as well as one from an earlier line.
                if (r->fieldIndex(names[k]) >= 0) errorAt(where[size_t(k)], QStringLiteral("Duplicate identifier '%1'").arg(names[k]));
                r->fields.push_back({names[k], ft});
            }
            // The semicolon after the last field is optional; without one, END has to follow.
            if (!accept(";")) break;
        }
        if (!accept("END")) error(QStringLiteral("'END' expected"));
        return composite(r, at);
    }
    if (accept("SET")) {
        if (!accept("OF")) error(QStringLiteral("'OF' expected"));
        Type* e = parseType();
        // Element values must lie in 0..255. Char types are exempt from the upper bound, so "set
        // of Char" is accepted even though its range may be larger.
        if (!e->isOrdinal() || e->lo < 0 || (e->hi > 255 && e->kind != TK::Char)) errorAt(at, QStringLiteral("Sets may have at most 256 elements"));
        return setOf(e);
    }
    if (accept("(")) {
        Type* e = prog_.newType(TK::Enum, QStringLiteral("enumeration"));
        int k = 0;
        do {
            SrcPos w = here();
            QString n = ident();
            Sym s;
            // Each value becomes a symbol of its own, numbered in order: (Red, Green, Blue)
            // declares 0, 1 and 2, and hi ends up as 2. The type object exists before the loop so
            // that the symbols can point to it.
            s.kind = Sym::EnumVal;
            s.type = e;
            s.cval = Value::ofInt(k++);
            e->enumNames << n;
            declare(n, s, w.line, w.col);
        } while (accept(","));
        expect(")");
        e->lo = 0;
        e->hi = k - 1;
        return e;
    }
    if (accept("^")) {
        // The name of the pointed-to type is read but not looked up, so it may be undeclared;
        // typed pointers all become the one Pointer type.
        ident();
        return &T().Pointer;
    }
    if (is("PROCEDURE") || is("FUNCTION")) error(QStringLiteral("Procedural types are not supported"));
    if (is("CLASS")) error(QStringLiteral("Class declarations are not supported"));
    // A named type, or a subrange lo..hi.
    if (tk().kind == Token::Ident && !isKeyword(tk()) && peek().up != QLatin1String("..")) {
        Sym* s = lookup(tk().up);
        // A constant here starts a subrange such as N+1..10, so it must be left unread for
        // parseExpr below. With N = 3 that gives 4..10.
        bool isConstName = s && (s->kind == Sym::Const || s->kind == Sym::EnumVal);
        if (!isConstName) {
            QString n = ident();
            if (n.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0 && accept("[")) {
                // The length in string[20] has to be a constant, but it is dropped: the result is
                // the ordinary String type.
                constInt();
                expect("]");
                return &T().String;
            }
            Type* t = typeByName(n);
            if (!t) errorAt(at, QStringLiteral("Unknown type '%1'").arg(n));
            return t;
        }
    }
    ExprP lo = parseExpr();
    expect("..");
    ExprP hi = parseExpr();
    if (!lo->isConst() || !hi->isConst() || !lo->type->isOrdinal()) errorAt(at, QStringLiteral("Constant expression expected"));
    Exec dummy;
    Type* base = lo->type;
    // The whole base type is copied first, so kind and enum names carry over, and only then are
    // the flag and bounds replaced. Setting them before the copy would lose them.
    Type* t = prog_.newType(base->kind, base->name);
    *t = *base;
    t->isSubrange = true;
    t->lo = lo->evalInt(dummy);
    t->hi = hi->evalInt(dummy);
    if (t->hi < t->lo) errorAt(at, QStringLiteral("Low bound exceeds high bound"));
    return t;
}

// Reads an expression that must be constant and ordinal, so characters and enum values work as
// array bounds too. Constants need no running program, hence the empty Exec.
int64_t Compiler::constInt()
{
    SrcPos at = here();
    ExprP e = parseExpr();
    if (!e->isConst() || !e->type->isOrdinal()) errorAt(at, QStringLiteral("Constant expression expected"));
    Exec dummy;
    return e->evalInt(dummy);
}

// True when a value of type from may stand where to is expected: nil fits anywhere, otherwise from
// must inherit from to. The direction matters, since swapping the arguments asks about a downcast.
bool Compiler::classCompatible(Type* from, Type* to)
{
    if (from->kind == TK::Nil) return true;
    if (!from->cls || !to->cls) return false;
    return reg_.inheritsFrom(from->cls->name, to->cls->name);
}

// Structural equality for most kinds, used where two distinct Type objects may describe the same
// thing. Kinds must agree first. Integer types match regardless of width, and subrange bounds are
// ignored.
bool Compiler::sameType(Type* a, Type* b)
{
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
    case TK::Integer: return true;
    case TK::Boolean: case TK::Char: case TK::String: case TK::Variant: case TK::TextFile: return true;
    // Single and Currency match only themselves; the remaining float kinds are interchangeable
    // with each other.
    case TK::Float: return a->fk == b->fk || (a->fk != FloatKind::Single && b->fk != FloatKind::Single && a->fk != FloatKind::Currency && b->fk != FloatKind::Currency);
    case TK::Enum: return a->name.compare(b->name, Qt::CaseInsensitive) == 0 && a->enumNames == b->enumNames;
    case TK::Class: return a->cls == b->cls;
    // A set without a base, as setOf(nullptr) makes, fits any element type.
    case TK::Set: return !a->base || !b->base || sameType(a->base, b->base);
    case TK::DynArray: case TK::OpenArray: return sameType(a->base, b->base);
    case TK::StaticArray: return a->lo == b->lo && a->hi == b->hi && sameType(a->base, b->base);
    // Records and other kinds not listed are equal only when they are the same object, which the
    // first test has already covered.
    default: return false;
    }
}

// Must not return: coerce ends with this call and has no value to give back after it.
void Compiler::mismatch(const SrcPos& at, Type* from, Type* to)
{
    (void)from;
    (void)to;
    errorAt(at, QStringLiteral("Type mismatch"));
}

// Implicit conversion, as for assignments. Returns e itself when the value can be used as it is,
// wraps it in a conversion node when it has to change, and reports an error otherwise. When e
// comes back unchanged it keeps its own type, so callers must not assume e->type equals to.
ExprP Compiler::coerce(ExprP e, Type* to, const SrcPos& at)
{
    Type* from = e->type;
    if (from == to) return e;
    if (from->kind == TK::Void) errorAt(at, QStringLiteral("Expression expected, procedure call found"));
    switch (to->kind) {
    case TK::Integer:
        // No range check or narrowing node is added here, whatever the two widths are.
        if (from->kind == TK::Integer) return e;
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::Float:
        if (from->kind == TK::Integer) return fold(std::make_unique<IntToFloat>(std::move(e)));
        if (from->kind == TK::Float) {
            // Only these two targets need the value itself adjusted; other float kinds pass
            // through unchanged.
            if (to->fk == FloatKind::Currency || to->fk == FloatKind::Single) return std::make_unique<FloatNarrow>(std::move(e), to);
            return e;
        }
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::String:
        if (from->kind == TK::String) return e;
        if (from->kind == TK::Char) return fold(std::make_unique<CharToStr>(std::move(e)));
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::Char:
        if (from->kind == TK::Char) return e;
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::Boolean:
        if (from->kind == TK::Boolean) return e;
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::Enum:
        if (from->kind == TK::Enum && sameType(from, to)) return e;
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::Variant:
        if (from->kind == TK::Variant) return e;
        // These kinds have no implicit conversion to Variant, so they break out to the mismatch
        // error.
        if (from->kind == TK::Record || from->kind == TK::TextFile || from->kind == TK::Set) break;
        return std::make_unique<ToVariantNode>(std::move(e));
    case TK::Class:
        if (from->kind == TK::Nil || (from->kind == TK::Class && classCompatible(from, to))) return e;
        if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        break;
    case TK::Set:
        if (from->kind == TK::Set && sameType(from, to)) return e;
        break;
    case TK::OpenArray:
        if ((from->kind == TK::DynArray || from->kind == TK::StaticArray || from->kind == TK::OpenArray) && sameType(from->base, to->base)) return e;
        break;
    case TK::DynArray:
        // nil stands for an empty dynamic array, so it is replaced by a constant holding the
        // initial value of the target type.
        if (from->kind == TK::Nil) return std::make_unique<ConstNode>(to, [&] { Value v; InitValue(to, v); return v; }());
        if (sameType(from, to)) return e;
        break;
    case TK::Pointer:
        if (from->kind == TK::Nil || from->kind == TK::Pointer || from->kind == TK::Class) return e;
        break;
    default:
        if (sameType(from, to)) return e;
        break;
    }
    mismatch(at, from, to);
}

// Evaluates a constant expression at compile time and replaces it with its value. Anything not
// constant, or already a ConstNode, is returned untouched.
ExprP Compiler::fold(ExprP e)
{
    if (!e->isConst() || dynamic_cast<ConstNode*>(e.get())) return e;
    Exec dummy;
    Value v;
    try {
        e->eval(dummy, v);
    } catch (const ScriptException& ex) {
        // A script exception during evaluation becomes a compile error at the expression, instead
        // of surfacing when the script runs.
        errorAt(e->pos, ex.message);
    }
    auto c = std::make_unique<ConstNode>(e->type, std::move(v));
    // The new node takes over the position so that later errors still point at the source text.
    c->pos = e->pos;
    return c;
}

ExprP Compiler::constStr(const QString& s)
{
    return std::make_unique<ConstNode>(&T().String, Value::ofStr(s));
}

// Explicit cast Type(expr). It allows more than coerce, namely any ordinal to any other ordinal
// and a class to an unrelated class, and hands the rest to coerce.
ExprP Compiler::typecast(ExprP e, Type* to, const SrcPos& at)
{
    Type* from = e->type;
    if (to->isOrdinal() && (from->isOrdinal())) return fold(std::make_unique<OrdCast>(std::move(e), to));
    if (to->isOrdinal() && from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
    if (to->kind == TK::Class && (from->kind == TK::Class || from->kind == TK::Nil)) {
        // Only the static type changes; no node is added, so nothing is checked when the script
        // runs.
        e->type = to;  // unchecked cast, as the dialect does
        return e;
    }
    if (to->kind == TK::Class && from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
    if (to->kind == TK::String && from->kind == TK::Char) return coerce(std::move(e), to, at);
    if (to->kind == TK::Float && from->isNumeric()) return coerce(std::move(e), to, at);
    // coerce would refuse this as well; testing it here gives the more exact message.
    if (to->kind == TK::Integer && from->kind == TK::Class) errorAt(at, QStringLiteral("Invalid typecast"));
    return coerce(std::move(e), to, at);
}

}  // namespace script::compiler
