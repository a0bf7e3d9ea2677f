// The temporary report of the master grid: its layout from the visible
// columns, its window, printing, and storing it as a report of the node.
#include "report_fixture.h"

#include "platform/grid/db_grid_eh.h"
#include "reports/report_designer.h"
#include "reports/report_temp.h"

#include <QFontMetrics>
#include <QLabel>
#include "platform/report/printer_setup_dialog.h"
#include <QRadioButton>
#include <QPrinter>
#include <QToolButton>

namespace {

// The fixture's SQL writes this node number as a literal 30 too, so the two have to change
// together.
enum { kWide = 30 };

// Gives each test an open node whose master grid has known columns. Pressing the toolbar button
// fills two globals, FormRptShowTemp (the window) and QuickReportPrvTemp (the report), and the
// tests read their results from these. doc() is the data set the report is expected to run over.
class TemporaryReport : public ReportLibrary {
protected:
    struct Column {
        // Serves as the data field of the cell and also as the expected title, because no caption
        // is set on the grid column.
        const char* field;
        // The grid column's width. The report's cell takes the larger of this and the title's text
        // width.
        int width;
        bool visible;
        bool right;  // right-aligned
    };
    // Five visible columns and a hidden one; "Sm" is narrower than its name
    // in the (large) title font.
    const std::vector<Column> columns = {
        {"ID", 40, true, true},     {"Name", 120, true, false}, {"Hidden", 50, false, false},
        {"Qty", 60, true, true},    {"Price", 70, true, true},  {"Sm", 8, true, false},
    };
    // Kept as a member so that a test can measure the titles with the same font the grid was
    // given.
    QFont titleFont;

    void SetUp() override
    {
        ReportLibrary::SetUp();
        // A skip or a fatal failure in the base set-up only ends that function, so it has to be
        // asked for here before the library is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // One table column for each entry of the columns list, the hidden one included.
        db().Execute("CREATE TABLE Wide (ID int, Name varchar(20), Hidden varchar(5), Qty int, Price float, Sm smallint)");
        // Two records with five visible fields each give ten data texts on the page. The values
        // 'x' and 'y' belong to the hidden column and must not turn up there.
        db().Execute("INSERT INTO Wide VALUES (1,'Apple','x',3,1.5,1),(2,'Pear','y',8,2.25,2)");
        addNode(kWide, kClass, QStringLiteral("宽表"), true, 0, "Wide", 9);
        // QuickRepID gets the node's own number, so a report stored from this node is later found
        // in QuickRep under ID = 30.
        db().Execute("UPDATE Template SET InputTypeID = ID, QuickRepID = ID, DecisionID = ID WHERE ID = 30");
        // The row was changed by direct SQL behind the data set's back. It is reopened first so
        // that ReadTemplate works from the new values.
        DataMdl->TableTemplate->Close();
        DataMdl->TableTemplate->Open();
        form->ReadTemplate();
        open(kWide);
        // A fatal failure here keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(doc().Active());
        titleFont = form->DBGridDocs->TitleFont();
        // Large on purpose: at 20 pixels a short title such as "Sm" is wider than its 8 unit
        // column, which brings the title's width into play. Bold widens it further.
        titleFont.setPixelSize(20);
        titleFont.setBold(true);
        // Drops whatever columns the grid has by now, so that the order of the cells is the order
        // of the list.
        form->DBGridDocs->Columns.Clear();
        for (const Column& c : columns) {
            TColumnEh* col = form->DBGridDocs->Columns.Add();
            col->SetFieldName(QString::fromLatin1(c.field));
            col->SetWidth(c.width);
            col->SetVisible(c.visible);
            col->SetTitleFont(titleFont);
        }
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so a test that closed the window or never opened
        // it passes through here as well. Both go before the base tear-down because the report
        // still refers to the data set.
        delete FormRptShowTemp;
        delete QuickReportPrvTemp;
        ReportLibrary::TearDown();
    }
    // The names come in the order of the band's child list, so the result also shows which objects
    // were put behind others.
    static QStringList names(const TControl* band)
    {
        QStringList out;
        for (int i = 0; i < band->ControlCount(); ++i)
            out << band->Controls(i)->Name();
        return out;
    }
    // Looks at direct children only and returns the first match, or null when there is none.
    static TControl* child(const TControl* band, const QString& name)
    {
        for (int i = 0; i < band->ControlCount(); ++i)
            if (band->Controls(i)->Name() == name)
                return band->Controls(i);
        return nullptr;
    }
    // Flattens all pages into one list of texts with their rectangles, so that two documents can
    // be compared by ==. Items of other kinds are left out, and where a page ends is not recorded.
    static QList<std::pair<QString, QRectF>> textsOf(const TReportDocument& doc)
    {
        QList<std::pair<QString, QRectF>> out;
        for (const TReportPage& page : doc.pages)
            for (const TPageItem& it : page.items)
                if (it.kind == TPageItem::Text || it.kind == TPageItem::Rect)
                    out.append({it.text, it.rect});
        return out;
    }
};

// Follows one press of the button through to the pages: the window, the heading, the objects and
// geometry for each column, and last the texts as rendered.
TEST_F(TemporaryReport, TheGridsVisibleColumnsBecomeFramedCells)
{
    form->ToolButtonGridToRepClick();
    ASSERT_NE(QuickReportPrvTemp, nullptr);
    ASSERT_NE(FormRptShowTemp, nullptr);
    EXPECT_EQ(FormRptShowTemp->windowTitle(), QStringLiteral("表格界面预览打印"));
    EXPECT_TRUE(FormRptShowTemp->isVisible());
    EXPECT_TRUE(form->isEnabled());  // the window does not block the main window
    TControl* r = QuickReportPrvTemp->Report();
    // The reference is read through the property's index and must be the node's own data set
    // object, not a copy with the same records.
    EXPECT_EQ(r->slotReference(r->FindProp(QStringLiteral("DataSet"))->Index), &doc());

    // The page heading: the node's name.
    TControl* header = ReportBand(r, TQRBandType::rbPageHeader);
    ASSERT_NE(header, nullptr);
    TControl* heading = child(header, QStringLiteral("TQRLabel0"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->Caption(), QStringLiteral("宽表"));
    EXPECT_EQ(heading->Left(), 300);
    EXPECT_EQ(heading->Top(), 10);
    EXPECT_TRUE(GetPropValue(heading, QStringLiteral("AutoSize")).toBool());
    EXPECT_TRUE(GetPropValue(heading, QStringLiteral("Transparent")).toBool());
    EXPECT_EQ(GetPropValue(heading, QStringLiteral("Font.Size")).toInt(), 16);

    TControl* columnHeader = ReportBand(r, TQRBandType::rbColumnHeader);
    TControl* detail = ReportBand(r, TQRBandType::rbDetail);
    // Both bands are dereferenced from here on, so a missing one has to end the test.
    ASSERT_TRUE(columnHeader && detail);
    // The frames were sent to the back.
    EXPECT_EQ(names(detail), (QStringList{"TQRShape9", "TQRShape7", "TQRShape5", "TQRShape3", "TQRShape1", "TQRDBText0",
                                          "TQRDBText1", "TQRDBText2", "TQRDBText3", "TQRDBText4"}));
    // The labels start at 1 because TQRLabel0 is the page heading. Shapes are numbered in pairs,
    // 2n for the title's frame and 2n + 1 for the cell's, which is why this band has only even
    // numbers. Each frame sent to the back passes those before it, so the last one made stands
    // first.
    EXPECT_EQ(names(columnHeader), (QStringList{"TQRShape8", "TQRShape6", "TQRShape4", "TQRShape2", "TQRShape0", "TQRLabel1",
                                                "TQRLabel2", "TQRLabel3", "TQRLabel4", "TQRLabel5"}));
    // x is the left edge of the next frame, n the number of visible columns met so far.
    int x = 0, n = 0;
    // Built from the bold font. The labels lose the bold, but the width is still that of the bold
    // title.
    const QFontMetrics title(titleFont);
    for (const Column& c : columns) {
        // A hidden column moves neither x nor n, so the names have no gap: Qty is the fourth entry
        // of the list but gets n = 2, hence TQRDBText2 and TQRLabel3.
        if (!c.visible)
            continue;
        SCOPED_TRACE(c.field);
        TControl* text = child(detail, QStringLiteral("TQRDBText%1").arg(n));
        TControl* label = child(columnHeader, QStringLiteral("TQRLabel%1").arg(n + 1));
        TControl* cellFrame = child(detail, QStringLiteral("TQRShape%1").arg(2 * n + 1));
        TControl* headFrame = child(columnHeader, QStringLiteral("TQRShape%1").arg(2 * n));
        // For "Sm" the title decides, being wider than 8. Price gets 70 as long as its title is
        // not wider than that.
        const int width = qMax(c.width, title.horizontalAdvance(QString::fromLatin1(c.field)));
        // The text lies 2 units inside its frame at the left and 5 below the top of the band.
        EXPECT_EQ(QRect(text->Left(), text->Top(), text->Width(), text->Height()), QRect(x + 2, 5, width, 17));
        EXPECT_EQ(GetPropValue(text, QStringLiteral("DataField")).toString(), QString::fromLatin1(c.field));
        EXPECT_FALSE(GetPropValue(text, QStringLiteral("AutoSize")).toBool());
        EXPECT_TRUE(GetPropValue(text, QStringLiteral("Transparent")).toBool());
        // 1 is right-aligned and 0 left-aligned. Not every number column goes to the right: Sm is
        // a smallint and is still expected at the left.
        EXPECT_EQ(GetPropValue(text, QStringLiteral("Alignment")).toInt(), c.right ? 1 : 0);
        EXPECT_EQ(text->slotReference(text->FindProp(QStringLiteral("DataSet"))->Index), &doc());
        EXPECT_EQ(QRect(label->Left(), label->Top(), label->Width(), label->Height()), QRect(x + 2, 5, width, 17));
        EXPECT_EQ(label->Caption(), QString::fromLatin1(c.field));
        // 2 is centred, whatever the alignment of the data below.
        EXPECT_EQ(GetPropValue(label, QStringLiteral("Alignment")).toInt(), 2);
        EXPECT_EQ(GetPropValue(label, QStringLiteral("Font.Style")).toUInt(), 0u);  // the title's bold is dropped
        // A negative height gives the character height in pixels, so -20 matches the 20 pixel
        // title font.
        EXPECT_EQ(GetPropValue(label, QStringLiteral("Font.Height")).toInt(), -20);
        // The frame adds 4 to the text's width, 2 on each side, and 8 to its height. A 40 unit
        // column at x = 0 has its text from 2 to 42 and its frame from 0 to 44, and the next frame
        // then starts at 43, so neighbours share a line.
        EXPECT_EQ(QRect(headFrame->Left(), headFrame->Top(), headFrame->Width(), headFrame->Height()),
                  QRect(x, 0, width + 4, 17 + 8));
        EXPECT_EQ(QRect(cellFrame->Left(), cellFrame->Top(), cellFrame->Width(), cellFrame->Height()),
                  QRect(x, 0, width + 4, 17 + 8));
        // The next frame begins one unit before this one ends.
        x += width + 4 - 1;
        ++n;
    }
    EXPECT_EQ(n, 5);
    // The band is 23 high but its frames are 25, so each row's frames reach 2 units into the row
    // below.
    EXPECT_EQ(columnHeader->Height(), 17 + 6);
    EXPECT_EQ(detail->Height(), 17 + 6);

    // The pages: a heading, a header row and one row per record.
    const TReportDocument& pages = QuickReportPrvTemp->Pages();
    // The first page is indexed below, so a wrong count ends the test here.
    ASSERT_EQ(pages.PageCount(), 1);
    QStringList texts;
    for (const TPageItem& it : pages.pages[0].items)
        if (it.kind == TPageItem::Text)
            texts << it.text;
    // Ten data texts follow the heading and the five titles. Neither the hidden column's title nor
    // its values are among them.
    EXPECT_EQ(texts, (QStringList{"宽表", "ID", "Name", "Qty", "Price", "Sm", "1", "Apple", "3", "1.5", "1", "2", "Pear",
                                  "8", "2.25", "2"}));
    EXPECT_EQ(FormRptShowTemp->Panel8->text(), QStringLiteral("第1页 总1页"));
}

// Takes the window through its life: printing, being replaced by a second press, being closed, and
// a press while the node's data set is closed.
TEST_F(TemporaryReport, PrintingLogsAndAClosedNodeBuildsNothing)
{
    SystemInfo.IRDOption = true;
    SystemInfo.LibPath = lib;
    form->ToolButtonGridToRepClick();
    ASSERT_NE(FormRptShowTemp, nullptr);
    FormRptShowTemp->BitBtnPrint->click();
    EXPECT_EQ(printer.jobs, 1);
    ASSERT_FALSE(logRows().isEmpty());
    // Only the beginning is compared, since the summary goes on with the remaining fields.
    EXPECT_TRUE(logRows().last().startsWith(QStringLiteral("打印报表|[宽表]节点\\临时报表|报表内容摘要:\r\nID=1\r\nName=Apple")));
    // A second one replaces the first report and window.
    QPointer<TFormRptShowTemp> first = FormRptShowTemp;
    form->ToolButtonGridToRepClick();
    // No events are processed between the press and this check, so the old window must be deleted
    // at once and not merely scheduled for it.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(FormRptShowTemp, nullptr);
    // Closing the window ends the report.
    FormRptShowTemp->close();
    // Closing only posts the deletion. A null receiver delivers the pending deletions of all
    // objects now, without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormRptShowTemp, nullptr);
    // The report goes together with its window, though only the window was closed.
    EXPECT_EQ(QuickReportPrvTemp, nullptr);
    // With the data set closed the press must return before it makes anything, so both globals
    // stay as they were.
    doc().Close();
    form->ToolButtonGridToRepClick();
    EXPECT_EQ(FormRptShowTemp, nullptr);
}

// A round trip: the pages on show are remembered, the report is stored, opened again from the
// report list and compared by text and position.
TEST_F(TemporaryReport, StoringMakesAReportThatOpensAndPrintsTheSamePages)
{
    form->ToolButtonGridToRepClick();
    ASSERT_NE(FormRptShowTemp, nullptr);
    // Taken as a copy before anything is stored, so later work on the report cannot change what is
    // compared.
    const auto shown = textsOf(QuickReportPrvTemp->Pages());
    // The later record counts are relative to this one, so reports the fixture already holds do
    // not matter.
    const int rows = DataMdl->TableQRep->RecordCount();
    {
        ScriptedDialogs d;
        // The answer has to be queued before the click, because the name box is opened and
        // answered inside it.
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), QStringLiteral("表格报表"));
        FormRptShowTemp->ToolButtonSave->click();
    }
    EXPECT_EQ(DataMdl->TableQRep->RecordCount(), rows + 1);
    // Reads the current record, so this also checks that the data set was left on the new report.
    EXPECT_EQ(DataMdl->TableQRep->FieldByName("QRName")->AsString(), QStringLiteral("表格报表"));
    EXPECT_FALSE(DataMdl->TableQRep->FieldByName("QRep")->IsNull());
    // Asked by SQL, so it shows that the record reached the table and is not just pending in the
    // data set. 30 is the node's QuickRepID.
    EXPECT_EQ(dbValue("SELECT COUNT(*) FROM QuickRep WHERE QRName = '表格报表' AND ID = 30").toInt(), 1);
    // Opening it from the report list shows the same pages.
    {
        ScriptedDialogs d;
        // The function stands in for the user while the dialog is open. The pages are compared
        // inside it, when the opened report is certain to exist.
        d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
            EXPECT_EQ(textsOf(QuickReportPrv->Pages()), shown);
            static_cast<TFormRptShow&>(dialog).BitBtnPrint->click();
            return int(mrOk);
        });
        form->MenuInfoDocShowClick();
    }
    // The one job comes from the dialog opened out of the report list. The temporary window was
    // not asked to print in this test.
    EXPECT_EQ(printer.jobs, 1);
    // Its data texts fell back to the master data set; its data set too.
    NewQuickReportPrv();
    // Loads the stored record into a fresh report without a window, so that its objects can be
    // looked at directly.
    ASSERT_TRUE(QuickReportPrv->LoadQRRep(CurrentStoredReport()));
    TControl* r = QuickReportPrv->Report();
    EXPECT_EQ(r->slotReference(r->FindProp(QStringLiteral("DataSet"))->Index), &doc());
    EXPECT_NE(ReportBand(r, TQRBandType::rbPageHeader), nullptr);
    EXPECT_NE(ReportBand(r, TQRBandType::rbTitle), nullptr);

    // Cancelling the name box stores nothing; an empty name is refused by the save.
    {
        ScriptedDialogs d;
        // No value means the box was cancelled. The empty string further down means it was
        // confirmed with nothing typed, which takes another path.
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), std::nullopt);
        FormRptShowTemp->ToolButtonSave->click();
    }
    EXPECT_EQ(DataMdl->TableQRep->RecordCount(), rows + 1);
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), QString());
        // The refusal comes as a second box, after the name box has been confirmed.
        d.expectMessage(QStringLiteral("请在保存前在报表格式栏里定义好报表名字!"), IDOK, QStringLiteral("保存报表"));
        FormRptShowTemp->ToolButtonSave->click();
    }
    // The data set now stands on a record without report contents: the save gave up before it
    // wrote them.
    EXPECT_TRUE(DataMdl->TableQRep->FieldByName("QRep")->IsNull());
}

// Storing goes through a designer of its own: a designer open on another
// report keeps its report as it was, and the stored report holds the
// temporary report's objects only.
TEST_F(TemporaryReport, StoringLeavesAnOpenDesignerAsItWas)
{
    form->ToolButtonGridToRepClick();
    ASSERT_NE(FormRptShowTemp, nullptr);
    // The constructor also registers the designer in the global FormQRDesign, which is what the
    // check after the save compares.
    auto* open = new TFormQRDesign(form.get());
    TControl* detail = SetBandOn(open->QuickRep, TQRBandType::rbDetail);
    // The label exists only in the open designer. It is the marker that must neither vanish from
    // there nor turn up in the stored report.
    auto* mine = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRLabel"), detail));
    mine->SetName(QStringLiteral("Mine"));
    mine->SetParent(detail);
    mine->SetCaption(QStringLiteral("我的标签"));
    // Laid out before the snapshot, so that a later layout pass cannot look like a change to the
    // report.
    open->LayoutBands();
    // The whole report in its stored form. Comparing the bytes before and after catches a change
    // to any stored property, not just to the label.
    const QByteArray was = WriteReportBlob(open->QuickRep);
    {
        ScriptedDialogs d;
        d.expectInput(QStringLiteral("注意不要与其他报表同名！"), QStringLiteral("表格报表"));
        FormRptShowTemp->ToolButtonSave->click();
    }
    // The save uses a designer of its own in between, so the global has to point at this one again
    // afterwards.
    EXPECT_EQ(FormQRDesign, open);
    EXPECT_EQ(WriteReportBlob(open->QuickRep), was);
    EXPECT_EQ(mine->Parent(), detail);

    // Made without an owner, so the test holds it and frees it.
    std::unique_ptr<TControl> stored(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr)));
    ASSERT_TRUE(ReadReportBlob(DataMdl->TableQRep->FieldByName(QStringLiteral("QRep"))->AsBytes(), stored.get()));
    const TControl* storedDetail = ReportBand(stored.get(), TQRBandType::rbDetail);
    ASSERT_NE(storedDetail, nullptr);
    // Same objects in the same order, so the frames are still behind the texts after storing.
    EXPECT_EQ(names(storedDetail), names(ReportBand(QuickReportPrvTemp->Report(), TQRBandType::rbDetail)));
    EXPECT_EQ(child(storedDetail, QStringLiteral("Mine")), nullptr);
    SystemInfo.ReportModified = false;
    delete open;
}

// Changing the paper has to rebuild the report but keep the window. A second press of the toolbar
// button, by contrast, replaces both.
TEST_F(TemporaryReport, ThePrinterSetUpBuildsTheReportAgainInTheSameWindow)
{
    form->ToolButtonGridToRepClick();
    ASSERT_NE(FormRptShowTemp, nullptr);
    TFormRptShowTemp* window = FormRptShowTemp;
    ScriptedDialogs setup;
    setup.expectModal(QStringLiteral("PrinterSetupDialog"), [](QDialog& dlg) {
        // Landscape is chosen because it shows on the page itself: the width becomes larger than
        // the height.
        static_cast<TQRPrinterSetupDialog&>(dlg).RadioButtonLandscape->setChecked(true);
        return int(mrOk);
    });
    window->BitBtnPrintSetup->click();
    // Compares the pointer, so a new window that merely looks the same would fail.
    EXPECT_EQ(FormRptShowTemp, window);
    const TReportPage& page = QuickReportPrvTemp->Pages().pages.at(0);
    EXPECT_GT(page.size.width(), page.size.height());
    // Built once more from the grid: the same objects, not twice.
    EXPECT_EQ(ReportBand(QuickReportPrvTemp->Report(), TQRBandType::rbDetail)->ControlCount(), 10);
    EXPECT_EQ(window->QRPreview->PageNumber(), 1);
}

// The edge case with nothing to lay out: no cell, title or frame, but the report and its heading
// are still made.
TEST_F(TemporaryReport, AGridWithoutVisibleColumnsStillBuildsTheHeading)
{
    for (int i = 0; i < form->DBGridDocs->Columns.Count(); ++i)
        form->DBGridDocs->Columns.Items(i)->SetVisible(false);
    form->ToolButtonGridToRepClick();
    ASSERT_NE(QuickReportPrvTemp, nullptr);
    TControl* detail = ReportBand(QuickReportPrvTemp->Report(), TQRBandType::rbDetail);
    EXPECT_EQ(detail->ControlCount(), 0);
    EXPECT_EQ(detail->Height(), 40);  // a new band's height, left as it was
    QStringList texts;
    for (const TPageItem& it : QuickReportPrvTemp->Pages().pages.at(0).items)
        if (it.kind == TPageItem::Text)
            texts << it.text;
    // The two records still pass through the detail band, but with no objects on it they add no
    // text.
    EXPECT_EQ(texts, QStringList{"宽表"});
}

} // namespace
