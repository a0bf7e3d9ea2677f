/*
 * Moves whole tables between the open library and a second database held in other_, and drops
 * tables on either side. Both directions go through CopyTableShowingProgress and then re-read the
 * receiving side's list, so the lists show what the databases report. The outside connection has
 * to be opened through ButtonSelectLibClick first, while the library is looked up again through
 * library() at each use. FormShow fills the inside list by calling the check box handler, which
 * serves as the general refresh for that side.
 */
#include "exchange/form_import_table.h"

#include "core/conn_string_editor.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/progress_window.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "dataview/node_settings_ui.h"
#include "exchange/exchange_form_parts.h"
#include "exchange/type_map.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormImportTable* FormImportTable = nullptr;

// The editor works on parsed settings, and the caller's string is overwritten only after OK, so a
// cancel leaves it exactly as it was.
bool AskConnectionString(QString& connectionString, QWidget* parent)
{
    TConnStringEditor editor(parent);
    editor.SetSettings(ParseConnectionSettings(connectionString));
    if (Dialogs().showModal(editor) != mrOk)
        return false;
    connectionString = BuildConnectionString(editor.Settings());
    return true;
}

int CopyTableShowingProgress(QWidget* owner, TADOConnection& source, const QString& table, TADOConnection& target,
                             bool intoLibrary)
{
    ProgressWindow progress(owner, QStringLiteral("信息表交换"), QStringLiteral("正在复制信息表%1...").arg(table));
    progress.showNow();
    // The table keeps its name on the target side. The flag selects the direction of the column
    // type mapping: Inward when the library receives the table, Outward when the other database
    // does.
    return CopyWholeTable(source, table, target, table, intoLibrary ? TypeMapForm::Inward : TypeMapForm::Outward,
                          [&](int done, int total) {
                              progress.setText(QStringLiteral("正在复制信息表%1：%2/%3").arg(table).arg(done).arg(total));
                              QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                          });
}

namespace {

// Builds a list whose context menu consists of the actions added to it, here just the drop
// command. The action is handed back through the reference so that the constructor can connect it,
// and the list owns it as its parent.
QListWidget* tableList(QWidget* parent, const char* name, QAction*& drop, const char* dropName)
{
    auto* list = Named(new QListWidget(parent), name);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    drop = new QAction(QStringLiteral("删除当前信息表"), list);
    drop->setObjectName(QString::fromLatin1(dropName));
    list->addAction(drop);
    return list;
}

bool isSystemTable(const QString& name) { return !FindTableName(SystemTableNames(), name).isEmpty(); }

bool askDrop(const QString& table)
{
    // The second button, No, is the default, so pressing Enter by reflex does not drop the table.
    return MessageBox(QStringLiteral("真的删除信息表%1吗？删除后表中的数据将不能恢复。").arg(table), QStringLiteral("删除当前信息表"),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void refuseSystemTable(const QString& table)
{
    MessageBox(QStringLiteral("%1是当前信息库的系统表，不能删除！").arg(table), QStringLiteral("删除当前信息表"), MB_OK | MB_ICONWARNING);
}

}  // namespace

TFormImportTable::TFormImportTable(QWidget* owner) : QDialog(owner), other_(std::make_unique<TADOConnection>())
{
    FormImportTable = this;
    // Copies keep a stored null of a yes/no column as null.
    other_->KeepNullFlags = true;
    setObjectName(QStringLiteral("FormImportTable"));
    setWindowTitle(QStringLiteral("信息表交换"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // Creates the row's edit field and button and stores them in the two members passed by
    // reference; ButtonSelectLib must be set before it is connected below.
    AddDestinationRow(this, layout, QStringLiteral("外部数据："), QStringLiteral("打开"), Editdestination, ButtonSelectLib);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("本系统信息表："), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("外部数据源信息表："), this), 0, 2);
    ListBoxTableInside = tableList(this, "ListBoxTableInside", DelCurInsideTable, "DelCurInsideTable");
    ListBoxTableName = tableList(this, "ListBoxTableName", DelCurOutsideTable, "DelCurOutsideTable");
    grid->addWidget(ListBoxTableInside, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    ButtonAddItemToLeft = Named(new QPushButton(QStringLiteral("<<=="), this), "ButtonAddItemToLeft");
    ButtonAddItemToRight = Named(new QPushButton(QStringLiteral("==>>"), this), "ButtonAddItemToRight");
    middle->addWidget(ButtonAddItemToLeft);
    middle->addWidget(ButtonAddItemToRight);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(ListBoxTableName, 1, 2);
    layout->addLayout(grid, 1);
    CheckBoxShowSysTable = Named(new QCheckBox(QStringLiteral("显示系统表"), this), "CheckBoxShowSysTable");
    layout->addWidget(CheckBoxShowSysTable);
    resize(620, 420);

    OnClick(ButtonSelectLib, this, &TFormImportTable::ButtonSelectLibClick);
    OnClick(ButtonAddItemToLeft, this, &TFormImportTable::ButtonAddItemToLeftClick);
    OnClick(ButtonAddItemToRight, this, &TFormImportTable::ButtonAddItemToRightClick);
    // The clicked signal fires for user actions only, so setting the box from code does not reload
    // the list.
    connect(CheckBoxShowSysTable, &QCheckBox::clicked, this, [this] { GuardedCall([this] { CheckBoxShowSysTableClick(); }); });
    connect(DelCurInsideTable, &QAction::triggered, this, [this] { GuardedCall([this] { DelCurInsideTableClick(); }); });
    connect(DelCurOutsideTable, &QAction::triggered, this, [this] { GuardedCall([this] { DelCurOutsideTableClick(); }); });
    FormCreate();
}

TFormImportTable::~TFormImportTable()
{
    if (FormImportTable == this)
        FormImportTable = nullptr;
}

// The connection is fetched anew on each call instead of being kept in a member, so a library
// closed or replaced while this window is open is noticed. Callers should use the reference at
// once and not store it.
TADOConnection& TFormImportTable::library()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        throw EDatabaseError(QStringLiteral("没有打开的信息库。"));
    return *DataMdl->ADOConnection;
}

// With no library open this throws, because the refresh goes through library().
void TFormImportTable::FormShow() { CheckBoxShowSysTableClick(); }

void TFormImportTable::ButtonSelectLibClick()
{
    other_->Close();
    QString cs = destination_;
    if (!AskConnectionString(cs, this))
        return;
    // The full string is kept for the connection and as the starting point of the next edit; the
    // field displays only the masked form.
    destination_ = cs;
    Editdestination->setText(MaskedConnectionString(cs));
    ListBoxTableName->clear();
    // Accepting an empty string is a way to disconnect: the old connection is already closed, the
    // list is empty, and nothing is opened.
    if (cs.trimmed().isEmpty())
        return;
    other_->setConnectionString(cs);
    other_->Open();
    listOutsideTables();
}

// Needs an open connection. The names are always filtered here, by the rules of the other
// database's backend; the system table check box affects only the inside list.
void TFormImportTable::listOutsideTables()
{
    QStringList names = other_->TableNames();
    FilterTableNames(names, BackendOfConnection(*other_));
    ListBoxTableName->clear();
    ListBoxTableName->addItems(names);
}

void TFormImportTable::CheckBoxShowSysTableClick()
{
    TADOConnection& lib = library();
    QStringList names = lib.TableNames();
    if (!CheckBoxShowSysTable->isChecked())
        FilterTableNames(names, BackendOfConnection(lib));
    ListBoxTableInside->clear();
    ListBoxTableInside->addItems(names);
}

void TFormImportTable::ButtonAddItemToLeftClick()
{
    QListWidgetItem* chosen = ListBoxTableName->currentItem();
    if (!chosen)
        return;
    if (!other_->Connected())
        throw EDatabaseError(QStringLiteral("请先用“打开”连接外部数据。"));
    const QString table = chosen->text();
    // The result is not tested, so a refused name can stop the copy only by an exception. The
    // check comes first so that nothing has been written to the library by then.
    CheckNewUserTableName(table);
    CopyTableShowingProgress(this, *other_, table, library(), true);
    CheckBoxShowSysTableClick();
}

void TFormImportTable::ButtonAddItemToRightClick()
{
    QListWidgetItem* chosen = ListBoxTableInside->currentItem();
    if (!chosen)
        return;
    if (!other_->Connected())
        throw EDatabaseError(QStringLiteral("请先用“打开”连接外部数据。"));
    CopyTableShowingProgress(this, library(), chosen->text(), *other_, false);
    listOutsideTables();
}

void TFormImportTable::DelCurInsideTableClick()
{
    QListWidgetItem* chosen = ListBoxTableInside->currentItem();
    if (!chosen)
        return;
    const QString table = chosen->text();
    // System tables can be selected while the check box shows them, so they are turned away before
    // the question is even asked.
    if (isSystemTable(table)) {
        refuseSystemTable(table);
        return;
    }
    if (!askDrop(table))
        return;
    // A table name cannot be passed as a parameter of DROP TABLE, so it goes into the statement
    // text in the form BracketName gives it.
    library().Execute(QStringLiteral("DROP TABLE %1").arg(BracketName(table)));
    // takeItem removes the row but passes ownership of the item to the caller, hence the delete.
    // It runs only after the DROP succeeded; if Execute throws, the table stays listed.
    delete ListBoxTableInside->takeItem(ListBoxTableInside->row(chosen));
}

void TFormImportTable::DelCurOutsideTableClick()
{
    QListWidgetItem* chosen = ListBoxTableName->currentItem();
    if (!chosen || !other_->Connected())
        return;
    const QString table = chosen->text();
    // The other database may be the open library itself.
    if (isSystemTable(table) && SameDatabase(other_->ConnectionString(), library().ConnectionString())) {
        refuseSystemTable(table);
        return;
    }
    if (!askDrop(table))
        return;
    other_->Execute(QStringLiteral("DROP TABLE %1").arg(BracketName(table)));
    delete ListBoxTableName->takeItem(ListBoxTableName->row(chosen));
}
