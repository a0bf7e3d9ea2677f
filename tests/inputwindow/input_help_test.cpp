// The input window's input help over a real library on each engine: help
// statements and narrowing filters bind hostile values without changing the
// statement or widening the match, the floating list opens on entering an
// edit, narrows while typing, fills the replaced fields and leaves the record
// in edit; "=" formulas; the per-column help read from the tree.
#include "input_window_session.h"

#include "inputwindow/input_help.h"
#include "platform/db/filter.h"

namespace {

class InputHelp : public InputWindowSession {};

std::unique_ptr<TTreeView> makeTree()
{
    RegisterStreamClasses({QStringLiteral("TTreeView")});
    return std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent(QStringLiteral("TTreeView"), nullptr)));
}

// A hostile value of the record, its case name.
struct Hostile {
    const char* name;
    QVariant value;  // null: the field is cleared
};
const Hostile kHostile[] = {
    {"quote", QStringLiteral("O'Brien")}, {"percent", QStringLiteral("50%")}, {"underscore", QStringLiteral("a_b")},
    {"marker", QStringLiteral(":Name")},  {"null", QVariant()},
};

}  // namespace

TEST_P(InputHelp, HelpStatementsBindTheRecordsValuesWithoutChangingTheirText)
{
    struct Form {
        const char* sql;
        bool quoted;
    };
    for (const Form form : {Form{"SELECT Code FROM Wares WHERE Code = :Name", false},
                            Form{"SELECT Code FROM Wares WHERE Code = ':Name'", true}}) {
        QString firstText;
        for (const Hostile& h : kHostile) {
            SCOPED_TRACE(std::string(form.sql) + " / " + h.name);
            doc().Edit();
            if (h.value.isNull())
                doc().FieldByName("Name")->Clear();
            else
                doc().FieldByName("Name")->setAsString(h.value.toString());
            const BoundHelpStatement b = BindEditHelpStatement(QString::fromUtf8(form.sql), &doc(), {});
            ASSERT_TRUE(b.ok());
            if (firstText.isEmpty())
                firstText = b.statement.sql;
            EXPECT_EQ(b.statement.sql, firstText);  // the value never enters the text
            EXPECT_FALSE(b.statement.sql.contains(QLatin1String("Brien")));
            TADODataSet& rows = *DataMdl->ADODataSetother;
            rows.Close();
            rows.setConnection(DataMdl->ADOConnection);
            rows.setCommandText(b.statement.sql);
            ApplyBoundValues(rows.Parameters, b.statement);
            rows.Open();
            // A null text of the record binds an empty text: the row whose code is empty.
            const QString literal = h.value.isNull() ? QString() : h.value.toString();
            EXPECT_EQ(helpCodes(), codesWhere([&](const QString& c) { return c == literal; }));
            rows.Close();
            doc().Cancel();
        }
    }
}

TEST_P(InputHelp, ParametersComeFromTheOwnRecordFirstThenTheOthersWithNullsAsTheRulesSay)
{
    // The own record: a null number binds 0, a null text an empty text; another data set's null binds NULL.
    doc().Edit();
    doc().FieldByName("Qty")->Clear();
    doc().FieldByName("Name")->Clear();
    BoundHelpStatement b = BindEditHelpStatement("SELECT * FROM Wares WHERE Price = :Qty AND Code = :Name", &doc(), {});
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(b.statement.params.size(), 2);
    EXPECT_EQ(b.statement.params[0].value, QVariant(qlonglong(0)));
    EXPECT_EQ(b.statement.params[1].value, QVariant(QString()));
    EXPECT_FALSE(b.statement.params[1].value.isNull());

    b = BindEditHelpStatement("SELECT * FROM Wares WHERE Code = :Name", nullptr, {&doc()});
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(b.statement.params.size(), 1);
    EXPECT_TRUE(b.statement.params[0].value.isNull());
    doc().Cancel();

    // A parameter no data set has names itself; a combo's statement reads only its own record.
    b = BindEditHelpStatement("SELECT * FROM Wares WHERE Code = :Nope", &doc(), {});
    EXPECT_EQ(b.missingName, "Nope");
    b = BindComboStatement("SELECT Code FROM Wares WHERE Title = :Name", nullptr);
    EXPECT_EQ(b.missingName, "Name");
    EXPECT_EQ(ComboParameterMessage("Name"), QStringLiteral("参数:\"Name\"没有对应值"));
}

TEST_P(InputHelp, TheTypedTextNarrowsByItsLiteralValue)
{
    TADODataSet& rows = *DataMdl->ADODataSetother;
    rows.Close();
    rows.setConnection(DataMdl->ADOConnection);
    rows.setCommandText("SELECT Code, Price FROM Wares");
    rows.Open();
    struct Case {
        const char* typed;
        TFieldType editType;
        const char* key;
        QStringList expected;
    };
    const Case cases[] = {
        {"O'Brien", ftString, "Code", {"O'Brien", "O'Brien2"}},
        {"50%", ftString, "Code", {"50%"}},
        {"a_", ftString, "Code", {"a_b"}},
        {":Na", ftString, "Code", {":Name"}},
        {"o'b", ftWideString, "Code", {"O'Brien", "O'Brien2"}},  // text compares without case
        {"12", ftInteger, "Price", {"50%"}},                      // prices count up from 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const EditHelpFilter f = BuildEditHelpFilter(QLatin1String(c.key), c.editType, QString::fromUtf8(c.typed));
        ASSERT_EQ(f.kind, EditHelpFilter::Set);
        rows.setFilterNode(f.node);
        rows.setFiltered(true);
        EXPECT_EQ(sorted(helpCodes()), sorted(c.expected));
    }
    EXPECT_EQ(BuildEditHelpFilter("Code", ftString, "%").kind, EditHelpFilter::Unchanged);
    EXPECT_EQ(BuildEditHelpFilter("Code", ftString, "*").kind, EditHelpFilter::Unchanged);
    EXPECT_EQ(BuildEditHelpFilter("Code", ftString, "  ").kind, EditHelpFilter::Off);
    const EditHelpFilter date = BuildEditHelpFilter("Made", ftDateTime, "2024-03-05");
    ASSERT_EQ(date.kind, EditHelpFilter::Set);
    EXPECT_EQ(date.node.condition.op, FilterOp::Eq);
    EXPECT_EQ(date.node.condition.value.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    rows.Close();
}

TEST_P(InputHelp, EnteringAnEditOpensTheListTypingNarrowsItAndAPickLeavesTheRecordInEdit)
{
    useHelp([](TTreeNodes& items) {
        editRoot(items, "DDBEdit0", "SELECT Code, Title, Price FROM Wares ORDER BY Price", "Code",
                 {"Code", "Title"}, {{"Qty", "Price"}});
    });
    withWindow([&](TFormInput& w) {
        focus(w, "DDBEdit0");
        ASSERT_NE(HelpGridForm, nullptr);
        EXPECT_TRUE(HelpGridForm->isVisible());
        EXPECT_EQ(w.CurEditControl, control(w, "DDBEdit0"));
        // "Apple" is typed already: no help row begins with it.
        EXPECT_TRUE(helpCodes().isEmpty());
        ASSERT_EQ(w.DBGridSel->Columns.Count(), 2);
        EXPECT_GE(HelpGridForm->width(), 180);

        QLineEdit* e = edit(w, "DDBEdit0");
        e->selectAll();
        QTest::keyClicks(e, "a_");
        EXPECT_EQ(helpCodes(), QStringList{"a_b"});
        // The replaced field follows the first row that passes.
        EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 14);
        EXPECT_EQ(doc().State(), dsEdit);

        // "%" changes nothing; clearing shows every row.
        e->selectAll();
        QTest::keyClicks(e, "%");
        EXPECT_EQ(helpCodes(), QStringList{"a_b"});
        e->clear();
        EXPECT_EQ(helpCodes().size(), int(std::size(kCodes)));

        // A click on a row picks it: the key into the edit's field, the price into Qty.
        DataMdl->ADODataSetother->Locate("Code", QStringLiteral("O'Brien2"), {});
        w.DBGridSelCellClick();
        EXPECT_EQ(doc().FieldByName("Name")->AsString(), "O'Brien2");
        EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 11);
        EXPECT_EQ(doc().State(), dsEdit);  // not posted behind the user's back
        TADOQuery check;
        check.setConnection(DataMdl->ADOConnection);
        check.SQL.setText("SELECT Name FROM Items WHERE Qty = 3");
        check.Open();
        EXPECT_EQ(check.FieldByName("Name")->AsString(), "Apple");
    });
}

TEST_P(InputHelp, ASingleMatchFillsAtOnceAndAMissingParameterSaysWhich)
{
    useHelp([](TTreeNodes& items) {
        editRoot(items, "DDBEdit0", "SELECT Code, Price FROM Wares WHERE Code = 'axb'", "Code", {"Code"},
                 {{"Qty", "Price"}});
        editRoot(items, "DDBEdit2", "SELECT Code FROM Wares WHERE Code = :Nope", "Code", {"Code"}, {});
    });
    withWindow(
        [&](TFormInput& w) {
            // The first control (by tab order) has the missing parameter: its
            // message came as the window was shown, and its list stayed closed.
            EXPECT_EQ(w.focusWidget(), edit(w, "DDBEdit2"));
            EXPECT_FALSE(DataMdl->ADODataSetother->Active());
            EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 3);
            // An empty edit: the one row is picked on entering.
            doc().Edit();
            doc().FieldByName("Name")->Clear();
            focus(w, "DDBEdit0");
            EXPECT_EQ(doc().FieldByName("Name")->AsString(), "axb");
            EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 15);
            doc().Cancel();
        },
        {QStringLiteral("SQL语句错误:参数\"Nope\"在当前打开的数据源字段中没有找到！")});
}

TEST_P(InputHelp, AFormulaEditComputesOnLeaving)
{
    useHelp([](TTreeNodes& items) { items.Add(nullptr, "DDBEdit2")->ImageIndex = 1; });
    withWindow([&](TFormInput& w) {
        QLineEdit* qty = edit(w, "DDBEdit2");
        focus(w, "DDBEdit2");
        qty->selectAll();
        QTest::keyClicks(qty, "=12*3");
        focus(w, "DDBEdit0");
        EXPECT_EQ(qty->text(), "36");
        EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 36);
    });
    EXPECT_EQ(*EvaluateFormulaEntry(" =1/4 "), "0.25");
    EXPECT_FALSE(EvaluateFormulaEntry("12*3").has_value());
}

TEST(InputHelpTree, GridHelpIsReadByKeyedChildrenAndMissingStepsGiveEmptyResults)
{
    auto tree = makeTree();
    TTreeNodes& items = *tree->Items();
    TTreeNode* root = items.Add(nullptr, QStringLiteral("(主表)"));
    TTreeNode* field = items.AddChild(items.AddChild(items.AddChild(root, "GridInputHelp"), "InputHelp"), "Name");
    items.AddChild(items.AddChild(field, "HelpTableName"), "Wares");
    items.AddChild(items.AddChild(field, "HelpFieldName"), "Code");
    TTreeNode* shown = items.AddChild(field, "ShowHelpTableFields");
    items.AddChild(shown, "Code");
    items.AddChild(shown, "Title");
    TTreeNode* rep = items.AddChild(field, "ReplaceFields");
    items.AddChild(items.AddChild(rep, "Qty"), "Price");
    items.AddChild(items.AddChild(root, "GridShowHorizontal"), "True");
    TTreeNode* sqlRoot = items.Add(nullptr, ":SQL");
    items.AddChild(items.AddChild(sqlRoot, "GridShowHorizontal"), "False");

    const GridHelpReader r(items, [](TTreeNode*) { return QStringLiteral("SELECT * FROM Lines"); });
    EXPECT_EQ(GridHelpRoot(items, "(主表)", nullptr), root);
    EXPECT_EQ(GridHelpRoot(items, "SELECT * FROM Lines", [](TTreeNode*) { return QStringLiteral("SELECT * FROM Lines"); }),
              sqlRoot);
    EXPECT_EQ(r.FieldsCount("(主表)"), 1);
    EXPECT_EQ(r.FieldName("(主表)", 0), "Name");
    EXPECT_EQ(r.FieldName("(主表)", 1), "");
    EXPECT_EQ(r.HelpTableName("(主表)", "Name"), "Wares");
    EXPECT_EQ(r.HelpFieldName("(主表)", "Name"), "Code");
    EXPECT_EQ(r.ShowFieldsCount("(主表)", "Name"), 2);
    EXPECT_EQ(r.ShowFieldName("(主表)", "Name", 1), "Title");
    EXPECT_EQ(r.ReplaceFieldsCount("(主表)", "Name"), 1);
    EXPECT_EQ(r.ReplaceFieldName("(主表)", "Name", 0), "Qty");
    EXPECT_EQ(r.ReplaceByFieldName("(主表)", "Name", "Qty"), "Price");
    EXPECT_TRUE(r.ShowHorizontal("(主表)"));
    EXPECT_FALSE(r.ShowHorizontal("SELECT * FROM Lines"));
    EXPECT_FALSE(r.ShowHorizontal("Other"));
    // Missing steps and a case-different key.
    EXPECT_EQ(r.FieldsCount("Other"), 0);
    EXPECT_EQ(r.HelpTableName("(主表)", "name"), "");
    EXPECT_EQ(r.ReplaceByFieldName("(主表)", "Name", "Nope"), "");
    // A source with two children is no source.
    items.AddChild(field->Item(0), "Second");
    EXPECT_EQ(r.HelpTableName("(主表)", "Name"), "");
    EXPECT_FALSE(r.Help("(主表)", "Name").has_value());
}

TEST(InputHelpTree, EditRootsAreReadByPositionAndScriptSourcesAreSplit)
{
    auto tree = makeTree();
    TTreeNodes& items = *tree->Items();
    TTreeNode* root = items.Add(nullptr, "DDBEdit0");
    items.AddChild(root, ":SQL");
    items.AddChild(root, "Code");
    items.AddChild(items.AddChild(root, "ShowFields"), "Code");
    TTreeNode* rep = items.AddChild(root, "RepFields");
    items.AddChild(items.AddChild(rep, "Qty"), "Price");
    items.AddChild(rep, "Skipped");
    items.AddChild(items.AddChild(rep, "Blank"), "  ");
    items.Add(nullptr, "DDBEdit0")->ImageIndex = 1;  // a later root of the same name is not read
    const auto help = ReadEditInputHelp(items, "DDBEdit0", [](TTreeNode*) { return QStringLiteral("SELECT 1"); });
    ASSERT_TRUE(help.has_value());
    EXPECT_FALSE(help->formula);
    EXPECT_EQ(help->source, "SELECT 1");
    EXPECT_EQ(help->keyField, "Code");
    EXPECT_EQ(help->showFields, QStringList{"Code"});
    ASSERT_EQ(help->replaceFields.size(), 1);
    EXPECT_EQ(help->replaceFields[0], qMakePair(QStringLiteral("Qty"), QStringLiteral("Price")));
    EXPECT_FALSE(ReadEditInputHelp(items, "ddbedit0", nullptr).has_value());

    const HelpSource s = SplitHelpSource(" <script> \nA := 1;\n  </SCRIPT>\nB := 2;\n");
    EXPECT_TRUE(s.script);
    EXPECT_EQ(s.text, "A := 1;\nB := 2;");
    EXPECT_FALSE(SplitHelpSource(" Wares ").script);
    EXPECT_EQ(SplitHelpSource(" Wares ").text, "Wares");
    EXPECT_TRUE(IsComboItemStatement(" select Code from Wares"));
    EXPECT_FALSE(IsComboItemStatement("SELECT "));
    EXPECT_FALSE(IsComboItemStatement("Red\r\nGreen"));
}

INSTANTIATE_TEST_SUITE_P(Backends, InputHelp, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
