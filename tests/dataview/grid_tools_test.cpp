// The grid tools on a real node page: the sequence fill in all its modes,
// the grid context menu, the print preview's choice of grid and the exports.
#include "dataview/data_page_controller.h"
#include "dataview/data_view_state.h"
#include "dataview/grid_export.h"
#include "dataview/grid_tool_windows.h"
#include "dataview/sequence_fill.h"
#include "exchange/workbook_reader.h"
#include "node_page_fixture.h"
#include "workbook_files.h"
#include "core/current_node.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <sys/stat.h>

namespace {

// Exercises the sequence fill, the grid's context menu, printing and the exports on a node page
// backed by a real database. SetUp adds a small table, Seq, which openSeq puts on the page in
// place of the node's own query; codes reads the result back from the database. Modal windows are
// answered by ScriptedDialogs objects that must be filled before the handler which opens the
// window is called. The exported files are read back by small readers for each format and compared
// with one expected table.
class GridTools : public NodePageFixture {
protected:
    void SetUp() override
    {
        NodePageFixture::SetUp();
        db().Execute("CREATE TABLE Seq (ID INTEGER PRIMARY KEY, Grp varchar(5), Code varchar(20))");
        // The groups have 2, 3 and 1 rows, so numbering per row and per group give different
        // results. "old" marks the rows that a fill did not reach.
        db().Execute("INSERT INTO Seq VALUES (1,'A','old'),(2,'A','old'),(3,'B','old'),(4,'B','old'),(5,'B','old'),(6,'C','old')");
    }
    // The node is opened only for its connection; its dataset is then closed, given the new query
    // and opened again.
    void openSeq()
    {
        open(kGoods);  // the node's connection
        doc().Close();
        doc().SQL.setText("SELECT * FROM Seq");
        doc().Open();
    }
    // Uses a query of its own, so it sees what was written to the table and not what the page
    // holds. Ordering by ID makes entry 0 the row with ID 1.
    QStringList codes()
    {
        QStringList out;
        TADOQuery q;
        q.setConnection(&db());
        q.SQL.setText("SELECT Code FROM Seq ORDER BY ID");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields[0]->AsString();
        return out;
    }
};

// Runs the fill window once per case on a fresh table and compares all six codes, then checks that
// a bad step leaves the table alone.
TEST_F(GridTools, SequenceFillModes)
{
    // One set of inputs with the six codes expected in ID order. closes tells whether the window
    // ends with mrOk: it stays open when the end value is reached with rows left and no cyclic
    // fill.
    struct Case {
        const char* what;
        const char* initial;
        const char* step;
        const char* end;
        bool cyclic;
        bool compareGroup;
        bool content;
        int digits;  // 0: no fixed digits
        const char* prefix;
        QStringList expected;
        bool closes;
    };
    // With groups A A B B B C, restarting per group gives 1 2 1 2 3 1, while content mode gives 1
    // 1 2 2 2 3. Four fixed digits turn 7 into 0007 and 10 into 0010, and leave 12345 as it is.
    const Case cases[] = {
        {"step 10, no end", "5", "10", "", false, false, false, 0, "", {"5", "15", "25", "35", "45", "55"}, true},
        {"end 3 without cyclic fill stops", "1", "1", "3", false, false, false, 0, "", {"1", "2", "3", "old", "old", "old"}, false},
        {"end 2 with cyclic fill starts again", "1", "1", "2", true, false, false, 0, "", {"1", "2", "1", "2", "1", "2"}, true},
        {"groups numbered from the start again", "1", "1", "", true, true, false, 0, "", {"1", "2", "1", "2", "3", "1"}, true},
        {"content mode: a number per group", "1", "1", "", true, true, true, 0, "", {"1", "1", "2", "2", "2", "3"}, true},
        {"fixed digits, prefix and suffix", "7", "1", "", false, false, false, 4, "N-", {"N-0007#", "N-0008#", "N-0009#", "N-0010#", "N-0011#", "N-0012#"}, true},
        {"a longer number is never cut", "12345", "1", "", false, false, false, 4, "", {"12345", "12346", "12347", "12348", "12349", "12350"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts "old" back, so a number left by the case before cannot pass for a result of this
        // one.
        db().Execute("UPDATE Seq SET Code = 'old'");
        openSeq();
        TFormSequence w(form.get());
        // The window is never shown here, so the handler that fills its lists has to be called by
        // hand before a field can be chosen.
        w.FormShow();
        EXPECT_EQ(w.ComboBoxDataSet->itemText(0), QStringLiteral("(主表)"));
        w.ComboBoxField->setCurrentIndex(w.ComboBoxField->findText("Code"));
        w.LabeledEditCsz->setText(c.initial);
        w.LabeledEditBcz->setText(c.step);
        w.LabeledEditZzz->setText(c.end);
        w.CheckBoxXhtc->setChecked(c.cyclic);
        // The group options are open only while cyclic fill is on, which is why both group cases
        // set cyclic.
        EXPECT_EQ(w.GroupBoxXxSet->isEnabled(), c.cyclic);
        if (c.compareGroup) {
            // Moves "Grp" from the available fields to the compared ones the way a user does, by
            // selecting it and pressing the add button.
            w.ListBoxFields1->setCurrentItem(w.ListBoxFields1->findItems("Grp", Qt::MatchExactly).first());
            w.ButtonAddClick();
            EXPECT_EQ(w.ListBoxFields2->count(), 1);
        }
        w.CheckBoxNr->setChecked(c.content);
        w.CheckBoxGdws->setChecked(c.digits > 0);
        if (c.digits > 0)
            w.SpinEditWs->setValue(c.digits);
        // The added space must not reach the codes: "N- " still gives "N-0007#", and a lone space
        // counts as no prefix.
        w.LabeledEditLeftString->setText(QString::fromLatin1(c.prefix) + QStringLiteral(" "));
        // Only the case with both digits and a prefix gets the suffix; 12345 has digits but no
        // prefix, so it gets none.
        w.LabeledEditRightString->setText(c.digits > 0 && *c.prefix ? QStringLiteral("#") : QString());
        w.ButtonOKClick();
        EXPECT_EQ(codes(), c.expected);
        EXPECT_EQ(w.result() == mrOk, c.closes);
    }
    // A step that is no number changes nothing.
    db().Execute("UPDATE Seq SET Code = 'old'");
    openSeq();
    TFormSequence w(form.get());
    w.FormShow();
    w.ComboBoxField->setCurrentIndex(w.ComboBoxField->findText("Code"));
    w.LabeledEditBcz->setText("x");
    // The step is converted before any row is written, so the exception leaves all six codes at
    // "old".
    EXPECT_THROW(w.ButtonOKClick(), EConvertError);
    EXPECT_EQ(codes(), QStringList(6, QStringLiteral("old")));
}

// Four of the actions follow the grid the menu was opened on, while the export is offered for
// both.
TEST_F(GridTools, TheContextMenuOffersFilterAndSortCancellingOnTheMasterGridOnly)
{
    open(kMasterDetail);
    TDBGridEh* detail = form->GetCurDetailTablesDBGrid("Orders");
    ASSERT_NE(detail, nullptr);
    // The detail grid comes first on purpose of order: the actions belong to the form, so the
    // second pass also shows that the master grid enables them again.
    for (auto [grid, master] : {std::pair{detail, false}, std::pair{form->DBGridDocs, true}}) {
        form->PopupMenuDBGridPopup(grid);
        for (QAction* a : {form->PopMenuTempFilt, form->PopMenuFiltCancel, form->PopMenuRefresh, form->PopMenuSortCancel})
            EXPECT_EQ(a->isEnabled(), master) << a->text().toStdString();
        EXPECT_TRUE(form->MenuDBGridEhExport->isEnabled());
    }
    // With this policy Qt reports the right click through a signal, which lets the form open its
    // own menu.
    EXPECT_EQ(form->DBGridDocs->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(detail->contextMenuPolicy(), Qt::CustomContextMenu);
}

// A node with detail tables asks which grid to print before the preview; a node without them goes
// straight to the preview.
TEST_F(GridTools, ThePrintButtonLetsTheUserChooseADetailGrid)
{
    open(kMasterDetail);
    ScriptedDialogs d;
    // Both windows are scripted before the button is pressed, in the order they open: the choice
    // first, then the preview.
    d.expectModal("OKRightDlgGridPrint", [](QDialog& dlg) {
        auto& choice = static_cast<TOKRightDlgGridPrint&>(dlg);
        EXPECT_EQ(choice.ListBox1->count(), 3);
        EXPECT_EQ(choice.ListBox1->item(0)->text(), QStringLiteral("(主表)"));
        // Row 0 is the master grid and row 1 the "Orders" detail, as the title check below
        // confirms.
        choice.ListBox1->setCurrentRow(1);
        choice.OKBtnClick();
        return choice.result();
    });
    d.expectModal("PrintPreviewGrid", [](QDialog&) { return mrOk; });
    form->ToolButtonGridToPrintClick();
    const QString caption = DataMdl->Node().GetCurDetailTablesPageCaption("Orders");
    // A detail grid is titled with its page caption and "(从表)", the master grid with the node's
    // name and "(主表)".
    EXPECT_EQ(DataPageOf(*form).dataViewState->PrintTitle, caption + QStringLiteral("(从表)"));
    // Without detail tables the master grid prints under the node's name.
    open(kGoods);
    ScriptedDialogs d2;
    // Only the preview is scripted, since no choice of grid is expected here.
    d2.expectModal("PrintPreviewGrid", [](QDialog&) { return mrOk; });
    form->ToolButtonGridToPrintClick();
    EXPECT_EQ(DataPageOf(*form).dataViewState->PrintTitle, QStringLiteral("商品(主表)"));
}

// Paints from hand-made content without a grid, so the page count depends on the 300 rows alone.
TEST_F(GridTools, PagesFollowTheRows)
{
    GridContent content;
    content.titles = {"A", "B"};
    content.kinds = {TGridFieldKind::Integer, TGridFieldKind::String};
    content.widths = {60, 120};
    for (int i = 0; i < 300; ++i) {
        content.texts << QStringList{QString::number(i), "x"};
        content.values << QVariantList{i, "x"};
    }
    QTemporaryDir dir;
    // Declared after the directory, so the writer is destroyed first and its file is closed before
    // the directory is removed.
    QPdfWriter pdf(dir.filePath("p.pdf"));
    // Only a lower bound, because the rows that fit on a page depend on the font and page metrics.
    EXPECT_GT(PaintGridPages(pdf, content, "T"), 2);
}

// The cells of a rich-text table: one row per "\row", one cell per "\cell",
// the escapes \uN? \\ \{ \} decoded, other control words and the font
// table dropped.
QList<QStringList> rtfRows(const QByteArray& bytes)
{
    const QString rtf = QString::fromLatin1(bytes);
    QList<QStringList> rows;
    QStringList cells;
    QString cell;
    for (int i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        // Unescaped braces and line breaks are structure in RTF and not cell text.
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        if (c != QLatin1Char('\\')) {
            cell += c;
            continue;
        }
        // A backslash at the very end gives a null character here, which matches none of the
        // escapes.
        const QChar next = i + 1 < rtf.size() ? rtf[i + 1] : QChar();
        if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
            cell += next;
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < rtf.size() && rtf[j].isLetter())
            ++j;
        const QString word = rtf.mid(i + 1, j - i - 1);
        int k = j;
        if (k < rtf.size() && rtf[k] == QLatin1Char('-'))
            ++k;
        while (k < rtf.size() && rtf[k].isDigit())
            ++k;
        const QString number = rtf.mid(j, k - j);
        // One space after a control word belongs to the word; a second one would be text.
        if (k < rtf.size() && rtf[k] == QLatin1Char(' '))
            ++k;
        if (word == QLatin1String("u")) {
            // RTF writes codes above 32767 as negative numbers, and the cast brings them back:
            // -257 becomes 65279.
            cell += QChar(ushort(number.toInt()));
            if (k < rtf.size() && rtf[k] == QLatin1Char('?'))
                ++k;  // the fallback character
        } else if (word == QLatin1String("fonttbl")) {
            // Goes on at the second of the two closing braces, so the font names do not end up in
            // a cell.
            k = int(rtf.indexOf(QLatin1String("}}"), k)) + 1;
        } else if (word == QLatin1String("cell")) {
            // The text is stored at the end of the cell and cleared below, ready for the next one.
            cells << cell;
        } else if (word == QLatin1String("row")) {
            rows << cells;
            cells.clear();
        }
        // "pard" clears as well, which drops anything gathered before the paragraph of a cell
        // begins.
        if (word == QLatin1String("cell") || word == QLatin1String("row") || word == QLatin1String("pard"))
            cell.clear();
        // k is the first character not yet read, and the loop's own step adds the 1 back.
        i = k - 1;
    }
    return rows;
}

// The cells of the first table of an HTML page, as Qt's HTML reader sees them.
QList<QStringList> htmlRows(const QByteArray& bytes)
{
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(bytes));
    QList<QStringList> rows;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            rows << QStringList();
            for (int c = 0; c < table->columns(); ++c) {
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                // Selects from the first to the last position of the cell, since a cursor without
                // a selection would return no text.
                cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
                rows.last() << cursor.selectedText();
            }
        }
        // Stops after the first table; frames that are no table have been passed over.
        break;
    }
    return rows;
}

// Tab-separated lines.
QList<QStringList> textRows(const QByteArray& bytes)
{
    QList<QStringList> rows;
    // Skipping empty parts drops the one after the final line break. The split by tab keeps empty
    // cells, so columns stay in place.
    for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

// One expected table serves all formats: the titles first, then the three rows, with numbers as
// the grid shows them, such as "2" and not "2.0".
TEST_F(GridTools, ExportsHoldTheWholeGrid)
{
    open(kGoods);
    ASSERT_EQ(doc().RecordCount(), 3);
    const QList<QStringList> expected = {
        {"ID", "商品名", "Qty", "Price"}, {"1", "Apple", "3", "1.5"}, {"2", "Pear", "8", "2"}, {"3", "Plum", "12", "0.5"}};
    // The export handler takes no argument, so opening the menu on a grid is what tells it which
    // grid to export.
    form->PopupMenuDBGridPopup(form->DBGridDocs);
    // CSV: a name already ending in ".CSV" gets no second extension.
    {
        ScriptedDialogs d;
        // The second argument is the number of the chosen file filter: 1 is Excel, 2 RTF, 3 HTML,
        // 4 CSV and 5 text.
        d.expectSaveFile(exeFile("a.CSV"), 4);
        form->MenuDBGridEhExportClick();
    }
    EXPECT_FALSE(QFileInfo::exists(exeFile("a.CSV.csv")));
    QFile csv(exeFile("a.CSV"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(csv.readAll());
    // A byte order mark is accepted but not required; left in, it would become part of the first
    // title.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts))
        rows << line.split(',');
    EXPECT_EQ(rows, expected);
    // Excel: the workbook's sheet holds the same rows.
    {
        ScriptedDialogs d;
        d.expectSaveFile(exeFile("b.xlsx"), 1);
        form->MenuDBGridEhExportClick();
    }
    EXPECT_EQ(FirstSheetRows(exeFile("b.xlsx")), expected);
    // The other formats get their extension and hold the same rows, read
    // back as a reader of that format sees them.
    const struct {
        int filter;
        const char* name;
        const char* file;
        // The reader that turns the bytes of this format back into rows, so the comparison is on
        // cells and not on markup.
        QList<QStringList> (*read)(const QByteArray&);
    } others[] = {{2, "c", "c.rtf", rtfRows}, {3, "d", "d.htm", htmlRows}, {5, "e", "e.txt", textRows}};
    for (const auto& o : others) {
        ScriptedDialogs d;
        d.expectSaveFile(exeFile(o.name), o.filter);
        form->MenuDBGridEhExportClick();
        QFile f(exeFile(o.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << o.file;
        EXPECT_EQ(o.read(f.readAll()), expected) << o.file;
    }
    ScriptedDialogs d;
    // Filter 6 belongs to no format, so the export must end without creating a file.
    d.expectSaveFile(exeFile("f"), 6);
    form->MenuDBGridEhExportClick();
    EXPECT_FALSE(QFileInfo::exists(exeFile("f")));
}

// An extension that fits the format is kept whatever its case, ".xls" is turned into ".xlsx", and
// otherwise the extension is added: "a.csvx" becomes "a.csvx.csv".
TEST(GridExportNames, ExtensionsFollowTheChosenFilter)
{
    const struct {
        const char* name;
        int filter;
        const char* result;
    } cases[] = {{"x", 1, "x.xlsx"}, {"x.XLS", 1, "x.xlsx"}, {"x.xlsx", 1, "x.xlsx"}, {"x", 2, "x.rtf"},
                 {"x.htm", 3, "x.htm"}, {"a.CSV", 4, "a.CSV"}, {"a.csvx", 4, "a.csvx.csv"}, {"y", 5, "y.txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(GridExportFileName(c.name, GridExportFormatOfFilter(c.filter)), QString::fromLatin1(c.result)) << c.name;
    EXPECT_EQ(GridExportFormatOfFilter(6), GridExportFormat::None);
}

}  // namespace

namespace {

// Works out the permissions a newly created file gets under the current umask. With a mask of 022,
// 0666 becomes 0644: read and write for the owner, read for group and others.
QFileDevice::Permissions normalPermissions()
{
    // The mask can be read only by setting it, so it is set to 0 for a moment and put back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    // Qt reports the rights of the current user beside those of the owner, so the owner bits stand
    // for both flags.
    const std::pair<mode_t, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser}, {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}};
    for (const auto& [bit, perm] : bits)
        if (mode & bit)
            p |= perm;
    return p;
}

}  // namespace

// A grid sorted by a title click is exported with its plain titles, into a
// file with the user's normal permissions.
TEST_F(GridTools, ASortedGridExportsPlainTitlesWithNormalPermissions)
{
    db().Execute(QStringLiteral("CREATE TABLE Deals (ID INTEGER PRIMARY KEY, [金额] float, [日期] datetime)"));
    db().Execute(QStringLiteral("INSERT INTO Deals VALUES (1, 2.5, '2024-01-01'), (2, 7.5, '2024-03-05 10:30:00')"));
    addNode(30, kClass, QStringLiteral("交易"), true, 0, "Deals", 10);
    // The template table is opened again so that ReadTemplate finds the node just added.
    DataMdl->TableTemplate->Close();
    DataMdl->TableTemplate->Open();
    form->ReadTemplate();
    open(30);
    ASSERT_TRUE(doc().Active());
    // Looked up by field name, because sorting changes the title text.
    TColumnEh* amount = nullptr;
    for (int i = 0; i < form->DBGridDocs->Columns.Count(); ++i)
        if (form->DBGridDocs->Columns[i]->FieldName() == QStringLiteral("金额"))
            amount = form->DBGridDocs->Columns[i];
    ASSERT_NE(amount, nullptr);
    form->DBGridDocsTitleClick(amount);
    // The second click turns the rising order into a falling one, which puts the arrow in the
    // title that the exports must leave out.
    form->DBGridDocsTitleClick(amount);
    ASSERT_EQ(amount->TitleText(), QStringLiteral("金额↓"));

    const QStringList titles = {"ID", "金额", "日期"};
    form->PopupMenuDBGridPopup(form->DBGridDocs);
    {
        ScriptedDialogs d;
        d.expectSaveFile(exeFile("s.csv"), 4);
        form->MenuDBGridEhExportClick();
    }
    QFile csv(exeFile("s.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(csv.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Only the title line matters here; the rows are checked in the workbook.
    EXPECT_EQ(text.section(QStringLiteral("\r\n"), 0, 0).split(','), titles);
    EXPECT_EQ(csv.permissions(), normalPermissions());

    // The workbook: plain titles, numbers and typed date cells.
    {
        ScriptedDialogs d;
        // The name is given with ".xls", and the file is then looked for as "s.xlsx".
        d.expectSaveFile(exeFile("s.xls"), 1);
        form->MenuDBGridEhExportClick();
    }
    const QString book = exeFile("s.xlsx");
    ASSERT_TRUE(QFileInfo::exists(book));
    EXPECT_EQ(QFile(book).permissions(), normalPermissions());
    WorkbookFile workbook(book);
    // value(0) gives an empty name when the workbook has no sheet, and the row count below then
    // fails the test.
    const QList<SheetRow> rows = workbook.ReadSheet(workbook.SheetNames().value(0));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QVariantList({"ID", "金额", "日期"}));
    // Sorted by the amount, falling.
    EXPECT_EQ(rows[1], QVariantList({2.0, 7.5, QDateTime(QDate(2024, 3, 5), QTime(10, 30))}));
    // The workbook returns numbers as doubles and dates as date-times, so a date stored without a
    // time comes back at midnight.
    EXPECT_EQ(rows[2], QVariantList({1.0, 2.5, QDateTime(QDate(2024, 1, 1), QTime(0, 0))}));
}

// Printed cells: Latin and Chinese text stand on one baseline, inside the
// cell, whatever font each script's glyphs come from.
TEST(GridPrintLines, EveryScriptStandsOnOneBaselineInsideItsCell)
{
    QImage img(400, 80, QImage::Format_RGB32);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(9);
    // Measured for the image itself, so the metrics use the same resolution as the painting.
    const GridLineMetrics line = GridLineMetricsOf(font, &img);
    ASSERT_GT(line.height(), 0);
    // One and a half lines high, which leaves room to see whether the text keeps clear of both
    // borders.
    const QRect cell(10, 10, 300, int(std::ceil(line.height() * 3 / 2)));
    // The rows holding ink of a text drawn alone in the cell.
    auto inkRows = [&](const QString& text) {
        // Starts from a white image each time, so the rows found belong to this text alone.
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        DrawGridCellText(p, cell, text, Qt::AlignLeft, line);
        // Painting has to end before the pixels are read.
        p.end();
        // -1 means that no ink was found, which the loop below checks for before it compares
        // anything.
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (top < 0)
                        top = y;
                    // Overwritten by each later row with ink, so the lowest one remains; one dark
                    // pixel is enough to count a row.
                    bottom = y;
                    break;
                }
        return std::pair{top, bottom};
    };
    // Neither letter has a part below the baseline, so the last row with ink marks the baseline
    // itself.
    const auto latin = inkRows(QStringLiteral("HE"));
    const auto chinese = inkRows(QStringLiteral("国王"));
    for (const auto& [top, bottom] : {latin, chinese}) {
        ASSERT_GE(top, 0);
        EXPECT_GT(top, cell.top());
        EXPECT_LT(bottom, cell.bottom()) << "the text touches the lower border";
    }
    // Chinese glyphs reach a little below the baseline Latin capitals stand on, never a line lower.
    EXPECT_LE(std::abs(chinese.second - latin.second), int(std::ceil(line.descent)));
}
