/*
 * Copies the open library into a database the user names and then writes a connection file for the
 * copy. ButtonSelectLibClick must come first: it stores the string in target_ and opens
 * connection_, and ButtonUptoClick refuses to start without both. The start button then asks for
 * the file name, copies the tables with step reports and writes the file last, closing the dialog
 * with accept on success.
 */
#include "exchange/form_update_database.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "core/system_info.h"
#include "dataview/node_settings_ui.h"
#include "exchange/backup.h"
#include "exchange/exchange_form_parts.h"
#include "exchange/form_import_table.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormUpdateDatabase* FormUpdateDatabase = nullptr;

TFormUpdateDatabase::TFormUpdateDatabase(QWidget* owner) : QDialog(owner), connection_(std::make_unique<TADOConnection>())
{
    FormUpdateDatabase = this;
    setObjectName(QStringLiteral("FormUpdateDatabase"));
    setWindowTitle(QStringLiteral("转换到新的数据库"));
    auto* layout = new QVBoxLayout(this);
    AddDestinationRow(this, layout, QStringLiteral("新的数据库连接："), QStringLiteral("打开"), Editdestination, ButtonSelectLib);
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringList{QStringLiteral("说明："),
                                    QStringLiteral("　　系统会根据您指定的数据库连接自动升迁到指定的数据库，并且会根据您"),
                                    QStringLiteral("指定的名字创建一个连接配置文件，可以通过打开该文件访问您新升迁到的数"),
                                    QStringLiteral("据库，包括所有的设计功能、数据和权限等。"),
                                    QStringLiteral("　　该操作不会影响当前已经存在系统系统，您仍然可以按照原来的方式访问"),
                                    QStringLiteral("当前的系统，这两个系统是彼此独立的。")}
                            .join(QLatin1Char('\n')));
    layout->addWidget(Memo1, 1);
    GroupBox1 = Named(new QGroupBox(QStringLiteral("确定转换是否包含如下信息"), this), "GroupBox1");
    auto* group = new QHBoxLayout(GroupBox1);
    CheckBoxSysLogs = Named(new QCheckBox(QStringLiteral("日志文件"), GroupBox1), "CheckBoxSysLogs");
    group->addWidget(CheckBoxSysLogs);
    layout->addWidget(GroupBox1);
    // Supplies the label and progress bar through the two reference members; ButtonUptoClick later
    // hands the same pair to its step display.
    AddStepDisplay(this, layout, StaticTextTable, ProgressBar);
    ListBoxTableInside = Named(new QListWidget(this), "ListBoxTableInside");
    ListBoxTableName = Named(new QListWidget(this), "ListBoxTableName");
    // Both lists are children of the window but belong to no layout. Without an explicit hide, Qt
    // would show them together with the dialog, on top of its other contents.
    ListBoxTableInside->hide();
    ListBoxTableName->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonUpto = Named(new QPushButton(QStringLiteral("开始转换"), this), "ButtonUpto");
    buttons->addWidget(ButtonUpto);
    layout->addLayout(buttons);
    resize(560, 360);
    OnClick(ButtonSelectLib, this, &TFormUpdateDatabase::ButtonSelectLibClick);
    OnClick(ButtonUpto, this, &TFormUpdateDatabase::ButtonUptoClick);
    FormCreate();
}

TFormUpdateDatabase::~TFormUpdateDatabase()
{
    if (FormUpdateDatabase == this)
        FormUpdateDatabase = nullptr;
}

void TFormUpdateDatabase::FormShow()
{
    ListBoxTableInside->clear();
    // Without an open library the list simply stays empty; the error is left to ButtonUptoClick.
    if (DataMdl && DataMdl->ADOConnection->Connected())
        ListBoxTableInside->addItems(DataMdl->ADOConnection->TableNames());
}

void TFormUpdateDatabase::ButtonSelectLibClick()
{
    connection_->Close();
    QString cs = target_;
    if (!AskConnectionString(cs, this))
        return;
    target_ = cs;
    Editdestination->setText(MaskedConnectionString(cs));
    // Opens the new target, unless the accepted string is blank. If opening throws, target_
    // already holds the new string but the connection is closed, so the start button still refuses
    // it.
    ConnectionStringClick();
    QStringList names = connection_->Connected() ? connection_->TableNames() : QStringList();
    // The SQLite value is only a filler for a closed connection: the name list is empty then, and
    // the filter has nothing to remove.
    FilterTableNames(names, connection_->Connected() ? BackendOfConnection(*connection_) : SqlBackend::SQLite);
    ListBoxTableName->clear();
    ListBoxTableName->addItems(names);
}

void TFormUpdateDatabase::ConnectionStringClick()
{
    if (!target_.trimmed().isEmpty())
        CheckConnection(true);
}

// Without force an open connection is kept as it is, even if target_ has changed since; with force
// it is always closed and reopened from target_. Blank strings are not handled here, so the caller
// has to rule them out.
void TFormUpdateDatabase::CheckConnection(bool force)
{
    if (!force && connection_->Connected())
        return;
    connection_->Close();
    connection_->setConnectionString(target_);
    connection_->Open();
}

void TFormUpdateDatabase::ButtonUptoClick()
{
    const QString caption = QStringLiteral("转换到新的数据库");
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        throw EDatabaseError(QStringLiteral("没有打开的信息库。"));
    TADOConnection& library = *DataMdl->ADOConnection;
    // Nothing is created in a database the user did not choose here, nor in
    // the open library itself.
    if (target_.trimmed().isEmpty() || !connection_->Connected()) {
        MessageBox(QStringLiteral("请先用“打开”指定新的数据库连接。"), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (SameDatabase(target_, library.ConnectionString())) {
        MessageBox(QStringLiteral("新的数据库就是当前信息库，请指定另一个数据库。"), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("新建连接配置文件");
    request.initialDir = ExecutableFolder();
    request.filter = QStringLiteral("连接配置文件(*.dcn)|*.dcn|所有文件(*.*)|*.*");
    const QString libName = FileNamePart(SystemInfo.LibPath);
    // Proposes the library's file name without its last four characters, which fits an extension
    // such as ".mdb": "data.mdb" has 8 characters and gives "data". The lower bound of 0 matters
    // for names shorter than four, since left() with a negative count returns the whole string.
    request.fileName = libName.left(qMax(0, int(libName.size()) - 4));
    // Cancelling, or leaving the name blank, closes the whole window and not just the file dialog.
    // Nothing has been copied at this point.
    if (!Dialogs().saveFile(request) || request.fileName.trimmed().isEmpty()) {
        reject();
        return;
    }
    QString file = ResolveAgainst(ExecutableFolder(), request.fileName.trimmed());
    // The ending is added only when the name has no dot at all: "copy" becomes "copy.dcn", while
    // "copy.v2" stays as typed.
    if (!FileNamePart(file).contains(QLatin1Char('.')))
        file += QStringLiteral(".dcn");

    const QStringList tables = UpsizingTables(library, CheckBoxSysLogs->isChecked());
    // Bound to this method's scope, so it is ended on success and also when the copy throws.
    StepDisplayScope steps(StaticTextTable, ProgressBar);
    const QStringList copied = UpsizeLibrary(library, *connection_, tables, StepDisplayReport(StaticTextTable, ProgressBar));
    ListBoxTableName->addItems(copied);
    // Written after the copy has returned, so a failed conversion leaves no new file pointing to a
    // half-filled database. It receives the full string, not the masked text of the edit field.
    WriteUpsizedConnectionFile(file, target_);
    accept();
}
