// The command panel window and the panel list on a real library: panels
// stored in PanelPP, shown in the main window, their areas and items run.
#include "params/form_pp.h"
#include "params/form_pp_design.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/components/views.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/web/web_browser.h"
#include "test_library.h"
#include "tree/main_window_tree.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QBuffer>
#include <QDockWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Encodes in memory through a QBuffer that writes directly into the returned array. The quality of
// 100 matters for lossy formats.
QByteArray imageBytes(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, 100);
    return bytes;
}

// A stored panel: a 40x30 picture and items built by the caller.
struct PanelDraft {
    // The root must be declared before the parts, because members are initialised in this order
    // and the parts are created under it. The pointers in the parts are valid as long as the draft
    // lives.
    std::unique_ptr<TComponent> root{CreateComponent(QStringLiteral("TPanel"), nullptr)};
    PanelParts parts = CreatePanelParts(root.get());

    // The classes are registered here, before storePanel can write the draft. A null picture
    // leaves the image part as it was created, and the test has to give the panel a size itself.
    explicit PanelDraft(const QImage& picture)
    {
        RegisterPanelStreamClasses();
        if (picture.isNull())
            return;  // a panel designed without a picture
        // BMP keeps pixels exact, which the see-through test relies on when it compares single
        // colours.
        SubObject<TPicture>(parts.Image, QStringLiteral("Picture"))->LoadFromBytes(imageBytes(picture, "BMP"));
        // The image starts at 0,0 in the size of the picture, so item rectangles and picture
        // coordinates are the same in a draft.
        parts.Image->SetBounds(0, 0, picture.width(), picture.height());
    }
    TControl* item(const char* cls, const QString& name, QRect r)
    {
        // The panel is both owner and parent: as owner it lets FindComponent and ComponentCount
        // see the item, as parent it places the item visually. The name set next is the key that
        // actions use.
        auto* c = dynamic_cast<TControl*>(CreateComponent(QLatin1String(cls), parts.PanelPP));
        c->SetName(name);
        c->SetParent(parts.PanelPP);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        return c;
    }
    // Actions are kept apart from the controls and refer to them by name, so the name here has to
    // match the one given to item().
    void bind(const PanelAction& a) { SetPanelAction(parts.TreePanelPro, a); }
};

// The position is relative to the widget. The event is delivered synchronously, so its effects can
// be checked on the next line and the event can live on the stack.
void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
{
    // After a release no button is held any more, so the held buttons are empty while the released
    // button is still named.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The uniform dark colour is far from white, so pixels that a test sets itself stand out. Several
// expectations rest on the 40 by 30 size, such as the docked width of 40.
QImage plainPicture()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(20, 40, 60));
    return img;
}

}  // namespace

// Gives each test an empty PanelPP table, one tree node and no open panel. Tests store drafts
// first and open the panel afterwards, since opening reads the table.
class CommandPanels : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // A fatal failure or a skip in the base class just returns from its own SetUp, so it has
        // to be checked here before the library is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Without a library path the tool button creates no panel, and the folder of this path is
        // also where background pages and pictures are looked for.
        SystemInfo.LibPath = dir.filePath(QStringLiteral("lib.Qel"));
        SystemInfo.HasPanelPP = true;
        SystemInfo.PPType = 0;
        // A table left in the library would bring its rows into the test, so it is dropped and
        // created anew.
        if (HasPanelPPTable(&library()))
            DropPanelPPTable(&library());
        CreatePanelPPTable(&library());
        // Node 1 in the tree, an information node.
        auto* node = new QTreeWidgetItem(form->TreeTemplate, QStringList{QStringLiteral("node")});
        // This is the only node added here. Actions for node 1 can therefore run, and one for node
        // 99 has no target.
        node->setData(0, TreeItemIdRole, 1);
        node->setData(0, TreeItemImageRole, 2);
    }
    void TearDown() override
    {
        // The panel has to go before the base class takes down the form and the library it uses.
        // The form is null when set-up ended early.
        if (form)
            form->FreeCommandPanel();
        LibraryTest::TearDown();
    }

    // Writes the row directly and bypasses the panel list window. The draft is turned into bytes
    // here, so the stored panel no longer depends on it.
    void storePanel(const QString& name, PanelDraft& draft, bool start)
    {
        TADOTable t;
        t.setConnection(&library());
        t.setTableName(QStringLiteral("PanelPP"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Name"))->setAsString(name);
        t.FieldByName(QStringLiteral("Main"))->setAsString(start ? PanelMainYes() : PanelMainNo());
        t.FieldByName(QStringLiteral("Pro"))->setAsBytes(WritePanelBlob(draft.parts));
        t.Post();
    }

    // Needs an open panel. It looks the item up anew each time because switching panels frees the
    // old controls; null then shows that an item is gone.
    TControl* item(const QString& name) { return dynamic_cast<TControl*>(FormPP->PanelPP->FindComponent(name)); }
    // Turns an item's centre into picture coordinates, as the image handlers expect. DTBevel0 at
    // 2,2 with size 10 by 10 gives 7,7 when the image lies at 0,0. The item must exist, since the
    // result is not checked for null.
    QPoint centreOf(const QString& name)
    {
        TControl* c = item(name);
        return QPoint(c->Left() + c->Width() / 2 - FormPP->Image->Left(), c->Top() + c->Height() / 2 - FormPP->Image->Top());
    }
};

// Runs each test of the fixture once per backend, so a query that works on just one of them is
// noticed.
INSTANTIATE_TEST_SUITE_P(Backends, CommandPanels, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

// Calls the handlers directly to follow one panel through its life: opening, an unusable area, a
// usable area, a switch to the second panel, and freeing. The steps build on each other and cannot
// be reordered.
TEST_P(CommandPanels, AreasAndItemsRunTheirActions)
{
    PanelDraft start(plainPicture());
    start.item("TBevel", QStringLiteral("DTBevel0"), QRect(2, 2, 10, 10));
    start.item("TBevel", QStringLiteral("DTBevel1"), QRect(20, 2, 10, 10));
    start.item("TButton", QStringLiteral("DTButton0"), QRect(2, 15, 30, 12));
    start.bind(PanelAction::Operate(QStringLiteral("DTBevel0"), 1, PanelObjectKind::Grid));
    start.bind(PanelAction::Operate(QStringLiteral("DTBevel1"), 99, PanelObjectKind::Grid));
    start.bind(PanelAction::WithArgument(QStringLiteral("DTButton0"), PanelActionCode::Panel, QStringLiteral("第二页")));
    storePanel(QStringLiteral("首页"), start, true);
    PanelDraft second(plainPicture());
    second.item("TLabel", QStringLiteral("DTLabel0"), QRect(1, 1, 20, 10));
    storePanel(QStringLiteral("第二页"), second, false);

    // The tool button as the user presses it.
    form->ToolButtonShowPanel->trigger();
    ASSERT_NE(FormPP, nullptr);
    EXPECT_TRUE(form->CommandPanelExists());
    EXPECT_EQ(FormPP->parentWidget(), form->TabSheetPP);
    EXPECT_TRUE(form->ToolButtonShowPanel->isChecked());
    EXPECT_EQ(FormPP->windowTitle(), QStringLiteral("系统操作导航"));
    // The three drafted items alone are counted; the picture is a separate part and not a
    // component of PanelPP.
    ASSERT_EQ(FormPP->PanelPP->ComponentCount(), 3);

    // The area whose node the user cannot see is unusable: no hand, no run.
    EXPECT_EQ(item(QStringLiteral("DTBevel1"))->Hint(), QStringLiteral("该功能无法调用"));
    const QPoint off = centreOf(QStringLiteral("DTBevel1"));
    // ImageClick takes no position, so the area has to be established by the mouse move before it.
    FormPP->ImageMouseMove(off.x(), off.y());
    EXPECT_FALSE(FormPP->HandCursor());
    FormPP->ImageClick();
    // No node was selected before, so a null current item proves that the click ran nothing.
    EXPECT_EQ(form->TreeTemplate->currentItem(), nullptr);

    // The usable area selects node 1; in auto mode the panel steps aside.
    const QPoint on = centreOf(QStringLiteral("DTBevel0"));
    FormPP->ImageMouseMove(on.x(), on.y());
    EXPECT_TRUE(FormPP->HandCursor());
    // Pressing sinks the area's frame before anything runs; the action itself comes with
    // ImageClick.
    FormPP->ImageMouseDown(Qt::LeftButton, on.x(), on.y());
    EXPECT_EQ(FunctionAreaStyle(item(QStringLiteral("DTBevel0"))), QStringLiteral("bsLowered"));
    FormPP->ImageMouseUp();
    FormPP->ImageClick();
    ASSERT_NE(form->TreeTemplate->currentItem(), nullptr);
    EXPECT_EQ(form->TreeTemplate->currentItem()->data(0, TreeItemIdRole).toInt(), 1);
    // The button follows the panel: once the grid action hides it, the button must be unchecked as
    // well.
    EXPECT_FALSE(FormPP->PanelShown());
    EXPECT_FALSE(form->ToolButtonShowPanel->isChecked());
    // Showing the page again is enough to bring the panel back, without reading it from the
    // library again by a new click.
    form->TabSheetPPShow();
    EXPECT_TRUE(FormPP->PanelShown());

    // The button's click waits for the timer: the panel it switches to frees the button.
    FormPP->ButtonClick(item(QStringLiteral("DTButton0")));
    // The value -1 means that no item is waiting. While a click is pending the button still has to
    // exist, as its own click handler may be running.
    EXPECT_NE(FormPP->TimerTag, -1);
    EXPECT_NE(item(QStringLiteral("DTButton0")), nullptr);
    // Fired by hand so that the test needs no waiting. This is where the action runs, so DTButton0
    // is freed and DTLabel0 takes its place.
    FormPP->TimerTimer();
    EXPECT_EQ(FormPP->TimerTag, -1);
    EXPECT_EQ(item(QStringLiteral("DTButton0")), nullptr);
    EXPECT_NE(item(QStringLiteral("DTLabel0")), nullptr);

    form->FreeCommandPanel();
    EXPECT_EQ(FormPP, nullptr);
    EXPECT_FALSE(form->CommandPanelExists());
}

// Runs the same panel once unblended and once fully blended, to show that the see-through colour
// and the blending act independently.
TEST_P(CommandPanels, SeeThroughAndBlendOverTheBackgroundPicture)
{
    QImage background(50, 40, QImage::Format_RGB32);
    background.fill(qRgb(0, 0, 255));
    // The name and the folder make it the panel's background. JPEG is lossy, so later checks on
    // its blue allow a few steps of deviation.
    ASSERT_TRUE(background.save(dir.filePath(QStringLiteral("background.jpg")), "JPEG", 100));
    QImage picture = plainPicture();
    // This pixel differs from 0xFFFFFF by 15 in each channel and comes out clear with the setting
    // of 30 made below; the black one beside it differs by 255 and stays.
    picture.setPixel(1, 1, qRgb(240, 240, 240));
    picture.setPixel(2, 1, qRgb(0, 0, 0));

    for (int level : {0, 300}) {
        SCOPED_TRACE(level);
        TADOTable rows;
        rows.setConnection(&library());
        // The second pass would otherwise find two start panels.
        library().Execute(QStringLiteral("DELETE FROM [PanelPP]"));
        PanelDraft draft(picture);
        SetPanelSeeThroughOn(draft.parts.Image, true);
        draft.parts.Image->SetTag(0xFFFFFF);
        SetControlHelpContext(draft.parts.Image, 30);
        SetPanelTransparency(draft.parts.PanelPP, level);
        storePanel(QStringLiteral("首页"), draft, true);
        SystemInfo.PPType = 5;

        form->ToolButtonShowPanelClick();
        ASSERT_NE(FormPP, nullptr);
        EXPECT_FALSE(FormPP->BackgroundPicture().isNull());
        EXPECT_TRUE(GetPropValue(FormPP->Image, QStringLiteral("Transparent")).toBool());
        // The unblended copy: near-white is see-through, black is kept.
        EXPECT_EQ(qAlpha(FormPP->ImageBmp.pixel(1, 1)), 0);
        EXPECT_EQ(FormPP->ImageBmp.pixel(2, 1), qRgb(0, 0, 0));
        // A hidden window may get its resize event late, so the layout is called directly after
        // setting the size.
        FormPP->resize(200, 100);
        FormPP->LayoutPanel();
        // Centred in the window.
        EXPECT_EQ(FormPP->Image->Left(), 80);
        EXPECT_EQ(FormPP->Image->Top(), 35);
        if (level == 0) {
            EXPECT_EQ(PanelTransparency(FormPP->PanelPP), 0);
            EXPECT_EQ(FormPP->ShownPicture().pixel(2, 1), qRgb(0, 0, 0));
        } else {
            // Above 255 is used as 255 and kept so: only the background shows.
            EXPECT_EQ(PanelTransparency(FormPP->PanelPP), 255);
            // The black pixel of the picture would give blue 0. Fully blended it must show the
            // background's 0,0,255, within the tolerance for JPEG.
            const QRgb p = FormPP->ShownPicture().pixel(2, 1);
            EXPECT_LE(qRed(p), 8);
            EXPECT_GE(qBlue(p), 247);
        }
        // Needed before the next pass, because the button would otherwise toggle the existing
        // panel and not read the newly stored one.
        form->FreeCommandPanel();
    }
}

// Each placement is set while no panel exists, and the panel is freed in between, so that the next
// click creates it with the new setting.
TEST_P(CommandPanels, PlacementFollowsPPType)
{
    PanelDraft draft(plainPicture());
    storePanel(QStringLiteral("首页"), draft, true);

    SystemInfo.PPType = 1;
    // The first click creates the panel; later clicks act on the one that exists.
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    auto* dock = qobject_cast<QDockWidget*>(FormPP->HostWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(form->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    // Equal minimum and maximum fix the docked panel at the width of its picture.
    EXPECT_EQ(FormPP->minimumWidth(), 40);
    EXPECT_EQ(FormPP->maximumWidth(), 40);
    // The page for the panel stays hidden while the panel sits in a dock.
    EXPECT_FALSE(form->PageControlPaD->isTabVisible(form->PageControlPaD->indexOf(form->TabSheetPP)));
    // The button hides and shows a docked panel.
    form->ToolButtonShowPanelClick();
    EXPECT_FALSE(FormPP->PanelShown());
    form->ToolButtonShowPanelClick();
    EXPECT_TRUE(FormPP->PanelShown());
    form->FreeCommandPanel();
    // No events are processed in between, so the dock has to be deleted at once and not later by
    // the event loop.
    EXPECT_EQ(form->findChild<QDockWidget*>(QStringLiteral("DockFormPP")), nullptr);

    // Auto mode: the first page holds it and the button switches pages.
    SystemInfo.PPType = 0;
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    EXPECT_EQ(FormPP->parentWidget(), form->TabSheetPP);
    // Starts from a known page: one click leads to page 1 and the next back to page 0, where a
    // docked panel would be hidden and shown.
    form->PageControlPaD->setCurrentIndex(0);
    form->ToolButtonShowPanelClick();
    EXPECT_EQ(form->PageControlPaD->currentIndex(), 1);
    form->ToolButtonShowPanelClick();
    EXPECT_EQ(form->PageControlPaD->currentIndex(), 0);

    // Without a library nothing is created.
    form->FreeCommandPanel();
    SystemInfo.LibPath.clear();
    form->ToolButtonShowPanelClick();
    EXPECT_EQ(FormPP, nullptr);
}

// Opening the list first frees the shown panel and marks the library as modified, even when the
// list is cancelled.
TEST_P(CommandPanels, MenuOpensTheListOnlyForTheDeveloper)
{
    PanelDraft draft(plainPicture());
    storePanel(QStringLiteral("首页"), draft, true);
    EXPECT_TRUE(form->MenuPanelD->isEnabled());
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    {
        ScriptedDialogs d;
        // The dialog is answered by the script and closes at once, so trigger() returns and the
        // results can be checked.
        d.expectModal(QStringLiteral("FormPPDesign"), [](QDialog&) { return int(mrCancel); });
        SystemInfo.LibModified = false;
        form->MenuPanelD->trigger();
        EXPECT_EQ(FormPP, nullptr);
        EXPECT_EQ(FormPPDesign, nullptr);
        EXPECT_TRUE(SystemInfo.LibModified);
    }
    {
        ScriptedDialogs d;  // nothing may be shown
        SystemInfo.UserName = QStringLiteral("clerk");
        SystemInfo.LibModified = false;
        // The handler is called directly, past the menu item's enabled state, so it has to check
        // the user itself.
        form->MenuPanelDClick();
        EXPECT_FALSE(SystemInfo.LibModified);
    }
}

// Reads the table through queries of its own, so the checks see what was stored and not what the
// window holds in memory.
class PanelList : public LibraryTest {
protected:
    // Ordering by AutoID gives the rows in the order they were added, so a rename does not move
    // them. A mark that was never set reads as an empty string.
    QStringList rows(const char* column = "Name")
    {
        TADOQuery q;
        q.setConnection(&library());
        // A column name cannot be passed as a query parameter, so it is put into the text.
        q.SQL.setText(QStringLiteral("SELECT [%1] FROM [PanelPP] ORDER BY [AutoID]").arg(QLatin1String(column)));
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields[0]->AsString();
        return out;
    }
    // Moves the window's own table to the named row. Rename, mark, edit and delete act on the
    // current row, so these steps begin with it.
    bool locate(TFormPPDesign& w, const QString& name) { return LocatePanelByName(w.ADOTablePanelPP, name); }
};

// Parameterised tests run only for fixtures that are instantiated, so this one needs its own list
// of backends.
INSTANTIATE_TEST_SUITE_P(Backends, PanelList, testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL),
                         LibraryBackendName);

// One window goes through the whole life of the table, and each step starts from the rows the
// previous one left. The expected dialogs are queued before the click that raises them.
TEST_P(PanelList, EnablesAddsRenamesMarksDeletesAndDrops)
{
    // The window has to start without the table to show its switched-off state.
    if (HasPanelPPTable(&library()))
        DropPanelPPTable(&library());
    ScriptedDialogs d;
    TFormPPDesign w(form.get());
    EXPECT_EQ(FormPPDesign, &w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("命令面板列表窗口"));
    // Called directly because the window is never shown here. It sets the buttons by whether the
    // table exists.
    w.FormShow();
    EXPECT_TRUE(w.ButtonUsePanels->isEnabled());
    EXPECT_FALSE(w.ButtonDeletePanels->isEnabled());
    EXPECT_FALSE(w.PanelSetup->isEnabled());

    d.expectMessage(QStringLiteral("已经启用命令面板，请进行命令面板设置"), IDOK, QStringLiteral("启动命令面板"));
    w.ButtonUsePanelsClick();
    EXPECT_TRUE(HasPanelPPTable(&library()));
    EXPECT_FALSE(w.ButtonUsePanels->isEnabled());
    EXPECT_TRUE(w.ButtonDeletePanels->isEnabled());
    EXPECT_TRUE(w.PanelSetup->isEnabled());
    EXPECT_TRUE(w.ADOTablePanelPP->Active());

    // New panels: cancelled and empty names add nothing.
    d.expectInput(QStringLiteral("请为该命令面板输入一个名称"), QStringLiteral("首页"));
    // nullopt stands for a cancelled entry and the null string for one confirmed without text;
    // both must leave the table alone. The first prompt has its own wording because the list is
    // still empty.
    d.expectInput(QStringLiteral("输入面板名称"), std::nullopt);
    d.expectInput(QStringLiteral("输入面板名称"), QString());
    d.expectInput(QStringLiteral("输入面板名称"), QStringLiteral("第二页"));
    for (int i = 0; i < 4; ++i)
        w.ButtonNewClick();
    EXPECT_EQ(rows(), (QStringList{"首页", "第二页"}));
    // A new panel is not marked either way; "是" and "否" appear only after a start panel has been
    // chosen.
    EXPECT_EQ(rows("Main"), (QStringList{"", ""}));
    // The grid lists them under its two titles.
    QAbstractItemModel* m = w.DBGridPanels->model();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(w.DBGridPanels->Columns.Count(), 2);
    EXPECT_EQ(w.DBGridPanels->Columns[0]->TitleText(), QStringLiteral("面板名称"));
    EXPECT_EQ(w.DBGridPanels->Columns[1]->TitleText(), QStringLiteral("主面板"));

    // Rename: the entry starts as the current name.
    ASSERT_TRUE(locate(w, QStringLiteral("第二页")));
    d.expectInput(QStringLiteral("注意不要与其他面板同名"), QStringLiteral("报表页"));
    w.ButtonRenameClick();
    EXPECT_EQ(d.asked.last().kind, ScriptedDialogs::Kind::Input);
    EXPECT_EQ(rows(), (QStringList{"首页", "报表页"}));

    // Start panel: exactly one "是", wherever it was before.
    for (const char* name : {"首页", "报表页"}) {
        ASSERT_TRUE(locate(w, QString::fromUtf8(name)));
        // The first round marks "首页", the second has to take that mark away again. The result "否",
        // "是" would be "是", "是" if the old mark were left.
        w.ButtonSetMainClick();
    }
    EXPECT_EQ(rows("Main"), (QStringList{"否", "是"}));

    // The designer opens on the current row.
    ASSERT_TRUE(locate(w, QStringLiteral("报表页")));
    // The callback runs while the designer is open, so it sees the row the designer was opened on.
    d.expectModal(QStringLiteral("FormPPDesignOne"), [&w](QDialog&) {
        EXPECT_EQ(CurrentPanelRow(w.ADOTablePanelPP).Name, QStringLiteral("报表页"));
        return int(mrCancel);
    });
    w.ButtonEditClick();

    // Delete: No keeps the row, Yes removes it.
    ASSERT_TRUE(locate(w, QStringLiteral("首页")));
    d.expectMessage(QStringLiteral("真的删除选定面板吗?"), IDNO, QStringLiteral("删除当前面板"));
    w.ButtonDelteClick();
    // Serves two purposes: it proves that the row survived the "No", and it makes the row current
    // again for the second try.
    ASSERT_TRUE(locate(w, QStringLiteral("首页")));
    d.expectMessage(QStringLiteral("真的删除选定面板吗?"), IDYES);
    w.ButtonDelteClick();
    EXPECT_EQ(rows(), QStringList{"报表页"});

    // Dropping asks with No as default, then the list is back to the start.
    d.expectMessage(QStringLiteral("确定删除命令面板吗"), IDNO, QStringLiteral("删除命令面板"));
    w.ButtonDeletePanelsClick();
    EXPECT_TRUE(HasPanelPPTable(&library()));
    d.expectMessage(QStringLiteral("确定删除命令面板吗"), IDYES);
    d.expectMessage(QStringLiteral("已经删除命令面板"), IDOK);
    w.ButtonDeletePanelsClick();
    // The last dialog is the notice that the table is gone, so the question is the one before it.
    EXPECT_TRUE(d.asked[d.asked.size() - 2].flags & MB_DEFBUTTON2);
    EXPECT_FALSE(HasPanelPPTable(&library()));
    EXPECT_TRUE(w.ButtonUsePanels->isEnabled());
    EXPECT_FALSE(w.PanelSetup->isEnabled());
    w.FormClose();
}

// Sends real mouse events to the widgets, where the other test calls the handlers, so the wiring
// between widget and panel is covered as well.
TEST_P(CommandPanels, MouseOverThePanelWidgetDrivesTheAreasAndItems)
{
    PanelDraft start(plainPicture());
    start.item("TBevel", QStringLiteral("DTBevel0"), QRect(2, 2, 10, 10));
    start.item("TLabel", QStringLiteral("DTLabel0"), QRect(20, 15, 15, 10))->SetCaption(QStringLiteral("去"));
    start.bind(PanelAction::Operate(QStringLiteral("DTBevel0"), 1, PanelObjectKind::Grid));
    start.bind(PanelAction::WithArgument(QStringLiteral("DTLabel0"), PanelActionCode::Menu, QStringLiteral("NoSuchItem")));
    storePanel(QStringLiteral("首页"), start, true);
    SystemInfo.PPType = 3;
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    QWidget* view = FormPP->PanelView();
    const QPoint area(6, 6);  // inside the bevel, over the picture at 0,0
    // The move has to come first: it finds the area under the mouse and sets the cursor before the
    // press.
    send(view, QEvent::MouseMove, area);
    EXPECT_TRUE(FormPP->HandCursor());
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    send(view, QEvent::MouseButtonPress, area, Qt::LeftButton);
    send(view, QEvent::MouseButtonRelease, area, Qt::LeftButton);
    ASSERT_NE(form->TreeTemplate->currentItem(), nullptr);
    EXPECT_EQ(form->TreeTemplate->currentItem()->data(0, TreeItemIdRole).toInt(), 1);
    // A docked panel stays shown after a grid action.
    EXPECT_TRUE(FormPP->PanelShown());
    // The release must undo the sunken frame from the press.
    EXPECT_EQ(FunctionAreaStyle(item(QStringLiteral("DTBevel0"))), QStringLiteral("bsRaised"));

    // A label with an action shows the hand; its click waits for the timer,
    // and a menu item that does not exist does nothing.
    QWidget* label = FindControlView(view, item(QStringLiteral("DTLabel0")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    // The label has a widget of its own, so the position is relative to the label and not to the
    // panel.
    send(label, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    send(label, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton);
    // A pending click is remembered as the item's index among the components, which is valid while
    // this panel is loaded.
    EXPECT_EQ(FormPP->TimerTag, item(QStringLiteral("DTLabel0"))->ComponentIndex());
    FormPP->TimerTimer();
    EXPECT_EQ(FormPP->TimerTag, -1);
}

// Pages are tried in a fixed order: the library's .htm, its .html, then Info.htm and Info.html. A
// background.jpg in the folder switches the page off altogether.
TEST(CommandPanelPage, ThePageBehindThePanelIsFoundBesideTheLibrary)
{
    const struct {
        const char* name;
        QStringList files;
        const char* page;  // empty: none
    } cases[] = {
        {"no page", {}, ""},
        {"the library's own page first", {"Info.htm", "shop.htm", "shop.html"}, "shop.htm"},
        {"the library's html page", {"Info.html", "shop.html"}, "shop.html"},
        {"the folder's info page", {"Info.html", "Info.htm"}, "Info.htm"},
        {"only Info.html", {"Info.html"}, "Info.html"},
        {"a background picture wins", {"shop.htm", "background.jpg"}, ""},
        {"a picture alone is no page", {"background.jpg"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const QString& f : c.files) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The name is cut at its first dot, so "shop.v2.Qel" looks for "shop.htm" and not for
        // "shop.v2.htm".
        const QString lib = dir.filePath(QStringLiteral("shop.v2.Qel"));
        // Looks at the first character of the text; an empty one means that no page is expected.
        const QString expected = *c.page ? dir.filePath(QString::fromUtf8(c.page)) : QString();
        EXPECT_EQ(CommandPanelBackgroundPage(lib), expected);
        // A library path written with backslashes must give the same result, in forward slashes.
        EXPECT_EQ(CommandPanelBackgroundPage(QString(lib).replace(QLatin1Char('/'), QLatin1Char('\\'))), expected);
    }
    EXPECT_TRUE(CommandPanelBackgroundPage(QString()).isEmpty());
}

// The cases share one stored row: it is first read intact, then damaged, then emptied.
TEST_P(CommandPanels, OtherWindowsAndDamagedPanelsLeaveNoPanelBehind)
{
    PanelDraft draft(plainPicture());
    draft.item("TLabel", QStringLiteral("DTLabel0"), QRect(1, 1, 20, 10));
    storePanel(QStringLiteral("首页"), draft, true);

    // A window of its own (the documentation generator's) reads the start panel
    // without becoming the main window's panel.
    {
        // Lives until the end of this block. It must leave the global FormPP alone, or the main
        // window would take it for its own panel.
        TFormPP own(*form, nullptr);
        own.ReadCurPanel(true);
        EXPECT_NE(own.PanelPP->FindComponent(QStringLiteral("DTLabel0")), nullptr);
        EXPECT_EQ(FormPP, nullptr);
        EXPECT_FALSE(form->CommandPanelExists());
    }

    // A damaged start panel: the error reaches the caller and no window stays.
    library().Execute(QStringLiteral("UPDATE [PanelPP] SET [Pro]=:P"), {{"P", QByteArray("\x10\x00\x00\x00TPF0", 8)}});
    EXPECT_THROW(form->ToolButtonShowPanelClick(), Exception);
    EXPECT_EQ(FormPP, nullptr);
    // The global pointer alone would not reveal a half-built window still hanging on the page, so
    // the page's children are searched too.
    EXPECT_EQ(form->TabSheetPP->findChild<TFormPP*>(), nullptr);

    // A start panel never saved shows no items.
    library().Execute(QStringLiteral("UPDATE [PanelPP] SET [Pro]=NULL"));
    // The click also has to work after the failed attempt, which shows that nothing of it blocks a
    // new panel. A NULL blob counts as an empty panel, not as a damaged one.
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    EXPECT_EQ(FormPP->PanelPP->ComponentCount(), 0);
    EXPECT_TRUE(FormPP->ShownPicture().isNull());
}

// The library here is "lib.Qel" and has no page of its own name, so Info.htm is chosen.
TEST_P(CommandPanels, TheLibrarysPageLiesBehindThePanel)
{
    PanelDraft draft(plainPicture());
    storePanel(QStringLiteral("首页"), draft, true);
    QFile page(dir.filePath(QStringLiteral("Info.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>info</body></html>");
    page.close();

    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    TWebBrowser* browser = FormPP->WebBrowserBackground;
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->parentWidget(), FormPP);
    // The handler must be attached for navigation in the page to be checked before it happens.
    EXPECT_TRUE(browser->OnBeforeNavigate2 != nullptr);
    // Behind the panel's own widget.
    const QObjectList children = FormPP->children();
    // Among sibling widgets the later child is drawn on top, so the lower index puts the browser
    // behind.
    EXPECT_LT(children.indexOf(browser), children.indexOf(FormPP->PanelView()));
}

// A panel designed without a picture shows its items on a plain panel of
// its designed size, on the page and docked; pressing its button runs the
// button's action.
TEST_P(CommandPanels, APanelWithoutAPictureShowsItsItemsAtTheDesignedSize)
{
    // The braces are needed: with parentheses this line would declare a function and not create a
    // draft.
    PanelDraft start{QImage()};
    // There is no picture to take a size from, so the designed size is set on the panel itself.
    start.parts.PanelPP->SetBounds(0, 0, 300, 200);
    start.item("TButton", QStringLiteral("DTButton0"), QRect(120, 150, 80, 24))->SetCaption(QStringLiteral("商品"));
    start.bind(PanelAction::Operate(QStringLiteral("DTButton0"), 1, PanelObjectKind::Grid));
    storePanel(QStringLiteral("首页"), start, true);
    for (int ppType : {0, 3}) {
        SCOPED_TRACE(ppType);
        SystemInfo.PPType = ppType;
        // Without this the node selected in the first pass would make the second one succeed
        // without its click.
        form->TreeTemplate->setCurrentItem(nullptr);
        form->ToolButtonShowPanelClick();
        ASSERT_NE(FormPP, nullptr);
        {
            // Limited to this block, so unexpected dialogs are tolerated only while the window is
            // first shown.
            ScriptedDialogs d;  // the first showing asks for no library
            d.allowUnexpected = true;
            form->show();
            // Lets the pending layout and resize events run; the sizes checked below are not
            // settled before.
            QApplication::processEvents();
        }
        QWidget* view = FormPP->PanelView();
        EXPECT_EQ(view->size(), QSize(300, 200));
        QWidget* button = FindControlView(view, item(QStringLiteral("DTButton0")));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isHidden());
        EXPECT_EQ(button->geometry(), QRect(120, 150, 80, 24));
        send(button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
        // The button's click just notes the item, and the node is selected when the timer fires.
        FormPP->TimerTimer();
        ASSERT_NE(form->TreeTemplate->currentItem(), nullptr);
        EXPECT_EQ(form->TreeTemplate->currentItem()->data(0, TreeItemIdRole).toInt(), 1);
        // The next pass needs a new panel, since otherwise its click would act on this one and the
        // other placement would not be tried.
        form->FreeCommandPanel();
        form->hide();
    }
}
