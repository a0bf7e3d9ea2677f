// The report layout: band flow, page breaks, columns, stretching, totals,
// page numbers and the report options.
#include "report_fixture.h"

#include "platform/errors.h"
#include "platform/report/report_pages.h"

#include <QDate>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Heights in report pixels, used both to build the bands and to work out where they should land.
constexpr int kHeader = 30, kTitle = 40, kColumns = 20, kDetail = 20, kSummary = 40, kFooter = 30;

// A listing: page header, title, column header, one detail per record,
// summary with totals and page footer with the page number and a page total.
struct Listing : TestReport {
    // Owned by the sources of TestReport, so it lives as long as the listing.
    MemorySource* data;
    TControl* detailText = nullptr;
    explicit Listing(int records)
    {
        data = source(QStringLiteral("Orders"), {QStringLiteral("N"), QStringLiteral("Name")},
                      {TReportFieldKind::Integer, TReportFieldKind::Text});
        // Records are numbered from 1, so a printed number tells its place in the data and the
        // totals follow from sumOf.
        for (int i = 1; i <= records; ++i)
            data->rows.push_back({i, QStringLiteral("row %1").arg(i)});
        setDataSet(data);
        label(band(TQRBandType::rbPageHeader, kHeader), QStringLiteral("header"));
        label(band(TQRBandType::rbTitle, kTitle), QStringLiteral("title"));
        label(band(TQRBandType::rbColumnHeader, kColumns), QStringLiteral("N"));
        TControl* detail = band(TQRBandType::rbDetail, kDetail);
        detailText = text(detail, data, QStringLiteral("N"));
        TControl* summary = band(TQRBandType::rbSummary, kSummary);
        expr(summary, QStringLiteral("'total ' + STR(SUM(N))"));
        expr(summary, QStringLiteral("'count ' + STR(COUNT)"), 0, 20);
        TControl* footer = band(TQRBandType::rbPageFooter, kFooter);
        // Data value 3 prints the page number.
        sysData(footer, 3, QStringLiteral("page "));
        TControl* pageTotal = expr(footer, QStringLiteral("'page sum ' + STR(SUM(N))"), 200);
        // Clears the sum once the footer has printed, so each page starts from 0; otherwise the
        // footer would show a running total.
        SetPropValue(pageTotal, QStringLiteral("ResetAfterPrint"), true);
    }
    // Details that fit on the first and on later pages.
    static int perPage(bool first)
    {
        // The page is 297 mm high with margins of 10 mm at the top and bottom.
        const double usable = MmToReportPx(297 - 20);
        const double room = usable - kHeader - kColumns - kFooter - (first ? kTitle : 0);
        // The small addition guards against rounding: a quotient of 37.9999999999 that ought to be
        // 38 would otherwise lose a row. The summary is left out, as it takes room only on the
        // last page.
        return int(std::floor(room / kDetail + 1e-9));
    }
};

// Sum of the whole numbers from..to: sumOf(2, 4) is 6 * 3 / 2 = 9.
int sumOf(int from, int to) { return (from + to) * (to - from + 1) / 2; }

TEST(ReportLayout, BandsFlowOverPagesWithPageNumbersAndTotals)
{
    const int records = 1000;
    Listing l(records);
    l.rep.Prepare();
    const TReportDocument& doc = l.rep.Pages();
    const int first = Listing::perPage(true), later = Listing::perPage(false);
    // The first page takes fewer records because of the title, and the rest is rounded up; the
    // cast keeps the division from dropping the fraction first. No page is counted for the
    // summary, so the formula holds only while it fits below the last details. Check that when
    // changing records or a band height.
    const int pages = 1 + int(std::ceil(double(records - first) / later));
    // Has to stop the test, as the loop indexes the pages by this count.
    ASSERT_EQ(doc.PageCount(), pages);
    int printed = 0;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        const TReportPage& page = doc.pages[size_t(p)];
        const QStringList texts = pageTexts(page);
        EXPECT_EQ(texts.first(), QStringLiteral("header"));
        EXPECT_EQ(texts.contains(QStringLiteral("title")), p == 0);
        // Details continue from the previous page, each one band lower.
        const int onPage = p == 0 ? first : qMin(later, records - printed);
        const auto details = textItems(page);
        int n = 0;
        double lastTop = -1;
        for (const TPageItem* it : details) {
            bool ok = false;
            const int v = it->text.toInt(&ok);
            // Texts such as "header", "N" or "page 1" are not numbers, which leaves only the
            // detail texts.
            if (!ok)
                continue;
            EXPECT_EQ(v, printed + n + 1);
            // -1 marks the first detail of a page, which has none above it to measure from.
            if (lastTop >= 0) {
                EXPECT_NEAR(it->rect.top() - lastTop, kDetail, 1e-6);
            }
            lastTop = it->rect.top();
            ++n;
        }
        EXPECT_EQ(n, onPage);
        // The footer: the page number and the total of this page's records.
        EXPECT_TRUE(texts.contains(QStringLiteral("page %1").arg(p + 1)));
        EXPECT_TRUE(texts.contains(QStringLiteral("page sum %1").arg(sumOf(printed + 1, printed + onPage))));
        // The prefix also matches "page sum ..."; both texts sit at the top of the footer band, so
        // either gives the same height.
        const auto footer = textItems(page, QStringLiteral("page "));
        ASSERT_FALSE(footer.empty());
        // The footer stands on the bottom margin, not below the last detail, so this also holds on
        // a last page that is only partly filled.
        EXPECT_NEAR(footer.front()->rect.top(), page.size.height() - MmToReportPx(10) - kFooter, 1e-6);
        printed += onPage;
    }
    EXPECT_EQ(printed, records);
    const QStringList last = pageTexts(doc.pages.back());
    EXPECT_TRUE(last.contains(QStringLiteral("total %1").arg(sumOf(1, records))));
    EXPECT_TRUE(last.contains(QStringLiteral("count %1").arg(records)));
    // The data is run through once: neither the page numbers nor the totals cost a second pass.
    EXPECT_EQ(l.data->runs, 1);
}

TEST(ReportLayout, TheSummaryReadsTheLastRecord)
{
    Listing l(3);
    // By the time the summary prints, the source has passed its end, and Value then stays on the
    // last row. The check fails if the data is rewound before the summary is laid out.
    TestReport::text(ReportBand(l.report(), TQRBandType::rbSummary), l.data, QStringLiteral("Name"), 400);
    l.rep.Prepare();
    EXPECT_TRUE(pageTexts(l.rep.Pages().pages.back()).contains(QStringLiteral("row 3")));
}

TEST(ReportLayout, FirstPageHeaderAndLastPageFooterOptions)
{
    Listing l(100);
    // An empty set turns off both the header on the first page and the footer on the last; the
    // pages between keep theirs.
    SetPropValue(l.report(), QStringLiteral("Options"), QStringList());
    l.rep.Prepare();
    const TReportDocument& doc = l.rep.Pages();
    // With a single page, the first and the last would be the same, and pages[1] would not exist.
    ASSERT_GE(doc.PageCount(), 2);
    EXPECT_FALSE(pageTexts(doc.pages.front()).contains(QStringLiteral("header")));
    EXPECT_TRUE(pageTexts(doc.pages[1]).contains(QStringLiteral("header")));
    EXPECT_TRUE(pageTexts(doc.pages.front()).contains(QStringLiteral("page 1")));
    EXPECT_FALSE(pageTexts(doc.pages.back()).contains(QStringLiteral("page %1").arg(doc.PageCount())));
    // The first page has room for the header's height more.
    EXPECT_EQ(textItems(doc.pages.front(), QStringLiteral("1")).front()->rect.top(),
              MmToReportPx(10) + kTitle + kColumns);
}

TEST(ReportLayout, EmptyDataPrintsTheFrameOnlyWhenPrintIfEmpty)
{
    for (bool printIfEmpty : {true, false}) {
        SCOPED_TRACE(printIfEmpty);
        Listing l(0);
        SetPropValue(l.report(), QStringLiteral("PrintIfEmpty"), printIfEmpty);
        l.rep.Prepare();
        if (!printIfEmpty) {
            // Prepare does not fail on empty data; it leaves a document without pages, so pages[0]
            // must not be read.
            EXPECT_EQ(l.rep.Pages().PageCount(), 0);
            continue;
        }
        ASSERT_EQ(l.rep.Pages().PageCount(), 1);
        const QStringList texts = pageTexts(l.rep.Pages().pages[0]);
        EXPECT_TRUE(texts.contains(QStringLiteral("title")));
        EXPECT_TRUE(texts.contains(QStringLiteral("total 0")));
    }
}

TEST(ReportLayout, DetailsFlowDownOneColumnThenTheNext)
{
    Listing l(120);
    SetPropValue(l.report(), QStringLiteral("Page.Columns"), 2);
    SetPropValue(l.report(), QStringLiteral("Page.ColumnSpace"), 5.0);
    l.rep.Prepare();
    const TReportPage& page = l.rep.Pages().pages[0];
    const double left = MmToReportPx(10);
    // In millimetres: 190 of printable width less the gap of 5, halved, is 92.5 per column. The
    // second one starts at 10 + 92.5 + 5 = 107.5.
    const double width = (MmToReportPx(210 - 20) - MmToReportPx(5)) / 2;
    // Columns change the width, not the height, so one column takes as many records as a whole
    // page did and record first + 1 opens the second.
    const int first = Listing::perPage(true);
    const TPageItem* firstRecord = nullptr;
    const TPageItem* secondColumn = nullptr;
    for (const TPageItem* it : textItems(page)) {
        if (it->text == QStringLiteral("1"))
            firstRecord = it;
        if (it->text == QString::number(first + 1))
            secondColumn = it;
    }
    ASSERT_TRUE(firstRecord && secondColumn);
    EXPECT_NEAR(firstRecord->rect.left(), left, 1e-6);
    EXPECT_NEAR(secondColumn->rect.left(), left + width + MmToReportPx(5), 1e-6);
    EXPECT_NEAR(secondColumn->rect.top(), firstRecord->rect.top(), 1e-6);
    // The column header heads both columns.
    EXPECT_EQ(pageTexts(page).count(QStringLiteral("N")), 2);
    EXPECT_EQ(l.rep.Pages().PageCount(), 2);
}

TEST(ReportLayout, StretchingTextsGrowTheirBand)
{
    TestReport t;
    MemorySource* data = t.source(QStringLiteral("D"), {QStringLiteral("Memo")}, {TReportFieldKind::Memo});
    const QString longText = QStringLiteral("a long text that does not fit on one line of fifty pixels");
    data->rows = {{longText}, {QStringLiteral("short")}};
    t.setDataSet(data);
    TControl* detail = t.band(TQRBandType::rbDetail, 20);
    // 50 pixels is too narrow for the long text, which makes it wrap.
    TControl* memo = TestReport::text(detail, data, QStringLiteral("Memo"), 0, 0, 50);
    SetPropValue(memo, QStringLiteral("AutoStretch"), true);
    SetPropValue(memo, QStringLiteral("WordWrap"), true);
    t.rep.Prepare();
    const auto items = textItems(t.rep.Pages().pages[0]);
    ASSERT_EQ(items.size(), 2u);
    const QFontMetricsF fm(items[0]->font);
    // The box holds two lines or more; the 1 leaves room for rounding.
    EXPECT_GT(items[0]->rect.height(), 2 * fm.lineSpacing() - 1);
    EXPECT_TRUE(items[0]->wordWrap);
    // The second record starts below the grown band.
    EXPECT_NEAR(items[1]->rect.top(), items[0]->rect.bottom(), 1e-6);
    // Growth belongs to one record: the short one is back at the designed height of 17.
    EXPECT_EQ(items[1]->rect.height(), 17);
}

TEST(ReportLayout, AutoSizeKeepsTheEdgeOfItsAlignment)
{
    TestReport t;
    TControl* title = t.band(TQRBandType::rbTitle, 30);
    // The labels run from 100 to 300. Alignment 0 keeps the left edge at 100, 1 the right edge at
    // 300, and 2 the centre at 200, while the width shrinks to the text.
    const struct {
        int alignment;
        double anchor;  // the x that stays: left edge, right edge, centre
    } cases[] = {{0, 100}, {1, 300}, {2, 200}};
    std::vector<TControl*> labels;
    for (const auto& c : cases) {
        TControl* l = TestReport::label(title, QStringLiteral("auto sized"), 100, 0, 200);
        SetPropValue(l, QStringLiteral("AutoSize"), true);
        SetPropValue(l, QStringLiteral("Alignment"), c.alignment);
        labels.push_back(l);
    }
    // A large font on a label of the default height: the text grows to its
    // line height instead of being cut off.
    TControl* big = TestReport::label(title, QStringLiteral("heading"), 400, 0, 50);
    // label() turns AutoSize off, so it is switched on again here.
    SetPropValue(big, QStringLiteral("AutoSize"), true);
    SetPropValue(big, QStringLiteral("Font.Size"), 16);
    t.rep.Prepare();
    const auto items = textItems(t.rep.Pages().pages[0]);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_GT(big->Height(), 0);
    EXPECT_GE(items[3]->rect.height(), QFontMetricsF(items[3]->font).height());
    // Only the printed box grows; the control itself keeps the height it was given.
    EXPECT_GT(items[3]->rect.height(), double(big->Height()));
    const double left = MmToReportPx(10);
    // The printed width is the text's advance rounded up to a whole pixel, measured in the font
    // the item really got.
    const double width = std::ceil(QFontMetricsF(items[0]->font).horizontalAdvance(QStringLiteral("auto sized")));
    EXPECT_NEAR(items[0]->rect.left(), left + 100, 1e-6);
    EXPECT_NEAR(items[0]->rect.width(), width, 1e-6);
    EXPECT_NEAR(items[1]->rect.right(), left + 300, 1e-6);
    EXPECT_NEAR(items[2]->rect.center().x(), left + 200, 1e-6);
}

TEST(ReportLayout, MasksAndPrintEventsShapeTheTexts)
{
    TestReport t;
    MemorySource* data = t.source(QStringLiteral("D"), {QStringLiteral("Amount"), QStringLiteral("Day"), QStringLiteral("Name")},
                                  {TReportFieldKind::Float, TReportFieldKind::DateTime, TReportFieldKind::Text});
    data->rows = {{1234.5, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QStringLiteral("ab")}};
    t.setDataSet(data);
    TControl* detail = t.band(TQRBandType::rbDetail, 20);
    SetPropValue(TestReport::text(detail, data, QStringLiteral("Amount")), QStringLiteral("Mask"), QStringLiteral("#,##0.00"));
    SetPropValue(TestReport::text(detail, data, QStringLiteral("Day"), 100), QStringLiteral("Mask"),
                 QStringLiteral("yyyy-mm-dd"));
    TControl* name = TestReport::text(detail, data, QStringLiteral("Name"), 200);
    SetPropValue(name, QStringLiteral("Mask"), QStringLiteral("0.00"));  // masks leave texts alone
    TControl* changed = TestReport::text(detail, data, QStringLiteral("Name"), 300);
    // The handler is given the text by reference and edits it before it goes on the page. It is
    // tied to one control, so the other text on the same field still prints "ab".
    t.rep.SetOnPrint(changed, [](TControl*, QString& v) { v = QLatin1Char('<') + v + QLatin1Char('>'); });
    t.rep.Prepare();
    // The inner parentheses are needed: braces do not shield commas from the preprocessor, which
    // would split the list into further macro arguments.
    EXPECT_EQ(pageTexts(t.rep.Pages().pages[0]),
              (QStringList{QStringLiteral("1,234.50"), QStringLiteral("2024-03-05"), QStringLiteral("ab"), QStringLiteral("<ab>")}));
}

TEST(ReportLayout, AStartPageEventThatAbortsEndsTheRunKeepingFinishedPages)
{
    // Enough records to reach a third page, where the handler aborts.
    Listing l(500);
    l.rep.OnStartPage = [](TQuickRep& r) {
        if (r.PageNumber() == 3)
            Abort();
    };
    // The exception leaves Prepare instead of being swallowed, so a caller has to expect EAbort.
    EXPECT_THROW(l.rep.Prepare(), EAbort);
    // The third page had only begun, so it is not kept. The page number goes back to 0 because no
    // run is active any more.
    EXPECT_EQ(l.rep.Pages().PageCount(), 2);
    EXPECT_EQ(l.rep.PageNumber(), 0);
    // Only First and EndRun set pos to 0, and by page three the run had moved well past the first
    // record.
    EXPECT_EQ(l.data->pos, 0);  // the data source was given back
}

TEST(ReportLayout, ForcedAndOversizedBandsDoNotLoop)
{
    {
        Listing l(3);
        SetPropValue(ReportBand(l.report(), TQRBandType::rbDetail), QStringLiteral("ForceNewPage"), true);
        l.rep.Prepare();
        // Three records make three pages, not four: the forced break before the first detail must
        // not leave an empty page behind, and the summary still fits on the last.
        EXPECT_EQ(l.rep.Pages().PageCount(), 3);
    }
    {
        Listing l(3);
        // No page can hold 5000 pixels, so a layout that kept breaking until the band fits would
        // never end.
        ReportBand(l.report(), TQRBandType::rbDetail)->SetBounds(0, 0, 700, 5000);
        l.rep.Prepare();
        // One band per page, cut at the page, and the summary on a page of its own.
        EXPECT_EQ(l.rep.Pages().PageCount(), 4);
    }
}

TEST(ReportLayout, BodyObjectsAndTheReportFrameAppearOnEveryPage)
{
    Listing l(200);
    // Its parent is the report itself, not a band, which is why it repeats on every page.
    TControl* background = TestReport::label(l.report(), QStringLiteral("background"), 5, 5);
    (void)background;
    SetPropValue(l.report(), QStringLiteral("Frame.DrawTop"), true);
    SetPropValue(l.report(), QStringLiteral("Frame.DrawLeft"), true);
    l.rep.Prepare();
    for (const TReportPage& page : l.rep.Pages().pages) {
        const auto body = textItems(page, QStringLiteral("background"));
        ASSERT_EQ(body.size(), 1u);
        // Counted from the corner of the paper: no margin is added, unlike for printables on a
        // band.
        EXPECT_EQ(body[0]->rect.topLeft(), QPointF(5, 5));
        // Behind the bands: its fill and text come first.
        ASSERT_GE(page.items.size(), 2u);
        // Item 0 is the label's fill and item 1 its text, so the bands that follow are drawn over
        // them.
        EXPECT_EQ(page.items[1].text, QStringLiteral("background"));
        int lines = 0;
        for (const TPageItem& it : page.items)
            lines += it.kind == TPageItem::Line ? 1 : 0;
        // One line for each side of the frame that was switched on.
        EXPECT_EQ(lines, 2);
    }
}

TEST(ReportLayout, ShapesDrawInsideTheirBox)
{
    TestReport t;
    TControl* title = t.band(TQRBandType::rbTitle, 100);
    // Codes 0 and 1 are closed figures of one item each; 2 and 3 give a single line, and 4 and 5 a
    // pair of lines.
    const struct {
        int shape;
        TPageItem::Kind kind;
        int items;
    } cases[] = {{0, TPageItem::Rect, 1}, {1, TPageItem::Ellipse, 1}, {2, TPageItem::Line, 1},
                 {3, TPageItem::Line, 1}, {4, TPageItem::Line, 2},    {5, TPageItem::Line, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // Destroys the band of the previous round along with its shape, so title must be set anew
        // before it is used.
        t.report()->DestroyComponents();
        title = t.band(TQRBandType::rbTitle, 100);
        TControl* shape = TestReport::add(title, "TQRShape", 10, 10, 40, 20);
        SetPropValue(shape, QStringLiteral("Shape"), c.shape);
        SetPropValue(shape, QStringLiteral("Pen.Width"), 2);
        t.rep.Prepare();
        const TReportPage& page = t.rep.Pages().pages[0];
        ASSERT_EQ(int(page.items.size()), c.items);
        // The band starts at the 10 mm margins, and the shape lies 10 pixels further in both ways.
        const QRectF box(MmToReportPx(10) + 10, MmToReportPx(10) + 10, 40, 20);
        for (const TPageItem& it : page.items) {
            EXPECT_EQ(it.kind, c.kind);
            const QRectF within = box.adjusted(-0.01, -0.01, 0.01, 0.01);
            // Corners are tested as points because QRectF::contains is false for a rectangle
            // without width or height, and a straight line can be one.
            EXPECT_TRUE(within.contains(it.rect.topLeft()) && within.contains(it.rect.bottomRight()));
            EXPECT_EQ(it.pen.widthF(), 2);
        }
    }
}

// A printable's background box shows only where it hides something or has a
// colour of its own: white on a white band with nothing beneath it is left
// out; over a shape, on a coloured band, in a colour of its own, over a
// printable of the page itself, it stays.
TEST(ReportLayout, BackgroundBoxesOnlyWhereTheyShow)
{
    // The low byte is red and the high one blue, so 0x00FFFF is red plus green, which is yellow;
    // read as RGB it would be cyan.
    const int kWhite = 0xFFFFFF, kYellow = 0x00FFFF;
    // The yellow rows show that the label is compared with its band and not with white: yellow on
    // yellow needs no box, while white on yellow does.
    const struct {
        const char* what;
        int bandColor;
        int labelColor;
        bool shapeBelow;
        bool pageObject;
        int boxes;  // fills of the label's box on the page
    } cases[] = {
        {"white on a white band", kWhite, kWhite, false, false, 0},
        {"white over a shape", kWhite, kWhite, true, false, 1},
        {"white on a yellow band", kYellow, kWhite, false, false, 1},
        {"yellow on a yellow band", kYellow, kYellow, false, false, 0},
        {"yellow on a white band", kWhite, kYellow, false, false, 1},
        {"white over a printable of the page", kWhite, kWhite, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestReport t;
        TControl* title = t.band(TQRBandType::rbTitle, 40);
        SetPropValue(title, QStringLiteral("Color"), c.bandColor);
        if (c.shapeBelow)
            TestReport::add(title, "TQRShape", 0, 0, 60, 30);
        if (c.pageObject)
            TestReport::label(t.report(), QStringLiteral("page"), 0, 0);
        // Added after the shape, so it lies on top of it; the two overlap from x 10 to 60.
        TControl* label = TestReport::label(title, QStringLiteral("label"), 10, 5);
        SetPropValue(label, QStringLiteral("Color"), c.labelColor);
        t.rep.Prepare();
        const TReportPage& page = t.rep.Pages().pages[0];
        // With AutoSize off, the text item has the rectangle of the label's box. A fill counts
        // only if it matches exactly, which leaves out the band's own fill and those of other
        // printables.
        const QRectF box = textItems(page, QStringLiteral("label")).at(0)->rect;
        int boxes = 0;
        for (const TPageItem& it : page.items)
            boxes += it.kind == TPageItem::Fill && it.rect == box ? 1 : 0;
        EXPECT_EQ(boxes, c.boxes);
    }
}

// A text is clipped to its box only where it may reach out of it.
TEST(ReportLayout, TextsAreClippedOnlyWhereTheyMayOverflow)
{
    // The text is left unclipped only when it is sure to stay inside: one upright line, no wider
    // than the box. A line break, several wrapped lines or too great a width each call for
    // clipping. Wrapping alone does not, as long as the text stays on one line.
    const struct {
        const char* what;
        QString text;
        int width;
        int alignment;
        bool wrap, italic;
        bool clip;
    } cases[] = {
        {"a short text", QStringLiteral("short"), 100, 0, false, false, false},
        // Placed by its width without the blank, so its edge is not known here.
        {"a trailing blank on the right", QStringLiteral("short "), 100, 1, false, false, true},
        {"a trailing blank in the middle", QStringLiteral("short "), 100, 2, false, false, true},
        {"a short text in the middle", QStringLiteral("short"), 100, 2, false, false, false},
        {"wider than its box", QStringLiteral("a text far wider than its box"), 40, 0, false, false, true},
        {"wider than its box on the right", QStringLiteral("a text far wider than its box"), 40, 1, false, false, true},
        {"two lines", QStringLiteral("one\ntwo"), 100, 0, false, false, true},
        {"wrapping, on one line", QStringLiteral("short"), 100, 0, true, false, false},
        {"wrapped onto two lines", QStringLiteral("a text far wider than its box"), 40, 0, true, false, true},
        {"italic", QStringLiteral("short"), 100, 0, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestReport t;
        TControl* label = TestReport::label(t.band(TQRBandType::rbTitle, 40), c.text, 0, 0, c.width);
        SetPropValue(label, QStringLiteral("Alignment"), c.alignment);
        SetPropValue(label, QStringLiteral("WordWrap"), c.wrap);
        // Slanted letters can lean out past the measured width, so an italic text is clipped even
        // when it seems to fit.
        if (c.italic)
            SetPropValue(label, QStringLiteral("Font.Style"), 2);  // fsItalic
        t.rep.Prepare();
        const auto items = textItems(t.rep.Pages().pages[0]);
        // Wrapped or broken text stays one item with several lines, so a single clip flag covers
        // it.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->clip, c.clip);
    }
}

} // namespace
