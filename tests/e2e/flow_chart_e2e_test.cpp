// The system flow chart as a new user meets it: "系统流程图" from the Tools
// menu of a small application, the chart generated, a box moved with the
// mouse, the chart saved and opened again.
#include "../core/library_fixture.h"
#include "main_window_driver.h"

#include "docs/form_graph.h"
#include "platform/graph/graph_view.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QMouseEvent>
#include <QTest>

namespace {

// Runs one chart scenario through real menus, mouse events and scripted file dialogs. SetUp writes
// a library with the table Goods, shows the main window and opens the library from its File menu,
// so the chart has a stored table to draw. The menu command then fills the global FormGraph, which
// the test drives and TearDown deletes. clickMenuItem finds entries by caption, windowMenu finds
// the chart window's own menus, and mouse sends raw events to the viewport.
class FlowChartThroughMenus : public LibraryFixture {
protected:
    QString lib;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        lib = exeFile(QStringLiteral("Shop.Qel"));
        MakeShopLibrary(*form, lib, "CREATE TABLE Goods (ID int IDENTITY(1,1) PRIMARY KEY CLUSTERED, Name varchar(50))",
                        "INSERT INTO Goods (Name) VALUES ('Apple'),('Pear')");
        ShowMainWindow(*form);
        OpenLibraryFromFileMenu(*form, lib);
    }
    void TearDown() override
    {
        // The chart window outlives the menu command that made it, so it goes before the base
        // fixture is taken down. Deleting null does nothing, which covers a test that stopped
        // before the window existed.
        delete FormGraph;
        LibraryFixture::TearDown();
    }
    static void clickMenuItem(QMenu* menu, const QString& caption)
    {
        // popup returns at once, where exec would wait in its own event loop. Showing the menu
        // first also gives actionGeometry laid-out rectangles to click.
        menu->popup(QPoint(10, 10));
        QApplication::processEvents();
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                item = a;
        ASSERT_NE(item, nullptr) << caption.toStdString();
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QApplication::processEvents();
    }
    // The window's own menu with that title.
    static QMenu* windowMenu(TFormGraph& window, const QString& title)
    {
        for (QAction* a : window.menuBar()->actions())
            if (a->menu() && a->text() == title)
                return a->menu();
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    // Keeps a picture of the window when QELOR_SCREENSHOTS names a folder.
    static void shot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("QELOR_SCREENSHOTS");
        if (dir.isEmpty())
            return;
        QApplication::processEvents();
        QDir().mkpath(dir);
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    static void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
    {
        // Qt reports a move with no causing button; the buttons held down travel in the separate
        // buttons argument, so a drag is a move with LeftButton in it. The release passes NoButton
        // there because the button is already up.
        QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(FlowChartThroughMenus, OpenGenerateMoveSaveAndReopen)
{
    clickMenuItem(form->MenuTools, QStringLiteral("系统流程图"));
    ASSERT_NE(FormGraph, nullptr);
    TFormGraph& window = *FormGraph;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("系统流程图"));
    {
        ScriptedDialogs d;
        clickMenuItem(windowMenu(window, QStringLiteral("文件")), QStringLiteral("自动生成流程图"));
        EXPECT_TRUE(d.asked.isEmpty());
    }
    TSimpleGraph* graph = window.SimpleGraph;
    TGraphNode* goods = FindTableNode(*graph->Graph(), QStringLiteral("Goods"));
    ASSERT_NE(goods, nullptr);
    // Names from SELECT statements are compared upper-cased, so a table
    // written in mixed case stays dotted.
    EXPECT_EQ(goods->Pen.Style, psDot);
    // The node's centre is in scene coordinates while mouse events need viewport ones. Starting at
    // the centre puts the press inside the box.
    const QPoint from = graph->mapFromScene(goods->Center());
    const QPoint to = from + QPoint(120, 90);
    QWidget* viewport = graph->viewport();
    mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, from + QPoint(60, 45), Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The rectangle is read back from the node, not computed from the (120, 90) offset, and
    // becomes the expected value for the status panel and the reopened chart.
    const QRect moved(goods->Left, goods->Top, goods->Width, goods->Height);
    shot(&window, QStringLiteral("flow-chart-moved"));
    EXPECT_GT(moved.left(), 250);
    EXPECT_EQ(window.StatusPanels[4]->text(), QStringLiteral("Modified"));
    EXPECT_EQ(window.StatusPanels[1]->text(), QStringLiteral("(%1, %2)").arg(moved.left()).arg(moved.top()));

    const QString file = exeFile(QStringLiteral("商店流程"));
    {
        ScriptedDialogs d;
        d.expectSaveFile(file);
        // Ctrl+S reaches the window that is active.
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        QApplication::processEvents();
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    }
    // The dialog answered a name without extension, so saving has to append .sid.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".sid")));
    EXPECT_TRUE(window.StatusPanels[4]->text().isEmpty());
    {
        ScriptedDialogs d;
        d.expectOpenFile(file + QStringLiteral(".sid"));
        clickMenuItem(windowMenu(window, QStringLiteral("文件")), QStringLiteral("打开..."));
    }
    EXPECT_EQ(window.PageControl->currentWidget(), window.TabSheetLoad);
    // The lookup is repeated because loading may give the chart other node objects than the one
    // goods points to.
    TGraphNode* reopened = FindTableNode(*graph->Graph(), QStringLiteral("Goods"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(QRect(reopened->Left, reopened->Top, reopened->Width, reopened->Height), moved);
    EXPECT_EQ(reopened->Pen.Style, psDot);
    // Closing an unchanged chart asks nothing.
    ScriptedDialogs d;
    window.close();
    EXPECT_TRUE(d.asked.isEmpty());
}

}  // namespace
