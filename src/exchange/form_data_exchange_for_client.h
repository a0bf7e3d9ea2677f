#pragma once
// The remote exchange window TFormDataExchangeForClient ("远程自动数据交换",
// global FormDataExchangeForClient): edits the groups and exchanges of
// DataExchangeForClient (remote_exchange_store.h), loads the server side of
// the selected exchange through the exchange server and its client side from
// the library (or another database), and runs one exchange or the group in
// the chosen direction. The shared part of the window is exchange_form_base.h.
//
// The connection to the server (SocketConnection) checks the server's
// certificate against the fingerprint pinned for the exchange, asking the
// user once when none is pinned yet and storing it with the row; a changed
// certificate stops the connection. The server user check (CheckServerUser)
// is a login decided by the server: the user name and password last given
// are kept in memory for the life of the program (never stored, never
// logged) and asked again only when the server refuses them.
#include "exchange/exchange_form_base.h"
#include "exchange/remote_exchange_store.h"

#include <QHash>
#include <memory>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class RemoteExchangeClient;
class RemoteTableDataSet;
class TADOConnection;
class TADODataSet;
class TDataSource;

class TFormDataExchangeForClient : public ExchangeFormBase {
    Q_OBJECT
public:
    explicit TFormDataExchangeForClient(QWidget* owner = nullptr);
    ~TFormDataExchangeForClient() override;

    // "服务器端数据".
    QPlainTextEdit* DBMemoServerIP = nullptr;     // "服务器端IP|域名|机器名称:"
    QLineEdit* DBEditServerPort = nullptr;        // "端口:" (read-only)
    QPlainTextEdit* DBMemoSourceData = nullptr;   // ServerData, "数据源:"
    // "客户端(本地)数据".
    QPlainTextEdit* DBMemoTargetConn = nullptr;   // ClientConnection, credentials masked
    QPlainTextEdit* DBMemoTargetData = nullptr;   // ClientData
    // "更新方向": 1 "从客户端(本地)更新服务器", 2 "从服务器更新客户端(本地)".
    QButtonGroup* DBRadioGroupUpdateType = nullptr;
    QRadioButton* RadioUpdateServer = nullptr;
    QRadioButton* RadioUpdateClient = nullptr;

    // The connection to the exchange server, the server side's data set and
    // the client side's.
    RemoteExchangeClient* SocketConnection = nullptr;
    RemoteTableDataSet* ADODataSetServer = nullptr;
    TADODataSet* ADODataSetClient = nullptr;
    TDataSource* DataSourceServer = nullptr;
    TDataSource* DataSourceClient = nullptr;

    // True while the server side is being chosen, false for the client side
    // (read by TDlgSelDataForClient).
    bool SelDataForServer = true;
    // The user name and password last given to the server user check; in
    // memory only, for the life of the program.
    static QString RememberedServerUser;
    static QString RememberedServerPassword;

    void FormCreate();
    void FormClose() override;
    // A click on "更新方向": the map is saved as it stands, the direction
    // stored, and the exchange loaded again (the map shows the new target).
    void DBRadioGroupUpdateTypeClick();
    // After every connect: the certificate was accepted, so a fingerprint
    // the row did not hold yet is pinned with it.
    void SocketConnectionAfterConnect();
    // The server user check: a login with the remembered name and password,
    // and when the server refuses them the name and password asked and
    // tried once. True when the server took the login.
    bool CheckServerUser();

    // Connects to the server at host and port (closing any other
    // connection; the certificate checked against its pin) and logs in.
    // False when the login failed: the message has been shown.
    bool OpenServerSession(const QString& host, int port);
    // Opens the current row's server table or statement on the open session
    // (a statement's parameters asked when `askParameters`; false when one
    // was cancelled). Nothing is opened without server data.
    bool OpenServerData(bool askParameters);

    RemoteExchangeRow* CurrentRow() { return HasExchange() ? &row_ : nullptr; }
    RemoteExchangeStore& Store() { return *store_; }
    TADOConnection& ClientConnection() const { return *clientConnection_; }
    QString LibraryConnectionString() const;

protected:
    QLayout* buildSides(QWidget* parent) override;
    ExchangeGroupTable& table() override { return *store_; }
    QStringList loadGroup(const QString& group) override;
    void forgetGroup() override { rows_.Clear(); }
    void addExchange(const QString& group, const QString& caption) override;
    void forgetExchange(const QString& caption) override;
    bool selectExchange(const QString& caption) override;
    void showExchange() override;
    void closeSides() override;
    bool openSides() override;
    void chooseSide(bool first) override;
    void storeMap(const StoredFieldMap& stored) override;
    bool checkBeforeRun() override;
    int sourceRowCount() override;
    void runLoaded(const ExchangeProgressFn& progress) override;

private:
    bool trustNewServer(const QString& host, const QString& fingerprint);
    void refreshServerIdentities();

    std::unique_ptr<RemoteExchangeStore> store_;
    std::unique_ptr<TADOConnection> clientConnection_;
    std::unique_ptr<RemoteExchangeClient> socket_;
    ExchangeRows<RemoteExchangeRow> rows_;          // the selected group's rows
    RemoteExchangeRow& row_ = rows_.Current();  // the selected exchange
    bool userCheckFailed_ = false;    // the loaded exchange's server refused the login
    // Fingerprints accepted in this window for servers no row pins yet ("host:port").
    QHash<QString, QString> accepted_;
};

extern TFormDataExchangeForClient* FormDataExchangeForClient;

// The message and caption of a failed server user check.
QString ServerUserCheckFailedMessage();
QString ServerUserCheckFailedCaption();

// Runs the remote exchange group named `group` in the progress strip (see
// RunExchangeGroupInStrip of exchange_form_base.h), with the user's right of
// remote exchange. Returns true when the group ran to its end.
bool RunRemoteExchangeGroupInStrip(QWidget* owner, const QString& group);
