// The main window's options command, about box, tip of the day, help menu
// and the launchers of the tool windows. Every handler checks the user's
// right again: a hidden command can still be reached by a short-cut, a
// command link or a script.
#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/form_about.h"
#include "core/form_day_hint.h"
#include "core/form_options.h"
#include "core/main_window.h"
#include "core/main_window_tools.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "core/system_options.h"
#include "platform/db/ado.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>

namespace {
bool libraryOpen()
{
    return !SystemInfo.LibPath.isEmpty() && DataMdl && DataMdl->ADOConnection->Connected();
}

// The design functions: "Admin" without NoDesign, on an open library.
bool designAllowed()
{
    return libraryOpen() && HasDesignMode();
}

bool hiddenAtStart(const QAction* item)
{
    return item->property(TMainForm::kHiddenAtStart).toBool();
}

// Opens a help file beside the executable; a missing one leaves a note.
void openHelpFile(TMainForm& form, const QString& name)
{
    if (!ExeFileExists(name)) {
        form.StatusBar->showMessage(QStringLiteral("没有找到帮助文件%1。").arg(name));
        return;
    }
    ShellOpen(ExeFile(name));
}

void showHelpFileItems(TMainForm& form)
{
    form.MenuOperationHelp->setVisible(ExeFileExists(QStringLiteral("Operation.CHM")));
    form.MenuHelpSystem->setVisible(ExeFileExists(QStringLiteral("SysHelp.CHM")));
}

// The configured address an item of the help menu was built from.
QString itemAddress(const QAction* item)
{
    return item->data().toString();
}
}  // namespace

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------
void TMainForm::MenuItemOptionsClick()
{
    // "Admin" only, and not on a client cache (its options are the server's).
    if (!libraryOpen() || !IsAdminUser(SystemInfo.UserName) || LastThreeUpper(SystemInfo.LibPath) == QLatin1String("CLT"))
        return;
    ShowReleasedModal(FormOptions, this);
    // After "确定" and "取消" alike: the auto tasks as the window left them.
    Rules->RestartAutoTasks();
    MenuHelpClick();
    SystemInfo.LibModified = true;
}

// ---------------------------------------------------------------------------
// Help menu
// ---------------------------------------------------------------------------
void TMainForm::MenuHelpClick()
{
    showHelpFileItems(*this);
    QString net;
    QString email;
    if (libraryOpen()) {
        net = ReadSysOption(QStringLiteral("Net")).toString().trimmed();
        email = ReadSysOption(QStringLiteral("Email")).toString().trimmed();
    }
    const bool web = HelpWebUrl(net).isValid() && !hiddenAtStart(MenuNetHelp);
    const bool mail = HelpMailUrl(email, QString()).isValid() && !hiddenAtStart(MenuLinkeUs);
    if (web)
        MenuNetHelp->setText(QStringLiteral("访问我们的网站(%1)(&N)").arg(LiteralMenuText(net)));
    if (mail)
        MenuLinkeUs->setText(QStringLiteral("邮件联系我们(%1)(&E)").arg(LiteralMenuText(email)));
    MenuNetHelp->setData(web ? net : QString());
    MenuLinkeUs->setData(mail ? email : QString());
    MenuNetHelp->setVisible(web);
    MenuLinkeUs->setVisible(mail);
    N6->setVisible(web || mail);
    ReapplySkin();
}

void TMainForm::MenuHelpSystemClick()
{
    openHelpFile(*this, QStringLiteral("SysHelp.CHM"));
}

void TMainForm::MenuOperationHelpClick()
{
    openHelpFile(*this, QStringLiteral("Operation.CHM"));
}

void TMainForm::MenuNetHelpClickEx()
{
    const QUrl url = HelpWebUrl(itemAddress(MenuNetHelp));
    if (url.isValid())
        ShellOpenUrl(url);
}

void TMainForm::MenuLinkeUsClick()
{
    const QUrl url = HelpMailUrl(itemAddress(MenuLinkeUs), QStringLiteral("关于") + windowTitle());
    if (url.isValid())
        ShellOpenUrl(url);
}

// ---------------------------------------------------------------------------
// About and the tip of the day
// ---------------------------------------------------------------------------
void TMainForm::MemuAboutClick()
{
    ShowReleasedModal(AboutBox, this);
}

void TMainForm::MenuDayHintClick()
{
    if (!FormDayHint)
        new TFormDayHint(this);
    QPointer<TFormDayHint> window(FormDayHint);
    window->FormShow();
    Dialogs().showModal(*window);
    // A window the dialog did not close is released here.
    if (window)
        window->close();
}

void TMainForm::ShowDayHintAtStart()
{
    if (!FormDayHint)
        new TFormDayHint(this);
    FormDayHint->FormShow();
    FormDayHint->show();
}

// ---------------------------------------------------------------------------
// Tool launchers
// ---------------------------------------------------------------------------
void TMainForm::MenuTableExPortClick()
{
    if (libraryOpen())
        ShowFormExport();
}

void TMainForm::MenuTableImPortClick()
{
    if (libraryOpen())
        ShowFormImport();
}

void TMainForm::TableExchangeClick()
{
    if (designAllowed())
        ShowFormImportTable();
}

void TMainForm::MenuDataBakAndResClick()
{
    // The backup stays with "Admin" and "SYSTEM".
    if (libraryOpen() && (IsAdminUser(SystemInfo.UserName) || IsSystemUser(SystemInfo.UserName)))
        ShowFormBakAndRes();
}

void TMainForm::MenuGridAndExcelClick()
{
    if (libraryOpen())
        ShowFormGridAndExcel();
}

void TMainForm::MenuautoExchangeSetupClick()
{
    if (designAllowed())
        ShowFormDataExchange();
}

void TMainForm::MenuautoExchangeClientSetupClick()
{
    if (designAllowed())
        ShowFormDataExchangeForClient();
}

void TMainForm::MenuItemSystemGraphClick()
{
    if (designAllowed())
        ShowFormGraph();
}

void TMainForm::MenuItemSystemInfoDocClick()
{
    if (designAllowed())
        ShowFormMadeDoc();
}

void SetupToolCommands(MainFrame& frame)
{
    TMainForm& form = static_cast<TMainForm&>(frame);
    TMainForm* f = &form;
    const std::pair<QAction*, void (TMainForm::*)()> commands[] = {
        {form.MenuItemOptions, &TMainForm::MenuItemOptionsClick},
        {form.MenuHelpSystem, &TMainForm::MenuHelpSystemClick},
        {form.MenuOperationHelp, &TMainForm::MenuOperationHelpClick},
        {form.MenuDayHint, &TMainForm::MenuDayHintClick},
        {form.MenuNetHelp, &TMainForm::MenuNetHelpClickEx},
        {form.MenuLinkeUs, &TMainForm::MenuLinkeUsClick},
        {form.MemuAbout, &TMainForm::MemuAboutClick},
        {form.MenuTableExPort, &TMainForm::MenuTableExPortClick},
        {form.MenuTableImPort, &TMainForm::MenuTableImPortClick},
        {form.TableExchange, &TMainForm::TableExchangeClick},
        {form.MenuDataBakAndRes, &TMainForm::MenuDataBakAndResClick},
        {form.MenuGridAndExcel, &TMainForm::MenuGridAndExcelClick},
        {form.MenuautoExchangeSetup, &TMainForm::MenuautoExchangeSetupClick},
        {form.MenuautoExchangeClientSetup, &TMainForm::MenuautoExchangeClientSetupClick},
        {form.MenuItemSystemGraph, &TMainForm::MenuItemSystemGraphClick},
        {form.MenuItemSystemInfoDoc, &TMainForm::MenuItemSystemInfoDocClick},
    };
    for (const auto& [item, handler] : commands)
        form.ConnectCommand(item, [f, handler = handler] { (f->*handler)(); });
    QObject::connect(form.MenuHelp, &QMenu::aboutToShow, f, [f] { GuardedCall([f] { f->MenuHelpClick(); }); });
    // The help-file items (and their F1 and F2) only for the files there are,
    // from the start.
    showHelpFileItems(form);
}
