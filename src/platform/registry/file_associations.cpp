/*
 * Registers two file types with a freedesktop desktop by writing a MIME package and a desktop
 * entry below a data folder. UpdateFileAssociations drives it: it writes both files when the MIME
 * package is missing, then compares the Exec line on disk with the one DesktopExecLine builds, and
 * rewrites the entry when they differ. The update tools run last, and just when something was
 * written. The folder override and the refresh switch are process-wide, but UpdateFileAssociations
 * takes its folder as an argument and does not consult the override itself.
 */
#include "platform/registry/file_associations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

const char* const kAssociationCaption = "设定与信息库文件关联";
const char* const kAssociationNoRightMessage =
    "普通权限下无法设定本程序与信息库文件关联，请以操作系统管理员运行本系统一次";
const char* const kAssociationMovedMessage =
    "本程序所在路径已经改变，普通权限下无法重新设定本程序与信息库文件关联，请以操作系统管理员运行本系统一次";

namespace {
const QString kMimePackage = QStringLiteral("mime/packages/qelor.xml");
const QString kDesktopEntry = QStringLiteral("applications/qelor.desktop");

QString mimePackageText()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-qelor-library\">\n"
        "    <comment>Qelor 信息库</comment>\n"
        "    <glob pattern=\"*.qel\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"application/x-qelor-connection\">\n"
        "    <comment>Qelor 连接配置文件</comment>\n"
        "    <glob pattern=\"*.dcn\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

// A single arg() call fills %1 and does not scan the inserted text again, so percent signs in the
// Exec line survive as DesktopExecLine wrote them.
QString desktopEntryText(const QString& executablePath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Qelor\n"
                          "Exec=%1\n"
                          "MimeType=application/x-qelor-library;application/x-qelor-connection;\n"
                          "Terminal=false\n"
                          "Categories=Office;Database;\n")
        .arg(DesktopExecLine(executablePath));
}

// Creates the missing folders first. QSaveFile writes to a temporary file and replaces the target
// in commit(), which also returns false after a failed write, so the result of write() needs no
// check of its own and a failure leaves the old file intact.
bool writeFile(const QString& path, const QString& text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// Returns the first Exec value without its five-character prefix. An unreadable file or one
// without such a line gives an empty string, which never equals a line from DesktopExecLine, so
// the caller rewrites the entry.
QString execLineOf(const QString& desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5).trimmed();
    return QString();
}

// Creates and deletes a test file in the folder of `path`.
bool folderWritable(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QFile test(folder + QStringLiteral("/.qelor-write-test"));
    if (!test.open(QIODevice::WriteOnly))
        return false;
    test.close();
    return test.remove();
}

// Each tool is optional and started detached, so a missing tool or a failed run does not change
// the outcome reported to the caller.
void refresh(const QString& dataFolder)
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (!mime.isEmpty())
        QProcess::startDetached(mime, {dataFolder + QStringLiteral("/mime")});
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty())
        QProcess::startDetached(desktop, {dataFolder + QStringLiteral("/applications")});
}
} // namespace

namespace {
QString g_dataFolder;
bool g_refreshEnabled = true;
}

void SetFileAssociationRefreshEnabled(bool enabled)
{
    g_refreshEnabled = enabled;
}

QString FileAssociationDataFolder()
{
    // Empty means no override, so passing an empty folder to SetFileAssociationDataFolder brings
    // the standard location back.
    if (!g_dataFolder.isEmpty())
        return g_dataFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void SetFileAssociationDataFolder(const QString& folder)
{
    g_dataFolder = folder;
}

QString DesktopExecLine(const QString& executablePath)
{
    // Desktop entries quote an argument holding blanks or reserved characters.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : executablePath)
        if (reserved.contains(c))
            quote = true;
    QString program = executablePath;
    // Example: /opt/my app/qelor holds a blank and becomes "/opt/my app/qelor" with the quotes,
    // while /opt/qelor stays as it is.
    if (quote) {
        QString escaped;
        for (QChar c : executablePath) {
            // These four characters keep a special meaning inside double quotes, so each gets a
            // backslash in front.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        program = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    // "%" is the field-code character of the Exec key.
    program.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The file placeholder is added after the doubling of percent signs; added earlier it would
    // turn into a literal "%%f". A program /opt/a%b thus gives "/opt/a%%b %f".
    return program + QStringLiteral(" %f");
}

FileAssociationOutcome UpdateFileAssociations(const QString& dataFolder, const QString& executablePath,
                                              bool refreshDatabases)
{
    const QString mimeFile = dataFolder + QLatin1Char('/') + kMimePackage;
    const QString desktopFile = dataFolder + QLatin1Char('/') + kDesktopEntry;
    FileAssociationOutcome outcome = FileAssociationOutcome::Unchanged;

    // The MIME package alone decides whether this is a first registration; when it is missing, the
    // desktop entry is written anew as well, even if one exists.
    if (!QFileInfo::exists(mimeFile)) {
        if (!writeFile(mimeFile, mimePackageText()) || !writeFile(desktopFile, desktopEntryText(executablePath)))
            return FileAssociationOutcome::NoRightToCreate;
        outcome = FileAssociationOutcome::Written;
    }
    // After a first write the entry already matches, so this step is passed over and the outcome
    // stays Written.
    if (QFileInfo::exists(desktopFile) && execLineOf(desktopFile) != DesktopExecLine(executablePath)) {
        if (!folderWritable(desktopFile) || !writeFile(desktopFile, desktopEntryText(executablePath)))
            return FileAssociationOutcome::NoRightToRewrite;
        outcome = FileAssociationOutcome::Rewritten;
    }
    if (outcome != FileAssociationOutcome::Unchanged && refreshDatabases && g_refreshEnabled)
        refresh(dataFolder);
    return outcome;
}
