// Main-window settings applied after a library opens: Info.ini and SysOptions.
#include "node_page_fixture.h"

#include <QAction>

int TreePanelWidthSetting();

TEST_F(NodePageFixture, NewLibraryHidesTheTreeAndKeepsRecordsEditable)
{
    // The fixture's library has no option set (all null) and no Info.ini.
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_FALSE(form->MenuLeftVisible->isVisible());
    EXPECT_EQ(SystemInfo.AutoEdit, 1);
    EXPECT_FALSE(SystemInfo.AutoOpen);
    EXPECT_EQ(TreePanelWidthSetting(), 120);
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
    EXPECT_TRUE(form->MenuLeftVisible->isVisible());
    EXPECT_EQ(SystemInfo.AutoEdit, 0);
    EXPECT_TRUE(SystemInfo.NoDesign);
    EXPECT_TRUE(SystemInfo.AutoOpen);
    EXPECT_TRUE(SystemInfo.NodeOption);  // read by the tree's build
    EXPECT_EQ(SystemInfo.PageImage, exeFile("page.jpg"));  // fallback beside the executable
    EXPECT_TRUE(SystemInfo.InputBackImage.isEmpty());
}
