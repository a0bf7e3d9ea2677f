// The table of dialect scripts: every fixture file under tests/fixtures/script
// holds cases of one construct group; each checks its results through the
// host's Assert routine, or names the compile or run-time error it must give.
// Positions in expectations are relative to the case's first script line.
#include "script_test_host.h"
#include "test_support.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QList<ScriptCase> allCases()
{
    QList<ScriptCase> out;
    QDir dir(FixturePath(QStringLiteral("script")));
    for (const QString& f : dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name))
        out << LoadScriptCases(dir.filePath(f));
    return out;
}

TEST(ScriptCases, FixtureTableRuns)
{
    const QList<ScriptCase> cases = allCases();
    ASSERT_GT(cases.size(), 20);
    ScriptTestHost host;
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE((c.file + QStringLiteral(": ") + c.name).toStdString());
        ScriptRun r = host.run(c.script);
        switch (c.expect) {
        case ScriptCase::Pass:
            EXPECT_TRUE(r.compiled) << r.firstError().toStdString();
            EXPECT_TRUE(r.executed) << r.firstError().toStdString();
            EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
            EXPECT_GT(r.asserts, 0) << "the case checks nothing";
            break;
        case ScriptCase::CompileError: {
            ASSERT_FALSE(r.compiled);
            const ScriptMessage& m = r.messages.last();
            EXPECT_EQ(m.kind, ScriptMessage::Error);
            EXPECT_EQ(m.text, c.message);
            EXPECT_EQ(m.line, c.line);
            EXPECT_EQ(m.column, c.column);
            break;
        }
        case ScriptCase::RunError:
            ASSERT_TRUE(r.compiled) << r.firstError().toStdString();
            EXPECT_FALSE(r.executed);
            EXPECT_EQ(r.error.message, c.message);
            EXPECT_EQ(r.error.line, c.line);
            EXPECT_EQ(r.error.column, c.column);
            EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QStringLiteral("; ")).toStdString();
            break;
        }
    }
}

}  // namespace
