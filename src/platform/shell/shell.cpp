#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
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

bool IsRunnableFile(const QString& path)
{
    const QFileInfo info(path);
    static const QStringList kinds = {"desktop", "sh",  "bash", "csh", "ksh", "zsh", "py",  "pl",  "rb",
                                      "php",     "jar", "run",  "bin", "appimage", "exe", "com", "bat", "cmd",
                                      "vbs",     "js",  "msi",  "ps1", "deb", "rpm"};
    return (info.isFile() && info.isExecutable()) || kinds.contains(info.suffix().toLower());
}
