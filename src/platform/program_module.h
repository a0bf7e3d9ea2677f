#pragma once
// Code that needs libraries which take long to load (the browser engine,
// the chart view, printing, the code editor, the expression evaluator, the
// SVG reader and writer, the metafile and Access readers, the TLS connection
// of remote exchanges) lives in modules of its own, libqelor_<name>.so, loaded when
// first used: a start maps none of them, nor the libraries they need.
#include <QString>

// The address of `symbol` in the module `name` ("webengine" for
// libqelor_webengine.so), loading the module the first time; the module stays
// loaded. It is looked for beside the program, then where the build puts it
// (tests and benchmarks run from other folders). nullptr when it cannot be
// loaded or lacks the symbol; `why` then says why.
void* ProgramModuleSymbol(const char* name, const char* symbol, QString* why = nullptr);

// The same, cast to the function type the caller declares for it.
template <class Fn>
Fn ProgramModuleFunction(const char* name, const char* symbol, QString* why = nullptr)
{
    return reinterpret_cast<Fn>(ProgramModuleSymbol(name, symbol, why));
}
