/*
 * Shows the auto tasks that have a hint to give and acts on the selected one. FormShow copies the
 * matching entries of AutoExes into a grid, and each task button finds its way back to the entry
 * through the ID in column 0, so FormShow must run before the buttons are of use. Stopping or
 * starting a hint changes the entry in AutoExes and its grid cell together. Showing a task hides
 * the window, runs the task's link through RunAutoTaskLink and then ends the dialog.
 */
#include "rules/form_auto_hints.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/shell/shell.h"
#include "rules/auto_tasks.h"
#include "rules/form_account.h"
#include "tree/main_window_tree.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

TFormAutoHints* FormAutoHints = nullptr;

int RunAutoTaskLink(const QString& Text, QWidget* owner)
{
    // Without the main window or its web panes no link can run, but the return value still follows
    // the text: "@T12" gives 1, an empty text gives 0.
    if (!MainFormFrame() || !MainFormFrame()->WebPanes)
        return Text.contains(QLatin1Char('@')) ? 1 : 0;
    // The tasks' links are read letter-case blind and name no library page:
    // their relative "@O" targets lie beside the program.
    return MainFormFrame()->WebPanes->RunAutoTaskLink(Text.trimmed(), owner);
}

// ---------------------------------------------------------------- TFormAutoHints

TFormAutoHints::TFormAutoHints(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAutoHints"));
    setWindowTitle(QStringLiteral("自动事务提示"));
    auto* layout = new QVBoxLayout(this);
    StringGridHints = new QTableWidget(this);
    StringGridHints->setObjectName(QStringLiteral("StringGridHints"));
    StringGridHints->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridHints->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridHints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridHints->verticalHeader()->hide();
    StringGridHints->verticalHeader()->setDefaultSectionSize(35);
    layout->addWidget(StringGridHints, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    ButtonShowHint = button(QStringLiteral("查看选定事务"), "ButtonShowHint");
    ButtonStopHint = button(QStringLiteral("禁止选定事务"), "ButtonStopHint");
    ButtonStartHint = button(QStringLiteral("解禁选定事务"), "ButtonStartHint");
    buttons->addStretch(1);
    ButtonClose = button(QStringLiteral("关闭事务窗口"), "ButtonClose");
    layout->addLayout(buttons);
    // Wraps a member handler so that each button click runs inside GuardedCall. The lambda holds
    // this and the member pointer by value, because it outlives the constructor.
    auto guarded = [this](void (TFormAutoHints::*handler)()) {
        return [this, handler] { GuardedCall([&] { (this->*handler)(); }); };
    };
    connect(ButtonShowHint, &QPushButton::clicked, this, guarded(&TFormAutoHints::ButtonShowHintClick));
    connect(ButtonStopHint, &QPushButton::clicked, this, guarded(&TFormAutoHints::ButtonStopHintClick));
    connect(ButtonStartHint, &QPushButton::clicked, this, guarded(&TFormAutoHints::ButtonStartHintClick));
    connect(ButtonClose, &QPushButton::clicked, this, guarded(&TFormAutoHints::ButtonCloseClick));
    connect(StringGridHints, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { GuardedCall([&] { StringGridHintsDblClick(row); }); });
    resize(900, 400);
}

TFormAutoHints::~TFormAutoHints()
{
    // The global is cleared only when it points to this object, so destroying one window cannot
    // drop the pointer to another.
    if (FormAutoHints == this)
        FormAutoHints = nullptr;
}

void TFormAutoHints::FormShow()
{
    // The grid is rebuilt from nothing on each call. clear() also removes the header texts, so the
    // labels have to be set again afterwards.
    StringGridHints->clear();
    StringGridHints->setColumnCount(5);
    StringGridHints->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("事务名称"), QStringLiteral("说明"), QStringLiteral("禁止提示"),
         QStringLiteral("备注")});
    const int widths[] = {35, 100, 688, 64, 606};
    for (int c = 0; c < 5; ++c)
        StringGridHints->setColumnWidth(c, widths[c]);
    int row = 0;
    StringGridHints->setRowCount(0);
    // A stopped task stays in the list with its mark, otherwise there would be no row left from
    // which to start it again. Tasks of other types and tasks without rows are skipped, so a grid
    // row is not an index into AutoExes: if only the third task qualifies, it stands in row 0.
    for (const TAutoExe& t : AutoExes) {
        if (t.AutoType != kAutoTypeHint || !t.HasRows)
            continue;
        StringGridHints->insertRow(row);
        // The order of the cells is relied on elsewhere: selectedTaskId reads the ID from column
        // 0, and the stop and start handlers write the mark into column 3.
        const QString cells[] = {QString::number(t.ID), t.AutoName, t.HintText,
                                 t.HintStopped ? QStringLiteral("√") : QString(), t.ErrorText};
        for (int c = 0; c < 5; ++c)
            StringGridHints->setItem(row, c, new QTableWidgetItem(cells[c]));
        ++row;
    }
    // An empty list leaves only the close button usable. Otherwise the first row is made current,
    // so the buttons have a task to work on at once.
    const bool any = row > 0;
    for (QPushButton* b : {ButtonShowHint, ButtonStopHint, ButtonStartHint})
        b->setEnabled(any);
    if (any)
        StringGridHints->selectRow(0);
}

void TFormAutoHints::FormClose()
{
    if (FormAutoHints == this)
        FormAutoHints = nullptr;
}

int TFormAutoHints::selectedTaskId() const
{
    // Uses the current row, which selectRow also moves. A missing row or cell gives -1, which
    // taskWithId then looks up like any other ID.
    const int row = StringGridHints->currentRow();
    const QTableWidgetItem* cell = row >= 0 ? StringGridHints->item(row, 0) : nullptr;
    return cell ? cell->text().toInt() : -1;
}

namespace {
// Returns the first entry with this ID, or nullptr when there is none. The pointer leads into
// AutoExes itself, so changes made through it reach the task list, and it should not be kept
// across a change of that list.
TAutoExe* taskWithId(int id)
{
    for (TAutoExe& t : AutoExes)
        if (t.ID == id)
            return &t;
    return nullptr;
}
}  // namespace

void TFormAutoHints::ButtonStopHintClick()
{
    TAutoExe* t = taskWithId(selectedTaskId());
    if (!t)
        return;
    // The flag is set in the task list, so it outlives this window; the cell is updated by hand
    // because the grid holds copies of the values.
    t->HintStopped = true;
    StringGridHints->item(StringGridHints->currentRow(), 3)->setText(QStringLiteral("√"));
}

void TFormAutoHints::ButtonStartHintClick()
{
    TAutoExe* t = taskWithId(selectedTaskId());
    if (!t)
        return;
    t->HintStopped = false;
    StringGridHints->item(StringGridHints->currentRow(), 3)->setText(QString());
    // Starting the timer here begins a new full interval, even when it was already running.
    if (MainFormFrame() && MainFormFrame()->Timer)
        MainFormFrame()->Timer->start();
}

void TFormAutoHints::ButtonShowHintClick()
{
    const TAutoExe* t = taskWithId(selectedTaskId());
    if (!t)
        return;
    // The link is copied before it runs, so nothing below depends on the entry in AutoExes while
    // the command is at work.
    const QString link = t->ExeText;
    // The window gets out of the way first, since the link may open windows of its own.
    hide();
    try {
        AutoExesOptions(link);
    } catch (...) {
        // A failing link must still end the dialog, or it would stay behind hidden. The exception
        // then goes on to the GuardedCall around the click.
        done(mrCancel);
        throw;
    }
    done(mrOk);
}

void TFormAutoHints::ButtonCloseClick()
{
    done(mrCancel);
}

void TFormAutoHints::StringGridHintsDblClick(int row)
{
    if (row < 0)
        return;
    // Makes the clicked row current first, because ButtonShowHintClick takes its task from the
    // current row and not from an argument.
    StringGridHints->selectRow(row);
    ButtonShowHintClick();
}

int TFormAutoHints::AutoExesOptions(const QString& Text)
{
    return RunAutoTaskLink(Text, this);
}

void ShowAutoHintsWindow(MainFrame& form)
{
    if (FormAutoHints)
        return;  // already open
    // The constructor does not set FormAutoHints; the global itself is handed over here, and the
    // check above relies on it to keep a second window from opening.
    ShowReleasedModal(FormAutoHints, &form);
}
