// The Excel and CSV exchange window on a real node: imports from .xls, .xlsx
// and CSV files through the field map into the node's data (its rules and
// rights), stopping an import, and the exports of a grid to a workbook and to
// a CSV file.
#include "../dataview/node_page_fixture.h"
#include "core/current_node.h"
#include "dataview/grid_export.h"
#include "exchange/csv_dataset.h"
#include "exchange/exchange_progress.h"
#include "exchange/form_grid_and_excel.h"
#include "exchange/grid_workbook.h"
#include "platform/text/text.h"
#include "table_rows.h"
#include "workbook_files.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

// Drives the exchange window by calling its button handlers directly, with each expected dialog
// scripted beforehand, and then judges the outcome by reading the table, the exported file or the
// data set's state. SetUp builds an Items table and a node over it; window() makes the form and
// fills its lists, and must run before the helpers that choose a source or read the field map.
// Choosing a workbook or CSV file fills the map, and the import handler then posts rows through
// the node's own data set. Export tests go the other way: they hide a column, place the cursor,
// export, read the file back and check that the cursor stayed put.
constexpr int kItems = 20;

// Records the documents handed to the desktop's handler while it lives.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so the string must match the slot open() below and
    // the class needs Q_OBJECT.
    OpenedFiles() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~OpenedFiles() override
    {
        // Unregistered before the members go, so that no later file URL is sent to a dying object.
        QDesktopServices::unsetUrlHandler("file");
        // The recorded documents are deleted from disk here, so a test has to read an exported
        // file while this object is still alive.
        for (const QUrl& u : urls)
            QFile::remove(u.toLocalFile());
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class GridAndExcel : public NodePageFixture {
protected:
    // Null until window() is called; the helpers below that use it don't check.
    std::unique_ptr<TFormGridAndExcel> w;

    void SetUp() override
    {
        NodePageFixture::SetUp();
        // Total is a stored column, so a value copied from a file and one computed by the node's
        // rule can be told apart.
        db().Execute("CREATE TABLE Items (ID INTEGER PRIMARY KEY, Name varchar(50), Qty int, Price float, "
                     "Since datetime, Total float)");
        addNode(kItems, kClass, "货品", true, 0, "Items", 9);
        // The rule multiplies the two imported fields: Qty 2 and Price 1.5 give Total 3. The
        // literal 20 here and in the later Template updates has to equal kItems.
        db().Execute("UPDATE Template SET RecC = 'Total=Qty*Price' WHERE ID = 20");
        reopenNode(kItems);
    }
    void TearDown() override
    {
        // The window was built on form.get(), so it goes before the base fixture takes down its
        // own objects.
        w.reset();
        NodePageFixture::TearDown();
    }
    // The node opened again after its Template row changed.
    void reopenNode(int id)
    {
        // Going to another node first makes the last open(id) a real change of node even when id
        // was already current. In between, the Template table is closed and opened to fetch the
        // changed row, and the form reads it again.
        open(kGoods);
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(id);
    }
    TFormGridAndExcel& window()
    {
        // On a second call the new window is constructed before the assignment destroys the
        // previous one. FormShow is called by hand because the window is not shown on screen here.
        w = std::make_unique<TFormGridAndExcel>(form.get());
        w->FormShow();
        return *w;
    }
    // Gives the zero-based row of the map whose target field has exactly this name, case included,
    // or -1 when there is none.
    int row(const QString& target) const
    {
        for (int r = 0; r < w->StringGridFieldsRep->rowCount(); ++r)
            if (w->StringGridFieldsRep->item(r, 0)->text() == target)
                return r;
        return -1;
    }
    // The target must be in the map: for an unknown name row() gives -1, and item() then returns
    // null.
    QString mapped(const QString& target) const { return w->StringGridFieldsRep->item(row(target), 1)->text(); }
    // Ordering by ID gives the rows in the order they were inserted, which the comparisons by
    // position rely on.
    QList<QVariantList> items() { return TableRows(db(), "SELECT ID, Name, Qty, Price, Since, Total FROM Items ORDER BY ID"); }
    // A file beside the program holding `bytes`.
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        const QString path = exeFile(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f leaves scope, so the caller receives the path of a
        // complete file.
        f.write(bytes);
        return path;
    }
    // A CSV file of the fixture sheet's rows (and `extra` more of the same kind).
    QString goodsCsv(int extra = 0)
    {
        // The values are chosen to show up if they are copied wrongly: IDs 99 and 98 differ from
        // the generated 1 and 2, and 999 differs from either computed total. The second name holds
        // a comma and doubled quotes, and reads back as Pear, "big".
        QByteArray text = "ID,Name,Qty,Price,Since,total\r\n"
                          "99,苹果 红,2,1.5,2024-03-01,999\r\n"
                          "98,\"Pear, \"\"big\"\"\",4,2.25,2023-12-31,999\r\n";
        // These rows follow the two above, so goodsCsv(40) holds 42 records. For i = 0 the line is
        // 0,n0,1,1,, with Since and total left empty.
        for (int i = 0; i < extra; ++i)
            text += QByteArray::number(i) + ",n" + QByteArray::number(i) + ",1,1,,\r\n";
        return fileOf("goods.csv", ToGbk(QString::fromUtf8(text)));
    }
    // A workbook of the fixture sheet's rows, written by the workbook writer.
    QString goodsXlsx()
    {
        GridContent c;
        c.titles = {"ID", "Name", "Qty", "Price", "Since", "total"};
        // One kind per title, in the same order. Since is given as a string, so the import has to
        // turn the text 2024-03-01 into a date itself.
        c.kinds = {TGridFieldKind::Integer, TGridFieldKind::String, TGridFieldKind::Integer, TGridFieldKind::Float,
                   TGridFieldKind::String, TGridFieldKind::Integer};
        c.widths = {60, 60, 60, 60, 60, 60};
        // texts and values describe the same rows cell by cell and must be changed together.
        c.texts = {{"99", "苹果 红", "2", "1.5", "2024-03-01", "999"}, {"98", "Pear, \"big\"", "4", "2.25", "2023-12-31", "999"}};
        c.values = {{99, "苹果 红", 2, 1.5, "2024-03-01", 999}, {98, "Pear, \"big\"", 4, 2.25, "2023-12-31", 999}};
        const QString path = exeFile("goods.xlsx");
        GridWorkbookOptions o;
        // The test looks for the sheet under this name in the window's list, so both must agree.
        o.sheetName = QStringLiteral("货品");
        WriteGridWorkbook(c, path, o);
        return path;
    }
    void chooseWorkbook(const QString& path, const QString& sheet)
    {
        {
            // The answer is queued before the click because the handler opens the dialog while it
            // runs.
            ScriptedDialogs d;
            d.expectOpenFile(path);
            w->ButtonSelectLibClick();
            // value(0) yields a default entry when no dialog was asked for, so the title
            // comparison fails instead of reading past the end.
            EXPECT_EQ(d.asked.value(0).file.title, QStringLiteral("选择Excel文件"));
        }
        EXPECT_EQ(w->Editdestination->text(), path);
        // The index is set first because the change handler has to see the new choice. A sheet
        // that isn't listed gives index -1, which clears the selection.
        w->ComboBoxTableName->setCurrentIndex(w->ComboBoxTableName->findText(sheet));
        w->ComboBoxTableNameChange();
    }
    void chooseCsv(const QString& path)
    {
        ScriptedDialogs d;
        d.expectOpenFile(path);
        w->ButtonCsvInPathClick();
        // Picking a file is what makes the import button available.
        EXPECT_TRUE(w->ButtonCsvIn->isEnabled());
    }
    void chooseGrid(const QString& name)
    {
        // Same order as for the sheet: select the entry, then run the handler that makes it the
        // target.
        w->ComboBoxGridName->setCurrentIndex(w->ComboBoxGridName->findText(name));
        w->ComboBoxGridNameChange();
    }
};

TEST_F(GridAndExcel, ImportsAppendTheRowsThroughTheNodesRule)
{
    // Shared by the three sources, so they must give identical rows. Totals are 2*1.5 = 3 and
    // 4*2.25 = 9, and dates without a time arrive as midnight.
    const QList<QVariantList> expected = {
        {1, "苹果 红", 2, 1.5, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 3.0},
        {2, "Pear, \"big\"", 4, 2.25, QDateTime(QDate(2023, 12, 31), QTime(0, 0)), 9.0},
    };
    // Choosing and running are separate steps so that the proposed field map can be checked
    // between them.
    const struct {
        const char* what;
        std::function<void()> choose;
        std::function<void(TFormGridAndExcel&)> run;
    } sources[] = {
        {"the .xls fixture", [this] { chooseWorkbook(FixturePath("exchange/goods.xls"), "货品"); },
         [](TFormGridAndExcel& f) { f.ButtonExcelToGridClick(); }},
        {"a .xlsx workbook", [this] { chooseWorkbook(goodsXlsx(), "货品"); },
         [](TFormGridAndExcel& f) { f.ButtonExcelToGridClick(); }},
        {"a GBK CSV file", [this] { chooseCsv(goodsCsv()); }, [](TFormGridAndExcel& f) { f.ButtonCsvInClick(); }},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        db().Execute("DELETE FROM Items");
        // sqlite_sequence holds SQLite's autoincrement counters; clearing the entry lets every
        // round start again at ID 1, as the expected rows require.
        db().Execute("DELETE FROM sqlite_sequence WHERE name = 'Items'");
        // The rows were deleted behind the data set's back, so the node is opened again to drop
        // them from it.
        reopenNode(kItems);
        window();
        // The main table is the first entry and the target from the start, without chooseGrid()
        // being called.
        EXPECT_EQ(w->ComboBoxGridName->itemText(0), QStringLiteral("(主表)"));
        EXPECT_EQ(w->ExchangeTarget(), DataMdl->Tabledoc);
        s.choose();
        // Exact names are mapped; "total" differs from Total in case only.
        EXPECT_EQ(mapped("Name"), "Name");
        EXPECT_EQ(mapped("Since"), "Since");
        EXPECT_EQ(mapped("ID"), "ID");
        EXPECT_EQ(mapped("Total"), "");
        {
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("导入成功！"), IDOK, QStringLiteral("信息导入"));
            s.run(*w);
        }
        // The autoincrement key is never written; Total comes from the rule.
        EXPECT_EQ(items(), expected);
        // Back in browse state, so no half-entered record is pending after the last row.
        EXPECT_EQ(doc().State(), dsBrowse);
        EXPECT_FALSE(w->ProgressBar->isVisible());
    }
}

TEST_F(GridAndExcel, TheMapIsEditedThroughTheSourceBoxOverItsCell)
{
    window();
    chooseCsv(goodsCsv());
    // One entry for each of the six names in the CSV header.
    EXPECT_EQ(w->ComboBoxFieldsRep->count(), 6);
    w->StringGridFieldsRep->setCurrentCell(row("Total"), 1);
    EXPECT_EQ(w->SelectedCol(), 1);
    // SelectedRow() is one higher than the widget's row index: the first target, row 0 of the
    // widget, is reported as 1.
    EXPECT_EQ(w->SelectedRow(), row("Total") + 1);
    EXPECT_EQ(w->ComboBoxFieldsRep->geometry(), w->StringGridFieldsRep->visualItemRect(w->StringGridFieldsRep->item(row("Total"), 1)));
    // Total has no source yet, because the file spells it in lower case, so the box shows no
    // choice.
    EXPECT_EQ(w->ComboBoxFieldsRep->currentIndex(), -1);
    w->ComboBoxFieldsRep->setCurrentIndex(w->ComboBoxFieldsRep->findText("total"));
    // The handler writes the box's choice into the cell that is current, which is why the cell had
    // to be selected first.
    w->ComboBoxFieldsRepChange();
    EXPECT_EQ(mapped("Total"), "total");
    // The box shows the source of the cell it lies over.
    w->StringGridFieldsRep->setCurrentCell(row("Name"), 1);
    EXPECT_EQ(w->ComboBoxFieldsRep->currentText(), "Name");
    // Choosing the grid again starts at the first cell and keeps the sources.
    chooseGrid("(主表)");
    EXPECT_EQ(w->SelectedRow(), 1);
    EXPECT_EQ(mapped("Total"), "total");
    // A source that is not in the file leaves its target empty.
    w->StringGridFieldsRep->item(row("Name"), 1)->setText("Missing");
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("导入成功！"));
        w->ButtonCsvInClick();
    }
    // Both records are still imported, with Name null in the first; the size is asserted before
    // indexing into the result.
    ASSERT_EQ(items().size(), 2);
    EXPECT_TRUE(items()[0][1].isNull());
}

TEST_F(GridAndExcel, AnImportIntoADetailTableFollowsTheMasterRecord)
{
    open(kMasterDetail);
    // Stops here if the node lacks this detail table, since the rest of the test depends on it.
    ASSERT_TRUE(DataMdl->FindDetailAdoTable("Orders"));
    window();
    ASSERT_EQ(w->ComboBoxGridName->count(), 3);
    chooseGrid("Orders");
    EXPECT_EQ(w->ExchangeTarget(), DataMdl->FindDetailAdoTable("Orders"));
    EXPECT_EQ(w->StringGridFieldsRep->rowCount(), 3);
    // The file has no GoodsID column, so the link to the master can't come from it.
    const QString path = fileOf("orders.csv", "Amount\r\n5\r\n6\r\n");
    chooseCsv(path);
    // ".csv" is added to a name without one.
    w->EditCsvPath->setText(exeFile("orders"));
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("导入成功！"));
        w->ButtonCsvInClick();
    }
    // GoodsID 1 was supplied by the current master record as the two rows were appended.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Orders WHERE GoodsID = 1 AND Amount IN (5, 6)").toInt(), 2);

    // A detail table that is read-only, or whose grid offers no insert, takes no rows.
    const struct {
        const char* what;
        std::function<void(CurrentNode&)> change;
        const char* message;
    } refusals[] = {
        {"a read-only detail table", [](CurrentNode& n) { n.SetCurDetailTablesReadOnly("Orders", true); },
         "当前信息只读，没有修改权限！"},
        {"a detail grid without its insert button",
         [](CurrentNode& n) { n.SetCurDetailTablesDBNavigatorButtonsVisible("Orders", "nbInsert", false); }, "本信息禁止更新"},
    };
    // Both permissions are restored at the start of each round, so a refusal can come only from
    // the one change under test and not from the round before.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        CurrentNode& node = DataMdl->Node();
        node.SetCurDetailTablesReadOnly("Orders", false);
        node.SetCurDetailTablesDBNavigatorButtonsVisible("Orders", "nbInsert", true);
        r.change(node);
        ScriptedDialogs d;
        d.expectMessage(QString::fromUtf8(r.message), IDOK, QStringLiteral("权限限制"));
        w->ButtonCsvInClick();
        // Still the two rows of the earlier import: had the refused one written its rows, the
        // count would be 4.
        EXPECT_EQ(dbValue("SELECT COUNT(*) FROM Orders WHERE Amount IN (5, 6)").toInt(), 2);
    }
}

TEST_F(GridAndExcel, AUserWithoutTheAppendRightIsRefused)
{
    const struct {
        const char* what;
        const char* change;
        const char* message;
    } cases[] = {
        {"a read-only grid", "UPDATE Template SET GridReadOnly = 1 WHERE ID = 20", "当前信息只读，没有修改权限！"},
        {"a node that takes no new records", "UPDATE Template SET NoAppend = 1 WHERE ID = 20", "本信息禁止更新"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags are cleared before one is set, so each case tests a single restriction. The
        // node must then be reopened, because the form reads its Template row on opening.
        db().Execute("UPDATE Template SET GridReadOnly = 0, NoAppend = 0 WHERE ID = 20");
        db().Execute(c.change);
        reopenNode(kItems);
        window();
        // A file can still be chosen without the right; the refusal comes when the import is
        // started.
        chooseCsv(goodsCsv());
        ScriptedDialogs d;
        d.expectMessage(QString::fromUtf8(c.message), IDOK, QStringLiteral("权限限制"));
        w->ButtonCsvInClick();
        EXPECT_TRUE(items().isEmpty());
    }
}

TEST_F(GridAndExcel, AnImportStopsCleanlyWhenTheWindowClosesOrIsCancelled)
{
    const struct {
        const char* what;
        std::function<void(TFormGridAndExcel&)> stop;
    } cases[] = {
        {"closing the window is refused and stops the import", [](TFormGridAndExcel& f) { EXPECT_FALSE(f.close()); }},
        {"the cancel button of the progress window",
         [](TFormGridAndExcel&) {
             ExchangeProgressWindow* p = ExchangeProgressWindow::Current();
             // The progress window must exist in the middle of an import. A failed assertion
             // leaves just this lambda, before the pointer is used.
             ASSERT_NE(p, nullptr);
             p->ButtonCancel->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().Execute("DELETE FROM Items");
        reopenNode(kItems);
        window();
        // Shown for real this time, so that its visibility after the refused close can be checked.
        w->show();
        // 42 records in all, so a stop after 12 leaves 30 that must not arrive.
        chooseCsv(goodsCsv(40));
        // After the 12th record the user stops the import.
        int posts = 0;
        // The existing handler is kept and called first, so the node's own work after a post still
        // happens.
        TDataSetNotifyEvent previous = doc().AfterPost;
        TFormGridAndExcel* f = w.get();
        doc().AfterPost = [&, previous, f](TDataSet* ds) {
            if (previous)
                previous(ds);
            // The count is raised after the record was posted, so the twelfth one is already
            // stored and counts in the message. Testing for equality makes the stop happen once,
            // even if more posts were to follow.
            if (++posts == 12) {
                EXPECT_TRUE(f->Importing());
                c.stop(*f);
            }
        };
        {
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("导入已取消，已导入12条记录。"), IDOK, QStringLiteral("信息导入"));
            w->ButtonCsvInClick();
        }
        // Restored before the round ends, because the lambda refers to posts and c, which are gone
        // after it.
        doc().AfterPost = previous;
        EXPECT_EQ(items().size(), 12);
        EXPECT_EQ(doc().State(), dsBrowse);
        EXPECT_FALSE(w->Importing());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ExchangeProgressWindow::Current(), nullptr);
        w->hide();
    }
}

TEST_F(GridAndExcel, ARecordTheTargetRefusesStopsTheImportAndSaysWhere)
{
    window();
    // The second record has a text in the integer field Qty; the third is valid and shows whether
    // the import went on past the error.
    chooseCsv(fileOf("bad.csv", "Name,Qty\r\na,1\r\nb,many\r\nc,3\r\n"));
    try {
        w->ButtonCsvInClick();
        // Reached only when the import threw nothing.
        ADD_FAILURE() << "a number field took a text";
    } catch (const EDatabaseError& e) {
        // The message gives the failing record's position, 2, and the number already stored, 1.
        // Only this prefix is compared, since the reason that follows comes from the database
        // error.
        EXPECT_TRUE(e.Message.startsWith(QStringLiteral("第2条记录没有能够导入，已导入1条记录："))) << e.Message.toStdString();
    }
    // The record before stays; the refused one is not left half-made.
    ASSERT_EQ(items().size(), 1);
    EXPECT_EQ(items()[0][1], QVariant("a"));
    EXPECT_EQ(doc().State(), dsBrowse);
    EXPECT_FALSE(w->Importing());
}

TEST_F(GridAndExcel, TheWorkbookExportShowsTheVisibleTitlesOnItsSheet)
{
    open(kGoods);
    TDBGridEh* grid = form->DBGridDocs;
    for (int i = 0; i < grid->Columns.Count(); ++i)
        if (grid->Columns[i]->FieldName() == field("Price"))
            grid->Columns[i]->SetVisible(false);
    // The export walks through all records, so the cursor is put on a record that is neither first
    // nor last to show that it returns there.
    doc().setRecNo(2);
    const struct {
        const char* sheetText;
        // An empty sheet name falls back to the default one, which the second case checks.
        const char* sheet;
    } cases[] = {{"来自表格的数据", "来自表格的数据"}, {"", "来自表格的数据"}, {"导出", "导出"}};
    for (const auto& c : cases) {
        window();
        EXPECT_EQ(w->EditExporTableName->text(), QStringLiteral("来自表格的数据"));
        w->EditExporTableName->setText(QString::fromUtf8(c.sheetText));
        // Catches the workbook that the export opens when done, which is also how the test learns
        // its path. It has to outlive the reads below, as its destructor deletes the file.
        OpenedFiles opened;
        {
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("数据导出成功！"), IDOK, QStringLiteral("表格数据到Excel文件"));
            w->ButtonGridToExcelClick();
        }
        ASSERT_EQ(opened.urls.size(), 1);
        const QString path = opened.urls[0].toLocalFile();
        EXPECT_EQ(WorkbookSheetNames(path), QStringList({QString::fromUtf8(c.sheet)}));
        const QList<QStringList> rows = FirstSheetRows(path);
        // One title row and three records.
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0], QStringList({"ID", "商品名", "Qty"}));
        // Row 0 holds the titles, so index 2 is the second record.
        EXPECT_EQ(rows[2], QStringList({"2", "Pear", "8"}));
        EXPECT_EQ(doc().RecNo(), 2);
    }
}

TEST_F(GridAndExcel, TheCsvExportReadsBackEqualWithLongValues)
{
    // Commas, quotes, a space and Chinese characters together test the quoting and the encoding;
    // the tail of 30 letters makes the value long.
    const QString longName = QStringLiteral("一个很长的名字, 带\"引号\"和逗号 ") + QString(30, QLatin1Char('x'));
    db().Execute("UPDATE Goods SET Name = :N WHERE ID = 2", {{"N", longName}});
    open(kGoods);
    TDBGridEh* grid = form->DBGridDocs;
    for (int i = 0; i < grid->Columns.Count(); ++i)
        if (grid->Columns[i]->FieldName() == field("Qty"))
            grid->Columns[i]->SetVisible(false);
    // The cursor starts on the last record, so an export that began at the cursor would lose the
    // first two.
    doc().setRecNo(3);
    window();
    {
        ScriptedDialogs d;
        // The path is given without an extension, and the file is read back as out.csv: the export
        // adds it.
        d.expectSaveFile(exeFile("out"));
        d.expectMessage(QStringLiteral("数据导出成功！"), IDOK, QStringLiteral("表格数据到Excel文件"));
        w->ButtonCsvOutClick();
        EXPECT_EQ(d.asked.value(0).file.title, QStringLiteral("导出数据到CSV文件"));
        EXPECT_EQ(d.asked.value(0).file.fileName, QStringLiteral("NewCsv"));
    }
    TCSVDataSet back;
    back.setFileName(exeFile("out.csv"));
    back.Open();
    // The CSV header carries field names such as Name, where the workbook shows the column's
    // title, so the file can be mapped again by an import.
    EXPECT_EQ(back.FieldNames(), QStringList({"ID", "Name", "Price"}));
    QList<QStringList> rows;
    for (back.First(); !back.Eof(); back.Next())
        rows << QStringList{back.Fields[0]->AsString(), back.Fields[1]->AsString(), back.Fields[2]->AsString()};
    EXPECT_EQ(rows, QList<QStringList>({{"1", "Apple", "1.5"}, {"2", longName, "2"}, {"3", "Plum", "0.5"}}));
    // The grid's data set did not move.
    EXPECT_EQ(doc().RecNo(), 3);
}

TEST_F(GridAndExcel, ExportsEndSilentlyWithoutAGrid)
{
    open(kMasterDetail);
    window();
    // An entry that belongs to no grid of the node, so looking it up finds nothing.
    w->ComboBoxGridName->addItem("Ghost");
    chooseGrid("Ghost");
    {
        ScriptedDialogs d;  // nothing is asked
        w->ButtonGridToExcelClick();
    }
    {
        ScriptedDialogs d;
        // The CSV export asks for the path before it finds that there is no grid, so this dialog
        // must be scripted, yet no file may appear.
        d.expectSaveFile(exeFile("ghost.csv"));
        w->ButtonCsvOutClick();
    }
    EXPECT_FALSE(QFile::exists(exeFile("ghost.csv")));
    // Without a target an import says so.
    chooseCsv(goodsCsv());
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("请选定表格"), IDOK, QStringLiteral("Excel数据到表格界面"));
    w->ButtonCsvInClick();
}

TEST_F(GridAndExcel, AWorkbookThatCannotBeReadIsReported)
{
    window();
    // Has the extension of a workbook but not its content, so the failure comes from opening it
    // and not from the choice of file.
    const QString path = fileOf("not.xls", "plain text");
    ScriptedDialogs d;
    d.expectOpenFile(path);
    d.expectMessage(QStringLiteral("系统未找到合适的数据访问驱动程序"), IDOK, QStringLiteral("系统异常"));
    w->ButtonSelectLibClick();
    // The path isn't kept and no sheets are listed, so nothing can be imported from it.
    EXPECT_TRUE(w->Editdestination->text().isEmpty());
    EXPECT_EQ(w->ComboBoxTableName->count(), 0);
}

TEST_F(GridAndExcel, TheWindowIsReachedFromTheMenusAndTheGridExportsToAWorkbook)
{
    bool shown = false;
    {
        ScriptedDialogs d;
        // The callback runs while the dialog is modal; shown proves that it was really called and
        // its checks were made.
        d.expectModal("FormGridAndExcel", [&](QDialog& dialog) {
            auto& f = static_cast<TFormGridAndExcel&>(dialog);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("与Excel文件交换数据"));
            EXPECT_EQ(f.ComboBoxGridName->currentText(), QStringLiteral("(主表)"));
            // One map row for each of the six fields of Items, the node SetUp left open.
            EXPECT_EQ(f.StringGridFieldsRep->rowCount(), 6);
            shown = true;
            return int(mrCancel);
        });
        form->MenuGridAndExcel->trigger();
    }
    EXPECT_TRUE(shown);
    // The global pointer is cleared once the modal window has ended.
    EXPECT_EQ(FormGridAndExcel, nullptr);
    // The grid's "save as" in the Excel format goes through the same writer.
    open(kGoods);
    // The popup handler runs first, as it would for a user, and is told which grid the menu
    // belongs to.
    form->PopupMenuDBGridPopup(form->DBGridDocs);
    {
        ScriptedDialogs d;
        d.expectSaveFile(exeFile("g.xlsx"), 1);
        form->MenuDBGridEhExportClick();
    }
    // Price is visible here, so all four titles appear.
    EXPECT_EQ(FirstSheetRows(exeFile("g.xlsx")).value(0), QStringList({"ID", "商品名", "Qty", "Price"}));
}

}  // namespace

#include "grid_and_excel_test.moc"
