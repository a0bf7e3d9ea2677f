/*
 * Offers the import as two separate clicks: one picks a package, opens it on package_ and lists
 * its tables, the other copies the selected table into DataMdl->Tabledoc. The two handlers share
 * only the widgets and that connection, so a package must be open and a row current before the
 * second click does anything. The constructor publishes the window in the global FormImport, and
 * closing or destroying it withdraws the pointer again.
 */
#include "exchange/form_import.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "core/node_power.h"
#include "core/progress_window.h"
#include "core/system_info.h"
#include "exchange/exchange_form_parts.h"
#include "exchange/transfer_package.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormImport* FormImport = nullptr;

QString ChoosePackageFile(const QString& initialFolder)
{
    FileDialogRequest request;
    request.title = QStringLiteral("选择传送包");
    request.initialDir = initialFolder;
    request.filter = QString::fromUtf8(kPackageFilter);
    if (!Dialogs().openFile(request))
        return QString();
    return request.fileName.trimmed();
}

bool OpenPackageOrSay(TADOConnection& connection, const QString& path)
{
    if (OpenPackage(connection, path))
        return true;
    MessageBox(QStringLiteral("系统未找到合适的数据访问驱动程序"), QStringLiteral("系统异常"), MB_OK | MB_ICONERROR);
    return false;
}

TFormImport::TFormImport(MainFrame* owner) : QDialog(owner), main_(owner), package_(std::make_unique<TADOConnection>())
{
    FormImport = this;
    // Copies keep a stored null of a yes/no column as null.
    package_->KeepNullFlags = true;
    setObjectName(QStringLiteral("FormImport"));
    setWindowTitle(QStringLiteral("信息导入"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt deletes the window after an accepted close, so it has to be created with new and no
    // pointer to it may be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    AddDestinationRow(this, layout, QStringLiteral("传送包："), QStringLiteral("查找"), Editdestination, ButtonSelectLib, true);
    layout->addWidget(new QLabel(QStringLiteral("选定将要导入的信息表："), this));
    ListBoxTableName = Named(new QListWidget(this), "ListBoxTableName");
    ListBoxTableName->setFlow(QListView::TopToBottom);
    ListBoxTableName->setWrapping(true);
    layout->addWidget(ListBoxTableName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonImport = Named(new QPushButton(QStringLiteral("导入到当前信息主表"), this), "ButtonImport");
    buttons->addWidget(ButtonImport);
    layout->addLayout(buttons);
    resize(460, 320);
    OnClick(ButtonSelectLib, this, &TFormImport::ButtonSelectLibClick);
    OnClick(ButtonImport, this, &TFormImport::ButtonImportClick);
    FormCreate();
}

// The comparison protects a newer window. If A is closed and B is created before A is really
// deleted, FormImport already points to B, and A's destructor leaves it alone.
TFormImport::~TFormImport()
{
    if (FormImport == this)
        FormImport = nullptr;
}

void TFormImport::closeEvent(QCloseEvent* event)
{
    // The global is cleared before the deferred deletion, so other code sees null as soon as the
    // window closes.
    FormClose();
    QDialog::closeEvent(event);
}

void TFormImport::FormClose()
{
    if (FormImport == this)
        FormImport = nullptr;
}

void TFormImport::ButtonSelectLibClick()
{
    const QString path = ChoosePackageFile(FolderPart(SystemInfo.LibPath));
    Editdestination->clear();
    // A cancelled choice also unloads the previous package: with the connection closed and the
    // list empty, the import button returns at once.
    if (path.isEmpty()) {
        package_->Close();
        ListBoxTableName->clear();
        return;
    }
    Editdestination->setText(path);
    if (!OpenPackageOrSay(*package_, path)) {
        Editdestination->clear();
        return;
    }
    ListBoxTableName->clear();
    ListBoxTableName->addItems(PackageTableNames(*package_));
}

void TFormImport::ButtonImportClick()
{
    QListWidgetItem* chosen = ListBoxTableName->currentItem();
    if (!chosen || !package_->Connected())
        return;
    TADOQuery* node = DataMdl ? DataMdl->Tabledoc : nullptr;
    if (!node || !node->Active())
        throw EDatabaseError(QStringLiteral("当前信息节点没有打开的数据，不能导入。"));
    // The node's append right, checked here as well as by the data set.
    CheckCanDo(NodeAction::EditGrid, CurrentNodeId());
    // NoAppend is a setting of the node's template, separate from the user's right checked above,
    // so a user who may edit the grid can still be refused here.
    if (CurrentTemplateValue(QStringLiteral("NoAppend")).toBool())
        throw EDatabaseError(QStringLiteral("当前信息节点不允许增加记录，不能导入。"));
    ProgressWindow progress(this, QStringLiteral("信息导入"), QStringLiteral("正在导入..."));
    progress.showNow();
    // The callback turns counts into text, so 3 of 10 shows "正在导入：3/10". User input is excluded
    // while events run: the text can repaint, but a second click on import cannot start a nested
    // run. An exception from the copy skips the success message below.
    ImportFromPackage(*package_, chosen->text(), *node, [&](int done, int total) {
        progress.setText(QStringLiteral("正在导入：%1/%2").arg(done).arg(total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress.hide();
    MessageBox(QStringLiteral("导入成功"), QStringLiteral("信息导入"), MB_OK | MB_ICONINFORMATION);
}
