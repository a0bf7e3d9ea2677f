// The data library of the main window: opening (connection files, security
// modes, login prompt, system tables, login, system data sets, caption),
// creating, closing and compacting, and the system-table upgrade.
#include "core/main_window.h"
#include "platform/script/script_engine.h"

#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/connection_file.h"
#include "core/data_module.h"
#include "core/form_login_info.h"
#include "core/library_files.h"
#include "core/progress_window.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/text/text.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const char* const kLibraryFilter = "信息库(*.Qel)|*.Qel|所有文件(*.*)|*.*";
// How long the opening waits for another user's change before it updates the
// system tables.
constexpr int kSchemaUpdateWaitMs = 30000;
const QString kUserId = QStringLiteral("User ID");

TDataMdl& dataModule()
{
    if (!DataMdl)
        throw EDatabaseError(QStringLiteral("The data module does not exist; no library can be opened"));
    return *DataMdl;
}

// The file of the open Jet-provider library, empty when none is open or the
// library is on a server.
QString openLibraryFile()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return QString();
    return DataMdl->ADOConnection->jetFilePath();
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb;
}

// The login dialog of a connection whose user name is not stored: asks user
// name and password through the dialog service and keeps them, for this run
// only, in the connection in use (SystemInfo.ConnectionString), so the other
// connections of the library can reach it too.
bool askServerLogin(TADOConnection* connection, QString& user, QString& password)
{
    if (!InputQuery(QStringLiteral("数据库登录"), QStringLiteral("用户名:"), user) ||
        !InputQuery(QStringLiteral("数据库登录"), QStringLiteral("密码:"), password, true))
        return false;
    connection->setPropertyValue(kUserId, user);
    connection->setPropertyValue(QStringLiteral("Password"), password);
    SystemInfo.ConnectionString = connection->ConnectionString();
    return true;
}

void resetLogSwitches()
{
    SystemInfo.LoginOut = SystemInfo.NodeOption = SystemInfo.InfoEdit = false;
    SystemInfo.IRDOption = SystemInfo.SQLAccount = SystemInfo.SQLWnd = false;
}

} // namespace

// ---------------------------------------------------------------------------
// OpenLib
// ---------------------------------------------------------------------------
void TMainForm::OpenLib(const QString& path)
{
    TDataMdl& dm = dataModule();
    // Opening over an open library leaves it: its changes are counted first.
    RecordLibraryChanges();
    try {
        // A relative path is taken from the executable's folder.
        const QString p = ResolveAgainst(ExecutableFolder(), path);
        SystemInfo.LibPath = SystemInfo.LibPath.isEmpty() ? p : ResolveAgainst(ExecutableFolder(), SystemInfo.LibPath);
        // A library file of its own has no kept server connection (an
        // ".mdb" neither: a string kept from an earlier connection-file
        // library would open that library instead).
        const QString kind = LastThreeUpper(p);
        if (kind == QLatin1String("QEL") || kind == QLatin1String("MDB"))
            SystemInfo.ConnectionString.clear();
        if (LastThreeUpper(SystemInfo.LibPath) != QLatin1String("DCN")) {
            // A connection file beside the library is opened in its place.
            const QString sibling = SiblingConnectionFile(SystemInfo.LibPath);
            if (QFileInfo::exists(sibling)) {
                SystemInfo.LibPath = sibling;
                SystemInfo.DcnFile = sibling;
                SystemInfo.ConnectionString =
                    ConnectionStringFromFile(sibling, ConnectionKeyName(p), DefaultJetConnectionString(p));
            } else {
                SystemInfo.DcnFile.clear();
            }
        } else {
            // A connection file names the connection; without one the user is asked.
            SystemInfo.DcnFile = p;
            SystemInfo.ConnectionString = ConnectionStringFromFile(p, ConnectionKeyName(p));
            if (SystemInfo.ConnectionString.trimmed().isEmpty()) {
                ShowFormLoginInfo(this);
                // Closed without a connection: nothing to open.
                if (SystemInfo.ConnectionString.trimmed().isEmpty())
                    Abort();
            }
        }

        // The library's connection, the embedded engine's when none is named.
        TADOConnection* connection = dm.ADOConnection;
        connection->Close();
        connection->setConnectionString(SystemInfo.ConnectionString.isEmpty() ? DefaultJetConnectionString(p)
                                                                               : SystemInfo.ConnectionString);
        // A user name that is not stored is asked when the connection opens.
        connection->LoginPrompt = false;
        connection->OnLogin = nullptr;
        if (::ConnectionString(connection->ConnectionString()).contains(kUserId) &&
            connection->PropertyValue(kUserId).isEmpty()) {
            connection->LoginPrompt = true;
            connection->setPropertyValue(kUserId, QStringLiteral("(User ID)"));
            connection->OnLogin = askServerLogin;
        }
        // After the opening the prompt is off again, whatever happened.
        try {
            connection->Open();
        } catch (...) {
            connection->LoginPrompt = false;
            connection->OnLogin = nullptr;
            throw;
        }
        connection->LoginPrompt = false;
        connection->OnLogin = nullptr;

        // Missing system tables and columns are added.
        UpdateLib();
        // The login (the options window, which would skip it, does not exist
        // yet). A client cache opened as a library logs in like any other;
        // the login's own switch to the cache happens inside LoginOption.
        LoginOption();
        // The system data sets open.
        dm.TableTemplate->setTableName(QStringLiteral("Template"));
        for (TDataSet* ds : {static_cast<TDataSet*>(dm.TableTemplate), static_cast<TDataSet*>(dm.TableInputType),
                             static_cast<TDataSet*>(dm.TableQRep), static_cast<TDataSet*>(dm.TableDecision),
                             static_cast<TDataSet*>(dm.TableSQLRecCV)})
            ds->Open();
        // Caption and title; a library that can only be read says so.
        const QString sysName = ReadSysOption(QStringLiteral("SysName")).toString();
        setWindowTitle((sysName.isEmpty() ? BaseNameToFirstDot(SystemInfo.LibPath) : sysName) +
                       (connection->ReadOnly() ? QStringLiteral("（只读）") : QString()));
        SetApplicationTitle(windowTitle());
        // Only a server library has a connection to set; the data pages show.
        MenuFileSetServer->setVisible(!SystemInfo.ConnectionString.isEmpty());
        PageControlPaD->show();
    } catch (...) {
        enterClosedStateAfterFailure();
        throw;
    }
}

void TMainForm::enterClosedStateAfterFailure()
{
    if (DataMdl) {
        try {
            DataMdl->CloseAll();
        } catch (...) {
            // Closing what failed to open reports nothing more.
        }
    }
    TreeTemplate->clear();
    SystemInfo.LibPath.clear();
    SystemInfo.BackgroundURL.clear();
    resetLogSwitches();
    SetMainMenusEnabled(false);
    PageControlPaD->hide();
    setWindowTitle(QStringLiteral("Qelor"));
    SetApplicationTitle(windowTitle());
    clearStatusBar();
}

// ---------------------------------------------------------------------------
// System tables
// ---------------------------------------------------------------------------
void TMainForm::UpdateLib()
{
    TADOConnection& connection = *dataModule().ADOConnection;
    ConnectionSchemaTarget target(connection);
    // Checked first without writing: an up-to-date library is only read, so
    // it opens while another user writes, and opens when it is read-only.
    // The check reads the options row through the window's own reader,
    // which keeps it for the reads that follow the opening.
    UpdateLibOptions checkOptions;
    checkOptions.readOptions = [this](const QStringList& columns) { return ReadSysOptions(columns); };
    if (!LibraryNeedsUpdate(target, checkOptions))
        return;
    if (connection.ReadOnly())
        throw EDatabaseError(QStringLiteral("信息库“%1”是只读的，但它的系统表需要更新，因此不能打开。"
                                            "请去掉信息库文件（及其文件夹）的只读属性后再打开。")
                                 .arg(QDir::toNativeSeparators(connection.jetFilePath())));

    // The whole upgrade is one transaction on the library's own connection:
    // whatever fails, the library keeps the tables it had. Its write lock may
    // have to wait for another user's change; the wait is shown.
    std::unique_ptr<ProgressWindow> waitWindow;
    const auto waiting = [&](int elapsedMs) {
        if (elapsedMs < 500)
            return;
        const QString text = QStringLiteral("其它用户正在修改信息库，正在等待其完成后更新系统表……（已等待%1秒，最长%2秒）")
                                 .arg(elapsedMs / 1000)
                                 .arg(kSchemaUpdateWaitMs / 1000);
        if (!waitWindow) {
            waitWindow = std::make_unique<ProgressWindow>(this, QStringLiteral("打开信息库"), text);
            waitWindow->showNow();
        } else if (waitWindow->text() != text) {
            waitWindow->setText(text);
        }
        if (StatusBar)
            StatusBar->showMessage(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        connection.BeginTransWaiting(kSchemaUpdateWaitMs, waiting);
    } catch (const EDatabaseBusy&) {
        if (StatusBar)
            StatusBar->clearMessage();
        throw EDatabaseError(QStringLiteral("其它用户一直在修改信息库，等待%1秒后仍不能更新它的系统表，请稍后再打开。")
                                 .arg(kSchemaUpdateWaitMs / 1000));
    }
    waitWindow.reset();
    if (StatusBar)
        StatusBar->clearMessage();
    try {
        SchemaTransaction tx(target);
        UpdateLibrary(target);
        tx.commit();
        connection.CommitTrans();
    } catch (...) {
        try {
            connection.RollbackTrans();
        } catch (...) {
        }
        throw;
    }
}

QString TMainForm::FromEToC(const TField* field) const
{
    ColumnInfo c;
    c.name = field->FieldName();
    c.kind = FieldKindOf(field->DataType());
    c.size = field->Size();
    if (c.kind == FieldKind::Text || c.kind == FieldKind::FixedWideText)
        c.dataSize = c.size + 1;
    return ::FromEToC(c);
}

void TMainForm::FilterTableNames(QStringList& names) const
{
    const SqlBackend backend = DataMdl && DataMdl->ADOConnection->Connected()
        ? BackendOfConnection(*DataMdl->ADOConnection)
        : SqlBackend::SQLite;
    ::FilterTableNames(names, backend);
}

// ---------------------------------------------------------------------------
// The library's change counter
// ---------------------------------------------------------------------------
void TMainForm::AdvanceLibraryChangeCounter()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return;
    // A client cache's counter names the state of the server it copies;
    // raising it would keep the next login from rebuilding the copy.
    if (DataMdl->ADOConnection->jetFilePath().endsWith(QLatin1String(".clt"), Qt::CaseInsensitive))
        return;
    TransactionGuard tx(*DataMdl->ADOConnection);
    TADOQuery* q = DataMdl->ADOQueryTemp;
    q->Close();
    q->SQL.setText(QStringLiteral("UPDATE SysOptions SET UpdateID = UpdateID+1 WHERE UpdateID is not null"));
    q->ExecSQL();
    q->SQL.setText(QStringLiteral("UPDATE SysOptions SET UpdateID = 1 where UpdateID is null"));
    q->ExecSQL();
    tx.commit();
}

void TMainForm::RecordLibraryChanges()
{
    if (!SystemInfo.LibModified)
        return;
    // The flag belongs to the library being left, whatever becomes of its counter.
    SystemInfo.LibModified = false;
    GuardedCall([this] { AdvanceLibraryChangeCounter(); });
}

QVariant TMainForm::ReadSysOption(const QString& column)
{
    return ReadSysOptions({column}).value(column);
}

QMap<QString, QVariant> TMainForm::ReadSysOptions(const QStringList& columns)
{
    return ReadSysOptionsRow(columns).values;
}

MainFrame::SysOptionsValues TMainForm::ReadSysOptionsRow(const QStringList& columns)
{
    // Columns that are missing or null are left out: value() reads them null.
    SysOptionsValues out;
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return out;
    const auto pick = [&](const SysOptionsRow& row) {
        out.hasRow = row.hasRow;
        for (const QString& column : columns) {
            const QString folded = column.toCaseFolded();
            if (auto it = row.values.constFind(folded); it != row.values.constEnd())
                out.values.insert(column, it.value());
            if (!row.columns.contains(folded))
                out.lacking << column;
        }
    };
    TADOConnection* connection = DataMdl->ADOConnection;
    // The row read last time serves while the library's data is as it was
    // then; the stamp is taken before the read, so a change during it counts.
    const std::optional<std::array<qint64, 4>> stamp = connection->ChangeStamp();
    if (!stamp || !sysOptionsRow_ || sysOptionsRow_->connection.data() != connection || sysOptionsRow_->stamp != *stamp) {
        sysOptionsRow_.reset();
        TADOQuery q;
        q.setConnection(connection);
        q.SQL.setText(QStringLiteral("SELECT * FROM [SysOptions]"));
        q.Open();
        SysOptionsRow row;
        row.connection = connection;
        row.hasRow = !q.IsEmpty();
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TField* f = q.Fields[i];
            const QString folded = f->FieldName().toCaseFolded();
            row.columns.insert(folded);
            if (row.hasRow && !f->IsNull())
                row.values.insert(folded, f->AsVariant());
        }
        if (!stamp) {
            pick(row);
            return out;
        }
        row.stamp = *stamp;
        sysOptionsRow_ = std::move(row);
        if (sysOptionsWatched_.data() != connection) {
            sysOptionsWatched_ = connection;
            connect(connection, &TADOConnection::connectedChanged, this, [this] { sysOptionsRow_.reset(); });
        }
    }
    pick(*sysOptionsRow_);
    return out;
}

void TMainForm::AppendLog(const QString& operation)
{
    if (DataMdl)
        DataMdl->AppendLog(operation, QString(), QString());
}

// ---------------------------------------------------------------------------
// The library template
// ---------------------------------------------------------------------------
void TMainForm::ExtractRes(const QString& resourceType, int resourceId, const QString& fileName)
{
    if (SameText(resourceType, QStringLiteral("SYSDATA")) && resourceId == 101) {
        CreateEmptyLibrary(fileName);  // a new file renamed over any old one
        return;
    }
    throw EInOutError(QStringLiteral("Resource %1 %2 not found").arg(resourceType).arg(resourceId));
}

// ---------------------------------------------------------------------------
// Menu commands
// ---------------------------------------------------------------------------
void TMainForm::MenuFileNewLibClick()
{
    const QString name =
        AskNewFileName(QStringLiteral("新建信息库"), QString::fromUtf8(kLibraryFilter), QStringLiteral(".Qel"));
    if (name.isEmpty())
        return;
    if (MenuFileImageIndex != -1)
        ToolButtonTreeTranMenuClick();
    // An empty template written over a library in use would destroy it under
    // its users (this program included).
    if (QFileInfo::exists(name) && (sameFile(name, openLibraryFile()) || IsLibraryInUse(name))) {
        MessageBox(QStringLiteral("信息库“%1”正在使用，不能用新信息库替换它！").arg(name), QStringLiteral("新建信息库"),
                   MB_OK | MB_ICONWARNING);
        return;
    }
    ExtractRes(QStringLiteral("SYSDATA"), 101, name);
    SystemInfo.LibPath = name;
    OpenLib(name);
    AfterLibraryOpened(false);
}

void TMainForm::MenuFileOpenLibClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("打开信息库");
    request.initialDir = FileDialogFolder();
    request.filter = QString::fromUtf8(kLibraryFilter);
    request.fileName = lastOpenLibName_;
    if (!Dialogs().openFile(request) || request.fileName.trimmed().isEmpty())
        return;
    lastOpenLibName_ = request.fileName;
    MenuFileCloseLibClick();
    QString name = ResolveAgainst(request.initialDir, request.fileName);
    if (!FileNameHasDot(name))
        name += QStringLiteral(".Qel");
    SystemInfo.LibPath = name;
    OpenLib(name);
    AfterLibraryOpened(true);
}

void TMainForm::clearStatusBar()
{
    // Nothing of a closed library stays in the status bar: its last note and its user.
    if (!StatusBar)
        return;
    StatusBar->clearMessage();
    if (auto* user = StatusBar->findChild<QLabel*>(QStringLiteral("StatusBarPanel1")))
        user->clear();
}

void TMainForm::MenuFileCloseLibClick()
{
    // A tree shown as menus turns back into the tree; the library's changes are
    // counted and its panels and tool-bar bands hide.
    if (MenuFileImageIndex != -1)
        ToolButtonTreeTranMenuClick();
    RecordLibraryChanges();
    Panel1->hide();
    Panel7->hide();
    if (WebPanes->CoolBarBandVisible(0))
        WebPanes->SetCoolBarBandVisible(0, false);
    // The web band belongs to the node that was open.
    if (WebPanes->CoolBarBandVisible(1))
        WebPanes->SetCoolBarBandVisible(1, false);
    // The tree's table closes and the exit is logged.
    if (DataMdl)
        DataMdl->TableTemplate->Close();
    if (SystemInfo.LoginOut && !SystemInfo.LibPath.isEmpty()) {
        // A log row that cannot be written is reported; the library still closes.
        GuardedCall([this] { AppendLog(QStringLiteral("系统退出")); });
    }
    // The auto tasks' scripts and thread, the command panel and the external
    // programs stop with the library.
    if (DataMdl && DataMdl->Script)
        DataMdl->Script->Stop();
    FreeAutoHintThread();
    Panels->FreeCommandPanel();
    Rules->FreeAutoExes();
    // Every data set and connection of the data module closes.
    if (DataMdl)
        DataMdl->CloseAll();
    // The window returns to its state without a library.
    TreeTemplate->clear();
    SystemInfo.LibPath.clear();
    SetMainMenusEnabled(false);
    SystemInfo.BackgroundURL.clear();
    PageControlPaD->hide();
    setWindowTitle(QStringLiteral("Qelor"));
    SetApplicationTitle(windowTitle());
    clearStatusBar();
}

void TMainForm::reopenAfterCompaction(const QString& libPath, bool turnBackMenus)
{
    SystemInfo.LibPath = libPath;
    OpenLib(libPath);
    AppendAutoExchMenu();
    IniMainForm();
    if (turnBackMenus && MenuFileImageIndex != -1)
        ToolButtonTreeTranMenuClick();
    SetMainMenusEnabled(true);
}

void TMainForm::MenuDataZipClick()
{
    const QString caption = QStringLiteral("压缩信息库");
    if (SystemInfo.LibPath.isEmpty())
        return;
    // Only a library file can be compacted; a server library is left open.
    const QString file = openLibraryFile();
    if (file.isEmpty()) {
        MessageBox(QStringLiteral("当前信息库不是本地信息库文件，不能压缩！"), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The library closes before its file is compacted.
    Panels->FreeCommandPanel();
    const QString libPath = SystemInfo.LibPath;
    MenuFileCloseLibClick();
    DataMdl->CloseAll();
    // The compaction checks under its exclusive lock whether another
    // process has the library open; the library is opened again either way.
    CompactionReport report;
    if (CompactLibraryFile(file, &report)) {
        reopenAfterCompaction(libPath, false);
        return;
    }
    if (report.inUse) {
        QString text = QStringLiteral("其它用户正在使用当前系统，不能压缩！");
        if (!report.otherUsers.isEmpty())
            text += QStringLiteral("\n\n正在使用信息库的计算机（用户）：") + DescribeLibraryUsers(report.otherUsers);
        MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
        reopenAfterCompaction(libPath, true);
        return;
    }
    // A failed compaction leaves the file as it was; it is reported and the
    // library opened again.
    MessageBox(QStringLiteral("信息库压缩失败:\n\n%1").arg(report.error), caption, MB_OK | MB_ICONERROR);
    reopenAfterCompaction(libPath, false);
}

// ---------------------------------------------------------------------------
// The connection test of the connection settings window
// ---------------------------------------------------------------------------
void OpenTestConnection(const QString& connectionString, bool force)
{
    if (!DataMdl)
        return;
    TADOConnection* other = DataMdl->ADOConnectionOther;
    if (!force && other->Connected())
        return;
    other->Close();
    other->setConnectionString(connectionString);
    // The test connects in the background: a host that does not answer
    // never freezes the window. Later users of the connection wait for it.
    const TConnectOption saved = other->ConnectOptions;
    other->ConnectOptions = coAsyncConnect;
    QCoreApplication::processEvents();
    try {
        other->Open();
    } catch (...) {
        other->ConnectOptions = saved;
        throw;
    }
    other->ConnectOptions = saved;
}
