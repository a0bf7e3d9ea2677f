/*
 * Copies rows between a table or statement on a remote exchange server and a local database, in
 * the direction the selected exchange holds, and lets the user edit those exchanges. Selecting one
 * fills row_, a reference to the current row of rows_; openSides then connects, logs in, opens
 * both data sets and builds the field map that runLoaded hands to RunExchangeRows. The server data
 * set works through the single SocketConnection, so OpenServerSession has to succeed before
 * OpenServerData. userCheckFailed_ carries a refused login from openSides to checkBeforeRun until
 * closeSides clears it.
 */
#include "exchange/form_data_exchange_for_client.h"

#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "exchange/dlg_sel_data_for_client.h"
#include "exchange/remote_exchange.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormDataExchangeForClient* FormDataExchangeForClient = nullptr;
QString TFormDataExchangeForClient::RememberedServerUser;
QString TFormDataExchangeForClient::RememberedServerPassword;

// The text is the same one CheckServerUser compares exceptions with, so the wording has one source
// for both uses.
QString ServerUserCheckFailedMessage() { return RemoteLoginFailedMessage(); }
QString ServerUserCheckFailedCaption() { return QStringLiteral("认证证错误"); }

TFormDataExchangeForClient::TFormDataExchangeForClient(QWidget* owner)
    : ExchangeFormBase(owner, "FormDataExchangeForClient", QStringLiteral("远程自动数据交换"))
{
    socket_ = std::make_unique<RemoteExchangeClient>();
    // A plain alias for the other members; socket_ keeps the ownership, so SocketConnection must
    // not be deleted.
    SocketConnection = socket_.get();
    // Both data sets are created without a parent, which is why the destructor deletes them by
    // hand; the data sources belong to the window.
    ADODataSetServer = new RemoteTableDataSet;
    ADODataSetServer->setObjectName(QStringLiteral("ADODataSetServer"));
    ADODataSetServer->setClient(SocketConnection);
    ADODataSetClient = new TADODataSet;
    ADODataSetClient->setObjectName(QStringLiteral("ADODataSetClient"));
    DataSourceServer = new TDataSource(this);
    DataSourceServer->setObjectName(QStringLiteral("DataSourceServer"));
    DataSourceServer->setDataSet(ADODataSetServer);
    DataSourceClient = new TDataSource(this);
    DataSourceClient->setObjectName(QStringLiteral("DataSourceClient"));
    DataSourceClient->setDataSet(ADODataSetClient);
    clientConnection_ = std::make_unique<TADOConnection>();
    buildControls();
    // Has to follow buildControls, because the button group exists only once buildSides has run.
    // idClicked reports clicks, not setChecked, so showExchange can set the radio buttons without
    // storing a direction.
    connect(DBRadioGroupUpdateType, &QButtonGroup::idClicked, this,
            [this] { GuardedCall([this] { DBRadioGroupUpdateTypeClick(); }); });
    // Comes last and may throw; the exception then leaves the constructor, so no window exists
    // without the store_ that the other methods use.
    FormCreate();
}

TFormDataExchangeForClient::~TFormDataExchangeForClient()
{
    // Frees the global only when it points to this window; RunRemoteExchangeGroupInStrip takes a
    // non-null global as busy.
    if (FormDataExchangeForClient == this)
        FormDataExchangeForClient = nullptr;
    // The data sets go before the connections they use.
    delete ADODataSetServer;
    delete ADODataSetClient;
    ADODataSetServer = nullptr;
    ADODataSetClient = nullptr;
}

QLayout* TFormDataExchangeForClient::buildSides(QWidget* parent)
{
    // Fills the widget members that showExchange writes to. The two setup buttons and the check
    // box are inherited members that are only created and placed here.
    auto* serverBox = new QGroupBox(QStringLiteral("服务器端数据"), parent);
    auto* server = new QGridLayout(serverBox);
    server->addWidget(new QLabel(QStringLiteral("服务器端IP|域名|机器名称:"), serverBox), 0, 0);
    DBMemoServerIP = ShownMemo(serverBox, "DBMemoServerIP");
    server->addWidget(DBMemoServerIP, 0, 1);
    server->addWidget(new QLabel(QStringLiteral("端口:"), serverBox), 1, 0);
    DBEditServerPort = Named(new QLineEdit(serverBox), "DBEditServerPort");
    DBEditServerPort->setReadOnly(true);
    server->addWidget(DBEditServerPort, 1, 1);
    server->addWidget(new QLabel(QStringLiteral("数据源:"), serverBox), 2, 0);
    DBMemoSourceData = ShownMemo(serverBox, "DBMemoSourceData");
    server->addWidget(DBMemoSourceData, 2, 1);
    ButtonSourceSetup = Named(new QPushButton(QStringLiteral("设置"), serverBox), "ButtonSourceSetup");
    server->addWidget(ButtonSourceSetup, 0, 2, 3, 1);

    auto* clientBox = new QGroupBox(QStringLiteral("客户端(本地)数据"), parent);
    auto* client = new QGridLayout(clientBox);
    client->addWidget(new QLabel(QStringLiteral("数据联接:"), clientBox), 0, 0);
    DBMemoTargetConn = ShownMemo(clientBox, "DBMemoTargetConn");
    client->addWidget(DBMemoTargetConn, 0, 1);
    client->addWidget(new QLabel(QStringLiteral("数据源:"), clientBox), 1, 0);
    DBMemoTargetData = ShownMemo(clientBox, "DBMemoTargetData");
    client->addWidget(DBMemoTargetData, 1, 1);
    DBCheckBoxServerType = Named(new QCheckBox(QStringLiteral("实表访问"), clientBox), "DBCheckBoxServerType");
    client->addWidget(DBCheckBoxServerType, 2, 1);
    ButtonDecSetup = Named(new QPushButton(QStringLiteral("设置"), clientBox), "ButtonDecSetup");
    client->addWidget(ButtonDecSetup, 0, 2, 3, 1);

    auto* directionBox = new QGroupBox(QStringLiteral("更新方向"), parent);
    auto* direction = new QHBoxLayout(directionBox);
    DBRadioGroupUpdateType = new QButtonGroup(this);
    DBRadioGroupUpdateType->setObjectName(QStringLiteral("DBRadioGroupUpdateType"));
    RadioUpdateServer = Named(new QRadioButton(QStringLiteral("从客户端(本地)更新服务器"), directionBox), "RadioUpdateServer");
    RadioUpdateClient = Named(new QRadioButton(QStringLiteral("从服务器更新客户端(本地)"), directionBox), "RadioUpdateClient");
    // The ids are the stored direction values, 1 towards the server and 2 towards the client.
    // DBRadioGroupUpdateTypeClick compares checkedId with row_.UpdateServer directly, so changing
    // an id would change the meaning of stored rows.
    DBRadioGroupUpdateType->addButton(RadioUpdateServer, 1);
    DBRadioGroupUpdateType->addButton(RadioUpdateClient, 2);
    direction->addWidget(RadioUpdateServer);
    direction->addWidget(RadioUpdateClient);

    auto* sides = new QVBoxLayout;
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(serverBox);
    boxes->addWidget(clientBox);
    sides->addLayout(boxes);
    sides->addWidget(directionBox);
    return sides;
}

QString TFormDataExchangeForClient::LibraryConnectionString() const
{
    // Gives an empty string as long as FormCreate has not set store_, for example while the
    // constructor is still building the controls.
    return store_ ? store_->library().ConnectionString() : QString();
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void TFormDataExchangeForClient::FormCreate()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        throw EDatabaseError(QStringLiteral("没有打开数据库，不能进行数据交换。"));
    // Runs before the store is built on the same library connection.
    CreateDataExchangeForClient(*DataMdl->ADOConnection);
    store_ = std::make_unique<RemoteExchangeStore>(*DataMdl->ADOConnection);
}

void TFormDataExchangeForClient::FormClose()
{
    // Data sets are closed before the connections they read through: the server's before
    // Disconnect, the client's before clientConnection_.
    ADODataSetServer->Close();
    ADODataSetClient->Close();
    SocketConnection->Disconnect();
    clientConnection_->Close();
}

// ---------------------------------------------------------------------------
// The rows
// ---------------------------------------------------------------------------

QStringList TFormDataExchangeForClient::loadGroup(const QString& group) { return rows_.Load(store_->Rows(group)); }

void TFormDataExchangeForClient::addExchange(const QString& group, const QString& caption)
{
    rows_.Add(store_->AddExchange(group, caption));
}

void TFormDataExchangeForClient::forgetExchange(const QString& caption) { rows_.Forget(caption); }

bool TFormDataExchangeForClient::selectExchange(const QString& caption)
{
    if (!rows_.Select(caption))
        return false;
    // switches_ is a working copy of the three options. A change to it reaches row_ only through
    // storeMap, and selecting an exchange again overwrites it.
    switches_ = {row_.Append, row_.SameSkip, row_.ServerSide};
    return true;
}

void TFormDataExchangeForClient::showExchange()
{
    // With no exchange selected, a default row is shown, which also wipes the values of the one
    // shown before.
    const RemoteExchangeRow empty;
    const RemoteExchangeRow& r = HasExchange() ? row_ : empty;
    DBMemoServerIP->setPlainText(r.ServerIP);
    // A null port gives an empty field, whereas a stored 0 would be shown as "0".
    DBEditServerPort->setText(r.ServerPort.isNull() ? QString() : QString::number(r.ServerPort.toInt()));
    DBMemoSourceData->setPlainText(r.ServerData);
    DBMemoTargetConn->setPlainText(MaskedConnectionString(r.Client.Connection));
    DBMemoTargetData->setPlainText(r.Client.Data);
    (r.ToClient() ? RadioUpdateClient : RadioUpdateServer)->setChecked(true);
}

// ---------------------------------------------------------------------------
// The server: connection, certificate and user check
// ---------------------------------------------------------------------------

bool TFormDataExchangeForClient::trustNewServer(const QString& host, const QString& fingerprint)
{
    // The second button, No, is the default, so pressing Enter by habit does not accept a
    // certificate. Both texts go into one arg call, so a "%2" inside the host name is not replaced
    // by the fingerprint.
    return MessageBox(QStringLiteral("第一次连接数据交换服务器“%1”。它的证书指纹(SHA-256)是：\n%2\n\n"
                                     "请向服务器的管理员核对这个指纹。信任这个服务器并记下它的证书吗？")
                          .arg(host, fingerprint),
                      QStringLiteral("远程自动数据交换"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool TFormDataExchangeForClient::OpenServerSession(const QString& host, int port)
{
    // The data set is closed while its old session still exists, then the session is dropped, even
    // if the same server is wanted again.
    ADODataSetServer->Close();
    SocketConnection->Disconnect();
    // The key ignores case and outer spaces but keeps the port: " Server1 " with port 8000 becomes
    // "server1:8000", the same key as "SERVER1" with 8000.
    const QString server = QStringLiteral("%1:%2").arg(host.trimmed().toLower()).arg(port);
    // The pin of the row when it names this server, else one accepted here before.
    QString pin;
    // Both host and port must match, as the dialog may connect to a server other than the row's;
    // the row's pin must not be applied to that one.
    if (HasExchange() && row_.ServerIP.trimmed().compare(host.trimmed(), Qt::CaseInsensitive) == 0 &&
        row_.Port() == port)
        pin = row_.ServerFingerprint;
    if (pin.isEmpty())
        pin = accepted_.value(server);
    SocketConnection->Connect(host.trimmed(), port, pin,
                              [this](const QString& h, const QString& fp) { return trustNewServer(h, fp); });
    // The fingerprint is read from the live connection, so this follows Connect. It spares the
    // user a second question about a server that no row pins yet.
    accepted_.insert(server, SocketConnection->Fingerprint());
    // The pin is stored before the login is tried, so it stays with the row even when the server
    // then refuses the user.
    SocketConnectionAfterConnect();
    if (CheckServerUser())
        return true;
    MessageBox(ServerUserCheckFailedMessage(), ServerUserCheckFailedCaption(), MB_OK);
    return false;
}

void TFormDataExchangeForClient::SocketConnectionAfterConnect()
{
    // An existing pin is never replaced here; only an empty one is filled.
    if (!HasExchange() || !row_.ServerFingerprint.isEmpty() || !SocketConnection->Connected())
        return;
    // The session may belong to another server than the row names, and its fingerprint must not be
    // stored with this row.
    if (row_.ServerIP.trimmed().compare(SocketConnection->Host(), Qt::CaseInsensitive) != 0 ||
        row_.Port() != SocketConnection->Port())
        return;
    store_->SaveFingerprint(row_, SocketConnection->Fingerprint());
    rows_.Keep();
}

bool TFormDataExchangeForClient::CheckServerUser()
{
    // Turns a refused login into false and lets other errors through. A refusal is recognised by
    // its message text alone, so that text must keep coming from RemoteLoginFailedMessage.
    auto login = [this](const QString& user, const QString& password) {
        try {
            SocketConnection->Login(user, password);
            return true;
        } catch (const ERemoteExchangeError& e) {
            // Only the refused login is a failed check; a lost connection is an error.
            if (e.message() != RemoteLoginFailedMessage() || !SocketConnection->Connected())
                throw;
            return false;
        }
    };
    // On the first check in the program both values are still empty unless other code set them; a
    // refusal then simply leads to the questions below.
    if (login(RememberedServerUser, RememberedServerPassword))
        return true;
    QString user = RememberedServerUser;
    // Cancelling here leaves the remembered values as they were and counts as a failed check.
    if (!InputQuery(QStringLiteral("用户名"), QStringLiteral("请输入用户名"), user))
        return false;
    RememberedServerUser = user;
    QString password;
    if (!InputQuery(QStringLiteral("用户口令"), QStringLiteral("请输入用户口令"), password, true))
        return false;
    RememberedServerPassword = password;
    return login(user, password);
}

bool TFormDataExchangeForClient::OpenServerData(bool askParameters)
{
    ADODataSetServer->Close();
    // No server data is not an error: the data set stays closed and the caller goes on.
    if (!HasExchange() || row_.ServerData.trimmed().isEmpty())
        return true;
    if (row_.ServerStatement()) {
        BoundSql statement(row_.ServerData);
        // Answers with a present but empty string, not an empty optional, so a parameter gets a
        // blank value and no box opens.
        const AskParameterFn noPrompt = [](const QString&) { return std::optional<QString>(QString()); };
        if (!AskStatementParameters(statement, askParameters ? AskParameterFn(PromptParameterValue) : noPrompt))
            return false;
        QVariantMap values;
        // The map is keyed by name, so if a name occurs twice in params, the later value is the
        // one sent.
        for (const SqlParam& p : statement.params)
            values.insert(p.name, p.value);
        ADODataSetServer->setStatement(statement.sql, values);
    } else {
        ADODataSetServer->setTable(row_.ServerData.trimmed());
    }
    ADODataSetServer->Open();
    return true;
}

// ---------------------------------------------------------------------------
// Loading one exchange
// ---------------------------------------------------------------------------

void TFormDataExchangeForClient::closeSides()
{
    ADODataSetServer->Close();
    ADODataSetClient->Close();
    // Removes the master link as well, so the next exchange does not open its client data filtered
    // by the previous one's master.
    ADODataSetClient->setMasterSource(nullptr);
    ADODataSetClient->setMasterFields(QString());
    // A new load gets a new login attempt; otherwise one refusal would block the exchanges loaded
    // after it.
    userCheckFailed_ = false;
}

bool TFormDataExchangeForClient::openSides()
{
    // The server side: a new connection to the row's server each time.
    if (row_.HasServerSide()) {
        if (!OpenServerSession(row_.ServerIP, row_.Port())) {
            // A refusal returns true with both sides closed and no map set, and checkBeforeRun
            // later stops the run. False is kept for a side that was not opened, such as after a
            // cancelled parameter.
            userCheckFailed_ = true;
            return true;
        }
        if (!OpenServerData(true))
            return false;
    }
    if (!row_.Client.IsEmpty() &&
        !OpenExchangeSide(*ADODataSetClient, *clientConnection_, row_.Client, LibraryConnectionString(),
                          PromptParameterValue))
        return false;
    // The cast gives both branches the common type TDataSet, which the conditional needs. With
    // direction 2 the client is the target and the server the source; with 1 it is the reverse.
    TDataSet& target = row_.ToClient() ? static_cast<TDataSet&>(*ADODataSetClient) : *ADODataSetServer;
    TDataSet& source = row_.ToClient() ? static_cast<TDataSet&>(*ADODataSetServer) : *ADODataSetClient;
    // The map is built from the target's fields, so it needs an open target; a closed source only
    // leaves the list of source fields empty.
    if (!target.Active())
        return true;
    const QStringList sourceFields = source.Active() ? source.FieldNames() : QStringList();
    setMap(BuildFieldMap(target.FieldNames(), sourceFields, RemoteMapView(row_)), sourceFields, source.Active());
    return true;
}

// ---------------------------------------------------------------------------
// Sides and direction
// ---------------------------------------------------------------------------

void TFormDataExchangeForClient::chooseSide(bool server)
{
    // Set before the dialog opens, because the dialog reads it to know which side it edits.
    SelDataForServer = server;
    // The dialog writes the side (and clears the map only when the side
    // changed); afterwards the exchange is loaded again, whatever happened.
    struct Reload {
        TFormDataExchangeForClient* form;
        // Being a destructor, this also runs when the dialog ends with an exception. Keep comes
        // first, so the reload starts from the row as the dialog left it.
        ~Reload()
        {
            form->rows_.Keep();
            form->reloadAfterSideChoice();
        }
    } reload{this};
    ShowReleasedModal(DlgSelDataForClient, this);
}

void TFormDataExchangeForClient::DBRadioGroupUpdateTypeClick()
{
    if (!HasExchange())
        return;
    // Anything but 2, including the -1 of a group with no checked button, counts as 1.
    const int direction = DBRadioGroupUpdateType->checkedId() == 2 ? 2 : 1;
    if (direction == row_.UpdateServer)
        return;
    // The map is stored by side, so it reads back the same under the other direction.
    if (SidesOpen())
        ButtonSaveClick();
    // Follows the saving of the map, since the map on screen was built for the old direction;
    // reversing the order would save it with source and target swapped.
    store_->SaveDirection(row_, direction);
    rows_.Keep();
    ComboBoxDataExchangeCaptionChange();
}

// ---------------------------------------------------------------------------
// Saving and running
// ---------------------------------------------------------------------------

void TFormDataExchangeForClient::storeMap(const StoredFieldMap& stored)
{
    // Works on a copy, so row_ keeps its old values if SaveMap throws.
    RemoteExchangeRow saved = row_;
    saved.Append = switches_.Append;
    saved.SameSkip = switches_.SameSkip;
    saved.ServerSide = switches_.ServerSide;
    StoreRemoteFieldMap(saved, stored);
    store_->SaveMap(saved);
    row_ = saved;
    rows_.Keep();
}

bool TFormDataExchangeForClient::checkBeforeRun()
{
    // Stops without a message, because the one who set the flag has already shown it.
    if (userCheckFailed_)
        return false;
    // Without a server session the run reports the side that is not open.
    if (!SocketConnection->Connected())
        return true;
    // Logs in again on the open session just before the run, so a login refused since loading is
    // noticed before rows are sent.
    if (CheckServerUser())
        return true;
    userCheckFailed_ = true;
    MessageBox(ServerUserCheckFailedMessage(), ServerUserCheckFailedCaption(), MB_OK);
    return false;
}

int TFormDataExchangeForClient::sourceRowCount()
{
    return row_.ToClient() ? ADODataSetServer->RecordCount() : ADODataSetClient->RecordCount();
}

void TFormDataExchangeForClient::runLoaded(const ExchangeProgressFn& progress)
{
    // The options come from row_, so a switch changed in the window counts only after storeMap has
    // copied it there.
    const ExchangeRunOptions options{row_.Append, row_.SameSkip};
    if (row_.ToClient()) {
        // "实表访问": the client is read through a server-side cursor in key mode.
        ADODataSetClient->CursorLocation = !row_.Append && row_.ServerSide ? clUseServer : clUseClient;
        RunExchangeRows(*ADODataSetServer, *ADODataSetClient, FieldMap(), options, progress);
        return;
    }
    try {
        RunExchangeRows(*ADODataSetClient, *ADODataSetServer, FieldMap(), options, progress);
    } catch (...) {
        // The rows the server took stay; they are shown as it stored them.
        GuardedCall([this] { refreshServerIdentities(); });
        // Passes on the error that ended the run, so the caller does not take a partial run for a
        // finished one.
        throw;
    }
    refreshServerIdentities();
}

void TFormDataExchangeForClient::refreshServerIdentities()
{
    // Each row the server took comes back with its identity value; a row
    // that came back without one is read again with the whole table.
    if (!ADODataSetServer->Active())
        return;
    TField* identity = nullptr;
    // Stops at the first auto-increment field; without one there is nothing to refresh.
    for (int i = 0; i < ADODataSetServer->FieldCount() && !identity; ++i)
        if (ADODataSetServer->Fields[i]->DataType() == ftAutoInc)
            identity = ADODataSetServer->Fields[i];
    if (!identity)
        return;
    const int col = identity->Index();
    for (int r = 0; r < ADODataSetServer->rowCount(); ++r) {
        const QVariant v = ADODataSetServer->valueAt(r, col);
        // One missing value is enough: if row 3 of 10 has none, the whole set is reopened once and
        // the loop ends, since its row numbers no longer apply.
        if (!v.isValid() || v.isNull()) {
            ADODataSetServer->Close();
            ADODataSetServer->Open();
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The progress strip
// ---------------------------------------------------------------------------

bool RunRemoteExchangeGroupInStrip(QWidget* owner, const QString& group)
{
    ExchangeStripRun run;
    run.allowed = SystemInfo.UserAutoExchangeClient;
    run.denied = QStringLiteral("当前用户没有执行远程数据交换的权限。");
    run.table = QStringLiteral("DataExchangeForClient");
    // Refuses a strip while a window exists, as both would share the one global pointer.
    run.busy = FormDataExchangeForClient != nullptr;
    run.create = [](QWidget* o) -> ExchangeFormBase* {
        // The global is assigned after the constructor returns, so it stays null if the
        // constructor throws.
        return FormDataExchangeForClient = new TFormDataExchangeForClient(o);
    };
    return RunExchangeGroupInStrip(owner, group, run);
}
