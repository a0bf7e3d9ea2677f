/*
 * Drives a data grid with key presses, mouse clicks and repaints, and checks the outcome both in
 * the grid and in an in-memory model. Most tests share a fixture that binds five records to a
 * shown grid; typed text goes from the focused editor to the model, whose counters and refusal
 * switches tell what arrived and what was turned down. Footer totals come from a separate counter
 * that works through the records in steps. Some effects are queued, so events are processed before
 * they are read. Tests in which the order of setup, focus or lifetime matters build their own
 * grids.
 */
#include "platform/grid/db_grid_eh.h"
#include "memory_model.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The tests address columns by their position here, 0 for ID up to 4 for Note, so a new field
// belongs at the end. The true makes ID read-only.
std::vector<MemoryField> fields()
{
    return {{QStringLiteral("ID"), TGridFieldKind::AutoInc, true},
            {QStringLiteral("Name"), TGridFieldKind::String},
            {QStringLiteral("Amount"), TGridFieldKind::Float},
            {QStringLiteral("Qty"), TGridFieldKind::Integer},
            {QStringLiteral("Note"), TGridFieldKind::Memo}};
}

// Five records; Amount sums to 1234.5, Qty to 15 (one Qty is null).
struct GridFixture : ::testing::Test {
    // Declared before the grid, so it is destroyed after it and the grid never outlives its data
    // here.
    MemoryModel model{fields()};
    TDBGridEh grid;

    void SetUp() override
    {
        // Only the first record has a memo text, and it has two lines; the missing Qty is a null
        // and not a zero, which the averages depend on.
        model.rows = {
            {1, QStringLiteral("苹果"), 100.25, 3, QStringLiteral("first line\nsecond line")},
            {2, QStringLiteral("Pear"), 200.0, 5, QString()},
            {3, QStringLiteral("Plum"), 34.25, QVariant(), QString()},
            {4, QStringLiteral("Fig"), 400.0, 2, QString()},
            {5, QStringLiteral("Kiwi"), 500.0, 5, QString()},
        };
        grid.resize(600, 300);
        grid.setModel(&model);
        // Keys go to the focused widget, so the grid must be shown, active and focused before a
        // test types.
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        QApplication::processEvents();
        // Starts on Name, because ID does not accept typing.
        grid.setCurrentIndex(model.index(0, 1));
    }

    QModelIndex cell(int row, int col) { return model.index(row, col); }
    // Grabbing paints the viewport afresh, so no pending repaint has to be awaited. The pixel is
    // taken 3 in from the cell's corner, clear of the grid lines.
    QColor pixelAt(const QModelIndex& index)
    {
        const QImage img = grid.viewport()->grab().toImage();
        const QRect r = grid.visualRect(index);
        return img.pixelColor(r.left() + 3, r.top() + 3);
    }
    void typeText(const QString& text)
    {
        // The target is looked up again for each character: the first one opens the editor, which
        // takes the focus, and the rest must go there.
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
            QTest::keyClicks(target, QString(ch));
        }
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QTest::keyClick(target, k, mods);
        QApplication::processEvents();  // the editor commits through a queued call
    }
};

} // namespace

TEST_F(GridFixture, DefaultColumnsFollowTheModelAndCustomColumnsAreBoundByName)
{
    ASSERT_EQ(grid.Columns.Count(), 5);
    EXPECT_TRUE(grid.Columns.IsDefault());
    EXPECT_EQ(grid.Columns[2]->FieldName(), QStringLiteral("Amount"));
    EXPECT_EQ(grid.Columns[2]->FieldKind(), TGridFieldKind::Float);

    // Customised: Qty first, then Amount (bound by name without regard to case), Name hidden.
    grid.Columns.Clear();
    TColumnEh* qty = grid.Columns.Add();
    qty->SetFieldName(QStringLiteral("Qty"));
    TColumnEh* amount = grid.Columns.Add();
    amount->SetFieldName(QStringLiteral("AMOUNT"));
    amount->SetWidth(123);
    amount->SetTitleCaption(QStringLiteral("金额"));
    TColumnEh* missing = grid.Columns.Add();
    missing->SetFieldName(QStringLiteral("NoSuchField"));

    QHeaderView* h = grid.horizontalHeader();
    // The header counts sections by model column: Qty is section 3 and stands first, Amount is
    // section 2 and stands second.
    EXPECT_EQ(h->visualIndex(3), 0);
    EXPECT_EQ(h->visualIndex(2), 1);
    EXPECT_EQ(h->sectionSize(2), 123);
    // Customised columns are the whole list, so a field without a column of its own is hidden.
    EXPECT_TRUE(h->isSectionHidden(1));
    EXPECT_FALSE(h->isSectionHidden(2));
    // A column whose field the model lacks stays in the list, unbound. That is why three columns
    // are still counted after the reset below.
    EXPECT_EQ(missing->ModelColumn(), -1);
    EXPECT_EQ(amount->TitleText(), QStringLiteral("金额"));

    // A model reset keeps customised columns and binds them again.
    auto rows = model.rows;
    model.resetWith(fields(), rows);
    EXPECT_EQ(grid.Columns.Count(), 3);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 123);

    // Hiding a column hides its header section but does not remove it from the list.
    amount->SetVisible(false);
    EXPECT_TRUE(h->isSectionHidden(2));

    // The user dragging a title reorders the columns.
    grid.Columns.Clear();
    // The list is back to the five defaults here; dragging Note to the front must show in Columns
    // as well, not only in the header.
    h->moveSection(h->visualIndex(4), 0);
    EXPECT_EQ(grid.Columns[0]->FieldName(), QStringLiteral("Note"));
}

TEST_F(GridFixture, ColoursOfColumnsRowsAndSelectionArePainted)
{
    grid.SetColor(Qt::white);
    grid.SetOddRowColor(QColor(255, 255, 200));
    grid.SetEvenRowColor(QColor(200, 255, 255));
    grid.Columns[2]->SetColor(QColor(255, 0, 0));
    // The current cell is put in the last row and the selection cleared, so that no highlight
    // covers the sampled cells.
    grid.setCurrentIndex(cell(4, 3));
    grid.clearSelection();
    QApplication::processEvents();

    EXPECT_EQ(pixelAt(cell(0, 1)), QColor(255, 255, 200));  // record 1: odd
    EXPECT_EQ(pixelAt(cell(1, 1)), QColor(200, 255, 255));  // record 2: even
    EXPECT_EQ(pixelAt(cell(1, 2)), QColor(255, 0, 0));      // the column's own colour wins

    // Title colour of a column and the fixed colour of the others.
    grid.SetFixedColor(QColor(10, 20, 30));
    grid.Columns[3]->SetTitleColor(QColor(0, 128, 0));
    QHeaderView* h = grid.horizontalHeader();
    const QImage titles = h->viewport()->grab().toImage();
    // Column 3 has a title colour of its own, while column 1 falls back to the grid's fixed
    // colour.
    EXPECT_EQ(titles.pixelColor(h->sectionViewportPosition(3) + 2, 2), QColor(0, 128, 0));
    EXPECT_EQ(titles.pixelColor(h->sectionViewportPosition(1) + 2, 2), QColor(10, 20, 30));

    // Cell drawing hook: the current row in another colour, then default drawing.
    grid.OnDrawColumnCell = [&](TDrawColumnCellInfo& info) {
        if (info.CurrentRow)
            info.Background = QColor(0, 0, 255);
    };
    grid.viewport()->update();
    EXPECT_EQ(pixelAt(cell(4, 1)), QColor(0, 0, 255));
    EXPECT_EQ(pixelAt(cell(3, 1)), QColor(200, 255, 255));
}

TEST_F(GridFixture, DisplayFormatsAlignmentAndMemoText)
{
    TColumnEh* amount = grid.Columns[2];
    amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QString shown;
    // Records the texts as they are painted. Amount assigns and Note appends, so the expected
    // string relies on Amount being drawn first.
    grid.OnDrawColumnCell = [&](TDrawColumnCellInfo& info) {
        if (info.Row == 0 && info.Column == amount)
            shown = info.Text;
        if (info.Row == 0 && info.Column == grid.Columns[4])
            shown += QLatin1Char('|') + info.Text;
    };
    // Grabbing forces the paint that runs the hook.
    grid.viewport()->grab();
    EXPECT_EQ(shown, QStringLiteral("100.25|(MEMO)"));
    // The switch changes only what is drawn for a memo: the placeholder gives way to the whole
    // text, line break included.
    grid.SetDrawMemoText(true);
    shown.clear();
    grid.viewport()->grab();
    EXPECT_EQ(shown, QStringLiteral("100.25|first line\nsecond line"));
}

TEST_F(GridFixture, FootersShowSumsAveragesCountsFieldValuesAndStaticText)
{
    grid.SetFooterRowCount(2);
    grid.SetSumListActive(true);
    // A footer is addressed by column and by row within the strip; both rows must exist before
    // they can show.
    auto& sum = grid.Columns[2]->Footer(0);
    sum.ValueType = fvtSum;
    sum.DisplayFormat = QStringLiteral("#,##0.00");
    grid.Columns[2]->Footer(1).ValueType = fvtAvg;
    grid.Columns[3]->Footer(0).ValueType = fvtSum;
    grid.Columns[3]->Footer(1).ValueType = fvtAvg;
    grid.Columns[1]->Footer(0).ValueType = fvtCount;
    auto& stat = grid.Columns[1]->Footer(1);
    stat.ValueType = fvtStaticText;
    stat.Value = QStringLiteral("合计");
    auto& other = grid.Columns[0]->Footer(0);
    other.ValueType = fvtFieldValue;
    // A field-value footer may show another field than its column's: the one under ID shows the
    // Name of the current record.
    other.FieldName = QStringLiteral("Name");

    EXPECT_EQ(grid.FooterText(2, 0), QStringLiteral("1,234.50"));
    // 1234.5 over five records. The column has no display format, so the number comes out plain.
    EXPECT_EQ(grid.FooterText(2, 1), QStringLiteral("246.9"));
    EXPECT_EQ(grid.FooterText(3, 0), QStringLiteral("15"));
    EXPECT_EQ(grid.FooterText(3, 1), QStringLiteral("3.75"));  // the null is not counted
    EXPECT_EQ(grid.FooterText(1, 0), QStringLiteral("5"));
    EXPECT_EQ(grid.FooterText(1, 1), QStringLiteral("合计"));
    EXPECT_EQ(grid.FooterText(0, 0), QStringLiteral("苹果"));
    EXPECT_EQ(grid.FooterText(4, 0), QString());  // no footer set
    // Moving to another record changes the field value at once, without a recount.
    grid.setCurrentIndex(cell(3, 1));
    EXPECT_EQ(grid.FooterText(0, 0), QStringLiteral("Fig"));

    // The strip sits under the data and the last record stays reachable.
    const QRect strip = grid.FooterRect();
    ASSERT_FALSE(strip.isEmpty());
    EXPECT_EQ(strip.height(), 2 * grid.FooterRowHeight());
    // The viewport ends above the strip, so the footer takes room from the records and does not
    // cover them.
    EXPECT_LE(grid.viewport()->geometry().bottom(), strip.top());
    // Forty more records of 1.0 make the grid scroll and raise the sum from 1,234.50 to 1,274.50.
    for (int i = 0; i < 40; ++i)
        model.appendRow({i + 10, QStringLiteral("x"), 1.0, 1, QString()});
    grid.scrollToBottom();
    QApplication::processEvents();
    const QRect last = grid.visualRect(cell(int(model.rows.size()) - 1, 1));
    EXPECT_LE(last.bottom(), grid.viewport()->height());
    EXPECT_EQ(grid.FooterText(2, 0), QStringLiteral("1,274.50"));

    // Without an active sum list only static texts and field values show.
    grid.SetSumListActive(false);
    // A sum shows nothing while the list is off, instead of a stale total.
    EXPECT_EQ(grid.FooterText(2, 0), QString());
    EXPECT_EQ(grid.FooterText(1, 1), QStringLiteral("合计"));
}

TEST_F(GridFixture, FootersFollowDataChangesWithoutRescanningForTheCurrentRecord)
{
    grid.SetFooterRowCount(1);
    grid.SetSumListActive(true);
    grid.Columns[2]->Footer(0).ValueType = fvtSum;
    EXPECT_EQ(grid.FooterValue(2, 0).toDouble(), 1234.5);
    // Taken after the first total exists, so passes counted from here on come from the changes
    // below.
    const int scans = grid.SumList().Scans();

    // The record has to be current before it is changed; only then can the total be adjusted by
    // the difference, here 250 - 200 = 50.
    grid.setCurrentIndex(cell(1, 2));
    model.setData(cell(1, 2), QStringLiteral("250"), Qt::EditRole);  // the current record
    EXPECT_DOUBLE_EQ(grid.FooterValue(2, 0).toDouble(), 1284.5);
    model.appendRow({6, QStringLiteral("New"), 15.5, 1, QString()});
    EXPECT_DOUBLE_EQ(grid.FooterValue(2, 0).toDouble(), 1300.0);
    // Takes away the first record's 100.25. The current record moves up from row 1 to row 0, which
    // the next change relies on.
    model.removeRowAt(0);
    EXPECT_DOUBLE_EQ(grid.FooterValue(2, 0).toDouble(), 1199.75);
    model.setData(cell(0, 2), QVariant(), Qt::EditRole);  // null: no longer summed (current is row 0 now)
    EXPECT_DOUBLE_EQ(grid.FooterValue(2, 0).toDouble(), 949.75);
    EXPECT_EQ(grid.SumList().Scans(), scans);

    // A change to another record is counted afresh.
    model.setData(cell(3, 2), QStringLiteral("0"), Qt::EditRole);
    // Row 3 is Kiwi after the removal, so its 500 drops out of the total. Qt's change signal
    // carries no old value, so one new pass over the records is needed.
    EXPECT_DOUBLE_EQ(grid.FooterValue(2, 0).toDouble(), 449.75);
    EXPECT_EQ(grid.SumList().Scans(), scans + 1);

    // A reset to no records must give a zero sum and not the last total.
    model.resetWith(fields(), {});
    EXPECT_EQ(grid.FooterValue(2, 0).toDouble(), 0.0);
}

TEST_F(GridFixture, EditingGoesThroughTheModelAndEscapeCancels)
{
    grid.setCurrentIndex(cell(1, 1));
    // The first key opens the editor and replaces the cell's old text, so Pear does not stay in
    // front of Apple.
    typeText(QStringLiteral("Apple"));
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditorText(), QStringLiteral("Apple"));
    key(Qt::Key_Return);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(model.rows[1][1].toString(), QStringLiteral("Apple"));

    // Esc in the editor drops the typed text; Esc again cancels the record.
    typeText(QStringLiteral("Zzz"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(model.rows[1][1].toString(), QStringLiteral("Apple"));
    // The first Esc only closes the editor; the model is told to revert on the second, when no
    // editor is open.
    EXPECT_EQ(model.reverts, 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(model.reverts, 1);

    // Leaving the record moves the model's record (which posts it).
    key(Qt::Key_Down);
    // Down leaves record 1, and the model must then stand on record 2.
    EXPECT_EQ(model.currentRecord, 2);

    // Opening and closing the editor without typing writes nothing.
    const int sets = model.setDataCalls;
    key(Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    key(Qt::Key_Return);
    EXPECT_EQ(model.setDataCalls, sets);
    key(Qt::Key_Return);  // Enter opens the editor too
    EXPECT_TRUE(grid.EditorMode());
    key(Qt::Key_Escape);
    EXPECT_EQ(model.setDataCalls, sets);
}

TEST_F(GridFixture, TypingPutsTheRecordIntoEditAndTheModelCanAskForTheEditor)
{
    // Opening the editor changes nothing; the first typed key puts the record into edit, once.
    grid.setCurrentIndex(cell(1, 1));
    key(Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_TRUE(model.editedRecords.empty());
    typeText(QStringLiteral("Fig"));
    // Three keys give a single entry, so the record is put into edit on the first one only.
    EXPECT_EQ(model.editedRecords, std::vector<int>{1});
    EXPECT_EQ(model.rows[1][1].toString(), QStringLiteral("Pear"));  // not written yet

    // Before a post the model asks for the editor: the text is written and the editor closes.
    model.askForEditor();
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(model.rows[1][1].toString(), QStringLiteral("Fig"));  // the opened text was selected
    model.askForEditor();  // nothing open: nothing happens
    // Still one write after two requests: the second found no editor and wrote nothing.
    EXPECT_EQ(model.setDataCalls, 1);

    // A record that may not be edited takes the editor away with the typed text.
    model.refuseEdit = true;
    grid.setCurrentIndex(cell(2, 1));
    typeText(QStringLiteral("X"));
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(model.rows[2][1].toString(), QStringLiteral("Plum"));
    EXPECT_EQ(model.setDataCalls, 1);
}

TEST_F(GridFixture, ReadOnlyBlocksEditingAlsoThroughTheKeyboard)
{
    // All clipboard and delete actions are switched on, so what blocks them below is the read-only
    // state and not a missing permission.
    grid.SetEditActions(geaCutEh | geaCopyEh | geaPasteEh | geaDeleteEh | geaSelectAllEh);
    const auto before = model.rows;
    // Goes through the ways into a cell: typing, F2, Enter, Delete, paste, cut and a direct call.
    // None may leave an editor open.
    auto tryAll = [&](const QModelIndex& where) {
        grid.setCurrentIndex(where);
        typeText(QStringLiteral("9"));
        key(Qt::Key_F2);
        key(Qt::Key_Return);
        key(Qt::Key_Delete);
        QApplication::clipboard()->setText(QStringLiteral("77"));
        key(Qt::Key_V, Qt::ControlModifier);
        key(Qt::Key_X, Qt::ControlModifier);
        grid.SetEditorMode(true);
        EXPECT_FALSE(grid.EditorMode());
    };

    grid.SetReadOnly(true);             // the whole grid
    tryAll(cell(1, 3));
    grid.SetReadOnly(false);
    grid.Columns[3]->SetReadOnly(true);  // one column
    tryAll(cell(1, 3));
    tryAll(cell(1, 0));                  // a read-only field (ID)
    grid.SetOptions(grid.Options() & ~dgEditing);
    tryAll(cell(1, 1));
    // Editing is allowed again here, so row selection alone must be what blocks it.
    grid.SetOptions(grid.Options() | dgEditing | dgRowSelect);  // row selection browses
    tryAll(cell(1, 1));
    grid.SetOptions(grid.Options() & ~dgRowSelect);
    // The whole data is compared, and the call count as well, since a write of an equal value
    // would leave the data alike.
    EXPECT_EQ(model.rows, before);
    EXPECT_EQ(model.setDataCalls, 0);

    // An editable column next to them still takes the keyboard.
    grid.SetOptions(grid.Options() | dgEditing);
    grid.setCurrentIndex(cell(1, 2));
    // Delete on a cell without an open editor stores a null, not an empty text or a zero.
    key(Qt::Key_Delete);
    EXPECT_TRUE(model.rows[1][2].isNull());
}

TEST_F(GridFixture, PickListEditorOffersTheItems)
{
    grid.Columns[1]->SetPickList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    grid.setCurrentIndex(cell(2, 1));
    key(Qt::Key_F2);
    // The combo box exists only while the editor is open, so it is looked for after F2.
    auto* combo = grid.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("乙"));
    // The cell's value is shown although the list does not contain it, so opening the editor does
    // not change old data.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Plum"));
    combo->setCurrentIndex(2);
    key(Qt::Key_Return);
    EXPECT_EQ(model.rows[2][1].toString(), QStringLiteral("丙"));
}

TEST_F(GridFixture, EditMaskShapesTheEditorAndItsValue)
{
    grid.Columns[1]->SetEditMask(QStringLiteral("000-000;0;_"));
    grid.setCurrentIndex(cell(1, 1));
    key(Qt::Key_F2);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    // The mask is translated for Qt: a required digit, 0 in the column's mask, is 9 in Qt's, and
    // the blank character moves up to second place.
    EXPECT_EQ(edit->inputMask(), QStringLiteral("999-999;_"));
    edit->setText(QStringLiteral("123456"));
    key(Qt::Key_Return);
    // The dash is shown but not stored, as the 0 in the middle part of the mask asks.
    EXPECT_EQ(model.rows[1][1].toString(), QStringLiteral("123456"));
}

TEST_F(GridFixture, RefusedValueComesBackInTheEditor)
{
    // The model refuses writes to Qty, which makes the commit below fail.
    model.refuseColumns.insert(3);
    grid.setCurrentIndex(cell(1, 3));
    typeText(QStringLiteral("42"));
    key(Qt::Key_Return);
    // The editor must be open again with the typed text, so the user can correct 42 instead of
    // typing it anew; the record keeps its 5.
    QApplication::processEvents();
    EXPECT_TRUE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditorText(), QStringLiteral("42"));
    EXPECT_EQ(model.rows[1][3].toInt(), 5);
}

TEST_F(GridFixture, TitleClickMarksSortingAndTellsTheHandler)
{
    TColumnEh* clicked = nullptr;
    grid.OnTitleClick = [&](TColumnEh* col) { clicked = col; };
    QHeaderView* h = grid.horizontalHeader();
    // Aims at the middle of the title, as the edges are where columns are resized.
    auto click = [&](int logical) {
        const QPoint pt(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
    };
    click(2);
    EXPECT_EQ(clicked, grid.Columns[2]);
    // Clicks on one title go from up to down; a click on another starts there with up and clears
    // the first, so one column is marked at a time.
    EXPECT_EQ(grid.Columns[2]->Title().SortMarker, smUpEh);
    click(2);
    EXPECT_EQ(grid.Columns[2]->Title().SortMarker, smDownEh);
    click(3);
    EXPECT_EQ(grid.Columns[3]->Title().SortMarker, smUpEh);
    EXPECT_EQ(grid.Columns[2]->Title().SortMarker, smNoneEh);
    // The title click does not select the column.
    EXPECT_FALSE(grid.selectionModel()->isColumnSelected(3, {}));

    // Without automatic marking the handler is still called, and showing the order is left to it.
    grid.SetOptionsEh(grid.OptionsEh() & ~dghAutoSortMarking);
    click(1);
    EXPECT_EQ(clicked, grid.Columns[1]);
    EXPECT_EQ(grid.Columns[1]->Title().SortMarker, smNoneEh);
}

TEST_F(GridFixture, MultiLineTitlesAndTitleSizes)
{
    // Height of a one-line title, the measure for the two-level title below.
    const int one = grid.horizontalHeader()->height();
    grid.Columns[2]->SetTitleCaption(QStringLiteral("金额|单价"));
    grid.Columns[3]->SetTitleCaption(QStringLiteral("金额|数量"));
    EXPECT_EQ(grid.horizontalHeader()->height(), one);  // "|" is text without multi-titles
    grid.SetUseMultiTitle(true);
    // Both captions share the part before the bar, so they get a common cell above and their own
    // parts below: two lines.
    EXPECT_EQ(grid.horizontalHeader()->height(), 2 * one);
    grid.SetTitleHeight(30);
    // The title height is given per line, so two levels of 30 make 60.
    EXPECT_EQ(grid.horizontalHeader()->height(), 60);
    grid.horizontalHeader()->grab();  // paints the merged group cell

    // A double click on a title's edge fits the width only when asked for.
    QHeaderView* h = grid.horizontalHeader();
    grid.Columns[1]->SetWidth(20);
    // The header's signal is emitted directly, which spares aiming a real double click at the
    // narrow edge.
    emit h->sectionHandleDoubleClicked(1);
    EXPECT_EQ(grid.Columns[1]->Width(), 20);
    grid.SetOptionsEh(grid.OptionsEh() | dghDblClickOptimizeColWidth);
    emit h->sectionHandleDoubleClicked(1);
    EXPECT_GT(grid.Columns[1]->Width(), 20);

    grid.SetRowHeight(33);
    EXPECT_EQ(grid.rowHeight(3), 33);
    // Measured before the option is set, since the record numbers need a wider indicator.
    const int narrow = grid.verticalHeader()->sizeHint().width();
    grid.SetOptionsEh(grid.OptionsEh() | dghShowRecNo);
    EXPECT_GT(grid.verticalHeader()->sizeHint().width(), narrow);
}

TEST_F(GridFixture, SelectionAndClipboard)
{
    grid.SetOptions(grid.Options() | dgMultiSelect);
    grid.Columns[2]->SetDisplayFormat(QStringLiteral("0.0"));
    QItemSelection sel(cell(1, 1), cell(2, 2));
    grid.selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    grid.CopyToClipboard();
    // The copy uses the displayed text, so 34.25 comes out as 34.3 under the format with one
    // decimal.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pear\t200.0\nPlum\t34.3\n"));

    // Column order of the grid, not of the model.
    grid.Columns.Move(2, 1);
    grid.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("200.0\tPear\n34.3\tPlum\n"));

    // Row selection copies every visible column; Ctrl+A selects all.
    grid.SetOptions(grid.Options() | dgRowSelect);
    grid.Columns[4]->SetVisible(false);
    grid.selectionModel()->clearSelection();
    grid.selectRow(3);
    grid.CopyToClipboard();
    // ID, Amount, Name and Qty in the grid's order, with the hidden Note left out.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("4\t400.0\tFig\t2\n"));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    // Each record ends with a line break, so five of them mean all five records.
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), 5);

    // Pasting fills cells from the current one, record by record.
    grid.SetOptions(grid.Options() & ~dgRowSelect);
    // Pasting has to be allowed first; it writes into the model.
    grid.SetEditActions(grid.EditActions() | geaPasteEh);
    grid.setCurrentIndex(cell(0, 1));
    QApplication::clipboard()->setText(QStringLiteral("A\t7\nC\t8\n"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model.rows[0][1].toString(), QStringLiteral("A"));
    EXPECT_EQ(model.rows[0][3].toInt(), 7);  // Qty follows Name in the grid's order
    EXPECT_EQ(model.rows[1][1].toString(), QStringLiteral("C"));
}

TEST_F(GridFixture, GridEventsFire)
{
    QStringList log;
    grid.OnColExit = [&] { log << QStringLiteral("exit"); };
    // Reads the field when the event fires, so the grid must already stand on the new column by
    // then.
    grid.OnColEnter = [&] { log << QStringLiteral("enter:") + grid.SelectedFieldName(); };
    grid.OnKeyDown = [&](int& k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_F9)
            k = 0;  // swallowed
    };
    // Keys typed in the editor reach this hook too. At the release of b the editor already holds
    // both letters.
    grid.OnKeyUp = [&](int& k, Qt::KeyboardModifiers) {
        if (k == Qt::Key_B)
            log << QStringLiteral("up:") + grid.InplaceEditorText();
    };
    int dbl = 0;
    grid.OnDblClick = [&] { ++dbl; };

    // Reopened: the grid stands on the first record, without column events.
    auto rows = model.rows;
    model.resetWith(fields(), rows);
    // A reset puts the grid on the first cell without reporting it as a move by the user.
    EXPECT_EQ(grid.currentIndex(), cell(0, 0));
    EXPECT_TRUE(log.isEmpty());

    grid.setCurrentIndex(cell(0, 1));
    // Cleared because moving the current cell in code reports columns as well.
    log.clear();
    key(Qt::Key_Right);
    // The old column is left before the new one is entered.
    EXPECT_EQ(log, QStringList({QStringLiteral("exit"), QStringLiteral("enter:Amount")}));
    log.clear();
    key(Qt::Key_Down);  // same column: no column events
    EXPECT_TRUE(log.isEmpty());

    grid.setCurrentIndex(cell(1, 1));
    log.clear();
    typeText(QStringLiteral("ab"));
    EXPECT_EQ(log, QStringList({QStringLiteral("up:ab")}));
    key(Qt::Key_Escape);

    // Taken just before the click, so that the position fits the current layout.
    const QRect r = grid.visualRect(cell(2, 1));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(dbl, 1);
    EXPECT_FALSE(grid.EditorMode());  // a double click does not open the editor
}

TEST_F(GridFixture, KeyboardNavigationAsDesktopGrids)
{
    grid.setCurrentIndex(cell(2, 2));
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex(), cell(0, 0));
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.currentIndex(), cell(4, 4));
    // Without Ctrl, Home stays in the record and moves only to its first column.
    key(Qt::Key_Home);
    EXPECT_EQ(grid.currentIndex().row(), 4);
    EXPECT_EQ(grid.currentIndex().column(), 0);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex(), cell(4, 1));
    key(Qt::Key_PageUp);
    // The records fit on one page, so PageUp goes from the last to the first.
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Enter as Tab moves to the next column, then to the next record.
    grid.SetOptionsEh(grid.OptionsEh() | dghEnterAsTab);
    // Starts in the last column, where the next step has to wrap to the first column of the
    // following record.
    grid.setCurrentIndex(cell(1, 4));
    key(Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex(), cell(2, 0));
}

TEST_F(GridFixture, FrozenColumnsStayInPlace)
{
    grid.SetFrozenCols(2);
    QApplication::processEvents();
    // The frozen columns are a second table view laid over the grid as its child. It shows only
    // the frozen columns and is as wide as they are together.
    auto* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), grid.columnWidth(0) + grid.columnWidth(1));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    // Editing a frozen cell happens in the grid, with the overlay out of the way.
    grid.horizontalScrollBar()->setValue(40);
    grid.setCurrentIndex(cell(1, 1));
    key(Qt::Key_F2);
    ASSERT_TRUE(grid.EditorMode());
    EXPECT_FALSE(frozen->isVisible());
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    key(Qt::Key_Escape);
    // Closing the editor brings the overlay back.
    EXPECT_TRUE(frozen->isVisible());

    grid.SetFrozenCols(0);
    EXPECT_FALSE(frozen->isVisible());
}

TEST(GridSumList, CountsInStepsAndRestartsWhenCountedRecordsChange)
{
    MemoryModel model(fields());
    for (int i = 0; i < 10; ++i)
        model.rows.push_back({i, QStringLiteral("r"), double(i), i, QString()});  // Amount 0..9: 45
    TGridSumList sums;
    sums.SetModel(&model);
    TGridSumList::Total t;
    // Asking for a total does not start the counting; it only tells whether one is ready.
    EXPECT_FALSE(sums.TryGet(2, t));
    // Counts four records, rows 0 to 3, and returns false because others remain.
    EXPECT_FALSE(sums.Advance(4));
    // Row 1 was already counted and its old value is in the partial sum, so the counting starts
    // over; row 8 has not been reached yet.
    model.setData(model.index(1, 2), QStringLiteral("100"), Qt::EditRole);  // already counted: +99
    model.setData(model.index(8, 2), QStringLiteral("0"), Qt::EditRole);    // not yet counted: -8
    EXPECT_FALSE(sums.Advance(4));
    model.appendRow({10, QStringLiteral("r"), 5.0, 1, QString()});
    // More steps than records are allowed. The appended record is included, so 11 are counted with
    // a sum of 141.
    EXPECT_TRUE(sums.Advance(100));
    ASSERT_TRUE(sums.TryGet(2, t));
    EXPECT_DOUBLE_EQ(double(t.sum), 45 + 99 - 8 + 5);
    EXPECT_EQ(t.count, 11);
}

TEST_F(GridFixture, PaintingNeverWaitsForFooterTotals)
{
    grid.SetFooterRowCount(1);
    grid.SetSumListActive(true);
    grid.Columns[2]->Footer(0).ValueType = fvtSum;
    // Drops the totals, so the paint that follows finds none ready.
    grid.RecalcFooters();
    grid.grab();  // paints the footer without counting
    TGridSumList::Total t;
    EXPECT_FALSE(grid.SumList().TryGet(2, t));
    // The counting goes on while events are processed. The limit of ten rounds makes a counter
    // that never finishes fail the test instead of hanging it.
    for (int i = 0; i < 10 && !grid.SumList().TryGet(2, t); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(grid.SumList().TryGet(2, t));
    EXPECT_DOUBLE_EQ(double(t.sum), 1234.5);
}

TEST_F(GridFixture, TheModelsCurrentRecordFollowsTheGridAndTheGridFollowsIt)
{
    grid.setCurrentIndex(cell(1, 2));
    EXPECT_EQ(model.currentRecord, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(model.currentRecord, 2);

    // A refused move (failed post) brings the grid back to the record.
    model.refuseMove = true;
    key(Qt::Key_Down);
    // The grid returns to the record through a queued step, so the position is checked only after
    // events have run.
    QApplication::processEvents();
    EXPECT_EQ(grid.currentIndex(), cell(2, 2));
    EXPECT_EQ(model.currentRecord, 2);
    model.refuseMove = false;

    // Moving the cursor in code moves the grid, keeping the column.
    model.moveRecord(4);
    // Only the record comes from the model; column 2 is kept from the grid.
    EXPECT_EQ(grid.currentIndex(), cell(4, 2));
}

TEST_F(GridFixture, WithoutRecordTrackingLeavingARecordSubmitsItOnce)
{
    // Without setCurrentRecord the grid cannot hand the move to the model and falls back to
    // submitting the record it leaves.
    QIdentityProxyModel proxy;  // has no setCurrentRecord
    proxy.setSourceModel(&model);
    grid.setModel(&proxy);
    grid.setCurrentIndex(proxy.index(1, 2));
    // Taken after the grid is on its record, so only the submits caused by the keys below are
    // counted.
    const int submits = model.submits;
    key(Qt::Key_Down);
    EXPECT_EQ(model.submits, submits + 1);

    model.refuseSubmit = true;  // a failed post keeps the grid on the record
    key(Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    // One more attempt, not two: the way back to the refused record must not submit again.
    EXPECT_EQ(model.submits, submits + 2);
    // The proxy is local and goes before the fixture's grid, so the grid is put back on the
    // fixture's model first.
    grid.setModel(&model);
}

TEST(GridFocus, EnterAndExitWhenTheFocusComesAndGoes)
{
    QWidget host;
    // Both widgets belong to the host and are deleted with it. The model is declared later and so
    // goes first, which the grid has to bear.
    auto* other = new QLineEdit(&host);
    auto* grid = new TDBGridEh(&host);
    grid->move(0, 30);
    MemoryModel model(fields());
    model.rows = {{1, QStringLiteral("a"), 1.0, 1, QString()}};
    grid->setModel(&model);
    host.show();
    host.activateWindow();
    other->setFocus();
    QApplication::processEvents();
    int enters = 0, exits = 0;
    grid->OnEnter = [&] { ++enters; };
    grid->OnExit = [&] { ++exits; };
    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 1));
    grid->SetEditorMode(true);  // the editor inside the grid: still entered once
    ASSERT_TRUE(grid->EditorMode());
    // The focus moved on to the editor, a child of the grid, which counts neither as leaving nor
    // as entering again.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    other->setFocus();
    EXPECT_EQ(exits, 1);
}

TEST(GridLifetime, AModelFreedBeforeTheGridLeavesItEmpty)
{
    TDBGridEh grid;
    auto* model = new MemoryModel(fields());
    model->rows = {{1, QStringLiteral("a"), 2.5, 1, QString()}};
    // The grid does not own the model; the test deletes it below while the grid is still alive.
    grid.setModel(model);
    grid.SetFooterRowCount(1);
    grid.SetSumListActive(true);
    grid.Columns[2]->Footer(0).ValueType = fvtSum;
    EXPECT_EQ(grid.FooterText(2, 0), QStringLiteral("2.5"));
    // Setting a width customises the columns, so column 2 can still be asked for once the model is
    // gone.
    grid.Columns[2]->SetWidth(90);  // customised columns stay
    delete model;
    grid.resize(300, 200);
    // Painting without the model must work too; the footer is then empty and the column unbound.
    grid.grab();
    EXPECT_EQ(grid.FooterText(2, 0), QString());
    EXPECT_EQ(grid.Columns[2]->ModelColumn(), -1);
    EXPECT_EQ(grid.SelectedColumn(), nullptr);
}

// Grids are mostly built before their data sources are bound. A grid set up on
// an empty model shows that model, once it is filled, exactly as a grid set up
// on the filled model does, and then works like it.
TEST(GridOnAnEmptyModel, OnceFilledItShowsAndWorksLikeAGridSetUpOnTheFilledModel)
{
    const std::vector<std::vector<QVariant>> rows = {{1, QStringLiteral("Pear"), 2.5, 1, QString()},
                                                     {2, QStringLiteral("Fig"), 4.0, 2, QString()},
                                                     {3, QStringLiteral("Kiwi"), 8.0, 3, QString()}};
    // The two ways of filling send different signals: one reset, or inserted columns followed by
    // inserted rows.
    struct Case {
        const char* label;
        void (*fill)(MemoryModel&, const std::vector<std::vector<QVariant>>&);
    };
    const Case cases[] = {
        {"reset", [](MemoryModel& m, const std::vector<std::vector<QVariant>>& r) { m.resetWith(fields(), r); }},
        {"columns, then rows",
         [](MemoryModel& m, const std::vector<std::vector<QVariant>>& r) {
             m.appendFields(fields());
             for (const auto& row : r)
                 m.appendRow(row);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QWidget host;
        auto* focus = new QLineEdit(&host);
        MemoryModel filled(fields());
        filled.rows = rows;
        // Starts without any fields, so its grid has nothing to bind the named columns to until it
        // is filled.
        MemoryModel later({});
        // Both grids go through the same steps and differ only in model and position, so that
        // their pictures can be compared.
        auto setUp = [&host](QAbstractItemModel* m, int x) {
            auto* g = new TDBGridEh(&host);
            g->setGeometry(x, 30, 300, 150);
            g->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
            g->Columns.Add()->SetFieldName(QStringLiteral("Name"));
            TColumnEh* amount = g->Columns.Add();
            amount->SetFieldName(QStringLiteral("Amount"));
            amount->SetTitleCaption(QStringLiteral("金额"));
            g->setModel(m);
            return g;
        };
        TDBGridEh* eager = setUp(&filled, 0);
        TDBGridEh* lazy = setUp(&later, 310);
        host.resize(620, 190);
        host.show();
        // The focus rests on neither grid, as a focus mark on one of them would make the pictures
        // differ.
        focus->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(lazy->model(), &later);

        c.fill(later, rows);
        QApplication::processEvents();
        // Compares the pictures pixel by pixel, which covers titles, widths, colours and the row
        // highlight at once.
        EXPECT_EQ(lazy->grab().toImage(), eager->grab().toImage());
        EXPECT_EQ(lazy->currentIndex().row(), eager->currentIndex().row());
        EXPECT_EQ(lazy->currentIndex().column(), eager->currentIndex().column());
        ASSERT_NE(lazy->selectionModel(), nullptr);
        // Bound by name once the field has appeared: Amount is the model's column 2.
        EXPECT_EQ(lazy->Columns[1]->ModelColumn(), 2);

        // The keys move the model's record; a title click reaches the handler.
        lazy->setFocus();
        QTest::keyClick(lazy, Qt::Key_Down);
        // The filled grid stands on the first record, so one Down must bring the model to record
        // 1.
        EXPECT_EQ(later.currentRecord, 1);
        TColumnEh* clicked = nullptr;
        lazy->OnTitleClick = [&](TColumnEh* column) { clicked = column; };
        QHeaderView* h = lazy->horizontalHeader();
        // Section 2 is Amount, counted by model column, though it is the second column in the
        // grid.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
        EXPECT_EQ(clicked, lazy->Columns[1]);
    }
}

// A grid made without the indicator makes its indicator column when the
// option is set: it then looks like a grid made with it, keeps its row
// settings, and a visible grid shows the new column at once.
TEST(GridIndicator, TurnedOnLaterItLooksLikeAGridMadeWithIt)
{
    MemoryModel model(fields());
    model.rows = {{1, QStringLiteral("Pear"), 2.5, 1, QString()}, {2, QStringLiteral("Fig"), 4.0, 2, QString()}};
    // The option is turned on both before and after the first show, since a grid already shown
    // must also make the new column visible by itself.
    for (const bool shownFirst : {false, true}) {
        SCOPED_TRACE(shownFirst ? "turned on while shown" : "turned on before the grid is shown");
        QWidget host;
        auto* focus = new QLineEdit(&host);
        auto* with = new TDBGridEh(&host);
        auto* without = new TDBGridEh(&host, dgDefaultOptions & ~dgIndicator);
        for (auto [grid, x] : {std::pair{with, 0}, std::pair{without, 310}}) {
            grid->setGeometry(x, 30, 300, 150);
            // Row height and sizing are set while the second grid has no indicator yet; the column
            // made later must take both over.
            grid->SetRowHeight(25);
            grid->SetRowSizingAllowed(true);
            grid->setModel(&model);
        }
        host.resize(620, 190);
        if (shownFirst) {
            host.show();
            QApplication::processEvents();
            // Confirms that the column is really missing at first, so the later check proves a
            // change.
            EXPECT_FALSE(without->verticalHeader()->isVisible());
        }
        without->SetOptions(dgDefaultOptions);
        host.show();
        // Puts the focus outside both grids, so that it cannot make their pictures differ.
        focus->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(without->verticalHeader()->isVisible());
        EXPECT_EQ(without->grab().toImage(), with->grab().toImage());
        EXPECT_EQ(without->rowHeight(1), 25);
        // Interactive means the user may drag the row borders, as SetRowSizingAllowed asked before
        // the column existed.
        EXPECT_EQ(without->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }
}
