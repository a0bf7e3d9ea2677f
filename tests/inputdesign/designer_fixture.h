#pragma once
// The input-form designer opened through the main window's command on a real
// library, driven with synthetic mouse events on its design surface.
#include "../dataview/node_page_fixture.h"

#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "inputdesign/form_input_design.h"
#include "inputwindow/form_input.h"
#include "inputwindow/input_window_unit.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QCoreApplication>
#include <QTest>
#include <functional>

class DesignerFixture : public NodePageFixture {
protected:
    void SetUp() override
    {
        // What the program's modules register at start-up.
        RegisterDesignerStreamClasses();
        InitializeInputWindowUnit();
        NodePageFixture::SetUp();
        if (IsSkipped())
            return;
        open(kGoods);
        ASSERT_TRUE(doc().Active());
        // The rows were written behind the open data sets' back: read them again.
        reopenObjectLists();
        ASSERT_FALSE(DataMdl->TableInputType->IsEmpty());
        DataMdl->TableInputType->First();
    }

    // Opens the designer through the main window's command; `drive` runs
    // while it is shown. `after` are the questions asked once it closes.
    void withDesigner(const std::function<void(TFormInputDesign&)>& drive,
                      const QList<QPair<QString, int>>& after = {})
    {
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInputDesign", [&](QDialog& d) {
            auto& w = static_cast<TFormInputDesign&>(d);
            w.show();
            QCoreApplication::processEvents();
            drive(w);
            return int(mrOk);
        });
        for (const auto& [text, answer] : after)
            dialogs.expectMessage(text, answer);
        form->SpeedButtonInputDesign->trigger();  // the tool button "模式设计"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormInputDesign, nullptr);
    }

    // The view of a container or control on the surface.
    static QWidget* viewOf(TFormInputDesign& w, const TControl* c)
    {
        QWidget* v = w.Surface->ContainerView(c);
        EXPECT_NE(v, nullptr);
        return v;
    }
    // A press and a release at a point of a view (never (0, 0), which QTest reads as the centre).
    static void click(QWidget* view, const QPoint& at)
    {
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    }
    // Chooses a palette tool and clicks the container at `at` (its coordinates).
    static TControl* place(TFormInputDesign& w, InputDesignTool tool, const TControl* container, const QPoint& at)
    {
        const int before = owner(w, container)->ComponentCount();
        w.ToolButton(tool)->click();
        click(viewOf(w, container), at);
        TComponent* o = owner(w, container);
        return o->ComponentCount() > before ? dynamic_cast<TControl*>(o->Components(o->ComponentCount() - 1))
                                            : nullptr;
    }
    static TComponent* owner(TFormInputDesign& w, const TControl* container)
    {
        if (container == w.PanelInputDesign)
            return w.PanelInputDesign;
        if (container == w.DBCtrlGridDocTable)
            return w.DBCtrlGridDocTable;
        return w.PageControlInput;
    }
    // Selects a control by a click on it (press and release without moving).
    static void select(TFormInputDesign& w, TControl* c)
    {
        click(w.Surface->ViewOf(c), QPoint(2, 2));
    }
    // Drags a control's outline by `by`.
    static void drag(TFormInputDesign& w, TControl* c, const QPoint& by)
    {
        QWidget* v = w.Surface->ViewOf(c);
        const QPoint from(2, 2);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, from + by / 2);
        QTest::mouseMove(v, from + by);
        QTest::mouseRelease(v, Qt::LeftButton, {}, from + by);
    }
    // Drags a grip: pressed near its corner, then moved with the pointer at
    // `to` inside it (the grip follows by that offset).
    static void dragGrip(TFormInputDesign& w, DesignGrip grip, const QPoint& to)
    {
        QWidget* g = w.Surface->Grip(grip);
        ASSERT_NE(g, nullptr);
        QTest::mousePress(g, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseMove(g, to);
        QTest::mouseRelease(g, Qt::LeftButton, {}, to);
    }
    // Creates a tab page as the panel settings do.
    static TControl* addPage(TFormInputDesign& w, const QString& name)
    {
        auto* page = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TTabSheet"), w.PageControlInput));
        page->SetName(name);
        page->SetCaption(name);
        page->SetParent(w.PageControlInput);
        w.PageControlInput->SetBounds(10, 150, 300, 110);
        w.PageControlInput->SetVisible(true);
        QCoreApplication::processEvents();
        return page;
    }
    static void choose(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    // Makes the node with the detail tables Orders and Notes current, with a design of its own.
    void openMasterDetail()
    {
        open(kMasterDetail);
        ASSERT_TRUE(doc().Active());
        db().Execute("INSERT INTO InputType (ID, InputTypeName) VALUES (4, '明细录入')");
        db().Execute("UPDATE Template SET InputTypeID = 4 WHERE ID = 4");
        reopenObjectLists();
        ASSERT_FALSE(DataMdl->TableInputType->IsEmpty());
        ASSERT_NE(DataMdl->FindDetailAdoTable(QStringLiteral("Orders")), nullptr);
    }
    // Every stored design emptied again, as before the first designing.
    void forgetDesigns()
    {
        db().Execute("UPDATE InputType SET InputType = NULL");
        reopenObjectLists();
    }
    QByteArray storedDesign()
    {
        return dbValue(QStringLiteral("SELECT InputType FROM InputType WHERE InputTypeName = '录入一'")).toByteArray();
    }
};
