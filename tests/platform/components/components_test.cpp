/*
 * Exercises the layers under the component stream from the bottom up: conversion of numbers, dates
 * and variants to bytes, then the class tables, access to properties by path, change reports,
 * ownership, and the behaviour of particular controls. Components are created by class name,
 * changed directly or through property paths, and often written to a stream and read into a second
 * object for comparison. Several tests look for exact byte sequences, so they pin the stored
 * format and not just the round trip. Registered classes stay registered for later tests in the
 * same process.
 */
#include "platform/components/components.h"
#include "platform/components/filer.h"
#include "platform/components/persistent_types.h"
#include "platform/components/component_stream.h"

#include <QSignalSpy>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

// Takes ints so that bytes above 0x7F can be written without a cast at each use; the append
// narrows them to char.
QByteArray ext(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

QByteArray toExt(double d)
{
    quint8 e[10];
    DoubleToExtended(d, e);
    return QByteArray(reinterpret_cast<const char*>(e), 10);
}

// Reads ten bytes from the start of the array, so callers must pass a complete extended value.
double fromExt(const QByteArray& b)
{
    return ExtendedToDouble(reinterpret_cast<const quint8*>(b.constData()));
}

// Creates the component without an owner, so the unique_ptr is responsible for it. The class must
// be a TControl; components such as TLanguage are created directly in their tests.
std::unique_ptr<TControl> control(const QString& cls, const QString& name = {})
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(cls, nullptr));
    if (!name.isEmpty())
        c->SetName(name);
    return std::unique_ptr<TControl>(c);
}

// Returns the message so that a test can compare the exact text. A call that throws nothing yields
// "<no error>", which then shows up as a mismatch; exceptions of other types pass through and fail
// the test.
QString propError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EPropertyError& e) {
        return e.message();
    }
    return "<no error>";
}

} // namespace

TEST(ExtendedFloat, DoublesConvertExactly)
{
    // The layout is a 64-bit mantissa, low byte first and with its leading 1 stored, then sign and
    // 15-bit exponent biased by 16383. So 1.0 has exponent bytes FF 3F, and -2.0 has 0x4000 plus
    // the sign bit, 00 C0. The smallest double, 2^-1074, is normal in this format: 16383 - 1074 =
    // 15309 = 0x3BCD.
    const std::pair<double, QByteArray> cases[] = {
        {1.0, ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
        {-2.0, ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0})},
        {0.1, ext({0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F})},
        {0.0, ext({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {-0.0, ext({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80})},
        {std::ldexp(1.0, -1074), ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B})},
        {INFINITY, ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F})},
    };
    for (const auto& [d, bytes] : cases) {
        EXPECT_EQ(toExt(d).toHex(' '), bytes.toHex(' ')) << d;
        // Compares bit patterns because 0.0 == -0.0 holds, so an ordinary comparison would miss a
        // lost sign.
        EXPECT_EQ(std::bit_cast<quint64>(fromExt(bytes)), std::bit_cast<quint64>(d)) << d;
    }
    // The fixed seed makes a failure repeatable. Random bit patterns, unlike random numbers from a
    // range, spread over the whole exponent range and both signs.
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(rng());
        // NaNs are left out since their payload bits need not survive; the last check asks only
        // that a NaN stays a NaN.
        if (std::isnan(d))
            continue;
        ASSERT_EQ(std::bit_cast<quint64>(fromExt(toExt(d))), std::bit_cast<quint64>(d));
    }
    EXPECT_TRUE(std::isnan(fromExt(toExt(NAN))));
}

TEST(ExtendedFloat, WiderValuesRoundToNearestEven)
{
    struct Case {
        QByteArray bytes;
        double expected;
    };
    const double one = 1.0;
    // The extended mantissa has 11 bits more than a double's, and these decide the rounding. In
    // the first entry the low bytes 00 04 set bit 10, worth 2^-53, exactly half a step above 1.0.
    // Adding bit 0 in the second goes past the half. In the fifth, the exponent fits a double but
    // the all-ones mantissa carries up to 2^1024, which does not.
    const Case cases[] = {
        // 1 + 2^-53: a tie, rounds to the even 1.0.
        {ext({0x00, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), one},
        // 1 + 2^-53 + 2^-63: above the tie, rounds up.
        {ext({0x01, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), one + std::ldexp(1.0, -52)},
        // 1 + 3 * 2^-53: a tie with an odd last bit, rounds up to 1 + 2^-51.
        {ext({0x00, 0x0C, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), one + std::ldexp(1.0, -51)},
        // Beyond the double range: infinity, also when rounding carries over.
        {ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}), INFINITY},
        {ext({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}), INFINITY},
        {ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0xFF}), -INFINITY},
        // 2^-1075 is half the smallest subnormal: ties to the even zero; 1.5 * 2^-1075 rounds up.
        {ext({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCC, 0x3B}), 0.0},
        {ext({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xCC, 0x3B}), std::ldexp(1.0, -1074)},
        // An extended denormal far below the double range.
        {ext({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromExt(c.bytes), c.expected) << c.bytes.toHex(' ').toStdString();
}

TEST(ValueCoding, DatesAndVariants)
{
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, also
    // for negative numbers. So 2.75 is two days later at 18:00, and -1.25 is one day earlier, the
    // 29th, at 06:00. Plain subtraction would give the 28th at 18:00.
    EXPECT_EQ(DelphiToDateTime(2.75), QDateTime(QDate(1900, 1, 1), QTime(18, 0)));
    EXPECT_EQ(DelphiToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(DateTimeToDelphi(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(DateTimeToDelphi(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    // Numbers outside the range of dates give an invalid QDateTime, which callers have to check
    // for.
    EXPECT_FALSE(DelphiToDateTime(1e300).isValid());
    EXPECT_FALSE(DelphiToDateTime(NAN).isValid());

    struct Case {
        QVariant value;
        QByteArray tagged;
    };
    // A type byte comes first, then the value with its low byte first. 300 fits two bytes, 2C 01,
    // while 2^33 needs the eight-byte form. Text stores its length in characters, 2 here, not in
    // bytes, followed by UTF-16. An unset variant and a null one have different type bytes and
    // must not be mixed up.
    const Case cases[] = {
        {QVariant(), ext({0x0D})},
        {NullVariant(), ext({0x00})},
        {QVariant(true), ext({0x09})},
        {QVariant(300), ext({0x03, 0x2C, 0x01})},
        {QVariant(qint64(1) << 33), ext({0x13, 0, 0, 0, 0, 2, 0, 0, 0})},
        {QVariant(1.0f), ext({0x0F, 0, 0, 0x80, 0x3F})},
        {QVariant(QString::fromUtf8("中文")), ext({0x12, 2, 0, 0, 0, 0x2D, 0x4E, 0x87, 0x65})},
        {QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), ext({0x11, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
    };
    for (const Case& c : cases) {
        TValueWriter w;
        w.writeVariant(c.value);
        EXPECT_EQ(w.bytes().toHex(' '), c.tagged.toHex(' ')) << c.value.typeName();
        TValueReader r(w.bytes());
        // Reading takes two steps: the type byte is taken off first and then decides how the rest
        // is decoded. atEnd below proves that the value was consumed to its last byte.
        const QVariant back = r.readVariantValue(r.readValueType());
        EXPECT_TRUE(r.atEnd());
        if (IsNullVariant(c.value))
            EXPECT_TRUE(IsNullVariant(back));
        else
            EXPECT_EQ(back, c.value);
    }
}

TEST(ComponentModel, RegistryAndPropertyTables)
{
    // Relies on no earlier test in the process having registered this class. Adding such a
    // registration to a test that runs before this one would make the check fail.
    EXPECT_EQ(FindClass("TQRShape"), nullptr);
    RegisterStreamClass("TQRShape");
    RegisterStreamClass("TQRShape"); // harmless twice
    ASSERT_NE(FindClass("TQRShape"), nullptr);
    EXPECT_NE(FindClass("TQRPrintable"), nullptr); // ancestors come along
    EXPECT_NE(FindClass("tqrshape"), nullptr);
    // TFont has a description, as another test looks it up with FindClassInfo, but it has not been
    // registered. FindClass answers for registered classes, FindClassInfo for described ones.
    EXPECT_EQ(FindClass("TFont"), nullptr);
    // A name without a description is refused at registration, so a misspelt class is noticed
    // there and not while a stream is being read.
    EXPECT_THROW(RegisterStreamClass("TNoSuchClass"), EPropertyError);

    // Base class first, in declaration order.
    const TClassInfo* label = FindClassInfo("TLabel");
    ASSERT_TRUE(label);
    auto idx = [label](const char* n) { return label->find(n)->Index; };
    // The index gives a property's place in the table. Tag comes from the component base, Left and
    // Top from the control, Caption from further down, so the comparisons follow the chain of
    // classes.
    EXPECT_LT(idx("Tag"), idx("Left"));
    EXPECT_LT(idx("Left"), idx("Top"));
    EXPECT_LT(idx("Height"), idx("Caption"));
    EXPECT_EQ(label->Props[0].Name, "Tag");
    // A redeclared property keeps its place and takes the new default.
    EXPECT_EQ(FindClassInfo("TEdit")->find("Color")->Index, FindClassInfo("TControl")->find("Color")->Index);
    // The constants exceed the range of int, so they are cast; system colours carry the high bit
    // and are held as negative ints.
    EXPECT_EQ(FindClassInfo("TEdit")->find("Color")->Default.toInt(), int(0x80000005));
    EXPECT_EQ(FindClassInfo("TPanel")->find("Color")->Default.toInt(), int(0x8000000F));
    // Each component class of the designs is described.
    for (const char* cls : {"TLabel", "TButton", "TStaticText", "TShape", "TImage", "TBevel", "TEdit", "TMemo",
                            "TComboBox", "TDateTimePicker", "TDBEditImage", "TDBText", "TDBEdit", "TDBMemo",
                            "TDBRichEdit", "TDBCheckBox", "TDBComboBox", "TDBLookupComboBox", "TDBGrid", "TDBGridEh",
                            "TDBImage", "TDBImageEx", "TOleContainer", "TTabSheet", "TDBNavigator", "TWebBrowser",
                            "TQRLabel", "TQRDBText", "TQRExpr", "TQRExprMemo", "TQRDBImage", "TQRDBImageEx",
                            "TQRDBPathImage", "TQRImage", "TQRRichText", "TQRDBRichText", "TQRRichEdit", "TQRShape",
                            "TQRSysData", "TPanel", "TTreeView", "TPageControl", "TDBCtrlGrid", "TQuickRep",
                            "TQuickReportPrv", "TQRBand", "TLanguage"})
        EXPECT_TRUE(FindClassInfo(cls) && FindClassInfo(cls)->IsComponent) << cls;
}

// Sizes, positions and counts far beyond any screen are cut when a design
// sets them, so building windows from them cannot overflow; a stream that
// holds them reads the cut values.
TEST(ComponentModel, StoredGeometryIsKeptWithinASaneRange)
{
    RegisterStreamClass("TPanel");
    RegisterStreamClass("TDBCtrlGrid");
    // Two limits appear: positions, sizes and font sizes stop at 1000000 either way, row and
    // column counts at 1000. Values within the limits, such as 120 and 3, must pass unchanged. The
    // lowest int is spelt -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const struct {
        const char* cls;
        const char* prop;
        qlonglong stored;
        int read;
    } cases[] = {
        {"TPanel", "Left", 2147483647, 1000000},
        {"TPanel", "Width", -2147483647 - 1, -1000000},
        {"TPanel", "Top", 120, 120},
        {"TPanel", "Font.Height", -2147483647 - 1, -1000000},
        {"TPanel", "Font.Size", 2147483647, 1000000},
        {"TDBCtrlGrid", "RowCount", 2147483647, 1000},
        {"TDBCtrlGrid", "ColCount", 3, 3},
        {"TDBCtrlGrid", "PanelHeight", 2147483647, 1000000},
        {"TPanel", "Tag", 2147483647, 2147483647},  // not a size: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.prop);
        std::unique_ptr<TComponent> object(CreateComponent(QString::fromLatin1(c.cls), nullptr));
        ASSERT_TRUE(object);
        // The value is passed as a 64-bit integer, so the extremes reach SetPropValue intact and
        // any cut seen below was made there.
        SetPropValue(object.get(), QString::fromLatin1(c.prop), QVariant(c.stored));
        EXPECT_EQ(GetPropValue(object.get(), QString::fromLatin1(c.prop)).toLongLong(), qlonglong(c.read));
    }
}

TEST(ComponentModel, DeclaredDefaultsDecideWhatIsWritten)
{
    struct Case {
        const char* cls;
        const char* present; // written for a new component
        const char* absent;  // equal to its declared default
    };
    // The strings are raw stream bytes: name length, name, then a typed value, where 08 is False,
    // 09 is True and 02 a one-byte integer. So 05 Width 02 41 stores a width of 65. A literal is
    // split where the next letter, such as the C of Center, would be taken as another hex digit.
    const Case cases[] = {
        {"TDBImageEx", "\x09ZoomToFit\x08", "\x0BShrinkToFit"},
        {"TQRDBImageEx", "\x05Width\x02\x69", "\x06" "Center"},
        {"TDBEditImage", "\x08" "AutoSize\x09", "\x08ReadOnly"},
        {"TTreeView", "\x06Indent\x02\x13", "\x0AShowButtons"},
        {"TLabel", "\x05Width\x02\x41", "\x07" "Caption"},
    };
    for (const Case& c : cases) {
        auto comp = control(c.cls);
        const QByteArray s = WriteComponentStream(comp.get());
        EXPECT_TRUE(s.contains(c.present)) << c.cls;
        EXPECT_FALSE(s.contains(c.absent)) << c.cls;
    }
    // A TDBEditImage stored with AutoSize False reads back stretched, like a new control.
    auto img = control("TDBEditImage");
    // False is the declared default of AutoSize, so it is not written, although a new control
    // starts with True. The reader meets no record for it and the second control keeps its initial
    // True. Changing either value alters what existing streams mean.
    SetPropValue(img.get(), "AutoSize", false);
    auto back = control("TDBEditImage");
    ReadComponentStream(WriteComponentStream(img.get()), back.get());
    EXPECT_TRUE(GetPropValue(back.get(), "AutoSize").toBool());
}

TEST(ComponentModel, GenericAccessByPath)
{
    auto label = control("TLabel", "L");
    // Text is accepted when setting, but reading gives the stored number: taCenter becomes 2, and
    // clRed becomes 0xFF since red is in the lowest byte.
    SetPropValue(label.get(), "Alignment", "taCenter");
    EXPECT_EQ(GetPropValue(label.get(), "Alignment").toInt(), 2);
    SetPropValue(label.get(), "Color", "clRed");
    EXPECT_EQ(GetPropValue(label.get(), "Color").toInt(), 0xFF);
    // A set is stored as bits in declaration order: fsBold is 1, fsItalic is 2, together 3.
    // SetIdents goes the other way, from the bits to the names.
    SetPropValue(label.get(), "Font.Style", QStringList{"fsBold", "fsItalic"});
    EXPECT_EQ(GetPropValue(label.get(), "Font.Style").toUInt(), 3u);
    EXPECT_EQ(SetIdents(*FindClassInfo("TFont")->find("Style"), 3), (QStringList{"fsBold", "fsItalic"}));
    SetPropValue(label.get(), "Visible", false);
    EXPECT_EQ(GetPropValue(label.get(), "Visible"), QVariant(false));
    SetPropValue(label.get(), "Name", "L2");
    EXPECT_EQ(label->Name(), "L2");

    // Font.Size and Font.Height stay in step (96 pixels per inch).
    SetPropValue(label.get(), "Font.Size", 12);
    EXPECT_EQ(GetPropValue(label.get(), "Font.Height").toInt(), -16);
    SetPropValue(label.get(), "Font.Height", -12);
    EXPECT_EQ(GetPropValue(label.get(), "Font.Size").toInt(), 9);

    auto memo = control("TMemo");
    SetPropValue(memo.get(), "Lines.Strings", QStringList{"a", "b"});
    // Text puts CR LF after each line, the last one included. SetText accepts a lone LF as well as
    // CR LF, and a break at the very end does not start another line, so three lines come back.
    EXPECT_EQ(SubObject<TStrings>(memo.get(), "Lines")->Text(), "a\r\nb\r\n");
    SubObject<TStrings>(memo.get(), "Lines")->SetText("x\ny\r\nz\r\n");
    EXPECT_EQ(GetPropValue(memo.get(), "Lines.Strings").toStringList(), (QStringList{"x", "y", "z"}));

    struct Bad {
        const char* path;
        QVariant value;
        QString error;
    };
    // The message shows where a path fails: an unknown name is reported with its full path, while
    // going below a plain value such as Caption is an invalid path. Ctl3D is held as raw stream
    // bytes: the first entry announces five characters but has two, and the second holds two
    // values where one is allowed.
    const Bad bad[] = {
        {"Nope", 1, "Property Nope does not exist"},
        {"Font.Nope", 1, "Property Font.Nope does not exist"},
        {"Caption.X", 1, "Invalid property path"},
        {"Left", "abc", "Invalid property value"},
        {"Alignment", "taNowhere", "Invalid property value"},
        {"Alignment", 7, "Invalid property value"},
        {"Font.Style", QStringList{"fsHuge"}, "Invalid property value"},
        {"Color", "clNoSuchColour", "Invalid property value"},
        {"Ctl3D", QByteArray("\x06\x05" "ab"), "Invalid property value"}, // a kept value must be one whole value
        {"Ctl3D", QByteArray("\x08\x08"), "Invalid property value"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(propError([&] { SetPropValue(label.get(), b.path, b.value); }), b.error) << b.path;
    EXPECT_EQ(propError([&] { GetPropValue(label.get(), "Nope"); }), "Property Nope does not exist");
}

TEST(ComponentModel, ChangesAreReportedWithTheirPath)
{
    auto label = control("TLabel");
    // The spy must exist before the first change, as it records nothing that was emitted earlier.
    QSignalSpy spy(label.get(), &TPersistent::PropertyChanged);
    EXPECT_TRUE(GetPropValue(label.get(), "ParentFont").toBool());
    // One assignment has two effects: the change in the font object is reported by the label with
    // the prefix "Font.", and ParentFont switches off because the font is no longer inherited. The
    // order of the two reports is left open.
    SetPropValue(label.get(), "Font.Color", "clBlue");
    QStringList paths;
    for (const auto& args : spy)
        paths << args.at(0).toString();
    EXPECT_TRUE(paths.contains("Font.Color"));
    EXPECT_TRUE(paths.contains("ParentFont"));
    EXPECT_FALSE(GetPropValue(label.get(), "ParentFont").toBool()); // a font of its own
    SetPropValue(label.get(), "Left", 10);
    EXPECT_EQ(spy.last().at(0).toString(), "Left");
}

// Owner and parent are separate relations: the owner keeps the list of components and their unique
// names, the parent is the control that another one sits on. The label here is owned by the root
// but sits on the inner panel, which is what the deletion below depends on.
TEST(ComponentModel, OwnershipAndParents)
{
    auto root = control("TPanel", "Root");
    TComponent* inner = CreateComponent("TPanel", root.get());
    inner->SetName("Inner");
    auto* innerC = dynamic_cast<TControl*>(inner);
    innerC->SetParent(root.get());
    TComponent* label = CreateComponent("TLabel", root.get());
    label->SetName("L1");
    dynamic_cast<TControl*>(label)->SetParent(innerC);
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->FindComponent("l1"), label);
    // Names are unique among the owner's components, without regard to case.
    TComponent* other = CreateComponent("TLabel", root.get());
    EXPECT_EQ(propError([&] { other->SetName("INNER"); }), "A component named INNER already exists");
    // Freeing a container frees the controls on it, whoever owns them.
    delete inner;
    // Before the deletion the root owned three components: the inner panel, L1 and the still
    // unnamed label. Deleting the panel takes L1 with it, so one is left. innerC and label are
    // dead pointers from here on.
    EXPECT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(root->FindComponent("L1"), nullptr);
    EXPECT_EQ(root->ControlCount(), 0);
    // A parent cycle is refused.
    auto a = control("TPanel");
    auto* b = dynamic_cast<TControl*>(CreateComponent("TPanel", a.get()));
    b->SetParent(a.get());
    // b already sits on a, so accepting this would make each the parent of the other, and a walk
    // up the parents would never end.
    EXPECT_THROW(a->SetParent(b), EPropertyError);
    // Z-order.
    auto* c = dynamic_cast<TControl*>(CreateComponent("TLabel", a.get()));
    c->SetParent(a.get());
    // The index is the z-order from back to front: 0 is the rearmost control, and a newly parented
    // one goes to the end, in front of the others.
    EXPECT_EQ(a->Controls(1), c);
    c->SendToBack();
    EXPECT_EQ(a->Controls(0), c);
    c->BringToFront();
    EXPECT_EQ(a->Controls(1), c);
}

TEST(ComponentModel, ControlGridRowPanelIsNeverStored)
{
    // The reader creates child objects by class name, so TDBEdit has to be registered before the
    // stream is read back.
    RegisterStreamClasses({"TDBCtrlGrid", "TDBEdit"});
    auto grid = std::unique_ptr<TDBCtrlGrid>(dynamic_cast<TDBCtrlGrid*>(CreateComponent("TDBCtrlGrid", nullptr)));
    grid->SetName("DBCtrlGridDocTable");
    ASSERT_TRUE(grid->Panel());
    // The grid creates its row panel itself and owns it as its first component, so code that walks
    // Components has to reckon with it.
    EXPECT_EQ(grid->Components(0), grid->Panel());
    auto* edit = dynamic_cast<TControl*>(CreateComponent("TDBEdit", grid.get()));
    edit->SetName("DEdit1");
    // Placed on the row panel but owned by the grid. The stream leaves the panel out and still
    // stores the edit, and on reading the edit is put on the panel that the new grid made for
    // itself.
    edit->SetParent(grid->Panel());
    grid->SetTag(5);
    const QByteArray s = WriteComponentStream(grid.get());
    EXPECT_FALSE(s.contains("TDBCtrlPanel"));
    EXPECT_TRUE(s.contains("DEdit1"));

    auto back = std::unique_ptr<TDBCtrlGrid>(dynamic_cast<TDBCtrlGrid*>(CreateComponent("TDBCtrlGrid", nullptr)));
    ReadComponentStream(s, back.get());
    EXPECT_EQ(back->Tag(), 5);
    auto* e2 = dynamic_cast<TControl*>(back->FindComponent("DEdit1"));
    ASSERT_TRUE(e2);
    EXPECT_EQ(e2->Parent(), back->Panel());
    EXPECT_EQ(WriteComponentStream(back.get()), s);
}

TEST(ComponentModel, TreeItemsNavigation)
{
    auto tree = std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
    TTreeNodes* items = tree->Items();
    TTreeNode* a = items->Add(nullptr, "a");
    // Add places a node after the last sibling of the one given, AddChild after its last child,
    // AddChildFirst before its first child, and Insert directly before the given node. "ab"
    // therefore lands between a and b although b was added earlier.
    TTreeNode* b = items->Add(a, "b");
    TTreeNode* a2 = items->AddChild(a, "a2");
    items->AddChildFirst(a, "a1");
    items->Insert(b, "ab");
    items->AddChild(a2, "a2x");
    QStringList order;
    // Item counts through the whole tree depth first, children directly after their parent, and
    // GetNext must follow the same order.
    for (int i = 0; i < items->Count(); ++i)
        order << items->Item(i)->Text;
    EXPECT_EQ(order, (QStringList{"a", "a1", "a2", "a2x", "ab", "b"}));
    QStringList walk;
    for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNext())
        walk << n->Text;
    EXPECT_EQ(walk, order);
    // Levels start at 0 for the roots, so a2x below a2 below a is at 2. Index counts among
    // siblings only: a, ab, b puts b at 2, though its place in the whole tree is 5.
    EXPECT_EQ(items->Item(3)->Level(), 2);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_EQ(a->getNextSibling()->Text, "ab");

    // The selected node is a2x, a grandchild of the one deleted next. The selection has to be
    // cleared even when the node goes with an ancestor, or Selected would return a freed node.
    tree->SetSelected(items->Item(3));
    items->Delete(a); // with its three descendants
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(items->Item(0)->Text, "ab");
}

TEST(ComponentModel, DesignPositionOfNonVisualComponents)
{
    RegisterStreamClass("TLanguage");
    auto root = control("TPanel", "Root");
    auto* lang = CreateComponent("TLanguage", root.get());
    lang->SetName("Language1");
    // The two coordinates take different stored forms: 300 needs a two-byte integer, 03 2C 01,
    // while 5 fits the one-byte form, 02 05. They are written under the names Left and Top
    // although the component is not a control.
    lang->SetDesignPosition(QPoint(300, 5));
    // Non-visual components are not children of a panel; write the component itself.
    const QByteArray s = WriteComponentStream(lang);
    EXPECT_TRUE(s.contains(QByteArray("\x04Left\x03\x2C\x01\x03Top\x02\x05", 14)));
    std::unique_ptr<TComponent> back(CreateComponent("TLanguage", nullptr));
    ReadComponentStream(s, back.get());
    EXPECT_EQ(back->DesignPosition(), QPoint(300, 5));
}

TEST(ComponentModel, TabOrderFollowsTheClassLibrarysRules)
{
    auto panel = control("TPanel");
    // The tab order is given out when the parent is set, so the order of these calls decides the
    // numbers. The panel is also the owner and frees what is left at the end.
    auto add = [&](const char* cls) {
        auto* c = dynamic_cast<TControl*>(CreateComponent(cls, panel.get()));
        c->SetParent(panel.get());
        return c;
    };
    TControl* e1 = add("TEdit");
    TControl* label = add("TLabel"); // takes no focus
    TControl* e2 = add("TEdit");
    TControl* b = add("TButton");
    EXPECT_EQ(e1->TabOrder(), 0);
    EXPECT_EQ(label->TabOrder(), -1);
    EXPECT_EQ(e2->TabOrder(), 1);
    EXPECT_EQ(b->TabOrder(), 2);
    // Moving a control renumbers the others without gaps: e1, e2, b becomes b, e1, e2. Asking for
    // 99 then puts e1 last, giving b, e2, e1.
    b->SetTabOrder(0);
    EXPECT_EQ(b->TabOrder(), 0);
    EXPECT_EQ(e1->TabOrder(), 1);
    EXPECT_EQ(e2->TabOrder(), 2);
    e1->SetTabOrder(99); // clamped to the last place
    EXPECT_EQ(e1->TabOrder(), 2);
    EXPECT_EQ(e2->TabOrder(), 1);
    // Deleting a control by hand is allowed although the panel owns it, since it leaves the
    // panel's lists when it goes. Of b, e2, e1 the places 0 and 1 remain.
    delete e2; // the gap closes
    EXPECT_EQ(b->TabOrder(), 0);
    EXPECT_EQ(e1->TabOrder(), 1);
}
