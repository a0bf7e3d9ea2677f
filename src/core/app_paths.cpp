/*
 * Answers where the program runs and turns file names into full paths below that place. Three
 * process-wide strings hold the test overrides and the start arguments; an empty override falls
 * through to Qt. The path helpers work on text alone, and ExeFileExists is the one function here
 * that looks at the disk itself.
 */
#include "core/app_paths.h"

#include "platform/dialogs/dialog_service.h"
#include "platform/text/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString g_exeFolder;
QString g_exePath;
QStringList g_startArguments;
} // namespace

// ---------------------------------------------------------------------------
// The executable
// ---------------------------------------------------------------------------
QString ExecutableFolder()
{
    // Empty doubles as "not overridden". Qt's fallback needs the application object: without one
    // it yields an empty folder, and ExeFile("a") would become "/a".
    if (!g_exeFolder.isEmpty())
        return g_exeFolder;
    return QCoreApplication::applicationDirPath();
}

QString ExecutablePath()
{
    if (!g_exePath.isEmpty())
        return g_exePath;
    return QCoreApplication::applicationFilePath();
}

void SetExecutableFolder(const QString& folder)
{
    g_exeFolder = folder;
}

void SetExecutablePath(const QString& path)
{
    g_exePath = path;
}

QString ExeFile(const QString& name)
{
    return ExecutableFolder() + QLatin1Char('/') + name;
}

bool ExeFileExists(const QString& name)
{
    return QFileInfo::exists(ExeFile(name));
}

bool IsQelorExecutableName(const QString& fileName)
{
    // "/d/Qelor.exe" becomes "QELOR.EXE", then "QELOR". One suffix is cut at most, so
    // "qelor.exe.exe" does not match.
    QString name = FileNamePart(fileName).toUpper();
    if (name.endsWith(QLatin1String(".EXE")))
        name.chop(4);
    return name == QLatin1String("QELOR");
}

QStringList StartArguments()
{
    return g_startArguments;
}

void SetStartArguments(const QStringList& arguments)
{
    g_startArguments = arguments;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------
QString FileNamePart(const QString& path)
{
    const QString p = NormalizeSeparators(path);
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole name; a path ending in a
    // separator gives "".
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString BaseNameToFirstDot(const QString& path)
{
    const QString name = FileNamePart(path);
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString FolderPart(const QString& path)
{
    const QString p = NormalizeSeparators(path);
    return p.left(p.lastIndexOf(QLatin1Char('/')) + 1);
}

bool FileNameHasDot(const QString& path)
{
    return FileNamePart(path).contains(QLatin1Char('.'));
}

QString LastThreeUpper(const QString& path)
{
    return path.right(3).toUpper();
}

QString AskNewFileName(const QString& title, const QString& filter, const QString& extension)
{
    FileDialogRequest request;
    request.title = title;
    request.initialDir = ExecutableFolder();
    request.filter = filter;
    request.fileName = QStringLiteral("NewTmp");
    // The request carries the suggested name in and the chosen name out; a blank answer counts as
    // cancelled.
    if (!Dialogs().saveFile(request) || request.fileName.trimmed().isEmpty())
        return QString();
    QString name = ResolveAgainst(ExecutableFolder(), request.fileName);
    if (!FileNameHasDot(name))
        name += extension;
    return name;
}

QString ResolveAgainst(const QString& folder, const QString& path)
{
    const QString p = NormalizeSeparators(path);
    // An absolute path ignores the folder, apart from having its separators normalised.
    if (IsAbsoluteStoredPath(path) || p.startsWith(QLatin1Char('/')))
        return p;
    QString base = NormalizeSeparators(folder);
    // An empty folder gets no separator, otherwise "Lib.Qel" would turn into "/Lib.Qel", a path at
    // the root.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + p;
}
