// Main-window settings applied after a library opens: Info.ini and SysOptions.
#include "node_page_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include "platform/ini_file/ini_file.h"

int TreePanelWidthSetting();

TEST_F(NodePageFixture, NewLibraryShowsTheTreeAndKeepsRecordsEditable)
{
    // The fixture's library has no option set (all null) and no Info.ini; a
    // null TreeHide of a library file reads as false.
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_TRUE(form->MenuLeftVisible->isVisible());
    EXPECT_EQ(SystemInfo.AutoEdit, 1);
    EXPECT_FALSE(SystemInfo.AutoOpen);
    EXPECT_EQ(TreePanelWidthSetting(), 120);
}

TEST_P(NodePage, TreeHideDecidesWhetherTheTreeShows)
{
    if (dbValue("SELECT COUNT(*) FROM SysOptions").toInt() == 0)
        db().Execute("INSERT INTO SysOptions (SysName) VALUES ('x')");
    // A server library keeps a null flag null, and null reads as "hide".
    const bool serverLibrary = !pgDatabase.isEmpty();
    struct Case { const char* name; QVariant treeHide; bool shown; };
    const Case cases[] = {
        {"null", QVariant(), !serverLibrary},
        {"false", false, true},
        {"true", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE SysOptions SET TreeHide = :V", {{"V", c.treeHide}});
        form->Panel1->show();
        form->IniMainForm();
        EXPECT_EQ(!form->Panel1->isHidden(), c.shown);
        EXPECT_EQ(form->MenuLeftVisible->isVisible(), c.shown);
    }
}

TEST_F(NodePageFixture, StoredOptionsAndInfoIniAreApplied)
{
    writeExeFile("Info.ini", "[TreeTemplate]\nWidth=200\n");
    writeExeFile("page.jpg", "x");
    if (dbValue("SELECT COUNT(*) FROM SysOptions").toInt() == 0)
        db().Execute("INSERT INTO SysOptions (SysName) VALUES ('x')");
    db().Execute("UPDATE SysOptions SET TreeHide = 0, AutoEdit = 0, NoDesign = 1, AutoOpen = 1, NodeOption = 1");
    form->IniMainForm();
    EXPECT_EQ(TreePanelWidthSetting(), 202);
    // The width stored back is the one read: the tree keeps its width from start to start.
    {
        ScriptedDialogs d;  // the first showing asks for no library
        d.allowUnexpected = true;
        form->resize(1000, 700);
        form->show();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(form->Panel1->width(), 202);
    form->SplitterXMoved();
    EXPECT_EQ(TIniFile(exeFile("Info.ini")).ReadInteger("TreeTemplate", "Width", 0), 200);
    form->hide();
    EXPECT_TRUE(form->MenuLeftVisible->isVisible());
    EXPECT_EQ(SystemInfo.AutoEdit, 0);
    EXPECT_TRUE(SystemInfo.NoDesign);
    EXPECT_TRUE(SystemInfo.AutoOpen);
    EXPECT_TRUE(SystemInfo.NodeOption);  // read by the tree's build
    EXPECT_EQ(SystemInfo.PageImage, exeFile("page.jpg"));  // fallback beside the executable
    EXPECT_TRUE(SystemInfo.InputBackImage.isEmpty());
}

TEST_F(NodePageFixture, PicturePathsResolveAgainstTheExecutablesFolderNotTheCurrentOne)
{
    QDir(exeDir.path()).mkdir("pics");
    writeExeFile("pics/back.jpg", "x");
    const QString absolute = exeFile("pics/para.jpg");
    writeExeFile("pics/para.jpg", "x");
    writeExeFile("Info.ini", ("[InputForm]\nbackImage=pics/back.jpg\n[ParaForm]\nImage=" + absolute + "\n").toUtf8());
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    form->IniMainForm();
    QDir::setCurrent(before);
    EXPECT_EQ(SystemInfo.InputBackImage, exeFile("pics/back.jpg"));
    EXPECT_TRUE(QFileInfo(SystemInfo.InputBackImage).isAbsolute());
    EXPECT_EQ(SystemInfo.ParaFormImage, absolute);  // an absolute path is not prefixed
}

TEST_F(NodePageFixture, TheLibrarysIconGivesWayToTheProgramsOwnWhenTheNextHasNone)
{
    const QFileInfo info(lib);
    const QString icon = info.absolutePath() + "/" + info.fileName().section('.', 0, 0) + ".ico";
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(icon, "PNG"));
    form->IniMainForm();
    EXPECT_FALSE(AppIcon.isNull());
    EXPECT_NE(AppIcon.cacheKey(), ProgramIcon().cacheKey());
    EXPECT_EQ(form->windowIcon().cacheKey(), AppIcon.cacheKey());
    // The same library without its icon: the program's own icon comes back.
    ASSERT_TRUE(QFile::remove(icon));
    form->IniMainForm();
    EXPECT_EQ(AppIcon.cacheKey(), ProgramIcon().cacheKey());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), ProgramIcon().cacheKey());
}

TEST_F(NodePageFixture, TheInputMethodButtonOpensItsMenu)
{
    EXPECT_TRUE(form->ToolButtonime->isEnabled());
    auto* button = qobject_cast<QToolButton*>(form->ToolBarMainForm->widgetForAction(form->ToolButtonime));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(form->ToolButtonime->menu(), form->PopupMenuIme);
    form->PopupMenuIme->clear();
    emit form->PopupMenuIme->aboutToShow();  // an empty menu is filled as it opens
    ASSERT_FALSE(form->PopupMenuIme->actions().isEmpty());
    EXPECT_EQ(form->PopupMenuIme->actions().last()->text(), QStringLiteral("-默认输入法-"));
}

TEST_F(NodePageFixture, SkinStyleSwitchesTheSkinOnlyForAFileBesideTheExecutable)
{
    const QByteArray sheet = "QWidget { background-color: #336699; }";
    writeExeFile("Blue.skn", sheet);
    QDir(exeDir.path()).mkdir("sub");
    writeExeFile("sub/Inner.skn", sheet);
    if (dbValue("SELECT COUNT(*) FROM SysOptions").toInt() == 0)
        db().Execute("INSERT INTO SysOptions (SysName) VALUES ('x')");
    struct Case { const char* style; bool on; };
    const Case cases[] = {
        {"Blue.skn", true},
        {"Missing.skn", false},
        {"sub/Inner.skn", false},  // a name from the library must not reach into other folders
        {"../Blue.skn", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        form->SkinData.Deactivate();
        form->setStyleSheet(QString());
        db().Execute("UPDATE SysOptions SET SkinStyle = :S", {{"S", QString::fromUtf8(c.style)}});
        form->IniMainForm();
        EXPECT_EQ(form->SkinData.Active(), c.on);
        EXPECT_EQ(form->SkinData.SkinFile(), c.on ? exeFile("Blue.skn") : QString());
        EXPECT_EQ(form->styleSheet(), c.on ? QString::fromUtf8(sheet) : QString());
    }
    // An empty SkinStyle leaves the skin as it is.
    form->SkinData.LoadFromFile(exeFile("Blue.skn"));
    db().Execute("UPDATE SysOptions SET SkinStyle = ''");
    form->IniMainForm();
    EXPECT_TRUE(form->SkinData.Active());
    // Opening a node keeps the skin on the window and its new controls.
    form->SkinData.Apply(form.get());
    open(kMasterDetail);
    EXPECT_EQ(form->styleSheet(), QString::fromUtf8(sheet));
}

TEST_F(NodePageFixture, LayoutHandlersStoreTheirChoicesInInfoIni)
{
    form->BitBtnLeft->click();
    EXPECT_TRUE(TIniFile(exeFile("Info.ini")).ReadBool("TreeTemplate", "Left", false));
    EXPECT_TRUE(form->BitBtnLeft->isHidden());
    form->BitBtnRight->click();
    EXPECT_FALSE(TIniFile(exeFile("Info.ini")).ReadBool("TreeTemplate", "Left", true));

    // The captions switch: both tool bars follow, the menu's check mark shows the state.
    form->PopupMenuToolsPopup();
    const bool before = form->MenuShowCaption->isChecked();
    form->MenuShowCaption->trigger();
    form->PopupMenuToolsPopup();
    EXPECT_NE(form->MenuShowCaption->isChecked(), before);
    EXPECT_EQ(form->toolBarWeb_->toolButtonStyle(), form->ToolBarMainForm->toolButtonStyle());
    form->MenuShowCaption->trigger();
    form->PopupMenuToolsPopup();
    EXPECT_EQ(form->MenuShowCaption->isChecked(), before);

    const bool bar = form->CoolBarVisible();
    form->MenuToolBarVisble->trigger();
    EXPECT_NE(form->CoolBarVisible(), bar);
}
