#pragma once
// Library files of the Jet providers (SQLite files here): the lock file that
// tells other processes a library is open, compaction, and the empty
// library template.
#include <QByteArray>
#include <QString>

// "x.ldb" for "x.Qel": the path up to and including its last ".", then "ldb".
QString LockFilePathOf(const QString& libraryPath);
// True when another process (on this or another machine) has the library
// open. A lock file left by a process that is gone does not count (it is
// removed).
bool IsLibraryInUse(const QString& libraryPath);
// Names of the holders "machine/user" listed in the lock file (live ones).
QStringList LibraryLockHolders(const QString& libraryPath);

// Registers this process as a user of the library (lock file written on the
// first registration, removed on the last release). Counted per process.
void AcquireLibraryLock(const QString& libraryPath);
void ReleaseLibraryLock(const QString& libraryPath);

// Compacts a SQLite library: VACUUM INTO `workFile`, check it, then rename it
// over the library. The library is untouched on any failure. Throws
// EDatabaseError; `workFile` must not exist (it is removed when it does and
// can be removed).
void CompactSqliteLibrary(const QString& libraryPath, const QString& workFile);

// The empty library template "SYSDATA": an empty SQLite database.
QByteArray EmptyLibraryTemplate();
// Writes the empty template to `path` (replacing a file there). Throws EInOutError.
void CreateEmptyLibrary(const QString& path);
