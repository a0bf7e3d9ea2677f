/*
 * Lists the library's tables, shows the rows of the selected one and creates, drops, renames,
 * copies or restructures tables by SQL on the library connection. The form has two modes. In list
 * mode Tabledoc holds the selected table, and openName_ records which one. In structure mode
 * DataMdl->TableStru holds one editable row per column: ButtonEditClick fills it, ButtonOKClick
 * hands the rows to ChangeTableStructure, and ButtonCancelClick drops them. The grids and the
 * navigator are switched between the two datasets on each change of mode, and Tabledoc is closed
 * before its table is altered or dropped.
 */
#include "dataview/form_tables_edit.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/schema.h"
#include "core/schema_target_connection.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/table_structure.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TFormTablesEdit* FormTablesEdit = nullptr;

namespace {
// DataMdl and its connection must exist before any method that calls this runs, as neither pointer
// is checked.
TADOConnection& library()
{
    return *DataMdl->ADOConnection;
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent, QBoxLayout* layout)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
}

// Returns an empty string both when the dialog is cancelled and when only blanks were typed, so
// callers need one test for "no name". Blanks around a name are cut: " Table1 " gives "Table1".
QString askName(const QString& caption, const QString& prompt, const QString& value)
{
    QString text = value;
    if (!InputQuery(caption, prompt, text))
        return {};
    return text.trimmed();
}
}  // namespace

TFormTablesEdit::TFormTablesEdit(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormTablesEdit"));
    setWindowTitle(QStringLiteral("信息表编辑器"));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    ListBoxTables = new QListWidget(splitter);
    ListBoxTables->setObjectName(QStringLiteral("ListBoxTables"));
    ListBoxTables->setToolTip(QStringLiteral("使用右键菜单可执行更多功能"));
    PopupMenuTables = new QMenu(this);
    PopupMenuTables->setObjectName(QStringLiteral("PopupMenuTables"));
    // Menu entries run the same member functions as the buttons, each through GuardedCall, so an
    // exception in a handler does not travel into Qt's signal code.
    auto item = [this](const char* name, const QString& caption, void (TFormTablesEdit::*handler)()) {
        QAction* a = PopupMenuTables->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
        return a;
    };
    MenuEdit = item("MenuEdit", QStringLiteral("修改"), &TFormTablesEdit::ButtonEditClick);
    MenuNew = item("MenuNew", QStringLiteral("新建"), &TFormTablesEdit::ButtonNewClick);
    MenuDelete = item("MenuDelete", QStringLiteral("删除"), &TFormTablesEdit::ButtonDeleteClick);
    MenuRename = item("MenuRename", QStringLiteral("改名"), &TFormTablesEdit::ButtonRenameClick);
    MenuSaveAs = item("MenuSaveAs", QStringLiteral("另存为"), &TFormTablesEdit::MenuSaveAsClick);
    MenuSaveStruAs = item("MenuSaveStruAs", QStringLiteral("另存信息表结构为"), &TFormTablesEdit::MenuSaveStruAsClick);
    ListBoxTables->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only if the preparation succeeded. The position comes in viewport
    // coordinates, hence the mapping through viewport() and not through the list itself.
    connect(ListBoxTables, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (GuardedCall([this] { PopupMenuTablesPopup(); }))
            PopupMenuTables->popup(ListBoxTables->viewport()->mapToGlobal(pos));
    });
    // A click always opens the table again, even the one already shown, which rereads its rows.
    connect(ListBoxTables, &QListWidget::itemClicked, this, [this] { GuardedCall([this] { ListBoxTablesClick(); }); });
    // Moving through the list with the keys shows each table too.
    connect(ListBoxTables, &QListWidget::currentRowChanged, this, [this] {
        // Setting the row from code fires this signal too, so the isOpen test avoids a second
        // opening. In structure mode the list must not touch Tabledoc. When the list becomes empty
        // the name is empty, and openTable then just closes the dataset.
        if (!structureMode_ && !isOpen(CurrentTable()))
            GuardedCall([this] { openTable(CurrentTable()); });
    });

    // This dataset belongs to the form and is separate from DataMdl->Tabledoc, which FormShow
    // closes.
    Tabledoc = new TADODataSet(this);
    Tabledoc->setObjectName(QStringLiteral("Tabledoc"));
    DocSource = new TDataSource(this);
    DocSource->setObjectName(QStringLiteral("DocSource"));
    DocSource->setDataSet(Tabledoc);
    DBGridDoc = new TDBGridEh(splitter);
    DBGridDoc->setObjectName(QStringLiteral("DBGridDoc"));
    DBGridDoc->SetOptions(DBGridDoc->Options() | dgEditing);
    docModel_ = new DataSetGridModel(this);
    docModel_->setDataSource(DocSource);
    DBGridDoc->setModel(docModel_);

    DBGridTableStru = new TDBGridEh(splitter);
    DBGridTableStru->setObjectName(QStringLiteral("DBGridTableStru"));
    DBGridTableStru->SetOptions(DBGridTableStru->Options() | dgEditing);
    // The structure grid's model gets no data source here; ButtonEditClick attaches it once the
    // work table is filled.
    struModel_ = new DataSetGridModel(this);
    DBGridTableStru->setModel(struModel_);
    // The order matters: FormShow puts the type list on Columns[2], which is CurType. Moving or
    // inserting an entry before it means changing that index as well.
    const struct {
        const char* field;
        const char* title;
    } columns[] = {{"SortID", "序号"}, {"CurFieldName", "字段名称"}, {"CurType", "类型"}, {"CurLength", "长度"}};
    for (const auto& c : columns) {
        TColumnEh* col = DBGridTableStru->Columns.Add();
        col->SetFieldName(QString::fromLatin1(c.field));
        col->SetTitleCaption(QString::fromUtf8(c.title));
        col->SetWidth(c.field == QLatin1String("CurFieldName") ? 160 : 80);
    }
    DBGridTableStru->hide();
    // The table list is a short strip above the rows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    splitter->setStretchFactor(2, 4);
    // Three panes are sized, but setStructureMode shows only one of the two grids at a time.
    splitter->setSizes({110, 440, 440});
    layout->addWidget(splitter, 1);

    DBNavigatorTableStru = new TDBNavigator(this);
    DBNavigatorTableStru->setObjectName(QStringLiteral("DBNavigatorTableStru"));
    DBNavigatorTableStru->SetDataSource(DocSource);
    // One bit stands for each button; the Edit and Refresh bits are cleared from the full set.
    DBNavigatorTableStru->SetVisibleButtons(TDBNavigator::AllButtons() & ~(1u << TDBNavigator::nbEdit) &
                                           ~(1u << TDBNavigator::nbRefresh));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigatorTableStru);
    buttons->addStretch(1);
    ButtonEdit = button(QStringLiteral("修改"), "ButtonEdit", this, buttons);
    ButtonNew = button(QStringLiteral("新建"), "ButtonNew", this, buttons);
    ButtonDelete = button(QStringLiteral("删除"), "ButtonDelete", this, buttons);
    ButtonRename = button(QStringLiteral("改名"), "ButtonRename", this, buttons);
    ButtonOK = button(QStringLiteral("确定"), "ButtonOK", this, buttons);
    ButtonCancel = button(QStringLiteral("取消"), "ButtonCancel", this, buttons);
    ButtonAppend = button(QStringLiteral("追加字段"), "ButtonAppend", this, buttons);
    layout->addLayout(buttons);
    const std::pair<QPushButton*, void (TFormTablesEdit::*)()> handlers[] = {
        {ButtonEdit, &TFormTablesEdit::ButtonEditClick},     {ButtonNew, &TFormTablesEdit::ButtonNewClick},
        {ButtonDelete, &TFormTablesEdit::ButtonDeleteClick}, {ButtonRename, &TFormTablesEdit::ButtonRenameClick},
        {ButtonOK, &TFormTablesEdit::ButtonOKClick},         {ButtonCancel, &TFormTablesEdit::ButtonCancelClick},
        {ButtonAppend, &TFormTablesEdit::ButtonAppendClick},
    };
    for (const auto& [b, handler] : handlers)
        connect(b, &QPushButton::clicked, this, [this, handler = handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
    setStructureMode(false);
    resize(720, 560);
}

TFormTablesEdit::~TFormTablesEdit()
{
    if (FormTablesEdit == this)
        FormTablesEdit = nullptr;
}

QStringList TFormTablesEdit::listedTables() const
{
    QStringList names;
    for (int i = 0; i < ListBoxTables->count(); ++i)
        names << ListBoxTables->item(i)->text();
    return names;
}

// Compares without regard to case or outer blanks, so "orders " is found when "Orders" is listed.
// It looks at the list on screen, not at the database, so every operation that adds or renames a
// table must update the list too.
bool TFormTablesEdit::nameIsListed(const QString& name) const
{
    for (const QString& t : listedTables())
        if (t.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Gives an empty string when no row is current; the handlers take that as "nothing to do".
QString TFormTablesEdit::CurrentTable() const
{
    QListWidgetItem* i = ListBoxTables->currentItem();
    return i ? i->text() : QString();
}

// Hiding the list also takes its context menu away, so the user cannot pick another table while a
// structure is being edited. ButtonOKClick and ButtonCancelClick rely on that when they ask
// CurrentTable() again.
void TFormTablesEdit::setStructureMode(bool on)
{
    structureMode_ = on;
    DBGridDoc->setVisible(!on);
    ListBoxTables->setVisible(!on);
    DBGridTableStru->setVisible(on);
    for (QPushButton* b : {ButtonEdit, ButtonNew, ButtonDelete, ButtonRename})
        b->setVisible(!on);
    for (QPushButton* b : {ButtonOK, ButtonCancel, ButtonAppend})
        b->setVisible(on);
}

void TFormTablesEdit::FormShow()
{
    // The structure work table is tried once; the node's data closes, as
    // its table may change here.
    SetKeyboardLayout();
    DataMdl->TableStru->Open();
    DataMdl->TableStru->Close();
    DataMdl->Tabledoc->Close();
    // The library's tables without the system tables; the first one opens.
    QStringList names = library().TableNames();
    FilterTableNames(names, BackendOfConnection(library()));
    ListBoxTables->clear();
    ListBoxTables->addItems(names);
    if (ListBoxTables->count() > 0) {
        // Selecting row 0 normally opens the table through the row signal. The check catches the
        // case where that did not happen, and an error in this second attempt goes to the caller
        // of FormShow instead of ending in the signal's GuardedCall.
        ListBoxTables->setCurrentRow(0);
        if (!isOpen(CurrentTable()))
            openTable(CurrentTable());
    }
    // The type column offers the field types a column can be changed to.
    DBGridTableStru->Columns[2]->SetPickList(EditableFieldTypeNames());
}

void TFormTablesEdit::FormClose()
{
    Tabledoc->Close();
    // DataMdl is tested because the data module may already be gone when the window closes.
    if (DataMdl && DataMdl->TableStru->Active())
        DataMdl->TableStru->Close();
}

void TFormTablesEdit::openTable(const QString& name)
{
    Tabledoc->Close();
    // The name is cleared before the attempt and set only after Open() succeeded, so after a
    // failure isOpen() does not claim that the table is shown. BracketName lets names with blanks
    // work in the statement.
    openName_.clear();
    if (name.isEmpty())
        return;
    Tabledoc->setConnection(&library());
    Tabledoc->setCommandText(QStringLiteral("SELECT * FROM ") + BracketName(name));
    Tabledoc->Open();
    openName_ = name;
}

bool TFormTablesEdit::isOpen(const QString& name) const
{
    // The name alone is not enough: several methods close Tabledoc directly and leave openName_
    // standing, so Active() must be tested as well.
    return !name.isEmpty() && Tabledoc->Active() && openName_ == name;
}

void TFormTablesEdit::ListBoxTablesClick()
{
    openTable(CurrentTable());
}

// Describes the table from the fields of the open Tabledoc, not from a catalogue query. The mode
// changes only at the very end, so an error on the way leaves the form in list mode.
void TFormTablesEdit::ButtonEditClick()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    // The structure rows are read from the chosen table itself.
    if (!isOpen(table))
        openTable(table);
    TADOQuery* stru = DataMdl->TableStru;
    // The structure work table is emptied with the grid detached and without
    // new-record defaults.
    struModel_->setDataSet(nullptr);
    DBNavigatorTableStru->SetDataSource(nullptr);
    // TableStru is shared through DataMdl, so its handler is put back on both the normal and the
    // error path. Rows added later by ButtonAppendClick need it again.
    auto newRecord = stru->OnNewRecord;
    stru->OnNewRecord = nullptr;
    try {
        stru->Close();
        stru->setSort(QString());
        // The work table serves one table at a time, so all its rows are removed, whatever table
        // they described.
        library().Execute(QStringLiteral("DELETE  FROM DocTblStr;"));
        // One structure row per column of the table, the old name and type kept
        // beside the editable ones.
        stru->Open();
        for (int i = 0; i < Tabledoc->FieldCount(); ++i) {
            TField* f = Tabledoc->Fields[i];
            const QString type = FieldTypeNameOf(f->DataType());
            stru->Append();
            // Fields count from 0 and SortID from 1, so a table with three columns gets 1, 2 and
            // 3.
            stru->FieldByName(QStringLiteral("SortID"))->setAsInteger(i + 1);
            stru->FieldByName(QStringLiteral("CurFieldName"))->setAsString(f->FieldName());
            stru->FieldByName(QStringLiteral("OldFieldName"))->setAsString(f->FieldName());
            stru->FieldByName(QStringLiteral("CurType"))->setAsString(type);
            stru->FieldByName(QStringLiteral("OldType"))->setAsString(type);
            // A field of size 0 gets no length at all. A text field of size 50 gets 50 in both
            // columns, while a BCD field of size 4 gets only OldLength 4, so its size is not
            // offered as an editable length.
            if (f->Size() != 0 && f->DataType() != ftBCD)
                stru->FieldByName(QStringLiteral("CurLength"))->setAsInteger(f->Size());
            if (f->Size() != 0)
                stru->FieldByName(QStringLiteral("OldLength"))->setAsInteger(f->Size());
            stru->FieldByName(QStringLiteral("OldField"))->setAsBoolean(true);
            stru->Post();
        }
        // The rows are stored and read back in column order.
        stru->UpdateBatch();
        stru->Close();
        stru->Open();
        stru->setSort(QStringLiteral("SortID"));
    } catch (...) {
        stru->OnNewRecord = newRecord;
        throw;
    }
    // The handler must be back before the grid and navigator are attached, as from then on the
    // user can add rows.
    stru->OnNewRecord = newRecord;
    struModel_->setDataSource(DataMdl->TblStruSource);
    DBNavigatorTableStru->SetDataSource(DataMdl->TblStruSource);
    setStructureMode(true);
}

void TFormTablesEdit::ButtonAppendClick()
{
    // The new row stays in insert state. If the user presses OK without leaving it, ButtonOKClick
    // posts it.
    DataMdl->TableStru->Append();
}

void TFormTablesEdit::ButtonCancelClick()
{
    TADOQuery* stru = DataMdl->TableStru;
    if (stru->Active()) {
        // Cancel() drops the record being edited and CancelBatch() the posted rows not yet stored.
        // The table itself was not touched, so opening it again is enough to return to list mode.
        stru->Cancel();
        stru->CancelBatch();
        stru->Close();
    }
    openTable(CurrentTable());
    DBNavigatorTableStru->SetDataSource(DocSource);
    setStructureMode(false);
}

void TFormTablesEdit::ButtonOKClick()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    TADOQuery* stru = DataMdl->TableStru;
    // A work table left from an earlier run may hold the only copy of a
    // table: it is dropped only when the developer agrees.
    bool dropWorkTable = false;
    if (WorkTableExists(library())) {
        if (!AskYesNo(QStringLiteral("信息库中已有工作表%1，它可能保存着某个信息表唯一的数据副本。\n删除它并继续修改结构吗？")
                          .arg(StructureWorkTableName()),
                      QStringLiteral("结构修改"), true))
            return;
        // Only the permission is noted here. The work table is dropped, if at all, by
        // ChangeTableStructure, so the steps in between can still fail without losing it.
        dropWorkTable = true;
    }
    // The edited structure is stored and read back in column order.
    if (stru->State() == dsEdit || stru->State() == dsInsert)
        stru->Post();
    stru->UpdateBatch();
    stru->Close();
    stru->setSort(QStringLiteral("SortID ASC"));
    stru->Open();
    // The table is rebuilt with the edited columns, its rows kept; on an error
    // it stays as it was.
    QList<StructureColumn> columns;
    // The rows arrive in SortID order, which sets the order of the list: rows numbered 3, 1, 2 are
    // handed over as 1, 2, 3. Each carries its old name and type as well, so a column renamed from
    // A to B arrives with name B and oldName A.
    for (stru->First(); !stru->Eof(); stru->Next()) {
        StructureColumn c;
        c.sortId = stru->FieldByName(QStringLiteral("SortID"))->AsInteger();
        c.name = stru->FieldByName(QStringLiteral("CurFieldName"))->AsString();
        c.type = stru->FieldByName(QStringLiteral("CurType"))->AsString();
        c.length = stru->FieldByName(QStringLiteral("CurLength"))->AsInteger();
        c.oldName = stru->FieldByName(QStringLiteral("OldFieldName"))->AsString();
        c.oldType = stru->FieldByName(QStringLiteral("OldType"))->AsString();
        columns << c;
    }
    // The form's own dataset is closed so that it does not hold the table while it is rebuilt.
    Tabledoc->Close();
    try {
        ChangeTableStructure(library(), table, columns, dropWorkTable);
    } catch (...) {
        // The table is as it was; the edited structure stays for correction.
        openTable(table);
        // Throwing again skips everything below, so the form stays in structure mode with
        // TableStru still open.
        throw;
    }
    stru->Close();
    stru->Open();
    MessageBox(QStringLiteral("结构修改成功"), QStringLiteral("结构修改"), MB_OK);
    openTable(table);
    DBNavigatorTableStru->SetDataSource(DocSource);
    struModel_->setDataSet(nullptr);
    setStructureMode(false);
}

// Creates the table with a single auto-numbered key column, ID, and goes straight on to structure
// mode, where further columns are added.
void TFormTablesEdit::ButtonNewClick()
{
    const QString name = askName(QStringLiteral("输入新表名称"), QStringLiteral("请为该表指定一个名称：    "), QStringLiteral("Table1"));
    if (name.isEmpty())
        return;
    if (nameIsListed(name)) {
        MessageBox(QStringLiteral("信息表名称已经存在！"), QStringLiteral("创建信息表"), MB_OK);
        return;
    }
    // The name is checked before any SQL runs, here as in renaming and copying.
    CheckNewUserTableName(name);
    library().Execute(QStringLiteral("CREATE TABLE %1 ([ID]  int IDENTITY(1,1) PRIMARY KEY CLUSTERED)").arg(BracketName(name)));
    ListBoxTables->addItem(name);
    // The new entry must be current before ButtonEditClick, which takes its table from
    // CurrentTable().
    ListBoxTables->setCurrentRow(ListBoxTables->count() - 1);
    openTable(name);
    ButtonEditClick();
    MessageBox(QStringLiteral("信息表已经成功创建！"), QStringLiteral("创建信息表"), MB_OK);
}

void TFormTablesEdit::ButtonDeleteClick()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    if (MessageBox(QStringLiteral("真的删除选定信息表吗?"), QStringLiteral("删除信息表"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Tabledoc->Close();
    library().Execute(QStringLiteral("DROP TABLE ") + BracketName(table));
    // Removing the entry moves the current row, and the row signal then opens the table it lands
    // on. The entry goes only after DROP TABLE succeeded; if that throws, the table stays listed.
    // takeItem hands over ownership, hence the delete.
    delete ListBoxTables->takeItem(ListBoxTables->currentRow());
}

void TFormTablesEdit::ButtonRenameClick()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    // The table is closed before the question, so both early returns below have to open it again.
    Tabledoc->Close();
    const QString name = askName(QStringLiteral("信息表改名"), QStringLiteral("请输入信息表的新名称：    "), table);
    if (name.isEmpty()) {
        openTable(table);
        return;
    }
    // The table's own name is in the list as well, so confirming the proposed name unchanged, or
    // changing only its case, is answered as "already exists".
    if (nameIsListed(name)) {
        MessageBox(QStringLiteral("信息表名称已经存在！"), QStringLiteral("信息表改名"), MB_OK);
        openTable(table);
        return;
    }
    CheckNewUserTableName(name);
    // The table takes the new name whole: its key, auto-number and defaults
    // stay with its rows (a copy under the new name would lose them, and new
    // records would get no number).
    library().Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(BracketName(table), BracketName(name)));
    // The text changes but the current row does not, so no row signal fires and the table must be
    // opened explicitly below.
    ListBoxTables->currentItem()->setText(name);
    MessageBox(QStringLiteral("信息表改名成功！"), QStringLiteral("信息表改名"), MB_OK);
    openTable(name);
}

// Serves both copy commands. The proposed name is that of the source, so it has to be altered to
// pass nameIsListed.
void TFormTablesEdit::saveTableAs(const QString& prompt, bool structureOnly)
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    const QString name = askName(QStringLiteral("输入新表名称"), prompt, table);
    if (name.isEmpty())
        return;
    if (nameIsListed(name)) {
        MessageBox(QStringLiteral("信息表名称已经存在！"), QStringLiteral("当前表另存为"), MB_OK);
        return;
    }
    CheckNewUserTableName(name);
    // SELECT INTO creates the target from the columns of the source. The condition 1=2 is true for
    // no row, so with structureOnly the new table has the columns but stays empty.
    library().Execute(QStringLiteral("SELECT *  INTO %1 FROM %2").arg(BracketName(name), BracketName(table)) +
                      (structureOnly ? QStringLiteral(" where 1=2") : QString()));
    // The copy is listed without being selected, so the source stays current and open.
    ListBoxTables->addItem(name);
    MessageBox(QStringLiteral("保存成功！"), QStringLiteral("当前表另存为"), MB_OK);
}

void TFormTablesEdit::MenuSaveAsClick()
{
    saveTableAs(QStringLiteral("当前表另存为:    "), false);
}

void TFormTablesEdit::MenuSaveStruAsClick()
{
    saveTableAs(QStringLiteral("当前表另存为:    "), true);
}

void TFormTablesEdit::PopupMenuTablesPopup()
{
    // Gives the menu commands a table to work on when nothing is selected yet. With an empty list
    // the menu still opens: creating a table works, and the other commands return at once because
    // CurrentTable() is empty.
    if (!ListBoxTables->currentItem() && ListBoxTables->count() > 0) {
        ListBoxTables->setCurrentRow(0);
        openTable(CurrentTable());
    }
}
