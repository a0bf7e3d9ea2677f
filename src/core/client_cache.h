#pragma once
// The client cache ".clt" of a server library: a local copy of the
// library's definition tables beside its connection file, read instead of
// the server's while the node data stays on the server.
//
// The cache never holds the server's credentials: every connection the
// cache's nodes and operation trees would need for the server is stored as
// `LibraryConnectionMarker`, which `ResolveLibraryConnection` turns into the
// library's own connection string (held only in memory) when a node opens.
#include "platform/db/db_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TADOConnection;

// Folder of the connection file + its file name up to the first "." + ".clt".
QString ClientCacheFileOf(const QString& connectionFile);
// The 14 tables copied into a cache, in the order they are copied.
const QStringList& ClientCacheTables();
// Keeps, in order, the names that are cache tables (compared without case).
QStringList FilterClientCacheTables(const QStringList& serverTables);
// The type text of a cache column for a server field (beginning with
// blanks; empty for a type without a cache column).
QString ClientCacheColumnType(TFieldType type, int size);

// Stored in a cache where the server's connection string would be.
extern const char* const LibraryConnectionMarker;
// The connection string a stored node or operation-tree connection means:
// the marker gives `libraryConnection` (SystemInfo.ConnectionString when
// empty), anything else is returned unchanged.
QString ResolveLibraryConnection(const QString& stored, const QString& libraryConnection = QString());

// `UpdateID` of the first `SysOptions` row; 0 when none or null.
int ReadLibraryUpdateId(TADOConnection& connection);

// Progress of a cache build: position (index of the table being copied) and maximum.
using ClientCacheProgress = std::function<void(int position, int maximum)>;
// Builds the cache file `cacheFile` from the server: a new empty library
// file written beside it, the cache tables the server has created with the
// column types of ClientCacheColumnType and every row copied (auto-number
// values kept, so references to them stay right), all in one transaction;
// the finished file then replaces `cacheFile`. Nothing is left behind on
// failure (the error is passed on; an older cache stays as it was).
void CreateClientCacheFile(TADOConnection& server, const QString& cacheFile, const ClientCacheProgress& progress = {});
// True when the cache file exists and its UpdateID is not smaller than the server's.
bool ClientCacheIsCurrent(TADOConnection& server, const QString& cacheFile);

// Rewrites a node's detail-table tree (a component stream of the `DetailTable`
// column) with every detail table's "ConnectionString" set to `connection`.
// Returns the new stream, or an empty array when the tree has no nodes.
// Set by the node-settings code; while none is set, detail tables keep
// their stored connections.
using DetailTableConnectionRewriter = std::function<QByteArray(const QByteArray& stream, const QString& connection)>;
void SetDetailTableConnectionRewriter(DetailTableConnectionRewriter rewriter);

// On the cache: every `Template` row with a table name gets `connection` as
// its `Connection`, and its detail tables get it too.
void ChangeCacheNodeDataSource(TADOConnection& cache, const QString& connection);
// On the cache: every `FieldOption` row with an ID gets `connection` as its `SQLConn`.
void ChangeCacheSQLTreeDataSource(TADOConnection& cache, const QString& connection);
