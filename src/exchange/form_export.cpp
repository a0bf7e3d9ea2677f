/*
 * Manages one package connection, package_, and copies data from the node's open query Tabledoc
 * into it. A package arrives by choosing a file or creating one; both ways end in openPackage,
 * which connects and lists the tables. Choosing an export type then brings up the table name, and
 * the export button passes that name, the query and the columns from ExportColumns to
 * ExportToPackage. An export needs a connected package, a chosen type and an active query, checked
 * in that order. The table list is read again after an export or a deletion, so it follows the
 * package.
 */
#include "exchange/form_export.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "core/schema.h"
#include "core/system_info.h"
#include "exchange/exchange_form_parts.h"
#include "exchange/form_import.h"
#include "platform/db/ado.h"
#include "platform/db/library_file.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

TFormExport* FormExport = nullptr;

// Returns an empty list when there is no data module, the query is not active or no kind is
// chosen. Only CurrentContent follows the grid's columns and their order; the other kinds take the
// query's own fields.
QList<CopyColumn> ExportColumns(MainFrame& form, ExportKind kind)
{
    QList<CopyColumn> out;
    TADOQuery* node = DataMdl ? DataMdl->Tabledoc : nullptr;
    if (!node || !node->Active() || kind == ExportKind::None)
        return out;
    if (kind != ExportKind::CurrentContent)
        return CopyColumnsOf(*node);
    const TDBGridColumnsEh& columns = form.DBGridDocs->Columns;
    for (int i = 0; i < columns.Count(); ++i) {
        const QString name = columns[i]->FieldName();
        // A grid column without a matching field still gets an entry, with type ftUnknown and size
        // 0, so the list has one entry for each grid column.
        const TField* f = node->FindField(name);
        out.append({name, f ? f->DataType() : ftUnknown, f ? f->Size() : 0});
    }
    return out;
}

TFormExport::TFormExport(MainFrame* owner) : QDialog(owner), main_(owner), package_(std::make_unique<TADOConnection>())
{
    FormExport = this;
    // Copies keep a stored null of a yes/no column as null.
    package_->KeepNullFlags = true;
    setObjectName(QStringLiteral("FormExport"));
    setWindowTitle(QStringLiteral("信息导出"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Qt deletes the window once a close is accepted, so it must be created with new, and pointers
    // to it must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    AddDestinationRow(this, layout, QStringLiteral("传送包："), QStringLiteral("查找"), Editdestination, ButtonSelectLib, true);
    ButtonNew = Named(new QPushButton(QStringLiteral("新建"), this), "ButtonNew");
    // AddDestinationRow has just appended its row, so the layout's last item is that row. Adding
    // another item to the layout before this line would put the button in the wrong place or break
    // the cast.
    static_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout())->addWidget(ButtonNew);

    RadioGroupExportType = Named(new QGroupBox(QStringLiteral("导出类型选择"), this), "RadioGroupExportType");
    auto* kinds = new QHBoxLayout(RadioGroupExportType);
    ExportTypeButtons = new QButtonGroup(this);
    const QString captions[] = {QStringLiteral("当前记录"), QStringLiteral("当前内容"), QStringLiteral("当前信息表")};
    // The button ids 0 to 2 are cast to ExportKind in ItemIndex, so the order of the captions must
    // match the values of that enum.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(captions[i], RadioGroupExportType);
        b->setObjectName(QStringLiteral("RadioExportType%1").arg(i));
        ExportTypeButtons->addButton(b, i);
        kinds->addWidget(b);
    }
    layout->addWidget(RadioGroupExportType);

    auto* nameRow = new QHBoxLayout;
    Label2 = Named(new QLabel(QStringLiteral("导出信息表名："), this), "Label2");
    EditExporTableName = Named(new QLineEdit(this), "EditExporTableName");
    ButtonExportCurRcd = Named(new QPushButton(QStringLiteral("导出信息"), this), "ButtonExportCurRcd");
    nameRow->addWidget(Label2);
    nameRow->addWidget(EditExporTableName, 1);
    nameRow->addWidget(ButtonExportCurRcd);
    layout->addLayout(nameRow);
    // The name row stays hidden until a type is chosen; RadioGroupExportTypeClick shows it.
    Label2->hide();
    EditExporTableName->hide();

    layout->addWidget(new QLabel(QStringLiteral("传送包内信息表："), this));
    ListBoxTableName = Named(new QListWidget(this), "ListBoxTableName");
    ListBoxTableName->setFlow(QListView::TopToBottom);
    ListBoxTableName->setWrapping(true);
    // With this policy Qt builds the right-click menu from the list's own actions, so adding
    // DelCurTable to the list is enough to offer it.
    ListBoxTableName->setContextMenuPolicy(Qt::ActionsContextMenu);
    DelCurTable = new QAction(QStringLiteral("删除当前信息表"), ListBoxTableName);
    DelCurTable->setObjectName(QStringLiteral("DelCurTable"));
    ListBoxTableName->addAction(DelCurTable);
    layout->addWidget(ListBoxTableName, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSendEmail = Named(new QPushButton(QStringLiteral("发送邮件"), this), "ButtonSendEmail");
    ButtonClose = Named(new QPushButton(QStringLiteral("关闭"), this), "ButtonClose");
    buttons->addWidget(ButtonSendEmail);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);
    resize(520, 380);

    OnClick(ButtonSelectLib, this, &TFormExport::ButtonSelectLibClick);
    OnClick(ButtonNew, this, &TFormExport::ButtonNewClick);
    OnClick(ButtonExportCurRcd, this, &TFormExport::ButtonExportCurRcdClick);
    OnClick(ButtonSendEmail, this, &TFormExport::ButtonSendEmailClick);
    OnClick(ButtonClose, this, &TFormExport::ButtonCloseClick);
    connect(ExportTypeButtons, &QButtonGroup::idClicked, this, [this] { GuardedCall([this] { RadioGroupExportTypeClick(); }); });
    connect(DelCurTable, &QAction::triggered, this, [this] { GuardedCall([this] { DelCurTableClick(); }); });
    FormCreate();
}

// Covers destruction without a close, for instance by the owner. The comparison keeps a newer
// window's registration in FormExport intact.
TFormExport::~TFormExport()
{
    if (FormExport == this)
        FormExport = nullptr;
}

void TFormExport::closeEvent(QCloseEvent* event)
{
    // The global is cleared before the close is processed, because the deletion comes later and
    // FormExport must not lead to a closing window meanwhile.
    FormClose();
    QDialog::closeEvent(event);
}

void TFormExport::FormClose()
{
    if (FormExport == this)
        FormExport = nullptr;
}

ExportKind TFormExport::ItemIndex() const { return ExportKind(ExportTypeButtons->checkedId()); }

// Checking a button from code does not emit idClicked, so the click handler is called here
// directly. A kind without a button leaves the choice as it was, but the name row is still shown
// and refilled.
void TFormExport::SetItemIndex(ExportKind kind)
{
    if (QAbstractButton* b = ExportTypeButtons->button(int(kind)))
        b->setChecked(true);
    RadioGroupExportTypeClick();
}

void TFormExport::listPackageTables()
{
    // Clearing comes first, so a closed package shows an empty list.
    ListBoxTableName->clear();
    if (package_->Connected())
        ListBoxTableName->addItems(PackageTableNames(*package_));
}

void TFormExport::clearPackage()
{
    Editdestination->clear();
    package_->Close();
    ListBoxTableName->clear();
}

void TFormExport::openPackage(const QString& path)
{
    // The path is shown while the connection is tried and removed again if it fails, so the box
    // does not name a package that could not be opened.
    Editdestination->setText(path);
    if (!OpenPackageOrSay(*package_, path)) {
        Editdestination->clear();
        return;
    }
    listPackageTables();
}

void TFormExport::ButtonSelectLibClick()
{
    const QString path = ChoosePackageFile(FolderPart(SystemInfo.LibPath));
    // Cancelling the file choice also lets go of the package that was open before.
    if (path.isEmpty()) {
        clearPackage();
        return;
    }
    openPackage(path);
}

void TFormExport::ButtonNewClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("新建传送包");
    request.initialDir = FileDialogFolder();
    request.filter = QString::fromUtf8(kPackageFilter);
    request.fileName = QStringLiteral("TransLib");
    if (!Dialogs().saveFile(request) || request.fileName.trimmed().isEmpty()) {
        clearPackage();
        return;
    }
    // The name gets its final form before the existence test, so the checks, the creation and the
    // opening below all work on the same path.
    const QString path = PackageFileName(ResolveAgainst(ExecutableFolder(), request.fileName.trimmed()));
    if (QFileInfo::exists(path)) {
        // A new package never replaces the open library or a file in use.
        const QString library = DataMdl && DataMdl->ADOConnection->Connected() ? DataMdl->ADOConnection->ConnectionString() : QString();
        // This refusal comes before the replace question, so the user cannot agree to overwrite a
        // database in use.
        if (SameDatabase(PackageConnectionStrings(path).first(), library) || IsLibraryInUse(path)) {
            MessageBox(QStringLiteral("文件%1正在使用，不能用新的传送包替换它！").arg(path), QStringLiteral("新建传送包"),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        // No is the default button, and declining leaves the current package connected, unlike
        // cancelling the file dialog, which closes it.
        if (MessageBox(QStringLiteral("文件%1已经存在，是否用新的传送包替换它？").arg(path), QStringLiteral("新建传送包"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // The old connection is dropped only after all questions are settled; openPackage connects the
    // same object to the new file.
    package_->Close();
    if (main_)
        main_->ExtractRes(QStringLiteral("SYSDATA"), 101, path);
    else
        CreateEmptyLibrary(path);
    openPackage(path);
}

void TFormExport::RadioGroupExportTypeClick()
{
    Label2->show();
    EditExporTableName->show();
    // Each click on a type replaces the name in the box, including one the user has edited.
    EditExporTableName->setText(CurrentTemplateText(QStringLiteral("Name")));
}

void TFormExport::ButtonExportCurRcdClick()
{
    const QString caption = QStringLiteral("信息导出");
    if (!package_->Connected()) {
        MessageBox(QStringLiteral("请先用“查找”或“新建”指定传送包。"), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    const ExportKind kind = ItemIndex();
    if (kind == ExportKind::None) {
        MessageBox(QStringLiteral("请选择导出类型。"), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The query can close while this modeless window stays open, so its state is checked at each
    // export.
    TADOQuery* node = DataMdl ? DataMdl->Tabledoc : nullptr;
    if (!node || !node->Active())
        throw EDatabaseError(QStringLiteral("当前信息节点没有打开的数据，不能导出。"));
    ExportToPackage(*package_, EditExporTableName->text(), *node, ExportColumns(*main_, kind), kind);
    listPackageTables();
    MessageBox(QStringLiteral("导出成功！"), caption, MB_OK | MB_ICONINFORMATION);
}

void TFormExport::DelCurTableClick()
{
    QListWidgetItem* chosen = ListBoxTableName->currentItem();
    if (!chosen || !package_->Connected())
        return;
    const QString table = chosen->text();
    const QString caption = QStringLiteral("删除当前信息表");
    // A library chosen as package keeps its system tables.
    const QString library = DataMdl && DataMdl->ADOConnection->Connected() ? DataMdl->ADOConnection->ConnectionString() : QString();
    // The rule applies only when the package and the open library are the same database. In a
    // separate package, a table with a system table's name can be deleted.
    if (SameDatabase(package_->ConnectionString(), library) && !FindTableName(SystemTableNames(), table).isEmpty()) {
        MessageBox(QStringLiteral("%1是当前信息库的系统表，不能删除！").arg(table), caption, MB_OK | MB_ICONWARNING);
        return;
    }
    // Dropping a table removes its records too, so No is the default and pressing Enter does not
    // delete.
    if (MessageBox(QStringLiteral("真的删除信息表%1吗？").arg(table), caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The name comes from the list and may hold spaces or reserved words, so it is bracketed
    // before it goes into the SQL text.
    package_->Execute(QStringLiteral("DROP TABLE %1").arg(BracketName(table)));
    listPackageTables();
}

// Opens a new message through the system's mailto: handler, with no recipient, subject or body
// filled in.
void TFormExport::ButtonSendEmailClick() { ShellOpenUrl(QUrl(QStringLiteral("mailto:"))); }
