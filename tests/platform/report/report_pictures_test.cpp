// The picture printables: pictures of blob fields fitted like the screen's
// picture control, picture files named by a field, and the designer's mark.
#include "report_fixture.h"

#include "platform/errors.h"
#include "platform/report/report_printables.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return bytes;
}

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
        rep.Prepare();
        std::vector<TPageItem> out;
        const QPointF origin(MmToReportPx(10), MmToReportPx(10));
        for (TPageItem it : rep.Pages().pages.at(0).items) {
            it.rect.translate(-origin);
            it.target.translate(-origin);
            out.push_back(it);
        }
        return out;
    }
};

TEST(ReportPictures, BlobPicturesShrinkOrZoomToFitKeepingTheirAspect)
{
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
        EXPECT_EQ(items[0].image.size(), c.picture);
        EXPECT_EQ(items[0].rect, QRectF(0, 0, 105, 105));  // clipped to the object
        EXPECT_NEAR(items[0].target.left(), c.target.left(), 1e-6);
        EXPECT_NEAR(items[0].target.top(), c.target.top(), 1e-6);
        EXPECT_NEAR(items[0].target.width(), c.target.width(), 1e-6);
        EXPECT_NEAR(items[0].target.height(), c.target.height(), 1e-6);
    }
}

TEST(ReportPictures, EmptyOrUnknownBlobsPrintNoPicture)
{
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
        for (const TPageItem& it : items)
            EXPECT_EQ(it.kind, TPageItem::Fill);
    }
}

TEST(ReportPictures, PathPicturesPrintTheFileTheFieldNames)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png(40, 20));
    }
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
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
    // A file that exists but is no picture ends the run with the picture error.
    PictureReport r("TQRDBPathImage", broken, TReportFieldKind::Text);
    EXPECT_THROW(r.rep.Prepare(), Exception);
}

TEST(ReportPictures, TheDesignersMarkIsBitTenOfTheTag)
{
    const struct {
        int tag;
        bool marked;
    } cases[] = {{1024, true}, {1025, true}, {65535, true}, {0, false}, {1023, false}, {2048, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TagHasBit10(c.tag), c.marked) << c.tag;
    EXPECT_THROW(TagHasBit10(65536), ERangeError);
    EXPECT_THROW(TagHasBit10(-1), ERangeError);
}

} // namespace
