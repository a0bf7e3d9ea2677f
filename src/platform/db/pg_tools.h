#pragma once
// The PostgreSQL server's own backup programs, pg_dump and pg_restore, run as
// child processes from an argument list (never through a shell). The password
// reaches them in their environment, never on a command line, in a message or
// in the log.
#include <QString>
#include <QStringList>
#include <functional>

// Where a database is and who logs in, read from a connection string of the
// PostgreSQL provider (Host, Port, Database, User ID, Password).
struct PgServerLogin {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
};
PgServerLogin PgLoginOfConnectionString(const QString& connectionString);

// The program of that name ("pg_dump", "pg_restore") on the search path or in
// the server's installation folder; empty when there is none.
QString PgToolPath(const QString& name);

// Writes a custom-format archive of the database (pg_dump -Fc) into a new file
// beside `file`, renamed to `file` when the dump has completed. Throws
// EDatabaseError with the program's own message.
void PgDumpToFile(const PgServerLogin& login, const QString& file);

// The archive's table of contents (pg_restore -l), one entry a line; throws
// EDatabaseError when the file is no archive pg_restore can read.
QStringList PgArchiveContents(const QString& file);
// The tables (schema-less names, as stored) an archive's contents list.
QStringList PgArchiveTables(const QStringList& contents);

// Restores an archive into the (empty) database of `login` as one
// transaction (pg_restore --single-transaction --exit-on-error): it is there
// whole or not at all. Throws EDatabaseError with the program's message.
void PgRestoreFile(const PgServerLogin& login, const QString& file);

// Called with the process id of each pg_restore once it runs (tests).
using PgProcessStartedHook = std::function<void(qint64 pid)>;
void SetPgRestoreStartedHook(PgProcessStartedHook hook);
