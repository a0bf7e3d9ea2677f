/*
 * Reads and writes the rows of the remote exchange table and turns a row's field map from server
 * and client form into target and source form and back. Each save passes an assignment text with
 * named values to update, together with the row's ID. The row in memory is the reference for what
 * changed, so it has to match the table when a side is saved: that comparison decides whether the
 * field map is dropped. StoreRemoteFieldMap changes memory only and needs SaveMap after it.
 */
#include "exchange/remote_exchange_store.h"

#include "exchange/remote_protocol.h"
#include "platform/db/ado.h"

namespace {
const QString kTable = QStringLiteral("DataExchangeForClient");

QString text(TDataSet& ds, const char* field) { return ExchangeColumnText(ds, field); }

RemoteExchangeRow readRow(TDataSet& ds)
{
    RemoteExchangeRow r;
    r.ID = ds.FieldByName(QStringLiteral("ID"))->AsInteger();
    r.Caption = text(ds, "Caption");
    r.ExchangeGroup = text(ds, "ExchangeGroup");
    r.ServerIP = text(ds, "ServerIP");
    r.ServerPort = ExchangeColumnInt(ds, "ServerPort");
    r.ServerReType = ExchangeColumnInt(ds, "ServerReType");
    r.ServerData = text(ds, "ServerData");
    r.ServerFingerprint = text(ds, "ServerFingerprint");
    r.Client = {text(ds, "ClientConnection"), text(ds, "ClientData"), ExchangeColumnInt(ds, "ClientReType")};
    r.ServerFields = text(ds, "ServerFields");
    r.ClientFields = text(ds, "ClientFields");
    r.ReplaceServerFileds = text(ds, "ReplaceServerFileds");
    r.ReplaceClientFileds = text(ds, "ReplaceClientFileds");
    r.Append = ExchangeColumnFlag(ds, "Append", true);
    r.ServerSide = ExchangeColumnFlag(ds, "ServerSide", false);
    r.SameSkip = ExchangeColumnFlag(ds, "SameSkip", false);
    const QVariant direction = ExchangeColumnInt(ds, "UpdateServer");
    // Null and every number other than 2 read as 1, so a stored 0 or 7 makes the server the
    // target.
    r.UpdateServer = !direction.isNull() && direction.toInt() == 2 ? 2 : 1;
    return r;
}

// Tests for null first because a null variant converts to 0: without that an empty port would
// equal port 0. Null against null is equal, null against 0 is not.
bool sameInt(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a.toInt() == b.toInt());
}

// Looser than the operator below: case and outer spaces of the host do not count, so "Srv " and
// "srv" are one server. The ports are compared as stored, so null and 211 differ although Port()
// gives 211 for both.
bool sameServer(const RemoteExchangeRow& row, const RemoteServerSide& side)
{
    return row.ServerIP.trimmed().compare(side.IP.trimmed(), Qt::CaseInsensitive) == 0 &&
           sameInt(row.ServerPort, side.Port);
}
}  // namespace

int RemoteExchangeRow::Port() const
{
    return ServerPort.isNull() ? remote::kDefaultPort : ServerPort.toInt();
}

bool RemoteServerSide::operator==(const RemoteServerSide& other) const
{
    // An exact comparison, case included. Fingerprint takes no part, so a side that brings just a
    // new pin counts as unchanged and keeps the field map.
    return IP == other.IP && sameInt(Port, other.Port) && sameInt(ReType, other.ReType) && Data == other.Data;
}

RemoteServerSide ServerSideOf(const RemoteExchangeRow& row)
{
    return {row.ServerIP, row.ServerPort, row.ServerReType, row.ServerData, row.ServerFingerprint};
}

void CreateDataExchangeForClient(TADOConnection& library)
{
    // The fingerprint column is absent from this statement; the step after it adds the column to a
    // new table and to an existing one alike.
    if (!HasLibraryTable(library, kTable))
        library.Execute(QStringLiteral("CREATE TABLE DataExchangeForClient ([ID] int IDENTITY(1,1) PRIMARY KEY "
                                       "CLUSTERED,[Caption] varchar(255),[ServerIP] varchar(255),[ServerReType] "
                                       "integer,[ServerData] text,[ServerPort] integer,[ServerFields] text,") +
                        QStringLiteral("[ClientConnection] text,[ClientData] text,[ClientReType] integer,"
                                       "[ClientFields] text,[Append] int,[ReplaceServerFileds] Text,"
                                       "[ReplaceClientFileds] Text,") +
                        QStringLiteral("[ExchangeGroup]  varchar(255),[ServerSide] int,[SameSkip] int,"
                                       "[UpdateServer] int)"));
    // The pinned certificate of the row's server.
    AddExchangeColumnIfMissing(library, kTable, QStringLiteral("ServerFingerprint"), QStringLiteral("varchar(255)"));
}

QList<RemoteExchangeRow> RemoteExchangeStore::Rows(const QString& group)
{
    QList<RemoteExchangeRow> out;
    forEachRow(group, [&out](TDataSet& ds) { out << readRow(ds); });
    return out;
}

RemoteExchangeRow RemoteExchangeStore::AddExchange(const QString& group, const QString& caption)
{
    RemoteExchangeRow row;
    appendRow(group, caption, [&row](TDataSet& ds) { row = readRow(ds); });
    return row;
}

void RemoteExchangeStore::SaveMap(const RemoteExchangeRow& row)
{
    // The switches go into int columns as 1 and 0. The direction is not written here but by
    // SaveDirection.
    update(row.ID,
           QStringLiteral("[ServerFields]=:SF,[ClientFields]=:CF,[ReplaceServerFileds]=:RS,[ReplaceClientFileds]=:RC,"
                          "[Append]=:AP,[ServerSide]=:SS,[SameSkip]=:SK"),
           {{QStringLiteral("SF"), ExchangeNullable(row.ServerFields)},
            {QStringLiteral("CF"), ExchangeNullable(row.ClientFields)},
            {QStringLiteral("RS"), ExchangeNullable(row.ReplaceServerFileds)},
            {QStringLiteral("RC"), ExchangeNullable(row.ReplaceClientFileds)},
            {QStringLiteral("AP"), row.Append ? 1 : 0},
            {QStringLiteral("SS"), row.ServerSide ? 1 : 0},
            {QStringLiteral("SK"), row.SameSkip ? 1 : 0}});
}

void RemoteExchangeStore::SaveDirection(RemoteExchangeRow& row, int updateServer)
{
    // Reduced to 1 or 2 as readRow does. The field map stays, because it is stored by side and
    // holds for both directions.
    const int direction = updateServer == 2 ? 2 : 1;
    update(row.ID, QStringLiteral("[UpdateServer]=:U"), {{QStringLiteral("U"), direction}});
    row.UpdateServer = direction;
}

// The text starts with a comma, so assignments must already hold at least one column. The NULLs
// are literal, which is why the callers need no extra values for them.
void RemoteExchangeStore::clearMap(RemoteExchangeRow& row, QString& assignments)
{
    assignments += QStringLiteral(",[ServerFields]=NULL,[ClientFields]=NULL,[ReplaceServerFileds]=NULL,"
                                  "[ReplaceClientFileds]=NULL");
    row.ServerFields = row.ClientFields = row.ReplaceServerFileds = row.ReplaceClientFileds = QString();
}

bool RemoteExchangeStore::SaveServerSide(RemoteExchangeRow& row, const RemoteServerSide& side)
{
    // Must be worked out before the row takes the new values further down; afterwards the two
    // would be equal.
    const bool changed = !(ServerSideOf(row) == side);
    // A pin belongs to its host and port.
    QString fingerprint = side.Fingerprint;
    // A pin the side brings wins. Without one the row's pin is carried over for the same host and
    // port: moving from srv port 211 to SRV port 211 keeps it, moving to port 212 drops it.
    if (fingerprint.isEmpty() && sameServer(row, side))
        fingerprint = row.ServerFingerprint;
    // With no host there is nothing a pin could belong to, so even one brought by the side is
    // dropped.
    if (side.IP.trimmed().isEmpty())
        fingerprint.clear();
    QString assignments = QStringLiteral("[ServerIP]=:I,[ServerPort]=:P,[ServerReType]=:R,[ServerData]=:D,"
                                         "[ServerFingerprint]=:F");
    const QList<QPair<QString, QVariant>> values = {{QStringLiteral("I"), ExchangeNullable(side.IP)},
                                                    {QStringLiteral("P"), side.Port},
                                                    {QStringLiteral("R"), side.ReType},
                                                    {QStringLiteral("D"), ExchangeNullable(side.Data)},
                                                    {QStringLiteral("F"), ExchangeNullable(fingerprint)}};
    // Field names in a map belong to the old table or statement. This has to extend the text
    // before update sends it.
    if (changed)
        clearMap(row, assignments);
    update(row.ID, assignments, values);
    row.ServerIP = side.IP;
    row.ServerPort = side.Port;
    row.ServerReType = side.ReType;
    row.ServerData = side.Data;
    row.ServerFingerprint = fingerprint;
    return changed;
}

bool RemoteExchangeStore::SaveClientSide(RemoteExchangeRow& row, const ExchangeSide& side)
{
    const bool changed = !(row.Client == side);
    QString assignments = QStringLiteral("[ClientConnection]=:C,[ClientData]=:D,[ClientReType]=:R");
    const QList<QPair<QString, QVariant>> values = {{QStringLiteral("C"), ExchangeNullable(side.Connection)},
                                                    {QStringLiteral("D"), ExchangeNullable(side.Data)},
                                                    {QStringLiteral("R"), side.ReType}};
    if (changed)
        clearMap(row, assignments);
    update(row.ID, assignments, values);
    row.Client = side;
    return changed;
}

void RemoteExchangeStore::SaveFingerprint(RemoteExchangeRow& row, const QString& fingerprint)
{
    update(row.ID, QStringLiteral("[ServerFingerprint]=:F"), {{QStringLiteral("F"), ExchangeNullable(fingerprint)}});
    row.ServerFingerprint = fingerprint;
}

// With UpdateServer 2 TargetFields comes from ClientFields and SourceFields from ServerFields,
// with 1 the other way round. Just the members assigned here are filled; the rest keep the
// defaults of ExchangeRow.
ExchangeRow RemoteMapView(const RemoteExchangeRow& row)
{
    ExchangeRow view;
    view.ID = row.ID;
    view.Caption = row.Caption;
    view.ExchangeGroup = row.ExchangeGroup;
    view.Append = row.Append;
    view.ServerSide = row.ServerSide;
    view.SameSkip = row.SameSkip;
    const bool toClient = row.ToClient();
    view.TargetFields = toClient ? row.ClientFields : row.ServerFields;
    view.SourceFields = toClient ? row.ServerFields : row.ClientFields;
    view.ReplaceTargetFileds = toClient ? row.ReplaceClientFileds : row.ReplaceServerFileds;
    view.ReplaceSourceFileds = toClient ? row.ReplaceServerFileds : row.ReplaceClientFileds;
    return view;
}

// Undoes RemoteMapView and relies on the same UpdateServer: if the direction changed between the
// two calls, server names would land in the client columns.
void StoreRemoteFieldMap(RemoteExchangeRow& row, const StoredFieldMap& stored)
{
    const bool toClient = row.ToClient();
    (toClient ? row.ClientFields : row.ServerFields) = stored.TargetFields;
    (toClient ? row.ServerFields : row.ClientFields) = stored.SourceFields;
    (toClient ? row.ReplaceClientFileds : row.ReplaceServerFileds) = stored.ReplaceTargetFileds;
    (toClient ? row.ReplaceServerFileds : row.ReplaceClientFileds) = stored.ReplaceSourceFileds;
}
