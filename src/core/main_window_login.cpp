// Login, users and rights of the main window: LoginOption, PowerOption,
// MenuInfoMgClick, the users-and-rights launcher and the password scrambler.
#include "core/app_paths.h"
#include "core/data_module.h"
#include "core/form_login.h"
#include "core/form_splash.h"
#include "core/form_users_power.h"
#include "core/main_window.h"
#include "core/node_power.h"
#include "core/passwords.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"

#include <QAction>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Commands hidden in the restricted mode (and shown in full design mode,
// except the two the full mode leaves to others).
const char* const kDesignCommands[] = {
    "SpeedButtonFieldOption", "ToolButtonGridSet",      "MenuItemGridSet",         "SpeedButtonTablesEdit",
    "SpeedButtonInputDesign", "ToolButtonCV",           "SpeedButtonDocFieldFilt", "SpeedButtonQRepEdit",
    "ToolButtonGridToRep",    "MenuInfoMg",             "MemuInputDesign",         "MenuInfoEdit",
    "MenuInfoTableFilt",      "MenuInfoTableFieldFielt", "MenuInfoTableFieldOption", "MenuNewChart",
    "BitBtnInputHelp",        "ToolButtonSQLTree",      "SpeedButtonDocRecFilt",   "MenuPanelD",
    "MenuItemSystemGraph",    "MenuItemSystemInfoDoc",  "TableExchange",           "MenuautoExchangeSetup",
    "MenuautoExchangeClientSetup", "MenuItemChangeDataSource", "MenuTablesEdit",   "MenuToolBar",
};

// Items of "信息(&M)" shown exactly in full design mode.
const char* const kInfoMenuDesignItems[] = {
    "MenuInsert",          "MenuDelete",          "MenuInfoRename",      "MenuDataSource",
    "MenuInputHelp",       "MemuInputDesign",     "MainMenuSaveInputTo", "MainMenuNewInput",
    "MainMenuInputRename", "MainMenuDeleteInput", "MenuInfoEdit",        "MainMenuSaveQRepTo",
    "MainMenuNewReport",   "MenuGridToRep",       "MainMenuReportRename", "MainMenuDeleteReport",
    "MenuNewChart",        "MainMenuSaveChartTo", "MainMenuChartRename", "MainMenuDeleteChart",
    "MenuInfoCalc",        "PopMenuInfoCalc",
};

// A missing file, section or key reads as false, so the tree stands on the right until a left
// placement has been stored. BitBtnLeftClick and BitBtnRightClick write this same key.
bool treeLeftSetting()
{
    TIniFile ini(QDir(ExecutableFolder()).filePath(QStringLiteral("Info.ini")));
    return ini.ReadBool(QStringLiteral("TreeTemplate"), QStringLiteral("Left"), false);
}

// Moves Panel1 to one end of the splitter and shows only the button that leads to the other side.
void placeTree(TMainForm& form, bool left)
{
    const int index = form.SplitterX->indexOf(form.Panel1);
    // The last place is count() - 1 because the panel is already one of the counted widgets: with
    // two panes, right is index 1. An index of -1 means the panel is not in this splitter, and
    // then nothing is moved.
    const int wanted = left ? 0 : form.SplitterX->count() - 1;
    if (index >= 0 && index != wanted)
        form.SplitterX->insertWidget(wanted, form.Panel1);
    if (form.BitBtnLeft && form.BitBtnRight) {
        form.BitBtnRight->setVisible(left);
        form.BitBtnLeft->setVisible(!left);
    }
}

// InternalMove lets nodes be dragged only within the tree itself; NoDragDrop also stops the tree
// from taking drops.
void setTreeDrag(QTreeWidget* tree, bool on)
{
    tree->setDragEnabled(on);
    tree->setDragDropMode(on ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

// The label is created at the first login and found again by its object name at later ones, so
// opening another library changes its text instead of adding a second label. The status bar owns
// it.
QLabel* userPanel(TMainForm& form)
{
    auto* label = form.StatusBar->findChild<QLabel*>(QStringLiteral("StatusBarPanel1"));
    if (!label) {
        label = new QLabel(form.StatusBar);
        label->setObjectName(QStringLiteral("StatusBarPanel1"));
        form.StatusBar->addPermanentWidget(label);
    }
    return label;
}

} // namespace

namespace {

// The commands of the main window by name: a menu item or tool button, a
// menu (its menu action) or a widget. The window's actions are gathered in
// one walk of its children, the first of a name as FindMenuItem finds it;
// asking the window for each name walks them all every time.
class CommandsByName {
public:
    // Keep an instance for one pass only, as PowerOption and MenuInfoMgClick do: the gathered
    // pointers are not refreshed when actions are added or deleted later.
    explicit CommandsByName(TMainForm& form) : form_(form) {}
    void setVisible(const char* name, bool visible)
    {
        if (!read_) {
            for (QAction* a : form_.findChildren<QAction*>())
                if (!a->objectName().isEmpty() && !actions_.contains(a->objectName()))
                    actions_.insert(a->objectName(), a);
            read_ = true;
        }
        // The order of the lookups matters. A QMenu is also a QWidget, so it must be caught before
        // the widget search: showing it as a widget would open it as a popup, while its
        // menuAction() is the entry in the parent menu. A name that matches nothing is passed over
        // silently.
        const QString n = QString::fromLatin1(name);
        if (QAction* a = actions_.value(n)) {
            a->setVisible(visible);
            return;
        }
        if (auto* m = form_.findChild<QMenu*>(n)) {
            m->menuAction()->setVisible(visible);
            return;
        }
        if (auto* w = form_.findChild<QWidget*>(n))
            w->setVisible(visible);
    }

private:
    TMainForm& form_;
    bool read_ = false;
    QHash<QString, QAction*> actions_;
};

} // namespace

// Sets the user and the rights that PowerOption later turns into visible commands, so it has to
// run before it. The old name and node powers are cleared first, so that a failed login leaves
// none of the previous library's.
void TMainForm::LoginOption()
{
    SystemInfo.UserName.clear();
    CurrentUserNodePowers().clear();
    const bool hasUsers = DataMdl->ADOConnection->TableNames().contains(QStringLiteral("Users"), Qt::CaseInsensitive);
    if (hasUsers) {
        if (!ShowFormLogin(this)) {
            // No user: nothing may go on in this library.
            SystemInfo.UserName.clear();
            Abort();
        }
        // repaint() draws at once, without waiting for the event loop, which may not run again
        // while the library is still being opened.
        if (FormSplash)
            FormSplash->repaint();
    } else {
        SystemInfo.UserName = QStringLiteral("Admin");
        // Every power: the flags of a user before this library stay behind.
        SystemInfo.UserOption = SystemInfo.UserOptionCanEdit = true;
        SystemInfo.UserAutoExchange = SystemInfo.UserAutoExchangeClient = true;
        ToolButtonSQLTree->setEnabled(true);
        MenuFieldOptionTree->setEnabled(true);
        GrantAllNodePowers(*DataMdl->ADOConnection);
    }
    // Both ways of login meet here, after the user and the node powers are settled.
    InstallNodeRightGuards();
    if (!SystemInfo.UserName.isEmpty())
        userPanel(*this)->setText(SystemInfo.UserName);
    if (SystemInfo.LoginOut)
        DataMdl->AppendLog(QStringLiteral("系统登录"), QString(), QString());
}

QString TMainForm::PasswordOption(const QString& Text) const
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::PasswordOption(Text);
}

// Shows or hides commands by design mode and user name. It reads SystemInfo.HasPanelPP, which
// IniMainForm sets before calling here.
void TMainForm::PowerOption()
{
    const bool full = HasDesignMode();
    const bool admin = IsAdminUser(SystemInfo.UserName);
    const bool left = treeLeftSetting();
    CommandsByName commands(*this);
    if (!full) {
        if (SystemInfo.HasPanelPP)
            placeTree(*this, left);
        setTreeDrag(TreeTemplate, false);
        for (const char* name : kDesignCommands)
            commands.setVisible(name, false);
        // These follow the user's name rather than the design mode, so an administrator keeps them
        // in restricted mode.
        commands.setVisible("MenuDataBakAndRes", admin || IsSystemUser(SystemInfo.UserName));
        commands.setVisible("MenuExeSQL", admin);
        commands.setVisible("UptoOtherDB", admin);
        if (admin)
            SystemInfo.UserOption = true;
        // The last three letters of the path tell the kind of library: "data.clt" gives "CLT", and
        // the options are then hidden even from an administrator.
        commands.setVisible("MenuItemOptions", admin && SystemInfo.LibPath.right(3).toUpper() != QLatin1String("CLT"));
        commands.setVisible("MenuItemUserLogs", admin);
    } else {
        placeTree(*this, left);
        setTreeDrag(TreeTemplate, true);
        // ToolButtonSQLTree is decided by the last lines of this method, and MemuInputDesign by
        // MenuInfoMgClick when it runs.
        for (const char* name : kDesignCommands)
            if (qstrcmp(name, "MemuInputDesign") != 0 && qstrcmp(name, "ToolButtonSQLTree") != 0)
                commands.setVisible(name, true);
        for (const char* name : {"MenuExchange", "MenuDataBakAndRes", "MenuExeSQL", "UptoOtherDB", "MenuItemOptions",
                                 "MenuItemUserLogs"})
            commands.setVisible(name, true);
        SystemInfo.UserOption = true;
        SystemInfo.UserOptionCanEdit = true;
        SystemInfo.UserAutoExchange = true;
        SystemInfo.UserAutoExchangeClient = true;
    }
    // Must follow both branches: the restricted one has just hidden ToolButtonSQLTree, and this
    // brings it back for a user with the right, while the full one has just set the flag to true.
    commands.setVisible("ToolButtonSQLTree", SystemInfo.UserOptionCanEdit);
    commands.setVisible("MenuFieldOptionTree", SystemInfo.UserOptionCanEdit);
}

void TMainForm::MenuInfoMgClick()
{
    QTreeWidgetItem* item = TreeTemplate->currentItem();
    // The image index chooses the case: 7 enables the menu's entries, 8 disables them, and with no
    // current item their enabled state stays as it was. Visibility is set apart from this, by
    // design mode alone.
    const int image = item ? TreeItemImageIndex(item) : -1;
    if (item && image < 8)
        for (QAction* a : MenuInfoMg->actions())
            a->setEnabled(true);
    const bool full = HasDesignMode();
    CommandsByName commands(*this);
    for (const char* name : kInfoMenuDesignItems)
        commands.setVisible(name, full);
    if (item && image > 7)
        for (QAction* a : MenuInfoMg->actions())
            a->setEnabled(false);
}

void TMainForm::MenuUserClick()
{
    // In client-cache mode the users live on the server only: the command
    // is hidden and refused.
    if (SystemInfo.LibPath.right(3).toUpper() == QLatin1String("CLT") || !DataMdl ||
        !DataMdl->ADOConnection->Connected())
        return;
    ShowFormUsersPower(this);
    // Set whenever the window has been shown, whatever was done in it.
    SystemInfo.LibModified = true;
}
