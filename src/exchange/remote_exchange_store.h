#pragma once
// The remote exchanges of a library: one row per exchange in the system table
// DataExchangeForClient, grouped like the local ones. An exchange copies rows
// between a table or statement of the exchange server (the server side: its
// host, port and data) and a table or statement of this program (the client
// side: the library, or another database by its connection string), in
// either direction.
//
// The field map is stored by side, whatever the direction: ServerFields and
// ReplaceServerFileds hold server field names, ClientFields and
// ReplaceClientFileds client field names. A run's target is the server for
// direction 1 and the client for direction 2; RemoteMapView and
// StoreRemoteFieldMap turn the side columns into the target and source form
// the field map uses, and back.
//
// Beside the columns of the exchange, the table holds one of our own,
// ServerFingerprint: the fingerprint of the server certificate pinned for
// the row's host and port (asked at the first connection).
#include "exchange/local_exchange.h"

// One row of DataExchangeForClient.
struct RemoteExchangeRow {
    int ID = 0;
    QString Caption;
    QString ExchangeGroup;
    // The server side.
    QString ServerIP;
    QVariant ServerPort;      // null when empty
    QVariant ServerReType;    // 0 table, 1 statement; null without a server side
    QString ServerData;
    QString ServerFingerprint;
    // The client side.
    ExchangeSide Client;
    // The stored field map, by side.
    QString ServerFields;
    QString ClientFields;
    QString ReplaceServerFileds;
    QString ReplaceClientFileds;
    bool Append = true;       // "直接追加"
    bool ServerSide = false;  // "实表访问"
    bool SameSkip = false;    // "比对相同时直接跳过"
    int UpdateServer = 1;     // 2 "从服务器更新客户端(本地)"; any other value is 1 "从客户端(本地)更新服务器"

    bool ToClient() const { return UpdateServer == 2; }
    bool HasServerSide() const { return !ServerData.trimmed().isEmpty() && !ServerIP.trimmed().isEmpty(); }
    bool ServerStatement() const { return !ServerReType.isNull() && ServerReType.toInt() == 1; }
    // The port to connect to: ServerPort, or the exchange server's default
    // port when the row holds none.
    int Port() const;
};

// The server side as the side dialog writes it.
struct RemoteServerSide {
    QString IP;
    QVariant Port;
    QVariant ReType;
    QString Data;
    QString Fingerprint;      // of the server at IP and Port, when known
    bool operator==(const RemoteServerSide& other) const;
};
RemoteServerSide ServerSideOf(const RemoteExchangeRow& row);

// Creates DataExchangeForClient when the library has none, and adds
// ServerFingerprint to a table that lacks it.
void CreateDataExchangeForClient(TADOConnection& library);

class RemoteExchangeStore : public ExchangeGroupTable {
public:
    explicit RemoteExchangeStore(TADOConnection& library)
        : ExchangeGroupTable(library, QStringLiteral("DataExchangeForClient"))
    {
    }

    QList<RemoteExchangeRow> Rows(const QString& group);
    // Appends an exchange in append mode, direction not set (so 1).
    RemoteExchangeRow AddExchange(const QString& group, const QString& caption);
    // Writes the map columns and the three switches.
    void SaveMap(const RemoteExchangeRow& row);
    void SaveDirection(RemoteExchangeRow& row, int updateServer);
    // Write one side and clear the map when the side changed. A server side
    // at another host or port drops the pinned fingerprint unless the new
    // side brings one. Return true when the side changed.
    bool SaveServerSide(RemoteExchangeRow& row, const RemoteServerSide& side);
    bool SaveClientSide(RemoteExchangeRow& row, const ExchangeSide& side);
    void SaveFingerprint(RemoteExchangeRow& row, const QString& fingerprint);

private:
    void clearMap(RemoteExchangeRow& row, QString& assignments);
};

// The row's map columns as target and source: for direction 1 the server is
// the target, for direction 2 the client.
ExchangeRow RemoteMapView(const RemoteExchangeRow& row);
// Puts a saved map (target and source form) into the row's side columns.
void StoreRemoteFieldMap(RemoteExchangeRow& row, const StoredFieldMap& stored);
