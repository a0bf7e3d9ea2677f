// The grid settings dialogs ("当前表格界面设置") opened from the property
// panel's "表格设置" row for a designed TDBGridEh and a plain TDBGrid: what
// they set is on the grid, in the input-help tree and in the saved design.
#include "designer_fixture.h"

#include "inputdesign/form_grid_style_set_for_input.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// Expected with IDNO by the tests that close the designer with unsaved changes. A test whose last
// action is a save passes an empty list.
const QString kSaveQuestion = QStringLiteral("最新变动尚未保存,是否保存?");

// Reads the collection through the property system, so it serves both grid classes. What comes
// back is the grid's own collection and not a copy: adding to it or clearing it changes the grid.
TCollection* columns(const TControl* grid)
{
    return SubObject<TCollection>(grid, QStringLiteral("Columns"));
}

// Goes by collection order and includes hidden columns. Hiding a column therefore never changes
// this list, while inserting one does.
QStringList columnFields(const TControl* grid)
{
    QStringList out;
    for (int i = 0; i < columns(grid)->Count(); ++i)
        out << GetPropValue(columns(grid)->Items(i), "FieldName").toString();
    return out;
}

// Counts the footer items a column really holds. The grid's FooterRowCount is a separate property,
// and the footer test checks that the dialog keeps the two in step.
int footerCount(const TControl* grid, int col)
{
    return SubObject<TCollection>(columns(grid)->Items(col), QStringLiteral("Footers"))->Count();
}

// Gives null when no entry has exactly this text. Most callers use the result directly, so they
// must ask for a field that is known to be listed.
QListWidgetItem* entry(QListWidget* list, const QString& text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Writes a subtree as one string so that a whole help tree can be compared at once. A node A with
// the children B and C becomes A{B,C}; a node without children is just its text, with no empty
// braces.
QString dump(const TTreeNode* n)
{
    QString s = n->Text;
    if (n->Count()) {
        QStringList kids;
        for (int i = 0; i < n->Count(); ++i)
            kids << dump(n->Item(i));
        s += QLatin1Char('{') + kids.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return s;
}

}  // namespace

// Tests prepare a grid on the surface, open its settings from the property panel and drive the
// dialog inside the click that shows it. The two grid classes have different dialogs, so the
// opening helper takes the dialog type and its object name as a pair.
class GridSettingsTest : public DesignerFixture {
protected:
    // A grid on the surface over the master table, with columns for `fields`, selected.
    TControl* masterGrid(TFormInputDesign& w, const QStringList& fields)
    {
        TControl* grid = place(w, InputDesignTool::Grid, w.PanelInputDesign, QPoint(10, 60));
        // A fatal gtest assertion returns without a value and cannot be used in a function that
        // returns a pointer, hence EXPECT.
        EXPECT_NE(grid, nullptr);
        // The data set box of the property panel acts on the selected control, so the grid has to
        // be selected before the table is chosen. It is also the selection that the settings
        // button works on later.
        select(w, grid);
        choose(w.ComboBoxDataSet, "(主表)");
        columns(grid)->Clear();  // binding gave it a column per field
        // Columns are added in the order of `fields`, which callers choose on purpose to differ
        // from the table's field order.
        for (const QString& f : fields)
            SetPropValue(columns(grid)->Add(), "FieldName", f);
        return grid;
    }
    // Dialog must be the class that goes with objectName, since the cast inside is unchecked. The
    // script is set up before the click because the click returns only after the dialog has been
    // answered.
    template <class Dialog>
    void withGridSettings(TFormInputDesign& w, const char* objectName, const std::function<void(Dialog&)>& drive)
    {
        ScriptedDialogs d;
        d.expectModal(objectName, [&](QDialog& dialog) {
            auto& s = static_cast<Dialog&>(dialog);
            EXPECT_EQ(s.windowTitle(), QStringLiteral("当前表格界面设置"));
            drive(s);
            return int(mrOk);
        });
        w.ButtonDBGridSet->click();
    }
    void withEh(TFormInputDesign& w, const std::function<void(TFormGridEHStyleSetForInput&)>& drive)
    {
        withGridSettings<TFormGridEHStyleSetForInput>(w, "FormGridEHStyleSetForInput", drive);
        // The global pointer must be null again after closing, so that the next opening does not
        // meet a deleted dialog.
        EXPECT_EQ(FormGridEHStyleSetForInput, nullptr);
    }
};

// Takes the footer row count from 0 to 3, to 1 and back to 0. Growing needs no answer; each
// reduction asks first, and a refusal must leave both the grid and the spin box as they were.
TEST_F(GridSettingsTest, FooterRowsGrowAndShrinkInEveryColumn)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            TControl* grid = masterGrid(w, {field("Name"), field("Qty")});
            withEh(w, [&](TFormGridEHStyleSetForInput& s) {
                // isHidden reports whether the group itself was hidden. isVisible would also be
                // false while an enclosing page is not showing, and would say nothing about the
                // footer logic.
                EXPECT_TRUE(s.GroupBoxFooters->isHidden());
                s.SpinEditFooterRowCount->setValue(3);
                EXPECT_EQ(GetPropValue(grid, "FooterRowCount").toInt(), 3);
                // Each column gets three items of its own, and the grid's summing is switched on
                // with the first rows.
                EXPECT_EQ(footerCount(grid, 0), 3);
                EXPECT_EQ(footerCount(grid, 1), 3);
                EXPECT_TRUE(GetPropValue(grid, "SumList.Active").toBool());
                EXPECT_FALSE(s.GroupBoxFooters->isHidden());
                {
                    ScriptedDialogs d;
                    // Answered with no: the spin box jumps back to 3 and the columns keep their
                    // items. The question comes from setValue itself, so it has to be scripted
                    // before that call.
                    d.expectMessage(QStringLiteral("减少汇总行数"), IDNO, QStringLiteral("减少汇总行数提示"));
                    s.SpinEditFooterRowCount->setValue(1);
                }
                EXPECT_EQ(s.SpinEditFooterRowCount->value(), 3);
                EXPECT_EQ(footerCount(grid, 0), 3);
                // A footer set on row 1 survives the reduction; rows 2 and 3 go.
                choose(s.FieldComb, field("Qty"));
                // The row box offers one entry per footer row, numbered from 1 in its text, so
                // index 2 reads 第3行.
                EXPECT_EQ(s.ComboBoxFooterRowNo->count(), 3);
                EXPECT_EQ(s.ComboBoxFooterRowNo->itemText(2), QStringLiteral("第3行"));
                // No row is picked here, so the text and the type go to the row the dialog offers
                // first. That is item 0, the one that survives the coming reduction.
                s.EditStringValue->setText(QStringLiteral("合计"));
                choose(s.ComboBoxValueType, QStringLiteral("fvtSum"));
                {
                    ScriptedDialogs d;
                    d.expectMessage(QStringLiteral("减少汇总行数"), IDYES);
                    s.SpinEditFooterRowCount->setValue(1);
                }
                EXPECT_EQ(footerCount(grid, 0), 1);
                EXPECT_EQ(footerCount(grid, 1), 1);
                // Taken after the reduction to one row and valid only until the reduction to none,
                // which deletes the item. It must not be read below that point.
                TPersistent* footer = SubObject<TCollection>(columns(grid)->Items(1), "Footers")->Items(0);
                // fvtSum is stored as 1. Type and text are both intact, so the reduction cut rows
                // from the end and did not rebuild the one that stays.
                EXPECT_EQ(GetPropValue(footer, "ValueType").toInt(), 1);
                EXPECT_EQ(GetPropValue(footer, "Value").toString(), QStringLiteral("合计"));
                // The static text takes the text box; a sum kept the value it had.
                s.EditStringValue->setText(QStringLiteral("小计"));
                choose(s.ComboBoxValueType, QStringLiteral("fvtStaticText"));
                EXPECT_EQ(GetPropValue(footer, "Value").toString(), QStringLiteral("小计"));
                {
                    ScriptedDialogs d;
                    d.expectMessage(QStringLiteral("减少汇总行数"), IDYES);
                    s.SpinEditFooterRowCount->setValue(0);
                }
                // With no rows left the summing is switched off, the items are gone from the
                // columns and the footer group is hidden again: the state the test began with.
                EXPECT_FALSE(GetPropValue(grid, "SumList.Active").toBool());
                EXPECT_EQ(footerCount(grid, 1), 0);
                EXPECT_TRUE(s.GroupBoxFooters->isHidden());
            });
        },
        {{kSaveQuestion, IDNO}});
}

// Changes grid-wide settings, the set of shown fields and one column's look in a single opening,
// then checks them on the grid found after saving. A second opening resets that column.
TEST_F(GridSettingsTest, GridColumnsAndShownFieldsReachTheSavedDesign)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            // Two of the four fields have columns, in the order Name, ID, and ID is hidden. That
            // gives the list all three cases: shown, hidden, and without a column.
            TControl* grid = masterGrid(w, {field("Name"), field("ID")});
            SetPropValue(columns(grid)->Items(1), "Visible", false);
            SetPropValue(grid, "RowHeight", 130);
            // Saving reads the design back into new controls, so the name is kept to find the
            // grid's successor.
            const QString gridName = grid->Name();
            withEh(w, [&](TFormGridEHStyleSetForInput& s) {
                // A height above what the box holds is written back as 100.
                EXPECT_EQ(GetPropValue(grid, "RowHeight").toInt(), 100);
                // Entries match columns without regard to case.
                EXPECT_EQ(entry(s.CheckListBoxShowFields, field("Name"))->checkState(), Qt::Checked);
                EXPECT_EQ(entry(s.CheckListBoxShowFields, field("ID"))->checkState(), Qt::Unchecked);  // hidden
                // A field without a column and a field with a hidden one look the same in the
                // list; the difference shows when they are checked.
                EXPECT_EQ(entry(s.CheckListBoxShowFields, field("Price"))->checkState(), Qt::Unchecked);
                // A field without a column gets one at its place in the list, or last
                // when the grid has fewer columns; checking a hidden one shows it.
                entry(s.CheckListBoxShowFields, field("Qty"))->setCheckState(Qt::Checked);
                // Qty is the third entry of the list, index 2, and the grid has two columns, so
                // its place is also the end.
                EXPECT_EQ(columnFields(grid), (QStringList{field("Name"), field("ID"), field("Qty")}));
                entry(s.CheckListBoxShowFields, field("Price"))->setCheckState(Qt::Checked);
                EXPECT_EQ(columnFields(grid), (QStringList{field("Name"), field("ID"), field("Qty"), field("Price")}));
                entry(s.CheckListBoxShowFields, field("ID"))->setCheckState(Qt::Checked);
                // ID already has a column, so checking it only makes that column visible at index
                // 1. The count stays at four.
                EXPECT_TRUE(GetPropValue(columns(grid)->Items(1), "Visible").toBool());
                entry(s.CheckListBoxShowFields, field("Price"))->setCheckState(Qt::Unchecked);
                // Unchecking hides the column and does not delete it, which is why Price is still
                // among the saved columns below.
                EXPECT_FALSE(GetPropValue(columns(grid)->Items(3), "Visible").toBool());
                s.CheckBoxShowNo->click();
                // The state is fixed first and then toggled by the click, so the handler runs with
                // the box unchecked whatever the grid had.
                s.CheckBoxShowRowLines->setChecked(true);
                s.CheckBoxShowRowLines->click();
                s.SpinEditFrozenCols->setValue(1);
                {
                    ScriptedDialogs d;
                    // The colour panel acts as a button: clicking it opens the colour dialog,
                    // which the script answers with blue.
                    d.expectColor(QColor(0, 0, 255));
                    s.PanelOddRowColor->click();
                }
                EXPECT_EQ(ColorToQColor(GetPropValue(grid, "OddRowColor").toInt()), QColor(0, 0, 255));
                // The panel shows the chosen colour through its style sheet. The even row panel is
                // checked too, so that a handler colouring the wrong panel would be noticed.
                EXPECT_TRUE(s.PanelOddRowColor->styleSheet().contains(QStringLiteral("#0000ff")));
                EXPECT_FALSE(s.PanelEvenRowColor->styleSheet().contains(QStringLiteral("#0000ff")));
                // The column page.
                choose(s.FieldComb, field("Name"));
                s.EditColCaption->setText(QStringLiteral("品名"));
                s.EditColWidth->setText(QStringLiteral("120"));
                s.MemoPickList->setPlainText(QStringLiteral("甲\n乙"));
                // The pick list is taken over when the memo is left. No focus moves in the test,
                // so the exit handler is called directly.
                s.MemoPickListExit();  // leaving the memo
                {
                    ScriptedDialogs d;
                    d.expectColor(QColor(255, 0, 0));
                    // Colours the title of the column chosen above, Name. The grid's other titles
                    // are not meant to be touched.
                    s.ButtonTitleColor->click();
                }
            });
            w.BitBtnSaveDesign->click();
            // The grid used before the save must not be used any more; from here on everything
            // goes through the control just found.
            auto* saved = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(gridName));
            ASSERT_NE(saved, nullptr);
            TPersistent* name = columns(saved)->Items(0);
            EXPECT_EQ(GetPropValue(name, "Title.Caption").toString(), QStringLiteral("品名"));
            EXPECT_EQ(GetPropValue(name, "Width").toInt(), 120);
            // The two lines of the memo have become two separate strings.
            EXPECT_EQ(GetPropValue(name, "PickList.Strings").toStringList(), (QStringList{"甲", "乙"}));
            EXPECT_EQ(ColorToQColor(GetPropValue(name, "Title.Color").toInt()), QColor(255, 0, 0));
            EXPECT_EQ(GetPropValue(saved, "FrozenCols").toInt(), 1);
            // The corrected height of 100 is what was stored, not the 130 the grid had before the
            // dialog opened.
            EXPECT_EQ(GetPropValue(saved, "RowHeight").toInt(), 100);
            EXPECT_EQ(columnFields(saved), (QStringList{field("Name"), field("ID"), field("Qty"), field("Price")}));
            // The reset gives the column the grid's look back and its field as title.
            select(w, saved);
            withEh(w, [&](TFormGridEHStyleSetForInput& s) {
                choose(s.FieldComb, field("Name"));
                EXPECT_EQ(s.EditColCaption->text(), QStringLiteral("品名"));
                // The caption box follows the reset at once, going from 品名 back to the field's
                // name.
                s.ButtonColProReset->click();
                EXPECT_EQ(s.EditColCaption->text(), field("Name"));
            });
            TPersistent* reset = columns(saved)->Items(0);
            EXPECT_EQ(GetPropValue(reset, "Title.Caption").toString(), field("Name"));
            // The reset title colour is compared with the grid's own FixedColor and not with a
            // constant, since that is where it is taken from.
            EXPECT_EQ(GetPropValue(reset, "Title.Color").toInt(), GetPropValue(saved, "FixedColor").toInt());
            // The reset leaves the width alone: 120 was set in the first opening and is still
            // there. The reset itself is not saved, hence the question on closing.
            EXPECT_EQ(GetPropValue(reset, "Width").toInt(), 120);
        },
        {{kSaveQuestion, IDNO}});
}

// Builds input help for two columns, one from a table and one from a long SQL statement, and
// follows it into the tree, the saved design and the SQLList table until it is removed again.
TEST_F(GridSettingsTest, ColumnHelpIsKeptUnderTheGridsDataSetName)
{
    // The row count is compared with this starting value, so the test does not depend on what
    // SQLList already contains.
    const int before = dbValue("SELECT COUNT(*) FROM SQLList").toInt();
    withDesigner(
        [&](TFormInputDesign& w) {
            // Only the name is kept, because the grid is looked up again after the save.
            const QString gridName = masterGrid(w, {field("Name"), field("Qty")})->Name();
            withEh(w, [&](TFormGridEHStyleSetForInput& s) {
                s.PageControlGridStyleSet->setCurrentWidget(s.TabSheetHelpInput);
                ASSERT_GE(s.ComboBoxHlpField->findText(field("Qty")), 0);
                choose(s.ComboBoxHlpField, field("Qty"));
                // Choosing a field with nothing stored appends the empty root.
                ASSERT_EQ(w.TreeInputHelp->Items()->TopCount(), 1);
                EXPECT_EQ(w.TreeInputHelp->Items()->TopItem(0)->Text, QStringLiteral("(主表)"));
                choose(s.ComboBoxSelTable, QStringLiteral("Orders"));
                choose(s.ComboBoxSelField, field("Amount"));
                // Row 1 of the replacement table belongs to ID, as the expected
                // ReplaceFields{ID{GoodsID}} shows. The current cell decides which field the combo
                // box below writes to.
                s.StringGridFieldsRep->setCurrentCell(1, 1);  // ID <- GoodsID
                s.CheckListBoxFields->findItems(field("GoodsID"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
                // Opening the popup would fill this box with choices. The handler is called
                // directly, since the test never opens it.
                s.ComboBoxFieldsRepDropDown();
                s.ComboBoxFieldsRep->setCurrentText(field("GoodsID"));
                s.ButtonSaveCurFieldHlp->click();
                s.ButtonSaveCurFieldHlp->click();  // saved twice: still one node
                // The tree runs from the data set through GridInputHelp and InputHelp to the
                // column, which has four children. %1 is Qty, %2 Amount, %3 GoodsID and %4 ID.
                // Amount is among the shown fields although only GoodsID was checked, because it
                // is the help field.
                const QString qty = QStringLiteral("(主表){GridInputHelp{InputHelp{%1{HelpTableName{Orders},"
                                                   "HelpFieldName{%2},ShowHelpTableFields{%3,%2},ReplaceFields{%4{%3}}}}}}")
                                        .arg(field("Qty"), field("Amount"), field("GoodsID"), field("ID"));
                EXPECT_EQ(dump(w.TreeInputHelp->Items()->TopItem(0)), qty);
                // A statement in lower case counts as SQL; a long one goes to the store.
                choose(s.ComboBoxHlpField, field("Name"));
                // The filler of 180 characters makes the statement long enough to go to the store.
                // It compares with a text that is unlikely to occur and keeps the statement valid,
                // because it is really evaluated for its fields.
                const QString longSql = QStringLiteral("select Remark from Notes where Remark <> '") +
                                        QString(180, QLatin1Char('x')) + QStringLiteral("' and GoodsID = :ID");
                s.MemoSQL->setPlainText(longSql);
                s.ButtonUseSQLClick();
                // The statement selects a single column, so Remark is the only choice. The fields
                // of the table chosen before must be gone.
                ASSERT_EQ(s.ComboBoxSelField->count(), 1);
                choose(s.ComboBoxSelField, field("Remark"));
                s.ButtonSaveCurFieldHlp->click();
                EXPECT_EQ(s.GetCurDetailTablesInputHelpFieldsCount("(主表)"), 2);
                // The getter returns the full statement, so callers need not know that a long one
                // may be kept outside the tree.
                EXPECT_EQ(s.GetCurDetailTablesInputHelpFieldHelpTableName("(主表)", field("Name")), longSql);
                EXPECT_EQ(s.GetCurDetailTablesInputHelpFieldReplaceByFieldName("(主表)", field("Qty"), field("ID")),
                          field("GoodsID"));
                // Choosing the field again shows what was stored.
                choose(s.ComboBoxHlpField, field("Qty"));
                // The boxes held the SQL entry for Name a moment ago. Seeing Orders and GoodsID
                // again means that they were filled from the tree and not left over.
                EXPECT_EQ(s.ComboBoxSelTable->currentText(), QStringLiteral("Orders"));
                EXPECT_EQ(s.StringGridFieldsRep->item(1, 1)->text(), field("GoodsID"));
            });
            // The long statement's row is written with the design.
            EXPECT_EQ(dbValue("SELECT COUNT(*) FROM SQLList").toInt(), before);
            w.BitBtnSaveDesign->click();
            // One row is added, for the long statement. The help for Qty names a table and needs
            // none.
            EXPECT_EQ(dbValue("SELECT COUNT(*) FROM SQLList").toInt(), before + 1);
            // The help tree read back from the saved design.
            TTreeNode* root = w.GetNodeOfTableORSQL(QStringLiteral("(主表)"));
            ASSERT_NE(root, nullptr);
            // The first step down is GridInputHelp, the second InputHelp; its children are the
            // columns that have help, in the order they were saved.
            const TTreeNode* fields = root->Item(0)->Item(0);
            ASSERT_EQ(fields->Count(), 2);
            // Item 1 is Name, its first child is HelpTableName, and that node's value is the
            // marker :SQL in place of the statement itself.
            EXPECT_EQ(fields->Item(1)->Item(0)->Item(0)->Text, QStringLiteral(":SQL"));
            auto* saved = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(gridName));
            ASSERT_NE(saved, nullptr);
            select(w, saved);
            withEh(w, [&](TFormGridEHStyleSetForInput& s) {
                s.PageControlGridStyleSet->setCurrentWidget(s.TabSheetHelpInput);
                choose(s.ComboBoxHlpField, field("Name"));
                s.ButtonRemoveHlp->click();
                // Only the chosen column's entry goes; the help for Qty stays.
                EXPECT_EQ(s.GetCurDetailTablesInputHelpFieldsCount("(主表)"), 1);
            });
            w.BitBtnSaveDesign->click();
            // The row of the removed statement disappears with the save, so the store holds no
            // statement that the design has stopped using.
            EXPECT_EQ(dbValue("SELECT COUNT(*) FROM SQLList").toInt(), before);
        },
        {});
}

// Checks the plain grid's dialog twice on the same grid, first without a stored flag and then with
// one written in lower case.
TEST_F(GridSettingsTest, APlainGridShowsColumnsAndKeepsTheHorizontalFlag)
{
    withDesigner(
        [&](TFormInputDesign& w) {
            // The designer's grid tool yields the Eh grid, so a plain one is built by hand with
            // the name, bounds, source and columns a placed control would have.
            auto* grid = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TDBGrid"), w.PanelInputDesign));
            grid->SetName(QStringLiteral("DPanelInputDesignTDBGrid0"));
            grid->SetBounds(10, 60, 300, 120);
            SetDesignControlDataSource(grid, DataMdl->DocSource);
            for (const QString& f : {field("ID"), field("Name"), field("Qty")})
                SetPropValue(columns(grid)->Add(), "FieldName", f);
            // The grid joins the surface only when it is complete. Events are then processed
            // before it is selected through the designer.
            grid->SetParent(w.PanelInputDesign);
            QCoreApplication::processEvents();
            select(w, grid);
            ASSERT_EQ(w.SelectedControl(), grid);
            // An empty string stands for no stored flag, and the tree is then left as it is. The
            // second pass replaces the tree with a root whose flag is "true".
            for (const char* stored : {"", "true"}) {
                SCOPED_TRACE(stored);
                if (*stored) {
                    TTreeNodes* items = w.TreeInputHelp->Items();
                    // The first pass leaves its own root behind. Without clearing, there would be
                    // two roots for the same data set.
                    items->Clear();
                    items->AddChild(items->AddChild(items->Add(nullptr, "(主表)"), "GridShowHorizontal"), stored);
                }
                withGridSettings<TFormGridStyleSetForInput>(w, "FormGridStyleSetForInput", [&](TFormGridStyleSetForInput& s) {
                    // Reading the flag appends the root for the grid's data set.
                    EXPECT_EQ(w.TreeInputHelp->Items()->TopCount(), 1);
                    // Unchecked in both passes: the lower-case "true" does not count as set. The
                    // dialog itself writes the flag as True or False.
                    EXPECT_FALSE(s.CheckBoxShowHorizontal->isChecked());
                    ASSERT_EQ(s.CheckListBoxShowFields->count(), 3);
                    // Item 2 is Qty. In the second pass its column is already hidden, so this
                    // changes nothing and the checks below still hold.
                    s.CheckListBoxShowFields->item(2)->setCheckState(Qt::Unchecked);
                    s.CheckBoxShowHorizontal->click();
                    // The first click stores True, which the getter reads back from the tree while
                    // the dialog is open; the second click stores False.
                    EXPECT_TRUE(s.GetCurDetailTablesShowHorizontal("(主表)"));
                    s.CheckBoxShowHorizontal->click();
                });
                // Switching the flag off keeps its node with the value False and does not remove
                // it. The lower-case value of the second pass has been overwritten.
                EXPECT_EQ(dump(w.TreeInputHelp->Items()->TopItem(0)), QStringLiteral("(主表){GridShowHorizontal{False}}"));
                EXPECT_FALSE(GetPropValue(columns(grid)->Items(2), "Visible").toBool());
                // Still three columns: unchecking a field hides its column here as well.
                EXPECT_EQ(columns(grid)->Count(), 3);
            }
        },
        {{kSaveQuestion, IDNO}});
}

// Gives every column a recognisable look before inserting another, so that an insertion which
// shifts settings from one column to its neighbour is caught.
TEST_F(GridSettingsTest, AShownFieldWithoutAColumnIsInsertedAtItsPlaceAndTheOthersKeepTheirLook)
{
    // The master's fields are ID, Name, Qty, Price.
    struct Case {
        const char* name;
        QStringList before;
        const char* checked;
        QStringList after;
    };
    // The new column goes to the field's index in the list. ID has 0 and goes in front; Name has 1
    // and lands between ID and Price even though those two are out of order; Price has 3, but with
    // a single column it is appended at 1.
    const Case cases[] = {
        {"front", {"Name", "Qty"}, "ID", {"ID", "Name", "Qty"}},
        {"middle", {"ID", "Price", "Qty"}, "Name", {"ID", "Name", "Price", "Qty"}},
        {"past the last column", {"ID"}, "Price", {"ID", "Price"}},
    };
    auto fields = [&](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << field(n.toUtf8().constData());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves its design, so the stored one is dropped first; otherwise the next case
        // would open with the previous grid on the surface.
        forgetDesigns();
        withDesigner(
            [&](TFormInputDesign& w) {
                TControl* grid = masterGrid(w, fields(c.before));
                // Each column has a look of its own, and a footer item.
                SetPropValue(grid, "FooterRowCount", 1);
                // Caption and footer text are built from the field, the width from the position:
                // 40, 41, 42. A mix-up between columns would therefore show in at least one of
                // them.
                for (int i = 0; i < columns(grid)->Count(); ++i) {
                    TPersistent* col = columns(grid)->Items(i);
                    SetPropValue(col, "Title.Caption", QStringLiteral("T") + GetPropValue(col, "FieldName").toString());
                    SetPropValue(col, "Width", 40 + i);
                    SubObject<TCollection>(col, QStringLiteral("Footers"))->Add();
                    SetPropValue(SubObject<TCollection>(col, QStringLiteral("Footers"))->Items(0), "Value",
                                 GetPropValue(col, "FieldName"));
                }
                withEh(w, [&](TFormGridEHStyleSetForInput& s) {
                    QListWidgetItem* e = entry(s.CheckListBoxShowFields, field(c.checked));
                    // A fatal assertion leaves just this lambda; the checks after the dialog still
                    // run.
                    ASSERT_NE(e, nullptr);
                    EXPECT_EQ(e->checkState(), Qt::Unchecked);
                    e->setCheckState(Qt::Checked);
                });
                EXPECT_EQ(columnFields(grid), fields(c.after));
                for (int i = 0; i < columns(grid)->Count(); ++i) {
                    TPersistent* col = columns(grid)->Items(i);
                    const QString f = GetPropValue(col, "FieldName").toString();
                    SCOPED_TRACE(f.toStdString());
                    EXPECT_TRUE(GetPropValue(col, "Visible").toBool());
                    // The position before the insertion, or -1 for the column that has just been
                    // added, which has no earlier look to compare.
                    const int was = fields(c.before).indexOf(f);
                    if (was < 0) {
                        EXPECT_EQ(f, field(c.checked));
                        continue;
                    }
                    EXPECT_EQ(GetPropValue(col, "Title.Caption").toString(), QStringLiteral("T") + f);
                    // The width goes by the old position. In the middle case Price moves from
                    // index 1 to 2 and must still be 41 wide.
                    EXPECT_EQ(GetPropValue(col, "Width").toInt(), 40 + was);
                    ASSERT_EQ(footerCount(grid, i), 1);
                    EXPECT_EQ(GetPropValue(SubObject<TCollection>(col, QStringLiteral("Footers"))->Items(0), "Value")
                                  .toString(),
                              f);
                }
                // Saved so that closing the designer asks nothing, as the empty list below
                // requires.
                w.BitBtnSaveDesign->click();
            },
            {});
    }
}

// Runs the same steps for both grid classes over a detail table: save help, check the tree, save
// the design, check again, then remove the help from the grid that was read back.
TEST_F(GridSettingsTest, ADetailGridKeepsItsHelpAndFlagUnderTheDetailTablesName)
{
    openMasterDetail();
    TDataSource* orders = DataMdl->GetDetailDataSource(QStringLiteral("Orders"));
    ASSERT_NE(orders, nullptr);
    // %1 is the grid's column Amount and %2 the help field Name. No replacement is chosen, so
    // ReplaceFields has no children and is written without braces.
    const QString help = QStringLiteral("GridInputHelp{InputHelp{%1{HelpTableName{Goods},HelpFieldName{%2},"
                                        "ShowHelpTableFields{%2},ReplaceFields}}}")
                             .arg(field("Amount"), field("Name"));
    struct Case {
        const char* cls;
        const char* dialog;
        QString stored;  // the root after saving the help (and, on a plain grid, checking the flag)
    };
    // On the plain grid the flag is set after the help has been saved, so its node comes second
    // under the root.
    const Case cases[] = {
        {"TDBGridEh", "FormGridEHStyleSetForInput", QStringLiteral("Orders{") + help + QStringLiteral("}")},
        {"TDBGrid", "FormGridStyleSetForInput", QStringLiteral("Orders{") + help + QStringLiteral(",GridShowHorizontal{True}}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        forgetDesigns();
        withDesigner(
            [&](TFormInputDesign& w) {
                // Both classes are created by name instead of through the tool, so the two cases
                // differ in nothing but the class.
                auto* grid = dynamic_cast<TControl*>(CreateComponent(QLatin1String(c.cls), w.PanelInputDesign));
                grid->SetName(QStringLiteral("DPanelInputDesign%1Orders").arg(QLatin1String(c.cls)));
                grid->SetBounds(10, 60, 300, 120);
                SetDesignControlDataSource(grid, orders);
                for (const QString& f : DataMdl->FindDetailAdoTable(QStringLiteral("Orders"))->FieldNames())
                    SetPropValue(columns(grid)->Add(), "FieldName", f);
                grid->SetParent(w.PanelInputDesign);
                QCoreApplication::processEvents();
                select(w, grid);
                ASSERT_EQ(w.SelectedControl(), grid);
                // Takes the base class, because the help page is common to both dialogs.
                auto drive = [&](GridStyleSetForInput& s) {
                    EXPECT_EQ(s.GridDataSetName(), QStringLiteral("Orders"));
                    s.PageControlGridStyleSet->setCurrentWidget(s.TabSheetHelpInput);
                    ASSERT_GE(s.ComboBoxHlpField->findText(field("Amount")), 0);
                    choose(s.ComboBoxHlpField, field("Amount"));
                    choose(s.ComboBoxSelTable, QStringLiteral("Goods"));
                    choose(s.ComboBoxSelField, field("Name"));
                    s.ButtonSaveCurFieldHlp->click();
                    EXPECT_EQ(s.GetCurDetailTablesInputHelpFieldHelpTableName("Orders", field("Amount")), "Goods");
                    // The horizontal flag exists only in the plain grid's dialog. For the other
                    // dialog the cast gives null and the step is skipped.
                    if (auto* plain = dynamic_cast<TFormGridStyleSetForInput*>(&s))
                        plain->CheckBoxShowHorizontal->click();
                };
                if (QLatin1String(c.cls) == QLatin1String("TDBGrid"))
                    withGridSettings<TFormGridStyleSetForInput>(w, c.dialog, [&](TFormGridStyleSetForInput& s) { drive(s); });
                else
                    withEh(w, [&](TFormGridEHStyleSetForInput& s) { drive(s); });
                // The detail table's root alone: nothing under "(主表)".
                ASSERT_EQ(w.TreeInputHelp->Items()->TopCount(), 1);
                EXPECT_EQ(dump(w.TreeInputHelp->Items()->TopItem(0)), c.stored);

                // Kept in the saved design, and removed from the same root.
                const QString gridName = grid->Name();
                w.BitBtnSaveDesign->click();
                ASSERT_EQ(w.TreeInputHelp->Items()->TopCount(), 1);
                // The string is the same as before the save, so neither the order of the nodes nor
                // the flag is lost in storage.
                EXPECT_EQ(dump(w.TreeInputHelp->Items()->TopItem(0)), c.stored);
                auto* saved = dynamic_cast<TControl*>(w.PanelInputDesign->FindComponent(gridName));
                ASSERT_NE(saved, nullptr);
                select(w, saved);
                auto remove = [&](GridStyleSetForInput& s) {
                    s.PageControlGridStyleSet->setCurrentWidget(s.TabSheetHelpInput);
                    choose(s.ComboBoxHlpField, field("Amount"));
                    EXPECT_EQ(s.ComboBoxSelTable->currentText(), QStringLiteral("Goods"));
                    s.ButtonRemoveHlp->click();
                    // Counted under the detail table's name: a removal that looked under the
                    // master's root would leave this at 1.
                    EXPECT_EQ(s.GetCurDetailTablesInputHelpFieldsCount("Orders"), 0);
                };
                // Read back, a plain grid is a TDBGridEh like every stored grid.
                EXPECT_EQ(saved->ClassName(), QStringLiteral("TDBGridEh"));
                withEh(w, [&](TFormGridEHStyleSetForInput& s) { remove(s); });
                ASSERT_EQ(w.TreeInputHelp->Items()->TopCount(), 1);
                // InputHelp is now empty and so has no braces; the brace after it closes
                // GridInputHelp. Only the start is compared, because in the plain grid's case the
                // flag node still follows.
                EXPECT_TRUE(dump(w.TreeInputHelp->Items()->TopItem(0)).startsWith(QStringLiteral("Orders{GridInputHelp{InputHelp}")));
            },
            {{kSaveQuestion, IDNO}});
    }
}
