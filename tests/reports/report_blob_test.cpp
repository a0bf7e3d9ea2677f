// The stored report format: byte-exact against blobs assembled by hand.
#include "component_stream_fixture.h"

#include "platform/components/components.h"
#include "platform/report/report_bands.h"
#include "reports/report_blob.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A file that can't be opened gives an empty array, not a failure of its own, so a test that
// compares against a fixture first asserts that it isn't empty.
QByteArray reportFixture(const QString& name)
{
    QFile f(FixturePath(QStringLiteral("report/") + name));
    return f.open(QIODevice::ReadOnly) ? ParseHexFixture(f.readAll()) : QByteArray();
}

// The classes are registered before the first CreateComponent, which finds a class by its name.
// The report is created without an owner, so the unique_ptr alone frees it.
std::unique_ptr<TControl> newReport(const char* cls = "TQuickRep")
{
    RegisterReportClasses();
    return std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), nullptr)));
}

// The parent is also made the owner, so the control can later be found with the parent's
// FindComponent. The cast result is used unchecked: call newReport first, so that the classes are
// registered, and pass only names of control classes.
TControl* addControl(const char* cls, TControl* parent, const char* name)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), parent));
    c->SetName(QString::fromLatin1(name));
    c->SetParent(parent);
    return c;
}

// Walks the fixed band order, not the order in which bands were switched on, and skips absent
// bands. A report with a detail and a title band gives "Title:TitleBand1", then
// "Detail:DetailBand1".
QStringList bandsOf(const TControl* report)
{
    QStringList out;
    for (TQRBandType t : ReportBandOrder())
        if (const TControl* b = ReportBand(report, t))
            out << BandTypeName(t) + QLatin1Char(':') + b->Name();
    return out;
}

// Builds the counts and codes of a blob, four bytes with the lowest first on any host: 20 becomes
// 14 00 00 00, and -1 becomes FF FF FF FF.
QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, reinterpret_cast<uchar*>(b.data()));
    return b;
}

TEST(ReportBlob, WriterEmitsTheReportStreamThenTheBandsInCodeOrder)
{
    const QByteArray expected = reportFixture(QStringLiteral("blob_written.hex"));
    ASSERT_FALSE(expected.isEmpty());
    auto report = newReport();
    report->SetName(QStringLiteral("Rep"));
    report->SetHint(QStringLiteral("after"));
    SetPropValue(report.get(), QStringLiteral("ReportTitle"), QStringLiteral("before"));
    // Placed on the report itself, not in a band, so it has to travel in the report stream; the
    // reading test looks for it there.
    addControl("TQRLabel", report.get(), "QRLabel9");
    // Switched on in another order than the codes: the writer sorts them.
    TControl* detail = SetBandOn(report.get(), TQRBandType::rbDetail);
    detail->SetBounds(0, 0, 0, 20);
    TControl* text = addControl("TQRDBText", detail, "QRDBText1");
    text->SetBounds(5, 2, 65, 17);
    SetPropValue(text, QStringLiteral("DataField"), QStringLiteral("Name"));
    TControl* title = SetBandOn(report.get(), TQRBandType::rbTitle);
    title->SetBounds(0, 0, 0, 1);
    // Compared as spaced hex text, so a mismatch shows the differing bytes in readable form.
    EXPECT_EQ(WriteReportBlob(report.get()).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(ReportBlob, ReadingTheWrittenBlobRestoresItByteForByte)
{
    const QByteArray blob = reportFixture(QStringLiteral("blob_written.hex"));
    auto report = newReport("TQuickReportPrv");
    QString error;
    ASSERT_TRUE(ReadReportBlob(blob, report.get(), &error)) << error.toStdString();
    EXPECT_EQ(report->Name(), QStringLiteral("Rep"));
    EXPECT_EQ(report->Hint(), QStringLiteral("after"));
    EXPECT_EQ(GetPropValue(report.get(), QStringLiteral("ReportTitle")).toString(), QStringLiteral("before"));
    ASSERT_NE(report->FindComponent(QStringLiteral("QRLabel9")), nullptr);
    EXPECT_EQ(dynamic_cast<TControl*>(report->FindComponent(QStringLiteral("QRLabel9")))->Parent(), report.get());
    EXPECT_EQ(bandsOf(report.get()), (QStringList{"Title:TitleBand1", "Detail:DetailBand1"}));
    EXPECT_TRUE(GetPropValue(report.get(), QStringLiteral("Bands.HasDetail")).toBool());
    EXPECT_FALSE(GetPropValue(report.get(), QStringLiteral("Bands.HasSummary")).toBool());
    TControl* detail = ReportBand(report.get(), TQRBandType::rbDetail);
    ASSERT_EQ(detail->ControlCount(), 1);
    EXPECT_EQ(detail->Controls(0)->Owner(), detail);  // the band owns its printables
    EXPECT_EQ(GetPropValue(detail->Controls(0), QStringLiteral("DataField")).toString(), QStringLiteral("Name"));
    // The root class stored ("TQuickRep") is not looked up: it loaded into TQuickReportPrv.
    auto plain = newReport();
    ASSERT_TRUE(ReadReportBlob(blob, plain.get()));
    // Writing the loaded report again also catches differences in properties that the checks above
    // don't name.
    EXPECT_EQ(WriteReportBlob(plain.get()).toHex(' ').toStdString(), blob.toHex(' ').toStdString());
}

TEST(ReportBlob, RecordsInAnyOrderUnknownCodesSkippedLaterRecordWins)
{
    const QByteArray blob = reportFixture(QStringLiteral("blob_read.hex"));
    ASSERT_FALSE(blob.isEmpty());
    auto report = newReport("TQuickReportPrv");
    // The reset supplies a title band before reading. The blob has no title record, so reading
    // must leave that band in place.
    ResetReport(report.get());
    ASSERT_TRUE(ReadReportBlob(blob, report.get()));
    EXPECT_EQ(bandsOf(report.get()),
              (QStringList{"Title:TitleBand1", "Detail:Late", "Summary:SummaryBand1", "PageHeader:PageHeader_1"}));
    // The title band comes from the reset.
    EXPECT_EQ(ReportBand(report.get(), TQRBandType::rbTitle)->Height(), 1);
    // Two records carry the detail code. Height, child count and caption together show that the
    // later one replaced the earlier one whole, without merging their controls.
    TControl* detail = ReportBand(report.get(), TQRBandType::rbDetail);
    EXPECT_EQ(detail->Height(), 50);
    ASSERT_EQ(detail->ControlCount(), 1);
    EXPECT_EQ(detail->Controls(0)->Caption(), QStringLiteral("Second"));
    EXPECT_EQ(report->FindComponent(QStringLiteral("Early")), nullptr);  // the earlier band is gone
    EXPECT_EQ(BandTypeOf(ReportBand(report.get(), TQRBandType::rbPageHeader)), TQRBandType::rbPageHeader);
}

TEST(ReportBlob, AReportStreamAloneKeepsTheResetTitleBand)
{
    // Bytes 0 to 3 hold the count and the next 20 the report stream. Putting int32(20) back in
    // front gives a blob that ends right after the stream, which is valid and has no band records.
    const QByteArray stream = reportFixture(QStringLiteral("blob_read.hex")).mid(4, 20);
    auto report = newReport("TQuickReportPrv");
    ResetReport(report.get());
    ASSERT_TRUE(ReadReportBlob(int32(20) + stream, report.get()));
    EXPECT_EQ(bandsOf(report.get()), QStringList{"Title:TitleBand1"});
    EXPECT_EQ(ReportBand(report.get(), TQRBandType::rbTitle)->Height(), 1);
}

TEST(ReportBlob, DamagedBlobsAreRefusedAndKeepWhatWasRead)
{
    const QByteArray good = reportFixture(QStringLiteral("blob_read.hex"));
    // A well-formed stream whose only fault is the class of its child. Each name follows its
    // length byte, as in 9 and "TQuickRep"; the zeros end the property lists, the child's own
    // children and the root's children. They are added as single chars because a zero inside a
    // literal would end the text.
    const QByteArray unknownClass = [] {
        QByteArray s = QByteArray("TPF0") + char(9) + "TQuickRep" + char(3) + "Rep" + char(0) + char(9) + "TNotThere" +
                       char(1) + "X" + char(0) + char(0) + char(0);
        return int32(qint32(s.size())) + s;
    }();
    // The cuts follow the layout of the fixture: count in bytes 0 to 3, report stream in 4 to 23,
    // then a band record with its byte count in 24 to 27, its code in 28 to 31 and its body from
    // 32. So left(4 + 20 + 6) stops inside the record header, and left(4 + 20 + 8 + 30) stops 30
    // bytes into the body. If the fixture changes, these offsets must change with it.
    const struct {
        const char* what;
        QByteArray blob;
        QStringList bandsAfter;
    } cases[] = {
        {"empty", QByteArray(), {"Title:TitleBand1"}},
        {"shorter than its first count", good.left(10), {"Title:TitleBand1"}},
        {"negative first count", int32(-1) + good.mid(4), {"Title:TitleBand1"}},
        {"band record cut", good.left(4 + 20 + 8 + 30), {"Title:TitleBand1"}},
        {"band header cut", good.left(4 + 20 + 6), {"Title:TitleBand1"}},
        {"band count beyond the end", good.left(24) + int32(5000) + int32(3) + good.mid(32), {"Title:TitleBand1"}},
        {"last record cut after two were read", good.left(good.size() - 3),
         {"Title:TitleBand1", "Detail:Late", "Summary:SummaryBand1"}},
        {"unknown printable class", unknownClass, {"Title:TitleBand1"}},
    };
    // Each case gets a fresh, reset report, so bands read in one case can't show up in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto report = newReport("TQuickReportPrv");
        ResetReport(report.get());
        QString error;
        EXPECT_FALSE(ReadReportBlob(c.blob, report.get(), &error));
        EXPECT_FALSE(error.isEmpty());
        // Refusal doesn't roll back: bands of complete records stay, and the record that was cut
        // adds none.
        EXPECT_EQ(bandsOf(report.get()), c.bandsAfter);
    }
}

// These codes are stored in blobs, so changing one would make existing reports load their bands as
// other types.
TEST(ReportBlob, BandCodesFollowTheReportBandOrder)
{
    const struct {
        int code;
        TQRBandType type;
    } codes[] = {{1, TQRBandType::rbTitle},   {2, TQRBandType::rbColumnHeader}, {3, TQRBandType::rbDetail},
                 {4, TQRBandType::rbSummary}, {5, TQRBandType::rbPageHeader},   {6, TQRBandType::rbPageFooter}};
    for (const auto& c : codes) {
        EXPECT_EQ(BandCodeOf(c.type), c.code);
        TQRBandType t;
        ASSERT_TRUE(BandTypeOfCode(c.code, t));
        EXPECT_EQ(t, c.type);
    }
    // Codes just outside 1 to 6 are refused; only the return value counts here, not what t holds.
    TQRBandType t;
    EXPECT_FALSE(BandTypeOfCode(0, t));
    EXPECT_FALSE(BandTypeOfCode(7, t));
    // 0 stands for a band type that has no stored code.
    EXPECT_EQ(BandCodeOf(TQRBandType::rbGroupHeader), 0);
}

TEST(ReportBlob, ResetKeepsTheWordWrapMemoAndLeavesATitleBandOfHeightOne)
{
    auto report = newReport("TQuickReportPrv");
    addControl("TQRLabel", report.get(), "QRBackGround");
    addControl("TMemo", report.get(), "MemoForQR");
    SetBandOn(report.get(), TQRBandType::rbDetail);
    SetBandOn(report.get(), TQRBandType::rbPageFooter);
    // Set by name but read back below as a number: Letter is 1, A4 is 9.
    SetPropValue(report.get(), QStringLiteral("Page.PaperSize"), QStringLiteral("Letter"));
    SetPropValue(report.get(), QStringLiteral("Page.LeftMargin"), 25.0);
    // A position away from the origin, so that the return to 0, 0 is visible.
    report->SetBounds(40, 30, 500, 600);
    ResetReport(report.get(), /*keepPaperSize*/ true);
    EXPECT_EQ(report->FindComponent(QStringLiteral("QRBackGround")), nullptr);
    EXPECT_NE(report->FindComponent(QStringLiteral("MemoForQR")), nullptr);
    EXPECT_EQ(bandsOf(report.get()), QStringList{"Title:TitleBand1"});
    EXPECT_EQ(report->Left(), 0);
    EXPECT_EQ(report->Top(), 0);
    EXPECT_EQ(GetPropValue(report.get(), QStringLiteral("Page.LeftMargin")).toDouble(), 10.0);
    EXPECT_EQ(GetPropValue(report.get(), QStringLiteral("Page.PaperSize")).toInt(), 1);  // Letter kept
    // Without keepPaperSize the same report, still on Letter, goes back to A4.
    ResetReport(report.get());
    EXPECT_EQ(GetPropValue(report.get(), QStringLiteral("Page.PaperSize")).toInt(), 9);  // A4
}

} // namespace
