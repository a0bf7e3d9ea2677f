#pragma once
// The executable's folder, name and command line, and the path helpers every
// "beside the executable" or "beside the library" file goes through.
#include <QString>
#include <QStringList>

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
