// Workbooks: reading ".xls" and ".xlsx" sheets into typed rows and sheet
// data sets, and writing a grid's content as a workbook, directly and through
// the grid export component.
#include "platform/grid/dataset_grid_model.h"
#include "dataview/grid_export.h"
#include "exchange/csv_dataset.h"
#include "exchange/db_grid_export.h"
#include "exchange/grid_workbook.h"
#include "exchange/workbook_reader.h"
#include "platform/grid/db_grid_eh.h"
#include "test_support.h"
#include "workbook_files.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Checks workbook reading and writing against each other: files made by hand or by the writer go
// through WorkbookFile, and helpers that look straight into the zip confirm what was stored. The
// hand-made workbook serves both the cell reading test and the sheet data set test. The export
// test takes the longest path, from a CSV file through a data set, a grid model and a grid to the
// export component, with a URL handler standing in for the desktop. Files go into temporary
// folders, apart from the exported workbooks, which that test removes itself.
const QString kXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A workbook of two sheets written as a spreadsheet program writes one:
// shared strings with runs and a reading guide, inline strings, a custom
// date format, a time of day, truth values and cells left out of a row.
void writeHandMadeXlsx(const QString& path)
{
    const QByteArray workbook = (kXml + QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>"
                                                       "<sheet name=\"货品\" sheetId=\"1\" r:id=\"rId1\"/>"
                                                       "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/>"
                                                       "</sheets></workbook>")
                                                .arg(kMain, kRel))
                                     .toUtf8();
    // The relationships stand in the opposite order to the sheets, so a sheet must be found by its
    // r:id and not by position. One target is relative to the xl folder and the other starts at
    // the package root; both forms have to resolve.
    const QByteArray rels =
        (kXml + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId2\" Type=\"x/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                               "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
                               "</Relationships>"))
            .toUtf8();
    // Cells refer to these entries by index from 0: B1 holds 2 and so reads Qty. Entry 1 joins its
    // two runs into one text with the space kept, while the reading guide in rPh must not become
    // part of it.
    const QByteArray shared = (kXml + QStringLiteral("<sst xmlns=\"%1\"><si><t>Name</t></si>"
                                                     "<si><r><t>苹果</t></r><r><t xml:space=\"preserve\"> 红</t></r>"
                                                     "<rPh><t>pingguo</t></rPh></si><si><t>Qty</t></si></sst>")
                                                  .arg(kMain))
                                  .toUtf8();
    // Styles: 0 general, 1 a custom date, 2 a built-in date, 3 a number with
    // two decimals, 4 a time of day.
    const QByteArray styles =
        (kXml + QStringLiteral("<styleSheet xmlns=\"%1\"><numFmts count=\"1\">"
                               "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                               "</numFmts><cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                               "<xf numFmtId=\"14\"/><xf numFmtId=\"4\"/><xf numFmtId=\"21\"/></cellXfs></styleSheet>")
                    .arg(kMain))
            .toUtf8();
    // The s attribute is an index into cellXfs, not a format number: s=1 leads to format 164, so
    // 45352 is read as 1 March 2024, while s=3 leaves 2.5 a number. Row 3 and cell B4 are missing
    // on purpose, and F2 carries a formula next to its stored result x, which is what gets read.
    const QByteArray sheet1 =
        (kXml + QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>"
                               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"
                               "<c r=\"C1\" t=\"inlineStr\"><is><t>Since</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>Ok</t></is></c>"
                               "<c r=\"E1\" t=\"inlineStr\"><is><t>At</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>Sum</t></is></c></row>"
                               "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"3\"><v>2.5</v></c>"
                               "<c r=\"C2\" s=\"1\"><v>45352</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
                               "<c r=\"E2\" s=\"4\"><v>0.75</v></c><c r=\"F2\" t=\"str\"><f>A2&amp;B2</f><v>x</v></c></row>"
                               "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Pear</t></is></c>"
                               "<c r=\"C4\" s=\"2\"><v>45291.5</v></c><c r=\"D4\" t=\"b\"><v>0</v></c></row>"
                               "</sheetData></worksheet>")
                    .arg(kMain))
            .toUtf8();
    const QByteArray sheet2 =
        (kXml + QStringLiteral("<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>X</t></is></c>"
                               "</row></sheetData></worksheet>")
                    .arg(kMain))
            .toUtf8();
    WriteZip(path, {{"xl/workbook.xml", workbook},
                    {"xl/_rels/workbook.xml.rels", rels},
                    {"xl/sharedStrings.xml", shared},
                    {"xl/styles.xml", styles},
                    {"xl/worksheets/sheet1.xml", sheet1},
                    {"xl/worksheets/sheet2.xml", sheet2}});
}

QDateTime at(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

TEST(WorkbookReading, AnXlsFileGivesItsSheetsAndTypedCells)
{
    WorkbookFile book(FixturePath("exchange/goods.xls"));
    EXPECT_EQ(book.SheetNames(), QStringList({"货品", "Other"}));
    const QList<SheetRow> rows = book.ReadSheet("货品");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], SheetRow({"ID", "Name", "Qty", "Price", "Since", "total"}));
    // Whole numbers come back as doubles too, which is why the expected row has 99.0 and not an
    // integer.
    EXPECT_EQ(rows[1], SheetRow({99.0, "苹果 红", 2.0, 1.5, at(2024, 3, 1), 999.0}));
    EXPECT_EQ(rows[2], SheetRow({98.0, "Pear, \"big\"", 4.0, 2.25, at(2023, 12, 31), 999.0}));
    // An unknown sheet name is an error, so a caller cannot mistake it for an empty sheet.
    EXPECT_THROW(book.ReadSheet("None"), EInOutError);
}

TEST(WorkbookReading, AnXlsxFileGivesItsSheetsAndTypedCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("hand.xlsx");
    writeHandMadeXlsx(path);
    WorkbookFile book(path);
    EXPECT_EQ(book.SheetNames(), QStringList({"货品", "Other"}));
    const QList<SheetRow> rows = book.ReadSheet("货品");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], SheetRow({"Name", "Qty", "Since", "Ok", "At", "Sum"}));
    // A number format with decimals is no date; a time alone is a time of day.
    EXPECT_EQ(rows[1], SheetRow({"苹果 红", 2.5, at(2024, 3, 1), true, QTime(18, 0), "x"}));
    // Row 3 is not in the file but keeps its place as an empty row, so a list index is always the
    // sheet's row number less one here.
    EXPECT_TRUE(rows[2].isEmpty());
    // The missing B4 becomes an invalid QVariant, so the later cells stay in their columns. The
    // row ends at its last stored cell, giving four values against six in the title row. The half
    // in 45291.5 is noon.
    EXPECT_EQ(rows[3], SheetRow({"Pear", QVariant(), at(2023, 12, 31, 12, 0), false}));
    EXPECT_EQ(book.ReadSheet("Other"), QList<SheetRow>({{"X"}}));
}

TEST(WorkbookReading, FilesThatAreNoWorkbooksAreRefusedWithTheirReason)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"a text file", "a,b\r\n", "不是Excel工作簿"},
        {"a zip without a workbook", QByteArray(), "缺少xl/_rels/workbook.xml.rels"},
        {"a broken compound file", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(100, '\0'), "不是有效的Excel文件"},
    };
    for (const auto& c : cases) {
        // All the files get the ending .xls, yet the zip is refused for a missing part of the
        // .xlsx format: the content decides how a file is read, not its name.
        const QString path = dir.filePath(QString::fromUtf8(c.what) + ".xls");
        // Empty bytes mark the case that needs a real zip, one holding an unrelated entry.
        if (c.bytes.isEmpty()) {
            WriteZip(path, {{"a.txt", "x"}});
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        try {
            // The constructor itself must refuse the file; reaching the next line is the failure.
            WorkbookFile book(path);
            ADD_FAILURE() << c.what;
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << e.Message.toStdString();
            // Each message opens with the same general sentence and gives the particular reason
            // after it, so both parts are checked.
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("不能读取Excel文件"))) << c.what;
        }
    }
    EXPECT_THROW(WorkbookFile(dir.filePath("missing.xlsx")), EInOutError);
}

TEST(WorkbookReading, TheFirstRowNamesTheSheetsFieldsAndEachColumnHasOneType)
{
    const QList<SheetRow> rows = {
        {"Name", "Qty", QVariant(), "Name", 2024.0, "When"},
        {"a", 1.0, "x", "b", 1.5, at(2024, 1, 2)},
        {QVariant(), QVariant(), QVariant()},
        {"c", "many", QVariant(), QVariant(), 12345678.123456789, at(2024, 1, 3, 8, 30)},
    };
    // The first row supplies the names: the empty third title becomes F3, the second Name becomes
    // F4, and the number 2024.0 becomes the text 2024 without decimals.
    const SheetTable t = MakeSheetTable(rows);
    // Empty and repeated titles are named by their column.
    EXPECT_EQ(t.names, QStringList({"Name", "Qty", "F3", "F4", "2024", "When"}));
    // One text value makes the whole column text: Qty holds 1.0 and "many", so it is a string
    // column. Empty cells have no say, as the third column shows with its single x.
    EXPECT_EQ(t.types, QList<TFieldType>({ftWideString, ftWideString, ftWideString, ftWideString, ftFloat, ftDateTime}));
    // The empty row is left out; numbers in a text column read as their text.
    ASSERT_EQ(t.rows.size(), 2);
    // The number 1.0 turns into "1", not "1.0", when its column is text.
    EXPECT_EQ(t.rows[0][1], QVariant("1"));
    EXPECT_EQ(t.rows[1][1], QVariant("many"));
    EXPECT_EQ(t.rows[1][4], QVariant(12345678.123456789));

    QTemporaryDir dir;
    const QString path = dir.filePath("hand.xlsx");
    writeHandMadeXlsx(path);
    WorkbookFile book(path);
    TSheetDataSet sheet;
    // The data set is given the address of the book, which is declared first and is therefore
    // destroyed after it.
    sheet.setSheet(&book, "货品");
    sheet.Open();
    EXPECT_EQ(sheet.FieldNames(), QStringList({"Name", "Qty", "Since", "Ok", "At", "Sum"}));
    // The sheet's rows 2 to 4 lie below the titles; the empty row 3 is dropped, which leaves two
    // records.
    EXPECT_EQ(sheet.RecordCount(), 2);
    EXPECT_EQ(sheet.FieldByName("Since")->DataType(), ftDateTime);
    // Values that are all true or false give the column a boolean type rather than text.
    EXPECT_EQ(sheet.FieldByName("Ok")->DataType(), ftBoolean);
    EXPECT_EQ(sheet.FieldByName("Qty")->AsString(), "2.5");
    EXPECT_FALSE(sheet.CanModify());
}

// Two text columns, a number, a memo shown shortened and a hidden column.
GridContent sampleContent()
{
    // Titles, kinds and widths have one entry per column; texts and values have one list per row
    // with the same columns. Texts hold what the grid shows, values what the fields contain, so
    // the memo is "(MEMO)" in one and its full content in the other.
    GridContent c;
    c.titles = {"名称", "数量", "备注"};
    c.kinds = {TGridFieldKind::String, TGridFieldKind::Float, TGridFieldKind::Memo};
    c.widths = {120, 60, 200};
    // Longer than the 32767 characters a cell can hold, so that the cut is tested as well.
    const QString memo = QString(40000, QLatin1Char('m'));
    c.texts = {{"苹果", "1.50", "(MEMO)"}, {"梨", "", "(MEMO)"}};
    c.values = {{"苹果", 1.5, memo}, {"梨", QVariant(), "short"}};
    return c;
}

TEST(WorkbookWriting, TheSheetHoldsTitlesAndCellsAsTheGridShowsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    GridWorkbookOptions options;
    options.sheetName = QStringLiteral("来自表格的数据");
    options.title = QStringLiteral("商品");
    QList<int> seen;
    // Returning true lets the writing go on; the cancelling test below returns false instead.
    options.progress = [&](int row, int rows) {
        seen << row << rows;
        return true;
    };
    WriteGridWorkbook(sampleContent(), path, options);
    // Two calls, as pairs of row and row count: 1 of 2, then 2 of 2. The title row is not counted.
    EXPECT_EQ(seen, QList<int>({1, 2, 2, 2}));
    EXPECT_EQ(WorkbookSheetNames(path), QStringList({"来自表格的数据"}));
    const QList<QStringList> rows = FirstSheetRows(path);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringList({"名称", "数量", "备注"}));
    // A number is written as the number; a memo gives its whole text, up to a cell's limit.
    EXPECT_EQ(rows[1], QStringList({"苹果", "1.5", QString(32767, QLatin1Char('m'))}));
    // The empty quantity is not among the cells returned, so the memo follows the name directly
    // and the list has two entries instead of three.
    EXPECT_EQ(rows[2], QStringList({"梨", "short"}));
    EXPECT_TRUE(ZipEntry(path, "docProps/core.xml").contains("<dc:title>商品</dc:title>"));
    // Our own reader reads it back.
    WorkbookFile book(path);
    // Row index 1 is the first row under the titles and column index 1 the quantity. The value()
    // calls give an empty result when something is missing, so a short sheet fails the comparison
    // and does not crash.
    EXPECT_EQ(book.ReadSheet("来自表格的数据").value(1).value(1), QVariant(1.5));

    // The expected figures are the pixels divided by 6 with the fraction dropped, but at least 1:
    // 64 and 65 both give 10, while 3 and 0 are raised to 1.
    const struct {
        int pixels;
        double width;
    } widths[] = {{120, 20}, {64, 10}, {65, 10}, {3, 1}, {0, 1}};
    for (const auto& w : widths)
        EXPECT_EQ(WorkbookColumnWidth(w.pixels), w.width) << w.pixels;
}

// Dates, times and dates with a time are date cells our reader reads back as
// dates; a date the workbook cannot count (before March 1900) stays the text shown.
TEST(WorkbookWriting, DatesAreDateCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dates.xlsx");
    // Each case becomes one column of a single row. A plain date is read back as a date with time
    // 0:00, since the cell stores no difference between the two, but a time alone stays a QTime. 1
    // March 1900 is the earliest day that is still written as a date: the workbook calendar counts
    // a 29 February 1900 that never existed, so earlier serial numbers are ambiguous.
    const struct {
        TGridFieldKind kind;
        QVariant value;
        QVariant read;
    } cases[] = {
        {TGridFieldKind::Date, QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {TGridFieldKind::DateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 30)), QDateTime(QDate(2024, 3, 5), QTime(10, 30))},
        {TGridFieldKind::DateTime, QDateTime(QDate(1900, 3, 1), QTime(0, 0)), QDateTime(QDate(1900, 3, 1), QTime(0, 0))},
        {TGridFieldKind::Time, QTime(7, 15, 30), QTime(7, 15, 30)},
        {TGridFieldKind::Date, QDate(1899, 1, 1), QStringLiteral("shown")},
        {TGridFieldKind::Float, 2.5, 2.5},
    };
    GridContent c;
    QStringList texts;
    QVariantList values;
    for (const auto& one : cases) {
        c.titles << QStringLiteral("列%1").arg(c.titles.size());
        c.kinds << one.kind;
        c.widths << 60;
        // The same shown text everywhere makes it plain when a cell fell back to its text: of
        // these cases just the 1899 date may read "shown".
        texts << QStringLiteral("shown");
        values << one.value;
    }
    c.texts = {texts};
    c.values = {values};
    WriteGridWorkbook(c, path);
    WorkbookFile book(path);
    // No sheet name was set, so the sheet is taken by position. Index 1 skips the title row.
    const SheetRow row = book.ReadSheet(book.SheetNames().value(0)).value(1);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(row.value(i), cases[i].read) << i;
}

TEST(WorkbookWriting, AFailedOrCancelledWritingLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.xlsx");
    // An ASSERT inside the lambda leaves the lambda but not the test, and it compiles here because
    // the lambda returns nothing.
    auto writeOld = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    };
    writeOld();
    GridWorkbookOptions badName;
    // A slash is not allowed in a sheet name, so the writer must refuse it and leave the existing
    // file alone.
    badName.sheetName = QStringLiteral("a/b");
    try {
        WriteGridWorkbook(sampleContent(), path, badName);
        ADD_FAILURE() << "a sheet name with a slash was taken";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("工作表命名错误！"));
    }
    GridWorkbookOptions cancelled;
    // Row 1 is let through and row 2, the last one, is refused, so the abort comes after part of
    // the content has been handled.
    cancelled.progress = [](int row, int) { return row < 2; };
    EXPECT_THROW(WriteGridWorkbook(sampleContent(), path, cancelled), EAbort);
    // Read after both attempts, so this one check covers the refused name and the cancelled
    // writing together.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // No work file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.xlsx"}));
}

// Records the documents handed to the desktop's handler.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt calls this by its name, given as "open" to setUrlHandler, so it must remain a slot that
    // takes a QUrl. Renaming it means changing those calls too.
    void open(const QUrl& url) { urls << url; }
};

TEST(GridExport, TheWorkbookShowsTheVisibleColumnsAndOpensInTheSpreadsheetProgram)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("g.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Code,Name,Secret,Note\r\n1,苹果,x,a\r\n2,梨,y,b\r\n3,桃,z,c\r\n");
    }
    TCSVDataSet data;
    data.setFileName(dir.filePath("g.csv"));
    data.Open();
    DataSetGridModel model;
    model.setDataSet(&data);
    TDBGridEh grid;
    grid.setModel(&model);
    grid.Columns[1]->SetTitleCaption("名称");
    // Hides Secret, so the exported sheet has three columns and Note moves up from fourth to
    // third.
    grid.Columns[2]->SetVisible(false);
    grid.Columns[3]->SetWidth(90);
    // A record in the middle: an export that walks the data and ends at the first or last record
    // would be noticed by the check on RecNo below.
    data.setRecNo(2);

    TDBGridExport exporter;
    EXPECT_TRUE(exporter.Show_Progress);
    EXPECT_EQ(exporter.SpaceMark(), csTab);
    // SpaceChar follows SpaceMark: the semicolon mark gives the character ';'.
    exporter.setSpaceMark(csSemicolon);
    EXPECT_EQ(exporter.SpaceChar(), QLatin1Char(';'));
    try {
        // DB_Grid is not set yet, and the export has to say so with an error instead of returning
        // false.
        exporter.Export();
        ADD_FAILURE() << "exported without a grid";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("请输入DBGrid名称"));
    }

    OpenedUrls opened;
    // Catches file addresses so that no spreadsheet program starts during the test. The
    // registration is global to the process, hence the matching unset right after each export.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    exporter.DB_Grid = &grid;
    exporter.SheetName = QStringLiteral("来自表格的数据");
    exporter.Title = QStringLiteral("商品 表");
    EXPECT_TRUE(exporter.Export());
    QDesktopServices::unsetUrlHandler("file");
    const QString path = exporter.WorkbookFileName();
    // Exactly one address was opened, and it is the workbook the exporter names as its result.
    ASSERT_EQ(opened.urls, QList<QUrl>({QUrl::fromLocalFile(path)}));
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("商品 表.xlsx"));
    const QList<QStringList> rows = FirstSheetRows(path);
    EXPECT_EQ(rows, QList<QStringList>({{"Code", "名称", "Note"}, {"1", "苹果", "a"}, {"2", "梨", "b"}, {"3", "桃", "c"}}));
    EXPECT_EQ(WorkbookSheetNames(path), QStringList({"来自表格的数据"}));
    // The 90 pixels set for Note give 90 / 6 = 15 characters, and the stored width adds 0.7109375
    // to that. Column number 3 shows that the hidden column leaves no gap.
    EXPECT_TRUE(ZipEntry(path, "xl/worksheets/sheet1.xml").contains("<col min=\"3\" max=\"3\" width=\"15.7109375\" customWidth=\"1\"/>"));
    // The grid stands where it stood.
    EXPECT_EQ(data.RecNo(), 2);
    // A second export of the same title gets a file of its own.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    // The first workbook still exists at this point, which is what forces a different name.
    exporter.Export();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_NE(exporter.WorkbookFileName(), path);
    // The exporter was never told to write into the temporary folder, so both workbooks are
    // deleted by hand.
    QFile::remove(path);
    QFile::remove(exporter.WorkbookFileName());
}

TEST(GridExport, NewWorkbookNamesAreSafeAndUnique)
{
    QTemporaryDir dir;
    // Each slash or backslash turns into an underscore, outer spaces are trimmed, and a name with
    // nothing usable left becomes Book. Both "" and ".." can give Book.xlsx in the same folder
    // because asking for a path creates no file.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"", "Book.xlsx"}, {"a/b\\c", "a_b_c.xlsx"}, {"..", "Book.xlsx"}, {" 表 ", "表.xlsx"}};
    for (const auto& c : cases)
        EXPECT_EQ(NewWorkbookPath(dir.path(), QString::fromUtf8(c.name)), dir.filePath(QString::fromUtf8(c.file))) << c.name;
    // Once the file really exists, the next free name gets a number before the extension, starting
    // at 2.
    QFile f(dir.filePath("Book.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(NewWorkbookPath(dir.path(), ""), dir.filePath("Book (2).xlsx"));
}

}  // namespace

#include "workbook_test.moc"
