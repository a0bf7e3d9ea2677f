// Parser and compiler of the Pascal dialect: one pass from tokens to the
// resolved tree, with every name bound to a slot, routine, member or
// constant and every operator chosen for its operand types.
#include "platform/script/script_compiler.h"

#include "platform/script/script_lexer.h"
#include "platform/script/script_nodes.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace script {

int Program::findGlobal(const QString& name) const
{
    if (routines.empty()) return -1;
    const auto& vars = routines[0]->vars;
    for (size_t k = 0; k < vars.size(); ++k)
        if (vars[k].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

namespace {

struct Sym {
    enum Kind { Var, Const, TypeName, Proc, EnumVal, Extern } kind = Var;
    Type* type = nullptr;
    int slot = -1;
    int level = 0;
    bool isRef = false;       // var/out parameter
    bool isConstParam = false;
    Value cval;
    Routine* routine = nullptr;
    bool used = false;
    bool hintable = false;
    int line = 0, col = 0;
    QString name;
};

struct Scope {
    QHash<QString, Sym> names;
    Routine* routine = nullptr;
    int level = 0;
};

struct WithEntry {
    Type* type;
    int slot;
    int level;
};

enum class Intr {
    None, Inc, Dec, Length, SetLength, High, Low, Ord, Chr, Succ, Pred, SizeOf, Assigned, Include, Exclude,
    Copy, Abs, Sqr, Random, Write, WriteLn, Read, ReadLn, Str, Concat, Max, Min, Exit, Break, Continue
};

class Compiler {
public:
    Compiler(TScriptEngine& e, Program& p, std::vector<Token> toks, QList<ScriptMessage>& msgs)
        : eng_(e), reg_(e.registry()), prog_(p), t_(std::move(toks)), msgs_(msgs)
    {
    }

    void run(const QList<RegisteredVar>& registered);

private:
    TScriptEngine& eng_;
    ScriptRegistry& reg_;
    Program& prog_;
    std::vector<Token> t_;
    size_t p_ = 0;
    QList<ScriptMessage>& msgs_;
    std::vector<Scope> scopes_;
    std::vector<WithEntry> withs_;
    Routine* cur_ = nullptr;
    int loopDepth_ = 0;
    int exceptDepth_ = 0;
    QHash<QString, Type*> typeCache_;
    QHash<QString, QString> enumValueIndex_;  // value name (upper) -> enum type name
    std::vector<ScriptMethod> builtinSigs_;
    QHash<QString, int> builtinIndex_;
    QHash<QString, Intr> intrinsics_;

    // ------------------------------------------------------------ tokens
    const Token& tk() const { return t_[p_]; }
    const Token& peek(int k = 1) const { return t_[std::min(p_ + size_t(k), t_.size() - 1)]; }
    bool is(const char* s) const { return tk().is(s); }
    bool accept(const char* s) { if (is(s)) { ++p_; return true; } return false; }
    [[noreturn]] void error(const QString& m) { throw CompileError{m, tk().line, tk().col}; }
    [[noreturn]] void errorAt(const SrcPos& pos, const QString& m) { throw CompileError{m, pos.line, pos.col}; }
    void expect(const char* s)
    {
        if (!accept(s)) {
            QString w = QString::fromLatin1(s);
            static const QHash<QString, QString> names = {
                {QStringLiteral(";"), QStringLiteral("Semicolon (';')")}, {QStringLiteral(":"), QStringLiteral("Colon (':')")},
                {QStringLiteral(","), QStringLiteral("Comma (',')")}, {QStringLiteral("("), QStringLiteral("Opening parenthesis ('(')")},
                {QStringLiteral(")"), QStringLiteral("Closing parenthesis (')')")}, {QStringLiteral("["), QStringLiteral("Opening bracket ('[')")},
                {QStringLiteral("]"), QStringLiteral("Closing bracket (']')")}, {QStringLiteral("="), QStringLiteral("Equal sign ('=')")},
                {QStringLiteral(":="), QStringLiteral("Assignment (':=')")}, {QStringLiteral("."), QStringLiteral("Period ('.')")},
                {QStringLiteral(".."), QStringLiteral("Range ('..')")}};
            auto it = names.find(w);
            error((it != names.end() ? *it : QStringLiteral("'%1'").arg(w.toUpper())) + QStringLiteral(" expected"));
        }
    }
    bool isKeyword(const Token& t) const
    {
        static const QSet<QString> kw = {
            QStringLiteral("AND"), QStringLiteral("ARRAY"), QStringLiteral("AS"), QStringLiteral("BEGIN"), QStringLiteral("CASE"),
            QStringLiteral("CONST"), QStringLiteral("DIV"), QStringLiteral("DO"), QStringLiteral("DOWNTO"), QStringLiteral("ELSE"),
            QStringLiteral("END"), QStringLiteral("EXCEPT"), QStringLiteral("FINALLY"), QStringLiteral("FOR"), QStringLiteral("FORWARD"),
            QStringLiteral("FUNCTION"), QStringLiteral("IF"), QStringLiteral("IN"), QStringLiteral("IS"), QStringLiteral("MOD"),
            QStringLiteral("NIL"), QStringLiteral("NOT"), QStringLiteral("OF"), QStringLiteral("ON"), QStringLiteral("OR"),
            QStringLiteral("OUT"), QStringLiteral("PROCEDURE"), QStringLiteral("PROGRAM"), QStringLiteral("RAISE"), QStringLiteral("RECORD"),
            QStringLiteral("REPEAT"), QStringLiteral("SET"), QStringLiteral("SHL"), QStringLiteral("SHR"), QStringLiteral("THEN"),
            QStringLiteral("TO"), QStringLiteral("TRY"), QStringLiteral("TYPE"), QStringLiteral("UNTIL"), QStringLiteral("USES"),
            QStringLiteral("VAR"), QStringLiteral("WHILE"), QStringLiteral("WITH"), QStringLiteral("XOR"), QStringLiteral("PACKED")};
        return t.kind == Token::Ident && kw.contains(t.up);
    }
    QString ident()
    {
        if (tk().kind != Token::Ident || isKeyword(tk())) error(QStringLiteral("Identifier expected"));
        return t_[p_++].text;
    }
    SrcPos here() const
    {
        SrcPos s;
        s.line = tk().line;
        s.col = tk().col;
        s.proc = cur_ ? cur_->number : 0;
        return s;
    }
    SrcPos stmtPos()
    {
        SrcPos s = here();
        s.offset = cur_->positions++;
        return s;
    }

    // ------------------------------------------------------------ hints
    void hint(int line, int col, const QString& text)
    {
        ScriptMessage m;
        m.kind = ScriptMessage::Hint;
        m.text = text;
        m.line = line;
        m.column = col;
        msgs_ << m;
    }
    void popScope()
    {
        QList<Sym*> unused;
        for (auto it = scopes_.back().names.begin(); it != scopes_.back().names.end(); ++it)
            if (it->hintable && !it->used) unused << &*it;
        std::sort(unused.begin(), unused.end(), [](Sym* a, Sym* b) { return a->line != b->line ? a->line < b->line : a->col < b->col; });
        for (Sym* s : unused) hint(s->line, s->col, QStringLiteral("Variable '%1' never used").arg(s->name));
        scopes_.pop_back();
    }

    // ------------------------------------------------------------ symbols
    Sym* lookup(const QString& up)
    {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->names.find(up);
            if (f != it->names.end()) return &*f;
        }
        return nullptr;
    }
    void declare(const QString& name, Sym s, int line, int col)
    {
        QString up = name.toUpper();
        if (scopes_.back().names.contains(up)) throw CompileError{QStringLiteral("Duplicate identifier '%1'").arg(name), line, col};
        s.name = name;
        s.line = line;
        s.col = col;
        scopes_.back().names.insert(up, std::move(s));
    }
    int newSlot(const QString& name, Type* t, bool isRef = false)
    {
        Slot s;
        s.name = name;
        s.type = t;
        s.isVarParam = isRef;
        cur_->vars.push_back(s);
        return int(cur_->vars.size()) - 1;
    }
    Sym* declareVar(const QString& name, Type* t, int line, int col, bool hintable)
    {
        Sym s;
        s.kind = Sym::Var;
        s.type = t;
        s.level = cur_->level;
        s.slot = newSlot(name, t);
        s.hintable = hintable;
        declare(name, s, line, col);
        return &scopes_.back().names[name.toUpper()];
    }

    ExprP varNode(const Sym& s)
    {
        int curLevel = cur_->level;
        if (s.level == 0) return std::make_unique<VarNode<GlobalLoc>>(s.type, GlobalLoc{s.slot});
        if (s.level == curLevel) {
            if (s.isRef) return std::make_unique<VarNode<LocalRefLoc>>(s.type, LocalRefLoc{s.slot});
            return std::make_unique<VarNode<LocalLoc>>(s.type, LocalLoc{s.slot});
        }
        if (s.isRef) return std::make_unique<VarNode<OuterRefLoc>>(s.type, OuterRefLoc{curLevel - s.level, s.slot});
        return std::make_unique<VarNode<OuterLoc>>(s.type, OuterLoc{curLevel - s.level, s.slot});
    }

    // ------------------------------------------------------------ types
    Type* classType(const QString& name)
    {
        QString up = name.toUpper();
        auto it = typeCache_.find(QStringLiteral("CLASS:") + up);
        if (it != typeCache_.end()) return *it;
        auto cls = reg_.findClassShared(name);
        if (!cls) return nullptr;
        prog_.usedClasses.push_back(cls);
        Type* t = prog_.newType(TK::Class, cls->name);
        t->cls = cls.get();
        typeCache_.insert(QStringLiteral("CLASS:") + up, t);
        return t;
    }
    Type* enumType(const ScriptRegistry::EnumInfo& e)
    {
        QString key = QStringLiteral("ENUM:") + e.name.toUpper();
        auto it = typeCache_.find(key);
        if (it != typeCache_.end()) return *it;
        Type* t = prog_.newType(TK::Enum, e.name);
        t->enumNames = e.values;
        t->lo = 0;
        t->hi = e.values.size() - 1;
        t->ik = IntKind::Int32;
        typeCache_.insert(key, t);
        return t;
    }
    Type* setOf(Type* elem)
    {
        QString key = QStringLiteral("SET:%1").arg(quintptr(elem));
        auto it = typeCache_.find(key);
        if (it != typeCache_.end()) return *it;
        Type* t = prog_.newType(TK::Set, QStringLiteral("set of ") + (elem ? elem->name : QString()));
        t->base = elem;
        typeCache_.insert(key, t);
        return t;
    }
    Type* openArrayOf(Type* elem)
    {
        if (elem == &T().Variant) return &T().ArrayOfConst;
        QString key = QStringLiteral("OPEN:%1").arg(quintptr(elem));
        auto it = typeCache_.find(key);
        if (it != typeCache_.end()) return *it;
        Type* t = prog_.newType(TK::OpenArray, QStringLiteral("array of ") + elem->name);
        t->base = elem;
        typeCache_.insert(key, t);
        return t;
    }
    Type* builtinType(const QString& up)
    {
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
            h.insert(QStringLiteral("ARRAY OF CONST"), &b.ArrayOfConst);
            return h;
        }();
        return m.value(up, nullptr);
    }
    // Resolves a type name as written in a declaration or a host signature.
    Type* typeByName(const QString& name, int depth = 0)
    {
        QString up = name.trimmed().toUpper();
        if (Type* b = builtinType(up)) return b;
        if (up.startsWith(QLatin1String("ARRAY OF "))) {
            Type* e = typeByName(name.trimmed().mid(9), depth + 1);
            return e ? openArrayOf(e) : nullptr;
        }
        if (Sym* s = lookup(up))
            if (s->kind == Sym::TypeName) return s->type;
        if (depth < 8)
            if (const QString* a = reg_.findAlias(name)) return typeByName(*a, depth + 1);
        if (const auto* e = reg_.findEnum(name)) return enumType(*e);
        if (const QString* el = reg_.findSet(name)) {
            Type* e = typeByName(*el, depth + 1);
            return e ? setOf(e) : nullptr;
        }
        return classType(name);
    }

    Type* parseType()
    {
        SrcPos at = here();
        if (accept("PACKED")) {}
        if (accept("ARRAY")) {
            if (accept("[")) {
                std::vector<std::pair<int64_t, int64_t>> dims;
                do {
                    Type* idx = nullptr;
                    int64_t lo, hi;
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
                    if (hi < lo || hi - lo > 100000000) errorAt(at, QStringLiteral("Invalid array bounds"));
                    dims.push_back({lo, hi});
                } while (accept(","));
                expect("]");
                if (!accept("OF")) error(QStringLiteral("'OF' expected"));
                Type* elem = parseType();
                for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                    Type* a = prog_.newType(TK::StaticArray, QStringLiteral("array"));
                    a->lo = it->first;
                    a->hi = it->second;
                    a->base = elem;
                    elem = a;
                }
                return elem;
            }
            if (!accept("OF")) error(QStringLiteral("'OF' expected"));
            if (accept("CONST")) return &T().ArrayOfConst;
            Type* elem = parseType();
            Type* a = prog_.newType(TK::DynArray, QStringLiteral("array of ") + elem->name);
            a->base = elem;
            return a;
        }
        if (accept("RECORD")) {
            Type* r = prog_.newType(TK::Record, QStringLiteral("record"));
            while (!is("END")) {
                QStringList names;
                std::vector<SrcPos> where;
                do {
                    where.push_back(here());
                    names << ident();
                } while (accept(","));
                expect(":");
                Type* ft = parseType();
                for (int k = 0; k < names.size(); ++k) {
                    if (r->fieldIndex(names[k]) >= 0) errorAt(where[size_t(k)], QStringLiteral("Duplicate identifier '%1'").arg(names[k]));
                    r->fields.push_back({names[k], ft});
                }
                if (!accept(";")) break;
            }
            if (!accept("END")) error(QStringLiteral("'END' expected"));
            return r;
        }
        if (accept("SET")) {
            if (!accept("OF")) error(QStringLiteral("'OF' expected"));
            Type* e = parseType();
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
            ident();
            return &T().Pointer;
        }
        if (is("PROCEDURE") || is("FUNCTION")) error(QStringLiteral("Procedural types are not supported"));
        if (is("CLASS")) error(QStringLiteral("Class declarations are not supported"));
        // A named type, or a subrange lo..hi.
        if (tk().kind == Token::Ident && !isKeyword(tk()) && peek().up != QLatin1String("..")) {
            Sym* s = lookup(tk().up);
            bool isConstName = s && (s->kind == Sym::Const || s->kind == Sym::EnumVal);
            if (!isConstName) {
                QString n = ident();
                if (n.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0 && accept("[")) {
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
        Type* t = prog_.newType(base->kind, base->name);
        *t = *base;
        t->isSubrange = true;
        t->lo = lo->evalInt(dummy);
        t->hi = hi->evalInt(dummy);
        if (t->hi < t->lo) errorAt(at, QStringLiteral("Low bound exceeds high bound"));
        return t;
    }

    int64_t constInt()
    {
        SrcPos at = here();
        ExprP e = parseExpr();
        if (!e->isConst() || !e->type->isOrdinal()) errorAt(at, QStringLiteral("Constant expression expected"));
        Exec dummy;
        return e->evalInt(dummy);
    }

    // ------------------------------------------------------------ conversions
    bool classCompatible(Type* from, Type* to)
    {
        if (from->kind == TK::Nil) return true;
        if (!from->cls || !to->cls) return false;
        return reg_.inheritsFrom(from->cls->name, to->cls->name);
    }
    bool sameType(Type* a, Type* b)
    {
        if (a == b) return true;
        if (a->kind != b->kind) return false;
        switch (a->kind) {
        case TK::Integer: return true;
        case TK::Boolean: case TK::Char: case TK::String: case TK::Variant: case TK::TextFile: return true;
        case TK::Float: return a->fk == b->fk || (a->fk != FloatKind::Single && b->fk != FloatKind::Single && a->fk != FloatKind::Currency && b->fk != FloatKind::Currency);
        case TK::Enum: return a->name.compare(b->name, Qt::CaseInsensitive) == 0 && a->enumNames == b->enumNames;
        case TK::Class: return a->cls == b->cls;
        case TK::Set: return !a->base || !b->base || sameType(a->base, b->base);
        case TK::DynArray: case TK::OpenArray: return sameType(a->base, b->base);
        case TK::StaticArray: return a->lo == b->lo && a->hi == b->hi && sameType(a->base, b->base);
        default: return false;
        }
    }
    [[noreturn]] void mismatch(const SrcPos& at, Type* from, Type* to)
    {
        (void)from;
        (void)to;
        errorAt(at, QStringLiteral("Type mismatch"));
    }
    // Converts `e` for use where `to` is expected; errors when incompatible.
    ExprP coerce(ExprP e, Type* to, const SrcPos& at)
    {
        Type* from = e->type;
        if (from == to) return e;
        if (from->kind == TK::Void) errorAt(at, QStringLiteral("Expression expected, procedure call found"));
        switch (to->kind) {
        case TK::Integer:
            if (from->kind == TK::Integer) return e;
            if (from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
            break;
        case TK::Float:
            if (from->kind == TK::Integer) return fold(std::make_unique<IntToFloat>(std::move(e)));
            if (from->kind == TK::Float) {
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

    ExprP fold(ExprP e)
    {
        if (!e->isConst() || dynamic_cast<ConstNode*>(e.get())) return e;
        Exec dummy;
        Value v;
        try {
            e->eval(dummy, v);
        } catch (const ScriptException& ex) {
            errorAt(e->pos, ex.message);
        }
        auto c = std::make_unique<ConstNode>(e->type, std::move(v));
        c->pos = e->pos;
        return c;
    }

    ExprP constStr(const QString& s)
    {
        return std::make_unique<ConstNode>(&T().String, Value::ofStr(s));
    }

    // ------------------------------------------------------------ expressions
    ExprP parseExpr(Type* expected = nullptr)
    {
        SrcPos at = here();
        ExprP l = parseSimple(expected);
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
                if (l->type->kind == TK::Variant) l = coerce(std::move(l), &T().Integer, at);
                if (!l->type->isOrdinal()) errorAt(at, QStringLiteral("Ordinal type required"));
                l = fold(std::make_unique<InSet>(std::move(l), std::move(r)));
                l->pos = at;
                continue;
            } else if (is("IS")) {
                ++p_;
                SrcPos w = here();
                QString cn = ident();
                Type* ct = classType(cn);
                if (!ct) errorAt(w, QStringLiteral("Unknown type '%1'").arg(cn));
                if (l->type->kind != TK::Class) errorAt(at, QStringLiteral("Class type required"));
                l = std::make_unique<IsNode>(std::move(l), ct->cls->name, false, &T().Boolean);
                continue;
            } else return l;
            ++p_;
            ExprP r = parseSimple(l->type->kind == TK::Set ? l->type : nullptr);
            l = binary(op, std::move(l), std::move(r), at);
        }
    }

    ExprP parseSimple(Type* expected)
    {
        SrcPos at = here();
        ExprP l;
        if (is("-") || is("+")) {
            bool neg = is("-");
            ++p_;
            l = parseTerm(expected);
            if (neg) {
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
        }
    }

    ExprP parseTerm(Type* expected)
    {
        SrcPos at = here();
        ExprP l = parseFactor(expected);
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
                l = std::make_unique<IsNode>(std::move(l), ct->cls->name, true, ct);
                continue;
            } else return l;
            ++p_;
            ExprP r = parseFactor(l->type->kind == TK::Set ? l->type : nullptr);
            l = binary(op, std::move(l), std::move(r), at);
        }
    }

    template <template <Op> class N, class... A>
    ExprP cmpNode(Op op, A&&... a)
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

    ExprP intBin(Op op, ExprP l, ExprP r, Type* t)
    {
        switch (op) {
        case Op::Add: return std::make_unique<IntBin<Op::Add>>(std::move(l), std::move(r), t);
        case Op::Sub: return std::make_unique<IntBin<Op::Sub>>(std::move(l), std::move(r), t);
        case Op::Mul: return std::make_unique<IntBin<Op::Mul>>(std::move(l), std::move(r), t);
        case Op::IDiv: return std::make_unique<IntBin<Op::IDiv>>(std::move(l), std::move(r), t);
        case Op::Mod: return std::make_unique<IntBin<Op::Mod>>(std::move(l), std::move(r), t);
        case Op::And: return std::make_unique<IntBin<Op::And>>(std::move(l), std::move(r), t);
        case Op::Or: return std::make_unique<IntBin<Op::Or>>(std::move(l), std::move(r), t);
        case Op::Xor: return std::make_unique<IntBin<Op::Xor>>(std::move(l), std::move(r), t);
        case Op::Shl: return std::make_unique<IntBin<Op::Shl>>(std::move(l), std::move(r), t);
        default: return std::make_unique<IntBin<Op::Shr>>(std::move(l), std::move(r), t);
        }
    }

    static bool isCmp(Op op) { return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge; }

    ExprP binary(Op op, ExprP l, ExprP r, const SrcPos& at)
    {
        ExprP e = binaryRaw(op, std::move(l), std::move(r), at);
        e->pos = at;
        return fold(std::move(e));
    }

    ExprP binaryRaw(Op op, ExprP l, ExprP r, const SrcPos& at)
    {
        Type* a = l->type;
        Type* b = r->type;
        if (a->kind == TK::Void || b->kind == TK::Void) errorAt(at, QStringLiteral("Type mismatch"));
        // Variants.
        if (a->kind == TK::Variant || b->kind == TK::Variant) {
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
            if (op != Op::Eq && op != Op::Ne) errorAt(at, QStringLiteral("Type mismatch"));
            bool okA = a->kind == TK::Class || a->kind == TK::Nil || a->kind == TK::Pointer || a->kind == TK::DynArray;
            bool okB = b->kind == TK::Class || b->kind == TK::Nil || b->kind == TK::Pointer || b->kind == TK::DynArray;
            if (!okA || !okB) errorAt(at, QStringLiteral("Type mismatch"));
            if (a->kind == TK::DynArray || b->kind == TK::DynArray) {
                // arr = nil: the array is empty.
                ExprP arr = a->kind == TK::DynArray ? std::move(l) : std::move(r);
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
            Type* rt = a->base ? a : b;
            if (op == Op::Add || op == Op::Sub || op == Op::Mul) return std::make_unique<SetBin>(std::move(l), std::move(r), op, rt);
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
                auto take = [&](ExprP e) {
                    if (auto* sc = dynamic_cast<StrConcat*>(e.get()))
                        for (auto& part : sc->parts) c->parts.push_back(std::move(part));
                    else c->parts.push_back(std::move(e));
                };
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
            if (isCmp(op)) return cmpNode<IntCmp>(op, std::move(l), std::move(r));
            errorAt(at, QStringLiteral("Type mismatch"));
        }
        // Ordinals compared with each other.
        if (isCmp(op) && a->isOrdinal() && b->isOrdinal()) {
            bool ok = (a->kind == b->kind) && (a->kind != TK::Enum || sameType(a, b));
            if (!ok) errorAt(at, QStringLiteral("Type mismatch"));
            return cmpNode<IntCmp>(op, std::move(l), std::move(r));
        }
        if (!a->isNumeric() || !b->isNumeric()) errorAt(at, QStringLiteral("Type mismatch"));
        bool ints = a->kind == TK::Integer && b->kind == TK::Integer;
        if (ints && op != Op::Div) {
            if (isCmp(op)) return cmpNode<IntCmp>(op, std::move(l), std::move(r));
            Type* rt = (a->ik == IntKind::Int64 || b->ik == IntKind::Int64) ? &T().Int64 : &T().Integer;
            return intBin(op, std::move(l), std::move(r), rt);
        }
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

    ExprP parseFactor(Type* expected)
    {
        SrcPos at = here();
        const Token& t = tk();
        ExprP e;
        switch (t.kind) {
        case Token::Int: {
            ++p_;
            Type* ty = (t.ival > INT32_MAX || t.ival < INT32_MIN) ? &T().Int64 : &T().Integer;
            e = std::make_unique<ConstNode>(ty, Value::ofInt(t.ival));
            break;
        }
        case Token::Float: ++p_; e = std::make_unique<ConstNode>(&T().Extended, Value::ofFloat(t.fval)); break;
        case Token::Str: {
            ++p_;
            if (t.text.size() == 1) e = std::make_unique<ConstNode>(&T().Char, Value::ofInt(t.text.at(0).unicode()));
            else e = constStr(t.text);
            break;
        }
        case Token::End: error(QStringLiteral("Unexpected end of file"));
        default: break;
        }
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
            e = parseFactor(nullptr);
            if (e->type->kind == TK::Boolean) e = std::make_unique<BoolNot>(std::move(e));
            else if (e->type->kind == TK::Integer) e = std::make_unique<IntNeg>(std::move(e), true);
            else if (e->type->kind == TK::Variant) e = std::make_unique<VarUnary>(std::move(e), true);
            else errorAt(at, QStringLiteral("Type mismatch"));
            e->pos = at;
            return fold(std::move(e));
        }
        if (accept("NIL")) {
            e = std::make_unique<ConstNode>(&T().Nil, [] { Value v; v.tag = VT::Obj; return v; }());
            e->pos = at;
            return e;
        }
        if (accept("@")) error(QStringLiteral("Pointers are not supported"));
        if (is("[")) {
            if (expected && expected->kind == TK::OpenArray) return parseArrayCtor(expected);
            return parseSetCtor(expected);
        }
        if (t.kind == Token::Ident && !isKeyword(t)) return rvalue(parseDesignator(), at);
        error(QStringLiteral("Expression expected"));
    }

    ExprP parseArrayCtor(Type* arrType)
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

    ExprP parseSetCtor(Type* expected)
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

    // ------------------------------------------------------------ designators
    struct Desig {
        enum Kind { Expr, Prop, TypeRef, Extern } kind = Expr;
        ExprP e;                    // value, or the object of a property
        const ScriptProperty* prop = nullptr;
        Type* propType = nullptr;
        std::vector<HostArg> index;
        Type* typeRef = nullptr;
        bool isCall = false;        // a call (statement allowed)
        bool strChar = false;       // e is a StrIndex over an addressable string
        SrcPos pos;
    };

    ExprP rvalue(Desig d, const SrcPos& at)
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

    const ScriptProperty* findProp(const ScriptClass* c, const QString& name)
    {
        for (int guard = 0; c && guard < 64; ++guard) {
            if (const ScriptProperty* p = c->findProperty(name)) return p;
            c = c->ancestor.isEmpty() ? nullptr : reg_.findClass(c->ancestor);
        }
        return nullptr;
    }
    const ScriptMethod* findMethod(const ScriptClass* c, const QString& name)
    {
        for (int guard = 0; c && guard < 64; ++guard) {
            if (const ScriptMethod* m = c->findMethod(name)) return m;
            c = c->ancestor.isEmpty() ? nullptr : reg_.findClass(c->ancestor);
        }
        return nullptr;
    }
    const ScriptProperty* findDefaultProp(const ScriptClass* c)
    {
        for (int guard = 0; c && guard < 64; ++guard) {
            for (const auto& p : c->properties)
                if (p.isDefault) return &p;
            c = c->ancestor.isEmpty() ? nullptr : reg_.findClass(c->ancestor);
        }
        return nullptr;
    }
    Type* memberType(const QString& name, const SrcPos& at)
    {
        if (name.isEmpty()) return &T().Void;
        Type* t = typeByName(name);
        if (!t) errorAt(at, QStringLiteral("Unknown type '%1'").arg(name));
        return t;
    }

    // Arguments for host methods, built-ins and user routines.
    struct ParamSpec { Type* type; ScriptParam::Mode mode; bool hasDefault; QVariant def; Routine::Param* userParam = nullptr; };

    std::vector<ParamSpec> specsOf(const ScriptMethod& m, const SrcPos& at)
    {
        std::vector<ParamSpec> v;
        for (const auto& p : m.params) v.push_back({memberType(p.typeName, at), p.mode, p.hasDefault, p.defaultValue});
        return v;
    }

    std::vector<HostArg> parseArgs(const std::vector<ParamSpec>& specs, const QString& name, bool parens, const char* close = ")")
    {
        std::vector<HostArg> out;
        SrcPos at = here();
        size_t k = 0;
        if (parens && !is(close)) {
            do {
                if (k >= specs.size()) error(QStringLiteral("Invalid number of parameters"));
                SrcPos w = here();
                const ParamSpec& s = specs[k];
                if (s.mode == ScriptParam::ByVar || s.mode == ScriptParam::ByOut) {
                    ExprP e = parseExpr();
                    if (!e->addressable()) errorAt(w, QStringLiteral("Variable required"));
                    if (!sameType(e->type, s.type) && s.type->kind != TK::Variant)
                        errorAt(w, QStringLiteral("Types of actual and formal var parameters must be identical"));
                    markAssigned(e.get());
                    out.push_back({std::move(e), s.type, true});
                } else {
                    ExprP e = parseExpr(s.type);
                    out.push_back({coerce(std::move(e), s.type, w), s.type, false});
                }
                ++k;
            } while (accept(","));
        }
        for (; k < specs.size(); ++k) {
            const ParamSpec& s = specs[k];
            if (!s.hasDefault) throw CompileError{QStringLiteral("Invalid number of parameters"), at.line, at.col};
            ExprP d;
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

    void markAssigned(Expr*) {}

    // A method, property or field selected from an object or record expression.
    Desig member(ExprP base, const QString& name, const SrcPos& at)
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
            if (!p->indexTypes.isEmpty() && is("[")) {
                ++p_;
                std::vector<ParamSpec> specs;
                for (const QString& it : p->indexTypes) specs.push_back({memberType(it, at), ScriptParam::ByValue, false, {}});
                d.index = parseArgs(specs, p->name, true, "]");
                expect("]");
            }
            return d;
        }
        if (const ScriptMethod* m = findMethod(c, name)) {
            if (m->isConstructor) errorAt(at, QStringLiteral("Constructors are called on the class: %1.%2").arg(c->name, m->name));
            auto specs = specsOf(*m, at);
            bool parens = accept("(");
            auto args = parseArgs(specs, m->name, parens);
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

    // Postfix selectors: .Name, [Index], for an expression.
    ExprP selectors(ExprP e)
    {
        Desig d;
        d.e = std::move(e);
        d = selectorsOf(std::move(d));
        return rvalue(std::move(d), d.pos);
    }

    Desig selectorsOf(Desig d)
    {
        for (;;) {
            SrcPos at = here();
            if (is(".")) {
                ++p_;
                SrcPos w = here();
                QString n = ident();
                if (d.kind == Desig::TypeRef) {
                    d = classMember(d.typeRef, n, w);
                    continue;
                }
                ExprP base = rvalue(std::move(d), w);
                d = member(std::move(base), n, w);
                continue;
            }
            if (is("[")) {
                if (d.kind == Desig::TypeRef) error(QStringLiteral("Expression expected, type found"));
                if (d.kind == Desig::Prop && !d.prop->indexTypes.isEmpty() && d.index.empty()) {
                    ++p_;
                    std::vector<ParamSpec> specs;
                    for (const QString& it : d.prop->indexTypes) specs.push_back({memberType(it, at), ScriptParam::ByValue, false, {}});
                    d.index = parseArgs(specs, d.prop->name, true, "]");
                    expect("]");
                    continue;
                }
                ExprP base = rvalue(std::move(d), at);
                ++p_;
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
                    std::vector<ParamSpec> specs;
                    for (const QString& it : dp->indexTypes) specs.push_back({memberType(it, at), ScriptParam::ByValue, false, {}});
                    d.index = parseArgs(specs, dp->name, true, "]");
                    expect("]");
                    continue;
                }
                ExprP cur = std::move(base);
                do {
                    SrcPos w = here();
                    ExprP idx = parseExpr();
                    Type* ct = cur->type;
                    if (ct->kind == TK::String) {
                        idx = coerce(std::move(idx), &T().Integer, w);
                        bool addr = cur->addressable();
                        cur = std::make_unique<StrIndex>(std::move(cur), std::move(idx));
                        d.strChar = addr;
                    } else if (ct->kind == TK::StaticArray) {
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
            if (is("(") && d.kind == Desig::Expr && d.e && d.e->type->kind == TK::Class && false) {
                continue;
            }
            if (is("^")) error(QStringLiteral("Pointers are not supported"));
            return d;
        }
    }

    // TStringList.Create, TForm.ClassName ...
    Desig classMember(Type* ct, const QString& name, const SrcPos& at)
    {
        if (ct->kind != TK::Class) errorAt(at, QStringLiteral("Class type required"));
        const ScriptMethod* m = findMethod(ct->cls, name);
        Desig d;
        d.pos = at;
        if (!m) {
            if (name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0) {
                d.e = constStr(ct->cls->name);
                if (accept("(")) expect(")");
                return d;
            }
            errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
        }
        if (!m->isConstructor && !m->isClassMethod) errorAt(at, QStringLiteral("Method '%1' needs an object").arg(m->name));
        auto specs = specsOf(*m, at);
        bool parens = accept("(");
        auto args = parseArgs(specs, m->name, parens);
        if (parens) expect(")");
        Type* rt = m->isConstructor ? ct : memberType(m->resultType, at);
        auto mc = std::make_unique<MethodCall>(nullptr, m, rt);
        mc->cls = ct->cls;
        mc->args = std::move(args);
        mc->pos = at;
        d.e = std::move(mc);
        d.isCall = true;
        return d;
    }

    Desig parseDesignator()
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
                if (!has && (up == QLatin1String("FREE") || up == QLatin1String("CLASSNAME"))) has = true;
            }
            if (!has) continue;
            ExprP base;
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
            const ScriptMethod& m = builtinSigs_[size_t(*bi)];
            auto specs = specsOf(m, at);
            bool parens = accept("(");
            auto args = parseArgs(specs, m.name, parens);
            if (parens) expect(")");
            auto c = std::make_unique<CallBuiltin>(Builtins()[size_t(*bi)].fn, memberType(m.resultType, at));
            for (auto& a : args) {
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
            prog_.usedFunctions.push_back(hf);
            auto specs = specsOf(hf->signature, at);
            bool parens = accept("(");
            auto args = parseArgs(specs, hf->signature.name, parens);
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
            for (; k < e->values.size(); ++k)
                if (e->values[k].compare(name, Qt::CaseInsensitive) == 0) break;
            d.e = std::make_unique<ConstNode>(t, Value::ofInt(k));
            d.e->pos = at;
            return d;
        }
        errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
    }

    Desig typeDesignator(Type* t, const SrcPos& at)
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

    ExprP typecast(ExprP e, Type* to, const SrcPos& at)
    {
        Type* from = e->type;
        if (to->isOrdinal() && (from->isOrdinal())) return fold(std::make_unique<OrdCast>(std::move(e), to));
        if (to->isOrdinal() && from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        if (to->kind == TK::Class && (from->kind == TK::Class || from->kind == TK::Nil)) {
            e->type = to;  // unchecked cast, as the dialect does
            return e;
        }
        if (to->kind == TK::Class && from->kind == TK::Variant) return std::make_unique<FromVariantNode>(std::move(e), to);
        if (to->kind == TK::String && from->kind == TK::Char) return coerce(std::move(e), to, at);
        if (to->kind == TK::Float && from->isNumeric()) return coerce(std::move(e), to, at);
        if (to->kind == TK::Integer && from->kind == TK::Class) errorAt(at, QStringLiteral("Invalid typecast"));
        return coerce(std::move(e), to, at);
    }

    ExprP userCall(Routine* r, const SrcPos& at)
    {
        std::vector<ParamSpec> specs;
        for (auto& p : r->params) specs.push_back({p.type, p.mode, p.hasDefault, {}, &p});
        bool parens = accept("(");
        auto args = parseArgs(specs, r->name, parens);
        if (parens) expect(")");
        auto c = std::make_unique<CallUser>(r, cur_->level);
        for (auto& a : args) c->args.push_back(std::move(a.e));
        c->pos = at;
        return c;
    }

    // ------------------------------------------------------------ intrinsics
    ExprP lvalueArg(const SrcPos& w)
    {
        ExprP e = parseExpr();
        if (!e->addressable()) errorAt(w, QStringLiteral("Variable required"));
        return e;
    }

    ExprP builtinNode(BuiltinFn fn, Type* rt, std::vector<std::pair<ExprP, bool>> args, const SrcPos& at)
    {
        auto c = std::make_unique<CallBuiltin>(fn, rt);
        for (auto& a : args) {
            c->args.push_back(std::move(a.first));
            c->byRef.push_back(a.second);
        }
        c->pos = at;
        return c;
    }

    ExprP intrinsic(Intr k, const QString& name, const SrcPos& at);
    StmtP parseStatement();
    StmtP parseCompound();
    StmtP parseStatementList(const char* end1, const char* end2 = nullptr, const char* end3 = nullptr);
    StmtP assignment(Desig d, const SrcPos& at);
    void parseDecls(bool global);
    void parseVarSection(bool global);
    void parseConstSection();
    void parseTypeSection();
    void parseRoutine(bool isFunction);
    void parseParams(Routine* r);
    void initBuiltins();
    std::vector<std::pair<int, ExprP>> pendingGlobalInits_;
    std::vector<std::pair<int, ExprP>> localInits_;
};

// ---------------------------------------------------------------- intrinsics

static void setInt(Value& out, int64_t v) { out.clear(); out.tag = VT::Int; out.i = v; }

ExprP Compiler::intrinsic(Intr k, const QString& name, const SrcPos& at)
{
    bool parens = accept("(");
    auto close = [&] { if (parens) expect(")"); };
    auto needParens = [&] { if (!parens) error(QStringLiteral("Opening parenthesis ('(') expected")); };
    std::vector<std::pair<ExprP, bool>> a;
    switch (k) {
    case Intr::Inc: case Intr::Dec: {
        needParens();
        SrcPos w = here();
        ExprP v = lvalueArg(w);
        if (!v->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
        ExprP n;
        if (accept(",")) { SrcPos w2 = here(); n = coerce(parseExpr(), &T().Int64, w2); }
        else n = std::make_unique<ConstNode>(&T().Int64, Value::ofInt(1));
        close();
        bool dec = k == Intr::Dec;
        IntKind ik = v->type->kind == TK::Integer ? v->type->ik : IntKind::Int64;
        a.emplace_back(std::move(v), true);
        a.emplace_back(std::move(n), false);
        BuiltinFn fn;
        switch (ik) {
        case IntKind::Int32: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int32_t(v[0].p->i - v[1].i); }
                                      : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int32_t(v[0].p->i + v[1].i); }; break;
        case IntKind::Int64: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i -= v[1].i; }
                                      : +[](Exec&, Value* v, int, Value&) { v[0].p->i += v[1].i; }; break;
        case IntKind::UInt8: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint8_t(v[0].p->i - v[1].i); }
                                      : +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint8_t(v[0].p->i + v[1].i); }; break;
        case IntKind::UInt16: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint16_t(v[0].p->i - v[1].i); }
                                       : +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint16_t(v[0].p->i + v[1].i); }; break;
        case IntKind::UInt32: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint32_t(v[0].p->i - v[1].i); }
                                       : +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint32_t(v[0].p->i + v[1].i); }; break;
        case IntKind::Int8: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int8_t(v[0].p->i - v[1].i); }
                                     : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int8_t(v[0].p->i + v[1].i); }; break;
        default: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int16_t(v[0].p->i - v[1].i); }
                          : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int16_t(v[0].p->i + v[1].i); }; break;
        }
        return builtinNode(fn, &T().Void, std::move(a), at);
    }
    case Intr::Length: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        close();
        Type* t = v->type;
        if (t->kind == TK::String) {
            a.emplace_back(std::move(v), false);
            return builtinNode(+[](Exec&, Value* v, int, Value& out) { setInt(out, v[0].s.size()); }, &T().Integer, std::move(a), at);
        }
        if (t->kind == TK::Char) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(1));
        if (t->kind == TK::StaticArray) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(t->hi - t->lo + 1));
        if (t->kind == TK::DynArray || t->kind == TK::OpenArray || t->kind == TK::Variant) {
            a.emplace_back(std::move(v), false);
            return builtinNode(+[](Exec&, Value* v, int, Value& out) {
                if (v[0].tag == VT::Str) { setInt(out, v[0].s.size()); return; }
                if (v[0].tag == VT::Empty || v[0].tag == VT::Null) { setInt(out, 0); return; }
                setInt(out, v[0].h ? int64_t(static_cast<ArrayData&>(*v[0].h).e.size()) : 0);
            }, &T().Integer, std::move(a), at);
        }
        errorAt(w, QStringLiteral("Type mismatch"));
    }
    case Intr::SetLength: {
        needParens();
        SrcPos w = here();
        ExprP v = lvalueArg(w);
        expect(",");
        SrcPos w2 = here();
        ExprP n = coerce(parseExpr(), &T().Int64, w2);
        close();
        Type* t = v->type;
        if (t->kind == TK::String) {
            a.emplace_back(std::move(v), true);
            a.emplace_back(std::move(n), false);
            return builtinNode(+[](Exec&, Value* v, int, Value&) {
                int64_t len = std::max<int64_t>(0, v[1].i);
                if (len > 0x7FFFFFF) Throw(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
                v[0].p->s.resize(qsizetype(len), QLatin1Char(' '));
            }, &T().Void, std::move(a), at);
        }
        if (t->kind != TK::DynArray) errorAt(w, QStringLiteral("Type mismatch"));
        // The element type travels as a constant argument.
        Value tv;
        tv.tag = VT::Int;
        tv.i = int64_t(reinterpret_cast<intptr_t>(t->base));
        a.emplace_back(std::move(v), true);
        a.emplace_back(std::move(n), false);
        a.emplace_back(std::make_unique<ConstNode>(&T().Int64, tv), false);
        return builtinNode(+[](Exec&, Value* v, int, Value&) {
            int64_t len = v[1].i;
            if (len < 0) len = 0;
            if (len > 50000000) Throw(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
            Type* elem = reinterpret_cast<Type*>(intptr_t(v[2].i));
            Value& arr = *v[0].p;
            auto na = std::make_shared<ArrayData>();
            na->e.resize(size_t(len));
            size_t keep = 0;
            if (arr.h) {
                auto& old = static_cast<ArrayData&>(*arr.h);
                keep = std::min(old.e.size(), size_t(len));
                for (size_t j = 0; j < keep; ++j) CopyInto(elem, old.e[j], na->e[j]);
            }
            for (size_t j = keep; j < size_t(len); ++j) InitValue(elem, na->e[j]);
            arr.tag = VT::Heap;
            arr.h = na;
        }, &T().Void, std::move(a), at);
    }
    case Intr::High: case Intr::Low: {
        needParens();
        SrcPos w = here();
        bool high = k == Intr::High;
        Type* t = nullptr;
        ExprP v;
        if (tk().kind == Token::Ident && (peek().is(")"))) {
            Sym* s = lookup(tk().up);
            if ((s && s->kind == Sym::TypeName) || (!s && typeByName(tk().text))) {
                t = s ? s->type : typeByName(tk().text);
                ++p_;
            }
        }
        if (!t) {
            v = parseExpr();
            t = v->type;
        }
        close();
        if (t->kind == TK::StaticArray) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(high ? t->hi : t->lo));
        if (t->isOrdinal() && !v) {
            Value c = Value::ofInt(high ? t->hi : t->lo);
            return std::make_unique<ConstNode>(t, c);
        }
        if (t->kind == TK::Integer && v) {
            Value c = Value::ofInt(high ? t->hi : t->lo);
            return std::make_unique<ConstNode>(t, c);
        }
        if ((t->kind == TK::DynArray || t->kind == TK::OpenArray || t->kind == TK::String) && v) {
            if (!high) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(t->kind == TK::String ? 1 : 0));
            a.emplace_back(std::move(v), false);
            if (t->kind == TK::String)
                return builtinNode(+[](Exec&, Value* v, int, Value& out) { setInt(out, v[0].s.size()); }, &T().Integer, std::move(a), at);
            return builtinNode(+[](Exec&, Value* v, int, Value& out) {
                setInt(out, (v[0].h ? int64_t(static_cast<ArrayData&>(*v[0].h).e.size()) : 0) - 1);
            }, &T().Integer, std::move(a), at);
        }
        errorAt(w, QStringLiteral("Type mismatch"));
    }
    case Intr::Ord: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        close();
        if (v->type->kind == TK::Variant) v = coerce(std::move(v), &T().Int64, w);
        if (!v->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
        Type* rt = v->type->kind == TK::Integer && v->type->ik == IntKind::Int64 ? &T().Int64 : &T().Integer;
        return fold(std::make_unique<OrdCast>(std::move(v), rt));
    }
    case Intr::Chr: {
        needParens();
        SrcPos w = here();
        ExprP v = coerce(parseExpr(), &T().Integer, w);
        close();
        return fold(std::make_unique<OrdCast>(std::move(v), &T().Char));
    }
    case Intr::Succ: case Intr::Pred: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        close();
        if (!v->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
        Type* t = v->type;
        ExprP one = std::make_unique<ConstNode>(&T().Integer, Value::ofInt(1));
        ExprP asInt = std::make_unique<OrdCast>(std::move(v), &T().Int64);
        ExprP sum = k == Intr::Succ ? intBin(Op::Add, std::move(asInt), std::move(one), &T().Int64)
                                    : intBin(Op::Sub, std::move(asInt), std::move(one), &T().Int64);
        return fold(std::make_unique<OrdCast>(std::move(sum), t));
    }
    case Intr::SizeOf: {
        needParens();
        Type* t = nullptr;
        if (tk().kind == Token::Ident && peek().is(")")) t = typeByName(tk().text);
        if (t) ++p_;
        else t = parseExpr()->type;
        close();
        int64_t size = 4;
        switch (t->kind) {
        case TK::Integer:
            switch (t->ik) {
            case IntKind::Int64: size = 8; break;
            case IntKind::UInt8: case IntKind::Int8: size = 1; break;
            case IntKind::UInt16: case IntKind::Int16: size = 2; break;
            default: size = 4;
            }
            break;
        case TK::Boolean: size = 1; break;
        case TK::Char: size = 1; break;
        case TK::Float: size = t->fk == FloatKind::Single ? 4 : t->fk == FloatKind::Extended ? 10 : 8; break;
        case TK::Variant: size = 16; break;
        case TK::Set: size = 32; break;
        case TK::StaticArray: size = (t->hi - t->lo + 1) * 4; break;
        case TK::Record: size = int64_t(t->fields.size()) * 4; break;
        default: size = 4;
        }
        return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(size));
    }
    case Intr::Assigned: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        close();
        if (v->type->kind != TK::Class && v->type->kind != TK::Pointer && v->type->kind != TK::DynArray && v->type->kind != TK::Variant)
            errorAt(w, QStringLiteral("Type mismatch"));
        a.emplace_back(std::move(v), false);
        return builtinNode(+[](Exec&, Value* v, int, Value& out) {
            bool r = v[0].o != nullptr && v[0].o->isAlive();
            if (v[0].tag == VT::Heap) r = v[0].h && !static_cast<ArrayData&>(*v[0].h).e.empty();
            out.clear(); out.tag = VT::Bool; out.i = r;
        }, &T().Boolean, std::move(a), at);
    }
    case Intr::Include: case Intr::Exclude: {
        needParens();
        SrcPos w = here();
        ExprP s = lvalueArg(w);
        if (s->type->kind != TK::Set) errorAt(w, QStringLiteral("Set type required"));
        expect(",");
        SrcPos w2 = here();
        ExprP e = parseExpr();
        if (s->type->base) e = coerce(std::move(e), s->type->base, w2);
        close();
        a.emplace_back(std::move(s), true);
        a.emplace_back(std::move(e), false);
        if (k == Intr::Include)
            return builtinNode(+[](Exec&, Value* v, int, Value&) {
                if (!v[0].p->h) v[0].p->h = std::make_shared<SetData>();
                static_cast<SetData&>(*v[0].p->h).add(v[1].i);
            }, &T().Void, std::move(a), at);
        return builtinNode(+[](Exec&, Value* v, int, Value&) {
            if (v[0].p->h) static_cast<SetData&>(*v[0].p->h).remove(v[1].i);
        }, &T().Void, std::move(a), at);
    }
    case Intr::Copy: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        Type* t = v->type;
        ExprP from, count;
        if (accept(",")) {
            SrcPos w2 = here();
            from = coerce(parseExpr(), &T().Int64, w2);
            expect(",");
            SrcPos w3 = here();
            count = coerce(parseExpr(), &T().Int64, w3);
        }
        close();
        if (t->kind == TK::DynArray) {
            if (!from) from = std::make_unique<ConstNode>(&T().Int64, Value::ofInt(0));
            if (!count) count = std::make_unique<ConstNode>(&T().Int64, Value::ofInt(INT32_MAX));
            Value tv = Value::ofInt(int64_t(reinterpret_cast<intptr_t>(t->base)));
            a.emplace_back(std::move(v), false);
            a.emplace_back(std::move(from), false);
            a.emplace_back(std::move(count), false);
            a.emplace_back(std::make_unique<ConstNode>(&T().Int64, tv), false);
            return builtinNode(+[](Exec&, Value* v, int, Value& out) {
                Type* elem = reinterpret_cast<Type*>(intptr_t(v[3].i));
                auto na = std::make_shared<ArrayData>();
                if (v[0].h) {
                    auto& src = static_cast<ArrayData&>(*v[0].h);
                    int64_t st = std::max<int64_t>(0, v[1].i), n = int64_t(src.e.size());
                    int64_t cnt = std::min<int64_t>(v[2].i, n - st);
                    for (int64_t j = 0; j < cnt; ++j) { na->e.emplace_back(); CopyInto(elem, src.e[size_t(st + j)], na->e.back()); }
                }
                out.clear(); out.tag = VT::Heap; out.h = na;
            }, t, std::move(a), at);
        }
        if (!from) errorAt(w, QStringLiteral("Invalid number of parameters"));
        v = coerce(std::move(v), &T().String, w);
        a.emplace_back(std::move(v), false);
        a.emplace_back(std::move(from), false);
        a.emplace_back(std::move(count), false);
        return builtinNode(+[](Exec&, Value* v, int, Value& out) {
            const QString& s = v[0].s;
            int64_t idx = v[1].i, cnt = v[2].i;
            if (idx < 1) idx = 1;
            out.clear();
            out.tag = VT::Str;
            if (idx > s.size() || cnt <= 0) return;
            out.s = s.mid(qsizetype(idx - 1), qsizetype(std::min<int64_t>(cnt, s.size())));
        }, &T().String, std::move(a), at);
    }
    case Intr::Abs: case Intr::Sqr: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        close();
        if (v->type->kind == TK::Variant) v = coerce(std::move(v), &T().Extended, w);
        if (!v->type->isNumeric()) errorAt(w, QStringLiteral("Type mismatch"));
        bool isInt = v->type->kind == TK::Integer;
        Type* rt = isInt ? (v->type->ik == IntKind::Int64 ? &T().Int64 : &T().Integer) : &T().Extended;
        a.emplace_back(std::move(v), false);
        if (k == Intr::Abs)
            return builtinNode(isInt ? +[](Exec&, Value* v, int, Value& out) { setInt(out, v[0].i < 0 ? -v[0].i : v[0].i); }
                                     : +[](Exec&, Value* v, int, Value& out) { double d = std::fabs(v[0].d); out.clear(); out.tag = VT::Float; out.d = d; },
                               rt, std::move(a), at);
        return builtinNode(isInt ? +[](Exec&, Value* v, int, Value& out) { setInt(out, v[0].i * v[0].i); }
                                 : +[](Exec&, Value* v, int, Value& out) { double d = v[0].d * v[0].d; out.clear(); out.tag = VT::Float; out.d = d; },
                           rt, std::move(a), at);
    }
    case Intr::Max: case Intr::Min: {
        needParens();
        SrcPos w = here();
        ExprP x1 = parseExpr();
        expect(",");
        ExprP x2 = parseExpr();
        close();
        bool ints = x1->type->kind == TK::Integer && x2->type->kind == TK::Integer;
        Type* rt = ints ? &T().Int64 : &T().Extended;
        x1 = coerce(std::move(x1), rt, w);
        x2 = coerce(std::move(x2), rt, w);
        a.emplace_back(std::move(x1), false);
        a.emplace_back(std::move(x2), false);
        bool mx = k == Intr::Max;
        BuiltinFn fn = ints ? (mx ? +[](Exec&, Value* v, int, Value& out) { setInt(out, std::max(v[0].i, v[1].i)); }
                                  : +[](Exec&, Value* v, int, Value& out) { setInt(out, std::min(v[0].i, v[1].i)); })
                            : (mx ? +[](Exec&, Value* v, int, Value& out) { double d = std::max(v[0].d, v[1].d); out.clear(); out.tag = VT::Float; out.d = d; }
                                  : +[](Exec&, Value* v, int, Value& out) { double d = std::min(v[0].d, v[1].d); out.clear(); out.tag = VT::Float; out.d = d; });
        return builtinNode(fn, rt, std::move(a), at);
    }
    case Intr::Random: {
        if (parens && !is(")")) {
            SrcPos w = here();
            ExprP n = coerce(parseExpr(), &T().Int64, w);
            close();
            a.emplace_back(std::move(n), false);
            return builtinNode(+[](Exec&, Value* v, int, Value& out) {
                int64_t n = v[0].i;
                setInt(out, n <= 0 ? 0 : int64_t(QRandomGenerator::global()->bounded(quint64(n))));
            }, &T().Integer, std::move(a), at);
        }
        close();
        return builtinNode(+[](Exec&, Value*, int, Value& out) {
            out.clear(); out.tag = VT::Float; out.d = QRandomGenerator::global()->generateDouble();
        }, &T().Extended, std::move(a), at);
    }
    case Intr::Write: case Intr::WriteLn: case Intr::Read: case Intr::ReadLn: {
        bool write = k == Intr::Write || k == Intr::WriteLn;
        bool line = k == Intr::WriteLn || k == Intr::ReadLn;
        ExprP file;
        std::vector<ExprP> items;
        if (parens && !is(")")) {
            do {
                SrcPos w = here();
                ExprP e = parseExpr();
                if (e->type->kind == TK::TextFile && !file && items.empty()) { file = std::move(e); continue; }
                if (write) {
                    if (accept(":")) { parseExpr(); if (accept(":")) parseExpr(); }
                    e = coerce(std::move(e), &T().Variant, w);
                } else if (!e->addressable()) {
                    errorAt(w, QStringLiteral("Variable required"));
                } else if (e->type->kind != TK::String && e->type->kind != TK::Integer && e->type->kind != TK::Float
                           && e->type->kind != TK::Variant && e->type->kind != TK::Char) {
                    errorAt(w, QStringLiteral("Type mismatch"));
                }
                items.push_back(std::move(e));
            } while (accept(","));
        }
        close();
        a.emplace_back(file ? std::move(file) : std::make_unique<ConstNode>(&T().Nil, Value()), file != nullptr);
        a.emplace_back(std::make_unique<ConstNode>(&T().Integer, Value::ofInt(line)), false);
        for (auto& e : items) {
            bool ref = !write;
            Type* et = e->type;
            a.emplace_back(std::move(e), ref);
            a.emplace_back(std::make_unique<ConstNode>(&T().Int64, Value::ofInt(int64_t(reinterpret_cast<intptr_t>(et)))), false);
        }
        return builtinNode(write ? BuiltinTextWrite : BuiltinTextRead, &T().Void, std::move(a), at);
    }
    case Intr::Str: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        int width = 0, decimals = -1;
        if (accept(":")) { width = int(constInt()); if (accept(":")) decimals = int(constInt()); }
        expect(",");
        SrcPos w2 = here();
        ExprP target = lvalueArg(w2);
        if (target->type->kind != TK::String) errorAt(w2, QStringLiteral("Type mismatch"));
        close();
        if (!v->type->isNumeric()) errorAt(w, QStringLiteral("Type mismatch"));
        bool isInt = v->type->kind == TK::Integer;
        if (!isInt) v = coerce(std::move(v), &T().Extended, w);
        a.emplace_back(std::move(v), false);
        a.emplace_back(std::move(target), true);
        a.emplace_back(std::make_unique<ConstNode>(&T().Integer, Value::ofInt(width)), false);
        a.emplace_back(std::make_unique<ConstNode>(&T().Integer, Value::ofInt(decimals)), false);
        return builtinNode(+[](Exec&, Value* v, int, Value&) {
            QString s;
            if (v[0].tag == VT::Float) s = v[3].i >= 0 ? QString::number(v[0].d, 'f', int(v[3].i)) : QString::number(v[0].d, 'E', 14);
            else s = QString::number(v[0].i);
            v[1].p->s = s.rightJustified(int(v[2].i));
        }, &T().Void, std::move(a), at);
    }
    case Intr::Concat: {
        needParens();
        auto c = std::make_unique<StrConcat>();
        do {
            SrcPos w = here();
            c->parts.push_back(coerce(parseExpr(), &T().String, w));
        } while (accept(","));
        close();
        c->pos = at;
        return fold(std::move(c));
    }
    case Intr::Exit: case Intr::Break: case Intr::Continue:
        errorAt(at, QStringLiteral("Statement expected, '%1' found").arg(name));
    default: break;
    }
    errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
}

// ---------------------------------------------------------------- statements

StmtP Compiler::parseCompound()
{
    if (!accept("BEGIN")) error(QStringLiteral("'BEGIN' expected"));
    StmtP b = parseStatementList("END");
    if (!accept("END")) error(QStringLiteral("'END' expected"));
    return b;
}

StmtP Compiler::parseStatementList(const char* end1, const char* end2, const char* end3)
{
    auto block = std::make_unique<Block>();
    auto atEnd = [&] {
        return is(end1) || (end2 && is(end2)) || (end3 && is(end3)) || tk().kind == Token::End;
    };
    while (!atEnd()) {
        if (accept(";")) continue;
        StmtP s = parseStatement();
        if (s) block->list.push_back(std::move(s));
        if (atEnd()) break;
        if (!accept(";")) error(QStringLiteral("Semicolon (';') expected"));
    }
    if (block->list.size() == 1) return std::move(block->list[0]);
    return block;
}

StmtP Compiler::assignment(Desig d, const SrcPos& at)
{
    SrcPos vpos = here();
    if (d.kind == Desig::TypeRef) errorAt(at, QStringLiteral("Variable required"));
    if (d.kind == Desig::Prop) {
        if (d.prop->readOnly) errorAt(at, QStringLiteral("Cannot assign to a read-only property"));
        if (!d.prop->indexTypes.isEmpty() && d.index.empty()) errorAt(at, QStringLiteral("Opening bracket ('[') expected"));
        auto s = std::make_unique<AssignProp>();
        s->pos = at;
        s->value = coerce(parseExpr(d.propType), d.propType, vpos);
        s->obj = std::move(d.e);
        s->p = d.prop;
        s->ptype = d.propType;
        s->index = std::move(d.index);
        return s;
    }
    if (d.kind == Desig::Extern) {
        auto s = std::make_unique<AssignExtern>();
        s->pos = at;
        Type* t = d.e->type;
        s->value = coerce(parseExpr(t), t, vpos);
        s->target.reset(static_cast<ExternNode*>(d.e.release()));
        return s;
    }
    ExprP target = std::move(d.e);
    if (auto* si = dynamic_cast<StrIndex*>(target.get())) {
        if (!si->str->addressable()) errorAt(at, QStringLiteral("Variable required"));
        auto s = std::make_unique<AssignStrChar>();
        s->pos = at;
        s->value = coerce(parseExpr(&T().Char), &T().Char, vpos);
        s->str = std::move(si->str);
        s->index = std::move(si->index);
        return s;
    }
    if (!target->addressable()) errorAt(at, QStringLiteral("Variable required"));
    Type* t = target->type;
    ExprP value = coerce(parseExpr(t), t, vpos);
    switch (t->kind) {
    case TK::Integer: case TK::Enum: case TK::Char: case TK::Boolean: {
        auto s = std::make_unique<AssignInt>();
        s->ik = t->kind == TK::Integer ? t->ik : IntKind::Int64;
        if (t->kind == TK::Boolean) s->ik = IntKind::Int64;
        s->target = std::move(target);
        s->value = std::move(value);
        s->pos = at;
        return s;
    }
    case TK::Float: {
        auto s = std::make_unique<AssignFloat>();
        s->target = std::move(target);
        s->value = std::move(value);
        s->pos = at;
        return s;
    }
    case TK::String: {
        // S := S + X appends in place.
        auto* cat = dynamic_cast<StrConcat*>(value.get());
        if (cat && cat->parts.size() >= 2) {
            auto* v0 = cat->parts[0].get();
            bool same = false;
            auto sameLoc = [&](auto* a, auto* b) { return a && b && a->loc.idx == b->loc.idx; };
            if (sameLoc(dynamic_cast<VarNode<LocalLoc>*>(v0), dynamic_cast<VarNode<LocalLoc>*>(target.get()))) same = true;
            if (sameLoc(dynamic_cast<VarNode<GlobalLoc>*>(v0), dynamic_cast<VarNode<GlobalLoc>*>(target.get()))) same = true;
            if (sameLoc(dynamic_cast<VarNode<LocalRefLoc>*>(v0), dynamic_cast<VarNode<LocalRefLoc>*>(target.get()))) same = true;
            if (same) {
                auto s = std::make_unique<AppendStr>();
                s->target = std::move(target);
                for (size_t j = 1; j < cat->parts.size(); ++j) s->parts.push_back(std::move(cat->parts[j]));
                s->pos = at;
                return s;
            }
        }
        auto s = std::make_unique<AssignStr>();
        s->target = std::move(target);
        s->value = std::move(value);
        s->pos = at;
        return s;
    }
    default: {
        auto s = std::make_unique<AssignAny>();
        s->target = std::move(target);
        s->value = std::move(value);
        s->pos = at;
        return s;
    }
    }
}

StmtP Compiler::parseStatement()
{
    SrcPos at = stmtPos();
    if (is("BEGIN")) return parseCompound();
    if (accept("IF")) {
        auto s = std::make_unique<IfStmt>();
        s->pos = at;
        SrcPos w = here();
        s->cond = coerce(parseExpr(), &T().Boolean, w);
        if (!accept("THEN")) error(QStringLiteral("'THEN' expected"));
        if (!is("ELSE") && !is(";") && !is("END")) s->then = parseStatement();
        if (accept("ELSE")) {
            if (!is(";") && !is("END")) s->els = parseStatement();
        }
        return s;
    }
    if (accept("WHILE")) {
        auto s = std::make_unique<WhileStmt>();
        s->pos = at;
        SrcPos w = here();
        s->cond = coerce(parseExpr(), &T().Boolean, w);
        if (!accept("DO")) error(QStringLiteral("'DO' expected"));
        ++loopDepth_;
        if (!is(";") && !is("END")) s->body = parseStatement();
        --loopDepth_;
        return s;
    }
    if (accept("REPEAT")) {
        auto s = std::make_unique<RepeatStmt>();
        s->pos = at;
        ++loopDepth_;
        s->body = parseStatementList("UNTIL");
        --loopDepth_;
        if (!accept("UNTIL")) error(QStringLiteral("'UNTIL' expected"));
        SrcPos w = here();
        s->cond = coerce(parseExpr(), &T().Boolean, w);
        return s;
    }
    if (accept("FOR")) {
        auto s = std::make_unique<ForStmt>();
        s->pos = at;
        SrcPos w = here();
        Desig d = parseDesignator();
        if (d.kind != Desig::Expr || !d.e->addressable()) errorAt(w, QStringLiteral("Variable required"));
        if (!d.e->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
        Type* vt = d.e->type;
        s->var = std::move(d.e);
        expect(":=");
        SrcPos w2 = here();
        s->from = coerce(parseExpr(vt), vt, w2);
        if (accept("DOWNTO")) s->down = true;
        else if (!accept("TO")) error(QStringLiteral("'TO' expected"));
        SrcPos w3 = here();
        s->to = coerce(parseExpr(vt), vt, w3);
        if (!accept("DO")) error(QStringLiteral("'DO' expected"));
        ++loopDepth_;
        if (!is(";") && !is("END")) s->body = parseStatement();
        --loopDepth_;
        return s;
    }
    if (accept("CASE")) {
        auto s = std::make_unique<CaseStmt>();
        s->pos = at;
        SrcPos w = here();
        s->sel = parseExpr();
        if (s->sel->type->kind == TK::Variant) s->sel = coerce(std::move(s->sel), &T().Integer, w);
        Type* st = s->sel->type;
        s->isString = st->isStringLike() && st->kind == TK::String;
        if (!st->isOrdinal() && !s->isString) errorAt(w, QStringLiteral("Ordinal type required"));
        if (!accept("OF")) error(QStringLiteral("'OF' expected"));
        while (!is("ELSE") && !is("END")) {
            CaseStmt::Branch b;
            do {
                SrcPos lw = here();
                ExprP lo = parseExpr();
                if (!lo->isConst()) errorAt(lw, QStringLiteral("Constant expression expected"));
                Exec dummy;
                if (s->isString) {
                    b.strs.push_back(coerce(std::move(lo), &T().String, lw)->evalStr(dummy));
                    continue;
                }
                if (!lo->type->isOrdinal()) errorAt(lw, QStringLiteral("Type mismatch"));
                int64_t l = lo->evalInt(dummy), h = l;
                if (accept("..")) {
                    SrcPos hw = here();
                    ExprP hi = parseExpr();
                    if (!hi->isConst()) errorAt(hw, QStringLiteral("Constant expression expected"));
                    h = hi->evalInt(dummy);
                }
                b.ranges.push_back({l, h});
            } while (accept(","));
            expect(":");
            if (!is(";") && !is("END") && !is("ELSE")) b.body = parseStatement();
            s->branches.push_back(std::move(b));
            if (!accept(";")) break;
        }
        if (accept("ELSE")) s->els = parseStatementList("END");
        if (!accept("END")) error(QStringLiteral("'END' expected"));
        return s;
    }
    if (accept("TRY")) {
        StmtP body = parseStatementList("EXCEPT", "FINALLY");
        if (accept("FINALLY")) {
            auto s = std::make_unique<TryFinally>();
            s->pos = at;
            s->body = std::move(body);
            s->fin = parseStatementList("END");
            if (!accept("END")) error(QStringLiteral("'END' expected"));
            if (!s->fin) s->fin = std::make_unique<Block>();
            return s;
        }
        if (!accept("EXCEPT")) error(QStringLiteral("'EXCEPT' expected"));
        auto s = std::make_unique<TryExcept>();
        s->pos = at;
        s->body = std::move(body);
        if (!s->body) s->body = std::make_unique<Block>();
        ++exceptDepth_;
        if (is("ON")) {
            s->hasOn = true;
            while (accept("ON")) {
                TryExcept::Handler h;
                SrcPos w = here();
                QString n1 = ident();
                QString varName, cls = n1;
                if (accept(":")) {
                    varName = n1;
                    w = here();
                    cls = ident();
                }
                Type* ct = classType(cls);
                if (!ct) errorAt(w, QStringLiteral("Unknown type '%1'").arg(cls));
                h.cls = ct->cls->name;
                if (!accept("DO")) error(QStringLiteral("'DO' expected"));
                if (!varName.isEmpty()) {
                    scopes_.push_back(Scope{{}, cur_, cur_->level});
                    Sym* v = declareVar(varName, ct, w.line, w.col, false);
                    h.slot = v->slot;
                    if (!is(";") && !is("END") && !is("ELSE")) h.body = parseStatement();
                    scopes_.pop_back();
                } else if (!is(";") && !is("END") && !is("ELSE")) {
                    h.body = parseStatement();
                }
                s->handlers.push_back(std::move(h));
                accept(";");
            }
            if (accept("ELSE")) s->els = parseStatementList("END");
        } else {
            s->els = parseStatementList("END");
            if (!s->els) s->els = std::make_unique<Block>();
        }
        --exceptDepth_;
        if (!accept("END")) error(QStringLiteral("'END' expected"));
        return s;
    }
    if (accept("RAISE")) {
        auto s = std::make_unique<RaiseStmt>();
        s->pos = at;
        if (!is(";") && !is("END") && !is("ELSE") && tk().kind != Token::End) {
            SrcPos w = here();
            s->obj = parseExpr();
            if (s->obj->type->kind != TK::Class) errorAt(w, QStringLiteral("Class type required"));
        } else if (exceptDepth_ == 0) {
            errorAt(at, QStringLiteral("Re-raising an exception only allowed in exception handler"));
        }
        return s;
    }
    if (accept("WITH")) {
        auto s = std::make_unique<WithStmt>();
        s->pos = at;
        size_t pushed = 0;
        do {
            SrcPos w = here();
            ExprP e = parseExpr();
            if (e->type->kind != TK::Record && e->type->kind != TK::Class) errorAt(w, QStringLiteral("Record, object or class type required"));
            int slot = newSlot(QStringLiteral("(with)"), e->type);
            withs_.push_back({e->type, slot, cur_->level});
            ++pushed;
            s->targets.push_back({std::move(e), slot});
        } while (accept(","));
        if (!accept("DO")) error(QStringLiteral("'DO' expected"));
        s->body = is(";") || is("END") ? std::make_unique<Block>() : parseStatement();
        withs_.resize(withs_.size() - pushed);
        return s;
    }
    if (tk().kind == Token::Ident && !isKeyword(tk())) {
        QString up = tk().up;
        Sym* s = lookup(up);
        bool shadowed = s != nullptr;
        for (auto& w : withs_) {
            if (w.type->kind == TK::Class && (findProp(w.type->cls, tk().text) || findMethod(w.type->cls, tk().text))) shadowed = true;
            if (w.type->kind == TK::Record && w.type->fieldIndex(tk().text) >= 0) shadowed = true;
        }
        if (!shadowed) {
            if (up == QLatin1String("BREAK") || up == QLatin1String("CONTINUE")) {
                ++p_;
                if (loopDepth_ == 0) errorAt(at, QStringLiteral("BREAK or CONTINUE outside of loop"));
                auto f = std::make_unique<FlowStmt>(up == QLatin1String("BREAK") ? Flow::Break : Flow::Continue);
                f->pos = at;
                return f;
            }
            if (up == QLatin1String("EXIT")) {
                ++p_;
                if (accept("(")) expect(")");
                auto f = std::make_unique<FlowStmt>(Flow::Exit);
                f->pos = at;
                return f;
            }
        }
        // Assignment to the function result through the function's name.
        if (s && s->kind == Sym::Proc && peek().is(":=")) {
            Routine* r = s->routine;
            Routine* owner = cur_;
            while (owner && owner != r) owner = owner->parent;
            if (owner == r && r->result) {
                ++p_;
                expect(":=");
                Sym rs;
                rs.kind = Sym::Var;
                rs.type = r->result;
                rs.slot = r->resultSlot;
                rs.level = r->level;
                Desig d;
                d.e = varNode(rs);
                d.e->pos = at;
                return assignment(std::move(d), at);
            }
        }
        Desig d = parseDesignator();
        if (accept(":=")) return assignment(std::move(d), at);
        if (!d.isCall) {
            if (is("=")) error(QStringLiteral("Assignment (':=') expected"));
            errorAt(at, QStringLiteral("Statement expected"));
        }
        auto st = std::make_unique<ExprStmt>();
        st->pos = at;
        st->e = std::move(d.e);
        return st;
    }
    if (tk().kind == Token::End) error(QStringLiteral("Unexpected end of file"));
    error(QStringLiteral("Statement expected, '%1' found").arg(tk().text));
}

// ---------------------------------------------------------------- declarations

void Compiler::parseVarSection(bool global)
{
    while (tk().kind == Token::Ident && !isKeyword(tk())) {
        QStringList names;
        std::vector<SrcPos> where;
        do {
            where.push_back(here());
            names << ident();
        } while (accept(","));
        expect(":");
        Type* t = parseType();
        ExprP init;
        SrcPos iw = here();
        if (accept("=")) {
            if (names.size() != 1) error(QStringLiteral("Semicolon (';') expected"));
            init = coerce(parseExpr(t), t, iw);
            if (!init->isConst()) errorAt(iw, QStringLiteral("Constant expression expected"));
        }
        expect(";");
        for (int k = 0; k < names.size(); ++k) {
            Sym* s = declareVar(names[k], t, where[size_t(k)].line, where[size_t(k)].col, true);
            if (init) {
                // Initialised variables start with their value on each entry.
                Exec dummy;
                Value v;
                init->eval(dummy, v);
                auto c = std::make_unique<ConstNode>(t, v);
                if (global) {
                    pendingGlobalInits_.push_back({s->slot, std::move(c)});
                } else {
                    localInits_.push_back({s->slot, std::move(c)});
                }
                s->used = true;
            }
        }
    }
}


void Compiler::parseConstSection()
{
    while (tk().kind == Token::Ident && !isKeyword(tk())) {
        SrcPos w = here();
        QString name = ident();
        if (accept(":")) {
            Type* t = parseType();
            expect("=");
            SrcPos iw = here();
            ExprP init = coerce(parseExpr(t), t, iw);
            if (!init->isConst()) errorAt(iw, QStringLiteral("Constant expression expected"));
            expect(";");
            Sym* s = declareVar(name, t, w.line, w.col, false);
            auto c = std::make_unique<ConstNode>(t, [&] { Exec d; Value v; init->eval(d, v); return v; }());
            if (cur_->level == 0) pendingGlobalInits_.push_back({s->slot, std::move(c)});
            else localInits_.push_back({s->slot, std::move(c)});
            continue;
        }
        expect("=");
        SrcPos iw = here();
        ExprP e = parseExpr();
        if (!e->isConst()) errorAt(iw, QStringLiteral("Constant expression expected"));
        expect(";");
        Sym s;
        s.kind = Sym::Const;
        s.type = e->type;
        Exec dummy;
        e->eval(dummy, s.cval);
        declare(name, s, w.line, w.col);
    }
}

void Compiler::parseTypeSection()
{
    while (tk().kind == Token::Ident && !isKeyword(tk())) {
        SrcPos w = here();
        QString name = ident();
        expect("=");
        accept("TYPE");
        size_t before = prog_.types.size();
        Type* t = parseType();
        expect(";");
        bool fresh = prog_.types.size() > before && t == prog_.types.back().get();
        if (fresh) t->name = name;
        Sym s;
        s.kind = Sym::TypeName;
        s.type = t;
        declare(name, s, w.line, w.col);
    }
}

void Compiler::parseParams(Routine* r)
{
    if (!accept("(")) return;
    if (accept(")")) return;
    do {
        ScriptParam::Mode mode = ScriptParam::ByValue;
        if (accept("VAR")) mode = ScriptParam::ByVar;
        else if (accept("CONST")) mode = ScriptParam::ByConst;
        else if (accept("OUT")) mode = ScriptParam::ByOut;
        QStringList names;
        std::vector<SrcPos> where;
        do {
            where.push_back(here());
            names << ident();
        } while (accept(","));
        if (!accept(":")) error(QStringLiteral("Colon (':') expected"));
        Type* t;
        if (accept("ARRAY")) {
            if (!accept("OF")) error(QStringLiteral("'OF' expected"));
            if (accept("CONST")) t = &T().ArrayOfConst;
            else t = openArrayOf(parseType());
        } else {
            t = parseType();
        }
        bool hasDef = false;
        Value def;
        if (accept("=")) {
            SrcPos dw = here();
            ExprP d = coerce(parseExpr(t), t, dw);
            if (!d->isConst()) errorAt(dw, QStringLiteral("Constant expression expected"));
            Exec dummy;
            d->eval(dummy, def);
            hasDef = true;
        }
        for (int k = 0; k < names.size(); ++k) {
            Routine::Param p;
            p.name = names[k];
            p.type = t;
            p.mode = mode;
            p.hasDefault = hasDef;
            p.def = def;
            r->params.push_back(std::move(p));
        }
    } while (accept(";"));
    expect(")");
}

void Compiler::parseRoutine(bool isFunction)
{
    SrcPos w = here();
    QString name = ident();
    auto r = std::make_unique<Routine>();
    r->name = name;
    r->parent = cur_;
    r->level = cur_->level + 1;
    r->declPos = w;
    Routine* rp = r.get();
    parseParams(rp);
    if (isFunction) {
        if (!accept(":")) error(QStringLiteral("Colon (':') expected"));
        rp->result = parseType();
    }
    expect(";");
    bool isForward = false;
    for (;;) {
        if (accept("FORWARD")) { isForward = true; expect(";"); continue; }
        static const char* dirs[] = {"OVERLOAD", "STDCALL", "REGISTER", "CDECL", "PASCAL", "SAFECALL", "INLINE", nullptr};
        bool any = false;
        for (int k = 0; dirs[k]; ++k)
            if (accept(dirs[k])) { expect(";"); any = true; }
        if (!any) break;
    }
    // A forward declaration of the same name in this scope gets its body now.
    Sym* prev = nullptr;
    {
        auto f = scopes_.back().names.find(name.toUpper());
        if (f != scopes_.back().names.end()) prev = &*f;
    }
    Routine* target = rp;
    if (prev) {
        if (prev->kind != Sym::Proc || !prev->routine->forwardDeclared || prev->routine->defined)
            errorAt(w, QStringLiteral("Duplicate identifier '%1'").arg(name));
        target = prev->routine;
        if (target->params.size() != rp->params.size() || (target->result == nullptr) != (rp->result == nullptr))
            errorAt(w, QStringLiteral("Declaration of '%1' differs from previous declaration").arg(name));
    } else {
        rp->number = int(prog_.routines.size());
        prog_.routines.push_back(std::move(r));
        Sym s;
        s.kind = Sym::Proc;
        s.routine = rp;
        declare(name, s, w.line, w.col);
    }
    if (isForward) {
        target->forwardDeclared = true;
        return;
    }
    // Body.
    Routine* saved = cur_;
    cur_ = target;
    auto savedInits = std::move(localInits_);
    localInits_.clear();
    int savedLoop = loopDepth_;
    loopDepth_ = 0;
    auto savedWith = std::move(withs_);
    withs_.clear();
    scopes_.push_back(Scope{{}, target, target->level});
    target->vars.clear();
    for (auto& p : target->params) {
        bool ref = p.mode == ScriptParam::ByVar || p.mode == ScriptParam::ByOut;
        Sym s;
        s.kind = Sym::Var;
        s.type = p.type;
        s.level = target->level;
        s.slot = newSlot(p.name, p.type, ref);
        s.isRef = ref;
        s.isConstParam = p.mode == ScriptParam::ByConst;
        declare(p.name, s, w.line, w.col);
    }
    if (target->result) {
        Sym s;
        s.kind = Sym::Var;
        s.type = target->result;
        s.level = target->level;
        s.slot = newSlot(QStringLiteral("Result"), target->result);
        target->resultSlot = s.slot;
        s.used = true;
        scopes_.back().names.insert(QStringLiteral("RESULT"), s);
    }
    parseDecls(false);
    SrcPos bw = here();
    StmtP body = parseCompound();
    expect(";");
    if (!localInits_.empty()) {
        auto b = std::make_unique<Block>();
        for (auto& init : localInits_) {
            auto a = std::make_unique<AssignAny>();
            Type* t = cur_->vars[size_t(init.first)].type;
            a->target = std::make_unique<VarNode<LocalLoc>>(t, LocalLoc{init.first});
            a->value = std::move(init.second);
            a->pos = bw;
            b->list.push_back(std::move(a));
        }
        b->list.push_back(std::move(body));
        body = std::move(b);
    }
    target->body = std::move(body);
    target->defined = true;
    target->scalarOnly = true;
    for (const auto& v : target->vars) {
        TK k = v.type->kind;
        bool scalar = k == TK::Integer || k == TK::Enum || k == TK::Char || k == TK::Boolean || k == TK::Float;
        if (!scalar && !v.isVarParam) target->scalarOnly = false;
    }
    popScope();
    withs_ = std::move(savedWith);
    loopDepth_ = savedLoop;
    localInits_ = std::move(savedInits);
    cur_ = saved;
}

void Compiler::parseDecls(bool global)
{
    for (;;) {
        if (accept("VAR")) parseVarSection(global);
        else if (accept("CONST")) parseConstSection();
        else if (accept("TYPE")) parseTypeSection();
        else if (accept("PROCEDURE")) parseRoutine(false);
        else if (accept("FUNCTION")) parseRoutine(true);
        else return;
    }
}

void Compiler::initBuiltins()
{
    const auto& defs = Builtins();
    builtinSigs_.reserve(defs.size());
    for (size_t k = 0; k < defs.size(); ++k) {
        builtinSigs_.push_back(ParseSignature(QString::fromLatin1(defs[k].signature)));
        builtinIndex_.insert(builtinSigs_.back().name.toUpper(), int(k));
    }
    static const std::pair<const char*, Intr> intr[] = {
        {"INC", Intr::Inc}, {"DEC", Intr::Dec}, {"LENGTH", Intr::Length}, {"SETLENGTH", Intr::SetLength},
        {"HIGH", Intr::High}, {"LOW", Intr::Low}, {"ORD", Intr::Ord}, {"CHR", Intr::Chr}, {"SUCC", Intr::Succ},
        {"PRED", Intr::Pred}, {"SIZEOF", Intr::SizeOf}, {"ASSIGNED", Intr::Assigned}, {"INCLUDE", Intr::Include},
        {"EXCLUDE", Intr::Exclude}, {"COPY", Intr::Copy}, {"ABS", Intr::Abs}, {"SQR", Intr::Sqr},
        {"RANDOM", Intr::Random}, {"WRITE", Intr::Write}, {"WRITELN", Intr::WriteLn}, {"READ", Intr::Read},
        {"READLN", Intr::ReadLn}, {"STR", Intr::Str}, {"CONCAT", Intr::Concat}, {"MAX", Intr::Max}, {"MIN", Intr::Min}};
    for (const auto& e : intr) intrinsics_.insert(QString::fromLatin1(e.first), e.second);
    for (const auto& e : reg_.enums())
        for (const QString& v : e.values) enumValueIndex_.insert(v.toUpper(), e.name);
}

void Compiler::run(const QList<RegisteredVar>& registered)
{
    initBuiltins();
    auto mainR = std::make_unique<Routine>();
    mainR->name = QStringLiteral("(main)");
    mainR->number = 0;
    mainR->level = 0;
    cur_ = mainR.get();
    prog_.routines.push_back(std::move(mainR));
    scopes_.push_back(Scope{{}, cur_, 0});
    for (const auto& rv : registered) {
        Type* t = typeByName(rv.typeName);
        if (!t) throw CompileError{QStringLiteral("Unknown type '%1' of variable '%2'").arg(rv.typeName, rv.name), 1, 1};
        Sym s;
        s.level = 0;
        s.type = t;
        s.slot = newSlot(rv.name, t);
        s.used = true;
        prog_.externals.resize(cur_->vars.size());
        if (t->kind == TK::Class) {
            s.kind = Sym::Var;
        } else {
            s.kind = Sym::Extern;
            prog_.externals[size_t(s.slot)] = std::make_unique<ExternalBinding>();
        }
        if (scopes_.back().names.contains(rv.name.toUpper())) continue;
        declare(rv.name, s, 1, 1);
    }
    if (accept("PROGRAM")) {
        ident();
        expect(";");
    }
    if (accept("USES")) {
        do { ident(); } while (accept(","));
        expect(";");
    }
    parseDecls(true);
    StmtP body;
    SrcPos bw = here();
    if (is("BEGIN")) {
        body = parseCompound();
        if (!accept(".")) accept(";");
        // Text after the final "end." is ignored.
    } else {
        body = parseStatementList("\x01");
        if (tk().kind != Token::End) error(QStringLiteral("Unexpected '%1'").arg(tk().text));
    }
    if (!body) body = std::make_unique<Block>();
    for (auto& r : prog_.routines)
        if (r->forwardDeclared && !r->defined)
            errorAt(r->declPos, QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r->name));
    prog_.routines[0]->body = std::move(body);
    prog_.routines[0]->defined = true;
    popScope();
    Routine* m = prog_.routines[0].get();
    prog_.externals.resize(m->vars.size());
    prog_.globalValues.resize(m->vars.size());
    for (size_t k = 0; k < m->vars.size(); ++k) InitValue(m->vars[k].type, prog_.globalValues[k]);
    for (auto& init : pendingGlobalInits_) {
        Exec dummy;
        init.second->eval(dummy, prog_.globalValues[size_t(init.first)]);
    }
    (void)bw;
}

}  // namespace

bool CompileProgram(TScriptEngine& engine, const QString& text, const QList<RegisteredVar>& registered, Program& prog,
                    QList<ScriptMessage>& messages)
{
    std::vector<Token> toks;
    try {
        toks = Tokenize(text, engine.Defines);
    } catch (const LexError& e) {
        ScriptMessage m;
        m.kind = ScriptMessage::Error;
        m.text = e.message;
        m.line = e.line;
        m.column = e.col;
        messages << m;
        return false;
    }
    Compiler c(engine, prog, std::move(toks), messages);
    try {
        c.run(registered);
    } catch (const CompileError& e) {
        ScriptMessage m;
        m.kind = ScriptMessage::Error;
        m.text = e.message;
        m.line = e.line;
        m.column = e.col;
        messages << m;
        return false;
    } catch (const ScriptException& e) {
        ScriptMessage m;
        m.kind = ScriptMessage::Error;
        m.text = e.message;
        messages << m;
        return false;
    }
    return true;
}

}  // namespace script
