// Query by form over a real library on each engine: the entries' conditions
// and the master condition bind hostile values literally; Ctrl+F covers the
// master's data controls, Ctrl+E filters by the entries (saving unposted
// edits first), Ctrl+R reopens the node with every record.
#include "input_window_session.h"

#include "inputwindow/query_by_form.h"
#include "platform/db/filter.h"

#include <QComboBox>
#include <QToolButton>

namespace {

class QueryByForm : public InputWindowSession {
protected:
    void SetUp() override
    {
        InputWindowSession::SetUp();
        if (IsSkipped())
            return;
        for (const char* name : {"O'Brien", "50%", "500", "a_b", "axb", ":Name"})
            db().Execute("INSERT INTO Items (Name, Qty) VALUES (:N, 7)", {{"N", QString::fromUtf8(name)}});
        doc().Requery();
        doc().First();
    }

    QStringList docNames()
    {
        QStringList out;
        const int at = doc().RecNo();
        for (doc().First(); !doc().Eof(); doc().Next())
            out << doc().FieldByName("Name")->AsString();
        doc().setRecNo(at);
        out.sort();
        return out;
    }
    static QLineEdit* box(TFormInput& w, const char* name)
    {
        return qobject_cast<QLineEdit*>(w.ViewOf(control(w, name)));
    }
};

}  // namespace

TEST_P(QueryByForm, EntriesBecomeConditionsThatMatchTheirLiteralValue)
{
    struct Case {
        const char* name;
        QueryEntry entry;
        QStringList expected;
    };
    const Case cases[] = {
        {"quote", {"Name", ftString, "O'Brien"}, {"O'Brien"}},
        {"marker", {"Name", ftString, ":Name"}, {":Name"}},
        // The user's own wildcards are patterns; without one the whole value must match.
        {"percent typed", {"Name", ftWideString, "50%"}, {"50%", "500"}},
        {"no wildcard", {"Name", ftString, "50"}, {}},
        {"number", {"Qty", ftInteger, " 8 "}, {"Pear"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().setFilterNode(BuildQueryFilter({c.entry}));
        doc().setFiltered(true);
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(docNames(), expected);
    }
    // Two entries join by AND; none shows every row.
    doc().setFilterNode(BuildQueryFilter({{"Name", ftString, "a%"}, {"Qty", ftInteger, "7"}}));
    EXPECT_EQ(docNames(), (QStringList{"a_b", "axb"}));
    EXPECT_TRUE(BuildQueryFilter({}).isEmpty());
    EXPECT_TRUE(BuildQueryFilter({{"Pic", ftBlob, "x"}}).isEmpty());
    doc().setFiltered(false);
    // A text a number field cannot take is refused, never read as SQL.
    EXPECT_THROW(BuildQueryFilter({{"Qty", ftInteger, "1 or 1=1"}}), EConvertError);
    EXPECT_THROW(BuildQueryFilter({{"Made", ftDateTime, "'2024'"}}), EConvertError);
}

TEST_P(QueryByForm, TheMasterConditionBindsTheMastersValues)
{
    TADOQuery detail;
    detail.setConnection(DataMdl->ADOConnection);
    detail.SQL.setText("SELECT ID, Name FROM Items");
    EXPECT_TRUE(MasterCondition(detail).sql.isEmpty());  // no master
    detail.setMasterSource(DataMdl->DocSource);
    EXPECT_EQ(MasterCondition(detail).sql, "1+1=2");
    detail.setMasterFields("ID;Name");
    detail.setIndexFieldNames("ID;Name");
    QString text;
    for (const char* name : {"O'Brien", "50%", "a_b", ":Name"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(doc().Locate("Name", QString::fromUtf8(name), {}));
        const BoundSql cond = MasterCondition(detail);
        if (text.isEmpty())
            text = cond.sql;
        EXPECT_EQ(cond.sql, text);
        ASSERT_EQ(cond.params.size(), 2);
        EXPECT_EQ(cond.params[1].value.toString(), QString::fromUtf8(name));
        // The rows it selects are those of the literal value.
        TADOQuery count;
        count.setConnection(DataMdl->ADOConnection);
        count.SQL.setText(QStringLiteral("SELECT COUNT(*) AS N FROM Items WHERE ") + cond.sql);
        ApplyBoundValues(count.Parameters, cond);
        count.Open();
        EXPECT_EQ(count.FieldByName("N")->AsInteger(), 1);
    }
    EXPECT_TRUE(text.startsWith(QLatin1String("[ID]=:")));
    EXPECT_TRUE(text.contains(QLatin1String(" And [Name]=:")));
}

TEST_P(QueryByForm, CtrlFCoversCtrlEFiltersAndCtrlRRestoresEveryRecord)
{
    const int all = doc().RecordCount();
    withWindow(
        [&](TFormInput& w) {
            w.ActionF->trigger();
            EXPECT_TRUE(w.SpeedButtonExeFilt->isEnabled());
            EXPECT_FALSE(w.SpeedButtonFiltSet->isEnabled());
            EXPECT_FALSE(w.DBNavigator2->isEnabled());
            for (const char* covered : {"DDBEdit0", "DDBEdit1", "DDBEdit2"})
                EXPECT_FALSE(control(w, covered)->Visible()) << covered;
            QLineEdit* name = box(w, "Edit_DDBEdit0");
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(name->text().isEmpty());
            EXPECT_EQ(GetPropValue(control(w, "Edit_DDBEdit0"), "Color").toInt(), 0xF0CAA6);
            // A second Ctrl+F is refused by the duplicate name; the boxes stay.
            w.ActionF->trigger();
            EXPECT_NE(box(w, "Edit_DDBEdit0"), nullptr);

            QTest::keyClicks(name, "O'Brien");
            w.ActionE->trigger();
            EXPECT_EQ(docNames(), QStringList{"O'Brien"});
            EXPECT_EQ(control(w, "Edit_DDBEdit0"), nullptr);
            EXPECT_TRUE(control(w, "DDBEdit0")->Visible());
            EXPECT_FALSE(w.SpeedButtonExeFilt->isEnabled());
            EXPECT_TRUE(w.SpeedButtonFiltSet->isEnabled());

            // An unposted edit is saved before a new query may hide it.
            doc().Edit();
            doc().FieldByName("Qty")->setAsInteger(99);
            w.ActionF->trigger();
            w.ActionE->trigger();  // no entry: every row
            EXPECT_EQ(doc().RecordCount(), all);
            EXPECT_EQ(doc().State(), dsBrowse);

            // A number entry the field cannot take keeps the query state.
            w.ActionF->trigger();
            QTest::keyClicks(box(w, "Edit_DDBEdit2"), "x");
            w.ActionE->trigger();
            EXPECT_NE(box(w, "Edit_DDBEdit2"), nullptr);
            EXPECT_TRUE(w.SpeedButtonExeFilt->isEnabled());

            // Ctrl+R ends the query state with a rebuilt window over every record.
            w.ActionR->trigger();
            EXPECT_EQ(control(w, "Edit_DDBEdit2"), nullptr);
            ASSERT_NE(control(w, "DDBEdit0"), nullptr);
            EXPECT_TRUE(control(w, "DDBEdit0")->Visible());
            EXPECT_FALSE(w.SpeedButtonExeFilt->isEnabled());
            EXPECT_EQ(doc().RecordCount(), all);
            EXPECT_FALSE(doc().Filtered());
        },
        {QStringLiteral("already exists"), QStringLiteral("x")});
    TADOQuery check;
    check.setConnection(DataMdl->ADOConnection);
    check.SQL.setText("SELECT Name FROM Items WHERE Qty = 99");
    check.Open();
    EXPECT_EQ(check.FieldByName("Name")->AsString(), "O'Brien");
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryByForm, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

// Ctrl+R builds the window again at the size the user gave it, and the
// window is never narrower than its bottom bar with the navigator.
TEST_P(QueryByForm, CtrlRKeepsTheWindowsSizeAndTheBottomBarFits)
{
    withWindow([&](TFormInput& w) {
        EXPECT_GE(w.width(), w.PanelInput->minimumSizeHint().width());
        w.resize(900, 640);
        QCoreApplication::processEvents();
        w.SpeedButtonFiltFormClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(900, 640));
        EXPECT_GE(w.PanelInput->width(), w.PanelInput->minimumSizeHint().width());
    });
}
