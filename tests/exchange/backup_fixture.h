#pragma once
// A library on either engine (the node page library) with binary values in
// the columns a backup must keep byte for byte (report and input designs,
// chart pictures, node pictures), AutoIDs that do not start at 1, and a
// fingerprint of all its rows to compare a library before and after.
#include "../dataview/node_page_fixture.h"
#include "core/conn_string_editor.h"
#include "exchange/backup.h"
#include "platform/db/ado.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QRandomGenerator>

// Bytes of every value, NULs and high bytes included.
inline QByteArray SomeBytes(int size, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(g.bounded(256));
    return b;
}

// Per table (name in lower case): its rows, each one text of its values in
// column-name order (blobs by their SHA-256), sorted.
using Fingerprint = QMap<QString, QStringList>;

inline QStringList RowDigests(TADOConnection& c, const QString& table)
{
    TADOQuery q;
    q.setConnection(&c);
    q.ParamCheck = false;
    q.SQL.setText(QStringLiteral("SELECT * FROM [%1]").arg(table));
    q.Open();
    QList<int> order;
    for (int i = 0; i < q.FieldCount(); ++i)
        order << i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return q.Fields[a]->FieldName().toLower() < q.Fields[b]->FieldName().toLower();
    });
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i : order) {
            const TField* f = q.Fields[i];
            QString v;
            if (f->IsNull())
                v = QStringLiteral("NULL");
            else if (IsBlobFieldType(f->DataType()))
                v = QStringLiteral("sha256:") + QString::fromLatin1(QCryptographicHash::hash(f->AsBytes(), QCryptographicHash::Sha256).toHex());
            else
                v = f->AsString();
            values << f->FieldName().toLower() + QLatin1Char('=') + v;
        }
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

inline Fingerprint LibraryFingerprint(TADOConnection& c, const QStringList& skip = {})
{
    Fingerprint out;
    for (const QString& t : c.TableNames())
        if (!skip.contains(t, Qt::CaseInsensitive))
            out.insert(t.toLower(), RowDigests(c, t));
    return out;
}

// The connection editor's fields for a database of the test server.
inline ConnectionSettings PgSettings(const QString& database)
{
    ConnectionSettings s;
    s.provider = ConnectionProvider::PostgreSQL;
    s.host = PgTestServer::host();
    s.port = PgTestServer::port();
    s.database = database;
    s.user = PgTestServer::user();
    s.password = PgTestServer::password();
    return s;
}

// Empty when equal, else the first table and rows that differ (for messages).
inline std::string FingerprintDiff(const Fingerprint& a, const Fingerprint& b)
{
    if (a.keys() != b.keys())
        return ("tables " + a.keys().join(',') + " / " + b.keys().join(',')).toStdString();
    for (auto it = a.begin(); it != a.end(); ++it) {
        const QStringList& other = b.value(it.key());
        if (it.value() == other)
            continue;
        QString text = it.key() + QStringLiteral(": ");
        for (int i = 0; i < qMax(it.value().size(), other.size()); ++i)
            if (it.value().value(i) != other.value(i)) {
                text += it.value().value(i) + QStringLiteral("  <>  ") + other.value(i);
                break;
            }
        return text.toStdString();
    }
    return std::string();
}

inline Fingerprint FileFingerprint(const QString& path)
{
    TADOConnection c;
    c.KeepNullFlags = true;
    c.setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path);
    c.Open();
    return LibraryFingerprint(c);
}

class ExchangeLibrary : public NodePageFixture {
protected:
    QString libraryConnection;  // with the credentials of the run

    void SetUp() override
    {
        NodePageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addBinaryValues();
        // What an opening writes into the library is written once here.
        closeLibrary();
        reopenLibrary();
        libraryConnection = db().ConnectionString();
        form->ReadTemplate();
    }

    // Designs, pictures and charts as stored bytes; the report rows' AutoIDs
    // are 3, 5 and 6 (1, 2 and 4 deleted).
    void addBinaryValues()
    {
        db().Execute("DELETE FROM QuickRep");
        for (int i = 1; i <= 5; ++i)
            db().Execute("INSERT INTO QuickRep (ID, QRName, QRep) VALUES (2, :N, :B)",
                         {{"N", QStringLiteral("报表%1").arg(i)}, {"B", SomeBytes(2000 + i, quint32(i))}});
        db().Execute("DELETE FROM QuickRep WHERE QRName IN ('报表1', '报表3')");
        db().Execute("UPDATE InputType SET InputType = :B", {{"B", SomeBytes(4096, 11)}});
        db().Execute("INSERT INTO Decision (ID, DecisionName, DecisionGrid, DecisionChart) VALUES (2, '分析一', :G, :C)",
                     {{"G", SomeBytes(300, 12)}, {"C", SomeBytes(5000, 13)}});
        db().Execute("UPDATE Template SET InputHlp = :H, ParaForm = :P WHERE ID = 8",
                     {{"H", SomeBytes(700, 14)}, {"P", SomeBytes(1, 15)}});
        db().Execute("UPDATE Template SET TreeDBGridPro = :T WHERE ID = 8", {{"T", QByteArray("\0\0\xff", 3)}});
    }

    // The library closes as before a restore, and opens again afterwards.
    void closeLibrary()
    {
        DataMdl->Tabledoc->Close();
        form->DeleteExistDetailTable();
        form->MenuFileCloseLibClick();
        DataMdl->CloseAll();
    }
    void reopenLibrary()
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        SystemInfo.LibPath = lib;
        form->OpenLib(lib);
        form->AfterLibraryOpened(false);
    }
    RestoreJob job(const QString& file, BackupKind kind, BackupContent content = BackupContent::All) const
    {
        RestoreJob j;
        j.libraryConnectionString = libraryConnection;
        j.libPath = lib;
        j.file = file;
        j.kind = kind;
        j.content = content;
        return j;
    }
    QString backupFile(const QString& name) const
    {
        QDir().mkpath(BackupFolder(lib));
        return BackupFolder(lib) + QLatin1Char('/') + name;
    }
    // The tree's entries in order, for comparing.
    std::string treeNames() const
    {
        QStringList names;
        for (QTreeWidgetItemIterator it(form->TreeTemplate); *it; ++it)
            names << (*it)->text(0);
        return names.join(QLatin1Char('/')).toStdString();
    }
};

class ExchangeLibraryOn : public ExchangeLibrary, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};
