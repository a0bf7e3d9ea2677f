// The picture printables: pictures of blob fields fitted like the screen's
// picture control, picture files named by a field, and the designer's mark.
#include "report_fixture.h"
#include "test_support.h"

#include "platform/errors.h"
#include "platform/report/report_printables.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the bytes of a plain red picture as they would stand in a file of the given format. The
// fill is needed because a new QImage has undefined pixels.
QByteArray encoded(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, format);
    return bytes;
}

QByteArray png(int w, int h) { return encoded(w, h, "PNG"); }

// A report of one record with one field F, shown by a 105 x 105 object of the given class at the
// top left of a 120 high detail band. The field's kind can be changed to see how the object treats
// a field that is no blob.
struct PictureReport : TestReport {
    MemorySource* data;
    TControl* object = nullptr;
    PictureReport(const char* cls, const QVariant& value, TReportFieldKind kind = TReportFieldKind::Blob)
    {
        data = source(QStringLiteral("P"), {QStringLiteral("F")}, {kind});
        data->rows = {{value}};
        setDataSet(data);
        TControl* detail = band(TQRBandType::rbDetail, 120);
        object = add(detail, cls, 0, 0, 105, 105);
        setRef(object, data);
        SetPropValue(object, QStringLiteral("DataField"), QStringLiteral("F"));
    }
    // The object's items, in band coordinates.
    std::vector<TPageItem> items()
    {
        // The layout runs here, so a test sets the object's properties between constructing the
        // report and calling this.
        rep.Prepare();
        std::vector<TPageItem> out;
        // The detail is the report's single band, so its corner lies at the page margins, 10 mm
        // from the left and from the top.
        const QPointF origin(MmToReportPx(10), MmToReportPx(10));
        // The loop variable is a copy, so shifting it leaves the report's own page unchanged;
        // at(0) throws if no page was laid out.
        for (TPageItem it : rep.Pages().pages.at(0).items) {
            it.rect.translate(-origin);
            // rect is the area the item may cover and target is where the whole picture goes,
            // possibly beyond that area. Both are in page coordinates and must move together.
            it.target.translate(-origin);
            out.push_back(it);
        }
        return out;
    }
};

TEST(ReportPictures, BlobPicturesShrinkOrZoomToFitKeepingTheirAspect)
{
    // Scaling 1000 x 500 to a width of 105 gives a height of 52.5, expected as 52, and the gap
    // above, 26.5, is expected as 26. An unscaled 20 x 10 picture keeps its halves: (105 - 20) / 2
    // = 42.5 and (105 - 10) / 2 = 47.5.
    const struct {
        const char* what;
        QSize picture;
        bool shrink, zoom, center;
        QRectF target;
    } cases[] = {
        {"a large picture shrinks to the width, centred vertically", {1000, 500}, true, false, true, {0, 26, 105, 52}},
        {"a small picture keeps its size, centred", {20, 10}, true, false, true, {42.5, 47.5, 20, 10}},
        {"without centring it sits at the top left", {20, 10}, true, false, false, {0, 0, 20, 10}},
        {"zooming enlarges a small picture", {20, 10}, false, true, true, {0, 26, 105, 52}},
        {"neither: a large picture at its size, cut at the box", {1000, 500}, false, false, false, {0, 0, 1000, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReport r("TQRDBImageEx", png(c.picture.width(), c.picture.height()));
        SetPropValue(r.object, QStringLiteral("ShrinkToFit"), c.shrink);
        SetPropValue(r.object, QStringLiteral("ZoomToFit"), c.zoom);
        SetPropValue(r.object, QStringLiteral("Center"), c.center);
        const auto items = r.items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].kind, TPageItem::Picture);
        // The item keeps the picture at its own resolution; the scaling shows in target alone.
        EXPECT_EQ(items[0].image.size(), c.picture);
        EXPECT_EQ(items[0].rect, QRectF(0, 0, 105, 105));  // clipped to the object
        // The tolerance absorbs rounding left over from adding the margin in the layout and taking
        // it off again in items().
        EXPECT_NEAR(items[0].target.left(), c.target.left(), 1e-6);
        EXPECT_NEAR(items[0].target.top(), c.target.top(), 1e-6);
        EXPECT_NEAR(items[0].target.width(), c.target.width(), 1e-6);
        EXPECT_NEAR(items[0].target.height(), c.target.height(), 1e-6);
    }
}

TEST(ReportPictures, EmptyOrUnknownBlobsPrintNoPicture)
{
    // Bytes that match no picture format are treated like a null blob, with a fill and no message.
    // A field of another kind gives no item at all, not even the fill.
    const struct {
        const char* what;
        QVariant value;
        TReportFieldKind kind;
        size_t items;  // a fill of the object's colour for an empty blob
    } cases[] = {
        {"null", QVariant(), TReportFieldKind::Blob, 1},
        {"not a picture", QByteArray("not a picture"), TReportFieldKind::Blob, 1},
        {"not a blob field", QStringLiteral("text"), TReportFieldKind::Text, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReport r("TQRDBImageEx", c.value, c.kind);
        const auto items = r.items();
        EXPECT_EQ(items.size(), c.items);
        // Whatever the count turned out to be, no item may be a picture.
        for (const TPageItem& it : items)
            EXPECT_EQ(it.kind, TPageItem::Fill);
    }
}

TEST(ReportPictures, PathPicturesPrintTheFileTheFieldNames)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    {
        // The inner block closes the file at its end, so the bytes are on disk before the report
        // reads them.
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(40, 20));
    }
    // This file exists but holds no picture. It is used after the table of cases, because reading
    // it raises a message that has to be scripted first.
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    // The 40 x 20 picture is centred at (105 - 40) / 2 = 32.5 and (105 - 20) / 2 = 42.5.
    // Stretching gives up the aspect and covers the whole object. A missing file raises no
    // message; with Stretch on it still leaves a fill. The target counts for pictures alone and is
    // left empty elsewhere.
    const struct {
        const char* what;
        QString path;
        bool stretch;
        std::vector<TPageItem::Kind> kinds;
        QRectF target;
    } cases[] = {
        {"a file at its size, centred", picture, false, {TPageItem::Picture}, {32.5, 42.5, 40, 20}},
        {"a file stretched over the object", picture, true, {TPageItem::Picture}, {0, 0, 105, 105}},
        {"a missing file prints nothing", dir.filePath(QStringLiteral("none.png")), false, {}, {}},
        {"a missing file stretched fills the object", dir.filePath(QStringLiteral("none.png")), true, {TPageItem::Fill}, {}},
        {"an empty path", QString(), false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureReport r("TQRDBPathImage", c.path, TReportFieldKind::Text);
        SetPropValue(r.object, QStringLiteral("Stretch"), c.stretch);
        const auto items = r.items();
        // The sizes must agree before the loop, which uses the item's index to read the expected
        // kinds.
        ASSERT_EQ(items.size(), c.kinds.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].kind, c.kinds[i]);
            if (items[i].kind == TPageItem::Picture) {
                EXPECT_NEAR(items[i].target.left(), c.target.left(), 1e-6);
                EXPECT_NEAR(items[i].target.top(), c.target.top(), 1e-6);
                EXPECT_NEAR(items[i].target.width(), c.target.width(), 1e-6);
            }
        }
    }
    // A record naming a file that is no picture is reported, prints an empty
    // area, and the next records print as usual.
    TestReport r;
    // The second field labels the records, so the page shows whether each was printed even where
    // its picture is absent.
    MemorySource* data = r.source(QStringLiteral("P"), {QStringLiteral("F"), QStringLiteral("N")},
                                  {TReportFieldKind::Text, TReportFieldKind::Text});
    data->rows = {{picture, QStringLiteral("first")}, {broken, QStringLiteral("second")}, {picture, QStringLiteral("third")}};
    r.setDataSet(data);
    TControl* detail = r.band(TQRBandType::rbDetail, 120);
    TControl* object = r.add(detail, "TQRDBPathImage", 0, 0, 105, 105);
    r.setRef(object, data);
    SetPropValue(object, QStringLiteral("DataField"), QStringLiteral("F"));
    SetPropValue(r.text(detail, data, QStringLiteral("N"), 200, 0), QStringLiteral("Transparent"), true);
    // The expected message is registered before Prepare, which raises it during the layout and
    // needs the scripted answer at that point.
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("图片文件无法读取"), IDOK, QStringLiteral("Error"));
    ASSERT_NO_THROW(r.rep.Prepare());
    // Three records with one broken file among them give exactly one message.
    EXPECT_EQ(d.asked.size(), 1);
    ASSERT_FALSE(r.rep.Pages().pages.empty());
    const TReportPage& page = r.rep.Pages().pages[0];
    // The broken record keeps its text and its place between the other two, so the failure neither
    // drops the record nor ends the layout.
    EXPECT_EQ(pageTexts(page), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    int pictures = 0;
    for (const TPageItem& it : page.items)
        pictures += it.kind == TPageItem::Picture ? 1 : 0;
    // The first and third records name the same good file, and both print it.
    EXPECT_EQ(pictures, 2);
}

// Records of blob pictures, good and damaged, printed one after the other:
// a damaged picture is reported once per print and leaves an empty area,
// the other printables and the next records print as usual.
TEST(ReportPictures, DamagedBlobPicturesAreReportedAndTheReportGoesOn)
{
    const QByteArray good = png(20, 10);
    // The space after \x34 ends the hex escape; a hex digit in its place would be read as part of
    // the same character.
    const QByteArray unknown = QByteArray("\x12\x34 no known picture");
    // A message is due when the bytes start like a known format but cannot be decoded, as with
    // half a PNG or a bare JPEG header. Bytes of no known format leave a fill silently. A picture
    // built by the custom loader replaces the fill in both situations and also keeps the message
    // away.
    const struct {
        const char* what;
        QByteArray value;
        bool customBuilds;  // the object's custom loader builds a 30 x 15 picture
        bool reported;
        QSize printed;  // the picture printed, empty for a fill only
    } cases[] = {
        {"a good picture", good, false, false, {20, 10}},
        {"a cut-off PNG", good.left(good.size() / 2), false, true, {}},
        {"a JPEG header over rubbish", QByteArray("\xFF\xD8\xFF\xE0 rubbish after the header"), false, true, {}},
        {"an unknown format", unknown, false, false, {}},
        {"an unknown format the custom loader builds", unknown, true, false, {30, 15}},
        {"a cut-off PNG the custom loader makes up for", good.left(good.size() / 2), true, false, {30, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestReport r;
        MemorySource* data = r.source(QStringLiteral("P"), {QStringLiteral("F"), QStringLiteral("N")},
                                      {TReportFieldKind::Blob, TReportFieldKind::Text});
        // The damaged value comes first and a good one second, so the second record shows whether
        // the failure spoils anything after it.
        data->rows = {{c.value, QStringLiteral("first")}, {good, QStringLiteral("second")}};
        r.setDataSet(data);
        TControl* detail = r.band(TQRBandType::rbDetail, 120);
        TControl* object = r.add(detail, "TQRDBImageEx", 0, 0, 105, 105);
        r.setRef(object, data);
        SetPropValue(object, QStringLiteral("DataField"), QStringLiteral("F"));
        // The fills counted below must come from the picture object alone, so the text is made
        // transparent.
        SetPropValue(r.text(detail, data, QStringLiteral("N"), 200, 0), QStringLiteral("Transparent"), true);
        QByteArray seen;
        // The loader captures locals by reference, which holds because it runs inside Prepare,
        // while they are still alive.
        if (c.customBuilds)
            r.rep.SetOnLoadCustomImage(object, [&](std::optional<TLoadedPicture>& b, QIODevice& stream) {
                seen = stream.readAll();
                // The size 30 x 15 differs from the good picture's 20 x 10, so the sizes collected
                // below tell which source each printed picture came from.
                b = TLoadedPicture{QStringLiteral("TPNGGraphic"), png(30, 15)};
            });
        ScriptedDialogs d;
        if (c.reported)
            d.expectMessage(QStringLiteral("No puedo cargar la imagen"), IDOK, QStringLiteral("Error"));
        r.rep.Prepare();
        if (c.reported) {
            // The count is asserted before asked[0] is read, since indexing an empty list would be
            // invalid.
            ASSERT_EQ(d.asked.size(), 1);
            EXPECT_EQ(d.asked[0].text, QStringLiteral("No puedo cargar la imagen"));
            EXPECT_EQ(d.asked[0].flags, unsigned(MB_OK | MB_ICONERROR));
        } else {
            EXPECT_TRUE(d.asked.isEmpty());
        }
        // Each call overwrites seen, so finding the first record's bytes here also shows that the
        // loader was not called afterwards for the good second record.
        if (c.customBuilds) {
            EXPECT_EQ(seen, c.value);  // asked with the field's bytes from their start
        }
        ASSERT_EQ(r.rep.Pages().pages.size(), 1u);
        const TReportPage& page = r.rep.Pages().pages[0];
        EXPECT_EQ(pageTexts(page), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        // The sizes are gathered in page order, so the comparison checks which record printed
        // which picture as well as how many there are.
        std::vector<QSize> pictures;
        int fills = 0;
        for (const TPageItem& it : page.items) {
            if (it.kind == TPageItem::Picture)
                pictures.push_back(it.image.size());
            else if (it.kind == TPageItem::Fill)
                ++fills;
        }
        // The second record's good picture is loaded again and printed.
        std::vector<QSize> expected;
        // A case written with {} holds a default QSize, which is -1 x -1 and counts as empty; just
        // the second record's picture is then expected.
        if (!c.printed.isEmpty())
            expected.push_back(c.printed);
        expected.push_back(QSize(20, 10));
        EXPECT_EQ(pictures, expected);
        // A first record without a picture leaves one fill, and the good second record adds none.
        EXPECT_EQ(fills, c.printed.isEmpty() ? 1 : 0);
    }
}

// When its band grows, a picture-path object on a blob field takes the
// height of the field's bitmap; on a path field it keeps its own height.
TEST(ReportPictures, APathPictureOnABlobFieldGrowsItsBandToTheBitmap)
{
    // Eight bytes stand in front of the bitmap. The case expects a height of 260, the bitmap's
    // own, so the object has to find the bitmap behind them.
    QByteArray record = QByteArray::fromHex("0100000100000000") + encoded(40, 260, "BMP");
    // The band must reach the lower edge of the picture: a 300 high bitmap at top 20 gives 320. On
    // a path field the object's own height counts, 100 + 105 = 205. A null blob or a PNG adds
    // nothing beyond the text's growth, and without a growing text the band stays at 120 even for
    // a 300 high bitmap.
    const struct {
        const char* what;
        QVariant value;
        TReportFieldKind kind;
        bool stretchingText;  // a text of the band grows it
        int top;
        double height;  // 0: the height the growing text gives alone
    } cases[] = {
        {"a bitmap, the band growing", encoded(40, 300, "BMP"), TReportFieldKind::Blob, true, 0, 300},
        {"a bitmap lower in the band", encoded(40, 300, "BMP"), TReportFieldKind::Blob, true, 20, 320},
        {"a graphic-field record", record, TReportFieldKind::Blob, true, 0, 260},
        {"a bitmap, the band not growing", encoded(40, 300, "BMP"), TReportFieldKind::Blob, false, 0, 120},
        {"a null blob", QVariant(), TReportFieldKind::Blob, true, 0, 0},
        {"a PNG is no bitmap", png(40, 300), TReportFieldKind::Blob, true, 0, 0},
        {"a path field keeps the object's height", QStringLiteral("none.png"), TReportFieldKind::Text, true, 100, 205},
    };
    // Each record's band follows the one before: the distance between the
    // records' texts is the band's height.
    auto bandHeight = [](const QVariant& value, TReportFieldKind kind, bool stretching, int top, bool withPicture) {
        TestReport r;
        MemorySource* data = r.source(QStringLiteral("P"), {QStringLiteral("F"), QStringLiteral("N")},
                                      {kind, TReportFieldKind::Text});
        // Ten lines make the text outgrow the 120 high band when AutoStretch is on; a single line
        // leaves the band at its height.
        const QString lines = stretching ? QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj") : QStringLiteral("a");
        // Both records are the same, and the distance from the first text to the second is the
        // height of the first record's band.
        data->rows = {{value, lines}, {value, lines}};
        r.setDataSet(data);
        TControl* detail = r.band(TQRBandType::rbDetail, 120);
        TControl* text = r.text(detail, data, QStringLiteral("N"), 200, 0);
        SetPropValue(text, QStringLiteral("AutoStretch"), stretching);
        if (withPicture) {
            TControl* object = r.add(detail, "TQRDBPathImage", 0, top, 105, 105);
            r.setRef(object, data);
            SetPropValue(object, QStringLiteral("DataField"), QStringLiteral("F"));
        }
        r.rep.Prepare();
        const auto texts = textItems(r.rep.Pages().pages.at(0));
        // Without exactly two texts on the first page there is no distance to measure; -1 matches
        // no expected height, so such a case fails.
        return texts.size() == 2 ? texts[1]->rect.top() - texts[0]->rect.top() : -1.0;
    };
    // The height from the text alone depends on the font, so it is measured once without the
    // picture object and used as the expected value where the table says 0.
    const double grown = bandHeight(QVariant(), TReportFieldKind::Text, true, 0, false);
    ASSERT_GT(grown, 120);  // the text alone grows the band
    // It must also stay under 205, or the path-field case could not tell the object's height from
    // the text's.
    ASSERT_LT(grown, 205);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(bandHeight(c.value, c.kind, c.stretchingText, c.top, true), c.height ? c.height : grown);
    }
}

TEST(ReportPictures, TheDesignersMarkIsBitTenOfTheTag)
{
    // Bit ten has the value 1024. 1025 and 65535 contain it along with other bits, 1023 is bits
    // zero to nine all set, and 2048 is bit eleven alone.
    const struct {
        int tag;
        bool marked;
    } cases[] = {{1024, true}, {1025, true}, {65535, true}, {0, false}, {1023, false}, {2048, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TagHasBit10(c.tag), c.marked) << c.tag;
    // Tags from 0 to 65535 are accepted, as the table's largest value shows; one step beyond
    // either end throws instead of being cut to 16 bits.
    EXPECT_THROW(TagHasBit10(65536), ERangeError);
    EXPECT_THROW(TagHasBit10(-1), ERangeError);
}

} // namespace
