// Editing the information tree: inserts, in-place rename, deleting a node or
// its sub-nodes, moving a node by a drop and storing the visible order.
#include "node_page_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include "platform/components/components.h"
#include "tree/tree_controller.h"
#include "tree/tree_state.h"
#include <QTest>

namespace {
// The tests call the main window's tree commands directly and then compare three views of the
// result: the Template rows, the tree widget, and the state around it (current node, node in edit,
// LibModified). Extra nodes are written straight to the database, so ReadTemplate must run before
// the tree shows them. Since that rebuilds the tree, items are looked up again through item()
// afterwards. Questions are answered in advance by a ScriptedDialogs object that lives as long as
// the command. The helper here returns a parent's last child, or nullptr for a null or childless
// parent, so a missing node fails a comparison without crashing.
QTreeWidgetItem* lastTemplateChild(QTreeWidgetItem* parent)
{
    return parent && parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr;
}
}  // namespace

class NodeEditHelpers {
public:
    // The line editor of an in-place edit, nullptr when none is open.
    static QLineEdit* editor(QTreeWidget* tree)
    {
        // Qt hides a closed editor and deletes it later, so a finished edit can still be found
        // among the viewport's children. Only one that isn't hidden counts as open.
        for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden())
                return e;
        return nullptr;
    }
};

namespace {
// Gives the nodes a grid-settings tree whose one setting is kept in SQLList row `sqlId`.
void storeSqlReference(const QList<int>& ids, int sqlId)
{
    // The holder owns the component; settings is just a typed view of it and is valid until the
    // function returns.
    std::unique_ptr<TComponent> holder(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    auto* settings = static_cast<TTreeView*>(holder.get());
    TTreeNode* key = settings->Items()->Add(nullptr, QStringLiteral("SQLProc"));
    settings->Items()->AddChild(key, QStringLiteral(":SQL"))->Data = sqlId;
    TADOTable* t = DataMdl->TableTemplate;
    // Reopening makes the table see rows that were inserted through the connection since it was
    // last read.
    t->Close();
    t->Open();
    for (int id : ids) {
        // The filter narrows the table to one node, so the tree is stored in that node's record.
        // The same settings go to each ID, which is how two nodes come to share one SQLList row.
        t->setFilter(QStringLiteral("ID=%1").arg(id));
        t->setFiltered(true);
        StorePropertyTree(*t, "TreeDBGridPro", *settings);
    }
    // The table belongs to the shared data module; a filter left on would hide the other nodes
    // from whatever uses it next.
    t->setFiltered(false);
}
}  // namespace

TEST_P(NodePage, InsertCommandsWriteTheRowAndOpenTheNodeForRenaming)
{
    struct Case {
        void (TMainForm::*command)();
        int selected;  // 0: nothing selected
        int parentId;
        bool asChildOfSelected;
        bool information;
        int image, selectedImage;
        const char* name;
    };
    // The plain insert commands add a sibling, so with Goods selected the parent is the class
    // node; the "Chd" commands add below the selected node itself. With nothing selected both
    // kinds go to the top level with parent 0. Class nodes carry images 0 and 1, information nodes
    // 2 and 3.
    const Case cases[] = {
        {&TMainForm::MenuInsertInfoTypeClick, kGoods, kClass, false, false, 0, 1, "新项目类"},
        {&TMainForm::MenuInsertInfoChdTypeClick, kGoods, kGoods, true, false, 0, 1, "新项目类"},
        {&TMainForm::MenuInsertInfoDocClick, kClass, 0, false, true, 2, 3, "新项目"},
        {&TMainForm::MenuInsertInfoChdDocClick, kClass, kClass, true, true, 2, 3, "新项目"},
        {&TMainForm::MenuInsertInfoTypeClick, 0, 0, false, false, 0, 1, "新项目类"},
        {&TMainForm::MenuInsertInfoChdDocClick, 0, 0, false, true, 2, 3, "新项目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selected " << c.selected << " name " << c.name);
        ScriptedDialogs d;
        if (c.selected)
            open(c.selected);
        else
            form->TreeTemplate->setCurrentItem(nullptr);
        // Cleared after the node is opened, so that a true value at the end can only come from the
        // insert command.
        SystemInfo.LibModified = false;
        // Worked out anew in each round, because the earlier rounds have left their rows in the
        // table.
        const int expectedId = dbValue("SELECT MAX(ID) FROM Template").toInt() + 1;
        (form.get()->*c.command)();

        // The row.
        const QString where = QStringLiteral(" FROM Template WHERE ID=%1").arg(expectedId);
        ASSERT_EQ(dbValue("SELECT COUNT(*)" + where).toInt(), 1);
        EXPECT_EQ(dbValue("SELECT ParentID" + where).toInt(), c.parentId);
        EXPECT_EQ(dbValue("SELECT Name" + where).toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(dbValue("SELECT IsTemplate" + where).toBool(), c.information);
        // A new node points to an input window, report and chart of its own ID, and its SortID
        // equals the ID, which places it after the nodes before it.
        for (const char* column : {"InputTypeID", "QuickRepID", "DecisionID", "SortID"})
            EXPECT_EQ(dbValue(QStringLiteral("SELECT %1").arg(QLatin1String(column)) + where).toInt(), expectedId)
                << column;
        for (const char* column : {"NodeVisible", "GridVisible", "Panel", "Replort", "Chart", "ChartCanEdit"})
            EXPECT_TRUE(dbValue(QStringLiteral("SELECT %1").arg(QLatin1String(column)) + where).toBool()) << column;
        for (const char* column : {"GridReadOnly", "PanelReadOnly"})
            EXPECT_FALSE(dbValue(QStringLiteral("SELECT %1").arg(QLatin1String(column)) + where).toBool()) << column;
        EXPECT_TRUE(dbValue("SELECT TableName" + where).isNull());

        // The tree: last child of the parent (or last top-level node), current, in rename mode.
        QTreeWidgetItem* added = item(expectedId);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->text(0), QString::fromUtf8(c.name));
        EXPECT_EQ(added->data(0, TreeItemImageRole).toInt(), c.image);
        EXPECT_EQ(added->data(0, TreeItemSelectedRole).toInt(), c.selectedImage);
        // Parent 0 has no item in the tree, so a top-level insert is checked against the last
        // top-level item.
        if (c.parentId)
            EXPECT_EQ(lastTemplateChild(item(c.parentId)), added);
        else
            EXPECT_EQ(form->TreeTemplate->topLevelItem(form->TreeTemplate->topLevelItemCount() - 1), added);
        EXPECT_EQ(form->TreeTemplate->currentItem(), added);
        EXPECT_EQ(form->CurrentNodeId(), expectedId);
        EXPECT_EQ(TreeOf(*form).treeState->TreeTemplateEditingNode, added);
        EXPECT_NE(NodeEditHelpers::editor(form->TreeTemplate), nullptr);
        EXPECT_TRUE(SystemInfo.LibModified);
        // Leaving the edit with Escape keeps the name and turns editing off.
        if (QLineEdit* e = NodeEditHelpers::editor(form->TreeTemplate))
            QTest::keyClick(e, Qt::Key_Escape);
        // The edit has to end completely: the remembered node is dropped and the item loses its
        // editable flag, otherwise a later click could start a rename.
        EXPECT_EQ(TreeOf(*form).treeState->TreeTemplateEditingNode, nullptr);
        EXPECT_FALSE(added->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(d.asked.isEmpty()) << d.messages().join("|").toStdString();
    }
}

TEST_P(NodePage, InsertIntoAnEmptyTreeGivesIdOne)
{
    // Without rows there is no highest ID to count on from, and no item to serve as parent: the
    // new node must get ID 1, SortID 1 and ParentID 0.
    db().Execute("DELETE FROM Template");
    form->ReadTemplate();
    ASSERT_EQ(form->TreeTemplate->topLevelItemCount(), 0);
    form->MenuInsertInfoTypeClick();
    EXPECT_EQ(dbValue("SELECT ID FROM Template").toInt(), 1);
    EXPECT_EQ(dbValue("SELECT SortID FROM Template").toInt(), 1);
    EXPECT_EQ(dbValue("SELECT ParentID FROM Template").toInt(), 0);
    ASSERT_EQ(form->TreeTemplate->topLevelItemCount(), 1);
    EXPECT_EQ(form->TreeTemplate->topLevelItem(0)->text(0), QStringLiteral("新项目类"));
}

TEST_P(NodePage, RenameInPlaceWritesNameAndCancelChangesNothing)
{
    open(kGoods);
    QTreeWidgetItem* goods = item(kGoods);
    // Editing is off until a rename starts.
    EXPECT_FALSE(goods->flags() & Qt::ItemIsEditable);
    SystemInfo.LibModified = false;
    form->MenuInfoRenameClick();
    QLineEdit* e = NodeEditHelpers::editor(form->TreeTemplate);
    ASSERT_NE(e, nullptr);
    // The apostrophe would end a quoted SQL literal early, so the name only arrives unchanged if
    // it is passed on properly as a value.
    e->setText(QStringLiteral("水果's"));
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits a Return on its next turn
    EXPECT_EQ(dbValue("SELECT Name FROM Template WHERE ID=2").toString(), QStringLiteral("水果's"));
    EXPECT_EQ(goods->text(0), QStringLiteral("水果's"));
    EXPECT_FALSE(goods->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(SystemInfo.LibModified);

    // A cancelled edit leaves name and row.
    form->MenuInfoRenameClick();
    // Each rename opens a new editor, so it is looked up again; the pointer from the first edit
    // must not be used any more.
    e = NodeEditHelpers::editor(form->TreeTemplate);
    ASSERT_NE(e, nullptr);
    e->setText(QStringLiteral("作废"));
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(dbValue("SELECT Name FROM Template WHERE ID=2").toString(), QStringLiteral("水果's"));
    EXPECT_EQ(goods->text(0), QStringLiteral("水果's"));

    // A row that is gone: only the tree changes, no row appears.
    db().Execute("DELETE FROM Template WHERE ID=3");
    // The edit handler is called directly with the new text, without an editor, to reach the case
    // where the update finds no row.
    form->TreeTemplateEdited(item(kQuery), QStringLiteral("孤儿"));
    EXPECT_EQ(item(kQuery)->text(0), QStringLiteral("孤儿"));
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID=3").toInt(), 0);
}

TEST_P(NodePage, ARebuiltTreeForgetsTheNodeThatWasInEdit)
{
    // A new node waits for its name; the tree is rebuilt under the editor
    // (the library closed, reopened or its options saved).
    open(kGoods);
    form->MenuInsertInfoDocClick();
    ASSERT_NE(TreeOf(*form).treeState->TreeTemplateEditingNode, nullptr);
    // Rebuilding replaces the items, so a remembered node would point to one that no longer
    // exists; the state has to be cleared along with them.
    form->ReadTemplate();
    EXPECT_EQ(TreeOf(*form).treeState->TreeTemplateEditingNode, nullptr);
    // Editing the next node works on that node alone.
    open(kGoods);
    form->MenuInfoRenameClick();
    EXPECT_EQ(TreeOf(*form).treeState->TreeTemplateEditingNode, item(kGoods));
    // Had the old node still been remembered, this edit could have been taken for the end of that
    // one. Only row 2 may get the name.
    form->TreeTemplateEdited(item(kGoods), QStringLiteral("水果"));
    EXPECT_EQ(dbValue("SELECT Name FROM Template WHERE ID=2").toString(), QStringLiteral("水果"));
}

TEST_P(NodePage, DeleteNodeAsksAndRemovesItsSubtreeAndWhatBelongsToIt)
{
    // Goods (2) gets a child 20 and a grandchild 21, so deleting it has to go down two levels and
    // remove three rows of Template.
    addNode(20, kGoods, "子类", false, 0, QString(), 1);
    addNode(21, 20, "孙", true, 0, "Goods", 1);
    db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (21, '孙录入')");
    // Node 21's grid settings keep a long text in SQLList row 50; row 51 is another's.
    db().Execute("INSERT INTO SQLList (ID, SQL) VALUES (50, 'UPDATE Goods SET Qty=0'), (51, 'UPDATE Goods SET Qty=1')");
    storeSqlReference({21}, 50);
    form->ReadTemplate();
    const int rowsBefore = dbValue("SELECT COUNT(*) FROM Template").toInt();
    open(kGoods);
    {
        ScriptedDialogs d;
        // Answering No must leave both the rows and the tree as they are; the same question is
        // then answered with Yes.
        d.expectMessage("真的删除选定信息(类)节点及其子(类)节点吗?", IDNO, "删除(信息类)节点及其子(类)节点");
        form->PopMenuDelInfoDocClick();
        EXPECT_EQ(d.asked.size(), 1);
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template").toInt(), rowsBefore);
    EXPECT_NE(item(kGoods), nullptr);
    EXPECT_NE(item(21), nullptr);
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;  // the node opened next may ask its parameters
        d.expectMessage("真的删除选定信息(类)节点及其子(类)节点吗?", IDYES, "删除(信息类)节点及其子(类)节点");
        form->PopMenuDelInfoDocClick();
        // Opening the next node may add dialogs of its own, so only the first one asked is
        // compared with the expected question.
        ASSERT_FALSE(d.asked.isEmpty());
        EXPECT_EQ(d.asked[0].caption, QStringLiteral("删除(信息类)节点及其子(类)节点"));
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID IN (2,20,21)").toInt(), 0);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template").toInt(), rowsBefore - 3);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType WHERE ID IN (2,21)").toInt(), 0);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE ID=2").toInt(), 0);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM SQLList WHERE ID=50").toInt(), 0);
    // No deleted node refers to row 51, so it must survive: texts are removed by reference, not
    // swept up as a whole.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM SQLList WHERE ID=51").toInt(), 1);
    EXPECT_EQ(item(kGoods), nullptr);
    EXPECT_EQ(item(20), nullptr);
    EXPECT_NE(item(kQuery), nullptr);
    // Another node is selected and open.
    ASSERT_NE(form->TreeTemplate->currentItem(), nullptr);
    EXPECT_NE(form->CurrentNodeId(), kGoods);
    EXPECT_TRUE(SystemInfo.LibModified);
}

TEST_P(NodePage, SharedObjectsAndTextsStayUntilTheLastNodeUsingThemIsDeleted)
{
    // Nodes 30 and 31 share the input window of ID 30, the report of ID 31 and
    // the stored text 60; the chart of ID 30 is node 30's alone.
    addNode(30, kClass, "甲", true, 0, "Goods", 10);
    addNode(31, kClass, "乙", true, 0, "Goods", 11);
    // DecisionID = ID gives node 31 a chart number of 31, for which no chart exists. That leaves
    // chart 30 to node 30 alone and gives node 31 just two children in the tree.
    db().Execute("UPDATE Template SET InputTypeID = 30, QuickRepID = 31, DecisionID = ID WHERE ID IN (30, 31)");
    db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (30, '共用录入')");
    db().Execute("INSERT INTO QuickRep (ID, QRName) VALUES (31, '共用报表')");
    db().Execute("INSERT INTO Decision (ID, DecisionName) VALUES (30, '甲的分析')");
    db().Execute("INSERT INTO SQLList (ID, SQL) VALUES (60, 'UPDATE Goods SET Qty=2')");
    db().Execute("CREATE TABLE UserPower (UserName varchar(50), ID int, NodeVisible bit)");
    db().Execute("INSERT INTO UserPower (UserName, ID, NodeVisible) VALUES ('u', 30, 1), ('u', 31, 1)");
    storeSqlReference({30, 31}, 60);
    form->ReadTemplate();
    ASSERT_NE(item(31), nullptr);
    ASSERT_EQ(item(31)->childCount(), 2) << "the shared input window and report";
    // The delete command works on the current node, so the node is opened before the question is
    // scripted.
    auto remove = [this](int id) {
        open(id);
        ScriptedDialogs d;
        d.allowUnexpected = true;  // the node opened next may ask its parameters
        d.expectMessage("真的删除选定信息(类)节点及其子(类)节点吗?", IDYES, "删除(信息类)节点及其子(类)节点");
        form->PopMenuDelInfoDocClick();
    };
    struct Left { const char* what; const char* sql; int count; };
    auto expectLeft = [this](std::initializer_list<Left> cases) {
        for (const Left& c : cases)
            EXPECT_EQ(dbValue(QString::fromUtf8(c.sql)).toInt(), c.count) << c.what;
    };

    // Node 30 goes first although the shared input window has the same ID 30. A delete that went
    // by equal IDs would take the window away from node 31; it has to look at which nodes still
    // refer to it.
    remove(30);
    expectLeft({{"node 30", "SELECT COUNT(*) FROM Template WHERE ID=30", 0},
                {"shared input window", "SELECT COUNT(*) FROM InputType WHERE ID=30", 1},
                {"shared report", "SELECT COUNT(*) FROM QuickRep WHERE ID=31", 1},
                {"node 30's own chart", "SELECT COUNT(*) FROM Decision WHERE ID=30", 0},
                {"shared text", "SELECT COUNT(*) FROM SQLList WHERE ID=60", 1},
                {"node 30's rights", "SELECT COUNT(*) FROM UserPower WHERE ID=30", 0},
                {"node 31's rights", "SELECT COUNT(*) FROM UserPower WHERE ID=31", 1}});
    // The tree is built again from the tables, so the two children prove that the shared objects
    // can still be found, not merely that old items were left standing.
    form->ReadTemplate();
    ASSERT_NE(item(31), nullptr);
    EXPECT_EQ(item(31)->childCount(), 2) << "node 31 keeps its windows";

    // Now nothing refers to the shared objects any more, and the input window of ID 30 has to go
    // with a node of ID 31.
    remove(31);
    expectLeft({{"input window", "SELECT COUNT(*) FROM InputType WHERE ID=30", 0},
                {"report", "SELECT COUNT(*) FROM QuickRep WHERE ID=31", 0},
                {"text", "SELECT COUNT(*) FROM SQLList WHERE ID=60", 0},
                {"rights", "SELECT COUNT(*) FROM UserPower WHERE ID=31", 0},
                {"another node's input windows", "SELECT COUNT(*) FROM InputType WHERE ID=2", 2}});
}

TEST_P(NodePage, DeleteSubNodesKeepsTheNodeAndItsOwnObjects)
{
    // Gives the class node an input window of its own, so there is something that must outlive its
    // sub-nodes.
    db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (1, '类录入')");
    addNode(20, kGoods, "子类", false, 0, QString(), 1);
    form->ReadTemplate();
    open(kClass);
    {
        ScriptedDialogs d;
        d.expectMessage("真的删除选定信息节点的子(类)节点吗?", IDNO, "删除子(类)节点");
        form->MenuDelInfoChdDocClick();
    }
    // The six direct children are nodes 2 to 7; node 20 hangs below Goods and isn't counted here,
    // but it has to go with them later.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ParentID=1").toInt(), 6);
    {
        ScriptedDialogs d;
        d.expectMessage("真的删除选定信息节点的子(类)节点吗?", IDYES, "删除子(类)节点");
        form->MenuDelInfoChdDocClick();
    }
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID IN (2,3,4,5,6,7,20)").toInt(), 0);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID IN (1,8)").toInt(), 2);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM InputType WHERE ID=1").toInt(), 1);
    QTreeWidgetItem* cls = item(kClass);
    ASSERT_NE(cls, nullptr);
    // The one child left is the class node's own input window, which is an object of the node and
    // not a row of Template.
    ASSERT_EQ(cls->childCount(), 1);
    EXPECT_EQ(cls->child(0)->data(0, TreeItemImageRole).toInt(), 8);
    EXPECT_EQ(form->TreeTemplate->currentItem(), cls);
    EXPECT_EQ(form->CurrentNodeId(), kClass);
}

TEST_P(NodePage, DropMovesTheNodeButNeverIntoItsOwnSubtree)
{
    addNode(20, kGoods, "子类", false, 0, QString(), 1);
    addNode(21, 20, "孙", false, 0, QString(), 1);
    form->ReadTemplate();
    open(kGoods);
    QTreeWidgetItem* goods = item(kGoods);
    // Over a child object or with a child object dragged: refused.
    EXPECT_TRUE(form->TreeTemplateDragOver(form->TreeTemplate, item(kSelfParent)));
    // A null target stands for the empty space of the tree and is allowed; a null source, as in
    // the last of these checks, is not.
    EXPECT_TRUE(form->TreeTemplateDragOver(form->TreeTemplate, nullptr));
    EXPECT_FALSE(form->TreeTemplateDragOver(form->TreeTemplate, goods->child(0)));
    EXPECT_FALSE(form->TreeTemplateDragOver(nullptr, nullptr));

    struct Case { int target; int parentId; };  // target 0: empty space
    // The node itself, its child and its grandchild: accepting one of them would cut the subtree
    // off from the root as a closed ring of parents.
    for (int refused : {int(kGoods), 20, 21}) {
        SCOPED_TRACE(refused);
        form->TreeTemplateDragDrop(item(refused));
        EXPECT_EQ(dbValue("SELECT ParentID FROM Template WHERE ID=2").toInt(), kClass);
        EXPECT_EQ(goods->parent(), item(kClass));
    }
    // The moves build on each other: Goods first goes below another node and from there to the top
    // level, where its ParentID becomes 0.
    const Case moves[] = {{kSelfParent, kSelfParent}, {0, 0}};
    for (const Case& c : moves) {
        SCOPED_TRACE(c.target);
        form->TreeTemplateDragDrop(c.target ? item(c.target) : nullptr);
        EXPECT_EQ(dbValue("SELECT ParentID FROM Template WHERE ID=2").toInt(), c.parentId);
        if (c.target)
            EXPECT_EQ(lastTemplateChild(item(c.target)), goods);
        else
            EXPECT_EQ(form->TreeTemplate->topLevelItem(form->TreeTemplate->topLevelItemCount() - 1), goods);
        // It moves with its subtree and stays the open node.
        EXPECT_EQ(item(21)->parent(), item(20));
        EXPECT_EQ(item(20)->parent(), goods);
        EXPECT_EQ(form->TreeTemplate->currentItem(), goods);
        EXPECT_EQ(form->CurrentNodeId(), kGoods);
    }
    // The rebuilt tree shows it where it was dropped.
    form->ReadTemplate();
    EXPECT_EQ(item(kGoods)->parent(), nullptr);
}

TEST_P(NodePage, SavingTheOrderStoresSortIdsInVisibleOrder)
{
    // Show the hidden-grid node first under the class node, the class node last.
    QTreeWidget* tree = form->TreeTemplate;
    // Taking items out can change the current item, and the handlers would then react to a tree
    // that is only half rearranged. They are switched on again once both moves are done.
    TreeOf(*form).treeState->TreeTemplateEventsAttached = false;
    QTreeWidgetItem* cls = item(kClass);
    cls->insertChild(0, cls->takeChild(cls->indexOfChild(item(kHiddenGrid))));
    tree->addTopLevelItem(tree->takeTopLevelItem(tree->indexOfTopLevelItem(cls)));
    TreeOf(*form).treeState->TreeTemplateEventsAttached = true;
    open(kGoods);
    QStringList before;
    // Collects the texts of the whole tree from top to bottom, child objects included, to be
    // compared with the tree rebuilt from the stored order.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        before << (*it)->text(0);
    {
        ScriptedDialogs d;
        d.expectMessage("保存当前节点顺序状态完毕！", IDOK, "保存当前节点顺序");
        form->MainMenuSaveSortIDClick();
        EXPECT_EQ(d.asked.size(), 1);
    }
    struct Case { int id; int sortId; };
    // The numbers run through the whole tree, parent before children, and don't start again under
    // each parent: class node 2, its first child 3, Goods 4. Query follows with 5 although Goods
    // has windows below it, so child objects take no number.
    const Case cases[] = {{kSelfParent, 1}, {kClass, 2}, {kHiddenGrid, 3}, {kGoods, 4}, {kQuery, 5}, {kWeb, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(dbValue(QStringLiteral("SELECT SortID FROM Template WHERE ID=%1").arg(c.id)).toInt(), c.sortId) << c.id;
    // Storing the order must not disturb the open node: it stays current and its input windows'
    // table stays open.
    EXPECT_EQ(form->CurrentNodeId(), kGoods);
    EXPECT_TRUE(DataMdl->TableInputType->Active());
    form->ReadTemplate();
    QStringList after;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        after << (*it)->text(0);
    EXPECT_EQ(after, before);
}

TEST_P(NodePage, FailingDeleteLeavesTableAndTreeAsTheyWere)
{
    addNode(20, kGoods, "子类", false, 0, QString(), 1);
    form->ReadTemplate();
    open(kGoods);
    const int rowsBefore = dbValue("SELECT COUNT(*) FROM Template").toInt();
    // The input windows' table is gone: the cascade fails after the Template rows.
    db().Execute("ALTER TABLE InputType RENAME TO InputTypeAway");
    {
        ScriptedDialogs d;
        d.expectMessage("真的删除选定信息(类)节点及其子(类)节点吗?", IDYES);
        d.expectMessage("");  // the error
        form->PopMenuDelInfoDoc->trigger();
        EXPECT_EQ(d.asked.size(), 2);
    }
    db().Execute("ALTER TABLE InputTypeAway RENAME TO InputType");
    // The rows of nodes 2 and 20 were deleted before the step that failed, so finding them again
    // means the whole delete was taken back.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template").toInt(), rowsBefore);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID IN (2,20)").toInt(), 2);
    // The tree may lose its items only after the database has done its part; here they are still
    // there and Goods is still the open node.
    ASSERT_NE(item(kGoods), nullptr);
    EXPECT_NE(item(20), nullptr);
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kGoods));
    EXPECT_EQ(form->CurrentNodeId(), kGoods);
}

TEST_P(NodePage, CommandsChangeNothingWithoutDesignModeOrOnAChildObject)
{
    void (TMainForm::*const commands[])() = {
        &TMainForm::MenuInsertInfoTypeClick, &TMainForm::MenuInsertInfoChdTypeClick, &TMainForm::MenuInsertInfoDocClick,
        &TMainForm::MenuInsertInfoChdDocClick, &TMainForm::PopMenuDelInfoDocClick,  &TMainForm::MenuDelInfoChdDocClick,
        &TMainForm::MenuInfoRenameClick,
    };
    // Count and sums change when a node is added, removed, moved or renumbered. A rename wouldn't
    // show in them; that command is covered by the check that no node is in edit.
    const QString snapshot = QStringLiteral("SELECT COUNT(*) || '/' || SUM(ParentID) || '/' || SUM(SortID) FROM Template");
    const QString before = dbValue(snapshot).toString();
    const int topLevel = form->TreeTemplate->topLevelItemCount();
    for (bool childObject : {false, true}) {
        SCOPED_TRACE(childObject ? "child object selected" : "design mode off");
        ScriptedDialogs d;  // no question is asked
        d.allowUnexpected = true;  // opening the input window's node may ask for nothing else
        if (childObject) {
            // A child object is no row of Template, so the commands have no node to work on even
            // though design mode is on.
            form->TreeTemplate->setCurrentItem(item(kGoods)->child(0));
        } else {
            open(kGoods);
            SystemInfo.NoDesign = true;
        }
        // Counted after the selection, because selecting may itself bring up a dialog; only
        // questions asked by the commands are to be noticed.
        const int askedBefore = d.asked.size();
        for (auto command : commands)
            (form.get()->*command)();
        // If it were carried out, a drop on empty space would make the node a top-level one and
        // change the sum of ParentID.
        form->TreeTemplateDragDrop(nullptr);
        EXPECT_EQ(d.asked.size(), askedBefore) << d.messages().join("|").toStdString();
        // SystemInfo is global, so design mode is restored here and not left switched off for what
        // runs next.
        SystemInfo.NoDesign = false;
        EXPECT_EQ(dbValue(snapshot).toString(), before);
        EXPECT_EQ(form->TreeTemplate->topLevelItemCount(), topLevel);
        EXPECT_EQ(TreeOf(*form).treeState->TreeTemplateEditingNode, nullptr);
    }
}

TEST_P(NodePage, PopupMenuHoldsTheCommandsAndFollowsTheSelectedNode)
{
    QMenu* popup = form->PopupMenuTreeTemplate;
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(form->MenuInsert->menu(), nullptr);
    EXPECT_TRUE(popup->actions().contains(form->MenuInsert));
    EXPECT_TRUE(popup->actions().contains(form->MenuDelete));
    EXPECT_TRUE(popup->actions().contains(form->MenuInfoRename));
    QStringList inserts;
    // The texts are compared as a list, so the order of the four commands in the submenu is fixed
    // as well.
    for (QAction* a : form->MenuInsert->menu()->actions())
        inserts << a->text();
    EXPECT_EQ(inserts, (QStringList{QStringLiteral("插入类节点(&A)"), QStringLiteral("插入子类节点(&B)"),
                                    QStringLiteral("插入信息节点(&C)"), QStringLiteral("插入信息子节点(&D)")}));
    open(kGoods);
    // The handler that runs as the menu opens is called directly; it sets the state of the actions
    // without a menu having to appear on screen.
    form->PopupMenuTreeTemplatePopup();
    for (QAction* a : {form->MenuInsert, form->MenuInfoRename, form->MenuInsertInfoType, form->PopMenuDelInfoDoc,
                       form->MainMenuSaveSortID})
        EXPECT_TRUE(a->isEnabled() && a->isVisible()) << a->text().toStdString();
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->TreeTemplate->setCurrentItem(item(kGoods)->child(0));
    }
    form->PopupMenuTreeTemplatePopup();
    // With a child object selected the entries of the popup itself are disabled, while without
    // design mode, further down, insert and delete disappear altogether.
    for (QAction* a : popup->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    open(kGoods);
    SystemInfo.NoDesign = true;
    form->PopupMenuTreeTemplatePopup();
    EXPECT_FALSE(form->MenuInsert->isVisible());
    EXPECT_FALSE(form->MenuDelete->isVisible());
    SystemInfo.NoDesign = false;
}
