// The stored design of an input window: the record framing, the six records
// read and written byte for byte against hand-assembled blobs, bindings kept
// in hints, the grid replacement and the web address of the panel caption.
#include "component_stream_fixture.h"

#include "inputdesign/design_blob.h"
#include "platform/db/ado.h"
#include "platform/components/component_stream.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Turns hex fixtures into design blobs and passes them through reading, writing and saving on one
// set of window parts. The fixture class builds a form and its parts afresh for each of its tests,
// so reading fills those components and the checks look at them directly. A blob is a run of
// records, each led by its byte count, and which part a record fills depends on its position. The
// tests of binding hints and web addresses need no form and call their functions directly.
QByteArray design(const char* name)
{
    QFile f(FixturePath(QStringLiteral("design/") + QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return ParseHexFixture(f.readAll());
}

class DesignBlob : public ::testing::Test {
protected:
    std::unique_ptr<TComponent> root;
    InputDesignParts parts;

    void SetUp() override
    {
        // Components are created by class name, here and while reading a design, so the classes
        // have to be registered before the form is made.
        RegisterDesignerStreamClasses();
        root.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
        parts = CreateInputDesignParts(root.get());
    }

    // Gives null both when the owner has no component of that name and when the component is not a
    // control. It searches by owner, so a control placed on a page is still found through the page
    // control that owns it.
    TControl* owned(TComponent* owner, const char* name)
    {
        return dynamic_cast<TControl*>(owner->FindComponent(QLatin1String(name)));
    }
    // Turns a read failure into its message so that it can be compared. Other exception types pass
    // through and fail the test, and the marker text shows a read that wrongly succeeded.
    static QString readError(const QByteArray& blob, const InputDesignParts& p)
    {
        try {
            ReadInputDesignBlob(blob, p);
        } catch (const EReadError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

}  // namespace

TEST_F(DesignBlob, EveryRecordIsReadIntoItsComponent)
{
    QStringList unresolved;
    // The list collects references to components that cannot be found; they do not stop the
    // reading.
    ReadInputDesignBlob(design("design_read.hex"), parts, &unresolved);

    EXPECT_EQ(parts.InputBackGround->Width(), 600);
    EXPECT_TRUE(GetPropValue(parts.InputBackGround, "Stretch").toBool());
    TControl* panel = parts.PanelInputDesign;
    EXPECT_EQ(panel->Hint(), QStringLiteral("关闭"));
    EXPECT_EQ(panel->HelpKeyword(), "OpenScript");
    EXPECT_EQ(panel->ComponentCount(), 4);

    // Controls of the panel: owned by it and placed on it.
    TControl* edit = owned(panel, "DDBEdit0");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Parent(), panel);
    // The binding travels in the hint, as table part, semicolon and field name. Reading leaves it
    // there, which is why the control's own data field is still empty.
    EXPECT_EQ(edit->Hint(), QStringLiteral("(主表);Name"));
    EXPECT_EQ(DesignControlDataField(edit), QString());
    // No data module here: the stored data-source reference names nothing.
    EXPECT_EQ(DesignControlDataSource(edit), nullptr);
    EXPECT_EQ(unresolved, QStringList{"DataMdl.DocSource"});
    TControl* grid = owned(panel, "DDBGrid0");
    ASSERT_NE(grid, nullptr);
    auto* columns = SubObject<TCollection>(grid, "Columns");
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ(GetPropValue(columns->Items(0), "Title.Caption").toString(), QStringLiteral("数量"));
    // A navigator has no field, so its hint ends at the semicolon.
    EXPECT_EQ(owned(panel, "DDBNavigator0")->Hint(), QStringLiteral("(主表);"));

    // The control grid: its controls sit on the row panel, its row count comes from Tag.
    TDBCtrlGrid* cg = parts.DBCtrlGridDocTable;
    EXPECT_EQ(GetPropValue(cg, "RowCount").toInt(), 4);
    TControl* text = owned(cg, "DDBText0");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Parent(), cg->Panel());
    EXPECT_EQ(parts.ImageDocTable->Height(), 75);

    // The help tree and the pages.
    ASSERT_EQ(parts.TreeInputHelp->Items()->Count(), 1);
    EXPECT_EQ(parts.TreeInputHelp->Items()->Item(0)->Text, "DDBEdit0");
    EXPECT_EQ(parts.TreeInputHelp->Items()->Item(0)->ImageIndex, 1);
    TControl* page = owned(parts.PageControlInput, "TabSheet1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Caption(), QStringLiteral("第一页"));
    // Page and check box are both owned by the page control, but the check box is placed on the
    // page: owner and parent are restored separately.
    TControl* check = owned(parts.PageControlInput, "DDBCheckBox0");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Parent(), page);

    // The help tree alone, for readers that skip the first four records.
    auto tree = std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
    // The extracted record is a complete component stream, so it can be read into a lone tree view
    // that has neither form nor owner.
    ReadComponentStream(InputHelpRecordOfDesign(design("design_read.hex")), tree.get());
    EXPECT_EQ(tree->Items()->Count(), 1);
}

TEST_F(DesignBlob, PropertiesNoPartUsesAreWrittenBackUnchanged)
{
    ReadInputDesignBlob(design("design_read.hex"), parts);
    const QByteArray again = WriteInputDesignBlob(parts);
    qsizetype pos = 0;
    // Each call moves pos past one record. This one skips the background image so that the next
    // returns the panel.
    ReadDesignRecord(again, pos);
    const QByteArray panel = ReadDesignRecord(again, pos);
    // In these patterns the byte before a quoted name is its length, for instance 0A before the
    // ten letters of imDontCare. The property has to come back with its name and value bytes
    // exactly as they were read.
    EXPECT_TRUE(panel.contains(ParseHexFixture("07 \"ImeMode\" 07 0A \"imDontCare\"")));
    EXPECT_TRUE(panel.contains(ParseHexFixture("07 \"ImeName\" 06 00")));
    // The old grid's options are written as read (the grid is not replaced by reading alone).
    EXPECT_TRUE(panel.contains(ParseHexFixture("07 \"Options\" 0B 08 \"dgTitles\" 0E \"dgCancelOnExit\" 00")));
}

TEST_F(DesignBlob, OlderDesignsEndAfterTheControlGrid)
{
    // A node from an earlier design. The old blob has no help tree record that could replace it,
    // so ClearInputDesign must remove it before the read.
    parts.TreeInputHelp->Items()->Add(nullptr, "left over");
    ClearInputDesign(parts);
    ReadInputDesignBlob(design("design_old.hex"), parts);
    EXPECT_EQ(parts.TreeInputHelp->Items()->Count(), 0);
    EXPECT_EQ(parts.PageControlInput->ControlCount(), 0);
    // Tag 0: the row count stored in the grid itself stays.
    EXPECT_EQ(GetPropValue(parts.DBCtrlGridDocTable, "RowCount").toInt(), 5);
    EXPECT_NE(owned(parts.PanelInputDesign, "DLabel0"), nullptr);
    // A missing help record gives an empty array and not a read error, so callers have to check
    // for it.
    EXPECT_EQ(InputHelpRecordOfDesign(design("design_old.hex")), QByteArray());
}

TEST_F(DesignBlob, ReadFailuresKeepWhatWasRead)
{
    // Reading stops at the unknown class. DLabel0 was already built and stays, while the failed
    // DDial0 and the later DLabel1 do not exist.
    EXPECT_EQ(readError(design("design_unknown_class.hex"), parts), "Class TFancyDial not found");
    EXPECT_NE(owned(parts.PanelInputDesign, "DLabel0"), nullptr);
    EXPECT_EQ(owned(parts.PanelInputDesign, "DDial0"), nullptr);
    EXPECT_EQ(owned(parts.PanelInputDesign, "DLabel1"), nullptr);

    // Framing: a count running past the blob, a negative count, a blob ending in a count.
    const QByteArray whole = design("design_old.hex");
    struct Case {
        const char* what;
        QByteArray blob;
    } cases[] = {
        {"count past the end", whole.left(whole.size() - 1)},
        {"negative count", ParseHexFixture("FF FF FF FF")},
        {"cut inside a count", whole.left(2)},
    };
    for (const Case& c : cases) {
        // A failed read keeps what it had built, so the parts are emptied to keep one case from
        // affecting the next.
        ClearInputDesign(parts);
        EXPECT_EQ(readError(c.blob, parts), "Stream read error") << c.what;
    }
}

TEST_F(DesignBlob, SavingWritesTheSixRecordsWithHintsInsteadOfFields)
{
    QObject module;
    // The two object names form the reference DataMdl.DocSource, so they are part of the expected
    // bytes; renaming either changes the blob.
    module.setObjectName("DataMdl");
    auto* doc = new TDataSource(&module);
    doc->setObjectName("DocSource");
    TDataSource other;
    other.setObjectName("Elsewhere");

    parts.PanelInputDesign->SetBounds(0, 0, 600, 400);
    auto* edit = dynamic_cast<TControl*>(CreateComponent("TDBEdit", parts.PanelInputDesign));
    edit->SetName("DDBEdit0");
    edit->SetParent(parts.PanelInputDesign);
    edit->SetBounds(10, 20, 121, 21);
    SetDesignControlDataSource(edit, doc);
    SetDesignControlDataField(edit, "Name");
    // Set apart from Tag, which saving has to bring into line: the last check expects Tag to be 2,
    // the place reading takes the row count from.
    SetPropValue(parts.DBCtrlGridDocTable, "RowCount", 2);

    DesignBindingContext context;
    // Naming doc as the master is what lets the edit's binding be written with the table part for
    // the main table.
    context.Master = doc;
    const QByteArray blob = SaveInputDesignToBlob(parts, context);
    // Compared as spaced hex text, so a mismatch shows the differing bytes in readable form.
    EXPECT_EQ(blob.toHex(' ').toStdString(), design("design_written.hex").toHex(' ').toStdString());
    // The control on screen keeps its binding.
    EXPECT_EQ(DesignControlDataField(edit), "Name");
    EXPECT_EQ(edit->Hint(), QString());
    EXPECT_EQ(parts.DBCtrlGridDocTable->Tag(), 2);
}

TEST(BindingHint, HintsResolveToADataSourceAndAField)
{
    TDataSource master, orders;
    DesignBindingContext c;
    c.Master = &master;
    c.DetailTables = {"Orders"};
    c.OwnTableName = "Goods";
    // Stands in for the lookup of detail sources: null for a table it does not know, and the
    // resolver then falls back to the master.
    c.DetailSource = [&](const QString& t) { return t.compare("Orders", Qt::CaseInsensitive) == 0 ? &orders : nullptr; };
    struct Case {
        QString hint;
        TDataSource* source;
        QString field;
    } cases[] = {
        {"", &master, ""},
        {";", &master, ""},
        {"Name", &master, "Name"},
        {"(主表);Name", &master, "Name"},
        {";Name", &master, "Name"},
        {"(主表);", &master, ""},
        {"Goods;Qty", &master, "Qty"},          // the node's own table name (input window)
        {"Orders;Amount", &orders, "Amount"},
        {"orders;Amount", &orders, "Amount"},   // the data module's lookup ignores case
        {"Gone;Amount", &master, "Amount"},     // no such detail table: the master
        {"a;b;Amount", &master, "Amount"},      // the table part is all before the last ";"
    };
    for (const Case& k : cases) {
        EXPECT_EQ(HintToDataSource(k.hint, c), k.source) << k.hint.toStdString();
        // The field name needs no context: it is what follows the last semicolon, or the whole
        // hint when there is none.
        EXPECT_EQ(HintToFieldName(k.hint), k.field) << k.hint.toStdString();
    }
}

TEST(BindingHint, BindingsAreWrittenAsHints)
{
    TDataSource master, ordersSource, stray;
    TADODataSet orders;
    // DesignerData holds the table name of the data set. Writing a hint goes from the source to
    // its data set, takes this name and looks for it among the detail tables.
    orders.DesignerData = "Orders";
    ordersSource.setDataSet(&orders);
    TADODataSet lower;
    lower.DesignerData = "orders";
    // The lower-case name does not match "Orders", so this source counts as unknown in the checks
    // below.
    stray.setDataSet(&lower);
    DesignBindingContext c;
    c.Master = &master;
    c.DetailTables = {"Notes", "Orders"};
    EXPECT_EQ(DAndFToHint(&master, "Name", c), QStringLiteral("(主表);Name"));
    EXPECT_EQ(DAndFToHint(&master, "", c), QStringLiteral("(主表);"));
    EXPECT_EQ(DAndFToHint(&ordersSource, "Amount", c), "Orders;Amount");
    // Without a source there is no table part and no semicolon, just the field.
    EXPECT_EQ(DAndFToHint(nullptr, "Name", c), "Name");
    // The detail-table names are compared exactly; an unknown source keeps the old table part.
    EXPECT_EQ(DAndFToHint(&stray, "Amount", c), "Amount");
    // From the old hint "Gone;X" the table part is kept and X gives way to the new field, so a
    // binding to a table that is not available now is not lost on saving.
    EXPECT_EQ(DAndFToHint(&stray, "Amount", c, "Gone;X"), "Gone;Amount");
}

TEST_F(DesignBlob, OldGridsAreReplacedWithTheirLookAndColumns)
{
    ReadInputDesignBlob(design("design_read.hex"), parts);
    // Returns the new controls. The design holds one old grid, so one is expected.
    const QList<TControl*> made = ReplaceDBGrids(parts.PanelInputDesign);
    ASSERT_EQ(made.size(), 1);
    // The new grid takes over the old one's name, so looking up DDBGrid0 must now lead to the
    // replacement.
    TControl* eh = owned(parts.PanelInputDesign, "DDBGrid0");
    ASSERT_EQ(eh, made.first());
    EXPECT_EQ(eh->ClassName(), "TDBGridEh");
    EXPECT_EQ(eh->Parent(), parts.PanelInputDesign);
    // Hint, tab order and width come from the old grid. The hint matters most, since it carries
    // the table binding.
    EXPECT_EQ(eh->Hint(), "Orders;");
    EXPECT_EQ(eh->TabOrder(), 1);
    EXPECT_EQ(eh->Width(), 300);
    EXPECT_TRUE(GetPropValue(eh, "Flat").toBool());
    EXPECT_TRUE(GetPropValue(eh, "DrawMemoText").toBool());
    // The property is a bit set; turning it into names makes a mismatch readable and independent
    // of the bit positions.
    const QStringList options = SetIdents(*eh->FindProp("Options"), GetPropValue(eh, "Options").toUInt());
    // The new grid's own options with the defaults; the old grid's are not copied.
    EXPECT_EQ(options.join(' ').toStdString(), "dgEditing dgTitles dgIndicator dgColumnResize dgColLines dgRowLines "
                                               "dgTabs dgAlwaysShowSelection dgConfirmDelete dgMultiSelect");
    const QStringList eh2 = SetIdents(*eh->FindProp("OptionsEh"), GetPropValue(eh, "OptionsEh").toUInt());
    EXPECT_TRUE(eh2.contains("dghRowHighlight") && eh2.contains("dghHotTrack") && !eh2.contains("dghExtendVertLines"));
    const QStringList sel =
        SetIdents(*eh->FindProp("AllowedSelections"), GetPropValue(eh, "AllowedSelections").toUInt());
    EXPECT_EQ(sel, (QStringList{"gstRectangle", "gstColumns", "gstAll"}));
    auto* columns = SubObject<TCollection>(eh, "Columns");
    ASSERT_EQ(columns->Count(), 2);
    // The columns are carried over in order with field, width and caption, unlike the options,
    // which are the new grid's own.
    EXPECT_EQ(GetPropValue(columns->Items(0), "FieldName").toString(), "Amount");
    EXPECT_EQ(GetPropValue(columns->Items(0), "Width").toInt(), 50);
    EXPECT_EQ(GetPropValue(columns->Items(0), "Title.Caption").toString(), QStringLiteral("数量"));
    EXPECT_EQ(GetPropValue(columns->Items(1), "FieldName").toString(), "GoodsID");
    // The grid is now in front of the other controls.
    EXPECT_EQ(parts.PanelInputDesign->Controls(parts.PanelInputDesign->ControlCount() - 1), eh);
}

TEST(DesignWebAddress, CaptionsRelativeToTheLibraryFolder)
{
    const QString lib = "/data/libs/Shop.Qel";
    struct Case {
        QString caption, address;
        bool relative;
    } cases[] = {
        {".\\page.htm", "/data/libs/page.htm", true},
        {"  ./pages/a.htm ", "/data/libs/pages/a.htm", true},
        {"..\\up.htm", "/data/up.htm", true},  // the folder, then the whole caption
        {" http://example.com/x ", " http://example.com/x ", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // Relative captions are trimmed, their backslashes turned into slashes and the dot parts
        // resolved. Other captions come back untouched, even with their outer spaces.
        EXPECT_EQ(DesignWebAddress(c.caption, lib), c.address) << c.caption.toStdString();
        EXPECT_EQ(IsRelativeDesignAddress(c.caption), c.relative) << c.caption.toStdString();
    }
}
