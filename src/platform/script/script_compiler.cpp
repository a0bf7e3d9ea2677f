// Parser and compiler of the Pascal dialect: one pass from tokens to the
// resolved tree, with every name bound to a slot, routine, member or
// constant and every operator chosen for its operand types. This file holds
// the entry point, the symbol tables and the declarations.
#include "platform/script/script_compiler_internal.h"

namespace script {

// Globals are the variables of routine 0, the main routine, so the index returned is also the
// index into globalValues and externals. The scan ignores case and stops at the first match. It
// gives -1 for an unknown name and also for a program in which no routine has been created yet.
int Program::findGlobal(const QString& name) const
{
    if (routines.empty()) return -1;
    const auto& vars = routines[0]->vars;
    for (size_t k = 0; k < vars.size(); ++k)
        if (vars[k].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

namespace compiler {

// ---------------------------------------------------------------- tokens and symbols

void Compiler::expect(const char* s)
{
    // Punctuation gets a spelled-out name, while other text is quoted in capitals: a missing ")"
    // reads "Closing parenthesis (')') expected" and a missing "of" reads "'OF' expected".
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

// The section parsers loop for as long as the next token is an identifier that is not in this set,
// so a word such as BEGIN or VAR is what ends a list of declarations. Directives such as OVERLOAD
// or STDCALL are absent from the set and can therefore still be used as names. The test uses the
// token's up text, so the entries must stay in capitals.
bool Compiler::isKeyword(const Token& t) const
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

QString Compiler::ident()
{
    if (tk().kind != Token::Ident || isKeyword(tk())) error(QStringLiteral("Identifier expected"));
    // The name keeps the spelling of the source; callers that need a key convert it to capitals
    // themselves.
    return t_[p_++].text;
}

void Compiler::hint(int line, int col, const QString& text)
{
    ScriptMessage m;
    m.kind = ScriptMessage::Hint;
    m.text = text;
    m.line = line;
    m.column = col;
    msgs_ << m;
}

// Closes the innermost scope and reports its unused variables. The hints must be made before
// pop_back, because the collected pointers refer to entries inside that scope.
void Compiler::popScope()
{
    QList<Sym*> unused;
    for (auto it = scopes_.back().names.begin(); it != scopes_.back().names.end(); ++it)
        if (it->hintable && !it->used) unused << &*it;
    // The name table is not in source order, so the hints are sorted by line and then by column.
    std::sort(unused.begin(), unused.end(), [](Sym* a, Sym* b) { return a->line != b->line ? a->line < b->line : a->col < b->col; });
    for (Sym* s : unused) hint(s->line, s->col, QStringLiteral("Variable '%1' never used").arg(s->name));
    scopes_.pop_back();
}

// The search runs from the innermost scope outwards, so a local name hides a global one. The
// argument must already be in capitals. The result points at the stored symbol, so changes made
// through it last, and it is null when no scope knows the name.
Sym* Compiler::lookup(const QString& up)
{
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        auto f = it->names.find(up);
        if (f != it->names.end()) return &*f;
    }
    return nullptr;
}

void Compiler::declare(const QString& name, Sym s, int line, int col)
{
    QString up = name.toUpper();
    // Only the innermost scope is checked: repeating a name there is an error, while reusing a
    // name from an outer scope just hides it.
    if (scopes_.back().names.contains(up)) throw CompileError{QStringLiteral("Duplicate identifier '%1'").arg(name), line, col};
    s.name = name;
    s.line = line;
    s.col = col;
    scopes_.back().names.insert(up, std::move(s));
}

// Adds storage to the current routine without declaring a name. The slot number is the position in
// vars, and the nodes built later hold that number, so slots may be appended but not reordered or
// removed.
int Compiler::newSlot(const QString& name, Type* t, bool isRef)
{
    Slot s;
    s.name = name;
    s.type = t;
    s.isVarParam = isRef;
    cur_->vars.push_back(s);
    return int(cur_->vars.size()) - 1;
}

void Compiler::nameList(QStringList& names, std::vector<SrcPos>& where)
{
    do {
        where.push_back(here());
        names << ident();
    } while (accept(","));
}

// Tests a variable's size against the engine's memory limit, where zero or less means no set
// limit. Globals add up in globalBytes_ over the whole compilation, while a local is measured
// alone and leaves that sum as it is.
void Compiler::checkFits(Type* t, int line, int col, bool global)
{
    const int64_t limit = eng_.MemoryLimit > 0 ? eng_.MemoryLimit : INT64_MAX;
    int64_t bytes = t->footprint;
    if (global) {
        // The globals are built when the program is compiled and live as long as it.
        globalBytes_ = bytes > limit - globalBytes_ ? limit + 1 : globalBytes_ + bytes;
        bytes = globalBytes_;
    }
    if (bytes > limit) throw CompileError{QStringLiteral("Out of memory"), line, col};
}

// Checks the size, takes a slot in the current routine and enters the name in the innermost scope.
// A repeated name ends the compilation in declare().
Sym* Compiler::declareVar(const QString& name, Type* t, int line, int col, bool hintable)
{
    checkFits(t, line, col, cur_->level == 0);
    Sym s;
    s.kind = Sym::Var;
    s.type = t;
    s.level = cur_->level;
    s.slot = newSlot(name, t);
    s.hintable = hintable;
    declare(name, s, line, col);
    // The stored entry is returned rather than the local copy, so that a caller can still mark it
    // as used.
    return &scopes_.back().names[name.toUpper()];
}

// Picks the access node once, at compile time, from where the variable lives: global, own frame or
// an enclosing routine's frame, the last two with a separate form for reference parameters.
ExprP Compiler::varNode(const Sym& s)
{
    int curLevel = cur_->level;
    // Level 0 is tested before the equal-level case because in the main body both would hold, and
    // globals need the global node there too.
    if (s.level == 0) return std::make_unique<VarNode<GlobalLoc>>(s.type, GlobalLoc{s.slot});
    if (s.level == curLevel) {
        if (s.isRef) return std::make_unique<VarNode<LocalRefLoc>>(s.type, LocalRefLoc{s.slot});
        return std::make_unique<VarNode<LocalLoc>>(s.type, LocalLoc{s.slot});
    }
    // The difference is the number of nesting levels to go outwards: code at level 3 that uses a
    // variable of level 1 gets 2.
    if (s.isRef) return std::make_unique<VarNode<OuterRefLoc>>(s.type, OuterRefLoc{curLevel - s.level, s.slot});
    return std::make_unique<VarNode<OuterLoc>>(s.type, OuterLoc{curLevel - s.level, s.slot});
}

// ---------------------------------------------------------------- declarations

void Compiler::parseVarSection(bool global)
{
    while (tk().kind == Token::Ident && !isKeyword(tk())) {
        QStringList names;
        std::vector<SrcPos> where;
        nameList(names, where);
        expect(":");
        Type* t = parseType();
        ExprP init;
        if (accept("=")) {
            // An initial value is accepted for a single name only, so "a, b: Integer = 5" is
            // refused at the equal sign.
            if (names.size() != 1) error(QStringLiteral("Semicolon (';') expected"));
            init = constInit(t);
        }
        expect(";");
        // The names are declared after the type and the initial value have been parsed, so a
        // variable is not yet visible in its own initialiser.
        for (int k = 0; k < names.size(); ++k) {
            Sym* s = declareVar(names[k], t, where[size_t(k)].line, where[size_t(k)].col, true);
            if (init) {
                // Initialised variables start with their value on each entry.
                Exec dummy;
                Value v;
                // The initialiser is evaluated now, with an empty execution state, and only the
                // resulting value is kept in a constant node.
                init->eval(dummy, v);
                auto c = std::make_unique<ConstNode>(t, v);
                if (global) {
                    // Global values wait in a list until run() has set up the global storage;
                    // local ones become assignments at the start of the routine body in
                    // parseRoutine().
                    pendingGlobalInits_.push_back({s->slot, std::move(c)});
                } else {
                    localInits_.push_back({s->slot, std::move(c)});
                }
                // An initialised variable counts as used, which suppresses the hint in popScope().
                s->used = true;
            }
        }
    }
}


// Handles two kinds of constant. One with a type after a colon occupies a variable slot and is
// filled like an initialised variable; one without a type has no slot, and its value is stored in
// the symbol itself.
void Compiler::parseConstSection()
{
    while (tk().kind == Token::Ident && !isKeyword(tk())) {
        SrcPos w = here();
        QString name = ident();
        if (accept(":")) {
            Type* t = parseType();
            expect("=");
            ExprP init = constInit(t);
            expect(";");
            Sym* s = declareVar(name, t, w.line, w.col, false);
            // The lambda is called on the spot, so the node receives a finished value and not the
            // initialiser expression.
            auto c = std::make_unique<ConstNode>(t, [&] { Exec d; Value v; init->eval(d, v); return v; }());
            if (cur_->level == 0) pendingGlobalInits_.push_back({s->slot, std::move(c)});
            else localInits_.push_back({s->slot, std::move(c)});
            continue;
        }
        expect("=");
        // The position of the expression is kept apart from that of the name, so a non-constant
        // value is reported where it stands.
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
        // A type is new only if parseType() enlarged the list and returned its last entry. An
        // alias such as "TCount = Integer" yields an existing type, which must keep its own name
        // because other declarations share it.
        bool fresh = prog_.types.size() > before && t == prog_.types.back().get();
        if (fresh) t->name = name;
        Sym s;
        s.kind = Sym::TypeName;
        s.type = t;
        declare(name, s, w.line, w.col);
    }
}

// Fills only the parameter list of the routine; the symbols are declared later, when a body is
// parsed. A missing list and an empty pair of parentheses both leave the list empty.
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
        nameList(names, where);
        if (!accept(":")) error(QStringLiteral("Colon (':') expected"));
        Type* t;
        // "array of" is read here and not by parseType(), because in a parameter it means an open
        // array, or with CONST the special array-of-const type.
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
            // The default is converted to the parameter's type before it is evaluated, so the
            // stored value already has the type that the routine expects.
            ExprP d = coerce(parseExpr(t), t, dw);
            if (!d->isConst()) errorAt(dw, QStringLiteral("Constant expression expected"));
            Exec dummy;
            d->eval(dummy, def);
            hasDef = true;
        }
        // Each name of a group gets its own entry with the same type, mode and default: "A, B:
        // Integer = 5" gives two parameters that both default to 5.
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

// Parses a heading after its keyword, then either records a forward declaration or compiles the
// body. Nested routines come back here through parseDecls(), so the state of the enclosing routine
// is set aside during the body and put back at the end.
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
    // Directives may come in any order and number, each followed by a semicolon. FORWARD alone
    // changes what happens; the others are read and dropped. The loop ends when a round finds
    // none.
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
        // An existing name is acceptable only if it is a routine that was declared forward and has
        // no body yet.
        if (prev->kind != Sym::Proc || !prev->routine->forwardDeclared || prev->routine->defined)
            errorAt(w, QStringLiteral("Duplicate identifier '%1'").arg(name));
        // From here on the routine of the forward declaration is used, since calls already
        // compiled may refer to it. Its parameters are the ones declared for the body, and the
        // Routine built from this second heading is discarded on return.
        target = prev->routine;
        if (target->params.size() != rp->params.size() || (target->result == nullptr) != (rp->result == nullptr))
            errorAt(w, QStringLiteral("Declaration of '%1' differs from previous declaration").arg(name));
    } else {
        // The number equals the position in prog_.routines, so it must be taken before the push.
        // The program then owns the routine, and rp stays valid because only the owning pointer
        // moves.
        rp->number = int(prog_.routines.size());
        prog_.routines.push_back(std::move(r));
        Sym s;
        s.kind = Sym::Proc;
        s.routine = rp;
        // The name enters the outer scope before the body is parsed, which lets the routine call
        // itself.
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
    // The list is cleared explicitly because a moved-from container is not promised to be empty.
    localInits_.clear();
    int savedLoop = loopDepth_;
    loopDepth_ = 0;
    auto savedWith = std::move(withs_);
    // Open loops and with-blocks of the enclosing code do not extend into the new body, so both
    // start from nothing.
    withs_.clear();
    scopes_.push_back(Scope{{}, target, target->level});
    target->vars.clear();
    // Parameters take the first slots in their declared order. VAR and OUT parameters become
    // reference slots; CONST ones are ordinary slots whose symbol is marked as a constant
    // parameter.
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
        // The result is an ordinary slot right after the parameters: with two parameters in slots
        // 0 and 1 it is slot 2, and resultSlot records this.
        s.slot = newSlot(QStringLiteral("Result"), target->result);
        target->resultSlot = s.slot;
        s.used = true;
        scopes_.back().names.insert(QStringLiteral("RESULT"), s);
    }
    parseDecls(false);
    SrcPos bw = here();
    StmtP body = parseCompound();
    expect(";");
    // Initialised locals and typed constants become assignments placed ahead of the body, in
    // declaration order, so they receive their values again on every call. They carry the position
    // where the body starts.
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
    // The count is taken after the declarations and the body have been parsed, so slots added by
    // either are included.
    target->nvars = int(target->vars.size());
    target->init.clear();
    for (size_t k = 0; k < target->vars.size(); ++k) {
        const Slot& v = target->vars[k];
        TK kind = v.type->kind;
        Routine::SlotInit in = Routine::InitOther;
        // References are tested first because their type describes the variable referred to: a VAR
        // parameter of type string must get InitRef, not InitStr.
        if (v.isVarParam) in = Routine::InitRef;
        else if (kind == TK::Integer || kind == TK::Enum || kind == TK::Char) in = Routine::InitInt;
        else if (kind == TK::Boolean) in = Routine::InitBool;
        else if (kind == TK::Float) in = Routine::InitFloat;
        else if (kind == TK::String) in = Routine::InitStr;
        target->init.push_back(in);
    }
    // scalarOnly holds if each slot is a simple number, character, enumeration or boolean, or a
    // reference. An Integer with a VAR string parameter keeps it true, while a local string makes
    // it false. A routine without slots also counts as scalar.
    for (const auto& v : target->vars) {
        TK k = v.type->kind;
        bool scalar = k == TK::Integer || k == TK::Enum || k == TK::Char || k == TK::Boolean || k == TK::Float;
        if (!scalar && !v.isVarParam) target->scalarOnly = false;
    }
    // The scope is closed first, then the saved state of the enclosing routine returns; cur_ must
    // be back before the next declaration takes a slot.
    popScope();
    withs_ = std::move(savedWith);
    loopDepth_ = savedLoop;
    localInits_ = std::move(savedInits);
    cur_ = saved;
}

// Accepts sections in any order and any number of times, and returns at the first token that opens
// none of them, leaving that token for the caller.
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
    // The built-in signatures are parsed once per process.
    static const std::pair<std::vector<ScriptMethod>, QHash<QString, int>> parsed = [] {
        std::pair<std::vector<ScriptMethod>, QHash<QString, int>> out;
        const auto& defs = Builtins();
        for (size_t k = 0; k < defs.size(); ++k) {
            out.first.push_back(ParseSignature(QString::fromLatin1(defs[k].signature)));
            out.second.insert(out.first.back().name.toUpper(), int(k));
        }
        return out;
    }();
    builtinSigs_ = &parsed.first;
    builtinIndex_ = parsed.second;
    static const std::pair<const char*, Intr> intr[] = {
        {"INC", Intr::Inc}, {"DEC", Intr::Dec}, {"LENGTH", Intr::Length}, {"SETLENGTH", Intr::SetLength},
        {"HIGH", Intr::High}, {"LOW", Intr::Low}, {"ORD", Intr::Ord}, {"CHR", Intr::Chr}, {"SUCC", Intr::Succ},
        {"PRED", Intr::Pred}, {"SIZEOF", Intr::SizeOf}, {"ASSIGNED", Intr::Assigned}, {"INCLUDE", Intr::Include},
        {"EXCLUDE", Intr::Exclude}, {"COPY", Intr::Copy}, {"ABS", Intr::Abs}, {"SQR", Intr::Sqr},
        {"RANDOM", Intr::Random}, {"WRITE", Intr::Write}, {"WRITELN", Intr::WriteLn}, {"READ", Intr::Read},
        {"READLN", Intr::ReadLn}, {"STR", Intr::Str}, {"VAL", Intr::Val}, {"CONCAT", Intr::Concat}, {"MAX", Intr::Max}, {"MIN", Intr::Min}};
    // These names have a table of their own, keyed in capitals and apart from the parsed
    // signatures.
    for (const auto& e : intr) intrinsics_.insert(QString::fromLatin1(e.first), e.second);
    for (const auto& e : reg_.enums())
        for (const QString& v : e.values) enumValueIndex_.insert(v.toUpper(), e.name);
}

// Compiles the whole script in a fixed order: built-ins, main routine, registered variables,
// declarations, body, then the storage of the globals. A problem found on the way leaves as an
// exception, which CompileProgram() turns into a message.
void Compiler::run(const QList<RegisteredVar>& registered)
{
    initBuiltins();
    auto mainR = std::make_unique<Routine>();
    mainR->name = QStringLiteral("(main)");
    mainR->number = 0;
    mainR->level = 0;
    cur_ = mainR.get();
    // The main routine must be the first entry, since findGlobal() and the code at the end of this
    // method take the globals from index 0.
    prog_.routines.push_back(std::move(mainR));
    scopes_.push_back(Scope{{}, cur_, 0});
    // Registered variables are added before the script is read, so they hold the lowest global
    // slots and the script can use them from its first declaration.
    for (const auto& rv : registered) {
        Type* t = typeByName(rv.typeName);
        if (!t) throw CompileError{QStringLiteral("Unknown type '%1' of variable '%2'").arg(rv.typeName, rv.name), 1, 1};
        Sym s;
        s.level = 0;
        s.type = t;
        s.slot = newSlot(rv.name, t);
        s.used = true;
        // The list grows along with the slots so that both share one index. Entries without a
        // binding stay null.
        prog_.externals.resize(cur_->vars.size());
        // Objects of a class type are treated as plain variables; other registered types go
        // through a binding object instead.
        if (t->kind == TK::Class) {
            s.kind = Sym::Var;
        } else {
            s.kind = Sym::Extern;
            prog_.externals[size_t(s.slot)] = std::make_unique<ExternalBinding>();
        }
        // When a name is registered twice, the first one keeps it. The second still has a slot,
        // but no symbol leads to it.
        if (scopes_.back().names.contains(rv.name.toUpper())) continue;
        declare(rv.name, s, 1, 1);
    }
    if (accept("PROGRAM")) {
        ident();
        expect(";");
    }
    // The names of the used units, dotted ones included, are checked for form and then dropped.
    if (accept("USES")) {
        do {
            ident();
            while (accept(".")) ident();
        } while (accept(","));
        expect(";");
    }
    parseDecls(true);
    StmtP body;
    SrcPos bw = here();
    // A script may have a main block, closed by a period, a semicolon or nothing, or consist of
    // bare statements. In the second form the statements must reach the end of the text.
    if (is("BEGIN")) {
        body = parseCompound();
        if (!accept(".")) accept(";");
        // Text after the final "end." is ignored.
    } else {
        body = parseStatementList("\x01");
        if (tk().kind != Token::End) error(QStringLiteral("Unexpected '%1'").arg(tk().text));
    }
    // A script that yields no statements still gets an empty block, so the main routine always has
    // a body.
    if (!body) body = std::make_unique<Block>();
    // This check has to wait until everything is parsed, because a body may follow its forward
    // declaration much later. The list contains nested routines too, so theirs are covered as
    // well.
    for (auto& r : prog_.routines)
        if (r->forwardDeclared && !r->defined)
            errorAt(r->declPos, QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r->name));
    prog_.routines[0]->body = std::move(body);
    prog_.routines[0]->defined = true;
    popScope();
    Routine* m = prog_.routines[0].get();
    // The script's own globals have added slots since the registered ones were bound, so both
    // lists are brought to the final count.
    prog_.externals.resize(m->vars.size());
    prog_.globalValues.resize(m->vars.size());
    // Each global first gets the empty value of its type, and only then do the collected initial
    // values overwrite some of them; the other order would wipe them out.
    for (size_t k = 0; k < m->vars.size(); ++k) InitValue(m->vars[k].type, prog_.globalValues[k]);
    for (auto& init : pendingGlobalInits_) {
        Exec dummy;
        init.second->eval(dummy, prog_.globalValues[size_t(init.first)]);
    }
    (void)bw;
}

}  // namespace compiler

// Returns true on success. On failure it adds one error to messages and returns false; hints
// collected before that point remain in the list, and prog may be partly filled.
bool CompileProgram(TScriptEngine& engine, const QString& text, const QList<RegisteredVar>& registered, Program& prog,
                    QList<ScriptMessage>& messages)
{
    std::vector<Token> toks;
    try {
        // The text is split into tokens completely before parsing starts, so a lexical error
        // anywhere is reported ahead of any syntax error.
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
    compiler::Compiler c(engine, prog, std::move(toks), messages);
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
