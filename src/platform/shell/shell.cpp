#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

bool ShellOpen(const QString& documentOrUrl)
{
    const QString text = documentOrUrl.trimmed();
    if (text.isEmpty())
        return false;
    QUrl url;
    // An existing file, or anything without a scheme, is a local path.
    const QUrl parsed(text, QUrl::StrictMode);
    if (QFileInfo::exists(text) || !parsed.isValid() || parsed.scheme().size() < 2)
        url = QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    else
        url = parsed;
    return QDesktopServices::openUrl(url);
}

bool ShellOpenUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}

QStringList SplitCommandLine(const QString& command)
{
    QStringList out;
    QString current;
    bool inPiece = false;
    QChar quote;  // null outside quotes
    for (int i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (quote.isNull()) {
            if (c.isSpace()) {
                if (inPiece)
                    out << current;
                current.clear();
                inPiece = false;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                inPiece = true;
            } else if (c == QLatin1Char('\\') && i + 1 < command.size()
                       && (command.at(i + 1) == QLatin1Char('"') || command.at(i + 1) == QLatin1Char('\''))) {
                current += command.at(++i);
                inPiece = true;
            } else {
                current += c;
                inPiece = true;
            }
        } else if (c == quote) {
            quote = QChar();
        } else if (quote == QLatin1Char('"') && c == QLatin1Char('\\') && i + 1 < command.size()
                   && command.at(i + 1) == QLatin1Char('"')) {
            current += command.at(++i);
        } else {
            current += c;
        }
    }
    if (inPiece)
        out << current;
    return out;
}

bool StartProgramWithArguments(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool StartProgram(const QString& command, const QString& workingFolder)
{
    QStringList pieces = SplitCommandLine(command);
    if (pieces.isEmpty())
        return false;
    const QString program = pieces.takeFirst();
    return StartProgramWithArguments(program, pieces, workingFolder);
}

namespace {
// Kinds of files the desktop runs (or installs, which runs their code) when
// asked to open them, by the MIME type it gives them; scripts of every
// language are kinds of "application/x-executable".
bool isRunnableType(const QMimeType& type)
{
    static const char* const kinds[] = {
        "application/x-executable",    "application/x-sharedlib",      "application/x-desktop",
        "application/x-ms-dos-executable", "application/x-msdownload", "application/x-msi",
        "application/x-ms-shortcut",   "application/vnd.debian.binary-package", "application/x-rpm",
        "application/vnd.flatpak.ref", "application/vnd.flatpak.repo", "application/vnd.flatpak",
        "application/x-java-jnlp-file", "application/x-java-archive",  "application/vnd.appimage",
        "application/x-shellscript",   "application/x-php",            "text/vbscript",
        "text/x-python",               "text/x-python3",               "application/x-perl",
    };
    if (!type.isValid())
        return false;
    for (const char* kind : kinds)
        if (type.inherits(QString::fromLatin1(kind)))
            return true;
    return false;
}

// Script kinds that run where their interpreter is set up to open them but
// that the MIME database may know only as text.
bool isWindowsScriptName(const QString& fileName)
{
    static const QStringList suffixes = {QStringLiteral("pyw"), QStringLiteral("bat"), QStringLiteral("cmd"),
                                         QStringLiteral("ps1"), QStringLiteral("com"), QStringLiteral("scr"),
                                         QStringLiteral("wsf"), QStringLiteral("hta"), QStringLiteral("cpl")};
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}
}  // namespace

bool IsRunnableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isDir())
        return false;
    if (info.isExecutable())
        return true;
    // The type by content and name, and by the name alone: also as the name
    // reads without trailing dots and blanks, which some systems drop.
    static const QMimeDatabase mimes;
    QString name = info.fileName();
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return isRunnableType(mimes.mimeTypeForFile(info)) ||
           isRunnableType(mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension)) ||
           isRunnableType(mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension)) ||
           isWindowsScriptName(name);
}
