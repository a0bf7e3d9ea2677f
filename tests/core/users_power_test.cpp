// The users-and-rights window and the rights it sets: per-node powers of
// two users on three nodes, the special users "Admin" and "SYSTEM", user
// copy and delete, password change, stopping power management, and the
// main window's commands per user.
#include "users_fixture.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Node 3 lies under node 1 and node 2 stands alone, so tests can tell a child from its parent and
// from a neighbour. The helpers open the rights window through the real menu command.
class UsersPower : public UsersLibrary {
protected:
    void SetUp() override
    {
        UsersLibrary::SetUp();
        addNode(1, 0, "Orders");
        addNode(2, 0, "Salaries");
        addNode(3, 1, "Order lines");
    }
    // Runs `body` inside the rights window opened from the menu.
    // The dialogs the body asks are expected by `inner`, after the window.
    void inWindow(ScriptedDialogs& dialogs, std::function<void(TFormUsersPower&)> body,
                  const std::function<void()>& inner = {})
    {
        dialogs.expectModal("FormUsersPower", [body](QDialog& d) {
            body(static_cast<TFormUsersPower&>(d));
            return mrOk;
        });
        if (inner)
            inner();
        // Everything queued above happens inside this call: the window opens, body runs in it, its
        // dialogs are answered, and the call returns once the window has closed.
        form->MenuUserClick();
    }
    void click(TFormUsersPower& w, NodeRight right, bool on)
    {
        w.PowerCheckBox(right)->setChecked(on);
        // setChecked emits toggled but not clicked, so the click handler is called by hand.
        w.PowerCheckBoxClick(right);
    }
    // Keeps the order of the combo box, so comparing the result checks the order as well as the
    // names.
    QStringList listed(TFormUsersPower& w)
    {
        QStringList names;
        for (int i = 0; i < w.ComboBoxUsers->count(); ++i)
            names << w.ComboBoxUsers->itemText(i);
        return names;
    }
    // The empty default password fits users made in the rights window and those added with a null
    // password.
    void login(ScriptedDialogs& dialogs, const QString& user, const QString& password = {})
    {
        expectLogin(dialogs, user, password);
        form->LoginOption();
        ASSERT_EQ(SystemInfo.UserName, user);
    }
};

// Rights are first set in the window, then checked from the user's side in three ways: through
// CanDo, through a guarded query, and through the data module's own master data set.
TEST_F(UsersPower, PerNodeRightsOfTwoUsersHideNodesAndMakeGridsReadOnly)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    inWindow(dialogs, [&](TFormUsersPower& w) {
        EXPECT_FALSE(w.ButtonStartupPower->isEnabled());
        EXPECT_TRUE(w.ButtonStopPower->isEnabled());
        // The name comes from the input queue at the end of this call: the first click gets clerk,
        // the second " boss ".
        w.ButtonNewUserClick();
        ASSERT_EQ(w.ChosenUser(), QStringLiteral("clerk"));
        ASSERT_TRUE(w.SelectNode(2));
        click(w, NodeRight::NodeVisible, false);
        // Once a node is hidden, its group of other rights is expected to be disabled.
        EXPECT_FALSE(w.GroupBoxPower->isEnabled());
        ASSERT_TRUE(w.SelectNode(3));
        click(w, NodeRight::GridReadOnly, true);
        EXPECT_TRUE(w.DBCheckBoxPanelReadOnly->isChecked()) << "the read-only powers follow each other";
        // Stored with the user; after the login below it comes back as SystemInfo.UserOption.
        w.CheckBoxOption->setChecked(true);
        w.ButtonApplyClick();
        // Browsing and editing never touched the Template defaults.
        for (int id : {1, 2, 3})
            EXPECT_TRUE(templatePowers(id) == NodePowers::All()) << id;
        w.ButtonNewUserClick();  // " boss " is trimmed
        EXPECT_EQ(w.ChosenUser(), QStringLiteral("boss"));
        EXPECT_TRUE(w.WorkingPowers(2)[NodeRight::NodeVisible]) << "a new user starts from the Template defaults";
        // Choosing clerk again shows the stored powers.
        ASSERT_TRUE(w.ChooseUser("clerk"));
        // Shows that Apply saved the change, since choosing boss in between replaced the working
        // powers with the defaults.
        EXPECT_FALSE(w.WorkingPowers(2)[NodeRight::NodeVisible]);
        EXPECT_TRUE(w.CheckBoxOption->isChecked());
    }, [&] {
        dialogs.expectInput("注意不要与其他操作者同名", QStringLiteral("clerk"));
        dialogs.expectMessage("权限修改成功！", IDOK, "权限修改成功");
        dialogs.expectInput("注意不要与其他操作者同名", QStringLiteral(" boss "));
    });
    // Apply wrote one row per node for clerk. Nothing was applied for boss, who therefore has no
    // rows and lives on the Template defaults.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [UserPower] WHERE [UserName]='clerk'").toInt(), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [UserPower] WHERE [UserName]='boss'").toInt(), 0);

    login(dialogs, "clerk");
    EXPECT_TRUE(SystemInfo.UserOption);
    EXPECT_TRUE(CanDo(NodeAction::ShowNode, 1));
    EXPECT_FALSE(CanDo(NodeAction::ShowNode, 2));
    // Only NodeVisible was switched off for node 2, yet its grid is refused too: a hidden node
    // hides what belongs to it.
    EXPECT_FALSE(CanDo(NodeAction::ShowGrid, 2));
    EXPECT_TRUE(CanDo(NodeAction::ShowGrid, 3));
    // Node 3 can still be seen, but the linked read-only powers block both its grid and its panel.
    EXPECT_FALSE(CanDo(NodeAction::EditGrid, 3));
    EXPECT_FALSE(CanDo(NodeAction::EditPanel, 3));
    EXPECT_TRUE(CanDo(NodeAction::EditGrid, 1));
    EXPECT_FALSE(CanDo(NodeAction::ShowNode, 99)) << "an unknown node has no rights";

    // The grid's data set of node 3 refuses changes; node 1's accepts them.
    db().Execute("CREATE TABLE [Orders] ([No] integer, [Item] varchar(20))");
    db().Execute("INSERT INTO [Orders] ([No],[Item]) VALUES (1,'a')");
    int node = 3;
    TADOQuery grid;
    grid.setConnection(&db());
    grid.SQL.setText("SELECT * FROM [Orders]");
    // The lambda holds node by reference. Changing the variable later switches the rights that
    // this same open query is checked against, without installing the guard again.
    InstallNodeWriteGuard(grid, [&node] { return node; });
    grid.Open();
    // A try block rather than EXPECT_THROW, because the text of the message is checked too.
    try {
        grid.Edit();
        ADD_FAILURE() << "edit allowed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("当前信息只读，没有修改权限！"));
    }
    EXPECT_THROW(grid.Append(), EDatabaseError);
    EXPECT_THROW(grid.Delete(), EDatabaseError);
    // A refused change must leave the data set browsing, not halfway into an edit.
    EXPECT_EQ(grid.State(), dsBrowse);
    node = 1;
    grid.Edit();
    grid.FieldByName("Item")->setAsString("b");
    grid.Post();
    // The node's master data set checks the right of the node open in the main window.
    dm->TableTemplate->Open();
    // The filter leaves node 3 as the current record of TableTemplate, and CurrentNodeId follows
    // that record.
    dm->TableTemplate->setFilter("ID=3");
    dm->TableTemplate->setFiltered(true);
    ASSERT_EQ(CurrentNodeId(), 3);
    // Points the outer connection at the same library file, where the Orders table was created
    // above.
    dm->ADOConnectionOut->setConnectionString(DefaultJetConnectionString(lib));
    dm->Tabledoc->SQL.setText("SELECT * FROM [Orders]");
    dm->Tabledoc->Open();
    EXPECT_THROW(dm->Tabledoc->Edit(), EDatabaseError);
    // Tabledoc stays open while the node changes, so the right has to be looked up when the edit
    // starts and not when the data set is opened.
    dm->TableTemplate->setFilter("ID=1");
    ASSERT_EQ(CurrentNodeId(), 1);
    dm->Tabledoc->Edit();
    dm->Tabledoc->Cancel();
    // The user's own power rows cannot be edited outside the rights window.
    EXPECT_ANY_THROW(dm->ADODataSetUserPower->Edit());

    // The other user keeps the defaults on every node.
    login(dialogs, "boss");
    // boss has no UserPower rows, so these answers come from the Template columns.
    for (int id : {1, 2, 3})
        EXPECT_TRUE(CanDo(NodeAction::EditGrid, id)) << id;
}

TEST_F(UsersPower, TheTreeIsReadFromTableTemplateAndTheMainWindowsNodeComesBack)
{
    addNode(4, 5, "Loop A");  // a ParentID loop unreachable from the top
    addNode(5, 4, "Loop B");
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // The window uses TableTemplate itself while it is open, so the test covers a data set that
    // was open before and one that was closed.
    for (bool openBefore : {true, false}) {
        SCOPED_TRACE(openBefore ? "TableTemplate open" : "TableTemplate closed");
        dm->TableTemplate->Close();
        // Stands for node 2 being open in the main window. The rights window has to look past this
        // filter to show the whole tree, then put it back.
        dm->TableTemplate->setFilter("ID=2");
        dm->TableTemplate->setFiltered(true);
        if (openBefore)
            dm->TableTemplate->Open();
        inWindow(dialogs, [&](TFormUsersPower& w) {
            w.ButtonNewUserClick();
            QTreeWidget* tree = w.TreeTemplate;
            // Two and not four: nodes 4 and 5 name each other as parent, so neither is reached
            // from the top, and reading them must not run forever.
            ASSERT_EQ(tree->topLevelItemCount(), 2);
            EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Orders"));
            EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Salaries"));
            ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
            EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Order lines"));
            EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
            EXPECT_EQ(dm->TableTemplate->FieldByName("ID")->AsInteger(), 1) << "the first node selected";
            ASSERT_TRUE(w.SelectNode(3));
            // Selecting a node in the tree moves the data set's record along with it. Other code
            // that reads TableTemplate then sees the same node.
            EXPECT_EQ(dm->TableTemplate->FieldByName("ID")->AsInteger(), 3);
        }, [&] { dialogs.expectInput("注意不要与其他操作者同名", openBefore ? QStringLiteral("clerk") : QStringLiteral("boss")); });
        EXPECT_EQ(dm->TableTemplate->Active(), openBefore);
        EXPECT_EQ(dm->TableTemplate->Filter(), QStringLiteral("ID=2"));
        EXPECT_TRUE(dm->TableTemplate->Filtered());
        // A closed data set has no current record, so the node is compared only when it was open
        // before.
        if (openBefore) {
            EXPECT_EQ(dm->TableTemplate->FieldByName("ID")->AsInteger(), 2);
        }
    }
}

TEST_F(UsersPower, SystemManagesEveryoneButAdminAndOthersOnlyTheirPassword)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // Null passwords let both users log in with the empty default of login().
    addUser("SYSTEM", QVariant());
    addUser("clerk", QVariant());

    login(dialogs, "SYSTEM");
    inWindow(dialogs, [&](TFormUsersPower& w) {
        EXPECT_FALSE(w.ButtonStartupPower->isEnabled());
        EXPECT_FALSE(w.ButtonStopPower->isEnabled()) << "only Admin stops power management";
        // SYSTEM sees itself and the ordinary users; Admin is left out of the list, which is why
        // ChooseUser fails for that name.
        EXPECT_EQ(listed(w), (QStringList{"SYSTEM", "clerk"}));
        EXPECT_FALSE(w.ChooseUser("Admin"));
        ASSERT_TRUE(w.ChooseUser("SYSTEM"));
        w.ButtonDelUserClick();
        // The copy is aimed at "ADMIN" in capitals, so the refusal has to ignore case.
        w.ButtonUserCopyClick();
        // A handler reached with "Admin" chosen anyway does nothing.
        w.ComboBoxUsers->addItem("Admin");
        // Choosing by index and calling the change handler goes around ChooseUser, which would not
        // find the name in the normal list.
        w.ComboBoxUsers->setCurrentIndex(w.ComboBoxUsers->count() - 1);
        w.ComboBoxUsersChange();
        EXPECT_TRUE(w.ChosenUser().isEmpty());
        // No dialog is queued for this click, and the Users table must still exist after the
        // window closes.
        w.ButtonStopPowerClick();
    }, [&] {
        dialogs.expectMessage("不能删除System操作者！", IDOK, "删除当前操作者");
        dialogs.expectInput("注意：同名将覆盖", QStringLiteral("ADMIN"));
        dialogs.expectMessage("不能覆盖Admin操作者的权限！");
    });
    EXPECT_TRUE(hasTable("Users"));
    // Admin's three rows, one per node, survive the refused copy.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [UserPower] WHERE [UserName]='Admin'").toInt(), 3);

    login(dialogs, "clerk");
    inWindow(dialogs, [&](TFormUsersPower& w) {
        // An ordinary user finds only the own name, already chosen and with the list locked; the
        // password group is what remains usable.
        EXPECT_EQ(listed(w), QStringList{"clerk"});
        EXPECT_FALSE(w.ComboBoxUsers->isEnabled());
        EXPECT_EQ(w.ChosenUser(), QStringLiteral("clerk"));
        EXPECT_FALSE(w.ButtonNewUser->isEnabled());
        EXPECT_FALSE(w.ButtonDelUser->isEnabled());
        EXPECT_FALSE(w.ButtonUserCopy->isEnabled());
        EXPECT_FALSE(w.GroupBoxUserPower->isEnabled());
        EXPECT_TRUE(w.GroupBoxPassWord->isEnabled());
        // The handlers refuse as well.
        w.ButtonNewUserClick();
        w.ButtonApplyClick();
    });
    // Admin, SYSTEM and clerk: the direct call to the new-user handler added no fourth user.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [Users]").toInt(), 3);
    // The direct call to Apply stored nothing either, although the handler was reached without its
    // button.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [UserPower] WHERE [UserName]='clerk'").toInt(), 0);
}

TEST_F(UsersPower, DeleteRefusesAdminAndRemovesOtherUsersWithTheirRows)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    addUser("SYSTEM", QVariant());
    inWindow(dialogs, [&](TFormUsersPower& w) {
        ASSERT_TRUE(w.ChooseUser("Admin"));
        w.ButtonDelUserClick();
        ASSERT_TRUE(w.ChooseUser("SYSTEM"));
        w.ButtonDelUserClick();  // answered No
        // Gives SYSTEM rows in UserPower. Without them the count of 0 at the end would hold even
        // if the delete left such rows behind.
        w.ButtonApplyClick();
        w.ButtonDelUserClick();  // Admin may delete SYSTEM
        EXPECT_EQ(listed(w), QStringList{"Admin"});
        EXPECT_EQ(w.ChosenUser(), QStringLiteral("Admin"));
    }, [&] {
        dialogs.expectMessage("不能删除Admin操作者！", IDOK, "删除当前操作者");
        dialogs.expectMessage("确定要删除当前操作者吗？", IDNO);
        dialogs.expectMessage("权限修改成功！");
        dialogs.expectMessage("确定要删除当前操作者吗？", IDYES);
    });
    // Looks through the recorded dialogs for the flags. With Yes and No shown, MB_DEFBUTTON2 puts
    // the default on No, so a hasty Enter does not delete.
    for (const ScriptedDialogs::Asked& a : dialogs.asked) {
        if (a.text == QStringLiteral("确定要删除当前操作者吗？")) {
            EXPECT_EQ(a.flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)) << "No is the default";
        }
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [UserPower] WHERE [UserName]='SYSTEM'").toInt(), 0);
    // Admin alone remains.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM [Users]").toInt(), 1);
}

TEST_F(UsersPower, CopyOntoAnExistingUserOverwritesPowersAndKeepsPasswordAndFlags)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    const QString hash = HashPassword("pw");
    // clerk starts with a real hash and Option set, so the copy has something it could damage.
    addUser("clerk", hash, true, false);
    inWindow(dialogs, [&](TFormUsersPower& w) {
        ASSERT_TRUE(w.ChooseUser("Admin"));
        ASSERT_TRUE(w.SelectNode(1));
        // Changed in the window but not applied; the copies below must still carry it over.
        click(w, NodeRight::Replort, false);
        w.ButtonUserCopyClick();
        // After a copy the window moves on to the target user, so the next copy starts from clerk
        // and no longer from Admin.
        EXPECT_EQ(w.ChosenUser(), QStringLiteral("clerk"));
        EXPECT_FALSE(w.WorkingPowers(1)[NodeRight::Replort]);
        EXPECT_TRUE(w.CheckBoxOption->isChecked());
        w.ButtonUserCopyClick();
        EXPECT_EQ(w.ChosenUser(), QStringLiteral("newbie"));
    }, [&] {
        dialogs.expectInput("注意：同名将覆盖", QStringLiteral("clerk"));
        dialogs.expectInput("注意：同名将覆盖", QStringLiteral("newbie"));
    });
    // Overwriting replaces the powers, while the password stays the very same string.
    EXPECT_EQ(storedPassword("clerk"), hash);
    EXPECT_TRUE(scalar("SELECT [Option] FROM [Users] WHERE [UserName]='clerk'").toBool());
    EXPECT_FALSE(scalar("SELECT [Replort] FROM [UserPower] WHERE [UserName]='clerk' AND [ID]=1").toBool());
    EXPECT_FALSE(scalar("SELECT [Replort] FROM [UserPower] WHERE [UserName]='newbie' AND [ID]=1").toBool());
    EXPECT_TRUE(scalar("SELECT [Option] FROM [Users] WHERE [UserName]='newbie'").toBool())
        << "a new user takes the flags of the check boxes";
    // Admin's own rows were not changed by copying from the working copy.
    EXPECT_TRUE(scalar("SELECT [Replort] FROM [UserPower] WHERE [UserName]='Admin' AND [ID]=1").toBool());
}

TEST_F(UsersPower, NewUserLogsInWithEmptyPasswordAndSetsOne)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    inWindow(dialogs, [&](TFormUsersPower& w) {
        // Three clicks for three outcomes: clerk is created, CLERK is refused as the same name in
        // another case, and the third prompt is cancelled.
        w.ButtonNewUserClick();
        w.ButtonNewUserClick();
        w.ButtonNewUserClick();
    }, [&] {
        dialogs.expectInput("注意不要与其他操作者同名", QStringLiteral("clerk"));
        dialogs.expectInput("注意不要与其他操作者同名", QStringLiteral("CLERK"));
        dialogs.expectMessage("用户\"CLERK\"已经存在！", IDOK, "新建操作者失败");
        // nullopt stands for a cancelled prompt, after which no further message is expected.
        dialogs.expectInput("注意不要与其他操作者同名", std::nullopt);
    });
    login(dialogs, "clerk");
    inWindow(dialogs, [&](TFormUsersPower& w) {
        w.EditNewPass->setText("one");
        w.EditVerifyPass->setText("two");
        // The two entries differ, so this click must end in the mismatch message; the second
        // click, with equal entries, does the change.
        w.ButtonPassWordClick();
        w.EditVerifyPass->setText("one");
        w.ButtonPassWordClick();
    }, [&] {
        dialogs.expectMessage("新口令的两次输入不一致，请重新输入！", IDOK, "口令修改失败");
        dialogs.expectMessage("口令修改成功！", IDOK, "口令修改成功");
    });
    // Checks the stored form. The login that follows then shows that the same value also verifies.
    EXPECT_TRUE(IsPasswordHash(storedPassword("clerk")));
    login(dialogs, "clerk", "one");
}

TEST_F(UsersPower, StoppingPowerManagementDropsUsersAndTheNextOpeningIsAdmin)
{
    ScriptedDialogs dialogs;
    startPowerManagement(dialogs);
    // Moves the Template away from its defaults first, so that the reset by stopping can be seen.
    db().Execute("UPDATE [Template] SET [GridVisible]=:F", {{"F", false}});
    inWindow(dialogs, [&](TFormUsersPower& w) {
        w.ButtonStopPowerClick();
        EXPECT_TRUE(w.ButtonStartupPower->isEnabled());
        EXPECT_FALSE(w.GroupBoxPowerSet->isEnabled());
    }, [&] {
        dialogs.expectMessage("确定撤销权限管理吗？", IDYES, "撤销权限管理");
        dialogs.expectMessage("已经撤销权限管理", IDOK, "撤销权限管理");
    });
    EXPECT_FALSE(hasTable("Users"));
    EXPECT_FALSE(hasTable("UserPower"));
    // Stopping gives the Template columns all powers back, which undoes the hidden grid set above.
    EXPECT_TRUE(templatePowers(2) == NodePowers::All());
    // The data set reads a table that has just been dropped, so it must not stay open.
    EXPECT_FALSE(dm->ADODataSetUserPower->Active());
    // With no Users table there is nobody to choose, and the user becomes Admin without a login.
    form->LoginOption();  // no window
    EXPECT_EQ(SystemInfo.UserName, QStringLiteral("Admin"));
}

TEST_F(UsersPower, MainWindowCommandsFollowTheUser)
{
    struct Case {
        const char* user;
        bool noDesign;
        bool canEdit;
        // Expected visibility after PowerOption; design and sqlTree each cover several controls.
        bool design, backup, sqlWindow, options, logs, sqlTree;
    };
    // NoDesign takes the design commands and the SQL tree from Admin but leaves backup, the SQL
    // window, options and logs. SYSTEM keeps backup alone. clerk gets the SQL tree through canEdit
    // and nothing else.
    const Case cases[] = {
        {"Admin", false, false, true, true, true, true, true, true},
        {"Admin", true, false, false, true, true, true, true, false},
        {"SYSTEM", false, false, false, true, false, false, false, false},
        {"clerk", false, true, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // The globals are set directly instead of logging in, so each row tests PowerOption by
        // itself.
        SystemInfo.UserName = c.user;
        SystemInfo.NoDesign = c.noDesign;
        SystemInfo.UserOptionCanEdit = c.canEdit;
        form->PowerOption();
        EXPECT_EQ(form->MenuTablesEdit->isVisible(), c.design);
        EXPECT_EQ(form->MenuInfoMg->menuAction()->isVisible(), c.design);
        EXPECT_EQ(form->MenuDataBakAndRes->isVisible(), c.backup);
        EXPECT_EQ(form->MenuExeSQL->isVisible(), c.sqlWindow);
        EXPECT_EQ(form->MenuItemOptions->isVisible(), c.options);
        EXPECT_EQ(form->MenuItemUserLogs->isVisible(), c.logs);
        EXPECT_EQ(form->ToolButtonSQLTree->isVisible(), c.sqlTree);
        EXPECT_EQ(form->MenuFieldOptionTree->isVisible(), c.sqlTree);
        EXPECT_EQ(form->TreeTemplate->dragEnabled(), c.design);
        // These two entries are checked after the menu's own click handler has run, as it would
        // when a user opens the menu.
        form->MenuInfoMgClick();
        EXPECT_EQ(form->MenuInsert->isVisible(), c.design);
        EXPECT_EQ(form->MainMenuDeleteChart->isVisible(), c.design);
    }
    // Options stay hidden in client-cache mode.
    SystemInfo.UserName = "Admin";
    // NoDesign is on as in the second Admin row, where options were shown. With a library path
    // ending in .clt they must disappear, while the logs entry stays.
    SystemInfo.NoDesign = true;
    SystemInfo.LibPath = libDir.filePath("Lib.clt");
    form->PowerOption();
    EXPECT_FALSE(form->MenuItemOptions->isVisible());
    EXPECT_TRUE(form->MenuItemUserLogs->isVisible());
}

} // namespace

// Without rows of the user, a node's rights are its Template columns, read
// together: each right and each action agrees with the row, whatever mix of
// them it holds; a node without a row has none.
TEST_F(UsersPower, WithoutUserRowsTheRightsAreTheTemplateColumns)
{
    // Power management is not started in this test, so there are no user rows that could take the
    // place of the Template columns.
    NodePowers mixed = NodePowers::All();
    mixed[NodeRight::GridReadOnly] = true;
    mixed[NodeRight::Chart] = false;
    mixed[NodeRight::Panel] = false;
    addNode(7, 0, "Mixed", mixed);
    // Set by a separate update, because addNode writes a bool for each right and cannot store a
    // null.
    db().Execute("UPDATE [Template] SET [Replort]=NULL WHERE [ID]=7");
    mixed[NodeRight::Replort] = false;  // a null right is no right
    EXPECT_TRUE(NodePowersOf(7) == mixed);
    // Reads the rights one at a time, which must give the same answers as the whole set read at
    // once.
    for (int i = 0; i < NodeRightCount; ++i)
        EXPECT_EQ(NodePower(NodeRightAt(i), 7), mixed.values[size_t(i)]) << NodeRightColumn(NodeRightAt(i)).toStdString();
    // Each refusal goes back to one column: EditGrid to GridReadOnly, OpenPanel to Panel,
    // OpenReport to the null Replort and DesignChart to Chart.
    const struct {
        NodeAction action;
        bool allowed;
    } cases[] = {{NodeAction::ShowNode, true},   {NodeAction::ShowGrid, true},    {NodeAction::EditGrid, false},
                 {NodeAction::OpenPanel, false}, {NodeAction::OpenReport, false}, {NodeAction::DesignChart, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CanDo(c.action, 7), c.allowed) << int(c.action);
    // A default-built NodePowers has no right set, so a missing node compares equal to it.
    EXPECT_TRUE(NodePowersOf(99) == NodePowers()) << "an unknown node has no rights";
    // Node 1 still has all powers, so the mixed row read before it does not leak into other nodes.
    EXPECT_TRUE(NodePowersOf(1) == NodePowers::All());
}
