// Opening nodes in the main window: the tree, the data, parameters, detail
// tabs, leaving with unsaved edits, rights and the stored grid appearance.
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/input_window_unit.h"
#include "component_stream_fixture.h"
#include "node_page_fixture.h"
#include "core/current_node.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>

namespace {
QImage picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

TEST(TreePictures, ElevenDistinctPicturesThatAreNotBlank)
{
    ASSERT_EQ(ImageListTreeView().size(), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        const QImage a = picture(ImageListTreeView()[i]);
        ASSERT_EQ(a.size(), QSize(16, 16));
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(a.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 40) << "a picture, not a dot";
        for (int j = 0; j < i; ++j)
            EXPECT_NE(a, picture(ImageListTreeView()[j])) << "same as picture " << j;
    }
}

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
        // The picture of its kind, and the selected one while selected.
        EXPECT_EQ(picture(i->icon(0), QIcon::Normal), picture(ImageListTreeView()[c.image]));
        EXPECT_EQ(picture(i->icon(0), QIcon::Selected), picture(ImageListTreeView()[c.selected]));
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
    EXPECT_EQ(picture(goods->child(0)->icon(0), QIcon::Normal), picture(ImageListTreeView()[8]));
    EXPECT_EQ(picture(goods->child(2)->icon(0), QIcon::Normal), picture(ImageListTreeView()[9]));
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
    EXPECT_GT(form->TreeDBGridPro()->Items()->Count(), 0);
    ASSERT_TRUE(doc().Active());
    EXPECT_EQ(doc().DesignerData, QStringLiteral("SELECT * FROM Goods"));
    EXPECT_EQ(DataPageOf(*form).dataViewState->DocGridModel->rowCount(), 3);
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
    EXPECT_EQ(DataMdl->Node().GetCurDetailTablesCount(), 2);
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
    QMetaObject::invokeMethod(DataPageOf(*form).dataViewState->DocGridModel, "setCurrentRecord", Q_ARG(int, 0));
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
    const QModelIndex cell = DataPageOf(*form).dataViewState->DocGridModel->index(0, 1);
    EXPECT_FALSE(DataPageOf(*form).dataViewState->DocGridModel->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(DataPageOf(*form).dataViewState->DocGridModel->setData(cell, "Kiwi"));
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

namespace {
// A stored input-window design over the table of the node.
QByteArray inputWindowDesign()
{
    QFile f(FixturePath(QStringLiteral("design/design_window.hex")));
    return f.open(QIODevice::ReadOnly) ? ParseHexFixture(f.readAll()) : QByteArray();
}

// Expects the input window to be shown (modally) and closes it at once.
void expectInputWindow(ScriptedDialogs& d, bool& shown)
{
    d.expectModal("FormInput", [&shown](QDialog&) {
        shown = true;
        return int(mrCancel);
    });
}
}  // namespace

TEST_P(NodePage, ChildObjectNodeMakesItsRowCurrentAndOpensItOrSaysItIsNotDesigned)
{
    RegisterDesignerStreamClasses();
    InitializeInputWindowUnit();
    const QByteArray design = inputWindowDesign();
    ASSERT_FALSE(design.isEmpty());
    db().Execute("UPDATE InputType SET InputType = :D WHERE InputTypeName = '录入二'", {{"D", design}});
    reopenObjectLists();
    form->ReadTemplate();
    QTreeWidgetItem* goods = item(kGoods);
    ASSERT_EQ(goods->childCount(), 3);
    struct Case {
        int child;
        const char* message;  // nullptr: the object opens
        const char* caption;
        TDataSet* list;
        const char* nameColumn;
    };
    const Case cases[] = {
        {0, "当前录入窗口没有设置完毕，请选择表格界面", "打开录入窗口", DataMdl->TableInputType, "InputTypeName"},
        {1, nullptr, nullptr, DataMdl->TableInputType, "InputTypeName"},
        {2, "当前报表没有设置完毕！请选择表格界面。", "打开报表", DataMdl->TableQRep, "QRName"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* child = goods->child(c.child);
        SCOPED_TRACE(child->text(0).toStdString());
        open(kClass);
        bool shown = false;
        {
            ScriptedDialogs d;
            if (c.message)
                d.expectMessage(c.message, IDOK, c.caption);
            else
                expectInputWindow(d, shown);
            form->TreeTemplate->setCurrentItem(child);
            EXPECT_EQ(d.asked.size(), 1);
        }
        // The closed window goes as the event loop would let it go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shown, c.message == nullptr);
        // The parent node is the current node and the object's row is current in its list.
        EXPECT_EQ(form->CurrentNodeId(), kGoods);
        EXPECT_EQ(c.list->FieldByName(c.nameColumn)->AsString(), child->text(0));
    }
}

TEST_P(NodePage, DoubleClickOpensTheNodesInputWindowWhenItHasADesign)
{
    RegisterDesignerStreamClasses();
    InitializeInputWindowUnit();
    struct Case { const char* name; QVariant design; int node; bool opens; };
    const Case cases[] = {
        {"no design", QVariant(), kGoods, false},
        {"designed", inputWindowDesign(), kGoods, true},
        {"a child object node", inputWindowDesign(), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE InputType SET InputType = :D", {{"D", c.design}});
        reopenObjectLists();
        form->ReadTemplate();
        {
            ScriptedDialogs d;
            d.allowUnexpected = true;  // a selected child object opens (or says it has no design)
            if (c.node > 0)
                open(c.node);
            else
                form->TreeTemplate->setCurrentItem(item(kGoods)->child(0));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bool shown = false;
        {
            ScriptedDialogs d;
            if (c.opens)
                expectInputWindow(d, shown);
            form->TreeTemplateDblClick();
            EXPECT_EQ(d.asked.size(), c.opens ? 1 : 0);
        }
        EXPECT_EQ(shown, c.opens);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(NodePage, ObjectCommandsFollowTheNodesRights)
{
    NodePowers p = NodePowers::All();
    p[NodeRight::Panel] = false;
    p[NodeRight::Chart] = false;
    CurrentUserNodePowers().set(kGoods, p);
    open(kGoods);
    EXPECT_FALSE(form->MenuModeInput->isEnabled());
    EXPECT_TRUE(form->MenuInfoDocShow->isEnabled());
    EXPECT_FALSE(form->MenuCurInfoDec->isEnabled());
    open(kMasterDetail);
    EXPECT_TRUE(form->MenuModeInput->isEnabled());
    EXPECT_TRUE(form->MenuCurInfoDec->isEnabled());
    CurrentUserNodePowers().clear();
}

TEST_F(NodePageFixture, NodeWithoutTableShowsTheLibrarysPageFromTheLibrarysFolder)
{
    // The library in a folder of its own, away from the executable.
    QTemporaryDir libDir;
    const QString moved = libDir.filePath("Shop.Qel");
    form->MenuFileCloseLibClick();
    ASSERT_TRUE(QFile::copy(lib, moved));
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        SystemInfo.LibPath = moved;
        form->OpenLib(moved);
        form->AfterLibraryOpened(false);
    }
    auto inLibrary = [&](const char* name) { return libDir.filePath(QString::fromUtf8(name)); };
    struct Case { const char* name; QStringList exeFiles, libFiles; QString shown; };
    const Case cases[] = {
        {"beside the executable only", {"background.htm"}, {}, QString()},
        {"background.html", {}, {"background.html"}, inLibrary("background.html")},
        {"background.htm before .html", {}, {"background.html", "background.htm"}, inLibrary("background.htm")},
        {"the library's own page first", {"background.htm"}, {"background.htm", "Shop.html"}, inLibrary("Shop.html")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"background.htm", "background.html", "Shop.htm", "Shop.html"}) {
            QFile::remove(exeFile(f));
            QFile::remove(inLibrary(f));
        }
        for (const QString& f : c.exeFiles)
            writeExeFile(f, "<html></html>");
        for (const QString& f : c.libFiles) {
            QFile file(libDir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
        }
        open(kGoods);
        open(kClass);
        EXPECT_EQ(DataPageOf(*form).dataViewState->WebBrowserAddress, c.shown);
        EXPECT_TRUE(form->Panel7->isHidden());
    }
}

TEST_F(NodePageFixture, OpeningALibraryWithoutNodesClearsTheNodeCaption)
{
    const auto caption = [this] { return form->PageControlPaD->tabText(form->PageControlPaD->indexOf(form->TabSheetData)); };
    open(kGoods);
    EXPECT_EQ(caption(), QStringLiteral("信息操作-【商品】"));
    form->MenuFileCloseLibClick();
    const QString empty = exeFile("Empty.Qel");
    CreateEmptyLibrary(empty);
    ScriptedDialogs d;
    d.allowUnexpected = true;
    SystemInfo.LibPath = empty;
    form->OpenLib(empty);
    form->AfterLibraryOpened(false);
    EXPECT_EQ(form->TreeTemplate->topLevelItemCount(), 0);
    EXPECT_EQ(caption(), QStringLiteral("信息操作"));
}

// The row of filter controls above the grid is wider than a small window: it
// must not hold the window at its width, and in a narrow window it keeps to the
// page, its controls side by side without overlapping.
TEST_F(NodePageFixture, TheFilterRowLetsTheWindowBeNarrowerThanItself)
{
    open(kGoods);
    const int rowWidth = form->Panel10->layout()->minimumSize().width();
    EXPECT_LT(form->minimumSizeHint().width(), rowWidth);
    form->resize(form->minimumSizeHint().width() + 100, 600);
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->show();
    }
    QApplication::processEvents();
    ASSERT_LT(form->width(), rowWidth);
    EXPECT_LE(form->Panel10->width(), form->TabSheetData->width());
    int right = 0;
    for (QWidget* w : {static_cast<QWidget*>(form->DBNavigatorDoc), static_cast<QWidget*>(form->ComboBoxField),
                       static_cast<QWidget*>(form->ButtonExeFilt)}) {
        EXPECT_GE(w->x(), right) << w->objectName().toStdString();
        right = w->x() + w->width();
    }
}

TEST_P(NodePage, WebNodeShowsItsAddressInThePlainPane)
{
    open(kWeb);
    EXPECT_TRUE(form->Panel7->isHidden());
    EXPECT_EQ(DataPageOf(*form).dataViewState->WebBrowserAddress, QStringLiteral("http://example.com/?a=1"));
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

TEST_P(NodePage, ErrorMessagesShowInTheNodeInformationPaneAsPlainText)
{
    // Statements hold "<" and ">" and script blocks: they show as written.
    const char* const texts[] = {
        "存储过程错误：\rUPDATE x ",
        "存储过程错误：\rSELECT * FROM T WHERE A<B AND C>0 ",
        "存储过程错误：\r<SCRIPT>\nShowMessage('<b>x</b>');\n</SCRIPT> ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        form->PanelCurNodeInfo->setVisible(false);
        form->ShowErrorMessage(QString::fromUtf8(text));
        EXPECT_FALSE(form->PanelCurNodeInfo->isHidden());
        EXPECT_FALSE(form->Splitter3->isHidden());
        EXPECT_EQ(form->Splitter3->indexOf(form->PanelCurNodeInfo), 0);  // the pane first, the splitter below it
        EXPECT_EQ(form->DBMemoCurNodeInfo()->toPlainText(), QString::fromUtf8(text).replace('\r', '\n'));
    }
}

TEST_P(NodePage, TheNodeInformationPaneShowsItsTextBoxHoweverItIsShown)
{
    {
        ScriptedDialogs d;  // the first showing asks for a start library: none
        d.allowUnexpected = true;
        form->show();
    }
    open(kGoods);  // a node without a hint keeps the pane hidden and empty
    EXPECT_TRUE(form->PanelCurNodeInfo->isHidden());
    EXPECT_EQ(form->BuiltDBMemoCurNodeInfo(), nullptr);
    // Shown directly, the pane holds its read-only text box, shown with it.
    form->PanelCurNodeInfo->show();
    QTextEdit* memo = form->BuiltDBMemoCurNodeInfo();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->parentWidget(), form->PanelCurNodeInfo);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(memo->isHidden());
    EXPECT_EQ(form->DBMemoCurNodeInfo(), memo) << "built once";
}

INSTANTIATE_TEST_SUITE_P(Engines, NodePage, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
