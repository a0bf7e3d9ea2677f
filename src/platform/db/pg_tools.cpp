/*
 * Backs up and restores PostgreSQL databases by running the client programs pg_dump and pg_restore
 * as child processes. A login read from a connection string becomes command-line arguments, while
 * its password travels in the child's environment. Each run goes through one helper, which finds
 * the program, waits for its end and collects its output; the callers turn a crash or a non-zero
 * exit code into EDatabaseError. A dump is written under a temporary name and takes its final name
 * only after its table of contents could be read.
 */
#include "platform/db/pg_tools.h"

#include "platform/db/connection_string.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVersionNumber>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Returned by reference, so SetPgRestoreStartedHook() replaces the very object that
// PgRestoreFile() later passes on. It is empty until set.
PgProcessStartedHook& restoreHook()
{
    static PgProcessStartedHook hook;
    return hook;
}

// The exit code means nothing after a crash, so callers test `crashed` as well.
struct ToolRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out, err;
};

// Runs the program to its end, letting the window repaint meanwhile (user
// input is held back: nothing else may start while the server works).
ToolRun runTool(const QString& name, const QStringList& arguments, const PgServerLogin* login,
                const PgProcessStartedHook& started = {})
{
    const QString program = PgToolPath(name);
    if (program.isEmpty())
        throw EDatabaseError(QStringLiteral("找不到PostgreSQL的%1程序，请安装PostgreSQL客户端程序。").arg(name));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A password inherited from this program's own environment must not reach the tool. It is set
    // again only from the login, and the child's environment is used because arguments can show in
    // process lists.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (login) {
        if (!login->password.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), login->password);
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    }
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(arguments);
    p.start();
    if (!p.waitForStarted(15000))
        throw EDatabaseError(QStringLiteral("%1不能启动：%2").arg(name, p.errorString()));
    if (started)
        started(p.processId());
    ToolRun r;
    // Waits in steps of 100 ms with no limit on the whole run, as a large dump may take long.
    // Timers and queued calls still run in processEvents(), so code reached from them can execute
    // before this function returns. The state test ends the loop when the process has finished
    // between two waits.
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    return r;
}

// Prefers what the tool wrote to stderr. With nothing there, an exit code of 1 gives "退出代码1"; a
// crash is named first, followed by any stderr text.
QString failureText(const QString& name, const ToolRun& r)
{
    QString why = QString::fromUtf8(r.err).trimmed();
    if (r.crashed)
        why = QStringLiteral("程序意外终止") + (why.isEmpty() ? QString() : QStringLiteral("：") + why);
    if (why.isEmpty())
        why = QStringLiteral("退出代码%1").arg(r.exitCode);
    return QStringLiteral("%1执行失败：%2").arg(name, why);
}

QStringList connectionArguments(const PgServerLogin& login)
{
    QStringList a;
    if (!login.host.isEmpty())
        a << QStringLiteral("--host=") + login.host;
    a << QStringLiteral("--port=%1").arg(login.port);
    if (!login.user.isEmpty())
        a << QStringLiteral("--username=") + login.user;
    // Nobody can answer a prompt of the child, so a missing password has to fail at once instead
    // of waiting for input.
    a << QStringLiteral("--no-password");
    return a;
}

}  // namespace

PgServerLogin PgLoginOfConnectionString(const QString& connectionString)
{
    const ConnectionString cs(connectionString);
    PgServerLogin l;
    l.host = cs.value(QStringLiteral("Host"), cs.value(QStringLiteral("Server")));
    bool ok = false;
    const int port = cs.value(QStringLiteral("Port")).toInt(&ok);
    // A port that is missing, not a number, zero or negative leaves the default of PgServerLogin
    // in place.
    if (ok && port > 0)
        l.port = port;
    l.database = cs.value(QStringLiteral("Database"), cs.value(QStringLiteral("Initial Catalog")));
    l.user = cs.value(QStringLiteral("User ID"));
    l.password = cs.value(QStringLiteral("Password"));
    return l;
}

QString PgToolPath(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    // The server's own folder, newest version first.
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as version numbers, not as text: "16" comes before "9.6", which a descending text
    // sort would put first.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return QVersionNumber::fromString(b) < QVersionNumber::fromString(a); });
    for (const QString& v : versions) {
        const QString candidate = root.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QString();
}

void PgDumpToFile(const PgServerLogin& login, const QString& file)
{
    // The temporary file lies beside the target, so the rename stays within one file system, and
    // the process id keeps two programs apart: "a.dump" becomes "a.dump.part4242" in process 4242.
    const QString temp = file + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);
    const ToolRun r = runTool(QStringLiteral("pg_dump"),
                              connectionArguments(login) + QStringList{QStringLiteral("--format=custom"),
                                                                       QStringLiteral("--file=") + temp,
                                                                       QStringLiteral("--dbname=") + login.database},
                              &login);
    if (r.crashed || r.exitCode != 0) {
        QFile::remove(temp);
        throw EDatabaseError(failureText(QStringLiteral("pg_dump"), r));
    }
    try {
        // Called only for its exceptions: an archive whose contents pg_restore cannot list is
        // deleted, and an existing backup under the final name stays as it was.
        PgArchiveContents(temp);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temp);
        throw EDatabaseError(QStringLiteral("备份文件%1不能写入：%2").arg(QDir::toNativeSeparators(file), why));
    }
}

QStringList PgArchiveContents(const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw EDatabaseError(QStringLiteral("找不到备份文件%1").arg(QDir::toNativeSeparators(file)));
    // Listing reads the archive alone and contacts no server, hence no login.
    const ToolRun r = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, nullptr);
    if (r.crashed || r.exitCode != 0)
        throw EDatabaseError(failureText(QStringLiteral("pg_restore"), r));
    QStringList lines;
    // Lines starting with ";" are the comments pg_restore writes around its list.
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char(';')))
            lines << line;
    return lines;
}

QStringList PgArchiveTables(const QStringList& contents)
{
    static const QRegularExpression table(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE\\s+(\\S+)\\s+(\\S+)\\s"));
    QStringList out;
    for (const QString& line : contents)
        if (const auto m = table.match(line); m.hasMatch())
            out << m.captured(2);
    return out;
}

// Restores in a single transaction, so an error leaves the database as it was. The database must
// already exist. Nothing is dropped beforehand, so an object that is already there makes the
// restore fail. Because of --no-owner, restored objects belong to the user who logs in.
void PgRestoreFile(const PgServerLogin& login, const QString& file)
{
    const ToolRun r = runTool(QStringLiteral("pg_restore"),
                              connectionArguments(login) + QStringList{QStringLiteral("--single-transaction"),
                                                                       QStringLiteral("--exit-on-error"),
                                                                       QStringLiteral("--no-owner"),
                                                                       QStringLiteral("--dbname=") + login.database, file},
                              &login, restoreHook());
    if (r.crashed || r.exitCode != 0)
        throw EDatabaseError(failureText(QStringLiteral("pg_restore"), r));
}

void SetPgRestoreStartedHook(PgProcessStartedHook hook) { restoreHook() = std::move(hook); }
