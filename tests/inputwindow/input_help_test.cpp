// The input window's input help over a real library on each engine: help
// statements and narrowing filters bind hostile values without changing the
// statement or widening the match, the floating list opens on entering an
// edit, narrows while typing, fills the replaced fields and leaves the record
// in edit; "=" formulas; the per-column help read from the tree.
#include "../dataview/node_page_fixture.h"
#include "../tree/component_stream_fixture.h"

#include "inputwindow/form_input.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/input_help.h"
#include "inputwindow/input_window_unit.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/db/filter.h"

#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

enum { kItems = 20 };

// The help rows: codes that look like wildcards, quotes and markers.
const char* const kCodes[] = {"O'Brien", "O'Brien2", "50%", "500", "a_b", "axb", ":Name", ""};

class InputHelp : public NodePage {
protected:
    void SetUp() override
    {
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePage::SetUp();
        if (IsSkipped())
            return;
        const bool pg = !pgDatabase.isEmpty();
        db().Execute(QStringLiteral("CREATE TABLE Items (ID %1, Name varchar(50), Qty int, Made %2)")
                         .arg(pg ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY", pg ? "timestamp" : "datetime"));
        db().Execute("INSERT INTO Items (Name, Qty) VALUES ('Apple',3),('Pear',8)");
        db().Execute("CREATE TABLE Wares (Code varchar(20), Title varchar(20), Price int)");
        int price = 10;
        for (const char* code : kCodes)
            db().Execute("INSERT INTO Wares (Code, Title, Price) VALUES (:C, :T, :P)",
                         {{"C", QString::fromUtf8(code)}, {"T", QStringLiteral("t") + QString::fromUtf8(code)},
                          {"P", price++}});
        addNode(kItems, kClass, QStringLiteral("物品"), true, 0, "Items", 9);
        db().Execute("INSERT INTO InputType (ID, InputTypeName, InputType) VALUES (20, :N, :B)",
                     {{"N", QStringLiteral("物品录入")}, {"B", designWithHelp({})}});
        db().Execute("UPDATE Template SET InputTypeID = ID WHERE ID = 20");
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kItems);
        ASSERT_TRUE(doc().Active());
        reloadDesigns();
    }

    void reloadDesigns()
    {
        DataMdl->TableInputType->Close();
        DataMdl->TableInputType->Open();
    }

    // The fixture design with help roots added by `addRoots`.
    static QByteArray designWithHelp(const std::function<void(TTreeNodes&)>& addRoots)
    {
        QFile f(FixturePath("design/design_window.hex"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        root->SetName(QStringLiteral("FormScratch"));
        InputDesignParts parts = CreateInputDesignParts(root.get());
        ReadInputDesignBlob(ParseHexFixture(f.readAll()), parts);
        if (addRoots)
            addRoots(*parts.TreeInputHelp->Items());
        return WriteInputDesignBlob(parts);
    }

    void useHelp(const std::function<void(TTreeNodes&)>& addRoots)
    {
        db().Execute("UPDATE InputType SET InputType = :B WHERE ID = 20", {{"B", designWithHelp(addRoots)}});
        reloadDesigns();
    }

    // An edit root: source, key, shown fields, replaced fields (target, source).
    static void editRoot(TTreeNodes& items, const QString& edit, const QString& source, const QString& key,
                         const QStringList& shown, const QList<QPair<QString, QString>>& replaced)
    {
        TTreeNode* root = items.Add(nullptr, edit);
        items.AddChild(root, source);
        items.AddChild(root, key);
        TTreeNode* show = items.AddChild(root, QStringLiteral("ShowFields"));
        for (const QString& s : shown)
            items.AddChild(show, s);
        TTreeNode* rep = items.AddChild(root, QStringLiteral("RepFields"));
        for (const auto& [target, from] : replaced)
            items.AddChild(items.AddChild(rep, target), from);
    }

    // Opens the window through the main window's command; `messages` are the
    // messages expected while it is shown, in order.
    void withWindow(const std::function<void(TFormInput&)>& drive, const QStringList& messages = {})
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInput", [&](QDialog& d) {
            // Shown as the program shows it, so the focus moves between its controls.
            d.show();
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            drive(static_cast<TFormInput&>(d));
            static_cast<TFormInput&>(d).close();
            return int(mrOk);
        });
        for (const QString& m : messages)
            dialogs.expectMessage(m);
        form->MenuModeInput->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static TControl* control(TFormInput& w, const char* name)
    {
        return dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QLatin1String(name)));
    }
    static QLineEdit* edit(TFormInput& w, const char* name)
    {
        return qobject_cast<QLineEdit*>(w.ViewOf(control(w, name)));
    }
    static void focus(TFormInput& w, const char* name)
    {
        QLineEdit* e = edit(w, name);
        ASSERT_NE(e, nullptr);
        // The help window may have become the active one; the input window takes it back first.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    static QStringList helpCodes()
    {
        QStringList out;
        TADODataSet& rows = *DataMdl->ADODataSetother;
        if (!rows.Active())
            return out;
        for (rows.First(); !rows.Eof(); rows.Next())
            out << rows.FieldByName(QStringLiteral("Code"))->AsString();
        rows.First();
        return out;
    }
    // The codes of kCodes that `match` accepts, in table order.
    static QStringList codesWhere(const std::function<bool(const QString&)>& match)
    {
        QStringList out;
        for (const char* c : kCodes)
            if (match(QString::fromUtf8(c)))
                out << QString::fromUtf8(c);
        return out;
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
};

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
