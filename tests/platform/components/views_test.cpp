#include "../../tree/component_stream_fixture.h"

#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "tree/component_stream.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<TControl> readPanel()
{
    RegisterStreamClasses({"TLabel", "TEdit", "TPanel", "TButton"});
    auto panel = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPanel", nullptr)));
    ReadComponentStream(LoadHexFixture("panel_design.hex"), panel.get());
    return panel;
}
} // namespace

TEST(ControlViews, PanelDesignShowsAtTheRecordedGeometry)
{
    auto panel = readPanel();
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Run));
    view->show();
    EXPECT_EQ(view->size(), QSize(600, 400));
    const QImage shot = view->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(600, 400));
    // The panel is white (Color = clWhite).
    EXPECT_EQ(shot.pixelColor(590, 390), QColor(Qt::white));

    struct Expect {
        const char* name;
        QRect geometry;
    };
    const Expect expected[] = {{"DLabel1", {8, 16, 200, 13}},
                               {"DEdit1", {300, 16, 121, 21}},
                               {"DPane2", {10, 100, 300, 120}},
                               {"DButton", {5, 6, 75, 25}}};
    for (const Expect& e : expected) {
        auto* c = dynamic_cast<TControl*>(panel->FindComponent(e.name));
        QWidget* w = FindControlView(view.get(), c);
        ASSERT_TRUE(w) << e.name;
        EXPECT_EQ(w->geometry(), e.geometry) << e.name;
        EXPECT_TRUE(w->isVisible()) << e.name;
    }
    auto* label = qobject_cast<QLabel*>(FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DLabel1"))));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString::fromUtf8("ab中"));
    EXPECT_EQ(label->font().family(), "Arial");
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    auto* edit = qobject_cast<QLineEdit*>(FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DEdit1"))));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "abc");
    auto* button = qobject_cast<QPushButton*>(FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DButton"))));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "OK");
    EXPECT_EQ(button->parentWidget(), FindControlView(view.get(), dynamic_cast<TControl*>(panel->FindComponent("DPane2"))));
}

TEST(ControlViews, ViewsFollowPropertyAndChildChanges)
{
    auto panel = readPanel();
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Run));
    view->show();
    auto* label = dynamic_cast<TControl*>(panel->FindComponent("DLabel1"));
    QWidget* lw = FindControlView(view.get(), label);
    label->SetBounds(40, 50, 60, 20);
    EXPECT_EQ(lw->geometry(), QRect(40, 50, 60, 20));
    label->SetCaption("&new && old");
    EXPECT_EQ(qobject_cast<QLabel*>(lw)->text(), "new & old");
    label->SetVisible(false);
    EXPECT_FALSE(lw->isVisible());

    // A control added later appears; a freed one disappears.
    auto* extra = dynamic_cast<TControl*>(CreateComponent("TButton", panel.get()));
    extra->SetName("DButton9");
    extra->SetBounds(1, 2, 30, 40);
    extra->SetParent(panel.get());
    QWidget* ew = FindControlView(view.get(), extra);
    ASSERT_TRUE(ew);
    EXPECT_EQ(ew->geometry(), QRect(1, 2, 30, 40));
    delete panel->FindComponent("DEdit1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChildren<QLineEdit*>().size(), 0);

    // Aligned children fill their side of the parent.
    SetPropValue(extra, "Align", "alClient");
    EXPECT_EQ(ew->geometry(), view->contentsRect());
}

TEST(ControlViews, DesignTimeShowsHiddenControlsAndTakesTheInput)
{
    auto panel = readPanel();
    auto* label = dynamic_cast<TControl*>(panel->FindComponent("DLabel1"));
    label->SetVisible(false);
    std::unique_ptr<QWidget> view(CreateControlView(panel.get(), TViewMode::Design));
    view->show();
    QWidget* lw = FindControlView(view.get(), label);
    EXPECT_TRUE(lw->isVisible());
    TControl* clicked = nullptr;
    SetDesignEventHandler(view.get(), [&](TControl* c, QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress)
            clicked = c;
        return true;
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lw, &press);
    EXPECT_EQ(clicked, label);
}

TEST(ControlViews, TreeAndPageControlViews)
{
    RegisterStreamClasses({"TPageControl", "TTabSheet", "TTreeView"});
    auto pc = std::unique_ptr<TControl>(dynamic_cast<TControl*>(CreateComponent("TPageControl", nullptr)));
    pc->SetName("PageControlInput");
    for (const char* caption : {"一", "二"}) {
        auto* page = dynamic_cast<TControl*>(CreateComponent("TTabSheet", pc.get()));
        page->SetCaption(QString::fromUtf8(caption));
        page->SetParent(pc.get());
    }
    std::unique_ptr<QWidget> view(CreateControlView(pc.get(), TViewMode::Run));
    auto* tabs = qobject_cast<QTabWidget*>(view.get());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("二"));

    auto tree = std::unique_ptr<TTreeView>(dynamic_cast<TTreeView*>(CreateComponent("TTreeView", nullptr)));
    std::unique_ptr<QWidget> tv(CreateControlView(tree.get(), TViewMode::Run));
    TTreeNode* a = tree->Items()->Add(nullptr, "A");
    tree->Items()->AddChild(a, "B");
    auto* tw = qobject_cast<QTreeWidget*>(tv.get());
    ASSERT_EQ(tw->topLevelItemCount(), 1);
    EXPECT_EQ(tw->topLevelItem(0)->child(0)->text(0), "B");
}

TEST(ControlViews, EveryVisualClassGetsAViewAtItsGeometry)
{
    for (const QString& cls : DescribedClassNames()) {
        const TClassInfo* info = FindClassInfo(cls);
        if (!info->inheritsFrom("TControl") || cls == "TControl" || cls == "TGraphicControl" || cls == "TWinControl")
            continue;
        SCOPED_TRACE(cls.toStdString());
        std::unique_ptr<TControl> c(dynamic_cast<TControl*>(CreateComponent(cls, nullptr)));
        ASSERT_TRUE(c);
        c->SetBounds(3, 4, 50, 60);
        SetPropValue(c.get(), "Font.Name", "Arial");
        for (TViewMode mode : {TViewMode::Run, TViewMode::Design}) {
            QWidget parent;
            QWidget* v = CreateControlView(c.get(), mode, &parent);
            // At run time a control grid makes itself as large as its panels
            // (see the picture controls' tests); the view follows the control.
            if (cls != "TDBCtrlGrid")
                EXPECT_EQ(v->geometry(), QRect(3, 4, 50, 60));
            else
                EXPECT_EQ(v->geometry(), QRect(3, 4, c->Width(), c->Height()));
            EXPECT_EQ(v->font().family(), "Arial");
        }
    }
}

TEST(ControlViews, ControlGridShowsTheControlsOfItsRowPanel)
{
    auto grid = std::unique_ptr<TDBCtrlGrid>(dynamic_cast<TDBCtrlGrid*>(CreateComponent("TDBCtrlGrid", nullptr)));
    std::unique_ptr<QWidget> view(CreateControlView(grid.get(), TViewMode::Run));
    auto* edit = dynamic_cast<TControl*>(CreateComponent("TDBEdit", grid.get()));
    edit->SetBounds(7, 8, 90, 21);
    edit->SetParent(grid->Panel());
    QWidget* ev = FindControlView(view.get(), edit);
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->geometry(), QRect(7, 8, 90, 21));
    EXPECT_EQ(FindControlView(view.get(), grid->Panel()), nullptr); // the row panel has no view of its own
}
