// Stored command panels: the three-record blob read and written byte for byte,
// the action tree, the function areas and the rows of table PanelPP on both
// engines.
#include "params/panel_store.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/components/component_stream.h"
#include "test_library.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The one odd pixel in the corner makes a flipped, blank or wrongly coloured picture show up after
// a round trip. BMP keeps the colours exactly, so the pixel can be compared by value.
QByteArray bmpBytes(int w, int h, QRgb fill)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    img.setPixel(0, 0, qRgb(10, 20, 30));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

// PanelPP is given as the owner as well as the parent. The owner's component list keeps the order
// of creation, and the tests below rely on that order when they check names or use an index.
TControl* addItem(const PanelParts& parts, const char* cls, const QString& name, int left, int top)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), parts.PanelPP));
    c->SetName(name);
    c->SetParent(parts.PanelPP);
    c->SetBounds(left, top, 40, 20);
    return c;
}

// A panel with every item class, picture settings and one action of each code.
struct SamplePanel {
    std::unique_ptr<TComponent> root{CreateComponent(QStringLiteral("TPanel"), nullptr)};
    // This must follow root, since parts is filled from root.get() and members are built in
    // declaration order.
    PanelParts parts = CreatePanelParts(root.get());

    SamplePanel()
    {
        // The stream classes are registered before any blob is written or read. Each sample does
        // this again, so the call has to bear being repeated.
        RegisterPanelStreamClasses();
        SetPanelTransparency(parts.PanelPP, 120);
        TPicture* pic = SubObject<TPicture>(parts.Image, QStringLiteral("Picture"));
        // An ASSERT_ macro returns from its function and so cannot be used in a constructor; a
        // failed load is reported here and the setup goes on.
        EXPECT_TRUE(pic->LoadFromBytes(bmpBytes(8, 6, qRgb(255, 255, 255))));
        SetPanelSeeThroughOn(parts.Image, true);
        // The see-through settings live in ordinary control properties: Tag holds the colour and
        // the help context holds the threshold. The round trip reads them back as
        // PanelSeeThroughColor and PanelSeeThroughThreshold.
        parts.Image->SetTag(0xFFFFFF);
        SetControlHelpContext(parts.Image, 30);
        TControl* bevel = addItem(parts, "TBevel", QStringLiteral("DTBevel0"), 1, 2);
        SetFunctionAreaShape(bevel, QStringLiteral("bsSpacer"));
        // The hint makes this area unusable, and it is the one item without an action.
        addItem(parts, "TBevel", QStringLiteral("DTBevel1"), 3, 4)->SetHint(QStringLiteral("停用"));
        addItem(parts, "TLabel", QStringLiteral("DTLabel0"), 5, 6)->SetCaption(QStringLiteral("标签"));
        addItem(parts, "TButton", QStringLiteral("DTButton0"), 7, 8)->SetCaption(QStringLiteral("按钮"));
        addItem(parts, "TImage", QStringLiteral("DTImage0"), 9, 10);
        addItem(parts, "TShape", QStringLiteral("DTShape0"), 11, 12);
        // The five actions use codes 0 to 4, one each, so every form of the value list passes
        // through the tree record.
        SetPanelAction(parts.TreePanelPro,
                       PanelAction::Operate(QStringLiteral("DTBevel0"), 12, PanelObjectKind::Report, QStringLiteral("月报")));
        SetPanelAction(parts.TreePanelPro,
                       PanelAction::WithArgument(QStringLiteral("DTLabel0"), PanelActionCode::Process, QStringLiteral("结账")));
        SetPanelAction(parts.TreePanelPro,
                       PanelAction::WithArgument(QStringLiteral("DTButton0"), PanelActionCode::Panel, QStringLiteral("第二页")));
        SetPanelAction(parts.TreePanelPro, PanelAction::WithArgument(QStringLiteral("DTImage0"),
                                                                     PanelActionCode::Exchange, QStringLiteral("导出")));
        SetPanelAction(parts.TreePanelPro,
                       PanelAction::WithArgument(QStringLiteral("DTShape0"), PanelActionCode::Menu, QStringLiteral("MenuExit")));
    }
};

}  // namespace

TEST(PanelBlob, RoundTripIsByteExactAndRestoresEveryPart)
{
    SamplePanel sample;
    const QByteArray blob = WritePanelBlob(sample.parts);

    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
    PanelParts read = CreatePanelParts(root.get());
    // Starting at false makes the test fail also when the callback is never called.
    bool pictureReadBeforeTree = false;
    // The callback runs between the second and the third record: the picture is loaded by then,
    // but the action tree is still empty. Code that wants to show the picture early can rely on
    // this order, but must not look up actions yet.
    ReadPanelBlob(blob, read, [&] {
        pictureReadBeforeTree = read.TreePanelPro->Items()->Count() == 0 &&
                                !SubObject<TPicture>(read.Image, QStringLiteral("Picture"))->IsEmpty();
    });
    EXPECT_TRUE(pictureReadBeforeTree);
    // Writing the copy again compares everything that is stored, including properties that the
    // single checks below do not name.
    EXPECT_EQ(WritePanelBlob(read), blob);

    // The items are the panel's own components; the picture and the tree are not among them.
    QStringList names;
    for (int i = 0; i < read.PanelPP->ComponentCount(); ++i)
        names << read.PanelPP->Components(i)->Name();
    EXPECT_EQ(names, (QStringList{"DTBevel0", "DTBevel1", "DTLabel0", "DTButton0", "DTImage0", "DTShape0"}));
    EXPECT_EQ(PanelTransparency(read.PanelPP), 120);
    EXPECT_TRUE(PanelSeeThroughOn(read.Image));
    EXPECT_EQ(PanelSeeThroughColor(read.Image), 0xFFFFFF);
    EXPECT_EQ(PanelSeeThroughThreshold(read.Image), 30);
    EXPECT_EQ(SubObject<TPicture>(read.Image, QStringLiteral("Picture"))->Image().pixel(0, 0), qRgb(10, 20, 30));

    const QList<TControl*> areas = FunctionAreas(read.PanelPP);
    // The list holds the bevels only, in creation order. The size is asserted because the next
    // lines index into it.
    ASSERT_EQ(areas.size(), 2);
    EXPECT_TRUE(FunctionAreaIsSpacer(areas[0]));
    EXPECT_TRUE(FunctionAreaUsable(areas[0]));
    // This hint is worded differently from the one MarkFunctionAreaUsable writes, so an area's
    // state does not hang on that one text.
    EXPECT_FALSE(FunctionAreaUsable(areas[1]));
    EXPECT_EQ(dynamic_cast<TControl*>(read.PanelPP->Components(2))->Caption(), QStringLiteral("标签"));

    const auto op = PanelActionOf(read.TreePanelPro, QStringLiteral("DTBevel0"));
    ASSERT_TRUE(op.has_value());
    // The values are the code 0, node 12, kind 2 for a report and the object's name, all kept as
    // text.
    EXPECT_EQ(op->Values, (QStringList{"0", "12", "2", "月报"}));
    EXPECT_EQ(PanelActionOf(read.TreePanelPro, QStringLiteral("DTShape0"))->Values, (QStringList{"4", "MenuExit"}));

    // Reading again over a cleared panel gives the same panel.
    ClearPanelItems(read);
    EXPECT_EQ(read.PanelPP->ComponentCount(), 0);
    EXPECT_EQ(read.TreePanelPro->Items()->Count(), 0);
    // The callback may be left out.
    ReadPanelBlob(blob, read);
    EXPECT_EQ(WritePanelBlob(read), blob);
}

TEST(PanelBlob, DamagedBlobsFailAndKeepWhatWasRead)
{
    SamplePanel sample;
    const QByteArray blob = WritePanelBlob(sample.parts);
    // ReadDesignRecord moves pos past the record it returns, so the two saved positions are the
    // ends of the panel record and of the picture record. The damaged blobs are cut at or near
    // these points.
    qsizetype pos = 0;
    const QByteArray first = ReadDesignRecord(blob, pos);
    const qsizetype afterFirst = pos;
    const QByteArray second = ReadDesignRecord(blob, pos);
    const qsizetype afterSecond = pos;

    struct Case {
        const char* name;
        // The last blob puts a false length in front of the picture data; in either byte order it
        // is at least 65535, far more than what follows. Its size 4 is passed explicitly because
        // the bytes contain zeros, and a plain C string would end after the first two.
        QByteArray blob;
        int itemsKept;
    } cases[] = {
        {"empty", QByteArray(), 0},
        {"ends after the panel", blob.left(afterFirst), 6},
        {"ends inside the tree", blob.left(afterSecond + 6), 6},
        {"length runs past the end", blob.left(afterFirst) + QByteArray("\xff\xff\x00\x00", 4) + second, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
        PanelParts read = CreatePanelParts(root.get());
        EXPECT_THROW(ReadPanelBlob(c.blob, read), Exception);
        // A failed read is not rolled back: once the panel record is in, its six items stay
        // although the call throws. A caller that wants an empty panel after a failure has to
        // clear it.
        EXPECT_EQ(read.PanelPP->ComponentCount(), c.itemsKept);
    }
    (void)first;
}

// The index a panel window looks its items' actions up in answers as the
// tree itself does: exact names, the first of two entries for one item.
TEST(PanelActions, TheIndexFindsWhatTheTreeFinds)
{
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
    // The PanelParts object is gone after this statement. The tree pointer stays good because the
    // tree belongs to the component tree under root, which lives to the end of the test.
    TTreeView* tree = CreatePanelParts(root.get()).TreePanelPro;
    SetPanelAction(tree, PanelAction::WithArgument(QStringLiteral("A"), PanelActionCode::Panel, QStringLiteral("P1")));
    SetPanelAction(tree, PanelAction::Operate(QStringLiteral("B"), 7, PanelObjectKind::Grid));
    // SetPanelAction would replace the entry for B, so the duplicate is added to the tree
    // directly. Its only value is "2", which makes it easy to tell from the first entry.
    TTreeNode* dup = tree->Items()->Add(nullptr, QStringLiteral("B"));
    tree->Items()->AddChild(dup, QStringLiteral("2"));

    const PanelActionIndex index(tree);
    // Two names that exist, one in the wrong case, one unknown and a null string: the index has to
    // agree with the tree on misses as well as on hits.
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("C"),
                               QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(index.Find(name), FindPanelActionNode(tree, name));
        EXPECT_EQ(index.Has(name), HasPanelAction(tree, name));
        const auto fromIndex = index.ActionOf(name);
        const auto fromTree = PanelActionOf(tree, name);
        // This is asserted because the values of both sides are read next, and an empty optional
        // must not be dereferenced.
        ASSERT_EQ(fromIndex.has_value(), fromTree.has_value());
        if (fromIndex) {
            EXPECT_EQ(fromIndex->Values, fromTree->Values);
        }
    }
    // The comparisons above would also pass if both sides picked the wrong entry. The fixed values
    // show that the first one wins; the duplicate would give just "2".
    EXPECT_EQ(index.ActionOf(QStringLiteral("B"))->Values, (QStringList{"0", "7", "0"}));
}

TEST(PanelActions, BindingReplacesAndRemovingTakesEveryEntry)
{
    std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TPanel"), nullptr));
    PanelParts parts = CreatePanelParts(root.get());
    TTreeView* tree = parts.TreePanelPro;

    SetPanelAction(tree, PanelAction::WithArgument(QStringLiteral("A"), PanelActionCode::Panel, QStringLiteral("P1")));
    SetPanelAction(tree, PanelAction::Operate(QStringLiteral("B"), 7, PanelObjectKind::Grid));
    // The second binding for A replaces the whole entry, so the tree still has two top nodes and
    // nothing of "2", "P1" remains.
    SetPanelAction(tree, PanelAction::WithArgument(QStringLiteral("A"), PanelActionCode::Menu, QStringLiteral("M")));
    ASSERT_EQ(tree->Items()->TopCount(), 2);
    EXPECT_EQ(PanelActionOf(tree, QStringLiteral("A"))->Values, (QStringList{"4", "M"}));
    EXPECT_EQ(PanelActionOf(tree, QStringLiteral("B"))->Values, (QStringList{"0", "7", "0"}));
    // Keys are compared exactly.
    EXPECT_FALSE(HasPanelAction(tree, QStringLiteral("a")));

    // An older tree may hold two entries for one item: both go.
    TTreeNode* dup = tree->Items()->Add(nullptr, QStringLiteral("B"));
    tree->Items()->AddChild(dup, QStringLiteral("2"));
    EXPECT_TRUE(RemovePanelAction(tree, QStringLiteral("B")));
    EXPECT_FALSE(HasPanelAction(tree, QStringLiteral("B")));
    // The result tells whether something was removed, so a second call for the same item returns
    // false.
    EXPECT_FALSE(RemovePanelAction(tree, QStringLiteral("B")));
    ASSERT_EQ(PanelActions(tree).size(), 1);

    // Code gives -1 when the first value is absent or no number, and blanks around a number are
    // ignored. It does not check the range: 9 comes back as 9, and it is left to the code running
    // the action to ignore values it does not know.
    const struct {
        QStringList values;
        int code;
    } codes[] = {{{}, -1}, {{"x"}, -1}, {{" 3 "}, 3}, {{"9", "a"}, 9}};
    for (const auto& c : codes) {
        PanelAction a;
        a.Values = c.values;
        EXPECT_EQ(a.Code(), c.code) << c.values.join(',').toStdString();
    }
}

class PanelTable : public LibraryTest {};

// Each test of the suite runs once per engine, so statements that only one of them understands
// must be guarded by GetParam.
INSTANTIATE_TEST_SUITE_P(Backends, PanelTable, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

TEST_P(PanelTable, RowsKeepTheBlobAndOneStartPanel)
{
    // Rows from an earlier table would upset the counts at the end, so the test starts from a new
    // one.
    if (HasPanelPPTable(&library()))
        DropPanelPPTable(&library());
    CreatePanelPPTable(&library());
    EXPECT_TRUE(HasPanelPPTable(&library()));

    TADOTable panels;
    panels.setConnection(&library());
    panels.setTableName(QStringLiteral("PanelPP"));
    panels.Open();
    for (const char* name : {"首页", "第二页", "第三页"}) {
        panels.Append();
        panels.FieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
        panels.Post();
    }
    // The test never sets AutoID, so the rows are read again to get the values the table gave
    // them.
    panels.Close();
    panels.Open();
    ASSERT_TRUE(LocatePanelByName(&panels, QStringLiteral("第二页")));
    PanelRow row = CurrentPanelRow(&panels);
    EXPECT_FALSE(row.HasPro);
    // A row that never had a panel stored returns a null array, not just an empty one, and HasPro
    // is false.
    EXPECT_TRUE(CurrentPanelBlob(&panels).isNull());
    EXPECT_TRUE(row.Main.isEmpty());

    SamplePanel sample;
    const QByteArray blob = WritePanelBlob(sample.parts);
    // The blob goes into the current row, so this has to come before the table is moved to another
    // panel.
    StorePanelBlob(&panels, blob);
    // The start mark goes to the second panel, to the first and back again. Each call must take it
    // from the previous holder, or the count below would exceed one.
    SetStartPanelRow(&library(), row.AutoID);
    ASSERT_TRUE(LocatePanelByName(&panels, QStringLiteral("首页")));
    SetStartPanelRow(&library(), CurrentPanelRow(&panels).AutoID);
    SetStartPanelRow(&library(), row.AutoID);
    // RAISE is SQLite syntax, so this part runs on that engine only. The trigger refuses just the
    // update that sets the new mark; clearing the old one still passes, and must be undone when
    // the second write fails.
    if (GetParam() == LibraryBackend::SQLite) {
        // A refused second write leaves the old start panel, not none.
        library().Execute(QStringLiteral("CREATE TRIGGER NoNewMain BEFORE UPDATE ON PanelPP "
                                         "WHEN NEW.Main='是' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ASSERT_TRUE(LocatePanelByName(&panels, QStringLiteral("第三页")));
        EXPECT_ANY_THROW(SetStartPanelRow(&library(), CurrentPanelRow(&panels).AutoID));
        library().Execute(QStringLiteral("DROP TRIGGER NoNewMain"));
    }

    // Opening the table again makes the checks below use the stored rows, not values held since
    // before the updates.
    panels.Close();
    panels.Open();
    // The start of a name is not enough; the whole name has to match.
    EXPECT_FALSE(LocatePanelByName(&panels, QStringLiteral("第二")));
    ASSERT_TRUE(LocatePanelByName(&panels, QStringLiteral("第二页")));
    EXPECT_EQ(CurrentPanelBlob(&panels), blob);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [PanelPP] WHERE [Main]='是'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT [Name] FROM [PanelPP] WHERE [Main]='是'")).toString(), QStringLiteral("第二页"));
    // Three rows less one start panel leave two. The mark was empty at first, so setting a start
    // panel also writes 否 into rows that never held it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM [PanelPP] WHERE [Main]='否'")).toInt(), 2);
    // The table is closed before the drop, because an open reader can keep an engine from dropping
    // it.
    panels.Close();

    DropPanelPPTable(&library());
    EXPECT_FALSE(HasPanelPPTable(&library()));
}
