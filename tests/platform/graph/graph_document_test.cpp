// The graph document: its own file format (every property survives, damaged
// or foreign files are refused without harm), merging, deleting, aligning
// and resizing, and the link geometry the editor's commands use.
#include "platform/graph/graph_render.h"
#include "platform/graph/simple_graph.h"

#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Works only while the first object is a node, since AsNode gives null for a link.
TGraphNode* n0(TSimpleGraphDoc& doc) { return doc.Objects(0)->AsNode(); }

// Encodes a small green picture in memory. The buffer writes straight into the byte array, so the
// bytes are complete once save returns.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A chart using every shape and most properties.
void fill(TSimpleGraphDoc& doc)
{
    // Properties are derived from the index, so neighbouring boxes differ and a value read back
    // into the wrong object shows. Box 4, for example, lies at (490, 24) and is 100 by 44.
    const QStringList classes = RegisteredNodeClasses();
    for (int i = 0; i < classes.size(); ++i) {
        TGraphNode* n = doc.InsertNode(QRect(10 + 120 * i, 20 + i, 100, 40 + i), classes[i]);
        n->Text = QStringLiteral("节点%1\n第二行").arg(i);
        n->Hint = QStringLiteral("GOODS\n*ORDERS");
        // The remainders keep the casts below the divisor: pen styles stay in 0 to 6, brush styles
        // in 0 to 7, alignments and layouts in 0 to 2.
        n->Pen = {TPenStyle(i % 7), i + 1, QColor(10 * i, 20, 30)};
        n->Brush = {TBrushStyle(i % 8), QColor(200, 10 * i, 40)};
        n->Alignment = TAlignment(i % 3);
        n->Layout = TTextLayout(i % 3);
        n->Margin = i;
        n->Font.setFamily(QStringLiteral("宋体"));
        n->Font.setPointSize(9 + i);
        n->Font.setBold(i % 2);
        n->FontColor = QColor(Qt::blue);
        // Optional flags alternate from box to box, so both set and cleared bits have to survive.
        n->NodeOptions = gnoMovable | (i % 2 ? unsigned(gnoShowBackground) : 0u);
        n->Options = goSelectable | (i % 2 ? unsigned(goLinkable) : 0u);
        // Negative and larger margins are mixed to catch a lost sign: box 3 gets {3, -3, 6, 97}.
        n->BackgroundMargins = {i, -i, 2 * i, 100 - i};
        n->Tag = i;
        n->Data = 1000 + i;
        // Box 3 alone is hidden, so the file must carry invisible objects too.
        n->Visible = i != 3;
    }
    // Only the first box has a picture; the others check that an empty background stays empty.
    n0(doc)->Background = pngBytes();
    TGraphLink* l = doc.InsertLink(n0(doc), doc.Objects(1)->AsNode());
    l->Text = QStringLiteral("2");
    // The lone carriage return must come back as it is, not turned into a line feed.
    l->Hint = QStringLiteral("INSERT INTO B (x) SELECT x FROM A\rINSERT INTO B (x) SELECT x FROM A");
    l->Pen = {psDashDot, 2, Qt::red};
    l->Brush.Color = Qt::darkGreen;
    l->BeginStyle = lsDiamond;
    l->BeginSize = 8;
    l->EndStyle = lsCircle;
    l->EndSize = 3;
    l->TextPosition = 30;
    l->TextSpacing = -5;
    l->LinkOptions = gloFixedBreakPoints | gloFixedAnchorEndPoint;
    // Inserted between the two ends, giving three points, with fractions that whole-number storage
    // would lose. UpdateEnds follows because the list was changed directly and the ends depend on
    // the neighbouring point.
    l->Points.insert(1, QPointF(80.5, 300.25));
    l->UpdateEnds();
    // A link made from points alone has no box at either end, which covers the null Source and
    // Target.
    TGraphLink* line = doc.InsertLink(QPolygonF({QPointF(0, 500), QPointF(50, 520), QPointF(90, 560)}));
    line->Text = QStringLiteral("自由线");
}

// Compares the objects pairwise by position, so their order counts as well. A differing count
// returns from this helper at once, which keeps the loop from indexing past the shorter document.
void expectSame(TSimpleGraphDoc& a, TSimpleGraphDoc& b)
{
    ASSERT_EQ(a.ObjectCount(), b.ObjectCount());
    for (int i = 0; i < a.ObjectCount(); ++i) {
        TGraphObject* x = a.Objects(i);
        TGraphObject* y = b.Objects(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(x->ClassName(), y->ClassName());
        EXPECT_EQ(x->Text, y->Text);
        EXPECT_EQ(x->Hint, y->Hint);
        EXPECT_EQ(x->Pen, y->Pen);
        EXPECT_EQ(x->Brush, y->Brush);
        EXPECT_EQ(x->Font.family(), y->Font.family());
        EXPECT_EQ(x->Font.pointSize(), y->Font.pointSize());
        EXPECT_EQ(x->Font.bold(), y->Font.bold());
        EXPECT_EQ(x->FontColor, y->FontColor);
        EXPECT_EQ(x->Options, y->Options);
        EXPECT_EQ(x->Visible, y->Visible);
        EXPECT_EQ(x->Tag, y->Tag);
        EXPECT_EQ(x->Data, y->Data);
        if (TGraphNode* n = x->AsNode()) {
            TGraphNode* m = y->AsNode();
            EXPECT_EQ(n->BoundsRect(), m->BoundsRect());
            EXPECT_EQ(n->Alignment, m->Alignment);
            EXPECT_EQ(n->Layout, m->Layout);
            EXPECT_EQ(n->Margin, m->Margin);
            EXPECT_EQ(n->Background, m->Background);
            EXPECT_EQ(n->BackgroundMargins, m->BackgroundMargins);
            EXPECT_EQ(n->NodeOptions, m->NodeOptions);
        } else {
            TGraphLink* l = x->AsLink();
            TGraphLink* k = y->AsLink();
            // The two documents own different boxes, so pointers cannot be compared. The text
            // stands in for the box, which works because fill gives each box its own text; a
            // missing end counts as an empty one.
            EXPECT_EQ(l->Source() ? l->Source()->Text : QString(), k->Source() ? k->Source()->Text : QString());
            EXPECT_EQ(l->Target() ? l->Target()->Text : QString(), k->Target() ? k->Target()->Text : QString());
            EXPECT_EQ(l->Points, k->Points);
            EXPECT_EQ(l->BeginStyle, k->BeginStyle);
            EXPECT_EQ(l->BeginSize, k->BeginSize);
            EXPECT_EQ(l->EndStyle, k->EndStyle);
            EXPECT_EQ(l->EndSize, k->EndSize);
            EXPECT_EQ(l->TextPosition, k->TextPosition);
            EXPECT_EQ(l->TextSpacing, k->TextSpacing);
            EXPECT_EQ(l->LinkOptions, k->LinkOptions);
        }
    }
}

TEST(GraphFile, EveryObjectShapeAndStyleSurvivesSavingAndOpening)
{
    QTemporaryDir dir;
    TSimpleGraphDoc doc;
    fill(doc);
    // The same chart goes through both file endings and must read back equal from each.
    for (const char* name : {"chart.sid", "chart.sgp"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        doc.SaveToFile(file);
        TSimpleGraphDoc read;
        read.LoadFromFile(file);
        expectSame(doc, read);
        // A document just read from a file reports itself as modified; code that wants it
        // unmodified has to reset the flag itself.
        EXPECT_TRUE(read.Modified());
    }
    // Saving again replaces the file.
    doc.Objects(0)->Text = QStringLiteral("改");
    doc.SaveToFile(dir.filePath(QStringLiteral("chart.sid")));
    TSimpleGraphDoc again;
    again.LoadFromFile(dir.filePath(QStringLiteral("chart.sid")));
    EXPECT_EQ(again.Objects(0)->Text, QStringLiteral("改"));
    // Still two files after three saves: saving over a file leaves no temporary or backup copy
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(GraphFile, ForeignOrDamagedStreamsAreRefusedAndTheChartStays)
{
    TSimpleGraphDoc doc;
    fill(doc);
    // Each damaged stream is a copy of this good one with a single change, so a refusal can be
    // traced to that change.
    const QByteArray good = doc.SaveToStream();
    // The offsets 10 to 12, 14 and 8 used below are positions in the layout SaveToStream writes.
    // If that layout changes they must move with it, or the tests damage other bytes than they
    // mean to.
    QByteArray hugeCount = good;
    hugeCount[10] = char(0xFF), hugeCount[11] = char(0xFF), hugeCount[12] = char(0xFF);
    QByteArray badClassByte = good;
    badClassByte[14] = 7;
    QByteArray badVersion = good;
    badVersion[8] = 9;
    // Besides the patched copies there are an empty stream, foreign bytes, one that lacks just its
    // last byte and one cut off after 40 bytes.
    const QList<QByteArray> streams{QByteArray(),
                                    QByteArrayLiteral("TPF0garbage"),
                                    good.left(good.size() - 1),
                                    good.left(40),
                                    hugeCount,
                                    badClassByte,
                                    badVersion};
    for (const QByteArray& bytes : streams) {
        // A new target for each stream, with the modified flag cleared after the insert, so a flag
        // found set later could only come from the refused read.
        TSimpleGraphDoc target;
        target.InsertNode(QRect(0, 0, 10, 10))->Text = QStringLiteral("kept");
        target.SetModified(false);
        EXPECT_THROW(target.LoadFromStream(bytes), EReadError) << bytes.size();
        // Merging runs on the same target after the failed load; the checks below therefore hold
        // for both refusals together.
        EXPECT_THROW(target.MergeFromStream(bytes, QPointF(5, 5)), EReadError);
        ASSERT_EQ(target.ObjectCount(), 1);
        EXPECT_EQ(target.Objects(0)->Text, QStringLiteral("kept"));
        EXPECT_FALSE(target.Modified());
    }
    // A file that cannot be opened raises a different exception from one whose content is refused.
    EXPECT_THROW(doc.LoadFromFile(QStringLiteral("/nonexistent/chart.sid")), EInOutError);
}

TEST(GraphDocument, MergedObjectsKeepTheirLinksMovedAndSelected)
{
    TSimpleGraphDoc source;
    TGraphNode* a = source.InsertNode(QRect(0, 0, 50, 20));
    TGraphNode* b = source.InsertNode(QRect(200, 0, 50, 20));
    a->Text = QStringLiteral("A");
    b->Text = QStringLiteral("B");
    source.InsertLink(a, b);
    TSimpleGraphDoc target;
    TGraphNode* old = target.InsertNode(QRect(0, 0, 30, 30));
    // Merging appends: the box already there keeps index 0, and A, B and their link follow as 1, 2
    // and 3. The offset takes A from (0, 0) to (0, 100).
    target.MergeFromStream(source.SaveToStream(), QPointF(0, 100));
    ASSERT_EQ(target.ObjectCount(), 4);
    // The merge leaves only the newcomers selected, so they can be moved together straight away.
    EXPECT_FALSE(old->Selected());
    TGraphNode* ma = target.Objects(1)->AsNode();
    TGraphLink* ml = target.Objects(3)->AsLink();
    EXPECT_EQ(ma->BoundsRect(), QRectF(0, 100, 50, 20));
    EXPECT_TRUE(ma->Selected());
    // The link's ends must be the merged boxes in this document, not those of the source.
    EXPECT_EQ(ml->Source(), ma);
    EXPECT_EQ(ml->Target(), target.Objects(2));
    // A copy of only the selected objects: a link keeps an end only to a
    // copied node.
    target.ClearSelection();
    ml->SetSelected(true);
    ma->SetSelected(true);
    TSimpleGraphDoc pasted;
    // With true, only the selected objects are written. B is not among them, so the copied link
    // keeps its source and gets a null target.
    pasted.MergeFromStream(target.SaveToStream(true), QPointF());
    ASSERT_EQ(pasted.ObjectCount(), 2);
    EXPECT_EQ(pasted.Objects(1)->AsLink()->Source(), pasted.Objects(0));
    EXPECT_EQ(pasted.Objects(1)->AsLink()->Target(), nullptr);
}

TEST(GraphDocument, DeletingANodeTakesItsLinksAndARefusalStopsTheWalk)
{
    TSimpleGraphDoc doc;
    TGraphNode* a = doc.InsertNode(QRect(0, 0, 10, 10));
    TGraphNode* b = doc.InsertNode(QRect(50, 0, 10, 10));
    TGraphNode* c = doc.InsertNode(QRect(100, 0, 10, 10));
    doc.InsertLink(a, b);
    doc.InsertLink(b, c);
    // Three boxes and two links make five objects; b takes both links with it, which leaves a and
    // c.
    EXPECT_TRUE(b->Delete());
    EXPECT_EQ(doc.ObjectCount(), 2);
    EXPECT_EQ(doc.ObjectsCount(false, true), 0);
    // The second of three is refused: the walk stops there.
    TGraphNode* d = doc.InsertNode(QRect(150, 0, 10, 10));
    // Answers yes, then no: a is removed, c is refused and d is never asked, so the counter stops
    // at 2.
    int asked = 0;
    doc.CanRemoveObject = [&](TGraphObject*) { return ++asked != 2; };
    for (TGraphNode* n : {a, c, d})
        n->SetSelected(true);
    // The false that Delete returns for c ends the walk. The list also shrinks while it is walked:
    // once a is gone, c must still be visited and not skipped.
    doc.ForEachObject([](TGraphObject* o) { return o->Delete(); }, true);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(doc.ObjectCount(), 2);
    EXPECT_EQ(doc.Objects(0), c);
    EXPECT_EQ(doc.Objects(1), d);
}

// align chooses between AlignSelection and ResizeSelection, which read the two numbers
// differently; 0 leaves that direction alone. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct ArrangeCase {
    const char* name;
    bool align;
    int horizontal, vertical;
    QList<QRect> expected;
};

class Arrange : public testing::TestWithParam<ArrangeCase> {};

TEST_P(Arrange, MovesOrSizesTheSelectedBoxesByTheFirst)
{
    TSimpleGraphDoc doc;
    const QList<QRect> start{QRect(10, 10, 40, 20), QRect(100, 50, 80, 10), QRect(300, 200, 20, 40)};
    for (const QRect& r : start)
        doc.InsertNode(r)->SetSelected(true);
    // Lies outside the selection and must come through every case untouched.
    TGraphNode* unselected = doc.InsertNode(QRect(0, 0, 5, 5));
    if (GetParam().align)
        doc.AlignSelection(GetParam().horizontal, GetParam().vertical);
    else
        doc.ResizeSelection(GetParam().horizontal, GetParam().vertical);
    // The expected rectangles stand in the order of insertion, because arranging does not reorder
    // the objects.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.Objects(i)->BoundsRect().toRect(), GetParam().expected[i]) << i;
    EXPECT_EQ(unselected->BoundsRect(), QRectF(0, 0, 5, 5));
}

// Centres: the first box's centre is x 30, so a width of 80 starts at -10; its bottom is 30, so a
// height of 10 starts at 20. Right sides: 50 - 80 = -30. Equal spacing keeps the outer boxes: the
// span from 10 to 320 less 140 of widths leaves 170, two gaps of 85, and the middle box starts at
// 10 + 40 + 85 = 135. Downwards the gap is 80, giving 110. Resizing takes the smallest width, 20,
// and the largest height, 40.
INSTANTIATE_TEST_SUITE_P(
    Selections, Arrange,
    testing::Values(
        ArrangeCase{"LeftSidesAndTops", true, 1, 1, {QRect(10, 10, 40, 20), QRect(10, 10, 80, 10), QRect(10, 10, 20, 40)}},
        ArrangeCase{"CentresAndBottoms", true, 2, 3, {QRect(10, 10, 40, 20), QRect(-10, 20, 80, 10), QRect(20, -10, 20, 40)}},
        ArrangeCase{"RightSides", true, 3, 0, {QRect(10, 10, 40, 20), QRect(-30, 50, 80, 10), QRect(30, 200, 20, 40)}},
        ArrangeCase{"SpaceEqually", true, 4, 4, {QRect(10, 10, 40, 20), QRect(135, 110, 80, 10), QRect(300, 200, 20, 40)}},
        ArrangeCase{"ShrinkWidthGrowHeight", false, 1, 2, {QRect(10, 10, 20, 40), QRect(100, 50, 20, 40), QRect(300, 200, 20, 40)}},
        ArrangeCase{"NoChange", false, 0, 0, {QRect(10, 10, 40, 20), QRect(100, 50, 80, 10), QRect(300, 200, 20, 40)}}),
    [](const testing::TestParamInfo<ArrangeCase>& info) { return info.param.name; });

TEST(GraphLink, BreakPointsAreAddedRemovedAndTransformedAroundTheirCentre)
{
    TSimpleGraphDoc doc;
    TGraphNode* a = doc.InsertNode(QRect(0, 0, 20, 20));
    TGraphNode* b = doc.InsertNode(QRect(200, 0, 20, 20));
    TGraphLink* l = doc.InsertLink(a, b);
    // The ends sit on the boxes' borders.
    EXPECT_EQ(l->Points.first(), QPointF(20, 10));
    EXPECT_EQ(l->Points.last(), QPointF(200, 10));
    // A straight link between two boxes has nothing of its own to move; it becomes movable once it
    // has a break point.
    EXPECT_FALSE(l->CanMove());
    // A break point is taken only close to the line, which runs at y 10 here: 30 away is refused,
    // 1 away is accepted.
    EXPECT_FALSE(l->AddBreakPoint(QPointF(100, 40)));
    ASSERT_TRUE(l->AddBreakPoint(QPointF(110, 11)));
    EXPECT_EQ(l->PointCount(), 3);
    EXPECT_TRUE(l->CanMove());
    // The first and last points belong to the ends and cannot be removed.
    EXPECT_FALSE(l->CanRemovePoint(0));
    EXPECT_TRUE(l->CanRemovePoint(1));
    // Points is written directly, so UpdateEnds must then put the ends where the bent line meets
    // the boxes.
    l->Points[1] = QPointF(110, 100);
    l->UpdateEnds();
    // Around the centre of the three points; only the break point moves.
    QPointF centre = (l->Points[0] + l->Points[1] + l->Points[2]) / 3.0;
    l->Scale(1.25);
    // The boxes lie symmetrically about x 110, so the centre has that x as well and scaling
    // changes only y.
    EXPECT_NEAR(l->Points[1].x(), 110, 1e-6);
    EXPECT_NEAR(l->Points[1].y(), centre.y() + (100 - centre.y()) * 1.25, 1e-6);
    // Taken again because scaling moved the break point, and with it the mean of the three points.
    centre = (l->Points[0] + l->Points[1] + l->Points[2]) / 3.0;
    const QPointF before = l->Points[1] - centre;
    l->Rotate(M_PI / 2);
    const QPointF after = l->Points[1] - centre;
    // A quarter turn maps an offset (x, y) to (-y, x).
    EXPECT_NEAR(after.x(), -before.y(), 1e-6);
    EXPECT_NEAR(after.y(), before.x(), 1e-6);
    l->Reverse();
    EXPECT_EQ(l->Source(), b);
    EXPECT_EQ(l->Target(), a);
    // Reversing also updates the boxes' own lists: the link now enters a and leaves b.
    EXPECT_EQ(a->LinkInputCount(), 1);
    EXPECT_EQ(b->LinkOutputs(0), l);
    // The flag blocks removal of the break point; once it is cleared the same call succeeds and
    // the two ends remain.
    l->LinkOptions = gloFixedBreakPoints;
    EXPECT_FALSE(l->RemovePoint(1));
    l->LinkOptions = 0;
    EXPECT_TRUE(l->RemovePoint(1));
    EXPECT_EQ(l->PointCount(), 2);
    // Moving a box keeps the link's ends on it.
    b->SetBounds(0, 200, 20, 20);
    // After Reverse the link starts at b. Box b now lies straight below a, so the line leaves
    // through the middle of its top side, (10, 200).
    EXPECT_EQ(l->Points.first(), QPointF(10, 200));
}

TEST(GraphShapes, NamesAndOutlinesOfTheSevenClasses)
{
    QStringList names;
    // The order in which the classes are registered is checked along with their names.
    for (const QString& c : RegisteredNodeClasses())
        names << NodeClassDisplayName(c);
    EXPECT_EQ(names, QStringList({"Rectangular", "Round Rectangular", "Elliptic", "Triangular", "Rhomboidal",
                                  "Pentagonal", "Hexagonal"}));
    // A node outside any document is enough for the outline checks.
    TGraphNode n;
    n.SetBounds(0, 0, 100, 100);
    n.NodeClass = QStringLiteral("TRhomboidalNode");
    // The rhombus touches the middles of the box's sides, so (5, 5) lies inside the bounds but
    // outside the outline.
    EXPECT_FALSE(n.ContainsPoint(QPointF(5, 5)));
    EXPECT_TRUE(n.ContainsPoint(QPointF(50, 50)));
    // The border point lies on the line from the centre to the given point: towards the right it
    // is the rhombus's right corner.
    EXPECT_EQ(n.BorderPoint(QPointF(500, 50)), QPointF(100, 50));
    n.NodeClass = QStringLiteral("TTriangularNode");
    // The triangle stands on its base, so straight down from the centre the line leaves at the
    // bottom edge.
    EXPECT_EQ(n.BorderPoint(QPointF(50, 500)), QPointF(50, 100));
}

TEST(GraphPictures, BitmapsScalablePicturesAndPrintingShowTheChart)
{
    QTemporaryDir dir;
    TSimpleGraphDoc doc;
    fill(doc);
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    const QString bmp = dir.filePath(QStringLiteral("chart.bmp"));
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    // The same call writes both picture formats; the file's ending decides which.
    SaveGraphAsBitmap(doc, png);
    SaveGraphAsBitmap(doc, bmp);
    SaveGraphAsMetafile(doc, svg);
    for (const auto& [file, format] : {std::pair{png, QByteArray("png")}, std::pair{bmp, QByteArray("bmp")}}) {
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), format);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), int(doc.GraphBounds().width()));
        // Something is drawn on the white ground.
        int drawn = 0;
        // Looks at every second pixel of every second row, which is enough to tell a drawn chart
        // from an empty page.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(drawn, 100);
    }
    QFile s(svg);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    const QByteArray text = s.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    // The SVG text may hold the characters themselves or numeric references to them; both are
    // accepted.
    EXPECT_TRUE(text.contains("自由线") || text.contains("&#"));
    EXPECT_THROW(SaveGraphAsBitmap(doc, QStringLiteral("/nonexistent/x.png")), EInOutError);

    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    {
        // The inner block ends the painter and then the writer, which completes the PDF before it
        // is opened for reading.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        // Leaves 50 device units free on each side, hence 100 less in width and height.
        PrintGraph(doc, painter, QRectF(50, 50, writer.width() - 100, writer.height() - 100));
    }
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.read(5).startsWith("%PDF"));
    EXPECT_GT(p.size(), 1000);
}

}  // namespace
