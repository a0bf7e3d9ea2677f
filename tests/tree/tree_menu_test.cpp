// The information tree as the main menu: the generated items, their clicks,
// undoing the conversion, and the exchange-group and processing-group menus.
#include "node_objects_fixture.h"
#include "tree/tree_menu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QTabWidget>

// Menu items show the desktop theme's icon of the standard action they
// stand for, and no icon when they stand for none (nodes, pages, menus).
TEST(TreeMenuIcons, OnlyStandardActionsShowTheThemesIcon)
{
    // The icon theme is built in a temporary folder, so the result doesn't depend on the icons of
    // the machine that runs the test.
    QTemporaryDir dir;
    const QString theme = dir.filePath("qelor-test/16x16/actions");
    ASSERT_TRUE(QDir().mkpath(theme));
    QFile index(dir.filePath("qelor-test/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Qt looks a theme up by its folder name, and the Directories entry has to match both the
    // section below it and the folder made above, or the pictures aren't found.
    index.write("[Icon Theme]\nName=qelor-test\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    // Two plain colours let a single pixel tell which picture was loaded.
    const std::pair<const char*, QColor> pictures[] = {{"system-run", Qt::red}, {"view-refresh", Qt::blue}};
    for (const auto& [name, color] : pictures) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(theme + "/" + name + ".png"));
    }
    // Theme name and search paths are global to the process, so they are put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure, so the restore is still
    // reached.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName("qelor-test");

    // Images 22 and 29 share the red system-run picture and 71 takes the blue view-refresh one.
    // The others, -1 for no image included, must give a null icon.
    const struct {
        int image;
        QColor shown;  // invalid: no icon
    } cases[] = {{0, {}}, {4, {}}, {5, {}}, {8, {}}, {23, {}}, {35, {}}, {53, {}}, {56, {}},
                 {22, Qt::red}, {29, Qt::red}, {71, Qt::blue}, {-1, {}}};
    for (const auto& c : cases) {
        const QIcon icon = MenuImageIcon(c.image);
        EXPECT_EQ(icon.isNull(), !c.shown.isValid()) << c.image;
        if (c.shown.isValid()) {
            EXPECT_EQ(icon.pixmap(16).toImage().pixelColor(8, 8), c.shown) << c.image;
        }
    }
    // Without a desktop theme no item shows an icon.
    QIcon::setThemeName(QString());
    EXPECT_TRUE(MenuImageIcon(22).isNull());
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);
}

// A name is read as a known prefix, a number and, for object items, an optional "_" and second
// number: InputMenu3_41 gives 3, true, 41. A name that doesn't fit as a whole gives the default
// target, so a click on it has nothing to open.
TEST(TreeMenuNames, NamesSayWhatAClickOpens)
{
    using T = TreeMenuTarget;
    struct Case {
        const char* name;
        TreeMenuTarget expected;
    };
    // For the two exchange prefixes the number is dropped: AutoExchangeMenu2 gives 0, not 2.
    const Case cases[] = {
        {"TreeMenu12", {T::Node, 12, false, 0}},
        {"GridMenu7", {T::Node, 7, false, 0}},
        {"InputMenu3", {T::InputWindow, 3, false, 0}},
        {"InputMenu3_41", {T::InputWindow, 3, true, 41}},
        {"QRMenu3_5", {T::Report, 3, true, 5}},
        {"DeMenu10", {T::Chart, 10, false, 0}},
        {"SqlGroupChildMenu0", {T::SqlGroup, 0, false, 0}},
        {"AutoExchangeMenu2", {T::Exchange, 0, false, 0}},
        {"AutoExchangeClientMenu1", {T::RemoteExchange, 0, false, 0}},
        {"TreeMenu3_4", {}},   // a node item carries no object
        {"QRMenu3_x", {}},
        {"QRMenu3_4_5", {}},
        {"InputMenu", {}},
        {"SqlGroupMenu", {}},
        {"MenuSysTem", {}},
        {"MenuFile", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTreeMenuItemName(QString::fromLatin1(c.name)), c.expected) << c.name;
}

// The helpers sit on top of whichever fixture is passed as Base. As Base is a template parameter,
// its members are reached through this->, and findChild needs the extra template keyword.
template <class Base>
class TreeMenusOf : public Base {
protected:
    // The search goes through all levels below the form and returns null when nothing has that
    // name, which the tests also use to show that an item is gone.
    QAction* action(const QString& name) { return this->form->template findChild<QAction*>(name); }
    QMenu* menu(const QString& name) { return this->form->template findChild<QMenu*>(name); }
    // The items of a menu as "name caption image", in order.
    static QStringList items(const QList<QAction*>& actions)
    {
        // The format puts one space between the parts, so the two spaces in an expected "TreeMenu1
        // 分类  -1" mean that the node's caption itself ends in a space.
        QStringList out;
        for (QAction* a : actions)
            if (!a->isSeparator())
                out << QStringLiteral("%1 %2 %3").arg(a->objectName(), a->text()).arg(MenuItemImage(a));
        return out;
    }
    QStringList items(const QString& menuName)
    {
        // A missing menu gives a one-line list with its name, so the comparison fails with a
        // readable text instead of reading through a null pointer.
        QMenu* m = menu(menuName);
        return m ? items(m->actions()) : QStringList{QStringLiteral("no menu ") + menuName};
    }
    QList<QAction*> standardMenuActions()
    {
        // The order of the six menus matters, because the result is compared with the ordered
        // action lists of the menu bar and of MenuSysTem.
        QList<QAction*> out;
        TMainForm* f = this->form.get();
        for (QMenu* m : {f->MenuFile, f->MenuInfoMg, f->MenuTools, f->MenuView, f->MenuOutApp, f->MenuHelp})
            out << m->menuAction();
        return out;
    }
    void click(const QString& name)
    {
        // The handler is called directly with the found action, without going through the action's
        // triggered signal. A failed ASSERT here leaves just this helper, and the calling test
        // goes on.
        QAction* a = action(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        this->form->MenuItemClick(a);
    }
};
using TreeMenus = TreeMenusOf<NodeObjectsFixture>;

TEST_F(TreeMenus, ConvertingBuildsAnItemPerNodeAndObjectAndUndoingRestoresTheSixMenus)
{
    QMenuBar* bar = form->menuBar();
    // The later comparisons take the six standard menus as the starting state, so the test stops
    // here if the bar holds anything else.
    const QList<QAction*> before = bar->actions();
    ASSERT_EQ(before, standardMenuActions());
    const int a1 = autoIdOf("InputType", "InputTypeName", "录入一");
    const int a2 = autoIdOf("InputType", "InputTypeName", "录入二");
    // The second round converts from the state the first undo left, so items left behind or menus
    // put back in the wrong place would show up there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The same click handler converts and undoes. MenuFileImageIndex tells the states apart:
        // -1 while the bar is the usual one, another value while it is converted.
        form->ToolButtonTreeTranMenuClick();
        EXPECT_NE(form->MenuFileImageIndex, -1);
        EXPECT_EQ(items(bar->actions()),
                  QStringList({"TreeMenu1 分类  -1", "TreeMenu8 自身  -1", "MenuSysTem 系统(&S) -1"}));
        // A class node has no page item; the goods node holds its page, its
        // objects and its sub-node (the third level).
        EXPECT_EQ(items("TreeMenu1"),
                  QStringList({"TreeMenu2 商品  2", "TreeMenu3 查询  2", "TreeMenu4 商品明细  2", "TreeMenu5 更新  2",
                               "TreeMenu6 网站  2", "TreeMenu7 隐藏  2"}));
        // One report or chart is opened by its item directly, as with QRMenu2, while two input
        // windows turn InputMenu2 into a menu of its own. The sub-node follows after the node's
        // objects.
        EXPECT_EQ(items("TreeMenu2"),
                  QStringList({"GridMenu2 表格界面 56", "InputMenu2 录入窗口 35", "QRMenu2 报表一 5", "DeMenu2 图一 6",
                               "TreeMenu20 商品子项  2"}));
        // With several objects, the item name carries the row's automatic ID after the "_". The
        // IDs are looked up by name in the database rather than written into the test.
        EXPECT_EQ(items("InputMenu2"), QStringList({QStringLiteral("InputMenu2_%1 录入一 4").arg(a1),
                                                    QStringLiteral("InputMenu2_%1 录入二 4").arg(a2)}));
        EXPECT_EQ(items("TreeMenu20"), QStringList({"GridMenu20 表格界面 56"}));
        EXPECT_EQ(items("TreeMenu3"), QStringList({"GridMenu3 表格界面 56", "QRMenu3 查询报表 5"}));
        EXPECT_EQ(items("TreeMenu5"), QStringList({"GridMenu5 执行... 29"}));
        EXPECT_EQ(items("TreeMenu6"), QStringList({"GridMenu6 信息界面 53"}));
        // A node with a hidden grid gets no page item: without items it is a plain item.
        ASSERT_NE(action("TreeMenu7"), nullptr);
        EXPECT_EQ(action("TreeMenu7")->menu(), nullptr);
        // Converted, the six menus move as they are into MenuSysTem and get image 23; the undo
        // takes them out again and resets the image to -1.
        EXPECT_EQ(menu("MenuSysTem")->actions(), standardMenuActions());
        for (QAction* m : standardMenuActions())
            EXPECT_EQ(MenuItemImage(m), 23) << m->objectName().toStdString();

        form->ToolButtonTreeTranMenuClick();
        EXPECT_EQ(form->MenuFileImageIndex, -1);
        EXPECT_EQ(bar->actions(), standardMenuActions());
        for (QAction* m : standardMenuActions())
            EXPECT_EQ(MenuItemImage(m), -1) << m->objectName().toStdString();
        // An item merely taken off the bar would still be found by name under the form, so null
        // shows that the undo removed it altogether.
        EXPECT_EQ(action("TreeMenu1"), nullptr);
        EXPECT_EQ(action("InputMenu2_" + QString::number(a1)), nullptr);
        EXPECT_EQ(menu("MenuSysTem"), nullptr);
        // Conversion can lift the two exchange group menus onto the bar, so the undo must leave
        // them at positions 3 and 4 of MenuExchange.
        const QList<QAction*> exchange = form->MenuExchange->actions();
        EXPECT_EQ(exchange.at(3), form->MenuautoExchangeClientItems->menuAction());
        EXPECT_EQ(exchange.at(4), form->MenuAutoExchangeItems->menuAction());
    }
}

TEST_F(TreeMenus, ClickingAnItemSelectsTheNodeAndOpensTheObject)
{
    form->ToolButtonTreeTranMenuClick();
    const int a1 = autoIdOf("InputType", "InputTypeName", "录入一");
    const int a2 = autoIdOf("InputType", "InputTypeName", "录入二");

    click("GridMenu4");
    EXPECT_EQ(form->CurrentNodeId(), int(kMasterDetail));
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kMasterDetail));

    // The second input window of node 2: the node opens, that row is current, the window opens.
    {
        ScriptedDialogs d;
        expectInputWindow(d, QStringLiteral("录入二"));
        click(QStringLiteral("InputMenu2_%1").arg(a2));
        releaseClosedWindows();
    }
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kGoods));
    // The clicked window is the second row, so a table left standing on its first row would fail
    // here.
    EXPECT_EQ(DataMdl->TableInputType->FieldByName("InputTypeName")->AsString(), QStringLiteral("录入二"));
    {
        ScriptedDialogs d;
        // This window isn't fully set up, so the click ends in a message, yet its row must still
        // have become the current one.
        d.expectMessage(QStringLiteral("当前录入窗口没有设置完毕"), IDOK, QStringLiteral("打开录入窗口"));
        click(QStringLiteral("InputMenu2_%1").arg(a1));
        EXPECT_EQ(DataMdl->TableInputType->FieldByName("InputTypeName")->AsString(), QStringLiteral("录入一"));
    }
    // The single report of the query node.
    {
        ScriptedDialogs d;
        // The report has a parameter, so its value is asked for before the preview comes up.
        d.expectInput(QStringLiteral("MinQty"), QStringLiteral("5"));
        expectReportPreview(d, QStringLiteral("查询报表"));
        click("QRMenu3");
    }
    EXPECT_EQ(form->CurrentNodeId(), int(kQuery));

    // Items that name nothing found, and items with sub-items, do nothing:
    // an object that is not found opens nothing (its node is selected).
    ScriptedDialogs d;
    // The handler works from the object name, so a bare action with a made-up name is enough to
    // reach cases that no generated item has. Here node 2 exists and object 999999 doesn't.
    QAction missingObject(QStringLiteral("x"), nullptr);
    missingObject.setObjectName(QStringLiteral("InputMenu2_999999"));
    form->MenuItemClick(&missingObject);
    EXPECT_EQ(form->CurrentNodeId(), int(kGoods));
    EXPECT_FALSE(form->StatusBar->currentMessage().contains(QStringLiteral("不可用")));
    QAction missingNode(QStringLiteral("x"), nullptr);
    missingNode.setObjectName(QStringLiteral("QRMenu999"));
    // Another node is selected and the status bar emptied first, so that a change of either by the
    // unknown node 999 would be seen.
    form->TreeTemplate->setCurrentItem(item(kMasterDetail));
    form->StatusBar->clearMessage();
    form->MenuItemClick(&missingNode);
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kMasterDetail));
    EXPECT_TRUE(form->StatusBar->currentMessage().isEmpty());
    // TreeMenu2 has items of its own, so clicking it must leave the selection on the master-detail
    // node rather than move it to node 2.
    click("TreeMenu2");
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kMasterDetail));
}

TEST_F(TreeMenus, WithObjectsHiddenNodesGetNoPageOrObjectItems)
{
    // The option is changed in the database and takes effect through ReadTemplate, so the tree has
    // to be read again before it is converted.
    db().Execute("UPDATE SysOptions SET HideIRD = 1");
    form->ReadTemplate();
    ASSERT_TRUE(SystemInfo.HideIRD);
    form->ToolButtonTreeTranMenuClick();
    // All actions below the form are searched, so a page or object item is found at whatever level
    // it hangs.
    for (const char* prefix : {"GridMenu", "InputMenu", "QRMenu", "DeMenu"})
        for (QAction* a : form->findChildren<QAction*>())
            EXPECT_FALSE(a->objectName().startsWith(QLatin1String(prefix))) << a->objectName().toStdString();
    // Of the five items node 2 has otherwise, the sub-node alone remains. Node 3 has no sub-node
    // and becomes a plain item without a menu.
    EXPECT_EQ(items("TreeMenu2"), QStringList({"TreeMenu20 商品子项  2"}));
    EXPECT_EQ(action("TreeMenu3")->menu(), nullptr);
    form->ToolButtonTreeTranMenuClick();
}

TEST_F(TreeMenus, ProcessingGroupsRunFromTheirMenuWhileTheUserMay)
{
    // Rows 1 and 3 share a group and row 4 has none, so the four rows must give two menu items.
    db().Execute("INSERT INTO FieldOption (ID, ParentID, OptionGroup, OptionName) VALUES (1, 0, '月结', 'a')");
    db().Execute("INSERT INTO FieldOption (ID, ParentID, OptionGroup, OptionName) VALUES (2, 0, '日结', 'b')");
    db().Execute("INSERT INTO FieldOption (ID, ParentID, OptionGroup, OptionName) VALUES (3, 1, '月结', 'c')");
    db().Execute("INSERT INTO FieldOption (ID, ParentID, OptionName) VALUES (4, 0, 'd')");
    // Each group's first node notes that the group ran.
    db().Execute("CREATE TABLE RunMarks (G varchar(20))");
    // The inner quotes are doubled because the statement is stored as a text value; what ends up
    // in the SQL column has single ones around the group name.
    db().Execute("UPDATE FieldOption SET OptionType = 'SQL', SQL = 'INSERT INTO RunMarks (G) VALUES (''月结'')' WHERE ID = 1");
    db().Execute("UPDATE FieldOption SET OptionType = 'SQL', SQL = 'INSERT INTO RunMarks (G) VALUES (''日结'')' WHERE ID = 2");
    SystemInfo.UserOption = true;
    form->ToolButtonTreeTranMenuClick();
    QMenuBar* bar = form->menuBar();
    ASSERT_NE(menu("SqlGroupMenu"), nullptr);
    // The last place on the bar belongs to MenuSysTem, so the group menu stands just before it.
    EXPECT_EQ(bar->actions().at(bar->actions().size() - 2), menu("SqlGroupMenu")->menuAction());
    EXPECT_EQ(menu("SqlGroupMenu")->title(), QStringLiteral("数据处理(&O)"));
    const QStringList groups = items("SqlGroupMenu");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups.contains(QStringLiteral("SqlGroupChildMenu0 %1 22").arg(action("SqlGroupChildMenu0")->text())));
    // Which group gets number 0 is left open: the captions are sorted before comparing, and later
    // checks read the caption from the item itself.
    QStringList names = {action("SqlGroupChildMenu0")->text(), action("SqlGroupChildMenu1")->text()};
    names.sort();
    EXPECT_EQ(names, QStringList({"日结", "月结"}));

    // The node's detail pages go before the group runs.
    form->TreeTemplate->setCurrentItem(item(kMasterDetail));
    // Selecting the master-detail node must have opened detail data sets, or finding none after
    // the click would prove nothing.
    ASSERT_FALSE(DataMdl->DetailDataSets().isEmpty());
    // Every call opens a new query, so the rows are those in the table at that moment.
    auto marks = [this] {
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText("SELECT G FROM RunMarks");
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields[0]->AsString();
        return out;
    };
    click("SqlGroupChildMenu0");
    EXPECT_TRUE(DataMdl->DetailDataSets().isEmpty());
    // Comparing the whole list shows both that the clicked group ran once and that the other one
    // didn't run.
    EXPECT_EQ(marks(), QStringList{action("SqlGroupChildMenu0")->text()}) << "the group of the item ran";
    // The right is checked again at the click.
    SystemInfo.UserOption = false;
    // The item is still there from the conversion, so the handler itself has to refuse; a run
    // would have added a second mark.
    click("SqlGroupChildMenu1");
    EXPECT_EQ(marks().size(), 1);
    form->ToolButtonTreeTranMenuClick();
    EXPECT_EQ(menu("SqlGroupMenu"), nullptr);
}

// The fixture asks backend() which database engine to use, and the test parameter answers it, so
// the same test body runs on several engines.
class ExchangeMenus : public TreeMenusOf<NodeObjectsFixture>, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
};

TEST_P(ExchangeMenus, GroupItemsAreRebuiltAtEveryOpeningAndRecheckTheRight)
{
    // A library with remote exchanges only.
    db().Execute("CREATE TABLE DataExchangeForClient (ID int, ExchangeGroup varchar(255))");
    // Group 乙组 appears twice and row 3 has no group, so the four rows must give two items,
    // numbered 0 and 1.
    db().Execute("INSERT INTO DataExchangeForClient VALUES (1, '乙组'), (2, '甲组'), (3, NULL), (4, '乙组')");
    SystemInfo.UserAutoExchange = true;
    SystemInfo.UserAutoExchangeClient = true;
    // Opening the menu a second time must replace the items; adding to them would give four
    // captions instead of two.
    for (int round = 0; round < 2; ++round) {
        form->AppendAutoExchMenu();
        EXPECT_TRUE(form->MenuAutoExchangeItems->actions().isEmpty());
        // With no groups to show, the menu's own entry is hidden as well, so the user doesn't meet
        // an empty submenu.
        EXPECT_FALSE(form->MenuAutoExchangeItems->menuAction()->isVisible());
        EXPECT_TRUE(form->MenuautoExchangeClientItems->menuAction()->isVisible());
        QStringList captions;
        for (QAction* a : form->MenuautoExchangeClientItems->actions())
            captions << a->text();
        captions.sort();
        EXPECT_EQ(captions, QStringList({"乙组", "甲组"}));
        EXPECT_EQ(items(form->MenuautoExchangeClientItems->actions()).size(), 2);
        EXPECT_EQ(MenuItemImage(action("AutoExchangeClientMenu0")), 71);
        // Number 2 would exist if the row without a group, or the repeated one, had got an item.
        EXPECT_EQ(action("AutoExchangeClientMenu2"), nullptr);
    }
    // A click runs the group named by the item in the progress strip (a
    // group not found would say so), while the user may.
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("数据交换完毕"), IDOK, QStringLiteral("数据交换"));
        click("AutoExchangeClientMenu1");
        // One dialog is expected and one must have been shown, so an additional message, such as
        // one about a missing group, would fail here.
        EXPECT_EQ(d.asked.size(), 1);
    }
    // The right is withdrawn while the items still exist, which leaves the refusal to the click
    // handler. It must do so silently, with no dialog and no status text.
    SystemInfo.UserAutoExchangeClient = false;
    {
        ScriptedDialogs d;
        form->StatusBar->clearMessage();
        click("AutoExchangeClientMenu1");
        EXPECT_TRUE(d.asked.isEmpty());
        EXPECT_TRUE(form->StatusBar->currentMessage().isEmpty());
    }

    // Converted, the remote groups stand on the menu bar; undone, back in place.
    SystemInfo.UserAutoExchangeClient = true;
    form->ToolButtonTreeTranMenuClick();
    QList<QAction*> bar = form->menuBar()->actions();
    // The remote group menu takes the place just before the last entry. It loses its image 71
    // while on the bar and gets it back with the undo.
    EXPECT_EQ(bar.at(bar.size() - 2), form->MenuautoExchangeClientItems->menuAction());
    EXPECT_EQ(MenuItemImage(form->MenuautoExchangeClientItems->menuAction()), -1);
    form->ToolButtonTreeTranMenuClick();
    EXPECT_EQ(form->MenuExchange->actions().at(3), form->MenuautoExchangeClientItems->menuAction());
    EXPECT_EQ(MenuItemImage(form->MenuautoExchangeClientItems->menuAction()), 71);

    // A user without the right gets no items, not those of before.
    SystemInfo.UserAutoExchangeClient = false;
    // Losing the right must still empty the menu, or the items built earlier would stay on offer.
    form->AppendAutoExchMenu();
    EXPECT_TRUE(form->MenuautoExchangeClientItems->actions().isEmpty());
    EXPECT_FALSE(form->MenuautoExchangeClientItems->menuAction()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, ExchangeMenus, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

// The tree reads the options row as the library has it now: what another
// connection changed since the last read shows, and a row without a column
// the tree needs is an error.
TEST_F(TreeMenus, TheTreeReadsTheOptionsRowAsItIsNow)
{
    // The starting values are pinned first, so that the 1 and 3 written below are known to be
    // changes.
    form->ReadTemplate();
    ASSERT_FALSE(SystemInfo.HideIRD);
    ASSERT_EQ(SystemInfo.PPType, 0);
    {
        // The update goes through a second connection, so the form's own connection gets no hint
        // that its rows are out of date.
        TADOConnection other;
        other.setConnectionString(db().ConnectionString());
        other.Open();
        other.Execute(QStringLiteral("UPDATE SysOptions SET HideIRD = 1, PPType = 3"));
    }
    form->ReadTemplate();
    EXPECT_TRUE(SystemInfo.HideIRD);
    EXPECT_EQ(SystemInfo.PPType, 3);
    // NULL in PPType must read as 0, which also shows that the 3 from the last read isn't kept.
    db().Execute(QStringLiteral("UPDATE SysOptions SET HideIRD = 0, PPType = NULL"));
    form->ReadTemplate();
    EXPECT_FALSE(SystemInfo.HideIRD);
    EXPECT_EQ(SystemInfo.PPType, 0);
    db().Execute(QStringLiteral("ALTER TABLE SysOptions DROP COLUMN PPType"));
    // With the column gone, the read has to throw rather than carry on with the value it had
    // before.
    EXPECT_THROW(form->ReadTemplate(), EDatabaseError);
}

// The tree shows Template as it is when the tree is read: what the start
// procedure or another connection changed since the rows were read shows,
// and a Template nobody changed gives the same tree again.
TEST_F(TreeMenus, TheTreeShowsTemplateAsTheStartProcedureAndOtherConnectionsLeftIt)
{
    // The item is looked up anew at every call, so no item pointer is kept across a reread of the
    // tree.
    auto name = [&] { return item(kGoods)->text(0).toStdString(); };
    // The procedure text contains quotes, so it is passed as a parameter. ReadTemplate must run it
    // before loading the nodes, or the new name would appear one read late.
    db().Execute(QStringLiteral("UPDATE SysOptions SET RootProc = :P"),
                 {{QStringLiteral("P"), QStringLiteral("UPDATE Template SET Name = '启动改名' WHERE ID = %1").arg(int(kGoods))}});
    form->ReadTemplate();
    EXPECT_EQ(name(), "启动改名");
    // The procedure is cleared first, because it would otherwise rename the node again at the next
    // read and hide what the other connection wrote.
    db().Execute(QStringLiteral("UPDATE SysOptions SET RootProc = NULL"));
    {
        TADOConnection other;
        other.setConnectionString(db().ConnectionString());
        other.Open();
        other.Execute(QStringLiteral("UPDATE Template SET Name = '别处改名' WHERE ID = :I"), {{QStringLiteral("I"), int(kGoods)}});
    }
    form->ReadTemplate();
    EXPECT_EQ(name(), "别处改名");
    // Reading an unchanged table again must rebuild the tree, not add to it, so the number of
    // top-level nodes stays the same.
    const int topLevel = form->TreeTemplate->topLevelItemCount();
    form->ReadTemplate();
    EXPECT_EQ(name(), "别处改名");
    EXPECT_EQ(form->TreeTemplate->topLevelItemCount(), topLevel);
    // The reads must also leave the shared table sorted by SortID and without a filter.
    EXPECT_EQ(DataMdl->TableTemplate->Sort(), QStringLiteral("SortID"));
    EXPECT_FALSE(DataMdl->TableTemplate->Filtered());
}
