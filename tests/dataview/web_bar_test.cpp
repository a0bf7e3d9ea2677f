// The web tool bar: which band the tool bar area shows, the address box,
// printing and keeping a page as an information node. None of these tests
// starts the browser engine: pages are handed to the handlers directly.
#include "node_page_fixture.h"

#include "params/main_window_web.h"
#include "platform/web/web_browser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {
const int kLinkNode = 20;

bool shows(const TMainForm& form, QToolBar* bar)
{
    return bar->isVisibleTo(const_cast<TMainForm*>(&form));
}
}  // namespace

TEST(WebToolBarChoice, OnlyWebAddressesThatAreNotLinksGetTheWebBar)
{
    const struct {
        QVariant reType;
        QString table;
        bool web;
    } cases[] = {
        {2, "http://example.com", true},
        {2, "  ..\\pages\\a.htm", true},
        {2, " @T:2:G", false},
        {2, "", true},
        {0, "Goods", false},
        {1, "SELECT 1", false},
        {QVariant(), "http://example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(ShowsWebToolBar(c.reType, c.table), c.web);
    }
}

// Exactly one band shows; opening a data node or a command-link node brings
// the data bar back after a web node.
TEST_F(NodePageFixture, ToolBarShowSwitchesBetweenTheBands)
{
    addNode(kLinkNode, kClass, "命令", true, 2, " @T:2:G", 9);
    form->ReadTemplate();
    auto expectBar = [&](bool web) {
        EXPECT_EQ(form->CoolBarBandVisible(0), !web);
        EXPECT_EQ(form->CoolBarBandVisible(1), web);
        EXPECT_EQ(shows(*form, form->ToolBarMainForm), !web);
        EXPECT_EQ(shows(*form, form->toolBarWeb_), web);
    };
    open(kGoods);
    expectBar(false);
    selectRow(kWeb);
    form->ToolBarShow();
    expectBar(true);
    open(kClass);
    expectBar(false);

    selectRow(kWeb);
    form->ToolBarShow();
    open(kLinkNode);
    expectBar(false);
    EXPECT_FALSE(form->WebBrowser->EngineStarted());
}

// The show/hide command acts on the whole area: hidden, neither band shows
// whatever ToolBarShow chooses; shown again, the chosen band comes back.
TEST_F(NodePageFixture, HiddenToolBarAreaKeepsBothBandsHidden)
{
    open(kGoods);
    ASSERT_TRUE(form->CoolBarVisible());
    form->MenuToolBarVisbleClick();
    EXPECT_FALSE(form->CoolBarVisible());
    EXPECT_FALSE(shows(*form, form->ToolBarMainForm));
    EXPECT_FALSE(shows(*form, form->toolBarWeb_));

    selectRow(kWeb);
    form->ToolBarShow();
    EXPECT_FALSE(shows(*form, form->ToolBarMainForm));
    EXPECT_FALSE(shows(*form, form->toolBarWeb_));

    form->MenuToolBarVisbleClick();
    EXPECT_TRUE(form->CoolBarVisible());
    EXPECT_FALSE(shows(*form, form->ToolBarMainForm));
    EXPECT_TRUE(shows(*form, form->toolBarWeb_));

    // A band switched off while the area is hidden stays off when it shows.
    open(kClass);
    form->SetCoolBarVisible(false);
    form->SetCoolBarBandVisible(0, false);
    form->SetCoolBarVisible(true);
    EXPECT_FALSE(shows(*form, form->ToolBarMainForm));
    EXPECT_FALSE(shows(*form, form->toolBarWeb_));
}

// The address box gets its edit line late; when the web bar shows in the
// window, the box shows as one that can be typed in.
TEST_F(NodePageFixture, AddressBoxThatShowsWithTheWebBarCanBeTypedIn)
{
    {
        ScriptedDialogs d;  // the first showing asks for a start library: none
        d.allowUnexpected = true;
        form->show();
    }
    selectRow(kWeb);
    form->ToolBarShow();
    ASSERT_TRUE(form->comboBoxURL_->isVisible());
    ASSERT_TRUE(form->comboBoxURL_->isEditable());
    EXPECT_TRUE(form->comboBoxURL_->lineEdit()->isVisible());
    // In its place on the bar: after the print button, before "转到".
    const QList<QAction*> actions = form->ToolBarWeb()->actions();
    qsizetype at = -1;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (form->ToolBarWeb()->widgetForAction(actions[i]) == form->comboBoxURL_)
            at = i;
    EXPECT_EQ(at, actions.indexOf(form->ToolButtonPrint) + 1);
    EXPECT_EQ(at + 1, actions.indexOf(form->ToolButtonGoURL));
}

// The bar gets its buttons only when it first shows: they must then stand in
// their order, each showing its command's caption and enabled state, and act
// on a click; with captions switched off before that, they are narrow
// picture buttons like the main tool bar's.
class WebBarFirstShown : public NodePageFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(WebBarFirstShown, HasItsButtons)
{
    const bool captions = GetParam();
    if (!captions)
        form->MenuShowCaption->trigger();
    form->resize(1280, 800);  // wide enough for the whole bar: a narrower window folds it away
    {
        ScriptedDialogs d;
        d.allowUnexpected = true;
        form->show();
    }
    form->ToolButtonStop->setEnabled(false);
    selectRow(kWeb);
    form->ToolBarShow();
    QCoreApplication::processEvents();
    QToolBar* bar = form->toolBarWeb_;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->toolButtonStyle(), form->ToolBarMainForm->toolButtonStyle());

    const QList<QAction*> order = {form->ToolButtonBack, form->ToolButtonForward, form->ToolButtonStop,
                                   form->ToolButtonreRresh, form->ToolButtonHome, form->ToolButtonFavorites,
                                   form->ToolButtonPrint, nullptr, form->ToolButtonGoURL};
    QList<QAction*> onBar;
    for (QAction* a : bar->actions())
        onBar << (bar->widgetForAction(a) == form->comboBoxURL_ ? nullptr : a);
    EXPECT_EQ(onBar, order);
    int right = 0;
    for (QAction* a : order) {
        QWidget* w = a ? bar->widgetForAction(a) : form->comboBoxURL_;
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString() + (a ? a->text().toStdString() : std::string()));
        EXPECT_TRUE(w->isVisible());
        EXPECT_GE(w->x(), right);  // left to right, none over another
        right = w->x() + w->width();
        if (!a)
            continue;
        auto* button = qobject_cast<QToolButton*>(w);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction(), a);
        EXPECT_EQ(button->text(), a->text());
        EXPECT_EQ(button->isEnabled(), a->isEnabled());
        EXPECT_EQ(button->width(), button->sizeHint().expandedTo(button->minimumSize()).width());
        EXPECT_EQ(button->minimumWidth(), captions ? 0 : 30);
    }
    EXPECT_FALSE(bar->widgetForAction(form->ToolButtonStop)->isEnabled());
    auto* favorites = qobject_cast<QToolButton*>(bar->widgetForAction(form->ToolButtonFavorites));
    EXPECT_EQ(favorites->popupMode(), QToolButton::MenuButtonPopup);

    // A click on a button runs its command: without a page there is no printing.
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("打印机不能用!"));
    QTest::mouseClick(bar->widgetForAction(form->ToolButtonPrint), Qt::LeftButton);
    EXPECT_EQ(d.messages(), QStringList{QStringLiteral("打印机不能用!")});
}
INSTANTIATE_TEST_SUITE_P(Captions, WebBarFirstShown, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Captions" : "PicturesOnly"; });

TEST_F(NodePageFixture, WebToolBarHoldsItsButtonsAndAddressBox)
{
    const struct {
        QAction* button;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {form->ToolButtonBack, "返回上页", "退回到上一页"},
        {form->ToolButtonForward, "前进下页", "前进到下一页"},
        {form->ToolButtonStop, "停止刷新", "停止页面刷新"},
        {form->ToolButtonreRresh, "网页刷新", "刷新网页"},
        {form->ToolButtonHome, "起始网页", "起始网页"},
        {form->ToolButtonFavorites, "收藏本页", "收藏当前网页"},
        {form->ToolButtonPrint, "打印本页", "打印当前网页"},
    };
    for (const auto& b : buttons) {
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_TRUE(form->ToolBarWeb()->actions().contains(b.button));
    }
    EXPECT_EQ(form->ToolButtonGoURL->toolTip(), QStringLiteral("转到指定网址"));
    EXPECT_EQ(form->ComboBoxURL()->width(), 352);
    EXPECT_EQ(form->ComboBoxURL()->toolTip(), QStringLiteral("输入或选择网址..."));
    EXPECT_EQ(form->ToolButtonFavorites->menu(), form->PopupMenuAddType);
    QStringList items;
    for (QAction* a : form->PopupMenuAddType->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"同当前节点并列", "在当前节点之下", "-", "收藏在当前节点"}));
}

// Without a page there is nothing to keep or print; back and forward have
// nowhere to go and say nothing.
TEST_F(NodePageFixture, WebToolBarWithoutAPage)
{
    open(kGoods);
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("打印机不能用!"));
    form->ToolButtonFavoritesClick();
    EXPECT_FALSE(form->PopupMenuAddType->isVisible());
    form->ToolButtonPrintClick();
    EXPECT_EQ(d.messages(), QStringList{QStringLiteral("打印机不能用!")});
    form->ToolButtonBackClick();
    form->ToolButtonForwardClick();
    form->ToolButtonStopClick();
    form->ToolButtonreRreshClick();
    EXPECT_EQ(d.messages().size(), 1);
    EXPECT_FALSE(form->WebBrowser->EngineStarted());
}

class WebBarPage : public NodePage {};

// A kept page is a web node beside or under the selected node, with the next
// free ID; an input window's node stands for the node that owns it.
TEST_P(WebBarPage, KeepsAPageAsANewNode)
{
    const QString url = QStringLiteral("http://example.com/news?id=1&x='y'");
    const struct {
        int select;       // Template node, or -1 for the first input window of node 2
        bool asChild;
        int parent;       // expected ParentID
        int treeParent;   // expected tree parent's ID, 0 for top level
    } cases[] = {
        {kClass, false, 0, 0},
        {kClass, true, kClass, kClass},
        {kGoods, false, kClass, kClass},
        {-1, true, kGoods, kGoods},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        ScriptedDialogs d;
        d.allowUnexpected = true;  // the input window without a design says so
        QTreeWidgetItem* selected = item(kGoods);
        if (c.select == -1)
            selected = selected->child(0);
        else
            selected = item(c.select);
        ASSERT_NE(selected, nullptr);
        form->TreeTemplate->setCurrentItem(selected);
        const int current = form->CurrentNodeId();
        const int newId = dbValue("SELECT MAX(ID) FROM Template").toInt() + 1;
        const QString title = QStringLiteral("新闻 %1").arg(newId);

        form->AddPageAsNode(c.asChild, url, title);

        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText(QStringLiteral("SELECT * FROM Template WHERE ID=%1").arg(newId));
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
        auto value = [&](const char* column) { return q.FieldByName(QString::fromLatin1(column))->AsVariant(); };
        EXPECT_EQ(value("ParentID").toInt(), c.parent);
        EXPECT_EQ(value("Name").toString(), title);
        EXPECT_EQ(value("TableName").toString(), url);
        EXPECT_EQ(value("Connection").toString(), QString());
        EXPECT_EQ(value("ReType").toInt(), 2);
        for (const char* column : {"InputTypeID", "QuickRepID", "DecisionID"})
            EXPECT_EQ(value(column).toInt(), newId) << column;
        for (const char* column : {"IsTemplate", "NodeVisible", "GridVisible", "Panel", "Replort", "Chart", "ChartCanEdit"})
            EXPECT_TRUE(value(column).toBool()) << column;
        for (const char* column : {"GridReadOnly", "PanelReadOnly"})
            EXPECT_FALSE(value(column).toBool()) << column;

        QTreeWidgetItem* added = item(newId);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->text(0), title);
        EXPECT_EQ(added->data(0, TreeItemImageRole).toInt(), 2);
        EXPECT_EQ(added->data(0, TreeItemSelectedRole).toInt(), 3);
        QTreeWidgetItem* owner = c.select == -1 ? selected->parent() : selected;
        if (c.treeParent == 0) {
            EXPECT_EQ(added->parent(), nullptr);
            EXPECT_EQ(form->TreeTemplate->indexOfTopLevelItem(added), form->TreeTemplate->indexOfTopLevelItem(owner) + 1);
        } else if (c.asChild) {
            EXPECT_EQ(added->parent(), owner);
            EXPECT_EQ(owner->indexOfChild(added), owner->childCount() - 1);
        } else {
            ASSERT_EQ(added->parent(), owner->parent());
            EXPECT_EQ(owner->parent()->indexOfChild(added), owner->parent()->indexOfChild(owner) + 1);
        }
        // The selected node stays the current node, and the new row is read.
        EXPECT_EQ(form->CurrentNodeId(), current);
        TADOTable* t = DataMdl->TableTemplate;
        t->setFiltered(false);
        bool found = false;
        for (t->First(); !t->Eof(); t->Next())
            found = found || t->FieldByName(QStringLiteral("ID"))->AsInteger() == newId;
        t->setFiltered(true);
        EXPECT_TRUE(found);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WebBarPage, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

// Keeping the page in the current node rewrites that node only, also right
// after a page was kept as a new node.
TEST_F(NodePageFixture, KeepsAPageInTheCurrentNode)
{
    open(kGoods);
    form->AddPageAsNode(false, QStringLiteral("http://example.com/a"), QStringLiteral("甲"));
    form->UpdateNodeFromPage(QStringLiteral("http://example.com/b"), QStringLiteral("乙"));
    const QString row = QStringLiteral("SELECT Name || '|' || TableName || '|' || ReType || '|' || COALESCE(Connection,'null') "
                                       "FROM Template WHERE ID=%1");
    EXPECT_EQ(dbValue(row.arg(kGoods)).toString(), QStringLiteral("乙|http://example.com/b|2|"));
    EXPECT_EQ(dbValue(row.arg(9)).toString(), QStringLiteral("甲|http://example.com/a|2|"));
    EXPECT_EQ(dbValue(row.arg(kClass)).toString(), QStringLiteral("分类||0|null"));
    EXPECT_EQ(item(kGoods)->text(0), QStringLiteral("乙"));
    EXPECT_EQ(form->CurrentNodeId(), kGoods);
}

// The box lists each address once (compared trimmed), Enter goes like the go
// button, and a command link typed into it is run, never loaded.
TEST_F(NodePageFixture, AddressBoxListsAndGoes)
{
    open(kGoods);
    QComboBox* box = form->ComboBoxURL();
    // A menu item the typed links run.
    QAction* probe = form->menuBar()->addMenu(QStringLiteral("测试"))->addAction(QStringLiteral("探针"));
    probe->setObjectName(QStringLiteral("MenuProbe"));
    int runs = 0;
    QObject::connect(probe, &QAction::triggered, [&runs] { ++runs; });
    SystemInfo.UserOption = false;  // "@F" is then listed but runs nothing
    auto type = [&](const QString& text, bool enter) {
        box->setEditText(text);
        if (enter) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box->lineEdit(), &press);
        } else {
            form->ToolButtonGoURLClick();
        }
    };
    const struct {
        QString text;
        bool enter;
        int listed;
        int runs;
    } cases[] = {
        {" @M:MenuProbe ", false, 1, 1},
        {"@M:MenuProbe", false, 1, 1},
        {"@M:MenuProbe  ", true, 1, 1},
        {"@F:日结", true, 2, 0},
        {"   ", false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        runs = 0;
        type(c.text, c.enter);
        EXPECT_EQ(box->count(), c.listed);
        EXPECT_EQ(runs, c.runs);
    }
    EXPECT_EQ(box->itemText(0), QStringLiteral(" @M:MenuProbe "));
    EXPECT_TRUE(form->WebBrowser->LocationURL().isEmpty());
    EXPECT_FALSE(form->WebBrowser->EngineStarted());
}

// A completed page shows its address in the box; it becomes the background
// address only for a node without table while a background page exists.
TEST_F(NodePageFixture, CompletedPageOfALibraryPageIsRemembered)
{
    const QString url = QStringLiteral("file:///somewhere/page.htm");
    const struct {
        int node;
        QString pageFile;  // beside the program, or the library's own page
        bool remembered;
    } cases[] = {
        {kClass, "", false},
        {kClass, "background.html", true},
        {kClass, "Shop.htm", true},
        {kGoods, "Shop.htm", false},
        {kWeb, "background.htm", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageFile.toStdString());
        for (const char* f : {"background.htm", "background.html", "Shop.htm", "Shop.html"})
            QFile::remove(exeFile(f));
        if (!c.pageFile.isEmpty())
            writeExeFile(c.pageFile, "<html></html>");
        SystemInfo.BackgroundURL.clear();
        selectRow(c.node);
        form->ComboBoxURL()->setEditText(QString());
        form->WebBrowserDocumentComplete(form->WebBrowser, url);
        EXPECT_EQ(form->ComboBoxURL()->currentText(), url);
        EXPECT_EQ(SystemInfo.BackgroundURL, c.remembered ? url : QString());
    }
    SystemInfo.BackgroundURL.clear();
}
