/*
 * Keeps a text lock file beside each library that lists the processes using it, and compacts,
 * creates, copies and checks the SQLite files themselves. Opens are counted per path inside the
 * process, and just the first acquire and the last release rewrite the lock file. Whoever inspects
 * that file drops lines of dead processes, told by process id and start time. Compaction takes
 * SQLite's exclusive lock before it reads the lock file. A copy is built under a temporary name,
 * checked and then renamed over its target.
 */
#include "platform/db/library_file.h"
#include "platform/db/db_driver.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name is a label for display: isThisProcess does not compare it. The last fallback keeps the
// field from being empty in the lock line.
QString currentUser()
{
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    return u.isEmpty() ? QStringLiteral("user") : u;
}

QString hostName() { return QSysInfo::machineHostName(); }

// The identity of this boot: process start times count from it.
QString bootId()
{
    // Read once and kept. Where the system has no such file the result is empty, and
    // processStartTime then gives an empty result too.
    static const QString id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
    }();
    return id;
}

// When the process `pid` of this host started: the boot's identity and the
// clock ticks since boot at its start. Empty when it cannot be read (the
// process is gone, or the system offers no process table).
QString processStartTime(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray stat = f.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QString();
    // Skips the parenthesis and the blank after it, so index 0 is the state and index 19 the start
    // time.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 of the line is the start time; the list begins with field 3.
    if (fields.size() < 20 || bootId().isEmpty())
        return QString();
    // Ticks restart at each boot, so the boot's identity goes in front: a process from before a
    // reboot can't pass for a later one with the same id and tick count.
    return bootId() + QLatin1Char('/') + QString::fromLatin1(fields[19]);
}

QString ownStartTime()
{
    static const QString started = processStartTime(QCoreApplication::applicationPid());
    return started;
}

// Reads the lines that writeEntries writes: host, user, process id and start time, separated by
// tabs. A missing or unreadable file gives an empty list with `foreign` false.
QList<LibraryUser> readEntries(const QString& lockPath, bool* foreign = nullptr)
{
    QList<LibraryUser> out;
    if (foreign)
        *foreign = false;
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    bool anyText = false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            anyText = true;
        // Trimming also removes the tab at the end of a line whose start time is empty. Such a
        // line then has three fields, and its start time is read as empty.
        const QList<QByteArray> parts = line.trimmed().split('\t');
        if (parts.size() < 3)
            continue;
        // A process id that is no number becomes 0, which entryAlive rejects for lines of this
        // host.
        out.append({QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), parts[2].toLongLong(),
                    parts.size() > 3 ? QString::fromLatin1(parts[3]) : QString()});
    }
    // One readable line is enough for the file to count as ours; an empty file is not foreign
    // either.
    if (foreign)
        *foreign = anyText && out.isEmpty();
    return out;
}

// The start time tells this process from an earlier one that had the same id. A line without a
// start time is accepted on host and id alone.
bool isThisProcess(const LibraryUser& e)
{
    return e.host == hostName() && e.pid == QCoreApplication::applicationPid() &&
           (e.started.isEmpty() || e.started == ownStartTime());
}

// False for a line of this host whose process is gone or is another process
// now (its start time differs). Lines of other hosts cannot be checked.
bool entryAlive(const LibraryUser& e)
{
    // A line left by a crash on another host therefore goes on counting as a user here.
    if (e.host != hostName())
        return true;
    // Must come before kill(), which takes 0 and negative numbers as process groups.
    if (e.pid <= 0)
        return false;
    // Signal 0 sends nothing and just tests whether the process exists. EPERM means that it exists
    // but belongs to another user, so it counts as alive.
    if (::kill(pid_t(e.pid), 0) != 0 && errno != EPERM)
        return false;
    if (e.pid == QCoreApplication::applicationPid())
        return isThisProcess(e);
    if (!e.started.isEmpty()) {
        const QString now = processStartTime(e.pid);
        // The line is dropped only when both start times are known and differ; if the current one
        // can't be read, the process counts as alive.
        if (!now.isEmpty() && now != e.started)
            return false;
    }
    return true;
}

void writeEntries(const QString& lockPath, const QList<LibraryUser>& entries)
{
    // No entries means no lock file: the last user to leave removes it.
    if (entries.isEmpty()) {
        QFile::remove(lockPath);
        return;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees the old list
    // or the new one, not half a list.
    QSaveFile f(lockPath);
    if (!f.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Cannot write the lock file '%1': %2").arg(lockPath, f.errorString()));
    for (const LibraryUser& e : entries)
        f.write(QStringLiteral("%1\t%2\t%3\t%4\n").arg(e.host, e.user).arg(e.pid).arg(e.started).toUtf8());
    // Also fails when one of the writes above failed, which is why their results are not looked at
    // one by one.
    if (!f.commit())
        throw EDatabaseError(QStringLiteral("Cannot write the lock file '%1': %2").arg(lockPath, f.errorString()));
}

// Serialises changes of one lock file between processes.
class LockFileEdit {
public:
    // The guard is a file of its own, with ".lck" added, because writeEntries replaces or deletes
    // the lock file itself.
    explicit LockFileEdit(const QString& lockPath) : guard_(lockPath + QStringLiteral(".lck"))
    {
        // A guard older than 10 seconds counts as left over and may be taken away; the wait for it
        // is at most 5 seconds. QLockFile's destructor releases the guard, so it lasts as long as
        // this object.
        guard_.setStaleLockTime(10000);
        guard_.tryLock(5000);
    }

private:
    QLockFile guard_;
};

// The live lines of other processes; stale lines are removed from the file.
// `foreign` tells of a lock file that holds no lock lines at all.
QList<LibraryUser> inspectLockFile(const QString& libraryPath, bool* foreign)
{
    *foreign = false;
    const QString lockPath = LockFilePathOf(libraryPath);
    // Without a lock file there is nothing to inspect, and leaving here avoids creating a guard
    // file beside the library.
    if (!QFileInfo::exists(lockPath))
        return {};
    LockFileEdit edit(lockPath);
    const QList<LibraryUser> entries = readEntries(lockPath, foreign);
    // `alive` is what goes back into the file and includes this process's own line; `others` is
    // the answer for the caller and leaves it out.
    QList<LibraryUser> alive, others;
    for (const LibraryUser& e : entries) {
        if (!entryAlive(e))
            continue;
        alive << e;
        if (!isThisProcess(e))
            others << e;
    }
    // The file is rewritten only if a line was dropped. A foreign file yields no entries, so both
    // sizes are 0 and it is not touched.
    if (alive.size() != entries.size()) {
        try {
            writeEntries(lockPath, alive);
        } catch (EDatabaseError&) {
            // A lock file that cannot be rewritten (read-only folder) stays as it is.
        }
    }
    return others;
}

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Open count of each library in this process, by absolute path. Hold registryMutex for every use,
// including the time a reference or iterator into it is kept.
QHash<QString, int>& registry()
{
    static QHash<QString, int> r;
    return r;
}

// Makes relative and absolute spellings of a path share one count. Symbolic links are not
// resolved, so a link and its target are counted apart.
QString keyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Rewrites the lock file without the stale lines and this process's own,
// with this process's line added when `withSelf`. A lock file that cannot be
// written (a read-only folder) is left as it is: the library opens and closes
// without one.
void rewriteLockFile(const QString& lockPath, bool withSelf)
{
    try {
        LockFileEdit edit(lockPath);
        QList<LibraryUser> entries;
        // The own line is left out even when it is to stay, and added afresh below, so it can't
        // appear twice.
        for (const LibraryUser& e : readEntries(lockPath))
            if (entryAlive(e) && !isThisProcess(e))
                entries << e;
        if (withSelf)
            entries << LibraryUser{hostName(), currentUser(), QCoreApplication::applicationPid(), ownStartTime()};
        writeEntries(lockPath, entries);
    } catch (...) {
    }
}

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

CompactionStageHook& stageHook()
{
    static CompactionStageHook hook;
    return hook;
}

void reachStage(const QString& libraryPath, CompactionStage stage)
{
    CompactionStageHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        // The hook is copied under the mutex and called after its release, so a hook may itself
        // call SetCompactionStageHook without a deadlock.
        hook = stageHook();
    }
    if (hook)
        hook(libraryPath, stage);
}

bool markedReadOnly(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    // A path that can't be examined, such as a missing file, is not reported as read-only; the
    // later open gives the error.
    if (::stat(p.constData(), &st) != 0)
        return false;
    // A file without any write bit counts as read-only even for the superuser, for whom access()
    // would still allow writing.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(p.constData(), W_OK) != 0;
}

}  // namespace

QString LockFilePathOf(const QString& libraryPath)
{
    const int dot = int(libraryPath.lastIndexOf(QLatin1Char('.')));
    const int slash = int(std::max(libraryPath.lastIndexOf(QLatin1Char('/')), libraryPath.lastIndexOf(QLatin1Char('\\'))));
    // A dot before the last slash belongs to a folder name. "/data.v2/lib" has its dot at 5 and
    // its slash at 8 and becomes "/data.v2/lib.ldb", while "/d/lib.db" becomes "/d/lib.ldb".
    if (dot < 0 || dot < slash)
        return libraryPath + QStringLiteral(".ldb");
    return libraryPath.left(dot + 1) + QStringLiteral("ldb");
}

// An empty list does not prove that the library is free: a foreign lock file is not reported here.
// IsLibraryInUse takes it into account.
QList<LibraryUser> OtherLibraryUsers(const QString& libraryPath)
{
    bool foreign = false;
    return inspectLockFile(libraryPath, &foreign);
}

bool IsLibraryInUse(const QString& libraryPath)
{
    bool foreign = false;
    const QList<LibraryUser> others = inspectLockFile(libraryPath, &foreign);
    return !others.isEmpty() || foreign;
}

QString DescribeLibraryUsers(const QList<LibraryUser>& users)
{
    QStringList out;
    for (const LibraryUser& u : users)
        out << QStringLiteral("%1（%2）").arg(u.host, u.user);
    // Several processes of one user on one host are shown once.
    out.removeDuplicates();
    return out.join(QStringLiteral("、"));
}

// Each call needs one ReleaseLibraryLock for the same path. The mutex is held through the rewrite,
// so an opening and a closing thread can't write the file in the wrong order.
void AcquireLibraryLock(const QString& libraryPath)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const QString key = keyOf(libraryPath);
    // A new key starts at 0. The first call sees 0, raises it to 1 and writes the line; a second
    // sees 1, raises it to 2 and returns.
    int& count = registry()[key];
    if (count++ > 0)
        return;
    rewriteLockFile(LockFilePathOf(libraryPath), true);
}

void ReleaseLibraryLock(const QString& libraryPath)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const QString key = keyOf(libraryPath);
    auto it = registry().find(key);
    // A release without a matching acquire is ignored and leaves the lock file alone.
    if (it == registry().end())
        return;
    if (--it.value() > 0)
        return;
    // Erasing the entry lets the next acquire start from 0 again and write the line anew.
    registry().erase(it);
    rewriteLockFile(LockFilePathOf(libraryPath), false);
}

QString ReadOnlyLibraryMessage(const QString& libraryPath)
{
    return QStringLiteral("信息库“%1”是只读的，不能修改。").arg(QDir::toNativeSeparators(libraryPath));
}

bool LibraryFileIsReadOnly(const QString& libraryPath)
{
    // The folder matters as much as the file, because SQLite creates its journal beside the
    // library.
    return markedReadOnly(libraryPath) || markedReadOnly(QFileInfo(libraryPath).absolutePath());
}

// An empty hook switches the calls off. The hook is looked up at each stage, so a change during a
// compaction takes effect from the next stage on.
void SetCompactionStageHook(CompactionStageHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    stageHook() = std::move(hook);
}

// Returns InUse when someone else holds the library and throws for every other failure.
// `otherUsers` may be null; otherwise it is cleared first and filled only on InUse.
CompactionResult CompactSqliteLibrary(const QString& libraryPath, QList<LibraryUser>* otherUsers, int lockWaitMs)
{
    if (otherUsers)
        otherUsers->clear();
    const QString file = QDir::toNativeSeparators(libraryPath);
    if (!QFileInfo(libraryPath).isFile())
        throw EDatabaseError(QStringLiteral("Compaction: could not find file '%1'").arg(file));
    if (LibraryFileIsReadOnly(libraryPath))
        throw EDatabaseError(ReadOnlyLibraryMessage(libraryPath));

    // Declared ahead of everything that can throw or return, so each exit closes the connection. A
    // failed open may also leave a handle, which has to be closed as well.
    struct Connection {
        sqlite3* db = nullptr;
        ~Connection() { sqlite3_close_v2(db); }  // releases the exclusive lock
    } c;
    const QByteArray path = libraryPath.toUtf8();
    // Reads the connection's latest error, so it has to be called before any further call on that
    // connection.
    auto failure = [&](const char* what) {
        return EDatabaseError(QStringLiteral("Compaction of '%1' failed: %2: %3")
                                  .arg(file, QLatin1String(what), QString::fromUtf8(c.db ? sqlite3_errmsg(c.db) : "out of memory")));
    };
    if (sqlite3_open_v2(path.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw failure("cannot open the library");
    // Sets how long SQLite retries a lock before it reports SQLITE_BUSY; zero or less means no
    // waiting.
    sqlite3_busy_timeout(c.db, lockWaitMs);

    // The exclusive lock, kept (exclusive locking mode) until the connection
    // closes. Another connection's change that outlasts the wait means the
    // library is in use.
    const int rc = sqlite3_exec(c.db, "PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                                nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (otherUsers)
            *otherUsers = OtherLibraryUsers(libraryPath);
        return CompactionResult::InUse;
    }
    if (rc != SQLITE_OK)
        throw failure("cannot lock the library");

    // Under the lock: does another process have the library open?
    bool foreign = false;
    const QList<LibraryUser> others = inspectLockFile(libraryPath, &foreign);
    // A foreign lock file blocks compaction but names nobody, so InUse can come with an empty
    // `otherUsers`.
    if (!others.isEmpty() || foreign) {
        if (otherUsers)
            *otherUsers = others;
        return CompactionResult::InUse;
    }

    // The program keeps its libraries in WAL mode; the compaction runs with
    // the rollback journal, so an interrupted one rolls back at the next
    // opening, and the library takes WAL mode again when it is next opened.
    if (sqlite3_exec(c.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failure("cannot switch to the rollback journal");

    // The hook runs with the exclusive lock held, here and after VACUUM. Another connection it
    // opens to the library would run into that lock.
    reachStage(libraryPath, CompactionStage::LockHeld);
    // VACUUM can't run inside a transaction; the COMMIT in the locking step has already ended the
    // one opened there.
    if (sqlite3_exec(c.db, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failure("VACUUM");
    reachStage(libraryPath, CompactionStage::Vacuumed);
    return CompactionResult::Compacted;
}

QByteArray EmptyLibraryTemplate()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EInOutError(QStringLiteral("Cannot create a temporary folder for the library template"));
    const QString path = dir.filePath(QStringLiteral("template.db"));
    {
        // The page size is set before the first table, while the file has no pages yet. VACUUM
        // then gives back the page that the dropped table left free.
        auto d = qdb::openSqlite(path, true, 1000);
        // Writing and dropping a table gives the file its header page.
        d->execScript(QStringLiteral("PRAGMA page_size=4096; CREATE TABLE t(x); DROP TABLE t; VACUUM;"));
    }
    // Read after the block above has ended and `d` is gone, so that the file is not read while it
    // is still being written.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot read the library template: %1").arg(f.errorString()));
    return f.readAll();
}

void CreateEmptyLibrary(const QString& path)
{
    const QByteArray bytes = EmptyLibraryTemplate();
    QSaveFile f(path);
    // The steps run in order and stop at the first failure. Until commit succeeds, a file already
    // at `path` keeps its content; afterwards it is replaced.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EInOutError(QStringLiteral("Cannot write the library '%1': %2").arg(path, f.errorString()));
}

// ---------------------------------------------------------------------------
// Copies and checks of SQLite files
// ---------------------------------------------------------------------------
namespace {

// Owns the connection and closes it at the end of the scope. It must not be copied, as both copies
// would close the same handle. A null handle after an open means that SQLite had no memory for it,
// hence the fixed message.
struct RawSqlite {
    sqlite3* db = nullptr;
    ~RawSqlite() { sqlite3_close_v2(db); }
    QString error() const { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }
};

// A rename survives a power failure only once the folder's own entry is on disk. This is a best
// effort: a folder that can't be opened is passed over.
void syncFolderOf(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the first column of the first row as text, or an empty string when there is no row.
// `error` is written only on failure, so the caller must pass it in empty.
QString firstValue(sqlite3* db, const char* sql, QString* error)
{
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return out;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    // Comes after the text and any message have been copied into QStrings, since finalizing frees
    // the memory that the column text points to.
    sqlite3_finalize(st);
    return out;
}

}  // namespace

// The suffix is added to the full name, extension included: "a.db" gives "a.db-wal". Just the
// files that exist are listed.
QStringList SqliteSideFiles(const QString& path)
{
    QStringList out;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            out << path + QLatin1String(suffix);
    return out;
}

void ReplaceFileAtomically(const QString& from, const QString& to)
{
    // rename() swaps an existing target in one step but works only within one file system, so
    // `from` should lie in the target's folder.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EInOutError(QStringLiteral("Cannot rename '%1' to '%2': %3")
                              .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                   QString::fromLocal8Bit(strerror(errno))));
    syncFolderOf(to);
}

void CopySqliteDatabase(const QString& source, const QString& target)
{
    const QString file = QDir::toNativeSeparators(source);
    if (!QFileInfo(source).isFile())
        throw EDatabaseError(QStringLiteral("could not find file '%1'").arg(file));
    // Files left beside a target by an earlier crash would be read as part
    // of the new file; a target in use is not replaced under its users.
    if (!SqliteSideFiles(target).isEmpty()) {
        // With side files present, an existing target is left alone. Without a target they belong
        // to nothing and are deleted.
        if (QFileInfo::exists(target))
            throw EDatabaseError(QStringLiteral("'%1' is in use or was not closed properly; it is not replaced")
                                     .arg(QDir::toNativeSeparators(target)));
        for (const QString& stale : SqliteSideFiles(target))
            QFile::remove(stale);
    }
    // Lies beside the target so that the final rename stays on one file system. The process id
    // keeps copies made by different processes apart.
    const QString temp = target + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    auto removeTemp = [&] {
        QFile::remove(temp);
        for (const QString& side : SqliteSideFiles(temp))
            QFile::remove(side);
    };
    // Clears what a crashed process with the same id may have left, which SQLite would otherwise
    // open as an existing database.
    removeTemp();
    try {
        {
            // Both connections close at the end of this block, before the copy is opened again and
            // renamed. They are also closed before the catch block deletes the files.
            RawSqlite src, dst;
            // A writable source is opened for writing, which lets SQLite recover a journal or WAL
            // that a crash left behind.
            const int srcFlags = (LibraryFileIsReadOnly(source) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
            if (sqlite3_open_v2(source.toUtf8().constData(), &src.db, srcFlags, nullptr) != SQLITE_OK)
                throw EDatabaseError(QStringLiteral("cannot open '%1': %2").arg(file, src.error()));
            sqlite3_busy_timeout(src.db, 30000);
            if (sqlite3_open_v2(temp.toUtf8().constData(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK)
                throw EDatabaseError(QStringLiteral("cannot create '%1': %2").arg(QDir::toNativeSeparators(temp), dst.error()));
            sqlite3_exec(dst.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
            if (!b)
                throw EDatabaseError(QStringLiteral("cannot copy '%1': %2").arg(file, dst.error()));
            // All pages in one step: one read transaction on the source, so
            // the copy is one state of it however others write meanwhile.
            int rc = SQLITE_OK;
            // Retries every 20 ms while a lock is in the way and gives up once the sleeps add up
            // to more than 30 seconds. Time spent waiting inside the step is not counted.
            for (int waited = 0;; waited += 20) {
                rc = sqlite3_backup_step(b, -1);
                if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited > 30000)
                    break;
                sqlite3_sleep(20);
            }
            // Finished before the result is judged, so the backup is freed on failure too. `rc`
            // keeps the step's result, which sqlite3_errstr turns into text.
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE)
                throw EDatabaseError(QStringLiteral("cannot copy '%1': %2").arg(file, QString::fromUtf8(sqlite3_errstr(rc))));
        }
        // The copy is checked while it still has its temporary name, so a damaged one throws here
        // and the old target stays in place.
        FinishSqliteFile(temp);
        ReplaceFileAtomically(temp, target);
    } catch (...) {
        removeTemp();
        throw;
    }
}

// Makes the file complete on its own and proves it readable. A backup carries over the source's
// WAL setting; leaving WAL mode moves any WAL content into the file, so it can be renamed without
// side files.
void FinishSqliteFile(const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    RawSqlite db;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("cannot open '%1': %2").arg(file, db.error()));
    sqlite3_busy_timeout(db.db, 5000);
    QString error;
    firstValue(db.db, "PRAGMA journal_mode=DELETE", &error);
    // Runs only if the mode change succeeded, so `error` still holds the first failure. A sound
    // file answers with the single row "ok"; for a damaged one the first finding goes into the
    // message.
    const QString integrity = error.isEmpty() ? firstValue(db.db, "PRAGMA integrity_check", &error) : QString();
    if (!error.isEmpty() || integrity != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("'%1' is damaged: %2").arg(file, error.isEmpty() ? integrity : error));
}

// Reports through the result instead of throwing. `isDatabase` stays false until the table list
// has been read, so an early return leaves it false with `problem` set.
SqliteFileCheck CheckSqliteFile(const QString& path)
{
    SqliteFileCheck out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("cannot read the file: %1").arg(f.errorString());
        return out;
    }
    const QByteArray header = f.read(16);
    f.close();
    // The signature is 15 characters and a closing zero byte, hence the length of 16. A shorter
    // file gives a shorter header and fails, and so does an empty file, which SQLite itself would
    // accept as an empty database.
    if (header != QByteArray("SQLite format 3", 16)) {
        out.problem = QStringLiteral("the file is not a database");
        return out;
    }
    RawSqlite c;
    if (sqlite3_open_v2(path.toUtf8().constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        out.problem = c.error();
        return out;
    }
    sqlite3_busy_timeout(c.db, 5000);
    QString error;
    out.integrity = firstValue(c.db, "PRAGMA integrity_check", &error);
    if (!error.isEmpty()) {
        out.problem = error;
        return out;
    }
    sqlite3_stmt* st = nullptr;
    // Leaves out SQLite's own tables. "_" is a wildcard in LIKE, so it is escaped; otherwise a
    // table called "sqlitedata" would be hidden as well.
    if (sqlite3_prepare_v2(c.db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &st, nullptr) != SQLITE_OK) {
        out.problem = c.error();
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        out.tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    // Set even when the integrity check found damage: such a file is a database whose `problem`
    // holds the finding, so callers have to look at both.
    out.isDatabase = true;
    if (out.integrity != QLatin1String("ok"))
        out.problem = out.integrity;
    return out;
}
