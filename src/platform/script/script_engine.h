#pragma once
// The script engine: compiles a text in the Pascal dialect of the stored
// scripts into a resolved tree and runs it. Registered variables connect the
// script to host objects and host values; the registry (script_host.h) tells
// the compiler which classes exist. See README.md in this folder.
#include "platform/script/script_host.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

namespace script {
struct Program;
struct Exec;
struct MemoryLedger;
}

struct ScriptMessage {
    enum Kind { Hint, Warning, Error };
    Kind kind = Error;
    QString text;   // the bare text: "Unknown identifier 'FOO'"
    int line = 0;   // 1-based
    int column = 0; // 1-based
    // The message as the engine formats it: "[Error] (12:5): Unknown identifier 'FOO'".
    QString formatted() const;
};

struct ScriptRunError {
    bool failed = false;
    bool stopped = false;      // ended by Stop() or the step limit
    QString message;           // the exception's message
    QString exceptionClass;    // "Exception", "EConvertError", "EDivByZero", "EAbort", ...
    int procNo = 0;            // number of the routine it happened in (0: the main block)
    int position = 0;          // statement position inside that routine
    int line = 0;
    int column = 0;
    // "message at procNo.position", the text the host's box shows.
    QString formatted() const;
};

class TScriptEngine {
public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    // The script text, one entry per line.
    QStringList Script;
    // Symbols defined for {$IFDEF}.
    QStringList Defines;

    // Classes, enumerations and constants the compiler knows. Built-ins are
    // registered on the first call (an engine made at start that never runs
    // a script does not pay for them); the host adds its own after them.
    ScriptRegistry& registry();

    // Hooks run by Compile() before parsing (compile-time import, then
    // compile: declare registered variables there) and by Execute() before the
    // first statement (run-time import, then execute: bind variables there).
    std::function<void(TScriptEngine&)> OnCompImport;
    std::function<void(TScriptEngine&)> OnCompile;
    std::function<void(TScriptEngine&)> OnExecImport;
    std::function<void(TScriptEngine&)> OnExecute;

    // Declares a global the script can use. Only valid during OnCompile (or
    // before Compile()). Returns false when the type is unknown or the name
    // is taken.
    bool AddRegisteredVariable(const QString& name, const QString& typeName);
    // Bindings, valid during OnExecute (or between Compile() and Execute()):
    // names are matched without regard to case. Return false for an unknown name.
    bool SetVariableObject(const QString& name, const ScriptObjectRef& object);
    bool SetVariableValue(const QString& name, const QVariant& value);
    // By-reference bindings: the script reads and writes the host's storage.
    bool SetVariablePointer(const QString& name, int* storage);
    bool SetVariablePointer(const QString& name, bool* storage);
    bool SetVariablePointer(const QString& name, unsigned char* storage);
    bool SetVariablePointer(const QString& name, double* storage);
    bool SetVariablePointer(const QString& name, QString* storage);
    bool SetVariableAccessor(const QString& name, std::function<QVariant()> get, std::function<void(const QVariant&)> set);
    // Current value of a global of the compiled program (after or during a run).
    QVariant GetVariable(const QString& name) const;

    // Compiles Script. Messages are replaced; false when one of them is an error.
    bool Compile();
    const QList<ScriptMessage>& CompilerMessages() const { return messages_; }
    // Runs the compiled program's main block. False after a run-time error (see RunError()).
    // May be called again while a run is in progress (a nested run): the outer
    // run keeps its own program, variables and position.
    bool Execute();
    const ScriptRunError& RunError() const { return runError_; }
    // Calls a routine of the compiled program by name after Compile()
    // (globals keep the values of the last run). Returns false on a run-time error.
    bool CallRoutine(const QString& name, const QVariantList& args, QVariant* result = nullptr);

    // Requests every run in progress to stop at its next check (thread-safe).
    void Stop() { stopRequested_.store(true, std::memory_order_relaxed); }
    bool Running() const { return nesting_ > 0; }
    // Called about every `intervalMs` of script running time (the GUI thread
    // processes events there so a stop button can be clicked).
    void SetProgressCallback(std::function<void()> callback, int intervalMs = 50);
    // Aborts a run after this many steps (loop iterations and calls); 0: no limit.
    qint64 StepLimit = 0;
    // Deepest routine recursion and deepest nesting of runs. Whatever these
    // allow, a run (and a compile) that comes near the end of its thread's
    // stack ends with "Stack overflow".
    int MaxCallDepth = 1000;
    int MaxNesting = 16;
    // Bytes the strings, arrays, records and string lists of a run may take
    // (a nested run shares the budget of the outermost one); beyond it the
    // run ends with "Out of memory", and a program whose variables alone
    // would take more does not compile. 0: no limit.
    qint64 MemoryLimit = qint64(1) << 30;
    // Folder relative file names of the file routines are resolved against
    // (default: the program's folder).
    QString BaseFolder;

    // Runtime internals used by the interpreter.
    std::atomic<bool> stopRequested_{false};
    std::function<void()> progressCallback_;
    int progressIntervalMs_ = 50;
    int nesting_ = 0;
    script::MemoryLedger* ledger_ = nullptr;  // of the runs in progress

private:
    struct Declared { QString name; QString typeName; };
    ScriptRegistry registry_;
    bool builtinsRegistered_ = false;
    QList<Declared> declared_;
    QList<ScriptMessage> messages_;
    ScriptRunError runError_;
    std::shared_ptr<script::Program> program_;
    bool compiling_ = false;
    bool runMain(const std::shared_ptr<script::Program>& program, int routine, const QVariantList& args, QVariant* result);
};
