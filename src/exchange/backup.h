#pragma once
// Backups and restores of the open data library, and its upsizing into
// another database.
//
// A whole backup copies the library as it stands: a library file through
// SQLite's online backup into a new file renamed when complete (".dbb"), a
// PostgreSQL library through pg_dump's custom format (".dbs"). An item backup
// copies chosen tables one by one, with the column type map, into a new
// library-format file (".dbb"). Backups live in the folder "Backup" beside
// the library (or its connection file).
//
// A restore checks the chosen file first (a library-format file: its header,
// PRAGMA integrity_check and the system tables; an archive: pg_restore's
// table of contents), keeps a safety copy of the library in the backup
// folder, and restores into a new file (or database) that takes the
// library's place only at the end; a failure, or a process killed half-way,
// leaves the library as it was. An item restore of a PostgreSQL library runs
// in one transaction of the library's database instead.
//
// The upsizing copies every library table with typed values and kept
// auto-numbers into another database, in one transaction there, and writes
// a connection file that opens the copy as a library of its own.
#include "exchange/type_map.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TADOConnection;

enum class BackupKind { Item = 0, Whole = 1 };             // "分项操作", "整体操作"
enum class BackupContent { All = 0, SystemOnly = 1, UserOnly = 2 };  // "全部", "仅系统表", "仅信息表"

// "Backup" in the folder of the library path (a library file or its
// connection file).
QString BackupFolder(const QString& libPath);
// The library file's name up to its first "."; the whole name when it has
// none.
QString BackupBaseName(const QString& libPath);
// Whether the library's connection string names a PostgreSQL server (its
// whole backups are archives of the server's database).
bool IsServerLibrary(const QString& connectionString);
// ".dbs" for a whole backup of a server library, ".dbb" otherwise.
QString BackupExtension(bool serverLibrary, BackupKind kind);
// BackupFolder + "/" + base + date ("yyyy-mm-dd") + extension.
QString DefaultBackupFile(const QString& libPath, bool serverLibrary, BackupKind kind, const QDate& date);
// A chosen name with ".Dbs" / ".Dbb" appended when it holds no ".".
QString WithBackupExtension(const QString& chosen, bool serverLibrary, BackupKind kind);
// The pattern of the backup list ("*.dbs" or "*.dbb"), letter case ignored.
QString BackupListPattern(bool serverLibrary, BackupKind kind);

struct BackupFileEntry {
    QString name;  // file name without folder
    qint64 size = 0;
};
// The files of the folder that match the pattern, by name.
QList<BackupFileEntry> ListBackupFiles(const QString& folder, const QString& pattern);

// Whether the content choice keeps a table: "仅系统表" the 18 system tables,
// "仅信息表" every other table (names compared without regard to case, as
// the library's engines compare them).
bool ContentKeeps(BackupContent content, const QString& table);

// What a long step reports: a status text and its position among `count`.
using StepReport = std::function<void(const QString& status, int position, int count)>;

// Item backup into `file` (a new file; written beside it and renamed when
// complete): every library table the content choice keeps, created with the
// outward type map and copied with typed values. Returns the tables copied.
QStringList ItemBackup(TADOConnection& library, const QString& file, BackupContent content, const StepReport& report = {});
// Whole backup into `file` (a new file, renamed when complete).
void WholeBackup(TADOConnection& library, const QString& file);

// What a restore needs. The library's own connections are closed before it
// runs and the library reopened after it (by the window); the connection
// string carries the credentials of this run.
struct RestoreJob {
    QString libraryConnectionString;
    QString libPath;      // the library path the user opened (for the backup folder)
    QString file;         // the chosen backup
    BackupKind kind = BackupKind::Whole;
    BackupContent content = BackupContent::All;
    // Asked before other sessions of a server library are ended (their
    // descriptions, one a line); false ends the restore with nothing changed.
    std::function<bool(const QStringList& sessions)> confirmEndSessions;
};

// Throws EDatabaseError saying why the file cannot be restored from: not a
// library-format file, damaged, without the system tables a library has (an
// item restore of user tables needs one user table), or no archive of a
// library. Nothing is changed.
void ValidateBackupFile(const RestoreJob& job);

// Restores the library from the job's file (validated first). Returns the
// safety copy of the library made before anything changed. Throws on failure
// with the library as it was.
QString RestoreBackup(const RestoreJob& job, const StepReport& report = {});

// The moments of a restore at which a test may step in: "safety" (the safety
// copy is written), "table:<name>" (a table is being restored), "restored"
// (the restored copy is complete and about to take the library's place).
using RestoreStageHook = std::function<void(const QString& stage)>;
void SetRestoreStageHook(RestoreStageHook hook);

// --- Upsizing -----------------------------------------------------------------
// The library's tables as the upsizing copies them: the engine's own left
// out, "SysLog" (any case) only when the log goes too.
QStringList UpsizingTables(TADOConnection& library, bool withLog);
// Copies the tables into `target`, each created with the outward type map,
// all in one transaction of the target. A table the target has already stops
// the copy before anything is written. Returns the tables copied.
QStringList UpsizeLibrary(TADOConnection& library, TADOConnection& target, const QStringList& tables,
                          const StepReport& report = {});
// Writes the connection file of the copy: the target string, with its
// credentials emptied and "Security"=2 (asked when the file is opened) when it
// carries a password. Throws EInOutError when the file cannot be written.
void WriteUpsizedConnectionFile(const QString& file, const QString& targetConnectionString);
