#pragma once
// The compiler: parses the token list and builds the resolved tree of a Program.
#include "platform/script/script_engine.h"
#include "platform/script/script_value.h"

namespace script {

struct RegisteredVar {
    QString name;
    QString typeName;
};

// Compiles `text` into `prog`. Messages (hints, then at most one error) are
// appended to `messages`. Returns false after an error.
bool CompileProgram(TScriptEngine& engine, const QString& text, const QList<RegisteredVar>& registered,
                    Program& prog, QList<ScriptMessage>& messages);

}  // namespace script
