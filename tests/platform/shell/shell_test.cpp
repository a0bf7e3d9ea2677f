#include "platform/shell/shell.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(Shell, SplitsCommandLinesByTheUsualQuotingRules)
{
    struct Case {
        const char* command;
        QStringList pieces;
    };
    const Case cases[] = {
        {"notepad.exe c:\\a.txt", {"notepad.exe", "c:\\a.txt"}},
        {"  gedit   /tmp/a.txt  ", {"gedit", "/tmp/a.txt"}},
        {"\"/opt/my app/run\" \"a b\" c", {"/opt/my app/run", "a b", "c"}},
        {"run 'single quoted' x", {"run", "single quoted", "x"}},
        {"echo a\"b c\"d", {"echo", "ab cd"}},
        {"echo \"say \\\"hi\\\"\"", {"echo", "say \"hi\""}},
        {"echo 'it''s'", {"echo", "its"}},
        {"echo \"\" x", {"echo", "", "x"}},
        {"echo \"unclosed rest", {"echo", "unclosed rest"}},
        {"c:\\tools\\x.exe \\\\server\\share", {"c:\\tools\\x.exe", "\\\\server\\share"}},
        {"prog ; rm -rf /", {"prog", ";", "rm", "-rf", "/"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.command)), c.pieces) << c.command;
}

TEST(Shell, StartsProgramsWithoutAShell)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("out file.txt");
    // The file name with a blank arrives as one argument; a ";" is no command separator.
    ASSERT_TRUE(StartProgram(QStringLiteral("touch \"%1\" ;").arg(marker), dir.path()));
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(";")));
    EXPECT_FALSE(StartProgram(QStringLiteral("   ")));
    EXPECT_FALSE(StartProgram(QStringLiteral("/no/such/program-qelor")));
}
