// The engine object: hooks, registered variables and their bindings,
// compile and run with per-run execution contexts.
#include "platform/script/script_engine.h"

#include "platform/errors.h"
#include "platform/script/script_compiler.h"
#include "platform/script/script_nodes.h"

#include <QCoreApplication>
#include <exception>

namespace script {
// Takes a script from text to result on behalf of the host. Compile runs the declaring hooks,
// hands the declared variables and the joined text to CompileProgram, and keeps the Program only
// if that succeeds. The host then binds values, pointers or accessors to its globals, where one
// slot index selects the same variable in vars, globalValues and externals. Execute and
// CallRoutine both end in runMain, which sets up an Exec for the run, shares one memory ledger
// among nested runs, and turns exceptions into runError_.
extern thread_local QString g_scriptBaseFolder;
}

using namespace script;

QString ScriptMessage::formatted() const
{
    const char* k = kind == Error ? "Error" : kind == Warning ? "Warning" : "Hint";
    // The text goes in last, so a "%1" inside it is not mistaken for a place marker.
    return QStringLiteral("[%1] (%2:%3): %4").arg(QLatin1String(k)).arg(line).arg(column).arg(text);
}

QString ScriptRunError::formatted() const
{
    return QStringLiteral("%1 at %2.%3").arg(message).arg(procNo).arg(position);
}

TScriptEngine::TScriptEngine()
{
    // applicationDirPath needs an application object; without one BaseFolder stays empty until the
    // host sets it.
    if (QCoreApplication::instance()) BaseFolder = QCoreApplication::applicationDirPath();
}

ScriptRegistry& TScriptEngine::registry()
{
    if (!builtinsRegistered_) {
        builtinsRegistered_ = true;
        RegisterScriptBuiltins(registry_);
    }
    return registry_;
}

TScriptEngine::~TScriptEngine() = default;

// Accepts names of letters, digits and underscores that do not start with a digit: "_Form1"
// passes, "1st" and "My Form" do not. After "Form", "FORM" is refused, because names are compared
// without case.
bool TScriptEngine::AddRegisteredVariable(const QString& name, const QString& typeName)
{
    QString n = name.trimmed();
    if (n.isEmpty() || !(n.at(0).isLetter() || n.at(0) == QLatin1Char('_'))) return false;
    for (QChar c : n)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return false;
    for (const auto& d : declared_)
        if (d.name.compare(n, Qt::CaseInsensitive) == 0) return false;
    declared_ << Declared{n, typeName};
    return true;
}

// Each call uses up the declared variables, so the host has to declare them again for the next
// one, usually in OnCompile. After a failure there is no program, not the previous one.
bool TScriptEngine::Compile()
{
    messages_.clear();
    program_.reset();
    compiling_ = true;
    try {
        if (OnCompImport) OnCompImport(*this);
        if (OnCompile) OnCompile(*this);
    } catch (const std::exception& e) {
        compiling_ = false;
        // Declarations made before the hook failed must not leak into the next compile.
        declared_.clear();
        ScriptMessage m;
        m.kind = ScriptMessage::Error;
        const auto* ex = dynamic_cast<const Exception*>(&e);
        m.text = ex ? ex->message() : QString::fromLocal8Bit(e.what());
        // A hook error has no place in the script text, so it is reported at the start.
        m.line = 1;
        m.column = 1;
        messages_ << m;
        return false;
    }
    compiling_ = false;
    QList<RegisteredVar> regs;
    for (const auto& d : declared_) regs << RegisteredVar{d.name, d.typeName};
    declared_.clear();
    bool ok = false;
    try {
        auto prog = std::make_shared<Program>();
        ok = CompileProgram(*this, Script.join(QLatin1Char('\n')), regs, *prog, messages_);
        if (ok) program_ = prog;
    } catch (const std::bad_alloc&) {
        ScriptMessage m;
        m.kind = ScriptMessage::Error;
        m.text = QStringLiteral("Out of memory");
        m.line = 1;
        m.column = 1;
        messages_ << m;
        ok = false;
    }
    return ok;
}

// Index of a global, or -1 when nothing is compiled or the name is unknown; callers test for a
// negative result before indexing.
static int slotOf(const std::shared_ptr<Program>& p, const QString& name)
{
    return p ? p->findGlobal(name) : -1;
}

bool TScriptEngine::SetVariableObject(const QString& name, const ScriptObjectRef& object)
{
    int k = slotOf(program_, name);
    if (k < 0) return false;
    Type* t = program_->routines[0]->vars[size_t(k)].type;
    if (t->kind != TK::Class) return false;
    Value& v = program_->globalValues[size_t(k)];
    // Releases whatever the slot held before the tag is changed to an object.
    v.clear();
    v.tag = VT::Obj;
    v.o = object;
    return true;
}

bool TScriptEngine::SetVariableValue(const QString& name, const QVariant& value)
{
    int k = slotOf(program_, name);
    if (k < 0) return false;
    Type* t = program_->routines[0]->vars[size_t(k)].type;
    try {
        FromVariant(t, value, program_->globalValues[size_t(k)]);
    } catch (const ScriptException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Removes a pointer or accessor bound earlier. This comes after the conversion, so a value
    // that does not fit leaves the old binding in place.
    if (auto& b = program_->externals[size_t(k)]) *b = ExternalBinding();
    return true;
}

// Shared by the typed overloads; kind records what ptr really points to and must match it. Only
// the address is stored, so the host's variable has to stay alive while the program may use it.
// Fails for a null pointer or a global without an external entry.
static bool bindPointer(const std::shared_ptr<Program>& p, const QString& name, ExternalBinding::Kind kind, void* ptr)
{
    int k = slotOf(p, name);
    if (k < 0 || !ptr) return false;
    auto& b = p->externals[size_t(k)];
    if (!b) return false;
    *b = ExternalBinding();
    b->kind = kind;
    b->ptr = ptr;
    return true;
}

bool TScriptEngine::SetVariablePointer(const QString& name, int* storage) { return bindPointer(program_, name, ExternalBinding::IntPtr, storage); }
bool TScriptEngine::SetVariablePointer(const QString& name, bool* storage) { return bindPointer(program_, name, ExternalBinding::BoolPtr, storage); }
bool TScriptEngine::SetVariablePointer(const QString& name, unsigned char* storage) { return bindPointer(program_, name, ExternalBinding::BytePtr, storage); }
bool TScriptEngine::SetVariablePointer(const QString& name, double* storage) { return bindPointer(program_, name, ExternalBinding::DoublePtr, storage); }
bool TScriptEngine::SetVariablePointer(const QString& name, QString* storage) { return bindPointer(program_, name, ExternalBinding::StringPtr, storage); }

bool TScriptEngine::SetVariableAccessor(const QString& name, std::function<QVariant()> get, std::function<void(const QVariant&)> set)
{
    int k = slotOf(program_, name);
    if (k < 0) return false;
    auto& b = program_->externals[size_t(k)];
    if (!b) return false;
    *b = ExternalBinding();
    b->kind = ExternalBinding::Accessor;
    b->get = std::move(get);
    b->set = std::move(set);
    return true;
}

// Reads bound globals through an ExternNode, the way a script expression would, and others
// straight from their slot. An unknown name or a failed read gives an invalid QVariant.
QVariant TScriptEngine::GetVariable(const QString& name) const
{
    int k = slotOf(program_, name);
    if (k < 0) return {};
    Type* t = program_->routines[0]->vars[size_t(k)].type;
    auto& b = program_->externals[size_t(k)];
    // A small context just for this read, with only the engine and the globals filled in.
    Exec x;
    x.engine = const_cast<TScriptEngine*>(this);
    x.globals = program_->globalValues.data();
    Value v;
    try {
        if (b) {
            ExternNode n(t, b.get(), k);
            n.eval(x, v);
        } else {
            v = program_->globalValues[size_t(k)];
        }
        return ToVariant(t, v);
    } catch (const ScriptException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void TScriptEngine::SetProgressCallback(std::function<void()> callback, int intervalMs)
{
    progressCallback_ = std::move(callback);
    // Zero and negative intervals become 1 ms.
    progressIntervalMs_ = std::max(1, intervalMs);
}

bool TScriptEngine::Execute()
{
    if (!program_) {
        runError_ = ScriptRunError();
        runError_.failed = true;
        runError_.exceptionClass = QStringLiteral("EScriptError");
        runError_.message = QStringLiteral("The script is not compiled");
        return false;
    }
    // Keeps the program alive through the run, even if a hook or the script itself compiles again
    // and replaces program_.
    std::shared_ptr<Program> prog = program_;
    try {
        if (OnExecImport) OnExecImport(*this);
        if (OnExecute) OnExecute(*this);
    } catch (const std::exception& e) {
        runError_ = ScriptRunError();
        runError_.failed = true;
        const auto* ex = dynamic_cast<const Exception*>(&e);
        runError_.message = ex ? ex->message() : QString::fromLocal8Bit(e.what());
        runError_.exceptionClass = ex ? ExceptionClassOf(*ex) : QStringLiteral("Exception");
        return false;
    }
    return runMain(prog, 0, {}, nullptr);
}

// Runs no hooks. Only routines at level 1 can be called, so those nested inside another routine
// are not found.
bool TScriptEngine::CallRoutine(const QString& name, const QVariantList& args, QVariant* result)
{
    if (!program_) return false;
    for (auto& r : program_->routines)
        if (r->level == 1 && r->name.compare(name, Qt::CaseInsensitive) == 0)
            return runMain(program_, r->number, args, result);
    runError_ = ScriptRunError();
    runError_.failed = true;
    runError_.exceptionClass = QStringLiteral("EScriptError");
    runError_.message = QStringLiteral("Unknown routine '%1'").arg(name);
    return false;
}

namespace {
// Undoes what runMain sets up, on every way out of it. It must be created after the run has been
// counted and pushed onto the ledger, since its destructor reverses both.
struct NestingGuard {
    TScriptEngine& e;
    QString savedFolder;
    MemoryLedger* savedMemory;
    bool outermost;
    ~NestingGuard()
    {
        --e.nesting_;
        g_scriptBaseFolder = savedFolder;
        // Has to come before ledger_ is cleared, as it goes through that pointer.
        e.ledger_->runs.pop_back();
        if (outermost) e.ledger_ = nullptr;
        t_memory = savedMemory;
    }
};
}  // namespace

bool TScriptEngine::runMain(const std::shared_ptr<Program>& prog, int routine, const QVariantList& args, QVariant* result)
{
    ScriptRunError err;
    // Tested before any state changes, so returning needs no cleanup. With MaxNesting at 16 the
    // 17th run is refused.
    if (nesting_ >= MaxNesting) {
        err.failed = true;
        err.exceptionClass = QStringLiteral("EScriptError");
        err.message = QStringLiteral("Scripts are nested too deeply");
        runError_ = err;
        return false;
    }
    // Only the outermost run clears an old stop request; a nested run doing so would cancel a stop
    // meant for all of them.
    if (nesting_ == 0) stopRequested_.store(false, std::memory_order_relaxed);
    auto x = std::make_unique<Exec>();
    MemoryLedger ownLedger;
    const bool outermost = !ledger_;
    if (outermost) {
        ownLedger.limit = MemoryLimit > 0 ? MemoryLimit : INT64_MAX;
        ownLedger.stop = &stopRequested_;
        ledger_ = &ownLedger;
    }
    ledger_->runs.push_back(x.get());
    ++nesting_;
    // Saves the folder and the memory ledger of the surrounding run, so it has to precede the two
    // assignments that overwrite them.
    NestingGuard guard{*this, g_scriptBaseFolder, t_memory, outermost};
    g_scriptBaseFolder = BaseFolder;
    t_memory = ledger_;

    x->engine = this;
    x->stopFlag = &stopRequested_;
    x->stackFloor = StackFloor();
    x->maxDepth = MaxCallDepth;
    x->mem = ledger_;
    x->prog = prog.get();
    // Points at the program's own values, so changes remain after the run for GetVariable and
    // CallRoutine.
    x->globals = prog->globalValues.data();
    Frame mainFrame;
    mainFrame.vars = x->globals;
    mainFrame.level = 0;
    x->frame = &mainFrame;
    try {
        // Inside the try block, so running short of stack is reported like any other run-time
        // error.
        x->checkStack();
        if (routine == 0) {
            prog->routines[0]->body->exec(*x);
        } else {
            Routine* r = prog->routines[size_t(routine)].get();
            // Too many arguments are refused here, missing ones in the loop unless they have a
            // default. For (A; B = 5), one argument sets A and B becomes 5, while no arguments is
            // an error.
            if (args.size() > qsizetype(r->params.size()))
                Throw(QStringLiteral("EScriptError"), QStringLiteral("Invalid number of parameters"));
            CallUser call(r, 0);
            for (size_t k = 0; k < r->params.size(); ++k) {
                auto& p = r->params[k];
                if (p.mode == ScriptParam::ByVar || p.mode == ScriptParam::ByOut)
                    Throw(QStringLiteral("EScriptError"), QStringLiteral("Routines with var parameters cannot be called by the host"));
                Value v;
                if (qsizetype(k) < args.size()) FromVariant(p.type, args[qsizetype(k)], v);
                else if (p.hasDefault) v = p.def;
                else Throw(QStringLiteral("EScriptError"), QStringLiteral("Invalid number of parameters"));
                // A call node expects expressions as arguments, so each converted value is wrapped
                // as a constant.
                call.args.push_back(std::make_unique<ConstNode>(p.type, v));
            }
            Value out;
            call.call(*x, &out);
            if (result) *result = r->result ? ToVariant(r->result, out) : QVariant();
        }
    } catch (const ScriptException& e) {
        err.failed = true;
        err.message = e.message;
        err.exceptionClass = e.cls;
        err.stopped = e.cls == QLatin1String("EScriptStopped");
    } catch (const Exception& e) {
        err.failed = true;
        err.message = e.message();
        err.exceptionClass = ExceptionClassOf(e);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one.
        err.failed = true;
        err.message = QStringLiteral("Out of memory");
        err.exceptionClass = QStringLiteral("EOutOfMemory");
    } catch (const std::exception& e) {
        err.failed = true;
        err.message = QString::fromLocal8Bit(e.what());
        err.exceptionClass = QStringLiteral("Exception");
    }
    // pos is null when the failure came before a position was recorded, for example with wrong
    // arguments; the position fields then stay 0.
    if (err.failed && x->pos) {
        err.procNo = x->pos->proc;
        err.position = x->pos->offset;
        err.line = x->pos->line;
        err.column = x->pos->col;
    }
    // Written last, so the outcome of this run replaces that of any run nested in it, and success
    // clears an earlier error.
    runError_ = err;
    return !err.failed;
}
