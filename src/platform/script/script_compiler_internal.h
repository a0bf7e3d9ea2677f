#pragma once
// Internals of the compiler, shared by its source files: the symbol tables
// and the one-pass parser that builds the resolved tree. The entry point,
// symbols and declarations are in script_compiler.cpp, types and conversions
// in script_compiler_types.cpp, expressions and designators in
// script_compiler_expr.cpp, the intrinsic routines in
// script_compiler_intrinsics.cpp and statements in script_compiler_stmt.cpp.
#include "platform/script/script_compiler.h"
#include "platform/script/script_lexer.h"
#include "platform/script/script_nodes.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace script::compiler {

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
    Copy, Abs, Sqr, Random, Write, WriteLn, Read, ReadLn, Str, Val, Concat, Max, Min, Exit, Break, Continue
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
    const std::vector<ScriptMethod>* builtinSigs_ = nullptr;
    QHash<QString, int> builtinIndex_;
    QHash<QString, Intr> intrinsics_;

    // ------------------------------------------------------------ tokens
    const Token& tk() const { return t_[p_]; }
    const Token& peek(int k = 1) const { return t_[std::min(p_ + size_t(k), t_.size() - 1)]; }
    bool is(const char* s) const { return tk().is(s); }
    bool accept(const char* s) { if (is(s)) { ++p_; return true; } return false; }
    [[noreturn]] void error(const QString& m) { throw CompileError{m, tk().line, tk().col}; }
    [[noreturn]] void errorAt(const SrcPos& pos, const QString& m) { throw CompileError{m, pos.line, pos.col}; }
    void expect(const char* s);
    bool isKeyword(const Token& t) const;
    QString ident();
    // "A, B, C": the names and where each stands.
    void nameList(QStringList& names, std::vector<SrcPos>& where);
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
    void hint(int line, int col, const QString& text);
    void popScope();

    // ------------------------------------------------------------ symbols
    Sym* lookup(const QString& up);
    void declare(const QString& name, Sym s, int line, int col);
    int newSlot(const QString& name, Type* t, bool isRef = false);
    // "Out of memory" at (line, col) when a value of `t` (with the globals so
    // far, for a global) would take more than a run may use.
    void checkFits(Type* t, int line, int col, bool global);
    int64_t globalBytes_ = 0;
    Sym* declareVar(const QString& name, Type* t, int line, int col, bool hintable);
    ExprP varNode(const Sym& s);

    // ------------------------------------------------------------ types
    Type* classType(const QString& name);
    Type* enumType(const ScriptRegistry::EnumInfo& e);
    Type* setOf(Type* elem);
    Type* openArrayOf(Type* elem);
    Type* builtinType(const QString& up);
    // TSearchRec of FindFirst/FindNext: Time, Size, Attr, Name, ExcludeAttr, FindHandle.
    Type* searchRecType();
    // Resolves a type name as written in a declaration or a host signature.
    Type* typeByName(const QString& name, int depth = 0);
    Type* parseType();
    Type* composite(Type* t, const SrcPos& at);
    int64_t constInt();

    // ------------------------------------------------------------ conversions
    bool classCompatible(Type* from, Type* to);
    bool sameType(Type* a, Type* b);
    [[noreturn]] void mismatch(const SrcPos& at, Type* from, Type* to);
    // Converts `e` for use where `to` is expected; errors when incompatible.
    ExprP coerce(ExprP e, Type* to, const SrcPos& at);
    ExprP fold(ExprP e);
    ExprP constStr(const QString& s);

    // ------------------------------------------------------------ expressions
    // Guards the recursive descent: each level of an expression, statement or
    // type checks the machine stack, so a text nested deeper than the
    // thread's stack allows is the compile error "Stack overflow".
    struct DepthGuard {
        Compiler& c;
        explicit DepthGuard(Compiler& comp) : c(comp)
        {
            if (StackPosition() < c.stackFloor_) c.error(QStringLiteral("Stack overflow"));
            ++c.depth_;
        }
        ~DepthGuard() { --c.depth_; }
    };
    uintptr_t stackFloor_ = StackFloor();
    int depth_ = 0;      // nesting of expressions and statements being parsed
    int exprDepth_ = 0;  // nesting of expressions inside the current top-level one
    int chainOps_ = 0;   // operators and selectors in the current top-level expression
    // Evaluating the tree recurses as deep as it is nested: a stack check goes
    // in at every kProbeEvery-th level of nesting (from twice that deep, so
    // ordinary code carries none) and of operator chains, and one top-level
    // expression holds at most kMaxChainOps operators (a longer chain would
    // exhaust the stack when its tree is freed).
    static constexpr int kProbeEvery = 8;
    static constexpr int kMaxChainOps = 10000;
    static constexpr int kMaxTypeDepth = 64;
    bool probeLevel() const { return depth_ >= 2 * kProbeEvery && depth_ % kProbeEvery == 0; }
    ExprP probe(ExprP e);
    ExprP nestProbe(ExprP e) { return probeLevel() ? probe(std::move(e)) : std::move(e); }
    void chainStep(int& n, ExprP& l);
    struct ExprRoot {
        Compiler& c;
        explicit ExprRoot(Compiler& comp) : c(comp) { if (c.exprDepth_++ == 0) c.chainOps_ = 0; }
        ~ExprRoot() { --c.exprDepth_; }
    };

    ExprP parseExpr(Type* expected = nullptr);
    ExprP parseRelation(Type* expected);
    ExprP parseSimple(Type* expected);
    ExprP parseTerm(Type* expected);

    template <template <Op> class N, class... A>
    ExprP cmpNode(Op op, A&&... a);
    ExprP intBin(Op op, ExprP l, ExprP r, Type* t);
    ExprP intCmp(Op op, ExprP l, ExprP r);
    StmtP assignInt(ExprP target, ExprP value, IntKind ik);

    static bool isCmp(Op op) { return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge; }

    ExprP binary(Op op, ExprP l, ExprP r, const SrcPos& at);
    ExprP binaryRaw(Op op, ExprP l, ExprP r, const SrcPos& at);
    ExprP parseFactor(Type* expected);
    ExprP parseArrayCtor(Type* arrType);
    ExprP parseSetCtor(Type* expected);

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

    ExprP rvalue(Desig d, const SrcPos& at);
    // Member lookup through the ancestors. The class that holds the member is
    // kept alive by the program, so its descriptors outlive a re-registration.
    void keep(const ScriptClass* c);
    const ScriptProperty* findProp(const ScriptClass* c, const QString& name);
    const ScriptMethod* findMethod(const ScriptClass* c, const QString& name);
    const ScriptProperty* findDefaultProp(const ScriptClass* c);
    Type* memberType(const QString& name, const SrcPos& at);
    // Arguments for host methods, built-ins and user routines.
    struct ParamShape { Type* type; ScriptParam::Mode mode; bool hasDefault; QVariant def; Routine::Param* userParam = nullptr; };

    std::vector<ParamShape> paramShapesOf(const ScriptMethod& m, const SrcPos& at);
    std::vector<HostArg> parseArgs(const std::vector<ParamShape>& shapes, const QString& name, bool parens, const char* close = ")");
    // A method, property or field selected from an object or record expression.
    Desig member(ExprP base, const QString& name, const SrcPos& at);
    // Postfix selectors: .Name, [Index], for an expression.
    ExprP selectors(ExprP e);
    Desig selectorsOf(Desig d);
    // TStringList.Create, TForm.ClassName ...
    Desig classMember(Type* ct, const QString& name, const SrcPos& at);
    Desig parseDesignator();
    Desig typeDesignator(Type* t, const SrcPos& at);
    ExprP typecast(ExprP e, Type* to, const SrcPos& at);
    ExprP userCall(Routine* r, const SrcPos& at);

    // ------------------------------------------------------------ intrinsics
    ExprP lvalueArg(const SrcPos& w);
    ExprP builtinNode(BuiltinFn fn, Type* rt, std::vector<std::pair<ExprP, bool>> args, const SrcPos& at);
    ExprP intrinsic(Intr k, const QString& name, const SrcPos& at);
    // The value of a typed constant: an expression, or (a, b, c) for arrays
    // and (Name: v; ...) for records.
    ExprP constInit(Type* t);
    StmtP parseStatement();
    StmtP parseStatementBody();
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

}  // namespace script::compiler
