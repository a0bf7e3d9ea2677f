// The plain logic of the grids' input help: reading the settings, the
// narrowing filter, the keys that do not narrow and the input-method modes.
#include "dataview/grid_input_help.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/filter.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {
// Checks the input help's plain logic without a database or a grid. Settings go in as a hand-built
// tree or as a struct of callbacks, and both readers return an optional-like entry that tests
// false when there is no usable help. Typed text goes through BuildHelpFilter, and the result is
// fed back to ParseFilter to prove it still reads as the intended condition. The last tests pin
// down which key codes leave the list alone and which input-method mode a field type gets.
std::unique_ptr<TTreeView> makeTree()
{
    // The class is registered first because the next line creates the tree from its class name.
    RegisterStreamClasses({QStringLiteral("TTreeView")});
    // Created without an owner, so the unique_ptr alone deletes the tree.
    return std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent(QStringLiteral("TTreeView"), nullptr)));
}
}  // namespace

TEST(GridInputHelp, MasterEntryIsReadByPositionAndResolvesStoredSql)
{
    auto tree = makeTree();
    TTreeNodes& items = *tree->Items();
    // Name: a stored statement, help field, two shown fields, two replace fields
    // (the second with a blank source).
    TTreeNode* name = items.Add(nullptr, "Name");
    // The first child holds the source. This text sends the reader to the callback instead of
    // being taken as a statement.
    TTreeNode* sql = items.AddChild(name, ":SQL");
    sql->Data = 7;
    items.AddChild(name, "FruitName");
    TTreeNode* show = items.AddChild(name, "ShowFields");
    items.AddChild(show, "FruitName");
    items.AddChild(show, "Price");
    TTreeNode* rep = items.AddChild(name, "RepFields");
    items.AddChild(items.AddChild(rep, "Price"), "Price");
    items.AddChild(items.AddChild(rep, "Qty"), " ");
    // Qty: a table name as source, nothing else; Empty: no child at all.
    items.AddChild(items.Add(nullptr, "Qty"), "Fruit");
    items.Add(nullptr, "Empty");

    // Records which node the callback was given, so the test can tell a resolved source from one
    // taken literally.
    TTreeNode* resolved = nullptr;
    auto nodeSql = [&](TTreeNode* n) {
        resolved = n;
        return QStringLiteral("SELECT * FROM Fruit WHERE Qty >= :Qty");
    };
    const auto help = ReadMasterInputHelp(items, "Name", nodeSql);
    ASSERT_TRUE(help);
    // The callback gets the source child itself, not the root entry for the field.
    EXPECT_EQ(resolved, sql);
    EXPECT_EQ(help->source, QStringLiteral("SELECT * FROM Fruit WHERE Qty >= :Qty"));
    EXPECT_EQ(help->helpField, QStringLiteral("FruitName"));
    EXPECT_EQ(help->showFields, QStringList({"FruitName", "Price"}));
    ASSERT_EQ(help->replaceFields.size(), 2);
    EXPECT_EQ(help->replaceFields[0], qMakePair(QStringLiteral("Price"), QStringLiteral("Price")));
    // The pair runs from the record's field to the help list's field. The Qty entry shows this
    // order, which the Price pair cannot because both its names are equal.
    EXPECT_EQ(help->replaceFields[1].first, QStringLiteral("Qty"));
    // Trimmed before the check, so the reader may keep the blank or drop it. The entry itself must
    // survive either way.
    EXPECT_TRUE(help->replaceFields[1].second.trimmed().isEmpty());

    // Cleared so that a callback made for the plain table name would show up below.
    resolved = nullptr;
    const auto table = ReadMasterInputHelp(items, "Qty", nodeSql);
    ASSERT_TRUE(table);
    EXPECT_EQ(resolved, nullptr);  // any other text is the statement as it stands
    EXPECT_EQ(table->source, QStringLiteral("Fruit"));
    EXPECT_TRUE(table->helpField.isEmpty());
    EXPECT_TRUE(table->showFields.isEmpty());

    // A field node without children has no source and counts as having no help, just like a field
    // that is not in the tree.
    EXPECT_FALSE(ReadMasterInputHelp(items, "Empty", nodeSql));
    EXPECT_FALSE(ReadMasterInputHelp(items, "name", nodeSql));  // names compare exactly
    EXPECT_FALSE(ReadMasterInputHelp(items, "Missing", nodeSql));
}

TEST(GridInputHelp, DetailEntryComesFromTheSettingsAndNeedsASource)
{
    // Settings of detail table "Orders": Amount has help, Remark an empty source.
    std::map<QString, QString> sources{{"Amount", "SELECT * FROM Fruit"}, {"Remark", "  "}};
    DetailInputHelpSettings s;
    // Any table but Orders gets an empty source. That is what makes the Notes lookup fail below,
    // since the other callbacks mostly ignore the table.
    s.helpTableName = [&](const QString& t, const QString& f) { return t == "Orders" ? sources[f] : QString(); };
    s.helpFieldName = [](const QString&, const QString&) { return QStringLiteral("Qty"); };
    s.showFieldsCount = [](const QString&, const QString&) { return 2; };
    s.showFieldName = [](const QString&, const QString&, int i) { return i == 0 ? QStringLiteral("Name") : QStringLiteral("Qty"); };
    s.replaceFieldsCount = [](const QString&, const QString&) { return 1; };
    s.replaceFieldName = [](const QString&, const QString&, int) { return QStringLiteral("Info"); };
    // Looked up by the name of the replace field, so Info yields the pair (Info, Name).
    s.replaceByFieldName = [](const QString&, const QString&, const QString& r) {
        return r == "Info" ? QStringLiteral("Name") : QString();
    };
    s.fieldsCount = [](const QString& t) { return t == "Orders" ? 2 : 0; };
    s.fieldName = [](const QString&, int i) { return i == 0 ? QStringLiteral("Amount") : QStringLiteral("Remark"); };

    const auto help = ReadDetailInputHelp(s, "Orders", "Amount");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->source, QStringLiteral("SELECT * FROM Fruit"));
    EXPECT_EQ(help->helpField, QStringLiteral("Qty"));
    EXPECT_EQ(help->showFields, QStringList({"Name", "Qty"}));
    ASSERT_EQ(help->replaceFields.size(), 1);
    EXPECT_EQ(help->replaceFields[0], qMakePair(QStringLiteral("Info"), QStringLiteral("Name")));
    // Two spaces count as no source.
    EXPECT_FALSE(ReadDetailInputHelp(s, "Orders", "Remark"));
    EXPECT_FALSE(ReadDetailInputHelp(s, "Notes", "Amount"));

    // Being listed is enough here: Remark is a help field although its blank source gives no entry
    // to read. The two functions therefore answer different questions and can disagree on one
    // field.
    EXPECT_TRUE(IsDetailInputHelpField(s, "Orders", "Remark"));
    EXPECT_FALSE(IsDetailInputHelpField(s, "Orders", "amount"));
    EXPECT_FALSE(IsDetailInputHelpField(s, "Notes", "Amount"));
}

TEST(GridInputHelp, TypedTextBecomesAFilterThatOnlyNarrows)
{
    // Set carries a new filter, Off stands for cleared or blank text, and Unchanged covers input
    // that must leave the present filter alone.
    struct Case {
        const char* typed;
        TFieldType type;
        HelpFilter::Kind kind;
        const char* text;  // the filter text when set
    };
    // Text is trimmed, its quotes are doubled and a % is appended: O'Ne becomes 'O''Ne%'. Number
    // fields compare with = and take no quotes, so text that is not wholly a plain number has to
    // be refused; "1 or 1=1" would otherwise become part of the condition.
    const Case cases[] = {
        {"Ap", ftWideString, HelpFilter::Set, "[Name] like 'Ap%'"},
        {"  Ap ", ftString, HelpFilter::Set, "[Name] like 'Ap%'"},
        {"O'Ne", ftWideString, HelpFilter::Set, "[Name] like 'O''Ne%'"},
        {"' or 'x'='x", ftFixedWideChar, HelpFilter::Set, "[Name] like ''' or ''x''=''x%'"},
        {"%", ftWideString, HelpFilter::Unchanged, ""},
        {"*", ftInteger, HelpFilter::Unchanged, ""},
        {"   ", ftWideString, HelpFilter::Off, ""},
        {"", ftInteger, HelpFilter::Off, ""},
        {"12", ftInteger, HelpFilter::Set, "[Name] = 12"},
        {" 1.5 ", ftFloat, HelpFilter::Set, "[Name] = 1.5"},
        {"-3", ftLargeint, HelpFilter::Set, "[Name] = -3"},
        {"abc", ftInteger, HelpFilter::Unchanged, ""},
        {"1 or 1=1", ftInteger, HelpFilter::Unchanged, ""},
        {"1,000", ftFloat, HelpFilter::Unchanged, ""},
        {"1)", ftInteger, HelpFilter::Unchanged, ""},
        {"nan", ftFloat, HelpFilter::Unchanged, ""},
    };
    for (const Case& c : cases) {
        const HelpFilter f = BuildHelpFilter("Name", c.type, QString::fromUtf8(c.typed));
        EXPECT_EQ(f.kind, c.kind) << c.typed;
        if (c.kind == HelpFilter::Set) {
            EXPECT_EQ(f.text, QString::fromUtf8(c.text)) << c.typed;
            // Comparing strings does not show that the filter can be used, so it must also parse.
            EXPECT_NO_THROW(ParseFilter(f.text)) << c.typed;
        }
    }
    // A quote stays inside the one condition's value.
    const FilterNode quoted = ParseFilter(BuildHelpFilter("Name", ftWideString, "' or 'x'='x").text);
    // A single condition at the root proves that the typed "or" did not split the filter in two.
    ASSERT_EQ(quoted.kind, FilterNode::Condition);
    EXPECT_EQ(quoted.condition.op, FilterOp::Like);
    // Parsing undoes the doubled quotes, leaving the typed text plus the appended %.
    EXPECT_EQ(quoted.condition.value.toString(), QStringLiteral("' or 'x'='x%"));
    // Typed wildcard characters are no pattern: the filter is a range of texts
    // that begin with them (the node tests check the rows it keeps).
    for (const char* typed : {"A%", "a_b", "x?", "*y"}) {
        const FilterNode n = ParseFilter(BuildHelpFilter("Name", ftString, typed).text);
        // Stops here on another shape, because children.at(0) needs the And node. Only the lower
        // bound is checked: A% gives a first condition of >= with the value A%.
        ASSERT_EQ(n.kind, FilterNode::And) << typed;
        EXPECT_EQ(n.children.at(0).condition.op, FilterOp::Ge) << typed;
        EXPECT_EQ(n.children.at(0).condition.value.toString(), QString::fromUtf8(typed).trimmed());
    }
}

TEST(GridInputHelp, KeysThatDoNotNarrow)
{
    // Includes both ends of the runs 33 to 40 and 112 to 123.
    for (int key : {9, 13, 16, 17, 18, 20, 27, 33, 34, 35, 36, 37, 38, 39, 40, 42, 44, 91, 92, 93, 112, 118, 123})
        EXPECT_TRUE(IsNonNarrowingKey(key)) << key;
    // Holds close neighbours of the codes above, such as 41 and 43 around 42, 94 after 93, and 111
    // and 124 around the last run, so a range widened by one fails. Code 0 narrows too.
    for (int key : {0, 8, 19, 32, 41, 43, 45, 46, 48, 65, 90, 94, 111, 124})
        EXPECT_FALSE(IsNonNarrowingKey(key)) << key;
}

TEST(GridInputHelp, InputMethodModePerFieldType)
{
    // Numbers, dates, booleans and binary fields close the input method.
    for (TFieldType t : {ftInteger, ftSmallint, ftLargeint, ftAutoInc, ftBoolean, ftFloat, ftCurrency, ftBCD, ftFMTBcd,
                         ftDate, ftTime, ftDateTime, ftBlob, ftGraphic})
        EXPECT_EQ(ImeModeForFieldType(t), GridImeMode::Close) << FieldTypeName(t).toStdString();
    // Memo types belong with the text fields, unlike ftBlob and ftGraphic above.
    for (TFieldType t : {ftString, ftWideString, ftFixedWideChar, ftMemo, ftWideMemo, ftGuid})
        EXPECT_EQ(ImeModeForFieldType(t), GridImeMode::Open) << FieldTypeName(t).toStdString();
}
