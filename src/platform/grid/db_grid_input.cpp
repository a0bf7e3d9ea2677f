// Keys, mouse clicks, title clicks and focus: the grid's events and its keyboard commands.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace gridparts;

// Turns key, mouse and focus events into grid commands and calls to the optional handlers. A key
// press is offered to OnKeyDown when the grid itself has the focus; outside editing it is then
// tried as a clipboard, delete, new-record, cancel or edit command, and what is left goes to
// QTableView. A handler swallows a press by setting the key to zero. Title clicks update the sort
// markers before OnTitleClick runs, and focus changes keep focusInside_, which cell painting
// reads. The key mapping here returns 0 for keys it does not know.
int VirtualKeyFromQt(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;  // same codes
    // Qt numbers the function keys in sequence, so F5 gives 112 + 4 = 116 and F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as a key of its own; both forms share one code here, as Return and
    // Enter do.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 42;
    case Qt::Key_SysReq: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    default: return 0;
    }
}

// Zero after the handler means the press is used up. Another non-zero key has no effect in
// keyPressEvent, which goes on with the event's own key.
bool TDBGridEh::fireKeyDown(int& key, Qt::KeyboardModifiers mods)
{
    if (OnKeyDown)
        OnKeyDown(key, mods);
    return key != 0;
}

// A release cannot be swallowed: keyReleaseEvent passes the event on whatever the handler does to
// the key.
void TDBGridEh::fireKeyUp(int& key, Qt::KeyboardModifiers mods)
{
    if (OnKeyUp)
        OnKeyUp(key, mods);
}

void TDBGridEh::keyPressEvent(QKeyEvent* e)
{
    // Keys that come up from the in-place editor were already given to the
    // handlers by the editor's filter.
    if (hasFocus()) {
        int key = e->key();
        if (!fireKeyDown(key, e->modifiers())) {
            e->accept();
            return;
        }
    }
    const bool editing = state() == EditingState;
    // During editing these shortcuts are skipped, so that Delete, Escape or Copy does not act on
    // the grid's cells or record.
    if (!editing) {
        if (e->matches(QKeySequence::Copy)
            || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ControlModifier)) {
            // The event is accepted even when the action is switched off, so the shortcut goes no
            // further. The other shortcuts below work the same way.
            if (editActions_ & geaCopyEh)
                CopyToClipboard();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Paste)
            || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ShiftModifier)) {
            if (editActions_ & geaPasteEh)
                PasteFromClipboard();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Cut)) {
            if (editActions_ & geaCutEh)
                CutToClipboard();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::SelectAll)) {
            if (editActions_ & geaSelectAllEh)
                SelectAllCells();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
            if (editActions_ & geaDeleteEh)
                DeleteSelection();
            e->accept();
            return;
        }
        // Tried before the base class, which would otherwise take Down as a cursor move and a
        // typed character as a search or an edit.
        if (newRecordKey(e))
            return;
        if (e->key() == Qt::Key_Escape) {
            if (model())
                model()->revert();  // cancels the record's pending edit
            e->accept();
            return;
        }
        // When Enter acts as Tab it is left to the branch below, which also has to work during
        // editing.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(optionsEh_ & dghEnterAsTab)) {
            if (currentIndex().isValid())
                edit(currentIndex(), EditKeyPressed, e);
            e->accept();
            return;
        }
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (optionsEh_ & dghEnterAsTab)) {
        // Editor mode ends before the next cell is chosen, while the edited cell is still the
        // current one.
        if (editing)
            SetEditorMode(false);
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

// Returns true when the key has been taken, even if the model refused the record, so the caller
// stops there.
bool TDBGridEh::newRecordKey(QKeyEvent* e)
{
    // An editing grid adds records from the keyboard: Insert puts a new one
    // before the current record, Down on the last record appends one, and
    // typing into a grid without records starts a new one with the typed key.
    QAbstractItemModel* m = model();
    // The keypad flag is let through because number pad digits carry it.
    if (!m || !modelInsertsRecord_ || readOnly_ || !(options_ & dgEditing) || (options_ & dgRowSelect)
        || e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int rows = m->rowCount();
    const bool insertKey = e->key() == Qt::Key_Insert;
    // While the model can fetch more, the last row shown is not its last record, so Down must go
    // on to the base class.
    const bool downAtEnd = e->key() == Qt::Key_Down && rows > 0 && currentIndex().row() == rows - 1
        && !m->canFetchMore({});
    const QString text = e->text();
    // Keys such as Escape and Tab also carry text, a control character; isPrint keeps them from
    // starting a record.
    const bool typedIntoEmpty = rows == 0 && !text.isEmpty() && text.at(0).isPrint() && m->columnCount() > 0;
    if (!insertKey && !downAtEnd && !typedIntoEmpty)
        return false;
    e->accept();
    bool ok = false;
    // Calling by name spares the grid from knowing the model's class, and the direct call is
    // needed to get the result back. If the call fails, ok stays false. The argument is false for
    // Insert, which places the record before the current one, and true for the two appending
    // cases.
    QMetaObject::invokeMethod(m, "insertRecord", Qt::DirectConnection, Q_RETURN_ARG(bool, ok),
                              Q_ARG(bool, !insertKey));
    if (!ok || !typedIntoEmpty)
        return true;
    // The new record shows as the grid's only row: the key goes into the
    // selected column's cell, or else into the first editable cell the new
    // record has no value in yet (a detail's link to its master is filled).
    const int row = m->rowCount() - 1;
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    // A selected column that cannot be edited is dropped and the search runs from the first
    // column.
    if (column < 0 || !CanEditCell(m->index(row, column))) {
        column = -1;
        for (int c = 0; c < m->columnCount() && column < 0; ++c) {
            const QModelIndex cell = m->index(row, c);
            if (!isColumnHidden(c) && CanEditCell(cell) && !m->data(cell, RawValueRole).isValid())
                column = c;
        }
    }
    if (column < 0)
        return true;
    const QModelIndex cell = m->index(row, column);
    setCurrentIndex(cell);
    // The event goes along with the edit call so that the character typed reaches the new editor
    // and is not lost.
    edit(cell, AnyKeyPressed, e);
    return true;
}

void TDBGridEh::keyReleaseEvent(QKeyEvent* e)
{
    // As with presses, a release coming up from a child widget is not reported again.
    if (hasFocus()) {
        int key = e->key();
        fireKeyUp(key, e->modifiers());
    }
    QTableView::keyReleaseEvent(e);
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    // A double click on the empty area beside or below the cells does not call the handler.
    if (indexAt(e->position().toPoint()).isValid() && OnDblClick)
        OnDblClick();
}

void TDBGridEh::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    // Called for releases off the cells too, with the position in viewport pixels rounded to whole
    // numbers.
    if (OnMouseUp) {
        const QPoint pt = e->position().toPoint();
        OnMouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    }
}

void TDBGridEh::titleClicked(int modelColumn)
{
    TColumnEh* col = ColumnOfModel(modelColumn);
    if (!col)
        return;
    if (optionsEh_ & dghAutoSortMarking) {
        // Worked out before the markers are cleared: an up marker turns down, and a down marker or
        // none turns up. After clearing, this column too would read as unmarked and would turn up
        // on each click.
        const TSortMarkerEh next = col->title_.SortMarker == smUpEh ? smDownEh : smUpEh;
        // Other columns keep their markers just when multi-marking is on and Ctrl is held.
        const bool keepOthers = (optionsEh_ & dghMultiSortMarking)
            && (QApplication::keyboardModifiers() & Qt::ControlModifier);
        if (!keepOthers)
            for (auto& c : Columns.items_)
                c->title_.SortMarker = smNoneEh;
        col->title_.SortMarker = next;
        horizontalHeader()->viewport()->update();
    }
    if (OnTitleClick)
        OnTitleClick(col);
}

void TDBGridEh::focusChanged(QWidget*, QWidget* now)
{
    // No new focus widget means the application lost the focus; that and an open popup leave the
    // state alone, so switching windows or opening a menu does not count as leaving.
    if (!now || QApplication::activePopupWidget())
        return;
    // Moving between the grid and its child widgets, such as an editor, stays inside and fires
    // neither handler.
    const bool inside = now == this || isAncestorOf(now);
    if (inside == focusInside_)
        return;
    focusInside_ = inside;
    // Selected cells may be drawn differently with and without focus, so the cells are repainted
    // on a change.
    viewport()->update();
    if (inside) {
        if (OnEnter)
            OnEnter();
    } else if (OnExit) {
        OnExit();
    }
}

QModelIndex TDBGridEh::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemModel* m = model();
    // Ctrl+End must reach the last record, so the remaining rows are fetched before the base class
    // looks for the last row.
    if (m && cursorAction == MoveEnd && (modifiers & Qt::ControlModifier))
        while (m->canFetchMore({}))
            m->fetchMore({});
    return QTableView::moveCursor(cursorAction, modifiers);
}
