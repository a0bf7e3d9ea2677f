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
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// One line per process holding the library: machine, user, process id.
struct LockEntry {
    QString machine;
    QString user;
    qint64 pid = 0;
};

QString currentUser()
{
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    return u.isEmpty() ? QStringLiteral("user") : u;
}

QString machineName() { return QSysInfo::machineHostName(); }

QList<LockEntry> readEntries(const QString& lockPath)
{
    QList<LockEntry> out;
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split('\t');
        if (parts.size() < 3)
            continue;
        out.append({QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]), parts[2].toLongLong()});
    }
    return out;
}

bool entryAlive(const LockEntry& e)
{
    if (e.machine != machineName())
        return true;  // another machine: cannot tell, assume it is there
    if (e.pid <= 0)
        return false;
    return ::kill(pid_t(e.pid), 0) == 0 || errno == EPERM;
}

void writeEntries(const QString& lockPath, const QList<LockEntry>& entries)
{
    if (entries.isEmpty()) {
        QFile::remove(lockPath);
        return;
    }
    QSaveFile f(lockPath);
    if (!f.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Cannot write the lock file '%1': %2").arg(lockPath, f.errorString()));
    for (const LockEntry& e : entries)
        f.write(QStringLiteral("%1\t%2\t%3\n").arg(e.machine, e.user).arg(e.pid).toUtf8());
    if (!f.commit())
        throw EDatabaseError(QStringLiteral("Cannot write the lock file '%1': %2").arg(lockPath, f.errorString()));
}

// Serialises changes of one lock file between processes.
class LockFileEdit {
public:
    explicit LockFileEdit(const QString& lockPath) : guard_(lockPath + QStringLiteral(".lck"))
    {
        guard_.setStaleLockTime(10000);
        guard_.tryLock(5000);
    }

private:
    QLockFile guard_;
};

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, int>& registry()
{
    static QHash<QString, int> r;
    return r;
}

QString keyOf(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

QString LockFilePathOf(const QString& libraryPath)
{
    const int dot = int(libraryPath.lastIndexOf(QLatin1Char('.')));
    const int slash = int(std::max(libraryPath.lastIndexOf(QLatin1Char('/')), libraryPath.lastIndexOf(QLatin1Char('\\'))));
    if (dot < 0 || dot < slash)
        return libraryPath + QStringLiteral(".ldb");
    return libraryPath.left(dot + 1) + QStringLiteral("ldb");
}

QStringList LibraryLockHolders(const QString& libraryPath)
{
    const QString lockPath = LockFilePathOf(libraryPath);
    QStringList out;
    for (const LockEntry& e : readEntries(lockPath))
        if (entryAlive(e))
            out << e.machine + QLatin1Char('/') + e.user;
    return out;
}

bool IsLibraryInUse(const QString& libraryPath)
{
    const QString lockPath = LockFilePathOf(libraryPath);
    if (!QFileInfo::exists(lockPath))
        return false;
    LockFileEdit edit(lockPath);
    const QList<LockEntry> entries = readEntries(lockPath);
    QList<LockEntry> alive;
    bool others = false;
    for (const LockEntry& e : entries) {
        if (!entryAlive(e))
            continue;
        alive << e;
        if (!(e.machine == machineName() && e.pid == QCoreApplication::applicationPid()))
            others = true;
    }
    if (alive.size() != entries.size()) {
        try {
            writeEntries(lockPath, alive);  // stale lines of processes that are gone
        } catch (EDatabaseError&) {
        }
    }
    if (entries.isEmpty()) {
        // An unreadable or foreign lock file: it says the library is in use.
        QFile f(lockPath);
        return f.size() > 0;
    }
    return others;
}

// Rewrites the lock file without the entries of dead processes and of this
// one, with this process's entry added when `withSelf`. A lock file that
// cannot be written (a read-only folder) is left as it is: the library
// opens and closes without one.
static void rewriteLockFile(const QString& lockPath, bool withSelf)
{
    try {
        LockFileEdit edit(lockPath);
        QList<LockEntry> entries;
        for (const LockEntry& e : readEntries(lockPath))
            if (entryAlive(e) && !(e.machine == machineName() && e.pid == QCoreApplication::applicationPid()))
                entries << e;
        if (withSelf)
            entries << LockEntry{machineName(), currentUser(), QCoreApplication::applicationPid()};
        writeEntries(lockPath, entries);
    } catch (...) {
    }
}

void AcquireLibraryLock(const QString& libraryPath)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    const QString key = keyOf(libraryPath);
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
    if (it == registry().end())
        return;
    if (--it.value() > 0)
        return;
    registry().erase(it);
    rewriteLockFile(LockFilePathOf(libraryPath), false);
}

void CompactSqliteLibrary(const QString& libraryPath, const QString& workFile)
{
    if (!QFileInfo::exists(libraryPath))
        throw EDatabaseError(QStringLiteral("Compaction: could not find file '%1'").arg(libraryPath));
    if (QFileInfo::exists(workFile) && !QFile::remove(workFile))
        throw EDatabaseError(QStringLiteral("Compaction: cannot remove the work file '%1'").arg(workFile));
    {
        auto d = qdb::openSqlite(libraryPath, false, 5000);
        try {
            d->exec(QStringLiteral("VACUUM INTO ?"), {workFile});
        } catch (EDatabaseError& e) {
            QFile::remove(workFile);
            throw EDatabaseError(QStringLiteral("Compaction of '%1' failed: %2").arg(libraryPath, e.message()));
        }
    }
    // The copy must be a sound database before it replaces the library.
    try {
        auto w = qdb::openSqlite(workFile, false, 5000);
        auto r = w->query(QStringLiteral("PRAGMA integrity_check"), {});
        if (!r->next() || r->text(0) != std::string_view("ok"))
            throw EDatabaseError(QStringLiteral("integrity check of the compacted copy failed"));
    } catch (EDatabaseError& e) {
        QFile::remove(workFile);
        throw EDatabaseError(QStringLiteral("Compaction of '%1' failed: %2").arg(libraryPath, e.message()));
    }
    const QByteArray from = QFile::encodeName(workFile), to = QFile::encodeName(libraryPath);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        QFile::remove(workFile);
        throw EDatabaseError(QStringLiteral("Compaction of '%1' failed: cannot replace the file (%2)")
                                 .arg(libraryPath, QString::fromLocal8Bit(strerror(err))));
    }
}

QByteArray EmptyLibraryTemplate()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw EInOutError(QStringLiteral("Cannot create a temporary folder for the library template"));
    const QString path = dir.filePath(QStringLiteral("template.db"));
    {
        auto d = qdb::openSqlite(path, true, 1000);
        // Writing and dropping a table gives the file its header page.
        d->execScript(QStringLiteral("PRAGMA page_size=4096; CREATE TABLE t(x); DROP TABLE t; VACUUM;"));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot read the library template: %1").arg(f.errorString()));
    return f.readAll();
}

void CreateEmptyLibrary(const QString& path)
{
    const QByteArray bytes = EmptyLibraryTemplate();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EInOutError(QStringLiteral("Cannot write the library '%1': %2").arg(path, f.errorString()));
}
