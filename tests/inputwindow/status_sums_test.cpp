// The sums bar under an input-window grid over a real library on each
// engine: the database sums the grid's rows (the master's filter taken as
// bound values), the sums follow a posted edit, a statement the database
// refuses leaves the panels blank, and the bar stays under the grid's columns
// while they scroll; a detail grid sums the rows of the master's current
// record; the statement itself for each kind of source.
#include "input_window_session.h"

#include "platform/db_controls/db_navigator.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/status_sums.h"
#include "inputwindow/sums_status_bar.h"
#include "platform/grid/db_grid_eh.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

class StatusSums : public InputWindowSession {
protected:
    static TDBGridEh* gridView(TFormInput& w) { return qobject_cast<TDBGridEh*>(w.ViewOf(control(w, "DDBGridEh0"))); }
    static QStringList panels(const TStatusBar& bar)
    {
        QStringList out;
        for (int i = 0; i < bar.PanelCount(); ++i)
            out << bar.PanelText(i);
        return out;
    }
    // The left edge of the grid column showing `field`, in the bar's parent.
    static int columnLeft(TDBGridEh& g, const QString& field)
    {
        for (int m = 0; m < g.model()->columnCount(); ++m)
            if (TColumnEh* c = g.ColumnOfModel(m); c && c->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return g.x() + g.viewport()->x() + g.horizontalHeader()->sectionViewportPosition(m);
        return -1;
    }
};

}  // namespace

TEST(StatusSumsStatement, WrapsTheSourceAsTheEnginesNeedAndKeepsItsValues)
{
    const struct Case {
        const char* label;
        const char* source;
        QStringList fields;
        const char* expected;  // "" when there is nothing to sum
    } cases[] = {
        {"query", "SELECT * FROM Items WHERE Qty > :1", {"Qty"}, "SELECT SUM([Qty]) FROM (SELECT * FROM Items WHERE Qty > :1) AS A"},
        {"lower-case query with ;", "  select * from Items;  ", {"Qty", "Price"},
         "SELECT SUM([Qty]),SUM([Price]) FROM (select * from Items) AS A"},
        {"table name", " Items ", {"Qty"}, "SELECT SUM([Qty]) FROM Items"},
        {"odd field name", "SELECT * FROM Items", {"a]b"}, "SELECT SUM([a]]b]) FROM (SELECT * FROM Items) AS A"},
        {"nothing to sum", "SELECT * FROM Items", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        BoundSql source{QString::fromUtf8(c.source)};
        source.params.append({QStringLiteral("1"), 5});
        const BoundSql s = StatusSumsStatement(source, c.fields);
        EXPECT_EQ(s.sql, QString::fromUtf8(c.expected));
        if (!s.sql.isEmpty()) {
            ASSERT_NE(s.param(QStringLiteral("1")), nullptr);
            EXPECT_EQ(s.param(QStringLiteral("1"))->value.toInt(), 5);
        }
    }
}

TEST(StatusSumsStatement, TheRowsConditionKeepsItsValuesUnderNamesOfItsOwn)
{
    BoundSql into(QStringLiteral("SELECT SUM([Q]) FROM (SELECT * FROM T WHERE Q > :1 AND R = ':2') AS A"));
    into.params.append({QStringLiteral("1"), 5});
    BoundSql condition(QStringLiteral("[K]=:1 And [L]=:2 And [M]=':1'"));
    condition.params = {{QStringLiteral("1"), QStringLiteral("O'Brien")}, {QStringLiteral("2"), QVariant()}};
    AppendSumsCondition(into, condition);
    EXPECT_EQ(into.sql, QStringLiteral("SELECT SUM([Q]) FROM (SELECT * FROM T WHERE Q > :1 AND R = ':2') AS A"
                                       " Where [K]=:3 And [L]=:4 And [M]=':1'"));
    ASSERT_EQ(into.params.size(), 3);
    EXPECT_EQ(into.param(QStringLiteral("1"))->value.toInt(), 5);
    EXPECT_EQ(into.param(QStringLiteral("3"))->value.toString(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(into.param(QStringLiteral("4"))->value.isNull());

    const QString before = into.sql;
    AppendSumsCondition(into, BoundSql(QStringLiteral("  ")));
    EXPECT_EQ(into.sql, before);
}

TEST_P(StatusSums, TheBarSumsTheGridsRowsFollowsEditsAndShowsNothingTheDatabaseRefuses)
{
    withWindow([&](TFormInput& w) {
        TControl* grid = control(w, "DDBGridEh0");
        TDBGridEh* g = gridView(w);
        ASSERT_NE(g, nullptr);
        TStatusBar* bar = w.SumsStatusBar(grid);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->Tag, grid->Tag());
        // Under the grid, as wide as it.
        EXPECT_EQ(bar->parentWidget(), g->parentWidget());
        EXPECT_EQ(bar->geometry().top(), g->geometry().bottom() + 1);
        EXPECT_EQ(bar->width(), g->width());
        // One panel per visible column with a field: Name, Qty.
        ASSERT_EQ(bar->PanelCount(), 2);

        w.RefreshStatusbar(grid);
        EXPECT_EQ(panels(*bar), (QStringList{"", "11"}));
        EXPECT_FALSE(w.SumsStale);

        // A posted edit makes the sums stale; the next mouse release in the grid recomputes them.
        doc().First();
        doc().Edit();
        doc().FieldByName("Qty")->setAsInteger(20);
        doc().Post();
        EXPECT_TRUE(w.SumsStale);
        EXPECT_EQ(panels(*bar), (QStringList{"", "11"}));
        w.DetailGridDocsMouseUp(grid);
        EXPECT_EQ(panels(*bar), (QStringList{"", "28"}));
        EXPECT_FALSE(w.SumsStale);

        // The master's filter limits the rows summed; its value is bound.
        doc().setFilter(QStringLiteral("Name = 'Pear'"));
        doc().setFiltered(true);
        w.RefreshStatusbar(grid);
        EXPECT_EQ(panels(*bar), (QStringList{"", "8"}));
        doc().setFiltered(false);

        // The sums match rows as the grid does, also texts holding a zero
        // character (which the embedded engine's LIKE stops at).
        if (GetParam() == Backend::SQLite) {
            doc().Append();
            doc().FieldByName("Name")->setAsString(QStringLiteral("Pe") + QChar(0) + QStringLiteral("ar"));
            doc().FieldByName("Qty")->setAsInteger(100);
            doc().Post();
            doc().setFilter(QStringLiteral("Name LIKE '%ar'"));
            doc().setFiltered(true);
            int shown = 0;
            for (int r = 0; r < doc().rowCount(); ++r)
                shown += doc().valueAt(r, doc().FieldByName("Qty")->Index()).toInt();
            w.RefreshStatusbar(grid);
            EXPECT_EQ(panels(*bar), (QStringList{"", QString::number(shown)}));
            EXPECT_EQ(shown, 108);
            doc().setFiltered(false);
            doc().Last();
            doc().Delete();
        }

        // A statement the database refuses: no figure at all rather than an old one.
        doc().Connection()->Execute(QStringLiteral("ALTER TABLE Items RENAME COLUMN Qty TO Qty2"));
        w.SumsStale = true;
        w.RefreshStatusbar(grid);
        EXPECT_EQ(panels(*bar), (QStringList{"", ""}));
        EXPECT_FALSE(w.SumsStale);
        doc().Connection()->Execute(QStringLiteral("ALTER TABLE Items RENAME COLUMN Qty2 TO Qty"));
        w.RefreshStatusbar(grid);
        EXPECT_EQ(panels(*bar), (QStringList{"", "28"}));

        // A refresh builds the design again: its grid has one bar, the new one.
        w.SpeedButtonFiltFormClick();
        // The old views go, then the bars that followed them.
        for (int pass = 0; pass < 2; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDBGridEh* rebuilt = gridView(w);
        ASSERT_NE(rebuilt, nullptr);
        const auto bars = rebuilt->parentWidget()->findChildren<TStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars[0], w.SumsStatusBar(control(w, "DDBGridEh0")));
    });
}

TEST_P(StatusSums, TheBarsPanelsStayUnderTheirColumnsWhileTheGridScrolls)
{
    withWindow([&](TFormInput& w) {
        TControl* grid = control(w, "DDBGridEh0");
        TDBGridEh* g = gridView(w);
        ASSERT_NE(g, nullptr);
        TStatusBar* bar = w.SumsStatusBar(grid);
        ASSERT_NE(bar, nullptr);
        w.RefreshStatusbar(grid);
        // A wide first column lets the grid scroll sideways.
        g->Columns[0]->SetWidth(g->width() + 100);
        for (int scroll : {0, 1, 0}) {
            SCOPED_TRACE(scroll);
            g->horizontalScrollBar()->setValue(scroll * g->horizontalScrollBar()->maximum());
            g->viewport()->repaint();
            const int qty = columnLeft(*g, QStringLiteral("Qty"));
            ASSERT_GE(qty, 0);
            EXPECT_EQ(bar->x() + bar->StripLeft() + bar->PanelWidth(0), qty);
            EXPECT_EQ(bar->PanelWidth(1), g->Columns[1]->Width());
        }
    });
}

namespace {

// The master-detail node (Goods with its Orders) whose input window holds
// one grid over the detail table Orders.
class DetailSums : public NodePage {
protected:
    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePage::SetUp();
        if (IsSkipped())
            return;
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        InputDesignParts parts = CreateInputDesignParts(root.get());
        parts.PanelInputDesign->SetBounds(0, 0, 500, 300);
        auto* grid = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBGridEh"), parts.PanelInputDesign));
        grid->SetName(QStringLiteral("DDBGridEh0"));
        grid->SetParent(parts.PanelInputDesign);
        grid->SetBounds(10, 10, 450, 200);
        grid->SetHint(QStringLiteral("Orders;"));
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (4, :N, :B)",
                     {{"N", QStringLiteral("明细录入")}, {"B", WriteInputDesignBlob(parts)}});
        db().Execute("INSERT INTO Orders VALUES (4,2,5)");
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kMasterDetail);
        ASSERT_TRUE(doc().Active());
        reopenObjectLists();
    }
};

}  // namespace

// A detail grid sums the rows of the master's current record, the record's
// key bound; a move of the window's navigator brings the other record's sums.
TEST_P(DetailSums, ADetailGridSumsTheRowsOfTheCurrentMasterRecord)
{
    auto drive = [&](TFormInput& w) {
        auto* grid = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QStringLiteral("DDBGridEh0")));
        ASSERT_NE(grid, nullptr);
        TStatusBar* bar = w.SumsStatusBar(grid);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->PanelCount(), 3);  // ID, GoodsID, Amount
        doc().First();
        w.RefreshStatusbar(grid);
        // Goods 1: orders 1 and 2.
        EXPECT_EQ(bar->PanelText(0), "3");
        EXPECT_EQ(bar->PanelText(1), "2");
        EXPECT_EQ(bar->PanelText(2), "30");
        // Goods 2: orders 3 and 4.
        w.DBNavigator2->Action(TDBNavigator::nbNext)->trigger();
        EXPECT_EQ(bar->PanelText(0), "7");
        EXPECT_EQ(bar->PanelText(1), "4");
        EXPECT_EQ(bar->PanelText(2), "35");
        // Goods 3 has no orders: nothing to show.
        w.DBNavigator2->Action(TDBNavigator::nbNext)->trigger();
        EXPECT_EQ(bar->PanelText(2), "");
    };
    ScriptedDialogs dialogs;
    dialogs.expectModal("FormInput", [&](QDialog& d) {
        drive(static_cast<TFormInput&>(d));
        d.close();
        return int(mrOk);
    });
    form->MenuModeInput->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Backends, DetailSums, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

INSTANTIATE_TEST_SUITE_P(Backends, StatusSums, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
