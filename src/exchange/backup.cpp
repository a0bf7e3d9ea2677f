/*
 * Copies a data library out to backup files, brings it back from them, and copies its tables into
 * another database. The connection string picks the path: a PostgreSQL provider goes through
 * archive tools and server statements, a Jet provider through copies of the SQLite file it names,
 * and table-by-table work through CopyWholeTable inside a transaction of the receiving side. A
 * restore validates, writes the safety copy, then builds the restored data under a temporary name
 * and swaps it in; the item restore of a server library writes into the library's database
 * directly. Failures travel as exceptions, and the catch blocks clear half-built results before
 * rethrowing. The stage hook is the one piece of state that outlives a call.
 */
#include "exchange/backup.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/connection_file.h"
#include "core/schema.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/db/pg_tools.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// The function-local static is created empty on first use. It is returned by reference so that
// SetRestoreStageHook can assign to the same object that reach calls.
RestoreStageHook& stageHook()
{
    static RestoreStageHook hook;
    return hook;
}

// Does nothing while no hook is set. The hook runs inside the calling step, so an exception it
// throws takes the same cleanup path as a real failure at that point.
void reach(const QString& stage)
{
    if (stageHook())
        stageHook()(stage);
}

// Counterpart of jetFileOf, which reads Provider and Data Source back out of such a string.
QString jetConnectionString(const QString& path)
{
    ConnectionString cs;
    cs.setValue(QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    cs.setValue(QStringLiteral("Data Source"), path);
    cs.setValue(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
    return cs.text();
}

// An empty result means the library is not a file: another provider, or no data source. Backup and
// restore then refuse to go on, while ValidateBackupFile merely skips its same-file test.
QString jetFileOf(const QString& connectionString)
{
    const ConnectionString cs(connectionString);
    return IsJetProvider(cs.value(QStringLiteral("Provider"))) ? cs.value(QStringLiteral("Data Source")).trimmed() : QString();
}

// Results of the removals are ignored, so this can run before a file exists and inside a catch
// block. Side files must go too, because SQLite would take a leftover one as part of the next
// database of that name.
void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& side : SqliteSideFiles(path))
        QFile::remove(side);
}

// Runs before a backup creates anything, so a taken name, be it a file or a folder, stops the
// backup with nothing to clean up.
void refuseExisting(const QString& file)
{
    if (QFileInfo::exists(file))
        throw EDatabaseError(QStringLiteral("指定的文件名称已经存在，请使用新的文件名"));
}

bool hasTable(const QStringList& tables, const char* name)
{
    return !FindTableName(tables, QString::fromLatin1(name)).isEmpty();
}

// Declared as not returning, so checks can fall through to the next step without an else, and
// ValidateBackupFile can end on a call to it.
[[noreturn]] void refuse(const QString& file, const QString& why)
{
    throw EDatabaseError(QStringLiteral("文件%1不能用来恢复信息库：%2").arg(QDir::toNativeSeparators(file), why));
}

// The safety copy's name: base + "恢复前" + date and time + extension, made
// unique within the backup folder.
QString safetyCopyPath(const QString& libPath, const QString& extension)
{
    const QString folder = BackupFolder(libPath);
    QDir().mkpath(folder);
    // The time is written without colons, which Windows file names do not allow.
    const QString stem = BackupBaseName(libPath) + QStringLiteral("恢复前") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = folder + QLatin1Char('/') + stem + extension;
    // Two restores within one second share a stem. The second gets "-2" before the extension, the
    // next "-3", and so on until a name is free.
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = folder + QLatin1Char('/') + stem + QStringLiteral("-%1").arg(i) + extension;
    return path;
}

// Replaces each kept backup table in `target` (dropped when there, then
// created with the outward map and filled), in one transaction of target.
QStringList restoreTables(TADOConnection& backup, TADOConnection& target, BackupContent content, const StepReport& report)
{
    QStringList tables;
    for (const QString& t : backup.TableNames())
        if (ContentKeeps(content, t))
            tables << t;
    // Read once and then kept current by hand in the loop, so that each table is looked up among
    // those the target holds at that moment.
    QStringList existing = target.TableNames();
    // One commit covers all tables. An exception part-way leaves before tx.commit(), so tables
    // already replaced in this loop are not committed either.
    TransactionGuard tx(target);
    for (int i = 0; i < tables.size(); ++i) {
        const QString& t = tables[i];
        if (report)
            report(QStringLiteral("正在恢复:%1...").arg(t), i, int(tables.size()));
        reach(QStringLiteral("table:") + t);
        // The target may spell the name differently. If it holds "syslog" and the backup "SysLog",
        // the DROP must use "syslog", and the new table takes the backup's spelling.
        const QString old = FindTableName(existing, t);
        if (!old.isEmpty()) {
            target.Execute(QStringLiteral("DROP TABLE %1").arg(BracketName(old)));
            existing.removeAll(old);
        }
        CopyWholeTable(backup, t, target, t, TypeMapForm::Outward);
        existing << t;
    }
    tx.commit();
    return tables;
}

// --- PostgreSQL ---------------------------------------------------------------
QString pgName(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"'); }
// Doubles each single quote, so a'b becomes 'a''b'. CREATE DATABASE takes no bound parameters, so
// its values have to be written into the statement as literals.
QString pgLiteral(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\''); }

// Everything but the database stays as given, so the new string reaches the same server with the
// same login.
QString withDatabase(const QString& connectionString, const QString& database)
{
    ConnectionString cs(connectionString);
    cs.setValue(QStringLiteral("Database"), database);
    return cs.text();
}

// Reads the whole result into memory, cells in column order, so callers index by position.
// Parameter names come without the colon: "D" fills ":D". No rows give an empty list.
QList<QVariantList> rowsOf(TADOConnection& c, const QString& sql, const SqlParams& params = {})
{
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(sql);
    for (const SqlParam& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
    q.Open();
    QList<QVariantList> out;
    for (q.First(); !q.Eof(); q.Next()) {
        QVariantList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields[i]->AsVariant();
        out << row;
    }
    return out;
}

// A connection to the server's maintenance database, for work on the
// library's database as a whole.
std::unique_ptr<TADOConnection> maintenanceConnection(const QString& libraryConnectionString)
{
    auto c = std::make_unique<TADOConnection>();
    QString lastError;
    // PostgreSQL cannot rename or drop the database a session is connected to, so the work needs
    // another one. "template1" is tried only when "postgres" cannot be opened, and if both fail
    // the message carries the last error.
    for (const char* db : {"postgres", "template1"}) {
        c->setConnectionString(withDatabase(libraryConnectionString, QString::fromLatin1(db)));
        try {
            c->Open();
            return c;
        } catch (const EDatabaseError& e) {
            lastError = e.message();
        }
    }
    throw EDatabaseError(QStringLiteral("不能连接数据库服务器的维护数据库：%1").arg(lastError));
}

// The descriptions and `pids` come from the same rows in the same order, so what the user sees
// matches what is ended later. The session asking is left out. Pass null for `pids` to learn only
// whether anyone is left.
QStringList otherSessions(TADOConnection& admin, const QString& database, QList<int>* pids)
{
    QStringList out;
    for (const QVariantList& r : rowsOf(admin,
                                        QStringLiteral("SELECT pid, usename, application_name, client_addr::text, backend_start::text "
                                                       "FROM pg_stat_activity WHERE datname = :D AND pid <> pg_backend_pid()"),
                                        {{QStringLiteral("D"), database}})) {
        if (pids)
            *pids << r.value(0).toInt();
        // client_addr is null for a session over a local socket; its text is then empty and is
        // shown as "本机".
        out << QStringLiteral("进程%1：用户%2，程序“%3”，地址%4，开始于%5")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                        r.value(3).toString().isEmpty() ? QStringLiteral("本机") : r.value(3).toString(), r.value(4).toString());
    }
    return out;
}

// Fills a new database beside the live one, checks it, ends other sessions by consent, then swaps
// the names. The replaced database is dropped at the end, so the caller must have written the
// safety archive first.
void restorePgWhole(const RestoreJob& job, const StepReport& report)
{
    const PgServerLogin login = PgLoginOfConnectionString(job.libraryConnectionString);
    auto admin = maintenanceConnection(job.libraryConnectionString);
    // The new database takes over the live one's encoding and locale, so text is stored and sorted
    // as before.
    const QList<QVariantList> settings =
        rowsOf(*admin, QStringLiteral("SELECT pg_encoding_to_char(encoding), datcollate, datctype FROM pg_database WHERE datname = :D"),
               {{QStringLiteral("D"), login.database}});
    // Also guards the settings[0] reads below.
    if (settings.isEmpty())
        throw EDatabaseError(QStringLiteral("数据库服务器上没有数据库%1。").arg(login.database));
    // One stamp serves both names: database "lib" gives "lib_restore_" and "lib_old_" with the
    // same digits after them.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString fresh = login.database + QStringLiteral("_restore_") + stamp;
    const QString old = login.database + QStringLiteral("_old_") + stamp;
    if (report)
        report(QStringLiteral("正在恢复数据库%1...").arg(login.database), 0, 3);
    // template0 is the template PostgreSQL lets be copied with an encoding and locale other than
    // its own; template1 would be refused when they differ.
    admin->Execute(QStringLiteral("CREATE DATABASE %1 WITH TEMPLATE template0 ENCODING %2 LC_COLLATE %3 LC_CTYPE %4")
                       .arg(pgName(fresh), pgLiteral(settings[0].value(0).toString()), pgLiteral(settings[0].value(1).toString()),
                            pgLiteral(settings[0].value(2).toString())));
    // While this is false, `fresh` names a leftover that the catch block has to drop.
    bool swapped = false;
    try {
        PgServerLogin into = login;
        into.database = fresh;
        PgRestoreFile(into, job.file);
        {
            // The inner block ends this connection before the swap, since PostgreSQL will not
            // rename a database that still has sessions.
            TADOConnection check;
            check.setConnectionString(withDatabase(job.libraryConnectionString, fresh));
            check.Open();
            const QStringList tables = check.TableNames();
            // ValidateBackupFile looked only at the archive's table of contents; this looks at the
            // tables that really arrived.
            if (!hasTable(tables, "Template") || !hasTable(tables, "SysOptions"))
                refuse(job.file, QStringLiteral("恢复出的数据库中没有信息库的系统表"));
        }
        if (report)
            report(QStringLiteral("正在启用恢复的数据库..."), 2, 3);
        reach(QStringLiteral("restored"));
        // Other users of the library's database are ended only when the user
        // agrees after seeing who they are.
        QList<int> pids;
        const QStringList sessions = otherSessions(*admin, login.database, &pids);
        if (!sessions.isEmpty()) {
            // A missing callback counts as a refusal. EAbort passes through the catch block, which
            // drops `fresh`; no session has been ended and the live database is untouched.
            if (!job.confirmEndSessions || !job.confirmEndSessions(sessions))
                throw EAbort();
            for (int pid : pids)
                rowsOf(*admin, QStringLiteral("SELECT pg_terminate_backend(:P)"), {{QStringLiteral("P"), pid}});
            // pg_terminate_backend only signals a process, so the sessions are polled until they
            // are gone: up to 100 pauses of 100 ms, about ten seconds. If some remain, the rename
            // below fails and the library keeps its name.
            for (int waited = 0; waited < 10000 && !otherSessions(*admin, login.database, nullptr).isEmpty(); waited += 100)
                QThread::msleep(100);
        }
        // Both names change in one transaction: the library's name always
        // names one whole database.
        {
            TransactionGuard tx(*admin);
            // The library's name has to be freed first; only then can `fresh` take it.
            admin->Execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(pgName(login.database), pgName(old)));
            admin->Execute(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(pgName(fresh), pgName(login.database)));
            tx.commit();
        }
        swapped = true;
    } catch (...) {
        if (!swapped) {
            // A failure of this cleanup is swallowed so that the rethrow below still passes on the
            // error that stopped the restore.
            try {
                admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgName(fresh)));
            } catch (...) {
            }
        }
        throw;
    }
    // The replaced database goes; the safety archive keeps its contents.
    try {
        // The restore has already succeeded here, so a failed drop is not reported as an error;
        // the replaced database then stays on the server under its "_old_" name.
        admin->Execute(QStringLiteral("DROP DATABASE %1").arg(pgName(old)));
    } catch (const EDatabaseError&) {
    }
}

}  // namespace

// --- Names and lists ----------------------------------------------------------
QString BackupFolder(const QString& libPath) { return FolderPart(libPath) + QStringLiteral("/Backup"); }

QString BackupBaseName(const QString& libPath)
{
    const QString name = FileNamePart(libPath);
    // The first dot counts, not the last: "data.v2.mdb" gives "data".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool IsServerLibrary(const QString& connectionString)
{
    // Only the start is compared, so a provider name with more words after "PostgreSQL" also
    // counts.
    return ConnectionString(connectionString).value(QStringLiteral("Provider")).trimmed().startsWith(QLatin1String("PostgreSQL"),
                                                                                                     Qt::CaseInsensitive);
}

QString BackupExtension(bool serverLibrary, BackupKind kind)
{
    // An item backup of a server library is a library-format file as well, hence ".dbb" for it.
    return serverLibrary && kind == BackupKind::Whole ? QStringLiteral(".dbs") : QStringLiteral(".dbb");
}

// The name is the same all day, so a second backup under it on that day is stopped by
// refuseExisting until another name is chosen.
QString DefaultBackupFile(const QString& libPath, bool serverLibrary, BackupKind kind, const QDate& date)
{
    return BackupFolder(libPath) + QLatin1Char('/') + BackupBaseName(libPath) + date.toString(QStringLiteral("yyyy-MM-dd")) +
           BackupExtension(serverLibrary, kind);
}

QString WithBackupExtension(const QString& chosen, bool serverLibrary, BackupKind kind)
{
    // Only the file name is tested, so dots in folders do not count: "D:/v1.2/mine" gets an
    // extension appended, "D:/v1.2/mine.old" stays as it is.
    if (FileNamePart(chosen).contains(QLatin1Char('.')))
        return chosen;
    return chosen + (serverLibrary && kind == BackupKind::Whole ? QStringLiteral(".Dbs") : QStringLiteral(".Dbb"));
}

QString BackupListPattern(bool serverLibrary, BackupKind kind)
{
    return QLatin1Char('*') + BackupExtension(serverLibrary, kind);
}

QList<BackupFileEntry> ListBackupFiles(const QString& folder, const QString& pattern)
{
    QList<BackupFileEntry> out;
    // Qt matches name filters without regard to case unless told otherwise, so the ".Dbb" and
    // ".Dbs" names from WithBackupExtension are listed too. A missing folder gives an empty list.
    const QFileInfoList files =
        QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files)
        out.append({f.fileName(), f.size()});
    return out;
}

// SystemOnly and UserOnly are exact complements: a table falls under one or the other, and
// together they make up All.
bool ContentKeeps(BackupContent content, const QString& table)
{
    if (content == BackupContent::All)
        return true;
    const bool system = !FindTableName(SystemTableNames(), table).isEmpty();
    return content == BackupContent::SystemOnly ? system : !system;
}

// --- Backups ------------------------------------------------------------------
QStringList ItemBackup(TADOConnection& library, const QString& file, BackupContent content, const StepReport& report)
{
    refuseExisting(file);
    // The work file sits in the target's folder, so completing the backup is a rename rather than
    // a copy between drives. The process id keeps two programs from sharing one work file.
    const QString temp = file + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    // Clears what a killed run with the same process id may have left.
    removeWithSideFiles(temp);
    QStringList tables;
    for (const QString& t : library.TableNames())
        if (ContentKeeps(content, t))
            tables << t;
    try {
        CreateEmptyLibrary(temp);
        {
            // The inner block closes this connection before FinishSqliteFile and the rename work
            // on the file. The guard is declared after the connection, so it is destroyed first,
            // while the connection still exists.
            TADOConnection out;
            out.setConnectionString(jetConnectionString(temp));
            out.Open();
            TransactionGuard tx(out);
            for (int i = 0; i < tables.size(); ++i) {
                if (report)
                    report(QStringLiteral("正在备份:%1....").arg(tables[i]), i, int(tables.size()));
                CopyWholeTable(library, tables[i], out, tables[i], TypeMapForm::Outward);
            }
            tx.commit();
        }
        FinishSqliteFile(temp);
        ReplaceFileAtomically(temp, file);
    } catch (...) {
        removeWithSideFiles(temp);
        throw;
    }
    return tables;
}

// A server library becomes an archive and a file library a database copy. Any other provider has
// nothing to copy as a whole, and the user is pointed to the item backup.
void WholeBackup(TADOConnection& library, const QString& file)
{
    refuseExisting(file);
    const QString cs = library.ConnectionString();
    if (IsServerLibrary(cs)) {
        PgDumpToFile(PgLoginOfConnectionString(cs), file);
        return;
    }
    const QString lib = jetFileOf(cs);
    if (lib.isEmpty())
        throw EDatabaseError(QStringLiteral("当前信息库不能整体备份，请使用分项备份。"));
    CopySqliteDatabase(lib, file);
}

// --- Restores -----------------------------------------------------------------
void ValidateBackupFile(const RestoreJob& job)
{
    if (!QFileInfo(job.file).isFile())
        refuse(job.file, QStringLiteral("文件不存在"));
    // Only a whole backup of a server library is an archive. Its item backups are library-format
    // files and go on to the checks below.
    if (IsServerLibrary(job.libraryConnectionString) && job.kind == BackupKind::Whole) {
        QStringList contents;
        try {
            contents = PgArchiveContents(job.file);
        } catch (const EDatabaseError& e) {
            refuse(job.file, QStringLiteral("它不是数据库服务器的备份文件（%1）").arg(e.message()));
        }
        const QStringList tables = PgArchiveTables(contents);
        if (!hasTable(tables, "Template") || !hasTable(tables, "SysOptions"))
            refuse(job.file, QStringLiteral("备份中没有信息库的系统表"));
        return;
    }
    const QString lib = jetFileOf(job.libraryConnectionString);
    // Canonical paths see through links and relative parts. The chosen file is known to exist
    // here, so its path is not empty and cannot equal the empty path of a missing library. A
    // server library has no file, so the test is skipped.
    if (!lib.isEmpty() && QFileInfo(lib).canonicalFilePath() == QFileInfo(job.file).canonicalFilePath())
        refuse(job.file, QStringLiteral("它就是当前信息库"));
    const SqliteFileCheck check = CheckSqliteFile(job.file);
    // The order matters: `problem` is also filled in when the file is no database at all, and only
    // a file that passes this test can be called damaged by the next one.
    if (!check.isDatabase)
        refuse(job.file, QStringLiteral("它不是信息库备份文件（%1）").arg(check.problem));
    if (!check.problem.isEmpty())
        refuse(job.file, QStringLiteral("文件已损坏（%1）").arg(check.problem));
    // A whole restore ignores job.content. Item restores of All or SystemOnly also need both
    // system tables, while UserOnly is content with a single user table.
    if (job.kind == BackupKind::Whole || job.content != BackupContent::UserOnly) {
        if (!hasTable(check.tables, "Template") || !hasTable(check.tables, "SysOptions"))
            refuse(job.file, QStringLiteral("文件中没有信息库的系统表"));
        return;
    }
    for (const QString& t : check.tables)
        if (ContentKeeps(BackupContent::UserOnly, t))
            return;
    refuse(job.file, QStringLiteral("文件中没有可以恢复的信息表"));
}

// Both branches write the safety copy before changing anything and return its path, so the caller
// can name it to the user.
QString RestoreBackup(const RestoreJob& job, const StepReport& report)
{
    ValidateBackupFile(job);
    if (IsServerLibrary(job.libraryConnectionString)) {
        const QString safety = safetyCopyPath(job.libPath, QStringLiteral(".dbs"));
        if (report)
            report(QStringLiteral("正在保存恢复前的信息库..."), 0, 1);
        PgDumpToFile(PgLoginOfConnectionString(job.libraryConnectionString), safety);
        reach(QStringLiteral("safety"));
        if (job.kind == BackupKind::Whole) {
            restorePgWhole(job, report);
        } else {
            TADOConnection backup, library;
            backup.KeepNullFlags = true;
            backup.setConnectionString(jetConnectionString(job.file));
            backup.Open();
            library.setConnectionString(job.libraryConnectionString);
            library.Open();
            // This writes straight into the live database, so its protection against a half-done
            // restore is the single transaction in restoreTables.
            restoreTables(backup, library, job.content, report);
        }
        return safety;
    }

    const QString lib = jetFileOf(job.libraryConnectionString);
    if (lib.isEmpty())
        throw EDatabaseError(QStringLiteral("当前信息库不能从备份恢复。"));
    // Checked before any copy is made, since the file is about to be replaced under its own name.
    if (const QList<LibraryUser> others = OtherLibraryUsers(lib); !others.isEmpty())
        throw EDatabaseError(QStringLiteral("其它用户正在使用当前信息库（%1），不能恢复！").arg(DescribeLibraryUsers(others)));
    const QString safety = safetyCopyPath(job.libPath, QStringLiteral(".dbb"));
    if (report)
        report(QStringLiteral("正在保存恢复前的信息库..."), 0, 1);
    CopySqliteDatabase(lib, safety);
    reach(QStringLiteral("safety"));
    // Files SQLite left beside the library would be read as part of the
    // restored file once it takes the library's name.
    if (!SqliteSideFiles(lib).isEmpty())
        throw EDatabaseError(QStringLiteral("信息库%1正在使用或没有正常关闭，不能恢复！").arg(QDir::toNativeSeparators(lib)));
    // The name is fixed and lies beside the library, so the swap is a rename in one folder, and a
    // leftover of a killed restore is found and cleared by the next one.
    const QString temp = lib + QStringLiteral(".restore");
    removeWithSideFiles(temp);
    try {
        if (job.kind == BackupKind::Whole) {
            CopySqliteDatabase(job.file, temp);
        } else {
            // Starting from the current library keeps every table that the restore does not
            // replace: those the content choice leaves out and those the backup lacks.
            CopySqliteDatabase(lib, temp);
            {
                // Both connections end with this block, before the file is finished and renamed.
                TADOConnection backup, restored;
                backup.KeepNullFlags = true;
                backup.setConnectionString(jetConnectionString(job.file));
                backup.Open();
                restored.setConnectionString(jetConnectionString(temp));
                restored.Open();
                restoreTables(backup, restored, job.content, report);
            }
            FinishSqliteFile(temp);
        }
        reach(QStringLiteral("restored"));
        // Up to this line the library file has only been read; a failure before it costs no more
        // than the work file.
        ReplaceFileAtomically(temp, lib);
    } catch (...) {
        removeWithSideFiles(temp);
        throw;
    }
    return safety;
}

// The hook stays in force for later restores in this process; an empty one switches the stage
// calls off.
void SetRestoreStageHook(RestoreStageHook hook) { stageHook() = std::move(hook); }

// --- Upsizing -----------------------------------------------------------------
QStringList UpsizingTables(TADOConnection& library, bool withLog)
{
    QStringList tables = library.TableNames();
    if (!withLog)
        tables.removeIf([](const QString& t) { return t.compare(QLatin1String("SysLog"), Qt::CaseInsensitive) == 0; });
    return tables;
}

QStringList UpsizeLibrary(TADOConnection& library, TADOConnection& target, const QStringList& tables, const StepReport& report)
{
    // All names are checked before the transaction starts, so a clash on the last table is found
    // before the first one is copied.
    const QStringList existing = target.TableNames();
    for (const QString& t : tables)
        if (!FindTableName(existing, t).isEmpty())
            throw EDatabaseError(QStringLiteral("新的数据库中已经有信息表%1，转换中止，新的数据库没有改变。").arg(t));
    TransactionGuard tx(target);
    for (int i = 0; i < tables.size(); ++i) {
        if (report)
            report(QStringLiteral("正在传送:%1....").arg(tables[i]), i, int(tables.size()));
        CopyWholeTable(library, tables[i], target, tables[i], TypeMapForm::Outward);
    }
    tx.commit();
    return tables;
}

void WriteUpsizedConnectionFile(const QString& file, const QString& targetConnectionString)
{
    const ConnectionString cs(targetConnectionString);
    // A password may stand under either name, depending on the provider. A string with a user name
    // but no password does not count as carrying credentials and is written unchanged.
    const bool credentials = !cs.value(QStringLiteral("Password")).isEmpty() ||
                             !cs.value(QStringLiteral("Jet OLEDB:Database Password")).isEmpty();
    const bool written = credentials ? WriteConnectionFile(file, ClearCredentials(targetConnectionString), SecurityAskAtConnect)
                                     : WriteConnectionFile(file, targetConnectionString, SecurityClear);
    if (!written)
        throw EInOutError(QStringLiteral("连接配置文件%1不能写入。").arg(QDir::toNativeSeparators(file)));
}
