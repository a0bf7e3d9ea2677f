// A grid of the input window with column help over a real library on each
// engine: entering makes it the current grid and opens the column's help,
// typing narrows by the literal text and fills the replaced fields, a pick
// leaves the record in edit, and Enter walks the columns, appending a record
// only where the user may add one.
#include "input_window_session.h"

#include "core/system_info.h"
#include "platform/grid/db_grid_eh.h"

#include <QAction>
#include <QMenu>

namespace {

class DetailGrid : public InputWindowSession {
protected:
    // Column help of the master grid's Name column from Wares (the column
    // named as the engine reports it).
    static void gridHelp(TTreeNodes& items, const QString& name)
    {
        TTreeNode* root = items.Add(nullptr, QStringLiteral("(主表)"));
        TTreeNode* field =
            items.AddChild(items.AddChild(items.AddChild(root, "GridInputHelp"), "InputHelp"), name);
        items.AddChild(items.AddChild(field, "HelpTableName"), "SELECT Code, Price FROM Wares ORDER BY Price");
        items.AddChild(items.AddChild(field, "HelpFieldName"), "Code");
        items.AddChild(items.AddChild(field, "ShowHelpTableFields"), "Code");
        items.AddChild(items.AddChild(items.AddChild(field, "ReplaceFields"), "Qty"), "Price");
    }
    static TDBGridEh* gridView(TFormInput& w)
    {
        return qobject_cast<TDBGridEh*>(w.ViewOf(control(w, "DDBGridEh0")));
    }
    static void enterGrid(TFormInput& w)
    {
        TDBGridEh* g = gridView(w);
        ASSERT_NE(g, nullptr);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        g->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_P(DetailGrid, TypingNarrowsTheColumnHelpAndAPickFillsTheRecordInEdit)
{
    const QString name = field("Name");
    useHelp([&](TTreeNodes& items) { gridHelp(items, name); });
    withWindow([&](TFormInput& w) {
        enterGrid(w);
        TDBGridEh* g = gridView(w);
        EXPECT_EQ(w.CurEditControl, control(w, "DDBGridEh0"));
        EXPECT_EQ(SystemInfo.CurGrid, g);
        EXPECT_EQ(SystemInfo.CurDataSet, &doc());
        EXPECT_EQ(SystemInfo.CurDetailTable, QStringLiteral("(主表)"));
        g->SetSelectedIndex(0);  // Name
        QCoreApplication::processEvents();
        ASSERT_TRUE(DataMdl->ADODataSetother->Active());
        EXPECT_EQ(helpCodes().size(), int(std::size(kCodes)));
        EXPECT_TRUE(HelpGridForm->isVisible());

        g->SetEditorMode(true);
        g->SetInplaceEditorText("a_");
        int key = Qt::Key_Underscore;
        w.DetailGridKeyUp(control(w, "DDBGridEh0"), key);
        EXPECT_EQ(helpCodes(), QStringList{"a_b"});
        EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 14);
        // An arrow key never narrows.
        g->SetInplaceEditorText("O'");
        key = Qt::Key_Left;
        w.DetailGridKeyUp(control(w, "DDBGridEh0"), key);
        EXPECT_EQ(helpCodes(), QStringList{"a_b"});
        key = Qt::Key_Apostrophe;
        w.DetailGridKeyUp(control(w, "DDBGridEh0"), key);
        EXPECT_EQ(helpCodes(), (QStringList{"O'Brien", "O'Brien2"}));
        g->SetEditorMode(false);

        DataMdl->ADODataSetother->Locate("Code", QStringLiteral("O'Brien2"), {});
        w.DetailGridSelDataChange();
        EXPECT_EQ(doc().FieldByName("Name")->AsString(), "O'Brien2");
        EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 11);
        EXPECT_EQ(doc().State(), dsEdit);  // the real post runs the record's procedures
        doc().Cancel();
    });
}

TEST_P(DetailGrid, EnterWalksTheColumnsAndAppendsOnlyWithTheInsertRight)
{
    struct Case {
        const char* name;
        bool noAppend;
        int rowsAfter;
    };
    for (const Case& c : {Case{"may add", false, 3}, Case{"no append", true, 3}}) {
        SCOPED_TRACE(c.name);
        withWindow([&](TFormInput& w) {
            // A delete procedure gives the master grid procedures: Enter then walks.
            TADOTable& t = *DataMdl->TableTemplate;
            t.Edit();
            t.FieldByName("SQLProcDeleteBefore")->setAsString("DELETE FROM Wares WHERE 1=0");
            t.FieldByName("NoAppend")->setAsBoolean(c.noAppend);
            enterGrid(w);
            TDBGridEh* g = gridView(w);
            doc().Last();
            g->SetSelectedIndex(0);
            int key = Qt::Key_Return;
            w.DetailGridDocsKeyDown(control(w, "DDBGridEh0"), key);
            EXPECT_EQ(key, 0);
            EXPECT_EQ(g->SelectedIndex(), 1);  // the next visible column
            key = Qt::Key_Return;
            w.DetailGridDocsKeyDown(control(w, "DDBGridEh0"), key);
            EXPECT_EQ(doc().State() == dsInsert, !c.noAppend);
            if (!c.noAppend) {
                EXPECT_EQ(g->SelectedIndex(), 0);  // the first editable column of the new record
                doc().FieldByName("Name")->setAsString("Plum");
                doc().Post();
            }
            t.Cancel();
        });
        TADOQuery count;
        count.setConnection(DataMdl->ADOConnection);
        count.SQL.setText("SELECT COUNT(*) AS N FROM Items");
        count.Open();
        EXPECT_EQ(count.FieldByName("N")->AsInteger(), c.rowsAfter);
    }
}

// "选定内容以增加记录方式填充": the picked help row fills a new record of the
// help edit's data set, or of the current grid's, and nothing is appended
// where the user may not add records.
TEST_P(DetailGrid, FillingByAddingAppendsARecordFilledFromThePickedRow)
{
    const QString name = field("Name");
    useHelp([&](TTreeNodes& items) {
        editRoot(items, "DDBEdit0", "SELECT Code, Price FROM Wares ORDER BY Price", "Code", {"Code"},
                 {{"Qty", "Price"}});
        gridHelp(items, name);
    });
    const struct Case {
        const char* label;
        bool grid;      // picked in the grid's column help, else in the edit's
        bool noAppend;  // the node's "no append" setting
        const char* code;
        int qty;
    } cases[] = {
        {"edit", false, false, "axb", 15},
        {"grid", true, false, "O'Brien2", 11},
        {"edit, no append", false, true, "axb", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        db().Execute(QStringLiteral("UPDATE Template SET NoAppend = %1 WHERE ID = 20").arg(c.noAppend ? 1 : 0));
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        open(kItems);
        reloadDesigns();
        withWindow([&](TFormInput& w) {
            if (c.grid) {
                enterGrid(w);
                gridView(w)->SetSelectedIndex(0);  // Name
                QCoreApplication::processEvents();
            } else {
                focus(w, "DDBEdit0");
            }
            TADODataSet& rows = *DataMdl->ADODataSetother;
            ASSERT_TRUE(rows.Active());
            rows.setFiltered(false);  // the typed "Apple" narrowed the list to nothing
            ASSERT_TRUE(rows.Locate("Code", QString::fromUtf8(c.code), {}));
            doc().First();
            QAction* item = w.PopupMenuHelpInputAddRec->findChild<QAction*>(QStringLiteral("MenuItemSelecedAddRec"));
            ASSERT_NE(item, nullptr);
            item->trigger();
            if (c.noAppend) {
                EXPECT_EQ(doc().State(), dsBrowse);
                EXPECT_EQ(doc().FieldByName("Name")->AsString(), "Apple");
                return;
            }
            EXPECT_EQ(doc().State(), dsInsert);
            EXPECT_EQ(doc().FieldByName("Name")->AsString(), QString::fromUtf8(c.code));
            EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), c.qty);
            doc().Post();
        });
        TADOQuery check;
        check.setConnection(DataMdl->ADOConnection);
        check.SQL.setText("SELECT Name, Qty FROM Items ORDER BY Name");
        check.Open();
        QStringList rows;
        for (; !check.Eof(); check.Next())
            rows << check.FieldByName("Name")->AsString() + QLatin1Char('=') + check.FieldByName("Qty")->AsString();
        QStringList expected{"Apple=3", "Pear=8"};
        if (!c.noAppend)
            expected << QString::fromUtf8(c.code) + QLatin1Char('=') + QString::number(c.qty);
        rows.sort();
        expected.sort();
        EXPECT_EQ(rows, expected);
        db().Execute("DELETE FROM Items WHERE Name <> 'Apple' AND Name <> 'Pear'");
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailGrid, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
