/*
 * Turns the viewer's controls into a bound WHERE condition, runs it against SysLog and copies the
 * rows into a grid. ButtonFilterLogsClick goes through CurrentFilter and BuildLogFilterCondition
 * to openLogs, which opens ADOQueryLogs and calls fillGrid. Grid and query are two cursors over
 * the same rows, and moveTo keeps them in step, grid row n being record n + 1. The node filter
 * takes a detour through shared state: selecting a tree node filters DataMdl->TableTemplate, and
 * CurrentFilter reads the ID from there. FormShow therefore has to run first, as it sets the
 * query's connection and saves the TableTemplate filter that FormClose puts back.
 */
#include "core/form_users_logs.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/modal_form.h"
#include "core/system_info.h"
#include "core/template_tree.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TFormUsersLogs* FormUsersLogs = nullptr;

// These strings are the captions of the check list and also the values compared with [OptionName],
// so a changed caption changes which rows the filter finds. The list is built on the first call
// and the reference stays valid afterwards.
const QStringList& LogOptionNames()
{
    static const QStringList names = {
        QStringLiteral("系统登录"),   QStringLiteral("系统退出"),     QStringLiteral("信息访问"),
        QStringLiteral("记录修改"),   QStringLiteral("记录增加"),     QStringLiteral("记录删除"),
        QStringLiteral("打开录入窗口"), QStringLiteral("关闭录入窗口"), QStringLiteral("打开报表"),
        QStringLiteral("打印报表"),   QStringLiteral("关闭报表"),     QStringLiteral("打开分析"),
        QStringLiteral("关闭分析"),   QStringLiteral("数据处理"),     QStringLiteral("SQL命令窗口"),
    };
    return names;
}

namespace {

// A LIKE pattern matching `text` literally, with "!" as the escape character.
QString likeLiteral(const QString& text)
{
    QString out;
    for (QChar c : text) {
        // The escape character is escaped too, otherwise a "!" in the name would swallow the
        // character after it. For example "a_b!" becomes "a!_b!!".
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

// TreeTemplateChange reads the node's ID from column 0 under this role, so the tree's items have
// to carry it there.
const int kIdRole = Qt::UserRole;

} // namespace

// Collects one part per active criterion and joins the parts with AND, adding the values under the
// same names as the markers. The period is added unconditionally, so the result is never empty;
// ButtonDeleteFilterLogsClick relies on that when it appends the condition to "WHERE ".
LogFilterCondition BuildLogFilterCondition(const LogFilter& filter)
{
    LogFilterCondition c;
    QStringList parts;
    // The period runs from the start day's midnight to before the day after the end.
    parts << QStringLiteral("[LogTime] >= :LogStart AND [LogTime] < :LogEnd");
    c.params.append({QStringLiteral("LogStart"), QDateTime(filter.start, QTime(0, 0))});
    // The end day counts in full: with start and end both on the 5th, the range runs from the 5th
    // at 00:00 up to, but not including, the 6th at 00:00. An end before the start matches
    // nothing.
    c.params.append({QStringLiteral("LogEnd"), QDateTime(filter.end.addDays(1), QTime(0, 0))});
    // An operator matches the whole user name or the name after the last "\" of
    // "computer\user".
    if (!filter.user.isEmpty()) {
        parts << QStringLiteral("([User] = :LogUser OR [User] LIKE :LogUserPattern ESCAPE '!')");
        c.params.append({QStringLiteral("LogUser"), filter.user});
        // The backslash in front of the name keeps longer names out: for "Ann" the pattern is
        // "%\Ann", which matches "PC1\Ann" but not "PC1\JoAnn". Only the pattern is escaped; the
        // equality test above needs the name as it is.
        c.params.append({QStringLiteral("LogUserPattern"), QStringLiteral("%\\") + likeLiteral(filter.user)});
    }
    // Any of the chosen kinds of entry.
    if (!filter.kinds.isEmpty()) {
        QStringList any;
        for (int i = 0; i < filter.kinds.size(); ++i) {
            // Each kind gets its own marker by position, so two kinds give "([OptionName] =
            // :LogKind0 OR [OptionName] = :LogKind1)".
            const QString name = QStringLiteral("LogKind%1").arg(i);
            any << QStringLiteral("[OptionName] = :%1").arg(name);
            c.params.append({name, filter.kinds[i]});
        }
        // The parentheses are needed because AND binds tighter than OR; without them the second
        // kind would match outside the period too.
        parts << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // Only the entries of the chosen node.
    if (!filter.nodeId.isNull()) {
        parts << QStringLiteral("[NodeID] = :LogNode");
        // The test above is for a null variant, not for zero, so a node ID of 0 still filters.
        c.params.append({QStringLiteral("LogNode"), filter.nodeId.toInt()});
    }
    c.where = parts.join(QStringLiteral(" AND "));
    return c;
}

// The callback runs before the base class opens the list, so the popup already shows the refilled
// items. An unset callback is skipped.
void TDropDownComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------
TFormUsersLogs::TFormUsersLogs(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormUsersLogs"));
    setWindowTitle(QStringLiteral("日志查看器"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    GroupBoxFilter = new QGroupBox(QStringLiteral("日志查看筛选"), this);
    GroupBoxFilter->setObjectName(QStringLiteral("GroupBoxFilter"));
    auto* filterLayout = new QGridLayout(GroupBoxFilter);
    filterLayout->addWidget(new QLabel(QStringLiteral("期间:"), GroupBoxFilter), 0, 0);
    DateTimePickerStart = new QDateEdit(GroupBoxFilter);
    DateTimePickerStart->setObjectName(QStringLiteral("DateTimePickerStart"));
    DateTimePickerStart->setCalendarPopup(true);
    filterLayout->addWidget(DateTimePickerStart, 0, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("至"), GroupBoxFilter), 0, 2);
    DateTimePickerEnd = new QDateEdit(GroupBoxFilter);
    DateTimePickerEnd->setObjectName(QStringLiteral("DateTimePickerEnd"));
    DateTimePickerEnd->setCalendarPopup(true);
    filterLayout->addWidget(DateTimePickerEnd, 0, 3);
    filterLayout->addWidget(new QLabel(QStringLiteral("操作者:"), GroupBoxFilter), 1, 0);
    ComboBoxUsers = new TDropDownComboBox(GroupBoxFilter);
    ComboBoxUsers->setObjectName(QStringLiteral("ComboBoxUsers"));
    ComboBoxUsers->setEditable(false);
    // Refilling on each drop-down picks up the user names as they are at that moment, so nothing
    // has to be loaded when the window opens.
    ComboBoxUsers->OnDropDown = [this] { ComboBoxUsersDropDown(); };
    filterLayout->addWidget(ComboBoxUsers, 1, 1, 1, 3);
    filterLayout->addWidget(new QLabel(QStringLiteral("操作类型:"), GroupBoxFilter), 2, 0);
    CheckListBoxOptionName = new QListWidget(GroupBoxFilter);
    CheckListBoxOptionName->setObjectName(QStringLiteral("CheckListBoxOptionName"));
    for (const QString& name : LogOptionNames()) {
        auto* item = new QListWidgetItem(name, CheckListBoxOptionName);
        // The check state is what CurrentFilter reads; the row selected in this list has no effect
        // on the filter.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    filterLayout->addWidget(CheckListBoxOptionName, 2, 1, 1, 3);
    TreeTemplate = new QTreeWidget(GroupBoxFilter);
    TreeTemplate->setObjectName(QStringLiteral("TreeTemplate"));
    TreeTemplate->setHeaderHidden(true);
    TreeTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    filterLayout->addWidget(TreeTemplate, 0, 4, 3, 1);
    CheckBoxTreeView = new QCheckBox(QStringLiteral("查看选定信息节点日志记录"), GroupBoxFilter);
    CheckBoxTreeView->setObjectName(QStringLiteral("CheckBoxTreeView"));
    filterLayout->addWidget(CheckBoxTreeView, 3, 4);
    layout->addWidget(GroupBoxFilter);
    connect(TreeTemplate, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { GuardedCall([&] { TreeTemplateChange(current); }); });

    auto* buttons = new QHBoxLayout;
    // Creates a button, stores it in the given member and connects its click. The inner lambda
    // copies the handler pointer, because the helper's own parameters are gone by the time the
    // button is clicked.
    auto button = [&](QPushButton*& b, const char* name, const QString& caption, void (TFormUsersLogs::*handler)()) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { GuardedCall([&] { (this->*handler)(); }); });
    };
    button(ButtonFilterLogs, "ButtonFilterLogs", QStringLiteral("查看筛选日志"), &TFormUsersLogs::ButtonFilterLogsClick);
    button(ButtonAllLogs, "ButtonAllLogs", QStringLiteral("查看全部日志"), &TFormUsersLogs::ButtonAllLogsClick);
    button(ButtonDeleteFilterLogs, "ButtonDeleteFilterLogs", QStringLiteral("清除当前日志"),
           &TFormUsersLogs::ButtonDeleteFilterLogsClick);
    button(ButtonDeleteAllLogs, "ButtonDeleteAllLogs", QStringLiteral("清除全部日志"),
           &TFormUsersLogs::ButtonDeleteAllLogsClick);
    layout->addLayout(buttons);

    DBGridLogs = new QTableWidget(0, 5, this);
    DBGridLogs->setObjectName(QStringLiteral("DBGridLogs"));
    // The captions follow the order of the columns array in fillGrid; the two have to change
    // together.
    DBGridLogs->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("操作者"), QStringLiteral("操作"),
                                           QStringLiteral("项目"), QStringLiteral("ID")});
    DBGridLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridLogs->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridLogs->verticalHeader()->hide();
    layout->addWidget(DBGridLogs, 1);
    // Fires for a click or a key in the grid and moves the query to that row. Code that sets the
    // current cell itself blocks this signal.
    connect(DBGridLogs, &QTableWidget::currentCellChanged, this,
            [this](int row) { GuardedCall([&] { moveTo(row); }); });

    layout->addWidget(new QLabel(QStringLiteral("当前日志详细描述:"), this));
    DBMemoDetail = new QPlainTextEdit(this);
    DBMemoDetail->setObjectName(QStringLiteral("DBMemoDetail"));
    DBMemoDetail->setReadOnly(true);
    layout->addWidget(DBMemoDetail);

    DBNavigatorLogs = new QToolBar(this);
    DBNavigatorLogs->setObjectName(QStringLiteral("DBNavigatorLogs"));
    // Each action works out its target row when it is triggered. Stepping back from the first row
    // asks for -1 and stepping on from the last asks for the row count; moveTo ignores both.
    auto nav = [&](const char* text, const char* hint, auto handler) {
        QAction* a = DBNavigatorLogs->addAction(QString::fromUtf8(text));
        a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, [this, handler] { GuardedCall([&] { handler(this); }); });
        return a;
    };
    NavigatorFirst = nav("|<", "第一条记录", [](TFormUsersLogs* f) { f->moveTo(0); });
    NavigatorPrior = nav("<", "前一条记录", [](TFormUsersLogs* f) { f->moveTo(f->DBGridLogs->currentRow() - 1); });
    NavigatorNext = nav(">", "下一条记录", [](TFormUsersLogs* f) { f->moveTo(f->DBGridLogs->currentRow() + 1); });
    NavigatorLast = nav(">|", "最后一条记录", [](TFormUsersLogs* f) { f->moveTo(f->DBGridLogs->rowCount() - 1); });
    NavigatorDelete = nav("-", "删除记录", [](TFormUsersLogs* f) { f->NavigatorDeleteClick(); });
    layout->addWidget(DBNavigatorLogs);

    ADOQueryLogs = new TADOQuery(this);
    ADOQueryLogs->setObjectName(QStringLiteral("ADOQueryLogs"));
    // openLogs replaces this text before it opens the query, and the connection is set in
    // FormShow.
    ADOQueryLogs->SQL.setText(QStringLiteral("SELECT * FROM SYSLOG"));
    ADOQueryLogs->CacheSize = 100;
    ADOQueryLogs->CursorType = ctOpenForwardOnly;
    DataSourceLogs = new TDataSource(this);
    DataSourceLogs->setObjectName(QStringLiteral("DataSourceLogs"));
    DataSourceLogs->setDataSet(ADOQueryLogs);
    resize(760, 560);
}

// Covers a viewer that is destroyed without having been closed. The destructor body runs before Qt
// deletes the child objects, so FormClose can still use ADOQueryLogs.
TFormUsersLogs::~TFormUsersLogs()
{
    if (!closed_)
        FormClose();
    if (FormUsersLogs == this)
        FormUsersLogs = nullptr;
}

// Prepares a showing: the period becomes today, the query gets its connection and the node tree is
// read. No log rows are loaded until one of the buttons asks for them.
void TFormUsersLogs::FormShow()
{
    DateTimePickerStart->setDate(QDate::currentDate());
    DateTimePickerEnd->setDate(QDate::currentDate());
    // Through the client cache the log is the server's.
    if (!SystemInfo.ConnectionString.isEmpty())
        ADOQueryLogs->setConnectionString(SystemInfo.ConnectionString);
    else
        ADOQueryLogs->setConnection(DataMdl->ADOConnection);
    // The main window's current node comes back when the viewer closes.
    savedFilter_ = DataMdl->TableTemplate->Filter();
    savedFiltered_ = DataMdl->TableTemplate->Filtered();
    // From here on there is a saved filter to put back, so the destructor has to call FormClose if
    // nothing else does.
    closed_ = false;
    ReadTemplate();
}

// Sets closed_ first, so the destructor does not run this a second time. The data module is
// checked because it may already be gone, and a closed TableTemplate is left alone.
void TFormUsersLogs::FormClose()
{
    closed_ = true;
    if (ADOQueryLogs->Active())
        ADOQueryLogs->Close();
    if (DataMdl && DataMdl->TableTemplate->Active()) {
        DataMdl->TableTemplate->setFilter(savedFilter_);
        DataMdl->TableTemplate->setFiltered(savedFiltered_);
    }
}

void TFormUsersLogs::ReadTemplate()
{
    QTreeWidgetItem* first = ReadTemplateTree(*DataMdl->TableTemplate, *TreeTemplate);
    // The first node is selected.
    if (first) {
        {
            // The signal is held back and the handler called directly below, so TableTemplate is
            // set exactly once, even if the first node was already current and no signal would
            // come.
            const QSignalBlocker block(TreeTemplate);
            TreeTemplate->setCurrentItem(first);
        }
        TreeTemplateChange(first);
    }
}

// Narrows TableTemplate to the selected node, e.g. "ID=12", so that its only matching row supplies
// the ID in CurrentFilter. This happens whether or not CheckBoxTreeView is checked; the box only
// decides if the ID is used. No current node leaves the filter as it is.
void TFormUsersLogs::TreeTemplateChange(QTreeWidgetItem* node)
{
    if (!node || !DataMdl)
        return;
    DataMdl->TableTemplate->setFilter(QStringLiteral("ID=%1").arg(node->data(0, kIdRole).toInt()));
    DataMdl->TableTemplate->setFiltered(true);
}

// Rebuilds the operator list from the Users table and keeps the earlier choice if that name still
// exists. A library without such a table offers just "Admin". The table name is compared in upper
// case, so its spelling in the database does not matter.
void TFormUsersLogs::ComboBoxUsersDropDown()
{
    // Read before the list is cleared, since clearing also drops the current text.
    const QString chosen = ComboBoxUsers->currentText();
    QStringList names;
    bool hasUsers = false;
    for (const QString& table : DataMdl->ADOConnection->TableNames())
        hasUsers = hasUsers || table.toUpper() == QLatin1String("USERS");
    if (!hasUsers) {
        names << QStringLiteral("Admin");
    } else {
        TADOQuery* q = DataMdl->ADOQueryTemp;
        // ADOQueryTemp belongs to the data module and is not this window's own, so it is closed
        // before its text changes and closed again after reading.
        q->Close();
        q->SQL.setText(QStringLiteral("SELECT [UserName] FROM [Users]"));
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            names << q->Fields[0]->AsString();
        q->Close();
    }
    ComboBoxUsers->clear();
    ComboBoxUsers->addItems(names);
    // A name that is gone gives -1, meaning no selection, which CurrentFilter reads as any
    // operator. Without this line the combo box would settle on the first name after the refill.
    ComboBoxUsers->setCurrentIndex(int(names.indexOf(chosen)));
}

// Takes a snapshot of the controls. What is not chosen stays at its default, which the builder
// reads as "no restriction": an empty user, no kinds, a null node.
LogFilter TFormUsersLogs::CurrentFilter() const
{
    LogFilter f;
    f.start = DateTimePickerStart->date();
    f.end = DateTimePickerEnd->date();
    if (ComboBoxUsers->currentIndex() >= 0)
        f.user = ComboBoxUsers->currentText();
    for (int i = 0; i < CheckListBoxOptionName->count(); ++i)
        if (CheckListBoxOptionName->item(i)->checkState() == Qt::Checked)
            f.kinds << CheckListBoxOptionName->item(i)->text();
    // The ID comes from the row TableTemplate shows, not from the tree item. If the table is
    // closed or its filter finds no row, the node restriction is dropped and the other criteria
    // still apply.
    if (CheckBoxTreeView->isChecked() && DataMdl->TableTemplate->Active() && !DataMdl->TableTemplate->IsEmpty()) {
        const TField* id = DataMdl->TableTemplate->FieldByName(QStringLiteral("ID"));
        if (!id->IsNull())
            f.nodeId = id->AsInteger();
    }
    return f;
}

LogFilterCondition TFormUsersLogs::GetCurFilterString() const { return BuildLogFilterCondition(CurrentFilter()); }

// Replaces the statement, binds the values by name, opens the query and refills the grid. The
// order matters: the query is closed before its text changes, and values are bound after the text
// is set because the names are those of its markers. An empty condition, as passed by
// ButtonAllLogsClick, selects the whole log.
void TFormUsersLogs::openLogs(const LogFilterCondition& condition)
{
    ADOQueryLogs->Close();
    ADOQueryLogs->SQL.setText(condition.where.isEmpty()
                                  ? QStringLiteral("SELECT * FROM [SysLog]")
                                  : QStringLiteral("SELECT * FROM [SysLog] WHERE ") + condition.where);
    for (const SqlParam& p : condition.params)
        ADOQueryLogs->Parameters.ParamByName(p.name)->setValue(p.value);
    ADOQueryLogs->Open();
    fillGrid();
}

void TFormUsersLogs::fillGrid()
{
    // Without the block, setting the current cell below would call moveTo and reposition the query
    // from inside the fill.
    const QSignalBlocker block(DBGridLogs);
    DBGridLogs->setRowCount(0);
    DBMemoDetail->clear();
    // A closed query leaves the grid and the detail text empty.
    if (!ADOQueryLogs->Active())
        return;
    static const char* const columns[] = {"LogTime", "User", "OptionName", "Item", "ID"};
    DBGridLogs->setRowCount(ADOQueryLogs->RecordCount());
    int row = 0;
    // Walks the query from first to last record and copies the fields as text, so grid row n holds
    // record n + 1. The other methods depend on this, so sorting the grid by itself would break
    // the match.
    for (ADOQueryLogs->First(); !ADOQueryLogs->Eof(); ADOQueryLogs->Next(), ++row)
        for (int c = 0; c < 5; ++c)
            DBGridLogs->setItem(row, c,
                                new QTableWidgetItem(ADOQueryLogs->FieldByName(QString::fromLatin1(columns[c]))->AsString()));
    if (row > 0) {
        DBGridLogs->setCurrentCell(0, 0);
        // The loop leaves the query behind its last record; going back to the first makes it agree
        // with the selected grid row before the detail is read.
        ADOQueryLogs->First();
    }
    showCurrentDetail();
}

// Reads Detail from the query's current record and not from the grid, so the query has to be
// positioned first. A closed or empty query clears the text.
void TFormUsersLogs::showCurrentDetail()
{
    DBMemoDetail->setPlainText(ADOQueryLogs->Active() && !ADOQueryLogs->IsEmpty()
                                   ? ADOQueryLogs->FieldByName(QStringLiteral("Detail"))->AsString()
                                   : QString());
}

// The single way to change the current row, used by the grid's signal, the navigator and the
// delete. Rows outside the result are ignored, so callers may pass -1 or the row count.
void TFormUsersLogs::moveTo(int row)
{
    if (!ADOQueryLogs->Active() || row < 0 || row >= ADOQueryLogs->RecordCount())
        return;
    // Grid rows count from 0 and records from 1: row 4 is record 5.
    ADOQueryLogs->setRecNo(row + 1);
    // Coming from the grid, the row is already current. Coming from the navigator, the grid has to
    // follow, with its signal blocked so this method is not entered again.
    if (DBGridLogs->currentRow() != row) {
        const QSignalBlocker block(DBGridLogs);
        DBGridLogs->setCurrentCell(row, 0);
    }
    showCurrentDetail();
}

void TFormUsersLogs::ButtonFilterLogsClick() { openLogs(GetCurFilterString()); }

void TFormUsersLogs::ButtonAllLogsClick() { openLogs(LogFilterCondition()); }

// Uses a query of its own, so ADOQueryLogs keeps its statement and values and the callers can
// simply reopen it afterwards.
void TFormUsersLogs::deleteLogs(const QString& statement, const QList<SqlParam>& params)
{
    // The rows go where the viewer reads them: through the client cache that
    // is the server's log, not the cache's copy.
    TADOQuery q;
    q.setConnection(ADOQueryLogs->Connection());
    q.SQL.setText(statement);
    for (const SqlParam& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
    q.ExecSQL();
}

void TFormUsersLogs::ButtonDeleteFilterLogsClick()
{
    // "No" is the default button, so pressing Enter on the question deletes nothing.
    if (MessageBox(QStringLiteral("确定要清除当前日志吗？"), QStringLiteral("清除当前日志"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The condition is built from the controls as they stand now, not from the statement that
    // filled the grid. After "查看全部日志" the grid shows everything, but this still deletes only what
    // the filter box describes.
    const LogFilterCondition condition = GetCurFilterString();
    deleteLogs(QStringLiteral("DELETE FROM [SysLog] WHERE ") + condition.where, condition.params);
    // Closing and reopening runs the displayed statement again, so the grid shows what is left of
    // that same selection. If no log has been opened yet there is nothing to refresh.
    if (ADOQueryLogs->Active()) {
        ADOQueryLogs->Close();
        ADOQueryLogs->Open();
        fillGrid();
    }
}

// Ignores the filter box completely and empties the table. An open view is run again with its own
// statement afterwards.
void TFormUsersLogs::ButtonDeleteAllLogsClick()
{
    if (MessageBox(QStringLiteral("确定要清除所有日志吗？"), QStringLiteral("清除所有日志"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    deleteLogs(QStringLiteral("DELETE FROM [SysLog]"), {});
    if (ADOQueryLogs->Active()) {
        ADOQueryLogs->Close();
        ADOQueryLogs->Open();
        fillGrid();
    }
}

// Deletes through the open query itself, unlike the two buttons, which run a separate statement.
// That is why fillGrid is enough here and the query is not reopened.
void TFormUsersLogs::NavigatorDeleteClick()
{
    if (!ADOQueryLogs->Active() || ADOQueryLogs->IsEmpty())
        return;
    if (MessageBox(QStringLiteral("删除记录吗？"), QStringLiteral("确认"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // With no current grid row, currentRow gives -1 and the first record is taken.
    const int row = std::max(0, DBGridLogs->currentRow());
    ADOQueryLogs->setRecNo(row + 1);
    ADOQueryLogs->Delete();
    fillGrid();
    // Keeps the selection in place, or moves it up when the last row went: deleting row 2 of three
    // leaves two rows, and min(2, 1) selects row 1. After the only row is deleted this gives -1,
    // which moveTo ignores.
    moveTo(std::min(row, DBGridLogs->rowCount() - 1));
}

int ShowFormUsersLogs(QWidget* owner)
{
    return ShowReleasedModal(FormUsersLogs, owner);
}

// Does nothing while LibPath is empty. The name has to match exactly, including case, so "admin"
// does not open the viewer.
void TMainForm::MenuItemUserLogsClick()
{
    // Only the super user reads the log, whatever shows the command.
    if (SystemInfo.LibPath.isEmpty() || SystemInfo.UserName != QLatin1String("Admin"))
        return;
    ShowFormUsersLogs(this);
}
