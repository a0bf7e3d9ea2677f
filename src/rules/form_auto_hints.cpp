#include "rules/form_auto_hints.h"

#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/main_window.h"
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

namespace {
int toIntStrict(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// "@T": selects the node (opening it again when it was selected already) and
// opens the object the link names when the user may open it.
void runNodeLink(const QString& rest)
{
    TMainForm* f = MainForm;
    if (!f || !DataMdl)
        return;
    const int colon = rest.indexOf(QLatin1Char(':'));
    const int node = toIntStrict(colon < 0 ? rest : rest.left(colon));
    const QString object = colon < 0 ? QString() : rest.mid(colon + 1);
    QTreeWidgetItem* before = f->TreeTemplate->currentItem();
    const int previous = before ? TreeItemNodeId(before) : -1;
    f->FindNode(node);
    if (previous == node && f->TreeTemplate->currentItem())
        f->TreeTemplateChange(f->TreeTemplate->currentItem());
    if (object.isEmpty())
        return;
    const QChar kind = object.at(0);
    TDataSet* objects = nullptr;
    NodeRight right = NodeRight::Panel;
    if (kind == QLatin1Char('I')) {
        objects = DataMdl->TableInputType;
    } else if (kind == QLatin1Char('R')) {
        objects = DataMdl->TableQRep;
        right = NodeRight::Replort;
    } else if (kind == QLatin1Char('D')) {
        objects = DataMdl->TableDecision;
        right = NodeRight::Chart;
    } else {
        return;  // "G" and anything else: the node's page is shown
    }
    const int autoId = toIntStrict(object.mid(2));
    if (!objects->Active())
        return;
    bool found = false;
    for (objects->First(); !objects->Eof() && !found; ) {
        const TField* id = objects->FindField(QStringLiteral("AutoID"));
        if (id && !id->IsNull() && id->AsInteger() == autoId)
            found = true;
        else
            objects->Next();
    }
    if (!found || !NodePower(right, f->CurrentNodeId()))
        return;  // no such object, or no right: nothing opens and nothing is said
    if (kind == QLatin1Char('I'))
        f->MenuModeInputClick(nullptr);
    else if (kind == QLatin1Char('R'))
        f->MenuInfoDocShowClick();
    else
        f->MenuCurInfoDecClick();
}

// A local file that starts a program when opened: asked about first.
bool startsProgram(const QFileInfo& file)
{
    static const QStringList kinds = {QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"),
                                      QStringLiteral("py"),      QStringLiteral("pl"),  QStringLiteral("exe"),
                                      QStringLiteral("bat"),     QStringLiteral("cmd"), QStringLiteral("com"),
                                      QStringLiteral("jar"),     QStringLiteral("appimage"), QStringLiteral("run")};
    return file.isFile() && (file.isExecutable() || kinds.contains(file.suffix().toLower()));
}

// "@O": the target, its letter case kept, opens with the desktop's handler; a
// relative path is taken from the executable's folder.
void runOpenLink(const QString& target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return;
    const QUrl url(t, QUrl::StrictMode);
    const bool isAddress = url.isValid() && url.scheme().size() >= 2 && url.scheme() != QLatin1String("file");
    if (isAddress) {
        ShellOpen(t);
        return;
    }
    const QString path = url.scheme() == QLatin1String("file") ? url.toLocalFile() : ResolveAgainst(ExecutableFolder(), t);
    if (startsProgram(QFileInfo(path))
        && !AskYesNo(QStringLiteral("“%1”是一个可执行的程序，确定要运行它吗?").arg(path), QStringLiteral("运行程序"), true))
        return;
    ShellOpen(path);
}

bool actionReachable(const QAction* action, int depth = 0)
{
    if (!action->isVisible() || !action->isEnabled() || depth > 16)
        return false;
    const QList<QObject*> places = action->associatedObjects();
    if (places.isEmpty())
        return true;
    for (QObject* place : places) {
        if (auto* menu = qobject_cast<QMenu*>(place)) {
            if (actionReachable(menu->menuAction(), depth + 1))
                return true;
        } else if (auto* w = qobject_cast<QWidget*>(place)) {
            if (!w->isHidden())
                return true;
        }
    }
    return false;
}

// "@M": the main window's menu item of that name (any case) runs when the
// user can reach it (visible and enabled, also its menus).
void runMenuLink(const QString& name)
{
    if (!MainForm)
        return;
    for (QAction* a : MainForm->findChildren<QAction*>()) {
        if (a->objectName().compare(name.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (actionReachable(a) && !a->menu())
            a->trigger();
        return;
    }
}
}  // namespace

int RunAutoTaskLink(const QString& Text, QWidget* owner)
{
    const QString trimmed = Text.trimmed();
    const int at = trimmed.indexOf(QLatin1Char('@'));
    if (at < 0)
        return 0;
    const QString link = trimmed.mid(at);  // letter case kept for "@O"
    const QString upper = link.toUpper();
    const QString kind = upper.left(2);
    // Group and menu names are compared without regard to case; they are
    // passed on as written.
    const QString rest = link.mid(3);
    if (kind == QLatin1String("@T")) {
        runNodeLink(rest.toUpper());
    } else if (kind == QLatin1String("@F")) {
        if (SystemInfo.UserOption)
            RunProcessingGroup(owner, rest, true);
    } else if (kind == QLatin1String("@E")) {
        // The user's exchange right is checked here, whatever the link says.
        if (SystemInfo.UserAutoExchange && MainForm)
            MainForm->RunExchangeGroup(rest.trimmed(), false);
    } else if (kind == QLatin1String("@O")) {
        runOpenLink(rest);
    } else if (kind == QLatin1String("@M")) {
        runMenuLink(rest);
    }
    return 1;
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
    if (FormAutoHints == this)
        FormAutoHints = nullptr;
}

void TFormAutoHints::FormShow()
{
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
    for (const TAutoExe& t : AutoExes) {
        if (t.AutoType != kAutoTypeHint || !t.HasRows)
            continue;
        StringGridHints->insertRow(row);
        const QString cells[] = {QString::number(t.ID), t.AutoName, t.HintText,
                                 t.HintStopped ? QStringLiteral("√") : QString(), t.ErrorText};
        for (int c = 0; c < 5; ++c)
            StringGridHints->setItem(row, c, new QTableWidgetItem(cells[c]));
        ++row;
    }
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
    const int row = StringGridHints->currentRow();
    const QTableWidgetItem* cell = row >= 0 ? StringGridHints->item(row, 0) : nullptr;
    return cell ? cell->text().toInt() : -1;
}

namespace {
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
    if (MainForm && MainForm->Timer)
        MainForm->Timer->start();
}

void TFormAutoHints::ButtonShowHintClick()
{
    const TAutoExe* t = taskWithId(selectedTaskId());
    if (!t)
        return;
    const QString link = t->ExeText;
    hide();
    try {
        AutoExesOptions(link);
    } catch (...) {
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
    StringGridHints->selectRow(row);
    ButtonShowHintClick();
}

int TFormAutoHints::AutoExesOptions(const QString& Text)
{
    return RunAutoTaskLink(Text, this);
}

void ShowAutoHintsWindow(TMainForm& form)
{
    if (FormAutoHints)
        return;  // already open
    ShowReleasedModal(FormAutoHints, &form);
}
