/*
 * Checks the binary component stream in both directions, byte for byte where the layout matters.
 * Input comes either from hex fixtures or from small records put together with the helpers below;
 * it is read into a live component, whose properties are checked, and often written out again for
 * comparison. Classes must be registered before a read, because child records are created by class
 * name. A failed read throws, and the tests look at the message as well as at what remains in the
 * target component.
 */
#include "component_stream_fixture.h"

#include "platform/components/filer.h"
#include "platform/components/persistent_types.h"
#include "platform/components/component_stream.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The fixture registers these names, and the round-trip test near the end walks the same list, so
// a class added here is also tested with non-default values.
const QStringList kDesignClasses = {
    "TLabel",       "TButton",      "TStaticText",  "TShape",       "TImage",       "TBevel",      "TEdit",
    "TMemo",        "TComboBox",    "TDateTimePicker", "TDBEditImage", "TDBText",   "TDBEdit",     "TDBMemo",
    "TDBRichEdit",  "TDBCheckBox",  "TDBComboBox",  "TDBLookupComboBox", "TDBGrid", "TDBGridEh",   "TDBImage",
    "TDBImageEx",   "TOleContainer", "TTabSheet",   "TDBNavigator", "TWebBrowser",  "TQRLabel",    "TQRDBText",
    "TQRExpr",      "TQRExprMemo",  "TQRDBImage",   "TQRDBImageEx", "TQRDBPathImage", "TQRImage",  "TQRRichText",
    "TQRDBRichText", "TQRRichEdit", "TQRShape",     "TQRSysData",   "TPanel",       "TPageControl", "TTreeView",
    "TDBCtrlGrid",  "TQRBand",      "TQuickRep",    "TQuickReportPrv", "TScrollBox"};

class ComponentStream : public ::testing::Test {
protected:
    // Reading creates children by class name, and a name that cannot be resolved stops the read
    // with a "not found" error.
    void SetUp() override { RegisterStreamClasses(kDesignClasses); }

    // Creates a component without an owner, so the returned pointer is its only owner. The class
    // made must be T or derive from it, because the cast result is used as it is.
    template <class T = TComponent>
    std::unique_ptr<T> make(const QString& cls, const QString& name = {})
    {
        auto* c = dynamic_cast<T*>(CreateComponent(cls, nullptr));
        if (!name.isEmpty())
            c->SetName(name);
        return std::unique_ptr<T>(c);
    }

    // Turns the outcome of a read into text that can be compared. Only EReadError is caught;
    // another exception type fails the test. The target keeps what was read before the error, so
    // callers can inspect it.
    static QString readError(const QByteArray& bytes, TComponent* into)
    {
        try {
            ReadComponentStream(bytes, into);
        } catch (const EReadError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

// Takes ints so that values such as 0xFF can be listed without casts; each one is cut to a single
// byte.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// A minimal stream: "TPF0", root record with the given property records.
QByteArray rootStream(const QByteArray& cls, const QByteArray& props, const QByteArray& children = {})
{
    TValueWriter w;
    w.writeRaw("TPF0");
    w.writeShortStr(QString::fromLatin1(cls));
    // The root has an empty name, written as a single zero length byte.
    w.writeShortStr(QString());
    w.writeRaw(props);
    // A zero where the next property name would start ends the property list; the one after the
    // children ends the child list. An empty TPanel root is thus 4 + 7 + 1 + 1 + 1 = 14 bytes.
    w.writeByte(0);
    w.writeRaw(children);
    w.writeByte(0);
    return w.bytes();
}

// Builds one property record: the name, which may be a dotted path such as "Font.Name", followed
// by a value that already carries its type tag.
QByteArray prop(const char* name, const QByteArray& taggedValue)
{
    TValueWriter w;
    w.writePropName(QString::fromLatin1(name));
    w.writeRaw(taggedValue);
    return w.bytes();
}

// A child has the layout of the root without the signature. Its child list is always closed as
// empty, so deeper nesting has to be put together by hand.
QByteArray childRecord(const char* cls, const char* name, const QByteArray& props = {})
{
    TValueWriter w;
    w.writeShortStr(QString::fromLatin1(cls));
    w.writeShortStr(QString::fromLatin1(name));
    w.writeRaw(props);
    w.writeByte(0);
    w.writeByte(0);
    return w.bytes();
}

} // namespace

TEST_F(ComponentStream, WorkedExampleTreeIsWrittenByteForByte)
{
    const QByteArray fixture = LoadHexFixture("tree_worked_example.hex");
    ASSERT_FALSE(fixture.isEmpty());
    auto tree = make<TTreeView>("TTreeView", "Tree");
    TTreeNode* a = tree->Items()->Add(nullptr, "A");
    tree->Items()->AddChild(a, "B");
    // Compared as hex text so that a mismatch shows the differing bytes in the test output.
    EXPECT_EQ(WriteComponentStream(tree.get()).toHex(' '), fixture.toHex(' '));

    // Made without a name, so the name checked below can come only from the stream.
    auto back = make<TTreeView>("TTreeView");
    ReadComponentStream(fixture, back.get());
    EXPECT_EQ(back->Name(), "Tree");
    ASSERT_EQ(back->Items()->Count(), 2);
    TTreeNode* ra = back->Items()->GetFirstNode();
    EXPECT_EQ(ra->Text, "A");
    EXPECT_EQ(ra->StateIndex, -1);
    EXPECT_EQ(ra->OverlayIndex, -1);
    ASSERT_EQ(ra->Count(), 1);
    EXPECT_EQ(ra->Item(0)->Text, "B");
    // A leaf written with no children must not come back with an expand button.
    EXPECT_FALSE(ra->Item(0)->HasChildren);
    EXPECT_EQ(WriteComponentStream(back.get()), fixture);
}

TEST_F(ComponentStream, TreeEdgeCases)
{
    // An empty tree stores no items; read into a cleared tree it gives an empty tree.
    auto empty = make<TTreeView>("TTreeView", "T");
    const QByteArray emptyStream = WriteComponentStream(empty.get());
    EXPECT_FALSE(emptyStream.contains("Items.NodeData"));
    auto target = make<TTreeView>("TTreeView");
    // The stream says nothing about items, so this old item can disappear only because
    // LoadTreeViewFromBlob clears the tree before it reads.
    target->Items()->Add(nullptr, "old");
    LoadTreeViewFromBlob(emptyStream, target.get());
    EXPECT_EQ(target->Items()->Count(), 0);

    // Texts of 255 units are stored whole; longer ones are cut to 255, never inside a surrogate pair.
    struct Case {
        QString text;
        int storedLength;
    };
    // This character takes two UTF-16 units. After 254 others it makes 256, and a cut at 255 would
    // keep only its first half, so the whole pair is dropped and 254 units remain.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const Case cases[] = {{QString(255, 'x'), 255}, {QString(300, 'y'), 255}, {QString(254, 'z') + pair, 254}};
    for (const Case& c : cases) {
        auto t = make<TTreeView>("TTreeView");
        t->Items()->Add(nullptr, c.text);
        auto r = make<TTreeView>("TTreeView");
        ReadComponentStream(WriteComponentStream(t.get()), r.get());
        ASSERT_EQ(r->Items()->Count(), 1);
        EXPECT_EQ(r->Items()->Item(0)->Text, c.text.left(c.storedLength));
    }

    // Count -1: an expand button and no children.
    auto x = make<TTreeView>("TTreeView");
    ReadComponentStream(LoadHexFixture("tree_version_and_expand.hex"), x.get());
    ASSERT_EQ(x->Items()->Count(), 1);
    TTreeNode* n = x->Items()->Item(0);
    EXPECT_EQ(n->Text, "X");
    EXPECT_TRUE(n->HasChildren);
    // HasChildren and the real child count are separate: the node shows an expand button though it
    // holds no child nodes.
    EXPECT_EQ(n->Count(), 0);
    EXPECT_EQ(n->ImageIndex, 2);
    EXPECT_EQ(n->SelectedIndex, 3);
    // In the bytes looked for below, 42 is 2A 00 00 00, followed by the child count -1 as four FF
    // bytes, the text length 1 and the UTF-16 letter X.
    EXPECT_EQ(n->Data, 42);
    // ... and written back with Count -1.
    EXPECT_TRUE(x->Items()->NodeDataBytes().contains(bytes({0x2A, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'X', 0})));

    // A version byte other than 1 gives an empty tree and no error.
    QByteArray v2 = LoadHexFixture("tree_version_and_expand.hex");
    // The name has 14 characters, and the tag byte and four-byte length of the binary value take 5
    // more, which leads to the version byte.
    const qsizetype at = v2.indexOf("Items.NodeData") + 14 + 5;
    ASSERT_EQ(v2[at], char(1));
    v2[at] = 2;
    // Without this item an empty result would not show that the read cleared the tree.
    x->Items()->Add(nullptr, "stale");
    ReadComponentStream(v2, x.get());
    EXPECT_EQ(x->Items()->Count(), 0);
}

// The older item layout fills the same node fields as the current one. The writer uses only the
// current name, so loading and saving converts a tree.
TEST_F(ComponentStream, LegacyItemsDataIsRead)
{
    auto t = make<TTreeView>("TTreeView");
    ReadComponentStream(LoadHexFixture("tree_legacy_data.hex"), t.get());
    ASSERT_EQ(t->Items()->Count(), 2);
    TTreeNode* a = t->Items()->Item(0);
    EXPECT_EQ(a->Text, "AB");
    EXPECT_EQ(a->ImageIndex, 3);
    EXPECT_EQ(a->SelectedIndex, 4);
    EXPECT_EQ(a->Data, 7);
    ASSERT_EQ(a->Count(), 1);
    EXPECT_EQ(a->Item(0)->Text, QString::fromUtf8("中"));
    // Written in the current layout.
    EXPECT_TRUE(WriteComponentStream(t.get()).contains("Items.NodeData"));
}

TEST_F(ComponentStream, PanelDesignIsReadWithNestedContainers)
{
    auto panel = make<TControl>("TPanel", "PanelInputDesign");
    ReadComponentStream(LoadHexFixture("panel_design.hex"), panel.get());
    EXPECT_EQ(panel->Width(), 600);
    EXPECT_EQ(panel->Height(), 400);
    EXPECT_EQ(GetPropValue(panel.get(), "Color").toInt(), 0xFFFFFF);
    EXPECT_EQ(panel->Caption(), QString::fromUtf8("网址"));
    // This property is kept as its raw tagged bytes and not as a Boolean; 0x08 is the tag for
    // False.
    EXPECT_EQ(GetPropValue(panel.get(), "Ctl3D").toByteArray(), bytes({0x08}));
    EXPECT_EQ(GetPropValue(panel.get(), "BevelOuter").toInt(), 0);
    // Controls are counted by parent and components by owner. The button sits in the inner panel
    // but belongs to the root, so the two counts differ.
    ASSERT_EQ(panel->ControlCount(), 3);
    ASSERT_EQ(panel->ComponentCount(), 4); // the button inside the nested panel is owned by the root too

    auto* label = dynamic_cast<TControl*>(panel->FindComponent("DLabel1"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Parent(), panel.get());
    EXPECT_EQ(label->Width(), 200);
    EXPECT_EQ(label->Caption(), QString::fromUtf8("ab中"));
    EXPECT_EQ(GetPropValue(label, "Font.Name").toString(), "Arial");
    // A set is returned as a bit mask, so 1 means that only its first element is present.
    EXPECT_EQ(GetPropValue(label, "Font.Style").toUInt(), 1u);
    EXPECT_EQ(GetPropValue(label, "Font.Color").toInt(), 0x0000FF);
    EXPECT_FALSE(GetPropValue(label, "ParentFont").toBool());

    auto* edit = dynamic_cast<TControl*>(panel->FindComponent("DEdit1"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Left(), 300);
    EXPECT_EQ(edit->Caption(), "abc");
    EXPECT_EQ(edit->Hint(), QString::fromUtf8("(主表);Name"));

    auto* inner = dynamic_cast<TControl*>(panel->FindComponent("DPane2"));
    auto* button = dynamic_cast<TControl*>(panel->FindComponent("DButton"));
    ASSERT_TRUE(inner && button);
    EXPECT_EQ(button->Parent(), inner);
    EXPECT_EQ(button->Owner(), panel.get());
    EXPECT_EQ(button->Caption(), "OK");

    // Round trip: write, read into a fresh panel, write again.
    const QByteArray first = WriteComponentStream(panel.get());
    // The comparison is between two outputs of the writer and not with the fixture, whose values
    // may use other tags than the writer would choose.
    auto again = make<TControl>("TPanel");
    ReadComponentStream(first, again.get());
    EXPECT_EQ(WriteComponentStream(again.get()), first);
    EXPECT_TRUE(first.contains(bytes({5, 'C', 't', 'l', '3', 'D', 0x08}))); // kept value written back
}

TEST_F(ComponentStream, EveryValueTagIsReadOrKept)
{
    const QByteArray fixture = LoadHexFixture("every_tag.hex");
    ASSERT_FALSE(fixture.isEmpty());
    auto dtp = make<TControl>("TDateTimePicker");
    ReadComponentStream(fixture, dtp.get());
    EXPECT_EQ(dtp->Name(), "DTP1");
    EXPECT_EQ(GetPropValue(dtp.get(), "Date").toDouble(), 45000.5);
    // 0.25 is 1.0 times 2 to the power -2. As an extended value it has the top mantissa byte 0x80
    // and the exponent 16383 - 2 = 0x3FFD, which are the bytes looked for at the end of this test.
    EXPECT_EQ(GetPropValue(dtp.get(), "Time").toDouble(), 0.25);
    EXPECT_EQ(GetPropValue(dtp.get(), "MaxDate").toDouble(), 1000.0);
    EXPECT_EQ(GetPropValue(dtp.get(), "Format").toString(), "yyyy");
    EXPECT_EQ(dtp->Hint(), QString::fromUtf8("中"));
    // Kept values are held as their exact bytes and written back unchanged.
    const QByteArray written = WriteComponentStream(dtp.get());
    // These properties have no meaning to the component beyond being carried along, so the test
    // compares bytes and not values.
    for (const char* kept : {"CalAlignment", "ImeMode", "ImeName", "Ctl3D", "DragCursor", "DragKind", "DragMode",
                             "BiDiMode", "ParentBiDiMode", "ParentCtl3D"}) {
        const QByteArray raw = GetPropValue(dtp.get(), kept).toByteArray();
        ASSERT_FALSE(raw.isEmpty()) << kept;
        // Rebuilds the record as it stands in a stream: length byte, name and raw value. Finding
        // it in both the fixture and the output shows that neither reading nor writing changed it.
        const QByteArray record = QByteArray(1, char(strlen(kept))) + kept + raw;
        EXPECT_TRUE(fixture.contains(record)) << kept;
        EXPECT_TRUE(written.contains(record)) << kept;
    }
    // Floats are written as extended whatever tag they were read from.
    EXPECT_TRUE(written.contains(QByteArray("\x04Time\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFD\x3F", 16)));
}

TEST_F(ComponentStream, CollectionItemsWithIndexesAndEmptyValues)
{
    auto grid = make<TControl>("TDBGridEh");
    ReadComponentStream(LoadHexFixture("grid_columns.hex"), grid.get());
    auto* cols = SubObject<TCollection>(grid.get(), "Columns");
    ASSERT_EQ(cols->Count(), 2);
    EXPECT_EQ(GetPropValue(cols->Items(0), "FieldName").toString(), "A");
    EXPECT_EQ(GetPropValue(cols->Items(0), "Title.Caption").toString(), "TA");
    EXPECT_EQ(GetPropValue(cols->Items(1), "Width").toInt(), 40);
    // A collection item can hold a collection of its own, which is read by the same rules inside
    // the item's record.
    auto* footers = SubObject<TCollection>(cols->Items(1), "Footers");
    ASSERT_EQ(footers->Count(), 1);
    EXPECT_EQ(GetPropValue(footers->Items(0), "ValueType").toInt(), 1);
    // The element's position in its enumeration is its bit number, so the third element gives 1 <<
    // 2.
    EXPECT_EQ(GetPropValue(grid.get(), "Options").toUInt(), 1u << 2);
    // Read again: the collection is cleared first, not appended to.
    ReadComponentStream(LoadHexFixture("grid_columns.hex"), grid.get());
    EXPECT_EQ(cols->Count(), 2);
}

TEST_F(ComponentStream, ValueRulesOfTheWriter)
{
    struct IntCase {
        qint64 value;
        QByteArray tagged;
    };
    // An integer takes the smallest tag that holds it, with its bytes in little-endian order. 127
    // and -128 fit in one byte, 128 needs two, 32768 needs four, and 2147483648 is one past the
    // 32-bit range and takes the eight-byte tag.
    const IntCase ints[] = {
        {127, bytes({0x02, 0x7F})},
        {-128, bytes({0x02, 0x80})},
        {128, bytes({0x03, 0x80, 0x00})},
        {-32768, bytes({0x03, 0x00, 0x80})},
        {32768, bytes({0x04, 0x00, 0x80, 0x00, 0x00})},
        {2147483647, bytes({0x04, 0xFF, 0xFF, 0xFF, 0x7F})},
        {2147483648LL, bytes({0x13, 0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0})},
    };
    for (const IntCase& c : ints) {
        TValueWriter w;
        w.writeInteger(c.value);
        EXPECT_EQ(w.bytes().toHex(' '), c.tagged.toHex(' ')) << c.value;
    }

    struct TextCase {
        QString text;
        QByteArray tagged;
    };
    // ASCII text has a one-byte length up to 255 and a four-byte one from 256. For other text
    // these cases take the shorter form: "ab中" is 5 bytes in UTF-8 against 6 in UTF-16, while "中文"
    // is 6 against 4. The length after 0x12 counts UTF-16 units, not bytes.
    const TextCase texts[] = {
        {"abc", bytes({0x06, 3, 'a', 'b', 'c'})},
        {QString::fromUtf8("ab中"), bytes({0x14, 5, 0, 0, 0, 'a', 'b', 0xE4, 0xB8, 0xAD})},
        {QString::fromUtf8("中文"), bytes({0x12, 2, 0, 0, 0, 0x2D, 0x4E, 0x87, 0x65})},
        {QString(256, 'a'), bytes({0x0C, 0x00, 0x01, 0x00, 0x00}) + QByteArray(256, 'a')},
    };
    for (const TextCase& c : texts) {
        TValueWriter w;
        w.writeText(c.text);
        EXPECT_EQ(w.bytes().toHex(' '), c.tagged.toHex(' ')) << c.text.left(8).toStdString();
    }
    // String-list lines use the code-page rule: never vtWString.
    TValueWriter lines;
    lines.writeAnsiText(QString::fromUtf8("中文"));
    // The same two characters took 0x12 above; here they are written as six UTF-8 bytes under
    // 0x14.
    EXPECT_EQ(lines.bytes().toHex(' '), bytes({0x14, 6, 0, 0, 0, 0xE4, 0xB8, 0xAD, 0xE6, 0x96, 0x87}).toHex(' '));

    // Identifiers that name the Boolean, nil and Null tags.
    const std::pair<const char*, int> idents[] = {{"false", 0x08}, {"TRUE", 0x09}, {"Nil", 0x0D}, {"null", 0x00}};
    // The spellings vary in case on purpose: the match ignores case, and the result is a bare tag
    // with no identifier text after it.
    for (const auto& [ident, tag] : idents) {
        TValueWriter w;
        w.writeIdent(ident);
        EXPECT_EQ(w.bytes(), bytes({tag})) << ident;
    }
}

TEST_F(ComponentStream, PropertiesOfEveryKindAreWritten)
{
    auto panel = make<TControl>("TPanel", "P");
    auto* grid = dynamic_cast<TControl*>(CreateComponent("TDBGridEh", panel.get()));
    grid->SetName("G");
    grid->SetParent(panel.get());
    // A set can be assigned by element names, and the stream stores it as names too, not as a bit
    // mask.
    SetPropValue(grid, "Options", QStringList{"dgEditing", "dgTitles"});
    SetPropValue(grid, "Cursor", "crHandPoint");
    SetPropValue(grid, "OnCellClick", "GridCellClick");
    // The panel is the root of the stream, so the reference is written as the word Owner and not
    // by the panel's name.
    SetPropValue(grid, "DataSource", QVariant::fromValue<QObject*>(panel.get()));
    auto* cols = SubObject<TCollection>(grid, "Columns");
    TCollectionItem* col = cols->Add();
    SetPropValue(col, "FieldName", "Name");
    SetPropValue(col, "Title.Caption", QString::fromUtf8("名称"));
    // This footer stays at its defaults, so an item without any property records is covered as
    // well.
    SubObject<TCollection>(col, "Footers")->Add();
    SetPropValue(col, "PickList.Strings", QStringList{"a", QString::fromUtf8("乙")});
    const QByteArray s = WriteComponentStream(panel.get());

    // Byte strings with zeros inside need an explicit length, because a plain literal would end at
    // the first zero.
    EXPECT_TRUE(s.contains(QByteArray("\x07Options\x0B\x09" "dgEditing\x08" "dgTitles\x00", 28)));
    EXPECT_TRUE(s.contains(QByteArray("\x06" "Cursor\x07\x0B" "crHandPoint")));
    EXPECT_TRUE(s.contains(QByteArray("\x0B" "OnCellClick\x07\x0D" "GridCellClick")));
    EXPECT_TRUE(s.contains(QByteArray("\x0A" "DataSource\x07\x05Owner")));
    // The collection: vtCollection, vtList, the item's records (with nested
    // sub-object paths and a nested collection), vtEndOfList, vtEndOfList.
    const qsizetype at = s.indexOf(QByteArray("\x07" "Columns\x0E\x01", 10));
    ASSERT_GE(at, 0);
    // The later searches look only from the start of the collection onwards, so a match elsewhere
    // in the stream does not count.
    const QByteArray tail = s.mid(at);
    EXPECT_TRUE(tail.contains("\x09" "FieldName\x06\x04Name"));
    EXPECT_TRUE(tail.contains(QByteArray("\x0D" "Title.Caption\x12\x02\x00\x00\x00\x0D\x54\xF0\x79", 23)));
    EXPECT_TRUE(tail.contains(QByteArray("\x07" "Footers\x0E\x01", 10)));
    // List lines follow the code-page rule: "乙" takes three UTF-8 bytes under 0x14, although
    // UTF-16 would need only two.
    EXPECT_TRUE(tail.contains(QByteArray("\x10PickList.Strings\x01\x06\x01" "a\x14\x03\x00\x00\x00\xE4\xB9\x99\x00", 30)));

    auto back = make<TControl>("TPanel");
    ReadComponentStream(s, back.get());
    auto* g2 = back->FindComponent("G");
    ASSERT_TRUE(g2);
    // Owner is resolved against the component being read into, so the reference points to the new
    // panel and not to the one that was written.
    EXPECT_EQ(GetPropValue(g2, "DataSource").value<QObject*>(), back.get());
    auto* c2 = SubObject<TCollection>(g2, "Columns");
    ASSERT_EQ(c2->Count(), 1);
    EXPECT_EQ(GetPropValue(c2->Items(0), "Title.Caption").toString(), QString::fromUtf8("名称"));
    EXPECT_EQ(SubObject<TCollection>(c2->Items(0), "Footers")->Count(), 1);
    EXPECT_EQ(WriteComponentStream(back.get()), s);
}

namespace {

// Gives every published property of `obj` a value other than its default.
void setNonDefaults(TPersistent* obj, TComponent* refTarget, int seed)
{
    // Walks the class description and not a fixed list, so a newly published property is covered
    // without a change here.
    for (const TPropInfo& p : obj->ClassInfo()->Props) {
        // Properties that are not stored never reach the stream, and read-only ones cannot be
        // assigned.
        if (!p.Stored || p.ReadOnly)
            continue;
        const QString n = p.Name;
        switch (p.Kind) {
        case TPropKind::Integer:
            // Starts from the default so that the value differs from it and is therefore written:
            // a default of 0 with seed 0 becomes 7.
            SetPropValue(obj, n, p.Default.isValid() ? p.Default.toInt() + 7 + seed : 1000 + seed);
            break;
        case TPropKind::Enum: {
            const int count = int(p.Idents->Idents.size());
            // Takes the next identifier and wraps at the end, so ordinal 2 of 3 becomes 0. An
            // enumeration with one identifier would stay at its default.
            SetPropValue(obj, n, ((p.Default.isValid() ? p.Default.toInt() : 0) + 1) % count);
            break;
        }
        case TPropKind::Set:
            // Flips the two lowest elements and masks off bits that have no element: a default of
            // 1 becomes 2. The shift requires fewer than 32 elements.
            SetPropValue(obj, n, (p.Default.toUInt() ^ 0x3u) & ((1u << p.Idents->Idents.size()) - 1));
            break;
        case TPropKind::Float:
            SetPropValue(obj, n, 1.25 + seed);
            break;
        case TPropKind::Text:
            // Mixing ASCII with a Chinese character sends the text through a non-ASCII string tag.
            SetPropValue(obj, n, QString::fromUtf8("v中%1").arg(seed));
            break;
        case TPropKind::Char:
            SetPropValue(obj, n, "*");
            break;
        case TPropKind::Event:
            SetPropValue(obj, n, "Handler" + n);
            break;
        case TPropKind::Int64:
            // 2 to the power 40 does not fit in 32 bits, so the eight-byte integer tag is used.
            SetPropValue(obj, n, qint64(1) << 40);
            break;
        case TPropKind::Variant:
            SetPropValue(obj, n, 3.5);
            break;
        case TPropKind::Kept:
            // A kept property takes a complete tagged value; here it is the single tag for True.
            SetPropValue(obj, n, QByteArray("\x09", 1));
            break;
        case TPropKind::KeptObject:
            // A kept object has no real sub-properties, so the value is stored under a made-up
            // path of two levels. The bytes are the one-byte integer 5.
            SetPropValue(obj, n + ".Title.Sub", QByteArray("\x02\x05", 2));
            break;
        case TPropKind::Component:
            // The target lives under the same root, so the reference can be written by name and
            // found again on reading.
            SetPropValue(obj, n, QVariant::fromValue<QObject*>(refTarget));
            break;
        case TPropKind::Object: {
            // An object slot may be empty, in which case there is nothing to fill.
            TPersistent* sub = obj->slotObject(p.Index);
            if (!sub)
                break;
            // The plain properties of the sub-object are set first, with a changed seed, so a
            // value that lands in the wrong object shows up. The casts below then add contents
            // that are not plain properties.
            setNonDefaults(sub, refTarget, seed + 1);
            if (auto* strings = dynamic_cast<TStrings*>(sub))
                strings->SetLines({"one", QString::fromUtf8("二")});
            // The data starts with its own four-byte length, 3, followed by three bytes. They need
            // not form a real bitmap, as only their round trip matters.
            if (auto* pic = dynamic_cast<TPicture*>(sub))
                pic->SetGraphic("TBitmap", bytes({3, 0, 0, 0, 'B', 'M', 0}));
            if (auto* nodes = dynamic_cast<TTreeNodes*>(sub)) {
                TTreeNode* a = nodes->Add(nullptr, "a");
                nodes->AddChild(a, QString::fromUtf8("乙"))->Data = 9;
            }
            if (auto* coll = dynamic_cast<TCollection*>(sub)) {
                // One item has changed values and a second one stays at its defaults, so both full
                // and empty item records are written.
                setNonDefaults(coll->Add(), refTarget, seed + 2);
                coll->Add();
            }
            break;
        }
        }
    }
}

} // namespace

TEST_F(ComponentStream, EveryStoredClassRoundTripsWithNonDefaultValues)
{
    for (const QString& cls : kDesignClasses) {
        SCOPED_TRACE(cls.toStdString());
        auto root = make<TControl>("TPanel", "Root");
        auto* target = dynamic_cast<TControl*>(CreateComponent("TLabel", root.get()));
        target->SetName("Target");
        target->SetParent(root.get());
        TComponent* c = CreateComponent(cls, root.get());
        c->SetName("C1");
        // Guards the parent assignment, as only controls can have a parent; ownership by the root
        // applies either way.
        if (auto* control = dynamic_cast<TControl*>(c))
            control->SetParent(root.get());
        setNonDefaults(c, target, 0);
        const QByteArray first = WriteComponentStream(root.get());
        auto fresh = make<TControl>("TPanel");
        ReadComponentStream(first, fresh.get());
        const QByteArray second = WriteComponentStream(fresh.get());
        EXPECT_EQ(second.toHex(' '), first.toHex(' '));
        // Equal streams alone would also result if C1 were missing from both, so its presence and
        // class are checked separately.
        TComponent* c2 = fresh->FindComponent("C1");
        ASSERT_TRUE(c2);
        EXPECT_EQ(c2->ClassName(), cls);
    }
}

TEST_F(ComponentStream, ObjectsOfTheOriginalLibraryAreKeptWithAllTheirPaths)
{
    // Two values under ColumnDefValues are separated by an unrelated property, which shows whether
    // each path is kept on its own. DesignSize is a list holding 16 and 32.
    const QByteArray s = rootStream(
        "TDBGridEh", prop("ColumnDefValues.Title.TitleButton", bytes({0x09})) + prop("DesignSize", bytes({0x01, 0x02, 0x10, 0x02, 0x20, 0x00})) +
                         prop("ColumnDefValues.AlwaysShowEditButton", bytes({0x08})) + prop("ParentBackground", bytes({0x08})));
    auto grid = make<TControl>("TDBGridEh");
    ReadComponentStream(s, grid.get());
    EXPECT_EQ(GetPropValue(grid.get(), "ColumnDefValues.Title.TitleButton").toByteArray(), bytes({0x09}));
    const QByteArray out = WriteComponentStream(grid.get());
    // Written back in the order read, each with its whole path.
    const qsizetype a = out.indexOf("ColumnDefValues.Title.TitleButton\x09");
    const qsizetype b = out.indexOf("ColumnDefValues.AlwaysShowEditButton\x08");
    // A missing first path would give -1 and make the order check below pass for any second
    // position, so it is ruled out here.
    EXPECT_GE(a, 0);
    EXPECT_GT(b, a);
    EXPECT_TRUE(out.contains(QByteArray("\x0A" "DesignSize\x01\x02\x10\x02\x20\x00", 17)));
    EXPECT_TRUE(out.contains(QByteArray("\x10ParentBackground\x08", 18)));
}

// The class name in the root record does not have to match the component being read into.
// Properties are looked up on the actual target, and one that it lacks would stop the read.
TEST_F(ComponentStream, RootOfAnotherClassIsReadWhenItsPropertiesExist)
{
    const QByteArray s = rootStream("TPanel", prop("Left", bytes({0x02, 0x05})) + prop("Hint", bytes({0x06, 1, 'h'})));
    auto tree = make<TTreeView>("TTreeView");
    ReadComponentStream(s, tree.get());
    EXPECT_EQ(tree->Left(), 5);
    EXPECT_EQ(tree->Hint(), "h");
}

TEST_F(ComponentStream, BadInputFailsWithTheReadersTexts)
{
    struct Case {
        const char* what;
        QByteArray stream;
        QString error;
    };
    // Used twice in the last case, where the second L1 collides with the first.
    const QByteArray label = childRecord("TLabel", "L1");
    // The cases go from damaged framing to well-formed records that do not fit the target. The
    // int64 value is 2 to the power 32, too large for Left. TFont is a persistent class but no
    // component, so as a child it gets the same error as an unknown class.
    const Case cases[] = {
        {"wrong signature", QByteArray("TPF1") + rootStream("TPanel", {}).mid(4), "Invalid stream format"},
        {"short signature", QByteArray("TP"), "Invalid stream format"},
        {"wrong tag", rootStream("TPanel", prop("Left", bytes({0x06, 1, 'x'}))), "Invalid property value"},
        {"unknown tag", rootStream("TPanel", prop("Left", bytes({0x16}))), "Invalid property value"},
        {"int64 into integer", rootStream("TPanel", prop("Left", bytes({0x13, 0, 0, 0, 0, 1, 0, 0, 0}))),
         "Invalid property value"},
        {"unknown identifier", rootStream("TPanel", prop("Align", bytes({0x07, 3, 'a', 'l', 'X'}))),
         "Invalid property value"},
        {"unknown set element", rootStream("TPanel", prop("Anchors", bytes({0x0B, 2, 'a', 'k', 0}))),
         "Invalid property value"},
        {"unknown colour", rootStream("TPanel", prop("Color", bytes({0x07, 4, 'c', 'l', 'Q', 'q'}))),
         "Invalid property value"},
        {"unknown property", rootStream("TPanel", prop("Foo", bytes({0x08}))), "Property Foo does not exist"},
        {"unknown sub-property", rootStream("TPanel", prop("Font.Foo", bytes({0x08}))),
         "Property Font.Foo does not exist"},
        {"path through a value", rootStream("TPanel", prop("Caption.X", bytes({0x08}))), "Invalid property path"},
        {"unknown class", rootStream("TPanel", {}, childRecord("TFoo", "F1")), "Class TFoo not found"},
        {"persistent class as child", rootStream("TPanel", {}, childRecord("TFont", "F1")), "Class TFont not found"},
        {"duplicate name", rootStream("TPanel", {}, label + label), "A component named L1 already exists"},
    };
    for (const Case& c : cases) {
        // A new panel for each case, because a failed read leaves behind what it had already taken
        // in.
        auto panel = make<TControl>("TPanel");
        EXPECT_EQ(readError(c.stream, panel.get()), c.error) << c.what;
    }
}

TEST_F(ComponentStream, NestingIsBounded)
{
    // 100 nested panels.
    QByteArray nested;
    for (int i = 0; i < 100; ++i)
        nested += QByteArray("\x06TPanel\x00\x00", 9);
    // These zeros close the 100 child lists, so the records are complete and only their depth can
    // be the reason for the error.
    nested += QByteArray(100, '\0');
    auto p = make<TControl>("TPanel");
    EXPECT_EQ(readError(rootStream("TPanel", {}, nested), p.get()), "Invalid stream format");

    // A kept value made of 100 nested lists.
    const QByteArray lists = QByteArray(100, '\x01') + QByteArray(100, '\0');
    auto p2 = make<TControl>("TPanel");
    // Each 0x01 opens a list and each zero closes one, so this value is balanced too and is
    // refused for its depth.
    EXPECT_EQ(readError(rootStream("TPanel", prop("Ctl3D", lists)), p2.get()), "Invalid stream format");

    // Tree items nested 2000 levels deep.
    TValueWriter payload;
    // The payload starts with the version byte and the number of top-level items, here one.
    payload.writeByte(1);
    payload.writeInt32Raw(1);
    for (int i = 0; i < 2000; ++i) {
        // The last of the seven numbers is the child count. As it is 1, the next record belongs
        // inside this one, and each pass goes one level deeper.
        for (int v : {27, 0, 0, -1, -1, 0, 1})
            payload.writeInt32Raw(v);
        // The text length counts UTF-16 units, so one unit is followed by two bytes.
        payload.writeByte(1);
        payload.writeRaw(QByteArray("a\x00", 2));
    }
    TValueWriter value;
    value.writeBinary(payload.bytes());
    auto t = make<TTreeView>("TTreeView");
    // Depth inside tree data is reported as a bad property value, unlike the two cases above,
    // which are reported as a bad stream.
    EXPECT_EQ(readError(rootStream("TTreeView", prop("Items.NodeData", value.bytes())), t.get()), "Invalid property value");
}

TEST_F(ComponentStream, FailureInsideAChildFreesItAndKeepsWhatWasRead)
{
    const QByteArray good = childRecord("TLabel", "L1", prop("Caption", bytes({0x06, 2, 'o', 'k'})));
    // Left is given a text value, so the read fails after L2 has been created but before it is
    // complete.
    const QByteArray bad = childRecord("TLabel", "L2", prop("Left", bytes({0x06, 1, 'x'})));
    const QByteArray late = childRecord("TLabel", "L3");
    auto panel = make<TControl>("TPanel");
    const QByteArray s = rootStream("TPanel", prop("Hint", bytes({0x06, 1, 'h'})), good + bad + late);
    EXPECT_EQ(readError(s, panel.get()), "Invalid property value");
    EXPECT_EQ(panel->Hint(), "h");
    // L1 was finished and stays, L2 is freed, and L3 after it is never reached.
    ASSERT_EQ(panel->ComponentCount(), 1);
    EXPECT_EQ(panel->Components(0)->Name(), "L1");
    // The freed label must also be gone from the parent's list of controls, not only from the
    // owner's list of components.
    EXPECT_EQ(panel->ControlCount(), 1);

    // A failure in a grandchild frees the child record that holds it.
    TValueWriter inner;
    // Written by hand because childRecord always closes an empty child list, and this panel has to
    // contain a child.
    inner.writeShortStr("TPanel");
    inner.writeShortStr("Inner");
    inner.writeByte(0);
    inner.writeRaw(childRecord("TNope", "X"));
    inner.writeByte(0);
    auto p2 = make<TControl>("TPanel");
    EXPECT_EQ(readError(rootStream("TPanel", {}, good + inner.bytes()), p2.get()), "Class TNope not found");
    // Only L1 is left: Inner had no error of its own, but it is freed because its child could not
    // be created.
    EXPECT_EQ(p2->ComponentCount(), 1);
}

TEST_F(ComponentStream, TruncationAtEveryOffsetFailsCleanly)
{
    const std::pair<const char*, const char*> fixtures[] = {{"panel_design.hex", "TPanel"},
                                                            {"tree_worked_example.hex", "TTreeView"},
                                                            {"tree_legacy_data.hex", "TTreeView"},
                                                            {"every_tag.hex", "TDateTimePicker"},
                                                            {"grid_columns.hex", "TDBGridEh"}};
    for (const auto& [name, cls] : fixtures) {
        const QByteArray full = LoadHexFixture(name);
        ASSERT_FALSE(full.isEmpty()) << name;
        // Starts at 0, so an empty stream is covered, and stops one short of the full size, so
        // even the loss of just the last byte must be noticed.
        for (qsizetype n = 0; n < full.size(); ++n) {
            // A copy of exactly n bytes, so the sanitizers see any read past it.
            auto* cut = new char[size_t(n) + 1];
            memcpy(cut, full.constData(), size_t(n));
            // fromRawData wraps the buffer without copying it, so the buffer may be freed only
            // after the read has finished.
            const QByteArray part = QByteArray::fromRawData(cut, n);
            auto into = make<TControl>(cls);
            const QString err = readError(part, into.get());
            // Under four bytes the signature itself is incomplete, so either message is accepted;
            // from four bytes on it must be the read error.
            EXPECT_TRUE(err == "Stream read error" || (n < 4 && err == "Invalid stream format"))
                << name << " cut at " << n << ": " << err.toStdString();
            delete[] cut;
        }
    }
}

TEST_F(ComponentStream, ReferencesResolveAfterTheReadAndAgainstGlobals)
{
    QObject dataModule;
    dataModule.setObjectName("DataMdl");
    QObject tabledoc(&dataModule);
    tabledoc.setObjectName("Tabledoc");
    // The data module is a local object, so it has to be unregistered again before the test ends.
    RegisterGlobalComponent(&dataModule);

    // Forward reference (the edit names a label read after it) and a data-module reference.
    const QByteArray s = rootStream(
        "TPanel", {},
        childRecord("TDBEdit", "E1", prop("DataSource", bytes({0x07, 16}) + "DataMdl.Tabledoc")) +
            childRecord("TStaticText", "S1", prop("FocusControl", bytes({0x07, 2, 'L', '1'}))) +
            childRecord("TLabel", "L1", prop("FocusControl", bytes({0x07, 7}) + "Missing")));
    auto panel = make<TControl>("TPanel");
    ReadComponentStream(s, panel.get());
    EXPECT_EQ(GetPropValue(panel->FindComponent("E1"), "DataSource").value<QObject*>(), &tabledoc);
    // L1 does not exist yet when S1 is read, so the name must be remembered and resolved once all
    // the records are in.
    EXPECT_EQ(GetPropValue(panel->FindComponent("S1"), "FocusControl").value<QObject*>(), panel->FindComponent("L1"));
    // A name that matches nothing leaves the reference null, and the read still succeeds.
    EXPECT_EQ(GetPropValue(panel->FindComponent("L1"), "FocusControl").value<QObject*>(), nullptr);
    // Written back by qualified name.
    EXPECT_TRUE(WriteComponentStream(panel.get()).contains(QByteArray("\x0A" "DataSource\x07\x10" "DataMdl.Tabledoc")));

    // A root read under the name of a registered top-level component gets "_1".
    auto other = make<TControl>("TPanel");
    // Replaces the empty name after the class with a seven-character one. Both the search and the
    // new bytes contain a length byte, hence the explicit sizes 7 and 14.
    ReadComponentStream(rootStream("TPanel", {}).replace(QByteArray("TPanel\x00", 7), QByteArray("TPanel\x07" "DataMdl", 14)),
                        other.get());
    EXPECT_EQ(other->Name(), "DataMdl_1");
    UnregisterGlobalComponent(&dataModule);
}

TEST_F(ComponentStream, PictureDataWithItsClassName)
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    auto image = make<TControl>("TImage", "Img");
    auto* pic = SubObject<TPicture>(image.get(), "Picture");
    ASSERT_TRUE(pic->LoadFromBytes(png)); // kept as a bitmap
    EXPECT_EQ(pic->GraphicClassName(), "TBitmap");
    const QByteArray s = WriteComponentStream(image.get());
    const qsizetype at = s.indexOf("Picture.Data");
    ASSERT_GE(at, 0);
    // Offsets from the start of the name: 12 characters of name, the binary tag at 12, its
    // four-byte length at 13, the class name as a short string at 17, the four-byte size of the
    // graphic at 25 and its first byte at 29.
    EXPECT_EQ(s.mid(at + 12, 1), bytes({0x0A}));
    EXPECT_EQ(s.mid(at + 17, 8), QByteArray("\x07TBitmap"));
    EXPECT_EQ(s.mid(at + 29, 2), QByteArray("BM"));
    auto back = make<TControl>("TImage");
    ReadComponentStream(s, back.get());
    EXPECT_EQ(SubObject<TPicture>(back.get(), "Picture")->Image().size(), QSize(3, 2));

    // An unknown picture class leaves the picture empty and ignores the rest.
    const QByteArray unknown = rootStream("TImage", prop("Picture.Data", bytes({0x0A, 7, 0, 0, 0, 4, 'T', 'G', 'I', 'F', 1, 2})));
    auto u = make<TControl>("TImage");
    // The value is 7 bytes long: a length byte, four letters and two bytes of data. The outer
    // length lets the reader pass over the data of a class it does not know.
    ReadComponentStream(unknown, u.get());
    EXPECT_TRUE(SubObject<TPicture>(u.get(), "Picture")->IsEmpty());
    // An empty metafile (count of 4 or less).
    const QByteArray meta = rootStream("TImage", prop("Picture.Data", bytes({0x0A, 14, 0, 0, 0, 9, 'T', 'M', 'e', 't', 'a', 'f', 'i', 'l', 'e', 4, 0, 0, 0})));
    // The value holds 1 + 9 bytes of class name and a four-byte count of 4, with no metafile data
    // after it.
    ReadComponentStream(meta, u.get());
    EXPECT_TRUE(SubObject<TPicture>(u.get(), "Picture")->IsEmpty());
}

TEST_F(ComponentStream, BlobConventions)
{
    auto tree = make<TTreeView>("TTreeView", "TreeInputHelp");
    tree->Items()->Add(nullptr, "n1");
    const QByteArray blob = SaveTreeViewToBlob(tree.get());

    auto hidden = make<TTreeView>("TTreeView", "TreeInputHelp");
    // Two old items against one in the blob show that loading replaces the contents and does not
    // merge them.
    hidden->Items()->Add(nullptr, "old1");
    hidden->Items()->Add(nullptr, "old2");
    LoadTreeViewFromBlob(blob, hidden.get());
    ASSERT_EQ(hidden->Items()->Count(), 1);
    EXPECT_EQ(hidden->Items()->Item(0)->Text, "n1");
    EXPECT_EQ(hidden->Name(), "TreeInputHelp");

    LoadTreeViewFromBlob(QByteArray(), hidden.get()); // NULL column
    EXPECT_EQ(hidden->Items()->Count(), 0);

    QString error;
    // This form does not throw: it returns false for a cut blob and hands over the reader's
    // message.
    EXPECT_FALSE(TryLoadTreeViewFromBlob(blob.left(blob.size() - 3), hidden.get(), &error));
    EXPECT_EQ(error, "Stream read error");

    // Design blob framing.
    QByteArray design;
    AppendDesignRecord(design, blob);
    AppendDesignRecord(design, "xyz");
    // The reader moves this position past each record, so successive calls walk through the blob
    // and end exactly at its size.
    qsizetype pos = 0;
    EXPECT_EQ(ReadDesignRecord(design, pos), blob);
    EXPECT_EQ(ReadDesignRecord(design, pos), "xyz");
    EXPECT_EQ(pos, design.size());
    QByteArray bad = bytes({0x10, 0, 0, 0, 'a'});
    // The four length bytes announce 16 bytes but only one follows, so the record must be refused
    // and not returned short.
    pos = 0;
    EXPECT_THROW(ReadDesignRecord(bad, pos), EReadError);
}

TEST_F(ComponentStream, ReportStreamsHoldTheBodyButNotTheBands)
{
    auto report = make<TControl>("TQuickReportPrv", "QuickRep");
    auto* band = dynamic_cast<TControl*>(CreateComponent("TQRBand", report.get()));
    band->SetName("TitleBand1");
    band->SetParent(report.get());
    // The background has the same owner and parent as the band, so their different treatment below
    // can come only from their classes.
    auto* background = dynamic_cast<TControl*>(CreateComponent("TQRImage", report.get()));
    background->SetName("QRBackGround");
    background->SetParent(report.get());
    // The label is owned by the band and not by the report, so it goes with the band when that is
    // written as a root of its own.
    auto* label = dynamic_cast<TControl*>(CreateComponent("TQRLabel", band));
    label->SetName("QRLabel1");
    label->SetParent(band);
    const QByteArray reportStream = WriteComponentStream(report.get());
    EXPECT_TRUE(reportStream.contains("QRBackGround"));
    EXPECT_FALSE(reportStream.contains("TitleBand1"));
    EXPECT_FALSE(reportStream.contains("Bands."));
    // The band, written as a root, holds its own printables.
    EXPECT_TRUE(WriteComponentStream(band).contains("QRLabel1"));
}
