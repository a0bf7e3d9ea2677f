/*
 * Keeps a local copy of selected system tables from a server library, so they can be read from a
 * file beside the connection file. ClientCacheIsCurrent compares update numbers to tell whether
 * the copy will do, and CreateClientCacheFile builds a new one. The two ChangeCache functions then
 * point the copied rows at a given connection. ClientCacheTables decides both what is copied and
 * how the names are spelled, and the installed rewriter is the one piece of changeable state kept
 * here.
 */
#include "core/client_cache.h"
#include "core/column_types.h"

#include "core/connection_file.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

// Stored in place of a real connection string to mean "the library's own connection".
// ResolveLibraryConnection compares it exactly, case included, so changing the text would make
// values already stored pass as ordinary connection strings.
const char* const LibraryConnectionMarker = "Provider=Qelor.LibraryConnection";

namespace {

// Shared by the whole process. While it is empty, ChangeCacheNodeDataSource leaves the DetailTable
// streams alone.
DetailTableConnectionRewriter gRewriter;

// Doubles a closing bracket so that it cannot end the quoted name early: a]b becomes [a]]b].
QString bracket(const QString& name)
{
    QString n = name;
    n.replace(QLatin1String("]"), QLatin1String("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

// Removes a file when it exists; quiet.
void removeFile(const QString& path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

// A server name such as SQLLIST comes back as SQLList; a name not in the list is returned
// unchanged.
QString canonicalCacheName(const QString& serverName)
{
    for (const QString& n : ClientCacheTables())
        if (n.compare(serverName, Qt::CaseInsensitive) == 0)
            return n;
    return serverName;
}

bool hasTable(TADOConnection& c, const QString& name)
{
    return c.TableNames().contains(name, Qt::CaseInsensitive);
}

} // namespace

// Cuts at the first dot, so "/d/Lib.x.dcn" gives "/d/Lib.clt". QFileInfo reports "." for a bare
// file name, and dropping it keeps "Lib.dcn" as "Lib.clt".
QString ClientCacheFileOf(const QString& connectionFile)
{
    const QFileInfo info(connectionFile);
    QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString folder = info.path();
    return (folder.isEmpty() || folder == QLatin1String(".") ? QString() : folder + QLatin1Char('/')) + name +
           QStringLiteral(".clt");
}

const QStringList& ClientCacheTables()
{
    static const QStringList tables = {
        QStringLiteral("Decision"),     QStringLiteral("FieldOption"), QStringLiteral("FieldValueMove"),
        QStringLiteral("InputType"),    QStringLiteral("QuickRep"),    QStringLiteral("SQLParams"),
        QStringLiteral("Template"),     QStringLiteral("PanelPP"),     QStringLiteral("SysOptions"),
        QStringLiteral("SQLList"),      QStringLiteral("DataExchange"), QStringLiteral("DataExchangeForClient"),
        QStringLiteral("AutoExe"),      QStringLiteral("RecSQLListCV"),
    };
    return tables;
}

// Keeps the server's order and spelling, which the SELECT against the server uses later. Listed
// tables the server lacks are simply absent from the result.
QStringList FilterClientCacheTables(const QStringList& serverTables)
{
    QStringList kept;
    for (const QString& name : serverTables)
        if (ClientCacheTables().contains(name, Qt::CaseInsensitive))
            kept << name;
    return kept;
}

QString ClientCacheColumnType(TFieldType type, int size) { return ColumnTypeOfField(type, size); }

// Blanks around the marker are ignored, but any other value is returned exactly as stored. With no
// connection given, the one in SystemInfo is used.
QString ResolveLibraryConnection(const QString& stored, const QString& libraryConnection)
{
    if (stored.trimmed() != QLatin1String(LibraryConnectionMarker))
        return stored;
    return libraryConnection.isEmpty() ? SystemInfo.ConnectionString : libraryConnection;
}

// Reads the first row; an empty table or a NULL counts as 0.
int ReadLibraryUpdateId(TADOConnection& connection)
{
    TADOQuery q;
    q.setConnection(&connection);
    q.SQL.setText(QStringLiteral("SELECT [UpdateID] FROM [SysOptions]"));
    q.Open();
    const int id = q.IsEmpty() || q.Fields[0]->IsNull() ? 0 : q.Fields[0]->AsInteger();
    q.Close();
    return id;
}

// Builds the copy in a work file next to the target and renames it at the end, so a failure during
// copying leaves the previous cache as it was. The server connection must be usable on entry.
void CreateClientCacheFile(TADOConnection& server, const QString& cacheFile, const ClientCacheProgress& progress)
{
    const QString work = cacheFile + QStringLiteral(".new");
    // A work file left by an interrupted run would otherwise be in the way of the new library.
    removeFile(work);
    CreateEmptyLibrary(work);
    try {
        TADOConnection cache;
        cache.setConnectionString(DefaultJetConnectionString(work));
        cache.Open();
        const QStringList tables = FilterClientCacheTables(server.TableNames());
        {
            // One transaction spans all tables. The inner block ends the guard's life before the
            // connection is closed below.
            TransactionGuard guard(cache);
            for (int t = 0; t < tables.size(); ++t) {
                // Reports tables finished so far: three tables give 0, 1 and 2 of 3 here, and 3 of
                // 3 after the commit.
                if (progress)
                    progress(t, int(tables.size()));
                const QString& serverName = tables.at(t);
                // The cache uses the system's own spelling of the name.
                const QString name = canonicalCacheName(serverName);
                TADOQuery source;
                source.setConnection(&server);
                // Keeps a colon inside a table name from being read as a parameter.
                source.ParamCheck = false;
                source.SQL.setText(QStringLiteral("SELECT * FROM ") + bracket(serverName));
                source.Open();
                QString create = QStringLiteral("CREATE TABLE ") + bracket(name) + QStringLiteral(" (\n");
                QStringList columns;
                QStringList markers;
                for (int i = 0; i < source.FieldCount(); ++i) {
                    TField* f = source.Fields[i];
                    if (i > 0)
                        create += QLatin1Char(',');
                    create += bracket(f->FieldName()) + (i == 0 ? QStringLiteral(" ") : QString()) +
                              ClientCacheColumnType(f->DataType(), f->Size());
                    columns << bracket(f->FieldName());
                    // Parameters are numbered by position because a column name may hold
                    // characters a parameter name cannot. Columns ID and Name give ([ID],[Name])
                    // VALUES (:P0,:P1), and the row loop must build the same names.
                    markers << QStringLiteral(":P%1").arg(i);
                }
                create += QLatin1Char(')');
                cache.Execute(create);
                const QString insert = QStringLiteral("INSERT INTO ") + bracket(name) + QStringLiteral(" (") +
                                       columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                       markers.join(QLatin1Char(',')) + QLatin1Char(')');
                for (source.First(); !source.Eof(); source.Next()) {
                    SqlParams values;
                    for (int i = 0; i < source.FieldCount(); ++i) {
                        TField* f = source.Fields[i];
                        // An invalid QVariant carries NULL across, so it does not turn into 0 or
                        // an empty text.
                        values.append({QStringLiteral("P%1").arg(i), f->IsNull() ? QVariant() : f->AsVariant()});
                    }
                    cache.Execute(insert, values);
                }
                source.Close();
            }
            guard.commit();
        }
        if (progress)
            progress(int(tables.size()), int(tables.size()));
        // Closed before the rename, so that the file is complete and no longer in use when it
        // takes its final name.
        cache.Close();
    } catch (...) {
        // The local cache connection has already been destroyed by unwinding at this point, so the
        // work file can go before the error travels on.
        removeFile(work);
        throw;
    }
    // The finished file replaces the old cache in one step.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(cacheFile).constData()) != 0) {
        removeFile(work);
        throw EDatabaseError(QStringLiteral("无法写入本地缓存文件 %1").arg(cacheFile));
    }
}

bool ClientCacheIsCurrent(TADOConnection& server, const QString& cacheFile)
{
    if (!QFile::exists(cacheFile))
        return false;
    // Stands outside the try block so that a server failure reaches the caller instead of looking
    // like an outdated cache.
    const int serverId = ReadLibraryUpdateId(server);
    TADOConnection cache;
    cache.setConnectionString(DefaultJetConnectionString(cacheFile));
    int cacheId = 0;
    try {
        cache.Open();
        cacheId = ReadLibraryUpdateId(cache);
    } catch (const EDatabaseError&) {
        // A cache that cannot be read is rebuilt.
        return false;
    }
    cache.Close();
    // With server number 5, a cache at 5 or above is kept and one at 4 is reported as outdated.
    return cacheId >= serverId;
}

void SetDetailTableConnectionRewriter(DetailTableConnectionRewriter rewriter)
{
    gRewriter = std::move(rewriter);
}

// Changes the connection in two places, inside the DetailTable streams and in the Connection
// column, under one transaction so that they cannot end up disagreeing.
void ChangeCacheNodeDataSource(TADOConnection& cache, const QString& connection)
{
    if (!hasTable(cache, QStringLiteral("Template")))
        return;
    TransactionGuard guard(cache);
    if (gRewriter) {
        TADOQuery rows;
        rows.setConnection(&cache);
        rows.SQL.setText(QStringLiteral("SELECT [ID],[DetailTable] FROM [Template] WHERE [DetailTable] IS NOT NULL"));
        rows.Open();
        // The changes are collected first and written after the query is closed, so the table is
        // not updated while it is being read.
        QList<QPair<int, QByteArray>> changes;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QByteArray stream = rows.FieldByName(QStringLiteral("DetailTable"))->AsBytes();
            // An empty result means there is nothing to change, and the row keeps its stream.
            const QByteArray rewritten = gRewriter(stream, connection);
            if (!rewritten.isEmpty())
                changes.append({rows.FieldByName(QStringLiteral("ID"))->AsInteger(), rewritten});
        }
        rows.Close();
        for (const auto& change : changes)
            cache.Execute(QStringLiteral("UPDATE [Template] SET [DetailTable]=:D WHERE [ID]=:ID"),
                          {{QStringLiteral("D"), change.second}, {QStringLiteral("ID"), change.first}});
    }
    cache.Execute(QStringLiteral("UPDATE [Template] SET [Connection]=:C WHERE [TableName] IS NOT NULL AND "
                                 "[TableName]<>:Empty"),
                  {{QStringLiteral("C"), connection}, {QStringLiteral("Empty"), QString()}});
    guard.commit();
}

// Overwrites SQLConn whatever it held before. A single statement does it, hence no transaction
// guard; a cache without the table is left alone.
void ChangeCacheSQLTreeDataSource(TADOConnection& cache, const QString& connection)
{
    if (!hasTable(cache, QStringLiteral("FieldOption")))
        return;
    cache.Execute(QStringLiteral("UPDATE [FieldOption] SET [SQLConn]=:C WHERE [ID] IS NOT NULL"),
                  {{QStringLiteral("C"), connection}});
}
