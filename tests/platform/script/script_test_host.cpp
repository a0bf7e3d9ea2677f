/*
 * Compiles and runs scripts on one engine and gathers the outcome in a ScriptRun, and reads script
 * cases with their expected errors from a text file. The Assert procedure registered by the
 * constructor writes to counters in the host, which run() clears before each script and copies
 * into the result afterwards.
 */
#include "script_test_host.h"

#include <QFile>
#include <QRegularExpression>

QString ScriptRun::firstError() const
{
    for (const auto& m : messages)
        if (m.kind == ScriptMessage::Error) return m.formatted();
    return error.failed ? error.formatted() : QString();
}

ScriptTestHost::ScriptTestHost()
{
    // The callback keeps `this`, so the host must stay at its address while the engine can call
    // it. A false condition is only recorded, and the script goes on.
    engine.registry().addFunction(QStringLiteral("procedure Assert(Condition: Boolean; const Msg: String)"),
                                  [this](QVariantList& args) {
                                      ++asserts;
                                      if (!args.value(0).toBool()) failures << args.value(1).toString();
                                      return QVariant();
                                  });
}

ScriptRun ScriptTestHost::run(const QString& text)
{
    failures.clear();
    asserts = 0;
    ScriptRun r;
    engine.Script = text.split(QLatin1Char('\n'));
    r.compiled = engine.Compile();
    r.messages = engine.CompilerMessages();
    if (r.compiled) {
        r.executed = engine.Execute();
        r.error = engine.RunError();
    }
    r.failures = failures;
    r.asserts = asserts;
    return r;
}

QList<ScriptCase> LoadScriptCases(const QString& path)
{
    QList<ScriptCase> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression expectRe(QStringLiteral("^#expect-(compile|run)-error \\((\\d+):(\\d+)\\): (.*)$"));
    ScriptCase* cur = nullptr;
    QStringList body;
    // Must run before a case is appended, since growing the list can move its elements and leave
    // `cur` dangling.
    auto flush = [&] {
        if (cur) cur->script = body.join(QLatin1Char('\n'));
        body.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QLatin1String("#case "))) {
            flush();
            out << ScriptCase();
            cur = &out.last();
            cur->file = path.section(QLatin1Char('/'), -1);
            cur->name = line.mid(6).trimmed();
            cur->firstLine = i + 2;
            continue;
        }
        // Expectations count only before the first body line; even a blank line ends them.
        if (cur && body.isEmpty() && line.startsWith(QLatin1String("#expect-"))) {
            auto m = expectRe.match(line);
            if (m.hasMatch()) {
                cur->expect = m.captured(1) == QLatin1String("compile") ? ScriptCase::CompileError : ScriptCase::RunError;
                cur->line = m.captured(2).toInt();
                cur->column = m.captured(3).toInt();
                cur->message = m.captured(4);
            }
            cur->firstLine = i + 2;
            continue;
        }
        if (cur) body << line;
    }
    flush();
    return out;
}
