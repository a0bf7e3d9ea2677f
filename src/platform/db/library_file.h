#pragma once
// Library files of the Jet providers (SQLite files here): the lock file that
// tells other processes a library is open, compaction, and the empty
// library template.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// "x.ldb" for "x.Qel": the path up to and including its last ".", then "ldb".
QString LockFilePathOf(const QString& libraryPath);

// One line of a lock file: a process that has the library open. A line
// records the host, the user, the process id and the process's start time.
struct LibraryUser {
    QString host;
    QString user;
    qint64 pid = 0;
    QString started;  // the process's start time, as this host reads it; empty in older lines
};

// The processes other than this one that have the library open. Lines of
// this host whose process is gone, or whose process id now belongs to a
// process started at another time, are stale and removed from the lock file;
// lines of other hosts cannot be checked and are kept.
QList<LibraryUser> OtherLibraryUsers(const QString& libraryPath);
// True when another process (on this or another machine) has the library
// open; also for a lock file that holds something other than lock lines.
bool IsLibraryInUse(const QString& libraryPath);
// "host（user）" for each, joined for a message.
QString DescribeLibraryUsers(const QList<LibraryUser>& users);

// Registers this process as a user of the library (lock file written on the
// first registration, removed on the last release). Counted per process.
void AcquireLibraryLock(const QString& libraryPath);
void ReleaseLibraryLock(const QString& libraryPath);

// The refusal of a change to a library that can only be read.
QString ReadOnlyLibraryMessage(const QString& libraryPath);
// True when the library file or its folder is marked read-only (no write
// permission for anyone) or this process may not write it. The journal of a
// change is written beside the file, so a read-only folder makes the library
// read-only as well.
bool LibraryFileIsReadOnly(const QString& libraryPath);

// Compaction of a SQLite library in place (VACUUM of the file itself).
//
// An exclusive lock on the library is taken first and held to the end: while
// it is held, no other connection reads or writes (they wait for it), so
// nothing another program writes is lost, and an interrupted compaction rolls
// back through the journal at the next opening. Under the lock the lock file
// is checked; when another process has the library open, nothing is done.
enum class CompactionResult { Compacted, InUse };
// Throws EDatabaseError when the library cannot be compacted (missing, no
// database, read-only, disk full); the file is then as it was. `otherUsers`
// receives the processes that had it open (InUse). `lockWaitMs` is how long
// another connection's change may delay taking the lock before the library
// counts as in use.
CompactionResult CompactSqliteLibrary(const QString& libraryPath, QList<LibraryUser>* otherUsers = nullptr,
                                      int lockWaitMs = 5000);

// The moments of a compaction at which a test may step in.
enum class CompactionStage {
    LockHeld,  // the exclusive lock is held and nobody else uses the library; VACUUM comes next
    Vacuumed,  // VACUUM has finished; the lock is released next
};
// Called at each stage (on the thread that compacts); empty: none.
using CompactionStageHook = std::function<void(const QString& libraryPath, CompactionStage stage)>;
void SetCompactionStageHook(CompactionStageHook hook);

// A copy of a SQLite file taken through SQLite's online backup: the pages of
// one consistent state of `source` (other connections may go on writing; what
// they commit after the copy began is not in it), written to a new file beside
// `target` and renamed to `target` only when complete and checked, so a
// failure (or a killed process) leaves no half file under that name and
// replaces nothing. An existing `target` is replaced by the rename. Throws
// EDatabaseError naming the file.
void CopySqliteDatabase(const QString& source, const QString& target);

// Makes a file this program has just written ready to be moved or handed on:
// its write-ahead log folded in, the rollback journal set (so the file stands
// alone), and PRAGMA integrity_check passed. Throws EDatabaseError.
void FinishSqliteFile(const QString& path);

// What a file holds as far as a restore is concerned.
struct SqliteFileCheck {
    bool isDatabase = false;   // a SQLite header and a readable schema
    QString integrity;         // "ok" or the first problem PRAGMA integrity_check names
    QStringList tables;        // user tables, as stored
    QString problem;           // why it is not a usable database, empty when it is
};
// Reads the header, runs PRAGMA integrity_check and lists the tables, opening
// the file read-only (nothing in it is changed).
SqliteFileCheck CheckSqliteFile(const QString& path);

// The files SQLite keeps beside a database while it is in use or after a
// crash ("-wal", "-shm", "-journal").
QStringList SqliteSideFiles(const QString& path);

// Renames `from` over `to` in one step (the old `to` replaced), with the new
// name made durable. Throws EInOutError.
void ReplaceFileAtomically(const QString& from, const QString& to);

// The empty library template "SYSDATA": an empty SQLite database.
QByteArray EmptyLibraryTemplate();
// Writes the empty template to `path` (replacing a file there). Throws EInOutError.
void CreateEmptyLibrary(const QString& path);
