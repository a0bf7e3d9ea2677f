// Statements: assignments, calls, control flow, exceptions and with.
#include "platform/script/script_compiler_internal.h"

namespace script::compiler {

// ---------------------------------------------------------------- statements

StmtP Compiler::parseCompound()
{
    if (!accept("BEGIN")) error(QStringLiteral("'BEGIN' expected"));
    // The list stops at END without consuming it, so the closing keyword is still there for the
    // check below.
    StmtP b = parseStatementList("END");
    if (!accept("END")) error(QStringLiteral("'END' expected"));
    return b;
}

// Collects statements separated by semicolons until one of the given keywords, which is left for
// the caller to accept. The result is never null: no statements give an empty Block, a single one
// is returned without a wrapper, and more give a Block in source order. With END as terminator, ";
// A; END" returns A itself and "A; B END" returns a Block of two.
StmtP Compiler::parseStatementList(const char* end1, const char* end2, const char* end3)
{
    auto block = std::make_unique<Block>();
    auto atEnd = [&] {
        // The end of the source stops the list too, so an unclosed block leaves the loop and the
        // caller reports the keyword it misses.
        return is(end1) || (end2 && is(end2)) || (end3 && is(end3)) || tk().kind == Token::End;
    };
    while (!atEnd()) {
        if (accept(";")) continue;
        StmtP s = parseStatement();
        if (s) block->list.push_back(std::move(s));
        // The last statement needs no semicolon before the closing keyword, so this test has to
        // come before the one that demands a semicolon.
        if (atEnd()) break;
        if (!accept(";")) error(QStringLiteral("Semicolon (';') expected"));
    }
    if (block->list.size() == 1) return std::move(block->list[0]);
    return block;
}

namespace {
// Second step of choosing an AssignInt class: the mode of the target is already fixed as T, and
// the mode of the value is picked here. The run-time modes become template arguments this way,
// giving each pair its own node class. A value in any mode without a case of its own goes to the
// generic Node form.
template <Opd T>
StmtP assignIntTo(ExprP target, ExprP value, IntKind ik)
{
    switch (OperandMode(*value)) {
    case Opd::Local: return std::make_unique<AssignInt<T, Opd::Local>>(std::move(target), std::move(value), ik);
    case Opd::Global: return std::make_unique<AssignInt<T, Opd::Global>>(std::move(target), std::move(value), ik);
    case Opd::Const: return std::make_unique<AssignInt<T, Opd::Const>>(std::move(target), std::move(value), ik);
    default: return std::make_unique<AssignInt<T, Opd::Node>>(std::move(target), std::move(value), ik);
    }
}
}  // namespace

// An ordinal assignment for the modes of its variable and its value.
StmtP Compiler::assignInt(ExprP target, ExprP value, IntKind ik)
{
    // A target has no Const case, since only something addressable gets here from assignment().
    // Whatever is neither Local nor Global is handled as a Node.
    switch (OperandMode(*target)) {
    case Opd::Local: return assignIntTo<Opd::Local>(std::move(target), std::move(value), ik);
    case Opd::Global: return assignIntTo<Opd::Global>(std::move(target), std::move(value), ik);
    default: return assignIntTo<Opd::Node>(std::move(target), std::move(value), ik);
    }
}

// Builds the node for an assignment whose left side is already parsed and whose ":=" is already
// consumed. Properties, extern targets and string characters are sorted out first because each has
// its own node; what remains must be addressable and is split by type. On each path the type of
// the target is passed to parseExpr and the value is then coerced to it.
StmtP Compiler::assignment(Desig d, const SrcPos& at)
{
    // Taken before the value is parsed, so that a failed conversion is reported at the start of
    // the value and not after it.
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
        // The cast relies on the Extern kind meaning that d.e holds an ExternNode. Ownership
        // passes from d.e to the new statement.
        s->target.reset(static_cast<ExternNode*>(d.e.release()));
        return s;
    }
    ExprP target = std::move(d.e);
    // For S[i] := c the index node is taken apart: its string and its index move into the new
    // statement. The string itself has to be addressable, so a character of a computed string
    // can't be assigned.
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
        // Only Integer types carry a kind of their own; enums, characters and booleans are stored
        // as Int64.
        const IntKind ik = t->kind == TK::Integer ? t->ik : IntKind::Int64;
        StmtP s = assignInt(std::move(target), std::move(value), ik);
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
        // A concatenation with the parts S, A, B assigned to S becomes an append of A and B. If
        // the first part is a different variable, the ordinary assignment further down is used.
        if (cat && cat->parts.size() >= 2) {
            auto* v0 = cat->parts[0].get();
            bool same = false;
            // Both casts have to succeed for the same kind of location, so a local with index 3 is
            // not mistaken for a global with index 3. Targets of other kinds, such as a record
            // field, don't match and get the plain assignment.
            auto sameLoc = [&](auto* a, auto* b) { return a && b && a->loc.idx == b->loc.idx; };
            if (sameLoc(dynamic_cast<VarNode<LocalLoc>*>(v0), dynamic_cast<VarNode<LocalLoc>*>(target.get()))) same = true;
            if (sameLoc(dynamic_cast<VarNode<GlobalLoc>*>(v0), dynamic_cast<VarNode<GlobalLoc>*>(target.get()))) same = true;
            if (sameLoc(dynamic_cast<VarNode<LocalRefLoc>*>(v0), dynamic_cast<VarNode<LocalRefLoc>*>(target.get()))) same = true;
            if (same) {
                auto s = std::make_unique<AppendStr>();
                s->target = std::move(target);
                // Starts at 1 because part 0 is the target's own old value, which is already in
                // place.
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
    DepthGuard dg(*this);
    // The expressions of a statement are counted apart from those of the
    // statement around it.
    const int savedOps = chainOps_, savedExprDepth = exprDepth_;
    chainOps_ = 0;
    exprDepth_ = 0;
    StmtP s = parseStatementBody();
    chainOps_ = savedOps;
    exprDepth_ = savedExprDepth;
    // Nested statements come through here as well, so with probing on, a BEGIN block and the
    // statements inside it each get their own probe.
    if (s && probeLevel()) s = std::make_unique<StmtProbe>(std::move(s));
    return s;
}

// Chooses the statement form by its first token. Keywords are tried first, then identifiers, then
// an opening parenthesis; anything else is an error. Empty branches and bodies are recognised by
// the callers, because this method doesn't accept an empty statement.
StmtP Compiler::parseStatementBody()
{
    SrcPos at = stmtPos();
    if (is("BEGIN")) return parseCompound();
    if (accept("IF")) {
        auto s = std::make_unique<IfStmt>();
        s->pos = at;
        SrcPos w = here();
        s->cond = coerce(parseExpr(), &T().Boolean, w);
        if (!accept("THEN")) error(QStringLiteral("'THEN' expected"));
        // An empty branch leaves then null, as in IF A THEN ELSE B. In nested IFs the inner one is
        // parsed completely here and takes the first ELSE, so an ELSE belongs to the nearest IF.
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
        // BREAK and CONTINUE are accepted only while this count is above zero, so it must be
        // lowered again right after the body.
        ++loopDepth_;
        if (!is(";") && !is("END")) s->body = parseStatement();
        --loopDepth_;
        return s;
    }
    if (accept("REPEAT")) {
        auto s = std::make_unique<RepeatStmt>();
        s->pos = at;
        ++loopDepth_;
        // The body is a list and not a single statement, so it needs no BEGIN and END.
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
        // Requiring the Expr kind rules out properties and extern targets as loop variables, as
        // these are assigned through nodes of their own.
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
        // A variant selector is converted to Integer, so its labels are compared as numbers and
        // never as strings.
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
                // Labels are evaluated while compiling. The check for a constant comes first, so a
                // blank execution state is enough to evaluate them.
                Exec dummy;
                if (s->isString) {
                    b.strs.push_back(coerce(std::move(lo), &T().String, lw)->evalStr(dummy));
                    // In this do-while loop, continue jumps to the test for a comma, so the next
                    // label is still read. String labels have no ranges.
                    continue;
                }
                if (!lo->type->isOrdinal()) errorAt(lw, QStringLiteral("Type mismatch"));
                // A single label is stored as a range with equal ends: "3, 5..7:" gives {3, 3} and
                // {5, 7}.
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
            // Without a semicolon after a branch no further branch may follow, only ELSE or END.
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
        // Raised only after the TRY part is parsed, so a RAISE without an object is accepted in
        // the handlers and the ELSE part, but not in the protected body unless that lies inside
        // another handler.
        ++exceptDepth_;
        if (is("ON")) {
            s->hasOn = true;
            while (accept("ON")) {
                TryExcept::Handler h;
                SrcPos w = here();
                // The first name may be a variable or a class, and only the colon after it tells
                // which: ON E: EFoo DO names both, ON EFoo DO only the class.
                QString n1 = ident();
                QString varName, cls = n1;
                if (accept(":")) {
                    varName = n1;
                    w = here();
                    cls = ident();
                }
                Type* ct = classType(cls);
                if (!ct) errorAt(w, QStringLiteral("Unknown type '%1'").arg(cls));
                // Keeps the name from the class itself and not the spelling used in the script.
                h.cls = ct->cls->name;
                if (!accept("DO")) error(QStringLiteral("'DO' expected"));
                if (!varName.isEmpty()) {
                    // The variable gets a scope of its own, so its name is known only in this
                    // handler's body. The slot is kept in the handler after the scope is gone.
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
            // With ON handlers and no ELSE, els stays null. In the form without ON, els holds the
            // whole handler part, and hasOn tells the two apart.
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
        // With no expression obj stays null, which marks a re-raise of the current exception.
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
            // Each target is opened before the next one is parsed, so in WITH A, B the expression
            // B is already read with A open. The type must be recorded before e is moved away
            // below.
            withs_.push_back({e->type, slot, cur_->level});
            ++pushed;
            s->targets.push_back({std::move(e), slot});
        } while (accept(","));
        if (!accept("DO")) error(QStringLiteral("'DO' expected"));
        s->body = is(";") || is("END") ? std::make_unique<Block>() : parseStatement();
        // Removes just the entries added by this statement, leaving those of an enclosing WITH
        // open.
        withs_.resize(withs_.size() - pushed);
        return s;
    }
    if (tk().kind == Token::Ident && !isKeyword(tk())) {
        QString up = tk().up;
        // BREAK, CONTINUE and EXIT act as ordinary names that can be hidden. If a symbol in scope
        // or a member of an open WITH target has the same name, the identifier is parsed as a
        // designator instead.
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
                // EXIT() with empty parentheses means the same as EXIT; a value between them is an
                // error.
                if (accept("(")) expect(")");
                auto f = std::make_unique<FlowStmt>(Flow::Exit);
                f->pos = at;
                return f;
            }
        }
        // Assignment to the function result through the function's name.
        if (s && s->kind == Sym::Proc && peek().is(":=")) {
            Routine* r = s->routine;
            // Walks outwards from the current routine, so a nested routine can also set the result
            // of a function that encloses it. A function that isn't among the enclosing ones falls
            // through to the designator code.
            Routine* owner = cur_;
            while (owner && owner != r) owner = owner->parent;
            if (owner == r && r->result) {
                ++p_;
                expect(":=");
                Sym rs;
                rs.kind = Sym::Var;
                rs.type = r->result;
                rs.slot = r->resultSlot;
                // The level is that of the function and not of the current routine, so an
                // assignment from a nested routine refers to the right frame.
                rs.level = r->level;
                Desig d;
                d.e = varNode(rs);
                d.e->pos = at;
                return assignment(std::move(d), at);
            }
        }
        Desig d = parseDesignator();
        if (accept(":=")) return assignment(std::move(d), at);
        // An expression on its own is a statement only if it is a call. A lone "=" gets its own
        // message, since it usually stands for a mistyped ":=".
        if (!d.isCall) {
            if (is("=")) error(QStringLiteral("Assignment (':=') expected"));
            errorAt(at, QStringLiteral("Statement expected"));
        }
        auto st = std::make_unique<ExprStmt>();
        st->pos = at;
        st->e = std::move(d.e);
        return st;
    }
    if (accept("(")) {
        // (Obj as TClass).Method, (Obj as TClass).Prop := ...
        Desig d;
        // The parenthesised expression becomes the base of a designator, and selectorsOf then
        // reads the member accesses that follow. From there it is treated like a designator that
        // starts with a name.
        d.e = parseExpr();
        expect(")");
        d.pos = at;
        d = selectorsOf(std::move(d));
        if (accept(":=")) return assignment(std::move(d), at);
        if (!d.isCall) errorAt(at, QStringLiteral("Statement expected"));
        auto st = std::make_unique<ExprStmt>();
        st->pos = at;
        st->e = std::move(d.e);
        return st;
    }
    // No value is returned after these two calls, so error() must not return to this point.
    if (tk().kind == Token::End) error(QStringLiteral("Unexpected end of file"));
    error(QStringLiteral("Statement expected, '%1' found").arg(tk().text));
}

}  // namespace script::compiler
