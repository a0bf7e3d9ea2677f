// The record grouping window on a real library (SQLite and PostgreSQL):
// opening with a node, the group tree, filtering by a selected group, the
// SQL page, saving the definition and following node changes.
#include "dataview/form_tree_group.h"
#include "node_page_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <set>

namespace {
enum GroupNodeIds { kByRegion = 20, kBySql = 21, kBadGrouping = 22 };

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The tree as text, siblings sorted so that engines that order NULL first or
// last give the same text: "(空值)((空值),1),A(1,2),B(1)".
QString shape(QTreeWidgetItem* parent, QTreeWidget* tree)
{
    QStringList parts;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* c = parent ? parent->child(i) : tree->topLevelItem(i);
        parts << (c->childCount() ? c->text(0) + "(" + shape(c, tree) + ")" : c->text(0));
    }
    parts.sort();
    return parts.join(",");
}
}  // namespace

class RecordGroupingPage : public NodePageFixture, public ::testing::WithParamInterface<Backend> {
protected:
    std::unique_ptr<ScriptedDialogs> dialogs;

    Backend backend() const override { return GetParam(); }

    void SetUp() override
    {
        NodePageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().Execute("CREATE TABLE Sales (ID INTEGER PRIMARY KEY, Region varchar(20), Grade int, Buyer varchar(50), "
                     "Sold datetime)");
        const QDateTime t0(QDate(2024, 1, 2), QTime(10, 0));
        struct Row { int id; QVariant region; QVariant grade; const char* buyer; QVariant sold; };
        const Row rows[] = {
            {1, "A", 1, "O'Hara", t0.addMSecs(123)}, {2, "A", 2, "Smith", t0},
            {3, "B", 1, "O'Hara", t0.addMSecs(123)}, {4, "A", 1, "o'hara x", t0.addSecs(60)},
            {5, QVariant(), 1, "Smith", QVariant()}, {6, QVariant(), QVariant(), "Lee", QVariant()},
        };
        for (const Row& r : rows)
            db().Execute("INSERT INTO Sales VALUES (:I,:R,:G,:B,:S)",
                         {{"I", r.id}, {"R", r.region}, {"G", r.grade}, {"B", QString::fromUtf8(r.buyer)}, {"S", r.sold}});
        addNode(kByRegion, kClass, "按地区", true, 0, "Sales", 7);
        addNode(kBySql, kClass, "按语句", true, 0, "Sales", 8);
        addNode(kBadGrouping, kClass, "错误分组", true, 0, "Sales", 9);
        setGroupShow(kBadGrouping, "NoSuchField");
        setGroupShow(kByRegion, "Region\r\nGrade\r\n");
        setGroupShow(kBySql, "  select Region from Sales group by Region order by Region");
        setGroupShow(kQuery, "Name");
        form->ReadTemplate();
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        dialogs.reset();
        NodePageFixture::TearDown();
    }

    void setGroupShow(int id, const char* text)
    {
        db().Execute("UPDATE [Template] SET [GroupShow]=:G WHERE [ID]=:I", {{"G", QString::fromUtf8(text)}, {"I", id}});
    }

    TFormTreeGroup* window() { return FormTreeGroup; }

    // The group node at a path of texts from the top level.
    QTreeWidgetItem* groupNode(const QStringList& path)
    {
        QTreeWidgetItem* found = nullptr;
        for (const QString& text : path) {
            const int n = found ? found->childCount() : window()->TreeGroupType->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* c = found ? found->child(i) : window()->TreeGroupType->topLevelItem(i);
                if (c->text(0) == text)
                    next = c;
            }
            if (!next)
                return nullptr;
            found = next;
        }
        return found;
    }

    // The IDs of the records the node's data shows.
    std::set<int> shownIds()
    {
        std::set<int> ids;
        const int col = doc().FieldByName("ID")->Index();
        for (int r = 0; r < doc().rowCount(); ++r)
            ids.insert(doc().textAt(r, col).toInt());
        return ids;
    }

    // Selects a group node as a click does and returns the records shown.
    std::set<int> select(QTreeWidgetItem* node)
    {
        window()->TreeGroupType->setCurrentItem(node);
        return shownIds();
    }

    void chooseAndClick(QListWidget* list, const QString& entry, QPushButton* button)
    {
        const auto found = list->findItems(entry, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        list->setCurrentItem(found.first());
        button->click();
    }

    void expectNoMessages()
    {
        EXPECT_TRUE(dialogs->asked.isEmpty()) << dialogs->messages().join("|").toStdString();
    }
};

TEST_P(RecordGroupingPage, NodeWithFieldListOpensTheWindowWithItsTree)
{
    open(kByRegion);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("分组"));
    // Opened by the node: settings hidden, beside the main window's right edge.
    EXPECT_FALSE(window()->CheckBoxShowSetup->isChecked());
    EXPECT_FALSE(window()->GroupBoxGroup->isVisibleTo(window()));
    const QRect main = form->frameGeometry();
    const QRect own = window()->frameGeometry();
    EXPECT_NEAR(own.right(), main.right() - 22, 6);
    EXPECT_NEAR(own.top(), main.top() + 72, 6);
    EXPECT_EQ(window()->PageControlGroup->currentWidget(), window()->TabSheetFields);
    EXPECT_EQ(texts(window()->ListBoxFields1), doc().FieldNames());
    EXPECT_EQ(texts(window()->ListBoxFields2), QStringList({"Region", "Grade"}));
    // A (1, 2), B (1); NULL shows as "(空值)" on both levels.
    EXPECT_EQ(shape(nullptr, window()->TreeGroupType), QStringLiteral("(空值)((空值),1),A(1,2),B(1)"));
    // Building the tree filtered nothing.
    EXPECT_TRUE(doc().Filter().isEmpty());
    EXPECT_EQ(doc().RecordCount(), 6);
    expectNoMessages();
}

TEST_P(RecordGroupingPage, SelectedGroupFiltersToItsRecords)
{
    open(kByRegion);
    ASSERT_NE(window(), nullptr);
    struct Case { QStringList path; std::set<int> ids; };
    const Case cases[] = {
        {{"A"}, {1, 2, 4}},               // level 1: the first field only
        {{"A", "1"}, {1, 4}},             // level 2: both fields
        {{"A", "2"}, {2}},
        {{"B", "1"}, {3}},
        {{"(空值)"}, {5, 6}},             // "= null" finds the NULL records
        {{"(空值)", "1"}, {5}},
        {{"(空值)", "(空值)"}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join("/").toStdString());
        QTreeWidgetItem* node = groupNode(c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(select(node), c.ids);
        EXPECT_TRUE(doc().Filtered());
        EXPECT_EQ(form->StatusBar->currentMessage(), QStringLiteral("当前记录数 %1").arg(c.ids.size()));
    }
    expectNoMessages();
}

// Grouping by a text with apostrophes, a date-time and a number: the groups
// of each field split the records exactly, every record in one group.
TEST_P(RecordGroupingPage, GroupsOfQuotedDatedAndNumberValuesPartitionTheRecords)
{
    open(kByRegion);
    ASSERT_NE(window(), nullptr);
    TFormTreeGroup& w = *window();
    // Replace the grouping fields through the lists' own handlers.
    chooseAndClick(w.ListBoxFields2, "Region", w.ButtonRemoveItem);
    chooseAndClick(w.ListBoxFields2, "Grade", w.ButtonRemoveItem);
    EXPECT_EQ(w.ListBoxFields2->count(), 0);
    struct Case { const char* field; int groups; };
    for (const Case c : {Case{"Buyer", 4}, Case{"Sold", 4}, Case{"Grade", 3}}) {
        SCOPED_TRACE(c.field);
        w.ListBoxFields2->clear();
        const auto entry = w.ListBoxFields1->findItems(field(c.field), Qt::MatchFixedString);
        ASSERT_FALSE(entry.isEmpty());
        // A double click chooses the entry and adds it.
        w.ListBoxFields1->setCurrentItem(entry.first());
        emit w.ListBoxFields1->itemDoubleClicked(entry.first());
        ASSERT_EQ(texts(w.ListBoxFields2), QStringList({field(c.field)}));
        w.ButtonFieldsGroupExe->click();
        ASSERT_EQ(w.TreeGroupType->topLevelItemCount(), c.groups);
        std::multiset<int> seen;
        for (int i = 0; i < c.groups; ++i) {
            const std::set<int> ids = select(w.TreeGroupType->topLevelItem(i));
            EXPECT_FALSE(ids.empty()) << w.TreeGroupType->topLevelItem(i)->text(0).toStdString();
            seen.insert(ids.begin(), ids.end());
        }
        EXPECT_EQ(seen, std::multiset<int>({1, 2, 3, 4, 5, 6}));
    }
    // The apostrophe value admits exactly its two records (not "o'hara x").
    w.ListBoxFields2->clear();
    w.ListBoxFields2->addItem(field("Buyer"));
    w.ButtonFieldsGroupExe->click();
    QTreeWidgetItem* ohara = groupNode({"O'Hara"});
    ASSERT_NE(ohara, nullptr);
    EXPECT_EQ(select(ohara), std::set<int>({1, 3}));
    expectNoMessages();
}

TEST_P(RecordGroupingPage, StatementDefinitionOpensOnTheSqlPage)
{
    open(kBySql);
    ASSERT_NE(window(), nullptr);
    TFormTreeGroup& w = *window();
    EXPECT_EQ(w.PageControlGroup->currentWidget(), w.TabSheetSQL);
    EXPECT_EQ(w.MemoSQLGroup->toPlainText(), QStringLiteral("  select Region from Sales group by Region order by Region"));
    // The result's columns are the grouping fields.
    EXPECT_EQ(texts(w.ListBoxFields2), QStringList({field("Region")}));
    EXPECT_EQ(shape(nullptr, w.TreeGroupType), QStringLiteral("(空值),A,B"));
    EXPECT_EQ(select(groupNode({"B"})), std::set<int>({3}));
    expectNoMessages();

    // A statement that fails shows the data layer's error; the tree and the
    // grouping fields stay.
    dialogs->expectMessage(QString());
    w.MemoSQLGroup->setPlainText("SELECT Nope FROM NoSuchTable");
    w.ButtonSQLGroupExe->click();
    EXPECT_EQ(dialogs->asked.size(), 1);
    EXPECT_EQ(shape(nullptr, w.TreeGroupType), QStringLiteral("(空值),A,B"));
    EXPECT_EQ(texts(w.ListBoxFields2), QStringList({field("Region")}));
}

TEST_P(RecordGroupingPage, SaveWritesTheDefinitionOfEachPage)
{
    open(kByRegion);
    ASSERT_NE(window(), nullptr);
    TFormTreeGroup& w = *window();
    chooseAndClick(w.ListBoxFields2, "Grade", w.ButtonRemoveItem);
    EXPECT_EQ(texts(w.ListBoxFields1).last(), QStringLiteral("Grade"));  // back to the end of the fields
    w.ButtonSaveFieldsGroup->click();
    EXPECT_EQ(dbValue("SELECT GroupShow FROM Template WHERE ID=20").toString(), QStringLiteral("Region\r\n"));
    EXPECT_EQ(DataMdl->TableTemplate->State(), dsBrowse);

    const QString statement = QStringLiteral("SELECT Grade FROM Sales GROUP BY Grade ORDER BY Grade");
    w.MemoSQLGroup->setPlainText(statement);
    w.ButtonSaveSQLGroup->click();
    EXPECT_EQ(dbValue("SELECT GroupShow FROM Template WHERE ID=20").toString(), statement);
    expectNoMessages();

    // Opened again, the node groups by its stored statement.
    open(kGoods);
    open(kByRegion);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->PageControlGroup->currentWidget(), window()->TabSheetSQL);
    EXPECT_EQ(texts(window()->ListBoxFields2), QStringList({field("Grade")}));
    EXPECT_EQ(shape(nullptr, window()->TreeGroupType), QStringLiteral("(空值),1,2"));
    expectNoMessages();
}

TEST_P(RecordGroupingPage, NodeChangesRefreshOrCloseTheWindow)
{
    open(kByRegion);
    QPointer<TFormTreeGroup> first = window();
    ASSERT_NE(first, nullptr);
    select(groupNode({"A"}));
    ASSERT_EQ(doc().RecordCount(), 3);

    // A node with grouping after another: the same window, rebuilt for it.
    open(kBySql);
    EXPECT_EQ(window(), first.data());
    EXPECT_EQ(first->PageControlGroup->currentWidget(), first->TabSheetSQL);
    EXPECT_EQ(shape(nullptr, first->TreeGroupType), QStringLiteral("(空值),A,B"));
    EXPECT_TRUE(doc().Filter().isEmpty());
    EXPECT_EQ(doc().RecordCount(), 6);
    EXPECT_TRUE(first->TreeGroupTypeChangeAttached);
    EXPECT_EQ(select(groupNode({"A"})), std::set<int>({1, 2, 4}));

    // A grouping that fails for the next node shows the error; the groups of
    // the node left are not offered for this one.
    dialogs->expectMessage(QString());
    open(kBadGrouping);
    EXPECT_EQ(dialogs->asked.size(), 1);
    EXPECT_EQ(window(), first.data());
    EXPECT_EQ(first->TreeGroupType->topLevelItemCount(), 0);
    EXPECT_EQ(texts(first->ListBoxFields2), QStringList({"NoSuchField"}));
    EXPECT_EQ(doc().RecordCount(), 6);
    dialogs->asked.clear();

    // A node without grouping closes it; the window releases itself.
    open(kGoods);
    EXPECT_EQ(window(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // The next node with grouping creates a new one with the settings hidden.
    open(kByRegion);
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->CheckBoxShowSetup->isChecked());
    EXPECT_EQ(shape(nullptr, window()->TreeGroupType), QStringLiteral("(空值)((空值),1),A(1,2),B(1)"));
    expectNoMessages();
}

TEST_P(RecordGroupingPage, MenuCommandShowsTheWindowWithItsSettings)
{
    open(kGoods);
    EXPECT_EQ(window(), nullptr);
    QAction* item = form->FindMenuItem("MenuItemRecordGroup");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, form->MenuItemRecordGroup);
    EXPECT_TRUE(form->MenuInfoDoc->actions().contains(item));
    EXPECT_EQ(item->text(), QStringLiteral("记录分组查询设置"));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_NE(window(), nullptr);
    TFormTreeGroup& w = *window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.CheckBoxShowSetup->isChecked());
    EXPECT_TRUE(w.GroupBoxGroup->isVisibleTo(&w));
    EXPECT_EQ(texts(w.ListBoxFields1), doc().FieldNames());
    EXPECT_EQ(w.TreeGroupType->topLevelItemCount(), 0);

    // Nothing happens without a chosen entry or without grouping fields.
    w.ListBoxFields1->setCurrentItem(nullptr);
    w.ButtonAddItem->click();
    w.ButtonFieldsGroupExe->click();
    EXPECT_EQ(w.ListBoxFields2->count(), 0);
    EXPECT_EQ(w.TreeGroupType->topLevelItemCount(), 0);

    chooseAndClick(w.ListBoxFields1, field("Name"), w.ButtonAddItem);
    EXPECT_FALSE(texts(w.ListBoxFields1).contains(field("Name")));
    w.ButtonFieldsGroupExe->click();
    EXPECT_EQ(shape(nullptr, w.TreeGroupType), QStringLiteral("Apple,Pear,Plum"));
    EXPECT_EQ(select(groupNode({"Pear"})), std::set<int>({2}));

    // The check box shows and hides the settings.
    w.CheckBoxShowSetup->click();
    EXPECT_FALSE(w.GroupBoxGroup->isVisibleTo(&w));
    w.CheckBoxShowSetup->click();
    EXPECT_TRUE(w.GroupBoxGroup->isVisibleTo(&w));
    // Closing releases it and clears the global.
    w.close();
    EXPECT_EQ(window(), nullptr);
    expectNoMessages();
}

// The grouping statement runs over the node's statement with the values its
// parameters were given when it opened.
TEST_P(RecordGroupingPage, NodeParametersReachTheGroupingStatement)
{
    dialogs->expectInput("MinQty", QStringLiteral("5"));
    open(kQuery);
    ASSERT_TRUE(doc().Active());
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(shape(nullptr, window()->TreeGroupType), QStringLiteral("Pear,Plum"));
    EXPECT_EQ(dialogs->asked.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordGroupingPage, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
