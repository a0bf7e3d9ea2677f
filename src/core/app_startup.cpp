/*
 * Decides which library to open at start, splits the text of the external program list into
 * entries, and creates an empty library file on demand. The three jobs share no state.
 * ResolveStartLibrary only describes its decision in a StartLibraryChoice and leaves the opening
 * to the caller, with the dialog replaceable by a function argument.
 */
#include "core/app_startup.h"

#include "core/app_paths.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sqlite3.h>

// ---------------------------------------------------------------------------
// Start library
// ---------------------------------------------------------------------------
const char* const kStartOpenDialogTitle = "打开信息库/连接配置文件";
// Pairs of caption and pattern separated by "|". ResolveStartLibrary relies on their order,
// counted from 1, when it picks an extension: 1 is the combined filter, 2 Qel, 3 Dcn, 4 mdb and 5
// all files.
const char* const kStartOpenDialogFilter =
    "信息库(*.Qel)或连接文件(*.Dcn)或access文件(*.mdb)|*.Qel;*.Dcn;*.mdb|信息库(*.Qel)|*.Qel|"
    "连接配置文件(*.dcn)|*.dcn|access文件(*.mdb)|*.mdb|所有文件(*.*)|*.*";

// The first source that names something decides, and later ones are not consulted. Blank arguments
// or a configured file that is missing therefore end the search with open still false, without
// showing the dialog.
StartLibraryChoice ResolveStartLibrary(const QStringList& arguments, const QString& exeFolder,
                                       const std::function<bool(FileDialogRequest&)>& openDialog)
{
    StartLibraryChoice choice;
    if (!arguments.isEmpty()) {
        // One path, blanks included, from all arguments.
        QString path = arguments.join(QLatin1Char(' ')).trimmed();
        // Removes one pair of quotes around the joined text. The length test keeps a lone quote,
        // which is both first and last character, from being cut. The arguments /d/My and Lib
        // become "/d/My Lib", and then "/d/My Lib.Qel".
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2).trimmed();
        if (path.isEmpty())
            return choice;
        if (!FileNameHasDot(path))
            path += QStringLiteral(".Qel");
        // Existence is not checked here, unlike for the Info.ini entry, and closeFirst stays
        // false.
        choice.open = true;
        choice.libPath = ResolveAgainst(exeFolder, path);
        if (LastThreeUpper(choice.libPath) == QLatin1String("DCN"))
            choice.dcnFile = choice.libPath;
        return choice;
    }

    const QString infoIni = ResolveAgainst(exeFolder, QStringLiteral("Info.ini"));
    if (QFileInfo::exists(infoIni)) {
        QString value = TIniFile(infoIni).ReadString(QStringLiteral("Start"), QStringLiteral("OpenFile"), QString()).trimmed();
        if (!value.isEmpty()) {
            if (!FileNameHasDot(value))
                value += QStringLiteral(".Qel");
            const QString path = ResolveAgainst(exeFolder, value);
            if (!QFileInfo::exists(path))
                return choice;  // named but missing: no library, no dialog
            choice.open = true;
            choice.closeFirst = true;
            choice.libPath = path;
            return choice;
        }
    }

    FileDialogRequest request;
    request.title = QString::fromUtf8(kStartOpenDialogTitle);
    request.initialDir = exeFolder;
    request.filter = QString::fromUtf8(kStartOpenDialogFilter);
    request.filterIndex = 1;
    // An empty std::function tests false, which selects the dialog service. Either way the dialog
    // writes the chosen name and filter back into the request.
    const bool accepted = openDialog ? openDialog(request) : Dialogs().openFile(request);
    if (!accepted || request.fileName.trimmed().isEmpty())
        return choice;
    QString path = NormalizeSeparators(request.fileName);
    // "Lib" becomes "Lib.Qel" under filter 1 or 2 and "Lib.Dcn" under filter 3; under the others
    // it stays as typed.
    if (!FileNameHasDot(path)) {
        if (request.filterIndex == 1 || request.filterIndex == 2)
            path += QStringLiteral(".Qel");
        else if (request.filterIndex == 3)
            path += QStringLiteral(".Dcn");
    }
    choice.open = true;
    choice.closeFirst = true;
    choice.fromDialog = true;
    choice.libPath = ResolveAgainst(exeFolder, path);
    return choice;
}

// ---------------------------------------------------------------------------
// "OutApp.oap"
// ---------------------------------------------------------------------------
QList<OutAppEntry> ParseOutAppText(const QString& text)
{
    QList<OutAppEntry> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Splitting at line feeds leaves the carriage return of a CRLF ending on the line, where
        // it would become part of the command.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Trimming serves this test alone; captions and commands keep their surrounding blanks.
        if (line.trimmed().isEmpty())
            continue;
        const int semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            out.append({line, line});
        else
            out.append({line.left(semicolon), line.mid(semicolon + 1)});
    }
    return out;
}

// ---------------------------------------------------------------------------
// The embedded default library
// ---------------------------------------------------------------------------
QString DefaultLibraryPath()
{
    // Qt derives this folder from the application's names, so they must be set before the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Default.Qel");
}

// A file already at the path counts as success and is left untouched, whatever it contains.
bool EnsureDefaultLibrary(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    // An empty SQLite database: the library template of this platform.
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Opening alone does not write a database, as SQLite delays that until the first change; these
    // statements force it.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA user_version = 0; VACUUM;", nullptr, nullptr, nullptr);
    // The message belongs to the handle, so it is fetched before the close. A null handle leaves
    // just the result code to translate.
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return rc == SQLITE_OK;
}
