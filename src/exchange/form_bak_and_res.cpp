/*
 * Runs backup, restore and deletion for the open library from one modal window. The two radio
 * groups and the connection type decide the file pattern, the extension and the routine used. Both
 * backup buttons settle a file name and end in backupTo, while both restore buttons find an
 * existing file and end in restoreFrom, which closes the library, restores it and opens it again.
 * AddBakRecord rereads the folder into the list after changes, so the list holds no state of its
 * own.
 */
#include "exchange/form_bak_and_res.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "exchange/transfer_windows.h"
#include "core/system_info.h"
#include "exchange/exchange_form_parts.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor, so a non-null value means that the window
// exists.
TFormBakAndRes* FormBakAndRes = nullptr;

namespace {

const QString kRestoreCaption = QStringLiteral("恢复备份");

// Makes one radio button for each caption and gives it its index as id and as name suffix: the
// second caption with the prefix "RadioBakType" becomes "RadioBakType1" with id 1. Kind and
// Content cast these ids straight to their enums, so the order of the captions must match the enum
// values.
QButtonGroup* radioGroup(QGroupBox* box, const QStringList& captions, const char* prefix)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], box);
        b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

QString restoreQuestion(const QString& name)
{
    return QStringLiteral("恢复备份将丢失该次备份以来的所有修改！\n是否真从备份%1中恢复？").arg(name);
}

}  // namespace

// An owner that is not a MainFrame still becomes the parent, but main_ then comes from
// MainFormFrame(). restoreFrom needs main_ to close and reopen the library.
TFormBakAndRes::TFormBakAndRes(QWidget* owner) : QDialog(owner), main_(dynamic_cast<MainFrame*>(owner) ? dynamic_cast<MainFrame*>(owner) : MainFormFrame())
{
    FormBakAndRes = this;
    setObjectName(QStringLiteral("FormBakAndRes"));
    setWindowTitle(QStringLiteral("数据备份和恢复"));
    auto* layout = new QVBoxLayout(this);
    StringGridBakRecord = Named(new QTableWidget(1, 2, this), "StringGridBakRecord");
    StringGridBakRecord->setHorizontalHeaderLabels({QStringLiteral("备份文件"), QStringLiteral("占用空间(字节)")});
    StringGridBakRecord->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridBakRecord->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridBakRecord->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridBakRecord->verticalHeader()->setSectionsMovable(true);
    StringGridBakRecord->horizontalHeader()->setStretchLastSection(true);
    StringGridBakRecord->setColumnWidth(0, 300);
    layout->addWidget(StringGridBakRecord, 1);

    auto* choices = new QHBoxLayout;
    RadioGroupBakType = Named(new QGroupBox(QStringLiteral("备份/恢复方式"), this), "RadioGroupBakType");
    BakTypeButtons = radioGroup(RadioGroupBakType, {QStringLiteral("分项操作"), QStringLiteral("整体操作")}, "RadioBakType");
    RadioGroupOptionType = Named(new QGroupBox(QStringLiteral("备份/恢复的内容"), this), "RadioGroupOptionType");
    OptionTypeButtons = radioGroup(RadioGroupOptionType, {QStringLiteral("全部"), QStringLiteral("仅系统表"), QStringLiteral("仅信息表")},
                                   "RadioOptionType");
    choices->addWidget(RadioGroupBakType);
    choices->addWidget(RadioGroupOptionType);
    layout->addLayout(choices);

    AddStepDisplay(this, layout, StaticTextTable, ProgressBar);

    auto* buttons = new QGridLayout;
    ButtonBackup = Named(new QPushButton(QStringLiteral("备份当前数据"), this), "ButtonBackup");
    ButtonResume = Named(new QPushButton(QStringLiteral("恢复选定备份"), this), "ButtonResume");
    ButtonDelBackup = Named(new QPushButton(QStringLiteral("清除选定备份"), this), "ButtonDelBackup");
    ButtonBackupTo = Named(new QPushButton(QStringLiteral("备份数据至..."), this), "ButtonBackupTo");
    ButtonResumeFrom = Named(new QPushButton(QStringLiteral("从...恢复备份"), this), "ButtonResumeFrom");
    ButtonClose = Named(new QPushButton(QStringLiteral("关　闭"), this), "ButtonClose");
    buttons->addWidget(ButtonBackup, 0, 0);
    buttons->addWidget(ButtonResume, 0, 1);
    buttons->addWidget(ButtonDelBackup, 0, 2);
    buttons->addWidget(ButtonBackupTo, 1, 0);
    buttons->addWidget(ButtonResumeFrom, 1, 1);
    buttons->addWidget(ButtonClose, 1, 2);
    layout->addLayout(buttons);
    resize(560, 420);

    // The window starts with a whole backup of everything. Setting a button checked in code does
    // not emit idClicked, so the content group is disabled by hand below to match.
    BakTypeButtons->button(int(BackupKind::Whole))->setChecked(true);
    OptionTypeButtons->button(int(BackupContent::All))->setChecked(true);
    RadioGroupOptionType->setEnabled(false);
    connect(BakTypeButtons, &QButtonGroup::idClicked, this, [this] { GuardedCall([this] { RadioGroupBakTypeClick(); }); });
    OnClick(ButtonBackup, this, &TFormBakAndRes::ButtonBackupClick);
    OnClick(ButtonResume, this, &TFormBakAndRes::ButtonResumeClick);
    OnClick(ButtonDelBackup, this, &TFormBakAndRes::ButtonDelBackupClick);
    OnClick(ButtonBackupTo, this, &TFormBakAndRes::ButtonBackupToClick);
    OnClick(ButtonResumeFrom, this, &TFormBakAndRes::ButtonResumeFromClick);
    OnClick(ButtonClose, this, &TFormBakAndRes::ButtonCloseClick);
    FormCreate();
}

TFormBakAndRes::~TFormBakAndRes()
{
    // The global is cleared only when it still points to this window, so destroying an older
    // instance does not hide a newer one.
    if (FormBakAndRes == this)
        FormBakAndRes = nullptr;
}

// Gives the open connection or throws, so callers need no check of their own. The exception leaves
// backupTo and restoreFrom before any backup or restore has begun.
TADOConnection& TFormBakAndRes::library()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        throw EDatabaseError(QStringLiteral("没有打开的信息库。"));
    return *DataMdl->ADOConnection;
}

// Decides by the connection string, not by the connected state. Without a data module the answer
// is false, which selects the file type for local libraries.
bool TFormBakAndRes::server() { return DataMdl && IsServerLibrary(DataMdl->ADOConnection->ConnectionString()); }

QString TFormBakAndRes::folder() const { return BackupFolder(SystemInfo.LibPath); }

BackupKind TFormBakAndRes::Kind() const { return BackupKind(BakTypeButtons->checkedId()); }

// Selects the kind from code. As setChecked does not emit idClicked, the click handler is called
// directly; without it the content group and the list would still belong to the former kind.
void TFormBakAndRes::SetKind(BackupKind kind)
{
    BakTypeButtons->button(int(kind))->setChecked(true);
    RadioGroupBakTypeClick();
}

BackupContent TFormBakAndRes::Content() const { return BackupContent(OptionTypeButtons->checkedId()); }

void TFormBakAndRes::SetContent(BackupContent content) { OptionTypeButtons->button(int(content))->setChecked(true); }

void TFormBakAndRes::HideRestoreButtons()
{
    ButtonResume->hide();
    ButtonResumeFrom->hide();
}

QStringList TFormBakAndRes::ListedFiles() const
{
    QStringList out;
    // An empty list still has one blank row without an item, so rows with no item or no text are
    // skipped and the result is then empty.
    for (int r = 0; r < StringGridBakRecord->rowCount(); ++r)
        if (const QTableWidgetItem* item = StringGridBakRecord->item(r, 0); item && !item->text().isEmpty())
            out << item->text();
    return out;
}

bool TFormBakAndRes::SelectFile(const QString& name)
{
    for (int r = 0; r < StringGridBakRecord->rowCount(); ++r)
        if (const QTableWidgetItem* item = StringGridBakRecord->item(r, 0); item && item->text() == name) {
            StringGridBakRecord->setCurrentCell(r, 0);
            return true;
        }
    return false;
}

void TFormBakAndRes::FormShow()
{
    // The folder is made before it is listed; mkpath also succeeds when it exists already.
    QDir().mkpath(folder());
    AddBakRecord();
}

void TFormBakAndRes::RadioGroupBakTypeClick()
{
    // The content choice counts for item backups alone, since backupTo does not pass it to
    // WholeBackup. The list is refilled as well, because its file pattern depends on the kind.
    RadioGroupOptionType->setEnabled(Kind() == BackupKind::Item);
    AddBakRecord();
}

void TFormBakAndRes::AddBakRecord()
{
    // setRowCount(1) keeps the items of row 0, so the cells are cleared first; otherwise a folder
    // without backups would still show the former first file. The table keeps at least one row: no
    // files give one blank row, three files grow it from 1 to 2 to 3.
    StringGridBakRecord->clearContents();
    StringGridBakRecord->setRowCount(1);
    const QList<BackupFileEntry> files = ListBackupFiles(folder(), BackupListPattern(server(), Kind()));
    for (int i = 0; i < files.size(); ++i) {
        if (i > 0)
            StringGridBakRecord->setRowCount(i + 1);
        StringGridBakRecord->setItem(i, 0, new QTableWidgetItem(files[i].name));
        StringGridBakRecord->setItem(i, 1, new QTableWidgetItem(QString::number(files[i].size)));
    }
}

// Writes the backup without asking anything; the callers have already settled the name and the
// overwrite check. Errors are not caught here, so a failure skips the caller's success message,
// and the scope object still hides the progress display.
void TFormBakAndRes::backupTo(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    StepDisplayScope steps(StaticTextTable, ProgressBar);
    const StepReport report = StepDisplayReport(StaticTextTable, ProgressBar);
    if (Kind() == BackupKind::Whole) {
        // A whole backup is one call with no steps of its own, so step 0 of 1 is shown before it
        // starts and stays on screen until it returns.
        report(QStringLiteral("正在备份..."), 0, 1);
        WholeBackup(library(), file);
    } else {
        ItemBackup(library(), file, Content(), report);
    }
}

// Backs up under the default name of the day, and asks for another name only when that file
// exists. The user gets one try: a second existing name cancels the backup and leaves the window
// open. A cancelled dialog just refills the list.
void TFormBakAndRes::ButtonBackupClick()
{
    // The Dbs type belongs to whole backups of a server library. Item backups use Dbb even there,
    // as do both kinds for a local library.
    const bool dbs = server() && Kind() == BackupKind::Whole;
    QString target = DefaultBackupFile(SystemInfo.LibPath, server(), Kind(), QDate::currentDate());
    if (QFileInfo::exists(target)) {
        FileDialogRequest request;
        request.title = QStringLiteral("备份已存在，请换名备份");
        request.initialDir = folder();
        request.filter = dbs ? QStringLiteral("*.Dbs|*.Dbs") : QStringLiteral("*.Dbb|*.Dbb");
        request.fileName = FileNamePart(target);
        if (!Dialogs().saveFile(request) || request.fileName.trimmed().isEmpty()) {
            AddBakRecord();
            return;
        }
        // The extension is settled before the existence test, so the test sees the name that will
        // really be written and not the one the user typed.
        target = WithBackupExtension(ResolveAgainst(folder(), request.fileName.trimmed()), server(), Kind());
        if (QFileInfo::exists(target)) {
            MessageBox(QStringLiteral("指定的文件名称已经存在，请使用新的文件名"), QStringLiteral("备份取消"), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    backupTo(target);
    MessageBox(QStringLiteral("备份完毕！"), QStringLiteral("数据备份"), MB_OK | MB_ICONINFORMATION);
    // A finished backup closes the window here, whereas ButtonBackupToClick leaves it open and
    // refills the list.
    accept();
}

// Asks for a target in every case, starting in the library's own folder with the default name as a
// suggestion. An existing target is refused rather than overwritten.
void TFormBakAndRes::ButtonBackupToClick()
{
    const bool dbs = server() && Kind() == BackupKind::Whole;
    FileDialogRequest request;
    request.title = QStringLiteral("备份数据至指定位置");
    request.initialDir = FolderPart(SystemInfo.LibPath);
    request.filter = dbs ? QStringLiteral("SQL Server数据备份包(*.Dbs)|*.Dbs") : QStringLiteral("数据备份包(*.Dbb)|*.Dbb");
    request.fileName = FileNamePart(DefaultBackupFile(SystemInfo.LibPath, server(), Kind(), QDate::currentDate()));
    if (!Dialogs().saveFile(request) || request.fileName.trimmed().isEmpty())
        return;
    const QString target =
        WithBackupExtension(ResolveAgainst(FolderPart(SystemInfo.LibPath), request.fileName.trimmed()), server(), Kind());
    // The backup goes ahead only for a name that is still free once the folder and extension have
    // been applied.
    if (QFileInfo::exists(target)) {
        MessageBox(QStringLiteral("指定的文件名称已经存在，请使用新的文件名"), QStringLiteral("备份取消"), MB_OK | MB_ICONWARNING);
        return;
    }
    backupTo(target);
    MessageBox(QStringLiteral("备份完毕！"), QStringLiteral("数据备份"), MB_OK | MB_ICONINFORMATION);
    AddBakRecord();
}

void TFormBakAndRes::ButtonResumeClick()
{
    const int row = StringGridBakRecord->currentRow();
    // currentRow is -1 with no selection, and the blank row of an empty list has no item. Both
    // give an empty name, which is refused below. The file test also catches a backup deleted from
    // disk after the list was filled.
    const QTableWidgetItem* item = row >= 0 ? StringGridBakRecord->item(row, 0) : nullptr;
    const QString name = item ? item->text() : QString();
    const QString file = folder() + QLatin1Char('/') + name;
    if (name.isEmpty() || !QFileInfo(file).isFile()) {
        MessageBox(QStringLiteral("该备份不存在！"), kRestoreCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    restoreFrom(file, name);
}

void TFormBakAndRes::ButtonResumeFromClick()
{
    const bool dbs = server() && Kind() == BackupKind::Whole;
    FileDialogRequest request;
    request.title = QStringLiteral("指定备份包恢复");
    request.initialDir = FolderPart(SystemInfo.LibPath);
    // The open filter also offers all files, so a backup with another extension can be picked;
    // ValidateBackupFile in restoreFrom then judges the file.
    request.filter = dbs ? QStringLiteral("*.Dbs|*.Dbs|*.*|*.*") : QStringLiteral("*.Dbb|*.Dbb|*.*|*.*");
    if (!Dialogs().openFile(request) || request.fileName.trimmed().isEmpty())
        return;
    const QString file = ResolveAgainst(FolderPart(SystemInfo.LibPath), request.fileName.trimmed());
    if (!QFileInfo(file).isFile()) {
        MessageBox(QStringLiteral("该备份不存在！"), kRestoreCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    // The file can lie outside the backup folder, so the question shows its whole path instead of
    // a bare name.
    restoreFrom(file, file);
}

void TFormBakAndRes::restoreFrom(const QString& file, const QString& shownName)
{
    // The job is filled while the library is still open. library() would throw after the close
    // below, so the connection string has to be taken now.
    RestoreJob job;
    job.libraryConnectionString = library().ConnectionString();
    job.libPath = SystemInfo.LibPath;
    job.file = file;
    job.kind = Kind();
    job.content = Content();
    // Lets RestoreBackup ask, through this window, whether sessions on the database may be ended.
    // No is the default button, so a hasty Enter does not end them; closing the box counts as No
    // too.
    job.confirmEndSessions = [](const QStringList& sessions) {
        return MessageBox(QStringLiteral("以下会话正在使用信息库的数据库：\n\n%1\n\n恢复需要结束这些会话，是否结束它们并继续恢复？")
                              .arg(sessions.join(QLatin1Char('\n'))),
                          kRestoreCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    };
    // A file that cannot be a backup of this library is refused before
    // anything is asked or closed.
    try {
        ValidateBackupFile(job);
    } catch (const EDatabaseError& e) {
        MessageBox(e.message(), kRestoreCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (MessageBox(restoreQuestion(shownName), kRestoreCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;

    // The library closes; it is opened again afterwards, restored or not.
    const QString libPath = SystemInfo.LibPath;
    // The library has to be closed before RestoreBackup starts, and CloseAll follows to close what
    // the data module holds. From here on the program has no open library until reopen runs.
    main_->MenuFileCloseLibClick();
    DataMdl->CloseAll();
    auto reopen = [this, &libPath] {
        // The path saved before the close is put back first, so that reopening does not depend on
        // what closing left in SystemInfo. The menus are enabled last, after the library and the
        // main form are set up.
        SystemInfo.LibPath = libPath;
        main_->OpenLib(libPath);
        main_->AppendAutoExchMenu();
        main_->IniMainForm();
        main_->SetMainMenusEnabled(true);
    };
    bool restored = false;
    try {
        // The scope lives inside the try block, so the progress display is already hidden when a
        // handler below shows its message.
        StepDisplayScope steps(StaticTextTable, ProgressBar);
        RestoreBackup(job, StepDisplayReport(StaticTextTable, ProgressBar));
        // Reached only when RestoreBackup returns normally. An EAbort leaves the flag false and
        // shows no message, while other standard exceptions are reported.
        restored = true;
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // Exception carries its text as a QString; for other standard exceptions what() is read as
        // UTF-8.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        MessageBox(QStringLiteral("恢复没有完成，信息库保持恢复前的状态：\n\n%1").arg(ex ? ex->message() : QString::fromUtf8(e.what())),
                   kRestoreCaption, MB_OK | MB_ICONERROR);
    }
    if (restored)
        MessageBox(QStringLiteral("恢复完成，下面将重新启动系统！"), kRestoreCaption, MB_OK | MB_ICONINFORMATION);
    // Runs after success, abort and reported failure alike. The window closes afterwards only if
    // the restore succeeded, so after a failure the user can choose another backup.
    reopen();
    if (restored)
        accept();
}

void TFormBakAndRes::ButtonDelBackupClick()
{
    const int row = StringGridBakRecord->currentRow();
    const QTableWidgetItem* item = row >= 0 ? StringGridBakRecord->item(row, 0) : nullptr;
    const QString name = item ? item->text() : QString();
    if (MessageBox(QStringLiteral("删除备份%1?").arg(name), QStringLiteral("删除选定备份文件"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString file = folder() + QLatin1Char('/') + name;
    // A file that is already gone counts as deleted: no warning appears and the refill drops its
    // row. The warning is for a file that exists but cannot be removed.
    if (!name.isEmpty() && QFileInfo(file).isFile() && !QFile::remove(file))
        MessageBox(QStringLiteral("备份%1不能删除。").arg(name), QStringLiteral("删除选定备份文件"), MB_OK | MB_ICONWARNING);
    AddBakRecord();
}

// Reuses a window that exists already. The result of new is not stored here because the
// constructor sets FormBakAndRes itself. The restore buttons must be hidden before the modal call,
// which returns after the window has closed.
void ShowBackupWindow(MainFrame& owner, bool atExit)
{
    if (!FormBakAndRes)
        new TFormBakAndRes(&owner);
    if (atExit)
        FormBakAndRes->HideRestoreButtons();
    ShowReleasedModal(FormBakAndRes, &owner);
}
