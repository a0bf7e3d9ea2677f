/*
 * Derives folders from the library's path, resolves link texts and file names against them, and
 * copies files. An empty library path passes through the folder functions and FileInsideFolder as
 * an empty result. Mind the meaning of empty: from the path functions it means "no path", from
 * CopyFileOver it means success.
 */
#include "inputwindow/library_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

QString LibraryFolder(const QString& libPath)
{
    if (libPath.isEmpty())
        return {};
    // Backslashes are converted first because QFileInfo splits at "/" only on some platforms.
    QString folder = QFileInfo(QString(libPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath();
    // A root folder already ends in "/", so the slash is added only if missing.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ExpandLibraryRelativePaths(const QString& text, const QString& folder, int prefixLength)
{
    QString out;
    out.reserve(text.size() + folder.size());
    const QStringView t(text);
    qsizetype i = 0;
    while (i < t.size()) {
        const bool start = i == prefixLength;
        // Consuming all three characters keeps the ".\" inside "..\" from matching on the next
        // step. With folder "/lib/", "..\a" becomes "/lib/..\a" and ".\a" becomes "/lib/a".
        if (t.mid(i, 3) == u"..\\" || (start && t.mid(i, 3) == u"../")) {
            out += folder;
            out += t.mid(i, 3);
            i += 3;
        } else if (t.mid(i, 2) == u".\\" || (start && t.mid(i, 2) == u"./")) {
            out += folder;
            i += 2;
        } else {
            out += t[i++];
        }
    }
    return out;
}

QString LibraryFilesFolder(const QString& libPath)
{
    const QString folder = LibraryFolder(libPath);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Files");
}

QString FileInsideFolder(const QString& filesFolder, const QString& name)
{
    if (filesFolder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    const QString path = filesFolder + QLatin1Char('/') + name;
    const QFileInfo file(path);
    // A name with no file behind it yet skips this check, so the path can serve as the target of a
    // copy.
    if (file.exists()) {
        // A link in the folder may point anywhere: where it leads decides.
        const QString folder = QFileInfo(filesFolder).canonicalFilePath();
        const QString real = file.canonicalFilePath();
        // The added "/" keeps a sibling such as "/lib/Files2" from passing as "/lib/Files".
        if (folder.isEmpty() || !real.startsWith(folder + QLatin1Char('/')))
            return {};
    }
    return path;
}

QString CopyFileOver(const QString& source, const QString& target)
{
    const QFileInfo from(source), to(target);
    if (!from.isFile())
        return QStringLiteral("“%1”不是一个文件").arg(QDir::toNativeSeparators(source));
    if (to.exists() && !to.isSymLink() && from.canonicalFilePath() == to.canonicalFilePath())
        return {};  // the file is already there
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // Made in the target's folder because a rename cannot cross file systems.
    QTemporaryFile out(to.absolutePath() + QStringLiteral("/.") + to.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return out.errorString();
    // QTemporaryFile creates its file for the owner only; the finished copy should be readable by
    // others.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    for (;;) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty read means either the end or an error; only in.error() tells them apart.
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                return in.errorString();
            break;
        }
        if (out.write(chunk) != chunk.size())
            return out.errorString();
    }
    // Brings out buffered write errors before the target is replaced.
    if (!out.flush())
        return out.errorString();
    out.close();
    std::error_code error;
    // Replaces an existing target, which QFile::rename refuses to do.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(out.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    // Switched off only now, so every earlier return deletes the temporary file.
    out.setAutoRemove(false);
    return {};
}
