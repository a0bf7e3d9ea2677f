/*
 * Tests how the program picks the library to open at start, along with some smaller start-up
 * helpers. ResolveStartLibrary gets the arguments, the program folder and a callback in place of
 * the open dialog, so a test can see whether the dialog was asked for and can answer it. Arguments
 * are tried first, then Info.ini in the program folder, then the dialog. The other tests cover the
 * executable name, the registration of component classes, Qt's button texts and the list of
 * external programs.
 */
#include "core_fixture.h"

#include "platform/components/components.h"
#include "platform/dialogs/dialog_service.h"
#include "core/app_paths.h"
#include "core/app_startup.h"
#include "app/unit_registrations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

class StartLibrary : public CoreSandbox {};

TEST_F(StartLibrary, FromTheCommandLine)
{
    const QString exe = exeDir.path();
    struct Case {
        QStringList args;
        QString libPath;
        QString dcnFile;
    };
    // Arguments are joined with blanks, backslashes become slashes, and a relative path is placed
    // under the program folder. ".Qel" is added only when the file name itself has no extension,
    // so "/my.folder/lib" gets one and "old.mdb" does not. A .dcn file, in either case, is also
    // returned as dcnFile. The test creates none of these files, so a path from the command line
    // is taken without looking for it.
    const Case cases[] = {
        {{"mylib"}, exe + "/mylib.Qel", ""},
        {{"sub\\lib"}, exe + "/sub/lib.Qel", ""},
        {{"/data/a", "lib.Qel"}, "/data/a lib.Qel", ""},     // blanks of a path split into arguments
        {{"\"/data/a lib.Qel\""}, "/data/a lib.Qel", ""},     // a quoted path keeps its blank
        {{"C:\\data\\a lib.Qel"}, "C:/data/a lib.Qel", ""},   // an absolute stored form is kept
        {{"/my.folder/lib"}, "/my.folder/lib.Qel", ""},       // a dot in a folder is not an extension
        {{"conn.dcn"}, exe + "/conn.dcn", exe + "/conn.dcn"},
        {{"/srv/Conn.DCN"}, "/srv/Conn.DCN", "/srv/Conn.DCN"},
        {{"old.mdb"}, exe + "/old.mdb", ""},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // Returning false acts as a cancelled dialog; the flag shows whether the callback was
        // reached at all.
        const StartLibraryChoice choice = ResolveStartLibrary(c.args, exe, [&](FileDialogRequest&) {
            asked = true;
            return false;
        });
        EXPECT_FALSE(asked);
        EXPECT_TRUE(choice.open) << c.args.join(' ').toStdString();
        // A library from the command line does not ask for closing first, unlike one from Info.ini
        // or the dialog.
        EXPECT_FALSE(choice.closeFirst);
        EXPECT_EQ(choice.libPath, c.libPath) << c.args.join(' ').toStdString();
        EXPECT_EQ(choice.dcnFile, c.dcnFile) << c.args.join(' ').toStdString();
    }
}

TEST_F(StartLibrary, FromInfoIni)
{
    const QString exe = exeDir.path();
    QDir(exe).mkpath("sub");
    // OpenFile counts only if the file exists, so the two libraries named below have to be there.
    writeExeFile("sub/lib.Qel");
    writeExeFile("Start.Qel");
    struct Case {
        QByteArray ini;
        bool open;
        bool dialog;
        QString libPath;
    };
    // A named but absent file ends the search without a dialog, while an empty or missing OpenFile
    // leads to it.
    const Case cases[] = {
        {"[Start]\nOpenFile=sub\\lib\n", true, false, exe + "/sub/lib.Qel"},
        {"[Start]\nOpenFile=Start.Qel\n", true, false, exe + "/Start.Qel"},
        {"[Start]\nOpenFile=" + exe.toUtf8() + "/sub/lib.Qel\n", true, false, exe + "/sub/lib.Qel"},  // absolute: not prefixed
        {"[Start]\nOpenFile=missing\n", false, false, ""},  // named but absent: nothing, no dialog
        {"[Start]\nOpenFile=\n", false, true, ""},          // empty: the dialog
        {"[Other]\nX=1\n", false, true, ""},
    };
    for (const Case& c : cases) {
        // Each case overwrites Info.ini, so no setting of the case before is left.
        writeExeFile("Info.ini", c.ini);
        bool asked = false;
        const StartLibraryChoice choice = ResolveStartLibrary({}, exe, [&](FileDialogRequest&) {
            asked = true;
            return false;
        });
        EXPECT_EQ(choice.open, c.open) << c.ini.toStdString();
        EXPECT_EQ(asked, c.dialog) << c.ini.toStdString();
        EXPECT_EQ(choice.libPath, c.libPath) << c.ini.toStdString();
        if (choice.open) {
            EXPECT_TRUE(choice.closeFirst);
        }
    }
}

TEST_F(StartLibrary, FromTheOpenDialogWithEachFilter)
{
    const QString exe = exeDir.path();
    struct Case {
        QString chosen;
        int filter;
        QString libPath;
    };
    // The filter index starts at 1 and decides the extension for a name without one: 1 and 2 add
    // .Qel, 3 adds .Dcn, 4 and 5 add nothing. An extension already typed wins, so abc.mdb stays as
    // it is under filter 3, and a relative name is placed under the program folder.
    const Case cases[] = {
        {"/d/abc", 1, "/d/abc.Qel"},
        {"/d/abc", 2, "/d/abc.Qel"},
        {"/d/abc", 3, "/d/abc.Dcn"},
        {"/d/abc", 4, "/d/abc"},
        {"/d/abc", 5, "/d/abc"},
        {"/d/abc.mdb", 3, "/d/abc.mdb"},
        {"abc", 2, exe + "/abc.Qel"},
    };
    for (const Case& c : cases) {
        FileDialogRequest seen;
        const StartLibraryChoice choice = ResolveStartLibrary({}, exe, [&](FileDialogRequest& r) {
            // The request is copied before the answer is written into it, so the checks on seen
            // show what the dialog was offered.
            seen = r;
            r.fileName = c.chosen;
            r.filterIndex = c.filter;
            return true;
        });
        EXPECT_EQ(seen.title, QStringLiteral("打开信息库/连接配置文件"));
        EXPECT_EQ(seen.initialDir, exe);
        EXPECT_EQ(seen.fileName, QString());
        EXPECT_EQ(PatternOfFilter(seen.filter, 1), QStringLiteral("*.Qel;*.Dcn;*.mdb"));
        EXPECT_EQ(PatternOfFilter(seen.filter, 3), QStringLiteral("*.dcn"));
        EXPECT_EQ(PatternOfFilter(seen.filter, 5), QStringLiteral("*.*"));
        EXPECT_TRUE(choice.open);
        EXPECT_TRUE(choice.closeFirst);
        EXPECT_TRUE(choice.fromDialog);
        EXPECT_EQ(choice.libPath, c.libPath) << c.chosen.toStdString() << " " << c.filter;
    }
    // Cancel: no library.
    const StartLibraryChoice cancelled = ResolveStartLibrary({}, exe, [](FileDialogRequest&) { return false; });
    EXPECT_FALSE(cancelled.open);
}

TEST_F(StartLibrary, ExecutableNameRule)
{
    // Only the file name counts, without regard to case and with or without ".exe". A folder
    // called qelor does not make "other" match, and "qelor.bin" is a different name.
    const struct {
        const char* name;
        bool splash;
    } cases[] = {{"/opt/qelor", true},     {"/opt/QELOR.EXE", true}, {"qelor.exe", true},
                 {"/opt/qelor2", false},   {"/opt/qelor.bin", false}, {"/qelor/other", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsQelorExecutableName(c.name), c.splash) << c.name;
}

TEST_F(StartLibrary, UnitInitializationsRegisterEveryStoredComponentClass)
{
    // Has to run before the lookups, since FindClass is expected to know the classes registered
    // here.
    RunUnitInitializations();
    const char* const stored[] = {
        "TLabel", "TButton", "TStaticText", "TShape", "TImage", "TBevel", "TEdit", "TMemo", "TComboBox",
        "TDateTimePicker", "TDBEditImage", "TDBText", "TDBEdit", "TDBMemo", "TDBRichEdit", "TDBCheckBox",
        "TDBComboBox", "TDBLookupComboBox", "TDBGrid", "TDBGridEh", "TDBImage", "TDBImageEx", "TOleContainer",
        "TTabSheet", "TDBNavigator", "TWebBrowser", "TQRLabel", "TQRDBText", "TQRExpr", "TQRExprMemo",
        "TQRDBImage", "TQRDBImageEx", "TQRDBPathImage", "TQRImage", "TQRRichText", "TQRDBRichText", "TQRRichEdit",
        "TQRShape", "TQRSysData"};
    for (const char* name : stored) {
        const TClassInfo* c = FindClass(QString::fromLatin1(name));
        // ASSERT rather than EXPECT, because the next line reads through the pointer.
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->Name, QString::fromLatin1(name));
    }
    RunUnitFinalizations();
}

TEST(QtTexts, StandardButtonsSpeakChinese)
{
    QTranslator* translator = InstallQtTranslations();
    // Ends the test with a hint about the package when the translations are absent, before any
    // text is compared.
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translations are not installed (qt6-translations-l10n)";
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // Only the start is compared, as the translated text may carry a shortcut letter behind it.
    EXPECT_TRUE(box.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("是")));
    // The translator is application-wide and owned by this test. It has to be taken out and
    // deleted, or later tests would see Chinese texts; the English box below proves that it is
    // gone.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QDialogButtonBox english(QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

TEST(OutApp, LinesGiveCaptionAndCommand)
{
    // A line is split at its first semicolon only, so "--mode=advanced" stays part of the command.
    // Without a semicolon the line is both caption and command, with nothing before it the caption
    // is empty, and blank lines give no entry. Both kinds of line end are accepted.
    const QList<OutAppEntry> entries = ParseOutAppText(QString::fromUtf8(
        "Notepad;notepad.exe c:\\a.txt\r\n"
        "gedit\n"
        "\n"
        "   \n"
        "计算器;gnome-calculator;--mode=advanced\n"
        ";nocaption\n"));
    const QList<OutAppEntry> expected = {
        {"Notepad", "notepad.exe c:\\a.txt"},
        {"gedit", "gedit"},
        {QString::fromUtf8("计算器"), "gnome-calculator;--mode=advanced"},
        {"", "nocaption"},
    };
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(ParseOutAppText("").isEmpty());
    EXPECT_TRUE(ParseOutAppText("\n\n").isEmpty());
}
