// The command panel designer as the developer reaches it: the tools menu
// opens the panel list, its design button opens the designer on the chosen
// row, and the saved panel is what the main window then shows. The floating
// panel command of the view menu shows and hides that panel.
#include "params/form_pp.h"
#include "params/form_pp_design.h"
#include "params/form_pp_design_one.h"
#include "params/panel_store.h"
#include "test_library.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

class PanelDesignerMenus : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SystemInfo.LibPath = dir.filePath(QStringLiteral("lib.Qel"));
        SystemInfo.HasPanelPP = true;
        SystemInfo.PPType = 0;
        CreatePanelPPTable(&library());
        library().Execute(QStringLiteral("INSERT INTO [PanelPP] ([Name],[Main]) VALUES ('首页','是')"));
        library().Execute(QStringLiteral("INSERT INTO [PanelPP] ([Name],[Main]) VALUES ('查询','否')"));
    }
    void TearDown() override
    {
        if (form)
            form->FreeCommandPanel();
        LibraryTest::TearDown();
    }
};

}  // namespace

TEST_P(PanelDesignerMenus, ListDesignButtonEditsTheChosenPanelThatTheMainWindowThenShows)
{
    ScriptedDialogs d;
    d.expectModal(QStringLiteral("FormPPDesign"), [](QDialog& dialog) {
        auto& list = dynamic_cast<TFormPPDesign&>(dialog);
        EXPECT_TRUE(LocatePanelByName(list.ADOTablePanelPP, QStringLiteral("首页")));
        ScriptedDialogs inner;
        inner.expectModal(QStringLiteral("FormPPDesignOne"), [](QDialog& designer) {
            auto& w = dynamic_cast<TFormPPDesignOne&>(designer);
            w.ToolButtons[TFormPPDesignOne::Button]->click();
            w.ImageMouseDown(Qt::LeftButton, 10, 10);
            TControl* button = dynamic_cast<TControl*>(w.PanelPP->FindComponent(QStringLiteral("DTButton0")));
            EXPECT_NE(button, nullptr);
            if (!button)
                return int(mrCancel);
            w.SelectControl(button);
            const int i = w.ComboBoxPanels->findText(QStringLiteral("查询"));
            EXPECT_GE(i, 0);
            w.ComboBoxPanels->setCurrentIndex(i);
            emit w.ComboBoxPanels->activated(i);
            w.BitBtnSaveDesign->click();
            return int(mrOk);
        });
        list.ButtonEdit->click();
        EXPECT_EQ(FormPPDesignOne, nullptr);
        return int(mrOk);
    });
    form->MenuPanelD->trigger();
    EXPECT_EQ(FormPPDesign, nullptr);

    // The start panel now shows the button, bound to switch panels.
    form->ToolButtonShowPanelClick();
    ASSERT_NE(FormPP, nullptr);
    EXPECT_NE(FormPP->PanelPP->FindComponent(QStringLiteral("DTButton0")), nullptr);
    const std::optional<PanelAction> action = PanelActionOf(FormPP->TreePanelPro, QStringLiteral("DTButton0"));
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->Values, (QStringList{QStringLiteral("2"), QStringLiteral("查询")}));
}

TEST_P(PanelDesignerMenus, FloatingPanelCommandCreatesShowsAndHidesThePanel)
{
    EXPECT_EQ(form->MenuItemPP->shortcut(), QKeySequence(Qt::Key_F8));
    const int page = form->PageControlPaD->indexOf(form->TabSheetPP);

    // Without the panel table nothing happens.
    SystemInfo.HasPanelPP = false;
    form->MenuItemPP->trigger();
    EXPECT_EQ(FormPP, nullptr);
    SystemInfo.HasPanelPP = true;

    // No placement chosen counts as floating: the window hides and shows.
    SystemInfo.PPType = -1;
    form->MenuItemPP->trigger();
    ASSERT_NE(FormPP, nullptr);
    EXPECT_FALSE(form->PageControlPaD->isTabVisible(page));
    EXPECT_TRUE(FormPP->PanelShown());
    form->MenuItemPP->trigger();
    EXPECT_FALSE(FormPP->PanelShown());
    form->MenuItemPP->trigger();
    EXPECT_TRUE(FormPP->PanelShown());
    form->FreeCommandPanel();

    // On the first page the command switches pages.
    SystemInfo.PPType = 5;
    form->MenuItemPP->trigger();
    ASSERT_NE(FormPP, nullptr);
    EXPECT_TRUE(form->PageControlPaD->isTabVisible(page));
    EXPECT_EQ(FormPP->parentWidget(), form->TabSheetPP);
    form->PageControlPaD->setCurrentIndex(0);
    form->MenuItemPP->trigger();
    EXPECT_EQ(form->PageControlPaD->currentIndex(), 1);
    form->MenuItemPP->trigger();
    EXPECT_EQ(form->PageControlPaD->currentIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, PanelDesignerMenus,
                         testing::Values(LibraryBackend::SQLite, LibraryBackend::PostgreSQL), LibraryBackendName);
