// Opening nodes in the main window: the tree, the data, parameters, detail
// tabs, leaving with unsaved edits, rights and the stored grid appearance.
#include <QLabel>
#include "dataview/data_view_state.h"
#include "node_page_fixture.h"

#include <QAbstractItemModel>
#include <QTabWidget>
#include <QTest>

TEST_P(NodePage, TreeShowsNodeKindsWithTheirImages)
{
    struct Case { int id; int image; int selected; const char* text; };
    const Case cases[] = {
        {kClass, 0, 1, "分类"},       {kGoods, 2, 4, "商品"},    {kQuery, 2, 4, "查询"},
        {kUpdate, 2, 6, "更新"},      {kWeb, 2, 7, "网站"},      {kHiddenGrid, 2, 5, "隐藏"},
        {kSelfParent, 0, 1, "自身"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QTreeWidgetItem* i = item(c.id);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->text(0), QString::fromUtf8(c.text));
        EXPECT_EQ(i->data(0, TreeItemImageRole).toInt(), c.image);
        EXPECT_EQ(i->data(0, TreeItemSelectedRole).toInt(), c.selected);
    }
    // The self-referencing row is a top-level node and was repaired in the table.
    EXPECT_EQ(item(kSelfParent)->parent(), nullptr);
    EXPECT_EQ(dbValue("SELECT ParentID FROM Template WHERE ID=8").toInt(), 0);
    // Child objects come first under their node: two input windows, then the report.
    QTreeWidgetItem* goods = item(kGoods);
    ASSERT_EQ(goods->childCount(), 3);
    EXPECT_EQ(goods->child(0)->text(0), QStringLiteral("录入一"));
    EXPECT_EQ(goods->child(0)->data(0, TreeItemImageRole).toInt(), 8);
    EXPECT_EQ(goods->child(1)->text(0), QStringLiteral("录入二"));
    EXPECT_EQ(goods->child(2)->data(0, TreeItemImageRole).toInt(), 9);
    // Sub-nodes of the class node in SortID order.
    QTreeWidgetItem* cls = item(kClass);
    ASSERT_EQ(cls->childCount(), 6);
    EXPECT_EQ(cls->child(0)->text(0), QStringLiteral("商品"));
    EXPECT_EQ(cls->child(5)->text(0), QStringLiteral("隐藏"));
}

TEST_P(NodePage, InvisibleNodeHidesItsSubtreeAndHideIRDDropsChildObjects)
{
    NodePowers none = NodePowers::All();
    none[NodeRight::NodeVisible] = false;
    CurrentUserNodePowers().set(kClass, none);
    db().Execute("UPDATE SysOptions SET HideIRD = 1");
    if (dbValue("SELECT COUNT(*) FROM SysOptions").toInt() == 0)
        db().Execute("INSERT INTO SysOptions (HideIRD) VALUES (1)");
    form->ReadTemplate();
    EXPECT_EQ(item(kClass), nullptr);
    EXPECT_EQ(item(kGoods), nullptr);
    ASSERT_NE(item(kSelfParent), nullptr);
    EXPECT_EQ(item(kSelfParent)->childCount(), 0);
    CurrentUserNodePowers().clear();
}

// Cells a library file can hold but a node cannot use (text in ParentID, an
// ID beyond the integer range, a blob in a bit column) leave the other nodes
// in the tree; the bad rows are listed once by ID and left as they are.
TEST_P(NodePage, UnreadableTemplateRowsAreListedOnceAndTheOtherNodesShow)
{
    if (backend() == Backend::PostgreSQL)
        GTEST_SKIP() << "a server's typed columns cannot hold such cells";
    db().Execute("INSERT INTO Template (ID, ParentID, Name, IsTemplate, SortID) VALUES "
                 "(20, 'abc', '文字父', 0, 9), (99999999999, 0, '大号', 0, 9), (22, 1, '二进制', X'00FF', 9), "
                 "(23, NULL, '待修复', X'01', 9), (24, 20, '子节点', 0, 1)");
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("不能读取"), IDOK, QStringLiteral("信息树"));
    form->ReadTemplate();
    ASSERT_EQ(d.asked.size(), 1);
    const QString listed = d.asked[0].text;
    for (const char* line : {"Template ID=20（ParentID）", "Template ID=99999999999（ID）", "Template ID=22（IsTemplate）",
                             "Template ID=23（IsTemplate）"})
        EXPECT_TRUE(listed.contains(QString::fromUtf8(line))) << line << " in " << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("ID=24")));
    // The readable nodes are all there; the bad ones (and what hangs below them) are not.
    for (int id : {int(kClass), int(kGoods), int(kQuery), int(kSelfParent)})
        EXPECT_NE(item(id), nullptr) << id;
    for (int id : {20, 22, 23, 24})
        EXPECT_EQ(item(id), nullptr) << id;
    // Nothing was written into them (row 23's NULL ParentID is not repaired).
    EXPECT_EQ(dbValue("SELECT typeof(ParentID) || ParentID FROM Template WHERE ID=20").toString(), QStringLiteral("textabc"));
    EXPECT_EQ(dbValue("SELECT typeof(IsTemplate) FROM Template WHERE ID=22").toString(), QStringLiteral("blob"));
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID=23 AND ParentID IS NULL").toInt(), 1);
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Template WHERE ID=99999999999").toInt(), 1);
}

TEST_P(NodePage, TableNodeShowsItsDataWithTheStoredLook)
{
    {
        ScriptedDialogs d;
        open(kGoods);
        EXPECT_TRUE(d.asked.isEmpty()) << d.messages().join("|").toStdString();
    }
    ASSERT_FALSE(dbValue("SELECT TreeDBGridPro FROM Template WHERE ID=2").isNull());
    EXPECT_GT(form->TreeDBGridPro->Items()->Count(), 0);
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(doc().DesignerData, QStringLiteral("SELECT * FROM Goods"));
    EXPECT_EQ(form->dataViewState->DocGridModel->rowCount(), 3);
    EXPECT_FALSE(form->Panel7->isHidden());
    EXPECT_EQ(form->PageControlPaD->tabText(form->PageControlPaD->indexOf(form->TabSheetData)),
              QStringLiteral("信息操作-【商品】"));
    TColumnEh* name = form->DBGridDocs->Columns.FindByFieldName("Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Title().Caption, QStringLiteral("商品名"));
    EXPECT_EQ(name->Width(), 150);
    EXPECT_EQ(form->DBGridDocs->Color(), QColor(255, 0, 0));
    EXPECT_EQ(form->DBGridDocs->FooterRowCount(), 1);
    EXPECT_EQ(form->DBGridDocs->FooterValue(form->DBGridDocs->Columns.FindByFieldName("Qty")->Index(), 0).toDouble(), 23.0);
    // An editable node edits in cells.
    EXPECT_FALSE(form->DBGridDocs->Options() & dgRowSelect);
    EXPECT_TRUE(form->DBGridDocs->Options() & dgEditing);
    // Opening the look twice keeps exactly one footer per column.
    form->SetDBGridProList();
    EXPECT_EQ(name->Footers().size(), 1u);
}

TEST_P(NodePage, NodeWithoutLookGetsTheNeutralGrid)
{
    open(kMasterDetail);
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(form->DBGridDocs->Color(), QColor(255, 255, 255));
    EXPECT_FALSE(form->DBGridDocs->EvenRowColor().isValid());
    EXPECT_EQ(form->DBGridDocs->FooterRowCount(), 0);
    EXPECT_FALSE(form->DBGridDocs->OptionsEh() & dghExtendVertLines);
    EXPECT_TRUE(form->DBGridDocs->Options() & dgColLines);
}

TEST_P(NodePage, SqlNodeAsksItsParameterThroughTheDialogService)
{
    {
        ScriptedDialogs d;
        d.expectInput("MinQty", QStringLiteral("5"));
        open(kQuery);
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_EQ(d.asked.first().caption, QStringLiteral("请输入下面的值"));
        EXPECT_EQ(d.asked.first().text, QStringLiteral("MinQty:　　"));
    }
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(doc().RecordCount(), 2);  // Pear and Plum
    // The stored statement list is kept before any filling.
    EXPECT_EQ(doc().DesignerData, QStringLiteral("SELECT * FROM Goods WHERE Qty > :MinQty"));
    // A cancelled prompt leaves the data closed and the page hidden.
    open(kGoods);
    {
        ScriptedDialogs d;
        d.expectInput("MinQty", std::nullopt);
        open(kQuery);
    }
    EXPECT_FALSE(doc().Active());
    EXPECT_TRUE(form->Panel7->isHidden());
    // A full-width or no-break space after the marker ends it like a blank:
    // the parameter is asked once and the node opens.
    for (const char* tail : {"　", "\u00a0", "\t"}) {
        SCOPED_TRACE(tail);
        db().Execute("UPDATE Template SET TableName=:T WHERE ID=3",
                     {{"T", QStringLiteral("SELECT * FROM Goods WHERE Qty > :MinQty") + QString::fromUtf8(tail)}});
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        open(kGoods);
        ScriptedDialogs d;
        d.expectInput("MinQty", QStringLiteral("5"));
        open(kQuery);
        EXPECT_EQ(d.asked.size(), 1);
        ASSERT_TRUE(doc().Active());
        EXPECT_EQ(doc().RecordCount(), 2);
    }
}

TEST_P(NodePage, StatementListWithoutQueryReportsDone)
{
    ScriptedDialogs d;
    d.expectMessage("处理完毕！", IDOK, "处理操作");
    open(kUpdate);
    EXPECT_FALSE(doc().Active());
}

TEST_P(NodePage, DetailTabsFollowTheMasterRecord)
{
    ASSERT_FALSE(dbValue("SELECT DetailTable FROM Template WHERE ID=4").isNull());
    open(kMasterDetail);
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(form->GetCurDetailTablesCount(), 2);
    ASSERT_EQ(form->PageControlDetailTable->count(), 2);
    EXPECT_FALSE(form->PageControlDetailTable->isHidden());
    EXPECT_EQ(form->PageControlDetailTable->tabText(0), QStringLiteral("Orders"));
    EXPECT_EQ(form->PageControlDetailTable->widget(0)->objectName(), QStringLiteral("PageControlTTabSheet0"));
    EXPECT_EQ(form->PageControlDetailTable->widget(1)->objectName(), QStringLiteral("PageControlTTabSheet1"));
    TDBGridEh* orders = form->GetCurDetailTablesDBGrid("orders");  // found without regard to case
    TDBGridEh* notes = form->GetCurDetailTablesDBGrid("Notes");
    ASSERT_TRUE(orders && notes);
    EXPECT_EQ(orders->objectName(), QStringLiteral("PageControlTDBGridEh0"));
    struct Step { int recNo; int orders; int notes; };
    for (const Step& s : {Step{1, 2, 0}, Step{2, 1, 1}, Step{3, 0, 2}}) {
        doc().setRecNo(s.recNo);
        EXPECT_EQ(orders->model()->rowCount(), s.orders) << s.recNo;
        EXPECT_EQ(notes->model()->rowCount(), s.notes) << s.recNo;
    }
    // The grid moving to another record moves the master and the details follow.
    QMetaObject::invokeMethod(form->dataViewState->DocGridModel, "setCurrentRecord", Q_ARG(int, 0));
    EXPECT_EQ(doc().RecNo(), 1);
    EXPECT_EQ(orders->model()->rowCount(), 2);
    // Leaving for a node without details removes the pages and resets the current grid.
    SystemInfo.CurGrid = orders;
    open(kGoods);
    EXPECT_EQ(form->PageControlDetailTable->count(), 0);
    EXPECT_TRUE(form->PageControlDetailTable->isHidden());
    EXPECT_EQ(SystemInfo.CurGrid, form->DBGridDocs);
    EXPECT_EQ(SystemInfo.CurDataSet, &doc());
}

TEST_P(NodePage, LeavingAnUnsavedEditAsksAndSavesOrDrops)
{
    struct Case { int answer; const char* expected; };
    for (const Case& c : {Case{IDYES, "Kiwi"}, Case{IDNO, "Apple"}}) {
        db().Execute("UPDATE Goods SET Name='Apple' WHERE ID=1");
        open(kGoods);
        ASSERT_TRUE(doc().Locate("ID", 1));  // a server returns updated rows in no fixed order
        doc().Edit();
        doc().FieldByName("Name")->setAsString("Kiwi");
        {
            ScriptedDialogs d;
            d.expectMessage("尚有数据还未保存，是否保存？", c.answer, "保存数据提示");
            open(kMasterDetail);
        }
        EXPECT_EQ(dbValue("SELECT Name FROM Goods WHERE ID=1").toString(), QString::fromUtf8(c.expected));
        EXPECT_EQ(form->TreeTemplate->currentItem(), item(kMasterDetail));
    }
}

TEST_P(NodePage, FailedSaveKeepsTheUserOnTheNodeWithTheEdit)
{
    open(kGoods);
    doc().First();
    doc().Edit();
    doc().FieldByName("Name")->setAsString("Kiwi");
    doc().BeforePost = [](TDataSet*) { throw EDatabaseError("rule refused"); };
    {
        ScriptedDialogs d;
        d.expectMessage("尚有数据还未保存", IDYES);
        d.expectMessage("rule refused");
        open(kMasterDetail);
    }
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kGoods));
    EXPECT_EQ(doc().State(), dsEdit);
    EXPECT_EQ(doc().FieldByName("Name")->AsString(), QStringLiteral("Kiwi"));
    doc().BeforePost = nullptr;
    doc().Cancel();
}

TEST_P(NodePage, UserWithoutGridVisibleDoesNotSeeTheGrid)
{
    NodePowers p = NodePowers::All();
    p[NodeRight::GridVisible] = false;
    CurrentUserNodePowers().set(kGoods, p);
    open(kGoods);
    EXPECT_TRUE(form->Panel7->isHidden());
    CurrentUserNodePowers().clear();
}

TEST_P(NodePage, GridReadOnlyUserCannotEditAlsoByKeyboard)
{
    NodePowers p = NodePowers::All();
    p[NodeRight::GridReadOnly] = true;
    CurrentUserNodePowers().set(kGoods, p);
    {
        ScriptedDialogs d;  // the first showing asks for a start library: none
        d.allowUnexpected = true;
        form->show();
    }
    open(kGoods);
    ASSERT_TRUE(doc().Active());
    EXPECT_TRUE(form->DBGridDocs->ReadOnly());
    const QModelIndex cell = form->dataViewState->DocGridModel->index(0, 1);
    EXPECT_FALSE(form->dataViewState->DocGridModel->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(form->dataViewState->DocGridModel->setData(cell, "Kiwi"));
    // Typing into the grid changes nothing.
    form->DBGridDocs->setFocus();
    form->DBGridDocs->setCurrentIndex(cell);
    QTest::keyClicks(form->DBGridDocs, "Kiwi");
    QTest::keyClick(form->DBGridDocs, Qt::Key_Return);
    QTest::keyClick(form->DBGridDocs, Qt::Key_F2);
    QTest::keyClick(form->DBGridDocs, Qt::Key_Delete);
    EXPECT_EQ(doc().State(), dsBrowse);
    EXPECT_EQ(dbValue("SELECT Name FROM Goods WHERE ID=1").toString(), QStringLiteral("Apple"));
    // The navigator's buttons are off and the data set refuses in code too.
    EXPECT_FALSE(form->DBNavigatorDoc->Action(TDBNavigator::nbEdit)->isEnabled());
    EXPECT_THROW(doc().Edit(), Exception);
    CurrentUserNodePowers().clear();
    form->hide();
}

TEST_P(NodePage, WebNodeShowsItsAddressInThePlainPane)
{
    open(kWeb);
    EXPECT_TRUE(form->Panel7->isHidden());
    EXPECT_EQ(form->dataViewState->WebBrowserAddress, QStringLiteral("http://example.com/?a=1"));
}

TEST_P(NodePage, NodeLoggingWritesOneEntryNamingTheOpenedNode)
{
    SystemInfo.NodeOption = true;
    open(kGoods);
    open(kMasterDetail);
    SystemInfo.NodeOption = false;
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM SysLog WHERE [Item] LIKE '%商品明细%'").toInt(), 1);
}

TEST_P(NodePage, FindNodeSelectsAndOpensTheNode)
{
    form->FindNode(kGoods);
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kGoods));
    EXPECT_TRUE(doc().Active());
    form->FindNode(999);  // no such node: nothing changes
    EXPECT_EQ(form->TreeTemplate->currentItem(), item(kGoods));
}

TEST_P(NodePage, ErrorMessagesShowInTheNodeInformationPane)
{
    form->PanelCurNodeInfo->setVisible(false);
    form->ShowErrorMessage(QStringLiteral("存储过程错误：\rUPDATE x "));
    EXPECT_FALSE(form->PanelCurNodeInfo->isHidden());
    EXPECT_EQ(form->PanelCurNodeInfo->text(), QStringLiteral("存储过程错误：\rUPDATE x "));
}

INSTANTIATE_TEST_SUITE_P(Engines, NodePage, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
