// Stored reports run for the user: the preview window, printing between the
// report's scripts, the start-page check, the log, damaged reports, printing
// every record, and the data set a loaded report is bound to.
#include "report_fixture.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include "platform/report/printer_setup_dialog.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPrinter>
#include <QTemporaryDir>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace {

// Runs stored reports the way a user does and checks what reaches the preview, the printer, the
// log and the disk. Tests build a design with the helpers, call store() to put it into the current
// report row, and then start it from a menu handler or a direct print call. Preview and set-up
// windows are modal, so the expected dialogs are registered with ScriptedDialogs beforehand, and
// checks on an open window run inside its callback. A recording print target usually takes the
// place of the printer and keeps the number of jobs and the texts of the pages.
class ReportRunner : public ReportLibrary {
protected:
    // A listing of the goods: title, column header, detail, summary.
    void listing()
    {
        add(band(TQRBandType::rbTitle, 30), "TQRLabel", QStringLiteral("商品清单"));
        add(band(TQRBandType::rbColumnHeader), "TQRLabel", QStringLiteral("名称"));
        TControl* detail = band(TQRBandType::rbDetail);
        dbText(detail, field("Name"), &doc());
        dbText(detail, field("Qty"), &doc(), 200);
        // With the quantities 3, 8 and 12 the summary prints 合计23, which also shows that every
        // record went through the detail band.
        expr(band(TQRBandType::rbSummary), QStringLiteral("'合计' + STR(SUM(Qty))"));
        store();
    }
    // A single-record report: the title band prints the current good's name.
    void singleRecord(const QString& before = QString(), const QString& after = QString())
    {
        // There is no detail band, so the report prints only the record the master data set stands
        // on.
        dbText(band(TQRBandType::rbTitle, 30), field("Name"), &doc());
        // The scripts travel inside the design: the report title carries the one run before
        // printing and the hint the one run after it. Both have to be set before store(), which
        // writes the design as it stands.
        SetPropValue(design.get(), QStringLiteral("ReportTitle"), before);
        design->SetHint(after);
        store();
    }
};

TEST_F(ReportRunner, ThePreviewShowsPagesDisablesTheMainWindowPrintsAndLogs)
{
    listing();
    // Switches the log on. It is switched off again further down, to show that the second preview
    // adds no rows.
    SystemInfo.IRDOption = true;
    SystemInfo.LibPath = lib;
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
            auto& w = static_cast<TFormRptShow&>(dialog);
            // The global pointer refers to the open window only while it is shown; after the click
            // handler returns it must be null again.
            EXPECT_EQ(FormRptShow, &w);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("显示与打印"));
            EXPECT_FALSE(form->isEnabled());
            EXPECT_EQ(previewTexts(w), (QStringList{"商品清单", "名称", "Apple", "3", "Pear", "8", "Plum", "12", "合计23"}));
            EXPECT_EQ(w.Panel8->text(), QStringLiteral("第1页 总1页"));
            // The report has a single page, so going forward and back must both leave the preview
            // on page 1.
            w.BitBtnNextPage->click();
            w.BitBtnPrePage->click();
            EXPECT_EQ(w.QRPreview->PageNumber(), 1);
            // The slider drives both the label and the zoom. The page-fit button works in the
            // other direction and sets the slider, here back to 100.
            w.TrackBarDocSize->setValue(50);
            EXPECT_EQ(w.LabelDocSize->text(), QStringLiteral("50%"));
            EXPECT_EQ(w.QRPreview->Zoom(), 50);
            w.SpeedButtonPageFit->click();
            EXPECT_EQ(w.TrackBarDocSize->value(), 100);
            w.BitBtnPrint->click();
            EXPECT_EQ(printer.jobs, 1);
            return int(mrOk);
        });
        form->MenuInfoDocShowClick();
    }
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(FormRptShow, nullptr);
    EXPECT_EQ(QuickReportPrv, nullptr);
    EXPECT_EQ(printer.pages.size(), 1);
    EXPECT_TRUE(printer.allTexts().contains(QStringLiteral("合计23")));
    const QString item = QStringLiteral("[商品]节点\\报表一");
    // A log row consists of action, report and detail, separated by bars. Only the print row has a
    // detail, the field values of the master's current record; it stands between the open and
    // close rows because printing was started from the open preview.
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("打开报表|") + item + QLatin1Char('|'),
                                      QStringLiteral("打印报表|") + item + QStringLiteral("|报表内容摘要:\r\nName=Apple\r\nQty=3"),
                                      QStringLiteral("关闭报表|") + item + QLatin1Char('|')}));
    // Without the log switch nothing is logged.
    SystemInfo.IRDOption = false;
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("FormRptShow"), [](QDialog& dialog) {
            static_cast<TFormRptShow&>(dialog).BitBtnPrint->click();
            return int(mrOk);
        });
        form->MenuInfoDocShowClick();
    }
    // Both counts run on over the two previews: the second one adds a print job, but the log stays
    // at the three rows of the first.
    EXPECT_EQ(printer.jobs, 2);
    EXPECT_EQ(logRows().size(), 3);
}

TEST_F(ReportRunner, PrintingRunsTheBeforeAndAfterScriptsUnderTheCanPrintFlag)
{
    const QString stop = QStringLiteral("begin SystemInfo_CanPrint := False; end.");
    const QString before = QStringLiteral("begin ShowMessage('before'); end.");
    const QString after = QStringLiteral("begin ShowMessage('after'); end.");
    // The messages column lists every box a case brings up, in order. A blank script counts as
    // none. A script that fails to compile, or that clears the flag, stops the print before any
    // job, and the after-print script then does not run either.
    const struct {
        const char* what;
        QString before, after;
        QStringList messages;
        int printed;
        const char* printError = "";  // the printer fails with this error
    } cases[] = {
        {"no scripts", {}, {}, {}, 1},
        {"both scripts", before, after, {"before", "after"}, 1},
        {"before-print script clears the flag", stop, after, {}, 0},
        {"blank scripts are not run", QStringLiteral("  \r\n "), QStringLiteral(" "), {}, 1},
        {"before-print script that does not compile", QStringLiteral("begin not pascal"), after, {"代码异常"}, 0},
        {"a failed print shows its error and skips the after-print script", before, after, {"before", "纸张用完"}, 0,
         "纸张用完"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // singleRecord() adds a band to the current design, so each case needs a fresh one;
        // otherwise the bands and scripts of earlier cases would still be in it.
        design = newDesign();
        singleRecord(c.before, c.after);
        printer.jobs = 0;
        printer.failWith = QString::fromUtf8(c.printError);
        ScriptedDialogs d;
        // The entry 代码异常 is passed as the third argument, where other tests give the title of the
        // box, because the message itself is not spelled out here. The other entries are given as
        // the text of the message.
        for (const QString& m : c.messages)
            d.expectMessage(m == QLatin1String("代码异常") ? QString() : m, IDOK,
                            m == QLatin1String("代码异常") ? m : QString());
        // A print that is stopped may end in EAbort. It is caught here so that the checks below
        // still run for that case.
        try {
            PrintCurrentReport();
        } catch (const EAbort&) {
        }
        // A print that the printer refuses does not count as a job, so the failing case expects 0
        // although its before-print script has run.
        EXPECT_EQ(printer.jobs, c.printed);
        EXPECT_EQ(QuickReportPrv, nullptr);
        EXPECT_EQ(FormRptShow, nullptr);
    }
    printer.failWith.clear();
    // The next print starts with the flag set again.
    design = newDesign();
    singleRecord(stop);
    PrintCurrentReport();
    // The flag is still cleared once the stopped print is over. The 1 found after the next print
    // therefore comes from that print setting it at its start.
    EXPECT_EQ(SystemInfo.CanPrint, 0);
    design = newDesign();
    singleRecord();
    PrintCurrentReport();
    EXPECT_EQ(SystemInfo.CanPrint, 1);
    // The last case of the loop left the count at 0 and the stopped print added nothing, so the
    // single job is the last print.
    EXPECT_EQ(printer.jobs, 1);
}

TEST_F(ReportRunner, PrintingLoadsTheReportItIsGivenAndMakesNoPreviewWindow)
{
    listing();
    // Takes a copy of the row's report before the row is overwritten. Printing the copy must give
    // the listing, and printing the current row the single record.
    const StoredReport stored = CurrentStoredReport();
    // The report row now holds another report; the print takes what it was given.
    design = newDesign();
    singleRecord();
    // Looks for a preview window at the very moment of printing, since one that was opened and
    // closed again could not be found afterwards. The prints below reach this recorder without any
    // call that selects it, so creating it already makes it the print target.
    class WindowWatch : public PrintRecorder {
    public:
        bool sawWindow = false;
        bool PrintPages(const TReportDocument& doc, const TQRPrinterSettings& s, QString& e) override
        {
            // Goes through all widgets of the program and so also finds a window that the global
            // pointer does not refer to.
            for (QWidget* w : QApplication::allWidgets())
                sawWindow = sawWindow || qobject_cast<TFormRptShow*>(w);
            sawWindow = sawWindow || FormRptShow;
            return PrintRecorder::PrintPages(doc, s, e);
        }
    } watch;
    EXPECT_TRUE(PrintReport(stored));
    EXPECT_TRUE(PrintCurrentReport());
    EXPECT_FALSE(watch.sawWindow);
    // Stops before the entries are indexed. There is one entry for each of the two prints, as both
    // reports fit on a single page.
    ASSERT_EQ(watch.pages.size(), 2);
    EXPECT_TRUE(watch.pages[0].contains(QStringLiteral("合计23")));
    EXPECT_EQ(watch.pages[1], QStringList{QStringLiteral("Apple")});
    EXPECT_EQ(QuickReportPrv, nullptr);
    // The recorder above is local to this test and had taken over as print target, so the
    // fixture's own is put back before the last call.
    SetReportPrintTarget(&printer);
    // No report row: nothing is printed and nothing is asked.
    EXPECT_FALSE(PrintReport(StoredReport()));
}

TEST_F(ReportRunner, PrintingTwiceFromOnePreviewRunsTheBeforePrintScriptTwice)
{
    singleRecord(QStringLiteral("begin ShowMessage('before'); end."));
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
        auto& w = static_cast<TFormRptShow&>(dialog);
        w.BitBtnPrint->click();
        // The script moved from the report title into the description.
        TControl* r = QuickReportPrv->Report();
        // The first print has emptied the title, so the second one has to find the script in the
        // description. If it looked only at the title, the message would come up once instead of
        // twice.
        EXPECT_TRUE(GetPropValue(r, QStringLiteral("ReportTitle")).toString().isEmpty());
        EXPECT_EQ(GetPropValue(r, QStringLiteral("Description.Strings")).toStringList(),
                  QStringList{QStringLiteral("begin ShowMessage('before'); end.")});
        w.BitBtnPrint->click();
        return int(mrOk);
    });
    // Follows the order in which the boxes come up: the window first, then one message for each
    // print made inside it.
    d.expectMessage(QStringLiteral("before")).expectMessage(QStringLiteral("before"));
    form->MenuInfoDocShowClick();
    EXPECT_EQ(printer.jobs, 2);
    // Both prints show the pages of the preview.
    EXPECT_EQ(printer.pages, (QList<QStringList>{{"Apple"}, {"Apple"}}));
}

TEST_F(ReportRunner, NoPageIsMadeWhileTheMasterRecordIsEdited)
{
    listing();
    // Puts the master into edit state without changing a value; the state alone is enough to
    // refuse the print.
    doc().Edit();
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("请先保存数据，然后再打印"), IDOK, QStringLiteral("打印提示"));
        // A direct print passes the refusal on to its caller as EAbort. The preview further down
        // deals with it itself and opens without pages.
        EXPECT_THROW(PrintCurrentReport(), EAbort);
    }
    EXPECT_EQ(printer.jobs, 0);
    // The preview shows no page and closes as usual.
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("请先保存数据，然后再打印"), IDOK, QStringLiteral("打印提示"));
        d.expectModal(QStringLiteral("FormRptShow"), [](QDialog& dialog) {
            EXPECT_EQ(static_cast<TFormRptShow&>(dialog).QRPreview->PageCount(), 0);
            return int(mrOk);
        });
        // The refused print must not have posted or cancelled the user's edit. This also makes
        // sure that the preview below meets the same state.
        ASSERT_EQ(doc().State(), dsEdit);
        ShowCurrentReport();
    }
    EXPECT_TRUE(form->isEnabled());
    doc().Cancel();
}

TEST_F(ReportRunner, ADamagedReportIsReportedAndNeitherShownNorPrinted)
{
    listing();
    const QByteArray good = WriteReportBlob(design.get());
    // The second sample is a valid report that lacks its last five bytes. A good beginning is
    // therefore not enough; the reader has to notice the early end as well.
    for (const QByteArray& bad : {QByteArray("not a report"), good.left(good.size() - 5)}) {
        storeBlob(bad);
        {
            ScriptedDialogs d;  // no preview window is shown
            d.expectMessage(QStringLiteral("格式已损坏"), IDOK, QStringLiteral("打开报表"));
            form->MenuInfoDocShowClick();
        }
        {
            ScriptedDialogs d;
            d.expectMessage(QStringLiteral("格式已损坏"));
            // Damage is reported by a message and a false result, not by an exception, so the main
            // window stays enabled and no loaded report is left behind.
            EXPECT_FALSE(PrintCurrentReport());
        }
        EXPECT_EQ(printer.jobs, 0);
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(QuickReportPrv, nullptr);
    }
}

TEST_F(ReportRunner, PrintingEveryRecordLoadsTheReportForEachAndStopsOnEscape)
{
    singleRecord();
    form->MenuItemPrintAllClick();
    // Each record gives a page of its own, in the order of the master data set.
    EXPECT_EQ(printer.pages, (QList<QStringList>{{"Apple"}, {"Pear"}, {"Plum"}}));
    EXPECT_TRUE(form->isEnabled());

    // Esc held from the first print on: the record being printed is finished.
    printer.pages.clear();
    class EscOnPrint : public PrintRecorder {
    public:
        bool PrintPages(const TReportDocument& doc, const TQRPrinterSettings& s, QString& e) override
        {
            // The key press is only queued here and is delivered when events are next processed,
            // after this page has been handed over. That is why Apple is still printed and Pear is
            // not. Qt takes ownership of a posted event, so it is not deleted here.
            QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return PrintRecorder::PrintPages(doc, s, e);
        }
    } escape;
    form->MenuItemPrintAllClick();
    EXPECT_EQ(escape.pages, (QList<QStringList>{{"Apple"}}));
    // Releases the key and lets the event be delivered at once; otherwise Esc might still count as
    // held in the runs below.
    QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
    SetReportPrintTarget(&printer);

    // An empty master data set prints nothing; a report without design is refused.
    doc().setFilter(QStringLiteral("Qty > 100"));
    doc().setFiltered(true);
    form->MenuItemPrintAllClick();
    EXPECT_TRUE(printer.pages.isEmpty());
    // With the records back, an empty result can only come from the missing design and no longer
    // from an empty data set.
    doc().setFiltered(false);
    storeBlob(QByteArray());
    ScriptedDialogs d;
    d.expectMessage(QStringLiteral("当前报表没有设置完毕！请选择表格界面。"), IDOK, QStringLiteral("打开报表"));
    form->MenuItemPrintAllClick();
    EXPECT_TRUE(printer.pages.isEmpty());
}

TEST_F(ReportRunner, ALoadedReportIsBoundToItsDataSetByName)
{
    // With a detail band and no data set: the master data set.
    dbText(band(TQRBandType::rbDetail), field("Name"), &doc());
    store();
    // A control keeps its references to other objects in slots numbered by property, so the data
    // set is read through the index of the DataSet property.
    auto dataSetOf = [](TControl* c) { return c->slotReference(c->FindProp(QStringLiteral("DataSet"))->Index); };
    // Storing has noted the data set's name in the control's HelpKeyword; the master goes by a
    // fixed name. Loading can then bind the control without any stored pointer.
    EXPECT_EQ(ReportBand(design.get(), TQRBandType::rbDetail)->Controls(0)->HelpKeyword(), QStringLiteral("(主表)"));
    NewQuickReportPrv();
    ASSERT_TRUE(QuickReportPrv->LoadQRRep(CurrentStoredReport()));
    EXPECT_EQ(dataSetOf(QuickReportPrv->Report()), &doc());
    // Without a detail band a stored data set is dropped.
    design = newDesign();
    // Sets a data set on purpose although the design has only a title band, so the null below
    // shows that loading removed it.
    design->setSlotReference(design->FindProp(QStringLiteral("DataSet"))->Index, &doc());
    dbText(band(TQRBandType::rbTitle), field("Name"), &doc());
    store();
    NewQuickReportPrv();
    ASSERT_TRUE(QuickReportPrv->LoadQRRep(CurrentStoredReport()));
    EXPECT_EQ(dataSetOf(QuickReportPrv->Report()), nullptr);
    // A detail data set is found again by its run-time name.
    db().Execute("INSERT INTO QuickRep (ID, QRName) VALUES (4, '明细报表')");
    open(kMasterDetail);
    reloadReports();
    TDataSet* orders = DataMdl->FindDetailAdoTable(QStringLiteral("Orders"));
    ASSERT_NE(orders, nullptr);
    design = newDesign();
    TControl* detail = band(TQRBandType::rbDetail);
    design->setSlotReference(design->FindProp(QStringLiteral("DataSet"))->Index, orders);
    dbText(detail, field("Amount"), orders);
    store();
    // A detail data set is known by its command text, and the report itself keeps that in
    // HelpKeyword just as its controls do.
    EXPECT_EQ(GetPropValue(design.get(), QStringLiteral("HelpKeyword")).toString(),
              static_cast<TCustomADODataSet*>(orders)->CommandText());
    // Going to another table and back opens the data sets anew. The detail is therefore looked up
    // again, and the loaded report must refer to what that lookup finds, not to the earlier
    // pointer.
    open(kGoods);
    open(kMasterDetail);
    TDataSet* again = DataMdl->FindDetailAdoTable(QStringLiteral("Orders"));
    NewQuickReportPrv();
    ASSERT_TRUE(QuickReportPrv->LoadQRRep(CurrentStoredReport()));
    EXPECT_EQ(dataSetOf(QuickReportPrv->Report()), again);
    TControl* text = ReportBand(QuickReportPrv->Report(), TQRBandType::rbDetail)->Controls(0);
    // The controls on the band are bound one by one, so the text is checked as well as the report.
    EXPECT_EQ(dataSetOf(text), again);
    EXPECT_EQ(text->HelpKeyword(), static_cast<TCustomADODataSet*>(again)->CommandText());
}

} // namespace

namespace {

// Adds a temporary directory for the files the preview writes; it is removed together with the
// fixture.
class ReportOutputs : public ReportRunner {
protected:
    QTemporaryDir out;
    static QByteArray head(const QString& path, int n)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, so a picture or export that was never
        // written fails the comparison with its expected content.
        return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
    }
};

TEST_F(ReportOutputs, ThePageIsSavedAsAPictureWithOnlyAMissingExtension)
{
    listing();
    // The filter number counts from 1 and decides the format, whatever the name says. The
    // extension is added only to a name without a dot, so "page" becomes page.Bmp while shot.png
    // keeps its name. The last column holds the first bytes of each format.
    const struct {
        const char* name;
        int filter;
        const char* written;
        QByteArray magic;
    } cases[] = {
        {"page", 1, "page.Bmp", "BM"},
        {"page", 2, "page.Jpg", "\xFF\xD8"},
        {"shot.png", 2, "shot.png", "\xFF\xD8"},  // a name with a dot keeps it; the JPG filter writes a JPEG
        {"shot.bmp", 1, "shot.bmp", "BM"},
    };
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
        auto& w = static_cast<TFormRptShow&>(dialog);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // A separate script for each save keeps its record to this one dialog, so entry 0 of
            // asked is the one just shown.
            ScriptedDialogs save;
            save.expectSaveFile(out.filePath(QString::fromLatin1(c.name)), c.filter);
            w.BitBtnSaveAsPic->click();
            EXPECT_EQ(save.asked.value(0).file.title, QStringLiteral("生成图形"));
            EXPECT_EQ(save.asked.value(0).file.filter, QStringLiteral("*.Bmp|*.Bmp|*.Jpg|*.Jpg"));
            EXPECT_EQ(save.asked.value(0).file.fileName.section(QLatin1Char('/'), -1), QStringLiteral("TmpBmp"));
            EXPECT_EQ(head(out.filePath(QString::fromLatin1(c.written)), c.magic.size()), c.magic);
            // Reading the file back proves that it is a complete picture in the pixel size of the
            // page, which the first two bytes alone would not show.
            EXPECT_EQ(QImage(out.filePath(QString::fromLatin1(c.written))).size(),
                      w.QRPreview->CurrentPageImage().size());
        }
        return int(mrOk);
    });
    form->MenuInfoDocShowClick();
}

TEST_F(ReportOutputs, ExportsWriteTheKindOfTheChosenFilter)
{
    listing();
    // Unlike with pictures, a dot in the name is not enough here: "list.v2" still gets .csv, while
    // "list.txt" stays as it is because it already ends in the extension of the chosen kind.
    const struct {
        const char* name;
        int filter;
        const char* written;
        const char* contains;
    } cases[] = {
        {"r", 1, "r.txt", "Apple"},        {"r", 2, "r.htm", "<div class=\"page\""},
        {"r", 3, "r.csv", "Pear,8"},       {"r", 4, "r.rtf", "{\\rtf1"},
        {"list.txt", 1, "list.txt", "Plum"},  // not "list.txt.txt"
        {"list.v2", 3, "list.v2.csv", "合计23"},
    };
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
        auto& w = static_cast<TFormRptShow&>(dialog);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ScriptedDialogs save;
            save.expectSaveFile(out.filePath(QString::fromLatin1(c.name)), c.filter);
            w.ToolButtonSaveAs->click();
            EXPECT_EQ(save.asked.value(0).file.filter,
                      QStringLiteral("Text files (*.txt)|*.TXT|Htm  files (*.htm)|*.HTM|Csv files(*.csv)|*.CSV|Rtf files(*.rtf)|*.RTF"));
            // Reads at most 1 << 20 bytes, which is 1048576 and ample for three goods, and decodes
            // them as UTF-8 so that the Chinese total can be found too.
            EXPECT_TRUE(QString::fromUtf8(head(out.filePath(QString::fromLatin1(c.written)), 1 << 20))
                            .contains(QString::fromUtf8(c.contains)));
        }
        EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("list.txt.txt"))));
        return int(mrOk);
    });
    form->MenuInfoDocShowClick();
}

// The printer set-up chooses the page and the printer; without any printer
// the pages are printed into a PDF file, one PDF page per report page.
TEST_F(ReportOutputs, ThePrinterSetUpLaysTheReportOutOnTheChosenPageAndPrintsToPdf)
{
    listing();
    QTemporaryDir dir;
    // The name is given without an extension on purpose; the settings checked below must show it
    // with .pdf added.
    const QString pdf = dir.filePath(QStringLiteral("商品清单"));
    SetReportPrintTarget(nullptr);  // the program's own printing
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormRptShow"), [&](QDialog& dialog) {
        auto& w = static_cast<TFormRptShow&>(dialog);
        EXPECT_LT(QuickReportPrv->Pages().pages.at(0).size.width(), QuickReportPrv->Pages().pages.at(0).size.height());
        {
            ScriptedDialogs setup;
            setup.expectModal(QStringLiteral("PrinterSetupDialog"), [&](QDialog& dlg) {
                auto& s = static_cast<TQRPrinterSetupDialog&>(dlg);
                EXPECT_EQ(s.ComboBoxPaper->currentText(), QStringLiteral("A4"));
                s.RadioButtonLandscape->setChecked(true);
                // The last entry of the printer list stands for printing into a file, and this is
                // what makes a file name necessary.
                s.ComboBoxPrinter->setCurrentIndex(s.ComboBoxPrinter->count() - 1);
                // No file name yet: OK is refused with a message.
                ScriptedDialogs refused;
                refused.expectMessage(QStringLiteral("请输入PDF文件名。"), IDOK);
                s.accept();
                // A dialog's result starts as Rejected and changes only when it is really
                // accepted, so this shows that the refused OK did not finish it.
                EXPECT_EQ(s.result(), int(QDialog::Rejected));
                s.EditFileName->setText(pdf);
                return int(mrOk);
            });
            w.BitBtnPrintSetup->click();
        }
        // The open preview is laid out again as soon as the set-up is confirmed: the page was
        // higher than wide before and is now wider than high.
        EXPECT_GT(QuickReportPrv->Pages().pages.at(0).size.width(), QuickReportPrv->Pages().pages.at(0).size.height());
        EXPECT_EQ(GetPropValue(QuickReportPrv->Report(), QStringLiteral("Page.Orientation")).toInt(), 1);
        EXPECT_EQ(QuickReportPrv->PrinterSettings().OutputFileName, pdf + QStringLiteral(".pdf"));
        EXPECT_EQ(w.QRPreview->PageNumber(), 1);
        {
            // Cancelled: nothing changes.
            ScriptedDialogs cancel;
            cancel.expectModal(QStringLiteral("PrinterSetupDialog"), [](QDialog& dlg) {
                // Changes a setting and then cancels, so the landscape value checked afterwards
                // proves that the choice was thrown away.
                static_cast<TQRPrinterSetupDialog&>(dlg).RadioButtonPortrait->setChecked(true);
                return int(mrCancel);
            });
            w.BitBtnPrintSetup->click();
        }
        EXPECT_EQ(GetPropValue(QuickReportPrv->Report(), QStringLiteral("Page.Orientation")).toInt(), 1);
        w.BitBtnPrint->click();
        return int(mrOk);
    });
    form->MenuInfoDocShowClick();
    QFile file(pdf + QStringLiteral(".pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The line end is part of the search, because a PDF also contains "/Type /Pages" for its page
    // tree, and that would be counted too. Either kind of line end may follow, hence the two
    // counts.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 1);
    file.close();
    // The file stays the chosen printer: a direct print writes it again.
    ASSERT_TRUE(file.remove());
    // The preview with its report is gone by now, so the file name must have been kept outside of
    // it for this print to write the file again.
    EXPECT_TRUE(PrintCurrentReport());
    EXPECT_TRUE(QFile::exists(pdf + QStringLiteral(".pdf")));
    // Back to the default printer for the tests that follow.
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("PrinterSetupDialog"), [](QDialog& dlg) {
            static_cast<TQRPrinterSetupDialog&>(dlg).SetPrinter(QString(), QString());
            return int(mrOk);
        });
        // A report with no tie to the others will do, because the chosen printer is shared and not
        // held by the report that was set up.
        TQuickRep other;
        other.PrinterSetup();
    }
}

} // namespace
