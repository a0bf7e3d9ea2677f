// The intrinsic routines (Inc, Length, SetLength, Copy, Write, Str, ...):
// each is compiled into a node chosen for its argument types.
#include "platform/script/script_compiler_internal.h"

#include <QRandomGenerator>

namespace script::compiler {

// ---------------------------------------------------------------- intrinsics

static void setInt(Value& out, int64_t v) { out.clear(); out.tag = VT::Int; out.i = v; }

// Called with the token after the routine's name current; `at` is where errors about the call as a
// whole, and the finished node, are placed. Each case parses its own arguments, since what is
// allowed differs per routine, then returns a constant, a cast or a builtinNode. The run-time part
// is a captureless lambda turned into a plain function pointer by the unary plus, so it can see
// nothing of this method: whatever it needs, even a type or a flag, has to be passed as an
// argument node.
ExprP Compiler::intrinsic(Intr k, const QString& name, const SrcPos& at)
{
    bool parens = accept("(");
    // Asks for the closing parenthesis only if one was opened, so Random or WriteLn may stand
    // without any parentheses. Routines that must have arguments call needParens first.
    auto close = [&] { if (parens) expect(")"); };
    auto needParens = [&] { if (!parens) error(QStringLiteral("Opening parenthesis ('(') expected")); };
    // The position in this list is the index the run-time function uses in `v`. The bool is true
    // for an argument passed by reference, which the function reaches through v[i].p; false means
    // v[i] holds the value itself. Changing the order of the emplace_back calls means changing the
    // indexes in the lambda too.
    std::vector<std::pair<ExprP, bool>> a;
    switch (k) {
    case Intr::Inc: case Intr::Dec: {
        needParens();
        // The position is taken before the argument is parsed, so a type error found afterwards
        // points at the argument's start and not at the token behind it. The other cases do the
        // same with w, w2 and w3.
        SrcPos w = here();
        ExprP v = lvalueArg(w);
        if (!v->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
        ExprP n;
        if (accept(",")) { SrcPos w2 = here(); n = coerce(parseExpr(), &T().Int64, w2); }
        else n = std::make_unique<ConstNode>(&T().Int64, Value::ofInt(1));
        close();
        bool dec = k == Intr::Dec;
        // Read from the type before v is moved into the argument list. Ordinals that are not
        // integers have no integer width to wrap to and take the 64-bit variant.
        IntKind ik = v->type->kind == TK::Integer ? v->type->ik : IntKind::Int64;
        a.emplace_back(std::move(v), true);
        a.emplace_back(std::move(n), false);
        BuiltinFn fn;
        // The width is settled here once, so the run-time function needs no type test. The sum is
        // done in uint64_t, where overflow is defined, and the cast then wraps it to the
        // variable's width: Inc of a UInt8 holding 255 gives 256 and stores 0, Inc of an Int8
        // holding 127 gives 128 and stores -128. The default branch is Int16.
        switch (ik) {
        case IntKind::Int32: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int32_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                                      : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int32_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        case IntKind::Int64: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int64_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                                      : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int64_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        case IntKind::UInt8: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint8_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                                      : +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint8_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        case IntKind::UInt16: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint16_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                                       : +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint16_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        case IntKind::UInt32: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint32_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                                       : +[](Exec&, Value* v, int, Value&) { v[0].p->i = uint32_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        case IntKind::Int8: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int8_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                                     : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int8_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        default: fn = dec ? +[](Exec&, Value* v, int, Value&) { v[0].p->i = int16_t(uint64_t(v[0].p->i) - uint64_t(v[1].i)); }
                          : +[](Exec&, Value* v, int, Value&) { v[0].p->i = int16_t(uint64_t(v[0].p->i) + uint64_t(v[1].i)); }; break;
        }
        return builtinNode(fn, &T().Void, std::move(a), at);
    }
    // Length is a constant where the type alone settles it and a run-time call otherwise.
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
        // In this case and the next the parsed expression is thrown away, so it is checked by the
        // compiler but not evaluated when the script runs. A static array declared 3..7 gives 7 -
        // 3 + 1 = 5.
        if (t->kind == TK::Char) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(1));
        if (t->kind == TK::StaticArray) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(t->hi - t->lo + 1));
        if (t->kind == TK::DynArray || t->kind == TK::OpenArray || t->kind == TK::Variant) {
            a.emplace_back(std::move(v), false);
            // A Variant shows its content only at run time, hence the test of the tag: a string
            // gives its character count, Empty and Null give 0. A dynamic array that was never
            // given a length has no heap block, and the null handle counts as 0 as well.
            return builtinNode(+[](Exec&, Value* v, int, Value& out) {
                if (v[0].tag == VT::Str) { setInt(out, v[0].s.size()); return; }
                if (v[0].tag == VT::Empty || v[0].tag == VT::Null) { setInt(out, 0); return; }
                setInt(out, v[0].h ? int64_t(static_cast<ArrayData&>(*v[0].h).e.size()) : 0);
            }, &T().Integer, std::move(a), at);
        }
        // errorAt throws and does not return, so control cannot run on into the next case.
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
                // A negative length is treated as 0. Only growth is charged, and before the
                // resize, so a request over the limit is stopped before the memory is taken. Added
                // characters are spaces: "ab" set to length 4 becomes "ab" and two spaces.
                int64_t len = std::max<int64_t>(0, v[1].i);
                if (len > v[0].p->s.size()) ChargeString(len);
                v[0].p->s.resize(qsizetype(len), QLatin1Char(' '));
            }, &T().Void, std::move(a), at);
        }
        if (t->kind != TK::DynArray) errorAt(w, QStringLiteral("Type mismatch"));
        // The element type travels as a constant argument.
        Value tv;
        tv.tag = VT::Int;
        // The raw pointer is carried as an integer and cast back in the function below, so the
        // Type must live at least as long as the compiled program.
        tv.i = int64_t(reinterpret_cast<intptr_t>(t->base));
        a.emplace_back(std::move(v), true);
        a.emplace_back(std::move(n), false);
        a.emplace_back(std::make_unique<ConstNode>(&T().Int64, tv), false);
        return builtinNode(+[](Exec&, Value* v, int, Value&) {
            // The order matters: the length is brought to 0 or above, then capped at 10000000, and
            // only then multiplied by the size of a Value, so the product cannot overflow. The
            // charge comes before the allocation.
            int64_t len = v[1].i;
            if (len < 0) len = 0;
            if (len > 10000000) ThrowOutOfMemory();
            ChargeMemory(len * int64_t(sizeof(Value)));
            Type* elem = reinterpret_cast<Type*>(intptr_t(v[2].i));
            Value& arr = *v[0].p;
            // The array is rebuilt in a new block and not resized in place, so another variable
            // that shares the old block keeps its length and elements. CopyInto gets the element
            // type because how an element is copied depends on it.
            auto na = std::make_shared<ArrayData>();
            na->e.resize(size_t(len));
            size_t keep = 0;
            if (arr.h) {
                auto& old = static_cast<ArrayData&>(*arr.h);
                keep = std::min(old.e.size(), size_t(len));
                for (size_t j = 0; j < keep; ++j) CopyInto(elem, old.e[j], na->e[j]);
            }
            // The elements past the kept ones get the initial value of their type. Going from 3
            // elements to 5, keep is 3 and elements 3 and 4 are initialised; going from 3 to 2,
            // keep is 2 and this loop does nothing.
            for (size_t j = keep; j < size_t(len); ++j) InitValue(elem, na->e[j]);
            // Even length 0 leaves a heap block, an empty one. Length, High and Assigned treat it
            // the same as a missing block.
            arr.tag = VT::Heap;
            arr.h = na;
        }, &T().Void, std::move(a), at);
    }
    case Intr::High: case Intr::Low: {
        needParens();
        SrcPos w = here();
        bool high = k == Intr::High;
        // From here on, `v` being null means the argument was a type name, and a set `v` means it
        // was an expression. The tests below rely on this.
        Type* t = nullptr;
        ExprP v;
        // A lone identifier before the closing parenthesis may name a type. A declared symbol
        // comes first, so a variable named like a type is read as the variable; only an undeclared
        // name is tried with typeByName. The token is consumed only when a type was found,
        // otherwise parseExpr starts at it.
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
        // The bounds belong to the type, so it makes no difference whether an array type or an
        // array variable was given.
        if (t->kind == TK::StaticArray) return std::make_unique<ConstNode>(&T().Integer, Value::ofInt(high ? t->hi : t->lo));
        // For a named ordinal type the result keeps that type, so High of an enumeration is one of
        // its values and not an Integer.
        if (t->isOrdinal() && !v) {
            Value c = Value::ofInt(high ? t->hi : t->lo);
            return std::make_unique<ConstNode>(t, c);
        }
        if (t->kind == TK::Integer && v) {
            Value c = Value::ofInt(high ? t->hi : t->lo);
            return std::make_unique<ConstNode>(t, c);
        }
        // The lower bound is fixed, 1 for a string and 0 for an array, and only High looks at the
        // value. A string of 4 characters runs from 1 to 4, an array of 4 elements from 0 to 3. An
        // empty one gives a High just below Low (0 for a string, -1 for an array), so a loop from
        // Low to High makes no pass.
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
        // A Variant is not ordinal by type, so it has to be converted before the ordinal test,
        // which would refuse it.
        if (v->type->kind == TK::Variant) v = coerce(std::move(v), &T().Int64, w);
        if (!v->type->isOrdinal()) errorAt(w, QStringLiteral("Ordinal type required"));
        // Int64 keeps its width; the other ordinals, such as characters and enumeration values,
        // give an Integer.
        Type* rt = v->type->kind == TK::Integer && v->type->ik == IntKind::Int64 ? &T().Int64 : &T().Integer;
        return fold(std::make_unique<OrdCast>(std::move(v), rt));
    }
    case Intr::Chr: {
        needParens();
        SrcPos w = here();
        // The argument must convert to Integer first, which lets coerce report a wrong type at the
        // argument; the cast to Char is a separate node on top.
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
        // Kept before v is moved away, because the result has to go back to the operand's own
        // type. The operand is widened to Int64, changed by 1 and cast back: for an enumeration
        // value with ordinal 3, Succ computes 3 + 1 = 4 and returns the value with ordinal 4.
        Type* t = v->type;
        ExprP one = std::make_unique<ConstNode>(&T().Integer, Value::ofInt(1));
        ExprP asInt = std::make_unique<OrdCast>(std::move(v), &T().Int64);  // Succ/Pred: ordinal +/- 1
        ExprP sum = k == Intr::Succ ? intBin(Op::Add, std::move(asInt), std::move(one), &T().Int64)
                                    : intBin(Op::Sub, std::move(asInt), std::move(one), &T().Int64);
        return fold(std::make_unique<OrdCast>(std::move(sum), t));
    }
    case Intr::SizeOf: {
        needParens();
        Type* t = nullptr;
        // A name alone in the parentheses is tried as a type first. Otherwise the expression is
        // parsed just for its type and dropped, so its side effects do not happen at run time.
        if (tk().kind == Token::Ident && peek().is(")")) t = typeByName(tk().text);
        if (t) ++p_;
        else t = parseExpr()->type;
        close();
        // The sizes are fixed per type kind and have nothing to do with sizeof(Value), the storage
        // a script variable really takes. Kinds not listed, such as strings, classes, pointers and
        // dynamic arrays, give 4.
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
        // Only kinds that can be without a value are accepted. This is checked here because the
        // run-time function looks just at the tag, the object and the heap block.
        if (v->type->kind != TK::Class && v->type->kind != TK::Pointer && v->type->kind != TK::DynArray && v->type->kind != TK::Variant)
            errorAt(w, QStringLiteral("Type mismatch"));
        a.emplace_back(std::move(v), false);
        return builtinNode(+[](Exec&, Value* v, int, Value& out) {
            // A reference to an object that is no longer alive counts as unassigned, not only a
            // null one. For a heap value the answer is replaced by whether the array has elements,
            // so a dynamic array set to length 0 is unassigned.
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
        // The element is converted to the set's element type when that is known; a set type
        // without one takes the element as it was parsed.
        if (s->type->base) e = coerce(std::move(e), s->type->base, w2);
        close();
        a.emplace_back(std::move(s), true);
        a.emplace_back(std::move(e), false);
        if (k == Intr::Include)
            return builtinNode(+[](Exec&, Value* v, int, Value&) {
                // A set that was never filled may have no SetData, so Include creates it on first
                // use. Exclude has nothing to remove in that case and leaves the variable as it
                // is.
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
        // Both stay null for the form with one argument. After the first comma both are required,
        // so a set `from` implies a set `count`.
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
            // Copy(A) is treated as a copy from index 0 with a count so large that the clipping at
            // run time reduces it to the whole array.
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
                    // A negative start becomes 0 without shortening the count. The count is then
                    // cut to what is left: with 5 elements, Copy(A, 3, 10) gives min(10, 5 - 3) =
                    // 2, elements 3 and 4. A start beyond the end makes cnt negative, so nothing
                    // is charged, the loop does not run and the result is an empty array.
                    int64_t st = std::max<int64_t>(0, v[1].i), n = int64_t(src.e.size());
                    int64_t cnt = std::min<int64_t>(v[2].i, n - st);
                    if (cnt > 0) ChargeMemory(cnt * int64_t(sizeof(Value)));
                    for (int64_t j = 0; j < cnt; ++j) { na->e.emplace_back(); CopyInto(elem, src.e[size_t(st + j)], na->e.back()); }
                }
                out.clear(); out.tag = VT::Heap; out.h = na;
            }, t, std::move(a), at);
        }
        // Only a dynamic array may be copied without a range; from here on the argument is treated
        // as a string.
        if (!from) errorAt(w, QStringLiteral("Invalid number of parameters"));
        v = coerce(std::move(v), &T().String, w);
        a.emplace_back(std::move(v), false);
        a.emplace_back(std::move(from), false);
        a.emplace_back(std::move(count), false);
        return builtinNode(+[](Exec&, Value* v, int, Value& out) {
            // This is a reference into the argument, still read after out.clear(), so `out` must
            // not be the same Value as v[0].
            const QString& s = v[0].s;
            int64_t idx = v[1].i, cnt = v[2].i;
            if (idx < 1) idx = 1;
            out.clear();
            out.tag = VT::Str;
            // Returns after the tag is set, so the result is an empty string and not an empty
            // Value.
            if (idx > s.size() || cnt <= 0) return;
            // Script strings count from 1 and QString from 0: Copy('abcdef', 3, 2) takes mid(2,
            // 2), which is "cd". Limiting the count to the string's size keeps a huge count within
            // qsizetype.
            out.s = s.mid(qsizetype(idx - 1), qsizetype(std::min<int64_t>(cnt, s.size())));
        }, &T().String, std::move(a), at);
    }
    case Intr::Abs: case Intr::Sqr: {
        needParens();
        SrcPos w = here();
        ExprP v = parseExpr();
        close();
        // A Variant is worked on as a float even if it holds a whole number, since the choice
        // between the two functions below is made at compile time.
        if (v->type->kind == TK::Variant) v = coerce(std::move(v), &T().Extended, w);
        if (!v->type->isNumeric()) errorAt(w, QStringLiteral("Type mismatch"));
        bool isInt = v->type->kind == TK::Integer;
        Type* rt = isInt ? (v->type->ik == IntKind::Int64 ? &T().Int64 : &T().Integer) : &T().Extended;
        a.emplace_back(std::move(v), false);
        // The integer forms calculate in uint64_t because signed overflow is undefined in C++. The
        // lowest Int64 has no positive counterpart, and its Abs comes out as the same value again.
        if (k == Intr::Abs)
            return builtinNode(isInt ? +[](Exec&, Value* v, int, Value& out) { setInt(out, v[0].i < 0 ? int64_t(0 - uint64_t(v[0].i)) : v[0].i); }
                                     : +[](Exec&, Value* v, int, Value& out) { double d = std::fabs(v[0].d); out.clear(); out.tag = VT::Float; out.d = d; },
                               rt, std::move(a), at);
        return builtinNode(isInt ? +[](Exec&, Value* v, int, Value& out) { setInt(out, int64_t(uint64_t(v[0].i) * uint64_t(v[0].i))); }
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
        // The comparison is done in Int64 only if both arguments are integers. One float, or a
        // Variant, makes both Extended: Max(2, 2.5) compares 2.0 with 2.5 and returns the float
        // 2.5.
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
        // With an argument the result is an integer, without one, with or without empty
        // parentheses, it is a float from 0 up to but not including 1.
        if (parens && !is(")")) {
            SrcPos w = here();
            ExprP n = coerce(parseExpr(), &T().Int64, w);
            close();
            a.emplace_back(std::move(n), false);
            return builtinNode(+[](Exec&, Value* v, int, Value& out) {
                int64_t n = v[0].i;
                // Random(6) gives 0 to 5. Zero and negative limits are answered with 0 before the
                // cast, which would turn a negative limit into a huge one.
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
                // A text file counts as the target only in first place. The `continue` jumps to
                // the loop's condition, which accepts the comma, so WriteLn(F) ends the loop with
                // no items and WriteLn(F, X) goes on with X.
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
        // Each item takes two places: the value, or the variable itself when reading, and then its
        // type as a pointer in an integer. With the file and the line flag in front, item j stands
        // at 2 + 2j and its type at 3 + 2j, so two items make six arguments. The type is fetched
        // before e is moved.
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
        // Width 0 means no padding and decimals -1 means that none were given. Both are read with
        // constInt, so the script must write constants after the colons.
        int64_t width = 0, decimals = -1;
        if (accept(":")) { width = constInt(); if (accept(":")) decimals = constInt(); }
        expect(",");
        SrcPos w2 = here();
        ExprP target = lvalueArg(w2);
        if (target->type->kind != TK::String) errorAt(w2, QStringLiteral("Type mismatch"));
        close();
        if (!v->type->isNumeric()) errorAt(w, QStringLiteral("Type mismatch"));
        bool isInt = v->type->kind == TK::Integer;
        // Whatever is numeric but not an integer is made Extended, so the function below can tell
        // the two cases apart by the Float tag.
        if (!isInt) v = coerce(std::move(v), &T().Extended, w);
        a.emplace_back(std::move(v), false);
        a.emplace_back(std::move(target), true);
        a.emplace_back(std::make_unique<ConstNode>(&T().Integer, Value::ofInt(width)), false);
        a.emplace_back(std::make_unique<ConstNode>(&T().Integer, Value::ofInt(decimals)), false);
        return builtinNode(+[](Exec&, Value* v, int, Value&) {
            QString s;
            // Both limits are tested before any text is built, since the number of decimals alone
            // could ask for an enormous string.
            if (v[2].i > kMaxStringLength || v[3].i > kMaxStringLength) ThrowOutOfMemory();
            // Without decimals a float is written in scientific form with 14 digits after the
            // point; with them, 0 included, in fixed form. For an integer the decimals have no
            // effect.
            if (v[0].tag == VT::Float) s = v[3].i >= 0 ? FixedDigits(v[0].d, v[3].i) : QString::number(v[0].d, 'E', 14);
            else s = QString::number(v[0].i);
            // The width is a minimum: Str(42:5, S) puts three spaces before 42, while a longer
            // number is stored uncut. Only a padded string is charged, as its length comes from
            // the script.
            if (v[2].i > s.size()) {
                ChargeString(v[2].i);
                s = s.rightJustified(qsizetype(v[2].i));
            }
            v[1].p->s = s;
        }, &T().Void, std::move(a), at);
    }
    case Intr::Val: {
        // Val(S, V, Code): V an integer or float variable; Code 0 or the 1-based error position.
        needParens();
        SrcPos w = here();
        ExprP src = coerce(parseExpr(), &T().String, w);
        expect(",");
        SrcPos w2 = here();
        ExprP target = lvalueArg(w2);
        if (target->type->kind != TK::Integer && target->type->kind != TK::Float) errorAt(w2, QStringLiteral("Type mismatch"));
        expect(",");
        SrcPos w3 = here();
        ExprP code = lvalueArg(w3);
        if (code->type->kind != TK::Integer) errorAt(w3, QStringLiteral("Type mismatch"));
        close();
        bool isInt = target->type->kind == TK::Integer;
        a.emplace_back(std::move(src), false);
        a.emplace_back(std::move(target), true);
        a.emplace_back(std::move(code), true);
        // Tells the run-time function which member of the target to fill, `i` or `d`.
        a.emplace_back(std::make_unique<ConstNode>(&T().Integer, Value::ofInt(isInt)), false);
        return builtinNode(+[](Exec&, Value* v, int, Value&) {
            QString s = v[0].s;
            // Leading spaces are skipped by counting and not by trimming, so that the error
            // position still refers to the original string.
            qsizetype lead = 0;
            while (lead < s.size() && s.at(lead) == QLatin1Char(' ')) ++lead;
            bool ok = false;
            if (v[3].i) {
                // Decimal is tried first, then hexadecimal after a dollar sign: "$1F" fails as
                // decimal and is read as 31. The target is written only on success; after a
                // failure it keeps its old value and only the code changes.
                int64_t r = s.mid(lead).toLongLong(&ok);
                if (!ok && s.mid(lead).startsWith(QLatin1Char('$'))) r = s.mid(lead + 1).toLongLong(&ok, 16);
                if (ok) { v[1].p->i = r; v[2].p->i = 0; return; }
            } else {
                double d = s.mid(lead).toDouble(&ok);
                if (ok && !s.mid(lead).isEmpty()) { v[1].p->d = d; v[2].p->i = 0; return; }
            }
            // Error position: the first character that does not belong to a number.
            qsizetype k = lead;
            // One sign is allowed, then digits, and for a float target also points and the letter
            // e.
            if (k < s.size() && (s.at(k) == QLatin1Char('-') || s.at(k) == QLatin1Char('+'))) ++k;
            while (k < s.size() && (s.at(k).isDigit() || (!v[3].i && (s.at(k) == QLatin1Char('.') || s.at(k).toLower() == QLatin1Char('e'))))) ++k;
            // k is a 0-based index, the code is 1-based: for "12a4" the scan stops at index 2 and
            // the code is 3. An empty string gives 1, so a failure is never reported as 0.
            v[2].p->i = std::max<int64_t>(1, k + 1);
        }, &T().Void, std::move(a), at);
    }
    case Intr::Concat: {
        needParens();
        // The parts go side by side into one node, so a long Concat does not nest the tree deeper.
        auto c = std::make_unique<StrConcat>();
        do {
            SrcPos w = here();
            c->parts.push_back(coerce(parseExpr(), &T().String, w));
        } while (accept(","));
        close();
        c->pos = at;
        return fold(std::move(c));
    }
    // These names are in the same enumeration as the other intrinsics but have no node here;
    // getting this far with one is a compile error.
    case Intr::Exit: case Intr::Break: case Intr::Continue:
        errorAt(at, QStringLiteral("Statement expected, '%1' found").arg(name));
    default: break;
    }
    errorAt(at, QStringLiteral("Unknown identifier '%1'").arg(name));
}

}  // namespace script::compiler
