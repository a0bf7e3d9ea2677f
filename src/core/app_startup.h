#pragma once
// Start-up logic without windows: the choice of the start library, the
// "OutApp.oap" entries and the embedded default library. (The executable and
// its paths are core/app_paths.h, the exception path
// platform/exception_path.h, the unit registrations app/unit_registrations.h.)
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct FileDialogRequest;

// ---------------------------------------------------------------------------
// Start library
// ---------------------------------------------------------------------------
extern const char* const kStartOpenDialogTitle;   // "打开信息库/连接配置文件"
extern const char* const kStartOpenDialogFilter;  // the five filters

struct StartLibraryChoice {
    bool open = false;        // false: no library is opened
    bool closeFirst = false;  // MenuFileCloseLibClick runs before the opening
    QString libPath;          // TSysTemInfo.LibPath and the path given to OpenLib
    QString dcnFile;          // TSysTemInfo.DcnFile when set by the command line
    bool fromDialog = false;
};

// How the start library is chosen: the command-line arguments (joined with
// blanks), else "Info.ini" [Start] OpenFile in `exeFolder`, else the open
// dialog (asked through `openDialog`; the default asks the dialog service).
StartLibraryChoice ResolveStartLibrary(const QStringList& arguments, const QString& exeFolder,
                                       const std::function<bool(FileDialogRequest&)>& openDialog = {});

// ---------------------------------------------------------------------------
// "OutApp.oap"
// ---------------------------------------------------------------------------
struct OutAppEntry {
    QString caption;
    QString command;
    bool operator==(const OutAppEntry&) const = default;
};
// One entry per non-blank line: "caption;command" (the command is everything
// after the first ";") or a line that is caption and command at once.
QList<OutAppEntry> ParseOutAppText(const QString& text);

// ---------------------------------------------------------------------------
// The embedded default library
// ---------------------------------------------------------------------------
// "Default.Qel" in the user's data folder of the application.
QString DefaultLibraryPath();
// Creates an empty SQLite library file when it does not exist yet. Returns
// false (with the reason) when it cannot be created.
bool EnsureDefaultLibrary(const QString& path, QString* error = nullptr);
