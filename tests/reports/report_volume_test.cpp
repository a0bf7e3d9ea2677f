// A three-band report over 10,000 records of a library table, written as a
// PDF: the page count, the page numbers and the summary total against SQL.
#include "report_fixture.h"

#include "platform/report/report_expr.h"
#include "platform/report/report_render.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Adds nothing to the fixture; the name only sets this slow test apart.
class ReportVolume : public ReportLibrary {};

TEST_F(ReportVolume, TenThousandRecordsGiveTheRightPagesNumbersAndTotal)
{
    // The recursive query below repeats this number as a literal, and the record count is checked
    // against it.
    constexpr int kRecords = 10000;
    db().Execute("CREATE TABLE Big (N int, Amount float, Name varchar(20))");
    // The amounts run in cycles of 97: 1.25 for x = 1, 0 for x = 97, 1.25 again for x = 98.
    // Multiples of 1.25 are exact in binary, so the total does not depend on the order of adding.
    db().Execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000) "
                 "INSERT INTO Big SELECT x, (x % 97) * 1.25, 'row ' || x FROM c");
    TADOQuery rows;
    rows.setName(QStringLiteral("BigRows"));
    rows.setConnection(&db());
    rows.SQL.setText(QStringLiteral("SELECT * FROM Big ORDER BY N"));
    rows.Open();
    ASSERT_EQ(rows.RecordCount(), kRecords);

    TQuickRep rep;
    TControl* r = rep.Report();
    r->setSlotReference(r->FindProp(QStringLiteral("DataSet"))->Index, &rows);
    design.reset();
    // The heights given here (title 40, detail 20, summary 30, footer 25) are the numbers the page
    // arithmetic below works with.
    auto bandOf = [r](TQRBandType t, int h) {
        TControl* b = SetBandOn(r, t);
        b->SetBounds(0, 0, 700, h);
        return b;
    };
    // The band is both the owner and the parent of the new object. At top 2 and 17 high it ends at
    // 19, inside the 20 unit detail band.
    auto object = [](TControl* band, const char* cls, int left, int width) {
        auto* c = dynamic_cast<TControl*>(CreateComponent(QString::fromLatin1(cls), band));
        c->SetParent(band);
        c->SetBounds(left, 2, width, 17);
        return c;
    };
    object(bandOf(TQRBandType::rbTitle, 40), "TQRLabel", 0, 200)->SetCaption(QStringLiteral("清单"));
    TControl* detail = bandOf(TQRBandType::rbDetail, 20);
    for (const auto& [fieldName, left] : {std::pair{"N", 0}, std::pair{"Amount", 100}, std::pair{"Name", 200}}) {
        TControl* t = object(detail, "TQRDBText", left, 90);
        t->setSlotReference(t->FindProp(QStringLiteral("DataSet"))->Index, &rows);
        SetPropValue(t, QStringLiteral("DataField"), QString::fromLatin1(fieldName));
    }
    SetPropValue(object(bandOf(TQRBandType::rbSummary, 30), "TQRExpr", 0, 300), QStringLiteral("Expression"),
                 QStringLiteral("SUM(Amount)"));
    TControl* footer = bandOf(TQRBandType::rbPageFooter, 25);
    TControl* page = object(footer, "TQRSysData", 300, 100);
    SetPropValue(page, QStringLiteral("Data"), QStringLiteral("qrsPageNumber"));
    // The text is put before the number, so page 3 shows "第3".
    SetPropValue(page, QStringLiteral("Text"), QStringLiteral("第"));

    rep.Prepare();
    const TReportDocument& doc = rep.Pages();
    // A4 less 10 mm margins; the footer's room is kept on every page, the title is on the first.
    const double room = MmToReportPx(297 - 20) - 25;
    // The small addend keeps a quotient that is really whole from being rounded down a whole row
    // by floating-point error.
    const int first = int(std::floor((room - 40) / 20 + 1e-9));
    const int later = int(std::floor(room / 20 + 1e-9));
    // As an example, a room of 1000 gives 48 rows on the first page and 50 on each later one. The
    // other 9952 need 200 pages, so 201 in all, with 2 rows on the last.
    const int bodyPages = 1 + int(std::ceil(double(kRecords - first) / later));
    const int lastCount = kRecords - first - (bodyPages - 2) * later;
    // The summary needs 30 more below the last row. With a room of 1000, 2 rows leave plenty,
    // while 50 rows would come to 1030 and push it onto a page of its own.
    const int expectedPages = bodyPages + (lastCount * 20 + 30 > room ? 1 : 0);
    ASSERT_EQ(doc.PageCount(), expectedPages);
    for (int p = 0; p < doc.PageCount(); ++p) {
        int numbers = 0;
        // The whole text has to match, and there must be exactly one per page, so a missing,
        // repeated or wrong number fails.
        for (const TPageItem& it : doc.pages[size_t(p)].items)
            numbers += it.text == QStringLiteral("第%1").arg(p + 1) ? 1 : 0;
        ASSERT_EQ(numbers, 1) << "page " << p + 1;
    }
    TADOQuery sum;
    sum.setConnection(&db());
    sum.SQL.setText(QStringLiteral("SELECT SUM(Amount) FROM Big"));
    sum.Open();
    // Formatted by the report's own function, so that the comparison is about the value and not
    // its notation.
    const QString total = QRExprValueText(sum.Fields[0]->AsFloat());
    bool found = false;
    for (const TPageItem& it : doc.pages.back().items)
        found = found || it.text == total;
    EXPECT_TRUE(found) << total.toStdString();
    EXPECT_EQ(rows.RecNo(), 1);  // the data set is back on its record

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("big.pdf"));
    ASSERT_TRUE(WriteReportPdf(doc, pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The word boundary keeps "/Type /Pages", the node of the page tree, out of the count. Latin-1
    // maps each byte to one character, so the binary parts do no harm.
    EXPECT_EQ(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))), expectedPages);
}

} // namespace
