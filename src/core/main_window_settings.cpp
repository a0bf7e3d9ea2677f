// Main-window settings after a library is opened (IniMainForm): "Info.ini"
// beside the executable, the library's SysOptions row, the window icon; the
// layout handlers that store the tree's place back into "Info.ini"; and the
// input-method choice (kept and shown; switching is the desktop's).
#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/frame_access.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/ini_file/ini_file.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {
const QString kDefaultIme = QStringLiteral("-默认输入法-");

QString infoIni()
{
    return ExeFile(QStringLiteral("Info.ini"));
}

// A picture path of "Info.ini", or the fallback file in the executable's folder.
QString picturePath(const TIniFile& ini, const QString& section, const QString& key, const QString& fallback)
{
    QString value = ini.ReadString(section, key, QString());
    const QString resolved = value.isEmpty() ? QString() : ResolveAgainst(ExecutableFolder(), value);
    if ((resolved.isEmpty() || !QFileInfo::exists(resolved)) && ExeFileExists(fallback))
        return ExeFile(fallback);
    // A relative path names a file in the executable's folder, whatever the
    // current folder is when the picture is loaded.
    return resolved;
}

void setTreeWidth(TMainForm& form, int width)
{
    QList<int> sizes = form.SplitterX->sizes();
    const int index = form.SplitterX->indexOf(form.Panel1);
    if (index < 0 || sizes.size() < 2)
        return;
    int total = 0;
    for (int s : sizes)
        total += s;
    if (total <= width)
        total = width + 400;
    sizes[index] = width;
    sizes[index == 0 ? 1 : 0] = total - width;
    form.SplitterX->setSizes(sizes);
    form.Panel1->resize(width, form.Panel1->height());
}

// The base path of the library: its folder and its name up to the first ".".
QString libraryBase()
{
    const QFileInfo lib(SystemInfo.LibPath);
    return lib.absolutePath() + QLatin1Char('/') + lib.fileName().section(QLatin1Char('.'), 0, 0);
}
}  // namespace

// The tree panel's width of the last IniMainForm (tests read it).
static int g_treeWidth = 120;
int TreePanelWidthSetting() { return g_treeWidth; }

void TMainForm::IniMainForm()
{
    // The tree panel shows with the width kept in "Info.ini".
    Panel1->show();
    const TIniFile ini(infoIni());
    g_treeWidth = ini.ReadInteger(QStringLiteral("TreeTemplate"), QStringLiteral("Width"), 118) + 2;
    setTreeWidth(*this, g_treeWidth);
    // The input window's, page's and parameter window's pictures.
    SystemInfo.InputBackImage = picturePath(ini, QStringLiteral("InputForm"), QStringLiteral("backImage"), QStringLiteral("Input.jpg"));
    SystemInfo.PageImage = picturePath(ini, QStringLiteral("InputForm"), QStringLiteral("pageImage"), QStringLiteral("page.jpg"));
    SystemInfo.ParaFormImage = picturePath(ini, QStringLiteral("ParaForm"), QStringLiteral("Image"), QStringLiteral("paraform.jpg"));
    // The main tool bar shows.
    WebPanes->SetCoolBarBandVisible(0, true);
    // Paths are resolved against the executable's folder; the current folder
    // stays as it is.
    // The navigation panel is offered when the library has a PanelPP table or a
    // page file for it.
    const QString base = libraryBase();
    bool hasPanelTable = false;
    for (const QString& t : DataMdl->ADOConnection->TableNames())
        hasPanelTable = hasPanelTable || t.compare(QLatin1String("PanelPP"), Qt::CaseInsensitive) == 0;
    const bool pageFiles = ExeFileExists(QStringLiteral("background.htm")) || ExeFileExists(QStringLiteral("background.html")) ||
                           QFileInfo::exists(base + QStringLiteral(".htm")) || QFileInfo::exists(base + QStringLiteral(".html"));
    if (!hasPanelTable && !pageFiles) {
        SystemInfo.HasPanelPP = false;
        ToolButtonShowPanel->setVisible(false);
        MenuPanels->setVisible(false);
        PageControlPaD->setTabVisible(PageControlPaD->indexOf(TabSheetPP), false);
    } else {
        SystemInfo.HasPanelPP = hasPanelTable;
        ToolButtonShowPanel->setVisible(true);
        MenuPanels->setVisible(true);
    }
    // The information tree and the library's options.
    Tree->ReadTemplate();
    // The library's SysOptions.
    // Read in one query: each read of the row is a query of the library.
    const QMap<QString, QVariant> options = ReadSysOptions(
        {QStringLiteral("TreeHide"), QStringLiteral("NoDesign"), QStringLiteral("HidePP"), QStringLiteral("SkinStyle"),
         QStringLiteral("AutoEdit"), QStringLiteral("AutoOpen")});
    auto option = [&options](const char* column) { return options.value(QString::fromLatin1(column)); };
    const QVariant treeHide = option("TreeHide");
    if (treeHide.isNull() || treeHide.toBool()) {
        if (!Panel1->isHidden())
            Tree->SpeedButtonLeftVisibleClick();
        MenuLeftVisible->setVisible(false);
    } else {
        SpeedButtonLeftVisible->setVisible(true);
        MenuLeftVisible->setVisible(true);
    }
    const QVariant noDesign = option("NoDesign");
    SystemInfo.NoDesign = !noDesign.isNull() && noDesign.toBool();
    const QString kind = SystemInfo.LibPath.right(3).toUpper();
    if (kind == QLatin1String("QEL"))
        MenuFileSetServer->setVisible(false);
    if (kind == QLatin1String("CLT"))
        SystemInfo.NoDesign = true;
    const QVariant hidePP = option("HidePP");
    if (hidePP.isNull() || !hidePP.toBool()) {
        if (ToolButtonShowPanel->isVisible() && (hidePP.isNull() || !CommandPanelExists()))
            ToolButtonShowPanelClick();
    }
    // The skin: a file of that name in the executable's folder switches it on.
    const QString skin = option("SkinStyle").toString();
    if (!skin.isEmpty()) {
        const QString file = SkinFileInFolder(ExecutableFolder(), skin);
        if (file.isEmpty() || !SkinData.LoadFromFile(file))
            SkinData.Deactivate();
        SkinData.Apply(this);
    }
    const QVariant autoEdit = option("AutoEdit");
    SystemInfo.AutoEdit = (!autoEdit.isNull() && !autoEdit.toBool()) ? 0 : 1;
    const QVariant autoOpen = option("AutoOpen");
    SystemInfo.AutoOpen = !autoOpen.isNull() && autoOpen.toBool();
    // The user's rights decide which design commands show.
    update();
    PowerOption();
    // The library's own icon, else "Default.Ico" beside the executable, else
    // the program's own: a library without an icon never keeps the last one's.
    if (QFileInfo::exists(base + QStringLiteral(".ico")))
        AppIcon = QIcon(base + QStringLiteral(".ico"));
    else if (ExeFileExists(QStringLiteral("Default.Ico")))
        AppIcon = QIcon(ExeFile(QStringLiteral("Default.Ico")));
    else
        AppIcon = ProgramIcon();
    QApplication::setWindowIcon(AppIcon);
    setWindowIcon(AppIcon);
    update();
}

// ---------------------------------------------------------------------------
// Input methods
// ---------------------------------------------------------------------------
void TMainForm::PopupMenuImePopup()
{
    // The desktop's input methods are not listed by any portable interface:
    // the menu offers the default entry only.
    PopupMenuIme->clear();
    QAction* item = PopupMenuIme->addAction(kDefaultIme);
    item->setObjectName(QStringLiteral("ImeMenuItem0"));
    connect(item, &QAction::triggered, this, [this, item] { ImeMenuItemClick(item); });
}

void TMainForm::ImeMenuItemClick(QAction* item)
{
    SystemInfo.ImeName = item->text();
    TIniFile ini(infoIni());
    ini.WriteString(QStringLiteral("ImeSetup"), QStringLiteral("ImeName"), SystemInfo.ImeName);
}

void TMainForm::SetKeyboardLayout()
{
    ::SetKeyboardLayout();
}

void SetKeyboardLayout()
{
    // The layout is the desktop input method's choice.
}

// ---------------------------------------------------------------------------
// Layout handlers
// ---------------------------------------------------------------------------
void TMainForm::BitBtnLeftClick()
{
    if (SplitterX->indexOf(Panel1) != 0)
        SplitterX->insertWidget(0, Panel1);
    BitBtnLeft->hide();
    BitBtnRight->show();
    TIniFile(infoIni()).WriteBool(QStringLiteral("TreeTemplate"), QStringLiteral("Left"), true);
}

void TMainForm::BitBtnRightClick()
{
    SplitterX->insertWidget(SplitterX->count() - 1, Panel1);
    BitBtnLeft->show();
    BitBtnRight->hide();
    TIniFile(infoIni()).WriteBool(QStringLiteral("TreeTemplate"), QStringLiteral("Left"), false);
}

void TMainForm::SplitterXMoved()
{
    TIniFile(infoIni()).WriteInteger(QStringLiteral("TreeTemplate"), QStringLiteral("Width"), TreeTemplate->width());
}

void TMainForm::MenuToolBarVisbleClick()
{
    SetCoolBarVisible(!CoolBarVisible());
}

namespace {
bool toolBarShowsCaptions(const QToolBar* bar)
{
    return bar->toolButtonStyle() != Qt::ToolButtonIconOnly;
}

void setToolBarCaptions(QToolBar* bar, bool captions)
{
    bar->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a); w && qobject_cast<QToolButton*>(w))
            w->setMinimumWidth(captions ? 0 : 30);
}
}  // namespace

void TMainForm::MenuShowCaptionClick()
{
    const bool captions = !toolBarShowsCaptions(ToolBarMainForm);
    setToolBarCaptions(ToolBarMainForm, captions);
    setToolBarCaptions(ToolBarWeb(), captions);
}

void TMainForm::PopupMenuToolsPopup()
{
    MenuShowCaption->setChecked(toolBarShowsCaptions(ToolBarMainForm));
}

void TMainForm::ReapplySkin()
{
    if (SkinData.Active() && !SkinData.SkinFile().isEmpty())
        SkinData.Apply(this);
}

void TMainForm::MenuViewClick()
{
    const bool both = !SystemInfo.BackgroundURL.isEmpty() && SystemInfo.HasPanelPP;
    MenuPanels->setVisible(!both);
    MenuItemPP->setVisible(both);
    MenuItemBackground->setVisible(both);
}

void SetupSettingsCommands(MainFrame& frame)
{
    TMainForm& form = static_cast<TMainForm&>(frame);
    TMainForm* f = &form;
    QObject::connect(form.BitBtnLeft, &QToolButton::clicked, f, [f] { GuardedCall([f] { f->BitBtnLeftClick(); }); });
    QObject::connect(form.BitBtnRight, &QToolButton::clicked, f, [f] { GuardedCall([f] { f->BitBtnRightClick(); }); });
    form.BitBtnLeft->setEnabled(true);
    form.BitBtnRight->setEnabled(true);
    QObject::connect(form.SplitterX, &QSplitter::splitterMoved, f, [f] { GuardedCall([f] { f->SplitterXMoved(); }); });
    form.ConnectCommand(form.MenuToolBarVisble, [f] { f->MenuToolBarVisbleClick(); });
    QObject::connect(form.MenuView, &QMenu::aboutToShow, f, [f] { GuardedCall([f] { f->MenuViewClick(); }); });
    form.ConnectCommand(form.MenuShowCaption, [f] { f->MenuShowCaptionClick(); });
    QObject::connect(form.PopupMenuTools, &QMenu::aboutToShow, f, [f] { GuardedCall([f] { f->PopupMenuToolsPopup(); }); });
    for (QToolBar* bar : {form.ToolBarMainForm, form.toolBarWeb_}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(bar, &QWidget::customContextMenuRequested, f,
                         [f, bar](const QPoint& pos) { f->PopupMenuTools->popup(bar->mapToGlobal(pos)); });
    }
}
