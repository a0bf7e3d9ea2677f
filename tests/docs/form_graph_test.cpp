// The flow-chart window as a user drives it: the pages keep their charts,
// files are saved, opened (also read-only), printed and exported, deletions
// are confirmed, and the property dialogs read and write the selection.
#include "flow_chart_fixture.h"
#include "test_support.h"

#include "docs/designer_properties.h"
#include "docs/form_graph.h"
#include "docs/graph_dialog_parts.h"
#include "docs/link_properties.h"
#include "docs/node_properties.h"
#include "platform/graph/graph_view.h"
#include "platform/report/printer_setup_dialog.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Drives one TFormGraph per test through its actions, mouse and key events and answers its dialogs
// from a script. The window shows one graph at a time in SimpleGraph, while the charts of the
// table and tree pages are kept in SimpleGraphTables and SimpleGraphTree; SimpleGraphTag tells the
// page shown: 1 tables, 2 nodes, 3 the outer chart. SourceFactory supplies the generated charts
// from memory. Commands whose enabling follows the graph need UpdateActions first, because Qt
// ignores trigger() on a disabled action.
class FlowWindow : public testing::Test {
protected:
    QTemporaryDir dir;
    TFormGraph* window = nullptr;
    MemoryFlowSource* source = nullptr;

    void SetUp() override
    {
        window = new TFormGraph;
        window->SourceFactory = [this] {
            auto s = std::make_unique<MemoryFlowSource>();
            // Mid is a table that no node shows, which makes its box the one CheckBoxMidTable
            // hides; A and B have nodes of their own.
            s->tables = {"A", "B", "Mid"};
            FlowNodeInfo& n = s->tableNode(1, QStringLiteral("A"));
            // n refers to an entry of the source's hash, and adding the next node can move
            // entries, so this procedure has to be set before tableNode runs for B. It gives the
            // solid link A -> B.
            n.Procedures[0] = QStringLiteral("INSERT INTO B (x) SELECT x FROM A");
            s->tableNode(2, QStringLiteral("B"));
            source = s.get();
            return std::unique_ptr<FlowChartSource>(std::move(s));
        };
        window->show();
    }
    void TearDown() override
    {
        // A test may leave an edited chart behind; with the flag cleared the window has no changes
        // to ask about when it goes.
        window->SimpleGraph->Graph()->SetModified(false);
        delete window;
        // The clipboard is shared by the whole process, so what one test cut would otherwise still
        // be there for the next.
        GraphClipboard::Clear();
    }
    TSimpleGraphDoc& shown() { return *window->SimpleGraph->Graph(); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A file holding one box with that caption.
    QString chartFile(const char* name, const QString& caption)
    {
        TSimpleGraphDoc doc;
        doc.InsertNode(QRect(10, 10, 80, 30))->Text = caption;
        doc.SaveToFile(file(name));
        return file(name);
    }
    static QStringList captions(TSimpleGraphDoc& doc)
    {
        QStringList out;
        for (int i = 0; i < doc.ObjectCount(); ++i)
            out << doc.Objects(i)->Text;
        return out;
    }
    TGraphNode* newBox(const QString& caption, const QString& cls = QString())
    {
        // Boxes stand side by side: the first at x = 10, the second at 110, with a gap of 20
        // between them. ObjectCount includes links, so a box added after a link skips a place.
        // Without cls the graph picks the class, which is TRectangularNode in a new chart.
        TGraphNode* n = shown().InsertNode(QRect(10 + 100 * shown().ObjectCount(), 10, 80, 30), cls);
        n->Text = caption;
        return n;
    }
    QString panel(int i) const { return window->StatusPanels[i]->text(); }
    QPoint onScreen(const QPointF& graphPoint) const { return window->SimpleGraph->mapFromScene(graphPoint); }
    // Events go to the viewport, where a scroll area receives its mouse input. A move carries no
    // button of its own, just the buttons held, and a release reports the state after it, so its
    // caller passes NoButton.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        QWidget* viewport = window->SimpleGraph->viewport();
        QMouseEvent e(type, QPointF(p), viewport->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    // A mouse drag between two graph points.
    void drag(const QPointF& from, const QPointF& to)
    {
        // Both ends are turned into pixels before the press, so scrolling during the drag cannot
        // shift the target. The move to the middle gives the graph a step on the way before the
        // end point.
        const QPoint a = onScreen(from), b = onScreen(to);
        mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
        mouse(QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, b, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    }
    // A right click at a graph point; the popup closes as soon as it shows.
    QMenu* rightClick(const QPointF& graphPoint)
    {
        QMenu* shownMenu = nullptr;
        // Both menus are watched so that the caller learns which one was shown, or gets null when
        // none was. The closing is queued with a timer of 0 because aboutToShow comes before the
        // menu is on screen.
        for (QMenu* m : {window->ObjectsPopup, window->DesignerPopup})
            QObject::connect(m, &QMenu::aboutToShow, m, [&shownMenu, m] {
                shownMenu = m;
                QTimer::singleShot(0, m, &QMenu::close);
            }, Qt::SingleShotConnection);
        QWidget* viewport = window->SimpleGraph->viewport();
        const QPoint p = onScreen(graphPoint);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
        QApplication::sendEvent(viewport, &e);
        // The menu that did not show still has its connection, which refers to the local
        // shownMenu; it must go before the function returns, or a later popup would write to a
        // dead variable. The states of the menu's actions stay as set, so tests read them
        // afterwards.
        for (QMenu* m : {window->ObjectsPopup, window->DesignerPopup})
            QObject::disconnect(m, &QMenu::aboutToShow, m, nullptr);
        return shownMenu;
    }
};

// Returns the dialog's result after the click, which is what an expectModal handler hands back:
// accepted after ButtonOK, rejected after ButtonCancel. After ButtonApply the dialog goes on and
// the value is ignored. The button must exist, since a missing name gives a null pointer.
int clickButton(QDialog& dialog, const char* name)
{
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    return dialog.result();
}

TEST_F(FlowWindow, PagesKeepTheirChartsAndUnchangedChartsAreNotWrittenBack)
{
    window->MenuItemLCT->trigger();
    ASSERT_EQ(window->SimpleGraphTag, 1);
    EXPECT_EQ(window->PageControl->currentWidget(), window->TabSheetTables);
    // Moving the box in the shown graph marks it as changed, so leaving the page must copy it into
    // SimpleGraphTables.
    FindTableNode(shown(), "A")->SetBounds(500, 500, 16, 30);
    window->PageControl->setCurrentWidget(window->TabSheetTree);
    EXPECT_EQ(window->SimpleGraphTag, 2);
    EXPECT_EQ(FindTableNode(*window->SimpleGraphTables, "A")->Left, 500);
    window->PageControl->setCurrentWidget(window->TabSheetTables);
    EXPECT_EQ(FindTableNode(shown(), "A")->Left, 500);
    // Shown without change: the kept chart is not overwritten.
    FindTableNode(*window->SimpleGraphTables, "B")->Text = QStringLiteral("kept");
    // The new text went to the kept chart behind the shown one, which still has B. Writing back on
    // leaving would bring B back and lose the text; because the shown graph has no change, nothing
    // is copied.
    window->PageControl->setCurrentWidget(window->TabSheetTree);
    EXPECT_NE(FindTableNode(*window->SimpleGraphTables, "kept"), nullptr);
}

TEST_F(FlowWindow, CheckBoxesShowAndHideTheKindsAndEveryGenerationShowsAllAgain)
{
    window->MenuItemLCT->trigger();
    TGraphLink* sql = nullptr;
    // The solid pen marks the link that comes from a procedure, the kind the SQL check box rules.
    for (TGraphLink* l : linksOf(shown()))
        if (l->Pen.Style == psSolid)
            sql = l;
    ASSERT_NE(sql, nullptr);
    window->SQL->setChecked(false);
    EXPECT_FALSE(sql->Visible);
    window->CheckBoxMidTable->setChecked(false);
    EXPECT_FALSE(FindTableNode(shown(), "Mid")->Visible);
    EXPECT_TRUE(FindTableNode(shown(), "A")->Visible);
    window->CheckBoxMidTable->setChecked(true);
    EXPECT_TRUE(FindTableNode(shown(), "Mid")->Visible);
    EXPECT_FALSE(sql->Visible);
    window->MenuItemLCT->trigger();
    EXPECT_TRUE(window->SQL->isChecked());
    // The links are fetched anew because the generation rebuilt the chart; sql belongs to the old
    // one and must not be read any more.
    for (TGraphLink* l : linksOf(shown()))
        EXPECT_TRUE(l->Visible);
    // Re-laying out the shown chart keeps it in the table page.
    FindTableNode(shown(), "A")->SetBounds(900, 900, 16, 30);
    window->ButtonTablePL->click();
    // A starts the chain A -> B, so the layout puts it in the first column at 200. The next line
    // finds the same value in the kept chart, without a page change in between.
    EXPECT_EQ(FindTableNode(shown(), "A")->Left, 200);
    EXPECT_EQ(FindTableNode(*window->SimpleGraphTables, "A")->Left, 200);
}

TEST_F(FlowWindow, SavingANewChartAsksForANameOnlyTheFirstTime)
{
    window->FileNew->trigger();
    EXPECT_EQ(window->SimpleGraphTag, 3);
    EXPECT_TRUE(window->PageControl->isTabVisible(2));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    newBox(QStringLiteral("一"));
    window->UpdateActions();
    {
        ScriptedDialogs d;
        // The name is given without an extension; the window adds .sid, as the check on
        // SaveFileName shows.
        d.expectSaveFile(file("first"));
        window->FileSave->trigger();
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_EQ(d.asked[0].text, QStringLiteral("系统分析图保存"));
        EXPECT_EQ(d.asked[0].file.fileName, QStringLiteral("Untitled"));
    }
    EXPECT_EQ(window->SaveFileName, file("first.sid"));
    EXPECT_EQ(window->windowTitle(), file("first.sid"));
    EXPECT_FALSE(shown().Modified());
    newBox(QStringLiteral("二"));
    window->UpdateActions();
    {
        ScriptedDialogs d;
        window->FileSave->trigger();
        EXPECT_TRUE(d.asked.isEmpty());
    }
    TSimpleGraphDoc read;
    read.LoadFromFile(file("first.sid"));
    EXPECT_EQ(captions(read), QStringList({"一", "二"}));
}

TEST_F(FlowWindow, ASecondFileOpenedOnTheOuterPageReplacesTheFirst)
{
    const QString one = chartFile("one.sgp", QStringLiteral("One"));
    const QString two = chartFile("two.sgp", QStringLiteral("Two"));
    {
        ScriptedDialogs d;
        d.expectOpenFile(one);
        window->FileOpen->trigger();
    }
    EXPECT_EQ(captions(shown()), QStringList({"One"}));
    newBox(QStringLiteral("edit"));
    {
        ScriptedDialogs d;
        d.expectOpenFile(two);
        // The No drops the box "edit". The last check of one.sgp relies on that: the file still
        // holds One alone.
        d.expectMessage(QStringLiteral("Graph has been changed"), IDNO);
        window->FileOpen->trigger();
    }
    EXPECT_EQ(captions(shown()), QStringList({"Two"}));
    EXPECT_EQ(window->windowTitle(), two);
    newBox(QStringLiteral("more"));
    window->UpdateActions();
    window->FileSave->trigger();
    TSimpleGraphDoc read;
    read.LoadFromFile(two);
    EXPECT_EQ(captions(read), QStringList({"Two", "more"}));
    read.LoadFromFile(one);
    EXPECT_EQ(captions(read), QStringList({"One"}));
    // The outer page shows the saved chart again after a visit elsewhere.
    window->PageControl->setCurrentWidget(window->TabSheetTables);
    window->PageControl->setCurrentWidget(window->TabSheetLoad);
    EXPECT_EQ(captions(shown()), QStringList({"Two", "more"}));
}

TEST_F(FlowWindow, AReadOnlyOpenRefusesEdits)
{
    const QString chart = chartFile("chart.sid", QStringLiteral("Box"));
    // With chart data on the clipboard, EditPaste cannot be disabled for want of something to
    // paste.
    GraphClipboard::SetData(shown().SaveToStream());
    {
        ScriptedDialogs d;
        d.expectOpenFileReadOnly(chart);
        window->FileOpen->trigger();
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_TRUE(d.asked[0].file.showReadOnly);
    }
    EXPECT_TRUE(window->IsReadOnly);
    EXPECT_EQ(window->SimpleGraph->CommandMode(), cmViewOnly);
    // With a selected object, cut and delete would have something to act on, so the refusal below
    // comes from the read-only state.
    shown().Objects(0)->SetSelected(true);
    window->UpdateActions();
    for (QAction* a : {window->EditCut, window->EditPaste, window->EditDelete, window->FileMerge, window->EditLockNodes,
                       window->EditLockLinks, window->ObjectsLink})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : window->ObjectsShapes)
        EXPECT_FALSE(a->isEnabled());
    window->ObjectsNone->trigger();
    EXPECT_EQ(window->SimpleGraph->CommandMode(), cmViewOnly);
    // Reached another way, the commands still change nothing.
    window->EditDeleteExecute();
    window->ObjectsShapeExecute(0);
    window->EditPasteExecute();
    EXPECT_EQ(captions(shown()), QStringList({"Box"}));
    EXPECT_EQ(window->SimpleGraph->CommandMode(), cmViewOnly);
    EXPECT_FALSE(shown().Modified());
    // "另存为" makes the chart editable again.
    {
        ScriptedDialogs d;
        d.expectSaveFile(file("copy.sid"));
        window->FileSaveAs->trigger();
    }
    EXPECT_FALSE(window->IsReadOnly);
    EXPECT_EQ(window->SimpleGraph->CommandMode(), cmEdit);
}

TEST_F(FlowWindow, AFileThatIsNoChartIsReportedAndTheWindowStaysAsItWas)
{
    // The name has a chart extension, so the failure must be noticed from the content.
    const QString foreign = file("notes.sgp");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text");
    }
    window->FileNew->trigger();
    newBox(QStringLiteral("mine"));
    {
        ScriptedDialogs d;
        // Read-only is asked for here because a failed load must not pass that state on to the
        // window. The No to the question about changes must not cost the box either: the old chart
        // has to stay when the new one cannot be read.
        d.expectOpenFileReadOnly(foreign);
        d.expectMessage(QStringLiteral("Graph has been changed"), IDNO);
        d.expectMessage(QStringLiteral("不是流程图文件"));
        window->FileOpen->trigger();
    }
    EXPECT_EQ(captions(shown()), QStringList({"mine"}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_FALSE(window->IsReadOnly);
    EXPECT_EQ(window->SimpleGraph->CommandMode(), cmEdit);
    window->UpdateActions();
    {
        ScriptedDialogs d;
        d.expectOpenFile(foreign);
        // Merging adds to the chart instead of replacing it, so there is no question about changes
        // before the message.
        d.expectMessage(QStringLiteral("不是流程图文件"));
        window->FileMerge->trigger();
    }
    EXPECT_EQ(captions(shown()), QStringList({"mine"}));
}

TEST_F(FlowWindow, DeletionAskedForEachObjectStopsAtTheFirstNo)
{
    window->FileNew->trigger();
    for (const char* c : {"One", "Two", "Three"})
        newBox(QString::fromLatin1(c))->SetSelected(true);
    window->UpdateActions();
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Are you sure to delete 'TRectangularNode: One'?"), IDYES);
        // The No ends the run: Two stays, and Three is not asked about at all. One is already gone
        // and does not come back.
        d.expectMessage(QStringLiteral("Are you sure to delete 'TRectangularNode: Two'?"), IDNO);
        window->EditDelete->trigger();
    }
    EXPECT_EQ(captions(shown()), QStringList({"Two", "Three"}));
    // Without the confirmation nothing is asked.
    window->OptionsConfirmDeletion->trigger();
    // Two and Three are still selected after the No, so one command empties the chart.
    window->EditDelete->trigger();
    EXPECT_EQ(shown().ObjectCount(), 0);
}

TEST_F(FlowWindow, PrintsToPdfAndExportsPictures)
{
    window->FileNew->trigger();
    newBox(QStringLiteral("打印"));
    window->UpdateActions();
    const QString pdf = file("chart.pdf");
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("PrinterSetupDialog"), [&](QDialog& dialog) {
            static_cast<TQRPrinterSetupDialog&>(dialog).SetPrinter(QString(), pdf);
            return int(mrOk);
        });
        window->FilePrint->trigger();
    }
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(4) == "%PDF");
    {
        ScriptedDialogs d;
        // The 2 chooses the second filter, and that decides the extension: picture becomes
        // picture.png although the suggested name ends in .bmp.
        d.expectSaveFile(file("picture"), 2);
        window->ExportBitmap->trigger();
        ASSERT_EQ(d.asked.size(), 1);
        EXPECT_EQ(d.asked[0].text, QStringLiteral("系统分析图导出"));
        EXPECT_EQ(d.asked[0].file.fileName, QStringLiteral("Untitled.bmp"));
    }
    EXPECT_EQ(QImageReader(file("picture.png")).format(), QByteArray("png"));
    {
        ScriptedDialogs d;
        d.expectSaveFile(file("drawing"));
        window->ExportMetafile->trigger();
    }
    QFile svg(file("drawing.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

TEST_F(FlowWindow, ClosingAChangedChartAsksAndCancelKeepsTheWindow)
{
    window->FileNew->trigger();
    newBox(QStringLiteral("x"));
    {
        ScriptedDialogs d;
        // Cancel makes the window refuse the close event, so close() returns false and the chart
        // keeps its box.
        d.expectMessage(QStringLiteral("Graph has been changed"), IDCANCEL);
        EXPECT_FALSE(window->close());
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shown().ObjectCount(), 1);
}

TEST_F(FlowWindow, FlowCommandsColourAndSelectFromTheOneSelectedBox)
{
    window->MenuItemLCT->trigger();
    TGraphNode* b = FindTableNode(shown(), "B");
    b->SetSelected(true);
    window->UpdateActions();
    ASSERT_TRUE(window->PMenuItemDataIn->isEnabled());
    // The command follows the links into B: the statement moves A into B, so both boxes turn red.
    window->PMenuItemDataIn->trigger();
    EXPECT_EQ(b->Pen.Color, QColor(Qt::red));
    EXPECT_EQ(FindTableNode(shown(), "A")->Pen.Color, QColor(Qt::red));
    window->PMenuItemDataInSelect->trigger();
    EXPECT_TRUE(FindTableNode(shown(), "A")->Selected());
    // The selection now holds A and B. The flow commands need exactly one box to start from, hence
    // DataOut is disabled.
    window->UpdateActions();
    EXPECT_FALSE(window->PMenuItemDataOut->isEnabled());
}

TEST_F(FlowWindow, StatusBarTellsTheModeZoomSelectionAndCursor)
{
    window->FileNew->trigger();
    EXPECT_EQ(panel(0), QStringLiteral("Editing"));
    EXPECT_EQ(panel(5), QStringLiteral("100%"));
    const std::pair<QAction*, const char*> modes[] = {{window->ObjectsShapes[3], "Inserting Node"},
                                                      {window->ObjectsLink, "Inserting Link/Line"},
                                                      {window->ObjectsNone, "Editing"}};
    for (const auto& [command, text] : modes) {
        command->trigger();
        EXPECT_EQ(panel(0), QString::fromLatin1(text));
    }
    // The Objects menu's "编辑模式" is the same command.
    window->ObjectsLink->trigger();
    QAction* editMode = window->findChild<QAction*>(QStringLiteral("MenuObjectsNone"));
    ASSERT_NE(editMode, nullptr);
    EXPECT_EQ(editMode->text(), QStringLiteral("编辑模式"));
    EXPECT_FALSE(editMode->isChecked());
    editMode->trigger();
    EXPECT_EQ(panel(0), QStringLiteral("Editing"));
    EXPECT_TRUE(editMode->isChecked());
    // The shape keys reach the window's commands.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(window->SimpleGraph->CommandMode(), cmInsertNode);
    EXPECT_EQ(shown().DefaultNodeClass, QStringLiteral("TEllipticNode"));
    EXPECT_TRUE(window->ObjectsShapes[2]->isChecked());
    window->ObjectsNone->trigger();

    window->ViewZoomIn->trigger();
    EXPECT_EQ(panel(5), QStringLiteral("110%"));
    ASSERT_TRUE(window->ViewActualSize->isEnabled());
    window->ViewActualSize->trigger();
    EXPECT_EQ(panel(5), QStringLiteral("100%"));
    EXPECT_FALSE(window->ViewActualSize->isEnabled());

    TGraphNode* a = newBox(QStringLiteral("第一行\n第二行"));
    TGraphNode* b = newBox(QStringLiteral("B"));
    TGraphLink* l = shown().InsertLink(a, b);
    l->Text = QStringLiteral("流向");
    EXPECT_EQ(panel(4), QStringLiteral("Modified"));
    a->SetSelected(true);
    EXPECT_EQ(panel(1), QStringLiteral("(10, 10)"));
    EXPECT_EQ(panel(2), QStringLiteral("80 x 30"));
    EXPECT_EQ(panel(3), QStringLiteral("第一行"));
    // With two objects there is no single position, so panel 1 goes empty and panel 3 counts.
    b->SetSelected(true);
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(3), QStringLiteral("2 objects selected"));
    shown().ClearSelection();
    EXPECT_EQ(panel(3), QString());
    l->SetSelected(true);
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(2), QStringLiteral("2 point(s)"));
    EXPECT_EQ(panel(3), QStringLiteral("流向"));

    const QPointF at(250, 120);
    mouse(QEvent::MouseMove, onScreen(at), Qt::NoButton);
    // onScreen rounds to whole pixels, so the expected text is computed back from the pixel
    // instead of from (250, 120).
    const QPointF graph = window->SimpleGraph->ClientToGraph(onScreen(at));
    EXPECT_EQ(panel(6), QStringLiteral("(%1, %2)").arg(qRound(graph.x())).arg(qRound(graph.y())));
}

TEST_F(FlowWindow, FormatCommandsStyleTheSelectionAndNewBoxesTakeTheirChecks)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"));
    TGraphLink* l = shown().InsertLink(a, b);
    a->SetSelected(true);
    l->SetSelected(true);
    window->FormatBold->trigger();
    window->FormatAlignRight->trigger();
    window->FormatAlignBottom->trigger();
    window->FontSize->setEditText(QStringLiteral("14"));
    window->FontSizeChange();
    EXPECT_TRUE(a->Font.bold());
    EXPECT_TRUE(l->Font.bold());
    EXPECT_FALSE(b->Font.bold());
    EXPECT_EQ(a->Alignment, taRightJustify);
    EXPECT_EQ(a->Layout, tlBottom);
    EXPECT_EQ(b->Alignment, taCenter);
    EXPECT_EQ(a->Font.pointSize(), 14);
    EXPECT_EQ(l->Font.pointSize(), 14);
    // A size that is no number keeps the one in use.
    window->FontSize->setEditText(QStringLiteral("大"));
    window->FontSizeChange();
    EXPECT_EQ(window->FontSizeTag, 14);
    EXPECT_EQ(a->Font.pointSize(), 14);

    // One selected object shows its own style in the commands.
    shown().ClearSelection();
    // The style is set before b is selected, because the commands take it over when the selection
    // changes.
    b->Font.setItalic(true);
    b->SetSelected(true);
    EXPECT_TRUE(window->FormatItalic->isChecked());
    EXPECT_FALSE(window->FormatBold->isChecked());
    EXPECT_TRUE(window->FormatCenter->isChecked());
    EXPECT_TRUE(window->FormatVCenter->isChecked());

    // A box drawn now takes the checked style and the size in use.
    shown().ClearSelection();
    // With nothing selected these commands change just their own checks. Bold was off because b is
    // not bold, so this trigger switches it on; italic stays on.
    window->FormatBold->trigger();
    window->FormatAlignLeft->trigger();
    window->FormatAlignTop->trigger();
    window->ObjectsShapes[6]->trigger();
    drag(QPointF(40, 200), QPointF(160, 260));
    ASSERT_EQ(shown().ObjectsCount(true, false), 3);
    TGraphNode* drawn = shown().SelectedObjects().value(0)->AsNode();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->NodeClass, QStringLiteral("THexagonalNode"));
    EXPECT_TRUE(drawn->Font.bold());
    EXPECT_TRUE(drawn->Font.italic());  // still checked from B
    EXPECT_EQ(drawn->Font.pointSize(), 14);
    EXPECT_EQ(drawn->Alignment, taLeftJustify);
    EXPECT_EQ(drawn->Layout, tlTop);
}

TEST_F(FlowWindow, RightClickOnALinkOffersItsPointCommands)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"));
    // b is moved away so that the middle of the link lies clear of both boxes and the click hits
    // the link.
    b->SetBounds(400, 200, 80, 30);
    TGraphLink* l = shown().InsertLink(a, b);
    const QPointF middle = (l->Points.first() + l->Points.last()) / 2;
    ASSERT_EQ(rightClick(middle), window->ObjectsPopup);
    EXPECT_TRUE(l->Selected());
    EXPECT_TRUE(window->LinkAddPoint->isVisible());
    EXPECT_TRUE(window->LinkAddPoint->isEnabled());
    EXPECT_FALSE(window->LinkRemovePoint->isEnabled());
    // The new point goes where the right click was, so the click above decides Points[1].
    window->LinkAddPoint->trigger();
    ASSERT_EQ(l->PointCount(), 3);
    EXPECT_EQ(l->Points[1], middle);
    // On the new point it can be removed again.
    rightClick(middle);
    ASSERT_TRUE(window->LinkRemovePoint->isEnabled());
    window->LinkRemovePoint->trigger();
    EXPECT_EQ(l->PointCount(), 2);
    // Fixed break points cannot be added to.
    l->LinkOptions |= gloFixedBreakPoints;
    rightClick(middle);
    EXPECT_FALSE(window->LinkAddPoint->isEnabled());
    window->LinkReverse->trigger();
    EXPECT_EQ(l->Source(), b);
    EXPECT_EQ(l->Target(), a);
    // On a box the link commands are not offered; the flow commands are.
    ASSERT_EQ(rightClick(a->BoundsRect().center()), window->ObjectsPopup);
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(l->Selected());
    EXPECT_FALSE(window->LinkAddPoint->isVisible());
    EXPECT_FALSE(window->LinkReverse->isVisible());
    EXPECT_TRUE(window->PMenuItemDataIn->isEnabled());
    EXPECT_EQ(rightClick(QPointF(700, 600)), window->DesignerPopup);
}

TEST_F(FlowWindow, DoubleClickOpensThePropertiesAndTheWheelScrollsByFifty)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    // The box at y = 5000 makes the graph tall enough to scroll.
    newBox(QStringLiteral("far"))->SetBounds(10, 5000, 80, 30);
    window->SimpleGraph->centerOn(0, 0);
    const std::pair<QPointF, const char*> cases[] = {{a->BoundsRect().center(), "NodeProperties"},
                                                     {QPointF(300, 200), "DesignerProperties"}};
    for (const auto& [at, dialog] : cases) {
        shown().ClearSelection();
        ScriptedDialogs d;
        d.expectModal(QString::fromLatin1(dialog), [](QDialog& w) { return clickButton(w, "ButtonCancel"); });
        const QPoint p = onScreen(at);
        // A real double click arrives as press, release, double click, release; the full sequence
        // leaves no button held down.
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }
    QScrollBar* bar = window->SimpleGraph->verticalScrollBar();
    const int top = bar->value();
    // Two notches down and one up: 50 + 50 - 50 leaves the bar 50 below its start.
    for (const int delta : {-120, -120, 120}) {
        const QPoint p(100, 100);
        QWheelEvent e(QPointF(p), QPointF(window->SimpleGraph->viewport()->mapToGlobal(p)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->SimpleGraph->viewport(), &e);
    }
    EXPECT_EQ(bar->value(), top + 50);
}

TEST_F(FlowWindow, LinkingAndHookingAreConfirmedWhenAsked)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"));
    TGraphNode* c = newBox(QString());
    b->SetBounds(300, 10, 80, 30);
    c->SetBounds(300, 200, 80, 30);
    const QPointF from = a->BoundsRect().center(), to = b->BoundsRect().center();
    // No comes first and must leave no link, so the single link counted after the loop comes from
    // the Yes. The link command is chosen again for the second drag.
    for (const int answer : {IDNO, IDYES}) {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Are you sure to connect 'A' and 'B' objects using 'NONAME' link?"), answer);
        window->ObjectsLink->trigger();
        drag(from, to);
    }
    ASSERT_EQ(shown().ObjectsCount(false, true), 1);
    TGraphLink* l = linksOf(shown()).first();
    l->Text = QStringLiteral("流向");
    // Hooking the end onto another box asks about that box.
    for (const int answer : {IDNO, IDYES}) {
        // l is made the one selected object, and its end is read anew on each pass. After the No
        // it is still at b, so the second drag starts there again.
        shown().ClearSelection();
        l->SetSelected(true);
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Are you sure to hook endpoint of '流向' link to 'NONAME' object?"), answer);
        drag(l->Points.last(), c->BoundsRect().center());
        EXPECT_EQ(l->Target(), answer == IDYES ? c : b);
    }
    // Without the confirmation nothing is asked.
    window->OptionsConfirmHookLink->trigger();
    ScriptedDialogs d;
    window->ObjectsLink->trigger();
    drag(to, from);
    EXPECT_EQ(shown().ObjectsCount(false, true), 2);
    EXPECT_TRUE(d.asked.isEmpty());
}

TEST_F(FlowWindow, MergePlacesTheFileBelowTheChartAndCutObjectsPasteBack)
{
    window->FileNew->trigger();
    window->UpdateActions();
    EXPECT_FALSE(window->FileMerge->isEnabled());
    TGraphNode* a = newBox(QStringLiteral("A"));
    window->UpdateActions();
    ASSERT_TRUE(window->FileMerge->isEnabled());
    {
        ScriptedDialogs d;
        d.expectOpenFile(chartFile("part.sgp", QStringLiteral("M")));
        window->FileMerge->trigger();
        EXPECT_FALSE(d.asked[0].file.showReadOnly);
    }
    TGraphNode* merged = FindTableNode(shown(), "M");
    ASSERT_NE(merged, nullptr);
    // The file's box keeps its own top of 10 and is moved down by the chart's bottom edge, 10 + 30
    // = 40, and four grid steps. With a grid of 8 that gives 10 + 40 + 32 = 82.
    EXPECT_EQ(QPoint(merged->Left, merged->Top), QPoint(10, 10 + 40 + 4 * shown().GridSize));
    EXPECT_EQ(a->Top, 10);

    shown().ClearSelection();
    a->SetSelected(true);
    window->UpdateActions();
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("Are you sure to delete 'TRectangularNode: A'?"), IDYES);
        // Cutting asks the same question as deleting. After the Yes the clipboard has to hold A
        // already, since the paste below brings it back.
        window->EditCut->trigger();
    }
    EXPECT_EQ(captions(shown()), QStringList({"M"}));
    ASSERT_TRUE(window->EditPaste->isEnabled());
    window->EditPaste->trigger();
    EXPECT_EQ(captions(shown()), QStringList({"M", "A"}));
}

TEST_F(FlowWindow, ChartsNeedALibraryAndTheCurrentNodeChartASelectedNode)
{
    // An ID of 0 means that no node is selected; the command then stops before a chart is built.
    window->SelectedNodeId = [] { return 0; };
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("请先在信息管理树中选择一个信息节点。"));
        window->MenuItemCurNodeLCT->trigger();
    }
    EXPECT_EQ(window->SimpleGraphTables->ObjectCount(), 0);
    // A factory that returns null stands for a closed library; the window must report it instead
    // of using the pointer.
    window->SourceFactory = [] { return std::unique_ptr<FlowChartSource>(); };
    {
        ScriptedDialogs d;
        d.expectMessage(QStringLiteral("请先打开信息库。"));
        window->MenuItemLCT->trigger();
    }
    EXPECT_EQ(window->SimpleGraphTables->ObjectCount(), 0);
    EXPECT_FALSE(window->isMinimized());
}

// ---------------------------------------------------------------- dialogs

TEST_F(FlowWindow, PropertiesChoosesTheDialogBySelection)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"), QStringLiteral("THexagonalNode"));
    TGraphLink* l = shown().InsertLink(a, b);
    l->Pen.Style = psDashDot;
    l->Pen.Width = 3;
    // Nothing selected leads to the graph's own settings, links alone to the link dialog, nodes
    // alone to the node dialog, and a mixture to the dialog for objects in general.
    const QList<std::pair<QList<TGraphObject*>, QString>> cases{{{}, QStringLiteral("DesignerProperties")},
                                                              {{l}, QStringLiteral("LinkProperties")},
                                                              {{a, l}, QStringLiteral("ObjectProperties")},
                                                              {{a, b}, QStringLiteral("NodeProperties")}};
    for (const auto& [selection, dialog] : cases) {
        shown().ClearSelection();
        for (TGraphObject* o : selection)
            o->SetSelected(true);
        ScriptedDialogs d;
        d.expectModal(dialog, [](QDialog& w) { return clickButton(w, "ButtonCancel"); });
        window->EditProperties->trigger();
    }
    // A dash-dot line checks no style button, and OK keeps its style.
    shown().ClearSelection();
    l->SetSelected(true);
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("LinkProperties"), [](QDialog& w) {
            auto& p = static_cast<TLinkProperties&>(w);
            // -1 is QButtonGroup's answer when no button is checked. The dialog must then leave
            // the style alone, while the width goes from 3 to 5.
            EXPECT_EQ(p.LineStyle->checkedId(), -1);
            EXPECT_EQ(p.LineSize->value(), 3);
            p.LineSize->setValue(5);
            p.EndStyle->setCurrentIndex(int(lsDiamond));
            return clickButton(w, "ButtonOK");
        });
        window->EditProperties->trigger();
    }
    EXPECT_EQ(l->Pen.Style, psDashDot);
    EXPECT_EQ(l->Pen.Width, 5);
    EXPECT_EQ(l->EndStyle, lsDiamond);
}

TEST_F(FlowWindow, NodePropertiesKeepShapesOfAMixedSelectionAndApplyBeforeCancel)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"), QStringLiteral("TEllipticNode"));
    a->SetSelected(true);
    b->SetSelected(true);
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("NodeProperties"), [](QDialog& w) {
            auto& p = static_cast<TNodeProperties&>(w);
            // The two shapes differ, so none is checked, and Apply must leave both classes as they
            // are.
            EXPECT_EQ(p.Shape->checkedId(), -1);
            p.Caption->setPlainText(QStringLiteral("同名"));
            p.FillStyle->setCurrentIndex(int(bsCross));
            // Apply writes to both nodes at once. Cancel discards just what was typed afterwards,
            // so 同名 stays.
            clickButton(w, "ButtonApply");
            p.Caption->setPlainText(QStringLiteral("not written"));
            return clickButton(w, "ButtonCancel");
        });
        window->EditProperties->trigger();
    }
    EXPECT_EQ(a->NodeClass, QStringLiteral("TRectangularNode"));
    EXPECT_EQ(b->NodeClass, QStringLiteral("TEllipticNode"));
    EXPECT_EQ(a->Text, QStringLiteral("同名"));
    EXPECT_EQ(b->Brush.Style, bsCross);
    // One node: its shape is shown, and a new one is written after the rest.
    shown().ClearSelection();
    b->SetSelected(true);
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("NodeProperties"), [](QDialog& w) {
            auto& p = static_cast<TNodeProperties&>(w);
            // The button IDs follow the shape order: 2 is TEllipticNode and 4 is TRhomboidalNode.
            // The class changes on the same object, so b stays valid.
            EXPECT_EQ(p.Shape->checkedId(), 2);
            p.Shape->button(4)->setChecked(true);
            return clickButton(w, "ButtonOK");
        });
        window->EditProperties->trigger();
    }
    EXPECT_EQ(b->NodeClass, QStringLiteral("TRhomboidalNode"));
}

TEST_F(FlowWindow, TheLaterBackgroundChoiceWinsAndMarginsAreWrittenToEveryNode)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picture = file("back.png");
    ASSERT_TRUE(image.save(picture));
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"));
    b->Background = QByteArray("old");
    a->SetSelected(true);
    b->SetSelected(true);
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("NodeProperties"), [](QDialog& w) {
            // Clearing comes first and choosing second, so the picture has to win over the
            // clearing when OK writes both nodes.
            clickButton(w, "ButtonBackgroundClear");
            clickButton(w, "ButtonBackgroundChange");
            clickButton(w, "ButtonBackgroundMargins");
            return clickButton(w, "ButtonOK");
        });
        // This and the margin dialog open from within the node dialog while it is still running.
        // They are scripted after it in order of appearance, which makes the file dialog asked[1].
        d.expectOpenFile(picture);
        d.expectModal(QStringLiteral("MarginDialog"), [](QDialog& w) {
            // Boxes 0 and 3 are the first and last margin: 10 and -5 become {10, 0, 0, -5}, and
            // negative values are accepted.
            w.findChildren<QSpinBox*>().at(0)->setValue(10);
            w.findChildren<QSpinBox*>().at(3)->setValue(-5);
            return clickButton(w, "ButtonOK");
        });
        window->EditProperties->trigger();
        EXPECT_EQ(d.asked[1].text, QStringLiteral("Select Background"));
    }
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(a->Background, bytes);
    EXPECT_EQ(b->Background, bytes);
    EXPECT_EQ(b->BackgroundMargins, (TMarginRect{10, 0, 0, -5}));
}

TEST_F(FlowWindow, AlignSizeAndDesignerDialogsActOnTheGraph)
{
    window->FileNew->trigger();
    TGraphNode* a = newBox(QStringLiteral("A"));
    TGraphNode* b = newBox(QStringLiteral("B"));
    b->SetBounds(300, 90, 40, 60);
    a->SetSelected(true);
    b->SetSelected(true);
    window->UpdateActions();
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("AlignDialog"), [](QDialog& w) {
            // The groups are found by position, so the index depends on how the dialog is built.
            // This choice aligns the tops: b goes from 90 to 10 and keeps its left of 300.
            w.findChildren<QButtonGroup*>().at(1)->button(1)->setChecked(true);
            return clickButton(w, "ButtonOK");
        });
        d.expectModal(QStringLiteral("SizeDialog"), [](QDialog& w) {
            w.findChildren<QButtonGroup*>().at(0)->button(2)->setChecked(true);
            return clickButton(w, "ButtonOK");
        });
        window->EditAlign->trigger();
        window->EditSize->trigger();
    }
    EXPECT_EQ(b->Top, a->Top);
    EXPECT_EQ(b->Left, 300);
    EXPECT_EQ(a->Width, 80);
    EXPECT_EQ(b->Width, 80);
    shown().ClearSelection();
    {
        ScriptedDialogs d;
        d.expectModal(QStringLiteral("DesignerProperties"), [](QDialog& w) {
            auto& p = static_cast<TDesignerProperties&>(w);
            EXPECT_EQ(p.GridSize->minimum(), 4);
            EXPECT_EQ(p.GridSize->maximum(), 128);
            p.GridSize->setValue(16);
            p.ShowGrid->setChecked(true);
            return clickButton(w, "ButtonOK");
        });
        window->EditProperties->trigger();
    }
    // The grid size is kept in the graph and the display of the grid in the view.
    EXPECT_EQ(shown().GridSize, 16);
    EXPECT_TRUE(window->SimpleGraph->ShowGrid());
}

}  // namespace
