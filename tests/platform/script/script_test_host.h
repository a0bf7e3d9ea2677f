#pragma once
// Test host of the script engine tests: an engine with Assert registered and
// a helper that compiles and runs a text.
#include "platform/script/script_engine.h"

#include <QStringList>

struct ScriptRun {
    bool compiled = false;
    bool executed = false;
    QList<ScriptMessage> messages;
    ScriptRunError error;
    QStringList failures;   // failed assertions
    int asserts = 0;
    QString firstError() const;
};

class ScriptTestHost {
public:
    ScriptTestHost();
    TScriptEngine engine;
    ScriptRun run(const QString& text);
    QStringList failures;
    int asserts = 0;
};

// One case of a fixture file: "#case NAME", optional "#expect-compile-error (L:C): TEXT"
// or "#expect-run-error (L:C): TEXT", then the script.
struct ScriptCase {
    QString file;
    QString name;
    QString script;
    int firstLine = 1;       // line of the script's first line in the file
    enum Expect { Pass, CompileError, RunError } expect = Pass;
    int line = 0, column = 0;
    QString message;
};
QList<ScriptCase> LoadScriptCases(const QString& path);
