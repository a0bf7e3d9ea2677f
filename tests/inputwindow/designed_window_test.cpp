// What the designer's dialogs set, as the input window built from the saved
// design shows it, on each engine: the designer is opened through the main
// window's command, a control is selected and set in a dialog, the design is
// saved, and the window is opened through the main window's command.
#include "input_window_session.h"

#include "inputdesign/design_surface_view.h"
#include "inputdesign/form_edit_contro_setup.h"
#include "inputdesign/form_grid_style_set_for_input.h"
#include "inputdesign/form_input_design.h"
#include "inputdesign/form_input_hlp_set.h"
#include "platform/grid/db_grid_eh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Each test sets something in the designer, saves it, and then checks the window built from that
// saved design, so a setting lost on the way between the two fails here. The helpers below act on
// the dialogs' own widgets.
class DesignedWindow : public InputWindowSession {
protected:
    // Opens the designer on the node's design, selects `controlName`, runs
    // `drive`, and saves the design.
    void inDesigner(const char* controlName, const std::function<void(TFormInputDesign&)>& drive)
    {
        // The answer is registered before the command is triggered, because the designer runs
        // modally inside that call and the lambda is the only chance to drive it.
        ScriptedDialogs dialogs;
        dialogs.expectModal("FormInputDesign", [&](QDialog& d) {
            auto& w = static_cast<TFormInputDesign&>(d);
            w.show();
            QCoreApplication::processEvents();
            auto* c = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(QLatin1String(controlName)));
            EXPECT_NE(c, nullptr);
            // An EXPECT with a plain return stands here since ASSERT returns void and would not
            // compile in a lambda that returns int.
            if (!c)
                return int(mrOk);
            QWidget* v = w.Surface->ViewOf(c);
            // A press and release two pixels inside the view's corner selects the control as a
            // user's click does. The tool buttons used by `drive` work on this selection.
            QTest::mousePress(v, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(2, 2));
            EXPECT_EQ(w.SelectedControl(), c);
            drive(w);
            w.BitBtnSaveDesign->click();
            return int(mrOk);
        });
        form->SpeedButtonInputDesign->trigger();
        // Objects released with deleteLater are destroyed here, before the global pointer is
        // checked, as no event loop runs between these steps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormInputDesign, nullptr);
        reloadDesigns();
    }

    static void choose(QComboBox* combo, const QString& text)
    {
        // Table names are as the engine reports them.
        const int i = combo->findText(text, Qt::MatchFixedString);
        // A failed ASSERT leaves only this helper; the calling lambda carries on with the combo
        // unchanged.
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is raised by
        // hand for handlers that listen to it.
        emit combo->activated(i);
    }
    static void check(QListWidget* list, const QString& text)
    {
        // MatchFixedString ignores case, unlike MatchExactly, and the size check rules out both a
        // missing and a doubled entry.
        const auto found = list->findItems(text, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
    static int row(const QTableWidget* grid, const QString& text)
    {
        // Row 0 holds the titles, so a found field has a row of at least 1 and -1 means it is
        // absent. Cells never filled have a null item.
        for (int r = 1; r < grid->rowCount(); ++r)
            if (grid->item(r, 0) && grid->item(r, 0)->text() == text)
                return r;
        return -1;
    }
};

}  // namespace

TEST_P(DesignedWindow, HelpChosenInTheDesignersDialogsNarrowsInTheBuiltWindow)
{
    // Both help kinds: Code as the key, Price shown and copied into Qty.
    struct Case {
        const char* name;
        const char* control;
        // `set` runs in the designer with `control` selected; `type` runs later in the built
        // window and enters the text that should bring up the help.
        std::function<void(TFormInputDesign&)> set;
        std::function<void(TFormInput&, const QString& typed)> type;
    };
    const Case cases[] = {
        {"edit", "DDBEdit0",
         [&](TFormInputDesign& w) {
             ScriptedDialogs d;
             d.expectModal("FormInputHlpSet", [&](QDialog& dialog) {
                 auto& s = static_cast<TFormInputHlpSet&>(dialog);
                 choose(s.ComboBoxSelTable, QStringLiteral("Wares"));
                 choose(s.ComboBoxSelField, field("Code"));
                 // Price has to be checked before the replacing list is dropped down, since that
                 // list offers just the shown fields.
                 check(s.CheckListBoxFields, field("Price"));
                 const int r = row(s.StringGridFieldsRep, field("Qty"));
                 EXPECT_GT(r, 0);
                 // The replacing field goes into column 1 of the current row, so the Qty cell is
                 // made current before the combo is filled and set.
                 s.StringGridFieldsRep->setCurrentCell(r, 1);
                 s.ComboBoxFieldsRepDropDown();
                 s.ComboBoxFieldsRep->setCurrentIndex(s.ComboBoxFieldsRep->findText(field("Price")));
                 s.ButtonOk->click();
                 return int(mrOk);
             });
             w.BitBtnInputHelp->click();
         },
         [&](TFormInput& w, const QString& typed) {
             focus(w, "DDBEdit0");
             QLineEdit* e = edit(w, "DDBEdit0");
             // With the old value selected, the typed text replaces it instead of being added to
             // it.
             e->selectAll();
             QTest::keyClicks(e, typed);
         }},
        {"grid column", "DDBGridEh0",
         [&](TFormInputDesign& w) {
             ScriptedDialogs d;
             d.expectModal("FormGridEHStyleSetForInput", [&](QDialog& dialog) {
                 auto& s = static_cast<TFormGridEHStyleSetForInput&>(dialog);
                 s.PageControlGridStyleSet->setCurrentWidget(s.TabSheetHelpInput);
                 choose(s.ComboBoxHlpField, field("Name"));
                 choose(s.ComboBoxSelTable, QStringLiteral("Wares"));
                 choose(s.ComboBoxSelField, field("Code"));
                 check(s.CheckListBoxFields, field("Price"));
                 const int r = row(s.StringGridFieldsRep, field("Qty"));
                 EXPECT_GT(r, 0);
                 s.StringGridFieldsRep->setCurrentCell(r, 1);
                 s.ComboBoxFieldsRepDropDown();
                 s.ComboBoxFieldsRep->setCurrentText(field("Price"));
                 // The column's help is stored with its own button first, then the dialog is
                 // closed with OK.
                 s.ButtonSaveCurFieldHlp->click();
                 s.ButtonOK->click();
                 return int(mrOk);
             });
             w.ButtonDBGridSet->click();
         },
         [&](TFormInput& w, const QString& typed) {
             auto* g = qobject_cast<TDBGridEh*>(w.ViewOf(control(w, "DDBGridEh0")));
             ASSERT_NE(g, nullptr);
             // Focus events reach the grid only in an active window, so activation is awaited
             // before focus is set.
             w.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
             g->setFocus(Qt::TabFocusReason);
             QCoreApplication::processEvents();
             g->SetSelectedIndex(0);  // Name
             QCoreApplication::processEvents();
             g->SetEditorMode(true);
             // Setting the editor's text sends no key events, so the key-up handler is called
             // directly below with the key of the last character, the underscore of "a_".
             g->SetInplaceEditorText(typed);
             int key = Qt::Key_Underscore;
             w.DetailGridKeyUp(control(w, "DDBGridEh0"), key);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the help saved by the first case would still be in the design when
        // the second one runs.
        useHelp({});  // the fixture's design without help
        inDesigner(c.control, c.set);
        withWindow([&](TFormInput& w) {
            c.type(w, QStringLiteral("a_"));
            ASSERT_NE(HelpGridForm, nullptr);
            EXPECT_TRUE(HelpGridForm->isVisible());
            EXPECT_EQ(w.CurEditControl, control(w, c.control));
            // The underscore has to match literally: read as a LIKE wildcard, "a_" would also let
            // through a code such as "axb".
            EXPECT_EQ(helpCodes(), QStringList{"a_b"});
            // The shown fields: the key and Price.
            EXPECT_EQ(w.DBGridSel->Columns.Count(), 2);
            // Price follows into Qty from the row that passes.
            EXPECT_EQ(doc().FieldByName("Qty")->AsInteger(), 14);
            // Cancelling drops the typed text and the copied 14, so the next case cannot pass on
            // values left by this one.
            doc().Cancel();
        });
    }
}

TEST_P(DesignedWindow, ABevelStyledInThePanelSettingsIsDrawnInTheWindow)
{
    inDesigner("DDBEdit0", [&](TFormInputDesign& w) {
        ScriptedDialogs d;
        d.expectModal("FormEditControSetup", [&](QDialog& dialog) {
            auto& s = static_cast<TFormEditControSetup&>(dialog);
            // Only the top edge is switched off; the left, right and bottom edges keep their
            // bevel, which the contents rectangle at the end confirms.
            s.CheckBoxTop->setChecked(false);
            s.ComboBoxControlsBevelKinde->setCurrentIndex(3);  // "平面"
            s.LabeledEditControlsBevelWidth->setText(QStringLiteral("2"));
            // With the border off, the pixels at the edge come from the bevel alone.
            s.ComboBoxControlsBorderType->setCurrentIndex(0);  // "无"
            // Apply is what puts the settings on the selected control; the dialog's result is
            // returned without pressing another button.
            s.ButtonApplyCurControl->click();
            return int(mrOk);
        });
        w.BitBtnEditControlSetup->click();
        // The designer shows it at once: the lowered outer cut flat in the shadow colour.
        const QImage onSurface = w.Surface->ViewOf(w.SelectedControl())->grab().toImage();
        EXPECT_EQ(onSurface.pixelColor(0, 10).name(), QStringLiteral("#a0a0a0"));
    });
    withWindow([&](TFormInput& w) {
        QWidget* v = w.ViewOf(control(w, "DDBEdit0"));
        ASSERT_NE(v, nullptr);
        const QImage shot = v->grab().toImage();
        // Half height keeps the samples on the left edge clear of the bottom bevel.
        const int mid = shot.height() / 2;
        // Left: the flat outer cut, the flat inner cut, then the edit's colour.
        EXPECT_EQ(shot.pixelColor(0, mid).name(), QStringLiteral("#a0a0a0"));
        EXPECT_EQ(shot.pixelColor(1, mid).name(), QStringLiteral("#f0f0f0"));
        EXPECT_EQ(shot.pixelColor(3, mid).name(), QStringLiteral("#ffffff"));
        // No bevel on the top edge.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, 0).name(), QStringLiteral("#ffffff"));
        // Two cuts counted at width 2 give an inset of 4 on the bevelled sides and 0 at the top.
        // The flat cuts are painted thinner than that: x = 3 lies within the inset yet already has
        // the edit's colour.
        EXPECT_EQ(v->contentsRect(), v->rect().adjusted(4, 0, -4, -4));
        doc().Cancel();
    });
}

// Both tests run once per engine, and BackendName supplies the suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, DesignedWindow, ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);
