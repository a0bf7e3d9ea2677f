#pragma once
// Start-up logic without windows: the executable's folder and name, the
// command line, the choice of the start library, the "OutApp.oap" entries,
// the application's exception path, the application title, the table of unit
// registrations and the embedded default library.
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct FileDialogRequest;

// ---------------------------------------------------------------------------
// The executable
// ---------------------------------------------------------------------------
// The folder of the running executable (every "beside the executable" file
// is looked up here, explicitly; the process's current folder is never used).
QString ExecutableFolder();
// Full path of the executable.
QString ExecutablePath();
// Overrides both for tests (empty restores the real ones).
void SetExecutableFolder(const QString& folder);
void SetExecutablePath(const QString& path);
// A file beside the executable.
QString ExeFile(const QString& name);
bool ExeFileExists(const QString& name);

// The splash rule: the file name, upper-cased, without a trailing ".EXE", is "QELOR".
bool IsQelorExecutableName(const QString& fileName);

// The library arguments of the command line (program name and the program's
// own options removed). Set by main; empty in tests unless set.
QStringList StartArguments();
void SetStartArguments(const QStringList& arguments);
inline bool HasStartArgument() { return !StartArguments().isEmpty(); }

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------
// The file name part (after the last "/" or "\").
QString FileNamePart(const QString& path);
// The file name up to its first "." ("Lib" for "/d/Lib.x.dcn").
QString BaseNameToFirstDot(const QString& path);
// The folder part with its trailing separator ("/d/" for "/d/Lib.dcn"), "" when none.
QString FolderPart(const QString& path);
// True when the file name part holds a ".".
bool FileNameHasDot(const QString& path);
// Upper-cased last three characters ("QEL", "DCN", "CLT").
QString LastThreeUpper(const QString& path);
// Separators normalised; a relative path is put below `folder`.
QString ResolveAgainst(const QString& folder, const QString& path);
// Asks for the name of a new file (save dialog `title`, file types `filter`,
// starting as "NewTmp" in the executable's folder); the name resolved against
// that folder, `extension` (".dcn") added when it has no dot; "" when cancelled.
QString AskNewFileName(const QString& title, const QString& filter, const QString& extension);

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
// The application's exception path
// ---------------------------------------------------------------------------
// Reports an exception the way the application does: EAbort silently; any
// other through the installed handler, or, without one, a box with the
// exception's message.
void HandleApplicationException(const std::exception& error);
// Installs the handler (receives the message); an empty function restores the default.
void SetApplicationExceptionHandler(std::function<void(const QString& message)> handler);
bool HasApplicationExceptionHandler();
// Runs `action`; an exception it raises is reported by HandleApplicationException.
// Returns false when it raised one.
bool GuardedCall(const std::function<void()>& action);

// The application's title (taskbar text); follows the main window's caption.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// ---------------------------------------------------------------------------
// Unit registrations
// ---------------------------------------------------------------------------
// What each module registers before the application object exists (the
// component classes its stored designs may contain) and releases at the end.
// Later subsystems add their row to the table in app_startup.cpp.
struct UnitRegistration {
    const char* unit;
    void (*initialize)();
    void (*finalize)();
    // The component classes the module's stored designs may hold, separated
    // by blanks; registered for the component-stream reader before `initialize`.
    const char* streamClasses = nullptr;
};
const QList<UnitRegistration>& UnitRegistrations();
void RunUnitInitializations();
void RunUnitFinalizations();

// The data module (global DataMdl), created after the main window and freed
// after it; stubs until the data module exists.
void CreateDataModule();
void FreeDataModule();

// Qt's own texts (standard buttons, file and colour dialogs) in Chinese like
// the program's: installs Qt's Chinese translations (Debian's
// qt6-translations-l10n) into the application. Returns the installed
// translator (owned by the application), nullptr when none could be loaded.
class QTranslator;
QTranslator* InstallQtTranslations();

// ---------------------------------------------------------------------------
// The embedded default library
// ---------------------------------------------------------------------------
// "Default.Qel" in the user's data folder of the application.
QString DefaultLibraryPath();
// Creates an empty SQLite library file when it does not exist yet. Returns
// false (with the reason) when it cannot be created.
bool EnsureDefaultLibrary(const QString& path, QString* error = nullptr);
