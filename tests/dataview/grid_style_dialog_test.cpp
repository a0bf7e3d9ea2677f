// The grid appearance dialog in the real main window, on a library file and a
// server library: footer rows and sums, colours and fonts written under their
// own keys, views per field filter, column resets, and "取消" showing the
// node as stored.
#include "dataview/form_grid_style_set.h"
#include "node_settings_fixture.h"

#include <QAction>
#include "platform/grid/grid_format.h"
#include "core/current_node.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

// Drives the grid appearance dialog while it runs modally from the main window's menu, once for
// each database engine. Each test hands showDialog a callback that works the dialog's controls and
// returns the modal result. Setting a combo, edit or check box is followed by a direct call of its
// change or click handler, while the footer row count acts as soon as its value is set. Results
// are checked on the live grid of the form and in the settings tree reached through
// DataMdl->Node(). Answers to colour, font and message boxes are queued in dialogs before the step
// that raises them.
class GridStyleDialog : public NodeSettings {
protected:
    void showDialog(const std::function<int(TFormGridStyleSet&)>& drive)
    {
        withWindow<TFormGridStyleSet>("FormGridStyleSet", [this] { form->MenuItemGridSet->trigger(); }, drive);
    }
    // Comes before chooseColumn, because the field names offered belong to the chosen grid:
    // "Amount" is picked only after "Orders".
    static void chooseGrid(TFormGridStyleSet& d, const QString& name)
    {
        choose(d.ComboBoxDataSet, name);
        d.ComboBoxDataSetChange();
    }
    static void chooseColumn(TFormGridStyleSet& d, const QString& f)
    {
        choose(d.FieldComb, f);
        d.FieldCombChange();
    }
    // Returns the position that FooterValue and FooterText take, or -1 when the grid has no column
    // for the field.
    static int columnIndex(TDBGridEh* grid, const QString& f)
    {
        TColumnEh* c = grid->Columns.FindByFieldName(f);
        return c ? c->Index() : -1;
    }
};

// Two footer rows are set up, a sum on one column and a fixed text on another, then looked for in
// the live grid, the stored tree and the node opened again.
TEST_P(GridStyleDialog, FooterRowsGetSumsThatTheReopenedNodeShows)
{
    open(kMasterDetail);
    showDialog([&](TFormGridStyleSet& d) {
        EXPECT_EQ(items(d.ComboBoxDataSet), QStringList({"(主表)", "Orders", "Notes"}));
        EXPECT_TRUE(d.GroupBoxFooters->isHidden());
        // No handler call follows here, so setting the value alone must show the footer group and
        // give every column its two footers.
        d.SpinEditFooterRowCount->setValue(2);
        TDBGridEh* grid = form->DBGridDocs;
        EXPECT_FALSE(d.GroupBoxFooters->isHidden());
        EXPECT_TRUE(grid->SumListActive());
        EXPECT_TRUE(grid->OptionsEh() & dghExtendVertLines);
        for (int i = 0; i < grid->Columns.Count(); ++i)
            EXPECT_EQ(grid->Columns[i]->Footers().size(), 2u);
        chooseColumn(d, field("Qty"));
        // The row list counts from 1 for the user, while the combo index and the footer index
        // count from 0: "第2行" is index 1 and footer 1.
        EXPECT_EQ(items(d.ComboBoxFooterRowNo), QStringList({"第1行", "第2行"}));
        // The enum value serves as the combo index, so the entries of ComboBoxValueType must stand
        // in the order of the fvt constants.
        d.ComboBoxValueType->setCurrentIndex(fvtSum);
        d.ComboBoxValueTypeChange();
        EXPECT_DOUBLE_EQ(grid->FooterValue(columnIndex(grid, field("Qty")), 0).toDouble(), 23.0);
        chooseColumn(d, field("Name"));
        d.ComboBoxFooterRowNo->setCurrentIndex(1);
        d.ComboBoxFooterRowNoChange();
        // The text is filled in before the type changes, so it is already there when the handler
        // applies fvtStaticText to the footer.
        d.EditStringValue->setText("合计");
        d.ComboBoxValueType->setCurrentIndex(fvtStaticText);
        d.ComboBoxValueTypeChange();
        EXPECT_EQ(grid->FooterText(columnIndex(grid, field("Name")), 1), QStringLiteral("合计"));
        d.ButtonOKClick();
        return int(mrOk);
    });
    EXPECT_TRUE(SystemInfo.LibModified);
    // Loads the saved tree over the one in memory, so the getters below report what was stored and
    // not what the dialog left behind.
    readStoredTree(kMasterDetail, "TreeDBGridPro", *form->TreeDBGridPro());
    EXPECT_EQ(DataMdl->Node().GetMainDBGridFooterRowCount("(主表)", "Default"), 2);
    EXPECT_EQ(DataMdl->Node().GetMainDBGridColsFootersValueType("(主表)", "Default", field("Qty"), 0), int(fvtSum));
    EXPECT_EQ(DataMdl->Node().GetMainDBGridColsFootersStaticText("(主表)", "Default", field("Name"), 1), QStringLiteral("合计"));
    // Going to another node first makes the second open build the grid again from its settings.
    open(kClass);
    open(kMasterDetail);
    TDBGridEh* grid = form->DBGridDocs;
    EXPECT_EQ(grid->FooterRowCount(), 2);
    EXPECT_DOUBLE_EQ(grid->FooterValue(columnIndex(grid, field("Qty")), 0).toDouble(), 23.0);
}

// Lowering the footer row count needs a confirmation: "No" restores the old count in both dialog
// and grid, "Yes" removes the rows from the grid.
TEST_P(GridStyleDialog, ReducingFooterRowsAsksFirst)
{
    open(kMasterDetail);
    showDialog([&](TFormGridStyleSet& d) {
        TDBGridEh* grid = form->DBGridDocs;
        d.SpinEditFooterRowCount->setValue(3);
        chooseColumn(d, field("Qty"));
        // Index 2 is the third row, one of those that a reduction from 3 to 1 takes away, which
        // gives the last check a setting to look for.
        d.ComboBoxFooterRowNo->setCurrentIndex(2);
        d.ComboBoxValueType->setCurrentIndex(fvtCount);
        d.ComboBoxValueTypeChange();
        // Queued before setValue, because the question comes up inside that call.
        dialogs->expectMessage("减少汇总行数,超过设定行数的汇总信息将被清除，继续吗？", IDNO,
                               QStringLiteral("减少汇总行数提示"));
        d.SpinEditFooterRowCount->setValue(1);
        EXPECT_EQ(d.SpinEditFooterRowCount->value(), 3) << "No shows the count again";
        EXPECT_EQ(grid->FooterRowCount(), 3);
        // The spin box is back at 3, so setting 1 again is a real change and raises the question a
        // second time.
        dialogs->expectMessage("减少汇总行数", IDYES);
        d.SpinEditFooterRowCount->setValue(1);
        EXPECT_EQ(grid->FooterRowCount(), 1);
        for (int i = 0; i < grid->Columns.Count(); ++i)
            EXPECT_EQ(grid->Columns[i]->Footers().size(), 1u);
        // The settings of the removed rows stay in the tree.
        EXPECT_EQ(DataMdl->Node().GetMainDBGridColsFootersValueType("(主表)", "Default", field("Qty"), 2), int(fvtCount));
        return int(mrCancel);
    });
}

// Every picker is given a different value, so a handler that wrote under another picker's key
// would show up in the getters.
TEST_P(GridStyleDialog, EachPickerWritesItsOwnKey)
{
    open(kMasterDetail);
    showDialog([&](TFormGridStyleSet& d) {
        // The shape beside "奇数行颜色" is the even rows', the other the odd rows'.
        dialogs->expectColor(QColor(255, 0, 0));
        d.PanelEvenRowColorMouseUp();
        dialogs->expectColor(QColor(0, 0, 255));
        d.PanelOddRowColorMouseUp();
        // The tree keeps colours as TColor numbers with red in the lowest byte: pure red is 255
        // and pure blue 16711680.
        EXPECT_EQ(DataMdl->Node().GetMainDBGridEvenRowColor("(主表)", "Default"), QColorToTColor(QColor(255, 0, 0)));
        EXPECT_EQ(DataMdl->Node().GetMainDBGridOddRowColor("(主表)", "Default"), QColorToTColor(QColor(0, 0, 255)));
        EXPECT_EQ(form->DBGridDocs->EvenRowColor(), QColor(255, 0, 0));
        // A cancelled picker writes the value the grid has.
        EXPECT_EQ(DataMdl->Node().GetMainDBGridProNodeForRead("(主表)", "Default", "Color"), nullptr);
        // An empty optional stands for the user cancelling the colour dialog.
        dialogs->expectColor(std::nullopt);
        d.PanelGridColorMouseUp();
        EXPECT_NE(DataMdl->Node().GetMainDBGridProNodeForRead("(主表)", "Default", "Color"), nullptr);
        // 16777215 is hex FFFFFF, white, which reads the same in either byte order.
        EXPECT_EQ(DataMdl->Node().GetMainDBGridColor("(主表)", "Default"), 16777215);
        // A font: name, size and styles.
        QFont f(QStringLiteral("DejaVu Sans"), 14);
        f.setBold(true);
        f.setItalic(true);
        dialogs->expectFont(f);
        d.PanelGridTitleFontClick();
        EXPECT_EQ(DataMdl->Node().GetMainDBGridTitleFontName("(主表)", "Default"), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(DataMdl->Node().GetMainDBGridTitleFontSize("(主表)", "Default"), 14);
        // The styles are stored as one number of combined flags, so bold and italic must both be
        // in it.
        EXPECT_EQ(DataMdl->Node().GetMainDBGridTitleFontStyle("(主表)", "Default"), gfsBold | gfsItalic);
        EXPECT_TRUE(form->DBGridDocs->TitleFont().bold());
        return int(mrCancel);
    });
}

// The same dialog run edits the main grid and a detail grid, to show which settings follow the
// field filter and which do not.
TEST_P(GridStyleDialog, SettingsGoUnderTheFieldFilterAndResetsTouchOneGrid)
{
    open(kMasterDetail);
    // The filter has to be added and current before the dialog opens; the new entry is the last
    // one, hence count() - 1.
    form->ComboBoxFieldFilt->addItem("Short");
    form->ComboBoxFieldFilt->setCurrentIndex(form->ComboBoxFieldFilt->count() - 1);
    showDialog([&](TFormGridStyleSet& d) {
        chooseColumn(d, field("Name"));
        d.EditColCaption->setText("品名");
        d.EditColCaptionChange();
        d.CheckBoxShowNo->setChecked(true);
        d.CheckBoxShowNoClick();
        chooseGrid(d, "Orders");
        EXPECT_TRUE(d.PageControlGridStyleSet->isEnabled());
        chooseColumn(d, field("Amount"));
        d.EditColWidth->setText("77");
        d.EditColWidthChange();
        d.CheckBoxShowNo->setChecked(true);
        d.CheckBoxShowNoClick();
        EXPECT_EQ(form->GetCurDetailTablesDBGrid("Orders")->Columns.FindByFieldName(field("Amount"))->Width(), 77);
        // Columns of a detail grid are kept under "Default", its grid-wide
        // settings and everything of the main grid under the filter's name.
        EXPECT_NE(DataMdl->Node().GetMainDBGridColsProNodeForRead("(主表)", "Short", field("Name"), "TitleCaption"), nullptr);
        EXPECT_EQ(DataMdl->Node().GetMainDBGridColsProNodeForRead("(主表)", "Default", field("Name"), "TitleCaption"), nullptr);
        EXPECT_NE(DataMdl->Node().GetMainDBGridColsProNodeForRead("Orders", "Default", field("Amount"), "Width"), nullptr);
        EXPECT_TRUE(DataMdl->Node().GetMainDBGridShowNo("Orders", "Short"));
        EXPECT_FALSE(DataMdl->Node().GetMainDBGridShowNo("Orders", "Default"));
        // A reset removes the detail column's entry and nothing of the main grid.
        d.ButtonColProResetClick();
        EXPECT_EQ(DataMdl->Node().GetMainDBGridColsProNodeForRead("Orders", "Default", field("Amount"), "Width"), nullptr);
        EXPECT_EQ(DataMdl->Node().GetMainDBGridColsTitleCaption("(主表)", "Short", field("Name")), QStringLiteral("品名"));
        // A detail table without its page (removed elsewhere) leaves nothing to edit.
        form->DelSheet("Notes");
        // The page is removed while the dialog is open, and "Notes" is still picked from its list;
        // the dialog must then disable the editing pages.
        chooseGrid(d, "Notes");
        EXPECT_FALSE(d.PageControlGridStyleSet->isEnabled());
        return int(mrCancel);
    });
}

// Edits show in the live grid at once, so leaving without OK has to undo them in the grid as well
// as in the tree.
TEST_P(GridStyleDialog, CancelAndTheCloseBoxShowTheNodeAsStored)
{
    open(kGoods);  // stored: red cells, Name 150 wide
    const QString name = field("Name");
    // The first pass calls the Cancel handler, the second only ends the dialog with mrCancel as
    // the close box does. The second pass also starts from what the first one restored.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        showDialog([&](TFormGridStyleSet& d) {
            EXPECT_EQ(items(d.ComboBoxDataSet), QStringList({"(主表)"}));
            dialogs->expectColor(QColor(0, 0, 255));
            d.PanelGridColorMouseUp();
            chooseColumn(d, name);
            d.EditColWidth->setText("60");
            d.EditColWidthChange();
            // Proves that the edit reached the grid; without this the checks after the dialog
            // could pass with nothing to undo.
            EXPECT_EQ(form->DBGridDocs->Color(), QColor(0, 0, 255));
            if (!closeBox)
                d.ButtonCancelClick();
            return int(mrCancel);
        });
        // 255 is red as a TColor, the stored cell colour.
        EXPECT_EQ(form->DBGridDocs->Color(), TColorToQColor(255));
        EXPECT_EQ(form->DBGridDocs->Columns.FindByFieldName(name)->Width(), 150);
        EXPECT_EQ(DataMdl->Node().GetMainDBGridColor("(主表)", "Default"), 255) << "the tree is the stored one";
    }
}

// Every test above runs once per engine, which makes ten runs for the five tests.
INSTANTIATE_TEST_SUITE_P(Engines, GridStyleDialog, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         BackendName);
