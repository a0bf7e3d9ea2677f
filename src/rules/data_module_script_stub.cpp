// A minimal script runner for the data module until the script host (with
// its registered names) takes its place: compiles and runs the text with the
// script engine and reports in boxes captioned "代码异常".
#include "core/data_module.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/script/script_engine.h"

bool TDataMdl::RunScript(const QString& ScriptText)
{
    static TScriptEngine engine;
    engine.Script = ScriptText.split(QLatin1Char('\n'));
    if (!engine.Compile()) {
        QStringList lines;
        for (const ScriptMessage& m : engine.CompilerMessages())
            lines << m.formatted();
        MessageBox(lines.join(QLatin1Char('\n')), QStringLiteral("代码异常"), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!engine.Execute())
        MessageBox(engine.RunError().formatted(), QStringLiteral("代码异常"), MB_OK | MB_ICONERROR);
    return true;
}
