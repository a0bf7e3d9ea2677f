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
    // The program runs on its own: it has made both files, one after the
    // other, when it ends.
    for (int i = 0; i < 100 && !(QFileInfo::exists(marker) && QFileInfo::exists(dir.filePath(";"))); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(";")));
    EXPECT_FALSE(StartProgram(QStringLiteral("   ")));
    EXPECT_FALSE(StartProgram(QStringLiteral("/no/such/program-qelor")));
}

// Whether opening a file may run it: decided by the desktop's MIME type (by
// content and by name, also without trailing dots and blanks) and the
// executable bit, the same for "@O" links and embedded objects.
TEST(Shell, FilesTheDesktopWouldRunAreToldApartFromDocuments)
{
    QTemporaryDir dir;
    auto make = [&](const QString& name, const QByteArray& content, bool executable = false) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return f.fileName();
    };
    const struct {
        const char* name;
        QByteArray content;
        bool executable;
        bool runnable;
    } cases[] = {
        {"notes.txt", "hello", false, false},
        {"report.pdf", "%PDF-1.4\n", false, false},
        {"page.html", "<html></html>", false, false},
        {"picture.png", "\x89PNG\r\n\x1a\n", false, false},
        {"x.rb", "puts 1", false, true},
        {"x.deb", "!<arch>\n", false, true},
        {"x.pyw", "print(1)", false, true},
        {"x.flatpakref", "[Flatpak Ref]\n", false, true},
        {"x.jnlp", "<jnlp/>", false, true},
        {"x.desktop", "[Desktop Entry]\nExec=x\n", false, true},
        {"x.sh.", "#!/bin/sh\necho\n", false, true},
        {"x.sh ", "#!/bin/sh\necho\n", false, true},
        {"script", "#!/bin/sh\necho\n", false, true},
        {"tool.txt", "hello", true, true},
        {"x.jar", "PK\x03\x04", false, true},
        {"x.exe", "MZ", false, true},
    };
    for (const auto& c : cases) {
        const QString path = make(QString::fromUtf8(c.name), c.content, c.executable);
        EXPECT_EQ(IsRunnableFile(path), c.runnable) << c.name;
    }
    EXPECT_FALSE(IsRunnableFile(dir.filePath(QStringLiteral("missing.sh"))));
    EXPECT_FALSE(IsRunnableFile(dir.path()));
}
