// Everything renders from the laid-out pages: pictures, PDF, the preview
// control and the text, CSV, HTML and RTF exports.
#include "report_fixture.h"

#include "platform/report/report_export.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_render.h"
#include "platform/rtf/rtf.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Two columns per record: a name holding separators and marks, and an amount.
struct Table : TestReport {
    MemorySource* data;
    // Record i takes name i % 5 and the amount (i + 1) * 10.5, so record 0 is "plain" with 10.50
    // and record 4 is "中文" with 52.50. A test that looks for all five names needs at least five
    // records.
    explicit Table(int records)
    {
        data = source(QStringLiteral("T"), {QStringLiteral("Name"), QStringLiteral("Amount")},
                      {TReportFieldKind::Text, TReportFieldKind::Float});
        // The names carry what the exports must escape or measure: a comma and quotes for CSV,
        // tags and a ready-made entity for HTML, and wide characters for the text columns and the
        // encodings.
        const QStringList names = {QStringLiteral("plain"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
                                   QStringLiteral("<b>&amp;</b>"), QStringLiteral("中文")};
        for (int i = 0; i < records; ++i)
            data->rows.push_back({names[i % names.size()], (i + 1) * 10.5});
        setDataSet(data);
        TControl* header = band(TQRBandType::rbColumnHeader, 20);
        label(header, QStringLiteral("名称"), 0, 0, 150);
        label(header, QStringLiteral("金额"), 200, 0, 100);
        TControl* detail = band(TQRBandType::rbDetail, 20);
        text(detail, data, QStringLiteral("Name"), 0, 0, 150);
        TControl* amount = text(detail, data, QStringLiteral("Amount"), 200, 0, 100);
        // The mask fixes two decimals, so 21 prints as "21.00"; the export tests compare with
        // these exact strings.
        SetPropValue(amount, QStringLiteral("Mask"), QStringLiteral("0.00"));
        // The shape fills the last 2 units of the 20 high band. The HTML test finds it as a
        // border-top style and the RTF test as \dpline.
        TControl* line = add(detail, "TQRShape", 0, 18, 300, 2);
        SetPropValue(line, QStringLiteral("Shape"), 3);
    }
};

// A file that cannot be opened reads as empty bytes, just like an empty file, so a failed open
// shows up as a failed content check in the caller.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportOutput, CsvHasOneLineOfTextsPerBand)
{
    Table t(5);
    t.rep.Prepare();
    const QByteArray bytes = TQRCommaSeparatedFilter(QString()).Render(t.rep.Pages());
    // The output opens with the three-byte UTF-8 byte order mark, which is cut off before decoding
    // so that it does not stick to the first header text.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString csv = QString::fromUtf8(bytes.mid(3));
    // SkipEmptyParts drops the empty piece after a final line break. Quotes appear where a text
    // holds a comma or a quote, and inner quotes are doubled; the markup in the fourth name needs
    // none.
    EXPECT_EQ(csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("名称,金额"), QStringLiteral("plain,10.50"), QStringLiteral("\"a,b\",21.00"),
                           QStringLiteral("\"say \"\"hi\"\"\",31.50"), QStringLiteral("<b>&amp;</b>,42.00"),
                           QStringLiteral("中文,52.50")}));
}

TEST(ReportOutput, TextKeepsColumnsAndLines)
{
    Table t(3);
    t.rep.Prepare();
    const QStringList lines = QString::fromUtf8(TQRAsciiExportFilter(QString()).Render(t.rep.Pages())).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    // Texts at the same x start in the same column; East Asian characters count twice.
    const int column = lines[1].indexOf(QStringLiteral("10.50"));
    // indexOf gives -1 for a missing text. Ruling that out here keeps the next comparison from
    // passing with -1 on both sides.
    EXPECT_GT(column, 0);
    EXPECT_EQ(lines[2].indexOf(QStringLiteral("21.00")), column);
    // indexOf counts characters, not columns: each of the two wide characters in front takes two
    // columns but one index, so the header's index is 2 below that of the amounts.
    EXPECT_EQ(lines[0].indexOf(QStringLiteral("金额")) + 2, column);  // after "名称", two wide characters
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  ")));  // the left margin
    // Pages are separated by a form feed.
    Table many(200);
    many.rep.Prepare();
    const QString all = QString::fromUtf8(TQRAsciiExportFilter(QString()).Render(many.rep.Pages()));
    // A separator stands between pages and not after the last one, hence one less than the page
    // count.
    EXPECT_EQ(all.count(QChar('\f')), many.rep.Pages().PageCount() - 1);
}

TEST(ReportOutput, HtmlEscapesTextsAndPlacesEveryPage)
{
    Table t(120);
    t.rep.Prepare();
    const QString html = QString::fromUtf8(TQRHTMLDocumentFilter(QString()).Render(t.rep.Pages()));
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"page\"")), t.rep.Pages().PageCount());
    // The name already holds "&amp;", whose ampersand must be escaped again to "&amp;amp;";
    // otherwise a browser would show "&" instead of the field's own text.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;amp;&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&amp;</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("say &quot;hi&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("border-top:")));  // the line under each row
}

TEST(ReportOutput, RtfHoldsTheTextsInFramesPageByPage)
{
    Table t(120);
    t.rep.Prepare();
    const QByteArray rtf = TQRRTFExportFilter(QString()).Render(t.rep.Pages());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // Matching the line break as well keeps longer control words that begin with \page out of the
    // count.
    EXPECT_EQ(rtf.count("\\page\r\n"), t.rep.Pages().PageCount() - 1);
    // These control words place a frame relative to the page, vertically and horizontally, so its
    // position does not depend on the text before it.
    EXPECT_TRUE(rtf.contains("\\pvpg\\phpg"));
    EXPECT_TRUE(rtf.contains("\\dpline"));
    QTextDocument doc;
    // The texts are checked after reading the RTF back, because braces, backslashes and non-ASCII
    // characters need not stand in the raw bytes as they read.
    ReadRtf(rtf, doc);
    const QString text = doc.toPlainText();
    for (const char* expected : {"a,b", "say \"hi\"", "<b>&amp;</b>", "中文", "52.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST(ReportOutput, PicturesAndPdfShowThePages)
{
    Table t(120);
    t.rep.Prepare();
    const TReportDocument& doc = t.rep.Pages();
    // The count is pinned because the PDF check further down expects the same three pages.
    ASSERT_EQ(doc.PageCount(), 3);
    const QImage page = RenderPageImage(doc.pages[0]);
    EXPECT_EQ(page.size(), QSize(qRound(MmToReportPx(210)), qRound(MmToReportPx(297))));
    // Every second pixel in both directions is sampled, a quarter of the page. A low threshold of
    // dark samples proves that something was drawn without tying the test to a font's exact
    // shapes.
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 100);
    EXPECT_EQ(qGray(page.pixel(2, 2)), 255);  // the margin stays white
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString error;
    ASSERT_TRUE(WriteReportPdf(doc, pdf, &error)) << error.toStdString();
    const QByteArray bytes = readFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The word boundary keeps the /Pages tree node from counting as a page. Decoding as Latin-1
    // maps each byte to one character, so binary streams cannot upset the search.
    EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), 3);
    EXPECT_FALSE(WriteReportPdf(doc, dir.filePath(QStringLiteral("missing/r.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A text drawn without its clip looks as it does with it when it fits; one
// that overflows its box shows nothing outside it.
TEST(ReportOutput, TextsLookTheSameWithoutTheirClipAndStayInTheirBox)
{
    TestReport t;
    TControl* title = t.band(TQRBandType::rbTitle, 60);
    TestReport::label(title, QStringLiteral("fits"), 10, 5, 100);
    TestReport::label(title, QStringLiteral("overflowing its narrow box"), 10, 30, 30);
    t.rep.Prepare();
    TReportPage page = t.rep.Pages().pages[0];
    const auto texts = textItems(page);
    ASSERT_EQ(texts.size(), 2u);
    // The two labels must differ here: if the fitting text were already clipped, switching the
    // clip on below would change nothing and the image comparison would prove nothing.
    ASSERT_FALSE(texts[0]->clip);
    ASSERT_TRUE(texts[1]->clip);
    const QImage drawn = RenderPageImage(page);
    TReportPage clipped = page;
    for (TPageItem& it : clipped.items)
        it.clip = true;
    EXPECT_EQ(drawn, RenderPageImage(clipped));
    // Nothing but white right of the narrow box, on its line.
    const QRect narrow = texts[1]->rect.toAlignedRect();
    for (int y = narrow.top(); y <= narrow.bottom(); ++y)
        for (int x = narrow.right() + 2; x < narrow.right() + 200; ++x)
            ASSERT_EQ(drawn.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// A PDF print that fails half-way (here the file grows past what the process
// may write, as on a full disk) reports the failure and keeps the previous
// file whole; a new file gets the user's normal permissions.
TEST(ReportOutput, APdfThatFailsHalfWayKeepsThePreviousFileWhole)
{
    Table small(3);
    small.rep.Prepare();
    Table big(120);
    big.rep.Prepare();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString error;
    // With this mask a file created with mode 0666 ends up as 0640: the group may read, others may
    // not. The old mask is restored before the assertion, which could leave the test early.
    const mode_t mask = ::umask(027);
    const bool written = WriteReportPdf(small.rep.Pages(), pdf, &error);
    ::umask(mask);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(QFileInfo(pdf).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup),
              QFile::ReadGroup);
    const QByteArray before = readFile(pdf);

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ ends the process by default. Ignored, it lets the write past the limit fail with an
    // error that the PDF writer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Half the small PDF's size makes the larger report hit the limit part-way. Just the soft
    // limit is lowered, since an unprivileged process could not raise a lowered hard limit again.
    limited.rlim_cur = rlim_t(before.size() / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is stored and checked after the limit and the handler are restored; an assertion
    // in between could leave later tests in this process with the limit.
    const bool ok = WriteReportPdf(big.rep.Pages(), pdf, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(pdf), before);
    // Hidden files are listed too, so a temporary file left behind by the failed write would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.pdf")});
}

TEST(ReportOutput, ExportFiltersWriteTheirFiles)
{
    Table t(3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    TQRCommaSeparatedFilter csv(path);
    t.rep.ExportToFilter(csv);  // lays the report out first
    EXPECT_TRUE(t.rep.Prepared());
    EXPECT_TRUE(readFile(path).contains("plain,10.50"));
    TQRAsciiExportFilter bad(dir.filePath(QStringLiteral("missing/r.txt")));
    // An export to a folder that does not exist throws, whereas WriteReportPdf returns false and
    // fills its error text.
    EXPECT_THROW(t.rep.ExportToFilter(bad), EStreamError);
}

TEST(ReportOutput, PreviewNavigatesAndZooms)
{
    Table t(120);
    TQRPreview preview;
    preview.resize(600, 800);
    t.rep.SetPreviewControl(&preview);
    QList<int> available;
    // The slot is connected before Prepare because the pages are announced while the report is
    // laid out; the numbers start at 1.
    QObject::connect(&preview, &TQRPreview::PageAvailable, [&](int p) { available << p; });
    EXPECT_EQ(preview.PageNumber(), 0);
    EXPECT_EQ(preview.CurrentPage(), nullptr);
    t.rep.Prepare();
    EXPECT_EQ(available, (QList<int>{1, 2, 3}));
    EXPECT_EQ(preview.PageCount(), 3);
    EXPECT_EQ(preview.PageNumber(), 1);
    // The moves run in order on one preview, so each result depends on the one before. Numbers
    // outside 1 to 3 leave the page as it was: 0 and 4 keep page 2, and -1 keeps page 3.
    const struct {
        int set;
        int expected;
    } moves[] = {{2, 2}, {0, 2}, {4, 2}, {3, 3}, {-1, 3}, {1, 1}};
    for (const auto& m : moves) {
        preview.SetPageNumber(m.set);
        EXPECT_EQ(preview.PageNumber(), m.expected) << m.set;
    }
    EXPECT_EQ(preview.CurrentPageImage().size(), QSize(qRound(MmToReportPx(210)), qRound(MmToReportPx(297))));
    preview.SetZoom(50);
    EXPECT_EQ(preview.widget()->width(), int(MmToReportPx(210) * 0.5) + 23);
    preview.ZoomToWidth();
    EXPECT_LT(preview.widget()->width(), preview.viewport()->width() + 30);
    preview.ZoomToFit();
    // maximumViewportSize is the viewport's size without scroll bars, so the bound holds whether
    // or not they are showing at the moment.
    EXPECT_LE(preview.widget()->height(), preview.maximumViewportSize().height() + 1);
    t.rep.ClearPages();
    // Clearing the pages brings back the state from before Prepare, where page number 0 means that
    // there is no page.
    EXPECT_EQ(preview.PageNumber(), 0);
}

} // namespace
