/*
 * Lets the user pick one side of a remote exchange, a table or an SQL statement, and stores it in
 * the exchange window's current row. One dialog serves both sides: ForServer() decides which group
 * is visible and which write, list and preview path the handlers take. Picking a table or applying
 * a statement first saves the side through the window's store and then opens the saved row in one
 * of the window's data sets, which the grid shows. The row, the socket and the data sets belong to
 * the window, so handlers check form_ before using them.
 */
#include "exchange/dlg_sel_data_for_client.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/grid/dataset_grid_model.h"
#include "dataview/node_settings_ui.h"
#include "exchange/dlg_sel_data.h"
#include "exchange/exchange_form_parts.h"
#include "exchange/form_data_exchange_for_client.h"
#include "exchange/remote_exchange.h"
#include "exchange/remote_protocol.h"
#include "platform/db/ado.h"
#include "platform/grid/db_grid_eh.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

// Set back to null by the destructor when it still points at the dialog being destroyed.
TDlgSelDataForClient* DlgSelDataForClient = nullptr;

namespace {
// Picking this entry clears the whole side. It is recognised by its text, so it must equal the
// entry LibrarySideTables adds for the client side.
const QString kNoData = QStringLiteral("(无)");
}

// An owner of another type leaves form_ null; the dialog still builds, but its handlers then have
// no row to work on.
TDlgSelDataForClient::TDlgSelDataForClient(QWidget* owner)
    : QDialog(owner), form_(qobject_cast<TFormDataExchangeForClient*>(owner))
{
    setObjectName(QStringLiteral("DlgSelDataForClient"));
    setWindowTitle(QStringLiteral("设置连接及数据源"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(this);

    GroupBoxServerSet = Named(new QGroupBox(QStringLiteral("服务器端设置"), this), "GroupBoxServerSet");
    auto* server = new QGridLayout(GroupBoxServerSet);
    server->addWidget(new QLabel(QStringLiteral("服务器端IP|域名|机器名称:"), GroupBoxServerSet), 0, 0);
    EditServerIP = Named(new QLineEdit(GroupBoxServerSet), "EditServerIP");
    server->addWidget(EditServerIP, 0, 1);
    server->addWidget(new QLabel(QStringLiteral("端口:"), GroupBoxServerSet), 0, 2);
    EditServerPort = Named(new QLineEdit(GroupBoxServerSet), "EditServerPort");
    EditServerPort->setMaximumWidth(80);
    server->addWidget(EditServerPort, 0, 3);
    layout->addWidget(GroupBoxServerSet);

    GroupBoxClientSet = Named(new QGroupBox(QStringLiteral("客户端设置"), this), "GroupBoxClientSet");
    auto* client = new QVBoxLayout(GroupBoxClientSet);
    QGroupBox* sourceBox = AddDataSourceRadios(GroupBoxClientSet, RadioGroupDataSoursc, RadioInside, RadioOutside);
    client->addWidget(sourceBox);
    // "..." stays without action: another database is not chosen here.
    AddDestinationRow(GroupBoxClientSet, client, QStringLiteral("外部数据源："), QStringLiteral("..."), Editdestination,
                      ButtonSelectLib, true);
    ButtonSelectLib->setEnabled(false);
    layout->addWidget(GroupBoxClientSet);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("数据表名称："), this), 0, 0);
    ComboBoxSelTable = Named(new DropDownComboBox(this), "ComboBoxSelTable");
    grid->addWidget(ComboBoxSelTable, 0, 1);
    CheckBoxUseSQL = Named(new QCheckBox(QStringLiteral("查询语句(SQL)："), this), "CheckBoxUseSQL");
    grid->addWidget(CheckBoxUseSQL, 1, 0, Qt::AlignTop);
    MemoSQL = Named(new QPlainTextEdit(this), "MemoSQL");
    MemoSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Matches the unchecked box; SwitchSideToStatement enables the memo once a statement is
    // wanted.
    MemoSQL->setEnabled(false);
    MemoSQL->setMaximumHeight(90);
    grid->addWidget(MemoSQL, 1, 1);
    layout->addLayout(grid);
    const SideDialogPreview preview = AddSideDialogPreview(this, layout);
    DBGridData = preview.grid;
    model_ = preview.model;
    ButtonAppSQL = preview.apply;
    OKBtn = preview.ok;
    resize(620, 520);

    // editingFinished comes on Enter as well as on loss of focus, so it can arrive twice for one
    // entry; connectTyped(false) returns early when the session already fits.
    connect(EditServerIP, &QLineEdit::editingFinished, this, [this] { GuardedCall([this] { EditServerIPExit(); }); });
    connect(EditServerPort, &QLineEdit::editingFinished, this,
            [this] { GuardedCall([this] { EditServerPortExit(); }); });
    // idClicked reports user clicks only. Code that checks a radio itself, as FormCreate does, has
    // to call RadioGroupDataSourscClick afterwards.
    connect(RadioGroupDataSoursc, &QButtonGroup::idClicked, this,
            [this] { GuardedCall([this] { RadioGroupDataSourscClick(); }); });
    ComboBoxSelTable->OnDropDown = [this] { ComboBoxSelTableDropDown(); };
    // activated also comes when the entry already selected is picked again, which writes the side
    // and reloads the preview once more.
    connect(ComboBoxSelTable, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (filling_)
            return;
        // ComboBoxSelTableClick takes no index but reads the current entry, so that has to be the
        // picked one first.
        ComboBoxSelTable->setCurrentIndex(index);
        GuardedCall([this] { ComboBoxSelTableClick(); });
    });
    connect(CheckBoxUseSQL, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBoxUseSQLClick(); }); });
    OnClick(ButtonAppSQL, this, &TDlgSelDataForClient::ButtonAppSQLClick);
    OnClick(OKBtn, this, &TDlgSelDataForClient::OKBtnClick);
    // Must stay last: it fills the edits and, for the client side, the table list, so every
    // control has to exist by now.
    FormCreate();
}

TDlgSelDataForClient::~TDlgSelDataForClient()
{
    if (DlgSelDataForClient == this)
        DlgSelDataForClient = nullptr;
}

// Without an exchange window the dialog counts as the server side, so a true result does not prove
// that form_ is set.
bool TDlgSelDataForClient::ForServer() const { return !form_ || form_->SelDataForServer; }

int TDlgSelDataForClient::DataSourceIndex() const { return RadioGroupDataSoursc->checkedId(); }

// ---------------------------------------------------------------------------

void TDlgSelDataForClient::FormCreate()
{
    const RemoteExchangeRow* row = form_ ? form_->CurrentRow() : nullptr;
    // Done before the row is checked, so the right group shows even when no exchange is selected.
    GroupBoxServerSet->setVisible(ForServer());
    GroupBoxClientSet->setVisible(!ForServer());
    if (!row)
        return;
    // The server side gets only host and port here. Its table list needs a session and is fetched
    // when the list drops down.
    if (ForServer()) {
        EditServerIP->setText(row->ServerIP);
        // A null port appears as an empty edit, which typedPortValue turns back into null, so
        // opening and confirming the dialog does not fix a port number in the row.
        EditServerPort->setText(row->ServerPort.isNull() ? QString() : QString::number(row->ServerPort.toInt()));
        return;
    }
    (row->Client.Connection.isEmpty() ? RadioInside : RadioOutside)->setChecked(true);
    Editdestination->setText(MaskedConnectionString(row->Client.Connection));
    RadioGroupDataSourscClick();
}

void TDlgSelDataForClient::FormShow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const RemoteExchangeRow* row = form_ ? form_->CurrentRow() : nullptr;
    if (!row)
        return;
    // With host or port empty the general caption stays and a stored statement is not loaded; the
    // box remains unchecked, and OKBtnClick then keeps the row's data together with its kind.
    if (ForServer() && (EditServerIP->text().isEmpty() || EditServerPort->text().isEmpty()))
        return;
    // The client side shows its own caption and stored statement as well.
    const bool statement = ForServer() ? row->ServerStatement() : row->Client.IsStatement();
    setWindowTitle(ForServer() ? QStringLiteral("设置连接及数据源-源数据") : QStringLiteral("设置连接及数据源-目标数据"));
    if (statement) {
        MemoSQL->setPlainText(ForServer() ? row->ServerData : row->Client.Data);
        CheckBoxUseSQL->setChecked(true);
        // setChecked does not emit clicked, so the switch to the memo is made by hand.
        CheckBoxUseSQLClick();
    }
}

void TDlgSelDataForClient::FormClose()
{
    // The data set belongs to the exchange window; the dialog only detaches from it and does not
    // close it.
    model_->setDataSet(nullptr);
}

// ---------------------------------------------------------------------------
// The server
// ---------------------------------------------------------------------------

int TDlgSelDataForClient::typedPort() const
{
    // " 8080 " gives 8080; "abc" fails the conversion; "0" and "70000" convert but are refused by
    // the range check; 65535 is the highest port accepted.
    const QString text = EditServerPort->text().trimmed();
    if (text.isEmpty())
        return remote::kDefaultPort;
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的整数。").arg(text));
    if (port <= 0 || port > 65535)
        throw EConvertError(QStringLiteral("端口“%1”不在1到65535之间。").arg(text));
    return port;
}

QVariant TDlgSelDataForClient::typedPortValue() const
{
    // Null rather than the default number is stored for an empty edit; code that needs an actual
    // port calls typedPort instead.
    if (EditServerPort->text().trimmed().isEmpty())
        return QVariant();
    return typedPort();
}

void TDlgSelDataForClient::connectTyped(bool force)
{
    // Callers must have checked form_. An empty host is no error here: the user may still be
    // filling in the edits.
    const QString host = EditServerIP->text().trimmed();
    if (host.isEmpty())
        return;
    const int port = typedPort();
    RemoteExchangeClient& socket = *form_->SocketConnection;
    // The open session is reused only if it is logged in and both port and host match. Host names
    // ignore case, so "Server1" and "SERVER1" are the same server. `force` skips this test.
    if (!force && socket.Connected() && socket.LoggedIn() && socket.Port() == port &&
        socket.Host().compare(host, Qt::CaseInsensitive) == 0)
        return;
    // Failure ends in Abort() instead of a plain return because RadioGroupDataSourscClick asks the
    // socket for its tables right after this call.
    if (!form_->OpenServerSession(host, port))
        Abort();
}

void TDlgSelDataForClient::EditServerIPExit()
{
    if (form_ && ForServer())
        connectTyped(false);
}

void TDlgSelDataForClient::EditServerPortExit()
{
    if (!form_ || !ForServer())
        return;
    // Called only for its exceptions: connectTyped returns on an empty host before it looks at the
    // port, and a bad port would go unreported.
    typedPort();
    connectTyped(false);
}

void TDlgSelDataForClient::writeServer(const QVariant& reType, const QString& data)
{
    RemoteExchangeRow* row = form_ ? form_->CurrentRow() : nullptr;
    if (!row)
        throw EDatabaseError(QStringLiteral("没有选定数据交换。"));
    RemoteServerSide side;
    // Empty data with a null kind saves a blank side, so "(无)" removes host, port and fingerprint
    // along with the table. An empty statement has kind 1 and still keeps the host and port.
    if (!data.isEmpty() || !reType.isNull()) {
        side = {EditServerIP->text().trimmed(), typedPortValue(), reType, data, QString()};
        // The certificate accepted for this server is pinned with the row.
        const RemoteExchangeClient& socket = *form_->SocketConnection;
        // The fingerprint is taken only from a connection to the very server being saved. If the
        // socket is on host A while B is typed, it is stored empty, so A's certificate is never
        // pinned to B. typedPort() resolves an empty edit to the default port, which lets it match
        // the socket's number.
        if (socket.Connected() && socket.Host().compare(side.IP, Qt::CaseInsensitive) == 0 &&
            socket.Port() == typedPort())
            side.Fingerprint = socket.Fingerprint();
    }
    form_->Store().SaveServerSide(*row, side);
}

// ---------------------------------------------------------------------------
// The client
// ---------------------------------------------------------------------------

void TDlgSelDataForClient::writeClient(const QVariant& reType, const QString& data)
{
    RemoteExchangeRow* row = form_ ? form_->CurrentRow() : nullptr;
    if (!row)
        throw EDatabaseError(QStringLiteral("没有选定数据交换。"));
    // "系统外部" passes on the connection the row holds.
    const QString connection = DataSourceIndex() == 1 ? row->Client.Connection : QString();
    // As on the server side, null kind and empty data save a blank side, and the connection string
    // goes with it. A write under "系统内部" also saves an empty connection, after which the row no
    // longer holds its outside string.
    form_->Store().SaveClientSide(*row, data.isEmpty() && reType.isNull() ? ExchangeSide{}
                                                                          : ExchangeSide{connection, data, reType});
}

bool TDlgSelDataForClient::previewClient(bool askParameters)
{
    TADODataSet& ds = *form_->ADODataSetClient;
    // Closed first, so that an empty side leaves an empty grid instead of the rows of the previous
    // choice.
    ds.Close();
    model_->setDataSet(&ds);
    // Read back from the row, so the preview shows what writeClient has just stored rather than
    // what the controls say.
    const ExchangeSide s = form_->CurrentRow()->Client;
    if (s.IsEmpty())
        return true;
    // Answers each parameter with an empty string, so picking a table never brings up a prompt.
    const AskParameterFn noPrompt = [](const QString&) { return std::optional<QString>(QString()); };
    return OpenExchangeSide(ds, form_->ClientConnection(), s, form_->LibraryConnectionString(),
                            askParameters ? AskParameterFn(PromptParameterValue) : noPrompt);
}

// ---------------------------------------------------------------------------
// The table list, the statement and confirming
// ---------------------------------------------------------------------------

void TDlgSelDataForClient::selectTable(const QString& name)
{
    // While filling_ is set the activated handler does nothing, so changing the list from code
    // cannot write to the row.
    filling_ = true;
    SelectTableEntry(ComboBoxSelTable, name);
    filling_ = false;
}

void TDlgSelDataForClient::RadioGroupDataSourscClick()
{
    if (!form_ || !form_->CurrentRow())
        return;
    QStringList names;
    QString selected;
    if (ForServer()) {
        // Emptied before the server is asked: if connecting fails, no tables of an earlier server
        // stay on offer.
        filling_ = true;
        ComboBoxSelTable->clear();
        filling_ = false;
        RemoteExchangeClient& socket = *form_->SocketConnection;
        if (!socket.Connected() || !socket.LoggedIn())
            connectTyped(true);
        names = socket.TableNames();
        names << kNoData;
        // A server table named like a system table of this program is not offered.
        for (const QString& system : SystemTableNames())
            names.removeIf([&](const QString& n) { return n.compare(system, Qt::CaseInsensitive) == 0; });
        selected = form_->CurrentRow()->ServerData;
    } else if (DataSourceIndex() == 0) {
        // Only the display changes here; the row keeps its connection until writeClient runs.
        Editdestination->clear();
        ButtonSelectLib->setEnabled(false);
        names = LibrarySideTables(*DataMdl->ADOConnection);
        selected = form_->CurrentRow()->Client.Data;
    } else {
        // "系统外部": the row's own connection stays; nothing is listed.
        Editdestination->setText(MaskedConnectionString(form_->CurrentRow()->Client.Connection));
    }
    // The list is rebuilt and the row's stored table selected again. A stored statement matches no
    // entry, and neither does anything in the empty list of "系统外部", so the index is then -1.
    filling_ = true;
    ComboBoxSelTable->clear();
    ComboBoxSelTable->addItems(names);
    filling_ = false;
    selectTable(selected);
}

// Each opening fetches the list anew, so tables created meanwhile appear.
void TDlgSelDataForClient::ComboBoxSelTableDropDown() { RadioGroupDataSourscClick(); }

void TDlgSelDataForClient::ComboBoxSelTableClick()
{
    if (!form_ || ComboBoxSelTable->currentIndex() < 0)
        return;
    const QString name = ComboBoxSelTable->currentText();
    const bool none = name == kNoData;
    // Kind 0 marks a table and kind 1, written by the statement paths, an SQL text; "(无)" passes a
    // null kind.
    if (ForServer()) {
        if (none)
            writeServer(QVariant(), QString());
        else
            writeServer(0, name);
        model_->setDataSet(form_->ADODataSetServer);
        // The preview goes through the connection already open.
        form_->OpenServerData(false);
        return;
    }
    if (none)
        writeClient(QVariant(), QString());
    else
        writeClient(0, name);
    // A table has no parameters to ask for.
    previewClient(false);
}

void TDlgSelDataForClient::CheckBoxUseSQLClick()
{
    // The switch takes away the list's choice, which must not count as the user picking something.
    filling_ = true;
    SwitchSideToStatement(ComboBoxSelTable, MemoSQL, CheckBoxUseSQL->isChecked());
    filling_ = false;
}

void TDlgSelDataForClient::ButtonAppSQLClick()
{
    if (!form_ || !CheckBoxUseSQL->isChecked())
        return;
    if (!ForServer()) {
        // Saved before it is run, so the statement stays in the row even if a parameter prompt is
        // cancelled.
        writeClient(1, MemoSQL->toPlainText());
        previewClient(true);
        return;
    }
    writeServer(1, MemoSQL->toPlainText());
    form_->ADODataSetServer->Close();
    model_->setDataSet(form_->ADODataSetServer);
    const RemoteExchangeRow& row = *form_->CurrentRow();
    // A blank statement is stored and the preview left closed, without contacting the server.
    if (row.ServerData.trimmed().isEmpty())
        return;
    // Host and port come from the row just written, with Port() in place of the raw value, which
    // may be null.
    if (!form_->OpenServerSession(row.ServerIP, row.Port()))
        return;
    form_->OpenServerData(true);
}

void TDlgSelDataForClient::OKBtnClick()
{
    // With the box unchecked nothing is written for the client side: ComboBoxSelTableClick saved
    // its table when it was picked. The server side is written again because host or port may have
    // been edited since.
    if (form_ && form_->CurrentRow()) {
        if (CheckBoxUseSQL->isChecked()) {
            if (ForServer())
                writeServer(1, MemoSQL->toPlainText());
            else
                writeClient(1, MemoSQL->toPlainText());
        } else if (ForServer()) {
            // Without a table chosen the stored data stays (host and port as typed).
            const RemoteExchangeRow& row = *form_->CurrentRow();
            // If the list was never dropped down the index is -1. A row holding table "Orders"
            // then keeps "Orders" and its kind, while a newly typed port is saved with it. Reusing
            // ServerReType also keeps a stored statement from becoming a table name.
            const bool chosen = ComboBoxSelTable->currentIndex() >= 0;
            const QString name = chosen ? ComboBoxSelTable->currentText() : row.ServerData;
            if (chosen && name == kNoData)
                writeServer(QVariant(), QString());
            else if (!name.isEmpty())
                writeServer(chosen ? QVariant(0) : row.ServerReType, name);
        }
    }
    // Reached only after the writes: a port such as "abc" throws in writeServer, and the dialog
    // stays open with the text to correct.
    done(QDialog::Accepted);
}
