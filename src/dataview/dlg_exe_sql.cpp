/*
 * Runs typed SQL statements on the library or on an external database and shows the last query's
 * rows in a read-only grid. Choosing the source sets up the data module's ADOConnectionOther;
 * running then splits the text, binds each statement, and sends queries to the shared
 * ADOQueryOther and other commands to a local query on the same connection. The connection and the
 * shown query belong to the data module and outlive the window, so closing the window closes the
 * query. The full connection text stays in destination_, while the edit field shows a redacted
 * copy.
 */
#include "dataview/dlg_exe_sql.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "core/system_info.h"
#include "core/conn_string_editor.h"
#include "core/node_power.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "core/sql_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Reset to nullptr when the window closes or is destroyed, so it must be tested before use.
TDlgExeSQL* DlgExeSQL = nullptr;

// A line holding only GO, in any letter case, or one starting with -- ends the current statement
// and is itself dropped; semicolons do not split. The four lines "SELECT 1", "go", "-- next",
// "SELECT 2" give two statements.
QStringList SplitSqlWindowStatements(const QString& text)
{
    QStringList statements;
    QString current;
    auto flush = [&] {
        // Blank text is not kept, so separators in a row produce no empty statements.
        if (!current.trimmed().isEmpty())
            statements << current;
        current.clear();
    };
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : t.split(QLatin1Char('\n'))) {
        const QString marker = line.trimmed().toUpper();
        if (marker == QLatin1String("GO") || marker.startsWith(QLatin1String("--"))) {
            flush();
            continue;
        }
        // Line breaks inside a statement are kept, while empty lines before its first text vanish.
        if (!current.isEmpty())
            current += QLatin1Char('\n');
        current += line;
    }
    // The last statement needs no GO after it.
    flush();
    return statements;
}

QString ConnectionWithoutPassword(const QString& connectionString)
{
    ConnectionString cs(connectionString);
    // Removing an item moves up those behind it, so the walk goes from the end to keep the indexes
    // still to be visited valid.
    for (int i = cs.items().size() - 1; i >= 0; --i)
        if (ConnectionString::isSecretKey(cs.items()[i].first))
            cs.remove(cs.items()[i].first);
    return cs.text();
}

TDlgExeSQL::TDlgExeSQL(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DlgExeSQL"));
    setWindowTitle(QStringLiteral("SQL命令窗口"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The window deletes itself on closing, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);

    RadioGroupDataSoursc = new QGroupBox(QStringLiteral("数据来源"), this);
    RadioGroupDataSoursc->setObjectName(QStringLiteral("RadioGroupDataSoursc"));
    auto* radios = new QHBoxLayout(RadioGroupDataSoursc);
    RadioInternal = new QRadioButton(QStringLiteral("系统内部"), RadioGroupDataSoursc);
    RadioExternal = new QRadioButton(QStringLiteral("系统外部"), RadioGroupDataSoursc);
    // Checked before the signals are connected, so the source is not opened until the call at the
    // end of the constructor.
    RadioInternal->setChecked(true);
    radios->addWidget(RadioInternal);
    radios->addWidget(RadioExternal);
    layout->addWidget(RadioGroupDataSoursc);

    auto* dest = new QHBoxLayout;
    dest->addWidget(new QLabel(QStringLiteral("外部数据源："), this));
    Editdestination = new QLineEdit(this);
    Editdestination->setObjectName(QStringLiteral("Editdestination"));
    Editdestination->setReadOnly(true);
    dest->addWidget(Editdestination, 1);
    ButtonSelectLib = new QPushButton(QStringLiteral("..."), this);
    ButtonSelectLib->setObjectName(QStringLiteral("ButtonSelectLib"));
    dest->addWidget(ButtonSelectLib);
    layout->addLayout(dest);

    layout->addWidget(new QLabel(QStringLiteral("SQL语句："), this));
    MemoSQL = new QPlainTextEdit(this);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(MemoSQL, 1);

    layout->addWidget(new QLabel(QStringLiteral("SQL语句执行信息："), this));
    DataSourceADOQueryOther = new TDataSource(this);
    DataSourceADOQueryOther->setObjectName(QStringLiteral("DataSourceADOQueryOther"));
    // The grid shows whatever ADOQueryOther holds. Without a data module the source has no dataset
    // and the grid stays empty.
    if (DataMdl)
        DataSourceADOQueryOther->setDataSet(DataMdl->ADOQueryOther);
    DBGridSQL = new TDBGridEh(this);
    DBGridSQL->setObjectName(QStringLiteral("DBGridSQL"));
    model_ = new DataSetGridModel(this);
    model_->setDataSource(DataSourceADOQueryOther);
    model_->setReadOnly(true);
    DBGridSQL->setModel(model_);
    DBGridSQL->SetReadOnly(true);
    layout->addWidget(DBGridSQL, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonExe = new QPushButton(QStringLiteral("执行SQL语句"), this);
    ButtonExe->setObjectName(QStringLiteral("ButtonExe"));
    ButtonClose = new QPushButton(QStringLiteral("退  出"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addWidget(ButtonExe);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    resize(640, 520);

    // Switching the choice toggles both buttons, one off and one on. Reacting only to the one
    // turned on runs the handler once per change.
    connect(RadioInternal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GuardedCall([this] { RadioGroupDataSourscClick(); });
    });
    connect(RadioExternal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            GuardedCall([this] { RadioGroupDataSourscClick(); });
    });
    connect(ButtonSelectLib, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonSelectLibClick(); }); });
    connect(ButtonExe, &QPushButton::clicked, this, [this] { GuardedCall([this] { ButtonExeClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });

    // The data source is chosen once when the window is created.
    GuardedCall([this] { RadioGroupDataSourscClick(); });
}

TDlgExeSQL::~TDlgExeSQL()
{
    // Covers destruction without a close event, for example together with the owner. The
    // comparison keeps a pointer to another window intact.
    if (DlgExeSQL == this)
        DlgExeSQL = nullptr;
}

int TDlgExeSQL::ItemIndex() const
{
    return RadioExternal->isChecked() ? 1 : 0;
}

void TDlgExeSQL::SetItemIndex(int index)
{
    (index == 1 ? RadioExternal : RadioInternal)->setChecked(true);
}

void TDlgExeSQL::SetDestination(const QString& connectionString)
{
    // Connecting must use destination_ and not the field's text, which has lost its credentials.
    destination_ = connectionString;
    Editdestination->setText(RedactCredentials(connectionString));
    Editdestination->setCursorPosition(0);  // the provider first
}

void TDlgExeSQL::RadioGroupDataSourscClick()
{
    if (!DataMdl)
        return;
    TADOConnection* other = DataMdl->ADOConnectionOther;
    if (ItemIndex() == 0) {
        // An empty destination goes with the internal source. The other connection gets the
        // library's own connection string, so statements run on a second connection to the same
        // library.
        SetDestination(QString());
        ButtonSelectLib->setEnabled(false);
        if (other->Connected())
            other->Close();
        other->setConnectionString(DataMdl->ADOConnection->ConnectionString());
        other->Open();
        return;
    }
    ButtonSelectLib->setEnabled(true);
    // The external source starts from the current node's Connection. When that is blank,
    // destination_ stays empty, which ButtonExeClick checks before it runs anything.
    const QString node = CurrentTemplateText(QStringLiteral("Connection")).trimmed();
    if (node.isEmpty())
        return;
    SetDestination(node);
    other->Close();
    other->setConnectionString(node);
    // TestConnection swallows a failed attempt, so it is the Open below that reports the error.
    TestConnection();
    other->ConnectOptions = coConnectUnspecified;
    other->Open();
}

void TDlgExeSQL::ButtonSelectLibClick()
{
    if (!DataMdl || ItemIndex() != 1)
        return;
    TADOConnection* other = DataMdl->ADOConnectionOther;
    other->Close();
    other->setConnectionString(destination_);
    // The editor works on a copy, so destination_ keeps its old value unless the edit is accepted.
    QString text = destination_;
    if (EditConnectionString(text, this)) {
        SetDestination(text);
        TestConnection();
    }
}

// Tries destination_ without reporting failure: an Exception from the attempt is dropped, and
// callers learn nothing from the return. An empty destination is not tried.
void TDlgExeSQL::TestConnection()
{
    if (destination_.isEmpty() || !DataMdl)
        return;
    TADOConnection* other = DataMdl->ADOConnectionOther;
    try {
        other->Close();
        other->setConnectionString(destination_);
        other->ConnectOptions = coAsyncConnect;
        // Pending events are handled, but user input is held back so that no click can start
        // another command during the attempt.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        other->Open();
    } catch (const Exception&) {
    }
    // Placed after the catch so that the asynchronous option is cleared after a failed attempt
    // too.
    other->ConnectOptions = coConnectUnspecified;
}

void TDlgExeSQL::ButtonExeClick()
{
    MainFrame* form = MainFormFrame();
    // A developer's tool: only the user the menu shows it to may run it.
    if (!DataMdl || !form || !IsAdminUser(SystemInfo.UserName))
        return;
    // With "系统外部" chosen and no other database given, the statements
    // would run on the library: nothing runs.
    if (ItemIndex() == 1 && destination_.trimmed().isEmpty()) {
        MessageBox(QStringLiteral("请先选择外部数据源。"), QStringLiteral("执行SQL语句操作"), MB_OK | MB_ICONWARNING);
        return;
    }
    TADOQuery* query = DataMdl->ADOQueryOther;
    // Commands run beside the shown query on the same connection, so the
    // result of the last query stays on display.
    TADOQuery command;
    // Using the same connection lets a later query see what earlier commands did, such as a
    // temporary table.
    command.setConnection(DataMdl->ADOConnectionOther);
    command.CommandTimeout = query->CommandTimeout;
    try {
        for (const QString& statement : SplitSqlWindowStatements(MemoSQL->toPlainText())) {
            BoundSql bound(statement);
            // Runs before the test for a query, so the statement is judged and executed in its
            // final text.
            form->UpdateSQLConstValue(bound);
            const bool isQuery = IsQueryStatement(bound.sql);
            TADOQuery* target = isQuery ? query : &command;
            // Only the object about to be reused is closed; for a command that is the local one,
            // which leaves the displayed rows alone. Statements run in order, and the first
            // failure skips the rest. No transaction is opened here, so earlier ones are not
            // undone.
            target->Close();
            ApplyBoundSql(*target, bound);
            if (isQuery)
                target->Open();
            else
                target->ExecSQL();
        }
    } catch (const EAbort&) {
        // Has to stand before the general handler, because the first matching catch wins. An abort
        // is passed on without a log entry.
        throw;
    } catch (const Exception&) {
        writeLog(true);
        throw;
    }
    writeLog(false);
    MessageBox(QStringLiteral("执行完毕！"), QStringLiteral("执行SQL语句操作"), MB_OK);
}

// Writes one entry per run, and only while SystemInfo.SQLWnd is set. It holds the whole text of
// the window, not just the statement that failed, and an external connection is named without its
// secret keys.
void TDlgExeSQL::writeLog(bool failed)
{
    if (!SystemInfo.SQLWnd)
        return;
    const QString connection =
        ItemIndex() == 1 ? ConnectionWithoutPassword(destination_) : QStringLiteral("(内部连接)");
    QString detail = QStringLiteral("连接:") + connection + QStringLiteral("\n执行SQL语句\n") + MemoSQL->toPlainText();
    if (failed)
        detail += QStringLiteral("\n(执行失败)");
    DataMdl->AppendLog(QStringLiteral("SQL命令窗口"), QStringLiteral("执行SQL语句"), detail);
}

void TDlgExeSQL::ButtonCloseClick()
{
    close();
}

void TDlgExeSQL::FormActivate()
{
    if (MainFormFrame())
        SetKeyboardLayout();
}

void TDlgExeSQL::changeEvent(QEvent* event)
{
    // ActivationChange arrives on gaining and on losing activation; isActiveWindow picks out the
    // gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

void TDlgExeSQL::closeEvent(QCloseEvent* event)
{
    // The result shown belongs to this window.
    if (DataMdl)
        DataMdl->ADOQueryOther->Close();
    // Cleared here as well as in the destructor, because WA_DeleteOnClose deletes the window only
    // later and no one should find a closed one meanwhile.
    if (DlgExeSQL == this)
        DlgExeSQL = nullptr;
    QDialog::closeEvent(event);
}
